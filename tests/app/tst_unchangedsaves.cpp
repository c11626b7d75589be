// A save writes what the clerk changed and nothing else, over every window that saves, on an office
// filled by vekgen: a stored record opened, Edit and Save with nothing typed writes no row (so no
// stamp moves); one detail row added and Save writes that row alone. A WriteWatcher lists what each
// Save sends. The Save watched is the first save of its record opened fresh: a row whose record
// must first be stored through the window stores it in a window of its own, by a Save that adds a
// row (watched too), never by saving a stored record. Every window with a Save button has a row here.

#include "AppWindowDriver.h"
#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "WriteWatcher.h"
#include "tests/inspection/InspectionWindowDriver.h"
#include "tests/masters/ContractorTypeDriver.h"
#include "tests/masters/ControlDriver.h"
#include "tests/register/MovementFixture.h"
#include "tests/tempreg/TempRegWindowDriver.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataGrids.h"
#include "biodata/BiodataWindow.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmIndExp.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "intake/frmCheckListAfterInsp.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "platform/db/NumberText.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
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
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace vek;
using namespace vek::test;

namespace {

const QString kOffice = kGeneratedOffice;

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

// A window of the table, opened fresh on a stored record as a clerk finds it (in viewing, or already
// editing where the window's Edit is the search). Where the record must first be stored through the
// window, the opener clicks that Save through the SaveClick it is given, in a window of its own.
using Opener = std::function<std::unique_ptr<QWidget>(const SaveClick&)>;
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
// the movements, and signed in as by the others.
std::unique_ptr<QWidget> movements()
{
    reg::MovementUsers users;
    return widget(movementsAsTheirSender(Pick::Last, [&](const QString& sender) {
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

// An inspection of an application entered in full and stored through the window first.
std::unique_ptr<QWidget> inspection(const SaveClick& save)
{
    const QString ref = application(0, 15, 1);
    {
        inspection::Window d;
        if (!d.enterNewInFull(ref))
            return nullptr;
        save(d.button("cmdSave"));
    }
    return byReference<frmInspectionDetails>(inspection::kWindow, ref, true);
}

std::unique_ptr<QWidget> meeting()
{
    return widget(managementMeetingsOf(firstManagementMeeting()));
}

// Gives the firm profile of the application `ref` at the office the category the application does
// not hold (local and foreign, 1 and 2), as a profile saved apart from it holds it.
void profileCategoryApart(const QString& ref)
{
    sql(QStringLiteral(
            "UPDATE regfUDtls SET nCategoryId = (SELECT 3 - p.nCategoryId FROM regProcessing p WHERE "
            "p.cpLocCode = regfUDtls.cpLocCode AND p.vCtrRefNo = regfUDtls.vpRefNo) WHERE cpLocCode = ? "
            "AND vpRefNo = ?"),
        {kOffice, ref});
}

// A registered contractor's first registration, approved as applied on a date of its own, before
// the register's date of registration; the register holds another name and category than the
// application, and the firm profile another category than the register (the window shows the
// register's name, category and date).
std::unique_ptr<QWidget> changeInfoOfARegistered()
{
    const QVariantList app = registeredFirstRegistration(Pick::First);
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
            "UPDATE regfUDtls SET nCategoryId = (SELECT nCategoryId FROM regProcessing WHERE npCtrId "
            "= ? AND npRegProcId = ?) WHERE cpLocCode = ? AND vpRefNo = ?"),
        {app.at(0), app.at(1), kOffice, ref});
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
        out += QList<Unchanged>{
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
            {QStringLiteral("frmInspectionDetails"), QStringLiteral("an inspection"), inspection},
            {QStringLiteral("frmMBSub"), QStringLiteral("the submissions to the management"),
             stored([] { return widget(managementSubmissions()); })},
            {QStringLiteral("frmMgmtBoardApproval"), QStringLiteral("a management meeting"), stored(meeting)},
            {QStringLiteral("frmChangeInfo"), QStringLiteral("a first registration not registered"),
             stored([] {
                 return byReference<frmChangeInfo>(QStringLiteral("frmChangeInfo"), application(11, 15, 1),
                                                   false);
             })},
            {QStringLiteral("frmChangeInfo"),
             QStringLiteral("a first registration whose firm profile holds another category"),
             stored(changeInfoOfAProfileApart)},
            {QStringLiteral("frmChangeInfo"), QStringLiteral("a registered contractor's application"),
             stored(changeInfoOfARegistered)},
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

// A banker added through the row menu and typed.
bool addBanker(DetailGridSection* bankers, GridMenu* menu)
{
    menu->activate(bankers->view());
    menu->mnuAdd->trigger();
    const int row = bankers->recordset()->recordCount();
    return AppWindowDriver<QWidget>::type(bankers, row, "vBankName", QStringLiteral("Added Bank")) &&
           AppWindowDriver<QWidget>::type(bankers, row, "vBankAdd1", QStringLiteral("Added Street"));
}

// A banker added to a file window of the type W, as addBanker adds one; false for another window.
template <class W> bool addBankerTo(QWidget* w)
{
    auto* f = qobject_cast<W*>(w);
    return f && addBanker(f->bankers, f->gridMenu);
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
                out.append({u.window, u.record, u.open, addBankerTo<frmFstRegUpgrdApplicantDetails>,
                            QStringLiteral("regTFUregBank")});
            else if (u.window == QLatin1String("frmTempRegApplicantDetails"))
                out.append({u.window, u.record, u.open, addBankerTo<frmTempRegApplicantDetails>,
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
void showEveryTabOf(QWidget* w)
{
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
        showEveryTab(tabs);
}

// Edit of an opened window, as the clerk begins it (where Save is not enabled yet), and every tab
// shown once; false when Save is not enabled then.
bool beginEdit(QWidget* w)
{
    auto* edit = w->findChild<QAbstractButton*>(QStringLiteral("cmdEdit"));
    auto* save = w->findChild<QAbstractButton*>(QStringLiteral("cmdSave"));
    if (save && !save->isEnabled() && edit)
        edit->click();
    showEveryTabOf(w);
    return save && save->isEnabled();
}

// The Saves a row's opener clicks before the watched one, each watched. Such a Save stores a record
// the row needs, so it adds a row; one that adds none saved what was stored already, and the first
// save of a record is the one the property watches: the row then does not watch it, and fails.
struct EarlierSaves
{
    QString window;
    QStringList addingNothing; // what each Save that added no row wrote

    SaveClick click()
    {
        return [this](QAbstractButton* save) {
            WriteWatcher watcher(cnVEK());
            watcher.begin(window, QStringLiteral("a Save that stores what the row needs"));
            save->click();
            watcher.end();
            const QStringList& writes = watcher.writes();
            if (std::none_of(writes.cbegin(), writes.cend(), [&](const QString& w) {
                    return w.contains(QStringLiteral(": INSERT "), Qt::CaseInsensitive) &&
                           !watcher.storedWrites().contains(w);
                }))
                addingNothing << (writes.isEmpty() ? QStringLiteral("nothing") : writes.join(u'\n'));
            return true;
        };
    }
    // Empty, or why the row's watched Save is not the first save of its record.
    QString failure() const
    {
        return addingNothing.isEmpty()
                   ? QString()
                   : QStringLiteral(
                         "%1 was saved before the watched Save, and that Save added no row: it "
                         "saved a stored record, whose first save is the one to watch. It wrote:\n")
                             .arg(window) +
                         addingNothing.join(QStringLiteral("\n--\n"));
    }
};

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

// Shows the tab pages that hold `w`, as the clerk brings a grid into view.
void bringIntoView(QWidget* w)
{
    for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(p);
}

// The editor laid over the current cell of `grid`: a box of the window, outside the grid, shown
// over the cell (null when none is).
QWidget* editorOver(QWidget* w, FlexGrid* grid)
{
    const QRect cell(grid->mapToGlobal(grid->cellRect(grid->row(), grid->col()).topLeft()),
                     grid->cellRect(grid->row(), grid->col()).size());
    for (QWidget* e : w->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(e) && !qobject_cast<QComboBox*>(e) && !qobject_cast<QDateEdit*>(e))
            continue;
        if (!e->isVisible() || grid->isAncestorOf(e) || qobject_cast<QComboBox*>(e->parentWidget()) ||
            qobject_cast<QDateEdit*>(e->parentWidget()))
            continue;
        if (QRect(e->mapToGlobal(QPoint(0, 0)), e->size()).intersects(cell))
            return e;
    }
    return nullptr;
}

// The cells of a grid as it shows them, its first rows (those an editor opens over).
QStringList shownCells(FlexGrid* g, int rows)
{
    QStringList out;
    for (int r = g->fixedRows(); r < std::min(g->rows(), g->fixedRows() + rows); ++r)
        for (int c = 0; c < g->cols(); ++c)
            out << QStringLiteral("(%1,%2) %3").arg(r).arg(c).arg(g->textMatrix(r, c));
    return out;
}

// Every cell of the first rows of every grid of `w` entered, its editor (where one opens) left
// unchanged for the next cell, as the clerk walks through a record in Edit. What the grids then
// show that differs from what they showed before, and every number cell whose editor opened on
// another number, go into `changed`; the cells whose editor opened are counted.
constexpr int kWalkedRows = 4;
int enterAndLeaveEveryCell(QWidget* w, QStringList* changed)
{
    int opened = 0;
    for (FlexGrid* g : w->findChildren<FlexGrid*>()) {
        bringIntoView(g);
        if (!g->isVisible() || g->rows() <= g->fixedRows())
            continue;
        const QStringList before = shownCells(g, kWalkedRows);
        const int firstRow = g->fixedRows(), firstCol = std::min(g->fixedCols(), g->cols() - 1);
        for (int r = firstRow; r < std::min(g->rows(), firstRow + kWalkedRows); ++r)
            for (int c = firstCol; c < g->cols(); ++c) {
                if (g->colWidth(c) == 0)
                    continue;
                g->setCurrentCell(r, c);
                QWidget* editor = editorOver(w, g);
                if (!editor)
                    continue;
                ++opened;
                // A cell showing a number opens its text editor on that number whole, in a form the
                // number rule takes (the grouping the cell shows left out, not cut at the editor's
                // length).
                const TypedNumber shown = readTypedNumber(g->textMatrix(r, c));
                auto* line = qobject_cast<QLineEdit*>(editor);
                if (!line || !shown.isPlainNumber())
                    continue;
                if (const TypedNumber typed = readTypedNumber(line->text());
                    !typed.isPlainNumber() || typed.value != shown.value)
                    *changed << QStringLiteral("%1 (%2,%3) showing \"%4\" opened its editor with \"%5\"")
                                    .arg(g->objectName(), QString::number(r), QString::number(c),
                                         g->textMatrix(r, c), line->text());
            }
        g->setCurrentCell(firstRow, firstCol);
        const QStringList after = shownCells(g, kWalkedRows);
        for (int i = 0; i < before.size(); ++i)
            if (before.at(i) != after.value(i))
                *changed << QStringLiteral("%1 %2 \"%3\" became \"%4\"")
                                .arg(g->objectName(), before.at(i).section(u' ', 0, 0),
                                     before.at(i).section(u' ', 1), after.value(i).section(u' ', 1));
    }
    for (DataGrid* g : w->findChildren<DataGrid*>()) {
        bringIntoView(g);
        GridModel* m = g->gridModel();
        if (!g->isVisible() || !m)
            continue;
        for (int r = 0; r < std::min(m->recordset() ? m->recordset()->recordCount() : 0, kWalkedRows); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                if (g->isColumnHidden(c) || !(m->flags(i) & Qt::ItemIsEditable))
                    continue;
                const QString before = i.data().toString();
                g->setCurrentIndex(i);
                g->edit(i);
                if (!g->openEditor())
                    continue;
                ++opened;
                if (!g->commitEdit())
                    *changed << QStringLiteral("%1 (%2,%3) \"%4\" was refused")
                                    .arg(g->objectName())
                                    .arg(r)
                                    .arg(c)
                                    .arg(before);
                else if (i.data().toString() != before)
                    *changed << QStringLiteral("%1 (%2,%3) \"%4\" became \"%5\"")
                                    .arg(g->objectName())
                                    .arg(r)
                                    .arg(c)
                                    .arg(before, i.data().toString());
            }
    }
    return opened;
}

// The class limits of today with a limit of ten digits stored, as the grid groups it
// ("1,234,567,890.00"), opened again.
std::unique_ptr<QWidget> aGroupedLimitOfTenDigits(const SaveClick& save)
{
    classLimitsOfToday(save);
    sql(QStringLiteral(
            "UPDATE regClassLimit SET nLimitAmt = 1234567890 WHERE cpLocCode = ? AND dWef_date = ?"),
        {kOffice, sqlDate(QDate::currentDate())});
    auto w = classLimitsOfToday();
    if (w->msfGrid->textMatrix(1, 1) != QLatin1String("1,234,567,890.00"))
        return nullptr;
    return widget(std::move(w));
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
    void everyGridCellEnteredAndLeftUnchangedKeepsItsValue_data();
    void everyGridCellEnteredAndLeftUnchangedKeepsItsValue();

private:
    std::optional<Engine> m_office; // the engine whose office the rows share
};

void TestUnchangedSaves::init()
{
    useSharedGeneratedOffice(m_office);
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
    EarlierSaves earlier{window};
    const std::unique_ptr<QWidget> w = open(earlier.click());
    QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
    QVERIFY2(earlier.failure().isEmpty(), qPrintable(earlier.failure()));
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
    EarlierSaves earlier{window};
    const std::unique_ptr<QWidget> w = open(earlier.click());
    QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
    QVERIFY2(earlier.failure().isEmpty(), qPrintable(earlier.failure()));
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

void TestUnchangedSaves::everyGridCellEnteredAndLeftUnchangedKeepsItsValue_data()
{
    QTest::addColumn<Opener>("open");
    for (const Unchanged& u : unchangedSaves())
        if (u.notEdited.isEmpty())
            QTest::addRow("%s: %s", qPrintable(u.window), qPrintable(u.record)) << u.open;
    QTest::addRow("frmTypeClassAmountLimitPerContract: a grouped limit of ten digits")
        << Opener(aGroupedLimitOfTenDigits);
}

// Edit, every cell of the grids entered and left as its editor opened, Save: no box on the way,
// every cell shows what it showed, and the Save sends no write.
void TestUnchangedSaves::everyGridCellEnteredAndLeftUnchangedKeepsItsValue()
{
    QFETCH(Opener, open);
    KeepingAnswers boxes([](const MessageRecord&) { return int(vb::Yes); });
    Dialogs dialogs;
    // The record may be stored by the property's own row before: what its opener saves is not
    // watched here, only the Save after the cells were walked.
    const std::unique_ptr<QWidget> w = open(clickSave);
    QVERIFY2(w, qPrintable(boxes.texts.join(u'|')));
    w->show();
    QVERIFY2(beginEdit(w.get()), qPrintable(boxes.texts.join(u'|')));
    const qsizetype before = boxes.texts.size();
    QStringList changed;
    const int opened = enterAndLeaveEveryCell(w.get(), &changed);
    QVERIFY2(boxes.texts.size() == before, qPrintable(QStringLiteral("leaving cells unchanged said: ") +
                                                      boxes.texts.mid(before).join(u'|')));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    QString said;
    const QStringList writes =
        watchedSave(w.get(), QString::fromLatin1(QTest::currentDataTag()),
                    QStringLiteral("Edit, every cell entered and left, Save"), boxes, &said);
    QVERIFY2(writes.isEmpty(),
             qPrintable(QStringLiteral("%1 cells opened an editor; the Save wrote:\n").arg(opened) + said));
}

VEK_TEST_MAIN(TestUnchangedSaves)
#include "tst_unchangedsaves.moc"
