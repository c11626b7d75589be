/*
 * Turns the query window's answers into report requests and into the SQL that fills the work
 * tables behind two of the reports. The request and statement builders touch no database; only the
 * two Refill functions take a connection. A grouped or work opportunity report needs its refill
 * first, and its request built from the same grouping or years, because nothing here ties the two
 * calls together. The applications report needs no refill.
 */
#include "QueryReports.h"

#include "platform/db/SqlValues.h"
#include "shell/ReportControl.h"

#include <QDate>

namespace vek {

namespace queryrep {

// The selection grows by appending: year 2003 with category 2 and class 5 gives the main type and
// year tests followed by " and {regContrCat.npCategoryId}=2 and {regContrClass.npClassId}=5".
misreports::Request applicationsRequest(const ApplicationAnswers& a)
{
    misreports::Request r;
    // The query window's runs keep the control's window state and never reset it.
    r.reset = false;
    r.formulas << titleFormula();
    const QString year = QString::number(a.year);
    // The status list returns before the id terms are reached, so type, category, class and status
    // code have no effect on it.
    if (a.statusList) {
        r.templateFile = QStringLiteral("\\Reports\\QueryRepStatus.rpt");
        r.selection = QStringLiteral("year({regProcessing.dAppRecptDate})=") + year;
        return r;
    }
    r.templateFile = QStringLiteral("\\Reports\\QueryRep.rpt");
    r.selection =
        QStringLiteral("{regContrTypes.nMainTypeId}=0 and year({regProcessing.dAppRecptDate})=") + year;
    // The test is whether an id is present, not whether it is nonzero: an id of 0 still adds "=0".
    const auto term = [&r](const char* field, const std::optional<qint64>& id) {
        if (id)
            r.selection += QStringLiteral(" and %1=%2").arg(QLatin1String(field)).arg(*id);
    };
    term("{regContrCat.npCategoryId}", a.categoryId);
    term("{regContrClass.npClassId}", a.classId);
    term("{regApplTypes.npApplTypeId}", a.applTypeId);
    term("{regAppStatuses.npStatusCode}", a.statusCode);
    return r;
}

QList<Statement> regSampStatements(Grouping grouping)
{
    QString label = QStringLiteral("NULL");
    QString join;
    switch (grouping) {
    case Grouping::None:
        break;
    case Grouping::Category:
        label = QStringLiteral("g.vCatDesc");
        join = QStringLiteral(" LEFT JOIN regContrCat g ON g.npCategoryId = p.nCategoryId");
        break;
    case Grouping::Region:
        // One group per region: namesakes are told apart by their country.
        label = regionLabelSql(QStringLiteral("r"));
        join = QStringLiteral(" LEFT JOIN region r ON r.Region_Code = f.nRegionID");
        break;
    case Grouping::Class:
        label = QStringLiteral("k.vClassDesc");
        join = QStringLiteral(" LEFT JOIN regContrClass k ON k.npClassId = p.nClassApplied");
        break;
    }
    // The firm row must match on location, contractor, reference and application type. Thanks to
    // the LEFT JOIN an application without such a row is still inserted, with a null region. The
    // grouping's join comes last because the region join reads f.
    const QString insert =
        QStringLiteral(
            "INSERT INTO tRegSamp (npCtrID, npRegProcId, nCategoryId, nClassApplied, nRegionId, nExp)"
            " SELECT p.npCtrId, p.npRegProcId, p.nCategoryId, p.nClassApplied, f.nRegionID, %1"
            " FROM regProcessing p LEFT JOIN regfUDtls f ON f.cpLocCode = p.cpLocCode"
            " AND f.npCtrId = p.npCtrId AND f.vpRefNo = p.vCtrRefNo AND f.nfkApplID = p.npApplTypeId%2")
            .arg(label, join);
    // Emptying comes first, otherwise the rows of the previous grouping would stay among the new
    // ones.
    return {{QStringLiteral("DELETE FROM tRegSamp"), {}}, {insert, {}}};
}

bool RefillRegSamp(Connection& connection, Grouping grouping, DbError* error)
{
    return connection.useWorkTables(error) &&
           runInOneTransaction(connection, regSampStatements(grouping), error);
}

// None sends no grpId and an empty PageHead. The other groupings put grpId ahead of the title;
// Category with 2003 heads the page "LIST OF REGISTERED CONTRACTORS BY CATEGORY AS OF 2003".
misreports::Request groupedRequest(Grouping grouping, int year, const QDateTime& serverTime)
{
    misreports::Request r;
    r.reset = false;
    r.templateFile = QStringLiteral("\\Reports\\RQRegCon.rpt");
    QString heading;
    switch (grouping) {
    case Grouping::None:
        break;
    case Grouping::Category:
        r.formulas << QStringLiteral("grpId='Category'");
        r.variant = QStringLiteral("Category");
        heading = QStringLiteral("LIST OF REGISTERED CONTRACTORS BY CATEGORY AS OF %1").arg(year);
        break;
    case Grouping::Region:
        r.formulas << QStringLiteral("grpId='Region'");
        heading = QStringLiteral("LIST OF REGISTERED CONTRACTORS BY REGION AS OF %1").arg(year);
        break;
    case Grouping::Class:
        r.formulas << QStringLiteral("grpId='Class'");
        r.variant = QStringLiteral("Class");
        heading = QStringLiteral("LIST OF REGISTERED CONTRACTORS BY CLASS AS OF %1").arg(year);
        break;
    }
    r.formulas << titleFormula() << dateTimeFormula(QStringLiteral("datetime"), serverTime)
               << QStringLiteral("PageHead='%1'").arg(heading);
    return r;
}

// The inner query keeps one registration per contractor and category (n = 1), so a contractor with
// three local registrations still counts a project once, and one registered in both categories
// counts it once under each. Starting from regContrClass keeps active classes without projects,
// with both counts 0.
QList<Statement> workOpportunityStatements(const WorkOpportunity& a)
{
    // Per active class, the projects counted for it; `%1` is the table, `%2` the end of the period's
    // test. The `?` in order: the type id (tested), the type id (written), the type id (tested)
    // and its text (written), then the period's bounds.
    static const QString kFill = QStringLiteral(
        "INSERT INTO %1 (ClassId, CarLocal, CarFor, TypeID, TypeDesc)"
        " SELECT k.npClassId,"
        " SUM(CASE WHEN w.nfkCategoryId = 1 THEN 1 ELSE 0 END),"
        " SUM(CASE WHEN w.nfkCategoryId = 2 THEN 1 ELSE 0 END),"
        " CASE WHEN SUM(CASE WHEN w.nfkCategoryId = 1 AND w.nfkTypeId = ? THEN 1 ELSE 0 END) > 0"
        " THEN CAST(? AS BIGINT) END,"
        " CASE WHEN SUM(CASE WHEN w.nfkCategoryId = 1 AND w.nfkTypeId = ? THEN 1 ELSE 0 END) > 0"
        " THEN CAST(? AS TEXT) END"
        " FROM regContrClass k LEFT JOIN (SELECT c.nfkCategoryId, c.nfkClassId, c.nfkTypeId"
        " FROM rndarfWkopp o JOIN (SELECT npCtrId, nfkCategoryId, nfkClassId, nfkTypeId,"
        " ROW_NUMBER() OVER (PARTITION BY npCtrId, nfkCategoryId ORDER BY vpRegNoId) AS n"
        " FROM regContractors WHERE nfkCategoryId IN (1, 2)) c ON c.npCtrId = o.npCtrId AND c.n = 1"
        " WHERE o.dProjStartDate >= ? AND o.dProjStartDate < ?%2) w ON w.nfkClassId = k.npClassId"
        " WHERE k.bActive = 'Y' GROUP BY k.npClassId");
    // With no type chosen both values are typed nulls. A comparison with null is not true in SQL,
    // so no class is marked.
    const QVariant typeId = a.typeId ? QVariant(*a.typeId) : QVariant(QMetaType(QMetaType::LongLong));
    const QVariant typeText =
        a.typeId ? QVariant(a.typeText.trimmed()) : QVariant(QMetaType(QMetaType::QString));
    // Each period is half open: 2003 runs from 1 January 2003 up to but not including 1 January
    // 2004, so a time of day on 31 December still falls inside.
    const QVariant fromStart = sqlDate(QDate(a.fromYear, 1, 1));
    const QVariant fromEnd = sqlDate(QDate(a.fromYear + 1, 1, 1));
    const QVariant inStart = sqlDate(QDate(a.inYear, 1, 1));
    const QVariant inEnd = sqlDate(QDate(a.inYear + 1, 1, 1));
    // Values are bound by position. The first fill has a seventh ? from its extra dProjActDate
    // test, bound to fromEnd: for 2003, on or after 1 January 2004.
    return {{QStringLiteral("DELETE FROM tmpWkOppQRSe"), {}},
            {QStringLiteral("DELETE FROM tmpWkOppQRCar"), {}},
            {kFill.arg(QStringLiteral("tmpWkOppQRCar"), QStringLiteral(" AND o.dProjActDate >= ?")),
             {typeId, typeId, typeId, typeText, fromStart, fromEnd, fromEnd}},
            {kFill.arg(QStringLiteral("tmpWkOppQRSe"), QString()),
             {typeId, typeId, typeId, typeText, inStart, inEnd}}};
}

bool RefillWorkOpportunityTables(Connection& connection, const WorkOpportunity& answers, DbError* error)
{
    return connection.useWorkTables(error) &&
           runInOneTransaction(connection, workOpportunityStatements(answers), error);
}

misreports::Request workOpportunityRequest(const WorkOpportunity& a, const QDateTime& serverTime)
{
    misreports::Request r;
    r.reset = false;
    r.templateFile = QStringLiteral("\\Reports\\QRWkOpp.rpt");
    r.formulas << titleFormula() << dateTimeFormula(QStringLiteral("datetime"), serverTime)
               << QStringLiteral("fromYr='%1'").arg(a.fromYear) << QStringLiteral("InYr='%1'").arg(a.inYear);
    return r;
}

} // namespace queryrep

} // namespace vek
