#include "pcm_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace stationlog {

namespace {

template <typename T, typename Convert>
std::vector<qint16> ConvertEach(const char* data, qint64 bytes, Convert convert)
{
    std::vector<qint16> out(static_cast<std::size_t>(bytes / qint64(sizeof(T))));
    for (std::size_t i = 0; i < out.size(); ++i) {
        T sample;
        std::memcpy(&sample, data + i * sizeof(T), sizeof(T));
        out[i] = convert(sample);
    }
    return out;
}

} // namespace

std::vector<qint16> ToInt16(const char* data, qint64 bytes, QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return ConvertEach<quint8>(data, bytes, [](quint8 s) { return qint16((int(s) - 128) * 256); });
    case QAudioFormat::Int16:
        return ConvertEach<qint16>(data, bytes, [](qint16 s) { return s; });
    case QAudioFormat::Int32:
        return ConvertEach<qint32>(data, bytes, [](qint32 s) { return qint16(s >> 16); });
    case QAudioFormat::Float:
        return ConvertEach<float>(data, bytes, [](float s) {
            if (!(s == s)) return qint16(0);   // NaN
            return qint16(std::lrint(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        });
    default:
        return {};
    }
}

} // namespace stationlog
