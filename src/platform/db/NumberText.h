#pragma once

#include <QString>

namespace vek {

// The one rule of a number typed into a box or a grid cell. Blanks are dropped wherever they stand;
// a number is an optional sign, digits with at most one decimal point, and "," only as a thousands
// separator between groups of three digits before the point: "1,500" is 1500 and "1,500,000.25" is
// 1500000.25, as leadingNumber reads them. A comma anywhere else ("12,5", "5000,5", "1,50", "5,")
// is no thousands separator: it would be a decimal comma, which the program never guesses at, so
// such a text is no number and is refused in words rather than read as 125 or 50005.
struct TypedNumber
{
    enum class Shape
    {
        Empty,    // nothing but blanks
        Number,   // a number by the rule, perhaps followed by other text (tail)
        NoNumber, // no digit where the number would stand ("abc", "-", "."): it reads 0
        BadComma  // digits with a comma that separates no thousands
    };
    Shape shape = Shape::Empty;
    double value = 0;       // the number (Shape::Number)
    int wholeDigits = 0;    // digits before the point, separators left out
    int fractionDigits = 0; // digits after the point
    bool negative = false;  // it begins with "-"
    bool point = false;     // it has a decimal point
    QString tail;           // what follows the number, blanks dropped ("yrs" of "7 yrs")

    bool isNumber() const { return shape == Shape::Number; }
    // A number and nothing else: what a number box or a number cell takes as its number.
    bool isPlainNumber() const { return shape == Shape::Number && tail.isEmpty(); }
};

// Reads `text` by the rule above.
TypedNumber readTypedNumber(const QString& text);

// What a box or a cell says when it refuses a text that is no number by the rule (under the title
// of the system's messages): %1 names the box or the column, %2 is the text typed.
namespace numbertext {
inline const QString kTitle = QStringLiteral("VEK Registration System");
inline const QString kNotANumber =
    QStringLiteral("%1: \"%2\" is not a number. A comma only separates thousands (1,500,000); "
                   "decimals follow a point (12.5).");
} // namespace numbertext

// The refusal of `typed` in the box or column named `caption`.
QString notANumberText(const QString& caption, const QString& typed);

} // namespace vek
