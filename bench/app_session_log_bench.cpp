// What one session-log call costs the calling thread (time, usage hand-off, queueing the line), and how many
// lines a second the writer thread puts into the file.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "SessionLog/SessionLog.hpp"
#include "Support/Clock.hpp"

namespace {

const QString message = QStringLiteral("Trainer answered Set Target Power with Success (target 215 W)");

void BM_SessionLogCall(benchmark::State& state) {
    QTemporaryDir dir;
    SessionLog log(dir.path(), systemClock(), [](std::string_view, bool) {});
    log.start();
    for (auto _ : state) log.info("erg", message);
    log.waitUntilWritten();
}
BENCHMARK(BM_SessionLogCall);

void BM_SessionLogWrittenToFile(benchmark::State& state) {
    QTemporaryDir dir;
    SessionLog log(dir.path(), systemClock(), [](std::string_view, bool) {});
    log.start();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) log.info("erg", message);
        log.waitUntilWritten();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SessionLogWrittenToFile)->Unit(benchmark::kMillisecond);

}  // namespace
