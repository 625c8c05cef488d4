#pragma once
// Internal faults: a violated invariant inside the core stops the process. Once a log sink is installed,
// the fault is first logged as one Error record under the target "panic".
#include <string_view>
#if !defined(__clang__)
#include <source_location>
#endif

namespace logging {

// Where a fault was raised. Clang 14 cannot build std::source_location with this standard library, but it
// has the builtins that GCC lacks one of; each compiler gets the form it supports.
struct SourcePlace {
    const char* file;
    unsigned line;
    unsigned column;
#if defined(__clang__)
    static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                         unsigned column = __builtin_COLUMN()) noexcept {
        return {file, line, column};
    }
#else
    static constexpr SourcePlace current(std::source_location here = std::source_location::current()) noexcept {
        return {here.file_name(), here.line(), here.column()};
    }
#endif
};

// Receives the fault's description ("file:line:column: message"). The handler chain ends in abort().
using FaultHandler = void (*)(std::string_view description);

// Installs `handler` and returns the one it replaced.
FaultHandler set_fault_handler(FaultHandler handler);

[[noreturn]] void fault(std::string_view message, SourcePlace where = SourcePlace::current());

// Installs the logging fault hook in front of the current fault handler and std::terminate handler.
void install_fault_hook();

}  // namespace logging

// Checks an invariant of the core; a false condition is an internal fault.
#define PEDALWICK_INVARIANT(condition, message) \
    do {                                        \
        if (!(condition)) ::logging::fault(message); \
    } while (false)
