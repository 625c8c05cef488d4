/*
 * Ends the process on an internal fault after reporting it. fault() builds the description, calls
 * the current handler and aborts. install_fault_hook() puts logging in front of both that handler
 * and the std::terminate handler, and each hook logs first and then calls the one it displaced.
 */
#include "logging/fault.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <fmt/format.h>

#include "logging/logging.hpp"

namespace logging {
namespace {

// Returns after printing; the abort() follows in fault(). The explicit length is needed because a
// string_view need not end in a null character.
void print_and_abort(std::string_view description) {
    std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(description.size()), description.data());
}

std::atomic<FaultHandler> current_handler{print_and_abort};
FaultHandler handler_before_hook = nullptr;
std::terminate_handler terminate_before_hook = nullptr;

void log_fault(std::string_view description) {
    // enabled() is false until a sink was installed: the hook then only passes the fault on.
    if (enabled(LogLevel::Error)) log(LogLevel::Error, "panic", description);
}

void logging_fault_hook(std::string_view description) {
    log_fault(description);
    if (handler_before_hook) handler_before_hook(description);
}

std::string describe_current_exception() {
    if (auto current = std::current_exception()) {
        try {
            // Rethrowing is the way to learn the type of an exception held by an exception_ptr.
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            return fmt::format("uncaught exception: {}", e.what());
        } catch (...) {
            return "uncaught exception of an unknown type";
        }
    }
    return "terminate called without an active exception";
}

void logging_terminate_hook() {
    log_fault(describe_current_exception());
    if (terminate_before_hook) terminate_before_hook();
    // A terminate handler must not return, so this covers an earlier handler that is absent or
    // comes back.
    std::abort();
}

}  // namespace

FaultHandler set_fault_handler(FaultHandler handler) {
    // Null selects the printing handler, so the stored pointer is never null and fault() can call
    // it unchecked.
    return current_handler.exchange(handler ? handler : print_and_abort);
}

void fault(std::string_view message, SourcePlace where) {
    const std::string description =
        fmt::format("{}:{}:{}: {}", where.file, where.line, where.column, message);
    current_handler.load()(description);
    std::abort();
}

// Must run only once: a second run would save the hooks as their own predecessors, and they would
// call themselves without end. set_log_sink() ensures this with std::call_once.
void install_fault_hook() {
    handler_before_hook = set_fault_handler(logging_fault_hook);
    terminate_before_hook = std::set_terminate(logging_terminate_hook);
}

}  // namespace logging
