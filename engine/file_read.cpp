#include "engine/file_read.h"

#include <cerrno>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace slope_stability {

namespace {

WholeFile failed(FileReadFailure failure, std::string reason) {
    WholeFile out;
    out.failure = failure;
    out.reason = std::move(reason);
    return out;
}

WholeFile notRegular() {
    return failed(FileReadFailure::not_regular, "it is not a regular file");
}

WholeFile tooLarge(std::uint64_t max_bytes) {
    return failed(FileReadFailure::too_large, "it is " + size_limit_text(max_bytes));
}

#ifndef _WIN32
std::string systemReason() {
    return std::strerror(errno);
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};
#endif

} // namespace

std::string size_limit_text(std::uint64_t max_bytes) {
    constexpr std::uint64_t mb = 1024 * 1024;
    if (max_bytes >= mb && max_bytes % mb == 0)
        return "larger than " + std::to_string(max_bytes / mb) + " MB";
    return "larger than " + std::to_string(max_bytes) + " bytes";
}

std::string zero_tail_damage(const std::string &bytes) {
    const std::size_t last = bytes.find_last_not_of('\0');
    if (bytes.empty() || last == bytes.size() - 1)
        return {};
    const std::size_t start = last == std::string::npos ? 0 : last + 1;
    if (start > 0 && bytes.find('\0') < start)
        return {};
    const std::string how = ", as a crash or a full disk leaves a file that was being written";
    const std::size_t zeros = bytes.size() - start;
    if (start == 0)
        return "is damaged: it holds nothing but zero bytes (" + std::to_string(zeros) + " of them)" + how;
    return "is damaged: " +
           (zeros == 1 ? std::string("its last byte, byte ") + std::to_string(start + 1) + ", is a zero byte"
                       : "its last " + std::to_string(zeros) + " bytes, from byte " + std::to_string(start + 1) +
                             " on, are zero bytes") +
           " where its text should be" + how;
}

WholeFile read_regular_file(const std::string &path, std::uint64_t max_bytes) {
#ifdef _WIN32
    // No pipe of this system blocks an open by name in the same way; the kind is still checked.
    namespace fs = std::filesystem;
    fs::path name;
    try {
        name = fs::u8path(path);
    } catch (const EngineFailure &) {
        return failed(FileReadFailure::cannot_open, "the name cannot be used");
    }
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (error)
        return failed(FileReadFailure::cannot_open, error.message());
    if (!fs::is_regular_file(status))
        return notRegular();
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return failed(FileReadFailure::cannot_open, "it cannot be opened");
    WholeFile out;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        out.bytes.append(buffer, std::size_t(in.gcount()));
        if (out.bytes.size() > max_bytes)
            return tooLarge(max_bytes);
    }
    if (in.bad())
        return failed(FileReadFailure::read_error, "it could not be read");
    return out;
#else
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        return failed(FileReadFailure::cannot_open, systemReason());
    if (!S_ISREG(before.st_mode))
        return notRegular();
    if (std::uint64_t(before.st_size) > max_bytes)
        return tooLarge(max_bytes);
    // O_NONBLOCK: should the name have become a pipe since the check, the open returns at once
    // instead of waiting for a writer. It changes nothing for a regular file.
    Descriptor file;
    do {
        file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0)
        return failed(FileReadFailure::cannot_open, systemReason());
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0)
        return failed(FileReadFailure::cannot_open, systemReason());
    if (!S_ISREG(opened.st_mode))
        return notRegular();

    // The file opened may not be the one looked at: its size is checked again before room is made.
    if (std::uint64_t(opened.st_size) > max_bytes)
        return tooLarge(max_bytes);

    WholeFile out;
    out.bytes.reserve(std::size_t(opened.st_size) + 1);
    // Up to one byte past the limit: that byte alone tells a file that is too large.
    std::vector<char> buffer(std::size_t(1) << 16);
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(FileReadFailure::read_error, systemReason());
        }
        if (got == 0)
            break;
        out.bytes.append(buffer.data(), std::size_t(got));
        if (out.bytes.size() > max_bytes)
            return tooLarge(max_bytes);
    }
    return out;
#endif
}

} // namespace slope_stability
