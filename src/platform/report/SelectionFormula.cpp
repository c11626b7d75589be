/*
 * Turns a record selection formula such as "{amount} > 100 and {open} = true" into an SQL
 * condition with bound values. Parsing pulls tokens from the lexer one at a time and builds a tree
 * of Or, And, Not and Compare nodes, knowing nothing of the report's fields. Only when SQL is
 * asked for are the names looked up in a FieldCatalog and the literals checked against the field
 * types. Literals reach the SQL as "?" marks, so the order of the value list must follow the order
 * of the marks. An empty formula has no tree and gives empty SQL.
 */
#include "SelectionFormula.h"

#include <QRegularExpression>

namespace vek::report {

namespace {

// `text` carries the field name, the digits, the lower-cased word or the operator, while `value`
// carries a number or the unquoted text. A default-constructed token is End, which the lexer
// relies on when only spaces are left.
struct Token
{
    enum Kind
    {
        End,
        Field,
        Number,
        Text,
        Word,
        LParen,
        RParen,
        Comma,
        Op,
        Minus,
        Bad
    } kind = End;
    QString text;
    QVariant value;
    int position = 0; // 1-based
};

// Cuts the text into tokens on request, with m_pos resting just past the last one returned. The
// text is held by reference, so the string must outlive the lexer.
class Lexer
{
public:
    explicit Lexer(const QString& text) : m_text(text) {}

    // Returns false with a message when the text holds something that is no token.
    bool next(Token* token, QString* error)
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        Token t;
        t.position = int(m_pos) + 1;
        // The end counts as a token, not a failure. m_pos stays put, so a further call returns End
        // again.
        if (m_pos >= m_text.size()) {
            *token = t;
            return true;
        }
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('{')) {
            const qsizetype close = m_text.indexOf(QLatin1Char('}'), m_pos + 1);
            if (close < 0)
                return fail(error, QStringLiteral("a field has no closing '}'"), t.position);
            // Spaces inside the braces are dropped, so "{ orders.total }" names orders.total. Each
            // part between dots must start with a letter or underscore, which refuses "{a..b}" and
            // "{2a}".
            const QString name = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            static const QRegularExpression fieldName(
                QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
            if (!fieldName.match(name).hasMatch())
                return fail(error, QStringLiteral("'{%1}' is not a field name").arg(name), t.position);
            t.kind = Token::Field;
            t.text = name;
            m_pos = close + 1;
        } else if (isAsciiDigit(c)) {
            qsizetype end = m_pos;
            while (end < m_text.size() && isAsciiDigit(m_text.at(end)))
                ++end;
            bool decimal = false;
            // A point belongs to the number only when a digit follows it: "12.5" is one token,
            // while "12." yields 12 and the next call fails on the point.
            if (end + 1 < m_text.size() && m_text.at(end) == QLatin1Char('.') &&
                isAsciiDigit(m_text.at(end + 1))) {
                decimal = true;
                ++end;
                while (end < m_text.size() && isAsciiDigit(m_text.at(end)))
                    ++end;
            }
            const QString digits = m_text.mid(m_pos, end - m_pos);
            bool ok = false;
            // The type chosen here is kept on purpose: parseInt() and the year check tell whole
            // numbers from decimals by it, so 2024.0 is not accepted as a year.
            if (decimal) {
                t.value = digits.toDouble(&ok);
            } else {
                t.value = digits.toLongLong(&ok);
            }
            if (!ok)
                return fail(error, QStringLiteral("the number %1 is too large").arg(digits), t.position);
            t.kind = Token::Number;
            t.text = digits;
            m_pos = end;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            qsizetype p = m_pos + 1;
            bool closed = false;
            while (p < m_text.size()) {
                // A doubled quote stands for one quote character: 'it''s' gives it's. The other
                // kind of quote is an ordinary character inside the text.
                if (m_text.at(p) == c) {
                    if (p + 1 < m_text.size() && m_text.at(p + 1) == c) {
                        value.append(c);
                        p += 2;
                        continue;
                    }
                    closed = true;
                    ++p;
                    break;
                }
                value.append(m_text.at(p));
                ++p;
            }
            if (!closed)
                return fail(error, QStringLiteral("a text has no closing quote"), t.position);
            t.kind = Token::Text;
            t.value = value;
            m_pos = p;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype end = m_pos;
            while (end < m_text.size() &&
                   (m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_')))
                ++end;
            t.kind = Token::Word;
            // Lower-casing here lets the parser accept "AND" and "And" alike. Any word passes the
            // lexer; the parser refuses those it does not know.
            t.text = m_text.mid(m_pos, end - m_pos).toLower();
            m_pos = end;
        } else if (c == QLatin1Char('(')) {
            t.kind = Token::LParen;
            ++m_pos;
        } else if (c == QLatin1Char(')')) {
            t.kind = Token::RParen;
            ++m_pos;
        } else if (c == QLatin1Char(',')) {
            t.kind = Token::Comma;
            ++m_pos;
        } else if (c == QLatin1Char('-')) {
            // The sign is a token of its own, and parseLiteral() or parseInt() applies it to the
            // number that follows. That is why "- 5" reads the same as "-5".
            t.kind = Token::Minus;
            ++m_pos;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.kind = Token::Op;
            t.text = c;
            ++m_pos;
            // Takes the longer operator when the second character directly follows: "<=" is one
            // token, but "< =" is two and the parser refuses it.
            if (m_pos < m_text.size()) {
                const QChar d = m_text.at(m_pos);
                if ((c == QLatin1Char('<') && (d == QLatin1Char('=') || d == QLatin1Char('>'))) ||
                    (c == QLatin1Char('>') && d == QLatin1Char('='))) {
                    t.text.append(d);
                    ++m_pos;
                }
            }
        } else {
            return fail(error, QStringLiteral("'%1' is not allowed here").arg(c), t.position);
        }
        *token = t;
        return true;
    }

private:
    // Numbers are written in ASCII digits; other scripts' digits are no part of a formula.
    static bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    // Both arguments go into one arg() call because the message may quote the formula; with
    // chained calls a "%2" in the quoted part would be replaced too. Returning false lets callers
    // write `return fail(...)`.
    static bool fail(QString* error, const QString& message, int position)
    {
        *error = QStringLiteral("%1 at character %2").arg(message, QString::number(position));
        return false;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

// Names a token for the "but found" part of an error message. A quoted text is named by its kind
// only, without its content.
QString describe(const Token& t)
{
    switch (t.kind) {
    case Token::End:
        return QStringLiteral("the end of the formula");
    case Token::Field:
        return QStringLiteral("{%1}").arg(t.text);
    case Token::Number:
        return t.text;
    case Token::Text:
        return QStringLiteral("a text");
    case Token::Word:
        return QStringLiteral("'%1'").arg(t.text);
    case Token::LParen:
        return QStringLiteral("'('");
    case Token::RParen:
        return QStringLiteral("')'");
    case Token::Comma:
        return QStringLiteral("','");
    case Token::Op:
        return QStringLiteral("'%1'").arg(t.text);
    case Token::Minus:
        return QStringLiteral("'-'");
    case Token::Bad:
        break;
    }
    return QStringLiteral("something unexpected");
}

using Node = SelectionFormula::Node;
using Op = SelectionFormula::Op;
using Literal = SelectionFormula::Literal;

// Recursive descent with one token of lookahead. Each parse method starts with m_tok on its first
// token and leaves it on the first token after its part. The node passed in must be fresh, since
// children are appended to it, and may be half filled after a failure.
class Parser
{
public:
    explicit Parser(const QString& text) : m_lexer(text) {}

    bool parse(std::shared_ptr<Node>* root, QString* error)
    {
        // Must be set before the first advance(), because the lexer and every error path write
        // through this pointer.
        m_error = error;
        if (!advance())
            return false;
        // Empty or blank text is a valid formula, marked by a null root, so users of the tree have
        // to check for it.
        if (m_tok.kind == Token::End) {
            root->reset();
            return true;
        }
        Node node;
        if (!parseOr(&node))
            return false;
        // Catches leftovers after a complete expression, such as a stray ")" or the second
        // comparison in "{a} = 1 {b} = 2".
        if (m_tok.kind != Token::End)
            return expected(QStringLiteral("'and', 'or' or the end of the formula"));
        *root = std::make_shared<Node>(std::move(node));
        return true;
    }

private:
    bool advance() { return m_lexer.next(&m_tok, m_error); }

    bool expected(const QString& what)
    {
        *m_error = QStringLiteral("expected %1 but found %2 at character %3")
                       .arg(what, describe(m_tok))
                       .arg(m_tok.position);
        return false;
    }

    // `word` must be given in lower case, as the lexer stores words that way.
    bool isWord(const char* word) const
    {
        return m_tok.kind == Token::Word && m_tok.text == QLatin1String(word);
    }

    bool parseOr(Node* out)
    {
        Node first;
        if (!parseAnd(&first))
            return false;
        // A lone operand is passed up without a wrapper, so an Or node has at least two children.
        // A chain stays flat, "a or b or c" giving one node with three children, which is the
        // shape inList() looks for.
        if (!isWord("or")) {
            *out = std::move(first);
            return true;
        }
        out->kind = Node::Or;
        out->children.push_back(std::move(first));
        while (isWord("or")) {
            if (!advance())
                return false;
            Node next;
            if (!parseAnd(&next))
                return false;
            out->children.push_back(std::move(next));
        }
        return true;
    }

    // Works like parseOr() one level down, so "and" binds tighter than "or": "a or b and c"
    // becomes Or(a, And(b, c)).
    bool parseAnd(Node* out)
    {
        Node first;
        if (!parseNot(&first))
            return false;
        if (!isWord("and")) {
            *out = std::move(first);
            return true;
        }
        out->kind = Node::And;
        out->children.push_back(std::move(first));
        while (isWord("and")) {
            if (!advance())
                return false;
            Node next;
            if (!parseNot(&next))
                return false;
            out->children.push_back(std::move(next));
        }
        return true;
    }

    // Parentheses and 'not' nest through here; the depth is bounded so that no formula can
    // exhaust the stack of the parser or of the SQL writer after it.
    bool parseNot(Node* out)
    {
        // Checked before the guard counts this level. With a limit of N, the Nth nested
        // parenthesis sees a depth of N - 1 and passes, and the next one sees N and is refused. A
        // plain comparison at depth N is still accepted because it nests no further.
        if ((isWord("not") || m_tok.kind == Token::LParen) && m_depth >= SelectionFormula::kMaxNesting) {
            *m_error =
                QStringLiteral("the formula nests deeper than %1 levels at character %2")
                    .arg(QString::number(SelectionFormula::kMaxNesting), QString::number(m_tok.position));
            return false;
        }
        const DepthGuard guard(&m_depth);
        if (isWord("not")) {
            if (!advance())
                return false;
            out->kind = Node::Not;
            Node inner;
            // Recursing into parseNot() rather than parseOr() makes "not" cover just the next
            // operand: "not a and b" means (not a) and b.
            if (!parseNot(&inner))
                return false;
            out->children.push_back(std::move(inner));
            return true;
        }
        if (m_tok.kind == Token::LParen) {
            if (!advance())
                return false;
            // Parentheses leave no node of their own; the inner expression is written straight
            // into `out`, and the tree's shape keeps the grouping.
            if (!parseOr(out))
                return false;
            if (m_tok.kind != Token::RParen)
                return expected(QStringLiteral("')'"));
            return advance();
        }
        return parseComparison(out);
    }

    bool parseComparison(Node* out)
    {
        // The left side must be a field or year(field) and the right side a literal, so "5 = {a}"
        // and "{a} = {b}" are both refused.
        out->kind = Node::Compare;
        out->position = m_tok.position;
        if (m_tok.kind == Token::Field) {
            out->field = m_tok.text;
            if (!advance())
                return false;
        } else if (isWord("year")) {
            if (!advance())
                return false;
            if (m_tok.kind != Token::LParen)
                return expected(QStringLiteral("'(' after year"));
            if (!advance())
                return false;
            if (m_tok.kind != Token::Field)
                return expected(QStringLiteral("a field in braces"));
            out->field = m_tok.text;
            // Moves the position from the word "year" to the field, so that later errors about the
            // field point at the field itself.
            out->position = m_tok.position;
            out->yearOf = true;
            if (!advance())
                return false;
            if (m_tok.kind != Token::RParen)
                return expected(QStringLiteral("')'"));
            if (!advance())
                return false;
        } else {
            return expected(QStringLiteral("a field in braces"));
        }

        if (m_tok.kind != Token::Op)
            return expected(QStringLiteral("a comparison (=, <>, <, <=, >, >=)"));
        static const QList<QPair<QString, Op>> ops = {
            {QStringLiteral("="), Op::Eq},  {QStringLiteral("<>"), Op::Ne}, {QStringLiteral("<"), Op::Lt},
            {QStringLiteral("<="), Op::Le}, {QStringLiteral(">"), Op::Gt},  {QStringLiteral(">="), Op::Ge},
        };
        // The lexer builds Op tokens from just these six spellings, so one of them matches and
        // `op` gets set.
        for (const auto& [text, op] : ops)
            if (m_tok.text == text)
                out->op = op;
        if (!advance())
            return false;
        return parseLiteral(&out->literal);
    }

    // Reads one part of a date, with an optional sign. A negative part passes here and is refused
    // by the date check in parseLiteral().
    bool parseInt(int* value)
    {
        bool negative = false;
        if (m_tok.kind == Token::Minus) {
            negative = true;
            if (!advance())
                return false;
        }
        if (m_tok.kind != Token::Number || m_tok.value.typeId() != QMetaType::LongLong)
            return expected(QStringLiteral("a whole number"));
        const qlonglong v = m_tok.value.toLongLong();
        // Keeps the value well inside the range of int before the cast below; whether it makes
        // sense as a year, month or day is decided later.
        if (v > 1000000) {
            *m_error =
                QStringLiteral("%1 is too large for a date part at character %2").arg(v).arg(m_tok.position);
            return false;
        }
        *value = int(negative ? -v : v);
        return advance();
    }

    bool parseLiteral(Literal* lit)
    {
        if (m_tok.kind == Token::Minus) {
            if (!advance())
                return false;
            if (m_tok.kind != Token::Number)
                return expected(QStringLiteral("a number after '-'"));
            lit->kind = Literal::Number;
            // Each branch is wrapped in QVariant separately; a bare conditional would turn both
            // into double and lose the whole-number type. The negation cannot overflow, because
            // the lexer accepts at most the largest long long.
            lit->value = m_tok.value.typeId() == QMetaType::Double ? QVariant(-m_tok.value.toDouble())
                                                                   : QVariant(-m_tok.value.toLongLong());
            return advance();
        }
        switch (m_tok.kind) {
        case Token::Number:
            lit->kind = Literal::Number;
            lit->value = m_tok.value;
            return advance();
        case Token::Text:
            lit->kind = Literal::Text;
            lit->value = m_tok.value;
            return advance();
        case Token::Word:
            if (isWord("true") || isWord("false")) {
                lit->kind = Literal::Bool;
                lit->value = isWord("true");
                return advance();
            }
            if (isWord("date")) {
                // Remembers where the word "date" stands, as m_tok is past the last part when the
                // finished date is checked.
                const int position = m_tok.position;
                if (!advance())
                    return false;
                if (m_tok.kind != Token::LParen)
                    return expected(QStringLiteral("'(' after date"));
                if (!advance())
                    return false;
                int parts[3] = {0, 0, 0};
                for (int i = 0; i < 3; ++i) {
                    if (i > 0) {
                        if (m_tok.kind != Token::Comma)
                            return expected(QStringLiteral("','"));
                        if (!advance())
                            return false;
                    }
                    if (!parseInt(&parts[i]))
                        return false;
                }
                if (m_tok.kind != Token::RParen)
                    return expected(QStringLiteral("')'"));
                const QDate d(parts[0], parts[1], parts[2]);
                // isValid() refuses days such as date(2023, 2, 29) but accepts negative years,
                // hence the separate lower bound. The upper bound leaves room for the following
                // day: 9998-12-31 is followed by 9999-01-01, still a four-digit year.
                if (!d.isValid() || parts[0] < 1 || parts[0] > 9998) {
                    *m_error = QStringLiteral("Date (%1, %2, %3) is not a valid date at character %4")
                                   .arg(parts[0])
                                   .arg(parts[1])
                                   .arg(parts[2])
                                   .arg(position);
                    return false;
                }
                lit->kind = Literal::Date;
                lit->value = d;
                return advance();
            }
            break;
        default:
            break;
        }
        return expected(QStringLiteral("a value (a number, a quoted text, true, false or date(y, m, d))"));
    }

    // Counts a level for as long as parseNot() runs and takes it back on each of its many returns.
    // Copying is disabled because a copy would take the level back twice.
    struct DepthGuard
    {
        explicit DepthGuard(int* depth) : m_depth(depth) { ++*m_depth; }
        ~DepthGuard() { --*m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        int* m_depth;
    };

    Lexer m_lexer;
    Token m_tok;
    QString* m_error = nullptr;
    int m_depth = 0;
};

const char* opSql(Op op)
{
    switch (op) {
    case Op::Eq:
        return "=";
    case Op::Ne:
        return "<>";
    case Op::Lt:
        return "<";
    case Op::Le:
        return "<=";
    case Op::Gt:
        return ">";
    case Op::Ge:
        return ">=";
    }
    return "=";
}

// Year first and zero-padded, so that the texts sort in the same order as the dates.
QVariant isoDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// A comparison of a date (or the date part of a date and time) with one day, written as a range
// of the column itself so that an index serves it and a time of day never excludes a row: `day`
// is the first day of the compared period, `next` the first day after it.
QString dateRange(const QString& expr, Op op, const QDate& day, const QDate& next, QVariantList* values)
{
    // Each case appends its values in the order of its "?" marks. For 10 May, "=" binds 10 May and
    // 11 May, "<=" becomes "< 11 May" and ">" becomes ">= 11 May". For year() = 2024 the bounds
    // are 2024-01-01 and 2025-01-01. The two-part forms carry their own parentheses so that they
    // can stand inside AND, OR and NOT.
    switch (op) {
    case Op::Eq:
        values->append(isoDate(day));
        values->append(isoDate(next));
        return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(expr);
    case Op::Ne:
        values->append(isoDate(day));
        values->append(isoDate(next));
        return QStringLiteral("(%1 < ? OR %1 >= ?)").arg(expr);
    case Op::Lt:
        values->append(isoDate(day));
        return QStringLiteral("%1 < ?").arg(expr);
    case Op::Le:
        values->append(isoDate(next));
        return QStringLiteral("%1 < ?").arg(expr);
    case Op::Gt:
        values->append(isoDate(next));
        return QStringLiteral("%1 >= ?").arg(expr);
    case Op::Ge:
        values->append(isoDate(day));
        return QStringLiteral("%1 >= ?").arg(expr);
    }
    return {};
}

// Walks the tree depth first and left to right, appending values as it emits marks, which keeps
// the two in step. After a failure the value list may hold leftovers, which toSql() clears.
class SqlWriter
{
public:
    SqlWriter(const FieldCatalog& catalog, QVariantList* values, QString* error)
        : m_catalog(catalog), m_values(values), m_error(error)
    {}

    bool write(const Node& node, QString* sql)
    {
        switch (node.kind) {
        case Node::Compare:
            return compare(node, sql);
        case Node::Not: {
            QString inner;
            if (!write(node.children.front(), &inner))
                return false;
            *sql = QStringLiteral("NOT (%1)").arg(inner);
            return true;
        }
        case Node::And:
        case Node::Or: {
            // inList() returns false for anything it cannot shorten, without setting an error or
            // touching the values, so the general path below can start afresh and report any real
            // problem.
            if (node.kind == Node::Or && inList(node, sql))
                return true;
            QStringList parts;
            for (const Node& child : node.children) {
                QString part;
                if (!write(child, &part))
                    return false;
                parts << part;
            }
            *sql = QStringLiteral("(%1)").arg(
                parts.join(node.kind == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")));
            return true;
        }
        }
        return false;
    }

private:
    // Only the catalog's own SQL expression is used in the query; the name from the formula serves
    // for the lookup and for messages.
    const FieldDef* field(const Node& node)
    {
        const int index = m_catalog.indexOf(node.field);
        if (index < 0) {
            *m_error = QStringLiteral("the report has no field {%1} (character %2)")
                           .arg(node.field)
                           .arg(node.position);
            return nullptr;
        }
        return &m_catalog.at(index);
    }

    bool mismatch(const Node& node, const FieldDef& f, const QString& what)
    {
        *m_error = QStringLiteral("{%1} is a %2 field and cannot be compared with %3 (character %4)")
                       .arg(node.field, fieldTypeName(f.type), what)
                       .arg(node.position);
        return false;
    }

    static QString literalName(const Literal& lit)
    {
        switch (lit.kind) {
        case Literal::Number:
            return QStringLiteral("a number");
        case Literal::Text:
            return QStringLiteral("a text");
        case Literal::Bool:
            return QStringLiteral("true or false");
        case Literal::Date:
            return QStringLiteral("a date");
        }
        return {};
    }

    // The value a plain comparison binds, or Null when the literal does not fit the field.
    static QVariant plainValue(const FieldDef& f, const Literal& lit)
    {
        // A Null result means "does not fit". Dates get Null too, as compare() handles them as
        // ranges before coming here and inList() turns them away.
        switch (f.type) {
        case FieldType::Text:
            return lit.kind == Literal::Text ? lit.value : QVariant();
        case FieldType::Int:
        case FieldType::Number:
            return lit.kind == Literal::Number ? lit.value : QVariant();
        case FieldType::Bool:
            // A Bool field is compared as 1 or 0, so {open} = true and {open} = 1 bind equal
            // values.
            if (lit.kind == Literal::Bool)
                return lit.value.toBool() ? 1 : 0;
            if (lit.kind == Literal::Number)
                return lit.value;
            return {};
        case FieldType::YesNo:
            // A YesNo field holds text: true binds "Y" and false "N", while a quoted text is bound
            // as written.
            if (lit.kind == Literal::Bool)
                return lit.value.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
            return lit.kind == Literal::Text ? lit.value : QVariant();
        case FieldType::Date:
        case FieldType::DateTime:
            return {};
        }
        return {};
    }

    bool compare(const Node& node, QString* sql)
    {
        const FieldDef* f = field(node);
        if (!f)
            return false;
        const bool isDate = f->type == FieldType::Date || f->type == FieldType::DateTime;
        if (node.yearOf) {
            if (!isDate) {
                *m_error = QStringLiteral("year() needs a date field; {%1} is a %2 field (character %3)")
                               .arg(node.field, fieldTypeName(f->type))
                               .arg(node.position);
                return false;
            }
            // A decimal such as 2023.5 is refused here by its type, even though it is a number.
            if (node.literal.kind != Literal::Number || node.literal.value.typeId() != QMetaType::LongLong)
                return mismatch(node, *f, literalName(node.literal) + QStringLiteral(" as a year"));
            const qlonglong year = node.literal.value.toLongLong();
            // The range compares against 1 January of the following year, so 9998 is the last year
            // whose upper bound still has four digits.
            if (year < 1 || year > 9998) {
                *m_error = QStringLiteral("%1 is not a year (character %2)").arg(year).arg(node.position);
                return false;
            }
            *sql = dateRange(f->sql, node.op, QDate(int(year), 1, 1), QDate(int(year) + 1, 1, 1), m_values);
            return true;
        }
        if (isDate) {
            if (node.literal.kind != Literal::Date)
                return mismatch(node, *f, literalName(node.literal));
            // The period is a single day, so its exclusive upper bound is the day after.
            const QDate day = node.literal.value.toDate();
            *sql = dateRange(f->sql, node.op, day, day.addDays(1), m_values);
            return true;
        }
        const QVariant value = plainValue(*f, node.literal);
        if (value.isNull())
            return mismatch(node, *f, literalName(node.literal));
        // Ordering has no meaning for true and false. A YesNo field compared with a quoted text is
        // not caught here and may use "<" and the like.
        if ((f->type == FieldType::Bool ||
             (f->type == FieldType::YesNo && node.literal.kind == Literal::Bool)) &&
            node.op != Op::Eq && node.op != Op::Ne) {
            *m_error =
                QStringLiteral("a flag can only be compared with = or <> (character %1)").arg(node.position);
            return false;
        }
        m_values->append(value);
        *sql = QStringLiteral("%1 %2 ?").arg(f->sql, QLatin1String(opSql(node.op)));
        return true;
    }

    // "{f}=1 or {f}=2 or ..." on one plain field becomes "f IN (?, ?, ...)".
    bool inList(const Node& node, QString* sql)
    {
        // Two alternatives stay a plain OR. With three, {code} = 'A' or {code} = 'B' or {code} =
        // 'C' becomes one IN with three marks.
        if (node.children.size() < 3)
            return false;
        const Node& first = node.children.front();
        // Every alternative must be "=" on the same field, its name compared without regard to
        // case. One other operator, year() or nested group sends the whole chain to the plain
        // path.
        for (const Node& child : node.children) {
            if (child.kind != Node::Compare || child.yearOf || child.op != Op::Eq ||
                child.field.compare(first.field, Qt::CaseInsensitive) != 0)
                return false;
        }
        const int index = m_catalog.indexOf(first.field);
        if (index < 0)
            return false; // the plain path reports it
        const FieldDef& f = m_catalog.at(index);
        if (f.type == FieldType::Date || f.type == FieldType::DateTime)
            return false;
        // Collected in a separate list first: if a later literal does not fit, nothing has reached
        // m_values, and the plain path does not bind the earlier ones twice.
        QVariantList values;
        for (const Node& child : node.children) {
            const QVariant v = plainValue(f, child.literal);
            if (v.isNull())
                return false; // the plain path reports the mismatch
            values.append(v);
        }
        QStringList marks;
        marks.reserve(values.size());
        for (qsizetype i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        // Appends the elements one by one, not the list as a single value, so there is one value
        // for each mark.
        m_values->append(values);
        *sql = QStringLiteral("%1 IN (%2)").arg(f.sql, marks.join(QStringLiteral(", ")));
        return true;
    }

    const FieldCatalog& m_catalog;
    QVariantList* m_values;
    QString* m_error;
};

// Gathers names in the order they are written, with repeats: "{a} = 1 or {a} = 2" yields a twice.
// The recursion is bounded by the parser's nesting limit.
void collectFields(const Node& node, QStringList* names)
{
    if (node.kind == Node::Compare)
        names->append(node.field);
    for (const Node& child : node.children)
        collectFields(child, names);
}

} // namespace

// Checks the grammar only; an unknown field or a wrong literal type shows up in toSql(). `out` is
// replaced only on success, so a failed parse leaves the caller's formula as it was.
bool SelectionFormula::parse(const QString& text, SelectionFormula* out, QString* error)
{
    SelectionFormula result;
    result.m_text = text;
    // The parser's lexer refers to result.m_text, so that string must stay in place until parsing
    // is done; `result` is moved from only afterwards.
    Parser parser(result.m_text);
    QString message;
    if (!parser.parse(&result.m_root, &message)) {
        *error = QStringLiteral("The record selection formula \"%1\" is not valid: %2.").arg(text, message);
        return false;
    }
    *out = std::move(result);
    return true;
}

bool SelectionFormula::toSql(const FieldCatalog& catalog, QString* sql, QVariantList* values,
                             QString* error) const
{
    // Cleared before the test for an empty formula, so that case returns true with empty SQL and
    // no values, and the caller must then leave out the condition.
    sql->clear();
    values->clear();
    if (!m_root)
        return true;
    QString message;
    SqlWriter writer(catalog, values, &message);
    if (!writer.write(*m_root, sql)) {
        // Drops what was written before the error, so that a caller never gets values without
        // their SQL.
        sql->clear();
        values->clear();
        *error = QStringLiteral("The record selection formula \"%1\" is not valid: %2.").arg(m_text, message);
        return false;
    }
    return true;
}

// Needs no catalog: the names come back as spelled in the formula, whether or not the report has
// such fields. An empty formula gives an empty list.
QStringList SelectionFormula::fieldNames() const
{
    QStringList names;
    if (m_root)
        collectFields(*m_root, &names);
    return names;
}

} // namespace vek::report
