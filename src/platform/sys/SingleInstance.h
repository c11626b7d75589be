#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace vek {

// Tells whether another copy of a program is already running for the same user: the first copy
// holds a lock file in the user's runtime folder for as long as it runs. A lock left behind by a
// copy that crashed is taken over, so a crash never blocks the next start.
class SingleInstance
{
public:
    // `name` names the program; `directory` defaults to the user's runtime folder.
    explicit SingleInstance(const QString& name, const QString& directory = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock; false when another copy holds it (or the folder cannot be written).
    bool tryLock();
    bool isLocked() const;
    void unlock();

    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vek
