#pragma once

#include "platform/db/DbError.h"
#include "platform/ui/EditGuard.h"
#include "shell/EffDatePicker.h"

#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vek {

class CellEditing;
class EditGuard;
class FlexGrid;

// The texts the class-requirement windows share.
namespace reqtext {
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
inline const QString kNoRecords = QStringLiteral("There are no records to delete");
inline const QString kConfirmDelete = QStringLiteral("Do you want to delete this record?");
inline const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kCloseRefused = QStringLiteral("Please cancel or save changes before closing the form");
// Asked before a change of the type or the date drops the values being entered.
inline const QString kDiscardChanges = editguardtext::kDiscardChanges;
} // namespace reqtext

// The frame of a window over a dated rule set, built on FormFrame, top to bottom: the heading band
// Picture1 with Label1, a header row that starts with the effective-date picker dtpEffDate, the
// grid msfGrid with its in-cell editor, and the command bar pctToolBtn. Its EditGuard holds the
// viewing and editing modes (New, Edit, Delete on while viewing; Save and Cancel while editing)
// and refuses to close while Save is enabled, with "Please cancel or save changes before closing
// the form". The picker is off while editing in the windows with New, on in the others.
class EffDateWindow : public QWidget
{
    Q_OBJECT
public:
    QFrame* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    EffDatePicker* dtpEffDate = nullptr;
    FlexGrid* msfGrid = nullptr;
    QFrame* pctToolBtn = nullptr;
    QPushButton* cmdNew = nullptr; // null in a window without New and Delete
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Removes the grid's cell editing first: its focus filter calls back into this window, and the
    // widgets' own teardown moves the focus.
    ~EffDateWindow() override;

public slots:
    virtual void cmdNew_Click() {}
    virtual void cmdEdit_Click() {}
    virtual void cmdDelete_Click() {}
    virtual void cmdSave_Click() {}
    virtual void cmdCancel_Click() {}

protected:
    // A window `name` titled `caption`, `widthTwips` by `heightTwips`, with the command bar New,
    // Edit, Delete, Save and Cancel, or Edit, Save and Cancel alone.
    EffDateWindow(const QString& name, const QString& caption, const QString& heading, int widthTwips,
                  int heightTwips, bool withNewAndDelete, QWidget* parent);

    // The header row, with the picker's label `labelName` ("&Effective from : ") and the picker.
    QHBoxLayout* addHeader(const char* labelName, const QString& labelText, const QString& pickerToolTip);
    // The grid and its editor (a text box or a list, made by the caller with the grid's window as
    // parent); returns the editing of the grid's cells.
    CellEditing* addGrid(const QString& toolTip, QWidget* editor);

    // Delete of the set shown: "There are no records to delete" when `exists` finds no row, else
    // the question and, on Yes, `remove` and "Record deleted successfuly". A refusal by the database
    // shows "Related Records Exists.Cannot Delete" for rows still in use, else its reason; a set
    // another user saved since the window read it is one box, the refusal and whether to read the
    // set again (readStoredAgain). True when the set was deleted.
    bool deleteSet(const std::function<std::optional<bool>(DbError*)>& exists,
                   const std::function<bool(DbError*)>& remove);
    // Save's write, run by the edit guard: `write` stores the set, or tells why not (saveRefused)
    // and returns false. A refusal because another user saved the set since the window read it is
    // one box, the refusal and whether to read the set again (Yes: readStoredAgain, viewing; No: the
    // values stay, editing). True when the set was stored.
    bool runSave(const std::function<bool()>& write);
    // A refused save: the window's text for rows in use or an empty required value, else the
    // database's reason; the window stays editing with the values, the editor back over its cell.
    void saveRefused(const DbError& error, CellEditing* editing, const QString& cannotBeBlank = QString());
    // Reads the set shown from the database again, dropping what was typed, and ends viewing (Yes to
    // reading again after a refused save or delete). The window's Cancel while editing unless a
    // window says otherwise.
    virtual void readStoredAgain();

    void setViewing();
    void setEditing();
    bool isEditing() const;
    // While editing, asks whether to drop the values being entered; true when nothing is being
    // entered or the user answers Yes.
    bool confirmDiscard();

private:
    QVBoxLayout* m_body = nullptr;
    EditGuard* m_guard = nullptr;
    bool m_pickerOffWhileEditing = false;
};

} // namespace vek
