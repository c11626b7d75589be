// The contracted project and staff tabs of the temporary-registration window: the project's
// checks, the contract value as typed, the region by id, the three party grids (their rows, the
// other contractor's pick, the checks at Save before anything is written), the staff grid's cells,
// rows of another location, and the captions of the grids of every tab but the first.

#include "TempRegWindowDriver.h"

#include "platform/ui/FlexGrid.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyleOptionHeader>

namespace {

// Rows of every table a save of the file writes.
qint64 fileRows()
{
    // Adding the six counts lets one comparison with zero show that a refused save wrote nothing
    // anywhere. It is of use only in tests that put no rows of their own into these tables.
    qint64 n = 0;
    for (const char* table : {"regTempregprofile", "regTempregCtrprj", "regTempregOthPrjcont",
                              "regTempregStaffreq", "regTFUregBank", "regTFURegShareholders"})
        n += number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    return n;
}

// A registered contractor the other-contractor pick offers.
void addRegistered(qint64 ctrId, const QString& regNo, const QString& name, int active = 1)
{
    // An active value of 0 makes a contractor that the pick list must leave out.
    sql(QStringLiteral("INSERT INTO regContractors (cpLocCode, npCtrId, vpRegNoId, vCtrName, bActive) "
                       "VALUES ('LOC1', ?, ?, ?, ?)"),
        {ctrId, regNo, name, active});
}

// Picks row `listRow` of the pick list the button cell opens (0: cancels it).
bool pickRow(Window& w, DetailGridSection* s, int row, const char* field, int listRow)
{
    if (listRow > 0)
        return w.pick(s, row, field, listRow);
    // The answer is queued before the button is pressed, because the list opens as a dialog inside
    // pressButton and control comes back only once it is closed.
    test::Dialogs dialogs;
    dialogs.then([](QDialog* d) -> int {
        d->reject();
        return QDialog::Rejected;
    });
    return s->model()->pressButton(row, QLatin1String(field), w.f());
}

} // namespace

class TestTempRegTabs : public TempRegTest
{
    Q_OBJECT

protected:
    // Seeding happens here, so the tests can open TMP-1 straight away and add only what they need
    // beyond it.
    void seed() override { seedGate(); }

private slots:
    void projectChecks_data();
    void projectChecks();
    void contractValue_data();
    void contractValue();
    void theProjectKeepsItsRegionByIdAndAFileWithoutProjectShowsNone();
    void theDateNoticesComeOnlyFromTheUser();
    void partyRows();
    void everyPartyIsCheckedBeforeAnythingIsWritten_data();
    void everyPartyIsCheckedBeforeAnythingIsWritten();
    void theOtherContractorComesOnlyFromThePick();
    void staffCells_data();
    void staffCells();
    void rowsOfAnotherLocationAreNeitherListedNorCopied();
    void everyCaptionShowsWholeAtTheGivenWidths();
};

// Each row spoils one control of an otherwise complete file. The number in the name is the place
// of the check in its order; message and focus say what Save must answer and where it must leave
// the user. An empty message marks the case that passes.
void TestTempRegTabs::projectChecks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("1 name blank") << "txtProjectName"
                                  << " " << t::kProjectName << "txtProjectName";
    QTest::newRow("2 scope blank") << "txtScopeOfWork"
                                   << "" << t::kScope << "txtScopeOfWork";
    QTest::newRow("3 no region") << "dcbLoc"
                                 << "" << t::kProjectRegion << "dcbLoc";
    QTest::newRow("4 awarding authority blank") << "txtAwardAuth"
                                                << "" << t::kAwardAuth << "txtAwardAuth";
    QTest::newRow("5 client blank") << "txtClient"
                                    << "" << t::kClient << "txtClient";
    // The filled file starts on 2026-01-05, so this completion is the same day. Save demands a
    // completion after the start and refuses equal dates, although the notices of the date pickers
    // let them pass.
    QTest::newRow("6 equal dates") << "dtpExpComDt"
                                   << "2026-01-05" << t::kProjectDates << "dtpExpComDt";
    QTest::newRow("6 completion before start") << "dtpExpComDt"
                                               << "2025-12-31" << t::kProjectDates << "dtpExpComDt";
    QTest::newRow("all pass") << ""
                              << ""
                              << ""
                              << "";
}

void TestTempRegTabs::projectChecks()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    // Everything needed for a save is filled first and one value spoiled after it, so the message
    // can only come from the control under test.
    w.fillProfile();
    auto* f = w.f();
    // The region is a choice bound to an id, so it is emptied by clearing the bound value. The
    // line edits take their text directly.
    if (control == QLatin1String("dcbLoc"))
        f->dcbLoc->setBoundValue(QVariant());
    else if (control == QLatin1String("dtpExpComDt"))
        f->dtpExpComDt->setDate(QDate::fromString(value, Qt::ISODate));
    else if (!control.isEmpty())
        w.control<QLineEdit>(control)->setText(value);
    // Starting from the first tab makes the later check of tab 1 mean something: Save itself has
    // to turn to the tab with the fault.
    f->SSTabEvalInspAppDetails->setCurrentIndex(0);
    // Setting a date may already have raised a notice. The passing case compares the whole list of
    // messages, so it must start empty.
    boxes.clear();
    w.click("cmdSave");
    if (message.isEmpty()) {
        QCOMPARE(boxes.texts(), QStringList{t::kSaved});
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregCtrprj WHERE npRegProcId = 1")), 1);
        return;
    }
    // The date notice of the picker comes first when the completion is before the start.
    QCOMPARE(boxes.last().text, message);
    QCOMPARE(boxes.last().title, t::kTitle);
    // The icon value can carry other style bits besides the icon, so it is masked before the
    // comparison.
    QCOMPARE(boxes.last().icon & vb::Critical, int(vb::Critical));
    QCOMPARE(f->SSTabEvalInspAppDetails->currentIndex(), 1);
    QVERIFY(w.focusIsIn(w.control(focus)));
    // The profile was complete and valid, yet it is not written either: a fault on the project tab
    // stops the save of the whole file.
    QCOMPARE(fileRows(), 0);
    // Save stays enabled after a refusal, so the user can correct the value and try again.
    QVERIFY(f->cmdSave->isEnabled());
}

// The value is read leniently and never refused: commas and blanks between digits are dropped,
// reading ends at the first character that does not belong to a number, and text without a number
// counts as 0. So "12abc" gives 12 and "1 500 000" gives 1500000. The third column is the text
// shown after the save.
void TestTempRegTabs::contractValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << 0.0 << "0";
    QTest::newRow("zero") << "0" << 0.0 << "0";
    QTest::newRow("letters after the number") << "12abc" << 12.0 << "12";
    QTest::newRow("thousands separators") << "1,500,000" << 1500000.0 << "1500000";
    QTest::newRow("blanks between groups") << "1 500 000" << 1500000.0 << "1500000";
    QTest::newRow("exponent") << "1e3" << 1000.0 << "1000";
    QTest::newRow("negative") << "-5" << -5.0 << "-5";
    QTest::newRow("no number") << "abc" << 0.0 << "0";
}

void TestTempRegTabs::contractValue()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    w.f()->txtCntrctValue->setText(typed);
    w.f()->txtCurrencyType->setText(QStringLiteral("USD"));
    w.click("cmdSave");
    // Each row has to save, the ones with letters or nothing typed included.
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(sql(QStringLiteral("SELECT nContVal FROM regTempregCtrprj")).toDouble(), stored);
    // The field now shows the plain number and not the typing: "1,500,000" has become "1500000",
    // and "1e3" is written out as 1000.
    w.showTab(1);
    QCOMPARE(w.f()->txtCntrctValue->text(), shown);
    QCOMPARE(w.f()->txtCurrencyType->text(), QStringLiteral("USD"));
}

void TestTempRegTabs::theProjectKeepsItsRegionByIdAndAFileWithoutProjectShowsNone()
{
    // This application has no project, which lets the same window go from a file with one to a
    // file without.
    addApplication(7, 1, QStringLiteral("TMP-7"), QStringLiteral("Second Works"));
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    // Two regions are called North: the one of Otherland is chosen.
    w.f()->dcbLoc->setBoundValue(903);
    w.f()->txtProjectName->setText(QStringLiteral("O'Brien Quay"));
    w.f()->txtCurrencyType->setText(QStringLiteral("EUR"));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT nfkLocCode FROM regTempregCtrprj")), 903);

    // A second window has none of the first one's state, so what it shows must have come from the
    // database.
    Window again;
    again.search(QStringLiteral("TMP-1"));
    again.showTab(1);
    QCOMPARE(again.f()->dcbLoc->boundValue().toLongLong(), 903);
    // The caption names the country as well, which is how a user tells the two regions called
    // North apart.
    QCOMPARE(again.f()->dcbLoc->currentText(), QStringLiteral("North (Otherland)"));
    QCOMPARE(again.f()->txtProjectName->text(), QStringLiteral("O'Brien Quay"));
    QCOMPARE(again.f()->dtpStDt->date(), QDate(2026, 1, 5));
    QCOMPARE(again.f()->dtpExpComDt->date(), QDate(2026, 6, 30));
    // A file without a project shows nothing of the last one: currency and region included.
    again.search(QStringLiteral("TMP-7"));
    QCOMPARE(again.f()->txtProjectName->text(), QString());
    QCOMPARE(again.f()->txtCurrencyType->text(), QString());
    // The bound id must be null and not just the caption blank, or the next save could store
    // region 903 for the wrong file.
    QVERIFY(again.f()->dcbLoc->boundValue().isNull());
    QCOMPARE(again.f()->dtpStDt->date(), QDate::currentDate());
    QCOMPARE(again.f()->dtpExpComDt->date(), QDate::currentDate());
}

void TestTempRegTabs::theDateNoticesComeOnlyFromTheUser()
{
    // The stored completion lies four months before the start. Loading such a project sets both
    // pickers to dates that would each give reason for a notice.
    sql(QStringLiteral(
        "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, vProjName, "
        "dProjStDate, dProjExpDate) VALUES ('LOC1', 1, 1, 'Old', '2026-05-01', '2026-01-01')"));
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    // No message has appeared, so filling the pickers from the file does not count as a change by
    // the user.
    QCOMPARE(boxes.count(), 0);
    // The completion of 2026-04-01 is before the loaded start of 2026-05-01, so the notice for the
    // completion comes up.
    w.f()->dtpExpComDt->setDate(QDate(2026, 4, 1));
    QCOMPARE(boxes.texts(), QStringList{t::kEndBeforeStart});
    // Now the start moves to 2026-04-02, one day past the completion. Which notice appears depends
    // on the picker that was changed, not only on the two dates.
    w.f()->dtpStDt->setDate(QDate(2026, 4, 2));
    QCOMPARE(boxes.texts(), (QStringList{t::kEndBeforeStart, t::kStartAfterEnd}));
    // Equal dates pass both notices; the dates stay as chosen.
    w.f()->dtpStDt->setDate(QDate(2026, 4, 1));
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(w.f()->dtpStDt->date(), QDate(2026, 4, 1));
}

void TestTempRegTabs::partyRows()
{
    // One active and one inactive contractor are on the books. The stored financier below carries
    // a register number, another user and an old date, so it can be seen which columns a rename
    // touches.
    addRegistered(50, QStringLiteral("REG-050"), QStringLiteral("Able Builders"));
    addRegistered(51, QStringLiteral("REG-051"), QStringLiteral("Gone Builders"), 0);
    sql(QStringLiteral(
        "INSERT INTO regTempregOthPrjcont (cpLocCode, npCtrId, npRegProcId, npSno, nSourceTag, "
        "vCtrRegNo, vSourceName, vfkUserId, dLast_Update_date) "
        "VALUES ('LOC1', 1, 1, 40, 1, 'X9', 'Old Bank', 'someone', '2020-01-01')"));
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    auto* f = w.f();
    // All three grids read the same table and share it out by nSourceTag; the stored row has tag 1
    // and therefore shows among the financiers only.
    QCOMPARE(f->financiers->recordset()->recordCount(), 1);
    QCOMPARE(f->consultants->recordset()->recordCount(), 0);
    // A stored financier renamed; a new financier, consultant and other contractor.
    // The row menu's Add opens the grid, stored rows included.
    w.add(f->financiers);
    // Row 0 is the stored financier and row 1 the one being added. The blanks around "New Bank"
    // are there to be trimmed; the stored name is compared without them.
    QVERIFY(w.type(f->financiers, 0, "vSourceName", QStringLiteral("  New Bank ")));
    QVERIFY(w.type(f->financiers, 1, "vSourceName", QStringLiteral("World Fund")));
    w.add(f->consultants);
    QVERIFY(w.type(f->consultants, 0, "vSourceName", QStringLiteral("Design Ltd")));
    w.add(f->otherContractors);
    // Picking the register number fills in the name too, since the name of another contractor
    // cannot be typed.
    QVERIFY(w.pick(f->otherContractors, 0, "vCtrRegNo", 1));
    QCOMPARE(w.cell(f->otherContractors, 0, "vSourceName"), QStringLiteral("Able Builders"));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    // Reads the first row that meets the condition as four texts. No match gives an empty list, so
    // the comparison fails with a readable difference.
    const auto row = [](const QString& where) {
        QSqlQuery q(cnVEK().database());
        q.exec(
            QStringLiteral("SELECT nSourceTag, vCtrRegNo, vSourceName, vfkUserId FROM regTempregOthPrjcont "
                           "WHERE %1")
                .arg(where));
        return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                      q.value(3).toString()}
                        : QStringList();
    };
    // The register number X9 outlives the rename, while the user changes to the one logged in. The
    // date is checked on its own below because it only has to be later than the old one.
    QCOMPARE(row(QStringLiteral("npSno = 40")), (QStringList{QStringLiteral("1"), QStringLiteral("X9"),
                                                             QStringLiteral("New Bank"), gstrUserId}));
    QVERIFY(
        sql(QStringLiteral("SELECT dLast_Update_date FROM regTempregOthPrjcont WHERE npSno = 40")).toDate() >
        QDate(2020, 1, 1));
    // A financier or consultant has no register number to enter, and a new one is stored with NA
    // in that column. Only the picked contractor, tag 3, brings a real number.
    QCOMPARE(
        row(QStringLiteral("vSourceName = 'World Fund'")),
        (QStringList{QStringLiteral("1"), QStringLiteral("NA"), QStringLiteral("World Fund"), gstrUserId}));
    QCOMPARE(
        row(QStringLiteral("vSourceName = 'Design Ltd'")),
        (QStringList{QStringLiteral("2"), QStringLiteral("NA"), QStringLiteral("Design Ltd"), gstrUserId}));
    QCOMPARE(row(QStringLiteral("nSourceTag = 3")),
             (QStringList{QStringLiteral("3"), QStringLiteral("REG-050"), QStringLiteral("Able Builders"),
                          gstrUserId}));
    // One stored row and three new ones make four, each with its own serial. The rename updated
    // row 40 instead of adding a copy.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT npSno) FROM regTempregOthPrjcont")), 4);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregOthPrjcont WHERE npRegProcId = 1")), 4);
    // The reload shows every row under its kind.
    w.showTabOf(f->financiers);
    QCOMPARE(f->financiers->recordset()->recordCount(), 2);
    QCOMPARE(f->consultants->recordset()->recordCount(), 1);
    QCOMPARE(f->otherContractors->recordset()->recordCount(), 1);
}

// The kind is the nSourceTag value of the grid under test: 1 financiers, 2 consultants, 3 other
// contractors.
void TestTempRegTabs::everyPartyIsCheckedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("financier without name") << 1 << tt::kFinancierRow;
    QTest::newRow("consultant without name") << 2 << tt::kConsultantRow;
    QTest::newRow("other contractor not picked") << 3 << tt::kOtherNameRow;
}

void TestTempRegTabs::everyPartyIsCheckedBeforeAnythingIsWritten()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    auto* f = w.f();
    // A valid financier goes in first. If Save wrote each grid right after checking it, this row
    // would be in the table by the time a later grid was refused.
    w.add(f->financiers);
    QVERIFY(w.type(f->financiers, 0, "vSourceName", QStringLiteral("First Fund")));
    DetailGridSection* s = kind == 1 ? f->financiers : kind == 2 ? f->consultants : f->otherContractors;
    // A row added in the grid and never filled (nor ever current).
    w.add(s);
    // The index just past the last record, so writing to it makes a new record.
    const int row = s->recordset()->recordCount();
    // Writing the tag through the model gives the row a kind but no name, without entering a cell.
    // The checks made while typing therefore never see it, and Save has to find it by itself.
    QVERIFY(s->model()->writeValue(row, QStringLiteral("nSourceTag"), kind));
    // Makes sure that the row really became a record; otherwise Save would have nothing to refuse.
    QVERIFY(s->recordset()->recordCount() > row);
    f->SSTabEvalInspAppDetails->setCurrentIndex(0);
    boxes.clear();
    w.click("cmdSave");
    // Exactly one message: checking stops at the first fault.
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(f->SSTabEvalInspAppDetails->currentIndex(), 1);
    QCOMPARE(fileRows(), 0);
    QVERIFY(f->cmdSave->isEnabled());
    // What the user typed is still in the grid after the refusal, so nothing has to be entered
    // again.
    QCOMPARE(w.cell(f->financiers, 0, "vSourceName"), QStringLiteral("First Fund"));
}

void TestTempRegTabs::theOtherContractorComesOnlyFromThePick()
{
    addRegistered(50, QStringLiteral("REG-050"), QStringLiteral("Able Builders"));
    addRegistered(52, QStringLiteral("REG-052"), QStringLiteral("Baker Works"));
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    auto* s = w.f()->otherContractors;
    w.add(s);
    // The second entry is taken so that the later choice of the first one must change both cells.
    QVERIFY(w.pick(s, 0, "vCtrRegNo", 2));
    QCOMPARE(w.cell(s, 0, "vCtrRegNo"), QStringLiteral("REG-052"));
    QCOMPARE(w.cell(s, 0, "vSourceName"), QStringLiteral("Baker Works"));
    // A cancelled list changes nothing; the number cannot be typed; the name is read-only.
    QVERIFY(!pickRow(w, s, 0, "vCtrRegNo", 0));
    QCOMPARE(w.cell(s, 0, "vCtrRegNo"), QStringLiteral("REG-052"));
    QCOMPARE(w.cell(s, 0, "vSourceName"), QStringLiteral("Baker Works"));
    // Both cells refuse typing, because a number typed by hand could stand beside the name of a
    // different contractor.
    QVERIFY(!w.type(s, 0, "vCtrRegNo", QStringLiteral("REG-050")));
    QVERIFY(!w.type(s, 0, "vSourceName", QStringLiteral("Typed")));
    QCOMPARE(w.cell(s, 0, "vCtrRegNo"), QStringLiteral("REG-052"));
    // Only active contractors are offered.
    QVERIFY(w.pick(s, 0, "vCtrRegNo", 1));
    QCOMPARE(w.cell(s, 0, "vSourceName"), QStringLiteral("Able Builders"));
}

// An empty refusal means the cell takes the value. When it does not, the stored column stays empty
// and the test expects the value typed before.
void TestTempRegTabs::staffCells_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored"); // empty: the row's usual value
    QTest::newRow("experience 0") << "nTotExp"
                                  << "0" << tt::kStaffTotExp << "";
    QTest::newRow("experience -1") << "nTotExp"
                                   << "-1" << tt::kStaffTotExp << "";
    QTest::newRow("experience abc") << "nTotExp"
                                    << "abc" << tt::kStaffTotExp << "";
    // Numbers in the staff grid are read as leniently as the contract value: "7 yrs" is 7 and
    // "1,500" is 1500. What is refused is a result that is not above zero, which is also where
    // "abc" ends up.
    QTest::newRow("experience 7 yrs") << "nTotExp"
                                      << "7 yrs"
                                      << ""
                                      << "7";
    QTest::newRow("experience 1,500") << "nTotExp"
                                      << "1,500"
                                      << ""
                                      << "1500";
    QTest::newRow("years 0") << "nNoyrs"
                             << "0" << tt::kStaffYears << "";
    QTest::newRow("years -1") << "nNoyrs"
                              << "-1" << tt::kStaffYears << "";
    QTest::newRow("years abc") << "nNoyrs"
                               << "abc" << tt::kStaffYears << "";
    QTest::newRow("years 1,500") << "nNoyrs"
                                 << "1,500"
                                 << ""
                                 << "1500";
    // Blanks are trimmed but the letter case is kept, so a reader of this column must expect both
    // y and Y.
    QTest::newRow("permanent y kept lower case") << "cPermanent"
                                                 << " y "
                                                 << ""
                                                 << "y";
    QTest::newRow("permanent Yes") << "cPermanent"
                                   << "Yes" << tt::kStaffYesNo << "";
    // An empty cell gets a message of its own, different from the one for an answer other than yes
    // or no.
    QTest::newRow("permanent empty") << "cPermanent"
                                     << "" << tt::kStaffPermanentBlank << "";
    QTest::newRow("name empty") << "vStaffName"
                                << " " << tt::kStaffName << "";
    QTest::newRow("position empty") << "vPosition"
                                    << "" << tt::kStaffPosition << "";
}

void TestTempRegTabs::staffCells()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    auto* s = w.f()->staff;
    // A complete and valid row is entered first. Save then succeeds in each case, and only the
    // field under test can differ from it.
    w.add(s);
    QVERIFY(w.type(s, 0, "vStaffName", QStringLiteral("Ann")));
    QVERIFY(w.pick(s, 0, "vProf_Qualify_Name", 1));
    // The second country in the list turns out to have id 901, so the list is not in order of ids
    // and the stored id must come from the chosen entry, not from its position.
    QVERIFY(w.pick(s, 0, "CountryName", 2));
    QVERIFY(w.type(s, 0, "vPosition", QStringLiteral("Site Agent")));
    QVERIFY(w.type(s, 0, "nTotExp", QStringLiteral("12")));
    QVERIFY(w.type(s, 0, "nNoyrs", QStringLiteral("3")));
    QVERIFY(w.type(s, 0, "cPermanent", QStringLiteral("N")));
    boxes.clear();
    // The same field is typed a second time. The result must be true exactly when no refusal is
    // expected.
    QCOMPARE(w.type(s, 0, qPrintable(field), typed), refusal.isEmpty());
    QCOMPARE(boxes.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    w.click("cmdSave");
    // The save goes through even after a refusal, because the refused text never replaced the good
    // value in the cell.
    QCOMPARE(boxes.last().text, t::kSaved);
    QSqlQuery q(cnVEK().database());
    QVERIFY(q.exec(QStringLiteral("SELECT vStaffName, nfkQualifId, nfkCountryId, vPosition, nTotExp, nNoyrs, "
                                  "cPermanent, vRemarks, npRegProcId FROM regTempregStaffreq")));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toLongLong(), 901);
    QCOMPARE(q.value(2).toLongLong(), 901);
    // Remarks were never typed and are stored as NA, not as an empty text or NULL.
    QCOMPARE(q.value(7).toString(), QStringLiteral("NA"));
    QCOMPARE(q.value(8).toLongLong(), 1);
    // Positions of the fields in the SELECT above; the two have to be changed together.
    const QMap<QString, int> column{{QStringLiteral("vStaffName"), 0},
                                    {QStringLiteral("vPosition"), 3},
                                    {QStringLiteral("nTotExp"), 4},
                                    {QStringLiteral("nNoyrs"), 5},
                                    {QStringLiteral("cPermanent"), 6}};
    const QMap<QString, QString> usual{{QStringLiteral("vStaffName"), QStringLiteral("Ann")},
                                       {QStringLiteral("vPosition"), QStringLiteral("Site Agent")},
                                       {QStringLiteral("nTotExp"), QStringLiteral("12")},
                                       {QStringLiteral("nNoyrs"), QStringLiteral("3")},
                                       {QStringLiteral("cPermanent"), QStringLiteral("N")}};
    QVariant v = q.value(column.value(field));
    // Fields starting with n are numbers. Going through a double makes the text the same whatever
    // numeric type the driver returns, so 1500 reads "1500" even if the column keeps decimals.
    const QString got = field.startsWith(QLatin1Char('n')) ? QString::number(v.toDouble()) : v.toString();
    QCOMPARE(got, stored.isEmpty() ? usual.value(field) : stored);
}

void TestTempRegTabs::rowsOfAnotherLocationAreNeitherListedNorCopied()
{
    // Contractor and process id are the same for both locations, so only cpLocCode tells the rows
    // apart. The fourth character of the name is its digit: LOC2 takes serial 70 and LOC1 takes
    // 71.
    for (const char* loc : {"LOC2", "LOC1"}) {
        sql(QStringLiteral(
                "INSERT INTO regTempregOthPrjcont (cpLocCode, npCtrId, npRegProcId, npSno, nSourceTag, "
                "vCtrRegNo, vSourceName) VALUES (?, 1, 1, ?, 2, 'NA', ?)"),
            {QLatin1String(loc), loc[3] == '2' ? 70 : 71, QStringLiteral("Consult ") + QLatin1String(loc)});
        sql(QStringLiteral(
                "INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npRegProcId, npSno, vStaffName, "
                "nfkQualifId, nfkCountryId, vPosition, nTotExp, nNoyrs, cPermanent) "
                "VALUES (?, 1, 1, ?, ?, 901, 901, 'Agent', 5, 2, 'Y')"),
            {QLatin1String(loc), loc[3] == '2' ? 70 : 71, QStringLiteral("Staff ") + QLatin1String(loc)});
    }
    // A staff row without qualification and country is listed all the same.
    sql(QStringLiteral("INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npRegProcId, npSno, vStaffName, "
                       "nfkQualifId, nfkCountryId, vPosition, nTotExp, nNoyrs, cPermanent) "
                       "VALUES ('LOC1', 1, 1, 72, 'No Codes', NULL, NULL, 'Agent', 5, 2, 'Y')"));
    Window w;
    test::Messages boxes;
    // Loading and saving twice would show a row that is copied on each save. The first round finds
    // "Consult LOC1" and renames it "Consult 0"; the second finds that name and makes it "Consult
    // 1".
    for (int save = 0; save < 2; ++save) {
        w.edit(QStringLiteral("TMP-1"));
        w.fillProfile();
        QCOMPARE(w.f()->consultants->recordset()->recordCount(), 1);
        QCOMPARE(w.cell(w.f()->consultants, 0, "vSourceName"),
                 save == 0 ? QStringLiteral("Consult LOC1") : QStringLiteral("Consult 0"));
        // Rows 71 and 72 are listed, the second without codes. Row 70 belongs to LOC2 and stays
        // out.
        QCOMPARE(w.f()->staff->recordset()->recordCount(), 2);
        // Add is used only to open the grids for editing. The row it offers is never filled, and
        // the counts after the loop show that no record comes of it.
        w.add(w.f()->consultants);
        w.add(w.f()->staff);
        QVERIFY(w.type(w.f()->consultants, 0, "vSourceName", QStringLiteral("Consult %1").arg(save)));
        QVERIFY(w.type(w.f()->staff, 0, "vRemarks", QStringLiteral("seen %1").arg(save)));
        w.click("cmdSave");
        QCOMPARE(boxes.last().text, t::kSaved);
    }
    // The tables hold what was put in at the start, two parties and three staff rows, so two saves
    // neither doubled a row nor dropped one.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregOthPrjcont")), 2);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregStaffreq")), 3);
    // The other location's row keeps its first name, while the LOC1 row has the name from the
    // second round.
    QCOMPARE(sql(QStringLiteral("SELECT vSourceName FROM regTempregOthPrjcont WHERE cpLocCode = 'LOC2'"))
                 .toString(),
             QStringLiteral("Consult LOC2"));
    QCOMPARE(sql(QStringLiteral("SELECT vSourceName FROM regTempregOthPrjcont WHERE cpLocCode = 'LOC1'"))
                 .toString(),
             QStringLiteral("Consult 1"));
}

void TestTempRegTabs::everyCaptionShowsWholeAtTheGivenWidths()
{
    // The sums' captions carry the local currency's abbreviation.
    sql(QStringLiteral("INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('TZS', 1)"));
    Window w;
    auto* f = w.f();
    // Each grid is paired with the index of the tab it lies on.
    const QList<std::pair<int, DetailGridSection*>> grids = {{1, f->financiers},       {1, f->consultants},
                                                             {1, f->otherContractors}, {2, f->staff},
                                                             {3, f->equipment},        {4, f->firmExp}};
    QStringList cut;
    for (const auto& [tab, s] : grids) {
        // The tab is brought to the front and the pending events are run before measuring, since a
        // header on a page not yet laid out need not have its final height.
        f->SSTabEvalInspAppDetails->setCurrentIndex(tab);
        QApplication::processEvents();
        const QHeaderView* header = s->view()->horizontalHeader();
        QStyleOptionHeader option;
        option.initFrom(header);
        // The margin is asked of the style in use, so the measure follows the platform on which
        // the test runs.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
        int shown = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            ++shown;
            // The caption broken at its blanks into lines of the column's width, inside the margins.
            const QString caption = s->model()->headerData(c, Qt::Horizontal).toString();
            const int width = header->sectionSize(c);
            // The height of 1000 is just ample room for wrapping. A single word wider than the
            // space cannot be broken and makes the returned rectangle wider. With a column of 80
            // px and margins of 4, the text has 72 px; a word of 75 needs 83 and counts as cut.
            const QRect needs = header->fontMetrics().boundingRect(QRect(0, 0, width - 2 * margin, 1000),
                                                                   Qt::TextWordWrap, caption);
            // Too many lines fail by height and a long word by width. The captions that do not fit
            // are collected, so one run names them all with the sizes needed to correct the
            // widths.
            if (needs.width() + 2 * margin > width || needs.height() + 2 * margin > header->height())
                cut << QStringLiteral("%1 %2: needs %3x%4 px, has %5x%6 px")
                           .arg(s->view()->objectName(), caption)
                           .arg(needs.width() + 2 * margin)
                           .arg(needs.height() + 2 * margin)
                           .arg(width)
                           .arg(header->height());
        }
        // A grid whose columns are all hidden would pass without a single caption measured, so at
        // least one must be visible.
        QVERIFY2(shown > 0, qPrintable(s->view()->objectName()));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

VEK_TEST_MAIN(TestTempRegTabs)
#include "tst_tempregtabs.moc"
