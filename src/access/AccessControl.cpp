/*
 * Signs a user in, checks the right to a module and looks up receipts, working through the
 * connection that SetConnection must hand over first. The sign-in takes one of two paths by
 * engine: on PostgreSQL the server judges the password when a connection is opened as that user,
 * elsewhere the user store does. Both paths share one dialog helper, and their checkers leave the
 * user and the failure in the caller's locals. The session record filled at the end then carries
 * the user id into the rights check and the location into the receipt check.
 */
#include "AccessControl.h"

#include "AccessTexts.h"
#include "FirstAdminDialog.h"
#include "PasswordHash.h"
#include "RoleStore.h"
#include "SignInDialog.h"
#include "UserStore.h"
#include "platform/db/ServerRoles.h"
#include "platform/ui/MsgBox.h"

namespace vek {

namespace {

// A static inside a function exists from its first use on, so a factory can be installed before or
// after any other static is built. The reference lets the setter replace it in place.
std::function<std::unique_ptr<AccessControl>()>& controlFactory()
{
    static std::function<std::unique_ptr<AccessControl>()> f;
    return f;
}

std::function<std::shared_ptr<AccessConnection>()>& connectionFactory()
{
    static std::function<std::shared_ptr<AccessConnection>()> f;
    return f;
}

[[noreturn]] void raise(const DbError& error)
{
    throw AccessError(error);
}

void fillSession(SessionRecord& session, const access::UserRecord& user, const QString& module, int failed)
{
    // Starting from a blank record keeps anything of an earlier user out of the new session.
    session = SessionRecord();
    session.LocationCode = user.locationCode;
    session.LocationName = user.locationName;
    session.EmployeeCode = user.employeeCode;
    session.ModuleId = module;
    session.SignedInAt = QDateTime::currentDateTime();
    session.FailedAttempts = failed;
    session.UserId = user.userId;
}

// Shows the sign-in dialog (with `firstUserId` filled in, if any) whose OK runs `check` (which
// fills `user` and `failure`), then raises the failure or sets the session, the attempts in
// `value` and the status.
void askForSignIn(const access::SignInDialog::Checker& check, const std::optional<access::UserRecord>& user,
                  const DbError& failure, const QString& module, const QString& firstUserId,
                  SessionRecord& session, qint32& value, qint16& status)
{
    access::SignInDialog dialog;
    // Right after the set-up the new administrator signs in.
    if (!firstUserId.isEmpty()) {
        dialog.txtUserId->setText(firstUserId);
        dialog.txtPassword->setFocus();
    }
    dialog.setCheck(check);
    const int result = execDialog(&dialog);
    // Set before a failure is raised, so the caller has the count even when this ends in an
    // exception.
    value = dialog.failedAttempts();
    // The checker wrote `failure` and `user` through the caller's variables while the dialog ran,
    // so they are read only now. A failure goes first: a database that could not be asked must not
    // pass for a refused password.
    if (failure)
        raise(failure);
    if (result != QDialog::Accepted || !user) {
        // With a limit of 3, a cancel after two failed attempts gives Refused, while three failed
        // attempts give TooManyAttempts.
        status = dialog.failedAttempts() >= AccessControl::kMaxAttempts ? AccessControl::TooManyAttempts
                                                                        : AccessControl::Refused;
        return;
    }
    fillSession(session, *user, module, dialog.failedAttempts());
    status = AccessControl::Granted;
}

} // namespace

AccessControl::AccessControl(const QString& module)
    : m_module(module.isEmpty() ? access::kRegistrationModule : module)
{}

AccessControl::~AccessControl() = default;

// Asked anew for each use, because logIn replaces the connection object: a reference kept from
// before a sign-in attempt would dangle.
Connection& AccessControl::database()
{
    Connection* c = m_connection ? m_connection->connection() : nullptr;
    if (!c)
        throw AccessError(QStringLiteral("The access control has no open connection."));
    return *c;
}

void AccessControl::SetConnection(std::shared_ptr<AccessConnection>& connection)
{
    m_connection = connection;
}

qint32 AccessControl::CheckReceiptNo(SessionRecord& session, QString& receiptNo, qint32& value,
                                     QVariant& result)
{
    Q_UNUSED(value);
    access::UserStore store(database());
    DbError e;
    const auto receipt = store.receipt(receiptNo, &e);
    if (e)
        raise(e);
    if (!receipt) {
        result = QVariant();
        return ReceiptNotFound;
    }
    // A receipt pays for an application at the location it was issued for: another location's
    // would open a second application on one payment.
    const QString issuedFor = receipt->locationCode.trimmed();
    // The test for an empty location is needed on its own: without it a receipt issued for no
    // location would match a session whose location is empty too. Otherwise " ab1" and "AB1" count
    // as the same place.
    if (issuedFor.isEmpty() || issuedFor.compare(session.LocationCode.trimmed(), Qt::CaseInsensitive) != 0) {
        result = QVariant();
        return ReceiptOfAnotherLocation;
    }
    result = receipt->amount;
    return ReceiptFound;
}

void AccessControl::SignIn(SessionRecord& session, qint32& value, qint16& status)
{
    // The early return below, when the set-up of the first administrator is cancelled, relies on
    // this value.
    status = Refused;
    if (m_connection && m_connection->engine() == Engine::PostgreSQL) {
        signInToServer(session, value, status);
        return;
    }
    access::UserStore store(database());
    DbError e;
    const auto count = store.userCount(&e);
    if (!count)
        raise(e);

    QString firstUserId;
    // Only a database without users gets here. The store outlives the dialog, so the callback may
    // hold it by reference.
    if (*count == 0) {
        access::FirstAdminDialog first;
        first.setCreate([&store](const QString& userId, const QString& location, const QString& password,
                                 QString* message) {
            bool created = false;
            DbError error;
            if (!store.createFirstAdministrator(userId, location, password, &created, &error)) {
                *message = error.userText();
                return false;
            }
            // The call can succeed without creating anybody, when another administrator was set up
            // in the meantime. The dialog is then accepted all the same, and the sign-in follows
            // with the user id typed here.
            if (!created)
                MsgBox(access::texts::kAdministratorExists, vb::OKOnly | vb::Information,
                       access::texts::kFirstAdminTitle);
            return true;
        });
        if (execDialog(&first) != QDialog::Accepted)
            return;
        firstUserId = first.txtUserId->text().trimmed();
    }

    // An unknown user id is checked against a hash of no user: made now, the first check of one
    // takes no longer than that of a known user.
    access::prepareDummyHash();
    std::optional<access::UserRecord> user;
    DbError failure;
    askForSignIn(
        [&](const QString& userId, const QString& password) {
            // An empty result without a failure is a refusal; with a failure set, the dialog gets
            // Error and askForSignIn raises it afterwards.
            user = store.authenticate(userId, password, &failure);
            if (failure)
                return access::SignInDialog::Check::Error;
            return user ? access::SignInDialog::Check::Accepted : access::SignInDialog::Check::Refused;
        },
        user, failure, m_module, firstUserId, session, value, status);
}

void AccessControl::signInToServer(SessionRecord& session, qint32& value, qint16& status)
{
    // The login kept from an earlier sign-in is dropped first, so that a cancelled or refused one
    // does not leave the former user's in force.
    Connection::clearSessionLogin();
    std::optional<access::UserRecord> user;
    DbError failure;
    askForSignIn(
        [&](const QString& userId, const QString& password) {
            // Each attempt starts without a user, so a result can only come from the attempt just
            // made.
            user.reset();
            const auto loggedIn = m_connection->logIn(userId, password, &failure);
            // Three outcomes: no value means the server could not be asked or the schema does not
            // fit, with `failure` set; false means refused; true means the connection is now open
            // as this user.
            if (!loggedIn)
                return access::SignInDialog::Check::Error;
            if (!*loggedIn)
                return access::SignInDialog::Check::Refused;
            // This reads through the connection logIn has just opened, so it must come after it.
            user = access::RoleStore(database()).signedInUser(&failure);
            if (failure)
                return access::SignInDialog::Check::Error;
            // The server took the password, but the user has no record here or is not active. That
            // is answered like a wrong password, and the connection just opened is closed again so
            // that no later check can work through it.
            if (!user || !user->active) {
                user.reset();
                m_connection->CloseConnection();
                return access::SignInDialog::Check::Refused;
            }
            // The program's own connection logs in as this user from now on.
            Connection::setSessionLogin(roles::roleName(userId), password);
            return access::SignInDialog::Check::Accepted;
        },
        user, failure, m_module, QString(), session, value, status);
}

void AccessControl::CheckModuleRights(SessionRecord& session, qint32& value, qint16& status)
{
    Q_UNUSED(value);
    status = Refused;
    // Without a completed sign-in there is nobody to ask about: the answer is Refused, and the
    // database is not touched.
    if (session.UserId.isEmpty())
        return;
    DbError e;
    // Follows the same choice of engine as SignIn, so the right is looked up in the store that
    // knew the user.
    const bool granted = m_connection && m_connection->engine() == Engine::PostgreSQL
                             ? access::RoleStore(database()).hasRight(session.UserId, m_module, &e)
                             : access::UserStore(database()).hasRight(session.UserId, m_module, &e);
    if (e)
        raise(e);
    status = granted ? Granted : Refused;
    // The user is told before the program ends.
    if (!granted)
        MsgBox(access::texts::kNoModuleRight, vb::OKOnly | vb::Critical, access::texts::kSignInTitle);
}

std::unique_ptr<AccessControl> CreateAccessControl()
{
    // An empty std::function tests false, so without an installed factory the real component is
    // made.
    if (controlFactory())
        return controlFactory()();
    return std::make_unique<AccessControl>();
}

std::shared_ptr<AccessConnection> CreateAccessConnection()
{
    if (connectionFactory())
        return connectionFactory()();
    return std::make_shared<AccessConnection>();
}

void setAccessControlFactory(std::function<std::unique_ptr<AccessControl>()> factory)
{
    controlFactory() = std::move(factory);
}

void setAccessConnectionFactory(std::function<std::shared_ptr<AccessConnection>()> factory)
{
    connectionFactory() = std::move(factory);
}

} // namespace vek
