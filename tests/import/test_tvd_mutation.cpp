// Damaged version-2.0 files through the reader and the conversion: seeded mutations of valid
// files must end in a record or in one of the listed sentences, never a crash or a hang.
#include "import/TvdImporter.h"
#include "tvd_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <stdexcept>

using tvdtest::TvdBuilder;

namespace {

// Two sources for the mutations. The first fills the optional blocks, so that damage can also land
// in loads, cracks, anchors and the advanced tail; the second is a default file with plain LF line
// ends.
std::vector<std::string> fixtures() {
    TvdBuilder layered;
    layered.soils = {"1 2.0 30 1.8 255 Clay", "2 0.5 25 1.9 65280 XX", "3 0 0 1 0 Lake", "4 1 20 1.7 0"};
    layered.points = {"3 1 0 0",   "3 2 20 0", "3 3 12 5",  "3 4 10 6", "3 5 8 5",  "1 1 8 5",
                      "1 2 12 5",  "2 1 0 7",  "2 2 9 7",   "2 3 20 8", "4 1 0 10", "4 2 5 9",
                      "4 3 20 11", "5 1 0 12", "5 2 20 12", "6 1 3 8",  "6 2 6 8"};
    layered.bottomKind = "1";
    layered.bottomRanges = {"3 1 2"};
    layered.poreWaterMode = "2";
    layered.ruMode = "1";
    layered.ruValues = {"1 0.1", "2 0.2"};
    layered.waterLine = {"1 0 9", "2 20 9"};
    layered.seismicOn = "1";
    layered.seismic = "0.1 0.05";
    layered.lineLoads = {"1 2 3 4 45"};
    layered.stripLoads = {"1 1.5 6 2 10 9.5"};
    layered.crackOn = "1";
    layered.crackFill = "50";
    layered.crackLine = {"1 3 12", "2 3 10"};
    layered.anchors = {"1 10 1 2 3 4 5"};
    layered.minDepth = "0.5";
    layered.nonCircular = {"1 2", "3 4"};
    layered.tail = {"Advanced", "1", "x"};
    TvdBuilder plain;
    plain.lineEnd = "\n";
    return {layered.bytes(), plain.bytes()};
}

// Applies one to four steps, each to the result of the one before. The text comes in by value, so
// the caller's source stays whole for the next mutation.
std::string mutate(std::string bytes, std::mt19937 &random) {
    // A step may have emptied the text; returning 0 for n == 0 avoids a modulo by zero.
    const auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    // Several pieces sit at limits: 2147483648 is one past the largest 32-bit integer, 1e999
    // overflows a double, and 100001 is one more than the largest count the reader takes.
    static const char *const pieces[] = {"0",    "-1",   "1e999", "1e-999", "2147483648", "100001",   "99999", " ",
                                         "\r",   "\n",   "\t",    "XX",     ".",          "e",        "-",     "nan",
                                         "\xA1", "\xFF", "3",     "12.5",   "1e308",      "0.0000001"};
    const int steps = 1 + static_cast<int>(pick(4));
    for (int step = 0; step < steps; ++step) {
        const std::size_t at = pick(bytes.size() + 1);
        switch (pick(7)) {
        case 0: // truncate, at times with zeros in place of the rest, as a crash leaves a file
            // One zero more than the bytes removed, so even a cut at the very end leaves a zero
            // tail: 10 bytes cut at 7 become 7 bytes and 4 zeros.
            if (pick(4) == 0)
                bytes.replace(at, std::string::npos, bytes.size() - at + 1, '\0');
            else
                bytes.resize(at);
            break;
        case 1: // change a byte
            if (!bytes.empty())
                bytes[pick(bytes.size())] = static_cast<char>(random());
            break;
        case 2: // insert a piece
            bytes.insert(at, pieces[pick(std::size(pieces))]);
            break;
        case 3: // delete a run
            bytes.erase(at, pick(8));
            break;
        case 4: { // duplicate a line
            // Looks for the line end before the chosen byte. At 0 the subtraction would wrap round
            // and search from the end of the text, picking the last line instead of the first.
            const std::size_t start = bytes.rfind('\n', at == 0 ? 0 : at - 1);
            const std::size_t from = start == std::string::npos ? 0 : start + 1;
            const std::size_t end = bytes.find('\n', from);
            if (end != std::string::npos)
                bytes.insert(from, bytes.substr(from, end - from + 1));
            break;
        }
        case 5: { // replace a digit by another number
            // Only the one digit goes, so its neighbours join the piece: "30" can become "1e9990".
            const std::size_t digit = bytes.find_first_of("0123456789", at);
            if (digit != std::string::npos)
                bytes.replace(digit, 1, pieces[pick(std::size(pieces))]);
            break;
        }
        default: // nudge a coordinate onto another
            if (!bytes.empty())
                bytes[pick(bytes.size())] = static_cast<char>('0' + pick(10));
            break;
        }
    }
    return bytes;
}

TEST(TvdMutation, DamagedFilesEndInARecordOrOneOfTheListedSentences) {
    // regex_match needs the whole message to fit one alternative, so a new or reworded refusal has
    // to be entered here too.
    const std::regex listed(
        "The file ends before Tarvelo 2\\.0's data does \\(line [0-9]+\\)\\.|"
        "Not a Tarvelo 2\\.0 data file: its first line is not \"=====Tarvelo_2\\.0_Data=====\"\\.|"
        "Line [0-9]+ of the file is not what Tarvelo 2\\.0 writes there \\([1-7] number\\(s\\) expected\\)\\.|"
        "The file gives -?[0-9]+ [a-z -]+; not a Tarvelo 2\\.0 data file\\.|"
        "A soil line of the file is not \"No c phi gamma colour name\": \"[^\\r\\n]*\"\\.|"
        "The file goes on after the end of Tarvelo 2\\.0's data \\(line [0-9]+\\); not a version this program reads\\.|"
        "Line [0-9]+ of the file puts [a-z -]+[0-9]+ [^\r\n]*at [^\r\n]* m, which is not within \u00b110000000 m: no "
        "section is that large\\. Correct it in Tarvelo 2\\.0 and import again\\.|"
        "The file gives [^\r\n]+ as [^\r\n]+, too large a number to convert into kN; correct it in Tarvelo 2\\.0 "
        "and import again\\.|"
        "The file is damaged: [^\r\n]* zero bytes? [^\r\n]*, as a crash or a full disk leaves a file that was being "
        "written\\. Save it again from Tarvelo 2\\.0, or import a copy saved before the damage\\.|"
        "The file has no geometry\\.|"
        "The file has [0-9]+ points on its soil lines; at most 20000 are converted\\.");
    // The fixed seed repeats the same run. The engine's state carries over between mutations, so
    // reproducing number i means replaying those before it.
    std::mt19937 random(33);
    const std::vector<std::string> sources = fixtures();
    int converted = 0, refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string bytes = mutate(sources[static_cast<std::size_t>(i) % sources.size()], random);
        try {
            // Reader and converter share one try block, so a refusal by either counts. An
            // exception of a type other than runtime_error escapes and fails the test.
            const tarvelo::TvdSection section = tarvelo::tvdToSection(tarvelo::parseTvd(bytes));
            for (const auto &region : section.regions) {
                // A region needs three corners to enclose an area, and its ids count from 1 up to
                // the number of points.
                ASSERT_GE(region.pointIds.size(), 3u);
                for (int id : region.pointIds)
                    ASSERT_TRUE(id >= 1 && static_cast<std::size_t>(id) <= section.points.size());
            }
            ++converted;
        } catch (const std::runtime_error &error) {
            ++refused;
            ASSERT_TRUE(std::regex_match(error.what(), listed)) << "mutation " << i << ": " << error.what();
        }
    }
    // Both outcomes are met, or the mutations test little.
    EXPECT_GT(converted, 1000);
    EXPECT_GT(refused, 1000);
}

} // namespace
