#include "import/DxfImporter.h"

#include <istream>
#include <stdexcept>

namespace tarvelo {

std::vector<DxfEntity> parseDxfFile(const std::string &path) {
    throw std::runtime_error("Could not open DXF file: " + path);
}

std::vector<DxfEntity> parseDxfStream(std::istream &) {
    return {};
}

std::vector<DxfFace> dxfAssembleFaces(std::vector<DxfPoint> &, const std::vector<DxfSegment> &, double) {
    return {};
}

DxfAssemblyReport dxfAssembleFacesReported(std::vector<DxfPoint> &, const std::vector<DxfSegment> &, double, double) {
    return {};
}

std::vector<DxfFaceLayers> dxfFaceLayers(const std::vector<DxfPoint> &, const std::vector<DxfFace> &faces,
                                         const std::vector<DxfSegment> &, const std::vector<std::string> &, double) {
    return std::vector<DxfFaceLayers>(faces.size());
}

std::size_t dxfVertexCount(const std::vector<DxfEntity> &entities) {
    std::size_t n = 0;
    for (const DxfEntity &e : entities)
        n += e.points.size();
    return n;
}

std::vector<std::string> dxfLayerNames(const std::vector<DxfEntity> &) {
    return {};
}

std::vector<DxfEntity> dxfKeepLayers(const std::vector<DxfEntity> &, const std::set<std::string> &,
                                     std::size_t *skipped) {
    if (skipped)
        *skipped = 0;
    return {};
}

DxfImportResult dxfImportGeometry(const DxfImportInput &input) {
    DxfImportResult result;
    result.points = input.points;
    return result;
}

} // namespace tarvelo
