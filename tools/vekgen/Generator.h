#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QPair>
#include <QSet>
#include <QVector>
#include <functional>

namespace vek {

// Fills a migrated, empty registration database with realistic, consistent data: the code tables
// the data needs, registered contractors, and applications with their status histories and
// detail rows. Rows are inserted through prepared statements, one transaction per batch.
struct GeneratorOptions
{
    int contractors = 2000;
    int applications = 100000;
    int batchSize = 5000;
    QString location = QStringLiteral("HQ");
    QString userId = QStringLiteral("vekgen");
    quint32 seed = 20261212;
};

struct GeneratorCounts
{
    qint64 contractors = 0;
    qint64 applications = 0;
    qint64 statuses = 0;
    qint64 profiles = 0;
    qint64 tempProfiles = 0; // company profiles of foreign contractors' temporary registrations
    qint64 staff = 0;
    qint64 equipment = 0;
    qint64 shareholders = 0;
    qint64 otherDetails = 0;  // bankers, places, turnover, assets, office, referees, seminars, projects
    qint64 registrations = 0; // regContractors rows, second registrations included
    qint64 statusEvents = 0;  // suspensions, reinstatements and deletions of contractors
    qint64 checklist = 0;     // checklist answers
    qint64 movements = 0;     // file movements
    qint64 meetings = 0;      // management and board meeting rows
    qint64 opportunities = 0; // work opportunities
};

class Generator
{
public:
    Generator(Connection& connection, GeneratorOptions options);

    // Reports progress after each batch (applications written so far).
    void setProgress(std::function<void(qint64)> progress) { m_progress = std::move(progress); }

    // Refuses a database that already holds applications: the generator never mixes its rows
    // with real ones.
    bool run(GeneratorCounts* counts, DbError* error);

    // Gives the newest `count` contractors at `location` whose foreign temporary registration has
    // no company profile one, shaped as run() writes them (with the codes they name): for a
    // database generated before the generator wrote those profiles. The profiles written go to
    // `written`.
    static bool addTempProfiles(Connection& connection, const QString& location, const QString& userId,
                                int count, int* written, DbError* error);

private:
    bool writeCodes(DbError* error);
    // The tables other systems keep (currencies, requirement factors), where they are empty.
    bool writeOutsideTables(DbError* error);
    // Regions, document kinds and employees, where they are empty; the countries and the head
    // office's region that the temporary registrations' profiles name, where they are missing.
    bool writeReportCodes(DbError* error);
    // The reference number definitions of every main type, the checklist of documents every
    // application answers (its group, items and one definition per application type and category,
    // every item asked of every class) and the items checked after an inspection, where missing.
    bool writeIntakeCodes(DbError* error);
    bool writeContractors(GeneratorCounts* counts, DbError* error);
    // Per contractor: a second registration for some (inactive for some of those), status events
    // and work opportunities.
    bool writeContractorEvents(GeneratorCounts* counts, DbError* error);
    // The meetings the meeting rows name, once each.
    bool writeMeetings(DbError* error);
    bool writeApplications(GeneratorCounts* counts, DbError* error);
    // Index names and their definitions, as the database reports them.
    bool dropSecondaryIndexes(QList<QPair<QString, QString>>* indexes, DbError* error);
    bool recreateIndexes(const QList<QPair<QString, QString>>& indexes, DbError* error);
    bool analyzeOwnTables(DbError* error);

    Connection& m_cn;
    GeneratorOptions m_options;
    std::function<void(qint64)> m_progress;
    QVector<QString> m_regNos;            // each contractor's registration number, by id
    QVector<QString> m_names;             // each registered contractor's name, by id
    QSet<QPair<QDate, QChar>> m_meetings; // the meetings the meeting rows name
};

} // namespace vek
