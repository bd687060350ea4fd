// The version-2.0 data file reader: the file has no keys, so every line is read by its place in a
// fixed order of blocks, and the first line that does not hold what the format puts there refuses
// the whole file.
#include "import/TvdImporter.h"

#include "engine/coordinate_limit.h"
#include "engine/file_read.h"
#include "engine/format.h"
#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tarvelo {

namespace {

// That is 67,108,864 bytes. The limit is applied when a file is read and again in parseTvd(),
// which can also be given bytes directly.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;
// A double, because a count is compared with it before being converted to an integer.
constexpr double kMaxCount = 100000.0;
const char *const kFirstLine = "=====Tarvelo_2.0_Data=====";

// All refusals here leave by this exception, and its text is shown to the user, so it must be a
// full sentence. As it never returns, callers need no return statement after it.
[[noreturn]] void refuse(const std::string &sentence) {
    throw std::runtime_error(sentence);
}

[[noreturn]] void refuseTooLarge() {
    refuse("The file is larger than 64 MB; not a Tarvelo 2.0 data file.");
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isBlankLine(const std::string &line) {
    for (char c : line) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

// Writes one to three bytes, which covers codes up to 0xFFFF; the decoder below produces none
// above 0xFFFD. The Thai letter 0x0E01 becomes E0 B8 81.
void appendUtf8(std::string &out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Takes CR LF, a lone CR and a lone LF each as one line end. Empty lines are kept, because every
// later line is found by its place. A line end at the very end adds no further line: "a\r\nb\n"
// gives two lines.
std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            lines.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is emptied before the next line
            // is gathered.
            current.clear();
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

// Reads up to n numbers from the start of a line; false when one is missing or is not a number
// taken whole. Numbers are separated by blanks, and a number is all of the text up to the next
// blank: "20abc" and "2,5" are not numbers, never 20 or 2. rest receives the position after the
// last number read (what follows it is not read).
bool readNumbers(const std::string &line, std::size_t n, std::vector<double> &values, std::size_t &rest) {
    values.clear();
    const auto separates = [](char c) { return isBlank(c) || c == '\v' || c == '\f'; };
    std::size_t pos = 0;
    for (std::size_t k = 0; k < n; ++k) {
        while (pos < line.size() && separates(line[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < line.size() && !separates(line[end]))
            ++end;
        // When the line has run out, the piece is empty, which is how a missing number shows up
        // here.
        const std::optional<double> value = slope_stability::read_number(std::string_view(line).substr(pos, end - pos));
        if (!value)
            return false;
        values.push_back(*value);
        pos = end;
    }
    // For "1 2 name" and n = 2 this is 3, the blank before the name. Text after the numbers is
    // therefore not an error here; soilLine() goes on to read it.
    rest = pos;
    return true;
}

// Halves away from zero; false when the result does not fit a 32-bit integer.
bool toInt32(double value, std::int32_t &out) {
    const double rounded = std::round(value);
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // check must come before the cast, which is undefined for a value out of range. 2.5 becomes 3
    // and -2.5 becomes -3.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return false;
    out = static_cast<std::int32_t>(rounded);
    return true;
}

// The reader's line cursor.
class Lines {
public:
    explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // Hands out the next line and moves on, or refuses the file when none is left, naming the
    // first missing line counted from 1. The reference stays good as long as this object does,
    // because the lines are not changed after construction.
    const std::string &line() {
        if (next_ >= lines_.size())
            refuse("The file ends before Tarvelo 2.0's data does (line " + std::to_string(next_ + 1) + ").");
        return lines_[next_++];
    }
    void skip() { line(); }

    std::vector<double> numbers(std::size_t n) {
        // Taken before line() moves the cursor, so that a refusal names the line just read. The
        // cursor counts from 0 and the message from 1.
        const std::size_t number = next_ + 1;
        const std::string &text = line();
        std::vector<double> values;
        std::size_t rest = 0;
        if (!readNumbers(text, n, values, rest))
            refuseLine(number, n);
        return values;
    }

    // Accepts a fraction and rounds it, so 2.6 gives 3; only a missing number or one outside 32
    // bits is refused. Text after the number is ignored.
    std::int32_t integer() {
        const std::size_t number = next_ + 1;
        std::int32_t value = 0;
        if (!toInt32(numbers(1)[0], value))
            refuseLine(number, 1);
        return value;
    }

    // n numbers of which those marked in integral are taken to 32-bit integers.
    std::vector<double> numbersWithIntegers(std::size_t n, std::initializer_list<std::size_t> integral) {
        const std::size_t number = next_ + 1;
        std::vector<double> values = numbers(n);
        for (std::size_t index : integral) {
            std::int32_t value = 0;
            if (!toInt32(values[index], value))
                refuseLine(number, n);
            // The rounded value is put back, so the casts to integer that callers make later are
            // exact.
            values[index] = value;
        }
        return values;
    }

    // This and the next two look at lines without using them up. They serve the check of counts
    // and the search for text at the end of the file.
    std::size_t index() const { return next_; }
    std::size_t size() const { return lines_.size(); }
    const std::string &at(std::size_t index) const { return lines_[index]; }

    // Takes the line's number from the caller because the cursor has already moved on by the time
    // a value is found to be wrong.
    [[noreturn]] static void refuseLine(std::size_t number, std::size_t n) {
        refuse("Line " + std::to_string(number) + " of the file is not what Tarvelo 2.0 writes there (" +
               std::to_string(n) + " number(s) expected).");
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// n numbers of which those at `places` are coordinates: each within the limit that typed ones
// have, or the file is refused naming `what` (a thing whose place beyond it no section can hold).
std::vector<double> coordinates(Lines &lines, std::size_t n, std::initializer_list<std::size_t> places,
                                const std::string &what) {
    // The number of the line about to be read, noted before the cursor moves.
    const std::size_t number = lines.index() + 1;
    std::vector<double> values = lines.numbers(n);
    // The places count from 0 within the line. The test is negated so that NaN is refused along
    // with values that are too large.
    for (std::size_t place : places)
        if (!(std::fabs(values[place]) <= slope_stability::kCoordinateLimit))
            refuse("Line " + std::to_string(number) + " of the file puts " + what + " at " +
                   slope_stability::format_g(values[place], 10) + " m, which is not within \u00b1" +
                   slope_stability::format_f(slope_stability::kCoordinateLimit, 0) +
                   " m: no section is that large. Correct it in Tarvelo 2.0 and import again.");
    return values;
}

std::int32_t count(Lines &lines, const char *what) {
    const double value = std::round(lines.numbers(1)[0]);
    if (!(value >= 0.0 && value <= kMaxCount)) {
        // The largest double has 309 digits before the decimal point, so even that fits with its
        // sign and the closing NUL.
        char printed[400];
        std::snprintf(printed, sizeof printed, "%.0f", value);
        refuse(std::string("The file gives ") + printed + " " + what + "; not a Tarvelo 2.0 data file.");
    }
    // Each thing counted takes a line of its own: a count beyond the lines left is a file that ends
    // early, refused before anything is reserved for what it claims.
    if (value > double(lines.size() - lines.index()))
        refuse("The file ends before Tarvelo 2.0's data does (line " + std::to_string(lines.size() + 1) + ").");
    return static_cast<std::int32_t>(value);
}

// The lines are passed over without being looked at, but a file that ends among them is still
// refused.
void skipLines(Lines &lines, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        lines.skip();
}

double number(Lines &lines) {
    return lines.numbers(1)[0];
}

// The length of the UTF-8 character starting at text[pos] (1 for a stray byte).
std::size_t characterLength(const std::string &text, std::size_t pos) {
    // Counts the bytes of the form 10xxxxxx that follow, which in UTF-8 only continue a character.
    // A Thai letter gives 3.
    std::size_t end = pos + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - pos;
}

// A line as a refusal quotes it: a NUL byte would end the sentence early wherever it is shown.
std::string quoted(const std::string &line) {
    std::string text;
    for (char c : line) {
        // The three bytes are U+FFFD, the replacement character, in UTF-8.
        if (c == '\0')
            text += "\xEF\xBF\xBD";
        else
            text += c;
    }
    return text;
}

// The line is read here and not through numbers(), because the name follows the five numbers on
// the same line and the refusal quotes the line itself. The number of the soil and its colour must
// fit 32-bit integers.
TvdSoil soilLine(Lines &lines) {
    const std::string &text = lines.line();
    std::vector<double> values;
    std::size_t rest = 0;
    TvdSoil soil;
    if (!readNumbers(text, 5, values, rest) || !toInt32(values[0], soil.no) || !toInt32(values[4], soil.colour))
        refuse("A soil line of the file is not \"No c phi gamma colour name\": \"" + quoted(text) + "\".");
    soil.c = values[1];
    soil.phi = values[2];
    soil.gamma = values[3];
    // Everything after the colour, starting with the character that separates it from the name.
    // Nothing at all, or exactly " XX", leaves the soil without a name.
    const std::string tail = text.substr(rest);
    if (tail == " XX" || tail.empty())
        return soil;
    // Only the one separating character is dropped in front, so further blanks there remain part
    // of the name, while all blanks at the end are removed: "  Sand " gives " Sand".
    std::string name = tail.substr(characterLength(tail, 0));
    while (!name.empty() && isBlank(name.back()))
        name.pop_back();
    soil.name = std::move(name);
    return soil;
}

// The first of the three values is not kept, but it must still be a number, or the line is
// refused.
std::pair<double, double> pointAfterFirst(Lines &lines, const std::string &what) {
    const std::vector<double> values = coordinates(lines, 3, {1, 2}, what);
    return {values[1], values[2]};
}

} // namespace

// Each byte of code page 874 is one character, so it is converted alone. Bytes below 0x80 stay as
// they are, which leaves numbers and line ends unchanged. The Thai ranges lie at a fixed distance
// from Unicode: 0xA1 + 0x0D60 = 0x0E01.
std::string cp874ToUtf8(const std::string &bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes) {
        const unsigned b = static_cast<unsigned char>(c);
        // The replacement character stays for bytes that none of the cases covers, such as 0xDB,
        // so an odd byte in a name does not refuse the file.
        unsigned code = 0xFFFD;
        if (b < 0x80)
            code = b;
        else if (b == 0x80)
            code = 0x20AC;
        else if (b == 0x85)
            code = 0x2026;
        else if (b >= 0x91 && b <= 0x97) {
            // One entry for each byte from 0x91 to 0x97; the range tested above and the length of
            // this table must change together.
            static const unsigned quotes[] = {0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014};
            code = quotes[b - 0x91];
        } else if (b == 0xA0)
            code = 0x00A0;
        else if ((b >= 0xA1 && b <= 0xDA) || (b >= 0xDF && b <= 0xFB))
            code = b + 0x0D60;
        appendUtf8(out, code);
    }
    return out;
}

// Reads the blocks strictly in the order they have in the file. Each read uses up one line,
// including those whose values are not kept, so adding or leaving out a single read shifts
// everything after it. The skip at the start of a block passes its first line without checking it.
// A refusal anywhere throws, so a partly filled result is never returned.
TvdFile parseTvd(const std::string &bytes) {
    if (bytes.size() > kMaxFileBytes)
        refuseTooLarge();
    // The helper returns an empty text for a sound file. Otherwise its text forms the middle of
    // the sentence below, so it has to read well after "The file".
    const std::string zeros = slope_stability::zero_tail_damage(bytes);
    if (!zeros.empty())
        refuse("The file " + zeros + ". Save it again from Tarvelo 2.0, or import a copy saved before the damage.");
    Lines lines(splitLines(cp874ToUtf8(bytes)));
    TvdFile file;

    // A copy, because the blanks at its end are removed before comparing. Blanks in front are not
    // forgiven.
    std::string first = lines.line();
    while (!first.empty() && isBlank(first.back()))
        first.pop_back();
    if (first != kFirstLine)
        refuse(std::string("Not a Tarvelo 2.0 data file: its first line is not \"") + kFirstLine + "\".");
    skipLines(lines, 3);

    // Analysis kind
    lines.skip();
    file.theory = lines.integer();
    // Not kept, but reading them checks that four numbers stand here, which catches a file that is
    // out of step.
    lines.numbers(4);
    lines.skip();
    file.strengthModel = lines.integer();

    // Soils
    lines.skip();
    // count() has limited this number to the lines left before it is used to reserve memory.
    const std::int32_t soils = count(lines, "soils");
    file.soils.reserve(static_cast<std::size_t>(soils));
    for (std::int32_t i = 0; i < soils; ++i)
        file.soils.push_back(soilLine(lines));
    // Only how many there are is kept; their lines are passed over unread.
    file.anisotropicSoilCount = count(lines, "anisotropic soils");
    skipLines(lines, file.anisotropicSoilCount);

    // Points
    lines.skip();
    const std::int32_t points = count(lines, "points");
    file.points.reserve(static_cast<std::size_t>(points));
    for (std::int32_t i = 0; i < points; ++i) {
        // Noted before the line is read, for the refusal below.
        const std::size_t number = lines.index() + 1;
        // The first two values are the line and the position on it, both whole numbers; the last
        // two are x and y. The check is made here and not by coordinates() so that the refusal can
        // also name the line, the position and both coordinates.
        std::vector<double> v = lines.numbersWithIntegers(4, {0, 1});
        if (!(std::fabs(v[2]) <= slope_stability::kCoordinateLimit &&
              std::fabs(v[3]) <= slope_stability::kCoordinateLimit))
            refuse("Line " + std::to_string(number) + " of the file puts point " + std::to_string(i + 1) + " (line " +
                   slope_stability::format_f(v[0], 0) + ", position " + slope_stability::format_f(v[1], 0) + ") at (" +
                   slope_stability::format_g(v[2], 10) + ", " + slope_stability::format_g(v[3], 10) +
                   ") m, which is not within \u00b1" + slope_stability::format_f(slope_stability::kCoordinateLimit, 0) +
                   " m: no section is that large. Correct it in Tarvelo 2.0 and import again.");
        file.points.push_back({static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), v[2], v[3]});
    }

    // Bottom
    lines.skip();
    file.bottomKind = lines.integer();
    file.bottomLine = lines.integer();
    // Each range is one line of three whole numbers.
    const std::int32_t ranges = count(lines, "bottom-line ranges");
    for (std::int32_t i = 0; i < ranges; ++i) {
        const std::vector<double> v = lines.numbersWithIntegers(3, {0, 1, 2});
        file.bottomRanges.push_back(
            {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2])});
    }

    // Water
    lines.skip();
    file.poreWaterMode = lines.integer();
    lines.integer();
    // The unit weight of water stands between this count and the points it counts, so the count is
    // held while that line is read. The tension crack below has two such lines in between.
    const std::int32_t waterPoints = count(lines, "water-line points");
    file.waterUnitWeight = number(lines);
    for (std::int32_t i = 0; i < waterPoints; ++i)
        file.waterLine.push_back(pointAfterFirst(lines, "water-line point " + std::to_string(i + 1)));
    file.ruMode = lines.integer();
    file.ruAverage = number(lines);
    const std::int32_t ruValues = count(lines, "ru values");
    for (std::int32_t i = 0; i < ruValues; ++i) {
        // Only the first value is made whole; the second keeps its fraction.
        const std::vector<double> v = lines.numbersWithIntegers(2, {0});
        file.ruValues.emplace_back(static_cast<std::int32_t>(v[0]), v[1]);
    }

    // Seismic
    lines.skip();
    file.seismicOn = lines.integer();
    {
        // Both coefficients stand on one line, kh first.
        const std::vector<double> v = lines.numbers(2);
        file.kh = v[0];
        file.kv = v[1];
    }

    // Line loads
    lines.skip();
    file.lineLoadsOn = lines.integer();
    const std::int32_t lineLoads = count(lines, "line loads");
    for (std::int32_t i = 0; i < lineLoads; ++i) {
        // The first value is read but not kept. Only the values at places 2 and 3 are held to the
        // coordinate limit; the ones at 1 and 4 may be any number.
        const std::vector<double> v = coordinates(lines, 5, {2, 3}, "line load " + std::to_string(i + 1));
        file.lineLoads.push_back({v[1], v[2], v[3], v[4]});
    }

    // Strip loads
    lines.skip();
    file.stripLoadsOn = lines.integer();
    const std::int32_t stripLoads = count(lines, "strip loads");
    for (std::int32_t i = 0; i < stripLoads; ++i) {
        // Here four values are coordinates, two pairs at places 2 to 5; the first value is again
        // not kept.
        const std::vector<double> v = coordinates(lines, 6, {2, 3, 4, 5}, "strip load " + std::to_string(i + 1));
        file.stripLoads.push_back({v[1], v[2], v[3], v[4], v[5]});
    }

    // Tension crack
    lines.skip();
    file.crackOn = lines.integer();
    const std::int32_t crackPoints = count(lines, "tension-crack points");
    file.crackFillPercent = number(lines);
    file.crackUnitWeight = number(lines);
    for (std::int32_t i = 0; i < crackPoints; ++i)
        file.crackLine.push_back(pointAfterFirst(lines, "tension-crack point " + std::to_string(i + 1)));

    // Anchors
    lines.skip();
    lines.integer();
    // The count stands between two whole numbers that are read only to stay in step.
    const std::int32_t anchors = count(lines, "anchors");
    lines.integer();
    for (std::int32_t i = 0; i < anchors; ++i) {
        // Places 2 to 5 are held to the coordinate limit; the last value, at place 6, is not.
        const std::vector<double> v = coordinates(lines, 7, {2, 3, 4, 5}, "anchor " + std::to_string(i + 1));
        file.anchors.push_back({v[1], v[2], v[3], v[4], v[5], v[6]});
    }

    // Analysis settings: one value a line; only the minimum depth is kept.
    lines.skip();
    number(lines);
    lines.integer();
    number(lines);
    lines.integer();
    // The fifth value after the block's first line. The reads before it matter only because they
    // bring the cursor here.
    file.minDepth = number(lines);
    lines.integer();
    // The reads from here to the end of the block keep nothing. They check that numbers stand
    // where they are expected and bring the cursor to the next block, so their number and order
    // must stay as they are. The skips among them pass lines whose content is not checked.
    lines.skip();
    lines.integer();
    for (int i = 0; i < 8; ++i)
        number(lines);
    lines.integer();
    for (int i = 0; i < 2; ++i)
        number(lines);
    lines.skip();
    for (int i = 0; i < 3; ++i)
        number(lines);
    lines.skip();
    for (int i = 0; i < 4; ++i)
        number(lines);
    lines.skip();
    lines.integer();
    lines.integer();
    number(lines);
    lines.skip();
    number(lines);
    number(lines);
    lines.integer();
    number(lines);
    lines.integer();
    lines.integer();

    // Non-circular surface
    lines.skip();
    // Only the count is kept, and the lines of the points are passed over. A file that ends after
    // them is complete.
    file.nonCircularPointCount = count(lines, "non-circular surface points");
    skipLines(lines, file.nonCircularPointCount);

    // The optional advanced-soil block begins at the very next line when any text is left.
    bool textLeft = false;
    // Looks ahead without moving the cursor and stops at the first line with text. Lines of spaces
    // and tabs do not count, so blank lines at the end do not start a block.
    for (std::size_t i = lines.index(); i < lines.size() && !textLeft; ++i)
        textLeft = !isBlankLine(lines.at(i));
    if (textLeft) {
        lines.skip();
        file.advancedSoilCount = count(lines, "advanced soil properties");
        skipLines(lines, file.advancedSoilCount);
        // After this block only blank lines may follow. Any other text refuses the file, because
        // it would otherwise be dropped without a word, and the message names the first line after
        // the data.
        const std::size_t after = lines.index();
        for (std::size_t i = after; i < lines.size(); ++i) {
            if (!isBlankLine(lines.at(i)))
                refuse("The file goes on after the end of Tarvelo 2.0's data (line " + std::to_string(after + 1) +
                       "); not a version this program reads.");
        }
    }
    return file;
}

TvdFile parseTvdFile(const std::string &path) {
    const slope_stability::WholeFile file = slope_stability::read_regular_file(path, kMaxFileBytes);
    // No case falls through: the first returns and the others throw, since the refusals do not
    // return.
    switch (file.failure) {
    case slope_stability::FileReadFailure::none:
        return parseTvd(file.bytes);
    case slope_stability::FileReadFailure::too_large:
        refuseTooLarge();
    case slope_stability::FileReadFailure::not_regular:
        // Only this failure has its reason passed on to the user; the remaining ones get the
        // general sentence below.
        refuse("Could not open the file: " + file.reason + ".");
    default:
        refuse("Could not open the file.");
    }
}

} // namespace tarvelo
