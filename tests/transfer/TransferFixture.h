#pragma once

// Applications with detail rows in every category, for the tests of the transfer (a statement that
// fails stops the test).

#include "tests/applicant/ApplicantFixture.h"
#include "transfer/ContractorTransfer.h"

#include <QDate>

namespace vek::test::transfer {

using namespace vek::test::applicant;

inline const QDate kStampDate(2026, 4, 1);

// Columns that name a code row: left Null in generated rows unless they are a table's item.
inline bool isCodeColumn(const QString& column)
{
    static const QStringList codes{"nQualifId",   "nConfQlfId", "nfkQualifId", "nCategoryId",
                                   "nUpgrdClass", "nRegionID",  "nfkClassID"};
    return codes.contains(column, Qt::CaseInsensitive);
}

// A value of `column` for generated row `row` and column position `index`: every other column is
// Null, the filled texts alternate between a padded text with a quote and an empty text, numbers
// are 7 and dates 2 January 2020.
inline QVariant sampleValue(const QString& column, int row, int index)
{
    if (isCodeColumn(column) || (row + index) % 2 == 1)
        return QVariant();
    switch (column.at(0).toLatin1()) {
    case 'd':
        return QDate(2020, 1, 2);
    case 'n':
        return 7;
    default:
        return row == 0 ? QStringLiteral(" it's 'q' ") : QString();
    }
}

// `count` rows of a category for `key` (the profile takes one), every column of the table filled
// by sampleValue, the items of office rows 501, 502 and of plant rows 601, 701; written as a clerk
// of the key's location would, stamped 'seeder', on `connection` or else on the test's own
// statements' connection (testStatementsConnection()): the set-up is not the program's work.
inline QList<qint64> seedRows(const CategorySpec& category, const AppDetailKey& key, int count,
                              Connection* connection = nullptr)
{
    const DetailTableSpec& table = AppDetailTables::spec(category.table);
    if (category.table == DetailTable::Profile)
        count = 1;
    QList<DetailRow> rows;
    for (int r = 0; r < count; ++r) {
        DetailRow row;
        row.state = DetailRowState::New;
        const QStringList columns = table.itemColumns + table.columns;
        for (int i = 0; i < columns.size(); ++i)
            row.values.insert(columns.at(i), sampleValue(columns.at(i), r, i));
        if (category.table == DetailTable::Office)
            row.values.insert(QStringLiteral("nCritGrpDtlID"), 501 + r);
        if (category.table == DetailTable::Equipment)
            row.values.insert(QStringLiteral("nCritGrpDtlID"), r % 2 == 0 ? 601 : 701);
        rows << row;
    }
    Connection& cn = connection ? *connection : testStatementsConnection();
    Transaction tx(cn);
    QList<qint64> serials;
    DbError e;
    if (!AppDetailTables(cn).write(tx, category.table, key, rows, {QStringLiteral("seeder"), {}}, &serials,
                                   &e) ||
        !tx.commit(&e))
        vek::test::failSetUp(QStringLiteral("seed %1: %2").arg(table.table, e.message()));
    return serials;
}

inline QList<DetailRow> rowsOf(DetailTable table, const AppDetailKey& key)
{
    QList<DetailRow> rows;
    DbError e;
    if (!AppDetailTables(cnVEK()).load(table, key, &rows, &e, {}, LocationScope::AnyLocation))
        vek::test::failSetUp(QStringLiteral("load: %1").arg(e.message()));
    return rows;
}

} // namespace vek::test::transfer
