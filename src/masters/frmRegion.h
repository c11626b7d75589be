#pragma once

#include "GridMaster.h"
#include "RegionStore.h"
#include "platform/ui/DataCombo.h"

class QLabel;

namespace vek {

namespace region {
inline const QString kCaption = QStringLiteral("Region");
inline const QString kCountryLabel = QStringLiteral("Country");
inline const QString kSaved = QStringLiteral("Data Saved Successfully");
inline const QString kSavedTitle = QStringLiteral("VEK Registration");
inline const QString kNameLabel = QStringLiteral("Region");
// Refusal of a name that the chosen country has already.
inline const QString kDuplicate = QStringLiteral("The region \"%1\" exists already in this country.");
inline const QString kDuplicateTitle = QStringLiteral("Data Error");
// Add Row or Edit before a country is chosen: the regions belong to one.
inline const QString kChooseCountry =
    QStringLiteral("Choose the Country first: the regions you add or edit belong to the chosen country.");
} // namespace region

// The regions of a country. The user chooses a country, then adds and renames its regions and
// saves them; Del Row deletes a stored region at once, after its confirmation. Regions are
// shared by all locations: no location is stamped. A name is unique within its country: Save
// refuses a second one, and a unique index refuses one that another user saved meanwhile.
class frmRegion : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmRegion(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();

    QLabel* lblCountry = nullptr;
    DataCombo* dcbCountry = nullptr;
    DataGrid* const dgdRegion;

    QVariant countryCode() const { return m_country; }

public slots:
    void dcbCountry_Click();
    void cmdNew_Click() override;
    void cmdEdit_Click() override;
    void cmdSave_Click() override;
    void cmdCancel_Click() override;

protected:
    bool hasRows() const override { return !m_country.isNull(); }
    QVariantList loadValues() const override { return {m_country}; }
    void primeRow(int row) override;
    // The base checks, and a name that another row of the country holds (case ignored).
    bool checkRow(int row) override;
    bool writeChanges(DbError* error) override;
    void reportSaveError(const DbError& error) override;
    void reportSaved() override;

private:
    // True once a country is chosen; else says to choose one and puts the focus on the list.
    bool countryChosen();
    std::unique_ptr<Recordset> m_countries;
    QVariant m_country;
    QString m_duplicate; // the name of the row that Save was writing when it failed
    RegionStore m_store;
};

} // namespace vek
