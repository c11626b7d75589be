#include "ApplicationRows.h"

#include <QStringList>

namespace vek {

namespace {

const QString kLoc = QStringLiteral("cpLocCode");
const QString kCtr = QStringLiteral("npCtrId");

// Rows of one application of an applicant: location, contractor, reference and type.
ApplicationRowTable detail(const char* table, const char* ref, const char* type, const QString& ctr = kCtr)
{
    return {QString::fromLatin1(table), kLoc, ctr, QString::fromLatin1(ref), QString::fromLatin1(type), {}};
}

// Rows of an applicant's application that name no type: location, contractor and reference.
ApplicationRowTable byReference(const char* table)
{
    return {QString::fromLatin1(table), kLoc, kCtr, QStringLiteral("vfkRefNo"), {}, {}};
}

// Rows of exactly one application: location, contractor and serial.
ApplicationRowTable bySerial(const char* table, const QString& ctr = kCtr,
                             const QString& serial = QStringLiteral("npRegProcId"))
{
    return {QString::fromLatin1(table), kLoc, ctr, {}, {}, serial};
}

// Rows of a reference at the location, whatever its contractor.
ApplicationRowTable ofReference(const char* table, const char* ref)
{
    return {QString::fromLatin1(table), kLoc, {}, QString::fromLatin1(ref), {}, {}};
}

// Rows of the contractor at the location, shared by its applications there.
ApplicationRowTable byContractor(const char* table)
{
    return {QString::fromLatin1(table), kLoc, kCtr, {}, {}, {}};
}

// `t`, whose new rows a user adds are not held to a stored application, and why.
ApplicationRowTable notHeld(ApplicationRowTable t, const char* why)
{
    t.notHeld = QString::fromLatin1(why);
    return t;
}

QList<ApplicationRowTable> declare()
{
    QList<ApplicationRowTable> list;
    // The applicant details of first registration, upgrading and review.
    list << detail("regfUDtls", "vpRefNo", "nfkApplID") << detail("regTFUregBank", "vfkRefNo", "npApplTypeID")
         << detail("regTFURegShareholders", "vfkRefNo", "nApplTypeID")
         << detail("regFUBusLocDtls", "vRefNo", "nfkApplID")
         << detail("regFUFinStatus", "vfkRefNo", "nfkApplId")
         << detail("regFUFAssets", "vfkRefNo", "nfkApplID")
         << detail("regFUOffNService", "vfkRefNo", "nfkApplId")
         << detail("regFUStaff", "vfkRefNo", "nfkApplID")
         << detail("regFUEquip", "vfkRefNo", "nfkApplId", QStringLiteral("npctrid"))
         << detail("regFUReferees", "vfkRefNo", "nfkApplId", QStringLiteral("npCtrID"))
         << detail("regFUSemDtls", "vfkRefNo", "nfkApplId") << detail("regFUFirmexp", "vpRefNo", "nfkApplId")
         << detail("regFUBankDtls", "vfkRefNo", "nfkApplID");
    // The temporary registration's file: the project and what belongs to it by the application,
    // the profile and the firm's experience by the contractor.
    list << bySerial("regTempregCtrprj") << bySerial("regTempregOthPrjcont") << bySerial("regTempregStaffreq")
         << bySerial("regTempregEqpdet", QStringLiteral("npctrid")) << byContractor("regTempregprofile")
         << byContractor("regTempregFirmexp");
    // The biodata of the directors, partners and shareholders, and of the key staff.
    list << byReference("regPBDtls") << byReference("regPBTrgDtls") << byReference("regPBWorkexp")
         << byReference("regStaffPbDtls") << byReference("regStaffTrgDet") << byReference("regStaffWrkExp");
    // The inspection.
    list << byReference("regAppInspection") << byReference("regFUProjInsp") << byReference("regAEIWrkLoc");
    // The checklists, the paper file's movements and the meetings' decisions (each location decides
    // its own applications in its own meeting).
    list << bySerial("regAppChkLstDtls") << ofReference("regAppChkLstDtlsAfterInsp", "vfkRefNo")
         << notHeld(ofReference("regFileMvmtDtls", "vRefNo"),
                    "a movement is held by a rule of its own: filed only under a reference an application "
                    "at its location carries, once a rename of that file has ended")
         << bySerial("regMBMeetDtls", QStringLiteral("nCtrId"), QStringLiteral("nRegProcID"));
    // The register of the contractor, and what is kept of the contractor at any location.
    list << notHeld(byContractor("regContractors"), "a contractor's register: no user adds a row of it")
         << notHeld(byContractor("regCtrStatuses"),
                    "a contractor's status events, of his register or his temporary registration, not of one "
                    "application: a new one is held by a rule of its own, to a number a register row or a "
                    "temporary registration of its location and contractor carries")
         << notHeld(ApplicationRowTable{QStringLiteral("rndarfWkopp"), {}, kCtr, {}, {}, {}},
                    "kept of a contractor at any location: no user adds a row of it");
    return list;
}

QList<NotApplicationTable> declareNot()
{
    const QString view = QStringLiteral("a view: shows the rows of the tables above");
    return {
        {QStringLiteral("regProcessing"), QStringLiteral("the applications themselves")},
        {QStringLiteral("regAppStatuses"),
         QStringLiteral("the status history: the received status goes with the application, any later "
                        "status refuses its delete")},
        {QStringLiteral("tRegSamp"),
         QStringLiteral("a report's work table of the connection, filled from the applications for one run")},
        {QStringLiteral("vApplicationSub"), view},
        {QStringLiteral("vApplSub"), view},
        {QStringLiteral("vTempRegCtr"), view},
        {QStringLiteral("vStaffSubDet"), view},
        {QStringLiteral("vMultiApplication"), view},
    };
}

// "t.x = app.y" for each tie column the table has; `other` names the compared application.
QStringList ties(const ApplicationRowTable& t, const QString& other)
{
    QStringList out;
    const QList<std::pair<QString, QString>> columns{{t.locColumn, QStringLiteral("cpLocCode")},
                                                     {t.ctrColumn, QStringLiteral("npCtrId")},
                                                     {t.refColumn, QStringLiteral("vCtrRefNo")},
                                                     {t.typeColumn, QStringLiteral("npApplTypeId")},
                                                     {t.serialColumn, QStringLiteral("npRegProcId")}};
    for (const auto& [column, applicationColumn] : columns)
        if (!column.isEmpty())
            out << QStringLiteral("t.%1 = %2.%3").arg(column, other, applicationColumn);
    return out;
}

} // namespace

const QList<ApplicationRowTable>& ApplicationRows::all()
{
    static const QList<ApplicationRowTable> list = declare();
    return list;
}

const QList<NotApplicationTable>& ApplicationRows::notApplication()
{
    static const QList<NotApplicationTable> list = declareNot();
    return list;
}

const ApplicationRowTable* ApplicationRows::find(const QString& table)
{
    for (const ApplicationRowTable& t : all())
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString ApplicationRows::orphanedRowsSql()
{
    static const QString sql = [] {
        QStringList parts;
        for (const ApplicationRowTable& t : all())
            parts << QStringLiteral("SELECT 1 FROM app JOIN %1 t ON %2 WHERE NOT EXISTS (SELECT 1 FROM "
                                    "regProcessing o WHERE %3 AND o.npCtrId = app.npCtrId AND "
                                    "o.npRegProcId < app.npRegProcId)")
                         .arg(t.table, ties(t, QStringLiteral("app")).join(QStringLiteral(" AND ")),
                              ties(t, QStringLiteral("o")).join(QStringLiteral(" AND ")));
        return QStringLiteral(
                   "WITH app AS (SELECT cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId "
                   "FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?) ") +
               parts.join(QStringLiteral(" UNION ALL "));
    }();
    return sql;
}

QVariantList ApplicationRows::valuesOf(const QString& locCode, qint64 ctrId, qint64 serial)
{
    return {locCode, ctrId, serial};
}

} // namespace vek
