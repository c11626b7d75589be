#pragma once

#include "BiodataWindow.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

namespace vek {

class DataCombo;

// The id a code combo stands for: its chosen row, or the row whose name its text spells (without
// regard to case). Empty when the text is empty (`typed` false) or names no row of the list
// (`typed` true).
std::optional<qint64> chosenId(const DataCombo* combo, bool* typed = nullptr);

// The biodata of the directors, shareholders and partners of an application: birth, nationality,
// residential and postal address, passport and permit, and whether the technical director meets
// the qualification required of one (the box takes input only for the person marked as technical
// director). Countries, towns and places of issue are chosen from their lists and kept by id; the
// town lists hold the regions of the address's country.
class frmPersonalBioData : public BiodataWindow
{
    Q_OBJECT
public:
    explicit frmPersonalBioData(QWidget* parent = nullptr);

    QDateEdit* dtpDOB = nullptr;
    QLineEdit* txtBirthPlace = nullptr;
    DataCombo* dcbCountry = nullptr;
    QGroupBox* framRA = nullptr;
    QLineEdit* txtRAHno = nullptr;
    QLineEdit* txtRAStreet = nullptr;
    DataCombo* dcbRACountry = nullptr;
    DataCombo* dcbRACity = nullptr;
    QLineEdit* txtRATel = nullptr;
    QGroupBox* framPA = nullptr;
    QLineEdit* txtPAPobox = nullptr;
    DataCombo* dcbPACountry = nullptr;
    DataCombo* dcbPATown = nullptr;
    QGroupBox* framNC = nullptr;
    QLineEdit* txtPassportNo = nullptr;
    QDateEdit* dtpPassIss = nullptr;
    DataCombo* dcbIssPlace = nullptr;
    QLineEdit* txtWorkPermitNo = nullptr;
    QDateEdit* dtpValidUpto = nullptr;
    QGroupBox* framSH = nullptr;
    QLineEdit* txtNoOfShares = nullptr;
    QLineEdit* txtPerShares = nullptr;
    QCheckBox* chkTechDir = nullptr;
    QCheckBox* chkQlfMeet = nullptr;

    // The procedures of the first tab.
    bool LoadDirectorBiodata(const BiodataKey& key, bool* found);
    bool ValidateDirectorBiodata();
    // Writes the person's row with the grid changes in one transaction.
    bool SaveDirectorBiodata(const BiodataKey& key, const BiodataStore::GridChanges& training,
                             const BiodataStore::GridChanges& work, DbError* error);

protected:
    void buildPersonalTab(QWidget* tab) override;
    bool loadRecord(const BiodataKey& key, bool* found) override { return LoadDirectorBiodata(key, found); }
    void resetRecord() override;
    void showPerson(const PersonRow& person, bool withNationality) override;
    void enableRecord(bool editing) override;
    bool validateRecord() override { return ValidateDirectorBiodata(); }
    bool saveRecord(const BiodataKey& key, const BiodataStore::GridChanges& training,
                    const BiodataStore::GridChanges& work, DbError* error) override
    {
        return SaveDirectorBiodata(key, training, work, error);
    }
    QWidget* firstEditControl() const override;

private:
    void loadCodeLists();
    // The town list of an address: the regions of its country, no text.
    void fillTowns(DataCombo* country, DataCombo* towns);
    DirectorBiodata stampDirector() const;

    bool m_techDir = false; // the person loaded last is the technical director
};

} // namespace vek
