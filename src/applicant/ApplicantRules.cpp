/*
 * Turns typed text into checked amounts, whole units, percentages and flags, and numbers back into
 * display text. The functions share no state. Those that read numbers trim the text and leave the
 * parsing to leadingNumber, so checkAmount is the one that judges whether the text is a
 * well-formed amount.
 */
#include "ApplicantRules.h"

#include "platform/db/SqlValues.h"
#include "shell/ReportControl.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace vek::applicantrules {

AmountVerdict checkAmount(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?\\s*(\\d{1,3}(,\\d{3})+|\\d+)?(\\.\\d*)?\\s*$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return AmountVerdict::Accepted;
    const auto m = number.match(t);
    // The parts of the pattern are all optional, so "-" and "." match it too; the search for a
    // digit refuses them. ".5" passes, while "12,34" already fails the grouping.
    if (!m.hasMatch() || !t.contains(QRegularExpression(QStringLiteral("\\d"))))
        return AmountVerdict::NotNumber;
    return leadingNumber(t) < 0 ? AmountVerdict::Negative : AmountVerdict::Accepted;
}

qint64 wholeAmount(const QString& text)
{
    const double v = leadingNumber(text.trimmed());
    // Zero and negative amounts both give 0; halves round away from zero, so "2.5" gives 3.
    return v > 0 ? qint64(std::llround(v)) : 0;
}

QString showAmount(double amount)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount, 'f', 2);
}

QString showWhole(double number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number, 'f', 0);
}

std::optional<QString> percentOfShares(const QString& shares, const QString& total)
{
    const double t = leadingNumber(total.trimmed());
    if (!(t > 0))
        return std::nullopt;
    return QString::number(leadingNumber(shares.trimmed()) / t * 100.0, 'g', 15);
}

std::optional<QChar> techDirFlag(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("Y"))
        return QLatin1Char('Y');
    if (t == QLatin1String("N"))
        return QLatin1Char('N');
    return std::nullopt;
}

QString refSelection(const QString& refNo)
{
    return QStringLiteral("{regProcessing.vCtrRefno} = ") + selectionText(refNo.trimmed().toUpper());
}

} // namespace vek::applicantrules
