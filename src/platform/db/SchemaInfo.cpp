#include "SchemaInfo.h"

#include "Dialect.h"

#include <QRegularExpression>

namespace vek {

// Ignores case and gives -1 when nothing matches. The result also indexes columnTypes, because
// tableInfo() appends to both lists together.
int TableInfo::indexOf(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<TableInfo> tableInfo(Connection& cn, const QString& table, DbError* error)
{
    if (!isPlainIdentifier(table)) {
        setError(error,
                 DbError::make(DbErrorKind::Invalid, QStringLiteral("Invalid table name: %1").arg(table)));
        return std::nullopt;
    }
    TableInfo info;
    QSqlQuery q;
    if (cn.engine() == Engine::SQLite) {
        if (!cn.exec(q, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table}, error))
            return std::nullopt;
        // SQLite gives each key column its place in the key, counted from 1, and 0 to the rest.
        // The pairs are sorted by that place because a key may order its columns otherwise than
        // the table does.
        QList<QPair<int, QString>> pk;
        while (q.next()) {
            info.columns << q.value(0).toString();
            info.columnTypes << q.value(1).toString();
            if (q.value(2).toInt() > 0)
                pk.append({q.value(2).toInt(), q.value(0).toString()});
        }
        if (info.columns.isEmpty())
            return std::nullopt;
        std::sort(pk.begin(), pk.end());
        for (const auto& p : pk)
            info.primaryKey << p.second;
        // In SQLite a single key column declared exactly INTEGER is the row id and numbers itself;
        // INT or a key of two columns does not.
        if (info.primaryKey.size() == 1) {
            const int i = info.indexOf(info.primaryKey.first());
            if (info.columnTypes.at(i).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                info.identityColumn = info.primaryKey.first();
        }
    } else {
        // to_regclass gives null for an unknown name, so a missing table yields no rows instead of
        // a failed statement. System columns have attnum below 1, and dropped ones stay in the
        // catalog until filtered out.
        if (!cn.exec(q,
                     QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attidentity "
                                    "FROM pg_attribute a WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 "
                                    "AND NOT a.attisdropped ORDER BY a.attnum"),
                     {table}, error))
            return std::nullopt;
        while (q.next()) {
            info.columns << q.value(0).toString();
            info.columnTypes << q.value(1).toString();
            if (!q.value(2).toString().trimmed().isEmpty())
                info.identityColumn = q.value(0).toString();
        }
        if (info.columns.isEmpty())
            return std::nullopt;
        if (!cn.exec(q,
                     QStringLiteral(
                         "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                         "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(?) AND i.indisprimary "
                         "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
                     {table}, error))
            return std::nullopt;
        while (q.next())
            info.primaryKey << q.value(0).toString();
    }
    info.name = table;
    return info;
}

// 0 means that no width is known, whether the column is missing, unlimited or could not be read. A
// declared width wins: character varying(30) gives 30.
int textWidth(Connection& cn, const QString& table, const QString& column, DbError* error)
{
    const std::optional<TableInfo> info = tableInfo(cn, table, error);
    const int i = info ? info->indexOf(column) : -1;
    if (i < 0)
        return 0;
    static const QRegularExpression declared(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    if (const QRegularExpressionMatch m = declared.match(info->columnTypes.at(i)); m.hasMatch())
        return m.captured(1).toInt();
    // Without a declared width, a column that is part of some index still gets a limit,
    // kIndexedTextWidth.
    const QString sql =
        cn.engine() == Engine::SQLite
            ? QStringLiteral("SELECT 1 FROM pragma_index_list(?) l, pragma_index_info(l.name) c "
                             "WHERE lower(c.name) = lower(?) LIMIT 1")
            : QStringLiteral("SELECT 1 FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                             "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(?) "
                             "AND lower(a.attname) = lower(?) LIMIT 1");
    QSqlQuery q;
    if (!cn.exec(q, sql, {table, column}, error))
        return 0;
    return q.next() ? kIndexedTextWidth : 0;
}

std::optional<NumberLimit> numberLimit(Connection& cn, const QString& table, const QString& column,
                                       DbError* error)
{
    const std::optional<TableInfo> info = tableInfo(cn, table, error);
    const int i = info ? info->indexOf(column) : -1;
    if (i < 0)
        return std::nullopt;
    return numberLimitOfType(info->columnTypes.at(i));
}

// numeric(10,2) gives 10 digits with 2 decimals, and numeric(8) gives 8 with none. A bare numeric
// has no limit to report.
std::optional<NumberLimit> numberLimitOfType(const QString& declaredType)
{
    const QString type = declaredType.trimmed().toLower();
    static const QRegularExpression declared(
        QStringLiteral("^(numeric|decimal)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)$"));
    if (const QRegularExpressionMatch m = declared.match(type); m.hasMatch())
        return NumberLimit{m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt()};
    // The whole-number types give the digits that fit whatever their value: smallint ends at
    // 32767, so 9999 fits but 99999 does not. In the same way integer gets 9 and bigint 18.
    if (type == QLatin1String("smallint"))
        return NumberLimit{4, 0};
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return NumberLimit{9, 0};
    if (type == QLatin1String("bigint"))
        return NumberLimit{18, 0};
    return std::nullopt;
}

// Names come back in lower case, temporary tables and views included. A failed query also gives an
// empty list, so error has to be looked at.
QStringList tableNames(Connection& cn, DbError* error)
{
    QSqlQuery q;
    const QString sql =
        cn.engine() == Engine::SQLite
            ? QStringLiteral(
                  "SELECT lower(name) FROM sqlite_master WHERE type IN ('table','view') "
                  "UNION SELECT lower(name) FROM sqlite_temp_master WHERE type IN ('table','view')")
            : QStringLiteral(
                  "SELECT lower(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE c.relkind IN ('r','v','m','p') AND (n.nspname = current_schema() "
                  "OR n.oid = pg_my_temp_schema())");
    QStringList out;
    if (!cn.exec(q, sql, {}, error))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool analyseWorkTable(Connection& cn, const QString& table, DbError* error)
{
    // Other engines succeed here without any work, before the name is even checked.
    if (cn.engine() != Engine::PostgreSQL)
        return true;
    if (!isPlainIdentifier(table))
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("Not a table name: ") + table));
    return cn.exec(QStringLiteral("SELECT vek_work_table_analyse(?)"), {table}, error);
}

} // namespace vek
