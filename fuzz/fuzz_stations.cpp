// The virtual receiver's station list, as [Simulator] Stations gives it.

#include "vreceiver/virtual_receiver.h"

#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const radio::StationList list = radio::ParseStations(text);
    for (const radio::Station& station : list.stations) {
        station.OnAir(0);
        station.OnAir(123456789);
        station.ToneFrequency();
    }
    return 0;
}
