#include "BoardFixture.h"
#include "RightsRecord.h"
#include "TestSupport.h"
#include "platform/db/ReadCheck.h"

#include "board/BoardStores.h"
#include "register/RenameReferenceNo.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace vek;
using namespace vek::test::board;

namespace {

const QDateTime kNow(QDate(2026, 3, 20), QTime(10, 0));

// The user the program is signed in as (init()): the stamp of what the tests save through its
// stores.
QString& clerkId()
{
    static QString id;
    return id;
}

BoardSaveOutcome submit(MeetingBody body, const QDate& date, const QList<SubmissionRow>& rows,
                        DbError* error = nullptr, Connection& cn = cnVEK())
{
    return SubmissionStore(cn, QStringLiteral("LOC1"), clerkId()).save(body, date, rows, kNow, error);
}

SubmissionRow ticked(const AppKey& key, const QString& remark = QString())
{
    return {key, QStringLiteral("REF%1").arg(key.ctrId), remark, true};
}

Meeting meeting(MeetingBody body, const QDate& date, QChar kind = QLatin1Char('E'))
{
    return {body, date, kind, QStringLiteral("Meeting no. 7")};
}

DecisionRow decided(const AppKey& key, std::optional<qint64> cls, int decision,
                    const QString& remark = QString())
{
    DecisionRow row;
    row.key = key;
    row.refNo = QStringLiteral("REF%1").arg(key.ctrId);
    row.appName = QStringLiteral("Applicant %1").arg(key.ctrId);
    row.classApplied = 2;
    row.classDecided = cls;
    row.decision = decision;
    row.remark = remark;
    return row;
}

BoardSaveOutcome decide(const Meeting& m, const QList<DecisionRow>& rows, DbError* error = nullptr,
                        Connection& cn = cnVEK())
{
    return DecisionStore(cn, QStringLiteral("LOC1"), clerkId()).save(m, rows, kNow, error);
}

QString statusRemark(const AppKey& key, int code)
{
    return sql(QStringLiteral("SELECT vRemarks FROM regAppStatuses WHERE npCtrId = ? AND npStatusCode = ?"),
               {key.ctrId, code})
        .toString();
}

// An application waiting for the management's decision (20 on the 1st, 25 on the 2nd of March).
AppKey submittedToManagement(qint64 ctrId, const QString& loc = QStringLiteral("LOC1"))
{
    const AppKey key = addApplication(ctrId, QStringLiteral("Applicant %1").arg(ctrId), loc, 3);
    addStatus(key, 20, day(1), 11, loc);
    addStatus(key, 25, day(2), 11, loc);
    return key;
}

// Every decision row: its meeting date, class, decision and remark.
QStringList decisionRows()
{
    QSqlQuery q(cnVEK().database());
    if (!q.exec(QStringLiteral("SELECT dMeetDate, nClassApproved, nDecision, vRemarks FROM regMBMeetDtls"
                               " ORDER BY npSNo")))
        vek::test::failSetUp(q.lastError().text());
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(toDate(q.value(0)).toString(Qt::ISODate), q.value(1).toString(),
                        q.value(2).toString(), q.value(3).toString());
    return out;
}

// Makes every status row of contractor 2 fail, as a refusing server would.
void refuseStatusesOfContractor2()
{
    if (test::currentEngine() == Engine::SQLite) {
        sql(QStringLiteral("CREATE TRIGGER refuse_ctr2 BEFORE INSERT ON regAppStatuses WHEN NEW.npCtrId = 2"
                           " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    } else {
        sql(QStringLiteral("CREATE FUNCTION refuse_ctr2() RETURNS trigger AS $$ BEGIN"
                           " IF NEW.npCtrId = 2 THEN RAISE EXCEPTION 'refused by the test'; END IF;"
                           " RETURN NEW; END $$ LANGUAGE plpgsql"));
        sql(QStringLiteral("CREATE TRIGGER refuse_ctr2 BEFORE INSERT ON regAppStatuses FOR EACH ROW"
                           " EXECUTE FUNCTION refuse_ctr2()"));
    }
}

// Runs `work` on `count` connections of their own at once; returns their error texts.
QStringList atOnce(int count, const std::function<QString(Connection&)>& work)
{
    return test::atOnce(count, [&](Connection& connection, int) { return work(connection); });
}

// An application of the first location whose reference Change of Basic Info can rename: the type's
// reference numbers begin "B" there, and its reference is "BClass 2/000<ctr>/2026" (its class applied).
QString renamable(const AppKey& key)
{
    if (number(QStringLiteral(
            "SELECT COUNT(*) FROM tblControlId WHERE cpLocCode = 'LOC1' AND npCtrlId = 5")) == 0)
        sql(QStringLiteral(
            "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, vPreFixVal)"
            " VALUES ('LOC1', 5, 'T', 'REG', 'regProcessing', 'B')"));
    const QString ref = QStringLiteral("BClass 2/%1/2026").arg(key.ctrId, 4, 10, QLatin1Char('0'));
    sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ? WHERE npCtrId = ? AND npRegProcId = ?"),
        {ref, key.ctrId, key.regProcId});
    return ref;
}

// Change of Basic Info, saved by the clerk of `location` (who stays signed in): the application of the
// first location takes the class applied `applied` and, registered under `regNo`, the class approved
// `approved` (its date kept), its reference the class with them. The reference it carries after.
QString changeBasicInfo(const AppKey& key, const QString& location, qint64 applied,
                        std::optional<qint64> approved = std::nullopt, const QString& regNo = QString())
{
    const QString clerk = clerkOf(location);
    BasicInfo info;
    info.app = AppDetailKey{QStringLiteral("LOC1"), key.ctrId,
                            sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npCtrId = ? AND "
                                               "npRegProcId = ?"),
                                {key.ctrId, key.regProcId})
                                .toString(),
                            11, key.regProcId};
    info.name = QStringLiteral("Applicant %1").arg(key.ctrId);
    info.categoryId = 1;
    info.classAppliedId = applied;
    info.registered = approved.has_value();
    info.classApprovedId = approved.value_or(0);
    info.approvalDate =
        toDate(sql(QStringLiteral("SELECT dApprovedDate FROM regProcessing WHERE npCtrId = ? AND "
                                  "npRegProcId = ?"),
                   {key.ctrId, key.regProcId}));
    info.regNo = regNo;
    info.oldRegNo = regNo;
    info.userId = clerk;
    info.now = kNow;
    info.clerkLocation = location;
    const RenameResult r = RenameReferenceNo(cnVEK()).save(info);
    if (!r.ok)
        qWarning().noquote() << "Change of Basic Info at" << location << "refused:" << r.message
                             << r.error.message();
    return r.newRefNo;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<qint64>)

class TestBoardSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        clerkId() = test::signInAsAClerk(QStringLiteral("LOC1"));
        seedCodes();
    }

    void aSubmissionWritesTheTickedRowsOnce()
    {
        const AppKey a = addApplication(1, QStringLiteral("A"));
        const AppKey b = addApplication(2, QStringLiteral("B"));
        const AppKey c = addApplication(3, QStringLiteral("C"));
        for (const AppKey& k : {a, b, c})
            addStatus(k, 20, day(1));
        SubmissionRow unticked = ticked(c);
        unticked.selected = false;
        const QList<SubmissionRow> rows{ticked(a, QStringLiteral("   ")),
                                        ticked(b, QStringLiteral("O'Brien's file")), unticked};
        DbError e;
        BoardSaveOutcome out = submit(MeetingBody::Management, day(4), rows, &e);
        QCOMPARE(out.result, BoardSaveOutcome::Saved);
        QCOMPARE(out.statusRows, 2);
        QCOMPARE(statusRemark(a, 25), QStringLiteral("NA"));
        QCOMPARE(statusRemark(b, 25), QStringLiteral("O'Brien's file"));
        QCOMPARE(statusRows(c, 25), 0);
        QCOMPARE(sql(QStringLiteral(
                         "SELECT vfkUserId FROM regAppStatuses WHERE npCtrId = 1 AND npStatusCode = 25"))
                     .toString(),
                 clerkId());
        QCOMPARE(toDate(sql(QStringLiteral("SELECT dStatus_date FROM regAppStatuses WHERE npCtrId = 2"
                                           " AND npStatusCode = 25"))),
                 day(4));

        // The same save again, from a list that showed them waiting, adds nothing: it is refused
        // as another user's save of their status.
        const int refusalsBefore = staleRefusals();
        out = submit(MeetingBody::Management, day(4), rows, &e);
        QCOMPARE(out.result, BoardSaveOutcome::Failed);
        QCOMPARE(e.kind, DbErrorKind::Conflict);
        QVERIFY2(e.text.startsWith(
                     QStringLiteral("Another user (%1) saved the status of REF1, REF2 on ").arg(clerkId())),
                 qPrintable(e.text));
        QCOMPARE(staleRefusals(), refusalsBefore + 1);
        QCOMPARE(statusRows(a, 25), 1);
        QCOMPARE(statusRows(b, 25), 1);
    }

    void submissionRefusals_data()
    {
        QTest::addColumn<QString>("loc");
        QTest::addColumn<int>("body");
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("named"); // a: already moved, o: other location, b: backdated
        QTest::newRow("another location is named, not recorded")
            << "LOC2" << int(MeetingBody::Management) << 4 << int(BoardSaveOutcome::Saved) << 1 << "o";
        QTest::newRow("a date before the latest status refuses the whole save")
            << "LOC1" << int(MeetingBody::Management) << 1 << int(BoardSaveOutcome::Refused) << 0 << "b";
        QTest::newRow("rows not waiting for the other body's option refuse the whole save")
            << "LOC1" << int(MeetingBody::Board) << 4 << int(BoardSaveOutcome::Failed) << 0 << "a";
    }
    void submissionRefusals()
    {
        QFETCH(QString, loc);
        QFETCH(int, body);
        QFETCH(int, date);
        QFETCH(int, result);
        QFETCH(int, written);
        QFETCH(QString, named);
        // One ordinary application evaluated on the 1st, and the one of the case evaluated on the 3rd.
        const AppKey plain = addApplication(1, QStringLiteral("Plain"));
        addStatus(plain, 20, day(1));
        const AppKey odd = addApplication(2, QStringLiteral("Odd"), loc);
        addStatus(odd, 20, day(3), 11, loc);
        DbError e;
        const BoardSaveOutcome out = submit(MeetingBody(body), day(date), {ticked(plain), ticked(odd)}, &e);
        QCOMPARE(int(out.result), result);
        QCOMPARE(e.kind, named == "a" ? DbErrorKind::Conflict : DbErrorKind::None);
        QCOMPARE(
            int(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode IN (25, 35)"))),
            written);
        const QStringList expected{QStringLiteral("REF2")};
        QCOMPARE(out.otherLocation, named == "o" ? expected : QStringList());
        QCOMPARE(out.backdated, named == "b" ? expected : QStringList());
        if (named == "a")
            QVERIFY2(e.text.contains(QStringLiteral("the status of REF1, REF2")), qPrintable(e.text));
    }

    void decisionsByClassAndKind_data()
    {
        QTest::addColumn<std::optional<qint64>>("cls");
        QTest::addColumn<int>("decision");
        QTest::addColumn<qint64>("storedClass"); // in the decision row, 0 for none
        QTest::addColumn<qint64>("approved");    // regProcessing afterwards
        QTest::addColumn<QString>("status");     // remark of the status-30 row, "" for no row
        QTest::newRow("class and Approved")
            << std::optional<qint64>(2) << int(Approved) << qint64(2) << qint64(2) << "Approved";
        QTest::newRow("class and Rejected")
            << std::optional<qint64>(2) << int(Rejected) << qint64(2) << qint64(2) << "Rejected";
        QTest::newRow("Rejected without a class keeps the recommended class")
            << std::optional<qint64>() << int(Rejected) << qint64(0) << qint64(3) << "Rejected";
        QTest::newRow("Re-Evaluate without a class")
            << std::optional<qint64>() << int(ReEvaluate) << qint64(0) << qint64(3) << "Re-Evaluate";
        // Approved needs the class approved: the decision is recorded, the stage stays open (no
        // status, the recommended class kept), and the save names the application.
        QTest::newRow("Approved without a class stays pending and is named")
            << std::optional<qint64>() << int(Approved) << qint64(0) << qint64(3) << "";
    }
    void decisionsByClassAndKind()
    {
        QFETCH(std::optional<qint64>, cls);
        QFETCH(int, decision);
        QFETCH(qint64, storedClass);
        QFETCH(qint64, approved);
        QFETCH(QString, status);
        const AppKey key = submittedToManagement(1);
        DbError e;
        const BoardSaveOutcome out =
            decide(meeting(MeetingBody::Management, day(5)), {decided(key, cls, decision)}, &e);
        QCOMPARE(out.result, BoardSaveOutcome::Saved);
        QVERIFY(!e);
        QVERIFY(out.undecided.isEmpty() && out.alreadyMoved.isEmpty());
        QCOMPARE(out.approvedWithoutClass, decision == Approved && !cls
                                               ? QStringList{QStringLiteral("Applicant 1 (REF1)")}
                                               : QStringList());
        QCOMPARE(out.statusRows, status.isEmpty() ? 0 : 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet WHERE cpMeetType = 'M'")), 1);
        QCOMPARE(number(QStringLiteral("SELECT COALESCE(nClassApproved, 0) FROM regMBMeetDtls")),
                 storedClass);
        QCOMPARE(number(QStringLiteral("SELECT nDecision FROM regMBMeetDtls")), qint64(decision));
        QCOMPARE(number(QStringLiteral("SELECT nClassApplied FROM regMBMeetDtls")), 2);
        QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regMBMeetDtls")).toString(), QStringLiteral("NA"));
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing")), approved);
        const QDate approvedOn = toDate(sql(QStringLiteral("SELECT dApprovedDate FROM regProcessing")));
        QCOMPARE(approvedOn, cls ? day(5) : QDate());
        QCOMPARE(statusRows(key, 30), status.isEmpty() ? 0 : 1);
        if (!status.isEmpty())
            QCOMPARE(statusRemark(key, 30), status);
    }

    // A row without a decision writes nothing, whatever class it shows, and is named; a save
    // with no decision at all stores no meeting. Once decided, the next save records the stage
    // without a word about applications left alone.
    void aRowWithoutADecisionWritesNothing()
    {
        const AppKey one = submittedToManagement(1);
        const AppKey two = submittedToManagement(2);
        const AppKey three = submittedToManagement(3);
        const Meeting m = meeting(MeetingBody::Management, day(5));
        const QStringList named{QStringLiteral("Applicant 2 (REF2)"), QStringLiteral("Applicant 3 (REF3)")};
        DbError e;
        BoardSaveOutcome out =
            decide(m, {decided(two, 1, NoDecision), decided(three, std::nullopt, NoDecision)}, &e);
        QCOMPARE(out.result, BoardSaveOutcome::Refused);
        QVERIFY(!e);
        QCOMPARE(out.undecided, named);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), 0);

        out = decide(m,
                     {decided(one, 2, Approved), decided(two, 1, NoDecision),
                      decided(three, std::nullopt, NoDecision)},
                     &e);
        QCOMPARE(out.result, BoardSaveOutcome::Saved);
        QCOMPARE(out.undecided, named);
        QCOMPARE(out.statusRows, 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), 1);
        QCOMPARE(number(QStringLiteral("SELECT nCtrId FROM regMBMeetDtls")), 1);
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = 2")), 3);
        QCOMPARE(statusRows(two, 30), 0);
        QCOMPARE(statusRows(three, 30), 0);

        out = decide(m, {decided(one, 2, Approved), decided(two, 1, Rejected)}, &e);
        QCOMPARE(out.result, BoardSaveOutcome::Saved);
        QCOMPARE(out.statusRows, 1);
        QVERIFY(out.alreadyMoved.isEmpty() && out.undecided.isEmpty());
        QCOMPARE(number(QStringLiteral("SELECT nDecision FROM regMBMeetDtls WHERE nCtrId = 2")),
                 qint64(Rejected));
        QCOMPARE(statusRemark(two, 30), QStringLiteral("Rejected"));
        QCOMPARE(statusRows(one, 30), 1);
    }

    // A re-save of a meeting corrects its decisions: it stores them, so it says nothing of
    // applications left as they were.
    void aMeetingSavedAgainUpdatesItsRowsWithoutASecondStatus()
    {
        const AppKey one = submittedToManagement(1);
        const AppKey two = submittedToManagement(2);
        Meeting m = meeting(MeetingBody::Management, day(5));
        QCOMPARE(decide(m, {decided(one, 2, Approved)}).result, BoardSaveOutcome::Saved);
        const qint64 serial = number(QStringLiteral("SELECT npSNo FROM regMBMeetDtls WHERE nCtrId = 1"));

        m.kind = QLatin1Char('G');
        m.details = QStringLiteral("Meeting no. 7, continued");
        const BoardSaveOutcome out =
            decide(m, {decided(one, 3, Rejected, QStringLiteral("late papers")), decided(two, 1, Approved)});
        QCOMPARE(out.result, BoardSaveOutcome::Saved);
        QCOMPARE(out.statusRows, 1);
        QCOMPARE(out.alreadyMoved, QStringList());
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")), 1);
        QCOMPARE(sql(QStringLiteral("SELECT cBMMeetType FROM regMBMeet")).toString(), QStringLiteral("G"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), 2);
        QCOMPARE(number(QStringLiteral("SELECT npSNo FROM regMBMeetDtls WHERE nCtrId = 1")), serial);
        QCOMPARE(number(QStringLiteral("SELECT nDecision FROM regMBMeetDtls WHERE nCtrId = 1")),
                 qint64(Rejected));
        QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regMBMeetDtls WHERE nCtrId = 1")).toString(),
                 QStringLiteral("late papers"));
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = 1")), 3);
        QCOMPARE(statusRows(one, 30), 1);
        QCOMPARE(statusRows(two, 30), 1);
        QVERIFY(number(QStringLiteral("SELECT npSNo FROM regMBMeetDtls WHERE nCtrId = 2")) > serial);
    }

    // An application that has left the stage is left alone: nothing of it is written, no decision
    // row, no class. A row of the meeting saved again is named as left; one the meeting never
    // recorded was listed waiting, so another user has decided it since: the save is refused.
    void anApplicationThatMovedOnIsLeftWhole_data()
    {
        QTest::addColumn<bool>("thisMeeting"); // its decision was recorded by the meeting saved again
        QTest::addColumn<QString>("changed");  // what the row saved changes of the stored decision
        QTest::newRow("decided at another meeting: refused") << false << "decision, class and remark";
        QTest::newRow("decided at this meeting, then submitted to the Board: left")
            << true << "decision, class and remark";
        QTest::newRow("decided at this meeting, moved on, its remark alone changed: left and named")
            << true << "remark";
        QTest::newRow("decided at this meeting, moved on, its class alone changed: left and named")
            << true << "class";
        QTest::newRow("decided at this meeting, moved on, its decision alone changed: left and named")
            << true << "decision";
        QTest::newRow("decided at this meeting, moved on, saved back as it was: left unnamed") << true << "";
    }
    void anApplicationThatMovedOnIsLeftWhole()
    {
        QFETCH(bool, thisMeeting);
        QFETCH(QString, changed);
        const AppKey key = submittedToManagement(1);
        const Meeting first = meeting(MeetingBody::Management, day(5));
        QCOMPARE(decide(first, {decided(key, 2, Approved)}).result, BoardSaveOutcome::Saved);
        if (thisMeeting)
            addStatus(key, 35, day(6));
        const QStringList before = decisionRows();

        const bool all = changed.contains(u',');
        const DecisionRow row =
            decided(key, all || changed == QLatin1String("class") ? 3 : 2,
                    all || changed == QLatin1String("decision") ? Rejected : Approved,
                    all || changed == QLatin1String("remark") ? QStringLiteral("again") : QString());
        DbError e;
        const BoardSaveOutcome out =
            decide(thisMeeting ? first : meeting(MeetingBody::Management, day(7)), {row}, &e);
        QCOMPARE(out.result, thisMeeting ? BoardSaveOutcome::Saved : BoardSaveOutcome::Failed);
        QCOMPARE(out.alreadyMoved,
                 thisMeeting && !changed.isEmpty() ? QStringList{QStringLiteral("REF1")} : QStringList());
        QCOMPARE(e.kind, thisMeeting ? DbErrorKind::None : DbErrorKind::Conflict);
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet WHERE dMeetDate = ?"), {sqlDate(day(7))}),
            0);
        QCOMPARE(out.statusRows, 0);
        QCOMPARE(decisionRows(), before);
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing")), 2);
        QCOMPARE(statusRows(key, 30), 1);
    }

    // A clerk's save given another location's application writes nothing for it, at his location or
    // at its own: no decision row, no class, no status; its own location's decision stays as its
    // clerk stored it, and the save names it.
    void anotherLocationsApplicationGetsNoRowFromThisLocation()
    {
        const AppKey theirs = submittedToManagement(1, QStringLiteral("LOC2"));
        const AppKey mine = submittedToManagement(2);
        const QString theirClerk = clerkOf(QStringLiteral("LOC2"));
        QCOMPARE(DecisionStore(cnVEK(), QStringLiteral("LOC2"), theirClerk)
                     .save(meeting(MeetingBody::Management, day(5)),
                           {decided(theirs, 3, Rejected, QStringLiteral("theirs"))}, kNow)
                     .result,
                 BoardSaveOutcome::Saved);
        clerkOf(QStringLiteral("LOC1"));
        const QStringList before = boardDayRows();
        const BoardSaveOutcome out =
            decide(meeting(MeetingBody::Management, day(5)),
                   {decided(theirs, 2, Approved, QStringLiteral("mine")), decided(mine, 2, Approved)});
        QCOMPARE(out.result, BoardSaveOutcome::Saved);
        QCOMPARE(out.otherLocation, QStringList{QStringLiteral("REF1")});
        QCOMPARE(out.statusRows, 1);
        QCOMPARE(storedRows(QStringLiteral("SELECT cpLocCode, nCtrId, nClassApproved, nDecision, vRemarks"
                                           " FROM regMBMeetDtls ORDER BY npSNo"))
                     .join(u' '),
                 QStringLiteral("LOC2|1|3|2|theirs LOC1|2|2|1|NA"));
        QStringList written = boardDayRows();
        for (const QString& row : before)
            written.removeOne(row);
        // This location's meeting, its decision, its application's class and status 30: nothing else.
        QVERIFY2(written.size() == 4, qPrintable(written.join(u'\n')));
        for (const QString& row : std::as_const(written))
            QVERIFY2(row.startsWith(QStringLiteral("LOC1|")) || row.contains(QStringLiteral("|LOC1|")),
                     qPrintable(row));
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = 1")), 3);
    }

    // Each location finds, saves and letters its own Board meeting of a date, whatever the other
    // location recorded that day and whatever class-less copies of the other's decisions an earlier
    // release left at each: its search shows its own decision once, a save of it as found writes
    // no row and no stamp, a remark typed is stored as typed on its own row alone, and its letter
    // is its own application's.
    void eachLocationWorksOnItsOwnMeetingOfTheDay_data()
    {
        QTest::addColumn<QString>("loc");
        QTest::addColumn<qint64>("ctr"); // its application
        QTest::addColumn<QString>("cls");
        QTest::newRow("the first location") << "LOC1" << qint64(1) << "Class 2";
        QTest::newRow("the second location") << "LOC2" << qint64(2) << "Class 3";
    }
    void eachLocationWorksOnItsOwnMeetingOfTheDay()
    {
        QFETCH(QString, loc);
        QFETCH(qint64, ctr);
        QFETCH(QString, cls);
        QList<AppKey> keys;
        for (const QString& l : {QStringLiteral("LOC1"), QStringLiteral("LOC2")}) {
            const AppKey k = submittedToManagement(keys.size() + 1, l);
            addStatus(k, 30, day(3), 11, l);
            addStatus(k, 35, day(4), 11, l);
            keys << k;
        }
        // The copies an earlier release left, at each location, of the other's decision.
        for (const auto& [serial, at, key] :
             {std::tuple{1, QStringLiteral("LOC1"), keys[1]}, std::tuple{2, QStringLiteral("LOC2"), keys[0]}})
            sql(QStringLiteral("INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId,"
                               " nRegProcID, nClassApplied, nClassApproved, nDecision, vRemarks, vfkUserID)"
                               " VALUES (?, 'B', ?, ?, ?, ?, 2, NULL, 1, 'NA', 'EARLIER')"),
                {at, sqlDate(day(6)), serial, key.ctrId, key.regProcId});
        // Each location decides its own application, the copies left as they were.
        QStringList decisions{QStringLiteral("1|LOC1|2|-|EARLIER"), QStringLiteral("2|LOC2|1|-|EARLIER")};
        for (int i = 0; i < keys.size(); ++i) {
            const QString l = i == 0 ? QStringLiteral("LOC1") : QStringLiteral("LOC2");
            const QString clerk = clerkOf(l);
            DbError e;
            const BoardSaveOutcome out =
                DecisionStore(cnVEK(), l, clerk)
                    .save(meeting(MeetingBody::Board, day(6)), {decided(keys[i], i + 2, Approved)}, kNow, &e);
            QVERIFY2(out.result == BoardSaveOutcome::Saved,
                     qPrintable(l + QStringLiteral(": ") + e.message()));
            decisions << QStringLiteral("%1|%2|%3|%4|%5").arg(i + 3).arg(l).arg(i + 1).arg(i + 2).arg(clerk);
        }
        QCOMPARE(storedRows(QStringLiteral("SELECT npSNo, cpLocCode, nCtrId, nClassApproved, vfkUserID"
                                           " FROM regMBMeetDtls ORDER BY npSNo"))
                     .join(u' '),
                 decisions.join(u' '));
        const AppKey own{ctr, 1};
        const QString clerk = clerkOf(loc);
        DecisionStore store(cnVEK(), loc, clerk);
        StoredMeeting found;
        QVERIFY(store.findMeeting(MeetingBody::Board, day(6), &found));
        QStringList shown;
        for (const StoredDecision& d : std::as_const(found.decisions))
            shown << QStringLiteral("%1 %2").arg(d.row.refNo, d.classDecidedText);
        QCOMPARE(shown.join(QStringLiteral(", ")), QStringLiteral("REF%1 %2").arg(ctr).arg(cls));
        QCOMPARE(found.decisions.at(0).row.key, own);

        ageBoardStamps();
        const QStringList stored = boardDayRows();
        Meeting m = meeting(MeetingBody::Board, day(6));
        m.read = found.read;
        m.meetingRead = found.meetingRead;
        QList<DecisionRow> rows{found.decisions.at(0).row};
        DbError e;
        QCOMPARE(store.save(m, rows, kNow, &e).result, BoardSaveOutcome::Saved);
        QCOMPARE(boardDayRows(), stored);

        QVERIFY(store.findMeeting(MeetingBody::Board, day(6), &found));
        m.read = found.read;
        m.meetingRead = found.meetingRead;
        rows[0].remark = QStringLiteral("  seal checked, O'Brien  ");
        QCOMPARE(store.save(m, rows, kNow, &e).result, BoardSaveOutcome::Saved);
        QCOMPARE(storedRows(QStringLiteral("SELECT cpLocCode, nCtrId, vRemarks FROM regMBMeetDtls"
                                           " WHERE vRemarks <> 'NA'"))
                     .join(u' '),
                 QStringLiteral("%1|%2|seal checked, O'Brien").arg(loc).arg(ctr));
        QStringList written = boardDayRows();
        for (const QString& row : stored)
            written.removeOne(row);
        QVERIFY2(written.size() == 1, qPrintable(written.join(u'\n')));

        int letters = -1;
        QStringList noFees, noClass;
        QVERIFY(store.prepareLetter(day(6), &letters, &noFees, &noClass));
        QCOMPARE(noClass.join(QStringLiteral(", ")), QString());
        QCOMPARE(noFees.join(QStringLiteral(", ")), QString());
        QCOMPARE(letters, 1);
        Connection& program = cnVEK();
        QCOMPARE(sql(QStringLiteral("SELECT vRefNo FROM tmpBrdGenLetter"), {}, &program).toString(),
                 QStringLiteral("REF%1").arg(ctr));
    }

    void aBackdatedOrFailingDecisionSaveWritesNothing_data()
    {
        QTest::addColumn<int>("meetingDay");
        QTest::addColumn<bool>("failSecond");
        QTest::addColumn<int>("result");
        QTest::newRow("meeting before the latest status") << 1 << false << int(BoardSaveOutcome::Refused);
        QTest::newRow("the second status row refused by the server")
            << 5 << true << int(BoardSaveOutcome::Failed);
    }
    void aBackdatedOrFailingDecisionSaveWritesNothing()
    {
        QFETCH(int, meetingDay);
        QFETCH(bool, failSecond);
        QFETCH(int, result);
        const AppKey one = submittedToManagement(1);
        const AppKey two = submittedToManagement(2);
        if (failSecond)
            refuseStatusesOfContractor2();
        DbError e;
        const BoardSaveOutcome out = decide(meeting(MeetingBody::Management, day(meetingDay)),
                                            {decided(one, 1, Approved), decided(two, 1, Approved)}, &e);
        QCOMPARE(int(out.result), result);
        QCOMPARE(bool(e), failSecond);
        if (!failSecond)
            QCOMPARE(out.backdated, (QStringList{QStringLiteral("REF1"), QStringLiteral("REF2")}));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE nClassApproved = 1")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 30")), 0);
    }

    void aStoredMeetingIsFoundWithItsKindDetailsAndDecisions()
    {
        const AppKey one = submittedToManagement(1);
        const AppKey two = submittedToManagement(2);
        QCOMPARE(decide(meeting(MeetingBody::Management, day(5), QLatin1Char('G')),
                        {decided(one, 2, ReEvaluate, QStringLiteral("site visit")),
                         decided(two, std::nullopt, Rejected)})
                     .result,
                 BoardSaveOutcome::Saved);
        // Another location has no meeting of that day: its clerk's search finds none.
        StoredMeeting found;
        QVERIFY(!DecisionStore(cnVEK(), QStringLiteral("LOC9"), QStringLiteral("other"))
                     .findMeeting(MeetingBody::Management, day(5), &found));
        QVERIFY(found.decisions.isEmpty());
        DecisionStore store(cnVEK(), QStringLiteral("LOC1"), QStringLiteral("other"));
        QVERIFY(store.findMeeting(MeetingBody::Management, day(5), &found));
        QCOMPARE(found.kind, QLatin1Char('G'));
        QCOMPARE(found.details, QStringLiteral("Meeting no. 7"));
        QCOMPARE(found.decisions.size(), 2);
        const StoredDecision& first = found.decisions.at(0);
        QCOMPARE(first.row.key, one);
        QCOMPARE(first.row.appName, QStringLiteral("Applicant 1"));
        QCOMPARE(first.typeText, QStringLiteral("Building"));
        QCOMPARE(first.classAppliedText, QStringLiteral("Class 2"));
        QCOMPARE(first.classDecidedText, QStringLiteral("Class 2"));
        QCOMPARE(decisionText(first.row.decision), QStringLiteral("Re-Evaluate"));
        QCOMPARE(first.row.remark, QStringLiteral("site visit"));
        QVERIFY(!found.decisions.at(1).row.classDecided);
        QCOMPARE(found.decisions.at(1).classDecidedText, QString());
        QVERIFY(!store.findMeeting(MeetingBody::Board, day(5), &found));
        QVERIFY(!store.findMeeting(MeetingBody::Management, day(6), &found));
    }

    // Two clerks record one meeting: the second, who read its decisions before the first saved (a
    // decision changed, or the first decisions of a new meeting), is refused and the first one's
    // decisions stay.
    void aMeetingSaveOverAnotherClerksDecisionsIsRefused_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("theirDecision");
        QTest::addColumn<QString>("theirRemark");
        QTest::addColumn<QString>("theirDetails");
        QTest::addColumn<QString>("what"); // the refusal's record
        QTest::newRow("a decision another clerk corrected") << true << int(Approved) << "CLERK1"
                                                            << "Meeting no. 7"
                                                            << "decisions";
        QTest::newRow("two clerks entering the same meeting") << false << int(Approved) << "CLERK1"
                                                              << "Meeting no. 7"
                                                              << "decisions";
        QTest::newRow("the details another clerk corrected, the decisions as they were")
            << true << int(ReEvaluate) << ""
            << "Meeting no. 8"
            << "details";
    }
    void aMeetingSaveOverAnotherClerksDecisionsIsRefused()
    {
        QFETCH(bool, stored);
        QFETCH(int, theirDecision);
        QFETCH(QString, theirRemark);
        QFETCH(QString, theirDetails);
        QFETCH(QString, what);
        const AppKey one = submittedToManagement(1);
        const Meeting m = meeting(MeetingBody::Management, day(5));
        if (stored)
            QCOMPARE(decide(m, {decided(one, 2, ReEvaluate)}).result, BoardSaveOutcome::Saved);
        auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
        DecisionStore mine(cnVEK(), QStringLiteral("LOC1"), clerkId());
        DecisionStore theirs(*clerk1, QStringLiteral("LOC1"), QStringLiteral("CLERK1"));
        StoredMeeting myRead, theirRead;
        QCOMPARE(mine.findMeeting(MeetingBody::Management, day(5), &myRead), stored);
        QCOMPARE(theirs.findMeeting(MeetingBody::Management, day(5), &theirRead), stored);
        QVERIFY(myRead.read.known);
        Meeting their = m;
        their.read = theirRead.read;
        their.meetingRead = theirRead.meetingRead;
        their.details = theirDetails;
        DbError e;
        QCOMPARE(
            theirs.save(their, {decided(one, 2, theirDecision, theirRemark)}, kNow.addSecs(60), &e).result,
            BoardSaveOutcome::Saved);
        const int refusalsBefore = staleRefusals();
        Meeting my = m;
        my.read = myRead.read;
        my.meetingRead = myRead.meetingRead;
        QCOMPARE(mine.save(my, {decided(one, 2, Rejected, QStringLiteral("CLERK2"))}, kNow.addSecs(120), &e)
                     .result,
                 BoardSaveOutcome::Failed);
        QCOMPARE(e.kind, DbErrorKind::Conflict);
        QVERIFY2(e.text.startsWith(QStringLiteral("Another user (CLERK1) saved the %1 of the Management "
                                                  "meeting of ")
                                       .arg(what)),
                 qPrintable(e.text));
        QCOMPARE(staleRefusals(), refusalsBefore + 1);
        QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regMBMeetDtls")).toString(),
                 theirRemark.isEmpty() ? QStringLiteral("NA") : theirRemark);
        QCOMPARE(number(QStringLiteral("SELECT nDecision FROM regMBMeetDtls")), qint64(theirDecision));
        QCOMPARE(sql(QStringLiteral("SELECT vMeetDtls FROM regMBMeet")).toString(), theirDetails);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), 1);
    }

    void theLetterTakesTheApprovedRowsAndNamesThoseWithoutFees()
    {
        // Five applications at the board: approved with class 2 and 3, approved with class 1 (no
        // fee defined), rejected, and approved without a class (its recommended class 3 has its
        // annual fee twice): that one is named for its class, not for fees.
        QList<AppKey> keys;
        for (qint64 id = 1; id <= 5; ++id) {
            const AppKey k = submittedToManagement(id);
            addStatus(k, 30, day(3));
            addStatus(k, 35, day(4));
            keys << k;
        }
        sql(QStringLiteral("INSERT INTO tblFeeMaster (nFeeHdId, nCategoryID, nClassID, nTypeID, nValue)"
                           " VALUES (2, 1, 3, 5, 99)")); // class 3's annual fee twice
        const BoardSaveOutcome out = decide(meeting(MeetingBody::Board, day(6)),
                                            {decided(keys[0], 2, Approved), decided(keys[1], 3, Approved),
                                             decided(keys[2], 1, Approved), decided(keys[3], 2, Rejected),
                                             decided(keys[4], std::nullopt, Approved)});
        QCOMPARE(out.result, BoardSaveOutcome::Saved);
        QCOMPARE(out.statusRows, 4);
        QCOMPARE(out.approvedWithoutClass, QStringList{QStringLiteral("Applicant 5 (REF5)")});
        QCOMPARE(statusRows(keys[4], 40), 0);
        DecisionStore store(cnVEK(), QStringLiteral("LOC1"), clerkId());
        int letters = -1;
        QStringList noFees;
        QStringList noClass;
        QVERIFY(store.prepareLetter(day(6), &letters, &noFees, &noClass));
        QCOMPARE(letters, 1);
        QCOMPARE(noFees, (QStringList{QStringLiteral("REF2"), QStringLiteral("REF3")}));
        QCOMPARE(noClass, QStringList{QStringLiteral("Applicant 5 (REF5)")});
        // The letter's work table is the program's session's own.
        Connection& program = cnVEK();
        QCOMPARE(sql(QStringLiteral("SELECT vRefNo FROM tmpBrdGenLetter"), {}, &program).toString(),
                 QStringLiteral("REF1"));
        QCOMPARE(sql(QStringLiteral("SELECT nRegFees FROM tmpBrdGenLetter"), {}, &program).toDouble(),
                 5000.0);
        QCOMPARE(sql(QStringLiteral("SELECT nAnnualFees FROM tmpBrdGenLetter"), {}, &program).toDouble(),
                 1000.0);
        // Another date has no approved row: the table is emptied.
        QVERIFY(store.prepareLetter(day(7), &letters, &noFees, &noClass));
        QCOMPARE(letters, 0);
        QVERIFY(noFees.isEmpty() && noClass.isEmpty());
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM tmpBrdGenLetter"), {}, &program).toInt(), 0);
    }

    // A Board save writes the reference the application carries when it saves, read under the
    // application's lock, whatever the list showed: another user's Change of Basic Info between the
    // list and the save (at the clerk's location or at another) renames the application, its status
    // takes the new reference, and the save names the rename it met.
    void aBoardSaveRecordsTheReferenceItsApplicationCarriesNow_data()
    {
        QTest::addColumn<bool>("decision"); // Management and Board Entry; else Board Paper Submission
        QTest::addColumn<QString>("renamedAt");
        QTest::newRow("a submission, renamed at its location") << false << "LOC1";
        QTest::newRow("a submission, renamed at another location") << false << "LOC2";
        QTest::newRow("a decision, renamed at its location") << true << "LOC1";
        QTest::newRow("a decision, renamed at another location") << true << "LOC2";
    }
    void aBoardSaveRecordsTheReferenceItsApplicationCarriesNow()
    {
        QFETCH(bool, decision);
        QFETCH(QString, renamedAt);
        const AppKey key =
            decision ? submittedToManagement(1) : addApplication(1, QStringLiteral("Applicant 1"));
        if (!decision)
            addStatus(key, 20, day(1));
        const QString listed = renamable(key);
        const QString carried = changeBasicInfo(key, renamedAt, 3);
        QCOMPARE(carried, QStringLiteral("BClass 3/0001/2026"));
        clerkOf(QStringLiteral("LOC1"));
        DbError e;
        BoardSaveOutcome out;
        if (decision) {
            DecisionRow row = decided(key, 2, Approved);
            row.refNo = listed;
            out = decide(meeting(MeetingBody::Management, day(5)), {row}, &e);
        } else {
            SubmissionRow row = ticked(key);
            row.refNo = listed;
            out = submit(MeetingBody::Management, day(4), {row}, &e);
        }
        QVERIFY2(out.result == BoardSaveOutcome::Saved, qPrintable(e.message()));
        QCOMPARE(out.statusRows, 1);
        QCOMPARE(out.renamed, QStringList{listed + QStringLiteral(" (now ") + carried + u')'});
        QCOMPARE(storedRows(QStringLiteral("SELECT vDocRefNo FROM regAppStatuses WHERE npCtrId = 1 AND "
                                           "npStatusCode = ?"),
                            {decision ? 30 : 25}),
                 QStringList{carried});
        // A list read after the rename names nothing.
        const AppKey next =
            decision ? submittedToManagement(2) : addApplication(2, QStringLiteral("Applicant 2"));
        if (!decision)
            addStatus(next, 20, day(1));
        out = decision ? decide(meeting(MeetingBody::Management, day(6)), {decided(next, 2, Approved)}, &e)
                       : submit(MeetingBody::Management, day(4), {ticked(next)}, &e);
        QVERIFY2(out.result == BoardSaveOutcome::Saved, qPrintable(e.message()));
        QCOMPARE(out.renamed, QStringList());
    }

    // A meeting's save writes an application's class and approval date only from a decision the clerk
    // changed: the Board approved the registered firm in class 3, Change of Basic Info (at its location
    // or at another) then gave it class 2 (application, register and reference), and the clerk who had
    // opened the meeting before saves it back as it was, or with a remark alone: the application keeps
    // class 2, its date and its stamp. A class the clerk changes is written, and so is the decision's
    // class when the clerk changes the decision alone.
    void anUnchangedDecisionLeavesTheApplicationAsItStands_data()
    {
        QTest::addColumn<QString>("renamedAt");
        QTest::addColumn<QString>("change");  // what the clerk changes of the decision shown
        QTest::addColumn<qint64>("approved"); // the application's class afterwards
        QTest::newRow("at its location, saved as it was") << "LOC1"
                                                          << "" << qint64(2);
        QTest::newRow("at another location, saved as it was") << "LOC2"
                                                              << "" << qint64(2);
        QTest::newRow("at another location, a remark alone") << "LOC2"
                                                             << "remark" << qint64(2);
        QTest::newRow("at another location, the class changed") << "LOC2"
                                                                << "class" << qint64(1);
        QTest::newRow("at another location, the decision changed alone") << "LOC2"
                                                                         << "decision" << qint64(3);
    }
    void anUnchangedDecisionLeavesTheApplicationAsItStands()
    {
        QFETCH(QString, renamedAt);
        QFETCH(QString, change);
        QFETCH(qint64, approved);
        const AppKey key = submittedToManagement(1);
        addStatus(key, 30, day(3));
        addStatus(key, 35, day(4));
        renamable(key);
        QCOMPARE(decide(meeting(MeetingBody::Board, day(5)), {decided(key, 3, Approved)}).result,
                 BoardSaveOutcome::Saved);
        sql(QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId,"
                           " nfkClassId, nfkCategoryId, bActive, dYearOfReg) VALUES ('LOC1', 'REG-1', 1,"
                           " 'Applicant 1', 5, 3, 1, 1, ?)"),
            {sqlDate(day(5))});
        // The clerk opens the meeting; meanwhile the class is changed.
        DecisionStore store(cnVEK(), QStringLiteral("LOC1"), clerkId());
        StoredMeeting found;
        QVERIFY(store.findMeeting(MeetingBody::Board, day(5), &found));
        QCOMPARE(found.decisions.size(), 1);
        QCOMPARE(changeBasicInfo(key, renamedAt, 2, 2, QStringLiteral("REG-1")),
                 QStringLiteral("BClass 2/0001/2026"));
        const QString application = QStringLiteral("SELECT nClassApproved, dApprovedDate, vfkUserId, "
                                                   "dLast_Update_Date FROM regProcessing WHERE npCtrId = 1");
        const QStringList changed = storedRows(application);
        QVERIFY2(changed.value(0).startsWith(QStringLiteral("2|")), qPrintable(changed.join(u' ')));

        clerkOf(QStringLiteral("LOC1"));
        Meeting m = meeting(MeetingBody::Board, day(5));
        m.kind = found.kind;
        m.details = found.details;
        m.read = found.read;
        m.meetingRead = found.meetingRead;
        DecisionRow row = found.decisions.at(0).row;
        if (change == QLatin1String("remark"))
            row.remark = QStringLiteral("seal checked");
        else if (change == QLatin1String("class"))
            row.classDecided = 1;
        else if (change == QLatin1String("decision"))
            row.decision = Rejected;
        DbError e;
        const BoardSaveOutcome out =
            DecisionStore(cnVEK(), QStringLiteral("LOC1"), clerkId()).save(m, {row}, kNow, &e);
        QVERIFY2(out.result == BoardSaveOutcome::Saved, qPrintable(e.message()));
        QCOMPARE(out.statusRows, 0);
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = 1")),
                 approved);
        if (change.isEmpty() || change == QLatin1String("remark"))
            QCOMPARE(storedRows(application), changed);
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regMBMeetDtls")),
                 change == QLatin1String("class") ? 1 : 3);
    }

    // Four clerks submitting one application from lists that showed it waiting: one lands, and the
    // others are told that another user saved its status.
    void twoClerksSubmittingOneApplicationLeaveOneRow()
    {
        const AppKey key = addApplication(1, QStringLiteral("Shared"));
        addStatus(key, 20, day(1));
        const QStringList errors = atOnce(4, [&](Connection& cn) {
            DbError e;
            const BoardSaveOutcome out = submit(MeetingBody::Management, day(4), {ticked(key)}, &e, cn);
            return out.result == BoardSaveOutcome::Saved ? QString() : e.message();
        });
        QCOMPARE(errors.size(), 3);
        for (const QString& error : errors)
            QVERIFY2(
                error.contains(QStringLiteral("Another user (%1) saved the status of REF1").arg(clerkId())),
                qPrintable(error));
        QCOMPARE(statusRows(key, 25), 1);
    }

    void twoClerksSavingOneMeetingLeaveOneRowEach()
    {
        QList<DecisionRow> rows;
        for (qint64 id = 1; id <= 5; ++id)
            rows << decided(submittedToManagement(id), 2, Approved);
        const QStringList errors = atOnce(4, [&](Connection& cn) {
            DbError e;
            const BoardSaveOutcome out = decide(meeting(MeetingBody::Management, day(5)), rows, &e, cn);
            return out.result == BoardSaveOutcome::Saved ? QString() : e.message();
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")), 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), 5);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npSNo) FROM regMBMeetDtls")), 5);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 30")), 5);
    }
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestBoardSaves::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_boardsaves"));
}

VEK_TEST_MAIN(TestBoardSaves)
#include "tst_boardsaves.moc"
