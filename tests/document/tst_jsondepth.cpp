// The depth-limited JSON parse that every reader of a stored document text goes through: brackets
// inside strings and keys do not count, escapes do not end a string, the limit itself is accepted
// and one level more refused, and every other fault is the JSON library's own parse error.
#include "document/JsonDepth.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

using json = nlohmann::json;

namespace {

std::string nested(int depth, const std::string &inner = std::string()) {
    std::string text;
    for (int k = 0; k < depth; ++k)
        text += k % 2 ? "{\"a\":" : "[";
    text += inner.empty() ? "1" : inner;
    for (int k = depth - 1; k >= 0; --k)
        text += k % 2 ? "}" : "]";
    return text;
}

} // namespace

class TestJsonDepth : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseLimited_data();
    void parseLimited();
};

void TestJsonDepth::parseLimited_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("outcome"); // "read", "too deep", "parse error" or "out of range"
    const int limit = tarvelo::json_depth::kMaxDepth;
    const QByteArray brackets(200, '[');
    QTest::newRow("flat") << QByteArray(R"({"a": [1, 2.5, "x", null, true], "b": {}})") << "read";
    QTest::newRow("at the limit") << QByteArray::fromStdString(nested(limit)) << "read";
    QTest::newRow("empty containers at the limit") << QByteArray::fromStdString(nested(limit - 1, "[]")) << "read";
    QTest::newRow("one level past the limit") << QByteArray::fromStdString(nested(limit + 1)) << "too deep";
    QTest::newRow("empty container past the limit") << QByteArray::fromStdString(nested(limit, "{}")) << "too deep";
    QTest::newRow("far past the limit") << QByteArray(100000, '[') + QByteArray(100000, ']') << "too deep";
    QTest::newRow("deep nest left open") << QByteArray(100000, '[') << "too deep";
    QTest::newRow("object key where a value goes") << QByteArray(100000, '{') << "parse error";
    // Closed containers give their depth back: many nests at the limit side by side are read.
    QTest::newRow("siblings at the limit")
        << QByteArray::fromStdString("[" + nested(limit - 1) + "," + nested(limit - 1) + "," + nested(limit - 1) + "]")
        << "read";
    QTest::newRow("brackets in a string") << "[\"" + brackets + "\"]"
                                          << "read";
    QTest::newRow("brackets in a key") << "{\"" + brackets + "\": 1}"
                                       << "read";
    QTest::newRow("escaped quote keeps the string open") << "[\"\\\"" + brackets + "\"]"
                                                         << "read";
    QTest::newRow("escaped bracket") << QByteArray(R"(["\u005b\u007b", {"\u005b": 2}])") << "read";
    // An escaped backslash ends with the string: the brackets after it count.
    QTest::newRow("escaped backslash ends the string")
        << QByteArray::fromStdString("[\"\\\\\"," + nested(limit) + "]") << "too deep";
    QTest::newRow("fault before the deep part") << "[1,," + brackets << "parse error";
    QTest::newRow("deep part before the fault") << brackets + "1,,"
                                                << "too deep";
    QTest::newRow("unclosed string") << "[\"" + brackets << "parse error";
    QTest::newRow("text after the value") << QByteArray("[] []") << "parse error";
    QTest::newRow("empty") << QByteArray() << "parse error";
    QTest::newRow("comment") << QByteArray("[1] // note") << "parse error";
    QTest::newRow("number too large") << QByteArray("[1e400]") << "out of range";
}

void TestJsonDepth::parseLimited() {
    QFETCH(QByteArray, text);
    QFETCH(QString, outcome);
    const std::string input = text.toStdString();
    QString got;
    json value;
    try {
        value = tarvelo::json_depth::parseLimited(input);
        got = QStringLiteral("read");
    } catch (const std::invalid_argument &error) {
        got = QStringLiteral("too deep");
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("The text nests deeper than 64 levels."));
    } catch (const json::parse_error &) {
        got = QStringLiteral("parse error");
    } catch (const json::out_of_range &) {
        got = QStringLiteral("out of range");
    }
    QCOMPARE(got, outcome);
    // What is read is what a plain parse of the same text reads.
    if (got == QLatin1String("read"))
        QCOMPARE(QString::fromStdString(value.dump()), QString::fromStdString(json::parse(input).dump()));
}

QTEST_GUILESS_MAIN(TestJsonDepth)
#include "tst_jsondepth.moc"
