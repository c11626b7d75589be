#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace vek {

// The small rules of the applicant details that need no database: amounts typed as text, the
// share percentage and the technical-director flag.
namespace applicantrules {

// What the amount check says of a box's text.
enum class AmountVerdict
{
    Accepted,  // empty, zero or a positive number
    NotNumber, // "Please enter only Numbers"
    Negative   // "Value should be greater than zero"
};
// An amount is an optional sign, digits with thousands separators and a decimal point, with
// blanks around; an empty text is accepted (it is stored as 0).
AmountVerdict checkAmount(const QString& text);
// The whole units stored for an amount: "1,234.56" is 1235, "1,500,000" is 1500000, "" is 0.
qint64 wholeAmount(const QString& text);
// An amount as the boxes show it: "#,##0.00".
QString showAmount(double amount);

// The % Shares of a holder of `shares` of a firm of `total` shares, as the grid shows it (up to 15
// significant digits): (250, 1000) is "25", (1, 3) is "33.3333333333333". Nothing when the total
// is empty or not above 0: no percentage can be taken of it, and the one typed stands. Thousands
// separators belong to the numbers: a total of "1,000" is 1000.
std::optional<QString> percentOfShares(const QString& shares, const QString& total);
// A whole number as the boxes show it: "#,##0" (1000 is "1,000").
QString showWhole(double number);

// The technical-director flag of a typed text, trimmed and in capitals: 'Y' or 'N', nothing for
// any other text (" y " is 'Y'; "YES", "x" and "" are refused).
std::optional<QChar> techDirFlag(const QString& text);

// The selection of the referee and recommendation forms: the application whose reference is
// `refNo`, trimmed and in capitals, as a quoted literal (a quote in it doubled).
QString refSelection(const QString& refNo);

} // namespace applicantrules
} // namespace vek
