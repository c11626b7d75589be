/*
 * Finds report templates by name and reads them from JSON into a ReportTemplate. find() turns a
 * name into a file on the search path; load() parses the file and gives its root object to a
 * Loader, which fills the template section by section. Sections that declare names (styles,
 * formulas, fields, totals) are read before the bands that refer to them, because references are
 * turned into indexes at once. The first problem stops the load, and its message comes back
 * through the error parameter. The extra search folders are shared by the whole program.
 */
#include "ReportTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vek::report {

namespace {

// Holds the list set by setSearchPath(). As a local static it is created on first use, whatever
// the order in which other statics are set up.
QStringList& extraFolders()
{
    static QStringList folders;
    return folders;
}

// Collects the first error of a load with the place it was found.
class Loader
{
public:
    // The template is not owned and must outlive the loader.
    explicit Loader(ReportTemplate* t) : m_t(t) {}

    QString error;

    // Returns false so that a check can record its message and give up in one statement. Later
    // messages do not replace the first, and an empty `where` leaves the message without a prefix.
    bool fail(const QString& where, const QString& message)
    {
        if (error.isEmpty())
            error = where.isEmpty() ? message : QStringLiteral("%1: %2").arg(where, message);
        return false;
    }

    // Leaves `out` untouched when the value is no number and records no message; the caller words
    // that.
    bool number(const QJsonValue& v, double* out)
    {
        if (!v.isDouble())
            return false;
        *out = v.toDouble();
        return true;
    }

    // Accepts an array of exactly `count` numbers. After a false result `out` may be partly
    // filled, so callers must not use it.
    bool numbers(const QJsonValue& v, int count, QVector<double>* out)
    {
        if (!v.isArray() || v.toArray().size() != count)
            return false;
        out->clear();
        for (const QJsonValue& item : v.toArray()) {
            if (!item.isDouble())
                return false;
            out->append(item.toDouble());
        }
        return true;
    }

    bool page(const QJsonObject& o)
    {
        // The default serves for a missing key and also for a value that is not a string, so a
        // template without a "page" object is A4 portrait.
        const QString size = o.value(QLatin1String("size")).toString(QStringLiteral("A4"));
        static const QList<QPair<QString, QPageSize::PageSizeId>> sizes = {
            {QStringLiteral("A4"), QPageSize::A4},
            {QStringLiteral("A3"), QPageSize::A3},
            {QStringLiteral("Letter"), QPageSize::Letter},
            {QStringLiteral("Legal"), QPageSize::Legal},
        };
        bool found = false;
        for (const auto& [name, id] : sizes) {
            if (size.compare(name, Qt::CaseInsensitive) == 0) {
                m_t->pageSize = QPageSize(id);
                found = true;
            }
        }
        if (!found)
            return fail(QStringLiteral("page"), QStringLiteral("unknown page size \"%1\"").arg(size));
        const QString orientation =
            o.value(QLatin1String("orientation")).toString(QStringLiteral("portrait"));
        if (orientation.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
            m_t->orientation = QPageLayout::Landscape;
        else if (orientation.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
            m_t->orientation = QPageLayout::Portrait;
        else
            return fail(QStringLiteral("page"), QStringLiteral("orientation is portrait or landscape"));
        if (o.contains(QLatin1String("margins"))) {
            QVector<double> m;
            if (!numbers(o.value(QLatin1String("margins")), 4, &m))
                return fail(QStringLiteral("page"), QStringLiteral("margins are [left, top, right, bottom]"));
            // The file's order is the order QMarginsF takes. The values are millimetres, as load()
            // subtracts them from the page height in millimetres.
            m_t->margins = QMarginsF(m[0], m[1], m[2], m[3]);
        }
        return true;
    }

    // Starts from a copy of `base` and changes just the keys present in `o`, so "bold": false can
    // undo a bold default. styles() passes one object as both `base` and `out` for the default
    // style; that works because nothing is read from `base` after the copy.
    bool style(const QString& name, const QJsonObject& o, const TextStyle& base, TextStyle* out)
    {
        *out = base;
        out->name = name;
        QFont& f = out->font;
        if (o.contains(QLatin1String("family")))
            f.setFamily(o.value(QLatin1String("family")).toString());
        if (o.contains(QLatin1String("size"))) {
            const double size = o.value(QLatin1String("size")).toDouble();
            // A size that is not a number reads as 0 and is refused here too.
            if (size <= 0 || size > 200)
                return fail(QStringLiteral("style %1").arg(name), QStringLiteral("size is a point size"));
            f.setPointSizeF(size);
        }
        if (o.contains(QLatin1String("bold")))
            f.setBold(o.value(QLatin1String("bold")).toBool());
        if (o.contains(QLatin1String("italic")))
            f.setItalic(o.value(QLatin1String("italic")).toBool());
        if (o.contains(QLatin1String("underline")))
            f.setUnderline(o.value(QLatin1String("underline")).toBool());
        if (o.contains(QLatin1String("color"))) {
            out->color = QColor(o.value(QLatin1String("color")).toString());
            if (!out->color.isValid())
                return fail(QStringLiteral("style %1").arg(name), QStringLiteral("unknown colour"));
        }
        return true;
    }

    // The default style is worked out first, wherever it stands among the keys, because the others
    // build on it: with a default of size 10, a style holding just "bold" is 10 points and bold.
    // It must stay at index 0, which styleIndex() returns for an element that names no style.
    bool styles(const QJsonObject& o)
    {
        TextStyle base;
        base.name = QStringLiteral("default");
        base.font = QFont(QStringLiteral("Liberation Sans"));
        base.font.setPointSizeF(9);
        if (!style(base.name, o.value(QLatin1String("default")).toObject(), base, &base))
            return false;
        m_t->styles = {base};
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == QLatin1String("default"))
                continue;
            TextStyle s;
            if (!style(it.key(), it.value().toObject(), base, &s))
                return false;
            m_t->styles.append(s);
        }
        return true;
    }

    // Names are compared with their case, unlike those of formulas and totals. An unknown name
    // gives -1.
    int styleIndex(const QString& name) const
    {
        if (name.isEmpty())
            return 0;
        for (int i = 0; i < m_t->styles.size(); ++i)
            if (m_t->styles.at(i).name == name)
                return i;
        return -1;
    }

    bool fields(const QJsonObject& o)
    {
        // QJsonObject runs through its keys in sorted order, so the fields are added by name and
        // not in the order of the file.
        for (auto it = o.begin(); it != o.end(); ++it) {
            FieldDef f;
            f.name = it.key();
            // A plain string is the short form of a field: its SQL alone, with the type FieldDef
            // starts with. A value that is neither string nor object leaves the SQL empty and is
            // refused below.
            if (it.value().isString()) {
                f.sql = it.value().toString();
            } else if (it.value().isObject()) {
                const QJsonObject fo = it.value().toObject();
                f.sql = fo.value(QLatin1String("sql")).toString();
                const QString type = fo.value(QLatin1String("type")).toString(QStringLiteral("text"));
                if (!parseFieldType(type, &f.type))
                    return fail(QStringLiteral("field %1").arg(f.name),
                                QStringLiteral("unknown type \"%1\"").arg(type));
            }
            if (f.sql.trimmed().isEmpty())
                return fail(QStringLiteral("field %1").arg(f.name), QStringLiteral("no SQL expression"));
            if (m_t->fields.indexOf(f.name) >= 0)
                return fail(QStringLiteral("field %1").arg(f.name), QStringLiteral("declared twice"));
            m_t->fields.add(f);
        }
        return true;
    }

    // Turns a field name into its index. The fields must have been read by then; on failure the
    // index is negative and the message is recorded.
    bool fieldRef(const QString& where, const QString& name, int* index)
    {
        *index = m_t->fields.indexOf(name);
        if (*index < 0)
            return fail(where, QStringLiteral("unknown field {%1}").arg(name));
        return true;
    }

    // Reads both the main query and the variants. Keys missing from `o` leave `out` as it came,
    // which is how a variant inherits "from", "where" and "sort" from the main query. The check
    // for "from" comes last, so an inherited one counts.
    bool dataQuery(const QString& where, const QJsonObject& o, DataQuery* out)
    {
        if (o.contains(QLatin1String("from")))
            out->from = o.value(QLatin1String("from")).toString();
        if (o.contains(QLatin1String("where")))
            out->where = o.value(QLatin1String("where")).toString();
        if (o.contains(QLatin1String("sort"))) {
            // A "sort" that is present replaces the inherited one whole, and an empty list removes
            // it.
            out->sort.clear();
            for (const QJsonValue& v : o.value(QLatin1String("sort")).toArray()) {
                QString name = v.toString().trimmed();
                SortKey key;
                // The leading blank is part of the match, so a field called "desc" is still a
                // field name. "Amount desc" loses five characters and gives "Amount", descending;
                // without a suffix the key's default direction stays.
                if (name.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
                    key.descending = true;
                    name = name.chopped(5).trimmed();
                } else if (name.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
                    name = name.chopped(4).trimmed();
                }
                if (!fieldRef(where + QStringLiteral(" sort"), name, &key.field))
                    return false;
                out->sort.append(key);
            }
        }
        const QJsonObject fieldSql = o.value(QLatin1String("fields")).toObject();
        for (auto it = fieldSql.begin(); it != fieldSql.end(); ++it) {
            int index = -1;
            if (!fieldRef(where, it.key(), &index))
                return false;
            // Keyed by the field's index, so it gives an expression to a field already declared
            // and cannot add a new one.
            out->fieldSql.insert(index, it.value().toString());
        }
        if (out->from.trimmed().isEmpty())
            return fail(where, QStringLiteral("no \"from\""));
        return true;
    }

    // Splits a text into literal pieces and placeholders, in order: "Page {PageNumber} of
    // {PageCount}" gives four segments. A doubled brace stands for one, so "{{{Name}}}" is the
    // field's value between braces. Names are resolved to indexes here, so formulas, fields and
    // totals must be known before a band is read.
    bool text(const QString& where, const QString& source, QVector<Segment>* out)
    {
        QString literal;
        // Has to run before a placeholder is added and once at the end, or literal text would be
        // lost or land after the placeholder it precedes.
        auto flush = [&] {
            if (!literal.isEmpty()) {
                Segment s;
                s.text = literal;
                out->append(s);
                literal.clear();
            }
        };
        for (qsizetype i = 0; i < source.size(); ++i) {
            const QChar c = source.at(i);
            if (c == QLatin1Char('{') && i + 1 < source.size() && source.at(i + 1) == QLatin1Char('{')) {
                literal.append(c);
                ++i;
                continue;
            }
            if (c == QLatin1Char('}') && i + 1 < source.size() && source.at(i + 1) == QLatin1Char('}')) {
                literal.append(c);
                ++i;
                continue;
            }
            // A single closing brace outside a placeholder also ends up here and is kept as text.
            if (c != QLatin1Char('{')) {
                literal.append(c);
                continue;
            }
            // The first closing brace ends the placeholder, so a format cannot contain one.
            const qsizetype close = source.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0)
                return fail(where, QStringLiteral("'{' without '}' in \"%1\"").arg(source));
            flush();
            const QString inner = source.mid(i + 1, close - i - 1);
            // The loop's own increment then steps past the closing brace.
            i = close;
            Segment s;
            const qsizetype bar = inner.indexOf(QLatin1Char('|'));
            s.text = (bar < 0 ? inner : inner.left(bar)).trimmed();
            // The first bar separates name and format: "{Amount|#,##0.00}" has the name "Amount"
            // and the format "#,##0.00". The format is not trimmed, and any further bars belong to
            // it.
            s.format = bar < 0 ? QString() : inner.mid(bar + 1);
            if (s.text.startsWith(QLatin1Char('@'))) {
                s.kind = Segment::Formula;
                s.text = s.text.mid(1);
                s.index = m_t->formulaIndex(s.text);
                if (s.index < 0)
                    return fail(where,
                                QStringLiteral("formula @%1 is not declared in \"formulas\"").arg(s.text));
            } else if (s.text.startsWith(QLatin1Char('#'))) {
                s.kind = Segment::Total;
                s.text = s.text.mid(1);
                s.index = m_t->totalIndex(s.text);
                if (s.index < 0)
                    return fail(where, QStringLiteral("unknown total #%1").arg(s.text));
            } else {
                static const QList<QPair<QString, Segment::Kind>> specials = {
                    {QStringLiteral("PageNumber"), Segment::PageNumber},
                    {QStringLiteral("TotalPageCount"), Segment::PageCount},
                    {QStringLiteral("PageCount"), Segment::PageCount},
                    {QStringLiteral("PrintDate"), Segment::PrintDate},
                    {QStringLiteral("PrintTime"), Segment::PrintTime},
                    {QStringLiteral("RecordNumber"), Segment::RecordNumber},
                    {QStringLiteral("GroupNumber"), Segment::GroupNumber},
                };
                bool special = false;
                // These names are tried before the fields and without regard to case, so a field
                // of the same name cannot be reached from a text.
                for (const auto& [name, kind] : specials) {
                    if (s.text.compare(name, Qt::CaseInsensitive) == 0) {
                        s.kind = kind;
                        special = true;
                    }
                }
                if (!special) {
                    s.kind = Segment::Field;
                    if (!fieldRef(where, s.text, &s.index))
                        return false;
                }
            }
            out->append(s);
        }
        flush();
        return true;
    }

    // The kind follows from the key present, tried in the order text, line, box; an element with
    // more than one is read as the first of them. Coordinates are kept as given.
    bool element(const QString& where, const QJsonObject& o, Element* e)
    {
        QVector<double> r;
        if (o.contains(QLatin1String("text"))) {
            e->kind = Element::Text;
            if (!numbers(o.value(QLatin1String("at")), 4, &r))
                return fail(where, QStringLiteral("a text needs \"at\": [x, y, width, height]"));
            e->rect = QRectF(r[0], r[1], r[2], r[3]);
            if (!text(where, o.value(QLatin1String("text")).toString(), &e->segments))
                return false;
            const QString align = o.value(QLatin1String("align")).toString(QStringLiteral("left"));
            if (align == QLatin1String("left"))
                e->align = Qt::AlignLeft;
            else if (align == QLatin1String("right"))
                e->align = Qt::AlignRight;
            else if (align == QLatin1String("center") || align == QLatin1String("centre"))
                e->align = Qt::AlignHCenter;
            else
                return fail(where, QStringLiteral("align is left, center or right"));
            e->wrap = o.value(QLatin1String("wrap")).toBool();
        } else if (o.contains(QLatin1String("line"))) {
            e->kind = Element::Line;
            if (!numbers(o.value(QLatin1String("line")), 4, &r))
                return fail(where, QStringLiteral("a line is [x1, y1, x2, y2]"));
            // A line is kept as its start point and the signed distance to its end, so width and
            // height may be negative: [0, 8, 0, 2] gives y 8 and height -6. band() therefore
            // normalizes the rectangle before measuring it.
            e->rect = QRectF(r[0], r[1], r[2] - r[0], r[3] - r[1]);
        } else if (o.contains(QLatin1String("box"))) {
            e->kind = Element::Box;
            if (!numbers(o.value(QLatin1String("box")), 4, &r))
                return fail(where, QStringLiteral("a box is [x, y, width, height]"));
            e->rect = QRectF(r[0], r[1], r[2], r[3]);
            if (o.contains(QLatin1String("fill"))) {
                e->fill = QColor(o.value(QLatin1String("fill")).toString());
                if (!e->fill.isValid())
                    return fail(where, QStringLiteral("unknown fill colour"));
            }
        } else {
            return fail(where, QStringLiteral("an element is a \"text\", a \"line\" or a \"box\""));
        }
        const QString styleName = o.value(QLatin1String("style")).toString();
        // An element without a style gets index 0, the default style.
        e->style = styleIndex(styleName);
        if (e->style < 0)
            return fail(where, QStringLiteral("unknown style \"%1\"").arg(styleName));
        // Without the key the pen width keeps the value Element starts with; a value that is no
        // number is an error.
        if (o.contains(QLatin1String("width")) && !number(o.value(QLatin1String("width")), &e->penWidth))
            return fail(where, QStringLiteral("width is a number"));
        if (o.contains(QLatin1String("color"))) {
            e->color = QColor(o.value(QLatin1String("color")).toString());
            if (!e->color.isValid())
                return fail(where, QStringLiteral("unknown colour"));
        }
        return true;
    }

    // A missing or null band is no error and leaves `b` as it was, without setting `present`. An
    // object, even an empty one, makes the band present and visible unless "visible" is false.
    bool band(const QString& where, const QJsonValue& v, Band* b)
    {
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isObject())
            return fail(where, QStringLiteral("a band is an object"));
        const QJsonObject o = v.toObject();
        b->present = true;
        b->visible = o.value(QLatin1String("visible")).toBool(true);
        b->keepWithPrevious = o.value(QLatin1String("keepWithPrevious")).toBool();
        if (o.contains(QLatin1String("onlyWith")) &&
            !fieldRef(where, o.value(QLatin1String("onlyWith")).toString(), &b->onlyWith))
            return false;
        if (o.contains(QLatin1String("height")) && !number(o.value(QLatin1String("height")), &b->height))
            return fail(where, QStringLiteral("height is a number"));
        const QJsonArray elements = o.value(QLatin1String("elements")).toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            Element e;
            if (!element(QStringLiteral("%1 element %2").arg(where).arg(i + 1), elements.at(i).toObject(),
                         &e))
                return false;
            // The height in the file is a minimum. With "height" 5, an element at y 4 that is 4
            // high stretches the band to 8, so no element reaches below its band.
            b->height = std::max(b->height, e.rect.normalized().bottom());
            b->elements.append(e);
        }
        return true;
    }

    // Has to run after fields(), since a total may name a field, and before the bands, whose texts
    // refer to totals.
    bool totals(const QJsonArray& a)
    {
        static const QList<QPair<QString, Total::Function>> functions = {
            {QStringLiteral("count"), Total::Count},
            {QStringLiteral("sum"), Total::Sum},
            {QStringLiteral("min"), Total::Min},
            {QStringLiteral("max"), Total::Max},
            {QStringLiteral("average"), Total::Average},
            {QStringLiteral("distinctcount"), Total::DistinctCount},
        };
        for (const QJsonValue& v : a) {
            const QJsonObject o = v.toObject();
            Total t;
            t.name = o.value(QLatin1String("name")).toString();
            const QString where = QStringLiteral("total %1").arg(t.name);
            // totalIndex() ignores case, so two names that differ just in case count as the same.
            if (t.name.isEmpty() || m_t->totalIndex(t.name) >= 0)
                return fail(where, QStringLiteral("a total needs a name of its own"));
            const QString fn = o.value(QLatin1String("function")).toString(QStringLiteral("count"));
            bool found = false;
            for (const auto& [name, value] : functions) {
                if (fn.compare(name, Qt::CaseInsensitive) == 0) {
                    t.function = value;
                    found = true;
                }
            }
            if (!found)
                return fail(where, QStringLiteral("unknown function \"%1\"").arg(fn));
            if (o.contains(QLatin1String("field")) &&
                !fieldRef(where, o.value(QLatin1String("field")).toString(), &t.field))
                return false;
            // Count is the one function that works without a field.
            if (t.field < 0 && t.function != Total::Count)
                return fail(where, QStringLiteral("\"%1\" needs a field").arg(fn));
            const QString reset = o.value(QLatin1String("reset")).toString(QStringLiteral("report"));
            if (reset == QLatin1String("report")) {
                t.reset = Total::Report;
            } else if (reset == QLatin1String("page")) {
                t.reset = Total::Page;
            } else if (reset.startsWith(QLatin1String("group"))) {
                t.reset = Total::Group;
                bool ok = false;
                // "group2" gives level 2. Levels count from 1, so "group0" is refused, as are
                // "group" and "groupx", which hold no number.
                t.groupLevel = reset.mid(5).toInt(&ok);
                if (!ok || t.groupLevel < 1)
                    return fail(where, QStringLiteral("reset is report, page or group1, group2, ..."));
            } else {
                return fail(where, QStringLiteral("reset is report, page or group1, group2, ..."));
            }
            m_t->totals.append(t);
        }
        return true;
    }

    // The order of the steps matters, as each may look up names that earlier ones declared. A
    // failure leaves the template half filled, and ReportTemplate::load() then drops it.
    bool load(const QJsonObject& root)
    {
        // A template without a title is called by its file's base name, which must be set before
        // this runs.
        m_t->title = root.value(QLatin1String("title")).toString(m_t->name);
        if (!page(root.value(QLatin1String("page")).toObject()))
            return false;
        if (!styles(root.value(QLatin1String("styles")).toObject()))
            return false;
        for (const QJsonValue& v : root.value(QLatin1String("formulas")).toArray())
            m_t->formulas.append(v.toString());
        if (!fields(root.value(QLatin1String("fields")).toObject()))
            return false;
        if (!dataQuery(QStringLiteral("data"), root.value(QLatin1String("data")).toObject(), &m_t->data))
            return false;
        const QJsonObject variants = root.value(QLatin1String("variants")).toObject();
        for (auto it = variants.begin(); it != variants.end(); ++it) {
            // A variant starts as a copy of the main query and states just what differs. The field
            // expressions are the exception: they are cleared, so a variant does not take over
            // those of "data".
            DataQuery query = m_t->data;
            query.fieldSql.clear();
            if (!dataQuery(QStringLiteral("variant %1").arg(it.key()), it.value().toObject(), &query))
                return false;
            // Stored in lower case, so a lookup has to use the lower-case name as well.
            m_t->variants.insert(it.key().toLower(), query);
        }
        m_t->pageOffsetSql = root.value(QLatin1String("pageNumberOffset")).toString();
        if (!totals(root.value(QLatin1String("totals")).toArray()))
            return false;
        const QJsonArray groups = root.value(QLatin1String("groups")).toArray();
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QJsonObject o = groups.at(i).toObject();
            const QString where = QStringLiteral("group %1").arg(i + 1);
            Group g;
            if (!fieldRef(where, o.value(QLatin1String("field")).toString(), &g.field))
                return false;
            g.descending = o.value(QLatin1String("descending")).toBool();
            g.repeatHeader = o.value(QLatin1String("repeatHeader")).toBool();
            g.pageNumbers = o.value(QLatin1String("pageNumbers")).toBool();
            // "pageNumbers" brings a new page with it, even where the file says "newPage": false.
            g.newPage = o.value(QLatin1String("newPage")).toBool() || g.pageNumbers;
            if (!band(where + QStringLiteral(" header"), o.value(QLatin1String("header")), &g.header) ||
                !band(where + QStringLiteral(" footer"), o.value(QLatin1String("footer")), &g.footer))
                return false;
            m_t->groups.append(g);
        }
        // This check waits until here because totals() runs before the groups are read, and the
        // group bands need the totals. With two groups, a total that resets on "group3" is
        // refused.
        for (const Total& t : std::as_const(m_t->totals))
            if (t.reset == Total::Group && t.groupLevel > m_t->groups.size())
                return fail(QStringLiteral("total %1").arg(t.name),
                            QStringLiteral("resets on a group the report lacks"));
        m_t->pageHeaderOnFirstPage = root.value(QLatin1String("pageHeaderOnFirstPage")).toBool(true);
        // Each name serves both as the key in the file and as the place in error messages. All
        // totals, fields and styles are known by now.
        const QList<QPair<const char*, Band*>> bands = {
            {"reportHeader", &m_t->reportHeader},
            {"pageHeader", &m_t->pageHeader},
            {"detail", &m_t->detail},
            {"pageFooter", &m_t->pageFooter},
            {"reportFooter", &m_t->reportFooter},
            {"noData", &m_t->noData},
        };
        for (const auto& [name, b] : bands)
            if (!band(QLatin1String(name), root.value(QLatin1String(name)), b))
                return false;
        // Comes last because elements can stretch the page header and footer beyond their stated
        // heights. On A4 portrait, margins of 15 at top and bottom, a header of 30 and a footer of
        // 10 leave 297 - 70 = 227 mm for the rows; less than 20 is refused.
        const double bodyHeight = pageSizeHeight() - m_t->margins.top() - m_t->margins.bottom() -
                                  m_t->pageHeader.height - m_t->pageFooter.height;
        if (bodyHeight < 20)
            return fail(QString(),
                        QStringLiteral("the page headers, footers and margins leave no room for the rows"));
        return true;
    }

    double pageSizeHeight() const { return m_t->pageSizeMm().height(); }

private:
    ReportTemplate* m_t;
};

} // namespace

// Ignores case and returns the first match, or -1 when the name is not declared.
int ReportTemplate::formulaIndex(const QString& name) const
{
    for (int i = 0; i < formulas.size(); ++i)
        if (formulas.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ReportTemplate::totalIndex(const QString& name) const
{
    for (int i = 0; i < totals.size(); ++i)
        if (totals.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// QPageSize gives these sizes upright, so landscape swaps the sides: A4 becomes 297 x 210.
QSizeF ReportTemplate::pageSizeMm() const
{
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

// Returns the template, or nothing with the reason in `error`. `error` is written just on failure
// and must not be null.
std::optional<ReportTemplate> ReportTemplate::load(const QString& path, QString* error)
{
    QFile file(path);
    const QString shown = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The report template %1 cannot be read: %2").arg(shown, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Valid JSON whose top level is an array is refused as well, because the loader needs an
    // object.
    if (doc.isNull() || !doc.isObject()) {
        *error = QStringLiteral("The report template %1 is not valid JSON: %2 at offset %3")
                     .arg(shown, parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    ReportTemplate t;
    t.path = path;
    // Takes off the last ending alone: "sales.month.json" is named "sales.month".
    t.name = QFileInfo(path).completeBaseName();
    Loader loader(&t);
    if (!loader.load(doc.object())) {
        *error = QStringLiteral("The report template %1 is not valid: %2").arg(shown, loader.error);
        return std::nullopt;
    }
    return t;
}

// Replaces the earlier list instead of adding to it.
void ReportTemplate::setSearchPath(const QStringList& folders)
{
    extraFolders() = folders;
}

// The extra folders come before the program's own Reports folder, so a template there takes the
// place of a supplied one with the same name.
QStringList ReportTemplate::searchPath()
{
    QStringList folders = extraFolders();
    folders << QCoreApplication::applicationDirPath() + QStringLiteral("/Reports");
    return folders;
}

// Reduces a name or path to its base name and looks for that on the search path; the folder in a
// given path is not searched for its own sake. "C:\Old\Invoice.rpt" becomes "Invoice" and matches
// "invoice.json". Returns an empty string with `error` set when nothing fits.
QString ReportTemplate::find(const QString& nameOrPath, QString* error)
{
    QString name = nameOrPath.trimmed();
    // Both kinds of slash are looked for, so a Windows path is also cut correctly on other
    // systems.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is not taken as the start of an ending, since cutting there would leave
    // no name.
    if (dot > 0)
        name = name.left(dot);
    if (name.isEmpty()) {
        *error = QStringLiteral("No report template was named.");
        return {};
    }
    for (const QString& folder : searchPath()) {
        const QDir dir(folder);
        // The folder is listed and compared without case, because opening the name directly would
        // depend on its case on some file systems. A folder that does not exist gives an empty
        // list and is passed over.
        const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
        for (const QString& file : files)
            if (QFileInfo(file).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(file);
    }
    *error = QStringLiteral("The report template \"%1\" was not found in %2.")
                 .arg(name, searchPath().join(QStringLiteral(", ")));
    return {};
}

} // namespace vek::report
