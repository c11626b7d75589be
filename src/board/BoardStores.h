#pragma once

#include "BoardStatus.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vek {

// The body a paper is submitted to, or that meets: 'M' Management, 'B' Board.
enum class MeetingBody
{
    Management,
    Board
};
QString bodyLetter(MeetingBody body);

// The decision of a meeting on one application, as regMBMeetDtls.nDecision keeps it.
enum BoardDecision
{
    NoDecision = 0,
    Approved = 1,
    Rejected = 2,
    ReEvaluate = 3
};
// "Approved", "Rejected", "Re-Evaluate", or "" for no decision (and any other code).
QString decisionText(int decision);
// The code of a decision text; nullopt for a text that names no decision ("" is NoDecision).
std::optional<int> decisionCode(const QString& text);

// What a board save did beyond what it wrote, for the window to tell the user. References of
// applications are listed as the user sees them.
struct BoardSaveOutcome
{
    enum Result
    {
        Saved,   // committed (the lists below may still name applications left out)
        Refused, // nothing written: `backdated` names why, or `undecided` names every row
        Failed   // nothing written: a database error
    };
    Result result = Failed;
    int statusRows = 0;        // status rows written
    QStringList alreadyMoved;  // decided at the meeting saved again, and moved past its stage since
    QStringList otherLocation; // applications of another location: nothing of them written
    QStringList backdated;     // the date is before the application's latest status date
    QStringList undecided;     // rows without a decision, not written: "name (reference)"
    // Rows decided Approved without a class: the decision is recorded, but no class and no status:
    // the application stays pending for the body. "name (reference)".
    QStringList approvedWithoutClass;
    // Applications whose reference another user changed since the list showed them, each a status
    // row of this save records under the reference it carries now: "listed (now carried)".
    QStringList renamed;
};

// One row of the submission grid.
struct SubmissionRow
{
    AppKey key;
    QString refNo;
    QString remark;
    bool selected = false;
};

// Records the submission of board papers (status 25 to the Management, 35 to the Board).
//
// save() runs in one transaction. For every selected row it locks the application's
// regProcessing row (a rename of the application waits for it, or has landed) and writes the status
// row, under the reference the application carries then (a reference the list showed that another
// user has changed since is named in `renamed`), only when the application is at the user's
// location and its current status is still the one the list showed (20 for the Management, 30 for
// the Board). An application of the user's location that has left that status (another user
// submitted it since the list was read) refuses the whole save: nothing is written, and the
// refusal (Failed, a Conflict) names it. When the date is before the latest status date of an
// application that would get its row, the whole save is refused and nothing is written. On any
// failure nothing is written.
class SubmissionStore
{
public:
    SubmissionStore(Connection& connection, QString locCode, QString userId);
    BoardSaveOutcome save(MeetingBody body, const QDate& date, const QList<SubmissionRow>& rows,
                          const QDateTime& now, DbError* error = nullptr);

private:
    Connection& m_cn;
    QString m_locCode;
    QString m_userId;
};

// One row of the decision grid.
struct DecisionRow
{
    AppKey key;
    QString appName;
    QString refNo;
    std::optional<qint64> classApplied; // from the list, used when the application is not found
    std::optional<qint64> classDecided; // the class to approve; none when empty
    int decision = NoDecision;
    QString remark;
};

// A meeting of the Management or the Board.
struct Meeting
{
    MeetingBody body = MeetingBody::Management;
    QDate date;
    QChar kind = QLatin1Char('E'); // 'E' extra-ordinary, 'G' ordinary
    QString details;
    // This location's decision rows of the meeting as the window read them (not known: not checked).
    SetAsRead read;
    // This location's meeting row (kind and details) as the window read it, or read as absent.
    RowAsRead meetingRead;
};

// One decision of a stored meeting, with the descriptions the grid shows.
struct StoredDecision
{
    DecisionRow row;
    QString typeText;
    QString classAppliedText;
    QString classDecidedText;
};

struct StoredMeeting
{
    QChar kind;
    QString details;
    QList<StoredDecision> decisions;
    SetAsRead read; // the user's location's decision rows of the meeting as read (none: empty)
    RowAsRead meetingRead; // the user's location's meeting row as read (missing: none)
};

// Meetings, their decisions and the board approval letter.
class DecisionStore
{
public:
    DecisionStore(Connection& connection, QString locCode, QString userId);

    // The user's location's meeting of `body` on `date`: its kind, its details and its decisions on
    // applications of that location, each once, in the order they were recorded (a meeting of that
    // day at another location is not this one, and a row an earlier release wrote here for another
    // location's application is not shown). False with an empty meeting when the location has
    // recorded none (or on an error). `meeting->read` keeps the location's decision rows as read,
    // for the next save.
    bool findMeeting(MeetingBody body, const QDate& date, StoredMeeting* meeting, DbError* error = nullptr);
    // The user's location's decision rows of the meeting, as a save compares them.
    bool readDecisions(MeetingBody body, const QDate& date, SetAsRead* read, DbError* error = nullptr);
    // The user's location's meeting row (its kind and details) as a save compares it; missing when
    // none is stored.
    bool readMeetingRow(MeetingBody body, const QDate& date, RowAsRead* read, DbError* error = nullptr);

    // Saves a meeting and its decisions in one transaction. The meeting row and each decision row
    // are written by their keys (a re-save updates them); a new decision row takes the table-wide
    // largest serial plus one. A row without a decision writes nothing, whatever class it shows,
    // and is listed in `undecided`; when no row has a decision the save is refused. For a decided
    // application of the user's location:
    //   - while its current status is still 25 (Management) or 35 (Board), the decision row, the
    //     chosen class as its approved class dated with the meeting, and status 30 or 40 with the
    //     decision as its remark are written (the status under the reference the application
    //     carries, read under its lock; one the list showed that another user has changed since is
    //     named in `renamed`). A meeting dated before that application's latest status refuses the
    //     save;
    //   - at 30 or 40 with a decision row of this meeting, the decision row is corrected and no
    //     second status is written; the application takes the class and the meeting's date only
    //     where the row's decision or class changes (a row saved back as it was, or with another
    //     remark alone, leaves the application as it stands: its class may have been changed since
    //     by a rename);
    //   - otherwise nothing is written for it, and it is listed in `alreadyMoved` where the row
    //     differs from its stored decision (one saved back as it was is not named).
    // A row is written only where it changes: a decision row the meeting holds as saved, and an
    // application that holds the chosen class at the meeting's date already, keep their stamps.
    // A decided application of another location is listed in `otherLocation` and gets nothing: it
    // is decided in its own location's meeting. A decided application the meeting has not recorded
    // that is no longer waiting for this body (another user decided it since it was listed) refuses
    // the save (Failed, a Conflict naming its status). On any failure nothing is written. With
    // `meeting.read` known, decision rows of the location another user saved, added or removed since
    // they were read refuse the save; with `meeting.meetingRead` known, so does a change of the
    // meeting's kind or details, or a meeting row stored where none was read (Failed, a Conflict
    // naming the meeting).
    BoardSaveOutcome save(const Meeting& meeting, const QList<DecisionRow>& rows, const QDateTime& now,
                          DbError* error = nullptr);

    // Fills the connection's letter table with one row per application approved at the user's
    // location's Board meeting of `date` (read again from the stored meeting, its own applications
    // as findMeeting shows them): its key (location, contractor id, serial), by which the letter
    // finds its name, address and class, its reference and its registration and annual fees for its
    // category, approved class and type. An application the meeting approved without a class gets
    // no row and is named in `noClass`; one whose fees are missing or defined twice gets no row and
    // is named in `noFees`. One transaction.
    bool prepareLetter(const QDate& date, int* letters, QStringList* noFees, QStringList* noClass,
                       DbError* error = nullptr);

private:
    StoredSet decisionSet(MeetingBody body, const QDate& date) const;
    StoredRecord meetingRecord(MeetingBody body, const QDate& date) const;

    Connection& m_cn;
    QString m_locCode;
    QString m_userId;
};

} // namespace vek
