#pragma once
// Turning the sample formats a sound input may deliver into 16-bit PCM.

#include <QAudioFormat>
#include <QtGlobal>
#include <vector>

namespace stationlog {

// Converts `bytes` (whole samples, native byte order) of `format` to 16-bit
// samples. Floats beyond [-1, 1] are clipped.
std::vector<qint16> ToInt16(const char* data, qint64 bytes, QAudioFormat::SampleFormat format);

} // namespace stationlog
