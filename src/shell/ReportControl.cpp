/*
 * Supplies the shared report control and the texts handed to reports: formulas, selection literals
 * and template paths.
 */
#include "ReportControl.h"

#include "ComMod.h"
#include "VEKDatEnv.h"

#include <QCoreApplication>
#include <QDateTime>

namespace vek {

crptVekReg& mainReportControl()
{
    // Created on the first call with the application object as its parent, so that object must
    // exist by then.
    static crptVekReg* control = new crptVekReg(cnVEK(), QCoreApplication::instance());
    return *control;
}

QString titleFormula()
{
    return QStringLiteral("Title='%1'").arg(kReportTitle);
}

QString dateTimeFormula(const QString& name)
{
    return dateTimeFormula(name, GetServerDate());
}

QString dateTimeFormula(const QString& name, const QDateTime& at)
{
    return QStringLiteral("%1='%2 ' ").arg(name, at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

QString selectionText(const QString& text)
{
    QString doubled = text;
    // Doubling comes before the outer quotes are added: Mason's becomes 'Mason''s', and an empty
    // text becomes ''.
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString reportTemplatePath(const QString& relative)
{
    return QCoreApplication::applicationDirPath() + relative;
}

} // namespace vek
