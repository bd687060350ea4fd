#pragma once
// The slice rows as one tab-separated table for a spreadsheet: a title line, a header row with
// units and one line per slice in the rows' order, every line ending in a line feed.
#include "results/SliceForces.h"

#include <QString>

#include <vector>

namespace tarvelo {

QString allSlicesText(const std::vector<SliceForceData> &rows);

} // namespace tarvelo
