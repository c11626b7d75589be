/*
 * Evaluates one application, records the result and prints its board paper as three or four
 * reports, all inside one transaction. BoardPaper::run prepares the work tables, opens the
 * transaction and holds the previews, while runSeries does the work in a fixed order: lock and
 * read the application, evaluate it, write status and class, fill the work tables, then print. The
 * functions in boardpaper only choose templates and build texts from values runSeries passes in.
 * The steps share the outcome object: its error takes the failure of a step, and its last page
 * count moves the running total in tmpRepPageNum.
 */
#include "BoardPaperSeries.h"

#include "StaffDetailText.h"
#include "intake/ChecklistEntries.h"
#include "intake/StatusHistory.h"
#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportFormat.h"

#include <QSqlQuery>

namespace vek {

using namespace evalcodes;

// The caller passes the sentence recText built for the report, so the message and the printed
// paper give the same wording.
QString xtext::boardpaper::noClass(bool nothingScored, const QString& rec)
{
    return (nothingScored ? kNoRules : kNoClass) + QStringLiteral("\r\n\r\nThe Board Paper reads: ") + rec;
}

QString xtext::boardpaper::statusBackdated(const QDate& date, const QDate& latest)
{
    return QStringLiteral("The evaluated status and the recommended class were not recorded: the inspection "
                          "date %1 is earlier than %2, the date of the application's latest status. Correct "
                          "the inspection date, save it and generate the Board Paper again.")
        .arg(date.toString(QStringLiteral("dd/MM/yyyy")), latest.toString(QStringLiteral("dd/MM/yyyy")));
}

QString xtext::boardpaper::statusNotCurrent(const QDate& date, const QDate& latest)
{
    return QStringLiteral("The evaluated status of this application is recorded on %1, earlier than %2, the "
                          "date of its latest status: the application does not stand as evaluated and is "
                          "not listed for submission.")
        .arg(date.toString(QStringLiteral("dd/MM/yyyy")), latest.toString(QStringLiteral("dd/MM/yyyy")));
}

namespace boardpaper {

// Works on class ids except for appliedClassValue, the number at the start of the applied class's
// name. If class seven was applied for and another class is recommended, the result is BoardPap,
// BrdPapCurrCls7Det and BrdPapSugClassDet, plus a submission template that depends on the
// application type.
Templates chooseTemplates(qint64 recommended, qint64 applied, qint64 applTypeId, int appliedClassValue)
{
    Templates t;
    if (recommended != kClassSeven)
        t.main = QStringLiteral("BoardPap");
    else if (applied == kClassSeven)
        t.main = QStringLiteral("BoardPapCls7");
    else
        t.main = QStringLiteral("BoardPapOthCls");
    t.applied =
        applied == kClassSeven ? QStringLiteral("BrdPapCurrCls7Det") : QStringLiteral("BrdPapCurrClassDet");
    // With both classes equal this name stays empty, and runSeries takes that as the sign to leave
    // the report out, giving three reports instead of four.
    if (recommended != applied)
        t.recommended = recommended == kClassSeven ? QStringLiteral("BrdPapSugCls7Det")
                                                   : QStringLiteral("BrdPapSugClassDet");
    if (applTypeId != kFirstRegistration)
        t.submission = QStringLiteral("BrdPapSubDetUPP");
    else if (recommended == kClassSeven && appliedClassValue == 7)
        t.submission = QStringLiteral("BrdPapSubDetCls7");
    else
        t.submission = QStringLiteral("BrdPapSubDet");
    return t;
}

// A blank name falls back to the id, and the word is added only when the name lacks it: "3" and
// "Class 3" both read "Class 3", and a blank name with id 4 reads "Class 4".
QString classWords(const PaperClass& cls)
{
    const QString name = cls.name.trimmed().isEmpty() ? QString::number(cls.id) : cls.name.trimmed();
    if (name.startsWith(QStringLiteral("class"), Qt::CaseInsensitive))
        return name;
    return QStringLiteral("Class ") + name;
}

// Recommended "5" against applied "3" with the weakness "Finance" reads "The firm does not qualify
// for registration in Class 3 due to weak Finance. Register in Class 5". The test for id 0 comes
// first, so that two missing classes are not taken for a match.
QString recText(const PaperClass& recommended, const PaperClass& applied, const QString& weakness)
{
    if (recommended.id != 0 && recommended.id == applied.id)
        return QStringLiteral("Register in ") + classWords(applied);
    // Without a weak group the sentence names none, instead of "due to weak" with nothing named.
    const QString weak = weakness.simplified();
    const QString refused =
        QStringLiteral("The firm does not qualify for registration in ") + classWords(applied) +
        (weak.isEmpty() ? QString() : QStringLiteral(" due to weak ") + weak) + QStringLiteral(". ");
    if (recommended.id == 0)
        return refused + QStringLiteral("No Class could be recommended");
    return refused + QStringLiteral("Register in ") + classWords(recommended);
}

// The result follows "due to weak" in recText, so it has to read on from there whether or not the
// evaluation named a weak group.
QString withKeyStaffText(const QString& weakness)
{
    if (!weakness.trimmed().isEmpty())
        return weakness.trimmed() +
               QStringLiteral(" and absence of Registered Professional Engineer in Permanent terms");
    return QStringLiteral("Key Staff (absence of Registered Professional Engineer in Permanent terms)");
}

QString totSharesText(double shares)
{
    return QStringLiteral("(%1 shares)").arg(report::formatNumber(shares, QStringLiteral("#,##0.00")));
}

QString dateTimeText(const QDateTime& serverTime)
{
    return serverTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QLatin1Char(' ');
}

// Gives name='value' with each apostrophe doubled, since a single one would end the quoted text
// early: the value Owner's under Rec becomes Rec='Owner''s'.
QString formula(const QString& name, const QString& value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return name + QStringLiteral("='") + doubled + QLatin1Char('\'');
}

} // namespace boardpaper

namespace {

// What the series needs of the application's row. classApplied is the id used in selections and
// comparisons; classValue is the number read from classAppliedName and decides the engineer check
// and the submission template.
struct Application
{
    QString refNo;
    qint64 applTypeId = 0;
    qint64 categoryId = 0;
    qint64 classApplied = 0;
    qint64 typeId = 0;
    int classValue = 0;
    QString classAppliedName;
};

// Inserts the rows one by one and stops at the first failure, leaving it to the caller to abandon
// the transaction. An empty list succeeds without writing. Table and column names go into the
// statement as they stand, so they must be literals of the code; the values are bound.
bool insertRows(Connection& cn, const QString& table, const QString& columns, const QList<QVariantList>& rows,
                DbError* error)
{
    // Only four or five columns are supported: four commas in the list mean five columns and add
    // the fifth placeholder. Each row must hold as many values, in the same order.
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?%3)")
            .arg(table, columns, columns.count(QLatin1Char(',')) == 4 ? QStringLiteral(", ?") : QString());
    for (const QVariantList& r : rows)
        if (!cn.execKept(sql, r, error))
            return false;
    return true;
}

} // namespace

// Either control may be null; a report meant for a missing one is run without a control.
BoardPaper::BoardPaper(Connection& connection, crptVekReg* own, crptVekReg* main)
    : m_cn(connection), m_own(own), m_main(main)
{}

bool BoardPaper::run(const BoardPaperKey& key, int destination, BoardPaperOutcome* outcome)
{
    *outcome = BoardPaperOutcome();
    // The previews open once every report has run and the writes are committed: a series that
    // fails part way shows none of its reports.
    HeldPreviews previews;
    // The session's work tables, made before the transaction so that a failed run keeps them.
    if (!m_cn.useWorkTables(&outcome->error))
        return false;
    // From here on each early return leaves the transaction uncommitted, so status, class and work
    // rows stand or fall together.
    Transaction tx(m_cn);
    if (!tx) {
        outcome->error = tx.error();
        return false;
    }
    if (!runSeries(key, destination, outcome) || !tx.commit(&outcome->error))
        return false;
    // Reached only after the commit. runBoardPaperClick holds previews of its own around this call
    // and releases them after its messages.
    previews.release();
    return true;
}

// Expects the work tables and an open transaction from run. Returns false at the first failing
// step with out->error set; the rest of the outcome may then be partly filled, so a caller should
// not read it as a result.
bool BoardPaper::runSeries(const BoardPaperKey& key, int destination, BoardPaperOutcome* out)
{
    DbError* error = &out->error;
    // The application row is locked first, so that runs for one application at once take turns.
    if (!lockRow(m_cn, QStringLiteral("regProcessing"), QStringLiteral("npCtrId = ? AND npRegProcId = ?"),
                 {key.ctrId, key.regProcId}, error))
        return false;
    QSqlQuery q(m_cn.database());
    q.setForwardOnly(true);
    // The left join keeps an application whose class has no regContrClass row; its class name is
    // then empty and classWords shows the id. The database time comes with the same row, so one
    // moment serves the evaluation year, the status dates and the printed time.
    if (!m_cn.exec(
            q,
            QStringLiteral("SELECT p.vCtrRefNo, p.npApplTypeId, p.nCategoryId, p.nClassApplied, p.nTypeId,"
                           " c.vClassDesc, %1 FROM regProcessing p LEFT JOIN regContrClass c ON c.npClassId ="
                           " p.nClassApplied WHERE p.cpLocCode = ? AND p.npCtrId = ? AND p.npRegProcId = ?")
                .arg(dialect::now(m_cn.engine())),
            {key.locCode, key.ctrId, key.regProcId}, error))
        return false;
    // The lock went by contractor and serial alone, but this query also asks for the location, so
    // an application held under another location ends here as not found.
    if (!q.next()) {
        *error = DbError::make(DbErrorKind::Invalid, xtext::boardpaper::kNotFound);
        return false;
    }
    Application app;
    app.refNo = q.value(0).toString().trimmed();
    app.applTypeId = q.value(1).toLongLong();
    app.categoryId = q.value(2).toLongLong();
    app.classApplied = q.value(3).toLongLong();
    app.typeId = q.value(4).toLongLong();
    app.classAppliedName = q.value(5).toString().trimmed();
    app.classValue = int(leadingNumber(app.classAppliedName));
    const QDateTime serverTime = toDateTime(q.value(6));
    q.finish();

    EvaluationInput in;
    in.locCode = key.locCode;
    in.ctrId = key.ctrId;
    in.regProcId = key.regProcId;
    in.refNo = app.refNo;
    in.applTypeId = app.applTypeId;
    in.categoryId = app.categoryId;
    in.classApplied = app.classApplied;
    in.typeId = app.typeId;
    in.serverYear = serverTime.date().year();
    EvaluateApplication engine(m_cn, in);
    // A reference into the outcome, so the warnings and the noClass flag reach the caller without
    // a further copy.
    EvaluationResult& result = out->evaluation;
    if (!engine.run(&result, error))
        return false;
    // A value of 0 in r means that no class is recommended; it is stored as null further down.
    const qint64 r = result.recommendedClass;
    const qint64 a = app.classApplied;

    // A status 20 row under the application's key (whatever type it names) or under its
    // contractor, type and serial counts as written; the database keeps one per key.
    bool found = false;
    const QVariant evaluatedOn = m_cn.scalar(
        QStringLiteral("SELECT dStatus_date FROM regAppStatuses WHERE npCtrId = ? AND npRegProcId = ? AND"
                       " npStatusCode = ? AND (cpLocCode = ? OR nfkApplID = ?)"),
        {key.ctrId, key.regProcId, kEvaluatedStatus, key.locCode, app.applTypeId}, error, &found);
    if (error->isError())
        return false;
    // Empty when the application has no status yet; the date and code comparisons below are then
    // skipped.
    const std::optional<LatestStatus> latest = latestStatus(m_cn, key.ctrId, key.regProcId, 0, error);
    if (error->isError())
        return false;
    if (found) {
        out->statusRow = BoardPaperOutcome::StatusRow::AlreadyRecorded;
        // Only a lower code as the latest status means the application has moved back behind the
        // evaluation. With 20 on record, a latest status of 10 gives NotCurrent, while 30 leaves
        // AlreadyRecorded.
        if (latest && latest->code < kEvaluatedStatus) {
            out->statusRow = BoardPaperOutcome::StatusRow::NotCurrent;
            out->statusDate = toDate(evaluatedOn);
            out->latestStatusDate = latest->date;
        }
    } else {
        const QVariant inspected = m_cn.scalar(
            QStringLiteral("SELECT dDateofInsp FROM regAppInspection WHERE cpLocCode = ? AND npCtrId = ?"
                           " AND vfkRefNo = ?"),
            {key.locCode, key.ctrId, app.refNo}, error);
        if (error->isError())
            return false;
        // Without an inspection date the server's date is used. The comparison is strict: with a
        // latest status of 5 March, an inspection on 5 March is recorded and one on 4 March is
        // refused as Backdated.
        const QDate date = inspected.isNull() ? serverTime.date() : toDate(inspected);
        if (latest && date < latest->date) {
            out->statusRow = BoardPaperOutcome::StatusRow::Backdated;
            out->statusDate = date;
            out->latestStatusDate = latest->date;
        } else if (!m_cn.exec(QStringLiteral(
                                  "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId,"
                                  " npStatusCode, dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId,"
                                  " dLast_Update_date) VALUES (?, ?, ?, ?, ?, ?, 'NA', 0, 'NA', ?, ?)"),
                              {key.locCode, key.ctrId, app.applTypeId, key.regProcId, kEvaluatedStatus,
                               sqlDate(date), key.userId, sqlDateTime(serverTime)},
                              error)) {
            return false;
        }
    }

    // The recommended class, unless a decision has been recorded; nothing of the result when the
    // status 20 row is refused.
    if (out->statusRow != BoardPaperOutcome::StatusRow::Backdated) {
        // A status 30 or 40 row is the recorded decision, and it protects the class from being
        // overwritten. Until one exists, a repeated run brings nClassApproved up to date, also
        // when the status 20 row was already there.
        bool decided = false;
        m_cn.scalar(QStringLiteral("SELECT 1 FROM regAppStatuses WHERE npCtrId = ? AND npRegProcId = ? AND"
                                   " npStatusCode IN (30, 40)"),
                    {key.ctrId, key.regProcId}, error, &decided);
        if (error->isError())
            return false;
        out->classKept = decided;
        // With no recommendation a typed null is bound, which clears a class stored by an earlier
        // run instead of writing 0 as a class id.
        if (!decided &&
            !m_cn.exec(QStringLiteral("UPDATE regProcessing SET nClassApproved = ? WHERE cpLocCode = ? AND"
                                      " npCtrId = ? AND npRegProcId = ?"),
                       {r == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(r), key.locCode,
                        key.ctrId, key.regProcId},
                       error))
            return false;
    }

    // The work tables of this connection.
    for (const char* t : {"tmpInspPts", "tmpCalAvail", "tmpCalAvail2", "tmpCalAvail1", "tmpBrdSubDet"})
        if (!m_cn.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)), {}, error))
            return false;
    // The values must keep the order of the column list passed to insertRows below, as they are
    // bound by position.
    QList<QVariantList> pts;
    for (const PointsRow& p : std::as_const(result.rows.points))
        pts.append({p.classId, p.groupId, p.distId, p.points, p.recPoints});
    if (!insertRows(m_cn, QStringLiteral("tmpInspPts"),
                    QStringLiteral("ClassID, CritGrpId, CritDistId, PtsScore, RecClsPtsSc"), pts, error))
        return false;
    // Pairs each work table with its own set of rows; the numbers in the table names do not follow
    // the order of the sets. The pointers stay valid because the lists live in the outcome.
    const QList<QPair<QString, const QList<AvailabilityRow>*>> avail = {
        {QStringLiteral("tmpCalAvail"), &result.rows.avail},
        {QStringLiteral("tmpCalAvail2"), &result.rows.availSeven},
        {QStringLiteral("tmpCalAvail1"), &result.rows.availRecommended}};
    for (const auto& [table, rows] : avail) {
        QList<QVariantList> values;
        for (const AvailabilityRow& x : *rows)
            values.append({x.classId, x.itemId, x.available, x.marks});
        if (!insertRows(m_cn, table, QStringLiteral("ClassId, CritDtlID, nAvailNo, fMrkAwarded"), values,
                        error))
            return false;
    }
    // Comes after the inserts so that it works on the filled tables. tmpBrdSubDet is left out
    // because its row is written only before the last report.
    for (const char* t : {"tmpInspPts", "tmpCalAvail", "tmpCalAvail2", "tmpCalAvail1"})
        if (!analyseWorkTable(m_cn, QLatin1String(t), error))
            return false;

    // The series.
    QString weakness = result.weakness;
    // Applied classes numbered below 5 need a permanent staff member with a registration number:
    // class 4 is checked, class 5 is not. A null number fails the <> test as well as '-' does, so
    // it does not count as registered.
    if (app.classValue < 5) {
        bool registered = false;
        m_cn.scalar(QStringLiteral("SELECT 1 FROM regFUStaff WHERE vfkRefNo = ? AND vProfRegNo <> '-' AND"
                                   " UPPER(cPermanent) = 'Y'"),
                    {app.refNo}, error, &registered);
        if (error->isError())
            return false;
        if (!registered)
            weakness = boardpaper::withKeyStaffText(weakness);
    }
    // Only upgrading and review applications look up the class the contractor holds. They print
    // its id, or an empty text when the register has no class for the reference; other types print
    // N/A.
    QString curClass = QStringLiteral("N/A");
    if (app.applTypeId == kUpgrading || app.applTypeId == kReview) {
        const QVariant c = m_cn.scalar(
            QStringLiteral("SELECT nfkClassId FROM regContractors WHERE vpRegNoId = ?"), {app.refNo}, error);
        if (error->isError())
            return false;
        curClass = c.isNull() ? QString() : c.toString();
    }
    const boardpaper::Templates t = boardpaper::chooseTemplates(r, a, app.applTypeId, app.classValue);
    QString recommendedName;
    if (r != 0) {
        recommendedName =
            m_cn.scalar(QStringLiteral("SELECT vClassDesc FROM regContrClass WHERE npClassId = ?"), {r},
                        error)
                .toString()
                .trimmed();
        if (error->isError())
            return false;
    }
    out->rec = boardpaper::recText({r, recommendedName}, {a, app.classAppliedName}, weakness);
    const QString dateTime = boardpaper::dateTimeText(serverTime);
    const QString ref = selectionText(app.refNo.toUpper());
    // Starts with " and " because it is appended to a condition on the class. The reference is
    // filled in last, so that a percent sign in it cannot be taken for a place marker.
    const QString appSelection =
        QStringLiteral(" and {regProcessing.npCtrId}=%1 and {regProcessing.vCtrRefNo} =%2")
            .arg(key.ctrId)
            .arg(ref);

    using Formulas = QList<QPair<QString, QString>>;
    // Runs one report and records its offset, template and page count. The offset is added before
    // the run and the other two only after success, so after a failure pageOffsets can be one
    // entry longer than the other lists.
    auto runOne = [&](crptVekReg* control, const QString& file, const QString& selection,
                      const Formulas& formulas) {
        // The running total before this report is its page offset; with the table still empty, as
        // for the first report, it is 0.
        out->pageOffsets.append(
            m_cn.scalar(QStringLiteral("SELECT COALESCE(MAX(PageNum), 0) FROM tmpRepPageNum"), {}, error)
                .toInt());
        if (error->isError())
            return false;
        const QString path = QStringLiteral("\\Reports\\%1.rpt").arg(file);
        int pages = 0;
        // Both branches use the same template, formulas and selection and yield a page count;
        // destination matters only where there is a control.
        if (control) {
            control->ReportConnect = m_cn.name();
            control->ReportFlag = true;
            control->ReportFile = QString();
            // The control numbers its formulas from 1, the list from 0.
            for (int i = 0; i < formulas.size(); ++i)
                control->ReportFormula(i + 1) = boardpaper::formula(formulas[i].first, formulas[i].second);
            control->ReportFile = path;
            control->ApplySelection(selection);
            control->ReportDestination = destination;
            control->ReportWindowState = 2;
            if (!control->RunReport(error))
                return false;
            // Clears the selection so that the control does not keep this application's filter
            // after the run.
            control->ApplySelection(QString());
            pages = control->ReportPageCount();
        } else {
            report::ReportRequest request;
            request.templateName = path;
            request.formulas = formulas;
            request.selection = selection;
            report::ReportDocument document;
            if (!report::runReport(m_cn, request, &document, error))
                return false;
            pages = document.pageCount();
        }
        out->templates.append(file);
        out->pageCounts.append(pages);
        return true;
    };
    // Adds the pages of the report just run to the one row of tmpRepPageNum, so it must follow
    // each later runOne. Reports of 5, 3 and 2 pages get the offsets 0, 5 and 8 and leave a total
    // of 10.
    auto addPages = [&] {
        return m_cn.exec(QStringLiteral("UPDATE tmpRepPageNum SET PageNum = PageNum + ?"),
                         {out->pageCounts.last()}, error);
    };

    // The table is emptied first so that the count starts at 0, and the row is inserted only once
    // the first report's page count is known. The || chain stops at the first step that fails.
    if (!m_cn.exec(QStringLiteral("DELETE FROM tmpRepPageNum"), {}, error) ||
        !runOne(m_own, t.main, QStringLiteral("{regProcessing.nClassApplied}=%1").arg(a) + appSelection,
                {{QStringLiteral("Rec"), out->rec},
                 {QStringLiteral("DateTime"), dateTime},
                 {QStringLiteral("CurClass"), curClass}}) ||
        !m_cn.exec(QStringLiteral("INSERT INTO tmpRepPageNum (vKey, PageNum) VALUES ('VEK', ?)"),
                   {out->pageCounts.last()}, error))
        return false;
    if (!runOne(m_main, t.applied, QStringLiteral("{regMinCritWghts.nfkClassId}=%1").arg(a) + appSelection,
                {{QStringLiteral("DateTime"), dateTime}}) ||
        !addPages())
        return false;
    // The same kind of report for the recommended class, selected by r instead of a; skipped with
    // its page count when both classes are equal.
    if (!t.recommended.isEmpty() &&
        (!runOne(m_main, t.recommended,
                 QStringLiteral("{regMinCritWghts.nfkClassId}=%1").arg(r) + appSelection,
                 {{QStringLiteral("DateTime"), dateTime}}) ||
         !addPages()))
        return false;

    // The class reports gave this control a DateTime formula, while the submission report uses
    // TotShares in the same first place.
    if (m_main)
        m_main->ResetReport();
    // The table was emptied above, so this application's row is the only one in it for the
    // submission report.
    if (!m_cn.exec(QStringLiteral("INSERT INTO tmpBrdSubDet (npCtrID, vfkRefNo) VALUES (?, ?)"),
                   {key.ctrId, app.refNo}, error))
        return false;
    const QVariant shares =
        m_cn.scalar(QStringLiteral("SELECT SUM(nNoOfShares) FROM regTFURegShareHolders WHERE"
                                   " npCtrId = ? AND vfkRefNo = ?"),
                    {key.ctrId, app.refNo}, error);
    // Everything the last report needs is written and analysed before it runs, and a failure in
    // one step skips the rest.
    if (error->isError() || !writeStaffDetails(m_cn, key.ctrId, app.refNo, error) ||
        !analyseWorkTable(m_cn, QStringLiteral("tmpBrdSubDet"), error) ||
        !analyseWorkTable(m_cn, QStringLiteral("tmpStaffDetPRN"), error))
        return false;
    // Selects by application alone, so it cannot reuse appSelection with its leading " and ". The
    // final addPages leaves the page total of the whole series in tmpRepPageNum.
    return runOne(m_main, t.submission,
                  QStringLiteral("{regProcessing.npCtrId}=%1 and {regProcessing.vCtrRefNo} =%2")
                      .arg(key.ctrId)
                      .arg(ref),
                  {{QStringLiteral("TotShares"), boardpaper::totSharesText(shares.toDouble())}}) &&
           addPages();
}

} // namespace vek
