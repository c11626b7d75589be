#include "crptVekReg.h"

#include "ReportOutput.h"
#include "ReportPreview.h"
#include "platform/ui/OwnedWindows.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace vek {

namespace {

crptVekReg::PreviewHost& previewHost()
{
    static crptVekReg::PreviewHost host;
    return host;
}

QMdiArea* mainWorkspace()
{
    QMdiArea* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(w);
        if (!window)
            continue;
        auto* area = qobject_cast<QMdiArea*>(window->centralWidget());
        if (!area)
            continue;
        if (window->objectName() == QLatin1String("MDIVekReg"))
            return area;
        if (!found)
            found = area;
    }
    return found;
}

// The holder of this thread's previews, innermost first.
thread_local HeldPreviews* t_held = nullptr;

// A preview that is not maximised takes most of the room it is shown in, so that a page reads
// at once.
QSize readablePreviewSize(const QSize& room)
{
    return QSize(room.width() * 9 / 10, room.height() * 9 / 10);
}

// Moves a work-area window that the area placed partly outside `room` (beside or below the windows
// already open there) back within it, so that the page it shows is seen whole in its width.
void keepWithin(QMdiSubWindow* sub, const QRect& room)
{
    const QRect g = sub->geometry();
    const int x = std::clamp(g.x(), room.left(), std::max(room.left(), room.right() + 1 - g.width()));
    const int y = std::clamp(g.y(), room.top(), std::max(room.top(), room.bottom() + 1 - g.height()));
    if (x != g.x() || y != g.y())
        sub->move(x, y);
}

// Shows a preview as a window of its own, owned by `owner` (modal to it when `modal`), in front of
// it with the focus. The window manager keeps an owned window above its owner.
void showPreviewOver(QWidget* preview, QWidget* owner, bool maximised, bool modal)
{
    setWindowOwner(preview, owner);
    if (modal)
        preview->setWindowModality(Qt::WindowModal);
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (maximised) {
        preview->showMaximized();
    } else {
        if (screen)
            preview->resize(readablePreviewSize(screen->availableGeometry().size()));
        preview->show();
    }
    preview->raise();
    preview->activateWindow();
}

// A window of its own other than the main window and its previews: a free-standing window that
// asks for a preview. The main window cannot come in front of it (it is owned by the main window,
// and the window manager keeps it above), so the preview is shown over it instead.
bool isFreeStanding(const QWidget* opener, const QMdiArea* area)
{
    return opener && opener->isWindow() && (!area || opener != area->window()) &&
           !qobject_cast<const report::ReportPreview*>(opener) && opener->windowType() != Qt::Popup;
}

void showPreview(QWidget* preview, bool maximised, QWidget* asking)
{
    if (t_held) {
        t_held->hold(preview, maximised, asking);
        return;
    }
    if (previewHost()) {
        previewHost()(preview, maximised);
        return;
    }
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // A modal window blocks the main window: the preview becomes a window of its own in front of
    // it, modal to it, so that its buttons answer at once.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        showPreviewOver(preview, modal, maximised, true);
        return;
    }
    // Closing the preview returns to the window that opened it.
    const QPointer<QWidget> opener = asking;
    QMdiArea* area = mainWorkspace();
    // A free-standing window gets its preview in front of it, owned by it; it stays usable
    // meanwhile, and its previews stay open when it closes, owned by the main window then.
    if (area && isFreeStanding(opener, area)) {
        handOnOwnedWindows(opener);
        showPreviewOver(preview, opener, maximised, false);
        return;
    }
    if (area) {
        const QPointer<QMdiSubWindow> openingChild = area->activeSubWindow();
        // A maximised preview maximises the window the work area activates after it: the window
        // that opened it comes back as it was.
        const bool childWasMaximised = openingChild && openingChild->isMaximized();
        QMdiSubWindow* sub = area->addSubWindow(preview);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(preview, &QObject::destroyed, area, [area, opener, openingChild, childWasMaximised] {
            if (opener && opener != area->window()) {
                opener->activateWindow();
                opener->raise();
            } else if (openingChild) {
                area->setActiveSubWindow(openingChild);
                if (!childWasMaximised && openingChild->isMaximized())
                    openingChild->showNormal();
            }
        });
        sub->setWindowTitle(preview->windowTitle());
        if (maximised) {
            sub->showMaximized();
        } else {
            sub->resize(readablePreviewSize(area->viewport()->size()));
            sub->show();
            keepWithin(sub, area->viewport()->rect());
        }
        area->setActiveSubWindow(sub);
        area->window()->raise();
        area->window()->activateWindow();
        return;
    }
    if (maximised) {
        preview->showMaximized();
    } else {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            preview->resize(readablePreviewSize(screen->availableGeometry().size()));
        preview->show();
    }
}

} // namespace

HeldPreviews::HeldPreviews() : m_outer(t_held)
{
    t_held = this;
}

HeldPreviews::~HeldPreviews()
{
    if (t_held == this)
        t_held = m_outer;
    for (const Held& held : std::as_const(m_previews))
        delete held.preview.data();
}

void HeldPreviews::hold(QWidget* preview, bool maximised, QWidget* asking)
{
    m_previews.append({preview, maximised, asking});
}

void HeldPreviews::release()
{
    if (t_held == this)
        t_held = m_outer;
    const auto previews = std::exchange(m_previews, {});
    for (const Held& held : previews)
        if (held.preview)
            showPreview(held.preview, held.maximised, held.asking);
}

crptVekReg::crptVekReg(Connection& connection, QObject* parent) : QObject(parent), m_connection(connection) {}

void crptVekReg::ResetReport()
{
    clearRequest();
}

void crptVekReg::clearRequest()
{
    ReportFile.clear();
    ReportDestination = Window;
    ReportWindowState = 0;
    ReportQueryVariant.clear();
    PageNumberOffset = 0;
    ReportConnect.clear();
    StartFlag = ReportFlag = ReportRefreshFlag = false;
    WindowOptionA = WindowOptionB = WindowOptionC = WindowOptionD = WindowOptionE = false;
    m_formulas.clear();
    m_selection.clear();
}

bool crptVekReg::request(report::ReportRequest* request, QString* error) const
{
    request->templateName = ReportFile;
    request->selection = m_selection;
    request->queryVariant = ReportQueryVariant;
    request->pageNumberOffset = PageNumberOffset;
    request->formulas.clear();
    for (auto it = m_formulas.constBegin(); it != m_formulas.constEnd(); ++it) {
        if (it.value().trimmed().isEmpty())
            continue;
        QString name;
        QString value;
        if (!report::parseFormulaText(it.value(), &name, &value, error))
            return false;
        request->formulas.append({name, value});
    }
    return true;
}

bool crptVekReg::RunReport(DbError* error)
{
    m_lastError = DbError();
    report::ReportRequest req;
    QString message;
    const int destination = ReportDestination;
    const bool maximised = ReportWindowState == 2;
    bool ok = request(&req, &message);
    if (!ok)
        m_lastError = DbError::make(DbErrorKind::Invalid, message);
    if (ok && (destination < Window || destination > Email)) {
        ok = false;
        m_lastError = DbError::make(DbErrorKind::Invalid,
                                    QStringLiteral("%1 is not a report destination.").arg(destination));
    }
    clearRequest();
    report::ReportDocument document;
    if (ok) {
        WaitCursor wait;
        ok = report::runReport(m_connection, req, &document, &m_lastError);
    }
    if (!ok) {
        m_pageCount = 0;
        m_document = report::ReportDocument();
        return setError(error, m_lastError);
    }
    m_document = document;
    m_pageCount = document.pageCount();

    QWidget* parent = workingWindow();
    switch (destination) {
    case Window:
        showPreview(new report::ReportPreview(document), maximised, parent);
        break;
    case Printer:
        ok = report::printReport(document, parent, &message);
        break;
    case File:
        ok = report::saveReportAs(document, parent, false, &message);
        break;
    case Email:
        ok = report::emailReport(document, parent, &message);
        break;
    default:
        break;
    }
    if (!ok) {
        m_lastError = DbError::make(DbErrorKind::Other, message);
        return setError(error, m_lastError);
    }
    return true;
}

void crptVekReg::setPreviewHost(PreviewHost host)
{
    previewHost() = std::move(host);
}

} // namespace vek
