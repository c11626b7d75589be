/*
 * Drives the dialogs frmMasterReport, frmMISReport and frmContDetrpt through their common base
 * ReportDialog, and checks what a caller can read from them once they have closed. The data tables
 * name a dialog by a number, make() turns the number into an object, and show() runs it modally
 * while a callback sets its controls and clicks its buttons. The outcome is then read from fields
 * such as blnCancelled and intDestination, which are still there after the modal loop because the
 * test owns the dialog. Each test begins on a fresh database, so a test that needs applications or
 * document types inserts them first.
 */
#include "TestSupport.h"

#include "reports/ReportDialogs.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vek;

namespace {

// Unscoped, so that the values compare directly with the int that the data columns carry. The
// number also appears in the row names and in the snapshot file names: 0 for Master, 1 for MIS, 2
// for Reference.
enum Kind
{
    Master,
    MIS,
    Reference
};

// Builds the dialog without an owner and hands it over to the caller. Any number other than Master
// or MIS gives the reference dialog.
std::unique_ptr<ReportDialog> make(int kind)
{
    switch (kind) {
    case Master:
        return std::make_unique<frmMasterReport>();
    case MIS:
        return std::make_unique<frmMISReport>();
    default:
        return std::make_unique<frmContDetrpt>();
    }
}

// Shows `dialog` modally and lets `act` work on it, as the user would.
void show(ReportDialog* dialog, const std::function<void(ReportDialog*)>& act)
{
    test::Dialogs dialogs;
    // Registered before execDialog(), which does not return until the dialog has closed. The cast
    // holds because the dialog that opens is the one passed in, a ReportDialog.
    dialogs.then([&](QDialog* d) {
        act(static_cast<ReportDialog*>(d));
        // Passes on the result the dialog already holds, so that the clicks made in `act` decide
        // the outcome and not this helper.
        return d->result();
    });
    execDialog(dialog);
}

void choose(ReportDialog* d, const QString& destination)
{
    // findText() gives -1 for a text that is not in the list, and index -1 means that nothing is
    // chosen. The rows with an empty destination rely on this to leave the box unset.
    d->cboDestination->setCurrentIndex(d->cboDestination->findText(destination));
}

} // namespace

class TestReportDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test takes the rows of this slot as global data and repeats every test for each of them,
    // on top of the test's own data rows.
    void initTestCase_data() { test::addEngines(); }
    void init();

    void dialogsOpenAsDesigned_data();
    void dialogsOpenAsDesigned();
    void okGivesTheDestinationCode_data();
    void okGivesTheDestinationCode();
    void cancelEscapeAndCloseBoxAreCancel_data();
    void cancelEscapeAndCloseBoxAreCancel();
    void showDocumentOffersTheDocumentKinds();
    void referenceDialogTakesOnlyAKnownReference();
    void pickListFillsReferenceAndName();
    void pickListOrdersWithoutRegardToCaseOnBothEngines();
    void destinationDialogsStayCentredOnTheirOwner_data();
    void destinationDialogsStayCentredOnTheirOwner();

private:
    void addApplications();
};

void TestReportDialogs::init()
{
    // Qt Test calls init() before each test and again before each of its data rows, so no row sees
    // what an earlier one inserted.
    test::useFreshDatabase();
}

void TestReportDialogs::addApplications()
{
    // Two applications of one contractor under different names, and one joined to two
    // registrations (which once listed it twice).
    DbError e;
    QVERIFY2(
        cnVEK().exec(
            QStringLiteral(
                "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName) VALUES "
                "('LOC1', 7, 1, 'REF-1', 'Alpha Builders'), ('LOC2', 7, 2, 'REF-2', 'Alpha Builders Ltd'),"
                "('LOC1', 8, 1, 'REF-3', 'Beta Works')"),
            {}, &e),
        qPrintable(e.message()));
    // Contractor 8 gets two registrations and has one application, REF-3. A plain join of the two
    // tables would return REF-3 twice and make four rows of the three applications; the pick list
    // test expects three.
    QVERIFY2(
        cnVEK().exec(
            QStringLiteral(
                "INSERT INTO regContractors (vpRegNoId, npCtrId, bActive) VALUES ('R1', 8, 1), ('R2', 8, 1)"),
            {}, &e),
        qPrintable(e.message()));
}

void TestReportDialogs::dialogsOpenAsDesigned_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size"); // in twips
    // The value of blnCancelled before the dialog has been used. It differs by dialog:
    // frmMISReport starts with false, the other two with true, so a caller that reads the flag
    // without showing the dialog gets a different answer from each.
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("destination") << int(Master) << "Master Report" << QSize(5475, 2745) << true;
    QTest::newRow("parameters") << int(MIS) << "MIS Report" << QSize(6915, 4065) << false;
    QTest::newRow("reference") << int(Reference) << "" << QSize(5520, 3555) << true;
}

void TestReportDialogs::dialogsOpenAsDesigned()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(bool, cancelled);
    std::unique_ptr<ReportDialog> d = make(kind);
    QCOMPARE(d->windowTitle(), caption);
    // expandedTo() takes the larger width and the larger height separately. A designed size that
    // converts to 365 by 183 pixels with a size hint of 380 by 150 would give 380 by 183, so a
    // large font can widen the dialog but not cut off its controls.
    QCOMPARE(d->size(), twips(size.width(), size.height(), d->font()).expandedTo(d->minimumSizeHint()));
    QCOMPARE(d->blnCancelled, cancelled);
    QCOMPARE(d->intDestination, 0);
    QCOMPARE(d->lblLabel->text(), QStringLiteral("Label"));
    QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The public pointer and the object name must lead to the same box.
    QCOMPARE(d->findChild<QComboBox*>(QStringLiteral("cboDestination")), d->cboDestination);
    QStringList items;
    for (int i = 0; i < d->cboDestination->count(); ++i)
        items << d->cboDestination->itemText(i);
    QCOMPARE(items, (QStringList{"Email", "Text File", "Printer", "Window"}));
    QCOMPARE(d->cboDestination->currentIndex(), -1);
    QVERIFY(!d->cboDestination->isEditable());
    QCOMPARE(d->lblDestination->text(), QStringLiteral("Report Destination"));
    QCOMPARE(d->cmdOK->text(), QStringLiteral("&OK"));
    QCOMPARE(d->cmdOK->toolTip(), QStringLiteral("Save the entry"));
    QVERIFY(d->cmdOK->isDefault());
    QCOMPARE(d->cmdCancel->text(), QStringLiteral("&Cancel"));
    QCOMPARE(d->cmdCancel->toolTip(), QStringLiteral("Cancel the entry"));
    if (kind == MIS) {
        auto* mis = static_cast<frmMISReport*>(d.get());
        for (QWidget* w :
             std::initializer_list<QWidget*>{mis->dcb1, mis->dcb2, mis->dcb3, mis->dtpDate1, mis->dtpDate2,
                                             mis->lblLabel1, mis->lblLabel2, mis->lblLabel3})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        // Both pickers open at today, never at a fixed day long past.
        const QDate today = QDate::currentDate();
        QCOMPARE(mis->dtpDate1->date(), today);
        // Checked by its text, which fixes the display format as well: an English month name, as
        // in 05 Mar 2024, whatever the language of the machine.
        QCOMPARE(mis->dtpDate2->text(),
                 QLocale(QLocale::English, QLocale::UnitedKingdom).toString(today, u"dd MMM yyyy"));
    }
    if (kind == Reference) {
        auto* ref = static_cast<frmContDetrpt*>(d.get());
        QVERIFY(ref->txtName->isReadOnly());
        QCOMPARE(ref->cmdList->toolTip(), QStringLiteral("Click to Select the Reference No."));
        QCOMPARE(ref->txtRefNo->toolTip(),
                 QStringLiteral("Enter The Application ID or search for it using the search button"));
    }
    // Runs when the variable is set and saves a picture of each dialog, named by its kind. It
    // stands last because it changes the label and, for the MIS dialog, shows the document fields,
    // which would upset the checks above.
    if (qEnvironmentVariableIsSet("VEK_REPORT_SNAPSHOT_DIR")) {
        d->lblLabel->setText(QStringLiteral("CONTRACTOR CATEGORIES"));
        if (kind == MIS)
            static_cast<frmMISReport*>(d.get())->showDocument();
        d->show();
        d->grab().save(qEnvironmentVariable("VEK_REPORT_SNAPSHOT_DIR") +
                       QStringLiteral("/dialog-%1.png").arg(kind));
    }
}

void TestReportDialogs::okGivesTheDestinationCode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("code");
    // The codes run against the order of the list: Email, at index 0, gives 3 and Window, at index
    // 3, gives 0. Nothing chosen gives 0 too, so the code alone does not tell it from Window.
    const QList<QPair<QString, int>> codes = {
        {"", 0}, {"Email", 3}, {"Text File", 2}, {"Printer", 1}, {"Window", 0}};
    // Three dialogs with five choices each make fifteen rows.
    for (int kind : {int(Master), int(MIS), int(Reference)})
        for (const auto& [text, code] : codes)
            QTest::addRow("%d %s", kind, text.isEmpty() ? "nothing chosen" : qPrintable(text))
                << kind << text << code;
}

void TestReportDialogs::okGivesTheDestinationCode()
{
    QFETCH(int, kind);
    QFETCH(QString, destination);
    QFETCH(int, code);
    addApplications();
    std::unique_ptr<ReportDialog> d = make(kind);
    // This dialog closes on OK only for a reference that it finds in the database, so one is typed
    // in before it is shown. The other two need no input.
    if (kind == Reference)
        static_cast<frmContDetrpt*>(d.get())->txtRefNo->setText(QStringLiteral("REF-3"));
    show(d.get(), [&](ReportDialog* dlg) {
        choose(dlg, destination);
        dlg->cmdOK->click();
    });
    QVERIFY(!d->blnCancelled);
    QCOMPARE(d->intDestination, code);
    // OK hides the dialog and does not delete it, which is what lets the caller read its fields
    // afterwards.
    QVERIFY(d->isHidden());
    QCOMPARE(d->result(), int(QDialog::Accepted));
}

void TestReportDialogs::cancelEscapeAndCloseBoxAreCancel_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("how");
    for (int kind : {int(Master), int(MIS), int(Reference)})
        for (const char* how : {"cancel", "escape", "close box"})
            QTest::addRow("%d %s", kind, how) << kind << QString::fromLatin1(how);
}

void TestReportDialogs::cancelEscapeAndCloseBoxAreCancel()
{
    QFETCH(int, kind);
    QFETCH(QString, how);
    std::unique_ptr<ReportDialog> d = make(kind);
    show(d.get(), [&](ReportDialog* dlg) {
        // Printer would give code 1. Choosing it first makes the 0 expected below show that a
        // cancelled dialog does not take the choice over.
        choose(dlg, QStringLiteral("Printer"));
        if (how == QLatin1String("cancel"))
            dlg->cmdCancel->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            dlg->close();
    });
    QVERIFY(d->blnCancelled);
    QCOMPARE(d->intDestination, 0);
    QVERIFY(d->isHidden());
    // The choice stays in the hidden dialog's controls.
    QCOMPARE(d->cboDestination->currentText(), QStringLiteral("Printer"));
}

void TestReportDialogs::showDocumentOffersTheDocumentKinds()
{
    DbError e;
    // The ids 4 and 9 differ from the positions 0 and 1 in the list, so the bound value checked at
    // the end cannot be mistaken for an index.
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO regDocTypes (npDocumentId, vDocDesc) VALUES (4, "
                                        "'Application Form'), (9, 'Board Paper')"),
                         {}, &e));
    frmMISReport d;
    d.showDocument();
    // The dialog itself is not shown here, so isVisible() would be false for every field.
    // isHidden() reads the field's own state, which showDocument() changes.
    QVERIFY(!d.dcb3->isHidden());
    QVERIFY(!d.dtpDate1->isHidden());
    QVERIFY(!d.dtpDate2->isHidden());
    QVERIFY(d.dcb1->isHidden());
    QCOMPARE(d.lblLabel3->text(), QStringLiteral("Document Type"));
    QCOMPARE(d.lblDate1->text(), QStringLiteral("From Date"));
    QCOMPARE(d.lblDate2->text(), QStringLiteral("To Date"));
    QCOMPARE(d.dcb3->count(), 2);
    // The text is matched without regard to case, so "board paper" selects "Board Paper".
    // boundValue() then gives the id of that row, 9, and not its text.
    QVERIFY(d.dcb3->setListText(QStringLiteral("board paper")));
    QCOMPARE(d.dcb3->boundValue().toLongLong(), 9);
}

void TestReportDialogs::referenceDialogTakesOnlyAKnownReference()
{
    addApplications();
    struct Case
    {
        QString typed;
        QString message; // empty: accepted
        QString name;
    };
    // Three blanks count as nothing entered, and " ref-2 " finds REF-2, so the input is trimmed
    // and compared without regard to case.
    const QList<Case> cases = {
        {"", "Please enter the Reference No.", ""},
        {"   ", "Please enter the Reference No.", ""},
        {"REF-9", "Reference number not found", ""},
        {" ref-2 ", "", "Alpha Builders Ltd"}, // the name of this application, not of the contractor's first
    };
    for (const Case& c : cases) {
        frmContDetrpt d;
        d.txtRefNo->setText(c.typed);
        test::Messages messages;
        show(&d, [&](ReportDialog* dlg) {
            dlg->cmdOK->click();
            // A refused OK leaves the dialog open, and the modal loop would not end without this
            // click. After an accepted OK the dialog is hidden already, and Cancel is left alone
            // so that blnCancelled stays false.
            if (dlg->isVisible())
                dlg->cmdCancel->click();
        });
        if (c.message.isEmpty()) {
            QCOMPARE(messages.count(), 0);
            QVERIFY(!d.blnCancelled);
        } else {
            QCOMPARE(messages.texts(), QStringList{c.message});
            QCOMPARE(messages.last().title, QStringLiteral("VEK Registration System"));
            QCOMPARE(messages.last().icon, int(vb::Critical));
            QVERIFY(d.blnCancelled);
        }
        QCOMPARE(d.txtName->text(), c.name);
    }
}

void TestReportDialogs::pickListFillsReferenceAndName()
{
    frmContDetrpt d;
    {
        // No application at all.
        test::Messages messages;
        // With an empty table the button answers with a message and opens no list.
        d.cmdList->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("No Data found")});
        QCOMPARE(messages.last().title, QStringLiteral("VEK Registration System"));
    }
    addApplications();
    QList<int> listed;
    // Installs its answer before the click, since the click opens the list modally. `ok` chooses
    // the button that closes the list, and `listed` collects the number of rows offered each time.
    auto pick = [&](const QString& find, bool ok) {
        test::Dialogs dialogs;
        dialogs.then([&](QDialog* dlg) {
            auto* lov = qobject_cast<frmLOV*>(dlg);
            if (!lov)
                return int(QDialog::Rejected);
            // Row 0 of the grid holds the headings, so the applications number one less than
            // rows().
            listed << lov->ListOfValues1->msfLOV->rows() - 1;
            lov->ListOfValues1->txtFind->setText(find);
            lov->ListOfValues1->cmdFind->click();
            (ok ? lov->ListOfValues1->cmdOK : lov->ListOfValues1->cmdCancel)->click();
            return lov->result();
        });
        d.cmdList->click();
    };
    pick(QStringLiteral("REF-3%"), true);
    QCOMPARE(d.txtRefNo->text(), QStringLiteral("REF-3"));
    QCOMPARE(d.txtName->text(), QStringLiteral("Beta Works"));
    QCOMPARE(listed, QList<int>{3}); // every application once, whatever its location or registrations

    pick(QStringLiteral("REF-1%"), false); // a cancelled pick keeps what was there
    QCOMPARE(d.txtRefNo->text(), QStringLiteral("REF-3"));
    QCOMPARE(d.txtName->text(), QStringLiteral("Beta Works"));
    // No wait cursor may be left behind, not even after a cancelled pick.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Names sort with ASCII letters folded and other letters by code point, then by reference number:
// the same list on both engines.
void TestReportDialogs::pickListOrdersWithoutRegardToCaseOnBothEngines()
{
    DbError e;
    QVERIFY2(
        cnVEK().exec(
            QStringLiteral(
                "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName) VALUES "
                "('L', 1, 1, 'R-10', 'zeta works'), ('L', 2, 1, 'R-2', 'Alpha'), "
                "('L', 3, 1, 'r-3', 'alpine'), ('L', 4, 1, 'R-4', 'Ábaco'), ('L', 5, 1, 'R-5', 'Éclat'), "
                "('L', 6, 1, 'R-6', 'éclair'), ('L', 7, 1, 'R-7', 'beta'), ('L', 8, 1, 'R-8', 'Beta Two'), "
                "('L', 9, 1, 'R-9', 'ALPHA 2'), ('L', 10, 1, 'R-1', 'Alpha'), ('L', 11, 1, 'r-11', 'ALPHA')"),
            {}, &e),
        qPrintable(e.message()));
    QStringList listed;
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* dlg) {
        auto* lov = qobject_cast<frmLOV*>(dlg);
        if (!lov)
            return int(QDialog::Rejected);
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        // Starts below the heading row. Column 1 holds the name and column 0 the reference number.
        for (int r = 1; r < grid->rows(); ++r)
            listed << grid->textMatrix(r, 1) + QLatin1Char('|') + grid->textMatrix(r, 0);
        lov->ListOfValues1->cmdCancel->click();
        return lov->result();
    });
    frmContDetrpt d;
    d.cmdList->click();
    // "Alpha", "ALPHA" and "Alpha" are equal once folded, so the reference decides, compared as
    // text: R-1, r-11, R-2. Letters beyond ASCII follow z by code point and are not folded: Á is
    // U+00C1, É is U+00C9 and é is U+00E9, which puts "Éclat" before "éclair".
    const QStringList expected = {
        QStringLiteral("Alpha|R-1"),    QStringLiteral("ALPHA|r-11"),      QStringLiteral("Alpha|R-2"),
        QStringLiteral("ALPHA 2|R-9"),  QStringLiteral("alpine|r-3"),      QStringLiteral("beta|R-7"),
        QStringLiteral("Beta Two|R-8"), QStringLiteral("zeta works|R-10"), QStringLiteral("Ábaco|R-4"),
        QStringLiteral("Éclat|R-5"),    QStringLiteral("éclair|R-6")};
    QCOMPARE(listed, expected);
}

void TestReportDialogs::destinationDialogsStayCentredOnTheirOwner_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("destination dialog") << "frmMasterReport";
    QTest::newRow("parameter dialog") << "frmMISReport";
}

void TestReportDialogs::destinationDialogsStayCentredOnTheirOwner()
{
    QFETCH(QString, dialog);
    QWidget owner;
    owner.setGeometry(40, 30, 600, 450);
    owner.show();
    // Declared after `owner` and so destroyed before it. A QWidget deletes its children, and a
    // dialog deleted that way would be deleted again by the unique_ptr.
    std::unique_ptr<ReportDialog> d;
    if (dialog == QLatin1String("frmMasterReport"))
        d = std::make_unique<frmMasterReport>(&owner);
    else
        d = std::make_unique<frmMISReport>(&owner);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get(), test::kWaitMs));
    // Centres are whole pixels, so each direction may be off by one: an offset of (1, 1) has a
    // Manhattan length of 2. The check is repeated for a while because the window manager may
    // place the window late.
    VEK_TRY_VERIFY((d->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <= 2);
    // It cannot be moved: a move puts it back.
    const QPoint place = d->pos();
    d->move(place + QPoint(70, 40));
    VEK_TRY_COMPARE(d->pos(), place);
    // No minimise or maximise box.
    QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

VEK_TEST_MAIN(TestReportDialogs)
#include "tst_reportdialogs.moc"
