// The DXF entity reader: the group codes and records it keeps, what it skips, and files written by an
// independent DXF writer in several versions.
#include "ezdxf_drawings.h"
#include "import/DxfImporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using tarvelo::DxfEntity;
using tarvelo::DxfPoint;

namespace {

// A DXF text from (code, value) pairs, one line each, LF line ends.
std::string dxf(const std::vector<std::pair<std::string, std::string>> &pairs) {
    std::string text;
    for (const auto &[code, value] : pairs)
        text += code + "\n" + value + "\n";
    return text;
}

std::vector<std::pair<std::string, std::string>> entities(std::vector<std::pair<std::string, std::string>> body) {
    // The body comes in by value and is copied between the fixed head and tail, so a caller may
    // pass a braced list or a vector it goes on using.
    std::vector<std::pair<std::string, std::string>> all{{"0", "SECTION"}, {"2", "ENTITIES"}};
    all.insert(all.end(), body.begin(), body.end());
    all.push_back({"0", "ENDSEC"});
    all.push_back({"0", "EOF"});
    return all;
}

// Shortcut for tests that look at the entities alone. No report is passed, so a refusal would go
// unseen here; tests that care about one call parseDxfStream with a report themselves.
std::vector<DxfEntity> parseText(const std::string &text) {
    std::istringstream in(text);
    return tarvelo::parseDxfStream(in);
}

// Turns entities into one line of text each, so that a whole reading is compared as a single
// string and a mismatch prints readably. Order counts, for entities as well as for points. Bulges
// and the far mark are not shown, so tests check those separately.
std::string describe(const std::vector<DxfEntity> &list) {
    std::ostringstream out;
    for (const DxfEntity &e : list) {
        // The type stands first and the layer is always bracketed: no layer prints as "[]", and a
        // cleared type leaves a line that starts with a space, which the ezdxf comparison below
        // uses.
        out << e.type << " [" << e.layer << "]" << (e.closed ? " closed" : "");
        // Numbers print with the stream's default six significant digits, so -2.5 stays "-2.5",
        // 25400 stays "25400" and a negative zero shows as "-0". Two coordinates that differ only
        // beyond the sixth digit would look equal here.
        for (const DxfPoint &p : e.points)
            out << " (" << p.first << "," << p.second << ")";
        out << "\n";
    }
    return out.str();
}

// One row of the reader table. The name ends up in the failure trace, so it should tell the rows
// apart.
struct ReaderCase {
    const char *name;
    std::string text;
    std::string expected; // describe() of the expected entities
};

// The rows that must be read without a refusal; the test that runs them checks both the entities
// and the empty refusal. A text that is meant to be refused belongs in the table of the number
// test further down, which compares the sentence.
std::vector<ReaderCase> readerCases() {
    // Some rows traced. Flag 129 is 128 + 1, so its lowest bit is set and the polyline closes,
    // while 128 leaves it open. In "y before x and x twice", the y of 7 has no x yet and makes no
    // point, the x of 1 is replaced by 2 before a y comes, and the points are (2,3) and (4,5).
    // Among the numbers, 0x10 is 16 and -0x1p1 is -2, while 1e-999 and -1e-400 fall to 0 and -0,
    // with the sign kept.
    return {
        {"line start and end",
         dxf(entities({{"0", "LINE"},
                       {"8", "Clay"},
                       {"10", "1"},
                       {"20", "2"},
                       {"30", "9"},
                       {"11", "3.5"},
                       {"21", "-4"},
                       {"31", "9"},
                       {"70", "1"}})),
         // A LINE keeps a group 70 flag as the reader has no notion of it; real LINEs carry none.
         "LINE [Clay] closed (1,2) (3.5,-4)\n"},
        {"odd 70 closes, 128 does not",
         dxf(entities({{"0", "LWPOLYLINE"},
                       {"70", "129"},
                       {"10", "0"},
                       {"20", "0"},
                       {"10", "1"},
                       {"20", "0"},
                       {"0", "LWPOLYLINE"},
                       {"70", "128"},
                       {"10", "0"},
                       {"20", "1"},
                       {"10", "1"},
                       {"20", "1"},
                       {"0", "LWPOLYLINE"},
                       {"70", "1.0"},
                       {"10", "0"},
                       {"20", "2"},
                       {"10", "1"},
                       {"20", "2"}})),
         // A flag written as a real is still the whole number it names.
         "LWPOLYLINE [] closed (0,0) (1,0)\nLWPOLYLINE [] (0,1) (1,1)\nLWPOLYLINE [] closed (0,2) (1,2)\n"},
        {"polyline header point and vertex flags ignored",
         dxf(entities({{"0", "POLYLINE"},
                       {"8", "Sand"},
                       {"66", "1"},
                       {"10", "0"},
                       {"20", "0"},
                       {"70", "1"},
                       {"0", "VERTEX"},
                       {"10", "1"},
                       {"20", "1"},
                       {"70", "0"},
                       {"0", "VERTEX"},
                       {"10", "2"},
                       {"20", "1"},
                       {"70", "32"},
                       {"0", "VERTEX"},
                       {"8", "Rock"},
                       {"10", "2"},
                       {"20", "2"},
                       {"0", "SEQEND"}})),
         "POLYLINE [Rock] closed (1,1) (2,1) (2,2)\n"},
        {"entities of fewer than two points are dropped",
         dxf(entities({{"0", "LWPOLYLINE"}, {"10", "0"}, {"20", "0"}, {"0", "LINE"}, {"10", "0"}, {"20", "0"}})), ""},
        {"padded codes and values",
         dxf(entities({{" 0 ", "  LINE  "}, {"  10", " 1.5 "}, {"20\t", "\t2"}, {"11", "3"}, {"21", "4"}})),
         "LINE [] (1.5,2) (3,4)\n"},
        {"y before x and x twice",
         dxf(entities(
             {{"0", "LWPOLYLINE"}, {"20", "7"}, {"10", "1"}, {"10", "2"}, {"20", "3"}, {"10", "4"}, {"20", "5"}})),
         "LWPOLYLINE [] (2,3) (4,5)\n"},
        {"hexadecimal and signed numbers",
         dxf(entities({{"0", "LINE"}, {"10", "0x10"}, {"20", "+2"}, {"11", "-0x1p1"}, {"21", ".5"}})),
         "LINE [] (16,2) (-2,0.5)\n"},
        {"a number below the double's range is zero",
         dxf(entities({{"0", "LINE"}, {"10", "1e-999"}, {"20", "-1e-400"}, {"11", "1"}, {"21", "1"}})),
         "LINE [] (0,-0) (1,1)\n"},
        {"an empty code line skips its pair, a signed code reads",
         dxf(entities({{"0", "LINE"}, {"10", "1"}, {"", "7"}, {"+20", "1"}, {"11", "2"}, {"21", "2"}})),
         "LINE [] (1,1) (2,2)\n"},
        {"a byte order mark before the first code",
         "\xEF\xBB\xBF" + dxf(entities({{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}})),
         "LINE [] (0,0) (1,1)\n"},
        {"block lines are not entities",
         dxf({{"0", "SECTION"}, {"2", "BLOCKS"},  {"0", "BLOCK"},    {"2", "B"},      {"0", "LINE"},
              {"10", "5"},      {"20", "5"},      {"11", "6"},       {"21", "6"},     {"0", "ENDBLK"},
              {"0", "ENDSEC"},  {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"},   {"10", "5"},
              {"20", "5"},      {"11", "6"},      {"21", "6"},       {"0", "ENDSEC"}, {"0", "EOF"}}),
         "LINE [] (5,5) (6,6)\n"},
        {"a block named ENTITIES is no section of entities",
         dxf({{"0", "SECTION"}, {"2", "BLOCKS"},  {"0", "BLOCK"},    {"2", "ENTITIES"}, {"0", "LINE"},
              {"10", "5"},      {"20", "5"},      {"11", "6"},       {"21", "6"},       {"0", "ENDBLK"},
              {"0", "ENDSEC"},  {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"},     {"10", "1"},
              {"20", "1"},      {"11", "2"},      {"21", "2"},       {"0", "ENDSEC"},   {"0", "EOF"}}),
         "LINE [] (1,1) (2,2)\n"},
        {"other entities between lines are skipped",
         dxf(entities({{"0", "LINE"},
                       {"10", "0"},
                       {"20", "0"},
                       {"11", "1"},
                       {"21", "0"},
                       {"0", "CIRCLE"},
                       {"8", "X"},
                       {"10", "9"},
                       {"20", "9"},
                       {"40", "1"},
                       {"0", "INSERT"},
                       {"10", "8"},
                       {"20", "8"},
                       {"0", "LINE"},
                       {"10", "2"},
                       {"20", "0"},
                       {"11", "3"},
                       {"21", "0"}})),
         "LINE [] (0,0) (1,0)\nLINE [] (2,0) (3,0)\n"},
        {"a file without EOF keeps its last entity",
         dxf({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}}),
         "LINE [] (0,0) (1,1)\n"},
        {"nothing after EOF is read",
         dxf({{"0", "SECTION"},
              {"2", "ENTITIES"},
              {"0", "LINE"},
              {"10", "0"},
              {"20", "0"},
              {"11", "1"},
              {"21", "1"},
              {"0", "EOF"},
              {"0", "LINE"},
              {"10", "2"},
              {"20", "2"},
              {"11", "3"},
              {"21", "3"}}),
         "LINE [] (0,0) (1,1)\n"},
        {"a polyline without SEQEND",
         dxf(entities({{"0", "POLYLINE"}, {"10", "0"}, {"20", "0"},     {"0", "VERTEX"}, {"10", "1"}, {"20", "1"},
                       {"0", "VERTEX"},   {"10", "2"}, {"20", "1"},     {"0", "LINE"},   {"10", "5"}, {"20", "5"},
                       {"11", "6"},       {"21", "6"}, {"0", "CIRCLE"}, {"10", "7"},     {"20", "7"}, {"0", "SEQEND"},
                       {"0", "CIRCLE"},   {"10", "8"}, {"20", "8"}})),
         "POLYLINE [] (1,1) (2,1)\nLINE [] (5,5) (6,6) (7,7)\n"},
        {"a code line without its value line is dropped",
         dxf({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}}) +
             "0\n",
         "LINE [] (0,0) (1,1)\n"},
    };
}

// Runs the table above through the stream entry point.
TEST(DxfReader, ReadsTheGroupCodesAndRecordsItKeeps) {
    for (const ReaderCase &c : readerCases()) {
        SCOPED_TRACE(c.name);
        // The report is made anew for each row, so that nothing from an earlier row can reach the
        // check of the refusal.
        tarvelo::DxfReadReport report;
        std::istringstream in(c.text);
        EXPECT_EQ(describe(tarvelo::parseDxfStream(in, &report)), c.expected);
        // Checked beside the entities because a row that expects no entities would otherwise pass
        // just as well when the drawing was refused.
        EXPECT_EQ(report.refusal, "");
    }
}

TEST(DxfReader, LineEndsCrLfAndLfReadAlikeAndCrAloneReadsAsOneLine) {
    // All three variants start from this one text, so a difference in the result can come only
    // from the line ends.
    const std::string lf =
        dxf(entities({{"0", "LINE"}, {"8", "Clay"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}}));
    std::string crlf;
    std::string cr;
    // Every LF becomes CR LF in one copy and a lone CR in the other; the remaining characters pass
    // unchanged. Both arms of the first conditional are strings since CR LF is two characters,
    // while the second can stay with single characters.
    for (char ch : lf) {
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        cr += ch == '\n' ? '\r' : ch;
    }
    // The CR LF copy goes through a real file, so that opening by name is tested as well. The
    // folder may be left from an earlier run: create_directories accepts one that exists, and the
    // stream below overwrites the old file.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "dxf_line_ends";
    std::filesystem::create_directories(folder);
    // The name is UTF-8, with letters beyond ASCII.
    const std::string name = "B\xC3\xB6schung \xE2\x84\x96 1.dxf";
    // Binary mode matters: on Windows a text stream would write the LF of each CR LF as another CR
    // LF and spoil the line ends under test. The stream is a temporary that is destroyed at the
    // end of this statement, so the file is flushed and closed before the next line reads it. The
    // path is built from UTF-8 explicitly, because a plain narrow string would be taken in the
    // system's code page on Windows.
    std::ofstream(std::filesystem::u8path(folder.string() + "/" + name), std::ios::binary) << crlf;
    EXPECT_EQ(describe(tarvelo::parseDxfFile(folder.string() + "/" + name)), "LINE [Clay] (0,0) (1,1)\n");
    EXPECT_EQ(describe(parseText(lf)), "LINE [Clay] (0,0) (1,1)\n");
    // Without an LF the whole text is a single line, so there is no value line to go with a code
    // and no entity comes out. The result is an empty list, not an exception.
    EXPECT_TRUE(parseText(cr).empty());
}

TEST(DxfReader, AFileThatCannotBeOpenedThrowsNamingThePath) {
    // The folder is missing, not just the file, so the open fails whatever the rights of the user
    // running the test. The path is kept as a string because the message must repeat it exactly.
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "no such folder" / "x.dxf").string();
    try {
        tarvelo::parseDxfFile(path);
        // Reached only if nothing was thrown. FAIL records the failure and returns from the test.
        // An exception of a type other than runtime_error passes the handler below and is reported
        // by the test framework, so the type is checked too.
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        // The whole message is compared, so a change to its wording or a reformatted path shows up
        // here.
        EXPECT_EQ(std::string(e.what()), "Could not open DXF file: " + path);
    }
}

// What the reader passes over or changes is counted, so that the import can name its losses.
TEST(DxfReader, CountsWhatItPassesOverAndWordsItAsNotes) {
    // Each row checks one reading from four sides: what is kept, the tally of other kinds, and the
    // notes in their order, with the name for the trace. The tally and the notes differ on
    // purpose: TEXT and DIMENSION appear in the tally but give no note, since neither is taken for
    // a soil boundary.
    struct Case {
        const char *name;
        std::string text;
        std::string entities;           // describe() of what is kept
        std::string otherKinds;         // dxfOtherKindsText
        std::vector<std::string> notes; // dxfReadNotes
    };
    // Starts after the verb, because the rows put "entity was" or "entities were" in front
    // according to the count.
    const std::string curvesNote = " not read: this importer reads straight lines only (LINE, LWPOLYLINE, "
                                   "POLYLINE). If any of them is a soil boundary, explode it into lines in the CAD "
                                   "program and import again.";
    const std::string line = "LINE [] (0,0) (1,1)\n";
    const std::vector<std::pair<std::string, std::string>> aLine{
        {"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}};
    // Puts the given records before a plain LINE and wraps them as a drawing. The LINE coming last
    // shows that groups of a skipped record do not leak into the entity after it, and it gives
    // those rows the same expected entity, held in the string above. It captures by reference, so
    // aLine has to be declared before it.
    auto with = [&](std::vector<std::pair<std::string, std::string>> body) {
        body.insert(body.end(), aLine.begin(), aLine.end());
        return dxf(entities(body));
    };
    // Some rows traced. The bulges are 0.5, 0 and -1: zero is a straight segment, so two arcs are
    // counted. The drawing from (0,0) to (25400,9000) is said to span 25400 m, its longer side and
    // not its diagonal, and one exactly 10000 m wide gets no note because only more than 10 km
    // counts. In the cut file the last x of 2 never gets a y, so the polyline keeps its two whole
    // points.
    const std::vector<Case> cases{
        {"curves, blocks and text",
         with({{"0", "ARC"},
               {"10", "1"},
               {"0", "CIRCLE"},
               {"10", "1"},
               {"0", "CIRCLE"},
               {"0", "TEXT"},
               {"0", "INSERT"},
               {"2", "B"},
               {"0", "SPLINE"},
               {"0", "ELLIPSE"},
               {"0", "ARC"}}),
         line,
         "2 ARC, 2 CIRCLE, 1 ELLIPSE, 1 INSERT, 1 SPLINE and 1 TEXT",
         {"2 ARC, 2 CIRCLE, 1 ELLIPSE, 1 INSERT and 1 SPLINE entities were" + curvesNote +
          " An INSERT places a block, whose lines are not read either."}},
        {"one circle", with({{"0", "CIRCLE"}}), line, "1 CIRCLE", {"1 CIRCLE entity was" + curvesNote}},
        {"text and dimensions are not boundaries",
         with({{"0", "TEXT"}, {"0", "DIMENSION"}}),
         line,
         "1 DIMENSION and 1 TEXT",
         {}},
        {"entities of a block definition are not counted",
         dxf({{"0", "SECTION"}, {"2", "BLOCKS"}, {"0", "BLOCK"}, {"0", "CIRCLE"}, {"0", "ENDBLK"}, {"0", "ENDSEC"}}) +
             with({}),
         line,
         "",
         {}},
        {"bulges of LWPOLYLINE and POLYLINE vertices",
         dxf(entities({{"0", "LWPOLYLINE"},
                       {"10", "0"},
                       {"20", "0"},
                       {"42", "0.5"},
                       {"10", "2"},
                       {"20", "0"},
                       {"42", "0"},
                       {"10", "4"},
                       {"20", "1"},
                       {"0", "POLYLINE"},
                       {"0", "VERTEX"},
                       {"10", "0"},
                       {"20", "5"},
                       {"42", "-1"},
                       {"0", "VERTEX"},
                       {"10", "1"},
                       {"20", "5"},
                       {"0", "SEQEND"}})),
         "LWPOLYLINE [] (0,0) (2,0) (4,1)\nPOLYLINE [] (0,5) (1,5)\n",
         "",
         {"2 polyline arc(s) (a bulge) were read as straight chords between their vertices; where the curve "
          "matters, add vertices along it in the CAD program."}},
        {"a release 12 drawing over 10 km wide may be in millimetres",
         dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$ACADVER"}, {"1", "AC1009"}, {"0", "ENDSEC"}}) +
             dxf(entities({{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "25400"}, {"21", "9000"}})),
         "LINE [] (0,0) (25400,9000)\n",
         "",
         {"The drawing names no unit (a DXF of release 12 or older has no $INSUNITS) and spans 25400 m, more than "
          "10 km: it may be in millimetres. Its numbers were taken as metres as they stand: nothing was scaled. "
          "Check the section's size, and scale the drawing to metres in the CAD program if it is wrong."}},
        {"the same drawing 10 km wide, or in metres, needs no note",
         dxf(entities({{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "10000"}, {"21", "90"}})) +
             dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$INSUNITS"}, {"70", "6"}, {"0", "ENDSEC"}}) +
             dxf(entities({{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "25400"}, {"21", "9000"}})),
         "LINE [] (0,0) (10000,90)\n",
         "",
         {}},
        {"millimetres",
         dxf({{"0", "SECTION"},
              {"2", "HEADER"},
              {"9", "$ACADVER"},
              {"1", "AC1015"},
              {"9", "$INSUNITS"},
              {"70", "4"},
              {"9", "$EXTMIN"},
              {"10", "inf"},
              {"20", "0"},
              {"0", "ENDSEC"}}) +
             with({}),
         line,
         "",
         {"The drawing's unit is millimetres ($INSUNITS 4), but its numbers were taken as metres as they stand: "
          "nothing was scaled. Check the section's size, and scale the drawing to metres in the CAD program if it "
          "is wrong."}},
        {"a file cut inside its entities keeps what came before the cut",
         dxf({{"0", "SECTION"},
              {"2", "ENTITIES"},
              {"0", "LWPOLYLINE"},
              {"8", "GROUND"},
              {"10", "0"},
              {"20", "0"},
              {"10", "1"},
              {"20", "1"},
              {"10", "2"}}),
         "LWPOLYLINE [GROUND] (0,0) (1,1)\n",
         "",
         {"The file ends part way through its drawing (its ENTITIES section has no end): it may have been cut "
          "short in a copy or a download. Its last line may be partial and the lines after the cut are missing; "
          "save the drawing again from the CAD program and import that."}},
        {"entities ended by ENDSEC or by EOF are whole",
         dxf({{"0", "SECTION"},
              {"2", "ENTITIES"},
              {"0", "LINE"},
              {"10", "0"},
              {"20", "0"},
              {"11", "1"},
              {"21", "1"},
              {"0", "ENDSEC"}}) +
             dxf({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "EOF"}}),
         line,
         "",
         {}},
        {"metres and unitless need no note",
         dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$INSUNITS"}, {"70", "6"}, {"0", "ENDSEC"}}) + with({}) +
             dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$INSUNITS"}, {"70", "0"}, {"0", "ENDSEC"}}),
         line,
         "",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tarvelo::DxfReadReport report;
        std::istringstream in(c.text);
        // The entities are kept because the notes need both results: the report holds what was
        // counted in passing, and the entities give the size of the drawing.
        const std::vector<DxfEntity> read = tarvelo::parseDxfStream(in, &report);
        EXPECT_EQ(describe(read), c.entities);
        EXPECT_FALSE(report.binary);
        EXPECT_EQ(tarvelo::dxfOtherKindsText(report), c.otherKinds);
        // Vectors are compared whole, so an extra note, a missing one or a changed order fails as
        // much as a changed word.
        EXPECT_EQ(tarvelo::dxfReadNotes(report, read), c.notes);
    }
}

// Every number the reader takes is the whole of its text, or the drawing is refused with a sentence
// naming the entity, the group, the line and the text: never a part of it ("20abc" as 20), and
// never 0 or a default in its place.
TEST(DxfReader, ANumberNotTakenWholeRefusesTheDrawingNamingTheEntityGroupLineAndText) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A row with an empty refusal is one that must be read; the others give the sentence in full,
    // with its numbers.
    struct Case {
        const char *name;
        std::string text;
        std::string refusal; // empty: read
    };
    // Both endings begin with the colon, so a row stops at the word that says what was expected: a
    // number, a finite number or a whole number.
    const std::string damaged =
        ": the file is damaged, so the drawing is not used. Correct it in the CAD program and import again.";
    // A separate ending for group codes, because text where a code should stand can also mean that
    // the file is no ASCII DXF at all, as the "hello" row shows.
    const std::string notCode = ": the file is damaged or is no ASCII DXF file, so the drawing is not used. Correct it "
                                "in the CAD program and import again.";
    const Pairs aLine{{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}};
    // The entity's record is at line 6; its k-th group (from 0) is at line 8 + 2 k.
    auto one = [](Pairs body) { return dxf(entities(std::move(body))); };
    const std::string unitsHeader = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n";
    const Case cases[] = {
        // Coordinates that are no number, or a number and more.
        {"a number with text after it",
         one({{"0", "LINE"}, {"8", "GROUND"}, {"10", "0"}, {"20", "20abc"}, {"11", "1"}, {"21", "1"}}),
         "The LINE on layer \"GROUND\" at line 6 of the file has \"20abc\" in its group 20 (line 12), which is not a "
         "number" +
             damaged},
        {"a decimal comma", one({{"0", "LWPOLYLINE"}, {"10", "3,5"}, {"20", "0"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"3,5\" in its group 10 (line 8), which is not a "
         "number" +
             damaged},
        {"two numbers", one({{"0", "LINE"}, {"10", "1 2"}}),
         "The LINE on no layer at line 6 of the file has \"1 2\" in its group 10 (line 8), which is not a number" +
             damaged},
        {"a word", one({{"0", "LWPOLYLINE"}, {"10", "0"}, {"20", "0"}, {"10", "east"}, {"20", "3"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"east\" in its group 10 (line 12), which is not a "
         "number" +
             damaged},
        {"a y without its x", one({{"0", "LWPOLYLINE"}, {"20", "?"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"?\" in its group 20 (line 8), which is not a number" +
             damaged},
        {"a polyline's elevation point", one({{"0", "POLYLINE"}, {"10", "0abc"}}),
         "The POLYLINE on no layer at line 6 of the file has \"0abc\" in its group 10 (line 8), which is not a "
         "number" +
             damaged},
        // The entity's other numbers: flags, bulges, counts, colours, elevation, z.
        {"a bulge with text after it", one({{"0", "LWPOLYLINE"}, {"10", "0"}, {"20", "0"}, {"42", "0.5abc"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"0.5abc\" in its group 42 (line 12), which is not a "
         "number" +
             damaged},
        {"an infinite bulge", one({{"0", "LWPOLYLINE"}, {"10", "0"}, {"20", "0"}, {"42", "inf"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"inf\" in its group 42 (line 12), which is not a "
         "finite number" +
             damaged},
        {"a closed flag with text after it", one({{"0", "LWPOLYLINE"}, {"8", "SAND"}, {"70", "1abc"}}),
         "The LWPOLYLINE on layer \"SAND\" at line 6 of the file has \"1abc\" in its group 70 (line 10), which is not "
         "a number" +
             damaged},
        {"a flag that is no whole number", one({{"0", "LWPOLYLINE"}, {"70", "1.5"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"1.5\" in its group 70 (line 8), which is not a "
         "whole number" +
             damaged},
        {"a flag beyond 16 bits", one({{"0", "LWPOLYLINE"}, {"70", "65537"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"65537\" in its group 70 (line 8), which is not a "
         "whole number" +
             damaged},
        {"a vertex's flags", one({{"0", "POLYLINE"}, {"0", "VERTEX"}, {"10", "1"}, {"20", "1"}, {"70", "32abc"}}),
         "The POLYLINE on no layer at line 6 of the file has \"32abc\" in its group 70 (line 14), which is not a "
         "number" +
             damaged},
        {"a vertex count", one({{"0", "LWPOLYLINE"}, {"90", "4x"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"4x\" in its group 90 (line 8), which is not a "
         "number" +
             damaged},
        {"a colour", one({{"0", "LINE"}, {"62", "red"}}),
         "The LINE on no layer at line 6 of the file has \"red\" in its group 62 (line 8), which is not a number" +
             damaged},
        {"an elevation with text after it", one({{"0", "LWPOLYLINE"}, {"38", "1.5m"}}),
         "The LWPOLYLINE on no layer at line 6 of the file has \"1.5m\" in its group 38 (line 8), which is not a "
         "number" +
             damaged},
        // The header's unit.
        {"a unit with text after it", unitsHeader + "4abc\n0\nENDSEC\n" + dxf(entities(aLine)),
         "The header variable $INSUNITS at line 6 of the file has \"4abc\" in its group 70 (line 8), which is not a "
         "whole number" +
             damaged},
        {"a unit written as a real", unitsHeader + "4.0\n0\nENDSEC\n" + dxf(entities(aLine)), ""},
        // Group codes.
        {"a group code with text after it", one({{"0", "LINE"}, {"10abc", "1"}, {"20", "1"}}),
         "Line 7 of the file should hold a group code, a whole number, but holds \"10abc\"" + notCode},
        {"a group code beyond an int", one({{"0", "LINE"}, {"99999999999", "5"}}),
         "Line 7 of the file should hold a group code, a whole number, but holds \"99999999999\"" + notCode},
        {"not a drawing", "hello\nworld\n\n\n",
         "Line 1 of the file should hold a group code, a whole number, but holds \"hello\"" + notCode},
        // What the reader passes over unread is never a number of the drawing.
        {"the numbers of what is not read",
         dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$EXTMIN"}, {"10", "20abc"}, {"0", "ENDSEC"}}) +
             dxf({{"0", "SECTION"},
                  {"2", "BLOCKS"},
                  {"0", "BLOCK"},
                  {"0", "LINE"},
                  {"10", "1abc"},
                  {"0", "ENDBLK"},
                  {"0", "ENDSEC"}}) +
             one({{"0", "CIRCLE"},
                  {"10", "abc"},
                  {"40", "r"},
                  {"0", "LINE"},
                  {"10", "0"},
                  {"20", "0"},
                  {"11", "1"},
                  {"21", "1"}}),
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tarvelo::DxfReadReport report;
        std::istringstream in(c.text);
        const std::vector<DxfEntity> read = tarvelo::parseDxfStream(in, &report);
        EXPECT_EQ(report.refusal, c.refusal);
        // An empty refusal alone would also come from a reader that silently dropped everything,
        // so a row that is meant to be read must give at least one entity. What a refused row
        // returns is left unchecked.
        if (c.refusal.empty()) {
            EXPECT_FALSE(read.empty());
        }
    }
    // A header's extents of 1e20 (an empty drawing's) are no vertex.
    tarvelo::DxfReadReport report;
    // 1e20 lies far beyond the coordinate limit. Taken for a point of the drawing it would mark
    // something as out of reach, so exactly one entity and no refusal must come out.
    std::istringstream in(
        dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$EXTMIN"}, {"10", "1e20"}, {"20", "1e20"}, {"0", "ENDSEC"}}) +
        dxf(entities({{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}})));
    EXPECT_EQ(tarvelo::parseDxfStream(in, &report).size(), 1u);
    EXPECT_TRUE(report.refusal.empty());
}

// A coordinate out of every section's reach is a number, not damage: its entity is read and marked,
// so that its layer can be left out, and only an import that keeps it is refused, naming it.
TEST(DxfReader, ACoordinateOutOfReachMarksItsEntityRatherThanRefusingTheFile) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Two outcomes are kept apart here: the reader's own refusal, which must be empty for each
    // row, and the sentence made afterwards from the entities it returned.
    struct Case {
        const char *name;
        std::string text;
        std::size_t entities;
        std::string refusal; // dxfFarRefusal of what is read, with no layers offered; empty: none
    };
    const std::string limit = "), which is not within \u00b110000000 m: no section is that large, so the drawing is "
                              "not used. Correct it in the CAD program and import again.";
    auto one = [](Pairs body) { return dxf(entities(std::move(body))); };
    const Case cases[] = {
        {"a vertex at 1e308",
         one({{"0", "LINE"}, {"8", "GROUND"}, {"10", "0"}, {"20", "0"}, {"11", "1e308"}, {"21", "1"}}), 1,
         "The LINE on layer \"GROUND\" at line 6 of the file has the coordinate \"1e308\" (group 11, line 14" + limit},
        {"infinity in a polyline vertex after a line within reach",
         one({{"0", "LINE"},
              {"10", "0"},
              {"20", "0"},
              {"11", "1"},
              {"21", "1"},
              {"0", "POLYLINE"},
              {"8", "CLAY"},
              {"0", "VERTEX"},
              {"10", "2"},
              {"20", "-inf"},
              {"0", "VERTEX"},
              {"10", "3"},
              {"20", "0"},
              {"0", "SEQEND"}}),
         2,
         "The POLYLINE on layer \"CLAY\" at line 16 of the file has the coordinate \"-inf\" (group 20, line 24" +
             limit},
        {"NaN on no layer", one({{"0", "LWPOLYLINE"}, {"10", "nan"}, {"20", "0"}, {"10", "1"}, {"20", "0"}}), 1,
         "The LWPOLYLINE on no layer at line 6 of the file has the coordinate \"nan\" (group 10, line 8" + limit},
        {"beyond the double range", one({{"0", "LINE"}, {"10", "1e999"}, {"20", "0"}, {"11", "0"}, {"21", "0"}}), 1,
         "The LINE on no layer at line 6 of the file has the coordinate \"1e999\" (group 10, line 8" + limit},
        {"just beyond the limit", one({{"0", "LINE"}, {"10", "0"}, {"20", "-10000000.5"}, {"11", "0"}, {"21", "0"}}), 1,
         "The LINE on no layer at line 6 of the file has the coordinate \"-10000000.5\" (group 20, line 10" + limit},
        {"the limit itself", one({{"0", "LINE"}, {"10", "-1e7"}, {"20", "1e7"}, {"11", "0"}, {"21", "0"}}), 1, ""},
        // Coordinates that are not placed: their size does not matter, but one that is not finite marks
        // its entity as an x or y out of reach does.
        {"a z beyond the double range",
         one({{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"30", "1e999"}, {"11", "1"}, {"21", "0"}}), 1,
         "The LINE on no layer at line 6 of the file has the coordinate \"1e999\" (group 30, line 12" + limit},
        {"a LWPOLYLINE's elevation of NaN",
         one({{"0", "LWPOLYLINE"}, {"38", "nan"}, {"10", "0"}, {"20", "0"}, {"10", "1"}, {"20", "0"}}), 1,
         "The LWPOLYLINE on no layer at line 6 of the file has the coordinate \"nan\" (group 38, line 8" + limit},
        {"a POLYLINE's own point at infinity",
         one({{"0", "POLYLINE"},
              {"8", "TITLE"},
              {"10", "0"},
              {"20", "inf"},
              {"0", "VERTEX"},
              {"10", "0"},
              {"20", "0"},
              {"0", "VERTEX"},
              {"10", "1"},
              {"20", "0"},
              {"0", "SEQEND"}}),
         1,
         "The POLYLINE on layer \"TITLE\" at line 6 of the file has the coordinate \"inf\" (group 20, line 12" + limit},
        {"a y of NaN without its x",
         one({{"0", "LINE"}, {"21", "nan"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "0"}}), 1,
         "The LINE on no layer at line 6 of the file has the coordinate \"nan\" (group 21, line 8" + limit},
        {"a z and an elevation far off but finite",
         one({{"0", "LWPOLYLINE"},
              {"38", "1e12"},
              {"10", "0"},
              {"20", "0"},
              {"10", "1"},
              {"20", "0"},
              {"0", "LINE"},
              {"10", "0"},
              {"20", "0"},
              {"30", "-1e300"},
              {"11", "1"},
              {"21", "0"},
              {"31", "1e300"}}),
         2, ""},
        // Not drawn, so never placed: nothing to refuse.
        {"an entity of one vertex out of reach", one({{"0", "LWPOLYLINE"}, {"8", "TITLE"}, {"10", "1e9"}, {"20", "0"}}),
         0, ""},
        {"text out of reach", one({{"0", "TEXT"}, {"10", "1e9"}, {"20", "0"}, {"1", "far note"}}), 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tarvelo::DxfReadReport report;
        std::istringstream in(c.text);
        const std::vector<DxfEntity> read = tarvelo::parseDxfStream(in, &report);
        // Compared with an empty string rather than tested for emptiness, so that a failure prints
        // the sentence.
        EXPECT_EQ(report.refusal, "");
        EXPECT_EQ(read.size(), c.entities);
        // The sentence is asked of the entities and not of the report. That is what lets a caller
        // drop a layer first and ask about the rest.
        EXPECT_EQ(tarvelo::dxfFarRefusal(read, false), c.refusal);
        // Only the entity that holds it is marked.
        std::size_t marked = 0;
        // The mark is an optional, so this tests whether there is one, not what it holds.
        for (const DxfEntity &e : read)
            marked += e.far ? 1 : 0;
        // No row has more than one entity out of reach, so the count is 0 or 1 and follows from
        // the expected sentence. In the row with a LINE and a POLYLINE this shows that the mark
        // stays off the LINE. A new row with two such entities would need a count of its own.
        EXPECT_EQ(marked, c.refusal.empty() ? 0u : 1u);
    }
}

// The size of the drawing, and what the notes count, come from the straight lines drawn on the
// layers imported: never from the header's extents or limits, text, a block that is not placed, an
// entity of one vertex, or a layer the user leaves out.
TEST(DxfReader, TheNotesCountOnlyWhatIsDrawnOnTheLayersImported) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The set names the layers the user leaves out; an empty one means that everything read is
    // imported.
    struct Case {
        const char *name;
        std::string text;
        std::set<std::string> leftOut;
        std::vector<std::string> notes;
    };
    // A 40 m section of release 12 (no $INSUNITS), a layer boundary across it.
    auto line = [](const char *layer, double x0, double y0, double x1, double y1) {
        // Default stream formatting keeps six significant digits. 60100 is written as it stands,
        // while 1e9 and 1e9 + 100 both come out as 1e+09, which is still beyond the limit of 1e7.
        // Coordinates that need more digits would be rounded here.
        auto number = [](double v) {
            std::ostringstream out;
            out << v;
            return out.str();
        };
        // The groups come in the order that makes two points: x and y of the start (10, 20), then
        // x and y of the end (11, 21).
        return Pairs{{"0", "LINE"},      {"8", layer},       {"10", number(x0)},
                     {"20", number(y0)}, {"11", number(x1)}, {"21", number(y1)}};
    };
    // Builds the drawing the rows share. The scale multiplies the coordinates: 1 gives a section
    // 40 m wide and 18 m high, 1000 the same section in millimetres, whose numbers span 40000. The
    // extra records are not scaled and come after the section's own lines.
    auto section = [&](double scale, Pairs more) {
        Pairs body;
        // Six segments as x0, y0, x1, y1, each starting where the one before ended and the last
        // returning to (0,0), so the outline is closed though it is made of separate LINEs.
        const double outline[][4] = {{0, 0, 40, 0},    {40, 0, 40, 10}, {40, 10, 28, 10},
                                     {28, 10, 12, 18}, {12, 18, 0, 18}, {0, 18, 0, 0}};
        for (const auto &l : outline) {
            const Pairs one = line("SOIL", scale * l[0], scale * l[1], scale * l[2], scale * l[3]);
            body.insert(body.end(), one.begin(), one.end());
        }
        // The layer boundary at a height of 8 runs from the left edge to the right one, which
        // stands from 0 to 10 at x = 40, so both its ends lie on the outline. It is the seventh
        // LINE and does not widen the drawing.
        const Pairs top = line("CLAY_TOP", 0, scale * 8, scale * 40, scale * 8);
        body.insert(body.end(), top.begin(), top.end());
        body.insert(body.end(), more.begin(), more.end());
        return dxf(entities(body));
    };
    // A header alone, with no EOF: the drawing is appended to it, and nothing after an EOF record
    // is read. It names the release but no $INSUNITS, which is the condition for the note about
    // millimetres.
    const std::string release12 = dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$ACADVER"}, {"1", "AC1009"}});
    const std::string millimetres =
        "The drawing names no unit (a DXF of release 12 or older has no $INSUNITS) and spans 40000 m, more than 10 "
        "km: it may be in millimetres. Its numbers were taken as metres as they stand: nothing was scaled. Check the "
        "section's size, and scale the drawing to metres in the CAD program if it is wrong.";
    const std::string curves = " not read: this importer reads straight lines only (LINE, LWPOLYLINE, POLYLINE). If "
                               "any of them is a soil boundary, explode it into lines in the CAD program and import "
                               "again.";
    // Ends up as two lines on one layer: this one is 60 km off but within reach, the one added
    // below is at 1e9 and out of reach. Leaving out TITLE has to remove both from the size of the
    // drawing. With the layer kept, only the first kind is tried, in a row of its own.
    Pairs titleBlock = line("TITLE", 60000, 0, 60100, 0);
    const Pairs farTitle = line("TITLE", 1e9, 0, 1e9 + 100, 0);
    titleBlock.insert(titleBlock.end(), farTitle.begin(), farTitle.end());
    // Three things on two layers. Leaving out TITLE takes away the ARC and the polyline with its
    // bulge. The CIRCLE stays counted because WELLS holds no line. With TITLE kept, the polyline
    // reaches x = 60010 from a section that starts at 0, so the span in the note is 60010 m.
    const Pairs arcs{{"0", "ARC"},        {"8", "TITLE"}, {"10", "60000"}, {"20", "0"},  {"40", "5"},
                     {"0", "CIRCLE"},     {"8", "WELLS"}, {"10", "20"},    {"20", "12"}, {"40", "1"},
                     {"0", "LWPOLYLINE"}, {"8", "TITLE"}, {"10", "60000"}, {"20", "0"},  {"42", "1"},
                     {"10", "60010"},     {"20", "0"}};
    // In the rows without a note the far numbers (60000 in limits, extents, a block or a single
    // vertex, 50000 in a text) would each pass 10 km if they were measured, while the section
    // itself is 40 m wide. The title block that is kept gives 60100 m, from x = 0 to the end of
    // its line.
    const Case cases[] = {
        {"a 40 m drawing with limits and extents of 60 km",
         dxf({{"0", "SECTION"},
              {"2", "HEADER"},
              {"9", "$ACADVER"},
              {"1", "AC1009"},
              {"9", "$EXTMIN"},
              {"10", "0"},
              {"20", "0"},
              {"9", "$EXTMAX"},
              {"10", "60000"},
              {"20", "30000"},
              {"9", "$LIMMIN"},
              {"10", "0"},
              {"20", "0"},
              {"9", "$LIMMAX"},
              {"10", "60000.0"},
              {"20", "30000.0"},
              {"0", "ENDSEC"}}) +
             section(1, {}),
         {},
         {}},
        {"a 40 m drawing with text 50 km off",
         release12 + section(1, {{"0", "TEXT"}, {"8", "0"}, {"10", "50000.0"}, {"20", "0"}, {"1", "far note"}}),
         {},
         {}},
        {"a block 60 km wide that is never placed",
         release12 +
             dxf({{"0", "SECTION"},
                  {"2", "BLOCKS"},
                  {"0", "BLOCK"},
                  {"2", "FRAME"},
                  {"0", "LINE"},
                  {"10", "0"},
                  {"20", "0"},
                  {"11", "60000"},
                  {"21", "0"},
                  {"0", "ENDBLK"},
                  {"0", "ENDSEC"}}) +
             section(1, {}),
         {},
         {}},
        {"an entity of one vertex 60 km off",
         release12 + section(1, {{"0", "LWPOLYLINE"}, {"8", "SOIL"}, {"10", "60000"}, {"20", "0"}}),
         {},
         {}},
        {"a title block 60 km off, left out", release12 + section(1, titleBlock), {"TITLE"}, {}},
        {"a title block 60 km off, kept, with its line beyond reach removed",
         release12 + section(1, line("TITLE", 60000, 0, 60100, 0)),
         {},
         {"The drawing names no unit (a DXF of release 12 or older has no $INSUNITS) and spans 60100 m, more than "
          "10 km: it may be in millimetres. Its numbers were taken as metres as they stand: nothing was scaled. "
          "Check the section's size, and scale the drawing to metres in the CAD program if it is wrong."}},
        {"a drawing truly in millimetres", release12 + section(1000, {}), {}, {millimetres}},
        {"a drawing in millimetres with its title block left out",
         release12 + section(1000, titleBlock),
         {"TITLE"},
         {millimetres}},
        {"curves and arcs on a layer left out; a circle on a layer of no line, which cannot be",
         release12 + section(1, arcs),
         {"TITLE"},
         {"1 CIRCLE entity was" + curves}},
        {"the same layers kept",
         release12 + section(1, arcs),
         {},
         {"1 ARC and 1 CIRCLE entities were" + curves,
          "1 polyline arc(s) (a bulge) were read as straight chords between their vertices; where the curve matters, "
          "add vertices along it in the CAD program.",
          "The drawing names no unit (a DXF of release 12 or older has no $INSUNITS) and spans 60010 m, more than "
          "10 km: it may be in millimetres. Its numbers were taken as metres as they stand: nothing was scaled. "
          "Check the section's size, and scale the drawing to metres in the CAD program if it is wrong."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tarvelo::DxfReadReport report;
        std::istringstream in(c.text);
        const std::vector<DxfEntity> read = tarvelo::parseDxfStream(in, &report);
        // Ends the test at once if the drawing was refused, since notes compared after that would
        // only hide the cause.
        ASSERT_EQ(report.refusal, "");
        // Seven is the six segments of the outline and the layer boundary. Without this, a row
        // that expects no notes would also pass on a drawing of which nothing was read.
        ASSERT_GE(read.size(), 7u);
        // The layers left out are passed here, after the reading: the entities still contain them,
        // and the notes alone must ignore them.
        EXPECT_EQ(tarvelo::dxfReadNotes(report, read, c.leftOut), c.notes);
    }
}

// A drawing whose text turns to zero bytes before its EOF record lost its end in a crash: it is
// refused as damaged, never read up to the zeros nor called empty. Zeros after the EOF record are
// not the drawing's: it is read whole.
TEST(DxfReader, ZeroTailBeforeTheEndIsCalledDamaged) {
    // The text is 63 bytes long. Its first 40 end just after the group code 11 of the LINE, so the
    // row that cuts there loses the second point, ENDSEC and EOF: the last 23 bytes are zeros,
    // "from byte 41 on", counted from 1.
    const std::string drawing = dxf(entities({{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}}));
    // Shared by both sentences about zeros, and begun with a comma because the rows end in the
    // middle of theirs. The sentence about a group code has its own ending.
    const std::string how = ", as a crash or a full disk leaves a file that was being written, so the drawing is not "
                            "used. Save it again from the CAD program and import that.";
    // Strings holding zero bytes are built with an explicit length, as a plain literal would end
    // at the first zero. In the last row the zero is quoted as the three bytes EF BF BD, the UTF-8
    // replacement character, so the sentence stays whole when it is shown as text.
    const struct {
        const char *name;
        std::string bytes;
        std::string refusal; // empty: read
    } cases[] = {
        {"nothing but zeros", std::string(4096, '\0'),
         "The drawing file is damaged: it holds nothing but zero bytes (4096 of them)" + how},
        {"zeros in place of its end", drawing.substr(0, 40) + std::string(drawing.size() - 40, '\0'),
         "The drawing file is damaged: its last " + std::to_string(drawing.size() - 40) +
             " bytes, from byte 41 on, are zero bytes where its text should be" + how},
        {"zeros after its EOF record", drawing + std::string(512, '\0'), ""},
        // Zeros inside a line, and text after them, are quoted without ending the sentence early.
        {"a zero byte inside a group code", dxf(entities({{"0", "LINE"}, {std::string("1\0", 2), "0"}})) + "x",
         "Line 7 of the file should hold a group code, a whole number, but holds \"1\xEF\xBF\xBD\": the file is "
         "damaged or is no ASCII DXF file, so the drawing is not used. Correct it in the CAD program and import "
         "again."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tarvelo::DxfReadReport report;
        // The bytes go in directly, as in the mutation test, so no file is needed and the zeros
        // arrive as written.
        const std::vector<DxfEntity> read = tarvelo::parseDxfBytes(c.bytes, &report);
        EXPECT_EQ(report.refusal, c.refusal);
        // Zeros after the EOF record must cost nothing: the drawing still gives its one LINE.
        if (c.refusal.empty()) {
            EXPECT_EQ(read.size(), 1u);
        }
    }
}

class EzdxfDrawings : public ::testing::Test {
protected:
    // An empty path means that the drawings could not be written. The tests assert on that first,
    // because joining a name to an empty path would look for the file in the working directory.
    static std::filesystem::path folder() { return dxftest::ezdxfDrawings(); }
};

// The same drawing saved in four versions must read alike, apart from the entity types, which are
// collected and compared separately.
TEST_F(EzdxfDrawings, EveryVersionGivesTheSameLayersPointsAndClosedFlags) {
    ASSERT_FALSE(folder().empty()) << "the drawings could not be written: is python3-ezdxf installed?";
    // Layer, closed flag and points of each kept entity; the block's LINE, the INSERT, the CIRCLE and
    // the TEXT give nothing, and the bulge of the ARC polyline is not read. (The types are compared
    // apart, as R12 has no LWPOLYLINE.)
    const std::string expected = " [CLAY] (0,0) (10,0)\n"
                                 " [SAND] closed (0,0) (10,0) (10,2) (0,2)\n"
                                 " [ROCK] (0,-1) (5,-2.5) (10,-1)\n"
                                 " [ARC] (0,5) (2,5) (4,6)\n"
                                 " [NOTES] (-1.25,3.5) (11.75,3.5)\n";
    // The binary drawing is not in this list; it has its own test below.
    for (const char *name : {"r12.dxf", "r2000.dxf", "r2010.dxf", "r2018.dxf"}) {
        SCOPED_TRACE(name);
        tarvelo::DxfReadReport report;
        // Not const, because the types are cleared in place once they are noted.
        std::vector<DxfEntity> read = tarvelo::parseDxfFile((folder() / name).string(), &report);
        // Colours, lineweights, widths, elevations and application data all read whole.
        EXPECT_EQ(report.refusal, "");
        std::string types;
        // Order matters: the type is added to the list first and cleared after, and describe runs
        // last. Its lines then begin with the space before the layer's bracket, as in the expected
        // text.
        for (DxfEntity &e : read) {
            types += e.type + " ";
            e.type.clear();
        }
        EXPECT_EQ(describe(read), expected);
        // The second and fourth entities are LWPOLYLINEs in the later versions and POLYLINEs in
        // R12. The third is a POLYLINE in all four, so both forms are read in the later files.
        EXPECT_EQ(types, std::string(name) == "r12.dxf" ? "LINE POLYLINE POLYLINE POLYLINE LINE "
                                                        : "LINE LWPOLYLINE POLYLINE LWPOLYLINE LINE ");
    }
}

// A binary drawing is recognised and reported by a flag: the call returns normally with an empty
// list.
TEST_F(EzdxfDrawings, BinaryDxfGivesNothing) {
    ASSERT_FALSE(folder().empty()) << "the drawings could not be written: is python3-ezdxf installed?";
    tarvelo::DxfReadReport report;
    EXPECT_TRUE(tarvelo::parseDxfFile((folder() / "r2000-binary.dxf").string(), &report).empty());
    EXPECT_TRUE(report.binary);
    // The report of the binary file is passed again on purpose. The next check shows that the
    // reader sets the flag back, so a caller may reuse one report for several files.
    const std::vector<DxfEntity> read = tarvelo::parseDxfFile((folder() / "r2000.dxf").string(), &report);
    EXPECT_FALSE(report.binary);
    // The ezdxf drawings hold a CIRCLE, a TEXT and an INSERT beside the lines, and one arc polyline.
    EXPECT_EQ(tarvelo::dxfOtherKindsText(report), "1 CIRCLE, 1 INSERT and 1 TEXT");
    // The flag and the tally say nothing of arcs, and describe does not print bulges, so they are
    // summed here over the ARC layer's entities. At least one must be counted for the note about
    // straight chords to have a basis.
    std::size_t bulges = 0;
    for (const DxfEntity &e : read)
        bulges += e.layer == "ARC" ? e.bulges : 0;
    EXPECT_GE(bulges, 1u);
}

} // namespace
