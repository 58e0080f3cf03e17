/*
 * Tests WavFileWriter by reading its output back with libsndfile and soxi: exact sample round
 * trips, a header that is valid after every block, numbered names instead of overwriting, and a
 * reported failure for a path that cannot be created. It also covers the two name helpers,
 * NumberedFileName and SafeFileName. Each test works inside its own QTemporaryDir.
 */
#include "stationlog/wav_file_writer.h"

#include "wav_check.h"

#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

using stationlog::NumberedFileName;
using stationlog::SafeFileName;
using stationlog::WavFileWriter;

namespace {

// Gives each sample a different value, so dropped or reordered samples show up. With start 0,
// sample 0 is 0 - 32768 = -32768 and sample 1 is 37 - 32768 = -32731.
std::vector<qint16> Ramp(qint64 count, int start = 0)
{
    std::vector<qint16> samples(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) samples[std::size_t(i)] = qint16((start + i) * 37 % 65536 - 32768);
    return samples;
}

} // namespace

TEST(WavFileWriter, WrittenFramesReadBackExactly)
{
    struct Case { int rate; int channels; };
    // Mono at 8000 Hz and stereo at 44100 Hz, so interleaving is exercised as well as the rate
    // field.
    for (const Case c : {Case{8000, 1}, Case{44100, 2}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("station.wav"));
        // Three blocks of 1000 frames each; this is 3000 samples in mono and 6000 in stereo.
        const std::vector<qint16> samples = Ramp(3 * 1000 * c.channels);
        {
            WavFileWriter writer;
            ASSERT_TRUE(writer.Create(path, c.rate, c.channels)) << writer.Error().toStdString();
            EXPECT_EQ(writer.Path(), path);
            for (int block = 0; block < 3; ++block)
                ASSERT_TRUE(writer.Write(samples.data() + block * 1000 * c.channels, 1000));
            EXPECT_EQ(writer.FramesWritten(), 3000);
        }   // destroyed without an explicit Close

        // The file is read only after the writer is destroyed, so the destructor alone must leave
        // it finished.
        const auto wav = ReadWav(path);
        ASSERT_TRUE(wav);
        // The writer must produce 16-bit PCM in a WAV container, whatever the rate or channel
        // count.
        EXPECT_EQ(wav->format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(wav->sampleRate, c.rate);
        EXPECT_EQ(wav->channels, c.channels);
        EXPECT_EQ(wav->frames, 3000);
        EXPECT_EQ(wav->samples, samples);
        ExpectSoxiAgrees(path, *wav);
    }
}

// A crash or kill must leave a playable file: the header has to describe
// what is on disk after every block, not only after Close.
TEST(WavFileWriter, FileIsCompleteWhileStillBeingWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live.wav"));
    WavFileWriter writer;
    ASSERT_TRUE(writer.Create(path, 22050, 1));

    // Right after Create the header must already describe a valid file with zero frames.
    auto empty = ReadWav(path);
    ASSERT_TRUE(empty) << "a file just created is a valid, empty WAV";
    EXPECT_EQ(empty->frames, 0);

    const std::vector<qint16> samples = Ramp(1500);
    for (int block = 1; block <= 3; ++block) {
        ASSERT_TRUE(writer.Write(samples.data() + (block - 1) * 500, 500));
        const auto wav = ReadWav(path);
        ASSERT_TRUE(wav) << "after block " << block;
        // The frame count grows to 500, 1000 and 1500 as each block is written.
        EXPECT_EQ(wav->frames, block * 500);
        EXPECT_EQ(wav->samples, std::vector<qint16>(samples.begin(), samples.begin() + block * 500));
        ExpectSoxiAgrees(path, *wav);
    }
    // All the reads above took place while the writer was still open.
    EXPECT_TRUE(writer.IsOpen());
}

TEST(WavFileWriter, NeverOverwritesAnExistingFile)
{
    QTemporaryDir dir;
    // The second name has no extension, so the number goes on the end.
    for (const QString& name : {QStringLiteral("25_03_2005_14_07_31.wav"), QStringLiteral("noext")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("precious");
        existing.close();

        // Two more events with the same name, the first still being written.
        WavFileWriter second;
        WavFileWriter third;
        // Both writers are created on the same taken path while the first is still open, so each
        // must pick the next unused number: _2, then _3.
        ASSERT_TRUE(second.Create(path, 8000, 1));
        ASSERT_TRUE(third.Create(path, 8000, 1));
        EXPECT_EQ(second.Path(), NumberedFileName(path, 2));
        EXPECT_EQ(third.Path(), NumberedFileName(path, 3));
        second.Close();
        third.Close();

        // The pre-existing bytes must be left untouched.
        EXPECT_EQ(telvaro_test::ReadFile(path), QByteArray("precious"));
        EXPECT_TRUE(ReadWav(NumberedFileName(path, 2)));
        EXPECT_TRUE(ReadWav(NumberedFileName(path, 3)));
    }
}

TEST(WavFileWriter, UncreatableFileIsReportedAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/station.wav"));
    WavFileWriter writer;
    // The parent folder "missing" does not exist, so creation must fail.
    EXPECT_FALSE(writer.Create(path, 8000, 1));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(writer.Error().contains(path)) << writer.Error().toStdString();
    EXPECT_FALSE(writer.Error().contains(u'\n'));
    // Writing to a writer that never opened returns false.
    EXPECT_TRUE(writer.Write(Ramp(10).data(), 10) == false);
    // A failed Create leaves no partial file behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(WavFileWriter, NumberedFileNameGoesBeforeTheExtension)
{
    struct Case { const char* path; int n; const char* expected; };
    // A dot in a folder name is not an extension. A name that is only ".wav" gets its number
    // appended after it.
    const Case cases[] = {
        {"25_03_2005_14_07_31.wav", 2, "25_03_2005_14_07_31_2.wav"},
        {"/tmp/a.b.wav", 12, "/tmp/a.b_12.wav"},
        {"dir.d/name", 3, "dir.d/name_3"},
        {"dir/.wav", 2, "dir/.wav_2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberedFileName(QString::fromUtf8(c.path), c.n), QString::fromUtf8(c.expected)) << c.path;
}

TEST(WavFileWriter, SafeFileNameReplacesOnlyWhatLinuxForbids)
{
    // The embedded NUL is built from QChar(0), because a string literal would end at it.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b.wav");
    struct Case { QString name; QString expected; };
    // Only '/' and NUL become '_'. Backslash, colon, '*', '?' and Cyrillic letters stay as they
    // are.
    const Case cases[] = {
        {QStringLiteral("3/25/2005_2_07_31 PM.wav"), QStringLiteral("3_25_2005_2_07_31 PM.wav")},
        {withNul, QStringLiteral("a_b.wav")},
        {QStringLiteral("25.03.2005 14:07:31 \\ *?.wav"), QStringLiteral("25.03.2005 14:07:31 \\ *?.wav")},
        {QStringLiteral("Частота 145500.wav"), QStringLiteral("Частота 145500.wav")},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.name), c.expected) << c.name.toStdString();
}
