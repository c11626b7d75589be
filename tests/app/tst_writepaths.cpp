// Every write path of every window, driven through the window's own controls on an office filled
// by vekgen (and given the detail rows each write needs to reach) while a WriteWatcher sees what
// reaches the database: an UPDATE, a DELETE or an upsert of a stored row follows, in its
// transaction, the as-read check of that row or of a set holding it, an UPDATE changes no column
// that check left out, a DELETE's check compares what the window showed of the row, the check
// compares what the window showed, not a read of the click, and every write reaches a stored row.
// Each row states what its scenario must write (the table, and where it matters the row), so that
// a row whose scenario no longer reaches its write fails instead of watching nothing. Each control
// of every window (Save, Delete, New, a row menu's actions, a button of any other name) has a row
// here or is listed as writing nothing, and so has each mode in which a control writes (Save after
// New and after Edit, each answer of a question that writes either way) and each variant of a path
// its code tells apart (listed beside the rows); no row walks only what others walk. Writes that a
// save derives on purpose from what it checked are listed below with the reason; the paths still
// writing unchecked are listed as not yet mended, with the reason. A control its window never
// enables has a row too, which shows it disabled in every mode and writing nothing.

#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "RightsRecord.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "WriteWatcher.h"
#include "tests/inspection/InspectionWindowDriver.h"
#include "tests/masters/ContractorTypeDriver.h"
#include "tests/masters/ControlDriver.h"
#include "tests/masters/MasterDriver.h"
#include "tests/register/MovementFixture.h"
#include "tests/register/StatusFixture.h"
#include "tests/tempreg/TempRegWindowDriver.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataGrids.h"
#include "biodata/BiodataTexts.h"
#include "biodata/BiodataWindow.h"
#include "board/BoardWindow.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/CriteriaWeights.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmIndExp.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "inspection/InspectionTexts.h"
#include "intake/ChecklistAnswerGrid.h"
#include "intake/frmCheckListAfterInsp.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "masters/GridMaster.h"
#include "masters/frmControl.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/SqlValues.h"
#include "platform/db/UserRights.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FlexGrid.h"
#include "register/ChangeInfo.h"
#include "register/ReferenceColumns.h"
#include "register/StatusEventsWindow.h"
#include "register/frmChangeInfo.h"
#include "register/frmDeletionProcess.h"
#include "register/frmFileMovementReg.h"
#include "register/frmRegContDet.h"
#include "requirements/RequirementWindow.h"
#include "requirements/frmMinTechQlfDirector.h"
#include "requirements/frmTypeClassAmountLimitPerContract.h"
#include "shell/EffDatePicker.h"
#include "shell/GridEditors.h"
#include "tempreg/frmTempRegApplicantDetails.h"
#include "transfer/ContractorTransfer.h"
#include "transfer/frmTransCtrDet.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>
#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

const QString kWalkOffice = kGeneratedOffice;
// Another location with applications of its own, which the walk's clerk meets and never writes.
const QString kWalkSecondOffice = QStringLiteral("BR2");
// A qualification no weight set holds yet, for a row the weights' row menu adds.
const QString kWalkQualification = QStringLiteral("Certificate in Building");

// A write a save derives on purpose from what it checked: passed over wherever its window's path
// sends it to its table (every row names the one table it passes over).
struct WalkDerivedWrite
{
    QString window;
    QString table;
    QString statement; // a pattern the statement matches from its start
    QString why;
    QString finding = QString(); // a pattern the finding's reason matches from its start (empty: any)
};

const QList<WalkDerivedWrite>& walkDerivedWrites()
{
    // The temporary file's tabs are read when first shown; a Delete reads the tabs the clerk never
    // opened at the click and removes them as read then, checked in its transaction. What he saw
    // (the profile and every tab he opened) is checked as the window showed it.
    const QString unopenedTab =
        QStringLiteral("a tab the clerk never opened is read by the Delete's click and deleted as read then");
    const QString unopenedRead = QStringLiteral("the as-read check of \\w+ \\(.*\\) compares a read the "
                                                "click made again before the save's transaction");
    static const QList<WalkDerivedWrite> writes = {
        {QStringLiteral("frmCriteriaMaster"), QStringLiteral("regCritGrpMstr"),
         QStringLiteral("UPDATE regCritGrpMstr SET fMarks = \\(SELECT SUM\\(fMarks\\)"),
         QStringLiteral(
             "the group's marks are the sum of its distribution points, recomputed by the save that "
             "wrote them")},
        {QStringLiteral("frmCriteriaMaster"), QStringLiteral("regCritGrpMstr"),
         QStringLiteral("DELETE FROM regCritGrpMstr "),
         QStringLiteral("a group's marks are the sum of its distribution points, which no clerk types and "
                        "which the delete removes with the group"),
         QStringLiteral("deletes a stored row .* did not compare fmarks, which")},
        {QStringLiteral("frmReceiveApplForm"), QStringLiteral("tblControlId"),
         QStringLiteral("UPDATE tblControlId SET nLastIncreNo = nLastIncreNo \\+ 1, "),
         QStringLiteral(
             "the reference counter is taken under its row's lock in the save's transaction; it is a "
             "counter no clerk edits")},
        {QStringLiteral("frmCntrctDRS"), QStringLiteral("regContractors"),
         QStringLiteral("UPDATE regContractors SET bActive = \\?"),
         QStringLiteral(
             "a contractor's active flag follows his latest event, recomputed from the events the save "
             "wrote")},
        {QStringLiteral("frmTypeClassAmountLimitPerContract"), QStringLiteral("regFinExpReq"),
         QStringLiteral("INSERT INTO regFinExpReq .* ON CONFLICT "),
         QStringLiteral(
             "the class-limit save regenerates the financial requirements of its date from the limits it "
             "checked")},
        {QStringLiteral("frmMgmtBoardApproval"), QStringLiteral("regProcessing"),
         QStringLiteral("UPDATE regProcessing SET nClassApproved = \\?, dApprovedDate = \\?"),
         QStringLiteral(
             "the class a decision approves is copied to its application; the decisions are checked as "
             "the meeting's set")},
        {QStringLiteral("frmReceiveApplForm"), QStringLiteral("regAppStatuses"),
         QStringLiteral("DELETE FROM regAppStatuses WHERE .* AND npStatusCode = \\?"),
         QStringLiteral("the received status is written with the application and deleted with it; the "
                        "application is checked, and a status written since refuses the delete")},
        {QStringLiteral("frmCheckListAfterInsp"), QStringLiteral("regAppChkLstDtlsAfterInsp"),
         QStringLiteral("INSERT INTO regAppChkLstDtlsAfterInsp "),
         QStringLiteral("an answer's group is its item's, and the item is compared"),
         QStringLiteral("sets nfkcritgrpid, which")},
        {QStringLiteral("frmTempRegApplicantDetails"), QStringLiteral("regTempregCtrprj"),
         QStringLiteral("SELECT t\\.\\w+(, \\w+\\.\\w+)* FROM regTempregCtrprj t "), unopenedTab,
         unopenedRead},
        {QStringLiteral("frmTempRegApplicantDetails"), QStringLiteral("regTempregOthPrjcont"),
         QStringLiteral("SELECT t\\.\\w+(, \\w+\\.\\w+)* FROM regTempregOthPrjcont t "), unopenedTab,
         unopenedRead},
        {QStringLiteral("frmTempRegApplicantDetails"), QStringLiteral("regTempregStaffreq"),
         QStringLiteral("SELECT t\\.\\w+(, \\w+\\.\\w+)* FROM regTempregStaffreq t "), unopenedTab,
         unopenedRead},
        {QStringLiteral("frmTempRegApplicantDetails"), QStringLiteral("regTempregEqpdet"),
         QStringLiteral("SELECT t\\.\\w+(, \\w+\\.\\w+)* FROM regTempregEqpdet t "), unopenedTab,
         unopenedRead},
        {QStringLiteral("frmTempRegApplicantDetails"), QStringLiteral("regTempregFirmexp"),
         QStringLiteral("SELECT t\\.\\w+(, \\w+\\.\\w+)* FROM regTempregFirmexp t "), unopenedTab,
         unopenedRead},
    };
    static const QList<WalkDerivedWrite> all = [] {
        QList<WalkDerivedWrite> out = writes;
        // The transfer's overwrite questions are asked at its click, about the destination's rows as
        // the click reads them, before its transaction; that transaction checks them as read then.
        // Each is the read of one set, named by its statement: a category's own rows, or the rows
        // hanging on them by their parent's serial. A read again inside the transaction is no such
        // read.
        const QString why =
            QStringLiteral("the overwrite question is asked at the click about the destination's rows as the "
                           "click reads them, and the transfer checks them as read then");
        const QString before =
            QStringLiteral("the as-read check of \\w+ \\(.*\\) compares a read the click made again before "
                           "the save's transaction");
        QSet<QString> named;
        for (const CategorySpec& c : CopyDetailCategory::all()) {
            const DetailTableSpec& own = AppDetailTables::spec(c.table);
            if (!named.contains(own.table.toLower()))
                out.append({QStringLiteral("frmTransCtrDet"), own.table,
                            QStringLiteral("SELECT t\\.\\w+(, t\\.\\w+)* FROM %1 t WHERE ")
                                .arg(QRegularExpression::escape(own.table)),
                            why, before});
            named.insert(own.table.toLower());
            for (const ChildCopySpec& child : c.children) {
                if (!named.contains(child.table.toLower()))
                    out.append(
                        {QStringLiteral("frmTransCtrDet"), child.table,
                         QStringLiteral("SELECT c\\.\\w+(, c\\.\\w+)*, c\\.vfkUserId, c\\.dLast_Update_date "
                                        "FROM %1 c JOIN %2 p ON ")
                             .arg(QRegularExpression::escape(child.table),
                                  QRegularExpression::escape(own.table)),
                         why, before});
                named.insert(child.table.toLower());
            }
        }
        // A renamed reference number is carried into every row that holds it, that column alone.
        for (const ReferenceColumn& c : ReferenceColumns::renamed())
            out.append({QStringLiteral("frmChangeInfo"), c.table,
                        QStringLiteral("UPDATE %1 SET %2 = \\? WHERE %2 = \\? AND ")
                            .arg(QRegularExpression::escape(c.table), QRegularExpression::escape(c.column)),
                        QStringLiteral("a renamed reference number is carried into every row that holds it, "
                                       "under the application's lock; the application and the register row "
                                       "are checked, and a save of the old reference is refused")});
        return out;
    }();
    return all;
}

// The write paths the walk finds still writing what no check holds, each with the reason, while its
// mend is under way. A row is removed when its mend lands (a row whose path writes checked fails the
// walk); `table` empty: every table the path writes.
struct WalkNotYetMended
{
    QString window;
    QString path;
    QString table;   // the table written
    QString finding; // a pattern of what the watcher finds of that write (from its start)
    QString item;
};

const QList<WalkNotYetMended>& walkNotYetMended()
{
    // A path found unchecked is listed here with the reason only while its mend is under way; the
    // walk fails once it is checked. A row holds only the finding it names, of its table: any other
    // finding of the path fails the walk.
    static const QList<WalkNotYetMended> paths = {};
    return paths;
}

// The controls that write nothing of their own (they search, list, print, open another window or
// begin an edit that a walked Save ends), by object name; `windows` a pattern of the windows that
// have them.
struct WalkQuietControl
{
    QString control;
    QString windows;
    QString why;
};

const QList<WalkQuietControl>& walkQuietControls()
{
    const QString every = QStringLiteral(".*");
    static const QList<WalkQuietControl> controls = {
        {QStringLiteral("cmdCancel"), every, QStringLiteral("drops the typing")},
        {QStringLiteral("cmdEdit"), every, QStringLiteral("begins an edit that Save ends")},
        {QStringLiteral("cmdSearch"), every, QStringLiteral("reads")},
        {QStringLiteral("cmdList"), every, QStringLiteral("a pick list: reads")},
        {QStringLiteral("cmdListRef"), every, QStringLiteral("a pick list: reads")},
        {QStringLiteral("cmdTransList"), every, QStringLiteral("a pick list: reads")},
        {QStringLiteral("cmdPrint"), every, QStringLiteral("prints (the report's work tables only)")},
        {QStringLiteral("cmdRefereePrint"), every, QStringLiteral("prints")},
        {QStringLiteral("cmdContPrint"), every, QStringLiteral("prints")},
        {QStringLiteral("cmdSelCritPrint"), every, QStringLiteral("prints")},
        {QStringLiteral("cmdGen"), every, QStringLiteral("runs a report")},
        {QStringLiteral("cmdGenerate"), every, QStringLiteral("runs a query, or prints a letter or paper")},
        {QStringLiteral("cmdRefFrm"), every, QStringLiteral("opens another window")},
        {QStringLiteral("cmdCheckListEntry"), every, QStringLiteral("opens the checklist window")},
        {QStringLiteral("cmdMultiReg"), every, QStringLiteral("lists the contractor's applications")},
        {QStringLiteral("cmdGenRef"), every,
         QStringLiteral("shows the next reference; the Save reserves it")},
        {QStringLiteral("cmdNavigate(0)"), every, QStringLiteral("moves to another record")},
        {QStringLiteral("cmdNavigate(1)"), every, QStringLiteral("moves to another record")},
        {QStringLiteral("cmdNavigate(2)"), every, QStringLiteral("moves to another record")},
        {QStringLiteral("cmdNavigate(3)"), every, QStringLiteral("moves to another record")},
    };
    return controls;
}

bool walkSameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The questions a click asks whose either answer writes: each answer ("Yes", "No") is a mode of the
// control the walk drives in a row of its own. (A question whose No writes nothing, as every
// "delete?" does, is the control's one mode.)
struct WalkQuestion
{
    QString window;
    QString control;
    std::function<bool(const QString&)> asks; // whether a box's text is this question
    QString why;
};

const QList<WalkQuestion>& walkQuestionsAnsweredEitherWay()
{
    static const QList<WalkQuestion> questions = {
        {QStringLiteral("frmTransCtrDet"), QStringLiteral("cmdTrans"),
         [](const QString& text) { return text.endsWith(xtext::transfer::kOverwrite); },
         QStringLiteral("No keeps the destination's rows of that category; the other categories ticked are "
                        "transferred")},
    };
    return questions;
}

// The controls a row's text names ("cmdNew cmdSave:New cmdSave:Edit/registered"), without their
// modes and variants.
QStringList walkControls(const char* controls)
{
    QStringList out;
    for (const QString& c : QString::fromLatin1(controls).split(u' ', Qt::SkipEmptyParts))
        out << c.section(u'/', 0, 0).section(u':', 0, 0);
    return out;
}

// The modes a row's text names, as "control:mode".
QStringList walkModes(const char* controls)
{
    QStringList out;
    for (const QString& c : QString::fromLatin1(controls).split(u' ', Qt::SkipEmptyParts))
        if (c.section(u'/', 0, 0).contains(u':'))
            out << c.section(u'/', 0, 0);
    return out;
}

// The variants a row's text names, as "control[:mode]/variant".
QStringList walkVariantsOf(const char* controls)
{
    QStringList out;
    for (const QString& c : QString::fromLatin1(controls).split(u' ', Qt::SkipEmptyParts))
        if (c.contains(u'/'))
            out << c;
    return out;
}

// The variants of a path that its code tells apart beyond the control's mode, each walked by a row
// of its own that names it after the control ("cmdSave:Edit/registered"): the coverage wants each
// of them of every window `windows` matches, as it wants each control and mode.
struct WalkVariant
{
    QString windows;
    QString control; // "control" or "control:mode"
    QString variant;
    QString what;
};

const QList<WalkVariant>& walkVariants()
{
    static const QList<WalkVariant> variants = {
        {QStringLiteral("frmCriteriaMaster"), QStringLiteral("cmdSave:Edit"), QStringLiteral("groups"),
         QStringLiteral("the groups' rows, written by the grid")},
        {QStringLiteral("frmCriteriaMaster"), QStringLiteral("cmdSave:Edit"), QStringLiteral("points"),
         QStringLiteral("a group's distribution points, written with the group's marks derived from them")},
        {QStringLiteral("frmExpReq"), QStringLiteral("cmdSave:Edit"), QStringLiteral("dateKept"),
         QStringLiteral("the set of the date the window read, checked as read")},
        {QStringLiteral("frmExpReq"), QStringLiteral("cmdSave:Edit"), QStringLiteral("dateMoved"),
         QStringLiteral("Edit moves the date to today, of which the window read no set: that set is checked "
                        "as absent, and another clerk's set of today stored meanwhile refuses it")},
        {QStringLiteral("frmRegCriteriaWeights"), QStringLiteral("cmdSave:Edit"), QStringLiteral("setRead"),
         QStringLiteral("a stored set, its three parts checked as read (a criterion of weight 0 included)")},
        {QStringLiteral("frmRegCriteriaWeights"), QStringLiteral("cmdSave:Edit"), QStringLiteral("noSetRead"),
         QStringLiteral("a choice read with no set: each part of the set is checked as absent, and another "
                        "clerk's part stored meanwhile refuses it")},
        {QStringLiteral("frmMgmtBoardApproval"), QStringLiteral("cmdSave:New"), QStringLiteral("noMeeting"),
         QStringLiteral("no meeting of the day stored: the meeting and its decisions are added")},
        {QStringLiteral("frmMgmtBoardApproval"), QStringLiteral("cmdSave:New"),
         QStringLiteral("meetingStoredMeanwhile"),
         QStringLiteral("the meeting read as absent and recorded by another clerk meanwhile: the check of "
                        "the meeting row alone refuses it")},
        {QStringLiteral("frmChangeInfo"), QStringLiteral("cmdSave:Edit"), QStringLiteral("unregistered"),
         QStringLiteral("an application of no registered contractor: the application alone is checked and "
                        "written")},
        {QStringLiteral("frmChangeInfo"), QStringLiteral("cmdSave:Edit"), QStringLiteral("registered"),
         QStringLiteral("a registered contractor's application: the register's row is checked and written "
                        "with it")},
        {QStringLiteral("frmFstRegUpgrdApplicantDetails|frmTempRegApplicantDetails|frmInspectionDetails|"
                        "frmPersonalBioData|frmPerBioDataStaff"),
         QStringLiteral("cmdSave:Edit"), QStringLiteral("changed"),
         QStringLiteral("stored rows changed: each is updated over its as-read check")},
        {QStringLiteral("frmFstRegUpgrdApplicantDetails|frmTempRegApplicantDetails|frmInspectionDetails|"
                        "frmPersonalBioData|frmPerBioDataStaff"),
         QStringLiteral("cmdSave:Edit"), QStringLiteral("added"),
         QStringLiteral("a row added through the row menu: it is inserted beside the rows checked as read")},
        {QStringLiteral("frmFstRegUpgrdApplicantDetails"), QStringLiteral("cmdSave:Edit"),
         QStringLiteral("deleted"),
         QStringLiteral("a row the row menu deleted until Save: Save deletes it over its as-read check")},
        {QStringLiteral("frmFstRegUpgrdApplicantDetails"), QStringLiteral("mnuDel"),
         QStringLiteral("untilSave"),
         QStringLiteral("a grid whose row-menu delete waits for Save (the fixed assets)")},
        {QStringLiteral("frmFstRegUpgrdApplicantDetails"), QStringLiteral("mnuDel"), QStringLiteral("atOnce"),
         QStringLiteral("a grid whose row-menu delete writes at once (the bankers)")},
        {QStringLiteral("frmFstRegUpgrdApplicantDetails|frmTempRegApplicantDetails"),
         QStringLiteral("cmdSave:New"), QStringLiteral("profileRead"),
         QStringLiteral("New over a file whose firm profile is stored: the profile is updated over its "
                        "as-read check")},
        {QStringLiteral("frmFstRegUpgrdApplicantDetails|frmTempRegApplicantDetails"),
         QStringLiteral("cmdSave:New"), QStringLiteral("noProfileRead"),
         QStringLiteral("New over a file read with no firm profile: the profile is checked as absent, and "
                        "another clerk's profile stored meanwhile refuses it")},
    };
    return variants;
}

bool walkMatches(const QString& pattern, const QString& name)
{
    return QRegularExpression(QStringLiteral("^(%1)$").arg(pattern),
                              QRegularExpression::CaseInsensitiveOption)
        .match(name)
        .hasMatch();
}

// One write a row's scenario must send: "UPDATE table (column = value, ...)": a stored row of the
// table that an UPDATE or an upsert changed, as it stood before; "DELETE ...": one a DELETE
// removed; "INSERT ...": a row an INSERT or an upsert added, by the columns it names. Values compare
// as the watcher compares keys ('text' or a bare word or number; NULL for none).
struct WalkWrite
{
    QString verb;
    QString table;
    QList<std::pair<QString, QVariant>> row;
    QString text; // as the row states it
};

// The writes a row states, ";" between them; none for "nothing" (its clicks send no write at all)
// and for "refused" (a path raced by another clerk: its save is refused by its as-read check with
// the offer to read again, and sends no write). A statement it cannot read is told in `error`.
QList<WalkWrite> walkWritesOf(const QString& writes, QString* error)
{
    QList<WalkWrite> out;
    const QString all = writes.trimmed();
    if (all == QLatin1String("nothing") || all == QLatin1String("refused"))
        return out;
    static const QRegularExpression one(QStringLiteral("^(INSERT|UPDATE|DELETE) (\\w+)(?: \\((.*)\\))?$"));
    static const QRegularExpression pair(QStringLiteral("(\\w+) = ('(?:[^']|'')*'|[^,]+)(?:, |$)"));
    for (const QString& part : all.split(u';', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = one.match(part.trimmed());
        if (!m.hasMatch()) {
            *error = QStringLiteral("cannot read the write \"%1\"").arg(part.trimmed());
            return {};
        }
        WalkWrite w{m.captured(1), m.captured(2), {}, part.trimmed()};
        const QString cond = m.captured(3);
        qsizetype at = 0;
        for (auto it = pair.globalMatch(cond); it.hasNext();) {
            const QRegularExpressionMatch c = it.next();
            if (c.capturedStart() != at) {
                *error = QStringLiteral("cannot read the row of \"%1\"").arg(part.trimmed());
                return {};
            }
            at = c.capturedEnd();
            QString value = c.captured(2).trimmed();
            QVariant v;
            if (value.startsWith(u'\''))
                v = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            else if (value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
                v = value;
            w.row.append({c.captured(1).toLower(), v});
        }
        if (at != cond.size()) {
            *error = QStringLiteral("cannot read the row of \"%1\"").arg(part.trimmed());
            return {};
        }
        out << w;
    }
    if (out.isEmpty())
        *error = QStringLiteral("states no write (\"nothing\" for none)");
    return out;
}

// Whether `written` holds the write `w` states.
bool walkWrote(const WalkWrite& w, const QList<WriteWatcher::Written>& written)
{
    for (const WriteWatcher::Written& done : written) {
        if (!walkSameName(done.table, w.table))
            continue;
        const QList<QVariantHash>& rows = w.verb == QLatin1String("INSERT")   ? done.added
                                          : w.verb == QLatin1String("DELETE") ? done.deleted
                                                                              : done.updated;
        for (const QVariantHash& row : rows) {
            bool meets = true;
            for (const auto& [column, value] : w.row)
                meets = meets && row.contains(column) && WriteWatcher::sameValue(row.value(column), value);
            if (meets)
                return true;
        }
    }
    return false;
}

// What `written` did, one line a statement: "UPDATE table (2 rows): statement".
QString walkWrittenText(const QList<WriteWatcher::Written>& written)
{
    QStringList lines;
    for (const WriteWatcher::Written& done : written) {
        QStringList did;
        if (!done.updated.isEmpty())
            did << QStringLiteral("UPDATE %1 (%2 rows)").arg(done.table).arg(done.updated.size());
        if (!done.deleted.isEmpty())
            did << QStringLiteral("DELETE %1 (%2 rows)").arg(done.table).arg(done.deleted.size());
        if (!done.added.isEmpty())
            did << QStringLiteral("INSERT %1 (%2 rows)").arg(done.table).arg(done.added.size());
        if (did.isEmpty())
            did << QStringLiteral("%1: no row").arg(done.table);
        lines << did.join(QStringLiteral(", ")) + QStringLiteral(": ") + done.statement;
    }
    return lines.isEmpty() ? QStringLiteral("nothing") : lines.join(u'\n');
}

// The writes a path sends that reach no stored row in the walk, with the reason: a pattern of the
// write ("table: statement") from its start.
struct WalkUnreachedWrite
{
    QString window;
    QString write;
    QString why;
};

bool walkReachesNothingOnPurpose(const QString& window, const QString& write)
{
    // A write the save derives reaches whatever the office holds of it (a renamed reference in a
    // table with no row of the application).
    const QString table = write.section(QStringLiteral(": "), 0, 0);
    const QString statement = write.section(QStringLiteral(": "), 1);
    for (const WalkDerivedWrite& d : walkDerivedWrites())
        if (walkSameName(d.window, window) && walkSameName(d.table, table) &&
            QRegularExpression(QStringLiteral("^") + d.statement, QRegularExpression::CaseInsensitiveOption)
                .match(statement)
                .hasMatch())
            return true;
    static const QList<WalkUnreachedWrite> writes = {
        {QStringLiteral("frmMinTechQlfDirector"),
         QStringLiteral("regdirmintechqlf: DELETE FROM regDirMinTechQlf "),
         QStringLiteral(
             "the types the save clears; the walk's save clears none that is stored (the set's check "
             "holds every row of the date)")},
        {QStringLiteral("frmTransCtrDet"), QStringLiteral("regstaffpbdtls: DELETE FROM regStaffPbDtls "),
         QStringLiteral("the destination's staff have no biodata in the walk's office")},
        {QStringLiteral("frmInspectionDetails"), QStringLiteral("regfuprojinsp: DELETE FROM regFUProjInsp "),
         QStringLiteral(
             "project inspections belong to upgradings and reviews, whose project grid the walk does not "
             "fill yet; its inspections are of first registrations")},
    };
    for (const WalkUnreachedWrite& w : writes)
        if (walkSameName(w.window, window) &&
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(w.write),
                               QRegularExpression::CaseInsensitiveOption)
                .match(write)
                .hasMatch())
            return true;
    return false;
}

QVariant walkScalar(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e);
    if (e)
        qWarning("%s: %s", qPrintable(sql), qPrintable(e.message()));
    return v;
}

// The first row of a query, every column.
QVariantList walkFirstRow(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    QVariantList row;
    if (cnVEK().exec(q, sql, values, &e) && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
    return row;
}

} // namespace

class TestWritePaths : public QObject
{
    Q_OBJECT

public:
    using Drive = void (TestWritePaths::*)();
    // A write path: the window, the controls it goes through (buttons and row-menu actions by
    // object name, space between; "cmdSave:New" is a Save after New, "cmdSave:Edit" one after Edit,
    // "cmdTrans:No" a click whose question the drive answers No, "cmdSave:Edit/registered" the
    // variant of that Save listed beside the rows), what the clerk does, the drive that does it, and
    // what its watched clicks must write (walkWritesOf): a scenario that writes less fails its row,
    // so no row stops watching the write it exists for when the code around it changes.
    struct WritePath
    {
        const char* window;
        const char* controls;
        const char* path;
        Drive drive;
        const char* writes;
    };
    static const QList<WritePath>& walk();

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init();

    void everyWritePathFollowsTheCheckOfWhatItWrites_data();
    void everyWritePathFollowsTheCheckOfWhatItWrites();
    void everyPathOfEveryWindowThatWritesIsWalked();
    void theClerksWriteRightsAreWhatTheWalkWrites();

private:
    // What the clerk's click sends is watched as the current path's.
    void watched(QAbstractButton* button);
    void watched(QAction* action);
    // Several clicks (Del Row and then Save) watched as one path.
    void watchedClicks(const std::function<void()>& clicks);
    std::unique_ptr<Connection> otherClerk();
    // A Save a drive clicks to store what it needs first, watched as the current path's; taken as
    // done when it says `said` (empty: whatever it says).
    SaveClick watchedSave(const QString& said = {});
    // The text of the last box shown (empty when none was).
    QString lastSaid() const { return m_boxes->texts().value(m_boxes->count() - 1); }

    // The drives.
    void codeRowSaved();
    void codeRowDeleted();
    void distributionSaved();
    void statusEventSaved();
    void statusEventDeleted();
    void requirementSavedOverADateMoved();
    void requirementSetDeleted();
    void meetingSaved();
    void biodataDeleted();
    void applicantFileDeleted();
    void temporaryFileDeleted();
    void contractorTypeSaved();
    void contractorTypeDeleted();
    void subTypeDeletedFromTheMenu();
    void controlSaved();
    void controlDeleted();
    void requirementSaved();
    void requirementSavedOverANewDate();
    void classLimitsNew();
    void classLimitsSaved();
    void classLimitsDeleted();
    void directorsQualificationSaved();
    void weightsSaved();
    void weightsSavedOverASetStoredMeanwhile();
    void conditionSaved();
    void conditionDeleted();
    void checklistDefinitionSaved();
    void receiptSaved();
    void receiptDeleted();
    void checklistAnswersSaved();
    void afterInspectionAnswersSaved();
    void inspectionNew();
    void inspectionSaved();
    void inspectionDeleted();
    void inspectionRowDeletedFromTheMenu();
    void submissionSaved();
    void meetingNew();
    void changeInfoSaved();
    void changeInfoOfARegisteredSaved();
    void transferred();
    void transferredDecliningAnOverwrite();
    void meetingNewOverAMeetingRecordedMeanwhile();
    void registeredFileSaved();
    void registeredFileDeleted();
    void applicantFileSaved();
    void applicantRowDeletedAndSaved();
    void applicantRowDeletedFromTheMenu();
    void temporaryFileSaved();
    void temporaryRowDeletedFromTheMenu();
    void biodataSaved();
    void biodataRowDeletedFromTheMenu();
    void movementSaved();
    void movementDeleted();
    void movementNew();
    void registeredFileNew();
    void applicantFileNew();
    void applicantFileNewOverAProfileStoredMeanwhile();
    void applicantRowAdded();
    void temporaryFileNew();
    void temporaryFileNewOverAProfileStoredMeanwhile();
    void temporaryRowAdded();
    void inspectionRowAdded();
    void weightsRowAdded();
    void weightsRowDeletedFromTheMenu();
    void meetingDeleteRunsNothing();
    void controlsNeverEnabled();

    // Helpers of the drives.
    // The reference of the `skip`+1-th generated application (in key order) of `applType` (0: any)
    // whose latest status is `status`.
    QString applicationAt(int status, int applType = 0, int skip = 0);
    std::unique_ptr<BiodataWindow> personWithTraining(int skip);
    void inspectionStored(const QString& ref);
    std::unique_ptr<frmFileMovementReg> movementShown(const QString& user);
    std::unique_ptr<frmRegCriteriaWeights> weightsOfGroup(qint64 group, int skip);
    // A record shown in the window of the current path, as its Save and Delete drives find one.
    void showARecord(QWidget* w);

    std::optional<Engine> m_office; // the engine whose office the walk's rows share
    WriteWatcher* m_watcher = nullptr;
    Messages* m_boxes = nullptr;
    QString m_window;
    QString m_path;
    // Set when the path's drive stores another clerk's work after the window read (a race).
    bool m_raced = false;
    // The writes of the path's watched clicks that reached stored rows, and those that reached none.
    QStringList m_stored;
    QStringList m_unreached;
    // Every write the path's watched clicks sent, rows added included.
    QStringList m_writes;
    // What each statement of the path's watched clicks did to rows.
    QList<WriteWatcher::Written> m_written;
    // The questions the path's watched clicks asked, with the answers given.
    QList<std::pair<QString, int>> m_answers;
    // On PostgreSQL: the clerk the walk's program signs in as (signInAsAClerk), and what the walk's
    // clicks wrote and how many of its rows ran.
    std::optional<ServerUser> m_clerk;
    QList<WriteWatcher::RightUse> m_clerkWrote;
    int m_clerkRows = 0;
    // What a drive checks of its outcome once the walk has checked what the path wrote (a race's
    // refusal, the other clerk's rows kept): a fault the watcher finds is told first.
    QList<std::function<void()>> m_afterwards;
};

Q_DECLARE_METATYPE(TestWritePaths::Drive)

// The office is generated once per engine and shared by the walk's rows: each drive works on
// records of its own (or ones it adds first), so no drive depends on another.
void TestWritePaths::init()
{
    if (QTest::currentTestFunction() != QByteArray("everyWritePathFollowsTheCheckOfWhatItWrites")) {
        m_clerk.reset();
        m_office.reset();
        useFreshDatabase();
        signIn(kWalkOffice);
        return;
    }
    useSharedGeneratedOffice(m_office, [] {
        addPersonsHistory();
        addSecondOffice(kWalkSecondOffice);
        sql(QStringLiteral(
                "INSERT INTO regProfessional_Qualif (cpLocCode, vProf_Qualify_Name) VALUES (?, ?)"),
            {kWalkOffice, kWalkQualification});
    });
    // On PostgreSQL the walk's program signs in as a clerk of the office: the server holds each
    // write of the walk to the users' rights. The walk's own set-up and checks run as the user who
    // made the database.
    if (m_office != currentEngine())
        return;
    signInAsAClerk(kWalkOffice);
    if (currentEngine() == Engine::PostgreSQL)
        m_clerk = serverClerk();
}

// The rights the list gives the users' group because a window writes with them, against what the
// walk's clicks wrote as a clerk: a right no write of the walk uses (a column no write names, a
// delete no click sends) is one no window needs, and a write the list does not allow is one the
// server refuses a clerk.
void TestWritePaths::theClerksWriteRightsAreWhatTheWalkWrites()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("The users' rights are the server's.");
    if (m_clerkRows != walk().size())
        QSKIP(qPrintable(
            QStringLiteral("The walk ran %1 of its %2 rows as a clerk: what the others write is not "
                           "known.")
                .arg(m_clerkRows)
                .arg(walk().size())));
    const QStringList refused = writesNotAllowed(roles::Grantee::Users, m_clerkWrote, schemaTables());
    const QStringList unused =
        rightsUnused(roles::Grantee::Users, QLatin1String(roles::proof::kWalk), m_clerkWrote);
    for (const QString& r : refused)
        qWarning().noquote() << "not allowed:" << r;
    for (const QString& u : unused)
        qWarning().noquote() << "not used:" << u;
    QVERIFY2(refused.isEmpty(),
             qPrintable(QStringLiteral("the walk wrote as a clerk what the users' rights do not "
                                       "allow (%1), first: %2")
                            .arg(refused.size())
                            .arg(refused.value(0))));
    QVERIFY2(unused.isEmpty(),
             qPrintable(QStringLiteral("the list gives the users rights for the walk's windows that "
                                       "no write of the walk uses (%1), first: %2")
                            .arg(unused.size())
                            .arg(unused.value(0))));
}

const QList<TestWritePaths::WritePath>& TestWritePaths::walk()
{
    using T = TestWritePaths;
    static const QList<WritePath> paths = {
        {"frmAppLType", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regApplTypes (vApplTypeDesc = 'TO BE EDITED'); UPDATE regApplTypes (vApplTypeDesc = 'TO BE "
         "EDITED')"},
        {"frmAppLType", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regApplTypes (vApplTypeDesc = 'TO BE DELETED')"},
        {"frmCntctStatus", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regCtrStatusMaster (vCtrStatusDesc = 'TO BE EDITED'); UPDATE regCtrStatusMaster "
         "(vCtrStatusDesc = 'TO BE EDITED')"},
        {"frmCntctStatus", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regCtrStatusMaster (vCtrStatusDesc = 'TO BE DELETED')"},
        {"frmCntrctClass", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regContrClass (vClassDesc = 'TO BE EDITED'); UPDATE regContrClass (vClassDesc = 'TO BE "
         "EDITED')"},
        {"frmCntrctClass", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regContrClass (vClassDesc = 'TO BE DELETED')"},
        {"frmCountryMaster", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT Country (CountryName = 'TO BE EDITED'); UPDATE Country (CountryName = 'TO BE EDITED')"},
        {"frmCountryMaster", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE Country (CountryName = 'TO BE DELETED')"},
        {"frmCriteriaDetails", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regCritGrpDtl (vCritDetlDesc = 'TO BE EDITED'); UPDATE regCritGrpDtl (vCritDetlDesc = 'TO "
         "BE EDITED')"},
        {"frmCriteriaDetails", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regCritGrpDtl (vCritDetlDesc = 'TO BE DELETED')"},
        {"frmDocumentMaster", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regDocTypes (vDocDesc = 'TO BE EDITED'); UPDATE regDocTypes (vDocDesc = 'TO BE EDITED')"},
        {"frmDocumentMaster", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regDocTypes (vDocDesc = 'TO BE DELETED')"},
        {"frmMRegStatus", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regMStatus (vRegStatusDesc = 'TO BE EDITED'); UPDATE regMStatus (vRegStatusDesc = 'TO BE "
         "EDITED')"},
        {"frmMRegStatus", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regMStatus (vRegStatusDesc = 'TO BE DELETED')"},
        {"frmQualificationMaster", "cmdNew cmdSave:New cmdSave:Edit",
         "New + Save, then Save of the edited row", &T::codeRowSaved,
         "INSERT regProfessional_Qualif (vProf_Qualify_Name = 'TO BE EDITED'); UPDATE regProfessional_Qualif "
         "(vProf_Qualify_Name = 'TO BE EDITED')"},
        {"frmQualificationMaster", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regProfessional_Qualif (vProf_Qualify_Name = 'TO BE DELETED')"},
        {"frmRegStatus", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regStatus (vStatusDesc = 'TO BE EDITED'); UPDATE regStatus (vStatusDesc = 'TO BE EDITED')"},
        {"frmRegStatus", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regStatus (vStatusDesc = 'TO BE DELETED')"},
        {"frmAfterInspMaster", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regAfterInspCritGrpDtl (vCritGrpDtlDesc = 'TO BE EDITED'); UPDATE regAfterInspCritGrpDtl "
         "(vCritGrpDtlDesc = 'TO BE EDITED')"},
        {"frmAfterInspMaster", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regAfterInspCritGrpDtl (vCritGrpDtlDesc = 'TO BE DELETED')"},
        {"frmCntrctCategory", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT regContrCat (vCatDesc = 'TO BE EDITED'); UPDATE regContrCat (vCatDesc = 'TO BE EDITED')"},
        {"frmCntrctCategory", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regContrCat (vCatDesc = 'TO BE DELETED')"},
        {"frmRegion", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::codeRowSaved,
         "INSERT region (Region_Name = 'TO BE EDITED'); UPDATE region (Region_Name = 'TO BE EDITED')"},
        {"frmRegion", "cmdDelete", "Del Row (deleted at once)", &T::codeRowDeleted,
         "DELETE region (Region_Name = 'TO BE DELETED')"},
        {"frmCriteriaMaster", "cmdNew cmdSave:New cmdSave:Edit/groups",
         "New + Save, then Save of the edited row", &T::codeRowSaved,
         "INSERT regCritGrpMstr (vCritGrpName = 'TO BE EDITED'); UPDATE regCritGrpMstr (vCritGrpName = 'TO "
         "BE EDITED')"},
        {"frmCriteriaMaster", "cmdDelete", "Del Row + Save", &T::codeRowDeleted,
         "DELETE regCritGrpMstr (vCritGrpName = 'TO BE DELETED')"},
        {"frmCriteriaMaster", "cmdSave:Edit/points", "Save of edited distribution points",
         &T::distributionSaved, "UPDATE regCritDist"},
        {"frmCntrctDRS", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::statusEventSaved,
         "INSERT regCtrStatuses (VRemarks = 'first'); UPDATE regCtrStatuses (VRemarks = 'first')"},
        {"frmCntrctDRS", "cmdDelete", "Del Row + Save", &T::statusEventDeleted,
         "DELETE regCtrStatuses (VRemarks = 'first')"},
        {"frmTempRegCtrDel", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save of the edited row",
         &T::statusEventSaved,
         "INSERT regCtrStatuses (VRemarks = 'first'); UPDATE regCtrStatuses (VRemarks = 'first')"},
        {"frmTempRegCtrDel", "cmdDelete", "Del Row + Save", &T::statusEventDeleted,
         "DELETE regCtrStatuses (VRemarks = 'first')"},
        {"frmFileMovementReg", "cmdSave:Edit", "Save of an edited grid row", &T::movementSaved,
         "UPDATE regFileMvmtDtls"},
        {"frmFileMovementReg", "cmdDelete", "Del Row + Save", &T::movementDeleted, "DELETE regFileMvmtDtls"},
        {"frmFileMovementReg", "cmdNew cmdSave:New", "New + Save of a movement sent", &T::movementNew,
         "INSERT regFileMvmtDtls (vSenderRemarks = 'walked in')"},
        {"frmContractorType", "cmdSave:Edit", "Save after Edit", &T::contractorTypeSaved,
         "UPDATE regContrTypes"},
        {"frmContractorType", "cmdNew mnudbgEdit cmdSave:New cmdDelete",
         "New with a sub-type + Save, then Delete of the type", &T::contractorTypeDeleted,
         "INSERT regContrTypes (vTypeDesc = 'TO BE DELETED'); INSERT regContrTypes (vTypeDesc = 'ITS "
         "SUB-TYPE'); DELETE regContrTypes (vTypeDesc = 'ITS SUB-TYPE'); DELETE regContrTypes (vTypeDesc = "
         "'TO BE DELETED')"},
        {"frmContractorType", "mnudbgEdit mnudbgDel", "row-menu delete", &T::subTypeDeletedFromTheMenu,
         "DELETE regContrTypes (vTypeDesc = 'THE SUB-TYPE')"},
        {"frmControl", "cmdNew cmdSave:New", "Save of a definition read as absent", &T::controlSaved,
         "INSERT tblControlId (vPreFixVal = 'HQ/', vPostFixVal = 'WLK')"},
        {"frmControl", "cmdDelete", "Delete", &T::controlDeleted, "DELETE tblControlId"},
        {"frmControl", "cmdEdit", "Edit, never enabled", &T::controlsNeverEnabled, "nothing"},
        {"frmExpReq", "cmdSave:Edit/dateKept", "Save after Edit", &T::requirementSaved,
         "UPDATE regFinExpReq (nReqTag = 2)"},
        {"frmExpReq", "cmdSave:Edit/dateMoved", "Save after Edit moved the date",
         &T::requirementSavedOverADateMoved, "refused"},
        {"frmExpReq", "cmdNew cmdSave:New", "Save after New moved the date", &T::requirementSavedOverANewDate,
         "refused"},
        {"frmExpReq", "cmdDelete", "Delete of a dated set", &T::requirementSetDeleted,
         "DELETE regFinExpReq (nReqTag = 2)"},
        {"frmFinReq", "cmdSave:Edit", "Save after Edit", &T::requirementSaved,
         "UPDATE regFinExpReq (nReqTag = 1)"},
        {"frmFinReq", "cmdNew cmdSave:New", "Save after New moved the date", &T::requirementSavedOverANewDate,
         "refused"},
        {"frmFinReq", "cmdDelete", "Delete of a dated set", &T::requirementSetDeleted,
         "DELETE regFinExpReq (nReqTag = 1)"},
        {"frmTypeClassAmountLimitPerContract", "cmdNew cmdSave:New", "Save of a set read as absent",
         &T::classLimitsNew, "INSERT regClassLimit (nLimitAmt = 1500); INSERT regFinExpReq (nReqTag = 1)"},
        {"frmTypeClassAmountLimitPerContract", "cmdSave:Edit", "Save after Edit", &T::classLimitsSaved,
         "UPDATE regClassLimit; UPDATE regFinExpReq (nReqTag = 1)"},
        {"frmTypeClassAmountLimitPerContract", "cmdDelete", "Delete of a dated set", &T::classLimitsDeleted,
         "DELETE regClassLimit"},
        {"frmMinTechQlfDirector", "cmdSave:Edit", "Save after Edit", &T::directorsQualificationSaved,
         "UPDATE regDirMinTechQlf"},
        {"frmRegCriteriaWeights", "cmdSave:Edit/setRead", "Save after Edit", &T::weightsSaved,
         "UPDATE regMinCritWghtDtls (nWeight = 0)"},
        {"frmRegCriteriaWeights", "cmdSave:Edit/noSetRead",
         "Save of a choice read with no set, each part of a set stored meanwhile",
         &T::weightsSavedOverASetStoredMeanwhile, "refused"},
        {"frmRegCriteriaWeights", "mnuGridAdd cmdSave:Edit", "row-menu add of a qualification + Save",
         &T::weightsRowAdded, "INSERT regMinCritWtQual"},
        {"frmRegCriteriaWeights", "mnuGridDel", "row-menu delete of a condition (deleted at once)",
         &T::weightsRowDeletedFromTheMenu, "DELETE regMinCritWtExp"},
        {"frmRegCriteriaWeights", "cmdNew cmdDelete", "Add Row and Del Row, never enabled",
         &T::controlsNeverEnabled, "nothing"},
        {"frmIndExp", "cmdSave:Edit", "Save after Edit", &T::conditionSaved, "UPDATE regIndExp"},
        {"frmIndExp", "cmdNew cmdSave:New cmdDelete", "New + Save, then Delete", &T::conditionDeleted,
         "INSERT regIndExp (nSymbolVal1 = 44); DELETE regIndExp (nSymbolVal1 = 44)"},
        {"frmChecklistGroupDetail", "cmdSave:Edit", "Save after Edit", &T::checklistDefinitionSaved,
         "UPDATE regCheckListDtl"},
        {"frmChecklistGroupDetail", "cmdNew cmdDelete", "New and Delete, never enabled",
         &T::controlsNeverEnabled, "nothing"},
        {"frmReceiveApplForm", "cmdNew cmdSave:New cmdSave:Edit", "New + Save, then Save after Edit",
         &T::receiptSaved,
         "INSERT regProcessing (vAppName = 'Walked Builders WALK-1 Ltd'); UPDATE regProcessing (vAppName = "
         "'Walked Builders WALK-1 Ltd')"},
        {"frmReceiveApplForm", "cmdDelete", "Delete", &T::receiptDeleted,
         "DELETE regProcessing (vAppName = 'Walked Builders WALK-2 Ltd'); DELETE regAppStatuses"},
        {"frmCheckListEntry", "cmdSave:Edit", "Save after Edit", &T::checklistAnswersSaved,
         "UPDATE regAppChkLstDtls"},
        {"frmCheckListEntry", "cmdNew cmdDelete", "New and Delete, never enabled", &T::controlsNeverEnabled,
         "nothing"},
        {"frmCheckListAfterInsp", "cmdSave:Edit", "Save after Edit", &T::afterInspectionAnswersSaved,
         "UPDATE regAppChkLstDtlsAfterInsp (vRemarks = 'first')"},
        {"frmCheckListAfterInsp", "cmdNew cmdDelete", "New and Delete, never enabled",
         &T::controlsNeverEnabled, "nothing"},
        {"frmInspectionDetails", "cmdNew cmdSave:New", "Save of a record read as absent", &T::inspectionNew,
         "INSERT regAppInspection; UPDATE regFUOffNService; UPDATE regFUStaff; UPDATE regFUEquip"},
        {"frmInspectionDetails", "cmdSave:Edit/changed", "Save after Edit", &T::inspectionSaved,
         "UPDATE regAEIWrkLoc"},
        {"frmInspectionDetails", "cmdDelete", "Delete", &T::inspectionDeleted,
         "DELETE regAppInspection; DELETE regAEIWrkLoc; UPDATE regFUOffNService; UPDATE regFUStaff; UPDATE "
         "regFUEquip"},
        {"frmInspectionDetails", "mnuDelete", "row-menu delete", &T::inspectionRowDeletedFromTheMenu,
         "DELETE regFUOffNService"},
        {"frmInspectionDetails", "mnuAdd cmdSave:Edit/added", "row-menu add of a staff member + Save",
         &T::inspectionRowAdded, "INSERT regFUStaff (vStaffName = 'ADDED MAN')"},
        {"frmMBSub", "cmdSave:Edit", "Save after Edit", &T::submissionSaved, "INSERT regAppStatuses"},
        {"frmMBSub", "cmdNew cmdDelete", "New and Delete, never enabled", &T::controlsNeverEnabled,
         "nothing"},
        {"frmMgmtBoardApproval", "cmdNew cmdSave:New/noMeeting", "Save after New", &T::meetingNew,
         "INSERT regMBMeet (vMeetDtls = 'Management meeting'); INSERT regMBMeetDtls (nClassApproved = 3); "
         "UPDATE regProcessing"},
        {"frmMgmtBoardApproval", "cmdSave:Edit", "Save after Edit", &T::meetingSaved, "UPDATE regMBMeet"},
        {"frmMgmtBoardApproval", "cmdNew cmdSave:New/meetingStoredMeanwhile",
         "Save after New, the meeting recorded meanwhile without a decision",
         &T::meetingNewOverAMeetingRecordedMeanwhile, "refused"},
        {"frmMgmtBoardApproval", "cmdDelete", "Delete of a recorded meeting (runs nothing)",
         &T::meetingDeleteRunsNothing, "nothing"},
        {"frmDeletionProcess", "Command3", "Confirm Delete, never enabled", &T::controlsNeverEnabled,
         "nothing"},
        {"frmChangeInfo", "cmdSave:Edit/unregistered", "Save after Edit", &T::changeInfoSaved,
         "UPDATE regProcessing"},
        {"frmChangeInfo", "cmdSave:Edit/registered", "Save after Edit of a registered contractor",
         &T::changeInfoOfARegisteredSaved, "UPDATE regProcessing; UPDATE regContractors"},
        {"frmTransCtrDet", "cmdTrans:Yes", "Transfer Details of every category, Yes to each overwrite",
         &T::transferred,
         "UPDATE regfUDtls; DELETE regfUDtls; DELETE regFUFAssets; DELETE regFUFinStatus; DELETE "
         "regFUBusLocDtls; DELETE regFUFirmexp; DELETE regTFURegShareholders; DELETE regPBDtls; DELETE "
         "regFUStaff; DELETE regStaffTrgDet; DELETE regFUReferees; DELETE regFUOffNService; DELETE "
         "regFUEquip"},
        {"frmTransCtrDet", "cmdTrans:No", "Transfer Details of every category, No to the first overwrite",
         &T::transferredDecliningAnOverwrite,
         "UPDATE regfUDtls; DELETE regFUFAssets; DELETE regFUFinStatus; DELETE regFUBusLocDtls; DELETE "
         "regFUFirmexp; DELETE regTFURegShareholders; DELETE regPBDtls; DELETE regFUStaff; DELETE "
         "regStaffTrgDet; DELETE regFUReferees; DELETE regFUOffNService; DELETE regFUEquip"},
        {"frmRegContDet", "cmdSave:Edit", "Save after Edit", &T::registeredFileSaved, "UPDATE regfUDtls"},
        {"frmRegContDet", "cmdDelete", "Delete of a file", &T::registeredFileDeleted,
         "DELETE regfUDtls; DELETE regTFUregBank; DELETE regTFURegShareholders; DELETE regFUBusLocDtls; "
         "DELETE regFUFinStatus; DELETE regFUFAssets; DELETE regFUOffNService; DELETE regFUStaff; DELETE "
         "regFUEquip; DELETE regFUReferees; DELETE regFUSemDtls; DELETE regFUFirmexp"},
        {"frmRegContDet", "cmdNew cmdSave:New", "New, a file found, Save", &T::registeredFileNew,
         "UPDATE regfUDtls"},
        {"frmFstRegUpgrdApplicantDetails", "cmdSave:Edit/changed", "Save after Edit", &T::applicantFileSaved,
         "UPDATE regfUDtls; UPDATE regTFUregBank"},
        {"frmFstRegUpgrdApplicantDetails", "mnuDel/untilSave cmdSave:Edit/deleted", "row-menu delete + Save",
         &T::applicantRowDeletedAndSaved, "DELETE regFUFAssets"},
        {"frmFstRegUpgrdApplicantDetails", "mnuDel/atOnce", "row-menu delete (deleted at once)",
         &T::applicantRowDeletedFromTheMenu, "DELETE regTFUregBank"},
        {"frmFstRegUpgrdApplicantDetails", "cmdDelete", "Delete of a file", &T::applicantFileDeleted,
         "DELETE regfUDtls; DELETE regTFUregBank; DELETE regTFURegShareholders; DELETE regFUBusLocDtls; "
         "DELETE regFUFinStatus; DELETE regFUFAssets; DELETE regFUOffNService; DELETE regFUStaff; DELETE "
         "regFUEquip; DELETE regFUReferees; DELETE regFUSemDtls; DELETE regFUFirmexp"},
        {"frmFstRegUpgrdApplicantDetails", "cmdNew cmdSave:New/profileRead", "New, a file found, Save",
         &T::applicantFileNew, "UPDATE regfUDtls"},
        {"frmFstRegUpgrdApplicantDetails", "cmdNew cmdSave:New/noProfileRead",
         "New, a file read with no profile, a profile stored meanwhile, Save",
         &T::applicantFileNewOverAProfileStoredMeanwhile, "refused"},
        {"frmFstRegUpgrdApplicantDetails", "mnuAdd cmdSave:Edit/added", "row-menu add of a banker + Save",
         &T::applicantRowAdded, "INSERT regTFUregBank (vBankName = 'Added Bank')"},
        {"frmTempRegApplicantDetails", "cmdSave:Edit/changed", "Save after Edit", &T::temporaryFileSaved,
         "UPDATE regTempregprofile"},
        {"frmTempRegApplicantDetails", "mnuGridDel", "row-menu delete", &T::temporaryRowDeletedFromTheMenu,
         "DELETE regTFUregBank"},
        {"frmTempRegApplicantDetails", "cmdDelete", "Delete of a file", &T::temporaryFileDeleted,
         "DELETE regTempregprofile; DELETE regTFUregBank; DELETE regTFURegShareholders; DELETE "
         "regTempregCtrprj; DELETE regTempregOthPrjcont; DELETE regTempregStaffreq; DELETE regTempregEqpdet; "
         "DELETE regTempregFirmexp"},
        {"frmTempRegApplicantDetails", "cmdNew cmdSave:New/profileRead", "New, a file found, Save",
         &T::temporaryFileNew, "UPDATE regTempregprofile"},
        {"frmTempRegApplicantDetails", "cmdNew cmdSave:New/noProfileRead",
         "New, a file read with no profile, a profile stored meanwhile, Save",
         &T::temporaryFileNewOverAProfileStoredMeanwhile, "refused"},
        {"frmTempRegApplicantDetails", "mnuGridAdd cmdSave:Edit/added", "row-menu add of a banker + Save",
         &T::temporaryRowAdded, "INSERT regTFUregBank (vBankName = 'Added Bank')"},
        {"frmPersonalBioData", "mnuAdd cmdSave:Edit/added cmdSave:Edit/changed",
         "row-menu add + Save, then Save after Edit", &T::biodataSaved,
         "INSERT regPBTrgDtls (vInstName = 'Polytechnic'); UPDATE regPBTrgDtls (vInstName = 'Polytechnic')"},
        {"frmPersonalBioData", "mnuDel", "row-menu delete", &T::biodataRowDeletedFromTheMenu,
         "DELETE regPBTrgDtls (vInstName = 'Polytechnic')"},
        {"frmPersonalBioData", "cmdDelete", "Delete", &T::biodataDeleted,
         "DELETE regPBDtls; DELETE regPBTrgDtls; DELETE regPBWorkexp"},
        {"frmPersonalBioData", "cmdNew", "New, never enabled", &T::controlsNeverEnabled, "nothing"},
        {"frmPerBioDataStaff", "mnuAdd cmdSave:Edit/added cmdSave:Edit/changed",
         "row-menu add + Save, then Save after Edit", &T::biodataSaved,
         "INSERT regStaffTrgDet (vInstName = 'Polytechnic'); UPDATE regStaffTrgDet (vInstName = "
         "'Polytechnic')"},
        {"frmPerBioDataStaff", "mnuDel", "row-menu delete", &T::biodataRowDeletedFromTheMenu,
         "DELETE regStaffTrgDet (vInstName = 'Polytechnic')"},
        {"frmPerBioDataStaff", "cmdDelete", "Delete", &T::biodataDeleted,
         "DELETE regStaffPbDtls; DELETE regStaffTrgDet; DELETE regStaffWrkExp"},
        {"frmPerBioDataStaff", "cmdNew", "New, never enabled", &T::controlsNeverEnabled, "nothing"},
    };
    return paths;
}

void TestWritePaths::everyWritePathFollowsTheCheckOfWhatItWrites_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<Drive>("drive");
    QTest::addColumn<QString>("writes");
    for (const WritePath& p : walk())
        QTest::addRow("%s: %s", p.window, p.path)
            << QString::fromLatin1(p.window) << QString::fromLatin1(p.path) << walkModes(p.controls)
            << p.drive << QString::fromLatin1(p.writes);
}

void TestWritePaths::everyWritePathFollowsTheCheckOfWhatItWrites()
{
    QFETCH(QString, window);
    QFETCH(QString, path);
    QFETCH(QStringList, modes);
    QFETCH(Drive, drive);
    QFETCH(QString, writes);
    QString unreadable;
    const QList<WalkWrite> must = walkWritesOf(writes, &unreadable);
    QVERIFY2(unreadable.isEmpty(), qPrintable(QStringLiteral("%1, %2: %3").arg(window, path, unreadable)));
    Messages boxes;
    Dialogs dialogs;
    WriteWatcher watcher(cnVEK());
    m_watcher = &watcher;
    m_boxes = &boxes;
    m_window = window;
    m_path = path;
    m_raced = false;
    m_stored.clear();
    m_unreached.clear();
    m_writes.clear();
    m_written.clear();
    m_answers.clear();
    m_afterwards.clear();
    const auto unset = qScopeGuard([this] {
        m_watcher = nullptr;
        m_boxes = nullptr;
    });
    (this->*drive)();
    if (m_clerk) {
        m_clerkWrote += watcher.rightsUsed();
        ++m_clerkRows;
    }
    if (QTest::currentTestFailed())
        return;
    QStringList unchecked;
    QList<WalkNotYetMended> expected;
    for (const WalkNotYetMended& n : walkNotYetMended())
        if (walkSameName(n.window, window) && n.path == path)
            expected << n;
    QList<bool> met(expected.size(), false);
    for (const WriteWatcher::Finding& f : watcher.findings()) {
        bool derived = false, listed = false;
        for (const WalkDerivedWrite& d : walkDerivedWrites())
            derived =
                derived || (walkSameName(d.window, window) && walkSameName(d.table, f.table) &&
                            QRegularExpression(QStringLiteral("^") + d.statement,
                                               QRegularExpression::CaseInsensitiveOption)
                                .match(f.sql)
                                .hasMatch() &&
                            QRegularExpression(QStringLiteral("^") + d.finding).match(f.why).hasMatch());
        for (qsizetype i = 0; i < expected.size(); ++i)
            if (walkSameName(expected.at(i).table, f.table) &&
                QRegularExpression(QStringLiteral("^") + expected.at(i).finding).match(f.why).hasMatch()) {
                met[i] = true;
                listed = true;
            }
        if (derived)
            qInfo().noquote() << "derived:" << f.text();
        else if (listed)
            qInfo().noquote() << "not yet mended:" << f.text();
        else
            unchecked << f.text();
    }
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (!met.at(i))
            unchecked << QStringLiteral(
                             "%1, %2: %3 writes checked now (%4): remove its row from the paths not "
                             "yet mended")
                             .arg(window, path, expected.at(i).table, expected.at(i).item);
    QVERIFY2(unchecked.isEmpty(), qPrintable(unchecked.join(u'\n')));
    // The path wrote what its row states it exists for, checked or not: a row whose scenario
    // writes less watches nothing of what it is there for.
    QStringList missed;
    for (const WalkWrite& w : must)
        if (!walkWrote(w, m_written))
            missed << w.text;
    if (!missed.isEmpty())
        qInfo().noquote() << "its clicks wrote:\n" + walkWrittenText(m_written);
    QVERIFY2(missed.isEmpty(),
             qPrintable(QStringLiteral("%1, %2: the scenario must write %3, and wrote no such row (what its "
                                       "clicks wrote is told above); it said: %4")
                            .arg(window, path, missed.join(QStringLiteral("; ")), boxes.texts().join(u'|'))));
    if (must.isEmpty())
        QVERIFY2(m_writes.isEmpty(),
                 qPrintable(QStringLiteral("%1, %2: the row states it writes %3, and its clicks wrote:\n%4")
                                .arg(window, path, writes, m_writes.join(u'\n'))));
    // A path raced by another clerk is refused by its as-read check, with the question to read
    // again; alone, a clerk's write is never refused.
    if (writes == QLatin1String("refused")) {
        const QStringList said = boxes.texts();
        QVERIFY2(m_raced && std::any_of(said.cbegin(), said.cend(),
                                        [](const QString& t) {
                                            return t.contains(QStringLiteral("since you opened it")) &&
                                                   t.endsWith(readchecktext::kReadAgain);
                                        }),
                 qPrintable(QStringLiteral("%1, %2: the row states its save is refused as another clerk's "
                                           "race, and it said: %3")
                                .arg(window, path, said.join(u'|'))));
    }
    // The path answered each question its row names the way it names.
    for (const QString& mode : std::as_const(modes)) {
        const QString control = mode.section(u':', 0, 0), how = mode.section(u':', 1);
        if (how != QLatin1String("Yes") && how != QLatin1String("No"))
            continue;
        bool driven = false;
        for (const WalkQuestion& q : walkQuestionsAnsweredEitherWay())
            if (walkSameName(q.window, window) && q.control == control)
                for (const auto& [text, answer] : std::as_const(m_answers))
                    driven = driven ||
                             (q.asks(text) && answer == (how == QLatin1String("Yes") ? vb::Yes : vb::No));
        QVERIFY2(driven,
                 qPrintable(QStringLiteral("%1, %2: the row names %3 answered %4, which no watched click "
                                           "of the path asked and had answered so")
                                .arg(window, path, control, how)));
    }

    // Every write the path sends reaches a stored row of the walk's office: a write that reaches
    // none was not tried.
    QStringList unreached;
    for (const QString& w : std::as_const(m_unreached))
        if (!walkReachesNothingOnPurpose(window, w))
            unreached << w;
    QVERIFY2(
        unreached.isEmpty(),
        qPrintable(QStringLiteral("%1, %2: these writes reached no stored row, so the walk did not see them "
                                  "checked (give the office a row for them): ")
                       .arg(window, path) +
                   unreached.join(u'\n')));
    for (const std::function<void()>& check : std::as_const(m_afterwards)) {
        check();
        if (QTest::currentTestFailed())
            return;
    }
}

// Every control of every registered window (its buttons and the actions of its menus) that can
// write has a row of the walk, whatever it is called, and so has every mode in which it writes: a
// Save after New where the window has a New it enables, after Edit where it has an Edit, and each
// answer of a question that writes either way; and so has every variant of a path that its code
// tells apart (walkVariants); the others are listed as writing nothing, with the reason. Each row
// walks something of these that no other row walks, so that removing any row fails here, naming
// the window, control, mode and variant it alone walked. The walk names only registered windows,
// controls they have and variants listed.
void TestWritePaths::everyPathOfEveryWindowThatWritesIsWalked()
{
    Messages boxes;
    Dialogs dialogs;
    for (int i = 0; i < 8; ++i)
        dialogs.then([](QDialog*) { return int(QDialog::Rejected); });
    QHash<QString, QSet<QString>> walked;       // window, lower case -> its controls
    QHash<QString, QSet<QString>> modes;        // window, lower case -> "control:mode"
    QHash<QString, QSet<QString>> variants;     // window, lower case -> "control[:mode]/variant"
    QHash<QString, QSet<QString>> neverEnabled; // window, lower case -> controls no mode enables
    // What each row walks, as "window control", "window control:mode" and "window
    // control[:mode]/variant" (the window in lower case).
    QList<QSet<QString>> walks;
    for (const WritePath& p : walk()) {
        const QString window = QString::fromLatin1(p.window).toLower();
        QSet<QString> units;
        for (const QString& c : walkControls(p.controls)) {
            walked[window].insert(c);
            units.insert(window + u' ' + c);
            if (p.drive == &TestWritePaths::controlsNeverEnabled)
                neverEnabled[window].insert(c);
        }
        for (const QString& m : walkModes(p.controls)) {
            modes[window].insert(m);
            units.insert(window + u' ' + m);
        }
        for (const QString& v : walkVariantsOf(p.controls)) {
            variants[window].insert(v);
            units.insert(window + u' ' + v);
        }
        walks << units;
    }
    QStringList missing, unknown;
    QSet<QString> found;    // "window control", lower case
    QSet<QString> demanded; // what the coverage wants walked, as a row's units
    int writing = 0;
    forEveryWindow(false, [&](const QString& name, QWidget* w) {
        QStringList controls;
        for (const QPushButton* b : w->findChildren<QPushButton*>())
            if (!b->objectName().isEmpty())
                controls << b->objectName();
        for (const QMenu* menu : w->findChildren<QMenu*>())
            for (const QAction* a : menu->actions())
                if (!a->isSeparator() && !a->menu() && !a->objectName().isEmpty())
                    controls << a->objectName();
        controls.removeDuplicates();
        const QString window = name.toLower();
        bool writes = false;
        for (const QString& c : std::as_const(controls)) {
            found.insert(window + u' ' + c.toLower());
            if (walked.value(window).contains(c)) {
                writes = true;
                demanded.insert(window + u' ' + c);
                continue;
            }
            bool quiet = false;
            for (const WalkQuietControl& q : walkQuietControls())
                quiet = quiet || (q.control == c && walkMatches(q.windows, name));
            if (!quiet)
                missing << name + QStringLiteral(": ") + c;
        }
        writing += writes ? 1 : 0;
        // The modes in which its controls write, each with a row of its own.
        QStringList wanted;
        const auto enabled = [&](const char* control) {
            return controls.contains(QLatin1String(control)) &&
                   !neverEnabled.value(window).contains(QLatin1String(control));
        };
        if (enabled("cmdSave")) {
            if (enabled("cmdNew"))
                wanted << QStringLiteral("cmdSave:New");
            if (enabled("cmdEdit"))
                wanted << QStringLiteral("cmdSave:Edit");
        }
        for (const WalkQuestion& q : walkQuestionsAnsweredEitherWay())
            if (walkSameName(q.window, name))
                wanted << q.control + QStringLiteral(":Yes") << q.control + QStringLiteral(":No");
        for (const QString& m : std::as_const(wanted)) {
            demanded.insert(window + u' ' + m);
            if (!modes.value(window).contains(m))
                missing << QStringLiteral("%1: %2 in the mode %3")
                               .arg(name, m.section(u':', 0, 0), m.section(u':', 1));
        }
        // The variants its code tells apart, each with a row of its own.
        for (const WalkVariant& v : walkVariants()) {
            if (!walkMatches(v.windows, name))
                continue;
            const QString unit = v.control + u'/' + v.variant;
            demanded.insert(window + u' ' + unit);
            if (variants.value(window).contains(unit))
                continue;
            const QString control = v.control.section(u':', 0, 0), mode = v.control.section(u':', 1);
            missing << (mode.isEmpty()
                            ? QStringLiteral("%1: %2, variant %3 (%4)").arg(name, control, v.variant, v.what)
                            : QStringLiteral("%1: %2 in the mode %3, variant %4 (%5)")
                                  .arg(name, control, mode, v.variant, v.what));
        }
    });
    // A path listed as not walked yet that has a row now leaves the list.
    for (const WalkQuietControl& q : walkQuietControls())
        for (auto it = walked.cbegin(); it != walked.cend(); ++it)
            if (it.value().contains(q.control) && walkMatches(q.windows, it.key()) &&
                q.windows != QLatin1String(".*"))
                unknown << it.key() + QStringLiteral(": ") + q.control +
                               QStringLiteral(" is walked now: remove it "
                                              "from the quiet controls");
    for (auto it = walked.cbegin(); it != walked.cend(); ++it) {
        if (!windowFactory(it.key()))
            unknown << it.key();
        else
            for (const QString& c : it.value())
                if (!found.contains(it.key() + u' ' + c.toLower()))
                    unknown << it.key() + QStringLiteral(": ") + c;
    }
    for (auto it = variants.cbegin(); it != variants.cend(); ++it)
        for (const QString& v : it.value())
            if (!demanded.contains(it.key() + u' ' + v))
                unknown << it.key() + QStringLiteral(": the variant ") + v +
                               QStringLiteral(" is not listed beside the rows");
    // A row that walks nothing wanted which another row does not walk too could go unseen.
    QStringList needless;
    for (qsizetype i = 0; i < walks.size(); ++i) {
        QSet<QString> own = walks.at(i) & demanded;
        for (qsizetype j = 0; j < walks.size(); ++j)
            if (j != i)
                own.subtract(walks.at(j));
        if (own.isEmpty())
            needless << QStringLiteral("%1, %2").arg(QString::fromLatin1(walk().at(i).window),
                                                     QString::fromLatin1(walk().at(i).path));
    }
    missing.sort();
    unknown.sort();
    for (const QString& m : std::as_const(missing))
        qInfo().noquote() << "not walked:" << m;
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("controls of a window, or modes or variants in which they write, with "
                                       "no row in the walk (add the path, or list the control as writing "
                                       "nothing): ") +
                        missing.join(QStringLiteral(", "))));
    QVERIFY2(unknown.isEmpty(),
             qPrintable(QStringLiteral("no such window, control or variant: ") + unknown.join(u' ')));
    QVERIFY2(needless.isEmpty(),
             qPrintable(QStringLiteral("rows that walk no control, mode or variant that another row does not "
                                       "walk too, so that their removal would go unseen (name the variant "
                                       "each walks beside the rows): ") +
                        needless.join(QStringLiteral("; "))));
    QVERIFY(writing > 30);
}

void TestWritePaths::watched(QAbstractButton* button)
{
    QVERIFY(button);
    watchedClicks([button] { button->click(); });
}

void TestWritePaths::watched(QAction* action)
{
    QVERIFY(action);
    watchedClicks([action] { action->trigger(); });
}

void TestWritePaths::watchedClicks(const std::function<void()>& clicks)
{
    const int asked = m_boxes->count();
    m_watcher->begin(m_window, m_path);
    clicks();
    m_watcher->end();
    for (int i = asked; i < m_boxes->count(); ++i)
        m_answers.append({m_boxes->records().at(i).text, m_boxes->results().at(i)});
    m_stored += m_watcher->storedWrites();
    m_unreached += m_watcher->unreachedWrites();
    m_writes += m_watcher->writes();
    m_written += m_watcher->written();
}

std::unique_ptr<Connection> TestWritePaths::otherClerk()
{
    m_raced = true;
    return extraConnection(QStringLiteral("other_clerk"));
}

SaveClick TestWritePaths::watchedSave(const QString& said)
{
    return [this, said](QAbstractButton* save) {
        watched(save);
        return said.isEmpty() || lastSaid() == said;
    };
}

// ---- code tables ---------------------------------------------------------------------------------

namespace {

// Types into the new row (or a stored one) what the window asks of every row besides `text`: the
// number and the flags it requires, where they are empty.
bool walkFillRow(MasterDriver& d, int row, const QString& text)
{
    const GridMasterConfig& c = d.w->config();
    bool typed = d.type(row, c.descField, text);
    QStringList flags;
    if (!c.flagField.isEmpty())
        flags << c.flagField;
    if (walkSameName(c.name, QStringLiteral("frmCriteriaMaster")))
        flags << QStringLiteral("cChkLstGrp") << QStringLiteral("cDistCrit");
    const bool stored = row < d.records();
    if (!c.numberField.isEmpty() && (!stored || d.text(row, c.numberField).isEmpty()))
        typed = d.type(row, c.numberField, QStringLiteral("7")) && typed;
    for (const QString& flag : std::as_const(flags))
        if (!stored || d.text(row, flag).isEmpty())
            typed =
                d.type(row, flag, flag == c.flagField ? QStringLiteral("Y") : QStringLiteral("N")) && typed;
    return typed;
}

} // namespace

// A row the window adds and saves, read again: Edit, its description typed over, Save. (The rows
// vekgen stored are left as they are for the other paths.)
void TestWritePaths::codeRowSaved()
{
    auto w = codeWindowShowingRows(m_window);
    QVERIFY2(w, qPrintable(m_window));
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(walkFillRow(d, d.records(), QStringLiteral("TO BE EDITED")));
    watched(d.button("cmdSave"));
    const int row = d.rowOf(QStringLiteral("TO BE EDITED"));
    QVERIFY2(row >= 0, qPrintable(m_boxes->texts().join(u'|')));
    d.click("cmdEdit");
    d.makeCurrent(row);
    QVERIFY2(d.typeDesc(row, QStringLiteral("EDITED")), qPrintable(m_boxes->texts().join(u'|')));
    watched(d.button("cmdSave"));
    QVERIFY2(d.rowOf(QStringLiteral("EDITED")) >= 0, qPrintable(m_boxes->texts().join(u'|')));
}

// A row the window adds and saves, read again and deleted: Del Row, Yes, Save (a window that
// deletes at Del Row writes there).
void TestWritePaths::codeRowDeleted()
{
    auto w = codeWindowShowingRows(m_window);
    QVERIFY2(w, qPrintable(m_window));
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(walkFillRow(d, d.records(), QStringLiteral("TO BE DELETED")));
    d.click("cmdSave");
    const int stored = d.rowOf(QStringLiteral("TO BE DELETED"));
    QVERIFY2(stored >= 0, qPrintable(m_boxes->texts().join(u'|')));
    d.makeCurrent(stored);
    m_boxes->answer(vb::Yes);
    watchedClicks([&] {
        d.click("cmdDelete");
        if (w->cmdSave->isEnabled())
            d.click("cmdSave");
    });
    QCOMPARE(d.rowOf(QStringLiteral("TO BE DELETED")), -1);
}

// The points of a distributed group typed anew: Edit, the points, Save.
void TestWritePaths::distributionSaved()
{
    auto w = distributionShown();
    QVERIFY(w);
    MasterDriver d(w.get());
    QVERIFY(w->frCritDist->isVisible());
    d.click("cmdEdit");
    QAbstractItemModel* points = w->dgdCritDist->model();
    const int col = w->dgdCritDist->gridModel()->columnOfField(QStringLiteral("fMarks"));
    QVERIFY(points->rowCount() > 0);
    QVERIFY(points->setData(points->index(0, col), QStringLiteral("4")));
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), gridmaster::kSaved);
}

// ---- status events -------------------------------------------------------------------------------

// Edit, the remarks of a stored event typed over, Save (the event added through the window of the
// current path, watched, and that list opened again in a new window).
void TestWritePaths::statusEventSaved()
{
    auto [w, picked] =
        statusEventStored(m_window, QDate::currentDate(), QStringLiteral("first"), watchedSave());
    QVERIFY2(w, qPrintable(m_boxes->texts().join(u'|')));
    reg::StatusDriver d(w.get());
    const int row = d.rowOf(picked);
    QVERIFY2(row >= 0, qPrintable(picked + QLatin1Char(' ') + m_boxes->texts().join(u'|')));
    d.click("cmdEdit");
    QVERIFY(d.type(row, "VRemarks", QStringLiteral("edited")));
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), gridmaster::kSaved);
}

// Del Row of a stored event, Yes, Save.
void TestWritePaths::statusEventDeleted()
{
    auto [w, picked] =
        statusEventStored(m_window, QDate::currentDate().addDays(-1), QStringLiteral("first"), watchedSave());
    QVERIFY2(w, qPrintable(m_boxes->texts().join(u'|')));
    reg::StatusDriver d(w.get());
    const int row = d.rowOf(picked);
    QVERIFY2(row >= 0, qPrintable(picked + QLatin1Char(' ') + m_boxes->texts().join(u'|')));
    d.makeCurrent(row);
    m_boxes->answer(vb::Yes);
    d.click("cmdDelete");
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), gridmaster::kSaved);
}

// ---- the board -----------------------------------------------------------------------------------

// The management meeting vekgen stored, found by its date: Edit, its details typed over, Save.
void TestWritePaths::meetingSaved()
{
    const QDate date = firstManagementMeeting();
    QVERIFY(date.isValid());
    auto w = managementMeetingsOf(date);
    QVERIFY(w);
    QVERIFY2(!w->txtMeetDtls->text().isEmpty(), qPrintable(m_boxes->texts().join(u'|')));
    w->cmdEdit->click();
    w->txtMeetDtls->setText(QStringLiteral("Walked meeting"));
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), xtext::board::kSaved);
}

// ---- people and files ----------------------------------------------------------------------------

// A director's (or key staff member's) biodata, found by its application and serial: Delete, Yes.
void TestWritePaths::biodataDeleted()
{
    const bool director = walkSameName(m_window, QStringLiteral("frmPersonalBioData"));
    const QVariantList person = walkFirstRow(
        director ? QStringLiteral("SELECT vfkRefNo, npSno FROM regPBDtls WHERE cpLocCode = ? ORDER BY "
                                  "npCtrId, npSno")
                 : QStringLiteral("SELECT vfkRefNo, npSno FROM regFUStaff WHERE cpLocCode = ? ORDER BY "
                                  "npCtrId, npSno"),
        {kWalkOffice});
    QVERIFY(person.size() == 2);
    auto w = personsBiodata(m_window, person.at(0).toString().trimmed(), person.at(1).toString());
    QVERIFY(w);
    WindowDriver d(w.get());
    if (!director) {
        // A staff member's biodata is stored by its own Save first.
        d.click("cmdEdit");
        d.control<QLineEdit>("txtYrExp")->setText(QStringLiteral("9"));
        d.click("cmdSave");
        QCOMPARE(lastSaid(), xtext::biodata::kSaved);
    }
    m_boxes->answer(vb::Yes);
    watched(d.button("cmdDelete"));
    QCOMPARE(lastSaid(), xtext::biodata::kDeleted);
}

namespace {

// The biodata of the people of the application `ref` removed, as a clerk removes it before he
// deletes the file: a file whose directors or key staff have biodata is not deleted (its rows
// are still referred to), and a Delete of a file is walked to reach every table of the file.
void walkRemovePeoplesBiodata(const QString& ref)
{
    for (const char* table :
         {"regPBTrgDtls", "regPBWorkexp", "regPBDtls", "regStaffTrgDet", "regStaffWrkExp", "regStaffPbDtls"})
        sql(QStringLiteral("DELETE FROM %1 WHERE cpLocCode = ? AND vfkRefNo = ?").arg(QLatin1String(table)),
            {kWalkOffice, ref});
}

} // namespace

// The last upgrading, its people's biodata removed, found by its reference: Delete, Yes.
void TestWritePaths::applicantFileDeleted()
{
    const QString ref =
        walkScalar(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npApplTypeId = 12 AND "
                                  "cpLocCode = ? ORDER BY npCtrId DESC, npRegProcId DESC"),
                   {kWalkOffice})
            .toString()
            .trimmed();
    walkRemovePeoplesBiodata(ref);
    auto w = openRegistered<frmFstRegUpgrdApplicantDetails>(m_window);
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdSearch->click();
    m_boxes->answer(vb::Yes);
    watched(w->cmdDelete);
    QCOMPARE(lastSaid(), applicanttext::kDeleted);
}

// The last temporary registration, its people's biodata removed and a row added to each of its
// tabs that vekgen leaves empty (other projects' parties, staff required, equipment, firm
// experience), found by its reference: Delete, Yes.
void TestWritePaths::temporaryFileDeleted()
{
    const QVariantList app = walkFirstRow(
        QStringLiteral("SELECT vCtrRefNo, cpLocCode, npCtrId, npRegProcId FROM regProcessing WHERE "
                       "npApplTypeId = 13 AND cpLocCode = ? ORDER BY npCtrId DESC, npRegProcId DESC"),
        {kWalkOffice});
    QCOMPARE(app.size(), 4);
    const QString ref = app.at(0).toString().trimmed();
    const QVariantList key = app.mid(1);
    const auto next = [](const char* table, const char* serial) {
        return number(QStringLiteral("SELECT COALESCE(MAX(%2), 0) + 1 FROM %1")
                          .arg(QLatin1String(table), QLatin1String(serial)));
    };
    sql(QStringLiteral(
            "INSERT INTO regTempregOthPrjcont (cpLocCode, npCtrId, npRegProcId, npSno, nSourceTag, "
            "vCtrRegNo, vSourceName) VALUES (?, ?, ?, ?, 1, 'NA', 'Walked Party')"),
        key + QVariantList{next("regTempregOthPrjcont", "npSno")});
    sql(QStringLiteral("INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npRegProcId, npSno, vStaffName) "
                       "VALUES (?, ?, ?, ?, 'Walked Engineer')"),
        key + QVariantList{next("regTempregStaffreq", "npSno")});
    sql(QStringLiteral(
            "INSERT INTO regTempregEqpdet (cpLocCode, npctrid, npRegProcId, npSno, vEqpType) VALUES "
            "(?, ?, ?, ?, 'Walked Crane')"),
        key + QVariantList{next("regTempregEqpdet", "npSno")});
    sql(QStringLiteral(
            "INSERT INTO regTempregFirmexp (cpLocCode, npCtrId, npProjSno, vProjName) VALUES (?, ?, ?, "
            "'Walked Bridge')"),
        key.mid(0, 2) + QVariantList{next("regTempregFirmexp", "npProjSno")});
    walkRemovePeoplesBiodata(ref);
    auto w = openRegistered<frmTempRegApplicantDetails>(m_window);
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdSearch->click();
    m_boxes->answer(vb::Yes);
    watched(w->cmdDelete);
    QCOMPARE(lastSaid(), tempregtext::kDeleted);
}

// ---- helpers of the drives -----------------------------------------------------------------------

QString TestWritePaths::applicationAt(int status, int applType, int skip)
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    cnVEK().exec(
        q,
        QStringLiteral(
            "SELECT p.vCtrRefNo FROM regProcessing p WHERE p.cpLocCode = ? AND (? = 0 OR p.npApplTypeId = "
            "?) AND (SELECT MAX(s.npStatusCode) FROM regAppStatuses s WHERE s.cpLocCode = p.cpLocCode AND "
            "s.npCtrId = p.npCtrId AND s.npRegProcId = p.npRegProcId) = ? AND NOT EXISTS (SELECT 1 FROM "
            "regProcessing o WHERE o.cpLocCode = p.cpLocCode AND o.vCtrRefNo = p.vCtrRefNo AND "
            "o.npRegProcId <> p.npRegProcId) ORDER BY p.npCtrId, p.npRegProcId"),
        {kWalkOffice, applType, applType, status}, &e);
    for (int i = 0; q.next(); ++i)
        if (i == skip)
            return q.value(0).toString().trimmed();
    return {};
}

// ---- masters -------------------------------------------------------------------------------------

// The first type: Edit, its number of classes typed over, Save.
void TestWritePaths::contractorTypeSaved()
{
    ContractorTypeDriver d;
    d.click("cmdEdit");
    d.retype(QStringLiteral("txtMaxClasses"), QStringLiteral("8"));
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), contractortypetext::kSaved);
}

// A type with a sub-type, which the window adds and saves: Delete, Yes, Save.
void TestWritePaths::contractorTypeDeleted()
{
    ContractorTypeDriver d;
    d.click("cmdNew");
    d.typeHeader(QStringLiteral("TO BE DELETED"), QStringLiteral("7"));
    if (!d.active())
        d.control<QCheckBox>("chkActive")->click();
    d.control<QCheckBox>("chkSubType")->click();
    QVERIFY(d.addSub(QStringLiteral("ITS SUB-TYPE")));
    watched(d.button("cmdSave"));
    QCOMPARE(d.desc(), QStringLiteral("TO BE DELETED"));
    QCOMPARE(d.subRows(), 1);
    m_boxes->answer(vb::Yes);
    d.click("cmdDelete");
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), contractortypetext::kDeleted);
}

// A type with a sub-type, added and saved: Edit, the row menu's Delete on the sub-type, Yes.
void TestWritePaths::subTypeDeletedFromTheMenu()
{
    ContractorTypeDriver d;
    d.click("cmdNew");
    d.typeHeader(QStringLiteral("WITH A SUB-TYPE"), QStringLiteral("7"));
    if (!d.active())
        d.control<QCheckBox>("chkActive")->click();
    d.control<QCheckBox>("chkSubType")->click();
    QVERIFY(d.addSub(QStringLiteral("THE SUB-TYPE")));
    d.click("cmdSave");
    QCOMPARE(d.subRows(), 1);
    d.click("cmdEdit");
    d.makeSubCurrent(0);
    m_boxes->answer(vb::Yes);
    watched(d.action(QStringLiteral("mnudbgDel")));
    QCOMPARE(d.subRows(), 0);
}

// The definition of the first row's type and module, deleted meanwhile: New, the same
// definition entered, Save.
void TestWritePaths::controlSaved()
{
    ControlDriver d;
    QVERIFY(d.grid()->rows() > 1);
    const ControlKey key = ControlKey::fromVariant(d.grid()->rowData(1));
    QVERIFY(key.isValid());
    sql(QStringLiteral("DELETE FROM tblControlId WHERE cpLocCode = ? AND npCtrlId = ? AND vModuleID = ?"),
        {key.locCode, key.typeId, key.moduleId});
    int module = 0;
    while (module < controlModules().size() && controlModules().at(module).moduleId != key.moduleId)
        ++module;
    d.enter(3, QStringLiteral("HQ/"), QStringLiteral("WLK"), true, key.typeId, QStringLiteral("000001"),
            QStringLiteral("0"), module);
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), controltext::kSaved);
}

// The definition of the mechanical works: Delete, Yes.
void TestWritePaths::controlDeleted()
{
    ControlDriver d;
    QVERIFY(d.choose(QStringLiteral("Mechanical"), controlModules().first().moduleId));
    m_boxes->answer(vb::Yes);
    watched(d.button("cmdDelete"));
    QCOMPARE(lastSaid(), controltext::kDeleted);
}

// ---- dated sets ----------------------------------------------------------------------------------

namespace {

// The requirement window of `name` showing the latest set of its `index`-th type, its currency
// chosen where none is.
std::unique_ptr<RequirementWindow> walkRequirementsOfType(const QString& name, int index)
{
    auto w = requirementsOfType(name, index);
    if (w && w->dcbCurrency && w->dcbCurrency->currentIndex() < 0)
        w->dcbCurrency->setCurrentIndex(0);
    return w;
}

// An amount typed into the first class's first cell, as the clerk types it.
void walkTypeRequirement(RequirementWindow* w, const QString& text)
{
    typeIntoCell(w->msfGrid, w->txtHidden, w->msfGrid->fixedRows(), 1, text);
    w->msfGrid->setCurrentCell(w->msfGrid->fixedRows() + 1, 1);
}

} // namespace

// Today's set of the first type, stored before the window opens: Edit (the date stays), an amount,
// Save.
void TestWritePaths::requirementSaved()
{
    const int tag = requirementTag(m_window);
    {
        auto w = walkRequirementsOfType(m_window, 0);
        QVERIFY(w);
        if (w->dtpEffDate->date() != QDate::currentDate())
            storeTodaysRequirements(tag, w->cmbContType->currentData().toLongLong(), w->dtpEffDate->date(),
                                    nullptr);
    }
    auto w = walkRequirementsOfType(m_window, 0);
    QCOMPARE(w->dtpEffDate->date(), QDate::currentDate());
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    walkTypeRequirement(w.get(), QStringLiteral("13"));
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), reqtext::kSaved);
}

// No set of today yet: the window shows the second type's latest set (dated before today); Edit
// moves the date to today; another clerk stores a set of today meanwhile; an amount, Save.
void TestWritePaths::requirementSavedOverADateMoved()
{
    const int tag = requirementTag(m_window);
    sql(QStringLiteral("DELETE FROM regFinExpReq WHERE nReqTag = ? AND dWef_date = ?"),
        {tag, sqlDate(QDate::currentDate())});
    auto w = walkRequirementsOfType(m_window, 1);
    QVERIFY(w);
    const QDate shown = w->dtpEffDate->date();
    QVERIFY2(shown < QDate::currentDate(), qPrintable(shown.toString()));
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    QCOMPARE(w->dtpEffDate->date(), QDate::currentDate());
    auto other = otherClerk();
    storeTodaysRequirements(tag, w->cmbContType->currentData().toLongLong(), shown, other.get());
    walkTypeRequirement(w.get(), QStringLiteral("12"));
    watched(w->cmdSave);
}

// No set of today yet: New dates the third type's set today; another clerk stores a set of today
// meanwhile; an amount is typed, Save.
void TestWritePaths::requirementSavedOverANewDate()
{
    const int tag = requirementTag(m_window);
    sql(QStringLiteral("DELETE FROM regFinExpReq WHERE nReqTag = ? AND dWef_date = ?"),
        {tag, sqlDate(QDate::currentDate())});
    auto w = walkRequirementsOfType(m_window, 2);
    QVERIFY(w);
    const QDate shown = w->dtpEffDate->date();
    QVERIFY2(shown < QDate::currentDate(), qPrintable(shown.toString()));
    w->cmdNew->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    auto other = otherClerk();
    storeTodaysRequirements(tag, w->cmbContType->currentData().toLongLong(), shown, other.get());
    walkTypeRequirement(w.get(), QStringLiteral("11"));
    watched(w->cmdSave);
}

// Delete of the set the window shows (the fourth type's latest), Yes.
void TestWritePaths::requirementSetDeleted()
{
    auto w = walkRequirementsOfType(m_window, 3);
    QVERIFY(w);
    m_boxes->answer(vb::Yes);
    watched(w->cmdDelete);
    QCOMPARE(lastSaid(), reqtext::kDeleted);
}

// No class limits of today: New, an amount, Save.
void TestWritePaths::classLimitsNew()
{
    sql(QStringLiteral("DELETE FROM regClassLimit WHERE cpLocCode = ? AND dWef_date = ?"),
        {kWalkOffice, sqlDate(QDate::currentDate())});
    auto w = openRegistered<frmTypeClassAmountLimitPerContract>(m_window);
    QVERIFY(w);
    if (w->dcbCurrency->currentIndex() < 0)
        w->dcbCurrency->setCurrentIndex(0);
    w->cmdNew->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("1500"));
    w->msfGrid->setCurrentCell(2, 1);
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), reqtext::kSaved);
}

// The class limits of today: Edit, an amount, Save.
void TestWritePaths::classLimitsSaved()
{
    auto w = classLimitsOfToday();
    QVERIFY(w);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("1600"));
    w->msfGrid->setCurrentCell(2, 1);
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), reqtext::kSaved);
}

// The class limits of today: Delete, Yes.
void TestWritePaths::classLimitsDeleted()
{
    auto w = classLimitsOfToday();
    QVERIFY(w);
    m_boxes->answer(vb::Yes);
    watched(w->cmdDelete);
    QCOMPARE(lastSaid(), reqtext::kDeleted);
}

// The directors' qualification of the first type, saved once and then: Edit, another
// qualification, Save.
void TestWritePaths::directorsQualificationSaved()
{
    for (const QString& qualification :
         {QStringLiteral("Degree in Engineering"), QStringLiteral("Diploma in Engineering")}) {
        auto w = directorsQualificationChosen(m_window, qualification);
        QVERIFY2(w, qPrintable(m_boxes->texts().join(u'|')));
        if (qualification.startsWith(QLatin1String("Degree")))
            w->cmdSave->click();
        else
            watched(w->cmdSave);
        QCOMPARE(lastSaid(), reqtext::kSaved);
    }
}

// The weights vekgen stored for a type, class and group, found by their date: Edit, a weight and
// the prorata weight of a criterion of weight 0, Save.
void TestWritePaths::weightsSaved()
{
    const QVariantList set = walkFirstRow(
        QStringLiteral("SELECT nfkTypeId, nfkClassId, nfkCritGrpId, dwef_date, npMinCrtrWtID FROM "
                       "regMinCritWghts WHERE cpLocCode = ? ORDER BY npMinCrtrWtID"),
        {kWalkOffice});
    QCOMPARE(set.size(), 5);
    auto w = weightsOf(m_window, set);
    QVERIFY(w);
    // The second criterion weighs 0 as the window reads the set, and the Save changes its row, so a
    // check that passes over rows of some weight is seen (a row written back as read is not
    // written, so it must change).
    QVERIFY(w->msfGrid->cols() > 2);
    w->cmdEdit->click();
    typeIntoCell(w->msfGrid, w->txtHidden, 1, 2, QStringLiteral("0"));
    w->cmdSave->click();
    QCOMPARE(lastSaid(), weighttext::kSaved);
    QVERIFY(number(QStringLiteral(
                       "SELECT COUNT(*) FROM regMinCritWghtDtls WHERE nfkMinCrtrWtID = ? AND nWeight = 0"),
                   {set.at(4)}) > 0);
    w->cmdEdit->click();
    typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("4"));
    typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("0.5"));
    typeIntoCell(w->msfGrid, w->txtHidden, 2, 2, QStringLiteral("0.25"));
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), weighttext::kSaved);
}

// A choice of type, class and group with no set of today: the window shows it empty; another clerk
// stores a set of that choice meanwhile; Edit, 5 and 4 typed, Save. The save checks the three parts
// of the set as absent (the item weights, the condition values and the qualification values), so
// the other clerk stores each part alone in turn, the part only its own check refuses: the item
// weights (3 and 2) through the window's store, or the values of the conditions or of the
// qualifications of a stored set of the same type and group copied to his set.
void TestWritePaths::weightsSavedOverASetStoredMeanwhile()
{
    // A stored set of a type and group whose conditions and qualifications have values.
    const QVariantList source = walkFirstRow(
        QStringLiteral(
            "SELECT w.npMinCrtrWtID, w.nfkTypeId, w.nfkCritGrpId FROM regMinCritWghts w WHERE "
            "w.cpLocCode = ? AND EXISTS (SELECT 1 FROM regMinCritWtExp e WHERE e.nfkMinCrtrWtID = "
            "w.npMinCrtrWtID) AND EXISTS (SELECT 1 FROM regMinCritWtQual q WHERE q.nfkMinCrtrWtID = "
            "w.npMinCrtrWtID) ORDER BY w.npMinCrtrWtID"),
        {kWalkOffice});
    QCOMPARE(source.size(), 3);
    for (const QString& part : {QStringLiteral("regMinCritWghtDtls"), QStringLiteral("regMinCritWtExp"),
                                QStringLiteral("regMinCritWtQual")}) {
        auto w = openRegistered<frmRegCriteriaWeights>(m_window);
        QVERIFY(w);
        w->dcbContractorType->setCurrentIndex(w->dcbContractorType->findData(source.at(1)));
        w->dcbCriteriaGroup->setCurrentIndex(w->dcbCriteriaGroup->findData(source.at(2)));
        // A class of that type and group with no set at any date.
        int unset = -1;
        for (int i = 0; i < w->dcbContrClass->count() && unset < 0; ++i)
            if (number(QStringLiteral(
                           "SELECT COUNT(*) FROM regMinCritWghts WHERE nfkTypeId = ? AND nfkClassId = ? AND "
                           "nfkCritGrpId = ?"),
                       {source.at(1), w->dcbContrClass->itemData(i), source.at(2)}) == 0)
                unset = i;
        QVERIFY(unset >= 0);
        w->dcbContrClass->setCurrentIndex(unset);
        const WeightChoice choice{source.at(1).toLongLong(), w->dcbContrClass->itemData(unset).toLongLong(),
                                  source.at(2).toLongLong(), QDate::currentDate()};
        w->dtpEffDate->setDate(choice.date);
        QVERIFY(w->msfGrid->cols() > 1);
        QVERIFY2(w->msfGrid->textMatrix(1, 1).isEmpty(), qPrintable(w->msfGrid->textMatrix(1, 1)));
        auto other = otherClerk();
        const qint64 theirs =
            number(QStringLiteral("SELECT COALESCE(MAX(npMinCrtrWtID), 0) + 1 FROM regMinCritWghts"));
        if (part == QLatin1String("regMinCritWghtDtls")) {
            WeightSetInput input;
            input.items.append({w->msfGrid->cellData(0, 1).toLongLong(), 3, 2});
            DbError e;
            QVERIFY2(CriteriaWeightStore(*other).save(choice, input, kWalkOffice, QStringLiteral("other"),
                                                      QDate::currentDate(), nullptr, &e),
                     qPrintable(e.message()));
        } else {
            sql(QStringLiteral(
                    "INSERT INTO regMinCritWghts (cpLocCode, npMinCrtrWtID, dwef_date, nfkTypeId, "
                    "nfkClassID, nfkCritGrpId, vfkUserId, dLast_Update_date) VALUES (?, ?, ?, ?, ?, ?, "
                    "'other', ?)"),
                {kWalkOffice, theirs, sqlDate(choice.date), choice.typeId, choice.classId, choice.groupId,
                 sqlDate(choice.date)},
                other.get());
            const QString id = part == QLatin1String("regMinCritWtExp") ? QStringLiteral("nfkExpId")
                                                                        : QStringLiteral("nfkQualifID");
            sql(QStringLiteral("INSERT INTO %1 (nfkMinCrtrWtID, npfkCrtrGrpDtlID, %2, nValue, cpLocCode, "
                               "vfkUserId, dLast_Update_date) SELECT ?, npfkCrtrGrpDtlID, %2, 7, cpLocCode, "
                               "'other', dLast_Update_date FROM %1 WHERE nfkMinCrtrWtID = ?")
                    .arg(part, id),
                {theirs, source.at(0)}, other.get());
        }
        w->cmdEdit->click();
        typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("5"));
        typeIntoCell(w->msfGrid, w->txtHidden, 2, 1, QStringLiteral("4"));
        const int before = m_boxes->count();
        watched(w->cmdSave);
        const QString said = lastSaid(), boxes = m_boxes->texts().mid(before).join(u'|');
        m_afterwards << [said, boxes, part] {
            QVERIFY2(
                said.endsWith(readchecktext::kReadAgain),
                qPrintable(
                    QStringLiteral("the Save over their %1 alone was not refused: %2").arg(part, boxes)));
        };
        // The choice has no set again for the next part.
        const qint64 set =
            number(QStringLiteral(
                       "SELECT npMinCrtrWtID FROM regMinCritWghts WHERE nfkTypeId = ? AND nfkClassId = ? AND "
                       "nfkCritGrpId = ? AND dwef_date = ?"),
                   {choice.typeId, choice.classId, choice.groupId, sqlDate(choice.date)});
        for (const QString& table : {QStringLiteral("regMinCritWghtDtls"), QStringLiteral("regMinCritWtExp"),
                                     QStringLiteral("regMinCritWtQual")})
            sql(QStringLiteral("DELETE FROM %1 WHERE nfkMinCrtrWtID = ?").arg(table), {set});
        sql(QStringLiteral("DELETE FROM regMinCritWghts WHERE npMinCrtrWtID = ?"), {set});
    }
}

// The first condition: Edit, its first value typed over, Save.
void TestWritePaths::conditionSaved()
{
    auto w = openRegistered<frmIndExp>(m_window);
    QVERIFY(w);
    QVERIFY(w->msfGrid->rows() > 1);
    w->cmdEdit->click();
    w->msfGrid->setCurrentCell(1, 2);
    w->txtHidden->setText(QStringLiteral("16"));
    w->msfGrid->setCurrentCell(1, 1);
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), gridmaster::kSaved);
}

// A condition the window adds and saves: Delete on its row, Yes.
void TestWritePaths::conditionDeleted()
{
    auto w = openRegistered<frmIndExp>(m_window);
    QVERIFY(w);
    w->cmdNew->click();
    const int row = w->msfGrid->rows() - 1;
    w->msfGrid->setCurrentCell(row, 1);
    w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral(">")));
    w->msfGrid->setCurrentCell(row, 2);
    w->txtHidden->setText(QStringLiteral("44"));
    w->msfGrid->setCurrentCell(row, 1);
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), gridmaster::kSaved);
    w->msfGrid->setCurrentCell(w->msfGrid->rows() - 1, 1);
    m_boxes->answer(vb::Yes);
    watched(w->cmdDelete);
    QCOMPARE(lastSaid(), indexp::kDeleted);
}

// The documents asked of first registrations of local applicants, the version vekgen stored:
// Edit, a mark, Save.
void TestWritePaths::checklistDefinitionSaved()
{
    auto w = firstRegistrationDocuments();
    QVERIFY(w);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    const int row = rowWith(w->msfGrid, 0, QStringLiteral("Tax clearance"));
    QVERIFY(row > 0);
    clickCell(w->msfGrid, row, 1);
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), chkgrptext::kSaved);
}

// ---- intake --------------------------------------------------------------------------------------

// A manual receipt, entered through the window (watched): Edit, the address typed over, Save.
void TestWritePaths::receiptSaved()
{
    auto w = receiptEntered(QStringLiteral("WALK-1"), QStringLiteral("Walked Builders WALK-1 Ltd"),
                            watchedSave(receipttext::kSaved));
    QVERIFY2(w, qPrintable(m_boxes->texts().join(u'|')));
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    w->txtAppAddr->setPlainText(QStringLiteral("P.O. Box 9, Tanga"));
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), receipttext::kSaved);
}

// Another manual receipt, found: Delete, Yes.
void TestWritePaths::receiptDeleted()
{
    auto w = receiptEntered(QStringLiteral("WALK-2"), QStringLiteral("Walked Builders WALK-2 Ltd"),
                            watchedSave(receipttext::kSaved));
    QVERIFY2(w, qPrintable(m_boxes->texts().join(u'|')));
    w->cmdSearch->click();
    m_boxes->answer(vb::Yes);
    watched(w->cmdDelete);
    QCOMPARE(lastSaid(), receipttext::kDeleted);
}

// The checklist of an evaluated application, as vekgen answered it: Edit, an answer's remarks,
// Save.
void TestWritePaths::checklistAnswersSaved()
{
    const QString ref = applicationAt(20, 0, 1);
    QVERIFY(!ref.isEmpty());
    auto w = openRegistered<frmCheckListEntry>(m_window);
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    w->answers()->setCells(
        2, {QStringLiteral("Y"), QDate::currentDate(), QStringLiteral("seen"), QStringLiteral("walked")});
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), entrytext::kSaved);
}

// The after-inspection checklist of an evaluated application, saved once and then: Edit, the
// remarks, Save.
void TestWritePaths::afterInspectionAnswersSaved()
{
    const QString ref = applicationAt(20);
    QVERIFY(!ref.isEmpty());
    for (const QString& remarks : {QStringLiteral("first"), QStringLiteral("walked")}) {
        auto w = openRegistered<frmCheckListAfterInsp>(m_window);
        QVERIFY(w);
        w->txtRefNo->setText(ref);
        w->cmdSearch->click();
        w->cmdEdit->click();
        QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
        const int row = rowWith(w->msfGrid, ChecklistAnswerGrid::kItem, QStringLiteral("Staff certificates"));
        QStringList items;
        for (int r = 0; r < w->msfGrid->rows(); ++r)
            items << w->msfGrid->textMatrix(r, ChecklistAnswerGrid::kItem);
        QVERIFY2(row > 0,
                 qPrintable(ref + QLatin1Char(' ') + items.join(u'|') + m_boxes->texts().join(u'|')));
        w->answers()->setCells(row,
                               {QStringLiteral("Y"), QDate::currentDate(), QStringLiteral("seen"), remarks});
        if (remarks == QLatin1String("first"))
            w->cmdSave->click();
        else
            watched(w->cmdSave);
        QCOMPARE(lastSaid(), entrytext::kSaved);
    }
}

// ---- inspection ----------------------------------------------------------------------------------

// The application inspected and saved in a window of its own, before the path's window opens.
void TestWritePaths::inspectionStored(const QString& ref)
{
    test::inspection::Window d;
    QVERIFY2(d.enterNewInFull(ref), qPrintable(m_boxes->texts().join(u'|')));
    d.click("cmdSave");
    QCOMPARE(lastSaid(), inspectiontext::kSaved);
}

// An application whose checklist is complete: New, every tab and row, Save.
void TestWritePaths::inspectionNew()
{
    const QString ref = applicationAt(15);
    QVERIFY(!ref.isEmpty());
    test::inspection::Window d;
    QVERIFY2(d.enterNewInFull(ref), qPrintable(m_boxes->texts().join(u'|')));
    watched(d.f()->cmdSave);
    QCOMPARE(lastSaid(), inspectiontext::kSaved);
}

// Another one, inspected and saved, then: Edit, the other information typed over, Save.
void TestWritePaths::inspectionSaved()
{
    const QString ref = applicationAt(15, 0, 1);
    QVERIFY(!ref.isEmpty());
    inspectionStored(ref);
    if (QTest::currentTestFailed())
        return;
    test::inspection::Window d;
    d.edit(ref);
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    d.f()->txtOtherInfo->setPlainText(QStringLiteral("WALKED"));
    watched(d.f()->cmdSave);
    QCOMPARE(lastSaid(), inspectiontext::kSaved);
}

// A third one, inspected and saved, then found again: Delete, Yes.
void TestWritePaths::inspectionDeleted()
{
    // The last such application with a project of its own, so that the Delete has project
    // inspections to reach.
    const QString ref =
        walkScalar(
            QStringLiteral("SELECT p.vCtrRefNo FROM regProcessing p WHERE p.cpLocCode = ? AND (SELECT "
                           "MAX(s.npStatusCode) FROM regAppStatuses s WHERE s.cpLocCode = p.cpLocCode AND "
                           "s.npCtrId = p.npCtrId AND s.npRegProcId = p.npRegProcId) = 15 AND EXISTS "
                           "(SELECT 1 FROM regFUFirmexp f WHERE f.npCtrId = p.npCtrId AND f.vpRefNo = "
                           "p.vCtrRefNo) AND NOT EXISTS (SELECT 1 FROM regProcessing o WHERE o.cpLocCode "
                           "= p.cpLocCode AND o.vCtrRefNo = p.vCtrRefNo AND o.npRegProcId <> "
                           "p.npRegProcId) ORDER BY p.npCtrId DESC, p.npRegProcId DESC"),
            {kWalkOffice})
            .toString()
            .trimmed();
    QVERIFY(!ref.isEmpty());
    inspectionStored(ref);
    if (QTest::currentTestFailed())
        return;
    test::inspection::Window d;
    d.search(ref);
    m_boxes->answer(vb::Yes);
    watched(d.f()->cmdDelete);
    QCOMPARE(lastSaid(), inspectiontext::kDeleted);
}

// A fourth one: Edit, the row menu's Delete on a declared office row, Yes.
void TestWritePaths::inspectionRowDeletedFromTheMenu()
{
    const QString ref = applicationAt(15, 0, 3);
    QVERIFY(!ref.isEmpty());
    test::inspection::Window d;
    d.edit(ref);
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    DetailGridSection* office = d.f()->office;
    QVERIFY(office->recordset()->recordCount() > 0);
    d.f()->gridMenu->activate(office->view());
    office->view()->setCurrentIndex(office->model()->index(0, 0));
    m_boxes->answer(vb::Yes);
    watched(d.f()->gridMenu->mnuDel);
}

// ---- the board -----------------------------------------------------------------------------------

// An evaluated application submitted to the management: Edit, its mark, Save.
void TestWritePaths::submissionSaved()
{
    const QString ref = applicationAt(20, 0, 2);
    QVERIFY(!ref.isEmpty());
    auto w = managementSubmissions();
    QVERIFY(w);
    const int row = rowWith(w->msfGrid, 1, ref);
    QVERIFY2(row > 0, qPrintable(m_boxes->texts().join(u'|')));
    w->cmdEdit->click();
    w->msfGrid->setCurrentCell(row, 5);
    w->msfGrid_Click();
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), xtext::board::kSaved);
}

namespace {

// The first application of a meeting the window shows approved in class 3, and the meeting's
// details typed.
void walkApproveFirstRow(frmMgmtBoardApproval* w, const QString& details)
{
    w->msfGrid->setCurrentCell(1, 3);
    w->dcb1->setCurrentIndex(w->dcb1->findText(QStringLiteral("3")));
    CommitCellEditor(w->msfGrid, w->dcb1);
    w->msfGrid->setCurrentCell(1, 4);
    w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral("Approved")));
    CommitCellEditor(w->msfGrid, w->cmb1);
    w->txtMeetDtls->setText(details);
}

} // namespace

// A management meeting of today: New, a decision on the first pending application, the details,
// Save.
void TestWritePaths::meetingNew()
{
    auto w = managementMeetingsOf(QDate::currentDate());
    QVERIFY(w);
    QVERIFY2(w->msfGrid->rows() > 1, qPrintable(m_boxes->texts().join(u'|')));
    w->cmdNew->click();
    walkApproveFirstRow(w.get(), QStringLiteral("Management meeting"));
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), xtext::board::kSaved);
}

// ---- the register --------------------------------------------------------------------------------

// A first registration's firm: Edit, the name typed over, Yes, Save.
void TestWritePaths::changeInfoSaved()
{
    const QString ref = applicationAt(15, 11, 1);
    QVERIFY(!ref.isEmpty());
    auto w = openRegistered<frmChangeInfo>(m_window);
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    w->txtChgName->setText(QStringLiteral("Walked Works Ltd"));
    m_boxes->answer(vb::Yes);
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), changeinfo::kChanged);
}

// A registered contractor's application, as the register holds it: Edit, the name typed over, Yes,
// Save.
void TestWritePaths::changeInfoOfARegisteredSaved()
{
    // The last registered contractor's first registration, approved in the register's class and
    // type (as a registration leaves it).
    const QVariantList app = registeredFirstRegistration(Pick::Last);
    QCOMPARE(app.size(), 6);
    sql(QStringLiteral(
            "UPDATE regProcessing SET nClassApproved = ?, nTypeId = ?, dApprovedDate = ? WHERE npCtrId "
            "= ? AND npRegProcId = ?"),
        {app.at(3), app.at(4), app.at(5), app.at(0), app.at(1)});
    const QString ref = app.at(2).toString().trimmed();
    QVERIFY(!ref.isEmpty());
    auto w = openRegistered<frmChangeInfo>(m_window);
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    w->txtChgName->setText(QStringLiteral("Walked Registered Works Ltd"));
    m_boxes->answer(vb::Yes);
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), changeinfo::kChanged);
}

// A registered contractor's file: Edit, the telephone typed over, Save.
void TestWritePaths::registeredFileSaved()
{
    const QString ref = registeredFileReference(0);
    auto w = openRegistered<frmRegContDet>(m_window);
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    w->txtHOTel->setText(QStringLiteral("0700 111 333"));
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), regcontdettext::kSaved);
}

// A registered contractor's first registration past its evaluation, other than the one the Save
// edits (no other path finds it), its people's biodata removed: Delete, Yes.
void TestWritePaths::registeredFileDeleted()
{
    const QString ref =
        walkScalar(
            QStringLiteral(
                "SELECT a.vCtrRefNo FROM regProcessing a WHERE a.cpLocCode = ? AND a.npApplTypeId = 11 AND "
                "a.vCtrRefNo <> ? AND EXISTS (SELECT 1 FROM regContractors c WHERE c.cpLocCode = a.cpLocCode "
                "AND c.npCtrId = a.npCtrId) AND (SELECT MAX(s.npStatusCode) FROM regAppStatuses s WHERE "
                "s.cpLocCode = a.cpLocCode AND s.npCtrId = a.npCtrId AND s.npRegProcId = a.npRegProcId) >= "
                "30 ORDER BY a.npCtrId, a.npRegProcId"),
            {kWalkOffice, registeredFileReference(0)})
            .toString()
            .trimmed();
    QVERIFY(!ref.isEmpty());
    walkRemovePeoplesBiodata(ref);
    auto w = openRegistered<frmRegContDet>(m_window);
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdSearch->click();
    m_boxes->answer(vb::Yes);
    watched(w->cmdDelete);
    QCOMPARE(lastSaid(), regcontdettext::kDeleted);
}

// The movements of a file that moved (vekgen moves every tenth), as the clerk who sent them signs in
// to them.
std::unique_ptr<frmFileMovementReg> TestWritePaths::movementShown(const QString& user)
{
    reg::MovementUsers users;
    return movementsAsTheirSender(Pick::First, [&](const QString& sender) {
        // On the server the clerk sends in his own name: his row names the sender.
        if (m_clerk) {
            sql(QStringLiteral("UPDATE security_users SET cEmp_Code = ? WHERE lower(name) = ?"),
                {sender, roles::roleName(m_clerk->id)});
            signIn(kWalkOffice, m_clerk->id);
            return;
        }
        signIn(kWalkOffice, users.add(user, sender, false, kWalkOffice));
    });
}

// A movement the clerk sent: Edit, his remarks typed over, Save.
void TestWritePaths::movementSaved()
{
    auto w = movementShown(QStringLiteral("walker1"));
    QVERIFY(w);
    reg::MovementDriver d(w.get());
    QVERIFY2(d.records() > 0, qPrintable(m_boxes->texts().join(u'|')));
    d.click("cmdEdit");
    QVERIFY(d.type(0, "vSenderRemarks", QStringLiteral("walked")));
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), gridmaster::kSaved);
}

// A movement the clerk sent: Del Row, Yes, Save.
void TestWritePaths::movementDeleted()
{
    auto w = movementShown(QStringLiteral("walker2"));
    QVERIFY(w);
    reg::MovementDriver d(w.get());
    QVERIFY2(d.records() > 0, qPrintable(m_boxes->texts().join(u'|')));
    w->grid()->setCurrentIndex(d.model()->index(0, 0));
    m_boxes->answer(vb::Yes);
    d.click("cmdDelete");
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), gridmaster::kSaved);
}

// ---- applicants' files ---------------------------------------------------------------------------

namespace {

QString walkUpgrading(int skip)
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    cnVEK().exec(
        q,
        QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npApplTypeId = 12 AND cpLocCode = ? ORDER "
                       "BY npCtrId, npRegProcId"),
        {kWalkOffice}, &e);
    for (int i = 0; q.next(); ++i)
        if (i == skip)
            return q.value(0).toString().trimmed();
    return {};
}

} // namespace

// An upgrading: Edit, the licence and a banker's name typed over, Save.
void TestWritePaths::applicantFileSaved()
{
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> d(m_window, nullptr);
    QVERIFY(d.f());
    d.edit(walkUpgrading(0));
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    showEveryTab(d.f()->SSTabEvalInspAppDetails);
    d.f()->txtLicenceno->setText(QStringLiteral("L-WALKED"));
    QVERIFY(d.f()->bankers->recordset()->recordCount() > 0);
    QVERIFY(d.type(d.f()->bankers, 0, "vBankName", QStringLiteral("Walked Bank")));
    watched(d.f()->cmdSave);
    QCOMPARE(lastSaid(), applicanttext::kSaved);
}

// Another upgrading: Edit, the row menu's Delete on a fixed asset (kept until Save), Yes, Save.
void TestWritePaths::applicantRowDeletedAndSaved()
{
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> d(m_window, nullptr);
    d.edit(walkUpgrading(1));
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    showEveryTab(d.f()->SSTabEvalInspAppDetails);
    DetailGridSection* assets = d.f()->fixedAssets;
    QVERIFY(assets->recordset()->recordCount() > 0);
    const int stored = int(number(QStringLiteral("SELECT COUNT(*) FROM regFUFAssets")));
    d.f()->gridMenu->activate(assets->view());
    assets->view()->setCurrentIndex(assets->model()->index(0, 0));
    m_boxes->answer(vb::Yes);
    d.f()->gridMenu->mnuDel->trigger();
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUFAssets")), qint64(stored));
    watched(d.f()->cmdSave);
    QCOMPARE(lastSaid(), applicanttext::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUFAssets")), qint64(stored - 1));
}

// A third upgrading: Edit, the row menu's Delete on a banker (deleted at once), Yes.
void TestWritePaths::applicantRowDeletedFromTheMenu()
{
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> d(m_window, nullptr);
    d.edit(walkUpgrading(2));
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    DetailGridSection* bankers = d.f()->bankers;
    QVERIFY(bankers->recordset()->recordCount() > 0);
    d.f()->gridMenu->activate(bankers->view());
    bankers->view()->setCurrentIndex(bankers->model()->index(0, 2));
    m_boxes->answer(vb::Yes);
    watched(d.f()->gridMenu->mnuDel);
}

namespace {

QString walkTemporary(int skip)
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    cnVEK().exec(
        q,
        QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npApplTypeId = 13 AND cpLocCode = ? ORDER "
                       "BY npCtrId, npRegProcId"),
        {kWalkOffice}, &e);
    for (int i = 0; q.next(); ++i)
        if (i == skip)
            return q.value(0).toString().trimmed();
    return {};
}

} // namespace

// A temporary registration: Edit, the representative's name typed over, Save.
void TestWritePaths::temporaryFileSaved()
{
    test::tempreg::Window d;
    d.edit(walkTemporary(0));
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    d.showEveryTab();
    d.f()->txtReprnName->setText(QStringLiteral("Walked Representative"));
    watched(d.f()->cmdSave);
    QCOMPARE(lastSaid(), tempregtext::kSaved);
}

// Another temporary registration: Edit, the row menu's Delete on a banker, Yes (and Save, where
// the grid keeps the deletion for it).
void TestWritePaths::temporaryRowDeletedFromTheMenu()
{
    test::tempreg::Window d;
    d.edit(walkTemporary(1));
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    DetailGridSection* bankers = d.f()->bankers;
    d.showTabOf(bankers);
    QVERIFY(bankers->recordset()->recordCount() > 0);
    d.f()->gridMenu->activate(bankers->view());
    bankers->view()->setCurrentIndex(bankers->model()->index(0, 4));
    m_boxes->answer(vb::Yes);
    watchedClicks([&] {
        d.f()->gridMenu->mnuDel->trigger();
        if (m_watcher->storedWrites().isEmpty())
            d.f()->cmdSave->click();
    });
}

// ---- biodata -------------------------------------------------------------------------------------

// The biodata window of the current path on the `skip`+1-th person vekgen stored biodata for (a
// director) or declared (a key staff member), with a training row the window adds and saves.
std::unique_ptr<BiodataWindow> TestWritePaths::personWithTraining(int skip)
{
    const bool director = walkSameName(m_window, QStringLiteral("frmPersonalBioData"));
    QSqlQuery q(cnVEK().database());
    DbError e;
    cnVEK().exec(q,
                 director
                     ? QStringLiteral("SELECT vfkRefNo, npSno FROM regPBDtls WHERE cpLocCode = ? ORDER BY "
                                      "npCtrId, npSno")
                     : QStringLiteral("SELECT vfkRefNo, npSno FROM regFUStaff WHERE cpLocCode = ? ORDER BY "
                                      "npCtrId, npSno"),
                 {kWalkOffice}, &e);
    for (int i = 0; i <= skip; ++i)
        if (!q.next())
            return nullptr;
    const QString ref = q.value(0).toString().trimmed(), sno = q.value(1).toString();
    q.finish();
    auto w = personsBiodata(m_window, ref, sno);
    WindowDriver d(w.get());
    d.click("cmdEdit");
    if (!director)
        d.control<QLineEdit>("txtYrExp")->setText(QStringLiteral("9"));
    w->mnugrid->activate(w->trainingGrid()->view());
    w->mnugrid->mnuAdd->trigger();
    EditableDetailGrid* m = w->trainingGrid()->model();
    const int row = m->recordset()->recordCount();
    m->setData(m->index(row, m->columnOfField(QStringLiteral("vInstName"))), QStringLiteral("Polytechnic"));
    m->setData(m->index(row, m->columnOfField(QStringLiteral("vCertAward"))), QStringLiteral("Certificate"));
    m->setData(m->index(row, m->columnOfField(QStringLiteral("dFromDate"))), QDate(2001, 1, 1));
    m->setData(m->index(row, m->columnOfField(QStringLiteral("dToDate"))), QDate(2002, 1, 1));
    watched(d.button("cmdSave"));
    if (m_boxes->texts().value(m_boxes->count() - 1) != xtext::biodata::kSaved)
        return nullptr;
    return w;
}

// A person's biodata with a training row: Edit, the row's institution typed over, Save.
void TestWritePaths::biodataSaved()
{
    auto w = personWithTraining(1);
    QVERIFY2(w, qPrintable(m_boxes->texts().join(u'|')));
    WindowDriver d(w.get());
    d.click("cmdEdit");
    EditableDetailGrid* m = w->trainingGrid()->model();
    QVERIFY(
        m->setData(m->index(0, m->columnOfField(QStringLiteral("vInstName"))), QStringLiteral("University")));
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), xtext::biodata::kSaved);
}

// A person's biodata with a training row: Edit, the row menu's Delete on it, Yes.
void TestWritePaths::biodataRowDeletedFromTheMenu()
{
    auto w = personWithTraining(2);
    QVERIFY2(w, qPrintable(m_boxes->texts().join(u'|')));
    WindowDriver d(w.get());
    d.click("cmdEdit");
    DetailGridView* view = w->trainingGrid()->view();
    EditableDetailGrid* m = w->trainingGrid()->model();
    w->mnugrid->activate(view);
    view->setCurrentIndex(m->index(0, m->columnOfField(QStringLiteral("vInstName"))));
    const int rows = m->recordset()->recordCount();
    m_boxes->answer(vb::Yes);
    watched(w->mnugrid->mnuDel);
    QCOMPARE(m->recordset()->recordCount(), rows - 1);
}

// ---- the transfer --------------------------------------------------------------------------------

// Two upgradings of the office: every category ticked, Transfer Details, Yes to the pair and to
// each overwrite of the destination's rows.
void TestWritePaths::transferred()
{
    auto w = openRegistered<frmTransCtrDet>(m_window);
    QVERIFY(w);
    w->txtRefNo->setText(walkUpgrading(3));
    w->txtTransRefNo->setText(walkUpgrading(4));
    QVERIFY(!w->txtRefNo->text().isEmpty() && !w->txtTransRefNo->text().isEmpty());
    w->chkSelAll->click();
    m_boxes->answer(vb::Yes);
    watched(w->cmdTrans);
    QVERIFY2(!m_stored.isEmpty(), qPrintable(m_boxes->texts().join(u'|')));
}

namespace {

// What the application of `ref` holds of a transfer's category alone: the columns it copies of
// each row of its table that no other category copies, in their order, as text.
QStringList walkCategoryRows(const CategorySpec& category, const QString& ref)
{
    const DetailTableSpec& table = AppDetailTables::spec(category.table);
    QStringList columns;
    for (const CopyColumn& c : category.columns) {
        bool shared = false;
        for (const CategorySpec& other : CopyDetailCategory::all())
            for (const CopyColumn& o : other.columns)
                shared = shared || (other.id != category.id && other.table == category.table &&
                                    walkSameName(o.name, c.name));
        if (!shared)
            columns << QStringLiteral("t.") + c.name;
    }
    QSqlQuery q(cnVEK().database());
    DbError e;
    cnVEK().exec(
        q,
        QStringLiteral("SELECT %5 FROM %1 t JOIN regProcessing p ON p.npCtrId = t.%2 AND p.vCtrRefNo "
                       "= t.%3 AND p.npApplTypeId = t.%4 WHERE p.vCtrRefNo = ? AND p.cpLocCode = ? "
                       "ORDER BY %5")
            .arg(table.table, table.ctrColumn, table.refColumn, table.typeColumn,
                 columns.join(QStringLiteral(", "))),
        {ref, kWalkOffice}, &e);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

} // namespace

// Two other upgradings: every category ticked, Transfer Details, Yes to the pair, No to the first
// overwrite asked and Yes to the others: the destination keeps what that category copies (another
// category may still write other columns of its table), the others are transferred.
void TestWritePaths::transferredDecliningAnOverwrite()
{
    auto w = openRegistered<frmTransCtrDet>(m_window);
    QVERIFY(w);
    const QString destination = walkUpgrading(6);
    w->txtRefNo->setText(walkUpgrading(5));
    w->txtTransRefNo->setText(destination);
    QVERIFY(!w->txtRefNo->text().isEmpty() && !destination.isEmpty());
    // What the destination holds of each category, by the first line of its question.
    QHash<QString, QStringList> held;
    for (const CategorySpec& c : CopyDetailCategory::all())
        held.insert(overwriteQuestion(c), walkCategoryRows(c, destination));
    w->chkSelAll->click();
    m_boxes->answer(vb::Yes);
    m_boxes->answer(vb::No);
    watched(w->cmdTrans);
    QVERIFY2(!m_stored.isEmpty(), qPrintable(m_boxes->texts().join(u'|')));
    const auto declined = std::find_if(m_answers.cbegin(), m_answers.cend(), [](const auto& a) {
        return a.first.endsWith(xtext::transfer::kOverwrite);
    });
    QVERIFY2(declined != m_answers.cend() && declined->second == vb::No,
             qPrintable(m_boxes->texts().join(u'|')));
    // A question is asked only about rows the destination holds.
    QVERIFY2(!held.value(declined->first).isEmpty(), qPrintable(declined->first));
    for (const CategorySpec& c : CopyDetailCategory::all())
        if (overwriteQuestion(c) == declined->first)
            QCOMPARE(walkCategoryRows(c, destination), held.value(declined->first));
}

// A management meeting of today, none recorded: New (the window read nothing of the day before),
// a decision on the first pending application, the details; another clerk records that day's
// meeting meanwhile, with his details and no decision (so that only the check of the meeting row
// can refuse the save); Save is refused with the offer to read again, and his meeting stays.
void TestWritePaths::meetingNewOverAMeetingRecordedMeanwhile()
{
    const QDate today = QDate::currentDate();
    for (const char* table : {"regMBMeetDtls", "regMBMeet"})
        sql(QStringLiteral("DELETE FROM %1 WHERE cpLocCode = ? AND cpMeetType = 'M' AND dMeetDate = ?")
                .arg(QLatin1String(table)),
            {kWalkOffice, sqlDate(today)});
    auto w = openRegistered<frmMgmtBoardApproval>(m_window);
    QVERIFY(w);
    w->optMgmt->click();
    w->DtpFmDate->setDate(today);
    w->cmdNew->click();
    QVERIFY2(w->cmdSave->isEnabled() && w->msfGrid->rows() > 1, qPrintable(m_boxes->texts().join(u'|')));
    walkApproveFirstRow(w.get(), QStringLiteral("My meeting"));
    auto other = otherClerk();
    sql(QStringLiteral(
            "INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, vfkUserId, "
            "dLast_Update_Date) VALUES (?, 'M', ?, 'G', 'Their meeting', 'other', ?)"),
        {kWalkOffice, sqlDate(today), sqlDateTime(QDateTime::currentDateTime())}, other.get());
    watched(w->cmdSave);
    const QString details =
        walkScalar(QStringLiteral("SELECT vMeetDtls FROM regMBMeet WHERE cpLocCode = ? AND "
                                  "cpMeetType = 'M' AND dMeetDate = ?"),
                   {kWalkOffice, sqlDate(today)})
            .toString()
            .trimmed();
    // A meeting with no decision is no meeting the window finds: the other paths find theirs.
    for (const char* table : {"regMBMeetDtls", "regMBMeet"})
        sql(QStringLiteral("DELETE FROM %1 WHERE cpLocCode = ? AND cpMeetType = 'M' AND dMeetDate = ?")
                .arg(QLatin1String(table)),
            {kWalkOffice, sqlDate(today)});
    const QString said = lastSaid(), boxes = m_boxes->texts().join(u'|');
    m_afterwards << [said, boxes, details] {
        QVERIFY2(said.endsWith(readchecktext::kReadAgain), qPrintable(boxes));
        QCOMPARE(details, QStringLiteral("Their meeting"));
    };
}

// ---- paths added through New and row menus -------------------------------------------------------

// The movements of a file that moved, as a clerk with an employee signs in to them: New, the date
// sent, his remarks, the receiver picked, Save.
void TestWritePaths::movementNew()
{
    auto w = movementShown(QStringLiteral("walker3"));
    QVERIFY(w);
    reg::MovementDriver d(w.get());
    // The clerk is the employee who sent the file's first movement; he sends it to another.
    const qint64 sender =
        walkScalar(QStringLiteral("SELECT nfkSenderId FROM regFileMvmtDtls WHERE cpLocCode = ? ORDER BY "
                                  "npFileMvmtId"),
                   {kWalkOffice})
            .toLongLong();
    const qint64 receiver =
        number(QStringLiteral("SELECT MIN(Emp_Code) FROM Employee WHERE Emp_Code <> ?"), {sender});
    d.click("cmdNew");
    const int row = d.records();
    QVERIFY2(d.type(row, "dSent_Date", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))),
             qPrintable(m_boxes->texts().join(u'|')));
    QVERIFY(d.type(row, "vSenderRemarks", QStringLiteral("walked in")));
    QVERIFY(d.pick(row, "Receiver", receiver));
    watched(d.button("cmdSave"));
    QCOMPARE(lastSaid(), gridmaster::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls WHERE vSenderRemarks = 'walked in' "
                                   "AND nfkSenderId = ? AND nfkSentto = ?"),
                    {sender, receiver}),
             qint64(1));
}

// New, a registered contractor's file found by its reference, the telephone typed, Save.
void TestWritePaths::registeredFileNew()
{
    auto w = openRegistered<frmRegContDet>(m_window);
    QVERIFY(w);
    w->cmdNew->click();
    w->txtRefNo->setText(registeredFileReference(1));
    w->cmdSearch->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    w->txtHOTel->setText(QStringLiteral("0700 111 444"));
    watched(w->cmdSave);
    QCOMPARE(lastSaid(), regcontdettext::kSaved);
}

// New, an upgrading found by its reference, the licence typed, Save.
void TestWritePaths::applicantFileNew()
{
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> d(m_window, nullptr);
    QVERIFY(d.f());
    const QString ref = walkUpgrading(0);
    QVERIFY(!ref.isEmpty());
    d.click("cmdNew");
    d.search(ref);
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    showEveryTab(d.f()->SSTabEvalInspAppDetails);
    d.f()->txtLicenceno->setText(QStringLiteral("L-NEW"));
    watched(d.f()->cmdSave);
    QCOMPARE(lastSaid(), applicanttext::kSaved);
}

// An upgrading whose firm profile is not stored: New, the file found (its profile empty); another
// clerk stores the profile meanwhile; the profile typed, Save.
void TestWritePaths::applicantFileNewOverAProfileStoredMeanwhile()
{
    const QString ref = walkUpgrading(2);
    const QVariantList profile = walkFirstRow(
        QStringLiteral("SELECT cpLocCode, npCtrId, vpRefNo, nfkApplID, nUpgrdClass, nYearofReg, vBusLicNo, "
                       "vPlaceissued FROM regfUDtls WHERE vpRefNo = ? AND cpLocCode = ?"),
        {ref, kWalkOffice});
    QCOMPARE(profile.size(), 8);
    sql(QStringLiteral("DELETE FROM regfUDtls WHERE vpRefNo = ? AND cpLocCode = ?"), {ref, kWalkOffice});
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> d(m_window, nullptr);
    d.click("cmdNew");
    d.search(ref);
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    QVERIFY(d.f()->txtLicenceno->text().isEmpty());
    auto other = otherClerk();
    sql(QStringLiteral(
            "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nUpgrdClass, nYearofReg, "
            "vBusLicNo, vPlaceissued, vfkUserId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'other')"),
        profile, other.get());
    d.f()->txthoAddrL1->setText(QStringLiteral("PO Box 1"));
    d.f()->txtTownHO->setText(QStringLiteral("Tanga"));
    QVERIFY(d.f()->dcbRegion->count() > 0);
    d.f()->dcbRegion->setCurrentIndex(0);
    d.f()->cmbRegStatus->setEditText(QStringLiteral("Limited"));
    d.f()->txtCertInc->setText(QStringLiteral("C-1"));
    d.f()->dcbClass->setBoundValue(3);
    d.f()->DTPRegYr->setDate(QDate(2019, 1, 1));
    d.f()->txtLicenceno->setText(QStringLiteral("L-MINE"));
    d.f()->txtIssuePlace->setText(QStringLiteral("Tanga"));
    watched(d.f()->cmdSave);
    const QString said = lastSaid(), boxes = m_boxes->texts().join(u'|');
    const QString licence =
        walkScalar(QStringLiteral("SELECT vBusLicNo FROM regfUDtls WHERE vpRefNo = ? AND cpLocCode = ?"),
                   {ref, kWalkOffice})
            .toString();
    m_afterwards << [said, boxes, licence, theirs = profile.at(6).toString()] {
        QVERIFY2(said.endsWith(readchecktext::kReadAgain), qPrintable(boxes));
        QCOMPARE(licence, theirs);
    };
}

// An upgrading: Edit, the row menu's Add on the bankers, the new banker typed, Save.
void TestWritePaths::applicantRowAdded()
{
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> d(m_window, nullptr);
    d.edit(walkUpgrading(1));
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    DetailGridSection* bankers = d.f()->bankers;
    const int row = bankers->recordset()->recordCount();
    d.f()->gridMenu->activate(bankers->view());
    watchedClicks([&] {
        d.f()->gridMenu->mnuAdd->trigger();
        QVERIFY(d.type(bankers, row, "vBankName", QStringLiteral("Added Bank")));
        QVERIFY(d.type(bankers, row, "vBankAdd1", QStringLiteral("P.O. Box 1")));
        d.f()->cmdSave->click();
    });
    QCOMPARE(lastSaid(), applicanttext::kSaved);
    QCOMPARE(bankers->recordset()->recordCount(), row + 1);
}

// New, a temporary registration found by its reference, the representative typed, Save.
void TestWritePaths::temporaryFileNew()
{
    test::tempreg::Window d;
    d.click("cmdNew");
    d.search(walkTemporary(2));
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    d.showEveryTab();
    d.f()->txtReprnName->setText(QStringLiteral("New Representative"));
    watched(d.f()->cmdSave);
    QCOMPARE(lastSaid(), tempregtext::kSaved);
}

// A temporary registration whose profile is not stored: New, the file found (its profile empty);
// another clerk stores the profile meanwhile; the profile typed, Save.
void TestWritePaths::temporaryFileNewOverAProfileStoredMeanwhile()
{
    const QString ref = walkTemporary(2);
    const QVariantList profile = walkFirstRow(
        QStringLiteral("SELECT t.cpLocCode, t.npCtrId, t.vRepName, t.vCertIncNo FROM "
                       "regTempregprofile t JOIN regProcessing p ON p.cpLocCode = t.cpLocCode AND "
                       "p.npCtrId = t.npCtrId WHERE p.vCtrRefNo = ? AND p.cpLocCode = ?"),
        {ref, kWalkOffice});
    QCOMPARE(profile.size(), 4);
    sql(QStringLiteral("DELETE FROM regTempregprofile WHERE cpLocCode = ? AND npCtrId = ?"),
        {profile.at(0), profile.at(1)});
    test::tempreg::Window d;
    d.click("cmdNew");
    d.search(ref);
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    d.showEveryTab();
    QVERIFY(d.f()->txtReprnName->text().isEmpty());
    auto other = otherClerk();
    sql(QStringLiteral("INSERT INTO regTempregprofile (cpLocCode, npCtrId, vRepName, vCertIncNo, vfkUserId) "
                       "VALUES (?, ?, ?, ?, 'other')"),
        profile, other.get());
    d.f()->txtReprnName->setText(QStringLiteral("My Representative"));
    d.f()->txtPhysicalAddr->setPlainText(QStringLiteral("Plot 9"));
    d.f()->txthoAddrL1->setText(QStringLiteral("PO Box 9"));
    // A country with regions, one of them for the head office.
    QVERIFY(d.f()->dcbCountryHO->setBoundValue(
        walkScalar(QStringLiteral("SELECT MIN(Country_Code) FROM Region"))));
    for (DataCombo* c : {d.f()->dcbRegionHO, d.f()->dcbRegionLO, d.f()->dcbCntryInc}) {
        QVERIFY2(c->count() > 0, qPrintable(c->objectName()));
        c->setCurrentIndex(0);
    }
    d.f()->txtCertNo_BusnsReg->setText(QStringLiteral("INC-MINE"));
    watched(d.f()->cmdSave);
    const QString said = lastSaid(), boxes = m_boxes->texts().join(u'|');
    const QString representative =
        walkScalar(
            QStringLiteral("SELECT vRepName FROM regTempregprofile WHERE cpLocCode = ? AND npCtrId = ?"),
            {profile.at(0), profile.at(1)})
            .toString();
    m_afterwards << [said, boxes, representative, theirs = profile.at(2).toString()] {
        QVERIFY2(said.endsWith(readchecktext::kReadAgain), qPrintable(boxes));
        QCOMPARE(representative, theirs);
    };
}

// A temporary registration: Edit, the row menu's Add on the bankers, the new banker typed, Save.
void TestWritePaths::temporaryRowAdded()
{
    test::tempreg::Window d;
    d.edit(walkTemporary(3));
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    DetailGridSection* bankers = d.f()->bankers;
    d.showTabOf(bankers);
    const int row = bankers->recordset()->recordCount();
    watchedClicks([&] {
        d.add(bankers);
        QVERIFY(d.type(bankers, row, "vBankName", QStringLiteral("Added Bank")));
        QVERIFY(d.type(bankers, row, "vBankAdd1", QStringLiteral("P.O. Box 1")));
        d.f()->cmdSave->click();
    });
    QCOMPARE(lastSaid(), tempregtext::kSaved);
    QCOMPARE(bankers->recordset()->recordCount(), row + 1);
}

// An application whose checklist is complete, inspected and saved, then: Edit, the row menu's Add
// on the staff, a staff member found and inspected, Save.
void TestWritePaths::inspectionRowAdded()
{
    const QString ref = applicationAt(15, 0, 2);
    QVERIFY(!ref.isEmpty());
    inspectionStored(ref);
    if (QTest::currentTestFailed())
        return;
    test::inspection::Window d;
    d.edit(ref);
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
    EditableDetailGrid* s = d.f()->staff->model();
    const int row = s->recordset()->recordCount();
    d.f()->gridMenu->activate(d.f()->staff->view());
    watched(d.f()->gridMenu->mnuAdd);
    QVERIFY(test::inspection::Window::type(s, row, "vStaffName", "ADDED MAN"));
    QVERIFY(d.pick(s, row, "vCritDetlDesc", 1));
    QVERIFY(d.pick(s, row, "vProf_Qualify_Name", 1));
    for (const char* field : {"vEmpProof", "vPresDep", "vWPNo", "vRegProof"})
        test::inspection::Window::type(s, row, field, QStringLiteral("X"));
    for (const char* field : {"vSP", "vWP", "cWPSO"})
        test::inspection::Window::type(s, row, field, QStringLiteral("Y"));
    watched(d.f()->cmdSave);
    QCOMPARE(lastSaid(), inspectiontext::kSaved);
}

// The window on the `skip`+1-th set vekgen stored for the criteria group `group`, chosen by type,
// class, group and date.
std::unique_ptr<frmRegCriteriaWeights> TestWritePaths::weightsOfGroup(qint64 group, int skip)
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    cnVEK().exec(q,
                 QStringLiteral("SELECT nfkTypeId, nfkClassId, nfkCritGrpId, dwef_date FROM regMinCritWghts "
                                "WHERE cpLocCode = ? AND nfkCritGrpId = ? ORDER BY npMinCrtrWtID"),
                 {kWalkOffice, group}, &e);
    for (int i = 0; i <= skip; ++i)
        if (!q.next())
            return nullptr;
    const QVariantList set{q.value(0), q.value(1), q.value(2), q.value(3)};
    q.finish();
    return weightsOf(m_window, set);
}

namespace {

// Right-clicks a lower grid of the weights, as the clerk opens its menu, and picks `command`.
void walkWeightsMenu(frmRegCriteriaWeights* w, FlexGrid* grid, const std::function<void()>& pick)
{
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(w->strActiveGrid(), grid->objectName());
    pick();
    w->mnuGrid->hide();
}

} // namespace

// The key staff weights of a type and class: Edit, the qualification grid's menu Add, a
// qualification no row holds and its value, Save.
void TestWritePaths::weightsRowAdded()
{
    auto w = weightsOfGroup(34, 2);
    QVERIFY(w);
    QVERIFY(w->msfGridQual->isVisibleTo(w.get()));
    const int rows = w->msfGridQual->rows();
    QVERIFY(rows > 1);
    const qint64 added = number(
        QStringLiteral("SELECT npProf_Qualify_Code FROM regProfessional_Qualif WHERE vProf_Qualify_Name = ?"),
        {kWalkQualification});
    w->cmdEdit->click();
    watchedClicks([&] {
        walkWeightsMenu(w.get(), w->msfGridQual, [&] { w->mnuGridAdd->trigger(); });
        w->msfGridQual->setCurrentCell(rows, 0);
        w->cmb3->setCurrentIndex(w->cmb3->findData(added));
        typeIntoCell(w->msfGridQual, w->txtHiddenQual, rows, 1, QStringLiteral("2"));
        // An item with no weight yet (one the walk added to the group) given its weight and prorata
        // weight, as the Save asks of every item.
        for (int c = 1; c < w->msfGrid->cols(); ++c)
            for (int r : {1, 2})
                if (w->msfGrid->textMatrix(r, c).isEmpty())
                    typeIntoCell(w->msfGrid, w->txtHidden, r, c, QStringLiteral("1"));
        w->cmdSave->click();
    });
    QCOMPARE(lastSaid(), weighttext::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMinCritWtQual WHERE nfkQualifID = ?"), {added}),
             qint64(w->msfGrid->cols() - 1));
}

// The key staff weights of another class: Edit, the first condition, the condition grid's menu
// Delete, Yes.
void TestWritePaths::weightsRowDeletedFromTheMenu()
{
    auto w = weightsOfGroup(34, 1);
    QVERIFY(w);
    const int rows = w->msfGridExp->rows();
    QVERIFY(rows > 1);
    w->cmdEdit->click();
    w->msfGridExp->setCurrentCell(1, 1);
    m_boxes->answer(vb::Yes);
    walkWeightsMenu(w.get(), w->msfGridExp, [&] { watched(w->mnuGridDel); });
    QCOMPARE(lastSaid(), weighttext::kDeleted);
    QCOMPARE(w->msfGridExp->rows(), rows - 1);
}

// A recorded meeting, found by its date: Delete, which runs nothing (meetings are corrected by Edit
// and Save, never deleted): no box, no write, the meeting still shown and stored.
void TestWritePaths::meetingDeleteRunsNothing()
{
    const QDate date =
        toDate(walkScalar(QStringLiteral("SELECT MAX(dMeetDate) FROM regMBMeet WHERE cpLocCode = ? "
                                         "AND cpMeetType = 'M'"),
                          {kWalkOffice}));
    QVERIFY(date.isValid());
    auto w = managementMeetingsOf(date);
    QVERIFY(w);
    const QString shown = w->txtMeetDtls->text();
    QVERIFY2(!shown.isEmpty(), qPrintable(m_boxes->texts().join(u'|')));
    const int boxes = m_boxes->count();
    watched(w->cmdDelete);
    QVERIFY2(m_writes.isEmpty(), qPrintable(m_writes.join(u'\n')));
    QCOMPARE(m_boxes->count(), boxes);
    QCOMPARE(w->txtMeetDtls->text(), shown);
}

void TestWritePaths::showARecord(QWidget* w)
{
    if (auto* sub = qobject_cast<frmMBSub*>(w)) {
        sub->optMgmt->click();
        sub->cmdSearch->click();
        QVERIFY2(sub->msfGrid->rows() > 1, qPrintable(m_boxes->texts().join(u'|')));
    } else if (auto* entry = qobject_cast<ChecklistEntryWindow*>(w)) {
        entry->txtRefNo->setText(applicationAt(20, 0, 1));
        entry->cmdSearch->click();
        QVERIFY2(entry->answers()->lines().size() > 0, qPrintable(m_boxes->texts().join(u'|')));
    } else if (auto* group = qobject_cast<frmChecklistGroupDetail*>(w)) {
        chooseFirstRegistrationDocuments(group);
        QVERIFY(group->msfGrid->rows() > 1);
    } else if (auto* weights = qobject_cast<frmRegCriteriaWeights*>(w)) {
        const QVariantList set =
            walkFirstRow(QStringLiteral("SELECT nfkTypeId, nfkClassId, nfkCritGrpId, dwef_date FROM "
                                        "regMinCritWghts WHERE cpLocCode = ? ORDER BY npMinCrtrWtID DESC"),
                         {kWalkOffice});
        QCOMPARE(set.size(), 4);
        chooseWeightsSet(weights, set);
        QVERIFY(weights->msfGrid->cols() > 1);
    } else if (auto* person = qobject_cast<BiodataWindow*>(w)) {
        const bool director = walkSameName(m_window, QStringLiteral("frmPersonalBioData"));
        const QVariantList row = walkFirstRow(
            director ? QStringLiteral("SELECT vfkRefNo, npSno FROM regPBDtls WHERE cpLocCode = ? ORDER BY "
                                      "npCtrId DESC, npSno")
                     : QStringLiteral("SELECT vfkRefNo, npSno FROM regFUStaff WHERE cpLocCode = ? ORDER BY "
                                      "npCtrId DESC, npSno"),
            {kWalkOffice});
        QCOMPARE(row.size(), 2);
        showPerson(person, row.at(0).toString().trimmed(), row.at(1).toString());
        QVERIFY(person->cmdEdit->isEnabled());
    } else if (qobject_cast<frmControl*>(w)) {
        auto* grid = w->findChild<FlexGrid*>(QStringLiteral("msfControl"));
        QVERIFY(grid && grid->rows() > 1);
        grid->setRow(1);
    } else if (auto* deletion = qobject_cast<frmDeletionProcess*>(w)) {
        deletion->cmdSearch->click();
    } else {
        QFAIL(qPrintable(QStringLiteral("no record to show in ") + m_window));
    }
}

// Controls a window never enables, whose click runs nothing: disabled as the window opens, with a
// record shown and while it is edited, so no clerk reaches them; clicked, they write nothing. A
// window that enables one has a path to walk in its place.
void TestWritePaths::controlsNeverEnabled()
{
    QStringList controls;
    for (const WritePath& p : walk())
        if (walkSameName(QString::fromLatin1(p.window), m_window) && QString::fromLatin1(p.path) == m_path)
            controls = walkControls(p.controls);
    QVERIFY(!controls.isEmpty());
    auto w = openRegistered<QWidget>(m_window);
    QVERIFY(w);
    const auto neverEnabled = [&](const QString& when) {
        for (const QString& c : std::as_const(controls)) {
            auto* button = w->findChild<QAbstractButton*>(c);
            QVERIFY2(button, qPrintable(c));
            QVERIFY2(
                !button->isEnabled(),
                qPrintable(QStringLiteral("%1 of %2 is enabled %3: walk its path").arg(c, m_window, when)));
            watched(button);
        }
    };
    neverEnabled(QStringLiteral("as the window opens"));
    showARecord(w.get());
    if (QTest::currentTestFailed())
        return;
    neverEnabled(QStringLiteral("with a record shown"));
    auto* edit = w->findChild<QAbstractButton*>(QStringLiteral("cmdEdit"));
    if (edit && !controls.contains(QStringLiteral("cmdEdit"))) {
        QVERIFY2(edit->isEnabled(), qPrintable(m_boxes->texts().join(u'|')));
        edit->click();
        neverEnabled(QStringLiteral("while editing"));
        if (auto* cancel = w->findChild<QAbstractButton*>(QStringLiteral("cmdCancel")))
            cancel->click();
    }
    QVERIFY2(m_writes.isEmpty(), qPrintable(m_writes.join(u'\n')));
}

VEK_TEST_MAIN(TestWritePaths)
#include "tst_writepaths.moc"
