#pragma once
// One program per radio: a lock file beside the store, held while the
// program runs. Two programs shifting words into one synthesizer would retune
// under each other. A lock left by a program that was killed is taken over.

#include <QLockFile>
#include <QString>

namespace radio {

class InstanceLock {
public:
    // Locks `storePath` + ".running" (its folder is created when missing).
    // Not ".lock": QSettings takes that one for itself around every write.
    explicit InstanceLock(const QString& storePath);

    // False only when another running program holds the lock; Problem() then
    // says so with its process id. A lock that cannot be made at all (a
    // read-only folder) does not stop the program.
    bool Acquire();
    QString Problem() const { return problem_; }
    qint64 OtherPid() const { return otherPid_; }

    // Gives the lock up before the process ends without running destructors.
    void Release() { lock_.unlock(); }

    QString LockPath() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
    QString problem_;
    qint64 otherPid_ = 0;
};

inline const QString kInstanceLockSuffix = QStringLiteral(".running");

inline const QString kAlreadyRunning = QStringLiteral(
    "Telvaro уже запущена (процесс %1) с этим файлом настроек:\n%2\n\n"
    "Вторая копия не запускается: две программы, управляющие одним приёмником, мешали бы друг другу.");

} // namespace radio
