#pragma once
// The .gsz container: a ZIP archive, its members stored or deflated. Every
// refusal is a std::runtime_error whose message begins with "gsz: " and is shown to the user.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvelo {

// One member as the central directory records it.
struct Entry {
    std::string name; // the stored name bytes; data, never a path
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t localHeaderOffset = 0;
};

// The bytes of an archive, read where they are needed: the end record and the central directory
// first, then the one member asked for. A file that is not a ZIP is refused after reading its last
// 66 kB, however large it is.
class GszByteSource {
public:
    virtual ~GszByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly `length` bytes from `offset`; the caller keeps every range within size().
    virtual std::string read(std::uint64_t offset, std::size_t length) = 0;
};

// A regular file on disk, opened without waiting on a pipe; "gsz: cannot open " and the path
// when it cannot be opened or is not a regular file.
class GszFileSource : public GszByteSource {
public:
    explicit GszFileSource(const std::string &path);
    ~GszFileSource() override;
    GszFileSource(const GszFileSource &) = delete;
    GszFileSource &operator=(const GszFileSource &) = delete;
    std::uint64_t size() const override { return size_; }
    std::string read(std::uint64_t offset, std::size_t length) override;

private:
    std::string path_;
    std::uint64_t size_ = 0;
    int fd_ = -1;
    void *stream_ = nullptr; // the platform's file stream where there is no descriptor
};

// An archive read through a source: its directory is read once, on opening, and each member
// asked for is read from its own place. Bytes already read for the directory are not read again.
class GszArchiveReader {
public:
    GszArchiveReader(GszByteSource &source, std::string path);
    const std::vector<Entry> &entries() const { return entries_; }
    // The member's uncompressed bytes, checked against the recorded size and CRC-32.
    std::string member(const std::string &name);

private:
    std::string bytesAt(std::uint64_t offset, std::size_t length);
    GszByteSource &source_;
    std::string path_;
    std::uint64_t tailStart_ = 0;
    std::string tail_; // the last bytes of the file, where the end record was sought
    std::vector<Entry> entries_;
};

// The names of every member, in directory order.
std::vector<std::string> gszListArchiveMembers(const std::string &path);
// The member's uncompressed bytes, checked against the recorded size and CRC-32.
std::string gszReadArchiveMember(const std::string &path, const std::string &name);

// The member of an archive already in memory; path names the file in the messages.
std::string readMember(const std::string &bytes, const std::string &name, const std::string &path);
std::vector<Entry> centralDirectory(const std::string &bytes);
// The CRC-32 of ZIP (reflected polynomial 0xEDB88320); one table serves reader and writer.
std::uint32_t crc32Of(const std::string &bytes);

// The largest member the reader decodes, and the largest file it reads. The model XML GeoStudio
// writes is tens of kilobytes, and the element cap of the XML reader is reached within a few
// megabytes: a larger member is refused before it is unpacked, so a small crafted file cannot make
// the reader spend hundreds of megabytes on text it would refuse anyway.
constexpr std::uint64_t kGszMaxMemberSize = std::uint64_t(64) << 20;
// The most bytes of member names the directory may hold.
constexpr std::uint64_t kGszMaxDirectoryNames = std::uint64_t(16) << 20;

// The most bytes a DEFLATE stream of `uncompressed` bytes takes: stored blocks cost 5 bytes in
// 65535, and every writer falls back to them where compressing would grow the data. The margin
// of an eighth leaves room for writers that flush often; a member recorded as larger packed is
// refused before its packed bytes are read.
constexpr std::uint64_t gszMaxDeflatedSize(std::uint64_t uncompressed) {
    return uncompressed + uncompressed / 8 + 4096;
}

// Thrown by inflate when the decoded bytes would pass the given limit; the archive reader names
// the member in its own message.
class InflateLimitExceeded : public std::runtime_error {
public:
    InflateLimitExceeded() : std::runtime_error("gsz: deflate output is larger than its recorded size") {}
};

// Decodes a raw DEFLATE stream (no zlib or gzip wrapper). The output never grows past
// expectedSize: a stream that would pass it throws InflateLimitExceeded as soon as it would.
std::string inflate(const std::string &compressed, std::size_t expectedSize);

} // namespace tarvelo
