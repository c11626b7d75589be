/*
 * Builds the editable grids in which a clerk enters an applicant's detail rows, from turnover,
 * assets, offices, staff, equipment, referees and seminars to firm experience, and those of a
 * temporary registration. A maker creates a DetailGridSection on one detail table, joins in the
 * descriptions it shows, sets columns, checks, store rules and pick lists, and calls applyPolicy
 * as the last step before returning it. In most sections one check function serves both the single
 * cell and the whole row, told apart by `wholeRow`. The store rules then turn a cell's value into
 * the one to be stored. Rules that look at other rows or cells hold the section's pointer and read
 * its recordset when they run.
 */
#include "ApplicantRules.h"
#include "DetailSections.h"
#include "TempSections.h"
#include "platform/db/Amounts.h"
#include "platform/db/SqlValues.h"
#include "shell/GridEditors.h"
#include "shell/GridPickers.h"
#include "shell/LocalCurrency.h"
#include "shell/Session.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace vek {

namespace {

using Column = EditableDetailGrid::Column;
using Button = EditableDetailGrid::ButtonKind;
namespace st = sectiontext;

// The check of one field of `row`: the cell's value (which the check may change, as a number
// typed as text becomes its reading); `wholeRow` when the row is checked as a whole (when the
// focus leaves it, and at Save), where some limits differ from the cell's.
using FieldCheck =
    std::function<std::optional<Refusal>(int row, const QString& field, QVariant& value, bool wholeRow)>;

// Ignores case because column names are not spelt uniformly across the tables: one grid has
// vfkUserId where another has vfkUserID. The checks can therefore name a field in either spelling.
bool is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

using sections::blank;

// Takes the number at the start of the text, so "7 yrs" gives 7. Null and text without a number
// give 0, which is why callers that must tell an empty cell from a zero test blank() first.
double reading(const QVariant& v)
{
    return leadingNumber(v.toString());
}

using sections::refuse;

// ---- columns

Column hidden(const char* field)
{
    // The field name doubles as caption, as the column is not shown. The temporary equipment and
    // firm experience grids overwrite it afterwards with a caption of their own, such as "EqpId".
    return Column{QLatin1String(field), QLatin1String(field), 0, true, false, {}, Button::None, {}};
}

// Widths here and in the other column helpers are in twips, 1440 to the inch. The result is an
// editable column with no format and no button, and several makers take it as a base and change
// single members.
Column text(const char* field, const QString& caption, int twips)
{
    return Column{QLatin1String(field), caption, twips, false, false, {}, Button::None, {}};
}

// `field` is the description that a join supplies and `idField` the column of the row that holds
// the code, for example CountryName with nCountryId. The makers add the id as a hidden column
// beside it, and the checks accept either name, since the cell goes by the description and the row
// by the id.
Column pickList(const char* field, const QString& caption, int twips, const char* idField)
{
    return Column{QLatin1String(field),  caption, twips, false, false, {}, Button::PickList,
                  QLatin1String(idField)};
}

// Marks the column as having a calendar button; the picker behind it is set separately by the
// makers, and only where the policy allows pick lists. A date column therefore needs both steps.
Column calendar(const char* field, const QString& caption, int twips)
{
    return Column{QLatin1String(field), caption, twips, false, false, {}, Button::Calendar, {}};
}

// An amount in the local currency, captioned with its abbreviation and shown "#,##0.00".
Column money(const char* field, const QString& currency, int twips)
{
    // Without a currency abbreviation the general amount caption stands in, so the column is not
    // left without a heading. The format affects display alone: a blank cell shows empty instead
    // of 0.00, and the value underneath keeps whatever was typed until a check or store rule
    // changes it.
    return Column{
        QLatin1String(field),
        currency.isEmpty() ? st::kAmountCaption : currency,
        twips,
        false,
        false,
        [](const QVariant& v) { return blank(v) ? QString() : applicantrules::showAmount(reading(v)); },
        Button::None,
        {}};
}

// A number as typed, shown as read and without trailing zeros ("7 yrs" and 7.00 both show 7).
Column plainNumber(const char* field, const QString& caption, int twips)
{
    // Starts from an ordinary text column and adds a format, so the cell is still typed into as
    // text.
    Column c = text(field, caption, twips);
    c.format = [](const QVariant& v) {
        // The shortest form prints as few digits as still read back to the same number, so 7.50
        // shows as 7.5. The C locale keeps the decimal point a dot whatever the language of the
        // machine. A blank has to be caught first, or it would show as 0.
        return blank(v) ? QString() : QLocale::c().toString(reading(v), 'f', QLocale::FloatingPointShortest);
    };
    return c;
}

// ---- checks

// Runs `check` on every value typed or picked into a cell, and on the fields of `order`, in turn,
// when a row is checked as a whole.
void installChecks(DetailGridSection* s, const QStringList& order, const FieldCheck& check)
{
    // The value is handed on by reference, so a reading that the check writes into it goes back to
    // the model: "7 yrs" typed into a quantity comes back as 7.
    s->model()->setCellRule(
        [check](int row, const QString& field, QVariant& value) { return check(row, field, value, false); });
    // The section, the field list and the check are captured by value because the rule runs long
    // after this function has returned. The fields are tried in the sequence of `order` and the
    // first refusal ends the run, so that sequence decides which message the clerk sees when
    // several cells are wrong.
    s->model()->setRowRule([s, order, check](int row) -> std::optional<Refusal> {
        for (const QString& field : order) {
            // This is a copy of the cell. What the check writes into it during a row check is
            // dropped, so a correction such as raising a negative amount to 0 must be repeated by
            // a store rule to reach the stored row.
            QVariant value = s->recordset()->valueAt(row, field);
            if (const auto refusal = check(row, field, value, true))
                return refusal;
        }
        // A field that is missing from `order` is not looked at here. Leaving a column out is how
        // a maker makes it optional for the row while still checking what is typed into it.
        return std::nullopt;
    });
}

// An empty result means the value passes; this holds for the checks below too, so they can be
// returned straight from a section's check.
std::optional<Refusal> notBlank(const QVariant& v, const QString& message)
{
    return blank(v) ? refuse(message) : std::nullopt;
}

// A number above 0: blank and "not above 0" refused with their texts; the value becomes its reading.
std::optional<Refusal> positive(QVariant& v, const QString& blankText, const QString& zeroText)
{
    // Blank has to be tested before the number, because a blank also reads as 0 and would
    // otherwise get the text meant for a zero.
    if (blank(v))
        return refuse(blankText);
    // Text without a leading number reads as 0 and is refused here as well, so "abc" gets the same
    // message as 0 or -3.
    if (reading(v) <= 0)
        return refuse(zeroText);
    // Reached only by an accepted value, so a refused cell keeps the text as typed. "12 pcs"
    // becomes the number 12.
    v = reading(v);
    return std::nullopt;
}

// An amount above 0 and within the amount limit (named by `caption`), as positive() reads it.
std::optional<Refusal> positiveAmount(QVariant& v, const QString& caption, const QString& blankText,
                                      const QString& zeroText)
{
    // The limit is tested on the text before the sign and the zero, so an oversized amount gets
    // the message with its caption. A blank skips this step and is left to positive(), which has
    // the text for it.
    if (!blank(v) && amountTooLarge(v.toString()))
        return refuse(amountTooLargeText(caption));
    return positive(v, blankText, zeroText);
}

// A year of four characters reading at most 3000; the row also needs at least 1000 (so "0999"
// passes the cell and not the row).
std::optional<Refusal> year(const QVariant& v, bool wholeRow, const QString& blankText,
                            const QString& formatText)
{
    // A blank has its own text; without this test it would fail the length test below and be
    // reported as badly written.
    if (blank(v))
        return refuse(blankText);
    const double y = reading(v);
    // "1999" passes, and so does " 1999 " because the blanks around it are not counted. "3001" and
    // "99" are refused in the cell already. "19a9" has four characters and reads as 19, so it
    // passes the cell and is stopped by the lower bound when the row is checked.
    if (y > 3000 || v.toString().trimmed().size() != 4 || (wholeRow && y < 1000))
        return refuse(formatText);
    return std::nullopt;
}

// A flag Y or N as typed (trimmed); `anyCase` lets y and n pass too.
std::optional<Refusal> yesNo(const QVariant& v, bool anyCase, const QString& blankText,
                             const QString& otherText = st::kYesNo)
{
    if (blank(v))
        return refuse(blankText);
    // The test works on a trimmed copy. With `anyCase` a typed y is accepted but stays a small y
    // in the cell, since `v` itself is not changed.
    QString flag = v.toString().trimmed();
    if (anyCase)
        flag = flag.toUpper();
    if (flag != QLatin1String("Y") && flag != QLatin1String("N"))
        return refuse(otherText);
    return std::nullopt;
}

using sections::dateCell;

// Another row of the grid already names this id in `field`.
bool takenElsewhere(const Recordset* rs, int row, const QString& field, const QVariant& id)
{
    // Rows without an id do not count as duplicates. Compared as numbers two blanks would both be
    // 0 and collide, and the clerk would get the wrong message for a cell that is simply empty.
    if (blank(id))
        return false;
    // Goes through the whole recordset and skips the row being checked, which would otherwise
    // match itself. The ids are compared as whole numbers, so 12 held as text and 12 held as a
    // number are the same item.
    for (int r = 0; r < rs->recordCount(); ++r) {
        if (r != row && !blank(rs->valueAt(r, field)) &&
            rs->valueAt(r, field).toLongLong() == id.toLongLong())
            return true;
    }
    return false;
}

// ---- how values are stored

QVariant numberOrNull(const QVariant& v)
{
    // The empty QVariant stands for Null, which keeps "not given" apart from a real 0. A text such
    // as "12.5 m" is stored as 12.5.
    return blank(v) ? QVariant() : QVariant(reading(v));
}

// Serves both as a correction in the cell checks and as a store rule, so both give the same
// result: -250 becomes 0, 1200.5 stays, and Null becomes 0 and not Null.
QVariant notBelowZero(const QVariant& v)
{
    return std::max(0.0, reading(v));
}

// The conversion cuts off the fraction and does not round: 1999.9 becomes 1999. A blank stays Null
// instead of turning into the year 0.
QVariant wholeOrNull(const QVariant& v)
{
    return blank(v) ? QVariant() : QVariant(qint64(reading(v)));
}

// Stores "NA" for a blank cell, including one the clerk has emptied. naIfNull() below differs in
// exactly that: it keeps an emptied text empty and replaces Null alone.
QVariant naIfBlank(const QVariant& v)
{
    return blank(v) ? QVariant(st::kNoAddress) : QVariant(v.toString().trimmed());
}

// A text as typed, trimmed (Null stays Null).
QVariant trimmedText(const QVariant& v)
{
    return v.isNull() ? v : QVariant(v.toString().trimmed());
}

// "NA" for Null; any other text trimmed, an emptied one empty.
QVariant naIfNull(const QVariant& v)
{
    return v.isNull() ? QVariant(st::kNoAddress) : QVariant(v.toString().trimmed());
}

// Where CellValueDate yields no date, an invalid QDate goes to sqlDate. The `readable` flag is
// needed for the call but does not affect the result here; the date columns have dateCell among
// their cell checks to judge what is typed.
QVariant dateOrNull(const QVariant& v)
{
    bool readable = true;
    const std::optional<QDate> d = CellValueDate(v, &readable);
    return sqlDate(d.value_or(QDate()));
}

// Gives several columns the same rule. The fields are columns of the stored row, not the
// descriptions that come from a join.
void storeAs(DetailGridSection* s, const QStringList& fields, const DetailGridSection::StoreRule& rule)
{
    for (const QString& f : fields)
        s->setStoreRule(f, rule);
}

// ---- pick lists

DetailQuery itemJoin(const QString& where = {})
{
    // The four parts are the extra columns, the join, a condition and the values for its
    // placeholders. No values are passed, so `where` must not contain a question mark. In the
    // joins `t` is the section's own table; the left join keeps a row whose item cannot be found
    // and leaves its description Null.
    return {{QStringLiteral("d.vCritDetlDesc")},
            QStringLiteral("LEFT JOIN regCritGrpDtl d ON d.npCritDtlID = t.nCritGrpDtlID"),
            where,
            {}};
}

// The columns of both equipment grids; the safety gear shows the name, quantity and remarks only.
QList<Column> equipmentColumns(bool gear)
{
    // Sets width and visibility for one of the two grids, so the widths of 0 given to the column
    // helpers below are placeholders that get replaced. For the plant no column is hidden by this
    // step; for the gear those with `gearShows` false are.
    const auto shown = [gear](Column c, int plantTwips, int gearTwips, bool gearShows) {
        c.twips = gear ? gearTwips : plantTwips;
        c.hidden = gear && !gearShows;
        return c;
    };
    // Both grids carry the same fields in the same sequence. The ones hidden for the gear still
    // belong to the row, and the row primer of makeEquipmentSection fills them because the clerk
    // cannot.
    return {hidden("nCritGrpDtlID"),
            shown(pickList("vCritDetlDesc",
                           gear ? QStringLiteral("Name of the Safety Gear")
                                : QStringLiteral("Name of the Equipment"),
                           0, "nCritGrpDtlID"),
                  2745, 5385, true),
            shown(text("vEqpType", QStringLiteral("Type/Make"), 0), 1500, 0, false),
            shown(text("vEqpModel", QStringLiteral("Model"), 0), 1140, 0, false),
            shown(calendar("dEqpm_date", QStringLiteral("Date of Manufacture"), 0), 1590, 0, false),
            shown(text("vEqpregNo", QStringLiteral("Registration Number"), 0), 1560, 0, false),
            shown(text("nQty", QStringLiteral("Quantity (No.)"), 0), 720, 1200, true),
            shown(text("cOwned", QStringLiteral("Owned (Y/N)"), 0), 645, 0, false),
            shown(text("vRemarks", QStringLiteral("Remarks"), 0), 2145, 3570, true),
            hidden("npSNo"),
            hidden("npctrid")};
}

// Columns of the equipment table that neither equipment grid shows or checks. makeEquipmentSection
// passes the list to setUntouched; a column added to these grids for editing must not also stand
// here.
const QStringList kEquipmentInspection = {QStringLiteral("nActualQty"), QStringLiteral("vEqpCond"),
                                          QStringLiteral("cSeen"),      QStringLiteral("cOrigCard"),
                                          QStringLiteral("cVerified"),  QStringLiteral("nEqpActage"),
                                          QStringLiteral("nEqpEstage"), QStringLiteral("cWorkGrd")};

// Plant and safety gear are rows of one table, split by the group of their item. The two
// conditions complement each other: group 37 goes to the gear and everything else to the plant.
// COALESCE is needed for that, as a Null group compared with 37 is neither equal nor unequal in
// SQL and the row would vanish from both grids.
DetailGridSection* makeEquipmentSection(Connection& connection, QWidget* parent, const SectionPolicy& policy,
                                        bool gear)
{
    auto* s =
        new DetailGridSection(connection, DetailTable::Equipment,
                              gear ? QStringLiteral("dgdSafetyGear") : QStringLiteral("dgdPlant"), parent);
    s->view()->setToolTip(QStringLiteral("Equipment Details"));
    // A row whose item is of no known group stays visible, among the plant.
    s->setExtraQuery(itemJoin(gear ? QStringLiteral("d.nfkCritGrpId = 37")
                                   : QStringLiteral("COALESCE(d.nfkCritGrpId, 0) <> 37")));
    s->model()->setDetailColumns(equipmentColumns(gear));
    // For the gear the row check covers just the item and the quantity, the two required cells
    // that its grid shows. Demanding one of the hidden fields would refuse a row for a cell the
    // clerk cannot reach.
    const QStringList order = gear
                                  ? QStringList{QStringLiteral("nCritGrpDtlID"), QStringLiteral("nQty")}
                                  : QStringList{QStringLiteral("nCritGrpDtlID"), QStringLiteral("vEqpType"),
                                                QStringLiteral("vEqpModel"),     QStringLiteral("dEqpm_date"),
                                                QStringLiteral("vEqpregNo"),     QStringLiteral("nQty"),
                                                QStringLiteral("cOwned")};
    // The cell check may come with the visible description, the row check with the hidden id,
    // hence the two names for the item. The item, quantity and date rules are shared by both
    // grids.
    installChecks(s, order, [gear](int, const QString& f, QVariant& v, bool) -> std::optional<Refusal> {
        if (is(f, "vCritDetlDesc") || is(f, "nCritGrpDtlID"))
            return notBlank(v, gear ? st::kGearName : st::kEquipName);
        if (is(f, "nQty"))
            return positive(v, st::kQtyBlank, st::kQtyZero);
        if (is(f, "dEqpm_date"))
            return dateCell(v);
        // From here on the rules are for the plant. They have to stay below this line, because the
        // gear grid hides these columns.
        if (gear)
            return std::nullopt;
        if (is(f, "vEqpType"))
            return notBlank(v, st::kTypeMake);
        if (is(f, "vEqpModel"))
            return notBlank(v, st::kModel);
        if (is(f, "vEqpregNo"))
            return notBlank(v, st::kRegNo);
        // Capitals are required here: Y passes and y is refused. The staff grid and those of a
        // temporary registration accept both.
        if (is(f, "cOwned"))
            return yesNo(v, false, st::kOwnedBlank);
        return std::nullopt;
    });
    storeAs(s, {QStringLiteral("nQty")}, numberOrNull);
    storeAs(s, {QStringLiteral("vRemarks")}, naIfBlank);
    // The date is not in the plant's way as a required value: its row check runs dateCell alone,
    // without a blank test of its own, and the store rule then decides what is written.
    storeAs(s, {QStringLiteral("dEqpm_date")}, dateOrNull);
    s->setUntouched(kEquipmentInspection);
    if (gear) {
        // Gives the hidden columns of a gear row their values: "NA" for type, model and
        // registration number, Y for owned and today's date as date of manufacture. Without it
        // these fields would have nothing in them, since the grid offers no cell for them.
        s->model()->setRowPrimer([s](int row) {
            Recordset* rs = s->recordset();
            for (const char* f : {"vEqpType", "vEqpModel", "vEqpregNo"})
                rs->setValueAt(row, rs->fieldIndex(QLatin1String(f)), st::kNoAddress);
            rs->setValueAt(row, rs->fieldIndex(QStringLiteral("cOwned")), QStringLiteral("Y"));
            rs->setValueAt(row, rs->fieldIndex(QStringLiteral("dEqpm_date")), QDate::currentDate());
        });
    }
    // The gear list is requested for the same group 37 by which the grid filters. The plant list
    // is requested for 35, while the plant grid shows items of every group but 37, so a stored
    // plant row may name an item that the list does not offer.
    s->setCodeCell(QStringLiteral("vCritDetlDesc"), codelists::items(gear ? 37 : 35, policy.mainType), policy,
                   gear ? st::kGearList : st::kDetailList, st::kNameTitle);
    // The gear's date column is hidden, so a calendar is of use for the plant alone.
    if (policy.pickLists && !gear)
        s->model()->setPicker(QStringLiteral("dEqpm_date"), calendarPicker());
    // The long captions break at blanks to show whole at the given widths.
    s->view()->setWrappedHeader();
    s->applyPolicy(policy);
    return s;
}

} // namespace

DetailGridSection* makeTurnoverSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    auto* s =
        new DetailGridSection(connection, DetailTable::Turnover, QStringLiteral("dgdAnnTurnOver"), parent);
    s->view()->setToolTip(QStringLiteral("Annual Turnover Details"));
    // The hidden columns are keys and record-keeping fields of the row; the clerk sees year,
    // turnover and remarks.
    s->model()->setDetailColumns({hidden("cpLocCode"), hidden("npCtrId"), hidden("vfkRefNo"), hidden("npSno"),
                                  text("nYearDate", QStringLiteral("Fiscal Year"), 1200),
                                  money("nTurnOver", localCurrencyCode(connection), 1800),
                                  text("vRemarks", QStringLiteral("Remarks"), 3000), hidden("vfkUserId"),
                                  hidden("dLast_Update_date"), hidden("nfkApplId")});
    // The remarks are left out of the row check because they are optional; a blank is stored as
    // "NA" by the rule below.
    installChecks(s, {QStringLiteral("nYearDate"), QStringLiteral("nTurnOver")},
                  [](int, const QString& f, QVariant& v, bool wholeRow) -> std::optional<Refusal> {
                      // `wholeRow` has to be passed on, as the lower bound of 1000 applies to the
                      // row check alone.
                      if (is(f, "nYearDate"))
                          return year(v, wholeRow, st::kYearBlank, st::kYearFormat);
                      if (is(f, "nTurnOver")) {
                          if (blank(v))
                              return refuse(st::kTurnoverBlank);
                          // A negative turnover is not refused but raised to 0, so -500 shows as
                          // 0.00 once the cell accepts it. Text without a number also becomes 0.
                          // Just an empty cell is refused, and that test must come first because
                          // notBelowZero() would turn the blank into a 0.
                          v = notBelowZero(v);
                      }
                      return std::nullopt;
                  });
    storeAs(s, {QStringLiteral("nYearDate")}, wholeOrNull);
    // Repeats the correction of the check, which during a row check works on a copy. Values that
    // never went through the cell check are thus bounded as well.
    storeAs(s, {QStringLiteral("nTurnOver")}, notBelowZero);
    storeAs(s, {QStringLiteral("vRemarks")}, naIfBlank);
    s->applyPolicy(policy);
    return s;
}

DetailGridSection* makeFixedAssetsSection(Connection& connection, QWidget* parent,
                                          const SectionPolicy& policy)
{
    auto* s =
        new DetailGridSection(connection, DetailTable::FixedAssets, QStringLiteral("dgdFixedAsset"), parent);
    s->view()->setToolTip(QStringLiteral("Company Fixed Assets Details"));
    s->model()->setDetailColumns({hidden("cpLocCode"), hidden("npCtrId"), hidden("vfkRefNo"), hidden("npSno"),
                                  text("vAssetName", QStringLiteral("Name of Asset"), 2800),
                                  money("nAssetVal", localCurrencyCode(connection), 1800),
                                  text("vDocDtls", QStringLiteral("Document(s) Attached"), 3000),
                                  hidden("vfkUserID"), hidden("dLast_update_date"), hidden("nfkApplID")});
    // The three visible columns are all required, in the sequence in which they stand in the grid.
    installChecks(s, {QStringLiteral("vAssetName"), QStringLiteral("nAssetVal"), QStringLiteral("vDocDtls")},
                  [](int, const QString& f, QVariant& v, bool) -> std::optional<Refusal> {
                      if (is(f, "vAssetName"))
                          return notBlank(v, st::kAssetName);
                      if (is(f, "nAssetVal")) {
                          if (blank(v))
                              return refuse(st::kAssetValue);
                          // Treated like the turnover: a negative value becomes 0 instead of being
                          // refused, and the blank is caught beforehand.
                          v = notBelowZero(v);
                      }
                      if (is(f, "vDocDtls"))
                          return notBlank(v, st::kAssetDocs);
                      return std::nullopt;
                  });
    storeAs(s, {QStringLiteral("nAssetVal")}, notBelowZero);
    // A fixed asset deleted from the row menu goes with the next Save; Cancel brings it back.
    s->model()->setDeleteKind(GridModel::DeleteKind::AtSave);
    s->applyPolicy(policy);
    return s;
}

DetailGridSection* makeOfficeSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    auto* s =
        new DetailGridSection(connection, DetailTable::Office, QStringLiteral("dgdOffcSerFacility"), parent);
    s->view()->setToolTip(QStringLiteral("Office and Service Facilities"));
    // No condition is given, so the section shows its rows whatever group their item belongs to.
    s->setExtraQuery(itemJoin());
    s->model()->setDetailColumns(
        {hidden("nCritGrpDtlID"),
         pickList("vCritDetlDesc", QStringLiteral("Establishment"), 3500, "nCritGrpDtlID"),
         text("nSize", QStringLiteral("Size(sq.m)"), 1500),
         text("nRooms", QStringLiteral("No. of Rooms"), 1500)});
    // The check captures the section, unlike those of the turnover and the assets, because finding
    // a repeated establishment means looking at the other rows.
    installChecks(s, {QStringLiteral("nCritGrpDtlID"), QStringLiteral("nSize"), QStringLiteral("nRooms")},
                  [s](int row, const QString& f, QVariant& v, bool) -> std::optional<Refusal> {
                      if (is(f, "vCritDetlDesc"))
                          return notBlank(v, st::kEstablishment);
                      if (is(f, "nCritGrpDtlID")) {
                          // The duplicate test goes by the id and not by the description, which
                          // comes from a join and need not be unique. If row 0 holds item 12 and
                          // row 2 is given 12 as well, row 2 is refused with the text for a
                          // repeated establishment; a blank id gets the text for a missing one.
                          if (blank(v))
                              return refuse(st::kEstablishment);
                          if (takenElsewhere(s->recordset(), row, f, v))
                              return refuse(st::kEstablishmentTwice);
                      }
                      // Size and number of rooms must be above 0. A fraction is accepted for
                      // either, since positive() sets no such limit and the store rule keeps the
                      // number as read.
                      if (is(f, "nSize"))
                          return positive(v, st::kSizeBlank, st::kSizeZero);
                      if (is(f, "nRooms"))
                          return positive(v, st::kRoomsBlank, st::kRoomsZero);
                      return std::nullopt;
                  });
    storeAs(s, {QStringLiteral("nSize"), QStringLiteral("nRooms")}, numberOrNull);
    s->setUntouched(
        {QStringLiteral("nActualSize"), QStringLiteral("nActualRooms"), QStringLiteral("vEqpcond")});
    // A new row gets 0 for the actual size and rooms. The same columns are named in setUntouched
    // above, and the grid has no cells for them, so a new row has no other source for these values
    // in this section.
    s->setInsertValues({{QStringLiteral("nActualSize"), 0}, {QStringLiteral("nActualRooms"), 0}});
    s->setCodeCell(QStringLiteral("vCritDetlDesc"), codelists::items(39, policy.mainType), policy,
                   st::kDetailList, st::kNameTitle);
    // The item is the row's key: a typed row needs one, and one the grid's other rows do not name.
    s->setTypedRule([s](int row) -> std::optional<TypedRefusal> {
        const QString field = QStringLiteral("nCritGrpDtlID");
        const QVariant item = s->recordset()->valueAt(row, field);
        // The refusal points at the description although the id is what fails, because the id
        // column is hidden and the clerk can act on the visible cell alone. The message is chosen
        // by the same blank test that led here, so a missing item is not reported as a repeated
        // one.
        if (blank(item) || takenElsewhere(s->recordset(), row, field, item))
            return TypedRefusal{row,
                                QStringLiteral("vCritDetlDesc"),
                                {},
                                blank(item) ? st::kEstablishment : st::kEstablishmentTwice};
        return std::nullopt;
    });
    s->applyPolicy(policy);
    return s;
}

DetailGridSection* makeStaffSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    auto* s = new DetailGridSection(connection, DetailTable::Staff, QStringLiteral("dgdStaffQlf"), parent);
    s->view()->setToolTip(QStringLiteral("Staff Qualification details"));
    // Left joins keep a staff row in the grid even if its country, qualification or position is
    // Null or no longer listed; just the description stays empty then.
    s->setExtraQuery(
        {{QStringLiteral("c.CountryName"), QStringLiteral("q.vProf_Qualify_Name"),
          QStringLiteral("d.vCritDetlDesc")},
         QStringLiteral("LEFT JOIN Country c ON c.CountryCode = t.nCountryId "
                        "LEFT JOIN regProfessional_Qualif q ON q.npProf_Qualify_Code = t.nQualifId "
                        "LEFT JOIN regCritGrpDtl d ON d.npCritDtlID = t.nfkPosition"),
         {},
         {}});
    // Each of the three picked columns has its hidden id in front of it. The id is what the row
    // stores; leaving one out would leave the pick list column without the field it names.
    s->model()->setDetailColumns(
        {text("vStaffName", QStringLiteral("Name"), 2000), hidden("nCountryId"),
         pickList("CountryName", QStringLiteral("Nationality"), 1300, "nCountryId"), hidden("nQualifId"),
         pickList("vProf_Qualify_Name", QStringLiteral("Academic Qualification"), 1800, "nQualifId"),
         hidden("nfkPosition"),
         pickList("vCritDetlDesc", QStringLiteral("Position in the Company"), 1800, "nfkPosition"),
         text("nTotExp", QStringLiteral("Total Work Experience (Years)"), 1200),
         text("nNoYrs", QStringLiteral("No.of Yrs with the Company"), 1200),
         text("vProfRegNo", QStringLiteral("Prof. Reg. No."), 1200),
         text("cPermanent", QStringLiteral("Permanent (Y/N)"), 900),
         text("vRemarks", QStringLiteral("Remarks"), 1500), hidden("npSno"),
         text("cWkExpStatus", QStringLiteral("WorkExp Display (Y/N)"), 900)});
    // The two experience columns share these limits and differ in their texts. In a cell 0 still
    // passes, but the row needs more than 0: 0 is refused with `zero` when the row is checked, -1
    // at once with `negative`. 99 passes and 99.5 is refused with `digits`. An accepted value
    // becomes its reading, so "7 yrs" turns into 7.
    const auto years = [](QVariant& v, bool wholeRow, const QString& blankText, const QString& negative,
                          const QString& zero, const QString& digits) -> std::optional<Refusal> {
        if (blank(v))
            return refuse(blankText);
        const double n = reading(v);
        if (wholeRow ? n <= 0 : n < 0)
            return refuse(wholeRow ? zero : negative);
        if (n > 99)
            return refuse(digits);
        v = n;
        return std::nullopt;
    };
    // Remarks and the display flag are not in the list and so do not hold up a row; their store
    // rules supply "NA" and N when they are blank.
    installChecks(s,
                  {QStringLiteral("vStaffName"), QStringLiteral("nCountryId"), QStringLiteral("nQualifId"),
                   QStringLiteral("nfkPosition"), QStringLiteral("nTotExp"), QStringLiteral("nNoYrs"),
                   QStringLiteral("vProfRegNo"), QStringLiteral("cPermanent")},
                  [years](int, const QString& f, QVariant& v, bool wholeRow) -> std::optional<Refusal> {
                      if (is(f, "vStaffName"))
                          return notBlank(v, st::kStaffName);
                      // Both names are tested because the clerk's cell is the description while
                      // the row check asks for the id. The same goes for the qualification and the
                      // position below.
                      if (is(f, "CountryName") || is(f, "nCountryId"))
                          return notBlank(v, st::kNationality);
                      if (is(f, "vProf_Qualify_Name") || is(f, "nQualifId"))
                          return notBlank(v, st::kAcademic);
                      if (is(f, "vCritDetlDesc") || is(f, "nfkPosition"))
                          return notBlank(v, st::kPosition);
                      if (is(f, "nTotExp"))
                          return years(v, wholeRow, st::kTotExpBlank, st::kTotExpNegative, st::kTotExpZero,
                                       st::kTotExpDigits);
                      if (is(f, "nNoYrs"))
                          return years(v, wholeRow, st::kYrsBlank, st::kYrsNegative, st::kYrsZero,
                                       st::kYrsDigits);
                      if (is(f, "vProfRegNo"))
                          return notBlank(v, st::kProfReg);
                      if (is(f, "cPermanent"))
                          return yesNo(v, true, st::kPermanentBlank);
                      return std::nullopt;
                  });
    storeAs(s, {QStringLiteral("nTotExp"), QStringLiteral("nNoYrs")}, numberOrNull);
    storeAs(s, {QStringLiteral("vRemarks")}, naIfBlank);
    // A blank flag is stored as N, and a value that is there goes through unchanged, without
    // trimming or a change of case.
    s->setStoreRule(QStringLiteral("cWkExpStatus"),
                    [](const QVariant& v) { return blank(v) ? QVariant(QStringLiteral("N")) : v; });
    // None of these columns appears in the grid, so the clerk has no way to enter them here.
    s->setUntouched({QStringLiteral("nConfQlfId"), QStringLiteral("vPosition"), QStringLiteral("vEmpProof"),
                     QStringLiteral("vPresDep"), QStringLiteral("vSP"), QStringLiteral("vWP"),
                     QStringLiteral("cWPSO"), QStringLiteral("vWPNo"), QStringLiteral("vRegProof")});
    // A code cell is named by its visible description; the id that goes with it was set by
    // pickList() above.
    s->setCodeCell(QStringLiteral("CountryName"), codelists::countries(), policy, st::kCountryList,
                   st::kNameTitle);
    s->setCodeCell(QStringLiteral("vProf_Qualify_Name"), codelists::qualifications(), policy,
                   st::kQualificationList, st::kNameTitle);
    // The positions of the applicant's type, whichever location defined them.
    s->setCodeCell(QStringLiteral("vCritDetlDesc"), codelists::items(34, policy.mainType), policy,
                   st::kStaffList, st::kNameTitle);
    // The long captions break at blanks to show whole at the given widths.
    s->view()->setWrappedHeader();
    s->applyPolicy(policy);
    return s;
}

DetailGridSection* makePlantSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    // The flag `gear` is false: the section takes the rows outside group 37 and shows the full set
    // of equipment columns.
    return makeEquipmentSection(connection, parent, policy, false);
}

DetailGridSection* makeSafetyGearSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    // The flag `gear` is true: the section takes the rows of group 37 and shows name, quantity and
    // remarks, with the remaining fields filled by the row primer.
    return makeEquipmentSection(connection, parent, policy, true);
}

DetailGridSection* makeRefereesSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    auto* s = new DetailGridSection(connection, DetailTable::Referees, QStringLiteral("dgdReferee"), parent);
    s->view()->setToolTip(QStringLiteral("Referee Details"));
    // The join puts no condition on the class, so a stored class shows its description whether or
    // not the pick list still offers it.
    s->setExtraQuery({{QStringLiteral("b.vClassDesc")},
                      QStringLiteral("LEFT JOIN regContrClass b ON b.npClassId = t.nfkClassID"),
                      {},
                      {}});
    s->model()->setDetailColumns(
        {text("vRefName", QStringLiteral("Name"), 3180),
         text("vRefRegNo", QStringLiteral("Registration Number"), 1785),
         text("vRefAdd", QStringLiteral("Postal Address"), 3645), hidden("nfkClassID"),
         pickList("vClassDesc", QStringLiteral("Class Recommended"), 1605, "nfkClassID"), hidden("npSno")});
    // The four columns that the clerk sees are all required. The class is asked for by its id
    // here, as a description could be present without a code to store.
    installChecks(s,
                  {QStringLiteral("vRefName"), QStringLiteral("vRefRegNo"), QStringLiteral("vRefAdd"),
                   QStringLiteral("nfkClassID")},
                  [](int, const QString& f, QVariant& v, bool) -> std::optional<Refusal> {
                      if (is(f, "vRefName"))
                          return notBlank(v, st::kRefName);
                      if (is(f, "vRefRegNo"))
                          return notBlank(v, st::kRefRegNo);
                      if (is(f, "vRefAdd"))
                          return notBlank(v, st::kRefAdd);
                      if (is(f, "vClassDesc") || is(f, "nfkClassID"))
                          return notBlank(v, st::kRefClass);
                      return std::nullopt;
                  });
    s->setCodeCell(QStringLiteral("vClassDesc"), codelists::activeClasses(), policy, st::kClassList,
                   st::kNameTitle);
    // The long captions break at blanks to show whole at the given widths.
    s->view()->setWrappedHeader();
    s->applyPolicy(policy);
    return s;
}

DetailGridSection* makeSeminarsSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    auto* s = new DetailGridSection(connection, DetailTable::Seminars, QStringLiteral("dgdSeminar"), parent);
    s->view()->setToolTip(QStringLiteral("Seminars,Attended if any Details"));
    // Theme, year and organisers are the visible cells; the hidden ones carry the row's keys and
    // its record of the last change.
    s->model()->setDetailColumns({hidden("cpLocCode"), hidden("npCtrId"), hidden("vfkRefNo"), hidden("npSno"),
                                  text("vSemTheme", QStringLiteral("Theme of Seminar"), 4395),
                                  text("nSemYear", QStringLiteral("Year"), 915),
                                  text("vSemOrg", QStringLiteral("Organisers"), 4545), hidden("vfkUserId"),
                                  hidden("dLast_Update_date"), hidden("nfkApplId")});
    installChecks(s, {QStringLiteral("vSemTheme"), QStringLiteral("nSemYear"), QStringLiteral("vSemOrg")},
                  [](int, const QString& f, QVariant& v, bool wholeRow) -> std::optional<Refusal> {
                      if (is(f, "vSemTheme"))
                          return notBlank(v, st::kThemeBlank);
                      // Same rule as the fiscal year: "0999" passes the cell and is refused with
                      // the row, "1999" passes both.
                      if (is(f, "nSemYear"))
                          return year(v, wholeRow, st::kSemYearBlank, st::kSemYearFormat);
                      if (is(f, "vSemOrg"))
                          return notBlank(v, st::kOrganisers);
                      return std::nullopt;
                  });
    // The check leaves the year as the text typed, so this is where it becomes a whole number.
    storeAs(s, {QStringLiteral("nSemYear")}, wholeOrNull);
    s->applyPolicy(policy);
    return s;
}

DetailGridSection* makeFirmExpSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    auto* s = new DetailGridSection(connection, DetailTable::FirmExp, QStringLiteral("dgdFirmExp"), parent);
    s->view()->setToolTip(QStringLiteral("Firm Experience Details"));
    // The class table is joined twice, once for the client's and once for the consultant's
    // recommendation. Both joins deliver a vClassDesc, so each gets a name of its own; the pick
    // lists and checks rely on sClientClass and sConsClass, and renaming one here means renaming
    // it there.
    s->setExtraQuery({{QStringLiteral("b.CountryName"), QStringLiteral("cc.vClassDesc AS sClientClass"),
                       QStringLiteral("kc.vClassDesc AS sConsClass")},
                      QStringLiteral("LEFT JOIN Country b ON b.CountryCode = t.nLocId "
                                     "LEFT JOIN regContrClass cc ON cc.npClassId = t.nfkClientClassRec "
                                     "LEFT JOIN regContrClass kc ON kc.npClassId = t.nfkConsClassRec"),
                      {},
                      {}});
    // Read once and used for both amount columns.
    const QString currency = localCurrencyCode(connection);
    s->model()->setDetailColumns(
        {hidden("npProjSno"), text("vProjName", QStringLiteral("Project Name"), 1515), hidden("nLocId"),
         pickList("CountryName", QStringLiteral("Location"), 1515, "nLocId"),
         text("cMainCtr", QStringLiteral("Main Contractor (Y/N)"), 1515),
         text("vClntName", QStringLiteral("Client Name"), 1515),
         text("vClntAdd", QStringLiteral("Client Address"), 1515), hidden("nfkClientClassRec"),
         pickList("sClientClass", QStringLiteral("Client Recommendation"), 1515, "nfkClientClassRec"),
         text("vConDtls", QStringLiteral("Consultant Name and Address"), 1515), hidden("nfkConsClassRec"),
         pickList("sConsClass", QStringLiteral("Consultant Recommendation"), 1515, "nfkConsClassRec"),
         money("nOrigSum", currency, 1515), money("nFinSum", currency, 1515),
         calendar("dProjStdate", QStringLiteral("Started On"), 1515),
         calendar("dProjendate", QStringLiteral("Completed On"), 1515),
         text("nExtDays", QStringLiteral("Days Extended (If Any)"), 1515),
         text("vRemarks", QStringLiteral("Remarks"), 1515)});
    // Days extended and remarks are optional and therefore missing from this list. The start
    // stands before the completion, so with both dates empty the clerk is told of the start first.
    installChecks(s,
                  {QStringLiteral("vProjName"), QStringLiteral("nLocId"), QStringLiteral("cMainCtr"),
                   QStringLiteral("vClntName"), QStringLiteral("vClntAdd"),
                   QStringLiteral("nfkClientClassRec"), QStringLiteral("vConDtls"),
                   QStringLiteral("nfkConsClassRec"), QStringLiteral("nOrigSum"), QStringLiteral("nFinSum"),
                   QStringLiteral("dProjStdate"), QStringLiteral("dProjendate")},
                  [](int, const QString& f, QVariant& v, bool wholeRow) -> std::optional<Refusal> {
                      if (is(f, "vProjName"))
                          return notBlank(v, st::kProject);
                      if (is(f, "CountryName") || is(f, "nLocId"))
                          return notBlank(v, st::kLocation);
                      if (is(f, "cMainCtr"))
                          return yesNo(v, true, st::kMainCtrBlank);
                      if (is(f, "vClntName"))
                          return notBlank(v, st::kClientName);
                      if (is(f, "vClntAdd"))
                          return notBlank(v, st::kClientAdd);
                      if (is(f, "sClientClass") || is(f, "nfkClientClassRec"))
                          return notBlank(v, st::kClientRec);
                      if (is(f, "vConDtls"))
                          return notBlank(v, st::kConsDtls);
                      if (is(f, "sConsClass") || is(f, "nfkConsClassRec"))
                          return notBlank(v, st::kConsRec);
                      // The caption handed over names the amount in the message for one that is
                      // too large; the other two texts are for a blank and for a value not above
                      // 0.
                      if (is(f, "nOrigSum"))
                          return positiveAmount(v, st::kOrigSumCaption, st::kOrigBlank, st::kOrigZero);
                      if (is(f, "nFinSum"))
                          return positiveAmount(v, st::kFinSumCaption, st::kFinBlank, st::kFinZero);
                      if (is(f, "dProjStdate") || is(f, "dProjendate")) {
                          // dateCell judges the value first and its refusal is passed on as it is.
                          if (const auto refusal = dateCell(v))
                              return refusal;
                          // An empty date is let through in the cell, so the clerk can clear one
                          // and go on typing, and is refused when the row is checked. The text
                          // says which of the two dates is missing.
                          if (wholeRow && blank(v))
                              return refuse(is(f, "dProjStdate") ? st::kStartedBlank : st::kCompletedBlank);
                      }
                      return std::nullopt;
                  });
    storeAs(s, {QStringLiteral("nOrigSum"), QStringLiteral("nFinSum")}, numberOrNull);
    // A blank counts as no extension and is stored as 0, not Null. Fractions are kept, so 2.5
    // stays 2.5; the temporary registration's grid stores whole days instead.
    storeAs(s, {QStringLiteral("nExtDays")}, [](const QVariant& v) { return QVariant(reading(v)); });
    storeAs(s, {QStringLiteral("vConDtls"), QStringLiteral("vRemarks")}, naIfBlank);
    storeAs(s, {QStringLiteral("dProjStdate"), QStringLiteral("dProjendate")}, dateOrNull);
    // Asks for both dates again in a rule of its own, separate from the row rule. The start is
    // tried first, and the refusal names the field, so the message belongs to a particular cell.
    s->setTypedRule([s](int row) -> std::optional<TypedRefusal> {
        for (const char* field : {"dProjStdate", "dProjendate"}) {
            if (blank(s->recordset()->valueAt(row, QLatin1String(field))))
                return TypedRefusal{row,
                                    QLatin1String(field),
                                    {},
                                    is(QLatin1String(field), "dProjStdate") ? st::kStartedBlank
                                                                            : st::kCompletedBlank};
        }
        return std::nullopt;
    });
    // A copy is needed because the caller's policy is const and may serve other sections, which
    // must not get this refusal.
    SectionPolicy own = policy;
    own.grid.menuRefusal = [s]() -> std::optional<Refusal> {
        // The type is read from the section's key each time the menu asks, not when the grid is
        // built. One grid can therefore serve applications of different types in turn. An upgrade
        // has no refusal; another type gets the text that firm experience is for upgrading.
        const qint64 type = s->key().applTypeId;
        if (appltype::isUpgrade(type))
            return std::nullopt;
        return refuse(st::kUpgradingOnly);
    };
    s->setCodeCell(QStringLiteral("CountryName"), codelists::countries(), policy, st::kCountryList,
                   st::kNameTitle);
    // Both recommendations choose from the same list of classes, but they are separate cells with
    // their own ids.
    for (const QString& f : {QStringLiteral("sClientClass"), QStringLiteral("sConsClass")})
        s->setCodeCell(f, codelists::activeClasses(), policy, st::kSelectClass, st::kDescriptionTitle);
    if (policy.pickLists) {
        for (const QString& f : {QStringLiteral("dProjStdate"), QStringLiteral("dProjendate")})
            s->model()->setPicker(f, calendarPicker());
    }
    // The long captions break at blanks to show whole at the given widths.
    s->view()->setWrappedHeader();
    // Takes `own` and not `policy`; with the latter the menu refusal set above would have no
    // effect.
    s->applyPolicy(own);
    return s;
}

// ---- the project and staff of a temporary registration

DetailGridSection* makeTempPartySection(Connection& connection, QWidget* parent, PartyKind kind,
                                        const SectionPolicy& policy)
{
    namespace tt = tempsectiontext;
    // Financiers, consultants and other contractors share one table and this one maker. The first
    // two are typed in by name; another contractor is picked by registration number, which brings
    // the name along. `other` marks that difference throughout.
    const bool other = kind == PartyKind::OtherContractor;
    // The last branch takes whatever is neither financier nor consultant, so a further PartyKind
    // would land among the other contractors here and in the texts below until it gets a branch.
    const QString grid = kind == PartyKind::Financier    ? QStringLiteral("dgdFinancers")
                         : kind == PartyKind::Consultant ? QStringLiteral("dgdConsultant")
                                                         : QStringLiteral("dgdOthCont");
    auto* s = new DetailGridSection(connection, DetailTable::TempParties, grid, parent);
    s->view()->setToolTip(kind == PartyKind::Financier ? QStringLiteral("Financier Details")
                          : kind == PartyKind::Consultant
                              ? QStringLiteral("Consultant Details")
                              : QStringLiteral("Other Contractors on the project details"));
    // The number of the enumerator is what the table holds in nSourceTag. Reordering PartyKind
    // would make the grids show each other's stored rows, so its values must stay fixed.
    s->setExtraQuery({{}, {}, QStringLiteral("t.nSourceTag = ?"), {int(kind)}});
    // Shown for other contractors alone and hidden for the rest. There is no id field behind the
    // button: the registration number is itself the value stored.
    Column regNo{QStringLiteral("vCtrRegNo"),
                 QStringLiteral("Registration No."),
                 1600,
                 !other,
                 false,
                 {},
                 other ? Button::PickList : Button::None,
                 {}};
    Column name = text("vSourceName",
                       kind == PartyKind::Financier    ? QStringLiteral("Financier")
                       : kind == PartyKind::Consultant ? QStringLiteral("Consultant")
                                                       : QStringLiteral("Other Contractor"),
                       other ? 2600 : 4000);
    // The name of another contractor comes from the picked row, so it cannot be typed; a name that
    // differs from its number's contractor is kept out this way. Financiers and consultants type
    // theirs.
    name.readOnly = other;
    s->model()->setDetailColumns({hidden("npSno"), hidden("nSourceTag"), regNo, name});
    // Two sets of texts are kept, one for an emptied cell and one for an incomplete row. For
    // another contractor the cell text concerns the number and the row text the name, matching
    // what the two rules below test first.
    const QString cellText = kind == PartyKind::Financier    ? tt::kFinancierCell
                             : kind == PartyKind::Consultant ? tt::kConsultantCell
                                                             : tt::kOtherRegNoCell;
    const QString rowText = kind == PartyKind::Financier    ? tt::kFinancierRow
                            : kind == PartyKind::Consultant ? tt::kConsultantRow
                                                            : tt::kOtherNameRow;
    s->model()->setCellRule([other, cellText](int, const QString& f, QVariant& v) -> std::optional<Refusal> {
        // Just the cell the clerk fills is tested: the number for another contractor, the name
        // otherwise.
        if (is(f, other ? "vCtrRegNo" : "vSourceName") && blank(v))
            return refuse(cellText);
        return std::nullopt;
    });
    // The name is asked for in all three grids, the number for another contractor alone. A
    // financier's or consultant's number column is hidden, so demanding it would block the row.
    s->model()->setRowRule([s, other, rowText](int row) -> std::optional<Refusal> {
        const Recordset* rs = s->recordset();
        if (blank(rs->valueAt(row, QStringLiteral("vSourceName"))))
            return refuse(rowText);
        if (other && blank(rs->valueAt(row, QStringLiteral("vCtrRegNo"))))
            return refuse(tt::kOtherRegNoRow);
        return std::nullopt;
    });
    // An emptied name or number is stored as Null, not as an empty text, and blanks around a value
    // are removed.
    storeAs(s, {QStringLiteral("vSourceName"), QStringLiteral("vCtrRegNo")},
            [](const QVariant& v) { return blank(v) ? QVariant() : QVariant(v.toString().trimmed()); });
    // The tag must be written with a new row, since the filter above selects by it; a row without
    // it would not appear in its own grid when read again.
    QVariantMap inserted{{QStringLiteral("nSourceTag"), int(kind)}};
    if (other) {
        s->setUntouched({QStringLiteral("nSourceTag")});
    } else {
        // The hidden number of a financier or consultant gets a fixed text when the row is
        // inserted and is then listed as untouched, so these grids do not edit it.
        s->setUntouched({QStringLiteral("nSourceTag"), QStringLiteral("vCtrRegNo")});
        inserted.insert(QStringLiteral("vCtrRegNo"), tt::kNotAvailable);
    }
    s->setInsertValues(inserted);
    if (other && policy.pickLists) {
        // The number and the name of the contractor picked, together; a cancelled list changes
        // nothing.
        s->model()->setPicker(
            QStringLiteral("vCtrRegNo"),
            [](const EditableDetailGrid::PickRequest& request) -> std::optional<EditableDetailGrid::Pick> {
                // SetupLOV prepares the list and ShowLOVRow shows it, so the two calls belong
                // together in this sequence. The query gives number and name in that order, and
                // the code below reads them by position.
                SetupLOV(QStringLiteral("SELECT vpRegNoId, vCtrName FROM regContractors WHERE bActive = 1 "
                                        "ORDER BY vpRegNoId"),
                         tt::kContractorList, tt::kRegNoTitle, st::kNameTitle, 2000, 2500, 2, 1);
                const std::optional<QStringList> row = ShowLOVRow(request.owner);
                // Returns no pick if the list was cancelled, the row has fewer than two columns or
                // the number is empty. The size has to be tested before at(0) and at(1) are read.
                if (!row || row->size() < 2 || row->at(0).trimmed().isEmpty())
                    return std::nullopt;
                // The number goes into the cell and the name into vSourceName in the same pick.
                // This is how the read-only name gets its value, and it keeps the two in step.
                return EditableDetailGrid::Pick{
                    {}, row->at(0).trimmed(), {{QStringLiteral("vSourceName"), row->at(1).trimmed()}}};
            });
    }
    s->applyPolicy(policy);
    return s;
}

DetailGridSection* makeTempStaffSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    namespace tt = tempsectiontext;
    auto* s = new DetailGridSection(connection, DetailTable::TempStaff, QStringLiteral("dgdPersonnelAssess"),
                                    parent);
    s->view()->setToolTip(QStringLiteral("Staff Requirement Details"));
    s->setExtraQuery(
        {{QStringLiteral("q.vProf_Qualify_Name"), QStringLiteral("c.CountryName")},
         QStringLiteral("LEFT JOIN regProfessional_Qualif q ON q.npProf_Qualify_Code = t.nfkQualifId "
                        "LEFT JOIN Country c ON c.CountryCode = t.nfkCountryId"),
         {},
         {}});
    // The captions of this grid carry their own line breaks, so it does not ask for a wrapped
    // header as the staff grid of the other applications does.
    Column years = plainNumber("nNoyrs", QStringLiteral("No.of Yrs.with\n the Company"), 1500);
    s->model()->setDetailColumns(
        {text("vStaffName", QStringLiteral("Name"), 1800), hidden("nfkQualifId"),
         pickList("vProf_Qualify_Name", QStringLiteral("Academic Qualification"), 1800, "nfkQualifId"),
         hidden("nfkCountryId"), pickList("CountryName", QStringLiteral("Nationality"), 1300, "nfkCountryId"),
         text("vPosition", QStringLiteral("Status/Position in the\nProject"), 1800),
         plainNumber("nTotExp", QStringLiteral("Total Work\nExperience"), 1100), years,
         text("cPermanent", QStringLiteral("Permanent(Y/N)"), 1500),
         text("vRemarks", QStringLiteral("Remarks"), 1800), hidden("npSno")});
    // Position is free text here and has no id, unlike in makeStaffSection, so it appears under
    // one name. The remarks are optional.
    installChecks(s,
                  {QStringLiteral("vStaffName"), QStringLiteral("nfkQualifId"),
                   QStringLiteral("nfkCountryId"), QStringLiteral("vPosition"), QStringLiteral("nTotExp"),
                   QStringLiteral("nNoyrs"), QStringLiteral("cPermanent")},
                  [](int, const QString& f, QVariant& v, bool) -> std::optional<Refusal> {
                      if (is(f, "vStaffName"))
                          return notBlank(v, tt::kStaffName);
                      if (is(f, "vProf_Qualify_Name") || is(f, "nfkQualifId"))
                          return notBlank(v, tt::kStaffQualification);
                      if (is(f, "CountryName") || is(f, "nfkCountryId"))
                          return notBlank(v, tt::kStaffNationality);
                      if (is(f, "vPosition"))
                          return notBlank(v, tt::kStaffPosition);
                      // The same text serves a blank and a zero. Here 0 is refused in the cell
                      // already, and there is no upper limit of 99 years.
                      if (is(f, "nTotExp"))
                          return positive(v, tt::kStaffTotExp, tt::kStaffTotExp);
                      if (is(f, "nNoyrs"))
                          return positive(v, tt::kStaffYears, tt::kStaffYears);
                      if (is(f, "cPermanent"))
                          return yesNo(v, true, tt::kStaffPermanentBlank, tt::kStaffYesNo);
                      return std::nullopt;
                  });
    storeAs(s, {QStringLiteral("nTotExp"), QStringLiteral("nNoyrs")}, numberOrNull);
    // Trims what is stored without changing its case, so a permanent flag typed as " y" is stored
    // as "y".
    storeAs(s, {QStringLiteral("vStaffName"), QStringLiteral("vPosition"), QStringLiteral("cPermanent")},
            trimmedText);
    storeAs(s, {QStringLiteral("vRemarks")}, naIfNull);
    s->setCodeCell(QStringLiteral("CountryName"), codelists::countries(), policy, st::kCountryList,
                   st::kNameTitle);
    s->setCodeCell(QStringLiteral("vProf_Qualify_Name"), codelists::qualifications(), policy,
                   st::kQualificationList, st::kNameTitle);
    s->applyPolicy(policy);
    return s;
}

// ---- the equipment and firm experience of a temporary registration

DetailGridSection* makeTempEquipmentSection(Connection& connection, QWidget* parent,
                                            const SectionPolicy& policy, std::function<QVariant()> group)
{
    namespace tt = tempsectiontext;
    // `group` tells which group of items the equipment list offers. It is called when the list's
    // query needs its value and not here, so the list follows a choice the clerk makes later; what
    // it captures must live as long as the section. Without a function the value is Null, and as
    // nothing equals Null in SQL the list is then empty.
    auto* s =
        new DetailGridSection(connection, DetailTable::TempEquipment, QStringLiteral("dgdEqpDet"), parent);
    s->view()->setToolTip(QStringLiteral("Equipment Details"));
    s->setExtraQuery({{QStringLiteral("d.vCritDetlDesc")},
                      QStringLiteral("LEFT JOIN regCritGrpDtl d ON d.npCritDtlID = t.nfkEqpId"),
                      {},
                      {}});
    Column item = pickList("vCritDetlDesc", QStringLiteral("Name of Equipment"), 2700, "nfkEqpId");
    // The name can be changed through the list and not by typing, so the description and nfkEqpId
    // stay a matching pair.
    item.readOnly = true;
    // These three stay hidden; the shorter captions replace the field names that hidden() puts in.
    Column eqpId = hidden("nfkEqpId");
    eqpId.caption = QStringLiteral("EqpId");
    Column ctrId = hidden("npctrid");
    ctrId.caption = QStringLiteral("CtrId");
    Column sno = hidden("npSno");
    sno.caption = QStringLiteral("Sno");
    s->model()->setDetailColumns({item, text("vEqpType", QStringLiteral("Type/Make"), 1500),
                                  text("vEqpModel", QStringLiteral("Model"), 1300),
                                  calendar("dEqpm_date", QStringLiteral("Manufacture Date"), 1500),
                                  text("vEqpregNo", QStringLiteral("Registartion No."), 1600),
                                  text("cOwned", QStringLiteral("Owned(Y/N)"), 1000),
                                  text("vRemarks", QStringLiteral("Remarks"), 2500), eqpId, ctrId, sno});
    // The date of manufacture is not in the list, so a row may go without one.
    installChecks(s,
                  {QStringLiteral("nfkEqpId"), QStringLiteral("vEqpType"), QStringLiteral("vEqpModel"),
                   QStringLiteral("vEqpregNo"), QStringLiteral("cOwned")},
                  [](int, const QString& f, QVariant& v, bool) -> std::optional<Refusal> {
                      if (is(f, "vCritDetlDesc") || is(f, "nfkEqpId"))
                          return notBlank(v, tt::kEquipment);
                      if (is(f, "vEqpType"))
                          return notBlank(v, tt::kEquipMake);
                      if (is(f, "vEqpModel"))
                          return notBlank(v, tt::kEquipModel);
                      if (is(f, "vEqpregNo"))
                          return notBlank(v, tt::kEquipRegNo);
                      if (is(f, "cOwned"))
                          return yesNo(v, true, tt::kEquipOwnedBlank, tt::kEquipOwnedYesNo);
                      // Reached when a date is typed or picked into the cell; the row check does
                      // not ask for this field.
                      if (is(f, "dEqpm_date"))
                          return dateCell(v);
                      return std::nullopt;
                  });
    storeAs(s,
            {QStringLiteral("vEqpType"), QStringLiteral("vEqpModel"), QStringLiteral("vEqpregNo"),
             QStringLiteral("cOwned")},
            trimmedText);
    // Null becomes "NA", but remarks that the clerk emptied stay empty, unlike in
    // makeEquipmentSection.
    storeAs(s, {QStringLiteral("vRemarks")}, naIfNull);
    storeAs(s, {QStringLiteral("dEqpm_date")}, dateOrNull);
    // The items of the chosen group, every location's, by name.
    s->setCodeCell(QStringLiteral("vCritDetlDesc"),
                   {QStringLiteral("SELECT vCritDetlDesc, npCritDtlID FROM regCritGrpDtl "
                                   "WHERE nfkCritGrpId = ? ORDER BY vCritDetlDesc, npCritDtlID"),
                    [group] { return QVariantList{group ? group() : QVariant()}; }},
                   policy, st::kDetailList, st::kNameTitle);
    if (policy.pickLists)
        s->model()->setPicker(QStringLiteral("dEqpm_date"), calendarPicker());
    s->applyPolicy(policy);
    return s;
}

DetailGridSection* makeTempFirmExpSection(Connection& connection, QWidget* parent,
                                          const SectionPolicy& policy)
{
    namespace tt = tempsectiontext;
    auto* s =
        new DetailGridSection(connection, DetailTable::TempFirmExp, QStringLiteral("dgdFirmExp"), parent);
    s->view()->setToolTip(QStringLiteral("Firm Experience Details"));
    s->setExtraQuery({{QStringLiteral("b.CountryName")},
                      QStringLiteral("LEFT JOIN Country b ON b.CountryCode = t.nfkLocCode"),
                      {},
                      {}});
    // Must be read before the lambda below, which refers to this variable and does not copy it.
    // The lambda is used for the two amount columns of this function and must not be kept beyond
    // it.
    const QString currency = localCurrencyCode(connection);
    const auto sum = [&currency](const char* field, const QString& caption, int twips) {
        Column c = money(field, currency, twips);
        // Replaces the caption that money() gave. With a caption "Sum" and a code "ABC" the
        // heading reads "Sum(ABC)"; without a code it is the caption alone, with no empty
        // brackets.
        c.caption = currency.isEmpty() ? caption : caption + QLatin1Char('(') + currency + QLatin1Char(')');
        return c;
    };
    Column locCode = hidden("nfkLocCode");
    locCode.caption = QStringLiteral("LocCode");
    Column sno = hidden("npProjSno");
    sno.caption = QStringLiteral("Sno");
    s->model()->setDetailColumns({text("vProjName", QStringLiteral("Project Name"), 2115), locCode,
                                  pickList("CountryName", QStringLiteral("Location"), 1995, "nfkLocCode"),
                                  text("cMainctr", QStringLiteral("Main Contractor (Y/N)"), 1275),
                                  text("vClntName", QStringLiteral("Client Name"), 1920),
                                  text("vClntAdd", QStringLiteral("Client Address"), 2250),
                                  text("vConDtls", QStringLiteral("Consultant Name & Address"), 2430),
                                  sum("nOrigSum", st::kOrigSumCaption, 1425),
                                  sum("nFinSum", st::kFinSumCaption, 1170),
                                  calendar("dProjStDate", QStringLiteral("Started On"), 1740),
                                  calendar("dProjEnDate", QStringLiteral("Completed On"), 1740),
                                  plainNumber("nExtDays", QStringLiteral("Days Extended"), 915),
                                  text("vRemarks", QStringLiteral("Remarks"), 1740), sno});
    // The start is checked before the completion, whose check reads the start from the recordset.
    // A row without a start is thus refused for that before the two dates are compared.
    // Consultant, days extended and remarks are optional.
    installChecks(s,
                  {QStringLiteral("vProjName"), QStringLiteral("nfkLocCode"), QStringLiteral("cMainctr"),
                   QStringLiteral("vClntName"), QStringLiteral("vClntAdd"), QStringLiteral("nOrigSum"),
                   QStringLiteral("nFinSum"), QStringLiteral("dProjStDate"), QStringLiteral("dProjEnDate")},
                  [s](int row, const QString& f, QVariant& v, bool wholeRow) -> std::optional<Refusal> {
                      if (is(f, "vProjName"))
                          return notBlank(v, tt::kExpProject);
                      if (is(f, "CountryName") || is(f, "nfkLocCode"))
                          return notBlank(v, tt::kExpLocation);
                      // One text covers both the blank and a letter other than Y or N.
                      if (is(f, "cMainctr"))
                          return yesNo(v, true, tt::kExpMainCtr, tt::kExpMainCtr);
                      if (is(f, "vClntName"))
                          return notBlank(v, tt::kExpClientName);
                      if (is(f, "vClntAdd"))
                          return notBlank(v, tt::kExpClientAdd);
                      if (is(f, "nOrigSum"))
                          return positiveAmount(v, st::kOrigSumCaption, tt::kExpOrigSum, tt::kExpOrigSum);
                      if (is(f, "nFinSum"))
                          return positiveAmount(v, st::kFinSumCaption, tt::kExpFinSum, tt::kExpFinSum);
                      if (is(f, "dProjStDate") || is(f, "dProjEnDate")) {
                          // Has to come before the comparison below, which takes the value with
                          // toDate().
                          if (const auto refusal = dateCell(v))
                              return refusal;
                          const bool start = is(f, "dProjStDate");
                          // A blank date is refused in the cell as well as in the row; the firm
                          // experience grid of the other applications lets the cell pass and
                          // refuses the row.
                          if (blank(v))
                              return refuse(start ? tt::kExpStartBlank : tt::kExpEndBlank);
                          // A changed start is not compared with a completion already entered. The
                          // row check catches that case, because it runs the completion's check
                          // against the start then in the row.
                          if (start)
                              return std::nullopt;
                          // The completion after the start, compared only when the start is a date.
                          bool readable = true;
                          const std::optional<QDate> from = CellValueDate(
                              s->recordset()->valueAt(row, QStringLiteral("dProjStDate")), &readable);
                          // The completion must be later than the start: with a start on 10 March,
                          // 10 March is refused and 11 March passes. The cell and the row have
                          // different texts for it.
                          if (from && v.toDate() <= *from)
                              return refuse(wholeRow ? tt::kExpEndRow : tt::kExpEndCell);
                      }
                      return std::nullopt;
                  });
    storeAs(s,
            {QStringLiteral("vProjName"), QStringLiteral("cMainctr"), QStringLiteral("vClntName"),
             QStringLiteral("vClntAdd")},
            trimmedText);
    // An untouched consultant or remarks cell that holds Null is stored as "NA"; an emptied one
    // stays empty.
    storeAs(s, {QStringLiteral("vConDtls"), QStringLiteral("vRemarks")}, naIfNull);
    storeAs(s, {QStringLiteral("nOrigSum"), QStringLiteral("nFinSum")}, numberOrNull);
    // Whole days as the text reads (Null and no number: 0); the value is always bound.
    storeAs(s, {QStringLiteral("nExtDays")}, [](const QVariant& v) { return QVariant(qint64(reading(v))); });
    storeAs(s, {QStringLiteral("dProjStDate"), QStringLiteral("dProjEnDate")}, dateOrNull);
    s->setCodeCell(QStringLiteral("CountryName"), codelists::countries(), policy, st::kCountryList,
                   st::kNameTitle);
    // The calendars follow the same policy switch as the pick lists; without it the dates have to
    // be typed.
    if (policy.pickLists) {
        for (const QString& f : {QStringLiteral("dProjStDate"), QStringLiteral("dProjEnDate")})
            s->model()->setPicker(f, calendarPicker());
    }
    s->applyPolicy(policy);
    return s;
}

} // namespace vek
