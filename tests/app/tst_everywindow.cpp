// Rules that hold in every window the program opens, checked over each registered window.

#include "EveryWindow.h"
#include "RightsRecord.h"
#include "ShownBoxes.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "masters/GridMaster.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/Recordset.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/TextBoxes.h"
#include "shell/MDIVekReg.h"
#include "shell/VEKDatEnv.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace vek::test {

namespace {

QStringList everyWindowStoredTexts(const frmGridMaster* w)
{
    QStringList texts;
    const Recordset* rs = w->recordset();
    const QString field = w->config().descField;
    for (int r = 0; r < rs->recordCount(); ++r)
        texts << (field.isEmpty() ? rs->valueAt(r, 0).toString() : rs->valueAt(r, field).toString());
    return texts;
}

// Types `text` into the grid's current cell as ending its edit does.
bool everyWindowTypeIntoCell(frmGridMaster* w, const QString& text)
{
    const QModelIndex cur = w->grid()->currentIndex();
    return cur.isValid() && w->grid()->model()->setData(cur, text);
}

// Whether a work-area window offers minimise and maximise boxes: one that leaves its title bar to
// the work area gets them all.
bool everyWindowOffersMinMax(const QMdiSubWindow* sub)
{
    const Qt::WindowFlags f = sub->windowFlags();
    return !f.testFlag(Qt::CustomizeWindowHint) || bool(f & Qt::WindowMinMaxButtonsHint);
}

// Where the user types into the window: the control with the focus, else the first open text box,
// else the current cell of the first grid that takes typing.
struct EveryWindowTypingPlace
{
    QLineEdit* box = nullptr;
    QAbstractItemView* grid = nullptr;
    int row = -1;
    int column = -1;

    QWidget* widget() const { return box ? static_cast<QWidget*>(box) : grid; }
    QString text() const { return box ? box->text() : grid->model()->index(row, column).data().toString(); }
};

EveryWindowTypingPlace everyWindowTypingPlace(QWidget* w)
{
    const auto openBox = [](QLineEdit* e) {
        return e && e->isVisible() && e->isEnabled() && !e->isReadOnly() &&
               !qobject_cast<QAbstractSpinBox*>(e->parentWidget());
    };
    const auto openCell = [](QAbstractItemView* g) {
        return g && g->isVisible() && g->isEnabled() && g->model() &&
               (g->model()->flags(g->currentIndex()) & Qt::ItemIsEditable);
    };
    const auto cellOf = [](QAbstractItemView* g) {
        return EveryWindowTypingPlace{nullptr, g, g->currentIndex().row(), g->currentIndex().column()};
    };
    QWidget* focus = w->focusWidget();
    if (auto* box = qobject_cast<QLineEdit*>(focus);
        openBox(box) && !box->parentWidget()->inherits("QAbstractItemView"))
        return {box};
    for (QWidget* p = focus; p && p != w; p = p->parentWidget())
        if (auto* g = qobject_cast<QAbstractItemView*>(p); openCell(g))
            return cellOf(g);
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (openBox(e))
            return {e};
    for (QAbstractItemView* g : w->findChildren<QAbstractItemView*>())
        if (openCell(g))
            return cellOf(g);
    return {};
}

// Answers the boxes of two clerks' race: the question to read the stored data again as `readAgain`
// says, Yes to a window's own question (delete this row? save the changes?), OK or Cancel
// elsewhere; keeps every box.
class EveryWindowRaceAnswers : public KeepingAnswers
{
public:
    EveryWindowRaceAnswers()
        : KeepingAnswers([this](const MessageRecord& rec) {
              return rec.text.endsWith(readchecktext::kReadAgain) ? readAgain : int(vb::Yes);
          })
    {}

    // The boxes that refused because another user saved first (each ends with the question).
    QStringList refusals() const
    {
        QStringList out;
        for (const QString& text : texts)
            if (text.contains(QStringLiteral("another user"), Qt::CaseInsensitive))
                out << text;
        return out;
    }
    QString shown() const { return texts.join(QStringLiteral(" | ")); }

    int readAgain = vb::No;
};

// The row of the grid window's list that holds `key`, or -1.
int everyWindowRowOf(const frmGridMaster* w, const QVariant& key)
{
    const Recordset* rs = w->recordset();
    for (int r = 0; r < rs->recordCount(); ++r)
        if (rs->valueAt(r, w->config().keyColumn) == key ||
            rs->valueAt(r, w->config().keyColumn).toString() == key.toString())
            return r;
    return -1;
}

// What the grid window shows in `field` of the row of `key` (empty when it shows no such row).
QString everyWindowShown(const frmGridMaster* w, const QVariant& key, int column)
{
    const int row = everyWindowRowOf(w, key);
    return row < 0 ? QString() : w->model()->index(row, column).data().toString();
}

} // namespace

class TestEveryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signInAsAClerk(QStringLiteral("LOC1"));
    }

    void addRowTypesIntoANewRowAndNeverIntoAStoredOne();
    void eachAccessKeyReachesOneControlInEveryWindow();
    void eachAccessKeyReachesOneItemInEveryMenu();
    void theWorkAreaShowsTheTitleBoxesAWindowDescribes_data();
    void theWorkAreaShowsTheTitleBoxesAWindowDescribes();
    void typedWorkSurvivesTheCloseBoxAndEscInEveryWindow();
    void everyMenuItemHasAnAccessKeyOfItsOwn();
    void aWorkAreaWindowLeavesTheMenuBarItsKeys();
    void altKeysNoCommandTakesTypeNothingAndEveryInputIsNamedByItsLabel();
    void pickListCellsOpenFromTheKeyboardInEveryWindow();
    void aSaveOverAnotherUsersChangeIsRefusedInEveryWindow();
    void aRefusedSaveReadsTheStoredDataAgainInTheRecordWindows_data();
    void aRefusedSaveReadsTheStoredDataAgainInTheRecordWindows();
    void picturesOfARefusalAndTheWindowReadAgain_data();
    void picturesOfARefusalAndTheWindowReadAgain();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();
};

// Every grid window with Add Row: after Add Row the new-row line is current, so what the user
// types next adds a row and leaves every stored row as it was. A window without stored rows gets
// one through its own Add Row and Save first.
void TestEveryWindow::addRowTypesIntoANewRowAndNeverIntoAStoredOne()
{
    Messages boxes;
    QStringList checked;
    QStringList failures;
    for (const QString& name : everyWindowName()) {
        std::unique_ptr<QWidget> widget(windowFactory(name)());
        auto* w = qobject_cast<frmGridMaster*>(widget.get());
        if (!w)
            continue;
        w->show();
        if (w->recordset()->recordCount() == 0) {
            w->cmdNew->click();
            everyWindowTypeIntoCell(w, QStringLiteral("ZZ FIRST"));
            w->cmdSave->click();
        }
        const QStringList before = everyWindowStoredTexts(w);
        if (before.isEmpty())
            continue;
        w->cmdNew->click();
        // A window that needs a choice before Add Row (a kind, a group) refuses it here.
        if (w->state() != EditMode::Adding)
            continue;
        checked << name;
        const int current = w->grid()->currentIndex().row();
        if (current != before.size())
            failures << QStringLiteral("%1: row %2 current, not the new-row line %3")
                            .arg(name)
                            .arg(current)
                            .arg(before.size());
        everyWindowTypeIntoCell(w, QStringLiteral("ZZ TYPED"));
        if (everyWindowStoredTexts(w).mid(0, before.size()) != before)
            failures << QStringLiteral("%1: typing after Add Row changed a stored row").arg(name);
        w->cmdCancel->click();
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // The code tables at least: the check ran over real windows.
    QVERIFY2(checked.size() >= 9, qPrintable(checked.join(u' ')));
}

// Every window as the user sees it, each page of its tabs in turn: no two captions that answer an
// access key share one.
void TestEveryWindow::eachAccessKeyReachesOneControlInEveryWindow()
{
    Messages boxes;
    Dialogs dialogs;
    QStringList clashes;
    int windows = 0;
    forEveryWindow(true, [&]([[maybe_unused]] const QString& name, QWidget* w) {
        ++windows;
        // Each page of each tab widget once; the controls of the pages not shown do not answer.
        QList<std::pair<QTabWidget*, int>> pages{{nullptr, -1}};
        for (QTabWidget* t : w->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                pages.append({t, i});
        for (const auto& [tabs, page] : pages) {
            if (tabs)
                tabs->setCurrentIndex(page);
            QHash<QChar, QString> owner;
            for (const AccessKeyHolder& h : accessKeyHolders(w)) {
                const QChar key = accessKeyOf(h.text);
                if (key.isNull())
                    continue;
                const QString who = QStringLiteral("%1 \"%2\"").arg(h.widget->objectName(), h.text);
                if (owner.contains(key) &&
                    !clashes.contains(QStringLiteral("%1: %2 / %3").arg(name, owner.value(key), who)))
                    clashes << QStringLiteral("%1: %2 / %3").arg(name, owner.value(key), who);
                else
                    owner.insert(key, who);
            }
        }
    });
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
    QVERIFY(windows > 30);
}

// The main window's menus: within one menu each access key opens one item.
void TestEveryWindow::eachAccessKeyReachesOneItemInEveryMenu()
{
    everyWindowName();
    MDIVekReg main;
    QStringList clashes;
    std::function<void(QMenu*)> check = [&](QMenu* menu) {
        QHash<QChar, QString> owner;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (a->menu())
                check(a->menu());
            const QChar key = accessKeyOf(a->text());
            if (key.isNull())
                continue;
            if (owner.contains(key))
                clashes
                    << QStringLiteral("%1: \"%2\" / \"%3\"").arg(menu->title(), owner.value(key), a->text());
            else
                owner.insert(key, a->text());
        }
    };
    for (QAction* top : main.menuBar()->actions())
        if (top->menu())
            check(top->menu());
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
    // The texts stay: only the mark moved.
    const QAction* limit = main.findChild<QAction*>(QStringLiteral("mnuAmountLimit"));
    QVERIFY(limit);
    QCOMPARE(QString(limit->text()).remove(u'&'), QStringLiteral("Class Limit Per Contract"));
}

void TestEveryWindow::theWorkAreaShowsTheTitleBoxesAWindowDescribes_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("minMax");
    const bool fixedBorder = false;
    QTest::newRow("class limits") << "mnuAmountLimit" << -1 << fixedBorder;
    QTest::newRow("financial requirements") << "mnuFinRequirements" << -1 << fixedBorder;
    QTest::newRow("experience requirements") << "mnuExpRequirements" << -1 << fixedBorder;
    QTest::newRow("directors' qualifications") << "mnuMinTechQlfDirector" << -1 << fixedBorder;
    QTest::newRow("criteria weights") << "mnuMinCritWt" << -1 << fixedBorder;
    QTest::newRow("experience conditions") << "mnuIndExp" << -1 << fixedBorder;
    QTest::newRow("deletion process") << "mnuTrans" << 22 << fixedBorder;
    QTest::newRow("receipt") << "mnuTrans" << 1 << fixedBorder;
    QTest::newRow("checklist entry") << "mnuTrans" << 5 << fixedBorder;
    QTest::newRow("board paper submission: sizable") << "mnuTrans" << 18 << true;
    QTest::newRow("board decisions: sizable") << "mnuTrans" << 19 << true;
}

// The work-area window that shows a window has the boxes the window's own description gives: a
// fixed border has a close box only.
void TestEveryWindow::theWorkAreaShowsTheTitleBoxesAWindowDescribes()
{
    QFETCH(QString, item);
    QFETCH(int, index);
    QFETCH(bool, minMax);
    everyWindowName();
    Messages boxes;
    MDIVekReg main;
    main.resize(1280, 900);
    main.show();
    QAction* action = main.menuItem(item, index);
    QVERIFY(action);
    action->trigger();
    QMdiSubWindow* sub = main.mdiArea->activeSubWindow();
    QVERIFY(sub);
    QVERIFY(sub->widget());
    QCOMPARE(everyWindowOffersMinMax(sub), minMax);
    QVERIFY(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint) ||
            !sub->windowFlags().testFlag(Qt::CustomizeWindowHint));
}

// Every window with New or Edit and Save: once the user has typed into a record, the close box and
// Esc either are refused or ask, and answered No the window stays open with what was typed.
void TestEveryWindow::typedWorkSurvivesTheCloseBoxAndEscInEveryWindow()
{
    KeepingAnswers answers;
    Dialogs dialogs;
    QStringList checked;
    QStringList failures;
    forEveryWindow(true, [&](const QString& name, QWidget* w) {
        auto* save = w->findChild<QPushButton*>(QStringLiteral("cmdSave"));
        if (!save)
            return;
        bool begun = false;
        for (const char* entry : {"cmdNew", "cmdEdit"}) {
            auto* button = w->findChild<QPushButton*>(QLatin1String(entry));
            if (!begun && button && button->isEnabled() && button->isVisible()) {
                button->click();
                begun = true;
            }
        }
        // A window that needs a record or a choice first stays out of editing here.
        auto* cancel = w->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        const EveryWindowTypingPlace place = everyWindowTypingPlace(w);
        if (!begun || !place.widget() || !(save->isEnabled() || (cancel && cancel->isEnabled())))
            return;
        const QString before = place.text();
        if (place.box) {
            place.box->setFocus();
            QTest::keyClicks(place.box, QStringLiteral("QZ"));
        } else {
            place.grid->model()->setData(place.grid->model()->index(place.row, place.column),
                                         QStringLiteral("QZ"));
        }
        const QString typed = place.text();
        if (typed == before)
            return;
        checked << name;
        const auto kept = [&](const char* how) {
            if (!w->isVisible())
                failures << QStringLiteral("%1: %2 closed the window").arg(name, QLatin1String(how));
            else if (place.text() != typed)
                failures << QStringLiteral("%1: %2 dropped \"%3\"").arg(name, QLatin1String(how), typed);
            return w->isVisible() && place.text() == typed;
        };
        const qsizetype asked = answers.texts.size();
        w->close();
        if (!kept("the close box"))
            return;
        if (answers.texts.size() == asked)
            failures << QStringLiteral("%1: the close box refused without a word").arg(name);
        QTest::keyClick(place.widget(), Qt::Key_Escape);
        kept("Esc");
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // The code tables and the application windows at least: the check ran over real windows.
    QVERIFY2(checked.size() >= 12, qPrintable(checked.join(u' ')));
}

namespace {

// The items of `menu` (and its submenus) that have no access key, or one that another item of the
// same menu has, as "menu: item".
QStringList everyWindowMenuKeyFaults(QMenu* menu, const QString& where)
{
    QStringList faults;
    QHash<QChar, QString> owner;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            faults << everyWindowMenuKeyFaults(a->menu(), where);
        const QChar key = accessKeyOf(a->text());
        const QString who = QStringLiteral("%1 %2: \"%3\"").arg(where, menu->title(), a->text());
        if (key.isNull())
            faults << who + QStringLiteral(" has no access key");
        else if (owner.contains(key))
            faults << who + QStringLiteral(" shares its key with \"%1\"").arg(owner.value(key));
        else
            owner.insert(key, a->text());
    }
    return faults;
}

} // namespace

// Every item of the main window's menus and of every window's own menus (a grid's Add and Delete)
// is reached by a key of its own.
void TestEveryWindow::everyMenuItemHasAnAccessKeyOfItsOwn()
{
    everyWindowName();
    Messages boxes;
    Dialogs dialogs;
    QStringList faults;
    {
        MDIVekReg main;
        for (QAction* top : main.menuBar()->actions())
            if (top->menu())
                faults << everyWindowMenuKeyFaults(top->menu(), QStringLiteral("MDIVekReg"));
    }
    int menus = 0;
    forEveryWindow(true, [&](const QString& name, QWidget* w) {
        for (QMenu* menu : w->findChildren<QMenu*>()) {
            if (isQtOwnMenu(menu))
                continue;
            ++menus;
            faults << everyWindowMenuKeyFaults(menu, name);
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(menus >= 5);
}

// Every window the menus open in the main window's work area: Alt and a letter of the menu bar
// (Masters, Transaction, Reports, Help) opens the menu, so no caption of the window takes that
// letter (the receipt window's "Manual Receipt" once took Alt+M from Masters).
void TestEveryWindow::aWorkAreaWindowLeavesTheMenuBarItsKeys()
{
    everyWindowName();
    Messages boxes;
    Dialogs dialogs;
    MDIVekReg main;
    main.resize(1280, 900);
    main.show();
    QSet<QChar> barKeys;
    for (QAction* top : main.menuBar()->actions())
        barKeys.insert(accessKeyOf(top->text()));
    QCOMPARE(barKeys, (QSet<QChar>{u'M', u'T', u'R', u'H'}));
    QStringList clashes;
    QStringList opened;
    for (QAction* item : main.findChildren<QAction*>()) {
        const MDIVekReg::Target target = main.targetOf(item);
        if (target.window.isEmpty() ||
            (target.mode != MDIVekReg::OpenMode::Child && target.mode != MDIVekReg::OpenMode::ChildAtActive))
            continue;
        QWidget* w = main.openWindow(target.window, target.mode);
        if (!w || opened.contains(target.window))
            continue;
        opened << target.window;
        QVERIFY2(qobject_cast<QMdiSubWindow*>(w->parentWidget()), qPrintable(target.window));
        for (const AccessKeyHolder& h : accessKeyHolders(w, true))
            if (barKeys.contains(accessKeyOf(h.text)))
                clashes << QStringLiteral("%1: %2 \"%3\"").arg(target.window, h.widget->objectName(), h.text);
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
    QVERIFY2(opened.contains(QStringLiteral("frmReceiveApplForm")), qPrintable(opened.join(u' ')));
    auto* receipt = main.findChild<QWidget*>(QStringLiteral("frmReceiveApplForm"));
    QVERIFY(receipt);
    auto* manual = receipt->findChild<QAbstractButton*>(QStringLiteral("chkManRec"));
    QVERIFY(manual);
    QCOMPARE(QString(manual->text()).remove(u'&'), QStringLiteral("Manual Receipt"));
    QVERIFY(!accessKeyOf(manual->text()).isNull());
    for (QMdiSubWindow* sub : main.mdiArea->subWindowList())
        sub->close();
}

namespace {

// An input of its own: a text box, a box of several lines, a list box (a combo), a spin or date box;
// not the text box inside a combo or a spin box, a grid's cell editor or a calendar's year box.
bool everyWindowIsInput(const QWidget* w, const QWidget* window)
{
    if (!qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QPlainTextEdit*>(w) &&
        !qobject_cast<const QComboBox*>(w) && !qobject_cast<const QAbstractSpinBox*>(w))
        return false;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QCalendarWidget*>(p))
            return false;
    return true;
}

// What an input shows: its text, or a list box's choice.
QString everyWindowShownValue(const QWidget* w)
{
    if (const auto* box = qobject_cast<const QLineEdit*>(w))
        return box->text();
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(w))
        return lines->toPlainText();
    if (const auto* list = qobject_cast<const QComboBox*>(w))
        return QStringLiteral("%1:%2").arg(list->currentIndex()).arg(list->currentText());
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->text();
    return {};
}

// The words of a label as a clerk reads them: its access-key mark and a trailing colon left out.
QString everyWindowLabelWords(const QLabel* label)
{
    QString words = shownCaption(label->text()).trimmed();
    if (words.endsWith(u':'))
        words.chop(1);
    return words.trimmed();
}

} // namespace

// Every input of every window, each page of its tabs in turn, as the clerk meets it. A key pressed
// with Alt is a command's access key or nothing: after Alt and each letter that no enabled command
// of the window takes (a disabled Save's, Delete's among them), every box holds what was typed
// into it and every list box its choice (a box the window keeps locked until a record is read is
// unlocked for it: the rule is the box's own). And a screen reader names every input that has a
// label beside it by that label's words.
void TestEveryWindow::altKeysNoCommandTakesTypeNothingAndEveryInputIsNamedByItsLabel()
{
    KeepingAnswers answers;
    Dialogs dialogs;
    QStringList faults;
    QSet<QString> typedInto;
    QSet<QString> named;
    forEveryWindow(true, [&](const QString& name, QWidget* w) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w, kWaitMs)) {
            faults << name + QStringLiteral(": never active");
            return;
        }
        QList<std::pair<QTabWidget*, int>> pages{{nullptr, -1}};
        for (QTabWidget* t : w->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                pages.append({t, i});
        QSet<QWidget*> seen;
        for (const auto& [tabs, page] : pages) {
            if (tabs)
                tabs->setCurrentIndex(page);
            QSet<QChar> taken;
            for (const AccessKeyHolder& h : accessKeyHolders(w))
                if (h.widget->isEnabled())
                    taken.insert(accessKeyOf(h.text));
            QList<QWidget*> inputs;
            for (QWidget* input : w->findChildren<QWidget*>())
                if (input->isVisible() && everyWindowIsInput(input, w) && !seen.contains(input))
                    inputs << input;
            for (QWidget* input : std::as_const(inputs)) {
                seen.insert(input);
                const QString where = QStringLiteral("%1 %2").arg(name, input->objectName());
                if (const QLabel* label = labelOf(input)) {
                    // A list box is named by what it shows where Qt speaks to the desktop's
                    // screen reader (AT-SPI), its name kept beside it for the others.
                    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(input);
                    const QString heard = qobject_cast<QComboBox*>(input) ? input->accessibleName()
                                          : said                          ? said->text(QAccessible::Name)
                                                                          : QString();
                    if (heard != everyWindowLabelWords(label))
                        faults << QStringLiteral("%1 is named \"%2\" beside the label \"%3\"")
                                      .arg(where, heard, label->text());
                    else
                        named << where;
                }
                reach(w, input);
                input->setEnabled(true);
                if (auto* box = qobject_cast<QLineEdit*>(input))
                    box->setReadOnly(false);
                if (auto* lines = qobject_cast<QPlainTextEdit*>(input))
                    lines->setReadOnly(false);
                input->setFocus();
                if (qobject_cast<QLineEdit*>(input) || qobject_cast<QPlainTextEdit*>(input))
                    QTest::keyClicks(input, QStringLiteral("7"));
                const QString typed = everyWindowShownValue(input);
                QString keys;
                for (char letter = 'A'; letter <= 'Z'; ++letter) {
                    if (taken.contains(QLatin1Char(letter)))
                        continue;
                    keys += QLatin1Char(letter);
                    QTest::keyClick(input, Qt::Key(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
                }
                if (everyWindowShownValue(input) != typed)
                    faults << QStringLiteral("%1 holds \"%2\", not \"%3\", after Alt and each of %4")
                                  .arg(where, everyWindowShownValue(input), typed, keys);
                else
                    typedInto << where;
            }
        }
    });
    for (const QString& f : std::as_const(faults))
        qInfo("%s", qPrintable(f));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, each told above").arg(faults.size())));
    // The boxes of the receipt and of the biodata: the reference, the name, the address, the
    // remarks.
    for (const char* box : {"frmreceiveapplform txtAppAddr", "frmreceiveapplform txtAppName",
                            "frmreceiveapplform txtRemarks", "frmpersonalbiodata txtRefNo"})
        QVERIFY2(typedInto.contains(QLatin1String(box)), box);
    QVERIFY2(named.contains(QStringLiteral("frmreceiveapplform txtAppAddr")),
             qPrintable(QStringList(named.values()).join(u' ')));
    QVERIFY2(named.size() > 200, qPrintable(QString::number(named.size())));
}

// Every detail grid of every window: a pick-list cell (a nationality, a qualification, a position)
// opens its list from the keyboard, with F4 or Alt+Down, and a letter typed into it opens the list
// searching for that letter. The grids' lists are watched in place of the lists themselves.
void TestEveryWindow::pickListCellsOpenFromTheKeyboardInEveryWindow()
{
    Messages boxes;
    Dialogs dialogs;
    QStringList faults;
    QStringList checked;
    forEveryWindow(true, [&](const QString& name, QWidget* w) {
        for (DetailGridView* view : w->findChildren<DetailGridView*>()) {
            EditableDetailGrid* model = view->detailModel();
            // A grid the window keeps disabled (nothing loaded yet) takes no keys at all.
            if (!model || !model->recordset() || !model->recordset()->isOpen() || !view->isEnabled())
                continue;
            for (const EditableDetailGrid::Column& c : model->detailColumns()) {
                if (c.button != EditableDetailGrid::ButtonKind::PickList || c.hidden)
                    continue;
                QStringList asked;
                model->setPicker(c.field, [&](const EditableDetailGrid::PickRequest& r) {
                    asked << QStringLiteral("[%1]").arg(r.typed);
                    return std::optional<EditableDetailGrid::Pick>();
                });
                model->setModeSource([] { return EditMode::Editing; });
                model->openNewRow(c.field);
                // A cell the window locks opens no list, by the mouse or the keyboard.
                if (model->isCellLocked(model->recordset()->recordCount(), c.field))
                    continue;
                const int column = model->columnOfField(c.field);
                view->setCurrentIndex(model->index(model->recordset()->recordCount(), column));
                view->setFocus();
                QTest::keyClick(view, Qt::Key_F4);
                QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
                QTest::keyClick(view, Qt::Key_K);
                const QString where = QStringLiteral("%1 %2 %3").arg(name, view->objectName(), c.field);
                if (asked.size() != 3 || asked.value(0) != QLatin1String("[]") ||
                    asked.value(1) != QLatin1String("[]") ||
                    asked.value(2).compare(QLatin1String("[k]"), Qt::CaseInsensitive) != 0)
                    faults << where + QStringLiteral(": ") + asked.join(u' ');
                else
                    checked << where;
            }
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    // The directors' nationality, the staff's qualification and position at least.
    QVERIFY2(checked.size() >= 3, qPrintable(checked.join(u'\n')));
}

// Every window with Save that edits stored rows in a code-table grid: the window reads its rows and
// starts editing, the first row's description is typed over, another user (a second connection)
// saves that row meanwhile, and Save is refused with the two-clerk message; the other user's text
// stays stored and the typed one stays on the screen (the question to read again answered No).
// A record window is raced in the suite its table row names (a record window with Save missing from
// the table fails); the windows passed over are listed with the reason.
// The record windows with Save, each with the test that races two clerks over what it saves (or why
// none does).
const QHash<QString, QString> kRecordWindowRaces = {
    {QStringLiteral("frmchangeinfo"),
     QStringLiteral("tst_renamereference::aSaveOverAnotherClerksChangeIsRefused")},
    {QStringLiteral("frmchecklistentry"),
     QStringLiteral("tst_checklistentry::aSaveOverLinesAnotherClerkSavedIsRefused")},
    {QStringLiteral("frmchecklistafterinsp"),
     QStringLiteral(
         "tst_checklistentry::anAfterInspectionSaveOverAnotherClerksLinesIsOneBoxOfferingToReadAgain")},
    {QStringLiteral("frmchecklistgroupdetail"),
     QStringLiteral("tst_checklistdefinitions::aSaveOverMarksAnotherClerkSavedIsRefused")},
    {QStringLiteral("frmcontractortype"),
     QStringLiteral("tst_twoclerks::aStaleMasterWriteIsRefusedAndTheOtherUsersRowStays")},
    {QStringLiteral("frmcontrol"),
     QStringLiteral("tst_twoclerks::aStaleMasterWriteIsRefusedAndTheOtherUsersRowStays")},
    {QStringLiteral("frmmintechqlfdirector"),
     QStringLiteral("tst_twoclerks::aStaleMasterWriteIsRefusedAndTheOtherUsersRowStays")},
    {QStringLiteral("frmexpreq"),
     QStringLiteral("the requirement sets' code: tst_twoclerks::aStaleSetIsRefusedAndTheOtherUsersRowsStay")},
    {QStringLiteral("frmfinreq"),
     QStringLiteral("tst_twoclerks::aStaleSetIsRefusedAndTheOtherUsersRowsStay")},
    {QStringLiteral("frmtypeclassamountlimitpercontract"),
     QStringLiteral("tst_twoclerks::aStaleSetIsRefusedAndTheOtherUsersRowsStay")},
    {QStringLiteral("frmfstregupgrdapplicantdetails"),
     QStringLiteral("tst_applicantwindow::aSaveOverAnotherClerksSaveIsRefusedAndReadsAgainOnlyWhenAsked")},
    {QStringLiteral("frmregcontdet"),
     QStringLiteral(
         "the applicant details' store: tst_twoclerks::aStaleWriteIsRefusedAndTheOtherUsersDataStays")},
    {QStringLiteral("frmtempregapplicantdetails"),
     QStringLiteral("tst_twoclerks::aStaleWriteIsRefusedAndTheOtherUsersDataStays")},
    {QStringLiteral("frmpersonalbiodata"),
     QStringLiteral("tst_biodatawindows::aSaveOverAnotherClerksSaveIsRefused")},
    {QStringLiteral("frmperbiodatastaff"),
     QStringLiteral("tst_biodatawindows::aSaveOverAnotherClerksSaveIsRefused")},
    {QStringLiteral("frmregcriteriaweights"),
     QStringLiteral("tst_criteriaweights::aSaveOverASetAnotherClerkSavedIsRefused")},
    {QStringLiteral("frminspectiondetails"),
     QStringLiteral("tst_inspectionstore::aSaveOverAnotherClerksInspectionIsRefused; its delete: "
                    "tst_inspectionstore::figuresChangedByAnotherClerkRefuseTheDeleteAndTheSave")},
    {QStringLiteral("frmmgmtboardapproval"),
     QStringLiteral("tst_boardsaves::aMeetingSaveOverAnotherClerksDecisionsIsRefused")},
    {QStringLiteral("frmreceiveapplform"),
     QStringLiteral("tst_receiptform::anEditOverAnotherClerksSaveIsOneBoxOfferingToReadAgain; its delete: "
                    "tst_receiptform::aDeleteOverAnotherClerksChangeIsOneBoxOfferingToReadAgain")},
    {QStringLiteral("frmmbsub"),
     QStringLiteral(
         "writes only the status rows of applications still at the stage its list showed: tst_boardsaves")},
    {QStringLiteral("frmindexp"),
     QStringLiteral("tst_twoclerks::aStaleMasterWriteIsRefusedAndTheOtherUsersRowStays")},
};

// The first `suite::function` the text names that the test program does not have (empty when it
// has every one): a table row cannot name a race that was renamed or removed.
QString missingRaceTest(const QString& text)
{
    static const QRegularExpression named(QStringLiteral("(tst_\\w+)::(\\w+)"));
    for (const QRegularExpressionMatch& m : named.globalMatch(text)) {
        const Suite* suite = nullptr;
        for (const Suite& s : suites())
            if (s.name == m.captured(1))
                suite = &s;
        const std::unique_ptr<QObject> test = suite ? suite->make(nullptr) : nullptr;
        const QByteArray slot = m.captured(2).toLatin1() + "()";
        if (!test || test->metaObject()->indexOfSlot(slot.constData()) < 0)
            return m.captured(0);
    }
    return {};
}

void TestEveryWindow::aSaveOverAnotherUsersChangeIsRefusedInEveryWindow()
{
    EveryWindowRaceAnswers answers;
    Dialogs dialogs;
    auto other = extraConnection(QStringLiteral("other_clerk"));
    QStringList checked;
    QStringList passedOver;
    QStringList failures;
    forEveryWindow(true, [&](const QString& name, QWidget* window) {
        auto* save = window->findChild<QPushButton*>(QStringLiteral("cmdSave"));
        if (!save)
            return;
        auto* w = qobject_cast<frmGridMaster*>(window);
        if (!w) {
            // A record window is raced with two clerks where its data can be set up: the test
            // that does it is named here, and a record window with Save that no test races fails.
            const auto by = kRecordWindowRaces.constFind(name);
            if (by == kRecordWindowRaces.constEnd())
                failures << name + QStringLiteral(": a record window with Save that no two-clerk test races");
            else if (const QString missing = missingRaceTest(*by); !missing.isEmpty())
                failures << QStringLiteral("%1: %2 is no test of the test program").arg(name, missing);
            else
                passedOver << QStringLiteral("%1: a record window (%2)").arg(name, *by);
            return;
        }
        const GridMasterConfig& c = w->config();
        // The description, else the first column typed into.
        QString field = c.descField;
        for (const GridMasterConfig::Column& col : c.columns)
            if (field.isEmpty() && !col.readOnly && col.button == EditableDetailGrid::ButtonKind::None)
                field = col.field;
        const int desc = field.isEmpty() ? -1 : w->model()->columnOfField(field);
        if (desc < 0 || c.keyColumn.isEmpty() || c.table.isEmpty()) {
            passedOver << name + QStringLiteral(": no column to type into");
            return;
        }
        // A table without rows gets one, and the window is opened again to read it.
        std::unique_ptr<QWidget> reopened;
        if (w->recordset()->recordCount() == 0) {
            DbError e;
            const auto info = tableInfo(cnVEK(), c.table, &e);
            const bool identity = info && info->identityColumn.compare(c.keyColumn, Qt::CaseInsensitive) == 0;
            const QString insert =
                identity ? QStringLiteral("INSERT INTO %1 (%2) VALUES ('SEEDED')").arg(c.table, field)
                         : QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (900, 'SEEDED')")
                               .arg(c.table, c.keyColumn, field);
            // The seed is the test's own row, written as the test's other statements are.
            if (!testStatementsConnection().exec(insert, {}, &e)) {
                passedOver << name + QStringLiteral(": no stored row, and none can be added by key and text");
                return;
            }
            reopened.reset(windowFactory(name)());
            reopened->show();
            w = qobject_cast<frmGridMaster*>(reopened.get());
            save = w->cmdSave;
        }
        Recordset* rs = w->recordset();
        if (rs->recordCount() == 0 || !w->cmdEdit->isEnabled()) {
            passedOver << name + QStringLiteral(": no stored row to edit before a choice is made");
            return;
        }
        w->cmdEdit->click();
        const QVariant key = rs->valueAt(0, c.keyColumn);
        const QString theirs = QStringLiteral("OTHER %1").arg(key.toString());
        const QString mine = QStringLiteral("MINE %1").arg(key.toString());
        w->grid()->setCurrentIndex(w->model()->index(0, desc));
        if (!w->model()->setData(w->model()->index(0, desc), mine)) {
            passedOver << name + QStringLiteral(": the first row's description takes no typing");
            w->cmdCancel->click();
            return;
        }
        const auto theyStore = [&](const QString& text) {
            sql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(c.table, field, c.keyColumn),
                {text, key}, other.get());
        };
        const auto stored = [&] {
            return sql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(field, c.table, c.keyColumn),
                       {key})
                .toString();
        };
        // Types `text` into the row of the key, after Edit.
        const auto typeOver = [&](const QString& text) {
            w->cmdEdit->click();
            const int row = everyWindowRowOf(w, key);
            w->grid()->setCurrentIndex(w->model()->index(row, desc));
            return row >= 0 && w->model()->setData(w->model()->index(row, desc), text);
        };
        theyStore(theirs);
        answers.texts.clear();
        answers.readAgain = vb::No;
        save->click();
        const QString said = answers.texts.value(0);
        if (!said.contains(QStringLiteral("Another user saved the row"))) {
            // The window's own checks refused the row before anything reached the database.
            passedOver << QStringLiteral("%1: its stored first row fails its own check (%2)").arg(name, said);
            w->cmdCancel->click();
            return;
        }
        checked << name;
        // One box: the refusal, then the offer to read again.
        if (answers.texts.size() != 1 || !said.endsWith(readchecktext::kReadAgain))
            failures << name + QStringLiteral(": did not offer to read again in the refusal's box (%1)")
                                   .arg(answers.shown());
        if (stored() != theirs)
            failures << QStringLiteral("%1: stored %2").arg(name, stored());
        if (w->model()->index(0, desc).data().toString() != mine || !save->isEnabled())
            failures << name + QStringLiteral(": the typed text or the editing was dropped without asking");

        // Yes: the stored rows, in viewing.
        answers.texts.clear();
        answers.readAgain = vb::Yes;
        save->click();
        if (answers.refusals().size() != 1 || everyWindowShown(w, key, desc) != theirs || save->isEnabled())
            failures << QStringLiteral("%1: Yes to read again shows \"%2\" (stored \"%3\"), Save %4 (%5)")
                            .arg(name, everyWindowShown(w, key, desc), theirs,
                                 save->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                                 answers.shown());

        // Cancel after a refusal: the stored rows, in viewing.
        const QString theirsAgain = QStringLiteral("OTHER2 %1").arg(key.toString());
        if (!typeOver(mine)) {
            failures << name + QStringLiteral(": the row takes no typing after reading again");
            w->cmdCancel->click();
            return;
        }
        theyStore(theirsAgain);
        answers.texts.clear();
        answers.readAgain = vb::No;
        save->click();
        w->cmdCancel->click();
        if (answers.refusals().size() != 1 || everyWindowShown(w, key, desc) != theirsAgain ||
            save->isEnabled())
            failures << QStringLiteral("%1: Cancel after a refusal shows \"%2\" (stored \"%3\") (%4)")
                            .arg(name, everyWindowShown(w, key, desc), theirsAgain, answers.shown());

        // What was read again is what the next save is checked against: it lands.
        const QString mineAgain = QStringLiteral("MINE2 %1").arg(key.toString());
        answers.texts.clear();
        if (!typeOver(mineAgain)) {
            failures << name + QStringLiteral(": the row takes no typing after Cancel");
            w->cmdCancel->click();
            return;
        }
        save->click();
        if (!answers.refusals().isEmpty() || stored() != mineAgain)
            failures << QStringLiteral("%1: the save after reading again stored \"%2\" (%3)")
                            .arg(name, stored(), answers.shown());
        if (save->isEnabled())
            w->cmdCancel->click();

        // Del Row of a row another user changed since the list was read: refused in one box that
        // offers to read again; Yes shows the stored row.
        const QString theirsLast = QStringLiteral("OTHER3 %1").arg(key.toString());
        theyStore(theirsLast);
        const int row = everyWindowRowOf(w, key);
        w->grid()->setCurrentIndex(w->model()->index(row, desc));
        answers.texts.clear();
        answers.readAgain = vb::Yes;
        w->cmdDelete->click();
        if (save->isEnabled())
            save->click();
        const bool keyStored =
            sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.keyColumn), {key})
                .toInt() == 1;
        if (answers.refusals().isEmpty() && !keyStored) {
            failures << QStringLiteral("%1: Del Row deleted the row another user changed (%2)")
                            .arg(name, answers.shown());
        } else if (answers.refusals().isEmpty()) {
            passedOver << QStringLiteral("%1: Del Row refused otherwise (%2)").arg(name, answers.shown());
        } else if (answers.refusals().size() != 1 ||
                   !answers.refusals().constFirst().endsWith(readchecktext::kReadAgain) ||
                   everyWindowShown(w, key, desc) != theirsLast || save->isEnabled() || !keyStored) {
            failures << QStringLiteral("%1: a refused Del Row, read again, shows \"%2\" (stored \"%3\") (%4)")
                            .arg(name, everyWindowShown(w, key, desc), theirsLast, answers.shown());
        }
        if (save->isEnabled())
            w->cmdCancel->click();
    });
    qInfo().noquote() << "checked:" << checked.join(u' ');
    qInfo().noquote() << "passed over:" << passedOver.join(QStringLiteral("; "));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY2(checked.size() >= 7, qPrintable(checked.join(u' ')));
}

namespace {

// A record window raced by two clerks: the data it needs, how the clerk opens the stored record for
// editing, the box he types into, the other clerk's save of the same column (one bound value:
// his text) and the query that reads it back.
struct RecordRace
{
    std::function<void()> seed;
    std::function<void(WindowDriver&)> open;
    QString box;
    QString theirs;
    QString stored;
};

QLineEdit* everyWindowBox(WindowDriver& d, const QString& name)
{
    return d.control<QLineEdit>(name);
}

const QMap<QString, RecordRace>& recordRaces()
{
    static const QMap<QString, RecordRace> races = {
        {QStringLiteral("frmContractorType"),
         {[] {
              const QString type = QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, "
                                                  "nMaxClasses, cActive, nMainTypeId)"
                                                  " VALUES (?, ?, 0, 8, 'Y', 0)");
              sql(type, {5, QStringLiteral("BUILDING")});
              sql(type, {9, QStringLiteral("ELECTRICAL")});
          },
          // The last type: read again and Cancel stay on it.
          [](WindowDriver& d) {
              d.click("cmdNavigate(3)");
              d.click("cmdEdit");
          },
          QStringLiteral("txtCntrctType"),
          QStringLiteral("UPDATE regContrTypes SET vTypeDesc = ?, vfkUserId = 'OTHER' WHERE npTypeId = 9"),
          QStringLiteral("SELECT vTypeDesc FROM regContrTypes WHERE npTypeId = 9")}},
        {QStringLiteral("frmTempRegApplicantDetails"),
         {[] {
              sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (901, 'Testland')"));
              sql(QStringLiteral(
                  "INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (901, 'North', 901)"));
              sql(QStringLiteral(
                  "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
                  " npApplTypeId, nCategoryId) VALUES ('LOC1', 1, 1, 'TMP-1', 'Overseas', 13, 2)"));
              sql(QStringLiteral(
                  "INSERT INTO regTempregprofile (cpLocCode, npCtrId, vPostaladd_HO, nCountryId_HO, "
                  "nRegionId_HO,"
                  " vPhysicalAdd_LO, nRegionID_LO, vRepName, vCertIncNo, nCountryId) VALUES ('LOC1', 1,"
                  " 'PO Box 7', 901, 901, 'Plot 4', 901, 'ANN', 'INC-1', 901)"));
              sql(QStringLiteral(
                      "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, vProjName, vWorkScope,"
                      " nfkLocCode, vAwardAuth, vClient, dProjStDate, dProjExpDate, nContVal) VALUES"
                      " ('LOC1', 1, 1, 'Harbour Road', 'Paving', 901, 'Roads Board', 'City', ?, ?, 5000)"),
                  {sqlDate(QDate(2026, 1, 5)), sqlDate(QDate(2026, 6, 30))});
          },
          [](WindowDriver& d) {
              everyWindowBox(d, QStringLiteral("txtRefNo"))->setText(QStringLiteral("TMP-1"));
              d.click("cmdEdit");
          },
          QStringLiteral("txtReprnName"), QStringLiteral("UPDATE regTempregprofile SET vRepName = ?"),
          QStringLiteral("SELECT vRepName FROM regTempregprofile")}},
        {QStringLiteral("frmChangeInfo"),
         {[] {
              sql(QStringLiteral(
                  "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (4, 'Four', 'Y')"));
              sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (1, 'Civil')"));
              sql(QStringLiteral("INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName,"
                                 " vPreFixVal) VALUES ('LOC1', 1, 'T', 'REG', 'regProcessing', 'P')"));
              sql(QStringLiteral(
                  "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
                  " nTypeId, npApplTypeId, nClassApplied, nCategoryId, vfkUserId) VALUES ('LOC1', 7,"
                  " 1, 'PFour/0042/2004', 'ACME', 1, 11, 4, 1, 'CREATOR')"));
          },
          [](WindowDriver& d) {
              everyWindowBox(d, QStringLiteral("txtRefNo"))->setText(QStringLiteral("PFour/0042/2004"));
              d.click("cmdEdit");
          },
          QStringLiteral("txtChgName"),
          QStringLiteral("UPDATE regProcessing SET vAppName = ?, vfkUserId = 'OTHER' WHERE npCtrId = 7"),
          QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 7")}},
        {QStringLiteral("frmMgmtBoardApproval"),
         {[] {
              sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (5, 'Building')"));
              sql(QStringLiteral(
                  "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (2, 'Class 2', 'Y')"));
              sql(QStringLiteral(
                  "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
                  " nTypeId, npApplTypeId, nClassApplied, nCategoryId) VALUES ('LOC1', 1, 1, 'REF1',"
                  " 'Alpha Builders', 5, 11, 2, 1)"));
              const QString status = QStringLiteral(
                  "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode,"
                  " dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES ('LOC1', 1, 11, 1, ?, ?, "
                  "'REF1',"
                  " 0, 'NA', 'tester')");
              sql(status, {20, sqlDate(QDate(2026, 3, 1))});
              sql(status, {25, sqlDate(QDate(2026, 3, 2))});
              sql(status, {30, sqlDate(QDate(2026, 3, 5))});
              sql(QStringLiteral(
                      "INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls,"
                      " vfkUserId) VALUES ('LOC1', 'M', ?, 'E', 'MEETING ONE', 'tester')"),
                  {sqlDate(QDate(2026, 3, 5))});
              sql(QStringLiteral("INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId,"
                                 " nRegProcID, nClassApplied, nClassApproved, nDecision, vRemarks, vfkUserID)"
                                 " VALUES ('LOC1', 'M', ?, 1, 1, 1, 2, 2, 1, 'NA', 'tester')"),
                  {sqlDate(QDate(2026, 3, 5))});
          },
          [](WindowDriver& d) {
              d.control<QDateEdit>("DtpFmDate")->setDate(QDate(2026, 3, 5));
              d.click("cmdSearch");
              d.click("cmdEdit");
          },
          QStringLiteral("txtMeetDtls"),
          QStringLiteral("UPDATE regMBMeet SET vMeetDtls = ?, vfkUserId = 'OTHER'"),
          QStringLiteral("SELECT vMeetDtls FROM regMBMeet")}},
    };
    return races;
}

} // namespace

void TestEveryWindow::aRefusedSaveReadsTheStoredDataAgainInTheRecordWindows_data()
{
    QTest::addColumn<QString>("window");
    for (auto it = recordRaces().cbegin(); it != recordRaces().cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

// A record window whose save another user's save refused: one box, the refusal and the question to
// read again; Yes shows what is stored, in viewing; No keeps what was typed, and Cancel then shows
// what is stored; and what was read again is what the next save is checked against, so it lands.
// Every record window with Save is raced so here or in the suite kRecordWindowRaces names.
void TestEveryWindow::aRefusedSaveReadsTheStoredDataAgainInTheRecordWindows()
{
    QFETCH(QString, window);
    everyWindowName();
    QVERIFY2(kRecordWindowRaces.contains(window.toLower()), qPrintable(window));
    const RecordRace& race = recordRaces()[window];
    race.seed();
    EveryWindowRaceAnswers answers;
    Dialogs dialogs;
    auto other = extraConnection(QStringLiteral("other_clerk"));
    std::unique_ptr<QWidget> w(windowFactory(window)());
    QVERIFY(w);
    w->show();
    WindowDriver d(w.get());
    QLineEdit* box = everyWindowBox(d, race.box);
    QPushButton* save = d.button("cmdSave");
    const auto typeAndRace = [&](const QString& mine, const QString& theirs) {
        race.open(d);
        QVERIFY2(save->isEnabled(), qPrintable(answers.shown()));
        box->setText(mine);
        sql(race.theirs, {theirs}, other.get());
        answers.texts.clear();
        d.click("cmdSave");
        QVERIFY2(answers.refusals().size() == 1, qPrintable(answers.shown()));
        QVERIFY2(answers.refusals().constFirst().endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain),
                 qPrintable(answers.shown()));
        QCOMPARE(sql(race.stored).toString(), theirs);
    };

    // Yes: what is stored, in viewing.
    answers.readAgain = vb::Yes;
    typeAndRace(QStringLiteral("MINE ONE"), QStringLiteral("THEIRS ONE"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(box->text(), QStringLiteral("THEIRS ONE"));
    QVERIFY(!save->isEnabled());

    // No keeps the typing; Cancel then shows what is stored, in viewing.
    answers.readAgain = vb::No;
    typeAndRace(QStringLiteral("MINE TWO"), QStringLiteral("THEIRS TWO"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(box->text(), QStringLiteral("MINE TWO"));
    QVERIFY(save->isEnabled());
    d.click("cmdCancel");
    QCOMPARE(box->text(), QStringLiteral("THEIRS TWO"));
    QVERIFY(!save->isEnabled());

    // The next save is checked against what was read again: it lands.
    race.open(d);
    box->setText(QStringLiteral("MINE THREE"));
    answers.texts.clear();
    d.click("cmdSave");
    QVERIFY2(answers.refusals().isEmpty(), qPrintable(answers.shown()));
    QCOMPARE(sql(race.stored).toString(), QStringLiteral("MINE THREE"));
    QVERIFY(!save->isEnabled());
}

void TestEveryWindow::picturesOfARefusalAndTheWindowReadAgain_data()
{
    aRefusedSaveReadsTheStoredDataAgainInTheRecordWindows_data();
}

// Pictures of the real boxes of a refused save and of the window after Yes, for a look (taken when
// VEK_SCREENSHOT_DIR names a folder): each box is grabbed and answered with its default button.
void TestEveryWindow::picturesOfARefusalAndTheWindowReadAgain()
{
    QFETCH(QString, window);
    const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (shots.isEmpty())
        QSKIP("pictures are taken when VEK_SCREENSHOT_DIR names a folder");
    everyWindowName();
    const RecordRace& race = recordRaces()[window];
    race.seed();
    auto other = extraConnection(QStringLiteral("other_clerk"));
    std::unique_ptr<QWidget> w(windowFactory(window)());
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), kWaitMs));
    const auto shoot = [&](QWidget* shown, const QString& name) {
        const QString path = shots + QLatin1Char('/') + window + QLatin1Char('-') + name;
        shown->grab().save(path + QStringLiteral(".png"));
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && shown->screen())
            stillScreen(shown->screen()).save(path + QStringLiteral("-screen.png"));
    };
    ShownBoxes boxes([&](QMessageBox* box, int n) { shoot(box, QStringLiteral("box%1").arg(n)); },
                     QMessageBox::NoButton, 300);
    WindowDriver d(w.get());
    race.open(d);
    everyWindowBox(d, race.box)->setText(QStringLiteral("MINE"));
    sql(race.theirs, {QStringLiteral("THEIRS")}, other.get());
    d.click("cmdSave");
    QVERIFY2(boxes.count() > 0 && boxes.texts().constLast().endsWith(readchecktext::kReadAgain),
             qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(everyWindowBox(d, race.box)->text(), QStringLiteral("THEIRS"));
    QVERIFY(!d.button("cmdSave")->isEnabled());
    shoot(w.get(), QStringLiteral("read-again"));
}

} // namespace vek::test

using vek::test::TestEveryWindow;
// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestEveryWindow::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_everywindow"));
}

VEK_TEST_MAIN(TestEveryWindow)
#include "tst_everywindow.moc"
