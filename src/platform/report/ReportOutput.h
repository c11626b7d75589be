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
inline const QString kSavedAs = QStringLiteral("The report was saved as\n%1");
inline const QString kNoPages = QStringLiteral("The report has no pages to print.");
// Why a report was not printed; %1 names the printer, %2 is the print system's own reason.
inline const QString kNoPrinter =
    QStringLiteral("The report was not printed: no printer is set up on this computer.");
inline const QString kPrinterGone =
    QStringLiteral("The report was not printed: the printer %1 is no longer set up on this computer.");
inline const QString kNotAccepting =
    QStringLiteral("The report was not printed: the printer %1 is not accepting jobs.");
inline const QString kRefused = QStringLiteral("The report was not printed: the printer %1 refused it.");
inline const QString kNotHandedOver =
    QStringLiteral("The report was not printed: it could not be handed to the printer %1.");
inline const QString kPrintSystemSays = QStringLiteral("%1\nThe print system says: %2");
inline const QString kNotPrintedWhole = QStringLiteral("The report was not printed whole: %1");
} // namespace texts

// How the messages name the printer `printerName`: in quotes, or "chosen" for one without a name.
QString printerCaption(const QString& printerName);

// Destination 1: asks for the printer (print dialog) and prints, each page fitted to the paper the
// dialog ends with (see ReportDocument::print). False with `error` saying why nothing (or not all)
// was printed: no printer set up (the dialog is not shown), the printer gone or refusing jobs when
// the dialog closes, or the job refused by its queue or never handed to it. A cancelled dialog
// prints nothing and is no error.
bool printReport(const ReportDocument& document, QWidget* parent, QString* error);

// Destination 2: asks for a file name (save dialog) and writes the report there, then says where
// it went (kSavedAs). The dialog offers text first (a name typed without an ending gets the chosen
// kind's, .txt at first): PDF when the name ends in .pdf, plain text otherwise. `pdfOnly` offers
// only PDF (the preview's save button) and writes PDF whatever the name. A cancelled dialog writes
// nothing and is no error. The dialog starts in the folder of the last report saved (the user's
// documents at first).
bool saveReportAs(const ReportDocument& document, QWidget* parent, bool pdfOnly, QString* error);

// Destination 3: writes the report as a PDF in a private temporary folder of this run and hands it
// to the desktop's mail program. When none can be started the PDF is moved where it outlives the
// program (the folder of the last report saved, else the user's documents) under a name no other
// file has, and the user is told where it is; false with `error` when it cannot be kept there.
bool emailReport(const ReportDocument& document, QWidget* parent, QString* error);

// The private folder of this run's mailed reports handed to a mail program (mode 0700, a fresh name
// under the temporary folder), empty before the first mail.
QString mailedReportsFolder();
// Removes the folder of mailed reports with its files. Runs when the program ends.
void discardMailedReports();

// The mail program: gets the PDF's path and a subject, returns whether it started. The default
// runs xdg-email where it exists and counts it failed when it ends at once with an error (no
// mail program set up). Tests replace it.
using MailLauncher = std::function<bool(const QString& pdfPath, const QString& subject)>;
void setMailLauncher(MailLauncher launcher);

} // namespace vek::report
