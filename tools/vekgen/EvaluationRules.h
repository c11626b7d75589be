#pragma once

#include "platform/db/Connection.h"

namespace vek {

// The contractor classes of a generated database: 1 to 7.
inline constexpr int kContractorClasses = 7;

// The criteria items the generated safety gear and office space are found under, and the
// equipment type of the safety-gear rows (the others are plant).
inline constexpr qint64 kHelmetsItem = 1021;
inline constexpr qint64 kOfficeSpaceItem = 1031;
inline const QString kSafetyGearType = QStringLiteral("Safety helmets");

// The criteria items of the generated rules' weight sets (positions, plant, safety gear, office),
// where they are missing: written before the applications, whose findings name them.
bool writeEvaluationItems(Connection& connection, const QString& locCode, DbError* error);

// The rule tables of the evaluation that the board keeps outside the program, for a generated
// database: the scored groups' marks and distribution rows (all classes and class 7), the items of
// the key-staff, plant, safety-gear and office groups, three experience conditions, and for every
// main type, class and scored group one weight set with its items, bands and qualification values;
// the financial and experience requirements of every main type and class. The generated staff,
// equipment, safety gear and office space get their items (and positions, registrations, ages and
// the sizes found) so the scorers find them: an application fully staffed and equipped passes
// from class 5 on, the others fail for what they lack. Written only where regCritDist is empty;
// one transaction.
bool writeEvaluationRules(Connection& connection, const QString& locCode, DbError* error);

} // namespace vek
