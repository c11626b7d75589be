// What a save counts as a change of a stored value. Where the windows store a placeholder for a
// field left empty, "NA", the number 0 and a blank are one value, so a save that writes one over
// another changes nothing; any other text, one that begins with "NA" included, is a value of its
// own and is written.

#include "TestSupport.h"

#include "platform/db/ReadCheck.h"
#include "shell/VEKDatEnv.h"

#include <QSqlQuery>

using namespace vek;

namespace {

// An amount column as the registration tables declare theirs.
const char* const kBlankFixture =
    "CREATE TABLE regTestBlank (npId BIGINT PRIMARY KEY, nAmount NUMERIC(18,4))";

// A value of the table below as its row name tells it.
QString valueWords(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    return QStringLiteral("%1 (%2)").arg(v.toString(), QString::fromLatin1(v.typeName()));
}

} // namespace

class TestReadCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::createTable(QString::fromLatin1(kBlankFixture));
    }

    void aWrittenValueIsAChangeUnlessItMeansWhatWasRead_data();
    void aWrittenValueIsAChangeUnlessItMeansWhatWasRead();
    void aStoredNumberMeansWhatWasStoredOnEveryEngine_data();
    void aStoredNumberMeansWhatWasStoredOnEveryEngine();
    void aValueTypedIsAChangeUnlessItIsTheValueRead_data();
    void aValueTypedIsAChangeUnlessItIsTheValueRead();
};

void TestReadCheck::aWrittenValueIsAChangeUnlessItMeansWhatWasRead_data()
{
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<bool>("same");
    const QVariant null;
    const QVariant nullText(QMetaType::fromType<QString>());
    // Blanks: no value, an empty text, the placeholder "NA" and the number 0 are one value.
    QTest::newRow("nothing over nothing") << null << null << true;
    QTest::newRow("an empty text over nothing") << QVariant("") << null << true;
    QTest::newRow("blanks over an empty text") << QVariant("   ") << QVariant("") << true;
    QTest::newRow("a null text over nothing") << nullText << null << true;
    QTest::newRow("the placeholder over nothing") << QVariant("NA") << null << true;
    QTest::newRow("the placeholder amid blanks over an empty text")
        << QVariant(" NA ") << QVariant("") << true;
    QTest::newRow("nothing over the placeholder") << null << QVariant("NA") << true;
    QTest::newRow("an empty text over the placeholder") << QVariant("") << QVariant("NA") << true;
    QTest::newRow("the number 0 over nothing") << QVariant(0) << null << true;
    QTest::newRow("the number 0.0 over the placeholder") << QVariant(0.0) << QVariant("NA") << true;
    QTest::newRow("nothing over the number 0") << null << QVariant(qlonglong(0)) << true;
    QTest::newRow("the placeholder over the number 0.0") << QVariant("NA") << QVariant(0.0) << true;
    // A text that reads as the number read is that number.
    QTest::newRow("the text 0 over the number 0") << QVariant("0") << QVariant(0) << true;
    QTest::newRow("the text 0.00 over the number 0") << QVariant("0.00") << QVariant(qlonglong(0)) << true;
    QTest::newRow("the text 00 over the number 0.0") << QVariant("00") << QVariant(0.0) << true;
    QTest::newRow("the number 0 over the text 0.0000") << QVariant(0) << QVariant("0.0000") << true;
    QTest::newRow("a number over its text with zeros") << QVariant(1500.5) << QVariant("1500.5000") << true;
    QTest::newRow("the same text") << QVariant("NAIROBI") << QVariant("NAIROBI") << true;

    // A text that begins with "NA" is a text, over a blank of any kind and under one.
    QTest::newRow("NAIROBI over nothing") << QVariant("NAIROBI") << null << false;
    QTest::newRow("NAIROBI over the placeholder") << QVariant("NAIROBI") << QVariant("NA") << false;
    QTest::newRow("NATIONAL BANK over an empty text") << QVariant("NATIONAL BANK") << QVariant("") << false;
    QTest::newRow("NATIONAL BANK over the number 0") << QVariant("NATIONAL BANK") << QVariant(0) << false;
    QTest::newRow("NA and more over the placeholder") << QVariant("NA 2") << QVariant("NA") << false;
    QTest::newRow("N/A over nothing") << QVariant("N/A") << null << false;
    QTest::newRow("NAN over nothing") << QVariant("NAN") << null << false;
    QTest::newRow("nothing over NATIONAL BANK") << null << QVariant("NATIONAL BANK") << false;
    QTest::newRow("the placeholder over NAIROBI") << QVariant("NA") << QVariant("NAIROBI") << false;
    QTest::newRow("na in small letters over nothing") << QVariant("na") << null << false;
    QTest::newRow("nairobi in small letters over the placeholder")
        << QVariant("nairobi") << QVariant("NA") << false;
    // A text of digits is a text where nothing was read; a number other than 0 is a value.
    QTest::newRow("the text 0 over nothing") << QVariant("0") << null << false;
    QTest::newRow("the text 0.0 over an empty text") << QVariant("0.0") << QVariant("") << false;
    QTest::newRow("the text 0.00 over the placeholder") << QVariant("0.00") << QVariant("NA") << false;
    QTest::newRow("the text 00 over nothing") << QVariant("00") << null << false;
    QTest::newRow("the number 1 over nothing") << QVariant(1) << null << false;
    QTest::newRow("the number 0.5 over the number 0") << QVariant(0.5) << QVariant(0) << false;
    QTest::newRow("nothing over the number 1") << null << QVariant(1) << false;
}

// The rule alone, and as the saves use it: the columns a written row changes over the row as read
// (column names without regard to letter case). Both engines run it, as every save does.
void TestReadCheck::aWrittenValueIsAChangeUnlessItMeansWhatWasRead()
{
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    QFETCH(bool, same);
    const QString what = QStringLiteral("%1 written over %2 read").arg(valueWords(written), valueWords(read));
    QVERIFY2(sameWrittenValue(written, read) == same,
             qPrintable(what + (same ? QStringLiteral(" counted as a change")
                                     : QStringLiteral(" counted as the same value: not written"))));
    const QVariantMap changed =
        changedColumns({{QStringLiteral("vRemarks"), written}, {QStringLiteral("npId"), 1}},
                       {{QStringLiteral("VREMARKS"), read}, {QStringLiteral("NPID"), 1}});
    QVERIFY2(changed.isEmpty() == same, qPrintable(what + QStringLiteral(": changed columns ") +
                                                   QStringList(changed.keys()).join(u',')));
}

void TestReadCheck::aStoredNumberMeansWhatWasStoredOnEveryEngine_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<bool>("same");
    QTest::newRow("0 stored, nothing written") << QVariant(0) << QVariant() << true;
    QTest::newRow("0 stored, an empty text written") << QVariant(0) << QVariant("") << true;
    QTest::newRow("0 stored, the placeholder written") << QVariant(0) << QVariant("NA") << true;
    QTest::newRow("0 stored, the number 0 written") << QVariant(0) << QVariant(0) << true;
    QTest::newRow("0 stored, the text 0.00 written") << QVariant(0) << QVariant("0.00") << true;
    QTest::newRow("nothing stored, the number 0 written") << QVariant() << QVariant(0) << true;
    QTest::newRow("1500.5 stored, the number written") << QVariant(1500.5) << QVariant(1500.5) << true;
    QTest::newRow("1500.5 stored, its text with zeros written")
        << QVariant(1500.5) << QVariant("1500.50") << true;
    QTest::newRow("0 stored, NAIROBI written") << QVariant(0) << QVariant("NAIROBI") << false;
    QTest::newRow("0 stored, the number 1 written") << QVariant(0) << QVariant(1) << false;
    QTest::newRow("1500.5 stored, 1500.25 written") << QVariant(1500.5) << QVariant(1500.25) << false;
    QTest::newRow("1500.5 stored, nothing written") << QVariant(1500.5) << QVariant() << false;
}

// A number as each engine hands it to a store's read (PostgreSQL's NUMERIC(18,4) 0 is 0.0000
// there, SQLite's an integer) means the number stored, blank or not.
void TestReadCheck::aStoredNumberMeansWhatWasStoredOnEveryEngine()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, written);
    QFETCH(bool, same);
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO regTestBlank (npId, nAmount) VALUES (1, ?)"), {stored}));
    const QVariant read = cnVEK().scalar(QStringLiteral("SELECT nAmount FROM regTestBlank WHERE npId = 1"));
    QVERIFY2(sameWrittenValue(written, read) == same,
             qPrintable(QStringLiteral("%1 written over %2 read: %3")
                            .arg(valueWords(written), valueWords(read),
                                 same ? QStringLiteral("counted as a change")
                                      : QStringLiteral("counted as the same value"))));
}

void TestReadCheck::aValueTypedIsAChangeUnlessItIsTheValueRead_data()
{
    QTest::addColumn<QVariant>("typed");  // what the clerk's box or cell holds
    QTest::addColumn<QVariant>("loaded"); // what it was loaded with, as read
    QTest::addColumn<bool>("change");
    const QVariant null;
    QTest::newRow("NA over nothing") << QVariant("NA") << null << true;
    QTest::newRow("NA over an empty text") << QVariant("NA") << QVariant("") << true;
    QTest::newRow("0 over nothing") << QVariant("0") << null << true;
    QTest::newRow("0.00 over an empty text") << QVariant("0.00") << QVariant("") << true;
    QTest::newRow("0 over the placeholder") << QVariant("0") << QVariant("NA") << true;
    QTest::newRow("NA over the number 0") << QVariant("NA") << QVariant(0.0) << true;
    QTest::newRow("a number over nothing") << QVariant("12") << null << true;
    QTest::newRow("NA over NA") << QVariant("NA") << QVariant("NA") << false;
    QTest::newRow("0.00 over the number 0") << QVariant("0.00") << QVariant(qlonglong(0)) << false;
    QTest::newRow("a text typed again") << QVariant("NAIROBI") << QVariant("NAIROBI") << false;
    // An emptied box is not a value typed: the blank rule decides.
    QTest::newRow("emptied over nothing") << QVariant("") << null << false;
    QTest::newRow("blanks over the placeholder") << QVariant("  ") << QVariant("NA") << false;
}

// A box or cell the clerk typed a value into is stored as typed: over a blank read it is a change,
// whatever blank a save writes for a field left empty. The same value typed again is none.
void TestReadCheck::aValueTypedIsAChangeUnlessItIsTheValueRead()
{
    QFETCH(QVariant, typed);
    QFETCH(QVariant, loaded);
    QFETCH(bool, change);
    const QString what = QStringLiteral("%1 typed over %2 read").arg(valueWords(typed), valueWords(loaded));
    const bool typedOne = typedOver(typed, loaded);
    const QVariantMap changed =
        changedColumns({{QStringLiteral("vWPNo"), typed}}, {{QStringLiteral("VWPNO"), loaded}},
                       typedOne ? QStringList{QStringLiteral("vwpno")} : QStringList());
    QVERIFY2(changed.isEmpty() != change,
             qPrintable(what + (change ? QStringLiteral(": not written") : QStringLiteral(": written"))));
}

VEK_TEST_MAIN(TestReadCheck)
#include "tst_readcheck.moc"
