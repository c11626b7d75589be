#pragma once

#include "platform/report/crptVekReg.h"

#include <QDateTime>
#include <QString>

namespace vek {

// The report control of the main window, on cnVEK, which every report menu and window runs on.
crptVekReg& mainReportControl();

// The value of the "Title" formula of the reports: the board's name as the reports print it.
inline const QString kReportTitle = QStringLiteral("TALVENOR");

// "Title='TALVENOR'".
QString titleFormula();
// The print-time formula of the reports, `name`='dd/MM/yyyy HH:mm:ss ' with the database server's
// time, a blank before the closing quote as the reports have always written it.
QString dateTimeFormula(const QString& name);
// The same formula with a time the caller read from the server already.
QString dateTimeFormula(const QString& name, const QDateTime& at);

// A record-selection literal of a text: between single quotes, each quote doubled, so no quote in
// the text can end it.
QString selectionText(const QString& text);

// A template's path as the reports name it: the program's folder followed by `relative`
// ("\Reports\mctrcat.rpt"); the report control finds the template by its base name.
QString reportTemplatePath(const QString& relative);

} // namespace vek
