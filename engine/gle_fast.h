#pragma once
// The fast path's interface to the physics of the equilibrium sums and the F solvers (core_interslice.cpp): what
// the plain computation asks of the fast path, and what the fast path takes from the plain computation. Engine-private.
#include "engine/core_internal.h"

#include <vector>

namespace slope_stability {

// How a pass's sums of one evaluation came out: usable, refused for an m_alpha near zero, or to be taken again by
// the evaluation alone with the stored recursion.
enum class PassStatus { ok, m_alpha_near_zero, needs_recursion };

// ---- Given by the fast path (gle_fast.cpp) ----

// The sums of one evaluation in one pass that keeps no forces, the same to the last bit as stored_sides; the seeded
// scheme only without seeds, where its trial shear is 0 and it is the zero scheme. False where the scheme has no
// such pass.
bool sides_in_lane(const PreparedSlices &p, double F, Mode mode, double lambda, IntersliceScheme scheme,
                   const std::vector<double> *seeds, double m_alpha_floor, Sides &sides, PassStatus &status);
// solve_F_damped's outcome, not thrown.
DampedOutcome damped_outcome(const PreparedSlices &p, double lambda, Mode mode, double F_start, double tolerance,
                             int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor);
// The failure of a damped outcome thrown with its sentence.
[[noreturn]] void throw_outcome(DampedOutcome::Kind kind);

// ---- Given by the physics (core_interslice.cpp) ----

// The sums of the stored recursion: the plain computation the passes reproduce.
Sides stored_sides(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                   std::vector<double> *seeds, double m_alpha_floor);
// equilibrium_sides, false in place of the refusal the pass tells of, for callers that discard it: they build no
// sentence for it. The stored recursion still throws.
bool quiet_sides(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                 std::vector<double> *seeds, double m_alpha_floor, Sides &sides);
[[noreturn]] void throw_degenerate();

} // namespace slope_stability
