#include "PdfJoin.h"

#include <QHash>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <deque>
#include <numeric>

namespace vek::report {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
        return true;
    default:
        return false;
    }
}

bool isUnsigned(QByteArrayView token)
{
    return !token.isEmpty() && token.size() <= 18 &&
           std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A subset font's name starts with a tag of six capital letters and a plus sign.
bool isSubsetTag(QByteArrayView name)
{
    return name.size() > 7 && name.at(6) == '+' &&
           std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A PDF value as far as joining needs it: where it stands in its file, the references and names in
// it, the entries of dictionaries and the items of arrays.
struct Value
{
    enum Kind
    {
        Other, // a string, a real number, a keyword
        Integer,
        Name,
        Ref,
        Array,
        Dict
    };
    Kind kind = Other;
    qint64 number = 0;   // Integer; Ref: the object referred to
    QByteArrayView name; // Name, without its slash
    qsizetype begin = 0;
    qsizetype end = 0;
    QList<Value> items; // Array; Dict: key, value, key, value, ...

    const Value* get(QByteArrayView key) const
    {
        if (kind != Dict)
            return nullptr;
        for (qsizetype i = 0; i + 1 < items.size(); i += 2)
            if (items.at(i).name == key)
                return &items.at(i + 1);
        return nullptr;
    }
    bool isName(QByteArrayView n) const { return kind == Name && name == n; }
};

// Reads values from the bytes of a PDF file.
class Parser
{
public:
    Parser(QByteArrayView bytes, qsizetype at) : m_b(bytes), m_p(at) {}

    qsizetype pos() const { return m_p; }

    void skipSpace()
    {
        while (m_p < m_b.size()) {
            if (isSpace(m_b.at(m_p))) {
                ++m_p;
            } else if (m_b.at(m_p) == '%') {
                while (m_p < m_b.size() && m_b.at(m_p) != '\n' && m_b.at(m_p) != '\r')
                    ++m_p;
            } else {
                break;
            }
        }
    }

    // A run of regular characters (a number or a keyword), after blanks.
    QByteArrayView token()
    {
        skipSpace();
        const qsizetype from = m_p;
        while (m_p < m_b.size() && !isSpace(m_b.at(m_p)) && !isDelimiter(m_b.at(m_p)))
            ++m_p;
        return m_b.sliced(from, m_p - from);
    }

    bool value(Value* out, int depth = 0)
    {
        *out = Value();
        skipSpace();
        if (m_p >= m_b.size() || depth > 64)
            return false;
        out->begin = m_p;
        const char c = m_b.at(m_p);
        bool ok = true;
        if (c == '<' && m_p + 1 < m_b.size() && m_b.at(m_p + 1) == '<') {
            out->kind = Value::Dict;
            m_p += 2;
            for (;;) {
                skipSpace();
                if (m_b.sliced(m_p).startsWith(">>")) {
                    m_p += 2;
                    break;
                }
                Value key;
                Value item;
                if (!value(&key, depth + 1) || key.kind != Value::Name || !value(&item, depth + 1))
                    return false;
                out->items << key << item;
            }
        } else if (c == '[') {
            out->kind = Value::Array;
            ++m_p;
            for (;;) {
                skipSpace();
                if (m_p < m_b.size() && m_b.at(m_p) == ']') {
                    ++m_p;
                    break;
                }
                Value item;
                if (!value(&item, depth + 1))
                    return false;
                out->items << item;
            }
        } else if (c == '(') {
            ok = literalString();
        } else if (c == '<') {
            const qsizetype close = m_b.indexOf('>', m_p);
            ok = close > 0;
            m_p = close + 1;
        } else if (c == '/') {
            ++m_p;
            const qsizetype from = m_p;
            while (m_p < m_b.size() && !isSpace(m_b.at(m_p)) && !isDelimiter(m_b.at(m_p)))
                ++m_p;
            out->kind = Value::Name;
            out->name = m_b.sliced(from, m_p - from);
        } else {
            const QByteArrayView t = token();
            ok = !t.isEmpty();
            if (ok && isUnsigned(t)) {
                out->kind = Value::Integer;
                out->number = t.toLongLong();
                // "n g R" refers to object n.
                const qsizetype after = m_p;
                const QByteArrayView generation = token();
                if (isUnsigned(generation) && token() == "R")
                    out->kind = Value::Ref;
                else
                    m_p = after;
            }
        }
        out->end = m_p;
        return ok && m_p <= m_b.size();
    }

private:
    bool literalString()
    {
        int depth = 0;
        for (; m_p < m_b.size(); ++m_p) {
            const char c = m_b.at(m_p);
            if (c == '\\')
                ++m_p;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0) {
                ++m_p;
                return true;
            }
        }
        return false;
    }

    QByteArrayView m_b;
    qsizetype m_p;
};

// Calls `f` on every value within `v`, `v` too.
template <typename F> void visit(const Value& v, F&& f)
{
    f(v);
    for (const Value& item : v.items)
        visit(item, f);
}

// An object of a part: its value, and after it what is copied as it stands (blanks, a stream and
// its data, "endobj").
struct Object
{
    qint64 number = 0;
    Value value;
    qsizetype tailEnd = 0;
};

struct Part
{
    int index = 0;
    QByteArrayView bytes;
    QHash<qint64, qsizetype> offsets; // object number to where "n g obj" starts
    QList<qsizetype> starts;          // every object's start, and the cross-reference table's, in order
    Value trailer;
    qint64 catalog = -1;
    qint64 pageTree = -1;
    qint64 info = -1;
    Value pageTreeValue;
    QList<qint64> kids;
    QString error;

    bool fail(const QString& why)
    {
        error = QStringLiteral("part %1 of the PDF: %2").arg(index + 1).arg(why);
        return false;
    }

    bool readObject(qint64 number, Object* out)
    {
        const auto found = offsets.constFind(number);
        if (found == offsets.constEnd())
            return fail(QStringLiteral("object %1 is referred to but not in the file").arg(number));
        const qsizetype at = *found;
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), at);
        const qsizetype extentEnd = next == starts.cend() ? bytes.size() : *next;
        Parser p(bytes, at);
        const QByteArrayView n = p.token();
        const QByteArrayView g = p.token();
        if (!isUnsigned(n) || n.toLongLong() != number || !isUnsigned(g) || p.token() != "obj")
            return fail(QStringLiteral("object %1 is not where the cross-reference table says").arg(number));
        out->number = number;
        if (!p.value(&out->value) || out->value.end > extentEnd)
            return fail(QStringLiteral("object %1 cannot be read").arg(number));
        // The object ends with the last "endobj" before the next object; a stream's data lies in
        // between and is copied as it stands.
        const QByteArrayView rest = bytes.sliced(out->value.end, extentEnd - out->value.end);
        const qsizetype endobj = rest.lastIndexOf(QByteArrayView("endobj"));
        if (endobj < 0)
            return fail(QStringLiteral("object %1 has no end").arg(number));
        Parser tail(rest.first(endobj), 0);
        tail.skipSpace();
        if (tail.pos() < endobj) {
            QByteArrayView stream = rest.first(endobj).sliced(tail.pos());
            while (!stream.isEmpty() && isSpace(stream.back()))
                stream.chop(1);
            if (out->value.kind != Value::Dict || !stream.startsWith("stream") ||
                !stream.endsWith("endstream"))
                return fail(QStringLiteral("object %1 has more than one value").arg(number));
        }
        out->tailEnd = out->value.end + endobj + 6;
        return true;
    }

    bool readRef(const Value& dict, QByteArrayView key, qint64* out, bool required)
    {
        const Value* v = dict.get(key);
        if (!v) {
            if (required)
                return fail(QStringLiteral("/%1 is missing").arg(QString::fromLatin1(key)));
            return true;
        }
        if (v->kind != Value::Ref)
            return fail(QStringLiteral("/%1 is not a reference").arg(QString::fromLatin1(key)));
        *out = v->number;
        return true;
    }

    // The cross-reference table, the trailer, the catalog and the page tree.
    bool load()
    {
        if (!bytes.startsWith("%PDF-"))
            return fail(QStringLiteral("it is not a PDF file"));
        const qsizetype mark = bytes.lastIndexOf(QByteArrayView("startxref"));
        if (mark < 0)
            return fail(QStringLiteral("it has no cross-reference table"));
        Parser p(bytes, mark + 9);
        const QByteArrayView where = p.token();
        if (!isUnsigned(where) || where.toLongLong() >= bytes.size())
            return fail(QStringLiteral("it has no cross-reference table"));
        const qsizetype xref = qsizetype(where.toLongLong());
        p = Parser(bytes, xref);
        if (p.token() != "xref")
            return fail(QStringLiteral("its cross-reference table is compressed or missing"));
        for (;;) {
            const qsizetype before = p.pos();
            const QByteArrayView first = p.token();
            if (first == "trailer")
                break;
            const QByteArrayView count = p.token();
            if (!isUnsigned(first) || !isUnsigned(count))
                return fail(QStringLiteral("its cross-reference table cannot be read at %1").arg(before));
            for (qint64 i = 0; i < count.toLongLong(); ++i) {
                const QByteArrayView offset = p.token();
                const QByteArrayView generation = p.token();
                const QByteArrayView use = p.token();
                if (!isUnsigned(offset) || !isUnsigned(generation) || (use != "n" && use != "f"))
                    return fail(
                        QStringLiteral("its cross-reference table cannot be read at %1").arg(p.pos()));
                if (use == "n") {
                    if (offset.toLongLong() >= xref)
                        return fail(QStringLiteral("an object lies beyond the cross-reference table"));
                    offsets.insert(first.toLongLong() + i, qsizetype(offset.toLongLong()));
                }
            }
        }
        if (!p.value(&trailer) || trailer.kind != Value::Dict)
            return fail(QStringLiteral("its trailer cannot be read"));
        for (const char* key : {"Prev", "XRefStm", "Encrypt"})
            if (trailer.get(key))
                return fail(QStringLiteral("its trailer has /%1").arg(QLatin1String(key)));
        starts = offsets.values();
        starts << xref;
        std::sort(starts.begin(), starts.end());

        if (!readRef(trailer, "Root", &catalog, true) || !readRef(trailer, "Info", &info, false))
            return false;
        Object object;
        if (!readObject(catalog, &object) || !readRef(object.value, "Pages", &pageTree, true))
            return false;
        if (!readObject(pageTree, &object))
            return false;
        pageTreeValue = object.value;
        const Value& tree = pageTreeValue;
        const Value* type = tree.get("Type");
        const Value* kidsValue = tree.get("Kids");
        if (!type || !type->isName("Pages") || !kidsValue || kidsValue->kind != Value::Array)
            return fail(QStringLiteral("its page tree cannot be read"));
        // Pages inherit nothing from the tree: the one tree of the joined file carries none of it.
        for (qsizetype i = 0; i < tree.items.size(); i += 2) {
            const QByteArrayView key = tree.items.at(i).name;
            if (key != "Type" && key != "Kids" && key != "Count" && key != "ProcSet")
                return fail(QStringLiteral("its page tree has /%1").arg(QString::fromLatin1(key)));
        }
        for (const Value& kid : kidsValue->items) {
            if (kid.kind != Value::Ref)
                return fail(QStringLiteral("its page tree lists something else than a page"));
            kids << kid.number;
        }
        return true;
    }
};

// The objects of the joined file, numbered anew and written with their references changed.
class Joiner
{
public:
    Joiner(QIODevice* out) : m_out(out) {}

    bool run(QList<Part>& parts, const QList<QPair<int, int>>& order, QString* error)
    {
        // The catalog is object 1, the page tree object 2; every other object keeps its order.
        m_map.resize(parts.size());
        for (Part& part : parts) {
            m_map[part.index].insert(part.catalog, 1);
            m_map[part.index].insert(part.pageTree, 2);
        }
        m_next = 3;
        std::vector<std::vector<Object>> objects(parts.size());
        Object catalog;
        for (Part& part : parts) {
            std::deque<qint64> queue;
            auto want = [&](qint64 number) {
                if (!m_map[part.index].contains(number)) {
                    m_map[part.index].insert(number, m_next++);
                    queue.push_back(number);
                }
            };
            if (part.index == 0) {
                if (!part.readObject(part.catalog, &catalog))
                    return fail(part, error);
                visit(catalog.value, [&](const Value& v) {
                    if (v.kind == Value::Ref)
                        want(v.number);
                });
                if (part.info >= 0)
                    want(part.info);
            }
            for (const qint64 kid : std::as_const(part.kids))
                want(kid);
            const QSet<qint64> kids(part.kids.cbegin(), part.kids.cend());
            while (!queue.empty()) {
                Object object;
                if (!part.readObject(queue.front(), &object))
                    return fail(part, error);
                queue.pop_front();
                const Value* type = object.value.get("Type");
                if (kids.contains(object.number) && (!type || !type->isName("Page")))
                    return fail(part, error, QStringLiteral("its page tree is nested"));
                visit(object.value, [&](const Value& v) {
                    if (v.kind == Value::Ref)
                        want(v.number);
                    else if (v.kind == Value::Name && isSubsetTag(v.name))
                        tagFor(part.index, v.name.first(6));
                });
                objects[part.index].push_back(std::move(object));
            }
        }

        // The page tree, every page in its place.
        QList<QVector<bool>> used;
        for (const Part& part : parts)
            used << QVector<bool>(part.kids.size(), false);
        QByteArray tree = "<<\n/Type /Pages\n/Kids \n[\n";
        for (const auto& [p, n] : order) {
            if (p < 0 || p >= parts.size() || n < 0 || n >= parts.at(p).kids.size() || used[p][n]) {
                *error =
                    QStringLiteral("the pages of the PDF's parts are not all there, or one is there twice");
                return false;
            }
            used[p][n] = true;
            tree += QByteArray::number(m_map[p].value(parts.at(p).kids.at(n))) + " 0 R\n";
        }
        if (order.size() !=
            std::accumulate(parts.cbegin(), parts.cend(), qsizetype(0),
                            [](qsizetype sum, const Part& part) { return sum + part.kids.size(); })) {
            *error = QStringLiteral("the pages of the PDF's parts are not all there, or one is there twice");
            return false;
        }
        tree += "]\n/Count " + QByteArray::number(order.size()) + "\n";
        if (const Value* procSet = parts.at(0).pageTreeValue.get("ProcSet"))
            tree += "/ProcSet " + rewritten(parts.at(0), *procSet) + "\n";
        tree += ">>";

        // The file: the first part's header, the objects, the cross-reference table, the trailer.
        const Part& first = parts.at(0);
        const qsizetype headerEnd = *std::min_element(first.starts.cbegin(), first.starts.cend());
        m_offsets.assign(size_t(m_next), -1);
        put(first.bytes.first(headerEnd));
        writeObject(1, rewritten(first, catalog.value), tail(first, catalog));
        for (const Part& part : parts)
            for (const Object& object : objects[part.index])
                writeObject(m_map[part.index].value(object.number), rewritten(part, object.value),
                            tail(part, object));
        writeObject(2, tree, "\nendobj\n");
        const qint64 xref = m_written + m_buffer.size();
        QByteArray table = "xref\n0 " + QByteArray::number(m_next) + "\n0000000000 65535 f \n";
        for (qint64 n = 1; n < m_next; ++n)
            table += QByteArray::number(m_offsets[size_t(n)]).rightJustified(10, '0') + " 00000 n \n";
        table += "trailer\n<<\n/Size " + QByteArray::number(m_next) + "\n/Root 1 0 R\n";
        if (first.info >= 0)
            table += "/Info " + QByteArray::number(m_map[0].value(first.info)) + " 0 R\n";
        table += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        put(table);
        if (!flush(true)) {
            *error = m_out->errorString();
            return false;
        }
        return true;
    }

private:
    bool fail(const Part& part, QString* error, const QString& why = QString())
    {
        *error = why.isEmpty() ? part.error
                               : QStringLiteral("part %1 of the PDF: %2").arg(part.index + 1).arg(why);
        return false;
    }

    // The tag a subset font of part `part` has in the joined file: the first part's own, for later
    // parts a fresh one.
    void tagFor(int part, QByteArrayView tag)
    {
        const QByteArray key = QByteArray::number(part) + ':' + tag.toByteArray();
        if (m_tags.contains(key))
            return;
        QByteArray fresh = tag.toByteArray();
        if (part > 0 || m_used.contains(fresh)) {
            do {
                fresh = QByteArray(6, 'A');
                qint64 n = m_fresh++;
                for (int i = 5; i >= 0; --i, n /= 26)
                    fresh[i] = char('A' + n % 26);
            } while (m_used.contains(fresh));
        }
        m_used.insert(fresh);
        m_tags.insert(key, fresh);
    }

    // The value's bytes with references to the new numbers and subset tags changed.
    QByteArray rewritten(const Part& part, const Value& value) const
    {
        QByteArray out;
        qsizetype at = value.begin;
        visit(value, [&](const Value& v) {
            if (v.kind == Value::Ref) {
                out += part.bytes.sliced(at, v.begin - at).toByteArray();
                out += QByteArray::number(m_map[part.index].value(v.number)) + " 0 R";
                at = v.end;
            } else if (v.kind == Value::Name && isSubsetTag(v.name)) {
                const qsizetype tagAt = v.name.data() - part.bytes.data();
                out += part.bytes.sliced(at, tagAt - at).toByteArray();
                out += m_tags.value(QByteArray::number(part.index) + ':' + v.name.first(6).toByteArray());
                at = tagAt + 6;
            }
        });
        out += part.bytes.sliced(at, value.end - at).toByteArray();
        return out;
    }

    static QByteArrayView tail(const Part& part, const Object& object)
    {
        return part.bytes.sliced(object.value.end, object.tailEnd - object.value.end);
    }

    void writeObject(qint64 number, const QByteArray& value, QByteArrayView tail)
    {
        m_offsets[size_t(number)] = m_written + m_buffer.size();
        put(QByteArray::number(number) + " 0 obj\n");
        put(value);
        put(tail);
        put("\n");
    }

    void put(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() > (1 << 20))
            flush(false);
    }

    bool flush(bool last)
    {
        if (!m_failed && !m_buffer.isEmpty()) {
            m_failed = m_out->write(m_buffer) != m_buffer.size();
            m_written += m_buffer.size();
        }
        m_buffer.clear();
        Q_UNUSED(last);
        return !m_failed;
    }

    QIODevice* m_out;
    QList<QHash<qint64, qint64>> m_map; // per part: old number to new
    qint64 m_next = 0;
    QHash<QByteArray, QByteArray> m_tags; // "part:tag" to the tag in the joined file
    QSet<QByteArray> m_used;
    qint64 m_fresh = 0;
    std::vector<qint64> m_offsets;
    QByteArray m_buffer;
    qint64 m_written = 0;
    bool m_failed = false;
};

} // namespace

bool joinPdfParts(const QList<QByteArrayView>& parts, const QList<QPair<int, int>>& order, QIODevice* out,
                  QString* error)
{
    if (parts.isEmpty()) {
        *error = QStringLiteral("the PDF has no parts");
        return false;
    }
    QList<Part> loaded(parts.size());
    for (int i = 0; i < parts.size(); ++i) {
        loaded[i].index = i;
        loaded[i].bytes = parts.at(i);
        if (!loaded[i].load()) {
            *error = loaded[i].error;
            return false;
        }
    }
    Joiner joiner(out);
    return joiner.run(loaded, order, error);
}

} // namespace vek::report
