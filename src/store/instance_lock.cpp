#include "instance_lock.h"

#include <QDir>
#include <QFileInfo>

namespace radio {

InstanceLock::InstanceLock(const QString& storePath)
    : path_(storePath + kInstanceLockSuffix), lock_(path_)
{
    // A program may run for weeks: only a dead holder makes a lock stale.
    lock_.setStaleLockTime(0);
}

bool InstanceLock::Acquire()
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (lock_.tryLock(0)) return true;
    if (lock_.error() != QLockFile::LockFailedError) return true;   // no lock possible: run unguarded
    QString host, app;
    if (!lock_.getLockInfo(&otherPid_, &host, &app)) otherPid_ = 0;
    problem_ = kAlreadyRunning.arg(otherPid_ > 0 ? QString::number(otherPid_) : QStringLiteral("?"),
                                   QDir::toNativeSeparators(path_.chopped(kInstanceLockSuffix.size())));
    return false;
}

} // namespace radio
