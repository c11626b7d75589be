// The whole detail file of an application in the applicant-details window: the delete of every
// row of the bound key in one transaction and its refusals, the contractor's applications of every
// location, and the referee and recommendation forms with their refusals, read back from the PDF.

#include "AppWindowDriver.h"
#include "ApplicantFixture.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "applicant/ApplicantRules.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "applicant/frmMultiAppl.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::test::applicant;
namespace t = vek::applicanttext;

namespace vek {
// Declared by hand so that initTestCase can call it before the first window is opened; the
// signature has to match the definition or the link fails.
void registerApplicant();
}

namespace {

const QString kFileWindow = QStringLiteral("frmFstRegUpgrdApplicantDetails");

// The tests that need the window build their own on the stack after seeding their rows, so no
// bound key or edit state passes from one test to the next.
struct FileWindow : test::AppWindowDriver<frmFstRegUpgrdApplicantDetails>
{
    FileWindow() : AppWindowDriver(kFileWindow, nullptr) {}
};

// A row of another table that points at the first row of `on` of `key`: the biodata of a
// shareholder or staff member, or the inspection of a project.
void addBiodata(const AppDetailKey& key, DetailTable on)
{
    // The table and column names come from the store's own table description, so the query follows
    // the same names as the code under test.
    const DetailTableSpec& s = AppDetailTables::spec(on);
    // The lookup filters on the contractor alone, not on location or reference. It gives a row of
    // `key` because the callers seed a single application for that contractor and call fillFile
    // first.
    const qint64 serial = test::number(
        QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = ?").arg(s.serialColumn, s.table, s.ctrColumn),
        {key.ctrId});
    // An inspection points at its project through nfkProjID, while npSno is its own number, fixed
    // at 1. theRowMenuKeepsAProjectThatIsInspected looks the row up again by that 1.
    if (on == DetailTable::FirmExp) {
        test::sql(QStringLiteral("INSERT INTO regFUProjInsp (npSno, cpLocCode, npCtrId, vfkRefNo, nfkProjID) "
                                 "VALUES (1, ?, ?, ?, ?)"),
                  {key.locCode, key.ctrId, key.refNo, serial});
        return;
    }
    // Anything but Shareholders lands in the staff table here, so Shareholders, Staff and FirmExp
    // are the values this helper can be given.
    const QString table =
        on == DetailTable::Shareholders ? QStringLiteral("regPBDtls") : QStringLiteral("regStaffPbDtls");
    // In the biodata tables npSno is itself the pointer: it holds the serial of the shareholder or
    // staff row, and that is what makes the database refuse to delete that row.
    test::sql(
        QStringLiteral("INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, npSno) VALUES (?, ?, ?, ?)").arg(table),
        {key.locCode, key.ctrId, key.refNo, serial});
}

// The documents of the previews the prints opened, written as PDFs and read back as text.
QStringList previewTexts(QList<QPointer<QWidget>>& previews, const QString& dir, const QString& name,
                         QList<int>* pages = nullptr)
{
    QStringList texts;
    // The list is in opening order, and so are the returned texts: index 0 is the preview that
    // opened first. The files are numbered from 1, so callers pass a different name for each batch
    // they print.
    for (int i = 0; i < previews.size(); ++i) {
        // The QPointer is null once its widget is destroyed, and the cast is null for any other
        // kind of widget. Either way the result is an empty list and the remaining previews are
        // left for cleanup() to close.
        auto* preview = qobject_cast<report::ReportPreview*>(previews.at(i).data());
        if (!preview)
            return {};
        const QString pdf = test::reportPdfPath(dir, QStringLiteral("%1-%2").arg(name).arg(i + 1));
        QString error;
        // QVERIFY returns without a value, so it cannot be used in a function that returns a list;
        // the failure is raised through failSetUp instead.
        if (!preview->document().writePdf(pdf, &error))
            vek::test::failSetUp(QStringLiteral("pdf: %1").arg(error));
        texts << test::squeezed(test::pdfText(pdf));
        if (pages)
            *pages << test::pdfPageCount(pdf);
    }
    // The previews are closed here so that the next print is counted from zero: the four-forms
    // test expects a size of 2 after its second print, not 4.
    test::closePreviews(previews);
    return texts;
}

} // namespace

// Drives the window and its store against a newly seeded database for each data row. Previews
// opened by the print buttons are collected in m_previews, where tests count them and previewTexts
// turns them into text.
class TestApplicantFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerApplicant();
        test::catchPreviews(m_previews);
    }
    // Rows added here are global data: Qt Test runs every test function once per engine,
    // multiplied by its own rows. With two engines, a test with three rows would run six times.
    void initTestCase_data() { test::addEngines(); }
    // Runs before each data row, not just once per function, so the tests can reuse fixed keys
    // such as contractor 1 and 'UP/1' without clashing with rows of an earlier run.
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        seedItems();
    }
    // Runs after a failed test too. A failing QCOMPARE returns early, and previews left open by it
    // would otherwise add to the sizes the next test compares.
    void cleanup() { test::closePreviews(m_previews); }

    void deleteFileRemovesEveryRowOfTheKeyAndNothingElse();
    void aRowStillReferredToRefusesTheWholeDelete_data();
    void aRowStillReferredToRefusesTheWholeDelete();
    void deleteAsksThenEmptiesTheTabs_data();
    void deleteAsksThenEmptiesTheTabs();
    void deleteWithoutAProfileRowHasNothingToDelete_data();
    void deleteWithoutAProfileRowHasNothingToDelete();
    void refusedDeletesShowTheirReasonAndKeepTheFile_data();
    void refusedDeletesShowTheirReasonAndKeepTheFile();
    void theRowMenuKeepsAProjectThatIsInspected();
    void theListShowsTheContractorsApplicationsOfEveryLocation();
    void theListNeedsAKnownReference();
    void selectionFormula_data();
    void selectionFormula();
    void printsWaitForSave_data();
    void printsWaitForSave();
    void theFourFormsPrintOnePagePerRefereeAndProject();
    void aFirstRegistrationPrintsNoRecommendationForms();

private:
    // QPointer rather than a plain pointer, because a preview may be destroyed while it is still
    // listed; the entry then reads as null instead of dangling.
    QList<QPointer<QWidget>> m_previews;
    QTemporaryDir m_dir;
};

// Calls the store directly, without a window, and compares row counts per table before and after
// for the deleted key and for a second one.
void TestApplicantFile::deleteFileRemovesEveryRowOfTheKeyAndNothingElse()
{
    // Both applications belong to contractor 1, so a delete that matched on the contractor alone
    // would take rows of `b` as well and change otherBefore.
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("UP/1"), 12);
    const AppDetailKey b = addApplication(1, 2, QStringLiteral("UP/2"), 15);
    fillFile(a, 2, QStringLiteral("a"));
    fillFile(b, 2, QStringLiteral("b"));
    // Rows that no grid lists: an office row of a plant item, a staff row under the reference typed
    // in lower case.
    test::sql(QStringLiteral("INSERT INTO regFUOffNService (cpLocCode, npCtrID, vfkRefNo, nfkApplID,"
                             " nCritGrpDtlID) VALUES ('LOC1', 1, 'UP/1', 12, 601)"));
    test::sql(QStringLiteral("INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID,"
                             " vStaffName) VALUES (900, 'LOC1', 1, 'up/1', 12, 'Hidden')"));
    // The counts are indexed by DetailTable. Office and Staff hold 3 each: the two rows from
    // fillFile plus the one inserted above. The staff count also shows that 'up/1' is taken as the
    // same reference as 'UP/1'.
    const QList<qint64> before = fileCounts(a);
    QCOMPARE(before.at(0), 1);
    QCOMPARE(before.at(int(DetailTable::Office)), 3);
    QCOMPARE(before.at(int(DetailTable::Staff)), 3);
    const QList<qint64> otherBefore = fileCounts(b);

    int deleted = 0;
    DbError e;
    QVERIFY2(ApplicantDetailsStore(cnVEK()).deleteFile(a, {}, &deleted, &e), qPrintable(e.message()));
    qint64 total = 0;
    for (qint64 n : before)
        total += n;
    // The reported number is the sum over all tables, not the rows of the last statement: Office
    // and Staff alone contribute 6 to it.
    QCOMPARE(deleted, int(total));
    QCOMPARE(fileCounts(a), QList<qint64>(12, 0));
    QCOMPARE(fileCounts(b), otherBefore);
    // The application itself stays.
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE npCtrId = 1")), 2);
}

void TestApplicantFile::aRowStillReferredToRefusesTheWholeDelete_data()
{
    QTest::addColumn<DetailTable>("referred");
    QTest::newRow("a shareholder's biodata") << DetailTable::Shareholders;
    QTest::newRow("a staff member's biodata") << DetailTable::Staff;
    QTest::newRow("a project's inspection") << DetailTable::FirmExp;
}

// The equal counts at the end are the point: rows of tables that had been emptied before the
// refusal must come back, which holds only if all the deletes share one transaction that is rolled
// back.
void TestApplicantFile::aRowStillReferredToRefusesTheWholeDelete()
{
    QFETCH(DetailTable, referred);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("UP/1"), 12);
    fillFile(a);
    addBiodata(a, referred);
    const QList<qint64> before = fileCounts(a);
    DbError e;
    QVERIFY(!ApplicantDetailsStore(cnVEK()).deleteFile(a, {}, nullptr, &e));
    // The kind is compared rather than the message, since each database engine words a foreign key
    // refusal in its own way.
    QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    QCOMPARE(fileCounts(a), before);
}

void TestApplicantFile::deleteAsksThenEmptiesTheTabs_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes deletes") << int(vb::Yes);
    QTest::newRow("no keeps") << int(vb::No);
}

// Covers both answers to the question. The checks before the early return hold for Yes and No
// alike; those after it apply to a confirmed delete.
void TestApplicantFile::deleteAsksThenEmptiesTheTabs()
{
    QFETCH(int, answer);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("UP/1"), 12);
    const AppDetailKey b = addApplication(1, 2, QStringLiteral("UP/2"), 12);
    fillFile(a);
    fillFile(b);
    const QList<qint64> before = fileCounts(a);
    FileWindow w;
    w.search(QStringLiteral("UP/1"));
    // Proves that the search filled the grids; without this the zero counts after the delete could
    // pass on grids that had been empty all along.
    for (DetailGridSection* s : {w.f()->bankers, w.f()->turnover, w.f()->referees, w.f()->seminars})
        QCOMPARE(s->model()->recordset()->recordCount(), 2);
    // What the box says is not what is deleted: the bound application is.
    w.f()->txtRefNo->setText(QStringLiteral("UP/2"));
    // Answers are queued in the order the boxes appear: first the question, then OK for the
    // message that reports the delete. After No there is no second box, so nothing more is queued.
    test::Messages boxes;
    boxes.answer(answer);
    if (answer == vb::Yes)
        boxes.answer(vb::OK);
    w.click("cmdDelete");
    // The click puts the bound reference back into the box, even when the answer is No, so the
    // user sees which application the question is about.
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("UP/1"));
    QCOMPARE(boxes.records().first().text, detailgridtext::kConfirmDelete);
    // UP/2, the reference typed into the box, is the application `b`; its unchanged counts show
    // that the typed text did not choose what to delete.
    QCOMPARE(fileCounts(b), before);
    if (answer != vb::Yes) {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(fileCounts(a), before);
        QCOMPARE(w.f()->bankers->model()->recordset()->recordCount(), 2);
        return;
    }
    QCOMPARE(boxes.texts(), QStringList({detailgridtext::kConfirmDelete, t::kDeleted}));
    QCOMPARE(fileCounts(a), QList<qint64>(12, 0));
    const frmFstRegUpgrdApplicantDetails* f = w.f();
    // The grids must be empty without another search, so that the window does not go on showing
    // rows the tables no longer hold.
    for (DetailGridSection* s :
         {f->bankers, f->places, f->shareholders, f->turnover, f->fixedAssets, f->office, f->staff, f->plant,
          f->safetyGear, f->referees, f->seminars, f->firmExp})
        QCOMPARE(s->model()->recordset()->recordCount(), 0);
    QVERIFY(w.f()->txthoAddrL1->text().isEmpty());
    // Delete stays enabled although nothing is left, which is why the second click below has to be
    // answered by a message. Save is disabled because no entry is in progress.
    QVERIFY(w.f()->cmdDelete->isEnabled());
    QVERIFY(!w.f()->cmdSave->isEnabled());
    // A second delete finds nothing.
    boxes.clear();
    w.click("cmdDelete");
    // A single box: the check for a profile row comes before the question, so the user is not
    // asked to confirm a delete that has nothing to do.
    QCOMPARE(boxes.texts(), QStringList{detailgridtext::kNoRecordsToDelete});
}

void TestApplicantFile::deleteWithoutAProfileRowHasNothingToDelete_data()
{
    QTest::addColumn<QString>("search");
    QTest::newRow("nothing found") << QString();
    QTest::newRow("detail rows without a profile") << QStringLiteral("UP/1");
}

// The first data row clicks Delete with no application bound; the second binds one that has detail
// rows but no profile row. Both must end in the same message.
void TestApplicantFile::deleteWithoutAProfileRowHasNothingToDelete()
{
    QFETCH(QString, search);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("UP/1"), 12);
    fillFile(a);
    // Removes the profile row but leaves the detail rows behind. They must survive the click, as
    // the last comparison checks: the profile row decides whether there is a file to delete, not
    // the number of detail rows.
    test::sql(QStringLiteral("DELETE FROM regfUDtls"));
    const QList<qint64> before = fileCounts(a);
    FileWindow w;
    if (!search.isEmpty())
        w.search(search);
    test::Messages boxes;
    w.click("cmdDelete");
    QCOMPARE(boxes.texts(), QStringList{detailgridtext::kNoRecordsToDelete});
    QCOMPARE(boxes.last().title, kApplicationTitle);
    QCOMPARE(fileCounts(a), before);
}

void TestApplicantFile::refusedDeletesShowTheirReasonAndKeepTheFile_data()
{
    QTest::addColumn<bool>("biodata");
    QTest::addColumn<DetailTable>("referred"); // the table whose row another one points at
    QTest::newRow("biodata on a shareholder") << true << DetailTable::Shareholders;
    QTest::newRow("an inspection of a project") << true << DetailTable::FirmExp;
    // With `biodata` false no table is picked by `referred`; Profile merely differs from FirmExp,
    // so the inspection check at the end of the test is skipped.
    QTest::newRow("a table refusing deletes") << false << DetailTable::Profile;
}

void TestApplicantFile::refusedDeletesShowTheirReasonAndKeepTheFile()
{
    QFETCH(bool, biodata);
    QFETCH(DetailTable, referred);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("UP/1"), 12);
    fillFile(a);
    // Two ways to be refused: a real foreign key, or a rule that makes the seminar table reject
    // the statement named in the second argument, here DELETE. The second is not a foreign key
    // error and so takes the other message path.
    if (biodata)
        addBiodata(a, referred);
    else
        test::refuseInserts(QStringLiteral("regFUSemDtls"), QStringLiteral("DELETE"));
    const QList<qint64> before = fileCounts(a);
    FileWindow w;
    w.search(QStringLiteral("UP/1"));
    test::Messages boxes;
    boxes.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(boxes.count(), 2);
    // A foreign key refusal is replaced by the window's own text about related records. Any other
    // database error is shown with the database's wording, which here carries the text raised by
    // the test.
    if (biodata) {
        QCOMPARE(boxes.last().text, t::kRelatedRecords);
    } else {
        QVERIFY2(boxes.last().text.contains(QStringLiteral("refused by the test")),
                 qPrintable(boxes.last().text));
    }
    // Tables, grid and profile fields all still show the file: the tabs may be emptied only after
    // the delete has succeeded.
    QCOMPARE(fileCounts(a), before);
    QCOMPARE(w.f()->bankers->model()->recordset()->recordCount(), 2);
    QCOMPARE(w.f()->txthoAddrL1->text(), QStringLiteral("row 1"));
    QVERIFY(!w.f()->cmdSave->isEnabled());
    QVERIFY(w.f()->cmdDelete->isEnabled());
    // The join finds the inspection only while its project still exists, so 1 means that both ends
    // of the reference survived.
    if (referred == DetailTable::FirmExp)
        QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM regFUProjInsp f JOIN regFUFirmexp p "
                                             "ON p.npProjSno = f.nfkProjID")),
                 1);
}

// Unlike the whole-file delete, the row menu works while editing and removes one row at once. The
// test tries the project an inspection points at, then the other one.
void TestApplicantFile::theRowMenuKeepsAProjectThatIsInspected()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("UP/1"), 12);
    fillFile(a);
    addBiodata(a, DetailTable::FirmExp);
    const QList<qint64> before = fileCounts(a);
    FileWindow w;
    test::Messages boxes;
    w.edit(QStringLiteral("UP/1"));
    DetailGridSection* projects = w.f()->firmExp;
    QCOMPARE(projects->recordset()->recordCount(), 2);
    const qint64 inspected =
        test::number(QStringLiteral("SELECT nfkProjID FROM regFUProjInsp WHERE npSno = 1"));
    // The grid's sort order is not assumed. With two projects the inspected one is at `row`, 0 or
    // 1, and the other is at 1 - row, which the second half relies on.
    const int row =
        projects->recordset()->valueAt(0, QStringLiteral("npProjSno")).toLongLong() == inspected ? 0 : 1;
    // The menu must be given its grid, and the row made current, before mnuDel is triggered, since
    // the action works on whatever is active and current at that moment.
    w.f()->gridMenu->activate(projects->view());
    projects->view()->setCurrentIndex(projects->model()->index(row, 1));
    boxes.answer(vb::Yes);
    w.f()->gridMenu->mnuDel->trigger();
    // The database's refusal shows; the project stays, in the grid and in the table.
    QCOMPARE(boxes.count(), 2);
    // The question names the project. The expected text is read from the grid after the refusal,
    // which works because the refused row is still at the same index.
    QCOMPARE(boxes.records().first().text,
             detailgridtext::confirmDeleteAtOnce(detailgridtext::confirmDeleteOf(
                 detailgridtext::kConfirmDelete,
                 QStringLiteral("Project Name: ") +
                     projects->model()
                         ->index(row, projects->model()->columnOfField(QStringLiteral("vProjName")))
                         .data()
                         .toString())));
    QCOMPARE(boxes.last().icon, int(vb::Critical));
    QCOMPARE(projects->recordset()->recordCount(), 2);
    QCOMPARE(fileCounts(a), before);
    QCOMPARE(test::number(QStringLiteral("SELECT COUNT(*) FROM regFUProjInsp f JOIN regFUFirmexp p "
                                         "ON p.npProjSno = f.nfkProjID")),
             1);
    // The project no inspection names goes.
    boxes.clear();
    projects->view()->setCurrentIndex(projects->model()->index(1 - row, 1));
    boxes.answer(vb::Yes);
    // The name is read before the delete is triggered; afterwards this row is gone from the grid
    // and the index would no longer reach it.
    const QString other = projects->model()
                              ->index(1 - row, projects->model()->columnOfField(QStringLiteral("vProjName")))
                              .data()
                              .toString();
    w.f()->gridMenu->mnuDel->trigger();
    QCOMPARE(boxes.texts(), QStringList{detailgridtext::confirmDeleteAtOnce(detailgridtext::confirmDeleteOf(
                                detailgridtext::kConfirmDelete, QStringLiteral("Project Name: ") + other))});
    // Checked before Cancel: the row has already left the table without a save. One of the two
    // projects remains, the inspected one.
    QCOMPARE(fileCounts(a).at(int(DetailTable::FirmExp)), 1);
    w.click("cmdCancel");
}

// Contractor 1 has applications in three locations and must see all three. Contractor 2 shares
// LOC1 with the first of them and must not appear.
void TestApplicantFile::theListShowsTheContractorsApplicationsOfEveryLocation()
{
    addApplication(1, 1, QStringLiteral("FR/1"), 11);
    addApplication(1, 2, QStringLiteral("UP/1"), 12, QStringLiteral("LOC2"));
    addApplication(1, 3, QStringLiteral("RV/1"), 15, QStringLiteral("LOC3"));
    addApplication(2, 1, QStringLiteral("FR/2"), 11, QStringLiteral("LOC1"), QStringLiteral("Other Firm"));
    test::sql(QStringLiteral("UPDATE regProcessing SET vAppAddress = 'PO Box 9' WHERE npCtrId = 1"));
    FileWindow w;
    w.search(QStringLiteral("FR/1"));
    QVERIFY(w.f()->cmdMultiReg->isEnabled());
    // A reference of another location, typed into the box, names the same contractor.
    w.f()->txtRefNo->setText(QStringLiteral("rv/1"));
    test::Messages boxes;
    test::Dialogs dialogs;
    QStringList refs;
    QStringList captions;
    QString title;
    QStringList firstRow;
    bool editable = true;
    // The handler runs while the dialog is open and gone from reach once the click returns, so it
    // copies what it sees into the locals. The comparisons wait until afterwards, because QCOMPARE
    // cannot return from a lambda that yields an int.
    dialogs.then([&](QDialog* d) {
        auto* list = qobject_cast<frmMultiAppl*>(d);
        // A dialog of another class is rejected and leaves the locals empty, so the title
        // comparison fails before firstRow is indexed.
        if (!list)
            return int(QDialog::Rejected);
        title = d->windowTitle();
        QAbstractItemModel* m = list->dgdMultiAppl->model();
        for (int c = 0; c < m->columnCount(); ++c)
            captions << m->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < m->rowCount(); ++r)
            refs << m->index(r, 0).data().toString();
        for (int c = 0; c < m->columnCount(); ++c)
            firstRow << m->index(0, c).data().toString();
        editable = m->flags(m->index(0, 2)) & Qt::ItemIsEditable;
        return int(QDialog::Accepted);
    });
    w.click("cmdMultiReg");
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(title, multiappltext::kCaption);
    QCOMPARE(captions, multiappltext::kCaptions);
    // The list is ordered by reference, not by the order of entry: the rows were added as FR/1,
    // UP/1, RV/1.
    QCOMPARE(refs, QStringList({QStringLiteral("FR/1"), QStringLiteral("RV/1"), QStringLiteral("UP/1")}));
    QCOMPARE(firstRow.at(2), QStringLiteral("Acme Builders"));
    QCOMPARE(firstRow.at(3), QStringLiteral("PO Box 9"));
    QCOMPARE(firstRow.at(9), QStringLiteral("1"));
    QVERIFY(!editable);
}

// The button is enabled even before a search, so the click itself must check the reference. An
// empty box and an unknown reference give the same message and open no list.
void TestApplicantFile::theListNeedsAKnownReference()
{
    addApplication(1, 1, QStringLiteral("FR/1"), 11);
    FileWindow w;
    QVERIFY(w.f()->cmdMultiReg->isEnabled());
    test::Messages boxes;
    test::Dialogs dialogs;
    for (const QString& ref : {QString(), QStringLiteral("NO/SUCH")}) {
        // Clears the previous round's box so that texts() holds just the one raised for this
        // reference.
        boxes.clear();
        w.f()->txtRefNo->setText(ref);
        w.click("cmdMultiReg");
        QCOMPARE(boxes.texts(), QStringList{t::kRefNotFound});
        QCOMPARE(boxes.last().title, t::kTitle);
    }
    QCOMPARE(dialogs.shown(), 0);
}

void TestApplicantFile::selectionFormula_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("formula");
    QTest::newRow("trimmed, in capitals")
        << QStringLiteral(" up/7 ") << QStringLiteral("{regProcessing.vCtrRefno} = 'UP/7'");
    // Each quote inside the reference becomes two, so the whole text stays one string literal in
    // the formula: o'brien/1' turns into O''BRIEN/1'' and the words after it remain part of the
    // value.
    QTest::newRow("a quote is doubled")
        << QStringLiteral("o'brien/1' or '1'='1")
        << QStringLiteral("{regProcessing.vCtrRefno} = 'O''BRIEN/1'' OR ''1''=''1'");
    // Without a reference the result is still a comparison with an empty literal, rather than a
    // blank formula that would set no condition.
    QTest::newRow("none") << QString() << QStringLiteral("{regProcessing.vCtrRefno} = ''");
}

void TestApplicantFile::selectionFormula()
{
    QFETCH(QString, ref);
    QFETCH(QString, formula);
    QCOMPARE(applicantrules::refSelection(ref), formula);
}

void TestApplicantFile::printsWaitForSave_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("after New") << QStringLiteral("cmdNew");
    QTest::newRow("while editing") << QStringLiteral("cmdEdit");
}

void TestApplicantFile::printsWaitForSave()
{
    QFETCH(QString, entry);
    addApplication(1, 1, QStringLiteral("UP/1"), 12);
    FileWindow w;
    w.search(QStringLiteral("UP/1"));
    // The temporary byte array lives until the end of the full statement, so the pointer stays
    // valid for the whole of the click.
    w.click(entry.toLatin1().constData());
    QVERIFY(w.f()->cmdSave->isEnabled());
    test::Messages boxes;
    w.click("cmdRefereePrint");
    w.click("cmdRefFrm");
    // Each print button has its own text and both refuse, in the order clicked; no preview may
    // open for an entry that is not saved.
    QCOMPARE(boxes.texts(), QStringList({t::kSaveBeforeReferee, t::kSaveBeforeRecommendation}));
    QCOMPARE(boxes.last().title, t::kTitle);
    QCOMPARE(m_previews.size(), 0);
}

void TestApplicantFile::theFourFormsPrintOnePagePerRefereeAndProject()
{
    // The quotes in the reference and the firm's name have to pass through the SQL and the
    // report's selection and come out single in the PDF.
    const QString ref = QStringLiteral("UP/7'A");
    const AppDetailKey a =
        addApplication(1, 1, ref, 12, QStringLiteral("LOC1"), QStringLiteral("O'Neil Works"));
    const AppDetailKey other = addApplication(2, 1, QStringLiteral("UP/8"), 12, QStringLiteral("LOC1"),
                                              QStringLiteral("Elsewhere Ltd"));
    // Two class names that differ let the checks tell which class column a form has printed.
    test::sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (901, 'Class Nine', 'Y')"));
    test::sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (902, 'Class Two', 'Y')"));
    const QString referee = QStringLiteral(
        "INSERT INTO regFUReferees (cpLocCode, npCtrID, vfkRefNo, nfkApplId, nfkClassID, vRefName, vRefRegNo,"
        " vRefAdd) VALUES ('LOC1', ?, ?, 12, ?, ?, ?, ?)");
    test::sql(referee, {1, ref, 901, QStringLiteral("Ruth Ames"), QStringLiteral("RR-11"),
                        QStringLiteral("PO Box 11 Tarn")});
    test::sql(referee, {1, ref, 902, QStringLiteral("Sam Bell"), QStringLiteral("RR-22"),
                        QStringLiteral("PO Box 22 Vale")});
    test::sql(referee, {2, QStringLiteral("UP/8"), 901, QStringLiteral("Not Mine"), QStringLiteral("RR-99"),
                        QStringLiteral("Nowhere")});
    // The fixed 901 and 902 fill the client's and the consultant's class columns, so the client's
    // form must show Class Nine and the consultant's Class Two.
    const QString project = QStringLiteral(
        "INSERT INTO regFUFirmexp (npProjSno, cpLocCode, npCtrId, vpRefNo, nfkApplId, vProjName, vClntName,"
        " vClntAdd, vConDtls, nOrigSum, nFinSum, dProjStdate, dProjendate, nfkClientClassRec,"
        " nfkConsClassRec) VALUES (?, 'LOC1', ?, ?, 12, ?, ?, ?, ?, ?, ?, ?, ?, 901, 902)");
    // The values exercise the formats: 1650000.5 must print as 1,650,000.50, and 31 March 2021 as
    // 31/03/2021, which fixes the order as day before month.
    test::sql(project, {1, 1, ref, QStringLiteral("Harbour Bridge"), QStringLiteral("City Council"),
                        QStringLiteral("PO Box 5 Port"), QStringLiteral("Bay Consult, Tel 555"), 1500000,
                        1650000.5, QDate(2020, 2, 1), QDate(2021, 3, 31)});
    test::sql(project, {2, 1, ref, QStringLiteral("Ring Road"), QStringLiteral("Roads Board"),
                        QStringLiteral("PO Box 6 Hill"), QStringLiteral("Arc Partners, Tel 666"), 250000,
                        260000, QDate(2019, 5, 1), QDate(2019, 12, 1)});
    test::sql(project,
              {3, 2, QStringLiteral("UP/8"), QStringLiteral("Not My Project"), QStringLiteral("X"),
               QStringLiteral("Y"), QStringLiteral("Z"), 1, 1, QDate(2019, 5, 1), QDate(2019, 12, 1)});
    Q_UNUSED(a);
    Q_UNUSED(other);

    FileWindow w;
    w.search(QStringLiteral("up/7'a"));
    QCOMPARE(w.f()->boundKey().ctrId, 1);
    test::Messages boxes;
    w.click("cmdRefereePrint");
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QCOMPARE(m_previews.size(), 2);
    QList<int> pages;
    const QStringList referees = previewTexts(m_previews, m_dir.path(), QStringLiteral("referee"), &pages);
    // One page per referee in each form. The referee of UP/8 would make a third page if the
    // selection were too wide.
    QCOMPARE(pages, QList<int>({2, 2}));
    for (const QString& text : referees) {
        for (const char* expected : {"O'Neil Works", "UP/7'A", "Ruth Ames", "RR-11", "PO Box 11 Tarn",
                                     "Class Nine", "Sam Bell", "RR-22", "PO Box 22 Vale", "Class Two"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(expected + (": " + text)));
        QVERIFY(!text.contains(QStringLiteral("Not Mine")));
    }
    QVERIFY(referees.at(0) != referees.at(1));
    // The referee form, first in the print order, opens last: in front of the questionnaire.
    QVERIFY(referees.at(0).contains(QStringLiteral("REFEREE QUESTIONNAIRE")));
    QVERIFY(referees.at(1).contains(QStringLiteral("REFEREE FORM")));

    w.click("cmdRefFrm");
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(m_previews.size(), 2);
    // previewTexts appends to the list it is given; without this clear the next comparison would
    // see four page counts instead of two.
    pages.clear();
    const QStringList recommendations =
        previewTexts(m_previews, m_dir.path(), QStringLiteral("recommend"), &pages);
    QCOMPARE(pages, QList<int>({2, 2}));
    for (const QString& text : recommendations) {
        for (const char* expected : {"O'Neil Works", "UP/7'A", "Harbour Bridge", "1,500,000.00",
                                     "1,650,000.50", "01/02/2020", "31/03/2021", "Ring Road", "250,000.00"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(expected + (": " + text)));
        QVERIFY(!text.contains(QStringLiteral("Not My Project")));
    }
    // Each preview opens in front of the one before: the consultant's form, first in the print
    // order, opens last and is the one in front.
    const QString& consultant = recommendations.at(1);
    const QString& client = recommendations.at(0);
    for (const char* expected : {"Bay Consult", "Tel 555", "Arc Partners", "Class Two"})
        QVERIFY2(consultant.contains(QLatin1String(expected)), qPrintable(expected + (": " + consultant)));
    for (const char* expected :
         {"City Council", "PO Box 5 Port", "Roads Board", "PO Box 6 Hill", "Class Nine"})
        QVERIFY2(client.contains(QLatin1String(expected)), qPrintable(expected + (": " + client)));
}

// Type 11 is the first registration. Its recommendation button does nothing and says nothing,
// whereas the referee button still opens both forms.
void TestApplicantFile::aFirstRegistrationPrintsNoRecommendationForms()
{
    addApplication(1, 1, QStringLiteral("FR/1"), 11);
    FileWindow w;
    w.search(QStringLiteral("FR/1"));
    test::Messages boxes;
    w.click("cmdRefFrm");
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(m_previews.size(), 0);
    // The referee forms print for every type; without referees each says so.
    w.click("cmdRefereePrint");
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(m_previews.size(), 2);
    const QStringList texts = previewTexts(m_previews, m_dir.path(), QStringLiteral("noreferee"));
    for (const QString& text : texts)
        QVERIFY2(text.contains(QStringLiteral("There is nothing to print")), qPrintable(text));
}

// The moc output is included after the class because it needs the full definition, and a Q_OBJECT
// class defined in a source file has no meta-object code otherwise.
VEK_TEST_MAIN(TestApplicantFile)
#include "tst_applicantfile.moc"
