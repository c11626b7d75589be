#include "OwnedWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace vek {

namespace {

// Marks a window made to belong to another by setWindowOwner: the windows an owner hands on.
constexpr char kOwnedProperty[] = "vekOwnedWindow";

constexpr Qt::WindowFlags kTitleBarHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                           Qt::WindowCloseButtonHint | Qt::FramelessWindowHint;

// Hands an owner's open windows on when the owner closes (see handOnOwnedWindows).
class OwnedWindowsHandOver : public QObject
{
public:
    static inline const QString kName = QStringLiteral("OwnedWindowsHandOver");

    explicit OwnedWindowsHandOver(QWidget* owner) : QObject(owner)
    {
        setObjectName(kName);
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window minimised is hidden by the window system (spontaneously): its windows go with it.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            handOver(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void handOver(QWidget* owner)
    {
        QWidget* heir = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
        for (QWidget* window : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!window->isWindow() || !window->isVisible() || !window->property(kOwnedProperty).toBool())
                continue;
            const bool maximised = window->isMaximized();
            // The new window is placed by its frame where the window manager had framed the old one:
            // placed by its client area, before the window manager frames it, it would stand a title
            // bar lower or higher.
            const QPoint frame = window->frameGeometry().topLeft();
            const QSize size = window->size();
            setWindowOwner(window, heir);
            if (maximised) {
                window->showMaximized();
            } else {
                window->resize(size);
                if (QWindow* handle = window->windowHandle())
                    handle->setFramePosition(frame);
                else
                    window->move(frame);
                window->show();
            }
        }
    }
};

// The window of the last input or activation (see workingWindow).
QPointer<QWidget>& lastWorkedIn()
{
    static QPointer<QWidget> window;
    return window;
}

// Follows the user's input and the window system's activations (see workingWindow).
class WorkingWindowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::WindowActivate:
            if (watched->isWidgetType())
                lastWorkedIn() = static_cast<QWidget*>(watched)->window();
            break;
        default:
            break;
        }
        return false;
    }
};

// Runs at the start of every application of the process, the command-line tools' (which have no
// windows, and a core application only) included: the watch is installed where there are windows.
void watchTheWorkingWindow()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app)
        app->installEventFilter(new WorkingWindowWatch(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTheWorkingWindow)

QWidget* workingWindow()
{
    QWidget* window = lastWorkedIn();
    // A popup stands for the window it pops up from; a window closed since, for its owner.
    while (window && (window->windowType() == Qt::Popup || !window->isVisible()))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window ? window : QApplication::activeWindow();
}

void setWindowOwner(QWidget* window, QWidget* owner, Qt::WindowFlags hints)
{
    hints &= ~Qt::WindowFlags(Qt::WindowType_Mask);
    if (!(hints & kTitleBarHints))
        hints |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint;
    // The X window system (ICCCM) keeps a window above its owner only when it names the owner in
    // WM_TRANSIENT_FOR, which Qt writes for a dialog, never for a plain window: a window that
    // belongs to another is a dialog with a plain window's boxes.
    const Qt::WindowType type = owner ? Qt::Dialog : Qt::Window;
    window->setProperty(kOwnedProperty, owner != nullptr);
    if (window->isWindow() && window->parentWidget() == owner && window->windowType() == type &&
        (window->windowFlags() & hints) == hints)
        return;
    window->setParent(owner, type | hints);
}

void setWindowOwner(QWidget* window, QWidget* owner)
{
    setWindowOwner(window, owner, window->windowFlags());
}

void handOnOwnedWindows(QWidget* owner)
{
    if (!owner->findChild<QObject*>(OwnedWindowsHandOver::kName, Qt::FindDirectChildrenOnly))
        new OwnedWindowsHandOver(owner);
}

} // namespace vek
