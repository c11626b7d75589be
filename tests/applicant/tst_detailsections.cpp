// The detail sections of the finance, office, staff, equipment, referee, seminar and firm-experience
// grids as row models: what a cell and a row accept and what is stored, the criteria items picked
// from their scoped lists, the inspection's columns, the sections with checks off, and several
// clerks adding rows at once.

#include "ApplicantFixture.h"
#include "TestSupport.h"

#include "applicant/ApplicantDetailsStore.h"
#include "applicant/DetailSections.h"
#include "platform/db/Amounts.h"
#include "platform/db/NumberText.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBoxes.h"
#include "shell/LocalCurrency.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"

#include <QWidget>

using namespace vek;
using namespace vek::test::applicant;
namespace st = vek::sectiontext;

namespace {

using Factory = DetailGridSection* (*)(Connection&, QWidget*, const SectionPolicy&);

// Drives the detail grids of an application against a real database and compares the boxes raised
// and the rows stored. factory() maps a grid name to the function that builds its section, and
// Section loads it for one key and enters editing. A test then adds a row with menuAdd(), writes
// cells, saves in a transaction and reads the table back with plain SQL. init() gives each run a
// fresh database with the seeded codes, so tests can count whole tables. Data functions supply the
// typed values with the refusal or stored value expected.
Factory factory(const QString& grid)
{
    // Built once, on the first call. The functions listed here share the Factory signature, so
    // their addresses can be stored as they are.
    static const QHash<QString, Factory> all{{QStringLiteral("dgdAnnTurnOver"), makeTurnoverSection},
                                             {QStringLiteral("dgdFixedAsset"), makeFixedAssetsSection},
                                             {QStringLiteral("dgdOffcSerFacility"), makeOfficeSection},
                                             {QStringLiteral("dgdStaffQlf"), makeStaffSection},
                                             {QStringLiteral("dgdPlant"), makePlantSection},
                                             {QStringLiteral("dgdSafetyGear"), makeSafetyGearSection},
                                             {QStringLiteral("dgdReferee"), makeRefereesSection},
                                             {QStringLiteral("dgdSeminar"), makeSeminarsSection},
                                             {QStringLiteral("dgdFirmExp"), makeFirmExpSection}};
    if (grid == QLatin1String("dgdLocDtls"))
        return makePlacesSection;
    // makeShareholdersSection takes two further arguments, so a lambda supplies them empty. It
    // must stay without captures, because only then does it convert to the plain function pointer
    // that Factory is.
    if (grid == QLatin1String("dgdShrHldrPrntr"))
        return [](Connection& c, QWidget* parent, const SectionPolicy& policy) {
            return makeShareholdersSection(c, parent, policy, {}, {});
        };
    // A name that is not listed gives a null pointer, which Section would call unchecked; a new
    // grid has to be entered here before a test can name it.
    return all.value(grid);
}

// Takes country 1, class 3, qualification 1 and types 1 and 2. Tests that need more codes insert
// them under other numbers, as the typed-cells test does with country 2, class 4 and qualification
// 2.
void seedCodes()
{
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'Kenya')"));
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (3, 'Class C', 'Y')"));
    sql(QStringLiteral(
        "INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name, cpLocCode) "
        "VALUES (1, 'Engineer', 'LOC1')"));
    sql(QStringLiteral(
        "INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (1, 'Building'), (2, 'Civil')"));
    seedItems();
}

// A section of one grid, shown for `key` while the window edits.
struct Section
{
    QWidget host;
    // Built with host as its parent widget; Section itself does not delete it.
    DetailGridSection* s = nullptr;
    AppDetailKey key;

    // The sources for key and mode are set before reload(), so the section has both when it loads
    // and enters editing. The policy is taken by value because a missing main type is filled in
    // below.
    Section(const QString& grid, const AppDetailKey& k, SectionPolicy policy = {}) : key(k)
    {
        // A test that names no type works as type 1. The item lists are scoped by it: "Dozer", an
        // item of type 2, is refused in such a section.
        if (!policy.mainType)
            policy.mainType = [] { return QVariant(1); };
        s = factory(grid)(cnVEK(), &host, policy);
        // Captures this, so the section reads the key from this very object. The QWidget member
        // keeps Section from being copied or moved, which would leave the lambda pointing at the
        // old one.
        s->setKeySource([this] { return key; });
        // There is no window and no record guard behind these sections, so the mode is fixed to
        // Editing here; otherwise nothing would tell the model that it may be written.
        s->model()->setModeSource([] { return EditMode::Editing; });
        reload();
    }
    // Reads the stored rows for the key and enters editing again, so a test can go on writing
    // after a save. By default a failing QVERIFY2 leaves only this function: enterEditing() is
    // skipped, the failure is recorded and the calling test runs on.
    void reload()
    {
        DbError e;
        QVERIFY2(s->load(key, &e), qPrintable(e.message()));
        s->model()->enterEditing();
    }
    EditableDetailGrid* model() const { return s->model(); }
    // Counts the records, not the lines the grid shows: a line opened by menuAdd() whose first
    // cell was refused is not counted.
    int rows() const { return s->recordset()->recordCount(); }
    // Writes as typing (or a choice from a list) does; false when a check refuses.
    bool write(int row, const QString& field, const QVariant& value)
    {
        return model()->writeValue(row, field, value);
    }
    // Writes in the order given and stops at the first refusal. Cells written before it keep their
    // new values, so false can leave a row half filled.
    bool writeAll(int row, const RowValues& values)
    {
        for (const auto& [field, value] : values)
            if (!write(row, field, value))
                return false;
        return true;
    }
    // Writes the section's changes in a transaction of its own.
    bool save(DbError* e)
    {
        Transaction tx(cnVEK());
        if (!tx)
            return false;
        // Hands over the changes the section reports, not its whole content. The inspection test
        // relies on this path leaving alone the columns that were updated in the table after
        // loading.
        if (!AppDetailTables(cnVEK()).write(tx, s->table(), key, s->changes().rows,
                                            {QStringLiteral("tester"), {}}, nullptr, e))
            return false;
        // The save counts as done only when the commit succeeds, so its result is the result of
        // the whole function.
        return tx.commit(e);
    }
};

} // namespace

class TestDetailSections : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in initTestCase_data are global in Qt Test: each test function runs again for
    // each of them, multiplied by the rows of its own data function.
    void initTestCase_data() { test::addEngines(); }
    // Qt Test calls this before each data row as well as before each plain test. The database has
    // to be renewed first, since the codes are seeded into it. Because nothing is left over from
    // another run, the tests can select from a table without a WHERE.
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        seedCodes();
    }

    void cellAndRowChecksAndWhatIsStored_data();
    void cellAndRowChecksAndWhatIsStored();
    void withChecksOffEveryRowIsStoredAsRead();
    void theItemPickedFromItsGroupAndTypeIsStoredAndShowsInItsOwnGrid();
    void everyItemListOffersItemsOfEveryLocation_data();
    void everyItemListOffersItemsOfEveryLocation();
    void inspectionColumnsSurviveResaves();
    void anEstablishmentTwiceIsRefusedAndAChangedOneUpdatesItsRow();
    void unknownCodesStayVisible();
    void moneyColumnsCarryTheLocalCurrency();
    void concurrentClerksTakeDistinctSerials();
    void typedCellsResolveWithinTheirListsOrRefuse_data();
    void typedCellsResolveWithinTheirListsOrRefuse();
    void theShareholdersHoldNoMoreThanAllTheShares_data();
    void theShareholdersHoldNoMoreThanAllTheShares();
};

// A row follows one of three courses. When the cell refuses, the earlier value stays and is the
// one stored: "999" leaves the year 2001. When the cell accepts but the row refuses, nothing is
// saved. When both accept, the reading of the typed text is stored.
void TestDetailSections::cellAndRowChecksAndWhatIsStored_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("cell"); // the cell's refusal; "" accepted
    QTest::addColumn<QString>("row");  // the row's refusal; "" accepted and stored
    // An invalid value expects NULL, otherwise the type of the value picks the comparison. Where
    // the row is refused the entry is not looked at, as the test ends before saving.
    QTest::addColumn<QVariant>("stored");

    // The parameter types turn the literals into the types of the columns. Qt Test asserts when a
    // value streamed into a row has another type than its column, so 2001 or "0999" must arrive as
    // a QVariant.
    const auto add = [](const char* name, const char* grid, const char* field, const QVariant& typed,
                        const QString& cell, const QString& row, const QVariant& stored) {
        QTest::newRow(name) << QString::fromLatin1(grid) << QString::fromLatin1(field) << typed << cell << row
                            << stored;
    };
    const QString none;
    const char* turnover = "dgdAnnTurnOver";
    // The year is checked in two places. The cell looks at the length and the upper end, so "0999"
    // passes with its four characters, "999" does not, and 3001 is one past the last year allowed.
    // What still is no proper year, such as "0999" or "abcd", is caught by the row.
    add("year 0999: the cell takes it, the row does not", turnover, "nYearDate", "0999", none,
        st::kYearFormat, {});
    add("year 999: three characters", turnover, "nYearDate", "999", st::kYearFormat, none, 2001);
    add("year 3000", turnover, "nYearDate", "3000", none, none, 3000);
    add("year 3001", turnover, "nYearDate", "3001", st::kYearFormat, none, 2001);
    add("year with blanks around", turnover, "nYearDate", " 2001 ", none, none, 2001);
    add("year abcd: the row refuses it", turnover, "nYearDate", "abcd", none, st::kYearFormat, {});
    add("year blank", turnover, "nYearDate", " ", st::kYearBlank, none, 2001);
    // Seminars split the year check between cell and row in the same way but have texts of their
    // own. The 2010 expected for 3001 is the value the row had before.
    add("seminar year 0999", "dgdSeminar", "nSemYear", "0999", none, st::kSemYearFormat, {});
    add("seminar year 3001", "dgdSeminar", "nSemYear", "3001", st::kSemYearFormat, none, 2010);
    // A negative amount, an exponent, more decimals or digits than the column holds: refused by the
    // number rule of every cell, naming the column (its caption stands for "COLUMN"), not stored
    // as another number.
    const QString kes = QStringLiteral("COLUMN");
    add("turnover -5 is refused", turnover, "nTurnOver", "-5", numberboxtext::kNotNegative.arg(kes), none,
        100.0);
    // 1e3 would be 1000 and fit the column easily; it is the notation that is refused, with the
    // same text as too many decimals or digits.
    add("turnover 1e3 is refused", turnover, "nTurnOver", "1e3", numberRuleText(kes, NumberLimit{17, 2}),
        none, 100.0);
    add("turnover 12.555 is refused", turnover, "nTurnOver", "12.555",
        numberRuleText(kes, NumberLimit{17, 2}), none, 100.0);
    add("turnover of 21 digits is refused", turnover, "nTurnOver", "123456789012345678901",
        numberRuleText(kes, NumberLimit{17, 2}), none, 100.0);
    add("turnover 12.55 is stored as typed", turnover, "nTurnOver", "12.55", none, none, 12.55);
    // Commas between groups of three digits are read as separators and dropped, so 1500000 is
    // stored.
    add("turnover in thousands", turnover, "nTurnOver", "1,500,000", none, none, 1500000.0);
    add("turnover blank", turnover, "nTurnOver", "", st::kTurnoverBlank, none, 100.0);
    // Blank remarks are not refused, and the column does not stay empty: the text "NA" is stored.
    add("empty turnover remarks are NA", turnover, "vRemarks", "", none, none, "NA");
    add("asset value in thousands", "dgdFixedAsset", "nAssetVal", "1,500,000", none, none, 1500000.0);
    add("asset value -1 is refused", "dgdFixedAsset", "nAssetVal", "-1", numberboxtext::kNotNegative.arg(kes),
        none, 500.0);
    add("asset documents blank", "dgdFixedAsset", "vDocDtls", " ", st::kAssetDocs, none, "Logbook");

    const char* office = "dgdOffcSerFacility";
    // Zero, a negative number and a word share one refusal for size, and likewise for rooms. Only
    // a blank cell has a text of its own, as the rooms show.
    add("size 0", office, "nSize", "0", st::kSizeZero, none, 10.0);
    add("size -1", office, "nSize", "-1", st::kSizeZero, none, 10.0);
    add("size abc", office, "nSize", "abc", st::kSizeZero, none, 10.0);
    add("size 12.5", office, "nSize", "12.5", none, none, 12.5);
    add("rooms 0", office, "nRooms", "0", st::kRoomsZero, none, 2.0);
    add("rooms -1", office, "nRooms", "-1", st::kRoomsZero, none, 2.0);
    add("rooms abc", office, "nRooms", "abc", st::kRoomsZero, none, 2.0);
    add("rooms blank", office, "nRooms", "", st::kRoomsBlank, none, 2.0);

    const char* staff = "dgdStaffQlf";
    // The experience has limits on both levels: the cell refuses 100 and -1, while 0 is accepted
    // there and refused only with the row. 99 and 12.5 pass both.
    add("experience 0: the cell takes it, the row does not", staff, "nTotExp", "0", none, st::kTotExpZero,
        {});
    add("experience 99", staff, "nTotExp", "99", none, none, 99.0);
    add("experience 100", staff, "nTotExp", "100", st::kTotExpDigits, none, 10.0);
    add("experience 12.5", staff, "nTotExp", "12.5", none, none, 12.5);
    add("experience -1", staff, "nTotExp", "-1", st::kTotExpNegative, none, 10.0);
    add("years with the company 0", staff, "nNoYrs", "0", none, st::kYrsZero, {});
    add("years with the company 100", staff, "nNoYrs", "100", st::kYrsDigits, none, 5.0);
    // This column takes either case and does not fold it, so "y" is stored as "y". The owned
    // column of the plant grid below refuses the small letter.
    add("permanent y is stored as typed", staff, "cPermanent", "y", none, none, "y");
    add("permanent x", staff, "cPermanent", "x", st::kYesNo, none, "Y");
    add("staff name blank", staff, "vStaffName", " ", st::kStaffName, none, "Ann");
    add("no remarks are NA", staff, "vRemarks", "", none, none, "NA");

    const char* plant = "dgdPlant";
    add("quantity 0", plant, "nQty", "0", st::kQtyZero, none, 1.0);
    add("quantity -3", plant, "nQty", "-3", st::kQtyZero, none, 1.0);
    // The leading number counts and the text after it is dropped, so "4 units" is stored as 4.
    add("quantity 4 units", plant, "nQty", "4 units", none, none, 4.0);
    add("quantity 7 with blanks", plant, "nQty", " 7 ", none, none, 7.0);
    add("quantity blank", plant, "nQty", "", st::kQtyBlank, none, 1.0);
    add("quantity in thousands", plant, "nQty", "1,500", none, none, 1500.0);
    // "1,500" has three digits after the comma and is 1500. "1,5" fits no grouping, so it is
    // refused as not a number instead of being stored as 15 or 1.5.
    add("quantity with a decimal comma", plant, "nQty", "1,5",
        notANumberText(QStringLiteral("Quantity (No.)"), QStringLiteral("1,5")), none, 1.0);
    // The same rule seen from the left: a group before the comma may not have four digits, and one
    // digit after it is no group either.
    add("size with a comma after four digits", office, "nSize", "1000,5",
        notANumberText(QStringLiteral("Size(sq.m)"), QStringLiteral("1000,5")), none, 10.0);
    add("owned y: the case counts", plant, "cOwned", "y", st::kYesNo, none, "Y");
    add("owned Yes", plant, "cOwned", "Yes", st::kYesNo, none, "Y");
    // Blanks around the letter are cut off before it is checked and stored; " n " for the main
    // contractor is handled alike.
    add("owned N with blanks", plant, "cOwned", " N ", none, none, "N");
    // An empty date is accepted and stored as NULL. The invalid date below is refused by the cell
    // and ends in NULL as well, because the row had no date before.
    add("no date of manufacture is no date", plant, "dEqpm_date", "", none, none, {});
    // The day comes first: 05/03/2015 is the 5th of March.
    add("a date of manufacture typed", plant, "dEqpm_date", "05/03/2015", none, none, QDate(2015, 3, 5));
    add("a date that is none", plant, "dEqpm_date", "35/13/2015", st::kDateOnly, none, {});
    add("plant model blank", plant, "vEqpModel", "", st::kModel, none, "LTM");
    add("safety gear quantity 0", "dgdSafetyGear", "nQty", "0", st::kQtyZero, none, 1.0);
    // Gives one safety-gear row that passes all checks, so that the end of the test can look at
    // the values the grid does not ask for, among them today's date.
    add("safety gear made today", "dgdSafetyGear", "vRemarks", "worn", none, none, "worn");

    const char* referee = "dgdReferee";
    add("referee address blank", referee, "vRefAdd", " ", st::kRefAdd, none, "PO Box 9");
    add("referee name with a quote", referee, "vRefName", "O'Brien", none, none, "O'Brien");

    const char* project = "dgdFirmExp";
    add("main contractor n with blanks", project, "cMainCtr", " n ", none, none, "n");
    add("main contractor Yes", project, "cMainCtr", "Yes", st::kYesNo, none, "Y");
    add("sum 0", project, "nOrigSum", "0", st::kOrigZero, none, 100.0);
    add("sum 12.5", project, "nOrigSum", "12.5", none, none, 12.5);
    add("sum in thousands", project, "nOrigSum", "1,500,000", none, none, 1500000.0);
    add("final sum 0", project, "nFinSum", "0", st::kFinZero, none, 120.0);
    // Amounts above the largest one every engine keeps exactly are refused in the cell, by name;
    // the row keeps its last accepted sum.
    const QString origTooLarge = amountTooLargeText(st::kOrigSumCaption);
    const QString finTooLarge = amountTooLargeText(st::kFinSumCaption);
    add("sum of 20 digits", project, "nOrigSum", "12345678901234567890", origTooLarge, none, 100.0);
    // 300 nines still fit in a double, whose largest value is about 1.8e308, while 400 nines do
    // not. Both must end in the same refusal, whatever the conversion makes of them.
    add("sum of 300 digits", project, "nOrigSum", QString(300, u'9'), origTooLarge, none, 100.0);
    add("sum of 400 digits", project, "nOrigSum", QString(400, u'9'), origTooLarge, none, 100.0);
    // One digit more than the largest sum accepted, which has fifteen nines. A double turns
    // sixteen nines into 10000000000000000, another number than the one typed.
    add("sum of 16 nines", project, "nFinSum", "9999999999999999", finTooLarge, none, 120.0);
    add("sum of 17 digits", project, "nFinSum", "12345678901234567", finTooLarge, none, 120.0);
    add("sum of 19 digits with separators", project, "nFinSum", "1,234,567,890,123,456,789", finTooLarge,
        none, 120.0);
    // The sum columns answer 1e20 with the text for too large an amount, not with the number rule
    // that the turnover column gives for 1e3.
    add("sum written with an exponent", project, "nOrigSum", "1e20", origTooLarge, none, 100.0);
    // Just under 1000000000000000 as typed, but rounding to a whole number gives exactly that, one
    // above the limit of 999999999999999.
    add("sum rounding above the limit", project, "nOrigSum", "999999999999999.7", origTooLarge, none, 100.0);
    add("the largest sum is kept exactly", project, "nOrigSum", "999,999,999,999,999", none, none,
        999999999999999.0);
    // A missing date, whether given as an invalid value or as empty text, is accepted by the cell
    // and refused by the row.
    add("no Started On", project, "dProjStdate", QVariant(), none, st::kStartedBlank, {});
    add("no Completed On", project, "dProjendate", "", none, st::kCompletedBlank, {});
    add("no consultant details", project, "vConDtls", "", st::kConsDtls, none, "Engineers Ltd");
    // A blank count is stored as 0 and not as NULL.
    add("no days extended are 0", project, "nExtDays", "", none, none, 0.0);
}

// Fills a row that passes every check, then overwrites one cell with the typed value, so that
// whatever is refused afterwards comes from that value alone.
void TestDetailSections::cellAndRowChecksAndWhatIsStored()
{
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(QVariant, typed);
    QFETCH(QString, cell);
    QFETCH(QString, row);
    QFETCH(QVariant, stored);
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"), 12);
    Section s(grid, key);
    // The caption can depend on the local currency and there is no section to ask in the data
    // function, so the texts carry the word COLUMN until here. It has to be replaced before the
    // text is compared with a box.
    cell.replace(QLatin1String("COLUMN"),
                 s.model()->headerData(s.model()->columnOfField(field), Qt::Horizontal).toString());
    QVERIFY(s.model()->menuAdd());
    test::Messages boxes;
    QVERIFY2(s.writeAll(0, completeRow(grid)), qPrintable(boxes.texts().join(u'|')));
    // Makes sure the starting row is acceptable; otherwise a refusal found below could belong to
    // another field.
    QCOMPARE(s.model()->rowRefusal(0), std::nullopt);
    // The return value and the boxes have to agree: an accepted cell raises none, a refused one
    // raises exactly one with the expected text.
    QCOMPARE(s.write(0, field, typed), cell.isEmpty());
    QCOMPARE(boxes.texts(), cell.isEmpty() ? QStringList() : QStringList{cell});
    if (!cell.isEmpty()) {
        QCOMPARE(boxes.last().title, st::kCheckTitle);
        QCOMPARE(boxes.last().icon, int(vb::Critical));
    }
    // Asked after a refused cell too. Since that cell kept its earlier acceptable value, the row
    // must then still pass, and the test goes on to save it.
    const auto refusal = s.model()->rowRefusal(0);
    QCOMPARE(refusal ? refusal->text : QString(), row);
    // A refused row is not saved, so there is nothing in the table to compare.
    if (!row.isEmpty())
        return;
    DbError e;
    QVERIFY2(s.save(&e), qPrintable(e.message()));
    const QString table = AppDetailTables::spec(s.s->table()).table;
    // Needs no WHERE, as the row just saved is the only one in the table.
    const QVariant got = sql(QStringLiteral("SELECT %1 FROM %2").arg(field, table));
    // Engines may return the same column in different types, so the type of the expected value
    // decides how the result is converted before comparing, not the type the engine returned.
    if (!stored.isValid())
        QVERIFY2(got.isNull(), qPrintable(got.toString()));
    else if (stored.typeId() == QMetaType::Double)
        QCOMPARE(got.toDouble(), stored.toDouble());
    else if (stored.typeId() == QMetaType::QDate)
        QCOMPARE(toDate(got), stored.toDate());
    else if (stored.typeId() == QMetaType::Int)
        QCOMPARE(got.toLongLong(), stored.toLongLong());
    else
        QCOMPARE(got.toString(), stored.toString());
    // Keys and audit values are on the row, and a safety-gear row has its starting values.
    QCOMPARE(
        number(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cpLocCode = 'LOC1' AND npCtrId = 100").arg(table)),
        1);
    if (grid == QLatin1String("dgdSafetyGear")) {
        // Type, model and registration number hold "NA" each and the owned flag "Y", which joined
        // together give NANANAY.
        QCOMPARE(sql(QStringLiteral("SELECT vEqpType || vEqpModel || vEqpregNo || cOwned FROM regFUEquip"))
                     .toString(),
                 QStringLiteral("NANANAY"));
        QCOMPARE(toDate(sql(QStringLiteral("SELECT dEqpm_date FROM regFUEquip"))), QDate::currentDate());
    }
}

void TestDetailSections::withChecksOffEveryRowIsStoredAsRead()
{
    // The registered-contractor window shows these sections with checks off: nothing is refused,
    // and what is stored is the reading of what was typed.
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"), 11);
    // One policy serves the three sections; only the checks differ from the default, so pick lists
    // and menus stay as they are.
    SectionPolicy off;
    off.checks = false;
    Section staff(QStringLiteral("dgdStaffQlf"), key, off);
    Section office(QStringLiteral("dgdOffcSerFacility"), key, off);
    Section turnover(QStringLiteral("dgdAnnTurnOver"), key, off);
    test::Messages boxes;
    for (Section* s : {&staff, &office, &turnover})
        QVERIFY(s->model()->menuAdd());
    // With checks on, the row would refuse 0 years of experience, and 150 has one digit too many
    // for the cell. Here both are taken, and "150 years" is read as 150.
    QVERIFY(staff.writeAll(0, {{QStringLiteral("vStaffName"), QStringLiteral("Ann")},
                               {QStringLiteral("nTotExp"), QStringLiteral("0")},
                               {QStringLiteral("nNoYrs"), QStringLiteral("150 years")}}));
    // The size is left out altogether and the rooms are not a number, yet the row can be saved;
    // the rooms then read as 0.
    QVERIFY(office.writeAll(
        0, {{QStringLiteral("nCritGrpDtlID"), 501}, {QStringLiteral("nRooms"), QStringLiteral("abc")}}));
    QVERIFY(turnover.writeAll(0, {{QStringLiteral("nYearDate"), QStringLiteral("99")},
                                  {QStringLiteral("nTurnOver"), QStringLiteral("abc")}}));
    QVERIFY(boxes.texts().isEmpty());
    // A number that would be stored as another is refused all the same, naming the column.
    QVERIFY(!turnover.write(0, QStringLiteral("nTurnOver"), QStringLiteral("-7")));
    QCOMPARE(boxes.texts(), QStringList{numberboxtext::kNotNegative.arg(
                                turnover.model()
                                    ->headerData(turnover.model()->columnOfField(QStringLiteral("nTurnOver")),
                                                 Qt::Horizontal)
                                    .toString())});
    for (Section* s : {&staff, &office, &turnover}) {
        // -1 means that no row is refused. The rows above would not pass with checks on, so this
        // shows that the row checks are off as well as those of the cells.
        QCOMPARE(s->model()->firstRefusedRow(), -1);
        DbError e;
        QVERIFY2(s->save(&e), qPrintable(e.message()));
    }
    QCOMPARE(sql(QStringLiteral("SELECT nNoYrs FROM regFUStaff")).toDouble(), 150.0);
    // Nobody typed this column, nor the actual rooms below: a new row gets "N" and 0 as its
    // starting values.
    QCOMPARE(sql(QStringLiteral("SELECT cWkExpStatus FROM regFUStaff")).toString(), QStringLiteral("N"));
    QCOMPARE(sql(QStringLiteral("SELECT nRooms FROM regFUOffNService")).toDouble(), 0.0);
    QCOMPARE(sql(QStringLiteral("SELECT nActualRooms FROM regFUOffNService")).toDouble(), 0.0);
    QCOMPARE(number(QStringLiteral("SELECT nYearDate FROM regFUFinStatus")), 99);
    QCOMPARE(sql(QStringLiteral("SELECT nTurnOver FROM regFUFinStatus")).toDouble(), 0.0);
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regFUFinStatus")).toString(), QStringLiteral("NA"));
}

void TestDetailSections::theItemPickedFromItsGroupAndTypeIsStoredAndShowsInItsOwnGrid()
{
    // "Generator" is plant and safety gear for type 1, and plant for type 2; "Tower", plant of type 1,
    // was saved last at another location.
    const QString item =
        QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, "
                       "nfkTypeID, cpLocCode) VALUES (?, ?, ?, ?, ?)");
    sql(item, {801, 35, QStringLiteral("Generator"), 1, QStringLiteral("LOC1")});
    sql(item, {802, 37, QStringLiteral("Generator"), 1, QStringLiteral("LOC1")});
    sql(item, {803, 35, QStringLiteral("Generator"), 2, QStringLiteral("LOC1")});
    sql(item, {804, 35, QStringLiteral("Tower"), 1, QStringLiteral("LOC2")});
    // One choice from the list: the main type and the grid, the id that must be stored for
    // "Generator", and the full list offered, in order.
    struct Case
    {
        qint64 type;
        const char* grid;
        qint64 id;
        QStringList offered;
    };
    // The three cases choose the same word and must store three different ids, so the name alone
    // cannot decide. Tower shows that the location does not narrow the list, and its absence for
    // type 2 that the type does. Crane is offered for both types.
    const QList<Case> cases{
        {1, "dgdPlant", 801, {QStringLiteral("Crane"), QStringLiteral("Generator"), QStringLiteral("Tower")}},
        {1, "dgdSafetyGear", 802, {QStringLiteral("Generator"), QStringLiteral("Helmet")}},
        {2, "dgdPlant", 803, {QStringLiteral("Crane"), QStringLiteral("Generator")}},
    };
    qint64 ctr = 100;
    for (const Case& c : cases) {
        // The cases share one database, so each gets an applicant of its own, and the query below
        // finds its single row by that number.
        ++ctr;
        const AppDetailKey key = addApplication(ctr, 1, QStringLiteral("R-%1").arg(ctr), 12);
        SectionPolicy policy;
        // Copies the type into the lambda, so the policy does not depend on the loop variable.
        policy.mainType = [type = c.type] { return QVariant(type); };
        Section s(QString::fromLatin1(c.grid), key, policy);
        QVERIFY(s.model()->menuAdd());
        test::Dialogs dialogs;
        QStringList offered;
        // The choice has to be arranged before the button is pressed, because the press opens the
        // list and returns only once it has been answered. The names offered come back in the last
        // argument.
        pickByText(dialogs, QStringLiteral("Generator"), &offered);
        QVERIFY(s.model()->pressButton(0, QStringLiteral("vCritDetlDesc")));
        QCOMPARE(offered, c.offered);
        QVERIFY(s.write(0, QStringLiteral("nQty"), QStringLiteral("2")));
        // Plant rows need these cells before they can be saved like a real entry. The safety-gear
        // grid does not ask for them and fills in its own starting values.
        if (QLatin1String(c.grid) == QLatin1String("dgdPlant"))
            QVERIFY(s.writeAll(0, {{QStringLiteral("vEqpType"), QStringLiteral("T")},
                                   {QStringLiteral("vEqpModel"), QStringLiteral("M")},
                                   {QStringLiteral("vEqpregNo"), QStringLiteral("R")},
                                   {QStringLiteral("cOwned"), QStringLiteral("N")}}));
        DbError e;
        QVERIFY2(s.save(&e), qPrintable(e.message()));
        // The name is the same in all three rows of the item table; only the id tells which one
        // was picked.
        QCOMPARE(
            number(QStringLiteral("SELECT nCritGrpDtlID FROM regFUEquip WHERE npctrid = ?"), {key.ctrId}),
            c.id);
        // Read back, the row is in its own grid and not in the other.
        Section plant(QStringLiteral("dgdPlant"), key);
        Section gear(QStringLiteral("dgdSafetyGear"), key);
        const bool isPlant = QLatin1String(c.grid) == QLatin1String("dgdPlant");
        QCOMPARE(plant.rows(), isPlant ? 1 : 0);
        QCOMPARE(gear.rows(), isPlant ? 0 : 1);
        Section& own = isPlant ? plant : gear;
        QCOMPARE(own.s->recordset()->valueAt(0, QStringLiteral("vCritDetlDesc")).toString(),
                 QStringLiteral("Generator"));
    }
}

// The group is the one the grid draws its items from: 34 staff positions, 39 offices, 35 plant, 37
// safety gear. The test adds Far Item to that group, so each list must hold it in its alphabetical
// place.
void TestDetailSections::everyItemListOffersItemsOfEveryLocation_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("offered"); // the items seeded at the user's location, and Far Item
    QTest::newRow("staff positions") << "dgdStaffQlf" << 34
                                     << QStringList{QStringLiteral("Far Item"), QStringLiteral("Site Agent")};
    QTest::newRow("offices") << "dgdOffcSerFacility" << 39
                             << QStringList{QStringLiteral("Far Item"), QStringLiteral("Office"),
                                            QStringLiteral("Workshop")};
    QTest::newRow("plant") << "dgdPlant" << 35
                           << QStringList{QStringLiteral("Crane"), QStringLiteral("Far Item")};
    QTest::newRow("safety gear") << "dgdSafetyGear" << 37
                                 << QStringList{QStringLiteral("Far Item"), QStringLiteral("Helmet")};
}

// The items are a master every location shares: an item another location saved last is offered
// in every list of the applicant's details.
void TestDetailSections::everyItemListOffersItemsOfEveryLocation()
{
    QFETCH(QString, grid);
    QFETCH(int, group);
    QFETCH(QStringList, offered);
    // An item of the applicant's type that another location defined.
    sql(QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, nfkTypeID, "
                       "cpLocCode) VALUES (901, ?, 'Far Item', 1, 'LOC2')"),
        {group});
    const AppDetailKey key = addApplication(101, 1, QStringLiteral("R-1"), 12);
    Section s(grid, key);
    QVERIFY(s.model()->menuAdd());
    test::Dialogs dialogs;
    QStringList listed;
    pickByText(dialogs, QStringLiteral("Far Item"), &listed);
    s.model()->pressButton(0, QStringLiteral("vCritDetlDesc"));
    // The press must open exactly one list. Without this, an empty list of names could come from
    // no dialog at all and would be harder to explain.
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(listed, offered);
}

// Plays two people working on the same rows: each section is loaded, the inspection then changes
// its columns in the table, and the clerk saves from what was loaded earlier. A save that wrote
// back all loaded columns would undo the inspection's change.
void TestDetailSections::inspectionColumnsSurviveResaves()
{
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"), 12);
    // The key columns as SQL text, in the order in which the three inserts below list them; it
    // must name the same application as key, or the sections would load nothing.
    const QString k = QStringLiteral("'LOC1', 100, 'R-1', 12");
    sql(QStringLiteral(
            "INSERT INTO regFUOffNService (cpLocCode, npCtrId, vfkRefNo, nfkApplId, nCritGrpDtlID, nSize, "
            "nRooms, nActualSize, nActualRooms, vEqpcond) VALUES (%1, 501, 10, 2, 9, 3, 'Good')")
            .arg(k));
    sql(QStringLiteral(
            "INSERT INTO regFUStaff (cpLocCode, npCtrId, vfkRefNo, nfkApplID, npSno, vStaffName, "
            "nCountryId, nQualifId, nfkPosition, nTotExp, nNoYrs, vProfRegNo, cPermanent, nConfQlfId, "
            "vEmpProof, vWPNo) VALUES (%1, 7, 'Ann', 1, 1, 341, 10, 5, 'P', 'Y', 1, 'Payslip', 'W-1')")
            .arg(k));
    sql(QStringLiteral(
            "INSERT INTO regFUEquip (cpLocCode, npctrid, vfkRefNo, nfkApplId, npSNo, nCritGrpDtlID, "
            "vEqpType, vEqpModel, dEqpm_date, vEqpregNo, nQty, cOwned, vRemarks, nActualQty, cSeen, "
            "vEqpCond) VALUES (%1, 8, 701, 'Msa', 'X2', '2011-04-05', 'REG', 4, 'N', 'old', 3, 'Y', 'Fair')")
            .arg(k));
    test::Messages boxes;
    // The second round loads what the first one saved, so a value lost or reset by the first save
    // would show in the end result.
    for (int round = 0; round < 2; ++round) {
        Section office(QStringLiteral("dgdOffcSerFacility"), key);
        Section staff(QStringLiteral("dgdStaffQlf"), key);
        Section gear(QStringLiteral("dgdSafetyGear"), key);
        // Written after loading and before the inspection's update, so the clerk's row is already
        // pending when the table changes beneath it. Round 0 writes 20 and round 1 writes 21.
        QVERIFY(office.write(0, QStringLiteral("nSize"), QString::number(20 + round)));
        QVERIFY(staff.write(0, QStringLiteral("vStaffName"), QStringLiteral("Ann %1").arg(round)));
        QVERIFY(gear.write(0, QStringLiteral("vRemarks"), QStringLiteral("new %1").arg(round)));
        // The inspection records its findings while the clerk edits: the clerk's save keeps them.
        sql(QStringLiteral("UPDATE regFUOffNService SET nActualSize = 9 + ?, vEqpcond = ?"),
            {round, QStringLiteral("Good %1").arg(round)});
        sql(QStringLiteral("UPDATE regFUStaff SET vEmpProof = ?, nConfQlfId = 1"),
            {QStringLiteral("Payslip %1").arg(round)});
        sql(QStringLiteral("UPDATE regFUEquip SET nActualQty = 3 + ?, cSeen = 'N'"), {round});
        for (Section* s : {&office, &staff, &gear}) {
            DbError e;
            QVERIFY2(s->save(&e), qPrintable(e.message()));
        }
    }
    QCOMPARE(sql(QStringLiteral("SELECT nSize FROM regFUOffNService")).toDouble(), 21.0);
    // The update of the last round set 9 + 1, so 10 must remain; 9 would mean the save put back
    // the value it had loaded.
    QCOMPARE(sql(QStringLiteral("SELECT nActualSize FROM regFUOffNService")).toDouble(), 10.0);
    QCOMPARE(sql(QStringLiteral("SELECT nActualRooms FROM regFUOffNService")).toDouble(), 3.0);
    QCOMPARE(sql(QStringLiteral("SELECT vEqpcond FROM regFUOffNService")).toString(),
             QStringLiteral("Good 1"));
    QCOMPARE(sql(QStringLiteral("SELECT vStaffName FROM regFUStaff")).toString(), QStringLiteral("Ann 1"));
    // "Payslip 1" from the last inspection and the untouched "W-1" of the first insert, joined
    // without a blank.
    QCOMPARE(sql(QStringLiteral("SELECT vEmpProof || vWPNo FROM regFUStaff")).toString(),
             QStringLiteral("Payslip 1W-1"));
    QCOMPARE(number(QStringLiteral("SELECT nConfQlfId FROM regFUStaff")), 1);
    // Still the serial it was inserted with: the save updates the row in place and does not
    // replace it by a new one with a new serial.
    QCOMPARE(number(QStringLiteral("SELECT npSno FROM regFUStaff")), 7);
    // The safety gear keeps its hidden values, its date of manufacture and the inspection's.
    QCOMPARE(sql(QStringLiteral("SELECT vRemarks FROM regFUEquip")).toString(), QStringLiteral("new 1"));
    // In order: Msa, X2, REG, then N for owned, N for seen as the inspection set it, and Fair.
    // None of these columns was written by the clerk.
    QCOMPARE(sql(QStringLiteral("SELECT vEqpType || vEqpModel || vEqpregNo || cOwned || cSeen || vEqpCond "
                                "FROM regFUEquip"))
                 .toString(),
             QStringLiteral("MsaX2REGNNFair"));
    QCOMPARE(toDate(sql(QStringLiteral("SELECT dEqpm_date FROM regFUEquip"))), QDate(2011, 4, 5));
    QCOMPARE(sql(QStringLiteral("SELECT nActualQty FROM regFUEquip")).toDouble(), 4.0);
    QCOMPARE(number(QStringLiteral("SELECT npSNo FROM regFUEquip")), 8);
}

void TestDetailSections::anEstablishmentTwiceIsRefusedAndAChangedOneUpdatesItsRow()
{
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"), 12);
    sql(QStringLiteral(
        "INSERT INTO regFUOffNService (cpLocCode, npCtrId, vfkRefNo, nfkApplId, nCritGrpDtlID, nSize, "
        "nRooms, nActualSize, nActualRooms) VALUES ('LOC1', 100, 'R-1', 12, 501, 10, 2, 9, 3)"));
    Section office(QStringLiteral("dgdOffcSerFacility"), key);
    QVERIFY(office.model()->menuAdd());
    test::Messages boxes;
    // Row 0 is the stored one and already holds 501, so the same establishment in the new line is
    // refused as soon as the cell is written.
    QVERIFY(!office.write(1, QStringLiteral("nCritGrpDtlID"), 501));
    QCOMPARE(boxes.texts(), QStringList{st::kEstablishmentTwice});
    // The refused cell did not turn the new line into a record, so only the stored row is counted
    // and the later save has nothing to insert.
    QCOMPARE(office.rows(), 1);
    // The stored row changes its establishment: the same row, the inspection's values kept.
    QVERIFY(office.write(0, QStringLiteral("nCritGrpDtlID"), 502));
    DbError e;
    QVERIFY2(office.save(&e), qPrintable(e.message()));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUOffNService")), 1);
    QCOMPARE(number(QStringLiteral("SELECT nCritGrpDtlID FROM regFUOffNService")), 502);
    // Changing the establishment keeps the size measured before; 0 here would mean the row had
    // been deleted and inserted anew.
    QCOMPARE(sql(QStringLiteral("SELECT nActualSize FROM regFUOffNService")).toDouble(), 9.0);
    // Two new rows of one establishment never reach the table: the key refuses the second.
    office.reload();
    QVERIFY(office.model()->menuAdd());
    // 501 became free when the stored row moved to 502, so it is accepted now and saved as a
    // second row.
    QVERIFY(office.writeAll(1, {{QStringLiteral("nCritGrpDtlID"), 501},
                                {QStringLiteral("nSize"), QStringLiteral("4")},
                                {QStringLiteral("nRooms"), QStringLiteral("1")}}));
    QVERIFY2(office.save(&e), qPrintable(e.message()));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUOffNService")), 2);
    // The new row starts with 0. The 9 belongs to the row that once held 501 and must not be found
    // again through that number.
    QCOMPARE(
        sql(QStringLiteral("SELECT nActualSize FROM regFUOffNService WHERE nCritGrpDtlID = 501")).toDouble(),
        0.0);
}

void TestDetailSections::unknownCodesStayVisible()
{
    // Rows whose codes have no row (a country, class or item never seeded) are listed all the same.
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"), 12);
    // Country 99 is not among the seeded codes and the position is NULL. A query that joined the
    // names strictly would drop this row and the clerk would not see it.
    sql(QStringLiteral("INSERT INTO regFUStaff (cpLocCode, npCtrId, vfkRefNo, nfkApplID, npSno, vStaffName, "
                       "nCountryId, nfkPosition) VALUES ('LOC1', 100, 'R-1', 12, 1, 'Ann', 99, NULL)"));
    sql(QStringLiteral(
        "INSERT INTO regFUFirmexp (cpLocCode, npCtrId, vpRefNo, nfkApplId, npProjSno, vProjName, "
        "nLocId, nfkClientClassRec, nfkConsClassRec) VALUES ('LOC1', 100, 'R-1', 12, 1, 'Dam', 98, 97, "
        "NULL)"));
    // Without an item there is no group to tell plant from safety gear. Such a row is shown in the
    // plant grid and not in the other, so it appears once and not twice or nowhere.
    sql(QStringLiteral(
        "INSERT INTO regFUEquip (cpLocCode, npctrid, vfkRefNo, nfkApplId, npSNo, nCritGrpDtlID, nQty) "
        "VALUES ('LOC1', 100, 'R-1', 12, 1, NULL, 1)"));
    // Each Section here is a temporary that lives just long enough to be loaded and counted.
    QCOMPARE(Section(QStringLiteral("dgdStaffQlf"), key).rows(), 1);
    QCOMPARE(Section(QStringLiteral("dgdFirmExp"), key).rows(), 1);
    QCOMPARE(Section(QStringLiteral("dgdPlant"), key).rows(), 1);
    QCOMPARE(Section(QStringLiteral("dgdSafetyGear"), key).rows(), 0);
}

void TestDetailSections::moneyColumnsCarryTheLocalCurrency()
{
    // USD is inserted first, so taking the first row would give the wrong answer; the one with
    // code 1 is wanted. The blanks around KES have to be cut off before it can serve as a caption.
    sql(QStringLiteral("INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('USD', 2), "
                       "(' KES ', 1)"));
    QCOMPARE(localCurrencyCode(cnVEK()), QStringLiteral("KES"));
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"), 12);
    const QList<std::pair<QString, QString>> money{
        {QStringLiteral("dgdAnnTurnOver"), QStringLiteral("nTurnOver")},
        {QStringLiteral("dgdFixedAsset"), QStringLiteral("nAssetVal")},
        {QStringLiteral("dgdFirmExp"), QStringLiteral("nOrigSum")},
        {QStringLiteral("dgdFirmExp"), QStringLiteral("nFinSum")}};
    for (const auto& [grid, field] : money) {
        Section s(grid, key);
        const int column = s.model()->columnOfField(field);
        QCOMPARE(s.model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("KES"));
        QVERIFY(s.model()->menuAdd());
        test::Messages boxes;
        QVERIFY(s.write(0, field, QStringLiteral("1,500,000")));
        // The cell shows the amount grouped and with two decimals whatever was typed.
        QCOMPARE(s.model()->index(0, column).data().toString(), QStringLiteral("1,500,000.00"));
    }
}

// Four clerks save five times each, for applications of their own, while the others do the same.
// The serials are shared between them, so two saves that took the same next number would either
// fail or show as too few distinct serials.
void TestDetailSections::concurrentClerksTakeDistinctSerials()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once need the server");
    constexpr int kClerks = 4;
    constexpr int kRounds = 5;
    QList<AppDetailKey> keys;
    // The applications are created before the clerks start, so only the saves run side by side.
    // Different applicants keep the clerks from touching each other's rows and leave the serials
    // as the only thing they compete for.
    for (int w = 0; w < kClerks; ++w)
        keys << addApplication(100 + w, 1, QStringLiteral("R-%1").arg(w), 12);
    // A new row without any serial: finding the number is left to the store.
    const auto row = [](const QVariantMap& values) {
        DetailRow r;
        r.state = DetailRowState::New;
        r.values = values;
        return r;
    };
    // Each clerk works on a connection of its own. Errors are returned as text and checked after
    // all have finished, because QVERIFY2 leaves with a plain return and cannot be used in a
    // function that returns a value.
    const QStringList failures = test::atOnce(kClerks, [&](Connection& connection, int w) {
        ApplicantDetailsStore store(connection);
        FirmProfile profile;
        profile.town = QStringLiteral("T");
        QStringList out;
        for (int round = 0; round < kRounds; ++round) {
            const QString name = QStringLiteral("%1-%2").arg(w).arg(round);
            // One save takes four serials in three tables. The two equipment rows, one of plant
            // and one of safety gear, share a table and so need two different serials within the
            // same save.
            const QList<DetailChanges> grids{
                {DetailTable::Staff, {row({{QStringLiteral("vStaffName"), name}})}},
                {DetailTable::Equipment,
                 {row({{QStringLiteral("nCritGrpDtlID"), 601}, {QStringLiteral("vRemarks"), name}}),
                  row({{QStringLiteral("nCritGrpDtlID"), 701}, {QStringLiteral("vRemarks"), name}})}},
                {DetailTable::FirmExp, {row({{QStringLiteral("vProjName"), name}})}}};
            DbError e;
            if (!store.save(keys.at(w), profile, grids, {QStringLiteral("c"), {}}, &e))
                out << e.message();
        }
        return out.join(u'\n');
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // 4 clerks times 5 rounds make 20 saves, so 20 staff and project serials and 40 equipment
    // serials are expected. One number given twice would lower the distinct count.
    constexpr int kSaves = kClerks * kRounds;
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npSno) FROM regFUStaff")), kSaves);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npSNo) FROM regFUEquip")), 2 * kSaves);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npProjSno) FROM regFUFirmexp")), kSaves);
    // Both equipment rows of a save carry the same remark and applicant, so they count as one: 20
    // pairs mean that no save is missing altogether.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT vRemarks || npctrid) FROM regFUEquip")), kSaves);
}

// Each row retypes one cell of a stored record as text. The name must be found in the list that
// belongs to the cell, whatever its case and the blanks around it, and its code stored; otherwise
// the record is refused with the place and column named.
void TestDetailSections::typedCellsResolveWithinTheirListsOrRefuse_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // "" accepted
    QTest::addColumn<QString>("column");  // the refused column's caption
    QTest::addColumn<QString>("stored");  // the column that takes the value
    QTest::addColumn<QVariant>("value");  // what it holds after the save

    const auto add = [](const char* name, const char* grid, const char* field, const QString& typed,
                        const QString& refusal, const char* column, const char* stored,
                        const QVariant& value) {
        QTest::newRow(name) << QString::fromLatin1(grid) << QString::fromLatin1(field) << typed << refusal
                            << QString::fromLatin1(column) << QString::fromLatin1(stored) << value;
    };
    const QString ok;
    const QVariant none;
    const char* staff = "dgdStaffQlf";
    add("nationality exact", staff, "CountryName", "Uganda", ok, "", "nCountryId", 2);
    add("nationality in another case", staff, "CountryName", "uGANDA", ok, "", "nCountryId", 2);
    add("nationality padded", staff, "CountryName", "  Uganda ", ok, "", "nCountryId", 2);
    // Blank clears the code to NULL where the column may be empty. The establishment further down
    // may not, and has a refusal of its own.
    add("nationality blank is none", staff, "CountryName", " ", ok, "", "nCountryId", none);
    add("nationality unknown", staff, "CountryName", "Peru", st::notInList("Peru"), "Nationality", "", none);
    add("qualification saved at the location", staff, "vProf_Qualify_Name", "ENGINEER ", ok, "", "nQualifId",
        1);
    // Architect is defined at LOC2 only and still resolves for a user of LOC1.
    add("qualification saved last at another location", staff, "vProf_Qualify_Name", "Architect", ok, "",
        "nQualifId", 2);
    add("position of group 34", staff, "vCritDetlDesc", "site agent", ok, "", "nfkPosition", 341);
    // Office is an item, but of group 39 and not 34. Looking the name up in the whole item table
    // would store an office as a position.
    add("position: an office item", staff, "vCritDetlDesc", "Office", st::notInList("Office"),
        "Position in the Company", "", none);
    const char* office = "dgdOffcSerFacility";
    // Store has no type of its own in the item table and is found for an applicant of type 1 all
    // the same.
    add("establishment changed: its row updated", office, "vCritDetlDesc", "store", ok, "", "nCritGrpDtlID",
        503);
    add("establishment: a plant item", office, "vCritDetlDesc", "Crane", st::notInList("Crane"),
        "Establishment", "", none);
    // The test stores a second row with Workshop for this grid, so typing that name into the first
    // row makes it appear twice.
    add("establishment twice", office, "vCritDetlDesc", "Workshop", st::kEstablishmentTwice, "Establishment",
        "", none);
    add("establishment blank", office, "vCritDetlDesc", "", st::kEstablishment, "Establishment", "", none);
    add("plant exact", "dgdPlant", "vCritDetlDesc", "CRANE", ok, "", "nCritGrpDtlID", 601);
    add("plant: a safety-gear item", "dgdPlant", "vCritDetlDesc", "Helmet", st::notInList("Helmet"),
        "Name of the Equipment", "", none);
    // Dozer is in the plant group but belongs to type 2, while the section works for type 1.
    add("plant: another type's item", "dgdPlant", "vCritDetlDesc", "Dozer", st::notInList("Dozer"),
        "Name of the Equipment", "", none);
    add("plant date that is none", "dgdPlant", "dEqpm_date", "35/13/2015", st::kDateOnly,
        "Date of Manufacture", "", none);
    add("safety gear exact", "dgdSafetyGear", "vCritDetlDesc", " helmet", ok, "", "nCritGrpDtlID", 701);
    add("safety gear: a plant item", "dgdSafetyGear", "vCritDetlDesc", "Crane", st::notInList("Crane"),
        "Name of the Safety Gear", "", none);
    add("referee class", "dgdReferee", "vClassDesc", "class c", ok, "", "nfkClassID", 3);
    // Class D exists under number 4 with its active flag off; a class in that state cannot be
    // chosen by typing it either.
    add("referee class not active", "dgdReferee", "vClassDesc", "Class D", st::notInList("Class D"),
        "Class Recommended", "", none);
    const char* project = "dgdFirmExp";
    add("project country", project, "CountryName", " kenya", ok, "", "nLocId", 1);
    add("client recommendation", project, "sClientClass", "CLASS C", ok, "", "nfkClientClassRec", 3);
    add("consultant recommendation not active", project, "sConsClass", "Class D", st::notInList("Class D"),
        "Consultant Recommendation", "", none);
    // The dates are still required although this test switches the window's checks off: the
    // refusal comes from resolving the typed sections, not from the cell.
    add("project without Started On", project, "dProjStdate", "", st::kStartedBlank, "Started On", "", none);
    add("project without Completed On", project, "dProjendate", " ", st::kCompletedBlank, "Completed On", "",
        none);
    add("project started on a typed date", project, "dProjStdate", "05/03/2015", ok, "", "dProjStdate",
        QDate(2015, 3, 5));
    // February has no 31st, so this is refused although day and month each lie in their usual
    // range.
    add("project date that is none", project, "dProjendate", "31/02/2020", st::kDateOnly, "Completed On", "",
        none);
    add("place moved to another region", "dgdLocDtls", "Region_Name", "coast", ok, "", "nLocId", 2);
    add("place in no region of the list", "dgdLocDtls", "Region_Name", "Atlantis", st::notInList("Atlantis"),
        "Location", "", none);
    // The stored shareholder is an Architect with code 2, so 1 can only come from resolving the
    // typed name.
    add("shareholder qualification", "dgdShrHldrPrntr", "vProf_Qualify_Name", "engineer", ok, "",
        "nfkQualifId", 1);
    add("shareholder nationality unknown", "dgdShrHldrPrntr", "CountryName", "Mars", st::notInList("Mars"),
        "Nationality", "", none);
}

void TestDetailSections::typedCellsResolveWithinTheirListsOrRefuse()
{
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QVariant, value);
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (2, 'Uganda')"));
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (4, 'Class D', 'N')"));
    sql(QStringLiteral(
        "INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name, cpLocCode) "
        "VALUES (2, 'Architect', 'LOC2')"));
    sql(QStringLiteral("INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (1, 'Lake', 1), "
                       "(2, 'Coast', 1)"));
    sql(QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, nfkTypeID) "
                       "VALUES (503, 39, 'Store', NULL), (602, 35, 'Dozer', 2)"));
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"), 12);
    // Collects from here to the end, so the comparisons below also prove that entering the
    // starting rows raised no box.
    test::Messages boxes;
    {
        // The stored rows, entered as the applicant window enters them.
        Section entry(grid, key);
        // The complete row serves most grids; places and shareholders get theirs here, with codes
        // that differ from the ones the cases type, so an unchanged row cannot pass for a resolved
        // one.
        RowValues row = completeRow(grid);
        if (grid == QLatin1String("dgdLocDtls"))
            row = {{QStringLiteral("nLocId"), 1},
                   {QStringLiteral("Region_Name"), QStringLiteral("Lake")},
                   {QStringLiteral("vLocAdd1"), QStringLiteral("PO 7")}};
        if (grid == QLatin1String("dgdShrHldrPrntr"))
            row = {{QStringLiteral("vFname"), QStringLiteral("Eve")},
                   {QStringLiteral("nfkQualifId"), 2},
                   {QStringLiteral("vProf_Qualify_Name"), QStringLiteral("Architect")},
                   {QStringLiteral("nfkCountryId"), 1},
                   {QStringLiteral("CountryName"), QStringLiteral("Kenya")},
                   {QStringLiteral("nPerShares"), QStringLiteral("10")},
                   {QStringLiteral("cTechDir"), QStringLiteral("N")}};
        QVERIFY(entry.model()->menuAdd());
        QVERIFY(entry.writeAll(0, row));
        // Goes to the line below the first without another menuAdd(). The case that types Workshop
        // twice depends on this row.
        if (grid == QLatin1String("dgdOffcSerFacility"))
            QVERIFY(entry.writeAll(1, {{QStringLiteral("nCritGrpDtlID"), 502},
                                       {QStringLiteral("vCritDetlDesc"), QStringLiteral("Workshop")},
                                       {QStringLiteral("nSize"), QStringLiteral("5")},
                                       {QStringLiteral("nRooms"), QStringLiteral("1")}}));
        DbError e;
        QVERIFY2(entry.save(&e), qPrintable(e.message()));
    }
    // The way the registered-contractor window sets up its sections: no checks, no pick lists and
    // no menu, with codes typed by name. typedCodes is what lets the cell take a name that is
    // resolved later.
    SectionPolicy registered;
    registered.checks = false;
    registered.pickLists = false;
    registered.typedCodes = true;
    registered.grid.menu = false;
    Section s(grid, key, registered);
    const int rows = s.rows();
    const int col = s.model()->columnOfField(field);
    QVERIFY(col >= 0);
    // Without pick lists the cell must not offer a button, so typing is the only way to change it.
    QCOMPARE(s.model()->buttonKind(col), EditableDetailGrid::ButtonKind::None);
    // Typed as the grid's editor types: the cell takes text; a date that is none is refused there.
    if (!s.model()->setData(s.model()->index(0, col), typed, Qt::EditRole)) {
        QCOMPARE(boxes.texts(), QStringList{refusal});
        QCOMPARE(refusal, st::kDateOnly);
        return;
    }
    QVERIFY(boxes.texts().isEmpty());
    // Runs over the typed sections before the save and puts the codes behind the names. The middle
    // argument tells which tab and grid a section stands in, as the refusal has to say where to
    // look.
    const bool passed = resolveTypedSections({s.s},
                                             [](DetailGridSection*) {
                                                 return SectionPlace{"Tab", "Grid"};
                                             },
                                             {});
    QCOMPARE(passed, refusal.isEmpty());
    if (!passed) {
        // The row is named as people count, so index 0 appears as 1.
        QCOMPARE(boxes.texts(), QStringList{st::refusedAt(refusal, "Tab", "Grid", 1, column)});
        return;
    }
    QVERIFY(boxes.texts().isEmpty());
    DbError e;
    QVERIFY2(s.save(&e), qPrintable(e.message()));
    // Reads the table again, so the count that follows is of stored rows and not of those in
    // memory.
    s.reload();
    QCOMPARE(s.rows(), rows); // the typed row was updated where it stood
    const QString table = AppDetailTables::spec(s.s->table()).table;
    // NULL never equals anything in SQL, so an empty code needs IS NULL instead of a comparison.
    // Exactly one row may match, even in the office grid with its two rows.
    if (value.isNull())
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL").arg(table, stored)), 1);
    else
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, stored),
                        {value.typeId() == QMetaType::QDate ? sqlDate(value.toDate()) : value}),
                 1);
}

// The row under test always starts at 5 percent, so a refused entry is expected to leave 5. With a
// total given, typing the number of shares sets the percentage.
void TestDetailSections::theShareholdersHoldNoMoreThanAllTheShares_data()
{
    QTest::addColumn<bool>("checks");   // the window's checks (off in the registered-contractor window)
    QTest::addColumn<QString>("total"); // the firm's Total Share; "none" where the window has no such box
    QTest::addColumn<QStringList>("others"); // the % Shares of the shareholders already in the grid
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("percent"); // the % Shares of the row then
    const QString none;
    // 250 of 1,000 shares are 25 percent.
    QTest::newRow("the percentage follows the shares out of the total")
        << true << "1,000" << QStringList() << "nNoOfShares"
        << "250" << none << 25.0;
    // 1,000 shares of 100 would be 1000 percent, but the count itself is refused first and the
    // text names both numbers, grouped.
    QTest::newRow("shares above the total")
        << true << "100" << QStringList() << "nNoOfShares"
        << "1000" << st::kSharesAboveTotal.arg(QStringLiteral("1,000"), QStringLiteral("100")) << 5.0;
    // The limit itself is allowed: 100 of 100 shares are 100 percent.
    QTest::newRow("all the shares") << true << "100" << QStringList() << "nNoOfShares"
                                    << "100" << none << 100.0;
    QTest::newRow("a percentage above 100") << true << "none" << QStringList() << "nPerShares"
                                            << "100.5" << st::kSharesAboveAll << 5.0;
    // 60 and 50 make the 110 named in the text. The 5 the row held before is replaced and not
    // added, or it would say 115.
    QTest::newRow("a percentage that passes 100 with the others'")
        << true << "none" << QStringList{QStringLiteral("60")} << "nPerShares"
        << "50" << st::kSharesPastAll.arg(QStringLiteral("110")) << 5.0;
    // No percentage is typed here: 500 of 1,000 shares are 50 percent, and with the other 60 that
    // makes 110. The sum has to be checked on this path too.
    QTest::newRow("shares whose percentage passes 100 with the others'")
        << true << "1,000" << QStringList{QStringLiteral("60")} << "nNoOfShares"
        << "500" << st::kSharesPastAll.arg(QStringLiteral("110")) << 5.0;
    QTest::newRow("a percentage that makes 100 with the others'")
        << true << "none" << QStringList{QStringLiteral("60"), QStringLiteral("20")} << "nPerShares"
        << "20" << none << 20.0;
    // One share of three is 33.3333333333333 percent; with twice 33.3333 the sum stays a little
    // under 100 and must not be refused through rounding.
    QTest::newRow("thirds of the shares make 100")
        << true << "3" << QStringList{QStringLiteral("33.3333"), QStringLiteral("33.3333")} << "nNoOfShares"
        << "1" << none << 33.3333333333333;
    QTest::newRow("checks off: a percentage above 100") << false << "none" << QStringList() << "nPerShares"
                                                        << "1000" << st::kSharesAboveAll << 5.0;
    // Without a total there is nothing to divide by, so the 7 shares are accepted and the 5
    // percent stay.
    QTest::newRow("checks off and no total: shares leave the percentage typed")
        << false << "none" << QStringList() << "nNoOfShares"
        << "7" << none << 5.0;
}

// Whatever the window, no shareholder holds more than all the shares, and together they hold no
// more than 100 %: a count above the firm's total, a percentage above 100 and percentages adding
// up past 100 are refused by name, the row keeping its percentage. Where the window gives the
// total, the percentage follows the number of shares out of it; where it gives none, a number of
// shares leaves the percentage typed as it was.
void TestDetailSections::theShareholdersHoldNoMoreThanAllTheShares()
{
    QFETCH(bool, checks);
    QFETCH(QString, total);
    QFETCH(QStringList, others);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(double, percent);
    const AppDetailKey key = addApplication(100, 1, QStringLiteral("R-1"), 11);
    QWidget host;
    SectionPolicy policy;
    policy.checks = checks;
    // Left empty for a window that has no box for the total, which is how the section can tell
    // that no percentage can be worked out.
    std::function<QString()> totalShares;
    if (total != QLatin1String("none"))
        totalShares = [total] { return total; };
    // Built directly and not through Section, because factory() passes no source for the total.
    // The setup that follows has to do the same steps in the same order.
    DetailGridSection* s = makeShareholdersSection(cnVEK(), &host, policy, totalShares, {});
    s->setKeySource([key] { return key; });
    s->model()->setModeSource([] { return EditMode::Editing; });
    DbError e;
    QVERIFY2(s->load(key, &e), qPrintable(e.message()));
    s->model()->enterEditing();
    // Reads the number from the record and not from the displayed text, so the formatting of the
    // cell plays no part.
    const auto percentOf = [s](int row) {
        return leadingNumber(s->recordset()->valueAt(row, QStringLiteral("nPerShares")).toString());
    };
    test::Messages boxes;
    // A shareholder whose row every check passes, holding `percent`.
    const auto holder = [s](int row, const QString& name, const QString& percent) {
        const RowValues values = {{QStringLiteral("vFname"), name},
                                  {QStringLiteral("nfkQualifId"), 1},
                                  {QStringLiteral("vProf_Qualify_Name"), QStringLiteral("Engineer")},
                                  {QStringLiteral("nfkCountryId"), 1},
                                  {QStringLiteral("CountryName"), QStringLiteral("Kenya")},
                                  {QStringLiteral("cTechDir"), QStringLiteral("N")},
                                  {QStringLiteral("nPerShares"), percent}};
        if (!s->model()->menuAdd())
            return false;
        for (const auto& [field, value] : values)
            if (!s->model()->writeValue(row, field, value))
                return false;
        return true;
    };
    // Counts along with the rows added, so after the loop it is the index of the row under test.
    int row = 0;
    for (const QString& other : std::as_const(others)) {
        QVERIFY(holder(row, QStringLiteral("Holder %1").arg(row), other));
        ++row;
    }
    QVERIFY(holder(row, QStringLiteral("Ann"), QStringLiteral("5")));
    // None of the starting rows may have been refused, as the next comparison expects the box of
    // the typed value alone.
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(s->model()->writeValue(row, field, typed), refusal.isEmpty());
    QCOMPARE(boxes.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // Checked after acceptance and refusal alike: the new percentage in the first case, the
    // untouched 5 in the second.
    QCOMPARE(percentOf(row), percent);
}

VEK_TEST_MAIN(TestDetailSections)
#include "tst_detailsections.moc"
