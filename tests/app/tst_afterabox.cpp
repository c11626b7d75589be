// Every window acts again after a box it showed, hosted as the main window hosts it: a modal window
// owned by the main window, a work-area window, a grid master. Each window that saves is opened on a
// stored record of the generated office and put in editing; Save shows a box, the clerk closes it by
// Escape (No to a question), and then the window's buttons work: Save again with Yes saves, Edit and
// Cancel leave the editing, and the window closes. The boxes are the real ones, answered once they
// are up, so that the guard that holds the windows behind a box runs as the clerk meets it.

#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "TestSupport.h"
#include "WindowsThatSave.h"

#include "shell/MDIVekReg.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace vek;
using namespace vek::test;

namespace {

// Answers the boxes as the clerk of this suite does: the box named by `escapeNext` is closed by the
// Escape key; every other question is answered Yes, every other box acknowledged (or its OK taken).
class ClerkAnswers
{
public:
    ClerkAnswers()
    {
        setMessageResponder([this](const MessageRecord& rec, QString*) {
            texts << rec.text;
            if (std::exchange(m_escapeNext, false))
                return kAnswerByEscape;
            switch (rec.buttons) {
            case vb::YesNo:
            case vb::YesNoCancel:
                return int(vb::Yes);
            case vb::RetryCancel:
                return int(vb::Cancel);
            default:
                return int(vb::OK);
            }
        });
    }
    ~ClerkAnswers() { setMessageResponder(nullptr); }
    ClerkAnswers(const ClerkAnswers&) = delete;
    ClerkAnswers& operator=(const ClerkAnswers&) = delete;

    void escapeNext() { m_escapeNext = true; }
    QStringList texts;

private:
    bool m_escapeNext = false;
};

// Which of the buttons, actions and groups of every window keep their signals to themselves.
QHash<QObject*, QString> heldObjects()
{
    QHash<QObject*, QString> held;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QList<QObject*> objects = window->findChildren<QObject*>();
        objects.prepend(window);
        for (QObject* o : std::as_const(objects))
            if ((qobject_cast<QAbstractButton*>(o) || qobject_cast<QAction*>(o) ||
                 qobject_cast<QButtonGroup*>(o) || qobject_cast<QActionGroup*>(o)) &&
                o->signalsBlocked())
                held.insert(o, QStringLiteral("%1 %2 of %3")
                                   .arg(QLatin1String(o->metaObject()->className()), o->objectName(),
                                        window->objectName()));
    }
    return held;
}

// What of `after` was not held in `before`, by name.
QStringList newlyHeld(const QHash<QObject*, QString>& before, const QHash<QObject*, QString>& after)
{
    QStringList out;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            out << it.value();
    out.sort();
    return out;
}

// How the main window opens the window `name` from its menus (Modal when no menu item opens it).
MDIVekReg::OpenMode menuMode(const MDIVekReg& main, const QString& name)
{
    std::optional<MDIVekReg::OpenMode> mode;
    std::function<void(const QMenu*)> look = [&](const QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                look(a->menu());
            const MDIVekReg::Target t = main.targetOf(a);
            if (!mode && t.window.compare(name, Qt::CaseInsensitive) == 0)
                mode = t.mode;
        }
    };
    for (QAction* top : main.menuBar()->actions())
        if (top->menu())
            look(top->menu());
    return mode.value_or(MDIVekReg::OpenMode::Modal);
}

QString modeName(MDIVekReg::OpenMode mode)
{
    switch (mode) {
    case MDIVekReg::OpenMode::Modal:
        return QStringLiteral("modal");
    case MDIVekReg::OpenMode::Child:
    case MDIVekReg::OpenMode::ChildAtActive:
        return QStringLiteral("work area");
    case MDIVekReg::OpenMode::FreeStanding:
        return QStringLiteral("free-standing");
    }
    return {};
}

QAbstractButton* buttonOf(QWidget* w, const char* name)
{
    return w->findChild<QAbstractButton*>(QLatin1String(name));
}

} // namespace

class TestAfterABox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init() { generateOffice(); }

    void everyWindowActsAgainAfterABox_data();
    void everyWindowActsAgainAfterABox();
    void aBoxWithinABoxAndTwoInTurnGiveEveryButtonBack();

private:
    // The steps of the clerk in `w`, hosted as the main window hosts it; `host` is the window the
    // main window made around it (the modal dialog, the work-area frame). Each check fails the test.
    void clerkAfterABox(QWidget* w, QWidget* host, ClerkAnswers& boxes);
};

void TestAfterABox::everyWindowActsAgainAfterABox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Opener>("open");
    QSet<QString> seen;
    for (const WindowThatSaves& row : windowsThatSave()) {
        if (!row.notEdited.isEmpty() || seen.contains(row.window))
            continue;
        seen.insert(row.window);
        QTest::newRow(qPrintable(row.window + QStringLiteral(": ") + row.record)) << row.window << row.open;
    }
}

void TestAfterABox::clerkAfterABox(QWidget* w, QWidget* host, ClerkAnswers& boxes)
{
    QAbstractButton* save = buttonOf(w, "cmdSave");
    QAbstractButton* cancel = buttonOf(w, "cmdCancel");
    QAbstractButton* edit = buttonOf(w, "cmdEdit");
    QVERIFY(save && cancel);
    QVERIFY2(beginEdit(w), "Save is not enabled in editing");
    const QHash<QObject*, QString> before = heldObjects();

    // Save, and its first box closed by Escape.
    boxes.texts.clear();
    boxes.escapeNext();
    save->click();
    QVERIFY2(!boxes.texts.isEmpty(), "Save showed no box");
    const QStringList held = newlyHeld(before, heldObjects());
    QVERIFY2(held.isEmpty(), qPrintable(QStringLiteral("held after \"%1\": %2")
                                            .arg(boxes.texts.constFirst(), held.join(QStringLiteral(", ")))));

    // The window's own buttons act: Save again, with Yes, saves (where the Escape left it editing).
    if (save->isEnabled()) {
        boxes.texts.clear();
        save->click();
        QVERIFY2(!save->isEnabled(), qPrintable(QStringLiteral("Save with Yes left the window in editing: %1")
                                                    .arg(boxes.texts.join(QStringLiteral(" / ")))));
        QVERIFY(newlyHeld(before, heldObjects()).isEmpty());
    }
    // Edit again (where the window offers it on the record saved) and Cancel leaves the editing.
    if (edit && edit->isEnabled() && beginEdit(w)) {
        cancel->click();
        QVERIFY2(!save->isEnabled() || !w->isVisible(), "Cancel did nothing");
        if (!w->isVisible())
            return; // Cancel closed the window: it acted.
    }

    // The window closes as the clerk closes it.
    boxes.texts.clear();
    host->close();
    QVERIFY2(
        !host->isVisible(),
        qPrintable(
            QStringLiteral("the window did not close: %1").arg(boxes.texts.join(QStringLiteral(" / ")))));
}

void TestAfterABox::everyWindowActsAgainAfterABox()
{
    QFETCH(QString, window);
    QFETCH(Opener, open);
    everyWindowName();
    MDIVekReg main;
    main.resize(1280, 900);
    main.show();
    ClerkAnswers boxes;
    std::unique_ptr<QWidget> opened = open(clickSave);
    QVERIFY2(opened, "no record to open");
    const MDIVekReg::OpenMode mode = menuMode(main, window);
    QPointer<QWidget> w = opened.get();
    if (mode == MDIVekReg::OpenMode::Modal) {
        Dialogs dialogs;
        bool ran = false;
        dialogs.then([&](QDialog* dialog) {
            ran = true;
            clerkAfterABox(w, dialog, boxes);
            return int(dialog->result());
        });
        main.showWindow(window, opened.release(), mode);
        QVERIFY2(ran, "the main window did not show it modally");
    } else {
        QWidget* shown = main.showWindow(window, opened.release(), mode);
        QVERIFY(shown == w);
        QWidget* host = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w.data();
        clerkAfterABox(w, host, boxes);
    }
    if (QTest::currentTestFailed())
        qWarning("%s hosted %s", qPrintable(window), qPrintable(modeName(mode)));
}

// A box shown while another is up (its answer given in the first's own event loop), and two boxes in
// turn, give every button back as it was: the ones held before stay held, the rest act.
void TestAfterABox::aBoxWithinABoxAndTwoInTurnGiveEveryButtonBack()
{
    QDialog owner;
    owner.setObjectName(QStringLiteral("owner"));
    auto* ownButton = new QPushButton(QStringLiteral("Own"), &owner);
    auto* heldBefore = new QPushButton(QStringLiteral("Held before"), &owner);
    heldBefore->blockSignals(true);
    auto* check = new QCheckBox(QStringLiteral("Check"), &owner);
    owner.show();
    QDialog window(&owner);
    window.setObjectName(QStringLiteral("window"));
    auto* save = new QPushButton(QStringLiteral("Save"), &window);
    window.show();
    int inner = 0;
    setMessageResponder([&](const MessageRecord& rec, QString*) {
        if (rec.text == QLatin1String("outer")) {
            // Pressed through the accessibility interface while the box is up: held.
            save->click();
            check->click();
            inner = MsgBox(QStringLiteral("inner"), vb::YesNo);
            return int(vb::OK);
        }
        return kAnswerByEscape;
    });
    const auto noResponder = qScopeGuard([] { setMessageResponder(nullptr); });
    int saves = 0;
    connect(save, &QPushButton::clicked, this, [&] { ++saves; });
    QCOMPARE(MsgBox(QStringLiteral("outer")), int(vb::OK));
    QCOMPARE(inner, int(vb::No));
    QCOMPARE(saves, 0);
    QVERIFY(!check->isChecked());
    QCOMPARE(MsgBox(QStringLiteral("second"), vb::OKCancel), int(vb::Cancel));
    for (QObject* o :
         {static_cast<QObject*>(ownButton), static_cast<QObject*>(save), static_cast<QObject*>(check)})
        QVERIFY2(!o->signalsBlocked(), qPrintable(o->objectName() + QStringLiteral(" ") +
                                                  static_cast<QAbstractButton*>(o)->text()));
    QVERIFY(heldBefore->signalsBlocked());
    save->click();
    QCOMPARE(saves, 1);
}

VEK_TEST_MAIN(TestAfterABox)

#include "tst_afterabox.moc"
