// The mixer's time for one second of audio with 32 playing channels, against a plain loop that
// sums the same 32 buffers with fixed gains; and one streamed channel at a converted rate
// against the same sound at 44100 Hz.
#include "Engine/Foundation/Sound/SoundEngine.h"

#include "fixtures/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>

namespace {

using namespace ZYL;

constexpr int kChannels = 32;
constexpr uint32_t kCallbackValues = 4096; // 2048 stereo frames, as the device asks for
constexpr uint32_t kSecondValues = 88200;

// Mixes one second in device-sized callbacks.
void MixOneSecond(SoundEngine& engine, std::vector<int16_t>& out) {
    for (uint32_t done = 0; done < kSecondValues; done += kCallbackValues) {
        const uint32_t n = std::min(kCallbackValues, kSecondValues - done);
        SoundEngine::MixAudio(&engine, reinterpret_cast<uint8_t*>(out.data() + done), int(n * 2));
    }
}

void BM_Mixer32Channels(benchmark::State& state) {
    const bool streamed = state.range(0) != 0;
    std::deque<Fixtures::Bytes> files;
    SoundEngine engine;
    for (int i = 0; i < kChannels; ++i) {
        // Two seconds each, so whole sounds stay in memory unless streaming is asked for.
        files.push_back(Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(88200, 2, uint32_t(i))}));
        SoundSource* source = engine.CreateSource(Fixtures::StreamOver(files.back()), "bench",
                                                  streamed ? StreamAlways : StreamNever);
        source->Play(i % 2 ? "sounds" : "music", true, false, 0.0f, float(i % 5 - 2) / 2.0f, double(i) * 0.01,
                     0.5f + float(i % 4) / 8.0f);
    }
    std::vector<int16_t> out(kSecondValues);
    for (auto _ : state) {
        MixOneSecond(engine, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_seconds"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mixer32Channels)->Arg(0)->Arg(1)->ArgName("streamed")->Unit(benchmark::kMicrosecond);

// Baseline: the same amount of data summed with fixed gains in 64 bits and clamped.
void BM_PlainSum32Channels(benchmark::State& state) {
    std::vector<std::vector<int16_t>> inputs;
    for (int i = 0; i < kChannels; ++i)
        inputs.push_back(Fixtures::DistinctSamples(kSecondValues / 2, 2, uint32_t(i)));
    std::vector<int64_t> sums(kSecondValues);
    std::vector<int16_t> out(kSecondValues);
    for (auto _ : state) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int c = 0; c < kChannels; ++c) {
            const int64_t gain = 20000 + c;
            const int16_t* values = inputs[size_t(c)].data();
            for (uint32_t i = 0; i < kSecondValues; ++i)
                sums[i] += values[i] * gain / 32767;
        }
        for (uint32_t i = 0; i < kSecondValues; ++i)
            out[i] = int16_t(std::clamp<int64_t>(sums[i], -32768, 32767));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_seconds"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSum32Channels)->Unit(benchmark::kMicrosecond);

// A looping streamed tone of two seconds at the given rate; 44100 Hz is the plain baseline.
void BM_MixerStreamedRate(benchmark::State& state) {
    const auto rate = uint32_t(state.range(0));
    const Fixtures::Bytes file =
        Fixtures::MakeWave({.rate = rate, .samples = Fixtures::Tone(rate * 2, 2, long(rate), 440.0, 9000.0)});
    SoundEngine engine;
    SoundSource* source = engine.CreateSource(Fixtures::StreamOver(file), "bench", StreamAlways);
    source->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    std::vector<int16_t> out(kSecondValues);
    for (auto _ : state) {
        MixOneSecond(engine, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_seconds"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerStreamedRate)->Arg(44100)->Arg(48000)->Arg(8000)->ArgName("rate")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
