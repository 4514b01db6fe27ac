// What sound costs: CPU seconds spent per second of audio mixed, for one music track and
// two sound effects playing together at 22050 Hz. SDL's disk driver writes the output to
// /dev/null with no delay, so the audio thread mixes flat out and the process's CPU time
// over the audio it produced reads directly as the share of one core that playing in real
// time takes (cpu_per_audio_s; goal: below 0.02).
//
// BM_MixOnly is the mixer alone, driven by hand, without SDL.
#include "sound/uSounds.h"
#include "sound/uSoundLib.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kep;

const std::string kData = ZUMVO_BENCH_DATA_DIR;
constexpr double kMixRate = 22050;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The track and two effects, all looping so nothing runs out while measured.
bool StartSounds(TSounds& sounds, const std::string& track, benchmark::State& state) {
    try {
        sounds.AddPack(kData + "sfx.dat", false);
        sounds.LoadPacks(kData + "music/", "*.dat", true);
        if (!sounds.PlaySound(track, skMusic, -1, true) ||
            !sounds.PlaySound("clap3.mp3", skEffect, -1, true) ||
            !sounds.PlaySound("clock3.mp3", skEffect, -1, true)) {
            state.SkipWithError("the default assets lack a sound");
            return false;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

void BM_TrackAndTwoEffects(benchmark::State& state, const std::string& track) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    SoundLibSetManualMixing(false);
    InitSound(nullptr, true);
    {
        TSounds sounds;
        if (!StartSounds(sounds, track, state)) return;
        double cpu = 0, audio = 0;
        for (auto _ : state) {
            const double cpu0 = ProcessCpuSeconds();
            const uint64_t frames0 = SoundLibMixedFrames();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const double spent = ProcessCpuSeconds() - cpu0;
            cpu += spent;
            audio += static_cast<double>(SoundLibMixedFrames() - frames0) / kMixRate;
            state.SetIterationTime(spent);
        }
        state.counters["audio_s"] = audio;
        state.counters["cpu_per_audio_s"] = audio > 0 ? cpu / audio : 0;
    }
    CloseSound();
}
BENCHMARK_CAPTURE(BM_TrackAndTwoEffects, module, std::string("sunny_lanes.mod"))
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrackAndTwoEffects, ogg, std::string("evening_walk.ogg"))
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_MixOnly(benchmark::State& state, const std::string& track) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundLibSetManualMixing(true);
    InitSound(nullptr, true);
    {
        TSounds sounds;
        if (!StartSounds(sounds, track, state)) return;
        std::vector<int16_t> block(2 * 1024);
        for (auto _ : state) {
            SoundLibMix(block.data(), 1024);
            benchmark::DoNotOptimize(block.data());
        }
        // Audio seconds mixed per CPU second: its inverse is the share of a core.
        state.counters["audio_s_per_s"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * 1024 / kMixRate, benchmark::Counter::kIsRate);
    }
    CloseSound();
    SoundLibSetManualMixing(false);
}
BENCHMARK_CAPTURE(BM_MixOnly, module, std::string("sunny_lanes.mod"));
BENCHMARK_CAPTURE(BM_MixOnly, ogg, std::string("evening_walk.ogg"));

}  // namespace

BENCHMARK_MAIN();
