#pragma once

// The ways a test finds a stored record of a window in the generated office (GeneratedOffice.h), as
// a clerk opens it: each drive opens the window by its registered name, chooses what the clerk
// chooses and leaves the window showing the record, or gives the reference that finds it. A drive
// that must first store the record through the window clicks that Save through the caller's
// SaveClick, so that a suite may watch it. A drive that finds no such window or record returns
// null (or an empty text) and stops nothing: the caller checks.

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QAbstractButton;
class QTabWidget;

namespace vek {
class BiodataWindow;
class Connection;
class RequirementWindow;
class StatusEventsWindow;
class frmChecklistGroupDetail;
class frmCriteriaMaster;
class frmFileMovementReg;
class frmGridMaster;
class frmMBSub;
class frmMgmtBoardApproval;
class frmMinTechQlfDirector;
class frmReceiveApplForm;
class frmRegCriteriaWeights;
class frmTypeClassAmountLimitPerContract;
} // namespace vek

namespace vek::test {

// How a drive clicks a Save that stores what it needs first: true when the save is to be taken as
// done. clickSave clicks and takes it as done.
using SaveClick = std::function<bool(QAbstractButton* save)>;

// The `skip`+1-th row of a query on the office's connection, every column (empty when there is none;
// a failing statement is told).
QVariantList nthRow(const QString& statement, const QVariantList& values, int skip = 0);
bool clickSave(QAbstractButton* save);

// Which of the rows a drive's query finds, in key order.
enum class Pick
{
    First,
    Last
};

// Every tab shown once and then the one shown before, as a clerk looking through a file: a tab's
// rows are read when it is first shown.
void showEveryTab(QTabWidget* tabs);

// The code window `name` showing stored rows: the home country's regions, the items of the first
// type in the group of the generated checklist, the after-inspection items of the first group that
// has any; the other code windows as they open.
std::unique_ptr<frmGridMaster> codeWindowShowingRows(const QString& name);

// The criteria groups with the distribution points of the first group that has any shown (its row
// double-clicked); null when no group has points.
std::unique_ptr<frmCriteriaMaster> distributionShown();

// A suspension of `date` added through the status-event window `name` for the first contractor it
// offers (a registered one for frmCntrctDRS, a temporary registration's otherwise), with
// `remarks`, and stored by `save`; then the events of that date opened again in a new window.
struct StoredStatusEvent
{
    std::unique_ptr<StatusEventsWindow> window; // null when the event could not be entered
    QString contractor;                         // as the window's rows name it
};
StoredStatusEvent statusEventStored(const QString& name, const QDate& date, const QString& remarks,
                                    const SaveClick& save);

// The requirement window `name` showing the latest set of its `index`-th contractor type, chosen as
// the clerk chooses it; null when the window offers no such type.
std::unique_ptr<RequirementWindow> requirementsOfType(const QString& name, int index);
// The tag of the sets of the requirement window `name` in regFinExpReq: 1 financial, 2 experience.
int requirementTag(const QString& name);
// Copies the set of `tag` and `type` dated `from` to today, as another clerk's save of today would,
// on `by` (null: the test's connection).
void storeTodaysRequirements(int tag, qint64 type, const QDate& from, Connection* by = nullptr);

// The class limits of today, the first amount typed and stored by `save` (New) when none are stored
// yet, then the window opened again on them.
std::unique_ptr<frmTypeClassAmountLimitPerContract> classLimitsOfToday(const SaveClick& save = clickSave);

// The directors' qualification window `name` on the first type, Edit clicked and `qualification`
// chosen (the last one offered where it is not) in the first row's cell, the cell then left; null
// when Edit shows no qualification to choose.
std::unique_ptr<frmMinTechQlfDirector> directorsQualificationChosen(const QString& name,
                                                                    const QString& qualification);

// The set `set` (its type, class, criteria group and date, as regMinCritWghts holds them) chosen in
// a weights window as the clerk chooses it; weightsOf opens the window `name` on it (null when
// `set` is not a set).
void chooseWeightsSet(frmRegCriteriaWeights* w, const QVariantList& set);
std::unique_ptr<frmRegCriteriaWeights> weightsOf(const QString& name, const QVariantList& set);

// The documents asked of first registrations of local applicants chosen in the checklist
// definition: the checklist group named `group` (letter case aside); firstRegistrationDocuments
// opens the window on the latest version stored of the group "documents" (null when none is).
void chooseFirstRegistrationDocuments(frmChecklistGroupDetail* w,
                                      const QString& group = QStringLiteral("documents"));
std::unique_ptr<frmChecklistGroupDetail> firstRegistrationDocuments();

// The particulars of a new first registration of a local applicant entered as the clerk enters
// them after New in the receipt window: the contractor type (by its text), the class, the name and
// the address, then the reference generated. False when a list offers no such entry.
bool enterFirstRegistration(frmReceiveApplForm* w, const QString& type, qint64 classId,
                            const QString& applicant, const QString& address);

// A first registration of `applicant` received on the manual receipt `receipt`, entered through the
// receipt window and stored by `save`, then the window opened again and the receipt typed into it;
// null when the entry or its save fails.
std::unique_ptr<frmReceiveApplForm> receiptEntered(const QString& receipt, const QString& applicant,
                                                   const SaveClick& save);

// The management's submissions, searched for.
std::unique_ptr<frmMBSub> managementSubmissions();
// The date of the first management meeting stored at the office (invalid when there is none).
QDate firstManagementMeeting();
// The management meetings of `date`, searched for.
std::unique_ptr<frmMgmtBoardApproval> managementMeetingsOf(const QDate& date);
// The board's submissions, searched for.
std::unique_ptr<frmMBSub> boardSubmissions();
// The board meetings of `date`, searched for.
std::unique_ptr<frmMgmtBoardApproval> boardMeetingsOf(const QDate& date);

// The first registration of a registered contractor at the office, alone under its reference, with
// no status 30 recorded under its reference (the first or the last in key order, as `pick` says):
// npCtrId, npRegProcId, vCtrRefNo and the register's class, type and year of registration (empty
// when there is none).
QVariantList registeredFirstRegistration(Pick pick);
// The reference of the `skip`+1-th application (in key order) of a registered contractor at the
// office that is not a temporary registration (empty when there is none).
QString registeredFileReference(int skip);

// The person `serial` of the application `ref` shown in a biodata window: the reference searched for
// and the person chosen; personsBiodata opens the window `name` on the person.
void showPerson(BiodataWindow* w, const QString& ref, const QString& serial);
std::unique_ptr<BiodataWindow> personsBiodata(const QString& name, const QString& ref, const QString& serial);

// The file movement register showing the movements of a file that moved, of the document its
// movement names: the first movement stored at the office (`pick`) gives the file, the document and
// the sender, and `signInAs` signs in the clerk who sent it (given the sender's employee code)
// before the window opens; null when no file moved.
std::unique_ptr<frmFileMovementReg>
movementsAsTheirSender(Pick pick, const std::function<void(const QString&)>& signInAs);

} // namespace vek::test
