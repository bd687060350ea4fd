// The XML reader: the documents of Python's xml.etree read into the same trees, a table of the
// subset's rules and refusals, the path and child queries, the depth limit, and a seeded mutation
// loop over a model file.
#include "gsz/GszImporter.h"
#include "gsztestsupport.h"
#include "tests/support/input_watchdog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace gsz_test;

namespace {

// A tree as one line: name{key=value,...}"text"(children; ...)
std::string describe(const tarvelo::GszXmlNode &n) {
    // The quotes, brackets and separators are always written, so an empty element still has a full
    // form: <a/> becomes a{}""(). Names and values are not escaped.
    std::string s = n.name + "{";
    bool first = true;
    for (const auto &[k, v] : n.attrs) {
        s += (first ? "" : ",") + k + "=" + v;
        first = false;
    }
    s += "}\"" + n.text + "\"(";
    // The recursion goes as deep as the tree does; trees from the parser stop at 256 levels.
    for (std::size_t i = 0; i < n.children.size(); ++i)
        s += (i ? "; " : "") + describe(n.children[i]);
    return s + ")";
}

// This must build exactly the same string as the overload above, because the two results are
// compared as text. A change to the format of one has to be made in both.
std::string describe(const QJsonObject &o) {
    std::string s = o["name"].toString().toStdString() + "{";
    const QJsonObject attrs = o["attrs"].toObject();
    // Byte-wise order of the names, as the tree keeps them.
    std::map<std::string, std::string> sorted;
    // Copying through the map keeps the result independent of the order in which QJsonObject hands
    // out its members.
    for (auto it = attrs.begin(); it != attrs.end(); ++it)
        sorted[it.key().toStdString()] = it.value().toString().toStdString();
    bool first = true;
    for (const auto &[k, v] : sorted) {
        s += (first ? "" : ",") + k + "=" + v;
        first = false;
    }
    s += "}\"" + o["text"].toString().toStdString() + "\"(";
    const QJsonArray children = o["children"].toArray();
    for (int i = 0; i < children.size(); ++i)
        s += (i ? "; " : "") + describe(children[i].toObject());
    return s + ")";
}

// Folds both outcomes into one string, so a table row can expect either a tree or a refusal. Only
// std::runtime_error counts as a refusal; an exception of another type leaves this function and
// fails the test.
std::string parsedOrRefusal(const std::string &text) {
    try {
        return describe(tarvelo::gszParseXml(text));
    } catch (const std::runtime_error &error) {
        return std::string("refused: ") + error.what();
    }
}

// The opening tags all come before the closing ones: depth 2 gives <a><a></a></a>.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

} // namespace

// QtTest runs each private slot as a test, except that subsetRules_data only supplies the rows for
// subsetRules, paired with it by name. Q_OBJECT in a .cpp file needs the .moc include at the end.
class TestGszXml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentsReadAsPythonReadsThem() {
        bool ok = false;
        QString error;
        const QByteArray out = runPython(TARVELO_TEST_DATA "/gsz/xml_trees.py", {"11", "400"}, &ok, &error);
        QVERIFY2(ok, qPrintable(error));
        const QJsonArray docs = QJsonDocument::fromJson(out).array();
        // Output that is not valid JSON gives an empty array. Without this check the loop would
        // then run zero times and the test would pass.
        QCOMPARE(docs.size(), 400);
        for (const QJsonValue &d : docs) {
            const std::string doc = d["doc"].toString().toStdString();
            // A refused document yields a "refused: " string that matches no tree, so the failure
            // also shows the reason.
            QCOMPARE(parsedOrRefusal(doc), describe(d["tree"].toObject()));
        }
    }

    // Both columns are raw bytes, so the UTF-8 sequences in the rows reach the parser and the
    // comparison without passing through QString.
    void subsetRules_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        auto add = [](const char *name, const std::string &text, const std::string &expected) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << QByteArray::fromStdString(expected);
        };
        // Standard XML forbids a repeated attribute; here the later value replaces the earlier
        // one.
        add("repeated attribute", "<a x=\"1\" x=\"2\"/>", "a{x=2}\"\"()");
        add("quotes inside the other quotes", "<a x='say \"hi\"' y=\"it's\"/>", "a{x=say \"hi\",y=it's}\"\"()");
        add("attributes without a space", "<a x=\"1\"y=\"2\"/>", "a{x=1,y=2}\"\"()");
        add("attribute decoded, not trimmed", "<a x=\" &lt; &#10;\"/>", "a{x= < \n}\"\"()");
        add("text trimmed after decoding", "<a>  Hello &amp; bye  </a>", "a{}\"Hello & bye\"()");
        add("references to spaces trimmed", "<a>&#32;x&#32;</a>", "a{}\"x\"()");
        // Standard XML leaves references in CDATA as written; here they are decoded, and the
        // result is trimmed like other text.
        add("references inside CDATA", "<a><![CDATA[ 1&lt;2 ]]></a>", "a{}\"1<2\"()");
        add("text around a child joined", "<a>x<b/>y</a>", "a{}\"xy\"(b{}\"\"())");
        add("unknown, empty and bare references", "<a>&nbsp;&;& b</a>", "a{}\"&nbsp;&;& b\"()");
        add("decimal and hexadecimal", "<a>&#65;&#x41;&#X41;</a>", "a{}\"AAA\"()");
        add("two-byte UTF-8", "<a>&#xE9;</a>", "a{}\"\xC3\xA9\"()");
        add("four-byte UTF-8", "<a>&#x10FFFF;</a>", "a{}\"\xF4\x8F\xBF\xBF\"()");
        // A numeric reference is its whole name or stays as written: none is read in part, and
        // none stands for a character it does not name.
        add("no digits kept", "<a>&#;&#x;</a>", "a{}\"&#;&#x;\"()");
        add("digits and more kept", "<a>&#65x;&#x41g;&# 65;&#+65;</a>", "a{}\"&#65x;&#x41g;&# 65;&#+65;\"()");
        // The last number does not fit in 32 bits, yet its name, # and ten digits, is 11 bytes
        // long. It is therefore within the length limit of the rows below, and its value is what
        // keeps it as written.
        add("not a code point kept", "<a>&#-5;&#0;&#xD800;&#x110000;&#9999999999;</a>",
            "a{}\"&#-5;&#0;&#xD800;&#x110000;&#9999999999;\"()");
        add("a number made of a reference and more", "<a>&#x32zz;0</a>", "a{}\"&#x32zz;0\"()");
        // The length counts the # but neither the & nor the semicolon: # and ten digits make 11.
        add("name of 11 bytes", "<a>&#0000000065;</a>", "a{}\"A\"()");
        add("name of 12 bytes kept", "<a>&#00000000065;</a>", "a{}\"&#00000000065;\"()");
        // Up to the first semicolon the name would be 16 bytes, so only the & is kept and the
        // later &amp; is still decoded. In the next row the name "a &amp" has 6 bytes, is unknown,
        // and is kept whole, with the inner reference undecoded.
        add("far semicolon: scanning goes on", "<a>&abcdefghijkl&amp;</a>", "a{}\"&abcdefghijkl&\"()");
        add("name up to the first semicolon", "<a>&a &amp;</a>", "a{}\"&a &amp;\"()");
        add("comment before a child", "<a>x <!--c-->  <b/></a>", "a{}\"x\"(b{}\"\"())");
        // Spaces after a comment are skipped along with it, while those before it already belong
        // to the text, as the next row shows.
        add("space after a comment dropped", "<a>x<!--c-->   <b/>y</a>", "a{}\"xy\"(b{}\"\"())");
        add("space before a comment kept", "<a>x   <!--c--><b/>y</a>", "a{}\"x   y\"(b{}\"\"())");
        add("comment before the end tag", "<a><!--c--></a>", "refused: gsz: malformed XML inside <a>");
        add("comment between texts", "<a>x<!--c-->y</a>", "refused: gsz: malformed XML inside <a>");
        add("declaration inside content", "<a><?pi?>y</a>", "refused: gsz: malformed XML inside <a>");
        add("byte-order mark", "\xEF\xBB\xBF<a/>", "refused: gsz: XML has no root element");
        add("comments only", " <!-- c -->\n ", "refused: gsz: XML has no root element");
        add("empty text", "", "refused: gsz: XML has no root element");
        add("lower-case doctype", "<!doctype a><a/>", "refused: gsz: expected an XML name");
        // The first > closes the entity inside the brackets; the DOCTYPE ends only at the > after
        // the ].
        add("doctype with an internal subset", "<!DOCTYPE a [<!ENTITY x \"y\">]><a/>", "a{}\"\"()");
        add("end tag of another element", "<a></b>", "refused: gsz: XML end tag </b> closes <a>");
        add("space inside an end tag", "<a></a \n>", "a{}\"\"()");
        add("attribute in an end tag", "<a></a x=\"1\">", "refused: gsz: malformed end tag");
        add("non-ASCII byte in a name", "<a\xC3\xA9/>", "refused: gsz: expected an XML name");
        add("after the root not read", "<a/> junk <<", "a{}\"\"()");
        add("unterminated comment", "<!-- x", "refused: gsz: unterminated XML comment");
        add("unterminated declaration", "<?xml", "refused: gsz: unterminated XML declaration");
        add("unterminated doctype", "<!DOCTYPE a [<x>]", "refused: gsz: unterminated DOCTYPE");
        add("unterminated tag", "<a x='1'", "refused: gsz: unterminated XML tag");
        add("attribute without a value", "<a x/>", "refused: gsz: XML attribute without a value");
        add("unquoted value", "<a x=1/>", "refused: gsz: unquoted XML attribute value");
        add("unterminated value", "<a x=\"1/>", "refused: gsz: unterminated XML attribute value");
        add("unterminated element", "<a><b></b>text", "refused: gsz: unterminated element a");
        add("unterminated CDATA", "<a><![CDATA[x</a>", "refused: gsz: unterminated CDATA");
        add("end tag without a name", "<a></>", "refused: gsz: expected an XML name");
        // The expected tree is built from the innermost element outwards: one node and 255 parents
        // make 256 levels. Moving the subtree avoids copying it at each step.
        add("256 levels", nested(256), describe([] {
                tarvelo::GszXmlNode root = tarvelo::node("a", "");
                for (int i = 1; i < 256; ++i) {
                    tarvelo::GszXmlNode parent = tarvelo::node("a", "");
                    parent.children.push_back(std::move(root));
                    root = std::move(parent);
                }
                return root;
            }()));
        add("257 levels", nested(257), "refused: gsz: XML nested too deeply (more than 256 levels)");
        add("100000 levels", nested(100000), "refused: gsz: XML nested too deeply (more than 256 levels)");
    }
    void subsetRules() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(parsedOrRefusal(toStd(text))), expected);
    }

    void queries() {
        const tarvelo::GszXmlNode root = tarvelo::gszParseXml(
            "<GSIData><GeometryItems><Points n=\"1\"/><Points n=\"2\"/></GeometryItems>"
            "<GeometryItems><Points n=\"3\"/></GeometryItems><Name></Name><Name>second</Name></GSIData>");
        const tarvelo::GszXmlNode *points = root.find("GeometryItems/Points");
        // QVERIFY returns from the slot on failure, so the uses of points below never see null.
        QVERIFY(points);
        QCOMPARE(points->attr("n", "?"), std::string("1"));
        QCOMPARE(root.find(""), nullptr);
        QCOMPARE(root.find("GeometryItems/"), nullptr);
        QCOMPARE(root.find("GeometryItems//Points"), nullptr);
        QCOMPARE(root.find("Nothing/Points"), nullptr);
        // The first Name exists but is empty, so its empty text is returned, neither the fallback
        // nor the text of the second Name.
        QCOMPARE(root.childText("Name", "fallback"), std::string());
        QCOMPARE(root.childText("Missing", "fallback"), std::string("fallback"));
        QCOMPARE(points->attr("m", "fallback"), std::string("fallback"));
        QCOMPARE(int(root.all("GeometryItems").size()), 2);
        QCOMPARE(root.all("GeometryItems")[1]->children[0].attr("n", ""), std::string("3"));
        QVERIFY(root.all("Other").empty());
        QCOMPARE(tarvelo::trim(" \t\n\v\f\r"), std::string());
    }

    // A text of many '&' without ';' and a deep nest are read in linear time.
    void craftedTextsStayFast() {
        const test_support::ThreadCpuStopwatch spent;
        // If every & searched to the end of the text for a semicolon, 4194304 of them would take
        // about 8.8 million million steps, far beyond the time allowed below.
        QCOMPARE(tarvelo::gszParseXml("<a>" + std::string(4 << 20, '&') + "</a>").text.size(), std::size_t(4 << 20));
        tarvelo::gszParseXml("<a x=\"" + std::string(4 << 20, '&') + "\"/>");
        QVERIFY(spent.seconds() < 5.0);
    }

    // Seeded mutations of a model file: each ends in a tree (and a model read from it) or a refusal
    // with a sentence.
    void mutatedTextsEndInAResultOrASentence() {
        const std::string model = readFile(TARVELO_TEST_DATA "/gsz/model2012.xml");
        QVERIFY(model.size() > 1000);
        test_support::InputWatchdog watchdog;
        // The fixed seed repeats the same sequence of random numbers in every run.
        std::mt19937 rng(7);
        int read = 0, refused = 0;
        for (int i = 0; i < 100000; ++i) {
            const std::string text = mutate(model, rng);
            // The result needs a name to live until the end of the iteration, across both the
            // parse and the model reading; a temporary would be destroyed at once.
            const auto timed = watchdog.input("XML text " + std::to_string(i) + ": " + text);
            try {
                const tarvelo::GszXmlNode root = tarvelo::gszParseXml(text);
                tarvelo::gszModelFromXml(root);
                ++read;
            } catch (const std::runtime_error &error) {
                const std::string message = error.what();
                // The length is tested first, so back() is never called on an empty message.
                QVERIFY2(isGszRefusal(message) || (message.size() > 20 && message.back() == '.'), error.what());
                ++refused;
            }
        }
        // If only one outcome occurred, the mutations would be too mild or too destructive to
        // exercise the other path.
        QVERIFY(read > 0 && refused > 0);
    }
};

// This main creates no application object, so the tests cannot rely on a running event loop.
QTEST_APPLESS_MAIN(TestGszXml)
#include "tst_gszxml.moc"
