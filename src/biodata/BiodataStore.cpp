/*
 * Reads, saves and deletes the biodata row of a director or a staff member, together with the
 * training and work rows under it. The kind given at construction picks the tables and key
 * columns. Loading a person remembers the row as read; a later save or delete of the same key
 * compares it with the stored row inside its transaction and is refused on a conflict. Saves of
 * both kinds end in one routine, which locks, compares, writes the person and then the grids, and
 * commits. The grid checks are plain functions that need no database.
 */
#include "BiodataStore.h"

#include "BiodataTexts.h"
#include "applicant/AppDetailTables.h"
#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace vek {

namespace t = xtext::biodata;

namespace {

// Writes both "no id" and 0 as a typed null, the counterpart of idOf(), which reads a stored 0 as
// none. An old 0 therefore turns into null the next time its row is saved.
QVariant idOrNull(const std::optional<qint64>& id)
{
    return id && *id != 0 ? QVariant(*id) : QVariant(QMetaType(QMetaType::LongLong));
}

// A stored id; the legacy 0 for "none" reads as none.
std::optional<qint64> idOf(const QVariant& v)
{
    // The null test comes first, though a null would also convert to 0, so that both forms of
    // "none" end in the same empty result.
    if (v.isNull() || v.toLongLong() == 0)
        return std::nullopt;
    return v.toLongLong();
}

// A stored number as the boxes show it (empty when null).
QString storedNumber(const QVariant& v)
{
    return v.isNull() ? QString() : fullNumberText(v.toDouble());
}

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A stored figure; none when null.
std::optional<double> figureOf(const QVariant& v)
{
    // Unlike an id, a stored 0 is a real figure here and is kept apart from null.
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// A typed text as a field keeps it: trimmed, and no value when nothing was typed.
QVariant textOrNull(const QString& typed)
{
    // Text made of blanks alone counts as nothing typed and gives a null string; saveStaff()
    // relies on that null to recognise an empty form.
    const QString s = typed.trimmed();
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// A typed 0 is stored as 0 and only a missing figure becomes null, so a staff form holding a
// single 0 does not count as blank.
QVariant figureOrNull(const std::optional<double>& figure)
{
    return figure ? QVariant(*figure) : QVariant(QMetaType::fromType<double>());
}

// The day of a save, as the audit columns keep it (the date alone).
QVariant today()
{
    // The time is set to midnight, so two saves by one user on the same day leave the same stamp.
    // The stamp alone cannot tell such saves apart.
    return sqlDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// The person's name from the parts that are not null, joined with single blanks.
const QString kDirectorName =
    QStringLiteral("TRIM(COALESCE(TRIM(vFname), '')"
                   " || CASE WHEN vMname IS NULL THEN '' ELSE ' ' || TRIM(vMname) END"
                   " || CASE WHEN vSurName IS NULL THEN '' ELSE ' ' || TRIM(vSurName) END)");
// Shaped like kDirectorName as a single SQL expression, so the list queries can put either one in
// the same place.
const QString kStaffName = QStringLiteral("TRIM(COALESCE(vStaffName, ''))");

// Who saved the record last and when, for naming another user's save in a refusal (empty when the
// row is gone or cannot be read).
QVariantMap lastSave(Connection& connection, const StoredRecord& record)
{
    // The where clause and its values come from the record that was just compared, so this reads
    // the very row that caused the refusal. A failure here gives an empty map and does not replace
    // the refusal itself.
    QSqlQuery q(connection.database());
    if (!connection.exec(q,
                         QStringLiteral("SELECT vfkUserId, dLast_Update_date FROM %1 WHERE %2")
                             .arg(record.table, record.where),
                         record.values) ||
        !q.next())
        return {};
    return {{QStringLiteral("vfkUserId"), q.value(0)}, {QStringLiteral("dLast_Update_date"), q.value(1)}};
}

} // namespace

// The tables stand in the order persons, biodata, training, work. The last flag says whether the
// grid rows are found by the application's reference as well: yes for directors, no for staff.
// gridFilter() and gridValues() both follow it. The returned reference stays valid for the whole
// run, as the two sets are static.
const BiodataTables& biodataTables(PersonKind kind)
{
    static const BiodataTables director{QStringLiteral("regTFURegShareholders"), QStringLiteral("regPBDtls"),
                                        QStringLiteral("regPBTrgDtls"), QStringLiteral("regPBWorkexp"), true};
    static const BiodataTables staff{QStringLiteral("regFUStaff"), QStringLiteral("regStaffPbDtls"),
                                     QStringLiteral("regStaffTrgDet"), QStringLiteral("regStaffWrkExp"),
                                     false};
    return kind == PersonKind::Director ? director : staff;
}

// The order of these names is a contract: it fixes the text columns of gridSql(), the positions in
// BiodataGridRow::texts, the messages of checkGridText() and the columns that writeGrid() writes.
QStringList gridTextFields(BiodataGrid grid)
{
    if (grid == BiodataGrid::Training)
        return {QStringLiteral("vInstName"), QStringLiteral("vCertAward")};
    return {QStringLiteral("vEmployer"), QStringLiteral("vPosition"), QStringLiteral("vDuties")};
}

// Used for director fields that are stored with a filler text when left blank. That text is read
// back like any other value, so after a save the field is no longer empty.
QString orNA(const QString& text)
{
    const QString s = text.trimmed();
    return s.isEmpty() ? t::kNA : s;
}

std::optional<GridRowProblem> checkGridDates(const QDate& from, const QDate& to)
{
    // Equal dates are refused too: a period from 1 March to 1 March fails, one from 1 March to 2
    // March passes. When either date is missing there is nothing to compare and the check passes.
    // The 1 in the result is the position of the To date among the visible columns, counting From
    // as 0.
    if (from.isValid() && to.isValid() && from >= to)
        return GridRowProblem{1, t::kDatesOrder, true};
    return std::nullopt;
}

std::optional<GridRowProblem> checkGridText(BiodataGrid grid, int textIndex, const QString& text)
{
    // Blankness is the only thing tested; length and content are not looked at.
    if (!text.trimmed().isEmpty())
        return std::nullopt;
    static const QStringList training{t::kInstitutionBlank, t::kCertificateBlank};
    static const QStringList work{t::kEmployerBlank, t::kPositionBlank, t::kDutiesBlank};
    const QStringList& messages = grid == BiodataGrid::Training ? training : work;
    // An index outside the message list means the field has no blank check, so it passes.
    if (textIndex < 0 || textIndex >= messages.size())
        return std::nullopt;
    // The two date columns take positions 0 and 1, so text 0 is column 2; the blank duties of a
    // work row, text 2, give column 4.
    return GridRowProblem{2 + textIndex, messages.at(textIndex), true};
}

// Checks a whole row and returns the first problem found: the dates, then the last text, then the
// remaining texts from left to right. A work row with employer and duties both blank is thus
// reported for its duties first, and for its employer once those are filled in.
std::optional<GridRowProblem> checkGridRow(BiodataGrid grid, const BiodataGridRow& row)
{
    if (auto p = checkGridDates(row.from, row.to))
        return p;
    // Two texts for training and three for work.
    const int count = int(gridTextFields(grid).size());
    // A text missing from the list reads as empty and so counts as blank.
    auto textAt = [&row](int i) { return row.texts.value(i).trimmed(); };
    // The last text column first, in the list of blank fields; then the others in order.
    if (textAt(count - 1).isEmpty()) {
        const QString field = grid == BiodataGrid::Training ? t::kCertificateField : t::kDutiesField;
        // Column 3 for a training row (2 + 2 - 1) and column 4 for a work row (2 + 3 - 1). The
        // false leaves the message without the window's title.
        return GridRowProblem{2 + count - 1, t::kFieldsBlank + QStringLiteral("\n\n") + field, false};
    }
    // Stops before the last text, which has been dealt with above.
    for (int i = 0; i < count - 1; ++i)
        if (auto p = checkGridText(grid, i, textAt(i)))
            return p;
    return std::nullopt;
}

BiodataStore::BiodataStore(Connection& connection, PersonKind kind) : m_connection(connection), m_kind(kind)
{}

// Takes the location code as its one value. The two ids at the end of the ordering settle ties, so
// applications with the same name and reference keep a steady order.
QString BiodataStore::referenceListSql()
{
    return QStringLiteral(
        "SELECT vCtrRefNo, vAppName FROM regProcessing WHERE cpLocCode = ?"
        " AND npApplTypeId <> 13 AND nCategoryId = 1 ORDER BY vAppName, vCtrRefNo, npCtrId, npRegProcId");
}

// The three placeholders are filled by personListValues(), in the order location, contractor,
// reference; listPersons() uses the same values for its own statement.
QString BiodataStore::personListSql() const
{
    const bool director = m_kind == PersonKind::Director;
    return QStringLiteral(
               "SELECT %1 AS Name, npSno FROM %2 WHERE cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ?"
               " ORDER BY npSno")
        .arg(director ? kDirectorName : kStaffName, tables().persons);
}

QVariantList BiodataStore::personListValues(const BoundApplication& application)
{
    return {application.locCode, application.ctrId, application.refNo};
}

std::optional<BoundApplication> BiodataStore::findApplication(const QString& locCode, const QString& refNo,
                                                              DbError* error) const
{
    // Any application of the location, temporary registrations and stale ones included.
    ApplicationMatch match;
    // The qualified call further down reaches the free function; inside the class the plain name
    // would find this method instead.
    match.locCode = locCode;
    match.excludeTemporary = false;
    match.excludeStale = false;
    const std::optional<AppDetailKey> key = vek::findApplication(m_connection, refNo, match, error);
    if (!key)
        return std::nullopt;
    // The match gives only the key, so a second read by that key fetches the applicant's name.
    return applicationByKey(key->locCode, key->ctrId, key->regProcId, key->refNo, error);
}

std::optional<BoundApplication> BiodataStore::applicationByKey(const QString& locCode, qint64 ctrId,
                                                               qint64 regProcId, const QString& refNo,
                                                               DbError* error) const
{
    DbError e;
    bool found = false;
    const QVariant name = m_connection.scalar(
        QStringLiteral("SELECT vAppName FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? AND "
                       "npRegProcId = ?"),
        {locCode.trimmed(), ctrId, regProcId}, &e, &found);
    // A failed read and a missing row both return nothing, but only the failure sets the error.
    // Callers tell the two apart by looking at it.
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    // The location and reference are trimmed, so what is bound here is what later statements
    // compare with. The name is empty when it is null in the table.
    return BoundApplication{locCode.trimmed(), ctrId, refNo.trimmed(), text(name), regProcId};
}

bool BiodataStore::listPersons(const BoundApplication& application, QList<PersonRow>* persons,
                               DbError* error) const
{
    // Emptied before the read, so a failure leaves no rows of an earlier application behind.
    persons->clear();
    const bool director = m_kind == PersonKind::Director;
    // The staff statement selects NULL for the share, country and technical director columns. Both
    // kinds then have the same six positions and one loop reads them; for staff those fields come
    // out empty, none or false.
    const QString sql =
        director ? QStringLiteral("SELECT npSno, %1, nPerShares, nNoOfShares, nfkCountryId, cTechDir FROM %2"
                                  " WHERE cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ? ORDER BY npSno")
                       .arg(kDirectorName, tables().persons)
                 : QStringLiteral("SELECT npSno, %1, NULL, NULL, NULL, NULL FROM %2"
                                  " WHERE cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ? ORDER BY npSno")
                       .arg(kStaffName, tables().persons);
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q, sql, personListValues(application), error))
        return false;
    while (q.next()) {
        PersonRow p;
        p.sno = q.value(0).toLongLong();
        p.name = text(q.value(1));
        p.perShares = storedNumber(q.value(2));
        p.noOfShares = storedNumber(q.value(3));
        p.countryId = idOf(q.value(4));
        p.techDir = text(q.value(5)).toUpper() == QLatin1String("Y");
        persons->append(p);
    }
    return true;
}

// Returns true with `found` false when the person has no row yet, and false only when the query
// failed. In both cases `data` is left as it was. The SELECT also fetches the user and the stamp,
// which are not copied into the result but go into the remembered row.
bool BiodataStore::loadDirector(const BiodataKey& key, DirectorBiodata* data, bool* found,
                                DbError* error) const
{
    *found = false;
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT dBirthDate, vBirthPlace, nCountryId, vHouseNo, vStreet,"
                           " nRACountryID, nRACity, vTelNo, vPoBoxNo, nPoCountryId, nPoCityId,"
                           " vPPortNo, dPPortIDate, dPPortVDate, nIssuePlace, vPermitNo, cQualified,"
                           " vfkUserId, dLast_Update_date"
                           " FROM regPBDtls WHERE cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ?"
                           " AND npSno = ?"),
            {key.locCode, key.ctrId, key.refNo, key.sno}, error))
        return false;
    // The absence is remembered as well, so a later save can notice that someone else has created
    // the row in the meantime.
    if (!q.next()) {
        remember(key, nullptr);
        return true;
    }
    // Called while the query still stands on the row, because remember() copies the values out of
    // it.
    remember(key, &q);
    *found = true;
    // The numbers below are positions in the SELECT above. A new column must be added to both in
    // step, and before the user and the stamp so that those stay last.
    DirectorBiodata d;
    d.birthDate = toDate(q.value(0));
    d.birthPlace = text(q.value(1));
    d.countryId = idOf(q.value(2));
    d.houseNo = text(q.value(3));
    d.street = text(q.value(4));
    d.raCountryId = idOf(q.value(5));
    d.raCityId = idOf(q.value(6));
    d.telNo = text(q.value(7));
    d.poBoxNo = text(q.value(8));
    d.poCountryId = idOf(q.value(9));
    d.poCityId = idOf(q.value(10));
    d.passportNo = text(q.value(11));
    d.passIssue = toDate(q.value(12));
    d.passValid = toDate(q.value(13));
    d.issuePlace = idOf(q.value(14));
    d.permitNo = text(q.value(15));
    d.qualified = !q.value(16).isNull() && q.value(16).toString() == QLatin1String("Y");
    *data = d;
    return true;
}

// Follows the same contract as loadDirector(). The row is found by location, contractor and serial
// without the reference, since staff have one row for these three whatever reference it carries.
bool BiodataStore::loadStaff(const BiodataKey& key, StaffBiodata* data, bool* found, DbError* error) const
{
    *found = false;
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q,
                           QStringLiteral("SELECT vPPortNo, dPPortIDate, dPPortVDate, nIssuePlace, vPermitNo,"
                                          " nYrsExp, nAvgSize, nMaxSize, vfkUserId, dLast_Update_date"
                                          " FROM regStaffPbDtls"
                                          " WHERE cpLocCode = ? AND npCtrId = ? AND npSno = ?"),
                           {key.locCode, key.ctrId, key.sno}, error))
        return false;
    if (!q.next()) {
        remember(key, nullptr);
        return true;
    }
    // Remembers the eight fields and the audit columns under the names they are selected by.
    remember(key, &q);
    *found = true;
    StaffBiodata s;
    s.passportNo = text(q.value(0));
    s.passIssue = toDate(q.value(1));
    s.passValid = toDate(q.value(2));
    s.issuePlace = idOf(q.value(3));
    s.permitNo = text(q.value(4));
    s.yrsExp = figureOf(q.value(5));
    s.avgSize = figureOf(q.value(6));
    s.maxSize = figureOf(q.value(7));
    *data = s;
    return true;
}

QString BiodataStore::gridTable(BiodataGrid grid) const
{
    return grid == BiodataGrid::Training ? tables().training : tables().work;
}

// Has to agree with gridValues() in the number and order of its placeholders: four for directors,
// three for staff. Statements that put a condition on npSNo in front of it must put that value
// first too.
QString BiodataStore::gridFilter() const
{
    return tables().gridsByReference
               ? QStringLiteral("cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ? AND nfkShareID = ?")
               : QStringLiteral("cpLocCode = ? AND npCtrId = ? AND nfkShareID = ?");
}

QVariantList BiodataStore::gridValues(const BiodataKey& key) const
{
    if (tables().gridsByReference)
        return {key.locCode, key.ctrId, key.refNo, key.sno};
    return {key.locCode, key.ctrId, key.sno};
}

// The order of the columns is relied on by position in loadGrid() and by count in gridSet(): five
// key columns, two dates, the texts, then the user and the stamp. The grid pane opens its
// recordset with the same statement.
QString BiodataStore::gridSql(BiodataGrid grid) const
{
    return QStringLiteral("SELECT cpLocCode, npCtrId, vfkRefNo, nfkShareID, npSNo, dFromDate, dToDate, %1,"
                          " vfkUserId, dLast_Update_date FROM %2 WHERE %3 ORDER BY npSNo")
        .arg(gridTextFields(grid).join(QStringLiteral(", ")), gridTable(grid), gridFilter());
}

bool BiodataStore::loadGrid(BiodataGrid grid, const BiodataKey& key, QList<BiodataGridRow>* rows,
                            DbError* error) const
{
    rows->clear();
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q, gridSql(grid), gridValues(key), error))
        return false;
    // Position 4 is npSNo, 5 and 6 are the dates, and the texts start at 7; a work row has its
    // duties at 9.
    const int count = int(gridTextFields(grid).size());
    while (q.next()) {
        BiodataGridRow r;
        r.rowNo = q.value(4).toLongLong();
        r.from = toDate(q.value(5));
        r.to = toDate(q.value(6));
        for (int i = 0; i < count; ++i)
            r.texts << text(q.value(7 + i));
        rows->append(r);
    }
    return true;
}

// Keeps one person at a time: each call replaces the one before. A null `row` records that the
// person was looked for and had no row. It is const because the loads are, so the two members it
// sets hold a memory of the read and not part of the store's settings.
void BiodataStore::remember(const BiodataKey& key, const QSqlQuery* row) const
{
    m_personKey = key;
    m_personRead = RowAsRead::missing();
    if (!row)
        return;
    QVariantMap values;
    const QSqlRecord record = row->record();
    // Stored by field name, so the later comparison does not depend on the order of the SELECT.
    for (int i = 0; i < record.count(); ++i)
        values.insert(record.fieldName(i), row->value(i));
    m_personRead = RowAsRead::of(values);
}

// The reference is compared without regard to case, the location exactly. If another person has
// been loaded since, the answer is false, and the checks that depend on it then have nothing to
// compare with.
bool BiodataStore::isRemembered(const BiodataKey& key) const
{
    return m_personRead.known && m_personKey.locCode == key.locCode && m_personKey.ctrId == key.ctrId &&
           m_personKey.refNo.compare(key.refNo, Qt::CaseInsensitive) == 0 && m_personKey.sno == key.sno;
}

// Builds the phrase a refusal uses, such as "the biodata of Ann Lee (R1)". It reads the person
// list again to find the name; if that fails or the name is empty it says "this person", so the
// refusal still reads as a sentence.
QString BiodataStore::personWords(const BiodataKey& key, const QString& rows) const
{
    QList<PersonRow> persons;
    QString name;
    if (listPersons(BoundApplication{key.locCode, key.ctrId, key.refNo, QString()}, &persons))
        for (const PersonRow& p : std::as_const(persons))
            if (p.sno == key.sno)
                name = p.name;
    const QString who = name.isEmpty() ? QStringLiteral("this person") : name;
    return QStringLiteral("%1 of %2 (%3)").arg(rows, who, key.refNo.trimmed());
}

// Describes the row for the comparison: its table, how it is found, and its user and stamp
// columns. The description in words stays empty here and is filled in only after a conflict.
StoredRecord BiodataStore::personRecord(const BiodataKey& key) const
{
    const bool director = m_kind == PersonKind::Director;
    return StoredRecord{tables().biodata,
                        director
                            ? QStringLiteral("cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ? AND npSno = ?")
                            : QStringLiteral("cpLocCode = ? AND npCtrId = ? AND npSno = ?"),
                        director ? QVariantList{key.locCode, key.ctrId, key.refNo, key.sno}
                                 : QVariantList{key.locCode, key.ctrId, key.sno},
                        QString(),
                        QStringLiteral("vfkUserId"),
                        QStringLiteral("dLast_Update_date")};
}

bool BiodataStore::personStillAsRead(const BiodataKey& key, DbError* error) const
{
    // With no memory of this key there is nothing to compare, and the check passes.
    if (!isRemembered(key))
        return true;
    StoredRecord record = personRecord(key);
    DbError e;
    if (checkStillAsRead(m_connection, record, m_personRead, &e))
        return true;
    // Only a conflict is reworded with the person's name and the last saver; a database error is
    // passed on as it came.
    if (e.kind == DbErrorKind::Conflict) {
        // Named only now: the name costs a read that a save that lands never makes.
        const QVariantMap stored = lastSave(m_connection, record);
        record.what = personWords(key, QStringLiteral("the biodata"));
        e = savedMeanwhile(record, m_personRead.found, stored);
    }
    return setError(error, e);
}

// Inserts the person's row, or updates it when the key columns already match one. `values` must
// hold one entry for each of `columns`, followed by the user and the stamp; the row then lines up
// with the full column list, for staff 4 key values + 8 fields + 2 audit values = 14.
bool BiodataStore::upsertBiodata(const BiodataKey& key, const QStringList& columns,
                                 const QVariantList& values, DbError* error)
{
    // A director's row is one per location, contractor, reference and serial; a staff member's one
    // per location, contractor and serial, whose reference an update leaves as it was.
    const QStringList keys =
        m_kind == PersonKind::Director
            ? QStringList{QStringLiteral("cpLocCode"), QStringLiteral("npCtrId"), QStringLiteral("vfkRefNo"),
                          QStringLiteral("npSno")}
            : QStringList{QStringLiteral("cpLocCode"), QStringLiteral("npCtrId"), QStringLiteral("npSno")};
    QStringList allColumns{QStringLiteral("cpLocCode"), QStringLiteral("npCtrId"), QStringLiteral("npSno"),
                           QStringLiteral("vfkRefNo")};
    allColumns += columns;
    allColumns << QStringLiteral("vfkUserId") << QStringLiteral("dLast_Update_date");
    // The update list leaves out the key and the reference, which is what keeps a staff row's
    // reference unchanged.
    QStringList update = columns;
    update << QStringLiteral("vfkUserId") << QStringLiteral("dLast_Update_date");
    // Serial before reference, as in the column list above; the two orders have to stay the same.
    QVariantList row{key.locCode, key.ctrId, key.sno, key.refNo};
    row += values;
    return upsertRows(m_connection, tables().biodata, allColumns, keys, update, {row}, error);
}

// The single write path for both kinds. The person and both grids are saved in one transaction, so
// a refused or failed grid row also keeps the person's row from being saved. The steps run in a
// set order: the locks, the comparison with the row as read, the writes, the commit, and a fresh
// read for the next save.
bool BiodataStore::saveAll(const BiodataKey& key, const QStringList& columns, const QVariantList& values,
                           const GridChanges& training, const GridChanges& work, const QString& userId,
                           DbError* error, bool blank)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The rows name the application by its reference: written only while it carries it, under the lock
    // a rename of it waits for.
    if (!lockApplicationReference(m_connection, {key.locCode, key.ctrId, key.regProcId, key.refNo}, error))
        return false;
    // Two users saving one new staff member at once: the second waits for the first's row and
    // then updates it. Without the lock both inserts pass the (location, contractor, serial)
    // check and the later one fails on the table's other key, which holds the reference too.
    if (m_kind == PersonKind::Staff &&
        !lockRow(m_connection, QStringLiteral("regFUStaff"), QStringLiteral("npSno = ?"), {key.sno}, error))
        return false;
    // Compared after the locks and before the first write, so a refusal comes while nothing has
    // been changed.
    if (!personStillAsRead(key, error))
        return false;
    // A staff member without a row, saved with every field blank, gets none: nothing was typed.
    bool stored = true;
    // Looks for an existing row only when the form is blank. If there is one it is updated with
    // the blanks, so clearing every field still takes effect; if there is none the person's row is
    // skipped, but the grid rows below are written all the same.
    if (blank && m_kind == PersonKind::Staff) {
        DbError e;
        m_connection.scalar(
            QStringLiteral("SELECT 1 FROM %1 WHERE cpLocCode = ? AND npCtrId = ? AND npSno = ?")
                .arg(tables().biodata),
            {key.locCode, key.ctrId, key.sno}, &e, &stored);
        if (e)
            return setError(error, e);
    }
    if ((stored && !upsertBiodata(key, columns, values, error)) ||
        !writeGrid(BiodataGrid::Training, key, training, userId, error) ||
        !writeGrid(BiodataGrid::Work, key, work, userId, error))
        return false;
    if (!tx.commit(error))
        return false;
    // What the next save is checked against: the row as this save left it.
    if (isRemembered(key)) {
        // The commit has gone through by now, so a failure of this read does not turn the save
        // into a failure. The data read is thrown away; what counts is that the load remembers the
        // row again, as otherwise the user's own save would look like someone else's at the next
        // one.
        bool found = false;
        DirectorBiodata d;
        StaffBiodata s;
        DbError ignored;
        if (m_kind == PersonKind::Director ? !loadDirector(key, &d, &found, &ignored)
                                           : !loadStaff(key, &s, &found, &ignored))
            m_personRead = RowAsRead();
    }
    return true;
}

// Inserts the rows without a number and updates those with one, in the order given, inside the
// caller's transaction. It stops at the first failure and leaves it to the caller not to commit.
bool BiodataStore::writeGrid(BiodataGrid grid, const BiodataKey& key, const GridChanges& changes,
                             const QString& userId, DbError* error)
{
    const QString table = gridTable(grid);
    const QStringList fields = gridTextFields(grid);
    QStringList marks;
    QStringList sets{QStringLiteral("dFromDate = ?"), QStringLiteral("dToDate = ?")};
    for (const QString& f : fields) {
        // One placeholder and one assignment for each text, so the same code builds the statements
        // for two texts or three.
        marks << QStringLiteral("?");
        sets << f + QStringLiteral(" = ?");
    }
    sets << QStringLiteral("vfkUserId = ?") << QStringLiteral("dLast_Update_date = ?");
    // npSNo is not among the inserted columns, so the number of a new row comes from the database.
    const QString insert =
        QStringLiteral("INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate,"
                       " dToDate, %2, vfkUserId, dLast_Update_date)"
                       " VALUES (?, ?, ?, ?, ?, ?, %3, ?, ?)")
            .arg(table, fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE npSNo = ? AND %3")
                               .arg(table, sets.join(QStringLiteral(", ")), gridFilter());
    for (const BiodataGridRow& r : changes.rows) {
        // Dates, texts, user and stamp are the part that insert and update share. The key values
        // go before them in an insert and after them in an update, to match the placeholders of
        // each statement.
        QVariantList data{sqlDate(r.from), sqlDate(r.to)};
        for (int i = 0; i < fields.size(); ++i)
            data << r.texts.value(i).trimmed();
        data << userId << today();
        if (!r.rowNo) {
            QVariantList values{key.locCode, key.ctrId, key.refNo, key.sno};
            values += data;
            if (!m_connection.execKept(insert, values, error))
                return false;
            continue;
        }
        // The row number comes first after the data, then the person's key, so an update reaches a
        // row only if it belongs to this person.
        QVariantList values = data;
        values << *r.rowNo;
        values += gridValues(key);
        // Compared before the update, while the table still holds the values to compare with.
        if (!gridRowStillAsRead(grid, key, *r.rowNo, r.read, error))
            return false;
        int affected = 0;
        if (!m_connection.execKept(update, values, error, &affected))
            return false;
        // No row matched the number and key any more, for instance because it was deleted
        // meanwhile. The refusal names the grid and the person but no last saver.
        if (affected != 1) {
            countStaleRefusal();
            return setError(
                error,
                savedMeanwhile(StoredRecord{table, QString(), {}, gridWords(grid, key), QString(), QString()},
                               true, {}));
        }
    }
    return true;
}

// Turns the form into parallel lists of columns and values and hands them to saveAll(). It refuses
// a store of the other kind, because the table names would then be those of staff.
bool BiodataStore::saveDirector(const BiodataKey& key, const DirectorBiodata& d, const GridChanges& training,
                                const GridChanges& work, const QString& userId, DbError* error)
{
    if (m_kind != PersonKind::Director)
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("Not a director's store.")));
    const QStringList columns{
        QStringLiteral("dBirthDate"),   QStringLiteral("vBirthPlace"), QStringLiteral("nCountryId"),
        QStringLiteral("vHouseNo"),     QStringLiteral("vStreet"),     QStringLiteral("nRACountryID"),
        QStringLiteral("nRACity"),      QStringLiteral("vTelNo"),      QStringLiteral("vPoBoxNo"),
        QStringLiteral("nPoCountryId"), QStringLiteral("nPoCityId"),   QStringLiteral("vPPortNo"),
        QStringLiteral("dPPortIDate"),  QStringLiteral("dPPortVDate"), QStringLiteral("nIssuePlace"),
        QStringLiteral("vPermitNo"),    QStringLiteral("cQualified")};
    // In the same order as the 17 columns above, with the user and the stamp added at the end.
    // Birth place, telephone, passport and permit get the filler text when blank; house, street
    // and box number are kept as empty text, and ids that are missing or 0 become null.
    const QVariantList values{sqlDate(d.birthDate),
                              orNA(d.birthPlace),
                              idOrNull(d.countryId),
                              d.houseNo.trimmed(),
                              d.street.trimmed(),
                              idOrNull(d.raCountryId),
                              idOrNull(d.raCityId),
                              orNA(d.telNo),
                              d.poBoxNo.trimmed(),
                              idOrNull(d.poCountryId),
                              idOrNull(d.poCityId),
                              orNA(d.passportNo),
                              sqlDate(d.passIssue),
                              sqlDate(d.passValid),
                              idOrNull(d.issuePlace),
                              orNA(d.permitNo),
                              d.qualified ? QStringLiteral("Y") : QStringLiteral("N"),
                              userId,
                              today()};
    return saveAll(key, columns, values, training, work, userId, error);
}

bool BiodataStore::saveStaff(const BiodataKey& key, const StaffBiodata& s, const GridChanges& training,
                             const GridChanges& work, const QString& userId, DbError* error)
{
    if (m_kind != PersonKind::Staff)
        return setError(error, DbError::make(DbErrorKind::Invalid, QStringLiteral("Not a staff store.")));
    const QStringList columns{QStringLiteral("vPPortNo"),    QStringLiteral("dPPortIDate"),
                              QStringLiteral("dPPortVDate"), QStringLiteral("nIssuePlace"),
                              QStringLiteral("vPermitNo"),   QStringLiteral("nYrsExp"),
                              QStringLiteral("nAvgSize"),    QStringLiteral("nMaxSize")};
    // Blank fields are stored as null here and not as the filler text used for directors; the test
    // for a blank form below depends on that.
    const QVariantList values{textOrNull(s.passportNo),
                              sqlDate(s.passIssue),
                              sqlDate(s.passValid),
                              idOrNull(s.issuePlace),
                              textOrNull(s.permitNo),
                              figureOrNull(s.yrsExp),
                              figureOrNull(s.avgSize),
                              figureOrNull(s.maxSize),
                              userId,
                              today()};
    // Nothing typed: every field of the person's own (the stamp after them aside) is empty.
    const bool blank = std::all_of(values.cbegin(), values.cbegin() + columns.size(),
                                   [](const QVariant& v) { return v.isNull(); });
    // Only staff pass the blank flag on. The test above covers the first 8 of the 10 values,
    // because the user and the stamp are not something the user typed.
    return saveAll(key, columns, values, training, work, userId, error, blank);
}

bool BiodataStore::readStored(const BiodataKey& key) const
{
    // True only if this very person was the last one loaded and had a row then; it asks the memory
    // and not the database.
    return isRemembered(key) && m_personRead.found;
}

StoredSet BiodataStore::gridSet(BiodataGrid grid, const BiodataKey& key, const QString& words) const
{
    // The leading columns compared, then the user and the stamp gridSql() ends with.
    const int compared = 7 + int(gridTextFields(grid).size());
    // The name joins table, location, contractor, reference and serial in trimmed lower case, for
    // example "regpbtrgdtls:hq:12:r1:3", so that spelling differences in case do not make two sets
    // out of one. The count of compared columns is 9 for training (7 + 2) and 10 for work (7 + 3).
    return StoredSet{QStringLiteral("%1:%2:%3:%4:%5")
                         .arg(gridTable(grid).toLower(), key.locCode.trimmed().toLower())
                         .arg(key.ctrId)
                         .arg(key.refNo.trimmed().toLower())
                         .arg(key.sno),
                     gridSql(grid),
                     gridValues(key),
                     compared,
                     true,
                     words};
}

// Removes the person's biodata row and the rows of both grids in one transaction. All comparisons
// come before the first delete, so a conflict in any of them leaves everything in place. The
// person must have been loaded with a row; if not, NoRow is returned without touching the database
// or setting an error.
BiodataStore::DeleteOutcome BiodataStore::deletePerson(const BiodataKey& key, const SetAsRead& training,
                                                       const SetAsRead& work, DbError* error)
{
    if (!readStored(key))
        return DeleteOutcome::NoRow;
    Transaction tx(m_connection);
    if (!tx) {
        setError(error, tx.error());
        return DeleteOutcome::Failed;
    }
    // The person's row, then the rows of both grids, as the window shows them.
    if (!personStillAsRead(key, error))
        return DeleteOutcome::Failed;
    for (const auto& [grid, read] :
         {std::pair{BiodataGrid::Training, &training}, std::pair{BiodataGrid::Work, &work}}) {
        // A grid that was not read has nothing to be compared with, so its check is passed over.
        if (!read->known)
            continue;
        // The words are worked out for each checked grid before the outcome is known, which costs
        // a read of the person list each time.
        const QString words =
            personWords(key, grid == BiodataGrid::Training ? QStringLiteral("the training")
                                                           : QStringLiteral("the work experience"));
        if (!checkSetStillAsRead(m_connection, gridSet(grid, key, words), *read, error))
            return DeleteOutcome::Failed;
    }
    // The biodata row is deleted by the key it is found by; the grid rows of the reference.
    const bool director = m_kind == PersonKind::Director;
    const QString personSql =
        director
            ? QStringLiteral("DELETE FROM regPBDtls WHERE cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ?"
                             " AND npSno = ?")
            : QStringLiteral("DELETE FROM regStaffPbDtls WHERE cpLocCode = ? AND npCtrId = ? AND npSno = ?");
    const QVariantList personValues = director ? QVariantList{key.locCode, key.ctrId, key.refNo, key.sno}
                                               : QVariantList{key.locCode, key.ctrId, key.sno};
    const QVariantList rowValues{key.locCode, key.ctrId, key.refNo, key.sno};
    const QString rowFilter =
        QStringLiteral(" WHERE cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ? AND nfkShareID = ?");
    // The chain stops at the first statement that fails, and the commit comes last, so it is
    // reached only when all three deletes have run.
    if (!m_connection.exec(personSql, personValues, error) ||
        !m_connection.exec(QStringLiteral("DELETE FROM ") + tables().training + rowFilter, rowValues,
                           error) ||
        !m_connection.exec(QStringLiteral("DELETE FROM ") + tables().work + rowFilter, rowValues, error) ||
        !tx.commit(error))
        return DeleteOutcome::Failed;
    return DeleteOutcome::Deleted;
}

// The wording for a single row, as against the whole grid in deletePerson().
QString BiodataStore::gridWords(BiodataGrid grid, const BiodataKey& key) const
{
    return personWords(key, grid == BiodataGrid::Training ? QStringLiteral("a row of the training")
                                                          : QStringLiteral("a row of the work experience"));
}

bool BiodataStore::gridRowStillAsRead(BiodataGrid grid, const BiodataKey& key, qint64 rowNo,
                                      const QVariantMap& read, DbError* error) const
{
    // Without the values as read, the row is let through unchecked.
    if (read.isEmpty())
        return true;
    // The comparison works on a copy, from which names that are not plain identifiers are dropped;
    // what remains can be used as column names of the table.
    QVariantMap own = read;
    own.removeIf([](const auto& it) { return !isPlainIdentifier(it.key()); });
    // The row number leads the values because its condition leads the filter below.
    QVariantList values{rowNo};
    values += gridValues(key);
    StoredRecord record{gridTable(grid),
                        QStringLiteral("npSNo = ? AND ") + gridFilter(),
                        values,
                        QString(),
                        QStringLiteral("vfkUserId"),
                        QStringLiteral("dLast_Update_date")};
    DbError e;
    if (checkStillAsRead(m_connection, record, RowAsRead::of(own), &e))
        return true;
    // As for the person's row, the last saver and the name are looked up only once there is a
    // conflict to explain.
    if (e.kind == DbErrorKind::Conflict) {
        const QVariantMap stored = lastSave(m_connection, record);
        record.what = gridWords(grid, key);
        e = savedMeanwhile(record, true, stored);
    }
    return setError(error, e);
}

// Deletes one stored row at once, in a transaction of its own and apart from the window's save.
// The comparison with the row as read and the delete share that transaction, and the filter keeps
// the delete to the given person's rows.
bool BiodataStore::deleteGridRow(BiodataGrid grid, const BiodataKey& key, qint64 rowNo, DbError* error,
                                 const QVariantMap& read)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    if (!gridRowStillAsRead(grid, key, rowNo, read, error))
        return false;
    QVariantList values{rowNo};
    values += gridValues(key);
    if (!m_connection.exec(
            QStringLiteral("DELETE FROM %1 WHERE npSNo = ? AND %2").arg(gridTable(grid), gridFilter()),
            values, error))
        return false;
    return tx.commit(error);
}

namespace {

// Fills a pick list from a statement that selects the name first and the code second. The list is
// emptied beforehand, so after a failure it holds nothing. Codes are stored as 64-bit integers,
// the type the ids of the biodata records have.
bool readPairs(Connection& cn, const QString& sql, const QVariantList& values,
               QList<QPair<QString, QVariant>>* items, DbError* error)
{
    items->clear();
    QSqlQuery q(cn.database());
    if (!cn.exec(q, sql, values, error))
        return false;
    while (q.next())
        items->append({text(q.value(0)), q.value(1).toLongLong()});
    return true;
}

} // namespace

bool BiodataStore::listCountries(QList<QPair<QString, QVariant>>* items, DbError* error) const
{
    // The code is the second sort key, so countries of the same name keep a steady order.
    return readPairs(
        m_connection,
        QStringLiteral("SELECT CountryName, CountryCode FROM Country ORDER BY CountryName, CountryCode"), {},
        items, error);
}

bool BiodataStore::listRegions(QList<QPair<QString, QVariant>>* items, DbError* error) const
{
    // Regions without a name are left out, as they would show as blank lines in the list.
    return readPairs(
        m_connection,
        QStringLiteral("SELECT Region_Name, Region_Code FROM region WHERE Region_Name IS NOT NULL"
                       " ORDER BY Region_Name, Region_Code"),
        {}, items, error);
}

bool BiodataStore::listRegionsOf(qint64 countryId, QList<QPair<QString, QVariant>>* items,
                                 DbError* error) const
{
    // Filters by country in the statement, so a country without regions gives an empty list and
    // still returns true.
    return readPairs(m_connection,
                     QStringLiteral("SELECT Region_Name, Region_Code FROM region WHERE Country_Code = ?"
                                    " AND Region_Name IS NOT NULL ORDER BY Region_Name, Region_Code"),
                     {countryId}, items, error);
}

} // namespace vek
