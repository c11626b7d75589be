#pragma once

#include "ReportFields.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace vek::report {

// A report template: one JSON file in the Reports folder, named after the report (the base name
// the callers use, "mctrcat" for "\Reports\mctrcat.rpt"). Reports/README.txt describes the format.
// Lengths are millimetres.

// A piece of an element's text: literal text, or a value put in when the band is printed.
struct Segment
{
    enum Kind
    {
        Literal,
        Field,
        Formula,
        Total,
        PageNumber,
        PageCount,
        PrintDate,
        PrintTime,
        RecordNumber,
        GroupNumber
    };
    Kind kind = Literal;
    QString text;   // the literal text, or the name as written
    QString format; // text format of the value (ReportFormat.h)
    int index = -1; // the field, formula or total it refers to
};

struct TextStyle
{
    QString name;
    QFont font;
    QColor color = Qt::black;
};

struct Element
{
    enum Kind
    {
        Text,
        Line,
        Box
    };
    Kind kind = Text;
    QRectF rect;               // Text, Box: x, y, width, height; Line: from (x, y) to (x + w, y + h)
    QVector<Segment> segments; // Text
    int style = 0;
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;        // Text: long texts continue on further lines and the band grows
    double penWidth = 0.25;   // Line, Box; 0 draws no outline
    QColor color = Qt::black; // Line, Box outline
    QColor fill;              // Box: invalid for none
};

struct Band
{
    double height = 0;
    QVector<Element> elements;
    bool present = false; // declared by the template
    bool visible = true;  // false keeps the band's place for totals but prints nothing
    int onlyWith = -1;    // a field: the band prints, and takes room, only for rows where it is not Null
    bool keepWithPrevious =
        false; // a closing band that does not fit takes the last row with it to the next page
};

struct Group
{
    int field = -1;
    bool descending = false;
    bool repeatHeader = false; // the header is printed again at the top of a page that continues the group
    bool newPage = false;      // each group after the first starts a page
    bool pageNumbers = false;  // each group starts a page and numbers its pages on its own (page N of its M)
    Band header;
    Band footer;
};

struct Total
{
    enum Function
    {
        Count,
        Sum,
        Min,
        Max,
        Average,
        DistinctCount
    };
    enum Reset
    {
        Report,
        Page,
        Group
    };
    QString name;
    Function function = Count;
    int field = -1; // Count: -1 counts rows, a field counts its non-Null values
    Reset reset = Report;
    int groupLevel = 0; // Reset Group: 1 for the outermost group
};

struct SortKey
{
    int field = -1;
    bool descending = false;
};

// Where the rows come from: "SELECT <fields> FROM <from> WHERE <where> ORDER BY <sort>".
struct DataQuery
{
    QString from;
    QString where;
    QVector<SortKey> sort;
    QHash<int, QString> fieldSql; // a variant's own expressions for some fields
};

struct ReportTemplate
{
    QString name;  // base name
    QString title; // the report's title for windows and files; the base name when not given
    QString path;

    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(15, 12, 15, 12);

    QVector<TextStyle> styles; // 0 is the default style
    QStringList formulas;      // the formula names a run may set
    FieldCatalog fields;
    DataQuery data;
    QHash<QString, DataQuery> variants; // by lower-case name
    QString pageOffsetSql;              // a query whose value is added to every page number

    QVector<Total> totals;
    QVector<Group> groups;
    Band reportHeader, pageHeader, detail, pageFooter, reportFooter, noData;
    bool pageHeaderOnFirstPage = true;

    int formulaIndex(const QString& name) const; // case-insensitive, -1 when not declared
    int totalIndex(const QString& name) const;
    QSizeF pageSizeMm() const;

    // Reads and checks a template file. Errors name the file and what is wrong in it.
    static std::optional<ReportTemplate> load(const QString& path, QString* error);

    // The template file for a name as the callers write it: a bare name ("mctrcat"), a file name
    // or a path ("C:\Prog\Reports\mctrcat.rpt", "/opt/vek/reports/MCTRType.rpt"). Only the base
    // name counts; it is looked up without regard to letter case in the template folders.
    static QString find(const QString& nameOrPath, QString* error);

    // The template folders, searched in order: those set here (tests), then "Reports" beside the
    // program.
    static void setSearchPath(const QStringList& folders);
    static QStringList searchPath();
};

} // namespace vek::report
