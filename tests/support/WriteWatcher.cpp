#include "WriteWatcher.h"

#include "platform/db/ReadCheck.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <utility>

namespace vek::test {

namespace {

// ---- the statements, read as far as the watcher needs ------------------------------------------

struct Tok
{
    enum Kind
    {
        Word,
        Mark,
        Text,
        Number,
        Sym
    };
    Kind kind = Sym;
    QString text; // a word as written (quotes removed), a literal's text, a symbol
    qsizetype pos = 0;
    int mark = -1; // the bound value a mark takes

    bool is(const char* word) const
    {
        return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool sym(const char* s) const { return kind == Sym && text == QLatin1String(s); }
    bool value() const { return kind == Mark || kind == Text || kind == Number; }
};
using Toks = QList<Tok>;

Toks tokenize(const QString& sql)
{
    Toks out;
    int marks = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Comments are read past, as the engines read them.
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        Tok t;
        t.pos = i;
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            t.kind = Tok::Word;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && (sql.at(j).isDigit() || sql.at(j) == u'.'))
                ++j;
            t.kind = Tok::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            QString text;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += sql.at(j++);
            }
            t.kind = c == u'"' ? Tok::Word : Tok::Text;
            t.text = text;
            i = j + 1;
        } else if (c == u'?') {
            t.kind = Tok::Mark;
            t.text = QStringLiteral("?");
            t.mark = marks++;
            ++i;
        } else {
            static const QStringList pairs{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                           QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("::")};
            const QString two = sql.mid(i, 2);
            t.kind = Tok::Sym;
            t.text = pairs.contains(two) ? two : QString(c);
            i += t.text.size();
        }
        out << t;
    }
    return out;
}

// The index of the first token from `from` on, outside parentheses, for which `at` holds; -1.
qsizetype findTop(const Toks& t, qsizetype from, const std::function<bool(const Tok&)>& at)
{
    int depth = 0;
    for (qsizetype i = from; i < t.size(); ++i) {
        if (t.at(i).sym("("))
            ++depth;
        else if (t.at(i).sym(")"))
            --depth;
        else if (depth == 0 && at(t.at(i)))
            return i;
    }
    return -1;
}

QList<Toks> splitTop(const Toks& t, const std::function<bool(const Tok&)>& at)
{
    QList<Toks> parts;
    Toks part;
    int depth = 0;
    for (const Tok& k : t) {
        if (k.sym("("))
            ++depth;
        else if (k.sym(")"))
            --depth;
        else if (depth == 0 && at(k)) {
            parts << part;
            part.clear();
            continue;
        }
        part << k;
    }
    parts << part;
    return parts;
}

QVariant valueOf(const Tok& t, const QVariantList& values)
{
    switch (t.kind) {
    case Tok::Mark:
        return values.value(t.mark);
    case Tok::Text:
        return t.text;
    case Tok::Number:
        return t.text.toDouble();
    default:
        return {};
    }
}

// An equality of a column with bound values or literals: "a = ?", "? = t.a", "a IN (?, ?)".
struct Eq
{
    QString qual;   // lower case; empty when unqualified
    QString column; // lower case
    QVariantList values;
};

// A column reference at `i` ("col" or "q.col", no function call); moves `i` past it.
bool columnRef(const Toks& c, qsizetype& i, QString* qual, QString* column)
{
    if (i >= c.size() || c.at(i).kind != Tok::Word || (i + 1 < c.size() && c.at(i + 1).sym("(")))
        return false;
    if (i + 2 < c.size() && c.at(i + 1).sym(".") && c.at(i + 2).kind == Tok::Word) {
        *qual = c.at(i).text.toLower();
        *column = c.at(i + 2).text.toLower();
        i += 3;
        return true;
    }
    qual->clear();
    *column = c.at(i).text.toLower();
    i += 1;
    return true;
}

QList<Eq> equalities(const Toks& cond, const QVariantList& values)
{
    QList<Eq> out;
    for (const Toks& c : splitTop(cond, [](const Tok& k) { return k.is("and"); })) {
        Eq eq;
        qsizetype i = 0;
        if (columnRef(c, i, &eq.qual, &eq.column)) {
            if (i + 2 == c.size() && c.at(i).sym("=") && c.at(i + 1).value()) {
                eq.values << valueOf(c.at(i + 1), values);
                out << eq;
            } else if (i + 1 < c.size() && c.at(i).is("in") && c.at(i + 1).sym("(") &&
                       c.constLast().sym(")")) {
                bool plain = true;
                for (const Toks& v :
                     splitTop(c.mid(i + 2, c.size() - i - 3), [](const Tok& k) { return k.sym(","); }))
                    if (v.size() == 1 && v.constFirst().value())
                        eq.values << valueOf(v.constFirst(), values);
                    else
                        plain = false;
                if (plain && !eq.values.isEmpty())
                    out << eq;
            }
            continue;
        }
        i = 2;
        if (c.size() >= 3 && c.at(0).value() && c.at(1).sym("=") && columnRef(c, i, &eq.qual, &eq.column) &&
            i == c.size()) {
            eq.values << valueOf(c.at(0), values);
            out << eq;
        }
    }
    return out;
}

bool isClauseWord(const Tok& k)
{
    static const QSet<QString> words{
        QStringLiteral("join"),     QStringLiteral("left"),  QStringLiteral("right"),
        QStringLiteral("inner"),    QStringLiteral("outer"), QStringLiteral("cross"),
        QStringLiteral("full"),     QStringLiteral("on"),    QStringLiteral("where"),
        QStringLiteral("order"),    QStringLiteral("group"), QStringLiteral("limit"),
        QStringLiteral("for"),      QStringLiteral("union"), QStringLiteral("having"),
        QStringLiteral("natural"),  QStringLiteral("using"), QStringLiteral("as"),
        QStringLiteral("returning")};
    return k.kind == Tok::Word && words.contains(k.text.toLower());
}

bool endsWhere(const Tok& k)
{
    return k.is("order") || k.is("group") || k.is("limit") || k.is("for") || k.is("having") ||
           k.is("union") || k.is("returning");
}

// A SELECT: the tables it reads (by alias), its equalities and the columns it lists.
struct Read
{
    QStringList tables;              // lower case, in FROM order
    QHash<QString, QString> aliases; // alias (and table) -> table
    QList<std::pair<QString, QString>> from; // (table, the name its columns are qualified by), lower case
    QList<Eq> eqs;
    QList<std::pair<QString, QString>> items; // (table, column), lower case; empty column: an expression

    QString tableOf(const QString& qual) const
    {
        return qual.isEmpty() ? tables.value(0) : aliases.value(qual);
    }
    QList<Eq> eqsOf(const QString& table) const
    {
        QList<Eq> out;
        for (const Eq& e : eqs)
            if (tableOf(e.qual) == table)
                out << e;
        return out;
    }
};

Read parseRead(const Toks& t, const QVariantList& values)
{
    Read r;
    if (t.isEmpty() || !t.constFirst().is("select"))
        return r;
    const qsizetype from = findTop(t, 1, [](const Tok& k) { return k.is("from"); });
    if (from < 0)
        return r;
    const qsizetype where = findTop(t, from + 1, [](const Tok& k) { return k.is("where"); });
    qsizetype end = findTop(t, from + 1, [](const Tok& k) { return endsWhere(k); });
    if (end < 0)
        end = t.size();
    const qsizetype fromEnd = where >= 0 ? where : end;
    // FROM a [x] [JOIN b [y] ON ...]... (or a comma between tables)
    for (qsizetype i = from + 1; i < fromEnd;) {
        if (t.at(i).kind == Tok::Word && !isClauseWord(t.at(i))) {
            const QString table = t.at(i).text.toLower();
            r.tables << table;
            r.aliases.insert(table, table);
            QString alias = table;
            ++i;
            if (i < fromEnd && t.at(i).is("as"))
                ++i;
            if (i < fromEnd && t.at(i).kind == Tok::Word && !isClauseWord(t.at(i))) {
                alias = t.at(i++).text.toLower();
                r.aliases.insert(alias, table);
            }
            r.from.append({table, alias});
        }
        const qsizetype next = findTop(t, i, [](const Tok& k) { return k.is("join") || k.sym(","); });
        if (next < 0 || next >= fromEnd)
            break;
        i = next + 1;
    }
    if (where >= 0)
        r.eqs = equalities(t.mid(where + 1, end - where - 1), values);
    qsizetype first = 1;
    if (first < from && t.at(first).is("distinct"))
        ++first;
    for (const Toks& item : splitTop(t.mid(first, from - first), [](const Tok& k) { return k.sym(","); })) {
        qsizetype i = 0;
        QString qual, column;
        if (item.size() == 1 && item.constFirst().sym("*"))
            for (const QString& table : std::as_const(r.tables))
                r.items.append({table, QStringLiteral("*")});
        else if (columnRef(item, i, &qual, &column) && (i == item.size() || item.at(i).is("as")))
            r.items.append({r.tableOf(qual), column});
        else
            r.items.append({QString(), QString()});
    }
    return r;
}

// The query that finds which rows of one table of a SELECT it reads: the SELECT's own FROM and
// WHERE, listing that table's key columns (qualified by `alias`). `why` says what keeps the watcher
// from asking (a union, a grouping, a limit: the rows it reads are not the rows its FROM and WHERE
// find), and is empty when the query can be asked.
struct RowsQuery
{
    QString sql;
    QVariantList values;
    QString why;
};

RowsQuery rowsQuery(const QString& sql, const Toks& t, const QVariantList& values, const QString& alias,
                    const QStringList& key)
{
    RowsQuery q;
    if (t.isEmpty() || !t.constFirst().is("select")) {
        q.why = QStringLiteral("not a plain SELECT");
        return q;
    }
    if (key.isEmpty()) {
        q.why = QStringLiteral("its table has no columns the watcher can read");
        return q;
    }
    const qsizetype from = findTop(t, 1, [](const Tok& k) { return k.is("from"); });
    if (from < 0) {
        q.why = QStringLiteral("no FROM");
        return q;
    }
    static const char* const beyond[] = {"union", "intersect", "except", "group", "having",
                                         "limit", "offset",    "fetch",  "window"};
    const qsizetype other = findTop(t, from + 1, [](const Tok& k) {
        return std::any_of(std::begin(beyond), std::end(beyond), [&k](const char* w) { return k.is(w); });
    });
    if (other >= 0) {
        q.why = QStringLiteral("a %1").arg(t.at(other).text.toUpper());
        return q;
    }
    const qsizetype end = findTop(t, from + 1, [](const Tok& k) { return k.is("order") || k.is("for"); });
    const qsizetype endPos = end < 0 ? sql.size() : t.at(end).pos;
    QStringList columns;
    for (const QString& k : key)
        columns << alias + QLatin1Char('.') + k;
    q.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QLatin1Char(' ') +
            sql.mid(t.at(from).pos, endPos - t.at(from).pos);
    for (qsizetype i = from; i < (end < 0 ? t.size() : end); ++i)
        if (t.at(i).kind == Tok::Mark)
            q.values << values.value(t.at(i).mark);
    return q;
}

// A statement that writes: an UPDATE, DELETE or upsert of stored rows, an INSERT that only adds
// rows, or one whose rows the watcher cannot tell.
struct Write
{
    enum Kind
    {
        None,
        Add, // an INSERT that reaches no stored row (plain, or ON CONFLICT DO NOTHING)
        Update,
        Delete,
        Upsert,
        Replace,
        Unreadable
    };
    Kind kind = None;
    QString why; // of an Unreadable statement
    QString table;
    QStringList
        setColumns;   // what an UPDATE sets, what an upsert's DO UPDATE sets, every column a REPLACE writes
    QString whereSql; // " WHERE ...", empty for every row
    QVariantList whereValues;
    QList<Eq> whereEqs;
    QStringList columns;        // of an insert, lower case
    QList<QVariantList> tuples; // an insert's rows
    QStringList conflictKeys;   // lower case

    static Write unreadable(const QString& table, const QString& why)
    {
        Write w;
        w.kind = Unreadable;
        w.table = table;
        w.why = why;
        return w;
    }
};

// The columns that `items` ("a = ...", "t.a = ...") set.
QStringList assigned(const QList<Toks>& items)
{
    QStringList out;
    for (const Toks& item : items) {
        qsizetype i = 0;
        QString qual, column;
        if (columnRef(item, i, &qual, &column))
            out << column;
    }
    return out;
}

// The index just past the parenthesis that closes the one at `open`.
qsizetype pastParens(const Toks& t, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < t.size(); ++i) {
        if (t.at(i).sym("("))
            ++depth;
        else if (t.at(i).sym(")") && --depth == 0)
            return i + 1;
    }
    return t.size();
}

// A plain table name at `i` (a word that is no keyword of the statement, not followed by a dot).
bool plainTableAt(const Toks& t, qsizetype i)
{
    static const QSet<QString> keywords{
        QStringLiteral("only"), QStringLiteral("or"),    QStringLiteral("from"),  QStringLiteral("into"),
        QStringLiteral("set"),  QStringLiteral("where"), QStringLiteral("using"), QStringLiteral("select")};
    return i < t.size() && t.at(i).kind == Tok::Word && !keywords.contains(t.at(i).text.toLower()) &&
           !t.value(i + 1).sym(".");
}

Write parseWrite(const QString& sql, const Toks& t, const QVariantList& values)
{
    Write w;
    if (t.isEmpty())
        return w;
    const auto whereOf = [&](qsizetype from) {
        const qsizetype where = findTop(t, from, [](const Tok& k) { return k.is("where"); });
        if (where < 0)
            return;
        qsizetype end = findTop(t, where + 1, [](const Tok& k) { return k.is("returning"); });
        const qsizetype endPos = end < 0 ? sql.size() : t.at(end).pos;
        if (end < 0)
            end = t.size();
        w.whereSql = QLatin1Char(' ') + sql.mid(t.at(where).pos, endPos - t.at(where).pos);
        for (qsizetype i = where; i < end; ++i)
            if (t.at(i).kind == Tok::Mark)
                w.whereValues << values.value(t.at(i).mark);
        w.whereEqs = equalities(t.mid(where + 1, end - where - 1), values);
    };
    if (t.at(0).is("update")) {
        if (!plainTableAt(t, 1) || !t.value(2).is("set"))
            return Write::unreadable(
                t.value(1).text,
                QStringLiteral("an UPDATE of no plain table (ONLY, OR, a schema or an alias)"));
        w.kind = Write::Update;
        w.table = t.at(1).text;
        qsizetype where = findTop(t, 3, [](const Tok& k) { return k.is("where") || k.is("returning"); });
        if (where < 0)
            where = t.size();
        const qsizetype from = findTop(t, 3, [](const Tok& k) { return k.is("from"); });
        if (from >= 0 && from < where)
            return Write::unreadable(w.table, QStringLiteral("an UPDATE ... FROM another table"));
        w.setColumns = assigned(splitTop(t.mid(3, where - 3), [](const Tok& k) { return k.sym(","); }));
        whereOf(3);
        return w;
    }
    if (t.at(0).is("delete")) {
        if (!t.value(1).is("from") || !plainTableAt(t, 2) ||
            !(t.size() == 3 || t.value(3).is("where") || t.value(3).is("returning")))
            return Write::unreadable(t.value(2).text,
                                     QStringLiteral("a DELETE of no plain table (ONLY, a schema, an alias or "
                                                    "USING another table)"));
        w.kind = Write::Delete;
        w.table = t.at(2).text;
        whereOf(3);
        return w;
    }
    qsizetype i = 1;
    bool replace = t.at(0).is("replace");
    if (replace) {
        // REPLACE INTO: SQLite's INSERT OR REPLACE.
    } else if (!t.at(0).is("insert")) {
        return Write::unreadable(QString(), QStringLiteral("not a statement the watcher reads"));
    } else if (t.value(i).is("or")) {
        replace = t.value(i + 1).is("replace");
        if (!replace && !t.value(i + 1).is("ignore"))
            return Write::unreadable(t.value(i + 3).text,
                                     QStringLiteral("an INSERT OR ") + t.value(i + 1).text.toUpper());
        i += 2;
    }
    if (!t.value(i).is("into") || !plainTableAt(t, i + 1))
        return Write::unreadable(t.value(i + 1).text, QStringLiteral("an INSERT into no plain table"));
    w.table = t.at(i + 1).text;
    i += 2;
    if (t.value(i).sym("(")) {
        const qsizetype j = pastParens(t, i);
        for (const Toks& c : splitTop(t.mid(i + 1, j - i - 2), [](const Tok& k) { return k.sym(","); }))
            if (!c.isEmpty())
                w.columns << c.constFirst().text.toLower();
        i = j;
    }
    // Where its rows come from: VALUES tuples (read), or a query or DEFAULT VALUES (not read).
    const qsizetype conflict = findTop(t, i, [](const Tok& k) { return k.is("on"); });
    const bool conflicts = conflict >= 0 && t.value(conflict + 1).is("conflict");
    const bool ignored = t.value(1).is("or") && t.value(2).is("ignore");
    const bool doesNothing =
        conflicts && findTop(t, conflict + 2, [](const Tok& k) { return k.is("do"); }) >= 0 &&
        t.value(findTop(t, conflict + 2, [](const Tok& k) { return k.is("do"); }) + 1).is("nothing");
    if (t.value(i).is("values") && !w.columns.isEmpty()) {
        ++i;
        while (i < t.size() && t.at(i).sym("(")) {
            const qsizetype k = pastParens(t, i);
            QVariantList row;
            for (const Toks& v : splitTop(t.mid(i + 1, k - i - 2), [](const Tok& x) { return x.sym(","); }))
                row << (v.size() == 1 && v.constFirst().value() ? valueOf(v.constFirst(), values)
                                                                : QVariant());
            w.tuples << row;
            i = k;
            if (i < t.size() && t.at(i).sym(","))
                ++i;
        }
    } else if (replace || (conflicts && !doesNothing)) {
        return Write::unreadable(w.table,
                                 QStringLiteral("an INSERT that may replace stored rows with rows "
                                                "the watcher cannot read (a query, no column list)"));
    }
    if (replace) {
        w.kind = Write::Replace;
        w.setColumns = w.columns;
        return w;
    }
    if (ignored || !conflicts || doesNothing) {
        w.kind = Write::Add;
        return w;
    }
    i = conflict + 2;
    if (!t.value(i).sym("("))
        return Write::unreadable(w.table, QStringLiteral("an upsert whose conflict key is not named"));
    const qsizetype keysEnd = pastParens(t, i);
    for (qsizetype k = i + 1; k < keysEnd - 1; ++k)
        if (t.at(k).kind == Tok::Word)
            w.conflictKeys << t.at(k).text.toLower();
    if (!(t.value(keysEnd).is("do") && t.value(keysEnd + 1).is("update") && t.value(keysEnd + 2).is("set")))
        return Write::unreadable(w.table, QStringLiteral("an upsert the watcher cannot read (a WHERE on its "
                                                         "conflict target)"));
    w.kind = Write::Upsert;
    qsizetype setEnd =
        findTop(t, keysEnd + 3, [](const Tok& k) { return k.is("where") || k.is("returning"); });
    if (setEnd < 0)
        setEnd = t.size();
    w.setColumns =
        assigned(splitTop(t.mid(keysEnd + 3, setEnd - keysEnd - 3), [](const Tok& x) { return x.sym(","); }));
    return w;
}

// What a statement is to the watcher.
struct Statement
{
    enum Kind
    {
        Other, // empty
        Control,
        Read,
        Writes,
    };
    Kind kind = Other;
    Toks read; // of a Read: the SELECT (after a WITH's common tables)
    Write write;
};

Statement classify(const QString& sql, const Toks& t, const QVariantList& values)
{
    Statement s;
    if (t.isEmpty())
        return s;
    const Tok& first = t.constFirst();
    for (const char* control : {"begin", "start", "commit", "end", "rollback", "savepoint", "release"})
        if (first.is(control)) {
            s.kind = Statement::Control;
            return s;
        }
    if (first.is("select")) {
        s.kind = Statement::Read;
        s.read = t;
        return s;
    }
    if (first.is("with")) {
        // WITH [RECURSIVE] name [(columns)] AS [[NOT] MATERIALIZED] (query) [, ...] statement
        qsizetype i = t.value(1).is("recursive") ? 2 : 1;
        bool writes = false;
        while (i < t.size()) {
            ++i; // the name
            if (t.value(i).sym("("))
                i = pastParens(t, i);
            if (!t.value(i).is("as"))
                break;
            ++i;
            if (t.value(i).is("not"))
                ++i;
            if (t.value(i).is("materialized"))
                ++i;
            if (!t.value(i).sym("("))
                break;
            const Tok body = t.value(i + 1);
            writes = writes || body.is("insert") || body.is("update") || body.is("delete");
            i = pastParens(t, i);
            if (!t.value(i).sym(","))
                break;
            ++i;
        }
        if (!writes && t.value(i).is("select")) {
            s.kind = Statement::Read;
            s.read = t.mid(i);
            return s;
        }
        s.kind = Statement::Writes;
        QString table;
        for (qsizetype k = 0; k + 1 < t.size() && table.isEmpty(); ++k)
            if (t.at(k).is("update"))
                table = t.at(k + 1).text;
            else if ((t.at(k).is("from") && t.value(k - 1).is("delete")) || t.at(k).is("into"))
                table = t.at(k + 1).text;
        s.write = Write::unreadable(table, QStringLiteral("a WITH that writes"));
        return s;
    }
    s.kind = Statement::Writes;
    s.write = parseWrite(sql, t, values);
    return s;
}

// ---- values and rows ----------------------------------------------------------------------------

// Two values of a key: texts trimmed and without regard to case, numbers by value, dates by day.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto dated = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
    };
    if (dated(a) || dated(b))
        return toDate(a) == toDate(b);
    bool okA = false, okB = false;
    const double x = a.toString().trimmed().toDouble(&okA);
    const double y = b.toString().trimmed().toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString().trimmed().compare(b.toString().trimmed(), Qt::CaseInsensitive) == 0;
}

using Row = QHash<QString, QVariant>; // lower-case column -> value

bool isStamp(const QString& column)
{
    const QString c = column.toLower();
    return c.contains(QLatin1String("userid")) || c.startsWith(QLatin1String("dlast_upd"));
}

QString folded(const QString& sql)
{
    QString s = sql.simplified();
    if (s.size() > 220)
        s = s.left(217) + QStringLiteral("...");
    return s;
}

// Whether `row` meets every equality of `eqs`.
bool meets(const QList<Eq>& eqs, const Row& row)
{
    for (const Eq& e : eqs) {
        const auto it = row.constFind(e.column);
        if (it == row.constEnd())
            return false;
        bool any = false;
        for (const QVariant& v : e.values)
            any = any || sameKey(*it, v);
        if (!any)
            return false;
    }
    return true;
}

// A row by its key, as "column = value, ..." in the key's order.
QString keyText(const QStringList& key, const Row& row)
{
    QStringList parts;
    for (const QString& k : key) {
        const QVariant v = row.value(k);
        parts << k + QStringLiteral(" = ") + (v.isNull() ? QStringLiteral("NULL") : v.toString().trimmed());
    }
    return parts.join(QStringLiteral(", "));
}

// What one check holds of one table: the rows its own query finds, asked of the database in the
// check's transaction by their key (so every form of its WHERE and its joins holds exactly the
// rows the check compares), and the columns it compares.
struct Cover
{
    QString table;
    QStringList key; // the table's primary key, lower case
    QList<Eq> eqs;   // the check's plain equalities of the table: the columns that find its rows
    QSet<QString> compared;
    bool everyColumn = false; // no row was read: a stored row now is refused whatever it holds
    RowsQuery rows;           // the keys of the rows it holds
    QSet<QString> held;       // those keys as the check ran (keyText)
};

// ---- what a statement writes, as the server checks its rights ------------------------------------

QStringList lowered(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << c.toLower();
    return out;
}

// What the write `w` writes, appended to `out`.
void appendRightUse(QList<WriteWatcher::RightUse>* out, const QString& sql, const Write& w)
{
    const QString table = w.table.toLower();
    switch (w.kind) {
    case Write::None:
        return;
    case Write::Add:
    case Write::Upsert:
    case Write::Replace:
        out->append({table, QStringLiteral("INSERT"),
                     w.columns.isEmpty() ? QStringList{QStringLiteral("*")} : lowered(w.columns),
                     folded(sql)});
        if (w.kind != Write::Add)
            out->append({table, QStringLiteral("UPDATE"), lowered(w.setColumns), folded(sql)});
        return;
    case Write::Update:
        out->append({table, QStringLiteral("UPDATE"), lowered(w.setColumns), folded(sql)});
        return;
    case Write::Delete:
        out->append({table, QStringLiteral("DELETE"), {}, folded(sql)});
        return;
    case Write::Unreadable: {
        // Only a statement that writes rows needs a right to write them; a table lock, the right of
        // the mode it takes (the program's locks need one to write).
        const Toks t = tokenize(sql);
        if (t.value(0).is("lock")) {
            const qsizetype at = t.value(1).is("table") ? 2 : 1;
            out->append({t.value(at).text.toLower(), QStringLiteral("LOCK"), {}, folded(sql)});
            return;
        }
        for (const char* writes :
             {"insert", "update", "delete", "with", "merge", "copy", "truncate", "replace"})
            if (t.value(0).is(writes)) {
                out->append({table, QString(), {}, folded(sql)});
                return;
            }
        return;
    }
    }
}

// The tables whose rows the read `t` locks (FOR UPDATE, FOR NO KEY UPDATE, FOR SHARE, FOR KEY
// SHARE, of the tables it names after OF or of every table it reads), appended to `out`.
void appendLocked(QList<WriteWatcher::RightUse>* out, const QString& sql, const Toks& t)
{
    const qsizetype f = findTop(t, 0, [](const Tok& k) { return k.is("for"); });
    if (f < 0)
        return;
    qsizetype i = f + 1;
    if (t.value(i).is("no") || t.value(i).is("key"))
        ++i;
    if (t.value(i).is("key"))
        ++i;
    if (!t.value(i).is("update") && !t.value(i).is("share"))
        return;
    const Read r = parseRead(t, {});
    QStringList tables;
    if (t.value(i + 1).is("of")) {
        for (qsizetype k = i + 2; k < t.size() && t.at(k).kind != Tok::Sym; k += 2)
            tables << r.aliases.value(t.at(k).text.toLower(), t.at(k).text.toLower());
    } else {
        tables = r.tables;
    }
    tables.removeDuplicates();
    for (const QString& table : std::as_const(tables))
        out->append({table, QStringLiteral("LOCK"), {}, folded(sql)});
}

} // namespace

QList<WriteWatcher::RightUse> WriteWatcher::rightsUsedBy(const QString& sql, const QVariantList& values)
{
    const Toks t = tokenize(sql);
    const Statement st = classify(sql, t, values);
    QList<RightUse> out;
    if (st.kind == Statement::Read)
        appendLocked(&out, sql, st.read);
    else if (st.kind == Statement::Writes)
        appendRightUse(&out, sql, st.write);
    return out;
}

// ---- the watcher ----------------------------------------------------------------------------------

struct WriteWatcher::Impl
{
    Connection& cn;
    QString window;
    QString path;
    bool inClick = false;
    bool busy = false;   // reading the rows of a write: its own statements are not watched
    QList<Cover> covers; // of the current transaction, in order
    // Reads of the click (inside its transactions or not) since it began or its last transaction
    // ended; the reads before are what the window shows.
    struct ClickRead
    {
        Read read;
        QString sql;
        QVariantList values;
        bool inTransaction = false;
    };
    QList<ClickRead> clickReads;
    QList<Read> shownReads;
    // The reads the checks that have started make themselves: a text each contains (a record's) or
    // starts with (a set's).
    QStringList checkReadsDue;
    QHash<QString, QStringList> primaryKeys; // by lower-case table
    QHash<QString, QStringList> rowKeys;     // by lower-case table
    QList<Finding> findings;
    QStringList storedWrites;
    QStringList unreachedWrites;
    QStringList writes;
    QList<Written> written;
    QList<RightUse> rightsUsed;
    QSet<QString> seen; // findings already made, as text

    static thread_local Impl* active;

    explicit Impl(Connection& c) : cn(c) {}

    void find(const QString& table, const QString& statement, const QString& why)
    {
        Finding f{window, path, table.toLower(), folded(statement), why, statement.simplified()};
        if (seen.contains(f.text()))
            return;
        seen.insert(f.text());
        findings << f;
    }

    bool isOutermostEnd(const Toks& t) const
    {
        if (t.constFirst().is("commit") || t.constFirst().is("end"))
            return cn.transactionDepth() <= 1;
        return t.constFirst().is("rollback") && !t.value(1).is("to") && cn.transactionDepth() <= 1;
    }

    // Whether `sql` is the read of a check that has started (and no longer due).
    bool isCheckRead(const QString& sql)
    {
        const QString text = sql.simplified();
        for (qsizetype i = 0; i < checkReadsDue.size(); ++i)
            if (text.contains(checkReadsDue.at(i), Qt::CaseInsensitive)) {
                checkReadsDue.removeAt(i);
                return true;
            }
        return false;
    }

    void statement(const QString& sql, const QVariantList& values)
    {
        if (busy)
            return;
        const Toks t = tokenize(sql);
        const Statement st = classify(sql, t, values);
        switch (st.kind) {
        case Statement::Other:
            return;
        case Statement::Control:
            if (t.constFirst().is("begin") && cn.transactionDepth() == 0) {
                covers.clear();
                checkReadsDue.clear();
            } else if (isOutermostEnd(t)) {
                // What the click read before its transaction ended is what the window shows now.
                covers.clear();
                checkReadsDue.clear();
                for (const ClickRead& r : std::as_const(clickReads))
                    shownReads << r.read;
                clickReads.clear();
            }
            return;
        case Statement::Read:
            if (inClick)
                appendLocked(&rightsUsed, sql, st.read);
            if (isCheckRead(sql))
                return;
            if (inClick)
                clickReads.append({parseRead(st.read, values), sql, values, cn.transactionDepth() > 0});
            else
                shownReads << parseRead(st.read, values);
            return;
        case Statement::Writes:
            if (inClick) {
                if (st.write.kind != Write::None)
                    writes << st.write.table.toLower() + QStringLiteral(": ") + folded(sql);
                appendRightUse(&rightsUsed, sql, st.write);
                write(sql, st.write);
            }
            return;
        }
    }

    // The stored rows `w` reaches, read now in its transaction, and the rows of an upsert that find
    // none (by their index among its rows); false (with a finding) when they cannot be read.
    bool rowsOf(const Write& w, const QString& sql, QList<Row>* rows, QList<qsizetype>* fresh)
    {
        QList<std::pair<QString, QVariantList>> reads;
        if (w.kind == Write::Update || w.kind == Write::Delete) {
            reads.append({QStringLiteral("SELECT * FROM ") + w.table + w.whereSql, w.whereValues});
        } else {
            QStringList keys = w.conflictKeys;
            if (w.kind == Write::Replace)
                keys = primaryKey(w.table);
            QStringList where;
            QList<qsizetype> at;
            for (const QString& k : keys) {
                where << k + QStringLiteral(" = ?");
                at << w.columns.indexOf(k);
            }
            if (keys.isEmpty() || at.contains(-1)) {
                find(w.table, sql, QStringLiteral("its conflict key is not among the columns it inserts"));
                return false;
            }
            for (const QVariantList& tuple : w.tuples) {
                QVariantList v;
                for (qsizetype i : at)
                    v << tuple.value(i);
                reads.append({QStringLiteral("SELECT * FROM %1 WHERE %2")
                                  .arg(w.table, where.join(QStringLiteral(" AND "))),
                              v});
            }
        }
        busy = true;
        for (qsizetype r = 0; r < reads.size(); ++r) {
            const auto& [select, values] = reads.at(r);
            QSqlQuery q(cn.database());
            DbError e;
            if (!cn.exec(q, select, values, &e)) {
                busy = false;
                find(w.table, sql,
                     QStringLiteral("the watcher could not read the rows it writes: ") + e.message());
                return false;
            }
            bool any = false;
            while (q.next()) {
                Row row;
                const QSqlRecord rec = q.record();
                for (int i = 0; i < rec.count(); ++i)
                    row.insert(rec.fieldName(i).toLower(), q.value(i));
                rows->append(row);
                any = true;
            }
            if (!any && w.kind != Write::Update && w.kind != Write::Delete)
                fresh->append(r);
        }
        busy = false;
        return true;
    }

    // What tells the rows of `table` apart: its primary key, or every column of a table without one.
    QStringList rowKey(const QString& table)
    {
        const QString key = table.toLower();
        if (!rowKeys.contains(key)) {
            QStringList columns = primaryKey(table);
            if (columns.isEmpty()) {
                busy = true;
                const auto info = tableInfo(cn, table);
                busy = false;
                for (const QString& c : info ? info->columns : QStringList())
                    columns << c.toLower();
            }
            rowKeys.insert(key, columns);
        }
        return rowKeys.value(key);
    }

    QStringList primaryKey(const QString& table)
    {
        const QString key = table.toLower();
        if (!primaryKeys.contains(key)) {
            busy = true;
            const auto info = tableInfo(cn, table);
            busy = false;
            QStringList columns;
            for (const QString& c : info ? info->primaryKey : QStringList())
                columns << c.toLower();
            primaryKeys.insert(key, columns);
        }
        return primaryKeys.value(key);
    }

    // The keys of the rows `q` finds, asked now in the watched connection's transaction; false
    // (with `error`) when the database refused it, which leaves the transaction as it was.
    bool keysOf(const RowsQuery& q, const QStringList& key, QSet<QString>* keys, QString* error)
    {
        busy = true;
        // A refused statement would end PostgreSQL's transaction: it is asked under a savepoint.
        const bool guarded = cn.engine() == Engine::PostgreSQL && cn.transactionDepth() > 0;
        if (guarded)
            cn.exec(QStringLiteral("SAVEPOINT vek_write_watcher"));
        QSqlQuery query(cn.database());
        DbError e;
        const bool ran = cn.exec(query, q.sql, q.values, &e);
        while (ran && query.next()) {
            Row row;
            for (int i = 0; i < key.size(); ++i)
                row.insert(key.at(i), query.value(i));
            // The outer side of a join finds no row of this table.
            if (std::any_of(row.cbegin(), row.cend(), [](const QVariant& v) { return !v.isNull(); }))
                keys->insert(keyText(key, row));
        }
        query.finish();
        if (guarded)
            cn.exec(ran ? QStringLiteral("RELEASE SAVEPOINT vek_write_watcher")
                        : QStringLiteral("ROLLBACK TO SAVEPOINT vek_write_watcher"));
        busy = false;
        if (!ran)
            *error = e.message();
        return ran;
    }

    // The columns of `row` (of `table`) that the window showed: those a read before the click
    // listed of the table by name, where that read holds the row.
    QSet<QString> shownOf(const QString& table, const Row& row) const
    {
        QSet<QString> shown;
        for (const Read& r : shownReads) {
            if (!r.tables.contains(table) || !meets(r.eqsOf(table), row))
                continue;
            for (const auto& [t, column] : r.items) {
                if (t != table || column.isEmpty())
                    continue;
                // A read of every column ("*") names none the window shows.
                if (column != QLatin1String("*") && row.contains(column))
                    shown.insert(column);
            }
        }
        return shown;
    }

    // Whether the check `c` holds `row`: a row its query found as it ran, or finds now (a row the
    // click itself stored after the check). `now` keeps the second answer for one write.
    bool holds(const Cover& c, const Row& row, QHash<qsizetype, QSet<QString>>* now, qsizetype index)
    {
        const QString key = keyText(c.key, row);
        if (c.held.contains(key))
            return true;
        if (!now->contains(index)) {
            QSet<QString> keys;
            QString error;
            if (!keysOf(c.rows, c.key, &keys, &error))
                find(c.table, c.rows.sql,
                     QStringLiteral("the watcher could not read the rows the check holds: ") + error);
            now->insert(index, keys);
        }
        return now->value(index).contains(key);
    }

    // The row `tuple` of an insert adds, by the columns it names.
    static Row addedRow(const Write& w, const QVariantList& tuple)
    {
        Row row;
        for (qsizetype i = 0; i < w.columns.size(); ++i)
            row.insert(w.columns.at(i), tuple.value(i));
        return row;
    }

    void write(const QString& sql, const Write& w)
    {
        if (w.kind == Write::None)
            return;
        if (w.kind == Write::Add) {
            Written added{w.table.toLower(), folded(sql), {}, {}, {}};
            for (const QVariantList& tuple : w.tuples)
                added.added << addedRow(w, tuple);
            written << added;
            return;
        }
        if (w.kind == Write::Unreadable) {
            find(w.table, sql,
                 QStringLiteral("a statement the watcher cannot read (%1): the stored rows it may write are "
                                "not known, so no check can be seen to hold them")
                     .arg(w.why));
            return;
        }
        QList<Row> rows;
        QList<qsizetype> fresh;
        if (!rowsOf(w, sql, &rows, &fresh))
            return;
        Written done{w.table.toLower(), folded(sql), {}, {}, {}};
        (w.kind == Write::Delete ? done.deleted : done.updated) = rows;
        for (qsizetype i : std::as_const(fresh))
            done.added << addedRow(w, w.tuples.value(i));
        written << done;
        if (rows.isEmpty()) {
            if (w.kind == Write::Update || w.kind == Write::Delete)
                unreachedWrites << w.table.toLower() + QStringLiteral(": ") + folded(sql);
            return;
        }
        storedWrites << w.table.toLower() + QStringLiteral(": ") + folded(sql);
        const QString table = w.table.toLower();
        if (cn.transactionDepth() == 0) {
            find(
                table, sql,
                QStringLiteral("writes a stored row outside a transaction, where no as-read check can hold"));
            return;
        }
        QStringList wanted;
        for (const QString& c : w.setColumns)
            if (!isStamp(c) && !w.conflictKeys.contains(c.toLower()))
                wanted << c.toLower();
        const QStringList primary = primaryKey(table);
        QHash<qsizetype, QSet<QString>> heldNow;
        // One finding of each kind per statement, naming the first row it concerns.
        bool uncovered = false, uncompared = false;
        for (const Row& row : std::as_const(rows)) {
            QSet<QString> compared, keys(primary.cbegin(), primary.cend());
            bool any = false, every = false;
            for (qsizetype i = 0; i < covers.size(); ++i) {
                const Cover& c = covers.at(i);
                if (c.table != table || !holds(c, row, &heldNow, i))
                    continue;
                any = true;
                every = every || c.everyColumn;
                compared.unite(c.compared);
                for (const Eq& e : c.eqs)
                    keys.insert(e.column);
            }
            const QString named = keyText(rowKey(table), row);
            if (!any) {
                if (std::exchange(uncovered, true))
                    continue;
                find(table, sql,
                     QStringLiteral(
                         "reaches a stored row of %1 (%2) that no as-read check of its transaction holds")
                         .arg(w.table, named));
                continue;
            }
            if (every)
                continue;
            QStringList missing;
            if (w.kind == Write::Delete) {
                // A delete removes the row the clerk saw: its check compares what the window showed
                // of it, not only the key that finds it.
                QSet<QString> shown = shownOf(table, row);
                QSet<QString> beyondKey;
                for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                    if (!keys.contains(it.key()) && !isStamp(it.key()))
                        beyondKey.insert(it.key());
                if (!compared.intersects(beyondKey)) {
                    if (!std::exchange(uncompared, true))
                        find(table, sql,
                             QStringLiteral(
                                 "deletes a stored row of %1 (%2) whose as-read check compares only "
                                 "its key, not what the window showed of it")
                                 .arg(w.table, named));
                    continue;
                }
                for (const QString& c : std::as_const(shown))
                    if (beyondKey.contains(c) && !compared.contains(c))
                        missing << c;
                std::sort(missing.begin(), missing.end());
                if (!missing.isEmpty() && !std::exchange(uncompared, true))
                    find(table, sql,
                         QStringLiteral("deletes a stored row of %1 (%2) whose as-read check did not compare "
                                        "%3, which the window showed of it")
                             .arg(w.table, named, missing.join(QStringLiteral(", "))));
                continue;
            }
            for (const QString& c : std::as_const(wanted))
                if (!compared.contains(c))
                    missing << c;
            if (!missing.isEmpty() && !std::exchange(uncompared, true))
                find(table, sql,
                     QStringLiteral("sets %1, which the as-read check of that row did not compare: a stored "
                                    "row of %2 (%3)")
                         .arg(missing.join(QStringLiteral(", ")), w.table, named));
        }
    }

    // The covers of the check whose query is `select` (of `values`), one for each table it reads;
    // a check the watcher cannot read is a finding, and holds nothing.
    QList<Cover> coversOf(const QString& select, const QVariantList& values)
    {
        const Toks t = tokenize(select);
        const Read r = parseRead(t, values);
        QList<Cover> out;
        if (r.from.isEmpty())
            find(QString(), select,
                 QStringLiteral("a check the watcher cannot read (no table it reads): the rows it holds are "
                                "not known"));
        for (const auto& [table, alias] : r.from) {
            Cover c;
            c.table = table;
            c.key = rowKey(table);
            c.eqs = r.eqsOf(table);
            c.rows = rowsQuery(select, t, values, alias, c.key);
            QString error;
            if (c.rows.why.isEmpty() && !keysOf(c.rows, c.key, &c.held, &error))
                c.rows.why = QStringLiteral("the database refused the query of its rows: ") + error;
            if (!c.rows.why.isEmpty()) {
                find(table, select,
                     QStringLiteral("a check the watcher cannot read (%1): the rows of %2 it holds are not "
                                    "known")
                         .arg(c.rows.why, table));
                continue;
            }
            out << c;
        }
        return out;
    }

    // A check as it starts: what it holds, and whether it holds a read the click made again
    // (outside the save's transaction or inside it).
    void check(const ReadCheckNotice& n)
    {
        if (n.connection != &cn)
            return;
        QList<Cover> added;
        if (n.record) {
            added =
                coversOf(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(n.record->table, n.record->where),
                         n.record->values);
            for (Cover& c : added) {
                for (auto it = n.read->values.constBegin(); it != n.read->values.constEnd(); ++it)
                    c.compared.insert(it.key().toLower());
                c.everyColumn = !n.read->found;
            }
            checkReadsDue
                << QStringLiteral(" FROM %1 WHERE %2").arg(n.record->table, n.record->where).simplified();
        } else {
            const Read r = parseRead(tokenize(n.set->select), n.set->values);
            added = coversOf(n.set->select, n.set->values);
            for (Cover& c : added) {
                for (int i = 0; i < n.set->compared && i < r.items.size(); ++i)
                    if (r.items.at(i).first == c.table && !r.items.at(i).second.isEmpty())
                        c.compared.insert(r.items.at(i).second);
                c.everyColumn = n.setRead->rows.isEmpty();
            }
            checkReadsDue << n.set->select.simplified();
        }
        for (const Cover& c : std::as_const(added)) {
            covers << c;
            if (c.everyColumn)
                continue;
            QSet<QString> beyondKey = c.compared;
            for (const Eq& e : c.eqs)
                beyondKey.remove(e.column);
            for (const QString& k : c.key)
                beyondKey.remove(k);
            for (const ClickRead& r : std::as_const(clickReads))
                reReadOf(c, beyondKey, r);
        }
    }

    // A finding when the click's read `r` read values of rows the check `c` holds that the check
    // then compares: outside the save's transaction any of them; inside it (where a save also reads
    // what it decides on) every one the check compares beyond its key. The rows the read found are
    // asked of the database by the read's own FROM and WHERE, whatever their form; a read whose
    // rows cannot be asked is taken as reading the check's.
    void reReadOf(const Cover& c, const QSet<QString>& beyondKey, const ClickRead& r)
    {
        const Read& read = r.read;
        if (!read.tables.contains(c.table))
            return;
        QSet<QString> listed;
        bool every = false;
        for (const auto& [table, column] : read.items)
            if (table == c.table) {
                every = every || column == QLatin1String("*");
                listed.insert(column);
            }
        const bool values = every || (r.inTransaction ? !beyondKey.isEmpty() && listed.contains(beyondKey)
                                                      : listed.intersects(c.compared));
        if (!values)
            return;
        const Toks t = tokenize(r.sql);
        QString again;
        QString unknown;
        for (const auto& [table, alias] : read.from) {
            if (table != c.table || !again.isEmpty())
                continue;
            const RowsQuery q = rowsQuery(r.sql, t, r.values, alias, c.key);
            QSet<QString> found;
            QString error;
            if (!q.why.isEmpty() || !keysOf(q, c.key, &found, &error)) {
                unknown = q.why.isEmpty() ? error : q.why;
                continue;
            }
            for (const QString& k : std::as_const(found))
                if (c.held.contains(k)) {
                    again = k;
                    break;
                }
        }
        if (again.isEmpty() && unknown.isEmpty())
            return;
        const QString when = r.inTransaction ? QStringLiteral("inside the save's transaction")
                                             : QStringLiteral("before the save's transaction");
        if (!again.isEmpty())
            find(c.table, r.sql,
                 QStringLiteral("the as-read check of %1 (%2) compares a read the click made again %3, not "
                                "what the window showed")
                     .arg(c.table, again, when));
        else
            find(c.table, r.sql,
                 QStringLiteral("the as-read check of %1 may compare a read the click made again %2 (the "
                                "watcher cannot tell its rows: %3), not what the window showed")
                     .arg(c.table, when, unknown));
    }

    static void notice(const ReadCheckNotice& n)
    {
        if (active)
            active->check(n);
    }
};

thread_local WriteWatcher::Impl* WriteWatcher::Impl::active = nullptr;

QString WriteWatcher::Finding::text() const
{
    return QStringLiteral("%1, %2: %3: %4").arg(window, path, statement, why);
}

WriteWatcher::WriteWatcher(Connection& connection) : d(std::make_unique<Impl>(connection))
{
    Impl::active = d.get();
    setReadCheckWatcher(&Impl::notice);
    Impl* impl = d.get();
    connection.setStatementWatcher(
        [impl](const QString& sql, const QVariantList& values) { impl->statement(sql, values); });
}

WriteWatcher::~WriteWatcher()
{
    d->cn.setStatementWatcher({});
    setReadCheckWatcher(nullptr);
    Impl::active = nullptr;
}

void WriteWatcher::begin(const QString& window, const QString& path)
{
    d->window = window;
    d->path = path;
    d->inClick = true;
    d->clickReads.clear();
    d->storedWrites.clear();
    d->unreachedWrites.clear();
    d->writes.clear();
    d->written.clear();
}

void WriteWatcher::end()
{
    d->inClick = false;
    for (const Impl::ClickRead& r : std::as_const(d->clickReads))
        d->shownReads << r.read;
    d->clickReads.clear();
    d->window.clear();
    d->path.clear();
}

const QList<WriteWatcher::Finding>& WriteWatcher::findings() const
{
    return d->findings;
}

const QStringList& WriteWatcher::storedWrites() const
{
    return d->storedWrites;
}

const QStringList& WriteWatcher::unreachedWrites() const
{
    return d->unreachedWrites;
}

const QStringList& WriteWatcher::writes() const
{
    return d->writes;
}

const QList<WriteWatcher::Written>& WriteWatcher::written() const
{
    return d->written;
}

const QList<WriteWatcher::RightUse>& WriteWatcher::rightsUsed() const
{
    return d->rightsUsed;
}

bool WriteWatcher::sameValue(const QVariant& a, const QVariant& b)
{
    return sameKey(a, b);
}

} // namespace vek::test
