#pragma once

// Applications and the criteria items their detail rows name, for the tests of the applicant
// detail tables and of the windows built on them (a statement that fails stops the test).

#include "TestSupport.h"
#include "applicant/AppDetailTables.h"
#include "shell/VEKDatEnv.h"

#include <QString>
#include <QVariant>

namespace vek::test::applicant {

using test::number;
using test::sql;

// An application row (regProcessing) of contractor `ctrId`, serial `regProcId`.
inline AppDetailKey addApplication(qint64 ctrId, qint64 regProcId, const QString& refNo, qint64 applType = 11,
                                   const QString& loc = QStringLiteral("LOC1"),
                                   const QString& name = QStringLiteral("Acme Builders"))
{
    sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
                       " npApplTypeId) VALUES (?, ?, ?, ?, ?, ?)"),
        {loc, ctrId, regProcId, refNo, name, applType});
    return AppDetailKey{loc, ctrId, refNo, applType, regProcId};
}

// A status row of an application; `docRefNo` is what a stale status (45) carries.
inline void addStatus(qint64 ctrId, qint64 regProcId, int code, const QVariant& docRefNo = QVariant())
{
    sql(QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode, vDocRefNo)"
                       " VALUES ('LOC1', ?, ?, ?, ?)"),
        {ctrId, regProcId, code, docRefNo});
}

// Criteria items: 501 "Office" (group 39), 502 "Workshop" (39), 601 "Crane" (35), 701 "Helmet" (37).
inline void seedItems()
{
    const QString item = QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, "
                                        "vCritDetlDesc, cpLocCode) VALUES (?, ?, ?, 'LOC1')");
    sql(item, {501, 39, QStringLiteral("Office")});
    sql(item, {502, 39, QStringLiteral("Workshop")});
    sql(item, {601, 35, QStringLiteral("Crane")});
    sql(item, {701, 37, QStringLiteral("Helmet")});
}

} // namespace vek::test::applicant
