/*
 * Presents a recordset as a Qt table without copying its cells. Two things are kept: how many rows
 * the view knows of, which are the leading rows of the recordset, and the field position behind
 * each column. Reads and edits go through that column map to the recordset, while the recordset's
 * signals come back to keep the row count and the view in step. Columns may be chosen before or
 * after the recordset is set, because their names are kept and looked up again at each reset.
 */
#include "RecordsetModel.h"

#include <QDate>
#include <QDateTime>

namespace vek {

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(Recordset* recordset)
{
    // Without this the former recordset's signals would go on changing the row count, and setting
    // the same one twice would handle each signal twice.
    if (m_rs)
        disconnect(m_rs, nullptr, this, nullptr);
    m_rs = recordset;
    if (m_rs) {
        connect(m_rs, &Recordset::rowsReset, this, &RecordsetModel::resetFromRecordset);
        connect(m_rs, &Recordset::rowChanged, this, [this](int row) {
            if (row < m_shown)
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        connect(m_rs, &Recordset::rowInserted, this, [this](int row) {
            // A row equal to the count directly follows the last one shown, so it is added at
            // once: with 2000 shown, row 2000 goes in and row 2001 waits.
            if (row > m_shown) // not yet handed to the view: it arrives with the next slice
                return;
            beginInsertRows(QModelIndex(), row, row);
            ++m_shown;
            endInsertRows();
        });
        connect(m_rs, &Recordset::rowRemoved, this, [this](int row) {
            // The view was never told of this row, so the count stays as it is.
            if (row >= m_shown)
                return;
            beginRemoveRows(QModelIndex(), row, row);
            --m_shown;
            endRemoveRows();
        });
    }
    resetFromRecordset();
}

void RecordsetModel::resetFromRecordset()
{
    beginResetModel();
    // Field positions may change when the recordset is reopened with other SQL.
    m_fieldOfColumn.clear();
    if (m_rs) {
        if (m_explicitColumns) {
            for (const QString& f : m_fieldNames)
                m_fieldOfColumn << m_rs->fieldIndex(f);
        } else {
            for (int i = 0; i < m_rs->fieldCount(); ++i)
                m_fieldOfColumn << i;
        }
    }
    // Starts again from the first slice: of 5000 records 2000 are shown, of 300 all 300.
    m_shown = m_rs ? std::min(m_rs->recordCount(), kSlice) : 0;
    endResetModel();
}

void RecordsetModel::setColumns(const QStringList& fields, const QStringList& captions)
{
    beginResetModel();
    m_explicitColumns = !fields.isEmpty();
    m_fieldNames = fields;
    m_fieldOfColumn.clear();
    m_captions = captions;
    if (m_rs) {
        if (fields.isEmpty()) {
            for (int i = 0; i < m_rs->fieldCount(); ++i)
                m_fieldOfColumn << i;
        } else {
            for (const QString& f : fields)
                m_fieldOfColumn << m_rs->fieldIndex(f);
        }
    }
    endResetModel();
}

int RecordsetModel::fieldOfColumn(int column) const
{
    // A column outside the map gives -1, which callers test for as "no field".
    return m_fieldOfColumn.value(column, -1);
}

int RecordsetModel::columnOfField(const QString& field) const
{
    if (!m_rs)
        return -1;
    const int f = m_rs->fieldIndex(field);
    // A field that exists but is not among the columns also gives -1.
    return f < 0 ? -1 : int(m_fieldOfColumn.indexOf(f));
}

void RecordsetModel::setColumnReadOnly(const QString& field, bool readOnly)
{
    // Field names can be looked up only in a recordset, so a call made before one is set has no
    // effect.
    if (!m_rs)
        return;
    const int f = m_rs->fieldIndex(field);
    if (readOnly)
        m_readOnlyFields.insert(f);
    else
        m_readOnlyFields.remove(f);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fieldOfColumn.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!m_rs || !index.isValid())
        return {};
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return {};
    const QVariant v = m_rs->valueAt(index.row(), f);
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return {};
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(m_dateFormat);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(m_dateFormat);
    return v.toString();
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_rs || !index.isValid() || role != Qt::EditRole || isReadOnly())
        return false;
    const int f = fieldOfColumn(index.column());
    if (f < 0 || m_readOnlyFields.contains(f))
        return false;
    // No dataChanged is emitted here; it goes out from the rowChanged handler in setRecordset.
    return m_rs->setValueAt(index.row(), f, value);
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // A null caption, or a list too short, falls back to the field's name; an empty but non-null
    // caption leaves the heading blank.
    if (section < m_captions.size() && !m_captions.at(section).isNull())
        return m_captions.at(section);
    return m_rs ? m_rs->fieldName(fieldOfColumn(section)) : QString();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    if (!index.isValid() || isReadOnly())
        return fl;
    const int f = fieldOfColumn(index.column());
    if (f >= 0 && !m_readOnlyFields.contains(f))
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_rs && m_shown < m_rs->recordCount();
}

void RecordsetModel::fetchMore(const QModelIndex& parent)
{
    // With nothing left to fetch, the range announced below would end before it starts.
    if (!canFetchMore(parent))
        return;
    // The last slice may be short: with 4000 of 5000 shown, 1000 more are announced as rows 4000
    // to 4999, the end being inclusive.
    const int more = std::min(kSlice, m_rs->recordCount() - m_shown);
    beginInsertRows(QModelIndex(), m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}

} // namespace vek
