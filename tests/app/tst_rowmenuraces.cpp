// The row menu's Delete over a row another clerk changed or deleted since the grid read it, in the
// detail grids of the temporary registration, the inspection and the director's biodata: refused
// in one box that asks to read again; Yes shows what is stored, No keeps the screen.

#include "../biodata/BiodataDriver.h"
#include "../biodata/BiodataFixture.h"
#include "../inspection/InspectionWindowDriver.h"
#include "../tempreg/TempRegWindowDriver.h"
#include "TestSupport.h"

#include "biodata/BiodataGrids.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditableDetailGrid.h"

#include <QSqlQuery>
#include <algorithm>

namespace vek {
void registerBiodata();
void registerInspection();
} // namespace vek

namespace {

// A window open in Edit on a file whose grid holds two stored rows, "First" (the one deleted) and
// "Second"; the table and the column of their names, how the other clerk finds "First", how a
// refusal names the grid, and the rows of the file.
struct RaceWindow
{
    std::unique_ptr<test::WindowDriver> driver;
    GridMenu* menu = nullptr;
    DetailGridView* view = nullptr;
    EditableDetailGrid* model = nullptr;
    QString table;
    QString name;
    QString first;
    QString what;
    QString file = QStringLiteral("1 = 1");
};

RaceWindow tempRegShareholders()
{
    namespace tr = test::tempreg;
    tr::seedCodes();
    const AppDetailKey key = tr::addApplication(1, 1, QStringLiteral("TMP-1"));
    tr::addShareholder(1, key, QStringLiteral("First"));
    tr::addShareholder(2, key, QStringLiteral("Second"));
    auto w = std::make_unique<tr::Window>();
    w->edit(QStringLiteral("TMP-1"));
    w->showTabOf(w->f()->shareholders);
    RaceWindow r{nullptr,
                 w->f()->gridMenu,
                 w->f()->shareholders->view(),
                 w->f()->shareholders->model(),
                 QStringLiteral("regTFURegShareholders"),
                 QStringLiteral("vFname"),
                 QStringLiteral("npSno = 1"),
                 QStringLiteral("a row of the shareholders and directors of TMP-1")};
    r.driver = std::move(w);
    return r;
}

RaceWindow inspectionStaff()
{
    namespace in = test::inspection;
    in::seedInspectionRoads();
    test::sql(QStringLiteral("UPDATE regFUStaff SET vStaffName = CASE npSno WHEN 201 THEN 'First' ELSE "
                             "'Second' END WHERE npCtrId = 7"));
    auto w = std::make_unique<in::Window>();
    w->edit(QStringLiteral("REF/11"));
    RaceWindow r{nullptr,
                 w->f()->gridMenu,
                 w->f()->staff->view(),
                 w->f()->staff->model(),
                 QStringLiteral("regFUStaff"),
                 QStringLiteral("vStaffName"),
                 QStringLiteral("npSno = 201"),
                 QStringLiteral("a row of the key staff of REF/11"),
                 QStringLiteral("npCtrId = 7")};
    r.driver = std::move(w);
    return r;
}

RaceWindow directorTraining()
{
    namespace bd = test::biodata;
    bd::seed();
    for (const char* inst : {"First", "Second"})
        bd::sql(QStringLiteral(
                    "INSERT INTO regPBTrgDtls (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, dToDate,"
                    " vInstName, vCertAward, vfkUserId) VALUES ('LOC1', 7, 'REF/1', 101, '2000-01-01',"
                    " '2001-01-01', ?, 'Cert', 'old')"),
                {QString::fromLatin1(inst)});
    auto w = std::make_unique<bd::BiodataDriver>(bd::kDirector);
    w->search(QStringLiteral("REF/1"));
    w->click("cmdEdit");
    BiodataWindow* f = w->w.get();
    RaceWindow r{nullptr,
                 f->mnugrid,
                 f->trainingGrid()->view(),
                 f->trainingGrid()->model(),
                 QStringLiteral("regPBTrgDtls"),
                 QStringLiteral("vInstName"),
                 QStringLiteral("vInstName = 'First'"),
                 QStringLiteral("a row of the training of Ada B Cole (REF/1)")};
    r.driver = std::move(w);
    return r;
}

QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class TestRowMenuRaces : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTempReg();
        registerInspection();
        registerBiodata();
    }
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
    }
    void aRowDeleteOverAnotherClerksRowIsRefusedAndReadsAgainOnlyWhenAsked_data();
    void aRowDeleteOverAnotherClerksRowIsRefusedAndReadsAgainOnlyWhenAsked();
};

void TestRowMenuRaces::aRowDeleteOverAnotherClerksRowIsRefusedAndReadsAgainOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("grid"); // the window and its grid
    QTest::addColumn<bool>("deleted"); // the other clerk deletes the row (else he renames it)
    QTest::addColumn<bool>("readAgain");
    for (const char* grid :
         {"temporary registration: shareholders", "inspection: staff", "director's biodata: training"})
        for (const bool deleted : {false, true})
            for (const bool readAgain : {false, true})
                QTest::addRow("%s, %s, %s", grid, deleted ? "deleted meanwhile" : "changed meanwhile",
                              readAgain ? "Yes shows what is stored" : "No keeps the screen")
                    << QString::fromLatin1(grid) << deleted << readAgain;
}

// Clerk A's window reads two rows; clerk B, on his own connection, renames or deletes the first;
// A's row-menu Delete of it is refused in one box naming the change and asking to read again, and
// B's rows stay as he stored them. Yes shows the stored rows, in viewing; No keeps the grid as it
// was and the window in Edit.
void TestRowMenuRaces::aRowDeleteOverAnotherClerksRowIsRefusedAndReadsAgainOnlyWhenAsked()
{
    QFETCH(QString, grid);
    QFETCH(bool, deleted);
    QFETCH(bool, readAgain);
    test::Messages boxes;
    const RaceWindow w = grid.startsWith(QLatin1String("temporary"))    ? tempRegShareholders()
                         : grid.startsWith(QLatin1String("inspection")) ? inspectionStaff()
                                                                        : directorTraining();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QVERIFY(w.driver->button("cmdSave")->isEnabled());
    const auto shown = [&w] {
        QStringList names;
        for (int r = 0; r < w.model->recordset()->recordCount(); ++r)
            names << w.model->recordset()->valueAt(r, w.name).toString().trimmed();
        return sorted(names);
    };
    const auto stored = [&w] {
        QStringList names;
        QSqlQuery q(cnVEK().database());
        q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(w.name, w.table, w.file));
        while (q.next())
            names << q.value(0).toString().trimmed();
        return sorted(names);
    };
    const QStringList before{QStringLiteral("First"), QStringLiteral("Second")};
    QCOMPARE(shown(), before);
    int row = 0;
    while (w.model->recordset()->valueAt(row, w.name).toString().trimmed() != before.constFirst())
        ++row;

    auto clerkB = test::extraConnection(QStringLiteral("clerkB"));
    if (deleted)
        test::sql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(w.table, w.first), {}, clerkB.get());
    else
        test::sql(QStringLiteral("UPDATE %1 SET %2 = 'Theirs' WHERE %3").arg(w.table, w.name, w.first), {},
                  clerkB.get());
    const QStringList theirs = deleted ? QStringList{QStringLiteral("Second")}
                                       : QStringList{QStringLiteral("Second"), QStringLiteral("Theirs")};

    w.menu->activate(w.view);
    w.view->setCurrentIndex(w.model->index(row, w.model->columnOfField(w.name)));
    boxes.answer(vb::Yes); // delete the row?
    boxes.answer(readAgain ? vb::Yes : vb::No);
    w.menu->mnuDel->trigger();

    QVERIFY2(boxes.count() == 2, qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(boxes.records().constFirst().buttons, int(vb::YesNo));
    const QString refusal = boxes.last().text;
    QVERIFY2(
        refusal.startsWith(QStringLiteral("Another user %1 %2 since you opened it.")
                               .arg(deleted ? QLatin1String("deleted") : QLatin1String("saved"), w.what)),
        qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(refusal));
    QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    QCOMPARE(stored(), theirs);
    QCOMPARE(shown(), readAgain ? theirs : before);
    QCOMPARE(w.driver->button("cmdSave")->isEnabled(), !readAgain);
}

VEK_TEST_MAIN(TestRowMenuRaces)
#include "tst_rowmenuraces.moc"
