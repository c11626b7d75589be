#pragma once

#include "applicant/ApplicantDetailsStore.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <optional>

namespace vek {

// What the registered-contractor details window shows of the application found: its header and the
// register row that matches it.
struct RegisteredHeader
{
    ApplicationHeader application;
    QString regNo; // empty when no register row matches
    QDate dateOfReg;
};

// The reads of the registered-contractor details window: its pick list and its search. The
// application's detail rows are read and written by ApplicantDetailsStore. No widgets; errors come
// back through DbError.
class RegisteredDetailsStore
{
public:
    explicit RegisteredDetailsStore(Connection& connection) : m_cn(connection) {}

    // The pick list, one bound value (the location): reference and name of every application at the
    // location that has an approved class, is of a type other than 13 and whose contractor has an
    // active register row of the application's main type; one line per reference and name (a
    // missing name empty), by name, main type and reference.
    static QString pickListQuery();

    // The search: the application of `refNo` (trimmed, any case) at `locCode` of a type other than
    // 13, the lowest serial winning, bound with that row's own contractor; then its header.
    std::optional<RegisteredHeader> search(const QString& refNo, const QString& locCode,
                                           DbError* error = nullptr) const;

    // The header of the application `key` names: descriptions by outer joins (a missing one empty),
    // and the register row of the application's contractor, name, main type and approved class
    // (and sub-type when the application has one), the lowest registration number winning.
    // Nullopt when the application is gone.
    std::optional<RegisteredHeader> header(const AppDetailKey& key, DbError* error = nullptr) const;

private:
    Connection& m_cn;
};

} // namespace vek
