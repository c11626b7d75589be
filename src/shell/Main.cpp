#include "Main.h"

#include "MDIVekReg.h"
#include "Session.h"
#include "StaleApplications.h"
#include "VEKDatEnv.h"
#include "frmAbout.h"
#include "platform/db/Migrator.h"
#include "platform/sys/DatabaseFiles.h"
#include "platform/sys/SingleInstance.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitCursor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

namespace vek {

bool gblnMainLoaded = false;
std::unique_ptr<AccessControl> gobjAccessControl;
std::shared_ptr<AccessConnection> gobjAccessConnection;
SessionRecord gudtSession;

namespace {

std::unique_ptr<SingleInstance>& instanceLock()
{
    static std::unique_ptr<SingleInstance> lock;
    return lock;
}

// The program's claim on its embedded database, held while it runs: the tools that write to the
// database refuse to start meanwhile.
EmbeddedDatabaseClaim& databaseClaim()
{
    static EmbeddedDatabaseClaim claim;
    return claim;
}

// Lets a window that has just been shown reach the screen and paint itself, without handling any
// input meanwhile.
void paintNow(QWidget* window)
{
    if (!window)
        return;
    QWindow* handle = window->windowHandle();
    QDeadlineTimer deadline(2000);
    while (handle && !handle->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

StartupResult endSilently()
{
    gobjAccessControl.reset();
    gobjAccessConnection.reset();
    return StartupResult::Ended;
}

} // namespace

std::optional<QString> commandLineAnswer(const QStringList& arguments)
{
    const auto asked = [&](const char* longName, const char* shortName) {
        return arguments.contains(QLatin1String(longName)) || arguments.contains(QLatin1String(shortName));
    };
    if (asked("--help", "-h"))
        return QStringLiteral(
            "Usage: vekreg [--help] [--version]\n\n"
            "The VEK Registration System. Started without options, it signs the user in and opens its main "
            "window.\n"
            "The database is the data source VEK: the environment variable VEK_DATA_SOURCE, else the "
            "DataSource key\nof VEK/datasource.conf, else an SQLite database in the user's data folder. "
            "Users, rights and\nreceipts are managed with vekreg-admin (see vekreg-admin --help).\n\n"
            "Options:\n"
            "  -h, --help     Shows this text and ends.\n"
            "  -v, --version  Shows the version and ends.\n");
    if (asked("--version", "-v"))
        return QStringLiteral("vekreg: VEK Registration System, %1, release %2\n")
            .arg(frmAbout::kVersion)
            .arg(kProgramRelease);
    return std::nullopt;
}

void setUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("VEK"));
    QCoreApplication::setOrganizationName(QStringLiteral("VEK"));
    // The desktop's file dialogs run inside this process and read the files they list; Qt's own
    // are given a listing that reads none (platform/ui/FileDialogs.h).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

StartupResult Main(const StartupOptions& options)
{
    // 1. One copy per user: a second one is refused, and ends as every refused start does.
    auto lock = std::make_unique<SingleInstance>(kInstanceName, options.lockDirectory);
    if (!lock->tryLock()) {
        MsgBox(kAlreadyRunning, vb::OKOnly | vb::Critical, kAlreadyRunningTitle);
        return StartupResult::Failed;
    }
    instanceLock() = std::move(lock);
    const DataSource& source = cnVEK().dataSource();
    QString claimRefused;
    if (source.engine == Engine::SQLite && source.isUsable() &&
        !databaseClaim().take(source.path, EmbeddedDatabaseClaim::Holder::Program, &claimRefused)) {
        MsgBox(claimRefused, vb::OKOnly | vb::Critical);
        instanceLock().reset();
        return StartupResult::Failed;
    }

    try {
        // 2-5. The component and its connection.
        gobjAccessControl = CreateAccessControl();
        gobjAccessConnection = CreateAccessConnection();
        gobjAccessConnection->OpenConnection();
        gobjAccessControl->SetConnection(gobjAccessConnection);

        // 6-7. Sign-in and the right to this module; anything but 1 ends the program silently. A
        // sign-in refused too often ends it as failed: its box has said so.
        qint32 value = 0;
        qint16 status = 0;
        gobjAccessControl->SignIn(gudtSession, value, status);
        if (status == AccessControl::TooManyAttempts) {
            endSilently();
            return StartupResult::Failed;
        }
        if (status != 1)
            return endSilently();
        gobjAccessControl->CheckModuleRights(gudtSession, value, status);
        if (status != 1)
            return endSilently();

        // 8-9.
        gobjAccessConnection->CloseConnection();
        session::setSignInValues(gudtSession.UserId, gudtSession.LocationCode);
    } catch (const std::exception& e) {
        // The component is missing or failed: its message, then the end.
        MsgBox(QString::fromStdString(e.what()), vb::OKOnly | vb::Critical);
        endSilently();
        return StartupResult::Failed;
    }

    // 10-11.
    if (!gblnMainLoaded) {
        auto* main = new MDIVekReg;
        main->showMaximized();
    }
    gobjAccessControl.reset();

    // 12-13. The main window is on the screen, painted, before the sweep; while the sweep runs
    // it shows the wait cursor and takes no input (no events are handled until it ends).
    help::setHelpFile(QCoreApplication::applicationDirPath() + kHelpFile);
    paintNow(mainWindow());
    WaitCursor wait;
    if (options.markStaleApplications)
        options.markStaleApplications();
    else
        MarkStaleApplications();
    return StartupResult::Running;
}

void EndProgram()
{
    delete mainWindow();
    gobjAccessControl.reset();
    gobjAccessConnection.reset();
    databaseClaim().release();
    instanceLock().reset();
}

} // namespace vek
