#pragma once

#include "ApplicationReceipts.h"
#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace vek {

// A checklist version: application type, contractor category, checklist group and effective date,
// of the location that keeps it (each location keeps its own versions; the checklist entry of its
// applications reads those alone).
struct ChecklistChoice
{
    qint64 applTypeId = 0;
    qint64 categoryId = 0;
    qint64 groupId = 0;
    QDate date;
    QString location;
    bool complete() const
    {
        return applTypeId > 0 && categoryId > 0 && groupId > 0 && date.isValid() && !location.isEmpty();
    }
};

// One mark of a version: "Y" or "N" for an item and a class.
struct ChecklistMark
{
    qint64 itemId = 0;
    qint64 classId = 0;
    QString mark;
};

// The marks of a version by (item, class).
using ChecklistMarks = QHash<QPair<qint64, qint64>, QString>;

// A click on a class cell in editing: blank or "N" becomes "Y", "Y" becomes "N" (any case, blanks
// around ignored); any other text stays as it is.
QString toggledMark(const QString& cell);

// The checklist definitions (regCheckList headers, one per version, and their regCheckListDtl
// marks). A header is found by location, application type, category, group and date: a location
// offers and saves its own versions only, the ones its checklist entry reads; the latest date and
// the opening header are those of the signed-in location.
class ChecklistDefinitionStore
{
public:
    explicit ChecklistDefinitionStore(Connection& connection) : m_connection(connection) {}

    // The lists of the window: application types and categories by id (inactive ones too), the
    // checklist groups by name, the active classes by id, the items of a group (of every contractor
    // type) by text.
    QList<CodeItem> applTypes(DbError* error = nullptr);
    QList<CodeItem> categories(DbError* error = nullptr);
    QList<CodeItem> checklistGroups(DbError* error = nullptr);
    QList<CodeItem> activeClasses(DbError* error = nullptr);
    QList<CodeItem> groupItems(qint64 groupId, DbError* error = nullptr);

    // The first header (by id) that the location holds at `date`; none when it holds none.
    std::optional<ChecklistChoice> firstHeaderAt(const QString& locCode, const QDate& date,
                                                 DbError* error = nullptr);
    // The id of the version's header, 0 when there is none; nothing on an error.
    std::optional<qint64> headerId(const ChecklistChoice& choice, DbError* error = nullptr);
    // The marks of a header.
    std::optional<ChecklistMarks> marks(qint64 headerId, DbError* error = nullptr);
    // The marks of the version (none when it has no header), in one read. The store keeps them as
    // read: the next save of the version writes only while they are stored so.
    std::optional<ChecklistMarks> versionMarks(const ChecklistChoice& choice, DbError* error = nullptr);

    // Saves the marks of the version in one transaction, under the version's lock: the header is
    // found, or inserted at the version's location with the table-wide largest id + 1; a mark stored
    // for the same item and class is updated, another one inserted (at the version's location),
    // numbered 1, 2, ... in the order given under a new header and with the table-wide largest
    // number + 1 under an existing one. Nothing is deleted. On failure nothing is written. `header`
    // receives the header's id, `created` whether it is new. Marks another user saved, added or
    // removed since versionMarks read the version refuse the save as a Conflict naming the version.
    bool save(const ChecklistChoice& choice, const QList<ChecklistMark>& marks, const QString& userId,
              const QDate& today, qint64* header = nullptr, bool* created = nullptr,
              DbError* error = nullptr);

private:
    QList<CodeItem> codes(const QString& sql, const QVariantList& values, DbError* error);
    static StoredSet versionSet(const ChecklistChoice& choice);

    Connection& m_connection;
    ChecklistChoice m_readChoice; // the version versionMarks read last, and its marks
    SetAsRead m_read;
};

// The print of a version (template MChkGrpDet): its effective-date formula and its selection by
// date and header id. Nothing when the choices are incomplete or the version has no header.
struct DefinitionPrint
{
    QString templateFile;
    QString effDate;   // "EffDate='dd/MM/yyyy '"
    QString selection; // "{regchecklist.dWef_date}=Date (yyyy, MM, dd) and {regCheckListDtl.nfkChkListId}=id"
};
std::optional<DefinitionPrint> definitionPrint(const ChecklistChoice& choice, qint64 headerId);

} // namespace vek
