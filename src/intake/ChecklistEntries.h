#pragma once

#include "ChecklistAnswerGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"
#include "shell/ApplicationLock.h"
#include "shell/ReportControl.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace vek {

// The status a checklist entry adds once nothing of the application is outstanding.
inline constexpr int kChecklistCompleteStatus = 15;

// The answer lines of one checklist: the table and the columns with their values that name the
// lines of one application (location, contractor id, serial) or of one reference (location,
// reference number). The table and column names are code text.
struct AnswerLineScope
{
    QString table;
    QStringList columns;
    QVariantList values;
    bool withGroup = false; // the lines carry their item's group (nfkCritGrpID)
};

// The stored answers of a checklist.
QList<ChecklistAnswer> readAnswerLines(Connection& connection, const AnswerLineScope& scope,
                                       DbError* error = nullptr);

// The stored answers of a checklist as one set (`what` names it in words), ordered as
// readAnswerLines reads them: a save compares the lines with it (checkSetStillAsRead).
StoredSet answerSetOf(const AnswerLineScope& scope, const QString& what);
// readAnswerLines, keeping in `read` the lines as read (a save writes only while they are stored so).
QList<ChecklistAnswer> readAnswerSet(Connection& connection, const AnswerLineScope& scope, const QString& what,
                                     SetAsRead* read, DbError* error = nullptr);

// Writes one line per entry of `lines` in the caller's transaction, by item: a stored line is
// updated (its number kept; its date written only when submitted, otherwise left as it was), a new
// line is inserted with the next number of the scope (its largest npChkLstNo + 1, in the order of
// `lines`). Nothing is deleted. The caller holds the lock that serialises saves of the scope.
bool writeAnswerLines(Connection& connection, const AnswerLineScope& scope, const QList<ChecklistLine>& lines,
                      const QString& userId, const QDate& today, DbError* error = nullptr);

// What the shortfall letter found before it prints.
enum class LetterState
{
    NoLines,      // "No Checklist Entry Details are found for the RefNo."
    NoShortfalls, // "No Checklist Entry Shortfalls found for the RefNo."
    Ready
};
std::optional<LetterState> letterState(Connection& connection, const AnswerLineScope& scope,
                                       DbError* error = nullptr);

// One application as the checklist windows bind it.
struct ChecklistApplication
{
    QString locCode;
    qint64 ctrId = 0;  // npCtrId
    qint64 serial = 0; // npRegProcId
    QString refNo;
    QString firmName;
    qint64 applTypeId = 0;
    qint64 categoryId = 0;
    qint64 classId = 0;
    qint64 typeId = 0;    // the main type
    qint64 subTypeId = 0; // 0 when none is stored
    QString applTypeText;
    QString categoryText;
    QString classText;
    QString typeText;
    // The application's codes as read (type of application, category, class, type and sub-type,
    // raw): what the entry's items follow and its save writes back.
    RowAsRead read;
};

// The application a reference number stands for at a location. Upgrading and review reuse the
// registration number as their reference, so several applications may share one: the latest
// received is the one (the latest date of receipt, then the highest contractor id and serial).
// Nothing when the location has none, or on an error (`error` tells which).
std::optional<ChecklistApplication> findApplicationByRef(Connection& connection, const QString& locCode,
                                                         const QString& refNo, DbError* error = nullptr);
// The application of `locCode`, `ctrId` and `serial` as it is stored now, whatever reference it
// carries. Nothing when it is gone, or on an error (`error` tells which).
std::optional<ChecklistApplication> findApplicationByKey(Connection& connection, const QString& locCode,
                                                         qint64 ctrId, qint64 serial,
                                                         DbError* error = nullptr);

// Why an application's checklist lists no item, each mended in another window.
enum class ChecklistGap
{
    NoChecklist,    // its location keeps no checklist of its application type and category
    NoItemForClass, // the location's latest checklists mark no item for its class
    NoItemOfType,   // the items they mark for its class belong to other contractor types
};

// The checklist entry of one application (regAppChkLstDtls) and its completion status.
class ChecklistEntryStore
{
public:
    explicit ChecklistEntryStore(Connection& connection) : m_connection(connection) {}

    // The application's checklist, in one query: for each checklist group of its type and
    // category at the location, the definition of that group's latest date at the location; of it
    // the items marked ("Y" or "N") for the class applied for that belong to the application's main
    // type (or to every type). The groups and items are the ones every location shares, whichever
    // location saved them last. Groups by name, items by text. Nothing on an error (`error` tells).
    std::optional<QList<ChecklistItem>> items(const ChecklistApplication& app, DbError* error = nullptr);
    // The statement `items` runs and the values it binds for `app`.
    static QString itemsQuery();
    static QVariantList itemsValues(const ChecklistApplication& app);
    // Why `items` finds no item for the application, in one query. Nothing on an error.
    std::optional<ChecklistGap> whyNoItems(const ChecklistApplication& app, DbError* error = nullptr);

    // The application's stored lines; `read`, when given, keeps them as read for the next save.
    QList<ChecklistAnswer> answers(const ChecklistApplication& app, DbError* error = nullptr,
                                   SetAsRead* read = nullptr);

    // Saves in one transaction, under the lock of the application's row: the lines, the category
    // and, when one is chosen (above 0), the sub-type of the application; then status 15 (today,
    // 'NA', amount 0) when the application has at least one line, none outstanding, no status 15
    // yet and no status beyond it. `completed` tells whether it was added. On failure nothing is
    // written. The application's codes are written only while they are stored as `app` read them:
    // another user's change of them (or a delete of the application) since refuses the save as a
    // Conflict naming the application. With `read` (the lines as answers() read them), lines
    // another user saved, added or removed since refuse the save as a Conflict naming the
    // checklist; on success `read` holds the lines as saved.
    bool save(const ChecklistApplication& app, const QList<ChecklistLine>& lines, qint64 subTypeId,
              const QString& userId, const QDate& today, bool* completed = nullptr, DbError* error = nullptr,
              SetAsRead* read = nullptr);

    static AnswerLineScope scopeOf(const ChecklistApplication& app);

private:
    Connection& m_connection;
};

// The after-inspection checklist of one reference at a location (regAppChkLstDtlsAfterInsp).
class AfterInspChecklistStore
{
public:
    explicit AfterInspChecklistStore(Connection& connection) : m_connection(connection) {}

    // Every after-inspection item under its group, in one query: groups by name, items by text. The
    // items and groups are the ones every location shares, whichever location saved them last.
    std::optional<QList<ChecklistItem>> items(DbError* error = nullptr);
    QList<ChecklistAnswer> answers(const QString& locCode, const QString& refNo, DbError* error = nullptr,
                                   SetAsRead* read = nullptr);
    // Writes the lines of the application's reference at its location in one transaction, under the
    // application's lock (lockApplicationReference) and the reference's: when another user renamed or
    // removed the application since `app` was read, nothing is written and the save is refused as a
    // Conflict naming the reference (referencetext::kNoLongerNamed). On failure nothing is written.
    // `read` as in the checklist entry's save.
    bool save(const ChecklistApplication& app, const QList<ChecklistLine>& lines, const QString& userId,
              const QDate& today, DbError* error = nullptr, SetAsRead* read = nullptr);

    static AnswerLineScope scopeOf(const QString& locCode, const QString& refNo);

private:
    Connection& m_connection;
};

// A shortfall letter as the report control runs it.
struct LetterRequest
{
    QString templateFile; // under the program's folder
    QString datePrint;    // "DatePrint='dd/MM/yyyy'"
    QString selection;
};
// The letter of an application's outstanding lines, selected by the application's key.
LetterRequest checklistLetter(const ChecklistApplication& app, const QDate& today);
// The after-inspection letter of the application's reference at its location, selected by the
// application's key, so that the reference itself never enters the formula.
LetterRequest afterInspLetter(const ChecklistApplication& app, const QDate& today);

} // namespace vek
