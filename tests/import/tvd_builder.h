/*
 * Builds the text of a small data file from fields a test can alter, and remembers the number each
 * line got. A fixed sequence of captions, counts and rows is laid out by lines(), which swaps in
 * replacement texts and refills the name map as it goes; bytes() joins the result with line ends.
 * Change the fields or call set() first, then build, then ask lineOf(), because the numbers belong
 * to the last build and not to the current field values.
 */
#pragma once
// Writes version-2.0 data files block by block, with CR LF line ends and the bytes given (code page
// 874), so that each test states only the lines that differ from a small valid file. Every line has
// a name; set() replaces a named line's text and lineOf() gives its 1-based number.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvdtest {

class TvdBuilder {
public:
    // Block contents: one text per line, as the file holds it. Count lines are written from the
    // sizes unless set() replaces them.
    std::vector<std::string> soils{"1 2.0 30 1.8 255 Clay"};
    std::vector<std::string> anisotropic;
    std::vector<std::string> points{"1 1 0 0", "1 2 10 0", "2 1 0 5", "2 2 10 5"};
    std::string bottomKind = "0";
    std::string bottomLine = "0";
    std::vector<std::string> bottomRanges;
    std::string poreWaterMode = "0";
    std::string waterUnitWeight = "1";
    std::vector<std::string> waterLine;
    std::string ruMode = "0";
    std::string ruAverage = "0";
    std::vector<std::string> ruValues;
    std::string seismicOn = "0";
    std::string seismic = "0 0";
    std::string lineLoadsOn = "1";
    std::vector<std::string> lineLoads;
    std::string stripLoadsOn = "1";
    std::vector<std::string> stripLoads;
    std::string crackOn = "0";
    std::string crackFill = "0";
    std::string crackUnitWeight = "1";
    std::vector<std::string> crackLine;
    std::vector<std::string> anchors;
    std::string minDepth = "-1";
    std::vector<std::string> nonCircular;
    // Lines after the non-circular block (the optional advanced-soil block, blank lines, ...).
    std::vector<std::string> tail;
    // Follows each line in bytes(), the last one included; the texts from lines() do not carry it.
    std::string lineEnd = "\r\n";

    // The name is not checked: one that no line carries changes nothing and raises no error. A
    // replacement stays for later builds until the same name is set again. Keep the text to one
    // line, since a line end inside it would put the following lines past the numbers lineOf()
    // gives.
    void set(const std::string &name, const std::string &text) { replaced_[name] = text; }

    std::vector<std::string> lines() const {
        // Clearing drops rows that have gone: once points shrinks from four rows to three,
        // points:4 must be unknown and not keep its old number.
        names_.clear();
        std::vector<std::string> out;
        const auto add = [&](const std::string &name, const std::string &text) {
            const auto found = replaced_.find(name);
            // The size is read before the push, so the first line, added at size 0, gets number 1.
            // A name added twice would keep just the later number.
            names_[name] = static_cast<int>(out.size()) + 1;
            out.push_back(found == replaced_.end() ? text : found->second);
        };
        // Rows are numbered from 1 within their block, so the third point is points:3. Numbering
        // restarts with each call, so the settings blocks need different letters to keep their
        // names apart.
        const auto block = [&](const std::string &name, const std::vector<std::string> &rows) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                add(name + ":" + std::to_string(i + 1), rows[i]);
        };
        // An empty vector still gets its count line, 0, with no rows after it. To make a count
        // disagree with its rows, replace count:points with 5: the four rows stay as they are.
        const auto counted = [&](const std::string &name, const std::vector<std::string> &rows) {
            add("count:" + name, std::to_string(rows.size()));
            block(name, rows);
        };
        add("first", "=====Tarvelo_2.0_Data=====");
        add("free1", "Project bank");
        add("free2", "by someone");
        add("free3", "2.0");
        add("caption:kind", "Analysis kind");
        add("theory", "1");
        add("kindNumbers", "0 0 0 0");
        add("caption:strength", "Strength");
        add("strengthModel", "0");
        add("caption:soils", "Soils");
        counted("soils", soils);
        counted("anisotropic", anisotropic);
        add("caption:points", "Points");
        counted("points", points);
        add("caption:bottom", "Bottom");
        add("bottomKind", bottomKind);
        add("bottomLine", bottomLine);
        counted("bottomRanges", bottomRanges);
        add("caption:water", "Water");
        add("poreWaterMode", poreWaterMode);
        add("waterOther", "0");
        // The unit weight stands between this count and its rows, so counted() cannot write the
        // block.
        add("count:waterLine", std::to_string(waterLine.size()));
        add("waterUnitWeight", waterUnitWeight);
        block("waterLine", waterLine);
        add("ruMode", ruMode);
        add("ruAverage", ruAverage);
        counted("ruValues", ruValues);
        add("caption:seismic", "Seismic");
        add("seismicOn", seismicOn);
        add("seismic", seismic);
        add("caption:lineLoads", "Line loads");
        add("lineLoadsOn", lineLoadsOn);
        counted("lineLoads", lineLoads);
        add("caption:stripLoads", "Strip loads");
        add("stripLoadsOn", stripLoadsOn);
        counted("stripLoads", stripLoads);
        add("caption:crack", "Tension crack");
        add("crackOn", crackOn);
        add("count:crackLine", std::to_string(crackLine.size()));
        add("crackFill", crackFill);
        add("crackUnitWeight", crackUnitWeight);
        block("crackLine", crackLine);
        add("caption:anchors", "Anchors");
        add("anchorsKind", "0");
        add("count:anchors", std::to_string(anchors.size()));
        add("anchorsOther", "0");
        block("anchors", anchors);
        add("caption:settings", "Analysis settings");
        block("settingsA", {"1.0", "1", "0.5", "10"});
        add("minDepth", minDepth);
        add("settingsB", "0");
        add("caption:settings2", "Grid");
        block("settingsC", {"1", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0", "0"});
        add("caption:settings3", "Radius");
        block("settingsD", {"0", "0", "0"});
        add("caption:settings4", "Limits");
        block("settingsE", {"0", "0", "0", "0"});
        add("caption:settings5", "Slices");
        block("settingsF", {"30", "1", "0.001"});
        add("caption:settings6", "Iteration");
        block("settingsG", {"0", "0", "1", "0", "1", "1"});
        add("caption:nonCircular", "Non-circular surface");
        counted("nonCircular", nonCircular);
        block("tail", tail);
        return out;
    }

    std::string bytes() const {
        std::string text;
        for (const std::string &line : lines())
            text += line + lineEnd;
        return text;
    }

    // The 1-based number of a named line, as the last lines() or bytes() wrote it.
    int lineOf(const std::string &name) const {
        // Builds only when no names exist yet. After a build, a changed vector does not renumber
        // anything by itself: add a second soil and points:1 is still reported as 16 until the
        // next lines() or bytes() makes it 17.
        if (names_.empty())
            lines();
        const auto found = names_.find(name);
        // A misspelt name, or a row past the end of its block, throws here, so a test cannot go on
        // with a made-up number.
        if (found == names_.end())
            throw std::logic_error("no line named " + name);
        return found->second;
    }

private:
    std::map<std::string, std::string> replaced_;
    mutable std::map<std::string, int> names_;
};

} // namespace tvdtest
