#pragma once
// A named pipe for the tests of the readers, with a rescue for a reader that would block on it. A
// reader that opens a pipe for reading waits until a writer comes; a blocked open uses no CPU, so
// no CPU-time watchdog would ever see it, and a clock is not to be trusted on a loaded machine.
// Instead a helper thread opens the pipe for writing at once and closes it again: should the
// reader open the pipe, both opens complete, the reader reads an empty file and returns, and the
// test fails on what it returned rather than hanging. When the reader rightly never opens it, the
// destructor opens the reading end itself without waiting, which lets the helper go.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace test_support {

class FifoRescue {
public:
    // Makes a pipe at path (which must not exist yet); ok() tells whether it was made.
    explicit FifoRescue(std::string path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (!made_)
            return;
        // Again and again, for a reader that opens the file more than once.
        helper_ = std::thread([this] {
            while (!stop_.load()) {
                const int fd = ::open(path_.c_str(), O_WRONLY);
                if (fd < 0)
                    return;
                ::close(fd);
            }
        });
    }
    FifoRescue(const FifoRescue &) = delete;
    FifoRescue &operator=(const FifoRescue &) = delete;
    ~FifoRescue() {
        if (helper_.joinable()) {
            stop_.store(true);
            // A reading end held open lets the helper's open complete, whenever it reaches it.
            const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            helper_.join();
            if (fd >= 0)
                ::close(fd);
        }
        if (made_)
            ::unlink(path_.c_str());
    }
    bool ok() const { return made_; }
    const std::string &path() const { return path_; }

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::thread helper_;
};

} // namespace test_support
