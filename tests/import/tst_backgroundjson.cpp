// The "background" object as read: numbers no drawing can use take their defaults, and a project
// moved together with its drawing shows the drawing again.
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

const double inf = std::numeric_limits<double>::infinity();

std::string projectWithBackground(const std::string &background) {
    return R"({"format": "slope_stability_project", "version": 2, "geometry": {"points": [], "regions": []},
               "pore_pressure": {"mode": 0, "ru": 0.0}, "search": {"method": 0},
               "trial_circle": {"xc": 0.0, "yc": 10.0, "r": 5.0, "n_slices": 30}, "background": )" +
           background + "}";
}

} // namespace

class TestBackgroundJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unusableNumbersReadAsMissing_data();
    void unusableNumbersReadAsMissing();
    void numberTooLargeForTheTextIsRefusedWithASentence();
    void projectAndDrawingMovedTogether();
};

void TestBackgroundJson::unusableNumbersReadAsMissing_data() {
    QTest::addColumn<QByteArray>("key"); // the member given the value, or "row/<key>" in a row
    QTest::addColumn<double>("value");
    QTest::newRow("dpi infinite") << QByteArray("dpi") << inf;
    QTest::newRow("dpi not a number") << QByteArray("dpi") << std::nan("");
    QTest::newRow("opacity minus infinity") << QByteArray("opacity") << -inf;
    QTest::newRow("a11 infinite") << QByteArray("placement/a11") << inf;
    QTest::newRow("ty not a number") << QByteArray("placement/ty") << std::nan("");
    QTest::newRow("u infinite") << QByteArray("row/u") << inf;
    QTest::newRow("x infinite") << QByteArray("row/x") << inf;
    QTest::newRow("y not a number") << QByteArray("row/y") << std::nan("");
    QTest::newRow("page 1e20") << QByteArray("page") << 1e20;
    QTest::newRow("page -1e20") << QByteArray("page") << -1e20;
    QTest::newRow("page one past the int range") << QByteArray("page") << 2147483648.0;
    QTest::newRow("page infinite") << QByteArray("page") << inf;
}

void TestBackgroundJson::unusableNumbersReadAsMissing() {
    QFETCH(QByteArray, key);
    QFETCH(double, value);
    json object = {{"file", "/d/section.png"},
                   {"dpi", 300},
                   {"opacity", 0.25},
                   {"page", 4},
                   {"placement", {{"a11", 2}, {"ty", 3}}},
                   {"points", {{{"u", 5}, {"v", 6}, {"x", 7}, {"y", 8}}}}};
    const QList<QByteArray> path = key.split('/');
    if (path.first() == "placement")
        object["placement"][path.last().toStdString()] = value;
    else if (path.first() == "row")
        object["points"][0][path.last().toStdString()] = value;
    else
        object[key.toStdString()] = value;

    const BackgroundImageState state = tarvelo::backgroundFromJson(object, QString());
    const BackgroundImageState defaults;
    QCOMPARE(state.dpi, key == "dpi" ? defaults.dpi : 300.0);
    QCOMPARE(state.opacity, key == "opacity" ? defaults.opacity : 0.25);
    QCOMPARE(state.page, key == "page" ? defaults.page : 4);
    QCOMPARE(state.placement.a11, key == "placement/a11" ? defaults.placement.a11 : 2.0);
    QCOMPARE(state.placement.ty, key == "placement/ty" ? defaults.placement.ty : 3.0);
    QCOMPARE(state.points.size(), std::size_t(1));
    QCOMPARE(state.points[0].u, key == "row/u" ? 0.0 : 5.0);
    QCOMPARE(state.points[0].x.has_value(), key != "row/x");
    QCOMPARE(state.points[0].y.has_value(), key != "row/y");
    // What is kept is written back as read.
    const json written = tarvelo::backgroundToJson(state, QString());
    QCOMPARE(tarvelo::backgroundFromJson(written, QString()).dpi, state.dpi);
}

void TestBackgroundJson::numberTooLargeForTheTextIsRefusedWithASentence() {
    // The JSON text cannot hold 1e999 as a number at all: the project says so rather than guess.
    try {
        tarvelo::projectFromJsonString(projectWithBackground(R"({"file": "/d/a.png", "dpi": 1e999})"));
        QFAIL("read");
    } catch (const tarvelo::ProjectFormatError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("The project text holds a number too large to read."));
    }
    const tarvelo::ProjectState state =
        tarvelo::projectFromJsonString(projectWithBackground(R"({"file": "/d/a.png", "page": 1e20})"));
    QCOMPARE(state.background.page, 0);
    QCOMPARE(state.background.file, QStringLiteral("/d/a.png"));
}

void TestBackgroundJson::projectAndDrawingMovedTogether() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("office/job 7"));
    QVERIFY(QDir().mkpath(first + QStringLiteral("/scans")));
    QImage drawing(40, 20, QImage::Format_RGB32);
    drawing.fill(Qt::darkGreen);
    QVERIFY(drawing.save(first + QStringLiteral("/scans/section.png")));

    tarvelo::ProjectState state;
    state.background.file = first + QStringLiteral("/scans/section.png");
    state.background.opacity = 0.8;
    const std::string text = tarvelo::projectToJsonString(state, first + QStringLiteral("/dam.tvlp"));

    // The folder is moved whole: the old place is gone.
    const QString second = dir.filePath(QStringLiteral("archive/job 7"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("archive"))));
    QVERIFY(QDir().rename(first, second));

    tarvelo::ProjectReadContext context;
    context.projectPath = second + QStringLiteral("/dam.tvlp");
    const tarvelo::ProjectState moved = tarvelo::projectFromJsonString(text, context);
    QString error;
    const QImage shown = tarvelo::loadBackgroundImage(moved.background, &error);
    QVERIFY2(!shown.isNull(), qPrintable(error));
    QCOMPARE(shown.size(), QSize(40, 20));
    QCOMPARE(moved.background.opacity, 0.8);

    // Opened from a third place without the drawing, the reason names both places looked at.
    context.projectPath = dir.filePath(QStringLiteral("elsewhere/dam.tvlp"));
    const tarvelo::ProjectState lost = tarvelo::projectFromJsonString(text, context);
    QVERIFY(tarvelo::loadBackgroundImage(lost.background, &error).isNull());
    QCOMPARE(error,
             QStringLiteral("The background image is not where the project says: %1 (nor beside the project: %2)")
                 .arg(state.background.file, dir.filePath(QStringLiteral("elsewhere/scans/section.png"))));
}

QTEST_GUILESS_MAIN(TestBackgroundJson)
#include "tst_backgroundjson.moc"
