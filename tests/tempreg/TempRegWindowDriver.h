#pragma once

// The temporary-registration window driven through its controls, for its tests.

#include "AppWindowDriver.h"
#include "TempRegFixture.h"

#include "tempreg/frmTempRegApplicantDetails.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace vek::test::tempreg {

const QString kWindow = QStringLiteral("frmTempRegApplicantDetails");

struct Window : AppWindowDriver<frmTempRegApplicantDetails>
{
    explicit Window(frmTempRegApplicantDetails* existing = nullptr) : AppWindowDriver(kWindow, existing) {}
    // A profile that passes every check: head office in Testland's South, contact region North
    // of Testland, incorporated in Otherland; and a project that passes too.
    void fillProfile()
    {
        fillProject();
        f()->txtReprnName->setText(QStringLiteral("Ann O'Neil"));
        f()->txtPhysicalAddr->setPlainText(QStringLiteral("Plot 4"));
        f()->txthoAddrL1->setText(QStringLiteral("PO Box 7"));
        f()->dcbCountryHO->setBoundValue(901);
        f()->dcbRegionHO->setBoundValue(902);
        f()->dcbRegionLO->setBoundValue(901);
        f()->txtCertNo_BusnsReg->setText(QStringLiteral("INC-1"));
        f()->dcbCntryInc->setBoundValue(902);
    }
    void fillProject()
    {
        f()->txtProjectName->setText(QStringLiteral("Harbour Road"));
        f()->txtScopeOfWork->setText(QStringLiteral("Paving"));
        f()->dcbLoc->setBoundValue(901);
        f()->txtAwardAuth->setText(QStringLiteral("Roads Board"));
        f()->txtClient->setText(QStringLiteral("City"));
        f()->dtpStDt->setDate(QDate(2026, 1, 5));
        f()->dtpExpComDt->setDate(QDate(2026, 6, 30));
    }
    // Shows tab `index` as a click on it does: a tab's rows are read when it is first shown.
    void showTab(int index) const { f()->SSTabEvalInspAppDetails->setCurrentIndex(index); }
    // Shows the tab that holds the grid.
    void showTabOf(const DetailGridSection* s) const
    {
        QTabWidget* tabs = f()->SSTabEvalInspAppDetails;
        for (int t = 0; t < tabs->count(); ++t) {
            if (tabs->widget(t)->isAncestorOf(s->view()))
                showTab(t);
        }
    }
    // Shows every tab in turn, as a user looking through the file does, and then the one shown before.
    void showEveryTab() const
    {
        const int shown = f()->SSTabEvalInspAppDetails->currentIndex();
        for (int t = 0; t < f()->SSTabEvalInspAppDetails->count(); ++t)
            showTab(t);
        showTab(shown);
    }
    QString cell(DetailGridSection* s, int row, const char* field) const
    {
        return s->recordset()->valueAt(row, QLatin1String(field)).toString();
    }
    void add(DetailGridSection* s)
    {
        f()->gridMenu->activate(s->view());
        f()->gridMenu->mnuAdd->trigger();
    }
    void del(DetailGridSection* s, int row)
    {
        f()->gridMenu->activate(s->view());
        s->view()->setCurrentIndex(s->model()->index(row, 4));
        f()->gridMenu->mnuDel->trigger();
    }
    // A new shareholder whose every cell passes.
    void addShareholderRow(const QString& first, const QString& techDir = QStringLiteral("N"))
    {
        DetailGridSection* s = f()->shareholders;
        add(s);
        const int row = s->recordset()->recordCount();
        type(s, row, "vFname", first);
        type(s, row, "vSurName", QStringLiteral("Doe"));
        pick(s, row, "vProf_Qualify_Name", 1);
        pick(s, row, "CountryName", 1);
        type(s, row, "nPerShares", QStringLiteral("40"));
        type(s, row, "cTechDir", techDir);
    }
    // NEDSC, then: tabs, the two frames, the representative box open, the country of
    // incorporation, the reference box open; then the bankers grid unlocked and with a new-row
    // line.
    QString state() const
    {
        const auto on = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
        return commandButtons() + QLatin1Char(' ') + on(f()->SSTabEvalInspAppDetails->isEnabled()) +
               on(f()->framHOAdd->isEnabled()) + on(f()->framLOAdd->isEnabled()) +
               on(!f()->txtReprnName->isReadOnly()) + on(f()->dcbCntryInc->isEnabled()) +
               on(!f()->txtRefNo->isReadOnly()) + QLatin1Char(' ') + on(!f()->bankers->model()->isLocked()) +
               on(f()->bankers->model()->allowAddNew());
    }
};

} // namespace vek::test::tempreg

namespace t = vek::tempregtext;
namespace tt = vek::tempsectiontext;
