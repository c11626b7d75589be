#include "FormFrame.h"
#include "AccessKeys.h"
#include "WindowStates.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

namespace vek {

QFont formFont(double points)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    return f;
}

int captionWidth(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const int probe = 1000;
    option.rect = QRect(0, 0, probe, button->height());
    const int frame =
        probe - button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    // "&x" shows x, "&&" shows &.
    const QString text = button->text();
    QString caption;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        caption += text.at(i);
    }
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    return button->fontMetrics().horizontalAdvance(caption) + 2 * margin + frame;
}

QIcon searchIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x20, 0x20, 0x60), 2));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        return QIcon(pixmap);
    }();
    return icon;
}

QIcon pickListIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        const QColor ink(0x20, 0x20, 0x60);
        // Three rows of a list, each with its mark.
        for (int row = 0; row < 3; ++row) {
            const int y = 3 + 5 * row;
            p.fillRect(QRect(1, y - 1, 3, 3), ink);
            p.fillRect(QRect(6, y, 9, 1), ink);
        }
        return QIcon(pixmap);
    }();
    return icon;
}

QLabel* makeHeading(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(formFont(14.25));
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
    label->setPalette(palette);
    return label;
}

namespace {

QFrame* raisedPanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

Qt::WindowFlags flagsOf(FormFrame::Style style)
{
    const Qt::WindowFlags chrome =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    switch (style) {
    case FormFrame::Style::Child:
        return Qt::Window | chrome;
    case FormFrame::Style::Dialog:
        return Qt::Dialog | chrome;
    case FormFrame::Style::FixedDialog:
        return Qt::Dialog | chrome | Qt::MSWindowsFixedSizeDialogHint;
    }
    return Qt::Window | chrome;
}

} // namespace

namespace {

// Save, New and Delete also answer the desktop's own keys (Ctrl+S, Ctrl+N, Delete) unless the
// window uses them already; the key acts as a click, so an unavailable button ignores it. A text box
// with the focus keeps Delete for its text (it overrides the shortcut), and so does a box of a list.
void addStandardShortcut(QWidget* window, QPushButton* button)
{
    QKeySequence key;
    if (button->objectName() == QLatin1String("cmdSave"))
        key = QKeySequence(QKeySequence::Save);
    else if (button->objectName() == QLatin1String("cmdNew"))
        key = QKeySequence(QKeySequence::New);
    else if (button->objectName() == QLatin1String("cmdDelete"))
        key = QKeySequence(Qt::Key_Delete);
    if (key.isEmpty())
        return;
    for (const QShortcut* s : window->findChildren<QShortcut*>())
        if (s->key() == key)
            return;
    auto* shortcut = new QShortcut(key, window);
    shortcut->setObjectName(button->objectName() + QLatin1String("Key"));
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible())
            button->click();
    });
}

} // namespace

FormFrame::FormFrame(QWidget* window, const QString& name, const QString& caption, Style style)
    : m_window(window), m_outer(new QVBoxLayout(window))
{
    m_window->setObjectName(name);
    m_window->setWindowTitle(caption);
    m_window->setWindowFlags(flagsOf(style));
    placer(); // every window opens within the area that shows it
    m_window->setFont(formFont());
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    // Each access key reaches one control of the window; the command buttons keep theirs.
    keepAccessKeysUnique(m_window);
}

void FormFrame::setOuterMargins(const QMargins& margins, int spacing)
{
    m_outer->setContentsMargins(margins);
    m_outer->setSpacing(spacing);
}

QLabel* FormFrame::addHeading(const QString& labelName, const QString& text, const QString& panelName)
{
    if (panelName.isEmpty()) {
        QLabel* label = makeHeading(labelName, text, m_window);
        m_outer->addWidget(label);
        return label;
    }
    m_headingPanel = raisedPanel(panelName, m_window);
    auto* inner = new QVBoxLayout(m_headingPanel);
    inner->setContentsMargins(4, 3, 4, 3);
    QLabel* label = makeHeading(labelName, text, m_headingPanel);
    inner->addWidget(label);
    m_outer->addWidget(m_headingPanel);
    return label;
}

QVBoxLayout* FormFrame::addBody(const QMargins& margins, int spacing)
{
    auto* body = new QVBoxLayout;
    body->setContentsMargins(margins);
    body->setSpacing(spacing);
    m_outer->addLayout(body, 1);
    return body;
}

QList<QPushButton*> FormFrame::addCommandBar(const QList<Command>& commands, const BarLook& look)
{
    m_look = look;
    m_bar = new QHBoxLayout;
    m_bar->setSpacing(4);
    if (!look.panelName.isEmpty()) {
        m_barPanel = raisedPanel(look.panelName, m_window);
        m_bar->setContentsMargins(look.margins);
        m_barPanel->setLayout(m_bar);
        m_outer->addWidget(m_barPanel);
    } else {
        m_bar->setContentsMargins(0, 0, 0, 0);
        m_outer->addLayout(m_bar);
    }
    if (look.centred) {
        m_bar->addStretch(1);
        m_bar->addStretch(1);
    } else if (look.trailing) {
        m_bar->addStretch(1);
    }
    QList<QPushButton*> buttons;
    for (const Command& c : commands)
        buttons << addCommand(c);
    return buttons;
}

void FormFrame::addCommandBar(const QList<Command>& commands, const BarLook& look,
                              std::initializer_list<QPushButton**> members)
{
    const QList<QPushButton*> buttons = addCommandBar(commands, look);
    int i = 0;
    for (QPushButton** member : members)
        *member = buttons.value(i++);
}

QPushButton* FormFrame::addCommand(const Command& command)
{
    auto* b = new QPushButton(command.text, m_barPanel ? static_cast<QWidget*>(m_barPanel) : m_window);
    b->setObjectName(command.name);
    b->setToolTip(command.toolTip);
    b->setAutoDefault(false);
    addStandardShortcut(m_window, b);
    // A button of its own width is as wide as its caption needs, at least the bar's smallest.
    if (!m_look.fillWidth)
        b->setMinimumWidth(std::max(m_look.minButton.width(), captionWidth(b)));
    else if (m_look.minButton.width() > 0)
        b->setMinimumWidth(m_look.minButton.width());
    if (m_look.minButton.height() > 0)
        b->setMinimumHeight(m_look.minButton.height());
    if (m_look.fillWidth)
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Centred buttons go between the two stretches.
    if (m_look.centred)
        m_bar->insertWidget(m_bar->count() - 1, b);
    else
        m_bar->addWidget(b);
    return b;
}

void FormFrame::setSizeTwips(int width, int height)
{
    setOuterSizeTwips(m_window, width, height);
}

void setOuterSizeTwips(QWidget* window, int width, int height)
{
    // The designer's size is the outer size; the system's frame takes about a caption's height.
    const QSize wanted(twips(width) - 6, twips(height) - 28);
    window->resize(wanted.expandedTo(window->minimumSizeHint()));
}

void FormFrame::setFixedSizeTwips(int width, int height)
{
    m_window->setFixedSize(twips(width, height));
}

void FormFrame::setMinMaxBoxes(bool shown)
{
    m_window->setWindowFlag(Qt::WindowMinMaxButtonsHint, shown);
}

void takeTitleBoxes(QWidget* host, const QWidget* window)
{
    const Qt::WindowFlags own = window->windowFlags();
    if (!own.testFlag(Qt::CustomizeWindowHint))
        return;
    const Qt::WindowFlags boxes = own & Qt::WindowMinMaxButtonsHint;
    Qt::WindowFlags flags = (host->windowFlags() & ~Qt::WindowMinMaxButtonsHint) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            boxes;
    if (flags != host->windowFlags())
        host->setWindowFlags(flags);
}

namespace {

// Keeps a window of fixed size at its own size: a work area that shows its windows maximised
// (after a maximised preview, say) maximises each window it activates, and this one goes back to
// normal at once, a work-area frame at its window's size and its own frame's.
class NormalStateKeeper : public QObject
{
public:
    explicit NormalStateKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("vekNormalStateKeeper"));
        window->installEventFilter(this);
        restoreLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window &&
            (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show))
            restoreLater();
        return false;
    }

private:
    void restoreLater()
    {
        if (!(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        QTimer::singleShot(0, this, [this] {
            if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
                m_window->setWindowState(m_window->windowState() &
                                         ~(Qt::WindowMaximized | Qt::WindowFullScreen));
            auto* sub = qobject_cast<QMdiSubWindow*>(m_window);
            if (!sub || !sub->widget() ||
                (sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                return;
            const QSize own = sub->widget()->size().grownBy(sub->contentsMargins());
            if (sub->minimumSize() != own || sub->maximumSize() != own)
                sub->setFixedSize(own);
        });
    }

    QWidget* m_window;
};

} // namespace

void keepNormalState(QWidget* window)
{
    // By name: the keeper has no meta-object of its own to be found by type.
    if (!window->findChild<QObject*>(QStringLiteral("vekNormalStateKeeper"), Qt::FindDirectChildrenOnly))
        new NormalStateKeeper(window);
}

// Applies a window's placement when it is first shown, to the window that hosts it.
class WindowPlacer : public QObject
{
public:
    explicit WindowPlacer(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool centred = false;
    bool movable = true;
    bool fixSize = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !m_placed) {
            m_placed = true;
            place(host());
        }
        return false;
    }

private:
    // The window the user sees: this one when it is a window, else the dialog or work-area
    // window it was put into.
    QWidget* host() const
    {
        QWidget* w = m_window;
        while (!w->isWindow() && !qobject_cast<QMdiSubWindow*>(w) && w->parentWidget())
            w = w->parentWidget();
        return w;
    }

    void place(QWidget* host) const
    {
        if (fixSize)
            m_window->setFixedSize(m_window->size());
        const bool fixed = m_window->minimumSize() == m_window->maximumSize();
        if (fixed)
            keepNormalState(host);
        // A frame shown maximised has the area's size, not its window's: the keeper fixes it once
        // it is back to normal.
        if (fixed && host != m_window && !(host->windowState() & Qt::WindowMaximized))
            host->setFixedSize(host->size().expandedTo(host->minimumSizeHint()));
        if (centred) {
            auto* sub = qobject_cast<QMdiSubWindow*>(host);
            if (sub && sub->mdiArea()) {
                QRect r = sub->geometry();
                r.moveCenter(sub->mdiArea()->viewport()->rect().center());
                sub->move(qMax(0, r.left()), qMax(0, r.top()));
            } else {
                centreOnScreen(host);
            }
        }
        keepWithinArea(host);
        if (!movable)
            vek::keepInPlace(host);
    }

    // Moves the window the user sees into the area that shows it (the work area, or the screen's
    // available area for a window without an owner), as far as its size allows: its top left
    // corner stays in view.
    static void keepWithinArea(QWidget* host)
    {
        QRect area;
        QRect r;
        auto* sub = qobject_cast<QMdiSubWindow*>(host);
        if (sub && sub->mdiArea()) {
            area = sub->mdiArea()->viewport()->rect();
            r = sub->geometry();
        } else if (host->isWindow() && !host->parentWidget()) {
            // A window with an owner stands where its owner places it (centred on it).
            QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
            if (!screen)
                return;
            area = screen->availableGeometry();
            r = host->frameGeometry();
        } else {
            return;
        }
        if (area.isEmpty())
            return;
        r.moveRight(std::min(r.right(), area.right()));
        r.moveBottom(std::min(r.bottom(), area.bottom()));
        r.moveLeft(std::max(r.left(), area.left()));
        r.moveTop(std::max(r.top(), area.top()));
        if (r.topLeft() != host->pos())
            host->move(r.topLeft());
    }

    QWidget* m_window;
    bool m_placed = false;
};

WindowPlacer* FormFrame::placer()
{
    if (!m_placer)
        m_placer = new WindowPlacer(m_window);
    return m_placer;
}

void FormFrame::fixSize()
{
    placer()->fixSize = true;
}

void FormFrame::centre()
{
    placer()->centred = true;
}

void FormFrame::keepInPlace()
{
    placer()->movable = false;
}

void centreOnScreen(QWidget* window)
{
    const QWidget* owner = window->parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    window->move(r.topLeft());
}

namespace {

// Moves its window back to where it stood when shown, after any move that is not its own. The
// place is that of the client area: a window manager that frames the window after it was shown
// moves the frame, not the client area. The place is the one the program gives the window as it
// shows it: where it stands at its show, or where the program itself moves it before the event loop
// next turns (a dialog is centred on its owner after its show). What the window system reports
// meanwhile is not the program's placing (a slow server may tell the window's place from before the
// program moved it) and is undone like any later move.
class PlaceKeeper : public QObject
{
public:
    explicit PlaceKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        // Kept from now when the window is being shown already.
        if (window->isVisible())
            beginPlacing();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            beginPlacing();
        } else if (event->type() == QEvent::Move && m_placing && !event->spontaneous()) {
            m_place = m_window->geometry().topLeft();
        } else if (event->type() == QEvent::Move && m_place && !m_restoring && m_window->isVisible() &&
                   m_window->geometry().topLeft() != *m_place) {
            QTimer::singleShot(0, this, [this] {
                m_restoring = true;
                m_window->move(m_window->pos() + (*m_place - m_window->geometry().topLeft()));
                m_restoring = false;
            });
        }
        return false;
    }

private:
    void beginPlacing()
    {
        m_place = m_window->geometry().topLeft();
        m_placing = true;
        QTimer::singleShot(0, this, [this] { m_placing = false; });
    }

    QWidget* m_window;
    std::optional<QPoint> m_place;
    bool m_placing = false;
    bool m_restoring = false;
};

} // namespace

void keepInPlace(QWidget* window)
{
    window->installEventFilter(new PlaceKeeper(window));
}

} // namespace vek
