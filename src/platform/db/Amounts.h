#pragma once

#include <QString>
#include <QtGlobal>

namespace vek {

// The one limit of every amount a user types into a box or a grid cell. The amount columns are
// NUMERIC(18,2): PostgreSQL holds 16 digits before the point there, SQLite keeps the value as a
// 64-bit integer or a double, and the program reads amounts back as doubles, which hold whole
// numbers exactly only up to 2^53. So the largest amount kept exactly everywhere, and shown again
// as typed, has 15 digits.
inline constexpr qint64 kMaxAmount = 999'999'999'999'999;
// The digits of kMaxAmount: the most a whole amount box takes.
inline constexpr int kAmountDigits = 15;

// True when the number at the start of `text`, read as leadingNumber reads it and rounded to whole
// units, is above kMaxAmount or below -kMaxAmount, however many digits it has (300 digits, or more
// than a double holds, are too large, not 0).
bool amountTooLarge(const QString& text);

// The same limit for a number already read: true when `value`, rounded to whole units, is above
// kMaxAmount or below -kMaxAmount, or is no finite number.
bool amountValueTooLarge(double value);

// The refusal of an amount above the limit in the box or column captioned `field`.
QString amountTooLargeText(const QString& field);

// `value` in whole cents, as PostgreSQL keeps it in a column of two decimals: the shortest decimal
// that reads back as `value`, rounded half away from zero (12.345 is 12.35, -0.005 is -0.01).
// SQLite keeps what it is given, so an amount stored as this is the same on both engines. A value
// without a finite cent (beyond the columns' 16 digits) comes back unchanged.
double roundedToCents(double value);

} // namespace vek
