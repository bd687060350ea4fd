// The project and document readers fed damaged texts: cut short at every length, bytes changed,
// nested deep, numbers too large, members of the wrong kind or missing. Each text is either read
// or refused with a sentence; nothing else may happen.
#include "DocumentSamples.h"

#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"
#include "document/ProjectJson.h"
#include "tests/support/input_watchdog.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <random>

using json = nlohmann::json;

namespace {

// What became of the texts fed to the readers.
struct Tally {
    int read = 0;
    int refused = 0;
    QString fault; // the first input that neither read nor refused properly
};

bool readableSentence(const std::string &text) {
    return !text.empty() && text.back() == '.' && text.find("[json.exception") == std::string::npos &&
           std::isupper(static_cast<unsigned char>(text.front()));
}

// The input as the watchdog names it when it runs too long: which reader, and the text (the
// start of it, for the deep nests).
std::string describe(const std::string &text, bool asDocument) {
    const std::size_t shown = 2000;
    return std::string(asDocument ? "document" : "project") + " text of " + std::to_string(text.size()) +
           " bytes: " + text.substr(0, shown) + (text.size() > shown ? " ..." : "");
}

// An open reads the tree its checks parsed, when the text parses: that read must end as the
// text's did, read or refused with the same sentence.
QString treeReadDiffers(const std::string &text, const std::string &textOutcome) {
    const std::optional<json> parsed = tarvelo::documentForChecks(text);
    if (!parsed)
        return QString();
    std::string outcome = "read";
    try {
        tarvelo::documentFromJson(*parsed);
    } catch (const tarvelo::ProjectFormatError &error) {
        outcome = error.what();
    } catch (const std::exception &error) {
        outcome = std::string("escaped: ") + error.what();
    }
    if (outcome == textOutcome)
        return QString();
    return QStringLiteral("the parsed tree gave \"%1\", the text \"%2\": %3")
        .arg(QString::fromStdString(outcome), QString::fromStdString(textOutcome),
             QString::fromStdString(text.substr(0, 200)));
}

void feed(const std::string &text, bool asDocument, Tally &tally, test_support::InputWatchdog &watchdog) {
    {
        const auto timed = watchdog.input(describe(text, asDocument));
        std::string outcome = "read";
        try {
            if (asDocument) {
                const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(text);
                // What was read can be written again.
                tarvelo::DocumentContent content;
                content.open = read.open;
                content.cases = read.cases;
                content.openCaseIndex = read.currentCase;
                tarvelo::documentToJsonString(content, true);
            } else {
                tarvelo::projectToJsonString(tarvelo::projectFromJsonString(text));
            }
            ++tally.read;
        } catch (const tarvelo::ProjectFormatError &error) {
            ++tally.refused;
            outcome = error.what();
            if (!readableSentence(error.what()) && tally.fault.isEmpty())
                tally.fault = QStringLiteral("refused with \"%1\": %2")
                                  .arg(QString::fromUtf8(error.what()), QString::fromStdString(text.substr(0, 200)));
        } catch (const std::exception &error) {
            if (tally.fault.isEmpty())
                tally.fault = QStringLiteral("escaped as \"%1\": %2")
                                  .arg(QString::fromUtf8(error.what()), QString::fromStdString(text.substr(0, 200)));
            return;
        }
        // A text refused as no JSON ("The project text ...") has no tree either.
        if (asDocument && tally.fault.isEmpty() && outcome.rfind("The project text ", 0) != 0)
            tally.fault = treeReadDiffers(text, outcome);
    }
}

// Every value of a parsed text, by its JSON pointer.
void collectPointers(const json &value, const json::json_pointer &at, std::vector<json::json_pointer> &out) {
    out.push_back(at);
    if (value.is_object()) {
        for (auto item = value.begin(); item != value.end(); ++item)
            collectPointers(item.value(), at / item.key(), out);
    } else if (value.is_array()) {
        for (std::size_t k = 0; k < value.size(); ++k)
            collectPointers(value[k], at / k, out);
    }
}

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    // A few bytes changed, inserted or removed; the replacements favour JSON's own punctuation.
    std::string flipBytes(std::string text) {
        static const std::string punctuation = "{}[]\",:0123456789-+.eE \\ntfu";
        const std::size_t count = 1 + below(4);
        for (std::size_t n = 0; n < count && !text.empty(); ++n) {
            const std::size_t at = below(text.size());
            const char replacement = below(4) == 0 ? char(below(256)) : punctuation[below(punctuation.size())];
            switch (below(3)) {
            case 0:
                text[at] = replacement;
                break;
            case 1:
                text.insert(text.begin() + std::ptrdiff_t(at), replacement);
                break;
            default:
                text.erase(text.begin() + std::ptrdiff_t(at));
            }
        }
        return text;
    }

    // One value of the parsed text replaced by a value of another kind, a huge or NaN-ish
    // number, a deep nest, or taken out of its object.
    std::string alterValue(const json &parsed, const std::vector<json::json_pointer> &pointers) {
        json document = parsed;
        const json::json_pointer at = pointers[below(pointers.size())];
        if (at.empty())
            return document.dump();
        static const std::vector<json> replacements = {json(nullptr),
                                                       json(true),
                                                       json(false),
                                                       json("text"),
                                                       json(""),
                                                       json("nan"),
                                                       json("Infinity"),
                                                       json(-1),
                                                       json(0),
                                                       json(2147483648LL),
                                                       json(-2147483649LL),
                                                       json(18446744073709551615ULL),
                                                       json(1.5),
                                                       json(-0.0),
                                                       json(1e308),
                                                       json(-1e308),
                                                       json(4.9e-324),
                                                       json::array(),
                                                       json::object(),
                                                       json::array({1, 2}),
                                                       json::array({nullptr, nullptr}),
                                                       json::array({json::object()}),
                                                       json{{"x", "y"}}};
        switch (below(4)) {
        case 0: { // take it out of its object or list
            const json::json_pointer parent = at.parent_pointer();
            json &holder = document[parent];
            if (holder.is_object())
                holder.erase(at.back());
            else if (holder.is_array())
                holder.erase(std::stoul(at.back()));
            break;
        }
        case 1: { // nest it deep
            json nest = document[at];
            for (std::size_t depth = 1 + below(120); depth > 0; --depth)
                nest = json::array({nest});
            document[at] = nest;
            break;
        }
        default:
            document[at] = replacements[below(replacements.size())];
        }
        return document.dump(below(2) == 0 ? -1 : 2);
    }

    // A number written as JSON cannot hold: too large, NaN or infinite, as text a JSON library
    // might be tempted to read.
    std::string breakNumber(std::string text) {
        static const std::vector<std::string> numbers = {
            "1e400", "-1e400", "1e99999", "NaN", "nan", "Infinity", "-Infinity", "99999999999999999999999999999",
            "0x10",  "1.",     ".5",      "01",  "1e",  "-"};
        const std::size_t at = text.find_first_of("0123456789", below(text.size()));
        if (at == std::string::npos)
            return text;
        std::size_t end = text.find_first_not_of("0123456789.eE+-", at);
        if (end == std::string::npos)
            end = text.size();
        return text.replace(at, end - at, numbers[below(numbers.size())]);
    }

private:
    std::mt19937 random_;
};

// The least project with one pile whose capacity comes from the Ito-Matsui pressure.
std::string withPileSeed() {
    nlohmann::json project = nlohmann::json::parse(samples::minimalProject());
    project["reinforcements"] = nlohmann::json::parse(R"([{"x1":0,"y1":5,"x2":4,"y2":2,"type":"pile",)"
                                                      R"("capacity_mode":"ito_matsui","pile_spacing":2,"ito_D2":1,)"
                                                      R"("fos_dependent":false}])");
    return project.dump();
}

} // namespace

class TestProjectJsonMutation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damagedTextsAreReadOrRefusedWithASentence();
    void refusedDocumentLeavesTheDocumentAsItWas();
    void refusedProjectLeavesTheDocumentAsItWas();
};

void TestProjectJsonMutation::damagedTextsAreReadOrRefusedWithASentence() {
    // (text, read as a document)
    const std::vector<std::pair<std::string, bool>> seeds = {
        {samples::stored("project.json"), false},
        {samples::stored("document_with_results.json"), true},
        {samples::stored("document_without_results.json"), true},
        {samples::minimalProject(), false},
        {withPileSeed(), false},
        {tarvelo::projectToJsonString(samples::richState(), QStringLiteral("/work/projects/dam.tvlp")), false}};
    for (const auto &seed : seeds)
        QVERIFY(!seed.first.empty());

    QElapsedTimer clock;
    clock.start();
    Tally tally;
    Mutator mutator(20260101u);
    test_support::InputWatchdog watchdog;

    // Cut short at every length, and at some with zeros where the rest should be, as a crash leaves
    // a file that was being written.
    for (const auto &[seed, asDocument] : seeds) {
        for (std::size_t length = 0; length < seed.size(); ++length) {
            feed(seed.substr(0, length), asDocument, tally, watchdog);
            if (length % 13 == 0)
                feed(seed.substr(0, length) + std::string(1 + length % 600, '\0'), asDocument, tally, watchdog);
        }
    }
    for (const auto &[seed, asDocument] : seeds) {
        const json parsed = json::parse(seed);
        std::vector<json::json_pointer> pointers;
        collectPointers(parsed, json::json_pointer(), pointers);
        for (int n = 0; n < 3000; ++n) {
            feed(mutator.flipBytes(seed), asDocument, tally, watchdog);
            feed(mutator.alterValue(parsed, pointers), asDocument, tally, watchdog);
            feed(mutator.breakNumber(seed), asDocument, tally, watchdog);
        }
    }
    // Nests deeper than any reader should follow, open and closed, in both readers.
    for (std::size_t depth : {63u, 64u, 65u, 1000u, 100000u}) {
        for (bool asDocument : {false, true}) {
            feed(R"({"format":"slope_stability_project","version":2,"geometry":)" + std::string(depth, '[') +
                     std::string(depth, ']') + "}",
                 asDocument, tally, watchdog);
            feed(std::string(depth, '{'), asDocument, tally, watchdog);
        }
    }

    QVERIFY2(tally.fault.isEmpty(), qPrintable(tally.fault));
    qInfo("%d texts: %d read, %d refused, %lld ms", tally.read + tally.refused, tally.read, tally.refused,
          clock.elapsed());
    QVERIFY(tally.read + tally.refused > 40000);
    // Both outcomes are exercised, or the mutations say nothing.
    QVERIFY(tally.read > 1000);
    QVERIFY(tally.refused > 10000);
}

void TestProjectJsonMutation::refusedDocumentLeavesTheDocumentAsItWas() {
    tarvelo::ProjectDocument document;
    document.loadDocumentFromJsonString(samples::stored("document_with_results.json"));
    const std::string before = document.documentToJsonString(true);
    Mutator mutator(7u);
    const std::string seed = samples::stored("document_with_results.json");
    int refused = 0;
    test_support::InputWatchdog watchdog;
    for (int n = 0; n < 2000; ++n) {
        const std::string text = mutator.flipBytes(seed);
        const auto timed = watchdog.input(describe(text, true));
        try {
            document.loadDocumentFromJsonString(text);
            document.loadDocumentFromJsonString(seed); // back to the start for the next text
        } catch (const tarvelo::ProjectFormatError &) {
            ++refused;
            QCOMPARE(document.documentToJsonString(true), before);
        }
    }
    QVERIFY(refused > 100);
}

// A case state loaded over the open records: a damaged one (cut short or with a value of another
// kind anywhere) leaves every record, the notes of the last load and the signals untouched.
void TestProjectJsonMutation::refusedProjectLeavesTheDocumentAsItWas() {
    const std::string seed = tarvelo::projectToJsonString(samples::richState());
    const json parsed = json::parse(seed);
    std::vector<json::json_pointer> pointers;
    collectPointers(parsed, json::json_pointer(), pointers);
    tarvelo::ProjectDocument document;
    document.loadProjectFromJsonString(seed);
    const std::string before = document.projectToJsonString();
    QCOMPARE(before, seed);
    Mutator mutator(11u);
    test_support::InputWatchdog watchdog;
    int refused = 0;
    int read = 0;
    for (int n = 0; n < 3000; ++n) {
        const std::string text = n % 3 == 0   ? seed.substr(0, mutator.below(seed.size()))
                                 : n % 3 == 1 ? mutator.flipBytes(seed)
                                              : mutator.alterValue(parsed, pointers);
        const auto timed = watchdog.input(describe(text, false));
        QSignalSpy changed(&document, &tarvelo::ProjectDocument::analysisSettingsChanged);
        try {
            document.loadProjectFromJsonString(text);
            ++read;
            // What was read is written again as a project text the reader takes.
            tarvelo::projectFromJsonString(document.projectToJsonString());
            document.loadProjectFromJsonString(seed);
        } catch (const tarvelo::ProjectFormatError &error) {
            ++refused;
            QVERIFY2(readableSentence(error.what()), error.what());
            QCOMPARE(changed.count(), 0);
            QCOMPARE(document.projectToJsonString(), before);
        }
    }
    QVERIFY(refused > 500);
    QVERIFY(read > 100);
}

QTEST_MAIN(TestProjectJsonMutation)
#include "tst_projectjson_mutation.moc"
