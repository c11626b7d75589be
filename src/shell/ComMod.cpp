/*
 * Offers small database lookups and form helpers as free functions. The table lookups check their
 * names with checkNames(), run one query through firstValue() on the shared connection, and show
 * any failure themselves. Their callers therefore get a plain fallback (false, 0, or an empty text
 * or date) and need not report the error again.
 */
#include "ComMod.h"

#include "VEKDatEnv.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DbErrorBox.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "platform/ui/FlexGrid.h"
#include <QTextEdit>

namespace vek {

namespace {

bool checkNames(std::initializer_list<const QString*> names, DbError* error)
{
    for (const QString* n : names) {
        // Names become part of the SQL text, since placeholders can bind only values. The trimmed
        // name is checked, and the callers insert it trimmed too.
        if (!isPlainIdentifier(n->trimmed())) {
            *error = DbError::make(DbErrorKind::Invalid,
                                   QStringLiteral("\"%1\" is not a valid table or column name.").arg(*n));
            return false;
        }
    }
    return true;
}

// The first column of the first row of a query on cnVEK; reports a failure.
std::optional<QVariant> firstValue(const QString& sql, const QVariantList& values, bool* found)
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e, found);
    // An empty optional means the query failed and its box was shown. A missing row is told by
    // `found`, and a stored NULL comes back as a null variant inside the optional.
    if (e) {
        ShowDbError(e);
        return std::nullopt;
    }
    return v;
}

const DbError& invalidUseOfNull()
{
    static const DbError e =
        DbError::make(DbErrorKind::Invalid, QStringLiteral("Invalid use of Null"), QStringLiteral("94"));
    return e;
}

const DbError& typeMismatch()
{
    static const DbError e =
        DbError::make(DbErrorKind::Invalid, QStringLiteral("Type mismatch"), QStringLiteral("13"));
    return e;
}

} // namespace

void ShowDbError(const DbError& error)
{
    showDbErrorBox(error);
}

bool ExistsInTable(const QString& table, const QString& column, const QString& value)
{
    DbError e;
    if (!checkNames({&table, &column}, &e)) {
        ShowDbError(e);
        return false;
    }
    bool found = false;
    const auto v =
        firstValue(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(column.trimmed(), table.trimmed()),
                   {value}, &found);
    // False covers both a missing value and a failed query; in the second case the user has
    // already seen the box.
    return v && found;
}

qint64 LookupIdByText(const QString& table, const QString& column, const QString& keyColumn,
                      const QString& keyText)
{
    DbError e;
    if (!checkNames({&table, &column, &keyColumn}, &e)) {
        ShowDbError(e);
        return 0;
    }
    bool found = false;
    const auto v = firstValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(column.trimmed(), table.trimmed(), keyColumn.trimmed()),
                              {keyText.trimmed()}, &found);
    // 0 stands for "no such row" as well as for every failure, so it cannot be told apart from a
    // stored id of 0.
    if (!v || !found)
        return 0;
    if (v->isNull()) {
        ShowDbError(invalidUseOfNull());
        return 0;
    }
    bool ok = false;
    const qint64 id = v->toLongLong(&ok);
    if (!ok) {
        // A number delivered as text such as "12.0" does not read as an integer but does as a
        // double, and gives 12. "12.5" has a fraction and ends as a type mismatch.
        const double d = v->toDouble(&ok);
        if (ok && d == double(qint64(d)))
            return qint64(d);
        ShowDbError(typeMismatch());
        return 0;
    }
    return id;
}

QString LookupTextById(const QString& table, const QString& column, const QString& keyColumn, qint64 key)
{
    DbError e;
    if (!checkNames({&table, &column, &keyColumn}, &e)) {
        ShowDbError(e);
        return {};
    }
    bool found = false;
    const auto v = firstValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(column.trimmed(), table.trimmed(), keyColumn.trimmed()),
                              {key}, &found);
    if (!v || !found)
        return {};
    // A row whose column is NULL is reported, unlike a missing row, which gives an empty text
    // silently.
    if (v->isNull()) {
        ShowDbError(invalidUseOfNull());
        return {};
    }
    return v->toString();
}

QString FormatSqlDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    // Month and day are padded to two digits. Without that, 11 January and 1 November 2024 would
    // both read "2024111"; with it they are "20240111" and "20241101".
    return QStringLiteral("%1%2%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString EscapeSqlText(const QString& text)
{
    QString t = text.trimmed();
    // Doubling the quote keeps it inside a quoted SQL literal: "it's" becomes "it''s". The caller
    // adds the surrounding quotes.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return t;
}

qint64 GetMaxValue(const QString& table, const QString& column)
{
    DbError e;
    if (!checkNames({&table, &column}, &e)) {
        ShowDbError(e);
        return 0;
    }
    bool found = false;
    const auto v =
        firstValue(QStringLiteral("SELECT max(%1) AS LastNo FROM %2").arg(column.trimmed(), table.trimmed()),
                   {}, &found);
    // max() over an empty table still returns one row, holding NULL. That counts as 0 without a
    // message, so a caller adding one starts at 1.
    if (!v || !found || v->isNull())
        return 0;
    bool ok = false;
    const qint64 n = v->toLongLong(&ok);
    if (ok)
        return n;
    const double d = v->toDouble(&ok);
    // A fraction is cut off here, where LookupIdByText() would refuse it: the text "12.7" gives
    // 12.
    if (ok)
        return qint64(d);
    ShowDbError(typeMismatch());
    return 0;
}

QDateTime GetServerDate()
{
    bool found = false;
    // Asks the database for the time, so the result does not depend on this computer's clock. A
    // failure gives an invalid QDateTime.
    const auto v = firstValue(QStringLiteral("SELECT ") + dialect::now(cnVEK().engine()), {}, &found);
    if (!v || !found)
        return {};
    return toDateTime(*v);
}

void ClearForm(QWidget* window)
{
    if (!window)
        return;
    // The search reaches children at every depth, including those inside group boxes and tabs.
    // Signals are not blocked, so slots connected to these widgets run while the form is being
    // cleared.
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(QString());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // A combo box's own editor is cleared with its combo box; date and number boxes keep theirs.
            if (qobject_cast<QComboBox*>(edit->parentWidget()) ||
                qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
                continue;
            edit->clear();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->clear();
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            rich->clear();
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setChecked(false);
        } else if (auto* flex = qobject_cast<FlexGrid*>(w)) {
            flex->clear();
        } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
            // Only texts are emptied; the rows, columns and items stay. A position that never got
            // an item returns null and is skipped.
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (QTableWidgetItem* item = grid->item(r, c))
                        item->setText(QString());
            for (int c = 0; c < grid->columnCount(); ++c)
                if (QTableWidgetItem* h = grid->horizontalHeaderItem(c))
                    h->setText(QString());
            for (int r = 0; r < grid->rowCount(); ++r)
                if (QTableWidgetItem* h = grid->verticalHeaderItem(r))
                    h->setText(QString());
        }
    }
}

} // namespace vek
