/*
 * Exercises the logging functions by what reaches an installed sink: level filtering, target
 * shortening, throttling, sink replacement and the panic path. Most tests build a LogCapture, log
 * through the free functions and read the records back. The sink, the level and the fault handler
 * are shared by the whole process, so the tests that need a fresh process, or that end it, run
 * their statement in a death-test child and judge it by exit code and stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "logging/fault.hpp"
#include "logging/logging.hpp"
#include "logging/throttle.hpp"
#include "support/log_capture.hpp"

using logging::LogLevel;
using testing_support::LogCapture;

TEST(LoggingDeathTest, NothingIsLoggedBeforeASinkIsInstalled) {
    // The threadsafe style runs the test binary again for the child, so no sink left by an earlier
    // test is present there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            logging::info("pedalwick::plan", "early");
            std::_Exit(logging::enabled(LogLevel::Error) ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Logging, LevelFilterAppliesBeforeFormattingAndFollowsReinstall) {
    LogCapture capture(LogLevel::Info);
    int produced = 0;
    // Counting the calls tells a message that was never built from one that was built and then
    // dropped.
    auto producer = [&] {
        ++produced;
        return std::string("control point answered");
    };
    logging::log_with(LogLevel::Debug, "pedalwick::decode", producer);
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(produced, 0);

    // The same sink goes in again with a lower level, and the filter follows the latest install:
    // Debug now passes while Trace stays out.
    logging::set_log_sink(capture.sink(), LogLevel::Debug);
    logging::log_with(LogLevel::Debug, "pedalwick::decode", producer);
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].level, LogLevel::Debug);
    EXPECT_EQ(produced, 1);

    logging::trace("pedalwick::decode", "too chatty");
    EXPECT_EQ(capture.records().size(), 1u);
}

TEST(Logging, TargetPrefixIsStrippedOnlyFromLongerTargets) {
    struct Case {
        const char* target;
        const char* expected;
    };
    // The prefix counts only as a whole: "pedalwick::" leaves an empty target, while
    // "pedalwickx::plan" differs at its tenth character and stays as it is.
    const Case cases[] = {
        {"pedalwick::links", "links"},
        {"pedalwick::decode", "decode"},
        {"pedalwick", "pedalwick"},
        {"pedalwick::", ""},
        {"panic", "panic"},
        {"pedalwickx::plan", "pedalwickx::plan"},
    };
    LogCapture capture;
    for (const auto& c : cases) logging::warn(c.target, "m");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].target, cases[i].expected) << cases[i].target;
}

TEST(Logging, ThrottledWarningsCountWhatWasSuppressed) {
    LogCapture capture;
    struct Step {
        double at;
        const char* expected;  // nullptr: suppressed
    };
    // At 9.9 s a repeat is still held back. The record at 10.5 reports the two dropped since 0.0
    // and restarts the count, so the one at 20.5, exactly 10 s later, reports only the drop at
    // 12.0.
    const Step steps[] = {
        {0.0, "short packet"},
        {4.0, nullptr},
        {9.9, nullptr},
        {10.5, "short packet (2 similar suppressed)"},
        {12.0, nullptr},
        {20.5, "short packet (1 similar suppressed)"},
    };
    for (const auto& step : steps) {
        // Only the records may go here; the counts expected later need the throttle state to
        // survive from step to step.
        capture.clear();
        capture.set_clock(step.at);
        logging::warn_throttled("pedalwick::decode", "decode.short", [] { return std::string("short packet"); });
        const auto records = capture.records();
        if (step.expected == nullptr) {
            EXPECT_TRUE(records.empty()) << "at " << step.at;
        } else {
            ASSERT_EQ(records.size(), 1u) << "at " << step.at;
            EXPECT_EQ(records[0].message, step.expected);
            EXPECT_EQ(records[0].target, "decode");
            EXPECT_EQ(records[0].level, LogLevel::Warn);
        }
    }
}

TEST(Logging, ThrottleKeysAreIndependentAndMessagesAreProducedOnlyWhenLogged) {
    LogCapture capture;
    int produced = 0;
    auto producer = [&] {
        ++produced;
        return std::string("x");
    };
    logging::warn_throttled("pedalwick::decode", "a", producer);
    logging::warn_throttled("pedalwick::decode", "a", producer);
    logging::warn_throttled("pedalwick::decode", "b", producer);
    EXPECT_EQ(capture.records().size(), 2u);
    EXPECT_EQ(produced, 2);
}

namespace {
// A sink whose destruction logs: replacing it must not deadlock on the sink lock.
struct LoggingOnTeardownSink : logging::LogSink {
    void log(LogLevel, std::string_view, std::string_view) override {}
    ~LoggingOnTeardownSink() override { logging::info("pedalwick::test", "sink going away"); }
};
}  // namespace

TEST(Logging, ReplacingASinkWhoseTeardownLogsDoesNotDeadlock) {
    LogCapture capture;
    // Passed as a temporary, so the test keeps no owner and the next install is what destroys the
    // sink.
    logging::set_log_sink(std::make_shared<LoggingOnTeardownSink>(), LogLevel::Info);
    logging::set_log_sink(capture.sink(), LogLevel::Info);
    // The old sink is released after the swap, so its last words reach the new one.
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"sink going away"});
}

namespace {
int panic_records = 0;
struct CountingStderrSink : logging::LogSink {
    void log(LogLevel level, std::string_view target, std::string_view message) override {
        if (level == LogLevel::Error && target == "panic") {
            ++panic_records;
            // A string_view need not end in a null, so the length is passed as the precision.
            fprintf(stderr, "[%d] %.*s\n", panic_records, static_cast<int>(message.size()), message.data());
        }
    }
};
// Turns the count into the exit code, so code 1 means that exactly one panic line was logged
// before this handler ran.
void exit_with_panic_count(std::string_view) { std::_Exit(panic_records); }
}  // namespace

TEST(LoggingDeathTest, FaultLogsOnePanicLineThenRunsThePreviousHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler is set before the first sink, so the hook finds it as the previous one and can
    // pass control on. A hook installed twice would print "[2]" and exit with 2.
    EXPECT_EXIT(
        {
            logging::set_fault_handler(exit_with_panic_count);
            auto sink = std::make_shared<CountingStderrSink>();
            logging::set_log_sink(sink, LogLevel::Info);
            logging::set_log_sink(sink, LogLevel::Debug);  // the hook is installed once only
            logging::fault("step index out of range");
        },
        testing::ExitedWithCode(1), R"(\[1\] .*logging_test\.cpp:[0-9]+:[0-9]+: step index out of range)");
}

TEST(LoggingDeathTest, UncaughtExceptionIsLoggedAsPanic) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            logging::set_log_sink(std::make_shared<CountingStderrSink>(), LogLevel::Info);
            try {
                throw std::runtime_error("bad state");
            } catch (...) {
                // Called inside the catch block, so the exception is still current and a terminate
                // handler can read its text.
                std::terminate();  // as for an exception escaping a noexcept function
            }
        },
        R"(\[1\] uncaught exception: bad state)");
}
