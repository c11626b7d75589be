#pragma once

#include "ReportFields.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

namespace vek::report {

// A record-selection formula: which rows a report prints, written in the formula language the
// callers build ("{regContractors.bActive}=true and year({regContractors.dYearOfReg})<=2003").
//
//   formula    := [ orExpr ]                      (an empty text selects every row)
//   orExpr     := andExpr { "or" andExpr }
//   andExpr    := notExpr { "and" notExpr }
//   notExpr    := "not" notExpr | "(" orExpr ")" | comparison
//   comparison := operand relop literal
//   operand    := "{" name "}" | "year" "(" "{" name "}" ")"
//   relop      := "=" | "<>" | "<" | "<=" | ">" | ">="
//   literal    := ["-"] number | 'text' | "text" | true | false | date "(" y "," m "," d ")"
//
// Keywords and field names are matched without regard to letter case; blanks may stand between
// any two tokens. The formula is never pasted into SQL: it becomes a WHERE condition whose
// values are bound parameters, over the SQL expressions that the report's fields declare.
class SelectionFormula
{
public:
    enum class Op
    {
        Eq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge
    };

    struct Literal
    {
        enum Kind
        {
            Number,
            Text,
            Bool,
            Date
        } kind = Number;
        QVariant value; // qlonglong or double, QString, bool, QDate
    };

    struct Node
    {
        enum Kind
        {
            Or,
            And,
            Not,
            Compare
        } kind = Compare;
        std::vector<Node> children; // Or, And, Not
        QString field;              // Compare: the field's name as written
        bool yearOf = false;        // Compare: year({field})
        int position = 0;           // Compare: where the field stands in the text (1-based)
        Op op = Op::Eq;
        Literal literal;
    };

    // How deep parentheses and 'not' may nest; a deeper formula is refused with a message.
    static constexpr int kMaxNesting = 100;

    // Parses `text`. On an error returns false and sets a message that says what is wrong and
    // where ("... expected ')' at character 17").
    static bool parse(const QString& text, SelectionFormula* out, QString* error);

    bool isEmpty() const { return !m_root; }
    const Node* root() const { return m_root.get(); }
    const QString& text() const { return m_text; }

    // The WHERE condition over the catalog's SQL expressions, with `values` to bind in order.
    // An unknown field or a comparison that does not fit the field's type is an error. Empty
    // `sql` for an empty formula.
    bool toSql(const FieldCatalog& catalog, QString* sql, QVariantList* values, QString* error) const;

    // The names of the fields the formula refers to, as written.
    QStringList fieldNames() const;

private:
    QString m_text;
    std::shared_ptr<Node> m_root;
};

} // namespace vek::report
