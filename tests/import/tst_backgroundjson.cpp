// The "background" object as read: a number no drawing can use refuses the project with the key,
// never taking a default in its place, and a project moved together with its drawing shows the
// drawing again.
#include "document/ProjectJson.h"
#include "document/ProjectJsonView.h"
#include "import/BackgroundImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <limits>

using json = nlohmann::json;
using tarvelo::BackgroundImageState;

namespace {

// JSON has no way to write infinity or NaN, and nlohmann prints both as null. That is why the
// sentences expected for these values quote null instead of the value put in.
const double inf = std::numeric_limits<double>::infinity();

// The project is built as text because a literal such as 1e999 has to reach the parser unread; a
// json object could not carry it. `background` is pasted in unquoted, so it must be a complete
// JSON value.
std::string projectWithBackground(const std::string &background) {
    return R"({"format": "slope_stability_project", "version": 2, "geometry": {"points": [], "regions": []},
               "pore_pressure": {"mode": 0, "ru": 0.0}, "search": {"method": 0},
               "trial_circle": {"xc": 0.0, "yc": 10.0, "r": 5.0, "n_slices": 30}, "background": )" +
           background + "}";
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data feeds its rows
// to the slot of the same name. The first pair hands over json objects directly, the other two
// tests go through the project text.
class TestBackgroundJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unusableNumbersAreRefused_data();
    void unusableNumbersAreRefused();
    void numberTooLargeForTheTextIsRefusedWithASentence();
    void projectAndDrawingMovedTogether();
};

void TestBackgroundJson::unusableNumbersAreRefused_data() {
    QTest::addColumn<QByteArray>("key"); // the member given the value, or "row/<key>" in a row
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("sentence"); // "" for the record as written, given back as read
    const QString resolution = QStringLiteral("The background drawing has no valid resolution (\"dpi\": null).");
    // The %1 takes the number as the JSON writer prints it, so 1e20 has to appear as 1e+20 and
    // 2147483648 with its ".0".
    const QString page = QStringLiteral("The background drawing has no valid page (\"page\": %1).");
    QTest::newRow("dpi infinite") << QByteArray("dpi") << inf << resolution;
    QTest::newRow("dpi not a number") << QByteArray("dpi") << std::nan("") << resolution;
    QTest::newRow("opacity minus infinity")
        << QByteArray("opacity") << -inf
        << QStringLiteral("The background drawing has no valid opacity (\"opacity\": null).");
    QTest::newRow("a11 infinite") << QByteArray("placement/a11") << inf
                                  << QStringLiteral(
                                         "The background drawing's placement has no valid factor a11 (\"a11\": null).");
    QTest::newRow("u infinite") << QByteArray("row/u") << inf
                                << QStringLiteral("Reference point 1 of the background drawing has no valid pixel "
                                                  "column (\"u\": null).");
    QTest::newRow("y not a number") << QByteArray("row/y") << std::nan("")
                                    << QStringLiteral("Reference point 1 of the background drawing has no valid y "
                                                      "coordinate (\"y\": null).");
    // 1e20 is a whole number, so a check for fractions alone would let it pass; the range has to
    // be tested as well, before any conversion to int.
    QTest::newRow("page 1e20") << QByteArray("page") << 1e20 << page.arg(QStringLiteral("1e+20"));
    QTest::newRow("page -1e20") << QByteArray("page") << -1e20 << page.arg(QStringLiteral("-1e+20"));
    // 2147483648 is 2^31, one more than the largest 32-bit int, 2147483647. A double holds it
    // exactly, so no rounding blurs the boundary.
    QTest::newRow("page one past the int range")
        << QByteArray("page") << 2147483648.0 << page.arg(QStringLiteral("2147483648.0"));
    QTest::newRow("page with a fraction") << QByteArray("page") << 2.5 << page.arg(QStringLiteral("2.5"));
    // 4.0 is stored as a floating-point JSON number, not an integer. It is accepted because its
    // value is whole, so the kind of number must not decide.
    QTest::newRow("page written with a point") << QByteArray("page") << 4.0 << QString();
}

void TestBackgroundJson::unusableNumbersAreRefused() {
    QFETCH(QByteArray, key);
    QFETCH(double, value);
    QFETCH(QString, sentence);
    // A record that reads without complaint. Each row overwrites or adds one number, so a refusal
    // can only come from that number.
    json object = {{"file", "/d/section.png"},
                   {"dpi", 300},
                   {"opacity", 0.25},
                   {"page", 4},
                   {"placement", {{"a11", 2}, {"ty", 3}}},
                   {"points", {{{"u", 5}, {"v", 6}, {"x", 7}, {"y", 8}}}}};
    // "placement/a11" splits into "placement" and "a11", and "row/u" into "row" and "u". A plain
    // key such as "dpi" has one part and falls through to the last branch.
    const QList<QByteArray> path = key.split('/');
    if (path.first() == "placement")
        object["placement"][path.last().toStdString()] = value;
    else if (path.first() == "row")
        object["points"][0][path.last().toStdString()] = value;
    else
        object[key.toStdString()] = value;

    // Stays empty when nothing is thrown, which is what the row with the empty sentence expects.
    QString refusal;
    BackgroundImageState state;
    try {
        // Only ProjectFormatError is caught. Another exception, from the JSON library for
        // instance, would leave the test uncaught instead of passing for a refusal.
        state = tarvelo::backgroundFromJson(object, QString());
    } catch (const tarvelo::ProjectFormatError &error) {
        refusal = QString::fromUtf8(error.what());
    }
    QCOMPARE(refusal, sentence);
    // After a refusal `state` was never assigned, so there is nothing more to compare.
    if (!sentence.isEmpty())
        return;
    QCOMPARE(state.page, 4);
    QCOMPARE(state.dpi, 300.0);
    QCOMPARE(state.points.size(), std::size_t(1));
    // What is kept is written back as read.
    const json written = tarvelo::backgroundToJson(state, QString());
    // The written object goes through the reader again, so the writer must give the page in a form
    // that the range and fraction checks accept.
    QCOMPARE(tarvelo::backgroundFromJson(written, QString()).page, state.page);
}

void TestBackgroundJson::numberTooLargeForTheTextIsRefusedWithASentence() {
    // The JSON text cannot hold 1e999 as a number at all: the project says so, and where, rather
    // than guess.
    const auto refusalOf = [](const std::string &background) {
        // The lambda turns both outcomes into text. If the project is read after all, the
        // comparison fails showing "read" beside the sentence expected.
        try {
            tarvelo::projectFromJsonString(projectWithBackground(background));
        } catch (const tarvelo::ProjectFormatError &error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("read");
    };
    QCOMPARE(refusalOf(R"({"file": "/d/a.png", "dpi": 1e999})"),
             QStringLiteral("The project text holds a number too large to read: background.dpi is 1e999, beyond the "
                            "largest number a double holds (about 1.8e308)."));
    // 1e20 does fit a double, so the text parses and the refusal comes from the check of the page,
    // in the same words as for a json object.
    QCOMPARE(refusalOf(R"({"file": "/d/a.png", "page": 1e20})"),
             QStringLiteral("The background drawing has no valid page (\"page\": 1e+20)."));
}

void TestBackgroundJson::projectAndDrawingMovedTogether() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("office/job 7"));
    // mkpath creates the missing parents too, so this one call makes office, job 7 and scans.
    QVERIFY(QDir().mkpath(first + QStringLiteral("/scans")));
    QImage drawing(40, 20, QImage::Format_RGB32);
    drawing.fill(Qt::darkGreen);
    QVERIFY(drawing.save(first + QStringLiteral("/scans/section.png")));

    tarvelo::ProjectState state;
    state.background.file = first + QStringLiteral("/scans/section.png");
    state.background.opacity = 0.8;
    // The text stays in memory and dam.tvlp is never created. Only its path matters: it tells the
    // writer where the drawing lies in relation to the project.
    const std::string text = tarvelo::projectToJsonString(state, first + QStringLiteral("/dam.tvlp"));

    // The folder is moved whole: the old place is gone.
    const QString second = dir.filePath(QStringLiteral("archive/job 7"));
    // QDir::rename does not create the folder it moves into, so archive has to exist first.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("archive"))));
    QVERIFY(QDir().rename(first, second));

    tarvelo::ProjectReadContext context;
    // The new place of the project is the only hint the reader gets; the drawing's full path in
    // `state` points into the folder that has gone.
    context.projectPath = second + QStringLiteral("/dam.tvlp");
    const tarvelo::ProjectState moved = tarvelo::projectFromJsonString(text, context);
    QString error;
    const QImage shown = tarvelo::loadBackgroundImage(moved.background, &error);
    QVERIFY2(!shown.isNull(), qPrintable(error));
    // The unusual size shows that it is the drawing saved above that was found.
    QCOMPARE(shown.size(), QSize(40, 20));
    QCOMPARE(moved.background.opacity, 0.8);

    // Opened from a third place without the drawing, the reason names both places looked at.
    context.projectPath = dir.filePath(QStringLiteral("elsewhere/dam.tvlp"));
    // The folder elsewhere is never made, so the drawing is missing both at its old path and
    // beside this project path.
    const tarvelo::ProjectState lost = tarvelo::projectFromJsonString(text, context);
    QVERIFY(tarvelo::loadBackgroundImage(lost.background, &error).isNull());
    // The first place is the full path as recorded, the second is scans/section.png resolved
    // against the new project folder. The two-argument arg() fills both in one pass, so a percent
    // sign in a path does no harm.
    QCOMPARE(error,
             QStringLiteral("The background image is not where the project says: %1 (nor beside the project: %2)")
                 .arg(state.background.file, dir.filePath(QStringLiteral("elsewhere/scans/section.png"))));
}

// QImage needs no GUI application, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestBackgroundJson)
#include "tst_backgroundjson.moc"
