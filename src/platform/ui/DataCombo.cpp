/*
 * Fills a combo box with texts that each carry a bound value, from a recordset or from fixed
 * pairs, and finds rows by either. Both ways of filling block the box's signals, so listeners hear
 * nothing of the rebuild. A search that finds no row clears the choice.
 */
#include "DataCombo.h"

#include <QLineEdit>

namespace vek {

DataCombo::DataCombo(QWidget* parent) : QComboBox(parent) {}

void DataCombo::setRowSource(Recordset* recordset, const QString& listField, const QString& boundColumn)
{
    m_rs = recordset;
    m_listField = listField;
    m_boundColumn = boundColumn;
    refill();
}

void DataCombo::refill()
{
    // The pointer is null after setItems() and once the recordset is destroyed; the list then
    // stays as it is.
    if (!m_rs)
        return;
    // Read before clear() removes the items that hold the value.
    const QVariant keep = boundValue();
    const QSignalBlocker block(this);
    clear();
    const int listCol = m_rs->fieldIndex(m_listField);
    const int boundCol = m_rs->fieldIndex(m_boundColumn);
    for (int r = 0; r < m_rs->recordCount(); ++r)
        addItem(m_rs->valueAt(r, listCol).toString(), m_rs->valueAt(r, boundCol));
    setCurrentIndex(-1);
    if (!keep.isNull())
        setBoundValue(keep);
}

void DataCombo::setItems(const QList<QPair<QString, QVariant>>& items)
{
    m_rs = nullptr;
    const QSignalBlocker block(this);
    clear();
    for (const auto& item : items)
        addItem(item.first, item.second);
    setCurrentIndex(-1);
}

QVariant DataCombo::boundValue() const
{
    const int i = currentIndex();
    if (i < 0)
        return {};
    // Text typed over the chosen item belongs to no row.
    if (isEditable() && currentText() != itemText(i))
        return {};
    return itemData(i);
}

bool DataCombo::setBoundValue(const QVariant& value)
{
    for (int i = 0; i < count(); ++i) {
        const QVariant v = itemData(i);
        // A string on either side makes this a text comparison without case, so "ab1" finds "AB1"
        // and "5" finds the number 5.
        const bool equal =
            (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
                ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
                : v == value || (v.toLongLong() == value.toLongLong() && v.toString() == value.toString());
        if (!v.isNull() && equal) {
            setCurrentIndex(i);
            return true;
        }
    }
    clearChoice();
    return false;
}

bool DataCombo::setListText(const QString& text)
{
    // Where several items share a text, the first is chosen.
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return true;
        }
    }
    clearChoice();
    return false;
}

void DataCombo::clearChoice()
{
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(QString());
}

} // namespace vek
