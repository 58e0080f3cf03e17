#pragma once
// Real hardware through Linux ppdev (/dev/parportN). Members of group "lp"
// need no root. The system calls sit behind PpdevSystem so the backend can be
// tested on machines without a parallel port.

#include "rig/port.h"

#include <QString>
#include <memory>

namespace radio {

class PpdevSystem {
public:
    virtual ~PpdevSystem() = default;
    virtual int Open(const QString& path) = 0;             // fd or -1 (errno set)
    virtual int Claim(int fd) = 0;                          // 0 or -1 (errno set)
    virtual void Release(int fd) = 0;
    virtual void Close(int fd) = 0;
    virtual int WriteData(int fd, unsigned char value) = 0; // 0 or -1
    virtual int ReadStatus(int fd, unsigned char* value) = 0;
};

// The real system calls.
std::unique_ptr<PpdevSystem> MakeLinuxPpdevSystem();

class PpdevPort : public ParallelPort {
public:
    // Opens and claims the port; returns null with `error` set (in Russian,
    // naming the device and the reason) when that fails.
    static std::unique_ptr<PpdevPort> Open(const QString& devicePath, QString* error,
                                           std::unique_ptr<PpdevSystem> system = MakeLinuxPpdevSystem());
    ~PpdevPort() override;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;
    QString Describe() const override { return QStringLiteral("ppdev:") + path_; }

private:
    PpdevPort(QString path, std::unique_ptr<PpdevSystem> system, int fd);
    QString path_;
    std::unique_ptr<PpdevSystem> system_;
    int fd_;
    std::uint8_t lastStatus_ = kStatusIdle;
};

} // namespace radio
