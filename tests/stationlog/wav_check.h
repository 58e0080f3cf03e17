#pragma once
// Reading WAV files back the way a player would, for the recorder tests.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <sys/resource.h>
#include <vector>

struct WavContents {
    int sampleRate = 0;
    int channels = 0;
    int format = 0;          // libsndfile's SF_FORMAT_* bits
    qint64 frames = 0;
    std::vector<qint16> samples;
};

// The file as libsndfile reads it, or nothing when it is not a readable sound file.
std::optional<WavContents> ReadWav(const QString& path);

// Checks the file with `soxi` (rate, channels, sample count) when soxi is
// installed, reporting disagreements as gtest failures.
void ExpectSoxiAgrees(const QString& path, const WavContents& expected);

// Runs the Qt event loop for `ms` milliseconds.
void RunEventLoop(int ms);


// Makes every file this process writes hit a wall at `bytes` (writes then
// fail with EFBIG, as on a full disk) until destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};
