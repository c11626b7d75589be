#pragma once

#include "platform/db/Recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>

namespace vek {

// The one table model of the program's data grids: the rows of a Recordset, shown and edited in
// a DataGrid (or any view). Every editable grid is a configuration of it:
//
//   columns   every field in the recordset's order, or the fields chosen with setColumns();
//             captions, widths in twips, hidden columns (with setCaptionedOnly, a field without a
//             caption is hidden and read-only), read-only columns and per-field formats;
//   editing   the lock (no cell can be edited; on by default for windows, off when unlocked) and
//             the new-row line (an empty last row; typing into it adds a new row to the
//             recordset, primed by the row primer). Typed text is kept trimmed; an edit that
//             changes nothing is not an edit. Every typed value passes the cell check before it
//             reaches the recordset, and a text typed into a number field then passes the number
//             rule of every box and cell (numberStoredOtherwise: no exponent, no negative number,
//             no more digits or decimals than the column holds) unless the window checks the
//             field itself (setOwnNumberRule); a refused value leaves the cell as it was and is remembered
//             for takeRefusedEdit() until the events of the act that typed it are handled (a click
//             on Save that ended the edit stops; a later click does not). checkRow() runs the
//             window's row check;
//   row state each row's status (unchanged, modified, new) and its stored key: the key value as
//             it was read from the database, kept while the key cell is edited;
//   deleting  DeleteKind::AtSave leaves a pending deletion that the recordset's UpdateBatch (or
//             the window's store) writes with the other changes; DeleteKind::AtOnce deletes the
//             stored row now, in a transaction of its own (the deleter, or a DELETE by the key on
//             the recordset's update table), and then drops the row from the grid without a
//             pending change. A row not yet stored only leaves the grid;
//   long lists rows are handed to the view in slices of kSlice, so a result of hundreds of
//             thousands of rows opens at once (all rows once the new-row line is shown).
//
// The model never shows a message: checks do that, and errors return through DbError.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Tests `value`, typed into `field` of `row` (row == recordCount() for the new-row line), and
    // may change it (trimmed, capitals). False refuses the edit.
    using CellCheck = std::function<bool(int row, const QString& field, QVariant& value)>;
    // The checks of a whole row; false refuses (the check told the user).
    using RowCheck = std::function<bool(int row)>;
    // Gives a row just added through the new-row line its starting values.
    using RowPrimer = std::function<void(int row)>;
    // The text a field's value shows.
    using Formatter = std::function<QString(const QVariant& value)>;
    // Whether one cell of a row is locked (read-only) while the grid itself is open.
    using CellLock = std::function<bool(int row, const QString& field)>;
    // Deletes a stored row at once (DeleteKind::AtOnce), in one transaction; false leaves it.
    using Deleter = std::function<bool(int row, const QVariant& storedKey, DbError* error)>;
    enum class DeleteKind
    {
        AtSave,
        AtOnce
    };

    static constexpr int kSlice = 2000;

    explicit GridModel(QObject* parent = nullptr);

    void setRecordset(Recordset* recordset);
    Recordset* recordset() const { return m_rs; }

    // ---- columns
    // The fields shown, in order, with their captions (every field when empty).
    void setColumns(const QStringList& fields, const QStringList& captions = {});
    void setCaption(const QString& field, const QString& caption);
    // Fields without a caption are hidden and cannot be edited.
    void setCaptionedOnly(bool captionedOnly);
    void setColumnWidthTwips(const QString& field, int widthTwips);
    // The width of a column in twips; 0 when the view decides.
    int columnWidthTwips(int column) const;
    bool isColumnHidden(int column) const;
    // A column kept in the rows but never shown (keys, ids beside their descriptions).
    void setColumnHidden(const QString& field, bool hidden);
    void setColumnReadOnly(const QString& field, bool readOnly);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly || !m_rs || m_rs->isReadOnly(); }
    // Dates show as dd/MM/yyyy; date-and-time values show in their own format (the date format
    // unless set).
    void setDateFormat(const QString& format) { m_dateFormat = format; }
    void setDateTimeFormat(const QString& format) { m_dateTimeFormat = format; }
    void setFormat(const QString& field, Formatter format);

    QString fieldOfColumn(int column) const;
    int columnOfField(const QString& field) const;

    // ---- editing
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    bool allowAddNew() const { return m_allowAddNew; }
    void setAllowAddNew(bool allow);
    bool isNewRowLine(int row) const { return m_allowAddNew && m_rs && row == m_rs->recordCount(); }
    void setCellCheck(CellCheck check) { m_cellCheck = std::move(check); }
    // A number field that the window checks by its own rule when the row is saved, refusing in its
    // own words every text that is no whole number (the rule of what is stored other than typed
    // is left to it; a comma that separates no thousands is still refused as typed).
    void setOwnNumberRule(const QString& field) { m_ownNumberRules.insert(field.toLower()); }
    bool hasOwnNumberRule(const QString& field) const { return m_ownNumberRules.contains(field.toLower()); }
    void setRowCheck(RowCheck check) { m_rowCheck = std::move(check); }
    void setRowPrimer(RowPrimer primer) { m_primer = std::move(primer); }
    // Locks cells row by row (the new-row line is row recordCount()); the column locks apply too.
    void setCellLock(CellLock lock) { m_cellLock = std::move(lock); }
    // Whether `field` of `row` may be typed into now: the grid open, the column editable and the
    // cell not locked.
    bool isCellEditable(int row, const QString& field) const;
    bool isCellLocked(int row, const QString& field) const { return m_cellLock && m_cellLock(row, field); }
    // The row check (true without one).
    bool checkRow(int row) const { return !m_rowCheck || m_rowCheck(row); }
    // The index of the last edit that the cell check refused, taken once.
    QModelIndex takeRefusedEdit();
    // The index of the last refused edit, left for takeRefusedEdit().
    QModelIndex refusedEdit() const { return m_refused; }
    // Writes `value` into `field` of `row` as typing does (trimmed, through the cell check, the
    // new-row line becoming a row), whether or not the field is shown or may be typed into: a
    // choice from a list writes its id this way. The lock and a read-only grid still refuse.
    bool writeValue(int row, const QString& field, const QVariant& value);

    // ---- row states
    // The key field of the rows (for storedKey and deleting at once).
    void setKeyField(const QString& field) { m_keyField = field; }
    const QString& keyField() const { return m_keyField; }
    Recordset::RowStatus rowStatus(int row) const;
    // The key as read from the database; null for a row not yet stored.
    QVariant storedKey(int row) const;
    // Whether any row read from the database (since the last read) had this key; rows deleted
    // since included. Compared as text.
    bool isStoredKey(const QVariant& key) const { return m_storedKeys.contains(key.toString()); }
    // The new and changed rows, in grid order.
    QList<int> changedRows() const;
    // The stored keys of the rows deleted at Save and not yet written.
    QVariantList deletedKeys() const { return m_rs ? m_rs->deletedValues(m_keyField) : QVariantList(); }

    // ---- deleting
    void setDeleteKind(DeleteKind kind) { m_deleteKind = kind; }
    DeleteKind deleteKind() const { return m_deleteKind; }
    void setDeleter(Deleter deleter) { m_deleter = std::move(deleter); }
    // Deletes a row as the delete kind says and tells the views. False, with the reason, leaves
    // the row where it was.
    bool deleteRecord(int row, DbError* error = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

protected:
    // A value has been written into `field` of `row` (typed, picked or set through writeValue).
    virtual void cellWritten(int row, const QString& field)
    {
        Q_UNUSED(row);
        Q_UNUSED(field);
    }

private:
    void reset();
    void mapColumns();
    void rememberStoredKeys();
    int fieldIndexOfColumn(int column) const { return m_fieldOfColumn.value(column, -1); }
    QString captionOf(int fieldIndex) const;
    bool isColumnEditable(int column) const;
    bool deleteStoredRow(int row, const QVariant& key, DbError* error);
    bool writeField(int row, int fieldIndex, const QVariant& value);

    QPointer<Recordset> m_rs;
    QList<int> m_fieldOfColumn;
    QStringList m_chosenFields;
    QHash<QString, QString> m_captions; // by field name in lower case
    QHash<QString, int> m_widths;       // twips, by field name in lower case
    QHash<QString, Formatter> m_formats;
    QSet<QString> m_readOnlyFields; // lower case
    QSet<QString> m_hiddenFields;   // lower case
    QSet<QString> m_ownNumberRules; // lower case
    bool m_captionedOnly = false;
    bool m_readOnly = false;
    QString m_dateFormat = QStringLiteral("dd/MM/yyyy");
    QString m_dateTimeFormat;
    bool m_locked = false;
    bool m_allowAddNew = false;
    bool m_selfChange = false; // the model itself adds or deletes a row of the recordset
    int m_shown = 0;
    CellCheck m_cellCheck;
    RowCheck m_rowCheck;
    RowPrimer m_primer;
    CellLock m_cellLock;
    Deleter m_deleter;
    DeleteKind m_deleteKind = DeleteKind::AtSave;
    QString m_keyField;
    QSet<QString> m_storedKeys;
    QPersistentModelIndex m_refused;
};

} // namespace vek
