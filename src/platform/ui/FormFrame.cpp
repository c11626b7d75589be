#include "FormFrame.h"
#include "AccessKeys.h"
#include "WindowStates.h"

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <optional>

namespace vek {

QFont formFont(double points)
{
    const QFont desktop = QApplication::font();
    const double size = desktop.pointSizeF() > 0 ? desktop.pointSizeF() : QFontInfo(desktop).pointSizeF();
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(size * points / kFormPoints);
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
    const QString caption = shownCaption(button->text());
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    // An icon stands left of the caption, with a gap as wide as the style's.
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + (caption.isEmpty() ? 0 : 4);
    return button->fontMetrics().horizontalAdvance(caption) + icon + 2 * margin + frame;
}

void setButtonSize(QPushButton* button, const QSize& designed)
{
    const double scale = twipsScale(button->font());
    button->setFixedWidth(std::max(int(std::lround(designed.width() * scale)), captionWidth(button)));
    if (designed.height() > 0)
        button->setFixedHeight(
            std::max(int(std::lround(designed.height() * scale)), button->iconSize().height() + 4));
}

void setFieldWidthTwips(QWidget* field, int width)
{
    field->setFixedWidth(std::max(twips(width, field->font()), field->minimumSizeHint().width()));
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
        keepInView(m_barPanel);
    } else {
        m_bar->setContentsMargins(0, 0, 0, 0);
        m_outer->addLayout(m_bar);
        keepInView(m_bar);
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
    // A button is as wide as its caption needs, at least the bar's smallest in the proportion of
    // the window's font; one that shares the bar's width takes its share above that.
    const double scale = twipsScale(b->font());
    b->setMinimumWidth(std::max(int(std::lround(m_look.minButton.width() * scale)), captionWidth(b)));
    if (m_look.minButton.height() > 0)
        b->setMinimumHeight(int(std::lround(m_look.minButton.height() * scale)));
    // Buttons that share the bar's width take equal shares (their stretch), none below its least.
    if (m_look.fillWidth)
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Centred buttons go between the two stretches.
    if (m_look.centred)
        m_bar->insertWidget(m_bar->count() - 1, b);
    else
        m_bar->addWidget(b, m_look.fillWidth ? 1 : 0);
    return b;
}

void FormFrame::setSizeTwips(int width, int height)
{
    setOuterSizeTwips(m_window, width, height);
}

void setOuterSizeTwips(QWidget* window, int width, int height)
{
    // The designer's size is the outer size; the system's frame takes about a caption's height.
    const double scale = twipsScale(window->font());
    const QSize wanted(int(std::lround((twips(width) - 6) * scale)),
                       int(std::lround((twips(height) - 28) * scale)));
    window->resize(wanted.expandedTo(window->minimumSizeHint()));
}

void setClientSizeTwips(QWidget* window, int width, int height)
{
    window->resize(twips(width, height, window->font()).expandedTo(window->minimumSizeHint()));
}

void FormFrame::setClientSizeTwips(int width, int height)
{
    vek::setClientSizeTwips(m_window, width, height);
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

// Applies a window's placement when it is first shown, to the window that hosts it: centred when
// asked, then made to fit the area that shows it (smaller, its layout scrolling, when it is larger)
// and moved into it; not movable when asked.
class WindowPlacer : public QObject
{
public:
    explicit WindowPlacer(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("vekWindowPlacer"));
        window->installEventFilter(this);
    }

    bool centred = false;
    bool movable = true;

    // The part of the window's layout (the command bar's panel or its row) that stays in view when
    // the rest of the window scrolls.
    void keepInView(QObject* part) { m_keptInView = part; }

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

    void place(QWidget* host)
    {
        const bool fixed = m_window->minimumSize() == m_window->maximumSize();
        if (fixed)
            keepNormalState(host);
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
        showGridsWhole(host);
        fitWithinArea(host);
        if (!movable)
            vek::keepInPlace(host);
    }

    // Widens the window the user sees by what its widest-lacking grid needs to show every column
    // whole (its headings and values at the clerk's font): fitWithinArea then keeps it within its
    // area, where a grid still too wide scrolls sideways.
    void showGridsWhole(QWidget* host)
    {
        int lack = 0;
        for (QTableView* grid : m_window->findChildren<QTableView*>()) {
            bool inner = false;
            for (QWidget* p = grid->parentWidget(); p && p != m_window; p = p->parentWidget())
                inner = inner || qobject_cast<QAbstractItemView*>(p);
            if (inner || !grid->isVisibleTo(m_window))
                continue;
            int columns = 0;
            for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
                if (!grid->isColumnHidden(c))
                    columns += grid->columnWidth(c);
            lack = std::max(lack, columns - grid->viewport()->width());
        }
        if (lack > 0)
            host->resize(host->width() + lack, host->height());
    }

    // Where the window the user sees must keep: the work area of a work-area window, else the
    // available area of its screen (its owner's, when it has one).
    static QRect areaOf(const QWidget* host)
    {
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(host))
            return sub->mdiArea() ? sub->mdiArea()->viewport()->rect() : QRect();
        const QWidget* owner = host->parentWidget() ? host->parentWidget()->window() : nullptr;
        QScreen* screen = owner && owner->isVisible() ? owner->screen() : host->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }

    // The frame the system draws around a window: known once the window manager has framed it;
    // before, that of its owner (or of another window shown) stands for it.
    static QMargins frameOf(const QWidget* host)
    {
        if (qobject_cast<const QMdiSubWindow*>(host))
            return {};
        const auto margins = [](const QWidget* w) {
            const QRect frame = w->frameGeometry();
            const QRect client = w->geometry();
            return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
        };
        const QMargins own = margins(host);
        if (!own.isNull())
            return own;
        const QWidget* owner = host->parentWidget() ? host->parentWidget()->window() : nullptr;
        if (owner && owner->isVisible())
            return margins(owner);
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w != host && w->isVisible() && w->windowType() != Qt::Popup && !margins(w).isNull())
                return margins(w);
        return {};
    }

    // Makes the window the user sees no larger than its area (its layout scrolling when it needs
    // more) and moves it into the area, as far as its size allows: its top left corner in view.
    void fitWithinArea(QWidget* host)
    {
        const QRect area = areaOf(host);
        if (area.isEmpty())
            return;
        const QMargins frame = frameOf(host);
        const QSize room = area.size().shrunkBy(frame);
        if (host->width() > room.width() || host->height() > room.height()) {
            const QSize least = host->minimumSizeHint();
            if (least.width() > room.width() || least.height() > room.height())
                scrollTheLayout();
            // The window's least size now, and that of the dialog or frame it is shown in.
            for (QWidget* w = m_window; w; w = w == host ? nullptr : w->parentWidget()) {
                if (QLayout* layout = w->layout()) {
                    layout->invalidate();
                    layout->activate();
                }
                w->updateGeometry();
            }
            if (QLayout* layout = host->layout())
                layout->activate();
            host->resize(host->size().boundedTo(room).expandedTo(host->minimumSize()));
        }
        // Where it stands now, its frame included; it moves by as much as that must to be in the
        // area. A window of an owner that nothing placed yet stands centred on its owner first, as
        // the system would centre it (after this, when the window is shown).
        const QRect now =
            qobject_cast<QMdiSubWindow*>(host) ? host->geometry() : host->geometry().marginsAdded(frame);
        QRect r = now;
        const QWidget* owner = host->parentWidget() ? host->parentWidget()->window() : nullptr;
        if (host->isWindow() && owner && owner->isVisible() && !host->testAttribute(Qt::WA_Moved))
            r.moveCenter(owner->frameGeometry().center());
        r.moveRight(std::min(r.right(), area.right()));
        r.moveBottom(std::min(r.bottom(), area.bottom()));
        r.moveLeft(std::max(r.left(), area.left()));
        r.moveTop(std::max(r.top(), area.top()));
        if (r.topLeft() != now.topLeft())
            host->move(host->pos() + (r.topLeft() - now.topLeft()));
    }

    // Puts what the window's layout holds, but the part kept in view, into a scrolled area that
    // takes the layout's place above the kept part (the command bar, which comes last): the window
    // then needs no more room than the kept part and a few lines of the rest. What scrolls keeps its
    // order, its stretch and its tab order; once is enough.
    void scrollTheLayout()
    {
        auto* outer = qobject_cast<QBoxLayout*>(m_window->layout());
        if (!outer || m_scroll)
            return;
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("vekScrolledPart"));
        auto* inner = new QVBoxLayout;
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(outer->spacing());
        int keptAt = -1;
        for (int i = 0; i < outer->count();) {
            QLayoutItem* item = outer->itemAt(i);
            if ((m_keptInView && (item->widget() == m_keptInView || item->layout() == m_keptInView))) {
                keptAt = i++;
                continue;
            }
            const int stretch = outer->stretch(i);
            outer->takeAt(i);
            if (QLayout* l = item->layout()) {
                inner->addLayout(l, stretch);
            } else if (QWidget* w = item->widget()) {
                inner->addWidget(w, stretch, item->alignment());
                delete item;
            } else {
                inner->addItem(item);
                inner->setStretch(inner->count() - 1, stretch);
            }
        }
        content->setLayout(inner);
        m_scroll = new QScrollArea(m_window);
        m_scroll->setObjectName(QStringLiteral("vekScrolledArea"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setWidget(content);
        outer->insertWidget(keptAt < 0 ? outer->count() : 0, m_scroll, 1);
        m_scroll->show();
    }

    QWidget* m_window;
    QPointer<QObject> m_keptInView;
    QScrollArea* m_scroll = nullptr;
    bool m_placed = false;
};

WindowPlacer* FormFrame::placer()
{
    if (!m_placer)
        m_placer = new WindowPlacer(m_window);
    return m_placer;
}

void FormFrame::centre()
{
    placer()->centred = true;
}

void FormFrame::keepInView(QObject* part)
{
    placer()->keepInView(part);
}

void FormFrame::keepInPlace()
{
    placer()->movable = false;
}

void placeWithinArea(QWidget* window)
{
    // By name: the placer has no meta-object of its own to be found by type.
    if (!window->findChild<QObject*>(QStringLiteral("vekWindowPlacer"), Qt::FindDirectChildrenOnly))
        new WindowPlacer(window);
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
