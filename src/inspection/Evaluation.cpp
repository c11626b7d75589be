/*
 * Scores one application against the class applied for and, while a class fails, against the next
 * higher ids up to the highest active class; the first that passes is recommended. load() reads
 * the tables into one Data object, and the scoring then works in memory. evaluateClass() gathers a
 * class's points group by group through the Score methods, ScoreAvailability handing finance and
 * experience on to their own. These methods share m_rows and m_warnings, which grow over the
 * classes tried, so run() empties both and loads before scoring. At the end it reduces the rows to
 * those of the applied and recommended classes.
 */
#include "Evaluation.h"

#include "platform/db/SqlValues.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace vek {

using namespace evalcodes;

// The operator is filled in last, so a percent sign and digit inside it cannot be taken for one of
// the other place markers.
QString evaltext::badOperator(const QString& op, qint64 conditionId, qint64 itemId)
{
    return QStringLiteral("The experience condition %1 of criteria item %2 uses the operator \"%3\", which "
                          "cannot be tested; the band score of the item's weight set is 0.")
        .arg(conditionId)
        .arg(itemId)
        .arg(op);
}

// Rounds to four decimals, a half going away from zero: 2.66667 becomes 2.6667. The weak tests and
// the class total use this rounded figure, so they agree with the points rows.
double storedPoints(double value)
{
    return double(std::llround(value * 10000.0)) / 10000.0;
}

namespace {

// Ten-thousandths, so that totals and halves compare exactly.
qint64 units(double value)
{
    // Half tests double the points instead of halving the marks: marks 7.5 are 75000, points 3.75
    // are 37500, and twice that is not below 75000, so exactly half passes.
    return std::llround(value * 10000.0);
}

// Keeps NULL apart from 0, which matters for requirements: a NULL requirement can never be met,
// while a requirement of 0 is met by a measure of 0.
std::optional<double> optNumber(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// Blanks at the ends and letter case do not count, and two empty texts are the same.
bool sameText(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A criteria group that takes part in the scoring. Its marks are the bound of the group pass for
// the classes other than kClassSeven, which takes its bounds from sevenTotals.
struct Group
{
    qint64 id = 0;
    QString name;
    double marks = 0;
};

// A points distribution row. Its sno is what a points row carries as distId, and its place within
// the group tells evaluateClass() which score it receives.
struct Dist
{
    qint64 sno = 0;
    qint64 groupId = 0;
    QString desc;
    double marks = 0;
};

// The weight is the quantity that earns the full value, and less earns a proportional part. It is
// also a divisor, so each scoring method deals with weight 0 before it divides.
struct Item
{
    qint64 itemId = 0;
    double weight = 0;
    double value = 0;
    QString desc;
};

// One experience or age condition with the share of the item's value it earns. It has one
// comparison (op1, val1), or two when hasSecond is set.
struct Band
{
    qint64 expId = 0;
    double value = 0;
    // False when the condition row was not found by the join; bandPoints() then passes over the
    // band without a warning.
    bool hasCondition = false;
    QString op1, op2;
    bool hasSecond = false;
    double val1 = 0, val2 = 0;
};

// The value is the share of the item's value that the qualification earns when somebody in the
// position holds it.
struct Qual
{
    qint64 qualId = 0;
    double value = 0;
};

// Staff are loaded by contractor or by reference, so a row may match just one of them. Each use
// has to test ctr and ref itself for the match it needs.
struct Staff
{
    QString loc;
    qint64 ctr = 0;
    QString ref;
    qint64 applId = 0;
    // A staff row without a name is left out of the availability count and of the first
    // registration averages, but still counts in the band and qualification scores.
    bool hasName = false;
    qint64 position = 0;
    std::optional<double> totExp;
    qint64 qualif = 0;
    // Kept as a variant so that evaluateClass() can tell a NULL number from a text.
    QVariant profRegNo;
    QString permanent;
};

// A row without a quantity adds nothing to what is available, yet its age still serves as a record
// for the bands.
struct Equip
{
    QString loc;
    qint64 item = 0;
    std::optional<double> qty;
    std::optional<double> age;
};

struct Office
{
    QString loc;
    qint64 item = 0;
    std::optional<double> size;
};

// A dated set of minimum figures for a class. Tag 1 is read by ScoreFinance() and tag 2 by
// ScoreExperience().
struct Requirement
{
    int tag = 0;
    qint64 classId = 0;
    QDate date;
    // For tag 1 these are turnover, cash and fixed assets, in that order; for tag 2 years, average
    // project and largest project.
    std::optional<double> p[3];
};

// One band comparison as the condition table keeps it.
enum class CompareResult
{
    False,
    True,
    Invalid
};

// An unknown operator gives Invalid and not False, so that a condition that cannot be tested is
// told apart from one that is not met. Equality is exact, with no tolerance.
CompareResult compare(double x, const QString& op, double v)
{
    const QString o = op.trimmed();
    if (o == QLatin1String("="))
        return x == v ? CompareResult::True : CompareResult::False;
    if (o == QLatin1String("<>"))
        return x != v ? CompareResult::True : CompareResult::False;
    if (o == QLatin1String("<"))
        return x < v ? CompareResult::True : CompareResult::False;
    if (o == QLatin1String("<="))
        return x <= v ? CompareResult::True : CompareResult::False;
    if (o == QLatin1String(">"))
        return x > v ? CompareResult::True : CompareResult::False;
    if (o == QLatin1String(">="))
        return x >= v ? CompareResult::True : CompareResult::False;
    return CompareResult::Invalid;
}

// Only the operator decides the result; the two zeros merely fill the call.
bool isComparison(const QString& op)
{
    return compare(0, op, 0) != CompareResult::Invalid;
}

// A record a band is tested on: its value (years, or age) and its location.
struct BandRecord
{
    std::optional<double> value;
    QString loc;
};

// The points of an item by its bands, taken in condition order: the first band that one of the
// records holds gives `credited` x the band's value x the item's value / its weight; none holding
// gives 0. A band holds for a record of a value when the value meets its comparisons (a two-part
// band only on records of `locCode`) and its last comparison with "=" added against `best`. A
// band whose operators are not comparisons, or whose last one is neither < nor >, scores the whole
// call nothing: nullopt, with the warning naming it.
std::optional<double> bandPoints(const QList<Band>& bands, const QList<BandRecord>& records,
                                 std::optional<double> best, double credited, const Item& item,
                                 const QString& locCode, QStringList* warnings)
{
    for (const Band& b : bands) {
        if (!b.hasCondition)
            continue;
        // The last comparison is the one tested again against the best value, with "=" added to
        // it. That is why it must be a bare < or >: "<=" would turn into "<==", which compare()
        // does not know.
        const QString& last = b.hasSecond ? b.op2 : b.op1;
        // Bands are checked as they are reached, so a bad operator behind a band that already held
        // goes unreported. An empty operator, as the join leaves for an unknown symbol, is caught
        // here too.
        if ((b.hasSecond && !isComparison(b.op1)) ||
            (last != QLatin1String("<") && last != QLatin1String(">"))) {
            warnings->append(evaltext::badOperator(b.hasSecond && !isComparison(b.op1) ? b.op1 : last,
                                                   b.expId, item.itemId));
            // The callers answer this with 0 for the whole weight set, dropping what earlier items
            // had earned.
            return std::nullopt;
        }
        for (const BandRecord& r : records) {
            if (!r.value || !best)
                continue;
            if (b.hasSecond && !sameText(r.loc, locCode))
                continue;
            const double x = *r.value;
            // With "> 5" alone and a best of 9, a record of 7 fails since 7 >= 9 is false, and
            // only the record of 9 holds. With "> 5" and "< 10", 7 holds: it lies between the two
            // and 7 <= 9.
            if (compare(x, b.op1, b.val1) == CompareResult::True &&
                (!b.hasSecond || compare(x, b.op2, b.val2) == CompareResult::True) &&
                compare(x, last + QLatin1Char('='), *best) == CompareResult::True)
                return credited * b.value * item.value / item.weight;
        }
    }
    return 0.0;
}

} // namespace

// All that one run reads from the database. The scoring methods only read it, and load() replaces
// it as a whole.
struct EvaluateApplication::Data
{
    QList<Group> groups; // scored groups, by id
    // The names of all groups read, scored or not: they give the weakness text and tell the
    // closing step which distribution rows still have a group.
    QHash<qint64, QString> groupNames;
    QHash<qint64, double> sevenTotals; // vCritDistTot
    QList<Dist> dist, distSeven;       // by group, then npSno
    QList<qint64> classIds;            // by id
    // Stays 0 when no class is active; then no class after the applied one is tried.
    qint64 maxActive = 0;
    QHash<QPair<qint64, qint64>, qint64> weightSets; // (group, class) -> set
    QHash<qint64, QList<Item>> items;                // by set, items by id
    QHash<QPair<qint64, qint64>, QList<Band>> bands; // (set, item), by condition id
    QHash<QPair<qint64, qint64>, QList<Qual>> quals; // (set, item), by qualification id
    QList<Staff> staff;
    QList<Equip> equip;
    QList<Office> office;
    QList<Requirement> reqs;
    qint64 turnoverCount = 0;
    std::optional<double> turnoverSum;
    qint64 assetCount = 0;
    std::optional<double> assetSum;
    std::optional<double> cash;
    std::optional<double> pbYears, pbAvg, pbMax;
    std::optional<double> projMax, projSum;
    // Counts only the projects with a sum, so that a project without one does not lower the
    // average.
    qint64 projCount = 0;
};

EvaluateApplication::EvaluateApplication(Connection& connection, const EvaluationInput& input)
    : m_cn(connection), m_in(input), m_d(std::make_unique<Data>())
{
    // The queries bind the reference as it stands here, so blanks around it must go before load()
    // runs.
    m_in.refNo = m_in.refNo.trimmed();
}

// Defined here, where Data is a complete type, because the unique_ptr needs that to delete it.
EvaluateApplication::~EvaluateApplication() = default;

// Reads everything in a fixed order and stops at the first statement that fails, leaving the data
// partly filled. The result is usable only when this returns true.
bool EvaluateApplication::load(DbError* error)
{
    Data& d = *m_d;
    // Starts from empty lists, as the reads below append and a second run would otherwise count
    // its records twice.
    d = Data();
    QSqlQuery q(m_cn.database());
    // Has numeric columns delivered as doubles. It is set before the first statement because it
    // does not affect a result that is already active.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    m_reads.clear();
    // Notes each statement with its values in m_reads before running it, so a failing one is noted
    // too. Forward-only is set ahead of the execution, and each result is read once from start to
    // end.
    auto run = [&](const QString& sql, const QVariantList& values) {
        q.setForwardOnly(true);
        m_reads.append({sql, values});
        return m_cn.exec(q, sql, values, error);
    };

    if (!run(QStringLiteral("SELECT npCritGrpId, vCritGrpName, fMarks, cDistCrit FROM regCritGrpMstr"
                            " ORDER BY npCritGrpId"),
             {}))
        return false;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        d.groupNames.insert(id, q.value(1).toString());
        // Experience and finance are scored even when they are not marked for distribution; other
        // groups need the Y.
        if (sameText(q.value(3).toString(), QStringLiteral("Y")) || id == kExperience || id == kFinance)
            d.groups.append({id, q.value(1).toString(), q.value(2).toDouble()});
    }
    if (!run(QStringLiteral("SELECT nfkCritGrpID, TotCritMrk FROM vCritDistTot"), {}))
        return false;
    while (q.next())
        d.sevenTotals.insert(q.value(0).toLongLong(), q.value(1).toDouble());
    // Reads the two distribution tables with one statement, the ordinary one first. The order by
    // npSno must stay, because evaluateClass() assigns the scores to a group's rows by their
    // position.
    for (int seven = 0; seven < 2; ++seven) {
        if (!run(QStringLiteral("SELECT npSno, nfkCritGrpId, vDistDesc, fMarks FROM %1"
                                " ORDER BY nfkCritGrpId, npSno")
                     .arg(seven ? QStringLiteral("regCritDistCls7") : QStringLiteral("regCritDist")),
                 {}))
            return false;
        while (q.next())
            (seven ? d.distSeven : d.dist)
                .append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                         q.value(3).toDouble()});
    }
    if (!run(QStringLiteral("SELECT npClassId, bActive FROM regContrClass ORDER BY npClassId"), {}))
        return false;
    while (q.next()) {
        d.classIds.append(q.value(0).toLongLong());
        // An inactive class below the highest active one is still tried by run(), since only this
        // upper limit depends on the flag.
        if (sameText(q.value(1).toString(), QStringLiteral("Y")))
            d.maxActive = std::max(d.maxActive, q.value(0).toLongLong());
    }

    // The weight sets of the application's type at the latest date of each group and class.
    const QString latestSets = QStringLiteral(
        "SELECT w.npMinCrtrWtID FROM regMinCritWghts w WHERE w.nfkTypeId = ? AND w.dwef_date ="
        " (SELECT MAX(x.dwef_date) FROM regMinCritWghts x WHERE x.nfkCritGrpId = w.nfkCritGrpId"
        " AND x.nfkClassId = w.nfkClassId AND x.nfkTypeId = w.nfkTypeId)");
    if (!run(QStringLiteral("SELECT w.npMinCrtrWtID, w.nfkCritGrpId, w.nfkClassId FROM regMinCritWghts w"
                            " WHERE w.npMinCrtrWtID IN (%1) ORDER BY w.nfkCritGrpId, w.nfkClassId,"
                            " w.npMinCrtrWtID")
                 .arg(latestSets),
             {m_in.typeId}))
        return false;
    while (q.next()) {
        const QPair<qint64, qint64> key(q.value(1).toLongLong(), q.value(2).toLongLong());
        // The rows come by ascending id, so when sets 12 and 15 share group, class and latest
        // date, 12 is the one used.
        if (!d.weightSets.contains(key))
            d.weightSets.insert(key, q.value(0).toLongLong());
    }
    if (!run(
            QStringLiteral("SELECT t.nfkMinCrtrWtID, t.npfkCrtrGrpDtlID, t.nWeight, t.nValue, i.vCritDetlDesc"
                           " FROM regMinCritWghtDtls t LEFT JOIN regCritGrpDtl i ON i.npCritDtlID ="
                           " t.npfkCrtrGrpDtlID WHERE t.nfkMinCrtrWtID IN (%1)"
                           " ORDER BY t.nfkMinCrtrWtID, t.npfkCrtrGrpDtlID")
                .arg(latestSets),
            {m_in.typeId}))
        return false;
    while (q.next())
        d.items[q.value(0).toLongLong()].append(
            {q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toString()});
    // Bands worth 0 are left out, so they cannot hold first and hide a later band. The order by
    // nfkExpId is the order in which bandPoints() tries them, and the left joins keep a band whose
    // condition or symbol is absent.
    if (!run(
            QStringLiteral("SELECT e.nfkMinCrtrWtID, e.npfkCrtrGrpDtlID, e.nfkExpId, e.nValue, x.npSno,"
                           " x.nSymbolID1, x.nSymbolVal1, x.nSymbolID2, x.nSymbolVal2, s1.vSymbol, s2.vSymbol"
                           " FROM regMinCritWtExp e LEFT JOIN regIndExp x ON x.npSno = e.nfkExpId"
                           " LEFT JOIN tblFormulaConsts s1 ON s1.npConstId = x.nSymbolID1"
                           " LEFT JOIN tblFormulaConsts s2 ON s2.npConstId = x.nSymbolID2"
                           " WHERE e.nValue <> 0 AND e.nfkMinCrtrWtID IN (%1)"
                           " ORDER BY e.nfkMinCrtrWtID, e.npfkCrtrGrpDtlID, e.nfkExpId")
                .arg(latestSets),
            {m_in.typeId}))
        return false;
    while (q.next()) {
        Band b;
        b.expId = q.value(2).toLongLong();
        b.value = q.value(3).toDouble();
        b.hasCondition = !q.value(4).isNull();
        b.val1 = q.value(6).toDouble();
        // A NULL or 0 second symbol makes the condition one-part; its second value is then not
        // looked at.
        b.hasSecond = q.value(7).toLongLong() != 0;
        b.val2 = q.value(8).toDouble();
        b.op1 = q.value(9).toString().trimmed();
        b.op2 = q.value(10).toString().trimmed();
        d.bands[{q.value(0).toLongLong(), q.value(1).toLongLong()}].append(b);
    }
    if (!run(QStringLiteral("SELECT a.nfkMinCrtrWtID, a.npfkCrtrGrpDtlID, a.nfkQualifID, a.nValue"
                            " FROM regMinCritWtQual a WHERE a.nValue <> 0 AND a.nfkMinCrtrWtID IN (%1)"
                            " ORDER BY a.nfkMinCrtrWtID, a.npfkCrtrGrpDtlID, a.nfkQualifID")
                 .arg(latestSets),
             {m_in.typeId}))
        return false;
    while (q.next())
        d.quals[{q.value(0).toLongLong(), q.value(1).toLongLong()}].append(
            {q.value(2).toLongLong(), q.value(3).toDouble()});
    // All dates are kept and the latest is picked while scoring, because finance and experience
    // choose it differently.
    if (!run(QStringLiteral("SELECT nReqTag, nfkCntrClassId, dWef_date, nParam1, nParam2, nParam3 FROM"
                            " regFinExpReq WHERE nfkTypeId = ? AND nReqTag IN (1, 2)"),
             {m_in.typeId}))
        return false;
    while (q.next()) {
        Requirement r;
        r.tag = q.value(0).toInt();
        r.classId = q.value(1).toLongLong();
        r.date = toDate(q.value(2));
        for (int i = 0; i < 3; ++i)
            r.p[i] = optNumber(q.value(3 + i));
        d.reqs.append(r);
    }

    // The application's findings: staff of the contractor or of the reference (the band paths of
    // the experience scoring filter by one of the two), equipment, office.
    if (!run(
            QStringLiteral("SELECT cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, nfkPosition, nTotExp,"
                           " nQualifId, vProfRegNo, cPermanent FROM regFUStaff WHERE npCtrId = ? OR"
                           " vfkRefNo = ? ORDER BY npSno"),
            {m_in.ctrId, m_in.refNo}))
        return false;
    while (q.next())
        d.staff.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(),
                        q.value(3).toLongLong(), !q.value(4).isNull(), q.value(5).toLongLong(),
                        optNumber(q.value(6)), q.value(7).toLongLong(), q.value(8), q.value(9).toString()});
    // Rows of all locations are loaded: ScoreAvailability() keeps to the application's location,
    // while ScoreByBands() counts the quantity at any location.
    if (!run(QStringLiteral("SELECT cpLocCode, nCritGrpDtlID, nActualQty, nEqpActage FROM regFUEquip"
                            " WHERE npctrid = ? AND vfkRefNo = ? ORDER BY npSNo"),
             {m_in.ctrId, m_in.refNo}))
        return false;
    while (q.next())
        d.equip.append(
            {q.value(0).toString(), q.value(1).toLongLong(), optNumber(q.value(2)), optNumber(q.value(3))});
    // ScoreAvailability() takes the first matching row, so this order decides which size counts
    // when an item has several rows at the location: the one with the lowest nfkApplId.
    if (!run(QStringLiteral(
                 "SELECT cpLocCode, nCritGrpDtlID, nActualSize FROM regFUOffNService"
                 " WHERE npCtrId = ? AND vfkRefNo = ? ORDER BY cpLocCode, nCritGrpDtlID, nfkApplId"),
             {m_in.ctrId, m_in.refNo}))
        return false;
    while (q.next())
        d.office.append({q.value(0).toString(), q.value(1).toLongLong(), optNumber(q.value(2))});

    // The figures of finance and experience, in one statement.
    const QString app = QStringLiteral("npCtrId = ? AND vfkRefNo = ?");
    // The ten subqueries each take the contractor and then the reference, hence ten pairs of
    // values; a new subquery needs its own pair. COUNT(npCtrId) also counts rows whose amount is
    // NULL, which the sum passes over, so turnovers of 100 and NULL average 50.
    if (!run(QStringLiteral(
                 "SELECT (SELECT COUNT(npCtrId) FROM regFUFinStatus WHERE nfkApplId IN (12, 15) AND %1),"
                 " (SELECT SUM(nTurnOver) FROM regFUFinStatus WHERE nfkApplId IN (12, 15) AND %1),"
                 " (SELECT COUNT(npCtrId) FROM regFUFAssets WHERE nfkApplID IN (11, 12, 15) AND %1),"
                 " (SELECT SUM(nAssetVal) FROM regFUFAssets WHERE nfkApplID IN (11, 12, 15) AND %1),"
                 " (SELECT SUM(nYrsExp) FROM regStaffPbDtls WHERE %1),"
                 " (SELECT SUM(nAvgSize) FROM regStaffPbDtls WHERE %1),"
                 " (SELECT SUM(nMaxSize) FROM regStaffPbDtls WHERE %1),"
                 " (SELECT MAX(nFinSum) FROM regFUFirmexp WHERE npCtrId = ? AND vpRefNo = ?),"
                 " (SELECT SUM(nFinSum) FROM regFUFirmexp WHERE npCtrId = ? AND vpRefNo = ?),"
                 " (SELECT COUNT(nFinSum) FROM regFUFirmexp WHERE npCtrId = ? AND vpRefNo = ?)")
                 .arg(app),
             {m_in.ctrId, m_in.refNo, m_in.ctrId, m_in.refNo, m_in.ctrId, m_in.refNo, m_in.ctrId,
              m_in.refNo, m_in.ctrId, m_in.refNo, m_in.ctrId, m_in.refNo, m_in.ctrId, m_in.refNo,
              m_in.ctrId, m_in.refNo, m_in.ctrId, m_in.refNo, m_in.ctrId, m_in.refNo}))
        return false;
    if (q.next()) {
        d.turnoverCount = q.value(0).toLongLong();
        d.turnoverSum = optNumber(q.value(1));
        d.assetCount = q.value(2).toLongLong();
        d.assetSum = optNumber(q.value(3));
        d.pbYears = optNumber(q.value(4));
        d.pbAvg = optNumber(q.value(5));
        d.pbMax = optNumber(q.value(6));
        d.projMax = optNumber(q.value(7));
        d.projSum = optNumber(q.value(8));
        d.projCount = q.value(9).toLongLong();
    }
    if (!run(QStringLiteral("SELECT nCashinBank FROM regfUDtls WHERE npCtrId = ? AND vpRefNo = ?"
                            " ORDER BY cpLocCode, nfkApplID"),
             {m_in.ctrId, m_in.refNo}))
        return false;
    // Only the first row, by location and then nfkApplID, supplies the cash; further rows are not
    // added to it.
    if (q.next())
        d.cash = optNumber(q.value(0));
    return true;
}

// Gives 0 when the group has no weight set for the class, which the callers treat as nothing to
// score.
qint64 EvaluateApplication::weightSetFor(qint64 groupId, qint64 classId) const
{
    return m_d->weightSets.value({groupId, classId}, 0);
}

// The other cases, including every upgrading or review application, are scored against the
// requirement figures instead.
bool EvaluateApplication::experienceByBands(qint64 applTypeId, qint64 categoryId, qint64 classId)
{
    if (applTypeId != kFirstRegistration)
        return false;
    return (classId == 1 && categoryId == kForeign) || (classId >= 4 && classId <= 7);
}

// Tells ScoreAvailability() to write a single experience row for the class. Class seven is also
// scored by bands, but goes through the items one by one.
bool EvaluateApplication::experienceInOneCall(qint64 applTypeId, qint64 categoryId, qint64 classId)
{
    return experienceByBands(applTypeId, categoryId, classId) && classId != kClassSeven;
}

// Takes the year from the end of the reference. An ending of "2015" has no slash and gives 2015.
// An ending of "2/98" has one, so the last two characters count: 2098 lies after the server's year
// 2024 and becomes 1998, while "2/07" gives 2007. With no number there the year is 0.
int EvaluateApplication::registrationYear(const QString& refNo, int serverYear)
{
    const QString ref = refNo.trimmed();
    const QString four = ref.right(4);
    if (!four.contains(QLatin1Char('/')))
        return int(leadingNumber(four));
    bool found = false;
    const int yy = int(leadingNumber(ref.right(2), &found));
    if (!found)
        return 0;
    const int year = 2000 + yy;
    return year > serverYear ? 1900 + yy : year;
}

// Finance and experience write their own points rows here and return marks. Key staff, equipment,
// safety gear and office return a sum of item values, which evaluateClass() multiplies by the
// marks of the group's first row before writing it.
double EvaluateApplication::ScoreAvailability(qint64 weightSetId, qint64 groupId, qint64 classId)
{
    const Data& d = *m_d;
    const QList<Item> items = d.items.value(weightSetId);
    // Ties an item to its distribution row by the description alone; without a match the points
    // row carries 0 as its distId.
    auto distOf = [&](const QString& desc) -> qint64 {
        for (const Dist& r : d.dist)
            if (sameText(r.desc, desc))
                return r.sno;
        return 0;
    };
    if (groupId == kFinance) {
        if (classId == kClassSeven)
            return 0;
        double f = 0;
        for (const Item& it : items) {
            const double m = ScoreFinance(classId, it.itemId);
            f += m;
            // The row holds the rounded marks, while the returned sum is of the unrounded ones.
            m_rows.points.append({classId, kFinance, distOf(it.desc), storedPoints(m), 0});
        }
        return f;
    }
    if (groupId == kExperience) {
        if (items.isEmpty())
            return 0;
        // The band branch of ScoreExperience() adds up all key staff items and does not look at
        // the item id, so one call gives the whole score and the first item's id only fills the
        // argument.
        if (experienceInOneCall(m_in.applTypeId, m_in.categoryId, classId)) {
            const double m = ScoreExperience(classId, items.first().itemId);
            m_rows.points.append({classId, kExperience, kSingleExperienceRow, storedPoints(m), 0});
            return m;
        }
        double e = 0;
        for (const Item& it : items) {
            const double m = ScoreExperience(classId, it.itemId);
            e += m;
            m_rows.points.append({classId, kExperience, distOf(it.desc), storedPoints(m), 0});
        }
        return e;
    }
    if (groupId != kKeyStaff && groupId != kEquipment && groupId != kSafetyGear && groupId != kOffice)
        return 0;

    // Class seven keeps its availability rows in a list of its own; run() picks the list by the
    // recommended class.
    QList<AvailabilityRow>& target = classId == kClassSeven ? m_rows.availSeven : m_rows.avail;
    double a = 0;
    for (const Item& it : items) {
        // Empty means that nothing was recorded, and the item then gets no row. Key staff are
        // always counted, so a position nobody fills still gets a row with 0.
        std::optional<double> measured;
        if (groupId == kKeyStaff) {
            double n = 0;
            for (const Staff& s : d.staff)
                if (s.hasName && s.position == it.itemId && sameText(s.loc, m_in.locCode) &&
                    s.ctr == m_in.ctrId && sameText(s.ref, m_in.refNo))
                    ++n;
            measured = n;
        } else if (groupId == kOffice) {
            for (const Office& o : d.office)
                if (o.item == it.itemId && sameText(o.loc, m_in.locCode)) {
                    measured = o.size;
                    break;
                }
        } else {
            // Quantities are added up over the item's rows. The value is first set by a row that
            // has a quantity, so a recorded 0 is still listed.
            for (const Equip& e : d.equip)
                if (e.item == it.itemId && sameText(e.loc, m_in.locCode) && e.qty)
                    measured = measured.value_or(0) + *e.qty;
        }
        if (!measured)
            continue;
        const double w = it.weight;
        // An item without a weight is listed with its measure but earns nothing, and the division
        // below is avoided.
        if (w == 0) {
            target.append({classId, it.itemId, *measured, 0});
        } else if (groupId == kOffice) {
            // Office space is all or nothing: for a weight of 100, a size of 80 earns the full
            // value and 79 earns none.
            if (*measured >= w * 80 / 100) {
                a += it.value;
                target.append({classId, it.itemId, *measured, a});
            } else {
                target.append({classId, it.itemId, *measured, 0});
            }
        } else {
            // With weight 4 and value 0.5, 3 available earn 0.5 x 3 / 4 = 0.375, and 6 are capped
            // at 4 and earn 0.5. The row below holds the running sum, not this item's part.
            a += it.value * std::min(*measured, w) / w;
            target.append({classId, it.itemId, *measured, a});
        }
    }
    return a;
}

// Gives an item its full marks or none, by comparing the application's figure with 80 percent of
// the class's requirement. An item that is not one of the three returns 0 and writes no row.
double EvaluateApplication::ScoreFinance(qint64 classId, qint64 itemId)
{
    const Data& d = *m_d;
    // The requirement at the latest date of the tag and the application's type, then the class's row.
    auto requirement = [&](int param) -> std::optional<double> {
        // The latest date is taken over all classes of the tag. A class without a row at that date
        // has a requirement of 0, whereas a row with a NULL figure yields an empty value, which
        // fails below.
        QDate latest;
        for (const Requirement& r : d.reqs)
            if (r.tag == 1 && (!latest.isValid() || r.date > latest))
                latest = r.date;
        for (const Requirement& r : d.reqs)
            if (r.tag == 1 && r.date == latest && r.classId == classId)
                return r.p[param];
        return 0.0;
    };
    const bool upgrade = m_in.applTypeId == kUpgrading || m_in.applTypeId == kReview;
    // Turnover counts only for upgrading and review, so the full marks come to 30 either way: 15 +
    // 15 for a first registration, 10 + 10 + 10 for those two.
    const double marksByType = m_in.applTypeId == kFirstRegistration ? 15 : 10;
    double value = 0;
    double marks = 0;
    std::optional<double> req;
    if (itemId == kItemTurnover && upgrade) {
        const double s = d.turnoverSum.value_or(0);
        // The count is tested before dividing, so an application without turnover rows has an
        // average of 0.
        value = d.turnoverCount != 0 && s != 0 ? s / double(d.turnoverCount) : 0;
        req = requirement(0);
        marks = 10;
    } else if (itemId == kItemFixedAssets) {
        const double s = d.assetSum.value_or(0);
        value = d.assetCount != 0 && s != 0 ? s / double(d.assetCount) : 0;
        req = requirement(2);
        marks = marksByType;
    } else if (itemId == kItemCash) {
        value = d.cash.value_or(0);
        req = requirement(1);
        marks = marksByType;
    } else {
        return 0;
    }
    // For a requirement of 1000 the limit is 800: a value of 800 keeps the marks and 799 loses
    // them.
    if (!req || value < *req * 80 / 100)
        marks = 0;
    // Written for a failed item as well, so that the measured value is on record beside its 0
    // marks.
    m_rows.avail.append({classId, itemId, value, marks});
    return marks;
}

// Has two ways of scoring. In the cases of experienceByBands() it adds up the key staff bands for
// the class; otherwise it compares one figure, chosen by the item, with the class's requirement
// and writes an availability row.
double EvaluateApplication::ScoreExperience(qint64 classId, qint64 itemId)
{
    const Data& d = *m_d;
    if (experienceByBands(m_in.applTypeId, m_in.categoryId, classId)) {
        // The bands belong to the key staff weight set of the class, not to the experience one, so
        // without a key staff set the score is 0.
        const qint64 set = weightSetFor(kKeyStaff, classId);
        if (set == 0)
            return 0;
        // Path A (a foreign contractor in class 1) counts the staff of the reference, path B those
        // of the contractor; both test the bands on the contractor's staff.
        const bool byReference = classId == 1;
        double sum = 0;
        for (const Item& it : d.items.value(set)) {
            if (it.weight == 0)
                continue;
            double avail = 0;
            // The best experience comes from the staff counted on this path, while the records
            // tested are always the contractor's; on path A the two can be different people.
            std::optional<double> best;
            QList<BandRecord> holders;
            for (const Staff& s : d.staff) {
                if (s.position != it.itemId)
                    continue;
                if (byReference ? sameText(s.ref, m_in.refNo) : s.ctr == m_in.ctrId) {
                    ++avail;
                    if (s.totExp)
                        best = std::max(best.value_or(*s.totExp), *s.totExp);
                }
                if (s.ctr == m_in.ctrId)
                    holders.append({s.totExp, s.loc});
            }
            // Staff beyond the weight earn nothing more. Passing over a credit of 0 also keeps the
            // item's bands from being tested, and so from raising a warning.
            const double cred = std::min(avail, it.weight);
            if (cred <= 0)
                continue;
            const std::optional<double> points = bandPoints(d.bands.value({set, it.itemId}), holders, best,
                                                            cred, it, m_in.locCode, &m_warnings);
            if (!points)
                return 0;
            sum += *points;
        }
        return sum;
    }

    double years = 0, average = 0, largest = 0;
    // For a first registration the figures are sums divided by the number of named staff of the
    // application. With no such staff the method returns before the division, without an
    // availability row.
    if (m_in.applTypeId == kFirstRegistration) {
        double n = 0;
        for (const Staff& s : d.staff)
            if (s.hasName && s.ctr == m_in.ctrId && s.applId == kFirstRegistration &&
                sameText(s.ref, m_in.refNo))
                ++n;
        if (n == 0)
            return 0;
        years = d.pbYears.value_or(0) / n;
        average = d.pbAvg.value_or(0) / n;
        largest = d.pbMax.value_or(0) / n;
    } else if (m_in.applTypeId == kUpgrading || m_in.applTypeId == kReview) {
        // With server year 2024 and a reference ending in 2015 this gives 9 years.
        years = m_in.serverYear - registrationYear(m_in.refNo, m_in.serverYear);
        largest = d.projMax.value_or(0);
        // Without a project the score is 0 for the years item too, and no availability row is
        // written.
        if (d.projCount == 0)
            return 0;
        average = d.projSum.value_or(0) / double(d.projCount);
    }
    int param = 0;
    double measure = 0, full = 0, percent = 100;
    // The full marks are 2 + 5 + 3 = 10. Years must meet the requirement in full, the two project
    // sizes only 80 percent of it.
    if (itemId == kItemYears) {
        param = 0, measure = years, full = 2, percent = 100;
    } else if (itemId == kItemAverageProject) {
        param = 1, measure = average, full = 5, percent = 80;
    } else if (itemId == kItemLargestProject) {
        param = 2, measure = largest, full = 3, percent = 80;
    } else {
        return 0;
    }
    // Here the latest date is that of the class itself, unlike in ScoreFinance(), where it is
    // taken over all classes.
    QDate latest;
    for (const Requirement& r : d.reqs)
        if (r.tag == 2 && r.classId == classId && (!latest.isValid() || r.date > latest))
            latest = r.date;
    std::optional<double> req = 0.0;
    for (const Requirement& r : d.reqs)
        if (r.tag == 2 && r.classId == classId && r.date == latest) {
            req = r.p[param];
            break;
        }
    // For a requirement of 10, an average project of 8 earns the 5 marks, but 8 years earn
    // nothing. A NULL requirement earns nothing whatever the measure.
    const double marks = req && measure >= *req * percent / 100 ? full : 0;
    m_rows.avail.append({classId, itemId, measure, marks});
    return marks;
}

// Supplies the points of a group's second distribution row, by years for key staff and by age for
// equipment. The sum is used as points directly and is not multiplied by the row's marks.
double EvaluateApplication::ScoreByBands(qint64 weightSetId, qint64 groupId)
{
    const Data& d = *m_d;
    if (groupId != kKeyStaff && groupId != kEquipment)
        return 0;
    double sum = 0;
    for (const Item& it : d.items.value(weightSetId)) {
        if (it.weight == 0)
            continue;
        // The item's records: their value (years, or age), their location.
        QList<BandRecord> records;
        double avail = 0;
        if (groupId == kKeyStaff) {
            // Staff must match both the contractor and the reference here, which is narrower than
            // either path in ScoreExperience().
            for (const Staff& s : d.staff)
                if (s.position == it.itemId && s.ctr == m_in.ctrId && sameText(s.ref, m_in.refNo)) {
                    ++avail;
                    records.append({s.totExp, s.loc});
                }
        } else {
            for (const Equip& e : d.equip)
                if (e.item == it.itemId) {
                    avail += e.qty.value_or(0);
                    records.append({e.age, e.loc});
                }
        }
        const double cred = std::min(avail, it.weight);
        if (cred <= 0)
            continue;
        // Records without a value do not take part; if none has one, best stays empty and no band
        // can hold.
        std::optional<double> best;
        for (const BandRecord& r : std::as_const(records))
            if (r.value)
                best = std::max(best.value_or(*r.value), *r.value);
        const std::optional<double> points = bandPoints(d.bands.value({weightSetId, it.itemId}), records,
                                                        best, cred, it, m_in.locCode, &m_warnings);
        if (!points)
            return 0;
        sum += *points;
    }
    return sum;
}

// Supplies the points of a group's third distribution row. Each qualification held by at least one
// of the item's staff adds its share, and the number of holders makes no difference.
double EvaluateApplication::ScoreQualifications(qint64 weightSetId)
{
    const Data& d = *m_d;
    double sum = 0;
    for (const Item& it : d.items.value(weightSetId)) {
        if (it.weight == 0)
            continue;
        double count = 0;
        for (const Staff& s : d.staff)
            if (s.position == it.itemId && s.ctr == m_in.ctrId && sameText(s.ref, m_in.refNo))
                ++count;
        const double cred = std::min(count, it.weight);
        if (cred == 0)
            continue;
        for (const Qual& qv : d.quals.value({weightSetId, it.itemId})) {
            const bool held = std::any_of(d.staff.cbegin(), d.staff.cend(), [&](const Staff& s) {
                return s.position == it.itemId && s.ctr == m_in.ctrId && s.qualif == qv.qualId &&
                       sameText(s.ref, m_in.refNo);
            });
            // With weight 4, item value 0.5, 3 staff and a qualification value of 0.6 this adds 3
            // x 0.5 x 0.6 / 4 = 0.225.
            if (held)
                sum += cred * it.value * qv.value / it.weight;
        }
    }
    return sum;
}

// Appends the class's points to m_rows and then adds up its total from there, so a class may be
// evaluated only once in a run or its points would count twice. The weakness text is shared by the
// classes tried and is filled only while empty.
EvaluateApplication::ClassScore EvaluateApplication::evaluateClass(qint64 classId, QString* weakness)
{
    const Data& d = *m_d;
    ClassScore score;
    const QList<Dist>& table = classId == kClassSeven ? d.distSeven : d.dist;
    // Rounds before testing, so the weak mark follows from the figure that is written. This mark
    // is provisional, as the group pass below may clear it.
    auto record = [&](qint64 groupId, const Dist& row, double points) {
        const double stored = storedPoints(points);
        m_rows.points.append({classId, groupId, row.sno, stored, 0});
        if (2 * units(stored) < units(row.marks))
            score.weak = true;
    };
    for (const Group& g : d.groups) {
        const qint64 set = weightSetFor(g.id, classId);
        if (set == 0)
            continue;
        QList<Dist> rows;
        for (const Dist& r : table)
            if (r.groupId == g.id)
                rows.append(r);
        const qsizetype n = rows.size();
        // There are three kinds of score (availability, bands, qualifications), so a group with
        // more than three rows, or with none, is passed over and not counted as scored.
        if (n < 1 || n > 3)
            continue;
        ++score.groups;
        // ScoreAvailability() has already written the points rows in this case; only the weak test
        // remains, and calling record() as well would count the points twice.
        if (n == 3 && (g.id == kExperience || g.id == kFinance)) {
            const double x = ScoreAvailability(set, g.id, classId);
            if (g.id == kExperience) {
                // In classes 4 to 7 the bound is the sum of the three rows: marks of 5, 3 and 2
                // make 10, and a score of 4.5 is weak since 9 is below 10. In other classes the
                // bound is 0 and this test marks nothing.
                const qint64 bound = classId >= 4 && classId <= 7
                                         ? units(rows[0].marks) + units(rows[1].marks) + units(rows[2].marks)
                                         : 0;
                if (2 * units(x) < bound)
                    score.weak = true;
            } else if (2 * units(x) < units(rows[0].marks)) {
                score.weak = true;
            }
            continue;
        }
        // Only the availability score is a share of the row's marks; the second and third scores
        // are already points.
        record(g.id, rows[0], rows[0].marks * ScoreAvailability(set, g.id, classId));
        if (n >= 2)
            record(g.id, rows[1], ScoreByBands(set, g.id));
        if (n == 3)
            record(g.id, rows[2], ScoreQualifications(set));
    }

    // Adds the stored points as whole ten-thousandths, so no binary rounding creeps into the total
    // that is compared with the pass mark.
    qint64 total = 0;
    QHash<qint64, qint64> byGroup;
    for (const PointsRow& r : std::as_const(m_rows.points))
        if (r.classId == classId) {
            total += units(r.points);
            byGroup[r.groupId] += units(r.points);
        }
    score.total = double(total) / 10000.0;

    // The group pass, highest group first: the first group below half its marks makes the class
    // weak; a group at or above half clears the mark.
    QList<QPair<qint64, double>> passGroups;
    if (classId == kClassSeven) {
        for (auto it = d.sevenTotals.cbegin(); it != d.sevenTotals.cend(); ++it)
            passGroups.append({it.key(), it.value()});
    } else {
        for (const Group& g : d.groups)
            passGroups.append({g.id, g.marks});
    }
    std::sort(passGroups.begin(), passGroups.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [groupId, marks] : std::as_const(passGroups)) {
        // A group without points rows in this class neither fails nor clears anything.
        if (!byGroup.contains(groupId))
            continue;
        if (2 * byGroup.value(groupId) < units(marks)) {
            score.weak = true;
            // Set only when still empty, so it names the first weak group met in the run, even
            // when a higher class fails on another one.
            if (weakness->isEmpty())
                *weakness = d.groupNames.value(groupId);
            break;
        }
        // Also clears the provisional marks of single rows. A weak row therefore does not fail the
        // class when each group examined reaches half its marks.
        score.weak = false;
    }

    // Comes after the group pass so that a passing group cannot clear it. Classes below 5 need a
    // permanent staff member with a registration number under this reference, where NULL or "-"
    // counts as no number. The weakness text is left as it is.
    if (classId < 5) {
        const bool registered = std::any_of(d.staff.cbegin(), d.staff.cend(), [&](const Staff& s) {
            return sameText(s.ref, m_in.refNo) && !s.profRegNo.isNull() &&
                   s.profRegNo.toString() != QLatin1String("-") &&
                   s.permanent.trimmed().toUpper() == QLatin1String("Y");
        });
        if (!registered)
            score.weak = true;
    }
    return score;
}

// Returns false only when a read fails, with the result left blank. An application for which no
// class passes is a successful run with noClass set and recommendedClass 0.
bool EvaluateApplication::run(EvaluationResult* result, DbError* error)
{
    *result = EvaluationResult();
    m_rows = EvaluationRows();
    m_warnings.clear();
    if (!load(error))
        return false;
    const Data& d = *m_d;
    const qint64 applied = m_in.classApplied;
    qint64 c = applied;
    QString weaknessText;
    qint64 recommended = 0;
    int groupsScored = 0;
    // Ends because each next id is greater than the last and none goes beyond maxActive.
    for (;;) {
        result->classesTried.append(c);
        const ClassScore s = evaluateClass(c, &weaknessText);
        groupsScored += s.groups;
        // Both conditions are needed: a class with a high total still fails when it is marked
        // weak.
        if (s.total >= kPassTotal && !s.weak) {
            recommended = c;
            break;
        }
        result->weakness = weaknessText;
        qint64 next = 0;
        // The ids are sorted, so the first one above the current class is the nearest.
        for (qint64 id : d.classIds)
            if (id > c && id <= d.maxActive) {
                next = id;
                break;
            }
        if (next == 0) {
            result->noClass = true;
            break;
        }
        c = next;
    }
    result->recommendedClass = recommended;
    // Tells a lack of set-up apart from low scores: it is true when no class tried had a group
    // with both a weight set and one to three distribution rows.
    result->nothingScored = groupsScored == 0;

    QList<PointsRow>& pts = m_rows.points;
    if (recommended != 0 && recommended == applied) {
        // The class applied for is the one recommended: its points are the recommended points, so
        // the paper's recommended column and its total agree with the recommendation.
        for (PointsRow& r : pts)
            r.recPoints = r.points;
    } else if (recommended != applied) {
        // Drops the classes tried in between. When no class passed, recommended is 0 and just the
        // applied class's rows stay, their recommended points left at 0.
        pts.erase(std::remove_if(
                      pts.begin(), pts.end(),
                      [&](const PointsRow& r) { return r.classId != recommended && r.classId != applied; }),
                  pts.end());
        qint64 minClass = 0;
        for (int i = 0; i < pts.size(); ++i)
            minClass = i == 0 ? pts[i].classId : std::min(minClass, pts[i].classId);
        // Copied out first because the loop below erases from the list these rows come from.
        QList<PointsRow> higher;
        for (const PointsRow& r : std::as_const(pts))
            if (r.classId > minClass)
                higher.append(r);
        for (const PointsRow& h : std::as_const(higher)) {
            // Moves the recommended points next to the applied ones: a class 3 row with 4 points
            // and the class 4 row of the same group and distribution with 6 become one class 3 row
            // with points 4 and recPoints 6.
            for (PointsRow& r : pts)
                if (r.groupId == h.groupId && r.distId == h.distId && r.classId != h.classId)
                    r.recPoints = h.points;
            pts.erase(std::remove_if(pts.begin(), pts.end(),
                                     [&](const PointsRow& r) {
                                         return r.groupId == h.groupId && r.distId == h.distId &&
                                                r.classId == h.classId;
                                     }),
                      pts.end());
        }
    }

    // Closing: every distribution row is listed; the availability rows of R are copied.
    qint64 m = 0;
    for (const PointsRow& r : std::as_const(pts))
        m = std::max(m, r.classId);
    // Collected apart and appended after the loop, so each test looks only at rows that were
    // really scored. The added rows carry 0 points and the highest class id left in the list.
    QList<PointsRow> added;
    for (const Dist& row : d.dist) {
        if (!d.groupNames.contains(row.groupId))
            continue;
        const bool listed = std::any_of(pts.cbegin(), pts.cend(), [&](const PointsRow& r) {
            return r.groupId == row.groupId && r.distId == row.sno;
        });
        if (!listed)
            added.append({m, row.groupId, row.sno, 0, 0});
    }
    pts.append(added);
    // The recommended class's rows must be copied before the erase below, which keeps only those
    // of the applied class in this list.
    QList<AvailabilityRow>& source = recommended == kClassSeven ? m_rows.availSeven : m_rows.avail;
    for (const AvailabilityRow& r : std::as_const(source))
        if (r.classId == recommended)
            m_rows.availRecommended.append(r);
    source.erase(std::remove_if(source.begin(), source.end(),
                                [&](const AvailabilityRow& r) { return r.classId != applied; }),
                 source.end());

    result->rows = m_rows;
    result->warnings = m_warnings;
    // The same condition can be met again, since ScoreExperience() and ScoreByBands() both test
    // the key staff bands, so a repeated warning is reported once.
    result->warnings.removeDuplicates();
    return true;
}

} // namespace vek
