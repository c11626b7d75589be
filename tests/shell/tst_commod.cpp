/*
 * Checks the shared database lookups, the text and date formatting, the clearing of a form, the
 * command list of VEKDatEnv and the sign-in values. The lookup tests share a small fixture that is
 * loaded anew before each test, so row counts and ids can be stated as plain numbers. They check
 * two things together: what a call returns, and how many messages it shows on the way. That
 * pairing matters because 0, false or an empty text is the answer both for "not found" and for a
 * failure, and only the message tells them apart.
 */
#include "TestSupport.h"

#include "platform/db/StorableText.h"
#include "platform/ui/FlexGrid.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

using namespace vek;

// In SQL a doubled quote inside a literal stands for one quote, so row 2 stores the text Robert');
// DROP TABLE regTestNames;-- as plain data. The tests rely on exactly five rows, on 40000 being
// beyond 16 bits, on -1 being a real id, and on Null in both nBig and vName. The searches for
// o'brien and LARGE also need vName to compare without regard to case.
static const char* kCommodFixture =
    "CREATE TABLE regTestNames (npId BIGINT PRIMARY KEY, vName {{CITEXT}}, nBig BIGINT);"
    "INSERT INTO regTestNames VALUES (1, 'O''Brien', 10);"
    "INSERT INTO regTestNames VALUES (2, 'Robert''); DROP TABLE regTestNames;--', 20);"
    "INSERT INTO regTestNames VALUES (40000, 'Large', 40000);"
    "INSERT INTO regTestNames VALUES (-1, 'Minus One', NULL);"
    "INSERT INTO regTestNames VALUES (5, NULL, NULL);"
    "CREATE TABLE regTestEmpty (npId BIGINT PRIMARY KEY)";

// Qt Test runs the private slots in the order of their declaration and pairs a test with its rows
// by name: x_data() fills the table from which x() fetches, once per row.
class TestComMod : public QObject
{
    Q_OBJECT

private slots:
    // The data of initTestCase is global in Qt Test: all the tests below are run again for each
    // row that is added here.
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        // init() runs before every test and every data row. The database has to be fresh before
        // the fixture goes in, since CREATE TABLE fails on a table that is already there.
        test::useFreshDatabase();
        test::createTable(QString::fromLatin1(kCommodFixture));
    }

    void escapeSqlText_data();
    void escapeSqlText();
    void formatSqlDate_data();
    void formatSqlDate();
    void existsInTableBindsValuesAsGiven_data();
    void existsInTableBindsValuesAsGiven();
    void badNamesNeverReachSql();
    void missingTableOrColumnShowsTheDatabaseError();
    void aTextTheDatabaseCannotTakeNamesItsBox();
    void lookupIdByText();
    void lookupTextById();
    void getMaxValue();
    void getServerDate();
    void clearForm();
    void dataEnvironmentCommands();
    void signInValuesAreReadOnly();
};

// The expected texts fix two steps: outer blanks go, and each remaining quote is doubled. Two
// quotes become four, so a text that was already escaped is escaped again; callers must do it once
// only.
void TestComMod::escapeSqlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("surname with blanks") << "  O'Brien's  "
                                         << "O''Brien''s";
    QTest::newRow("one quote") << "'"
                               << "''";
    QTest::newRow("two quotes") << "''"
                                << "''''";
    QTest::newRow("three blanks") << "   "
                                  << "";
    QTest::newRow("no quote") << "Plain"
                              << "Plain";
}

void TestComMod::escapeSqlText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(EscapeSqlText(text), escaped);
}

// Month and day are padded to two digits, so 5 March 2004 gives 20040305 and the texts sort by
// date. An invalid date gives an empty text.
void TestComMod::formatSqlDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("end of 1999") << QDate(1999, 12, 31) << "19991231";
    QTest::newRow("new year 2005") << QDate(2005, 1, 1) << "20050101";
    QTest::newRow("fifth of March") << QDate(2004, 3, 5) << "20040305";
    QTest::newRow("invalid") << QDate() << "";
}

void TestComMod::formatSqlDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(FormatSqlDate(date), text);
    // In the "invalid" row startOfDay() yields an invalid date-time and addSecs() leaves it so,
    // which means the empty text is expected here too.
    QCOMPARE(FormatSqlDate(date.startOfDay().addSecs(13 * 3600)), text); // the time of day is ignored
}

void TestComMod::existsInTableBindsValuesAsGiven_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("exists");
    QTest::newRow("quote") << "O'Brien" << true;
    QTest::newRow("other case") << "o'brien" << true;
    QTest::newRow("injection text stored") << "Robert'); DROP TABLE regTestNames;--" << true;
    // Pasted between quotes this would read vName='x' OR '1'='1' and be true for every row. The
    // expected false shows that it is compared as one plain text.
    QTest::newRow("injection or true") << "x' OR '1'='1" << false;
    // The value is not trimmed here, unlike in LookupIdByText, which finds O'Brien in spite of
    // blanks around it.
    QTest::newRow("untrimmed") << " O'Brien" << false;
    QTest::newRow("absent") << "Nobody" << false;
}

void TestComMod::existsInTableBindsValuesAsGiven()
{
    QFETCH(QString, value);
    QFETCH(bool, exists);
    test::Messages messages;
    QCOMPARE(ExistsInTable(QStringLiteral("regTestNames"), QStringLiteral("vName"), value), exists);
    QCOMPARE(messages.count(), 0);
    // Five rows still there means that no value was run as a statement, the stored DROP TABLE text
    // included.
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM regTestNames")).toInt(), 5);
}

// Table and column names cannot be bound as parameters the way values can, so a name that is no
// plain name has to be refused. Each of the three calls puts the bad text in a different place:
// the table, the searched column and the column read. Each returns its "nothing" result and shows
// one message.
void TestComMod::badNamesNeverReachSql()
{
    test::Messages messages;
    QVERIFY(!ExistsInTable(QStringLiteral("regTestNames; DROP TABLE regTestNames"), QStringLiteral("vName"),
                           QStringLiteral("x")));
    QCOMPARE(LookupIdByText(QStringLiteral("regTestNames"), QStringLiteral("npId"),
                            QStringLiteral("vName='x' OR 1=1 --"), QStringLiteral("x")),
             0);
    QCOMPARE(GetMaxValue(QStringLiteral("regTestNames"), QStringLiteral("npId) FROM regTestNames; --")), 0);
    QCOMPARE(messages.count(), 3);
    for (const MessageRecord& r : messages.records()) {
        QCOMPARE(r.icon, int(vb::Critical));
        QCOMPARE(r.title, QStringLiteral("PrjVekRegistration"));
    }
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM regTestNames")).toInt(), 5);
}

void TestComMod::missingTableOrColumnShowsTheDatabaseError()
{
    // The four functions return different types, so each call is wrapped to answer one question:
    // did it return its "nothing" value?
    struct Case
    {
        std::function<bool()> call;
        const char* what;
    };
    const Case cases[] = {
        {[] {
             return !ExistsInTable(QStringLiteral("regNoSuchTable"), QStringLiteral("vName"),
                                   QStringLiteral("x"));
         },
         "exists"},
        {[] {
             return LookupIdByText(QStringLiteral("regTestNames"), QStringLiteral("npNoSuch"),
                                   QStringLiteral("vName"), QStringLiteral("Large")) == 0;
         },
         "id by text"},
        {[] {
             return LookupTextById(QStringLiteral("regNoSuchTable"), QStringLiteral("vName"),
                                   QStringLiteral("npId"), 1)
                 .isEmpty();
         },
         "text by id"},
        {[] { return GetMaxValue(QStringLiteral("regNoSuchTable"), QStringLiteral("npId")) == 0; }, "max"},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so the count of 1 below belongs to this case alone.
        test::Messages messages;
        QVERIFY2(c.call(), c.what);
        QCOMPARE(messages.count(), 1);
        const MessageRecord r = messages.last();
        QCOMPARE(r.icon, int(vb::Critical));
        QCOMPARE(r.buttons, int(vb::OKOnly));
        QCOMPARE(r.title, QStringLiteral("PrjVekRegistration"));
        // The database's own text, its code after it; no code in front.
        QVERIFY2(!r.text.front().isDigit(), qPrintable(r.text));
        const int colon = r.text.indexOf(QStringLiteral(": "));
        QVERIFY2(colon > 0, qPrintable(r.text));
        // Both regNoSuchTable and npNoSuch contain this part, so one check covers the missing
        // tables and the missing column. Case is ignored because an engine may report names in
        // another case.
        QVERIFY2(r.text.contains(QStringLiteral("nosuch"), Qt::CaseInsensitive), qPrintable(r.text));
    }
}

// A NUL pasted into a search box: the message names the box and speaks of using the text, not
// of storing it.
void TestComMod::aTextTheDatabaseCannotTakeNamesItsBox()
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("&Reference No:"), &window);
    auto* box = new QLineEdit(&window);
    // ExistsInTable is given only the text, so the name in the message has to come from the form.
    // The buddy label "&Reference No:" is expected as "Reference No", without the mnemonic sign
    // and the colon.
    label->setBuddy(box);
    box->move(0, 30);
    box->setText(QStringLiteral("REF") + QChar(0) + QStringLiteral("1"));
    window.show();
    box->setFocus();
    test::Messages messages;
    QVERIFY(!ExistsInTable(QStringLiteral("regTestNames"), QStringLiteral("vName"), box->text()));
    QCOMPARE(messages.texts(), QStringList{dbtext::unusableIn(QStringLiteral("Reference No"))});
    // The stem catches store, stored and storing alike.
    QVERIFY(!messages.last().text.contains(QLatin1String("stor")));
    QCOMPARE(messages.last().title, kApplicationTitle);
}

void TestComMod::lookupIdByText()
{
    test::Messages messages;
    QString key = QStringLiteral("  O'Brien ");
    QCOMPARE(
        LookupIdByText(QStringLiteral("regTestNames"), QStringLiteral("npId"), QStringLiteral("vName"), key),
        1);
    QCOMPARE(key, QStringLiteral("  O'Brien ")); // the caller's text is not escaped behind its back
    QCOMPARE(LookupIdByText(QStringLiteral("regTestNames"), QStringLiteral("npId"), QStringLiteral("vName"),
                            QStringLiteral("LARGE")),
             40000); // ids are 64-bit: no overflow at 32767
    QCOMPARE(LookupIdByText(QStringLiteral("regTestNames"), QStringLiteral("npId"), QStringLiteral("vName"),
                            QStringLiteral("Nobody")),
             0);
    // A name that is not found gives 0 in silence. The Null id below gives 0 as well, but with a
    // message.
    QCOMPARE(messages.count(), 0);
    // A Null id is an error, reported; the result is 0.
    QCOMPARE(LookupIdByText(QStringLiteral("regTestNames"), QStringLiteral("nBig"), QStringLiteral("vName"),
                            QStringLiteral("Minus One")),
             0);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("94: Invalid use of Null"));
}

// The id -1 is looked up like any other and is no sign for "none". Id 77 has no row and gives an
// empty text in silence; id 5 has a row whose vName is Null, which gives the same empty text but
// reports error 94.
void TestComMod::lookupTextById()
{
    test::Messages messages;
    QCOMPARE(
        LookupTextById(QStringLiteral("regTestNames"), QStringLiteral("vName"), QStringLiteral("npId"), -1),
        QStringLiteral("Minus One"));
    QCOMPARE(LookupTextById(QStringLiteral("regTestNames"), QStringLiteral("vName"), QStringLiteral("npId"),
                            40000),
             QStringLiteral("Large"));
    QCOMPARE(
        LookupTextById(QStringLiteral("regTestNames"), QStringLiteral("vName"), QStringLiteral("npId"), 77),
        QString());
    QCOMPARE(messages.count(), 0);
    QCOMPARE(
        LookupTextById(QStringLiteral("regTestNames"), QStringLiteral("vName"), QStringLiteral("npId"), 5),
        QString());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("94: Invalid use of Null"));
}

void TestComMod::getMaxValue()
{
    test::Messages messages;
    // MAX over no rows is Null in SQL; here that counts as 0 without a message, unlike a Null met
    // by the lookups.
    QCOMPARE(GetMaxValue(QStringLiteral("regTestEmpty"), QStringLiteral("npId")), 0); // a new key is then 1
    QCOMPARE(GetMaxValue(QStringLiteral("regTestNames"), QStringLiteral("npId")), 40000);
    // Two of the five nBig values are Null. MAX passes over them and takes the largest of 10, 20
    // and 40000.
    QCOMPARE(GetMaxValue(QStringLiteral("regTestNames"), QStringLiteral("nBig")), 40000);
    QCOMPARE(messages.count(), 0);
}

void TestComMod::getServerDate()
{
    test::Messages messages;
    const QDateTime server = GetServerDate();
    QVERIFY(server.isValid());
    // The two clocks may differ by up to two minutes either way, as the server need not be this
    // machine.
    QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
    QCOMPARE(messages.count(), 0);

    // A database that cannot be reached: the error is shown and the date is invalid, never the
    // workstation's own clock.
    const auto unreachable = DataSource::parse(QStringLiteral("sqlite:/proc/no-such-folder/VEK.db"));
    // Parsing succeeds although the folder does not exist; the failure is wanted later, when
    // GetServerDate() uses the source.
    QVERIFY(unreachable);
    VEKDatEnv::instance().setDataSource(*unreachable);
    const QDateTime failed = GetServerDate();
    // Put back before the checks: a failing QVERIFY or QCOMPARE leaves the function at once, and
    // the tests after it would be left with the unreachable database.
    VEKDatEnv::instance().setDataSource(test::currentDataSource());
    QVERIFY(!failed.isValid());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(messages.last().title, kApplicationTitle);
}

void TestComMod::clearForm()
{
    QWidget window;
    auto* text = new QLineEdit(QStringLiteral("typed"), &window);
    // A box inside a frame is no direct child of the window, so it is emptied only if ClearForm
    // goes down through the containers.
    auto* frame = new QGroupBox(&window);
    auto* inFrame = new QLineEdit(QStringLiteral("in a frame"), frame);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo->setCurrentIndex(1);
    auto* editable = new QComboBox(&window);
    editable->setEditable(true);
    editable->setEditText(QStringLiteral("free text"));
    auto* check = new QCheckBox(&window);
    check->setChecked(true);
    auto* grid = new QTableWidget(3, 2, &window);
    grid->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name")});
    grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("cell")));
    auto* flex = new FlexGrid(&window);
    // The size comes first because FlexGrid ignores writes outside its cells; a new grid has 2
    // rows, so row 2 exists only after this.
    flex->setRows(3);
    flex->setCols(2);
    flex->setTextMatrix(2, 1, QStringLiteral("flex cell"));
    auto* label = new QLabel(QStringLiteral("Caption"), &window);
    auto* spin = new QSpinBox(&window);
    spin->setValue(7);

    ClearForm(&window);
    QCOMPARE(text->text(), QString());
    QCOMPARE(inFrame->text(), QString());
    // The choice is gone but both entries stay, so the list need not be filled again.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(editable->currentText(), QString());
    QVERIFY(!check->isChecked());
    // Cells are emptied while the table keeps its 3 rows and 2 columns. The header captions go
    // too, so a form that needs them has to set them again after clearing.
    QCOMPARE(grid->item(1, 1)->text(), QString());
    QCOMPARE(flex->textMatrix(2, 1), QString());
    QCOMPARE(flex->rows(), 3);
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString());
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->columnCount(), 2);
    // Labels and spin boxes are left alone; a form that wants its numbers reset must do that
    // itself.
    QCOMPARE(label->text(), QStringLiteral("Caption"));
    QCOMPARE(spin->value(), 7);
}

void TestComMod::dataEnvironmentCommands()
{
    const auto& commands = VEKDatEnv::instance().commands();
    // The total has to match the two counts by type below, 60 tables and 29 texts. Adding or
    // removing a command means changing both the total and one of those.
    QCOMPARE(commands.size(), 89);
    int tables = 0, texts = 0;
    QStringList readOnly;
    for (const auto& c : commands) {
        (c.type == VEKDatEnv::CommandType::Table ? tables : texts)++;
        if (c.readOnly)
            readOnly << c.name;
        // SQL-Server-only forms were rewritten.
        QVERIFY2(!c.source.contains(QStringLiteral("+' '")) && !c.source.contains(QStringLiteral("+ ' '")),
                 qPrintable(c.name));
        // In standard SQL a comparison with =NULL is never true, and dbo is SQL Server's default
        // schema, which other engines need not have.
        QVERIFY2(!c.source.contains(QStringLiteral("=NULL"), Qt::CaseInsensitive), qPrintable(c.name));
        QVERIFY2(!c.source.contains(QStringLiteral("dbo."), Qt::CaseInsensitive), qPrintable(c.name));
    }
    QCOMPARE(tables, 60);
    QCOMPARE(texts, 29);
    // Sorted without regard to case, so that SqlProjInsp falls after sqlManBrdApp; a
    // case-sensitive sort would put its capital S before both sql names.
    readOnly.sort(Qt::CaseInsensitive);
    QCOMPARE(readOnly, (QStringList{QStringLiteral("ActEmployee"), QStringLiteral("Command7"),
                                    QStringLiteral("Country_Currency"), QStringLiteral("MultiAppl"),
                                    QStringLiteral("sqlContRep"), QStringLiteral("sqlManBrdApp"),
                                    QStringLiteral("SqlProjInsp")}));
    QCOMPARE(commands.first().name, QStringLiteral("regContrCat"));
    QCOMPARE(commands.last().name, QStringLiteral("regAfterInspCritGrpDtl"));
    // Commands are found by name in any case: multiappl finds MultiAppl. The next check shows that
    // a command's name may differ from the table it reads.
    QCOMPARE(VEKDatEnv::instance().command(QStringLiteral("multiappl"))->source,
             QStringLiteral("vMultiApplication"));
    QCOMPARE(VEKDatEnv::instance().command(QStringLiteral("CountryDet"))->source, QStringLiteral("Country"));
    DbError e;
    // An unknown name is reported through the return value and the error's kind, not by a message.
    QVERIFY(!VEKDatEnv::instance().open(QStringLiteral("NoSuchCommand"), &e));
    QCOMPARE(e.kind, DbErrorKind::Invalid);
}

void TestComMod::signInValuesAreReadOnly()
{
    test::signIn(QStringLiteral(" loc9 "), QStringLiteral("Clerk.One"));
    QCOMPARE(gstrLocCode, QStringLiteral(" loc9 ")); // exactly as signed in
    QCOMPARE(gstrUserId, QStringLiteral("Clerk.One"));
    // Checked when compiling, so making either value writable stops the build. The reference has
    // to be removed first, because is_const is false for any reference type, even one to a const
    // object.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(gstrLocCode)>>);
    static_assert(std::is_const_v<std::remove_reference_t<decltype(gstrUserId)>>);
}

VEK_TEST_MAIN(TestComMod)
#include "tst_commod.moc"
