/*
 * Keeps one declared list of database columns that hold, or could be mistaken for, an
 * application's reference number, and derives from it what a rename must write. Each entry gives a
 * role, which decides whether a rename touches the column, and a tie, which says which key columns
 * link a row to its application. declare() builds the list once, all() hands it out, and
 * renamed(), carried() and find() select from it. updateSql() turns the tie of an entry into the
 * UPDATE statement for it. A new column is added in declare(), where its position also sets its
 * place in the rename.
 */
#include "ReferenceColumns.h"

namespace vek {

namespace {

// The usual case: the row is tied by location and contractor, without a serial. The contractor
// column is npCtrId unless another name is given.
ReferenceColumn renamedColumn(const QString& table, const QString& column, const QString& ctrColumn = {})
{
    return {table,
            column,
            ReferenceRole::Renamed,
            RowTie::LocationAndContractor,
            QStringLiteral("cpLocCode"),
            ctrColumn.isEmpty() ? QStringLiteral("npCtrId") : ctrColumn,
            {},
            {}};
}

// For tables whose rows are matched by reference and location alone. The contractor column stays
// empty, and updateSql() leaves that condition out for this tie.
ReferenceColumn locationOnly(const QString& table, const QString& column,
                             ReferenceRole role = ReferenceRole::Renamed)
{
    return {table, column, role, RowTie::LocationOnly, QStringLiteral("cpLocCode"), {}, {}, {}};
}

// Records that a column was considered and why a rename leaves it alone. The tie is only a filler
// and the key columns are empty, so such an entry must not be given to updateSql().
ReferenceColumn notReference(const QString& table, const QString& column, const QString& reason)
{
    return {table, column, ReferenceRole::NotReference, RowTie::LocationAndContractor, {}, {}, {}, reason};
}

// The order of the entries matters: renamed() and carried() keep it, so a caller that walks their
// result writes the tables in this order.
QList<ReferenceColumn> declare()
{
    QList<ReferenceColumn> list;
    // The applicant details, the inspection, the biodata and the intake statuses, in the order
    // a rename writes them.
    list << renamedColumn(QStringLiteral("regTFUregBank"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regfUDtls"), QStringLiteral("vpRefNo"))
         << renamedColumn(QStringLiteral("regTFURegShareholders"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUBusLocDtls"), QStringLiteral("vRefNo"))
         << renamedColumn(QStringLiteral("regFUFAssets"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUStaff"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUEquip"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUFinStatus"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUFirmexp"), QStringLiteral("vpRefNo"))
         << renamedColumn(QStringLiteral("regFUProjInsp"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUOffNService"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUReferees"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUSemDtls"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regStaffPbDtls"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regStaffTrgDet"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regStaffWrkExp"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regPBDtls"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regPBTrgDtls"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regPBWorkexp"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regAppInspection"), QStringLiteral("vfkRefNo"));
    // Status rows are tied by serial as well, because a contractor can have more than one
    // application at a location and each has statuses of its own. Contractor 5 with serials 1 and
    // 2, for example: renaming serial 1 leaves the rows of serial 2 untouched.
    list << ReferenceColumn{QStringLiteral("regAppStatuses"), QStringLiteral("vDocRefNo"),
                            ReferenceRole::Renamed,           RowTie::LocationContractorAndSerial,
                            QStringLiteral("cpLocCode"),      QStringLiteral("npCtrId"),
                            QStringLiteral("npRegProcId"),    {}};
    // Rows that belong to the application as much as the ones above: the inspection's office
    // location, the answers of the after-inspection checklist and the bank details.
    list << renamedColumn(QStringLiteral("regAEIWrkLoc"), QStringLiteral("vfkRefNo"))
         << locationOnly(QStringLiteral("regAppChkLstDtlsAfterInsp"), QStringLiteral("vfkRefNo"))
         << renamedColumn(QStringLiteral("regFUBankDtls"), QStringLiteral("vfkRefNo"));
    // The file's movements follow the application's reference in the statement that renames it,
    // by the database's trigger; on a server no user but the supervisors may write them.
    list << locationOnly(QStringLiteral("regFileMvmtDtls"), QStringLiteral("vRefNo"), ReferenceRole::Follows);

    // The application's own row has a role of its own, so neither renamed() nor carried() returns
    // it; the code that renames has to write it separately.
    list << ReferenceColumn{QStringLiteral("regProcessing"), QStringLiteral("vCtrRefNo"),
                            ReferenceRole::Application,      RowTie::LocationContractorAndSerial,
                            QStringLiteral("cpLocCode"),     QStringLiteral("npCtrId"),
                            QStringLiteral("npRegProcId"),   {}};
    // These columns hold the contractor's registration number. They are declared so that find()
    // knows them, but their role keeps them out of the lists a rename works through.
    list << ReferenceColumn{QStringLiteral("regContractors"),
                            QStringLiteral("vpRegNoId"),
                            ReferenceRole::RegistrationNumber,
                            RowTie::LocationAndContractor,
                            QStringLiteral("cpLocCode"),
                            QStringLiteral("npCtrId"),
                            {},
                            {}}
         << ReferenceColumn{QStringLiteral("regCtrStatuses"),
                            QStringLiteral("vpRegNoId"),
                            ReferenceRole::RegistrationNumber,
                            RowTie::LocationAndContractor,
                            QStringLiteral("cpLocCode"),
                            QStringLiteral("npCtrId"),
                            {},
                            {}};

    // The same column name can mean different things: vDocRefNo is renamed in regAppStatuses but
    // not in regCtrStatuses. That is why entries are told apart by table and column together.
    list << notReference(
                QStringLiteral("regCtrStatuses"), QStringLiteral("vDocRefNo"),
                QStringLiteral("the number of the document behind a status event (a letter, an order)"))
         << notReference(QStringLiteral("regFUReferees"), QStringLiteral("vRefRegNo"),
                         QStringLiteral("the referee's own registration number"))
         << notReference(QStringLiteral("regFUReferees"), QStringLiteral("vRefName"),
                         QStringLiteral("the referee's name"))
         << notReference(QStringLiteral("regFUReferees"), QStringLiteral("vRefAdd"),
                         QStringLiteral("the referee's address"))
         << notReference(QStringLiteral("regFUStaff"), QStringLiteral("vProfRegNo"),
                         QStringLiteral("a staff member's professional registration number"))
         << notReference(QStringLiteral("regFUEquip"), QStringLiteral("vEqpregNo"),
                         QStringLiteral("an item of equipment's registration number"))
         << notReference(QStringLiteral("regTempregEqpdet"), QStringLiteral("vEqpregNo"),
                         QStringLiteral("an item of equipment's registration number"))
         << notReference(QStringLiteral("regTempregOthPrjcont"), QStringLiteral("vCtrRegNo"),
                         QStringLiteral("the registration number of another project's contractor"))
         << notReference(QStringLiteral("tblControlId"), QStringLiteral("vPreFixVal"),
                         QStringLiteral("the prefix a reference-number definition gives new numbers"));
    // Views store nothing: they show the columns of the tables above.
    const QString view = QStringLiteral("a view: shows the column of its table, which is declared above");
    // Listed so that a lookup finds them declared; renaming the row of the underlying table
    // already changes what the view shows.
    list << notReference(QStringLiteral("vApplicationSub"), QStringLiteral("vCtrRefNo"), view)
         << notReference(QStringLiteral("vApplSub"), QStringLiteral("vCtrRefNo"), view)
         << notReference(QStringLiteral("vTempRegCtr"), QStringLiteral("vCtrRefNo"), view)
         << notReference(QStringLiteral("vStaffSubDet"), QStringLiteral("vfkRefNo"), view)
         << notReference(QStringLiteral("vMultiApplication"), QStringLiteral("RefNo"), view)
         << notReference(QStringLiteral("vMultiApplication"), QStringLiteral("RegNo"), view);
    return list;
}

} // namespace

const QList<ReferenceColumn>& ReferenceColumns::all()
{
    // Built at the first call and kept until the program ends. It is never changed afterwards, so
    // the pointers find() returns into it stay valid.
    static const QList<ReferenceColumn> list = declare();
    return list;
}

// Returns copies in the order of declaration, limited to the columns a rename must update with
// statements of its own. Columns that follow through the trigger are left out, since writing them
// here would do the trigger's work a second time.
QList<ReferenceColumn> ReferenceColumns::renamed()
{
    QList<ReferenceColumn> out;
    for (const ReferenceColumn& c : all())
        if (c.role == ReferenceRole::Renamed)
            out << c;
    return out;
}

// Answers a wider question than renamed(): which columns hold the new number once a rename is
// done, whoever wrote them. The following columns come after all the renamed ones, whatever their
// place in the declaration.
QList<ReferenceColumn> ReferenceColumns::carried()
{
    QList<ReferenceColumn> out = renamed();
    for (const ReferenceColumn& c : all())
        if (c.role == ReferenceRole::Follows)
            out << c;
    return out;
}

// Both names must match, as one table can have several entries: regFUReferees has vfkRefNo, which
// is renamed, and vRefRegNo, which is not. Case is ignored, so "REGFUSTAFF" with "VFKREFNO" finds
// its entry. Null means the column is not declared, which differs from an entry with the role
// NotReference.
const ReferenceColumn* ReferenceColumns::find(const QString& table, const QString& column)
{
    for (const ReferenceColumn& c : all())
        if (c.table.compare(table, Qt::CaseInsensitive) == 0 &&
            c.column.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Work tables are told by the start of their name in any case: "TmpList" is one, while
// "regTempregEqpdet" is not, because "temp" stands inside the name and the prefix is "tmp".
bool ReferenceColumns::isWorkTable(const QString& table)
{
    const QString t = table.toLower();
    return t.startsWith(QLatin1String("tmp")) || t.startsWith(QLatin1String("vek_")) ||
           t.startsWith(QLatin1String("sqlite_"));
}

// The values must be bound in the order of the question marks: the new reference, any values of
// extraSet, the old reference, the location, then contractor and serial where the tie has them.
// For regAppStatuses the result is "UPDATE regAppStatuses SET vDocRefNo = ? WHERE vDocRefNo = ?
// AND cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?".
QString ReferenceColumns::updateSql(const ReferenceColumn& column, const QString& extraSet)
{
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ?").arg(column.table, column.column);
    // extraSet goes into the statement as it stands, so it must be valid SQL of the form "column =
    // value" without a leading comma.
    if (!extraSet.isEmpty())
        sql += QStringLiteral(", ") + extraSet;
    sql += QStringLiteral(" WHERE %1 = ? AND %2 = ?").arg(column.column, column.locColumn);
    // With a tie by location only, the statement reaches every row of that location with the old
    // reference, whichever contractor it concerns. The caller must then bind one value less.
    if (column.tie != RowTie::LocationOnly)
        sql += QStringLiteral(" AND %1 = ?").arg(column.ctrColumn);
    // The serial comes on top of the contractor condition above and does not replace it, so this
    // tie binds the most values: five without extraSet.
    if (column.tie == RowTie::LocationContractorAndSerial)
        sql += QStringLiteral(" AND %1 = ?").arg(column.serialColumn);
    return sql;
}

} // namespace vek
