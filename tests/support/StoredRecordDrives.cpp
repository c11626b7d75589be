/*
 * Drives the program's windows from tests: a lookup query on the office's connection picks a
 * stored record where one has to be found, the window is opened by its registered name, and its
 * controls are set as a clerk would set them. The window is handed back in a unique_ptr, so the
 * caller owns it. Drives that must store something first do so in one window and then open
 * another, so what is shown comes from the database and not from leftover entry. They share no
 * state here beyond that database, so what one drive stores is there for the next.
 */
#include "StoredRecordDrives.h"

#include "GeneratedOffice.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/masters/MasterDriver.h"
#include "tests/register/StatusFixture.h"

#include "biodata/BiodataWindow.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "masters/frmAfterInspMaster.h"
#include "masters/frmRegion.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "register/StatusEventsWindow.h"
#include "register/frmFileMovementReg.h"
#include "requirements/RequirementWindow.h"
#include "requirements/frmMinTechQlfDirector.h"
#include "requirements/frmTypeClassAmountLimitPerContract.h"
#include "shell/VEKDatEnv.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

namespace vek::test {

// Walks the result forward, counting from 0: with skip 2 the rows at i = 0 and 1 are passed over
// and the third is returned. A failed statement only warns; next() then finds no row, so the
// caller gets the same empty list as for a result with too few rows.
QVariantList nthRow(const QString& statement, const QVariantList& values, int skip)
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, statement, values, &e))
        qWarning("%s: %s", qPrintable(statement), qPrintable(e.message()));
    for (int i = 0; q.next(); ++i)
        if (i == skip) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c);
            return row;
        }
    return {};
}

// Returns true whatever the window made of the click, so a drive given this one never stops at its
// save step.
bool clickSave(QAbstractButton* save)
{
    save->click();
    return true;
}

void showEveryTab(QTabWidget* tabs)
{
    // Kept before the loop, which changes the current tab: with three tabs and the second shown,
    // the loop visits 0, 1, 2 and the last line goes back to 1.
    const int shown = tabs->currentIndex();
    for (int t = 0; t < tabs->count(); ++t)
        tabs->setCurrentIndex(t);
    tabs->setCurrentIndex(shown);
}

std::unique_ptr<frmGridMaster> codeWindowShowingRows(const QString& name)
{
    auto w = openRegistered<frmGridMaster>(name);
    if (!w)
        return w;
    // The casts tell which code window was opened; a window of another kind passes through them
    // untouched.
    if (auto* items = qobject_cast<frmCriteriaDetails*>(w.get())) {
        items->cmbType->setCurrentIndex(items->cmbType->findData(1));
        items->cmbCrtGroup->setBoundValue(34);
    }
    if (auto* regions = qobject_cast<frmRegion*>(w.get()))
        regions->dcbCountry->setBoundValue(1);
    // Tries the groups in list order and stops at the first that leaves rows in the recordset. The
    // count is read straight after the choice, so this relies on the window refilling its
    // recordset within setCurrentIndex. Where no group has rows, the last one stays chosen and the
    // window is still returned.
    if (auto* afterInspection = qobject_cast<frmAfterInspMaster*>(w.get()))
        for (int i = 0; i < afterInspection->cmbCrtGroup->count(); ++i) {
            afterInspection->cmbCrtGroup->setCurrentIndex(i);
            if (w->recordset()->recordCount() > 0)
                break;
        }
    return w;
}

std::unique_ptr<frmCriteriaMaster> distributionShown()
{
    auto w = openRegistered<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster"));
    if (!w)
        return w;
    MasterDriver d(w.get());
    // The group is looked up in the database by key order and then found in the grid by its name,
    // so the grid's own order does not matter.
    const int row =
        d.rowOf(scalarOf(QStringLiteral("SELECT g.vCritGrpName FROM regCritGrpMstr g WHERE EXISTS "
                                        "(SELECT 1 FROM regCritDist d WHERE d.nfkCritGrpId = "
                                        "g.npCritGrpId) ORDER BY g.npCritGrpId"))
                    .toString());
    if (row < 0)
        return nullptr;
    // The handler is called directly, with no mouse event to say which row was meant, so the row
    // has to be current first.
    d.makeCurrent(row);
    w->dgdCriteriaMaster_DblClick();
    return w;
}

// On each early return the window stays null while the contractor found is still given, so the
// caller checks the window and not the contractor.
StoredStatusEvent statusEventStored(const QString& name, const QDate& date, const QString& remarks,
                                    const SaveClick& save)
{
    const bool registered = name.compare(QLatin1String("frmCntrctDRS"), Qt::CaseInsensitive) == 0;
    StoredStatusEvent stored;
    // MIN over no rows yields NULL, which becomes an empty text here instead of an error.
    stored.contractor =
        scalarOf(registered
                     ? QStringLiteral("SELECT MIN(vpRegNoId) FROM regContractors WHERE cpLocCode = ? "
                                      "AND bActive = 1")
                     : QStringLiteral("SELECT MIN(vCtrRefNo) FROM regProcessing WHERE cpLocCode = ? AND "
                                      "npApplTypeId = 13"),
                 {kGeneratedOffice})
            .toString()
            .trimmed();
    // Used for the entry and for the reopening, so both windows stand on the same date and kind of
    // event.
    const auto open = [&] {
        auto w = openRegistered<StatusEventsWindow>(name);
        if (w) {
            reg::StatusDriver d(w.get());
            d.chooseDate(date);
            d.chooseKind(QStringLiteral("SUSPENDED"));
        }
        return w;
    };
    {
        auto w = open();
        if (!w)
            return stored;
        reg::StatusDriver d(w.get());
        d.click("cmdNew");
        // The order of the conditions matters: the row index is worked out after the pick, so the
        // remarks go to the last row as it stands then, and Save is not clicked when the pick or
        // the typing failed.
        if (!d.pick(d.records(), stored.contractor) || !d.type(d.records() - 1, "VRemarks", remarks) ||
            !save(d.button("cmdSave")))
            return stored;
    }
    // The entry window was destroyed at the end of the block above, before this one opens.
    stored.window = open();
    return stored;
}

// An index equal to the count is already too far: index 2 needs at least three types in the list.
std::unique_ptr<RequirementWindow> requirementsOfType(const QString& name, int index)
{
    auto w = openRegistered<RequirementWindow>(name);
    if (!w || w->cmbContType->count() <= index)
        return nullptr;
    w->cmbContType->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand for whatever the window does on it.
    emit w->cmbContType->activated(index);
    return w;
}

// Any name other than frmFinReq, letter case aside, gives 2; an unknown name is not told apart.
int requirementTag(const QString& name)
{
    return name.compare(QStringLiteral("frmFinReq"), Qt::CaseInsensitive) == 0 ? 1 : 2;
}

// Today is bound twice, as the effective date and as the date of last update, before the three
// values that select the source rows. The user is stored as 'other' and the remaining columns are
// copied as they are. Where no row matches, nothing is inserted.
void storeTodaysRequirements(int tag, qint64 type, const QDate& from, Connection* by)
{
    sql(QStringLiteral(
            "INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId, "
            "vfkCurrency, nParam1, nParam2, nParam3, vfkUserId, dLast_Update_date) SELECT cpLocCode, "
            "nfkCntrClassId, ?, nReqTag, nfkTypeId, vfkCurrency, nParam1, nParam2, nParam3, 'other', ? "
            "FROM regFinExpReq WHERE nReqTag = ? AND nfkTypeId = ? AND dWef_date = ?"),
        {sqlDate(QDate::currentDate()), sqlDate(QDate::currentDate()), tag, type, sqlDate(from)}, by);
}

std::unique_ptr<frmTypeClassAmountLimitPerContract> classLimitsOfToday(const SaveClick& save)
{
    const QString name = QStringLiteral("frmTypeClassAmountLimitPerContract");
    // Limits already stored for today are kept, so a second call on the same day skips the entry
    // and does not use `save`.
    if (number(QStringLiteral("SELECT COUNT(*) FROM regClassLimit WHERE cpLocCode = ? AND dWef_date = ?"),
               {kGeneratedOffice, sqlDate(QDate::currentDate())}) == 0) {
        auto w = openRegistered<frmTypeClassAmountLimitPerContract>(name);
        if (w->dcbCurrency->currentIndex() < 0)
            w->dcbCurrency->setCurrentIndex(0);
        w->cmdNew->click();
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("1500"));
        // Moves off the cell just typed into before Save is clicked, as a clerk leaving it would.
        w->msfGrid->setCurrentCell(2, 1);
        // The answer of `save` is not looked at: the window is opened again either way, and the
        // caller sees what was stored.
        save(w->cmdSave);
    }
    auto w = openRegistered<frmTypeClassAmountLimitPerContract>(name);
    w->dtpEffDate->setDate(QDate::currentDate());
    return w;
}

std::unique_ptr<frmMinTechQlfDirector> directorsQualificationChosen(const QString& name,
                                                                    const QString& qualification)
{
    auto w = openRegistered<frmMinTechQlfDirector>(name);
    if (!w)
        return w;
    w->cmdEdit->click();
    // isVisible is true only while the window itself is shown too, so this drive needs a window
    // that is really up.
    if (!w->cmb1->isVisible())
        return nullptr;
    const int at = w->cmb1->findText(qualification);
    // With three qualifications offered and the wanted one missing, index 2 is chosen, so the cell
    // still gets a value from the list.
    w->cmb1->setCurrentIndex(at >= 0 ? at : w->cmb1->count() - 1);
    w->msfGrid->setCurrentCell(2, 1);
    return w;
}

// A value the lists do not offer gives findData -1, which leaves that combo with nothing chosen.
// The positions in `set` are fixed: type, class, criteria group, date.
void chooseWeightsSet(frmRegCriteriaWeights* w, const QVariantList& set)
{
    w->dcbContractorType->setCurrentIndex(w->dcbContractorType->findData(set.value(0)));
    w->dcbContrClass->setCurrentIndex(w->dcbContrClass->findData(set.value(1)));
    w->dcbCriteriaGroup->setCurrentIndex(w->dcbCriteriaGroup->findData(set.value(2)));
    w->dtpEffDate->setDate(toDate(set.value(3)));
}

std::unique_ptr<frmRegCriteriaWeights> weightsOf(const QString& name, const QVariantList& set)
{
    auto w = openRegistered<frmRegCriteriaWeights>(name);
    // An empty list, as nthRow returns for no row, ends here as null.
    if (!w || set.size() < 4)
        return nullptr;
    chooseWeightsSet(w.get(), set);
    return w;
}

void chooseFirstRegistrationDocuments(frmChecklistGroupDetail* w, const QString& group)
{
    w->dcbApplType->setCurrentIndex(w->dcbApplType->findData(11));
    w->dcbContCat->setCurrentIndex(w->dcbContCat->findData(1));
    // MatchFixedString compares the whole text without regard to letter case.
    w->cbGrpName->setCurrentIndex(w->cbGrpName->findText(group, Qt::MatchFixedString));
    // Called directly, so the window reacts even where the group was already the current one and
    // the index did not change.
    w->cbGrpName_Click();
}

std::unique_ptr<frmChecklistGroupDetail> firstRegistrationDocuments()
{
    // The type 11 and category 1 are the same values that chooseFirstRegistrationDocuments
    // selects; change them together. MAX over no rows gives NULL, hence an invalid date and a null
    // result below.
    const QDate date = toDate(scalarOf(QStringLiteral(
        "SELECT MAX(dWef_date) FROM regCheckList WHERE nfkApplTypeId = 11 AND nfkCategoryId = 1")));
    auto w = openRegistered<frmChecklistGroupDetail>(QStringLiteral("frmChecklistGroupDetail"));
    if (!w || !date.isValid())
        return nullptr;
    chooseFirstRegistrationDocuments(w.get());
    w->dtpEffDate->setDate(date);
    return w;
}

// Stops at the first list without the wanted entry, leaving the later fields untouched. True means
// that the fields were filled and the button clicked; the reference generated is not examined.
bool enterFirstRegistration(frmReceiveApplForm* w, const QString& type, qint64 classId,
                            const QString& applicant, const QString& address)
{
    if (!w->dcbApplType->setBoundValue(11) || !w->dcbCntrctCat->setBoundValue(1))
        return false;
    w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(type));
    // A type text that is not found makes the index -1, which is caught here before the class is
    // chosen.
    if (w->cmbCntrctType->currentIndex() < 0 || !w->dcbCntrctClass->setBoundValue(classId))
        return false;
    w->txtAppName->setText(applicant);
    w->txtAppAddr->setPlainText(address);
    w->cmdGenRef->click();
    return true;
}

std::unique_ptr<frmReceiveApplForm> receiptEntered(const QString& receipt, const QString& applicant,
                                                   const SaveClick& save)
{
    const QString name = QStringLiteral("frmReceiveApplForm");
    {
        auto w = openRegistered<frmReceiveApplForm>(name);
        if (!w)
            return w;
        // The manual receipt is set before New, and the particulars are entered after it.
        w->chkManRec->setChecked(true);
        w->txtRecptno->setText(receipt);
        w->cmdNew->click();
        if (!enterFirstRegistration(w.get(), QStringLiteral("Civil"), 3, applicant,
                                    QStringLiteral("P.O. Box 5, Tanga")) ||
            !save(w->cmdSave))
            return nullptr;
    }
    // Only the receipt is typed into the new window; the particulars are not entered again.
    auto w = openRegistered<frmReceiveApplForm>(name);
    w->chkManRec->setChecked(true);
    w->txtRecptno->setText(receipt);
    return w;
}

namespace {

// A board window of either body (its option `body`), searched for.
template <class W> std::unique_ptr<W> ofBody(const QString& name, QRadioButton* W::*body, const QDate* date)
{
    // `body` is a pointer to member, so one template serves both window classes and both options.
    // The option and the date are set before the search, which is to run on them; a null `date`
    // leaves the window's own.
    auto w = openRegistered<W>(name);
    if (!w)
        return w;
    ((*w).*body)->click();
    if (date)
        w->DtpFmDate->setDate(*date);
    w->cmdSearch->click();
    return w;
}

} // namespace

std::unique_ptr<frmMBSub> managementSubmissions()
{
    return ofBody<frmMBSub>(QStringLiteral("frmMBSub"), &frmMBSub::optMgmt, nullptr);
}

std::unique_ptr<frmMBSub> boardSubmissions()
{
    return ofBody<frmMBSub>(QStringLiteral("frmMBSub"), &frmMBSub::optBoard, nullptr);
}

// MIN gives NULL where the office has no such meeting, and that turns into an invalid date.
QDate firstManagementMeeting()
{
    return toDate(scalarOf(
        QStringLiteral("SELECT MIN(dMeetDate) FROM regMBMeet WHERE cpLocCode = ? AND cpMeetType = 'M'"),
        {kGeneratedOffice}));
}

std::unique_ptr<frmMgmtBoardApproval> managementMeetingsOf(const QDate& date)
{
    return ofBody<frmMgmtBoardApproval>(QStringLiteral("frmMgmtBoardApproval"),
                                        &frmMgmtBoardApproval::optMgmt, &date);
}

std::unique_ptr<frmMgmtBoardApproval> boardMeetingsOf(const QDate& date)
{
    return ofBody<frmMgmtBoardApproval>(QStringLiteral("frmMgmtBoardApproval"),
                                        &frmMgmtBoardApproval::optBoard, &date);
}

// Both keys are reversed for the last one, so the two orders are exact opposites: of (1, 5), (1,
// 9) and (2, 3), First gives (1, 5) and Last (2, 3). Callers read the columns by position, so
// their order must stay.
QVariantList registeredFirstRegistration(Pick pick)
{
    return nthRow(
        QStringLiteral("SELECT b.npCtrId, b.npRegProcId, b.vCtrRefNo, a.nfkClassId, a.nfkTypeId, "
                       "a.dYearOfReg FROM regContractors a JOIN regProcessing b ON a.npCtrId = "
                       "b.npCtrId WHERE b.cpLocCode = ? AND b.npApplTypeId = 11 AND NOT EXISTS "
                       "(SELECT 1 FROM regAppStatuses s WHERE s.npStatusCode = 30 AND s.vDocRefNo = "
                       "b.vCtrRefNo) AND NOT EXISTS (SELECT 1 FROM regProcessing o WHERE o.vCtrRefNo "
                       "= b.vCtrRefNo AND o.npRegProcId <> b.npRegProcId) ") +
            (pick == Pick::First ? QStringLiteral("ORDER BY b.npCtrId, b.npRegProcId")
                                 : QStringLiteral("ORDER BY b.npCtrId DESC, b.npRegProcId DESC")),
        {kGeneratedOffice});
}

// Counts applications and not contractors: one with two applications takes up two values of
// `skip`. Past the end, value(0) of the empty row gives an empty text.
QString registeredFileReference(int skip)
{
    return nthRow(QStringLiteral(
                      "SELECT a.vCtrRefNo FROM regProcessing a JOIN regContractors c ON c.cpLocCode = "
                      "a.cpLocCode AND c.npCtrId = a.npCtrId WHERE a.cpLocCode = ? AND a.npApplTypeId "
                      "<> 13 ORDER BY a.npCtrId, a.npRegProcId"),
                  {kGeneratedOffice}, skip)
        .value(0)
        .toString()
        .trimmed();
}

void showPerson(BiodataWindow* w, const QString& ref, const QString& serial)
{
    WindowDriver d(w);
    d.control<QLineEdit>("txtRefNo")->setText(ref);
    d.click("cmdSearch");
    auto* persons = d.control<QComboBox>("cmbCntrctId");
    // Looked up after the search, in the list as it then stands; a serial not in it leaves no
    // person chosen.
    persons->setCurrentIndex(persons->findText(serial));
}

std::unique_ptr<BiodataWindow> personsBiodata(const QString& name, const QString& ref, const QString& serial)
{
    auto w = openRegistered<BiodataWindow>(name);
    if (w)
        showPerson(w.get(), ref, serial);
    return w;
}

std::unique_ptr<frmFileMovementReg>
movementsAsTheirSender(Pick pick, const std::function<void(const QString&)>& signInAs)
{
    // DESC is appended to the end of the statement, which works because the order has a single
    // key; with a second key it would reverse only that one.
    const QVariantList moved = nthRow(
        QStringLiteral("SELECT vRefNo, nfkSenderId, nDocumentID FROM regFileMvmtDtls WHERE cpLocCode = ? "
                       "ORDER BY npFileMvmtId") +
            (pick == Pick::First ? QString() : QStringLiteral(" DESC")),
        {kGeneratedOffice});
    // Three is the number of columns selected, so a column added to the query must be counted here
    // as well.
    if (moved.size() != 3)
        return nullptr;
    // The sign-in is not undone here, even when the window then fails to open.
    signInAs(moved.at(1).toString());
    auto w = openRegistered<frmFileMovementReg>(QStringLiteral("frmFileMovementReg"));
    if (!w)
        return w;
    w->txtRefNo->setText(moved.at(0).toString().trimmed());
    WindowDriver(w.get()).click("cmdSearch");
    w->dcbDocName->setBoundValue(moved.at(2));
    return w;
}

} // namespace vek::test
