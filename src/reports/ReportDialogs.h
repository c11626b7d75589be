#pragma once

#include "platform/ui/DataCombo.h"
#include "shell/RefNo.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class Recordset;

// The texts of the report dialogs, in one place.
namespace reportdlg {
inline const QString kHeading = QStringLiteral("Label");
inline const QString kDestinationLabel = QStringLiteral("Report Destination");
inline const QString kEmail = QStringLiteral("Email");
inline const QString kTextFile = QStringLiteral("Text File");
inline const QString kPrinter = QStringLiteral("Printer");
inline const QString kWindow = QStringLiteral("Window");
inline const QString kOK = QStringLiteral("&OK");
inline const QString kOKTip = QStringLiteral("Save the entry");
inline const QString kCancel = QStringLiteral("&Cancel");
inline const QString kCancelTip = QStringLiteral("Cancel the entry");

inline const QString kMasterCaption = QStringLiteral("Master Report");
inline const QString kMISCaption = QStringLiteral("MIS Report");
inline const QString kLabel1 = QStringLiteral("Label1");
inline const QString kLabel3 = QStringLiteral("Label3");
inline const QString kDate = QStringLiteral("Date");
inline const QString kDocumentType = QStringLiteral("Document Type");
inline const QString kFromDate = QStringLiteral("From Date");
inline const QString kToDate = QStringLiteral("To Date");
inline const QString kDateFormat = QStringLiteral("dd MMM yyyy");
inline const QString kNoDate = QStringLiteral("no date");
// The date both pickers hold when a dialog opens: today.
inline QDate pickerDate()
{
    return QDate::currentDate();
}

inline const QString kListTip = QStringLiteral("Click to Select the Reference No.");
inline const QString kRefTip =
    QStringLiteral("Enter The Application ID or search for it using the search button");
inline const QString kNoData = QStringLiteral("No Data found");
inline const QString kTitle = QStringLiteral("VEK Registration System");
inline const QString kLOVCaption = QStringLiteral("Select the Contractor");
inline const QString kLOVCol1 = QStringLiteral("Ref.No.");
inline const QString kLOVCol2 = QStringLiteral("Name");
inline const QString kRefNotFound = refnotext::kNumberNotFound;
inline const QString kRefMissing = QStringLiteral("Please enter the Reference No.");
} // namespace reportdlg

// What the three report dialogs share: the heading, the frame of rows with the destination row
// at its foot, OK and Cancel, and the two answers the caller reads. OK and Cancel only hide the
// dialog, so its controls keep their contents for the caller; the close box and Esc are Cancel.
class ReportDialog : public QDialog
{
    Q_OBJECT
public:
    enum Destination
    {
        Window = 0,
        Printer = 1,
        TextFile = 2,
        Email = 3
    };

    // The report destination chosen on OK (0 window, 1 printer, 2 file, 3 e-mail); 0 until OK.
    int intDestination = 0;
    // False after OK, True after Cancel.
    bool blnCancelled = true;

    QLabel* lblLabel;
    QFrame* fraRows;
    QLabel* lblDestination;
    QComboBox* cboDestination;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The destination code of a text of the destination list ("" is the window).
    static int destinationCode(const QString& text);

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // A fixed dialog of the program's window frame with the window's name, caption and size.
    ReportDialog(QWidget* owner, const QString& name, const QString& caption, int widthTwips,
                 int heightTwips);
    // A row of the frame, above the destination row: a label and its control.
    void addRow(QLabel* label, QWidget* control, QWidget* extra = nullptr);
    // Checks made before OK closes the dialog; false keeps it open.
    virtual bool acceptable() { return true; }

    void reject() override;

private:
    QGridLayout* m_rows;
    int m_nextRow = 0;
};

// The destination dialog.
class frmMasterReport : public ReportDialog
{
    Q_OBJECT
public:
    explicit frmMasterReport(QWidget* owner = nullptr);
};

// The parameter dialog: up to two dates, up to three lists of rows, and the destination. Every
// parameter row is hidden until the caller shows it.
class frmMISReport : public ReportDialog
{
    Q_OBJECT
public:
    explicit frmMISReport(QWidget* owner = nullptr);

    QLabel* lblLabel1;
    DataCombo* dcb1;
    QLabel* lblLabel2;
    DataCombo* dcb2;
    QLabel* lblLabel3;
    DataCombo* dcb3;
    QLabel* lblDate1;
    QDateEdit* dtpDate1;
    QLabel* lblDate2;
    QDateEdit* dtpDate2;
    // Ticked, the picker beside it holds no date. Hidden unless a report allows an open period.
    QCheckBox* chkNoDate1;
    QCheckBox* chkNoDate2;

    // Offers (or withdraws) the "no date" ticks of both pickers.
    void allowNoDate(bool allow);
    // The picker's date; invalid when its "no date" tick is offered and ticked.
    QDate date1() const;
    QDate date2() const;

    // Prepares the rows of the file-movement report: the document kinds in dcb3 and both dates.
    void showDocument();

private:
    Recordset* m_docTypes = nullptr;
};

// The reference dialog: a reference number with a pick list, the firm's name, and the
// destination. OK takes only a reference number that an application bears.
class frmContDetrpt : public ReportDialog
{
    Q_OBJECT
public:
    explicit frmContDetrpt(QWidget* owner = nullptr);

    QLabel* lbl1;
    QLineEdit* txtRefNo;
    QPushButton* cmdList;
    QLabel* lbl2;
    QLineEdit* txtName;

public slots:
    void cmdList_Click();

protected:
    bool acceptable() override;

private:
    void fillName();
};

} // namespace vek
