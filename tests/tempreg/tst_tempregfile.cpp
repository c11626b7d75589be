// The whole file of a temporary registration: its delete by the file's key in one transaction
// (every tab's rows, rows the tabs cannot show too, nothing of another contractor, location or
// application type) and the window's delete with its question and refusals; the project tab's
// focus.

#include "RightsRecord.h"
#include "TempRegWindowDriver.h"

#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "shell/MDIVekReg.h"
#include "shell/frmdtpMonthView.h"
#include "tempreg/TempRegStore.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// One stored row in each of the eight tables of the file of `key` at `loc`, serials from `base`;
// the staff row has no qualification and no country, the equipment row no item and the experience
// row no country (rows an inner join to the codes would hide). A banker of another application
// type of the same contractor rides along.
void fillFile(const AppDetailKey& key, qint64 base, const QString& loc = QStringLiteral("LOC1"))
{
    const QVariantList k{loc, key.ctrId};
    sql(QStringLiteral("INSERT INTO regTempregprofile (cpLocCode, npCtrId, vRepName, vCertIncNo) "
                       "VALUES (?, ?, 'Rep', 'INC')"),
        k);
    sql(QStringLiteral("INSERT INTO regTFUregBank (cpLocCode, npCtrId, npApplTypeID, vfkRefNo, vBankName) "
                       "VALUES (?, ?, 13, ?, 'Bank')"),
        k + QVariantList{key.refNo});
    sql(QStringLiteral("INSERT INTO regTFUregBank (cpLocCode, npCtrId, npApplTypeID, vfkRefNo, vBankName) "
                       "VALUES (?, ?, 12, 'UP-1', 'Bank of the upgrade')"),
        k);
    addShareholder(base, key, QStringLiteral("Ann"), loc);
    addShareholder(base + 1, key, QStringLiteral("Bob"), loc);
    sql(QStringLiteral(
            "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, vProjName, nfkLocCode) "
            "VALUES (?, ?, ?, 'Harbour Road', 901)"),
        k + QVariantList{key.regProcId});
    for (int kind = 1; kind <= 3; ++kind)
        sql(QStringLiteral("INSERT INTO regTempregOthPrjcont (cpLocCode, npCtrId, npRegProcId, npSno, "
                           "nSourceTag, vCtrRegNo, vSourceName) VALUES (?, ?, ?, ?, ?, 'NA', 'Party')"),
            k + QVariantList{key.regProcId, base + kind, kind});
    sql(QStringLiteral("INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npRegProcId, npSno, vStaffName, "
                       "nfkQualifId, nfkCountryId) VALUES (?, ?, ?, ?, 'Cy', 901, 901)"),
        k + QVariantList{key.regProcId, base});
    sql(QStringLiteral("INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npRegProcId, npSno, vStaffName, "
                       "nfkQualifId, nfkCountryId) VALUES (?, ?, ?, ?, 'No codes', NULL, NULL)"),
        k + QVariantList{key.regProcId, base + 1});
    sql(QStringLiteral("INSERT INTO regTempregEqpdet (cpLocCode, npctrid, npRegProcId, npSno, nfkEqpId, "
                       "vEqpType) VALUES (?, ?, ?, ?, NULL, 'Crane')"),
        k + QVariantList{key.regProcId, base});
    sql(QStringLiteral("INSERT INTO regTempregFirmexp (cpLocCode, npCtrId, npProjSno, vProjName, nfkLocCode) "
                       "VALUES (?, ?, ?, 'Old Bridge', NULL)"),
        k + QVariantList{base});
}

// The rows of contractor `ctrId` at `loc` in each of the eight tables (bankers and shareholders of
// type 13), in delete order.
QList<qint64> fileCounts(qint64 ctrId, const QString& loc = QStringLiteral("LOC1"))
{
    QList<qint64> counts;
    for (const DetailTable table : TempRegStore::fileTables()) {
        const DetailTableSpec& s = AppDetailTables::spec(table);
        QString where = QStringLiteral("%1 = ? AND %2 = ?").arg(s.locColumn, s.ctrColumn);
        if (!s.typeColumn.isEmpty())
            where += QStringLiteral(" AND %1 = 13").arg(s.typeColumn);
        counts << number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(s.table, where),
                         {loc, ctrId});
    }
    return counts;
}

qint64 otherTypeBankers()
{
    return number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank WHERE npApplTypeID = 12"));
}

// Biodata of the first shareholder of contractor `ctrId`: a row that points at it.
void addBiodata(const AppDetailKey& key)
{
    const qint64 sno =
        number(QStringLiteral("SELECT MIN(npSno) FROM regTFURegShareholders WHERE npCtrId = ?"), {key.ctrId});
    sql(QStringLiteral("INSERT INTO regPBDtls (cpLocCode, npCtrId, vfkRefNo, npSno) VALUES (?, ?, ?, ?)"),
        {key.locCode, key.ctrId, key.refNo, sno});
}

DetailRow tempFileNewRow(const QVariantMap& values)
{
    DetailRow r;
    r.state = DetailRowState::New;
    r.values = values;
    return r;
}

// A profile that a save accepts, named `rep`.
TempProfile tempFileProfile(const QString& rep)
{
    TempProfile p;
    p.postalAddHO = QStringLiteral("PO Box 7");
    p.countryHO = 901;
    p.regionHO = 902;
    p.physicalAddLO = QStringLiteral("Plot 4");
    p.regionLO = 901;
    p.repName = rep;
    p.certIncNo = QStringLiteral("INC-1");
    p.countryInc = 902;
    return p;
}

// A file as the window saves it for `key`: the contractor's profile, and a banker, a shareholder,
// the project, a financier, a staff member, an item of equipment and a project of the firm's
// experience, each named after the reference.
QList<DetailChanges> tempRegSavedFile(const AppDetailKey& key)
{
    const QString tag = key.refNo;
    return {{DetailTable::TempBankers, {tempFileNewRow({{QStringLiteral("vBankName"), tag}})}},
            {DetailTable::TempShareholders,
             {tempFileNewRow({{QStringLiteral("vFname"), tag},
                              {QStringLiteral("nfkQualifId"), 901},
                              {QStringLiteral("nfkCountryId"), 901},
                              {QStringLiteral("nPerShares"), 10},
                              {QStringLiteral("cTechDir"), QStringLiteral("N")}})}},
            {DetailTable::TempProject,
             {tempFileNewRow({{QStringLiteral("vProjName"), tag}, {QStringLiteral("nfkLocCode"), 901}})}},
            {DetailTable::TempParties,
             {tempFileNewRow({{QStringLiteral("nSourceTag"), 1}, {QStringLiteral("vSourceName"), tag}})}},
            {DetailTable::TempStaff, {tempFileNewRow({{QStringLiteral("vStaffName"), tag}})}},
            {DetailTable::TempEquipment, {tempFileNewRow({{QStringLiteral("vEqpType"), tag}})}},
            {DetailTable::TempFirmExp,
             {tempFileNewRow({{QStringLiteral("vProjName"), tag}, {QStringLiteral("nfkLocCode"), 902}})}}};
}

// What the window shows of `key`'s file: each table's rows as loaded, their values as text.
QStringList tempRegShownFile(const AppDetailKey& key)
{
    QStringList out;
    for (const DetailTable table : TempRegStore::fileTables()) {
        QList<DetailRow> rows;
        DbError e;
        if (!AppDetailTables(cnVEK()).load(table, key, &rows, &e))
            vek::test::failSetUp(e.message());
        QStringList texts;
        for (const DetailRow& r : rows) {
            QStringList cells;
            for (auto it = r.values.cbegin(); it != r.values.cend(); ++it)
                cells << it.key() + QLatin1Char('=') + it.value().toString();
            texts << cells.join(u',');
        }
        out << AppDetailTables::spec(table).table + QStringLiteral(": ") + texts.join(u';');
    }
    return out;
}

const QList<qint64> kFull = {1, 1, 2, 1, 3, 2, 1, 1};
const QList<qint64> kEmpty(8, 0);

// Picks `date` in the calendar the date cell opens.
bool pickDate(Window& w, DetailGridSection* s, int row, const char* field, const QDate& date)
{
    test::Dialogs dialogs;
    dialogs.then([date](QDialog* d) -> int {
        auto* calendar = qobject_cast<frmdtpMonthView*>(d);
        if (!calendar)
            return QDialog::Rejected;
        calendar->dtpMonView_DateClick(date);
        return d->result();
    });
    return s->model()->pressButton(row, QLatin1String(field), w.f());
}

// What tabs 1 to 4 show, each looked at in turn: the project's boxes, then each grid's rows (the
// shown cells).
QStringList tabs(const Window& w)
{
    const auto* f = w.f();
    w.showEveryTab();
    QStringList out{QStringList{f->txtProjectName->text(), f->txtScopeOfWork->text(),
                                f->dcbLoc->currentText(), f->txtCntrctValue->text(),
                                f->txtCurrencyType->text(), f->txtAwardAuth->text(), f->txtClient->text(),
                                f->dtpStDt->text(), f->dtpExpComDt->text()}
                        .join(u'|')};
    for (const DetailGridSection* s :
         {f->financiers, f->consultants, f->otherContractors, f->staff, f->equipment, f->firmExp}) {
        QStringList rows;
        for (int r = 0; r < s->recordset()->recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < s->model()->columnCount(); ++c) {
                if (!s->view()->isColumnHidden(c))
                    cells << s->model()->index(r, c).data().toString();
            }
            rows << cells.join(u'|');
        }
        out << rows.join(u'\n');
    }
    return out;
}

} // namespace

class TestTempRegFile : public TempRegTest
{
    Q_OBJECT

protected:
    void signInTheUser() override { m_userId = test::signInAsAClerk(QStringLiteral("LOC1")); }

private slots:
    void theDeleteRemovesEveryRowOfTheKeyAndNothingElse();
    void aShareholdersBiodataRefusesTheWholeDelete();
    void deletingOneApplicationLeavesTheContractorsOtherOneWhole();
    void theSharedRowsStayWhileAnotherApplicationHasRowsOfItsOwn_data();
    void theSharedRowsStayWhileAnotherApplicationHasRowsOfItsOwn();
    void deleteFromTheWindow_data();
    void deleteFromTheWindow();
    void theProjectTabOpensOnTheProjectName();
    void concurrentSavesOfEveryTabLoseNothing();
    void aRefusedExperienceRowLeavesTheWholeFileUnwritten();
    void aUsersRoadOverEveryTab();
    void aSearchReadsTheFileInFewStatements();
    void theTabsReadLaterAreCheckedAgainstWhatTheyRead();
    void aDeleteOverAnotherClerksSaveIsOneBoxAndReadsAgainOnlyWhenAsked_data();
    void aDeleteOverAnotherClerksSaveIsOneBoxAndReadsAgainOnlyWhenAsked();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // The user the program is signed in as: the stamp of what the tests save through its stores.
    QString m_userId;
};

void TestTempRegFile::theDeleteRemovesEveryRowOfTheKeyAndNothingElse()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("TMP-1"));
    addApplication(2, 1, QStringLiteral("TMP-2"), QStringLiteral("Next Door"));
    fillFile(a, 10);
    // The same contractor at another location, and another contractor at the location.
    fillFile(a, 20, QStringLiteral("LOC2"));
    fillFile(AppDetailKey{QStringLiteral("LOC1"), 2, QStringLiteral("TMP-2"), 13, 1}, 30);
    QCOMPARE(fileCounts(1), kFull);

    int deleted = 0;
    DbError e;
    QVERIFY2(TempRegStore(cnVEK()).deleteFile(a, {}, &deleted, &e), qPrintable(e.message()));
    QCOMPARE(deleted, 12);
    QCOMPARE(fileCounts(1), kEmpty);
    QCOMPARE(fileCounts(1, QStringLiteral("LOC2")), kFull);
    QCOMPARE(fileCounts(2), kFull);
    QCOMPARE(otherTypeBankers(), 3);
    // The application stays and can be filled again.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE npCtrId = 1")), 1);

    // A key that names no application deletes nothing.
    QVERIFY(TempRegStore(cnVEK()).deleteFile(AppDetailKey{}, {}, &deleted, &e));
    QCOMPARE(deleted, 0);
    QCOMPARE(fileCounts(2), kFull);
}

void TestTempRegFile::aShareholdersBiodataRefusesTheWholeDelete()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("TMP-1"));
    fillFile(a, 10);
    addBiodata(a);
    DbError e;
    QVERIFY(!TempRegStore(cnVEK()).deleteFile(a, {}, nullptr, &e));
    QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    // The profile and bankers went before the shareholders: rolled back with them.
    QCOMPARE(fileCounts(1), kFull);
}

void TestTempRegFile::deletingOneApplicationLeavesTheContractorsOtherOneWhole()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("TMP-1"));
    const AppDetailKey b = addApplication(1, 2, QStringLiteral("TMP-2"));
    const TempRegStore store(cnVEK());
    for (const AppDetailKey& k : {a, b}) {
        DbError e;
        QVERIFY2(store.save(k, tempFileProfile(QStringLiteral("Rep")), tempRegSavedFile(k), {m_userId, {}},
                            nullptr, &e),
                 qPrintable(e.message()));
    }
    const QStringList before = tempRegShownFile(b);
    // Both bankers and both shareholders are the contractor's: each application shows them.
    QVERIFY2(before.at(1).contains(QLatin1String("=TMP-1")) && before.at(1).contains(QLatin1String("=TMP-2")),
             qPrintable(before.at(1)));
    QCOMPARE(tempRegShownFile(a).at(1), before.at(1));

    // The first application's delete takes its own rows only: its project, party, staff and
    // equipment. The second shows and has saved every banker and shareholder of the contractor,
    // the first's too: it keeps showing all of them, now stamped with its own reference.
    int deleted = 0;
    DbError e;
    QVERIFY2(store.deleteFile(a, {}, &deleted, &e), qPrintable(e.message()));
    QStringList kept = before;
    kept.replaceInStrings(QStringLiteral("vfkRefNo=TMP-1"), QStringLiteral("vfkRefNo=TMP-2"));
    QCOMPARE(tempRegShownFile(b), kept);
    QCOMPARE(deleted, 4);
    for (const DetailTable table : TempRegStore::fileTables()) {
        QList<DetailRow> rows;
        QVERIFY(AppDetailTables(cnVEK()).load(table, a, &rows, &e));
        QCOMPARE(rows.isEmpty(), TempRegStore::isOwnTable(table));
    }

    // The second, the last with a file of its own, takes the contractor's rows with its own: its
    // Delete finds the profile and asks.
    Window w;
    w.search(QStringLiteral("TMP-2"));
    test::Messages boxes;
    boxes.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(boxes.texts(), (QStringList{detailgridtext::kConfirmDelete, t::kDeleted}));
    QCOMPARE(fileCounts(1), kEmpty);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE npCtrId = 1")), 2);
}

void TestTempRegFile::theSharedRowsStayWhileAnotherApplicationHasRowsOfItsOwn_data()
{
    QTest::addColumn<QString>("held"); // what the contractor's other application holds
    QTest::addColumn<bool>("stay");    // the contractor's shared rows stay
    QTest::newRow("a staff member of its own") << "staff" << true;
    QTest::newRow("a banker stamped with its reference") << "banker" << true;
    QTest::newRow("a shareholder stamped with its reference") << "shareholder" << true;
    QTest::newRow("a banker of another application type under its reference") << "upgrade banker" << false;
    QTest::newRow("nothing of its own") << "nothing" << false;
}

void TestTempRegFile::theSharedRowsStayWhileAnotherApplicationHasRowsOfItsOwn()
{
    QFETCH(QString, held);
    QFETCH(bool, stay);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("TMP-1"));
    const AppDetailKey b = addApplication(1, 2, QStringLiteral("TMP-2"));
    fillFile(a, 10);
    if (held == QLatin1String("staff"))
        sql(QStringLiteral("INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npRegProcId, npSno, "
                           "vStaffName) VALUES ('LOC1', 1, 2, 50, 'Own')"));
    else if (held == QLatin1String("banker") || held == QLatin1String("upgrade banker"))
        sql(QStringLiteral(
                "INSERT INTO regTFUregBank (cpLocCode, npCtrId, npApplTypeID, vfkRefNo, vBankName) "
                "VALUES ('LOC1', 1, ?, 'TMP-2', 'Own bank')"),
            {held == QLatin1String("banker") ? 13 : 12});
    else if (held == QLatin1String("shareholder"))
        addShareholder(50, b, QStringLiteral("Own"));
    const QList<qint64> before = fileCounts(1);
    // The first application's bankers and shareholders, stamped with its reference: the other
    // shows them too.
    const qint64 ownBankers = number(
        QStringLiteral("SELECT COUNT(*) FROM regTFUregBank WHERE vfkRefNo = 'TMP-1' AND npApplTypeID = 13"));
    const qint64 ownShareholders = number(QStringLiteral(
        "SELECT COUNT(*) FROM regTFURegShareholders WHERE vfkRefno = 'TMP-1' AND nApplTypeID = 13"));
    QVERIFY(ownBankers > 0 && ownShareholders > 0);

    DbError e;
    QVERIFY2(TempRegStore(cnVEK()).deleteFile(a, {}, nullptr, &e), qPrintable(e.message()));
    // The first application's own rows go whatever the other holds.
    QList<qint64> after = fileCounts(1);
    QList<qint64> expected = before;
    for (int i = 0; i < expected.size(); ++i) {
        const DetailTable table = TempRegStore::fileTables().at(i);
        if (TempRegStore::isOwnTable(table))
            expected[i] = table == DetailTable::TempStaff && held == QLatin1String("staff") ? 1 : 0;
        else if (!stay)
            expected[i] = 0;
    }
    // The other application shows the first one's bankers and shareholders: they stay with it.
    QCOMPARE(after, expected);
}

void TestTempRegFile::deleteFromTheWindow_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("gone");
    const QString question = detailgridtext::kConfirmDelete;
    QTest::newRow("yes deletes every tab")
        << "" << int(vb::Yes) << QStringList{question, t::kDeleted} << true;
    QTest::newRow("no keeps the file") << "" << int(vb::No) << QStringList{question} << false;
    QTest::newRow("no profile row") << "no profile" << int(vb::Yes)
                                    << QStringList{detailgridtext::kNoRecordsToDelete} << false;
    QTest::newRow("nothing searched")
        << "unbound" << int(vb::Yes) << QStringList{detailgridtext::kNoRecordsToDelete} << false;
    QTest::newRow("a shareholder's biodata")
        << "biodata" << int(vb::Yes) << QStringList{question, t::kRelatedRecords} << false;
    // The last table refuses: the rows of the seven before it come back too, and the error is
    // shown, not swallowed.
    QTest::newRow("the database refuses")
        << "refused" << int(vb::Yes) << QStringList{question, QString()} << false;
}

void TestTempRegFile::deleteFromTheWindow()
{
    QFETCH(QString, setUp);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, gone);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("TMP-1"));
    const AppDetailKey b = addApplication(2, 1, QStringLiteral("TMP-2"), QStringLiteral("Next Door"));
    fillFile(a, 10);
    fillFile(b, 30);
    if (setUp == QLatin1String("no profile"))
        sql(QStringLiteral("DELETE FROM regTempregprofile WHERE npCtrId = 1"));
    if (setUp == QLatin1String("biodata"))
        addBiodata(a);
    if (setUp == QLatin1String("refused"))
        test::refuseInserts(QStringLiteral("regTempregFirmexp"), QStringLiteral("DELETE"));
    const QList<qint64> before = fileCounts(1);

    Window w;
    auto* f = w.f();
    if (setUp != QLatin1String("unbound")) {
        w.search(QStringLiteral("TMP-1"));
        w.showEveryTab();
        QCOMPARE(f->shareholders->recordset()->recordCount(), 2);
        // The staff row without codes is listed too.
        QCOMPARE(f->staff->recordset()->recordCount(), 2);
        QCOMPARE(f->txtProjectName->text(), QStringLiteral("Harbour Road"));
    }
    // The box names another application: the bound one is what the delete works on.
    f->txtRefNo->setText(QStringLiteral("TMP-2"));
    test::Messages boxes;
    boxes.answer(answer);
    w.click("cmdDelete");

    QCOMPARE(boxes.count(), messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        if (messages.at(i).isEmpty())
            QVERIFY2(boxes.records().at(i).text.contains(QLatin1String("refused by the test")),
                     qPrintable(boxes.records().at(i).text));
        else
            QCOMPARE(boxes.records().at(i).text, messages.at(i));
    }
    for (const MessageRecord& r : boxes.records()) {
        if (r.text == detailgridtext::kConfirmDelete)
            QCOMPARE(r.buttons, int(vb::YesNo));
        else if (r.text != t::kDeleted)
            QCOMPARE(r.icon & vb::Critical, int(vb::Critical));
    }
    QCOMPARE(fileCounts(1), gone ? kEmpty : before);
    QCOMPARE(fileCounts(2), kFull);
    QCOMPARE(otherTypeBankers(), 2);
    // A deleted file is no longer shown: no reference, no name, Edit and Delete off.
    QCOMPARE(w.commandButtons(), gone ? QStringLiteral("10000") : QStringLiteral("11100"));
    if (setUp == QLatin1String("unbound"))
        return;
    QCOMPARE(f->txtRefNo->text(), gone ? QString() : QStringLiteral("TMP-1"));
    QCOMPARE(f->txtFirmName->text(), gone ? QString() : QStringLiteral("Overseas Works"));
    // The tabs show what is stored now.
    w.showEveryTab();
    QCOMPARE(f->bankers->recordset()->recordCount(), gone ? 0 : 1);
    QCOMPARE(f->shareholders->recordset()->recordCount(), gone ? 0 : 2);
    for (DetailGridSection* s : {f->financiers, f->consultants, f->otherContractors})
        QCOMPARE(s->recordset()->recordCount(), gone ? 0 : 1);
    QCOMPARE(f->staff->recordset()->recordCount(), gone ? 0 : 2);
    QCOMPARE(f->txtProjectName->text(), gone ? QString() : QStringLiteral("Harbour Road"));
    QCOMPARE(f->txtReprnName->text(),
             setUp == QLatin1String("no profile") || gone ? QString() : QStringLiteral("Rep"));
    if (gone) {
        QCOMPARE(boxes.last().icon & vb::Information, int(vb::Information));
        // A reference typed names a file again: Edit and Delete come back.
        f->txtRefNo->setFocus();
        QTest::keyClicks(f->txtRefNo, QStringLiteral("TMP-1"));
        QCOMPARE(w.commandButtons(), QStringLiteral("11100"));
        // The application stays: a search finds it again, empty.
        boxes.clear();
        w.search(QStringLiteral("TMP-1"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(f->txtFirmName->text(), QStringLiteral("Overseas Works"));
    }
}

void TestTempRegFile::theProjectTabOpensOnTheProjectName()
{
    addApplication(1, 1, QStringLiteral("TMP-1"));
    Window w;
    w.edit(QStringLiteral("TMP-1"));
    auto* f = w.f();
    f->txtReprnName->setFocus();
    QVERIFY(w.focusIsIn(f->txtReprnName));
    QTest::mouseClick(f->SSTabEvalInspAppDetails->tabBar(), Qt::LeftButton, {},
                      f->SSTabEvalInspAppDetails->tabBar()->tabRect(1).center());
    QCOMPARE(f->SSTabEvalInspAppDetails->currentIndex(), 1);
    QVERIFY(w.focusIsIn(f->txtProjectName));
    // Another tab keeps the focus where the tab control puts it.
    QTest::mouseClick(f->SSTabEvalInspAppDetails->tabBar(), Qt::LeftButton, {},
                      f->SSTabEvalInspAppDetails->tabBar()->tabRect(2).center());
    QCOMPARE(f->SSTabEvalInspAppDetails->currentIndex(), 2);
    QVERIFY(!w.focusIsIn(f->txtProjectName));
}

void TestTempRegFile::concurrentSavesOfEveryTabLoseNothing()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once need the server");
    constexpr int kFiles = 4;
    constexpr int kRounds = 3;
    QList<AppDetailKey> keys;
    for (int w = 0; w < kFiles; ++w)
        keys << addApplication(300 + w, 1, QStringLiteral("ALL-%1").arg(w));
    // Each clerk saves every tab of a file of their own, round after round, at the same time.
    const QStringList failures = test::atOnce(kFiles, [&](Connection& connection, int w) {
        TempRegStore store(connection);
        QStringList out;
        for (int round = 0; round < kRounds; ++round) {
            const QString name = QStringLiteral("F%1-%2").arg(w).arg(round);
            TempProject project;
            project.name = name;
            project.scope = QStringLiteral("Works");
            project.regionId = 901;
            project.value = 1000 * (round + 1);
            project.awardAuth = QStringLiteral("Board");
            project.client = QStringLiteral("City");
            project.start = QDate(2026, 1, 1);
            project.expectedEnd = QDate(2026, 12, 31);
            QList<DetailRow> parties;
            for (int kind = 1; kind <= 3; ++kind)
                parties << tempFileNewRow({{QStringLiteral("nSourceTag"), kind},
                                           {QStringLiteral("vCtrRegNo"), QStringLiteral("NA")},
                                           {QStringLiteral("vSourceName"), name}});
            const QList<DetailChanges> grids{
                {DetailTable::TempBankers, {tempFileNewRow({{QStringLiteral("vBankName"), name}})}},
                {DetailTable::TempShareholders,
                 {tempFileNewRow({{QStringLiteral("vFname"), name}, {QStringLiteral("nPerShares"), 10}})}},
                TempRegStore::projectChanges(project),
                {DetailTable::TempParties, parties},
                {DetailTable::TempStaff, {tempFileNewRow({{QStringLiteral("vStaffName"), name}})}},
                {DetailTable::TempEquipment, {tempFileNewRow({{QStringLiteral("vEqpType"), name}})}},
                {DetailTable::TempFirmExp, {tempFileNewRow({{QStringLiteral("vProjName"), name}})}}};
            DbError e;
            if (!store.save(keys.at(w), tempFileProfile(name), grids, {QStringLiteral("c"), {}}, nullptr, &e))
                out << e.message();
        }
        return out.join(u'\n');
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    const QList<std::tuple<const char*, const char*, const char*, int>> tables = {
        {"regTempregOthPrjcont", "npSno", "vSourceName", 3},
        {"regTempregStaffreq", "npSno", "vStaffName", 1},
        {"regTempregEqpdet", "npSno", "vEqpType", 1},
        {"regTempregFirmexp", "npProjSno", "vProjName", 1},
        {"regTFURegShareholders", "npSno", "vFname", 1},
        {"regTFUregBank", "npBankID", "vBankName", 1}};
    for (const auto& [table, serial, name, perRound] : tables) {
        const QString t = QLatin1String(table);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), perRound * kFiles * kRounds);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(QLatin1String(serial), t)),
                 perRound * kFiles * kRounds);
        // Each row under the file that wrote it.
        for (int w = 0; w < kFiles; ++w)
            QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 LIKE ? AND cpLocCode = 'LOC1' "
                                           "AND npCtrId = ?")
                                .arg(t, QLatin1String(name)),
                            {QStringLiteral("F%1-%").arg(w), 300 + w}),
                     perRound * kRounds);
    }
    // One profile and one project per file, each holding its last round.
    for (const char* table : {"regTempregprofile", "regTempregCtrprj"})
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), kFiles);
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regTempregCtrprj WHERE nContVal = ?"), {1000 * kRounds}),
        kFiles);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile WHERE vRepName LIKE '%-2'")),
             kFiles);
}

void TestTempRegFile::aRefusedExperienceRowLeavesTheWholeFileUnwritten()
{
    addApplication(1, 1, QStringLiteral("TMP-1"));
    sql(QStringLiteral(
        "INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName, cChkLstGrp) VALUES (951, 'Cranes', 'Y')"));
    sql(QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, cpLocCode) "
                       "VALUES (961, 951, 'Mobile Crane', 'LOC1')"));
    // The last table a save writes refuses an original sum of 66.
    test::refuseRows(QStringLiteral("regTempregFirmexp"), QStringLiteral("nOrigSum"), 66);
    Window w;
    test::Messages boxes;
    auto* f = w.f();
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    w.add(f->bankers);
    w.type(f->bankers, 0, "vBankName", QStringLiteral("First Bank"));
    w.type(f->bankers, 0, "vBankAdd1", QStringLiteral("Main St"));
    w.addShareholderRow(QStringLiteral("Ann"));
    f->dcbCriteriaGrp->setBoundValue(951);
    w.add(f->equipment);
    QVERIFY(w.pick(f->equipment, 0, "vCritDetlDesc", 1));
    for (const auto& [field, value] :
         {std::pair{"vEqpType", "Liebherr"}, {"vEqpModel", "LTM"}, {"vEqpregNo", "T 1"}, {"cOwned", "Y"}})
        QVERIFY(w.type(f->equipment, 0, field, QLatin1String(value)));
    w.add(f->firmExp);
    QVERIFY(w.pick(f->firmExp, 0, "CountryName", 1));
    for (const auto& [field, value] : {std::pair{"vProjName", "Dam"},
                                       {"cMainctr", "N"},
                                       {"vClntName", "Water Board"},
                                       {"vClntAdd", "PO 1"},
                                       {"nOrigSum", "66"},
                                       {"nFinSum", "70"},
                                       {"dProjStDate", "01/02/2020"},
                                       {"dProjEnDate", "01/02/2021"}})
        QVERIFY2(w.type(f->firmExp, 0, field, QLatin1String(value)), field);

    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QLatin1String("refused by the test")), qPrintable(boxes.last().text));
    // None of the eight tables holds a row; every edit stays, and Save with it.
    QCOMPARE(fileCounts(1), kEmpty);
    QCOMPARE(w.commandButtons(), QStringLiteral("00011"));
    QCOMPARE(f->txtReprnName->text(), QStringLiteral("Ann O'Neil"));
    QCOMPARE(f->txtProjectName->text(), QStringLiteral("Harbour Road"));
    for (DetailGridSection* s : {f->bankers, f->shareholders, f->equipment, f->firmExp})
        QCOMPARE(s->recordset()->recordCount(), 1);
    QCOMPARE(w.cell(f->firmExp, 0, "nOrigSum").toDouble(), 66.0);

    // Mended, the file lands once; a second Save after Edit inserts nothing.
    QVERIFY(w.type(f->firmExp, 0, "nOrigSum", QStringLiteral("65")));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    const QList<qint64> saved = {1, 1, 1, 1, 0, 0, 1, 1};
    QCOMPARE(fileCounts(1), saved);
    w.edit(QStringLiteral("TMP-1"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(fileCounts(1), saved);
}

void TestTempRegFile::aUsersRoadOverEveryTab()
{
    const AppDetailKey key = addApplication(1, 1, QStringLiteral("TMP-1"));
    addApplication(2, 1, QStringLiteral("TMP-2"), QStringLiteral("Next Door"));
    fillFile(AppDetailKey{QStringLiteral("LOC1"), 2, QStringLiteral("TMP-2"), 13, 1}, 30);
    sql(QStringLiteral("INSERT INTO regContractors (cpLocCode, npCtrId, vpRegNoId, vCtrName, bActive) "
                       "VALUES ('LOC1', 50, 'REG-50', 'Builders Ltd', 1)"));
    sql(QStringLiteral(
        "INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName, cChkLstGrp) VALUES (951, 'Cranes', 'Y')"));
    sql(QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, cpLocCode) "
                       "VALUES (961, 951, 'Mobile Crane', 'LOC1')"));
    MDIVekReg main;
    main.show();
    QAction* item = nullptr;
    for (QAction* a : main.menu(QStringLiteral("mnuTransMain"))->actions())
        if (a->text() == QLatin1String("&Temp Reg. Data Entry"))
            item = a;
    QVERIFY(item);
    test::Messages boxes;
    test::Dialogs dialogs;
    // The lines of the road whose typing or pick was refused.
    QList<int> refused;
    const auto must = [&refused](bool done, int line) {
        if (!done)
            refused << line;
    };

    // Every tab filled through its controls and pick lists, then saved.
    bool saved = false;
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmTempRegApplicantDetails*>(d));
        auto* f = w.f();
        w.search(QStringLiteral("TMP-1"));
        w.click("cmdEdit");
        w.fillProfile();
        f->SSTabEvalInspAppDetails->setCurrentIndex(1);
        w.retype(QStringLiteral("txtProjectName"), QStringLiteral("Lake Bridge"));
        w.retype(QStringLiteral("txtScopeOfWork"), QStringLiteral("Steel works"));
        f->dcbLoc->setCurrentIndex(f->dcbLoc->findText(QStringLiteral("South")));
        w.retype(QStringLiteral("txtCntrctValue"), QStringLiteral("1,500,000"));
        w.retype(QStringLiteral("txtCurrencyType"), QStringLiteral("USD"));
        w.retype(QStringLiteral("txtAwardAuth"), QStringLiteral("Lake Board"));
        w.retype(QStringLiteral("txtClient"), QStringLiteral("Port City"));
        f->dtpStDt->setDate(QDate(2026, 2, 1));
        f->dtpExpComDt->setDate(QDate(2026, 9, 30));
        w.add(f->financiers);
        must(w.type(f->financiers, 0, "vSourceName", QStringLiteral("World Bank")), __LINE__);
        w.add(f->consultants);
        must(w.type(f->consultants, 0, "vSourceName", QStringLiteral("Arup")), __LINE__);
        w.add(f->otherContractors);
        must(w.pick(f->otherContractors, 0, "vCtrRegNo", 1), __LINE__);

        f->SSTabEvalInspAppDetails->setCurrentIndex(2);
        w.add(f->staff);
        must(w.type(f->staff, 0, "vStaffName", QStringLiteral("Cy Lee")), __LINE__);
        must(w.pick(f->staff, 0, "vProf_Qualify_Name", 1), __LINE__);
        must(w.pick(f->staff, 0, "CountryName", 1), __LINE__); // Otherland
        must(w.type(f->staff, 0, "vPosition", QStringLiteral("Site Agent")), __LINE__);
        must(w.type(f->staff, 0, "nTotExp", QStringLiteral("12")), __LINE__);
        must(w.type(f->staff, 0, "nNoyrs", QStringLiteral("5")), __LINE__);
        must(w.type(f->staff, 0, "cPermanent", QStringLiteral("Y")), __LINE__);

        f->SSTabEvalInspAppDetails->setCurrentIndex(3);
        f->dcbCriteriaGrp->setCurrentIndex(f->dcbCriteriaGrp->findText(QStringLiteral("Cranes")));
        w.add(f->equipment);
        must(w.pick(f->equipment, 0, "vCritDetlDesc", 1), __LINE__);
        must(w.type(f->equipment, 0, "vEqpType", QStringLiteral("Liebherr")), __LINE__);
        must(w.type(f->equipment, 0, "vEqpModel", QStringLiteral("LTM 1050")), __LINE__);
        must(pickDate(w, f->equipment, 0, "dEqpm_date", QDate(2019, 3, 15)), __LINE__);
        must(w.type(f->equipment, 0, "vEqpregNo", QStringLiteral("T 123")), __LINE__);
        must(w.type(f->equipment, 0, "cOwned", QStringLiteral("y")), __LINE__);

        f->SSTabEvalInspAppDetails->setCurrentIndex(4);
        w.add(f->firmExp);
        must(w.type(f->firmExp, 0, "vProjName", QStringLiteral("Dam")), __LINE__);
        must(w.pick(f->firmExp, 0, "CountryName", 2), __LINE__); // Testland
        must(w.type(f->firmExp, 0, "cMainctr", QStringLiteral("N")), __LINE__);
        must(w.type(f->firmExp, 0, "vClntName", QStringLiteral("Water Board")), __LINE__);
        must(w.type(f->firmExp, 0, "vClntAdd", QStringLiteral("PO Box 1")), __LINE__);
        must(w.type(f->firmExp, 0, "vConDtls", QStringLiteral("Arup, Leeds")), __LINE__);
        must(w.type(f->firmExp, 0, "nOrigSum", QStringLiteral("1,000")), __LINE__);
        must(w.type(f->firmExp, 0, "nFinSum", QStringLiteral("1,200")), __LINE__);
        must(pickDate(w, f->firmExp, 0, "dProjStDate", QDate(2020, 2, 1)), __LINE__);
        must(pickDate(w, f->firmExp, 0, "dProjEnDate", QDate(2021, 2, 1)), __LINE__);
        must(w.type(f->firmExp, 0, "nExtDays", QStringLiteral("30")), __LINE__);
        w.click("cmdSave");
        saved = boxes.texts() == QStringList{t::kSaved};
        d->close();
        return d->result();
    });
    item->trigger();
    QCOMPARE(refused, QList<int>());
    QVERIFY2(saved, qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(fileCounts(1), (QList<qint64>{1, 0, 0, 1, 3, 1, 1, 1}));

    // Reopened, every tab shows what was entered; a typed row dropped by Cancel writes nothing;
    // Delete empties every tab.
    QStringList shown;
    QStringList afterCancel;
    QStringList afterDelete;
    int typedRows = 0;
    qint64 partiesAfterCancel = 0;
    boxes.clear();
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmTempRegApplicantDetails*>(d));
        auto* f = w.f();
        w.search(QStringLiteral("TMP-1"));
        shown = tabs(w);
        w.click("cmdEdit");
        w.add(f->financiers);
        must(w.type(f->financiers, 1, "vSourceName", QStringLiteral("Typed Bank")), __LINE__);
        typedRows = f->financiers->recordset()->recordCount();
        w.click("cmdCancel");
        afterCancel = tabs(w);
        partiesAfterCancel =
            number(QStringLiteral("SELECT COUNT(*) FROM regTempregOthPrjcont WHERE npCtrId = 1"));
        boxes.answer(vb::Yes);
        w.click("cmdDelete");
        afterDelete = tabs(w);
        d->close();
        return d->result();
    });
    item->trigger();
    QCOMPARE(refused, QList<int>());
    const QStringList entered{
        "Lake Bridge|Steel works|South|1500000|USD|Lake Board|Port City|01/02/2026|30/09/2026",
        "World Bank",
        "Arup",
        "REG-50|Builders Ltd",
        "Cy Lee|Test Engineer|Otherland|Site Agent|12|5|Y|NA",
        "Mobile Crane|Liebherr|LTM 1050|15/03/2019|T 123|y|NA",
        "Dam|Testland|N|Water Board|PO Box 1|Arup, Leeds|1,000.00|1,200.00|01/02/2020|01/02/2021|30|NA"};
    QCOMPARE(shown, entered);
    QCOMPARE(typedRows, 2);
    QCOMPARE(afterCancel, entered);
    QCOMPARE(partiesAfterCancel, 3);
    QCOMPARE(boxes.texts(), (QStringList{detailgridtext::kConfirmDelete, t::kDeleted}));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(afterDelete, (QStringList{QStringLiteral("|||||||%1|%1").arg(today), "", "", "", "", "", ""}));
    QCOMPARE(fileCounts(1), kEmpty);
    // The other application's file is untouched.
    QCOMPARE(fileCounts(2), kFull);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE npCtrId = ?"), {key.ctrId}), 1);
}

// The search reads the application with its header, then the tab shown: the company profile with
// its bankers and shareholders, and the regions of the head office's country. Every other tab is
// read when it is first shown, and only then: the project with the financiers, consultants and
// other contractors (one statement for the three, one table told apart by their tag, each grid
// showing its own rows and none of another application's), the staff, the equipment, the
// experience. A search made on another tab reads that tab; the rest show nothing of the file
// before until they are read.
void TestTempRegFile::aSearchReadsTheFileInFewStatements()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("TMP-1"));
    const AppDetailKey b = addApplication(1, 2, QStringLiteral("TMP-2"));
    fillFile(a, 10);
    sql(QStringLiteral("UPDATE regTempregprofile SET nCountryId_HO = 901, nRegionId_HO = 902"));
    for (int kind = 1; kind <= 3; ++kind)
        sql(QStringLiteral("INSERT INTO regTempregOthPrjcont (cpLocCode, npCtrId, npRegProcId, npSno, "
                           "nSourceTag, vCtrRegNo, vSourceName) VALUES ('LOC1', 1, ?, ?, ?, 'NA', ?)"),
            {b.regProcId, 20 + kind, kind, QStringLiteral("Other %1").arg(kind)});
    sql(QStringLiteral(
            "INSERT INTO regTempregOthPrjcont (cpLocCode, npCtrId, npRegProcId, npSno, nSourceTag, "
            "vCtrRegNo, vSourceName) VALUES ('LOC1', 1, ?, 30, 2, 'NA', 'Second consultant')"),
        {a.regProcId});
    Window w;
    QStringList ran;
    // The table each statement reads first.
    const auto tables = [&ran] {
        QStringList out;
        for (const QString& statement : std::as_const(ran))
            out << statement.section(QStringLiteral(" FROM "), 1).section(u' ', 0, 0).toLower();
        ran.clear();
        return out;
    };
    cnVEK().setStatementHook([&ran](const QString& statement) { ran << statement; });
    // The hook is taken off however the test ends.
    const auto unhook = qScopeGuard([] { cnVEK().setStatementHook({}); });
    w.search(QStringLiteral("TMP-1"));
    QCOMPARE(tables(), (QStringList{"regprocessing", "regtfuregbank", "regtfuregshareholders",
                                    "regtempregprofile", "region"}));
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("Overseas Works"));
    QCOMPARE(w.f()->txtReprnName->text(), QStringLiteral("Rep"));
    QCOMPARE(w.f()->dcbRegionHO->currentText(), QStringLiteral("South"));
    QCOMPARE(w.f()->shareholders->recordset()->recordCount(), 2);
    const QList<QStringList> tabReads = {{},
                                         {"regtempregothprjcont", "regtempregctrprj"},
                                         {"regtempregstaffreq"},
                                         {"regtempregeqpdet"},
                                         {"regtempregfirmexp"}};
    for (int t = 1; t < tabReads.size(); ++t) {
        w.showTab(t);
        QCOMPARE(tables(), tabReads.at(t));
    }
    w.showEveryTab();
    QCOMPARE(tables(), QStringList());
    QCOMPARE(w.f()->txtProjectName->text(), QStringLiteral("Harbour Road"));
    QCOMPARE(w.f()->staff->recordset()->recordCount(), 2);
    QCOMPARE(w.cell(w.f()->equipment, 0, "vEqpType"), QStringLiteral("Crane"));
    QCOMPARE(w.cell(w.f()->firmExp, 0, "vProjName"), QStringLiteral("Old Bridge"));
    const auto names = [&w](DetailGridSection* s) {
        QStringList out;
        for (int r = 0; r < s->recordset()->recordCount(); ++r)
            out << w.cell(s, r, "vSourceName");
        return out;
    };
    QCOMPARE(names(w.f()->financiers), QStringList{QStringLiteral("Party")});
    QCOMPARE(names(w.f()->consultants),
             (QStringList{QStringLiteral("Party"), QStringLiteral("Second consultant")}));
    QCOMPARE(names(w.f()->otherContractors), QStringList{QStringLiteral("Party")});
    // Each grid still reads again on its own (its rows alone).
    DbError e;
    QVERIFY2(w.f()->consultants->recordset()->requery(&e), qPrintable(e.message()));
    QCOMPARE(names(w.f()->consultants),
             (QStringList{QStringLiteral("Party"), QStringLiteral("Second consultant")}));

    // Another file searched on the project tab: that tab is read at once; the others show nothing
    // of the file before until they are shown.
    w.showTab(1);
    tables();
    w.search(QStringLiteral("TMP-2"));
    QCOMPARE(tables(), (QStringList{"regprocessing", "regtempregothprjcont", "regtempregctrprj"}));
    QCOMPARE(names(w.f()->financiers), QStringList{QStringLiteral("Other 1")});
    QCOMPARE(w.f()->txtProjectName->text(), QString());
    QCOMPARE(w.f()->txtReprnName->text(), QString());
    for (DetailGridSection* s :
         {w.f()->bankers, w.f()->shareholders, w.f()->staff, w.f()->equipment, w.f()->firmExp})
        QCOMPARE(s->recordset()->recordCount(), 0);
    // The profile, bankers and shareholders are the contractor's, shared by both applications.
    w.showTab(0);
    QCOMPARE(w.f()->txtReprnName->text(), QStringLiteral("Rep"));
    QCOMPARE(w.f()->shareholders->recordset()->recordCount(), 2);
}

// A tab read when it is first shown shows what is stored then. Edit reads every tab, shown or not,
// before anything can be saved: a save leaves what the clerk never looked at as it is stored, and
// a record another clerk saved since the edit began refuses a save that changes it, whether its tab
// was shown or not.
void TestTempRegFile::theTabsReadLaterAreCheckedAgainstWhatTheyRead()
{
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("TMP-1"));
    fillFile(a, 10);
    sql(QStringLiteral(
        "UPDATE regTempregprofile SET vPostaladd_HO = 'PO Box 7', nCountryId_HO = 901, "
        "nRegionId_HO = 902, vPhysicalAdd_LO = 'Plot 4', nRegionID_LO = 901, nCountryId = 902"));
    sql(QStringLiteral("UPDATE regTempregCtrprj SET vWorkScope = 'Paving', vAwardAuth = 'Board', "
                       "vClient = 'City', dProjStDate = ?, dProjExpDate = ?"),
        {QDate(2026, 1, 5), QDate(2026, 6, 30)});
    const auto project = [] {
        return sql(QStringLiteral("SELECT vProjName FROM regTempregCtrprj")).toString();
    };
    const auto rep = [] { return sql(QStringLiteral("SELECT vRepName FROM regTempregprofile")).toString(); };

    Window w;
    w.search(QStringLiteral("TMP-1"));
    sql(QStringLiteral("UPDATE regTempregCtrprj SET vProjName = 'Their Road'"));
    w.showTab(1);
    QCOMPARE(w.f()->txtProjectName->text(), QStringLiteral("Their Road"));

    // An edit that changes the profile only, its other tabs never shown.
    const QList<qint64> rows = fileCounts(1);
    Window clerk;
    test::Messages boxes;
    clerk.edit(QStringLiteral("TMP-1"));
    clerk.f()->txtReprnName->setText(QStringLiteral("New Rep"));
    clerk.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(rep(), QStringLiteral("New Rep"));
    QCOMPARE(project(), QStringLiteral("Their Road"));
    QCOMPARE(sql(QStringLiteral("SELECT vClient FROM regTempregCtrprj")).toString(), QStringLiteral("City"));
    QCOMPARE(fileCounts(1), rows);

    // Another clerk saves the project after this edit began; its tab was never shown, and this
    // clerk's save changes its client.
    boxes.clear();
    clerk.edit(QStringLiteral("TMP-1"));
    clerk.f()->txtReprnName->setText(QStringLiteral("Third Rep"));
    clerk.f()->txtClient->setText(QStringLiteral("Town"));
    sql(QStringLiteral("UPDATE regTempregCtrprj SET vProjName = 'Their Second Road'"));
    clerk.click("cmdSave");
    // One box: the refusal, then the question to read again.
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.texts().at(0).contains(QLatin1String("the project of TMP-1")) &&
                 boxes.texts().at(0).contains(QLatin1String("since you opened it")),
             qPrintable(boxes.texts().at(0)));
    QVERIFY(boxes.texts().at(0).endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain));
    QCOMPARE(rep(), QStringLiteral("New Rep"));
    QCOMPARE(project(), QStringLiteral("Their Second Road"));
}

// Two clerks, one temporary file: the window shows TMP-1 (the profile tab, and the staff tab where
// the row says); clerk 1 then saved the profile or a staff row on his own connection. Delete (Yes
// to its question) is refused in one box naming what he saved and asking whether to read again;
// nothing of the file is deleted. No leaves the window as it was; Yes shows the file as stored, and
// a Delete of it then lands.
void TestTempRegFile::aDeleteOverAnotherClerksSaveIsOneBoxAndReadsAgainOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("said");
    QTest::newRow("the profile saved meanwhile, No")
        << "profile" << int(vb::No)
        << "Another user (CLERK1) saved the temporary registration profile of TMP-1 on 04/03/2026 09:30";
    QTest::newRow("the profile saved meanwhile, Yes")
        << "profile" << int(vb::Yes)
        << "Another user (CLERK1) saved the temporary registration profile of TMP-1 on 04/03/2026 09:30";
    QTest::newRow("a staff row saved meanwhile, Yes")
        << "staff" << int(vb::Yes)
        << "Another user (CLERK1) saved the staff required of TMP-1 on 04/03/2026 09:30";
}

void TestTempRegFile::aDeleteOverAnotherClerksSaveIsOneBoxAndReadsAgainOnlyWhenAsked()
{
    QFETCH(QString, other);
    QFETCH(int, answer);
    QFETCH(QString, said);
    const AppDetailKey a = addApplication(1, 1, QStringLiteral("TMP-1"));
    fillFile(a, 10);
    Window w;
    auto* f = w.f();
    w.search(QStringLiteral("TMP-1"));
    if (other == QLatin1String("staff"))
        w.showTab(2);
    const QList<qint64> before = fileCounts(1);
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    const QVariant when = sqlDateTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    if (other == QLatin1String("profile"))
        sql(QStringLiteral("UPDATE regTempregprofile SET vRepName = 'Clerk1 Rep', vfkUserId = 'CLERK1', "
                           "dLast_Update_date = ?"),
            {when}, clerk1.get());
    else
        sql(QStringLiteral("UPDATE regTempregStaffreq SET vStaffName = 'Clerk1 Staff', vfkUserId = 'CLERK1', "
                           "dLast_Update_date = ? WHERE vStaffName = 'Cy'"),
            {when}, clerk1.get());

    test::Messages boxes;
    boxes.answer(vb::Yes);
    boxes.answer(answer);
    w.click("cmdDelete");
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.records().at(0).text, detailgridtext::kConfirmDelete);
    const QString refusal = boxes.last().text;
    QVERIFY2(refusal.startsWith(said), qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(refusal));
    QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    QCOMPARE(fileCounts(1), before);
    QCOMPARE(w.commandButtons(), QStringLiteral("11100"));
    const QString staffName = w.cell(f->staff, 0, "vStaffName");
    if (answer == vb::No) {
        QCOMPARE(f->txtReprnName->text(), QStringLiteral("Rep"));
        QCOMPARE(staffName, QStringLiteral("Cy"));
        return;
    }
    // Yes: the file as stored.
    w.showEveryTab();
    QCOMPARE(f->txtReprnName->text(),
             other == QLatin1String("profile") ? QStringLiteral("Clerk1 Rep") : QStringLiteral("Rep"));
    QCOMPARE(w.cell(f->staff, 0, "vStaffName"),
             other == QLatin1String("staff") ? QStringLiteral("Clerk1 Staff") : QStringLiteral("Cy"));
    boxes.clear();
    boxes.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(boxes.texts(), (QStringList{detailgridtext::kConfirmDelete, t::kDeleted}));
    QCOMPARE(fileCounts(1), kEmpty);
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestTempRegFile::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_tempregfile"));
}

VEK_TEST_MAIN(TestTempRegFile)
#include "tst_tempregfile.moc"
