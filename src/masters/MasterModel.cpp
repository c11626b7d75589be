/*
 * Presents a Recordset to Qt views as an editable table of text, with an optional empty line at
 * the end for adding a record. Reads go from data() to the recordset; edits enter through
 * setData(), which runs the window's cell check, adds a record when the empty line was typed into,
 * and then stores the value. Changes made elsewhere arrive as recordset signals and are passed on
 * to the views. m_selfChange separates the two directions, and rowCount(), isNewRowLine() and the
 * insert and remove notices must agree on where the empty line stands.
 */
#include "MasterModel.h"

#include <QDate>
#include <QDateTime>

namespace vek {

namespace {

// Two cell values that show the same text: an edit that changes nothing is not an edit.
bool sameText(const QVariant& a, const QVariant& b)
{
    // A null and an empty string compare as equal, so clearing a cell that is already null changes
    // nothing.
    const QString x = a.isNull() ? QString() : a.toString();
    const QString y = b.isNull() ? QString() : b.toString();
    return x == y;
}

} // namespace

MasterModel::MasterModel(QObject* parent) : QAbstractTableModel(parent) {}

void MasterModel::setRecordset(Recordset* recordset)
{
    // The old recordset may live on, and its signals must no longer reach this model.
    if (m_rs)
        disconnect(m_rs, nullptr, this, nullptr);
    m_rs = recordset;
    if (m_rs) {
        connect(m_rs, &Recordset::rowsReset, this, &MasterModel::reset);
        connect(m_rs, &Recordset::rowChanged, this,
                [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
        // During the model's own add or delete, its begin and end calls already tell the views. A
        // reset inside such a pair would break Qt's nesting and lose the selection.
        connect(m_rs, &Recordset::rowInserted, this, [this](int) {
            if (!m_selfChange)
                reset();
        });
        connect(m_rs, &Recordset::rowRemoved, this, [this](int) {
            if (!m_selfChange)
                reset();
        });
    }
    reset();
}

void MasterModel::reset()
{
    beginResetModel();
    m_refused = QPersistentModelIndex();
    endResetModel();
}

void MasterModel::setCaption(const QString& field, const QString& caption)
{
    // The lower-case key matches the lookups in headerData() and flags(). A caption also makes a
    // column editable: flags() refuses a field without one.
    m_captions.insert(field.toLower(), caption);
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void MasterModel::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    // Without rows there are no valid corner indexes to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::EditRole});
}

void MasterModel::setAllowAddNew(bool allow)
{
    if (m_allowAddNew == allow)
        return;
    const int line = m_rs ? m_rs->recordCount() : 0;
    if (!m_rs) {
        m_allowAddNew = allow;
        return;
    }
    if (allow) {
        // rowCount() depends on m_allowAddNew, so the flag changes between the begin and end
        // calls, as Qt requires.
        beginInsertRows(QModelIndex(), line, line);
        m_allowAddNew = true;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), line, line);
        m_allowAddNew = false;
        endRemoveRows();
    }
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
}

QString MasterModel::fieldOfColumn(int column) const
{
    return m_rs ? m_rs->fieldName(column) : QString();
}

int MasterModel::columnOfField(const QString& field) const
{
    return m_rs ? m_rs->fieldIndex(field) : -1;
}

bool MasterModel::deleteRecord(int row, DbError* error)
{
    if (!m_rs || !m_rs->isOpen() || m_rs->isReadOnly() || row < 0 || row >= m_rs->recordCount())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("There is no current row.")));
    beginRemoveRows(QModelIndex(), row, row);
    m_selfChange = true;
    const bool ok = m_rs->deleteRow(row, error);
    m_selfChange = false;
    endRemoveRows();
    return ok;
}

QModelIndex MasterModel::takeRefusedEdit()
{
    const QModelIndex i = m_refused;
    m_refused = QPersistentModelIndex();
    return i;
}

int MasterModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_rs)
        return 0;
    return m_rs->recordCount() + (m_allowAddNew ? 1 : 0);
}

int MasterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_rs ? 0 : m_rs->fieldCount();
}

QVariant MasterModel::data(const QModelIndex& index, int role) const
{
    // The empty line has no record behind it, so it is answered before valueAt() is asked.
    if (!m_rs || !index.isValid() || isNewRowLine(index.row()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = m_rs->valueAt(index.row(), index.column());
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return v.toString();
}

bool MasterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (!m_rs->isOpen() || m_rs->isReadOnly())
        return false;
    const int row = index.row();
    const QString field = fieldOfColumn(index.column());
    // Worked out before addNew(), after which the same row number belongs to a real record.
    const bool newLine = isNewRowLine(row);
    m_refused = QPersistentModelIndex(); // a new edit answers an earlier refusal
    // Text is kept trimmed.
    QVariant v = value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value;
    const QVariant old = newLine ? QVariant() : m_rs->valueAt(row, index.column());
    // Leaving the empty line with blank text ends here, so no blank record is added.
    if (sameText(old, v))
        return true;
    if (m_check && !m_check(row, field, v)) {
        m_refused = index;
        emit dataChanged(index, index);
        return false;
    }
    if (newLine) {
        // The new-row line becomes the new row, and a new line follows it.
        const int added = m_rs->recordCount();
        beginInsertRows(QModelIndex(), added + 1, added + 1);
        m_selfChange = true;
        const bool ok = m_rs->addNew();
        m_selfChange = false;
        endInsertRows();
        if (!ok)
            return false;
        // The starting values go in before the typed one, so the typed value wins if both set the
        // same field.
        if (m_primer)
            m_primer(added);
        // The asterisk moves from the line just filled to the one below it.
        emit headerDataChanged(Qt::Vertical, added, added + 1);
    }
    return m_rs->setValueAt(row, index.column(), v);
}

QVariant MasterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return isNewRowLine(section) ? QStringLiteral("*") : QString();
    const QString field = fieldOfColumn(section);
    return m_captions.value(field.toLower(), field);
}

Qt::ItemFlags MasterModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_locked && m_rs && !m_rs->isReadOnly() &&
        m_captions.contains(fieldOfColumn(index.column()).toLower()))
        fl |= Qt::ItemIsEditable;
    return fl;
}

} // namespace vek
