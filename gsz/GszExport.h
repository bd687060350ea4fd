#pragma once
// Writing GeoStudio files: the .gsz archive around an XML document.
#include <cstdint>
#include <string>

namespace tarvelo {

// The archive of two members, the XML under xmlName and a blank "ThumbNail.bmp", each deflated as
// stored blocks. Throws std::runtime_error ("gsz: ...") when a name or size cannot be held by the
// 16- and 32-bit fields of a ZIP archive without ZIP64.
std::string gszExportArchive(const std::string &xmlName, const std::string &xml);

// Appends value as four bytes, least significant first.
void put32(std::string &out, std::uint32_t value);

} // namespace tarvelo
