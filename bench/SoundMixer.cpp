// The mixer's time for one second of audio with 32 playing channels, against a plain loop that
// mixes the same 32 buffers in the same blocks, with the same per-side gains and the same
// normalisation of a loud block; and one streamed channel at a converted rate against the same
// sound at 44100 Hz.
#include "Engine/Foundation/Sound/SoundEngine.h"

#include "fixtures/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
BENCHMARK(BM_Mixer32Channels)->Arg(0)->Arg(1)->ArgName("streamed")->Unit(benchmark::kMicrosecond)->UseRealTime();

// The gains the engine gives channel i of the benchmark: its volume as loudness, split by its pan.
void ChannelGains(int i, int32_t& left, int32_t& right) {
    const float volume = 0.5f + float(i % 4) / 8.0f, pan = float(i % 5 - 2) / 2.0f;
    const double loudness = (std::exp(double(volume)) - 1.0) / (std::exp(1.0) - 1.0);
    left = int32_t(loudness * double(pan > 0 ? 1.0f - pan : 1.0f) * 32767.0);
    right = int32_t(loudness * double(pan < 0 ? 1.0f + pan : 1.0f) * 32767.0);
}

// Baseline: the same buffers mixed in the same device-sized blocks, summed in 64 bits with 32-bit
// products, and a block that overflows scaled back into range as the mixer does.
void BM_PlainSum32Channels(benchmark::State& state) {
    std::vector<std::vector<int16_t>> inputs;
    std::vector<std::pair<int32_t, int32_t>> gains;
    for (int i = 0; i < kChannels; ++i) {
        inputs.push_back(Fixtures::DistinctSamples(kSecondValues / 2, 2, uint32_t(i)));
        int32_t left = 0, right = 0;
        ChannelGains(i, left, right);
        gains.emplace_back(left, right);
    }
    std::vector<int64_t> sums(kCallbackValues);
    std::vector<int16_t> out(kSecondValues);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kSecondValues; done += kCallbackValues) {
            const uint32_t n = std::min(kCallbackValues, kSecondValues - done);
            std::fill(sums.begin(), sums.begin() + n, 0);
            for (int c = 0; c < kChannels; ++c) {
                const int32_t left = gains[size_t(c)].first, right = gains[size_t(c)].second;
                const int16_t* values = inputs[size_t(c)].data() + done;
                for (uint32_t i = 0; i + 1 < n; i += 2) {
                    sums[i] += int32_t(values[i]) * left / 32767;
                    sums[i + 1] += int32_t(values[i + 1]) * right / 32767;
                }
            }
            const auto [smallest, largest] = std::minmax_element(sums.begin(), sums.begin() + n);
            const int64_t low = std::min<int64_t>(*smallest, 32767), high = std::max<int64_t>(*largest, -32768);
            int16_t* block = out.data() + done;
            if (high <= 32767 && low >= -32768) {
                for (uint32_t i = 0; i < n; ++i)
                    block[i] = int16_t(sums[i]);
            } else if (std::llabs(low) > std::llabs(high)) {
                for (uint32_t i = 0; i < n; ++i)
                    block[i] = int16_t(sums[i] * -32768 / low);
            } else {
                for (uint32_t i = 0; i < n; ++i)
                    block[i] = int16_t(sums[i] * 32767 / high);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_seconds"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSum32Channels)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
BENCHMARK(BM_MixerStreamedRate)->Arg(44100)->Arg(48000)->Arg(8000)->ArgName("rate")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
