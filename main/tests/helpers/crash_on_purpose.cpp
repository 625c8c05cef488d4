// Installs the crash report writer in the folder given as the first argument, then dies of the fault the
// second argument names ("segv": a write through a null pointer, the default; "abort": abort()). The crash
// reporter's tests read what it leaves.
#include <QDateTime>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SupportServices/CrashReportWriter.hpp"

namespace {

// Not inlined, so that the backtrace names a frame of this program.
[[gnu::noinline]] void crash(const char* how) {
    if (std::strcmp(how, "abort") == 0) std::abort();
    volatile int* nowhere = nullptr;
    *nowhere = 42;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fputs("usage: crash_on_purpose FOLDER [segv|abort]\n", stderr);
        return 2;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray header = CrashReportWriter::header(QStringLiteral("9.8.7"), QStringLiteral("Test OS, Linux 1.2.3"), now, 4242);
    if (const auto failure = CrashReportWriter::install(QString::fromLocal8Bit(argv[1]), now, header)) {
        std::fprintf(stderr, "%s\n", failure->toLocal8Bit().constData());
        return 1;
    }
    crash(argc > 2 ? argv[2] : "segv");
    return 0;
}
