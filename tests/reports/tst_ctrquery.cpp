/*
 * Checks the registered-contractors query in two layers. The first compares the requests that
 * listRequest and criteriaRequest build, character by character and without a database. The second
 * drives a frmReport window over the rows of kQueryFixture: cmdGen prints a grouped list up to a
 * year or the list as of today, cmdSelCritPrint prints what the selection boxes leave, and the
 * text is read from the last document of mainReportControl(). The window tests lean on the
 * window's starting state, above all on the year 2003, which several of them do not set.
 */
#include "QueryFixture.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "reports/ContractorQuery.h"
#include "reports/ReportCommon.h"
#include "reports/frmReport.h"
#include "shell/ReportControl.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace vek;
using ctrquery::Criteria;
using ctrquery::Grouping;
using test::sql;

// Both types are used as columns of data tables, which QTest stores by metatype.
Q_DECLARE_METATYPE(vek::ctrquery::Grouping)
Q_DECLARE_METATYPE(vek::ctrquery::Criteria)

namespace {

// A fixed time keeps the expected text constant. Its one-digit parts show the padding with
// noughts, and 6 May, printed as 06/05, shows that the day comes before the month.
const QDateTime kCtrQueryServer(QDate(2024, 5, 6), QTime(7, 8, 9));
// The blank before the closing quote belongs to the formula and is compared with the rest.
const QString kServerFormula = QStringLiteral("datetime='06/05/2024 07:08:09 ' ");

} // namespace

// The registered-contractors query: what each button prints, decided without a window, and the
// window's runs on both engines.
class TestCtrQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup() { test::closePreviews(m_previews); }

    void listRunsByGroupingAndYear_data();
    void listRunsByGroupingAndYear();
    void asOfDateListHeadsWithTheWorkstationDate();
    void criteriaRuns_data();
    void criteriaRuns();
    void typedTextsMatchTheList_data();
    void typedTextsMatchTheList();
    void listsHoldTheActiveRegistrationsUpToTheYear_data();
    void listsHoldTheActiveRegistrationsUpToTheYear();
    void aContractorOfTwoRegionsIsListedOnce();
    void namesakeRegionsAreGroupedApart();
    void asOfDateGivesWayToAGroupingChosenAfterIt();
    void criteriaPrintNarrowsTheList_data();
    void criteriaPrintNarrowsTheList();
    void anUnknownTextIsRefusedAndNothingPrints();
    void aPickedRegionKeepsItsIdBesideANamesake_data();
    void aPickedRegionKeepsItsIdBesideANamesake();
    void everyCaptionFitsItsButton();

private:
    // Only the first page is read, which is enough as long as the fixture's few registrations fit
    // on it. Runs of white space are squeezed so that a check can name neighbouring texts with one
    // blank between them.
    QString lastText() const
    {
        return test::squeezed(mainReportControl().lastDocument().pageTexts(0).join(QLatin1Char(' ')));
    }
    // Prints the window's selection criteria and checks that exactly `listed` of the fixture's
    // registrations are printed, with no message; returns the first page's text.
    QString printCriteria(frmReport& w, const QStringList& listed)
    {
        test::Messages messages;
        w.cmdSelCritPrint->click();
        // On failure QCOMPARE and QVERIFY2 leave the enclosing function with a bare return, which
        // a function returning QString cannot have. Inside the lambda they compile, but they end
        // only the lambda, so callers must ask currentTestFailed() before they go on.
        [&] {
            QCOMPARE(messages.count(), 0);
            QCOMPARE(m_previews.size(), 1);
            const QString text = lastText();
            // The blank after the reference marks its end; without it R/300 would also be found in
            // R/300/OLD. Each reference is checked both ways: printed when listed, missing when
            // not.
            for (const char* ref : {"R/100/A", "R/300", "R/100/B", "R/200", "R/400", "R/700/L"})
                QVERIFY2(text.contains(QLatin1String(ref) + QLatin1Char(' ')) ==
                             listed.contains(QLatin1String(ref)),
                         qPrintable(QLatin1String(ref) + QStringLiteral(": ") + text));
        }();
        return lastText();
    }
    QList<QPointer<QWidget>> m_previews;
};

void TestCtrQuery::initTestCase()
{
    test::catchPreviews(m_previews);
}

// Gives each window test its own copy of the fixture, so the regions and countries some tests add
// do not reach the others.
void TestCtrQuery::init()
{
    // These three only compare strings, so the costly database is left out for them. They are
    // known by name: after renaming one, change it here too, or it will be given a database it
    // does not need.
    if (QTest::currentTestFunction() == QByteArray("listRunsByGroupingAndYear") ||
        QTest::currentTestFunction() == QByteArray("asOfDateListHeadsWithTheWorkstationDate") ||
        QTest::currentTestFunction() == QByteArray("criteriaRuns"))
        return;
    test::useFreshDatabase();
    test::signIn();
    test::createTable(QString::fromLatin1(kQueryFixture));
}

// The headings must be matched as they are, with "Application" in mixed case beside the capitals
// of the other groupings.
void TestCtrQuery::listRunsByGroupingAndYear_data()
{
    QTest::addColumn<Grouping>("grouping");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("heading");
    QTest::newRow("category 2003") << Grouping::Category << 2003 << "\\Reports\\RegConCat.rpt"
                                   << "LIST OF REGISTERED CONTRACTORS BY CATEGORY AS OF 2003";
    QTest::newRow("class 2010") << Grouping::Class << 2010 << "\\Reports\\RegConClass.rpt"
                                << "LIST OF REGISTERED CONTRACTORS BY CLASS AS OF 2010";
    QTest::newRow("region 1999") << Grouping::Region << 1999 << "\\Reports\\RegConRegion.rpt"
                                 << "LIST OF REGISTERED CONTRACTORS BY REGION AS OF 1999";
    QTest::newRow("type 2003") << Grouping::Type << 2003 << "\\Reports\\RegConType.rpt"
                               << "LIST OF REGISTERED CONTRACTORS BY TYPE AS OF 2003";
    QTest::newRow("application 2004") << Grouping::Application << 2004 << "\\Reports\\RegConAppl.rpt"
                                      << "LIST OF REGISTERED CONTRACTORS BY Application AS OF 2004";
}

void TestCtrQuery::listRunsByGroupingAndYear()
{
    QFETCH(Grouping, grouping);
    QFETCH(int, year);
    QFETCH(QString, file);
    QFETCH(QString, heading);
    // The workstation date is passed but must leave no trace in a grouped list: its heading
    // carries the year alone.
    const misreports::Request r = ctrquery::listRequest(grouping, year, QDate(2024, 1, 2), kCtrQueryServer);
    QCOMPARE(r.templateFile, file);
    QCOMPARE(r.formulas, (QStringList{"Title='TALVENOR'", kServerFormula, "PageHead='" + heading + "'"}));
    // The year is compared with <=, so registrations of the chosen year itself are included.
    QCOMPARE(
        r.selection,
        QStringLiteral("year({regContractors.dYearOfReg})<=%1 and {regContractors.bActive} =true").arg(year));
    QVERIFY(r.reset);
    QVERIFY(r.windowOptions.isEmpty());
}

// Two clocks meet in this list: the heading takes the workstation's 2 January 2024 as 02/01/2024,
// and the DateTime formula takes the server's 6 May. The year 1999 is passed to show that it does
// not narrow the selection. The formulas also come in another order here than in the grouped
// lists, and the list comparison notices that.
void TestCtrQuery::asOfDateListHeadsWithTheWorkstationDate()
{
    const misreports::Request r =
        ctrquery::listRequest(Grouping::AsOfDate, 1999, QDate(2024, 1, 2), kCtrQueryServer);
    QCOMPARE(r.templateFile, QStringLiteral("\\reports\\ContMultReg.rpt"));
    QCOMPARE(r.formulas,
             (QStringList{"Title='TALVENOR'", "PageHead='CONTRACTORS REGISTERED As Of 02/01/2024'",
                          "DateTime='06/05/2024 07:08:09 ' "}));
    QCOMPARE(r.selection, QStringLiteral("{regContractors.bActive}= True "));
}

void TestCtrQuery::criteriaRuns_data()
{
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<QString>("selection");
    // This part ends each selection, whatever is chosen before it. The leading blank is part of
    // it, and 2003 is the year a Criteria starts with.
    const QString tail =
        QStringLiteral(" {regContractors.bActive}=True and year({regContractors.dYearOfReg})<=2003");
    Criteria all;
    QTest::newRow("all") << all << tail;
    Criteria example;
    example.classId = 3;
    example.regionId = 2;
    // The pieces are joined as they are. The class piece starts without a blank, the region piece
    // with one, and both end in "and ", which gives two blanks before the region and before the
    // tail.
    QTest::newRow("class 3, region 2")
        << example << "{regContractors.nfkClassId}=3 and  {regFuDtls.nRegionId}=2 and " + tail;
    // Set back to "all" before each row, so that a row differs from it in just the fields it sets.
    Criteria c = all;
    c.classId = 7;
    QTest::newRow("class alone") << c << "{regContractors.nfkClassId}=7 and " + tail;
    c = all;
    c.typeId = 8;
    QTest::newRow("type alone") << c << " {regContractors.nfkTypeId}=8 and " + tail;
    c = all;
    c.categoryId = 2;
    QTest::newRow("category alone") << c << " {regContractors.nfkCategoryId}=2 and " + tail;
    c = all;
    // This id is above 4294967295, the largest value of 32 bits, so it comes out whole only if it
    // is kept and printed as a 64-bit number.
    c.regionId = 5000000000LL;
    QTest::newRow("region alone, a 64-bit id") << c << " {regFuDtls.nRegionId}=5000000000 and " + tail;
    c = all;
    c.applTypeId = 15;
    // Another year replaces 2003 in the closing part, so the expected text is written out instead
    // of using the tail.
    c.year = 2011;
    QTest::newRow("application type alone, another year")
        << c
        << " {regContractors.nfkApplID}=15 and  {regContractors.bActive}=True and "
           "year({regContractors.dYearOfReg})<=2011";
}

void TestCtrQuery::criteriaRuns()
{
    QFETCH(Criteria, criteria);
    QFETCH(QString, selection);
    const misreports::Request r = ctrquery::criteriaRequest(criteria, kCtrQueryServer);
    QCOMPARE(r.templateFile, QStringLiteral("\\reports\\RegConSelCrit.rpt"));
    QCOMPARE(r.formulas,
             (QStringList{"Title='TALVENOR'", kServerFormula, "PageHead='REGISTERED CONTRACTORS'"}));
    QCOMPARE(r.selection, selection);
}

// Outer blanks and letter case are ignored when a typed text is matched, and the box then shows
// the list's own spelling: "  tHREE " becomes "Three" with id 3. An emptied box and "all" both
// mean no restriction.
void TestCtrQuery::typedTextsMatchTheList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("classId"); // -1: All
    QTest::newRow("emptied") << ""
                             << "All" << qint64(-1);
    QTest::newRow("all in small letters") << "all"
                                          << "All" << qint64(-1);
    QTest::newRow("blanks and another case") << "  tHREE "
                                             << "Three" << qint64(3);
    QTest::newRow("exact") << "One"
                           << "One" << qint64(1);
}

void TestCtrQuery::typedTextsMatchTheList()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(qint64, classId);
    frmReport w;
    // The inactive class is not offered.
    QCOMPARE(w.cmbClass->findText(QStringLiteral("Old")), -1);
    // setEditText changes the text but not the box's current index, so criteria() has to go by the
    // text, as it must for a user who types.
    w.cmbClass->setEditText(typed);
    Criteria c;
    QVERIFY(w.criteria(&c));
    QCOMPARE(w.cmbClass->currentText(), shown);
    // An unset class becomes -1, which is not the id of a class in the fixture, so "All" and a
    // real class cannot be confused.
    QCOMPARE(c.classId.value_or(-1), classId);
    // The boxes that were not touched must leave their criteria unset, which prints as no
    // condition.
    QVERIFY(!c.regionId && !c.typeId && !c.categoryId && !c.applTypeId);
}

void TestCtrQuery::listsHoldTheActiveRegistrationsUpToTheYear_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    // 2003 inclusive (R/100/A of 31 Dec); inactive (R/200, R/300/OLD), Null active (R/400) and
    // later ones (R/100/B, R/700) out.
    const QStringList out{"R/100/B", "R/200", "R/300/OLD", "R/400", "R/700/L"};
    QTest::newRow("categorywise") << "chkContCat"
                                  << QStringList{"BY CATEGORY AS OF 2003", "Category: local", "R/100/A",
                                                 "Category: foreign", "R/300"}
                                  << out;
    QTest::newRow("classwise") << "chkContClass"
                               << QStringList{"BY CLASS AS OF 2003", "Class: One", "Class: Three"} << out;
    QTest::newRow("typewise") << "chkContType" << QStringList{"Type: Building Works", "Type: Civil Works"}
                              << out;
    QTest::newRow("applicationwise") << "optContAppl"
                                     << QStringList{"BY Application AS OF 2003",
                                                    "Application type: first registration",
                                                    "Application type: upgrading"}
                                     << out;
}

void TestCtrQuery::listsHoldTheActiveRegistrationsUpToTheYear()
{
    QFETCH(QString, option);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    frmReport w;
    // The option column holds object names; a renamed button would make findChild return null
    // here.
    w.findChild<QRadioButton*>(option)->setChecked(true);
    // Only the year of this date counts: with 1 January 2003 set, R/100/A, registered on 31
    // December 2003, must still be listed.
    w.dtpContYear->setDate(QDate(2003, 1, 1));
    test::Messages messages;
    w.cmdGen->click();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_previews.size(), 1);
    const QString text = lastText();
    for (const QString& s : shown)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in: ") + text));
    // The blank ends the reference, as in printCriteria.
    for (const QString& s : absent)
        QVERIFY2(!text.contains(s + QLatin1Char(' ')), qPrintable(s + QStringLiteral(" in: ") + text));
    // The two are R/100/A and R/300. A contractor printed twice, or an unwanted one the lists
    // above do not name, would change this number.
    QVERIFY2(text.contains(QStringLiteral("Number of registered contractors: 2")), qPrintable(text));
}

// Joining a registration to the contractor's firm rows gives one line per application, and O'Hara
// has two, one in each region. The list must pick one of them.
void TestCtrQuery::aContractorOfTwoRegionsIsListedOnce()
{
    frmReport w;
    w.chkContRegion->setChecked(true);
    w.dtpContYear->setDate(QDate(2003, 6, 6));
    w.cmdGen->click();
    const QString text = lastText();
    // O'Hara's firm rows lie in two regions: its latest application's (Coastal) places it.
    QCOMPARE(text.count(QStringLiteral("R/300 ")), 1);
    // Alpha Builders is placed the same way: its first application lies in Northern, the two later
    // ones in Coastal. So no contractor is left for a Northern heading, although both have a row
    // there.
    QVERIFY2(text.contains(QStringLiteral("Region: Coastal")) &&
                 !text.contains(QStringLiteral("Region: Northern")),
             qPrintable(text));
}

// Two regions of one name in two countries: each is a group of its own, its heading naming its
// country as the Region list does; a region whose name is its own keeps the bare name.
void TestCtrQuery::namesakeRegionsAreGroupedApart()
{
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (2, 'Kenya')"));
    // The name differs from region 2's in letter case only, and both headings still gain a
    // country: names that differ just in case count as namesakes.
    sql(QStringLiteral(
        "INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES (3, 'COASTAL', 2)"));
    // O'Hara's latest application lies in the Kenyan one.
    sql(QStringLiteral("UPDATE regfUDtls SET nRegionID = 3 WHERE vpRefNo = 'O/300/2'"));
    frmReport w;
    w.chkContRegion->setChecked(true);
    w.dtpContYear->setDate(QDate(2003, 6, 6));
    w.cmdGen->click();
    const QString text = lastText();
    // R/300 now falls under the Kenyan region while R/100/A stays in the Tanzanian one. Grouping
    // by name would merge them into a single heading.
    QCOMPARE(text.count(QStringLiteral("Region: ")), 2);
    const qsizetype kenya = text.indexOf(QStringLiteral("Region: COASTAL (Kenya) R/300 "));
    const qsizetype tanzania = text.indexOf(QStringLiteral("Region: Coastal (Tanzania) R/100/A "));
    // The order is fixed as well, with the Kenyan group first. As kenya is at least 0, the second
    // comparison also fails when the Tanzanian heading is missing and indexOf gives -1.
    QVERIFY2(kenya >= 0 && tanzania > kenya, qPrintable(text));
    // An index above 0 is asked for, so both -1 for a missing text and the first entry are
    // refused. Northern has no namesake and must be found without a country.
    for (const QString& heading : {QStringLiteral("COASTAL (Kenya)"), QStringLiteral("Coastal (Tanzania)"),
                                   QStringLiteral("Northern")})
        QVERIFY2(w.cmbRegion->findText(heading) > 0, qPrintable(heading));
}

// The as-of-date option and the groupings exclude one another in both directions: choosing either
// must clear the other, or cmdGen could print the wrong list.
void TestCtrQuery::asOfDateGivesWayToAGroupingChosenAfterIt()
{
    frmReport w;
    QVERIFY(w.chkContCat->isChecked());
    w.OptGenCtrLst->setChecked(true);
    QVERIFY(!w.chkContCat->isChecked());
    w.cmdGen->click();
    QString text = lastText();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QVERIFY2(text.contains(QStringLiteral("CONTRACTORS REGISTERED As Of ") + today), qPrintable(text));
    // Every active registration whatever its year, the later ones too.
    for (const char* s : {"R/100/A", "R/100/B", "R/300", "R/700/L"})
        QVERIFY2(text.contains(QLatin1String(s)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("R/200")), qPrintable(text));
    w.chkContCat->setChecked(true);
    QVERIFY(!w.OptGenCtrLst->isChecked());
    w.cmdGen->click();
    text = lastText();
    // The test does not set the year, so 2003 here is the one the window starts with.
    QVERIFY2(text.contains(QStringLiteral("BY CATEGORY AS OF 2003")), qPrintable(text));
    // Each click opened a preview of its own; the second run does not reuse the first window.
    QCOMPARE(m_previews.size(), 2);
}

// Each row types into two boxes and leaves the others as the window sets them. With no
// restriction, 2003 still leaves only R/100/A and R/300: R/100/B and R/700/L were registered
// later, R/200 is inactive and R/400 has a Null flag.
void TestCtrQuery::criteriaPrintNarrowsTheList_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box2");
    QTest::addColumn<QString>("typed2");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("all") << "cmbClass"
                         << "All"
                         << "cmbRegion"
                         << "" << QStringList{"R/100/A", "R/300"};
    QTest::newRow("class Three and region Coastal, exact texts") << "cmbClass"
                                                                 << "Three"
                                                                 << "cmbRegion"
                                                                 << "Coastal" << QStringList{"R/300"};
    QTest::newRow("class One alone") << "cmbClass"
                                     << "one"
                                     << "cmbRegion"
                                     << "all" << QStringList{"R/100/A"};
    QTest::newRow("type alone") << "cmbType"
                                << "Civil Works"
                                << "cmbCat"
                                << "" << QStringList{"R/300"};
    QTest::newRow("category alone") << "cmbCat"
                                    << "LOCAL"
                                    << "cmbType"
                                    << "" << QStringList{"R/100/A"};
    // Both contractors have a firm row in Northern, but their latest applications lie in Coastal,
    // so the region finds nobody. Matching any firm row would list both.
    QTest::newRow("region alone, none there") << "cmbRegion"
                                              << "Northern"
                                              << "cmbCat"
                                              << "" << QStringList{};
    // R/100/B is an upgrading registration too, but of 2004, so the year keeps it out and R/300
    // remains alone.
    QTest::newRow("application type alone") << "cmbApplType"
                                            << "upgrading"
                                            << "cmbCat"
                                            << "" << QStringList{"R/300"};
}

void TestCtrQuery::criteriaPrintNarrowsTheList()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, box2);
    QFETCH(QString, typed2);
    QFETCH(QStringList, listed);
    frmReport w;
    w.ssTabRegCont->setCurrentIndex(1);
    w.findChild<QComboBox*>(box)->setEditText(typed);
    w.findChild<QComboBox*>(box2)->setEditText(typed2);
    const QString text = printCriteria(w, listed);
    // A failed check inside printCriteria does not end this function, so it is asked for here.
    if (QTest::currentTestFailed())
        return;
    // An empty result still opens its one preview, which printCriteria has already counted, and
    // says so on the page instead of raising a message.
    if (listed.isEmpty())
        QVERIFY2(text.contains(QStringLiteral("There is nothing to print.")), qPrintable(text));
    // An emptied box, or "all" in any case, shows "All" afterwards.
    if (typed2.isEmpty() || typed2 == QLatin1String("all"))
        QCOMPARE(w.findChild<QComboBox*>(box2)->currentText(), QStringLiteral("All"));
}

void TestCtrQuery::aPickedRegionKeepsItsIdBesideANamesake_data()
{
    QTest::addColumn<qint64>("regionCode");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("listed");
    // R/100/A and R/300 both belong to region 2. Had the printing gone by the bare name Coastal,
    // this row and the next could not give different lists.
    QTest::newRow("the first of two Coastal regions")
        << qint64(2) << "Coastal (Tanzania)" << QStringList{"R/100/A", "R/300"};
    QTest::newRow("the second of two Coastal regions, no contractor there")
        << qint64(3) << "Coastal (Kenya)" << QStringList{};
}

// Two regions of two countries bear one name: the list tells them apart by their country, the one
// picked from the list is the one printed, and the box stays on it afterwards.
void TestCtrQuery::aPickedRegionKeepsItsIdBesideANamesake()
{
    QFETCH(qint64, regionCode);
    QFETCH(QString, shown);
    QFETCH(QStringList, listed);
    // A region name is unique within its country: the namesake lies in another one.
    QVERIFY(
        cnVEK().exec(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (2, 'Kenya')")));
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO region (Region_Code, Region_Name, Country_Code)"
                                        " VALUES (3, 'Coastal', 2)")));
    // Built only after the new country and region are stored, so that its Region list can include
    // them.
    frmReport w;
    w.ssTabRegCont->setCurrentIndex(1);
    // The entry is found by the region code it carries as data, not by its text.
    const int picked = w.cmbRegion->findData(regionCode);
    QVERIFY(picked > 0);
    QCOMPARE(w.cmbRegion->itemText(picked), shown);
    QCOMPARE(w.cmbRegion->findText(QStringLiteral("Northern")) > 0, true);
    w.cmbRegion->setCurrentIndex(picked);
    printCriteria(w, listed);
    if (QTest::currentTestFailed())
        return;
    // Printing rewrites the box's text, as the typed texts above show. That must not move the box
    // to the other Coastal entry, or the next print would be of another region.
    QCOMPARE(w.cmbRegion->currentIndex(), picked);
    QCOMPARE(w.cmbRegion->currentData().toLongLong(), regionCode);
}

void TestCtrQuery::anUnknownTextIsRefusedAndNothingPrints()
{
    frmReport w;
    w.show();
    w.activateWindow();
    // A widget has the focus only in an active window, so without this wait the hasFocus() check
    // below could fail whatever the code does.
    QVERIFY(QTest::qWaitForWindowActive(&w, test::kWaitMs));
    w.ssTabRegCont->setCurrentIndex(1);
    w.cmbRegion->setEditText(QStringLiteral("Atlantis"));
    test::Messages messages;
    w.cmdSelCritPrint->click();
    QCOMPARE(messages.count(), 1);
    // The message must name the box at fault, because the page has several that could hold a wrong
    // text.
    QVERIFY2(messages.last().text.contains(QStringLiteral("Region")), qPrintable(messages.last().text));
    QVERIFY(m_previews.isEmpty());
    QVERIFY(w.cmbRegion->hasFocus());
    // The text stays for the user to mend.
    QCOMPARE(w.cmbRegion->currentText(), QStringLiteral("Atlantis"));
}

// The captions of all pages are gathered before the check, so one failure names every caption
// found too long.
void TestCtrQuery::everyCaptionFitsItsButton()
{
    frmReport w;
    w.show();
    QStringList cut;
    for (int tab = 0; tab < w.ssTabRegCont->count(); ++tab) {
        // Each page is brought to the front and its pending events handled before measuring,
        // because a page not yet shown may not have its final layout.
        w.ssTabRegCont->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        cut << test::cutCaptions(&w);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

// The moc output is included after this because the Q_OBJECT class is defined in this .cpp file.
VEK_TEST_MAIN(TestCtrQuery)
#include "tst_ctrquery.moc"
