/*
 * Runs a ParallelPort on a Linux parallel port through ppdev. Every system call goes through a
 * PpdevSystem, and LinuxPpdevSystem makes the real calls. PpdevPort::Open opens and claims the
 * device, keeping it only when both steps succeed. From then on the port owns the file descriptor
 * and system layer, and releases the claim before closing on destruction.
 */
#include "ppdev_port.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace radio {

namespace {

class LinuxPpdevSystem : public PpdevSystem {
public:
    int Open(const QString& path) override { return ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC); }
    int Claim(int fd) override { return ::ioctl(fd, PPCLAIM); }
    void Release(int fd) override { ::ioctl(fd, PPRELEASE); }
    void Close(int fd) override { ::close(fd); }
    int WriteData(int fd, unsigned char value) override { return ::ioctl(fd, PPWDATA, &value); }
    int ReadStatus(int fd, unsigned char* value) override { return ::ioctl(fd, PPRSTATUS, value); }
};

// Adds a hint to the errno text for the common causes: no access rights, ppdev module not loaded,
// port in use by another program. Any other errno gives just its own text.
QString Reason(int err, const QString& path)
{
    const QString text = QString::fromLocal8Bit(std::strerror(err));
    if (err == EACCES || err == EPERM)
        return QStringLiteral("%1. Нет прав доступа к %2: добавьте пользователя в группу lp "
                              "(sudo usermod -aG lp $USER) и войдите в систему заново.")
            .arg(text, path);
    if (err == ENOENT || err == ENODEV || err == ENXIO)
        return QStringLiteral("%1. Устройство не найдено; для ppdev нужен модуль ядра ppdev "
                              "(sudo modprobe ppdev).").arg(text);
    if (err == EBUSY)
        return QStringLiteral("%1. Порт занят другой программой.").arg(text);
    return text;
}

} // namespace

std::unique_ptr<PpdevSystem> MakeLinuxPpdevSystem()
{
    return std::make_unique<LinuxPpdevSystem>();
}

std::unique_ptr<PpdevPort> PpdevPort::Open(const QString& devicePath, QString* error,
                                           std::unique_ptr<PpdevSystem> system)
{
    const int fd = system->Open(devicePath);
    if (fd < 0) {
        // errno is read straight after the failed call, before anything else can overwrite it.
        const int err = errno;
        if (error) *error = QStringLiteral("Не удалось открыть порт %1: %2").arg(devicePath, Reason(err, devicePath));
        return nullptr;
    }
    if (system->Claim(fd) != 0) {
        const int err = errno;
        // A claim failure closes the descriptor, because no PpdevPort is created to own it.
        system->Close(fd);
        if (error) *error = QStringLiteral("Не удалось занять порт %1: %2").arg(devicePath, Reason(err, devicePath));
        return nullptr;
    }
    return std::unique_ptr<PpdevPort>(new PpdevPort(devicePath, std::move(system), fd));
}

PpdevPort::PpdevPort(QString path, std::unique_ptr<PpdevSystem> system, int fd)
    : path_(std::move(path)), system_(std::move(system)), fd_(fd)
{
}

PpdevPort::~PpdevPort()
{
    // The claim is released before the descriptor is closed, the reverse of the order in Open.
    system_->Release(fd_);
    system_->Close(fd_);
}

void PpdevPort::WriteData(std::uint8_t value)
{
    system_->WriteData(fd_, value);
}

std::uint8_t PpdevPort::ReadStatus()
{
    unsigned char value = 0;
    // When the read fails, the last good value is returned. Before any read succeeds, that value
    // is kStatusIdle.
    if (system_->ReadStatus(fd_, &value) == 0) lastStatus_ = value;
    return lastStatus_;
}

} // namespace radio
