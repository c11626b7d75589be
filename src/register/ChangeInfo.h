#pragma once

#include "RenameReferenceNo.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace vek {

namespace changeinfo {
inline const QString kCaption = QStringLiteral("Change of Contractors Basic Info.");
inline const QString kTitle = QStringLiteral("VEK Registration System");
inline const QString kNoData = QStringLiteral("No Data found");
inline const QString kListCaption = QStringLiteral("Select the Contractor");
inline const QString kNotFound = QStringLiteral("Reference number not Found.");
inline const QString kNameBlank = QStringLiteral("Contractor Name Cannot be blank");
inline const QString kRegNoBlank = QStringLiteral("Contractor Registration number Cannot be blank");
inline const QString kFutureDate = QStringLiteral("Date of Approval Cannot be greater than today");
inline const QString kNoCategory = QStringLiteral("Choose the Contractor Category");
inline const QString kNoClassApplied = QStringLiteral("Choose the Class applied for");
inline const QString kNoClassApproved = QStringLiteral("Choose the approved Class");
inline const QString kConfirm = QStringLiteral("Do u really want to save the changes ? ");
// The question of a save that gives the application another reference number.
inline QString confirmRename(const QString& oldRef, const QString& newRef)
{
    return kConfirm + QStringLiteral("\n\nThe reference number %1 becomes %2.").arg(oldRef, newRef);
}
inline const QString kChanged = QStringLiteral("Data Successfully changed");
inline const QString kNotRegisteredNo = QStringLiteral("-");
// The search finds applications of several applicants under one reference: %1 the reference, %2 the
// applicants ("name at location", one after the other).
inline QString sharedReference(const QString& refNo, const QStringList& applicants)
{
    return QStringLiteral("The reference number %1 names the applications of several applicants (%2): this "
                          "window cannot tell which of them to change, and changes none of them.")
        .arg(refNo, applicants.join(QStringLiteral("; ")));
}
} // namespace changeinfo

// What the search of a reference loads: the application it binds and its basic information,
// from the register when the application's contractor is registered.
struct LoadedBasicInfo
{
    AppDetailKey app;
    RenamePath path = RenamePath::Full;
    bool registered = false;
    QString name;
    QString regNo; // "-" when not registered
    QDate approvalDate;
    qint64 classApplied = 0;
    qint64 classApproved = 0;
    qint64 category = 0;
    // The application row and, when registered, the register row as the search read them (every
    // column a save writes), and the firm profile's categories.
    RowAsRead appRead;
    RowAsRead registerRead;
    SetAsRead profileRead;
};

// The reads of the change-of-basic-information window.
class ChangeInfoStore
{
public:
    explicit ChangeInfoStore(Connection& connection) : m_connection(connection) {}

    // The pick list: the reference and name of every application whose reference is the document
    // of no status-30 row (every location).
    static QString listSql();

    // The reference typed (`typed`, as a clerk reads it: KeyRule.h) found by its key. When none is found
    // and it is no key a clerk reads, `refusal` says why and where.
    // The registered query (the register row of the application's contractor whose class is the
    // approved class and whose type is the main type), else the not-registered one; among several
    // applications of one applicant under the reference (an upgrading or a review carries its
    // registration number), the first by the application's key. Nullopt when neither finds the
    // reference (or on an error, which `error` then holds), and when applications of several
    // applicants (contractors, or locations) carry it: `refusal` then says so, and which they are.
    std::optional<LoadedBasicInfo> search(const QString& typed, DbError* error = nullptr,
                                          QString* refusal = nullptr) const;
    // The application `app` (location, contractor, serial) as stored now, read as search() reads
    // it, under the reference it carries now (another user may have renamed it). Nullopt when it
    // is no longer stored (or on an error, which `error` then holds).
    std::optional<LoadedBasicInfo> reread(const AppDetailKey& app, DbError* error = nullptr) const;

private:
    // search(), of the one application `only` when given.
    std::optional<LoadedBasicInfo> load(const QString& refNo, const AppDetailKey* only, DbError* error) const;
    // The condition that `column` carries the reference of the next bound value, as a clerk reads
    // references (by their keys).
    QString referenceIs(const QString& column) const;
    // The applicants whose applications carry `refNo`, each once ("name at location"), by location and
    // contractor.
    std::optional<QStringList> applicantsOf(const QString& refNo, DbError* error) const;

    Connection& m_connection;
};

// The checks before a save, in the order the window runs them: the message and the name of the
// control to focus, or nothing when the information may be saved.
struct BasicInfoCheck
{
    QString message;
    QString control;
};
struct BasicInfoInput
{
    QString name;
    QString regNo;
    bool registered = false;
    QDate approvalDate;
    QDate today;
    qint64 category = 0;
    qint64 classApplied = 0;
    qint64 classApproved = 0;
};
std::optional<BasicInfoCheck> checkBasicInfo(const BasicInfoInput& input);

} // namespace vek
