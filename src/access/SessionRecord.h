#pragma once

#include <QDateTime>
#include <QString>

namespace vek {

// What the access-control component knows of a signed-in user. SignIn fills it; the program
// reads LocationCode and UserId and hands the record back to CheckModuleRights and
// CheckReceiptNo.
struct SessionRecord
{
    QString LocationCode; // the office the user works at
    QString LocationName;
    QString EmployeeCode; // the user's employee code, empty when none is recorded
    QString ModuleId;     // the module the user signed in to
    QDateTime SignedInAt;
    int FailedAttempts = 0; // failed attempts before this sign-in succeeded
    QString UserId;         // the sign-in id as stored
    QString Reserved;
};

} // namespace vek
