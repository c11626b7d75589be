#pragma once

#include "ApplicantDetailsStore.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataCombo.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace vek {

// How a window shows the firm profile: the labels that differ, the registration statuses offered,
// and whether the date of incorporation and the total of shares are shown at all.
struct ProfileFormLook
{
    QString townLabel = QStringLiteral("Town :");
    QString classLabel = QStringLiteral("Class Applied :");
    QString classTip = QStringLiteral("Class Applied For");
    QStringList regStatuses;
    bool incorporation = true;
};

// The firm-profile controls of an application window: the head office, the upgrading details and
// the registration boxes of the company-profile tab, and the cash and stock boxes of the finance
// tab. Each control has the object name of its member; the region and class combos list every
// region and class. The form shows a FirmProfile and stamps one back; it reads and writes no row.
class FirmProfileForm : public QObject
{
    Q_OBJECT
public:
    // Builds the profile controls in `tab`, laid out in layout(): the head office (row 0) above
    // the upgrading details (row 1) in column 0, the registration boxes in column 1; a window puts
    // its grids in column 2.
    FirmProfileForm(QWidget* tab, const ProfileFormLook& look);
    ~FirmProfileForm() override;

    QGridLayout* layout() const { return m_layout; }
    // Puts the grids of bankers and places of business side by side under their captions in
    // column 2, the shareholders' grid below them.
    void addGrids(QWidget* bankers, QWidget* places, QWidget* shareholders);
    // The cash and stock boxes, in a form for the finance tab `tab`.
    QFormLayout* buildFinanceBoxes(QWidget* tab);

    // Lists the regions for a firm of `categoryId`: namesakes named with their country, and for a
    // local firm the regions of the board's own country first. The region chosen stays.
    void listRegionsFor(const QVariant& categoryId);
    // Shows `loaded` for an application of `applType` (the upgrading details only for upgrading
    // and review); without a profile every control is emptied.
    void show(const std::optional<FirmProfile>& loaded, qint64 applType);
    // The profile the controls hold (no category; a first registration's licence and place "NA").
    FirmProfile stamp(qint64 applType) const;
    // The profile's columns whose controls the clerk cannot change now (disabled, locked or not
    // shown): a save keeps what a stored profile holds in them.
    QStringList keptColumns() const;
    // Entry opens the head office, the registration boxes and, but for a first registration, the
    // upgrading details; viewing locks them.
    void setEntering(bool entering, qint64 applType);

    // Hands the controls to the window's members of the same names.
    template <class Window> void handControls(Window* w) const
    {
        w->framHOAdd = framHOAdd;
        w->txthoAddrL1 = txthoAddrL1, w->txtTownHO = txtTownHO, w->txtHOTel = txtHOTel;
        w->txtHOFax = txtHOFax, w->txtHOTelex = txtHOTelex, w->txtHOEmail = txtHOEmail;
        w->txtHOWebSite = txtHOWebSite, w->dcbRegion = dcbRegion;
        w->framUpGradAppDet = framUpGradAppDet, w->dcbClass = dcbClass, w->DTPRegYr = DTPRegYr;
        w->DTPIssDt = DTPIssDt, w->txtLicenceno = txtLicenceno, w->txtIssuePlace = txtIssuePlace;
        w->txtCntrctType = txtCntrctType, w->txtCntrctSubType = txtCntrctSubType;
        w->txtCntrctCat = txtCntrctCat, w->txtClassApplied = txtClassApplied;
        w->cmbRegStatus = cmbRegStatus, w->txtCertInc = txtCertInc, w->txtRegCapital = txtRegCapital;
        w->txtPaidCapital = txtPaidCapital, w->txtBankCash = txtBankCash, w->txtStockPrice = txtStockPrice;
        if constexpr (requires { w->txtTotShare; }) {
            w->txtTotShare = txtTotShare;
            w->dtpDateOfIncorp = dtpDateOfIncorp;
        }
    }

    QGroupBox* framHOAdd = nullptr;
    QLineEdit *txthoAddrL1 = nullptr, *txtTownHO = nullptr, *txtHOTel = nullptr, *txtHOFax = nullptr;
    QLineEdit *txtHOTelex = nullptr, *txtHOEmail = nullptr, *txtHOWebSite = nullptr;
    DataCombo* dcbRegion = nullptr;
    QGroupBox* framUpGradAppDet = nullptr;
    DataCombo* dcbClass = nullptr;
    QDateEdit *DTPRegYr = nullptr, *DTPIssDt = nullptr, *dtpDateOfIncorp = nullptr;
    QLineEdit *txtLicenceno = nullptr, *txtIssuePlace = nullptr;
    QLineEdit *txtCntrctType = nullptr, *txtCntrctSubType = nullptr, *txtCntrctCat = nullptr,
              *txtClassApplied = nullptr;
    QComboBox* cmbRegStatus = nullptr;
    QLineEdit *txtCertInc = nullptr, *txtTotShare = nullptr, *txtRegCapital = nullptr,
              *txtPaidCapital = nullptr;
    QLineEdit *txtBankCash = nullptr, *txtStockPrice = nullptr;

private:
    void buildHeadOffice(QWidget* tab, const ProfileFormLook& look);
    void buildUpgrading(QWidget* tab);
    QFormLayout* buildRegistration(QWidget* tab, const ProfileFormLook& look);

    QGridLayout* m_layout = nullptr;
    std::unique_ptr<Recordset> m_regions, m_classes;
};

} // namespace vek
