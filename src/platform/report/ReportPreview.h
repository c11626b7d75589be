#pragma once

#include "ReportDocument.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace vek::report {

class PageView;

// The preview window of a report: one page at a time, page navigation, zoom, print and save as
// PDF. It shows the pages as they were laid out when the report ran.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreview(const ReportDocument& document, QWidget* parent = nullptr);

    const ReportDocument& document() const { return m_document; }
    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; }     // 1.0 is the page's real size at 96 dpi

    // The zoom choices of cboZoom, in order.
    static QStringList zoomChoices();

public slots:
    void showPage(int index);
    void firstPage() { showPage(0); }
    void previousPage() { showPage(m_page - 1); }
    void nextPage() { showPage(m_page + 1); }
    void lastPage() { showPage(m_document.pageCount() - 1); }
    void setZoomChoice(int index);
    void printReport();
    void savePdf();

protected:
    // A fitting zoom (page width, whole page) follows the page's area: it is worked out again each
    // time the scroll area's viewport changes size, which it does once the layout has settled.
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    QToolBar* tbrPreview = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrevious = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSavePdf = nullptr;
    QAction* actClose = nullptr;
    QSpinBox* spnPage = nullptr;
    QLabel* lblPageCount = nullptr;
    QComboBox* cboZoom = nullptr;
    QScrollArea* scrPage = nullptr;

private:
    void updateZoom();
    // Works a fitting zoom out again and redraws the page when it changed.
    void refit();
    void updateState();

    ReportDocument m_document;
    PageView* m_view = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
};

} // namespace vek::report
