// Costs of what the workout tick calls twice a second: the virtual speed, a gear's grade, the smoothed power
// and a landscape travel update.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "gearing/virtual_gears.hpp"
#include "landscape/landscape_travel.hpp"
#include "landscape/virtual_speed.hpp"
#include "smoothing/power_smoother.hpp"

namespace {

void BM_VirtualSpeed(benchmark::State& state) {
    double watts = 50.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(landscape::virtual_speed_mps(watts));
        watts = watts > 1500.0 ? 50.0 : watts + 7.0;
    }
}
BENCHMARK(BM_VirtualSpeed);

void BM_VirtualGearGrade(benchmark::State& state) {
    std::uint8_t gear = 1;
    double speed = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gearing::virtual_gear_grade(gear, speed));
        gear = gear == 24 ? 1 : gear + 1;
        speed = speed > 15.0 ? 0.0 : speed + 0.3;
    }
}
BENCHMARK(BM_VirtualGearGrade);

// A power meter sending 4 readings a second, read back twice a second.
void BM_PowerSmootherTick(benchmark::State& state) {
    auto smoother = smoothing::PowerSmoother::create();
    double now = 0.0;
    for (auto _ : state) {
        smoother->add(now, 250.0);
        smoother->add(now + 0.25, 255.0);
        benchmark::DoNotOptimize(smoother->watts(now + 0.5));
        now += 0.5;
    }
}
BENCHMARK(BM_PowerSmootherTick);

void BM_LandscapeTravelByPower(benchmark::State& state) {
    auto travel = landscape::LandscapeTravel::create();
    double now = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(travel->update({now, std::nullopt, std::nullopt, 230.0}));
        now += 0.5;
    }
}
BENCHMARK(BM_LandscapeTravelByPower);

}  // namespace
