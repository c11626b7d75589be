#pragma once

#include "BiodataWindow.h"

class QDateEdit;
class QGroupBox;
class QLineEdit;

namespace vek {

class DataCombo;

// The biodata of an application's key staff: passport and permit, and the three experience
// figures that the experience scoring reads. The figures are read as numbers the way a number
// typed as text is read ("12 yrs" is 12, "1,500" is 1500, "abc" is 0) and shown in full with
// thousands separators (fullNumberText), so that a save of what is shown stores the same figures.
class frmPerBioDataStaff : public BiodataWindow
{
    Q_OBJECT
public:
    explicit frmPerBioDataStaff(QWidget* parent = nullptr);

    QGroupBox* framNC = nullptr;
    QLineEdit* txtPassportNo = nullptr;
    QDateEdit* dtpPassIss = nullptr;
    DataCombo* dcbIssPlace = nullptr;
    QLineEdit* txtWorkPermitNo = nullptr;
    QDateEdit* dtpValidUpto = nullptr;
    QGroupBox* frFirmExp = nullptr;
    QLineEdit* txtYrExp = nullptr;
    QLineEdit* txtAvgSize = nullptr;
    QLineEdit* txtMaxSize = nullptr;

    bool LoadStaffBiodata(const BiodataKey& key, bool* found);
    // Writes the staff member's row with the grid changes in one transaction.
    bool SaveStaffBiodata(const BiodataKey& key, const BiodataStore::GridChanges& training,
                          const BiodataStore::GridChanges& work, DbError* error);

protected:
    void buildPersonalTab(QWidget* tab) override;
    bool loadRecord(const BiodataKey& key, bool* found) override { return LoadStaffBiodata(key, found); }
    void resetRecord() override;
    void showPerson(const PersonRow&, bool) override {}
    void enableRecord(bool editing) override;
    bool validateRecord() override { return true; }
    bool saveRecord(const BiodataKey& key, const BiodataStore::GridChanges& training,
                    const BiodataStore::GridChanges& work, DbError* error) override
    {
        return SaveStaffBiodata(key, training, work, error);
    }
    QWidget* firstEditControl() const override;

private:
    StaffBiodata stampStaff() const;
};

} // namespace vek
