/*
 * Builds the dialogs that ask for a report's parameters and keeps the answers for the caller to
 * read once the dialog has closed. ReportDialog supplies the heading, the destination list and the
 * OK and Cancel buttons; the derived dialogs add their own rows above the destination. OK passes
 * through acceptable(), which can hold the dialog open, and then stores the destination, while
 * Cancel ends in reject(), which sets blnCancelled. The MIS dialog starts with its own rows
 * hidden, and the reference dialog checks its number against regProcessing.
 */
#include "ReportDialogs.h"
#include "platform/db/KeyRule.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"

#include "platform/db/Dialect.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

QLabel* rowLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The pick list's rows: every application of every location, each once, by name and number
// without regard to case, read in name order from an index: the list shows before the last row is
// read.
QString refListSql(Engine engine)
{
    return dialect::distinctCaseInsensitive(
        engine, {QStringLiteral("a.vCtrRefNo"), QStringLiteral("a.vAppName")},
        QStringLiteral("FROM regProcessing a WHERE a.vCtrRefNo IS NOT NULL"),
        {QStringLiteral("a.vAppName"), QStringLiteral("a.vCtrRefNo")});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ReportDialog

ReportDialog::ReportDialog(QWidget* owner, const QString& name, const QString& caption, int widthTwips,
                           int heightTwips)
    : QDialog(owner)
{
    FormFrame frame(this, name, caption, FormFrame::Style::Dialog);
    frame.setOuterMargins({10, 8, 10, 10}, 8);
    lblLabel = frame.addHeading(QStringLiteral("lblLabel"), reportdlg::kHeading);

    fraRows = new QFrame(this);
    fraRows->setObjectName(QStringLiteral("fraRows"));
    fraRows->setFrameShape(QFrame::StyledPanel);
    fraRows->setFrameShadow(QFrame::Sunken);
    m_rows = new QGridLayout(fraRows);
    m_rows->setColumnStretch(1, 1);
    m_rows->setHorizontalSpacing(10);

    lblDestination = rowLabel(reportdlg::kDestinationLabel, "lblDestination", fraRows);
    cboDestination = new QComboBox(fraRows);
    cboDestination->setObjectName(QStringLiteral("cboDestination"));
    cboDestination->setEditable(false);
    cboDestination->addItems(
        {reportdlg::kEmail, reportdlg::kTextFile, reportdlg::kPrinter, reportdlg::kWindow});
    // No destination is chosen at first. If the user leaves it so, the text is empty and
    // destinationCode answers Window.
    cboDestination->setCurrentIndex(-1);
    // The destination has the fixed grid row 10 because derived constructors add their rows later,
    // through addRow. Those rows count up from m_nextRow and must stay below 10, or they would
    // share its cells.
    m_rows->addWidget(lblDestination, 10, 0);
    m_rows->addWidget(cboDestination, 10, 1, 1, 2);

    frame.layout()->addWidget(fraRows, 1);
    FormFrame::BarLook look;
    look.minButton = {0, 0};
    look.fillWidth = false;
    look.centred = true;
    // The bar creates the buttons and stores them in cmdOK and cmdCancel, so the default setting
    // and the connections can only come after it.
    frame.addCommandBar({{QStringLiteral("cmdOK"), reportdlg::kOK, reportdlg::kOKTip},
                         {QStringLiteral("cmdCancel"), reportdlg::kCancel, reportdlg::kCancelTip}},
                        look, {&cmdOK, &cmdCancel});
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    frame.setClientSizeTwips(widthTwips, heightTwips);
    connect(cmdOK, &QPushButton::clicked, this, &ReportDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ReportDialog::cmdCancel_Click);
}

// Without an extra widget the control spans columns 1 and 2, which keeps its right edge in line
// with rows that have one.
void ReportDialog::addRow(QLabel* label, QWidget* control, QWidget* extra)
{
    m_rows->addWidget(label, m_nextRow, 0);
    if (extra) {
        m_rows->addWidget(control, m_nextRow, 1);
        m_rows->addWidget(extra, m_nextRow, 2);
    } else {
        m_rows->addWidget(control, m_nextRow, 1, 1, 2);
    }
    ++m_nextRow;
}

// Compares with the same texts that fill the list, so a changed caption must be changed in the
// shared constant. An empty or unknown text falls back to Window.
int ReportDialog::destinationCode(const QString& text)
{
    if (text.isEmpty())
        return Window;
    if (text == reportdlg::kEmail)
        return Email;
    if (text == reportdlg::kTextFile)
        return TextFile;
    if (text == reportdlg::kPrinter)
        return Printer;
    return Window;
}

void ReportDialog::cmdOK_Click()
{
    // A refusal returns with the dialog still open and its earlier results untouched.
    if (!acceptable())
        return;
    blnCancelled = false;
    // The results are stored before accept() closes the dialog, so the caller finds them in place
    // as soon as it continues.
    intDestination = destinationCode(cboDestination->currentText());
    accept();
}

void ReportDialog::cmdCancel_Click()
{
    reject();
}

void ReportDialog::reject()
{
    // Cancel, Esc and the close box alike: the caller prints nothing.
    blnCancelled = true;
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------
// frmMasterReport

frmMasterReport::frmMasterReport(QWidget* owner)
    : ReportDialog(owner, QStringLiteral("frmMasterReport"), reportdlg::kMasterCaption, 5475, 2745)
{
    keepInPlace(this); // centred on its owner, and not movable
}

// ---------------------------------------------------------------------------------------------
// frmMISReport

frmMISReport::frmMISReport(QWidget* owner)
    : ReportDialog(owner, QStringLiteral("frmMISReport"), reportdlg::kMISCaption, 6915, 4065)
{
    keepInPlace(this); // centred on its owner, and not movable
    blnCancelled = false;

    auto combo = [this](const char* name) {
        auto* c = new DataCombo(fraRows);
        c->setObjectName(QLatin1String(name));
        c->setEditable(false);
        return c;
    };
    auto picker = [this](const char* name) {
        auto* d = makeDateBox(QLatin1String(name), QString(), fraRows, reportdlg::kDateFormat);
        // The fixed locale keeps day and month names in English whatever the machine's settings.
        d->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        d->setDate(reportdlg::pickerDate());
        return d;
    };
    lblLabel1 = rowLabel(reportdlg::kLabel1, "lblLabel1", fraRows);
    dcb1 = combo("dcb1");
    lblLabel2 = rowLabel(reportdlg::kLabel3, "lblLabel2", fraRows);
    dcb2 = combo("dcb2");
    lblLabel3 = rowLabel(reportdlg::kLabel3, "lblLabel3", fraRows);
    dcb3 = combo("dcb3");
    lblDate1 = rowLabel(reportdlg::kDate, "lblDate1", fraRows);
    dtpDate1 = picker("dtpDate1");
    lblDate2 = rowLabel(reportdlg::kDate, "lblDate2", fraRows);
    dtpDate2 = picker("dtpDate2");
    auto noDate = [this](const char* name, QDateEdit* date) {
        auto* c = new QCheckBox(reportdlg::kNoDate, fraRows);
        c->setObjectName(QLatin1String(name));
        // Ticking the box only disables the picker; its date is kept and is there again when the
        // tick is removed. Passing the picker as context ends the connection when the picker is
        // destroyed.
        connect(c, &QCheckBox::toggled, date, [date](bool on) { date->setEnabled(!on); });
        return c;
    };
    chkNoDate1 = noDate("chkNoDate1", dtpDate1);
    chkNoDate2 = noDate("chkNoDate2", dtpDate2);
    addRow(lblLabel1, dcb1);
    addRow(lblLabel2, dcb2);
    addRow(lblLabel3, dcb3);
    addRow(lblDate1, dtpDate1, chkNoDate1);
    addRow(lblDate2, dtpDate2, chkNoDate2);
    // Everything starts hidden, and hidden widgets take no room in the grid, so the dialog shows
    // just the rows that are switched on afterwards.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblLabel1, dcb1, lblLabel2, dcb2, lblLabel3, dcb3, lblDate1,
                                         dtpDate1, lblDate2, dtpDate2, chkNoDate1, chkNoDate2})
        w->setVisible(false);
}

void frmMISReport::allowNoDate(bool allow)
{
    for (QCheckBox* c : {chkNoDate1, chkNoDate2}) {
        // The tick is cleared before the box is hidden. This fires toggled and enables the picker
        // again; otherwise it could stay disabled with no visible box to free it.
        if (!allow)
            c->setChecked(false);
        c->setVisible(allow);
    }
}

QDate frmMISReport::date1() const
{
    // isVisibleTo asks whether the box would show if the dialog did. The caller reads the date
    // after OK, when the dialog is already hidden and isVisible() would be false, which would
    // ignore the tick. An invalid QDate stands for no date.
    return chkNoDate1->isVisibleTo(this) && chkNoDate1->isChecked() ? QDate() : dtpDate1->date();
}

QDate frmMISReport::date2() const
{
    return chkNoDate2->isVisibleTo(this) && chkNoDate2->isChecked() ? QDate() : dtpDate2->date();
}

void frmMISReport::showDocument()
{
    // The document kinds are opened on the first call and used again while the recordset stays
    // open.
    if (!m_docTypes || !m_docTypes->isOpen()) {
        DbError error;
        std::unique_ptr<Recordset> rs =
            VEKDatEnv::instance().open(QStringLiteral("regDocTypes"), &error, this);
        // A failed open returns before any control is changed, so the rows stay as they were.
        if (!rs) {
            ShowDbError(error);
            return;
        }
        // release() is needed because the combo goes on reading the recordset after this block,
        // where the unique_ptr would have destroyed it.
        m_docTypes = rs.release();
    }
    // The list shows vDocDesc, while the bound value is npDocumentID.
    dcb3->setRowSource(m_docTypes, QStringLiteral("vDocDesc"), QStringLiteral("npDocumentID"));
    dcb3->setVisible(true);
    dtpDate1->setVisible(true);
    dtpDate2->setVisible(true);
    lblLabel3->setText(reportdlg::kDocumentType);
    lblLabel3->setVisible(true);
    lblDate1->setText(reportdlg::kFromDate);
    lblDate1->setVisible(true);
    lblDate2->setText(reportdlg::kToDate);
    lblDate2->setVisible(true);
}

// ---------------------------------------------------------------------------------------------
// frmContDetrpt

frmContDetrpt::frmContDetrpt(QWidget* owner)
    : ReportDialog(owner, QStringLiteral("frmContDetrpt"), QString(), 5520, 3555)
{
    centreOnScreen(this);

    lbl1 = rowLabel(reportdlg::kDestinationLabel, "lbl1", fraRows);
    txtRefNo = new QLineEdit(fraRows);
    txtRefNo->setObjectName(QStringLiteral("txtRefNo"));
    fitReferenceBox(txtRefNo);
    keyBox(txtRefNo, keytext::kReference);
    txtRefNo->setToolTip(reportdlg::kRefTip);
    cmdList = new QPushButton(fraRows);
    cmdList->setObjectName(QStringLiteral("cmdList"));
    cmdList->setToolTip(reportdlg::kListTip);
    cmdList->setIcon(pickListIcon());
    // Push buttons in a dialog are auto-default unless told otherwise. With this off, Enter
    // pressed on the list button goes to OK instead of opening the list.
    cmdList->setAutoDefault(false);
    setButtonSize(cmdList, QSize(28, 0));
    lbl2 = rowLabel(reportdlg::kDestinationLabel, "lbl2", fraRows);
    txtName = new QLineEdit(fraRows);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setToolTip(reportdlg::kRefTip);
    // The name is for display: it comes from fillName and cannot be typed.
    txtName->setReadOnly(true);
    addRow(lbl1, txtRefNo, cmdList);
    addRow(lbl2, txtName);
    connect(cmdList, &QPushButton::clicked, this, &frmContDetrpt::cmdList_Click);
}

void frmContDetrpt::fillName()
{
    const QString ref = txtRefNo->text().trimmed();
    if (ref.isEmpty())
        return;
    // The name of the application that bears this number (not of another application of the
    // same contractor).
    DbError error;
    const QVariant name = cnVEK().scalar(
        QStringLiteral("SELECT vAppName FROM regProcessing WHERE vCtrRefNo = ?"), {ref}, &error);
    // On a failed query the name already shown is left in place.
    if (error) {
        ShowDbError(error);
        return;
    }
    txtName->setText(name.toString());
}

void frmContDetrpt::cmdList_Click()
{
    WaitCursor wait;
    txtRefNo->setFocus();
    DbError error;
    const QString list = refListSql(cnVEK().engine());
    const bool found = LOVHasRows(cnVEK(), list, {}, &error);
    // The error is tested before `found`, so that a failed query is not reported as an empty list.
    if (error) {
        ShowDbError(error);
        return;
    }
    if (!found) {
        MsgBox(reportdlg::kNoData, vb::Critical, reportdlg::kTitle);
        return;
    }
    SetupLOV(list, reportdlg::kLOVCaption, reportdlg::kLOVCol1, reportdlg::kLOVCol2, 1500, 3000, 2, 1);
    {
        // Qt keeps override cursors on a stack. The wait cursor taken off here is put back after
        // the list closes, so that the count is even again when `wait` ends.
        QGuiApplication::restoreOverrideCursor(); // the list is shown with the normal pointer
        ShowLOV(this, txtRefNo);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Runs after ShowLOV because it reads the number from txtRefNo, the box handed to the list.
    fillName();
}

// Checks in order of cost: an empty number is refused without a query, then the number is looked
// up. Each refusal returns false, so cmdOK_Click leaves the dialog open; a database error counts
// as a refusal too, since the number could not be confirmed.
bool frmContDetrpt::acceptable()
{
    const QString ref = txtRefNo->text().trimmed();
    if (ref.isEmpty()) {
        MsgBox(reportdlg::kRefMissing, vb::Critical, reportdlg::kTitle);
        txtRefNo->setFocus();
        return false;
    }
    DbError error;
    bool found = false;
    // The selected value is a constant 1; the answer is in `found`, which tells whether a row
    // exists.
    cnVEK().scalar(QStringLiteral("SELECT 1 FROM regProcessing WHERE vCtrRefNo = ?"), {ref}, &error, &found);
    if (error) {
        ShowDbError(error);
        return false;
    }
    if (!found) {
        MsgBox(reportdlg::kRefNotFound, vb::Critical, reportdlg::kTitle);
        txtRefNo->setFocus();
        // The rejected number is selected so that the next typing replaces it.
        txtRefNo->selectAll();
        return false;
    }
    if (txtName->text().trimmed().isEmpty())
        fillName();
    return true;
}

} // namespace vek
