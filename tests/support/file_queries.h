#pragma once
// Which files of a folder one thread asks the file system about (stat, statx, lstat, access): a
// question about a file on a stalled network share, or one per file of a large folder, holds the
// thread that asks. A test built with file_queries.cpp watches the window thread: the calls of the
// C library are interposed for the whole test program and counted when they come from that thread
// and name a file inside the folder. Linux only.
#include <string>
#include <vector>

namespace test_support {

class FileQueries {
public:
    // Starts counting the calling thread's questions about the files inside folder (an absolute
    // path); ends with the object.
    explicit FileQueries(const std::string &folder);
    ~FileQueries();
    FileQueries(const FileQueries &) = delete;
    FileQueries &operator=(const FileQueries &) = delete;

    // The paths asked about so far, in order.
    std::vector<std::string> paths() const;
};

} // namespace test_support
