#pragma once

// The inspection window driven through its controls, and the rules and rows its roads need: shared
// by the suites that open it.

#include "AppWindowDriver.h"
#include "InspectionFixture.h"

#include "inspection/frmInspectionDetails.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DetailGridView.h"

#include <QDate>
#include <QPlainTextEdit>

namespace vek::test::inspection {

inline const QString kWindow = QStringLiteral("frmInspectionDetails");

// Rules under which REF/11, inspected as Window::inspectRows fills it, fails class 3 and passes
// class 5: key staff (60 marks) on its two engineers, the office (40 marks) on the office room's
// measured size (12 against 10 required: at least 80 %). Neither engineer is permanent, so class 3
// (below 5) fails whatever its points; class 5 does not ask for it.
inline void boardPaperRules()
{
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (5, 'CLASS FIVE', 'Y')"));
    for (const auto& [group, marks] : QList<std::pair<qint64, double>>{{34, 60}, {39, 40}})
        sql(QStringLiteral("UPDATE regCritGrpMstr SET cDistCrit = 'Y', fMarks = ? WHERE npCritGrpId = ?"),
            {marks, group});
    sql(QStringLiteral("INSERT INTO regCritDist (npSno, nfkCritGrpId, vDistDesc, fMarks) VALUES"
                       " (341, 34, 'engineers on the staff', 60), (391, 39, 'office space', 40)"));
    for (qint64 cls : {3, 5}) {
        for (const auto& [group, item, required] :
             QList<std::tuple<qint64, qint64, double>>{{34, kEngineer, 2}, {39, kOfficeRoom, 10}}) {
            const qint64 set = cls * 100 + group;
            sql(QStringLiteral("INSERT INTO regMinCritWghts (npMinCrtrWtID, cpLocCode, dwef_date, nfkTypeId,"
                               " nfkClassId, nfkCritGrpId) VALUES (?, 'LOC1', '2026-01-01', 1, ?, ?)"),
                {set, cls, group});
            sql(QStringLiteral("INSERT INTO regMinCritWghtDtls (nfkMinCrtrWtID, npfkCrtrGrpDtlID, nWeight,"
                               " nValue, cpLocCode) VALUES (?, ?, ?, 1, 'LOC1')"),
                {set, item, required});
        }
    }
}

inline QVariant classApproved(qint64 ctr)
{
    return sql(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = ?"), {ctr});
}

struct Window : test::AppWindowDriver<frmInspectionDetails>
{
    explicit Window(frmInspectionDetails* existing = nullptr) : AppWindowDriver(kWindow, existing) {}
    // A header and workshop that pass every check.
    void fillTabs()
    {
        f()->txtTeamMem1->setText(QStringLiteral("INSPECTOR ONE"));
        f()->txtTeamMem2->setText(QStringLiteral("INSPECTOR TWO"));
        f()->txtApplTmName1->setText(QStringLiteral("OWNER"));
        f()->txtApplTmPos1->setText(QStringLiteral("DIRECTOR"));
        f()->txtApplTmName2->clear();
        f()->txtApplTmPos2->clear();
        f()->txtOLStreet->setText(QStringLiteral("MAIN STREET"));
        f()->txtOLHNo->setText(QStringLiteral("HOUSE 4"));
        f()->txtOLDesc->setText(QStringLiteral("BLUE DOOR"));
        f()->txtOLProfOwn->setText(QStringLiteral("DEED"));
        f()->dcbOLTown->setBoundValue(kPortTown);
        f()->dtpInspDt->setDate(QDate(2026, 3, 4));
        f()->txtLocAddrL1->setText(QStringLiteral("YARD 1"));
        f()->txtLocAddrL2->setText(QStringLiteral("RIVER ROAD"));
        f()->txtLocProofOwn->setText(QStringLiteral("LEASE"));
        f()->txtOtherInfo->setPlainText(QStringLiteral("NONE"));
    }
    // Fills every inspection cell of the declared rows of REF/11.
    void inspectRows()
    {
        for (int row = 0; row < 2; ++row) {
            type(f()->office->model(), row, "nActualSize", "12");
            type(f()->office->model(), row, "nActualRooms", "2");
            type(f()->office->model(), row, "vEqpcond", "G");
            for (const char* field : {"vEmpProof", "vPresDep", "vWPNo", "vRegProof"})
                type(f()->staff->model(), row, field, QStringLiteral("X"));
            for (const char* field : {"vSP", "vWP", "cWPSO"})
                type(f()->staff->model(), row, field, QStringLiteral("Y"));
        }
        EditableDetailGrid* e = f()->equipment->model();
        type(e, 0, "nActualQty", "2");
        type(e, 0, "vEqpCond", "G");
        for (const char* field : {"cSeen", "cOrigCard", "cVerified"})
            type(e, 0, field, "Y");
        type(e, 0, "nEqpActage", "3");
        type(e, 0, "nEqpEstage", "5");
        type(e, 0, "cWorkGrd", "W");
        type(f()->safetyGear->model(), 0, "nActualQty", "10");
        type(f()->safetyGear->model(), 0, "nEqpActage", "1");
    }
    // The inspection of `ref` opened with Edit, its tabs and the declared rows of REF/11 filled,
    // and saved.
    void saveInspected(const QString& ref = QStringLiteral("REF/11"))
    {
        edit(ref);
        fillTabs();
        inspectRows();
        click("cmdSave");
    }
    // A new inspection of `ref`, its tabs and the declared rows of REF/11 filled (not saved).
    void enterNew(const QString& ref = QStringLiteral("REF/11"))
    {
        f()->txtRefNo->setText(ref);
        click("cmdNew");
        fillTabs();
        inspectRows();
    }
    // A new inspection of `ref` entered in full (not saved): its tabs, the first town and every
    // declared row inspected (inspectEveryRow); false, and the entry stopped there, when New leaves
    // Save disabled or the town cannot be chosen.
    bool enterNewInFull(const QString& ref)
    {
        f()->txtRefNo->setText(ref);
        click("cmdNew");
        if (!f()->cmdSave->isEnabled())
            return false;
        fillTabs();
        if (!f()->dcbOLTown->setBoundValue(1))
            return false;
        inspectEveryRow();
        return true;
    }
    // Fills every inspection cell of every declared row, as many as the application has, each
    // found as declared and in good condition.
    void inspectEveryRow()
    {
        const auto rows = [](EditableDetailGrid* m) { return m->recordset()->recordCount(); };
        EditableDetailGrid* o = f()->office->model();
        for (int row = 0; row < rows(o); ++row) {
            type(o, row, "nActualSize", o->recordset()->valueAt(row, QStringLiteral("nSize")));
            type(o, row, "nActualRooms", o->recordset()->valueAt(row, QStringLiteral("nRooms")));
            type(o, row, "vEqpcond", "G");
        }
        EditableDetailGrid* s = f()->staff->model();
        for (int row = 0; row < rows(s); ++row) {
            for (const char* field : {"vEmpProof", "vPresDep", "vWPNo", "vRegProof"})
                type(s, row, field, QStringLiteral("X"));
            for (const char* field : {"vSP", "vWP", "cWPSO"})
                type(s, row, field, QStringLiteral("Y"));
        }
        for (EditableDetailGrid* e : {f()->equipment->model(), f()->safetyGear->model()})
            for (int row = 0; row < rows(e); ++row) {
                type(e, row, "nActualQty", e->recordset()->valueAt(row, QStringLiteral("nQty")));
                type(e, row, "vEqpCond", "G");
                for (const char* field : {"cSeen", "cOrigCard", "cVerified"})
                    type(e, row, field, "Y");
                type(e, row, "nEqpActage", "3");
                type(e, row, "nEqpEstage", "5");
                type(e, row, "cWorkGrd", "W");
            }
    }
    void menu(QWidget* grid, bool add)
    {
        f()->gridMenu->activate(static_cast<DetailGridView*>(grid));
        (add ? f()->gridMenu->mnuAdd : f()->gridMenu->mnuDel)->trigger();
    }
    // Buttons NEDSC, the four frames, the office grid and the project grid unlocked.
    QString state() const
    {
        const auto on = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
        return commandButtons() + QLatin1Char(' ') + on(f()->framITD->isEnabled()) +
               on(f()->framATDI->isEnabled()) + on(f()->framOL->isEnabled()) +
               on(f()->frLocationOIWS->isEnabled()) + QLatin1Char(' ') +
               on(!f()->office->model()->isLocked()) + on(!f()->projectModel->isLocked());
    }
};

// The applications of the inspection roads: REF/11 (contractor 7) and REF/12 (contractor 8) with
// their declared rows and received statuses, REF/15 received, and a project of REF/12 to inspect.
inline void seedInspectionRoads()
{
    seed();
    declareRows();
    declareRows(8, QStringLiteral("REF/12"), 12);
    for (const auto& [ctr, ref] : QList<std::pair<int, QString>>{{7, "REF/11"}, {8, "REF/12"}, {9, "REF/15"}})
        sql(QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, "
                           "npStatusCode, vDocRefNo) VALUES ('LOC1', ?, 11, 1, 11, ?)"),
            {ctr, ref});
    sql(QStringLiteral("INSERT INTO regFUProjInsp (npSno, cpLocCode, npCtrId, vfkRefNo, nfkProjID, nLocId, "
                       "vGenWkDes, vProjStatus) VALUES (1, 'LOC1', 8, 'REF/12', 801, 1, 'WORKS', 'C')"));
}

} // namespace vek::test::inspection
