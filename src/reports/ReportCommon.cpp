/*
 * Helpers shared by the report windows: finding an owner, building small controls, filling lists,
 * running a refill and matching typed text to a list item. The matching works in two layers:
 * matchListText decides on plain strings, and matchComboText applies that decision to a box.
 */
#include "ReportCommon.h"

#include "platform/db/Transaction.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSqlQuery>

namespace vek {

QWidget* reportOwner()
{
    // Both the name and the type must fit. The fallback below can be null when no window of the
    // application is active.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MDIVekReg") && qobject_cast<QMainWindow*>(w))
            return w;
    return QApplication::activeWindow();
}

QDateEdit* yearPicker(const char* name, const QDate& stored, QWidget* parent)
{
    auto* d = new QDateEdit(stored, parent);
    d->setObjectName(QLatin1String(name));
    // Only the display is cut to the year; date() still carries the month and day of `stored`.
    d->setDisplayFormat(QStringLiteral("yyyy"));
    return d;
}

QPushButton* printButton(const char* name, QWidget* parent)
{
    auto* b = new QPushButton(formtext::kPrintReport, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QStringLiteral("Click to generate the Letter"));
    return b;
}

bool appendListItems(Connection& connection, QComboBox* box, const QString& sql, DbError* error)
{
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    if (!connection.exec(q, sql, {}, error))
        return false;
    while (q.next())
        box->addItem(q.value(1).toString().trimmed(), q.value(0).toLongLong());
    return true;
}

bool runInOneTransaction(Connection& connection, const QList<Statement>& statements, DbError* error)
{
    Transaction tx(connection);
    if (!tx)
        return setError(error, tx.error());
    // The first failing statement leaves without reaching commit, so later statements are not run.
    for (const Statement& s : statements)
        if (!connection.exec(s.sql, s.values, error))
            return false;
    return tx.commit(error);
}

int matchListText(const QStringList& items, const QString& typed, int emptyIndex)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return emptyIndex;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return kNoListMatch;
}

int matchComboText(QComboBox* box, int emptyIndex)
{
    QStringList items;
    items.reserve(box->count());
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // The row picked from the list stands while the box shows its text, whatever other row bears
    // the same text: two regions of one name are two rows with two ids.
    const int picked = box->currentIndex();
    const QString typed = box->currentText().trimmed();
    // A one-item list answers 0 on a match. The test for empty text is needed because an
    // emptyIndex of 0 would look like that match and keep the picked row. With "All", "North",
    // "North" and row 2 picked, "North" stays at 2, where a search of the whole list would give 1.
    const int index =
        picked >= 0 && !typed.isEmpty() && matchListText({items.at(picked)}, typed, emptyIndex) == 0
            ? picked
            : matchListText(items, typed, emptyIndex);
    if (index == kNoListMatch)
        return index;
    box->setCurrentIndex(index);
    box->setEditText(index >= 0 ? box->itemText(index) : QString());
    return index;
}

void refuseComboText(QComboBox* box, const QString& caption)
{
    MsgBox(QStringLiteral("%1 holds no item of its list: choose one from the list.").arg(caption),
           vb::Exclamation, QStringLiteral("VEK Registration System"));
    box->setFocus();
}

} // namespace vek
