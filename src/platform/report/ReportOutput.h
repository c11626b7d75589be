#pragma once

#include "ReportDocument.h"

#include <QString>
#include <functional>

class QWidget;

namespace vek::report {

// The texts the report output shows, in one place.
namespace texts {
inline const QString kSaveTitle = QStringLiteral("Save Report");
inline const QString kSavePdfTitle = QStringLiteral("Save Report As PDF");
inline const QString kPdfFilter = QStringLiteral("PDF files (*.pdf)");
inline const QString kTextFilter = QStringLiteral("Text files (*.txt)");
inline const QString kEmailSavedAs = QStringLiteral(
    "No e-mail program could be started. The report was saved as\n%1\nAttach it to an e-mail to send it.");
inline const QString kEmailNotSaved =
    QStringLiteral("No e-mail program could be started, and the report could not be saved in %1: %2");
inline const QString kMailFolderRefused =
    QStringLiteral("The report cannot be mailed: no folder for mailed reports can be made among the "
                   "program's files.");
inline const QString kSavedAs = QStringLiteral("The report was saved as\n%1");
inline const QString kNoPages = QStringLiteral("The report has no pages to print.");
// Why a report was not printed; %1 names the printer, %2 is the print system's own reason.
inline const QString kNoPrinter =
    QStringLiteral("The report was not printed: no printer is set up on this computer.");
inline const QString kServiceNotRunning =
    QStringLiteral("The report was not printed: the print service of this computer is not running.");
inline const QString kServiceNoAnswer =
    QStringLiteral("The report was not printed: the print service of this computer does not answer.");
inline const QString kPrinterGone =
    QStringLiteral("The report was not printed: the printer %1 is no longer set up on this computer.");
inline const QString kNotAccepting =
    QStringLiteral("The report was not printed: the printer %1 is not accepting jobs.");
inline const QString kRefused = QStringLiteral("The report was not printed: the printer %1 refused it.");
inline const QString kNotHandedOver =
    QStringLiteral("The report was not printed: it could not be handed to the printer %1.");
inline const QString kPrintSystemSays = QStringLiteral("%1\nThe print system says: %2");
inline const QString kNotPrintedWhole = QStringLiteral("The report was not printed whole: %1");
// A job left waiting in a paused queue; %1 names the printer.
inline const QString kPaused = QStringLiteral(
    "The report was sent to the printer %1, which is paused: it will be printed once the printer is "
    "resumed.");
} // namespace texts

// How the messages name the printer `printerName`: in quotes, or "chosen" for one without a name.
QString printerCaption(const QString& printerName);

// Destination 1: asks for the printer (print dialog) and prints, each page fitted to the paper the
// dialog ends with (see ReportDocument::print). False with `error` saying why nothing (or not all)
// was printed: no printer set up, or a print service that is not running or does not answer (the
// dialog is not shown), the printer gone or refusing jobs when the dialog closes, or the job
// refused by its queue or never handed to it. A job sent to a paused queue waits there, and the
// clerk is told so (kPaused). A cancelled dialog prints nothing and is no error. The print
// service's answers are waited for as PrintSystem says, the windows answering meanwhile; a print
// asked for while another waits for the service does nothing.
bool printReport(const ReportDocument& document, QWidget* parent, QString* error);

// Destination 2: asks for a file name (save dialog) and writes the report there, then says where
// it went (kSavedAs). The dialog offers text first (a name typed without an ending gets the chosen
// kind's, .txt at first): PDF when the name ends in .pdf, plain text otherwise. `pdfOnly` offers
// only PDF (the preview's save button) and writes PDF whatever the name. A cancelled dialog writes
// nothing and is no error. The dialog starts in the folder of the last report saved (the user's
// documents at first).
bool saveReportAs(const ReportDocument& document, QWidget* parent, bool pdfOnly, QString* error);

// Destination 3: writes the report as a PDF in the folder of mailed reports and hands it to the
// desktop's mail program without waiting for it: the clerk goes on at once. Where no mail program
// can be started, or the mail program's opener ends in failure later, however late, the PDF is
// moved where it is the clerk's to attach (the folder of the last report saved, else the user's
// documents) under a name no other file has, and the clerk is told where it is: at once in a box,
// or false with `error` when it cannot be kept there; later in a box either way. A report handed
// to a mail program stays where it is, and neither it nor the mail program ends with this program.
bool emailReport(const ReportDocument& document, QWidget* parent, QString* error);

// The folder of mailed reports: a private folder of the user's (mode 0700) among the program's
// data, never the folder of an embedded database. The reports handed to a mail program outlive
// the program there; those older than kMailedReportDays are removed when the next one is mailed.
// Empty when no such folder can be made.
QString mailedReportsFolder();
constexpr int kMailedReportDays = 7;

// The reports handed to the desktop's mail program whose opener has not ended yet.
int mailHandOffsRunning();

// The mail program: gets the PDF's path and a subject, returns whether it started. The default
// starts xdg-email where it exists, apart from this program (its exit ends neither), and watches
// for its end: one that fails, at once or later, counts as no mail program. Tests replace it.
using MailLauncher = std::function<bool(const QString& pdfPath, const QString& subject)>;
void setMailLauncher(MailLauncher launcher);

} // namespace vek::report
