#pragma once

#include <QString>

// Password hashing of the access-control component: Argon2id (libsodium). A hash string carries
// its own salt and cost, so hashes made at different costs verify alike.
namespace vek::access {

enum class HashCost
{
    Interactive, // the cost the program uses
    Minimal,     // the least cost the algorithm allows: for tests only
};

void setHashCost(HashCost cost);
HashCost hashCost();

// An Argon2id hash string of the password, with a fresh random salt. Empty when the machine has
// not enough memory for the hash.
QString hashPassword(const QString& password);

// True when `password` matches `hash`. Takes the same time for a malformed hash.
bool verifyPassword(const QString& hash, const QString& password);

// Does the work of one verification against a hash of no user, so that an unknown user id takes
// as long to refuse as a wrong password.
void verifyNothing(const QString& password);

// Makes the hash of no user for the current cost now, so that the first check of an unknown user
// does not pay for making it. A sign-in calls this before it asks for the password.
void prepareDummyHash();
// True when the hash of no user for the current cost has been made.
bool dummyHashReady();
// Forgets the hashes of no user, so that a test sees a first sign-in again.
void forgetDummyHashes();

// True when the hash was made at another cost than the current one.
bool needsRehash(const QString& hash);

} // namespace vek::access
