/*
 * Turns the qualification and experience rows of an application's staff into one block of text per
 * person and stores the blocks in a work table for printing. The database function reads the rows
 * in a fixed order, hands them to the text builder and inserts what comes back. The builder starts
 * a new person whenever the staff serial changes, so it depends on the rows of one person standing
 * together, which the query's sort provides.
 */
#include "StaffDetailText.h"

#include "platform/db/SqlValues.h"

#include <QSqlQuery>

namespace vek {

namespace {

const QString kIndent(10, QLatin1Char(' '));

// Strips blanks only, unlike QString::trimmed, so the line breaks at the end of a text stay. This
// takes the indent off the first qualification and leaves that of the later ones.
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// An empty string counts as not recorded, the same as a database null.
bool hasValue(const QVariant& v)
{
    return !v.isNull() && !v.toString().isEmpty();
}

QString year(const QDate& date)
{
    return date.isValid() ? QString::number(date.year()) : QString();
}

} // namespace

QList<StaffDetail> BuildStaffDetailText(const QList<StaffDetailRow>& rows)
{
    QList<StaffDetail> out;
    // q collects the qualifications and e the experience of the current person; flush joins them
    // and empties both for the next one.
    QString q, e;
    auto flush = [&](const StaffDetailRow& who) {
        StaffDetail d;
        d.staffSno = who.staffSno;
        d.name = who.name.trimmed();
        d.text = trimBlanks(q);
        const QString et = trimBlanks(e);
        // With experience to show, a break always comes first. After a qualification that ended in
        // a break of its own this gives an empty line between the two parts.
        if (!et.isEmpty())
            d.text += kStaffTextBreak + et;
        out.append(d);
        q.clear();
        e.clear();
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StaffDetailRow& r = rows.at(i);
        if (r.kind == 1 && hasValue(r.certAward)) {
            q += kIndent + r.certAward.toString();
            if (hasValue(r.instName))
                q += QStringLiteral(", ") + r.instName.toString().trimmed();
            if (r.completed.isValid())
                q += QStringLiteral(", ") + year(r.completed) + kStaffTextBreak;
        } else if (r.kind == 2) {
            const QString position = r.position.toString();
            const QString employer = r.employer.toString();
            if (r.expStatus.trimmed() == QLatin1String("N")) {
                // Assigned, not appended: the short form replaces experience gathered so far for
                // this person.
                e = QStringLiteral("-   ") + position + kStaffTextBreak + QStringLiteral("-   ") + employer;
            } else {
                if (e.isEmpty())
                    e = QStringLiteral("Working Experience ");
                // Years 2001 and 2005 give "2001 - 2005 : position, employer"; without an end date
                // the second year is left empty.
                e += kStaffTextBreak + kIndent + year(r.from) + QStringLiteral(" - ") + year(r.to) +
                     QStringLiteral(" : ") + position.trimmed() + QStringLiteral(", ") + employer.trimmed();
            }
        }
        // The person is complete at the last row or when the next row has another serial. The name
        // is not compared.
        if (i + 1 == rows.size() || rows.at(i + 1).staffSno != r.staffSno)
            flush(r);
    }
    return out;
}

bool writeStaffDetails(Connection& connection, qint64 ctrId, const QString& refNo, DbError* error)
{
    if (!connection.useWorkTables(error) ||
        !connection.exec(QStringLiteral("DELETE FROM tmpStaffDetPRN"), {}, error))
        return false;
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    // Name and serial keep a person's rows together, then npSno, read below as the kind, puts
    // qualifications before experience. The CASE terms sort missing dates first whatever the
    // server's own order of nulls.
    if (!connection.exec(
            q,
            QStringLiteral("SELECT nStaffSno, Name, npSno, vCertAward, vInstName, dToDate, cWkExpStatus,"
                           " vPosition, vEmployer, ExpFmDt, ExpToDate FROM vStaffSubDet WHERE vfkRefNo = ?"
                           " ORDER BY Name, nStaffSno, npSno, CASE WHEN dToDate IS NULL THEN 0 ELSE 1 END,"
                           " dToDate, CASE WHEN ExpFmDt IS NULL THEN 0 ELSE 1 END, ExpFmDt,"
                           " CASE WHEN ExpToDate IS NULL THEN 0 ELSE 1 END, ExpToDate, nRowSno"),
            {refNo.trimmed()}, error))
        return false;
    QList<StaffDetailRow> rows;
    while (q.next()) {
        StaffDetailRow r;
        r.staffSno = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.kind = q.value(2).toInt();
        r.certAward = q.value(3);
        r.instName = q.value(4);
        r.completed = toDate(q.value(5));
        r.expStatus = q.value(6).toString();
        r.position = q.value(7);
        r.employer = q.value(8);
        r.from = toDate(q.value(9));
        r.to = toDate(q.value(10));
        rows.append(r);
    }
    // All rows are read before the first insert, and the first insert that fails ends the run.
    for (const StaffDetail& d : BuildStaffDetailText(rows))
        if (!connection.execKept(
                QStringLiteral("INSERT INTO tmpStaffDetPRN (nfkCtrID, vfkCtrRefNo, vfkStaffName,"
                               " vDet, nStaffSno) VALUES (?, ?, ?, ?, ?)"),
                {ctrId, refNo.trimmed(), d.name, d.text, d.staffSno}, error))
            return false;
    return true;
}

} // namespace vek
