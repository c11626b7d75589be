#pragma once

// Applications and the criteria items their detail rows name, for the tests of the applicant
// detail tables and of the windows built on them (a statement that fails stops the test).

#include "TestSupport.h"
#include "applicant/AppDetailTables.h"
#include "applicant/ApplicantDetailsStore.h"
#include "platform/db/Transaction.h"
#include "platform/ui/FlexGrid.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"

#include <QDate>
#include <QList>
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

// Criteria items: 501 "Office" (group 39), 502 "Workshop" (39), 601 "Crane" (35), 701 "Helmet" (37),
// 341 "Site Agent" (34).
inline void seedItems()
{
    const QString item = QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, "
                                        "vCritDetlDesc, cpLocCode) VALUES (?, ?, ?, 'LOC1')");
    sql(item, {501, 39, QStringLiteral("Office")});
    sql(item, {502, 39, QStringLiteral("Workshop")});
    sql(item, {601, 35, QStringLiteral("Crane")});
    sql(item, {701, 37, QStringLiteral("Helmet")});
    sql(item, {341, 34, QStringLiteral("Site Agent")});
}

using RowValues = QList<std::pair<QString, QVariant>>;

// A row of a detail grid (by the grid's name) that every check accepts, ids before their
// descriptions, over country 1 "Kenya", class 3 "Class C", qualification 1 "Engineer" and the items
// of seedItems.
inline RowValues completeRow(const QString& grid)
{
    if (grid == QLatin1String("dgdAnnTurnOver"))
        return {{QStringLiteral("nYearDate"), QStringLiteral("2001")},
                {QStringLiteral("nTurnOver"), QStringLiteral("100")},
                {QStringLiteral("vRemarks"), QStringLiteral("audited")}};
    if (grid == QLatin1String("dgdFixedAsset"))
        return {{QStringLiteral("vAssetName"), QStringLiteral("Truck")},
                {QStringLiteral("nAssetVal"), QStringLiteral("500")},
                {QStringLiteral("vDocDtls"), QStringLiteral("Logbook")}};
    if (grid == QLatin1String("dgdOffcSerFacility"))
        return {{QStringLiteral("nCritGrpDtlID"), 501},
                {QStringLiteral("vCritDetlDesc"), QStringLiteral("Office")},
                {QStringLiteral("nSize"), QStringLiteral("10")},
                {QStringLiteral("nRooms"), QStringLiteral("2")}};
    if (grid == QLatin1String("dgdStaffQlf"))
        return {{QStringLiteral("vStaffName"), QStringLiteral("Ann")},
                {QStringLiteral("nCountryId"), 1},
                {QStringLiteral("CountryName"), QStringLiteral("Kenya")},
                {QStringLiteral("nQualifId"), 1},
                {QStringLiteral("vProf_Qualify_Name"), QStringLiteral("Engineer")},
                {QStringLiteral("nfkPosition"), 341},
                {QStringLiteral("vCritDetlDesc"), QStringLiteral("Site Agent")},
                {QStringLiteral("nTotExp"), QStringLiteral("10")},
                {QStringLiteral("nNoYrs"), QStringLiteral("5")},
                {QStringLiteral("vProfRegNo"), QStringLiteral("P-1")},
                {QStringLiteral("cPermanent"), QStringLiteral("Y")}};
    if (grid == QLatin1String("dgdPlant"))
        return {{QStringLiteral("nCritGrpDtlID"), 601},
                {QStringLiteral("vCritDetlDesc"), QStringLiteral("Crane")},
                {QStringLiteral("vEqpType"), QStringLiteral("Liebherr")},
                {QStringLiteral("vEqpModel"), QStringLiteral("LTM")},
                {QStringLiteral("vEqpregNo"), QStringLiteral("KBX 1")},
                {QStringLiteral("nQty"), QStringLiteral("1")},
                {QStringLiteral("cOwned"), QStringLiteral("Y")}};
    if (grid == QLatin1String("dgdSafetyGear"))
        return {{QStringLiteral("nCritGrpDtlID"), 701},
                {QStringLiteral("vCritDetlDesc"), QStringLiteral("Helmet")},
                {QStringLiteral("nQty"), QStringLiteral("1")}};
    if (grid == QLatin1String("dgdReferee"))
        return {{QStringLiteral("vRefName"), QStringLiteral("Bob")},
                {QStringLiteral("vRefRegNo"), QStringLiteral("X-1")},
                {QStringLiteral("vRefAdd"), QStringLiteral("PO Box 9")},
                {QStringLiteral("nfkClassID"), 3},
                {QStringLiteral("vClassDesc"), QStringLiteral("Class C")}};
    if (grid == QLatin1String("dgdSeminar"))
        return {{QStringLiteral("vSemTheme"), QStringLiteral("Safety")},
                {QStringLiteral("nSemYear"), QStringLiteral("2010")},
                {QStringLiteral("vSemOrg"), QStringLiteral("Board")}};
    if (grid == QLatin1String("dgdFirmExp"))
        return {{QStringLiteral("vProjName"), QStringLiteral("Bridge")},
                {QStringLiteral("nLocId"), 1},
                {QStringLiteral("CountryName"), QStringLiteral("Kenya")},
                {QStringLiteral("cMainCtr"), QStringLiteral("Y")},
                {QStringLiteral("vClntName"), QStringLiteral("City")},
                {QStringLiteral("vClntAdd"), QStringLiteral("PO 1")},
                {QStringLiteral("nfkClientClassRec"), 3},
                {QStringLiteral("sClientClass"), QStringLiteral("Class C")},
                {QStringLiteral("vConDtls"), QStringLiteral("Engineers Ltd")},
                {QStringLiteral("nfkConsClassRec"), 3},
                {QStringLiteral("sConsClass"), QStringLiteral("Class C")},
                {QStringLiteral("nOrigSum"), QStringLiteral("100")},
                {QStringLiteral("nFinSum"), QStringLiteral("120")},
                {QStringLiteral("dProjStdate"), QDate(2019, 1, 1)},
                {QStringLiteral("dProjendate"), QDate(2020, 6, 30)}};
    return {};
}

// Answers the next pick list with the row that shows `text` (none: cancelled), noting in
// `offered` every description the list showed.
inline void pickByText(test::Dialogs& dialogs, const QString& text, QStringList* offered)
{
    dialogs.then([text, offered](QDialog* d) -> int {
        FlexGrid* list = static_cast<frmLOV*>(d)->ListOfValues1->msfLOV;
        for (int r = 1; r < list->rows(); ++r) {
            offered->append(list->textMatrix(r, 0));
            if (list->textMatrix(r, 0) == text)
                list->setRow(r);
        }
        d->close();
        return d->result();
    });
}

// The first text column of a table that the detail windows type into.
inline QString textColumn(const DetailTableSpec& spec)
{
    for (const QString& c : spec.columns)
        if (c.startsWith(QLatin1Char('v')))
            return c;
    return {};
}

// A new row of the table with `text` in its first text column and `item` in its item columns.
inline DetailRow newRow(const DetailTableSpec& spec, const QString& text, qint64 item = 501)
{
    DetailRow row;
    row.state = DetailRowState::New;
    row.values.insert(textColumn(spec), text);
    for (const QString& c : spec.itemColumns)
        row.values.insert(c, item);
    if (spec.hasColumn(QStringLiteral("nSourceTag"))) // a project party is of a kind
        row.values.insert(QStringLiteral("nSourceTag"), 1);
    return row;
}

// A whole detail file: `perTable` rows in each of the twelve tables under `key` (one profile row),
// their texts "<tag> <n>"; the office rows name items 501, 502, ... in turn.
inline void fillFile(const AppDetailKey& key, int perTable = 2, const QString& tag = QStringLiteral("row"))
{
    AppDetailTables tables(cnVEK());
    Transaction tx(cnVEK());
    DbError e;
    for (const DetailTable table : ApplicantDetailsStore::fileTables()) {
        const DetailTableSpec& s = AppDetailTables::spec(table);
        QList<DetailRow> rows;
        const int n = s.id == DetailTable::Profile ? 1 : perTable;
        for (int i = 0; i < n; ++i)
            rows << newRow(s, QStringLiteral("%1 %2").arg(tag).arg(i + 1), 501 + i);
        if (!tables.write(tx, s.id, key, rows,
                          DetailStamp{QStringLiteral("clerk"), QDateTime::currentDateTime()}, nullptr, &e))
            return vek::test::failSetUp(QStringLiteral("fill %1: %2").arg(s.table, e.message()));
    }
    if (!tx.commit(&e))
        vek::test::failSetUp(QStringLiteral("fill: %1").arg(e.message()));
}

// The rows of `key` in each of the twelve tables, in save order.
inline QList<qint64> fileCounts(const AppDetailKey& key)
{
    QList<qint64> counts;
    for (const DetailTable table : ApplicantDetailsStore::fileTables()) {
        const DetailTableSpec& s = AppDetailTables::spec(table);
        counts << number(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ? AND %4 = ? AND %5 = ?")
                .arg(s.table, s.locColumn, s.ctrColumn, s.refColumn, s.typeColumn),
            {key.locCode, key.ctrId, key.refNo, key.applTypeId});
    }
    return counts;
}

} // namespace vek::test::applicant
