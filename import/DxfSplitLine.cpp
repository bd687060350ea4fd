#include "import/DxfSplitLine.h"

namespace tarvelo {

std::vector<DxfSplitLayer> dxfSplitLayers(const std::vector<DxfEntity> &, double) {
    return {};
}

} // namespace tarvelo
