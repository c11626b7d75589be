/*
 * Changes stored applications from the database side while a test goes on. Both rename entry
 * points end in one helper, which takes the condition that picks the rows, reads their keys,
 * rewrites the reference and commits once. On SQLite the helper also carries the reference into
 * the dependent columns and the file movements itself. Adding a neighbour application copies an
 * existing row under a new serial. A failed check in the renames returns from that function alone,
 * so a caller that goes on has to look at the test's state.
 */
#include "OtherClerk.h"

#include "TestSupport.h"

#include "StoredRecordDrives.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "register/ReferenceColumns.h"

#include <QSqlQuery>

namespace vek::test {

namespace {

// Renames the applications of `locCode` that `which` names (a condition on regProcessing, its values
// after the location) from `oldRef` to `newRef`, as renameApplications says.
void rename(Connection& other, const QString& locCode, const QString& oldRef, const QString& newRef,
            const QString& which, const QVariantList& values)
{
    Transaction tx(other);
    QVERIFY2(tx, qPrintable(tx.error().message()));
    DbError e;
    // The keys are read before the update, because afterwards the rows no longer carry the old
    // reference and could not be found by it. The inner block ends the query before the writes
    // start.
    QList<std::pair<qint64, qint64>> renamed;
    {
        QSqlQuery q(other.database());
        QVERIFY2(
            other.exec(q,
                       QStringLiteral("SELECT npCtrId, npRegProcId FROM regProcessing WHERE cpLocCode = ? "
                                      "AND vCtrRefNo = ? AND %1 ORDER BY npCtrId, npRegProcId")
                           .arg(which),
                       QVariantList{locCode, oldRef} + values, &e),
            qPrintable(e.message()));
        while (q.next())
            renamed.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    }
    // An UPDATE that matches no row is not an error, so a wrong reference or key has to be caught
    // here.
    QVERIFY2(!renamed.isEmpty(),
             qPrintable(QStringLiteral("No application carries %1 at %2").arg(oldRef, locCode)));
    const bool embedded = other.engine() == Engine::SQLite;
    // The embedded database moves a file's movements with each application renamed and refuses a rename
    // onto a file: the movements of a reference several applications carry wait aside meanwhile.
    const QString aside = oldRef + QStringLiteral(" (being renamed)");
    const QString moveFile =
        QStringLiteral("UPDATE regFileMvmtDtls SET vRefNo = ? WHERE cpLocCode = ? AND vRefNo = ?");
    if (embedded)
        QVERIFY2(other.exec(moveFile, {aside, locCode, oldRef}, &e), qPrintable(e.message()));
    // The condition is pasted into the SQL text, so it has to be fixed text with placeholders. Its
    // values are bound last, after the location and the old reference.
    QVERIFY2(other.exec(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ? WHERE cpLocCode = ? AND "
                                       "vCtrRefNo = ? AND %1")
                            .arg(which),
                        QVariantList{newRef, locCode, oldRef} + values, &e),
             qPrintable(e.message()));
    if (embedded) {
        QVERIFY2(other.exec(moveFile, {newRef, locCode, aside}, &e), qPrintable(e.message()));
        for (const auto& [ctr, serial] : std::as_const(renamed))
            for (const ReferenceColumn& c : ReferenceColumns::renamed()) {
                // The values follow the column's tie: three for the location alone, four with the
                // contractor, five with the serial as well.
                QVariantList carried{newRef, oldRef, locCode};
                if (c.tie != RowTie::LocationOnly)
                    carried << ctr;
                if (c.tie == RowTie::LocationContractorAndSerial)
                    carried << serial;
                QVERIFY2(other.exec(ReferenceColumns::updateSql(c), carried, &e), qPrintable(e.message()));
            }
    }
    QVERIFY2(tx.commit(&e), qPrintable(e.message()));
}

} // namespace

void renameApplications(Connection& other, const QString& locCode, const QString& oldRef,
                        const QString& newRef)
{
    // The condition that is true for every row keeps the SQL after AND valid without narrowing the
    // choice.
    rename(other, locCode, oldRef, newRef, QStringLiteral("1 = 1"), {});
}

void renameApplication(Connection& other, const QString& locCode, qint64 ctrId, qint64 regProcId,
                       const QString& newRef)
{
    DbError e;
    // The reference is passed on untrimmed, as stored, since the helper compares it with the
    // column again. A key without a row fails there, where no application is found.
    const QString oldRef =
        other
            .scalar(
                QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? AND "
                               "npRegProcId = ?"),
                {locCode, ctrId, regProcId}, &e)
            .toString();
    QVERIFY2(!e, qPrintable(e.message()));
    rename(other, locCode, oldRef, newRef, QStringLiteral("npCtrId = ? AND npRegProcId = ?"),
           {ctrId, regProcId});
}

qint64 addApplicationBeside(Beside beside, const QString& locCode, qint64 ctrId, qint64 regProcId,
                            const QString& elsewhere)
{
    const QVariantList of{locCode, ctrId, regProcId};
    const QVariantList app =
        nthRow(QStringLiteral(
                   "SELECT vCtrRefNo, dAppRecptDate, npApplTypeId FROM regProcessing WHERE cpLocCode = ? AND "
                   "npCtrId = ? AND npRegProcId = ?"),
               of);
    if (app.size() != 3) {
        failSetUp(QStringLiteral("No application %1/%2 at %3").arg(ctrId).arg(regProcId).arg(locCode));
        return 0;
    }
    // The maximum is taken over the contractor's rows at every location, so the serial is also new
    // at another office: with 1 here and 3 elsewhere, the result is 4.
    const qint64 serial =
        number(QStringLiteral("SELECT MAX(npRegProcId) FROM regProcessing WHERE npCtrId = ?"), {ctrId}) + 1;
    // An application without a valid receipt date gets a fixed one, so that the dates derived
    // below stay valid.
    const QDate received = toDate(app.at(1)).isValid() ? toDate(app.at(1)) : QDate(2026, 1, 5);
    QString loc = locCode, ref = app.at(0).toString().trimmed();
    qint64 type = app.at(2).toLongLong();
    // For an application received on 15 March 2024 this gives 15 April 2024, and the first case
    // replaces it with 15 March 2023.
    QDate on = received.addMonths(1);
    switch (beside) {
    case Beside::SameTypeHere:
        on = received.addYears(-1);
        break;
    case Beside::LaterHere:
        ref = QStringLiteral("REG/%1").arg(ctrId);
        type = 12;
        break;
    case Beside::SameTypeElsewhere:
        loc = elsewhere;
        break;
    }
    // The first five values fill the selected columns and the last three find the row copied, so
    // their order has to follow the placeholders.
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, dAppRecptDate, "
            "npApplTypeId, nCategoryId, nTypeId, nClassApplied) SELECT ?, npCtrId, ?, ?, vAppName, ?, ?, "
            "nCategoryId, nTypeId, nClassApplied FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? AND "
            "npRegProcId = ?"),
        QVariantList{loc, serial, ref, sqlDate(on), type} + of);
    return serial;
}

} // namespace vek::test
