// Throughput of the measurement decoders and the heap allocations each packet costs.
#if defined(__GNUC__) && !defined(__clang__)
// The counting operator new below hands out malloc'd memory; GCC cannot see that the matching delete frees it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "decode/control_point.hpp"
#include "decode/measurements.hpp"
#include "zwift/ride_controls.hpp"

namespace {
// Measures how fast the packet decoders run and how often they reach for the heap. Each benchmark
// hands run a packet and a decoder; run calls the decoder in the timed loop and reports packets
// per second and allocations per packet. The allocation figure comes from this one counter, which
// the replaced global operator new raises for whatever code in the program allocates, so run works
// with the difference between two readings, not the value itself.
std::atomic<std::uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null without having failed, which would end in bad_alloc here; asking
    // for one byte keeps null meaning out of memory.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename Decode>
void run(benchmark::State& state, const Bytes& packet, Decode decode) {
    // Read after the packet's vector has been built by the caller, so the input's own allocation
    // stays out of the count.
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        auto result = decode(packet);
        // Keeps the optimizer from dropping a decode whose result nobody reads.
        benchmark::DoNotOptimize(result);
    }
    const double packets = static_cast<double>(state.iterations());
    state.counters["packets/s"] = benchmark::Counter(packets, benchmark::Counter::kIsRate);
    state.counters["allocs/packet"] = static_cast<double>(allocations.load() - before) / packets;
}

void heart_rate(benchmark::State& s) { run(s, {0x01, 0x48, 0x00}, decode::decode_heart_rate); }
void cycling_power(benchmark::State& s) { run(s, {0x20, 0x00, 0xC8, 0x00, 0x5A, 0x00}, decode::decode_cycling_power); }
void running(benchmark::State& s) {
    run(s, {0x03, 0x80, 0x02, 0x5A, 0x64, 0x00, 0x0A, 0x00, 0x00, 0x00}, decode::decode_running_speed_cadence);
}
void indoor_bike(benchmark::State& s) {
    run(s, {0xFE, 0x02, 0x60, 0x09, 0x00, 0x00, 0xB4, 0x00, 0x00, 0x00, 0x45, 0x23, 0x01, 0x00, 0x00, 0xFA, 0x00, 0x00,
            0x00, 0x96},
        decode::decode_indoor_bike_data);
}
void treadmill(benchmark::State& s) {
    run(s, {0xFE, 0x1F, 0x20, 0x03, 0x00, 0x00, 0xA0, 0x86, 0x01, 0x19, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0x96, 0, 0, 0, 0, 0, 0x10, 0x00, 0x2C, 0x01},
        decode::decode_treadmill_data);
}
void cycling_cadence(benchmark::State& s) {
    // Lives outside the lambda because cadence comes from the difference between successive
    // packets; a fresh history per call would never have a previous one to compare with.
    decode::CrankHistory history;
    std::uint16_t revolutions = 0, time = 0;
    Bytes packet{0x02, 0, 0, 0, 0};
    run(s, packet, [&](const Bytes&) {
        ++revolutions;
        // Event time counts 1/1024 s, so one revolution per 683 ticks is 0.667 s, or about 90 rpm.
        // The cast lets the counter wrap at 65536 as the 16-bit field does.
        time = static_cast<std::uint16_t>(time + 683);  // 90 rpm
        // Both counters go out low byte first, rebuilt on each call; the packet handed to run is
        // ignored.
        const std::uint8_t bytes[] = {0x02, static_cast<std::uint8_t>(revolutions), static_cast<std::uint8_t>(revolutions >> 8),
                                      static_cast<std::uint8_t>(time), static_cast<std::uint8_t>(time >> 8)};
        return decode::decode_cycling_cadence(bytes, history);
    });
}
void control_response(benchmark::State& s) { run(s, {0x80, 0x05, 0x01}, decode::decode_control_response); }
void zwift_ride(benchmark::State& s) {
    run(s, {0x23, 0x08, 0xFF, 0xFF, 0x03, 0x1A, 0x05, 0x08, 0x00, 0x10, 0xC7, 0x01}, zwift::decode_zwift_ride);
}
// A rejected packet goes through the warning throttle (no sink installed, so nothing is formatted).
void rejected_heart_rate(benchmark::State& s) { run(s, {0x01, 0x48}, decode::decode_heart_rate); }

}  // namespace

BENCHMARK(heart_rate);
BENCHMARK(cycling_power);
BENCHMARK(cycling_cadence);
BENCHMARK(running);
BENCHMARK(indoor_bike);
BENCHMARK(treadmill);
BENCHMARK(control_response);
BENCHMARK(zwift_ride);
BENCHMARK(rejected_heart_rate);
