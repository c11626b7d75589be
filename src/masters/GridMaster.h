#pragma once

#include "MasterShared.h"
#include "platform/db/Recordset.h"
#include "platform/db/SchemaInfo.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/EditableDetailGrid.h"
#include "platform/ui/FormFrame.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vek {

// Texts that every code-table window shares.
namespace gridmaster {
inline const QString kAddRow = formtext::kAddRow;
inline const QString kEdit = formtext::kEdit;
inline const QString kDelRow = formtext::kDelRow;
inline const QString kSave = formtext::kSave;
inline const QString kCancel = formtext::kCancel;
inline const QStringList kToolTips = {
    QStringLiteral("Click to Add a new record"), QStringLiteral("Click to Edit the record"),
    QStringLiteral("Click to Delete the Record"), QStringLiteral("Click to Save the record"),
    QStringLiteral("Click to Cancel the entry")};
// The shorter tool tips of the country and region windows.
inline const QStringList kShortToolTips = {
    QStringLiteral("Add a new record"), QStringLiteral("Edit an existing record"),
    QStringLiteral("Delete a Record"), QStringLiteral("Save record"), QStringLiteral("Cancel the entry")};
inline const QString kNoRecordsToDelete = detailgridtext::kNoRecordsToDelete;
inline const QString kConfirmDelete = detailgridtext::kConfirmDelete;
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kBlankPrefix = QStringLiteral("The following field(s) cannot be blank: ");
inline const QString kBlankBreak = QStringLiteral("\r\r");
inline const QString kCloseRefused = QStringLiteral("Please cancel or save changes before closing the form");
inline const QString kOnlyYN = QStringLiteral("Please enter only 'Y/N'");
inline const QString kDataError = QStringLiteral("Data Error");
inline const QString kDataAccessError = QStringLiteral("Data Access Error");
inline const QString kSystemTitle = QStringLiteral("VEK Registration System");
// Asked before a window drops unsaved rows to show another group's or country's rows.
inline const QString kDiscardChanges = editguardtext::kDiscardChanges;

// The blank-field message for a field label.
inline QString blankMessage(const QString& label)
{
    return kBlankPrefix + kBlankBreak + label;
}

// The message for a text longer than its field takes.
inline QString tooLongMessage(const QString& label, int width)
{
    return QStringLiteral("%1 should not be more than %2 characters")
        .arg(label.trimmed(), QString::number(width));
}
} // namespace gridmaster

// What a code-table window shows and checks. Each window of the reference data fills one.
struct GridMasterConfig
{
    struct Column
    {
        QString field;
        QString caption;
        int widthTwips = 0;
        bool readOnly = false; // shown, never typed into
        // A button cell: its picker (setPicker) fills it, and a pick list writes the chosen row's
        // id into idField.
        EditableDetailGrid::ButtonKind button = EditableDetailGrid::ButtonKind::None;
        QString idField;
    };

    QString name;    // the window class; also its object name
    QString caption; // window title
    QString heading; // Label1
    QSize sizeTwips;
    // Where the window stands: centred on the screen (else where the system places it), not
    // movable.
    bool centred = false;
    bool movable = true;
    QString gridName;
    QString gridToolTip;
    QSize gridTwips;
    QStringList toolTips = gridmaster::kToolTips; // cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel

    // Where the rows come from and go to.
    QString table;
    QString keyColumn;
    QString command; // the data-environment command whose rows the window shows...
    QString sql;     // ...or a query of the window's own (values bound from loadValues())

    // The visible columns in table order; every other field of the rows is hidden.
    QList<Column> columns;

    // The description column and its checks.
    QString descField;
    QString descEmptyMessage; // cell check: a blank text is refused with this message...
    QString descEmptyTitle;
    QString descCellBlankLabel; // ...or with the blank-field message for this label
    QString duplicateMessage;   // cell check: the text is already used (no test when empty)
    QString duplicateTitle;
    QString blankLabel;    // row check: a blank description is refused (no test when empty)
    QString cannotBeBlank; // Save: the database refused an empty description

    QString flagField; // a 'Y'/'N' column

    // A column that must hold a whole number.
    QString numberField;
    QString numberLabel;   // its label in the blank-field message
    QString numberMessage; // when it is not a whole number

    // The audit stamp written into every new or changed row at Save (each optional).
    QString locField;
    QString userField;
    QString dateField;

    // Every new row starts with this value.
    QString defaultField;
    QVariant defaultValue;

    bool keyPreview = true;          // Enter moves down, typed characters become capitals
    bool validateOnLeave = true;     // the row checks run when the grid loses the focus
    bool mapSaveErrors = true;       // refused saves get the window's own messages
    bool addRowWhileEditing = false; // Add Row stays enabled while editing
};

// The editing pattern of the code tables: a heading, a data grid over the rows of one table and
// five buttons, built on FormFrame, EditGuard and EditableDetailGrid. Rows are added, changed and deleted
// in the grid as pending changes; Save writes them in one transaction, Cancel drops them and
// reads the table again.
//
// States: viewing (the grid locked), adding (a new-row line at the end), editing and deleting.
// The guard refuses to close the window (or a dialog hosting it) while Save is enabled.
class frmGridMaster : public QWidget
{
    Q_OBJECT
public:
    using State = EditMode;

    explicit frmGridMaster(const GridMasterConfig& config, QWidget* parent = nullptr);
    ~frmGridMaster() override;

    const GridMasterConfig& config() const { return m_config; }
    State state() const { return m_guard->mode(); }
    Recordset* recordset() const { return m_rs.get(); }
    EditableDetailGrid* model() const { return m_model; }
    DetailGridView* grid() const { return m_grid; }
    EditGuard* guard() const { return m_guard; }

    QFrame* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Picture2 = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    virtual void cmdNew_Click();
    virtual void cmdEdit_Click();
    virtual void cmdDelete_Click();
    virtual void cmdSave_Click();
    virtual void cmdCancel_Click();
    // Gives every command button of the window the opposite of its enabled state.
    void ToggleButtons();

protected:
    // Reads the rows (load, Save and Cancel). The base opens the command or the query.
    virtual bool loadRows(DbError* error);
    virtual QVariantList loadValues() const { return {}; }
    // Whether the window shows rows at all (a group or country may have to be chosen first).
    virtual bool hasRows() const { return true; }

    // The cell check: `value`, typed into `field` of `row`, may be changed; false refuses it.
    virtual bool checkCell(int row, const QString& field, QVariant& value);
    // The checks of a whole row (when the grid loses the focus, and for every changed row at
    // Save); each failing check shows its message. False keeps the focus in the grid.
    virtual bool checkRow(int row);
    // The checks Save runs after the row checks, on what the window edits besides the grid (a
    // detail grid below it); each failing check shows its message. False writes nothing and keeps
    // the window editing.
    virtual bool checkBeforeSave() { return true; }
    // Starting values of a row added in the grid.
    virtual void primeRow(int row);
    // Values written into every new or changed row just before Save writes them.
    virtual void prepareRow(int row);
    // Whether a cell of a row is locked while the grid is open (the new-row line is row
    // recordCount()); the column settings apply as well.
    virtual bool isCellLocked(int row, const QString& field) const
    {
        Q_UNUSED(row);
        Q_UNUSED(field);
        return false;
    }
    // The picker of a button column.
    void setPicker(const QString& field, EditableDetailGrid::Picker picker)
    {
        m_model->setPicker(field, std::move(picker));
    }
    // Writes the pending changes in one transaction.
    virtual bool writeChanges(DbError* error);
    virtual void reportSaveError(const DbError& error);
    virtual void reportSaved();

    // The text is already used by a stored row or another row of the grid (compared without
    // regard to case). `failed` is set when the database could not be asked.
    bool isDuplicate(int row, const QString& text, bool* failed);
    // The grid's Validate: ends the current cell's edit and checks the current row; false keeps
    // the focus in the grid.
    bool gridValidate();
    // Runs the grid's Validate when the grid has the focus, as a click elsewhere does.
    bool leaveGrid() { return m_guard->leaveGrid(); }
    bool gridHasFocus() const { return m_guard->gridHasFocus(); }
    // The rows that Save writes: new and changed ones.
    QList<int> changedRows() const { return m_model->changedRows(); }
    virtual bool hasPendingRows() const;
    // Del Row's checks and question: the row to delete, or -1 when nothing is to be deleted.
    int rowToDelete();
    // Asks before pending rows are dropped; true when there are none or the user agrees.
    bool confirmDropChanges();

    // Sets the mode without touching the buttons (a window that set its own).
    void setState(State state) { m_guard->setModeOnly(state); }
    // The viewing mode and its buttons.
    void setViewingButtons() { m_guard->setMode(State::Viewing); }
    void setButtons(bool addRow, bool edit, bool del, bool save, bool cancel);
    // Re-reads the rows; reports a failure.
    bool reload();
    // Drops the pending rows and the open edit and shows the stored rows, locked.
    void showStoredRows();
    // What Cancel and Yes to reading again (after a save refused because another user saved first)
    // read: the stored rows (showStoredRows), and in a window that shows more than its grid, that too.
    virtual void readStoredAgain() { showStoredRows(); }
    // Shows the rows of a new choice (a group, a type): the pending rows are dropped, `choose` sets
    // the choice, the rows are read. A failed read shows `failed` (critical, the system's title), a
    // read without rows `none` titled `noneTitle`; after a read the window is viewing.
    void showChosenRows(const std::function<void()>& choose, const QString& failed, const QString& none,
                        const QString& noneTitle);

    // Adds a row of controls between the heading and the grid, or between the grid and the
    // command bar.
    void insertAboveGrid(QWidget* widget);
    void insertBelowGrid(QWidget* widget);
    // Whether a field of the rows is a date-and-time column (else a date).
    bool isTimestampColumn(const QString& field) const;
    void stampRow(int row);

    // Runs the load of the window; the constructor of the last class calls it.
    void load();

    GridMasterConfig m_config;
    std::unique_ptr<Recordset> m_rs;
    EditableDetailGrid* m_model = nullptr;
    DetailGridView* m_grid = nullptr;
    EditGuard* m_guard = nullptr;

private:
    void buildHeading(FormFrame& frame);
    void buildGrid();
    void buildCommandBar(FormFrame& frame);
    void buildGuard();
    void prepareTable();
    // Save's steps, run by the guard: the row checks of every changed row and checkBeforeSave,
    // then the write.
    bool checkChangedRows();
    bool saveRows();

    QVBoxLayout* m_body = nullptr;
    std::optional<TableInfo> m_tableInfo;
    int m_descWidth = 0; // the longest description the table takes; 0 for no limit
};

} // namespace vek
