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
} // namespace sectiontext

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

    // Reads the rows of `key` (none for an invalid key); pending changes are dropped.
    bool load(const AppDetailKey& key, DbError* error = nullptr);
    // The new, changed and deleted rows as the detail tables take them.
    DetailChanges changes() const;
    bool hasChanges() const { return m_rs->hasChanges(); }

private:
    Connection& m_cn;
    DetailTable m_table;
    std::unique_ptr<Recordset> m_rs;
    EditableDetailGrid* m_model;
    DetailGridView* m_view;
    DetailQuery m_extra;
    KeySource m_key;
    QHash<QString, StoreRule> m_storeRules; // by field in lower case
    QStringList m_untouched;
    QVariantMap m_insertValues;
};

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
// items of their group for `policy.mainType` at the user's location (an item without a type or
// location belongs to every one).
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

// The new, changed and deleted rows of the sections, in their order, as one save writes them.
QList<DetailChanges> sectionChanges(const QList<DetailGridSection*>& sections);

} // namespace vek
