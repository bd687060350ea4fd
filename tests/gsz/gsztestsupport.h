#pragma once
// Shared by the .gsz tests: running Python for independently made streams and archives, writing
// files into a private folder, a small ZIP builder whose every field can be forged, a DEFLATE bit
// writer for hand-made streams, and the seeded mutations of the loops.
#include "gsz/GszImporter.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace gsz_test {

// A copy of a test's model text with the first occurrence of from replaced by to.
inline std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("the test's model has no " + from);
    return text.replace(at, from.size(), to);
}

inline tarvelo::GszModel read(const std::string &xml) {
    return tarvelo::gszModelFromXml(tarvelo::gszParseXml(xml));
}

// The sentence that refuses a model text, or "read" when it is read.
inline std::string refusalOf(const std::string &xml) {
    try {
        read(xml);
        return "read";
    } catch (const std::runtime_error &e) {
        return e.what();
    }
}

inline std::string toStd(const QByteArray &b) {
    return std::string(b.constData(), std::size_t(b.size()));
}

// Runs a Python script file with the given arguments; the script's standard output, or empty
// with *ok false (and the error output kept in *error).
inline QByteArray runPython(const QString &script, const QStringList &args, bool *ok, QString *error = nullptr) {
    *ok = false;
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) {
        if (error)
            *error = "python3 is not on the PATH";
        return {};
    }
    QProcess p;
    p.start(python, QStringList{script} + args);
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    *ok = true;
    return p.readAllStandardOutput();
}

inline void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put16(std::string &out, std::uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
inline void put32(std::string &out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline std::uint32_t get16(const std::string &b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
inline std::uint32_t get32(const std::string &b, std::size_t at) {
    return get16(b, at) | get16(b, at + 2) << 16;
}
inline void set32(std::string &b, std::size_t at, std::uint32_t v) {
    std::string f;
    put32(f, v);
    b.replace(at, 4, f);
}
inline void set16(std::string &b, std::size_t at, std::uint32_t v) {
    std::string f;
    put16(f, v);
    b.replace(at, 2, f);
}

// One member for makeZip: the stored bytes (already compressed for method 8) and the fields the
// central directory records, any of which a test may set to a forged value.
struct ZipMember {
    std::string name;
    std::string payload;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::int64_t localHeaderOffset = -1; // -1: where it really is
};

// A plain member: stored, with its true sizes and the given CRC-32.
inline ZipMember stored(const std::string &name, const std::string &data, std::uint32_t crc) {
    return ZipMember{name, data, 0, crc, std::uint32_t(data.size()), std::uint32_t(data.size()), -1};
}

inline std::string makeZip(const std::vector<ZipMember> &members, const std::string &comment = "") {
    std::string out, directory;
    for (const ZipMember &m : members) {
        const auto offset = std::uint32_t(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, m.method);
        put32(out, 0); // time and date
        put32(out, m.crc);
        put32(out, std::uint32_t(m.payload.size()));
        put32(out, std::uint32_t(m.payload.size()));
        put16(out, std::uint32_t(m.name.size()));
        put16(out, 0);
        out += m.name + m.payload;
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, m.method);
        put32(directory, 0);
        put32(directory, m.crc);
        put32(directory, m.compressedSize);
        put32(directory, m.uncompressedSize);
        put16(directory, std::uint32_t(m.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, 0);
        put32(directory, m.localHeaderOffset < 0 ? offset : std::uint32_t(m.localHeaderOffset));
        directory += m.name;
    }
    const auto directoryOffset = std::uint32_t(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, std::uint32_t(members.size()));
    put16(out, std::uint32_t(members.size()));
    put32(out, std::uint32_t(directory.size()));
    put32(out, directoryOffset);
    put16(out, std::uint32_t(comment.size()));
    return out + comment;
}

// Writes DEFLATE bits: header fields least significant bit first, Huffman codes most significant
// bit first, as RFC 1951 packs them.
class BitWriter {
public:
    void bits(std::uint32_t value, int n) {
        for (int i = 0; i < n; ++i)
            bit((value >> i) & 1u);
    }
    void code(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i)
            bit((code >> i) & 1u);
    }
    // Byte-aligned raw bytes (after a stored block's header).
    void align() { used_ = 0; }
    void byte(std::uint8_t b) {
        align();
        out_ += char(b);
    }
    // The fixed code of a literal/length symbol.
    void fixedSymbol(int s) {
        if (s < 144)
            code(0x30 + s, 8);
        else if (s < 256)
            code(0x190 + (s - 144), 9);
        else if (s < 280)
            code(s - 256, 7);
        else
            code(0xC0 + (s - 280), 8);
    }
    std::string bytes() const { return out_; }

private:
    void bit(std::uint32_t b) {
        if (used_ == 0)
            out_ += '\0';
        if (b)
            out_.back() = char(std::uint8_t(out_.back()) | (1u << used_));
        used_ = (used_ + 1) % 8;
    }
    std::string out_;
    int used_ = 0;
};

// Canonical codes from code lengths (RFC 1951, 3.2.2).
inline std::vector<std::uint32_t> canonicalCodes(const std::vector<int> &lengths) {
    int count[16] = {};
    for (int l : lengths)
        ++count[l];
    count[0] = 0;
    std::uint32_t next[16] = {};
    std::uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s])
            codes[s] = next[lengths[s]]++;
    return codes;
}

// A dynamic block header: every code-length code symbol of length 5 (symbol s has code s), then
// the given code-length symbols (with their extra bits) for the literal/length and distance codes.
struct ClSymbol {
    int symbol;
    int extra = 0;
};
inline void dynamicHeader(BitWriter &w, bool final, int hlit, int hdist, const std::vector<ClSymbol> &symbols) {
    w.bits(final ? 1 : 0, 1);
    w.bits(2, 2);
    w.bits(std::uint32_t(hlit - 257), 5);
    w.bits(std::uint32_t(hdist - 1), 5);
    w.bits(19 - 4, 4);
    for (int i = 0; i < 19; ++i)
        w.bits(5, 3);
    for (const ClSymbol &s : symbols) {
        w.code(std::uint32_t(s.symbol), 5);
        if (s.symbol == 16)
            w.bits(std::uint32_t(s.extra), 2);
        else if (s.symbol == 17)
            w.bits(std::uint32_t(s.extra), 3);
        else if (s.symbol == 18)
            w.bits(std::uint32_t(s.extra), 7);
    }
}
// The code-length symbols of a list of lengths, one symbol per length.
inline std::vector<ClSymbol> plainLengths(const std::vector<int> &lengths) {
    std::vector<ClSymbol> s;
    for (int l : lengths)
        s.push_back({l, 0});
    return s;
}

// A dynamic-code stream of one zero byte followed by copies of 258 zeros at distance 1, three
// bits each: about 1.5 MB make 1 GiB.
inline std::string zerosStream(std::uint64_t copies) {
    // literal 0 has code '0', end '10', length 258 '11'; the one distance code (1) '0'
    std::vector<int> lengths(286, 0);
    lengths[0] = 1, lengths[256] = 2, lengths[285] = 2;
    lengths.push_back(1);
    BitWriter w;
    dynamicHeader(w, true, 286, 1, plainLengths(lengths));
    w.code(0, 1);
    for (std::uint64_t i = 0; i < copies; ++i)
        w.code(3, 2), w.code(0, 1);
    w.code(2, 2);
    return w.bytes();
}

// One seeded mutation of a text: cut short, bytes changed, bits flipped, bytes inserted or removed,
// a piece repeated, or a field set to an extreme value.
inline std::string mutate(const std::string &input, std::mt19937 &rng) {
    std::string s = input;
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(rng() % n); };
    const int rounds = 1 + int(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 8) {
        case 0:
            s.resize(pick(s.size() + 1));
            break;
        case 1:
            if (!s.empty())
                s[pick(s.size())] = char(rng());
            break;
        case 2:
            if (!s.empty())
                s[pick(s.size())] ^= char(1u << (rng() % 8));
            break;
        case 3:
            s.insert(pick(s.size() + 1), 1 + pick(8), char(rng()));
            break;
        case 4:
            if (!s.empty()) {
                const std::size_t at = pick(s.size());
                s.erase(at, 1 + pick(16));
            }
            break;
        case 5:
            if (!s.empty()) {
                const std::size_t at = pick(s.size());
                const std::string piece = s.substr(at, 1 + pick(64));
                s.insert(pick(s.size() + 1), piece);
            }
            break;
        case 6:
            if (s.size() >= 4) {
                static const std::uint32_t extremes[] = {0, 1, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE};
                set32(s, pick(s.size() - 3), extremes[rng() % 7]);
            }
            break;
        default:
            if (s.size() >= 2)
                set16(s, pick(s.size() - 1), std::uint32_t(rng() & 0xFFFF));
            break;
        }
    }
    return s;
}

// A refusal of the exchange's readers: a "gsz: " sentence with something after it.
inline bool isGszRefusal(const std::string &message) {
    return message.rfind("gsz: ", 0) == 0 && message.size() > 6;
}

} // namespace gsz_test
