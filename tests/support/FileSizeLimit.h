// Test helper: a disk that is about to fill, as the process's limit on the size of its files.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testing_support {

/// While it lives, files may grow to `bytes` and writes past that fail with EFBIG ("File too
/// large") instead of stopping the process, as writes to a full disk fail. Only regular files
/// are limited: the test's own output to a terminal or a pipe goes on.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

}  // namespace testing_support
