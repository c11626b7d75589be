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
inline const QString kNoPages = QStringLiteral("The report has no pages to print.");
} // namespace texts

// Destination 1: asks for the printer (print dialog) and prints. False with `error` when the
// printing failed; a cancelled dialog prints nothing and is no error.
bool printReport(const ReportDocument& document, QWidget* parent, QString* error);

// Destination 2: asks for a file name (save dialog) and writes the report there: plain text when
// the name ends in .txt, PDF otherwise. `pdfOnly` offers only PDF (the preview's save button).
// A cancelled dialog writes nothing and is no error. The dialog starts in the folder of the last
// report saved (the user's documents at first).
bool saveReportAs(const ReportDocument& document, QWidget* parent, bool pdfOnly, QString* error);

// Destination 3: writes the report as a PDF in a private temporary folder of this run and hands it
// to the desktop's mail program; when none can be started the user is told where the PDF is.
bool emailReport(const ReportDocument& document, QWidget* parent, QString* error);

// The private folder of this run's mailed reports (mode 0700, a fresh name under the temporary
// folder), empty before the first mail.
QString mailedReportsFolder();
// Removes the folder of mailed reports with its files. Runs when the program ends.
void discardMailedReports();

// The mail program: gets the PDF's path and a subject, returns whether it started. The default
// runs xdg-email where it exists and counts it failed when it ends at once with an error (no
// mail program set up). Tests replace it.
using MailLauncher = std::function<bool(const QString& pdfPath, const QString& subject)>;
void setMailLauncher(MailLauncher launcher);

} // namespace vek::report
