#pragma once

// Prints an entry of the main window's master report menu to a PDF file, as a user does: the
// report dialog answered with "Text File", the file dialog with the path. The test links the
// report menus (vek_reports).

#include "TestSupport.h"

#include "reports/ReportDialogs.h"
#include "shell/MDIVekReg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>

namespace vek::test {

inline void printMasterReportToPdf(MDIVekReg& main, int index, const QString& path)
{
    Dialogs dialogs;
    dialogs.then([](QDialog* d) {
        auto* dlg = qobject_cast<frmMasterReport*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Text File")));
        dlg->cmdOK->click();
        return int(QDialog::Accepted);
    });
    dialogs.then([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd)
            return int(QDialog::Rejected);
        fd->selectFile(path);
        return int(QDialog::Accepted);
    });
    main.mnu_MstRep_Click(index);
}

} // namespace vek::test
