#pragma once

#include "ChecklistEntries.h"

#include <QWidget>
#include <memory>
#include <optional>

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vek {

class EditGuard;
class FlexGrid;
class FormFrame;

// The texts the two checklist entry windows share.
namespace entrytext {
inline const QString kSystemTitle = QStringLiteral("VEK Registration System");
inline const QString kNotFound = QStringLiteral("Reference Number not found");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kNoLines = QStringLiteral("No Checklist Entry Details are found for the RefNo.");
inline const QString kNoShortfalls = QStringLiteral("No Checklist Entry Shortfalls found for the RefNo.");
inline const QString kSaveFirst = QStringLiteral("Click Save before GENERATING THE LETTER");
inline const QString kLetterFailed = QStringLiteral("Error Generating Check List");
// Saved, but with nothing to answer the application can never be complete: what is missing, and
// the window where it is made.
inline const QString kSavedWithoutItems = QStringLiteral(
    "Transaction completed successfuly, but this application's checklist has no items, so it cannot "
    "be completed (status 15).\n\n");
// This location (%1) keeps no checklist for the application type (%2) and category (%3).
inline const QString kNoChecklistHere = QStringLiteral(
    "This location (%1) has no checklist for the application type \"%2\" and the contractor category "
    "\"%3\": each location defines its own in Masters, Checklist Group Details. Define it there, signed "
    "in at this location, then enter the checklist again.");
// This location's checklist marks no item for the class (%1).
inline const QString kNoItemForClass = QStringLiteral(
    "The latest checklist of this location for this application type and contractor category marks no "
    "item for the class \"%1\": mark the items that class brings in Masters, Checklist Group Details, "
    "then enter the checklist again.");
// The items marked for the class belong to other contractor types than the application's (%2).
inline const QString kNoItemOfType = QStringLiteral(
    "The items that the latest checklist of this location marks for the class \"%1\" belong to other "
    "contractor types than \"%2\": make the items for that type in Masters, Criteria, Criteria Group "
    "Details, mark them in Masters, Checklist Group Details, then enter the checklist again.");
} // namespace entrytext

// What the checklist entry windows share: the reference box with its search, the firm's name, the
// answer grid with its two hidden editors, the remarks box (never stored), the command bar (New
// and Delete always off) and the flow of Search, Edit, Save, Cancel and Generate Letter.
//
// A successful search binds the application found (the latest received one where several share
// the reference); every later load, save and letter uses that key, never the text then in the
// box, which is read-only while editing. A refused search shows the bound reference again. The
// window refuses to close while Save is enabled; after Cancel nothing is kept: the bound application
// is read again where it is now (readStoredAgain).
class ChecklistEntryWindow : public QWidget
{
    Q_OBJECT
public:
    QLabel* lblHeading = nullptr;
    QLineEdit* txtRefNo = nullptr;
    QPushButton* cmdSearch = nullptr;
    QLineEdit* txtFirmName = nullptr;
    FlexGrid* msfGrid = nullptr;
    QPlainTextEdit* txtRemarks = nullptr;
    QLineEdit* txtHidden = nullptr;
    QDateEdit* dtpHidden = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdGenerate = nullptr;

    ~ChecklistEntryWindow() override;

    ChecklistAnswerGrid* answers() const { return m_answers; }
    // The application bound by the last successful search.
    const std::optional<ChecklistApplication>& application() const { return m_app; }
    bool isEditing() const;

public slots:
    // Finds the reference in the box; true when an application was found and shown.
    bool cmdSearch_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdGenerate_Click();

protected:
    ChecklistEntryWindow(const QString& name, const QString& caption, int widthTwips, int heightTwips,
                         QWidget* parent);

    // The rows of particulars, between the reference row and the grid, that a window adds.
    QGridLayout* particulars() const { return m_particulars; }
    // The grid, the remarks and the command bar; `withReferee` adds the always-off
    // "&Print Referee Form".
    void buildLower(const QStringList& hiddenColumns, bool withReferee);

    // The window's own part of the flow.
    virtual void showParticulars(const ChecklistApplication& app) = 0;
    virtual void clearParticulars() {}
    // Rebuilds the grid for the bound application: its items, then its stored answers.
    virtual bool loadItems() = 0;
    virtual bool saveLines(DbError* error) = 0;
    virtual AnswerLineScope scope() const = 0;
    virtual LetterRequest letter() const = 0;
    // Whether the grid opens for editing after Edit.
    virtual bool gridEditable() const { return true; }
    // What the user is told after a save with no items to answer, where such a checklist is a dead
    // end (it can never be completed): why it has none and where that is mended. Empty: nothing.
    virtual QString savedWithoutItems() const { return QString(); }

    void setViewing();
    void setEditing();
    // Binds `app` and shows it.
    void bind(const ChecklistApplication& app);

private:
    // Unbinds the application and empties every control of it.
    void clearApplication();
    // Cancel, and Yes to reading the stored data again: the bound application found again by its
    // location, contractor and serial and shown as stored, its new reference told when another
    // user renamed it; where it is gone, the window is emptied and says so (showApplicationAgain).
    // Whatever was typed, the remarks included, is dropped either way.
    void readStoredAgain();

    std::unique_ptr<FormFrame> m_frame; // until the window is built
    QSize m_size;                       // twips
    QVBoxLayout* m_body = nullptr;
    QGridLayout* m_particulars = nullptr;
    ChecklistAnswerGrid* m_answers = nullptr;
    std::optional<ChecklistApplication> m_app;
    bool m_editing = false;
    EditGuard* m_guard = nullptr; // the close refusal and the read-again question of Save
};

} // namespace vek
