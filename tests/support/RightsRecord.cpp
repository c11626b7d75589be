/*
 * Collects, in one list for the whole process, the rights that the program's own statements use on
 * PostgreSQL, and compares such lists with the rights granted to a group. A statement observer
 * feeds the list, after a walk of the call stack has found the program behind the statement, and
 * entries are never removed. Readers copy what they need under a mutex, and the comparisons run on
 * those copies in both directions: granted but not used, used but not granted. The suite check at
 * the end relies on this order: recording started first, then the suite's tests, then the check.
 */
#include "RightsRecord.h"

#include "TestSupport.h"

#include "platform/db/ServerRoles.h"
#include "platform/db/StatementObserver.h"

#include <QMutex>
#include <QSet>
#include <dlfcn.h>
#include <execinfo.h>

namespace vek::test {

namespace {

// One entry stands for one right used, so a statement that uses two rights leaves two entries with
// the same connection and login.
struct Recorded
{
    QString connection;
    QString login;             // the server user the connection logged in as
    bool signedInUser = false; // the login of the user the program signed in as
    WriteWatcher::RightUse written;
};

// Guards recorded(), since statements can be observed on several threads. The mutex is not
// recursive: a function that takes it must not be called while it is held.
QMutex& recordLock()
{
    static QMutex lock;
    return lock;
}

// Hands out the list itself, so a caller must hold recordLock() for as long as it uses the
// reference.
QList<Recorded>& recorded()
{
    static QList<Recorded> list;
    return list;
}

// Whether a frame's function is a member of vek::Connection, by its mangled name: not a function
// that only names the class among its parameters (the observer that reports the statement does).
bool ofTheConnection(const QString& symbol)
{
    // Mangled names carry the length of each part: 3 for vek, 10 for Connection. A K after _ZN
    // marks a const member, hence the second prefix.
    return symbol.startsWith(QLatin1String("_ZN3vek10Connection")) ||
           symbol.startsWith(QLatin1String("_ZNK3vek10Connection"));
}

// Whether the code that handed the statement now running to its connection is the program's: the
// first caller past the connection's own functions lies in the program's library, and is not the
// generator of offices. The test program's own code (the tests, their fixtures and helpers) lies
// outside that library.
bool fromTheProgram()
{
    // The innermost calls come first, so a deeper stack loses only its outer end. Frame 0 is this
    // function, and the loop starts past it.
    void* frames[48];
    const int count = backtrace(frames, 48);
    QString library;
    bool inConnection = false;
    for (int i = 1; i < count; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname)
            continue;
        const QString object = QString::fromLocal8Bit(info.dli_fname);
        const QString symbol = info.dli_sname ? QString::fromLatin1(info.dli_sname) : QString();
        const bool connection = ofTheConnection(symbol);
        // Frames before the first connection member belong to the observing code and are passed
        // over. That first member also tells which library is the program's. With the frames
        // observer, connection member, connection member, store function, the store function
        // decides.
        if (!inConnection) {
            if (connection) {
                inConnection = true;
                library = object;
            }
            continue;
        }
        if (connection)
            continue;
        // Only this one caller counts: a store function that a test calls directly is still the
        // program's.
        return object == library && !symbol.contains(QLatin1String("Generator")) &&
               !symbol.contains(QLatin1String("EvaluationRules"));
    }
    return false;
}

QString inWords(roles::Privilege privilege, const QString& table, const QString& column)
{
    return column.isEmpty()
               ? QStringLiteral("%1 ON %2").arg(roles::privilegeName(privilege), table)
               : QStringLiteral("%1 (%2) ON %3").arg(roles::privilegeName(privilege), column, table);
}

} // namespace

void recordProgramWrites()
{
    setStatementObserver([](const Connection& cn, const QString& sql, const QVariantList& values) {
        if (cn.engine() != Engine::PostgreSQL)
            return;
        const QList<WriteWatcher::RightUse> written = WriteWatcher::rightsUsedBy(sql, values);
        // The stack is walked only for statements that use a right, and here inside the observer,
        // while the caller's frames are still on it.
        if (written.isEmpty() || !fromTheProgram())
            return;
        const QString login = cn.database().userName();
        // Without the test for an empty login, a connection without a user name would match an
        // empty session user.
        const bool signedIn = !login.isEmpty() && login == Connection::sessionUser();
        const QMutexLocker lock(&recordLock());
        for (const WriteWatcher::RightUse& w : written)
            recorded().append({cn.name(), login, signedIn, w});
    });
}

QList<WriteWatcher::RightUse> programWrites(const QString& connection)
{
    const QMutexLocker lock(&recordLock());
    QList<WriteWatcher::RightUse> out;
    for (const Recorded& r : std::as_const(recorded()))
        if (connection.isEmpty() || r.connection == connection)
            out << r.written;
    return out;
}

QStringList rightsUnused(roles::Grantee grantee, const QString& proof,
                         const QList<WriteWatcher::RightUse>& written)
{
    QSet<QString> used; // "OPERATION table column"; a delete's column empty
    // An UPDATE of columns a and b of table t gives the keys "UPDATE t a" and "UPDATE t b"; a
    // write without columns gives one key ending in a blank. The rights below are spelled the same
    // way, so operation, table and column must match exactly, case included.
    for (const WriteWatcher::RightUse& w : written)
        for (const QString& c : w.columns.isEmpty() ? QStringList{QString()} : w.columns)
            used.insert(w.operation + u' ' + w.table + u' ' + c);
    QStringList unused;
    for (const roles::TableRight& r : roles::tableRights()) {
        if (r.grantee != grantee || r.proof != proof)
            continue;
        const QString privilege = roles::privilegeName(r.privilege);
        for (const QString& c : r.columns.isEmpty() ? QStringList{QString()} : r.columns)
            if (!used.contains(privilege + u' ' + r.table + u' ' + c))
                unused << inWords(r.privilege, r.table, c) + QStringLiteral(" (") + r.why + u')';
    }
    return unused;
}

QStringList writesNotAllowed(roles::Grantee grantee, const QList<WriteWatcher::RightUse>& written,
                             const QStringList& tables)
{
    const auto allows = [grantee](const QString& operation, const QString& table, const QString& column) {
        for (const roles::TableRight& r : roles::tableRights()) {
            if (r.grantee != grantee || r.table != table)
                continue;
            // A lock passes with an update right on whatever column of the table. Other operations
            // need the same privilege and, if a column is named, a right listing it; the columns
            // of one write may be covered by different rights.
            if (operation == QLatin1String("LOCK") ? r.privilege == roles::Privilege::Update
                                                   : roles::privilegeName(r.privilege) == operation &&
                                                         (column.isEmpty() || r.columns.contains(column)))
                return true;
        }
        return false;
    };
    QStringList refused;
    for (const WriteWatcher::RightUse& w : written) {
        // Comes before the table filter, which would otherwise drop such a statement unreported.
        if (w.operation.isEmpty()) {
            refused << QStringLiteral("a statement whose writes the watcher cannot read: ") + w.statement;
            continue;
        }
        if (!tables.contains(w.table))
            continue;
        if (w.operation == QLatin1String("LOCK")) {
            if (!allows(w.operation, w.table, QString()))
                refused << QStringLiteral("a lock of rows of %1, of which no column may be updated: %2")
                               .arg(w.table, w.statement);
            continue;
        }
        for (const QString& c : w.columns.isEmpty() ? QStringList{QString()} : w.columns)
            if (!allows(w.operation, w.table, c))
                refused << QStringLiteral("%1%2 ON %3: %4")
                               .arg(w.operation, c.isEmpty() ? QString() : QStringLiteral(" (") + c + u')',
                                    w.table, w.statement);
    }
    // A statement run many times with the same text is reported once.
    refused.removeDuplicates();
    return refused;
}

QStringList schemaTables()
{
    // The names come back joined in one string. A schema without tables gives NULL, which ends as
    // an empty list.
    return sql(QStringLiteral("SELECT string_agg(lower(relname::text), ' ') FROM pg_class "
                              "WHERE relnamespace = current_schema()::regnamespace AND relkind IN ('r', 'p', "
                              "'v', 'm', 'f')"))
        .toString()
        .split(u' ', Qt::SkipEmptyParts);
}

QList<WriteWatcher::RightUse> clerksWrites()
{
    const QString clerk = roles::roleName(serverClerk().id);
    const QMutexLocker lock(&recordLock());
    QList<WriteWatcher::RightUse> out;
    for (const Recorded& r : std::as_const(recorded()))
        if (r.signedInUser && r.login == clerk)
            out << r.written;
    return out;
}

void verifyTheSuiteUsesItsRights(const QString& suite)
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("The users' rights are the server's.");
    const QList<WriteWatcher::RightUse> written = clerksWrites();
    // Nothing from the clerk has two meanings: no recorded write at all skips the test, writes
    // under other logins fail it. The lock is taken only now, after clerksWrites() has released
    // it.
    if (written.isEmpty()) {
        QStringList others;
        {
            const QMutexLocker lock(&recordLock());
            for (const Recorded& r : std::as_const(recorded()))
                others << r.login;
        }
        others.removeDuplicates();
        if (others.isEmpty())
            QSKIP("No test of the suite ran on the server before this one.");
        QFAIL(qPrintable(QStringLiteral("the suite's tests made the program write on the server as %1, not "
                                        "signed in as a clerk (signInAsAClerk): they prove no right of "
                                        "the users")
                             .arg(others.join(QStringLiteral(", ")))));
    }
    const QStringList unused = rightsUnused(roles::Grantee::Users, roles::proof::suite(suite), written);
    for (const QString& u : unused)
        qWarning().noquote() << "not used:" << u;
    QVERIFY2(unused.isEmpty(),
             qPrintable(
                 QStringLiteral("rights the list gives the users for paths this suite drives, which no write "
                                "of its tests uses:\n") +
                 unused.join(u'\n')));
}

} // namespace vek::test
