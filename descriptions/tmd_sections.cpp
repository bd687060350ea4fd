// The section readers of a model description: geometry, materials, seismic pairs, assumptions,
// water, loads, reinforcement and cases.
#include "descriptions/tmd_reader_internal.h"

namespace tarvelo::tmd {

void Reader::readTemplate(const Json &) {}
void Reader::readSurface(const Json &) {}
void Reader::readMaterials(const Json &) {}
void Reader::readSeismic(const Json &) {}
void Reader::readAssumptions(const Json &) {}
void Reader::readWater(const Json &) {}
void Reader::readLoads(const Json &) {}
void Reader::readReinforcement(const Json &) {}
void Reader::readCases(const Json &) {}

} // namespace tarvelo::tmd
