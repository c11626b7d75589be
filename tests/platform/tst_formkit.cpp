// The window kit: the frame's twips and chrome, and the edit guard's modes, buttons, refusals,
// grid check and key preview on a small window of its own.

#include "TestSupport.h"
#include "WindowDriver.h"

#include "platform/ui/AccessKeys.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>
#include <memory>

using namespace vek;
using namespace vek::test;

Q_DECLARE_METATYPE(vek::EditMode)

namespace {

// A dialog with the five established buttons, a text box and a grid, built on the frame and
// guarded like the data windows. Each callback counts its calls; the flags script its answers.
class GuardWindow : public QDialog
{
public:
    GuardWindow()
    {
        FormFrame frame(this, QStringLiteral("frmGuard"), QStringLiteral("Guard"), FormFrame::Style::Dialog);
        frame.addHeading(QStringLiteral("Label1"), QStringLiteral("Heading"), QStringLiteral("Picture1"));
        QVBoxLayout* body = frame.addBody({3, 3, 3, 3}, 4);
        txtName = new QLineEdit(this);
        txtName->setObjectName(QStringLiteral("txtName"));
        txtOther = new QLineEdit(this);
        txtOther->setObjectName(QStringLiteral("txtOther"));
        grid = new QTableWidget(3, 1, this);
        grid->setObjectName(QStringLiteral("grdRows"));
        body->addWidget(txtName);
        body->addWidget(txtOther);
        body->addWidget(grid);
        FormFrame::BarLook look;
        look.panelName = QStringLiteral("Picture2");
        const QList<QPushButton*> b =
            frame.addCommandBar({{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("new")},
                                 {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("edit")},
                                 {QStringLiteral("cmdDelete"), formtext::kDelete, QStringLiteral("delete")},
                                 {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("save")},
                                 {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("cancel")}},
                                look);
        frame.setSizeTwips(6000, 4500);

        guard = new EditGuard(this);
        guard->setButtons(b);
        guard->setButtonStates(EditMode::Viewing, QStringLiteral("11100"));
        guard->setButtonStates(EditMode::Adding, QStringLiteral("00011"));
        guard->setButtonStates(EditMode::Editing, QStringLiteral("00011"));
        guard->setButtonStates(EditMode::Deleting, QStringLiteral("00111"));
        guard->setSaveButton(b.at(3));
        guard->exempt(b.at(4));
        guard->setCallbacks({[this] { return dirty; },
                             [this] {
                                 ++validations;
                                 return validateOk;
                             },
                             [this] {
                                 ++saves;
                                 return saveOk;
                             },
                             [this] { ++cancels; }});
        guard->setGrid(
            grid,
            [this] {
                ++gridChecks;
                return gridOk;
            },
            [this] { grid->setCurrentCell(grid->currentRow() + 1, 0); });
        guard->setMode(EditMode::Viewing);

        connect(b.at(0), &QPushButton::clicked, this, [this] { guard->begin(EditMode::Adding); });
        connect(b.at(1), &QPushButton::clicked, this, [this] { guard->begin(EditMode::Editing); });
        connect(b.at(2), &QPushButton::clicked, this, [this] { guard->begin(EditMode::Deleting); });
        connect(b.at(3), &QPushButton::clicked, this, [this] { guard->save(); });
        connect(b.at(4), &QPushButton::clicked, this, [this] { guard->cancel(); });
    }

    QPushButton* button(const char* name) const { return findChild<QPushButton*>(QLatin1String(name)); }
    QString buttons() const
    {
        QString s;
        for (const char* name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdSave", "cmdCancel"})
            s += button(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    EditGuard* guard = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtOther = nullptr;
    QTableWidget* grid = nullptr;
    bool dirty = false;
    bool validateOk = true;
    bool saveOk = true;
    bool gridOk = true;
    int validations = 0;
    int saves = 0;
    int cancels = 0;
    int gridChecks = 0;
};

// While it lives, the moves of a window reach it as the window system's reports of its place do (a
// spontaneous event), as a window manager's or a slow server's report reaches it.
class WindowSystemMoves : public QObject
{
public:
    explicit WindowSystemMoves(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            QSpontaneKeyEvent::setSpontaneous(event);
        return false;
    }
};

// While it lives, the desktop's font (the application's) is `font`; the one before comes back after.
class DesktopFont
{
public:
    explicit DesktopFont(const QFont& font) : m_before(QApplication::font()) { QApplication::setFont(font); }
    ~DesktopFont() { QApplication::setFont(m_before); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont m_before;
};

// A font of `pixels` pixels high at the standard 96 dpi, given in points as a desktop gives it.
QFont fontOfPixels(int pixels)
{
    QFont f = QApplication::font();
    f.setPointSizeF(pixels * 72.0 / 96.0);
    return f;
}

// A window of the frame with a heading, `fields` text boxes in its body and New and Save in its
// command bar (on a raised panel, or a bare row), `twips` its designed size.
std::unique_ptr<QWidget> framedWindow(int fields, const QSize& twipsSize, bool barOnAPanel = true)
{
    auto window = std::make_unique<QWidget>();
    FormFrame frame(window.get(), QStringLiteral("frmTall"), QStringLiteral("Tall"), FormFrame::Style::Child);
    frame.addHeading(QStringLiteral("Label1"), QStringLiteral("Tall"), QStringLiteral("Picture1"));
    QVBoxLayout* body = frame.addBody({8, 8, 8, 8}, 6);
    for (int i = 0; i < fields; ++i) {
        auto* box = new QLineEdit(window.get());
        box->setObjectName(QStringLiteral("txtField%1").arg(i));
        body->addWidget(box);
    }
    FormFrame::BarLook look;
    if (barOnAPanel)
        look.panelName = QStringLiteral("Picture2");
    frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kNew, {}}, {QStringLiteral("cmdSave"), formtext::kSave, {}}},
        look);
    frame.setClientSizeTwips(twipsSize.width(), twipsSize.height());
    return window;
}

} // namespace

class TestFormKit : public QObject
{
    Q_OBJECT

private slots:
    void aLockedBoxLooksLockedIsPassedByTabAndShowsItsStart();
    void twipsRoundToPixels_data();
    void twipsRoundToPixels();
    void frameBuildsTheChromeInOrder();
    void barPlacesItsButtons_data();
    void barPlacesItsButtons();
    void placementActsOnTheWindowTheUserSees_data();
    void placementActsOnTheWindowTheUserSees();
    void formsTakeTheDesktopsFontSize_data();
    void formsTakeTheDesktopsFontSize();
    void aWindowStartsAtItsDesignInTheProportionOfItsFontAndGrows_data();
    void aWindowStartsAtItsDesignInTheProportionOfItsFontAndGrows();
    void aWindowLargerThanItsAreaOpensWithinItWithItsCommandsInView_data();
    void aWindowLargerThanItsAreaOpensWithinItWithItsCommandsInView();
    void aBarOfButtonsSharingItsWidthNeverSqueezesACaption();

    void modesAndActions_data();
    void modesAndActions();
    void aGridThatRefusesKeepsTheButtonFromActing();
    void aHostDialogIsRefusedAsTheWindowIs();
    void confirmDiscardAsksOnlyWhenSomethingWouldBeLost_data();
    void confirmDiscardAsksOnlyWhenSomethingWouldBeLost();
    void keyPreviewMovesOnEnterAndTypesCapitals();

    void anEmptyDatePickerTakesATypedDate_data();
    void anEmptyDatePickerTakesATypedDate();
    void anEmptyDatePickersCalendarOpensAtToday();
    void aMessageBoxLeavesItsTitleRoom_data();
    void aMessageBoxLeavesItsTitleRoom();
    void aBoxOverAnEditLeavesTheEditGoingOn_data();
    void aBoxOverAnEditLeavesTheEditGoingOn();
    void nothingBehindABoxActsOrChangesWhileItIsUp_data();
    void nothingBehindABoxActsOrChangesWhileItIsUp();
    void saveNewAndDeleteAnswerTheDesktopKeysAsAClickDoes();
    void aTabOrLabelGivesItsKeyUpToACommandButton();
};

void TestFormKit::twipsRoundToPixels_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("pixels");
    QTest::newRow("nothing") << 0 << 0;
    QTest::newRow("negative is nothing") << -30 << 0;
    QTest::newRow("a sliver is still a pixel") << 3 << 1;
    QTest::newRow("exact") << 7200 << 480;
    QTest::newRow("below half rounds down") << 1012 << 67;
    QTest::newRow("half rounds up") << 1013 << 68;
}

void TestFormKit::twipsRoundToPixels()
{
    QFETCH(int, length);
    QFETCH(int, pixels);
    QCOMPARE(twips(length), pixels);
    QCOMPARE(twips(length, 2 * length), QSize(pixels, twips(2 * length)));
}

void TestFormKit::frameBuildsTheChromeInOrder()
{
    QDialog w;
    FormFrame frame(&w, QStringLiteral("frmX"), QStringLiteral("Caption X"), FormFrame::Style::Dialog);
    QLabel* heading =
        frame.addHeading(QStringLiteral("Label3"), QStringLiteral("Heading X"), QStringLiteral("Picture1"));
    frame.addBody({8, 8, 8, 6}, 8)->addWidget(new QLineEdit(&w));
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("pctToolBtn");
    const QList<QPushButton*> buttons =
        frame.addCommandBar({{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Add")},
                             {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Save it")}},
                            look);
    QPushButton* extra =
        frame.addCommand({QStringLiteral("cmdNavigate(0)"), QString(), QStringLiteral("First")});
    frame.setClientSizeTwips(7200, 6300);

    QCOMPARE(w.objectName(), QStringLiteral("frmX"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Caption X"));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.size(), twips(7200, 6300, w.font()));

    // The heading sits in its panel at the top, the bar in its panel at the bottom.
    QCOMPARE(heading->parentWidget()->objectName(), QStringLiteral("Picture1"));
    QCOMPARE(heading->text(), QStringLiteral("Heading X"));
    QCOMPARE(heading->font().pointSizeF(), QApplication::font().pointSizeF() * 14.25 / 8.25);
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
    QCOMPARE(frame.layout()->itemAt(0)->widget(), frame.headingPanel());
    QCOMPARE(frame.layout()->itemAt(frame.layout()->count() - 1)->widget(), frame.commandPanel());

    QCOMPARE(buttons.size(), 2);
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("cmdSave")), buttons.at(1));
    QCOMPARE(buttons.at(1)->text(), QStringLiteral("&Save"));
    QCOMPARE(buttons.at(1)->toolTip(), QStringLiteral("Save it"));
    // Enter in a field never presses a command button.
    for (QPushButton* b : {buttons.at(0), buttons.at(1), extra})
        QVERIFY(!b->autoDefault());
    QCOMPARE(frame.commandBar()->indexOf(extra), 2);
    QCOMPARE(extra->parentWidget(), frame.commandPanel());
}

void TestFormKit::barPlacesItsButtons_data()
{
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("trailing");
    QTest::addColumn<QString>("items"); // "|" a stretch, else a button's name
    QTest::newRow("centred: between two stretches") << true << false << "| cmdOK cmdCancel |";
    QTest::newRow("trailing: after one stretch") << false << true << "| cmdOK cmdCancel";
    QTest::newRow("plain: the buttons alone") << false << false << "cmdOK cmdCancel";
}

void TestFormKit::barPlacesItsButtons()
{
    QFETCH(bool, centred);
    QFETCH(bool, trailing);
    QFETCH(QString, items);
    QDialog w;
    FormFrame frame(&w, QStringLiteral("frmY"), QStringLiteral("Y"), FormFrame::Style::Dialog);
    FormFrame::BarLook look;
    look.centred = centred;
    look.trailing = trailing;
    look.fillWidth = false;
    frame.addCommandBar({{QStringLiteral("cmdOK"), QStringLiteral("OK"), {}},
                         {QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), {}}},
                        look);
    QHBoxLayout* bar = frame.commandBar();
    QStringList seen;
    for (int i = 0; i < bar->count(); ++i)
        seen << (bar->itemAt(i)->spacerItem() ? QStringLiteral("|") : bar->itemAt(i)->widget()->objectName());
    QCOMPARE(seen.join(QLatin1Char(' ')), items);
}

void TestFormKit::placementActsOnTheWindowTheUserSees_data()
{
    QTest::addColumn<QString>("host"); // "", "dialog" or "work area"
    QTest::newRow("a window of its own") << "";
    QTest::newRow("shown in a dialog") << "dialog";
    QTest::newRow("shown in the work area") << "work area";
}

void TestFormKit::placementActsOnTheWindowTheUserSees()
{
    QFETCH(QString, host);
    // A window centred and not movable, shown as the shell shows windows.
    auto* window = new QWidget;
    FormFrame frame(window, QStringLiteral("frmZ"), QStringLiteral("Z"), FormFrame::Style::Child);
    frame.addBody({}, 0)->addWidget(new QLabel(QStringLiteral("body"), window));
    frame.setSizeTwips(4500, 3000);
    frame.centre();
    frame.keepInPlace();
    const QSize designed = window->size();

    std::unique_ptr<QWidget> top;
    QWidget* seen = window; // the window the user sees
    QRect area = window->screen()->availableGeometry();
    if (host == QLatin1String("dialog")) {
        top = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(top.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window);
        top->resize(designed);
        seen = top.get();
    } else if (host == QLatin1String("work area")) {
        auto* mdi = new QMdiArea;
        top.reset(mdi);
        mdi->resize(900, 700);
        mdi->show();
        QMdiSubWindow* sub = mdi->addSubWindow(window);
        sub->resize(designed.grownBy(sub->contentsMargins()));
        seen = sub;
        area = mdi->viewport()->rect();
    } else {
        top.reset(window);
    }
    seen->show();
    // The window system reports the window where it stood before the program placed it, before the
    // event loop turns (a slow X server does): that is not the place kept, and the window goes back.
    const QPoint shown = seen->pos();
    {
        WindowSystemMoves reported(seen);
        seen->move(QPoint(0, 0));
    }
    VEK_TRY_COMPARE(seen->pos(), shown);
    QVERIFY(QTest::qWaitForWindowExposed(seen->window(), kWaitMs));

    QCOMPARE(window->size(), designed);
    // No window is of a fixed size: the user may make it larger.
    QVERIFY(seen->maximumSize().width() > seen->width() && seen->maximumSize().height() > seen->height());
    const QPoint offset = seen->frameGeometry().center() - area.center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    const QPoint place = seen->pos();
    seen->move(place + QPoint(50, 40));
    VEK_TRY_COMPARE(seen->pos(), place);
}

void TestFormKit::formsTakeTheDesktopsFontSize_data()
{
    QTest::addColumn<int>("pixels");
    QTest::newRow("the designed size") << 11;
    QTest::newRow("a larger desktop font") << 18;
    QTest::newRow("a smaller one") << 9;
}

// Whatever size the desktop's font has, a window's texts take it, as the menus do; a heading keeps
// its proportion to it. A window made before the change keeps what it was made with.
void TestFormKit::formsTakeTheDesktopsFontSize()
{
    QFETCH(int, pixels);
    const DesktopFont desktop(fontOfPixels(pixels));
    QCOMPARE(QFontInfo(formFont()).pixelSize(), pixels);
    QCOMPARE(formFont().family(), QStringLiteral("Arial"));
    QCOMPARE(formFont(14.25).pointSizeF(), QApplication::font().pointSizeF() * 14.25 / 8.25);
    const std::unique_ptr<QWidget> w = framedWindow(1, QSize(3000, 2000));
    QCOMPARE(QFontInfo(w->findChild<QLineEdit*>()->font()).pixelSize(), pixels);
    QCOMPARE(QFontInfo(w->findChild<QPushButton*>(QStringLiteral("cmdSave"))->font()).pixelSize(), pixels);
}

void TestFormKit::aWindowStartsAtItsDesignInTheProportionOfItsFontAndGrows_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QSize>("twipsSize");
    QTest::addColumn<QSize>("size"); // the window's starting size; empty: what its layout needs
    QTest::newRow("the designed font: the designed size") << 11 << QSize(5400, 4500) << QSize(360, 300);
    QTest::newRow("half as large again: half as large again") << 18 << QSize(5400, 4500) << QSize(589, 491);
    QTest::newRow("twice: twice") << 22 << QSize(5400, 4500) << QSize(720, 600);
    QTest::newRow("a smaller font: the design still") << 9 << QSize(5400, 4500) << QSize(360, 300);
    QTest::newRow("a design smaller than the layout: the layout's") << 11 << QSize(600, 600) << QSize();
}

// A window starts at its designed size in the proportion of its font to the designed one, or at
// what its layout needs when that is more; the user may make it larger, never smaller than that.
void TestFormKit::aWindowStartsAtItsDesignInTheProportionOfItsFontAndGrows()
{
    QFETCH(int, pixels);
    QFETCH(QSize, twipsSize);
    QFETCH(QSize, size);
    const DesktopFont desktop(fontOfPixels(pixels));
    const std::unique_ptr<QWidget> w = framedWindow(6, twipsSize);
    const QSize least = w->minimumSizeHint();
    QCOMPARE(w->size(), size.isEmpty() ? least : size);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), kWaitMs));
    w->resize(w->size() + QSize(50, 40));
    VEK_TRY_COMPARE(w->size(), (size.isEmpty() ? least : size) + QSize(50, 40));
    w->resize(10, 10);
    VEK_TRY_COMPARE(w->size(), least);
    // Every field keeps what it needs.
    for (const QLineEdit* box : w->findChildren<QLineEdit*>())
        QVERIFY2(box->height() >= box->minimumSizeHint().height(), qPrintable(box->objectName()));
}

void TestFormKit::aWindowLargerThanItsAreaOpensWithinItWithItsCommandsInView_data()
{
    QTest::addColumn<QString>("host"); // "", "dialog" or "work area"
    QTest::addColumn<int>("fields");
    QTest::addColumn<QPoint>("place"); // where the window is put before it is shown
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("panel"); // the command bar stands on a raised panel, else in a bare row
    QTest::newRow("a window of its own, too tall") << "" << 80 << QPoint(30, 40) << true << true;
    QTest::newRow("a window of its own above and left of the screen")
        << "" << 4 << QPoint(-100, -86) << false << true;
    QTest::newRow("a window of its own that fits: nothing scrolls")
        << "" << 4 << QPoint(30, 40) << false << true;
    QTest::newRow("shown in a dialog, too tall") << "dialog" << 80 << QPoint(30, 40) << true << true;
    QTest::newRow("shown in the work area, too tall") << "work area" << 30 << QPoint(30, 40) << true << true;
    QTest::newRow("a bare row of commands: a window of its own, too tall")
        << "" << 80 << QPoint(30, 40) << true << false;
    QTest::newRow("a bare row of commands: shown in a dialog, too tall")
        << "dialog" << 80 << QPoint(30, 40) << true << false;
    QTest::newRow("a bare row of commands: shown in the work area, too tall")
        << "work area" << 30 << QPoint(30, 40) << true << false;
}

// A window larger than the area that shows it (the screen's available area, the work area) opens
// within it: made as small as the area, its heading and body scrolling above its command bar,
// which stays in view whether it stands on a panel or in a bare row; a window put above or left of the area
// comes into it. Every field keeps the room it needs.
void TestFormKit::aWindowLargerThanItsAreaOpensWithinItWithItsCommandsInView()
{
    QFETCH(QString, host);
    QFETCH(int, fields);
    QFETCH(QPoint, place);
    QFETCH(bool, scrolls);
    QFETCH(bool, panel);
    std::unique_ptr<QWidget> window = framedWindow(fields, QSize(6000, 3000), panel);
    QWidget* content = window.get();
    std::unique_ptr<QWidget> top;
    QWidget* seen = content;
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (host == QLatin1String("dialog")) {
        top = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(top.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window.release());
        top->resize(content->size());
        seen = top.get();
    } else if (host == QLatin1String("work area")) {
        auto* mdi = new QMdiArea;
        top.reset(mdi);
        mdi->resize(700, 500);
        mdi->show();
        QVERIFY(QTest::qWaitForWindowExposed(mdi, kWaitMs));
        QMdiSubWindow* sub = mdi->addSubWindow(window.release());
        sub->resize(content->size().grownBy(sub->contentsMargins()));
        seen = sub;
        area = QRect(mdi->viewport()->mapToGlobal(QPoint(0, 0)), mdi->viewport()->size());
    } else {
        top = std::move(window);
    }
    seen->move(place);
    seen->show();
    QVERIFY(QTest::qWaitForWindowExposed(seen->window(), kWaitMs));
    QCoreApplication::processEvents();
    const QRect outer =
        seen->isWindow() ? seen->frameGeometry() : QRect(seen->mapToGlobal(QPoint(0, 0)), seen->size());
    const auto where = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(area.contains(outer), qPrintable(where(outer) + QStringLiteral(" in ") + where(area)));
    auto* save = content->findChild<QPushButton*>(QStringLiteral("cmdSave"));
    const QRect saveOn(save->mapToGlobal(QPoint(0, 0)), save->size());
    QVERIFY2(save->isVisible() && area.contains(saveOn) &&
                 QRect(content->mapToGlobal(QPoint(0, 0)), content->size()).contains(saveOn),
             qPrintable(where(saveOn)));
    auto* scrolled = content->findChild<QScrollArea*>();
    QCOMPARE(scrolled != nullptr, scrolls);
    for (const QLineEdit* box : content->findChildren<QLineEdit*>())
        QVERIFY2(box->height() >= box->minimumSizeHint().height(), qPrintable(box->objectName()));
    if (scrolls) {
        // The body scrolls, heading first, the last field reachable; the bar stays out of it.
        QVERIFY(scrolled->isAncestorOf(content->findChild<QLabel*>(QStringLiteral("Label1"))));
        QVERIFY(!scrolled->isAncestorOf(save));
        auto* last = content->findChild<QLineEdit*>(QStringLiteral("txtField%1").arg(fields - 1));
        scrolled->ensureWidgetVisible(last);
        QCoreApplication::processEvents();
        const QRect view(scrolled->viewport()->mapToGlobal(QPoint(0, 0)), scrolled->viewport()->size());
        QVERIFY(view.contains(QRect(last->mapToGlobal(QPoint(0, 0)), last->size())));
        // The fields keep their order and their tab order.
        QCOMPARE(last->previousInFocusChain()->objectName(), QStringLiteral("txtField%1").arg(fields - 2));
    }
}

// The buttons of a bar that share its width: each as wide as its caption needs at least, however
// many there are and however long their captions, the bar (and the window) wider as they need.
void TestFormKit::aBarOfButtonsSharingItsWidthNeverSqueezesACaption()
{
    const DesktopFont desktop(fontOfPixels(18));
    QWidget w;
    FormFrame frame(&w, QStringLiteral("frmBar"), QStringLiteral("Bar"), FormFrame::Style::Child);
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    const QList<QPushButton*> buttons =
        frame.addCommandBar({{QStringLiteral("cmdMulti"), QStringLiteral("Multiple Appl./ Reg."), {}},
                             {QStringLiteral("cmdNew"), formtext::kNew, {}},
                             {QStringLiteral("cmdCancel"), formtext::kCancel, {}},
                             {QStringLiteral("cmdPrint"), QStringLiteral("&Print Referee Form"), {}}},
                            look);
    frame.setClientSizeTwips(3000, 1000);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kWaitMs));
    QCoreApplication::processEvents();
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = buttons.at(i);
        QVERIFY2(b->width() >= captionWidth(b), qPrintable(b->objectName()));
        if (i > 0)
            QVERIFY2(b->x() > buttons.at(i - 1)->geometry().right(), qPrintable(b->objectName()));
    }
    QVERIFY(buttons.constLast()->geometry().right() < frame.commandPanel()->width());
}

void TestFormKit::modesAndActions_data()
{
    QTest::addColumn<QString>("start");  // the button clicked first ("" stays viewing)
    QTest::addColumn<QString>("action"); // a button, "close" or "esc"
    QTest::addColumn<bool>("checksPass");
    QTest::addColumn<EditMode>("mode");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("boxes");

    const QStringList none;
    const QStringList refused{editguardtext::kCloseRefused};
    const auto V = EditMode::Viewing;
    const auto A = EditMode::Adding;
    const auto E = EditMode::Editing;
    const auto D = EditMode::Deleting;
    QTest::newRow("viewing: New opens an entry") << ""
                                                 << "cmdNew" << true << A << "00011" << true << none;
    QTest::newRow("viewing: Edit") << ""
                                   << "cmdEdit" << true << E << "00011" << true << none;
    QTest::newRow("viewing: Delete keeps Delete") << ""
                                                  << "cmdDelete" << true << D << "00111" << true << none;
    QTest::newRow("viewing: close") << ""
                                    << "close" << true << V << "11100" << false << none;
    QTest::newRow("viewing: Esc") << ""
                                  << "esc" << true << V << "11100" << false << none;
    QTest::newRow("adding: Save") << "cmdNew"
                                  << "cmdSave" << true << V << "11100" << true << none;
    QTest::newRow("adding: refused Save stays") << "cmdNew"
                                                << "cmdSave" << false << A << "00011" << true << none;
    QTest::newRow("adding: Cancel") << "cmdNew"
                                    << "cmdCancel" << true << V << "11100" << true << none;
    QTest::newRow("adding: close refused") << "cmdNew"
                                           << "close" << true << A << "00011" << true << refused;
    QTest::newRow("adding: Esc refused") << "cmdNew"
                                         << "esc" << true << A << "00011" << true << refused;
    QTest::newRow("editing: Save") << "cmdEdit"
                                   << "cmdSave" << true << V << "11100" << true << none;
    QTest::newRow("editing: refused Save stays") << "cmdEdit"
                                                 << "cmdSave" << false << E << "00011" << true << none;
    QTest::newRow("editing: close refused") << "cmdEdit"
                                            << "close" << true << E << "00011" << true << refused;
    QTest::newRow("deleting: Delete again") << "cmdDelete"
                                            << "cmdDelete" << true << D << "00111" << true << none;
    QTest::newRow("deleting: Save") << "cmdDelete"
                                    << "cmdSave" << true << V << "11100" << true << none;
    QTest::newRow("deleting: Cancel") << "cmdDelete"
                                      << "cmdCancel" << true << V << "11100" << true << none;
    QTest::newRow("deleting: Esc refused") << "cmdDelete"
                                           << "esc" << true << D << "00111" << true << refused;
}

void TestFormKit::modesAndActions()
{
    QFETCH(QString, start);
    QFETCH(QString, action);
    QFETCH(bool, checksPass);
    QFETCH(EditMode, mode);
    QFETCH(QString, buttons);
    QFETCH(bool, open);
    QFETCH(QStringList, boxes);

    Messages messages;
    GuardWindow w;
    w.show();
    QCOMPARE(w.buttons(), QStringLiteral("11100"));
    if (!start.isEmpty())
        w.button(start.toLatin1().constData())->click();
    w.validateOk = checksPass;
    if (action == QLatin1String("close"))
        w.close();
    else if (action == QLatin1String("esc"))
        QTest::keyClick(&w, Qt::Key_Escape);
    else
        w.button(action.toLatin1().constData())->click();

    QCOMPARE(w.guard->mode(), mode);
    QCOMPARE(w.buttons(), buttons);
    QCOMPARE(w.isVisible(), open);
    QCOMPARE(messages.texts(), boxes);
    if (!boxes.isEmpty())
        QCOMPARE(messages.last().icon, int(vb::Critical));
    // Save writes only after its checks pass; Cancel always drops.
    if (action == QLatin1String("cmdSave")) {
        QCOMPARE(w.validations, 1);
        QCOMPARE(w.saves, checksPass ? 1 : 0);
    }
    QCOMPARE(w.cancels, action == QLatin1String("cmdCancel") ? 1 : 0);
}

void TestFormKit::aGridThatRefusesKeepsTheButtonFromActing()
{
    Messages messages;
    GuardWindow w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, kWaitMs));
    w.button("cmdEdit")->click();
    w.grid->setFocus();
    QVERIFY(w.guard->gridHasFocus());

    w.gridOk = false;
    QTest::mouseClick(w.button("cmdSave"), Qt::LeftButton);
    QCOMPARE(w.gridChecks, 1);
    QCOMPARE(w.saves, 0);
    QCOMPARE(w.guard->mode(), EditMode::Editing);
    QVERIFY(w.guard->gridHasFocus());

    // Cancel drops the rows without asking the grid.
    QTest::mouseClick(w.button("cmdCancel"), Qt::LeftButton);
    QCOMPARE(w.gridChecks, 1);
    QCOMPARE(w.cancels, 1);
    QCOMPARE(w.guard->mode(), EditMode::Viewing);

    // A grid that accepts lets the button act; outside the grid nothing is checked.
    w.gridOk = true;
    w.grid->setFocus();
    QTest::mouseClick(w.button("cmdNew"), Qt::LeftButton);
    QCOMPARE(w.gridChecks, 2);
    QCOMPARE(w.guard->mode(), EditMode::Adding);
    w.txtName->setFocus();
    QTest::mouseClick(w.button("cmdSave"), Qt::LeftButton);
    QCOMPARE(w.gridChecks, 2);
    QCOMPARE(w.saves, 1);
    QCOMPARE(messages.count(), 0);
}

void TestFormKit::aHostDialogIsRefusedAsTheWindowIs()
{
    Messages messages;
    QDialog host;
    auto* layout = new QVBoxLayout(&host);
    // A plain window shown inside a dialog of the main window.
    auto* inner = new QWidget;
    auto* save = new QPushButton(QStringLiteral("&Save"), inner);
    auto* guard = new EditGuard(inner);
    guard->setButtons({save});
    guard->setSaveButton(save);
    guard->setCloseRefusal(QStringLiteral("Please cancel or save changes before closing the form"),
                           QStringLiteral("Own title"));
    layout->addWidget(inner);
    host.show();

    save->setEnabled(true);
    QVERIFY(!host.close());
    QTest::keyClick(&host, Qt::Key_Escape);
    QVERIFY(host.isVisible());
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.last().text, QStringLiteral("Please cancel or save changes before closing the form"));
    QCOMPARE(messages.last().title, QStringLiteral("Own title"));

    save->setEnabled(false);
    QTest::keyClick(&host, Qt::Key_Escape);
    QVERIFY(!host.isVisible());
    QCOMPARE(messages.count(), 2);
}

void TestFormKit::confirmDiscardAsksOnlyWhenSomethingWouldBeLost_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("asked");
    QTest::newRow("nothing typed: no question") << false << int(vb::No) << true << 0;
    QTest::newRow("typed, Yes drops it") << true << int(vb::Yes) << true << 1;
    QTest::newRow("typed, No keeps it") << true << int(vb::No) << false << 1;
}

void TestFormKit::confirmDiscardAsksOnlyWhenSomethingWouldBeLost()
{
    QFETCH(bool, dirty);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(int, asked);
    Messages messages;
    messages.answer(answer);
    GuardWindow w;
    w.dirty = dirty;
    QCOMPARE(w.guard->confirmDiscard(QStringLiteral("Drop?"), QStringLiteral("T")), goesOn);
    QCOMPARE(messages.count(), asked);
    if (asked) {
        // No is the default button: a stray Enter keeps the work.
        QCOMPARE(messages.last().defaultButton, 1);
        QCOMPARE(messages.last().buttons, int(vb::YesNo));
    }
}

void TestFormKit::keyPreviewMovesOnEnterAndTypesCapitals()
{
    GuardWindow w;
    w.guard->setKeyPreview(EditGuard::EnterKey::Tab, true);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, kWaitMs));
    w.txtName->setFocus();
    QTest::keyClicks(w.txtName, QStringLiteral("ab1c"));
    QCOMPARE(w.txtName->text(), QStringLiteral("AB1C"));
    QTest::keyClick(w.txtName, Qt::Key_Return);
    QCOMPARE(w.focusWidget(), w.txtOther);

    // Enter in the grid is the grid's own move to the next row.
    w.grid->setFocus();
    w.grid->setCurrentCell(0, 0);
    QTest::keyClick(w.grid, Qt::Key_Enter);
    QCOMPARE(w.grid->currentRow(), 1);

    // A key typed into another window is left alone.
    QLineEdit other;
    other.show();
    QTest::keyClicks(&other, QStringLiteral("ab"));
    QCOMPARE(other.text(), QStringLiteral("ab"));
}

void TestFormKit::anEmptyDatePickerTakesATypedDate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("taken");
    QTest::newRow("day, month and year") << "dd/MM/yyyy"
                                         << "05/03/2021" << QDate(2021, 3, 5);
    QTest::newRow("digits only") << "dd/MM/yyyy"
                                 << "31122020" << QDate(2020, 12, 31);
    QTest::newRow("a year") << "yyyy"
                            << "2019" << QDate(2019, 1, 1);
}

void TestFormKit::anEmptyDatePickerTakesATypedDate()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QDate, taken);
    QDialog host;
    auto* picker = new OptionalDateEdit(format, &host);
    auto* other = new QLineEdit(&host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(picker);
    layout->addWidget(other);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host, kWaitMs));
    QVERIFY(picker->isEmpty());
    QCOMPARE(picker->value(), QDate());
    picker->setFocus();
    QTest::keyClicks(picker, typed);
    other->setFocus(); // the user leaves the box
    QVERIFY(!picker->isEmpty());
    if (format == QLatin1String("yyyy"))
        QCOMPARE(picker->value().year(), taken.year());
    else
        QCOMPARE(picker->value(), taken);
    // A letter typed into an empty picker leaves it empty, and is refused in words.
    picker->setValue(QDate());
    picker->setFocus();
    test::Messages messages;
    QTest::keyClicks(picker, QStringLiteral("x"));
    other->setFocus();
    QVERIFY(picker->isEmpty());
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.endsWith(QStringLiteral("not \"x\".")), qPrintable(messages.last().text));
}

void TestFormKit::anEmptyDatePickersCalendarOpensAtToday()
{
    QDialog host;
    auto* picker = new OptionalDateEdit(QStringLiteral("dd/MM/yyyy"), &host);
    (new QVBoxLayout(&host))->addWidget(picker);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host, kWaitMs));
    const QDate today = QDate::currentDate();
    QCalendarWidget* calendar = picker->calendarWidget();
    const auto open = [&] {
        test::openCalendar(picker);
        VEK_TRY_VERIFY(calendar->isVisible());
    };
    const auto close = [&] {
        QTest::keyClick(calendar, Qt::Key_Escape);
        VEK_TRY_VERIFY(!calendar->isVisible());
    };
    open();
    QCOMPARE(calendar->yearShown(), today.year());
    QCOMPARE(calendar->monthShown(), today.month());
    close();
    QVERIFY(picker->isEmpty());
    // A picker that holds a date opens at that date's month.
    picker->setValue(QDate(2015, 7, 9));
    open();
    QCOMPARE(calendar->yearShown(), 2015);
    QCOMPARE(calendar->monthShown(), 7);
    close();
    QCOMPARE(picker->value(), QDate(2015, 7, 9));
}

void TestFormKit::aMessageBoxLeavesItsTitleRoom_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("a long title over a short text")
        << "Personal Biodata Entry Form(Director/ShareHolder/Partner)"
        << "Saved.";
    QTest::newRow("the program's title") << QString() << "Record deleted successfuly";
}

void TestFormKit::aMessageBoxLeavesItsTitleRoom()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    // A box as the program shows it (no test answers it here): it is measured, then closed.
    QPointer<QMessageBox> shown;
    int width = 0;
    QTimer::singleShot(0, [&] {
        VEK_TRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        width = shown->width();
        test::shootWindow(shown, QStringLiteral("MsgBox-") + QString::fromLatin1(QTest::currentDataTag()));
        shown->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(MsgBox(text, vb::OKOnly | vb::Information, title), int(vb::OK));
    QVERIFY(shown.isNull() || !shown->isVisible());
    // The title bar needs the title's text and room for its icon, its three buttons and their
    // margins, each about as wide as a line of the title's font is high.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const QString shownTitle = title.isEmpty() ? kApplicationTitle : title;
    QVERIFY2(width >= metrics.horizontalAdvance(shownTitle) + 5 * metrics.height(),
             qPrintable(QStringLiteral("%1 px for a title of %2 px")
                            .arg(width)
                            .arg(metrics.horizontalAdvance(shownTitle))));
}

void TestFormKit::aBoxOverAnEditLeavesTheEditGoingOn_data()
{
    QTest::addColumn<bool>("cell"); // a grid's cell being edited, else a text box
    QTest::newRow("a text box") << false;
    QTest::newRow("a grid's cell") << true;
}

// A box that comes up while the clerk types into a text box or a grid's cell (a refusal another
// control's work showed) takes the activation from his window, and nothing else: the box or cell
// is not told it lost the focus, so the text box does not finish its text and the cell's edit is
// not ended, written or checked behind the box; once the box is answered the clerk types on where
// he was.
void TestFormKit::aBoxOverAnEditLeavesTheEditGoingOn()
{
    QFETCH(bool, cell);
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* box = new QLineEdit(&w);
    auto* grid = new QTableWidget(2, 2, &w);
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("stored")));
    layout->addWidget(box);
    layout->addWidget(grid);
    int finished = 0;
    int written = 0;
    connect(box, &QLineEdit::editingFinished, &w, [&finished] { ++finished; });
    connect(grid, &QTableWidget::itemChanged, &w, [&written] { ++written; });
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w, kWaitMs));
    QWidget* editing = box;
    if (cell) {
        grid->setCurrentCell(0, 0);
        grid->setFocus();
        grid->editItem(grid->item(0, 0));
        editing = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editing) && grid->isAncestorOf(editing));
    } else {
        box->setFocus();
    }
    const QPointer<QWidget> kept = editing;
    QTest::keyClick(editing, Qt::Key_End);
    QTest::keyClicks(editing, QStringLiteral(" typed"));
    test::Messages messages;
    MsgBox(QStringLiteral("Please enter only 'Y/N'"), vb::Critical);
    QCOMPARE(messages.count(), 1);
    QVERIFY(QTest::qWaitForWindowActive(&w, kWaitMs));
    QCOMPARE(finished, 0);
    QCOMPARE(written, 0);
    QCOMPARE(QApplication::focusWidget(), editing);
    QTest::keyClicks(editing, QStringLiteral(" on"));
    QCOMPARE(static_cast<QLineEdit*>(editing)->text(),
             cell ? QStringLiteral("stored typed on") : QStringLiteral(" typed on"));
    // The cell's editor is still open over it, and its typing not yet the cell's.
    QCOMPARE(kept && kept->isVisible(), true);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("stored"));
}

void TestFormKit::nothingBehindABoxActsOrChangesWhileItIsUp_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("input");
    for (const bool input : {false, true}) {
        const char* box = input ? "input box" : "message box";
        QTest::addRow("%s: a push button pressed", box) << "push"
                                                        << "press" << input;
        QTest::addRow("%s: a check box pressed", box) << "check"
                                                      << "press" << input;
        QTest::addRow("%s: a check box toggled", box) << "check"
                                                      << "toggle" << input;
        QTest::addRow("%s: a radio button of a group pressed", box) << "radio"
                                                                    << "press" << input;
        QTest::addRow("%s: a tool button's action pressed", box) << "tool"
                                                                 << "press" << input;
    }
}

// A screen reader acts on a control through the accessibility interface, past the modal box that
// holds back the mouse and the keyboard. While a box (or an input box) is up, what it does to a
// control of the window behind runs nothing, and the box leaves the control as it found it; with
// no box up the same act runs the control's work.
void TestFormKit::nothingBehindABoxActsOrChangesWhileItIsUp()
{
    QFETCH(QString, control);
    QFETCH(QString, action);
    QFETCH(bool, input);
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* push = new QPushButton(QStringLiteral("Run"), &w);
    auto* check = new QCheckBox(QStringLiteral("Active ?"), &w);
    auto* radioA = new QRadioButton(QStringLiteral("A"), &w);
    auto* radioB = new QRadioButton(QStringLiteral("B"), &w);
    auto* group = new QButtonGroup(&w);
    group->addButton(radioA, 1);
    group->addButton(radioB, 2);
    radioA->setChecked(true);
    auto* tool = new QToolButton(&w);
    auto* act = new QAction(QStringLiteral("Print"), &w);
    tool->setDefaultAction(act);
    for (QWidget* c : QList<QWidget*>{push, check, radioA, radioB, tool})
        layout->addWidget(c);
    int ran = 0;
    const auto count = [&ran] { ++ran; };
    connect(push, &QPushButton::clicked, &w, count);
    connect(check, &QCheckBox::toggled, &w, count);
    connect(group, &QButtonGroup::idClicked, &w, count);
    connect(act, &QAction::triggered, &w, count);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w, kWaitMs));
    const QHash<QString, QAbstractButton*> controls = {{QStringLiteral("push"), push},
                                                       {QStringLiteral("check"), check},
                                                       {QStringLiteral("radio"), radioB},
                                                       {QStringLiteral("tool"), tool}};
    QAbstractButton* target = controls.value(control);
    const auto state = [&] {
        return QStringLiteral("%1%2%3")
            .arg(check->isChecked())
            .arg(radioB->isChecked())
            .arg(act->isChecked());
    };
    const auto actOn = [&] {
        actThroughAccessibility(target, action == QLatin1String("toggle")
                                            ? QAccessibleActionInterface::toggleAction()
                                            : QAccessibleActionInterface::pressAction());
    };
    const QString before = state();
    int ranWhileUp = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &w, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || ranWhileUp >= 0)
            return;
        actOn();
        ranWhileUp = ran;
        box->reject();
    });
    watch.start(50);
    if (input)
        InputBox(QStringLiteral("Reference No."));
    else
        MsgBox(QStringLiteral("Please enter only 'Y/N'"), vb::Critical);
    watch.stop();
    QCOMPARE(ranWhileUp, 0);
    QCOMPARE(ran, 0);
    QCOMPARE(state(), before);
    // With the box gone, the same act runs the control's work.
    actOn();
    QCOMPARE(ran, 1);
}

// Ctrl+N, Ctrl+S and Delete act as clicks on New, Save and Delete: New starts an entry, Save saves
// it; while a button is disabled its key does nothing, and a text box keeps Delete for its text.
void TestFormKit::saveNewAndDeleteAnswerTheDesktopKeysAsAClickDoes()
{
    GuardWindow w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, kWaitMs));
    w.txtName->setFocus();
    QTest::keyClick(w.txtName, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.saves, 0); // Save is disabled while viewing
    QTest::keyClick(w.txtName, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w.guard->mode(), EditMode::Adding);
    QTest::keyClick(w.txtName, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.saves, 1);
    QCOMPARE(w.guard->mode(), EditMode::Viewing);
    // Delete in a text box deletes text; elsewhere it is the Delete button.
    w.txtName->setText(QStringLiteral("ab"));
    w.txtName->setCursorPosition(0);
    QTest::keyClick(w.txtName, Qt::Key_Delete);
    QCOMPARE(w.txtName->text(), QStringLiteral("b"));
    QCOMPARE(w.guard->mode(), EditMode::Viewing);
    w.button("cmdEdit")->setFocus();
    QTest::keyClick(w.button("cmdEdit"), Qt::Key_Delete);
    QCOMPARE(w.guard->mode(), EditMode::Deleting);
}

// "&Save" and a tab "&Staff(s)" in one window: the button keeps Alt+S, the tab's mark moves to a
// free letter of its own caption, and a label whose every letter is taken loses its mark.
void TestFormKit::aTabOrLabelGivesItsKeyUpToACommandButton()
{
    GuardWindow w;
    auto* tabs = new QTabWidget(&w);
    tabs->addTab(new QWidget(tabs), QStringLiteral("&Staff(s)"));
    tabs->addTab(new QWidget(tabs), QStringLiteral("&New Page"));
    w.layout()->addWidget(tabs);
    auto* label = new QLabel(QStringLiteral("&Ed"), &w);
    label->setBuddy(w.txtOther);
    w.layout()->addWidget(label);
    w.show();
    QCOMPARE(w.button("cmdSave")->text(), QStringLiteral("&Save"));
    QCOMPARE(w.button("cmdNew")->text(), QStringLiteral("&New"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("S&taff(s)"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Ne&w Page"));
    QCOMPARE(label->text(), QStringLiteral("Ed")); // E (Edit) and D (Delete) are taken
    QList<QChar> keys;
    for (const AccessKeyHolder& h : accessKeyHolders(&w))
        if (!accessKeyOf(h.text).isNull())
            keys << accessKeyOf(h.text);
    QCOMPARE(QSet<QChar>(keys.begin(), keys.end()).size(), keys.size());
}

// A read-only box filled by the window (a firm's name, a shareholder's shares): grey like a disabled
// one, passed by Tab, and a text longer than the box reads from its start. Editable again, it is
// white and takes Tab as before.
void TestFormKit::aLockedBoxLooksLockedIsPassedByTabAndShowsItsStart()
{
    QWidget w;
    auto* box = new QLineEdit(&w);
    box->setFixedWidth(60);
    box->setReadOnly(true);
    greyWhenReadOnly(box);
    w.show();
    QCOMPARE(box->palette().color(QPalette::Active, QPalette::Base),
             box->palette().color(QPalette::Disabled, QPalette::Base));
    QCOMPARE(box->focusPolicy(), Qt::ClickFocus);
    box->setText(QStringLiteral("A FIRM WITH A VERY LONG NAME INDEED LIMITED"));
    QCOMPARE(box->cursorPosition(), 0);
    box->setReadOnly(false);
    QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(box->palette().color(QPalette::Active, QPalette::Base),
             QApplication::palette(box).color(QPalette::Active, QPalette::Base));
}

VEK_TEST_MAIN(TestFormKit)
#include "tst_formkit.moc"
