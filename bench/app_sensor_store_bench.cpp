// The sensor store's notification road: from a value the radio delivers to the snapshot's change signal, and
// the CPU the store spends per second of riding with six devices notifying four times a second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <memory>

#include "SensorStore/SensorStore.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimPackets.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"

namespace {

// Runs the Qt event loop for `seconds` of wall time.
void runEventLoop(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000.0), &loop, &QEventLoop::quit);
    loop.exec();
}

const QList<DeviceId>& sixDevices() {
    static const QList<DeviceId> ids{simcatalog::trainer(),  simcatalog::heartStrap(), simcatalog::powerMeter(),
                                     simcatalog::cadenceSensor(), simcatalog::footpod(), simcatalog::treadmill()};
    return ids;
}

// A store on the simulated radio with the given devices connected and subscribed.
struct Rig {
    Rig(Scheduler& scheduler, const Clock& clock, bool streaming, double periodSeconds, auto&& settle)
        : settings(dir.filePath(QStringLiteral("settings.ini"))), central(scheduler, clock) {
        simcatalog::addStandardDevices(central, false);
        central.setStreaming(streaming);
        for (const DeviceId& id : sixDevices()) {
            for (SimDevice::Stream& s : central.device(id)->streams) s.periodSeconds = periodSeconds;
        }
        store = std::make_unique<SensorStore>(central, settings, clock, scheduler);
        settle(1.0);
        for (const DeviceId& id : sixDevices()) store->connectDevice(id);
        settle(1.0);
    }
    QTemporaryDir dir;
    Settings settings;
    SimulatedCentral central;
    std::unique_ptr<SensorStore> store;
};

// Virtual time: the whole road from the radio's value to the change signal, per notification.
void NotificationToSnapshotSignal(benchmark::State& state) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    Rig rig(scheduler, clock, false, 1.0, [&](double s) { scheduler.advance(s); });
    std::int64_t changes = 0;
    QObject::connect(rig.store.get(), &SensorStore::snapshotChanged, [&] { ++changes; });
    std::int16_t watts = 100;
    for (auto _ : state) {
        watts = static_cast<std::int16_t>(watts == 300 ? 100 : watts + 1);
        const SimNotification packet{BleUuid::fromShort(0x1818), BleUuid::fromShort(0x2A63),
                                     simpackets::cyclingPower({watts, std::nullopt})};
        clock.advance(0.25);
        rig.central.send(simcatalog::powerMeter(), packet);
        scheduler.runDue();
    }
    state.counters["signals_per_notification"] =
        benchmark::Counter(static_cast<double>(changes) / static_cast<double>(state.iterations()));
}
BENCHMARK(NotificationToSnapshotSignal);

// The Qt event loop: a value delivered by the radio on the main thread, until the snapshot's first change
// signal (two queued hops: the radio's delivery and the store's own main-thread task).
void NotificationToSnapshotSignalOnTheEventLoop(benchmark::State& state) {
    QtScheduler scheduler(QCoreApplication::instance());
    Rig rig(scheduler, systemClock(), false, 1.0, runEventLoop);
    std::chrono::steady_clock::time_point signalled;
    bool seen = false;
    QObject::connect(rig.store.get(), &SensorStore::snapshotChanged, [&] {
        if (seen) return;
        seen = true;
        signalled = std::chrono::steady_clock::now();
    });
    std::int16_t watts = 100;
    for (auto _ : state) {
        watts = static_cast<std::int16_t>(watts == 300 ? 100 : watts + 1);
        const SimNotification packet{BleUuid::fromShort(0x1818), BleUuid::fromShort(0x2A63),
                                     simpackets::cyclingPower({watts, std::nullopt})};
        seen = false;
        const auto sent = std::chrono::steady_clock::now();
        rig.central.send(simcatalog::powerMeter(), packet);
        while (!seen) QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(signalled - sent).count());
    }
}
BENCHMARK(NotificationToSnapshotSignalOnTheEventLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Virtual time: one second of riding with six devices streaming at 4 Hz (24 notifications, the readout
// refresh twice) — the time per iteration is the CPU the store and the simulated radio spend per second.
void SixDevicesAt4HzPerSecond(benchmark::State& state) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    Rig rig(scheduler, clock, true, 0.25, [&](double s) { scheduler.advance(s); });
    std::int64_t changes = 0;
    QObject::connect(rig.store.get(), &SensorStore::snapshotChanged, [&] { ++changes; });
    for (auto _ : state) scheduler.advance(1.0);
    state.counters["signals_per_second"] =
        benchmark::Counter(static_cast<double>(changes) / static_cast<double>(state.iterations()));
    state.SetLabel(rig.store->snapshot().hasPower && rig.store->snapshot().hasPace ? "all readings live" : "READINGS MISSING");
}
BENCHMARK(SixDevicesAt4HzPerSecond)->Unit(benchmark::kMicrosecond);

// Real time: the process's CPU time over a few seconds of the event loop with six devices streaming at 4 Hz.
void SixDevicesAt4HzOnTheEventLoop(benchmark::State& state) {
    QtScheduler scheduler(QCoreApplication::instance());
    Rig rig(scheduler, systemClock(), true, 0.25, runEventLoop);
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const std::clock_t cpuBefore = std::clock();
        const auto wallBefore = std::chrono::steady_clock::now();
        runEventLoop(5.0);
        cpu += static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    state.counters["cpu_ms_per_second"] = benchmark::Counter(1000.0 * cpu / wall);
}
BENCHMARK(SixDevicesAt4HzOnTheEventLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
