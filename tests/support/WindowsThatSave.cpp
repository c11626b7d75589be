#include "WindowsThatSave.h"

#include "AppWindowDriver.h"
#include "GeneratedOffice.h"
#include "TestSupport.h"
#include "tests/inspection/InspectionWindowDriver.h"
#include "tests/masters/ContractorTypeDriver.h"
#include "tests/masters/ControlDriver.h"
#include "tests/register/MovementFixture.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataWindow.h"
#include "board/BoardStores.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmIndExp.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "intake/frmCheckListAfterInsp.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "masters/GridMaster.h"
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
#include "shell/GridEditors.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>

namespace vek::test {

namespace {

const QString kOffice = kGeneratedOffice;
// The office beside the clerk's in the suites that add one (addSecondOffice).
const QString kSecondOffice = QStringLiteral("BR2");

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

template <class W> std::unique_ptr<QWidget> widget(std::unique_ptr<W> w)
{
    return std::unique_ptr<QWidget>(w.release());
}

std::unique_ptr<QWidget> codeWindow(const QString& name)
{
    auto w = codeWindowShowingRows(name);
    if (w && w->recordset()->recordCount() > 0)
        w->recordset()->moveFirst();
    return widget(std::move(w));
}

// The status events of the window `name` at a date, one of them stored through the window first.
std::unique_ptr<QWidget> statusEvents(const QString& name, const SaveClick& save)
{
    StoredStatusEvent stored =
        statusEventStored(name, QDate::currentDate().addDays(-2), QStringLiteral("stored"), save);
    return stored.window && stored.window->recordset()->recordCount() > 0 ? widget(std::move(stored.window))
                                                                          : nullptr;
}

// The movements of the latest file movement, as the clerk who sent it sees them.
// The office is shared by the suite's tests: the sender's user is added by the first that opens
// the movements, and signed in as by the others. A program signed in on the server as a user of
// his own sends in his own name: that user becomes the sender.
std::unique_ptr<QWidget> movements()
{
    reg::MovementUsers users;
    return widget(movementsAsTheirSender(Pick::Last, [&](const QString& sender) {
        if (!Connection::sessionUser().isEmpty()) {
            sql(QStringLiteral("UPDATE security_users SET cEmp_Code = ? WHERE lower(name) = lower(?)"),
                {sender, Connection::sessionUser()});
            return;
        }
        const QString id = QStringLiteral("unchanged1");
        const bool known =
            number(QStringLiteral("SELECT COUNT(*) FROM security_users WHERE name = ?"), {id}) > 0;
        signIn(kOffice, known ? id : users.add(id, sender, false, kOffice));
    }));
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
    const int tag = requirementTag(name);
    auto w = requirementsOfType(name, 0);
    if (!w)
        return nullptr;
    // A set stored without a currency is given the first one offered, so that the window shows what
    // is stored.
    if (w->dcbCurrency && w->dcbCurrency->currentIndex() < 0 && w->dcbCurrency->count() > 0) {
        sql(QStringLiteral(
                "UPDATE regFinExpReq SET vfkCurrency = ? WHERE nReqTag = ? AND vfkCurrency IS NULL"),
            {w->dcbCurrency->itemText(0), tag});
        w = requirementsOfType(name, 0);
    }
    if (w && w->dtpEffDate->date() != QDate::currentDate()) {
        storeTodaysRequirements(tag, w->cmbContType->currentData().toLongLong(), w->dtpEffDate->date());
        w = requirementsOfType(name, 0);
    }
    return widget(std::move(w));
}

// The directors' qualification of the first type, stored through the window first.
std::unique_ptr<QWidget> directorsQualification(const SaveClick& save)
{
    const QString name = QStringLiteral("frmMinTechQlfDirector");
    if (auto w = directorsQualificationChosen(name, QStringLiteral("Degree in Engineering")))
        save(w->cmdSave);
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
    return widget(
        weightsOf(QStringLiteral("frmRegCriteriaWeights"), {q.value(0), q.value(1), q.value(2), q.value(3)}));
}

std::unique_ptr<QWidget> conditions()
{
    return widget(openRegistered<frmIndExp>(QStringLiteral("frmIndExp")));
}

// A first registration received on a manual receipt through the window, found again.
std::unique_ptr<QWidget> receipt(const SaveClick& save)
{
    return widget(
        receiptEntered(QStringLiteral("UNCHANGED-1"), QStringLiteral("Unchanged Builders Ltd"), save));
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

// An after-inspection checklist of an evaluated application, answered and stored through the window
// first.
std::unique_ptr<QWidget> afterInspection(const SaveClick& save)
{
    const QString ref = application(0, 20);
    {
        auto w = openRegistered<frmCheckListAfterInsp>(QStringLiteral("frmCheckListAfterInsp"));
        w->txtRefNo->setText(ref);
        w->cmdSearch->click();
        w->cmdEdit->click();
        w->answers()->setCells(
            1, {QStringLiteral("Y"), QDate::currentDate(), QStringLiteral("seen"), QStringLiteral("stored")});
        save(w->cmdSave);
    }
    return byReference<frmCheckListAfterInsp>(QStringLiteral("frmCheckListAfterInsp"), ref, true);
}

// An inspection of an application of `applType` entered in full and stored through the
// window first.
std::unique_ptr<QWidget> anInspection(qint64 applType, const SaveClick& save)
{
    const QString ref = application(applType, 15, 1);
    {
        inspection::Window d;
        if (!d.enterNewInFull(ref))
            return nullptr;
        save(d.button("cmdSave"));
    }
    return byReference<frmInspectionDetails>(inspection::kWindow, ref, true);
}

// A meeting of today of `body` that decided the first application waiting for it, recorded
// through the window first (New, Approved in class 3, Save) where none is stored yet.
std::unique_ptr<QWidget> meetingOfToday(MeetingBody body, const SaveClick& save)
{
    const QDate today = QDate::currentDate();
    const auto meetingsOf = [body](const QDate& date) {
        return body == MeetingBody::Board ? boardMeetingsOf(date) : managementMeetingsOf(date);
    };
    if (number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet WHERE cpLocCode = ? AND cpMeetType = ? AND "
                              "dMeetDate = ?"),
               {kOffice, bodyLetter(body), sqlDate(today)}) == 0) {
        auto w = meetingsOf(today);
        if (!w || w->msfGrid->rows() < 2)
            return nullptr;
        w->cmdNew->click();
        w->msfGrid->setCurrentCell(1, 3);
        w->dcb1->setCurrentIndex(w->dcb1->findText(QStringLiteral("3")));
        CommitCellEditor(w->msfGrid, w->dcb1);
        w->msfGrid->setCurrentCell(1, 4);
        w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral("Approved")));
        CommitCellEditor(w->msfGrid, w->cmb1);
        w->txtMeetDtls->setText(body == MeetingBody::Board ? QStringLiteral("Board meeting")
                                                           : QStringLiteral("Management meeting"));
        save(w->cmdSave);
    }
    return widget(meetingsOf(today));
}

// Gives the firm profile of the application `ref` at the office the category the application does
// not hold (local and foreign, 1 and 2), as a profile saved apart from it holds it; or, `apart`
// false, the category it holds.
void profileCategoryApart(const QString& ref, bool apart = true)
{
    sql(QStringLiteral(
            "UPDATE regfUDtls SET nCategoryId = (SELECT CASE WHEN ? = 1 THEN 3 - p.nCategoryId ELSE "
            "p.nCategoryId END FROM regProcessing p WHERE p.cpLocCode = regfUDtls.cpLocCode AND "
            "p.vCtrRefNo = regfUDtls.vpRefNo) WHERE cpLocCode = ? AND vpRefNo = ?"),
        {int(apart), kOffice, ref});
}

// A first registration not registered whose firm profile holds its category.
std::unique_ptr<QWidget> changeInfoOfANewApplicant()
{
    const QString ref = application(11, 15, 1);
    if (ref.isEmpty())
        return nullptr;
    profileCategoryApart(ref, false);
    return byReference<frmChangeInfo>(QStringLiteral("frmChangeInfo"), ref, false);
}

// A registered contractor's first registration (the first or the last in key order, as `pick`
// says), approved as applied on a date of its own, before the register's date of registration; the
// register holds another name and category than the application, and the firm profile the
// application's category or, `profileAsRegister`, the register's (the window shows the register's
// name, category and date).
std::unique_ptr<QWidget> changeInfoOfARegistered(Pick pick, bool profileAsRegister)
{
    const QVariantList app = registeredFirstRegistration(pick);
    if (app.size() != 6)
        return nullptr;
    sql(QStringLiteral(
            "UPDATE regContractors SET nfkClassId = (SELECT nClassApplied FROM regProcessing WHERE "
            "npCtrId = ? AND npRegProcId = ?), nfkTypeId = (SELECT nTypeId FROM regProcessing WHERE "
            "npCtrId = ? AND npRegProcId = ?), vCtrName = vCtrName || ' (registered)', nfkCategoryId = "
            "(SELECT 3 - nCategoryId FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ?) WHERE "
            "npCtrId = ? AND nfkClassId = ? AND nfkTypeId = ?"),
        {app.at(0), app.at(1), app.at(0), app.at(1), app.at(0), app.at(1), app.at(0), app.at(3), app.at(4)});
    sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = nClassApplied, dApprovedDate = ? WHERE "
                       "npCtrId = ? AND npRegProcId = ?"),
        {sqlDate(toDate(app.at(5)).addDays(-30)), app.at(0), app.at(1)});
    const QString ref = app.at(2).toString().trimmed();
    sql(QStringLiteral(
            "UPDATE regfUDtls SET nCategoryId = (SELECT CASE WHEN ? = 1 THEN 3 - nCategoryId ELSE "
            "nCategoryId "
            "END FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ?) WHERE cpLocCode = ? AND vpRefNo "
            "= ?"),
        {int(profileAsRegister), app.at(0), app.at(1), kOffice, ref});
    return byReference<frmChangeInfo>(QStringLiteral("frmChangeInfo"), ref, false);
}

// A first registration of the second office, where the clerk does not work: Change of Basic Info
// renames an application of any location. The suite's second office is added when it has none.
// `registered`: the contractor is registered there under the application's name, type, category
// and applied class, on a date of the register's own, and the application approved as applied on that
// date.
std::unique_ptr<QWidget> changeInfoAtAnotherLocation(bool registered)
{
    const QString firstRegistrations = QStringLiteral(
        "SELECT p.vCtrRefNo FROM regProcessing p WHERE p.cpLocCode = ? AND p.npApplTypeId = 11 AND "
        "p.nClassApplied IS NOT NULL AND p.nTypeId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regProcessing o "
        "WHERE o.vCtrRefNo = p.vCtrRefNo AND NOT (o.npCtrId = p.npCtrId AND o.npRegProcId = p.npRegProcId)) "
        "AND NOT EXISTS (SELECT 1 FROM regAppStatuses s WHERE s.npStatusCode = 30 AND s.vDocRefNo = "
        "p.vCtrRefNo) ORDER BY p.npCtrId, p.npRegProcId");
    if (nth(firstRegistrations, {kSecondOffice}, 1).isEmpty())
        addSecondOffice(kSecondOffice);
    // The second office numbers its applications by its own definitions, as a location does: their
    // prefix makes its copies' references (BR2-HQ-...) again.
    sql(QStringLiteral(
            "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, nPrePostFix, "
            "vPreFixVal, "
            "vPostFixVal, bDateIncluded, nSqStartNo, nLastIncreNo, vfkUserId, dLast_Update_date) SELECT ?, "
            "c.npCtrlId, c.cpType, c.vModuleID, c.vTblName, c.nPrePostFix, ? || c.vPreFixVal, c.vPostFixVal, "
            "c.bDateIncluded, "
            "c.nSqStartNo, c.nLastIncreNo, c.vfkUserId, c.dLast_Update_date FROM tblControlId c WHERE "
            "c.cpLocCode "
            "= ? AND NOT EXISTS (SELECT 1 FROM tblControlId d WHERE d.cpLocCode = ?)"),
        {kSecondOffice, kSecondOffice + QLatin1Char('-'), kOffice, kSecondOffice});
    const QString ref = nth(firstRegistrations, {kSecondOffice}, registered ? 1 : 0);
    if (ref.isEmpty())
        return nullptr;
    if (registered) {
        sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = nClassApplied, dApprovedDate = ? WHERE "
                           "cpLocCode = ? AND vCtrRefNo = ? AND nClassApproved IS NULL"),
            {sqlDate(QDate(2025, 6, 2)), kSecondOffice, ref});
        sql(QStringLiteral(
                "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId, "
                "nfkCategoryId, bActive, dYearOfReg) SELECT p.cpLocCode, ? || CAST(p.npCtrId AS "
                "VARCHAR(20)), "
                "p.npCtrId, p.vAppName, p.nTypeId, p.nClassApproved, p.nCategoryId, 1, ? FROM regProcessing "
                "p "
                "WHERE p.cpLocCode = ? AND p.vCtrRefNo = ? AND NOT EXISTS (SELECT 1 FROM regContractors c "
                "WHERE "
                "c.npCtrId = p.npCtrId AND c.nfkTypeId = p.nTypeId AND c.nfkClassId = p.nClassApproved)"),
            {kSecondOffice + QStringLiteral("/REG/"), sqlDate(QDate(2025, 7, 1)), kSecondOffice, ref});
    }
    return byReference<frmChangeInfo>(QStringLiteral("frmChangeInfo"), ref, false);
}

// A first registration not registered whose firm profile holds another category than the
// application, as many a generated one does: the window shows the application's.
std::unique_ptr<QWidget> changeInfoOfAProfileApart()
{
    const QString ref = application(11, 25);
    if (ref.isEmpty())
        return nullptr;
    profileCategoryApart(ref);
    return byReference<frmChangeInfo>(QStringLiteral("frmChangeInfo"), ref, false);
}

std::unique_ptr<QWidget> registeredFile()
{
    return byReference<frmRegContDet>(QStringLiteral("frmRegContDet"), registeredFileReference(0), false);
}

// A director's (or key staff member's) biodata; a staff member's is stored through the window first
// when it is not stored yet.
std::unique_ptr<QWidget> biodata(const QString& name, const SaveClick& save)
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
    if (!director &&
        number(QStringLiteral("SELECT COUNT(*) FROM regStaffPbDtls WHERE cpLocCode = ? AND vfkRefNo "
                              "= ? AND npSno = ?"),
               {kOffice, ref, serial}) == 0) {
        auto w = personsBiodata(name, ref, serial);
        WindowDriver d(w.get());
        d.click("cmdEdit");
        d.control<QLineEdit>("txtYrExp")->setText(QStringLiteral("9"));
        save(d.button("cmdSave"));
    }
    return widget(personsBiodata(name, ref, serial));
}

// An opener of a record stored before the test: it saves nothing first.
Opener stored(const std::function<std::unique_ptr<QWidget>()>& open)
{
    return [open](const SaveClick&) { return open(); };
}

} // namespace

const QList<WindowThatSaves>& windowsThatSave()
{
    static const QList<WindowThatSaves> rows = [] {
        QList<WindowThatSaves> out;
        for (const char* name :
             {"frmAppLType", "frmCntctStatus", "frmCntrctClass", "frmCountryMaster", "frmCriteriaDetails",
              "frmDocumentMaster", "frmMRegStatus", "frmQualificationMaster", "frmRegStatus",
              "frmAfterInspMaster", "frmCntrctCategory", "frmRegion", "frmCriteriaMaster"}) {
            const QString window = QString::fromLatin1(name);
            out.append({window, QStringLiteral("the code rows"),
                        [window](const SaveClick&) { return codeWindow(window); }});
        }
        out.append({QStringLiteral("frmCriteriaMaster"), QStringLiteral("a group's distribution points"),
                    [](const SaveClick&) { return widget(distributionShown()); }});
        for (const char* name : {"frmCntrctDRS", "frmTempRegCtrDel"}) {
            const QString window = QString::fromLatin1(name);
            out.append({window, QStringLiteral("the events of a date"),
                        [window](const SaveClick& save) { return statusEvents(window, save); }});
        }
        for (const char* name : {"frmExpReq", "frmFinReq"}) {
            const QString window = QString::fromLatin1(name);
            out.append({window, QStringLiteral("the set of today"),
                        [window](const SaveClick&) { return requirements(window); }});
        }
        for (const char* name : {"frmPersonalBioData", "frmPerBioDataStaff"}) {
            const QString window = QString::fromLatin1(name);
            out.append({window, QStringLiteral("a person's biodata"),
                        [window](const SaveClick& save) { return biodata(window, save); }});
        }
        out += QList<WindowThatSaves>{
            {QStringLiteral("frmFileMovementReg"), QStringLiteral("a file's movements"), stored(movements)},
            {QStringLiteral("frmContractorType"), QStringLiteral("the first type"), stored(contractorType)},
            {QStringLiteral("frmControl"), QStringLiteral("a number definition"), stored(control),
             QStringLiteral("a definition is saved by New only")},
            {QStringLiteral("frmTypeClassAmountLimitPerContract"), QStringLiteral("the limits of today"),
             [](const SaveClick& save) { return widget(classLimitsOfToday(save)); }},
            {QStringLiteral("frmMinTechQlfDirector"), QStringLiteral("the first type's qualification"),
             directorsQualification},
            {QStringLiteral("frmRegCriteriaWeights"), QStringLiteral("a stored set of weights"),
             stored(weights)},
            {QStringLiteral("frmIndExp"), QStringLiteral("the conditions"), stored(conditions)},
            {QStringLiteral("frmChecklistGroupDetail"),
             QStringLiteral("the documents of first registrations"),
             stored([] { return widget(firstRegistrationDocuments()); })},
            {QStringLiteral("frmReceiveApplForm"), QStringLiteral("a manual receipt"), receipt},
            {QStringLiteral("frmCheckListEntry"), QStringLiteral("an evaluated application's checklist"),
             stored([] {
                 return byReference<frmCheckListEntry>(QStringLiteral("frmCheckListEntry"),
                                                       application(0, 20, 1), false);
             })},
            {QStringLiteral("frmCheckListAfterInsp"), QStringLiteral("an after-inspection checklist"),
             afterInspection},
            {QStringLiteral("frmInspectionDetails"), QStringLiteral("a first registration's inspection"),
             [](const SaveClick& save) { return anInspection(appltype::kFirstRegistration, save); }},
            {QStringLiteral("frmInspectionDetails"), QStringLiteral("an upgrading's inspection"),
             [](const SaveClick& save) { return anInspection(appltype::kUpgrading, save); }},
            {QStringLiteral("frmMBSub"), QStringLiteral("the submissions to the management"),
             stored([] { return widget(managementSubmissions()); })},
            {QStringLiteral("frmMBSub"), QStringLiteral("the submissions to the board"),
             stored([] { return widget(boardSubmissions()); })},
            {QStringLiteral("frmMgmtBoardApproval"), QStringLiteral("a management meeting of today"),
             [](const SaveClick& save) { return meetingOfToday(MeetingBody::Management, save); }},
            {QStringLiteral("frmMgmtBoardApproval"), QStringLiteral("a board meeting of today"),
             [](const SaveClick& save) { return meetingOfToday(MeetingBody::Board, save); }},
            {QStringLiteral("frmChangeInfo"), QStringLiteral("a first registration not registered"),
             stored(changeInfoOfANewApplicant)},
            {QStringLiteral("frmChangeInfo"),
             QStringLiteral("a first registration whose firm profile holds another category"),
             stored(changeInfoOfAProfileApart)},
            {QStringLiteral("frmChangeInfo"), QStringLiteral("a registered contractor's application"),
             stored([] { return changeInfoOfARegistered(Pick::First, false); })},
            {QStringLiteral("frmChangeInfo"),
             QStringLiteral("a registered contractor's application whose firm profile holds the register's "
                            "category"),
             stored([] { return changeInfoOfARegistered(Pick::Last, true); })},
            {QStringLiteral("frmChangeInfo"), QStringLiteral("a first registration of another location"),
             stored([] { return changeInfoAtAnotherLocation(false); })},
            {QStringLiteral("frmChangeInfo"),
             QStringLiteral("a registered contractor's application of another location"),
             stored([] { return changeInfoAtAnotherLocation(true); })},
            {QStringLiteral("frmChangeInfo"),
             QStringLiteral("an upgrading, whose applied class alone is saved"), stored([] {
                 return byReference<frmChangeInfo>(QStringLiteral("frmChangeInfo"), application(12, 0, 1),
                                                   false);
             })},
            {QStringLiteral("frmRegContDet"), QStringLiteral("a registered contractor's file"),
             stored(registeredFile)},
            {QStringLiteral("frmFstRegUpgrdApplicantDetails"), QStringLiteral("an upgrading's file"),
             stored([] {
                 return byReference<frmFstRegUpgrdApplicantDetails>(
                     QStringLiteral("frmFstRegUpgrdApplicantDetails"), application(12), false);
             })},
            {QStringLiteral("frmFstRegUpgrdApplicantDetails"), QStringLiteral("a first registration's file"),
             stored([] {
                 return byReference<frmFstRegUpgrdApplicantDetails>(
                     QStringLiteral("frmFstRegUpgrdApplicantDetails"), application(11, 15), false);
             })},
            {QStringLiteral("frmTempRegApplicantDetails"), QStringLiteral("a temporary registration's file"),
             stored([] {
                 return byReference<frmTempRegApplicantDetails>(QStringLiteral("frmTempRegApplicantDetails"),
                                                                application(13), false);
             })},
        };
        return out;
    }();
    return rows;
}

void showEveryTabOf(QWidget* w)
{
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
        showEveryTab(tabs);
}

bool beginEdit(QWidget* w)
{
    auto* edit = w->findChild<QAbstractButton*>(QStringLiteral("cmdEdit"));
    auto* save = w->findChild<QAbstractButton*>(QStringLiteral("cmdSave"));
    if (save && !save->isEnabled() && edit)
        edit->click();
    showEveryTabOf(w);
    return save && save->isEnabled();
}

void bringIntoView(QWidget* w)
{
    for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(p);
}

bool partOfAnother(QWidget* w, QWidget* window)
{
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
            qobject_cast<QAbstractItemView*>(p) || qobject_cast<QCalendarWidget*>(p))
            return true;
    return false;
}

QWidget* editorOver(QWidget* window, FlexGrid* grid)
{
    const QRect cell(grid->mapToGlobal(grid->cellRect(grid->row(), grid->col()).topLeft()),
                     grid->cellRect(grid->row(), grid->col()).size());
    if (cell.isEmpty())
        return nullptr;
    for (QWidget* e : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(e) && !qobject_cast<QComboBox*>(e) && !qobject_cast<QDateEdit*>(e))
            continue;
        if (!e->isVisible() || grid->isAncestorOf(e) || partOfAnother(e, window))
            continue;
        if (QRect(e->mapToGlobal(QPoint(0, 0)), e->size()).intersects(cell))
            return e;
    }
    return nullptr;
}

} // namespace vek::test
