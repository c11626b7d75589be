#pragma once

#include "AppDetailTables.h"
#include "ApplicantDetailsStore.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditableDetailGrid.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vek {

// Texts of the company-profile grids.
namespace sectiontext {
inline const QString kCheckTitle = detailgridtext::kCheckTitle;
inline const QString kBankNameBlank = QStringLiteral("Bank Name cannot be blank");
inline const QString kBankAdd1Blank = QStringLiteral("Bank Address1 cannot be blank");
inline const QString kLocationBlank = QStringLiteral("Location Name cannot be blank");
inline const QString kLocAdd1Blank = QStringLiteral("Location Address1 cannot be blank");
inline const QString kRegionTwice = QStringLiteral("A place of business in this region is already entered");
inline const QString kQualification = QStringLiteral("Select proper qualification");
inline const QString kCountry = QStringLiteral("Select proper Country");
inline const QString kSharesCell = QStringLiteral("% of Shares should be greater than or equal to zero");
inline const QString kSharesRow = QStringLiteral("% of Shares should be greaterthan or equal to zero");
inline const QString kTechDir = QStringLiteral("Technical Director should be Y/N");
// The limits of the shareholders grid: %1 is a number of shares, %2 the firm's total; %1 of
// kSharesPastAll is the percentage the rows would add up to.
inline const QString kSharesAboveTotal =
    QStringLiteral("No.Of Shares %1 is more than the Total Share %2: a shareholder cannot hold more "
                   "than all the shares");
inline const QString kSharesAboveAll = QStringLiteral("% Shares cannot be more than 100");
inline const QString kSharesPastAll =
    QStringLiteral("The % Shares of the shareholders would add up to %1 %: together they cannot hold "
                   "more than 100 %");
inline const QString kRegionList = QStringLiteral("Select the Region");
inline const QString kQualificationList = QStringLiteral("Qualification");
inline const QString kCountryList = QStringLiteral("Country");
inline const QString kNameTitle = QStringLiteral("Name");
inline const QString kNoAddress = QStringLiteral("NA");
// The technical-director notice.
inline QString techDirNotice(const QString& surname, const QString& firm)
{
    return QStringLiteral("Share Holder/Partner ") + surname +
           QStringLiteral("\r\nis a Technical Director of \r\n") + firm;
}
// Texts of the finance, office, staff, equipment, referee, seminar and firm-experience grids.
inline const QString kYearBlank = QStringLiteral("Fiscal Year cannot be blank");
inline const QString kYearFormat = QStringLiteral("Enter Fiscal Year in YYYY Format");
inline const QString kTurnoverBlank = QStringLiteral("Turn over for the specified year cannot be blank");
inline const QString kAssetName = QStringLiteral("Name of the Asset cannot be blank");
inline const QString kAssetValue = QStringLiteral("Fixed Asset value cannot be blank");
inline const QString kAssetDocs = QStringLiteral("Documents Attached cannot be blank");
inline const QString kAmountCaption = QStringLiteral("Amount"); // without a local currency
// The contract sums, as the amount limit names them.
inline const QString kOrigSumCaption = QStringLiteral("Original Contract Sum");
inline const QString kFinSumCaption = QStringLiteral("Final Contract Sum");
inline const QString kEstablishment = QStringLiteral("Establishment cannot be blank");
inline const QString kEstablishmentTwice = QStringLiteral("This establishment is already entered");
inline const QString kSizeBlank = QStringLiteral("Size of Office and Services cannot be blank");
inline const QString kSizeZero = QStringLiteral("Size of Office and Service should be greater than zero");
inline const QString kRoomsBlank = QStringLiteral("No. of rooms of Office and Services cannot be blank");
inline const QString kRoomsZero =
    QStringLiteral("No. of rooms of Office and Service should be greater than zero");
inline const QString kDetailList = QStringLiteral("Detail");
inline const QString kStaffName = QStringLiteral("Staff Name cannot be blank");
inline const QString kNationality = QStringLiteral("Nationality cannot be blank");
inline const QString kAcademic = QStringLiteral("Academic Qualification cannot be blank");
inline const QString kPosition = QStringLiteral("Position in the Company cannot be blank");
inline const QString kTotExpBlank = QStringLiteral("Total Work Experience cannot be blank");
inline const QString kTotExpNegative =
    QStringLiteral("Total work experience should be greater than or equal to zero");
inline const QString kTotExpZero = QStringLiteral("Total work experience should be greater than zero");
inline const QString kTotExpDigits = QStringLiteral("Total work experience can be only 2 digit");
inline const QString kYrsBlank = QStringLiteral("No. of years with the company cannot be blank");
inline const QString kYrsNegative =
    QStringLiteral("No. of years with the company should be greater than or equal to zero");
inline const QString kYrsZero = QStringLiteral("No. of years with the company should be greater than zero");
inline const QString kYrsDigits = QStringLiteral("No.of yrs with the company can be only 2 digit");
inline const QString kProfReg = QStringLiteral("Prof. Registration No. cannot be blank");
inline const QString kPermanentBlank = QStringLiteral("Staff Permanent cannot be blank");
inline const QString kYesNo = QStringLiteral("Please enter only Y/N");
inline const QString kStaffList = QStringLiteral("Staff");
inline const QString kEquipName = QStringLiteral("Equipment Name cannot be blank");
inline const QString kTypeMake = QStringLiteral("Type/Make cannot be blank");
inline const QString kModel = QStringLiteral("Equipment Model cannot be blank");
inline const QString kRegNo = QStringLiteral("Registration Number cannot be blank");
inline const QString kQtyBlank = QStringLiteral("Quantity cannot be blank");
inline const QString kQtyZero = QStringLiteral("Quantity should be greater than zero");
inline const QString kOwnedBlank = QStringLiteral("Owned cannot be blank");
inline const QString kGearName = QStringLiteral("Safety Gear Name cannot be blank");
inline const QString kGearList = QStringLiteral("Safety Gear");
inline const QString kDateOnly = QStringLiteral("Enter the date as DD/MM/YYYY or choose it with the button");
inline const QString kRefName = QStringLiteral("Name cannot be blank");
inline const QString kRefRegNo = QStringLiteral("Registration Number cannot be blank");
inline const QString kRefAdd = QStringLiteral("Postal Address cannot be blank");
inline const QString kRefClass = QStringLiteral("Class Recommended cannot be blank");
inline const QString kClassList = QStringLiteral("Class");
inline const QString kThemeBlank = QStringLiteral("Theme of Seminar cannot be blank");
inline const QString kSemYearBlank = QStringLiteral("Year cannot be blank");
inline const QString kSemYearFormat = QStringLiteral("Please enter year in YYYY format");
inline const QString kOrganisers = QStringLiteral("Organisers of the Seminar cannot be blank");
inline const QString kProject = QStringLiteral("Project Name cannot be blank");
inline const QString kLocation = QStringLiteral("Location cannot be blank");
inline const QString kMainCtrBlank = QStringLiteral("Main Contractor cannot be blank");
inline const QString kClientName = QStringLiteral("Client Name cannot be blank");
inline const QString kClientAdd = QStringLiteral("Client Address cannot be blank");
inline const QString kClientRec = QStringLiteral("Client Recommendation cannot be empty");
inline const QString kConsDtls = QStringLiteral("Consultant details cannot be empty");
inline const QString kConsRec = QStringLiteral("Consultant Recommendation cannot be empty");
inline const QString kOrigBlank = QStringLiteral("Original Contract Sum cannot be blank");
inline const QString kOrigZero = QStringLiteral("Original Contract Sum should be greater than zero");
inline const QString kFinBlank = QStringLiteral("Final Contract Sum cannot be blank");
inline const QString kFinZero = QStringLiteral("Final Contract Sum should be greater than zero");
inline const QString kStartedBlank = QStringLiteral("Started On cannot be blank");
inline const QString kCompletedBlank = QStringLiteral("Completed On cannot be blank");
inline const QString kUpgradingOnly =
    QStringLiteral("Firm Experience Details only for Upgrading Application");
inline const QString kSelectClass = QStringLiteral("Select Class");
inline const QString kDescriptionTitle = QStringLiteral("Description");
// The empty lists of codes made in the Masters menu.
inline const QString kNoRegions =
    QStringLiteral("There is nothing to choose yet: the regions are made in Masters, Region, each under "
                   "its country (Masters, Country).");
inline const QString kNoCountries =
    QStringLiteral("There is nothing to choose yet: the countries are made in Masters, Country.");
inline const QString kNoQualifications =
    QStringLiteral("There is nothing to choose yet: the qualifications are made in Masters, Qualification "
                   "Master.");
// An empty list of criteria items (`what`, plural) of the criteria group named `group`.
inline QString noItems(const QString& what, const QString& group)
{
    return QStringLiteral("There is nothing to choose yet: the %1 are the items of the criteria group \"%2\" "
                          "for the applicant's contractor type, made in Criteria Group Details (Masters, "
                          "Criteria).")
        .arg(what, group);
}
// A typed code that its list does not hold.
inline QString notInList(const QString& typed)
{
    return QStringLiteral("\"%1\" is not in the list of this column.").arg(typed);
}
// Where a refused typed row stands, after the refusal's own text.
inline QString refusedAt(const QString& text, const QString& tab, const QString& grid, int row,
                         const QString& column)
{
    return text + QStringLiteral("\r\nTab \"%1\", grid \"%2\", row %3, column \"%4\". Nothing was saved.")
                      .arg(tab, grid)
                      .arg(row)
                      .arg(column);
}
} // namespace sectiontext

// The list a coded cell offers: a query giving the description first and the id second, in the
// list's order, and the values bound to its placeholders when it runs; and, for a list of another
// window's data, what the window says while it is empty (where its rows are made).
struct CodeList
{
    QString query;
    std::function<QVariantList()> values;
    std::function<QString()> emptyHint;
};

// The lists the coded cells of the detail grids offer.
namespace codelists {
CodeList regions();
CodeList countries();
// The qualifications, every location's.
CodeList qualifications();
CodeList activeClasses();
// The criteria items of `group` for the contractor main type `mainType` gives (an item without a
// type belongs to every one), every location's. While the list is empty it names the group, by its
// name, and the window where its items are made.
CodeList items(int group, std::function<QVariant()> mainType);
} // namespace codelists

namespace sections {
// Whether a cell's value is empty or blanks only.
bool blank(const QVariant& v);
// A refusal of a cell or row of the detail grids, under their check title.
std::optional<Refusal> refuse(const QString& text);
// A date typed into a cell: its date (none for a blank text), or refused with kDateOnly.
std::optional<Refusal> dateCell(QVariant& v);
} // namespace sections

// What a window wants of a detail section: the checks, the pick lists and the row menu on or off,
// the menu's and the lists' messages (the grid policy), and where the key of its rows comes from.
struct SectionPolicy
{
    bool checks = true;
    bool pickLists = true;
    EditableDetailGrid::Policy grid;
    // The application's contractor main type (regProcessing.nTypeId; null when unknown), which
    // scopes the criteria-item pick lists.
    std::function<QVariant()> mainType;
    // The table the section reads and writes (empty: the section's own; the temporary
    // registration takes its variants of the bankers and shareholders).
    std::optional<DetailTable> table;
    // The grid's columns and tool tip (empty: the section's own), and fields whose columns the
    // window leaves out.
    QList<EditableDetailGrid::Column> columns;
    QStringList withoutColumns;
    QString toolTip;
    // Appended to every check message of the section (it names the grid).
    QString place;
    // Blank address lines are stored as "NA" (off: stored as typed, trimmed).
    bool blankAddressAsNA = true;
    // The row check repeats every cell check of the row (on: a banker's blank name too).
    bool rowChecksEveryCell = false;
    // % Shares must be above 0 (off: not below 0), and its message (empty: the section's own).
    bool sharesAboveZero = false;
    QString sharesRefusal;
    // How the row menu's Delete reaches a stored row (empty: the section's own).
    std::optional<GridModel::DeleteKind> deleteKind;
    // Coded cells are typed rather than picked: no button cells at all, and a typed description
    // becomes its id within the list the cell would offer when the window's Save resolves the
    // section (resolveTypedSections).
    bool typedCodes = false;
};

// A typed row that Save refuses: the row, the column's field and caption, and the refusal's text.
struct TypedRefusal
{
    int row = -1;
    QString field;
    QString column;
    QString text;
};

// One detail grid of an application over one detail table: its rows (a Recordset read by the
// application's key in serial order), its row model and view, and the changes a save writes. The
// row menu deletes a stored row at once, by its serial (a table without serials: by its stored
// item), in its own transaction, unless the section's delete kind waits for Save.
class DetailGridSection : public QObject
{
    Q_OBJECT
public:
    using KeySource = std::function<AppDetailKey()>;

    DetailGridSection(Connection& connection, DetailTable table, const QString& gridName, QWidget* parent);
    ~DetailGridSection() override;

    DetailTable table() const { return m_table; }
    Recordset* recordset() const { return m_rs.get(); }
    EditableDetailGrid* model() const { return m_model; }
    DetailGridView* view() const { return m_view; }

    // The columns read beside the table's own (descriptions by outer join).
    void setExtraQuery(const DetailQuery& query) { m_extra = query; }
    void setKeySource(KeySource source) { m_key = std::move(source); }
    // The key of the application the section shows (none without a key source).
    AppDetailKey key() const { return m_key ? m_key() : AppDetailKey(); }
    // Blank values of these fields are written as this text (the banker's address lines).
    void setBlankAs(const QStringList& fields, const QString& text);
    // How a field's value is written: the rule turns the grid's value into the stored one (a typed
    // number into its reading, a blank remark into "NA"). Rules run whether or not checks are on.
    using StoreRule = std::function<QVariant(const QVariant& value)>;
    void setStoreRule(const QString& field, StoreRule rule);
    // Columns the section never writes (what an inspection records in the same rows).
    void setUntouched(const QStringList& fields) { m_untouched = fields; }
    // Values a new row is inserted with, beyond what the grid holds.
    void setInsertValues(const QVariantMap& values) { m_insertValues = values; }

    // Applies a window's policy: the grid's policy and checks, the delete kind, tool tip and
    // columns it gives, and typed codes. The grid's captions then read whole (a wrapped header,
    // columns widened to their captions' longest words).
    void applyPolicy(const SectionPolicy& policy);
    // A coded cell: `field` shows the description of the id in the column's id field, from `list`.
    // With pick lists on, the cell's button opens `list`; with typed codes on, Save resolves the
    // typed text within it.
    void setCodeCell(const QString& field, const CodeList& list, const SectionPolicy& policy,
                     const QString& caption, const QString& title, int widthTwips = 2500);
    // A cell rule that holds whether or not the window's checks are on: a limit no value may pass
    // (no one holds more than all the shares). It runs as every typed value is written.
    void setLimitRule(EditableDetailGrid::CellRule rule);
    // What a typed row must hold beyond its codes (a project's dates, an item once): the rule
    // answers for a new or changed row after its codes were resolved.
    using TypedRule = std::function<std::optional<TypedRefusal>(int row)>;
    void setTypedRule(TypedRule rule) { m_typedRule = std::move(rule); }
    // With typed codes: for every new or changed row, each coded cell whose text changed gets the
    // id of that text (trimmed, any case; blank: none) within its list (one read of each list
    // needed); then the typed rule runs. (A typed date cell is read, or refused, as it is typed.) The first
    // refused row comes back (nothing else is checked after it); nullopt when all pass or on an error
    // (`error` set). Without typed codes nothing is done.
    std::optional<TypedRefusal> resolveTypedCodes(DbError* error = nullptr);

    // Reads the rows of `key` (none for an invalid key); pending changes are dropped.
    bool load(const AppDetailKey& key, DbError* error = nullptr);
    // Shows no rows, without a read (pending changes dropped): for a grid whose rows of `key` are
    // read later. A requery reads them.
    void clearRows(const AppDetailKey& key);
    // Loads each of `sections` as load() does, with one read: they show one table, each the rows
    // whose `field` holds the one value its extra query binds ("t.field = ?", alike otherwise).
    static bool loadTogether(const QList<DetailGridSection*>& sections, const QString& field,
                             const AppDetailKey& key, DbError* error = nullptr);
    // The rows as the section read them, for a delete of the file that checks them (not known while
    // the rows of the key are not read: clearRows).
    DetailAsRead asRead() const;
    // The new, changed and deleted rows as the detail tables take them.
    // A changed or deleted row carries the columns it was read with (DetailRow::read), those the
    // section never writes left out.
    DetailChanges changes() const;
    bool hasChanges() const { return m_rs->hasChanges(); }
    // A stored row (by its row in the grid) as the grid read it, without the columns the section
    // never writes: what a delete of it compares.
    RowAsRead rowAsRead(int row) const { return RowAsRead::of(readOf(m_rs->originalRow(row))); }

private:
    Connection& m_cn;
    DetailTable m_table;
    // A row as read, without the columns the section never writes.
    QVariantMap readOf(QVariantMap row) const;
    // The model's entry rule: the typed dates, then the limit rule.
    void installEntryRule();
    std::unique_ptr<Recordset> m_rs;
    EditableDetailGrid* m_model;
    DetailGridView* m_view;
    DetailQuery m_extra;
    bool m_read = false; // the rows of the key are read (load, loadTogether), not only cleared
    KeySource m_key;
    QHash<QString, StoreRule> m_storeRules; // by field in lower case
    QStringList m_untouched;
    QVariantMap m_insertValues;
    bool m_typed = false;
    QHash<QString, CodeList> m_codeLists; // by field in lower case
    QHash<QString, QString> m_codeIds;    // a typed coded field (lower case): its id field
    QStringList m_dateFields;             // typed date cells
    TypedRule m_typedRule;
    EditableDetailGrid::CellRule m_limitRule;
};

// What `sections` read (DetailGridSection::asRead), for a delete of the file that checks it.
QList<DetailAsRead> sectionsAsRead(const QList<DetailGridSection*>& sections);

// The three grids of the company profile, configured for a window by its policy. The shell's pick
// lists serve their button cells.
DetailGridSection* makeBankersSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
DetailGridSection* makePlacesSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
// `totalShares` gives the text of the firm's total of shares; `notice` shows the technical-director
// notice for the names of a row whose flag became Y.
DetailGridSection* makeShareholdersSection(Connection& connection, QWidget* parent,
                                           const SectionPolicy& policy, std::function<QString()> totalShares,
                                           std::function<void(int row)> notice);

// The grids of the firm's other tabs, configured alike. Money columns are captioned with the
// local currency's abbreviation (localCurrencyCode). The pick lists of criteria items offer the
// items of their group for `policy.mainType`, every location's (an item without a type belongs to
// every one).
// Turnover by fiscal year, and fixed assets (whose row-menu delete waits for Save).
DetailGridSection* makeTurnoverSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
DetailGridSection* makeFixedAssetsSection(Connection& connection, QWidget* parent,
                                          const SectionPolicy& policy);
// Office and service facilities: one row per establishment (group 39); a new row is inserted with
// actual size and rooms 0, and no save writes the inspection's columns.
DetailGridSection* makeOfficeSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
// Key staff (positions of group 34); the inspection's columns are never written.
DetailGridSection* makeStaffSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
// Plant (items of any group but 37) and safety gear (group 37), both over regFUEquip. A new
// safety-gear row starts with type, model and registration number "NA", owned "Y", made today.
DetailGridSection* makePlantSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
DetailGridSection* makeSafetyGearSection(Connection& connection, QWidget* parent,
                                         const SectionPolicy& policy);
// Referees (active classes), seminars, and the firm's projects (Add and Delete only for upgrading
// and review applications).
DetailGridSection* makeRefereesSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
DetailGridSection* makeSeminarsSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
DetailGridSection* makeFirmExpSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);

// Brings a section's first refused row forward (its tab, its row, the focus) after the refusal
// was shown.
using BringForward = std::function<void(DetailGridSection* section, int row)>;

// The check every Save runs over its grids: each section's pending cell edit is taken, and the
// first new or changed row that its row check refuses is shown and brought forward. True when
// every row passes.
bool checkSectionRows(const QList<DetailGridSection*>& sections, const BringForward& bringForward);

// Where a section stands in its window: its tab's and its grid's captions.
struct SectionPlace
{
    QString tab;
    QString grid;
};

// The typed cells of every section, as Save resolves them (resolveTypedCodes) in order; the first
// refusal is shown naming tab, grid, row and column, and brought forward; an error is shown through
// the error report. True when every section passes.
bool resolveTypedSections(const QList<DetailGridSection*>& sections,
                          const std::function<SectionPlace(DetailGridSection*)>& placeOf,
                          const BringForward& bringForward);

// Lays out `tab` as a column of grids, each under its caption (the caption's mnemonic moves into its
// grid); returns the tab.
QWidget* gridTab(QWidget* tab, const QList<std::pair<QString, QWidget*>>& grids);

// The new, changed and deleted rows of the sections, in their order, as one save writes them.
QList<DetailChanges> sectionChanges(const QList<DetailGridSection*>& sections);

} // namespace vek
