#pragma once
// A spell of failing writes without a full disk, a mount or file modes (so also for root): while it lasts, the
// process may not make any file longer than `bytes`, and a write that would fails with EFBIG ("File too large").
// SIGXFSZ, which would end the process, is ignored meanwhile. The limit and the signal's handling come back when
// the spell ends. The limit holds for every thread of the process: keep the spell around the one write under test.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &signal_), 0);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &limit_), 0);
        rlimit lowered = limit_;
        lowered.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &limit_);
        ::sigaction(SIGXFSZ, &signal_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit limit_{};
    struct sigaction signal_ {};
};

}  // namespace testing_support
