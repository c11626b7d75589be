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

Read parseRead(const QString& sql, const QVariantList& values)
{
    Read r;
    const Toks t = tokenize(sql);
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
            ++i;
            if (i < fromEnd && t.at(i).is("as"))
                ++i;
            if (i < fromEnd && t.at(i).kind == Tok::Word && !isClauseWord(t.at(i)))
                r.aliases.insert(t.at(i++).text.toLower(), table);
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

// An UPDATE, DELETE or upsert of stored rows.
struct Write
{
    enum Kind
    {
        None,
        Update,
        Delete,
        Upsert,
        Replace
    };
    Kind kind = None;
    QString table;
    QStringList
        setColumns;   // what an UPDATE sets, what an upsert's DO UPDATE sets, every column a REPLACE writes
    QString whereSql; // " WHERE ...", empty for every row
    QVariantList whereValues;
    QList<Eq> whereEqs;
    QStringList columns;        // of an insert, lower case
    QList<QVariantList> tuples; // an insert's rows
    QStringList conflictKeys;   // lower case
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

Write parseWrite(const QString& sql, const QVariantList& values)
{
    Write w;
    const Toks t = tokenize(sql);
    if (t.size() < 3)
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
        w.kind = Write::Update;
        w.table = t.at(1).text;
        const qsizetype set = findTop(t, 2, [](const Tok& k) { return k.is("set"); });
        if (set < 0)
            return Write();
        qsizetype where = findTop(t, set + 1, [](const Tok& k) { return k.is("where"); });
        if (where < 0)
            where = t.size();
        w.setColumns =
            assigned(splitTop(t.mid(set + 1, where - set - 1), [](const Tok& k) { return k.sym(","); }));
        whereOf(set + 1);
        return w;
    }
    if (t.at(0).is("delete") && t.at(1).is("from")) {
        w.kind = Write::Delete;
        w.table = t.at(2).text;
        whereOf(3);
        return w;
    }
    if (!t.at(0).is("insert"))
        return w;
    qsizetype i = 1;
    bool replace = false;
    if (t.at(i).is("or")) {
        replace = t.value(i + 1).is("replace");
        i += 2;
    }
    if (!t.value(i).is("into") || t.value(i + 2).text != QLatin1String("("))
        return w;
    w.table = t.at(i + 1).text;
    qsizetype j = i + 3; // the parenthesis that closes the column list
    for (int depth = 0; j < t.size(); ++j) {
        if (t.at(j).sym("("))
            ++depth;
        else if (t.at(j).sym(")") && depth-- == 0)
            break;
    }
    for (const Toks& c : splitTop(t.mid(i + 3, j - i - 3), [](const Tok& k) { return k.sym(","); }))
        if (!c.isEmpty())
            w.columns << c.constFirst().text.toLower();
    i = j + 1;
    if (!t.value(i).is("values"))
        return Write();
    ++i;
    // The rows: ( ... ), ( ... ) up to the ON CONFLICT clause (or the end).
    while (i < t.size() && t.at(i).sym("(")) {
        qsizetype k = i + 1;
        for (int depth = 0; k < t.size(); ++k) {
            if (t.at(k).sym("("))
                ++depth;
            else if (t.at(k).sym(")") && depth-- == 0)
                break;
        }
        QVariantList row;
        for (const Toks& v : splitTop(t.mid(i + 1, k - i - 1), [](const Tok& x) { return x.sym(","); }))
            row << (v.size() == 1 && v.constFirst().value() ? valueOf(v.constFirst(), values) : QVariant());
        w.tuples << row;
        i = k + 1;
        if (i < t.size() && t.at(i).sym(","))
            ++i;
    }
    if (replace) {
        w.kind = Write::Replace;
        w.setColumns = w.columns;
        return w;
    }
    if (!(t.value(i).is("on") && t.value(i + 1).is("conflict") && t.value(i + 2).sym("(")))
        return Write();
    qsizetype k = i + 3;
    while (k < t.size() && !t.at(k).sym(")")) {
        if (t.at(k).kind == Tok::Word)
            w.conflictKeys << t.at(k).text.toLower();
        ++k;
    }
    if (!(t.value(k + 1).is("do") && t.value(k + 2).is("update") && t.value(k + 3).is("set")))
        return Write();
    w.kind = Write::Upsert;
    w.setColumns = assigned(splitTop(t.mid(k + 4), [](const Tok& x) { return x.sym(","); }));
    return w;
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

// What one check covers of one table.
struct Cover
{
    QString table;
    QList<Eq> eqs; // the rows it holds; none: every row of the table (a set filtered by a joined table)
    QSet<QString> compared;
    bool everyColumn = false; // no row was read: a stored row now is refused whatever it holds

    bool holds(const Row& row) const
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
};

QString eqText(const QList<Eq>& eqs)
{
    QStringList parts;
    for (const Eq& e : eqs) {
        QStringList vs;
        for (const QVariant& v : e.values)
            vs << (v.isNull() ? QStringLiteral("NULL") : v.toString().trimmed());
        parts << e.column + QStringLiteral(" = ") + vs.join(QLatin1Char('|'));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// ---- the watcher ----------------------------------------------------------------------------------

struct WriteWatcher::Impl
{
    Connection& cn;
    QString window;
    QString path;
    bool inClick = false;
    bool busy = false;   // reading the rows of a write: its own statements are not watched
    QList<Cover> covers; // of the current transaction, in order
    QList<std::pair<Read, QString>> clickReads; // outside a transaction, since the click
    QHash<QString, QStringList> primaryKeys;    // by lower-case table
    QList<Finding> findings;
    QStringList storedWrites;
    QSet<QString> seen; // findings already made, as text

    static thread_local Impl* active;

    explicit Impl(Connection& c) : cn(c) {}

    void find(const QString& table, const QString& statement, const QString& why)
    {
        Finding f{window, path, table.toLower(), folded(statement), why};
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

    void statement(const QString& sql, const QVariantList& values)
    {
        if (busy)
            return;
        const Toks head = tokenize(sql.left(40));
        if (head.isEmpty())
            return;
        const Tok& first = head.constFirst();
        if (first.is("begin") && cn.transactionDepth() == 0) {
            covers.clear();
            return;
        }
        if (isOutermostEnd(head)) {
            covers.clear();
            clickReads.clear();
            return;
        }
        if (first.is("select") || first.is("with")) {
            if (inClick && cn.transactionDepth() == 0)
                clickReads.append({parseRead(sql, values), sql});
            return;
        }
        if (inClick && (first.is("update") || first.is("delete") || first.is("insert")))
            write(sql, values);
    }

    // The stored rows `w` reaches, read now in its transaction; false (with a finding) when they
    // cannot be read.
    bool rowsOf(const Write& w, const QString& sql, QList<Row>* rows)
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
        for (const auto& [select, values] : reads) {
            QSqlQuery q(cn.database());
            DbError e;
            if (!cn.exec(q, select, values, &e)) {
                busy = false;
                find(w.table, sql,
                     QStringLiteral("the watcher could not read the rows it writes: ") + e.message());
                return false;
            }
            while (q.next()) {
                Row row;
                const QSqlRecord rec = q.record();
                for (int i = 0; i < rec.count(); ++i)
                    row.insert(rec.fieldName(i).toLower(), q.value(i));
                rows->append(row);
            }
        }
        busy = false;
        return true;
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

    void write(const QString& sql, const QVariantList& values)
    {
        const Write w = parseWrite(sql, values);
        if (w.kind == Write::None)
            return;
        QList<Row> rows;
        if (!rowsOf(w, sql, &rows) || rows.isEmpty())
            return;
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
        // One finding of each kind per statement, naming the first row it concerns.
        bool uncovered = false, uncompared = false;
        for (const Row& row : std::as_const(rows)) {
            QSet<QString> compared;
            bool any = false, every = false;
            for (const Cover& c : std::as_const(covers)) {
                if (c.table != table || !c.holds(row))
                    continue;
                any = true;
                every = every || c.everyColumn;
                compared.unite(c.compared);
            }
            if (!any) {
                if (std::exchange(uncovered, true))
                    continue;
                QList<Eq> named = w.whereEqs;
                if (named.isEmpty())
                    for (const QString& k : w.conflictKeys)
                        named << Eq{QString(), k, {row.value(k)}};
                find(table, sql,
                     QStringLiteral(
                         "reaches a stored row of %1 (%2) that no as-read check of its transaction holds")
                         .arg(w.table, eqText(named)));
                continue;
            }
            if (every || w.kind == Write::Delete)
                continue;
            QStringList missing;
            for (const QString& c : std::as_const(wanted))
                if (!compared.contains(c))
                    missing << c;
            if (!missing.isEmpty() && !std::exchange(uncompared, true))
                find(table, sql,
                     QStringLiteral("sets %1, which the as-read check of that row did not compare")
                         .arg(missing.join(QStringLiteral(", "))));
        }
    }

    // A check as it starts: what it holds, and whether it holds a read the click made again.
    void check(const ReadCheckNotice& n)
    {
        if (n.connection != &cn)
            return;
        QList<Cover> added;
        QString words;
        if (n.record) {
            Cover c;
            c.table = n.record->table.toLower();
            c.eqs = equalities(tokenize(n.record->where), n.record->values);
            for (auto it = n.read->values.constBegin(); it != n.read->values.constEnd(); ++it)
                c.compared.insert(it.key().toLower());
            c.everyColumn = !n.read->found;
            if (c.eqs.isEmpty())
                find(c.table, n.record->where,
                     QStringLiteral(
                         "a check whose WHERE names no column = value: the watcher cannot tell its row"));
            added << c;
        } else {
            const Read r = parseRead(n.set->select, n.set->values);
            if (r.tables.isEmpty())
                find(QString(), n.set->select, QStringLiteral("a set whose SELECT the watcher cannot read"));
            for (const QString& table : r.tables) {
                Cover c;
                c.table = table;
                c.eqs = r.eqsOf(table);
                for (int i = 0; i < n.set->compared && i < r.items.size(); ++i)
                    if (r.items.at(i).first == table && !r.items.at(i).second.isEmpty())
                        c.compared.insert(r.items.at(i).second);
                c.everyColumn = n.setRead->rows.isEmpty();
                added << c;
            }
        }
        for (const Cover& c : std::as_const(added)) {
            covers << c;
            if (c.everyColumn || c.eqs.isEmpty())
                continue;
            for (const auto& [read, sql] : std::as_const(clickReads)) {
                // A read of the record's values (not a test that it exists) the check then compares.
                bool values = false;
                for (const auto& [table, column] : read.items)
                    values = values || (table == c.table &&
                                        (column == QLatin1String("*") || c.compared.contains(column)));
                if (!read.tables.contains(c.table) || !values)
                    continue;
                Cover again{c.table, read.eqsOf(c.table), {}, false};
                bool same = !again.eqs.isEmpty();
                for (const Eq& e : c.eqs) {
                    bool met = false;
                    for (const Eq& o : std::as_const(again.eqs))
                        if (o.column == e.column && o.values.size() == 1 && e.values.size() == 1 &&
                            sameKey(o.values.constFirst(), e.values.constFirst()))
                            met = true;
                    same = same && met;
                }
                if (same)
                    find(c.table, sql,
                         QStringLiteral(
                             "the as-read check of %1 (%2) compares a read the click made again, not "
                             "what the window showed")
                             .arg(c.table, eqText(c.eqs)));
            }
        }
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
}

void WriteWatcher::end()
{
    d->inClick = false;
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

} // namespace vek::test
