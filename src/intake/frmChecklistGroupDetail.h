#pragma once

#include "ChecklistDefinitions.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace vek {

class EditGuard;
class EffDatePicker;
class FlexGrid;

// The texts of the checklist definitions window, in one place.
namespace chkgrptext {
inline const QString kCaption = QStringLiteral("CheckList Group Detail");
inline const QString kItemColumn = QStringLiteral("GroupDetailName");
inline const QString kSystemTitle = QStringLiteral("VEK Registration System");
inline const QString kChooseFirst = QStringLiteral("Please select \nApplication Type,Criteria Group \n and "
                                                   "Contractor Category before proceeding");
inline const QString kChooseTitle = QStringLiteral("Insufficient Data");
// Edit while the group list is empty: where checklist groups come from.
inline const QString kNoGroups = QStringLiteral(
    "There is no checklist group to choose yet. Checklist groups are made in Criteria Group Master "
    "(Masters, Criteria): a group whose \"Check List Item (Y/N)\" is Y, with its items in Criteria Group "
    "Details.");
// Save of a group without items: nothing to mark, nothing stored, and where items are made.
inline const QString kNoItems = QStringLiteral(
    "The checklist group \"%1\" has no items, so there is nothing to save: nothing was saved. A group's "
    "items are made in Criteria Group Details (Masters, Criteria).");
// Save with no cell marked where no version is stored: no checklist is made of an empty grid.
inline const QString kNoMarks = QStringLiteral(
    "No item is marked Y or N for this application type, category, group and date, so there is nothing "
    "to save: nothing was saved. Click a class cell to mark an item, then save.");
inline const QString kNoVersion =
    QStringLiteral("No Data found for the Application\nType,Category,Criteria Group and Effective Date");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kCloseRefused = QStringLiteral("Please cancel or save changes before closing the form");
} // namespace chkgrptext

// The checklist definitions: for an application type, a contractor category, a checklist group
// and an effective date, a mark "Y" or "N" (or none) per item of the group and active class. Each
// location keeps its own versions, the ones its checklist entry reads: the window shows and saves
// the signed-in location's alone, never another location's of the same choice. The groups and
// items it offers are those every location shares. The
// window opens on the location's latest checklist date with its first version there; Edit is
// refused while the location holds a checklist of a later date; Save writes the version in one
// transaction. Rows and columns keep the ids of their item and class. The grid shows what is stored
// for the application type, category, group and date on screen, or no mark where nothing is: a
// change of any of the four reloads the marks; while editing with clicked marks not saved it asks
// first, and No puts the choice back with the marks as they stand. Save writes the marks shown, for
// the choice they were loaded for; with no cell marked it makes no version where none is stored.
class frmChecklistGroupDetail : public QDialog
{
    Q_OBJECT
public:
    explicit frmChecklistGroupDetail(QWidget* parent = nullptr);
    ~frmChecklistGroupDetail() override;

    QComboBox* dcbApplType = nullptr;
    QComboBox* dcbContCat = nullptr;
    QComboBox* cbGrpName = nullptr;
    EffDatePicker* dtpEffDate = nullptr;
    FlexGrid* msfGrid = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdPrint = nullptr;

    // The procedures of the window.
    void LoadChecklistCells();
    void ClearChecklistCells();
    // The current class cell while editing: a click or Space toggles its mark (none or N to Y, Y
    // to N); Y and N typed set it.
    void ToggleChecklistCell();
    void SetChecklistCell(const QString& mark);
    void SaveChecklistDefinition();
    void PrintChecklistDefinition();

    // The choices as they stand, at the signed-in location.
    ChecklistChoice choice() const;
    bool isEditing() const;

public slots:
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cbGrpName_Click();
    void dtpEffDate_Change();
    void dcbApplType_Change();
    void dcbContCat_Change();

private:
    bool markableCell() const;
    QGridLayout* buildChoices();
    void buildGrid();
    void buildCommands();
    void open();
    int classColumns() const { return int(m_classIds.size()); }
    int idColumn() const { return classColumns() + 1; }
    // While editing with marks clicked since they were loaded: asks whether to drop them; true
    // when nothing would be lost or the user answers Yes.
    bool confirmDropMarks();
    // A change of the type or the category on screen: asks as confirmDropMarks, then reloads the
    // marks; No puts `box` back on `shown`.
    void choiceChanged(QComboBox* box, qint64 shown);

    ChecklistDefinitionStore m_store;
    EditGuard* m_guard = nullptr;
    QList<qint64> m_classIds; // by class column, from column 1
    qint64 m_shownGroup = 0;  // the group whose items the grid lists
    ChecklistChoice m_shown;  // the choice whose marks the grid shows
    bool m_marksClicked = false;
};

} // namespace vek
