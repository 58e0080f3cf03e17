#pragma once
// A wrapper that records every data-register write and every change seen on
// the status register as a Value Change Dump (VCD), viewable in GTKWave or
// PulseView. Timescale 1 ns; each write gets its own, strictly increasing
// time stamp.
//
// Signals: wires enable (D0), clock (D1), data (D2), band (D3); 8-bit vectors
// data_register and status_register; 32-bit write_count, one more per write
// so that a write of an unchanged value still shows.
//
// Over a port that clocks a load out by itself (FTDI) the writes of a load
// are stamped with the delays it took, as the lines change on the wire.

#include "rig/port.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace radio {

class TracePort : public ParallelPort {
public:
    using Clock = std::function<qint64()>;   // nanoseconds since the trace started

    // Starts the file afresh. Returns null with `error` set when the file
    // cannot be created.
    static std::unique_ptr<TracePort> Create(std::unique_ptr<ParallelPort> inner, const QString& path,
                                             QString* error, Clock clock = {});
    ~TracePort() override;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;
    QString Describe() const override { return inner_->Describe(); }
    void Flush() override;
    void BeginLoad() override { inner_->BeginLoad(); }
    void EndLoad() override;
    bool TakeDelay(int ms) override;

    ParallelPort& Inner() { return *inner_; }
    ParallelPort* Wrapped() override { return inner_.get(); }
    QString Path() const { return path_; }

    // Why the trace stopped (a write failed), or empty while it runs.
    QString Failure() const { return failure_; }
    // True once, the first time it is asked after the trace stopped.
    bool TakeFailureReport();

private:
    TracePort(std::unique_ptr<ParallelPort> inner, const QString& path, Clock clock);
    qint64 NextTime();
    void Emit(const QByteArray& text);

    std::unique_ptr<ParallelPort> inner_;
    QFile file_;
    Clock clock_;
    QElapsedTimer elapsed_;
    qint64 lastTime_ = -1;
    // Sleeps of this load that the port clocks out itself: the writes are
    // stamped as the lines will change, not as they were handed over.
    qint64 takenNs_ = 0;
    int data_ = -1;     // -1 = unknown yet
    int status_ = -1;
    quint32 writes_ = 0;
    QByteArray buffer_;
    QString path_;
    QString failure_;
    bool failureReported_ = false;
};

} // namespace radio
