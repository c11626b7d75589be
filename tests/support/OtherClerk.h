#pragma once

// What another clerk does to an application on a connection of his own while a window of the test
// holds it, and the other applications its contractor has beside it.

#include <QString>

namespace vek {
class Connection;
}

namespace vek::test {

// Another clerk renames the applications of `locCode` that carry `oldRef` (one, or the several that
// share a registration number) to `newRef`, on his own connection `other`, in one transaction, as the
// program's rename leaves the database: on PostgreSQL the server carries the new reference into every
// row that holds the old one; on SQLite the rename's own statements carry it
// (ReferenceColumns::renamed), and the file's movements follow it as the database moves them for one
// application. A failing statement fails the test.
void renameApplications(Connection& other, const QString& locCode, const QString& oldRef,
                        const QString& newRef);
// The same for the one application of `locCode`, `ctrId` and serial `regProcId`: another that carries
// its reference keeps it.
void renameApplication(Connection& other, const QString& locCode, qint64 ctrId, qint64 regProcId,
                       const QString& newRef);

// Another application of the contractor of the application of `locCode`, `ctrId` and `regProcId`
// (its name, category and type), under the contractor's next serial:
enum class Beside
{
    SameTypeHere,      // of its type at its location under its reference, received a year before it
    LaterHere,         // an upgrading at its location under "REG/<ctrId>", received a month after it
    SameTypeElsewhere, // of its type at the location `elsewhere` under its reference, a month after it
};
// Adds it (on the test's connection) and returns its serial.
qint64 addApplicationBeside(Beside beside, const QString& locCode, qint64 ctrId, qint64 regProcId,
                            const QString& elsewhere = QStringLiteral("LOC2"));

} // namespace vek::test
