#include "ReportOutput.h"

#include "PrintSystem.h"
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

// Why the report was not printed, in words, with the print system's own reason where it gave one.
QString notPrinted(const PrintState& state, const QPrinter& printer)
{
    const QString name = printerCaption(printer.printerName());
    QString text;
    switch (state.kind) {
    case PrintState::Gone:
        text = texts::kPrinterGone.arg(name);
        break;
    case PrintState::NotAccepting:
        text = texts::kNotAccepting.arg(name);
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
    const PrintSystem& system = printSystem();
    if (!system.hasPrinters()) {
        *error = texts::kNoPrinter;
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
    const PrintState queue = system.queueState(printer);
    if (queue.kind != PrintState::Ready) {
        *error = notPrinted(queue, printer);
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
        *error =
            why.isEmpty() ? notPrinted({PrintState::Failed, {}}, printer) : texts::kNotPrintedWhole.arg(why);
        return false;
    }
    const PrintState job = system.jobState(printer);
    if (job.kind != PrintState::Ready) {
        *error = notPrinted(job, printer);
        return false;
    }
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
    reportFolder() = QFileInfo(path).absolutePath();
    if (pdfOnly && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    const bool asPdf = pdfOnly || QFileInfo(path).suffix().compare(pdf, Qt::CaseInsensitive) == 0;
    if (!(asPdf ? document.writePdf(path, error) : document.writeText(path, error)))
        return false;
    MsgBox(texts::kSavedAs.arg(QDir::toNativeSeparators(path)), vb::Information);
    return true;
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
    const QString name = QStringLiteral("%1-%2").arg(
        safeFileName(document.title()),
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    const QString path = folder->filePath(name + QStringLiteral(".pdf"));
    if (!document.writePdf(path, error))
        return false;
    const MailLauncher& launcher = mailLauncher();
    if (launcher ? launcher(path, document.title()) : launchXdgEmail(path, document.title()))
        return true;
    // Left to the user to attach: kept where it outlives this run's temporary folder.
    const QString lasting = lastingFolder();
    QString why;
    const QString kept = keepIn(path, lasting, name, &why);
    if (kept.isEmpty()) {
        *error = texts::kEmailNotSaved.arg(QDir::toNativeSeparators(lasting), why);
        return false;
    }
    MsgBox(texts::kEmailSavedAs.arg(QDir::toNativeSeparators(kept)), vb::Information);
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
