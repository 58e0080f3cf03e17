#pragma once
// One program per radio: a lock file beside the store, held while the
// program runs. Two programs shifting words into one synthesizer would retune
// under each other. The lock is the kernel's (flock) on that file: it ends
// with its holder however the holder ends, so a file left by a program that
// was killed, even an empty one, never stops the next start.

#include <QString>

namespace radio {

class InstanceLock {
public:
    // Locks `storePath` + ".running" (its folder is created when missing),
    // after following the links in `storePath`: every name of one store
    // leads to one lock. Not ".lock": QSettings takes that one for itself
    // around every write.
    explicit InstanceLock(const QString& storePath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False only when another running program holds the lock; Problem() then
    // says so with its process id. A lock that cannot be made at all (a
    // read-only folder) does not stop the program: Acquire() is true and
    // Problem() says why the store is not guarded.
    bool Acquire();
    QString Problem() const { return problem_; }
    qint64 OtherPid() const { return otherPid_; }

    // Gives the lock up before the process ends without running destructors.
    void Release();

    QString LockPath() const { return path_; }

private:
    QString storePath_;
    QString path_;
    int fd_ = -1;
    QString problem_;
    qint64 otherPid_ = 0;
};

inline const QString kInstanceLockSuffix = QStringLiteral(".running");

inline const QString kAlreadyRunning = QStringLiteral(
    "Telvaro уже запущена (процесс %1) с этим файлом настроек:\n%2\n\n"
    "Вторая копия не запускается: две программы, управляющие одним приёмником, мешали бы друг другу.");

// %1 the lock file, %2 why.
inline const QString kLockUnavailable = QStringLiteral(
    "Не удалось создать файл блокировки %1: %2\n\n"
    "Программа работает, но не сможет помешать второй копии открыть этот же файл настроек.");

} // namespace radio
