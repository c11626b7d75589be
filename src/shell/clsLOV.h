#pragma once

#include "platform/db/Connection.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

class QWidget;

namespace vek {

// The settings of one use of the pick list: the query whose rows are listed and how the list
// looks. Plain storage; every use overwrites all of them (SetupLOV).
//
// The query is code text with `?` placeholders; the values for them travel in QueryValues and are
// bound, so nothing the user typed ever becomes part of the SQL text.
class clsLOV
{
public:
    const QString& Caption() const { return m_caption; }
    void setCaption(const QString& v) { m_caption = v; }
    // 1-based number of the column whose text is returned (1 or 2).
    int ReturnField() const { return m_returnField; }
    void setReturnField(int v) { m_returnField = v; }
    const QString& Col2Name() const { return m_col2Name; }
    void setCol2Name(const QString& v) { m_col2Name = v; }
    const QString& Col1Name() const { return m_col1Name; }
    void setCol1Name(const QString& v) { m_col1Name = v; }
    // Column widths in twips; 0 hides the column.
    int ColWidth2() const { return m_colWidth2; }
    void setColWidth2(int v) { m_colWidth2 = v; }
    int ColWidth1() const { return m_colWidth1; }
    void setColWidth1(int v) { m_colWidth1 = v; }
    // Number of query columns shown: 1, 2 or 3.
    int Fields() const { return m_fields; }
    void setFields(int v) { m_fields = v; }
    // The SELECT statement whose rows are listed; empty text means "no list".
    const QString& Query() const { return m_query; }
    void setQuery(const QString& v) { m_query = v; }
    const QVariantList& QueryValues() const { return m_queryValues; }
    void setQueryValues(const QVariantList& v) { m_queryValues = v; }

private:
    QString m_caption;
    int m_returnField = 1;
    QString m_col2Name;
    QString m_col1Name;
    int m_colWidth2 = 0;
    int m_colWidth1 = 0;
    int m_fields = 0;
    QString m_query;
    QVariantList m_queryValues;
};

// The one settings object of the program, created on first use.
clsLOV& gobjLOV();

// The text box (or other text control) that receives the picked value when the list closes.
extern QPointer<QWidget> gctlLOVTarget;

// The grid row painted as selected (0 = none); kept between uses of the list.
extern int gintLOVRow;

// Stores the settings of the next use of the pick list into gobjLOV. `values` are bound to the
// query's placeholders in order.
void SetupLOV(const QString& query, const QString& caption, const QString& col1Name, const QString& col2Name,
              int colWidth1, int colWidth2, int fields, int returnField, const QVariantList& values = {});

class QueryStream;

// The first step of a caller that answers an empty list with its own message: whether the list's
// query has a row. False with `error` set when the query failed. The query runs once: the check
// keeps it open with its first row read, and the list that opens next with the same query and
// values on the same connection takes its rows from there (takeLOVRows). A later check replaces
// a query kept and not taken.
bool LOVHasRows(Connection& connection, const QString& query, const QVariantList& values, DbError* error);
// The query the last LOVHasRows kept open, when it was for `query` and `values` on `connection`;
// taken once, null otherwise.
std::unique_ptr<QueryStream> takeLOVRows(Connection& connection, const QString& query,
                                         const QVariantList& values);

} // namespace vek
