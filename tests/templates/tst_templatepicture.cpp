// The template picture: its three states, colours, load arrows, the focused mark, thumbnails and
// the choice of the window shown.
#include "engine/generated_section.h"
#include "templates/TemplateDrawing.h"
#include "templates/TemplatePicture.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

using slope_stability::GeneratedSection;
using tarvelo::TemplateMark;
using tarvelo::TemplatePicture;

namespace {

void addRegion(GeneratedSection &s, const std::vector<std::pair<double, double>> &corners, const std::string &name) {
    slope_stability::Region region;
    region.id = static_cast<int>(s.regions.size()) + 1;
    for (const auto &[x, y] : corners) {
        slope_stability::RegionPoint p;
        p.id = static_cast<int>(s.points.size()) + 1;
        p.x = x;
        p.y = y;
        s.points.push_back(p);
        region.point_ids.push_back(p.id);
    }
    s.regions.push_back(region);
    s.region_names.push_back(name);
}

// A bank: ground at 0 on the left, falling to a bed at -5, with river water up to -2.
GeneratedSection bank() {
    GeneratedSection s;
    addRegion(s, {{0, 0}, {10, 0}, {20, -5}, {30, -5}, {30, -15}, {0, -15}}, "Layer 1");
    s.water_line = {{0, -2}, {30, -2}};
    s.x_left = 0;
    s.x_right = 30;
    s.y_toe = -5;
    s.y_crest = 0;
    return s;
}

// A flat strip 100 m wide and 10 m deep: drawn without marks into 212 x 116 at 2 px per metre,
// its ground at pixel row 50 and x = 0 at pixel column 6.
GeneratedSection flat() {
    GeneratedSection s;
    addRegion(s, {{0, 0}, {100, 0}, {100, -10}, {0, -10}}, "Layer 1");
    s.x_left = 0;
    s.x_right = 100;
    s.y_toe = 0;
    s.y_crest = 0;
    return s;
}

QImage grab(TemplatePicture &picture) {
    return picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int countColour(const QImage &image, const QColor &colour, int inset = 0) {
    int n = 0;
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    return n;
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TemplatePictureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void greysTheLastGoodSectionAfterAFailedBuild() {
        TemplatePicture picture;
        picture.resize(600, 200);
        const std::vector<TemplateMark> marks{{TemplateMark::VerticalDimension, "h", 10, -5, 10, 0, "H", 8, 0, 0}};
        picture.setSection(bank(), marks, QString());
        const QImage good = grab(picture);
        QVERIFY(countColour(good, QColor("#b0d0f0")) > 0);
        QVERIFY(countColour(good, tarvelo::kMarkColor) > 0);

        picture.setSection(std::nullopt, marks, QStringLiteral("Bank: too steep."));
        const QImage grey = grab(picture);
        const QColor water = QColor(202, 202, 202).lighter(115);
        QCOMPARE(tarvelo::greyed(QColor("#b0d0f0")).rgb(), water.rgb());
        QVERIFY(countColour(grey, water) > 0);
        QCOMPARE(countColour(grey, tarvelo::kMarkColor), 0);
        // Inside the border every pixel is a grey: nothing is drawn in colour.
        for (int y = 1; y < grey.height() - 1; ++y)
            for (int x = 1; x < grey.width() - 1; ++x) {
                const QColor c = grey.pixelColor(x, y);
                QVERIFY2(c.red() == c.green() && c.green() == c.blue(), qPrintable(c.name()));
            }

        picture.setSection(bank(), marks, QString());
        const QImage again = grab(picture);
        QVERIFY(countColour(again, QColor("#b0d0f0")) > 0);
        QVERIFY(countColour(again, tarvelo::kMarkColor) > 0);
    }

    void showsAnEmptyBoxBeforeAnyGoodBuild() {
        TemplatePicture picture;
        picture.resize(300, 200);
        picture.setSection(std::nullopt, {}, QStringLiteral("Bank: too steep."));
        const QImage image = grab(picture);
        const QColor border("#d0d4da");
        for (const QPoint p : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199), QPoint(150, 0)})
            QCOMPARE(image.pixelColor(p).rgb(), border.rgb());
        QCOMPARE(countColour(image, Qt::white, 1), 298 * 198);
    }

    void fillsTheThirteenthRegionLikeTheFirst() {
        GeneratedSection s;
        for (int i = 0; i < 13; ++i)
            addRegion(s, {{i * 10.0, 0}, {i * 10.0 + 10, 0}, {i * 10.0 + 10, -10}, {i * 10.0, -10}},
                      "Block " + std::to_string(i));
        s.x_left = 0;
        s.x_right = 130;
        const QImage image = TemplatePicture::render(s, QSize(1312, 116), 1).toImage();
        // 1300 px for 130 m: region 13 spans columns 1206 to 1306.
        QCOMPARE(image.pixelColor(1256, 60).name(), QStringLiteral("#d9c08c"));
        QCOMPARE(image.pixelColor(56, 60).name(), QStringLiteral("#d9c08c"));
        QCOMPARE(image.pixelColor(156, 60).name(), QStringLiteral("#9fb3b8"));
    }

    void drawsLoadArrowsByTheBandsWidth_data() {
        QTest::addColumn<double>("xEnd");
        QTest::addColumn<QList<int>>("arrows");
        // The band starts at x = 10 m (pixel 26).
        QTest::newRow("30 px") << 25.0 << QList<int>{41};
        QTest::newRow("66 px") << 43.0 << QList<int>{48, 70};
    }
    void drawsLoadArrowsByTheBandsWidth() {
        QFETCH(double, xEnd);
        QFETCH(QList<int>, arrows);
        GeneratedSection s = flat();
        s.loads.push_back({10.0, xEnd, 20.0});
        QImage image(212, 116, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            tarvelo::paintSection(painter, QRectF(0, 0, 212, 116), s, {}, std::string(), false);
        }
        QCOMPARE(image.pixelColor(100, 60).name(), QStringLiteral("#d9c08c")); // ground below row 50
        // Along row 45, inside the band, the arrows (shaft and head) are the only dark pixels:
        // one group of columns per arrow, centred on it.
        const int first = 26 + 2;
        const int last = 6 + static_cast<int>(2 * xEnd) - 2;
        QList<QPair<int, int>> groups;
        for (int x = first; x <= last; ++x) {
            if (image.pixelColor(x, 45).green() >= 0x98)
                continue;
            if (groups.isEmpty() || x > groups.back().second + 5)
                groups.append({x, x});
            else
                groups.back().second = x;
        }
        QCOMPARE(groups.size(), arrows.size());
        for (int i = 0; i < arrows.size(); ++i) {
            const double middle = (groups[i].first + groups[i].second) / 2.0;
            QVERIFY2(std::abs(middle - arrows[i]) <= 1, qPrintable(QString::number(middle)));
        }
    }

    void rendersThumbnailsAtTheirRatio() {
        const QPixmap pixmap = TemplatePicture::render(bank(), QSize(300, 180), 2);
        QCOMPARE(pixmap.size(), QSize(600, 360));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        const QImage image = pixmap.toImage();
        QCOMPARE(image.pixelColor(0, 0).name(), QStringLiteral("#ffffff")); // no border
        QCOMPARE(image.pixelColor(599, 359).name(), QStringLiteral("#ffffff"));
    }

    void drawsTheFocusedMarkOrangeAndRepaintsOnlyOnAChange() {
        TemplatePicture picture;
        picture.resize(600, 380);
        const std::vector<TemplateMark> marks{
            {TemplateMark::VerticalDimension, "h", 10, -5, 10, 0, "H = 5.00", 8, 0, 0},
            {TemplateMark::HorizontalDimension, "b", -5, 0, 0, 10, "B = 10.00", 20, 0, 0}};
        picture.setSection(bank(), marks, QString());
        picture.setFocusKey("h");
        QImage image = grab(picture);
        QVERIFY(countColour(image, tarvelo::kFocusColor) > 0);
        QVERIFY(countColour(image, tarvelo::kMarkColor) > 0);
        picture.setFocusKey("nothing");
        image = grab(picture);
        QCOMPARE(countColour(image, tarvelo::kFocusColor), 0);

        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        PaintCounter counter;
        picture.installEventFilter(&counter);
        picture.setFocusKey("h");
        QTRY_COMPARE(counter.paints, 1);
        picture.setFocusKey("h");
        QTest::qWait(50);
        QCOMPARE(counter.paints, 1);
    }

    void widensTheViewToTheAspect() {
        const GeneratedSection s = bank();
        // Without an aspect: the slope (x 10 to 20) with 18 % margins, ground 0.6 of the relief below.
        tarvelo::TemplateView v = tarvelo::viewFor(s, 0);
        QCOMPARE(v.x0, 8.2);
        QCOMPARE(v.x1, 21.8);
        QCOMPARE(v.y1, 0.0);
        QCOMPARE(v.y0, -8.0);
        // Wider areas show more of the model, up to all of it.
        v = tarvelo::viewFor(s, 2.5);
        QCOMPARE(v.x1 - v.x0, 20.0);
        QCOMPARE(v.y0, -8.0);
        v = tarvelo::viewFor(s, 10);
        QCOMPARE(v.x0, 0.0);
        QCOMPARE(v.x1, 30.0);
        // A tall area lowers the bottom instead, but not below the lowest point.
        v = tarvelo::viewFor(s, 1);
        QCOMPARE(v.x1 - v.x0, 13.6);
        QCOMPARE(v.y0, -13.6);
        v = tarvelo::viewFor(s, 0.5);
        QCOMPARE(v.y0, -15.0);
    }

    void showsTheUpperPartOfTheDeepestNumberedLayer() {
        GeneratedSection s;
        addRegion(s, {{0, 0}, {10, 0}, {20, -5}, {30, -5}, {30, -8}, {0, -8}}, "Layer 1");
        addRegion(s, {{0, -8}, {30, -8}, {30, -28}, {0, -28}}, "Layer 2");
        s.x_left = 0;
        s.x_right = 30;
        // The ground 0.6 of the relief below the bed would be -8: Layer 2's upper 35 % reaches -15.
        QCOMPARE(tarvelo::viewFor(s, 0).y0, -15.0);
        s.region_names[1] = "Bedrock";
        QCOMPARE(tarvelo::viewFor(s, 0).y0, -8.0);
    }

    void findsTheTopOfTheSection() {
        const GeneratedSection s = bank();
        QCOMPARE(tarvelo::groundAt(s, 5), 0.0);
        QCOMPARE(tarvelo::groundAt(s, 15), -2.5);
        QCOMPARE(tarvelo::groundAt(s, 40), -5.0); // beyond every edge: y_toe
    }
};

QTEST_MAIN(TemplatePictureTest)
#include "tst_templatepicture.moc"
