// Raw DEFLATE (RFC 1951) decoding: stored, fixed-code and dynamic-code blocks. Codes are decoded
// canonically from the count of codes per length and the symbols in code order, so a crafted code
// (over-subscribed or incomplete) can never index outside its tables.
#include "gsz/GszArchive.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace tarvelo {
namespace {

// Turns a raw DEFLATE byte string into its unpacked text, or throws. inflate() loops over the
// blocks: a stored block is copied straight from the input, while the coded kinds get a pair of
// Huffman tables and are run through codes() until the end symbol. BitReader holds the input
// position and leftover bits across blocks, and Output holds the growing result, so
// back-references may reach into earlier blocks. Output also enforces the size limit before
// anything is appended. A stored block must be aligned to a byte before its bytes are read
// directly.
constexpr int kMaxBits = 15;

constexpr std::array<std::uint16_t, 29> kLenBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLenExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                     33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<std::uint8_t, 19> kOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Being noreturn lets decode() end in this call without a return value.
[[noreturn]] void refuse(const char *message) {
    throw std::runtime_error(message);
}

class BitReader {
public:
    // Keeps a pointer into the caller's string, not a copy, so the string must outlive the reader
    // and stay unchanged.
    explicit BitReader(const std::string &bytes)
        : data_(reinterpret_cast<const unsigned char *>(bytes.data())), size_(bytes.size()) {}

    // n bits (at most 16), least significant first.
    unsigned bits(int n) {
        // Fetches a byte only when too few bits are held, so fewer than 8 remain after a call.
        // With n up to 16 the buffer reaches 23 bits at most, which fits its 32. With n = 0
        // nothing is read and the result is 0, which the symbols without extra bits rely on.
        while (count_ < n) {
            if (pos_ == size_)
                refuse("gsz: deflate stream ended mid-symbol");
            buffer_ |= std::uint32_t(data_[pos_++]) << count_;
            count_ += 8;
        }
        const unsigned value = buffer_ & ((1u << n) - 1u);
        buffer_ >>= n;
        count_ -= n;
        return value;
    }

    // Drops the bits left of the current byte (a stored block starts on a byte boundary).
    void alignToByte() {
        // No whole unread byte is ever held here, so pos_ already points at the next byte. After
        // the 3 header bits of a block that began on a byte boundary, this drops 5 bits.
        buffer_ = 0;
        count_ = 0;
    }

    // This and the next two methods ignore bits still in the buffer, so they fit only after
    // alignToByte(). skip() checks nothing: the caller compares with remaining() first.
    std::size_t remaining() const { return size_ - pos_; }
    const unsigned char *here() const { return data_ + pos_; }
    void skip(std::size_t n) { pos_ += n; }

private:
    const unsigned char *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

struct Huffman {
    // count[len] is the number of codes of that length; symbol lists the coded symbols by length,
    // then by value. The 320 places cover the longest list built here, 288 + 32 lengths.
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::array<std::uint16_t, 320> symbol{};

    // Lengths must not exceed 15, and 0 means the symbol has no code. Lengths {2, 1, 0, 2} give
    // one code of length 1 and two of length 2, so symbol starts 1, 0, 3.
    void build(const std::uint8_t *lengths, int n) {
        // The tables are rebuilt for later dynamic blocks, so old counts must go. Old entries in
        // symbol may stay, as decode() does not look past the sum of the counts.
        count.fill(0);
        for (int s = 0; s < n; ++s)
            ++count[lengths[s]];
        count[0] = 0;
        std::array<std::uint16_t, kMaxBits + 2> offset{};
        for (int len = 1; len <= kMaxBits; ++len)
            offset[len + 1] = std::uint16_t(offset[len] + count[len]);
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0)
                symbol[offset[lengths[s]]++] = std::uint16_t(s);
    }

    // Reads one bit at a time because Huffman codes are packed from their top bit, unlike the
    // numbers bits() returns. With the lengths {2, 1, 0, 2}, bit 0 gives symbol 1; bits 1, 0 make
    // code 2 with first 2 and index 1, which gives symbol 0.
    int decode(BitReader &in) const {
        int code = 0;  // the bits read so far
        int first = 0; // the first code of the current length
        int index = 0; // where the symbols of the current length start
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= int(in.bits(1));
            const int n = count[len];
            if (code - n < first)
                return symbol[std::size_t(index + (code - first))];
            index += n;
            // A code that did not match is at least first + n, so after both are doubled code -
            // first cannot be negative.
            first = (first + n) << 1;
            code <<= 1;
        }
        // Reached when 15 bits match nothing, as with an incomplete code or a table without any
        // codes.
        refuse("gsz: invalid Huffman code in deflate stream");
    }
};

class Output {
public:
    Output(std::string &out, std::size_t limit) : out_(out), limit_(limit) {}

    void room(std::size_t n) const {
        // Subtracting cannot wrap while the string starts within the limit, since each addition
        // passes through here first; adding n to the size could overflow.
        if (n > limit_ - out_.size())
            throw InflateLimitExceeded();
    }
    void literal(char c) {
        room(1);
        out_.push_back(c);
    }
    void append(const unsigned char *bytes, std::size_t n) {
        room(n);
        out_.append(reinterpret_cast<const char *>(bytes), n);
    }
    void copy(std::size_t distance, std::size_t length) {
        if (distance > out_.size())
            refuse("gsz: deflate back-reference before start");
        room(length);
        // Byte by byte: an overlapping copy repeats the bytes it has just written.
        std::size_t from = out_.size() - distance;
        // The index is looked up afresh each time, so growth of the string does no harm. With "ab"
        // written, distance 2 and length 5 append "ababa".
        for (std::size_t i = 0; i < length; ++i)
            out_.push_back(out_[from + i]);
    }

private:
    std::string &out_;
    std::size_t limit_;
};

void codes(BitReader &in, Output &out, const Huffman &lengthCode, const Huffman &distCode) {
    for (;;) {
        const int symbol = lengthCode.decode(in);
        if (symbol < 256) {
            out.literal(char(symbol));
            continue;
        }
        if (symbol == 256)
            return;
        // Symbol 266 gives l = 9: base 13 and one extra bit, so a length of 13 or 14. The tables
        // can also yield 286 and 287, which have no entry in kLenBase and are refused.
        const int l = symbol - 257;
        if (l >= 29)
            refuse("gsz: invalid length symbol");
        const std::size_t length = kLenBase[l] + in.bits(kLenExtra[l]);
        const int d = distCode.decode(in);
        // A dynamic block may describe up to 32 distance symbols, but kDistBase has 30.
        if (d >= 30)
            refuse("gsz: invalid distance symbol");
        const std::size_t distance = kDistBase[d] + in.bits(kDistExtra[d]);
        out.copy(distance, length);
    }
}

const Huffman &fixedLengthCode() {
    static const Huffman code = [] {
        std::array<std::uint8_t, 288> lengths{};
        // This gives 24 codes of 7 bits, 152 of 8 and 112 of 9. Seven zero bits decode to 256, and
        // the 8-bit codes start at (0 + 24) << 1 = 48, which is symbol 0.
        for (int s = 0; s < 288; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        Huffman h;
        h.build(lengths.data(), 288);
        return h;
    }();
    return code;
}

const Huffman &fixedDistCode() {
    static const Huffman code = [] {
        std::array<std::uint8_t, 30> lengths;
        lengths.fill(5);
        Huffman h;
        h.build(lengths.data(), 30);
        return h;
    }();
    return code;
}

void dynamicTables(BitReader &in, Huffman &lengthCode, Huffman &distCode) {
    const int hlit = int(in.bits(5)) + 257;
    const int hdist = int(in.bits(5)) + 1;
    const int hclen = int(in.bits(4)) + 4;

    std::array<std::uint8_t, 19> clLengths{};
    // The lengths arrive in kOrder's order; those not sent stay 0 and get no code.
    for (int i = 0; i < hclen; ++i)
        clLengths[kOrder[i]] = std::uint8_t(in.bits(3));
    Huffman clCode;
    clCode.build(clLengths.data(), 19);

    std::array<std::uint8_t, 288 + 32> lengths{};
    const int total = hlit + hdist;
    int i = 0;
    // Both tables' lengths form one run, so a repeat may start among the length codes and go on
    // into the distance codes. The split comes after the loop.
    while (i < total) {
        const int symbol = clCode.decode(in);
        if (symbol < 16) {
            lengths[i++] = std::uint8_t(symbol);
            continue;
        }
        std::uint8_t value = 0;
        int repeat = 0;
        if (symbol == 16) {
            if (i == 0)
                refuse("gsz: deflate repeat with no previous length");
            value = lengths[i - 1];
            repeat = 3 + int(in.bits(2));
        } else if (symbol == 17) {
            repeat = 3 + int(in.bits(3));
        } else {
            repeat = 11 + int(in.bits(7));
        }
        // Checked before writing, which keeps i within total, at most 320, the size of the array.
        if (i + repeat > total)
            refuse("gsz: deflate code lengths overrun");
        while (repeat-- > 0)
            lengths[i++] = value;
    }
    lengthCode.build(lengths.data(), hlit);
    distCode.build(lengths.data() + hlit, hdist);
}

} // namespace

std::string inflate(const std::string &compressed, std::size_t expectedSize) {
    std::string result;
    // No stream decodes to more than about 1032 bytes per input byte: a small stream that claims a
    // huge size reserves no more than it could ever fill.
    const std::uint64_t reachable = std::uint64_t(compressed.size()) * 1032u + 258u;
    result.reserve(std::size_t(std::min<std::uint64_t>(expectedSize, reachable)));
    Output out(result, expectedSize);
    BitReader in(compressed);
    // Kept outside the loop to reuse their storage; dynamicTables() refills both before each use.
    Huffman lengthCode, distCode;
    bool last = false;
    while (!last) {
        last = in.bits(1) == 1;
        switch (in.bits(2)) {
        case 0: {
            in.alignToByte();
            if (in.remaining() < 4)
                refuse("gsz: truncated stored block header");
            const unsigned char *header = in.here();
            // The low byte comes first: bytes 5 and 1 mean 5 + 256 = 261.
            const std::size_t length = std::size_t(header[0]) | std::size_t(header[1]) << 8;
            in.skip(4);
            if (length > in.remaining())
                refuse("gsz: deflate stored block runs past end");
            out.append(in.here(), length);
            in.skip(length);
            break;
        }
        case 1:
            codes(in, out, fixedLengthCode(), fixedDistCode());
            break;
        case 2:
            dynamicTables(in, lengthCode, distCode);
            codes(in, out, lengthCode, distCode);
            break;
        default:
            refuse("gsz: reserved deflate block type");
        }
    }
    // A result shorter than expectedSize is returned as it is; GszArchiveReader::member() compares
    // the size afterwards.
    return result;
}

} // namespace tarvelo
