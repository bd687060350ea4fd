// The version-2.0 data file reader: what it keeps, how it splits lines and decodes bytes, and the
// one sentence of each refusal with the line it names.
#include "import/TvdImporter.h"
#include "tvd_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

using tarvelo::parseTvd;
using tarvelo::TvdFile;
using tvdtest::TvdBuilder;

namespace {

// Gives the refusal's sentence, or "(accepted)" when the bytes parse, so one string comparison
// checks both outcomes. Exceptions other than runtime_error pass through and fail the calling
// test.
std::string refusalOf(const std::string &bytes) {
    try {
        parseTvd(bytes);
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "(accepted)";
}

// The sentence for a line with too few readable numbers. Lines count from one, and n is how many
// numbers the line needs, not how many were found in it.
std::string numbersMessage(int line, int n) {
    return "Line " + std::to_string(line) + " of the file is not what Tarvelo 2.0 writes there (" + std::to_string(n) +
           " number(s) expected).";
}

// A file with its lists filled and its switches on, using mostly distinct values so that a field
// read from the wrong place shows. Some rows are irregular on purpose of the checks below: points
// out of order, and fractions where whole numbers belong.
TvdBuilder fullFile() {
    TvdBuilder b;
    b.soils = {"1 2.0 30 1.8 255 Clay", "2 0.5 25 1.9 65280 XX"};
    b.anisotropic = {"anything", "at all"};
    b.points = {"1 2 10 0", "1 1 0 0", "2 1 0 5.5", "2 2.5 10 5.5"};
    b.bottomKind = "1";
    b.bottomLine = "4";
    b.bottomRanges = {"1 1 2"};
    b.poreWaterMode = "1";
    b.waterUnitWeight = "1.02";
    b.waterLine = {"1 0 4", "2 10 3"};
    b.ruMode = "1";
    b.ruAverage = "0.2";
    b.ruValues = {"1 0.1", "2.4 0.3"};
    b.seismicOn = "1";
    b.seismic = "0.15 -0.05";
    b.lineLoads = {"1 2 3 4 45"};
    b.stripLoads = {"1 1.5 6 2 5.5 5.5"};
    b.crackOn = "1";
    b.crackFill = "50";
    b.crackUnitWeight = "1.1";
    b.crackLine = {"1 3 5.5", "2 3 3"};
    b.anchors = {"1 10 1 2 3 4 5"};
    b.minDepth = "1.5";
    b.nonCircular = {"x", "y", "z"};
    // Caption, count and the two counted lines, then two blank lines that the reader has to let
    // pass after the end of the data.
    b.tail = {"Advanced soils", "2", "a", "b", "", "  \t"};
    return b;
}

// Checks the record against the rows of fullFile(). Each list's size is asserted before its
// elements are used, so a short list ends the test instead of being indexed past its end.
TEST(TvdReader, KeepsEveryStoredFieldOfAFullFile) {
    const TvdFile f = parseTvd(fullFile().bytes());
    // Theory and strength model are not set by fullFile(); these two values come from the
    // builder's defaults.
    EXPECT_EQ(f.theory, 1);
    EXPECT_EQ(f.strengthModel, 0);
    ASSERT_EQ(f.soils.size(), 2u);
    EXPECT_EQ(f.soils[0].no, 1);
    EXPECT_DOUBLE_EQ(f.soils[0].c, 2.0);
    EXPECT_DOUBLE_EQ(f.soils[0].phi, 30.0);
    EXPECT_DOUBLE_EQ(f.soils[0].gamma, 1.8);
    EXPECT_EQ(f.soils[0].colour, 255);
    EXPECT_EQ(f.soils[0].name, "Clay");
    // The name XX in the file stands for no name and comes back empty.
    EXPECT_EQ(f.soils[1].name, "");
    // For this block, as for the non-circular and advanced ones below, the test looks at the
    // number of lines, whose text is arbitrary.
    EXPECT_EQ(f.anisotropicSoilCount, 2);
    ASSERT_EQ(f.points.size(), 4u);
    EXPECT_EQ(f.points[0].line, 1);
    // The first row in the file is the second point of its line: rows keep the file's order and
    // are not sorted by the reader.
    EXPECT_EQ(f.points[0].order, 2);
    EXPECT_EQ(f.points[3].order, 3); // 2.5 goes away from zero
    EXPECT_DOUBLE_EQ(f.points[2].y, 5.5);
    EXPECT_EQ(f.bottomKind, 1);
    EXPECT_EQ(f.bottomLine, 4);
    ASSERT_EQ(f.bottomRanges.size(), 1u);
    EXPECT_EQ(f.bottomRanges[0].to, 2);
    EXPECT_EQ(f.poreWaterMode, 1);
    EXPECT_DOUBLE_EQ(f.waterUnitWeight, 1.02);
    ASSERT_EQ(f.waterLine.size(), 2u);
    EXPECT_DOUBLE_EQ(f.waterLine[1].first, 10.0);
    EXPECT_DOUBLE_EQ(f.waterLine[1].second, 3.0);
    EXPECT_EQ(f.ruMode, 1);
    EXPECT_DOUBLE_EQ(f.ruAverage, 0.2);
    ASSERT_EQ(f.ruValues.size(), 2u);
    // Written as 2.4 in the file, so it rounds down to 2, where the 2.5 of the last point rounds
    // up to 3.
    EXPECT_EQ(f.ruValues[1].first, 2);
    EXPECT_DOUBLE_EQ(f.ruValues[1].second, 0.3);
    EXPECT_EQ(f.seismicOn, 1);
    // The second number of the seismic line; the first is kh.
    EXPECT_DOUBLE_EQ(f.kv, -0.05);
    ASSERT_EQ(f.lineLoads.size(), 1u);
    EXPECT_DOUBLE_EQ(f.lineLoads[0].q, 2.0);
    EXPECT_DOUBLE_EQ(f.lineLoads[0].angle, 45.0);
    ASSERT_EQ(f.stripLoads.size(), 1u);
    EXPECT_DOUBLE_EQ(f.stripLoads[0].q, 1.5);
    // The row gives 6 before 2, and the two ends stay in that order: the reader does not swap them
    // to make x1 the smaller.
    EXPECT_DOUBLE_EQ(f.stripLoads[0].x1, 6.0);
    EXPECT_DOUBLE_EQ(f.stripLoads[0].x2, 2.0);
    EXPECT_EQ(f.crackOn, 1);
    EXPECT_DOUBLE_EQ(f.crackFillPercent, 50.0);
    EXPECT_DOUBLE_EQ(f.crackUnitWeight, 1.1);
    ASSERT_EQ(f.crackLine.size(), 2u);
    ASSERT_EQ(f.anchors.size(), 1u);
    EXPECT_DOUBLE_EQ(f.anchors[0].force, 10.0);
    EXPECT_DOUBLE_EQ(f.anchors[0].bondedLength, 5.0);
    EXPECT_DOUBLE_EQ(f.minDepth, 1.5);
    EXPECT_EQ(f.nonCircularPointCount, 3);
    EXPECT_EQ(f.advancedSoilCount, 2);
}

// The first parse, with the builder's CRLF ends, is the reference for files ending their lines in
// LF alone and CR alone.
TEST(TvdReader, LineEndsOfEveryKindGiveTheSameRecord) {
    TvdBuilder b = fullFile();
    const TvdFile reference = parseTvd(b.bytes());
    for (const char *end : {"\n", "\r"}) {
        b.lineEnd = end;
        const TvdFile f = parseTvd(b.bytes());
        EXPECT_EQ(f.points.size(), reference.points.size()) << end;
        EXPECT_EQ(f.soils[0].name, "Clay");
        EXPECT_EQ(f.advancedSoilCount, 2);
        EXPECT_DOUBLE_EQ(f.minDepth, reference.minDepth);
    }
    // The last line without a line end is read: here the count of the non-circular block.
    TvdBuilder open;
    std::string bytes = open.bytes();
    // Dropping the final CR and LF leaves the count's digit as the last byte, which then becomes
    // 2. The refusal names the line after the count, which shows that the unterminated line was
    // read and its two rows were looked for; had it been lost, the count's own line would be
    // named.
    bytes.erase(bytes.size() - 2);
    bytes.back() = '2';
    EXPECT_EQ(refusalOf(bytes), "The file ends before Tarvelo 2.0's data does (line " +
                                    std::to_string(open.lineOf("count:nonCircular") + 1) + ").");
    // An LF followed by a CR ends two lines: the second, empty, shifts every later line by one.
    TvdBuilder shifted;
    std::string mixed = shifted.bytes();
    const std::string captionAndTheory = "Analysis kind\r\n1\r\n";
    // The lines become the caption, an empty one and "1", so the reader meets the empty line where
    // the theory should be. If LF and CR were taken as one line end, the file would be accepted.
    mixed.replace(mixed.find(captionAndTheory), captionAndTheory.size(), "Analysis kind\n\r1\r\n");
    EXPECT_EQ(refusalOf(mixed), numbersMessage(shifted.lineOf("theory"), 1));
}

// One blank after the colour is the separator and what follows is the name, with trailing blanks
// cut but further leading ones kept.
TEST(TvdReader, SoilNamesFollowTheirMarks) {
    struct Case {
        const char *line;
        const char *name;
    };
    // The mark XX is compared before trailing blanks are cut: "XX" alone gives an empty name,
    // while "XX " gives the name XX. The last case is a byte of the Thai code page, which comes
    // back as three bytes of UTF-8.
    const Case cases[] = {
        {"1 2.0 30 1.8 16777215 XX", ""},
        {"1 2.0 30 1.8 255  Soft clay", " Soft clay"},
        {"1 2.0 30 1.8 255 XX ", "XX"},
        {"1 2.0 30 1.8 255", ""},
        {"1 2.0 30 1.8 255 Sand \t ", "Sand"},
        {"1 2.0 30 1.8 255\tThai", "Thai"}, // the separator is one blank of either kind
        {"1 2.0 30 1.8 255 \xA1", "\xE0\xB8\x81"},
    };
    for (const Case &c : cases) {
        TvdBuilder b;
        b.soils = {c.line};
        EXPECT_EQ(parseTvd(b.bytes()).soils.at(0).name, c.name) << c.line;
    }
}

// Covers the spellings a number may have: a leading plus, no digit before or after the point,
// either case of the exponent letter. Text after the needed numbers is ignored once a blank
// separates it.
TEST(TvdReader, NumbersAreReadTheOneWayWhateverFollows) {
    struct Case {
        const char *line;
        const char *text;
        double kh;
    };
    // The seismic line needs two numbers; a count line only its first.
    const Case cases[] = {
        {"seismic", "1.5e-1 -2E+0 and a remark", 0.15},
        {"seismic", "+.5 3.", 0.5},
        {"seismic", "1e-400 0", 0.0}, // below the smallest double: zero
    };
    for (const Case &c : cases) {
        TvdBuilder b;
        b.set(c.line, c.text);
        EXPECT_DOUBLE_EQ(parseTvd(b.bytes()).kh, c.kh) << c.text;
    }
    TvdBuilder counts;
    counts.anisotropic = {"a", "b", "c"};
    // Replaces the count the builder would write for its three rows. 2.5 has to round to 3: taken
    // as 2, it would leave the row "c" to be read as the start of the next block.
    counts.set("count:anisotropic", "2.5");
    EXPECT_EQ(parseTvd(counts.bytes()).anisotropicSoilCount, 3);
    counts.set("count:anisotropic", "3 soils");
    EXPECT_EQ(parseTvd(counts.bytes()).anisotropicSoilCount, 3);
}

// Every kind of number line, each number of it given a text that is not one number: the file is
// refused at that line, never read with a part of the text, a separator dropped or a 0 in its place.
TEST(TvdReader, EveryNumberIsTakenWholeOrTheLineIsRefused) {
    struct Field {
        const char *line; // the builder's name of the line
        const char *good; // the line as the format writes it, "#" where the number under test goes
        int n;            // the numbers the line needs
    };
    // The name before a colon is a block and the number after it a row, counted from one. Soil
    // rows appear twice, to try a real number and the whole-number colour.
    const Field fields[] = {
        {"theory", "#", 1},
        {"kindNumbers", "0 # 0 0", 4},
        {"count:soils", "#", 1},
        {"points:2", "1 2 # 0", 4},
        {"points:3", "2 # 0 5", 4},
        {"bottomKind", "#", 1},
        {"waterUnitWeight", "#", 1},
        {"ruAverage", "#", 1},
        {"seismic", "0 #", 2},
        {"minDepth", "#", 1},
        {"settingsC:3", "#", 1},
        {"soils:1", "1 2.0 # 1.8 255 Clay", 5},
        {"soils:1", "1 2.0 30 1.8 # Clay", 5},
    };
    // Each text either starts like a number and goes on wrongly, as 20abc or 3.5.1 do, or is
    // something a lenient parser might accept, such as inf, 0x10 or a decimal comma.
    const char *const bad[] = {"NaN",  "inf",   "-inf", "20abc", "2,5", "1,234", "3.5.1", "1e400",
                               "0x10", "\"2\"", "true", "null",  "1e",  "--1",   "2..5",  "\xA1"};
    for (const Field &field : fields) {
        const std::string good(field.good);
        for (const char *text : bad) {
            TvdBuilder b;
            // Puts the text where the # stands: "0 # 0 0" with "2,5" becomes "0 2,5 0 0".
            b.set(field.line, good.substr(0, good.find('#')) + text + good.substr(good.find('#') + 1));
            const std::string bytes = b.bytes();
            // A soil row has its own sentence, which quotes the row in UTF-8, so the byte A1 is
            // expected back as three bytes. The test is for a name beginning with "soils:", which
            // leaves "count:soils" with the ordinary numbers message.
            const std::string expected =
                std::string(field.line).rfind("soils:", 0) == 0
                    ? "A soil line of the file is not \"No c phi gamma colour name\": \"" +
                          (good.substr(0, good.find('#')) + (std::string(text) == "\xA1" ? "\xE0\xB8\x81" : text) +
                           good.substr(good.find('#') + 1)) +
                          "\"."
                    : numbersMessage(b.lineOf(field.line), field.n);
            EXPECT_EQ(refusalOf(bytes), expected) << field.line << " with " << text;
        }
        // The same line with a number written whole, or followed by a blank and a remark, is read.
        for (const char *text : {"2", "2.0", "+2", "2e0", "2 2"}) {
            TvdBuilder b;
            b.points = {"1 1 0 0", "1 2 10 0", "2 1 0 5", "2 2 10 5"};
            b.set(field.line, good.substr(0, good.find('#')) + text + good.substr(good.find('#') + 1));
            // All five texts come to a count of 2, so a second soil row must follow; otherwise the
            // next block's line would be taken for it.
            if (std::string(field.line) == "count:soils")
                b.soils = {"1 2.0 30 1.8 255 Clay", "2 1 20 1.9 0 Sand"};
            EXPECT_EQ(refusalOf(b.bytes()), "(accepted)") << field.line << " with " << text;
        }
    }
    // A count beyond 32 bits is the count message, not a count taken in part.
    TvdBuilder huge;
    // Cut down to 32 bits this would be 1215752191, which is also beyond the largest count. It is
    // the figure quoted in the sentence that shows the number was kept whole.
    huge.set("count:soils", "99999999999");
    EXPECT_EQ(refusalOf(huge.bytes()), "The file gives 99999999999 soils; not a Tarvelo 2.0 data file.");
}

// Each case changes a default file in one respect and gives the exact sentence expected for it.
TEST(TvdReader, RefusesWithTheSentenceAndLineOfTheFault) {
    struct Case {
        const char *what;
        std::function<void(TvdBuilder &)> change;
        // A function rather than a text, because the line named depends on the builder after the
        // change.
        std::function<std::string(const TvdBuilder &)> message;
    };
    const auto firstLine = [](const TvdBuilder &) {
        return std::string("Not a Tarvelo 2.0 data file: its first line is not \"=====Tarvelo_2.0_Data=====\".");
    };
    const auto numbersAt = [](const char *name, int n) {
        // Keeps the pointer, not a copy of the name, so callers have to pass string literals or
        // other text that outlives the case table.
        return [name, n](const TvdBuilder &b) { return numbersMessage(b.lineOf(name), n); };
    };
    const auto fixed = [](const std::string &text) { return [text](const TvdBuilder &) { return text; }; };
    // Several cases lie just past a limit: a count of 100001, or -2147483649 for a 32-bit integer.
    // The count -0.5 rounds away from zero to -1 and is refused as such, and 1e20 is quoted with
    // all its digits.
    const std::vector<Case> cases = {
        {"leading space", [](TvdBuilder &b) { b.set("first", " =====Tarvelo_2.0_Data====="); }, firstLine},
        {"lower case", [](TvdBuilder &b) { b.set("first", "=====tarvelo_2.0_data====="); }, firstLine},
        {"byte-order mark", [](TvdBuilder &b) { b.set("first", "\xEF\xBB\xBF=====Tarvelo_2.0_Data====="); }, firstLine},
        {"blank integer", [](TvdBuilder &b) { b.set("theory", ""); }, numbersAt("theory", 1)},
        {"inf", [](TvdBuilder &b) { b.set("strengthModel", "inf"); }, numbersAt("strengthModel", 1)},
        {"nan", [](TvdBuilder &b) { b.set("waterUnitWeight", "nan"); }, numbersAt("waterUnitWeight", 1)},
        {"hexadecimal", [](TvdBuilder &b) { b.set("seismic", "0x1p3 2"); }, numbersAt("seismic", 2)},
        {"comma on a two-number line", [](TvdBuilder &b) { b.set("seismic", "2,5"); }, numbersAt("seismic", 2)},
        {"comma on a one-number line", [](TvdBuilder &b) { b.set("theory", "2,5"); }, numbersAt("theory", 1)},
        {"overflow", [](TvdBuilder &b) { b.set("points:2", "1 2 1e999 0"); }, numbersAt("points:2", 4)},
        {"integer beyond 32 bits", [](TvdBuilder &b) { b.set("points:1", "1 3e9 0 0"); }, numbersAt("points:1", 4)},
        {"integer row beyond 32 bits", [](TvdBuilder &b) { b.set("bottomKind", "-2147483649"); },
         numbersAt("bottomKind", 1)},
        {"short point", [](TvdBuilder &b) { b.set("points:3", "2 1 0"); }, numbersAt("points:3", 4)},
        {"short line load", [](TvdBuilder &b) { b.lineLoads = {"1 2 3 4"}; }, numbersAt("lineLoads:1", 5)},
        {"short strip load", [](TvdBuilder &b) { b.stripLoads = {"1 2 3 4 5"}; }, numbersAt("stripLoads:1", 6)},
        {"short anchor", [](TvdBuilder &b) { b.anchors = {"1 2 3 4 5 6"}; }, numbersAt("anchors:1", 7)},
        {"short setting", [](TvdBuilder &b) { b.set("minDepth", "deep"); }, numbersAt("minDepth", 1)},
        {"count too large", [](TvdBuilder &b) { b.set("count:soils", "100001"); },
         fixed("The file gives 100001 soils; not a Tarvelo 2.0 data file.")},
        {"negative count", [](TvdBuilder &b) { b.set("count:bottomRanges", "-1"); },
         fixed("The file gives -1 bottom-line ranges; not a Tarvelo 2.0 data file.")},
        {"huge count", [](TvdBuilder &b) { b.set("count:points", "1e20"); },
         fixed("The file gives 100000000000000000000 points; not a Tarvelo 2.0 data file.")},
        {"count rounded before the check", [](TvdBuilder &b) { b.set("count:ruValues", "-0.5"); },
         fixed("The file gives -1 ru values; not a Tarvelo 2.0 data file.")},
        {"short soil line", [](TvdBuilder &b) { b.soils = {"1 2.0 30"}; },
         fixed("A soil line of the file is not \"No c phi gamma colour name\": \"1 2.0 30\".")},
        {"soil number beyond 32 bits", [](TvdBuilder &b) { b.soils = {"1e10 2 30 1.8 0 Big"}; },
         fixed("A soil line of the file is not \"No c phi gamma colour name\": \"1e10 2 30 1.8 0 Big\".")},
        {"a colour run into the name", [](TvdBuilder &b) { b.soils = {"1 2.0 30 1.8 255\xA1Thai"}; },
         fixed("A soil line of the file is not \"No c phi gamma colour name\": \"1 2.0 30 1.8 255\xE0\xB8\x81Thai\".")},
        {"soil line quoted in UTF-8", [](TvdBuilder &b) { b.soils = {"\xA1 1"}; },
         fixed("A soil line of the file is not \"No c phi gamma colour name\": \"\xE0\xB8\x81 1\".")},
        {"NUL in a quoted line", [](TvdBuilder &b) { b.soils = {std::string("1\0x", 3)}; },
         fixed("A soil line of the file is not \"No c phi gamma colour name\": \"1\xEF\xBF\xBDx\".")},
        {"missing last line", [](TvdBuilder &b) { b.set("count:nonCircular", "1"); },
         [](const TvdBuilder &b) {
             // The non-circular block comes last in a default file, so the row its count promises
             // would stand on the line right after the count.
             return "The file ends before Tarvelo 2.0's data does (line " +
                    std::to_string(b.lineOf("count:nonCircular") + 1) + ").";
         }},
        {"text after the advanced block", [](TvdBuilder &b) { b.tail = {"Advanced", "2", "a", "b", "", "more"}; },
         [](const TvdBuilder &b) {
             // Rows of the tail count from one, so the line named is the blank one directly after
             // the two counted rows, not the later one that holds the text.
             return "The file goes on after the end of Tarvelo 2.0's data (line " + std::to_string(b.lineOf("tail:5")) +
                    "); not a version this program reads.";
         }},
        {"a point beyond the coordinate limit", [](TvdBuilder &b) { b.set("points:3", "2 1 0 -1.5e7"); },
         [](const TvdBuilder &b) {
             // The point is named by its place in the file and by its own line and position
             // numbers, with the coordinate written out in full: -1.5e7 appears as -15000000.
             return "Line " + std::to_string(b.lineOf("points:3")) +
                    " of the file puts point 3 (line 2, position 1) at (0, -15000000) m, which is not within "
                    "\u00b110000000 m: no section is that large. Correct it in Tarvelo 2.0 and import again.";
         }},
        {"a water-line point at 1e308",
         [](TvdBuilder &b) {
             b.waterLine = {"1 0 0", "2 1e308 5"};
         },
         [](const TvdBuilder &b) {
             return "Line " + std::to_string(b.lineOf("waterLine:2")) +
                    " of the file puts water-line point 2 at 1e+308 m, which is not within \u00b110000000 m: no "
                    "section is that large. Correct it in Tarvelo 2.0 and import again.";
         }},
        {"a strip load's end beyond the limit", [](TvdBuilder &b) { b.stripLoads = {"1 2 0 10000001 5 5"}; },
         [](const TvdBuilder &b) {
             // The load's first end, 0, is within the limit and its second is one metre beyond, so
             // this case fails if only the first end is tested.
             return "Line " + std::to_string(b.lineOf("stripLoads:1")) +
                    " of the file puts strip load 1 at 10000001 m, which is not within \u00b110000000 m: no section is "
                    "that large. Correct it in Tarvelo 2.0 and import again.";
         }},
        {"blank line taken as the caption",
         [](TvdBuilder &b) {
             // Blank lines pass when nothing but blanks follows. Here text follows, so the blank
             // counts as the block's caption and "Advanced soils" is read where the count belongs,
             // which puts the fault on the second row.
             b.tail = {"", "Advanced soils", "0"};
         },
         numbersAt("tail:2", 1)},
    };
    for (const Case &c : cases) {
        TvdBuilder b;
        c.change(b);
        const std::string bytes = b.bytes();
        // The message is asked for after the change, so added or removed rows are already in the
        // line numbers it uses.
        EXPECT_EQ(refusalOf(bytes), c.message(b)) << c.what;
    }
    // An empty file has no lines, and the one it lacks is the first.
    EXPECT_EQ(refusalOf(""), "The file ends before Tarvelo 2.0's data does (line 1).");
}

// A file a crash cut, whose end the file system left as zero bytes, is called damaged: not a file
// that ends early nor one that goes on after its data.
TEST(TvdReader, ZeroTailIsCalledDamaged) {
    // The cases cut this text at byte 200 and work out their messages from its length, so
    // fullFile() has to stay longer than that.
    const std::string whole = fullFile().bytes();
    const std::string how = ", as a crash or a full disk leaves a file that was being written. Save it again from "
                            "Tarvelo 2.0, or import a copy saved before the damage.";
    const struct {
        const char *what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"nothing but zeros", std::string(8192, '\0'),
         "The file is damaged: it holds nothing but zero bytes (8192 of them)" + how},
        {"zeros in place of its second half", whole.substr(0, 200) + std::string(whole.size() - 200, '\0'),
         "The file is damaged: its last " + std::to_string(whole.size() - 200) +
             " bytes, from byte 201 on, are zero bytes where its text should be" + how},
        {"zeros after all of its data", whole + std::string(4096, '\0'),
         "The file is damaged: its last 4096 bytes, from byte " + std::to_string(whole.size() + 1) +
             " on, are zero bytes where its text should be" + how},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusalOf(c.bytes), c.message) << c.what;
}

// The accepting side of the limits and blank-line rules, each case with the number of advanced
// soils it should report.
TEST(TvdReader, AcceptsWhatTheFormatAllows) {
    struct Case {
        const char *what;
        std::function<void(TvdBuilder &)> change;
        int advanced;
    };
    const std::vector<Case> cases = {
        {"first line with trailing blanks", [](TvdBuilder &b) { b.set("first", "=====Tarvelo_2.0_Data===== \t"); }, 0},
        {"three blank lines after the data",
         [](TvdBuilder &b) {
             b.tail = {"", " ", "\t"};
         },
         0},
        {"advanced block",
         [](TvdBuilder &b) {
             b.tail = {"Advanced soils", "2", "x", "y"};
         },
         2},
        {"empty water line still has its unit weight", [](TvdBuilder &b) { b.waterLine.clear(); }, 0},
        {"empty soils", [](TvdBuilder &b) { b.soils.clear(); }, 0},
        {"coordinates at the limit itself",
         [](TvdBuilder &b) {
             // The limit is inclusive: 10000000 m passes on either side of zero, while 10000001 m
             // is refused in the test above. The other rows put loads, cracks and anchors on the
             // same limit.
             b.set("points:1", "1 1 -1e7 1e7");
             b.lineLoads = {"1 2 -1e7 1e7 90"};
             b.crackLine = {"1 1e7 0"};
             b.anchors = {"1 2 1e7 0 -1e7 0 3"};
         },
         0},
    };
    for (const Case &c : cases) {
        TvdBuilder b;
        c.change(b);
        // Run first so that a refusal shows its sentence; the parse on the next line would then
        // throw and end the test.
        EXPECT_EQ(refusalOf(b.bytes()), "(accepted)") << c.what;
        EXPECT_EQ(parseTvd(b.bytes()).advancedSoilCount, c.advanced) << c.what;
    }
    // The largest count is taken, and its lines must all be there.
    TvdBuilder largest;
    largest.anisotropic.assign(100000, "x");
    EXPECT_EQ(parseTvd(largest.bytes()).anisotropicSoilCount, 100000);
    largest.anisotropic.pop_back();
    // Holds the count at 100000 over 99999 rows. The reader then takes the next block's first line
    // as the last row and is out of step from there, so the test asks for a refusal without fixing
    // its sentence.
    largest.set("count:anisotropic", "100000");
    EXPECT_NE(refusalOf(largest.bytes()), "(accepted)");
}

// Each byte as the system's Python decodes it from cp874 (undefined bytes replaced).
TEST(TvdReader, Cp874MatchesPythonsCodecForEveryByte) {
    // The script goes to the shell inside double quotes, so it must contain no double quote,
    // dollar sign or backquote. It prints one line of hex digits for each byte, in order.
    const char *script = "import sys\n"
                         "for b in range(256):\n"
                         "    sys.stdout.write(bytes([b]).decode('cp874', 'replace').encode('utf-8').hex() + '\\n')\n";
    const std::string command = std::string("/usr/bin/python3 -c \"") + script + "\"";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        GTEST_SKIP() << "no python3";
    std::vector<std::string> expected;
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        expected.push_back(line);
    }
    const int status = pclose(pipe);
    // A system without Python usually shows up here and not at popen, which starts a shell
    // successfully either way. Fewer or more than 256 lines would put bytes and results out of
    // step.
    if (status != 0 || expected.size() != 256)
        GTEST_SKIP() << "python3 could not decode cp874";
    for (int b = 0; b < 256; ++b) {
        // Built by length, so byte 0 makes a string of one character and not an empty one.
        const std::string utf8 = tarvelo::cp874ToUtf8(std::string(1, static_cast<char>(b)));
        std::string hex;
        // Unsigned, because a negative char would be widened with leading ff digits and the
        // two-digit buffer would keep those instead of the byte's value.
        for (unsigned char c : utf8) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", c);
            hex += two;
        }
        EXPECT_EQ(hex, expected[static_cast<std::size_t>(b)]) << "byte " << b;
    }
    // The first and last Thai characters of the code page, then an undefined byte, which becomes
    // the replacement character.
    EXPECT_EQ(tarvelo::cp874ToUtf8("\xA1\xFB\xFC"), "\xE0\xB8\x81\xE0\xB9\x9B\xEF\xBF\xBD");
}

TEST(TvdReader, FileReaderOpensByUtf8NameAndRefusesWhatItCannotRead) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test runs going on at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("tvd_reader_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string name = (dir / "ฝั่ง bank.tvd").string();
    {
        // Binary mode keeps the builder's line ends as they are, and the enclosing block closes
        // the file so that all of it is on disk before it is read.
        std::ofstream out(fs::u8path(name), std::ios::binary);
        out << TvdBuilder().bytes();
    }
    EXPECT_EQ(tarvelo::parseTvdFile(name).points.size(), 4u);

    const auto refusal = [](const std::string &path) {
        try {
            tarvelo::parseTvdFile(path);
        } catch (const std::runtime_error &error) {
            return std::string(error.what());
        }
        return std::string("(accepted)");
    };
    EXPECT_EQ(refusal((dir / "missing.tvd").string()), "Could not open the file.");
    // Some systems let a stream open a directory and fail only on reading, so this case has its
    // own sentence.
    EXPECT_EQ(refusal(dir.string()), "Could not open the file: it is not a regular file.");
    // Refused by its size, before a byte is read: the file is sparse.
    const fs::path large = dir / "large.tvd";
    { std::ofstream touch(large, std::ios::binary); }
    // One byte over 64 MB, the smallest size that is refused. resize_file needs an existing file,
    // which the line before creates empty.
    fs::resize_file(large, 64u * 1024u * 1024u + 1u);
    EXPECT_EQ(refusal(large.string()), "The file is larger than 64 MB; not a Tarvelo 2.0 data file.");
    fs::remove_all(dir);
}

} // namespace
