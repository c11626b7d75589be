// The criteria groups with their points distributions and the criteria items per group and type:
// what the two windows refuse, what their saves leave in the tables, and the group marks when
// two clerks save one group's points at once.

#include "CriteriaFixture.h"
#include "RightsRecord.h"
#include "tests/masters/MasterDriver.h"

#include "criteria/CriteriaStores.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmCriteriaMaster.h"
#include "platform/db/ReadCheck.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMutex>
#include <QThread>

using namespace vek;
using namespace vek::test;
using namespace vek::test::criteria;

namespace {

// Reads the stored total straight from the table, so a check on it doesn't depend on what a window
// shows. A NULL total would read as 0.0 here.
double marksOf(qint64 groupId)
{
    return scalar(QStringLiteral("SELECT fMarks FROM regCritGrpMstr WHERE npCritGrpId = ?"), {groupId})
        .toDouble();
}

// Lists the stored points in npSno order, so the entries line up with the seeded rows 1, 2 and 3.
// A row stored without points comes out as "0" and not as a gap; a test that must tell NULL from
// zero has to query the cell itself, as aDistributionRowWithoutPointsRefusesTheSave does.
QStringList pointsOf(qint64 groupId)
{
    QSqlQuery q(cnVEK().database());
    q.prepare(QStringLiteral("SELECT fMarks FROM regCritDist WHERE nfkCritGrpId = ? ORDER BY npSno"));
    q.addBindValue(groupId);
    q.exec();
    QStringList out;
    while (q.next())
        out << num(q.value(0));
    return out;
}

// The group's distribution as a window reads it, for a write of its points.
SetAsRead distributionAsRead(qint64 groupId, Connection& connection = cnVEK())
{
    // writeDistribution compares this picture of the rows with what is stored when it writes.
    // Taken just before the write it is current, so a conflict can only come from a save landing
    // in between. The read must go over the connection of the clerk who will write, hence the
    // parameter.
    SetAsRead read;
    readSet(connection, CriteriaGroupStore::distributionSet(groupId, QString()), &read);
    return read;
}

// The items of a group as the grid shows them.
QStringList shownItems(MasterDriver& d)
{
    // Rows come in grid order and rows not saved yet are included, so a comparison with this list
    // checks the sorting and the pending rows as well as the texts.
    QStringList out;
    for (int r = 0; r < d.records(); ++r)
        out << d.text(r, QStringLiteral("vCritDetlDesc"));
    return out;
}

// Picks an entry by its id instead of its label, and the window reacts as it does to any change of
// the current entry. An id that isn't in the list gives -1 from findData, which leaves the box
// with nothing chosen.
void chooseData(QComboBox* combo, const QVariant& id)
{
    combo->setCurrentIndex(combo->findData(id));
}

// The criteria group window editing the distribution of ADEQUACY (group 50).
struct EditingDistribution
{
    // The members are initialised in the order they are declared: the driver needs the open
    // window, and the row is looked up through the driver. Moving one of these lines breaks the
    // ones after it.
    std::unique_ptr<frmCriteriaMaster> w =
        openCriteriaWindow<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
    MasterDriver d{w.get()};
    int row = d.rowOf(QStringLiteral("ADEQUACY"));
    QAbstractItemModel* points = nullptr;
    int col = -1;

    // The order matters. The double click opens the distribution of the current row, so ADEQUACY
    // is made current first; the points cells stay locked until Edit, so Edit comes before any
    // typing. Model and column are taken once the distribution is open.
    EditingDistribution()
    {
        d.makeCurrent(row);
        w->dgdCriteriaMaster_DblClick();
        d.click("cmdEdit");
        // Kept for the whole test. shown() goes on reading through this pointer after a save or a
        // fresh read, so the window has to refill this model in place and not hand the grid
        // another one.
        points = w->dgdCritDist->model();
        col = w->dgdCritDist->gridModel()->columnOfField(QStringLiteral("fMarks"));
    }
    // Returns the model's own verdict, false when the cell refuses the text. A refusal also raises
    // a message box, so a test that types a bad value needs its Messages object alive by then.
    bool type(int r, const QString& text) { return points->setData(points->index(r, col), text); }
    QString shown(int r) const { return num(points->index(r, col).data()); }
};

} // namespace

// Each test opens a real window on a freshly seeded database, drives it through MasterDriver, and
// then checks three places: the boxes caught by Messages, the cells on the screen and the rows in
// the tables. A few tests call CriteriaGroupStore directly, to show that it keeps its rules and
// the sum without a window in front of it. No test relies on rows left by another, except the last
// one, which judges what the whole suite wrote.
class TestCriteriaGroups : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test takes the rows added here as global data, so each test below runs once per engine,
    // and once per engine and row where it has its own data table. init() runs before each of
    // those runs.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // The database comes first because the seeds are written into it. LOC1, the location
        // signed in here, is the one later tests expect in cpLocCode after a save.
        useFreshDatabase();
        signInAsAClerk(QStringLiteral("LOC1"));
        seedCodes();
        // The stored marks of 3.0 agree with the three rows of one point each seeded below. Tests
        // that expect an untouched group compare with 3.0 and "1", "1", "1", so the two must be
        // changed together.
        seedGroup(50, QStringLiteral("ADEQUACY"), QStringLiteral("Y"), 3.0);
        seedDist(1, 50, QStringLiteral("Adequacy"), 1);
        seedDist(2, 50, QStringLiteral("Experience"), 1);
        seedDist(3, 50, QStringLiteral("Qualification"), 1);
        // This group has marks but no distribution rows, so nothing could add up to its 7.0.
        // marksAreTheStoredSum uses it to show that such marks are left alone.
        seedGroup(51, QStringLiteral("MANPOWER"), QStringLiteral("N"), 7.0);
    }

    void delRowKeepsTheFixedGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("message");
        // True means that the row leaves the grid. For the unsaved row that changes nothing in the
        // table, where it never was.
        QTest::addColumn<bool>("deleted");
        QTest::newRow("finance, fixed") << "finance" << critmaster::kFixedGroup << false;
        QTest::newRow("experience, fixed") << "experience" << critmaster::kFixedGroup << false;
        QTest::newRow("key staff, fixed") << "key staff" << critmaster::kFixedGroup << false;
        QTest::newRow("an ordinary group") << "MANPOWER" << gridmaster::kConfirmDelete << true;
        QTest::newRow("a row not saved yet") << "NEW GROUP" << gridmaster::kConfirmDelete << true;
    }
    void delRowKeepsTheFixedGroups()
    {
        QFETCH(QString, group);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        auto w = openCriteriaWindow<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
        MasterDriver d(w.get());
        Messages m;
        // Counted before anything is clicked, as the base for the check at the end.
        const int stored = countWhere(QStringLiteral("regCritGrpMstr"), QStringLiteral("1 = 1"), {});
        const bool unsaved = group == QLatin1String("NEW GROUP");
        if (unsaved) {
            // A new row gets its name and both flags before the delete is tried. The flags are
            // typed in lower case, which the cells accept.
            d.click("cmdNew");
            QVERIFY(d.typeNew(QStringLiteral("vCritGrpName"), group));
            QVERIFY(d.type(d.rowOf(group), QStringLiteral("cChkLstGrp"), QStringLiteral("n")));
            QVERIFY(d.type(d.rowOf(group), QStringLiteral("cDistCrit"), QStringLiteral("y")));
        }
        d.makeCurrent(d.rowOf(group));
        // While adding the button is off; the handler itself still runs the checks.
        if (unsaved)
            w->cmdDelete_Click();
        else
            d.click("cmdDelete");
        // Comparing the whole list proves that exactly one box came up. No answer is set for the
        // confirmation, so the deletion relies on the reply Messages gives by default.
        QCOMPARE(m.texts(), QStringList{message});
        QCOMPARE(d.rowOf(group) < 0, deleted);
        // Save is clicked only if the window has something to save, so the same lines serve a
        // refused delete and an accepted one. The table is then counted: one fewer for MANPOWER,
        // and the same number for the fixed groups and for the row that was never stored.
        if (d.button("cmdSave")->isEnabled())
            d.click("cmdSave");
        const int expected = group == QLatin1String("MANPOWER") ? stored - 1 : stored;
        QCOMPARE(countWhere(QStringLiteral("regCritGrpMstr"), QStringLiteral("1 = 1"), {}), expected);
    }

    void theGroupCellsAreChecked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // An empty message means that the text is accepted; the title is then empty too. The last
        // column is what the cell shows afterwards: the old value after a refusal, or the value as
        // the window writes it, such as "Y" for a typed "y".
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        const QString system = gridmaster::kSystemTitle;
        QTest::newRow("a blank name")
            << "vCritGrpName"
            << "  " << gridmaster::blankMessage("Criteria Group Names") << kApplicationTitle << "MANPOWER";
        QTest::newRow("another group's name") << "vCritGrpName"
                                              << "FINANCE" << critmaster::kDuplicate << system << "MANPOWER";
        QTest::newRow("a flag other than Y or N") << "cChkLstGrp"
                                                  << "X" << gridmaster::kOnlyYN << system << "N";
        QTest::newRow("a small y") << "cDistCrit"
                                   << "y"
                                   << ""
                                   << ""
                                   << "Y";
    }
    void theGroupCellsAreChecked()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        // Gives the checklist flag a known value, so the refused "X" has a definite "N" to fall
        // back to.
        exec(QStringLiteral("UPDATE regCritGrpMstr SET cChkLstGrp = 'N' WHERE npCritGrpId = 51"));
        auto w = openCriteriaWindow<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
        MasterDriver d(w.get());
        Messages m;
        d.click("cmdEdit");
        const int row = d.rowOf(QStringLiteral("MANPOWER"));
        QCOMPARE(d.type(row, field, text), message.isEmpty());
        // On the accepted row no box has come up, and last() then has to give an empty text and
        // title for these comparisons to hold.
        QCOMPARE(m.last().text, message);
        QCOMPARE(m.last().title, title);
        QCOMPARE(d.text(row, field), shown);
        // The marks are never typed, nor a distribution row's text.
        QVERIFY(!(d.model()->flags(d.model()->index(row, d.column(QStringLiteral("fMarks")))) &
                  Qt::ItemIsEditable));
    }

    void onlyAnEnteredDistributionFlagStampsTheGroup_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stamped"); // by the clerk at his location; else as stored
        QTest::newRow("a new name") << "vCritGrpName"
                                    << "MANPOWER 2" << false;
        QTest::newRow("the checklist flag") << "cChkLstGrp"
                                            << "Y" << false;
        QTest::newRow("the distribution flag") << "cDistCrit"
                                               << "Y" << true;
        QTest::newRow("a new group with its flag") << ""
                                                   << "NEW GROUP" << true;
    }
    void onlyAnEnteredDistributionFlagStampsTheGroup()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, stamped);
        // Expected location and user, joined as the query at the end joins them. The foreign pair
        // "LOC9 old" is written to the group first, so a stamp left alone can't be mistaken for
        // one written by the signed-in clerk.
        const QString stamp = stamped ? QStringLiteral("LOC1 ") + gstrUserId : QStringLiteral("LOC9 old");
        exec(QStringLiteral(
            "UPDATE regCritGrpMstr SET cpLocCode = 'LOC9', vfkUserId = 'old', cChkLstGrp = 'N' "
            "WHERE npCritGrpId = 51"));
        auto w = openCriteriaWindow<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
        MasterDriver d(w.get());
        Messages m;
        QString name = QStringLiteral("MANPOWER");
        // An empty field name stands for the new-group case. There the distribution flag has to be
        // entered along with the rest, which is why the new row is stamped even though the flag is
        // only "N".
        if (field.isEmpty()) {
            d.click("cmdNew");
            QVERIFY(d.typeNew(QStringLiteral("vCritGrpName"), text));
            name = text;
            QVERIFY(d.type(d.rowOf(name), QStringLiteral("cChkLstGrp"), QStringLiteral("N")));
            QVERIFY(d.type(d.rowOf(name), QStringLiteral("cDistCrit"), QStringLiteral("N")));
        } else {
            d.click("cmdEdit");
            QVERIFY(d.type(d.rowOf(name), field, text));
            // After a rename the group has to be looked up under its new name, or the final query
            // would find no row.
            if (field == QLatin1String("vCritGrpName"))
                name = text;
        }
        d.click("cmdSave");
        QCOMPARE(m.texts(), QStringList{gridmaster::kSaved});
        QCOMPARE(scalar(QStringLiteral("SELECT cpLocCode || ' ' || vfkUserId FROM regCritGrpMstr WHERE "
                                       "vCritGrpName = ?"),
                        {name})
                     .toString(),
                 stamp);
    }

    void savedPointsMakeTheMarks()
    {
        auto w = openCriteriaWindow<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
        MasterDriver d(w.get());
        Messages m;
        d.makeCurrent(d.rowOf(QStringLiteral("ADEQUACY")));
        // The handler is called directly, in place of a mouse double click on the grid, and works
        // on the row made current just before.
        w->dgdCriteriaMaster_DblClick();
        QVERIFY(w->frCritDist->isVisible());
        QCOMPARE(w->frCritDist->title(), QStringLiteral("Criteria Distribution for ADEQUACY"));
        QAbstractItemModel* points = w->dgdCritDist->model();
        QCOMPARE(points->rowCount(), 3);
        // Locked until Edit.
        QVERIFY(!(points->flags(points->index(0, 2)) & Qt::ItemIsEditable));
        d.click("cmdEdit");
        const int col = w->dgdCritDist->gridModel()->columnOfField(QStringLiteral("fMarks"));
        const QList<double> typed = {10, 20, 5};
        for (int r = 0; r < 3; ++r)
            QVERIFY(points->setData(points->index(r, col), QString::number(typed.at(r))));
        d.click("cmdSave");
        QCOMPARE(m.last().text, gridmaster::kSaved);
        QCOMPARE(pointsOf(50), (QStringList{"10", "20", "5"}));
        // 10 + 20 + 5 = 35. Nobody typed this total: the save wrote it along with the points.
        QCOMPARE(marksOf(50), 35.0);
        // The group's row on the screen has to follow the table at once, without the window being
        // opened again.
        QCOMPARE(num(d.value(d.rowOf(QStringLiteral("ADEQUACY")), QStringLiteral("fMarks"))),
                 QStringLiteral("35"));
        // The same button pattern is expected after a fresh read that leaves the window viewing,
        // so a successful save has ended the editing.
        QCOMPARE(d.buttons(), QStringLiteral("11100"));
    }

    void aFailingStepChangesNothingAndKeepsTheEdits()
    {
        // Makes the database refuse the write of distribution row 3. The rename and the 10 for row
        // 1 are acceptable in themselves, so if either of them were found in the tables
        // afterwards, the save would not have been a single transaction.
        refuseRows(QStringLiteral("regCritDist"), QStringLiteral("npSno"), 3);
        EditingDistribution e;
        MasterDriver& d = e.d;
        Messages m;
        QVERIFY(d.typeDesc(e.row, QStringLiteral("ADEQUACY RENAMED")));
        QVERIFY(e.type(0, QStringLiteral("10")));
        QVERIFY(e.type(2, QStringLiteral("5")));
        d.click("cmdSave");
        // Only the absence of the success message is checked; the wording of the failure is left
        // open.
        QVERIFY(m.last().text != gridmaster::kSaved);
        // Nothing stored: neither the name, nor the first row's points, nor the marks.
        QCOMPARE(scalar(QStringLiteral("SELECT vCritGrpName FROM regCritGrpMstr WHERE npCritGrpId = 50"))
                     .toString(),
                 QStringLiteral("ADEQUACY"));
        QCOMPARE(pointsOf(50), (QStringList{"1", "1", "1"}));
        QCOMPARE(marksOf(50), 3.0);
        // The edits stay on the screen and the window goes on editing.
        QCOMPARE(d.text(d.rowOf(QStringLiteral("ADEQUACY RENAMED")), QStringLiteral("vCritGrpName")),
                 QStringLiteral("ADEQUACY RENAMED"));
        QCOMPARE(e.shown(0), QStringLiteral("10"));
        QVERIFY(d.button("cmdSave")->isEnabled());
    }

    void pointsAreANumberOfAtLeastZero_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // An emptied cell and one holding only blanks get the same refusal, which names the points
        // label; text that isn't a number gets a different one.
        QTest::newRow("an emptied cell") << QString() << gridmaster::blankMessage(critmaster::kPointsLabel);
        QTest::newRow("blanks only") << QStringLiteral("   ")
                                     << gridmaster::blankMessage(critmaster::kPointsLabel);
        QTest::newRow("a negative number") << QStringLiteral("-1") << critmaster::kNegativePoints;
        QTest::newRow("a text") << QStringLiteral("abc") << critmaster::kOnlyNumbers;
        // Qt's own conversion accepts "inf" as a number, so a check on the conversion alone would
        // let it through, and the sum of the points would become infinite. It has to be refused as
        // a separate case.
        QTest::newRow("infinity") << QStringLiteral("inf") << critmaster::kOnlyNumbers;
        // Zero is the lowest value accepted. Saved in the first row it makes the marks 0 + 1 + 1 =
        // 2.
        QTest::newRow("zero") << QStringLiteral("0") << QString();
        // The blanks around the number are dropped: 2.5 is stored and the marks become 2.5 + 1 + 1
        // = 4.5.
        QTest::newRow("a fraction with blanks") << QStringLiteral(" 2.5 ") << QString();
    }

    // A refused cell keeps its points; Save writes the accepted ones and their sum.
    void pointsAreANumberOfAtLeastZero()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        EditingDistribution e;
        Messages m;
        QCOMPARE(e.type(0, typed), refusal.isEmpty());
        if (refusal.isEmpty()) {
            QCOMPARE(m.count(), 0);
        } else {
            QCOMPARE(m.texts(), QStringList{refusal});
            QCOMPARE(m.last().icon, int(vb::Critical));
            QCOMPARE(e.shown(0), QStringLiteral("1"));
        }
        // Forgets the refusal's box, so the checks below see only what the clicks on Save bring
        // up.
        m.clear();
        // Save follows directly on the refused entry here, with no events processed in between,
        // and the first click only leads back to the cell without a box. The second click saves.
        // The test that types with real keys shows the other case, where one click is enough.
        if (!refusal.isEmpty()) {
            // The first Save goes back to the refused cell and writes nothing.
            e.d.click("cmdSave");
            QCOMPARE(m.count(), 0);
            QCOMPARE(e.w->dgdCritDist->currentIndex().row(), 0);
            QVERIFY(e.d.button("cmdSave")->isEnabled());
            QCOMPARE(pointsOf(50), (QStringList{"1", "1", "1"}));
        }
        e.d.click("cmdSave");
        QCOMPARE(m.texts(), QStringList{gridmaster::kSaved});
        // After a refusal the first row still holds its seeded 1, so the marks stay at 3.
        // Otherwise the expected value is parsed from the typed text in the same way, without its
        // blanks.
        const double first = refusal.isEmpty() ? typed.trimmed().toDouble() : 1.0;
        QCOMPARE(pointsOf(50), (QStringList{num(first), "1", "1"}));
        QCOMPARE(marksOf(50), first + 2.0);
    }

    // The marks read the same on both engines: PostgreSQL's exact NUMERIC text ("3.0000") is shown
    // as SQLite's number is ("3"), a fraction without its trailing zeros.
    void marksReadTheSameOnEveryEngine()
    {
        // Group 51 has no distribution, so the fraction can simply be put into the table without
        // points that contradict it.
        exec(QStringLiteral("UPDATE regCritGrpMstr SET fMarks = 2.5 WHERE npCritGrpId = 51"));
        auto w = openCriteriaWindow<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
        MasterDriver d(w.get());
        // Compares the cell's text as it is, without passing it through num() as other tests do.
        // The window itself has to produce the same text on both engines.
        QCOMPARE(d.text(d.rowOf(QStringLiteral("ADEQUACY")), QStringLiteral("fMarks")), QStringLiteral("3"));
        QCOMPARE(d.text(d.rowOf(QStringLiteral("MANPOWER")), QStringLiteral("fMarks")),
                 QStringLiteral("2.5"));
    }

    // The clerk types a letter into a points cell and leaves it with Tab: the refusal's box is
    // answered, the cell shows its points again. The next click on Save is a new act of its own and
    // saves at once; it is not taken for the edit already refused. So is a later click after the
    // points are typed anew.
    void oneClickOnSaveAnswersAfterARefusedPointsCell()
    {
        EditingDistribution e;
        // Real key and mouse events depend on focus, and an editor only gets it reliably in an
        // active window. Without this wait the keys could go nowhere.
        e.w->show();
        e.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.w.get(), kWaitMs));
        Messages m;
        DataGrid* grid = e.w->dgdCritDist;
        const QModelIndex cell = e.points->index(0, e.col);
        // Goes through the grid's real editor instead of setData, so leaving the cell, the refusal
        // and the focus change happen as they do for a clerk.
        auto typeWithTheKeys = [&](const QString& text) {
            grid->setFocus();
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            QWidget* editor = grid->openEditor();
            QVERIFY(editor);
            // Selects the old content so that the typed text replaces it. Without this, "4" could
            // end up beside the stored "1" instead of in its place.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, text);
            // Tab hands the text to the model and leaves the cell. The refusal's box is raised and
            // answered during this key press, which is why the messages can be compared right
            // after the call.
            QTest::keyClick(editor, Qt::Key_Tab);
        };
        typeWithTheKeys(QStringLiteral("x"));
        QCOMPARE(m.texts(), QStringList{critmaster::kOnlyNumbers});
        QCOMPARE(e.shown(0), QStringLiteral("1"));
        QCoreApplication::processEvents(); // the clerk reads the box and reaches for the mouse

        m.clear();
        // A real mouse click, so the button is reached through the window's event handling. Save
        // being disabled afterwards shows that this single click ended the editing.
        QTest::mouseClick(e.d.button("cmdSave"), Qt::LeftButton);
        QCOMPARE(m.texts(), QStringList{gridmaster::kSaved});
        QVERIFY(!e.d.button("cmdSave")->isEnabled());
        QCOMPARE(pointsOf(50), (QStringList{"1", "1", "1"}));

        // Again, with good points typed after the refusal: one click saves them.
        e.d.click("cmdEdit");
        typeWithTheKeys(QStringLiteral("x"));
        // Lets whatever the refusal left in the event queue run before the next entry, as it would
        // between two acts of a person.
        QCoreApplication::processEvents();
        typeWithTheKeys(QStringLiteral("4"));
        QCoreApplication::processEvents();
        m.clear();
        QTest::mouseClick(e.d.button("cmdSave"), Qt::LeftButton);
        QCOMPARE(m.texts(), QStringList{gridmaster::kSaved});
        QCOMPARE(pointsOf(50), (QStringList{"4", "1", "1"}));
        // 4 + 1 + 1 = 6: the refused "x" left no trace, and the points typed after it count.
        QCOMPARE(marksOf(50), 6.0);
    }

    // A row stored without points (written before the check existed) is refused at Save: nothing
    // is written, the edits stay, and the cell waits for its points.
    void aDistributionRowWithoutPointsRefusesTheSave()
    {
        // Has to happen before the window opens, so that the window reads the row without its
        // points.
        exec(QStringLiteral("UPDATE regCritDist SET fMarks = NULL WHERE npSno = 2"));
        EditingDistribution e;
        MasterDriver& d = e.d;
        Messages m;
        QVERIFY(d.typeDesc(e.row, QStringLiteral("ADEQUACY RENAMED")));
        QVERIFY(e.type(0, QStringLiteral("10")));
        m.clear();
        d.click("cmdSave");
        QCOMPARE(m.texts(), QStringList{gridmaster::blankMessage(critmaster::kPointsLabel)});
        QCOMPARE(scalar(QStringLiteral("SELECT vCritGrpName FROM regCritGrpMstr WHERE npCritGrpId = 50"))
                     .toString(),
                 QStringLiteral("ADEQUACY"));
        // pointsOf shows a NULL as "0", so the list below can't prove that the cell is still
        // empty; this query does.
        QVERIFY(scalar(QStringLiteral("SELECT fMarks FROM regCritDist WHERE npSno = 2")).isNull());
        QCOMPARE(pointsOf(50), (QStringList{"1", "0", "1"}));
        // The marks keep their seeded 3.0 although the remaining points add up to 2, which shows
        // that no new sum was written.
        QCOMPARE(marksOf(50), 3.0);
        QCOMPARE(d.text(d.rowOf(QStringLiteral("ADEQUACY RENAMED")), QStringLiteral("vCritGrpName")),
                 QStringLiteral("ADEQUACY RENAMED"));
        QCOMPARE(e.shown(0), QStringLiteral("10"));
        // Index 1 is the second row, the one without points: the window puts the clerk on the cell
        // that stopped the save.
        QCOMPARE(e.w->dgdCritDist->currentIndex().row(), 1);
        QVERIFY(d.button("cmdSave")->isEnabled());

        // With the points typed the same Save goes through.
        QVERIFY(e.type(1, QStringLiteral("4")));
        m.clear();
        d.click("cmdSave");
        QCOMPARE(m.texts(), QStringList{gridmaster::kSaved});
        QCOMPARE(pointsOf(50), (QStringList{"10", "4", "1"}));
        // 10 + 4 + 1 = 15. The 10 typed before the refusal was kept and is saved now, together
        // with the 4.
        QCOMPARE(marksOf(50), 15.0);

        // The store refuses empty and negative points on its own, writing nothing.
        for (const QVariant& bad : {QVariant(), QVariant(-2.0)}) {
            DbError error;
            QVERIFY(!CriteriaGroupStore(cnVEK()).writeDistribution(
                50, QString(), distributionAsRead(50), {{1, QString(), 3.0}, {2, QString(), bad}}, &error));
            QCOMPARE(error.kind, DbErrorKind::Invalid);
            QCOMPARE(pointsOf(50), (QStringList{"10", "4", "1"}));
        }
    }

    void cancelRereadsTheDistribution()
    {
        auto w = openCriteriaWindow<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
        MasterDriver d(w.get());
        Messages m;
        d.makeCurrent(d.rowOf(QStringLiteral("ADEQUACY")));
        w->dgdCriteriaMaster_DblClick();
        d.click("cmdEdit");
        QAbstractItemModel* points = w->dgdCritDist->model();
        const int col = w->dgdCritDist->gridModel()->columnOfField(QStringLiteral("fMarks"));
        // Points are numbers; the description is never typed.
        QVERIFY(!points->setData(points->index(1, col), QStringLiteral("abc")));
        QCOMPARE(m.last().text, critmaster::kOnlyNumbers);
        const int desc = w->dgdCritDist->gridModel()->columnOfField(QStringLiteral("vDistDesc"));
        QVERIFY(!(points->flags(points->index(0, desc)) & Qt::ItemIsEditable));
        m.clear();
        QVERIFY(points->setData(points->index(0, col), QStringLiteral("40")));
        d.click("cmdCancel");
        // Back to the stored 1: the 40 existed only on the screen.
        QCOMPARE(num(points->index(0, col).data()), QStringLiteral("1"));
        // An unsaved row shows no distribution; Add Row hides the shown one.
        d.click("cmdNew");
        QVERIFY(!w->frCritDist->isVisible());
        QVERIFY(d.typeNew(QStringLiteral("vCritGrpName"), QStringLiteral("FRESH")));
        d.makeCurrent(d.rowOf(QStringLiteral("FRESH")));
        // The double click on a row that isn't saved yet opens nothing, and it does so silently.
        w->dgdCriteriaMaster_DblClick();
        QVERIFY(!w->frCritDist->isVisible());
        // The messages were cleared before the 40 was typed, so this also shows that Cancel
        // dropped the edit without asking and that Add Row raised no box.
        QCOMPARE(m.count(), 0);
    }

    // Two clerks, one group's points: the window read the distribution of ADEQUACY and a point was
    // typed; clerk 1 saved another row's points and the marks they make on his own connection. Save
    // is refused in one box naming the group and asking whether to read again; clerk 1's points and
    // marks stay (nothing recomputed from the stale points). No keeps the typed point; Yes shows
    // what is stored, viewing, and the next save lands.
    void aSaveOverPointsAnotherClerkSavedIsRefusedAndReadsAgainOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No keeps the typed point") << int(vb::No);
        QTest::newRow("Yes reads the stored points") << int(vb::Yes);
    }
    void aSaveOverPointsAnotherClerkSavedIsRefusedAndReadsAgainOnlyWhenAsked()
    {
        QFETCH(int, answer);
        EditingDistribution e;
        Messages m;
        QVERIFY(e.type(0, QStringLiteral("40")));
        // The second connection writes only after the window has read the distribution, which
        // makes the window's picture stale. The marks of 9 match clerk 1's points: 1 + 7 + 1.
        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        sql(QStringLiteral("UPDATE regCritDist SET fMarks = 7 WHERE npSno = 2"), {}, clerk1.get());
        sql(QStringLiteral("UPDATE regCritGrpMstr SET fMarks = 9 WHERE npCritGrpId = 50"), {}, clerk1.get());
        // The answer has to be set before the click, because the question is put and answered
        // while the click is still being handled.
        m.answer(answer);
        e.d.click("cmdSave");
        QCOMPARE(m.count(), 1);
        QCOMPARE(m.last().text,
                 QStringLiteral("Another user saved the points distribution of the criteria group "
                                "ADEQUACY since you opened it. Nothing was saved.\n\n") +
                     readchecktext::kReadAgain);
        QCOMPARE(m.last().buttons, int(vb::YesNo));
        // The typed 40 isn't in the table and clerk 1's 7 is, so the refused save wrote no part of
        // the distribution.
        QCOMPARE(pointsOf(50), (QStringList{"1", "7", "1"}));
        QCOMPARE(marksOf(50), 9.0);
        if (answer == vb::No) {
            QCOMPARE(e.shown(0), QStringLiteral("40"));
            QVERIFY(e.d.button("cmdSave")->isEnabled());
            return;
        }
        // The typed 40 has given way to the stored 1, and the next row shows clerk 1's 7. The
        // group's marks on the screen follow as well.
        QCOMPARE(e.shown(0), QStringLiteral("1"));
        QCOMPARE(e.shown(1), QStringLiteral("7"));
        QCOMPARE(e.d.buttons(), QStringLiteral("11100"));
        QCOMPARE(num(e.d.value(e.d.rowOf(QStringLiteral("ADEQUACY")), QStringLiteral("fMarks"))),
                 QStringLiteral("9"));
        // The fresh read also renewed what the next save is compared with, so the same 40 now
        // lands and the marks become 40 + 7 + 1 = 48.
        e.d.click("cmdEdit");
        QVERIFY(e.type(0, QStringLiteral("40")));
        m.clear();
        e.d.click("cmdSave");
        QCOMPARE(m.texts(), QStringList{gridmaster::kSaved});
        QCOMPARE(pointsOf(50), (QStringList{"40", "7", "1"}));
        QCOMPARE(marksOf(50), 48.0);
    }

    void marksAreTheStoredSum_data()
    {
        QTest::addColumn<qint64>("group");
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<double>("marks");
        QTest::newRow("10, 20 and 5 give 35") << qint64(50) << QList<double>{10, 20, 5} << 35.0;
        // An empty list of rows goes through as a successful write. The marks must stay at 7 and
        // not fall to 0, the sum of nothing.
        QTest::newRow("a group without distribution keeps its marks") << qint64(51) << QList<double>{} << 7.0;
    }
    void marksAreTheStoredSum()
    {
        QFETCH(qint64, group);
        QFETCH(QList<double>, points);
        QFETCH(double, marks);
        QList<DistributionRow> rows;
        // The row numbers run from 1 and match the npSno values seeded for group 50.
        for (int i = 0; i < points.size(); ++i)
            rows.append({i + 1, QString(), points.at(i)});
        DbError e;
        QVERIFY2(CriteriaGroupStore(cnVEK()).writeDistribution(group, QString(), distributionAsRead(group),
                                                               rows, &e),
                 qPrintable(e.message()));
        QCOMPARE(marksOf(group), marks);
    }

    void twoClerksSavingOneGroupsPointsLeaveTheStoredSum()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("SQLite has one writer at a time");
        // Taken in the main thread, so that each clerk's thread can open a connection of its own.
        // Qt allows a database connection to be used only in the thread that created it.
        const DataSource source = currentDataSource();
        QMutex mutex;
        QStringList errors;
        QAtomicInt landed = 0;
        // The two sets add up to 35 and 7, and a mixture shows itself: 10 from one clerk with 2
        // and 4 from the other would give 16.
        const QList<QList<double>> choices = {{10, 20, 5}, {1, 2, 4}};
        QList<QThread*> clerks;
        // The loop variable is captured by value because it changes, and is gone, while the
        // threads run. The rest is captured by reference and stays valid because the test waits
        // for both threads before it ends.
        for (int c = 0; c < 2; ++c)
            clerks << QThread::create([&, c] {
                Connection cn(QStringLiteral("clerk%1").arg(c), source);
                for (int round = 0; round < 15; ++round) {
                    QList<DistributionRow> rows;
                    for (int i = 0; i < 3; ++i)
                        rows.append({i + 1, QString(), choices.at(c).at(i)});
                    // Each round reads the points first; a write over the other clerk's save since
                    // that read is refused, as it should be.
                    const SetAsRead read = distributionAsRead(50, cn);
                    DbError e;
                    // Three outcomes are kept apart: a write that landed is counted, a conflict is
                    // expected and ignored, and any other error is collected. The errors are
                    // checked in the main thread after both clerks are done; the list is shared,
                    // hence the lock.
                    if (CriteriaGroupStore(cn).writeDistribution(50, QString(), read, rows, &e))
                        landed.fetchAndAddRelaxed(1);
                    else if (e.kind != DbErrorKind::Conflict) {
                        const QMutexLocker lock(&mutex);
                        errors << e.message();
                    }
                }
            });
        for (QThread* t : clerks)
            t->start();
        // Each thread has to finish before it is deleted, since destroying a running QThread ends
        // the program. After this loop the shared list and counter can be read without the lock.
        for (QThread* t : clerks) {
            t->wait();
            delete t;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // Without this check a run in which each write was refused would only show up as an odd
        // sum: the seeded points add up to 3.
        QVERIFY(landed.loadRelaxed() > 0);
        const double sum =
            scalar(QStringLiteral("SELECT SUM(fMarks) FROM regCritDist WHERE nfkCritGrpId = 50")).toDouble();
        // The final rows must be one clerk's complete set, and the marks must be the sum of those
        // same rows, whichever clerk came last.
        QVERIFY(sum == 35.0 || sum == 7.0);
        QCOMPARE(marksOf(50), sum);
    }

    // ---- items ----------------------------------------------------------------------------

    void anItemTextIsNamedOnceForItsGroupAndType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("an item of the group for the type") << "welder" << false;
        QTest::newRow("the same, other letters' case") << "WELDER" << false;
        QTest::newRow("an item without a type of the group") << "years of experience" << false;
        QTest::newRow("an item of another type") << "surveyor" << true;
        QTest::newRow("an item of another group") << "crane" << true;
        QTest::newRow("a new text") << "mason" << true;
    }
    void anItemTextIsNamedOnceForItsGroupAndType()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // Only the first of these belongs to both the group and the type chosen below. The other
        // two differ in type or in group, so their texts remain free for a new item.
        seedItem(100, 32, 1, QStringLiteral("WELDER"));
        seedItem(101, 32, 2, QStringLiteral("SURVEYOR"));
        seedItem(102, 35, 1, QStringLiteral("CRANE"));
        auto w = openCriteriaWindow<frmCriteriaDetails>(QStringLiteral("frmCriteriaDetails"));
        MasterDriver d(w.get());
        Messages m;
        // The type is chosen before the group, because a group chosen first is turned away with a
        // message.
        chooseData(w->cmbType, 1);
        w->cmbCrtGroup->setBoundValue(32);
        // WELDER is sorted among the lower-case names, so case doesn't count in the order. "years
        // of experience" has no type and is still listed under type 1, which is why its text is
        // taken for the new item too.
        QCOMPARE(shownItems(d), (QStringList{"average project value", "largest project value", "WELDER",
                                             "years of experience"}));
        d.click("cmdNew");
        QCOMPARE(d.typeNew(QStringLiteral("vCritDetlDesc"), text.toUpper()), accepted);
        if (!accepted) {
            QCOMPARE(m.last().text, critdetails::kDuplicate);
            QCOMPARE(m.last().title, kApplicationTitle);
            return;
        }
        d.click("cmdSave");
        QCOMPARE(m.last().text, gridmaster::kSaved);
        // The item was typed in capitals but is looked up in the lower case of the data row, so
        // this count relies on the comparison ignoring case. The conditions on group and type
        // leave out the seeded SURVEYOR and CRANE, so only the new row can be counted.
        QCOMPARE(countWhere(QStringLiteral("regCritGrpDtl"),
                            QStringLiteral("nfkCritGrpId = 32 AND nfkTypeID = 1 AND vCritDetlDesc = ? AND "
                                           "cpLocCode = 'LOC1'"),
                            {text}),
                 1);
    }

    void aTypeChangeReloadsAndAsksFirst()
    {
        seedItem(100, 34, 1, QStringLiteral("ENGINEER"));
        seedItem(101, 34, 2, QStringLiteral("FOREMAN"));
        auto w = openCriteriaWindow<frmCriteriaDetails>(QStringLiteral("frmCriteriaDetails"));
        MasterDriver d(w.get());
        Messages m;
        QCOMPARE(d.buttons(), QStringLiteral("00000"));
        // A group before a type loads nothing.
        w->cmbCrtGroup->setBoundValue(34);
        QCOMPARE(m.last().text, critdetails::kTypeFirst);
        QCOMPARE(m.last().title, QStringLiteral("VEK Registration system"));
        QCOMPARE(d.buttons(), QStringLiteral("00000"));
        // The group isn't chosen again: it stayed selected after the message, and choosing the
        // type now loads its items.
        chooseData(w->cmbType, 1);
        QCOMPARE(shownItems(d), QStringList{"ENGINEER"});
        QCOMPARE(d.buttons(), QStringLiteral("11100"));
        chooseData(w->cmbType, 2);
        QCOMPARE(shownItems(d), QStringList{"FOREMAN"});

        // Unsaved rows: No keeps the type and the rows, Yes drops them.
        d.click("cmdNew");
        QVERIFY(d.typeNew(QStringLiteral("vCritDetlDesc"), QStringLiteral("CHAINMAN")));
        // The answer is set first because changing the combo box puts the question at once. After
        // No the box has to return to type 2 by itself, or it would name a type whose rows aren't
        // the ones shown.
        m.answer(vb::No);
        chooseData(w->cmbType, 1);
        QCOMPARE(m.last().text, gridmaster::kDiscardChanges);
        QCOMPARE(w->cmbType->currentData().toLongLong(), 2);
        QCOMPARE(shownItems(d), (QStringList{"FOREMAN", "CHAINMAN"}));
        m.answer(vb::Yes);
        chooseData(w->cmbType, 1);
        QCOMPARE(shownItems(d), QStringList{"ENGINEER"});
        // The dropped row must not have been saved on the way to the other type.
        QCOMPARE(
            countWhere(QStringLiteral("regCritGrpDtl"), QStringLiteral("vCritDetlDesc = 'CHAINMAN'"), {}), 0);
        QCOMPARE(d.buttons(), QStringLiteral("11100"));
    }

    void rowsKeepTheirGroupAndTypeAndTheFixedItemsStay()
    {
        auto w = openCriteriaWindow<frmCriteriaDetails>(QStringLiteral("frmCriteriaDetails"));
        MasterDriver d(w.get());
        Messages m;
        chooseData(w->cmbType, 2);
        w->cmbCrtGroup->setBoundValue(45);
        // The three items come with no type and are therefore listed under type 2 as well.
        QCOMPARE(shownItems(d), (QStringList{"annual turnover", "cash in bank", "fixed assets"}));
        d.makeCurrent(d.rowOf(QStringLiteral("cash in bank")));
        d.click("cmdDelete");
        QCOMPARE(m.last().text, critdetails::kFixedItem);
        QCOMPARE(m.last().title, gridmaster::kSystemTitle);
        d.click("cmdNew");
        QVERIFY(d.typeNew(QStringLiteral("vCritDetlDesc"), QStringLiteral("OVERDRAFT")));
        // A fixed item can't be deleted but can be renamed. The rename is made while a row is
        // being added, so one Save has to carry both an update and an insert.
        QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("cash in bank")), QStringLiteral("CASH AT BANK")));
        d.click("cmdSave");
        QCOMPARE(m.last().text, gridmaster::kSaved);
        // The fixed item keeps no type and no location; the new one has the group, type and place.
        QSqlQuery q(cnVEK().database());
        // Sorting by id puts the renamed item 38 first and the new one second, which the two reads
        // below rely on.
        QVERIFY(
            q.exec(QStringLiteral("SELECT npCritDtlID, vCritDetlDesc, nfkCritGrpId, nfkTypeID, cpLocCode, "
                                  "vfkUserId FROM regCritGrpDtl WHERE vCritDetlDesc IN ('CASH AT BANK', "
                                  "'OVERDRAFT') ORDER BY npCritDtlID")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 38);
        // Saving under type 2 at LOC1 must not tie the shared item to either of them: a type
        // written here would take it out of the lists of the other types. Only the user is
        // stamped.
        QVERIFY(q.value(3).isNull());
        QVERIFY(q.value(4).isNull());
        QCOMPARE(q.value(5).toString(), gstrUserId);
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("OVERDRAFT"));
        QCOMPARE(q.value(2).toLongLong(), 45);
        QCOMPARE(q.value(3).toLongLong(), 2);
        QCOMPARE(q.value(4).toString(), QStringLiteral("LOC1"));
    }

    void aGroupChangeAsksFirstAndTheListsTakeNoTypedText()
    {
        seedItem(100, 34, 1, QStringLiteral("ENGINEER"));
        seedItem(101, 35, 1, QStringLiteral("CRANE"));
        auto w = openCriteriaWindow<frmCriteriaDetails>(QStringLiteral("frmCriteriaDetails"));
        MasterDriver d(w.get());
        Messages m;
        // Type and group are chosen from their lists only: a typed label never names one.
        QVERIFY(!w->cmbType->isEditable());
        QVERIFY(!w->cmbCrtGroup->isEditable());
        chooseData(w->cmbType, 1);
        w->cmbCrtGroup->setBoundValue(34);
        QCOMPARE(shownItems(d), QStringList{"ENGINEER"});

        // Unsaved rows: No keeps the group and the rows, Yes drops them.
        d.click("cmdNew");
        QVERIFY(d.typeNew(QStringLiteral("vCritDetlDesc"), QStringLiteral("CHAINMAN")));
        // The group follows the same rule as the type: No puts the old group back and keeps the
        // unsaved row, while Yes loads the new group without it.
        m.answer(vb::No);
        w->cmbCrtGroup->setBoundValue(35);
        QCOMPARE(m.last().text, gridmaster::kDiscardChanges);
        QCOMPARE(w->cmbCrtGroup->boundValue().toLongLong(), 34);
        QCOMPARE(shownItems(d), (QStringList{"ENGINEER", "CHAINMAN"}));
        m.answer(vb::Yes);
        w->cmbCrtGroup->setBoundValue(35);
        QCOMPARE(w->cmbCrtGroup->boundValue().toLongLong(), 35);
        QCOMPARE(shownItems(d), QStringList{"CRANE"});
        QCOMPARE(
            countWhere(QStringLiteral("regCritGrpDtl"), QStringLiteral("vCritDetlDesc = 'CHAINMAN'"), {}), 0);
    }
    // An item is a master every location shares: a clerk changes one saved last at another
    // location, by another user, on an earlier day, and his save stamps it with his location, his id
    // and the day.
    void anItemSavedElsewhereTakesTheStampsOfItsChange()
    {
        // Location, user and day all differ from what the save should write, so each of the three
        // stamps proves on its own that it was renewed.
        seedItem(100, 34, 1, QStringLiteral("ENGINEER"), QStringLiteral("LOC2"));
        exec(QStringLiteral("UPDATE regCritGrpDtl SET vfkUserId = 'EARLIER1', dLast_Update_date = ? WHERE "
                            "npCritDtlID = 100"),
             {sqlDate(QDate::currentDate().addDays(-30))});
        auto w = openCriteriaWindow<frmCriteriaDetails>(QStringLiteral("frmCriteriaDetails"));
        MasterDriver d(w.get());
        Messages m;
        chooseData(w->cmbType, 1);
        w->cmbCrtGroup->setBoundValue(34);
        QCOMPARE(shownItems(d), QStringList{"ENGINEER"});
        d.click("cmdEdit");
        QVERIFY(d.typeDesc(0, QStringLiteral("SITE ENGINEER")));
        d.click("cmdSave");
        // Exactly one box, the success message: the foreign location and user bring up no question
        // or refusal.
        QCOMPARE(m.texts(), QStringList{gridmaster::kSaved});
        QSqlQuery q(cnVEK().database());
        QVERIFY(q.exec(QStringLiteral("SELECT vCritDetlDesc, cpLocCode, vfkUserId, dLast_Update_date FROM "
                                      "regCritGrpDtl WHERE npCritDtlID = 100")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("SITE ENGINEER"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("LOC1"));
        QCOMPARE(q.value(2).toString(), gstrUserId);
        QCOMPARE(toDate(q.value(3)), QDate::currentDate());
    }
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestCriteriaGroups::theRightsItsPathsNeedAreUsed()
{
    // Qt Test runs the slots in the order they are declared, so this one has the writes of the
    // tests above to judge. A new test belongs above its declaration. The name passed selects this
    // suite's entries.
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_criteriagroups"));
}

// The class is declared in this source file, so the moc output has to be included after it;
// without that include its meta-object code would be missing at link time.
VEK_TEST_MAIN(TestCriteriaGroups)
#include "tst_criteriagroups.moc"
