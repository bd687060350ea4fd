// Reading members of a ZIP archive held whole in memory. Offsets and sizes come from the file and
// may be forged: every sum of them is taken in 64 bits before it is compared with the file size.
#include "gsz/GszArchive.h"

#include "engine/file_read.h"

#include <algorithm>
#include <array>
#include <stdexcept>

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

std::string readWholeFile(const std::string &path) {
    slope_stability::WholeFile file = slope_stability::read_regular_file(path, kGszMaxFileSize);
    switch (file.failure) {
    case slope_stability::FileReadFailure::none:
        return std::move(file.bytes);
    case slope_stability::FileReadFailure::too_large:
        refuse("gsz: file is larger than 2 GiB: " + path);
    case slope_stability::FileReadFailure::not_regular:
        refuse("gsz: cannot open " + path + ": " + file.reason);
    default:
        refuse("gsz: cannot open " + path);
    }
}

std::vector<Entry> centralDirectory(const std::string &bytes) {
    const std::uint64_t size = bytes.size();
    if (size < 22)
        refuse("gsz: file is too small to be a ZIP");

    // The end record nearest the end of the file, within the reach of a maximal comment.
    const std::uint64_t lowest = size > 66000 ? size - 66000 : 0;
    std::uint64_t end = 0;
    bool found = false;
    for (std::uint64_t at = size - 22 + 1; at-- > lowest;) {
        if (le32(bytes, at) == 0x06054b50u) {
            end = at;
            found = true;
            break;
        }
    }
    if (!found)
        refuse("gsz: not a ZIP archive (no end-of-central-directory)");

    const std::uint32_t total = le16(bytes, end + 10);
    std::uint64_t at = le32(bytes, end + 16);
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < total; ++i) {
        if (at + 46 > size || le32(bytes, at) != 0x02014b50u)
            refuse("gsz: damaged central directory");
        Entry e;
        e.method = std::uint16_t(le16(bytes, at + 10));
        e.crc = le32(bytes, at + 16);
        e.compressedSize = le32(bytes, at + 20);
        e.uncompressedSize = le32(bytes, at + 24);
        e.localHeaderOffset = le32(bytes, at + 42);
        const std::uint64_t nameLength = le16(bytes, at + 28);
        const std::uint64_t nameStart = at + 46;
        e.name = bytes.substr(std::size_t(nameStart), std::size_t(std::min(nameLength, size - nameStart)));
        at = nameStart + nameLength + le16(bytes, at + 30) + le16(bytes, at + 32);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<std::string> gszListArchiveMembers(const std::string &path) {
    std::vector<std::string> names;
    for (Entry &e : centralDirectory(readWholeFile(path)))
        names.push_back(std::move(e.name));
    return names;
}

std::string gszReadArchiveMember(const std::string &path, const std::string &name) {
    return readMember(readWholeFile(path), name, path);
}

std::string readMember(const std::string &bytes, const std::string &name, const std::string &path) {
    const std::vector<Entry> entries = centralDirectory(bytes);
    const Entry *member = nullptr;
    for (const Entry &e : entries) {
        if (e.name == name) {
            member = &e;
            break;
        }
    }
    if (!member)
        refuse("gsz: no member named " + name + " in " + path);

    const std::uint64_t size = bytes.size();
    const std::uint64_t header = member->localHeaderOffset;
    if (header + 30 > size || le32(bytes, header) != 0x04034b50u)
        refuse("gsz: damaged local header for " + name);
    const std::uint64_t start = header + 30 + le16(bytes, header + 26) + le16(bytes, header + 28);
    if (start + member->compressedSize > size)
        refuse("gsz: member data runs past end of file: " + name);
    if (member->uncompressedSize > kGszMaxMemberSize)
        refuse("gsz: member " + name +
               " is larger than 64 MiB, far more than a GeoStudio model holds; it is refused "
               "before it is unpacked");

    std::string data;
    if (member->method == 0) {
        data = bytes.substr(std::size_t(start), member->compressedSize);
    } else if (member->method == 8) {
        try {
            data = inflate(bytes.substr(std::size_t(start), member->compressedSize), member->uncompressedSize);
        } catch (const InflateLimitExceeded &) {
            refuse("gsz: size mismatch for " + name);
        }
    } else {
        refuse("gsz: unsupported ZIP compression method " + std::to_string(member->method) + " for " + name);
    }
    if (data.size() != member->uncompressedSize)
        refuse("gsz: size mismatch for " + name);
    if (crc32Of(data) != member->crc)
        refuse("gsz: CRC mismatch for " + name);
    return data;
}

} // namespace tarvelo
