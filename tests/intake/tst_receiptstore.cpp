/*
 * Runs ReceiptStore against a real database: receiving applications, numbering them, looking them
 * up, correcting, refusing and removing them, alone and with several clerks at once. Before each
 * test init() makes a fresh database, signs in a clerk at LOC1 and seeds the codes, so the tests
 * can count on ids starting at 1 and the counters at 0. A test builds an ApplicationReceipt with
 * entry(), saves it through add(), or through saveAtOnce() for parallel clerks, and then reads the
 * tables with plain SQL instead of relying on the store's own answer. Refusals are checked
 * together with what they must leave untouched: the rows, the counter and the caller's entry.
 */
#include "IntakeFixture.h"
#include "RightsRecord.h"
#include "TestSupport.h"
#include "platform/db/ReadCheck.h"

#include "intake/ApplicationReceipts.h"
#include "intake/ApplicationRows.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/Transaction.h"
#include "shell/ComMod.h"
#include "shell/Session.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

using namespace vek;
using namespace vek::test::intake;

// A test-data column travels through QVariant, so referenceStep_data can hold a
// ReferenceStep::Status only once the type is declared here. The macro specialises a Qt template
// and has to stay outside every namespace.
Q_DECLARE_METATYPE(ReferenceStep::Status)
Q_DECLARE_METATYPE(IntakeRefusal)

namespace {

// Passed to the store as the date of the save. It differs from the receipt date 2026-01-05 that
// the tests expect from entry(), so a test can tell whether a column took the day of receipt or
// the day of the last update.
const QDate kToday(2026, 3, 2);

// The user the program is signed in as (init): the stamp of what the store saves on its connection.
QString& signedInUser()
{
    // A static inside the function is built on first use, which avoids any dependence on the
    // start-up order of globals. init() assigns through the returned reference, and the default
    // argument of add() is evaluated at each call, so it picks up the user of the running test.
    static QString user;
    return user;
}

// Outcome of one save, with three cases to tell apart: ok is true; ok is false with a refusal,
// when a rule of the store said no; ok is false with refusal None, when the database failed and
// error says why.
struct Saved
{
    bool ok = false;
    // None after a successful save and after a database failure alike, so it means nothing until
    // ok has been read.
    IntakeRefusal refusal = IntakeRefusal::None;
    DbError error;
};

// Receives `a` at LOC1 through the store on `connection`, stamped with `user`. A receipt that is not
// manual is the cashier's, recorded for LOC1 (by the caller, for another connection).
Saved add(ApplicationReceipt& a, Connection& connection = cnVEK(), const QString& user = signedInUser())
{
    // An unset manualReceipt counts as not manual, so it needs a recorded receipt too. Saves on
    // another connection skip this step, which is why saveAtOnce() records its receipts itself.
    if (&connection == &cnVEK() && !a.manualReceipt.value_or(false))
        recordReceipt(QStringLiteral("LOC1"), a.receiptNo);
    ReceiptStore store(connection, QStringLiteral("LOC1"));
    Saved s;
    // A successful save writes the contractor id, serial and reference number back into the
    // caller's entry, and the tests read them from there. That is why add() takes the entry by a
    // non-const reference.
    s.ok = store.addApplication(a, user, kToday, &s.refusal, &s.error);
    return s;
}

// Counts the applications of all locations, not of LOC1 alone. A test that first inserts one
// application at LOC1 and one at LOC2 therefore starts from 2.
int applications()
{
    return int(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing")));
}

// Keeps the receipt number beside the outcome, since outcomes of parallel clerks arrive in no
// fixed order and a failure must still name its entry.
struct ClerkSave
{
    QString receipt;
    Saved saved;
};

// Saves each clerk's entries in order, all clerks at once, each on a connection of its own to the
// test's database; returns every save's outcome.
QList<ClerkSave> saveAtOnce(const QList<QList<ApplicationReceipt>>& perClerk)
{
    // Read once on the calling thread. The threads use this local by reference, which holds
    // because the function waits for all of them before it returns.
    const DataSource source = test::currentDataSource();
    // All receipts are recorded before any thread starts, since add() records none for a
    // connection other than cnVEK().
    for (const QList<ApplicationReceipt>& entries : perClerk)
        for (const ApplicationReceipt& a : entries)
            if (!a.manualReceipt.value_or(false))
                recordReceipt(QStringLiteral("LOC1"), a.receiptNo);
    // Guards outcomes, the one object that all clerk threads write to.
    QMutex mutex;
    QList<ClerkSave> outcomes;
    QList<QThread*> threads;
    for (int w = 0; w < perClerk.size(); ++w) {
        // w is captured by value: the loop goes on changing it, and the thread runs only later, so
        // a reference would give the wrong clerk. The rest is captured by reference and outlives
        // the threads.
        threads << QThread::create([&, w] {
            // Built inside the thread, so the connection is opened, used and closed by one thread.
            // The names clerk_0, clerk_1 and so on keep the connections apart.
            Connection connection(QStringLiteral("clerk_%1").arg(w), source);
            // Iterates over copies, because add() writes ids and reference into the entry while
            // perClerk is const and shared by the threads.
            for (ApplicationReceipt a : perClerk.at(w)) {
                const Saved s = add(a, connection);
                // Taken only after the save has finished, so the saves themselves really overlap.
                // Locking before add() would put the clerks in a queue and the concurrent tests
                // would prove nothing.
                const QMutexLocker lock(&mutex);
                outcomes.append({a.receiptNo, s});
            }
        });
    }
    // Starting is a loop of its own, after every thread exists, so that the clerks begin as close
    // together as possible.
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // A QThread must have finished before it is deleted. The wait also keeps this function's
        // locals alive until no thread can touch them.
        t->wait();
        delete t;
    }
    // No lock is needed any more, since every thread has ended. The list is in order of
    // completion: a clerk's own saves keep their order, but those of different clerks are mixed.
    return outcomes;
}

// The saves that did not land, with their refusal and error.
QString failures(const QList<ClerkSave>& outcomes)
{
    // The result is empty when every save landed, so callers test isEmpty() and use the same text
    // as the failure message. The refusal appears as the number of its enum value.
    QStringList lines;
    for (const ClerkSave& o : outcomes)
        if (!o.saved.ok)
            lines << QStringLiteral("%1: refusal %2, %3")
                         .arg(o.receipt)
                         .arg(int(o.saved.refusal))
                         .arg(o.saved.error.message());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot of the same name. Reordering the slots therefore changes what has
// already run when the last one is reached.
class TestReceiptStore : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here form the global data table, so every test, with each of its own data rows,
    // is run again for each of them.
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        // Comes first, because the sign-in and the codes that follow belong to the new database.
        // init() runs before each data row too, so rows cannot influence one another.
        test::useFreshDatabase();
        signedInUser() = test::signInAsAClerk(QStringLiteral("LOC1"));
        seedCodes();
    }

    void anAddingSaveWritesTheApplicationItsStatusAndTheCounterStep();
    void theSubTypeChosenIsStored_data();
    void theSubTypeChosenIsStored();
    void identifiers_data();
    void identifiers();
    void duplicateTest_data();
    void duplicateTest();
    void editingIsNeverRefusedAndKeepsTheStatusDate();
    void anEditOverAnotherClerksSaveIsRefused();
    void counterStepPerApplicationType_data();
    void counterStepPerApplicationType();
    void aManualReceiptWithAUsedReferenceIsRefused();
    void aReferenceOfAnotherApplicantIsRefused_data();
    void aReferenceOfAnotherApplicantIsRefused();
    void aCashiersReceiptOpensOneApplication_data();
    void aCashiersReceiptOpensOneApplication();
    void referenceStep_data();
    void referenceStep();
    void aFailingStatusInsertLeavesNoApplicationAndNoCounterStep();
    void aReceiptSavedMeanwhileByAnotherClerkIsRefusedWhole();
    void aSearchShowsCodesThatAreNoLongerActive();
    void deleteApplication_data();
    void deleteApplication();
    void aRemovedApplicationLeavesNoRowToAnotherApplicant_data();
    void aRemovedApplicationLeavesNoRowToAnotherApplicant();
    void everyTableWithAnApplicationKeyIsDeclared();
    void concurrentClerksGetDistinctNumbersAndOneContractorIdPerApplicant();
    void oneEntryPassesTheDuplicateTestOnceAmongConcurrentClerks();
    void aNewApplicantSavedAtOnceUnderSeveralTypesGetsOneContractorId();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

// The plain case, in which every stored column is looked at. The blanks put around the receipt
// number, name and address must be gone in the database, and an empty register and application
// table give contractor 1, serial 1 and reference 0001.
void TestReceiptStore::anAddingSaveWritesTheApplicationItsStatusAndTheCounterStep()
{
    ApplicationReceipt a = entry(QStringLiteral(" R-1 "), QStringLiteral("  Acme Builders "));
    a.address = QStringLiteral(" 1 Main Street ");
    a.remarks = QStringLiteral("paid in cash");
    // A manual receipt needs no recorded cashier's receipt, so add() records none for this entry.
    a.manualReceipt = true;
    const Saved s = add(a);
    QVERIFY2(s.ok, qPrintable(s.error.message()));
    QCOMPARE(a.ctrId, 1);
    QCOMPARE(a.serial, 1);
    QCOMPARE(a.refNo, QStringLiteral("0001"));

    // Looks the row up by its full key of location, contractor id and serial, so the checks below
    // also prove that the row was stored under the numbers returned in the entry.
    const auto row = [](const QString& column) {
        return sql(QStringLiteral("SELECT ") + column +
                   QStringLiteral(
                       " FROM regProcessing WHERE cpLocCode = 'LOC1' AND npCtrId = 1 AND npRegProcId = 1"));
    };
    QCOMPARE(row(QStringLiteral("vReceiptNo")).toString(), QStringLiteral("R-1"));
    QCOMPARE(row(QStringLiteral("vAppName")).toString(), QStringLiteral("Acme Builders"));
    QCOMPARE(row(QStringLiteral("vAppAddress")).toString(), QStringLiteral("1 Main Street"));
    QCOMPARE(row(QStringLiteral("vCtrRefNo")).toString(), QStringLiteral("0001"));
    QCOMPARE(row(QStringLiteral("bManualRecpt")).toInt(), 1);
    QCOMPARE(row(QStringLiteral("npApplTypeId")).toInt(), 11);
    QCOMPARE(row(QStringLiteral("nCategoryId")).toInt(), 1);
    QCOMPARE(row(QStringLiteral("nTypeId")).toInt(), 5);
    QCOMPARE(row(QStringLiteral("nClassApplied")).toInt(), 1);
    // An entry without a sub-type is stored as Null, not as 0; the duplicate test for types from
    // 10 on depends on that difference.
    QVERIFY(row(QStringLiteral("nSubTypeId")).isNull());
    QCOMPARE(toDate(row(QStringLiteral("dAppRecptDate"))), QDate(2026, 1, 5));
    QCOMPARE(row(QStringLiteral("vRemarks")).toString(), QStringLiteral("paid in cash"));
    QCOMPARE(row(QStringLiteral("vfkUserId")).toString(), signedInUser());
    // The update date is the day handed to the store, while the receipt date checked above stays
    // the one typed in the entry.
    QCOMPARE(toDate(row(QStringLiteral("dLast_Update_Date"))), kToday);

    // One receipt makes exactly one status row. Its key holds status code 11, and the status takes
    // its date from the receipt, not from the day of saving.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), 1);
    const auto status = [](const QString& column) {
        return sql(QStringLiteral("SELECT ") + column +
                   QStringLiteral(" FROM regAppStatuses WHERE cpLocCode = 'LOC1' AND npCtrId = 1 AND "
                                  "npRegProcId = 1 AND npStatusCode = 11"));
    };
    // This 11 is the application type, not the status code that the lookup above also gives as 11.
    // The two part ways for other applications: an upgrading stores 12 here and still begins with
    // status 11.
    QCOMPARE(status(QStringLiteral("nfkApplID")).toInt(), 11);
    QCOMPARE(toDate(status(QStringLiteral("dStatus_date"))), QDate(2026, 1, 5));
    QCOMPARE(status(QStringLiteral("vDocRefNo")).toString(), QStringLiteral("R-1"));
    QCOMPARE(status(QStringLiteral("nAmount")).toInt(), 0);
    QCOMPARE(status(QStringLiteral("vRemarks")).toString(), QStringLiteral("paid in cash"));
    QCOMPARE(status(QStringLiteral("vfkUserId")).toString(), signedInUser());
    // counter() without a second argument reads the ordinary registration series. The first
    // registration moves it from 0 to 1, and the separate TMP series for temporary registrations
    // stays where it was.
    QCOMPARE(counter(5), 1);
    QCOMPARE(counter(5, QStringLiteral("TMP")), 0);
}

// The sub-type chosen at receipt is stored with the application (none: Null), so that the
// duplicate test of a later receipt from type 10 on compares it.
void TestReceiptStore::theSubTypeChosenIsStored_data()
{
    QTest::addColumn<qint64>("typeId");
    QTest::addColumn<qint64>("subTypeId");
    QTest::addColumn<bool>("secondRefused"); // the same entry received again
    QTest::newRow("type 12, sub-type Roads: a second one is a duplicate")
        << qint64(12) << qint64(121) << true;
    // 0 in the entry becomes Null in the row, and two applications without a sub-type do not match
    // each other. The second receipt is accepted although everything but its number is the same.
    QTest::newRow("type 12, no sub-type: stored as none, never a duplicate")
        << qint64(12) << qint64(0) << false;
    QTest::newRow("type 9, sub-type Lighting: the type's duplicate test ignores it")
        << qint64(9) << qint64(92) << true;
}

// Checks the sub-type three ways: in the column, in what findByReceipt() gives back, and in its
// effect on a second receipt of the same entry.
void TestReceiptStore::theSubTypeChosenIsStored()
{
    QFETCH(qint64, typeId);
    QFETCH(qint64, subTypeId);
    QFETCH(bool, secondRefused);
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    a.typeId = typeId;
    a.subTypeId = subTypeId;
    const Saved s = add(a);
    QVERIFY2(s.ok, qPrintable(s.error.message()));
    const QVariant stored = sql(QStringLiteral("SELECT nSubTypeId FROM regProcessing WHERE npCtrId = ? AND "
                                               "npRegProcId = ?"),
                                {a.ctrId, a.serial});
    // Null in the column and 0 in the entry stand for the same thing. The lookup below must turn
    // Null back into 0, or an edited application would come back with a different choice.
    if (subTypeId == 0)
        QVERIFY(stored.isNull());
    else
        QCOMPARE(stored.toLongLong(), subTypeId);
    const std::optional<ApplicationReceipt> found =
        ReceiptStore(cnVEK(), QStringLiteral("LOC1")).findByReceipt(QStringLiteral("R-1"));
    QVERIFY(found);
    QCOMPARE(found->subTypeId, subTypeId);

    // The copy is made after the first save, so it also carries the contractor id, serial and
    // reference filled in there. Only the receipt number is changed; otherwise the used receipt
    // could be the reason for a refusal instead of the duplicate.
    ApplicationReceipt again = a;
    again.receiptNo = QStringLiteral("R-2");
    const Saved second = add(again);
    QCOMPARE(second.ok, !secondRefused);
    QCOMPARE(second.refusal, secondRefused ? IntakeRefusal::Duplicate : IntakeRefusal::None);
}

// An applicant's id is looked up by name at the receiving location; a new applicant gets the
// highest id of all applications and register entries plus 1. The serial is the highest one stored
// for that id at any location plus 1.
void TestReceiptStore::identifiers_data()
{
    // Earlier applications as "location:contractor id:serial:name"; none is a duplicate of the new one.
    // Register entries of LOC1 and type 5 as "contractor id:name" (an empty id names none), besides
    // the fixture's, which name none.
    QTest::addColumn<QStringList>("earlier");
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<qint64>("applType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("ctrId");
    QTest::addColumn<qint64>("serial");
    const QStringList none;
    QTest::newRow("empty table: 1/1") << none << none << qint64(11) << "Acme" << qint64(1) << qint64(1);
    // The highest id is 9, at LOC2, so the new applicant gets 10. Looking at LOC1 alone would give
    // 8 and make ids of two locations meet later.
    QTest::newRow("new name: maximum over all locations + 1, serial 1")
        << QStringList{"LOC1:7:1:Beta", "LOC2:9:3:Gamma"} << none << qint64(11) << "Acme" << qint64(10)
        << qint64(1);
    // Acme holds id 4 at LOC1. Serials 1 and 5 exist for id 4, the second at LOC2 under another
    // name, so the next is 6: serials follow the id, not the name or the location.
    QTest::newRow("name known here: its id, serial over all locations + 1")
        << QStringList{"LOC1:4:1:Acme", "LOC2:4:5:Acme Elsewhere", "LOC1:8:1:Beta"} << none << qint64(11)
        << "Acme" << qint64(4) << qint64(6);
    QTest::newRow("name known here, trimmed and in another case")
        << QStringList{"LOC1:3:2:Acme Ltd"} << none << qint64(11) << "  ACME ltd " << qint64(3) << qint64(3);
    // The name at LOC2 does not count as known here, so a new id is made: the larger of 4 and 6,
    // plus 1, is 7.
    QTest::newRow("name known only elsewhere: a new id")
        << QStringList{"LOC2:4:1:Acme", "LOC1:6:1:Beta"} << none << qint64(11) << "Acme" << qint64(7)
        << qint64(1);
    // Of the ids 6 and 2 the smaller is taken, and the serial continues that id's own row: 4 plus
    // 1 is 5.
    QTest::newRow("two ids for one name here: the smaller one")
        << QStringList{"LOC1:6:1:Acme", "LOC1:2:4:Acme"} << none << qint64(11) << "Acme" << qint64(2)
        << qint64(5);
    // The register counts as well: the larger of 7 and 20, plus 1, is 21. With the applications
    // alone the new applicant would get 8, and ids would in time run into the registered firm's
    // 20.
    QTest::newRow("new name: above a registered firm's id, that no application holds")
        << QStringList{"LOC1:7:1:Beta"} << QStringList{"20:Zeta Registered"} << qint64(11) << "Acme"
        << qint64(21) << qint64(1);
    QTest::newRow("new name: the register's smaller ids change nothing")
        << QStringList{"LOC1:7:1:Beta"} << QStringList{"3:Zeta Registered"} << qint64(11) << "Acme"
        << qint64(8) << qint64(1);
    // No application at LOC1 carries the name Acme, so the id 20 comes from the register entry.
    // The serial is 5 because id 20 already has serial 4 at LOC2; the larger id 30 plays no part.
    QTest::newRow("upgrading of a firm registered without applications here: its entry's id")
        << QStringList{"LOC2:20:4:Acme Elsewhere", "LOC1:30:1:Beta"} << QStringList{"20:Acme"} << qint64(12)
        << "Acme" << qint64(20) << qint64(5);
    QTest::newRow("review of a firm the location's applications know: their id")
        << QStringList{"LOC1:4:1:Acme"} << QStringList{"4:Acme"} << qint64(15) << "Acme" << qint64(4)
        << qint64(2);
    // The register entry is found but its contractor id is Null, so the applicant is treated as
    // new: 7 plus 1 is 8.
    QTest::newRow("upgrading of an entry that names no contractor: a new id")
        << QStringList{"LOC1:7:1:Beta"} << QStringList{":Acme"} << qint64(12) << "Acme" << qint64(8)
        << qint64(1);
}

void TestReceiptStore::identifiers()
{
    QFETCH(QStringList, earlier);
    QFETCH(QStringList, registered);
    QFETCH(qint64, applType);
    QFETCH(QString, name);
    QFETCH(qint64, ctrId);
    QFETCH(qint64, serial);
    for (const QString& e : earlier) {
        // The parts are location, contractor id, serial and name. The name comes last and must not
        // contain a colon itself, or the rest of it would be dropped.
        const QStringList f = e.split(QLatin1Char(':'));
        insertApplication(f.at(0), f.at(1).toLongLong(), f.at(2).toLongLong(), f.at(3));
    }
    for (const QString& r : registered) {
        const QStringList f = r.split(QLatin1Char(':'));
        // An empty id becomes an invalid QVariant and is stored as Null, not as contractor 0. The
        // registration number is made from the name, for example R/Acme.
        sql(QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, "
                           "bActive) VALUES ('LOC1', ?, ?, ?, 5, 1)"),
            {QStringLiteral("R/") + f.at(1), f.at(0).isEmpty() ? QVariant() : QVariant(f.at(0).toLongLong()),
             f.at(1)});
    }
    ApplicationReceipt a = entry(QStringLiteral("R-NEW"), name);
    a.applTypeId = applType;
    // The rows use types 11, 12 and 15. For the latter two the reference is the firm's
    // registration number, so it is fetched by the reference step first, as addApplication() saves
    // the number the entry carries.
    if (applType != 11) {
        ReceiptStore store(cnVEK(), QStringLiteral("LOC1"));
        const ReferenceStep step = store.referenceNumber(a);
        QCOMPARE(step.status, ReferenceStep::Ok);
        a.refNo = step.refNo;
    }
    const Saved s = add(a);
    QVERIFY2(s.ok, qPrintable(s.error.message()));
    QCOMPARE(s.refusal, IntakeRefusal::None);
    QCOMPARE(a.ctrId, ctrId);
    QCOMPARE(a.serial, serial);
    // The entry's numbers alone could differ from what was written, so the stored row is looked up
    // by receipt, id and serial together.
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vReceiptNo = 'R-NEW' AND npCtrId = ? "
                              "AND npRegProcId = ?"),
               {ctrId, serial}),
        1);
}

// Two applications match on location, name, application type, category, contractor type and class,
// and from type 10 on also on the sub-type. Each accepted row changes one of these or makes the
// earlier application stale, while the refused rows show what must not matter.
void TestReceiptStore::duplicateTest_data()
{
    // The earlier application is a first registration of "Acme", type 5, local, class 1 at LOC1
    // (saved through the store), changed by `earlierSql` (with :key standing for its contractor id
    // and serial); the new entry differs as the columns say.
    QTest::addColumn<QString>("earlierSql");
    QTest::addColumn<qint64>("typeId");
    QTest::addColumn<qint64>("subTypeId");
    QTest::addColumn<qint64>("applTypeId");
    QTest::addColumn<qint64>("categoryId");
    QTest::addColumn<qint64>("classId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");

    // An empty statement means that the earlier application is left just as the store saved it.
    const QString none;
    QTest::newRow("identical: refused")
        << none << qint64(5) << qint64(0) << qint64(11) << qint64(1) << qint64(1) << "Acme" << true;
    QTest::newRow("name trimmed and in another case: refused")
        << none << qint64(5) << qint64(0) << qint64(11) << qint64(1) << qint64(1) << " aCME  " << true;
    // The marker stands for two columns, so with contractor 1 and serial 1 the values become
    // 'LOC1', 1, 1, 45, 'whatever'. A status 45 on the earlier application itself takes it out of
    // the duplicate test.
    QTest::newRow("earlier with its own stale row: accepted")
        << "INSERT INTO regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode, vDocRefNo) "
           "VALUES ('LOC1', :key, 45, 'whatever')"
        << qint64(5) << qint64(0) << qint64(11) << qint64(1) << qint64(1) << "Acme" << false;
    // A stale row of some other application must not switch the test off. The Null reference is
    // the hard case: in SQL, NOT IN over a list that contains a Null is never true.
    QTest::newRow("a stale row without reference elsewhere: still refused")
        << "INSERT INTO regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode, vDocRefNo) "
           "VALUES ('LOC1', 99, 1, 45, NULL)"
        << qint64(5) << qint64(0) << qint64(11) << qint64(1) << qint64(1) << "Acme" << true;
    // Contractor id, serial and even the reference 0001 agree with the earlier application, but
    // the stale row is at LOC2. The location is part of the key, so the application at LOC1 still
    // counts.
    QTest::newRow("a stale row of the same key at another location: still refused")
        << "INSERT INTO regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode, vDocRefNo) "
           "VALUES ('LOC2', :key, 45, '0001')"
        << qint64(5) << qint64(0) << qint64(11) << qint64(1) << qint64(1) << "Acme" << true;
    QTest::newRow("other class: accepted")
        << none << qint64(5) << qint64(0) << qint64(11) << qint64(1) << qint64(2) << "Acme" << false;
    QTest::newRow("other category: accepted")
        << none << qint64(5) << qint64(0) << qint64(11) << qint64(2) << qint64(1) << "Acme" << false;
    QTest::newRow("other application type: accepted")
        << none << qint64(5) << qint64(0) << qint64(15) << qint64(1) << qint64(1) << "Acme" << false;
    QTest::newRow("other name: accepted")
        << none << qint64(5) << qint64(0) << qint64(11) << qint64(1) << qint64(1) << "Acme Two" << false;
    // The update has no condition because the earlier application is the only row in the table. It
    // turns that row into type 12 with sub-type 121, the same as the new entry.
    QTest::newRow("type from 10 on, equal stored sub-type: refused")
        << "UPDATE regProcessing SET nTypeId = 12, nSubTypeId = 121" << qint64(12) << qint64(121)
        << qint64(11) << qint64(1) << qint64(1) << "Acme" << true;
    QTest::newRow("type from 10 on, other stored sub-type: accepted")
        << "UPDATE regProcessing SET nTypeId = 12, nSubTypeId = 122" << qint64(12) << qint64(121)
        << qint64(11) << qint64(1) << qint64(1) << "Acme" << false;
    // The earlier row's sub-type is Null and the new one's is 121. Null equals nothing, so the two
    // are not duplicates.
    QTest::newRow("type from 10 on, no sub-type stored yet: accepted")
        << "UPDATE regProcessing SET nTypeId = 12" << qint64(12) << qint64(121) << qint64(11) << qint64(1)
        << qint64(1) << "Acme" << false;
    // 91 and 92 differ, yet the entry is refused, because sub-types are compared only from type 10
    // on.
    QTest::newRow("type 9: the sub-type plays no part")
        << "UPDATE regProcessing SET nTypeId = 9, nSubTypeId = 91" << qint64(9) << qint64(92) << qint64(11)
        << qint64(1) << qint64(1) << "Acme" << true;
    QTest::newRow("other location: accepted")
        << "UPDATE regProcessing SET cpLocCode = 'LOC2'" << qint64(5) << qint64(0) << qint64(11) << qint64(1)
        << qint64(1) << "Acme" << false;
}

// The store saves the earlier application, SQL changes it as the row asks, and the new entry is
// then saved under another receipt number, so that a refusal can only come from the duplicate
// test.
void TestReceiptStore::duplicateTest()
{
    QFETCH(QString, earlierSql);
    QFETCH(qint64, typeId);
    QFETCH(qint64, subTypeId);
    QFETCH(qint64, applTypeId);
    QFETCH(qint64, categoryId);
    QFETCH(qint64, classId);
    QFETCH(QString, name);
    QFETCH(bool, refused);

    ApplicationReceipt earlier = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    QVERIFY(add(earlier).ok);
    if (!earlierSql.isEmpty()) {
        QString statement = earlierSql;
        // Contractor id and serial go in as one piece of text, for example 1, 1, to fill two
        // columns of the statement.
        statement.replace(QStringLiteral(":key"),
                          QStringLiteral("%1, %2").arg(earlier.ctrId).arg(earlier.serial));
        sql(statement);
    }
    ApplicationReceipt a = entry(QStringLiteral("R-2"), name);
    a.typeId = typeId;
    a.subTypeId = subTypeId;
    a.applTypeId = applTypeId;
    a.categoryId = categoryId;
    a.classId = classId;
    if (takesRegistrationNumber(int(applTypeId))) {
        // An upgrading or a review is of an applicant registered here under the type.
        sql(QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, vCtrName, nfkTypeId, bActive) "
                           "VALUES ('LOC1', 'REG/81', ?, ?, 1)"),
            {name.trimmed(), typeId});
        a.refNo = QStringLiteral("REG/81");
    }
    // Read after the earlier save, which has already moved the counter of type 5 to 1. Comparing
    // with this value works for the rows of every type.
    const qint64 counterBefore = counter(typeId);
    const Saved s = add(a);
    // A save that neither landed nor was refused by a rule is a database failure. Stopping here
    // shows its message, where the comparisons below would only show a wrong value.
    QVERIFY2(s.ok || s.refusal != IntakeRefusal::None, qPrintable(s.error.message()));
    QCOMPARE(s.ok, !refused);
    QCOMPARE(s.refusal, refused ? IntakeRefusal::Duplicate : IntakeRefusal::None);
    QCOMPARE(applications(), refused ? 1 : 2);
    // A refused entry must not use up a number, or the series would get a gap for an application
    // that does not exist.
    QCOMPARE(counter(typeId), counterBefore + (refused ? 0 : 1));
}

void TestReceiptStore::editingIsNeverRefusedAndKeepsTheStatusDate()
{
    // Another clerk received both applications; the signed-in one corrects the second.
    ApplicationReceipt first = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    ApplicationReceipt second = entry(QStringLiteral("R-2"), QStringLiteral("Beta"));
    // Stamped RECEIVER on a connection of its own, so that the later check on vfkUserId can show
    // the stamp changing to the clerk who made the correction.
    QVERIFY(add(first, test::testStatementsConnection(), QStringLiteral("RECEIVER")).ok);
    QVERIFY(add(second, test::testStatementsConnection(), QStringLiteral("RECEIVER")).ok);

    ReceiptStore store(cnVEK(), gstrLocCode);
    // The lookup ignores surrounding blanks and the case of the letters: the receipt was stored as
    // R-2.
    std::optional<ApplicationReceipt> found = store.findByReceipt(QStringLiteral(" r-2 "));
    QVERIFY(found);
    QCOMPARE(found->ctrId, second.ctrId);
    // The new name makes this application equal to the first one in all that the duplicate test
    // compares. Adding it would be refused; correcting an existing application must go through.
    found->name = QStringLiteral(" Acme ");
    found->address = QStringLiteral("2 Side Road");
    found->receivedOn = QDate(2026, 1, 20);
    found->remarks = QStringLiteral("corrected");
    DbError e;
    QVERIFY2(store.updateApplication(*found, signedInUser(), kToday, &e), qPrintable(e.message()));

    // Read again from the database, so the checks see the stored values, with the blanks around
    // the name removed, and not the entry that was passed in.
    found = store.findByReceipt(QStringLiteral("R-2"));
    QVERIFY(found);
    QCOMPARE(found->name, QStringLiteral("Acme"));
    QCOMPARE(found->address, QStringLiteral("2 Side Road"));
    QCOMPARE(found->receivedOn, QDate(2026, 1, 20));
    QCOMPARE(found->remarks, QStringLiteral("corrected"));
    // The correction changes the applicant's name but not the number the application was received
    // under.
    QCOMPARE(found->refNo, second.refNo);
    QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regProcessing WHERE vReceiptNo = 'R-2'")).toString(),
             signedInUser());
    // The status row keeps the date and remarks of the receipt.
    QCOMPARE(toDate(sql(QStringLiteral("SELECT dStatus_date FROM regAppStatuses WHERE npCtrId = ?"),
                        {second.ctrId})),
             QDate(2026, 1, 5));
    // The application's remarks now say corrected, while the status row still has what it was
    // given at receipt.
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regAppStatuses WHERE npCtrId = ?"), {second.ctrId})
                 .toString(),
             QStringLiteral("NA"));

    // An application deleted meanwhile is not silently "saved".
    sql(QStringLiteral("DELETE FROM regAppStatuses"));
    sql(QStringLiteral("DELETE FROM regProcessing WHERE vReceiptNo = 'R-2'"));
    // With its row gone the update finds nothing to change. It must report a Conflict, because an
    // update of zero rows is no error to the database itself.
    QVERIFY(!store.updateApplication(*found, signedInUser(), kToday, &e));
    QCOMPARE(e.kind, DbErrorKind::Conflict);
}

// Two clerks correct one application: the second, whose window read it before the first saved, is
// refused and the first one's correction stays; the first clerk's next edit over his own save lands.
void TestReceiptStore::anEditOverAnotherClerksSaveIsRefused()
{
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    QVERIFY(add(a).ok);
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    ReceiptStore theirs(*clerk1, gstrLocCode);
    ReceiptStore mine(cnVEK(), gstrLocCode);
    // Both clerks read before either saves. This order is what makes the second clerk's copy out
    // of date later.
    std::optional<ApplicationReceipt> their = theirs.findByReceipt(QStringLiteral("R-1"));
    std::optional<ApplicationReceipt> my = mine.findByReceipt(QStringLiteral("R-1"));
    QVERIFY(their && my);
    their->address = QStringLiteral("CLERK1 ROAD");
    DbError e;
    QVERIFY2(theirs.updateApplication(*their, QStringLiteral("CLERK1"), kToday, &e), qPrintable(e.text));
    // The number of stale refusals so far is remembered, so that the check below sees exactly the
    // one this edit adds.
    const int refusalsBefore = staleRefusals();
    // The two clerks change different fields, remarks here and the address there. The edit is
    // refused all the same: changes are not merged by field.
    my->remarks = QStringLiteral("CLERK2 REMARK");
    QVERIFY(!mine.updateApplication(*my, signedInUser(), kToday, &e));
    QCOMPARE(e.kind, DbErrorKind::Conflict);
    // Only the beginning of the message is compared, up to the word on; it must name the other
    // user and the application's reference.
    QVERIFY2(
        e.text.startsWith(QStringLiteral("Another user (CLERK1) saved the application %1 on ").arg(a.refNo)),
        qPrintable(e.text));
    QCOMPARE(staleRefusals(), refusalsBefore + 1);
    QCOMPARE(sql(QStringLiteral("SELECT vAppAddress FROM regProcessing WHERE vReceiptNo = 'R-1'")).toString(),
             QStringLiteral("CLERK1 ROAD"));
    // The first clerk never touched the remarks, so the old value proves that the refused edit
    // wrote none of its columns.
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regProcessing WHERE vReceiptNo = 'R-1'")).toString(),
             a.remarks.trimmed());
    // The first clerk's entry is not read again after his save. His own last save must not count
    // as another user's, or he could correct an application only once per lookup.
    their->remarks = QStringLiteral("AGAIN");
    QVERIFY2(theirs.updateApplication(*their, QStringLiteral("CLERK1"), kToday, &e), qPrintable(e.text));
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regProcessing WHERE vReceiptNo = 'R-1'")).toString(),
             QStringLiteral("AGAIN"));
}

// Gives for each application type the number stored and which series moves. Types 11 and 13 take
// the next number of REG and TMP; types 12 and 15 keep the registration number shown, and REG
// advances even so.
void TestReceiptStore::counterStepPerApplicationType_data()
{
    QTest::addColumn<qint64>("applTypeId");
    QTest::addColumn<qint64>("typeId");
    QTest::addColumn<QString>("shownRefNo");
    QTest::addColumn<QString>("storedRefNo");
    QTest::addColumn<int>("regStep");
    QTest::addColumn<int>("tmpStep");
    QTest::newRow("first registration: REG") << qint64(11) << qint64(5) << ""
                                             << "0001" << 1 << 0;
    // The number ends in the month and the two-digit year of the server, filled in by the test. On
    // a day in March 2026 the expected value would be 0001/3/26, the month without a leading zero.
    QTest::newRow("temporary registration: TMP") << qint64(13) << qint64(5) << ""
                                                 << "0001/{month}/{yy}" << 0 << 1;
    QTest::newRow("upgrading: the registration number, REG advances") << qint64(12) << qint64(5) << " REG/77 "
                                                                      << "REG/77" << 1 << 0;
    QTest::newRow("review: the registration number, REG advances") << qint64(15) << qint64(5) << "REG/77"
                                                                   << "REG/77" << 1 << 0;
    // Type 7 has no numbering definition at LOC1. A review does not need a new number, so there is
    // nothing to advance and the save must still succeed.
    QTest::newRow("review of a type without definition: no error") << qint64(15) << qint64(7) << "REG/90"
                                                                   << "REG/90" << 0 << 0;
}

void TestReceiptStore::counterStepPerApplicationType()
{
    QFETCH(qint64, applTypeId);
    QFETCH(qint64, typeId);
    QFETCH(QString, shownRefNo);
    QFETCH(QString, storedRefNo);
    QFETCH(int, regStep);
    QFETCH(int, tmpStep);
    // The number is made with the server's date, so the expected text needs that date as well;
    // kToday would give a wrong month or year.
    const QDate server = GetServerDate().date();
    storedRefNo.replace(QStringLiteral("{month}"), QString::number(server.month()));
    storedRefNo.replace(QStringLiteral("{yy}"), server.toString(QStringLiteral("yy")));
    // The applicant is registered under type 7 as well: a review of that type carries its number.
    sql(QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, vCtrName, nfkTypeId, bActive) "
                       "VALUES ('LOC1', 'REG/90', 'Acme Builders', 7, 1)"));
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme Builders"));
    a.applTypeId = applTypeId;
    a.typeId = typeId;
    a.refNo = shownRefNo;
    const Saved s = add(a);
    QVERIFY2(s.ok, qPrintable(s.error.message()));
    QCOMPARE(a.refNo, storedRefNo);
    // Needs no condition, since this application is the only row in the table.
    QCOMPARE(sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing")).toString(), storedRefNo);
    QCOMPARE(number(QStringLiteral("SELECT nfkApplID FROM regAppStatuses")), applTypeId);
    // The counter of type 5 is read in every row, also in the one for type 7, where it shows that
    // no other type's series is moved by mistake.
    QCOMPARE(counter(5), regStep);
    QCOMPARE(counter(5, QStringLiteral("TMP")), tmpStep);
}

// LOC1's counter stands at 0, so the next number is 0001, which Old One already carries there. A
// manual receipt is refused for any earlier use of the number at the location; one that is not
// manual is refused only if the number is another applicant's.
void TestReceiptStore::aManualReceiptWithAUsedReferenceIsRefused()
{
    insertApplication(QStringLiteral("LOC1"), 1, 1, QStringLiteral("Old One"), 2, QStringLiteral("0001"));
    insertApplication(QStringLiteral("LOC2"), 2, 1, QStringLiteral("Old Two"), 2, QStringLiteral("0002"));

    ApplicationReceipt manual = entry(QStringLiteral("M-1"), QStringLiteral("Acme"));
    manual.manualReceipt = true;
    Saved s = add(manual);
    QVERIFY(!s.ok);
    QCOMPARE(s.refusal, IntakeRefusal::ReferenceUsed);
    QCOMPARE(applications(), 2);
    // The refusal leaves the counter at 0, so the next save is offered 0001 again.
    QCOMPARE(counter(5), 0);
    QCOMPARE(manual.ctrId, 0);

    // The same number on a receipt that is not manual is saved for the applicant who carries it
    // already; a number used only at another location does not refuse a manual receipt.
    ApplicationReceipt checked = entry(QStringLiteral("C-1"), QStringLiteral("Old One"));
    // Saved under 0001 because the earlier application with that number is Old One's too. This
    // moves the counter to 1, so the manual receipt tried again below gets 0002, which only LOC2
    // has used.
    s = add(checked);
    QVERIFY2(s.ok, qPrintable(s.error.message()));
    QCOMPARE(checked.refNo, QStringLiteral("0001"));
    manual.classId = 2;
    s = add(manual);
    QVERIFY2(s.ok, qPrintable(s.error.message()));
    QCOMPARE(manual.refNo, QStringLiteral("0002"));
}

// Shows which check answers first. The number that opens a row's name gives the order of the
// checks; no row is numbered 5. Only rows that end in Ok expect a reference number.
void TestReceiptStore::referenceStep_data()
{
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<qint64>("typeId");
    QTest::addColumn<qint64>("categoryId");
    QTest::addColumn<qint64>("classId");
    QTest::addColumn<qint64>("applTypeId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<ReferenceStep::Status>("status");
    QTest::addColumn<QString>("refNo");
    // Each row fails the checks after its own too, so that the order shows.
    QTest::newRow("1 receipt blank") << "  " << qint64(0) << qint64(0) << qint64(0) << qint64(0) << ""
                                     << ReferenceStep::ReceiptBlank << "";
    QTest::newRow("2 no contractor type") << "USED" << qint64(0) << qint64(0) << qint64(0) << qint64(0) << ""
                                          << ReferenceStep::NoContractorType << "";
    // The receipt is stored as USED and typed in small letters between blanks, so the comparison
    // must ignore both. The missing category, class and name are not reported yet, as the used
    // receipt comes first.
    QTest::newRow("3 receipt used here") << " used " << qint64(5) << qint64(0) << qint64(0) << qint64(0) << ""
                                         << ReferenceStep::ReceiptUsed << "";
    QTest::newRow("4 no category") << "R-1" << qint64(5) << qint64(0) << qint64(1) << qint64(11) << "Acme"
                                   << ReferenceStep::DetailsMissing << "";
    QTest::newRow("4 no class") << "R-1" << qint64(5) << qint64(1) << qint64(0) << qint64(11) << "Acme"
                                << ReferenceStep::DetailsMissing << "";
    QTest::newRow("4 a name of blanks") << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(11) << "   "
                                        << ReferenceStep::DetailsMissing << "";
    QTest::newRow("4 no application type") << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(0)
                                           << "Acme" << ReferenceStep::DetailsMissing << "";
    // The name is matched without regard to case and surrounding blanks, and the answer is the
    // registration number already held, not a new one from the counter.
    QTest::newRow("6 upgrading: active contractor of the type here")
        << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(12) << " acme builders "
        << ReferenceStep::Ok << "REG/77";
    QTest::newRow("6 review: active contractor of the type here")
        << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(15) << "Acme Builders" << ReferenceStep::Ok
        << "REG/77";
    // This and the next three rows each break one condition of the register lookup: the entry must
    // be active, of the chosen type, at this location and of exactly this name apart from case and
    // blanks.
    QTest::newRow("6 upgrading: inactive registration")
        << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(12) << "Dormant Ltd"
        << ReferenceStep::ApplicantNotFound << "";
    QTest::newRow("6 upgrading: registered under another type")
        << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(12) << "Wired Ltd"
        << ReferenceStep::ApplicantNotFound << "";
    QTest::newRow("6 review: registered at another location")
        << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(15) << "Faraway Ltd"
        << ReferenceStep::ApplicantNotFound << "";
    QTest::newRow("6 upgrading: name spelt differently")
        << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(12) << "Acme Builder"
        << ReferenceStep::ApplicantNotFound << "";
    QTest::newRow("7 type without definition here")
        << "R-1" << qint64(7) << qint64(1) << qint64(1) << qint64(11) << "Acme" << ReferenceStep::NoDefinition
        << "";
    QTest::newRow("7 first registration: the next number")
        << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(11) << "Acme" << ReferenceStep::Ok
        << "0001";
    // Only the fixed beginning can be given here, since the rest of a temporary number depends on
    // the server's date.
    QTest::newRow("7 temporary registration: its own definition")
        << "R-1" << qint64(5) << qint64(1) << qint64(1) << qint64(13) << "Acme" << ReferenceStep::Ok
        << "0001/";
}

void TestReceiptStore::referenceStep()
{
    QFETCH(QString, receipt);
    QFETCH(qint64, typeId);
    QFETCH(qint64, categoryId);
    QFETCH(qint64, classId);
    QFETCH(qint64, applTypeId);
    QFETCH(QString, name);
    QFETCH(ReferenceStep::Status, status);
    QFETCH(QString, refNo);
    // Inserted for every row, though only two use this receipt number. It sits at LOC1 straight in
    // the table, without passing through the store.
    sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vReceiptNo, vAppName) "
                       "VALUES ('LOC1', 1, 1, 'USED', 'Someone')"));
    ApplicationReceipt a = entry(receipt, name);
    a.typeId = typeId;
    a.categoryId = categoryId;
    a.classId = classId;
    a.applTypeId = applTypeId;
    ReceiptStore store(cnVEK(), gstrLocCode);
    const ReferenceStep step = store.referenceNumber(a);
    // A failed query gets its own check, so that the database's message is shown instead of two
    // differing status values.
    QVERIFY2(step.status != ReferenceStep::Failed, qPrintable(step.error.message()));
    QCOMPARE(step.status, status);
    // An empty expectation needs a check of its own: every text starts with the empty string, so
    // startsWith() would pass whatever number came back.
    if (refNo.isEmpty())
        QVERIFY(step.refNo.isEmpty());
    else
        QVERIFY2(step.refNo.startsWith(refNo), qPrintable(step.refNo));
    // The step reserves nothing.
    QCOMPARE(counter(5), 0);
    QCOMPARE(counter(5, QStringLiteral("TMP")), 0);
}

// Makes the second write of a save fail to prove that application row, status row and counter step
// are one transaction.
void TestReceiptStore::aFailingStatusInsertLeavesNoApplicationAndNoCounterStep()
{
    // Without the status code 11 the status row is refused, after the application row was written.
    // (The status is a fixed code, guarded against deletes: the guard goes first.)
    sql(QStringLiteral("DELETE FROM vekFixedCodes WHERE nStatusId = 11"));
    sql(QStringLiteral("DELETE FROM regStatus WHERE npRegStausID = 11"));
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    // Copied before the save, to compare the entry with what the clerk typed once the save has
    // failed.
    const ApplicationReceipt typed = a;
    const Saved s = add(a);
    QVERIFY(!s.ok);
    // No rule refused the entry. The failure came from the database, so the reason stands in the
    // error and the refusal stays None.
    QCOMPARE(s.refusal, IntakeRefusal::None);
    QCOMPARE(s.error.kind, DbErrorKind::ForeignKey);
    QCOMPARE(applications(), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), 0);
    QCOMPARE(counter(5), 0);
    // The numbers given out inside the failed transaction must not stay in the entry. It is as
    // typed, and the clerk can save it again.
    QCOMPARE(a.ctrId, 0);
    QCOMPARE(a.refNo, typed.refNo);
    QCOMPARE(a.name, typed.name);
}

void TestReceiptStore::aReceiptSavedMeanwhileByAnotherClerkIsRefusedWhole()
{
    ApplicationReceipt mine = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    ReceiptStore store(cnVEK(), gstrLocCode);
    // At this moment R-1 is free, and the step answers Ok without holding the receipt for this
    // clerk. What happens until the save is therefore open.
    QCOMPARE(store.referenceNumber(mine).status, ReferenceStep::Ok);

    auto other = test::extraConnection(QStringLiteral("other_clerk"));
    // Differs from R-1 by a blank and a small letter, but is the same receipt to the store.
    ApplicationReceipt theirs = entry(QStringLiteral(" r-1"), QStringLiteral("Somebody Else"));
    QVERIFY(add(theirs, *other).ok);

    const Saved s = add(mine);
    QVERIFY(!s.ok);
    // addApplication() tests the receipt again for itself, so an earlier Ok from the reference
    // step is not enough to save.
    QCOMPARE(s.refusal, IntakeRefusal::ReceiptUsed);
    QCOMPARE(applications(), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), 1);
    // The one step belongs to the other clerk's application; the refused save added none.
    QCOMPARE(counter(5), 1);
    QCOMPARE(mine.ctrId, 0);
}

void TestReceiptStore::aSearchShowsCodesThatAreNoLongerActive()
{
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    a.classId = 8;
    a.typeId = 12;
    QVERIFY(add(a).ok);
    // The codes are switched off only after the application was saved with them. An old
    // application must still show its texts, even if the code can no longer be chosen for a new
    // one.
    sql(QStringLiteral("UPDATE regContrTypes SET cActive = 'N' WHERE npTypeId = 12"));
    sql(QStringLiteral("UPDATE regApplTypes SET cActive = 'N' WHERE npApplTypeId = 11"));

    ReceiptStore store(cnVEK(), gstrLocCode);
    const std::optional<ApplicationReceipt> found = store.findByReceipt(QStringLiteral("R-1"));
    QVERIFY(found);
    QCOMPARE(found->typeId, 12);
    QCOMPARE(found->typeText, QStringLiteral("Civil"));
    QCOMPARE(found->classText, QStringLiteral("Class 8"));
    QCOMPARE(found->applTypeText, QStringLiteral("first registration"));
    QCOMPARE(found->categoryText, QStringLiteral("local"));
    // Read back as set to false, not as unset, so a lookup knows for certain that the receipt is
    // not manual.
    QCOMPARE(found->manualReceipt, std::optional<bool>(false));

    // Another location's receipt of the same number is not found here.
    ReceiptStore elsewhere(cnVEK(), QStringLiteral("LOC2"));
    DbError e;
    // An empty answer has two meanings, told apart by the error: without one, as here, the receipt
    // does not exist at the location; with one, the query failed.
    QVERIFY(!elsewhere.findByReceipt(QStringLiteral("R-1"), &e));
    QVERIFY(!e);
}

// A first registration numbered 0001 by the definition of LOC1 while another application carries
// that reference: refused where it is another applicant's at the location (what is tied to the
// reference alone, such as the after-inspection answers, would be read as both applications'),
// nothing written and the counter as it was; saved where it is the applicant's own earlier
// application, or another location's.
void TestReceiptStore::aReferenceOfAnotherApplicantIsRefused_data()
{
    QTest::addColumn<QString>("loc");  // of the application that carries 0001
    QTest::addColumn<QString>("name"); // its applicant's
    QTest::addColumn<bool>("saved");
    QTest::newRow("another applicant's at the location: refused") << "LOC1"
                                                                  << "Old One" << false;
    QTest::newRow("the applicant's own earlier application: saved") << "LOC1"
                                                                    << "Acme" << true;
    QTest::newRow("the applicant's own, his name in other letters: saved") << "LOC1"
                                                                           << "ACME" << true;
    QTest::newRow("another applicant's at another location: saved") << "LOC2"
                                                                    << "Old One" << true;
}

// The application inserted first carries 0001 while the counter still stands at 0, so the new
// registration is given that very number and the two meet.
void TestReceiptStore::aReferenceOfAnotherApplicantIsRefused()
{
    QFETCH(QString, loc);
    QFETCH(QString, name);
    QFETCH(bool, saved);
    insertApplication(loc, 1, 1, name.trimmed(), 2, QStringLiteral("0001"));
    ApplicationReceipt a = entry(QStringLiteral("C-1"), QStringLiteral("Acme"));
    const Saved s = add(a);
    QCOMPARE(s.ok, saved);
    if (saved) {
        QCOMPARE(a.refNo, QStringLiteral("0001"));
        // Two applications with one reference are allowed here, because they belong to the same
        // applicant or to different locations.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vCtrRefNo = '0001'")), 2);
        return;
    }
    QCOMPARE(s.refusal, IntakeRefusal::ReferenceOfAnotherApplicant);
    QCOMPARE(applications(), 1);
    // insertApplication() writes no status row, so 0 means that the refused save left none behind.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), 0);
    QCOMPARE(counter(5), 0);
    QCOMPARE(a.ctrId, 0);
}

// A cashier's receipt that opened an application at another location opens none at LOC1; a manual
// receipt, unchecked, stays as the window takes it: the number is one application's at LOC1 alone.
void TestReceiptStore::aCashiersReceiptOpensOneApplication_data()
{
    QTest::addColumn<QVariant>("elsewhere"); // LOC2's application on the number: manual or not; none
    QTest::addColumn<bool>("manual");        // the receipt received at LOC1
    QTest::addColumn<bool>("saved");
    // The first column has three states: an invalid value for no application at LOC2, false for
    // one on a cashier's receipt, true for one on a manual receipt.
    QTest::newRow("unused: saved") << QVariant() << false << true;
    QTest::newRow("opened an application at LOC2: refused") << QVariant(false) << false << false;
    QTest::newRow("a manual receipt of that number at LOC2: saved") << QVariant(true) << false << true;
    QTest::newRow("a manual receipt of the number LOC2's cashier's receipt opened: saved")
        << QVariant(false) << true << true;
}

void TestReceiptStore::aCashiersReceiptOpensOneApplication()
{
    QFETCH(QVariant, elsewhere);
    QFETCH(bool, manual);
    QFETCH(bool, saved);
    if (!elsewhere.isNull()) {
        insertApplication(QStringLiteral("LOC2"), 1, 1, QStringLiteral("Old One"));
        // Stored in small letters while the entry uses capitals, so the check across locations
        // must ignore case as well.
        sql(QStringLiteral(
                "UPDATE regProcessing SET vReceiptNo = 'rc-7', bManualRecpt = ? WHERE npCtrId = 1"),
            {elsewhere.toBool() ? 1 : 0});
    }
    ReceiptStore store(cnVEK(), QStringLiteral("LOC1"));
    DbError e;
    // The answer has three forms: unset if the query failed, an empty text if no other location
    // used the receipt, or else the code of the location that did.
    const std::optional<QString> usedAt = store.receiptUsedElsewhere(QStringLiteral(" RC-7 "), &e);
    QVERIFY2(usedAt, qPrintable(e.message()));
    // Only a cashier's receipt counts as used, so a manual one at LOC2 gives an empty text. In the
    // last row the answer is LOC2 and the save still lands, because addApplication() does not
    // refuse a manual receipt for this.
    QCOMPARE(*usedAt, elsewhere.isNull() || elsewhere.toBool() ? QString() : QStringLiteral("LOC2"));
    ApplicationReceipt a = entry(QStringLiteral("RC-7"), QStringLiteral("Acme"));
    a.manualReceipt = manual;
    // 1 if the row placed an application at LOC2, otherwise 0.
    const int before = applications();
    const Saved s = add(a);
    QCOMPARE(s.ok, saved);
    QCOMPARE(applications(), before + (saved ? 1 : 0));
    if (!saved) {
        QCOMPARE(s.refusal, IntakeRefusal::ReceiptUsedElsewhere);
        QCOMPARE(counter(5), 0);
    }
}

// Sorts out which rows belong to an application. A row that ties to it by its key, or by its
// reference and type at the location, blocks the removal; a row that differs in location, type or
// serial does not.
void TestReceiptStore::deleteApplication_data()
{
    QTest::addColumn<QStringList>("related"); // statements run after the application is saved
    QTest::addColumn<bool>("deleted");
    // A row of the saved application (LOC1, contractor 1, serial 1, its reference and type 11),
    // written with the columns `columns` of `table` and values from the application row.
    const auto ofApplication = [](const char* table, const char* columns, const char* values) {
        // Builds the statement as text and runs nothing yet. Because it selects from the
        // application row, the reference number is read when the statement runs, after the save,
        // and need not be known here.
        return QStringLiteral(
                   "INSERT INTO %1 (%2) SELECT %3 FROM regProcessing WHERE npCtrId = 1 AND npRegProcId = 1")
            .arg(QLatin1String(table), QLatin1String(columns), QLatin1String(values));
    };
    const QString details = ofApplication("regfUDtls", "cpLocCode, npCtrId, vpRefNo, nfkApplID",
                                          "cpLocCode, npCtrId, vCtrRefNo, npApplTypeId");
    QTest::newRow("only status 11: both rows gone") << QStringList() << true;
    QTest::newRow("status 15: refused") << QStringList{"INSERT INTO regAppStatuses (cpLocCode, npCtrId, "
                                                       "npRegProcId, npStatusCode) VALUES ('LOC1', 1, 1, 15)"}
                                        << false;
    QTest::newRow("stale: refused") << QStringList{"INSERT INTO regAppStatuses (cpLocCode, npCtrId, "
                                                   "npRegProcId, npStatusCode) VALUES ('LOC1', 1, 1, 45)"}
                                    << false;
    QTest::newRow("a checklist line: refused")
        << QStringList{"INSERT INTO regAppChkLstDtls (cpLocCode, npCtrId, npRegProcId, nfkCritDtlId, "
                       "bSubmitted) "
                       "VALUES ('LOC1', 1, 1, 28, 0)"}
        << false;
    // Same contractor, but serial 2, so the status is not the removed application's and must
    // survive the removal.
    QTest::newRow("another application's later status: deleted")
        << QStringList{"INSERT INTO regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode) VALUES "
                       "('LOC1', 1, 2, 15)"}
        << true;
    QTest::newRow("applicant detail, the firm's profile: refused") << QStringList{details} << false;
    QTest::newRow("applicant detail, a shareholder: refused")
        << QStringList{ofApplication("regTFURegShareholders",
                                     "npSno, cpLocCode, npCtrId, vfkRefNo, nApplTypeID",
                                     "7, cpLocCode, npCtrId, vCtrRefNo, npApplTypeId")}
        << false;
    // A row of a table that ties rows to the application by location, contractor and reference.
    const auto byReference = [&](const char* table) {
        return ofApplication(table, "cpLocCode, npCtrId, vfkRefNo", "cpLocCode, npCtrId, vCtrRefNo");
    };
    QTest::newRow("biodata, a director's work experience: refused")
        << QStringList{byReference("regPBWorkexp")} << false;
    QTest::newRow("inspection: refused") << QStringList{byReference("regAppInspection")} << false;
    // Two statements whose order matters: the first creates the question with id 9 that the answer
    // then points to. The answer holds no contractor id and ties to the application by location
    // and reference only.
    QTest::newRow("an after-inspection answer of the reference: refused")
        << QStringList{"INSERT INTO regAfterInspCritGrpDtl (npCritGrpDtlID, nfkCritGrpID, vCritGrpDtlDesc, "
                       "cpLocCode) VALUES (9, 34, 'Site photographs', 'LOC1')",
                       ofApplication("regAppChkLstDtlsAfterInsp", "cpLocCode, vfkRefNo, nfkCritDtlId",
                                     "cpLocCode, vCtrRefNo, 9")}
        << false;
    QTest::newRow("temporary registration, the project of the serial: refused")
        << QStringList{ofApplication("regTempregCtrprj", "cpLocCode, npCtrId, npRegProcId",
                                     "cpLocCode, npCtrId, npRegProcId")}
        << false;
    // A contractor in the register must keep at least one application, so the last one cannot be
    // removed.
    QTest::newRow("the contractor's register entry, its last application: refused")
        << QStringList{ofApplication("regContractors", "cpLocCode, npCtrId, vpRegNoId",
                                     "cpLocCode, npCtrId, 'REG/1'")}
        << false;
    // The reference is the same, but the details are stored for type 12 while the application has
    // type 11, so they are not its own.
    QTest::newRow("details of another application type: deleted")
        << QStringList{ofApplication("regfUDtls", "cpLocCode, npCtrId, vpRefNo, nfkApplID",
                                     "cpLocCode, npCtrId, vCtrRefNo, 12")}
        << true;
    QTest::newRow("details at another location: deleted")
        << QStringList{ofApplication("regfUDtls", "cpLocCode, npCtrId, vpRefNo, nfkApplID",
                                     "'LOC2', npCtrId, vCtrRefNo, npApplTypeId")}
        << true;
    // Upgrading and review share the contractor and the registration number: rows that name no
    // type are the first application's, and a later one takes none of them in its place.
    const QString review = ofApplication(
        "regProcessing",
        "cpLocCode, npCtrId, npRegProcId, vAppName, vReceiptNo, npApplTypeId, nCategoryId, nTypeId, "
        "nClassApplied, vCtrRefNo",
        "cpLocCode, npCtrId, 2, vAppName, 'R-2', 15, nCategoryId, nTypeId, nClassApplied, vCtrRefNo");
    QTest::newRow("biodata shared with an application of the reference received after it: refused")
        << QStringList{review, byReference("regPBWorkexp")} << false;
    // These details name type 15, so they clearly belong to the review. The first application has
    // no row of its own left and can go.
    QTest::newRow("the other application's own details: deleted")
        << QStringList{review, ofApplication("regfUDtls", "cpLocCode, npCtrId, vpRefNo, nfkApplID",
                                             "cpLocCode, npCtrId, vCtrRefNo, 15")}
        << true;
}

void TestReceiptStore::deleteApplication()
{
    QFETCH(QStringList, related);
    QFETCH(bool, deleted);
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Acme"));
    QVERIFY(add(a).ok);
    // The prepared statements have contractor 1 and serial 1 written into them. With any other id
    // they would touch nothing, and the refused cases would fail for the wrong reason.
    QCOMPARE(a.ctrId, 1);
    for (const QString& statement : related)
        sql(statement);
    // Counted after the extra statements have run, so that the differences below come from the
    // removal alone.
    const qint64 statuses = number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses"));
    const int before = applications();

    ReceiptStore store(cnVEK(), gstrLocCode);
    DbError e;
    QCOMPARE(store.deleteApplication(a.ctrId, a.serial, &e), deleted);
    if (deleted) {
        QCOMPARE(applications(), before - 1);
        QCOMPARE(number(QStringLiteral(
                     "SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = 1 AND npRegProcId = 1")),
                 0);
        // Exactly one status row fewer: the application's own is gone and those of other
        // applications are still there.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), statuses - 1);
        // A second removal finds no row. It has to report a Conflict, as when another clerk was
        // faster, and not count as done.
        QVERIFY(!store.deleteApplication(a.ctrId, a.serial, &e));
        QCOMPARE(e.kind, DbErrorKind::Conflict);
    } else {
        // Related rows are reported as a foreign key error, whether or not the tie is a full key,
        // and nothing may have changed.
        QCOMPARE(e.kind, DbErrorKind::ForeignKey);
        QCOMPARE(applications(), before);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), statuses);
    }
}

// Alpha Ltd (1/1, A-1) and Bravo Ltd (2/1, B-1) received at LOC1, Bravo with an after-inspection
// answer, which ties to its reference alone; a third application, stored before the removal,
// carries B-1 too. The receipt window removes an application (Bravo's, or the third) as received
// only where the answer stays with an application of its own contractor received before it (a
// smaller serial): it never passes to another applicant, whatever his key or serial, nor to one
// received after it.
void TestReceiptStore::aRemovedApplicationLeavesNoRowToAnotherApplicant_data()
{
    QTest::addColumn<qint64>("ctr"); // the third application on B-1
    QTest::addColumn<qint64>("serial");
    QTest::addColumn<qint64>("removedCtr"); // the application removed
    QTest::addColumn<qint64>("removed");
    QTest::addColumn<bool>("lands");
    QTest::newRow("Alpha's next application, received after Bravo's under a smaller key: refused")
        << qint64(1) << qint64(2) << qint64(2) << qint64(1) << false;
    QTest::newRow("a later applicant's application: refused")
        << qint64(3) << qint64(1) << qint64(2) << qint64(1) << false;
    QTest::newRow("Bravo's next application: Bravo's first is refused")
        << qint64(2) << qint64(2) << qint64(2) << qint64(1) << false;
    // The one case that lands. Application 2/2 goes, and 2/1 is of the same contractor with a
    // smaller serial, so the answer stays with the application it belonged to before.
    QTest::newRow("Bravo's next application removed: the first keeps the answer")
        << qint64(2) << qint64(2) << qint64(2) << qint64(2) << true;
    // Alpha's own first application ties to no answer of B-1: Bravo's, received before under a
    // smaller serial, is another applicant's.
    QTest::newRow("Alpha's next application removed: the answer is not Bravo's to take, refused")
        << qint64(1) << qint64(2) << qint64(1) << qint64(2) << false;
}

void TestReceiptStore::aRemovedApplicationLeavesNoRowToAnotherApplicant()
{
    QFETCH(qint64, ctr);
    QFETCH(qint64, serial);
    QFETCH(qint64, removedCtr);
    QFETCH(qint64, removed);
    QFETCH(bool, lands);
    insertApplication(QStringLiteral("LOC1"), 1, 1, QStringLiteral("Alpha Ltd"), 2, QStringLiteral("A-1"));
    insertApplication(QStringLiteral("LOC1"), 2, 1, QStringLiteral("Bravo Ltd"), 2, QStringLiteral("B-1"));
    // The name follows the contractor id: 1 is Alpha, 2 is Bravo, any other is Charlie. The
    // reference is B-1 in every case, so this application always shares the answer's tie.
    insertApplication(QStringLiteral("LOC1"), ctr, serial,
                      ctr == 1   ? QStringLiteral("Alpha Ltd")
                      : ctr == 2 ? QStringLiteral("Bravo Ltd")
                                 : QStringLiteral("Charlie Ltd"),
                      2, QStringLiteral("B-1"));
    // Each application gets its first status, 11, as a received one would have. Nothing but the
    // shared answer can then stand in the way of the removal.
    for (const auto& [c, s] : QList<std::pair<qint64, qint64>>{{1, 1}, {2, 1}, {ctr, serial}})
        insertStatus(QStringLiteral("LOC1"), c, s, 11, QStringLiteral("OLD-%1-%2").arg(c).arg(s));
    // The question has to exist before the answer that points to its id 9.
    sql(QStringLiteral("INSERT INTO regAfterInspCritGrpDtl (npCritGrpDtlID, nfkCritGrpID, vCritGrpDtlDesc, "
                       "cpLocCode) VALUES (9, 34, 'Site photographs', 'LOC1')"));
    sql(QStringLiteral(
        "INSERT INTO regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, nfkCritDtlId, bSubmitted) "
        "VALUES ('LOC1', 'B-1', 9, 1)"));
    ReceiptStore store(cnVEK(), QStringLiteral("LOC1"));
    DbError e;
    const bool deleted = store.deleteApplication(removedCtr, removed, &e);
    // The two ways to go wrong need different messages: a removal that should land shows the
    // store's error, while one that should be refused has no error to show.
    QVERIFY2(deleted == lands, qPrintable(lands ? e.message()
                                                : QStringLiteral("removed, and its answer passed "
                                                                 "to another application")));
    if (!lands)
        QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ?"),
               {removedCtr, removed}),
        lands ? 0 : 1);
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = ? AND npRegProcId = ?"),
               {removedCtr, removed}),
        lands ? 0 : 1);
    // The answer is still there in every case. A removal that lands must not delete it along with
    // the application.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtlsAfterInsp WHERE vfkRefNo = 'B-1'")),
             1);
}

// Compares the declarations in ApplicationRows with the schema in both directions. A new table
// with a column like an application's key makes this test fail until it is declared, either as
// tied to applications or as not, with a reason; otherwise deleteApplication() could overlook its
// rows.
void TestReceiptStore::everyTableWithAnApplicationKeyIsDeclared()
{
    // Matches anywhere in a column name and in any case, so npCtrId, npRegProcId, vCtrRefNo and
    // vfkRefNo are all caught.
    static const QRegularExpression applicationKey(QStringLiteral("ctrid|regprocid|refno"),
                                                   QRegularExpression::CaseInsensitiveOption);
    // Tables passed over by their prefix alone. Those starting with sqlite_ belong to SQLite
    // itself.
    const auto isWorkTable = [](const QString& table) {
        return table.startsWith(QLatin1String("tmp")) || table.startsWith(QLatin1String("vek_")) ||
               table.startsWith(QLatin1String("sqlite_"));
    };
    const auto isDeclaredOther = [](const QString& table) {
        // A table listed as unrelated counts only if a reason is given; an empty reason leaves it
        // undeclared.
        for (const NotApplicationTable& t : ApplicationRows::notApplication())
            if (t.table.compare(table, Qt::CaseInsensitive) == 0)
                return !t.reason.isEmpty();
        return false;
    };
    DbError e;
    const QStringList tables = tableNames(cnVEK(), &e);
    QVERIFY2(!e, qPrintable(e.message()));
    QStringList undeclared;
    for (const QString& table : tables) {
        if (isWorkTable(table) || ApplicationRows::find(table) || isDeclaredOther(table))
            continue;
        const auto info = tableInfo(cnVEK(), table, &e);
        QVERIFY2(info, qPrintable(table));
        for (const QString& column : info->columns)
            if (applicationKey.match(column).hasMatch()) {
                undeclared << table + QLatin1Char('.') + column;
                // One matching column is enough to report the table, so each undeclared table
                // appears once.
                break;
            }
    }
    QVERIFY2(undeclared.isEmpty(), qPrintable(undeclared.join(QLatin1String(", "))));

    // The other direction: a tie column that is declared must exist, since a renamed column would
    // otherwise show up only as a failing query. An empty name means that the table has no tie of
    // that kind.
    for (const ApplicationRowTable& t : ApplicationRows::all()) {
        const auto info = tableInfo(cnVEK(), t.table, &e);
        QVERIFY2(info, qPrintable(t.table));
        for (const QString& tie : {t.locColumn, t.ctrColumn, t.refColumn, t.typeColumn, t.serialColumn})
            QVERIFY2(tie.isEmpty() || info->hasColumn(tie), qPrintable(t.table + QLatin1Char('.') + tie));
        // Location, type or serial alone would fit the rows of many applicants, so a declared
        // table must have the contractor id or the reference.
        QVERIFY2(!t.ctrColumn.isEmpty() || !t.refColumn.isEmpty(), qPrintable(t.table));
    }
}

// Eight clerks save fifty entries each at the same time. All 400 must land, each with its own
// number, and no applicant may end up with two contractor ids.
void TestReceiptStore::concurrentClerksGetDistinctNumbersAndOneContractorIdPerApplicant()
{
    // A firm the office registered before it received any application: its id is no applicant's.
    constexpr qint64 kRegistered = 1000;
    sql(QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, "
                       "bActive) VALUES ('LOC1', 'REG/1000', ?, 'Registered Long Ago', 5, 1)"),
        {kRegistered});
    constexpr int kClerks = 8;
    constexpr int kSaves = 50;
    QList<QList<ApplicationReceipt>> perClerk(kClerks);
    for (int w = 0; w < kClerks; ++w) {
        for (int i = 0; i < kSaves; ++i) {
            // Saves 0 and 25 of every clerk are for two new applicants, each clerk in its own class.
            const bool shared = i % 25 == 0;
            ApplicationReceipt a = entry(QStringLiteral("R-%1-%2").arg(w).arg(i),
                                         shared ? QStringLiteral("Shared Applicant %1").arg(i / 25)
                                                : QStringLiteral("Applicant %1-%2").arg(w).arg(i));
            if (shared) {
                // The eight entries for a shared applicant would be duplicates of each other.
                // Classes 1 to 8 make them different applications, so that every one is saved.
                a.classId = w + 1;
                a.classText = QStringLiteral("Class %1").arg(w + 1);
            }
            perClerk[w] << a;
        }
    }
    const QList<ClerkSave> outcomes = saveAtOnce(perClerk);
    QCOMPARE(outcomes.size(), kClerks * kSaves);
    QVERIFY2(failures(outcomes).isEmpty(), qPrintable(failures(outcomes)));
    constexpr int kTotal = kClerks * kSaves;
    QCOMPARE(applications(), kTotal);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npStatusCode = 11")), kTotal);
    // Together with the counter below this proves that the series has neither a repeated number
    // nor a gap: 400 applications, 400 numbers, 400 steps.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT vCtrRefNo) FROM regProcessing")), kTotal);
    QCOMPARE(counter(5), kTotal);
    // One contractor id per name, its serials 1...n.
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM (SELECT vAppName FROM regProcessing GROUP BY vAppName "
                              "HAVING COUNT(DISTINCT npCtrId) > 1) x")),
        0);
    // Each of the two shared applicants has 8 applications under one id, which saves 7 ids. 400
    // less 2 times 7 is 386.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npCtrId) FROM regProcessing")),
             kTotal - 2 * (kClerks - 1));
    // The registered firm holds id 1000 without any application, so the first new applicant must
    // get 1001.
    QCOMPARE(number(QStringLiteral("SELECT MIN(npCtrId) FROM regProcessing")), kRegistered + 1);
    for (int n = 0; n < 2; ++n) {
        const QString name = QStringLiteral("Shared Applicant %1").arg(n);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vAppName = ?"), {name}),
                 kClerks);
        QCOMPARE(
            number(QStringLiteral("SELECT MIN(npRegProcId) FROM regProcessing WHERE vAppName = ?"), {name}),
            1);
        QCOMPARE(
            number(QStringLiteral("SELECT MAX(npRegProcId) FROM regProcessing WHERE vAppName = ?"), {name}),
            kClerks);
        // Smallest serial 1, largest 8 and 8 different ones: together they leave only the serials
        // 1 to 8, without gap or repetition.
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(DISTINCT npRegProcId) FROM regProcessing WHERE vAppName = ?"),
                   {name}),
            kClerks);
    }
}

void TestReceiptStore::oneEntryPassesTheDuplicateTestOnceAmongConcurrentClerks()
{
    // The same applicant and choices, each clerk on its own receipt.
    constexpr int kClerks = 8;
    QList<QList<ApplicationReceipt>> perClerk;
    for (int w = 0; w < kClerks; ++w)
        perClerk << QList<ApplicationReceipt>{
            entry(QStringLiteral("R-%1").arg(w), QStringLiteral("Acme Builders"))};
    // The eight entries differ in nothing but their receipt, so whichever save comes first makes
    // duplicates of the other seven.
    const QList<ClerkSave> results = saveAtOnce(perClerk);
    int saved = 0;
    for (const ClerkSave& r : results) {
        // Losing the race must look like an ordinary duplicate. A lock or key error from the
        // database would fail here with its message.
        QVERIFY2(r.saved.ok || r.saved.refusal == IntakeRefusal::Duplicate,
                 qPrintable(r.saved.error.message()));
        saved += r.saved.ok ? 1 : 0;
    }
    QCOMPARE(results.size(), kClerks);
    QCOMPARE(saved, 1);
    QCOMPARE(applications(), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), 1);
    // Seven refused saves must not have used a number, so the counter shows just the one step.
    QCOMPARE(counter(5), 1);
}

void TestReceiptStore::aNewApplicantSavedAtOnceUnderSeveralTypesGetsOneContractorId()
{
    // Each type numbers from its own counter, so nothing but the intake lock orders these saves; the
    // counters lie apart, so that no applicant takes a number another type gave another applicant.
    sql(QStringLiteral(
        "UPDATE tblControlId SET nLastIncreNo = 1000 * (npCtrlId / 4) WHERE cpLocCode = 'LOC1'"));
    constexpr int kClerks = 8;
    constexpr int kRounds = 6;
    // Dealt out by the clerk's number: clerks 0, 3 and 6 use type 5, clerks 1, 4 and 7 type 9,
    // clerks 2 and 5 type 12.
    const qint64 types[] = {5, 9, 12};
    QList<QList<ApplicationReceipt>> perClerk(kClerks);
    for (int w = 0; w < kClerks; ++w) {
        for (int round = 0; round < kRounds; ++round) {
            // Every clerk saves the newcomers in the same order, so all eight arrive with the same
            // unknown name at about the same time, in each of the six rounds.
            ApplicationReceipt a =
                entry(QStringLiteral("R-%1-%2").arg(round).arg(w), QStringLiteral("Newcomer %1").arg(round));
            a.typeId = types[w % 3];
            // Clerks who share a type would be refused as duplicates if the class were equal as
            // well.
            a.classId = w + 1;
            perClerk[w] << a;
        }
    }
    const QList<ClerkSave> outcomes = saveAtOnce(perClerk);
    QVERIFY2(failures(outcomes).isEmpty(), qPrintable(failures(outcomes)));
    for (int round = 0; round < kRounds; ++round) {
        const QString name = QStringLiteral("Newcomer %1").arg(round);
        // If two clerks both found the name unknown and each made an id, this count would be 2 or
        // more.
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(DISTINCT npCtrId) FROM regProcessing WHERE vAppName = ?"),
                   {name}),
            1);
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(DISTINCT npRegProcId) FROM regProcessing WHERE vAppName = ?"),
                   {name}),
            kClerks);
        // Eight different serials with 8 as the highest can only be 1 to 8, provided that none
        // lies below 1.
        QCOMPARE(
            number(QStringLiteral("SELECT MAX(npRegProcId) FROM regProcessing WHERE vAppName = ?"), {name}),
            kClerks);
    }
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestReceiptStore::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_receiptstore"));
}

// Supplies the program's main function. The moc output included after it is needed because the
// class with Q_OBJECT is defined in this source file and not in a header.
VEK_TEST_MAIN(TestReceiptStore)
#include "tst_receiptstore.moc"
