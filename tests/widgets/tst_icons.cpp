/*
 * Checks the SVG icon engine pixel by pixel, then the icons found by name, the application icon,
 * the splash picture and the set of bundled files. The engine works in two ways: given four
 * colours, it puts the one for the mode in place of currentColor; given none, it keeps the colours
 * of the file and greys them for the disabled mode. A bar at the left edge, written to a temporary
 * file by initTestCase, serves to show both recolouring and mirroring. The other pictures come
 * from ":/" paths, and the tests that count files fix exact numbers.
 */
#include "widgets/Branding.h"
#include "widgets/SvgIconEngine.h"
#include "widgets/Theme.h"

#include <QDirIterator>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tarvelo::SvgIconEngine;

namespace {

// A left-aligned bar stroked in currentColor, so that a mirror moves it to the right.
const char kRecolourable[] = "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>"
                             "<rect x='0' y='0' width='8' height='24' fill='currentColor'/></svg>";

// Four different colours, none of them grey, so a wrong mode or an unwanted greying changes the
// result.
const SvgIconEngine::Colors kColours{QColor(0x10, 0x20, 0x30), QColor(0x40, 0x50, 0x60), QColor(0x70, 0x80, 0x90),
                                     QColor(0xa0, 0xb0, 0xc0)};

// Brings each pixmap to one format, so that comparing pixels does not depend on how the platform
// stores pixmaps.
QImage imageOf(const QPixmap &pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void recolouredPerMode_data();
    void recolouredPerMode();
    void fileColoursGreyedWhenDisabled();
    void greyed_data();
    void greyed();
    void nullPixmaps_data();
    void nullPixmaps();
    void scaledPixmapSize();
    void keptPixmapsAreTheFreshOnes();
    void mirroredPaintsReversed();
    void cacheSharesPerName();
    void everyToolIconIsDrawn();
    void appIconHasSevenSizes();
    void splashCarriesVersion_data();
    void splashCarriesVersion();
    void bundleHoldsItsFiles();

private:
    QTemporaryDir dir_;
    // Set by initTestCase; the path stays usable as long as dir_ lives.
    QString recolourablePath_;
};

void TestIcons::initTestCase() {
    QVERIFY(dir_.isValid());
    recolourablePath_ = dir_.filePath(QStringLiteral("bar.svg"));
    // Closed and flushed when the function ends, so the text is on disk before an engine reads it.
    QFile file(recolourablePath_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kRecolourable);
}

void TestIcons::recolouredPerMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("normal") << int(QIcon::Normal) << kColours.normal;
    QTest::newRow("active") << int(QIcon::Active) << kColours.active;
    QTest::newRow("selected") << int(QIcon::Selected) << kColours.selected;
    QTest::newRow("disabled is its colour, never greyed") << int(QIcon::Disabled) << kColours.disabled;
    // A mode that is none of the four falls back to the normal colour.
    QTest::newRow("outside the four") << 17 << kColours.normal;
}

void TestIcons::recolouredPerMode() {
    QFETCH(int, mode);
    QFETCH(QColor, expected);
    SvgIconEngine engine(recolourablePath_, kColours);
    QVERIFY(!engine.svgFor(QIcon::Mode(mode)).contains("currentColor"));
    const QImage image = imageOf(engine.pixmap(QSize(24, 24), QIcon::Mode(mode), QIcon::Off));
    // At 24 x 24 the drawing is not scaled, so the bar covers x 0 to 7: pixel 3 lies inside it and
    // pixel 20 outside. name() leaves out alpha and compares red, green and blue.
    QCOMPARE(QColor(image.pixel(3, 12)).name(), expected.name());
    QCOMPARE(qAlpha(image.pixel(20, 12)), 0);
}

void TestIcons::fileColoursGreyedWhenDisabled() {
    // No colours are given, so the engine keeps those of the file.
    SvgIconEngine engine(QStringLiteral(":/icons/delete.svg"));
    QVERIFY(!engine.isNull());
    QCOMPARE(engine.iconName(), QStringLiteral("delete"));
    const QImage normal = imageOf(engine.pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off));
    const QImage disabled = imageOf(engine.pixmap(QSize(32, 32), QIcon::Disabled, QIcon::Off));
    int visible = 0;
    bool anyColoured = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb n = normal.pixel(x, y);
            const QRgb d = disabled.pixel(x, y);
            // Greying may change the colour but not the shape, so alpha must match at every pixel,
            // transparent ones included.
            QCOMPARE(qAlpha(d), qAlpha(n));
            // A fully transparent pixel may keep a coloured value, as the last row of greyed_data
            // shows, so it is left out of the grey check.
            if (qAlpha(d) == 0)
                continue;
            ++visible;
            QCOMPARE(qRed(d), qGreen(d));
            QCOMPARE(qGreen(d), qBlue(d));
            anyColoured |= qRed(n) != qGreen(n) || qGreen(n) != qBlue(n);
        }
    }
    // Guards against an empty picture, for which the loop would have checked almost nothing.
    QVERIFY(visible > 50);
    QVERIFY(anyColoured); // the normal icon has colours to lose
}

void TestIcons::greyed_data() {
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<QColor>("expected");
    // Each grey is lifted 55 % of the way to white: black gives 0 + 255 * 0.55 = 140.25, so 140,
    // while white has no way left to go and stays 255.
    QTest::newRow("black") << QColor(0, 0, 0) << QColor(140, 140, 140);
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(255, 255, 255);
    // grey = (11*200 + 16*0 + 5*0) >> 5 = 68; 68 + round(187 * 0.55) = 68 + 103 = 171
    QTest::newRow("red") << QColor(200, 0, 0) << QColor(171, 171, 171);
    // grey = (5 * 255) >> 5 = 39; 39 + round(216 * 0.55) = 39 + 119 = 158. The alpha of 128 is
    // kept.
    QTest::newRow("half transparent blue") << QColor(0, 0, 255, 128) << QColor(158, 158, 158, 128);
    QTest::newRow("transparent stays") << QColor(10, 200, 30, 0) << QColor(10, 200, 30, 0);
}

void TestIcons::greyed() {
    QFETCH(QColor, pixel);
    QFETCH(QColor, expected);
    // This format does not multiply colour by alpha, so the transparent row can keep its colour; a
    // premultiplied image would lose it.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, pixel.rgba());
    image.setPixel(1, 0, pixel.rgba());
    const QImage out = SvgIconEngine::greyed(image);
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    // Reads the second pixel, which shows that greying goes on past the first. fromRgba keeps the
    // alpha, which the QColor constructor for a QRgb ignores.
    const QColor got = QColor::fromRgba(out.pixel(1, 0));
    QCOMPARE(got.red(), expected.red());
    QCOMPARE(got.green(), expected.green());
    QCOMPARE(got.blue(), expected.blue());
    QCOMPARE(got.alpha(), expected.alpha());
}

void TestIcons::nullPixmaps_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("engineNull");
    // A size without area gives a null pixmap although the engine has its file; only a missing
    // file makes the engine itself null.
    QTest::newRow("zero width") << ":/icons/add.svg" << QSize(0, 16) << false;
    QTest::newRow("negative height") << ":/icons/add.svg" << QSize(16, -1) << false;
    QTest::newRow("missing file") << ":/icons/no-such-icon.svg" << QSize(16, 16) << true;
}

void TestIcons::nullPixmaps() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, engineNull);
    SvgIconEngine engine(path);
    QVERIFY(engine.pixmap(size, QIcon::Normal, QIcon::Off).isNull());
    QCOMPARE(engine.isNull(), engineNull);
}

void TestIcons::scaledPixmapSize() {
    SvgIconEngine engine(QStringLiteral(":/icons/add.svg"));
    // The size is in logical pixels: 16 * 1.5 = 24 real pixels a side, and the pixmap carries the
    // ratio 1.5.
    const QPixmap pixmap = engine.scaledPixmap(QSize(16, 16), QIcon::Normal, QIcon::Off, 1.5);
    QCOMPARE(pixmap.size(), QSize(24, 24));
    QCOMPARE(pixmap.devicePixelRatio(), 1.5);
    QCOMPARE(engine.key(), QStringLiteral("TarveloSvgIconEngine"));
    // clone() hands over a new engine that the caller must delete, hence the unique_ptr. The copy
    // has to draw the same picture as its source.
    std::unique_ptr<QIconEngine> copy(engine.clone());
    QCOMPARE(copy->iconName(), QStringLiteral("add"));
    QCOMPARE(copy->pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage(),
             engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage());
}

// An engine keeps the pixmaps it rendered: asked again, in any order of sizes, modes and scales (and more of them
// than it keeps), it hands back the pixmap it renders afresh, for a recoloured, a file-colour (greyed when
// disabled) and a mirrored icon.
void TestIcons::keptPixmapsAreTheFreshOnes() {
    std::vector<std::unique_ptr<SvgIconEngine>> engines;
    engines.push_back(std::make_unique<SvgIconEngine>(recolourablePath_, kColours));
    engines.push_back(std::make_unique<SvgIconEngine>(QStringLiteral(":/icons/delete.svg")));
    engines.push_back(std::make_unique<SvgIconEngine>(recolourablePath_, true));
    struct Ask {
        QSize size;
        QIcon::Mode mode;
        qreal scale;
    };
    std::vector<Ask> asks;
    // Four sides, four modes and three scales make 48 asks. An odd side adds one to the height, so
    // 17 asks for 17 x 18, which is not square and would show a mix-up of width and height.
    for (const int side : {16, 24, 17, 32})
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
            for (const qreal scale : {1.0, 1.5, 2.0})
                asks.push_back({QSize(side, side + (side % 2)), mode, scale});
    for (const auto &engine : engines) {
        // A copy asks for its pixmaps and keeps them; the engine renders each afresh.
        const std::unique_ptr<QIconEngine> asked(engine->clone());
        // The first round goes through the asks in order; the later ones ask for all of them
        // again, when some pixmaps are kept and others have been dropped.
        for (int round = 0; round < 3; ++round) {
            for (std::size_t k = 0; k < asks.size(); ++k) {
                // Each round in another order, so that an ask finds the kept pixmaps of others before its own.
                const std::size_t step = round == 0 ? 1 : round == 1 ? 7 : 11; // prime to 48: each ask once
                // With step 7, k = 7 gives 49 % 48 = 1, so the ask next to the first comes up only
                // at the eighth turn.
                const Ask &ask = asks[(k * step) % asks.size()];
                const QPixmap kept = asked->scaledPixmap(ask.size, ask.mode, QIcon::Off, ask.scale);
                // renderedPixmap takes real pixels, so the size is scaled beforehand: 17 x 18 at
                // 1.5 becomes 25.5 x 27, rounded to 26 x 27.
                const QPixmap fresh = engine->renderedPixmap(
                    QSize(qRound(ask.size.width() * ask.scale), qRound(ask.size.height() * ask.scale)), ask.mode,
                    ask.scale);
                // Two null pixmaps would compare equal below, so an empty result has to be ruled
                // out first.
                QVERIFY(!fresh.isNull());
                QCOMPARE(kept.toImage(), fresh.toImage());
            }
        }
    }
}

void TestIcons::mirroredPaintsReversed() {
    const QIcon mirrored = SvgIconEngine::fileColoursMirrored(recolourablePath_);
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        mirrored.paint(&painter, image.rect(), Qt::AlignCenter, QIcon::Normal);
    }
    // The file's own colour of currentColor is black; the bar is now on the right.
    QCOMPARE(qAlpha(image.pixel(3, 12)), 0);
    // Mirrored, the bar covers x 16 to 23 instead of 0 to 7. The limit of 200 leaves some room for
    // smoothing.
    QVERIFY(qAlpha(image.pixel(20, 12)) > 200);

    // The same file without the mirror, so the change of side is due to the mirroring and not to
    // the file.
    const QIcon plain = SvgIconEngine::fileColours(recolourablePath_);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        plain.paint(&painter, image.rect(), Qt::AlignCenter, QIcon::Normal);
    }
    QVERIFY(qAlpha(image.pixel(3, 12)) > 200);
    QCOMPARE(qAlpha(image.pixel(20, 12)), 0);
}

void TestIcons::cacheSharesPerName() {
    const QIcon a = tarvelo::icons::get(QStringLiteral("delete"));
    const QIcon b = tarvelo::icons::get(QStringLiteral("delete"));
    const QIcon m = tarvelo::icons::mirrored(QStringLiteral("delete"));
    QVERIFY(!a.isNull());
    // Equal cache keys mean that both calls gave the same icon and not two drawn from one file.
    QCOMPARE(a.cacheKey(), b.cacheKey());
    // The mirrored icon has the same name, so it must be kept apart from the plain one.
    QVERIFY(a.cacheKey() != m.cacheKey());
    QVERIFY(a.cacheKey() != tarvelo::icons::get(QStringLiteral("add")).cacheKey());
    const QIcon missing = tarvelo::icons::get(QStringLiteral("no-such-icon"));
    QVERIFY(missing.isNull());
    QCOMPARE(missing.cacheKey(), tarvelo::icons::get(QStringLiteral("no-such-icon")).cacheKey());
}

void TestIcons::everyToolIconIsDrawn() {
    tarvelo::initResources();
    int count = 0;
    // Looks in this one directory only: without the Subdirectories flag the files in
    // :/icons/tabler are not met, and those are meant to hold currentColor.
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        ++count;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // These icons are drawn without given colours, where currentColor would come out black.
        QVERIFY2(!file.readAll().contains("currentColor"), qPrintable(path));
        const QString name = QFileInfo(path).completeBaseName();
        const QImage image = imageOf(tarvelo::icons::get(name).pixmap(QSize(24, 24)));
        int visible = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                visible += qAlpha(image.pixel(x, y)) > 0;
        // At least 21 of the 576 pixels must show, so a file that loads but draws next to nothing
        // fails by name.
        QVERIFY2(visible > 20, qPrintable(name));
    }
    // Adding or removing an icon in the directory means changing this number, and the total in
    // bundleHoldsItsFiles with it.
    QCOMPARE(count, 73);
    // The opposite of the check above: these two are there to be recoloured and would ignore given
    // colours without currentColor.
    for (const char *name : {"list-details", "dots"}) {
        QFile file(QStringLiteral(":/icons/tabler/%1.svg").arg(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("currentColor"));
    }
}

void TestIcons::appIconHasSevenSizes() {
    const QIcon icon = tarvelo::appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // Lists compare in order, so the sizes must come smallest first. The extra parentheses keep
    // the commas from splitting the macro's arguments.
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
}

void TestIcons::splashCarriesVersion_data() {
    QTest::addColumn<double>("ratio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("2") << 2.0;
}

void TestIcons::splashCarriesVersion() {
    QFETCH(double, ratio);
    // A fixed text, so it has to change together with the program's version.
    QCOMPARE(tarvelo::version(), QStringLiteral("4.0.0-beta9"));
    const QPixmap splash = tarvelo::splashPixmap(ratio);
    // The splash keeps its 800 x 451 pixels and a ratio of 1 for both screen ratios asked for.
    QCOMPARE(splash.size(), QSize(800, 451));
    QCOMPARE(splash.devicePixelRatio(), 1.0);
    QPixmap plain;
    // The bare picture from the bundle, against which the drawn text is found.
    QVERIFY(plain.load(QStringLiteral(":/splash/splash-tarvelo2026-800x451.png")));
    // The version text changes pixels in the lower left area only.
    const QImage a = splash.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = plain.toImage().convertToFormat(QImage::Format_RGB32);
    // Starts null and grows by one pixel at a time; uniting a null rectangle with another gives
    // the other, so the result is the smallest box around all differences.
    QRect changed;
    for (int y = 0; y < 451; ++y)
        for (int x = 0; x < 800; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isEmpty());
    // right() and bottom() are the last pixels inside the box. The text must start no further left
    // than x = 28, end before the middle at 400 and stay within rows 421 to 445.
    QVERIFY2(changed.left() >= 28 && changed.right() < 400 && changed.top() > 420 && changed.bottom() <= 445,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(changed.x())
                            .arg(changed.y())
                            .arg(changed.width())
                            .arg(changed.height())));
}

void TestIcons::bundleHoldsItsFiles() {
    tarvelo::initResources();
    int count = 0;
    // Goes through all levels, unlike the walk in everyToolIconIsDrawn, so the nested icons are
    // counted too.
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Qt keeps resources of its own (":/qt-project.org", ":/qpdf") in the same tree.
        if (path.startsWith(QLatin1String(":/icons/")) || path.startsWith(QLatin1String(":/style/")) ||
            path.startsWith(QLatin1String(":/splash/")))
            ++count;
    }
    // Includes the 73 icons counted in everyToolIconIsDrawn; the number has to follow each file
    // added to or taken from the three directories.
    QCOMPARE(count, 87);
    // These arrows have their colour written in the file, so a change of the theme colour does not
    // reach them. The check fails until file and theme agree: @disabled for the names with
    // "disabled", @textSecondary for the others.
    for (const char *path : {":/style/field-up.svg", ":/style/field-up-disabled.svg", ":/style/field-down.svg",
                             ":/style/field-down-disabled.svg"}) {
        QFile file{QString::fromLatin1(path)};
        QVERIFY2(file.open(QIODevice::ReadOnly), path);
        // The byte search minds upper and lower case, and QColor::name() gives small letters, so
        // the theme's name is raised to capitals to match the files.
        const QByteArray svg = file.readAll();
        QVERIFY(
            svg.contains(QString(path).contains(QLatin1String("disabled"))
                             ? tarvelo::theme::color(QStringLiteral("@disabled")).name().toUpper().toLatin1()
                             : tarvelo::theme::color(QStringLiteral("@textSecondary")).name().toUpper().toLatin1()));
    }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
