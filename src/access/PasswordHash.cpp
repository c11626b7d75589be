/*
 * Hashes and checks passwords with libsodium at a process-wide cost, and gives unknown users a
 * check that does the same work. The cost picks the limits for new hashes, the limits a rehash
 * check compares with, and which dummy hash is used. Functions that call the library first pass
 * through a one-time start-up, directly or through a function they call.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <mutex>
#include <sodium.h>

namespace vek::access {

namespace {

HashCost g_cost = HashCost::Interactive;

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            qFatal("The password library cannot start");
    });
}

unsigned long long opsLimit()
{
    return g_cost == HashCost::Minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

size_t memLimit()
{
    return g_cost == HashCost::Minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

// The password's bytes, wiped when they go.
class Secret
{
public:
    explicit Secret(const QString& text) : m_bytes(text.toUtf8()) {}
    // Non-const data() detaches from a shared buffer and would wipe only the new copy; with
    // copying deleted below, the buffer stays this object's own.
    ~Secret() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

void setHashCost(HashCost cost)
{
    g_cost = cost;
}

HashCost hashCost()
{
    return g_cost;
}

QString hashPassword(const QString& password)
{
    initialise();
    const Secret secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), opsLimit(), memLimit()) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password)
{
    initialise();
    const QByteArray stored = hash.toLatin1();
    const Secret secret(password);
    // The longest text that fits leaves one byte of crypto_pwhash_STRBYTES for the terminating
    // zero. Anything else is refused after a dummy check, so the quick exit does not show in the
    // time taken.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES) {
        verifyNothing(password);
        return false;
    }
    return crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size()) == 0;
}

namespace {

// One hash of no user per cost: verifying against it costs what a real check costs.
QString& dummyHash()
{
    static QString interactive;
    static QString minimal;
    return g_cost == HashCost::Minimal ? minimal : interactive;
}

} // namespace

void prepareDummyHash()
{
    initialise();
    QString& dummy = dummyHash();
    // A failed hashPassword leaves the string empty, so the next call tries again.
    if (!dummy.isEmpty())
        return;
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    dummy = hashPassword(
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex()));
}

bool dummyHashReady()
{
    return !dummyHash().isEmpty();
}

void forgetDummyHashes()
{
    const HashCost cost = g_cost;
    // dummyHash() chooses its string by g_cost, so the cost is switched to reach both and then put
    // back.
    for (const HashCost c : {HashCost::Interactive, HashCost::Minimal}) {
        g_cost = c;
        dummyHash().clear();
    }
    g_cost = cost;
}

void verifyNothing(const QString& password)
{
    prepareDummyHash();
    const QByteArray stored = dummyHash().toLatin1();
    const Secret secret(password);
    const int ignored = crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size());
    Q_UNUSED(ignored);
}

bool needsRehash(const QString& hash)
{
    initialise();
    const QByteArray stored = hash.toLatin1();
    // Nonzero includes -1, libsodium's answer for a string it cannot parse, so a malformed hash
    // also counts as needing a rehash.
    return crypto_pwhash_str_needs_rehash(stored.constData(), opsLimit(), memLimit()) != 0;
}

} // namespace vek::access
