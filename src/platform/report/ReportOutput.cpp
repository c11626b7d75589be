#include "ReportOutput.h"

#include "PrintSystem.h"
#include "platform/sys/DatabaseFiles.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vek::report {

namespace {

MailLauncher& mailLauncher()
{
    static MailLauncher launcher;
    return launcher;
}

// The folder the save dialogs start in: where the last report was saved, else the documents.
QString& reportFolder()
{
    static QString folder;
    return folder;
}

// Where a report the user is to attach by hand is kept: the folder of the last report saved, else
// the user's documents.
QString lastingFolder()
{
    const QString last = reportFolder();
    if (!last.isEmpty() && !isInEmbeddedDatabaseFolder(QDir(last).filePath(QStringLiteral("x"))))
        return last;
    return documentsFolder();
}

// Moves the file `path` into `folder` as `name`.pdf, or `name`-2.pdf and so on where that is taken;
// returns its new path, or nothing with the reason (the file left where it was).
QString keepIn(const QString& path, const QString& folder, const QString& name, QString* why)
{
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("the folder cannot be made.");
        return {};
    }
    for (int n = 1; n < 1000; ++n) {
        const QString target = QDir(folder).filePath(n == 1 ? name + QStringLiteral(".pdf")
                                                            : QStringLiteral("%1-%2.pdf").arg(name).arg(n));
        if (QFileInfo::exists(target))
            continue;
        QFile file(path);
        if (file.rename(target))
            return target;
        *why = file.errorString();
        return {};
    }
    *why = QStringLiteral("every name for it is taken.");
    return {};
}

// A name for a new file `name` + `ending` in `folder` that no file has: the name itself, else
// `name`-2 and so on; empty when every one is taken.
QString freeName(const QString& folder, const QString& name, const QString& ending)
{
    for (int n = 1; n < 1000; ++n) {
        const QString target =
            QDir(folder).filePath((n == 1 ? name : QStringLiteral("%1-%2").arg(name).arg(n)) + ending);
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
            return target;
    }
    return {};
}

// Makes `folder` a private folder of this user's (mode 0700) where it is not one yet: a folder of
// another owner, or a link, is refused.
bool makePrivateFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat made = {};
    if (::lstat(path.constData(), &made) != 0 || !S_ISDIR(made.st_mode) || made.st_uid != ::geteuid())
        return false;
    return (made.st_mode & 0077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

// Removes the files of the folder of mailed reports that are older than kMailedReportDays.
void clearOldMailedReports(const QString& folder)
{
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-kMailedReportDays);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files)
        if (file.lastModified() < oldest)
            QFile::remove(file.absoluteFilePath());
}

// Where the opener of the mail program of the report `pdfPath` leaves its exit status when it ends.
QString endOfHandOff(const QString& pdfPath)
{
    return pdfPath + QStringLiteral(".ended");
}

// Moves the report `pdfPath` that no mail program took where the clerk keeps files, named `name`.pdf
// or another free name, and tells the clerk where it went. False with `error` when it cannot be
// kept there (it stays where it was); `error` null tells that in a box too.
bool keepForTheClerk(const QString& pdfPath, const QString& name, QString* error)
{
    const QString lasting = lastingFolder();
    QString why;
    const QString kept = keepIn(pdfPath, lasting, name, &why);
    if (kept.isEmpty()) {
        const QString text = texts::kEmailNotSaved.arg(QDir::toNativeSeparators(lasting), why);
        if (error)
            *error = text;
        else
            MsgBox(text, vb::Critical);
        return false;
    }
    MsgBox(texts::kEmailSavedAs.arg(QDir::toNativeSeparators(kept)), vb::Information);
    return true;
}

// The hand-offs to xdg-email whose opener has not ended: each is known by its report, and ends
// when the opener's exit status appears beside it (see startXdgEmail). The folder of mailed
// reports is watched for it; where it cannot be watched, it is looked at every second.
class MailHandOffs
{
public:
    static MailHandOffs& instance()
    {
        static MailHandOffs handOffs;
        return handOffs;
    }

    void watch(const QString& pdfPath)
    {
        if (!m_watcher) {
            m_watcher = new QFileSystemWatcher(QCoreApplication::instance());
            QObject::connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_watcher, [this] { look(); });
            m_poll = new QTimer(m_watcher);
            m_poll->setInterval(1000);
            QObject::connect(m_poll, &QTimer::timeout, m_watcher, [this] { look(); });
        }
        const QString folder = QFileInfo(pdfPath).absolutePath();
        if (!m_watcher->directories().contains(folder) && !m_watcher->addPath(folder))
            m_poll->start();
        m_running << pdfPath;
        // An opener that ended before the folder was watched.
        QTimer::singleShot(0, m_watcher, [this] { look(); });
    }

    int running() const { return int(m_running.size()); }

private:
    // Ends the hand-offs whose opener has ended: one that failed leaves its report to the clerk.
    void look()
    {
        QStringList failed;
        for (qsizetype i = m_running.size() - 1; i >= 0; --i) {
            const QString pdfPath = m_running.at(i);
            QFile ended(endOfHandOff(pdfPath));
            if (!ended.open(QIODevice::ReadOnly))
                continue;
            bool ok = false;
            const int status = ended.readAll().trimmed().toInt(&ok);
            ended.close();
            ended.remove();
            m_running.removeAt(i);
            if (!ok || status != 0)
                failed << pdfPath;
        }
        if (m_running.isEmpty() && m_poll)
            m_poll->stop();
        for (const QString& pdfPath : std::as_const(failed))
            keepForTheClerk(pdfPath, QFileInfo(pdfPath).completeBaseName(), nullptr);
    }

    QPointer<QFileSystemWatcher> m_watcher;
    QPointer<QTimer> m_poll;
    QStringList m_running;
};

// Hands the PDF to the desktop's mail program through xdg-email, started apart from this program
// (in a session of its own, not its child), so that the program's exit ends neither it nor the
// mail program it opens. A shell waits for xdg-email and writes its exit status beside the PDF
// (endOfHandOff) when it ends, however late; MailHandOffs watches for it. False when xdg-email is
// missing or cannot be started.
bool startXdgEmail(const QString& pdfPath, const QString& subject)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return false;
    // The status is written under another name first and then renamed, so that it is whole when
    // it appears.
    static const QString kWaitForTheOpener = QStringLiteral(
        "ended=$1; shift; \"$@\"; status=$?; echo \"$status\" > \"$ended.part\"; mv -f \"$ended.part\" "
        "\"$ended\"");
    QProcess opener;
    opener.setProgram(QStringLiteral("/bin/sh"));
    opener.setArguments({QStringLiteral("-c"), kWaitForTheOpener, QStringLiteral("vek-mail"),
                         endOfHandOff(pdfPath), program, QStringLiteral("--subject"), subject,
                         QStringLiteral("--attach"), pdfPath});
    opener.setStandardInputFile(QProcess::nullDevice());
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
    if (!opener.startDetached())
        return false;
    MailHandOffs::instance().watch(pdfPath);
    return true;
}

// Why the report was not printed, in words, with the print system's own reason where it gave one.
QString notPrinted(const PrintState& state, const QString& printerName)
{
    const QString name = printerCaption(printerName);
    QString text;
    switch (state.kind) {
    case PrintState::NoPrinter:
        text = texts::kNoPrinter;
        break;
    case PrintState::NotRunning:
        text = texts::kServiceNotRunning;
        break;
    case PrintState::NoAnswer:
        text = texts::kServiceNoAnswer;
        break;
    case PrintState::Gone:
        text = texts::kPrinterGone.arg(name);
        break;
    case PrintState::NotAccepting:
        text = texts::kNotAccepting.arg(name);
        break;
    case PrintState::Paused:
        text = texts::kPaused.arg(name);
        break;
    case PrintState::Refused:
        text = texts::kRefused.arg(name);
        break;
    case PrintState::Ready:
    case PrintState::Failed:
        text = texts::kNotHandedOver.arg(name);
        break;
    }
    return state.reason.trimmed().isEmpty() ? text
                                            : texts::kPrintSystemSays.arg(text, state.reason.trimmed());
}

QString safeFileName(const QString& title)
{
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("report") : name;
}

} // namespace

QString printerCaption(const QString& printerName)
{
    return printerName.isEmpty() ? QStringLiteral("chosen") : QStringLiteral("\"%1\"").arg(printerName);
}

bool printReport(const ReportDocument& document, QWidget* parent, QString* error)
{
    if (document.pageCount() == 0) {
        *error = texts::kNoPages;
        return false;
    }
    // The windows answer while the print service is asked: a second Print meanwhile does nothing.
    static bool asking = false;
    if (asking)
        return true;
    asking = true;
    PrintState service;
    {
        const auto done = qScopeGuard([] { asking = false; });
        service = printSystem().printers();
    }
    if (service.kind != PrintState::Ready) {
        *error = notPrinted(service, {});
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(document.pageLayout());
    printer.setFullPage(true);
    printer.setDocName(document.title());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, document.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Printing to a file would offer Qt's own file browser, which reads the files it lists; a
    // report is saved as a file through saveReportAs.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (execDialog(&dialog) != QDialog::Accepted)
        return true;
    if (!printer.outputFileName().isEmpty() && isInEmbeddedDatabaseFolder(printer.outputFileName())) {
        *error = filetext::kDatabaseFolderRefused.arg(
            QDir::toNativeSeparators(QFileInfo(printer.outputFileName()).absolutePath()));
        return false;
    }
    PrintState queue;
    {
        asking = true;
        const auto done = qScopeGuard([] { asking = false; });
        queue = printSystem().queueState(printer);
    }
    if (queue.kind != PrintState::Ready && queue.kind != PrintState::Paused) {
        *error = notPrinted(queue, printer.printerName());
        return false;
    }
    int from = 0;
    int to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    if (!document.print(&printer, from, to)) {
        const QString why = document.failure();
        *error = why.isEmpty() ? notPrinted({PrintState::Failed, {}}, printer.printerName())
                               : texts::kNotPrintedWhole.arg(why);
        return false;
    }
    const PrintState job = printSystem().jobState(printer);
    if (job.kind != PrintState::Ready) {
        *error = notPrinted(job, printer.printerName());
        return false;
    }
    if (queue.kind == PrintState::Paused)
        MsgBox(notPrinted(queue, printer.printerName()), vb::Information);
    return true;
}

bool saveReportAs(const ReportDocument& document, QWidget* parent, bool pdfOnly, QString* error)
{
    const QString pdf = QStringLiteral("pdf");
    const QString suffix = pdfOnly ? pdf : QStringLiteral("txt");
    const QStringList filters =
        pdfOnly ? QStringList{texts::kPdfFilter} : QStringList{texts::kTextFilter, texts::kPdfFilter};
    QString path =
        chooseFileToSave(parent, {pdfOnly ? texts::kSavePdfTitle : texts::kSaveTitle, filters, suffix,
                                  reportFolder(), safeFileName(document.title()) + u'.' + suffix});
    if (path.isEmpty())
        return true;
    if (pdfOnly && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    const bool asPdf = pdfOnly || QFileInfo(path).suffix().compare(pdf, Qt::CaseInsensitive) == 0;
    if (!(asPdf ? document.writePdf(path, error) : document.writeText(path, error)))
        return false;
    // Only a folder that took the report is the clerk's folder of reports.
    reportFolder() = QFileInfo(path).absolutePath();
    MsgBox(texts::kSavedAs.arg(QDir::toNativeSeparators(path)), vb::Information);
    return true;
}

bool emailReport(const ReportDocument& document, QWidget* parent, QString* error)
{
    Q_UNUSED(parent);
    const QString folder = mailedReportsFolder();
    if (folder.isEmpty()) {
        *error = texts::kMailFolderRefused;
        return false;
    }
    clearOldMailedReports(folder);
    const QString name = QStringLiteral("%1-%2").arg(
        safeFileName(document.title()),
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    const QString path = freeName(folder, name, QStringLiteral(".pdf"));
    if (path.isEmpty()) {
        *error = texts::kMailFolderRefused;
        return false;
    }
    if (!document.writePdf(path, error))
        return false;
    const MailLauncher& launcher = mailLauncher();
    if (launcher ? launcher(path, document.title()) : startXdgEmail(path, document.title()))
        return true;
    return keepForTheClerk(path, name, error);
}

QString mailedReportsFolder()
{
    // Among the program's data, else its cache: never beside an embedded database, whose folder
    // takes no other file.
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation}) {
        const QString base = QStandardPaths::writableLocation(location);
        if (base.isEmpty())
            continue;
        const QString folder = QDir(base).filePath(QStringLiteral("Mailed reports"));
        if (!isInEmbeddedDatabaseFolder(QDir(folder).filePath(QStringLiteral("x"))) &&
            makePrivateFolder(folder))
            return folder;
    }
    return {};
}

int mailHandOffsRunning()
{
    return MailHandOffs::instance().running();
}

void setMailLauncher(MailLauncher launcher)
{
    mailLauncher() = std::move(launcher);
}

} // namespace vek::report
