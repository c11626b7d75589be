/*
 * Shows HTML help pages in a single window and finds the page that belongs to a context id. The
 * path of the help file and a guarded pointer to the window are function statics that the help
 * functions share. showHelp checks the file, settles the owner, reuses or replaces the window,
 * then gives it the page that pageForContext looks up in the map. Ids sit on objects as a dynamic
 * property; showHelp does not read it, so its caller passes the id in.
 */
#include "HelpViewer.h"

#include "OwnedWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace vek {

namespace {

const char* const kContextProperty = "helpContextId";

QString& helpFilePath()
{
    static QString path;
    return path;
}

QPointer<HelpViewer>& viewer()
{
    // The window deletes itself after it is closed; QPointer then turns null, so showHelp builds a
    // new one instead of using a deleted object.
    static QPointer<HelpViewer> v;
    return v;
}

QHash<int, QString> readContextMap(const QString& folder)
{
    QHash<int, QString> map;
    QFile file(QDir(folder).filePath(QStringLiteral("contexts.map")));
    // Without a readable map the hash stays empty and every id leads to the contents page.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int id = parts.value(0).toInt(&ok);
        // A line without a number or a page is skipped, parts after the second are ignored, and
        // for a repeated id the later line wins.
        if (ok && parts.size() >= 2)
            map.insert(id, parts.at(1));
    }
    return map;
}

} // namespace

HelpViewer::HelpViewer(QWidget* parent) : QWidget(nullptr, Qt::Window)
{
    setWindowOwner(this, parent);
    setObjectName(QStringLiteral("HelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 560);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("cmdBack"));
    m_back->setText(tr("Back"));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("cmdForward"));
    m_forward->setText(tr("Forward"));
    m_forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_forward->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_home = new QToolButton(this);
    m_home->setObjectName(QStringLiteral("cmdContents"));
    m_home->setText(tr("Contents"));
    m_home->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    m_home->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_home);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QToolButton::clicked, this, [this] { showPage(help::pageForContext(0)); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    // The page is loaded by the time this signal comes, so the title read here is the new page's.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("Help") : title);
    });
}

QUrl HelpViewer::currentPage() const
{
    return m_browser->source();
}

void HelpViewer::showPage(const QUrl& page)
{
    m_browser->setSource(page);
}

namespace help {

void setHelpFile(const QString& path)
{
    helpFilePath() = path;
}

QString helpFile()
{
    return helpFilePath();
}

QUrl pageForContext(int contextId)
{
    const QFileInfo contents(helpFilePath());
    QUrl page = QUrl::fromLocalFile(contents.absoluteFilePath());
    if (contextId == 0)
        return page;
    const QString mapped = readContextMap(contents.absolutePath()).value(contextId);
    if (mapped.isEmpty())
        return page;
    // The closing slash makes the folder the base: from /help/ the entry a.html#top gives
    // /help/a.html#top, while from /help it would give /a.html#top. Parsing the entry as a URL
    // keeps #top an anchor.
    return QUrl::fromLocalFile(contents.absolutePath() + QLatin1Char('/')).resolved(QUrl(mapped));
}

bool showHelp(int contextId, QWidget* owner, QString* error)
{
    const QString file = helpFilePath();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        if (error)
            *error = QStringLiteral("Cannot open the help file %1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    // While a modal window is open, only its own windows take input: the viewer then belongs to it.
    if (QWidget* modal = QApplication::activeModalWidget())
        owner = modal;
    HelpViewer* v = viewer();
    // A viewer with another owner is replaced, which also drops its page history. The delete
    // clears the shared QPointer, but v is a plain copy and must be reset by hand.
    if (v && v->parentWidget() != owner) {
        delete v;
        v = nullptr;
    }
    if (!v) {
        v = new HelpViewer(owner);
        viewer() = v;
    }
    v->showPage(pageForContext(contextId));
    v->show();
    v->raise();
    v->activateWindow();
    return true;
}

HelpViewer* openViewer()
{
    return viewer();
}

// Climbs from the object through its parents to the first id other than 0: a box without an id in
// a frame with 10001 gives 10001. A null object gives 0, the contents page.
int contextIdOf(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant id = o->property(kContextProperty);
        if (id.isValid() && id.toInt() != 0)
            return id.toInt();
    }
    return 0;
}

void setContextId(QObject* object, int contextId)
{
    object->setProperty(kContextProperty, contextId);
}

} // namespace help

} // namespace vek
