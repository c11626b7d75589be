#pragma once

// The road of an application from its receipt to the Board's letter, and the masters a new office
// makes before it, step by step: each step drives the window a clerk uses for it, as he uses it.
// The caller opens the window (through the main window's menu, or by its registered name), signs
// the clerk in, and checks what the step stored. A step checks what the window answers with
// QVERIFY: run each inside VEK_STEP, which ends the test function at the step's first failure.

#include "AppWindowDriver.h"
#include "ReadmeSetup.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/masters/MasterDriver.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataTexts.h"
#include "biodata/BiodataWindow.h"
#include "board/BoardWindow.h"
#include "board/frmMBSub.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "inspection/InspectionTexts.h"
#include "inspection/frmInspectionDetails.h"
#include "intake/ChecklistAnswerGrid.h"
#include "intake/ChecklistEntryWindow.h"
#include "intake/frmChecklistGroupDetail.h"
#include "masters/frmContractorType.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

// Runs a step that checks with QVERIFY, and returns from the test function when it failed.
#define VEK_STEP(...)                                                                                        \
    do {                                                                                                     \
        __VA_ARGS__;                                                                                         \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

namespace vek::test {

// The contractor type `type` of `classes` classes, active, entered through New and saved.
inline void addContractorType(frmContractorType* w, const QString& type, const QString& classes)
{
    WindowDriver d(w);
    d.click("cmdNew");
    d.retype(QStringLiteral("txtCntrctType"), type);
    d.retype(QStringLiteral("txtMaxClasses"), classes);
    if (!d.control<QCheckBox>("chkActive")->isChecked())
        d.control<QCheckBox>("chkActive")->click();
    d.click("cmdSave");
}

// A row of a code window: Add Row, `text` typed into its description, Save.
inline void addCode(frmGridMaster* w, const QString& text)
{
    MasterDriver d(w);
    d.click("cmdNew");
    QVERIFY2(d.typeNew(w->config().descField, text), qPrintable(text));
    d.click("cmdSave");
}

// The items of the criteria group `group` for the contractor type `type`, typed in Criteria Group
// Details and saved.
inline void addCriteriaItems(frmCriteriaDetails* w, qint64 type, qint64 group, const QStringList& items)
{
    w->cmbType->setCurrentIndex(w->cmbType->findData(type));
    w->cmbCrtGroup->setBoundValue(group);
    MasterDriver d(w);
    d.click("cmdNew");
    for (const QString& item : items)
        QVERIFY2(d.typeNew(QStringLiteral("vCritDetlDesc"), item), qPrintable(item));
    d.click("cmdSave");
}

// A checklist group `name` made in Criteria Group Master and its `items` for the contractor type
// `type` in Criteria Group Details, each window opened by its registered name; `*group` is then the
// group's id.
inline void makeChecklistGroup(qint64 type, const QString& name, const QStringList& items,
                               const Messages& boxes, qint64* group)
{
    QVERIFY(addChecklistGroup(openRegistered<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster")).get(),
                              name));
    *group = number(QStringLiteral("SELECT npCritGrpId FROM regCritGrpMstr WHERE vCritGrpName = ?"), {name});
    QVERIFY2(*group > 0, qPrintable(boxes.texts().join(u'\n')));
    addCriteriaItems(openRegistered<frmCriteriaDetails>(QStringLiteral("frmCriteriaDetails")).get(), type,
                     *group, items);
}

// The criteria group `group` scored through its distribution, as the README says: its row
// double-clicked to show the points, Edit, "Check List Item" N and "Criteria Distribution" Y, Save.
inline void scoreByDistribution(frmCriteriaMaster* w, const QString& group)
{
    MasterDriver d(w);
    const int row = d.rowOf(group);
    QVERIFY2(row >= 0, qPrintable(group));
    d.makeCurrent(row);
    w->dgdCriteriaMaster_DblClick();
    QVERIFY(w->frCritDist->isVisible());
    d.click("cmdEdit");
    QVERIFY(d.type(row, QStringLiteral("cChkLstGrp"), QStringLiteral("N")));
    QVERIFY(d.type(row, QStringLiteral("cDistCrit"), QStringLiteral("Y")));
    d.click("cmdSave");
}

// The minimum criteria weights of `item` for the type, class and criteria group: the number
// required and the prorata weight typed into its column, saved.
inline void weighItem(frmRegCriteriaWeights* w, qint64 type, qint64 cls, qint64 group, const QString& item,
                      double required, double prorata, Messages& boxes)
{
    w->dcbContractorType->setCurrentIndex(w->dcbContractorType->findData(type));
    w->dcbContrClass->setCurrentIndex(w->dcbContrClass->findData(cls));
    w->dcbCriteriaGroup->setCurrentIndex(w->dcbCriteriaGroup->findData(group));
    int column = -1;
    for (int c = 1; c < w->msfGrid->cols(); ++c)
        if (w->msfGrid->textMatrix(0, c) == item)
            column = c;
    QVERIFY2(column > 0, qPrintable(item));
    w->cmdEdit->click();
    const std::pair<int, double> cells[] = {{1, required}, {2, prorata}};
    for (const auto& [row, value] : cells) {
        w->msfGrid->setCurrentCell(row, column);
        QVERIFY(w->txtHidden->isVisible());
        w->txtHidden->setText(QString::number(value));
    }
    boxes.clear();
    w->cmdSave->click();
    QCOMPARE(boxes.texts().join(u'\n'), weighttext::kSaved);
}

// The class column of a checklist definition's grid headed `heading`; -1 when there is none.
inline int classColumn(const FlexGrid* g, const QString& heading)
{
    for (int c = 1; c < g->cols(); ++c)
        if (g->textMatrix(0, c) == heading)
            return c;
    return -1;
}

// The checklist of first registrations of local applicants for the checklist group `group`, at the
// date the window shows: Edit, a click in the `classHeading` cell of each of `items`, Save.
inline void markChecklist(frmChecklistGroupDetail* w, const QString& group, const QStringList& items,
                          const QString& classHeading)
{
    chooseFirstRegistrationDocuments(w, group);
    const int column = classColumn(w->msfGrid, classHeading);
    QVERIFY2(column > 0, qPrintable(classHeading));
    w->cmdEdit->click();
    for (const QString& item : items) {
        const int row = rowWith(w->msfGrid, 0, item);
        QVERIFY2(row > 0, qPrintable(item));
        clickCell(w->msfGrid, row, column);
    }
    w->cmdSave->click();
}

// The texts an answer grid lists below its headings: group names and item texts, in order.
inline QStringList listedIn(const ChecklistEntryWindow* w)
{
    QStringList listed;
    for (int r = 1; r < w->msfGrid->rows(); ++r)
        listed << w->msfGrid->textMatrix(r, ChecklistAnswerGrid::kItem);
    return listed;
}

// Answers every item row of an answer grid "Y", dated today, as the clerk clicks it.
inline void answerEveryItem(ChecklistEntryWindow* w)
{
    FlexGrid* g = w->msfGrid;
    for (int r = 1; r < g->rows(); ++r) {
        if (!w->answers()->isItemRow(r))
            continue;
        clickCell(g, r, ChecklistAnswerGrid::kSubmitted);
        clickCell(g, r, ChecklistAnswerGrid::kDate);
    }
    clickCell(g, 1, ChecklistAnswerGrid::kItem);
}

// The outside tables filled with the README's examples of "What a new office fills", each as it is
// printed, with the database's own client (a connection of its own that is not the program's).
inline void fillTablesAsTheReadmeShows()
{
    QString problem;
    const QList<NewOfficeReadmeRow> readme = newOfficeReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const std::unique_ptr<Connection> client = extraConnection(QStringLiteral("road_client"));
    for (const NewOfficeReadmeRow& row : readme) {
        if (row.example.isEmpty())
            continue;
        DbError e;
        QVERIFY2(client->exec(row.example, {}, &e),
                 qPrintable(row.example + QStringLiteral(": ") + e.message()));
    }
}

// The applicant whose details the road enters: the firm and the technical director among its
// shareholders.
struct RoadApplicant
{
    QString firm;
    QString directorName;
    QString directorSurname;
};

// The applicant's details of the application `ref`, Edit, as the README's example of what a
// recommended class needs wants them: the profile, the technical director among the shareholders
// with the first qualification and country offered, and per row of `needs` the key staff member or
// the office in the position or establishment its criteria group's item names (`groups` gives the
// groups' ids by name); then Save.
inline void enterApplicantDetails(frmFstRegUpgrdApplicantDetails* w, const QString& ref,
                                  const RoadApplicant& applicant, const QList<RecommendationReadmeRow>& needs,
                                  const QHash<QString, qint64>& groups, Messages& boxes)
{
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> d(QString(), w);
    d.edit(ref);
    QCOMPARE(w->txtFirmName->text(), applicant.firm);
    d.control<QLineEdit>("txthoAddrL1")->setText(QStringLiteral("PO Box 77"));
    d.control<QLineEdit>("txtTownHO")->setText(QStringLiteral("Port Town"));
    w->dcbRegion->setCurrentIndex(w->dcbRegion->findText(QStringLiteral("PORT TOWN")));
    w->cmbRegStatus->setEditText(QStringLiteral("Limited"));
    d.control<QLineEdit>("txtCertInc")->setText(QStringLiteral("C-2019-77"));
    QVERIFY(w->dcbClass->setBoundValue(1));
    d.control<QDateEdit>("DTPRegYr")->setDate(QDate(2019, 1, 1));
    d.control<QLineEdit>("txtLicenceno")->setText(QStringLiteral("L-77"));
    d.control<QLineEdit>("txtIssuePlace")->setText(QStringLiteral("Port Town"));
    w->gridMenu->activate(w->shareholders->view());
    w->gridMenu->mnuAdd->trigger();
    d.control<QLineEdit>("txtTotShare")->setText(QStringLiteral("1000"));
    QVERIFY(d.type(w->shareholders, 0, "vFname", applicant.directorName));
    QVERIFY(d.type(w->shareholders, 0, "vSurName", applicant.directorSurname));
    QVERIFY(d.type(w->shareholders, 0, "nNoOfShares", QStringLiteral("600")));
    QVERIFY(d.type(w->shareholders, 0, "cTechDir", QStringLiteral("Y")));
    QVERIFY(d.pick(w->shareholders, 0, "vProf_Qualify_Name", 1));
    QVERIFY(d.pick(w->shareholders, 0, "CountryName", 1));
    for (const RecommendationReadmeRow& need : needs) {
        const qint64 group = groups.value(need.group);
        DetailGridSection* section = group == 34 ? w->staff : group == 39 ? w->office : nullptr;
        QVERIFY2(section, qPrintable(need.group + QStringLiteral(": no grid of the applicant's details")));
        w->gridMenu->activate(section->view());
        w->gridMenu->mnuAdd->trigger();
        QVERIFY(d.pick(section, 0, "vCritDetlDesc", 1));
        QCOMPARE(section->recordset()->valueAt(0, QStringLiteral("vCritDetlDesc")).toString(), need.item);
        if (section == w->office) {
            QVERIFY(d.type(section, 0, "nSize", need.required));
            QVERIFY(d.type(section, 0, "nRooms", 1));
            continue;
        }
        QVERIFY(d.type(section, 0, "vStaffName", QStringLiteral("Baraka Mwema")));
        QVERIFY(d.pick(section, 0, "CountryName", 1));
        QVERIFY(d.pick(section, 0, "vProf_Qualify_Name", 1));
        QVERIFY(d.type(section, 0, "nTotExp", 12));
        QVERIFY(d.type(section, 0, "nNoYrs", 4));
        QVERIFY(d.type(section, 0, "vProfRegNo", QStringLiteral("ERB-2211")));
        QVERIFY(d.type(section, 0, "cPermanent", QStringLiteral("Y")));
    }
    boxes.clear();
    d.click("cmdSave");
    QCOMPARE(boxes.last().text, applicanttext::kSaved);
}

// The biodata of the person `serial` of the application `ref`, Edit: born, living and reached in
// Port Town of ARLAND, found to meet the qualification; then Save.
inline void meetQualifications(BiodataWindow* w, const QString& ref, const QString& serial, Messages& boxes)
{
    WindowDriver d(w);
    d.control<QLineEdit>("txtRefNo")->setText(ref);
    d.click("cmdSearch");
    auto* person = d.control<QComboBox>("cmbCntrctId");
    person->setCurrentIndex(person->findText(serial));
    QVERIFY2(person->currentIndex() >= 0, qPrintable(serial));
    d.click("cmdEdit");
    const auto choose = [&d](const char* combo, const QString& text) {
        auto* c = d.control<QComboBox>(combo);
        c->setCurrentIndex(c->findText(text));
    };
    d.control<QDateEdit>("dtpDOB")->setDate(QDate(1975, 2, 3));
    d.control<QLineEdit>("txtBirthPlace")->setText(QStringLiteral("Port Town"));
    choose("dcbCountry", QStringLiteral("ARLAND"));
    d.control<QLineEdit>("txtRAHno")->setText(QStringLiteral("12"));
    d.control<QLineEdit>("txtRAStreet")->setText(QStringLiteral("Main Street"));
    choose("dcbRACountry", QStringLiteral("ARLAND"));
    choose("dcbRACity", QStringLiteral("PORT TOWN"));
    d.control<QLineEdit>("txtPAPobox")->setText(QStringLiteral("PO 77"));
    choose("dcbPACountry", QStringLiteral("ARLAND"));
    choose("dcbPATown", QStringLiteral("PORT TOWN"));
    d.control<QCheckBox>("chkQlfMeet")->setChecked(true);
    boxes.clear();
    d.click("cmdSave");
    QCOMPARE(boxes.last().text, xtext::biodata::kSaved);
}

// The inspection of the application `ref`, New: the team, the applicant's people, the office's
// location and what the inspectors found (the office as declared, the key staff member present);
// then Save. The Board Paper is the caller's (cmdGenerate).
inline void enterInspection(frmInspectionDetails* inspection, const QString& ref, const QString& firm,
                            Messages& boxes)
{
    AppWindowDriver<frmInspectionDetails> d(QString(), inspection);
    boxes.clear();
    inspection->txtRefNo->setText(ref);
    d.click("cmdNew");
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(inspection->txtFirmName->text(), firm);
    inspection->txtTeamMem1->setText(QStringLiteral("INSPECTOR ONE"));
    inspection->txtTeamMem2->setText(QStringLiteral("INSPECTOR TWO"));
    inspection->txtApplTmName1->setText(QStringLiteral("AMINA ODERA"));
    inspection->txtApplTmPos1->setText(QStringLiteral("DIRECTOR"));
    inspection->txtOLStreet->setText(QStringLiteral("MAIN STREET"));
    inspection->txtOLHNo->setText(QStringLiteral("HOUSE 4"));
    inspection->txtOLDesc->setText(QStringLiteral("BLUE DOOR"));
    inspection->txtOLProfOwn->setText(QStringLiteral("DEED"));
    inspection->dcbOLTown->setCurrentIndex(inspection->dcbOLTown->findText(QStringLiteral("PORT TOWN")));
    inspection->dtpInspDt->setDate(QDate::currentDate());
    inspection->txtLocAddrL1->setText(QStringLiteral("YARD 1"));
    inspection->txtLocAddrL2->setText(QStringLiteral("RIVER ROAD"));
    inspection->txtLocProofOwn->setText(QStringLiteral("LEASE"));
    inspection->txtOtherInfo->setPlainText(QStringLiteral("NONE"));
    EditableDetailGrid* office = inspection->office->model();
    QCOMPARE(office->recordset()->recordCount(), 1);
    QVERIFY(d.type(office, 0, "nActualSize", office->recordset()->valueAt(0, QStringLiteral("nSize"))));
    QVERIFY(d.type(office, 0, "nActualRooms", 1));
    QVERIFY(d.type(office, 0, "vEqpcond", QStringLiteral("G")));
    EditableDetailGrid* staff = inspection->staff->model();
    QCOMPARE(staff->recordset()->recordCount(), 1);
    for (const char* field : {"vEmpProof", "vPresDep", "vWPNo", "vRegProof"})
        QVERIFY(d.type(staff, 0, field, QStringLiteral("SEEN")));
    for (const char* field : {"vSP", "vWP", "cWPSO"})
        QVERIFY(d.type(staff, 0, field, QStringLiteral("Y")));
    d.click("cmdSave");
    QCOMPARE(boxes.last().text, inspectiontext::kSaved);
}

// The application `ref` of `firm` submitted to the body `to` (an option of the submission window):
// the body chosen, Search, Edit, its row ticked, Save.
inline void submitTo(frmMBSub* w, QRadioButton* to, const QString& ref, const QString& firm, Messages& boxes)
{
    to->click();
    w->cmdSearch->click();
    const int row = rowWith(w->msfGrid, 1, ref);
    QVERIFY2(row > 0, qPrintable(ref + QStringLiteral(" not listed: ") + boxes.texts().join(u'\n')));
    QCOMPARE(w->msfGrid->textMatrix(row, 0), firm);
    w->cmdEdit->click();
    w->msfGrid->setCurrentCell(row, 5);
    w->msfGrid_Click();
    QCOMPARE(w->msfGrid->textMatrix(row, 5), QStringLiteral("Y"));
    boxes.clear();
    w->cmdSave->click();
    QCOMPARE(boxes.texts().join(u'\n'), xtext::board::kSaved);
}

} // namespace vek::test
