// Reading members of a ZIP archive where they lie: the end record, the central directory, then one
// member. Offsets and sizes come from the file and may be forged: every sum of them is taken in 64
// bits before it is compared with the file size.
#include "gsz/GszArchive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvelo {
namespace {

std::uint32_t le16(const std::string &b, std::uint64_t at) {
    return std::uint32_t(static_cast<unsigned char>(b[at])) | std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t le32(const std::string &b, std::uint64_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

[[noreturn]] void refuse(const std::string &message) {
    throw std::runtime_error(message);
}

// A member's name as a message shows it: a zero byte in it would end the message there.
std::string shown(const std::string &name) {
    std::string text;
    for (const char c : name)
        text += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
    return text;
}

} // namespace

std::uint32_t crc32Of(const std::string &bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace {

// The archive held in memory: the tests' and the mutation loops' archives.
class MemorySource : public GszByteSource {
public:
    explicit MemorySource(const std::string &bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::string read(std::uint64_t offset, std::size_t length) override {
        return bytes_.substr(std::size_t(offset), length);
    }

private:
    const std::string &bytes_;
};

// The end record nearest the end of the file lies within the reach of a maximal comment.
constexpr std::uint64_t kEndSearch = 66000;

const char *const kDamagedDirectory =
    "gsz: the file is damaged: its list of contents is broken (damaged ZIP central directory)";

} // namespace

#ifdef _WIN32
GszFileSource::GszFileSource(const std::string &path) : path_(path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path name;
    try {
        name = fs::u8path(path);
    } catch (const std::exception &) {
        refuse("gsz: cannot open " + path);
    }
    if (!fs::is_regular_file(fs::status(name, error)) || error)
        refuse("gsz: cannot open " + path + (error ? std::string() : ": it is not a regular file"));
    auto *in = new std::ifstream(name, std::ios::binary);
    if (!*in) {
        delete in;
        refuse("gsz: cannot open " + path);
    }
    in->seekg(0, std::ios::end);
    size_ = std::uint64_t(in->tellg());
    stream_ = in;
}

GszFileSource::~GszFileSource() {
    delete static_cast<std::ifstream *>(stream_);
}

std::string GszFileSource::read(std::uint64_t offset, std::size_t length) {
    auto *in = static_cast<std::ifstream *>(stream_);
    std::string out(length, '\0');
    in->clear();
    in->seekg(std::streamoff(offset));
    in->read(out.data(), std::streamsize(length));
    if (std::size_t(in->gcount()) != length)
        refuse("gsz: cannot read " + path_);
    return out;
}
#else
GszFileSource::GszFileSource(const std::string &path) : path_(path) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        refuse("gsz: cannot open " + path);
    if (!S_ISREG(before.st_mode))
        refuse("gsz: cannot open " + path + ": it is not a regular file");
    // O_NONBLOCK: should the name have become a pipe since the check, the open returns at once.
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        refuse("gsz: cannot open " + path);
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        refuse("gsz: cannot open " + path + ": it is not a regular file");
    }
    size_ = std::uint64_t(opened.st_size);
}

GszFileSource::~GszFileSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string GszFileSource::read(std::uint64_t offset, std::size_t length) {
    std::string out(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, out.data() + done, length - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // A file cut short while it is read ends like a damaged one.
        if (got <= 0)
            refuse("gsz: cannot read " + path_);
        done += std::size_t(got);
    }
    return out;
}
#endif

GszArchiveReader::GszArchiveReader(GszByteSource &source, std::string path) : source_(source), path_(std::move(path)) {
    const std::uint64_t size = source_.size();
    if (size < 22)
        refuse("gsz: the file is damaged or cut short, or is no GeoStudio file: it is too small to be one (a .gsz "
               "file is a ZIP archive)");

    tailStart_ = size > kEndSearch ? size - kEndSearch : 0;
    tail_ = source_.read(tailStart_, std::size_t(size - tailStart_));
    std::uint64_t end = 0;
    bool found = false;
    for (std::uint64_t at = tail_.size() - 22 + 1; at-- > 0;) {
        if (le32(tail_, at) == 0x06054b50u) {
            end = at;
            found = true;
            break;
        }
    }
    if (!found)
        refuse("gsz: the file is damaged or cut short, or is no GeoStudio file: the end of its list of contents "
               "is missing (no ZIP end-of-central-directory record)");

    const std::uint32_t total = le16(tail_, end + 10);
    std::uint64_t at = le32(tail_, end + 16);
    // Every entry takes 46 bytes at least: a count the rest of the file cannot hold is refused
    // before any entry is read.
    if (at > size || std::uint64_t(total) * 46 > size - at)
        refuse(kDamagedDirectory);
    // A GeoStudio file with thousands of result members has a directory of some hundred kilobytes;
    // forged name lengths could make one of gigabytes.
    std::uint64_t names = 0;
    for (std::uint32_t i = 0; i < total; ++i) {
        if (at + 46 > size)
            refuse(kDamagedDirectory);
        const std::string fixed = bytesAt(at, 46);
        if (le32(fixed, 0) != 0x02014b50u)
            refuse(kDamagedDirectory);
        Entry e;
        e.method = std::uint16_t(le16(fixed, 10));
        e.crc = le32(fixed, 16);
        e.compressedSize = le32(fixed, 20);
        e.uncompressedSize = le32(fixed, 24);
        e.localHeaderOffset = le32(fixed, 42);
        const std::uint64_t nameLength = le16(fixed, 28);
        const std::uint64_t nameStart = at + 46;
        names += nameLength;
        if (names > kGszMaxDirectoryNames)
            refuse("gsz: the archive's member names take more than 16 MiB, far more than a GeoStudio file holds");
        e.name = bytesAt(nameStart, std::size_t(std::min(nameLength, size - nameStart)));
        at = nameStart + nameLength + le16(fixed, 30) + le16(fixed, 32);
        entries_.push_back(std::move(e));
    }
}

std::string GszArchiveReader::bytesAt(std::uint64_t offset, std::size_t length) {
    if (offset >= tailStart_)
        return tail_.substr(std::size_t(offset - tailStart_), length);
    // A range that runs into the tail is read up to it and taken from it after.
    const std::uint64_t before = std::min<std::uint64_t>(length, tailStart_ - offset);
    std::string out = source_.read(offset, std::size_t(before));
    if (before < length)
        out += tail_.substr(0, std::size_t(length - before));
    return out;
}

std::string GszArchiveReader::member(const std::string &name) {
    const Entry *member = nullptr;
    for (const Entry &e : entries_) {
        if (e.name == name) {
            member = &e;
            break;
        }
    }
    if (!member)
        refuse("gsz: no member named " + shown(name) + " in " + path_);

    const std::uint64_t size = source_.size();
    const std::string named = shown(name);
    const std::uint64_t header = member->localHeaderOffset;
    const std::string damagedHeader =
        "gsz: the file is damaged: " + named + " is not where its list of contents says (damaged ZIP local header)";
    if (header + 30 > size)
        refuse(damagedHeader);
    const std::string local = bytesAt(header, 30);
    if (le32(local, 0) != 0x04034b50u)
        refuse(damagedHeader);
    const std::uint64_t start = header + 30 + le16(local, 26) + le16(local, 28);
    if (start + member->compressedSize > size)
        refuse("gsz: the file is damaged or cut short: " + named +
               " runs past the end of the file (member data runs past end of file)");
    if (member->uncompressedSize > kGszMaxMemberSize)
        refuse("gsz: member " + named +
               " is larger than 64 MiB, far more than a GeoStudio model holds; it is refused "
               "before it is unpacked");
    // The packed size is bounded by the unpacked one before a byte of it is read: a directory that
    // records gigabytes packed into a few bytes unpacked would otherwise be read whole, only to be
    // refused afterwards.
    const std::string mismatch = "gsz: the file is damaged: " + named +
                                 " does not unpack to the size its list of contents records (size mismatch)";
    if (member->method == 0 && member->compressedSize != member->uncompressedSize)
        refuse(mismatch);
    if (member->method == 8 && member->compressedSize > gszMaxDeflatedSize(member->uncompressedSize))
        refuse(mismatch);

    std::string data;
    if (member->method == 0) {
        data = bytesAt(start, member->compressedSize);
    } else if (member->method == 8) {
        try {
            data = inflate(bytesAt(start, member->compressedSize), member->uncompressedSize);
        } catch (const InflateLimitExceeded &) {
            refuse(mismatch);
        } catch (const std::runtime_error &error) {
            // The decoder's reason names the fault in the stream; the file is what the user can act on.
            const std::string reason = error.what();
            refuse("gsz: the file is damaged: " + named + " cannot be unpacked (" +
                   (reason.rfind("gsz: ", 0) == 0 ? reason.substr(5) : reason) + ")");
        }
    } else {
        refuse("gsz: " + named + " is packed in a way this program does not read (unsupported ZIP compression method " +
               std::to_string(member->method) + "); save the file again from GeoStudio");
    }
    if (data.size() != member->uncompressedSize)
        refuse(mismatch);
    if (crc32Of(data) != member->crc)
        refuse("gsz: the file is damaged: the contents of " + named + " do not match their checksum (CRC mismatch)");
    return data;
}

std::vector<Entry> centralDirectory(const std::string &bytes) {
    MemorySource source(bytes);
    return GszArchiveReader(source, {}).entries();
}

std::vector<std::string> gszListArchiveMembers(const std::string &path) {
    GszFileSource source(path);
    const GszArchiveReader archive(source, path);
    std::vector<std::string> names;
    for (const Entry &e : archive.entries())
        names.push_back(e.name);
    return names;
}

std::string gszReadArchiveMember(const std::string &path, const std::string &name) {
    GszFileSource source(path);
    return GszArchiveReader(source, path).member(name);
}

std::string readMember(const std::string &bytes, const std::string &name, const std::string &path) {
    MemorySource source(bytes);
    return GszArchiveReader(source, path).member(name);
}

} // namespace tarvelo
