// Rendering a long workout: the push payload JSON (thinned to the request limit, and with every sample)
// and the TCX document, for 1 to 6 hours of one-second samples. Reports time per render, the size of the
// text and the peak heap in use while rendering (tracked by the allocation hooks below).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "recording/workout_recording.hpp"

namespace {

// Measures rendering a synthetic workout as payload JSON or TCX. Each benchmark builds its
// recording untimed, renders it repeatedly in the timed loop, then calls report_memory for one
// more render that yields the text size and peak heap. The replaced operator new and delete keep
// these two totals for the whole program, so the peak means something only relative to a baseline
// taken just before the render.
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void note_allocation(void* block) {
    // Counts the block's usable size, which can exceed the request; delete subtracts the same
    // measure, so the total balances. The atomic += returns the new total, so each thread compares
    // its own up-to-date value.
    const std::size_t now = live_bytes += malloc_usable_size(block);
    std::size_t peak = peak_bytes.load();
    // A failed exchange reloads peak with the current value, so the loop ends once this total is
    // stored or another thread has stored one at least as high.
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    note_allocation(block);
    return block;
}

void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    // Must come before free, since the size of a released block can no longer be asked for.
    live_bytes -= malloc_usable_size(block);
    std::free(block);
}

// Forwards to the unsized form so that sized deletes lower live_bytes too.
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

std::shared_ptr<recording::WorkoutRecording> workout(int seconds) {
    auto recording = recording::WorkoutRecording::create(recording::WorkoutMode::Running, 1735689600.25, 3600,
                                                         "0f8e2c4a-5b1d-4c3e-9a7f-2d6b8e1c3a5f");
    recording->set_note("Long steady run with a few surges");
    for (int t = 0; t < seconds; ++t) {
        // Restarts every 300 samples, giving the values a sawtooth instead of a constant. At t =
        // 450 phase is 150: 3.05 m/s, 290 W, 147.5 bpm and 0 % incline.
        const double phase = t % 300;
        recording->append({.elapsed_seconds = t + 0.3,
                           .engine_seconds = t * 0.98,
                           .distance_meters = t * 3.1,
                           .speed_mps = 2.8 + phase / 600,
                           .power_watts = 240 + phase / 3,
                           .heart_rate_bpm = 140 + phase / 20,
                           .cadence_rpm = 168 + phase / 100,
                           .incline_percent = phase / 150 - 1,
                           .engine_running = true});
    }
    return recording;
}

// Runs `render` once outside the timing to measure its peak heap above what was live before it.
template <typename Render>
void report_memory(benchmark::State& state, Render render) {
    const std::size_t before = live_bytes.load();
    // Drops the higher peaks left by building the recording and by the timed renders. Starting at
    // the baseline also keeps the later subtraction from going below zero.
    peak_bytes = before;
    // The text is still alive when the peak is read, and its own buffer is part of the reported
    // heap.
    const std::string text = render();
    state.counters["output_bytes"] = static_cast<double>(text.size());
    state.counters["peak_heap_bytes"] = static_cast<double>(peak_bytes.load() - before);
}

void BM_PayloadJson(benchmark::State& state) {
    const auto recording = workout(static_cast<int>(state.range(0)));
    const auto render = [&] { return recording::workout_payload_json(recording->payload()); };
    for (auto _ : state) benchmark::DoNotOptimize(render());
    // The sample count is the N against which Complexity() fits the growth of the render time.
    state.SetComplexityN(state.range(0));
    report_memory(state, render);
}

void BM_PayloadJsonEverySample(benchmark::State& state) {
    const auto recording = workout(static_cast<int>(state.range(0)));
    const auto render = [&] {
        // The largest possible limit leaves nothing to thin, so this render carries every sample.
        return recording::workout_payload_json(recording->payload_with_limit(std::numeric_limits<std::size_t>::max()));
    };
    for (auto _ : state) benchmark::DoNotOptimize(render());
    state.SetComplexityN(state.range(0));
    report_memory(state, render);
}

void BM_Tcx(benchmark::State& state) {
    const auto recording = workout(static_cast<int>(state.range(0)));
    const auto render = [&] { return recording->tcx(); };
    for (auto _ : state) benchmark::DoNotOptimize(render());
    state.SetComplexityN(state.range(0));
    report_memory(state, render);
}

}  // namespace

// 1, 2, 4 and 6 hours of one-second samples.
BENCHMARK(BM_PayloadJson)->Arg(3600)->Arg(7200)->Arg(14400)->Arg(21600)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PayloadJsonEverySample)
    ->Arg(3600)->Arg(7200)->Arg(14400)->Arg(21600)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Tcx)->Arg(3600)->Arg(7200)->Arg(14400)->Arg(21600)->Unit(benchmark::kMillisecond)->Complexity();
