// A save writes what the clerk changed and nothing else, over every window that saves, on an office
// filled by vekgen: a stored record opened, Edit and Save with nothing typed writes no row (so no
// stamp moves); one detail row added and Save writes that row alone. A WriteWatcher lists what each
// Save sends. The Save watched is the first save of its record opened fresh: a row whose record
// must first be stored through the window stores it in a window of its own, by a Save that adds a
// row (watched too), never by saving a stored record. Every window with a Save button has a row of the
// list (WindowsThatSave.h).

#include "AppWindowDriver.h"
#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "WindowsThatSave.h"
#include "WriteWatcher.h"
#include "tests/tempreg/TempRegWindowDriver.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataGrids.h"
#include "biodata/BiodataWindow.h"
#include "platform/db/NumberText.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FlexGrid.h"
#include "requirements/frmTypeClassAmountLimitPerContract.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace vek;
using namespace vek::test;

namespace {

const QString kOffice = kGeneratedOffice;

// Adds one detail row to a window in editing, as the clerk fills it; false when it cannot.
using Adder = std::function<bool(QWidget*)>;

} // namespace

Q_DECLARE_METATYPE(Adder)

namespace {

// A banker added through the row menu and typed.
bool addBanker(DetailGridSection* bankers, GridMenu* menu)
{
    menu->activate(bankers->view());
    menu->mnuAdd->trigger();
    const int row = bankers->recordset()->recordCount();
    return AppWindowDriver<QWidget>::type(bankers, row, "vBankName", QStringLiteral("Added Bank")) &&
           AppWindowDriver<QWidget>::type(bankers, row, "vBankAdd1", QStringLiteral("Added Street"));
}

// A banker added to a file window of the type W, as addBanker adds one; false for another window.
template <class W> bool addBankerTo(QWidget* w)
{
    auto* f = qobject_cast<W*>(w);
    return f && addBanker(f->bankers, f->gridMenu);
}

// A training row typed into a person's biodata.
bool addTraining(QWidget* w)
{
    auto* person = qobject_cast<BiodataWindow*>(w);
    if (!person)
        return false;
    person->mnugrid->activate(person->trainingGrid()->view());
    person->mnugrid->mnuAdd->trigger();
    EditableDetailGrid* m = person->trainingGrid()->model();
    const int row = m->recordset()->recordCount();
    return m->setData(m->index(row, m->columnOfField(QStringLiteral("vInstName"))),
                      QStringLiteral("Polytechnic")) &&
           m->setData(m->index(row, m->columnOfField(QStringLiteral("vCertAward"))),
                      QStringLiteral("Certificate")) &&
           m->setData(m->index(row, m->columnOfField(QStringLiteral("dFromDate"))), QDate(2001, 1, 1)) &&
           m->setData(m->index(row, m->columnOfField(QStringLiteral("dToDate"))), QDate(2002, 1, 1));
}

struct Added
{
    QString window;
    QString record;
    Opener open;
    Adder add;
    QString table; // the one table the save writes into
};

const QList<Added>& addedRows()
{
    static const QList<Added> rows = [] {
        QList<Added> out;
        for (const WindowThatSaves& u : windowsThatSave()) {
            if (u.window == QLatin1String("frmFstRegUpgrdApplicantDetails"))
                out.append({u.window, u.record, u.open, addBankerTo<frmFstRegUpgrdApplicantDetails>,
                            QStringLiteral("regTFUregBank")});
            else if (u.window == QLatin1String("frmTempRegApplicantDetails"))
                out.append({u.window, u.record, u.open, addBankerTo<frmTempRegApplicantDetails>,
                            QStringLiteral("regTFUregBank")});
            else if (u.window == QLatin1String("frmPersonalBioData"))
                out.append({u.window, u.record, u.open, addTraining, QStringLiteral("regPBTrgDtls")});
            else if (u.window == QLatin1String("frmPerBioDataStaff"))
                out.append({u.window, u.record, u.open, addTraining, QStringLiteral("regStaffTrgDet")});
        }
        return out;
    }();
    return rows;
}

// The Saves a row's opener clicks before the watched one, each watched. Such a Save stores a record
// the row needs, so it adds a row; one that adds none saved what was stored already, and the first
// save of a record is the one the property watches: the row then does not watch it, and fails.
struct EarlierSaves
{
    QString window;
    QStringList addingNothing; // what each Save that added no row wrote

    SaveClick click()
    {
        return [this](QAbstractButton* save) {
            WriteWatcher watcher(cnVEK());
            watcher.begin(window, QStringLiteral("a Save that stores what the row needs"));
            save->click();
            watcher.end();
            const QStringList& writes = watcher.writes();
            if (std::none_of(writes.cbegin(), writes.cend(), [&](const QString& w) {
                    return w.contains(QStringLiteral(": INSERT "), Qt::CaseInsensitive) &&
                           !watcher.storedWrites().contains(w);
                }))
                addingNothing << (writes.isEmpty() ? QStringLiteral("nothing") : writes.join(u'\n'));
            return true;
        };
    }
    // Empty, or why the row's watched Save is not the first save of its record.
    QString failure() const
    {
        return addingNothing.isEmpty()
                   ? QString()
                   : QStringLiteral(
                         "%1 was saved before the watched Save, and that Save added no row: it "
                         "saved a stored record, whose first save is the one to watch. It wrote:\n")
                             .arg(window) +
                         addingNothing.join(QStringLiteral("\n--\n"));
    }
};

// The writes the window's Save sends, watched, and (after them) what it said, for a message.
QStringList watchedSave(QWidget* w, const QString& window, const QString& path, const KeepingAnswers& boxes,
                        QString* said)
{
    WriteWatcher watcher(cnVEK());
    const qsizetype before = boxes.texts.size();
    watcher.begin(window, path);
    w->findChild<QAbstractButton*>(QStringLiteral("cmdSave"))->click();
    watcher.end();
    *said = watcher.writes().join(u'\n') + QStringLiteral("\nit said: ") + boxes.texts.mid(before).join(u'|');
    return watcher.writes();
}

// The cells of a grid as it shows them, its first rows (those an editor opens over).
QStringList shownCells(FlexGrid* g, int rows)
{
    QStringList out;
    for (int r = g->fixedRows(); r < std::min(g->rows(), g->fixedRows() + rows); ++r)
        for (int c = 0; c < g->cols(); ++c)
            out << QStringLiteral("(%1,%2) %3").arg(r).arg(c).arg(g->textMatrix(r, c));
    return out;
}

// Every cell of the first rows of every grid of `w` entered, its editor (where one opens) left
// unchanged for the next cell, as the clerk walks through a record in Edit. What the grids then
// show that differs from what they showed before, and every number cell whose editor opened on
// another number, go into `changed`; the cells whose editor opened are counted.
constexpr int kWalkedRows = 4;
int enterAndLeaveEveryCell(QWidget* w, QStringList* changed)
{
    int opened = 0;
    for (FlexGrid* g : w->findChildren<FlexGrid*>()) {
        bringIntoView(g);
        if (!g->isVisible() || g->rows() <= g->fixedRows())
            continue;
        const QStringList before = shownCells(g, kWalkedRows);
        const int firstRow = g->fixedRows(), firstCol = std::min(g->fixedCols(), g->cols() - 1);
        for (int r = firstRow; r < std::min(g->rows(), firstRow + kWalkedRows); ++r)
            for (int c = firstCol; c < g->cols(); ++c) {
                if (g->colWidth(c) == 0)
                    continue;
                g->setCurrentCell(r, c);
                QWidget* editor = editorOver(w, g);
                if (!editor)
                    continue;
                ++opened;
                // A cell showing a number opens its text editor on that number whole, in a form the
                // number rule takes (the grouping the cell shows left out, not cut at the editor's
                // length).
                const TypedNumber shown = readTypedNumber(g->textMatrix(r, c));
                auto* line = qobject_cast<QLineEdit*>(editor);
                if (!line || !shown.isPlainNumber())
                    continue;
                if (const TypedNumber typed = readTypedNumber(line->text());
                    !typed.isPlainNumber() || typed.value != shown.value)
                    *changed << QStringLiteral("%1 (%2,%3) showing \"%4\" opened its editor with \"%5\"")
                                    .arg(g->objectName(), QString::number(r), QString::number(c),
                                         g->textMatrix(r, c), line->text());
            }
        g->setCurrentCell(firstRow, firstCol);
        const QStringList after = shownCells(g, kWalkedRows);
        for (int i = 0; i < before.size(); ++i)
            if (before.at(i) != after.value(i))
                *changed << QStringLiteral("%1 %2 \"%3\" became \"%4\"")
                                .arg(g->objectName(), before.at(i).section(u' ', 0, 0),
                                     before.at(i).section(u' ', 1), after.value(i).section(u' ', 1));
    }
    for (DataGrid* g : w->findChildren<DataGrid*>()) {
        bringIntoView(g);
        GridModel* m = g->gridModel();
        if (!g->isVisible() || !m)
            continue;
        for (int r = 0; r < std::min(m->recordset() ? m->recordset()->recordCount() : 0, kWalkedRows); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                if (g->isColumnHidden(c) || !(m->flags(i) & Qt::ItemIsEditable))
                    continue;
                const QString before = i.data().toString();
                g->setCurrentIndex(i);
                g->edit(i);
                if (!g->openEditor())
                    continue;
                ++opened;
                if (!g->commitEdit())
                    *changed << QStringLiteral("%1 (%2,%3) \"%4\" was refused")
                                    .arg(g->objectName())
                                    .arg(r)
                                    .arg(c)
                                    .arg(before);
                else if (i.data().toString() != before)
                    *changed << QStringLiteral("%1 (%2,%3) \"%4\" became \"%5\"")
                                    .arg(g->objectName())
                                    .arg(r)
                                    .arg(c)
                                    .arg(before, i.data().toString());
            }
    }
    return opened;
}

// The class limits of today with a limit of ten digits stored, as the grid groups it
// ("1,234,567,890.00"), opened again.
std::unique_ptr<QWidget> aGroupedLimitOfTenDigits(const SaveClick& save)
{
    classLimitsOfToday(save);
    sql(QStringLiteral(
            "UPDATE regClassLimit SET nLimitAmt = 1234567890 WHERE cpLocCode = ? AND dWef_date = ?"),
        {kOffice, sqlDate(QDate::currentDate())});
    auto w = classLimitsOfToday();
    if (w->msfGrid->textMatrix(1, 1) != QLatin1String("1,234,567,890.00"))
        return nullptr;
    return std::unique_ptr<QWidget>(w.release());
}

} // namespace

class TestUnchangedSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init();

    void aSaveWithNothingChangedWritesNoRow_data();
    void aSaveWithNothingChangedWritesNoRow();
    void oneRowAddedIsTheOnlyRowWritten_data();
    void oneRowAddedIsTheOnlyRowWritten();
    void everyWindowThatSavesIsListed();
    void everyGridCellEnteredAndLeftUnchangedKeepsItsValue_data();
    void everyGridCellEnteredAndLeftUnchangedKeepsItsValue();

private:
    std::optional<Engine> m_office; // the engine whose office the rows share
};

void TestUnchangedSaves::init()
{
    useSharedGeneratedOffice(m_office);
}

void TestUnchangedSaves::aSaveWithNothingChangedWritesNoRow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("notEdited");
    for (const WindowThatSaves& u : windowsThatSave())
        QTest::addRow("%s: %s", qPrintable(u.window), qPrintable(u.record))
            << u.window << u.open << u.notEdited;
}

// Edit and Save with nothing typed: the Save sends no write.
void TestUnchangedSaves::aSaveWithNothingChangedWritesNoRow()
{
    QFETCH(QString, window);
    QFETCH(Opener, open);
    QFETCH(QString, notEdited);
    KeepingAnswers boxes([](const MessageRecord&) { return int(vb::Yes); });
    Dialogs dialogs;
    EarlierSaves earlier{window};
    const std::unique_ptr<QWidget> w = open(earlier.click());
    QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
    QVERIFY2(earlier.failure().isEmpty(), qPrintable(earlier.failure()));
    auto* edit = w->findChild<QAbstractButton*>(QStringLiteral("cmdEdit"));
    auto* save = w->findChild<QAbstractButton*>(QStringLiteral("cmdSave"));
    QVERIFY(save);
    if (!notEdited.isEmpty()) {
        QVERIFY2(!save->isEnabled() && (!edit || !edit->isEnabled()), qPrintable(notEdited));
        return;
    }
    QVERIFY2(beginEdit(w.get()), qPrintable(boxes.texts.join(u'|')));
    QString said;
    const QStringList writes = watchedSave(w.get(), window, QStringLiteral("Edit, Save with nothing changed"), boxes, &said);
    QVERIFY2(writes.isEmpty(), qPrintable(QStringLiteral("%1 wrote with nothing changed:\n").arg(window) + said));
}

void TestUnchangedSaves::oneRowAddedIsTheOnlyRowWritten_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Opener>("open");
    QTest::addColumn<Adder>("add");
    QTest::addColumn<QString>("table");
    for (const Added& a : addedRows())
        QTest::addRow("%s: %s", qPrintable(a.window), qPrintable(a.record))
            << a.window << a.open << a.add << a.table;
}

// Edit, one detail row added, Save: the Save sends one write, the insert of that row.
void TestUnchangedSaves::oneRowAddedIsTheOnlyRowWritten()
{
    QFETCH(QString, window);
    QFETCH(Opener, open);
    QFETCH(Adder, add);
    QFETCH(QString, table);
    KeepingAnswers boxes([](const MessageRecord&) { return int(vb::Yes); });
    Dialogs dialogs;
    EarlierSaves earlier{window};
    const std::unique_ptr<QWidget> w = open(earlier.click());
    QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
    QVERIFY2(earlier.failure().isEmpty(), qPrintable(earlier.failure()));
    QVERIFY2(beginEdit(w.get()), qPrintable(boxes.texts.join(u'|')));
    QVERIFY2(add(w.get()), qPrintable(boxes.texts.join(u'|')));
    QString said;
    const QStringList writes = watchedSave(w.get(), window, QStringLiteral("Edit, one row added, Save"), boxes, &said);
    QVERIFY2(writes.size() == 1 &&
                 writes.constFirst().startsWith(table + QStringLiteral(": INSERT INTO "), Qt::CaseInsensitive),
             qPrintable(QStringLiteral("%1 wrote, for one %2 row added:\n").arg(window, table) + said));
}

// Every registered window with a Save button has a row of the property.
void TestUnchangedSaves::everyWindowThatSavesIsListed()
{
    QSet<QString> listed;
    for (const WindowThatSaves& u : windowsThatSave())
        listed.insert(u.window.toLower());
    QStringList missing;
    forEveryWindow(false, [&](const QString& name, QWidget* w) {
        if (w->findChild<QAbstractButton*>(QStringLiteral("cmdSave")) && !listed.contains(name.toLower()))
            missing << name;
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

void TestUnchangedSaves::everyGridCellEnteredAndLeftUnchangedKeepsItsValue_data()
{
    QTest::addColumn<Opener>("open");
    for (const WindowThatSaves& u : windowsThatSave())
        if (u.notEdited.isEmpty())
            QTest::addRow("%s: %s", qPrintable(u.window), qPrintable(u.record)) << u.open;
    QTest::addRow("frmTypeClassAmountLimitPerContract: a grouped limit of ten digits")
        << Opener(aGroupedLimitOfTenDigits);
}

// Edit, every cell of the grids entered and left as its editor opened, Save: no box on the way,
// every cell shows what it showed, and the Save sends no write.
void TestUnchangedSaves::everyGridCellEnteredAndLeftUnchangedKeepsItsValue()
{
    QFETCH(Opener, open);
    KeepingAnswers boxes([](const MessageRecord&) { return int(vb::Yes); });
    Dialogs dialogs;
    // The record may be stored by the property's own row before: what its opener saves is not
    // watched here, only the Save after the cells were walked.
    const std::unique_ptr<QWidget> w = open(clickSave);
    QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
    w->show();
    QVERIFY2(beginEdit(w.get()), qPrintable(boxes.texts.join(u'|')));
    const qsizetype before = boxes.texts.size();
    QStringList changed;
    const int opened = enterAndLeaveEveryCell(w.get(), &changed);
    QVERIFY2(boxes.texts.size() == before, qPrintable(QStringLiteral("leaving cells unchanged said: ") +
                                                      boxes.texts.mid(before).join(u'|')));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    QString said;
    const QStringList writes =
        watchedSave(w.get(), QString::fromLatin1(QTest::currentDataTag()),
                    QStringLiteral("Edit, every cell entered and left, Save"), boxes, &said);
    QVERIFY2(writes.isEmpty(),
             qPrintable(QStringLiteral("%1 cells opened an editor; the Save wrote:\n").arg(opened) + said));
}

VEK_TEST_MAIN(TestUnchangedSaves)
#include "tst_unchangedsaves.moc"
