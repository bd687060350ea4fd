// The description reader fed damaged descriptions: a fixed-seed mutation loop over the seed files
// (byte flips, cuts, brackets, quotes, huge numbers, repeated keys, lists and nesting past the
// caps). Each input must end in issues or in a description that holds only finite numbers within
// the caps, quickly and without an exception. TARVELO_TMD_FUZZ_ROUNDS asks for more rounds per
// seed; an input that fails is written beside the test for keeping under tests/data/tmd/.
#include "descriptions/TmdReader.h"
#include "tests/support/input_watchdog.h"

#include <QDir>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace {

// Feeds seed descriptions and damaged forms of them to readTmd and judges each answer. A seed is
// tried as it is, then with its second half zeroed, then in random mutations; a description
// returned without issues is held against the caps, and issues are checked to be single lines. The
// first fault of a round is kept as text, and when there is one the input is written to disk and
// the test ends. One generator serves all files in turn, so the same inputs come back only with
// the same files, order and number of rounds.
std::string readFile(const QString &path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10: the two bytes
// c3 bc count once. The caps compared with it are in characters, so text.size() would refuse
// accented names that are within them.
std::size_t characters(const std::string &text) {
    std::size_t count = 0;
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xc0) != 0x80)
            ++count;
    return count;
}

// Empty when the description keeps to the caps; otherwise what broke them.
std::string outsideTheCaps(const tarvelo::TmdDescription &d) {
    const double cap = tarvelo::kTmdMaxCoordinate;
    // Both ends are included. Where zero itself must fail, the callers pass denorm_min, the
    // smallest positive double, as the lower end.
    auto within = [](double value, double lower, double upper) {
        return std::isfinite(value) && value >= lower && value <= upper;
    };
    // A name passes when it is short enough and holds nothing that the escaping would rewrite.
    auto name = [](const std::string &text) {
        return characters(text) <= tarvelo::kTmdMaxNameLength && tarvelo::tmdEscaped(text) == text;
    };
    // At least one case is required, while the other lists may be empty.
    if (d.cases.empty() || d.cases.size() > tarvelo::kTmdMaxCases)
        return "case count";
    for (const std::size_t size : {d.materials.size(), d.water.size(), d.loads.size(), d.seismic.size(),
                                   d.reinforcement.size(), d.sketch.surface.size(), d.sketch.layers.size()})
        if (size > tarvelo::kTmdMaxEntries)
            return "list size";
    if (d.sourcePage && !within(*d.sourcePage, 1, tarvelo::kTmdMaxPage))
        return "page";
    if (characters(d.title) > tarvelo::kTmdMaxTextLength || characters(d.sourceFile) > tarvelo::kTmdMaxTextLength)
        return "text length";
    // is_number stands before the conversion, so text or a list is refused without being asked for
    // a double.
    for (const auto &[key, value] : d.params)
        if (!(value.is_boolean() || (value.is_number() && std::isfinite(value.get<double>()))))
            return "param " + key;
    // A run needs some length but may have no fall, as flat ground has none.
    for (const auto &run : d.sketch.surface)
        if (!within(run.length, std::numeric_limits<double>::denorm_min(), cap) || !within(run.fall, 0, cap))
            return "surface";
    // Unlike a material, a layer holds its three soil values as optionals, so each is tested for
    // presence before it is read, and a layer lacking one is a fault. Phi ends at 89.999, short of
    // the 90 degrees where the tangent has no finite value.
    for (const auto &layer : d.sketch.layers)
        if (!within(layer.thickness, std::numeric_limits<double>::denorm_min(), cap) || !layer.unit_weight ||
            !within(*layer.unit_weight, std::numeric_limits<double>::denorm_min(), 100) || !layer.c ||
            !within(*layer.c, 0, 1e6) || !layer.phi || !within(*layer.phi, 0, 89.999) || !name(layer.name))
            return "layer";
    for (const auto &m : d.materials)
        if (!name(m.name) || !within(m.unit_weight, std::numeric_limits<double>::denorm_min(), 100) ||
            !within(m.c, 0, 1e6) || !within(m.phi, 0, 89.999))
            return "material";
    // The river level may be missing. It is not compared with the bank level here; a river above
    // the bank is refused later, when the case plan draws the water line.
    for (const auto &w : d.water)
        if (!name(w.name) || !within(w.bank_level, -cap, cap) ||
            (w.river_level && !within(*w.river_level, -cap, cap)) || !within(w.ru, 0, 1))
            return "water";
    // The lower end for to_x is the load's own from_x, already found finite by the check before
    // it. Equal ends pass, reversed ones do not.
    for (const auto &l : d.loads)
        if (!name(l.name) || !within(l.q, std::numeric_limits<double>::denorm_min(), 1000) ||
            !within(l.from_x, -cap, cap) || !within(l.to_x, l.from_x, cap))
            return "load";
    for (const auto &s : d.seismic)
        if (!name(s.name) || !within(s.kh, -1, 1) || !within(s.kv, -1, 1))
            return "seismic";
    for (const auto &r : d.reinforcement) {
        const auto &e = r.element;
        for (const double end : {e.x1, e.y1, e.x2, e.y2})
            if (!within(end, -cap, cap))
                return "reinforcement end";
        // These values have no cap of their own: zero and any finite positive number pass.
        for (const double value : {e.capacity, e.tendon_capacity, e.bond_stress, e.pile_shear_capacity})
            if (!within(value, 0, std::numeric_limits<double>::max()))
                return "reinforcement value";
        if (!within(e.anchor_spacing, std::numeric_limits<double>::denorm_min(), cap) ||
            !within(e.pile_spacing, std::numeric_limits<double>::denorm_min(), cap) || !name(r.name))
            return "reinforcement spacing";
    }
    // Only the form of the names and the list sizes are checked. Whether a named water or load
    // exists is settled by tmdCasePlan, not by this function.
    for (const auto &c : d.cases)
        if (!name(c.name) || !name(c.water) || c.loads.size() > tarvelo::kTmdMaxEntries ||
            c.reinforcement.size() > tarvelo::kTmdMaxEntries)
            return "case";
    for (const auto &a : d.assumptions)
        if (!name(a.id) || a.text.empty())
            return "assumption";
    return {};
}

// Returns a copy of the seed after one to three random steps, each applied to the outcome of the
// one before. A step may find nothing to work on and leave the text alone. Adding or removing a
// draw shifts the generator and so alters the inputs that follow.
std::string mutate(const std::string &seed, std::mt19937 &rng) {
    std::string text = seed;
    // Gives an index from 0 to size - 1. Size 0 is answered without a draw, because 0 - 1 would
    // wrap round to the largest size_t.
    auto pick = [&](std::size_t size) {
        return size == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, size - 1)(rng);
    };
    const int steps = 1 + static_cast<int>(pick(3));
    // A cut at position 0 leaves nothing, and the next step would then have no byte to flip.
    for (int step = 0; step < steps && !text.empty(); ++step) {
        const std::size_t at = pick(text.size());
        switch (pick(10)) {
        case 0: // byte flip
            // Any of the eight bits may flip. With the top bit a plain '0' (0x30) becomes 0xb0,
            // which is not valid UTF-8 on its own.
            text[at] = static_cast<char>(text[at] ^ (1 << pick(8)));
            break;
        case 1: // cut
            text.resize(at);
            break;
        case 2: // a bracket
            text.insert(at, 1, "[]{}"[pick(4)]);
            break;
        case 3: // a quote
            text.insert(at, 1, '"');
            break;
        case 4: { // a huge, tiny or odd number over the next number
            // The search runs forward from the chosen place. Only one digit is replaced and the
            // rest of the number stays: 1e400 put over the 1 of 18 gives 1e4008.
            const std::size_t digit = text.find_first_of("0123456789", at);
            if (digit != std::string::npos) {
                // The entries must stay ten in number to match pick(10). Among them, 1e400 does
                // not fit a double, 1e-320 is below the normal range, 89.9999 lies just over the
                // limit for phi, and NaN is not JSON.
                static const char *const numbers[] = {"1e308",       "-1e308", "1e400",   "1e-320", "-0",
                                                      "100000.0001", "1e300",  "89.9999", "NaN",    "0"};
                text.replace(digit, 1, numbers[pick(10)]);
            }
            break;
        }
        case 5: { // a repeated key: a member written once more after itself
            // The key is found by its closing quote and colon, then its opening quote by searching
            // back. In {"c":5,"phi":30} the piece "c":5, is copied in again behind itself. A
            // member that ends in a brace is left alone, as it has no comma to take along.
            const std::size_t key = text.find("\":", at);
            const std::size_t start = key == std::string::npos ? key : text.rfind('"', key - 1);
            const std::size_t end = key == std::string::npos ? key : text.find_first_of(",}", key);
            if (start != std::string::npos && end != std::string::npos && text[end] == ',')
                text.insert(end + 1, text.substr(start, end - start + 1));
            break;
        }
        case 6: { // a list past the caps: its first entry repeated
            const std::size_t open = text.find("[{", at);
            if (open != std::string::npos) {
                // The entry ends at the first closing brace, so an object with another inside is
                // copied incomplete, which damages the text in a different way.
                const std::size_t close = text.find('}', open);
                if (close != std::string::npos) {
                    const std::string entry = text.substr(open + 1, close - open) + ",";
                    std::string many;
                    // 50 to 129 copies go in ahead of the original entry. The number is drawn
                    // once, before the loop.
                    for (std::size_t i = 0, n = 50 + pick(80); i < n; ++i)
                        many += entry;
                    text.insert(open + 1, many);
                }
            }
            break;
        }
        case 7: { // nesting past the caps
            const std::size_t depth = 20 + pick(30);
            const std::size_t colon = text.find(':', at);
            if (colon != std::string::npos) {
                const std::size_t end = text.find_first_of(",}", colon);
                if (end != std::string::npos) {
                    // The closing brackets go in first because they stand later in the text;
                    // adding the opening ones first would move the place that end points to.
                    text.insert(end, std::string(depth, ']'));
                    text.insert(colon + 1, std::string(depth, '['));
                }
            }
            break;
        }
        case 8: // a control character
            text.insert(at, 1, "\n\t\x01\x7f"[pick(4)]);
            break;
        default: // a slice removed
            // Takes out 0 to 39 bytes. erase stops at the end of the text when fewer are left.
            text.erase(at, pick(40));
            break;
        }
    }
    return text;
}

} // namespace

class TestTmdFuzz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mutatedDescriptionsEndInIssuesOrAUsableDescription() {
        const QDir dir(TARVELO_TEST_DATA "/tmd");
        // Sorting by name gives the generator the same file order everywhere, and without that the
        // same seed would lead to other inputs.
        const QStringList files = dir.entryList({"*.tmd.json"}, QDir::Files, QDir::Name);
        // A wrong data folder would otherwise leave the loop with little or nothing to try.
        QVERIFY(files.size() >= 8);
        int rounds = 2500;
        // Text that is not a number becomes 0. No round runs then, and the check at the end fails
        // because both counts are still 0.
        if (const QByteArray more = qgetenv("TARVELO_TMD_FUZZ_ROUNDS"); !more.isEmpty())
            rounds = more.toInt();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // Sanitizers slow the code down a good deal, so these builds get twenty times the usual 50
        // ms.
        const auto limit = std::chrono::milliseconds(1000);
#else
        const auto limit = std::chrono::milliseconds(50);
#endif
        test_support::InputWatchdog watchdog;
        std::mt19937 rng(20261214);
        int usable = 0;
        int refused = 0;
        for (const QString &file : files) {
            const std::string seed = readFile(dir.filePath(file));
            // readFile returns empty text when the file cannot be opened, so this catches that
            // too.
            QVERIFY(!seed.empty());
            for (int round = 0; round < rounds; ++round) {
                // Round 1: the seed cut by a crash, its end turned to zeros.
                const std::string text =
                    round == 0   ? seed
                    : round == 1 ? seed.substr(0, seed.size() / 2) + std::string(seed.size() - seed.size() / 2, '\0')
                                 : mutate(seed, rng);
                // The time limit below is looked at only once readTmd has returned, so the
                // watchdog is told the file and round beforehand.
                const auto timed = watchdog.input(file.toStdString() + " round " + std::to_string(round));
                // Started after the input is built, so the cost of mutating is not charged to the
                // reader.
                const test_support::ThreadCpuStopwatch spent;
                tarvelo::TmdReadResult result;
                std::string fault;
                // Turns an exception into an ordinary fault, so that the input which caused it is
                // still written out.
                try {
                    result = tarvelo::readTmd(text);
                } catch (...) {
                    fault = "threw";
                }
                const auto took = spent.elapsed();
                // This and the checks after it run only while no fault is known, so the first
                // reason is the one reported.
                if (fault.empty() && took > limit)
                    fault = "took " + std::to_string(std::chrono::duration<double, std::milli>(took).count()) + " ms";
                if (fault.empty() && result.issues.empty())
                    fault = outsideTheCaps(result.description);
                // The half-zeroed seed must give a single issue, and rfind from position 0 accepts
                // the wording only at the very start of the message.
                if (fault.empty() && round == 1 &&
                    (result.issues.size() != 1 || result.issues[0].message.rfind("the file is damaged: ", 0) != 0))
                    fault = "a file ending in zeros not called damaged";
                if (fault.empty()) {
                    for (const auto &issue : result.issues)
                        if (issue.message.empty() || tarvelo::tmdEscaped(issue.path) != issue.path ||
                            tarvelo::tmdEscaped(issue.message) != issue.message)
                            fault = "an issue that is not one line";
                }
                if (!fault.empty()) {
                    const QString kept = QStringLiteral("tmd_failure_%1_%2.tmd.json").arg(file).arg(round);
                    // Binary mode keeps the damaged bytes as they are. The temporary stream closes
                    // at the end of the statement, before QFAIL leaves the function.
                    std::ofstream(kept.toStdString(), std::ios::binary) << text;
                    QFAIL(qPrintable(QStringLiteral("%1 round %2: %3 (input written to %4)")
                                         .arg(file)
                                         .arg(round)
                                         .arg(QString::fromStdString(fault), QDir::current().filePath(kept))));
                }
                (result.issues.empty() ? usable : refused)++;
            }
        }
        // A reader that refused every input could pass each round, so at least one input must be
        // accepted and one refused.
        QVERIFY(usable > 0 && refused > 0);
    }
};

QTEST_APPLESS_MAIN(TestTmdFuzz)
#include "tst_tmdfuzz.moc"
