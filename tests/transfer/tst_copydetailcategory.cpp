/*
 * Exercises the transfer that copies an application's detail rows, one category at a time, into
 * another application, and checks the database afterwards rather than the return values alone. A
 * typical test adds a source and a destination application, seeds rows through the fixture, runs
 * the transfer with a prepared answer to the overwrite question, then reads the destination back
 * and compares it with the source or with a snapshot taken before. The database is set up anew for
 * each test, so the small fixed ids and references can be used again everywhere. Later tests bring
 * in a second connection or several clerks at once, to check that a step either lands whole or
 * leaves the destination's rows alone.
 */
#include "TestSupport.h"
#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/ContractorTransfer.h"

#include <atomic>

using namespace vek;
using namespace vek::test;
using namespace vek::test::transfer;

// Lets test-data columns hold a TransferCategory. The macro specialises a Qt template, so it
// stands at global scope with the type's full name and not in the unnamed namespace below.
Q_DECLARE_METATYPE(vek::TransferCategory)

namespace {

// What a copy must hold in a column of a given form, from the source value.
QVariant expectedCopy(const QVariant& source, CopyForm form)
{
    // Tested before the Null check, since this form ignores the source altogether: a stored 900
    // and a Null are both expected as 0.
    if (form == CopyForm::Zero)
        return 0;
    // Null is settled before any conversion to text, because toString() would turn it into an
    // empty text. An empty text that is not Null falls through and is expected to stay empty, not
    // to become "NA".
    if (source.isNull())
        return form == CopyForm::NAWhenNull ? QVariant(QStringLiteral("NA")) : QVariant();
    // Returned untouched, blanks included: " O'Brien " must arrive with both of its outer blanks.
    if (form == CopyForm::AsStored)
        return source;
    // The remaining forms are trimmed at both ends only, so " O'Brien " becomes "O'Brien" with its
    // quote kept. A number becomes text here, 7 giving "7"; sameValue() still finds that equal to
    // a stored 7.
    return source.toString().trimmed();
}

// Reduces rows to their column values, so that QCOMPARE on two snapshots checks the number of
// rows, their order and every value, but not the state kept beside the values in a DetailRow.
QList<QVariantMap> valuesOf(const QList<DetailRow>& rows)
{
    QList<QVariantMap> out;
    for (const DetailRow& r : rows)
        out << r.values;
    return out;
}

// Compares by meaning instead of by QVariant type, since a value read from the database need not
// have the type it was written with. The order of the tests matters: Null first, then dates, then
// numbers, and text as the last resort.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // A Null equals only another Null. Without this test a Null and an empty text would meet in
    // the final text comparison and count as equal, which would hide a wrongly written "".
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // One side being a QDate is enough; the other may hold the same day in another form, and
    // toDate() brings both to one.
    if (a.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDate)
        return toDate(a) == toDate(b);
    // Both sides must parse as numbers for this comparison: 7 and "7" are equal, while "7" and
    // "NA" go on to the text comparison. The numbers are compared exactly, with no tolerance.
    bool na = false, nb = false;
    const double da = a.toDouble(&na), db = b.toDouble(&nb);
    if (na && nb)
        return da == db;
    return a.toString() == b.toString();
}

// Runs the ticked categories as clerk2 on kStampDate, the two values the tests later look for in
// the copied rows. Every overwrite question gets the same `answer`. Without a `connection` the
// program's own, cnVEK(), is used. No handler for errors is passed, so a test that wants to see
// them calls run() itself.
QList<TransferStepResult> runTransfer(const AppDetailKey& source, const AppDetailKey& destination,
                                      const QList<TransferCategory>& ticked, bool answer,
                                      int* asked = nullptr, Connection* connection = nullptr)
{
    int questions = 0;
    const auto results = ContractorTransfer(connection ? *connection : cnVEK())
                             .run(source, destination, ticked, QStringLiteral("clerk2"), kStampDate,
                                  [&](const CategorySpec&) {
                                      // Counted whether the answer is Yes or No, so a test can
                                      // tell a step that did not ask from one that asked and was
                                      // declined.
                                      ++questions;
                                      return answer;
                                  },
                                  {});
    // Overwritten, not added to: a caller may pass the same variable to several runs and read the
    // questions of the last one.
    if (asked)
        *asked = questions;
    return results;
}

// Another clerk's rename of `key`'s reference to `newRef`, written as the rename writes it: the
// application's row locked first, then its reference and the references of its plant and
// equipment rows and of its firm details, in one transaction.
QString copyDetailRenameOnTheSide(Connection& cn, const AppDetailKey& key, const QString& newRef)
{
    // The steps below form one || chain, so the first failure ends it and the commit is not
    // reached. The detail updates look for the old reference in `key`; a second call with the same
    // key would therefore find no detail rows left to rename.
    DbError e;
    Transaction tx(cn);
    if (!tx ||
        !lockRow(cn, QStringLiteral("regProcessing"), QStringLiteral("npCtrId = ? AND npRegProcId = ?"),
                 {key.ctrId, key.regProcId}, &e) ||
        !cn.exec(
            QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ? WHERE npCtrId = ? AND npRegProcId = ?"),
            {newRef, key.ctrId, key.regProcId}, &e) ||
        !cn.exec(QStringLiteral("UPDATE regFUEquip SET vfkRefNo = ? WHERE vfkRefNo = ? AND npctrid = ?"),
                 {newRef, key.refNo, key.ctrId}, &e) ||
        !cn.exec(QStringLiteral("UPDATE regfUDtls SET vpRefNo = ? WHERE vpRefNo = ? AND npCtrId = ?"),
                 {newRef, key.refNo, key.ctrId}, &e) ||
        !tx.commit(&e))
        return QStringLiteral("rename: ") + (e ? e.message() : tx.error().message());
    // An empty text means success. That is also how the tasks given to atOnce() report, so a
    // rename can be returned from one directly. In the failure text above, the transaction's own
    // error is used when no statement has filled `e`, as when the transaction did not begin.
    return QString();
}

} // namespace

// Qt runs each private slot as a test, once for every engine row and, where a matching _data slot
// exists, once for each of its rows too. Tests therefore share no rows and may not rely on the
// order in which they are declared.
class TestCopyDetailCategory : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global test data: the whole set of tests is repeated for each of them,
    // and currentEngine() tells a test which one it is running on.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // Runs before each test and each data row. The database comes first because the sign-in
        // and the items belong to the new one; seeded office and plant rows refer to those items
        // by number, such as 501 and 601.
        useFreshDatabase();
        signIn();
        seedItems();
    }

    void everyCategoryCopiesUnderTheDestinationsKey_data();
    void everyCategoryCopiesUnderTheDestinationsKey();
    void theSpecsWriteTheFormsOfTheirColumns_data();
    void theSpecsWriteTheFormsOfTheirColumns();
    void firmDetailsAndCash_data();
    void firmDetailsAndCash();
    void aSharedReferenceTouchesOnlyTheResolvedApplication();
    void theDestinationsRowsAreThoseOfItsLocation_data();
    void theDestinationsRowsAreThoseOfItsLocation();
    void childRowsFollowTheirOwnParent_data();
    void childRowsFollowTheirOwnParent();
    void aRefusedStepKeepsTheDestinationAndTheLaterStepsRun();
    void aStepAfterARefusedOneStillRuns();
    void aDestinationFilledMeanwhileIsNotOverwritten();
    void aReferenceRenamedWhileTheQuestionIsOpenIsRefusedNamingIt_data();
    void aReferenceRenamedWhileTheQuestionIsOpenIsRefusedNamingIt();
    void aRenameRacingACopyNeverEmptiesTheDestination();
    void concurrentTransfersTakeDistinctSerials();
    void twoClerksOverwritingOneDestinationLeaveOneSetOfCopies();
};

void TestCopyDetailCategory::everyCategoryCopiesUnderTheDestinationsKey_data()
{
    QTest::addColumn<TransferCategory>("category");
    // Cash in bank is left out because it has no rows of its own to copy: it sets figures in the
    // destination's existing firm row, and without such a row it fails. firmDetailsAndCash()
    // covers it.
    for (const CategorySpec& spec : CopyDetailCategory::all())
        if (spec.id != TransferCategory::CashInBank)
            QTest::newRow(qPrintable(spec.step)) << spec.id;
}

// Takes one pair of applications through four runs: into an empty destination, declined,
// overwritten, and overwritten from an empty source. Each run starts from what the former one
// left, so the order of the blocks cannot be changed.
void TestCopyDetailCategory::everyCategoryCopiesUnderTheDestinationsKey()
{
    QFETCH(TransferCategory, category);
    const CategorySpec& spec = CopyDetailCategory::spec(category);
    const DetailTableSpec& table = AppDetailTables::spec(spec.table);
    // The source was recorded at another location; the destination is the clerk's.
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"), 11, QStringLiteral("LOC2"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    // Gives the destination application a known category for the nCategoryId check further down.
    // The serial alone identifies it, as no other application with number 2 exists in this test.
    sql(QStringLiteral("UPDATE regProcessing SET nCategoryId = 1 WHERE npRegProcId = 2"));
    // With two rows, each column that is not a code or an item is Null in one row and filled in
    // the other: a number at position 3 is Null in row 0 (0 + 3 is odd) and 7 in row 1 (1 + 3 is
    // even). Both branches of the forms are thus met. The profile takes one row, which is why
    // later checks use sourceBefore.size() and not 2.
    seedRows(spec, source, 2);
    const QList<DetailRow> sourceBefore = rowsOf(spec.table, source);

    // Empty destination: no question, exactly the copies.
    int asked = -1;
    QList<TransferStepResult> results = runTransfer(source, destination, {category}, true, &asked);
    // `asked` started at -1, so 0 shows that the run set it and put no question.
    QCOMPARE(asked, 0);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::Copied);
    QList<DetailRow> copies = rowsOf(spec.table, destination);
    QCOMPARE(copies.size(), sourceBefore.size());
    QCOMPARE(results.at(0).outcome.rows, int(copies.size()));
    const QStringList excluded = spec.excludedColumns();
    // Copy i is checked against source row i. This holds only while the copies are written in the
    // order in which the source is read, so a change to either order shows up here as differing
    // values.
    for (int i = 0; i < copies.size(); ++i) {
        const DetailRow& copy = copies.at(i);
        const DetailRow& from = sourceBefore.at(i);
        QCOMPARE(copy.value(table.locColumn).toString(), QStringLiteral("LOC1"));
        QCOMPARE(copy.value(table.ctrColumn).toLongLong(), destination.ctrId);
        QCOMPARE(copy.value(table.refColumn).toString(), destination.refNo);
        QCOMPARE(copy.value(table.typeColumn).toLongLong(), destination.applTypeId);
        QCOMPARE(copy.value(table.userColumn).toString(), QStringLiteral("clerk2"));
        QCOMPARE(toDate(copy.value(table.stampColumn)), kStampDate);
        // A copy must get a serial of its own. Tables of kind KeyOnly are exempt, having no
        // separate serial to tell two rows apart.
        if (table.serialKind != SerialKind::KeyOnly)
            QVERIFY(copy.serial(table) != from.serial(table));
        for (const CopyColumn& c : spec.columns)
            QVERIFY2(
                sameValue(copy.value(c.name), expectedCopy(from.value(c.name), c.form)),
                qPrintable(QStringLiteral("%1: %2 from %3")
                               .arg(c.name, copy.value(c.name).toString(), from.value(c.name).toString())));
        // Excluded columns must be Null in the copy even where the source row had a value in them.
        for (const QString& c : excluded)
            QVERIFY2(copy.value(c).isNull(), qPrintable(c));
        // Where the spec asks for it, the category comes from the destination application. The
        // seeded source rows leave this code Null, so a 1 cannot have been copied from them.
        if (spec.destinationCategory)
            QCOMPARE(copy.value("nCategoryId").toLongLong(), 1);
    }
    // The source is as it was.
    QCOMPARE(valuesOf(rowsOf(spec.table, source)), valuesOf(sourceBefore));

    // Filled destination, No: both unchanged.
    results = runTransfer(source, destination, {category}, false, &asked);
    // The count is that of this run alone. The destination now holds the copies of the first run,
    // which is what brings up the question.
    QCOMPARE(asked, 1);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::Declined);
    QCOMPARE(valuesOf(rowsOf(spec.table, destination)), valuesOf(copies));

    // Yes: exactly the copies again, the former ones gone.
    results = runTransfer(source, destination, {category}, true, &asked);
    QCOMPARE(asked, 1);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::Copied);
    const QList<DetailRow> again = rowsOf(spec.table, destination);
    QCOMPARE(again.size(), sourceBefore.size());
    // Compared with the first copies instead of the source, so copying twice must give the same
    // values. Serials are not compared, since the second set may be numbered differently.
    for (int i = 0; i < again.size(); ++i)
        for (const CopyColumn& c : spec.columns)
            QVERIFY(sameValue(again.at(i).value(c.name), copies.at(i).value(c.name)));

    // An empty source, Yes: the destination is emptied.
    const AppDetailKey empty = addApplication(3, 1, QStringLiteral("REF/E"), 11);
    // A source without rows is no error: the question is still asked because the destination has
    // rows, and the step reports Copied although it only removed them.
    results = runTransfer(empty, destination, {category}, true, &asked);
    QCOMPARE(asked, 1);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::Copied);
    QCOMPARE(rowsOf(spec.table, destination).size(), 0);
    // The first source shares its contractor with the destination, so this also shows that the
    // removal went by the whole key and not by contractor alone.
    QCOMPARE(rowsOf(spec.table, source).size(), sourceBefore.size());
}

void TestCopyDetailCategory::theSpecsWriteTheFormsOfTheirColumns_data()
{
    // A few columns whose form a user would notice, named independently of the specs.
    QTest::addColumn<TransferCategory>("category");
    // `stored` is what the source row holds in `column`, and `copied` what the destination must
    // hold after the transfer. Both are QVariant so that one table can carry texts, numbers, dates
    // and Null.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("copied");
    const QVariant null;
    // One value for two checks: the outer blanks show whether a column is trimmed, and the quote
    // inside must survive being written to the database.
    const QString padded = QStringLiteral(" O'Brien ");
    QTest::newRow("staff remark Null is NA")
        << TransferCategory::KeyStaff << "vRemarks" << null << QVariant("NA");
    QTest::newRow("staff remark trimmed")
        << TransferCategory::KeyStaff << "vRemarks" << QVariant(padded) << QVariant("O'Brien");
    QTest::newRow("staff name trimmed")
        << TransferCategory::KeyStaff << "vStaffName" << QVariant(padded) << QVariant("O'Brien");
    QTest::newRow("staff work flag Null stays Null")
        << TransferCategory::KeyStaff << "cWkExpStatus" << null << null;
    QTest::newRow("holder middle name Null stays Null")
        << TransferCategory::Shareholders << "vMname" << null << null;
    QTest::newRow("technical director as stored")
        << TransferCategory::Shareholders << "cTechDir" << QVariant("Y") << QVariant("Y");
    QTest::newRow("address line trimmed")
        << TransferCategory::PhysicalAddress << "vLocAdd2" << QVariant(padded) << QVariant("O'Brien");
    QTest::newRow("equipment type as stored")
        << TransferCategory::PlantAndEquipment << "vEqpType" << QVariant(padded) << QVariant(padded);
    QTest::newRow("inspected quantity not copied")
        << TransferCategory::PlantAndEquipment << "nActualQty" << QVariant(4) << null;
    QTest::newRow("office condition not copied")
        << TransferCategory::OfficeFacilities << "vEqpcond" << QVariant("good") << null;
    QTest::newRow("inspected office size copied")
        << TransferCategory::OfficeFacilities << "nActualSize" << QVariant(40) << QVariant(40);
    // The firm step writes 0 whatever the source holds, here 900. The real amount arrives only
    // through the separate cash step.
    QTest::newRow("firm cash is 0") << TransferCategory::FirmMainDetails << "nCashinBank" << QVariant(900)
                                    << QVariant(0);
    QTest::newRow("firm telephone as stored")
        << TransferCategory::FirmMainDetails << "vTelePhone" << QVariant(padded) << QVariant(padded);
    QTest::newRow("referee name trimmed")
        << TransferCategory::Referees << "vRefName" << QVariant(padded) << QVariant("O'Brien");
    QTest::newRow("project date") << TransferCategory::FirmExperience << "dProjEndate"
                                  << QVariant(QDate(2019, 5, 6)) << QVariant(QDate(2019, 5, 6));
    QTest::newRow("project consultant name not copied")
        << TransferCategory::FirmExperience << "vConName" << QVariant("x") << null;
}

void TestCopyDetailCategory::theSpecsWriteTheFormsOfTheirColumns()
{
    QFETCH(TransferCategory, category);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, copied);
    const CategorySpec& spec = CopyDetailCategory::spec(category);
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    // Only the column under test is filled, apart from the item of an office row, so the result
    // cannot depend on a neighbouring column.
    DetailRow row;
    row.state = DetailRowState::New;
    row.values.insert(column, stored);
    if (category == TransferCategory::OfficeFacilities)
        row.values.insert(QStringLiteral("nCritGrpDtlID"), 501);
    {
        // The inner block ends the seeding transaction before the transfer starts work on the same
        // connection, cnVEK().
        Transaction tx(cnVEK());
        DbError e;
        QVERIFY(AppDetailTables(cnVEK()).write(tx, spec.table, source, {row}, {"seeder", {}}, nullptr, &e));
        QVERIFY(tx.commit(&e));
    }
    const auto results = runTransfer(source, destination, {category}, true);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::Copied);
    const QList<DetailRow> copies = rowsOf(spec.table, destination);
    QCOMPARE(copies.size(), 1);
    // Neither padded nor trimmed O'Brien parses as a number, so sameValue() compares them as text
    // and a wrongly kept or lost blank is noticed.
    QVERIFY2(sameValue(copies.at(0).value(column), copied),
             qPrintable(copies.at(0).value(column).toString()));
}

// Combines the two steps that write to the one firm row of an application, with and without such a
// row at the destination, and with both answers. The expected figures follow from the order of the
// steps: firm details first, which set cash and stock to 0, then cash, which puts in 500 and 70.
void TestCopyDetailCategory::firmDetailsAndCash_data()
{
    QTest::addColumn<bool>("firm");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<int>("heldCash"); // the destination row's cash (stock: 70 with 500, else 22); -1: none
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("finalCash"); // -1: no destination row
    QTest::addColumn<int>("finalStock");
    QTest::addColumn<bool>("cashFailed");
    QTest::addColumn<bool>("nothingCopied"); // every category kept as the destination held it
    QTest::addColumn<QString>("finalUser");  // who the destination row names as its last writer
    // Source: cash 500, stock 70. The transfer's clerk is clerk2; the destination row was saved by
    // the seeder.
    const QString clerk = QStringLiteral("clerk2"), seeder = QStringLiteral("seeder");
    QTest::newRow("firm alone, no row") << true << false << -1 << true << 0 << 0 << false << false << clerk;
    QTest::newRow("firm alone, row, Yes") << true << false << 11 << true << 0 << 0 << false << false << clerk;
    // Declined as the only step: the row keeps 11 and 22 and its former writer, and the closing
    // message says that nothing was transferred.
    QTest::newRow("firm alone, row, No")
        << true << false << 11 << false << 11 << 22 << false << true << seeder;
    // The cash step updates a row but does not create one, so without a firm row it fails and the
    // destination stays empty, hence -1 for both figures.
    QTest::newRow("cash alone, no row")
        << false << true << -1 << true << -1 << -1 << true << false << QString();
    QTest::newRow("cash alone, row: stamped by the transfer's clerk")
        << false << true << 11 << false << 500 << 70 << false << false << clerk;
    // A held cash of 500 makes the test seed a stock of 70 too. Both figures then equal the
    // source's, so the row is not written again and keeps the seeder as its last writer.
    QTest::newRow("cash alone, row holding it already: left as stamped")
        << false << true << 500 << false << 500 << 70 << false << false << seeder;
    QTest::newRow("both, no row") << true << true << -1 << true << 500 << 70 << false << false << clerk;
    QTest::newRow("both, row, Yes") << true << true << 11 << true << 500 << 70 << false << false << clerk;
    // The two steps are independent: declining the firm details does not hold back the cash. The
    // row keeps its own address but gets 500 and 70, and with them the clerk's name.
    QTest::newRow("both, row, No: the cash stamped by the transfer's clerk")
        << true << true << 11 << false << 500 << 70 << false << false << clerk;
}

void TestCopyDetailCategory::firmDetailsAndCash()
{
    QFETCH(bool, firm);
    QFETCH(bool, cash);
    QFETCH(int, heldCash);
    QFETCH(bool, answer);
    QFETCH(int, finalCash);
    QFETCH(int, finalStock);
    QFETCH(bool, cashFailed);
    QFETCH(bool, nothingCopied);
    QFETCH(QString, finalUser);
    const bool destinationRow = heldCash >= 0;
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    // Writes one firm row whose postal address is the application's own reference. The address
    // serves as a marker: after the transfer it tells whose firm details the row holds, whatever
    // happened to its cash.
    auto profile = [](const AppDetailKey& key, int cashValue, int stock) {
        DetailRow row;
        row.state = DetailRowState::New;
        row.values.insert(QStringLiteral("nCashinBank"), cashValue);
        row.values.insert(QStringLiteral("nStock_security"), stock);
        row.values.insert(QStringLiteral("vPostalAdd"), key.refNo);
        Transaction tx(cnVEK());
        DbError e;
        if (!AppDetailTables(cnVEK()).write(tx, DetailTable::Profile, key, {row}, {"seeder", {}}, nullptr,
                                            &e) ||
            !tx.commit(&e))
            vek::test::failSetUp(e.message());
    };
    profile(source, 500, 70);
    if (destinationRow)
        profile(destination, heldCash, heldCash == 500 ? 70 : 22);
    QList<TransferCategory> ticked;
    if (firm)
        ticked << TransferCategory::FirmMainDetails;
    if (cash)
        ticked << TransferCategory::CashInBank;
    int asked = 0;
    const auto results = runTransfer(source, destination, ticked, answer, &asked);
    // One question at most, and only if the firm step is ticked and finds a row. With cash alone
    // the count stays 0 even though a row is changed.
    QCOMPARE(asked, firm && destinationRow ? 1 : 0); // the cash step asks nothing
    const QList<DetailRow> rows = rowsOf(DetailTable::Profile, destination);
    if (finalCash < 0) {
        QCOMPARE(rows.size(), 0);
    } else {
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).value("nCashinBank").toInt(), finalCash);
        QCOMPARE(rows.at(0).value("nStock_security").toInt(), finalStock);
        // The firm details arrive when there was nothing to overwrite or the clerk agreed. In the
        // other cases the address must still be the destination's, also when the cash was copied
        // into that row.
        const bool copiedFirm = firm && (!destinationRow || answer);
        QCOMPARE(rows.at(0).value("vPostalAdd").toString(), copiedFirm ? source.refNo : destination.refNo);
        QCOMPARE(rows.at(0).value("vfkUserId").toString(), finalUser);
    }
    bool all = false;
    const QString closing = ContractorTransfer::closingMessage(results, &all);
    // `all` is true when no step failed and at least one was copied. Firm details declined with
    // the cash copied therefore still count as success, whereas a lone declined step does not.
    QCOMPARE(all, !cashFailed && !nothingCopied);
    // The exact text is compared: a heading, then a line of its own for the failed step with its
    // name and the reason.
    if (cashFailed)
        QCOMPARE(closing, xtext::transfer::kNotTransferred + QStringLiteral("\nCash in Bank: ") +
                              xtext::transfer::kNoFirmRow);
    else if (nothingCopied)
        QCOMPARE(closing, xtext::transfer::kNothingTransferred);
    else
        QCOMPARE(closing, xtext::transfer::kSucceeded);
}

void TestCopyDetailCategory::aSharedReferenceTouchesOnlyTheResolvedApplication()
{
    // An upgrading and a review of one contractor carry its registration number.
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    // Both applications of contractor 5 carry REG/5 and differ in serial and type: 2 with type 12,
    // and 3 with type 15. Only the type can keep their detail rows apart.
    addApplication(5, 2, QStringLiteral("REG/5"), 12);
    const AppDetailKey review = addApplication(5, 3, QStringLiteral("REG/5"), 15);
    const CategorySpec& plant = CopyDetailCategory::spec(TransferCategory::PlantAndEquipment);
    seedRows(plant, source, 2);
    seedRows(plant, review, 3);
    const QList<DetailRow> reviewBefore = rowsOf(DetailTable::Equipment, review);

    DbError e;
    // The references are typed in lower case and with blanks around them on purpose; they must
    // still find REF/S and REG/5.
    const auto verdict = checkTransferReferences(cnVEK(), QStringLiteral("ref/s"), QStringLiteral(" reg/5 "),
                                                 QStringLiteral("LOC1"), &e);
    QVERIFY(verdict && !verdict->refused);
    QCOMPARE(verdict->destination.applTypeId, 12); // the upgrading, the lowest serial
    // Two runs, both answered Yes. The first finds the upgrading empty and only inserts; the
    // second must also delete that application's two rows, which is where the review's three,
    // under the same contractor and reference, could be taken along.
    for (bool answer : {true, true}) {
        const auto results =
            runTransfer(verdict->source, verdict->destination, {TransferCategory::PlantAndEquipment}, answer);
        QCOMPARE(results.at(0).outcome.kind, StepOutcome::Copied);
    }
    QCOMPARE(rowsOf(DetailTable::Equipment, verdict->destination).size(), 2);
    QCOMPARE(valuesOf(rowsOf(DetailTable::Equipment, review)), valuesOf(reviewBefore));
}

// Rows of the destination's contractor, reference and type at another location are another
// location's application's: the transfer neither asks about them nor removes them, and its copies
// go to the destination's location.
void TestCopyDetailCategory::theDestinationsRowsAreThoseOfItsLocation_data()
{
    // Three categories stand for the others: plain rows, rows with child tables, and the single
    // firm row.
    QTest::addColumn<TransferCategory>("category");
    for (TransferCategory c :
         {TransferCategory::PlantAndEquipment, TransferCategory::KeyStaff, TransferCategory::FirmMainDetails})
        QTest::newRow(qPrintable(CopyDetailCategory::spec(c).step)) << c;
}

void TestCopyDetailCategory::theDestinationsRowsAreThoseOfItsLocation()
{
    QFETCH(TransferCategory, category);
    const CategorySpec& spec = CopyDetailCategory::spec(category);
    const DetailTableSpec& table = AppDetailTables::spec(spec.table);
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    const AppDetailKey elsewhere = addApplication(1, 3, QStringLiteral("REF/D"), 12, QStringLiteral("LOC2"));
    // The numbers are taken from the seeding itself, because the profile gets one row per
    // application whatever count is asked for.
    const int sourceRows = int(seedRows(spec, source, 2).size());
    const int elsewhereRows = int(seedRows(spec, elsewhere, 3).size());
    // Counts in plain SQL by location, since rowsOf() loads with LocationScope::AnyLocation and so
    // is not suited to telling the two locations apart.
    const auto rowsAt = [&](const QString& loc) {
        return number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = 'REF/D'")
                          .arg(table.table, table.locColumn, table.refColumn),
                      {loc});
    };
    int asked = -1;
    const QList<TransferStepResult> results = runTransfer(source, destination, {category}, true, &asked);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::Copied);
    // The rows at LOC2 have the same contractor, reference and type, yet they must not bring up
    // the overwrite question for a destination at LOC1.
    QCOMPARE(asked, 0);
    QCOMPARE(rowsAt(QStringLiteral("LOC1")), sourceRows);
    QCOMPARE(rowsAt(QStringLiteral("LOC2")), elsewhereRows);
}

void TestCopyDetailCategory::childRowsFollowTheirOwnParent_data()
{
    QTest::addColumn<TransferCategory>("category");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("personal");
    QTest::addColumn<QString>("training");
    QTest::addColumn<QString>("work");
    QTest::newRow("key staff") << TransferCategory::KeyStaff << "vStaffName"
                               << "regStaffPbDtls"
                               << "regStaffTrgDet"
                               << "regStaffWrkExp";
    QTest::newRow("shareholders") << TransferCategory::Shareholders << "vFname"
                                  << "regPBDtls"
                                  << "regPBTrgDtls"
                                  << "regPBWorkexp";
}

// Copied parents get new serials, so their children must be pointed to the new ones. Two people
// are copied together, because with a single parent a mix-up between parents could not show.
void TestCopyDetailCategory::childRowsFollowTheirOwnParent()
{
    QFETCH(TransferCategory, category);
    QFETCH(QString, nameColumn);
    QFETCH(QString, personal);
    QFETCH(QString, training);
    QFETCH(QString, work);
    const CategorySpec& spec = CopyDetailCategory::spec(category);
    const DetailTableSpec& parent = AppDetailTables::spec(spec.table);
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);

    // Each person's children carry the person's name, so the relation can be checked by text.
    auto addPerson = [&](const AppDetailKey& key, const QString& name) -> qint64 {
        DetailRow row;
        row.state = DetailRowState::New;
        row.values.insert(nameColumn, name);
        Transaction tx(cnVEK());
        QList<qint64> serials;
        DbError e;
        if (!AppDetailTables(cnVEK()).write(tx, spec.table, key, {row}, {"seeder", {}}, &serials, &e) ||
            !tx.commit(&e)) {
            vek::test::failSetUp(e.message());
            return 0;
        }
        const qint64 s = serials.at(0);
        // The personal table refers to its parent through npSno, the training and work tables
        // through nfkShareID. All three hold the serial just given to the parent, so the parent
        // must be written first.
        sql(QStringLiteral(
                "INSERT INTO %1 (cpLocCode, npCtrId, npSno, vfkRefNo, vPermitNo) VALUES (?, ?, ?, ?, ?)")
                .arg(personal),
            {key.locCode, key.ctrId, s, key.refNo, name});
        // Two courses a person, so that a parent with several children is covered as well: two
        // people copied give four training rows.
        for (const QString& course : {QStringLiteral("A"), QStringLiteral("B")})
            sql(QStringLiteral(
                    "INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, vInstName, vCertAward) "
                    "VALUES (?, ?, ?, ?, ?, ?)")
                    .arg(training),
                {key.locCode, key.ctrId, key.refNo, s, name, course});
        // The employer is the name with two blanks on either side. It shows that child texts are
        // trimmed too, and it is why the counts below apply TRIM before comparing with a name.
        sql(QStringLiteral(
                "INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, vEmployer) VALUES (?, ?, ?, ?, ?)")
                .arg(work),
            {key.locCode, key.ctrId, key.refNo, s, QStringLiteral("  %1  ").arg(name)});
        return s;
    };
    // Ann and Bob are to be copied. Old stands at the destination and must go, together with his
    // personal, training and work rows.
    addPerson(source, QStringLiteral("Ann"));
    addPerson(source, QStringLiteral("Bob"));
    addPerson(destination, QStringLiteral("Old"));

    const auto results = runTransfer(source, destination, {category}, true);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::Copied);
    // Only the parents count as copied rows: two here, although eight child rows go with them.
    QCOMPARE(results.at(0).outcome.rows, 2);

    // Every child of the destination points to a parent of the destination that bears its name.
    const QString parentOfDestination =
        QStringLiteral("SELECT p.%1 FROM %2 p WHERE p.%3 = ? AND p.%4 = ? AND p.%5 = ?")
            .arg(parent.serialColumn, parent.table, parent.ctrColumn, parent.refColumn, parent.typeColumn);
    const QVariantList key{destination.ctrId, destination.refNo, destination.applTypeId};
    // Per child table: the rows pointing to a destination parent, and those whose text names it.
    auto children = [&](const QString& table, const QString& link, const QString& text) {
        // Counts the children linked to a parent of the destination, whichever parent that is.
        const qint64 all = number(QStringLiteral("SELECT COUNT(*) FROM %1 c WHERE c.%2 IN (%3)")
                                      .arg(table, link, parentOfDestination),
                                  key);
        // Counts those linked to the right parent. If Ann's permit hung on Bob's copy and Bob's on
        // Ann's, the first count would still be 2 but this one would be 0.
        const qint64 matching =
            number(QStringLiteral("SELECT COUNT(*) FROM %1 c JOIN %2 p ON p.%3 = c.%4 WHERE "
                                  "p.%5 = ? AND p.%6 = ? AND p.%7 = ? AND TRIM(c.%8) = p.%9")
                       .arg(table, parent.table, parent.serialColumn, link, parent.ctrColumn,
                            parent.refColumn, parent.typeColumn, text, nameColumn),
                   key);
        return std::pair{all, matching};
    };
    QCOMPARE(children(personal, QStringLiteral("npSno"), QStringLiteral("vPermitNo")),
             (std::pair<qint64, qint64>{2, 2}));
    QCOMPARE(children(training, QStringLiteral("nfkShareID"), QStringLiteral("vInstName")),
             (std::pair<qint64, qint64>{4, 4}));
    QCOMPARE(children(work, QStringLiteral("nfkShareID"), QStringLiteral("vEmployer")),
             (std::pair<qint64, qint64>{2, 2}));
    // Work-experience texts arrive trimmed.
    QCOMPARE(number(QStringLiteral(
                        "SELECT COUNT(*) FROM %1 WHERE vfkRefNo = 'REF/D' AND vEmployer IN ('Ann', 'Bob')")
                        .arg(work)),
             2);
    // The former parent and its children are gone (a new copy may take its serial again); the source
    // keeps its own.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'Old'").arg(parent.table, nameColumn)),
             0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE vPermitNo = 'Old'").arg(personal)), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE vInstName = 'Old'").arg(training)), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TRIM(vEmployer) = 'Old'").arg(work)), 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE vfkRefNo = 'REF/S'").arg(training)), 4);
    // The copies carry the destination's key and the clerk.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE vfkRefNo = ? AND npCtrId = ? AND "
                                   "vfkUserId = 'clerk2' AND cpLocCode = 'LOC1'")
                        .arg(personal),
                    {destination.refNo, destination.ctrId}),
             2);
}

void TestCopyDetailCategory::aRefusedStepKeepsTheDestinationAndTheLaterStepsRun()
{
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    const CategorySpec& plant = CopyDetailCategory::spec(TransferCategory::PlantAndEquipment);
    const CategorySpec& referees = CopyDetailCategory::spec(TransferCategory::Referees);
    // Three plant rows; the third's quantity is refused on its way into the destination.
    QList<DetailRow> rows;
    // The quantities are 1, 2 and 3 so that the refusal meets the last row. By then the
    // destination's old rows may be deleted and two copies inserted, all of which has to be
    // undone.
    for (int q = 1; q <= 3; ++q) {
        DetailRow r;
        r.state = DetailRowState::New;
        r.values.insert(QStringLiteral("nQty"), q);
        rows << r;
    }
    {
        Transaction tx(cnVEK());
        DbError e;
        QVERIFY(AppDetailTables(cnVEK()).write(tx, DetailTable::Equipment, source, rows, {"seeder", {}},
                                               nullptr, &e));
        QVERIFY(tx.commit(&e));
    }
    seedRows(plant, destination, 2);
    seedRows(referees, source, 1);
    const QList<DetailRow> before = rowsOf(DetailTable::Equipment, destination);
    // Set only after the seeding, because the source itself holds a row with quantity 3 and would
    // be refused as well. The destination's seeded rows hold 7 or Null there and are not affected.
    refuseRows(QStringLiteral("regFUEquip"), QStringLiteral("nQty"), 3);

    // run() is called directly here to pass a handler for errors. It must receive the refusal
    // once, and nothing for the step that succeeds.
    QList<DbError> shown;
    const auto results = ContractorTransfer(cnVEK()).run(
        source, destination, {TransferCategory::PlantAndEquipment, TransferCategory::Referees},
        QStringLiteral("clerk2"), kStampDate, [](const CategorySpec&) { return true; },
        [&](const DbError& e) { shown << e; });
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(1).category, TransferCategory::PlantAndEquipment); // the steps' order, not the ticks'
    QCOMPARE(results.at(1).outcome.kind, StepOutcome::NotTransferred);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::Copied);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).text.contains(QStringLiteral("refused by the test")));
    // The same values as before the run: neither the deletion of the old rows nor the copies made
    // before the refusal may remain.
    QCOMPARE(valuesOf(rowsOf(DetailTable::Equipment, destination)), valuesOf(before));
    QCOMPARE(rowsOf(DetailTable::Referees, destination).size(), 1);
    bool all = true;
    const QString closing = ContractorTransfer::closingMessage(results, &all);
    QVERIFY(!all);
    QVERIFY(closing.startsWith(xtext::transfer::kNotTransferred + QStringLiteral("\nPlant and Equipment: ")));
    QVERIFY(closing.contains(QStringLiteral("refused by the test")));
    // The closing message lists the failed steps alone, so the referees, which were copied, are
    // not named in it.
    QVERIFY(!closing.contains(QStringLiteral("Referee")));
}

void TestCopyDetailCategory::aStepAfterARefusedOneStillRuns()
{
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    const CategorySpec& office = CopyDetailCategory::spec(TransferCategory::OfficeFacilities);
    const CategorySpec& plant = CopyDetailCategory::spec(TransferCategory::PlantAndEquipment);
    seedRows(office, source, 2); // facilities 501 and 502
    seedRows(office, destination, 1);
    seedRows(plant, source, 2);
    const QList<DetailRow> before = rowsOf(office.table, destination);
    // Refuses the source's second office row. The destination's single row has item 501, so
    // seeding it earlier or later makes no difference, but the source had to be written before
    // this.
    refuseRows(AppDetailTables::spec(office.table).table, QStringLiteral("nCritGrpDtlID"), 502);

    const auto results = ContractorTransfer(cnVEK()).run(
        source, destination, {TransferCategory::PlantAndEquipment, TransferCategory::OfficeFacilities},
        QStringLiteral("clerk2"), kStampDate, [](const CategorySpec&) { return true; }, {});
    // Here the refused step is the first to run, which shows that a failure does not end the loop
    // over the steps. The ticks are again given in the other order.
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).category, TransferCategory::OfficeFacilities);
    QCOMPARE(results.at(0).outcome.kind, StepOutcome::NotTransferred);
    QCOMPARE(results.at(1).category, TransferCategory::PlantAndEquipment);
    QCOMPARE(results.at(1).outcome.kind, StepOutcome::Copied);
    // The refused step left the destination's rows as they were; the next one copied.
    QCOMPARE(valuesOf(rowsOf(office.table, destination)), valuesOf(before));
    // The plant copies were committed on their own. Had both steps shared a transaction, the
    // office refusal would have taken them back.
    QCOMPARE(rowsOf(plant.table, destination).size(), 2);
    const QString closing = ContractorTransfer::closingMessage(results);
    QVERIFY2(closing.contains(office.caption + QStringLiteral(": ")), qPrintable(closing));
    QVERIFY2(!closing.contains(plant.caption), qPrintable(closing));
}

void TestCopyDetailCategory::aDestinationFilledMeanwhileIsNotOverwritten()
{
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    const CategorySpec& plant = CopyDetailCategory::spec(TransferCategory::PlantAndEquipment);
    seedRows(plant, source, 2);
    // The read and the copy are called separately instead of through run(), to make room for
    // another clerk's write between them.
    const CopyDetailCategory steps(cnVEK());
    const auto read = steps.readDestination(plant.id, destination);
    QVERIFY(read);
    QVERIFY(!read->hasRows());
    // Another clerk fills the destination after the read, before the copy.
    seedRows(plant, destination, 1);
    // The counter is noted first and its rise by one checked afterwards, so refusals counted
    // earlier in the same run do not matter.
    const int stale = staleRefusals();
    // `read` says that the destination was empty, which is why no question would have been put.
    // The copy has to find that this no longer holds and refuse, or the other clerk's row would be
    // deleted unasked.
    const StepOutcome out =
        steps.copy(plant.id, source, destination, *read, QStringLiteral("clerk2"), kStampDate);
    QCOMPARE(out.kind, StepOutcome::NotTransferred);
    QCOMPARE(out.error.kind, DbErrorKind::Conflict);
    QVERIFY2(out.reason.contains(QStringLiteral("the equipment of REF/D")) &&
                 out.reason.contains(QStringLiteral("since you opened it")),
             qPrintable(out.reason));
    QCOMPARE(staleRefusals(), stale + 1);
    // The one row is the other clerk's: it was not deleted, and neither of the source's two rows
    // was added beside it.
    QCOMPARE(rowsOf(DetailTable::Equipment, destination).size(), 1);
}

void TestCopyDetailCategory::aReferenceRenamedWhileTheQuestionIsOpenIsRefusedNamingIt_data()
{
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QList<TransferCategory>>("ticked");
    const QList<TransferCategory> plant{TransferCategory::PlantAndEquipment};
    // The cash step asks nothing: it runs after the firm details' question.
    const QList<TransferCategory> firmAndCash{TransferCategory::FirmMainDetails,
                                              TransferCategory::CashInBank};
    QTest::newRow("the source") << QStringLiteral("source") << plant;
    QTest::newRow("the destination") << QStringLiteral("destination") << plant;
    QTest::newRow("the source, with the cash step that asks nothing")
        << QStringLiteral("source") << firmAndCash;
}

// The rename is made inside the answer to the question, that is, after the destination was read
// and before anything is written. Each ticked step must then notice that the key it was given no
// longer names an application.
void TestCopyDetailCategory::aReferenceRenamedWhileTheQuestionIsOpenIsRefusedNamingIt()
{
    QFETCH(QString, renamed);
    QFETCH(QList<TransferCategory>, ticked);
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    const CategorySpec& plant = CopyDetailCategory::spec(TransferCategory::PlantAndEquipment);
    seedRows(plant, source, 2);
    seedRows(plant, destination, 1);
    seedRows(CopyDetailCategory::spec(TransferCategory::FirmMainDetails), source, 1);
    seedRows(CopyDetailCategory::spec(TransferCategory::FirmMainDetails), destination, 1);
    // A recognisable amount at the source only. If the cash step wrote to the destination, two
    // rows would hold 500 in the count at the end instead of one.
    sql(QStringLiteral("UPDATE regfUDtls SET nCashinBank = 500 WHERE vpRefNo = ?"), {source.refNo});
    const AppDetailKey& gone = renamed == QLatin1String("source") ? source : destination;
    const QString newRef = gone.refNo + QStringLiteral("-R");
    // The rename needs a connection of its own, as it runs in its own transaction while the
    // transfer on cnVEK() is still under way.
    const auto other = extraConnection(QStringLiteral("renaming_clerk"));
    DbError e;
    QVERIFY2(other->open(&e), qPrintable(e.message()));

    // The overwrite question is open, no transaction with it: another clerk renames meanwhile.
    QString renameFailure;
    const QList<TransferStepResult> results =
        ContractorTransfer(cnVEK()).run(source, destination, ticked, QStringLiteral("clerk"), kStampDate,
                                        [&](const CategorySpec&) {
                                            renameFailure = copyDetailRenameOnTheSide(*other, gone, newRef);
                                            return true;
                                        },
                                        {});
    QVERIFY2(renameFailure.isEmpty(), qPrintable(renameFailure));
    QCOMPARE(results.size(), ticked.size());
    // With both firm steps ticked, the cash step is refused too, although no question of its own
    // gave it a chance to notice. The reason names the old reference, the one the clerk chose.
    for (const TransferStepResult& r : results) {
        QCOMPARE(r.outcome.kind, StepOutcome::NotTransferred);
        QCOMPARE(r.outcome.reason, referencetext::kNoLongerNamed.arg(gone.refNo));
    }
    bool all = true;
    const QString closing = ContractorTransfer::closingMessage(results, &all);
    QVERIFY(!all);
    QVERIFY2(closing.contains(gone.refNo), qPrintable(closing));
    // Nothing deleted, nothing copied: the destination keeps its row and its cash.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip")), 3);
    // The destination's plant row carries the new reference if the destination was renamed and the
    // old one otherwise. Either way it is the one seeded row; the total of 3 above is this row and
    // the source's two.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE npctrid = 1 AND vfkRefNo = ?"),
                    {renamed == QLatin1String("destination") ? newRef : destination.refNo}),
             1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls WHERE nCashinBank = 500")), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 2);
}

// Guards against one order of events: the copy deletes the destination's rows, then finds no
// source rows because the reference has just changed, and commits an empty destination. After
// every round the destination must hold either both copies or its former row.
void TestCopyDetailCategory::aRenameRacingACopyNeverEmptiesTheDestination()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once: the shared server");
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    const CategorySpec& plant = CopyDetailCategory::spec(TransferCategory::PlantAndEquipment);
    seedRows(plant, source, 2);
    int copied = 0, refused = 0;
    for (int round = 0; round < 8; ++round) {
        // Each round starts from the same state: the application and its plant rows are given back
        // REF/S, and whatever the last round left at the destination is replaced by one new row.
        // The round's seeding must follow the deletion, or it would be deleted too.
        sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ? WHERE npCtrId = 1 AND npRegProcId = 1"),
            {source.refNo});
        sql(QStringLiteral("UPDATE regFUEquip SET vfkRefNo = ? WHERE vfkRefNo = 'REF/S-R'"), {source.refNo});
        sql(QStringLiteral("DELETE FROM regFUEquip WHERE vfkRefNo = ?"), {destination.refNo});
        seedRows(plant, destination, 1);
        StepOutcome outcome;
        // The user said Yes to overwriting the destination's row; the copy and a rename of the
        // source run at once.
        const QStringList failures = atOnce(2, [&](Connection& cn, int clerk) {
            if (clerk == 0)
                return copyDetailRenameOnTheSide(cn, source, QStringLiteral("REF/S-R"));
            // The second clerk. It alone writes `outcome`, which is read only after atOnce() has
            // returned, so the variable needs no lock.
            const CopyDetailCategory steps(cn);
            const auto read = steps.readDestination(plant.id, destination);
            if (!read || !read->hasRows())
                return QStringLiteral("the destination's row was not read");
            outcome = steps.copy(plant.id, source, destination, *read, QStringLiteral("c"), kStampDate);
            return QString();
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        const qint64 atDestination =
            number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE vfkRefNo = ?"), {destination.refNo});
        // Both orders are valid. If the copy came first there are two copies; if the rename did,
        // the copy is refused by the old name and the one former row is still there. A count of 0
        // fails in either branch.
        if (outcome.kind == StepOutcome::Copied) {
            QCOMPARE(atDestination, 2);
            ++copied;
        } else {
            QCOMPARE(outcome.reason, referencetext::kNoLongerNamed.arg(source.refNo));
            QCOMPARE(atDestination, 1);
            ++refused;
        }
        // The rename succeeds in both orders and moves the source's two rows. The copies carry the
        // destination's reference and are not caught by it.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE vfkRefNo = 'REF/S-R'")), 2);
    }
    // Which side wins depends on timing, so the two totals are reported and not checked.
    qInfo("copies that landed first: %d, refused after the rename: %d", copied, refused);
}

void TestCopyDetailCategory::concurrentTransfersTakeDistinctSerials()
{
    constexpr int kClerks = 8;
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    seedRows(CopyDetailCategory::spec(TransferCategory::PlantAndEquipment), source, 3);
    seedRows(CopyDetailCategory::spec(TransferCategory::KeyStaff), source, 2);
    QList<AppDetailKey> destinations;
    // Contractors 10 to 17 with references REF/D0 to REF/D7: no two clerks share a destination, so
    // the serials are what they compete for.
    for (int c = 0; c < kClerks; ++c)
        destinations << addApplication(10 + c, 1, QStringLiteral("REF/D%1").arg(c), 12);
    const QStringList errors = atOnce(kClerks, [&](Connection& cn, int c) {
        const auto results = ContractorTransfer(cn).run(
            source, destinations.at(c), {TransferCategory::KeyStaff, TransferCategory::PlantAndEquipment},
            QStringLiteral("clerk%1").arg(c), kStampDate, [](const CategorySpec&) { return true; }, {});
        // Collects the reasons of the steps that were not copied. With none, join() gives an empty
        // text, which counts as success.
        QStringList reasons;
        for (const TransferStepResult& r : results)
            if (r.outcome.kind != StepOutcome::Copied)
                reasons << r.outcome.reason;
        return reasons.join('\n');
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    for (const auto& [table, serial, perDestination] :
         {std::tuple{QStringLiteral("regFUEquip"), QStringLiteral("npSNo"), 3},
          std::tuple{QStringLiteral("regFUStaff"), QStringLiteral("npSno"), 2}}) {
        // The source's own rows count as one more set: 3 * (8 + 1) = 27 plant rows and 2 * (8 + 1)
        // = 18 staff rows. As many distinct serials as rows means that no serial was given out
        // twice.
        const int total = perDestination * (kClerks + 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), total);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(serial, table)), total);
        for (const AppDetailKey& d : destinations)
            QCOMPARE(
                number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE vfkRefNo = ?").arg(table), {d.refNo}),
                perDestination);
    }
}

// Two clerks overwrite one destination at once: one set of copies lands; a clerk whose question was
// about the row the other one replaced meanwhile is refused as changed, and writes nothing.
void TestCopyDetailCategory::twoClerksOverwritingOneDestinationLeaveOneSetOfCopies()
{
    const AppDetailKey source = addApplication(1, 1, QStringLiteral("REF/S"));
    const AppDetailKey destination = addApplication(1, 2, QStringLiteral("REF/D"), 12);
    const CategorySpec& plant = CopyDetailCategory::spec(TransferCategory::PlantAndEquipment);
    seedRows(plant, source, 3);
    seedRows(plant, destination, 1);
    // Atomic because both clerks may raise it at the same moment from their own threads.
    std::atomic<int> copied = 0;
    const QStringList errors = atOnce(2, [&](Connection& cn, int) {
        const auto results =
            ContractorTransfer(cn).run(source, destination, {plant.id}, QStringLiteral("c"), kStampDate,
                                       [](const CategorySpec&) { return true; }, {});
        const StepOutcome& out = results.at(0).outcome;
        if (out.kind == StepOutcome::Copied) {
            ++copied;
            return QString();
        }
        // Losing the race is a valid result, but only in this form: a conflict whose text says
        // that the data changed. A deadlock or another database error is handed on and fails the
        // test.
        const bool refusedAsChanged = out.error.kind == DbErrorKind::Conflict &&
                                      out.reason.contains(QStringLiteral("since you opened it"));
        return refusedAsChanged ? QString() : out.reason;
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // One or two: if the second clerk reads the destination only after the first has committed,
    // the question is about the new copies and the overwrite is valid.
    QVERIFY(copied >= 1);
    // Three rows whichever clerk came last. Six would mean that both sets were kept, and four that
    // the former row was left beside the copies.
    QCOMPARE(rowsOf(DetailTable::Equipment, destination).size(), 3);
}

// The test class is declared in a source file and uses Q_OBJECT, so the code that moc generates
// for it is included at the end, after the full class definition.
VEK_TEST_MAIN(TestCopyDetailCategory)
#include "tst_copydetailcategory.moc"
