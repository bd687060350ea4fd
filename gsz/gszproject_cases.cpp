// The frame of the conversion: which analyses become cases and under what names, the shared points
// and materials, each case's regions, and the order of the members of the case text.
#include "engine/format.h"
#include "gsz/gszproject_stages.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace tarvelo {

// JSON has no way to write NaN or infinity, so a value that is not finite goes out as 0 and the
// case text still parses.
std::string jnum(double value) {
    if (!std::isfinite(value))
        return "0";
    // Seventeen significant digits are what a double needs to read back as the same value.
    return slope_stability::format_g(value, 17);
}

// Looks up point numbers in the analysis's own points and keeps their order. A number with no
// point is skipped, so the result can be shorter than the input and its positions need not match
// it.
std::vector<std::pair<double, double>> resolve(const GszAnalysis &analysis, const std::vector<int> &numbers) {
    std::vector<std::pair<double, double>> out;
    for (int n : numbers) {
        const auto found = analysis.points.find(n);
        if (found != analysis.points.end())
            out.emplace_back(found->second.x, found->second.y);
    }
    return out;
}

// The key goes in unescaped, so it must hold no quote, backslash or control character.
std::string pointPair(const std::string &key, const GszPoint &point) {
    return "\"" + key + "\": [" + jnum(point.x) + ", " + jnum(point.y) + "]";
}

// Quotes the text as a JSON string. Bytes from 0x80 up pass through as they are, so text from the
// file has to go through validUtf8 first, as the material names do.
std::string jsonString(const std::string &text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters below; the unsigned copy prevents that.
        const auto b = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(b));
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

// Copies well-formed sequences and replaces each byte that belongs to none with U+FFFD. The bytes
// E2 82 41 give two replacements and then "A": E2 fails on its third byte, 82 cannot start a
// sequence, and 41 is plain ASCII. Valid text comes back unchanged, so a second pass does no harm.
std::string validUtf8(const std::string &text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        unsigned lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        if (b0 < 0x80) {
            out += text[i++];
            continue;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            // After E0 a second byte below A0 would spell a code point that fits in two bytes, an
            // overlong form.
            if (b0 == 0xE0)
                lo = 0xA0;
            if (b0 == 0xED)
                hi = 0x9F; // no surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            if (b0 == 0xF0)
                lo = 0x90;
            // F4 followed by 90 or more would lie beyond U+10FFFF, the last code point.
            if (b0 == 0xF4)
                hi = 0x8F;
        }
        // The length test comes before any following byte is read, so a sequence cut off by the
        // end of the text counts as broken. A len of 0 marks a byte that cannot lead: 80 to C1, or
        // F5 and up.
        bool ok = len > 0 && i + len <= text.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        }
        if (ok) {
            out.append(text, i, len);
            i += len;
        } else {
            // Only one byte is passed over, so a good character right after a broken lead byte is
            // still found.
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

namespace gszcase {

std::string points(const std::vector<XY> &pts) {
    std::string out = "[";
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i)
            out += ", ";
        out += "{\"x\": " + jnum(pts[i].first) + ", \"y\": " + jnum(pts[i].second) + "}";
    }
    return out + "]";
}

} // namespace gszcase

namespace {

using namespace gszcase;

// An analysis that states no kind is taken as SLOPE/W; one of another kind gives neither a case
// nor a refusal.
bool imported(const GszAnalysis &a) {
    return a.kind.empty() || a.kind == "SLOPE/W";
}

// The materials a case with a water table lets the water act in: those its map gives to the one
// line imported, or all of them when the file keeps no map for the analysis.
bool wets(const GszAnalysis &a, int materialId) {
    if (a.materialPiezometricLine.empty())
        return true;
    // Once the file keeps a map, a material missing from it stays dry. The test for an empty list
    // must come before front(), which needs an element.
    const auto found = a.materialPiezometricLine.find(materialId);
    return found != a.materialPiezometricLine.end() && !a.piezometricLines.empty() &&
           found->second == a.piezometricLines.front().id;
}

// The first holder keeps the plain name and later ones are numbered from 2: with "Dam" and "Dam
// (2)" taken, the next "Dam" becomes "Dam (3)". The loop ends because the earlier cases are finite
// in number.
std::string uniqueName(const std::vector<GszProjectCase> &earlier, const std::string &name) {
    const auto taken = [&earlier](const std::string &candidate) {
        for (const GszProjectCase &c : earlier) {
            if (c.name == candidate)
                return true;
        }
        return false;
    };
    if (!taken(name))
        return name;
    for (int n = 2;; ++n) {
        const std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!taken(candidate))
            return candidate;
    }
}

// One analysis as a case; throws CaseRefusal.
GszProjectCase projectCase(const GszModel &model, const GszAnalysis &a, const std::vector<GszProjectCase> &result,
                           const std::string &pointsText, const std::string &materialsText,
                           const std::set<int> &wetMaterials) {
    GszProjectCase out;
    out.analysis = validUtf8(a.name);
    out.method = validUtf8(a.method);
    // The name is cleaned before it is compared, so two names that become equal only through
    // replaced bytes are still told apart. An unnamed analysis with id 7 starts from "Analysis 7".
    out.name = uniqueName(result, out.analysis.empty() ? "Analysis " + std::to_string(a.id) : out.analysis);
    Notes &notes = out.notes;

    std::vector<slope_stability::RegionPoint> enginePoints;
    enginePoints.reserve(model.points.size());
    for (const GszPoint &p : model.points)
        enginePoints.push_back({p.id, p.x, p.y});

    std::vector<slope_stability::Region> engineRegions;
    std::set<int> usedMaterials;
    std::string regionsText = "[";
    for (std::size_t i = 0; i < model.regions.size(); ++i) {
        const GszRegion &r = model.regions[i];
        slope_stability::Region er;
        er.id = r.id;
        er.point_ids = r.pointIds;
        // Stays -2 in the text when the region gets no material; its weight and strength are then
        // whatever a new engine Region holds.
        int materialRef = -2;
        const auto found = a.regionMaterial.find(r.id);
        // No entry in the map, an id below 1 and an id the model does not know all end as null,
        // and the region is then treated as a void.
        const GszMaterial *m =
            found != a.regionMaterial.end() && found->second >= 1 ? model.material(found->second) : nullptr;
        if (m) {
            er.unit_weight = m->unitWeight;
            er.c = m->cohesion;
            er.phi_deg = m->phi;
            materialRef = m->id;
            usedMaterials.insert(m->id);
        } else {
            notes.push_back("region " + std::to_string(r.id) +
                            " has no material in this analysis: a void, imported as (No soil, excluded)");
        }
        std::string ids;
        for (std::size_t k = 0; k < r.pointIds.size(); ++k)
            ids += (k ? ", " : "") + std::to_string(r.pointIds[k]);
        // The text is built from er, so it has to come before er is moved into engineRegions. Its
        // "pore_pressure_acts" is a literal and must agree with the value set on er just below.
        regionsText += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(r.id) + ", \"point_ids\": [" + ids +
                       "], \"unit_weight\": " + jnum(er.unit_weight) + ", \"c\": " + jnum(er.c) +
                       ", \"phi_deg\": " + jnum(er.phi_deg) + ", \"material_id\": " + std::to_string(materialRef) +
                       ", \"pore_pressure_acts\": true}";
        er.pore_pressure_acts = true;
        engineRegions.push_back(std::move(er));
    }
    regionsText += "]";

    // Fewer than two points make no line: the pore pressure mode is then written as 0, and the
    // notes on shared wet materials are skipped.
    const std::vector<XY> water = waterTable(a, notes);
    if (water.size() >= 2) {
        for (const GszMaterial &m : model.materials) {
            if (usedMaterials.count(m.id) && !wets(a, m.id) && wetMaterials.count(m.id))
                notes.push_back("material \"" + validUtf8(m.name) +
                                "\" does not use the piezometric line in this analysis, but another imported "
                                "analysis wets it and materials are shared; imported with pore water acting");
        }
    }
    // Live loads are worked out from the engine's points and regions, so this call must follow the
    // region loop.
    const std::vector<LiveLoadOut> loads = liveLoads(a, enginePoints, engineRegions, water, notes);
    lineLoadNote(a, notes);
    const std::string reinforcements = reinforcementText(a, notes);
    const Crack cr = crack(a, notes);
    const std::string search = searchText(a, notes);

    std::string t = "{\"format\": \"slope_stability_project\", \"version\": 2";
    t += ", \"geometry\": {\"points\": " + pointsText + ", \"regions\": " + regionsText + "}";
    t += ", \"materials\": " + materialsText;
    t += ", \"live_loads\": " + liveLoadsText(loads);
    t += std::string(", \"pore_pressure\": {\"mode\": ") + (water.size() >= 2 ? "1" : "0") + ", \"ru\": 0}";
    t += ", \"water_table_points\": " + points(water);
    t += ", \"reinforcements\": " + reinforcements;
    t += ", \"seismic\": {\"kh\": " + jnum(a.seismicHorizontal) + ", \"kv\": " + jnum(a.seismicVertical) + "}";
    t += ", \"tension_crack\": " + crackText(a, cr);
    t += ", \"trial_circle\": " + trialCircleText(model, a);
    const std::string slip = slipSurfaceText(a, notes);
    // The member is left out altogether when there is no text for it, since an empty value after
    // the colon would break the JSON.
    if (!slip.empty())
        t += ", \"slip_surface\": " + slip;
    t += ", \"search\": " + search;
    t += std::string(", \"analysis_direction\": {\"reversed\": ") + (a.rightToLeft ? "true" : "false") + "}";
    t += ", \"ui_prefs\": " + uiPrefsText(model, a);
    t += "}";
    slipLimitNote(model, a, notes);

    // Notes can quote names from the file, so all are cleaned here, after the last call that can
    // add one.
    for (std::string &n : notes)
        n = validUtf8(n);
    out.projectJson = std::move(t);
    return out;
}

} // namespace

namespace {

// The cases of the model's analyses but those at the positions in skip; the analyses that give no
// case go to refused with their notes.
std::vector<GszProjectCase> casesOf(const GszModel &model, const std::set<std::size_t> &skip,
                                    std::vector<std::pair<std::size_t, GszRefusedCase>> &refused) {
    // The skip set holds positions in model.analyses, not analysis ids or positions in the result.
    const auto taken = [&](std::size_t i) { return imported(model.analyses[i]) && !skip.count(i); };
    std::vector<GszProjectCase> result;

    // Materials are shared by every case, so a material stays dry only when no imported case with a
    // water table wets it.
    std::set<int> wetMaterials;
    // This pass has to finish before the materials text is built, because that one text, with its
    // wet or dry flags, goes into every case.
    for (std::size_t i = 0; i < model.analyses.size(); ++i) {
        const GszAnalysis &a = model.analyses[i];
        if (!taken(i))
            continue;
        // These notes are dropped; projectCase calls waterTable again and keeps them for the case.
        Notes scratch;
        if (waterTable(a, scratch).size() < 2)
            continue;
        for (const GszMaterial &m : model.materials) {
            if (wets(a, m.id))
                wetMaterials.insert(m.id);
        }
    }

    std::string pointsText = "[";
    for (std::size_t i = 0; i < model.points.size(); ++i) {
        const GszPoint &p = model.points[i];
        pointsText += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(p.id) + ", \"x\": " + jnum(p.x) +
                      ", \"y\": " + jnum(p.y) + "}";
    }
    pointsText += "]";

    std::string materialsText = "[";
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const GszMaterial &m = model.materials[i];
        materialsText += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(m.id) +
                         ", \"name\": " + jsonString(validUtf8(m.name)) + ", \"unit_weight\": " + jnum(m.unitWeight) +
                         ", \"c\": " + jnum(m.cohesion) + ", \"phi_deg\": " + jnum(m.phi) +
                         ", \"pore_water_acts\": " + (wetMaterials.count(m.id) ? "true" : "false") + "}";
    }
    materialsText += "]";

    for (std::size_t i = 0; i < model.analyses.size(); ++i) {
        const GszAnalysis &a = model.analyses[i];
        if (!taken(i))
            continue;
        // A refusal ends only its own analysis and the loop goes on; any other exception leaves
        // the function.
        try {
            // The new case sees in result only the cases before it, which is what uniqueName
            // compares against.
            result.push_back(projectCase(model, a, result, pointsText, materialsText, wetMaterials));
        } catch (const CaseRefusal &refusal) {
            // The position is kept beside the refusal so that the caller can leave out exactly
            // this analysis, even when names repeat.
            refused.emplace_back(
                i, GszRefusedCase{a.name, validUtf8("analysis \"" + a.name + "\" is NOT imported: " + refusal.reason)});
        }
    }
    return result;
}

} // namespace

// Converts once to learn which analyses are refused and, if there are any, converts again without
// them. Suppose a refused analysis was the only one to wet material 3: the first run marks that
// material wet in every case, the second marks it dry.
std::vector<GszProjectCase> gszToProjectCases(const GszModel &model, std::vector<GszRefusedCase> *refused) {
    std::vector<std::pair<std::size_t, GszRefusedCase>> left;
    std::vector<GszProjectCase> result = casesOf(model, {}, left);
    // An analysis that gives no case wets no shared material.
    if (!left.empty()) {
        std::set<std::size_t> skip;
        for (const auto &[position, refusal] : left)
            skip.insert(position);
        // This list is not read. The second run changes only the wet materials and the earlier
        // names, and projectCase hands neither to the helpers that examine the analysis.
        std::vector<std::pair<std::size_t, GszRefusedCase>> again;
        result = casesOf(model, skip, again);
    }
    // The caller may pass null to ignore refusals. Otherwise they are appended in the model's
    // order, after anything the vector already holds.
    if (refused) {
        for (auto &[position, refusal] : left)
            refused->push_back(std::move(refusal));
    }
    return result;
}

} // namespace tarvelo
