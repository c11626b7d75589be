#pragma once

#include "board/BoardWindow.h"

#include <QDate>
#include <QSet>
#include <QWidget>
#include <utility>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vek {

class DataCombo;
class EditGuard;
class FlexGrid;
class FormFrame;

namespace xtext::mgmtboard {
inline const QString kCaption = QStringLiteral("Management and Board Comments Entry");
inline const QString kHeading = QStringLiteral("Management and Board Comments");
inline const QString kNewEditFirst = QStringLiteral("Click New/Edit before proceeding");
inline const QString kDataError = QStringLiteral("Data Error");
inline const QString kNoDetails = QStringLiteral("Meeting Details cannot be blank");
inline const QString kInsufficientData = QStringLiteral("Insufficient Data");
inline const QString kSaveFirst =
    QStringLiteral("Save the Details before Generating the Letter to the Contractor");
inline const QString kBoardOnly = QStringLiteral("Letter is Generated only for Board Approval");
inline const QString kNoFees = QStringLiteral(
    "These approved applications have no letter: their fees are missing or defined more than once:\n%1\n\n"
    "The fees are the rows of the table tblFeeMaster (head 1 the registration fee, head 2 the annual "
    "fee) for the application's category, approved class and type; the README shows how to add them.");
inline const QString kNoClass = QStringLiteral(
    "These approved applications have no letter: the meeting approved them without a class:\n%1\n\n"
    "Choose the class approved in the Class Recommended column (Edit), save, and generate the letter "
    "again.");
// New on a body and date whose meeting is recorded: %1 the body ("Management", "Board"), %2 the date.
inline const QString kMeetingRecorded = QStringLiteral(
    "A %1 meeting of %2 is already recorded; it is shown now. New starts only a meeting that is not "
    "recorded yet: to change this one, click Edit.");
using xtext::board::kBoard;
using xtext::board::kManagement;
using xtext::board::kOtherLocationsWaiting;
} // namespace xtext::mgmtboard

// Records a meeting of the Management or the Board and its decision on each application
// submitted to it, and prints the Board approval letter. The save is DecisionStore::save, one
// transaction.
class frmMgmtBoardApproval : public QWidget
{
    Q_OBJECT
public:
    explicit frmMgmtBoardApproval(QWidget* parent = nullptr);

    QRadioButton* optMgmt = nullptr;
    QRadioButton* optBoard = nullptr;
    QRadioButton* optExtOrd = nullptr;
    QRadioButton* optGeneral = nullptr;
    QDateEdit* DtpFmDate = nullptr;
    QLineEdit* txtMeetDtls = nullptr;
    QPushButton* cmdSearch = nullptr;
    FlexGrid* msfGrid = nullptr;
    // Under the grid after a search: the other locations whose applications wait for the body.
    QLabel* lblOtherLocations = nullptr;
    DataCombo* dcb1 = nullptr;
    QComboBox* cmb1 = nullptr;
    QLineEdit* txtHidden = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdGenerate = nullptr;

    void cmdSearch_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdGenerate_Click();
    bool CheckMeetingDetails();
    // The save; true when it landed (the meeting is then shown as stored, in viewing).
    bool SaveMeetingDecisions();

private:
    void buildHeader(QVBoxLayout* body);
    void buildGrid(QVBoxLayout* body);
    void buildEditors();
    void buildCommandBar(FormFrame& frame);
    // While the window only shows a meeting, nothing of the meeting takes typing: its kind and
    // details open with New and Edit, as the grid's cell editors do. The body, the date and the
    // search choose which meeting is shown and stay open.
    void applyMode();
    QWidget* editorOf(int col) const;
    void commitEditor(int col);
    void hideEditors();
    void msfGrid_EnterCell();
    void msfGrid_Click();
    // An attempt to change the current cell (a double-click, or a key typed into it) while neither
    // adding nor editing: "Click New/Edit before proceeding" for a cell that has an editor. A click
    // that only chooses a row says nothing: the letter of a saved meeting needs no row chosen.
    void editAttemptWhileViewing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Without a stored meeting: the applications waiting for the body, with the message of an
    // empty list or without, or an empty grid.
    enum class Waiting
    {
        Said,
        Silent,
        None
    };
    // The search: the meeting of the chosen body and date with its decisions, followed by the
    // applications still waiting for that body; without a stored meeting, as `waiting` says.
    // Keeps what a save is checked against. False on an error.
    bool readMeeting(Waiting waiting);
    // The meeting as stored now, in viewing (Cancel, read again, after a save).
    void showStoredMeeting(Waiting waiting);
    // Appends to the grid the applications of the user's location waiting for `body` that the
    // meeting shown has not decided (`decided`), and names on the line under the grid the other
    // locations whose applications wait for it, with how many: those are decided in their own
    // location's meeting and are not offered here. With `sayEmpty`, an empty list of the location
    // says so. One list read; a database error is shown.
    void showWaiting(MeetingBody body, const QSet<std::pair<qint64, qint64>>& decided, bool sayEmpty);
    // Empties the grid to its heading row, hides the cell editors and the line under the grid.
    void clearShown();

    EditGuard* m_guard = nullptr;
    // The meeting's decision rows as the last search (or save) read them: the next save of that
    // meeting writes only while they are stored so.
    SetAsRead m_read;
    RowAsRead m_meetingRead;
    // The clerk clicked a meeting type since the last search: a stored meeting read without a type
    // keeps none unless he chose one.
    bool m_kindChosen = false;
    MeetingBody m_readBody = MeetingBody::Management;
    QDate m_readDate;
};

} // namespace vek
