// The checklist definitions: the click rule, versions saved and saved again, a failing save, the
// later-date refusal of Edit, the window's opening and the print of a version.

#include "ChecklistFixture.h"
#include "LostReply.h"
#include "ReportTestSupport.h"
#include "RightsRecord.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "platform/db/ReadCheck.h"

#include "intake/ChecklistDefinitions.h"
#include "intake/frmChecklistGroupDetail.h"
#include "platform/db/CommitOutcome.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "shell/EffDatePicker.h"
#include "shell/ReportControl.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

using namespace vek;
using namespace vek::test::intake;

namespace {

const ChecklistChoice kMarch{11, 1, 101, QDate(2026, 3, 1), QStringLiteral("LOC1")};

// Serials and marks of a header by (item, class), in serial order.
QStringList storedMarks(qint64 header)
{
    QSqlQuery q(cnVEK().database());
    q.prepare(QStringLiteral("SELECT npChkListDtlId, nfkCritDtlId, nfkClassId, bActive FROM regCheckListDtl "
                             "WHERE nfkChkListId = ? ORDER BY npChkListDtlId"));
    q.addBindValue(header);
    q.exec();
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2/%3=%4")
                   .arg(q.value(0).toLongLong())
                   .arg(q.value(1).toLongLong())
                   .arg(q.value(2).toLongLong())
                   .arg(q.value(3).toString());
    return out;
}

} // namespace

class TestChecklistDefinitions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        m_user = test::signInAsAClerk(QStringLiteral("LOC1"));
        seedChecklistItems();
    }

    void toggle_data();
    void toggle();
    void aNewVersionIsOneHeaderWithMarksNumberedInGridOrder();
    void savingAgainUpdatesMarksAddsNewOnesAndDeletesNone();
    void anotherLocationsVersionIsNeitherShownNorSavedOver();
    void aFailingLastMarkLeavesNoHeader();
    void aSaveOverMarksAnotherClerkSavedIsRefused_data();
    void aSaveOverMarksAnotherClerkSavedIsRefused();
    void twoFirstSavesOfOneVersionMakeOneHeader();
    void editIsRefusedByAnyLaterChecklistOfTheLocation_data();
    void editIsRefusedByAnyLaterChecklistOfTheLocation();
    void theWindowOpensOnTheLatestVersionAndTogglesOnlyInEditing();
    void theClassCellsAnswerTheKeyboard_data();
    void theClassCellsAnswerTheKeyboard();
    void aSaveWhoseCommitReplyWasLostShowsTheStoredMarks();
    void aChoiceChangeAsksBeforeDroppingClickedMarks_data();
    void aChoiceChangeAsksBeforeDroppingClickedMarks();
    void aChoiceShowsAndSavesOnlyWhatIsStoredForIt_data();
    void aChoiceShowsAndSavesOnlyWhatIsStoredForIt();
    void printNeedsAVersionAndPrintsItsMarks();
    void everyCaptionFitsItsButton();
    void editWithoutAnyChecklistGroupSaysWhereGroupsAreMade();
    void aGroupWithoutItemsSavesNothingAndSaysWhereItemsAreMade();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // The user the program signed in as: the stamp of what it writes.
    QString m_user;
};

void TestChecklistDefinitions::toggle_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("after");
    QTest::newRow("blank becomes Y") << QString() << QStringLiteral("Y");
    QTest::newRow("N becomes Y") << QStringLiteral("N") << QStringLiteral("Y");
    QTest::newRow("Y becomes N") << QStringLiteral("Y") << QStringLiteral("N");
    QTest::newRow("a loaded y becomes N") << QStringLiteral("y") << QStringLiteral("N");
    QTest::newRow("blanks around are ignored") << QStringLiteral(" n ") << QStringLiteral("Y");
    QTest::newRow("another text stays") << QStringLiteral("x") << QStringLiteral("x");
}

void TestChecklistDefinitions::toggle()
{
    QFETCH(QString, cell);
    QFETCH(QString, after);
    QCOMPARE(toggledMark(cell), after);
}

void TestChecklistDefinitions::aNewVersionIsOneHeaderWithMarksNumberedInGridOrder()
{
    ChecklistDefinitionStore store(cnVEK());
    insertHeader(7, QStringLiteral("LOC1"), 12, 1, 101, QDate(2025, 1, 1)); // the table's largest id so far
    qint64 header = 0;
    bool created = false;
    DbError e;
    QVERIFY2(store.save(kMarch, {{1001, 1, "Y"}, {1001, 3, "N"}, {1002, 2, "Y"}, {1007, 1, "N"}}, m_user,
                        QDate(2026, 3, 2), &header, &created, &e),
             qPrintable(e.message()));
    QVERIFY(created);
    QCOMPARE(header, 8);
    QCOMPARE(
        count(QStringLiteral("regCheckList"), QStringLiteral("nfkCritgrpId = 101 AND nfkApplTypeId = 11")),
        1);
    QCOMPARE(storedMarks(header), (QStringList{"1:1001/1=Y", "2:1001/3=N", "3:1002/2=Y", "4:1007/1=N"}));
    // The next new version numbers its marks from 1 again.
    QVERIFY(store.save({11, 2, 101, QDate(2026, 3, 1), QStringLiteral("LOC1")}, {{1002, 2, "Y"}}, m_user,
                       QDate(2026, 3, 2), &header, &created, &e));
    QCOMPARE(storedMarks(header), QStringList{"1:1002/2=Y"});
}

void TestChecklistDefinitions::savingAgainUpdatesMarksAddsNewOnesAndDeletesNone()
{
    ChecklistDefinitionStore store(cnVEK());
    qint64 header = 0;
    bool created = false;
    QVERIFY(
        store.save(kMarch, {{1001, 1, "Y"}, {1002, 2, "Y"}}, m_user, QDate(2026, 3, 2), &header, &created));
    insertHeader(40, QStringLiteral("LOC2"), 15, 2, 102, QDate(2024, 1, 1));
    insertMark(40, 9, 1006, 1, QStringLiteral("Y"), QStringLiteral("LOC2"));
    // Saved again by another clerk of the location: 1001/1 changed to N, 1002/2 unchanged, 1007/4
    // new; the mark 1002/2 left out of the grid stays.
    QVERIFY(ChecklistDefinitionStore(test::testStatementsConnection())
                .save(kMarch, {{1001, 1, "N"}, {1007, 4, "Y"}}, QStringLiteral("b"), QDate(2026, 4, 1),
                      &header, &created));
    QVERIFY(!created);
    QCOMPARE(count(QStringLiteral("regCheckList"), QStringLiteral("nfkCritgrpId = 101")), 1);
    QCOMPARE(storedMarks(header), (QStringList{"1:1001/1=N", "2:1002/2=Y", "10:1007/4=Y"}));
    QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regCheckListDtl WHERE nfkChkListId = ? AND "
                                "nfkCritDtlId = 1001"),
                 {header})
                 .toString(),
             QStringLiteral("b"));
    QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regCheckListDtl WHERE nfkChkListId = ? AND "
                                "nfkCritDtlId = 1002"),
                 {header})
                 .toString(),
             m_user);
}

// Each location keeps its own versions: the clerk's window neither shows another location's version
// of the same type, category, group and date nor saves into it; his save makes his location's own,
// which his checklist entry reads, and leaves the other location's marks as they were.
void TestChecklistDefinitions::anotherLocationsVersionIsNeitherShownNorSavedOver()
{
    insertHeader(5, QStringLiteral("LOC2"), 11, 1, 101, QDate(2026, 3, 1));
    insertMark(5, 1, 1001, 2, QStringLiteral("Y"), QStringLiteral("LOC2"));
    test::Messages messages;
    frmChecklistGroupDetail w;
    test::WindowDriver d(&w);
    // LOC1 keeps no checklist yet: the window opens on today, with nothing chosen.
    QCOMPARE(w.dtpEffDate->date(), QDate::currentDate());
    QCOMPARE(w.cbGrpName->currentIndex(), 0);
    w.dtpEffDate->setPickedDate(QDate(2026, 3, 1));
    w.dcbApplType->setCurrentIndex(w.dcbApplType->findData(11));
    w.dcbContCat->setCurrentIndex(w.dcbContCat->findData(1));
    w.cbGrpName->setCurrentIndex(w.cbGrpName->findData(101));
    w.cbGrpName_Click();
    FlexGrid* g = w.msfGrid;
    const int row = [g] {
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, 8) == QLatin1String("1001"))
                return r;
        return -1;
    }();
    QVERIFY(row > 0);
    QCOMPARE(g->textMatrix(row, 2), QString()); // LOC2's mark is not this location's
    d.click("cmdEdit");
    g->setCurrentCell(row, 3);
    w.ToggleChecklistCell();
    d.click("cmdSave");
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    const qint64 own =
        number(QStringLiteral("SELECT npChkListId FROM regCheckList WHERE cpLocCode = 'LOC1' AND "
                              "nfkApplTypeId = 11 AND nfkCategoryId = 1 AND nfkCritgrpId = 101"));
    QVERIFY(own != 5);
    QCOMPARE(storedMarks(own), QStringList{"1:1001/3=Y"});
    QCOMPARE(storedMarks(5), QStringList{"1:1001/2=Y"});
    QCOMPARE(
        sql(QStringLiteral("SELECT cpLocCode FROM regCheckListDtl WHERE nfkChkListId = ?"), {own}).toString(),
        QStringLiteral("LOC1"));
}

// Two clerks mark one version: the second, who read it before the first saved (a mark changed, a
// mark added, or the version's first marks entered), is refused and the first one's marks stay.
void TestChecklistDefinitions::aSaveOverMarksAnotherClerkSavedIsRefused_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("a mark another clerk changed") << "changed";
    QTest::newRow("a mark another clerk added") << "added";
    QTest::newRow("two clerks entering the version's first marks") << "new";
}

void TestChecklistDefinitions::aSaveOverMarksAnotherClerkSavedIsRefused()
{
    QFETCH(QString, shape);
    ChecklistDefinitionStore mine(cnVEK());
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    ChecklistDefinitionStore theirs(*clerk1);
    if (shape != QLatin1String("new"))
        QVERIFY(mine.save(kMarch, {{1001, 1, "Y"}}, m_user, QDate(2026, 3, 2)));
    QVERIFY(mine.versionMarks(kMarch));
    QVERIFY(theirs.versionMarks(kMarch));
    const QList<ChecklistMark> their = shape == QLatin1String("changed")
                                           ? QList<ChecklistMark>{{1001, 1, "N"}}
                                           : QList<ChecklistMark>{{1002, 2, "Y"}};
    DbError e;
    QVERIFY2(theirs.save(kMarch, their, QStringLiteral("CLERK1"), QDate(2026, 3, 3), nullptr, nullptr, &e),
             qPrintable(e.text));
    const int refusalsBefore = staleRefusals();
    QVERIFY(!mine.save(kMarch, {{1001, 1, "Y"}, {1007, 4, "Y"}}, m_user, QDate(2026, 3, 4), nullptr, nullptr,
                       &e));
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QVERIFY2(e.text.startsWith(QStringLiteral("Another user (CLERK1) saved the checklist dated ")),
             qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    QCOMPARE(count(QStringLiteral("regCheckListDtl"), QStringLiteral("nfkCritDtlId = 1007")), qint64(0));
    QCOMPARE(count(QStringLiteral("regCheckListDtl"), QStringLiteral("vfkUserId = 'CLERK1'")), qint64(1));
    // Read again, the same save lands.
    QVERIFY(mine.versionMarks(kMarch));
    QVERIFY2(mine.save(kMarch, {{1007, 4, "Y"}}, m_user, QDate(2026, 3, 4), nullptr, nullptr, &e),
             qPrintable(e.text));
}

void TestChecklistDefinitions::aFailingLastMarkLeavesNoHeader()
{
    ChecklistDefinitionStore store(cnVEK());
    DbError e;
    // The last mark names a class that does not exist: the whole version is refused.
    QVERIFY(!store.save(kMarch, {{1001, 1, "Y"}, {1002, 2, "N"}, {1003, 999, "Y"}}, m_user, QDate(2026, 3, 2),
                        nullptr, nullptr, &e));
    QVERIFY(e);
    QCOMPARE(count(QStringLiteral("regCheckList")), 0);
    QCOMPARE(count(QStringLiteral("regCheckListDtl")), 0);
}

void TestChecklistDefinitions::twoFirstSavesOfOneVersionMakeOneHeader()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once: PostgreSQL");
    const DataSource source = test::currentDataSource();
    QMutex mutex;
    QStringList errors;
    QList<qint64> headers;
    QList<QThread*> threads;
    for (int t = 0; t < 2; ++t)
        threads << QThread::create([&, t] {
            Connection conn(QStringLiteral("definition_%1").arg(t), source);
            ChecklistDefinitionStore store(conn);
            qint64 header = 0;
            DbError e;
            const bool ok = store.save(kMarch, {{1001, 1, "Y"}, {qint64(1002 + t), 2, "N"}},
                                       QStringLiteral("u%1").arg(t), QDate(2026, 3, 2), &header, nullptr, &e);
            const QMutexLocker lock(&mutex);
            if (ok)
                headers << header;
            else
                errors << e.message();
        });
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        QVERIFY(t->wait(120000));
        delete t;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(headers.size(), 2);
    QCOMPARE(headers.at(0), headers.at(1));
    QCOMPARE(count(QStringLiteral("regCheckList")), 1);
    QCOMPARE(count(QStringLiteral("regCheckListDtl")), 3);
}

void TestChecklistDefinitions::editIsRefusedByAnyLaterChecklistOfTheLocation_data()
{
    QTest::addColumn<QString>("loc");
    QTest::addColumn<int>("applType");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("another combination one day later refuses") << "LOC1" << 15 << QDate(2026, 3, 2) << true;
    QTest::newRow("the same date passes") << "LOC1" << 15 << QDate(2026, 3, 1) << false;
    QTest::newRow("a later checklist of another location passes")
        << "LOC2" << 15 << QDate(2026, 9, 1) << false;
}

void TestChecklistDefinitions::editIsRefusedByAnyLaterChecklistOfTheLocation()
{
    QFETCH(QString, loc);
    QFETCH(int, applType);
    QFETCH(QDate, stored);
    QFETCH(bool, refused);
    insertHeader(1, QStringLiteral("LOC1"), 11, 1, 101, QDate(2026, 3, 1));
    insertHeader(2, loc, applType, 2, 102, stored);
    test::Messages messages;
    frmChecklistGroupDetail w;
    test::WindowDriver d(&w);
    // The window opened on 1 March (the location's latest date, unless the later one is its own).
    w.dtpEffDate->setPickedDate(QDate(2026, 3, 1));
    w.cbGrpName->setCurrentIndex(w.cbGrpName->findData(101));
    w.dcbApplType->setCurrentIndex(w.dcbApplType->findData(11));
    w.dcbContCat->setCurrentIndex(w.dcbContCat->findData(1));
    w.cbGrpName_Click();
    messages.clear();
    d.click("cmdEdit");
    if (refused) {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, QStringLiteral("CheckList Already defined for later date"));
        QCOMPARE(messages.last().title, QStringLiteral("Data Access Error"));
        QCOMPARE(d.commandButtons(), QStringLiteral("01000"));
        QCOMPARE(w.dtpEffDate->date(), QDate(2026, 3, 1));
    } else {
        QCOMPARE(messages.count(), 0);
        QCOMPARE(d.commandButtons(), QStringLiteral("00011"));
    }
}

void TestChecklistDefinitions::theWindowOpensOnTheLatestVersionAndTogglesOnlyInEditing()
{
    insertHeader(1, QStringLiteral("LOC1"), 12, 2, 102, QDate(2025, 1, 1));
    insertHeader(3, QStringLiteral("LOC1"), 11, 1, 101, QDate(2026, 3, 1));
    insertHeader(4, QStringLiteral("LOC1"), 15, 1, 101, QDate(2026, 3, 1));
    insertMark(3, 1, 1008, 2, QStringLiteral("y"));
    test::Messages messages;
    frmChecklistGroupDetail w;
    test::WindowDriver d(&w);
    QCOMPARE(w.dtpEffDate->date(), QDate(2026, 3, 1));
    QCOMPARE(w.dcbApplType->currentData().toLongLong(), 11);
    QCOMPARE(w.cbGrpName->currentText(), QStringLiteral("Documents"));
    // Every item of the group, of every type and location, by text; the two "Tax certificate"
    // rows (of two contractor types) keep their own ids, and the mark lands on 1008's row only.
    FlexGrid* g = w.msfGrid;
    QCOMPARE(g->rows(), 7);
    QCOMPARE(g->cols(), 7 + 2); // classes 1 to 7, the item and the id columns
    QStringList texts;
    for (int r = 1; r < g->rows(); ++r)
        texts << g->textMatrix(r, 0) + QLatin1Char('#') + g->textMatrix(r, 8) + QLatin1Char('=') +
                     g->textMatrix(r, 2);
    QCOMPARE(texts, (QStringList{"Bank reference#1007=", "Branch lease#1005=", "Company registration#1001=",
                                 "Tax certificate#1002=", "Tax certificate#1008=y", "Wiring licence#1004="}));
    QCOMPARE(d.commandButtons(), QStringLiteral("01000"));
    QVERIFY(!d.button("cmdNew")->isEnabled());

    g->setCurrentCell(4, 2);
    w.ToggleChecklistCell();
    QCOMPARE(g->textMatrix(4, 2), QString()); // viewing: nothing happens
    d.click("cmdEdit");
    QCOMPARE(d.commandButtons(), QStringLiteral("00011"));
    w.ToggleChecklistCell();
    g->setCurrentCell(5, 2);
    w.ToggleChecklistCell();
    QCOMPARE(g->textMatrix(4, 2), QStringLiteral("Y"));
    QCOMPARE(g->textMatrix(5, 2), QStringLiteral("N"));
    // The close box is refused while editing.
    QVERIFY(!w.close());
    QCOMPARE(messages.last().text, QStringLiteral("Please cancel or save changes before closing the form"));
    d.click("cmdSave");
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(storedMarks(3), (QStringList{"1:1008/2=N", "2:1002/2=Y"}));
    QCOMPARE(d.commandButtons(), QStringLiteral("01000"));
    // Cancel drops clicks not saved.
    d.click("cmdEdit");
    g->setCurrentCell(1, 1);
    w.ToggleChecklistCell();
    d.click("cmdCancel");
    QCOMPARE(g->textMatrix(1, 1), QString());
    QCOMPARE(count(QStringLiteral("regCheckListDtl")), 2);
}

void TestChecklistDefinitions::theClassCellsAnswerTheKeyboard_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("keys"); // typed in turn into the empty cell of item 1002, class 2
    QTest::addColumn<QString>("mark"); // the cell's mark afterwards, as saved
    QTest::newRow("Space marks an empty cell Y, as a click does") << true << "space"
                                                                  << "Y";
    QTest::newRow("Space again: N") << true << "space space"
                                    << "N";
    QTest::newRow("Space a third time: Y again") << true << "space space space"
                                                 << "Y";
    QTest::newRow("y sets Y, and keeps it") << true << "y y"
                                            << "Y";
    QTest::newRow("n sets N, and keeps it") << true << "n n"
                                            << "N";
    QTest::newRow("N in capitals") << true << "N"
                                   << "N";
    QTest::newRow("n then y: Y") << true << "n y"
                                 << "Y";
    QTest::newRow("other keys mark nothing") << true << "x 1 t"
                                             << "";
    QTest::newRow("viewing: no key marks") << false << "space y n"
                                           << "";
}

// A class cell is set from the keyboard as a user expects of a Y/N cell: Space toggles it as a
// click does, Y and N set it; what is typed is saved like what is clicked.
void TestChecklistDefinitions::theClassCellsAnswerTheKeyboard()
{
    QFETCH(bool, editing);
    QFETCH(QString, keys);
    QFETCH(QString, mark);
    insertHeader(3, QStringLiteral("LOC1"), 11, 1, 101, QDate(2026, 3, 1));
    test::Messages messages;
    frmChecklistGroupDetail w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, test::kWaitMs));
    test::WindowDriver d(&w);
    FlexGrid* g = w.msfGrid;
    QCOMPARE(g->textMatrix(4, 8), QStringLiteral("1002"));
    if (editing)
        d.click("cmdEdit");
    g->setFocus();
    g->setCurrentCell(4, 2);
    const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> codes{
        {"space", {Qt::Key_Space, Qt::NoModifier}}, {"y", {Qt::Key_Y, Qt::NoModifier}},
        {"n", {Qt::Key_N, Qt::NoModifier}},         {"N", {Qt::Key_N, Qt::ShiftModifier}},
        {"x", {Qt::Key_X, Qt::NoModifier}},         {"1", {Qt::Key_1, Qt::NoModifier}},
        {"t", {Qt::Key_T, Qt::NoModifier}}};
    for (const QString& key : keys.split(u' ')) {
        QVERIFY2(codes.contains(key), qPrintable(key));
        const auto [code, modifiers] = codes.value(key);
        QTest::keyClick(g, code, modifiers);
        QCOMPARE(g->row(), 4); // the keys change the cell, never the current row
    }
    QCOMPARE(g->textMatrix(4, 2), mark);
    if (!editing)
        return;
    d.click("cmdSave");
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(storedMarks(3),
             mark.isEmpty() ? QStringList() : QStringList{QStringLiteral("1:1002/2=") + mark});
}

// The window saves by itself (not through the edit guard's save): after a save whose COMMIT
// reply was lost, the guard still has it read its marks again and leave the editing mode, so that
// the user sees what was stored before saving again.
void TestChecklistDefinitions::aSaveWhoseCommitReplyWasLostShowsTheStoredMarks()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Only a server can drop a connection.");
    insertHeader(3, QStringLiteral("LOC1"), 11, 1, 101, QDate(2026, 3, 1));
    insertMark(3, 1, 1008, 2, QStringLiteral("y"));
    test::Messages messages;
    frmChecklistGroupDetail w;
    w.show();
    test::WindowDriver d(&w);
    FlexGrid* g = w.msfGrid;
    QCOMPARE(g->textMatrix(4, 0), QStringLiteral("Tax certificate"));
    d.click("cmdEdit");
    g->setCurrentCell(4, 2);
    w.ToggleChecklistCell();
    g->setCurrentCell(1, 1);
    w.ToggleChecklistCell();
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("Y"));
    test::loseTheReplyOf(cnVEK(), QStringLiteral("COMMIT"));
    d.click("cmdSave");
    cnVEK().setStatementHook({});
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().at(0).endsWith(dbtext::kCommitUnknown), qPrintable(messages.texts().at(0)));
    // Stored, and shown as stored, in the viewing mode.
    QCOMPARE(count(QStringLiteral("regCheckListDtl")), 3);
    QCOMPARE(d.commandButtons(), QStringLiteral("01000"));
    QCOMPARE(g->textMatrix(4, 2), QStringLiteral("Y"));
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("Y"));
    // Saving again writes nothing twice.
    messages.clear();
    d.click("cmdEdit");
    d.click("cmdSave");
    QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(count(QStringLiteral("regCheckListDtl")), 3);
}

void TestChecklistDefinitions::aChoiceChangeAsksBeforeDroppingClickedMarks_data()
{
    QTest::addColumn<QString>("changed"); // the choice changed: group, date, type or category
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<int>("answer"); // to the question, when it comes
    for (const char* what : {"group", "date", "type", "category"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, clicked, No: choice and marks kept").arg(what)))
            << what << true << int(vb::No);
        QTest::newRow(qPrintable(QStringLiteral("%1, clicked, Yes: the other set").arg(what)))
            << what << true << int(vb::Yes);
        QTest::newRow(qPrintable(QStringLiteral("%1, nothing clicked: no question").arg(what)))
            << what << false << int(vb::No);
    }
}

void TestChecklistDefinitions::aChoiceChangeAsksBeforeDroppingClickedMarks()
{
    QFETCH(QString, changed);
    QFETCH(bool, clicked);
    QFETCH(int, answer);
    const QDate march(2026, 3, 1);
    const QDate later(2026, 3, 5);
    insertHeader(3, QStringLiteral("LOC1"), 11, 1, 101, march);
    insertMark(3, 1, 1001, 2, QStringLiteral("Y"));
    test::Messages messages;
    frmChecklistGroupDetail w;
    test::WindowDriver d(&w);
    FlexGrid* g = w.msfGrid;
    // The choice as the clerk makes it: the other one (upgrading, foreign, group 102, a later date),
    // or back to the one the window opened on.
    const auto choose = [&](bool other) {
        if (changed == QLatin1String("date")) {
            w.dtpEffDate->setDate(other ? later : march);
        } else if (changed == QLatin1String("group")) {
            const int i = w.cbGrpName->findData(other ? 102 : 101);
            w.cbGrpName->setCurrentIndex(i);
            emit w.cbGrpName->activated(i);
        } else {
            QComboBox* box = changed == QLatin1String("type") ? w.dcbApplType : w.dcbContCat;
            const int i =
                box->findData(changed == QLatin1String("type") ? (other ? 12 : 11) : (other ? 2 : 1));
            box->setCurrentIndex(i);
            emit box->activated(i);
        }
    };
    // Rows by text: Bank reference, Branch lease, Company registration (1001)...; class 2 is column 2.
    QCOMPARE(g->textMatrix(3, 2), QStringLiteral("Y"));
    d.click("cmdEdit");
    if (clicked) {
        g->setCurrentCell(3, 2);
        w.ToggleChecklistCell();
        g->setCurrentCell(1, 1);
        w.ToggleChecklistCell();
    }
    messages.clear();
    messages.answer(answer);
    choose(true);
    const bool kept = clicked && answer == int(vb::No);
    if (clicked) {
        QCOMPARE(messages.texts(), QStringList{editguardtext::kDiscardChanges});
        QCOMPARE(messages.last().icon, int(vb::Question));
    } else {
        QCOMPARE(messages.count(), 0);
    }
    QVERIFY(w.isEditing());
    if (kept) {
        QCOMPARE(w.dtpEffDate->date(), march);
        QCOMPARE(w.cbGrpName->currentData().toLongLong(), 101);
        QCOMPARE(w.dcbApplType->currentData().toLongLong(), 11);
        QCOMPARE(w.dcbContCat->currentData().toLongLong(), 1);
        QCOMPARE(g->textMatrix(3, 2), QStringLiteral("N"));
        QCOMPARE(g->textMatrix(1, 1), QStringLiteral("Y"));
        // The kept marks are the ones Save writes, for the choice shown.
        d.click("cmdSave");
        QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
        QCOMPARE(storedMarks(3), (QStringList{"1:1001/2=N", "2:1007/1=Y"}));
        QCOMPARE(count(QStringLiteral("regCheckList")), 1);
        return;
    }
    if (changed == QLatin1String("group")) {
        QCOMPARE(w.cbGrpName->currentData().toLongLong(), 102);
        QCOMPARE(g->textMatrix(1, 0), QStringLiteral("Audited accounts"));
    } else {
        // The same items; no version is stored for the other choice, so no mark shows.
        QCOMPARE(g->textMatrix(3, 0), QStringLiteral("Company registration"));
        QCOMPARE(g->textMatrix(3, 2), QString());
        if (changed == QLatin1String("date"))
            QCOMPARE(w.dtpEffDate->date(), later);
        else if (changed == QLatin1String("type"))
            QCOMPARE(w.dcbApplType->currentData().toLongLong(), 12);
        else
            QCOMPARE(w.dcbContCat->currentData().toLongLong(), 2);
    }
    QCOMPARE(g->textMatrix(1, 1), QString());
    // Once reloaded, a further change asks only after new clicks, and the choice the window opened
    // on shows its stored marks again.
    messages.clear();
    if (changed == QLatin1String("group"))
        emit w.cbGrpName->activated(w.cbGrpName->currentIndex());
    else
        choose(false);
    QCOMPARE(messages.count(), 0);
    if (changed != QLatin1String("group"))
        QCOMPARE(g->textMatrix(3, 2), QStringLiteral("Y"));
    QCOMPARE(storedMarks(3), QStringList{"1:1001/2=Y"});
}

void TestChecklistDefinitions::aChoiceShowsAndSavesOnlyWhatIsStoredForIt_data()
{
    QTest::addColumn<int>("applType");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("stored"); // a version of the other choice is stored: 1002 "N" for class 2
    QTest::newRow("upgrading, none stored") << 12 << 1 << false;
    QTest::newRow("foreign, none stored") << 11 << 2 << false;
    QTest::newRow("upgrading, its own version stored") << 12 << 1 << true;
}

// Only a first registration of local applicants is stored; the clerk changes the application type
// or the category on screen. The grid then shows what is stored for that choice, or no mark: an
// Edit and Save with nothing clicked stores nothing, and a mark clicked is saved for that choice
// alone, beside its own stored marks; the first registration's marks stay as they were, and show
// again when it is chosen again.
void TestChecklistDefinitions::aChoiceShowsAndSavesOnlyWhatIsStoredForIt()
{
    QFETCH(int, applType);
    QFETCH(int, category);
    QFETCH(bool, stored);
    const QDate march(2026, 3, 1);
    insertHeader(3, QStringLiteral("LOC1"), 11, 1, 101, march);
    insertMark(3, 1, 1001, 5, QStringLiteral("Y"));
    insertMark(3, 2, 1001, 6, QStringLiteral("Y"));
    if (stored) {
        insertHeader(4, QStringLiteral("LOC1"), applType, category, 101, march);
        insertMark(4, 1, 1002, 2, QStringLiteral("N"));
    }
    test::Messages messages;
    frmChecklistGroupDetail w;
    test::WindowDriver d(&w);
    FlexGrid* g = w.msfGrid;
    // The marks on screen, "row/class=mark"; rows by text: Bank reference (1007), Branch lease,
    // Company registration (1001), Tax certificate (1002)...
    const auto shown = [g] {
        QStringList marks;
        for (int r = 1; r < g->rows(); ++r)
            for (int c = 1; c <= 7; ++c)
                if (!g->textMatrix(r, c).isEmpty())
                    marks << QStringLiteral("%1/%2=%3")
                                 .arg(g->textMatrix(r, 8))
                                 .arg(c)
                                 .arg(g->textMatrix(r, c));
        return marks.join(u' ');
    };
    const auto choose = [&](int type, int cat) {
        for (auto [box, id] : {std::pair{w.dcbApplType, type}, std::pair{w.dcbContCat, cat}}) {
            const int i = box->findData(id);
            if (i != box->currentIndex()) {
                box->setCurrentIndex(i);
                emit box->activated(i);
            }
        }
    };
    QCOMPARE(shown(), QStringLiteral("1001/5=Y 1001/6=Y"));
    choose(applType, category);
    QCOMPARE(shown(), stored ? QStringLiteral("1002/2=N") : QString());

    d.click("cmdEdit");
    d.click("cmdSave");
    const QStringList before{"1:1001/5=Y", "2:1001/6=Y"};
    if (stored) {
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
        QCOMPARE(storedMarks(4), QStringList{"1:1002/2=N"});
    } else {
        QCOMPARE(messages.texts(), QStringList{chkgrptext::kNoMarks});
        QVERIFY(w.isEditing());
        QCOMPARE(count(QStringLiteral("regCheckList")), 1);
    }
    QCOMPARE(storedMarks(3), before);

    messages.clear();
    if (!w.isEditing())
        d.click("cmdEdit");
    g->setCurrentCell(1, 1);
    w.ToggleChecklistCell();
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    const qint64 header =
        number(QStringLiteral("SELECT npChkListId FROM regCheckList WHERE cpLocCode = 'LOC1' "
                              "AND nfkApplTypeId = ? AND nfkCategoryId = ? AND nfkCritgrpId = 101 "
                              "AND dWef_date = ?"),
               {applType, category, sqlDate(march)});
    const QStringList saved = stored ? QStringList{"1:1002/2=N", "3:1007/1=Y"} : QStringList{"1:1007/1=Y"};
    QCOMPARE(storedMarks(header), saved);
    QCOMPARE(count(QStringLiteral("regCheckList")), 2);
    QCOMPARE(storedMarks(3), before);
    choose(11, 1);
    QCOMPARE(shown(), QStringLiteral("1001/5=Y 1001/6=Y"));
}

void TestChecklistDefinitions::printNeedsAVersionAndPrintsItsMarks()
{
    insertHeader(3, QStringLiteral("LOC1"), 11, 1, 101, QDate(2026, 3, 1));
    insertMark(3, 1, 1001, 2, QStringLiteral("Y"));
    insertMark(3, 2, 1003, 4, QStringLiteral("N"));
    insertHeader(4, QStringLiteral("LOC1"), 11, 1, 101, QDate(2025, 3, 1));
    insertMark(4, 1, 1007, 1, QStringLiteral("Y"));
    QTemporaryDir dir;
    QList<QPointer<QWidget>> previews;
    test::catchPreviews(previews);
    test::Messages messages;
    frmChecklistGroupDetail w;

    // A date without a version: the message, nothing printed.
    w.dtpEffDate->setPickedDate(QDate(2026, 2, 1));
    w.PrintChecklistDefinition();
    QCOMPARE(
        messages.last().text,
        QStringLiteral("No Data found for the Application\nType,Category,Criteria Group and Effective Date"));
    QCOMPARE(previews.size(), 0);

    QVERIFY(!definitionPrint({11, 1, 0, QDate(2026, 3, 1)}, 3)); // a choice missing
    QVERIFY(!definitionPrint(kMarch, 0));                        // no version
    const std::optional<DefinitionPrint> march = definitionPrint(kMarch, 3);
    QVERIFY(march);
    QCOMPARE(
        march->selection,
        QStringLiteral("{regchecklist.dWef_date}=Date (2026, 03, 01) and {regCheckListDtl.nfkChkListId}=3"));
    QCOMPARE(march->effDate, QStringLiteral("EffDate='01/03/2026 ' "));

    w.dtpEffDate->setPickedDate(QDate(2026, 3, 1));
    messages.clear();
    crptVekReg& report = mainReportControl();
    w.PrintChecklistDefinition();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(previews.size(), 1);
    const QString pdf = test::reportPdfPath(dir.path(), QStringLiteral("MChkGrpDet"));
    QString error;
    QVERIFY2(report.lastDocument().writePdf(pdf, &error), qPrintable(error));
    const QString text = test::squeezed(test::pdfText(pdf));
    QVERIFY2(text.contains(QStringLiteral("TALVENOR")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Effective from: 01/03/2026")));
    QVERIFY2(text.contains(QStringLiteral("first registration")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Company registration Class 2 Y")));
    QVERIFY(text.contains(QStringLiteral("Tax certificate Class 4 N")));
    QVERIFY(!text.contains(QStringLiteral("Bank reference"))); // the other version
    QVERIFY(text.contains(QStringLiteral("Items: 2 Marks: 2")));
    test::closePreviews(previews);
}

void TestChecklistDefinitions::everyCaptionFitsItsButton()
{
    frmChecklistGroupDetail w;
    w.show();
    QCoreApplication::processEvents();
    const QStringList cut = test::cutCaptions(&w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

// A new office has no checklist group yet: the group list is empty, and Edit says where groups
// come from (Criteria Group Master, "Check List Item" Y) instead of asking to choose one.
void TestChecklistDefinitions::editWithoutAnyChecklistGroupSaysWhereGroupsAreMade()
{
    sql(QStringLiteral("UPDATE regCritGrpMstr SET cChkLstGrp = 'N'"));
    test::Messages messages;
    frmChecklistGroupDetail w;
    QCOMPARE(w.cbGrpName->count(), 1);
    w.cmdEdit->click();
    QCOMPARE(messages.texts(), QStringList{chkgrptext::kNoGroups});
    QVERIFY(messages.last().text.contains(QStringLiteral("Criteria Group Master")));
    QVERIFY(messages.last().text.contains(QStringLiteral("\"Check List Item (Y/N)\" is Y")));
    QVERIFY(!w.cmdSave->isEnabled());

    // With a group made so, the list offers it and Edit asks for the other choices only.
    sql(QStringLiteral("UPDATE regCritGrpMstr SET cChkLstGrp = 'Y'"));
    frmChecklistGroupDetail again;
    QVERIFY(again.cbGrpName->count() > 1);
    messages.clear();
    again.cbGrpName->setCurrentIndex(0);
    again.cmdEdit->click();
    QCOMPARE(messages.texts(), QStringList{chkgrptext::kChooseFirst});
}

// A checklist group with no items has no cell to mark: Save stores no checklist, says so, and
// says where a group's items are made, instead of saying that it completed; the window stays in
// editing. A group with items saves as before.
void TestChecklistDefinitions::aGroupWithoutItemsSavesNothingAndSaysWhereItemsAreMade()
{
    sql(QStringLiteral("INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName, cChkLstGrp, cpLocCode)"
                       " VALUES (104, 'Licences', 'Y', 'LOC1')"));
    test::Messages messages;
    frmChecklistGroupDetail w;
    test::WindowDriver d(&w);
    const auto choose = [&w](qint64 group) {
        w.dcbApplType->setCurrentIndex(w.dcbApplType->findData(11));
        w.dcbContCat->setCurrentIndex(w.dcbContCat->findData(1));
        const int i = w.cbGrpName->findData(group);
        w.cbGrpName->setCurrentIndex(i);
        emit w.cbGrpName->activated(i);
    };
    choose(104);
    QCOMPARE(w.msfGrid->rows(), 1);
    d.click("cmdEdit");
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{chkgrptext::kNoItems.arg(QStringLiteral("Licences"))});
    QVERIFY(messages.last().text.contains(QStringLiteral("Criteria Group Details")));
    QVERIFY(!messages.last().text.contains(chkgrptext::kSaved));
    QCOMPARE(count(QStringLiteral("regCheckList")), 0);
    QVERIFY(w.cmdSave->isEnabled());

    d.click("cmdCancel");
    choose(101);
    d.click("cmdEdit");
    w.msfGrid->setCurrentCell(1, 1);
    w.ToggleChecklistCell();
    messages.clear();
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{chkgrptext::kSaved});
    QCOMPARE(count(QStringLiteral("regCheckList")), 1);
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestChecklistDefinitions::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_checklistdefinitions"));
}

VEK_TEST_MAIN(TestChecklistDefinitions)
#include "tst_checklistdefinitions.moc"
