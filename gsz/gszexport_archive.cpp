// The .gsz writer. Members are deflated as stored blocks, so no compressor is needed and the
// archive is its contents plus headers; the date and time are fixed so that equal documents give
// equal files.
#include "gsz/GszExport.h"

#include "gsz/GszArchive.h"

#include <algorithm>
#include <stdexcept>

namespace tarvelo {
namespace {

// Builds a two-member ZIP archive in memory from the caller's XML and a blank bitmap. For each
// member the sizes are checked before they are narrowed, then the data is wrapped in stored
// blocks; the local header and stream go to the archive, while a matching record with the header's
// offset goes to a separate directory string. That directory and the end record are appended last,
// because their offset and size are known only then. Nothing is kept between calls.
constexpr std::uint16_t kVersion = 20;
// A deflate stream may consist of stored blocks alone, so the method is 8; method 0 would make a
// reader take the 5-byte block headers for file content.
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kDate = 0x5C21; // 1 January 2026
constexpr std::size_t kStoredBlock = 65535;

void put16(std::string &out, std::uint16_t value) {
    out += char(value & 0xFF);
    out += char(value >> 8);
}

std::string thumbnail() {
    // A row is 256 * 3 = 768 bytes, already a multiple of the 4 that BMP rows are padded to.
    // Another width could need padding in pixelBytes.
    constexpr std::uint32_t width = 256, height = 203, pixelBytes = width * 3 * height;
    std::string bmp = "BM";
    put32(bmp, 54 + pixelBytes);
    put32(bmp, 0);
    put32(bmp, 54);
    put32(bmp, 40);
    put32(bmp, width);
    put32(bmp, height);
    put16(bmp, 1);
    put16(bmp, 24);
    put32(bmp, 0);
    put32(bmp, pixelBytes);
    put32(bmp, 2835);
    put32(bmp, 2835);
    put32(bmp, 0);
    put32(bmp, 0);
    bmp.append(pixelBytes, char(0xFF));
    return bmp;
}

std::string storedBlocks(const std::string &data) {
    std::string stream;
    stream.reserve(data.size() + 5 * (data.size() / kStoredBlock + 1));
    std::size_t at = 0;
    // The body runs once even for empty data, since the stream needs a block with the final flag
    // set. 70000 bytes give blocks of 65535 and 4465, 70010 bytes in all.
    do {
        const std::size_t n = std::min(kStoredBlock, data.size() - at);
        const bool last = at + n == data.size();
        stream += char(last ? 1 : 0);
        put16(stream, std::uint16_t(n));
        put16(stream, std::uint16_t(n ^ 0xFFFF));
        stream.append(data, at, n);
        at += n;
    } while (at < data.size());
    return stream;
}

// ZIP's fields hold 32-bit sizes and offsets and 16-bit name lengths; a wrapped field would make
// an archive that reads back wrong, so it is refused instead.
void fits(std::uint64_t value, std::uint64_t limit, const std::string &what) {
    if (value >= limit)
        throw std::runtime_error("gsz: " + what + " is too large for a ZIP archive without ZIP64");
}

constexpr std::uint64_t k4GiB = std::uint64_t(1) << 32;

} // namespace

// The low half goes first, so 0x04034b50 is appended as 50 4B 03 04, the little-endian order ZIP
// and BMP need.
void put32(std::string &out, std::uint32_t value) {
    put16(out, std::uint16_t(value & 0xFFFF));
    put16(out, std::uint16_t(value >> 16));
}

std::string gszExportArchive(const std::string &xmlName, const std::string &xml) {
    struct Member {
        const std::string &name;
        const std::string &data;
    };
    const std::string bmp = thumbnail();
    const std::string bmpName = "ThumbNail.bmp";
    const Member members[] = {{xmlName, xml}, {bmpName, bmp}};

    std::string archive, directory;
    for (const Member &m : members) {
        fits(m.name.size(), 65536, "a member name of " + std::to_string(m.name.size()) + " bytes");
        // The stream adds 5 bytes per block of 65535 to the data.
        fits(m.data.size() + 5 * (m.data.size() / kStoredBlock + 1), k4GiB, "member " + m.name);
        const std::string stream = storedBlocks(m.data);
        const std::uint32_t crc = crc32Of(m.data);
        fits(archive.size(), k4GiB, "the archive");
        const auto offset = std::uint32_t(archive.size());

        put32(archive, 0x04034b50u);
        put16(archive, kVersion);
        put16(archive, 0);
        put16(archive, kMethodDeflate);
        put16(archive, 0);
        put16(archive, kDate);
        put32(archive, crc);
        put32(archive, std::uint32_t(stream.size()));
        put32(archive, std::uint32_t(m.data.size()));
        put16(archive, std::uint16_t(m.name.size()));
        put16(archive, 0);
        archive += m.name;
        archive += stream;

        put32(directory, 0x02014b50u);
        put16(directory, kVersion);
        put16(directory, kVersion);
        put16(directory, 0);
        put16(directory, kMethodDeflate);
        put16(directory, 0);
        put16(directory, kDate);
        put32(directory, crc);
        put32(directory, std::uint32_t(stream.size()));
        put32(directory, std::uint32_t(m.data.size()));
        put16(directory, std::uint16_t(m.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += m.name;
    }
    // 22 is the size of the end record written below without a comment of its own.
    fits(std::uint64_t(archive.size()) + directory.size() + 22, k4GiB, "the archive");
    const auto directoryOffset = std::uint32_t(archive.size());
    archive += directory;
    put32(archive, 0x06054b50u);
    put16(archive, 0);
    put16(archive, 0);
    // Both entry counts are fixed at 2 and must change together with the members array.
    put16(archive, 2);
    put16(archive, 2);
    put32(archive, std::uint32_t(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

} // namespace tarvelo
