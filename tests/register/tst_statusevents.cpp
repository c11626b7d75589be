// The status events of registered contractors and temporary registrations: the active-flag rule,
// the saves of the store and of the windows, and saves of several users at once.

#include "StatusFixture.h"
#include "UserSessions.h"

#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/Transaction.h"
#include "shell/Session.h"

#include <QThread>

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

namespace {

const QString kLoc = QStringLiteral("LOC1");

// `count` contractors, registered or temporary registrations (type-13 applications) at the
// location, numbered `prefix`000 on with the ids from `firstId` on, and a new event's row for each.
QList<StatusEventRow> contractorsToSave(bool temporary, const QString& prefix, qint64 firstId, int count)
{
    QList<StatusEventRow> rows;
    for (int i = 0; i < count; ++i) {
        const QString number = prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        if (temporary)
            addApplication(kLoc, firstId + i, 1, number, 13);
        else
            addContractor(number, firstId + i, QStringLiteral("Firm ") + number);
        StatusEventRow r;
        r.gridRow = i;
        r.ctrId = firstId + i;
        r.regNo = number;
        r.remarks = QStringLiteral("board decision");
        rows << r;
    }
    return rows;
}

StatusEventRow newRow(const QString& regNo, qint64 ctrId, const QString& remarks = QStringLiteral("reason"))
{
    StatusEventRow r;
    r.gridRow = 0;
    r.ctrId = ctrId;
    r.regNo = regNo;
    r.remarks = remarks;
    return r;
}

qint64 eventKey(const QString& regNo, int kind, const QDate& date)
{
    return number(QStringLiteral("SELECT npCtrStatusSno FROM regCtrStatuses WHERE vpRegNoId = ? AND "
                                 "npCtrStatusID = ? AND dStatus_date = ?"),
                  {regNo, kind, date});
}

} // namespace

class TestStatusEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        m_userId = signInAsAClerk(kLoc, QStringLiteral("clerk"));
        seedCodes();
    }

    void latestEventRule_data();
    void latestEventRule();
    void activeFlagFollowsTheLatestEvent_data();
    void activeFlagFollowsTheLatestEvent();
    void windowSaves_data();
    void windowSaves();
    void aRefusedSecondInsertWritesNothingAndKeepsTheGrid();
    void addRowPicksIntoANewRowNeverIntoTheStoredEvent();
    void enterInThePickListChoosesTheHighlightedContractor();
    void aPickThatNoLongerMatchesIsRefused_data();
    void aPickThatNoLongerMatchesIsRefused();
    void aContractorWhoLeftTheRegisterMeanwhileRefusesTheSave_data();
    void aContractorWhoLeftTheRegisterMeanwhileRefusesTheSave();
    void reinstatementListsOnlyContractorsAnEventMadeInactive();
    void temporaryWindowListsTemporaryRegistrationsOnly();
    void concurrentClerksRecordOneEventEach();
    void aStaleWriteOfAnEventIsOneBoxNamingItAndReadsAgainOnlyWhenAsked_data();
    void aStaleWriteOfAnEventIsOneBoxNamingItAndReadsAgainOnlyWhenAsked();
    void aSaveOfManyContractorsLands_data();
    void aSaveOfManyContractorsLands();
    void twoClerksSavingEventsOfOneContractorGoInTurn_data();
    void twoClerksSavingEventsOfOneContractorGoInTurn();
    void aClerksOwnSessionTakesNoMoreNamedLocksThanTheBound_data();
    void aClerksOwnSessionTakesNoMoreNamedLocksThanTheBound();

private:
    // The user the program is signed in as: the stamp of what the tests save through its stores.
    QString m_userId;
};

// ---- the rule ------------------------------------------------------------------------------------

void TestStatusEvents::latestEventRule_data()
{
    QTest::addColumn<QList<DatedStatus>>("events");
    QTest::addColumn<int>("flag");
    QTest::newRow("no event: active") << QList<DatedStatus>{} << 1;
    QTest::newRow("suspension") << QList<DatedStatus>{{kDay1, 15}} << 0;
    QTest::newRow("reinstated later") << QList<DatedStatus>{{kDay1, 15}, {kDay2, 20}} << 1;
    QTest::newRow("suspended again later") << QList<DatedStatus>{{kDay2, 15}, {kDay1, 20}} << 0;
    QTest::newRow("one day: the higher code") << QList<DatedStatus>{{kDay1, 20}, {kDay1, 15}} << 1;
    QTest::newRow("one day: deletion over reinstatement")
        << QList<DatedStatus>{{kDay1, 20}, {kDay1, 30}} << 0;
    QTest::newRow("voluntary deletion") << QList<DatedStatus>{{kDay1, 25}} << 0;
}

void TestStatusEvents::latestEventRule()
{
    QFETCH(QList<DatedStatus>, events);
    QFETCH(int, flag);
    QCOMPARE(activeFlagAfter(latestStatusCode(events)), flag);
}

// ---- bActive through the store -------------------------------------------------------------------

void TestStatusEvents::activeFlagFollowsTheLatestEvent_data()
{
    // Steps: "add K dN", "edit K dN" (new remarks), "del K dN"; on contractor R1, whose namesake R2
    // is never touched. `temporary` runs the steps through the temporary source.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<int>("flag");
    QTest::newRow("a suspension") << QStringList{"add 15 d1"} << false << 0;
    QTest::newRow("suspension then reinstatement") << QStringList{"add 15 d1", "add 20 d2"} << false << 1;
    QTest::newRow("both on one day") << QStringList{"add 15 d1", "add 20 d1"} << false << 1;
    QTest::newRow("a reinstatement alone") << QStringList{"add 20 d1"} << false << 1;
    QTest::newRow("a deletion") << QStringList{"add 30 d1"} << false << 0;
    QTest::newRow("the only suspension deleted") << QStringList{"add 15 d1", "del 15 d1"} << false << 1;
    QTest::newRow("an old suspension edited after a reinstatement")
        << QStringList{"add 15 d1", "add 20 d2", "edit 15 d1"} << false << 1;
    QTest::newRow("the temporary window never writes the register")
        << QStringList{"add 15 d1", "add 30 d2"} << true << 1;
}

void TestStatusEvents::activeFlagFollowsTheLatestEvent()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, temporary);
    QFETCH(int, flag);
    // Namesakes: one name, two contractors. The temporary registration carries R1 as its number.
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Same Name"));
    addContractor(QStringLiteral("R2"), 2, QStringLiteral("Same Name"));
    if (temporary)
        addApplication(kLoc, 1, 1, QStringLiteral("R1"), 13);
    StatusEventStore store(cnVEK(), temporary ? EventSource::Temporary : EventSource::Registered);
    for (const QString& step : std::as_const(steps)) {
        const QStringList p = step.split(u' ');
        const int kind = p.at(1).toInt();
        const QDate date = p.at(2) == QLatin1String("d1") ? kDay1 : kDay2;
        QList<StatusEventRow> rows;
        QList<QVariantMap> deleted;
        const EventSource source = temporary ? EventSource::Temporary : EventSource::Registered;
        if (p.at(0) == QLatin1String("add")) {
            rows << newRow(QStringLiteral("R1"), 1);
        } else {
            const qint64 key = eventKey(QStringLiteral("R1"), kind, date);
            QVERIFY(key > 0);
            if (p.at(0) == QLatin1String("del")) {
                deleted << listedEvent(source, key);
            } else {
                StatusEventRow r = newRow(QStringLiteral("R1"), 1, QStringLiteral("edited"));
                r.key = key;
                r.storedCtrId = 1;
                r.storedRegNo = QStringLiteral("R1");
                r.read = listedEvent(source, key);
                rows << r;
            }
        }
        DbError e;
        QVERIFY2(store.save(kind, date, rows, deleted, kLoc, m_userId, &e), qPrintable(e.text));
    }
    QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(flag));
    QCOMPARE(activeFlag(QStringLiteral("R2")), qint64(1));
    // An edit keeps its event's day: the suspension of day 1 is not moved.
    if (steps.contains(QStringLiteral("edit 15 d1")))
        QCOMPARE(eventCount(QStringLiteral("npCtrStatusID = 15 AND dStatus_date = ? AND VRemarks = 'edited'"),
                            {kDay1}),
                 qint64(1));
}

// ---- saves through the window --------------------------------------------------------------------

void TestStatusEvents::windowSaves_data()
{
    QTest::addColumn<QString>("scenario");
    for (const char* s : {"new event", "the same again", "an edited event beside a second of its kind",
                          "a typed row", "another location's row", "pending deletions", "cancel",
                          "kind change with unsaved rows", "date change with unsaved rows"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void TestStatusEvents::windowSaves()
{
    QFETCH(QString, scenario);
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    addContractor(QStringLiteral("R2"), 2, QStringLiteral("Beta Works"));
    addContractor(QStringLiteral("R3"), 3, QStringLiteral("Gamma Works"), QStringLiteral("LOC2"));
    Messages messages;
    frmCntrctDRS window;
    window.show();
    StatusDriver d(&window);
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("SUSPENDED"));
    QCOMPARE(d.records(), 0);
    // Lists the suspensions again, as choosing the kind anew does.
    const auto relist = [&] {
        d.chooseKind(QStringLiteral("DELETION"));
        d.chooseKind(QStringLiteral("SUSPENDED"));
    };

    if (scenario == QLatin1String("new event") || scenario == QLatin1String("the same again")) {
        if (scenario == QLatin1String("the same again"))
            addEvent(QStringLiteral("R1"), 1, 15, kDay1, kLoc);
        d.click("cmdNew");
        QVERIFY(d.pick(d.records(), QStringLiteral("R1")));
        const int row = d.records() - 1;
        QCOMPARE(d.text(row, "vCtrName"), QStringLiteral("Alpha Works"));
        QCOMPARE(d.text(row, "vClassDesc"), QStringLiteral("Four"));
        QCOMPARE(d.text(row, "npCtrId"), QStringLiteral("1"));
        QVERIFY(d.type(row, "VRemarks", QStringLiteral("  unpaid fees  ")));
        messages.clear();
        d.click("cmdSave");
        if (scenario == QLatin1String("new event")) {
            QCOMPARE(messages.last().text, gridmaster::kSaved);
            QCOMPARE(
                eventCount(QStringLiteral("vpRegNoId = 'R1' AND npCtrStatusID = 15 AND dStatus_date = ? AND "
                                          "VRemarks = 'unpaid fees' AND vDocRefNo = 'NA' AND nAmount = 0 AND "
                                          "vfkUserId = ? AND cpLocCode = 'LOC1'"),
                           {kDay1, gstrUserId}),
                qint64(1));
            QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(0));
            // Read again: the saved row has its key, and a second Save inserts nothing.
            QCOMPARE(d.records(), 1);
            d.click("cmdEdit");
            d.click("cmdSave");
            QCOMPARE(eventCount(), qint64(1));
        } else {
            QCOMPARE(messages.last().text, statustext::kDuplicate.arg(1).arg(QStringLiteral("R1")));
            QCOMPARE(eventCount(), qint64(1));
            QCOMPARE(window.state(), EditMode::Adding);
        }
        return;
    }
    if (scenario == QLatin1String("an edited event beside a second of its kind")) {
        // A first suspension on day 2 before, the listed one on day 1.
        addEvent(QStringLiteral("R1"), 1, 15, kDay2, kLoc, QStringLiteral("first"));
        addEvent(QStringLiteral("R1"), 1, 15, kDay1, kLoc, QStringLiteral("second"));
        relist();
        QCOMPARE(d.records(), 1);
        d.click("cmdEdit");
        QVERIFY(d.type(0, "VRemarks", QStringLiteral("corrected")));
        d.click("cmdSave");
        QCOMPARE(messages.last().text, gridmaster::kSaved);
        QCOMPARE(eventCount(QStringLiteral("dStatus_date = ? AND VRemarks = 'corrected'"), {kDay1}),
                 qint64(1));
        QCOMPARE(eventCount(QStringLiteral("dStatus_date = ? AND VRemarks = 'first'"), {kDay2}), qint64(1));
        QCOMPARE(eventCount(), qint64(2));
        return;
    }
    if (scenario == QLatin1String("a typed row")) {
        d.click("cmdNew");
        QVERIFY(!d.editable(d.records(), "vpRegNoId"));
        QVERIFY(d.type(d.records(), "VRemarks", QStringLiteral("no contractor")));
        messages.clear();
        d.click("cmdSave");
        QCOMPARE(messages.last().text, statustext::kNoContractor.arg(1));
        QCOMPARE(eventCount(), qint64(0));
        QCOMPARE(window.state(), EditMode::Adding);
        return;
    }
    if (scenario == QLatin1String("another location's row")) {
        addEvent(QStringLiteral("R3"), 3, 15, kDay1, QStringLiteral("LOC2"), QStringLiteral("theirs"));
        addEvent(QStringLiteral("R1"), 1, 15, kDay1, kLoc, QStringLiteral("ours"));
        relist();
        QCOMPARE(d.records(), 2);
        const int theirs = d.rowOf(QStringLiteral("R3"));
        d.click("cmdEdit");
        QVERIFY(!d.editable(theirs, "VRemarks"));
        QVERIFY(d.editable(d.rowOf(QStringLiteral("R1")), "VRemarks"));
        QVERIFY(!d.type(theirs, "VRemarks", QStringLiteral("copied")));
        d.click("cmdCancel");
        d.makeCurrent(theirs);
        d.click("cmdDelete");
        QCOMPARE(messages.last().text, statustext::kOtherLocation);
        QCOMPARE(d.records(), 2);
        QCOMPARE(eventCount(QStringLiteral("cpLocCode = 'LOC1' AND vpRegNoId = 'R3'")), qint64(0));
        QCOMPARE(eventCount(), qint64(2));
        return;
    }
    if (scenario == QLatin1String("pending deletions") || scenario == QLatin1String("cancel")) {
        addEvent(QStringLiteral("R1"), 1, 15, kDay1);
        addEvent(QStringLiteral("R2"), 2, 15, kDay1);
        sql(QStringLiteral("UPDATE regContractors SET bActive = 0"));
        relist();
        QCOMPARE(d.records(), 2);
        for (int i = 0; i < 2; ++i) {
            d.makeCurrent(0);
            messages.answer(vb::Yes);
            d.click("cmdDelete");
        }
        QCOMPARE(d.records(), 0);
        if (scenario == QLatin1String("cancel")) {
            d.click("cmdCancel");
            QCOMPARE(d.records(), 2);
            // A later deletion save carries out only what was marked after the Cancel.
            d.makeCurrent(d.rowOf(QStringLiteral("R2")));
            messages.answer(vb::Yes);
            d.click("cmdDelete");
            d.click("cmdSave");
            QCOMPARE(eventCount(), qint64(1));
            QCOMPARE(eventCount(QStringLiteral("vpRegNoId = 'R1'")), qint64(1));
            QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(0));
            QCOMPARE(activeFlag(QStringLiteral("R2")), qint64(1));
            return;
        }
        d.click("cmdSave");
        QCOMPARE(messages.last().text, gridmaster::kSaved);
        QCOMPARE(eventCount(), qint64(0));
        QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(1));
        QCOMPARE(activeFlag(QStringLiteral("R2")), qint64(1));
        return;
    }
    // A change of kind or date with an unsaved row asks; No keeps the choice and the row, Yes
    // lists the other kind or day.
    addEvent(QStringLiteral("R2"), 2, 30, kDay1);
    addEvent(QStringLiteral("R2"), 2, 15, kDay2);
    d.click("cmdNew");
    QVERIFY(d.pick(d.records(), QStringLiteral("R1")));
    const bool kind = scenario == QLatin1String("kind change with unsaved rows");
    messages.clear();
    messages.answer(vb::No);
    kind ? d.chooseKind(QStringLiteral("DELETION")) : d.chooseDate(kDay2);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, gridmaster::kDiscardChanges);
    QCOMPARE(window.cmbTransType->currentText(), QStringLiteral("SUSPENDED"));
    QCOMPARE(window.dtpCtrStatusDt->date(), kDay1);
    QCOMPARE(d.records(), 1);
    messages.answer(vb::Yes);
    kind ? d.chooseKind(QStringLiteral("DELETION")) : d.chooseDate(kDay2);
    QCOMPARE(d.records(), 1);
    QCOMPARE(d.text(0, "vpRegNoId"), QStringLiteral("R2"));
    QCOMPARE(d.text(0, "npCtrStatusID"), kind ? QStringLiteral("30") : QStringLiteral("15"));
    d.click("cmdSave");
    QCOMPARE(eventCount(), qint64(2));
}

void TestStatusEvents::aRefusedSecondInsertWritesNothingAndKeepsTheGrid()
{
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    addContractor(QStringLiteral("R2"), 2, QStringLiteral("Beta Works"));
    refuseRows(QStringLiteral("regCtrStatuses"), QStringLiteral("npCtrId"), 2);
    Messages messages;
    frmCntrctDRS window;
    window.show();
    StatusDriver d(&window);
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("DELETION"));
    d.click("cmdNew");
    QVERIFY(d.pick(d.records(), QStringLiteral("R1")));
    QVERIFY(d.pick(d.records(), QStringLiteral("R2")));
    QCOMPARE(d.records(), 2);
    d.click("cmdSave");
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(eventCount(), qint64(0));
    QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(1));
    QCOMPARE(activeFlag(QStringLiteral("R2")), qint64(1));
    QCOMPARE(d.records(), 2);
    QCOMPARE(window.state(), EditMode::Adding);
    QCOMPARE(d.commandButtons(), QStringLiteral("10011"));
}

void TestStatusEvents::aPickThatNoLongerMatchesIsRefused_data()
{
    // Two rows are saved: R1 (contractor 1, always sound) and the picked `regNo`/`ctrId` as row 2,
    // after `change` altered what the pick was read from.
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QString>("regNo");
    QTest::addColumn<qint64>("ctrId");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refused");
    QTest::newRow("register: unchanged, typed in other case") << false << "r2 " << qint64(2) << "" << false;
    QTest::newRow("register: number now another contractor's")
        << false << "R2" << qint64(2) << "UPDATE regContractors SET npCtrId = 9 WHERE vpRegNoId = 'R2'"
        << true;
    QTest::newRow("register: moved to another location")
        << false << "R2" << qint64(2) << "UPDATE regContractors SET cpLocCode = 'LOC2' WHERE vpRegNoId = 'R2'"
        << true;
    QTest::newRow("register: renumbered")
        << false << "R2" << qint64(2) << "UPDATE regContractors SET vpRegNoId = 'R2X' WHERE vpRegNoId = 'R2'"
        << true;
    QTest::newRow("register: removed")
        << false << "R2" << qint64(2) << "DELETE FROM regContractors WHERE vpRegNoId = 'R2'" << true;
    QTest::newRow("temporary: unchanged") << true << "T2" << qint64(2) << "" << false;
    QTest::newRow("temporary: no longer a temporary application")
        << true << "T2" << qint64(2) << "UPDATE regProcessing SET npApplTypeId = 11 WHERE vCtrRefNo = 'T2'"
        << true;
    QTest::newRow("temporary: another contractor's reference")
        << true << "T2" << qint64(2) << "UPDATE regProcessing SET npCtrId = 9 WHERE vCtrRefNo = 'T2'" << true;
    QTest::newRow("temporary: at another location")
        << true << "T2" << qint64(2) << "UPDATE regProcessing SET cpLocCode = 'LOC2' WHERE vCtrRefNo = 'T2'"
        << true;
}

void TestStatusEvents::aPickThatNoLongerMatchesIsRefused()
{
    QFETCH(bool, temporary);
    QFETCH(QString, regNo);
    QFETCH(qint64, ctrId);
    QFETCH(QString, change);
    QFETCH(bool, refused);
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    addContractor(QStringLiteral("R2"), 2, QStringLiteral("Beta Works"));
    addApplication(kLoc, 1, 1, QStringLiteral("T1"), 13);
    addApplication(kLoc, 2, 1, QStringLiteral("T2"), 13);
    if (!change.isEmpty())
        sql(change);
    StatusEventRow first = newRow(temporary ? QStringLiteral("T1") : QStringLiteral("R1"), 1);
    StatusEventRow second = newRow(regNo, ctrId);
    second.gridRow = 1;
    StatusEventStore store(cnVEK(), temporary ? EventSource::Temporary : EventSource::Registered);
    DbError e;
    int failedRow = -1;
    const bool saved = store.save(15, kDay1, {first, second}, {}, kLoc, m_userId, &e, &failedRow);
    QCOMPARE(saved, !refused);
    if (!refused) {
        QCOMPARE(eventCount(), qint64(2));
        return;
    }
    QCOMPARE(e.kind, DbErrorKind::Invalid);
    QCOMPARE(failedRow, 1);
    QCOMPARE(e.text, (temporary ? statustext::kNoLongerApplied : statustext::kNoLongerRegistered)
                         .arg(2)
                         .arg(regNo.trimmed()));
    // The sound first row is not written either, nor is any active flag changed.
    QCOMPARE(eventCount(), qint64(0));
    QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(1));
}

// The list showed R2's suspension; meanwhile another user gave R2 another number, or removed him from
// the register. A save that touches R2 only through that listed event (its row picked for R1, or the
// event deleted) would set the active flag of a register row that no longer carries the number: it is
// refused as a Conflict naming R2, and nothing is written.
void TestStatusEvents::aContractorWhoLeftTheRegisterMeanwhileRefusesTheSave_data()
{
    QTest::addColumn<bool>("deletes"); // the listed event is deleted, else picked for R1
    QTest::addColumn<QString>("change");
    const QString renumbered =
        QStringLiteral("UPDATE regContractors SET vpRegNoId = 'R2X' WHERE vpRegNoId = 'R2'");
    const QString removed = QStringLiteral("DELETE FROM regContractors WHERE vpRegNoId = 'R2'");
    QTest::newRow("picked for another contractor, the former one renumbered") << false << renumbered;
    QTest::newRow("picked for another contractor, the former one removed") << false << removed;
    QTest::newRow("deleted, its contractor removed") << true << removed;
}

void TestStatusEvents::aContractorWhoLeftTheRegisterMeanwhileRefusesTheSave()
{
    QFETCH(bool, deletes);
    QFETCH(QString, change);
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    addContractor(QStringLiteral("R2"), 2, QStringLiteral("Beta Works"), kLoc, 0);
    const qint64 key = addEvent(QStringLiteral("R2"), 2, 15, kDay1);
    const QVariantMap listed = listedEvent(EventSource::Registered, key);
    QVERIFY(!listed.isEmpty());
    sql(change);
    QList<StatusEventRow> rows;
    QList<QVariantMap> deleted;
    if (deletes) {
        deleted << listed;
    } else {
        StatusEventRow r = newRow(QStringLiteral("R1"), 1);
        r.key = key;
        r.storedCtrId = 2;
        r.storedRegNo = QStringLiteral("R2");
        r.read = listed;
        rows << r;
    }
    const qint64 before = eventCount();
    DbError e;
    QVERIFY(!StatusEventStore(cnVEK(), EventSource::Registered)
                 .save(15, kDay1, rows, deleted, kLoc, m_userId, &e));
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    QCOMPARE(e.text, statustext::kGoneFromRegister.arg(QStringLiteral("R2")));
    QCOMPARE(eventCount(), before);
    QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(1));
}

void TestStatusEvents::addRowPicksIntoANewRowNeverIntoTheStoredEvent()
{
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    addContractor(QStringLiteral("R2"), 2, QStringLiteral("Beta Works"));
    addEvent(QStringLiteral("R1"), 1, 15, kDay1, kLoc, QStringLiteral("stored"));
    Messages messages;
    frmCntrctDRS window;
    window.show();
    StatusDriver d(&window);
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("SUSPENDED"));
    QCOMPARE(d.records(), 1);
    d.makeCurrent(0);

    // Add Row, then the list of the current cell, as F4 or its button opens it.
    d.click("cmdNew");
    {
        Dialogs dialogs;
        answerPick(dialogs, QStringLiteral("R2"));
        QVERIFY(window.grid()->pressCurrentButton());
    }
    QCOMPARE(d.records(), 2);
    QCOMPARE(d.text(0, "vpRegNoId"), QStringLiteral("R1"));
    QCOMPARE(d.text(1, "vpRegNoId"), QStringLiteral("R2"));
    QVERIFY(d.type(1, "VRemarks", QStringLiteral("late")));
    d.click("cmdSave");
    QCOMPARE(messages.last().text, gridmaster::kSaved);
    QCOMPARE(eventCount(QStringLiteral("vpRegNoId = 'R1' AND VRemarks = 'stored'")), qint64(1));
    QCOMPARE(eventCount(QStringLiteral("vpRegNoId = 'R2' AND VRemarks = 'late' AND npCtrStatusID = 15")),
             qint64(1));
    QCOMPARE(eventCount(), qint64(2));
}

void TestStatusEvents::enterInThePickListChoosesTheHighlightedContractor()
{
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    addContractor(QStringLiteral("R2"), 2, QStringLiteral("Beta Works"));
    Messages messages;
    frmCntrctDRS window;
    window.show();
    StatusDriver d(&window);
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("SUSPENDED"));
    d.click("cmdNew");

    int highlighted = -1;
    Dialogs dialogs;
    dialogs.then([&](QDialog* dialog) -> int {
        auto* lov = qobject_cast<frmLOV*>(dialog);
        if (!lov)
            return QDialog::Rejected;
        FlexGrid* g = lov->ListOfValues1->msfLOV;
        lov->ListOfValues1->loadAll();
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, 0) == QLatin1String("R2"))
                highlighted = r;
        g->setCurrentCell(highlighted, 0);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->close();
        return dialog->result();
    });
    QVERIFY(d.model()->pressButton(d.records(), QStringLiteral("vCtrName"), &window));
    QCOMPARE(dialogs.shown(), 1);
    QVERIFY(highlighted > 1); // not the list's first row
    QCOMPARE(d.records(), 1);
    QCOMPARE(d.text(0, "vpRegNoId"), QStringLiteral("R2"));
    QCOMPARE(d.text(0, "vCtrName"), QStringLiteral("Beta Works"));
}

void TestStatusEvents::reinstatementListsOnlyContractorsAnEventMadeInactive()
{
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    addContractor(QStringLiteral("R2"), 2, QStringLiteral("Beta Works"));
    addContractor(QStringLiteral("R4"), 4, QStringLiteral("Idle Works"), kLoc, 0); // inactive, no event
    Messages messages;
    frmCntrctDRS window;
    window.show();
    StatusDriver d(&window);
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("SUSPENDED"));
    d.click("cmdNew");
    QStringList offered;
    QVERIFY(d.pick(d.records(), QStringLiteral("R1"), &offered));
    QCOMPARE(offered, (QStringList{QStringLiteral("R1"), QStringLiteral("R2")}));
    d.click("cmdSave");
    QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(0));

    d.chooseDate(kDay2);
    d.chooseKind(QStringLiteral("Re-INSTATED"));
    d.click("cmdNew");
    offered.clear();
    QVERIFY(d.pick(d.records(), QStringLiteral("R1"), &offered));
    QCOMPARE(offered, QStringList{QStringLiteral("R1")});
    d.click("cmdSave");
    QCOMPARE(messages.last().text, gridmaster::kSaved);
    QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(1));
}

void TestStatusEvents::temporaryWindowListsTemporaryRegistrationsOnly()
{
    // A suspended registered contractor whose upgrading carries his number as its reference.
    addContractor(QStringLiteral("R1"), 1, QStringLiteral("Alpha Works"));
    addApplication(kLoc, 1, 2, QStringLiteral("R1"), 12);
    addEvent(QStringLiteral("R1"), 1, 15, kDay1);
    // A temporary registration of the location.
    addApplication(kLoc, 9, 1, QStringLiteral("TMP/1"), 13);
    Messages messages;
    frmTempRegCtrDel window;
    window.show();
    StatusDriver d(&window);
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("SUSPENDED"));
    QCOMPARE(d.records(), 0);

    d.click("cmdNew");
    QStringList offered;
    QVERIFY(d.pick(d.records(), QStringLiteral("TMP/1"), &offered));
    QCOMPARE(offered, QStringList{QStringLiteral("TMP/1")});
    QCOMPARE(d.text(0, "vCtrName"), QStringLiteral("Acme Builders"));
    QCOMPARE(d.text(0, "vClassDesc"), QStringLiteral("Four"));
    QCOMPARE(d.text(0, "npCtrId"), QStringLiteral("9"));
    d.click("cmdSave");
    QCOMPARE(messages.last().text, gridmaster::kSaved);
    QCOMPARE(d.records(), 1);
    QCOMPARE(eventCount(QStringLiteral("vpRegNoId = 'TMP/1' AND npCtrId = 9")), qint64(1));
    QCOMPARE(activeFlag(QStringLiteral("R1")), qint64(1));
    // The add, edit and delete buttons without a kind name the system's title here.
    frmTempRegCtrDel fresh;
    StatusDriver f(&fresh);
    messages.clear();
    f.click("cmdNew");
    QCOMPARE(messages.last().text, statustext::kSelectKind);
    QCOMPARE(messages.last().title, gridmaster::kSystemTitle);
}

void TestStatusEvents::concurrentClerksRecordOneEventEach()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("Several users at once are a server's matter.");
    constexpr int kOwn = 8;
    for (int i = 0; i < kOwn; ++i)
        addContractor(QStringLiteral("C%1").arg(i), 100 + i, QStringLiteral("Clerk %1's").arg(i));
    addContractor(QStringLiteral("SHARED"), 200, QStringLiteral("Shared Works"));
    QAtomicInt refused = 0;
    const QStringList failures = atOnce(kOwn + 2, [&](Connection& cn, int i) -> QString {
        StatusEventStore store(cn, EventSource::Registered);
        const QList<StatusEventRow> rows{i < kOwn ? newRow(QStringLiteral("C%1").arg(i), 100 + i)
                                                  : newRow(QStringLiteral("SHARED"), 200)};
        DbError e;
        if (store.save(15, kDay1, rows, {}, kLoc, QStringLiteral("clerk%1").arg(i), &e))
            return QString();
        if (i >= kOwn && e.text == statustext::kDuplicate.arg(1).arg(QStringLiteral("SHARED"))) {
            refused.fetchAndAddRelaxed(1);
            return QString();
        }
        return e.message();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(refused.loadRelaxed(), 1);
    QCOMPARE(eventCount(), qint64(kOwn + 1));
    QCOMPARE(eventCount(QStringLiteral("vpRegNoId = 'SHARED'")), qint64(1));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regContractors WHERE bActive = 0")),
             qint64(kOwn + 1));
}

// Two clerks, one event: the window read the suspensions of day 1, clerk 1 changed or deleted the
// event on his own connection, and the window's Save (of typed remarks, or of a Del Row) is refused
// in one box that names the event and its contractor and asks whether to read again. No keeps what
// was typed (or marked); Yes shows the stored events, viewing; clerk 1's data stays either way.
void TestStatusEvents::aStaleWriteOfAnEventIsOneBoxNamingItAndReadsAgainOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QString>("write"); // remarks: Edit and type; delete: Del Row
    QTest::addColumn<QString>("other"); // changes or deletes the event
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusal");
    const QString changed =
        QStringLiteral("Another user (CLERK1) saved the SUSPENDED event of 03/03/2025 of the "
                       "contractor %1 on 10/03/2025 since you opened it. Nothing was saved.");
    const QString deleted =
        QStringLiteral("Another user deleted the SUSPENDED event of 03/03/2025 of the contractor "
                       "%1 since you opened it. Nothing was saved.");
    const QString alpha = QStringLiteral("Alpha Works (R1)");
    const QString acme = QStringLiteral("Acme Builders (TMP/1)");
    QTest::newRow("register: remarks over another clerk's remarks, No keeps the typing")
        << false << "remarks"
        << "changes" << int(vb::No) << changed.arg(alpha);
    QTest::newRow("register: remarks over another clerk's remarks, Yes reads again")
        << false << "remarks"
        << "changes" << int(vb::Yes) << changed.arg(alpha);
    QTest::newRow("register: Del Row of an event another clerk changed, No keeps the mark")
        << false << "delete"
        << "changes" << int(vb::No) << changed.arg(alpha);
    QTest::newRow("register: Del Row of an event another clerk changed, Yes reads again")
        << false << "delete"
        << "changes" << int(vb::Yes) << changed.arg(alpha);
    QTest::newRow("register: remarks of an event deleted meanwhile")
        << false << "remarks"
        << "deletes" << int(vb::Yes) << deleted.arg(alpha);
    QTest::newRow("register: Del Row of an event deleted meanwhile")
        << false << "delete"
        << "deletes" << int(vb::No) << deleted.arg(alpha);
    QTest::newRow("temporary: remarks over another clerk's remarks")
        << true << "remarks"
        << "changes" << int(vb::Yes) << changed.arg(acme);
    QTest::newRow("temporary: Del Row of an event another clerk changed")
        << true << "delete"
        << "changes" << int(vb::No) << changed.arg(acme);
    QTest::newRow("temporary: Del Row of an event deleted meanwhile")
        << true << "delete"
        << "deletes" << int(vb::Yes) << deleted.arg(acme);
}

void TestStatusEvents::aStaleWriteOfAnEventIsOneBoxNamingItAndReadsAgainOnlyWhenAsked()
{
    QFETCH(bool, temporary);
    QFETCH(QString, write);
    QFETCH(QString, other);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    const QString regNo = temporary ? QStringLiteral("TMP/1") : QStringLiteral("R1");
    const qint64 ctrId = temporary ? 9 : 1;
    if (temporary)
        addApplication(kLoc, ctrId, 1, regNo, 13);
    else
        addContractor(regNo, ctrId, QStringLiteral("Alpha Works"));
    const qint64 key = addEvent(regNo, ctrId, 15, kDay1, kLoc, QStringLiteral("read"));
    Messages messages;
    std::unique_ptr<StatusEventsWindow> window;
    if (temporary)
        window = std::make_unique<frmTempRegCtrDel>();
    else
        window = std::make_unique<frmCntrctDRS>();
    window->show();
    StatusDriver d(window.get());
    d.chooseDate(kDay1);
    d.chooseKind(QStringLiteral("SUSPENDED"));
    QCOMPARE(d.records(), 1);
    if (write == QLatin1String("remarks")) {
        d.click("cmdEdit");
        QVERIFY(d.type(0, "VRemarks", QStringLiteral("MINE")));
    } else {
        d.makeCurrent(0);
        messages.answer(vb::Yes);
        d.click("cmdDelete");
        QCOMPARE(d.records(), 0);
    }
    const EditMode typing = window->state();
    auto clerk1 = extraConnection(QStringLiteral("clerk1"));
    if (other == QLatin1String("changes"))
        sql(QStringLiteral("UPDATE regCtrStatuses SET VRemarks = 'CLERK1', vfkUserId = 'CLERK1', "
                           "dLast_Update_date = ? WHERE npCtrStatusSno = ?"),
            {kDay2, key}, clerk1.get());
    else
        sql(QStringLiteral("DELETE FROM regCtrStatuses WHERE npCtrStatusSno = ?"), {key}, clerk1.get());
    const qint64 theirs = other == QLatin1String("changes") ? 1 : 0;

    messages.clear();
    messages.answer(answer);
    d.click("cmdSave");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, refusal + QStringLiteral("\n\n") + readchecktext::kReadAgain);
    QCOMPARE(messages.last().buttons, int(vb::YesNo));
    QCOMPARE(eventCount(), theirs);
    QCOMPARE(eventCount(QStringLiteral("VRemarks = 'CLERK1'")), theirs);
    if (answer == vb::No) {
        QCOMPARE(window->state(), typing);
        QVERIFY(window->cmdSave->isEnabled());
        if (write == QLatin1String("remarks"))
            QCOMPARE(d.text(0, "VRemarks"), QStringLiteral("MINE"));
        else
            QCOMPARE(d.records(), 0);
        return;
    }
    // Yes: the events as stored, viewing.
    QCOMPARE(window->state(), EditMode::Viewing);
    QVERIFY(!window->cmdSave->isEnabled());
    QCOMPARE(d.records(), int(theirs));
    if (!theirs)
        return;
    QCOMPARE(d.text(0, "VRemarks"), QStringLiteral("CLERK1"));
    // Read again, his next save lands over what he now sees.
    d.click("cmdEdit");
    QVERIFY(d.type(0, "VRemarks", QStringLiteral("MINE")));
    messages.clear();
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(eventCount(QStringLiteral("VRemarks = 'MINE'")), qint64(1));
}

VEK_TEST_MAIN(TestStatusEvents)
// ---- many contractors in one save ----------------------------------------------------------------

// However many contractors one save touches, it lands, on the office server as a clerk too: a board
// that suspends 500 firms on one date in Contractor Status, and 100 temporary registrations deleted
// at once in Deletion of Temporary Contractors, each saved through the store as its window saves.
void TestStatusEvents::aSaveOfManyContractorsLands_data()
{
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("Contractor Status: 500 firms suspended on one date") << false << 15 << 500;
    QTest::newRow("Deletion of Temporary Contractors: 100 deleted at once") << true << 30 << 100;
}

void TestStatusEvents::aSaveOfManyContractorsLands()
{
    QFETCH(bool, temporary);
    QFETCH(int, kind);
    QFETCH(int, count);
    const QList<StatusEventRow> rows = contractorsToSave(temporary, QStringLiteral("N"), 1000, count);
    StatusEventStore store(cnVEK(), temporary ? EventSource::Temporary : EventSource::Registered);
    DbError e;
    int failedRow = -1;
    QVERIFY2(store.save(kind, kDay1, rows, {}, gstrLocCode, gstrUserId, &e, &failedRow),
             qPrintable(QStringLiteral("row %1: %2").arg(failedRow).arg(e.message())));
    QCOMPARE(eventCount(QStringLiteral("npCtrStatusID = ? AND dStatus_date = ? AND vfkUserId = ?"),
                        {kind, kDay1, gstrUserId}),
             qint64(count));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regContractors WHERE bActive = 0")),
             temporary ? 0 : qint64(count));
}

// Two clerks who save events of one contractor at once go in turn, whatever the number of
// contractors either save touches: the second save waits while the first one's transaction holds
// the contractor, then reads what it stored. The first reinstates on the day the second suspends, so
// the contractor stays active (of two events on one day the higher code decides) only when the second
// save read the first one's event. On the server, saves of a few contractors each, none in common,
// do not wait for each other.
void TestStatusEvents::twoClerksSavingEventsOfOneContractorGoInTurn_data()
{
    QTest::addColumn<int>("first");   // contractors the first save touches
    QTest::addColumn<int>("second");  // contractors the second save touches
    QTest::addColumn<bool>("shared"); // one contractor is in both saves
    QTest::newRow("one contractor each, the same one") << 1 << 1 << true;
    QTest::newRow("many, then one of them") << 20 << 1 << true;
    QTest::newRow("one, then many with it") << 1 << 20 << true;
    QTest::newRow("many each, one in common") << 20 << 20 << true;
    QTest::newRow("a few each, none in common") << 3 << 3 << false;
}

void TestStatusEvents::twoClerksSavingEventsOfOneContractorGoInTurn()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, shared);
    const bool server = currentEngine() == Engine::PostgreSQL;
    if (!shared && !server)
        QSKIP("SQLite takes one writer at a time, whatever it writes.");
    const QString common = QStringLiteral("SHARED");
    addContractor(common, 1, QStringLiteral("Shared Works"));
    QList<StatusEventRow> firstRows =
        contractorsToSave(false, QStringLiteral("F"), 100, first - (shared ? 1 : 0));
    QList<StatusEventRow> secondRows =
        contractorsToSave(false, QStringLiteral("S"), 200, second - (shared ? 1 : 0));
    if (shared) {
        StatusEventRow both;
        both.gridRow = 0;
        both.ctrId = 1;
        both.regNo = common;
        firstRows.prepend(both);
        secondRows.prepend(both);
    }
    // The first clerk's save, held open in his transaction. Both saves are the program's, signed in
    // as the one user (on the server, two sessions of the clerk), and stamped with his id.
    // The second clerk's session is made before the held transaction, so that a check failing half-way
    // lets go of the lock before it waits for the second save to end.
    std::optional<SessionAside> other;
    Transaction held(cnVEK());
    QVERIFY(held);
    DbError e;
    QVERIFY2(
        StatusEventStore(cnVEK(), EventSource::Registered).save(20, kDay1, firstRows, {}, kLoc, m_userId, &e),
        qPrintable(e.message()));
    // The second clerk's save, on a session of his own.
    other.emplace(QStringLiteral("second_clerk"), cnVEK().dataSource(), QString(), [&](Connection& cn) {
        DbError oe;
        return StatusEventStore(cn, EventSource::Registered)
                       .save(15, kDay1, secondRows, {}, kLoc, m_userId, &oe)
                   ? QString()
                   : oe.message();
    });
    if (server)
        QVERIFY2(other->seenWaiting() == shared,
                 shared ? "the second save went on while the first one held the contractor"
                        : "a save of other contractors waited for the first one");
    else
        QVERIFY2(!other->endedWithin(300), "the second save went on while the first one held the contractor");
    QVERIFY2(held.commit(&e), qPrintable(e.message()));
    const QString failure = other->outcome();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(eventCount(QStringLiteral("npCtrStatusID = 20")), qint64(first));
    QCOMPARE(eventCount(QStringLiteral("npCtrStatusID = 15")), qint64(second));
    // Of two events of one day the higher code decides: the reinstatement, which the second save read
    // only when it waited for the first one.
    if (shared)
        QVERIFY2(
            activeFlag(common) == 1,
            "the second save did not read the first one's event of the contractor: they did not go in turn");
}

// A clerk's own session (psql) takes the program's named locks through the owner's functions as
// the program does, and no more of the server's lock table: names past the bound of one transaction
// (kNamedLocksPerTransaction) are refused in words, one call each or several in one, and the named
// locks of a kind, whose bulk form held a whole kind, are no more (a save of many contractors locks
// their rows instead).
void TestStatusEvents::aClerksOwnSessionTakesNoMoreNamedLocksThanTheBound_data()
{
    QTest::addColumn<QString>("before");    // run first in the transaction
    QTest::addColumn<QString>("statement"); // then this
    QTest::addColumn<QString>("state");     // its refusal's code; empty: it runs
    QTest::addColumn<int>("held");          // at most so many of his locks after it; -1: the bound
    QTest::newRow("the names of a long series one call each")
        << ""
        << "SELECT count(vek_lock_name('n' || g)) FROM generate_series(1, 1000) g"
        << "53400" << -1;
    QTest::newRow("the named locks of a kind")
        << ""
        << "SELECT vek_lock_kind_names('contractor status', ARRAY['a'])"
        << "42883" << 0;
    QTest::newRow("names past the bound in one call")
        << "SELECT count(vek_lock_name('n' || g)) FROM generate_series(1, 62) g"
        << "SELECT vek_lock_names(ARRAY['a', 'b', 'c'])"
        << "53400" << -1;
}

void TestStatusEvents::aClerksOwnSessionTakesNoMoreNamedLocksThanTheBound()
{
    QFETCH(QString, before);
    QFETCH(QString, statement);
    QFETCH(QString, state);
    QFETCH(int, held);
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("The server's lock table is the server's.");
    const int bound = kNamedLocksPerTransaction;
    const auto own = clerksConnection(QStringLiteral("clerks_own_session"));
    const qint64 pid = own->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    Transaction tx(*own);
    QVERIFY(tx);
    DbError e;
    if (!before.isEmpty())
        QVERIFY2(own->exec(before, {}, &e), qPrintable(e.message()));
    const bool ran = own->exec(statement, {}, &e);
    QVERIFY2(ran == state.isEmpty(), ran ? "the server let the clerk do it" : qPrintable(e.message()));
    if (!ran)
        QCOMPARE(e.number, state);
    if (state == QLatin1String("53400"))
        QVERIFY2(
            e.text.contains(
                QStringLiteral("One transaction takes at most %1 of the program's named locks").arg(bound)),
            qPrintable(e.text));
    const qint64 locks = number(
        QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = ?"), {pid});
    QVERIFY2(locks <= (held < 0 ? bound : held), qPrintable(QString::number(locks)));
}

#include "tst_statusevents.moc"
