#pragma once
// Material values that differ between the library and the cases of a document, found and
// resolved; and library edits carried into the stored states of the cases that are not open.
// Everything here works on JSON values (the document JSON and the project JSON of one case) by
// key, so that it serves every member a case may hold, and reads leniently: malformed parts are
// passed over. A member of the wrong kind where a name, flag, id or list is needed throws the JSON
// library's type error.
#include "document/ProjectState.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

class ProjectDocument;

// One difference. A case row (regionIndices empty) is a material of a case's own list that
// differs from the library's material of that id, or that the library lacks (onlyInCase); a
// region row is one or more regions of a case whose own soil values differ from their material's.
struct MaterialDifference {
    int caseIndex = -1; // the case's index in "cases"; -1 for a document without cases
    QString caseName;
    int materialId = 0;
    QString materialName;
    bool onlyInCase = false;
    QString details;                // what differs, in words
    std::vector<int> regionIndices; // region row: positions in the case's regions, from 0
    std::vector<int> regionIds;     // region row: the ids of those regions
    double regionUnitWeight = 0.0;  // region row: the regions' own values (NaN when blank)
    double regionCohesion = 0.0;
    double regionPhiDeg = 0.0;
};

// How one difference is resolved. A row with onlyInCase always keeps its material.
enum class MaterialChoice : int {
    UseLibraryValues = 0,  // the case (region) takes the library's (its material's) values
    KeepAsNewMaterial = 1, // the case's (region's) values become a new material that only it uses
};

// The differences of a document JSON (or of a plain project JSON, listed under "Case 1"): case
// rows of every case first, then region rows; empty when nothing differs.
std::vector<MaterialDifference> findMaterialDifferences(const nlohmann::json &document);

// A copy of document with each row resolved by its choice (a missing choice counts as
// UseLibraryValues). rows are what findMaterialDifferences returned for this document. New
// materials take ids after the largest of the library and every case list, and are added to the
// library and to every case's own list.
nlohmann::json resolveMaterialDifferences(const nlohmann::json &document, const std::vector<MaterialDifference> &rows,
                                          const std::vector<MaterialChoice> &choices);

// The name of a material made from a row: "Clay (Case 2)", "Clay (Case 2, regions 4, 5, 9)".
QString newMaterialName(const MaterialDifference &row);

// Carries a library material (its JSON object) into one case's project JSON, in place: the case's
// entry of that id takes its name and soil values, and every region on it the values that are set
// and the pore-water flag.
void applyMaterialToCaseState(nlohmann::json &state, const nlohmann::json &material);

// Moves every reference to material fromId in one case's project JSON to toId, in place, with the
// case's entry of that id; a negative toId leaves the regions Custom (-1) and drops the entry.
void relinkMaterialInCaseState(nlohmann::json &state, int fromId, int toId);

// ---- A library edit reaching the cases that are not open ----
// The open case's regions are the Materials page's to bring in step; these edit the stored
// project JSON of every other case of the document, in place. A case whose stored text does not
// read, or whose layout makes the edit fail, keeps its text as it was. No undo step is recorded:
// the edit that called records it.

// What a library edit did to the cases that are not open.
struct OtherCasesEdit {
    int reached = 0;       // cases whose stored state took the edit
    QStringList unchanged; // names of the cases whose stored state could not take it
    // Empty when every other case took the edit, else a sentence that names the others, for the
    // status line after the edit's own message.
    QString statusText() const;
};

// After an edit of a material's name, soil values or pore-water flag.
OtherCasesEdit propagateMaterialToOtherCases(ProjectDocument &document, const Material &material);
// After a material was renumbered (toId its new id) or deleted (toId -1).
OtherCasesEdit relinkMaterialInOtherCases(ProjectDocument &document, int fromId, int toId);

// ---- Opening a file whose cases carry material values of their own ----

// Asks for one choice per row; nothing when the user declines to choose.
using MaterialChooser =
    std::function<std::optional<std::vector<MaterialChoice>>(const std::vector<MaterialDifference> &rows)>;

struct CaseMaterialsAtOpen {
    enum Outcome {
        NothingDiffers, // text is the file's text, unchanged
        Resolved,       // text is the resolved document, compact
        Declined,       // the user chose nothing: the file is not to be opened
        Failed,         // the check could not be made: text is the file's, failure says why
    };
    Outcome outcome = NothingDiffers;
    std::string text;
    int resolvedCount = 0; // Resolved: the number of differences
    QString failure;       // Failed: a sentence for the status line
};

// Finds the differences of a document text, asks choose for them when there are any and resolves
// them. A text that does not read, or a document whose layout makes the check fail, is Failed
// with a sentence to report; the opener then goes on with the text as it was.
CaseMaterialsAtOpen reconcileCaseMaterials(const std::string &documentText, const MaterialChooser &choose);
// The same on a document already parsed, which becomes the resolved document when the outcome is
// Resolved and is left as it was otherwise; text is left empty.
CaseMaterialsAtOpen reconcileCaseMaterialsInDocument(nlohmann::json &document, const MaterialChooser &choose);

} // namespace tarvelo
