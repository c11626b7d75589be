#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace vek {

// The fixed criteria groups, items and distribution row the evaluation knows by id.
namespace evalcodes {
inline constexpr qint64 kExperience = 32;
inline constexpr qint64 kKeyStaff = 34;
inline constexpr qint64 kEquipment = 35;
inline constexpr qint64 kSafetyGear = 37;
inline constexpr qint64 kOffice = 39;
inline constexpr qint64 kFinance = 45;

inline constexpr qint64 kItemLargestProject = 28;
inline constexpr qint64 kItemYears = 29;
inline constexpr qint64 kItemAverageProject = 30;
inline constexpr qint64 kItemTurnover = 37;
inline constexpr qint64 kItemCash = 38;
inline constexpr qint64 kItemFixedAssets = 39;

// The distribution row of group 32 that a single experience score is written under.
inline constexpr qint64 kSingleExperienceRow = 29;

inline constexpr qint64 kFirstRegistration = 11;
inline constexpr qint64 kUpgrading = 12;
inline constexpr qint64 kReview = 15;
inline constexpr qint64 kForeign = 2;
inline constexpr qint64 kClassSeven = 7;
inline constexpr double kPassTotal = 60;
} // namespace evalcodes

namespace evaltext {
// A band's last operator that cannot be tested against the best value, or one that is no
// comparison at all: the band call scores 0.
QString badOperator(const QString& op, qint64 conditionId, qint64 itemId);
} // namespace evaltext

// The application the evaluation scores, as the search bound it (ids, never descriptions).
struct EvaluationInput
{
    QString locCode;
    qint64 ctrId = 0;
    qint64 regProcId = 0;
    QString refNo; // trimmed
    qint64 applTypeId = 0;
    qint64 categoryId = 0;
    qint64 classApplied = 0; // A
    qint64 typeId = 0;
    int serverYear = 0; // the year of the server's date
};

// A row of the points work table: the points of one class, group and distribution row, and the
// recommended class's points of the same row (filled only in the applied class's rows).
struct PointsRow
{
    qint64 classId = 0;
    qint64 groupId = 0;
    qint64 distId = 0;
    double points = 0;
    double recPoints = 0;
    friend bool operator==(const PointsRow&, const PointsRow&) = default;
};

// A row of the availability work tables: what was measured of one item in one class and the
// marks (or the group's running availability) it left.
struct AvailabilityRow
{
    qint64 classId = 0;
    qint64 itemId = 0;
    double available = 0;
    double marks = 0;
    friend bool operator==(const AvailabilityRow&, const AvailabilityRow&) = default;
};

// The rows the scorers write while they score, as the work tables would hold them.
struct EvaluationRows
{
    QList<PointsRow> points;                 // tmpInspPts
    QList<AvailabilityRow> avail;            // tmpCalAvail
    QList<AvailabilityRow> availSeven;       // tmpCalAvail2
    QList<AvailabilityRow> availRecommended; // tmpCalAvail1
};

struct EvaluationResult
{
    qint64 recommendedClass = 0; // R; 0 when no class passes
    QString weakness;            // the first weak group's name, kept over the classes tried
    bool noClass = false;        // no class passed: the caller shows the no-class message
    // No class tried had a criteria group to score by (a group scored through its distribution
    // with its distribution rows and a weight set of the type and class): the rules are missing,
    // not the contractor's details.
    bool nothingScored = false;
    QList<qint64> classesTried;
    EvaluationRows rows;
    QStringList warnings; // what the scorers could not score, for the user
};

// Scores one application class by class against the board's minimum criteria weights, from the
// applied class upwards by class id (inactive classes included, up to the highest active id), and
// recommends the first class that passes: a total of 60 or more and no weak group (a group whose
// points lie below half its marks), and for classes below 5 a permanent key staff member with a
// professional registration.
//
// Reads only, and only set-based: load() reads the rule tables (groups, distribution rows, the
// latest weight sets of the application's type with their items, bands and qualification values,
// the requirements) and the application's findings (staff, equipment, office, finance, projects)
// in a fixed number of statements; the scoring then runs in memory. Rows that a Part takes "in
// the order the database returns" are taken by key, so both engines agree. Points are kept as
// the work table stores them (4 decimals) and totals are their sums.
//
// It writes nothing: run() returns the rows the work tables are to hold, and the caller stores
// them with the class and status (BoardPaper). A measure that cannot be taken (nothing to divide
// by, no key-staff weight set on a band path) scores 0 and leaves no row; a band operator that
// cannot be tested scores its call 0 and adds a warning.
class EvaluateApplication
{
public:
    EvaluateApplication(Connection& connection, const EvaluationInput& input);
    ~EvaluateApplication();
    EvaluateApplication(const EvaluateApplication&) = delete;
    EvaluateApplication& operator=(const EvaluateApplication&) = delete;

    // Reads the rules and the findings; false on a database error.
    bool load(DbError* error = nullptr);
    // load(), then the class loop, the folding and the closing. False on a database error.
    bool run(EvaluationResult* result, DbError* error = nullptr);

    // The scorers, after load(); each appends the rows it writes to rows().
    // The weight set of a group, class and the application's type at its latest date; 0 for none.
    qint64 weightSetFor(qint64 groupId, qint64 classId) const;
    double ScoreAvailability(qint64 weightSetId, qint64 groupId, qint64 classId);
    double ScoreFinance(qint64 classId, qint64 itemId);
    double ScoreExperience(qint64 classId, qint64 itemId);
    double ScoreByBands(qint64 weightSetId, qint64 groupId);
    double ScoreQualifications(qint64 weightSetId);
    // Scores one class: its total and whether it is weak; the weakness text takes the name of the
    // first weak group found when it is still empty.
    struct ClassScore
    {
        double total = 0;
        bool weak = false;
        int groups = 0; // the criteria groups scored
    };
    ClassScore evaluateClass(qint64 classId, QString* weakness);

    const EvaluationRows& rows() const { return m_rows; }
    // The statements the last load() ran, in order, with their values (for a benchmark that runs
    // the same reads by hand).
    const QList<QPair<QString, QVariantList>>& lastReads() const { return m_reads; }
    const QStringList& warnings() const { return m_warnings; }

    // Whether ScoreExperience scores the class by the key staff's bands rather than item by item.
    static bool experienceByBands(qint64 applTypeId, qint64 categoryId, qint64 classId);
    // Whether group 32 of the class is scored by one call of ScoreExperience, written under the
    // distribution row 29: the band paths of classes 1 (foreign) and 4 to 6. Every other class,
    // class 7 included, is scored item by item, each item under its own distribution row.
    static bool experienceInOneCall(qint64 applTypeId, qint64 categoryId, qint64 classId);
    // The year of registration read from a reference number's end ("/1998", "/98"); a two-digit
    // year later than `serverYear` is of the 1900s. 0 when the end holds no number.
    static int registrationYear(const QString& refNo, int serverYear);

    struct Data;

private:
    Connection& m_cn;
    EvaluationInput m_in;
    std::unique_ptr<Data> m_d;
    EvaluationRows m_rows;
    QStringList m_warnings;
    QList<QPair<QString, QVariantList>> m_reads;
};

// Points as the work table keeps them: rounded to 4 decimals.
double storedPoints(double value);

} // namespace vek
