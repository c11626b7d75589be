/*
 * Answers a view's questions about a recordset's rows and carries edits back into it.
 * m_fieldOfColumn turns a column into a field position, and m_shown counts the records the view
 * has been told of; later ones wait for fetchMore. Typing comes in through setData and picked
 * values through writeValue, and both end in writeField, which checks, stores and reports. Changes
 * made elsewhere arrive as the recordset's signals, which m_selfChange mutes while the model
 * itself adds or deletes. The key field is to be set before the recordset, because stored keys are
 * gathered when it is handed over or reread.
 */
#include "GridModel.h"

#include "MsgBox.h"
#include "TextBoxes.h"
#include "platform/db/Dialect.h"
#include "platform/db/NumberText.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDateTime>

namespace vek {

namespace {

// An exact decimal text as a number of the column is shown on every engine: without the zeros that
// end its fraction ("3.0000" is 3, "2.50" is 2.5), as SQLite's numbers show.
QString shortestDecimal(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Without a point there is nothing to cut: the zeros of "100" count. A text with an exponent
    // stays whole, since the zero ending "1.5e10" belongs to the exponent.
    if (point < 0 || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return text;
    qsizetype end = text.size();
    // Stops just behind the point at the latest. "3.0000" has its point at 1, so end falls from 6
    // to 2 and the next test drops the bare point too; "2.50" stops at end 3 and keeps its point.
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == point + 1)
        --end;
    return text.left(end);
}

// Two cell values that show the same text: an edit that changes nothing is not an edit.
bool sameText(const QVariant& a, const QVariant& b)
{
    // Null and empty text count as the same, so clearing a null cell, or leaving the new-row line
    // empty, writes nothing and adds no row.
    const QString x = a.isNull() ? QString() : a.toString();
    const QString y = b.isNull() ? QString() : b.toString();
    return x == y;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setRecordset(Recordset* recordset)
{
    // Otherwise the previous recordset would go on moving m_shown for rows that are no longer the
    // model's.
    if (m_rs)
        disconnect(m_rs, nullptr, this, nullptr);
    m_rs = recordset;
    if (m_rs) {
        connect(m_rs, &Recordset::rowsReset, this, [this] {
            // The keys come first, so that a view or window asking isStoredKey while the model
            // resets already gets those of the new read.
            rememberStoredKeys();
            reset();
        });
        connect(m_rs, &Recordset::rowChanged, this, [this](int row) {
            // A record past m_shown has no row in the view yet; its slice will bring the current
            // value.
            if (row < m_shown)
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        connect(m_rs, &Recordset::rowInserted, this, [this](int row) {
            // With 2000 of 5000 records shown, an insert at 2000 is announced and makes m_shown
            // 2001, while one at 2001 waits for fetchMore. A row the model adds itself is
            // announced and counted in writeField; handling it here as well would count it twice.
            if (m_selfChange || row > m_shown) // a row not yet handed out comes with its slice
                return;
            beginInsertRows(QModelIndex(), row, row);
            ++m_shown;
            endInsertRows();
        });
        connect(m_rs, &Recordset::rowRemoved, this, [this](int row) {
            // A removal past m_shown needs no count of its own, since canFetchMore compares with
            // the recordset's current count.
            if (m_selfChange || row >= m_shown)
                return;
            beginRemoveRows(QModelIndex(), row, row);
            --m_shown;
            endRemoveRows();
        });
    }
    rememberStoredKeys();
    reset();
}

void GridModel::reset()
{
    beginResetModel();
    mapColumns();
    const int count = m_rs ? m_rs->recordCount() : 0;
    // The new-row line stands at row recordCount(), so with it every record has to be shown.
    // Without it, 5000 records start as 2000 rows and fetchMore adds 2000 and then 1000.
    m_shown = m_allowAddNew ? count : std::min(count, kSlice);
    m_refused = QPersistentModelIndex();
    endResetModel();
}

void GridModel::mapColumns()
{
    // Field positions may change when the recordset is reopened with other SQL.
    m_fieldOfColumn.clear();
    if (!m_rs)
        return;
    if (m_chosenFields.isEmpty()) {
        for (int i = 0; i < m_rs->fieldCount(); ++i)
            m_fieldOfColumn << i;
    } else {
        // A chosen field the recordset lacks gets a negative position but keeps its column, so the
        // columns after it do not shift. isColumnHidden then reports it hidden and data() returns
        // nothing for it.
        for (const QString& f : std::as_const(m_chosenFields))
            m_fieldOfColumn << m_rs->fieldIndex(f);
    }
}

void GridModel::rememberStoredKeys()
{
    // Only a fresh read tells which keys are stored; a reset with pending changes keeps the set.
    if (!m_rs || !m_rs->isOpen() || m_rs->hasChanges())
        return;
    // Emptied before the key field is looked up: without a usable key field the set stays empty
    // and isStoredKey answers false, rather than from the keys of an earlier read.
    m_storedKeys.clear();
    const int key = m_keyField.isEmpty() ? -1 : m_rs->fieldIndex(m_keyField);
    if (key < 0)
        return;
    for (int r = 0; r < m_rs->recordCount(); ++r)
        m_storedKeys.insert(m_rs->valueAt(r, key).toString());
}

// ---- columns ------------------------------------------------------------------------------

void GridModel::setColumns(const QStringList& fields, const QStringList& captions)
{
    beginResetModel();
    m_chosenFields = fields;
    // Captions may be fewer than fields; a field left without one keeps the caption set earlier,
    // or shows its field name.
    for (int i = 0; i < fields.size() && i < captions.size(); ++i)
        m_captions.insert(fields.at(i).toLower(), captions.at(i));
    mapColumns();
    endResetModel();
}

void GridModel::setCaption(const QString& field, const QString& caption)
{
    m_captions.insert(field.toLower(), caption);
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void GridModel::setCaptionedOnly(bool captionedOnly)
{
    m_captionedOnly = captionedOnly;
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void GridModel::setColumnWidthTwips(const QString& field, int widthTwips)
{
    m_widths.insert(field.toLower(), widthTwips);
}

int GridModel::columnWidthTwips(int column) const
{
    return m_widths.value(fieldOfColumn(column).toLower(), 0);
}

bool GridModel::isColumnHidden(int column) const
{
    // A column outside the mapping also gives -1 here and counts as hidden, so callers need no
    // range check of their own.
    const int f = fieldIndexOfColumn(column);
    if (f < 0 || m_hiddenFields.contains(fieldOfColumn(column).toLower()))
        return true;
    return m_captionedOnly && !m_captions.contains(fieldOfColumn(column).toLower());
}

void GridModel::setColumnHidden(const QString& field, bool hidden)
{
    if (hidden)
        m_hiddenFields.insert(field.toLower());
    else
        m_hiddenFields.remove(field.toLower());
}

void GridModel::setColumnReadOnly(const QString& field, bool readOnly)
{
    if (readOnly)
        m_readOnlyFields.insert(field.toLower());
    else
        m_readOnlyFields.remove(field.toLower());
}

void GridModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void GridModel::setFormat(const QString& field, Formatter format)
{
    m_formats.insert(field.toLower(), std::move(format));
}

QString GridModel::fieldOfColumn(int column) const
{
    const int f = fieldIndexOfColumn(column);
    return m_rs && f >= 0 ? m_rs->fieldName(f) : QString();
}

int GridModel::columnOfField(const QString& field) const
{
    if (!m_rs)
        return -1;
    const int f = m_rs->fieldIndex(field);
    // A field that exists but is not among the shown columns also gives -1, because indexOf finds
    // no column for it.
    return f < 0 ? -1 : int(m_fieldOfColumn.indexOf(f));
}

QString GridModel::captionOf(int fieldIndex) const
{
    const QString field = m_rs ? m_rs->fieldName(fieldIndex) : QString();
    return m_captions.value(field.toLower(), field);
}

bool GridModel::isColumnEditable(int column) const
{
    // Hidden columns are refused here too, which is what makes a field without a caption read-only
    // under setCaptionedOnly.
    if (m_locked || isReadOnly() || isColumnHidden(column))
        return false;
    return !m_readOnlyFields.contains(fieldOfColumn(column).toLower());
}

// ---- editing --------------------------------------------------------------------------------

void GridModel::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    // No value changes, but flags() now answers differently; the signal makes the views ask about
    // their cells again.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::EditRole});
}

void GridModel::setAllowAddNew(bool allow)
{
    if (m_allowAddNew == allow)
        return;
    // Without a recordset there are no rows to announce; reset() takes the flag into account once
    // one is set.
    if (!m_rs) {
        m_allowAddNew = allow;
        return;
    }
    // The new-row line follows every row: the rest of a long list is handed out first.
    while (allow && canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
    const int line = m_rs->recordCount();
    if (allow) {
        beginInsertRows(QModelIndex(), line, line);
        // The flag changes between begin and end because rowCount() depends on it: the views must
        // see the old count before and the new count after.
        m_allowAddNew = true;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), line, line);
        m_allowAddNew = false;
        endRemoveRows();
    }
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
}

QModelIndex GridModel::takeRefusedEdit()
{
    // Copied before it is cleared, so a second call gets an invalid index and one refusal stops
    // one act.
    const QModelIndex i = m_refused;
    m_refused = QPersistentModelIndex();
    return i;
}

// ---- row states -----------------------------------------------------------------------------

Recordset::RowStatus GridModel::rowStatus(int row) const
{
    // The new-row line, and any row outside the records, reads as New.
    return m_rs && row >= 0 && row < m_rs->recordCount() ? m_rs->status(row) : Recordset::RowStatus::New;
}

QVariant GridModel::storedKey(int row) const
{
    if (!m_rs || row < 0 || row >= m_rs->recordCount() || m_rs->status(row) == Recordset::RowStatus::New)
        return {};
    const int key = m_rs->fieldIndex(m_keyField);
    // The original value, not the current one: after the user retypes a key from "A1" to "A2", the
    // database row is still found under "A1".
    return key < 0 ? QVariant() : m_rs->originalValueAt(row, key);
}

QList<int> GridModel::changedRows() const
{
    QList<int> rows;
    if (!m_rs)
        return rows;
    // Walks the records rather than the shown rows, so a changed record the view has not fetched
    // is still reported.
    for (int r = 0; r < m_rs->recordCount(); ++r) {
        const auto s = m_rs->status(r);
        if (s == Recordset::RowStatus::New || s == Recordset::RowStatus::Modified)
            rows << r;
    }
    return rows;
}

// ---- deleting -------------------------------------------------------------------------------

bool GridModel::deleteStoredRow(int row, const QVariant& key, DbError* error)
{
    // A window's own deleter replaces all that follows, the transaction included, so it has to
    // provide its own.
    if (m_deleter)
        return m_deleter(row, key, error);
    const QString table = m_rs->updateTable();
    // The table and key names go into the SQL as text and cannot be bound like the key value, so
    // only plain identifiers are let through.
    if (!isPlainIdentifier(table) || !isPlainIdentifier(m_keyField))
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("Invalid table or key name.")));
    Connection& cn = m_rs->connection();
    Transaction tx(cn);
    if (!tx)
        return setError(error, tx.error());
    if (!cn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, m_keyField), {key}, error))
        return false;
    return tx.commit(error);
}

bool GridModel::deleteRecord(int row, DbError* error)
{
    if (!m_rs || !m_rs->isOpen() || m_rs->isReadOnly() || row < 0 || row >= m_rs->recordCount())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("There is no current row.")));
    const bool stored = m_rs->status(row) != Recordset::RowStatus::New;
    // The database goes first: if it refuses, neither the recordset nor the views have been
    // touched. The stored key is also read while the record still exists. A new row skips this,
    // having nothing in the database.
    if (m_deleteKind == DeleteKind::AtOnce && stored && !deleteStoredRow(row, storedKey(row), error))
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    // The removal is announced by this method; without the flag the rowRemoved handler would
    // announce it again and lower m_shown twice.
    m_selfChange = true;
    const bool ok =
        m_deleteKind == DeleteKind::AtOnce ? m_rs->forgetRow(row, error) : m_rs->deleteRow(row, error);
    m_selfChange = false;
    if (ok)
        --m_shown;
    endRemoveRows();
    return ok;
}

// ---- the model ------------------------------------------------------------------------------

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no rows beneath them.
    if (parent.isValid() || !m_rs)
        return 0;
    return m_shown + (m_allowAddNew ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_rs ? 0 : int(m_fieldOfColumn.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!m_rs || !index.isValid() || isNewRowLine(index.row()))
        return {};
    // Display and edit give the same text, so an editor opens on what the cell shows; writeField
    // relies on this to recognise a cell left as it was.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int f = fieldIndexOfColumn(index.column());
    if (f < 0)
        return {};
    const QVariant v = m_rs->valueAt(index.row(), f);
    const auto format = m_formats.constFind(m_rs->fieldName(f).toLower());
    // A field's own format comes before every other rule and is handed null values too, so a
    // formatter must cope with null.
    if (format != m_formats.constEnd())
        return (*format)(v);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(m_dateFormat);
    if (v.typeId() == QMetaType::QDateTime)
        return m_dateTimeFormat.isEmpty() ? v.toDateTime().date().toString(m_dateFormat)
                                          : v.toDateTime().toString(m_dateTimeFormat);
    if (v.typeId() == QMetaType::QString && m_rs->isDecimalField(f))
        return shortestDecimal(v.toString());
    return v.toString();
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() carries the lock, the read-only settings and the cell lock, so a view cannot write
    // past them.
    if (!m_rs || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return writeField(index.row(), fieldIndexOfColumn(index.column()), value);
}

bool GridModel::writeValue(int row, const QString& field, const QVariant& value)
{
    // Column and cell locks are deliberately not asked, as they hold back typing only. Row
    // recordCount() is accepted just while the new-row line is there to become a row.
    if (!m_rs || m_locked || isReadOnly() || row < 0 || row > m_rs->recordCount() ||
        (row == m_rs->recordCount() && !m_allowAddNew))
        return false;
    const int f = m_rs->fieldIndex(field);
    return f >= 0 && writeField(row, f, value);
}

bool GridModel::writeField(int row, int f, const QVariant& value)
{
    if (!m_rs->isOpen() || f < 0)
        return false;
    const bool newLine = isNewRowLine(row);
    const int column = int(m_fieldOfColumn.indexOf(f));
    // Stays invalid for a field without a column; such a write has no shown text to compare with
    // and no cell to repaint.
    const QModelIndex shown = column < 0 ? QModelIndex() : index(row, column);
    m_refused = QPersistentModelIndex(); // a new edit answers an earlier refusal
    // Text is kept trimmed.
    QVariant v = value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value;
    const QVariant old = newLine ? QVariant() : m_rs->valueAt(row, f);
    // Reports success without running the checks or cellWritten, since nothing is written.
    if (sameText(old, v))
        return true;
    // A cell left with the text it shows (its editor opened on it) keeps what it holds: "50" over
    // the 50.00 a server column gives back, a date over its date.
    if (!newLine && shown.isValid() && v.typeId() == QMetaType::QString &&
        v.toString() == data(shown, Qt::DisplayRole).toString().trimmed())
        return true;
    bool refused = false;
    if (v.typeId() == QMetaType::QString && m_rs->isNumberField(f)) {
        // The number rule of every box and cell: a comma that separates no thousands is refused,
        // and the separators of a number typed with them leave the text, so that every reader of
        // the cell (and the database) takes the number typed.
        const QString text = v.toString();
        const TypedNumber n = readTypedNumber(text);
        if (n.shape == TypedNumber::Shape::BadComma) {
            const QString caption =
                column < 0 ? m_rs->fieldName(f) : headerData(column, Qt::Horizontal).toString();
            MsgBox(notANumberText(caption, text), vb::Critical, numbertext::kTitle);
            refused = true;
        } else if (n.isPlainNumber()) {
            // Only a text accepted as a plain number loses its separators: "1,250.50" is stored as
            // "1250.50".
            v = QString(text).remove(u',').remove(u' ');
        }
    }
    // A bad comma skips the window's check, so the user is not told twice. The check may rewrite
    // v, and it is the rewritten value that gets stored.
    refused = refused || (m_cellCheck && !m_cellCheck(row, m_rs->fieldName(f), v));
    // Looks at the text as typed, not at v, which may have lost its separators or been rewritten
    // by the cell check. Values that were not typed as text, such as an id passed as a number, are
    // not tested.
    if (!refused && value.typeId() == QMetaType::QString && m_rs->isNumberField(f) &&
        !m_ownNumberRules.contains(m_rs->fieldName(f).toLower())) {
        // The window's own check has taken the text, by its own reading ("7 yrs" is 7); what would
        // be stored other than typed is refused in the words of the number boxes (an exponent, a
        // negative number, more digits or decimals than the column holds), so both engines store
        // the number typed.
        const QString caption =
            column < 0 ? m_rs->fieldName(f) : headerData(column, Qt::Horizontal).toString();
        const QString refusal =
            numberStoredOtherwise(caption, value.toString().trimmed(), m_rs->numberLimit(f));
        if (!refusal.isEmpty()) {
            MsgBox(refusal, vb::Critical, numbertext::kTitle);
            refused = true;
        }
    }
    if (refused) {
        m_refused = shown;
        // The refusal stops what the act that caused it does next (the Save whose click ended the
        // edit). Once that act's events are handled the user has answered it, and the next act (a
        // click on Save after the box was closed) starts afresh.
        QMetaObject::invokeMethod(
            this,
            [this, refused = m_refused] {
                // Clears only the refusal it was queued for; one that has meanwhile come from
                // another cell stays for its own act.
                if (m_refused == refused)
                    m_refused = QPersistentModelIndex();
            },
            Qt::QueuedConnection);
        // The recordset still holds the old value, so this makes the view draw it again in place
        // of the refused text.
        if (shown.isValid())
            emit dataChanged(shown, shown);
        return false;
    }
    if (newLine) {
        // The new-row line becomes the new row, and a new line follows it.
        const int added = m_rs->recordCount();
        // With 3 records the line is row 3. It turns into record 3 without moving, so the row
        // announced as inserted is the new line below it, row 4.
        beginInsertRows(QModelIndex(), added + 1, added + 1);
        m_selfChange = true;
        const bool ok = m_rs->addNew();
        m_selfChange = false;
        if (ok)
            ++m_shown;
        endInsertRows();
        if (!ok)
            return false;
        // Runs once the record exists but before the typed value is stored, so the typed value
        // wins over a starting value for the same field.
        if (m_primer)
            m_primer(added);
        // Both headers change: row `added` loses its star and the line below it gains one.
        emit headerDataChanged(Qt::Vertical, added, added + 1);
    }
    if (!m_rs->setValueAt(row, f, v))
        return false;
    // Comes last, so an override finds the new value already in the recordset.
    cellWritten(row, m_rs->fieldName(f));
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return isNewRowLine(section) ? QStringLiteral("*") : QString();
    return captionOf(fieldIndexOfColumn(section));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    // The cell lock is asked last, for columns that are otherwise open, and is asked for the
    // new-row line as well.
    if (index.isValid() && isColumnEditable(index.column()) &&
        !(m_cellLock && m_cellLock(index.row(), fieldOfColumn(index.column()))))
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool GridModel::isCellEditable(int row, const QString& field) const
{
    const int column = columnOfField(field);
    // The same tests as flags(), by field name; the two have to stay in step, or a window would be
    // told something other than what the view allows.
    return column >= 0 && isColumnEditable(column) && !(m_cellLock && m_cellLock(row, field));
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_rs && m_shown < m_rs->recordCount();
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int more = std::min(kSlice, m_rs->recordCount() - m_shown);
    // The last row is inclusive: with 2000 of 5000 shown, rows 2000 to 3999 are announced, and the
    // next call brings 4000 to 4999.
    beginInsertRows(QModelIndex(), m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}

} // namespace vek
