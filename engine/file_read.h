#pragma once
// Reading an outside file whole, for every reader of the program. Only a regular file is read: a
// pipe would block the open (and the window with it) until a writer came, and a device such as
// /dev/zero never ends. The size is checked while reading, since a file that grows, or one whose
// size the system does not know, has no size to trust.
#include <cstdint>
#include <string>

namespace slope_stability {

enum class FileReadFailure {
    none,
    cannot_open, // missing, no permission, a name that cannot be used
    not_regular, // a folder, a pipe, a socket or a device
    too_large,   // more bytes than the reader takes
    read_error,  // the system failed while reading
};

struct WholeFile {
    std::string bytes; // the file's bytes when `failure` is none
    FileReadFailure failure = FileReadFailure::none;
    std::string reason; // the end of a sentence, e.g. "it is not a regular file"
};

// The bytes of the file at `path` (UTF-8 on every platform), when it is a regular file of at most
// `max_bytes` bytes. Never blocks on a pipe: the kind is checked before opening, and the open
// itself does not wait, so that a file replaced by a pipe in between is refused too.
WholeFile read_regular_file(const std::string &path, std::uint64_t max_bytes);

// "larger than 64 MB", "larger than 1048576 bytes": the limit as the sentences name it.
std::string size_limit_text(std::uint64_t max_bytes);

// A text file that ends in zero bytes was damaged while it was written: a crash or a full disk
// leaves the file at its full length with zeros where its last blocks never arrived, and a file of
// nothing but zeros lost all of them. No text format the program reads holds a zero byte. Returns
// the end of a sentence that begins with what the file is ("The project file " + ...), e.g. "is
// damaged: its last 4096 bytes, from byte 1201 on, are zero bytes where its text should be, as a
// crash or a full disk leaves a file that was being written"; empty when the bytes do not end in
// zeros, or hold a zero byte before the zeros at their end (a text of another encoding, such as
// UTF-16, holds them throughout: it is not a damaged file).
std::string zero_tail_damage(const std::string &bytes);

} // namespace slope_stability
