#pragma once
// Reading GeoStudio files: the XML element tree and its parser, the model record in the file's own
// terms, the reader of GeoStudio 2012 models and the opening of a .gsz file. Failures are
// std::runtime_error with a sentence for the user; XML and archive refusals begin with "gsz: ".
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

// ---- XML element tree ----------------------------------------------------------------------

struct GszXmlNode {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text; // character data and CDATA joined, references decoded, trimmed
    std::vector<GszXmlNode> children;

    const GszXmlNode *child(const std::string &name) const;
    const GszXmlNode *find(const std::string &path) const;
    std::string attr(const std::string &key, const std::string &fallback) const;
    std::string childText(const std::string &name, const std::string &fallback) const;
    std::vector<const GszXmlNode *> all(const std::string &name) const;
};

GszXmlNode node(const std::string &name, const std::string &text);
std::string trim(const std::string &s);
std::string decodeText(const std::string &s);
GszXmlNode gszParseXml(const std::string &text);

// The deepest element nesting the parser reads; deeper documents are refused.
constexpr int kGszMaxXmlDepth = 256;

// The most elements the parser reads. The GeoStudio files seen hold under a thousand elements
// (one per point, some dozens per material and analysis); a model of 20000 points and a hundred
// analyses stays under 50000. A crafted file of millions of empty elements costs some 136 bytes of
// tree per 4 bytes of text, so it is refused while it is counted, before any tree is built.
constexpr std::size_t kGszMaxXmlElements = 200000;
// The most memory the element tree may take: 16 times the text (the tree of a GeoStudio file takes
// 4 to 5 times its text, a long list of bare points 11 to 14), never less than 64 MiB and never
// more than 256 MiB. It is estimated while the elements are counted.
constexpr std::uint64_t kGszXmlTreeBytesPerTextByte = 16;
constexpr std::uint64_t kGszMinXmlTreeBudget = std::uint64_t(64) << 20;
constexpr std::uint64_t kGszMaxXmlTreeBudget = std::uint64_t(256) << 20;

// Reads a document in two passes over the same rules: measure() walks it without building
// anything, counting elements and the tree's bytes and refusing past the caps above, and keeps
// each element's number of children; parseElement() then builds the tree, each children list
// reserved at its final size, so that the tree takes no more than was measured.
class XmlParser {
public:
    explicit XmlParser(const std::string &text) : text_(text) {}
    std::string readName();
    bool parseElement(GszXmlNode &out);
    // The measuring pass from the start of the text; true when a root element was found. The
    // position is set back to the start for parseElement.
    bool measure();

private:
    bool element(GszXmlNode *out);
    bool skipToElement();
    bool startsWith(const char *literal) const;
    void skipWhitespace();
    void spend(std::uint64_t bytes);

    const std::string &text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::size_t elements_ = 0; // elements met so far, in document order
    std::uint64_t treeBytes_ = 0;
    std::vector<std::uint32_t> childCounts_; // by element, in document order, from measure()
};

// ---- GeoStudio model record ------------------------------------------------------------------

struct GszPoint {
    int id = 0;
    double x = 0;
    double y = 0;
};

struct GszRegion {
    int id = 0;
    std::vector<int> pointIds;
};

struct GszMaterial {
    int id = 0;
    std::string name;
    std::string slopeModel;
    double unitWeight = 0;
    double cohesion = 0;
    double phi = 0;
    bool strengthSupported = false;
};

struct GszWaterLine {
    int id = 0;
    std::vector<int> pointNumbers;
};

struct GszSurcharge {
    int id = 0;
    std::vector<int> pointNumbers;
    double pressure = 0;
};

struct GszLineLoad {
    int pointId = 0;
    double magnitude = 0;
    double direction = 90;
};

struct GszBlockGrid {
    bool present = false;
    int pointUL = 0;
    int pointLL = 0;
    int pointLR = 0;
    int numXInc = 0;
    int numYInc = 0;
    bool hasAngle1 = false;
    bool hasAngle2 = false;
    bool hasNumAngleDiv = false;
    double angle1 = 0;
    double angle2 = 0;
    int numAngleDiv = 0;
};

struct GszReinforcement {
    int id = 0;
    std::string type;
    int pointNum1 = 0;
    int pointNum2 = 0;
    double bondDiameter = 0;
    double bondSkinFriction = 0;
    double bondLength = 0;
    double reinfCapacity = 0;
    double shearCapacity = 0;
    double spacing = 1;
    double interfaceFactor = 1;
    std::string loadDistribution;
    bool hasFofSDependent = false;
    bool fofSDependent = false;
    bool hasForceOrientation = false;
    double forceOrientation = 0;
    double shearFofS = 1;
};

struct GszAnalysis {
    int id = 0;
    std::string name;
    std::string kind;
    std::string method;
    std::string slipSurfaceOption;
    std::string lambdaSearchMethod;
    std::map<int, GszPoint> points;
    std::vector<GszReinforcement> reinforcements;
    std::vector<GszWaterLine> piezometricLines;
    std::vector<GszSurcharge> pressureLines;
    std::vector<GszLineLoad> lineLoads;
    bool hasGrid = false;
    int gridUL = 0, gridLL = 0, gridLR = 0;
    int gridNumXInc = 0, gridNumYInc = 0;
    GszBlockGrid blockLeft;
    GszBlockGrid blockRight;
    bool hasRadius = false;
    int radiusUL = 0, radiusUR = 0, radiusLL = 0, radiusLR = 0;
    int radiusNumInc = 0;
    bool hasLimitLeft = false;
    bool hasLimitRight = false;
    double limitXLeft = 0, limitYLeft = 0;
    double limitXRight = 0, limitYRight = 0;
    bool hasEntryExit = false;
    double leftSideLeftX = 0, leftSideLeftY = 0;
    double leftSideRightX = 0, leftSideRightY = 0;
    double rightSideLeftX = 0, rightSideLeftY = 0;
    double rightSideRightX = 0, rightSideRightY = 0;
    int radiusInc = 0;
    int leftInc = -1; // the entry and exit ranges' increments; -1 where the file gives none
    int rightInc = -1;
    double minSlipSurfaceDepth = 0.1;
    bool hasMinSlipSurfaceDepth = false;
    // The smallest sliding mass a search keeps, m3 per metre of the section (m2); 2018 / 2023 files.
    double minSlipSurfaceVolume = 0;
    bool hasMinSlipSurfaceVolume = false;
    bool rightToLeft = false;
    std::string tensionOption;
    double pctFilledWithWater = 0;
    std::string slopePwpCondSource;
    bool optimize = false;
    std::vector<int> crackLine;
    std::vector<int> fullySpecifiedSurface;
    int axisPointId = 0;
    double seismicHorizontal = 0;
    double seismicVertical = 0;
    std::map<int, int> materialPiezometricLine;
    std::map<int, int> regionMaterial;
};

struct GszModel {
    std::string sourcePath;
    std::string memberName;
    std::vector<GszPoint> points;
    std::vector<GszRegion> regions;
    std::vector<GszMaterial> materials;
    std::vector<GszAnalysis> analyses; // one per id, ascending
    std::vector<std::string> notes;    // sentences without a final full stop
    // The names of the file's SLOPE/W analyses that are not in analyses, each refused in a note.
    std::vector<std::string> refusedAnalyses;

    // The first material of that id in file order, or null.
    const GszMaterial *material(int id) const;
};

// ---- Reading -----------------------------------------------------------------------------------

// Caps on the model, far above any real slope model (the GeoStudio files seen hold a few dozen
// points and a handful of analyses; a surveyed section of a kilometre at half-metre spacing holds
// some thousands of points). Each imported analysis becomes a case with its own copy of the
// geometry, so the copies over all cases are capped too: a small file of many analyses over many
// points would otherwise fill the memory with cases. A model past a cap is refused before its
// cases are built.
constexpr std::size_t kGszMaxPoints = 50000;
constexpr std::size_t kGszMaxRegionCorners = 200000; // the point references of all regions together
constexpr std::size_t kGszMaxAnalyses = 1000;
constexpr std::size_t kGszMaxCaseGeometry = 2000000; // SLOPE/W analyses times (points + region corners)

// A number as GeoStudio writes it, read the same in every locale: the whole text, white space
// around it aside, in decimal notation with an optional sign, point and exponent ("12", "-0.5",
// "1e-3", "1.5E+02"). Everything else is none: a number with more after it ("20abc", "1,5", "2.5 m"),
// the hexadecimal form (GeoStudio writes none), NaN, an infinity, a value beyond a double, and the
// empty text, which the reader takes, where GeoStudio writes it, as a value the file does not give.
// Every number of a GeoStudio file is read through these two, so that none is taken in part or
// replaced by a default.
std::optional<double> gszNumber(const std::string &text);
// The same for a whole number of 32 bits in decimal digits ("12", "-3"); "2.5", "1e2" are none.
std::optional<int> gszWholeNumber(const std::string &text);
// The reasons of a refusal that name what held the text and quote it: what + " is \"" + text +
// "\", not a finite number" (or "not a whole number"), the text shown as a sentence may quote it.
std::string gszNotANumber(const std::string &what, const std::string &text);
std::string gszNotAWholeNumber(const std::string &what, const std::string &text);

// The fields of a material's StressStrain as the import takes them for its strength model (only
// "MohrCoulomb" and "UndrainedPhiZero" are read as such; another model is imported as Mohr-Coulomb
// with a note). A field the model uses and the import reads may carry no attribute but GeoStudio's
// Missing mark; a limit-equilibrium quantity of the model (a strength, a unit weight, a pore-pressure
// parameter, a suction angle) that holds a value and is not read refuses the material; the rest
// (empty fields, other models' strengths, the finite-element moduli and ratios) is not read.
struct GszStrengthFields {
    std::string refusal;              // "<PhiB> 15 is ...", or empty
    std::vector<std::string> notRead; // field names, in file order
};
GszStrengthFields gszStrengthFields(const std::string &slopeModel, const GszXmlNode &stressStrain);

GszModel gszModelFromXml(const GszXmlNode &root);
// The refusal of a file in Imperial units, by the 2012 reader and the conversion alike.
extern const char *const kGszImperialRefusal;

// The notes of a conversion of a 2018 or 2023 tree, kept with the analysis (by its ID text) each
// belongs to until the 2012 reader has read the converted tree: an analysis that reader leaves out
// takes its notes with it, and the notes that sum up the analyses count only those imported.
class GszConversionNotes {
public:
    void add(std::string note, const std::string &analysisId = std::string());
    // What the conversion left out unread, for the one note that names it all.
    void leftOut(std::vector<std::string> items, const std::string &analysisId = std::string());
    void converted(const std::string &analysisId, bool reinforcementLines);
    // A SLOPE/W analysis not converted, and the note that says why.
    void refuse(const std::string &name, std::string note);

    // The notes in order, without those of the analyses the reader left out (leftByReader(id) true):
    // then the note on 2023 reinforcement and the one that names what was not read, where an
    // imported analysis gives cause.
    std::vector<std::string> notes(const std::function<bool(const std::string &)> &leftByReader) const;
    const std::vector<std::string> &refused() const { return refused_; }

private:
    struct Note {
        std::string analysisId;
        std::string text;
    };
    struct Converted {
        std::string analysisId;
        bool reinforcementLines = false;
    };
    std::vector<Note> notes_;
    // The file's own first, then each analysis's.
    std::vector<std::pair<std::string, std::vector<std::string>>> leftOut_{{std::string(), {}}};
    std::vector<Converted> converted_;
    std::vector<std::string> refused_;
};

// Rewrites a GeoStudio 2018 (9.x) or 2023 (11.x) tree in the 2012 layout, keeping its notes.
GszXmlNode gszConvertToVersion8(const GszXmlNode &root, GszConversionNotes &notes);

// Opens a .gsz file (path in UTF-8) and reads its one top-level model XML.
GszModel parseGszFile(const std::string &path);
class GszByteSource;
// The same over any source of the archive's bytes; path names the file in the messages.
GszModel parseGszArchive(GszByteSource &source, const std::string &path);

} // namespace tarvelo
