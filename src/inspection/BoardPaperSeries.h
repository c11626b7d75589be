#pragma once

#include "Evaluation.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/crptVekReg.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vek {

// The texts the Board Paper button shows.
namespace xtext::boardpaper {
inline const QString kTitle = QStringLiteral("VEK Registration System");
inline const QString kClickSave = QStringLiteral("Click Save before GENERATING THE LETTER");
inline const QString kNoClass =
    QStringLiteral("The Contractor details are not sufficient/No Class could be suggested");
// No class could be suggested because no criteria group could be scored: what is missing, and
// where each part is set.
inline const QString kNoRules = QStringLiteral(
    "No Class could be suggested: no criteria group could be scored for this contractor type and class. "
    "A group is scored when it is marked \"Criteria Distribution\" with its points (Masters, Criteria, "
    "Criteria Group Master), has its points distribution rows (table regCritDist) and has minimum criteria "
    "weights for the type and class (Masters, Minimum Criteria Weights): see \"What a recommended class "
    "needs\" in the README.");
// The no-class message (kNoRules when no group could be scored, else kNoClass) with the reason the
// Board Paper prints, so that the two agree.
QString noClass(bool nothingScored, const QString& rec);
inline const QString kError = QStringLiteral("Error Generating the Board Paper");
inline const QString kNotFound = QStringLiteral("The application is not found at this location.");
// The evaluated status not written: its date (the saved inspection's) is before the application's
// latest status date, so it would not become the application's status. Dates dd/MM/yyyy.
QString statusBackdated(const QDate& date, const QDate& latest);
// The evaluated status recorded before, but dated before a later status of a lower stage: the
// application does not stand at it.
QString statusNotCurrent(const QDate& date, const QDate& latest);
} // namespace xtext::boardpaper

// The pure rules of the board-paper series.
namespace boardpaper {

// The templates of one series: main paper, applied-class details, recommended-class details (empty
// when the recommended class is the applied one) and submission details.
struct Templates
{
    QString main, applied, recommended, submission;
    friend bool operator==(const Templates&, const Templates&) = default;
};
// By the recommended class id R (0 for none), the applied class id A, the application type and
// the applied class's value (the number its description begins with).
Templates chooseTemplates(qint64 recommended, qint64 applied, qint64 applTypeId, int appliedClassValue);

// A class as the paper names it: its id (0 for none) and its description.
struct PaperClass
{
    qint64 id = 0;
    QString name;
};
// "Class " and the class's name, or the name alone when it begins with the word "Class"; the id
// stands for an empty name.
QString classWords(const PaperClass& cls);
// The recommendation sentence printed on the paper for the Board, the classes by their names and
// the words one blank apart; without a weakness it names no weak group. What is missing in the
// set-up is never printed: the window tells the user, quoting this sentence.
QString recText(const PaperClass& recommended, const PaperClass& applied, const QString& weakness);
// The weakness text with the absence of a permanent registered professional added.
QString withKeyStaffText(const QString& weakness);
// "(1,250.00 shares)".
QString totSharesText(double shares);
// "dd/mm/yyyy hh:mm:ss " of the server's time.
QString dateTimeText(const QDateTime& serverTime);
// A report formula "Name='value'" whose value keeps every quote (each doubled in the text).
QString formula(const QString& name, const QString& value);

} // namespace boardpaper

// The application a Board Paper run works on, as the inspection window bound it.
struct BoardPaperKey
{
    QString locCode;
    qint64 ctrId = 0;
    qint64 regProcId = 0;
    QString userId; // who runs it: the status row's user
};

// What a run did, for the window to show.
struct BoardPaperOutcome
{
    // What became of the application's status 20 row.
    enum class StatusRow
    {
        Written,
        AlreadyRecorded,
        Backdated,  // not written: `statusDate` is before `latestStatusDate`
        NotCurrent, // recorded before on `statusDate`, but a lower stage's status is later
    };
    EvaluationResult evaluation;
    StatusRow statusRow = StatusRow::Written;
    QDate statusDate;
    QDate latestStatusDate;
    bool classKept = false; // a management or board decision is recorded: its class stays (not
                            // asked when the status row is backdated)
    QString rec;            // the Rec formula's value
    QStringList templates;  // the templates run, in order
    QList<int> pageCounts;  // pages of each
    QList<int> pageOffsets; // the page offset each took from tmpRepPageNum
    DbError error;          // a failed run: why
};

// The Board Paper of one inspected application: evaluates it (EvaluateApplication), then in one
// transaction writes its recommended class to regProcessing.nClassApproved (NULL when no class
// passes; left alone once a management or board decision, status 30 or 40, is recorded) and its
// status 20 row when it has none (dated with the saved inspection date, or the server's date;
// not written when that date is before the application's latest status date, as it would not
// become its status: the class is then not written either, the outcome says so, and a run after
// the date is corrected writes both),
// fills the connection's work tables and prints the series: report 1 on `own`, reports 2 to 4 on
// `main`, their pages numbered on across the series. Without controls the reports are laid out
// only (their pages counted), as a run on a thread of its own needs. Any failure (evaluation, write or
// report) rolls everything back: nothing is written, no preview opens and `error` says why. The
// previews open together once the run is committed.
class BoardPaper
{
public:
    BoardPaper(Connection& connection, crptVekReg* own = nullptr, crptVekReg* main = nullptr);

    bool run(const BoardPaperKey& key, int destination, BoardPaperOutcome* outcome);

private:
    bool runSeries(const BoardPaperKey& key, int destination, BoardPaperOutcome* out);

    Connection& m_cn;
    crptVekReg* m_own;
    crptVekReg* m_main;
};

} // namespace vek
