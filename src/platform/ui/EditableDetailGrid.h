#pragma once

#include "EditGuard.h"
#include "GridModel.h"
#include "MsgBox.h"

#include <QDate>
#include <QPoint>
#include <QPointer>
#include <optional>

class QWidget;

namespace vek {

// What a refused check shows: its text, title (empty: the program's title) and icon.
struct Refusal
{
    QString text;
    QString title;
    int icon = vb::Critical;
    bool operator==(const Refusal&) const = default;
};

// Shows a refusal through MsgBox (an OK box).
void showRefusal(const Refusal& refusal);

// Texts of the row menu and the button cells, unless a grid's policy gives its own.
namespace detailgridtext {
inline const QString kCheckTitle = QStringLiteral("VEK Registration System");
inline const QString kClickNewOrEdit = QStringLiteral("Please click New or Edit before proceeding");
inline const QString kClickNewEditPick = QStringLiteral("Click New/Edit before proceeding");
inline const QString kNoRecordsToDelete = QStringLiteral("There are no records to delete");
inline const QString kConfirmDelete = QStringLiteral("Do you want to delete this record?");
inline const QString kMenuCaption = QStringLiteral("Grid");
inline const QString kMenuAdd = QStringLiteral("Add");
inline const QString kMenuDelete = QStringLiteral("Delete");
// Added to the Delete question of a stored row that the grid deletes at once, while the window is
// in New or Edit: the delete is no part of the pending changes that Cancel drops.
inline const QString kDeletedAtOnce =
    QStringLiteral("The record is deleted from the database at once: Cancel does not bring it back.");
inline QString confirmDeleteAtOnce(const QString& question)
{
    return question + QStringLiteral("\n\n") + kDeletedAtOnce;
}
// A Delete question that names the row it deletes (the row's name under the question; an empty
// name adds nothing).
inline QString confirmDeleteOf(const QString& question, const QString& rowName)
{
    return rowName.isEmpty() ? question : question + QStringLiteral("\n\n") + rowName;
}
} // namespace detailgridtext

// The row model of every editable grid of the program's detail windows, grown from GridModel: it
// works without widgets, so a window's grid rules are tested headless. A DetailGridView shows it.
//
//   columns    field, caption, hidden, width in twips, format, read-only, and a button cell;
//   row states each row stored, new, changed or deleted, keeping its stored key (GridModel);
//   checks     a cell rule (every typed or picked value) and a row rule (new and changed rows,
//              when the focus leaves the row or the grid, and for every such row at Save) answer
//              with a Refusal, which the model shows through MsgBox;
//   buttons    a pick-list cell writes the chosen row's description into its field and the row's
//              id into its id field (only a choice from the list writes; nothing is typed); a
//              calendar cell writes the chosen date. The picker itself is handed in (the shell
//              gives the pick list and the calendar), so the model tests with a scripted one;
//   row menu   Add and Delete obey the window's mode (from the mode source) and the grid's
//              policy: Add outside New/Edit is refused, Delete outside New/Edit does nothing (or
//              is refused alike, as the policy says);
//              Delete asks first, naming the row (rowName), and deletes as the delete kind says: at once by
//              the stored key in a transaction of its own (the deleter; the question then says that Cancel
//              does not bring the row back), or kept until the window's Save. A row never stored only leaves
//              the grid. A failed delete shows the database's reason and leaves the row (the row menu runs it
//              through the window's edit guard: a row another user saved or deleted meanwhile is one box that
//              offers to read the stored data again);
//   entry      Edit unlocks (enterEditing); Add unlocks and makes the new-row line current; a delete
//              unlocks; Cancel and the end of a save lock again and drop the line (endEntry).
class EditableDetailGrid : public GridModel
{
    Q_OBJECT
public:
    enum class ButtonKind
    {
        None,
        PickList,
        Calendar
    };
    struct Column
    {
        QString field;
        QString caption;
        int twips = 0;
        bool hidden = false;
        bool readOnly = false;
        Formatter format;
        ButtonKind button = ButtonKind::None;
        QString idField; // a pick-list cell: the field that takes the chosen row's id
    };
    // What a button cell asks its picker: the row and field, the cell's value, and where to show.
    struct PickRequest
    {
        int row = -1;
        QString field;
        QVariant current;
        QWidget* owner = nullptr;
        QPoint globalPos;
        QString typed; // what was typed into the cell to open the list: its search starts with it
    };
    // A choice: the row's id and description (a pick list) or the date (a calendar, in id), and
    // further cells of the row that the choice fills (by field).
    struct Pick
    {
        QVariant id;
        QString text;
        QList<QPair<QString, QVariant>> cells;
    };
    using Picker = std::function<std::optional<Pick>(const PickRequest&)>;
    using CellRule = std::function<std::optional<Refusal>(int row, const QString& field, QVariant& value)>;
    using RowRule = std::function<std::optional<Refusal>(int row)>;
    using ModeSource = std::function<EditMode()>;
    using ErrorReporter = std::function<void(const DbError&)>;

    // What the row menu and the button cells of this grid do; each window gives its own.
    struct Policy
    {
        bool menu = true;   // the row menu acts (off: Add and Delete do nothing)
        bool checks = true; // the cell and row rules run (off: every value and row passes)
        Refusal addOutsideEntry{detailgridtext::kClickNewOrEdit, detailgridtext::kCheckTitle};
        Refusal noRows{detailgridtext::kNoRecordsToDelete, {}};
        // Delete outside New/Edit: does nothing, or refuses as Add does.
        bool refuseDeleteOutsideEntry = false;
        QString confirmDelete = detailgridtext::kConfirmDelete;
        // The fields whose cells name a row in the Delete question, each as "caption: text" (empty:
        // the first shown column).
        QStringList nameFields;
        // Refuses Add and Delete on this grid for the loaded record (empty: never).
        std::function<std::optional<Refusal>()> menuRefusal;
        // Button cells outside New/Edit: open anyway, or refuse with this text (an empty text:
        // the button does nothing, silently).
        bool buttonsOutsideEntry = false;
        Refusal buttonOutsideEntry{detailgridtext::kClickNewEditPick, detailgridtext::kCheckTitle};
    };

    explicit EditableDetailGrid(QObject* parent = nullptr);

    // ---- columns
    void setDetailColumns(const QList<Column>& columns);
    const QList<Column>& detailColumns() const { return m_columns; }
    ButtonKind buttonKind(int column) const;
    void setPicker(const QString& field, Picker picker);
    // Gives a column of the grid's own columns a button (a grid configured column by column
    // elsewhere); a pick-list cell takes its value from its picker only.
    void setButtonCell(const QString& field, ButtonKind kind, const QString& idField = QString());

    // ---- policy and mode
    void setPolicy(Policy policy) { m_policy = std::move(policy); }
    const Policy& policy() const { return m_policy; }
    void setModeSource(ModeSource source) { m_mode = std::move(source); }
    bool isEntering() const;
    void setErrorReporter(ErrorReporter reporter) { m_report = std::move(reporter); }

    // ---- checks
    void setCellRule(CellRule rule);
    // A rule every typed value passes whatever the policy's checks say, before the cell rule: it
    // reads what is typed (a date typed as text becomes its date) and refuses what cannot be read.
    void setEntryRule(CellRule rule);
    void setRowRule(RowRule rule);
    // The row rule's answer for a new or changed row (nothing for a stored, unchanged one), not
    // shown.
    std::optional<Refusal> rowRefusal(int row) const;
    // The first new or changed row whose row rule refuses, with the refusal; -1 when none.
    int firstRefusedRow(Refusal* refusal = nullptr) const;

    // Runs after a value has been written into a cell (a cell that follows another, as a share
    // percentage follows the number of shares).
    void setCellFollower(std::function<void(int row, const QString& field)> follower)
    {
        m_follower = std::move(follower);
    }

    // ---- entry states
    void enterEditing();
    void endEntry();

    // ---- button cells and the row menu
    // The button of `field` in `row` (the new-row line included) was pressed. False when nothing
    // was written (refused, cancelled, locked: a locked cell opens no list). A pick writes the id,
    // then the text, then the further cells it carries.
    bool pressButton(int row, const QString& field, QWidget* owner = nullptr, const QPoint& globalPos = {},
                     const QString& typed = {});
    // Add, for a window's Add Row and the row menu alike: shows the new-row line, unlocks, and
    // asks the view to make the new-row line current (in the column of `field`, else the first
    // shown column), so what is typed or picked next adds a row and never changes a stored one.
    void openNewRow(const QString& field = QString());
    // mnuAdd: openNewRow() when the mode and policy allow it. False (after any message) when
    // refused.
    bool menuAdd();
    // mnuDel on `row` (-1: no current row). True when a row left the grid.
    bool menuDelete(int row);
    // What names `row` in the Delete question: "caption: text" of each of the policy's name fields
    // whose cell is not blank, one a line (the first shown cell that is not blank when they all
    // are).
    QString rowName(int row) const;

protected:
    void cellWritten(int row, const QString& field) override
    {
        if (m_follower)
            m_follower(row, field);
    }

signals:
    // The row the view should make current, in the column of `field` when it is shown (Add: the
    // new-row line).
    void currentRowRequested(int row, const QString& field);

private:
    void installCellCheck();
    std::optional<Refusal> ruleOfCell(int row, const QString& field, QVariant& value) const;
    const Column* columnOf(const QString& field) const;

    QList<Column> m_columns;
    QHash<QString, Picker> m_pickers; // by field in lower case
    Policy m_policy;
    ModeSource m_mode;
    ErrorReporter m_report;
    CellRule m_cellRule;
    CellRule m_entryRule;
    RowRule m_rowRule;
    std::function<void(int, const QString&)> m_follower;
};

} // namespace vek
