#pragma once
// The general limit equilibrium solver written once, plainly, in the order the literature gives it: the
// interslice recursion, the equilibrium sums, the F solvers and the lambda search of Spencer and
// Morgenstern-Price. It computes what find_GLE_solution computes, with the same refusals, and is what that
// solver's faster passes are tested against.
#include "engine/core.h"

#include <functional>
#include <vector>

namespace slope_stability {

// search_GLE_outcome by the reference solver, for slices and coefficients already found finite: the same solution,
// or the same refusal with the same numbers (solution_or_throw throws it as the fast solver's is thrown).
GLEOutcome reference_GLE_outcome(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                                 double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                                 bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                                 std::vector<GLETracePoint> *trace);

// Whether the method driver sends Spencer and Morgenstern-Price to the reference solver. Off unless the
// environment sets TARVELO_GLE_REFERENCE=1 (read once); use_gle_reference switches it for the whole process.
bool gle_reference_in_use();
void use_gle_reference(bool on);

} // namespace slope_stability
