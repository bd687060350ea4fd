#pragma once
// Whether a region can take an outline typed for it (in the Regions table or the region form): the
// rule a move of whole regions follows, so that no typed outline makes a region cross itself or
// cover another.
#include <QString>

#include <vector>

namespace tarvelo {

struct ProjectState;

// Why the region at position `row` of project cannot take the outline `ids`; empty when it can.
// An empty outline is the state of a region just added and passes. Fewer than 3 different points
// enclose nothing. A crossing of itself, or an overlap with another region, is refused only when
// the region's present outline does not have it already, so that an old section can be mended one
// region at a time.
QString regionOutlineProblem(const ProjectState &project, int row, const std::vector<int> &ids);

} // namespace tarvelo
