/*
 * Shows a laid-out report one page at a time in a scroll area under a toolbar. The toolbar's page
 * actions, the page box and the zoom list all end in showPage(), which draws the page at the
 * current zoom into an image that PageView then paints. A change of zoom choice, or of the area's
 * size while a fitting zoom is chosen, first goes through updateZoom(). Printing and saving are
 * handed to the functions of ReportOutput.h, and their errors are shown in a box.
 */
#include "ReportPreview.h"

#include "ReportOutput.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace vek::report {

namespace {
constexpr double kScreenDpi = 96.0;
constexpr int kPageGap = 16;
// The steps follow the two fitting choices in cboZoom, so entry i here is choice i + kFirstStep:
// choice 4 is 1.0, listed as 100%. zoomChoices() builds its texts from this array and must keep
// the two fitting entries first.
const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
constexpr int kFitWidth = 0;
constexpr int kWholePage = 1;
constexpr int kFirstStep = 2;
} // namespace

// Paints one page on a grey ground, drawn once per page and zoom.
class PageView : public QWidget
{
public:
    // paintEvent() fills the whole widget, so Qt need not clear the background before it.
    explicit PageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    // Draws the page in device pixels, so it stays sharp on a scaled screen. A4 at zoom 1.0 and
    // ratio 1 gives 794 x 1123 pixels; ratio 2 doubles the resolution but not the size on screen.
    void setPage(const ReportDocument& document, int index, double zoom)
    {
        const double ratio = devicePixelRatioF();
        const double dpi = kScreenDpi * zoom * ratio;
        const QSizeF mm = document.pageSizeMm();
        QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
        // Text sized in points is scaled by the resolution of the image it is painted on, so the
        // image must carry the dpi used for its pixel size.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            document.paintPage(&painter, index, dpi / 25.4);
        }
        // Set after painting: a painter on an image that has a ratio already scales by it, and dpi
        // / 25.4 contains the ratio too, so the page would be enlarged twice.
        image.setDevicePixelRatio(ratio);
        m_image = image;
        const QSize logical = (QSizeF(image.size()) / ratio).toSize();
        // The scroll area takes its scroll range from this fixed size, which is the page plus the
        // grey gap on all four sides.
        setFixedSize(logical + QSize(2 * kPageGap, 2 * kPageGap));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const QSize logical = (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
        const QRect page(QPoint(kPageGap, kPageGap), logical);
        p.fillRect(page.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.drawImage(page.topLeft(), m_image);
    }

private:
    QImage m_image;
};

namespace {

// A printer for the Print button where the desktop theme offers none.
QIcon printerIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 3.5, 13, 10)); // paper going in
    p.setBrush(QColor(0x6a, 0x7f, 0x9f));
    p.drawRoundedRect(QRectF(3.5, 12.5, 25, 11), 2, 2); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 20.5, 13, 9)); // paper coming out
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.drawLine(QPointF(12, 24), QPointF(20, 24));
    p.drawLine(QPointF(12, 26.5), QPointF(20, 26.5));
    return QIcon(pixmap);
}

} // namespace

QStringList ReportPreview::zoomChoices()
{
    QStringList choices = {QStringLiteral("Page Width"), QStringLiteral("Whole Page")};
    for (double step : kZoomSteps)
        choices << QStringLiteral("%1%").arg(qRound(step * 100));
    return choices;
}

// The widgets are filled before the signals are connected. Setting the range of spnPage moves its
// value from 0 to 1 and filling cboZoom selects its first entry; connected earlier, these would
// reach showPage() while m_view is still null.
ReportPreview::ReportPreview(const ReportDocument& document, QWidget* parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(document.title());

    tbrPreview = new QToolBar(this);
    tbrPreview->setObjectName(QStringLiteral("tbrPreview"));
    tbrPreview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto action = [this](const char* name, const QString& text, QStyle::StandardPixmap icon,
                         const QKeySequence& key) {
        QAction* a = tbrPreview->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        const QString plain = QString(text).remove(QLatin1Char('&'));
        // A standard key can have no binding on a platform; the tooltip then leaves out the
        // brackets.
        a->setToolTip(key.isEmpty()
                          ? plain
                          : QStringLiteral("%1 (%2)").arg(plain, key.toString(QKeySequence::NativeText)));
        return a;
    };
    actPrint = action("actPrint", QStringLiteral("Print"), QStyle::SP_DialogSaveButton, QKeySequence::Print);
    // Replaces the stand-by icon given above with the theme's printer, or the drawn one where the
    // theme has none.
    actPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), printerIcon()));
    actSavePdf =
        action("actSavePdf", QStringLiteral("Save as PDF"), QStyle::SP_DriveFDIcon, QKeySequence::Save);
    tbrPreview->addSeparator();
    actFirst = action("actFirst", QStringLiteral("First"), QStyle::SP_MediaSkipBackward,
                      QKeySequence(Qt::CTRL | Qt::Key_Home));
    actPrevious = action("actPrevious", QStringLiteral("Previous"), QStyle::SP_MediaSeekBackward,
                         QKeySequence(Qt::Key_PageUp));
    spnPage = new QSpinBox(this);
    spnPage->setObjectName(QStringLiteral("spnPage"));
    // A report without pages still gets a valid range, 1 to 1.
    spnPage->setRange(1, std::max(1, m_document.pageCount()));
    spnPage->setToolTip(QStringLiteral("Page"));
    tbrPreview->addWidget(spnPage);
    lblPageCount = new QLabel(this);
    lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    lblPageCount->setText(QStringLiteral(" of %1 ").arg(m_document.pageCount()));
    tbrPreview->addWidget(lblPageCount);
    actNext = action("actNext", QStringLiteral("Next"), QStyle::SP_MediaSeekForward,
                     QKeySequence(Qt::Key_PageDown));
    actLast = action("actLast", QStringLiteral("Last"), QStyle::SP_MediaSkipForward,
                     QKeySequence(Qt::CTRL | Qt::Key_End));
    tbrPreview->addSeparator();
    cboZoom = new QComboBox(this);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    cboZoom->addItems(zoomChoices());
    cboZoom->setToolTip(QStringLiteral("Zoom"));
    tbrPreview->addWidget(cboZoom);
    tbrPreview->addSeparator();
    // Close answers Esc and Ctrl+W as well as its access key (the button shows "&Close").
    actClose = action("actClose", QStringLiteral("&Close"), QStyle::SP_DialogCloseButton,
                      QKeySequence(Qt::Key_Escape));
    // Replaces the single shortcut set by action().
    actClose->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    // A tool button shows the icon text, which Qt derives from the text without its ampersand
    // unless it is set. Setting it keeps the access key.
    actClose->setIconText(actClose->text());

    m_view = new PageView(this);
    scrPage = new QScrollArea(this);
    scrPage->setObjectName(QStringLiteral("scrPage"));
    scrPage->setWidget(m_view);
    scrPage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scrPage->setBackgroundRole(QPalette::Dark);
    scrPage->viewport()->installEventFilter(this);
    // The page takes the focus when the preview comes up, so its keys (Esc, the page keys) answer.
    scrPage->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(scrPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbrPreview);
    layout->addWidget(scrPage, 1);

    connect(actFirst, &QAction::triggered, this, &ReportPreview::firstPage);
    connect(actPrevious, &QAction::triggered, this, &ReportPreview::previousPage);
    connect(actNext, &QAction::triggered, this, &ReportPreview::nextPage);
    connect(actLast, &QAction::triggered, this, &ReportPreview::lastPage);
    connect(actPrint, &QAction::triggered, this, &ReportPreview::printReport);
    connect(actSavePdf, &QAction::triggered, this, &ReportPreview::savePdf);
    connect(actClose, &QAction::triggered, this, [this] {
        // Inside the main window the preview lives in a sub-window, which closes with it.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
    connect(spnPage, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(cboZoom, &QComboBox::currentIndexChanged, this, &ReportPreview::setZoomChoice);

    resize(900, 1000);
    cboZoom->setCurrentIndex(kFitWidth);
    // Called directly because cboZoom already stands at kFitWidth, so the line above emits no
    // signal. This draws the first page.
    setZoomChoice(kFitWidth);
}

// Takes a 0-based index and clamps it, so previousPage() on the first page and nextPage() on the
// last stay where they are. The page is drawn even when the index is unchanged, since the zoom may
// have changed; the view then keeps its scroll position.
void ReportPreview::showPage(int index)
{
    if (m_document.pageCount() == 0)
        return;
    index = std::clamp(index, 0, m_document.pageCount() - 1);
    const bool changed = index != m_page;
    m_page = index;
    m_view->setPage(m_document, m_page, m_zoom);
    if (changed)
        scrPage->verticalScrollBar()->setValue(0);
    updateState();
}

void ReportPreview::setZoomChoice(int index)
{
    if (index < 0)
        return;
    updateZoom();
    showPage(m_page);
}

// Reads the choice from cboZoom, which must already stand at the new entry. It sets m_zoom without
// drawing; the callers call showPage().
void ReportPreview::updateZoom()
{
    const int choice = cboZoom->currentIndex();
    const QSizeF mm = m_document.pageSizeMm().isValid() ? m_document.pageSizeMm() : QSizeF(210, 297);
    const double pageW = mm.width() / 25.4 * kScreenDpi;
    const double pageH = mm.height() / 25.4 * kScreenDpi;
    // The area without scroll bars, so that the zoom does not depend on which bars show now.
    const QSize area = scrPage->maximumViewportSize();
    // Four pixels more than the gaps are held back, so rounding the page size does not bring up a
    // horizontal scroll bar.
    const QSize avail = area - QSize(2 * kPageGap + 4, 2 * kPageGap + 4);
    if (choice == kFitWidth) {
        // With an area 900 wide, A4 (793.7 pixels at 96 dpi) gets 864 / 793.7 = 1.09. The page is
        // then about 1254 pixels high with its gaps; if that exceeds the area, a 16 pixel scroll
        // bar lowers the zoom to 848 / 793.7 = 1.07.
        double zoom = avail.width() / pageW;
        // A page taller than the area brings the vertical scroll bar, which takes its width.
        if (pageH * zoom + 2 * kPageGap > area.height())
            zoom = (avail.width() - scrPage->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                  scrPage->verticalScrollBar())) /
                   pageW;
        m_zoom = std::clamp(zoom, 0.25, 4.0);
    } else if (choice == kWholePage) {
        m_zoom = std::clamp(std::min(avail.width() / pageW, avail.height() / pageH), 0.2, 4.0);
    } else {
        m_zoom = kZoomSteps[std::clamp(choice - kFirstStep, 0, int(std::size(kZoomSteps)) - 1)];
    }
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (scrPage && watched == scrPage->viewport() && event->type() == QEvent::Resize)
        refit();
    // The event is passed on, as the scroll area has to handle the resize itself.
    return QWidget::eventFilter(watched, event);
}

void ReportPreview::refit()
{
    const int choice = cboZoom ? cboZoom->currentIndex() : -1;
    if (choice != kFitWidth && choice != kWholePage)
        return;
    const double before = m_zoom;
    updateZoom();
    // Drawing resizes the page, which can show or hide a scroll bar and so resize the viewport
    // again. Skipping an unchanged zoom ends that round.
    if (std::abs(before - m_zoom) > 0.001)
        showPage(m_page);
}

void ReportPreview::updateState()
{
    const int count = m_document.pageCount();
    actFirst->setEnabled(m_page > 0);
    actPrevious->setEnabled(m_page > 0);
    actNext->setEnabled(m_page < count - 1);
    actLast->setEnabled(m_page < count - 1);
    // Without the blocker, setting the page number would call showPage() again and draw the page
    // twice.
    const QSignalBlocker block(spnPage);
    spnPage->setValue(m_page + 1);
}

void ReportPreview::printReport()
{
    QString error;
    // The qualified name is needed because this method hides the free function of the same name.
    if (!vek::report::printReport(m_document, this, &error))
        MsgBox(error, vb::Critical);
}

void ReportPreview::savePdf()
{
    QString error;
    if (!saveReportAs(m_document, this, true, &error))
        MsgBox(error, vb::Critical);
}

} // namespace vek::report
