// A grid's row menu acts on the row it was opened over, in every window that has one, on an office
// filled by vekgen: with one row current, the right button goes down over another row, the menu's
// Delete is picked and its question answered Yes. Exactly the row pointed at leaves the grid and,
// once the window has written it (at once, or by its Save), the database: the window opened again
// on the record shows the other rows. The question names the row pointed at.

#include "AppWindowDriver.h"
#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "tests/inspection/InspectionWindowDriver.h"
#include "tests/masters/ContractorTypeDriver.h"
#include "tests/tempreg/TempRegWindowDriver.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataWindow.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "inspection/frmInspectionDetails.h"
#include "masters/frmContractorType.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditableDetailGrid.h"
#include "platform/ui/FlexGrid.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace vek;
using namespace vek::test;

namespace {

const QString kOffice = kGeneratedOffice;
const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");

// The object names of the row menus' Delete items.
const QStringList kDeleteItems{QStringLiteral("mnuDel"), QStringLiteral("mnuGridDel"),
                               QStringLiteral("mnuDelete"), QStringLiteral("mnudbgDel")};

// The reference of the `skip`+1-th application of the office of `applType` (0: any) whose latest
// status is `status` (0: any), alone under its reference, in key order.
QString application(qint64 applType, int status, int skip)
{
    const QVariantList row = nthRow(
        QStringLiteral(
            "SELECT p.vCtrRefNo FROM regProcessing p WHERE p.cpLocCode = ? AND (? = 0 OR "
            "p.npApplTypeId = ?) AND (? = 0 OR (SELECT MAX(s.npStatusCode) FROM regAppStatuses s WHERE "
            "s.npCtrId = p.npCtrId AND s.npRegProcId = p.npRegProcId) = ?) AND NOT EXISTS (SELECT 1 "
            "FROM regProcessing o WHERE o.vCtrRefNo = p.vCtrRefNo AND o.npRegProcId <> p.npRegProcId) "
            "ORDER BY p.npCtrId, p.npRegProcId"),
        {kOffice, applType, applType, status, status}, skip);
    return row.isEmpty() ? QString() : row.constFirst().toString().trimmed();
}

template <class W> std::unique_ptr<QWidget> widget(std::unique_ptr<W> w)
{
    return std::unique_ptr<QWidget>(w.release());
}

// Every tab of a window shown once, as a clerk looking through the file: a tab's rows are read when
// it is first shown.
void showEveryTabOf(QWidget* w)
{
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
        showEveryTab(tabs);
}

// Opens a window of the table on its `skip`+1-th record, Edit clicked (null when there is none).
using Opener = std::function<std::unique_ptr<QWidget>(int skip)>;

template <class W> Opener fileWindow(const QString& name, qint64 applType, int status)
{
    return [name, applType, status](int skip) -> std::unique_ptr<QWidget> {
        const QString ref = application(applType, status, skip);
        if (ref.isEmpty())
            return nullptr;
        AppWindowDriver<W> d(name, nullptr);
        d.edit(ref);
        showEveryTabOf(d.w.get());
        return widget(std::move(d.w));
    };
}

Opener biodata(const QString& name)
{
    return [name](int skip) -> std::unique_ptr<QWidget> {
        const bool director = name == QLatin1String("frmPersonalBioData");
        const QVariantList person = nthRow(
            director ? QStringLiteral("SELECT vfkRefNo, npSno FROM regPBDtls WHERE cpLocCode = ? ORDER BY "
                                      "npCtrId DESC, npSno")
                     : QStringLiteral("SELECT vfkRefNo, npSno FROM regFUStaff WHERE cpLocCode = ? ORDER BY "
                                      "npCtrId DESC, npSno"),
            {kOffice}, skip);
        if (person.isEmpty())
            return nullptr;
        auto w = personsBiodata(name, person.at(0).toString().trimmed(), person.at(1).toString());
        if (w)
            WindowDriver(w.get()).click("cmdEdit");
        return widget(std::move(w));
    };
}

std::unique_ptr<QWidget> weights(int skip)
{
    const QVariantList set = nthRow(
        QStringLiteral("SELECT nfkTypeId, nfkClassId, nfkCritGrpId, dwef_date FROM regMinCritWghts WHERE "
                       "cpLocCode = ? ORDER BY npMinCrtrWtID"),
        {kOffice}, skip);
    if (set.isEmpty())
        return nullptr;
    auto w = weightsOf(QStringLiteral("frmRegCriteriaWeights"), set);
    if (w)
        w->cmdEdit->click();
    return widget(std::move(w));
}

const QString kPointedType = QStringLiteral("POINTED TYPE");

// The type with three sub-types that the first opening enters through the window, shown and edited.
std::unique_ptr<QWidget> contractorType(int skip)
{
    if (skip > 0)
        return nullptr;
    {
        ContractorTypeDriver d;
        d.navigate(3);
        if (d.desc() != kPointedType) {
            d.click("cmdNew");
            d.typeHeader(kPointedType, QStringLiteral("7"));
            if (!d.active())
                d.control<QCheckBox>("chkActive")->click();
            d.control<QCheckBox>("chkSubType")->click();
            for (const char* sub : {"FIRST SUB-TYPE", "SECOND SUB-TYPE", "THIRD SUB-TYPE"})
                if (!d.addSub(QLatin1String(sub)))
                    return nullptr;
            d.click("cmdSave");
        }
    }
    ContractorTypeDriver d;
    d.navigate(3);
    if (d.desc() != kPointedType)
        return nullptr;
    d.click("cmdEdit");
    return widget(std::move(d.w));
}

struct MenuWindow
{
    QString window;
    QString records; // in words
    Opener open;
};

const QList<MenuWindow>& menuWindows()
{
    static const QList<MenuWindow> rows{
        {QStringLiteral("frmFstRegUpgrdApplicantDetails"), QStringLiteral("upgradings"),
         fileWindow<frmFstRegUpgrdApplicantDetails>(QStringLiteral("frmFstRegUpgrdApplicantDetails"), 12, 0)},
        {QStringLiteral("frmTempRegApplicantDetails"), QStringLiteral("temporary registrations"),
         fileWindow<frmTempRegApplicantDetails>(QStringLiteral("frmTempRegApplicantDetails"), 13, 0)},
        // Upgradings, whose firm experience has the row menu too.
        {QStringLiteral("frmInspectionDetails"), QStringLiteral("upgradings to inspect"),
         fileWindow<frmInspectionDetails>(QStringLiteral("frmInspectionDetails"), 12, 15)},
        {QStringLiteral("frmPersonalBioData"), QStringLiteral("directors"),
         biodata(QStringLiteral("frmPersonalBioData"))},
        {QStringLiteral("frmPerBioDataStaff"), QStringLiteral("key staff"),
         biodata(QStringLiteral("frmPerBioDataStaff"))},
        {QStringLiteral("frmRegCriteriaWeights"), QStringLiteral("sets of weights"), weights},
        {QStringLiteral("frmContractorType"), QStringLiteral("a type with sub-types"), contractorType},
    };
    return rows;
}

// A grid a row menu pops up over, read as the clerk sees it: its data rows (0 is the first), each
// row's cells as shown, and the cells that tell a row apart.
struct MenuGrid
{
    QAbstractItemView* view = nullptr;

    static QList<QAbstractItemView*> of(QWidget* w)
    {
        QList<QAbstractItemView*> out;
        for (DataGrid* g : w->findChildren<DataGrid*>())
            if (qobject_cast<DetailGridView*>(g) || g->contextMenuPolicy() == Qt::CustomContextMenu)
                out << g;
        // The flex grids whose right button opens a menu (the weights' lower grids).
        for (FlexGrid* g : w->findChildren<FlexGrid*>())
            if (g->objectName() == QLatin1String("msfGridExp") ||
                g->objectName() == QLatin1String("msfGridQual"))
                out << g;
        return out;
    }
    FlexGrid* flex() const { return qobject_cast<FlexGrid*>(view); }
    GridModel* model() const
    {
        auto* g = qobject_cast<DataGrid*>(view);
        return g ? g->gridModel() : nullptr;
    }
    int rows() const
    {
        if (flex())
            return flex()->rows() - flex()->fixedRows();
        return model() && model()->recordset() ? model()->recordset()->recordCount() : 0;
    }
    QList<int> shownColumns() const
    {
        QList<int> out;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!(flex() ? flex()->colWidth(c) == 0 : model()->isColumnHidden(c)))
                out << c;
        return out;
    }
    QModelIndex index(int row, int column) const
    {
        return flex() ? flex()->indexOfCell(row + flex()->fixedRows(), column) : model()->index(row, column);
    }
    QString cell(int row, int column) const
    {
        return flex() ? flex()->textMatrix(row + flex()->fixedRows(), column).simplified()
                      : index(row, column).data().toString().simplified();
    }
    // The row's shown cells that no other row holds in their column: what tells the row apart.
    QStringList ownCells(int row) const
    {
        QStringList out;
        for (int c : shownColumns()) {
            const QString text = cell(row, c);
            bool alone = !text.isEmpty();
            for (int r = 0; alone && r < rows(); ++r)
                alone = r == row || cell(r, c) != text;
            if (alone)
                out << text;
        }
        return out;
    }
    QStringList signatures() const
    {
        QStringList out;
        for (int r = 0; r < rows(); ++r) {
            QStringList cells;
            for (int c : shownColumns())
                cells << cell(r, c);
            out << cells.join(QStringLiteral(" | "));
        }
        return out;
    }
    void makeCurrent(int row) const
    {
        if (flex())
            flex()->setCurrentCell(row + flex()->fixedRows(), flex()->col() > 0 ? flex()->col() : 1);
        else
            view->setCurrentIndex(index(row, shownColumns().constFirst()));
    }
    int currentRow() const
    {
        if (flex())
            return flex()->row() - flex()->fixedRows();
        return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    }
    // The last row that some shown cell tells apart from the others, and another row to be current;
    // false when the grid has no such pair.
    bool choose(int* pointed, int* current) const
    {
        for (int r = rows() - 1; r >= 0; --r)
            if (!ownCells(r).isEmpty() && rows() > 1) {
                *pointed = r;
                *current = r == 0 ? 1 : 0;
                return true;
            }
        return false;
    }
};

// Shows the tab pages that hold `w`, as the clerk brings the grid into view.
void bringIntoView(QWidget* w)
{
    for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(p);
}

// The window's Delete item in the menu that pops up now (null when none pops up).
QAction* deleteItemOfThePopup()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (kDeleteItems.contains(a->objectName()))
            return a;
    return nullptr;
}

// The grid named `grid` of a window opened by `open` on the first of its records from the
// `skip`+1-th on where the grid holds two rows told apart; the window shown; null when no record
// within the first ten has them.
std::unique_ptr<QWidget> openWithTwoRows(const Opener& open, const QString& grid, int* skip)
{
    for (; *skip < 10; ++*skip) {
        std::unique_ptr<QWidget> w = open(*skip);
        if (!w)
            return nullptr;
        auto* view = w->findChild<QAbstractItemView*>(grid);
        int pointed = -1, current = -1;
        if (view && MenuGrid{view}.choose(&pointed, &current)) {
            w->show();
            return w;
        }
    }
    return nullptr;
}

// The lines of a Delete question that name its row ("caption: text"): what it says between its
// question and the warning that may follow.
QStringList namingLines(const QString& question)
{
    QStringList parts = question.split(QStringLiteral("\n\n"));
    parts.removeFirst();
    parts.removeAll(detailgridtext::kDeletedAtOnce);
    return parts.join(u'\n').split(u'\n', Qt::SkipEmptyParts);
}

// Whether a Delete question names a row by one of `cells` (a naming line that gives it whole).
bool namesRowBy(const QString& question, const QStringList& cells)
{
    const QStringList lines = namingLines(question);
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return std::any_of(cells.begin(), cells.end(), [&](const QString& cell) {
            return line.simplified() == cell || line.simplified().endsWith(QStringLiteral(": ") + cell);
        });
    });
}

// The row a Delete question names, for a message ("no row" when it names none).
QString rowNamedBy(const QString& question)
{
    const QStringList lines = namingLines(question);
    return lines.isEmpty() ? QStringLiteral("no row")
                           : u'"' + lines.join(QStringLiteral("; ")).simplified() + u'"';
}

// The rows of `before` that `after` no longer holds, each by its first three cells ("no row" when
// there is none).
QString rowsLeft(const QStringList& before, const QStringList& after)
{
    QStringList left;
    for (const QString& row : before)
        if (!after.contains(row))
            left << u'"' + row.section(QStringLiteral(" | "), 0, 2) + u'"';
    return left.isEmpty() ? QStringLiteral("no row") : left.join(QStringLiteral(", "));
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestRowMenuPointed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init();

    void theRowMenuDeletesTheRowItWasOpenedOver_data();
    void theRowMenuDeletesTheRowItWasOpenedOver();
    void everyWindowWithARowMenuIsListed();

private:
    std::optional<Engine> m_office;
};

void TestRowMenuPointed::init()
{
    // Every application that names a banker names a second one. The directors and key staff of the
    // last contractor have two training and two work rows each, of different places; those of the
    // others none, so that their rows may be deleted.
    useSharedGeneratedOffice(m_office, [] {
        sql(QStringLiteral(
            "INSERT INTO regTFUregBank (cpLocCode, npCtrId, npApplTypeID, vfkRefNo, vBankName, "
            "vBankAdd1, vfkUserID) SELECT cpLocCode, npCtrId, npApplTypeID, vfkRefNo, 'Harbour "
            "Savings Bank', 'Quay Street', 'gen' FROM regTFUregBank WHERE npBankID IN (SELECT "
            "MIN(npBankID) FROM regTFUregBank GROUP BY npCtrId, npApplTypeID, vfkRefNo)"));
        for (const auto& [persons, training, work] :
             {std::tuple{"regPBDtls", "regPBTrgDtls", "regPBWorkexp"},
              std::tuple{"regFUStaff", "regStaffTrgDet", "regStaffWrkExp"}})
            for (const char* place : {"Polytechnic", "University"}) {
                sql(QStringLiteral(
                        "INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, dToDate, "
                        "vInstName, vCertAward, vfkUserId) SELECT cpLocCode, npCtrId, vfkRefNo, npSno, "
                        "?, ?, ?, 'Certificate', 'gen' FROM %2 WHERE npCtrId = (SELECT MAX(npCtrId) "
                        "FROM %2)")
                        .arg(QLatin1String(training), QLatin1String(persons)),
                    {sqlDate(QDate(2001, 1, 1)), sqlDate(QDate(2002, 1, 1)), QString::fromLatin1(place)});
                sql(QStringLiteral(
                        "INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, dToDate, "
                        "vEmployer, vPosition, vDuties, vfkUserId) SELECT cpLocCode, npCtrId, "
                        "vfkRefNo, npSno, ?, ?, ?, 'Site engineer', 'Supervision', 'gen' FROM %2 WHERE "
                        "npCtrId = (SELECT MAX(npCtrId) FROM %2)")
                        .arg(QLatin1String(work), QLatin1String(persons)),
                    {sqlDate(QDate(2002, 1, 1)), sqlDate(QDate(2005, 1, 1)),
                     place == QLatin1String("Polytechnic") ? QStringLiteral("Builders Ltd")
                                                           : QStringLiteral("Roads Ltd")});
            }
    });
}

void TestRowMenuPointed::theRowMenuDeletesTheRowItWasOpenedOver_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Opener>("open");
    for (const MenuWindow& m : menuWindows())
        QTest::addRow("%s: %s", qPrintable(m.window), qPrintable(m.records)) << m.window << m.open;
}

// Over each grid of the window that its row menu serves: a record with two rows told apart, one row
// current, the right button down over another, Delete, Yes; then Save where the window keeps the
// delete for it, and the record opened again.
void TestRowMenuPointed::theRowMenuDeletesTheRowItWasOpenedOver()
{
    QFETCH(QString, window);
    QFETCH(Opener, open);
    KeepingAnswers boxes([](const MessageRecord&) { return int(vb::Yes); });
    Dialogs dialogs;
    QStringList grids;
    {
        const std::unique_ptr<QWidget> w = open(0);
        QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
        for (QAbstractItemView* v : MenuGrid::of(w.get()))
            grids << v->objectName();
    }
    QVERIFY(!grids.isEmpty());
    QStringList failures;
    int tried = 0;
    for (const QString& grid : std::as_const(grids)) {
        // A row that other rows still need (a person with biodata) is refused in words and stays:
        // the next record is tried.
        for (int skip = 0;; ++skip) {
            const std::unique_ptr<QWidget> w = openWithTwoRows(open, grid, &skip);
            if (!w) {
                qInfo("%s: %s has no record with two rows told apart that may be deleted", qPrintable(window),
                      qPrintable(grid));
                break;
            }
            auto* view = w->findChild<QAbstractItemView*>(grid);
            const MenuGrid g{view};
            int pointed = -1, current = -1;
            QVERIFY(g.choose(&pointed, &current));
            bringIntoView(view);
            g.makeCurrent(current);
            QCOMPARE(g.currentRow(), current);
            const QStringList before = g.signatures();
            const QStringList own = g.ownCells(pointed);
            view->scrollTo(g.index(pointed, g.shownColumns().constFirst()));
            const QRect cell = view->visualRect(g.index(pointed, g.shownColumns().constFirst()));
            const qsizetype asked = boxes.texts.size();

            // The right button goes down over the row; the window system follows it with a request
            // for the context menu.
            QTest::mousePress(view->viewport(), Qt::RightButton, {}, cell.center());
            if (!QApplication::activePopupWidget()) {
                QContextMenuEvent request(QContextMenuEvent::Mouse, cell.center(),
                                          view->viewport()->mapToGlobal(cell.center()));
                QApplication::sendEvent(view->viewport(), &request);
            }
            QAction* del = deleteItemOfThePopup();
            if (!del) {
                failures << QStringLiteral("%1: no row menu with a Delete item popped up over row %2")
                                .arg(grid)
                                .arg(pointed);
                break;
            }
            del->trigger();
            if (auto* menu = QApplication::activePopupWidget())
                menu->hide();
            QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, cell.center());

            // One line a grid, what went wrong in it: a test's message is cut after a thousand
            // characters.
            const QString question = boxes.texts.value(asked);
            QStringList wrong;
            if (!namesRowBy(question, own))
                wrong << QStringLiteral("the question named %1").arg(rowNamedBy(question));
            const bool refused = boxes.texts.constLast() == kRelatedRecords && g.signatures() == before;
            QStringList expected = before;
            expected.removeAt(pointed);
            if (!refused && g.signatures() != expected)
                wrong << QStringLiteral("%1 left the grid").arg(rowsLeft(before, g.signatures()));
            if (!wrong.isEmpty()) {
                failures << QStringLiteral("%1: pointed at row %2 (%3), row %4 current: %5")
                                .arg(grid, QString::number(pointed), own.mid(0, 2).join(QStringLiteral(", ")),
                                     QString::number(current), wrong.join(QStringLiteral("; ")));
                break;
            }
            if (refused)
                continue;
            ++tried;
            // A delete the grid keeps for Save is written by Save.
            if (!question.contains(detailgridtext::kDeletedAtOnce))
                if (auto* save = w->findChild<QAbstractButton*>(QStringLiteral("cmdSave"));
                    save && save->isEnabled())
                    save->click();
            const std::unique_ptr<QWidget> again = open(skip);
            auto* stored = again ? again->findChild<QAbstractItemView*>(grid) : nullptr;
            if (!stored || MenuGrid{stored}.signatures() != expected)
                failures << QStringLiteral("%1: the record opened again shows \"%2\" for \"%3\"; it said: %4")
                                .arg(grid,
                                     stored ? MenuGrid{stored}.signatures().join(QStringLiteral("\" / \""))
                                            : QString(),
                                     expected.join(QStringLiteral("\" / \"")),
                                     boxes.texts.mid(asked).join(u'|'));
            break;
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY2(tried > 0, qPrintable(QStringLiteral("%1: no grid had two rows told apart").arg(window)));
}

// Every registered window whose grids have a row menu with a Delete item has a row above.
void TestRowMenuPointed::everyWindowWithARowMenuIsListed()
{
    QSet<QString> listed;
    for (const MenuWindow& m : menuWindows())
        listed.insert(m.window.toLower());
    QStringList missing;
    forEveryWindow(false, [&](const QString& name, QWidget* w) {
        for (QMenu* menu : w->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (kDeleteItems.contains(a->objectName()) && !listed.contains(name.toLower()) &&
                    !missing.contains(name))
                    missing << name;
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

VEK_TEST_MAIN(TestRowMenuPointed)
#include "tst_rowmenupointed.moc"
