#pragma once

// The one driver of windows in tests: a window driven headless through its controls, found by
// their object names, as a user drives it.

#include "TestSupport.h"

#include "platform/ui/FlexGrid.h"
#include "shell/WindowRegistry.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace vek::test {

// Opens, shows and activates the window registered under `name`, as the main window does; null
// when no window of that name and type is registered.
template <typename T> std::unique_ptr<T> openRegistered(const QString& name)
{
    std::unique_ptr<T> w;
    if (const WindowFactory factory = windowFactory(name))
        w.reset(qobject_cast<T*>(factory()));
    if (w) {
        w->show();
        w->activateWindow();
    }
    return w;
}

// Finds a window's controls by object name (a missing control stops the test with its name),
// clicks its buttons and reads their states.
class WindowDriver
{
public:
    explicit WindowDriver(QWidget* window = nullptr) : m_window(window) {}
    virtual ~WindowDriver() = default;

    void setWindow(QWidget* window) { m_window = window; }
    QWidget* window() const { return m_window; }

    template <typename T = QWidget> T* control(const QString& name) const
    {
        T* c = m_window ? m_window->findChild<T*>(name) : nullptr;
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    template <typename T = QWidget> T* control(const char* name) const
    {
        return control<T>(QLatin1String(name));
    }
    QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QAction* action(const QString& name) const { return m_window->findChild<QAction*>(name); }

    // A click as code gives it: the focus stays where it is.
    void click(const QString& name) { button(name)->click(); }
    void click(const char* name) { button(name)->click(); }
    // A click as the mouse gives it: the button takes the focus when the window lets it go.
    void mouseClick(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void mouseClick(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // '1' for each enabled control of `names`, '0' for each disabled one, in order.
    QString enabled(const QStringList& names) const
    {
        QString s;
        for (const QString& n : names)
            s += control(n)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // The states of the five command buttons New, Edit, Delete, Save and Cancel ("NEDSC").
    QString commandButtons() const
    {
        return enabled({QStringLiteral("cmdNew"), QStringLiteral("cmdEdit"), QStringLiteral("cmdDelete"),
                        QStringLiteral("cmdSave"), QStringLiteral("cmdCancel")});
    }
    // Whether the focus of the window is in the control or one of its children.
    bool focusIsIn(const QWidget* control) const
    {
        const QWidget* f = m_window->focusWidget();
        return f && (f == control || control->isAncestorOf(f));
    }
    // Replaces the text of a line edit by typing, key by key.
    void retype(const QString& name, const QString& text)
    {
        auto* e = control<QLineEdit>(name);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

private:
    QWidget* m_window;
};

// Acts on a button as a screen reader does, through the accessibility interface (its press or its
// toggle action), which reaches it past a modal box; returns once the act is over (the button up
// again).
inline void actThroughAccessibility(QAbstractButton* button,
                                    const QString& action = QAccessibleActionInterface::pressAction())
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    QVERIFY(face && face->actionInterface());
    face->actionInterface()->doAction(action);
    QTRY_VERIFY(!button->isDown());
}

// The push buttons shown with `window` whose caption does not fit inside the button's frame with
// the style's label margin on both sides, as "name: caption (needs n px, has m px)".
inline QStringList cutCaptions(QWidget* window)
{
    QStringList cut;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const int has = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
        QString shown = b->text();
        shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        const int needs = b->fontMetrics().horizontalAdvance(shown) +
                          2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, b);
        if (needs > has)
            cut << QStringLiteral("%1: %2 (needs %3 px, has %4 px)")
                       .arg(b->objectName(), b->text())
                       .arg(needs)
                       .arg(has);
    }
    return cut;
}

// A click of the mouse on a cell of a flex grid, as a clerk marks a cell.
inline void clickCell(FlexGrid* grid, int row, int col)
{
    grid->scrollTo(grid->indexOfCell(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->indexOfCell(row, col)).center());
}

// The first row below the headings of `grid` whose column `col` reads `text`; -1 when none does.
inline int rowWith(const FlexGrid* grid, int col, const QString& text)
{
    for (int r = grid->fixedRows(); r < grid->rows(); ++r)
        if (grid->textMatrix(r, col) == text)
            return r;
    return -1;
}

// Enters a cell of a flex grid as the user does and types into the editor laid over it.
inline void typeIntoCell(FlexGrid* grid, QLineEdit* editor, int row, int col, const QString& text)
{
    grid->setCurrentCell(row, col);
    QVERIFY(editor->isVisible());
    editor->setText(text);
}

// The index of the section of a date picker that shows `part` ('d', 'M' or 'y'); -1 when none does.
inline int dateSectionOf(const QDateEdit* picker, QChar part)
{
    int index = -1;
    QChar last;
    for (const QChar c : picker->displayFormat()) {
        if (c.isLetter() && c != last)
            ++index;
        if (c == part)
            return index;
        last = c.isLetter() ? c : QChar();
    }
    return -1;
}

// Selects the section of a date picker that shows `part` ('d', 'M' or 'y') as a user does, with a
// double-click on it; false when the picker shows no such section.
inline bool doubleClickDateSection(QDateEdit* picker, QChar part)
{
    auto* line = picker->findChild<QLineEdit*>();
    const int section = dateSectionOf(picker, part);
    if (!line || section < 0)
        return false;
    const QString text = line->text();
    int run = -1;
    int start = -1;
    for (int i = 0; i < text.size() && start < 0; ++i)
        if (text.at(i).isLetterOrNumber() && (i == 0 || !text.at(i - 1).isLetterOrNumber()) &&
            ++run == section)
            start = i;
    // A point whose nearest cursor position is just inside the section.
    for (int x = 0; start >= 0 && x < line->width(); ++x) {
        const QPoint at(x, line->height() / 2);
        if (line->cursorPositionAt(at) == start + 1) {
            QTest::mouseDClick(line, Qt::LeftButton, {}, at);
            return true;
        }
    }
    return false;
}

// Opens the calendar of a date picker as a click on its arrow does.
inline void openCalendar(QDateEdit* picker)
{
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, picker);
    QTest::mouseClick(picker, Qt::LeftButton, {}, arrow.center());
}

// The labels shown with `window` whose caption does not fit the room the layout gave them (in
// width, or in height for a label that wraps), as "name: caption (needs w x h px, has w x h px)";
// a label squeezed to nothing counts as cut.
inline QStringList cutLabels(QWidget* window)
{
    QStringList cut;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().trimmed().isEmpty() || !l->pixmap().isNull())
            continue;
        QString shown = l->text();
        shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        const QRect room = l->contentsRect();
        const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect needs = l->fontMetrics().boundingRect(
            QRect(0, 0, l->wordWrap() ? room.width() : 100000, 100000), flags, shown);
        if (needs.width() > room.width() || needs.height() > room.height())
            cut << QStringLiteral("%1: %2 (needs %3 x %4 px, has %5 x %6 px)")
                       .arg(l->objectName(), shown)
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    return cut;
}

// Keeps a picture of `window` for a person to look at, when VEK_SCREENSHOT_DIR names a folder:
// <name>.png as the window draws itself and, on a display with a window manager, <name>-screen.png
// as the screen shows it, frame and title bar included.
inline void shootWindow(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    const QString path = dir + QLatin1Char('/') + name;
    QVERIFY(QTest::qWaitForWindowExposed(window, kWaitMs));
    QCoreApplication::processEvents();
    window->grab().save(path + QStringLiteral(".png"));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The window manager frames the window (and draws its title bar) by itself.
        static_cast<void>(
            QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, kWaitMs));
        const QRect frame = window->frameGeometry();
        stillScreen(window->screen())
            .copy(frame.translated(-window->screen()->geometry().topLeft()))
            .save(path + QStringLiteral("-screen.png"));
    }
}

// The background a text box shows in the active and in an inactive window.
inline std::pair<QColor, QColor> boxBackground(const QLineEdit* box)
{
    return {box->palette().color(QPalette::Active, QPalette::Base),
            box->palette().color(QPalette::Inactive, QPalette::Base)};
}

// The shown columns of `grid` whose caption does not show whole inside the header's margins, as
// "grid caption: needs w x h px, has w x h px". A caption is measured as the header lays it out:
// on one line, or broken at blanks into lines of the column's width where the header asks for
// less than one line's width (DataGrid::setWrappedHeader).
inline QStringList cutHeaderCaptions(const QTableView* grid)
{
    QStringList cut;
    const QHeaderView* header = grid->horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
    const QFontMetrics metrics = header->fontMetrics();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        const int width = header->sectionSize(c);
        const QSize oneLine = metrics.size(Qt::TextSingleLine, caption);
        const bool wraps = header->sectionSizeHint(c) < oneLine.width() + 2 * margin;
        const QSize text =
            wraps ? metrics.boundingRect(QRect(0, 0, width - 2 * margin, 1000), Qt::TextWordWrap, caption)
                        .size()
                  : oneLine;
        const QSize needs = text + QSize(2 * margin, 2 * margin);
        if (needs.width() > width || needs.height() > header->height())
            cut << QStringLiteral("%1 %2: needs %3x%4 px, has %5x%6 px")
                       .arg(grid->objectName(), caption)
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(width)
                       .arg(header->height());
    }
    return cut;
}

} // namespace vek::test
