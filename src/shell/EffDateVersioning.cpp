/*
 * Finds the latest effective date a location holds in a dated rule table and decides from it
 * whether a picked date may be worked on. The rules name the table, condition, message and
 * refusal; the check and the opening date both go through GetLatestEffDate, which hands errors
 * back instead of showing them. DatedSetRead keeps the sets a window has read and must be given a
 * known read by `keep` before it can answer.
 */
#include "EffDateVersioning.h"

#include "platform/db/Dialect.h"
#include "platform/db/SqlValues.h"

namespace vek {

namespace effdate {

namespace {

LaterDateRule rule(const char* table, const char* column, const char* message, LaterDateRefusal refusal,
                   const QString& title = kSystemTitle, const QString& condition = QString(),
                   const QVariantList& values = {})
{
    LaterDateRule r;
    r.where = {QString::fromLatin1(table), QString::fromLatin1(column), condition, values};
    r.message = QString::fromLatin1(message);
    r.title = title;
    r.refusal = refusal;
    return r;
}

} // namespace

LaterDateRule expReq()
{
    // Both requirement rules look at the same table and date column; only the bound tag tells them
    // apart, so a later set of tag 1 does not refuse work on tag 2.
    return rule("regFinExpReq", "dWef_date", "Experience requirements already defined for later date",
                LaterDateRefusal::MovePickerAndReload, kSystemTitle, QStringLiteral("nReqTag = ?"), {2});
}

LaterDateRule finReq()
{
    return rule("regFinExpReq", "dWef_date", "Financial requirement already defined for later date",
                LaterDateRefusal::MovePickerAndReload, kSystemTitle, QStringLiteral("nReqTag = ?"), {1});
}

LaterDateRule classLimit()
{
    return rule("regClassLimit", "dWef_date", "ClassLimit already defined for later date",
                LaterDateRefusal::Nothing);
}

LaterDateRule dirMinTechQlf()
{
    return rule("regDirMinTechQlf", "dpWef_date", "Qualification already defined for later date",
                LaterDateRefusal::MovePickerAndReload);
}

LaterDateRule checklistGroupDetail()
{
    return rule("regCheckList", "dWef_date", "CheckList Already defined for later date",
                LaterDateRefusal::Nothing, QStringLiteral("Data Access Error"));
}

LaterDateRule criteriaWeights()
{
    return rule("regMinCritWghts", "dwef_date", "Details for later dates exist",
                LaterDateRefusal::MovePickerOnly);
}

} // namespace effdate

QDate GetLatestEffDate(Connection& connection, const EffDateTable& where, const QString& locCode,
                       DbError* error)
{
    // Names cannot be bound as parameters and go into the SQL text itself, so they must pass as
    // plain identifiers first.
    if (!isPlainIdentifier(where.table) || !isPlainIdentifier(where.dateColumn)) {
        setError(error,
                 DbError::make(
                     DbErrorKind::Invalid,
                     QStringLiteral("Not a table or column name: %1.%2").arg(where.table, where.dateColumn)));
        return {};
    }
    QString sql =
        QStringLiteral("SELECT MAX(%1) FROM %2 WHERE cpLocCode = ?").arg(where.dateColumn, where.table);
    QVariantList values{locCode};
    if (!where.extraCondition.isEmpty()) {
        // The parentheses keep an OR inside the extra condition from reaching past the location
        // test. Its values follow `locCode` because the marks are filled in order.
        sql += QStringLiteral(" AND (%1)").arg(where.extraCondition);
        values += where.extraValues;
    }
    DbError e;
    const QVariant latest = connection.scalar(sql, values, &e);
    if (e) {
        setError(error, e);
        return {};
    }
    return toDate(latest);
}

EffDateCheck LaterEffDateCheck(Connection& connection, const EffDateTable& where, const QString& locCode,
                               const QDate& picked)
{
    EffDateCheck check;
    check.latest = GetLatestEffDate(connection, where, locCode, &check.error);
    // A failed read refuses. Otherwise an equal date passes: with 5 March 2004 stored, picking 5
    // March passes and 4 March is refused.
    if (check.error)
        check.passed = false;
    else
        check.passed = !check.latest.isValid() || check.latest <= picked;
    return check;
}

QDate openingEffDate(Connection& connection, const EffDateTable& where, const QString& locCode,
                     const QDate& today, DbError* error)
{
    const QDate latest = GetLatestEffDate(connection, where, locCode, error);
    // A failed read also gives `today`, so only `error` tells it from a location without sets.
    return latest.isValid() ? latest : today;
}

void DatedSetRead::keep(const QString& scope, const QDate& date, const SetAsRead& rows, const QDate& latest)
{
    m_scope = scope;
    m_sets.clear();
    if (date.isValid())
        m_sets.insert(date, rows);
    m_latest = latest;
    // When `rows` is not known, `at` answers "not known" for every date, and keepAt and saved
    // change nothing until the next `keep`.
    m_known = rows.known;
}

void DatedSetRead::keepAt(const QString& scope, const QDate& date, const SetAsRead& rows)
{
    if (m_known && scope == m_scope && date.isValid())
        m_sets.insert(date, rows);
}

void DatedSetRead::saved(const QString& scope, const QDate& date, const SetAsRead& rows)
{
    if (!m_known || scope != m_scope || !date.isValid())
        return;
    m_sets.insert(date, rows);
    // The latest date only moves forward. With 5 March as latest, saving 1 April makes 15 March,
    // until then known as empty, a date not known.
    if (!m_latest.isValid() || date > m_latest)
        m_latest = date;
}

SetAsRead DatedSetRead::at(const QString& scope, const QDate& date) const
{
    if (!m_known || scope != m_scope || !date.isValid())
        return {};
    // Looked up before the latest date is compared, because keepAt can hold a set later than
    // `m_latest`, which would otherwise be answered as empty.
    const auto read = m_sets.constFind(date);
    if (read != m_sets.constEnd())
        return *read;
    if (!m_latest.isValid() || date > m_latest)
        return SetAsRead{true, {}};
    return {};
}

} // namespace vek
