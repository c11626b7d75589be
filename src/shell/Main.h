#pragma once

#include "access/AccessControl.h"
#include "access/SessionRecord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace vek {

// Module-level values of start-up. The sign-in values themselves are gstrLocCode and gstrUserId
// (Session.h).

// True while the main window is loaded (its constructor sets it).
extern bool gblnMainLoaded;
// The access-control objects while start-up (or the receipt check) uses them.
extern std::unique_ptr<AccessControl> gobjAccessControl;
extern std::shared_ptr<AccessConnection> gobjAccessConnection;
// Filled by SignIn; handed to CheckModuleRights and CheckReceiptNo.
extern SessionRecord gudtSession;

inline const QString kAlreadyRunning = QStringLiteral("Already this program is running!");
inline const QString kAlreadyRunningTitle = QStringLiteral("Warning");
// The help file, relative to the program's folder.
inline const QString kHelpFile = QStringLiteral("/help/index.html");
// The name under which a running copy holds its single-instance lock.
inline const QString kInstanceName = QStringLiteral("vekreg");

struct StartupOptions
{
    // Where the single-instance lock lives; empty: the user's runtime folder.
    QString lockDirectory;
    // The sweep that runs at the end of start-up; empty: MarkStaleApplications.
    std::function<void()> markStaleApplications;
};

enum class StartupResult
{
    Running, // the main window is shown: the program lives in its event loop now
    Ended,   // the program ends at once, silently: the sign-in or the module right answered other than 1
    Failed,  // the program ends at once on an error or a refusal it has shown (a second copy)
};

// The program's answer to a command line that asks for its help ("--help", "-h") or its version
// ("--version", "-v") among `arguments` (those after the program's name): the text to print, the
// program then ending without opening a window or a database. Nullopt for any other command line.
std::optional<QString> commandLineAnswer(const QStringList& arguments);

// Names the program for its settings and data folders. It sets no application display name: the
// platform would append that to every title bar, and titles are the windows' own captions.
void setUpApplication();

// The program's start: refuses a second copy for the same system user (Failed), signs the user in
// through the access-control component, keeps the sign-in values, shows the main window, sets the
// help file and runs the stale-application sweep.
StartupResult Main(const StartupOptions& options = StartupOptions());

// Releases what start-up holds (the main window, the single-instance lock, the component
// objects) when the program ends.
void EndProgram();

} // namespace vek
