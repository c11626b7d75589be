#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace vek {

// The program's help: HTML pages in one folder. The help file is the contents page; a file
// "contexts.map" beside it names, per line, a context id and the page (with an optional
// anchor) that the id opens, e.g. "10001 index.html#contents". F1 and the Help menu open the
// viewer at the page of a context id; id 0 and ids the map does not name open the contents page.
class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    // A window of its own that belongs to `parent` (setWindowOwner), or to nobody.
    explicit HelpViewer(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    // The page shown now.
    QUrl currentPage() const;
    void showPage(const QUrl& page);

private:
    QTextBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
    QToolButton* m_home;
};

namespace help {

// The help file that F1 opens (the program sets it once at start-up; its existence is checked
// only when help is asked for).
void setHelpFile(const QString& path);
QString helpFile();

// The page a context id opens: the map's page, else the contents page.
QUrl pageForContext(int contextId);

// Opens the viewer (one window, reused) at the page of `contextId`, owned by `owner`. False, with
// the reason, when the help file cannot be shown.
bool showHelp(int contextId = 0, QWidget* owner = nullptr, QString* error = nullptr);

// The viewer while it is open, else nullptr.
HelpViewer* openViewer();

// The help context id of a widget: its own, else its nearest parent's ("helpContextId" property).
int contextIdOf(const QObject* object);
void setContextId(QObject* object, int contextId);

} // namespace help

} // namespace vek
