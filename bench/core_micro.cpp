// Micro-benchmarks of the core's hot paths (Google Benchmark): the CPU of one
// load on a port that does nothing, the number reader, and the decoder
// taking a whole load.
//
//   core_micro [--benchmark_filter=...]

#include "bench_support.h"
#include "rig/inpout.h"
#include "base/leading_number.h"
#include "rig/port.h"
#include "rig/synth_decoder.h"
#include "rig/synth_load.h"
#include "rig/tuning.h"
#include "vreceiver/virtual_receiver.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

class NullPort : public radio::ParallelPort {
public:
    // The value goes through DoNotOptimize so the compiler cannot drop the write, and the status
    // read always reports idle; a load then costs only the program's own work.
    void WriteData(std::uint8_t value) override { benchmark::DoNotOptimize(value); }
    std::uint8_t ReadStatus() override { return radio::kStatusIdle; }
    QString Describe() const override { return QStringLiteral("null"); }
};

// Keeps every write of a load.
class RecordingPort : public NullPort {
public:
    void WriteData(std::uint8_t value) override { writes.push_back(value); }
    std::vector<std::uint8_t> writes;
};

// The sleeper passed to Inpout does nothing, so the load's delays are not slept and the figure is
// CPU time alone; the argument picks Sent2 when nonzero, Sent1 otherwise.
void LoadOnNullPort(benchmark::State& state)
{
    radio::Inpout io(std::make_unique<NullPort>(), [](int) {});
    radio::TunerState s = bench::DefaultBand();
    std::int32_t position = 0;
    const auto sequence = state.range(0) ? radio::LoadSequence::Sent2 : radio::LoadSequence::Sent1;
    for (auto _ : state) {
        auto displays = radio::LoadPosition(s, io, position, sequence);
        benchmark::DoNotOptimize(displays);
        // Each iteration loads the next position, wrapping to 0 after 34599.
        position = (position + 1) % 34600;
    }
}
BENCHMARK(LoadOnNullPort)->Arg(0)->Arg(1)->ArgName("sent2");

void ReadNumber(benchmark::State& state)
{
    // Five texts taken in turn, i wrapping by modulo, so one iteration does not keep reading the
    // same input.
    const QString texts[] = {QStringLiteral("145500"), QStringLiteral(" 1 4 5 . 5 E3 kHz"), QStringLiteral("&H2385C"),
                             QStringLiteral("-12.5D-2"), QStringLiteral("abc")};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(radio::LeadingNumber(texts[i]));
        i = (i + 1) % std::size(texts);
    }
}
BENCHMARK(ReadNumber);

void DecodeLoad(benchmark::State& state)
{
    auto recorder = std::make_unique<RecordingPort>();
    RecordingPort* writes = recorder.get();
    radio::Inpout io(std::move(recorder), [](int) {});
    radio::TunerState s = bench::DefaultBand();
    // One load, made before the loop, fills writes with its bytes; every iteration feeds the same
    // bytes again.
    radio::LoadPosition(s, io, radio::PositionOf(s, 145500), radio::LoadSequence::Sent1);
    // The decoder is not reset between passes, so each pass starts from the state the previous one
    // left.
    radio::SynthDecoder decoder;
    for (auto _ : state) {
        for (std::uint8_t w : writes->writes) benchmark::DoNotOptimize(decoder.Feed(w));
    }
    // Items are the bytes fed, iterations times bytes per load, so the report reads as a per-byte
    // rate.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(writes->writes.size()));
}
BENCHMARK(DecodeLoad);

} // namespace

BENCHMARK_MAIN();
