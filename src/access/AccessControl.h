#pragma once

#include "AccessConnection.h"
#include "SessionRecord.h"

#include <QVariant>
#include <functional>
#include <memory>

namespace vek {

// The access-control component: signs a user in, tells whether the user may use a module, and
// asks the cashier's records about a receipt number. It works through an AccessConnection
// handed to it with SetConnection. The methods are virtual so that a test can script them.
class AccessControl
{
public:
    // Results of CheckReceiptNo.
    enum ReceiptResult : qint32
    {
        ReceiptFound = 0,
        ReceiptNotFound = 3,
        ReceiptOfAnotherLocation = 4
    };
    // Results of SignIn and CheckModuleRights in `status`.
    enum Status : qint16
    {
        Refused = 0,
        Granted = 1,
        TooManyAttempts = 2
    };
    static constexpr int kMaxAttempts = 3;

    explicit AccessControl(const QString& module = QString());
    virtual ~AccessControl();
    AccessControl(const AccessControl&) = delete;
    AccessControl& operator=(const AccessControl&) = delete;

    // Looks the receipt number up among the cashier's receipts: ReceiptFound (the amount goes to
    // `result`) for a receipt issued for the session's location, ReceiptOfAnotherLocation for one
    // issued for another location or for none (`result` stays empty: it opens no application
    // here), or ReceiptNotFound. Locations compare trimmed and without regard to letter case.
    // `value` is not used. Raises AccessError when the records cannot be read.
    virtual qint32 CheckReceiptNo(SessionRecord& session, QString& receiptNo, qint32& value,
                                  QVariant& result);

    // Asks for the user id and password (and, on a database without users, first for the first
    // administrator). On success sets `status` to 1 and fills the session record; a cancelled or
    // refused sign-in leaves 0, three refused attempts give 2 (the dialog says that the program
    // will close). `value` counts the failed attempts. After the first administrator is set up,
    // the dialog opens with that user id filled in.
    // On PostgreSQL the server checks the user id and password: the connection logs in as the
    // user's own role, and the program's connection does so too from then on.
    virtual void SignIn(SessionRecord& session, qint32& value, qint16& status);

    // Sets `status` to 1 when the signed-in user is active and holds the right to the module,
    // else to 0; a signed-in user without the right is told so (no message for an empty session).
    virtual void CheckModuleRights(SessionRecord& session, qint32& value, qint16& status);

    // The connection the component works through from now on.
    virtual void SetConnection(std::shared_ptr<AccessConnection>& connection);

protected:
    // The open connection; raises AccessError when there is none.
    Connection& database();

private:
    void signInToServer(SessionRecord& session, qint32& value, qint16& status);

    QString m_module;
    std::shared_ptr<AccessConnection> m_connection;
};

// Creates the component's objects as the program does. Tests install factories of their own
// (an empty factory restores the real component).
std::unique_ptr<AccessControl> CreateAccessControl();
std::shared_ptr<AccessConnection> CreateAccessConnection();
void setAccessControlFactory(std::function<std::unique_ptr<AccessControl>()> factory);
void setAccessConnectionFactory(std::function<std::shared_ptr<AccessConnection>()> factory);

} // namespace vek
