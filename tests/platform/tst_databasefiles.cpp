#include "ReportTestSupport.h"
#include "TestSupport.h"
#include "platform/db/Connection.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportOutput.h"
#include "platform/sys/DatabaseFiles.h"
#include "platform/ui/FileDialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

using namespace vek;
using namespace vek::test;

namespace {

// What another program sees of the embedded database: the row count of table t, read by the
// sqlite3 shell, a separate process whose closing checkpoints the log when it thinks itself alone.
int rowsSeenByAnotherProcess(const QString& path)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT count(*) FROM t;")});
    if (!shell.waitForFinished(kWaitMs) || shell.exitCode() != 0)
        return -1;
    bool ok = false;
    const int rows = QString::fromUtf8(shell.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? rows : -1;
}

// Another name of the database file at `path`, made in `elsewhere`: the same path, a symbolic
// or hard link to the file, the file reached through a symbolic link to its folder, or its path
// spelt with "." and ".." parts. Empty when the name could not be made.
QString otherName(const QString& path, const QString& how, const QString& elsewhere)
{
    const QString link = QDir(elsewhere).filePath(QStringLiteral("Other.db"));
    const QByteArray target = QFile::encodeName(path);
    const QByteArray made = QFile::encodeName(link);
    if (how == QLatin1String("the same path"))
        return path;
    if (how == QLatin1String("a symbolic link"))
        return ::symlink(target.constData(), made.constData()) == 0 ? link : QString();
    if (how == QLatin1String("a hard link"))
        return ::link(target.constData(), made.constData()) == 0 ? link : QString();
    if (how == QLatin1String("a linked folder")) {
        const QString folder = QDir(elsewhere).filePath(QStringLiteral("data"));
        const QByteArray real = QFile::encodeName(QFileInfo(path).absolutePath());
        return ::symlink(real.constData(), QFile::encodeName(folder).constData()) == 0
                   ? QDir(folder).filePath(QFileInfo(path).fileName())
                   : QString();
    }
    if (how == QLatin1String("another spelling"))
        return QFileInfo(path).absolutePath() + QStringLiteral("/./sub/../") + QFileInfo(path).fileName();
    return {};
}

// The file system model behind a file dialog's list, and whether it has listed `folder` with the
// type of each of `names` read.
bool listedWithTypes(QFileDialog* dialog, const QString& folder, const QStringList& names)
{
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model)
        return false;
    const QModelIndex parent = model->index(folder);
    if (!parent.isValid())
        return false;
    if (model->canFetchMore(parent))
        model->fetchMore(parent);
    for (const QString& name : names) {
        const QModelIndex file = model->index(QDir(folder).filePath(name), 2);
        if (!file.isValid() || model->data(file).toString().isEmpty())
            return false;
        model->data(file.siblingAtColumn(0), Qt::DecorationRole);
    }
    return true;
}

// An open embedded database with one row in table t.
std::unique_ptr<Connection> openDatabaseWithOneRow(const QString& path)
{
    DataSource source;
    source.engine = Engine::SQLite;
    source.path = path;
    auto cn = std::make_unique<Connection>(QStringLiteral("databasefiles"), source);
    DbError e;
    if (!cn->open(&e) || !cn->exec(QStringLiteral("CREATE TABLE t (x INTEGER)"), {}, &e) ||
        !cn->exec(QStringLiteral("INSERT INTO t VALUES (1)"), {}, &e))
        qWarning("cannot set up the database: %s", qPrintable(e.message()));
    return cn;
}

// The database at `path` as a program that crashed left it: its file, and its log holding a
// committed row that the file does not hold yet. False when it could not be made.
bool crashedDatabase(const QString& path)
{
    QTemporaryDir scratch;
    const QString running = scratch.filePath(QStringLiteral("VEK.db"));
    const std::unique_ptr<Connection> held = openDatabaseWithOneRow(running);
    return held->isOpen() && QFile::copy(running, path) &&
           QFile::copy(running + QStringLiteral("-wal"), path + QStringLiteral("-wal")) &&
           QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

// The database folder a refusal to save names.
QString folderNamedIn(const QString& refusal)
{
    const qsizetype start = filetext::kDatabaseFolderRefused.indexOf(QLatin1String("%1"));
    const QString after = filetext::kDatabaseFolderRefused.mid(start + 2);
    if (!refusal.startsWith(filetext::kDatabaseFolderRefused.left(start)) || !refusal.endsWith(after))
        return QString();
    return refusal.mid(start, refusal.size() - start - after.size());
}

report::ReportDocument onePageDocument()
{
    auto data = std::make_shared<report::ReportDocument::Data>();
    data->title = QStringLiteral("Contractor Class");
    data->pages.append(report::ReportPage());
    return report::ReportDocument(data);
}

} // namespace

// The embedded database beside the files of a user who saves reports: its folder may be listed by
// a file dialog, and nothing of the program may open and close the database's files meanwhile.
class TestDatabaseFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is not installed");
    }

    void listingTheDatabaseFolderKeepsTheProgramsWritesVisible()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("VEK.db"));
        const std::unique_ptr<Connection> held = openDatabaseWithOneRow(path);
        Connection& cn = *held;
        DbError e;
        const QStringList files = {QStringLiteral("VEK.db"), QStringLiteral("VEK.db-wal"),
                                   QStringLiteral("VEK.db-shm")};
        for (const QString& name : files)
            QVERIFY2(QFileInfo::exists(folder.filePath(name)), qPrintable(name));

        // The user browses to the database's folder in the Save as PDF dialog, and cancels.
        bool listed = false;
        Dialogs dialogs;
        dialogs.then([&](QDialog* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->setDirectory(folder.path());
            listed = QTest::qWaitFor([&] { return listedWithTypes(dialog, folder.path(), files); });
            return int(QDialog::Rejected);
        });
        QString error;
        QVERIFY(report::saveReportAs(onePageDocument(), nullptr, true, &error));
        QCOMPARE(dialogs.shown(), 1);
        QVERIFY(listed);

        // Another program opens the database and ends while this one keeps it open.
        QCOMPARE(rowsSeenByAnotherProcess(path), 1);
        QVERIFY2(QFileInfo::exists(folder.filePath(QStringLiteral("VEK.db-wal"))),
                 "the log was removed under the running program");
        QVERIFY(cn.exec(QStringLiteral("INSERT INTO t VALUES (2)"), {}, &e));
        QCOMPARE(rowsSeenByAnotherProcess(path), 2);
        QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("VEK.db-wal"))));
    }

    // A report is never written into the database's folder, under any name of it; elsewhere it is.
    void aReportIsRefusedInTheDatabasesFolder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        QTest::newRow("beside the database") << "db/report.pdf" << true;
        QTest::newRow("over the database") << "db/VEK.db" << true;
        QTest::newRow("over the log") << "db/VEK.db-wal" << true;
        QTest::newRow("through a link to the folder") << "link/report.pdf" << true;
        QTest::newRow("over a hard link to the database") << "other/hardlink.pdf" << true;
        QTest::newRow("another folder") << "other/report.pdf" << false;
    }

    void aReportIsRefusedInTheDatabasesFolder()
    {
        QFETCH(QString, target);
        QFETCH(bool, refused);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("db")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("other")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("db")), root.filePath(QStringLiteral("link"))));
        const QString path = root.filePath(QStringLiteral("db/VEK.db"));
        const std::unique_ptr<Connection> held = openDatabaseWithOneRow(path);
        QVERIFY(held->isOpen());
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(root.filePath(QStringLiteral("other/hardlink.pdf"))).constData()),
                 0);
        const QString chosen = root.filePath(target);
        const QByteArray before = QFileInfo::exists(chosen) ? QByteArray("exists") : QByteArray();
        const QDateTime modified = QFileInfo(chosen).lastModified();

        Messages messages;
        Dialogs dialogs;
        dialogs.then([&](QDialog* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->selectFile(chosen);
            return int(QDialog::Accepted);
        });
        QString error;
        QVERIFY(report::saveReportAs(onePageDocument(), nullptr, true, &error));
        QCOMPARE(dialogs.shown(), 1);
        if (refused) {
            // The dialog may name the folder through the link or by its own name.
            QCOMPARE(messages.count(), 1);
            const QStringList names = {QFileInfo(chosen).absolutePath(),
                                       QFileInfo(QFileInfo(chosen).absolutePath()).canonicalFilePath()};
            QVERIFY2(names.contains(folderNamedIn(messages.last().text)), qPrintable(messages.last().text));
            QCOMPARE(QFileInfo::exists(chosen), !before.isEmpty());
            QCOMPARE(QFileInfo(chosen).lastModified(), modified);
            QCOMPARE(QDir(root.filePath(QStringLiteral("db")))
                         .entryList(QDir::Files)
                         .filter(QStringLiteral(".pdf")),
                     QStringList());
        } else {
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.last().text, report::texts::kSavedAs.arg(QDir::toNativeSeparators(chosen)));
            QVERIFY(QFileInfo(chosen).size() > 0);
        }
        DbError e;
        QCOMPARE(held->scalar(QStringLiteral("SELECT count(*) FROM t"), {}, &e).toInt(), 1);
        QCOMPARE(rowsSeenByAnotherProcess(path), 1);
    }

    // The print dialog offers no printing to a file, whose browser would list folders with Qt's
    // own file dialog.
    void thePrintDialogOffersNoFileBrowser()
    {
        bool toFile = true;
        PrintQueues printers; // no print server here: a printer is set up
        Dialogs dialogs;
        dialogs.then([&](QDialog* shown) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(shown))
                toFile = dialog->testOption(QAbstractPrintDialog::PrintToFile);
            return int(QDialog::Rejected);
        });
        QString error;
        QVERIFY(report::printReport(onePageDocument(), nullptr, &error));
        QCOMPARE(dialogs.shown(), 1);
        QVERIFY(!toFile);
    }

    // The program holds its embedded database while it runs; the tools that write to it refuse
    // to start meanwhile, whatever name reaches the file, and start again once it has ended.
    void theToolsRefuseADatabaseTheProgramHolds_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("name"); // how the tool names the database, see otherName()
        QTest::addColumn<QStringList>("arguments");
        const QStringList listUsers{QStringLiteral("list-users")};
        const QStringList generate{QStringLiteral("--contractors"), QStringLiteral("1"),
                                   QStringLiteral("--applications"), QStringLiteral("0")};
        for (const char* name : {"the same path", "a symbolic link"}) {
            QTest::addRow("vekreg-admin, %s", name) << "vekreg-admin" << name << listUsers;
            QTest::addRow("vekgen, %s", name) << "vekgen" << name << generate;
        }
    }

    void theToolsRefuseADatabaseTheProgramHolds()
    {
        QFETCH(QString, tool);
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("VEK.db"));
        EmbeddedDatabaseClaim program;
        QString why;
        QVERIFY2(program.take(path, EmbeddedDatabaseClaim::Holder::Program, &why), qPrintable(why));
        QTemporaryDir elsewhere;
        const QString toolsName = otherName(path, name, elsewhere.path());
        QVERIFY(!toolsName.isEmpty());
        const QStringList args =
            QStringList{QStringLiteral("--data-source"), QStringLiteral("sqlite:") + toolsName} + arguments;
        const QString held = filetext::kHeldByProgram.arg(toolsName);

        const ToolRun refused = runTool(tool, args, {});
        QVERIFY(refused.exitCode != 0);
        QVERIFY2(refused.err.contains(held), qPrintable(refused.err));
        QCOMPARE(QFileInfo(path).size(), 0); // the claim made the database; the tool wrote nothing

        program.release();
        const ToolRun started = runTool(tool, args, {});
        QVERIFY2(!started.err.contains(held), qPrintable(started.err));
        QVERIFY(QFileInfo(path).size() > 0);

        // While a tool holds it, the program is refused in turn.
        EmbeddedDatabaseClaim toolClaim;
        QVERIFY(toolClaim.take(toolsName, EmbeddedDatabaseClaim::Holder::Tool, &why));
        EmbeddedDatabaseClaim secondTool;
        QVERIFY(!secondTool.take(path, EmbeddedDatabaseClaim::Holder::Tool, &why));
        QVERIFY(!program.take(path, EmbeddedDatabaseClaim::Holder::Program, &why));
        QCOMPARE(why, filetext::kHeldByTool.arg(path));
    }

    void theClaimGivesTheDatabaseToOneProgramAtATime_data()
    {
        QTest::addColumn<bool>("firstIsTool");
        QTest::addColumn<bool>("secondIsTool");
        QTest::addColumn<QString>("refusal"); // %1: the database
        QTest::addColumn<QString>("name");    // how the second names it, see otherName()
        const QList<std::tuple<const char*, bool, bool, QString>> holders{
            {"a second copy of the program", false, false, filetext::kHeldByOtherProgram},
            {"a tool while the program runs", false, true, filetext::kHeldByProgram},
            {"the program while a tool runs", true, false, filetext::kHeldByTool},
            {"a second tool", true, true, filetext::kHeldByTool}};
        for (const auto& [holding, first, second, refusal] : holders)
            for (const char* name :
                 {"the same path", "a symbolic link", "a linked folder", "another spelling"})
                QTest::addRow("%s, by %s", holding, name)
                    << first << second << refusal << QString::fromLatin1(name);
    }

    // Each claim opens the file on its own, as another process does (the lock belongs to the
    // open file). The second is refused by name of the database and holder, whatever name it
    // reaches the file by, and takes the database once the first has let it go.
    void theClaimGivesTheDatabaseToOneProgramAtATime()
    {
        QFETCH(bool, firstIsTool);
        QFETCH(bool, secondIsTool);
        QFETCH(QString, refusal);
        QFETCH(QString, name);
        using Holder = EmbeddedDatabaseClaim::Holder;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("VEK.db"));
        EmbeddedDatabaseClaim first;
        EmbeddedDatabaseClaim second;
        QString why;
        QVERIFY2(first.take(path, firstIsTool ? Holder::Tool : Holder::Program, &why), qPrintable(why));
        QTemporaryDir elsewhere;
        const QString secondsName = otherName(path, name, elsewhere.path());
        QVERIFY(!secondsName.isEmpty());
        QVERIFY(!second.take(secondsName, secondIsTool ? Holder::Tool : Holder::Program, &why));
        QCOMPARE(why, refusal.arg(QDir::cleanPath(QFileInfo(secondsName).absoluteFilePath())));
        QVERIFY(!second.isHeld());
        first.release();
        QVERIFY2(second.take(secondsName, secondIsTool ? Holder::Tool : Holder::Program, &why),
                 qPrintable(why));
        QVERIFY(!first.take(path, firstIsTool ? Holder::Tool : Holder::Program, &why));
    }

    // A database file with a second name (a hard link) is refused to the program and to both tools,
    // by either name, held by another or not, saying why and what to do; nothing is written to it.
    // With one name again it is taken.
    void aDatabaseWithASecondNameIsRefused_data()
    {
        QTest::addColumn<QString>("taker"); // "program", or the tool run
        QTest::addColumn<bool>("byTheSecondName");
        QTest::addColumn<bool>("heldMeanwhile"); // the program holds the claim, taken before the link
        for (const char* taker : {"program", "vekreg-admin", "vekgen"})
            for (const bool second : {false, true}) {
                QTest::addRow("%s, by the %s name", taker, second ? "second" : "first")
                    << QString::fromLatin1(taker) << second << false;
                QTest::addRow("%s, by the %s name, while the program holds it", taker,
                              second ? "second" : "first")
                    << QString::fromLatin1(taker) << second << true;
            }
    }

    void aDatabaseWithASecondNameIsRefused()
    {
        QFETCH(QString, taker);
        QFETCH(bool, byTheSecondName);
        QFETCH(bool, heldMeanwhile);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        QVERIFY(folder.isValid() && elsewhere.isValid());
        const QString path = folder.filePath(QStringLiteral("VEK.db"));
        openDatabaseWithOneRow(path).reset();
        EmbeddedDatabaseClaim holder;
        QString why;
        if (heldMeanwhile)
            QVERIFY2(holder.take(path, EmbeddedDatabaseClaim::Holder::Program, &why), qPrintable(why));
        const QString second = otherName(path, QStringLiteral("a hard link"), elsewhere.path());
        QVERIFY(!second.isEmpty());
        const QString name = byTheSecondName ? second : path;
        const QString refusal = filetext::kSecondName.arg(name).arg(2);
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!before.isEmpty());

        const auto attempt = [&](QString* said) {
            if (taker == QLatin1String("program")) {
                EmbeddedDatabaseClaim program;
                const bool taken = program.take(name, EmbeddedDatabaseClaim::Holder::Program, said);
                return taken;
            }
            const QStringList args =
                QStringList{QStringLiteral("--data-source"), QStringLiteral("sqlite:") + name} +
                (taker == QLatin1String("vekgen")
                     ? QStringList{QStringLiteral("--contractors"), QStringLiteral("1"),
                                   QStringLiteral("--applications"), QStringLiteral("0")}
                     : QStringList{QStringLiteral("list-users")});
            const ToolRun run = runTool(taker, args, {});
            *said = run.err;
            return run.exitCode == 0 || !run.err.contains(refusal);
        };
        QString said;
        QVERIFY2(!attempt(&said), qPrintable(said));
        QVERIFY2(said.contains(refusal), qPrintable(said));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        QCOMPARE(rowsSeenByAnotherProcess(path), 1);

        // One name again: the claim is taken (a tool starts once the program has let go).
        holder.release();
        QVERIFY(QFile::remove(byTheSecondName ? path : second));
        EmbeddedDatabaseClaim again;
        QVERIFY2(again.take(name, EmbeddedDatabaseClaim::Holder::Tool, &why), qPrintable(why));
    }

    // A database file with a second name, after a crash: the committed rows are in the log beside
    // one name only. The refusal, through either name, says which name holds them (the one with
    // the log) and to keep that one; it never advises removing a name that has a log, and when a
    // name lies where it is not looked for, it tells how to find it. Done as advised, the rows are
    // still there.
    void theRefusalOfASecondNameKeepsTheNameWithTheLog_data()
    {
        QTest::addColumn<QString>(
            "place"); // "one folder"; "apart"; "default": the first in the default folder, the second apart
        QTest::addColumn<QString>("logBeside"); // "first", "second", "both", "none"
        QTest::addColumn<bool>("byTheSecondName");
        QTest::addColumn<QString>("advice"); // keep:NAME, any, find-keep:NAME, find, several
        for (const bool second : {false, true}) {
            const char* by = second ? "by the second name" : "by the first name";
            QTest::addRow("one folder, log beside the first, %s", by) << "one folder"
                                                                      << "first" << second << "keep:first";
            QTest::addRow("one folder, log beside the second, %s", by) << "one folder"
                                                                       << "second" << second << "keep:second";
            QTest::addRow("one folder, no log, %s", by) << "one folder"
                                                        << "none" << second << "any";
            QTest::addRow("one folder, logs beside both, %s", by) << "one folder"
                                                                  << "both" << second << "several";
        }
        QTest::newRow("apart, log beside the first, by the first name")
            << "apart"
            << "first" << false << "find-keep:first";
        QTest::newRow("apart, log beside the first, by the second name") << "apart"
                                                                         << "first" << true << "find";
        QTest::newRow("apart, log beside the second, by the second name")
            << "apart"
            << "second" << true << "find-keep:second";
        QTest::newRow("first in the default folder with the log, by the first name")
            << "default"
            << "first" << false << "find-keep:first";
        QTest::newRow("first in the default folder with the log, by the second name")
            << "default"
            << "first" << true << "keep:first";
    }

    void theRefusalOfASecondNameKeepsTheNameWithTheLog()
    {
        QFETCH(QString, place);
        QFETCH(QString, logBeside);
        QFETCH(bool, byTheSecondName);
        QFETCH(QString, advice);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        QTemporaryDir dataHome;
        QVERIFY(folder.isValid() && elsewhere.isValid() && dataHome.isValid());
        const QByteArray dataHomeBefore = qgetenv("XDG_DATA_HOME");
        const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        const auto restore = qScopeGuard([&] {
            if (hadDataHome)
                qputenv("XDG_DATA_HOME", dataHomeBefore);
            else
                qunsetenv("XDG_DATA_HOME");
        });
        const QString defaultFolder = embeddedDatabaseFolder();
        QVERIFY2(defaultFolder.startsWith(dataHome.path()), qPrintable(defaultFolder));
        QVERIFY(QDir().mkpath(defaultFolder));

        const QString first = QDir(place == QLatin1String("default") ? defaultFolder : folder.path())
                                  .filePath(QStringLiteral("VEK.db"));
        const QString second = QDir(place == QLatin1String("one folder") ? folder.path() : elsewhere.path())
                                   .filePath(QStringLiteral("Other.db"));
        QVERIFY(crashedDatabase(first));
        QVERIFY(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()) == 0);
        const QString firstLog = first + QStringLiteral("-wal");
        if (logBeside == QLatin1String("second") || logBeside == QLatin1String("both"))
            QVERIFY(QFile::copy(firstLog, second + QStringLiteral("-wal")));
        if (logBeside == QLatin1String("second") || logBeside == QLatin1String("none"))
            QVERIFY(QFile::remove(firstLog));
        // The fault the advice must not lead to: through a name without the log the rows are lost.
        if (logBeside == QLatin1String("first"))
            QCOMPARE(rowsSeenByAnotherProcess(second), -1);

        const QString taken = byTheSecondName ? second : first;
        const QString other = byTheSecondName ? first : second;
        EmbeddedDatabaseClaim claim;
        QString why;
        QVERIFY(!claim.take(taken, EmbeddedDatabaseClaim::Holder::Program, &why));
        const QString named = advice.section(QLatin1Char(':'), 1);
        const QString keep = named == QLatin1String("first") ? first : second;
        const QString drop = named == QLatin1String("first") ? second : first;
        QString expected;
        if (advice.startsWith(QLatin1String("keep:")))
            expected = filetext::kKeepTheNameWithTheLog.arg(keep, keep + QStringLiteral("-wal"), drop);
        else if (advice == QLatin1String("any"))
            expected = filetext::kKeepAnyName.arg(taken, other);
        else if (advice.startsWith(QLatin1String("find-keep:")))
            expected = filetext::kKeepTheNameWithTheLogFindTheOthers.arg(keep, keep + QStringLiteral("-wal"));
        else if (advice == QLatin1String("find"))
            expected = filetext::kFindTheNameWithTheLog.arg(taken);
        else
            expected =
                filetext::kLogsBesideSeveralNames.arg(QStringList{taken, other}.join(QStringLiteral(", ")));
        const QString head = filetext::kSecondName.arg(taken).arg(2) + QStringLiteral("\n\n");
        QVERIFY2(why.startsWith(head), qPrintable(why));
        QCOMPARE(why.mid(head.size()), expected);

        // Done as advised, the saved row is still there through the name kept.
        if (advice.startsWith(QLatin1String("keep:"))) {
            QVERIFY(QFile::remove(drop));
            QCOMPARE(rowsSeenByAnotherProcess(keep), 1);
            QVERIFY2(claim.take(keep, EmbeddedDatabaseClaim::Holder::Program, &why), qPrintable(why));
        }
    }

    // A claim released while a connection of the program still has the database open leaves
    // SQLite's own locks on the file alone: another program that opens the database and ends does
    // not take itself for its only user, so the log is not removed under the connection.
    void releasingTheClaimKeepsTheConnectionsLocks()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("VEK.db"));
        EmbeddedDatabaseClaim claim;
        QString why;
        QVERIFY2(claim.take(path, EmbeddedDatabaseClaim::Holder::Program, &why), qPrintable(why));
        const std::unique_ptr<Connection> held = openDatabaseWithOneRow(path);
        QVERIFY(held->isOpen());
        claim.release();
        QCOMPARE(rowsSeenByAnotherProcess(path), 1);
        QVERIFY2(QFileInfo::exists(folder.filePath(QStringLiteral("VEK.db-wal"))),
                 "the log was removed under the running program");
        DbError e;
        QVERIFY(held->exec(QStringLiteral("INSERT INTO t VALUES (2)"), {}, &e));
        QCOMPARE(rowsSeenByAnotherProcess(path), 2);
        // Taken again, the claim still holds against a second taker.
        QVERIFY2(claim.take(path, EmbeddedDatabaseClaim::Holder::Program, &why), qPrintable(why));
        EmbeddedDatabaseClaim second;
        QVERIFY(!second.take(path, EmbeddedDatabaseClaim::Holder::Tool, &why));
    }
};

VEK_TEST_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
