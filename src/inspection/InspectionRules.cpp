/*
 * Keeps the entry rules of the five inspection grids as tables and tests cell values against them.
 * Each grid has an ordered list of rules, built once and shared by two checks: checkInspectionCell
 * tests and normalises one value as it is entered, while firstMissingCell walks a whole row and
 * stops at the first gap. Both return an empty optional when there is nothing to complain of,
 * otherwise the text to show. The id columns are kept apart from the rules, because they are
 * tested for zero as well as for blank and share one message. Apart from the rule lists and the
 * stamps, which are constant once built, no state is held.
 */
#include "InspectionRules.h"

#include "InspectionTexts.h"

#include "platform/db/SqlValues.h"

namespace vek {

namespace {

using Kind = InspectionCellRule::Kind;

// Each rule gives the field, its kind, the text for a blank cell, the text for a refused value and
// the accepted letters. The condition is ExactLetters, so "G" passes here and "g" is refused,
// whereas a Letters rule would raise it to "G".
QList<InspectionCellRule> officeRules()
{
    return {{QStringLiteral("nActualSize"),
             Kind::Number,
             QStringLiteral("Actual size cannot be blank"),
             QStringLiteral("Actual size cannot be lessthan zero"),
             {}},
            {QStringLiteral("nActualRooms"),
             Kind::Number,
             QStringLiteral("Actual Rooms cannot be blank"),
             QStringLiteral("Actual Rooms cannot be lessthan zero"),
             {}},
            {QStringLiteral("vEqpcond"), Kind::ExactLetters,
             QStringLiteral("Equipment Condition cannot be blank"), QStringLiteral("Enter (B)ad/(G)ood only"),
             QStringLiteral("GB")}};
}

// Text rules leave the last two entries empty: checkInspectionCell reads neither for that kind,
// since a text can only fail by being blank.
QList<InspectionCellRule> staffRules()
{
    const QString yn = QStringLiteral("Enter only Y/N");
    return {
        {QStringLiteral("vProf_Qualify_Name"),
         Kind::Text,
         QStringLiteral("Qualification Confirmed cannot be blank"),
         {},
         {}},
        {QStringLiteral("vEmpProof"),
         Kind::Text,
         QStringLiteral("Proof of Employment cannot be blank"),
         {},
         {}},
        {QStringLiteral("vPresDep"),
         Kind::Text,
         QStringLiteral("Present Deployment cannot be blank"),
         {},
         {}},
        {QStringLiteral("vSP"), Kind::Letters, QStringLiteral("Seen Proof cannot be blank"), yn,
         QStringLiteral("YN")},
        {QStringLiteral("vWP"), Kind::Letters, QStringLiteral("Work Permit present/not cannot be blank"), yn,
         QStringLiteral("YN")},
        {QStringLiteral("cWPSO"), Kind::Letters, QStringLiteral("Work Permit(SO) cannot be blank"), yn,
         QStringLiteral("YN")},
        {QStringLiteral("vWPNo"), Kind::Text, QStringLiteral("Work Permit Number cannot be blank"), {}, {}},
        {QStringLiteral("vRegProof"),
         Kind::Text,
         QStringLiteral("Proof of Registration cannot be blank"),
         {},
         {}}};
}

// Shared by the equipment and safety gear lists, so a change here alters both grids.
InspectionCellRule quantityRule()
{
    return {QStringLiteral("nActualQty"),
            Kind::Number,
            QStringLiteral("Actual Quantity cannot be blank"),
            QStringLiteral("Actual Quantity cannot be less than zero"),
            {}};
}

InspectionCellRule actualAgeRule()
{
    return {QStringLiteral("nEqpActage"),
            Kind::Number,
            QStringLiteral("Actual Age of Equipment cannot be blank"),
            QStringLiteral("Actual Age of Equipment cannot be less than zero"),
            {}};
}

// The order is the order in which firstMissingCell looks for gaps, so moving a rule changes which
// message a row with several blanks gets.
QList<InspectionCellRule> equipmentRules()
{
    const QString yn = QStringLiteral("Enter only Y/N");
    return {quantityRule(),
            {QStringLiteral("vEqpCond"), Kind::Letters, QStringLiteral("Equipment condition cannot be blank"),
             QStringLiteral("Enter only G/B"), QStringLiteral("GB")},
            {QStringLiteral("cSeen"), Kind::Letters, QStringLiteral("Seen Physically cannot be blank"), yn,
             QStringLiteral("YN")},
            {QStringLiteral("cOrigCard"), Kind::Letters,
             QStringLiteral("Original Card produced cannot be blank"), yn, QStringLiteral("YN")},
            {QStringLiteral("cVerified"), Kind::Letters, QStringLiteral("Verified cannot be blank"), yn,
             QStringLiteral("YN")},
            actualAgeRule(),
            {QStringLiteral("nEqpEstage"),
             Kind::Number,
             QStringLiteral("Estimated Age of Equipment cannot be blank"),
             QStringLiteral("Estimated Age of Equipment cannot be less than zero"),
             {}},
            {QStringLiteral("cWorkGrd"), Kind::Letters, QStringLiteral("Working/Grounded cannot be blank"),
             QStringLiteral("Enter only W/G"), QStringLiteral("WG")}};
}

QList<InspectionCellRule> projectRules()
{
    // Shortens the text rules, which need only a field and a blank message. The arguments are read
    // as Latin-1, so keep them to plain ASCII.
    const auto text = [](const char* field, const char* blank) {
        return InspectionCellRule{QString::fromLatin1(field), Kind::Text, QString::fromLatin1(blank), {}, {}};
    };
    return {text("vGenWkDes", "General Description of works cannot be blank"),
            {QStringLiteral("vProjStatus"), Kind::Letters,
             QStringLiteral("(C)ompleted/(O)ngoing cannot be blank"), QStringLiteral("Enter only C/O"),
             QStringLiteral("CO")},
            text("vProjQuality", "Quality of the project cannot be blank"),
            text("vProjQualityCom", "Comment on Quality cannot be blank"),
            text("vSafCondition", "Safety condition cannot be blank"),
            text("vClientOpinion", "Opinion of the Client cannot be blank"),
            text("vIntName", "Name of the Interviewee cannot be blank"),
            text("vIntPos", "Position of the Interviewee cannot be blank"),
            text("vIntOpinion", "Opinion of the Interviewee cannot be blank")};
}

} // namespace

QString inspectionGridName(InspectionGrid grid)
{
    switch (grid) {
    case InspectionGrid::Office:
        return QStringLiteral("dgdOffcSerFacility");
    case InspectionGrid::Staff:
        return QStringLiteral("dgdPersonnelAssess");
    case InspectionGrid::Equipment:
        return QStringLiteral("dgdEqp");
    case InspectionGrid::SafetyGear:
        return QStringLiteral("dgdSafetyGear");
    case InspectionGrid::Projects:
        return QStringLiteral("dgdFirmExp");
    }
    // Reached only by a value outside the enumerators. With no default label above, compilers can
    // warn when a new grid is left out of the switch.
    return {};
}

// The lists are function statics, built on the first call for any grid, so the returned reference
// stays valid until the program's static objects are destroyed.
const QList<InspectionCellRule>& inspectionCellRules(InspectionGrid grid)
{
    static const QList<InspectionCellRule> office = officeRules();
    static const QList<InspectionCellRule> staff = staffRules();
    static const QList<InspectionCellRule> equipment = equipmentRules();
    static const QList<InspectionCellRule> safety = {quantityRule(), actualAgeRule()};
    static const QList<InspectionCellRule> projects = projectRules();
    switch (grid) {
    case InspectionGrid::Office:
        return office;
    case InspectionGrid::Staff:
        return staff;
    case InspectionGrid::Equipment:
        return equipment;
    case InspectionGrid::SafetyGear:
        return safety;
    case InspectionGrid::Projects:
        break;
    }
    // Projects leaves the switch by its break and is answered here, which also gives a value
    // outside the enumerators a list to refer to.
    return projects;
}

// Returns the message for a refused value, or nothing when it is accepted. An accepted value is
// rewritten in place in its normal form; a refused one is left as it was passed.
std::optional<QString> checkInspectionCell(InspectionGrid grid, const QString& field, QVariant& value)
{
    for (const InspectionCellRule& rule : inspectionCellRules(grid)) {
        // Case is ignored, so "vEqpcond" and "vEqpCond" find the same rule within a grid.
        if (rule.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = value.isNull() ? QString() : value.toString().trimmed();
        if (text.isEmpty())
            return rule.blank;
        switch (rule.kind) {
        case Kind::Text:
            value = text;
            break;
        case Kind::Number: {
            const double n = leadingNumber(text);
            // Zero is accepted; only a negative number is refused. The cell then holds a double in
            // place of the typed text.
            if (n < 0)
                return rule.second;
            value = n;
            break;
        }
        case Kind::Letters:
        case Kind::ExactLetters: {
            const QString code = rule.kind == Kind::Letters ? text.toUpper() : text;
            // The length test comes first because letters is a set of single codes. With "YN", the
            // entry " y " is trimmed and raised to "Y" and passes, while "YN" itself is refused
            // for having two characters.
            if (code.size() != 1 || !rule.letters.contains(code.at(0)))
                return rule.second;
            value = code;
            break;
        }
        }
        return std::nullopt;
    }
    // A field without a rule is accepted unchanged.
    return std::nullopt;
}

// Fixed values for the equipment fields that the safety gear rules do not ask for. Together with
// the quantity and the actual age they cover the same fields as equipmentRules, so a field added
// there may need a stamp here.
const QList<std::pair<QString, QVariant>>& safetyGearStamps()
{
    static const QList<std::pair<QString, QVariant>> stamps = {
        {QStringLiteral("vEqpCond"), QStringLiteral("G")},
        {QStringLiteral("cSeen"), QStringLiteral("Y")},
        {QStringLiteral("cOrigCard"), QStringLiteral("Y")},
        {QStringLiteral("cVerified"), QStringLiteral("Y")},
        {QStringLiteral("nEqpEstage"), 0.0},
        {QStringLiteral("cWorkGrd"), QStringLiteral("Y")}};
    return stamps;
}

// The id columns that must be filled. Projects need theirs on existing rows too; the other grids
// only on a new row.
QStringList inspectionIdFields(InspectionGrid grid, bool newRow)
{
    switch (grid) {
    case InspectionGrid::Office:
        return newRow ? QStringList{QStringLiteral("nCritGrpDtlID")} : QStringList{};
    case InspectionGrid::Staff:
        return newRow ? QStringList{QStringLiteral("nfkPosition"), QStringLiteral("nConfQlfId")}
                      : QStringList{};
    case InspectionGrid::Equipment:
    case InspectionGrid::SafetyGear:
        return newRow ? QStringList{QStringLiteral("nCritGrpDtlID")} : QStringList{};
    case InspectionGrid::Projects:
        return {QStringLiteral("nfkProjID"), QStringLiteral("nLocId")};
    }
    return {};
}

// Reads the row through the callback, rules first and ids after them. It looks only for gaps: a
// negative number or a wrong letter passes here and is caught by checkInspectionCell alone.
std::optional<MissingCell> firstMissingCell(InspectionGrid grid, bool newRow,
                                            const std::function<QVariant(const QString&)>& value)
{
    const auto isBlank = [](const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); };
    for (const InspectionCellRule& rule : inspectionCellRules(grid)) {
        if (isBlank(value(rule.field)))
            return MissingCell{rule.field, rule.blank};
    }
    for (const QString& field : inspectionIdFields(grid, newRow)) {
        const QVariant id = value(field);
        // An id that is not a number converts to 0, so it counts as missing just as a zero id
        // does.
        if (isBlank(id) || id.toLongLong() == 0)
            return MissingCell{field, inspectiontext::kFromList};
    }
    return std::nullopt;
}

} // namespace vek
