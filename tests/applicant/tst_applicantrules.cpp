// The applicant details' rules that need no database: amounts typed as text, the share percentage
// and the technical-director flag.

#include "TestSupport.h"

#include "applicant/ApplicantRules.h"

using namespace vek;
using namespace vek::applicantrules;

// Checks the rules through Qt Test's data tables: each method ending in _data declares columns and
// adds rows, and the method of the same name without that ending runs once per row. The tests
// share no state, so they may run in any order. QFETCH finds a column by its variable's name, so a
// column renamed in one method of a pair must be renamed in the other.
class TestApplicantRules : public QObject
{
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();
    void percentOfShares_data();
    void percentOfShares();
    void techDirFlag_data();
    void techDirFlag();
};

void TestApplicantRules::amounts_data()
{
    QTest::addColumn<QString>("typed");
    // The verdict travels as an int, so the enum needs no metatype of its own to serve as a
    // column.
    QTest::addColumn<int>("verdict");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty is 0") << "" << int(AmountVerdict::Accepted) << qint64(0) << "0.00";
    QTest::newRow("zero passes") << "0" << int(AmountVerdict::Accepted) << qint64(0) << "0.00";
    // Verdict and stored amount are checked apart: refused text still converts, here to 0 and not
    // to -5.
    QTest::newRow("negative refused") << "-5" << int(AmountVerdict::Negative) << qint64(0) << "0.00";
    QTest::newRow("letters refused") << "abc" << int(AmountVerdict::NotNumber) << qint64(0) << "0.00";
    QTest::newRow("decimals round to whole units")
        << "1,234.56" << int(AmountVerdict::Accepted) << qint64(1235) << "1,235.00";
    QTest::newRow("thousands separators belong to the number")
        << "1,500,000" << int(AmountVerdict::Accepted) << qint64(1500000) << "1,500,000.00";
    QTest::newRow("blanks around") << "  42 " << int(AmountVerdict::Accepted) << qint64(42) << "42.00";
    // The leading 7 is still read as the amount although the verdict is NotNumber, so only
    // checkAmount tells that the text was refused.
    QTest::newRow("a number then text is no number")
        << "7 yrs" << int(AmountVerdict::NotNumber) << qint64(7) << "7.00";
}

void TestApplicantRules::amounts()
{
    QFETCH(QString, typed);
    QFETCH(int, verdict);
    QFETCH(qint64, stored);
    QFETCH(QString, shown);
    QCOMPARE(int(checkAmount(typed)), verdict);
    QCOMPARE(wholeAmount(typed), stored);
    // The text shown is made from the stored amount, not from the typed one: 1,234.56 is stored as
    // 1235 and therefore shows as 1,235.00.
    QCOMPARE(showAmount(double(stored)), shown);
}

void TestApplicantRules::percentOfShares_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("percent");
    QTest::newRow("250 of 1000") << "1000"
                                 << "250"
                                 << "25";
    QTest::newRow("1 of 3, fifteen digits") << "3"
                                            << "1"
                                            << "33.3333333333333";
    QTest::newRow("no total") << ""
                              << "250"
                              << "none";
    QTest::newRow("a total of 0") << "0"
                                  << "250"
                                  << "none";
    QTest::newRow("a negative total") << "-10"
                                      << "250"
                                      << "none";
    QTest::newRow("a total typed with a separator") << "1,000"
                                                    << "250"
                                                    << "25";
    // Empty shares count as 0 of 1000, which is a percentage, while an empty total gives none.
    QTest::newRow("no shares") << "1000"
                               << ""
                               << "0";
}

// The rule takes the shares first and the total second, the reverse of the columns. Its namespace
// is spelled out because the bare name would find this test method.
void TestApplicantRules::percentOfShares()
{
    QFETCH(QString, total);
    QFETCH(QString, shares);
    QFETCH(QString, percent);
    // "none": no percentage is taken, and the one the cell holds stands.
    QCOMPARE(applicantrules::percentOfShares(shares, total).value_or(QStringLiteral("none")), percent);
}

void TestApplicantRules::techDirFlag_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("flag"); // "" when refused
    QTest::newRow("small y") << "y"
                             << "Y";
    QTest::newRow("blanks around Y are trimmed") << " Y "
                                                 << "Y";
    QTest::newRow("n") << "n"
                       << "N";
    QTest::newRow("YES refused") << "YES"
                                 << "";
    QTest::newRow("x refused") << "x"
                               << "";
    QTest::newRow("blank refused") << "  "
                                   << "";
}

void TestApplicantRules::techDirFlag()
{
    QFETCH(QString, typed);
    QFETCH(QString, flag);
    const auto f = applicantrules::techDirFlag(typed);
    // A refused flag becomes a null QString, which compares equal to the "" in the table.
    QCOMPARE(f ? QString(*f) : QString(), flag);
}

VEK_TEST_MAIN(TestApplicantRules)
#include "tst_applicantrules.moc"
