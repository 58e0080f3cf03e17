#include "fallback_port.h"


namespace radio {

namespace {

// Single writes between loads are few (the transmit switch); this only
// guards against a caller that never loads.
constexpr std::size_t kMaxReplay = 4096;

} // namespace

FallbackPort::FallbackPort(std::unique_ptr<DevicePort> device, SimMaker makeSim, Reporter report)
    : device_(std::move(device)), makeSim_(std::move(makeSim)), report_(std::move(report))
{
    deviceName_ = device_->Describe();
}

FallbackPort::FallbackPort(const QString& device, SimMaker makeSim)
    : sim_(makeSim()), makeSim_(std::move(makeSim)), deviceName_(device)
{
}

FallbackPort::~FallbackPort() = default;

bool FallbackPort::Check()
{
    if (!device_ || device_->Failure().isEmpty()) return false;
    const QString reason = device_->Failure();
    device_.reset();
    sim_ = makeSim_();
    for (std::uint8_t value : sinceLoad_) sim_->WriteData(value);
    if (report_)
        report_(QStringLiteral("Устройство %1 перестало отвечать: %2 Программа продолжает работу с "
                               "виртуальным приёмником (sim); каналы и настройки не изменены. Чтобы вернуться "
                               "к устройству, подключите его и выберите снова в настройках (или перезапустите "
                               "программу).")
                    .arg(deviceName_, reason));
    return true;
}

void FallbackPort::WriteData(std::uint8_t value)
{
    if (sinceLoad_.size() < kMaxReplay) sinceLoad_.push_back(value);
    Active().WriteData(value);
    Check();
}

std::uint8_t FallbackPort::ReadStatus()
{
    const std::uint8_t value = Active().ReadStatus();
    if (Check()) return sim_->ReadStatus();
    return value;
}

QString FallbackPort::Describe() const
{
    return device_ ? device_->Describe() : sim_->Describe();
}

void FallbackPort::Flush()
{
    Active().Flush();
    Check();
}

void FallbackPort::BeginLoad()
{
    sinceLoad_.clear();
    Active().BeginLoad();
}

void FallbackPort::EndLoad()
{
    Active().EndLoad();
    Check();
}

bool FallbackPort::TakeDelay(int ms)
{
    const bool taken = Active().TakeDelay(ms);
    Check();
    return taken;
}

QString StandsInFor(ParallelPort& port)
{
    for (ParallelPort* p = &port; p; p = p->Wrapped())
        if (auto* fallback = dynamic_cast<FallbackPort*>(p)) return fallback->StandsInFor();
    return QString();
}

} // namespace radio
