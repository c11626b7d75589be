#pragma once

#include "platform/db/Recordset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace vek {

// Shows a recordset in a data grid: one column per field (or the chosen fields), edits written
// into the recordset's pending changes. Rows are handed to the view in slices, so a result of
// hundreds of thousands of rows opens at once.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);

    void setRecordset(Recordset* recordset);
    Recordset* recordset() const { return m_rs; }

    // The fields shown, in order (all fields when empty), with their captions.
    void setColumns(const QStringList& fields, const QStringList& captions = {});
    int fieldOfColumn(int column) const;
    int columnOfField(const QString& field) const;
    void setColumnReadOnly(const QString& field, bool readOnly);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly || !m_rs || m_rs->isReadOnly(); }

    // How dates show (default dd/MM/yyyy).
    void setDateFormat(const QString& format) { m_dateFormat = format; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int kSlice = 2000;

private:
    void resetFromRecordset();

    QPointer<Recordset> m_rs;
    QList<int> m_fieldOfColumn;
    QStringList m_fieldNames;
    QStringList m_captions;
    QSet<int> m_readOnlyFields;
    bool m_readOnly = false;
    bool m_explicitColumns = false;
    QString m_dateFormat = QStringLiteral("dd/MM/yyyy");
    int m_shown = 0;
};

} // namespace vek
