// Damaged drawings: seeded mutations of the ezdxf drawings through the reader, the split-line join and
// the import's geometry. Nothing may crash or hang, no point may come out infinite or NaN (an entity
// holding one is marked, and refused where it would be placed), and a refusal is a sentence.
#include "ezdxf_drawings.h"
#include "import/DxfImporter.h"
#include "import/DxfSplitLine.h"

#include "engine/coordinate_limit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readAll(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool finite(const tarvelo::DxfPoint &p) {
    return std::isfinite(p.first) && std::isfinite(p.second);
}

bool withinReach(const tarvelo::DxfPoint &p) {
    return std::fabs(p.first) <= slope_stability::kCoordinateLimit &&
           std::fabs(p.second) <= slope_stability::kCoordinateLimit;
}

// Pieces that steer the reader into its less common states, or carry awkward numbers.
const std::vector<std::string> snippets{
    "  0\nLINE\n",
    "  0\nPOLYLINE\n",
    "  0\nVERTEX\n",
    "  0\nSEQEND\n",
    "  0\nENDSEC\n",
    "  2\nENTITIES\n",
    "  0\nEOF\n",
    " 10\n",
    " 20\n",
    " 70\n1\n",
    "inf",
    "nan",
    "1e308",
    "-1.7e308",
    "1e-320",
    "0x1p1023",
    "\r",
    "\n",
    "\n\n",
    "-",
    "99999999999",
    " 10\n1e308\n 20\n-1e308\n",
};

std::string mutate(const std::string &original, const std::vector<std::string> &all, std::mt19937 &random) {
    std::string text = original;
    auto position = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size)(random); };
    const int kind = std::uniform_int_distribution<int>(0, 4)(random);
    const int count = std::uniform_int_distribution<int>(1, 4)(random);
    for (int n = 0; n < count && !text.empty(); ++n) {
        switch (kind) {
        case 0: { // bit flips
            const std::size_t at = position(text.size() - 1);
            text[at] = static_cast<char>(text[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
            break;
        }
        case 1: // insertions of a snippet or of random bytes
            if (random() % 2 == 0) {
                text.insert(position(text.size()), snippets[random() % snippets.size()]);
            } else {
                std::string bytes(1 + random() % 8, '\0');
                for (char &c : bytes)
                    c = static_cast<char>(random() % 256);
                text.insert(position(text.size()), bytes);
            }
            break;
        case 2: // truncation
            text.resize(position(text.size()));
            break;
        case 3: { // splice: a piece of one drawing in place of a piece of this one
            const std::string &other = all[random() % all.size()];
            const std::size_t from = position(other.size());
            const std::string piece = other.substr(from, random() % 400);
            const std::size_t at = position(text.size());
            text.replace(at, std::min<std::size_t>(random() % 400, text.size() - at), piece);
            break;
        }
        default: { // a line deleted or doubled, shifting code/value pairs
            std::size_t at = text.find('\n', position(text.size() - 1));
            if (at == std::string::npos)
                break;
            const std::size_t end = text.find('\n', at + 1);
            const std::string lineText = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
            if (random() % 2 == 0)
                text.erase(at + 1, lineText.size());
            else
                text.insert(at + 1, lineText);
            break;
        }
        }
    }
    return text;
}

TEST(DxfMutations, DamagedDrawingsNeverCrashHangOrGiveNonFinitePoints) {
    const std::filesystem::path folder = dxftest::ezdxfDrawings();
    ASSERT_FALSE(folder.empty()) << "the drawings could not be written: is python3-ezdxf installed?";
    std::vector<std::string> drawings;
    for (const char *name : {"r12.dxf", "r2000.dxf", "r2010.dxf", "r2018.dxf", "r2000-binary.dxf"})
        drawings.push_back(readAll(folder / name));
    for (const std::string &d : drawings)
        ASSERT_GT(d.size(), 1000u);

    const std::set<std::string> types{"LINE", "LWPOLYLINE", "POLYLINE"};
    std::mt19937 random(32);
    std::size_t entitiesSeen = 0;
    std::size_t farSeen = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        std::string text = mutate(drawings[static_cast<std::size_t>(iteration) % drawings.size()], drawings, random);
        // At times the end turns to zeros, as a crash leaves a file that was being written.
        const bool zeroTail = iteration % 16 == 15;
        const std::size_t zerosFrom = text.size() * 3 / 4;
        if (zeroTail)
            text.replace(zerosFrom, std::string::npos, text.size() - zerosFrom + 1, '\0');
        tarvelo::DxfReadReport report;
        const std::vector<tarvelo::DxfEntity> entities = tarvelo::parseDxfBytes(text, &report);
        entitiesSeen += entities.size();
        // A damaged number is refused with the finished sentence the user reads.
        if (!report.refusal.empty()) {
            ASSERT_EQ(report.refusal.back(), '.') << "iteration " << iteration << ": " << report.refusal;
        }
        // Zeros before the EOF record refuse the drawing, whatever else the mutation did.
        if (zeroTail && !report.endOfFile && text.find('\0') == zerosFrom) {
            ASSERT_EQ(report.refusal.rfind("The drawing file is damaged: ", 0), 0u) << "iteration " << iteration;
        }
        bool anyFar = false;
        for (const tarvelo::DxfEntity &e : entities) {
            ASSERT_TRUE(types.count(e.type)) << "iteration " << iteration;
            ASSERT_GE(e.points.size(), 2u) << "iteration " << iteration;
            bool outOfReach = false;
            for (const tarvelo::DxfPoint &p : e.points)
                outOfReach = outOfReach || !withinReach(p);
            // Only an entity marked as holding such a point may hold one (it may also hold a far x that
            // made no point).
            if (outOfReach) {
                ASSERT_TRUE(e.far.has_value()) << "iteration " << iteration;
            }
            anyFar = anyFar || e.far.has_value();
            farSeen += e.far.has_value() ? 1 : 0;
        }

        for (const tarvelo::DxfSplitLayer &layer : tarvelo::dxfSplitLayers(entities, 0.001)) {
            ASSERT_EQ(layer.usable, layer.reason.empty()) << "iteration " << iteration;
            for (const tarvelo::DxfPoint &p : layer.points)
                ASSERT_TRUE(finite(p)) << "iteration " << iteration;
        }

        tarvelo::DxfImportInput input;
        input.entities = entities;
        input.options.mergeDistance = iteration % 5 == 0 ? 0.0 : 0.05;
        input.options.pointsOnly = iteration % 7 == 0;
        input.points = {{1, 0.0, 0.0}, {2, 10.0, 0.0}, {3, 10.0, 2.0}};
        input.regions = {slope_stability::Region{1, {1, 2, 3}, 18, 10, 25, true, {}}};
        const tarvelo::DxfImportResult result = tarvelo::dxfImportGeometry(input);
        if (anyFar) {
            ASSERT_FALSE(result.refusal.empty()) << "iteration " << iteration;
        }
        std::set<int> ids;
        for (const slope_stability::RegionPoint &p : result.points) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "iteration " << iteration;
            ASSERT_TRUE(ids.insert(p.id).second) << "iteration " << iteration;
        }
        for (const slope_stability::Region &region : result.regions) {
            ASSERT_GE(region.point_ids.size(), 3u) << "iteration " << iteration;
            for (int id : region.point_ids)
                ASSERT_TRUE(ids.count(id)) << "iteration " << iteration;
        }
        for (const auto &[index, layer] : result.regionLayers) {
            ASSERT_GE(index, 1) << "iteration " << iteration;
            ASSERT_LE(static_cast<std::size_t>(index), result.regions.size()) << "iteration " << iteration;
        }
    }
    // The mutations must leave most drawings readable, or the loop tests little beyond the first lines.
    EXPECT_GT(entitiesSeen, 20000u);
    // ... and some of them hold a point out of reach, which must be refused where it would be placed.
    EXPECT_GT(farSeen, 0u);
}

} // namespace
