/*
 * Defines the file-status calls in the test program itself, so that calls resolved at load time
 * arrive here, are noted and then go on to the next definition. A FileQueries object switches the
 * noting on and off. What it records is kept in one process-wide set of variables, so only one
 * object may live at a time: a second would clear the first's list and take over its thread and
 * folder.
 */
#include "tests/support/file_queries.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace {

// Guards the four variables below, since the interposed calls may come from any thread.
std::mutex watchLock;
bool watching = false;
pthread_t watchedThread{};
std::string watchedPrefix;
std::vector<std::string> asked;

void note(const char *path) {
    if (!path)
        return;
    const std::lock_guard<std::mutex> lock(watchLock);
    if (!watching || !pthread_equal(pthread_self(), watchedThread))
        return;
    // With the prefix "/tmp/a/", "/tmp/a/x" is recorded, but "/tmp/a/" itself and "/tmp/ab/x" are
    // not. The comparison is of text alone, so a relative path to the same file does not match.
    if (std::strncmp(path, watchedPrefix.c_str(), watchedPrefix.size()) == 0 && path[watchedPrefix.size()] != '\0')
        asked.emplace_back(path);
}

// RTLD_NEXT looks past this program's own definition; calling the function by name would come back
// to the wrapper without end.
template <typename Function> Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace test_support {

FileQueries::FileQueries(const std::string &folder) {
    const std::lock_guard<std::mutex> lock(watchLock);
    watching = true;
    watchedThread = pthread_self();
    watchedPrefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    asked.clear();
}

FileQueries::~FileQueries() {
    const std::lock_guard<std::mutex> lock(watchLock);
    watching = false;
    asked.clear();
}

std::vector<std::string> FileQueries::paths() const {
    const std::lock_guard<std::mutex> lock(watchLock);
    return asked;
}

} // namespace test_support

// The C library's entries as the toolkit's libraries call them, each passed on to the library's own.
extern "C" {

int stat(const char *path, struct stat *buffer) noexcept {
    static const auto real = next<int (*)(const char *, struct stat *)>("stat");
    // Noted before the call, so questions about files that do not exist count too. The real call
    // comes last, leaving its errno to the caller.
    note(path);
    return real(path, buffer);
}

int stat64(const char *path, struct stat64 *buffer) noexcept {
    static const auto real = next<int (*)(const char *, struct stat64 *)>("stat64");
    note(path);
    return real(path, buffer);
}

int lstat(const char *path, struct stat *buffer) noexcept {
    static const auto real = next<int (*)(const char *, struct stat *)>("lstat");
    note(path);
    return real(path, buffer);
}

int lstat64(const char *path, struct stat64 *buffer) noexcept {
    static const auto real = next<int (*)(const char *, struct stat64 *)>("lstat64");
    note(path);
    return real(path, buffer);
}

int statx(int directory, const char *path, int flags, unsigned int mask, struct statx *buffer) noexcept {
    static const auto real = next<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx");
    note(path);
    return real(directory, path, flags, mask, buffer);
}

int access(const char *path, int mode) noexcept {
    static const auto real = next<int (*)(const char *, int)>("access");
    note(path);
    return real(path, mode);
}

} // extern "C"
