// F, lambda and refusal of every method on a table of surfaces, recorded once from the solver and kept so
// that work on the solver's speed cannot change a result, a refusal or its sentence.
#include "engine/core_internal.h"
#include "engine/gle_fast.h"
#include "tests/engine/test_recorded_surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace slope_stability;

// Checks the solver against a fixed table of recorded answers and checks that its result does not
// depend on the width of its equilibrium pass. Both solver tests build the same surfaces and run
// every method on them. The first walks the table in step with the results, so the order of
// surfaces, the order of methods and the order of rows must agree. Numbers go through a tolerance
// in which NaN stands for "no value", and sentences are split into words and numbers so that
// wording must match exactly while digits may drift slightly. The width test uses no table: it
// compares bits against a run at width 2.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Being NaN, it makes near() demand that the method reports no lambda at all; a finite lambda on
// such a row fails.
constexpr double kNone = kNaN; // the method has no lambda
// Has to stay outside the range of real refusal codes, because an empty refusal is mapped to it
// before the integers are compared. The table itself holds codes 4 and 5.
constexpr int kNoRefusal = -1;

// One expected result. Rows are filled by position, so reordering these fields silently changes
// the meaning of the table wherever the types still convert, as with fs and lambda.
struct Recorded {
    // Must equal the name given in recorded::surfaces() character for character; it is what shows
    // that row and result still belong together.
    const char *surface;
    // Integer value of the Method enum. The recorded sentences show the order: 0 Ordinary
    // (Fellenius), 1 Bishop, 2 Janbu, 3 Spencer, 4 Morgenstern-Price. Renumbering the enum breaks
    // the match with the table.
    int method;
    double fs;     // NaN: the method gave no factor of safety
    double lambda; // NaN: none
    int refusal;   // the solver's refusal code, or kNoRefusal
    // Empty when the solver gave no sentence. A row can hold a sentence and still have no refusal
    // code, as the circle-only methods do on polylines.
    const char *note;
};

// The refusals of the two circle-only methods on every polyline.
const char *const kFelleniusOnPolyline =
    "The Ordinary (Fellenius) method is only defined for a circular slip surface. "
    "Its factor of safety comes from moment equilibrium alone, so it depends on which point the moments are taken "
    "about, and a non-circular surface has no natural one. Use Morgenstern-Price, Spencer or Janbu, which do not.";
// Neither this sentence nor the one above contains a digit, so both are compared purely as words
// and any change of wording fails.
const char *const kBishopOnPolyline =
    "Bishop's simplified method is only defined for a circular slip surface. Its factor of safety comes from moment "
    "equilibrium alone, so it depends on which point the moments are taken about, and a non-circular surface has no "
    "natural one. Use Morgenstern-Price, Spencer or Janbu, which do not.";

// clang-format off
const Recorded kRecorded[] = {
    {"circle dry", 0, 3.019979274434085, kNone, kNoRefusal, ""},
    {"circle dry", 1, 3.2254770993216413, kNone, kNoRefusal, ""},
    {"circle dry", 2, 3.1765486239709606, kNone, kNoRefusal, ""},
    {"circle dry", 3, 3.2238254372198112, 0.19957362174662074, kNoRefusal, ""},
    {"circle dry", 4, 3.2238117360033867, 0.24575018657387135, kNoRefusal, ""},
    {"circle dry 10 slices", 0, 3.0318931191740495, kNone, kNoRefusal, ""},
    {"circle dry 10 slices", 1, 3.2414426589586993, kNone, kNoRefusal, ""},
    {"circle dry 10 slices", 2, 3.1790185817375236, kNone, kNoRefusal, ""},
    {"circle dry 10 slices", 3, 3.2395964086232452, 0.2059491758058114, kNoRefusal, ""},
    {"circle dry 10 slices", 4, 3.2396068301249548, 0.25365887244233254, kNoRefusal, ""},
    {"circle deep dry", 0, 2.3712816757953066, kNone, kNoRefusal, ""},
    {"circle deep dry", 1, 2.5853269427065846, kNone, kNoRefusal, ""},
    {"circle deep dry", 2, 2.5111916886871755, kNone, kNoRefusal, ""},
    {"circle deep dry", 3, 2.5832954385732254, 0.23817293150601976, kNoRefusal, ""},
    {"circle deep dry", 4, 2.5834310468315529, 0.29651896652987586, kNoRefusal, ""},
    {"circle shallow dry", 0, 3.0715078785090775, kNone, kNoRefusal, ""},
    {"circle shallow dry", 1, 3.1208536868215693, kNone, kNoRefusal, ""},
    {"circle shallow dry", 2, 3.1620227261132059, kNone, kNoRefusal, ""},
    {"circle shallow dry", 3, 3.1182226997811799, 0.33742723667454572, kNoRefusal, ""},
    {"circle shallow dry", 4, 3.1178980655636526, 0.39930470532460011, kNoRefusal, ""},
    {"circle water table", 0, 2.6217807553472765, kNone, kNoRefusal, ""},
    {"circle water table", 1, 2.7929844274426832, kNone, kNoRefusal, ""},
    {"circle water table", 2, 2.7610776895799036, kNone, kNoRefusal, ""},
    {"circle water table", 3, 2.7929086862852079, 0.19161641772377999, kNoRefusal, ""},
    {"circle water table", 4, 2.7927564152633444, 0.23577939288699395, kNoRefusal, ""},
    {"circle water and load", 0, 2.5125706054178005, kNone, kNoRefusal, ""},
    {"circle water and load", 1, 2.6762993941048965, kNone, kNoRefusal, ""},
    {"circle water and load", 2, 2.6551935924019632, kNone, kNoRefusal, ""},
    {"circle water and load", 3, 2.6766137667969718, 0.19104188696627855, kNoRefusal, ""},
    {"circle water and load", 4, 2.6764262119957749, 0.23434087393528411, kNoRefusal, ""},
    {"circle ru 0.3", 0, 2.2485865534434701, kNone, kNoRefusal, ""},
    {"circle ru 0.3", 1, 2.3578466262332101, kNone, kNoRefusal, ""},
    {"circle ru 0.3", 2, 2.3208353592783837, kNone, kNoRefusal, ""},
    {"circle ru 0.3", 3, 2.3592280924641287, 0.19570769193713264, kNoRefusal, ""},
    {"circle ru 0.3", 4, 2.3590707634022685, 0.24097844152096504, kNoRefusal, ""},
    {"circle kh 0.1", 0, 1.7788142752412803, kNone, kNoRefusal, ""},
    {"circle kh 0.1", 1, 1.9002241688196049, kNone, kNoRefusal, ""},
    {"circle kh 0.1", 2, 1.8444366305350688, kNone, kNoRefusal, ""},
    {"circle kh 0.1", 3, 1.9062750910637023, 0.33810938492479781, kNoRefusal, ""},
    {"circle kh 0.1", 4, 1.9053989766565123, 0.41806502438569482, kNoRefusal, ""},
    {"circle kh 0.15 kv 0.05", 0, 1.8312247288693959, kNone, kNoRefusal, ""},
    {"circle kh 0.15 kv 0.05", 1, 1.9665247927166063, kNone, kNoRefusal, ""},
    {"circle kh 0.15 kv 0.05", 2, 1.8831110037152325, kNone, kNoRefusal, ""},
    {"circle kh 0.15 kv 0.05", 3, 1.9726430504485946, 0.41312317426524631, kNoRefusal, ""},
    {"circle kh 0.15 kv 0.05", 4, 1.9716954293522002, 0.51302833102380907, kNoRefusal, ""},
    {"circle crack", 0, 2.4764116300293058, kNone, kNoRefusal, ""},
    {"circle crack", 1, 2.664274596356043, kNone, kNoRefusal, ""},
    {"circle crack", 2, 2.5799709408781064, kNone, kNoRefusal, ""},
    {"circle crack", 3, 2.6631436353599574, 0.22874606815074536, kNoRefusal, ""},
    {"circle crack", 4, 2.6637289720585473, 0.29010372967845349, kNoRefusal, ""},
    {"circle anchor", 0, 3.2134751415095737, kNone, kNoRefusal, ""},
    {"circle anchor", 1, 3.5179198566699581, kNone, kNoRefusal, ""},
    {"circle anchor", 2, 2.255484653091004, kNone, kNoRefusal, ""},
    {"circle anchor", 3, 3.5212467594192263, 1.080940107684242, kNoRefusal, ""},
    {"circle anchor", 4, 3.5099664630423231, 1.4045654296875001, kNoRefusal, ""},
    {"circle pile", 0, 2.7895543031261698, kNone, kNoRefusal, ""},
    {"circle pile", 1, 2.9673946876921553, kNone, kNoRefusal, ""},
    {"circle pile", 2, 2.5580141494568216, kNone, kNoRefusal, ""},
    {"circle pile", 3, 2.9678839377955173, 0.49081933459301152, kNoRefusal, ""},
    {"circle pile", 4, 2.9664445239296078, 0.60715315092395861, kNoRefusal, ""},
    {"polyline dry", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline dry", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline dry", 2, 2.0219699430900904, kNone, kNoRefusal, ""},
    {"polyline dry", 3, 2.0005540920187581, 0.30455989688850593, kNoRefusal, ""},
    {"polyline dry", 4, 2.0028539890484316, 0.35528383201215241, kNoRefusal, ""},
    {"polyline water table", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline water table", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline water table", 2, 1.8854815637289768, kNone, kNoRefusal, ""},
    {"polyline water table", 3, 1.8591233951501611, 0.30483906300431379, kNoRefusal, ""},
    {"polyline water table", 4, 1.8609529905890061, 0.35443584397537903, kNoRefusal, ""},
    {"polyline load kh", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline load kh", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline load kh", 2, 1.4196854154588305, kNone, kNoRefusal, ""},
    {"polyline load kh", 3, 1.4110392977670878, 0.47354858725497473, kNoRefusal, ""},
    {"polyline load kh", 4, 1.4135629061267361, 0.56240118744285483, kNoRefusal, ""},
    {"polyline ru 0.25", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline ru 0.25", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline ru 0.25", 2, 1.8232786072742515, kNone, kNoRefusal, ""},
    {"polyline ru 0.25", 3, 1.8843171619287009, 0.2564654346178713, kNoRefusal, ""},
    {"polyline ru 0.25", 4, 1.8507247528941875, 0.33358461694021213, kNoRefusal, ""},
    {"polyline deep water", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline deep water", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline deep water", 2, 1.8616326642276297, kNone, kNoRefusal, ""},
    {"polyline deep water", 3, 1.9064161453226871, 0.25723669900921087, kNoRefusal, ""},
    {"polyline deep water", 4, 1.8765290388552578, 0.3377561407695619, kNoRefusal, ""},
    {"polyline crack", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline crack", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline crack", 2, 1.779991390903281, kNone, kNoRefusal, ""},
    {"polyline crack", 3, 1.7716167955322299, 0.38962892711351294, kNoRefusal, ""},
    {"polyline crack", 4, 1.7783801390316452, 0.48450705172975189, kNoRefusal, ""},
    {"polyline anchor", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline anchor", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline anchor", 2, 1.526784752177873, kNone, kNoRefusal, ""},
    {"polyline anchor", 3, 2.1112541563804639, 1.2589111328125, kNoRefusal, ""},
    {"polyline anchor", 4, 1.911450874836087, 1.6527587890625002, kNoRefusal, ""},
    {"polyline pile", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline pile", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline pile", 2, 1.8423686866084905, kNone, kNoRefusal, ""},
    {"polyline pile", 3, 2.0180003429412325, 1.2012223853026769, kNoRefusal, ""},
    {"polyline pile", 4, 2.0258233608161955, 1.4113281250000003, kNoRefusal, ""},
    {"circle kh 0.6", 0, 0.67024526288568287, kNone, kNoRefusal, ""},
    {"circle kh 0.6", 1, 0.74257984773263819, kNone, kNoRefusal, ""},
    {"circle kh 0.6", 2, 0.69175840814757705, kNone, kNoRefusal, ""},
    {"circle kh 0.6", 3, 0.79288857584457473, 0.55068528607105804, kNoRefusal, ""},
    {"circle kh 0.6", 4, 0.78423168350690986, 0.78025297754918854, kNoRefusal, ""},
    {"polyline kh 0.8", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline kh 0.8", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline kh 0.8", 2, 0.42234959948186729, kNone, kNoRefusal, ""},
    {"polyline kh 0.8", 3, 0.50436792981913559, 0.46250000000000002, kNoRefusal, ""},
    {"polyline kh 0.8", 4, 0.47213791661477655, 0.64023437500000002, kNoRefusal, ""},
    {"circle ru 1.5", 0, kNaN, kNone, 5, "resistance <= 0: the Ordinary (Fellenius) method at lambda = 0 has a driving sum of 572.2 against a resisting sum of -478.922; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"circle ru 1.5", 1, kNaN, kNone, 5, "resistance <= 0: Bishop's simplified method at lambda = 0 has a driving sum of 14305 against a resisting sum of -13325.2; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"circle ru 1.5", 2, kNaN, kNone, 4, "net driving <= 0: the pore water under this surface bears more than the whole weight on it (its effective weight is -1465.21 kN/m), so the soil would rise off the slip surface rather than slide down it, and Janbu's simplified method finds no factor of safety for it."},
    {"circle ru 1.5", 3, kNaN, kNone, 4, "net driving <= 0: the pore water under this surface bears more than the whole weight on it (its effective weight is -1465.21 kN/m), so the soil would rise off the slip surface rather than slide down it, and Spencer's method finds no factor of safety for it."},
    {"circle ru 1.5", 4, kNaN, kNone, 4, "net driving <= 0: the pore water under this surface bears more than the whole weight on it (its effective weight is -1465.21 kN/m), so the soil would rise off the slip surface rather than slide down it, and the Morgenstern-Price method finds no factor of safety for it."},
    {"circle no strength", 0, kNaN, kNone, 5, "resistance <= 0: the Ordinary (Fellenius) method at lambda = 0 has a driving sum of 572.2 against a resisting sum of 0; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"circle no strength", 1, kNaN, kNone, 5, "resistance <= 0: Bishop's simplified method at lambda = 0 has a driving sum of 14305 against a resisting sum of 0; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"circle no strength", 2, kNaN, kNone, 5, "resistance <= 0: the force equation (Janbu) at lambda = 0 has a driving sum of 662.163 against a resisting sum of 0; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"circle no strength", 3, kNaN, kNone, 5, "resistance <= 0: the moment equation at lambda = 0 has a driving sum of 14305 against a resisting sum of 0; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"circle no strength", 4, kNaN, kNone, 5, "resistance <= 0: the moment equation at lambda = 0 has a driving sum of 14305 against a resisting sum of 0; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"polyline uphill kh", 0, kNaN, kNone, kNoRefusal, kFelleniusOnPolyline},
    {"polyline uphill kh", 1, kNaN, kNone, kNoRefusal, kBishopOnPolyline},
    {"polyline uphill kh", 2, kNaN, kNone, 4, "net driving <= 0: the force equation (Janbu) at lambda = 0 has a driving sum of -1964.46 against a resisting sum of 0.000190265; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"polyline uphill kh", 3, kNaN, kNone, 4, "net driving <= 0: the moment equation at lambda = 0 has a driving sum of -35619.9 against a resisting sum of 0.0126365; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
    {"polyline uphill kh", 4, kNaN, kNone, 4, "net driving <= 0: the moment equation at lambda = 0 has a driving sum of -35619.9 against a resisting sum of 0.0126365; this surface is not a sliding mechanism, and no factor of safety of it means anything."},
};
// clang-format on

// The F solver stops within 1e-6 (relative above 1); lambda is bracketed to the lambda tolerance.
constexpr double kFsTolerance = 1e-6;
// Ten times looser than the tolerance on F. It goes through near() as well, so it is absolute up
// to 1 and relative beyond: a lambda of 0.2 may move by 1e-5, one of 1.65 by 1.65e-5.
constexpr double kLambdaTolerance = 1e-5;

// Compares a recorded value with a fresh one, absolutely up to a magnitude of 1 and relatively
// above it. With a tolerance of 1e-6, an F of 3.22 may differ by 3.22e-6 and an F of 0.67 by 1e-6.
bool near(double expected, double actual, double tolerance) {
    // NaN never compares equal to itself, so the "no value" rows need their own branch; without it
    // each of them would fail.
    if (std::isnan(expected))
        return std::isnan(actual);
    // If only the fresh value is NaN, the difference is NaN and the comparison is false, so a
    // method that loses its factor of safety is caught here.
    return std::fabs(expected - actual) <= tolerance * std::max(1.0, std::fabs(expected));
}

// A sentence with its numbers taken out (each becomes '#'), and the numbers in order with the size of the last
// digit each is printed with.
struct Sentence {
    // Text with each number replaced by one '#', so the position of the numbers within the wording
    // is still compared.
    std::string words;
    // Runs parallel to last_digits: entry k of both describes the k-th '#' in words.
    std::vector<double> numbers;
    std::vector<double> last_digits;
};

// Walks the matches from left to right, copying the text between them and collecting each number
// with the weight of its last printed digit. "sum of 572.2 against -478.922" becomes "sum of #
// against #", numbers 572.2 and -478.922, last digits 0.1 and 0.001. A printed "nan" or "inf" has
// no digits, so it stays in the words and must match literally.
Sentence read_sentence(const std::string &text) {
    // Group 3 holds the digits after the point and group 5 the signed exponent; the code below
    // relies on these indices. The sign belongs to the number, so a flipped sign shows up as a
    // changed value and not as a changed word. Static, so the pattern is compiled only once.
    static const std::regex number(R"([-+]?(\d+)(\.(\d*))?([eE]([-+]?\d+))?)");
    Sentence sentence;
    std::size_t from = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        const std::smatch &m = *it;
        // Match positions count from the start of the whole text, not from the previous match,
        // hence the subtraction of from to get the length of the gap.
        sentence.words += text.substr(from, static_cast<std::size_t>(m.position(0)) - from) + "#";
        from = static_cast<std::size_t>(m.position(0) + m.length(0));
        sentence.numbers.push_back(std::stod(m.str(0)));
        // An unmatched group has length 0, so an integer such as 14305 gets no decimals and a last
        // digit worth 1.
        const int decimals = static_cast<int>(m.length(3));
        // The check on matched is needed because std::stoi throws on the empty string that an
        // absent exponent would give.
        const int exponent = m[5].matched ? std::stoi(m.str(5)) : 0;
        // For "2.86103e-09" there are 5 decimals and an exponent of -9, so one unit of the last
        // digit is 10^-14.
        sentence.last_digits.push_back(std::pow(10.0, exponent - decimals));
    }
    // Keeps the wording after the last number; for a sentence without numbers, from is still 0 and
    // this copies all of it.
    sentence.words += text.substr(from);
    return sentence;
}

// The same sentence, its numbers the recorded ones to within the solver's tolerance or one unit of the last digit
// they are printed with (a value a hair from a rounding boundary prints either way).
::testing::AssertionResult same_sentence(const std::string &want, const std::string &got) {
    const Sentence w = read_sentence(want);
    const Sentence g = read_sentence(got);
    // Equal counts also keep the loop below inside g.numbers, which is indexed by the size of
    // w.numbers.
    if (g.words != w.words || g.numbers.size() != w.numbers.size())
        return ::testing::AssertionFailure() << "sentence\n  " << got << "\nrecorded\n  " << want;
    for (std::size_t k = 0; k < w.numbers.size(); ++k) {
        // The larger allowance wins. For 14305 the solver's share is about 0.0143 and the printed
        // digit 1, so 1 is allowed; for 0.000190265 the digit is worth only 1e-9 and the floor of
        // 1e-6 applies.
        const double allowed = std::max(kFsTolerance * std::max(1.0, std::fabs(w.numbers[k])), w.last_digits[k]);
        // The factor just above 1 absorbs binary rounding: 1.62 - 1.61 need not come out as
        // exactly 0.01, and a difference of exactly one printed unit has to pass.
        if (!(std::fabs(g.numbers[k] - w.numbers[k]) <= allowed * (1.0 + 1e-9)))
            return ::testing::AssertionFailure() << "number " << k + 1 << " of\n  " << got << "\nrecorded\n  " << want;
    }
    return ::testing::AssertionSuccess();
}

// Tests the comparison itself, since a helper that accepted too much would let the table test pass
// on changed results.
TEST(RecordedResults, SentencesCompareTheirNumbersToTheirPrintedDigits) {
    // The percentage moves by one unit of its last digit, 0.01, which is the most allowed. The gap
    // moves by 1e-14, far below the 1e-6 floor.
    EXPECT_TRUE(same_sentence("a gap of 2.86103e-09 (1.61% of it) at lambda -0.975.",
                              "a gap of 2.86104e-09 (1.62% of it) at lambda -0.975."));
    EXPECT_TRUE(same_sentence("a driving sum of 14305 against -13325.2", "a driving sum of 14305 against -13325.2"));
    // A different word, a number moved beyond its digits or a missing number is a different sentence.
    EXPECT_FALSE(same_sentence("a gap of 0.5", "a rift of 0.5"));
    // The second number is off by 1e-4 where its last digit allows 1e-5; the first one matches, so
    // this also shows that the loop goes past it.
    EXPECT_FALSE(same_sentence("Fm 1.76391 and Ff 1.79252", "Fm 1.76391 and Ff 1.79262"));
    EXPECT_FALSE(same_sentence("at lambda -0.975", "at lambda -0.95"));
    // An integer may move by 1, and this one moves by 2.
    EXPECT_FALSE(same_sentence("a sum of 14305", "a sum of 14307"));
    // Fails on the words already: "sums # and #" against "sums #".
    EXPECT_FALSE(same_sentence("sums 14305 and 2", "sums 14305"));
}

// Runs every surface through all methods and takes one table row per result. Adding, removing or
// reordering a surface in recorded::surfaces() therefore needs the same change in kRecorded, five
// rows per surface.
TEST(RecordedResults, EveryMethodKeepsItsResultRefusalAndSentence) {
    const auto table = recorded::surfaces();
    ASSERT_GE(table.size(), 20u);
    // Counts across all surfaces, not per surface; it is the only link between a result and its
    // row.
    std::size_t next = 0;
    for (const auto &surface : table) {
        const auto rows = analyze_all_methods(surface.slices, surface.options);
        for (const auto &[method, result] : rows) {
            // Fatal, so that surplus results stop the test before the read past the end of the
            // table.
            ASSERT_LT(next, std::size(kRecorded));
            const Recorded &want = kRecorded[next++];
            SCOPED_TRACE(std::string(want.surface) + " / " + method_to_string(method));
            // Fatal as well: once row and surface are out of step, each later comparison would be
            // against the wrong row and would only add noise.
            ASSERT_EQ(surface.name, want.surface);
            ASSERT_EQ(static_cast<int>(method), want.method);
            EXPECT_TRUE(near(want.fs, result.fs, kFsTolerance)) << "F " << result.fs << " recorded " << want.fs;
            // Turns a missing lambda into NaN, so near() checks both directions: a lambda that
            // appears and one that disappears.
            const double lambda = result.lambda ? *result.lambda : kNaN;
            EXPECT_TRUE(near(want.lambda, lambda, kLambdaTolerance))
                << "lambda " << lambda << " recorded " << want.lambda;
            EXPECT_EQ(result.refusal ? static_cast<int>(*result.refusal) : kNoRefusal, want.refusal);
            // A missing note and an empty one count as the same here, both matching a recorded "".
            EXPECT_TRUE(same_sentence(want.note, result.note.value_or("")));
        }
    }
    // Catches the opposite case to the bound check in the loop: rows left over because a surface
    // or a method went missing.
    EXPECT_EQ(next, std::size(kRecorded));
}

// The equilibrium pass runs as wide as the processor allows; every width must give the same bits, or a result
// would depend on the machine.
TEST(RecordedResults, EveryPassWidthGivesTheSameBits) {
    // The chosen width outlives each analysis call, so a destructor resets it. That covers the
    // early return of a failed ASSERT too, and keeps later tests in the process from inheriting
    // the last width tried here.
    struct Widest {
        ~Widest() { slope_stability::choose_equilibrium_pass_width(0); }
    } restore;
    const auto table = recorded::surfaces();
    std::vector<std::vector<std::pair<Method, MethodResult>>> baseline;
    // Fatal because width 2 supplies the baseline; without it there is nothing to compare the
    // wider passes with.
    ASSERT_TRUE(slope_stability::choose_equilibrium_pass_width(2));
    for (const auto &surface : table)
        baseline.push_back(analyze_all_methods(surface.slices, surface.options));
    // Compares bytes because == would reject two NaNs, which refused surfaces produce, and would
    // accept 0.0 against -0.0.
    const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const int width : {4, 8}) {
        // A width that cannot be chosen is skipped, not failed, so how much this test compares
        // depends on the processor it runs on.
        if (!slope_stability::choose_equilibrium_pass_width(width))
            continue;
        for (std::size_t k = 0; k < table.size(); ++k) {
            const auto rows = analyze_all_methods(table[k].slices, table[k].options);
            // Guards the indexing of baseline[k][m] below, which assumes the same methods in the
            // same order at each width.
            ASSERT_EQ(rows.size(), baseline[k].size());
            for (std::size_t m = 0; m < rows.size(); ++m) {
                SCOPED_TRACE(table[k].name + " / " + method_to_string(rows[m].first) + " at width " +
                             std::to_string(width));
                const MethodResult &got = rows[m].second;
                const MethodResult &want = baseline[k][m].second;
                EXPECT_TRUE(same_bits(got.fs, want.fs)) << got.fs << " against " << want.fs;
                // With no lambda on either side, both become the same NaN constant and so have
                // equal bits.
                EXPECT_TRUE(same_bits(got.lambda.value_or(kNaN), want.lambda.value_or(kNaN)));
                EXPECT_EQ(got.refusal, want.refusal);
                // Exact, unlike same_sentence(): if the numbers behind a note have the same bits,
                // their printed digits must match too.
                EXPECT_EQ(got.note, want.note);
            }
        }
    }
}

} // namespace
