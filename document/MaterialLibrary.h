#pragma once
// The material library's rules over the plain records: new ids, the names a material is offered
// by, the starting presets, what a region takes from the material it names, and a region's soil
// carried into the stored states of the other cases.
#include "document/ProjectState.h"

#include <QString>

#include <array>
#include <vector>

namespace tarvelo {

// The region material references that name no material.
inline constexpr int kCustomMaterial = -1; // the region's own soil values
inline constexpr int kNoSoil = -2;         // the region is left out of the analysis

// One preset of the starting library. The undrained flag and the note only describe the preset;
// a material made from it keeps neither.
struct StartingMaterial {
    const char *name;
    double unitWeight; // kN/m3
    double c;          // kPa; the undrained strength Su of an undrained row
    double phi;        // degrees
    bool undrained;
    const char *note; // empty when there is none
};

extern const std::array<StartingMaterial, 12> kStartingLibrary;

// One more than the largest id of the library (0 when that is smaller or the library is empty).
int nextMaterialId(const std::vector<Material> &materials);

// The name when its trimmed form is not empty (returned untrimmed), else "(no name, ID <id>)".
QString materialShownName(const QString &name, int id);

// What a region's reference is called in messages: "Custom", "No soil", the material's name
// (even an empty one), or "material <id>" for an id that is not in the library.
QString referenceShownName(const std::vector<Material> &materials, int reference);

// The material of that id, or null.
const Material *findMaterial(const std::vector<Material> &materials, int id);

// Region regionIndex's reference; -1 (Custom) for an entry missing at the end of the list.
int regionMaterialId(const ProjectState &state, int regionIndex);

// Sets region regionIndex's reference (the list is padded with Custom up to it) and, when the
// reference names a material of the library, copies the material's set soil values and its
// pore-water flag into the region. Custom, No soil and an unknown id keep the region's values.
// Nothing happens for an index out of range.
void applyMaterialToRegion(ProjectState &state, int regionIndex, int reference);

// Every region of the state that uses the material takes its unit weight, c and phi, each only
// when it is set; the pore-pressure flags are left alone.
void copyMaterialToLinkedRegions(ProjectState &state, const Material &material);

// What giving a region's soil to every case did to one case.
struct CaseRegionSoil {
    enum Outcome {
        Open,       // the open case: its region is the source
        Copied,     // the case's region took the open region's soil
        NotLaidOut, // no such region in the case's state (no geometry, too few regions): unchanged
        Unreadable, // the stored state is no JSON, or an edit of it failed: unchanged
    };
    Outcome outcome = Unreadable;
    int previousMaterialId = kCustomMaterial; // Copied: the reference the region had before
};

// Region regionIndex (regions matched by position) of every case but the open one takes the
// material reference, soil values and pore-pressure flag of that region of `open`, as the project
// JSON writes them: a key the open region does not write is removed from the case's region. Each
// edited state is stored back as compact JSON. One entry per case, in list order.
std::vector<CaseRegionSoil> copyRegionSoilToOtherCases(std::vector<AnalysisCase> &cases, int openIndex,
                                                       const ProjectState &open, int regionIndex);

} // namespace tarvelo
