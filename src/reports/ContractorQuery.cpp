/*
 * Builds the requests for the reports on registered contractors, one for the lists by grouping and
 * one for a free choice of criteria. Nothing is queried here: each function only fills in the
 * template, formulas and selection text. Both keep to active contractors.
 */
#include "ContractorQuery.h"

#include "shell/ReportControl.h"

namespace vek {

namespace ctrquery {

namespace {

QString dateTime(const QDateTime& serverTime)
{
    return dateTimeFormula(QStringLiteral("datetime"), serverTime);
}

} // namespace

misreports::Request listRequest(Grouping grouping, int year, const QDate& today, const QDateTime& serverTime)
{
    misreports::Request r;
    // This list is headed with today's date and ignores the year. The other groupings do the
    // reverse, which is why it returns early.
    if (grouping == Grouping::AsOfDate) {
        r.templateFile = QStringLiteral("\\reports\\ContMultReg.rpt");
        r.formulas << titleFormula()
                   << QStringLiteral("PageHead='CONTRACTORS REGISTERED As Of %1'")
                          .arg(today.toString(QStringLiteral("dd/MM/yyyy")))
                   << dateTimeFormula(QStringLiteral("DateTime"), serverTime);
        r.selection = QStringLiteral("{regContractors.bActive}= True ");
        return r;
    }
    QString file;
    QString by;
    switch (grouping) {
    case Grouping::Category:
        file = QStringLiteral("RegConCat");
        by = QStringLiteral("CATEGORY");
        break;
    case Grouping::Class:
        file = QStringLiteral("RegConClass");
        by = QStringLiteral("CLASS");
        break;
    case Grouping::Region:
        file = QStringLiteral("RegConRegion");
        by = QStringLiteral("REGION");
        break;
    case Grouping::Type:
        file = QStringLiteral("RegConType");
        by = QStringLiteral("TYPE");
        break;
    case Grouping::Application:
    // Listed only to complete the switch, as this grouping has already returned above.
    case Grouping::AsOfDate:
        file = QStringLiteral("RegConAppl");
        by = QStringLiteral("Application");
        break;
    }
    r.templateFile = QStringLiteral("\\Reports\\%1.rpt").arg(file);
    r.formulas
        << titleFormula() << dateTime(serverTime)
        << QStringLiteral("PageHead='LIST OF REGISTERED CONTRACTORS BY %1 AS OF %2'").arg(by).arg(year);
    // The year is an upper limit: for 2020 the list also holds contractors registered in earlier
    // years.
    r.selection =
        QStringLiteral("year({regContractors.dYearOfReg})<=%1 and {regContractors.bActive} =true").arg(year);
    return r;
}

misreports::Request criteriaRequest(const Criteria& c, const QDateTime& serverTime)
{
    misreports::Request r;
    r.templateFile = QStringLiteral("\\reports\\RegConSelCrit.rpt");
    r.formulas << titleFormula() << dateTime(serverTime)
               << QStringLiteral("PageHead='REGISTERED CONTRACTORS'");
    QString terms;
    // Each term ends in " and ", which the fixed condition below completes, so any mix of
    // criteria, even none, gives a whole expression. Class 3 alone gives
    // "{regContractors.nfkClassId}=3 and " before the fixed part. The test is whether an id was
    // given, so an id of 0 still makes a term.
    const auto term = [&terms](const char* field, const std::optional<qint64>& id) {
        if (id)
            terms += QStringLiteral("%1=%2 and ").arg(QLatin1String(field)).arg(*id);
    };
    term("{regContractors.nfkClassId}", c.classId);
    term(" {regContractors.nfkTypeId}", c.typeId);
    term(" {regContractors.nfkCategoryId}", c.categoryId);
    term(" {regFuDtls.nRegionId}", c.regionId);
    term(" {regContractors.nfkApplID}", c.applTypeId);
    r.selection =
        terms + QStringLiteral(" {regContractors.bActive}=True and year({regContractors.dYearOfReg})<=%1")
                    .arg(c.year);
    return r;
}

} // namespace ctrquery

} // namespace vek
