#include "TestSupport.h"

#include "access/RoleStore.h"
#include "access/SignInDialog.h"
#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

namespace vek::test {

namespace {

struct State
{
    std::unique_ptr<QTemporaryDir> sqliteDir;
    int counter = 0;
    DataSource current;
    QString currentPgDb;
    std::unique_ptr<Connection> pgAdmin;
    bool cleanupRegistered = false;
};

State& state()
{
    static State s;
    return s;
}

QString migrationsHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& folder : schema::migrationFolders()) {
        const QDir dir(folder);
        for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::ReadOnly)) {
                hash.addData(f.toUtf8());
                hash.addData(file.readAll());
            }
        }
    }
    return QString::fromLatin1(hash.result().toHex().left(12));
}

void fatal(const QString& what, const DbError& e)
{
    qFatal("%s: %s", qPrintable(what), qPrintable(e.message()));
}

bool migrateInto(const DataSource& ds, const QString& name, DbError* error)
{
    Connection c(name, ds);
    c.setOpenHook(&VEKDatEnv::prepareConnection);
    const bool ok = c.open(error);
    c.close();
    return ok;
}

QString sqliteTemplate()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    const QString dir = QDir::tempPath() + QStringLiteral("/vek-test-templates");
    QDir().mkpath(dir);
    path = dir + QStringLiteral("/tpl_%1.db").arg(migrationsHash());
    if (QFile::exists(path))
        return path;
    const QString building = path + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QFile::remove(building);
    DataSource ds;
    ds.engine = Engine::SQLite;
    ds.path = building;
    DbError e;
    if (!migrateInto(ds, QStringLiteral("vek_test_template"), &e))
        fatal(QStringLiteral("Cannot build the SQLite test template"), e);
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    if (!QFile::rename(building, path))
        QFile::remove(building); // another test built it at the same moment
    return path;
}

DataSource pgAddress()
{
    QString why;
    auto ds = DataSource::parse(qEnvironmentVariable("VEK_TEST_PG"), &why);
    if (!ds || ds->engine != Engine::PostgreSQL)
        qFatal("VEK_TEST_PG is not a PostgreSQL address: %s", qPrintable(why));
    return *ds;
}

void dropCurrentPgDatabase()
{
    State& s = state();
    if (s.currentPgDb.isEmpty() || !s.pgAdmin)
        return;
    s.pgAdmin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s.currentPgDb));
    s.currentPgDb.clear();
}

QString rolePrefix()
{
    return QStringLiteral("vek_t_%1_").arg(QCoreApplication::applicationPid());
}

void dropProcessRoles()
{
    State& s = state();
    if (!s.pgAdmin)
        return;
    QSqlQuery q(s.pgAdmin->database());
    if (!s.pgAdmin->exec(q,
                         QStringLiteral("SELECT format('DROP ROLE %I', rolname) FROM pg_roles WHERE "
                                        "starts_with(rolname, ?) ORDER BY rolname DESC"),
                         {rolePrefix()}))
        return;
    QStringList drops;
    while (q.next())
        drops << q.value(0).toString();
    q.finish();
    for (const QString& drop : std::as_const(drops))
        s.pgAdmin->exec(drop);
}

void cleanup()
{
    VEKDatEnv::instance().cnVEK().close();
    dropCurrentPgDatabase();
    dropProcessRoles();
    state().pgAdmin.reset();
}

QString pgTemplate()
{
    static QString name;
    if (!name.isEmpty())
        return name;
    Connection* admin = postgresAdmin();
    const QString tpl = QStringLiteral("vek_tpl_%1").arg(migrationsHash());
    DbError e;
    if (!admin->exec(QStringLiteral("SELECT pg_advisory_lock(4711)"), {}, &e))
        fatal(QStringLiteral("Cannot lock the PostgreSQL test template"), e);
    bool exists = false;
    admin->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {tpl}, &e, &exists);
    if (!exists) {
        const QString building = tpl + QStringLiteral("_build");
        if (!admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building), {}, &e) ||
            !admin->exec(QStringLiteral("CREATE DATABASE %1").arg(building), {}, &e))
            fatal(QStringLiteral("Cannot create the PostgreSQL test template"), e);
        DataSource ds = pgAddress();
        ds.dbName = building;
        if (!migrateInto(ds, QStringLiteral("vek_test_template"), &e))
            fatal(QStringLiteral("Cannot migrate the PostgreSQL test template"), e);
        QSqlDatabase::removeDatabase(QStringLiteral("vek_test_template"));
        if (!admin->exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, tpl), {}, &e))
            fatal(QStringLiteral("Cannot finish the PostgreSQL test template"), e);
    }
    admin->exec(QStringLiteral("SELECT pg_advisory_unlock(4711)"));
    name = tpl;
    return name;
}

int defaultResult(const MessageRecord& rec)
{
    QList<int> results;
    switch (rec.buttons) {
    case vb::OKCancel:
        results = {vb::OK, vb::Cancel};
        break;
    case vb::AbortRetryIgnore:
        results = {vb::Abort, vb::Retry, vb::Ignore};
        break;
    case vb::YesNoCancel:
        results = {vb::Yes, vb::No, vb::Cancel};
        break;
    case vb::YesNo:
        results = {vb::Yes, vb::No};
        break;
    case vb::RetryCancel:
        results = {vb::Retry, vb::Cancel};
        break;
    default:
        results = {vb::OK};
        break;
    }
    return results.value(rec.defaultButton, results.first());
}

} // namespace

bool postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("VEK_TEST_PG");
}

void addEngines()
{
    QTest::addColumn<QString>("engine");
    const QString only = qEnvironmentVariable("VEK_TEST_ENGINES");
    if (only.isEmpty() || only.contains(QLatin1String("sqlite")))
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
    if (postgresAvailable() && (only.isEmpty() || only.contains(QLatin1String("postgresql"))))
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

Engine currentEngine()
{
    const QString engine = *static_cast<QString*>(QTest::qGlobalData("engine", qMetaTypeId<QString>()));
    return engine == QLatin1String("postgresql") ? Engine::PostgreSQL : Engine::SQLite;
}

Connection* postgresAdmin()
{
    if (!postgresAvailable())
        return nullptr;
    State& s = state();
    if (!s.pgAdmin) {
        s.pgAdmin = std::make_unique<Connection>(QStringLiteral("vek_test_admin"), pgAddress());
        DbError e;
        if (!s.pgAdmin->open(&e))
            fatal(QStringLiteral("Cannot reach the PostgreSQL test server"), e);
    }
    return s.pgAdmin.get();
}

DataSource useFreshDatabase()
{
    State& s = state();
    if (!s.cleanupRegistered) {
        qAddPostRoutine(cleanup);
        s.cleanupRegistered = true;
    }
    VEKDatEnv::instance().cnVEK().close();
    dropCurrentPgDatabase();
    DataSource ds;
    if (currentEngine() == Engine::SQLite) {
        if (!s.sqliteDir)
            s.sqliteDir = std::make_unique<QTemporaryDir>();
        ds.engine = Engine::SQLite;
        ds.path = s.sqliteDir->filePath(QStringLiteral("test_%1.db").arg(++s.counter));
        if (!QFile::copy(sqliteTemplate(), ds.path))
            qFatal("Cannot copy the SQLite test template");
        QFile::setPermissions(ds.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        const QString tpl = pgTemplate();
        const QString name =
            QStringLiteral("vek_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++s.counter);
        DbError e;
        if (!postgresAdmin()->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl), {}, &e))
            fatal(QStringLiteral("Cannot create a PostgreSQL test database"), e);
        s.currentPgDb = name;
        ds = pgAddress();
        ds.dbName = name;
    }
    s.current = ds;
    VEKDatEnv::instance().setDataSource(ds);
    DbError e;
    if (!VEKDatEnv::instance().cnVEK().open(&e))
        fatal(QStringLiteral("Cannot open the test database"), e);
    return ds;
}

DataSource currentDataSource()
{
    return state().current;
}

std::unique_ptr<Connection> extraConnection(const QString& name)
{
    auto c = std::make_unique<Connection>(name, state().current);
    // Another user's program prepares its connection as this one's does (work tables included).
    c->setOpenHook(&VEKDatEnv::prepareConnection);
    DbError e;
    if (!c->open(&e))
        fatal(QStringLiteral("Cannot open a second connection"), e);
    return c;
}

QString serverUserId(const QString& base)
{
    return rolePrefix() + base;
}

DataSource userlessDataSource()
{
    DataSource ds = state().current;
    ds.user.clear();
    return ds;
}

void dropServerRoles()
{
    VEKDatEnv::instance().cnVEK().close();
    dropCurrentPgDatabase();
    dropProcessRoles();
}

bool serverChecksPasswords()
{
    Connection* admin = postgresAdmin();
    if (!admin)
        return false;
    bool found = false;
    admin->scalar(
        QStringLiteral("SELECT 1 FROM pg_hba_file_rules WHERE type = 'host' AND 'all' = ANY(user_name) "
                       "AND auth_method = 'scram-sha-256'"),
        {}, nullptr, &found);
    return found;
}

ServerUsers setUpServerUsers()
{
    using namespace access;
    const ServerUsers users{{serverUserId(QStringLiteral("chief")), QStringLiteral("chief-password")},
                            {serverUserId(QStringLiteral("Clerk")), QStringLiteral("clerk-password")},
                            {serverUserId(QStringLiteral("viewer")), QStringLiteral("viewer-password")}};
    RoleStore store(VEKDatEnv::instance().cnVEK());
    DbError e;
    if (!store.setUp(NewUser{users.chief.id, QStringLiteral("HQ1"), QString(), {}}, users.chief.password,
                     nullptr, &e) ||
        !store.addUser(
            NewUser{users.clerk.id, QStringLiteral("BR1"), QStringLiteral("42"), {kRegistrationModule}},
            users.clerk.password, users.chief.id, &e) ||
        !store.addUser(NewUser{users.viewer.id, QStringLiteral("BR1"), QString(), {}}, users.viewer.password,
                       users.chief.id, &e))
        fatal(QStringLiteral("Cannot set the server's users up"), e);
    return users;
}

std::unique_ptr<QTemporaryDir> newerProgram()
{
    auto folder = std::make_unique<QTemporaryDir>();
    QFile late(folder->filePath(QStringLiteral("0044_late_table.sql")));
    if (!late.open(QIODevice::WriteOnly))
        qFatal("Cannot write a test migration");
    late.write("CREATE TABLE regLateTable (npLateId {{IDENTITY}}, vLateDesc VARCHAR(20));\n");
    late.close();
    schema::setExtraMigrationFolder(folder->path());
    return folder;
}

ToolRun runTool(const QString& program, const QStringList& args, const QStringList& stdinLines)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program);
    p.setArguments(args);
    p.start();
    p.write((stdinLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return ToolRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                   QString::fromUtf8(p.readAllStandardError())};
}

std::function<int(QDialog*)> answerSignIn(const QList<ServerUser>& attempts)
{
    return [attempts](QDialog* d) {
        auto* dialog = qobject_cast<access::SignInDialog*>(d);
        if (!dialog) {
            qWarning("expected the sign-in dialog, got %s", qPrintable(d->objectName()));
            return int(QDialog::Rejected);
        }
        for (const ServerUser& a : attempts) {
            dialog->txtUserId->setText(a.id);
            dialog->txtPassword->setText(a.password);
            dialog->cmdOK->click();
            if (!dialog->isVisible())
                return dialog->result();
        }
        return int(QDialog::Rejected);
    };
}

void signIn(const QString& locationCode, const QString& userId)
{
    session::setSignInValues(userId, locationCode);
}

QVariant sql(const QString& statement, const QVariantList& values, Connection* connection)
{
    DbError e;
    const QVariant v =
        (connection ? *connection : VEKDatEnv::instance().cnVEK()).scalar(statement, values, &e);
    if (e)
        qFatal("%s: %s", qPrintable(statement), qPrintable(e.message()));
    return v;
}

QStringList atOnce(int count, const std::function<QString(Connection&, int)>& work)
{
    const DataSource source = currentDataSource();
    QMutex mutex;
    QStringList errors;
    QList<QThread*> threads;
    for (int w = 0; w < count; ++w)
        threads << QThread::create([&, w] {
            Connection connection(QStringLiteral("at_once_%1").arg(w), source);
            DbError e;
            const QString failure = connection.open(&e) ? work(connection, w) : e.message();
            if (!failure.isEmpty()) {
                const QMutexLocker lock(&mutex);
                errors << failure;
            }
        });
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    return errors;
}

void refuseRows(const QString& table, const QString& column, qint64 value)
{
    const QString name = QStringLiteral("refuse_%1").arg(table.toLower());
    if (currentEngine() == Engine::SQLite) {
        for (const char* when : {"INSERT", "UPDATE"})
            test::sql(QStringLiteral("CREATE TRIGGER %1_%2 BEFORE %2 ON %3 WHEN NEW.%4 = %5 BEGIN SELECT "
                                     "RAISE(ABORT, 'refused by the test'); END")
                          .arg(name, QLatin1String(when), table, column)
                          .arg(value));
        return;
    }
    test::sql(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF NEW.%2 = %3 THEN RAISE "
                             "EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                  .arg(name, column)
                  .arg(value));
    test::sql(
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
            .arg(name, table));
}

void createTable(const QString& sql)
{
    DbError e;
    if (!Migrator::runScript(VEKDatEnv::instance().cnVEK(), sql, &e) ||
        !Migrator::syncIdentities(VEKDatEnv::instance().cnVEK(), &e))
        fatal(QStringLiteral("Cannot create a test table"), e);
}

void refuseInserts(const QString& table, const QString& event)
{
    Connection& cn = VEKDatEnv::instance().cnVEK();
    DbError e;
    if (cn.engine() == Engine::SQLite) {
        cn.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1"
                               " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                    .arg(table, event),
                {}, &e);
    } else {
        cn.exec(
            QStringLiteral("CREATE OR REPLACE FUNCTION refuse_insert() RETURNS trigger LANGUAGE plpgsql AS"
                           " $$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$"),
            {}, &e);
        if (!e)
            cn.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1"
                                   " FOR EACH ROW EXECUTE FUNCTION refuse_insert()")
                        .arg(table, event),
                    {}, &e);
    }
    if (e)
        fatal(QStringLiteral("Cannot create the trigger on %1").arg(table), e);
}

Messages::Messages()
{
    setMessageResponder([this](const MessageRecord& rec, QString* input) {
        m_records.append(rec);
        if (!m_answers.isEmpty()) {
            const Answer a = m_answers.dequeue();
            if (input && a.result == vb::OK)
                *input = a.text;
            return a.result;
        }
        return defaultResult(rec);
    });
}

Messages::~Messages()
{
    setMessageResponder(nullptr);
}

void Messages::answer(int result)
{
    m_answers.enqueue({result, QString()});
}

void Messages::answerInput(const QString& text)
{
    m_answers.enqueue({vb::OK, text});
}

void Messages::cancelInput()
{
    m_answers.enqueue({vb::Cancel, QString()});
}

QStringList Messages::texts() const
{
    QStringList out;
    for (const MessageRecord& r : m_records)
        out << r.text;
    return out;
}

namespace {
// The Dialogs alive, the newest last: it answers the dialogs.
QList<Dialogs*>& livingDialogs()
{
    static QList<Dialogs*> living;
    return living;
}
} // namespace

Dialogs::Dialogs()
{
    livingDialogs().append(this);
    answer();
}

Dialogs::~Dialogs()
{
    // One made inside a handler of another hands the dialogs back to it.
    QList<Dialogs*>& living = livingDialogs();
    const bool answering = !living.isEmpty() && living.constLast() == this;
    living.removeOne(this);
    if (!answering)
        return;
    if (living.isEmpty())
        setDialogResponder(nullptr);
    else
        living.constLast()->answer();
}

void Dialogs::answer()
{
    setDialogResponder([this](QDialog* dialog) {
        ++m_shown;
        if (m_handlers.isEmpty())
            return int(QDialog::Rejected);
        return m_handlers.dequeue()(dialog);
    });
}

} // namespace vek::test
