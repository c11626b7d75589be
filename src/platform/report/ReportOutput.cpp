#include "ReportOutput.h"

#include "platform/sys/DatabaseFiles.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace vek::report {

namespace {

// How long the mail hand-off may take to fail before it counts as started.
constexpr int kMailHandOffWaitMs = 3000;

MailLauncher& mailLauncher()
{
    static MailLauncher launcher;
    return launcher;
}

// Hands the PDF to the desktop's mail program through xdg-email. It fails when xdg-email is
// missing, cannot start, or ends at once with an error (no mail program is set up); one that is
// still running after a moment has opened the mail program and is left to run.
bool launchXdgEmail(const QString& pdfPath, const QString& subject)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return false;
    auto* process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, {QStringLiteral("--subject"), subject, QStringLiteral("--attach"), pdfPath});
    if (!process->waitForStarted(5000)) {
        process->deleteLater();
        return false;
    }
    if (!process->waitForFinished(kMailHandOffWaitMs))
        return true;
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

// The folder the save dialogs start in: where the last report was saved, else the documents.
QString& reportFolder()
{
    static QString folder;
    return folder;
}

// The private folder of this run's mailed reports: made by mkdtemp (mode 0700, a fresh name, never
// an existing folder or link), removed with what is in it when the program ends.
std::unique_ptr<QTemporaryDir>& mailFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

QString safeFileName(const QString& title)
{
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("report") : name;
}

} // namespace

bool printReport(const ReportDocument& document, QWidget* parent, QString* error)
{
    if (document.pageCount() == 0) {
        *error = texts::kNoPages;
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
    int from = 0;
    int to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    if (!document.print(&printer, from, to)) {
        *error = QStringLiteral("The report could not be printed.");
        return false;
    }
    return true;
}

bool saveReportAs(const ReportDocument& document, QWidget* parent, bool pdfOnly, QString* error)
{
    QStringList filters = {texts::kPdfFilter};
    if (!pdfOnly)
        filters << texts::kTextFilter;
    QString path = chooseFileToSave(parent, {pdfOnly ? texts::kSavePdfTitle : texts::kSaveTitle, filters,
                                             QStringLiteral("pdf"), reportFolder(),
                                             safeFileName(document.title()) + QStringLiteral(".pdf")});
    if (path.isEmpty())
        return true;
    reportFolder() = QFileInfo(path).absolutePath();
    if (!pdfOnly && path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return document.writeText(path, error);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    return document.writePdf(path, error);
}

bool emailReport(const ReportDocument& document, QWidget* parent, QString* error)
{
    Q_UNUSED(parent);
    std::unique_ptr<QTemporaryDir>& folder = mailFolder();
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vek-reports-XXXXXX"));
        if (!folder->isValid()) {
            *error = QStringLiteral("The folder for mailed reports cannot be created: %1")
                         .arg(folder->errorString());
            folder.reset();
            return false;
        }
        qAddPostRoutine(discardMailedReports);
    }
    const QString path = folder->filePath(
        QStringLiteral("%1-%2.pdf")
            .arg(safeFileName(document.title()),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    if (!document.writePdf(path, error))
        return false;
    const MailLauncher& launcher = mailLauncher();
    const bool started = launcher ? launcher(path, document.title()) : launchXdgEmail(path, document.title());
    if (!started)
        MsgBox(texts::kEmailSavedAs.arg(QDir::toNativeSeparators(path)), vb::Information);
    return true;
}

QString mailedReportsFolder()
{
    const std::unique_ptr<QTemporaryDir>& folder = mailFolder();
    return folder ? folder->path() : QString();
}

void discardMailedReports()
{
    mailFolder().reset();
}

void setMailLauncher(MailLauncher launcher)
{
    mailLauncher() = std::move(launcher);
}

} // namespace vek::report
