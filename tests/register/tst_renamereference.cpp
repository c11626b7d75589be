/*
 * Runs reference renames against a seeded database and checks both what RenameReferenceNo returns
 * and what the tables hold afterwards. The small cases come first: how a new reference is put
 * together, which prefix a location gives and which path an application takes. The save tests then
 * add an application with its dependent rows, fill a BasicInfo as a search would, save it and
 * count rows by old and new reference. For refusals, a text dump of the written tables is compared
 * before and after the save. The closing test looks at what the earlier ones made the program
 * write, so it has to run after them.
 */
#include "RightsRecord.h"
#include "TestSupport.h"
#include "platform/db/Dialect.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "register/ChangeInfo.h"
#include "shell/ApplicationLock.h"
#include "shell/VEKDatEnv.h"
#include "tests/register/RegisterFixture.h"

#include <QRegularExpression>
#include <QSqlRecord>

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

namespace {

// The text from the first slash on is what a rename keeps: with prefix P and class Five this
// becomes PFive/0042/2004, the new reference most save tests expect.
const QString kOldRef = QStringLiteral("PFour/0042/2004");
const QDate kApproved(2026, 4, 30);

// The registered first registration of contractor 7 at LOC1, bound as a search binds it.
BasicInfo registeredInfo(const AppDetailKey& app)
{
    // The values differ from the seeded application on purpose, so that a column the save leaves
    // out shows up as the old value. A test that needs another case changes single fields of the
    // returned copy.
    BasicInfo info;
    info.app = app;
    info.name = QStringLiteral("Acme Builders Ltd");
    info.categoryId = kOtherCategory;
    info.classAppliedId = kClassFour;
    info.registered = true;
    // For a registered contractor the approved class, not the applied one, goes into the
    // reference. Applied Four and approved Five therefore give PFive/0042/2004, which tells the
    // two apart.
    info.classApprovedId = kClassFive;
    info.approvalDate = kApproved;
    // Differs from oldRegNo, so the save must also renumber a register row. Tests that use this
    // info and expect success have to add register row R-100 first.
    info.regNo = QStringLiteral("R-200");
    info.oldRegNo = QStringLiteral("R-100");
    return info;
}

RenameResult rename(const BasicInfo& info, Connection* connection = nullptr)
{
    // The store is built anew for each save. The optional connection lets two clerks save at once,
    // each on a connection of their own.
    return RenameReferenceNo(connection ? *connection : cnVEK()).save(info);
}

// Every row of the tables a rename writes, as text, to tell that a refused save changed nothing.
QString snapshot()
{
    // These three are named by hand and the rest comes from the declared columns, so a newly
    // declared table joins the snapshot by itself. A table with several carried columns is dumped
    // several times, which does no harm, as both snapshots repeat it alike.
    QStringList tables{QStringLiteral("regProcessing"), QStringLiteral("regContractors"),
                       QStringLiteral("regCtrStatuses")};
    for (const ReferenceColumn& c : ReferenceColumns::carried())
        tables << c.table;
    QString out;
    for (const QString& t : tables) {
        QSqlQuery q(cnVEK().database());
        DbError e;
        // A failed read has to stop the test: two snapshots that both failed to read a table would
        // compare equal and hide a change.
        if (!cnVEK().exec(q, QStringLiteral("SELECT * FROM ") + t, {}, &e))
            vek::test::failSetUp(QStringLiteral("snapshot: %1").arg(e.message()));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        // The query has no ORDER BY, so the engine may return the same rows in another order after
        // an update. Sorting makes equal contents give equal text.
        rows.sort();
        out += t + QLatin1Char(':') + rows.join(QLatin1Char(';')) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and pairs a slot with the one
// of the same name ending in _data. New tests belong above the rights check, which relies on the
// writes of the tests before it.
class TestRenameReference : public QObject
{
    Q_OBJECT

private slots:
    // Data given for initTestCase is global: Qt Test repeats the tests for each of its rows, on
    // top of a test's own data rows.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // Qt Test calls init before each data row too, so no row sees what another one left. The
        // sign-in and the codes follow the fresh database because a later reset would lose them.
        useFreshDatabase();
        m_user = signInAsAClerk(QStringLiteral("LOC1"));
        seedCodes();
    }

    // Every column of the migrated schema whose name says reference or registration number is
    // declared, and every declared column exists.
    void everyReferenceColumnIsDeclared()
    {
        // The pattern is not anchored and ignores case, so it finds vfkRefNo and vpRegNoId, but
        // would also find a column named Preferred. Such a column has to be declared as
        // NotReference with a reason, which makes its exclusion a decision rather than an
        // oversight.
        static const QRegularExpression looksLikeReference(QStringLiteral("ref|regno"),
                                                           QRegularExpression::CaseInsensitiveOption);
        DbError e;
        const QStringList tables = tableNames(cnVEK(), &e);
        // Checked before the loop, since an empty list from a failed read would let the loop pass
        // without looking at a table.
        QVERIFY2(!e, qPrintable(e.message()));
        QStringList undeclared;
        for (const QString& table : tables) {
            // Work tables are left out here and in the scan after a rename, so a reference column
            // in one needs no declaration.
            if (ReferenceColumns::isWorkTable(table))
                continue;
            const auto info = tableInfo(cnVEK(), table, &e);
            QVERIFY2(info, qPrintable(table));
            for (const QString& column : info->columns)
                if (looksLikeReference.match(column).hasMatch() && !ReferenceColumns::find(table, column))
                    undeclared << table + QLatin1Char('.') + column;
        }
        QVERIFY2(undeclared.isEmpty(), qPrintable(undeclared.join(QLatin1String(", "))));

        // The opposite direction: a declaration whose table or column was renamed or dropped in
        // the schema fails here instead of inside a clerk's save.
        for (const ReferenceColumn& c : ReferenceColumns::all()) {
            const auto info = tableInfo(cnVEK(), c.table, &e);
            QVERIFY2(info && info->hasColumn(c.column), qPrintable(c.table + QLatin1Char('.') + c.column));
            // The tie columns narrow an update to one application by location, contractor and
            // serial. An empty name means that the table has no such column, so it is not looked
            // up.
            for (const QString& tie : {c.locColumn, c.ctrColumn, c.serialColumn})
                QVERIFY2(tie.isEmpty() || info->hasColumn(tie), qPrintable(c.table + QLatin1Char('.') + tie));
            // Holds both ways: an excluded column must give its reason, and a column that is not
            // excluded must not have one.
            QCOMPARE(c.role == ReferenceRole::NotReference, !c.reason.isEmpty());
        }
        // The sizes are pinned, so that a declaration added or dropped by accident is noticed.
        // Whoever changes the list on purpose changes these numbers with it.
        QCOMPARE(ReferenceColumns::renamed().size(), 24);
        QCOMPARE(ReferenceColumns::carried().size(), 25);
    }

    void newReference_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("approved");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("oldRef");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QString& prefix, bool registered, const QString& approved,
                            const QString& applied, const QString& oldRef, const QString& expected) {
            QTest::newRow(name) << prefix << registered << approved << applied << oldRef << expected;
        };
        row("approved class", "P", true, "Five", "Four", kOldRef, "PFive/0042/2004");
        // An approved class of blanks counts as none, so the applied class Four is used although
        // the contractor is registered.
        row("registered, no approved class", "P", true, "  ", "Four", kOldRef, "PFour/0042/2004");
        row("not registered takes the applied class", "P", false, "Five", "Three", kOldRef,
            "PThree/0042/2004");
        row("no prefix", "", false, "", "Four", kOldRef, "Four/0042/2004");
        // Prefix, class and old reference are trimmed before they are joined: P, Five and the tail
        // /1/2 of X/1/2 give PFive/1/2.
        row("padded texts", " P ", true, " Five  ", "Four", "  X/1/2 ", "PFive/1/2");
        row("everything from the first slash kept", "P", false, "", "Two", "anything/a/b/", "PTwo/a/b/");
        row("equal to the old", "P", false, "", "Four", kOldRef, kOldRef);
        // Without a slash there is no tail to keep, and the result is a null string rather than an
        // empty one.
        row("no slash", "P", false, "", "Four", "PFour0042", QString());
        // The first slash here belongs to the prefix HQ/ and not to the tail. The tail is
        // therefore looked for behind the prefix: 5/000021/2016 leaves /000021/2016, and class 7
        // gives HQ/7/000021/2016. Cutting at the first slash would give HQ/7/5/000021/2016.
        row("a prefix holding a slash keeps its place", "HQ/", true, "7", "5", "HQ/5/000021/2016",
            "HQ/7/000021/2016");
        // The old reference does not start with HQ/, so the search for the tail starts at its
        // beginning: BR-5 is dropped and /000021/2016 kept.
        row("a prefix holding a slash the old reference lacks", "HQ/", false, "", "7", "BR-5/000021/2016",
            "HQ/7/000021/2016");
        // Behind the prefix only 5 is left, which has no slash. The slash within the prefix does
        // not count as the start of a tail, so the result is null.
        row("a prefix holding a slash, nothing after it", "HQ/", false, "", "7", "HQ/5", QString());
    }
    void newReference()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, registered);
        QFETCH(QString, approved);
        QFETCH(QString, applied);
        QFETCH(QString, oldRef);
        QFETCH(QString, expected);
        // classPart picks the class text and newReference joins it to the prefix and the old tail;
        // the rows test the two together, as a rename uses them.
        const QString got = RenameReferenceNo::newReference(
            prefix, RenameReferenceNo::classPart(registered, approved, applied), oldRef);
        QCOMPARE(got, expected);
        // QCOMPARE takes a null and an empty QString as equal, so the null that stands for "no
        // reference can be made" needs a check of its own.
        QCOMPARE(got.isNull(), expected.isNull());
    }

    // The prefix is the application's location's, else the first definition by key; none gives
    // the class alone.
    void prefixOfTheApplicationsLocation()
    {
        // Both applications have the same reference, so the different prefixes below can come only
        // from their locations.
        const AppDetailKey here = addApplication(QStringLiteral("LOC1"), 7, 1, kOldRef);
        const AppDetailKey elsewhere = addApplication(QStringLiteral("LOC2"), 8, 1, kOldRef);
        RenameReferenceNo store(cnVEK());
        // The question mark stands in for a missing value, so a failed lookup cannot pass for an
        // empty prefix.
        QCOMPARE(store.prefixFor(here).value_or(QStringLiteral("?")), QStringLiteral("P"));
        QCOMPARE(store.prefixFor(elsewhere).value_or(QStringLiteral("?")), QStringLiteral("Q"));
        // With no definitions left the lookup still succeeds and gives an empty prefix; that is
        // the case in which the class alone starts the reference.
        sql(QStringLiteral("DELETE FROM tblControlId"));
        QCOMPARE(store.prefixFor(here).value_or(QStringLiteral("?")), QString());
    }

    void path_data()
    {
        QTest::addColumn<QList<qint64>>("types"); // the bound application's first, then others
        QTest::addColumn<int>("expected");
        QTest::newRow("first registration alone") << QList<qint64>{11} << int(RenamePath::Full);
        QTest::newRow("upgrading") << QList<qint64>{12} << int(RenamePath::ClassOnly);
        QTest::newRow("temporary") << QList<qint64>{13} << int(RenamePath::ClassOnly);
        QTest::newRow("review") << QList<qint64>{15} << int(RenamePath::ClassOnly);
        // The bound application is a first registration, but an upgrading at another location has
        // the same reference, and that alone turns the path into ClassOnly.
        QTest::newRow("first registration sharing with an upgrading")
            << QList<qint64>{11, 12} << int(RenamePath::ClassOnly);
    }
    // The path, and the class-only save: the bound application's applied class alone changes.
    void path()
    {
        QFETCH(QList<qint64>, types);
        QFETCH(int, expected);
        // The first type belongs to the application to be saved. The others go to contractor 9 at
        // LOC2, where the serial i keeps their keys apart.
        const AppDetailKey app = addApplication(QStringLiteral("LOC1"), 7, 1, kOldRef, types.first());
        for (int i = 1; i < types.size(); ++i)
            addApplication(QStringLiteral("LOC2"), 9, i, kOldRef, types.at(i));
        addReferenceRows(QStringLiteral("LOC1"), 7, 1, kOldRef);
        RenameReferenceNo store(cnVEK());
        // Blanks at the ends and lower case in the argument show that the path is looked up by the
        // reference as a clerk reads it, not by its exact text.
        QCOMPARE(int(store.pathOf(QStringLiteral(" pfour/0042/2004 ")).value()), expected);
        // The Full path ends here; its save has a test of its own.
        if (expected != int(RenamePath::ClassOnly))
            return;

        BasicInfo info;
        info.app = app;
        // The name and the category are set to new values although this path must ignore them, so
        // the checks below fail if the save writes more than the applied class.
        info.path = RenamePath::ClassOnly;
        info.name = QStringLiteral("Other Name");
        info.categoryId = kOtherCategory;
        info.classAppliedId = kClassFive;
        const RenameResult r = rename(info);
        QVERIFY2(r.ok, qPrintable(r.message + r.error.message()));
        // A new applied class of Five would give PFive/0042/2004 on the full path; here the
        // reference must come back unchanged.
        QCOMPARE(r.newRefNo, kOldRef);
        QCOMPARE(number(QStringLiteral("SELECT nClassApplied FROM regProcessing WHERE npCtrId = 7")),
                 kClassFive);
        // Applications that share the reference keep class Four. With types 11 and 12 that is one
        // row, with a single type none.
        QCOMPARE(number(QStringLiteral(
                            "SELECT COUNT(*) FROM regProcessing WHERE npCtrId <> 7 AND nClassApplied = ?"),
                        {kClassFour}),
                 qint64(types.size() - 1));
        QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 7")).toString(),
                 QStringLiteral("Acme Builders"));
        QCOMPARE(number(QStringLiteral("SELECT nCategoryId FROM regProcessing WHERE npCtrId = 7")),
                 kCategory);
        // The dependent rows stay under the old reference too, not just the application.
        QCOMPARE(rowsHolding(kOldRef).value(QStringLiteral("regAppInspection.vfkRefNo")), 1);
    }

    // The full rename of a registered contractor: every declared column of the bound application,
    // nothing of the decoys; the application and the register take the corrected information, and
    // the contractor's status events follow the registration number.
    void fullRename()
    {
        const AppDetailKey app = addApplication(QStringLiteral("LOC1"), 7, 1, kOldRef);
        addReferenceRows(QStringLiteral("LOC1"), 7, 1, kOldRef);
        // Decoys: the same text at another location, at another contractor of the location, and
        // another reference of the same contractor.
        addApplication(QStringLiteral("LOC2"), 7, 2, kOldRef);
        addReferenceRows(QStringLiteral("LOC2"), 7, 2, kOldRef);
        addReferenceRows(QStringLiteral("LOC1"), 8, 1, kOldRef, false);
        // This decoy has the same location and contractor but another reference, so it catches an
        // update that matches by contractor and forgets the reference.
        addReferenceRows(QStringLiteral("LOC1"), 7, 3, QStringLiteral("PFour/0043/2004"));
        addRegister(QStringLiteral("R-100"), 7);
        addRegister(QStringLiteral("R-101"), 8);
        const QString event =
            QStringLiteral("INSERT INTO regCtrStatuses (cpLocCode, vpRegNoId, npCtrId, vDocRefNo)"
                           " VALUES ('LOC1', ?, ?, ?)");
        // The event holds the old reference as its document reference. The save must change the
        // event's registration number and leave that text as it is.
        sql(event, {QStringLiteral("R-100"), 7, kOldRef});
        sql(event, {QStringLiteral("R-101"), 8, QString()});

        // Counted per table and column before the save, so that the loop below can compare each
        // column with its own starting number.
        const QMap<QString, qint64> before = rowsHolding(kOldRef);
        const RenameResult r = rename(registeredInfo(app));
        QVERIFY2(r.ok, qPrintable(r.message + r.error.message()));
        const QString newRef = QStringLiteral("PFive/0042/2004");
        QCOMPARE(r.newRefNo, newRef);

        const QMap<QString, qint64> oldAfter = rowsHolding(kOldRef);
        const QMap<QString, qint64> newAfter = rowsHolding(newRef);
        QCOMPARE(oldAfter.size(), 26);
        // Of n rows holding the old text, n - 1 must remain and one must hold the new. With 3 rows
        // that is 2 and 1, while an update by reference text alone would give 0 and 3. A column
        // missing from a map reads as 0 and fails.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QVERIFY2(it.value() >= 2, qPrintable(it.key())); // the bound row and a decoy
            QCOMPARE(oldAfter.value(it.key()), it.value() - 1);
            QCOMPARE(newAfter.value(it.key()), 1);
        }
        // The renamed rows are the bound application's.
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(*) FROM regAppInspection WHERE vfkRefNo = ? AND cpLocCode = "
                                  "'LOC1' AND npCtrId = 7"),
                   {newRef}),
            1);
        QCOMPARE(number(QStringLiteral(
                     "SELECT COUNT(*) FROM regAppInspection WHERE vfkRefNo = 'PFour/0043/2004'")),
                 1);
        // Looked up by the new reference, so this shows at once that the firm profile was renamed
        // and that it took the new category.
        QCOMPARE(number(QStringLiteral("SELECT nCategoryID FROM regfUDtls WHERE vpRefNo = ?"), {newRef}),
                 kOtherCategory);

        // The serial is part of the condition because the decoy at LOC2 belongs to contractor 7 as
        // well.
        QSqlQuery q(cnVEK().database());
        QVERIFY(cnVEK().exec(
            q, QStringLiteral("SELECT vCtrRefNo, vAppName, nCategoryId, nClassApplied, nClassApproved,"
                              " dApprovedDate FROM regProcessing WHERE npCtrId = 7 AND npRegProcId = 1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), newRef);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Acme Builders Ltd"));
        QCOMPARE(q.value(2).toLongLong(), kOtherCategory);
        QCOMPARE(q.value(3).toLongLong(), kClassFour);
        QCOMPARE(q.value(4).toLongLong(), kClassFive);
        QCOMPARE(toDate(q.value(5)), kApproved);

        // The register row is found under its new number. Its class is the approved Five, not the
        // applied Four, and its registration date is the approval date.
        QVERIFY(
            cnVEK().exec(q, QStringLiteral("SELECT npCtrId, vCtrName, nfkCategoryId, nfkClassId, dYearOfReg"
                                           " FROM regContractors WHERE vpRegNoId = 'R-200'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Acme Builders Ltd"));
        QCOMPARE(q.value(2).toLongLong(), kOtherCategory);
        QCOMPARE(q.value(3).toLongLong(), kClassFive);
        QCOMPARE(toDate(q.value(4)), kApproved);
        // None left under R-100 means that the row was renumbered, not copied.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regContractors WHERE vpRegNoId = 'R-100'")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regContractors WHERE vpRegNoId = 'R-101'")), 1);

        // Events: the contractor's follow the number; the document reference is not renamed.
        QCOMPARE(number(QStringLiteral(
                            "SELECT COUNT(*) FROM regCtrStatuses WHERE vpRegNoId = 'R-200' AND npCtrId = 7"
                            " AND vDocRefNo = ?"),
                        {kOldRef}),
                 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regCtrStatuses WHERE vpRegNoId = 'R-101'")), 1);
    }

    // After a rename, the old reference stands in no column of any table but the declared
    // exclusions: a table or column the list missed would keep it.
    void theOldReferenceIsLeftOnlyInDeclaredExclusions()
    {
        // No decoys here: a row that still holds the old reference after the save was left behind
        // by the rename itself.
        const AppDetailKey app = addApplication(QStringLiteral("LOC1"), 7, 1, kOldRef);
        addReferenceRows(QStringLiteral("LOC1"), 7, 1, kOldRef);
        addRegister(QStringLiteral("R-100"), 7);
        sql(QStringLiteral(
                "INSERT INTO regCtrStatuses (cpLocCode, vpRegNoId, npCtrId, vDocRefNo) VALUES ('LOC1',"
                " 'R-100', 7, ?)"),
            {kOldRef});
        const RenameResult r = rename(registeredInfo(app));
        QVERIFY2(r.ok, qPrintable(r.message + r.error.message()));

        DbError e;
        QStringList holders;
        // Walks the real schema and not the declared list, so it also finds a column whose name
        // does not look like a reference.
        for (const QString& table : tableNames(cnVEK(), &e)) {
            if (ReferenceColumns::isWorkTable(table))
                continue;
            const auto info = tableInfo(cnVEK(), table, &e);
            QVERIFY2(info, qPrintable(table));
            for (const QString& column : info->columns)
                if (number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LOWER(CAST(%2 AS TEXT)) = LOWER(?)")
                               .arg(table, column),
                           {kOldRef}) > 0)
                    holders << (table + QLatin1Char('.') + column).toLower();
        }
        // The seeded event makes this a list of exactly one. An empty list would fail too, so a
        // scan that finds nothing cannot pass.
        QCOMPARE(holders, QStringList{QStringLiteral("regctrstatuses.vdocrefno")});
        const ReferenceColumn* kept =
            ReferenceColumns::find(QStringLiteral("regCtrStatuses"), QStringLiteral("vDocRefNo"));
        QVERIFY(kept && kept->role == ReferenceRole::NotReference);
    }

    // A rename whose prefix and class give the old reference writes the other information, stamped
    // with the clerk and the time, and renames none of the reference's other rows: a table that
    // refuses every change of the application's rows (a file's movements on the server) is not
    // touched.
    void unchangedReferenceStillSaves()
    {
        const AppDetailKey app = addApplication(QStringLiteral("LOC1"), 7, 1, kOldRef);
        addReferenceRows(QStringLiteral("LOC1"), 7, 1, kOldRef);
        // Acts as a tripwire: an update of the application's inspection row, even one that writes
        // the same reference again, would make the save fail.
        refuseRows(QStringLiteral("regAppInspection"), QStringLiteral("npCtrId"), 7);
        BasicInfo info;
        info.app = app;
        info.name = QStringLiteral("New Name");
        info.categoryId = kOtherCategory;
        // Not registered, so the applied class counts: P, Four and /0042/2004 give the old
        // reference again.
        info.classAppliedId = kClassFour;
        info.userId = m_user;
        // A fixed time, so that the stored stamp can be compared exactly.
        info.now = QDateTime(QDate(2026, 3, 9), QTime(10, 15));
        const RenameResult r = rename(info);
        QVERIFY2(r.ok, qPrintable(r.message + r.error.message()));
        QCOMPARE(r.newRefNo, kOldRef);
        QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 7")).toString(),
                 QStringLiteral("New Name"));
        QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regProcessing WHERE npCtrId = 7")).toString(),
                 m_user);
        QCOMPARE(
            toDateTime(sql(QStringLiteral("SELECT dLast_Update_Date FROM regProcessing WHERE npCtrId = 7"))),
            info.now);
        // The firm profile takes the category, and the stamp with it.
        QCOMPARE(number(QStringLiteral("SELECT nCategoryID FROM regfUDtls WHERE npCtrId = 7")),
                 kOtherCategory);
        QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regfUDtls WHERE npCtrId = 7")).toString(), m_user);
        // Not registered: no approval written.
        QVERIFY(sql(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = 7")).isNull());
    }

    void refusals_data()
    {
        // The fault names what the test does to the data before the save. The message has three
        // forms: plain text is expected in the result's message, text after "stale:" in a Conflict
        // error, and an empty text stands for a database error without a message.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("new reference in use")
            << QStringLiteral("usedReference")
            << renametext::kReferenceUsed.arg(QStringLiteral("PFive/0042/2004"));
        QTest::newRow("new reference in use at another location")
            << QStringLiteral("usedReferenceElsewhere")
            << renametext::kReferenceUsed.arg(QStringLiteral("PFive/0042/2004"));
        // The new reference as a clerk reads it: without the blanks at its ends, in any letters,
        // stored so at the location or at another.
        QTest::newRow("new reference in use with a trailing blank at another location")
            << QStringLiteral("usedAs:LOC2:PFive/0042/2004 ")
            << renametext::kReferenceUsed.arg(QStringLiteral("PFive/0042/2004"));
        QTest::newRow("new reference in use with a leading blank, in other letters")
            << QStringLiteral("usedAs:LOC1: PFIVE/0042/2004")
            << renametext::kReferenceUsed.arg(QStringLiteral("PFive/0042/2004"));
        QTest::newRow("new reference in use with a tab at another location")
            << QStringLiteral("usedAs:LOC2:PFive/0042/2004\t")
            << renametext::kReferenceUsed.arg(QStringLiteral("PFive/0042/2004"));
        QTest::newRow("new reference in use with no-break spaces at another location")
            << QStringLiteral("usedAs:LOC2:\u00a0PFive/0042/2004\u00a0")
            << renametext::kReferenceUsed.arg(QStringLiteral("PFive/0042/2004"));
        QTest::newRow("movements filed under the new reference at the location")
            << QStringLiteral("filedReference")
            << renametext::kReferenceFiled.arg(QStringLiteral("PFive/0042/2004"));
        QTest::newRow("new number in use")
            << QStringLiteral("usedNumber") << renametext::kNumberUsed.arg(QStringLiteral("R-200"));
        QTest::newRow("no slash") << QStringLiteral("noSlash")
                                  << renametext::kNoSlash.arg(QStringLiteral("PFour0042"));
        // Another user's change since the search: a Conflict, counted, so that the window offers to
        // read again.
        QTest::newRow("reference renamed meanwhile")
            << QStringLiteral("renamedMeanwhile") << QStringLiteral("stale:") + renametext::kChangedMeanwhile;
        QTest::newRow("application removed meanwhile")
            << QStringLiteral("removedMeanwhile") << QStringLiteral("stale:") + renametext::kChangedMeanwhile;
        QTest::newRow("an upgrading took the reference meanwhile")
            << QStringLiteral("pathChanged") << QStringLiteral("stale:") + renametext::kPathChanged;
        QTest::newRow("the register row renumbered meanwhile")
            << QStringLiteral("renumberedMeanwhile")
            << QStringLiteral("stale:") + renametext::kNoRegister.arg(QStringLiteral("R-100"));
        QTest::newRow("a registration number of blanks")
            << QStringLiteral("blankNumber") << renametext::kNumberBlank;
        QTest::newRow("the twentieth update refused") << QStringLiteral("trigger") << QString();
    }
    // A refused save changes nothing.
    void refusals()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // Without a slash no new reference can be made, so this fault has to be in the stored
        // reference from the start.
        const QString oldRef = fault == QLatin1String("noSlash") ? QStringLiteral("PFour0042") : kOldRef;
        // The key is kept from before the faults, as a window keeps what its search read while
        // another user changes the data.
        AppDetailKey app = addApplication(QStringLiteral("LOC1"), 7, 1, oldRef);
        addReferenceRows(QStringLiteral("LOC1"), 7, 1, oldRef);
        addRegister(QStringLiteral("R-100"), 7);
        if (fault == QLatin1String("usedReference"))
            addApplication(QStringLiteral("LOC1"), 8, 1, QStringLiteral("pfive/0042/2004"));
        // The rest after the second colon is taken whole, with its blanks:
        // "usedAs:LOC2:PFive/0042/2004 " gives LOC2 and the reference with its trailing blank.
        if (fault.startsWith(QLatin1String("usedAs:")))
            addApplication(fault.section(u':', 1, 1), 8, 1, fault.section(u':', 2));
        if (fault == QLatin1String("usedReferenceElsewhere"))
            addApplication(QStringLiteral("LOC2"), 8, 1, QStringLiteral("PFive/0042/2004"));
        // No application has the new reference here, just a file movement in other letters, and
        // that is refused with a message of its own.
        if (fault == QLatin1String("filedReference"))
            sql(QStringLiteral(
                "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo) VALUES ('LOC1', 'pfive/0042/2004')"));
        // Stored as r-200 while the save asks for R-200: a registration number counts as used
        // whatever its letter case.
        if (fault == QLatin1String("usedNumber"))
            addRegister(QStringLiteral("r-200"), 8);
        if (fault == QLatin1String("renamedMeanwhile"))
            sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'PSix/0042/2004' WHERE npCtrId = 7"));
        if (fault == QLatin1String("removedMeanwhile"))
            sql(QStringLiteral("DELETE FROM regProcessing WHERE npCtrId = 7"));
        // An application of type 12 now shares the reference, so its path is ClassOnly and no
        // longer the full one the save was prepared for.
        if (fault == QLatin1String("pathChanged"))
            addApplication(QStringLiteral("LOC2"), 8, 1, kOldRef, 12);
        // The refusal comes from the database during the save, not from a check ahead of it.
        // Updates made by then must be rolled back, which the snapshot shows.
        if (fault == QLatin1String("trigger"))
            refuseRows(QStringLiteral("regAppInspection"), QStringLiteral("npCtrId"), 7);

        BasicInfo info = registeredInfo(app);
        if (fault == QLatin1String("blankNumber"))
            info.regNo = QStringLiteral("   ");
        // The save still names R-100 as the old number, and no register row has it any more.
        if (fault == QLatin1String("renumberedMeanwhile"))
            sql(QStringLiteral("UPDATE regContractors SET vpRegNoId = 'R-101' WHERE npCtrId = 7"));
        // Taken after the fault is set up; otherwise the fault itself would count as a change made
        // by the save.
        const QString before = snapshot();
        // The counter is compared as a difference, so refusals counted in earlier tests do not
        // matter.
        const int staleBefore = staleRefusals();
        const RenameResult r = rename(info);
        QVERIFY(!r.ok);
        QCOMPARE(snapshot(), before);
        const bool stale = message.startsWith(QLatin1String("stale:"));
        QCOMPARE(staleRefusals() - staleBefore, stale ? 1 : 0);
        if (stale) {
            QCOMPARE(r.message, QString());
            QCOMPARE(r.error.kind, DbErrorKind::Conflict);
            // Skips the six characters of "stale:".
            QCOMPARE(r.error.text, message.mid(6));
            return;
        }
        QCOMPARE(r.message, message);
        // A refusal reports either a message or an error: an expected message means that no error
        // is set, and an empty one that there is one.
        QCOMPARE(r.error.isError(), message.isEmpty());
    }

    // The basic information is saved only while it is stored as the search read it: another clerk's
    // save of the application or of its register row since refuses the save, which writes nothing.
    void aSaveOverAnotherClerksChangeIsRefused_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::newRow("the application")
            << QStringLiteral("UPDATE regProcessing SET nClassApplied = ? WHERE npCtrId = 7");
        QTest::newRow("the register row")
            << QStringLiteral("UPDATE regContractors SET nfkCategoryId = ? WHERE npCtrId = 7");
    }
    void aSaveOverAnotherClerksChangeIsRefused()
    {
        QFETCH(QString, theirs);
        addApplication(QStringLiteral("LOC1"), 7, 1, kOldRef);
        addReferenceRows(QStringLiteral("LOC1"), 7, 1, kOldRef);
        addRegister(QStringLiteral("R-100"), 7);
        // Registered: the register row has the application's approved class and type.
        sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = ?, nTypeId = ? WHERE npCtrId = 7"),
            {kClassFour, kType});
        // The real search is used because the save needs what it read of both rows, appRead and
        // registerRead, to notice a later change.
        const std::optional<LoadedBasicInfo> read = ChangeInfoStore(cnVEK()).search(kOldRef);
        QVERIFY(read);
        QVERIFY(read->registered);
        // The value written must differ from the stored one to count as a change: another category
        // for the register row, class Five instead of Four for the application.
        const bool registerRow = theirs.contains(QStringLiteral("regContractors"));
        // The other clerk writes through a separate connection, as a second workstation would.
        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        sql(theirs, {registerRow ? QVariant(kOtherCategory) : QVariant(kClassFive)}, clerk1.get());
        BasicInfo info;
        info.app = read->app;
        info.path = read->path;
        info.name = read->name.trimmed() + QStringLiteral(" RENAMED");
        info.categoryId = read->category;
        info.classAppliedId = read->classApplied;
        info.registered = read->registered;
        info.classApprovedId = read->classApproved;
        info.approvalDate = read->approvalDate;
        info.regNo = read->regNo;
        // The same number as before, and approved class Four gives the same reference again. No
        // check for a used number or reference gets in the way, so the refusal comes from the
        // changed row.
        info.oldRegNo = read->regNo;
        info.appRead = read->appRead;
        info.registerRead = read->registerRead;
        // Taken after the other clerk's change, so the comparison at the end also proves that this
        // change survives the refused save.
        const QString before = snapshot();
        const int refusalsBefore = staleRefusals();
        const RenameResult r = rename(info);
        QVERIFY(!r.ok);
        QCOMPARE(r.error.kind, DbErrorKind::Conflict);
        QVERIFY2(r.error.text.contains(QStringLiteral("saved the basic information of %1 ").arg(kOldRef)),
                 qPrintable(r.error.text));
        QCOMPARE(staleRefusals(), refusalsBefore + 1);
        QCOMPARE(snapshot(), before);
    }

    // References are compared as a clerk reads them: without the blanks at their ends that the
    // program's own trimming takes (every one, and only those), and without regard to letter case;
    // the engine's comparison of the rename's check and, on the office server, its named lock agree.
    void theEnginesCompareReferencesAsTheProgramTrimsThem()
    {
        QList<char32_t> spaces;
        // Goes through the whole Unicode range in ascending order, so referenceBlanks has to list
        // its characters in that order too. QString::trimmed goes by the same isSpace, which ties
        // the list to the Qt in use.
        for (char32_t c = 0; c <= 0x10ffff; ++c)
            if (QChar::isSpace(c))
                spaces << c;
        QCOMPARE(spaces, dialect::referenceBlanks());
        const QString ref = QStringLiteral("PFive/0042/2004");
        // The CASE turns the comparison into 1 or 0, which reads the same on each engine. Two
        // values are bound, one for each side.
        const QString compare = QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END")
                                    .arg(dialect::referenceEquals(cnVEK().engine(), QStringLiteral("?")));
        QStringList faults;
        for (char32_t c : dialect::referenceBlanks()) {
            const QString blank = QString::fromUcs4(&c, 1);
            // One blank in front, two behind and capital letters: for a space that is "
            // PFIVE/0042/2004  ", which must still equal PFive/0042/2004. The doubled blank
            // catches trimming that takes just one.
            const QString stored = blank + ref.toUpper() + blank + blank;
            if (referenceKey(stored) != ref.toLower())
                faults
                    << QStringLiteral("the program's key of U+%1").arg(quint32(c), 4, 16, QLatin1Char('0'));
            // Tried both ways round, because the trimming and the folding of letters must apply to
            // both sides.
            if (number(compare, {stored, ref}) != 1 || number(compare, {ref, stored}) != 1)
                faults << QStringLiteral("the engine's comparison of U+%1")
                              .arg(quint32(c), 4, 16, QLatin1Char('0'));
            // The lock works by name. If the server's function and the program made different
            // names for one reference, two writers would take different locks and neither would
            // wait for the other.
            if (cnVEK().engine() == Engine::PostgreSQL &&
                sql(QStringLiteral("SELECT 'refno:' || vek_reference_key(?)"), {stored}).toString() !=
                    referenceLockName(ref))
                faults
                    << QStringLiteral("the server's lock of U+%1").arg(quint32(c), 4, 16, QLatin1Char('0'));
        }
        // Faults are gathered over all the characters, so one run names each failing code point.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // A blank within the reference, or another character at its end, stays.
        for (const QString& other : {QStringLiteral("PFive/0042 /2004"), ref + u'.', u'_' + ref})
            QCOMPARE(number(compare, {other, ref}), 0);
    }

    // Two clerks renaming two applications to one reference at once: one lands, one is refused.
    void twoClerksOneNewReference()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("several users at once: the shared server");
        // The two applications start from different references with the same tail. With class Five
        // both come to PFive/0042/2004.
        const AppDetailKey a = addApplication(QStringLiteral("LOC1"), 7, 1, kOldRef);
        const AppDetailKey b =
            addApplication(QStringLiteral("LOC1"), 8, 1, QStringLiteral("PThree/0042/2004"));
        QList<BasicInfo> infos;
        for (const AppDetailKey& key : {a, b}) {
            BasicInfo info;
            info.app = key;
            info.name = QStringLiteral("Acme");
            info.categoryId = kCategory;
            info.classAppliedId = kClassFive;
            infos << info;
        }
        // Which clerk comes first depends on timing, so the race is run several times. Both
        // references are put back at the start of each round, as either one may have won the last.
        for (int round = 0; round < 5; ++round) {
            sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ? WHERE npCtrId = 7"), {kOldRef});
            sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'PThree/0042/2004' WHERE npCtrId = 8"));
            const QStringList failures = atOnce(2, [&](Connection& cn, int clerk) {
                const RenameResult r = rename(infos.at(clerk), &cn);
                // The message is taken before the error, so a clerk stopped by a bare database
                // error would not match: the loser has to get the same clear refusal as in a save
                // with nobody else at work.
                return r.ok ? QString() : r.message.isEmpty() ? r.error.message() : r.message;
            });
            QCOMPARE(failures,
                     QStringList{renametext::kReferenceUsed.arg(QStringLiteral("PFive/0042/2004"))});
            // The list of failures shows that one clerk was refused; this shows that the other's
            // reference was stored.
            QCOMPARE(number(QStringLiteral(
                         "SELECT COUNT(*) FROM regProcessing WHERE vCtrRefNo = 'PFive/0042/2004'")),
                     1);
        }
    }
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // The user the program signed in as: the stamp of what it writes.
    QString m_user;
};

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestRenameReference::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_renamereference"));
}

// The .moc include after this line is needed because the Q_OBJECT class is declared in a source
// file and not in a header.
VEK_TEST_MAIN(TestRenameReference)
#include "tst_renamereference.moc"
