/*
 * Checks that ToInt16 turns the raw bytes of each Qt sample format into signed 16-bit samples, one
 * output per input value.
 */
#include "stationlog/pcm_convert.h"

#include <gtest/gtest.h>

#include <limits>

using stationlog::ToInt16;

namespace {

// Copies the values so they can be passed as a char buffer of count times sizeof(T) bytes.
template <typename T>
std::vector<qint16> Convert(std::initializer_list<T> input, QAudioFormat::SampleFormat format)
{
    std::vector<T> data(input);
    return ToInt16(reinterpret_cast<const char*>(data.data()), qint64(data.size() * sizeof(T)), format);
}

} // namespace

TEST(PcmConvert, EachInputFormatMapsOntoTheFull16BitRange)
{
    // Unsigned 8-bit is recentred and scaled by 256, so 255 gives (255 - 128) * 256 = 32512.
    EXPECT_EQ(Convert<quint8>({0, 128, 255}, QAudioFormat::UInt8), (std::vector<qint16>{-32768, 0, 32512}));
    EXPECT_EQ(Convert<qint16>({-32768, 0, 1234}, QAudioFormat::Int16), (std::vector<qint16>{-32768, 0, 1234}));
    // 32-bit keeps its top half, so 0x12345678 gives 0x1234.
    EXPECT_EQ(Convert<qint32>({std::numeric_limits<qint32>::min(), 0x12345678, std::numeric_limits<qint32>::max()},
                              QAudioFormat::Int32),
              (std::vector<qint16>{-32768, 0x1234, 32767}));
    // Floats scale by 32767: 0.5 rounds to 16384, values beyond ±1 clamp to ±32767, and NaN gives
    // 0.
    EXPECT_EQ(Convert<float>({-1.0f, 0.0f, 0.5f, 1.0f, 1.5f, -7.0f, std::numeric_limits<float>::quiet_NaN()},
                             QAudioFormat::Float),
              (std::vector<qint16>{-32767, 0, 16384, 32767, 32767, -32767, 0}));
}
