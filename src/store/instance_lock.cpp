#include "instance_lock.h"

#include "base/regular_file.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace radio {
namespace {

// The process id the holder wrote; 0 when there is none (yet).
qint64 HolderPid(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, n).split('\n').value(0).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool WriteAll(int fd, const QByteArray& data)
{
    if (::ftruncate(fd, 0) != 0) return false;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, static_cast<size_t>(data.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The store's name with every link followed, so that each name of one store
// (a link to it, to its folder, a "..") leads to one lock. The store itself
// may not exist yet, nor its folder.
QString ResolvedStorePath(const QString& storePath)
{
    QFileInfo file(storePath);
    for (int hops = 0; hops < 40 && file.isSymLink(); ++hops) {
        const QString target = file.symLinkTarget();
        if (target.isEmpty()) break;
        file = QFileInfo(target);
    }
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(file.absolutePath()) : folder) + u'/' + file.fileName();
}

} // namespace

InstanceLock::InstanceLock(const QString& storePath) : storePath_(storePath)
{
    path_ = ResolvedStorePath(storePath_) + kInstanceLockSuffix;
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire()
{
    problem_.clear();
    otherPid_ = 0;
    if (fd_ >= 0) return true;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    path_ = ResolvedStorePath(storePath_) + kInstanceLockSuffix;   // the folder may exist only now
    const QByteArray name = QFile::encodeName(path_);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        problem_ = kLockUnavailable.arg(QDir::toNativeSeparators(path_), ErrnoText(errno));
        return true;
    }
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            // The holder writes its id right after locking: give it a moment.
            for (int tries = 0; tries < 20 && (otherPid_ = HolderPid(fd)) == 0; ++tries) ::usleep(10'000);
            ::close(fd);
            problem_ = kAlreadyRunning.arg(otherPid_ > 0 ? QString::number(otherPid_) : QStringLiteral("?"),
                                           QDir::toNativeSeparators(path_.chopped(kInstanceLockSuffix.size())));
            return false;
        }
        ::close(fd);
        problem_ = kLockUnavailable.arg(QDir::toNativeSeparators(path_), ErrnoText(error));
        return true;
    }
    fd_ = fd;
    // Whatever an earlier holder left is replaced; on a full disk the lock
    // holds all the same, a second start only shows no process id.
    WriteAll(fd_, QByteArray::number(static_cast<qint64>(::getpid())) + '\n');
    return true;
}

void InstanceLock::Release()
{
    if (fd_ < 0) return;
    // The file stays (emptied): removing it could let a start that opened it
    // a moment before lock a file no one else sees.
    (void)::ftruncate(fd_, 0);
    ::close(fd_);
    fd_ = -1;
}

} // namespace radio
