// Every window of the program as a clerk with larger text sees it on a small screen: the suite runs
// on a screen of 1366 x 768 pixels whose fonts are drawn one and a half times as large as the
// standard, pixels staying pixels. Each window, opened as the main window opens it (and each
// page of its tabs), shows its texts at least at the desktop's font size, its fields, captions
// and commands whole, none over another, its grids' rows and headings as high as their text, and
// itself and its commands within the area that shows it.

#include "EveryWindow.h"
#include "TestSupport.h"

#include "access/FirstAdminDialog.h"
#include "access/SignInDialog.h"
#include "applicant/frmMultiAppl.h"
#include "platform/ui/AccessKeys.h"
#include "reports/ReportDialogs.h"
#include "shell/MDIVekReg.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>

namespace vek::test {

namespace {

// The screen of the suite and the size its fonts are drawn at.
constexpr int kFitsScreenWidth = 1366;
constexpr int kFitsScreenHeight = 768;
constexpr int kFitsFontDpi = 144;
constexpr double kFitsDesktopPoints = 9.2;

// Whether `w` is a piece of another control (a combo's text box, a spin box's, a grid's editor, a
// tab bar's scroll buttons, a calendar's navigation), which that control lays out itself.
bool fitsIsPartOfAnother(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QScrollBar*>(p))
            return true;
    return qobject_cast<const QScrollBar*>(w) || qobject_cast<const QTabBar*>(w);
}

// A control that takes a value from the clerk on one line.
bool fitsIsInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w);
}

// The least room a push button's caption and icon need within its frame (the style's rule of the
// least button width aside).
QSize fitsCaptionRoom(const QPushButton* button)
{
    const QString caption = shownCaption(button->text());
    const int frame = 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    int width = button->fontMetrics().horizontalAdvance(caption) + frame;
    if (!button->icon().isNull())
        width += button->iconSize().width() + (caption.isEmpty() ? 0 : 4);
    return {width, button->fontMetrics().height() + frame};
}

// A label that shows a text of one line.
bool fitsIsOneLineLabel(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && !label->text().isEmpty() && !label->wordWrap() && !label->text().contains(u'\n');
}

QString fitsNameOf(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return QStringLiteral("label \"%1\"").arg(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("button \"%1\"").arg(button->text());
    return QString::fromLatin1(w->metaObject()->className());
}

QString fitsRect(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The rectangle of `w` on the screen.
QRect fitsOnScreen(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The part of `w` on the screen that its parents leave in view (a scrolled part cuts off what it
// scrolls out of view).
QRect fitsInView(const QWidget* w, const QWidget* window)
{
    QRect r = fitsOnScreen(w);
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r = r.intersected(fitsOnScreen(p));
    return r;
}

// Tells `fault` of the grid's headings and rows that are lower than their text: the headings'
// height is at least what their captions need, and each row shown at least the height of a line
// of the grid's font (a row the window hides, a pixel or two high, aside).
void fitsGridFaults(QTableView* grid, const std::function<void(const QString&)>& fault)
{
    const QHeaderView* heading = grid->horizontalHeader();
    if (heading->isVisible() && heading->height() < heading->sizeHint().height())
        fault(QStringLiteral("%1's headings are %2 px high, less than the %3 px of their captions")
                  .arg(fitsNameOf(grid))
                  .arg(heading->height())
                  .arg(heading->sizeHint().height()));
    const int line = grid->fontMetrics().height();
    const int rows = std::min(grid->model() ? grid->model()->rowCount() : 0, 20);
    int low = -1;
    for (int r = 0; r < rows && low < 0; ++r)
        if (!grid->isRowHidden(r) && grid->rowHeight(r) > 2 && grid->rowHeight(r) < line)
            low = r;
    const int standard = grid->verticalHeader()->defaultSectionSize();
    if (low >= 0 || standard < line)
        fault(QStringLiteral("%1's rows are %2 px high, less than the %3 px of a line")
                  .arg(fitsNameOf(grid))
                  .arg(low >= 0 ? grid->rowHeight(low) : standard)
                  .arg(line));
}

// What must lie in the area for the clerk to reach `w`: the widget itself, or the view of the
// scrolled body it stands in (the body scrolls it into view).
QRect fitsReach(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* scroll = qobject_cast<const QScrollArea*>(p))
            return fitsOnScreen(scroll->viewport());
    return fitsOnScreen(w);
}

// What is wrong with the window as it shows now: `seen` is the window the clerk sees (the window
// itself, the dialog or the work-area frame it is shown in), `area` the part of the screen it
// must keep within.
QStringList fitsFaults(QWidget* window, const QWidget* seen, const QRect& area)
{
    // As the clerk sees it: once the layouts the showing asked for are done.
    QApplication::processEvents();
    QStringList faults;
    const auto fault = [&](const QString& text) {
        if (!faults.contains(text))
            faults << text;
    };
    const QRect frame = seen->isWindow() ? seen->frameGeometry() : fitsOnScreen(seen);
    if (!area.contains(frame))
        fault(QStringLiteral("the window stands at %1, out of %2").arg(fitsRect(frame), fitsRect(area)));
    const double desktopPoints = QApplication::font().pointSizeF();
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(seen) || fitsIsPartOfAnother(w, window))
            continue;
        if (auto* grid = qobject_cast<QTableView*>(w))
            fitsGridFaults(grid, fault);
        const bool input = fitsIsInput(w);
        const bool label = fitsIsOneLineLabel(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        // A box of several lines shows one line at least (its scroll bars are the style's).
        if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
            controls << w;
            if (w->height() < box->fontMetrics().lineSpacing() + 2 * box->frameWidth())
                fault(
                    QStringLiteral("%1 is %2 px high, less than a line").arg(fitsNameOf(w)).arg(w->height()));
            continue;
        }
        if (!input && !label && !button)
            continue;
        controls << w;
        // The size the window asks for (a font given in pixels, in the points they make).
        const double points =
            w->font().pointSizeF() > 0 ? w->font().pointSizeF() : QFontInfo(w->font()).pointSizeF();
        if (points < desktopPoints - 0.01)
            fault(QStringLiteral("%1 in a font of %2 pt, smaller than the desktop's %3 pt")
                      .arg(fitsNameOf(w))
                      .arg(points)
                      .arg(desktopPoints));
        const QSize least = w->minimumSizeHint();
        if ((input || label) && (w->width() < least.width() || w->height() < least.height()))
            fault(QStringLiteral("%1 is %2x%3, less than the %4x%5 its text needs")
                      .arg(fitsNameOf(w))
                      .arg(w->width())
                      .arg(w->height())
                      .arg(least.width())
                      .arg(least.height()));
        if (auto* push = qobject_cast<QPushButton*>(w)) {
            const QSize room = fitsCaptionRoom(push);
            if (push->width() < room.width() || push->height() < room.height())
                fault(QStringLiteral("%1 is %2x%3, too small for its caption (%4x%5)")
                          .arg(fitsNameOf(w))
                          .arg(push->width())
                          .arg(push->height())
                          .arg(room.width())
                          .arg(room.height()));
            const QRect reach = fitsReach(w, window);
            if (!area.contains(reach) || !fitsOnScreen(window).contains(fitsOnScreen(w)))
                fault(QStringLiteral("%1 at %2, out of reach").arg(fitsNameOf(w), fitsRect(fitsOnScreen(w))));
        } else if (button && !button->icon().isNull() && button->text().isEmpty() &&
                   (button->width() < button->iconSize().width() ||
                    button->height() < button->iconSize().height())) {
            fault(QStringLiteral("%1 is smaller than its icon").arg(fitsNameOf(w)));
        }
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect a = fitsInView(controls.at(i), window);
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* b = controls.at(j);
            if (controls.at(i)->isAncestorOf(b) || b->isAncestorOf(controls.at(i)))
                continue;
            const QRect both = a.intersected(fitsInView(b, window));
            if (both.width() > 0 && both.height() > 0)
                fault(QStringLiteral("%1 and %2 overlap at %3")
                          .arg(fitsNameOf(controls.at(i)), fitsNameOf(b), fitsRect(both)));
        }
    }
    return faults;
}

// The faults of the window named `name` with each page of each of its tab widgets shown in turn;
// a fault seen on one page is told once.
QStringList fitsFaultsOnEveryPage(const QString& name, QWidget* window, const QWidget* seen,
                                  const QRect& area)
{
    QStringList seenBefore = fitsFaults(window, seen, area);
    QStringList faults;
    for (const QString& f : std::as_const(seenBefore))
        faults << name + QStringLiteral(": ") + f;
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            for (const QString& f : fitsFaults(window, seen, area)) {
                if (seenBefore.contains(f))
                    continue;
                seenBefore << f;
                faults << QStringLiteral("%1 (%2): %3").arg(name, tabs->tabText(i).remove(u'&'), f);
            }
        }
        tabs->setCurrentIndex(shown);
    }
    return faults;
}

// The window the clerk sees of `window`: the dialog or work-area frame it is shown in, or itself.
QWidget* fitsSeen(QWidget* window)
{
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
            return w;
    return window;
}

} // namespace

class TestEveryWindowFits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
    }

    void everyWindowFitsASmallScreenAtALargerFont();
};

void TestEveryWindowFits::initTestCase()
{
    // Qt's headless platform says so each time a window's least or largest size changes.
    static const QtMessageHandler shown = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains(QLatin1String("does not support propagateSizeHints")))
            shown(type, context, text);
    });
    // The suite's own screen: what it checks holds for this screen and these fonts.
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(screen->geometry().size(), QSize(kFitsScreenWidth, kFitsScreenHeight));
    QCOMPARE(screen->devicePixelRatio(), 1.0);
    QCOMPARE(screen->logicalDotsPerInchY(), double(kFitsFontDpi));
    // The desktop's font a fifth of a point above its standard 9 points, so that a window's font fixed
    // at a size of its own shows for what it is: texts about one and a half times as large as at
    // 96 dpi.
    QFont desktop = QApplication::font();
    QCOMPARE(desktop.pointSizeF(), 9.0);
    desktop.setPointSizeF(kFitsDesktopPoints);
    QApplication::setFont(desktop);
    QCOMPARE(QFontInfo(QApplication::font()).pixelSize(), 18);
}

// Every window the menus open (as they open it: in the work area, on its own or modally over the
// main window), the windows the menus do not name (modally), the About box, the pick list, the
// report dialogs with every row shown, the list of an applicant's applications and the sign-in
// windows.
void TestEveryWindowFits::everyWindowFitsASmallScreenAtALargerFont()
{
    const QStringList names = everyWindowName();
    Messages boxes;
    Dialogs dialogs;
    MDIVekReg main;
    main.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&main, kWaitMs));
    const QRect available = main.screen()->availableGeometry();
    QStringList faults;
    QStringList checked;

    // A modal window is looked at while it is up, then closed.
    const auto whileShown = [&](const QString& name) {
        dialogs.then([&, name](QDialog* d) {
            faults << fitsFaultsOnEveryPage(name, d, d, available);
            checked << name;
            return int(QDialog::Rejected);
        });
    };
    QHash<QString, MDIVekReg::OpenMode> modes;
    for (QAction* item : main.findChildren<QAction*>()) {
        const MDIVekReg::Target target = main.targetOf(item);
        if (!target.window.isEmpty())
            modes.insert(target.window.toLower(), target.mode);
    }
    for (const QString& name : names) {
        const MDIVekReg::OpenMode mode = modes.value(name.toLower(), MDIVekReg::OpenMode::Modal);
        if (mode == MDIVekReg::OpenMode::Modal) {
            whileShown(name);
            main.openWindow(name, mode);
            continue;
        }
        QWidget* w = main.openWindow(name, mode);
        QVERIFY2(w, qPrintable(name));
        QWidget* seen = fitsSeen(w);
        QRect area = available;
        if (qobject_cast<QMdiSubWindow*>(seen))
            area = area.intersected(fitsOnScreen(main.mdiArea->viewport()));
        faults << fitsFaultsOnEveryPage(name, w, seen, area);
        checked << name;
        seen->close();
    }

    whileShown(QStringLiteral("frmAbout"));
    main.menuItem(QStringLiteral("mnuVEKAbout"))->trigger();

    SetupLOV(QStringLiteral("SELECT vpRegNoId, vCtrName FROM regContractors"),
             QStringLiteral("Select the Contractor"), QStringLiteral("Ref.No."), QStringLiteral("Name"), 2000,
             3000, 2, 1);
    {
        frmLOV lov(&main);
        whileShown(QStringLiteral("frmLOV"));
        execDialog(&lov);
    }
    {
        frmMasterReport master(&main);
        whileShown(QStringLiteral("frmMasterReport"));
        execDialog(&master);
    }
    {
        frmMISReport mis(&main);
        for (QWidget* row : mis.fraRows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            row->show();
        whileShown(QStringLiteral("frmMISReport"));
        execDialog(&mis);
    }
    {
        frmContDetrpt reference(&main);
        whileShown(QStringLiteral("frmContDetrpt"));
        execDialog(&reference);
    }
    {
        frmMultiAppl others(&main);
        QVERIFY(others.load(0));
        whileShown(QStringLiteral("frmMultiAppl"));
        execDialog(&others);
    }
    // The sign-in windows stand on their own, before the main window.
    for (const auto& [name, dialog] :
         {std::pair<QString, std::shared_ptr<QDialog>>{QStringLiteral("SignInDialog"),
                                                       std::make_shared<access::SignInDialog>()},
          {QStringLiteral("FirstAdminDialog"), std::make_shared<access::FirstAdminDialog>()}}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), kWaitMs));
        faults << fitsFaultsOnEveryPage(name, dialog.get(), dialog.get(), available);
        checked << name;
        dialog->close();
    }
    for (const QString& f : std::as_const(faults))
        qInfo("%s", qPrintable(f));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, each told above").arg(faults.size())));
    // Every window the program registers, and the shared ones.
    QCOMPARE(checked.size(), names.size() + 8);
}

} // namespace vek::test

using vek::test::TestEveryWindowFits;
VEK_SCREEN_TEST_MAIN(TestEveryWindowFits, vek::test::kFitsScreenWidth, vek::test::kFitsScreenHeight,
                     vek::test::kFitsFontDpi)
#include "tst_everywindowfits.moc"
