// The fast path of the equilibrium sums and the damped F iteration: the passes that take several evaluations side
// by side in wide registers, the model that predicts where a damped iteration ends, the table of outcomes already
// found on a prepared set and the work carried between calls on a thread. It computes what the stored recursion
// and the plain iteration in core_interslice.cpp compute, to the last bit.
#include "engine/gle_fast.h"
#include "engine/core.h"
#include "engine/core_internal.h"
#include "engine/core_interslice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace slope_stability {

// ---- Equilibrium sums ----

namespace {

// The bits of |x| as an integer: for numbers of one sign the integers are in the numbers' order, and the flags
// of a pass are taken from them with integer operations, which leave the floating-point adders to the sums.
inline std::uint64_t magnitude_bits(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits & 0x7fffffffffffffffULL;
}
constexpr std::uint64_t kTinyBits = 0x3e112e0be826d695ULL; // 1e-9
constexpr std::uint64_t kInfinityBits = 0x7ff0000000000000ULL;
#if defined(__GNUC__)
static_assert(__builtin_bit_cast(std::uint64_t, 1e-9) == kTinyBits, "the bits of 1e-9");
static_assert(__builtin_bit_cast(std::uint64_t, std::numeric_limits<double>::infinity()) == kInfinityBits,
              "the bits of infinity");
#endif

// The equilibrium sums of one evaluation (F, lambda, its equation) in one left-to-right pass that keeps no forces:
// the pass every F iteration makes. It does the operations of the recursion and the sums below in their order, so
// that it gives their values to the last bit. A slice whose 1 - slope lf is near zero is left to the stored
// recursion (needs_recursion). The equation and whether m_alpha has a floor are template arguments, so that the
// loop holds only the columns it reads and takes no branch: the pass is one long chain from slice to slice, and
// anything beside the chain that does not fit in its shadow adds to its time.
template <IntersliceScheme scheme, bool moment, bool floored>
void lane_sides_of(const PreparedSlices &p, double F, double lambda, double m_alpha_floor, Sides &sides,
                   PassStatus &status) {
    using P = PreparedSlices;
    const std::size_t n = p.size();
    constexpr SumColumns c = sum_columns(moment ? Mode::moment : Mode::force);
    const double inv_F = 1.0 / F;
    double E_left = 0.0;
    double X_left = 0.0;
    double resisting = 0.0;
    double driving = 0.0;
    bool near_zero = false;
    bool singular = false;
    // A slice's sums are taken after the next slice's step along the chain, so that the processor, which runs the
    // oldest work that is ready first, runs the chain's step first where both wait on the same shear: the chain is
    // what the pass's time is. The sums still come in slice order.
    const auto add_sums = [&](const double *row, double free_less_X_left, double X_right, double inv_m) {
        double N;
        base_normal_force_into(free_less_X_left, X_right, inv_m, N);
        add_slice_sums<double>(row, N, row[c.weight_R], row[c.add_R], row[c.weight_D], row[c.add_D], resisting,
                               driving);
    };
    double last_free_less_X_left = 0.0;
    double last_inv_m = 0.0;
    const double *row = p.rows.data();
    for (std::size_t i = 0; i < n; ++i, row += P::column_count) {
        const double lf = lambda * row[P::f_right];
        double m_alpha;
        m_alpha_into(row, inv_F, m_alpha);
        if constexpr (floored) {
            // The floor takes the sign bit of m_alpha, so that a -0 is floored to -floor.
            if (std::fabs(m_alpha) < m_alpha_floor)
                m_alpha = std::signbit(m_alpha) ? -m_alpha_floor : m_alpha_floor;
        }
        near_zero |= magnitude_bits(m_alpha) < kTinyBits;
        const double inv_m = 1.0 / m_alpha;
        const SliceStep<double> step =
            slice_step<scheme>(row, inv_F, lf, inv_m, E_left, X_left, 0.0, 1.0, [&singular](double M) {
                const std::uint64_t M_size = magnitude_bits(M);
                singular |= (M_size <= kTinyBits) | (M_size > kInfinityBits); // not above 1e-9, or NaN
                return true;
            });
        if (i > 0)
            add_sums(row - P::column_count, last_free_less_X_left, X_left, last_inv_m);
        last_free_less_X_left = step.free_less_X_left;
        last_inv_m = inv_m;
        E_left = step.E_right;
        X_left = step.X_right;
    }
    if (n > 0)
        add_sums(row - P::column_count, last_free_less_X_left, X_left, last_inv_m);
    sides.resisting = resisting;
    sides.driving = driving;
    status = near_zero ? PassStatus::m_alpha_near_zero : singular ? PassStatus::needs_recursion : PassStatus::ok;
}

// lane_sides_of for the evaluation's equation and floor (none where it is not positive).
template <IntersliceScheme scheme>
void lane_sides(const PreparedSlices &p, double F, Mode mode, double lambda, double m_alpha_floor, Sides &sides,
                PassStatus &status) {
    const bool floored = m_alpha_floor > 0.0;
    if (mode == Mode::moment) {
        if (floored)
            lane_sides_of<scheme, true, true>(p, F, lambda, m_alpha_floor, sides, status);
        else
            lane_sides_of<scheme, true, false>(p, F, lambda, m_alpha_floor, sides, status);
    } else {
        if (floored)
            lane_sides_of<scheme, false, true>(p, F, lambda, m_alpha_floor, sides, status);
        else
            lane_sides_of<scheme, false, false>(p, F, lambda, m_alpha_floor, sides, status);
    }
}

// The damped step of each lane of a wide pass, made in its registers from the sums: part = damping R / D and the
// next iterate (1 - damping) F + part, the operations of DampedLane::take in their order. `made` is set where the
// pass made them; elsewhere the lanes make their own.
// With them, as bits by lane, the tests take makes of them: whether the driving side is near zero (flat) and
// whether the step meets the tolerance (settled). A pass that makes the steps leaves the sums unwritten.
struct PassSteps {
    double damping = 0.0;
    double tolerance = 0.0;
    bool made = false;
    unsigned flat = 0;
    unsigned settled = 0;
    double part[8];
    double F_new[8];
};

#if defined(__GNUC__)
// Two evaluations in the two halves of one register: every operation below is the scalar one of lane_sides done
// on both at once, with the same rounding. No m_alpha floor (a floored m_alpha takes the sign of a -0, which a
// comparison does not see).
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

// The columns of one pass register's terms of the sums: both halves the moment equation's, both the force
// equation's, or the moment equation's first and the force equation's second.
struct PairColumns {
    const double *weight_R;
    const double *add_R;
    const double *weight_D;
    const double *add_D;
};

PairColumns pair_columns(const PreparedSlices &p, Mode first, Mode second) {
    if (first == second) {
        const SumColumns c = sum_columns(first);
        return {p.pair(c.weight_R), p.pair(c.add_R), p.pair(c.weight_D), p.pair(c.add_D)};
    }
    return {p.pair(PreparedSlices::pair_moment_R), p.pair(PreparedSlices::pair_moment_add_R),
            p.pair(PreparedSlices::pair_moment_D), p.pair(PreparedSlices::pair_moment_add_D)};
}

// Slice i's values of the pairs, each column's value twice, indexed by column as a row is.
struct PairRow {
    const double *base;
    std::size_t stride; // twice the slice count
    std::size_t i;
    Pair operator[](PreparedSlices::Column c) const {
        Pair v;
        __builtin_memcpy(&v, base + static_cast<std::size_t>(c) * stride + 2 * i, sizeof v);
        return v;
    }
};

// 2 C evaluations (F, lambda) in C registers, the equations of register c by weights[c]. C = 2 runs two chains
// from slice to slice at once, which the pass's latency leaves room for.
template <IntersliceScheme scheme, int C>
void chain_sides(const PreparedSlices &p, const double *F, const double *lambda, const PairColumns *weights,
                 Sides *sides, PassStatus *status) {
    const std::size_t n = p.size();
    const auto at = [](const double *values, std::size_t i) {
        Pair v;
        __builtin_memcpy(&v, values + 2 * i, sizeof v);
        return v;
    };
    const PairMask no_sign = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    const auto magnitude = [no_sign](Pair v) {
        return reinterpret_cast<Pair>(reinterpret_cast<PairMask>(v) & no_sign);
    };
    const Pair one = {1.0, 1.0};
    const Pair tiny = {1e-9, 1e-9};
    Pair lambda_pair[C];
    Pair inv_F[C];
    Pair E_left[C];
    Pair X_left[C];
    Pair resisting[C];
    Pair driving[C];
    PairMask near_zero[C];
    PairMask singular[C];
    for (int c = 0; c < C; ++c) {
        lambda_pair[c] = Pair{lambda[2 * c], lambda[2 * c + 1]};
        inv_F[c] = one / Pair{F[2 * c], F[2 * c + 1]};
        E_left[c] = X_left[c] = resisting[c] = driving[c] = Pair{0.0, 0.0};
        near_zero[c] = singular[c] = PairMask{0, 0};
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The slice's values, each twice, read by column as the rows' passes read them.
        const PairRow row{p.pairs.data(), 2 * n, i};
        for (int c = 0; c < C; ++c) {
            const Pair lf = lambda_pair[c] * row[PreparedSlices::f_right];
            Pair m_alpha;
            m_alpha_into(row, inv_F[c], m_alpha);
            near_zero[c] |= magnitude(m_alpha) < tiny;
            const Pair inv_m = one / m_alpha;
            const SliceStep<Pair> step =
                slice_step<scheme>(row, inv_F[c], lf, inv_m, E_left[c], X_left[c], Pair{}, one, [&](const Pair &M) {
                    singular[c] |= ~(magnitude(M) > tiny);
                    return true;
                });
            Pair N;
            base_normal_force_into(step.free_less_X_left, step.X_right, inv_m, N);
            add_slice_sums(row, N, at(weights[c].weight_R, i), at(weights[c].add_R, i), at(weights[c].weight_D, i),
                           at(weights[c].add_D, i), resisting[c], driving[c]);
            E_left[c] = step.E_right;
            X_left[c] = step.X_right;
        }
    }
    for (int l = 0; l < 2 * C; ++l) {
        const int c = l / 2;
        const int half = l % 2;
        sides[l].resisting = resisting[c][half];
        sides[l].driving = driving[c][half];
        status[l] = near_zero[c][half]  ? PassStatus::m_alpha_near_zero
                    : singular[c][half] ? PassStatus::needs_recursion
                                        : PassStatus::ok;
    }
}

// Builds the set's pairs where they are not yet built for its current preparation.
void build_pairs(const PreparedSlices &p) {
    if (p.pairs_ready)
        return;
    const std::size_t n = p.size();
    p.pairs.resize(PreparedSlices::pair_count * 2 * n);
    double *const pair = p.pairs.data();
    const double *const column = p.columns.data();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t c = 0; c < PreparedSlices::column_count; ++c) {
            pair[(c * n + i) * 2] = column[c * n + i];
            pair[(c * n + i) * 2 + 1] = column[c * n + i];
        }
        // The moment equation's column first and the force equation's second, in the Pair order.
        constexpr SumColumns m = sum_columns(Mode::moment);
        constexpr SumColumns f = sum_columns(Mode::force);
        const PreparedSlices::Column both[][2] = {
            {m.weight_R, f.weight_R}, {m.add_R, f.add_R}, {m.weight_D, f.weight_D}, {m.add_D, f.add_D}};
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t c = PreparedSlices::column_count + k;
            pair[(c * n + i) * 2] = column[static_cast<std::size_t>(both[k][0]) * n + i];
            pair[(c * n + i) * 2 + 1] = column[static_cast<std::size_t>(both[k][1]) * n + i];
        }
    }
    p.pairs_ready = true;
}

// The modes of the two evaluations that run_lanes couples into one pass slot.
struct PairWeights {
    Mode first;
    Mode second;
};

PairWeights pair_weights(const PreparedSlices &, Mode first, Mode second) {
    return {first, second};
}

// The most evaluations one call of sides_in_pass takes.
constexpr int kPassMost = 8;

// A register of W doubles, and its comparison mask.
template <int W> struct Register;
template <> struct Register<4> {
    typedef double Values __attribute__((vector_size(32)));
    typedef long long Mask __attribute__((vector_size(32)));
};
template <> struct Register<8> {
    typedef double Values __attribute__((vector_size(64)));
    typedef long long Mask __attribute__((vector_size(64)));
};

// What a wide pass leaves in its registers: each lane's sums, the least |m_alpha| and |1 - slope lf| it met (as
// magnitude_bits) and its last shear, from which its status is told.
template <int W> struct LaneEnds {
    typename Register<W>::Values resisting, driving, X_last;
    typename Register<W>::Mask least_m_alpha, least_M;
};

// The equilibrium sums of W evaluations in one pass, one evaluation to each of the W lanes of a register (moment all
// ones in the lanes of the moment equation): again the operations of lane_sides in their order. With the wide
// registers the whole pass is a few instructions a slice whatever the count, so that more evaluations side by side
// cost little more than one.
template <int W, IntersliceScheme scheme>
[[gnu::always_inline]] inline LaneEnds<W> lane_pass(const PreparedSlices &p, const typename Register<W>::Values &v_F,
                                                    const typename Register<W>::Values &v_lambda,
                                                    const typename Register<W>::Mask &moment) {
    typedef typename Register<W>::Values V;
    typedef typename Register<W>::Mask VMask;
    const std::size_t n = p.size();
    const V zero = {};
    const V one = zero + 1.0;
    const VMask no_sign = VMask{} + 0x7fffffffffffffffLL;
    const V inv_F = one / v_F;
    using P = PreparedSlices;
    V E_left = zero;
    V X_left = zero;
    V resisting = zero;
    V driving = zero;
    // The least |m_alpha| and |1 - slope lf| met, as the bits of lane_sides' flags (magnitude_bits): the flags are
    // whether they fall below 1e-9, which a minimum tells in one operation a slice. A NaN's bits are above any
    // number's, so a NaN is passed over as a comparison would pass it; a NaN 1 - slope lf, which lane_sides counts
    // as near zero, makes every shear after it NaN, so a lane whose last shear is NaN is left to be taken alone,
    // where lane_sides tells.
    VMask least_m_alpha = reinterpret_cast<VMask>(one);
    VMask least_M = reinterpret_cast<VMask>(one);
    const auto keep_least = [](VMask & least, const VMask &size) __attribute__((always_inline)) {
        if constexpr (W == 8) {
            least = size < least ? size : least;
        } else {
            // Without the wide registers' integer minimum the floating-point one takes fewer operations; on
            // numbers of one sign it picks the same one.
            const V a = reinterpret_cast<V>(size);
            const V b = reinterpret_cast<V>(least);
            least = reinterpret_cast<VMask>(a < b ? a : b);
        }
    };
    // A slice's sums are taken after the next slice's step along the chain, as in lane_sides_of.
    V last_free_less_X_left = zero;
    V last_inv_m = zero;
    const auto add_sums = [&](const double *row) __attribute__((always_inline)) {
        // Each lane's terms of its own equation, picked bit for bit (x - 0 is x, also for x = -0).
        constexpr SumColumns m = sum_columns(Mode::moment);
        constexpr SumColumns f = sum_columns(Mode::force);
        const V weight_R = moment ? row[m.weight_R] - zero : row[f.weight_R] - zero;
        const V add_R = moment ? row[m.add_R] - zero : row[f.add_R] - zero;
        const V weight_D = moment ? row[m.weight_D] - zero : row[f.weight_D] - zero;
        const V add_D = moment ? row[m.add_D] - zero : row[f.add_D] - zero;
        V N;
        base_normal_force_into(last_free_less_X_left, X_left, last_inv_m, N);
        add_slice_sums<V>(row, N, weight_R, add_R, weight_D, add_D, resisting, driving);
    };
    const double *row = p.rows.data();
    for (std::size_t i = 0; i < n; ++i, row += P::column_count) {
        const V lf = v_lambda * row[P::f_right];
        V m_alpha;
        m_alpha_into(row, inv_F, m_alpha);
        keep_least(least_m_alpha, reinterpret_cast<VMask>(m_alpha) & no_sign);
        const V inv_m = one / m_alpha;
        const SliceStep<V> step = slice_step<scheme>(row, inv_F, lf, inv_m, E_left, X_left, zero, one, [&](const V &M) {
            keep_least(least_M, reinterpret_cast<VMask>(M) & no_sign);
            return true;
        });
        if (i > 0)
            add_sums(row - P::column_count);
        last_free_less_X_left = step.free_less_X_left;
        last_inv_m = inv_m;
        E_left = step.E_right;
        X_left = step.X_right;
    }
    if (n > 0)
        add_sums(row - P::column_count);
    return {resisting, driving, X_left, least_m_alpha, least_M};
}

#if defined(__x86_64__) || defined(__i386__)
static_assert(sizeof(Mode) == sizeof(int) && sizeof(PassStatus) == sizeof(int), "modes and statuses read as ints");
static_assert(sizeof(Sides) == 2 * sizeof(double) && offsetof(Sides, driving) == sizeof(double),
              "sides written as pairs of doubles, resisting first");

// The lanes are read from the callers' arrays and the results written back to them with masked loads and stores,
// and the statuses are told with mask comparisons: done element by element through small arrays, the beginning and
// the end of the pass cost as much as several slices of its loop. Lanes past the count repeat the first evaluation;
// their sums are not written.
template <IntersliceScheme scheme>
__attribute__((target("avx512f"))) void lane_pass_avx512(const PreparedSlices &p, int count, const double *F,
                                                         const double *lambda, const Mode *mode, Sides *sides,
                                                         PassStatus *status, PassSteps *steps) {
    typedef Register<8>::Values V;
    typedef Register<8>::Mask VMask;
    const __mmask8 lanes = static_cast<__mmask8>((1u << count) - 1);
    // The callers write the lanes one by one just before: a wide load of them waits until those stores have
    // left for the cache, where loads of one lane each take them as they are written.
    const auto at = [count](int k) { return k < count ? k : 0; };
    const __m512d v_F = _mm512_set_pd(F[at(7)], F[at(6)], F[at(5)], F[at(4)], F[at(3)], F[at(2)], F[at(1)], F[0]);
    const __m512d v_lambda = _mm512_set_pd(lambda[at(7)], lambda[at(6)], lambda[at(5)], lambda[at(4)], lambda[at(3)],
                                           lambda[at(2)], lambda[at(1)], lambda[0]);
    unsigned moment_bits = 0;
    for (int k = 0; k < 8; ++k)
        moment_bits |= static_cast<unsigned>(mode[at(k)] == Mode::moment) << k;
    const __mmask8 moment = static_cast<__mmask8>(moment_bits);
    const LaneEnds<8> ends = lane_pass<8, scheme>(p, reinterpret_cast<V>(v_F), reinterpret_cast<V>(v_lambda),
                                                  reinterpret_cast<VMask>(_mm512_maskz_set1_epi64(moment, -1)));
    const __m512i tiny_bits = _mm512_set1_epi64(static_cast<long long>(kTinyBits));
    const __mmask8 near_zero = _mm512_cmplt_epi64_mask(reinterpret_cast<__m512i>(ends.least_m_alpha), tiny_bits);
    __mmask8 singular = 0;
    if constexpr (scheme == IntersliceScheme::SolvedFarShear) {
        const __m512d X_last = reinterpret_cast<__m512d>(ends.X_last);
        singular = static_cast<__mmask8>(_mm512_cmple_epi64_mask(reinterpret_cast<__m512i>(ends.least_M), tiny_bits) |
                                         _mm512_cmp_pd_mask(X_last, X_last, _CMP_UNORD_Q));
    }
    // Each lane's resisting and driving side by side, as in Sides.
    const __m512d resisting = reinterpret_cast<__m512d>(ends.resisting);
    const __m512d driving = reinterpret_cast<__m512d>(ends.driving);
    // The lanes whose steps are made here take them in place of the sums, which are then not written.
    if (!steps) {
        const unsigned halves = (1u << (2 * count)) - 1;
        double *const sides_out = reinterpret_cast<double *>(sides);
        _mm512_mask_storeu_pd(sides_out, static_cast<__mmask8>(halves),
                              _mm512_permutex2var_pd(resisting, _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0), driving));
        if (count > 4)
            _mm512_mask_storeu_pd(
                sides_out + 8, static_cast<__mmask8>(halves >> 8),
                _mm512_permutex2var_pd(resisting, _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4), driving));
    }
    // An m_alpha near zero is told before a shear left to the recursion.
    const __m512i told =
        _mm512_mask_mov_epi32(_mm512_maskz_set1_epi32(singular, static_cast<int>(PassStatus::needs_recursion)),
                              near_zero, _mm512_set1_epi32(static_cast<int>(PassStatus::m_alpha_near_zero)));
    static_assert(static_cast<int>(PassStatus::ok) == 0, "lanes with neither flag are ok");
    _mm512_mask_storeu_epi32(status, lanes, told);
    if (steps) {
        // A lane whose sums are not to be divided (a status not ok, a driving side near zero) leaves its step unread.
        const __m512d damping = _mm512_set1_pd(steps->damping);
        const __m512d part = _mm512_div_pd(_mm512_mul_pd(damping, resisting), driving);
        const __m512d F_new = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(_mm512_set1_pd(1.0), damping), v_F), part);
        _mm512_mask_storeu_pd(steps->part, lanes, part);
        _mm512_mask_storeu_pd(steps->F_new, lanes, F_new);
        steps->flat = _mm512_cmp_pd_mask(_mm512_abs_pd(driving), _mm512_set1_pd(1e-9), _CMP_LT_OQ);
        steps->settled =
            _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(F_new, v_F)), _mm512_set1_pd(steps->tolerance), _CMP_LT_OQ);
        steps->made = true;
    }
}

// As lane_pass_avx512, with the masks of the narrower registers.
template <IntersliceScheme scheme>
__attribute__((target("avx2"))) void lane_pass_avx2(const PreparedSlices &p, int count, const double *F,
                                                    const double *lambda, const Mode *mode, Sides *sides,
                                                    PassStatus *status) {
    typedef Register<4>::Values V;
    typedef Register<4>::Mask VMask;
    const __m128i lanes_32 = _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_set_epi32(3, 2, 1, 0));
    // Loads of one lane each, as in lane_pass_avx512.
    const auto at = [count](int k) { return k < count ? k : 0; };
    const __m256d v_F = _mm256_set_pd(F[at(3)], F[at(2)], F[at(1)], F[0]);
    const __m256d v_lambda = _mm256_set_pd(lambda[at(3)], lambda[at(2)], lambda[at(1)], lambda[0]);
    const auto is_moment = [&](int k) { return mode[at(k)] == Mode::moment ? -1LL : 0LL; };
    const __m256i moment = _mm256_set_epi64x(is_moment(3), is_moment(2), is_moment(1), is_moment(0));
    const LaneEnds<4> ends = lane_pass<4, scheme>(p, reinterpret_cast<V>(v_F), reinterpret_cast<V>(v_lambda),
                                                  reinterpret_cast<VMask>(moment));
    const __m256i tiny_bits = _mm256_set1_epi64x(static_cast<long long>(kTinyBits));
    const __m256i near_zero = _mm256_cmpgt_epi64(tiny_bits, reinterpret_cast<__m256i>(ends.least_m_alpha));
    __m256i singular = _mm256_setzero_si256();
    if constexpr (scheme == IntersliceScheme::SolvedFarShear) {
        const __m256d X_last = reinterpret_cast<__m256d>(ends.X_last);
        singular =
            _mm256_or_si256(_mm256_xor_si256(_mm256_cmpgt_epi64(reinterpret_cast<__m256i>(ends.least_M), tiny_bits),
                                             _mm256_set1_epi64x(-1)),
                            _mm256_castpd_si256(_mm256_cmp_pd(X_last, X_last, _CMP_UNORD_Q)));
    }
    const __m256d resisting = reinterpret_cast<__m256d>(ends.resisting);
    const __m256d driving = reinterpret_cast<__m256d>(ends.driving);
    const __m256d low = _mm256_unpacklo_pd(resisting, driving);  // lanes 0 and 2
    const __m256d high = _mm256_unpackhi_pd(resisting, driving); // lanes 1 and 3
    double *const sides_out = reinterpret_cast<double *>(sides);
    _mm256_maskstore_pd(sides_out, _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_set_epi64x(1, 1, 0, 0)),
                        _mm256_permute2f128_pd(low, high, 0x20));
    if (count > 2)
        _mm256_maskstore_pd(sides_out + 4, _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_set_epi64x(3, 3, 2, 2)),
                            _mm256_permute2f128_pd(low, high, 0x31));
    // An m_alpha near zero is told before a shear left to the recursion.
    const __m256i told = _mm256_or_si256(
        _mm256_and_si256(near_zero, _mm256_set1_epi64x(static_cast<int>(PassStatus::m_alpha_near_zero))),
        _mm256_andnot_si256(
            near_zero, _mm256_and_si256(singular, _mm256_set1_epi64x(static_cast<int>(PassStatus::needs_recursion)))));
    static_assert(static_cast<int>(PassStatus::ok) == 0, "lanes with neither flag are ok");
    _mm_maskstore_epi32(
        reinterpret_cast<int *>(status), lanes_32,
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(told, _mm256_set_epi32(0, 0, 0, 0, 6, 4, 2, 0))));
}
#endif

int widest_pass_width() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx512f"))
        return 8;
    if (__builtin_cpu_supports("avx2"))
        return 4;
#endif
    return 2;
}

// The width tests chose, or 0 for the widest.
std::atomic<int> chosen_pass_width{0};

#if defined(__x86_64__) || defined(__i386__)
// Whether a pass of `lanes` evaluations takes the widest registers: where their divisions are slow, four or fewer
// take the four-wide ones, as a pass waits on its divisions and a pass of few lanes costs there half as much again
// in the widest.
bool widest_takes(int lanes) {
    return equilibrium_pass_width() == 8 && (lanes > 4 || !wide_divisions_are_slow());
}
#endif

// Up to kPassMost evaluations. One alone takes lane_sides; more, with the wide registers, one evaluation to a lane
// in as many passes as they fill, and with the baseline ones two to a register, two registers to a pass.
template <IntersliceScheme scheme>
[[gnu::noinline]] void pass_for_rest(const PreparedSlices &p, int count, const double *F, const double *lambda,
                                     const Mode *mode, Sides *sides, PassStatus *status, PassSteps *steps);

template <IntersliceScheme scheme>
void pass_for(const PreparedSlices &p, int count, const double *F, const double *lambda, const Mode *mode, Sides *sides,
              PassStatus *status, PassSteps *steps) {
#if defined(__x86_64__) || defined(__i386__)
    // The widest registers take every count but one in one call; the rest, with its many registers' worth of state,
    // apart.
    if (count > 1 && count <= 8 && widest_takes(count)) {
        lane_pass_avx512<scheme>(p, count, F, lambda, mode, sides, status, steps);
        return;
    }
#endif
    pass_for_rest<scheme>(p, count, F, lambda, mode, sides, status, steps);
}

template <IntersliceScheme scheme>
void pass_for_rest(const PreparedSlices &p, int count, const double *F, const double *lambda, const Mode *mode,
                   Sides *sides, PassStatus *status, PassSteps *steps) {
    // Width 1: every evaluation in a pass of its own, the plain scalar pass the wider ones are held to.
    const int width = equilibrium_pass_width();
    if (count == 1 || width == 1) {
        for (int k = 0; k < count; ++k)
            lane_sides<scheme>(p, F[k], mode[k], lambda[k], 0.0, sides[k], status[k]);
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (width >= 4) {
        for (int first = 0; first < count; first += width) {
            const int lanes = std::min(width, count - first);
            if (widest_takes(lanes))
                lane_pass_avx512<scheme>(p, lanes, F + first, lambda + first, mode + first, sides + first,
                                         status + first, count <= 8 ? steps : nullptr);
            else
                lane_pass_avx2<scheme>(p, lanes, F + first, lambda + first, mode + first, sides + first,
                                       status + first);
        }
        return;
    }
#endif
    build_pairs(p);
    for (int first = 0; first < count;) {
        const int left = count - first;
        PairColumns columns[2];
        for (int c = 0; c < 2 && 2 * c + 1 < left; ++c)
            columns[c] = pair_columns(p, mode[first + 2 * c], mode[first + 2 * c + 1]);
        if (left >= 4) {
            chain_sides<scheme, 2>(p, F + first, lambda + first, columns, sides + first, status + first);
            first += 4;
        } else if (left >= 2) {
            chain_sides<scheme, 1>(p, F + first, lambda + first, columns, sides + first, status + first);
            first += 2;
        } else {
            lane_sides<scheme>(p, F[first], mode[first], lambda[first], 0.0, sides[first], status[first]);
            first += 1;
        }
    }
}

// The equilibrium sums of `count` (at most kPassMost) evaluations (F, lambda, mode) at once, for the scheme; false
// where the scheme or a floor on m_alpha has no such pass. The seeded scheme is taken without seeds, where its
// trial shear is 0 and it is the zero scheme. An evaluation's sums do not depend on the others taken with it.
bool sides_in_pass(const PreparedSlices &p, int count, const double *F, const double *lambda, const Mode *mode,
                   IntersliceScheme scheme, double m_alpha_floor, Sides *sides, PassStatus *status,
                   PassSteps *steps = nullptr) {
    if (m_alpha_floor != 0.0 || count > kPassMost)
        return false;
    if (scheme == IntersliceScheme::SolvedFarShear)
        pass_for<IntersliceScheme::SolvedFarShear>(p, count, F, lambda, mode, sides, status, steps);
    else if (scheme == IntersliceScheme::ZeroFarShear || scheme == IntersliceScheme::SeededFarShear)
        pass_for<IntersliceScheme::ZeroFarShear>(p, count, F, lambda, mode, sides, status, steps);
    else
        return false;
    return true;
}

// sides_in_pass for `couples` couples of evaluations (F, lambda), the modes of couple c in weights[c]; false where
// the scheme or a floor on m_alpha has no such pass, or the couples are more than a pass takes.
bool sides_in_couples(const PreparedSlices &p, int couples, const double *F, const double *lambda,
                      const PairWeights *weights, IntersliceScheme scheme, double m_alpha_floor, Sides *sides,
                      PassStatus *status) {
    Mode mode[kPassMost];
    if (2 * couples > kPassMost)
        return false;
    for (int c = 0; c < couples; ++c) {
        mode[2 * c] = weights[c].first;
        mode[2 * c + 1] = weights[c].second;
    }
    return sides_in_pass(p, 2 * couples, F, lambda, mode, scheme, m_alpha_floor, sides, status);
}

// sides_in_couples of C couples.
template <int C>
bool sides_in_chains(const PreparedSlices &p, const double *F, const double *lambda, const PairWeights *weights,
                     IntersliceScheme scheme, double m_alpha_floor, Sides *sides, PassStatus *status) {
    static_assert(2 * C <= kPassMost, "one pass takes at most kPassMost evaluations");
    return sides_in_couples(p, C, F, lambda, weights, scheme, m_alpha_floor, sides, status);
}
#else
struct PairWeights {};

PairWeights pair_weights(const PreparedSlices &, Mode, Mode) {
    return {};
}

constexpr int kPassMost = 8;

// Without the register type every evaluation takes its own pass.
bool sides_in_couples(const PreparedSlices &, int, const double *, const double *, const PairWeights *,
                      IntersliceScheme, double, Sides *, PassStatus *) {
    return false;
}

template <int C>
bool sides_in_chains(const PreparedSlices &, const double *, const double *, const PairWeights *, IntersliceScheme,
                     double, Sides *, PassStatus *) {
    return false;
}
#endif

} // namespace

bool sides_in_lane(const PreparedSlices &p, double F, Mode mode, double lambda, IntersliceScheme scheme,
                   const std::vector<double> *seeds, double m_alpha_floor, Sides &sides, PassStatus &status) {
    switch (scheme) {
    case IntersliceScheme::ZeroFarShear:
        lane_sides<IntersliceScheme::ZeroFarShear>(p, F, mode, lambda, m_alpha_floor, sides, status);
        return true;
    case IntersliceScheme::SeededFarShear:
        if (seeds)
            return false;
        lane_sides<IntersliceScheme::ZeroFarShear>(p, F, mode, lambda, m_alpha_floor, sides, status);
        return true;
    case IntersliceScheme::SolvedFarShear:
        lane_sides<IntersliceScheme::SolvedFarShear>(p, F, mode, lambda, m_alpha_floor, sides, status);
        return true;
    }
    return false;
}

int equilibrium_pass_width() {
#if defined(__GNUC__)
    // TARVELO_PASS_WIDTH (read once) sets the width a process starts with, so that a whole test program can run
    // on one width, the scalar 1 among them.
    static const int starting = [] {
        const char *const asked = std::getenv("TARVELO_PASS_WIDTH");
        const int width = asked ? std::atoi(asked) : 0;
        return width == 1 || width == 2 || ((width == 4 || width == 8) && widest_pass_width() >= width)
                   ? width
                   : widest_pass_width();
    }();
    const int chosen = chosen_pass_width.load(std::memory_order_relaxed);
    return chosen != 0 ? chosen : starting;
#else
    return 1;
#endif
}

bool choose_equilibrium_pass_width(int width) {
#if defined(__GNUC__)
    if (width != 0 && width != 1 && width != 2 && !((width == 4 || width == 8) && widest_pass_width() >= width))
        return false;
    chosen_pass_width.store(width, std::memory_order_relaxed);
    return true;
#else
    return width == 0;
#endif
}

// ---- Damped fixed point ----

namespace {

// Past iterates kept for the model of an iteration's tail.
constexpr int kTailNodes = 5;

std::atomic<bool> tail_model_on{true};

// The iterates met so far and the interpolating polynomial (Newton form) through them of the damped step's part
// from the sums, damping R / D.
struct TailModel {
    // x and d are read only where count and fitted say they are written.
    double x[kTailNodes];
    // d[i][j] = q[x_i .. x_j], the divided differences of the nodes i to j (i <= j), d[i][i] the part at x_i; the
    // polynomial's coefficients are d[0][j]. Each difference is a function of its own nodes alone, made by the
    // same operations whenever it is made, so that the table is that of a fit of all the nodes to the last bit;
    // the oldest node's row goes when the window moves on.
    double d[kTailNodes][kTailNodes];
    int count = 0;  // nodes held, the newest last
    int fitted = 0; // the columns of d (the differences that end at a node) made so far, from the first
    // Most iterates are never fitted (the lane's tests turn the model down before they need it), so the
    // differences, a chain of divisions, are only made by fit().

    void add(double F, double part) {
        if (count == kTailNodes) {
            for (int j = 1; j < kTailNodes; ++j) {
                x[j - 1] = x[j];
                d[j - 1][j - 1] = d[j][j];
                if (j < fitted)
                    for (int i = 1; i < j; ++i)
                        d[i - 1][j - 1] = d[i][j];
            }
            --count;
            fitted = fitted > 0 ? fitted - 1 : 0;
        }
        x[count] = F;
        d[count][count] = part;
        ++count;
    }
    // Makes the columns not yet made of a model of n (= count) nodes, each from the one before, as the nodes came.
    // Each column is written out for its length: the loops' own bookkeeping cost as much as their divisions.
    template <int n> void fit() {
        static_assert(kTailNodes == 5, "a case for every column");
        switch (fitted > 1 ? fitted : 1) {
        case 1:
            column<1, n>();
            [[fallthrough]];
        case 2:
            column<2, n>();
            [[fallthrough]];
        case 3:
            column<3, n>();
            [[fallthrough]];
        case 4:
            column<4, n>();
            [[fallthrough]];
        default:
            break;
        }
        fitted = n;
    }
    template <int j, int n> [[gnu::always_inline]] inline void column() {
        if constexpr (j < n) {
            for (int i = j - 1; i >= 0; --i)
                d[i][j] = (d[i + 1][j] - d[i][j - 1]) / (x[j] - x[i]);
        }
    }
    double top() const { return d[0][count - 1]; }
};

// Whether every slice's m_alpha keeps one sign and stays clear of the floor and of zero over [lo, hi]: m_alpha is
// monotonic in F, so the two ends tell. Inside such a range the damped step is a smooth function of F.
// Monotonic m_alpha also makes the union of two such ranges that overlap one: the set keeps the widest it has met
// whose ends clear the bound by far more than the rounding of m_alpha, and answers for ranges within it.
// smooth_between past the range kept: the slices looked at.
[[gnu::noinline]] bool smooth_beyond(const PreparedSlices &p, double lo, double hi, double m_alpha_floor, bool known) {
    const double clear = std::max(m_alpha_floor, 1e-6);
    const double clear_by_far = clear + 1e-9;
    const double *const cos_a = p.column(PreparedSlices::cos_a);
    const double *const sin_tan = p.column(PreparedSlices::sin_tan);
    // Every slice looked at without a branch, which lets the loop run two slices to a register.
    const auto look = [&](double from, double to, bool &by_far) {
        const double inv_from = 1.0 / from;
        const double inv_to = 1.0 / to;
        bool smooth = true;
        by_far = true;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double at_from = cos_a[i] + sin_tan[i] * inv_from;
            const double at_to = cos_a[i] + sin_tan[i] * inv_to;
            smooth &= (at_from * at_to > 0.0) & (std::fabs(at_from) > clear) & (std::fabs(at_to) > clear);
            by_far &= (std::fabs(at_from) > clear_by_far) & (std::fabs(at_to) > clear_by_far);
        }
        return smooth;
    };
    // A range to keep is first widened as far as every slice's m_alpha stays clear of the bound by far (checked as
    // any range is), so that the ranges asked about later mostly fall within it: m_alpha = cos alpha + sin_tan u is
    // linear in u = 1 / F, so each slice bounds u on one side at most, where m_alpha with its sign at `from`
    // meets the bound. The widening stops at four times either way, and where sin_tan u grows so large that the
    // rounding of m_alpha would come near the margin.
    const auto keep = [&](double from, double to) {
        const double bound = clear_by_far + 1e-9;
        double u_lo = 0.25 / to;
        double u_hi = 4.0 / from;
        double largest = 0.0;
        bool bounded = true;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double sign = cos_a[i] + sin_tan[i] / from < 0.0 ? -1.0 : 1.0;
            const double a = sign * sin_tan[i];
            const double b = bound - sign * cos_a[i];
            if (a > 0.0)
                u_lo = std::max(u_lo, b / a);
            else if (a < 0.0)
                u_hi = std::min(u_hi, b / a);
            else
                bounded &= b < 0.0;
            largest = std::max(largest, std::fabs(sin_tan[i]));
        }
        u_hi = std::min(u_hi, 1e4 / std::max(largest, 1e-300));
        const double wide_from = std::min(from, 1.0 / u_hi);
        const double wide_to = std::max(to, 1.0 / u_lo);
        bool wide_by_far = false;
        if (bounded && u_lo < u_hi && (wide_from < from || wide_to > to) && look(wide_from, wide_to, wide_by_far) &&
            wide_by_far) {
            from = wide_from;
            to = wide_to;
        }
        p.smooth_lo = from;
        p.smooth_hi = to;
        p.smooth_floor = m_alpha_floor;
        p.smooth_generation = p.remembered_generation;
    };
    bool by_far = false;
    // First the range from the known one to this one, which the iterations of the other equation and of the
    // next lambdas mostly fall in; then this one alone.
    if (known) {
        const double from = std::min(lo, p.smooth_lo);
        const double to = std::max(hi, p.smooth_hi);
        if (look(from, to, by_far) && by_far) {
            keep(from, to);
            return true;
        }
    }
    const bool smooth = look(lo, hi, by_far);
    if (smooth && by_far && !known)
        keep(lo, hi);
    return smooth;
}

// Most ranges asked about lie within the one kept, which is told here, in the caller.
[[gnu::always_inline]] inline bool smooth_between(const PreparedSlices &p, double lo, double hi, double m_alpha_floor) {
    if (!(lo > 0.0 && hi >= lo && std::isfinite(hi)))
        return false;
    const bool known = p.smooth_generation == p.remembered_generation && p.smooth_floor == m_alpha_floor;
    if (known && lo >= p.smooth_lo && hi <= p.smooth_hi)
        return true;
    return smooth_beyond(p, lo, hi, m_alpha_floor, known);
}

struct DampedLane;

// A lane's iteration to be run on its model: from G at iteration k, within [lo, hi], on the polynomial of `nodes`
// nodes x with Newton coefficients c.
struct ModelRun {
    DampedLane *lane;
    double G, lo, hi;
    double x[kTailNodes];
    double c[kTailNodes];
    int nodes, k;
};

// One damped iteration F <- (1 - damping) F + damping R / D of one equation. Its iterates converge geometrically,
// and once a polynomial through the past iterates is good, over what is left of the way, to far below the
// tolerance (relative to F), the remaining iterates are run on the polynomial and only the last step, the one that
// meets the tolerance, is taken from the sums; that step also checks the polynomial, and where the check fails
// the iteration goes on from its last exact iterate as if the model had never been tried. The outcome is the
// iteration's own to within about 1e-13 of F; every iterate taken from the sums is bit for bit the one the
// plain iteration takes.
struct DampedLane {
    Mode mode = Mode::moment;
    double lambda = 0.0;
    double F_start = 0.0;
    double F = 0.0; // the next iterate to take from the sums
    int iteration = 0;
    bool model_allowed = damped_tail_model_in_use();
    // What a round reads of every lane first, together.
    bool checking = false; // evaluating at check_F, the model's last iterate
    bool done = false;
    double check_F = 0.0;
    double check_part = 0.0;
    int check_iteration = 0;
    DampedOutcome outcome;
    TailModel model;
    double last_top = -1.0; // the top coefficient of the last fit, of last_count nodes; negative before one
    int last_count = 0;
    int chain_link = -1; // in a chain, the index of its lambda there; -1 elsewhere
    // The remembered table's hash of the equation, lambda and start, once made (restart unmakes it): a lane is
    // looked up when it begins and stored when it ends.
    bool hashed = false;
    std::uint64_t hash = 0;

    // The same equation again at another lambda and start, as a new lane.
    void restart(double new_lambda, double start) {
        lambda = new_lambda;
        F_start = F = start;
        iteration = 0;
        model_allowed = damped_tail_model_in_use();
        model.count = 0;
        model.fitted = 0;
        last_top = -1.0;
        last_count = 0;
        checking = false;
        check_F = check_part = 0.0;
        check_iteration = 0;
        done = false;
        outcome = DampedOutcome{};
        hashed = false;
    }

    // The point the next evaluation is to be made at.
    double point() const { return checking ? check_F : F; }

    void finish(DampedOutcome::Kind kind, double value = 0.0) {
        done = true;
        outcome.kind = kind;
        outcome.F = value;
    }

    // Whether the model of model.count nodes is worth running from F, and where its iterates may go: the tests
    // made before the iteration is run on it (run_models runs it). False where the model is not to be tried now.
    bool model_run(const PreparedSlices &p, double tolerance, double m_alpha_floor, ModelRun &run) {
        return model_run_from<kTailNodes>(p, tolerance, m_alpha_floor, run);
    }

    // model_run_of for the model's node count, from n down to 3 (most models have the most nodes).
    template <int n>
    bool model_run_from(const PreparedSlices &p, double tolerance, double m_alpha_floor, ModelRun &run) {
        if (model.count == n)
            return model_run_of<n>(p, tolerance, m_alpha_floor, run);
        if constexpr (n > 3)
            return model_run_from<n - 1>(p, tolerance, m_alpha_floor, run);
        return false;
    }

    template <int n> bool model_run_of(const PreparedSlices &p, double tolerance, double m_alpha_floor, ModelRun &run) {
        const double step = F - model.x[n - 1];
        const double step_before = model.x[n - 1] - model.x[n - 2];
        const double ratio = step / step_before;
        if (!(std::fabs(ratio) < 0.9))
            return false;
        // How far the remaining iterates can lie from F: the fixed point is about |step| r / (1 - r) away.
        const double reach = 2.0 * std::fabs(step) * std::fabs(ratio) / (1.0 - std::fabs(ratio)) + tolerance;
        // The next term of the polynomial over what is left: the error of the model without its oldest node,
        // which the model with it only improves on. Its coefficient, a derivative of the step, changes little
        // from one iterate to the next: where the last one's puts the term a hundred times too high, the fit
        // is not worth its divisions yet.
        double span = 1.0;
        for (int j = 1; j < n; ++j)
            span *= std::fabs(F - model.x[j]) + reach;
        const double limit = 1e-11 * std::min(1.0, std::fabs(F));
        if (last_top >= 0.0 && n == last_count && last_top * span > 100.0 * limit)
            return false;
        model.fit<n>();
        last_top = std::fabs(model.top());
        last_count = n;
        if (!(last_top * span < limit))
            return false;
        double lo = F - reach;
        double hi = F + reach;
        for (int j = 0; j < n; ++j) {
            lo = std::min(lo, model.x[j]);
            hi = std::max(hi, model.x[j]);
        }
        if (!smooth_between(p, lo, hi, m_alpha_floor))
            return false;
        run.lane = this;
        run.G = F;
        run.lo = lo;
        run.hi = hi;
        run.k = iteration;
        run.nodes = n;
        for (int j = 0; j < n; ++j) {
            run.x[j] = model.x[j];
            run.c[j] = model.d[0][j];
        }
        return true;
    }

    // Takes the sums at point(); true where the model is to be tried next (try_models).
    bool take(const Sides &sides, PassStatus status, double tolerance, int max_iterations, double damping) {
        struct Step {
            const Sides &sides;
            double from, damping, tolerance;
            bool flat() const { return std::fabs(sides.driving) < 1e-9; }
            std::pair<double, double> step() const {
                const double part = damping * sides.resisting / sides.driving;
                return {part, (1.0 - damping) * from + part};
            }
            bool settled(double F_new) const { return std::fabs(F_new - from) < tolerance; }
        };
        return take_step(status, max_iterations, Step{sides, point(), damping, tolerance});
    }

    // take for the k-th lane of a wide pass that made the steps (PassSteps): the same values and tests.
    bool take(PassStatus status, int max_iterations, const PassSteps &steps, int k) {
        struct Step {
            const PassSteps &steps;
            int k;
            bool flat() const { return (steps.flat >> k) & 1u; }
            std::pair<double, double> step() const { return {steps.part[k], steps.F_new[k]}; }
            bool settled(double) const { return (steps.settled >> k) & 1u; }
        };
        return take_step(status, max_iterations, Step{steps, k});
    }

    // `step` tells whether the driving side is near zero, gives the damped step's part and next iterate from
    // point() where the sums are to be divided, and whether that iterate meets the tolerance.
    template <class Step>
    [[gnu::always_inline]] bool take_step(PassStatus status, int max_iterations, const Step &step) {
        if (checking) {
            checking = false;
            if (status == PassStatus::ok && !step.flat()) {
                const auto [part, F_new] = step.step();
                if (std::fabs(part - check_part) <= 1e-11 * std::min(1.0, std::fabs(F_new)) && step.settled(F_new)) {
                    finish(DampedOutcome::value, F_new);
                    return false;
                }
            }
            model_allowed = false; // on from F, the last exact iterate
            return false;
        }
        if (status == PassStatus::m_alpha_near_zero) {
            finish(DampedOutcome::m_alpha_near_zero);
            return false;
        }
        if (step.flat()) {
            finish(DampedOutcome::degenerate);
            return false;
        }
        const auto [part, F_new] = step.step();
        if (step.settled(F_new)) {
            finish(DampedOutcome::value, F_new);
            return false;
        }
        // A NaN iterate ends unconverged, as the plain iteration ends it (plain_damped): every iterate after it
        // would be NaN too, and no pass would tell an m_alpha near zero or a vanishing driving sum.
        if (std::isnan(F_new)) {
            finish(DampedOutcome::no_convergence);
            return false;
        }
        model.add(F, part);
        F = F_new;
        if (++iteration >= max_iterations) {
            finish(DampedOutcome::no_convergence);
            return false;
        }
        return model_allowed && model.count >= 3;
    }
};

// One iterate of a model run from G: true where the run is over, as it meets the tolerance (its lane is then to be
// checked at G), leaves its range or runs out of iterations. The iterates are those of the run's own iteration on
// its polynomial, in Newton form, operation for operation.
[[gnu::always_inline]] inline bool model_step(ModelRun &run, double &G, double tolerance, int max_iterations,
                                              double damping) {
    double part = run.c[run.nodes - 1];
    for (int j = run.nodes - 2; j >= 0; --j)
        part = part * (G - run.x[j]) + run.c[j];
    const double G_new = (1.0 - damping) * G + part;
    if (std::fabs(G_new - G) < tolerance) {
        DampedLane &lane = *run.lane;
        lane.checking = true;
        lane.check_F = G;
        lane.check_part = part;
        lane.check_iteration = run.k;
        return true;
    }
    G = G_new;
    return !(G >= run.lo && G <= run.hi) || ++run.k >= max_iterations;
}

// The most model runs made side by side.
constexpr int kRunsInFlight = 4;

void run_in_flight(ModelRun **slots, const double *G, int live, ModelRun *runs, int next, int count, double tolerance,
                   int max_iterations, double damping);

// W model runs side by side (their iterates G kept in registers) until one of them is over; the runs still going
// and the next ones waiting then go on in a new round.
template <int W>
void runs_side_by_side(ModelRun **slots, const double *G_from, ModelRun *runs, int next, int count, double tolerance,
                       int max_iterations, double damping) {
    ModelRun *slot[W];
    double G[W];
    for (int w = 0; w < W; ++w) {
        slot[w] = slots[w];
        G[w] = G_from[w];
    }
    bool over[W];
    for (;;) {
        bool any = false;
        for (int w = 0; w < W; ++w) {
            over[w] = model_step(*slot[w], G[w], tolerance, max_iterations, damping);
            any |= over[w];
        }
        if (any)
            break;
    }
    ModelRun *going[W];
    double G_going[W];
    int live = 0;
    for (int w = 0; w < W; ++w) {
        if (!over[w]) {
            going[live] = slot[w];
            G_going[live++] = G[w];
        } else if (next < count) {
            going[live] = &runs[next];
            G_going[live++] = runs[next++].G;
        }
    }
    run_in_flight(going, G_going, live, runs, next, count, tolerance, max_iterations, damping);
}

void run_in_flight(ModelRun **slots, const double *G, int live, ModelRun *runs, int next, int count, double tolerance,
                   int max_iterations, double damping) {
    switch (live) {
    case 1:
        runs_side_by_side<1>(slots, G, runs, next, count, tolerance, max_iterations, damping);
        return;
    case 2:
        runs_side_by_side<2>(slots, G, runs, next, count, tolerance, max_iterations, damping);
        return;
    case 3:
        runs_side_by_side<3>(slots, G, runs, next, count, tolerance, max_iterations, damping);
        return;
    case 4:
        runs_side_by_side<4>(slots, G, runs, next, count, tolerance, max_iterations, damping);
        return;
    default:
        return;
    }
}

// The first W runs side by side, the others waiting.
template <int W> void first_runs(ModelRun *runs, int count, double tolerance, int max_iterations, double damping) {
    static_assert(W <= kRunsInFlight, "at most kRunsInFlight side by side");
    ModelRun *slots[W];
    double G[W];
    for (int w = 0; w < W; ++w) {
        slots[w] = &runs[w];
        G[w] = runs[w].G;
    }
    runs_side_by_side<W>(slots, G, runs, W, count, tolerance, max_iterations, damping);
}

// Runs the model runs (each a lane's, independent of the others) to their ends, up to kRunsInFlight side by side:
// each is one long chain of dependent operations, which one run alone leaves mostly idle.
void run_models(ModelRun *runs, int count, double tolerance, int max_iterations, double damping) {
    // The first round's runs by one branch on their number (a loop over them would be a second).
    switch (std::min(count, kRunsInFlight)) {
    case 1:
        first_runs<1>(runs, count, tolerance, max_iterations, damping);
        return;
    case 2:
        first_runs<2>(runs, count, tolerance, max_iterations, damping);
        return;
    case 3:
        first_runs<3>(runs, count, tolerance, max_iterations, damping);
        return;
    case 4:
        first_runs<4>(runs, count, tolerance, max_iterations, damping);
        return;
    default:
        return;
    }
}

// The most lanes run_lanes takes at once.
constexpr int kMostLanes = 16;

// The model's tries of the lanes (at most kMostLanes + 2) that are due for one after a round, in their order.
void try_models(const PreparedSlices &p, DampedLane *const *lanes, int count, double tolerance, int max_iterations,
                double damping, double m_alpha_floor) {
    ModelRun runs[kMostLanes + 2];
    int run_count = 0;
    for (int k = 0; k < count; ++k)
        if (lanes[k]->model_run(p, tolerance, m_alpha_floor, runs[run_count]))
            ++run_count;
    run_models(runs, run_count, tolerance, max_iterations, damping);
}

// The sums at one lane's point, by the stored recursion where the pass leaves it.
void evaluate_lane(const PreparedSlices &p, const DampedLane &lane, IntersliceScheme scheme, double m_alpha_floor,
                   Sides &sides, PassStatus &status) {
    const double F = lane.point();
    if (!sides_in_lane(p, F, lane.mode, lane.lambda, scheme, nullptr, m_alpha_floor, sides, status) ||
        status == PassStatus::needs_recursion) {
        try {
            sides = stored_sides(p, F, lane.lambda, lane.mode, scheme, nullptr, m_alpha_floor);
            status = PassStatus::ok;
        } catch (const EvaluationFailure &) {
            status = PassStatus::m_alpha_near_zero;
        }
    }
}

// ---- Remembered outcomes ----

using Remembered = PreparedSlices::Remembered;

bool same_iteration(const Remembered &r, Mode mode, double lambda, double F_start, double tolerance, int max_iterations,
                    double damping, IntersliceScheme scheme, double m_alpha_floor) {
    return r.lambda == lambda && r.F_start == F_start && r.mode == static_cast<int>(mode) && r.tolerance == tolerance &&
           r.max_iterations == max_iterations && r.damping == damping && r.scheme == static_cast<int>(scheme) &&
           r.m_alpha_floor == m_alpha_floor;
}

// The places a lane's outcome may be kept: kRememberedProbes in a row from the one its lambda and start pick.
constexpr int kRememberedProbes = 4;

// The hash of an equation, lambda and start, whose low bits are the first place its outcome may be kept in.
std::uint64_t key_hash(Mode mode, double lambda_value, double F_start) {
    // + 0.0 makes a -0 the +0 it equals.
    const double lambda = lambda_value + 0.0;
    const double start = F_start + 0.0;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, &lambda, sizeof a);
    std::memcpy(&b, &start, sizeof b);
    // Every bit of the two values stirred into the place (the finalizer of MurmurHash3): values that differ in
    // their exponent alone, as 0.05 and 0.1 do, must not share it.
    std::uint64_t h = a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2)) ^ (mode == Mode::moment ? 0 : 1);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

int first_place(std::uint64_t hash) {
    return static_cast<int>(hash & (PreparedSlices::remembered_capacity - 1));
}

// A place's tag: equal for every entry of the same key in the same generation; entries whose tags differ are not
// the one looked for, and those whose tags agree are compared in full.
std::uint64_t remembered_tag(std::uint64_t hash, std::uint64_t generation) {
    return hash ^ (generation * 0x9E3779B97F4A7C15ULL);
}

// The outcome of an iteration run before on this set with the same equation, lambda, start and settings: it is
// the same computation, so the same value to the last bit.
bool recall_hashed(const PreparedSlices &p, std::uint64_t hash, Mode mode, double lambda, double F_start,
                   double tolerance, int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor,
                   DampedOutcome &outcome) {
    const std::uint64_t tag = remembered_tag(hash, p.remembered_generation);
    const int first = first_place(hash);
    for (int k = 0; k < kRememberedProbes; ++k) {
        const int at = (first + k) & (PreparedSlices::remembered_capacity - 1);
        if (p.remembered_tag[at] != tag)
            continue;
        const Remembered &r = p.remembered[at];
        if (r.generation == p.remembered_generation &&
            same_iteration(r, mode, lambda, F_start, tolerance, max_iterations, damping, scheme, m_alpha_floor)) {
            outcome.kind = static_cast<DampedOutcome::Kind>(r.kind);
            outcome.F = r.F;
            return true;
        }
    }
    return false;
}

std::uint64_t lane_hash(DampedLane &lane) {
    if (!lane.hashed) {
        lane.hash = key_hash(lane.mode, lane.lambda, lane.F_start);
        lane.hashed = true;
    }
    return lane.hash;
}

// recall_hashed for a lane, which it finishes.
bool recall(const PreparedSlices &p, DampedLane &lane, double tolerance, int max_iterations, double damping,
            IntersliceScheme scheme, double m_alpha_floor) {
    DampedOutcome outcome;
    if (!recall_hashed(p, lane_hash(lane), lane.mode, lane.lambda, lane.F_start, tolerance, max_iterations, damping,
                       scheme, m_alpha_floor, outcome))
        return false;
    lane.finish(outcome.kind, outcome.F);
    return true;
}

void remember(const PreparedSlices &p, DampedLane &lane, double tolerance, int max_iterations, double damping,
              IntersliceScheme scheme, double m_alpha_floor) {
    const std::uint64_t hash = lane_hash(lane);
    const int first = first_place(hash);
    int place = -1;
    for (int k = 0; k < kRememberedProbes && place < 0; ++k) {
        const int at = (first + k) & (PreparedSlices::remembered_capacity - 1);
        if (p.remembered[at].generation != p.remembered_generation)
            place = at;
    }
    if (place < 0) {
        place = (first + p.remembered_next) & (PreparedSlices::remembered_capacity - 1);
        p.remembered_next = (p.remembered_next + 1) % kRememberedProbes;
    }
    p.remembered[place] = {lane.lambda,
                           lane.F_start,
                           tolerance,
                           damping,
                           m_alpha_floor,
                           lane.outcome.F,
                           max_iterations,
                           static_cast<int>(scheme),
                           static_cast<int>(lane.mode),
                           static_cast<int>(lane.outcome.kind),
                           p.remembered_generation};
    p.remembered_tag[place] = remembered_tag(hash, p.remembered_generation);
    ++p.remembered_count;
}

// A new preparation of the set leaves remembered_count at 0: what the table holds is then another set's, and so is
// what a chain has done.
// Generations are numbered across all sets, so that no two sets (one prepared where another was) share one.
std::atomic<std::uint64_t> last_generation{0};

void begin_generation(const PreparedSlices &p) {
    if (p.remembered_count == 0) {
        p.remembered_generation = last_generation.fetch_add(1, std::memory_order_relaxed) + 1;
        p.remembered_count = 1;
    }
}

// The settings of an iteration as the remembered table keeps them, without its equation, lambda and start.
Remembered settings_of(const PreparedSlices &p, double tolerance, int max_iterations, double damping,
                       IntersliceScheme scheme, double m_alpha_floor) {
    return {0.0,
            0.0,
            tolerance,
            damping,
            m_alpha_floor,
            0.0,
            max_iterations,
            static_cast<int>(scheme),
            0,
            0,
            p.remembered_generation};
}

bool same_settings(const Remembered &a, const Remembered &b) {
    return a.generation == b.generation && a.tolerance == b.tolerance && a.damping == b.damping &&
           a.m_alpha_floor == b.m_alpha_floor && a.max_iterations == b.max_iterations && a.scheme == b.scheme;
}

// The same equation at the same lambda from the same start: with the same settings, the same iterates.
bool same_start(const DampedLane &a, const DampedLane &b) {
    return a.mode == b.mode && a.lambda == b.lambda && a.F_start == b.F_start;
}

// The chain lanes of the last call on this thread that had a chain, kept so that the next call with a chain from
// the same start on the same set (in the same generation, with the same settings) goes on from where they stopped,
// as far as the two chains' lambdas agree.
struct ChainProgress {
    static constexpr int most_lambdas = 64;
    const PreparedSlices *set = nullptr;
    Remembered settings{}; // the start, the settings and the generation
    int count = 0;
    double lambdas[most_lambdas];
    DampedLane lanes[2];

    bool serves(const PreparedSlices &p, const Remembered &s) const { return set == &p && same_settings(settings, s); }

    // The lanes for `chain`: those of the last chain where they are still on its way, new ones elsewhere.
    DampedLane *take_up(const PreparedSlices &p, const DampedChain &chain, const Remembered &s) {
        const bool same_start = serves(p, s) && settings.F_start == s.F_start;
        // How far the two chains' lambdas agree, as far as a lane on the way needs: once for both lanes.
        int needed = 0;
        for (int k = 0; k < 2 && same_start; ++k)
            if (lanes[k].chain_link >= 0 && lanes[k].chain_link < chain.count)
                needed = std::max(needed, lanes[k].chain_link + 1);
        const int agree =
            static_cast<int>(std::mismatch(chain.lambdas, chain.lambdas + needed, lambdas).first - chain.lambdas);
        for (int k = 0; k < 2; ++k) {
            DampedLane &lane = lanes[k];
            const int link = lane.chain_link;
            const bool on_the_way = same_start && link >= 0 && link < chain.count && link + 1 <= agree;
            if (!on_the_way) {
                lane.mode = k == 0 ? Mode::moment : Mode::force;
                lane.restart(chain.lambdas[0], chain.F_start);
                lane.chain_link = 0;
            }
        }
        set = &p;
        settings = s;
        count = chain.count;
        // The lambdas that agree are kept (they are only ever compared).
        std::copy(chain.lambdas + agree, chain.lambdas + chain.count, lambdas + agree);
        return lanes;
    }
};
thread_local ChainProgress chain_progress;

// The evaluations of the last list of ones wanted later (DampedChain::ahead) on this thread: its entries, the
// first not begun, and the lanes begun and not done, kept from call to call so that a lane goes on where it
// stopped, at the next call that lists it or in the call that asks for it itself.
struct AheadProgress {
    static constexpr int most_entries = 32;
    static constexpr int most_lanes = 8;
    const PreparedSlices *set = nullptr;
    Remembered settings{};
    DampedStarts entries[most_entries];
    int entry_count = 0;
    int next = 0;
    // The lanes stay where they are in the pool (a lane is large) and are ordered by their places: the first
    // lane_count places are the lanes begun, in the order they were begun, the rest free.
    DampedLane pool[most_lanes];
    int place[most_lanes] = {0, 1, 2, 3, 4, 5, 6, 7};
    int lane_count = 0;
    static_assert(most_lanes == 8, "a place for every lane of the pool");

    DampedLane &lane(int k) { return pool[place[k]]; }

    // Keeps the lanes begun for which `keep` holds, in their order; the others' places become free.
    template <class Keep> void keep_where(Keep keep) {
        int dropped[most_lanes];
        int dropped_count = 0;
        int kept = 0;
        for (int k = 0; k < lane_count; ++k) {
            const int at = place[k];
            if (keep(pool[at]))
                place[kept++] = at;
            else
                dropped[dropped_count++] = at;
        }
        std::copy(dropped, dropped + dropped_count, place + kept);
        lane_count = kept;
    }

    bool serves(const PreparedSlices &p, const Remembered &s) const { return set == &p && same_settings(settings, s); }

    static bool asks_for(const DampedStarts &entry, const DampedLane &lane) {
        return entry.lambda == lane.lambda &&
               (lane.mode == Mode::moment ? entry.F_moment : entry.F_force) == lane.F_start;
    }

    // A new list keeps the lanes begun that it also asks for, and begins its entries from the first.
    void take_up(const PreparedSlices &p, const DampedStarts *starts, int count, const Remembered &s) {
        count = std::min(count, most_entries);
        const auto same_entry = [](const DampedStarts &a, const DampedStarts &b) {
            return a.lambda == b.lambda && a.F_moment == b.F_moment && a.F_force == b.F_force;
        };
        if (serves(p, s) && count == entry_count && std::equal(starts, starts + count, entries, same_entry))
            return;
        if (!serves(p, s))
            lane_count = 0;
        keep_where([&](const DampedLane &l) {
            return std::any_of(starts, starts + count, [&](const DampedStarts &e) { return asks_for(e, l); });
        });
        set = &p;
        settings = s;
        std::copy(starts, starts + count, entries);
        entry_count = count;
        next = 0;
    }

    // Begins the lanes of the next entry that has one neither begun, nor remembered, nor among `own`; false when
    // no entry is left or there is no room for its lanes.
    bool begin_next(const PreparedSlices &p, const DampedLane *const *own, int own_count, double tolerance,
                    int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor) {
        while (next < entry_count && lane_count + 2 <= most_lanes) {
            const DampedStarts &entry = entries[next++];
            const int before = lane_count;
            // Both hashes at once: each is a long chain of dependent operations.
            const std::uint64_t hashes[2] = {key_hash(Mode::moment, entry.lambda, entry.F_moment),
                                             key_hash(Mode::force, entry.lambda, entry.F_force)};
            for (const Mode mode : {Mode::moment, Mode::force}) {
                const double start = mode == Mode::moment ? entry.F_moment : entry.F_force;
                // A lane is set up only for a start neither remembered, nor among `own`, nor begun: a lane is
                // large. Most starts skipped are remembered, so the table is asked first.
                const std::uint64_t hash = hashes[mode == Mode::moment ? 0 : 1];
                DampedOutcome outcome;
                if (recall_hashed(p, hash, mode, entry.lambda, start, tolerance, max_iterations, damping, scheme,
                                  m_alpha_floor, outcome))
                    continue;
                // The lambda first: the lanes of one lambda come in twos, so it rules out most of them.
                const auto same = [&](const DampedLane *other) {
                    return other->lambda == entry.lambda && other->mode == mode && other->F_start == start;
                };
                if (std::any_of(own, own + own_count, same) ||
                    std::any_of(place, place + lane_count, [&](int at) { return same(&pool[at]); }))
                    continue;
                DampedLane &lane = this->lane(lane_count);
                lane.mode = mode;
                lane.restart(entry.lambda, start);
                lane.chain_link = -1;
                lane.hash = hash;
                lane.hashed = true;
                ++lane_count;
            }
            if (lane_count > before)
                return true;
        }
        return false;
    }

    void drop_done() {
        keep_where([](const DampedLane &l) { return !l.done; });
    }
};
thread_local AheadProgress ahead_progress;

// Where a lane that is to run was begun ahead, in a chain or in the list of evaluations wanted later, and has
// not finished: the lane goes on from that state, the same iterates as starting it again. The chain's lane stays
// where it is, to find the outcome remembered; the list's leaves it. `handed` tells which chain lane was taken.
bool take_begun(DampedLane &lane, bool chain_serves, bool ahead_serves, bool handed[2]) {
    if (chain_serves) {
        for (int k = 0; k < 2; ++k) {
            const DampedLane &begun = chain_progress.lanes[k];
            if (begun.chain_link >= 0 && !begun.done && same_start(begun, lane)) {
                lane = begun;
                lane.chain_link = -1;
                handed[k] = true;
                return true;
            }
        }
    }
    if (ahead_serves) {
        AheadProgress &ahead = ahead_progress;
        for (int k = 0; k < ahead.lane_count; ++k) {
            DampedLane &begun = ahead.lane(k);
            if (!begun.done && same_start(begun, lane)) {
                lane = begun;
                lane.chain_link = -1;
                // Its place goes to the end, free; the others keep their order.
                std::rotate(ahead.place + k, ahead.place + k + 1, ahead.place + ahead.lane_count);
                --ahead.lane_count;
                return true;
            }
        }
    }
    return false;
}

// Moves a chain lane that has its outcome on to its next lambda, from that outcome, where the layered solver would
// take the outcome as it stands (as a walk then seeds its next point with it); the outcomes met on the way are
// remembered, and ones remembered before are taken as they are. A chain that cannot go on stays done.
void advance_chain(const PreparedSlices &p, DampedLane &lane, const DampedChain &chain, double tolerance,
                   int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor) {
    while (lane.done && lane.chain_link + 1 < chain.count) {
        const double F = lane.outcome.F;
        const double ratio = F / lane.F_start;
        // finish_layered's own test of a damped outcome.
        if (lane.outcome.kind != DampedOutcome::value ||
            !(F > 0.0 && std::isfinite(F) && ratio > 1.0 / 3.0 && ratio < 3.0))
            return;
        lane.restart(chain.lambdas[++lane.chain_link], F);
        recall(p, lane, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    }
}

// The sums of `count` (at most kPassMost) lanes' evaluations in one call of the wide passes; false where there are
// none for the scheme or the floor.
bool sides_of_lanes(const PreparedSlices &p, int count, const double *F, const double *lambda, const Mode *mode,
                    IntersliceScheme scheme, double m_alpha_floor, Sides *sides, PassStatus *status, PassSteps *steps) {
#if defined(__GNUC__)
    return sides_in_pass(p, count, F, lambda, mode, scheme, m_alpha_floor, sides, status, steps);
#else
    (void)p, (void)count, (void)F, (void)lambda, (void)mode, (void)scheme, (void)m_alpha_floor, (void)sides,
        (void)status, (void)steps;
    return false;
#endif
}

// Who a lane of a round is: one of the call's own, a chain's, or one wanted later.
enum class Rider { own, chain, ahead };

// Runs the lanes (at most kMostLanes, each its own equation, lambda and start) to their outcomes. With the wide
// registers every unfinished lane takes one lane of a register, eight to a call of the passes; a pass costs about
// the same however many of its lanes are used, so the chain lanes, where given, and then the evaluations wanted
// later fill the room the lanes leave in a round's passes, and go on from round to round while the lanes run.
// Elsewhere the lanes are evaluated two to a register, a moment equation with a force equation where there are
// both, and two registers to a pass where there are four, and nothing rides along.
void run_lanes(const PreparedSlices &p, DampedLane *lanes, int count, double tolerance, int max_iterations,
               double damping, IntersliceScheme scheme, double m_alpha_floor, DampedLane *chain_lanes = nullptr,
               int chain_count = 0, const DampedChain *chain = nullptr, AheadProgress *ahead = nullptr) {
    begin_generation(p);
    const Remembered settings = settings_of(p, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    bool recalled[kMostLanes];
    bool handed[2] = {false, false};
    bool served = false; // whether the progress kept serves this call, once asked
    bool chain_serves = false;
    bool ahead_serves = false;
    for (int l = 0; l < count; ++l) {
        recalled[l] = recall(p, lanes[l], tolerance, max_iterations, damping, scheme, m_alpha_floor);
        if (!recalled[l]) {
            if (!served) {
                chain_serves = chain_progress.serves(p, settings);
                ahead_serves = ahead_progress.serves(p, settings);
                served = true;
            }
            take_begun(lanes[l], chain_serves, ahead_serves, handed);
        }
    }
    // The new list takes up the progress only once the lanes have taken theirs: a lane begun for the last list
    // that this call asks for itself goes on rather than being dropped and run again.
    if (ahead)
        ahead->take_up(p, chain->ahead, chain->ahead_count, settings);
    const int width = equilibrium_pass_width();
    // Lanes only ride in the wide passes: alone or in the baseline registers each lane costs its own time.
    const bool wide = width >= 4 && m_alpha_floor == 0.0;
    const bool chains_ride = chain && wide;
    for (int c = 0; c < chain_count && chains_ride; ++c) {
        if (!chain_lanes[c].done)
            recall(p, chain_lanes[c], tolerance, max_iterations, damping, scheme, m_alpha_floor);
        advance_chain(p, chain_lanes[c], *chain, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    }
    // A pass's sums, kept per thread: every pass writes those it reads, and zeroing them at each call costs
    // more than a round's bookkeeping.
    thread_local Sides pass_sides[kPassMost];
    Sides *const sides = pass_sides;
    PassStatus status[kPassMost];
    PassSteps steps;
    steps.damping = damping;
    steps.tolerance = tolerance;
    // A round's lanes in their order: the last round's again where none of them finished and no new lane of the
    // list wanted later joined it, which builds the same order.
    DampedLane *order[kMostLanes];
    Rider rider[kMostLanes];
    int ordered = 0;
    bool reorder = true;
    for (;;) {
        if (reorder) {
            DampedLane *moments[kMostLanes];
            DampedLane *forces[kMostLanes];
            int moment_count = 0;
            int force_count = 0;
            for (int l = 0; l < count; ++l) {
                if (lanes[l].done)
                    continue;
                if (lanes[l].mode == Mode::moment)
                    moments[moment_count++] = &lanes[l];
                else
                    forces[force_count++] = &lanes[l];
            }
            if (moment_count + force_count == 0)
                break;
            // Couples: a moment lane with a force lane while there are both, then alike lanes; one may be left
            // over.
            ordered = 0;
            int m = 0;
            int f = 0;
            for (; m < moment_count && f < force_count; ++m, ++f) {
                order[ordered++] = moments[m];
                order[ordered++] = forces[f];
            }
            for (; m < moment_count; ++m)
                order[ordered++] = moments[m];
            for (; f < force_count; ++f)
                order[ordered++] = forces[f];
            std::fill(rider, rider + ordered, Rider::own);
            reorder = false;
            if (wide) {
                const int own = ordered;
                const int room = std::min((own + width - 1) / width * width, kMostLanes) - own;
                for (int c = 0; c < chain_count && chains_ride && ordered - own < room; ++c) {
                    if (!chain_lanes[c].done && !handed[c]) {
                        rider[ordered] = Rider::chain;
                        order[ordered++] = &chain_lanes[c];
                    }
                }
                // A list that began no new lane begins none the next round either, where nothing else changed.
                int riding = 0;
                for (; ahead && ordered - own < room; ++riding) {
                    if (riding >= ahead->lane_count) {
                        if (!ahead->begin_next(p, order, own, tolerance, max_iterations, damping, scheme,
                                               m_alpha_floor))
                            break;
                        reorder = true;
                    }
                    rider[ordered] = Rider::ahead;
                    order[ordered++] = &ahead->lane(riding);
                }
                // Where the room leaves lanes begun waiting, they ride first the next round: the lanes wanted
                // later then go on side by side, and the last of them is done sooner.
                if (ahead && riding > 0 && riding < ahead->lane_count) {
                    std::rotate(ahead->place, ahead->place + riding, ahead->place + ahead->lane_count);
                    reorder = true;
                }
            }
        }
        // Each pass's lanes take their sums as soon as it is done: no lane's iteration depends on another's.
        bool chains = true;      // false once the scheme or the floor turns out to have no such pass
        bool ahead_done = false; // whether a lane of the list wanted later finished in the round
        int next = 0;
        DampedLane *model_due[kMostLanes + 2];
        int due_count = 0;
        while (next < ordered) {
            int evaluated = 0;
            steps.made = false;
            if (chains && wide) {
                const int taken = std::min(ordered - next, kPassMost);
                double F[kPassMost];
                double lambda[kPassMost];
                Mode mode[kPassMost];
                for (int k = 0; k < taken; ++k) {
                    F[k] = order[next + k]->point();
                    lambda[k] = order[next + k]->lambda;
                    mode[k] = order[next + k]->mode;
                }
                chains = sides_of_lanes(p, taken, F, lambda, mode, scheme, m_alpha_floor, sides, status, &steps);
                if (chains)
                    evaluated = taken;
            } else if (chains && next + 1 < ordered) {
                const int couples = std::min((ordered - next) / 2, kPassMost / 2);
                double F[kPassMost];
                double lambda[kPassMost];
                PairWeights weights[kPassMost / 2];
                for (int k = 0; k < 2 * couples; ++k) {
                    F[k] = order[next + k]->point();
                    lambda[k] = order[next + k]->lambda;
                }
                for (int c = 0; c < couples; ++c)
                    weights[c] = pair_weights(p, order[next + 2 * c]->mode, order[next + 2 * c + 1]->mode);
                chains = sides_in_couples(p, couples, F, lambda, weights, scheme, m_alpha_floor, sides, status);
                if (chains)
                    evaluated = 2 * couples;
            }
            if (evaluated == 0) {
                evaluated = 1;
                evaluate_lane(p, *order[next], scheme, m_alpha_floor, sides[0], status[0]);
            }
            for (int k = 0; k < evaluated; ++k) {
                DampedLane &lane = *order[next + k];
                bool due;
                if (status[k] == PassStatus::needs_recursion || !steps.made) {
                    if (status[k] == PassStatus::needs_recursion)
                        evaluate_lane(p, lane, scheme, m_alpha_floor, sides[k], status[k]);
                    due = lane.take(sides[k], status[k], tolerance, max_iterations, damping);
                } else {
                    due = lane.take(status[k], max_iterations, steps, k);
                }
                if (due)
                    model_due[due_count++] = &lane;
                reorder |= lane.done;
                if (lane.done && rider[next + k] != Rider::own) {
                    ahead_done |= rider[next + k] == Rider::ahead;
                    remember(p, lane, tolerance, max_iterations, damping, scheme, m_alpha_floor);
                    if (rider[next + k] == Rider::chain)
                        advance_chain(p, lane, *chain, tolerance, max_iterations, damping, scheme, m_alpha_floor);
                }
            }
            next += evaluated;
        }
        // The tail models of the round's lanes, after all its passes: a lane's next point is not wanted before.
        if (due_count > 0)
            try_models(p, model_due, due_count, tolerance, max_iterations, damping, m_alpha_floor);
        // Only the round's takes finish the list's lanes.
        if (ahead_done)
            ahead->drop_done();
    }
    for (int l = 0; l < count; ++l)
        if (!recalled[l])
            remember(p, lanes[l], tolerance, max_iterations, damping, scheme, m_alpha_floor);
}

} // namespace

[[noreturn]] void throw_outcome(DampedOutcome::Kind kind) {
    if (kind == DampedOutcome::m_alpha_near_zero)
        throw_m_alpha_near_zero();
    if (kind == DampedOutcome::degenerate)
        throw_degenerate();
    throw ComputationFailure("damped fixed-point did not converge");
}

DampedOutcome damped_outcome(const PreparedSlices &p, double lambda, Mode mode, double F_start, double tolerance,
                             int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor) {
    DampedOutcome moment;
    DampedOutcome force;
    DampedOutcome &outcome = mode == Mode::moment ? moment : force;
    if (scheme == IntersliceScheme::SeededFarShear) {
        // The seeded scheme's shears carry from one iterate to the next: the plain iteration.
        outcome = plain_damped(p, lambda, mode, F_start, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    } else if (max_iterations <= 0) {
        outcome.kind = DampedOutcome::no_convergence;
    } else {
        DampedLane lane;
        lane.mode = mode;
        lane.lambda = lambda;
        lane.F_start = lane.F = F_start;
        run_lanes(p, &lane, 1, tolerance, max_iterations, damping, scheme, m_alpha_floor);
        outcome = lane.outcome;
    }
    return outcome;
}

bool damped_tail_model_in_use() {
    return tail_model_on.load(std::memory_order_relaxed);
}

void use_damped_tail_model(bool on) {
    tail_model_on.store(on, std::memory_order_relaxed);
}

double solve_F_damped(const PreparedSlices &p, double lambda, Mode mode, double F_start, double tolerance,
                      int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor) {
    const DampedOutcome outcome =
        damped_outcome(p, lambda, mode, F_start, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    if (outcome.kind != DampedOutcome::value)
        throw_outcome(outcome.kind);
    return outcome.F;
}

namespace {

// The chain's lanes, where it has one and it is not too long to keep.
DampedLane *chain_lanes_for(const PreparedSlices &p, const DampedChain *chain, double tolerance, int max_iterations,
                            double damping, IntersliceScheme scheme, double m_alpha_floor) {
    if (!chain || chain->count <= 0 || chain->count > ChainProgress::most_lambdas)
        return nullptr;
    begin_generation(p);
    Remembered settings = settings_of(p, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    settings.F_start = chain->F_start;
    return chain_progress.take_up(p, *chain, settings);
}

// The progress of the chain's list of evaluations wanted later, where it has one (run_lanes has the list take
// it up).
AheadProgress *ahead_lanes_for(const DampedChain *chain) {
    return chain && chain->ahead_count > 0 ? &ahead_progress : nullptr;
}

} // namespace

void damped_both(const PreparedSlices &p, double lambda, double F_moment, double F_force, double tolerance,
                 int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor,
                 DampedOutcome &moment, DampedOutcome &force, const DampedChain *chain) {
    if (scheme == IntersliceScheme::SeededFarShear) {
        moment =
            plain_damped(p, lambda, Mode::moment, F_moment, tolerance, max_iterations, damping, scheme, m_alpha_floor);
        force =
            plain_damped(p, lambda, Mode::force, F_force, tolerance, max_iterations, damping, scheme, m_alpha_floor);
        return;
    }
    moment = DampedOutcome{};
    force = DampedOutcome{};
    if (max_iterations <= 0) {
        moment.kind = force.kind = DampedOutcome::no_convergence;
        return;
    }
    // Both hashes at once, each a long chain of dependent operations; the lanes keep them for run_lanes.
    const std::uint64_t moment_hash = key_hash(Mode::moment, lambda, F_moment);
    const std::uint64_t force_hash = key_hash(Mode::force, lambda, F_force);
    // Most calls without a chain find both outcomes remembered (the walks and the verification ask again for
    // what went along before): they take them as run_lanes would, without setting up lanes.
    if (!chain) {
        begin_generation(p);
        if (recall_hashed(p, moment_hash, Mode::moment, lambda, F_moment, tolerance, max_iterations, damping, scheme,
                          m_alpha_floor, moment) &&
            recall_hashed(p, force_hash, Mode::force, lambda, F_force, tolerance, max_iterations, damping, scheme,
                          m_alpha_floor, force))
            return;
        moment = DampedOutcome{};
        force = DampedOutcome{};
    }
    DampedLane lanes[2];
    lanes[0].mode = Mode::moment;
    lanes[1].mode = Mode::force;
    lanes[0].lambda = lanes[1].lambda = lambda;
    lanes[0].F_start = lanes[0].F = F_moment;
    lanes[1].F_start = lanes[1].F = F_force;
    lanes[0].hash = moment_hash;
    lanes[1].hash = force_hash;
    lanes[0].hashed = lanes[1].hashed = true;
    DampedLane *const chain_lanes =
        chain_lanes_for(p, chain, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    AheadProgress *const ahead = ahead_lanes_for(chain);
    run_lanes(p, lanes, 2, tolerance, max_iterations, damping, scheme, m_alpha_floor, chain_lanes, chain_lanes ? 2 : 0,
              chain, ahead);
    moment = lanes[0].outcome;
    force = lanes[1].outcome;
}

void damped_ahead(const PreparedSlices &p, const DampedStarts *starts, int count, double tolerance, int max_iterations,
                  double damping, IntersliceScheme scheme, double m_alpha_floor, const DampedChain *chain) {
    if (scheme == IntersliceScheme::SeededFarShear || max_iterations <= 0)
        return;
    count = std::min(count, kMostLanes / 2);
    DampedLane lanes[kMostLanes];
    int lane_count = 0;
    for (int k = 0; k < count; ++k) {
        const DampedStarts &s = starts[k];
        lanes[lane_count].mode = Mode::moment;
        lanes[lane_count].lambda = s.lambda;
        lanes[lane_count].F_start = lanes[lane_count].F = s.F_moment;
        lanes[lane_count + 1].mode = Mode::force;
        lanes[lane_count + 1].lambda = s.lambda;
        lanes[lane_count + 1].F_start = lanes[lane_count + 1].F = s.F_force;
        lane_count += 2;
    }
    DampedLane *const chain_lanes =
        chain_lanes_for(p, chain, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    AheadProgress *const ahead = ahead_lanes_for(chain);
    run_lanes(p, lanes, lane_count, tolerance, max_iterations, damping, scheme, m_alpha_floor, chain_lanes,
              chain_lanes ? 2 : 0, chain, ahead);
}

double solve_F_damped(const std::vector<Slice> &slices, double lambda, const std::function<double(double)> &f,
                      Mode mode, double kh, double kv, double F_start, double tolerance, int max_iterations,
                      double damping, IntersliceScheme scheme, double m_alpha_floor) {
    return solve_F_damped(prepare_slices(slices, f, kh, kv), lambda, mode, F_start, tolerance, max_iterations, damping,
                          scheme, m_alpha_floor);
}

} // namespace slope_stability
