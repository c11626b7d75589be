// The watcher of unchecked writes: which UPDATE, DELETE and upsert of a stored row it finds, on a
// small table, with the checks of ReadCheck and a recordset's UpdateBatch.

#include "TestSupport.h"
#include "WriteWatcher.h"

#include "platform/db/ReadCheck.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "shell/VEKDatEnv.h"

#include <QtTest>
#include <memory>
#include <optional>

namespace vek::test {

namespace {

// Rows 1 and 2 of group 10, row 3 of group 20; group 10 of kind 1, group 20 of kind 2.
void wwFixture()
{
    createTable(QStringLiteral("CREATE TABLE wwItem (id BIGINT PRIMARY KEY, grp BIGINT, name {{CITEXT}}, qty "
                               "BIGINT, vfkUserId {{CITEXT}}, dLast_Update_date DATE)"));
    sql(QStringLiteral("INSERT INTO wwItem (id, grp, name, qty, vfkUserId) VALUES (1, 10, 'a', 1, 'u'), "
                       "(2, 10, 'b', 2, 'u'), (3, 20, 'c', 3, 'u')"));
    createTable(QStringLiteral("CREATE TABLE wwGrp (grp BIGINT PRIMARY KEY, kind BIGINT)"));
    sql(QStringLiteral("INSERT INTO wwGrp (grp, kind) VALUES (10, 1), (20, 2)"));
}

// The bound values after a script step's "|": whole numbers as numbers, the others as texts.
QVariantList wwValues(const QString& step)
{
    QVariantList values;
    for (const QString& v : step.section(QLatin1Char('|'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const qlonglong n = v.trimmed().toLongLong(&number);
        values << (number ? QVariant(n) : QVariant(v.trimmed()));
    }
    return values;
}

StoredSet wwGroup(qint64 grp)
{
    return StoredSet{
        QStringLiteral("wwItem:%1").arg(grp),
        QStringLiteral("SELECT name, qty, vfkUserId, dLast_Update_date FROM wwItem WHERE grp = ? "
                       "ORDER BY id"),
        {grp},
        2,
        true,
        QStringLiteral("the group")};
}

// Runs the steps of a script on cnVEK, ";" between them:
//   click                  the watched click begins (reads before it are what the window shows)
//   read N                 reads row N (outside a transaction, or inside the one begun)
//   begin / commit         the transaction
//   check N [col ...]      the as-read check of row N against its fixture values (every column, or
//                          those named); the values are not read on the watched connection
//   set G                  the as-read check of the rows of group G, read on another connection
//   set SELECT ... | v, ... the as-read check of the set that SELECT reads (name and qty compared,
//                          then the user and the time), read on another connection
//   check WHERE ... | v, ... the as-read check of row 1 against its fixture values, found by that WHERE
//   <statement> | v, ...   a statement with its bound values
// Returns the failure of a step, empty when each ran.
QString wwRun(const QString& script)
{
    Connection& cn = cnVEK();
    std::optional<Transaction> tx;
    for (const QString& raw : script.split(QLatin1Char(';'))) {
        const QString step = raw.trimmed();
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        DbError e;
        if (step.isEmpty() || step == QLatin1String("click")) {
            continue; // the caller's watcher begins here
        } else if (words.value(0) == QLatin1String("read")) {
            sql(QStringLiteral("SELECT * FROM wwItem WHERE id = ?"), {words.value(1).toLongLong()});
        } else if (step == QLatin1String("begin")) {
            tx.emplace(cn);
        } else if (step == QLatin1String("commit")) {
            if (!tx->commit(&e))
                return e.message();
            tx.reset();
        } else if (words.value(0) == QLatin1String("check") && words.value(1) == QLatin1String("WHERE")) {
            const QVariantMap row1{{QStringLiteral("id"), 1},
                                   {QStringLiteral("grp"), 10},
                                   {QStringLiteral("name"), QStringLiteral("a")},
                                   {QStringLiteral("qty"), 1},
                                   {QStringLiteral("vfkUserId"), QStringLiteral("u")}};
            const StoredRecord record{QStringLiteral("wwItem"),
                                      step.section(QLatin1Char('|'), 0, 0).mid(12).trimmed(),
                                      wwValues(step),
                                      QStringLiteral("the item"),
                                      QString(),
                                      QString()};
            if (!checkStillAsRead(cn, record, RowAsRead::of(row1), &e))
                return e.message();
        } else if (words.value(0) == QLatin1String("check")) {
            const qint64 id = words.value(1).toLongLong();
            // The fixture's rows as the window read them.
            static const QList<QVariantList> stored{{1, 10, QStringLiteral("a"), 1, QStringLiteral("u")},
                                                    {2, 10, QStringLiteral("b"), 2, QStringLiteral("u")},
                                                    {3, 20, QStringLiteral("c"), 3, QStringLiteral("u")}};
            RowAsRead read = RowAsRead::missing();
            if (id >= 1 && id <= stored.size()) {
                QVariantMap values;
                const QStringList all{QStringLiteral("id"), QStringLiteral("grp"), QStringLiteral("name"),
                                      QStringLiteral("qty"), QStringLiteral("vfkUserId")};
                const QStringList named = words.size() > 2 ? words.mid(2) : all;
                for (int i = 0; i < all.size(); ++i)
                    if (named.contains(all.at(i)))
                        values.insert(all.at(i), stored.at(id - 1).at(i));
                read = RowAsRead::of(values);
            }
            if (!checkStillAsRead(cn,
                                  StoredRecord{QStringLiteral("wwItem"),
                                               QStringLiteral("id = ?"),
                                               {id},
                                               QStringLiteral("the item"),
                                               QString(),
                                               QString()},
                                  read, &e))
                return e.message();
        } else if (words.value(0) == QLatin1String("set")) {
            SetAsRead read;
            StoredSet set = wwGroup(words.value(1).toLongLong());
            if (words.value(1) == QLatin1String("SELECT")) {
                set.select = step.section(QLatin1Char('|'), 0, 0).mid(4).trimmed();
                set.values = wwValues(step);
            }
            const std::unique_ptr<Connection> window = extraConnection(QStringLiteral("ww_window"));
            if (!readSet(*window, set, &read, &e))
                return e.message();
            if (!checkSetStillAsRead(cn, set, read, &e))
                return e.message();
        } else {
            const QString statement = step.section(QLatin1Char('|'), 0, 0).trimmed();
            const QVariantList values = wwValues(step);
            if (!cn.exec(statement, values, &e))
                return statement + QStringLiteral(": ") + e.message();
        }
    }
    return {};
}

} // namespace

class TestWriteWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
        wwFixture();
    }

    void findsTheWritesNoCheckHolds_data();
    void findsTheWritesNoCheckHolds();
    void aRecordsetsBatchIsHeldByItsOwnCheck();
    void everyWriteOfAClickIsListed();
    void whatEachWriteDidToRowsIsRecorded();
};

void TestWriteWatcher::findsTheWritesNoCheckHolds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("found"); // a part of each finding's reason, in order
    QTest::addColumn<int>("writes");        // the writes of stored rows the watcher saw

    const QString update1 = QStringLiteral("UPDATE wwItem SET name = ? WHERE id = ? | x, 1");
    const QString none = QString();
    const auto row = [](const char* name, const QString& script, const QStringList& found, int writes) {
        QTest::newRow(name) << script << found << writes;
    };
    const QString noCheck = QStringLiteral("that no as-read check of its transaction holds");
    row("an update after the check of its row", "click; begin; check 1; " + update1 + "; commit", {}, 1);
    row("an update with no check", "click; begin; " + update1 + "; commit", {noCheck}, 1);
    row("the check of another row", "click; begin; check 2; " + update1 + "; commit", {noCheck}, 1);
    row("a check of an earlier transaction", "click; begin; check 1; commit; begin; " + update1 + "; commit",
        {noCheck}, 1);
    row("a check after the write", "click; begin; " + update1 + "; check 1 id grp; commit", {noCheck}, 1);
    row("a write outside a transaction", "click; " + update1, {QStringLiteral("outside a transaction")}, 1);
    row("a write that reaches no stored row",
        QStringLiteral("click; begin; UPDATE wwItem SET name = ? WHERE id = ? | x, 9; commit"), {}, 0);
    row("a column the check left out",
        QStringLiteral(
            "click; begin; check 1 id name; UPDATE wwItem SET name = ?, qty = ? WHERE id = ? | x, 5, 1; "
            "commit"),
        {QStringLiteral("sets qty, which the as-read check of that row did not compare")}, 1);
    row("the user and the time are the save's own",
        QStringLiteral(
            "click; begin; check 1 id name; UPDATE wwItem SET name = ?, vfkUserId = ?, dLast_Update_date "
            "= ? WHERE id = ? | x, me, 2025-03-03, 1; commit"),
        {}, 1);
    row("a delete of a checked set's rows",
        QStringLiteral("click; begin; set 10; DELETE FROM wwItem WHERE grp = ? | 10; commit"), {}, 1);
    row("a delete reaching past the checked set",
        QStringLiteral("click; begin; set 10; DELETE FROM wwItem WHERE qty > ? | 0; commit"), {noCheck}, 1);
    // A check holds exactly the rows its own query finds, whatever the form of its conditions.
    const QString items = QStringLiteral("set SELECT name, qty, vfkUserId, dLast_Update_date FROM wwItem ");
    const QString joined = QStringLiteral(
        "set SELECT i.name, i.qty, i.vfkUserId, i.dLast_Update_date FROM wwItem i JOIN wwGrp g ON g.grp = "
        "i.grp WHERE g.kind = ? ORDER BY i.id | 1");
    row("a set whose WHERE skips rows in parentheses holds only the rows it reads",
        "click; begin; " + items +
            "WHERE grp = ? AND (qty <> ? OR name IS NULL) ORDER BY id | 10, 2; DELETE FROM wwItem WHERE grp "
            "= "
            "? | 10; commit",
        {QStringLiteral("reaches a stored row of wwItem (id = 2) that no as-read check")}, 1);
    row("a set found through a joined table holds the rows the join finds",
        "click; begin; " + joined + "; DELETE FROM wwItem WHERE grp = ? | 10; commit", {}, 1);
    row("a write past the rows a joined set finds",
        "click; begin; " + joined + "; DELETE FROM wwItem WHERE qty > ? | 0; commit",
        {QStringLiteral("reaches a stored row of wwItem (id = 3) that no as-read check")}, 1);
    row("a record found by an expression holds its row",
        QStringLiteral(
            "click; begin; check WHERE id + 0 = ? | 1; UPDATE wwItem SET name = ? WHERE id = ? | x, "
            "1; commit"),
        {}, 1);
    row("a row the click stores after the check of its set is held",
        QStringLiteral(
            "click; begin; set 10; INSERT INTO wwItem (id, grp, name) VALUES (?, ?, ?) | 7, 10, g; "
            "UPDATE wwItem SET name = ? WHERE id = ? | h, 7; commit"),
        {}, 1);
    row("a row the click stores after the check outside its set is not",
        QStringLiteral(
            "click; begin; set 10; INSERT INTO wwItem (id, grp, name) VALUES (?, ?, ?) | 7, 20, g; "
            "UPDATE wwItem SET name = ? WHERE id = ? | h, 7; commit"),
        {QStringLiteral("reaches a stored row of wwItem (id = 7) that no as-read check")}, 1);
    row("a check whose rows the watcher cannot ask holds none",
        "click; begin; " + items +
            "WHERE grp = ? ORDER BY id LIMIT 5 | 10; DELETE FROM wwItem WHERE id = ? | 1; commit",
        {QStringLiteral(
             "a check the watcher cannot read (a LIMIT): the rows of wwitem it holds are not known"),
         QStringLiteral("reaches a stored row of wwItem (id = 1) that no as-read check")},
        1);
    row("an update of a column the set does not compare",
        QStringLiteral("click; begin; set 10; UPDATE wwItem SET grp = ? WHERE id = ? | 11, 2; commit"),
        {QStringLiteral("sets grp, which")}, 1);
    row("a delete of a list of checked rows",
        QStringLiteral(
            "click; begin; check 1; check 2; DELETE FROM wwItem WHERE id IN (?, ?) | 1, 2; commit"),
        {}, 1);
    row("a delete of a list with one row unchecked",
        QStringLiteral("click; begin; check 1; DELETE FROM wwItem WHERE id IN (?, ?) | 1, 2; commit"),
        {noCheck}, 1);
    const QString upsert = QStringLiteral("INSERT INTO wwItem (id, grp, name) VALUES (?, ?, ?), (?, ?, ?) ON "
                                          "CONFLICT (id) DO UPDATE SET name = "
                                          "excluded.name, grp = excluded.grp | %1, 10, x, 8, 10, y");
    row("an upsert of a stored row with no check", "click; begin; " + upsert.arg(1) + "; commit", {noCheck},
        1);
    row("an upsert that only inserts", "click; begin; " + upsert.arg(9) + "; commit", {}, 0);
    row("an upsert after the check of its row", "click; begin; check 1; " + upsert.arg(1) + "; commit", {},
        1);
    row("an upsert setting a column the check left out",
        "click; begin; check 1 id name; " + upsert.arg(1) + "; commit", {QStringLiteral("sets grp, which")},
        1);
    row("a check of a read the click made again",
        "click; read 1; begin; check 1; DELETE FROM wwItem WHERE id = ? | 1; commit",
        {QStringLiteral("compares a read the click made again")}, 1);
    row("a test at the click that the row exists",
        "click; SELECT 1 FROM wwItem WHERE id = ? | 1; begin; check 1; DELETE FROM wwItem WHERE id = ? | 1; "
        "commit",
        {}, 1);
    row("a read before the click is what the window shows",
        "read 1; click; begin; check 1; DELETE FROM wwItem WHERE id = ? | 1; commit", {}, 1);
    row("a check of a read the click made inside the transaction",
        "click; begin; read 1; check 1; DELETE FROM wwItem WHERE id = ? | 1; commit",
        {QStringLiteral("compares a read the click made again")}, 1);

    // A read of the click is found again whatever its WHERE, by the rows it found.
    const QString delete1 =
        QStringLiteral("check 1 id name qty; DELETE FROM wwItem WHERE id = ? | 1; commit");
    const QString inside =
        QStringLiteral("compares a read the click made again inside the save's transaction");
    const QString before =
        QStringLiteral("compares a read the click made again before the save's transaction");
    row("a read again inside the transaction through a cast",
        "click; begin; SELECT * FROM wwItem WHERE CAST(id AS BIGINT) = ? | 1; " + delete1, {inside}, 1);
    row("a read again inside the transaction through an expression",
        "click; begin; SELECT id, name, qty FROM wwItem WHERE id + 0 = ? | 1; " + delete1, {inside}, 1);
    row("a read again inside the transaction in parentheses",
        "click; begin; SELECT * FROM wwItem WHERE (id = ?) | 1; " + delete1, {inside}, 1);
    row("a read again inside the transaction through a subquery",
        "click; begin; SELECT * FROM wwItem WHERE id IN (SELECT id FROM wwItem WHERE name = ?) | a; " +
            delete1,
        {inside}, 1);
    row("a read again inside the transaction through a join",
        "click; begin; SELECT i.name, i.qty, g.kind FROM wwItem i JOIN wwGrp g ON g.grp = i.grp WHERE g.kind "
        "= ? | 1; " +
            delete1,
        {inside}, 1);
    row("a read again before the transaction through a cast",
        "click; SELECT * FROM wwItem WHERE CAST(id AS BIGINT) = ? | 1; begin; " + delete1, {before}, 1);
    row("a read of the click of another row is not the checked row's",
        "click; begin; SELECT * FROM wwItem WHERE id + 0 = ? | 2; " + delete1, {}, 1);

    // A delete compares what the window showed of the row, not only the key that finds it.
    row("a delete checked on its key only",
        "read 1; click; begin; check 1 id; DELETE FROM wwItem WHERE id = ? | 1; commit",
        {QStringLiteral("deletes a stored row of wwItem (id = 1) whose as-read check compares only its key")},
        1);
    row("a delete whose check leaves out columns the window showed",
        "SELECT id, grp, name, qty FROM wwItem WHERE id = ? | 1; click; begin; check 1 id name; DELETE FROM "
        "wwItem WHERE id = ? | 1; commit",
        {QStringLiteral("whose as-read check did not compare grp, qty, which the window showed of it")}, 1);
    row("a read of every column names none the window shows",
        "read 1; click; begin; check 1 id name; DELETE FROM wwItem WHERE id = ? | 1; commit", {}, 1);
    row("a delete whose check compares every column the window showed",
        "SELECT id, name FROM wwItem WHERE grp = ? | 10; click; begin; check 1 id name; DELETE FROM wwItem "
        "WHERE id = ? | 1; commit",
        {}, 1);

    // A statement the watcher cannot read is a finding, whatever it writes.
    const QString unreadable = QStringLiteral("a statement the watcher cannot read");
    row("an UPDATE after a WITH",
        "click; begin; check 1; WITH x AS (SELECT 1 AS one) UPDATE wwItem SET name = ? WHERE id = ? | x, 1; "
        "commit",
        {unreadable}, 0);
    row("a DELETE after a WITH",
        "click; begin; check 1; WITH x AS (SELECT 1 AS one) DELETE FROM wwItem WHERE id = ? | 1; commit",
        {unreadable}, 0);
    row("an upsert fed by a query",
        "click; begin; check 1; INSERT INTO wwItem (id, grp, name) SELECT id, grp, ? FROM wwItem WHERE id = "
        "? "
        "ON CONFLICT (id) DO UPDATE SET name = excluded.name | z, 1; commit",
        {unreadable}, 0);
    row("an UPDATE ... FROM another table",
        "click; begin; check 1; UPDATE wwItem SET name = ? FROM (SELECT 1 AS one) o WHERE id = ? | x, 1; "
        "commit",
        {unreadable}, 0);
    row("a statement that is no read and no write",
        "click; begin; CREATE TEMPORARY TABLE wwScratch (x INTEGER); commit", {unreadable}, 0);
    row("an insert fed by a query only adds rows",
        "click; begin; INSERT INTO wwItem (id, grp, name) SELECT id + 10, grp, name FROM wwItem WHERE id = ? "
        "| 1; commit",
        {}, 0);
    row("a write after a leading comment is read",
        "click; begin; /* rename */ UPDATE wwItem SET name = ? WHERE id = ? | x, 1; commit", {noCheck}, 1);
    row("a write after a line comment is read",
        "click; begin; -- rename\nUPDATE wwItem SET name = ? WHERE id = ? | x, 1; commit", {noCheck}, 1);
}

void TestWriteWatcher::findsTheWritesNoCheckHolds()
{
    QFETCH(QString, script);
    QFETCH(QStringList, found);
    QFETCH(int, writes);
    WriteWatcher watcher(cnVEK());
    const qsizetype click = script.indexOf(QLatin1String("click"));
    QVERIFY(click >= 0);
    QCOMPARE(wwRun(script.left(click)), QString());
    watcher.begin(QStringLiteral("frmWatched"), QStringLiteral("Save"));
    QCOMPARE(wwRun(script.mid(click)), QString());
    QStringList whys;
    for (const WriteWatcher::Finding& f : watcher.findings()) {
        whys << f.why;
        QCOMPARE(f.window, QStringLiteral("frmWatched"));
        if (!f.why.startsWith(QLatin1String("a statement the watcher cannot read (not a statement")))
            QCOMPARE(f.table, QStringLiteral("wwitem"));
    }
    QCOMPARE(whys.size(), found.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        QVERIFY2(whys.at(i).contains(found.at(i)), qPrintable(whys.at(i)));
    QCOMPARE(watcher.storedWrites().size(), writes);
}

// A recordset writes its changed and deleted rows after checking each of them: nothing to find,
// though the watcher sees both writes. The same write with the check of the batch failed on
// purpose (another user changed the row) writes nothing.
void TestWriteWatcher::aRecordsetsBatchIsHeldByItsOwnCheck()
{
    Recordset rs(cnVEK());
    QVERIFY(rs.open(QStringLiteral("SELECT * FROM wwItem ORDER BY id")));
    QVERIFY(rs.setValueAt(0, rs.fieldIndex(QStringLiteral("qty")), 7));
    QVERIFY(rs.deleteRow(1));
    WriteWatcher watcher(cnVEK());
    watcher.begin(QStringLiteral("frmWatched"), QStringLiteral("Save"));
    DbError e;
    QVERIFY2(rs.updateBatch(&e), qPrintable(e.message()));
    QCOMPARE(watcher.storedWrites().size(), 2);
    QVERIFY2(watcher.findings().isEmpty(), qPrintable(watcher.findings().value(0).text()));

    // Written without the recordset: the same statement is found.
    QVERIFY(cnVEK().exec(QStringLiteral("UPDATE wwItem SET qty = ? WHERE id = ?"), {8, 1}, &e));
    QCOMPARE(watcher.findings().size(), 1);
    QVERIFY(watcher.findings().constFirst().text().startsWith(
        QStringLiteral("frmWatched, Save: UPDATE wwItem SET qty = ? WHERE id = ?: ")));
}

// Every statement of a click that writes is listed, rows it only adds and writes that reach no
// stored row included, and a click that only reads lists none; a set-up's writes belong to no click.
void TestWriteWatcher::everyWriteOfAClickIsListed()
{
    WriteWatcher watcher(cnVEK());
    QCOMPARE(wwRun(QStringLiteral("UPDATE wwItem SET qty = ? WHERE id = ? | 4, 2")), QString());
    QVERIFY(watcher.writes().isEmpty());
    watcher.begin(QStringLiteral("frmWatched"), QStringLiteral("Save"));
    QCOMPARE(
        wwRun(QStringLiteral("read 1; begin; INSERT INTO wwItem (id, grp, name) VALUES (?, ?, ?) | 7, 10, "
                             "g; UPDATE wwItem SET name = ? WHERE id = ? | x, 9; check 1; UPDATE wwItem "
                             "SET name = ? WHERE id = ? | x, 1; commit")),
        QString());
    QCOMPARE(watcher.writes(),
             (QStringList{QStringLiteral("wwitem: INSERT INTO wwItem (id, grp, name) VALUES (?, ?, ?)"),
                          QStringLiteral("wwitem: UPDATE wwItem SET name = ? WHERE id = ?"),
                          QStringLiteral("wwitem: UPDATE wwItem SET name = ? WHERE id = ?")}));
    QCOMPARE(watcher.storedWrites().size(), 1);
    watcher.end();
    watcher.begin(QStringLiteral("frmWatched"), QStringLiteral("Search"));
    QCOMPARE(wwRun(QStringLiteral("read 2; read 3")), QString());
    QVERIFY(watcher.writes().isEmpty());
}

// Each write of a click is recorded with the rows it changed (as they stood before it), removed
// or added: an upsert's rows that find a stored row are changed, the others added; a write that
// reaches no row records none, and a set-up's writes are no click's.
void TestWriteWatcher::whatEachWriteDidToRowsIsRecorded()
{
    WriteWatcher watcher(cnVEK());
    QCOMPARE(wwRun(QStringLiteral("UPDATE wwItem SET qty = ? WHERE id = ? | 4, 2")), QString());
    QVERIFY(watcher.written().isEmpty());
    watcher.begin(QStringLiteral("frmWatched"), QStringLiteral("Save"));
    QCOMPARE(wwRun(QStringLiteral(
                 "begin; set 10; UPDATE wwItem SET qty = ? WHERE grp = ? | 9, 10; UPDATE wwItem SET qty = ? "
                 "WHERE id = ? | 9, 99; check 3; DELETE FROM wwItem WHERE id = ? | 3; INSERT INTO wwItem "
                 "(id, grp, name) VALUES (?, ?, ?) | 7, 30, g; INSERT INTO wwItem (id, grp, name) VALUES (?, "
                 "?, ?), (?, ?, ?) ON CONFLICT (id) DO UPDATE SET name = excluded.name | 1, 10, z, 8, 30, "
                 "h; commit")),
             QString());
    const QList<WriteWatcher::Written>& w = watcher.written();
    QCOMPARE(w.size(), 5);
    // The values of `column` in the rows, in order.
    const auto ids = [](const QList<QVariantHash>& rows, const char* column) {
        QStringList out;
        for (const QVariantHash& row : rows)
            out << row.value(QLatin1String(column)).toString().trimmed();
        out.sort();
        return out.join(u',');
    };
    for (const WriteWatcher::Written& one : w)
        QCOMPARE(one.table, QStringLiteral("wwitem"));
    // Rows 1 and 2 as they stood before the update (2 as the set-up left it).
    QCOMPARE(ids(w.at(0).updated, "id"), QStringLiteral("1,2"));
    QCOMPARE(ids(w.at(0).updated, "qty"), QStringLiteral("1,4"));
    QVERIFY(w.at(0).deleted.isEmpty() && w.at(0).added.isEmpty());
    QVERIFY(w.at(1).updated.isEmpty() && w.at(1).deleted.isEmpty() && w.at(1).added.isEmpty());
    QCOMPARE(ids(w.at(2).deleted, "name"), QStringLiteral("c"));
    QCOMPARE(ids(w.at(3).added, "name"), QStringLiteral("g"));
    QVERIFY(w.at(3).updated.isEmpty());
    QCOMPARE(ids(w.at(4).updated, "name"), QStringLiteral("a"));
    QCOMPARE(ids(w.at(4).added, "id"), QStringLiteral("8"));
    QVERIFY(WriteWatcher::sameValue(w.at(4).added.constFirst().value(QStringLiteral("grp")), 30));
    QVERIFY(WriteWatcher::sameValue(QStringLiteral(" A "), QStringLiteral("a")));
    QVERIFY(!WriteWatcher::sameValue(QVariant(), 0));
    watcher.end();
    watcher.begin(QStringLiteral("frmWatched"), QStringLiteral("Search"));
    QVERIFY(watcher.written().isEmpty());
}

} // namespace vek::test

using vek::test::TestWriteWatcher;
VEK_TEST_MAIN(TestWriteWatcher)
#include "tst_writewatcher.moc"
