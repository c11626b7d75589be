// A save writes what the clerk changed and nothing else, over every window that saves, on an office
// filled by vekgen: a stored record opened, Edit and Save with nothing typed writes no row (so no
// stamp moves); one detail row added and Save writes that row alone. A WriteWatcher lists what each
// Save sends. Every window with a Save button has a row here.

#include "AppWindowDriver.h"
#include "EveryWindow.h"
#include "TestSupport.h"
#include "WriteWatcher.h"
#include "tests/inspection/InspectionWindowDriver.h"
#include "tests/masters/ContractorTypeDriver.h"
#include "tests/masters/ControlDriver.h"
#include "tests/masters/MasterDriver.h"
#include "tests/register/MovementFixture.h"
#include "tests/register/StatusFixture.h"
#include "tests/tempreg/TempRegWindowDriver.h"

#include "Generator.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataGrids.h"
#include "biodata/BiodataWindow.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmIndExp.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "intake/frmCheckListAfterInsp.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "masters/frmAfterInspMaster.h"
#include "masters/frmRegion.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "register/StatusEventsWindow.h"
#include "register/frmChangeInfo.h"
#include "register/frmFileMovementReg.h"
#include "register/frmRegContDet.h"
#include "requirements/RequirementWindow.h"
#include "requirements/frmMinTechQlfDirector.h"
#include "requirements/frmTypeClassAmountLimitPerContract.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

using namespace vek;
using namespace vek::test;

namespace {

const QString kOffice = QStringLiteral("HQ");

// The `skip`+1-th row of a query's first column, as text.
QString nth(const QString& statement, const QVariantList& values, int skip = 0)
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, statement, values, &e))
        qWarning("%s", qPrintable(e.message()));
    for (int i = 0; q.next(); ++i)
        if (i == skip)
            return q.value(0).toString().trimmed();
    return {};
}

// The reference of an application of the office of `applType`, alone under its reference, whose
// latest status is `status` (0: any).
QString application(qint64 applType, int status = 0, int skip = 0)
{
    return nth(
        QStringLiteral(
            "SELECT p.vCtrRefNo FROM regProcessing p WHERE p.cpLocCode = ? AND (? = 0 OR "
            "p.npApplTypeId = ?) AND (? = 0 OR (SELECT MAX(s.npStatusCode) FROM regAppStatuses s WHERE "
            "s.npCtrId = p.npCtrId AND s.npRegProcId = p.npRegProcId) = ?) AND NOT EXISTS (SELECT 1 "
            "FROM regProcessing o WHERE o.vCtrRefNo = p.vCtrRefNo AND o.npRegProcId <> p.npRegProcId) "
            "ORDER BY p.npCtrId, p.npRegProcId"),
        {kOffice, applType, applType, status, status}, skip);
}

// A window of the table, opened on a stored record as a clerk finds it (in viewing, or already
// editing where the window's Edit is the search).
using Opener = std::function<std::unique_ptr<QWidget>()>;
// Adds one detail row to a window in editing, as the clerk fills it; false when it cannot.
using Adder = std::function<bool(QWidget*)>;

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Adder)

namespace {

template <class W> std::unique_ptr<QWidget> widget(std::unique_ptr<W> w)
{
    return std::unique_ptr<QWidget>(w.release());
}

std::unique_ptr<QWidget> codeWindow(const QString& name)
{
    auto w = openRegistered<frmGridMaster>(name);
    if (auto* items = qobject_cast<frmCriteriaDetails*>(w.get())) {
        items->cmbType->setCurrentIndex(items->cmbType->findData(1));
        items->cmbCrtGroup->setBoundValue(34);
    }
    if (auto* regions = qobject_cast<frmRegion*>(w.get()))
        regions->dcbCountry->setBoundValue(1);
    if (auto* after = qobject_cast<frmAfterInspMaster*>(w.get()))
        for (int i = 0; i < after->cmbCrtGroup->count() && w->recordset()->recordCount() == 0; ++i)
            after->cmbCrtGroup->setCurrentIndex(i);
    if (w && w->recordset()->recordCount() > 0)
        w->recordset()->moveFirst();
    return widget(std::move(w));
}

std::unique_ptr<QWidget> distribution()
{
    auto w = openRegistered<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
    MasterDriver d(w.get());
    const int row = d.rowOf(nth(QStringLiteral("SELECT g.vCritGrpName FROM regCritGrpMstr g WHERE EXISTS "
                                               "(SELECT 1 FROM regCritDist d WHERE d.nfkCritGrpId = "
                                               "g.npCritGrpId) ORDER BY g.npCritGrpId"),
                                {}));
    if (row < 0)
        return nullptr;
    d.makeCurrent(row);
    w->dgdCriteriaMaster_DblClick();
    return widget(std::move(w));
}

// The status events of the window `name` at a date, one of them stored through the window first.
std::unique_ptr<QWidget> statusEvents(const QString& name)
{
    const bool registered = name == QLatin1String("frmCntrctDRS");
    const QString picked =
        nth(registered ? QStringLiteral("SELECT MIN(vpRegNoId) FROM regContractors WHERE cpLocCode = ? AND "
                                        "bActive = 1")
                       : QStringLiteral("SELECT MIN(vCtrRefNo) FROM regProcessing WHERE cpLocCode = ? AND "
                                        "npApplTypeId = 13"),
            {kOffice});
    const auto open = [&] {
        auto w = openRegistered<StatusEventsWindow>(name);
        reg::StatusDriver d(w.get());
        d.chooseDate(QDate::currentDate().addDays(-2));
        d.chooseKind(QStringLiteral("SUSPENDED"));
        return w;
    };
    {
        auto w = open();
        reg::StatusDriver d(w.get());
        d.click("cmdNew");
        if (!d.pick(d.records(), picked) || !d.type(d.records() - 1, "VRemarks", QStringLiteral("stored")))
            return nullptr;
        d.click("cmdSave");
    }
    auto w = open();
    return w->recordset()->recordCount() > 0 ? widget(std::move(w)) : nullptr;
}

std::unique_ptr<QWidget> movements()
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q,
                      QStringLiteral("SELECT vRefNo, nfkSenderId, nDocumentID FROM regFileMvmtDtls WHERE "
                                     "cpLocCode = ? ORDER BY npFileMvmtId DESC"),
                      {kOffice}, &e) ||
        !q.next())
        return nullptr;
    reg::MovementUsers users;
    signIn(kOffice, users.add(QStringLiteral("unchanged1"), q.value(1).toString(), false, kOffice));
    auto w = openRegistered<frmFileMovementReg>(QStringLiteral("frmFileMovementReg"));
    reg::MovementDriver d(w.get());
    d.search(q.value(0).toString().trimmed());
    w->dcbDocName->setBoundValue(q.value(2));
    return widget(std::move(w));
}

std::unique_ptr<QWidget> contractorType()
{
    ContractorTypeDriver d;
    return widget(std::move(d.w));
}

std::unique_ptr<QWidget> control()
{
    ControlDriver d;
    if (d.grid()->rows() < 2)
        return nullptr;
    d.grid()->setRow(1);
    return widget(std::move(d.w));
}

// The requirements of the first type, with a set of today stored (copied from the latest set).
std::unique_ptr<QWidget> requirements(const QString& name)
{
    const int tag = name == QLatin1String("frmFinReq") ? 1 : 2;
    const auto open = [&] {
        auto w = openRegistered<RequirementWindow>(name);
        w->cmbContType->setCurrentIndex(0);
        emit w->cmbContType->activated(0);
        return w;
    };
    auto w = open();
    // A set stored without a currency is given the first one offered, so that the window shows what
    // is stored.
    if (w->dcbCurrency && w->dcbCurrency->currentIndex() < 0 && w->dcbCurrency->count() > 0) {
        sql(QStringLiteral(
                "UPDATE regFinExpReq SET vfkCurrency = ? WHERE nReqTag = ? AND vfkCurrency IS NULL"),
            {w->dcbCurrency->itemText(0), tag});
        w = open();
    }
    if (w->dtpEffDate->date() != QDate::currentDate()) {
        sql(QStringLiteral(
                "INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId, "
                "vfkCurrency, nParam1, nParam2, nParam3, vfkUserId, dLast_Update_date) SELECT cpLocCode, "
                "nfkCntrClassId, ?, nReqTag, nfkTypeId, vfkCurrency, nParam1, nParam2, nParam3, 'other', ? "
                "FROM regFinExpReq WHERE nReqTag = ? AND nfkTypeId = ? AND dWef_date = ?"),
            {sqlDate(QDate::currentDate()), sqlDate(QDate::currentDate()), tag,
             w->cmbContType->currentData().toLongLong(), sqlDate(w->dtpEffDate->date())});
        w = open();
    }
    return widget(std::move(w));
}

std::unique_ptr<QWidget> classLimits()
{
    const QString name = QStringLiteral("frmTypeClassAmountLimitPerContract");
    if (number(QStringLiteral("SELECT COUNT(*) FROM regClassLimit WHERE cpLocCode = ? AND dWef_date = ?"),
               {kOffice, sqlDate(QDate::currentDate())}) == 0) {
        auto w = openRegistered<frmTypeClassAmountLimitPerContract>(name);
        if (w->dcbCurrency->currentIndex() < 0)
            w->dcbCurrency->setCurrentIndex(0);
        w->cmdNew->click();
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("1500"));
        w->msfGrid->setCurrentCell(2, 1);
        w->cmdSave->click();
    }
    auto w = openRegistered<frmTypeClassAmountLimitPerContract>(name);
    w->dtpEffDate->setDate(QDate::currentDate());
    return widget(std::move(w));
}

// The directors' qualification of the first type, saved once through the window.
std::unique_ptr<QWidget> directorsQualification()
{
    const QString name = QStringLiteral("frmMinTechQlfDirector");
    {
        auto w = openRegistered<frmMinTechQlfDirector>(name);
        w->cmdEdit->click();
        const int at = w->cmb1->findText(QStringLiteral("Degree in Engineering"));
        w->cmb1->setCurrentIndex(at >= 0 ? at : w->cmb1->count() - 1);
        w->msfGrid->setCurrentCell(2, 1);
        w->cmdSave->click();
    }
    return widget(openRegistered<frmMinTechQlfDirector>(name));
}

std::unique_ptr<QWidget> weights()
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(
            q,
            QStringLiteral("SELECT nfkTypeId, nfkClassId, nfkCritGrpId, dwef_date FROM regMinCritWghts "
                           "WHERE cpLocCode = ? ORDER BY npMinCrtrWtID"),
            {kOffice}, &e) ||
        !q.next())
        return nullptr;
    auto w = openRegistered<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
    w->dcbContractorType->setCurrentIndex(w->dcbContractorType->findData(q.value(0)));
    w->dcbContrClass->setCurrentIndex(w->dcbContrClass->findData(q.value(1)));
    w->dcbCriteriaGroup->setCurrentIndex(w->dcbCriteriaGroup->findData(q.value(2)));
    w->dtpEffDate->setDate(toDate(q.value(3)));
    return widget(std::move(w));
}

std::unique_ptr<QWidget> conditions()
{
    return widget(openRegistered<frmIndExp>(QStringLiteral("frmIndExp")));
}

std::unique_ptr<QWidget> checklistDefinition()
{
    auto w = openRegistered<frmChecklistGroupDetail>(QStringLiteral("frmChecklistGroupDetail"));
    w->dcbApplType->setCurrentIndex(w->dcbApplType->findData(11));
    w->dcbContCat->setCurrentIndex(w->dcbContCat->findData(1));
    w->cbGrpName->setCurrentIndex(w->cbGrpName->findText(QStringLiteral("documents")));
    w->cbGrpName_Click();
    w->dtpEffDate->setDate(toDate(sql(QStringLiteral(
        "SELECT MAX(dWef_date) FROM regCheckList WHERE nfkApplTypeId = 11 AND nfkCategoryId = 1"))));
    return widget(std::move(w));
}

// A first registration received on a manual receipt through the window, found again.
std::unique_ptr<QWidget> receipt()
{
    const QString name = QStringLiteral("frmReceiveApplForm");
    const QString number = QStringLiteral("UNCHANGED-1");
    {
        auto w = openRegistered<frmReceiveApplForm>(name);
        w->chkManRec->setChecked(true);
        w->txtRecptno->setText(number);
        w->cmdNew->click();
        if (!w->dcbApplType->setBoundValue(11) || !w->dcbCntrctCat->setBoundValue(1))
            return nullptr;
        w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(QStringLiteral("Civil")));
        if (!w->dcbCntrctClass->setBoundValue(3))
            return nullptr;
        w->txtAppName->setText(QStringLiteral("Unchanged Builders Ltd"));
        w->txtAppAddr->setPlainText(QStringLiteral("P.O. Box 5, Tanga"));
        w->cmdGenRef->click();
        w->cmdSave->click();
    }
    auto w = openRegistered<frmReceiveApplForm>(name);
    w->chkManRec->setChecked(true);
    w->txtRecptno->setText(number);
    return widget(std::move(w));
}

template <class W> std::unique_ptr<QWidget> byReference(const QString& name, const QString& ref, bool search)
{
    auto w = openRegistered<W>(name);
    if (!w || ref.isEmpty())
        return nullptr;
    w->txtRefNo->setText(ref);
    if (search)
        w->cmdSearch->click();
    return widget(std::move(w));
}

std::unique_ptr<QWidget> afterInspection()
{
    const QString ref = application(0, 20);
    {
        auto w = openRegistered<frmCheckListAfterInsp>(QStringLiteral("frmCheckListAfterInsp"));
        w->txtRefNo->setText(ref);
        w->cmdSearch->click();
        w->cmdEdit->click();
        w->answers()->setCells(
            1, {QStringLiteral("Y"), QDate::currentDate(), QStringLiteral("seen"), QStringLiteral("stored")});
        w->cmdSave->click();
    }
    return byReference<frmCheckListAfterInsp>(QStringLiteral("frmCheckListAfterInsp"), ref, true);
}

std::unique_ptr<QWidget> inspection()
{
    const QString ref = application(0, 15, 1);
    {
        inspection::Window d;
        d.f()->txtRefNo->setText(ref);
        d.click("cmdNew");
        d.fillTabs();
        d.f()->dcbOLTown->setBoundValue(1);
        d.inspectEveryRow();
        d.click("cmdSave");
    }
    return byReference<frmInspectionDetails>(inspection::kWindow, ref, true);
}

std::unique_ptr<QWidget> submission()
{
    auto w = openRegistered<frmMBSub>(QStringLiteral("frmMBSub"));
    w->optMgmt->click();
    w->cmdSearch->click();
    return widget(std::move(w));
}

std::unique_ptr<QWidget> meeting()
{
    const QDate date = toDate(
        sql(QStringLiteral("SELECT MIN(dMeetDate) FROM regMBMeet WHERE cpLocCode = ? AND cpMeetType = 'M'"),
            {kOffice}));
    auto w = openRegistered<frmMgmtBoardApproval>(QStringLiteral("frmMgmtBoardApproval"));
    w->optMgmt->click();
    w->DtpFmDate->setDate(date);
    w->cmdSearch->click();
    return widget(std::move(w));
}

// A registered contractor's first registration, the application approved in the register's class
// and type on a date of its own, before the register's date of registration, saved once.
std::unique_ptr<QWidget> changeInfoOfARegistered()
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(
            q,
            QStringLiteral("SELECT b.npCtrId, b.npRegProcId, b.vCtrRefNo, a.nfkClassId, a.nfkTypeId, "
                           "a.dYearOfReg FROM regContractors a JOIN regProcessing b ON a.npCtrId = "
                           "b.npCtrId WHERE b.cpLocCode = ? AND b.npApplTypeId = 11 AND NOT EXISTS "
                           "(SELECT 1 FROM regAppStatuses s WHERE s.npStatusCode = 30 AND "
                           "s.vDocRefNo = b.vCtrRefNo) AND NOT EXISTS (SELECT 1 FROM regProcessing o "
                           "WHERE o.vCtrRefNo = b.vCtrRefNo AND o.npRegProcId <> b.npRegProcId) "
                           "ORDER BY b.npCtrId, b.npRegProcId"),
            {kOffice}, &e) ||
        !q.next())
        return nullptr;
    sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = ?, nTypeId = ?, dApprovedDate = ? WHERE "
                       "npCtrId = ? AND npRegProcId = ?"),
        {q.value(3), q.value(4), sqlDate(toDate(q.value(5)).addDays(-30)), q.value(0), q.value(1)});
    // Saved once through the window, which gives the reference the form its prefix and classes make.
    {
        auto w = byReference<frmChangeInfo>(QStringLiteral("frmChangeInfo"), q.value(2).toString().trimmed(),
                                            false);
        auto* change = static_cast<frmChangeInfo*>(w.get());
        change->cmdEdit->click();
        change->cmdSave->click();
    }
    return byReference<frmChangeInfo>(
        QStringLiteral("frmChangeInfo"),
        sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ?"),
            {q.value(0), q.value(1)})
            .toString()
            .trimmed(),
        false);
}

std::unique_ptr<QWidget> registeredFile()
{
    return byReference<frmRegContDet>(
        QStringLiteral("frmRegContDet"),
        nth(QStringLiteral(
                "SELECT a.vCtrRefNo FROM regProcessing a JOIN regContractors c ON c.cpLocCode = "
                "a.cpLocCode AND c.npCtrId = a.npCtrId WHERE a.cpLocCode = ? AND a.npApplTypeId <> "
                "13 ORDER BY a.npCtrId, a.npRegProcId"),
            {kOffice}),
        false);
}

// A director's (or key staff member's) biodata, stored through the window first for a staff member.
std::unique_ptr<QWidget> biodata(const QString& name)
{
    const bool director = name == QLatin1String("frmPersonalBioData");
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q,
                      director ? QStringLiteral("SELECT vfkRefNo, npSno FROM regPBDtls WHERE cpLocCode = ? "
                                                "ORDER BY npCtrId DESC, npSno")
                               : QStringLiteral("SELECT vfkRefNo, npSno FROM regFUStaff WHERE cpLocCode = ? "
                                                "ORDER BY npCtrId DESC, npSno"),
                      {kOffice}, &e) ||
        !q.next())
        return nullptr;
    const QString ref = q.value(0).toString().trimmed(), serial = q.value(1).toString();
    const auto open = [&] {
        auto w = openRegistered<BiodataWindow>(name);
        WindowDriver d(w.get());
        d.control<QLineEdit>("txtRefNo")->setText(ref);
        d.click("cmdSearch");
        auto* persons = d.control<QComboBox>("cmbCntrctId");
        persons->setCurrentIndex(persons->findText(serial));
        return w;
    };
    if (!director) {
        auto w = open();
        WindowDriver d(w.get());
        d.click("cmdEdit");
        d.control<QLineEdit>("txtYrExp")->setText(QStringLiteral("9"));
        d.click("cmdSave");
    }
    return widget(open());
}

struct Unchanged
{
    QString window;
    QString record; // in words
    Opener open;
    // Empty: Edit opens the record. Else why no stored record is ever saved again: the window
    // never enables Edit, and shows Save disabled with the record.
    QString notEdited = QString();
};

const QList<Unchanged>& unchangedSaves()
{
    static const QList<Unchanged> rows = [] {
        QList<Unchanged> out;
        for (const char* name :
             {"frmAppLType", "frmCntctStatus", "frmCntrctClass", "frmCountryMaster", "frmCriteriaDetails",
              "frmDocumentMaster", "frmMRegStatus", "frmQualificationMaster", "frmRegStatus",
              "frmAfterInspMaster", "frmCntrctCategory", "frmRegion", "frmCriteriaMaster"}) {
            const QString window = QString::fromLatin1(name);
            out.append({window, QStringLiteral("the code rows"), [window] { return codeWindow(window); }});
        }
        out.append({QStringLiteral("frmCriteriaMaster"), QStringLiteral("a group's distribution points"),
                    distribution});
        for (const char* name : {"frmCntrctDRS", "frmTempRegCtrDel"}) {
            const QString window = QString::fromLatin1(name);
            out.append(
                {window, QStringLiteral("the events of a date"), [window] { return statusEvents(window); }});
        }
        for (const char* name : {"frmExpReq", "frmFinReq"}) {
            const QString window = QString::fromLatin1(name);
            out.append(
                {window, QStringLiteral("the set of today"), [window] { return requirements(window); }});
        }
        for (const char* name : {"frmPersonalBioData", "frmPerBioDataStaff"}) {
            const QString window = QString::fromLatin1(name);
            out.append({window, QStringLiteral("a person's biodata"), [window] { return biodata(window); }});
        }
        out += QList<Unchanged>{
            {QStringLiteral("frmFileMovementReg"), QStringLiteral("a file's movements"), movements},
            {QStringLiteral("frmContractorType"), QStringLiteral("the first type"), contractorType},
            {QStringLiteral("frmControl"), QStringLiteral("a number definition"), control,
             QStringLiteral("a definition is saved by New only")},
            {QStringLiteral("frmTypeClassAmountLimitPerContract"), QStringLiteral("the limits of today"),
             classLimits},
            {QStringLiteral("frmMinTechQlfDirector"), QStringLiteral("the first type's qualification"),
             directorsQualification},
            {QStringLiteral("frmRegCriteriaWeights"), QStringLiteral("a stored set of weights"), weights},
            {QStringLiteral("frmIndExp"), QStringLiteral("the conditions"), conditions},
            {QStringLiteral("frmChecklistGroupDetail"),
             QStringLiteral("the documents of first registrations"), checklistDefinition},
            {QStringLiteral("frmReceiveApplForm"), QStringLiteral("a manual receipt"), receipt},
            {QStringLiteral("frmCheckListEntry"), QStringLiteral("an evaluated application's checklist"),
             [] {
                 return byReference<frmCheckListEntry>(QStringLiteral("frmCheckListEntry"),
                                                       application(0, 20, 1), false);
             }},
            {QStringLiteral("frmCheckListAfterInsp"), QStringLiteral("an after-inspection checklist"),
             afterInspection},
            {QStringLiteral("frmInspectionDetails"), QStringLiteral("an inspection"), inspection},
            {QStringLiteral("frmMBSub"), QStringLiteral("the submissions to the management"), submission},
            {QStringLiteral("frmMgmtBoardApproval"), QStringLiteral("a management meeting"), meeting},
            {QStringLiteral("frmChangeInfo"), QStringLiteral("a first registration not registered"),
             [] {
                 return byReference<frmChangeInfo>(QStringLiteral("frmChangeInfo"), application(11, 15, 1),
                                                   false);
             }},
            {QStringLiteral("frmChangeInfo"), QStringLiteral("a registered contractor's application"),
             changeInfoOfARegistered},
            {QStringLiteral("frmRegContDet"), QStringLiteral("a registered contractor's file"),
             registeredFile},
            {QStringLiteral("frmFstRegUpgrdApplicantDetails"), QStringLiteral("an upgrading's file"),
             [] {
                 return byReference<frmFstRegUpgrdApplicantDetails>(
                     QStringLiteral("frmFstRegUpgrdApplicantDetails"), application(12), false);
             }},
            {QStringLiteral("frmFstRegUpgrdApplicantDetails"), QStringLiteral("a first registration's file"),
             [] {
                 return byReference<frmFstRegUpgrdApplicantDetails>(
                     QStringLiteral("frmFstRegUpgrdApplicantDetails"), application(11, 15), false);
             }},
            {QStringLiteral("frmTempRegApplicantDetails"), QStringLiteral("a temporary registration's file"),
             [] {
                 return byReference<frmTempRegApplicantDetails>(QStringLiteral("frmTempRegApplicantDetails"),
                                                                application(13), false);
             }},
        };
        return out;
    }();
    return rows;
}

// A banker added through the row menu and typed.
bool addBanker(DetailGridSection* bankers, GridMenu* menu)
{
    menu->activate(bankers->view());
    menu->mnuAdd->trigger();
    const int row = bankers->recordset()->recordCount();
    return AppWindowDriver<QWidget>::type(bankers, row, "vBankName", QStringLiteral("Added Bank")) &&
           AppWindowDriver<QWidget>::type(bankers, row, "vBankAdd1", QStringLiteral("Added Street"));
}

// A training row typed into a person's biodata.
bool addTraining(QWidget* w)
{
    auto* person = qobject_cast<BiodataWindow*>(w);
    if (!person)
        return false;
    person->mnugrid->activate(person->trainingGrid()->view());
    person->mnugrid->mnuAdd->trigger();
    EditableDetailGrid* m = person->trainingGrid()->model();
    const int row = m->recordset()->recordCount();
    return m->setData(m->index(row, m->columnOfField(QStringLiteral("vInstName"))),
                      QStringLiteral("Polytechnic")) &&
           m->setData(m->index(row, m->columnOfField(QStringLiteral("vCertAward"))),
                      QStringLiteral("Certificate")) &&
           m->setData(m->index(row, m->columnOfField(QStringLiteral("dFromDate"))), QDate(2001, 1, 1)) &&
           m->setData(m->index(row, m->columnOfField(QStringLiteral("dToDate"))), QDate(2002, 1, 1));
}

struct Added
{
    QString window;
    QString record;
    Opener open;
    Adder add;
    QString table; // the one table the save writes into
};

const QList<Added>& addedRows()
{
    static const QList<Added> rows = [] {
        QList<Added> out;
        for (const Unchanged& u : unchangedSaves()) {
            if (u.window == QLatin1String("frmFstRegUpgrdApplicantDetails"))
                out.append({u.window, u.record, u.open,
                            [](QWidget* w) {
                                auto* f = qobject_cast<frmFstRegUpgrdApplicantDetails*>(w);
                                return f && addBanker(f->bankers, f->gridMenu);
                            },
                            QStringLiteral("regTFUregBank")});
            else if (u.window == QLatin1String("frmTempRegApplicantDetails"))
                out.append({u.window, u.record, u.open,
                            [](QWidget* w) {
                                auto* f = qobject_cast<frmTempRegApplicantDetails*>(w);
                                return f && addBanker(f->bankers, f->gridMenu);
                            },
                            QStringLiteral("regTFUregBank")});
            else if (u.window == QLatin1String("frmPersonalBioData"))
                out.append({u.window, u.record, u.open, addTraining, QStringLiteral("regPBTrgDtls")});
            else if (u.window == QLatin1String("frmPerBioDataStaff"))
                out.append({u.window, u.record, u.open, addTraining, QStringLiteral("regStaffTrgDet")});
        }
        return out;
    }();
    return rows;
}

// Every tab of a window shown once, as a clerk looking through the file: a tab's rows are read when
// it is first shown.
void showEveryTab(QWidget* w)
{
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int t = 0; t < tabs->count(); ++t)
            tabs->setCurrentIndex(t);
        tabs->setCurrentIndex(shown);
    }
}

// Edit of an opened window, as the clerk begins it (where Save is not enabled yet), and every tab
// shown once; false when Save is not enabled then.
bool beginEdit(QWidget* w)
{
    auto* edit = w->findChild<QAbstractButton*>(QStringLiteral("cmdEdit"));
    auto* save = w->findChild<QAbstractButton*>(QStringLiteral("cmdSave"));
    if (save && !save->isEnabled() && edit)
        edit->click();
    showEveryTab(w);
    return save && save->isEnabled();
}

// The writes the window's Save sends, watched, and (after them) what it said, for a message.
QStringList watchedSave(QWidget* w, const QString& window, const QString& path, const KeepingAnswers& boxes,
                        QString* said)
{
    WriteWatcher watcher(cnVEK());
    const qsizetype before = boxes.texts.size();
    watcher.begin(window, path);
    w->findChild<QAbstractButton*>(QStringLiteral("cmdSave"))->click();
    watcher.end();
    *said = watcher.writes().join(u'\n') + QStringLiteral("\nit said: ") + boxes.texts.mid(before).join(u'|');
    return watcher.writes();
}

} // namespace

class TestUnchangedSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init();

    void aSaveWithNothingChangedWritesNoRow_data();
    void aSaveWithNothingChangedWritesNoRow();
    void oneRowAddedIsTheOnlyRowWritten_data();
    void oneRowAddedIsTheOnlyRowWritten();
    void everyWindowThatSavesIsListed();

private:
    std::optional<Engine> m_office; // the engine whose office the rows share
};

void TestUnchangedSaves::init()
{
    if (m_office != currentEngine()) {
        useFreshDatabase();
        signIn(kOffice);
        GeneratorOptions options;
        options.contractors = 12;
        options.applications = 60;
        options.location = kOffice;
        DbError e;
        QVERIFY2(Generator(cnVEK(), options).run(nullptr, &e), qPrintable(e.message()));
        m_office = currentEngine();
    }
    signIn(kOffice);
}

void TestUnchangedSaves::aSaveWithNothingChangedWritesNoRow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("notEdited");
    for (const Unchanged& u : unchangedSaves())
        QTest::addRow("%s: %s", qPrintable(u.window), qPrintable(u.record))
            << u.window << u.open << u.notEdited;
}

// Edit and Save with nothing typed: the Save sends no write.
void TestUnchangedSaves::aSaveWithNothingChangedWritesNoRow()
{
    QFETCH(QString, window);
    QFETCH(Opener, open);
    QFETCH(QString, notEdited);
    KeepingAnswers boxes([](const MessageRecord&) { return int(vb::Yes); });
    Dialogs dialogs;
    const std::unique_ptr<QWidget> w = open();
    QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
    auto* edit = w->findChild<QAbstractButton*>(QStringLiteral("cmdEdit"));
    auto* save = w->findChild<QAbstractButton*>(QStringLiteral("cmdSave"));
    QVERIFY(save);
    if (!notEdited.isEmpty()) {
        QVERIFY2(!save->isEnabled() && (!edit || !edit->isEnabled()), qPrintable(notEdited));
        return;
    }
    QVERIFY2(beginEdit(w.get()), qPrintable(boxes.texts.join(u'|')));
    QString said;
    const QStringList writes = watchedSave(w.get(), window, QStringLiteral("Edit, Save with nothing changed"), boxes, &said);
    QVERIFY2(writes.isEmpty(), qPrintable(QStringLiteral("%1 wrote with nothing changed:\n").arg(window) + said));
}

void TestUnchangedSaves::oneRowAddedIsTheOnlyRowWritten_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Opener>("open");
    QTest::addColumn<Adder>("add");
    QTest::addColumn<QString>("table");
    for (const Added& a : addedRows())
        QTest::addRow("%s: %s", qPrintable(a.window), qPrintable(a.record))
            << a.window << a.open << a.add << a.table;
}

// Edit, one detail row added, Save: the Save sends one write, the insert of that row.
void TestUnchangedSaves::oneRowAddedIsTheOnlyRowWritten()
{
    QFETCH(QString, window);
    QFETCH(Opener, open);
    QFETCH(Adder, add);
    QFETCH(QString, table);
    KeepingAnswers boxes([](const MessageRecord&) { return int(vb::Yes); });
    Dialogs dialogs;
    const std::unique_ptr<QWidget> w = open();
    QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
    QVERIFY2(beginEdit(w.get()), qPrintable(boxes.texts.join(u'|')));
    QVERIFY2(add(w.get()), qPrintable(boxes.texts.join(u'|')));
    QString said;
    const QStringList writes = watchedSave(w.get(), window, QStringLiteral("Edit, one row added, Save"), boxes, &said);
    QVERIFY2(writes.size() == 1 &&
                 writes.constFirst().startsWith(table + QStringLiteral(": INSERT INTO "), Qt::CaseInsensitive),
             qPrintable(QStringLiteral("%1 wrote, for one %2 row added:\n").arg(window, table) + said));
}

// Every registered window with a Save button has a row of the property.
void TestUnchangedSaves::everyWindowThatSavesIsListed()
{
    QSet<QString> listed;
    for (const Unchanged& u : unchangedSaves())
        listed.insert(u.window.toLower());
    QStringList missing;
    forEveryWindow(false, [&](const QString& name, QWidget* w) {
        if (w->findChild<QAbstractButton*>(QStringLiteral("cmdSave")) && !listed.contains(name.toLower()))
            missing << name;
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

VEK_TEST_MAIN(TestUnchangedSaves)
#include "tst_unchangedsaves.moc"
