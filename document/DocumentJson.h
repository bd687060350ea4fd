#pragma once
// The document JSON: the project JSON of the case on screen with every case ("cases", each with
// its own project JSON as "state" and its stored result) and the open case ("current_case"). A
// project file holds it, every undo step holds it, and the saved-content key is made from it.
#include "document/CaseInputsPrint.h"
#include "document/ProjectJson.h"
#include "document/ProjectState.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

// The whole document: every case, which one is open, and the open case's records (which are
// newer than the open case's stored text while it is being edited, and written in its place: the
// open case's stored text is never read and may be left empty).
struct DocumentContent {
    std::vector<AnalysisCase> cases;
    int openCaseIndex = 0;
    ProjectState open;
    QString projectPath; // the file written to, for the background drawing's relative name
};

// What a document text holds.
struct DocumentRead {
    ProjectState open;
    // At least one case: a text without cases (a plain project) is one case "Case 1" whose state
    // is the whole text.
    std::vector<AnalysisCase> cases;
    int currentCase = 0; // a valid index into cases
    // One note per case whose name repeated an earlier case's: "old" -> "new".
    QStringList caseNamesMadeUnique;
    // What the read of the open case's project keys left to be shown.
    ProjectReadNotes notes;
};

// The document on one line, keys sorted. Every case's state takes the project settings, the
// report contents, the shared display settings and the material colours of the screen. With
// withDetails false no case carries a result. A case with an empty state is written with the
// screen's. Throws ProjectFormatError for a stored state that is not a project JSON object (the
// program never makes one).
std::string documentToJsonString(const DocumentContent &content, bool withDetails);

// The document text with what is made from the same tree at little cost: the open case's project
// JSON text (projectToJsonString, as its stored state) and the document's savedContentKey, each
// when asked.
struct DocumentTexts {
    std::string document;
    std::string openState;
    std::string key;
};
DocumentTexts documentToJsonTexts(const DocumentContent &content, bool withDetails, bool withOpenState, bool withKey);

// What the document writer keeps from one write to the next: the points' array as last written, on one line and as
// the open case's state indents it, so that a document written again after an edit of a few points (every undo step
// writes the whole document) formats and moves only those. A write with it gives the text of the write without it.
class DocumentTextCache {
public:
    // The points the next texts are of; a point unchanged since the last call keeps its texts.
    void takePoints(const std::vector<slope_stability::RegionPoint> &points);
    // The points' array as the project JSON writes it: on one line, or with two-space indents from an array that
    // stands at indent spaces. Each stays valid until the next call that changes the cache.
    const std::string &compactPoints() const { return compact_; }
    const std::string &indentedPoints(int indent);
    // The other lists the project JSON holds out (projectToJsonValueWithListsHeld): each region's point ids, then the
    // water table. Each keeps its texts while its values stay the same, bit for bit.
    void takeLists(const ProjectState &state);
    // How many lists one project's JSON holds out, the points first; held list place (counted in the writer's order)
    // is list place % heldCount(). Its texts as for the points.
    std::size_t heldCount() const { return 1 + lists_.size(); }
    const std::string &heldCompact(std::size_t place) const;
    const std::string &heldIndented(std::size_t place, int indent);

private:
    // One list other than the points, with the bytes of the values its texts are of.
    struct KeptList {
        std::string bits;
        bool taken = false;
        std::string compact;
        std::string pretty; // with two-space indents from an array at the line's start
        std::string indented;
        int indent = -1;
    };
    std::vector<KeptList> lists_;

    // Kept small: a surveyed section has hundreds of thousands of points, and the cache lives with the document.
    struct PointText {
        std::uint64_t x = 0, y = 0; // the coordinates' bits: -0 is written otherwise than 0
        int id = 0;
        std::uint32_t before = 0; // the length of the number texts of the points before this one
        std::uint8_t idSize = 0, xSize = 0, ySize = 0;
        std::uint32_t numbersSize() const { return std::uint32_t(idSize) + xSize + ySize; }
    };
    // Where point k's object stands in each text; the texts around the numbers are the same for every point.
    std::size_t compactAt(std::size_t k) const;
    std::size_t indentedAt(std::size_t k) const;
    // Every point's texts written again, those of a point unchanged at its place copied from the last texts.
    void rebuild(const std::vector<slope_stability::RegionPoint> &points);
    void buildIndented(int indent);

    std::vector<PointText> points_;
    std::string compact_ = "[]";
    std::string indented_;
    int indent_ = -1; // the indent indented_ is written for; -1 while it is not kept
    bool taken_ = false;
};

// projectToJsonString with the held lists' texts taken from cache: the same text.
std::string projectToJsonString(const ProjectState &state, const QString &projectPath, DocumentTextCache &cache);

// caseInputsPrints of projectToJsonString(state, projectPath), taken from the records with the held lists' texts of
// cache rather than from the text read back: the same prints.
CaseInputsPrints caseInputsPrints(const ProjectState &state, const QString &projectPath, DocumentTextCache &cache);

// documentToJsonTexts with the held lists' texts taken from cache: the same texts.
DocumentTexts documentToJsonTexts(const DocumentContent &content, bool withDetails, bool withOpenState, bool withKey,
                                  DocumentTextCache &cache);
// The same texts written into the strings of into, each over what it held: a string that holds enough memory for
// its text takes no more (a text of megabytes written into fresh memory costs far more than the copy). A text not
// asked for is left as it was.
void documentToJsonTexts(const DocumentContent &content, bool withDetails, bool withOpenState, bool withKey,
                         DocumentTextCache &cache, DocumentTexts &into);

// Reads a document text (or a plain project text); throws ProjectFormatError, with the sentence
// the user reads, when it is neither, or when a case's state is not a project. A stored result is
// taken only with its inputs print; its F.S. cells are shown with fsDecimals decimals.
DocumentRead documentFromJsonString(const std::string &text, const ProjectReadContext &context = {},
                                    int fsDecimals = 3);
// The same for a document already parsed with a limit on its nesting (json_depth::parseLimited): it
// reads as the text it is written to (compact, as a project file holds it) would, without a second
// parse.
DocumentRead documentFromJson(const nlohmann::json &document, const ProjectReadContext &context = {},
                              int fsDecimals = 3);

// The document with what does not count as a change of the project taken out: which case is
// open, the ticks, every stored result, the layer groups shown and the trial circle (unless the
// search is of that one circle). Equal keys mean the same project. Throws the JSON library's
// errors for a text that is not a JSON object.
std::string savedContentKey(const std::string &document);
// The same of a document's tree, which the key is cut from: the key of the text the tree is written to.
std::string savedContentKeyOf(nlohmann::json document);

} // namespace tarvelo
