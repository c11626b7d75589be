/*
 * Supplies the texts, sizes, table names and checks that turn one generic grid editor into nine
 * separate code-table windows. Each window pairs a static settings(), which fills a
 * GridMasterConfig, with a constructor that hands this to frmGridMaster, takes the grid pointer
 * from it and then calls load(). The editing itself is left to the base class, so the windows
 * differ in which config fields are filled and with what. Fields not assigned here keep whatever
 * GridMasterConfig gives them.
 */
#include "CodeTables.h"

namespace vek {

namespace {

using Column = GridMasterConfig::Column;

// Runs only while a config is being built, so each literal is converted once per program run and
// not once per window. A text with non-ASCII letters must be encoded as UTF-8 to come out right.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The three names have the same type, so swapping two arguments still compiles and puts a column
// in the wrong field: the order is location, user, date. The spelling varies between tables, such
// as dLast_Update_date for regContrClass and dLast_Update_Date for regDocTypes, so each config
// passes its own. The country config does not call this and keeps the defaults.
void stampAs(GridMasterConfig& c, const char* loc, const char* user, const char* date)
{
    c.locField = s(loc);
    c.userField = s(user);
    c.dateField = s(date);
}

} // namespace

// Static because the constructor needs the config before the base object, and so the window,
// exists.
const GridMasterConfig& frmCntrctClass::settings()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every window opened later. Later calls skip the lambda, and since the object is
    // const, no window can alter the settings of the next.
    static const GridMasterConfig c = [] {
        // This local hides the static of the same name. Without it the lines below would name the
        // const object that is still being initialised.
        GridMasterConfig c;
        c.name = s("frmCntrctClass");
        c.caption = c.heading = s("Contractor Class");
        c.sizeTwips = {4875, 3630};
        c.centred = true;
        c.gridName = s("dgdCntrctClass");
        c.gridToolTip = s("Contractor Class Details");
        // A twip is 1/1440 inch, so 4785 is about 3.3 inches, or 319 pixels at 96 dpi, where 15
        // twips make one pixel.
        c.gridTwips = {4785, 2415};
        // One name serves as both table and command here; the country and company status configs
        // need two different ones.
        c.table = c.command = s("regContrClass");
        c.keyColumn = s("npClassId");
        // Each column gives the field name, its heading and a size. The sizes add up to 2760 +
        // 1230 = 3990, which stays below the grid's 4785; keep to that when adding a column.
        c.columns = {Column{s("vClassDesc"), s("Class"), 2760}, Column{s("bActive"), s("Active"), 1230}};
        // Repeats the field name of the first column, as in each config of this file, so renaming
        // the field means changing both places.
        c.descField = s("vClassDesc");
        c.duplicateMessage = s("Class Already Exists");
        c.duplicateTitle = gridmaster::kDataAccessError;
        // Must also match a field in the column list. The name depends on the table: bActive here,
        // cActive for application types and categories.
        c.flagField = s("bActive");
        c.blankLabel = s("Class Description");
        c.cannotBeBlank = s(" Class Description cannot be blank ");
        stampAs(c, "cpLocCode", "vfkUserId", "dLast_Update_date");
        return c;
    }();
    return c;
}

// The base is built first, which is what makes grid() usable for the member. The pointer is only
// another name for the grid the base supplies; nothing here creates or deletes it.
frmCntrctClass::frmCntrctClass(QWidget* parent) : frmGridMaster(settings(), parent), dgdCntrctClass(grid())
{
    // Called in the body, not from the base constructor, so the grid member is already set when
    // loading starts.
    load();
}

const GridMasterConfig& frmDocumentMaster::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = s("frmDocumentMaster");
        c.caption = c.heading = s("Document Master");
        c.sizeTwips = {4890, 3705};
        c.gridName = s("dgdDocument");
        c.gridToolTip = s("Document Details");
        c.gridTwips = {4665, 2415};
        // The texts go by position: add, edit, delete, save, cancel. Reordering them would put a
        // hint on the wrong action.
        c.toolTips = {s("Click to ADD a new row"), s("Click to EDIT the row"), s("Click to DELETE the row"),
                      s("Click to SAVE the record"), s("Click to CANCEL the entry")};
        c.table = c.command = s("regDocTypes");
        c.keyColumn = s("npDocumentId");
        c.columns = {Column{s("vDocDesc"), s("Document Description"), 4065}};
        c.descField = s("vDocDesc");
        c.duplicateMessage = s("Document Description Already Exists");
        c.blankLabel = s("Document Description");
        c.cannotBeBlank = s(" Document Description cannot be blank ");
        stampAs(c, "cpLocCode", "vfkUserId", "dLast_Update_Date");
        return c;
    }();
    return c;
}

frmDocumentMaster::frmDocumentMaster(QWidget* parent) : frmGridMaster(settings(), parent), dgdDocument(grid())
{
    load();
}

const GridMasterConfig& frmAppLType::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = s("frmAppLType");
        c.caption = c.heading = s("Application Type");
        c.sizeTwips = {4920, 3945};
        c.gridName = s("dgdApplType");
        c.gridToolTip = s("Contractor Class Details");
        c.gridTwips = {4785, 2655};
        c.table = c.command = s("regApplTypes");
        c.keyColumn = s("npApplTypeId");
        c.columns = {Column{s("vApplTypeDesc"), s("Application Type"), 3450},
                     Column{s("cActive"), s("Active"), 885}};
        c.descField = s("vApplTypeDesc");
        c.duplicateMessage = s("Application Type Already Exists");
        c.duplicateTitle = gridmaster::kDataAccessError;
        c.flagField = s("cActive");
        c.blankLabel = s("Application Type Description ");
        c.cannotBeBlank = s(" Application Type cannot be blank ");
        stampAs(c, "cpLocCode", "vfkUserId", "dLast_Update_date");
        return c;
    }();
    return c;
}

frmAppLType::frmAppLType(QWidget* parent) : frmGridMaster(settings(), parent), dgdApplType(grid())
{
    load();
}

const GridMasterConfig& frmRegStatus::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = s("frmRegStatus");
        c.caption = c.heading = s("Registration Status");
        c.sizeTwips = {4905, 3660};
        c.centred = true;
        c.gridName = s("dgdRegStatus");
        c.gridToolTip = s("Contractor Class Details");
        c.gridTwips = {4785, 2415};
        c.table = c.command = s("regStatus");
        // Names are plain text that the compiler cannot check against the database, so a changed
        // spelling shows up only at run time.
        c.keyColumn = s("npRegStausID");
        c.columns = {Column{s("vStatusDesc"), s("Status Description"), 4185}};
        c.descField = s("vStatusDesc");
        c.duplicateMessage = s("Status Description  already exists");
        c.blankLabel = s("Status Description");
        c.cannotBeBlank = s(" Status Description cannot be blank ");
        stampAs(c, "cpLocCode", "vfkUserId", "dLast_Update_Date");
        return c;
    }();
    return c;
}

frmRegStatus::frmRegStatus(QWidget* parent) : frmGridMaster(settings(), parent), dgdRegStatus(grid())
{
    load();
}

const GridMasterConfig& frmCntctStatus::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = s("frmCntctStatus");
        // Caption and heading are assigned separately because their texts differ; the other
        // configs chain one text into both.
        c.caption = s("Contractor Status ");
        c.heading = s("Contractor Status Description");
        c.sizeTwips = {4965, 3945};
        c.gridName = s("dgdCtrStatus");
        c.gridToolTip = s("Contractor Status Description");
        c.gridTwips = {4785, 2655};
        c.table = c.command = s("regCtrStatusMaster");
        c.keyColumn = s("npCtrStausID");
        c.columns = {Column{s("vCtrStatusDesc"), s("Contractor Status Description"), 4185}};
        c.descField = s("vCtrStatusDesc");
        // Only this config sets a message and title of its own for an empty description, besides
        // the blank label and text the others also use.
        c.descEmptyMessage = s("Contractot Status cannot be empty");
        c.descEmptyTitle = s("Insufficient Data");
        c.duplicateMessage = s("Contractor Status Description  already exists");
        c.blankLabel = s("Contractor Status Description");
        c.cannotBeBlank = s("Contractor Status Description cannot be blank ");
        stampAs(c, "cpLocCode", "vfkUserId", "dLast_Update_Date");
        return c;
    }();
    return c;
}

frmCntctStatus::frmCntctStatus(QWidget* parent) : frmGridMaster(settings(), parent), dgdCtrStatus(grid())
{
    load();
}

const GridMasterConfig& frmCntrctCategory::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = s("frmCntrctCategory");
        c.caption = c.heading = s("Contractor Category");
        c.sizeTwips = {6600, 3630};
        c.centred = true;
        c.gridName = s("dgdContractorCat");
        c.gridToolTip = s("Contractor Category Details");
        c.gridTwips = {6510, 2415};
        c.toolTips = {s("Click to Add a record"), s("Click to edit the record"),
                      s("Click to delete the record"), s("Click to save the record"),
                      s("Click Cancel the entry")};
        c.table = c.command = s("regContrCat");
        c.keyColumn = s("npCategoryId");
        c.columns = {Column{s("vCatDesc"), s("Category Description"), 2760},
                     Column{s("nMaxClasses"), s("Maximum Classes Allowed"), 2400},
                     Column{s("cActive"), s("Active"), 800}};
        c.descField = s("vCatDesc");
        c.duplicateMessage = s("Category Description Already Exists");
        c.duplicateTitle = gridmaster::kDataAccessError;
        c.flagField = s("cActive");
        c.blankLabel = s("Category Description");
        // The only config with a numeric check. The field is the second column, nMaxClasses, and
        // the label and message below belong to the same check.
        c.numberField = s("nMaxClasses");
        c.numberLabel = s("Classes Allowed");
        c.numberMessage = s("Class Allowed  should be numeric");
        c.cannotBeBlank = s(" Category Description cannot be blank ");
        stampAs(c, "cpLoccode", "vfkUserId", "dLast_update_date");
        return c;
    }();
    return c;
}

frmCntrctCategory::frmCntrctCategory(QWidget* parent)
    : frmGridMaster(settings(), parent), dgdContractorCat(grid())
{
    load();
}

const GridMasterConfig& frmCountryMaster::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = s("frmCountryMaster");
        c.caption = c.heading = s("Country Master");
        c.sizeTwips = {6720, 3945};
        c.centred = true;
        // The only window that sets this flag.
        c.movable = false;
        c.gridName = s("dgdCountry");
        c.gridToolTip = s("Country Details");
        c.gridTwips = {6630, 2655};
        // Takes a shared set of hints, so a change to that constant reaches this window too,
        // unlike the lists written out in other configs.
        c.toolTips = gridmaster::kShortToolTips;
        // Table and command are two different names here, so changing one does not carry over to
        // the other.
        c.table = s("Country");
        c.command = s("CountryDet");
        c.keyColumn = s("CountryCode");
        c.columns = {Column{s("CountryName"), s("Country"), 2760},
                     Column{s("CurrencyCode"), s("Currency Code"), 1350},
                     Column{s("Currency"), s("Currency Description"), 2250}};
        c.descField = s("CountryName");
        c.duplicateMessage = s("Country Description Already Exists");
        c.duplicateTitle = gridmaster::kDataAccessError;
        c.blankLabel = s("Country Description");
        c.cannotBeBlank = s(" Country Description cannot be blank ");
        // ExchangeRate is not among the columns above, so the grid does not show the field that
        // receives the value 1. Dropping this pair would leave a new country without that starting
        // value.
        c.defaultField = s("ExchangeRate");
        c.defaultValue = 1;
        return c;
    }();
    return c;
}

frmCountryMaster::frmCountryMaster(QWidget* parent) : frmGridMaster(settings(), parent), dgdCountry(grid())
{
    load();
}

const GridMasterConfig& frmQualificationMaster::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = s("frmQualificationMaster");
        c.caption = c.heading = s("Qualification Master");
        c.sizeTwips = {5400, 3945};
        c.centred = true;
        c.gridName = s("dgdTechQlfMaster");
        c.gridToolTip = s("Qualification Names");
        c.gridTwips = {5310, 2655};
        c.toolTips = {s("Click to Add a record"), s("Click to Edit the record"),
                      s("Click to Delete a Record"), s("Click to Save the record"),
                      s("Click to Cancel the entry")};
        c.table = s("regProfessional_Qualif");
        c.keyColumn = s("npProf_Qualify_Code");
        // This config gives a full select and sets no command. The order by is what lists the
        // qualifications by name; the table name appears here and in the table field, so both must
        // change together.
        c.sql = s("select * from regProfessional_Qualif order by vProf_Qualify_Name");
        c.columns = {Column{s("vProf_Qualify_Name"), s("Qualification"), 4800}};
        c.descField = s("vProf_Qualify_Name");
        // Set only in this config, with the same text as the blank label below, including its
        // trailing space.
        c.descCellBlankLabel = s("Qualification ");
        c.duplicateMessage = s("Qualification already exists");
        c.blankLabel = s("Qualification ");
        c.cannotBeBlank = s(" Qualification Description cannot be blank ");
        stampAs(c, "cpLocCode", "vfkUserID", "dLast_Update_Date");
        return c;
    }();
    return c;
}

frmQualificationMaster::frmQualificationMaster(QWidget* parent)
    : frmGridMaster(settings(), parent), dgdTechQlfMaster(grid())
{
    load();
}

const GridMasterConfig& frmMRegStatus::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = s("frmMRegStatus");
        c.caption = c.heading = s("Company Registration Status");
        c.sizeTwips = {5400, 3945};
        c.centred = true;
        c.gridName = s("dgdCompRegStatus");
        c.gridToolTip = s("Registration Status");
        c.gridTwips = {5310, 2655};
        // As with countries, table and command differ, so check both when the database name of
        // either changes.
        c.table = s("regMStatus");
        c.command = s("regCompRegStatus");
        c.keyColumn = s("npRegStatusID");
        c.columns = {Column{s("vRegStatusDesc"), s("Registration Status"), 3600},
                     Column{s("bActive"), s("Active"), 900}};
        c.descField = s("vRegStatusDesc");
        c.duplicateMessage = s("Company Registration Status Already Exists");
        c.duplicateTitle = gridmaster::kDataAccessError;
        c.flagField = s("bActive");
        c.blankLabel = s("Company Registration Description");
        stampAs(c, "cpLocCode", "vfkUserId", "dLast_Update_date");
        return c;
    }();
    return c;
}

frmMRegStatus::frmMRegStatus(QWidget* parent) : frmGridMaster(settings(), parent), dgdCompRegStatus(grid())
{
    load();
}

} // namespace vek
