#pragma once

// Reading the straight lines of ASCII DXF drawings and turning loose lines into soil regions. Plain
// standard C++ (no window), so that damaged drawings can be fed to it under the sanitizers.

#include "engine/geometry_region.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// A point of a drawing or of the assembly: (x, y) in metres.
using DxfPoint = std::pair<double, double>;
// A segment or edge piece: two indices into a caller-owned point list.
using DxfSegment = std::pair<int, int>;
// A face: point indices, counter-clockwise, the first corner not repeated at the end.
using DxfFace = std::vector<int>;

// Where an entity holds a coordinate that no section can have: one that is not finite or lies beyond
// slope_stability::kCoordinateLimit.
struct DxfFarCoordinate {
    std::size_t entityLine = 0; // the file line of the entity's record
    std::size_t valueLine = 0;  // the file line of the coordinate
    int group = 0;
    std::string text; // the coordinate as the file writes it
};

// One straight-line entity of a drawing's ENTITIES section.
struct DxfEntity {
    std::string type;             // "LINE", "LWPOLYLINE" or "POLYLINE"
    std::string layer;            // group 8, trimmed; empty when the entity has none
    std::vector<DxfPoint> points; // two or more, in file order
    bool closed = false;
    std::size_t bulges = 0; // vertices with an arc (a non-zero bulge), read as straight chords
    // The entity's first coordinate that no section can have. Such an entity is read, so that its
    // layer is listed and can be left out, but it is never placed: a drawing that keeps its layer is
    // refused naming it (dxfFarRefusal). Its points then hold the coordinates as read, which may be
    // beyond the limit, infinite or NaN; every other entity's are finite and within the limit.
    std::optional<DxfFarCoordinate> far = std::nullopt;
};

// The most vertices one import takes (and the most points a split-line layer may have): beyond it
// the quadratic merge and assembly would keep the window busy for far too long.
constexpr std::size_t kDxfMaxPoints = 20000;
// The most crossings of loose lines and the most regions one import works out: a grid of n lines
// each way within the point cap crosses n^2 times, and every region costs the window far more than
// the geometry does. A soil section has a few dozen of either.
constexpr std::size_t kDxfMaxCrossings = 2000;
constexpr std::size_t kDxfMaxRegions = 1000;

// What the reader passed over or changed on its way, so that the import can say so.
struct DxfReadReport {
    // Every other entity kind of the ENTITIES section (ARC, CIRCLE, TEXT, INSERT, ...) with its count,
    // by (layer, kind): what the user leaves out with a layer is not worth a note.
    std::map<std::pair<std::string, std::string>, std::size_t> otherKinds;
    int insUnits = -1; // the header's $INSUNITS; -1 when the file has none
    // Not empty when the drawing is not to be used at all: the sentence naming the first of these
    // faults, with its line and its text. A group code that is not a whole number. A number of a
    // LINE, LWPOLYLINE or POLYLINE (its coordinates, flags, bulges, counts, colours, ...) or the
    // header's $INSUNITS that is not wholly a number of the kind DXF stores under its code: "20abc"
    // is refused, never read as 20. (A coordinate beyond the limit is a number: its entity is read and
    // marked, see DxfEntity::far.)
    std::string refusal;
    bool binary = false; // a binary DXF, of which nothing is read
    // The file ended inside its ENTITIES section, with neither ENDSEC nor EOF after it: a drawing
    // cut short in a copy or a download, whose last line is partial and whose later lines are gone.
    bool cutShort = false;
    bool endOfFile = false; // the EOF record was read: nothing after it belongs to the drawing
};

// The largest DXF file read: far beyond a drawing of kDxfMaxPoints vertices with its lettering and
// hatching, and a bound on the memory a file given by mistake can take.
constexpr std::uint64_t kDxfMaxFileBytes = std::uint64_t(128) * 1024 * 1024;

// Reads the LINE, LWPOLYLINE and POLYLINE entities of an ASCII DXF file. `path` is UTF-8. Throws
// std::runtime_error "Could not open DXF file: <path>" when the file cannot be opened, followed by
// the reason when it is no regular file or is larger than kDxfMaxFileBytes. What the reader passes
// over is counted in `report` when given; a number it cannot take whole is its refusal, and so is a
// file whose text turns to zero bytes before its EOF record (a file damaged while it was written).
// A caller must not use the entities when the report holds a refusal.
std::vector<DxfEntity> parseDxfFile(const std::string &path, DxfReadReport *report = nullptr);
// The same reader over the bytes of a file already read.
std::vector<DxfEntity> parseDxfBytes(const std::string &bytes, DxfReadReport *report = nullptr);
// The same reader over a stream already open (in binary mode, so that CR LF and LF read alike).
std::vector<DxfEntity> parseDxfStream(std::istream &in, DxfReadReport *report = nullptr);

// The notes of what the reader passed over or changed (a file cut short, curves and blocks not
// read, arcs read as chords, a drawing of no unit that may be in millimetres, a drawing unit other
// than metres), in that order. `entities` are those read, `leftOut` the layers the user left out:
// every count and the drawing's size are taken from what is drawn on the other layers and imported,
// never from the header's extents or limits, text, or what a left-out layer holds.
std::vector<std::string> dxfReadNotes(const DxfReadReport &report, const std::vector<DxfEntity> &entities,
                                      const std::set<std::string> &leftOut = {});
// "6 ARC, 20 CIRCLE and 1 TEXT": the other entity kinds found, or empty when there are none.
std::string dxfOtherKindsText(const DxfReadReport &report);

// "The LINE on layer "TITLE" at line 6 of the file has the coordinate "1e9" (group 11, line 14)":
// the entity and its coordinate that no section can have (the entity's `far` must be set).
std::string dxfFarCoordinateText(const DxfEntity &entity);
// The sentence refusing the entities to import when one of them holds a coordinate that no section
// can have, naming the first; empty when none does. `layersOffered`: the user could have left layers
// out, so the sentence says which layer to untick.
std::string dxfFarRefusal(const std::vector<DxfEntity> &entities, bool layersOffered);
// The notes of what the user's choice of layers left out: the entities skipped, and, layer by layer,
// those that hold a coordinate no section can have (named, as the drawing was imported without them).
std::vector<std::string> dxfLeftOutNotes(const std::vector<DxfEntity> &entities, const std::set<std::string> &leftOut);

// The faces of the planar arrangement that the segments form, with its leftovers.
struct DxfAssemblyReport {
    std::vector<DxfFace> faces;             // bounded faces, counter-clockwise, in the order found
    std::vector<int> strayPoints;           // point indices that are a corner of no face, ascending
    std::vector<DxfSegment> strayEdges;     // edge pieces that are the side of no face, in piece order
    std::vector<std::uint64_t> sliverFaces; // indices into faces of areas below the sliver share
    double totalArea = 0.0;                 // sum of the faces' areas
    std::uint64_t pointsAdded = 0;          // points appended at crossings
};

// Proper crossings between the segments, counted until the count passes `limit` (then limit + 1).
std::size_t dxfCrossingCount(const std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments,
                             std::size_t limit);

// Bounded faces of the arrangement of `segments` over `points`. Crossings are appended to `points`
// (existing points never move), so every index the caller holds stays valid. A point within
// `tolerance` of a segment cuts it.
std::vector<DxfFace> dxfAssembleFaces(std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments,
                                      double tolerance);
// As dxfAssembleFaces, with the areas, leftovers and the faces smaller than `sliverShare` of the total.
DxfAssemblyReport dxfAssembleFacesReported(std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments,
                                           double tolerance, double sliverShare);

// The drawing layers a face's sides lie on.
struct DxfFaceLayers {
    std::string baseLayer;     // layer of the lowest side lying on a layered line
    std::string dominantLayer; // layer covering at least the given share of the perimeter
    double dominantShare = 0.0;
    std::vector<std::pair<std::string, double>> layerLengths; // longest first, then by name
};

// One DxfFaceLayers per face, in face order. segmentLayers[i] is the layer of segments[i]; a segment
// beyond its end has no layer.
std::vector<DxfFaceLayers> dxfFaceLayers(const std::vector<DxfPoint> &points, const std::vector<DxfFace> &faces,
                                         const std::vector<DxfSegment> &segments,
                                         const std::vector<std::string> &segmentLayers, double share);

// --- The geometry of one DXF import, over plain records (no window) ---

// Number of vertices of all the entities (what the import cap is checked against).
std::size_t dxfVertexCount(const std::vector<DxfEntity> &entities);
// The distinct layer names of the entities (the empty name included), sorted by byte value.
std::vector<std::string> dxfLayerNames(const std::vector<DxfEntity> &entities);
// The entities whose layer is in `layers`, in file order; `skipped` (when given) gets how many were not.
std::vector<DxfEntity> dxfKeepLayers(const std::vector<DxfEntity> &entities, const std::set<std::string> &layers,
                                     std::size_t *skipped = nullptr);

struct DxfImportOptions {
    // Metres: a vertex within this distance of a point (in the plane) becomes that point; 0 imports
    // every vertex verbatim.
    double mergeDistance = 0.05;
    bool pointsOnly = false; // no faces from loose lines; closed shapes still become regions
};

struct DxfImportInput {
    std::vector<slope_stability::RegionPoint> points; // the section's points, in table order
    std::vector<slope_stability::Region> regions;     // the section's regions (ids and corners are read)
    std::vector<DxfEntity> entities;                  // the entities to import (after the layer filter)
    DxfImportOptions options;
};

struct DxfImportResult {
    // Every point of the section after the import: the input's points first, exactly as they were
    // (same ids, order and coordinates: an import never moves, merges or removes a point the user
    // had), then the new ones. The caller replaces its points with these.
    std::vector<slope_stability::RegionPoint> points;
    // The regions to append after the input's regions, largest first (so that a region inside another
    // comes after it and wins the later-region lookup); unit weight 18, c 10, phi 25, pore water
    // acting, no ru. Their material reference is the caller's to set.
    std::vector<slope_stability::Region> regions;
    // Region index in the section's list after appending (input regions + position here) to the
    // drawing layer (UTF-8) that names its soil; only face regions with a layer appear.
    std::map<int, std::string> regionLayers;
    // What the user should check, in the order found (plain English).
    std::vector<std::string> notes;
    // Not empty when the drawing is beyond what one import works out (the sentence to show); then
    // nothing of the result is to be applied.
    std::string refusal;
    int closedCount = 0; // regions made from closed shapes
    int faceCount = 0;   // regions worked out from loose lines
    std::uint64_t pointsAddedAtCrossings = 0;
    int regionsCreated() const { return closedCount + faceCount; }
    // Points the import added (the status line's count): those of an id the input had not.
    std::size_t newPointCount(const DxfImportInput &input) const;
};

// Merges the vertices into the section's points, makes regions of closed shapes and of the faces of
// the loose lines, names face regions by layer and writes the notes. A vertex moves only onto a
// point within the merge distance of it; every other vertex keeps its coordinates exactly.
DxfImportResult dxfImportGeometry(const DxfImportInput &input);

} // namespace tarvelo
