// The region lists of the windows: a region whose name another region bears is named with its
// country, and a local firm's list may lead with the board's own country (the one country whose
// currency is the local currency).

#include "TestSupport.h"

#include "shell/RegionList.h"
#include "shell/VEKDatEnv.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace vek;
using test::sql;

class TestRegionList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        // Arusha and Moshi in Tanzania, an Arusha and London in the United Kingdom, an Arusha of
        // no country, Tanga in Kenya.
        sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName, CurrencyCode) VALUES"
                           " (1, 'Tanzania', 'TZS'), (2, 'United Kingdom', 'GBP'), (3, 'Kenya', 'KES')"));
        sql(QStringLiteral("INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES"
                           " (10, 'Moshi', 1), (11, 'Arusha', 1), (20, 'arusha', 2), (21, 'London', 2),"
                           " (30, 'Tanga', 3), (40, 'Arusha', NULL)"));
    }

    void labelsAndOrder_data();
    void labelsAndOrder();
};

void TestRegionList::labelsAndOrder_data()
{
    QTest::addColumn<QString>("currencies"); // the rows of Country_Currency, "code:country code"
    QTest::addColumn<bool>("ownCountryFirst");
    QTest::addColumn<QStringList>("listed"); // "code label"

    const QStringList byLabel{"40 Arusha (region 40)",
                              "11 Arusha (Tanzania)",
                              "20 arusha (United Kingdom)",
                              "21 London",
                              "10 Moshi",
                              "30 Tanga"};
    QTest::newRow("namesakes named, without regard to case; by label without regard to case")
        << "TZS:1" << false << byLabel;
    QTest::newRow("a local firm: the own country's regions first")
        << "TZS:1" << true << QStringList{"11 Arusha (Tanzania)",       "10 Moshi",  "40 Arusha (region 40)",
                                          "20 arusha (United Kingdom)", "21 London", "30 Tanga"};
    QTest::newRow("the own country told by the local currency, not by the code")
        << "GBP:1 KES:2" << true
        << QStringList{"20 arusha (United Kingdom)", "21 London", "40 Arusha (region 40)",
                       "11 Arusha (Tanzania)",       "10 Moshi",  "30 Tanga"};
    QTest::newRow("no local currency: no country leads") << "TZS:2" << true << byLabel;
    QTest::newRow("a local currency of two countries: no country leads") << "TZS:1 GBP:1" << true << byLabel;
}

void TestRegionList::labelsAndOrder()
{
    QFETCH(QString, currencies);
    QFETCH(bool, ownCountryFirst);
    QFETCH(QStringList, listed);
    for (const QString& row : currencies.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = row.split(QLatin1Char(':'));
        sql(QStringLiteral("INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES (?, ?)"),
            {f.at(0), f.at(1).toInt()});
    }
    QSqlQuery q(cnVEK().database());
    QVERIFY2(q.exec(regionListSql(test::currentEngine(), ownCountryFirst)), qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2").arg(q.value(0).toLongLong()).arg(q.value(1).toString());
    QCOMPARE(rows, listed);
}

VEK_TEST_MAIN(TestRegionList)
#include "tst_regionlist.moc"
