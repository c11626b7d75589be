#include "BoardStores.h"

#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QSqlQuery>

namespace vek {

namespace {

const QString kNoRemark = QStringLiteral("NA");

QString remarkOrNa(const QString& remark)
{
    const QString r = remark.trimmed();
    return r.isEmpty() ? kNoRemark : r;
}

QVariant idOrNull(const std::optional<qint64>& id)
{
    return id && *id != 0 ? QVariant(*id) : QVariant(QMetaType(QMetaType::LongLong));
}

// What a board save needs to know of one application, read under the lock of its row.
struct AppState
{
    bool found = false;
    QString locCode;
    qint64 applTypeId = 0;
    QString refNo;
    std::optional<qint64> classApplied;
    std::optional<qint64> classApproved; // the application's approved class and its date, as stored
    QDate approvedDate;
    std::optional<int> current; // the current status
    QDate latest;               // the latest status date
    QVariant latestUser;        // who wrote the latest status row, and when
    QVariant latestStamp;
};

bool readAppState(Connection& cn, const AppKey& key, AppState* state, DbError* error)
{
    *state = AppState();
    if (!lockRow(cn, QStringLiteral("regProcessing"), QStringLiteral("npCtrId = ? AND npRegProcId = ?"),
                 {key.ctrId, key.regProcId}, error))
        return false;
    QSqlQuery q(cn.database());
    if (!cn.exec(
            q,
            QStringLiteral("SELECT p.cpLocCode, p.npApplTypeId, p.vCtrRefNo, p.nClassApplied,"
                           " (SELECT MAX(m.dStatus_date) FROM regAppStatuses m"
                           " WHERE m.npCtrId = p.npCtrId AND m.npRegProcId = p.npRegProcId),"
                           " (SELECT m.vfkUserId FROM regAppStatuses m WHERE m.npCtrId = p.npCtrId"
                           " AND m.npRegProcId = p.npRegProcId ORDER BY CASE WHEN m.dLast_Update_date IS NULL"
                           " THEN 1 ELSE 0 END, m.dLast_Update_date DESC, m.dStatus_date DESC,"
                           " m.npStatusCode DESC LIMIT 1),"
                           " (SELECT MAX(m.dLast_Update_date) FROM regAppStatuses m"
                           " WHERE m.npCtrId = p.npCtrId AND m.npRegProcId = p.npRegProcId),"
                           " p.nClassApproved, p.dApprovedDate"
                           " FROM regProcessing p WHERE p.npCtrId = ? AND p.npRegProcId = ?"),
            {key.ctrId, key.regProcId}, error))
        return false;
    if (!q.next())
        return true;
    state->found = true;
    state->locCode = q.value(0).toString().trimmed();
    state->applTypeId = q.value(1).toLongLong();
    state->refNo = q.value(2).toString().trimmed();
    if (!q.value(3).isNull())
        state->classApplied = q.value(3).toLongLong();
    state->latest = toDate(q.value(4));
    state->latestUser = q.value(5);
    state->latestStamp = q.value(6);
    if (!q.value(7).isNull())
        state->classApproved = q.value(7).toLongLong();
    state->approvedDate = toDate(q.value(8));
    DbError e;
    state->current = GetCurrentAppStatus(cn, key, &e);
    if (e)
        return setError(error, e);
    return true;
}

bool atLocation(const AppState& state, const QString& locCode)
{
    return state.found && state.locCode.compare(locCode.trimmed(), Qt::CaseInsensitive) == 0;
}

bool insertStatus(Connection& cn, const QString& locCode, const AppKey& key, const AppState& state, int code,
                  const QDate& date, const QString& refNo, const QString& remark, const QString& userId,
                  const QDateTime& now, DbError* error)
{
    return cn.exec(QStringLiteral("INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId,"
                                  " npStatusCode, dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId,"
                                  " dLast_Update_date) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                   {locCode, key.ctrId, state.applTypeId, key.regProcId, code, sqlDate(date), refNo.trimmed(),
                    remark, userId, sqlDateTime(now)},
                   error);
}

// The reference a row of the list showed, as the save's lists name the application to the user (the
// application's own where the row showed none).
QString shownReference(const AppState& state, const QString& shown)
{
    return shown.trimmed().isEmpty() ? state.refNo : shown.trimmed();
}

// Notes an application the save writes whose reference another user changed since the list showed
// it: its rows take the reference it carries (read under its lock), and the user is told so.
void noteRenamed(const AppState& state, const QString& shown, BoardSaveOutcome* out)
{
    const QString listed = shown.trimmed();
    if (!listed.isEmpty() && listed.compare(state.refNo, Qt::CaseInsensitive) != 0)
        out->renamed << QStringLiteral("%1 (now %2)").arg(listed, state.refNo);
}

// Writes the status row `code` of a stage once, under the reference the application carries: only
// while the application's current status is still `expected`, and refused (listed in `backdated` by
// the reference `shown`) when `date` is before its latest status date. False only on a database error.
bool recordStage(Connection& cn, const QString& locCode, const AppKey& key, const AppState& state,
                 int expected, int code, const QDate& date, const QString& shown, const QString& remark,
                 const QString& userId, const QDateTime& now, BoardSaveOutcome* out, DbError* error)
{
    if (state.current != expected) {
        out->alreadyMoved << shownReference(state, shown);
        return true;
    }
    if (state.latest.isValid() && date < state.latest) {
        out->backdated << shownReference(state, shown);
        return true;
    }
    if (!insertStatus(cn, locCode, key, state, code, date, state.refNo, remark, userId, now, error))
        return false;
    ++out->statusRows;
    noteRenamed(state, shown, out);
    return true;
}

// The applications another user moved past the stage the window listed them at since it read
// them, and the latest such status row's user and time.
struct MovedMeanwhile
{
    QStringList refs;
    QVariant user;
    QVariant stamp;

    void add(const QString& ref, const AppState& state)
    {
        refs << ref;
        if (!stamp.isValid() || stamp.isNull() || toDateTime(state.latestStamp) > toDateTime(stamp)) {
            user = state.latestUser;
            stamp = state.latestStamp;
        }
    }
};

// Ends a save that found applications moved meanwhile: nothing is written, and the refusal names
// them (and who moved the latest of them, when) as another user's save of their status.
BoardSaveOutcome refuseMovedMeanwhile(Transaction& tx, const MovedMeanwhile& moved, DbError* error)
{
    tx.rollback();
    countStaleRefusal();
    const QString what = QStringLiteral("the status of %1").arg(moved.refs.join(QStringLiteral(", ")));
    setError(error,
             savedMeanwhile(StoredRecord{QStringLiteral("regAppStatuses"),
                                         QString(),
                                         {},
                                         what,
                                         QStringLiteral("u"),
                                         QStringLiteral("t")},
                            true, {{QStringLiteral("u"), moved.user}, {QStringLiteral("t"), moved.stamp}}));
    BoardSaveOutcome out;
    out.result = BoardSaveOutcome::Failed;
    return out;
}

// A decision row as the user sees it in the grid: the applicant's name and its reference.
QString rowName(const DecisionRow& row)
{
    const QString name = row.appName.trimmed();
    const QString ref = row.refNo.trimmed();
    if (name.isEmpty() || ref.isEmpty())
        return name.isEmpty() ? ref : name;
    return QStringLiteral("%1 (%2)").arg(name, ref);
}

// The serial of the meeting's decision row for `key`, none when it has none. False on an error.
bool findDecisionRow(Connection& cn, const QString& locCode, const QString& body, const QVariant& date,
                     const AppKey& key, std::optional<qint64>* serial, DbError* error)
{
    bool found = false;
    DbError e;
    const QVariant sno = cn.scalar(
        QStringLiteral(
            "SELECT npSNo FROM regMBMeetDtls WHERE cpLocCode = ? AND cpMeetType = ? AND dMeetDate = ?"
            " AND nCtrId = ? AND nRegProcID = ?"),
        {locCode, body, date, key.ctrId, key.regProcId}, &e, &found);
    if (e)
        return setError(error, e);
    *serial = found ? std::optional<qint64>(sno.toLongLong()) : std::nullopt;
    return true;
}

// The meeting's stored decision row `serial`, as a save compares it (its class decided, decision and
// remark); missing when it is gone. False on an error.
bool readDecisionRow(Connection& cn, qint64 serial, RowAsRead* stored, DbError* error)
{
    DbError e;
    const QVariantList held = cn.firstRowKept(
        QStringLiteral("SELECT nClassApproved, nDecision, vRemarks FROM regMBMeetDtls WHERE npSNo = ?"),
        {serial}, &e);
    if (e)
        return setError(error, e);
    *stored = held.size() == 3 ? RowAsRead::of({{QStringLiteral("nClassApproved"), held.at(0)},
                                                {QStringLiteral("nDecision"), held.at(1)},
                                                {QStringLiteral("vRemarks"), held.at(2)}})
                               : RowAsRead::missing();
    return true;
}

// The columns of a decision row that `row` (with the class it decides) would write.
QVariantMap decisionValues(const DecisionRow& row, const std::optional<qint64>& classDecided)
{
    return {{QStringLiteral("nClassApproved"), idOrNull(classDecided)},
            {QStringLiteral("nDecision"), row.decision},
            {QStringLiteral("vRemarks"), remarkOrNa(row.remark)}};
}

// Whether `row` differs from the stored decision row `stored` (a missing row differs).
bool changesDecisionRow(const RowAsRead& stored, const DecisionRow& row,
                        const std::optional<qint64>& classDecided)
{
    return !stored.found || !changedColumns(decisionValues(row, classDecided), stored.values).isEmpty();
}

// Writes the meeting's decision row of `row`: updates the row `serial` names where the decision
// changes it as `stored` holds it (its serial and class applied stay), else inserts one under the
// table-wide largest serial plus one.
bool writeDecisionRow(Connection& cn, const QString& locCode, const QString& body, const QVariant& date,
                      const DecisionRow& row, const AppState& state,
                      const std::optional<qint64>& classDecided, const std::optional<qint64>& serial,
                      const RowAsRead& stored, const QString& userId, const QDateTime& now, DbError* error)
{
    const QString remark = remarkOrNa(row.remark);
    if (serial) {
        // The stored row, checked with the meeting's set: written only where the decision changes it.
        const StoredRecord record{QStringLiteral("regMBMeetDtls"),
                                  QStringLiteral("npSNo = ?"),
                                  {*serial},
                                  QString(),
                                  QString(),
                                  QString()};
        return updateChanged(
            cn, record, stored.found ? stored : RowAsRead(), decisionValues(row, classDecided),
            {{QStringLiteral("vfkUserID"), userId}, {QStringLiteral("dLast_Update_Date"), sqlDateTime(now)}},
            nullptr, error);
    }
    const QVariant applied = idOrNull(state.found ? state.classApplied : row.classApplied);
    const auto key = insertWithNextKey(
        cn, QStringLiteral("regMBMeetDtls"), QStringLiteral("npSNo"),
        [&](qint64 sno, DbError* err) {
            return cn.exec(
                QStringLiteral("INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId,"
                               " nRegProcID, nClassApplied, nClassApproved, nDecision, vRemarks, vfkUserID,"
                               " dLast_Update_Date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {locCode, body, date, sno, row.key.ctrId, row.key.regProcId, applied, idOrNull(classDecided),
                 row.decision, remark, userId, sqlDateTime(now)},
                err);
        },
        error);
    return key.has_value();
}

// Ends a board save: a backdated application refuses it whole, otherwise it commits.
BoardSaveOutcome finishSave(Transaction& tx, BoardSaveOutcome out, DbError* error)
{
    if (!out.backdated.isEmpty()) {
        tx.rollback();
        out.statusRows = 0;
        out.result = BoardSaveOutcome::Refused;
        return out;
    }
    if (tx.commit(error))
        out.result = BoardSaveOutcome::Saved;
    return out;
}

} // namespace

QString bodyLetter(MeetingBody body)
{
    return body == MeetingBody::Board ? QStringLiteral("B") : QStringLiteral("M");
}

QString decisionText(int decision)
{
    switch (decision) {
    case Approved:
        return QStringLiteral("Approved");
    case Rejected:
        return QStringLiteral("Rejected");
    case ReEvaluate:
        return QStringLiteral("Re-Evaluate");
    default:
        return {};
    }
}

std::optional<int> decisionCode(const QString& text)
{
    for (int d : {NoDecision, Approved, Rejected, ReEvaluate})
        if (decisionText(d) == text)
            return d;
    return std::nullopt;
}

// ---- submissions

SubmissionStore::SubmissionStore(Connection& connection, QString locCode, QString userId)
    : m_cn(connection), m_locCode(std::move(locCode)), m_userId(std::move(userId))
{}

BoardSaveOutcome SubmissionStore::save(MeetingBody body, const QDate& date, const QList<SubmissionRow>& rows,
                                       const QDateTime& now, DbError* error)
{
    BoardSaveOutcome out;
    const bool board = body == MeetingBody::Board;
    const int expected = board ? appstatus::kManagementDecision : appstatus::kEvaluated;
    const int code = board ? appstatus::kSubmittedToBoard : appstatus::kSubmittedToManagement;

    Transaction tx(m_cn);
    if (!tx) {
        setError(error, tx.error());
        return out;
    }
    MovedMeanwhile moved;
    for (const SubmissionRow& row : rows) {
        if (!row.selected)
            continue;
        AppState state;
        if (!readAppState(m_cn, row.key, &state, error))
            return out;
        const QString ref = shownReference(state, row.refNo);
        if (!atLocation(state, m_locCode)) {
            out.otherLocation << ref;
            continue;
        }
        // The list showed it waiting for this submission: another user has submitted it since.
        if (state.current != expected) {
            moved.add(ref, state);
            continue;
        }
        if (!recordStage(m_cn, m_locCode, row.key, state, expected, code, date, row.refNo,
                         remarkOrNa(row.remark), m_userId, now, &out, error))
            return out;
    }
    if (!moved.refs.isEmpty())
        return refuseMovedMeanwhile(tx, moved, error);
    return finishSave(tx, out, error);
}

// ---- decisions

DecisionStore::DecisionStore(Connection& connection, QString locCode, QString userId)
    : m_cn(connection), m_locCode(std::move(locCode)), m_userId(std::move(userId))
{}

StoredSet DecisionStore::decisionSet(MeetingBody body, const QDate& date) const
{
    const QString letter = bodyLetter(body);
    return StoredSet{
        QStringLiteral("regMBMeet|%1|%2|%3").arg(m_locCode.toUpper(), letter, sqlDate(date).toString()),
        // The meeting's decisions on applications of its own location (findMeeting's).
        QStringLiteral("SELECT nCtrId, nRegProcID, nClassApproved, nDecision, vRemarks, vfkUserID, "
                       "dLast_Update_Date FROM regMBMeetDtls a WHERE cpLocCode = ? AND cpMeetType = ? "
                       "AND dMeetDate = ? AND EXISTS (SELECT 1 FROM regProcessing c WHERE "
                       "c.cpLocCode = a.cpLocCode AND c.npCtrId = a.nCtrId AND c.npRegProcId = "
                       "a.nRegProcID) ORDER BY npSNo"),
        {m_locCode, letter, sqlDate(date)},
        5,
        true,
        QStringLiteral("the decisions of the %1 meeting of %2")
            .arg(body == MeetingBody::Board ? QStringLiteral("Board") : QStringLiteral("Management"),
                 date.toString(QStringLiteral("dd/MM/yyyy")))};
}

StoredRecord DecisionStore::meetingRecord(MeetingBody body, const QDate& date) const
{
    return StoredRecord{
        QStringLiteral("regMBMeet"),
        QStringLiteral("cpLocCode = ? AND cpMeetType = ? AND dMeetDate = ?"),
        {m_locCode, bodyLetter(body), sqlDate(date)},
        QStringLiteral("the details of the %1 meeting of %2")
            .arg(body == MeetingBody::Board ? QStringLiteral("Board") : QStringLiteral("Management"),
                 date.toString(QStringLiteral("dd/MM/yyyy"))),
        QStringLiteral("vfkUserId"),
        QStringLiteral("dLast_Update_Date")};
}

bool DecisionStore::readDecisions(MeetingBody body, const QDate& date, SetAsRead* read, DbError* error)
{
    return readSet(m_cn, decisionSet(body, date), read, error);
}

bool DecisionStore::readMeetingRow(MeetingBody body, const QDate& date, RowAsRead* read, DbError* error)
{
    const StoredRecord record = meetingRecord(body, date);
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q, QStringLiteral("SELECT cBMMeetType, vMeetDtls FROM regMBMeet WHERE ") + record.where,
                   record.values, error))
        return false;
    *read = q.next() ? RowAsRead::of({{QStringLiteral("cBMMeetType"), q.value(0)},
                                      {QStringLiteral("vMeetDtls"), q.value(1)}})
                     : RowAsRead::missing();
    return true;
}

bool DecisionStore::findMeeting(MeetingBody body, const QDate& date, StoredMeeting* meeting, DbError* error)
{
    *meeting = StoredMeeting();
    if (!readDecisions(body, date, &meeting->read, error) ||
        !readMeetingRow(body, date, &meeting->meetingRead, error))
        return false;
    if (!meeting->meetingRead.found)
        return false;
    meeting->details = meeting->meetingRead.values.value(QStringLiteral("vMeetDtls")).toString().trimmed();
    const QString kind =
        meeting->meetingRead.values.value(QStringLiteral("cBMMeetType")).toString().trimmed().toUpper();
    meeting->kind = kind.isEmpty() ? QChar() : kind.at(0);
    // The meeting's decisions on applications of its own location: a row an earlier release wrote
    // here for another location's application is that location's to record, not this meeting's.
    QSqlQuery q(m_cn.database());
    q.setForwardOnly(true);
    if (!m_cn.exec(q,
                   QStringLiteral(
                       "SELECT a.nClassApplied, ca.vClassDesc, a.nClassApproved, cr.vClassDesc, a.nDecision,"
                       " a.vRemarks, c.vAppName, t.vTypeDesc, a.nCtrId, a.nRegProcID, c.vCtrRefNo"
                       " FROM regMBMeetDtls a"
                       " JOIN regProcessing c ON a.nCtrId = c.npCtrId AND a.nRegProcID = c.npRegProcId"
                       " AND c.cpLocCode = a.cpLocCode"
                       " LEFT JOIN regContrTypes t ON t.npTypeId = c.nTypeId"
                       " LEFT JOIN regContrClass ca ON ca.npClassId = a.nClassApplied"
                       " LEFT JOIN regContrClass cr ON cr.npClassId = a.nClassApproved"
                       " WHERE a.cpLocCode = ? AND a.cpMeetType = ? AND a.dMeetDate = ? ORDER BY a.npSNo"),
                   {m_locCode, bodyLetter(body), sqlDate(date)}, error))
        return false;
    while (q.next()) {
        StoredDecision d;
        if (!q.value(0).isNull())
            d.row.classApplied = q.value(0).toLongLong();
        d.classAppliedText = q.value(1).toString().trimmed();
        if (!q.value(2).isNull() && q.value(2).toLongLong() != 0) {
            d.row.classDecided = q.value(2).toLongLong();
            d.classDecidedText = q.value(3).toString().trimmed();
        }
        d.row.decision = q.value(4).toInt();
        d.row.remark = q.value(5).toString().trimmed();
        d.row.appName = q.value(6).toString().trimmed();
        d.typeText = q.value(7).toString().trimmed();
        d.row.key = {q.value(8).toLongLong(), q.value(9).toLongLong()};
        d.row.refNo = q.value(10).toString().trimmed();
        meeting->decisions.append(d);
    }
    return true;
}

BoardSaveOutcome DecisionStore::save(const Meeting& meeting, const QList<DecisionRow>& rows,
                                     const QDateTime& now, DbError* error)
{
    BoardSaveOutcome out;
    const bool board = meeting.body == MeetingBody::Board;
    const int expected = board ? appstatus::kSubmittedToBoard : appstatus::kSubmittedToManagement;
    const int code = board ? appstatus::kBoardDecision : appstatus::kManagementDecision;
    const QString body = bodyLetter(meeting.body);
    const QVariant date = sqlDate(meeting.date);

    Transaction tx(m_cn);
    if (!tx) {
        setError(error, tx.error());
        return out;
    }
    // One clerk at a time decides which decision rows of this meeting exist.
    if (!lockName(m_cn, QStringLiteral("regMBMeet|%1|%2|%3").arg(m_locCode.toUpper(), body, date.toString()),
                  error))
        return out;
    if (!checkSetStillAsRead(m_cn, decisionSet(meeting.body, meeting.date), meeting.read, error) ||
        !checkStillAsRead(m_cn, meetingRecord(meeting.body, meeting.date), meeting.meetingRead, error))
        return out;
    if (!upsertRows(m_cn, QStringLiteral("regMBMeet"),
                    {QStringLiteral("cpLocCode"), QStringLiteral("cpMeetType"), QStringLiteral("dMeetDate"),
                     QStringLiteral("cBMMeetType"), QStringLiteral("vMeetDtls"), QStringLiteral("vfkUserId"),
                     QStringLiteral("dLast_Update_Date")},
                    {QStringLiteral("cpLocCode"), QStringLiteral("cpMeetType"), QStringLiteral("dMeetDate")},
                    {QStringLiteral("cBMMeetType"), QStringLiteral("vMeetDtls"), QStringLiteral("vfkUserId"),
                     QStringLiteral("dLast_Update_Date")},
                    {{m_locCode, body, date,
                      meeting.kind.isNull() ? QVariant(QMetaType::fromType<QString>())
                                            : QVariant(QString(meeting.kind)),
                      meeting.details.trimmed(), m_userId, sqlDateTime(now)}},
                    error))
        return out;

    int decided = 0;
    MovedMeanwhile moved;
    for (const DecisionRow& row : rows) {
        // A row without a decision writes nothing, whatever class it shows.
        if (row.decision == NoDecision) {
            out.undecided << rowName(row);
            continue;
        }
        ++decided;
        AppState state;
        if (!readAppState(m_cn, row.key, &state, error))
            return out;
        const QString ref = shownReference(state, row.refNo);
        // Another location's application is decided in that location's own meeting, by its clerks:
        // nothing of it is written here.
        if (!atLocation(state, m_locCode)) {
            out.otherLocation << ref;
            continue;
        }
        std::optional<qint64> serial;
        if (!findDecisionRow(m_cn, m_locCode, body, date, row.key, &serial, error))
            return out;
        // The stage is open while the application waits for this body; a decision this meeting
        // recorded is corrected while the application has not moved on. One the meeting has not
        // recorded was listed waiting: another user has decided it since.
        const bool open = state.current == expected;
        if (!open && !serial) {
            moved.add(ref, state);
            continue;
        }
        const std::optional<qint64> classDecided =
            row.classDecided && *row.classDecided != 0 ? row.classDecided : std::nullopt;
        RowAsRead stored = RowAsRead::missing();
        if (serial && !readDecisionRow(m_cn, *serial, &stored, error))
            return out;
        // Moved on since this meeting decided it: left as it is, and named only where the clerk
        // changed its decision (a row saved back as it was tells nothing).
        if (!open && state.current != code) {
            if (changesDecisionRow(stored, row, classDecided))
                out.alreadyMoved << ref;
            continue;
        }
        if (open && state.latest.isValid() && meeting.date < state.latest) {
            out.backdated << ref;
            continue;
        }
        // Whether the clerk decided anew: a decision or class that differs from the meeting's stored row
        // (or a row the meeting has not recorded). A remark alone, or a row saved back as it was,
        // leaves the application as it stands, whatever another user made of its class since.
        const bool decidedAnew =
            !stored.found || !changedColumns({{QStringLiteral("nClassApproved"), idOrNull(classDecided)},
                                              {QStringLiteral("nDecision"), row.decision}},
                                             stored.values)
                                  .isEmpty();
        if (!writeDecisionRow(m_cn, m_locCode, body, date, row, state, classDecided, serial, stored, m_userId,
                              now, error))
            return out;
        // Approved needs the class approved: without one the stage stays open, and the body's
        // approval reaches neither the application nor its next stage.
        if (open && row.decision == Approved && !classDecided) {
            out.approvedWithoutClass << rowName(row);
            continue;
        }
        // The application takes the class and the meeting's date from a decision taken now (or a stage
        // recorded now); one that holds them already is not written again, nor restamped.
        if (classDecided && (open || decidedAnew) &&
            (state.classApproved != classDecided || state.approvedDate != meeting.date)) {
            if (!m_cn.exec(QStringLiteral("UPDATE regProcessing SET nClassApproved = ?, dApprovedDate = ?,"
                                          " vfkUserId = ?, dLast_Update_Date = ?"
                                          " WHERE npCtrId = ? AND npRegProcId = ? AND cpLocCode = ?"),
                           {*classDecided, date, m_userId, sqlDateTime(now), row.key.ctrId, row.key.regProcId,
                            m_locCode},
                           error))
                return out;
        }
        if (open) {
            if (!insertStatus(m_cn, m_locCode, row.key, state, code, meeting.date, state.refNo,
                              decisionText(row.decision), m_userId, now, error))
                return out;
            ++out.statusRows;
            noteRenamed(state, row.refNo, &out);
        }
    }
    if (!moved.refs.isEmpty())
        return refuseMovedMeanwhile(tx, moved, error);
    // Rows and not one decision: a meeting without decisions is not stored.
    if (decided == 0 && !out.undecided.isEmpty()) {
        tx.rollback();
        out.result = BoardSaveOutcome::Refused;
        return out;
    }
    return finishSave(tx, out, error);
}

bool DecisionStore::prepareLetter(const QDate& date, int* letters, QStringList* noFees, QStringList* noClass,
                                  DbError* error)
{
    *letters = 0;
    noFees->clear();
    noClass->clear();
    // The approved applications of the location's Board meeting, as its search finds them (its own
    // applications), with the number of fee rows of each head for their category, approved class and
    // type.
    const QString approved =
        QStringLiteral(
            " FROM regMBMeet b JOIN regMBMeetDtls a ON b.cpLocCode = a.cpLocCode AND b.dMeetDate "
            "= a.dMeetDate"
            " AND b.cpMeetType = a.cpMeetType"
            " JOIN regProcessing p ON a.nCtrId = p.npCtrId AND a.nRegProcID = p.npRegProcId"
            " AND p.cpLocCode = a.cpLocCode"
            " WHERE b.cpLocCode = ? AND b.cpMeetType = 'B' AND a.dMeetDate = ? AND a.nDecision = %1")
            .arg(int(Approved));
    const QVariantList meeting{m_locCode, sqlDate(date)};
    const auto fee = [](int head, const QString& what) {
        return QStringLiteral(
                   "(SELECT %1 FROM tblFeeMaster f WHERE f.nFeeHdId = %2 AND f.nCategoryID = p.nCategoryId"
                   " AND f.nClassID = p.nClassApproved AND f.nTypeID = p.nTypeId)")
            .arg(what)
            .arg(head);
    };
    // The class the meeting approved: a row approved without one has no letter.
    const QString hasClass =
        QStringLiteral("COALESCE(a.nClassApproved, 0) <> 0 AND p.nClassApproved IS NOT NULL");
    const QString classed = QStringLiteral(" AND ") + hasClass;
    const QString priced = QStringLiteral("%1 = 1 AND %2 = 1")
                               .arg(fee(1, QStringLiteral("COUNT(*)")), fee(2, QStringLiteral("COUNT(*)")));

    if (!m_cn.useWorkTables(error))
        return false;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    if (!m_cn.exec(QStringLiteral("DELETE FROM tmpBrdGenLetter"), {}, error))
        return false;
    if (!m_cn.exec(
            QStringLiteral(
                "INSERT INTO tmpBrdGenLetter (vRefNo, nRegFees, nAnnualFees, cpLocCode, nCtrId, nRegProcId)"
                " SELECT TRIM(p.vCtrRefNo), %1, %2, p.cpLocCode, p.npCtrId, p.npRegProcId")
                    .arg(fee(1, QStringLiteral("MAX(f.nValue)")), fee(2, QStringLiteral("MAX(f.nValue)"))) +
                approved + classed + QStringLiteral(" AND ") + priced + QStringLiteral(" ORDER BY a.npSNo"),
            meeting, error))
        return false;
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT TRIM(p.vCtrRefNo)") + approved + classed +
                       QStringLiteral(" AND NOT (") + priced + QStringLiteral(") ORDER BY a.npSNo"),
                   meeting, error))
        return false;
    while (q.next())
        noFees->append(q.value(0).toString());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT TRIM(p.vAppName), TRIM(p.vCtrRefNo)") + approved +
                       QStringLiteral(" AND NOT (") + hasClass + QStringLiteral(") ORDER BY a.npSNo"),
                   meeting, error))
        return false;
    while (q.next())
        noClass->append(QStringLiteral("%1 (%2)").arg(q.value(0).toString(), q.value(1).toString()));
    const QVariant n = m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpBrdGenLetter"), {}, error);
    if (!tx.commit(error))
        return false;
    *letters = n.toInt();
    return true;
}

} // namespace vek
