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

// The register width, in doubles, of the pass that takes the F iterations' sums: the widest the processor has
// (1 where the pass is not built), or the one TARVELO_PASS_WIDTH names. Every width gives the same bits; tests
// choose each in turn (false where the processor lacks it; 1 is every evaluation alone in the scalar pass; 0 chooses
// the starting width again).
int equilibrium_pass_width();
bool choose_equilibrium_pass_width(int width);
// Whether the processor's 512-bit registers divide no faster per lane than its 256-bit ones and, once used, slow
// the code that runs after them (a lower clock, a vector port shut): Intel's. Short divisions go to the narrower
// registers there.
bool wide_divisions_are_slow();

// Whether the damped iterations may finish on a model of their tail (on unless switched off). The model's outcome
// is the iteration's own to about 1e-13 of F; off, every iterate is taken from the sums, which gives the plain
// iteration's bits, those of the reference solver (gle_reference.h) that tests compare with.
bool damped_tail_model_in_use();
void use_damped_tail_model(bool on);

// One lambda and the starts of its two equations.
struct DampedStarts {
    double lambda;
    double F_moment;
    double F_force;
};

// The damped iterations of a walk over lambdas: both equations from F_start at lambdas[0], and at each next lambda
// from the outcome at the one before, as long as the layered solver takes that outcome as it stands. Run beside
// other iterations where their passes leave room, it goes on where the last chain from the same start on the same
// set stopped, as far as their lambdas agree.
// `ahead` lists evaluations wanted later (both equations from their starts), each independent of the others: they
// ride where the chain leaves room, in their order, and what they have begun goes on at the next call that lists
// them, or is taken up by a call that asks for one of them itself.
struct DampedChain {
    const double *lambdas = nullptr;
    int count = 0;
    double F_start = 0.0;
    const DampedStarts *ahead = nullptr;
    int ahead_count = 0;
};

// The damped iterations of both equations at one lambda, run side by side; the same outcomes as running each
// alone with solve_F_damped. The chain, where given, goes along as damped_ahead's does.
void damped_both(const PreparedSlices &prepared, double lambda, double F_moment, double F_force, double tolerance,
                 int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor,
                 DampedOutcome &moment, DampedOutcome &force, const DampedChain *chain = nullptr);

// Runs damped_both for each entry (up to eight) at once, all side by side, so that damped_both called with one of
// them after it finds its outcomes ready. The chain, where given, goes along beside them in the room their passes
// leave, until they are done, so that the walk finds as much of its way ready as there was room for.
void damped_ahead(const PreparedSlices &prepared, const DampedStarts *starts, int count, double tolerance,
                  int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor,
                  const DampedChain *chain = nullptr);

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
