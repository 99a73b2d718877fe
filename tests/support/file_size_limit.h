#pragma once
// Limits the size of files this process may write, so that writes beyond it
// fail as on a full disk (the signal the limit raises is ignored meanwhile);
// the old limit and signal handling come back when it goes.
#include <csignal>
#include <sys/resource.h>

namespace z5test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool ok() const { return ok_; }

private:
    struct rlimit old_ = {};
    void (*oldHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

} // namespace z5test
