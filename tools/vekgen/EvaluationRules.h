#pragma once

#include "platform/db/Connection.h"

namespace vek {

// The contractor classes of a generated database: 1 to 7.
inline constexpr int kContractorClasses = 7;

// The rule tables of the evaluation that the board keeps outside the program, for a generated
// database: the scored groups' marks and distribution rows (all classes and class 7), the items of
// the key-staff, plant, safety-gear and office groups, three experience conditions, and for every
// main type, class and scored group one weight set with its items, bands and qualification values;
// the financial and experience requirements of every main type and class. The generated staff and
// equipment get positions, items, registrations and ages so the scorers find them. Written only
// where regCritDist is empty; one transaction.
bool writeEvaluationRules(Connection& connection, const QString& locCode, DbError* error);

} // namespace vek
