// The code tables with rules of their own: categories, countries, qualifications and company
// registration statuses.

#include "MasterDriver.h"
#include "RightsRecord.h"

#include "masters/CodeTables.h"

using namespace vek;
using namespace vek::test;

// Drives four grid windows from typing to stored row. A test puts in rows by SQL where it needs
// them, opens the window with openMaster, works it through MasterDriver, then compares the
// collected message texts, the grid and the table. Field names come from each form's settings(),
// so the tests follow the configuration the windows themselves use. init() runs before every test
// and every data row, so counts such as "exactly one MAJOR" need no clean-up. Qt Test runs the
// slots in the order declared, which is why the check of rights has to stay last.
class TestOwnRules : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in this slot are global data: Qt Test runs each test function once for every one
    // of them, combined with the function's own rows.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signInAsAClerk(QStringLiteral("LOC1"));
    }

    void maximumClassesIsAWholeNumber_data();
    void maximumClassesIsAWholeNumber();
    void everyNewCountryGetsExchangeRateOne();
    void qualificationsAreListedByName();
    void companyStatusesListOnlyActiveRows();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

void TestOwnRules::maximumClassesIsAWholeNumber_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QVariant>("stored"); // the maximum saved; invalid when the row is not saved

    const GridMasterConfig& c = frmCntrctCategory::settings();
    const QString blankDesc = gridmaster::blankMessage(QStringLiteral("Category Description"));
    const QString blankMax = gridmaster::blankMessage(QStringLiteral("Classes Allowed"));
    const QString numeric = QStringLiteral("Class Allowed  should be numeric");
    // Ties the literal, double space included, to the form's setting, so a changed wording fails
    // here and not as a puzzling mismatch in every row below.
    QCOMPARE(c.numberMessage, numeric);
    // Both faults are reported by one Save, description first and maximum second; the order in the
    // list matters because the lists are compared whole.
    QTest::newRow("blank description and x") << ""
                                             << "x" << QStringList{blankDesc, numeric} << QVariant();
    // An empty maximum gets only the blank message, not the numeric one as well.
    QTest::newRow("both blank") << ""
                                << "" << QStringList{blankDesc, blankMax} << QVariant();
    QTest::newRow("blank maximum") << "MAJOR"
                                   << "" << QStringList{blankMax} << QVariant();
    QTest::newRow("a fraction") << "MAJOR"
                                << "2.5" << QStringList{numeric} << QVariant();
    QTest::newRow("a negative number") << "MAJOR"
                                       << "-1" << QStringList{numeric} << QVariant();
    // Leading digits are not enough: the text is refused, not cut down to 7.
    QTest::newRow("a number with a word") << "MAJOR"
                                          << "7 classes" << QStringList{numeric} << QVariant();
    // Blanks around the number are tolerated, and 3 is what reaches the table.
    QTest::newRow("blanks around 3") << "MAJOR"
                                     << " 3 " << QStringList{gridmaster::kSaved} << QVariant(3);
    QTest::newRow("twelve") << "MAJOR"
                            << "12" << QStringList{gridmaster::kSaved} << QVariant(12);
}

void TestOwnRules::maximumClassesIsAWholeNumber()
{
    QFETCH(QString, description);
    QFETCH(QString, maximum);
    QFETCH(QStringList, messages);
    QFETCH(QVariant, stored);

    const GridMasterConfig& c = frmCntrctCategory::settings();
    // Locals are destroyed in reverse order, so the driver goes before the window it points to,
    // and the message collector outlives both.
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmCntrctCategory"));
    MasterDriver d(w.get());
    const int before = d.records();
    d.click("cmdNew");
    // The active flag opens the row; it is not required.
    QVERIFY(d.typeNew(c.flagField, QStringLiteral("Y")));
    // Read after typeNew has added the row, so the last index is the new one.
    const int row = d.records() - 1;
    QVERIFY(d.type(row, c.descField, description));
    QVERIFY(d.type(row, c.numberField, maximum));
    d.makeCurrent(row);
    d.focusGrid();
    d.click("cmdSave");

    QCOMPARE(boxes.texts(), messages);
    const int saved = scalarOf(QStringLiteral("SELECT COUNT(*) FROM regContrCat WHERE vCatDesc = ?"),
                               {QStringLiteral("MAJOR")})
                          .toInt();
    // The validity of stored selects the branch: QVariant(12) expects a saved row holding 12,
    // while QVariant() expects a refusal with nothing written.
    if (stored.isValid()) {
        QCOMPARE(saved, 1);
        QCOMPARE(
            scalarOf(QStringLiteral("SELECT nMaxClasses FROM regContrCat WHERE vCatDesc = 'MAJOR'")).toInt(),
            stored.toInt());
        // The list may grow by the saved row only; a leftover blank row would make it before + 2.
        QCOMPARE(d.records(), before + 1);
    } else {
        QCOMPARE(saved, 0);
        QVERIFY(d.gridHasFocus());
        QCOMPARE(d.buttons(), QStringLiteral("10011"));
    }
}

void TestOwnRules::everyNewCountryGetsExchangeRateOne()
{
    // The rate is 2.5 so that a save which wrongly reset it to 1 would show.
    execSql(QStringLiteral("INSERT INTO Country (CountryName, CurrencyCode, Currency, ExchangeRate) "
                           "VALUES ('ALPHALAND', 'ALP', 'ALPHA DOLLAR', 2.5)"));
    const GridMasterConfig& c = frmCountryMaster::settings();
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmCountryMaster"));
    MasterDriver d(w.get());
    // The rate is hidden from the clerk, so the 1.0 found later for new countries was not typed.
    QVERIFY(w->grid()->isColumnHidden(d.column(QStringLiteral("ExchangeRate"))));
    QVERIFY(w->grid()->isColumnHidden(d.column(QStringLiteral("CountryCode"))));

    d.click("cmdNew");
    QVERIFY(d.typeNew(c.descField, QStringLiteral("BETALAND")));
    QVERIFY(d.type(d.records() - 1, QStringLiteral("CurrencyCode"), QStringLiteral("BET")));
    // The second new row is started from its currency, the first stays behind.
    QVERIFY(d.typeNew(QStringLiteral("Currency"), QStringLiteral("GAMMA POUND")));
    QVERIFY(d.type(d.records() - 1, c.descField, QStringLiteral("GAMMALAND")));
    // A stored country renamed keeps its own rate.
    QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("ALPHALAND")), QStringLiteral("ALPHA REPUBLIC")));
    // Three rows are pending here, two new and one renamed, and only one is current. A single Save
    // has to write them all and give a single message.
    d.makeCurrent(d.rowOf(QStringLiteral("GAMMALAND")));
    d.focusGrid();
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kSaved});

    // An invalid QVariant converts to 0.0, so a country that was never written cannot pass for one
    // with rate 1.
    auto rate = [](const char* name) {
        return scalarOf(QStringLiteral("SELECT ExchangeRate FROM Country WHERE CountryName = ?"),
                        {QString::fromLatin1(name)})
            .toDouble();
    };
    QCOMPARE(rate("BETALAND"), 1.0);
    QCOMPARE(rate("GAMMALAND"), 1.0);
    // Found under its new name with the old rate, which shows that the rename left the rate alone.
    QCOMPARE(rate("ALPHA REPUBLIC"), 2.5);
    // The saved rows are read back with the codes the database gave them.
    for (int r = 0; r < d.records(); ++r)
        QVERIFY(d.value(r, QStringLiteral("CountryCode")).toLongLong() > 0);
}

void TestOwnRules::qualificationsAreListedByName()
{
    // Inserted out of alphabetical order, so a list in order of insertion would start with
    // ZOOLOGIST and fail.
    for (const char* name : {"ZOOLOGIST", "ARCHITECT", "MASON"})
        execSql(QStringLiteral("INSERT INTO regProfessional_Qualif (vProf_Qualify_Name) VALUES (?)"),
                {QString::fromLatin1(name)});
    const GridMasterConfig& c = frmQualificationMaster::settings();
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmQualificationMaster"));
    MasterDriver d(w.get());
    QCOMPARE(d.records(), 3);
    QCOMPARE(d.text(0, c.descField), QStringLiteral("ARCHITECT"));
    QCOMPARE(d.text(1, c.descField), QStringLiteral("MASON"));
    QCOMPARE(d.text(2, c.descField), QStringLiteral("ZOOLOGIST"));
    // After Save the list is read again in the same order.
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.descField, QStringLiteral("ENGINEER")));
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kSaved});
    // Between ARCHITECT and MASON; a row merely left at the end after Save would be at index 3.
    QCOMPARE(d.text(1, c.descField), QStringLiteral("ENGINEER"));
}

void TestOwnRules::companyStatusesListOnlyActiveRows()
{
    execSql(QStringLiteral("INSERT INTO regMStatus (vRegStatusDesc, bActive) VALUES ('LIMITED', 'Y')"));
    execSql(QStringLiteral("INSERT INTO regMStatus (vRegStatusDesc, bActive) VALUES ('PARTNERSHIP', 'Y')"));
    execSql(QStringLiteral("INSERT INTO regMStatus (vRegStatusDesc, bActive) VALUES ('DISSOLVED', 'N')"));
    const GridMasterConfig& c = frmMRegStatus::settings();
    Messages boxes;
    auto w = openMaster(QStringLiteral("frmMRegStatus"));
    MasterDriver d(w.get());
    // Three rows are stored but two are listed; DISSOLVED is filtered out by its flag.
    QCOMPARE(d.records(), 2);
    QCOMPARE(d.rowOf(QStringLiteral("DISSOLVED")), -1);
    // A status set to 'N' is saved and no longer listed.
    d.click("cmdEdit");
    // Typed in lower case on purpose: the table must hold a capital N afterwards.
    QVERIFY(d.type(d.rowOf(QStringLiteral("PARTNERSHIP")), c.flagField, QStringLiteral("n")));
    d.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(d.records(), 1);
    // The grid no longer shows the row, so SQL is used to prove that it was updated and not
    // deleted.
    QCOMPARE(scalarOf(QStringLiteral("SELECT bActive FROM regMStatus WHERE vRegStatusDesc = 'PARTNERSHIP'"))
                 .toString(),
             QStringLiteral("N"));
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestOwnRules::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_ownrules"));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
VEK_TEST_MAIN(TestOwnRules)
#include "tst_ownrules.moc"
