#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

namespace vek {

// The five grids of the inspection window.
enum class InspectionGrid
{
    Office,     // dgdOffcSerFacility: regFUOffNService
    Staff,      // dgdPersonnelAssess: regFUStaff
    Equipment,  // dgdEqp: regFUEquip, items of criteria group 35
    SafetyGear, // dgdSafetyGear: regFUEquip, items of criteria group 37
    Projects,   // dgdFirmExp: regFUProjInsp
};

// The grid's object name ("dgdEqp").
QString inspectionGridName(InspectionGrid grid);

// How an inspection cell is checked.
struct InspectionCellRule
{
    enum class Kind
    {
        Text,         // not blank
        Number,       // not blank; the leading number of the text, not below zero
        Letters,      // not blank; one of two letters, in either case (stored in capitals)
        ExactLetters, // not blank; exactly one of two capital letters
    };
    QString field;
    Kind kind = Kind::Text;
    QString blank;  // shown for a blank value (and for a required cell left empty at Save)
    QString second; // shown for a negative number or a letter that is neither of the two
    QString letters;
};

// The checked cells of a grid, in column order. The same list is what Save requires of every
// row: a blank checked cell refuses the save with its blank message.
const QList<InspectionCellRule>& inspectionCellRules(InspectionGrid grid);

// Checks a value typed or pasted into `field`: nullopt accepts it, and `value` becomes what the
// cell keeps (trimmed; a number as its leading number, so "12abc" keeps 12 and "abc" keeps 0;
// letters in capitals). A field without a rule is accepted as typed. Otherwise the message.
std::optional<QString> checkInspectionCell(InspectionGrid grid, const QString& field, QVariant& value);

// What an accepted actual age writes into the hidden inspection columns of a safety-gear row:
// condition "G", seen, original card and verified "Y", estimated age 0, working/grounded "Y".
const QList<std::pair<QString, QVariant>>& safetyGearStamps();

// The code fields of a grid whose value comes from a pick list (the id beside the description);
// a row whose id is empty is refused at Save with inspectiontext::kFromList. Stored rows are
// checked only for the ids a save writes to them.
QStringList inspectionIdFields(InspectionGrid grid, bool newRow);

// What Save refuses in one row: the first checked cell left blank (its blank message) or, after
// them, a pick-list id left empty (inspectiontext::kFromList); nullopt for a complete row.
// `value` gives the row's fields by name.
struct MissingCell
{
    QString field;
    QString message;
};
std::optional<MissingCell> firstMissingCell(InspectionGrid grid, bool newRow,
                                            const std::function<QVariant(const QString&)>& value);

} // namespace vek
