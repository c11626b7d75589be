#pragma once

#include "platform/db/Recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>

namespace vek {

// The rows of a code-table window: one grid column per field of the recordset, in table order.
// Two switches shape editing: the lock (no cell can be edited) and the new-row line (an empty
// last row; typing into it adds a new row to the recordset). Every typed value passes the
// window's cell check before it reaches the recordset; a refused value leaves the cell as it was.
class MasterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Tests `value`, typed into `field` of `row` (row == recordCount() for the new-row line), and
    // may change it (trimmed, capitals). False refuses the edit.
    using CellCheck = std::function<bool(int row, const QString& field, QVariant& value)>;
    // Gives a row just added through the new-row line its starting values.
    using RowPrimer = std::function<void(int row)>;

    explicit MasterModel(QObject* parent = nullptr);

    void setRecordset(Recordset* recordset);
    Recordset* recordset() const { return m_rs; }

    void setCaption(const QString& field, const QString& caption);
    void setCellCheck(CellCheck check) { m_check = std::move(check); }
    void setRowPrimer(RowPrimer primer) { m_primer = std::move(primer); }

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    bool allowAddNew() const { return m_allowAddNew; }
    void setAllowAddNew(bool allow);
    bool isNewRowLine(int row) const { return m_allowAddNew && m_rs && row == m_rs->recordCount(); }

    QString fieldOfColumn(int column) const;
    int columnOfField(const QString& field) const;

    // Deletes a row of the recordset (a pending deletion) and tells the views.
    bool deleteRecord(int row, DbError* error = nullptr);

    // The index of the last edit that the cell check refused, taken once.
    QModelIndex takeRefusedEdit();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();

    QPointer<Recordset> m_rs;
    QHash<QString, QString> m_captions; // by field name in lower case
    CellCheck m_check;
    RowPrimer m_primer;
    bool m_locked = true;
    bool m_allowAddNew = false;
    bool m_selfChange = false; // the model itself adds or deletes a row of the recordset
    QPersistentModelIndex m_refused;
};

} // namespace vek
