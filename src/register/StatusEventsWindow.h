#pragma once

#include "StatusEvents.h"
#include "masters/GridMaster.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace vek {

namespace statustext {
inline const QString kChooseKind = QStringLiteral("Choose the Contractor Status");
inline const QString kKindLabel = QStringLiteral("Contractor Status : ");
inline const QString kDateLabel = QStringLiteral("Date : ");
inline const QString kDateTip = QStringLiteral("Select the Date in DD/MM/YYYY");
inline const QString kSelectKind = QStringLiteral("Select the Transaction Type");
inline const QString kPickCaption = QStringLiteral("Contractor");
inline const QString kPickRegNo = QStringLiteral("Reg.No.");
inline const QString kPickName = QStringLiteral("Name");
inline const QString kDiscard = QStringLiteral(
    "The rows have not been saved. Do you want to discard them and list the events of the other status or "
    "date?");
} // namespace statustext

// The dated status events of one kind and day, as a configuration of the code-table pattern: a
// kind combo and a date picker above the grid choose the list (a change with unsaved rows asks
// first); Add Row, Edit and Del Row need a kind; the name cell's pick list fills the contractor's
// name, category, type, class, registration number and id; events of other locations are listed
// read-only; Save writes new, changed and deleted events in one transaction (StatusEventStore),
// then reads the list again. While Save is enabled the window refuses to close.
class StatusEventsWindow : public frmGridMaster
{
    Q_OBJECT
public:
    StatusEventsWindow(const GridMasterConfig& config, EventSource source, const QString& selectKindTitle,
                       QWidget* parent = nullptr);

    QLabel* lblKind = nullptr;
    QComboBox* cmbTransType = nullptr;
    QLabel* lblDate = nullptr;
    QDateEdit* dtpCtrStatusDt = nullptr;
    QLineEdit* txtHidden = nullptr;

    int kind() const { return m_kind; }

    // The columns of either window, and its texts.
    static GridMasterConfig baseSettings(EventSource source);

public slots:
    void cmbTransType_Click();
    void dtpCtrStatusDt_Change();
    void cmdNew_Click() override;
    void cmdEdit_Click() override;
    void cmdDelete_Click() override;

protected:
    bool hasRows() const override { return m_kind != 0; }
    QVariantList loadValues() const override { return {m_date, m_kind}; }
    bool checkCell(int row, const QString& field, QVariant& value) override;
    bool checkRow(int row) override;
    void primeRow(int row) override;
    bool isCellLocked(int row, const QString& field) const override;
    bool writeChanges(DbError* error) override;
    void reportSaveError(const DbError& error) override;

private:
    void buildFilter();
    bool isOtherLocation(int row) const;
    bool needKind();
    // Drops the unsaved rows and lists the chosen kind and date; No keeps the old choice.
    void relist(int kind, const QDate& date);
    std::optional<EditableDetailGrid::Pick> pickContractor(const EditableDetailGrid::PickRequest& request);

    EventSource m_source;
    QString m_selectKindTitle;
    StatusEventStore m_store;
    int m_kind = 0;
    QDate m_date;
    int m_failedRow = -1;
};

// Contractor Status: the events of registered contractors, whose bActive follows each save.
class frmCntrctDRS : public StatusEventsWindow
{
    Q_OBJECT
public:
    explicit frmCntrctDRS(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DetailGridView* const dgdCtrStatus;
};

// Temporary Contractors Deletion: the events of temporary registrations (type-13 applications).
class frmTempRegCtrDel : public StatusEventsWindow
{
    Q_OBJECT
public:
    explicit frmTempRegCtrDel(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DetailGridView* const dgdCtrStatus;
};

} // namespace vek
