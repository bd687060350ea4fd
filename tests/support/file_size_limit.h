#pragma once
// A full device, made without root: while a FileSizeLimit lives, every write of the process past
// the limit fails (EFBIG), the first one short, exactly where a disk that fills up stops taking
// bytes. POSIX only.
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include <QString>

namespace test_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // The system's words for the failure, as a writer passes them on.
    static QString reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

} // namespace test_support
#endif
