/*
 * Puts raw entries into a private settings store and checks what the preference functions make of
 * them, then checks the setters by reading the store back. The rules tested are that missing or
 * damaged entries give defaults, numbers out of range are brought to the nearest bound, and limits
 * that do not fall are refused as a set. The store is cleared before each test and each data row,
 * so a row starts from defaults plus what it writes itself. The remaining tests cover values
 * worked out from the preferences: safety bands, the slip fill and the soil palettes.
 */
#include "TestSettings.h"

#include "widgets/Preferences.h"

#include <QtTest>

#include <thread>

using tarvelo::FsCriteria;
using tarvelo::SlipStyle;

class TestPreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void storeIsTheDefaultSettings();
    void fsDecimals_data();
    void fsDecimals();
    void fsLabelColor_data();
    void fsLabelColor();
    void fsLabelStyleRead_data();
    void fsLabelStyleRead();
    void criteriaRead_data();
    void criteriaRead();
    void criteriaWriteOnlyWhenFalling();
    void heldReadsKeepTheStoreOfTheirStart();
    void bands_data();
    void bands();
    void slipStyleRead_data();
    void slipStyleRead();
    void slipLineFollowsPaletteWhenEqual();
    void fill_data();
    void fill();
    void paletteKey_data();
    void paletteKey();
    void paletteTable();
    void materialFill_data();
    void materialFill();

private:
    // A member, so it is in place before initTestCase runs and lasts until the last test is done.
    PrivateSettings settings_;
};

void TestPreferences::initTestCase() {
    QVERIFY(settings_.isValid());
}

void TestPreferences::init() {
    // Qt Test calls init before every data row too. Without the clearing, an "absent" row would
    // read the entry left by the row before it.
    PrivateSettings::clear();
}

void TestPreferences::storeIsTheDefaultSettings() {
    {
        QSettings store = tarvelo::preferencesStore();
        store.setValue(QStringLiteral("display/fsDecimals"), 5);
    }
    // A default-constructed QSettings must find the entry, which shows that preferencesStore()
    // opens the same store and not one of its own.
    QCOMPARE(QSettings().value(QStringLiteral("display/fsDecimals")).toInt(), 5);
    // The file must lie below the private path; otherwise the clearing in init would hit settings
    // outside the test.
    QVERIFY(QSettings().fileName().startsWith(settings_.path()));
}

void TestPreferences::fsDecimals_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    // An invalid QVariant means that the test writes no entry at all.
    QTest::newRow("absent") << QVariant() << 3;
    QTest::newRow("in range") << QVariant(4) << 4;
    // The accepted range is 2 to 6: a whole number outside it moves to the nearer end, so 9 gives
    // 6 and 1 gives 2.
    QTest::newRow("above") << QVariant(9) << 6;
    QTest::newRow("below") << QVariant(1) << 2;
    QTest::newRow("negative") << QVariant(-5) << 2;
    // A damaged entry is no choice of the user's: it reads as the default, not as 0 brought to 2.
    QTest::newRow("no number") << QVariant(QStringLiteral("many")) << 3;
    QTest::newRow("digits then letters") << QVariant(QStringLiteral("4dp")) << 3;
    // Not cut to 4 or rounded: a fraction counts as damaged and gives the default 3, while the
    // double 4.0 below is whole and is taken.
    QTest::newRow("not whole") << QVariant(QStringLiteral("4.5")) << 3;
    QTest::newRow("as text") << QVariant(QStringLiteral(" 5 ")) << 5;
    QTest::newRow("a whole double") << QVariant(4.0) << 4;
}

void TestPreferences::fsDecimals() {
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    if (stored.isValid())
        tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), stored);
    QCOMPARE(tarvelo::fsDecimalsPreference(), expected);
}

void TestPreferences::fsLabelColor_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QVariant() << "#b41414";
    QTest::newRow("stored") << QVariant(QStringLiteral("#102030")) << "#102030";
    QTest::newRow("named colour") << QVariant(QStringLiteral("green")) << "#008000";
    // Text that QColor cannot read falls back to the default colour.
    QTest::newRow("unreadable") << QVariant(QStringLiteral("#zzzzzz")) << "#b41414";
}

void TestPreferences::fsLabelColor() {
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    if (stored.isValid())
        tarvelo::preferencesStore().setValue(QStringLiteral("display/fsLabelColor"), stored);
    QCOMPARE(tarvelo::fsLabelColorPreference().name(), expected);
}

void TestPreferences::fsLabelStyleRead_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pictureSize");
    QTest::addColumn<bool>("withMethod");
    QTest::newRow("absent") << QVariantMap{} << 18 << 12 << true;
    QTest::newRow("stored") << QVariantMap{{"display/fsLabelSize", 30},
                                           {"display/fsPictureLabelSize", 9},
                                           {"display/fsLabelMethod", false}}
                            << 30 << 9 << false;
    // Each size has its own bounds: 90 comes down to 48 for the label, and 2 goes up to 8 for the
    // picture label.
    QTest::newRow("out of range") << QVariantMap{{"display/fsLabelSize", 90}, {"display/fsPictureLabelSize", 2}} << 48
                                  << 8 << true;
    QTest::newRow("no number keeps the default")
        << QVariantMap{{"display/fsLabelSize", "big"}, {"display/fsPictureLabelSize", ""}} << 18 << 12 << true;
    // The text must be a whole number from end to end. Reading only the leading digits would give
    // 30 and 9 here instead of the defaults 18 and 12.
    QTest::newRow("part of a number keeps the default")
        << QVariantMap{{"display/fsLabelSize", "30pt"}, {"display/fsPictureLabelSize", "9.5"}} << 18 << 12 << true;
}

void TestPreferences::fsLabelStyleRead() {
    QFETCH(QVariantMap, stored);
    QFETCH(int, size);
    QFETCH(int, pictureSize);
    QFETCH(bool, withMethod);
    {
        QSettings store = tarvelo::preferencesStore();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            store.setValue(it.key(), it.value());
    }
    const tarvelo::FsLabelStyle style = tarvelo::fsLabelStylePreference();
    QCOMPARE(style.size, size);
    QCOMPARE(style.pictureSize, pictureSize);
    QCOMPARE(style.withMethod, withMethod);
    // No row stores a background flag or a colour, so both must come out as defaults whatever the
    // other entries hold.
    QVERIFY(style.withBackground);
    QCOMPARE(style.colour.name(), QStringLiteral("#b41414"));
}

void TestPreferences::criteriaRead_data() {
    QTest::addColumn<QVariantList>("limits");
    QTest::addColumn<QList<double>>("expected");
    const QList<double> defaults{1.5, 1.3, 1.0};
    QTest::newRow("falling kept") << QVariantList{2.0, 1.5, 1.1} << QList<double>{2.0, 1.5, 1.1};
    // One bad pair discards the whole set: 1.2 lies below 1.3, so the valid 1.3 and 1.0 are not
    // kept as stored choices either.
    QTest::newRow("first below second resets") << QVariantList{1.2, 1.3, 1.0} << defaults;
    // The limits must fall strictly; an equal pair would leave the band between them empty.
    QTest::newRow("equal resets") << QVariantList{1.3, 1.3, 1.0} << defaults;
    QTest::newRow("last above second resets") << QVariantList{1.5, 1.0, 1.2} << defaults;
    QTest::newRow("as text") << QVariantList{"2", " 1.5", "1.1 "} << QList<double>{2.0, 1.5, 1.1};
    // A damaged limit does not read as 0 (which still falls below 1.3): none of the three is kept.
    QTest::newRow("one is no number") << QVariantList{1.5, 1.3, "low"} << defaults;
    QTest::newRow("decimal comma") << QVariantList{"1,8", 1.3, 1.0} << defaults;
    // A choice beyond the dialog's fields is still the user's: the dialog shows it as it is.
    QTest::newRow("beyond what the dialog sets") << QVariantList{20.0, 15.0, 12.0} << QList<double>{20.0, 15.0, 12.0};
    // These limits do fall, but the last one must also be above zero, so -1.0 here and 0.0 in the
    // next row both reset the set.
    QTest::newRow("negative") << QVariantList{1.5, 1.3, -1.0} << defaults;
    QTest::newRow("zero") << QVariantList{1.5, 1.3, 0.0} << defaults;
}

void TestPreferences::criteriaRead() {
    QFETCH(QVariantList, limits);
    QFETCH(QList<double>, expected);
    {
        QSettings store = tarvelo::preferencesStore();
        for (int i = 0; i < 3; ++i)
            store.setValue(QStringLiteral("display/fsLimit%1").arg(i + 1), limits[i]);
        // Covers the three cases for a colour: entry 2 is readable, entry 3 is not, and entries 1
        // and 4 are absent.
        store.setValue(QStringLiteral("display/fsColour2"), QStringLiteral("#123456"));
        store.setValue(QStringLiteral("display/fsColour3"), QStringLiteral("not a colour"));
        store.setValue(QStringLiteral("display/fsAllBlack"), true);
    }
    const FsCriteria criteria = tarvelo::fsCriteriaPreference();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(criteria.limits[i], expected[i]);
    // Colours and the all-black flag are kept whatever the limits.
    QCOMPARE(criteria.colours[0].name(), QStringLiteral("#000000"));
    // The keys count from 1 and the array from 0, so fsColour2 is read into colours[1].
    QCOMPARE(criteria.colours[1].name(), QStringLiteral("#123456"));
    QCOMPARE(criteria.colours[2].name(), QStringLiteral("#c2410c"));
    QCOMPARE(criteria.colours[3].name(), QStringLiteral("#c00000"));
    QVERIFY(criteria.allBlack);
}

void TestPreferences::criteriaWriteOnlyWhenFalling() {
    FsCriteria refused;
    // The equal first pair makes the set invalid. The setter must then write nothing, not even the
    // valid allBlack flag, so the store stays without keys.
    refused.limits = {1.0, 1.0, 0.5};
    refused.allBlack = true;
    tarvelo::setFsCriteriaPreference(refused);
    QVERIFY(tarvelo::preferencesStore().allKeys().isEmpty());

    FsCriteria written;
    written.limits = {1.6, 1.25, 0.9};
    // Changes the last colour only, to check that index 3 is stored under fsColour4.
    written.colours[3] = QColor(0x11, 0x22, 0x33);
    tarvelo::setFsCriteriaPreference(written);
    const FsCriteria read = tarvelo::fsCriteriaPreference();
    QCOMPARE(read.limits[0], 1.6);
    QCOMPARE(read.limits[1], 1.25);
    QCOMPARE(read.limits[2], 0.9);
    QCOMPARE(read.colours[3].name(), QStringLiteral("#112233"));
    QCOMPARE(tarvelo::preferencesStore().value(QStringLiteral("display/fsColour4")).toString(),
             QStringLiteral("#112233"));
    QVERIFY(!read.allBlack);
}

void TestPreferences::heldReadsKeepTheStoreOfTheirStart() {
    // These values are written before the hold begins, so they are the ones that reads on this
    // thread must return while it lasts.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 4);
    FsCriteria before;
    before.limits = {1.6, 1.25, 0.9};
    tarvelo::setFsCriteriaPreference(before);
    FsCriteria after;
    after.limits = {2.0, 1.5, 1.1};
    {
        const tarvelo::FsPreferencesHold hold;
        // Writes still reach the store during the hold; it is the reads on this thread that stay
        // at 4 and 1.6.
        tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 2);
        tarvelo::setFsCriteriaPreference(after);
        { const tarvelo::FsPreferencesHold inner; }
        // The inner hold's end is not the outer one's.
        QCOMPARE(tarvelo::fsDecimalsPreference(), 4);
        QCOMPARE(tarvelo::fsCriteriaPreference().limits[0], 1.6);
        // Another thread reads the store itself.
        int otherThread = 0;
        // Joined at once, so the plain int is written before it is compared and needs no lock.
        std::thread([&otherThread] { otherThread = tarvelo::fsDecimalsPreference(); }).join();
        QCOMPARE(otherThread, 2);
    }
    // With the outer hold gone, reads return what was written in the meantime: 2 decimals and a
    // first limit of 2.0.
    QCOMPARE(tarvelo::fsDecimalsPreference(), 2);
    QCOMPARE(tarvelo::fsCriteriaPreference().limits[0], 2.0);
}

void TestPreferences::bands_data() {
    QTest::addColumn<double>("fs");
    QTest::addColumn<int>("band");
    // A value equal to a limit belongs to the better band, so the comparison is "at least": 1.5 is
    // in band 1 and 1.499 in band 2. The rows rely on the default limits 1.5, 1.3 and 1.0.
    QTest::newRow("at limit 1") << 1.5 << 1;
    QTest::newRow("above") << 3.0 << 1;
    QTest::newRow("just under limit 1") << 1.499 << 2;
    QTest::newRow("at limit 2") << 1.3 << 2;
    QTest::newRow("at limit 3") << 1.0 << 3;
    QTest::newRow("under limit 3") << 0.99 << 4;
}

void TestPreferences::bands() {
    QFETCH(double, fs);
    QFETCH(int, band);
    FsCriteria criteria;
    QCOMPARE(criteria.band(fs), band);
    // Bands count from 1 and colours from 0, so band 4 uses colours[3].
    QCOMPARE(criteria.colourFor(fs), criteria.colours[band - 1]);
    // The flag overrides the band's colour but leaves the colours themselves as they are.
    criteria.allBlack = true;
    QCOMPARE(criteria.colourFor(fs), QColor(Qt::black));
}

void TestPreferences::slipStyleRead_data() {
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QString>("hatch");
    // Without a stored line colour the palette supplies it, which is why this row and the next
    // differ in the line and agree in the hatch.
    QTest::newRow("defaults") << "PASTEL" << QVariantMap{} << "#d0021b" << 0 << 43 << "#aa2828";
    QTest::newRow("defaults deep earth") << "DEEP_EARTH" << QVariantMap{} << "#ff5a5a" << 0 << 43 << "#aa2828";
    // A stored #c81e1e counts as no choice, so the palette's colour is used. The next row shows
    // that the case of the hex digits does not matter.
    QTest::newRow("unchosen line colour")
        << "PASTEL" << QVariantMap{{"display/slipLineColor", "#c81e1e"}} << "#d0021b" << 0 << 43 << "#aa2828";
    QTest::newRow("unchosen line colour deep earth")
        << "DEEP_EARTH" << QVariantMap{{"display/slipLineColor", "#C81E1E"}} << "#ff5a5a" << 0 << 43 << "#aa2828";
    QTest::newRow("chosen line colour") << "PASTEL" << QVariantMap{{"display/slipLineColor", "#00ff00"}} << "#00ff00"
                                        << 0 << 43 << "#aa2828";
    QTest::newRow("unreadable line colour")
        << "PASTEL" << QVariantMap{{"display/slipLineColor", "nope"}} << "#d0021b" << 0 << 43 << "#aa2828";
    // The pattern is held to 0 to 5 and the opacity to 0 to 100, so 7 gives 5 and 150 gives 100.
    // The unreadable hatch colour falls back by itself without touching the two numbers.
    QTest::newRow("clamped high") << "PASTEL"
                                  << QVariantMap{{"display/slipHatchPattern", 7},
                                                 {"display/slipHatchOpacity", 150},
                                                 {"display/slipHatchColor", "x"}}
                                  << "#d0021b" << 5 << 100 << "#aa2828";
    QTest::newRow("clamped low") << "PASTEL"
                                 << QVariantMap{{"display/slipHatchPattern", -1}, {"display/slipHatchOpacity", -3}}
                                 << "#d0021b" << 0 << 0 << "#aa2828";
    QTest::newRow("stored hatch colour") << "PASTEL"
                                         << QVariantMap{{"display/slipHatchColor", "#0000ff"},
                                                        {"display/slipHatchOpacity", "abc"}}
                                         << "#d0021b" << 0 << 43 << "#0000ff";
    // Damaged text gives the default and is not clamped: "70.5" reads as 43, not as 70.
    QTest::newRow("damaged pattern and opacity")
        << "PASTEL" << QVariantMap{{"display/slipHatchPattern", "4x"}, {"display/slipHatchOpacity", "70.5"}}
        << "#d0021b" << 0 << 43 << "#aa2828";
}

void TestPreferences::slipStyleRead() {
    QFETCH(QString, palette);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, line);
    QFETCH(int, pattern);
    QFETCH(int, opacity);
    QFETCH(QString, hatch);
    // The palette has to be stored before the style is read, since it decides the line colour when
    // none is chosen.
    tarvelo::setSoilPalettePreference(palette);
    {
        QSettings store = tarvelo::preferencesStore();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            store.setValue(it.key(), it.value());
    }
    const SlipStyle style = tarvelo::slipStylePreference();
    QCOMPARE(style.lineColor.name(), line);
    QCOMPARE(style.hatchPattern, pattern);
    QCOMPARE(style.hatchOpacity, opacity);
    QCOMPARE(style.hatchColor.name(), hatch);
    QVERIFY(style.halo);
}

void TestPreferences::slipLineFollowsPaletteWhenEqual() {
    SlipStyle style;
    style.lineColor = QColor(0xD0, 0x02, 0x1B); // the PASTEL palette's slip colour
    style.halo = false;
    style.hatchPattern = 9; // written as given, clamped on reading
    tarvelo::setSlipStylePreference(style);
    QSettings store = tarvelo::preferencesStore();
    // A line colour equal to the active palette's is left out of the store. Stored, it would stay
    // fixed when the palette changes.
    QVERIFY(!store.contains(QStringLiteral("display/slipLineColor")));
    QCOMPARE(store.value(QStringLiteral("display/slipHatchPattern")).toInt(), 9);
    QCOMPARE(tarvelo::slipStylePreference().hatchPattern, 5);
    QVERIFY(!tarvelo::slipStylePreference().halo);

    tarvelo::setSoilPalettePreference(QStringLiteral("DEEP_EARTH"));
    // The line now takes the new palette's colour, although the style was not saved again.
    QCOMPARE(tarvelo::slipStylePreference().lineColor.name(), QStringLiteral("#ff5a5a"));

    style.lineColor = QColor(0x12, 0x34, 0x56);
    tarvelo::setSlipStylePreference(style);
    // This colour differs from the palette's, so it is stored. The QSettings object opened earlier
    // sees the entry because objects for the same file share their data within a process.
    QCOMPARE(store.value(QStringLiteral("display/slipLineColor")).toString(), QStringLiteral("#123456"));
}

void TestPreferences::fill_data() {
    QTest::addColumn<QColor>("hatch");
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("alpha");
    // The default hatch #aa2828 is filled with the lighter #c83c3c, while other hatch colours fill
    // with themselves. The alphas in these rows fit 81 * opacity / 100, rounded: 43 gives 34.83,
    // so 35, and 60 gives 48.6, so 49.
    QTest::newRow("default") << QColor(0xaa, 0x28, 0x28) << 0 << 43 << "#c83c3c" << 35;
    // Pattern 5 gives alpha 0 whatever the opacity; by the sum above, 43 would have given 35.
    QTest::newRow("solid") << QColor(0xaa, 0x28, 0x28) << 5 << 43 << "#c83c3c" << 0;
    QTest::newRow("full opacity") << QColor(0xaa, 0x28, 0x28) << 1 << 100 << "#c83c3c" << 81;
    QTest::newRow("zero opacity") << QColor(0x10, 0x20, 0x30) << 2 << 0 << "#102030" << 0;
    QTest::newRow("own colour") << QColor(0x10, 0x20, 0x30) << 4 << 60 << "#102030" << 49;
    // fill() limits the opacity itself, as a style built in code has not passed through the
    // clamping on reading: 300 counts as 100 and gives 81.
    QTest::newRow("opacity over range") << QColor(0x10, 0x20, 0x30) << 4 << 300 << "#102030" << 81;
}

void TestPreferences::fill() {
    QFETCH(QColor, hatch);
    QFETCH(int, pattern);
    QFETCH(int, opacity);
    QFETCH(QString, colour);
    QFETCH(int, alpha);
    SlipStyle style;
    style.hatchColor = hatch;
    style.hatchPattern = pattern;
    style.hatchOpacity = opacity;
    QCOMPARE(style.fill().name(), colour);
    QCOMPARE(style.fill().alpha(), alpha);
}

void TestPreferences::paletteKey_data() {
    QTest::addColumn<QString>("key");
    // The slot is the palette's index in soilPalettes().
    QTest::addColumn<int>("slot");
    QTest::newRow("earth") << "EARTH" << 0;
    QTest::newRow("deep earth") << "DEEP_EARTH" << 6;
    QTest::newRow("light tint") << "LIGHT_TINT" << 5;
    // Keys match by exact case. This one, an unknown key and an empty one all lead to slot 1.
    QTest::newRow("lower case") << "deep_earth" << 1;
    QTest::newRow("unknown") << "RAINBOW" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestPreferences::paletteKey() {
    QFETCH(QString, key);
    QFETCH(int, slot);
    QCOMPARE(tarvelo::soilPalettePreference(), QStringLiteral("PASTEL"));
    // Another palette is made active first. If the setter ignored an unknown key, CB_SAFE would
    // remain and the checks below would fail.
    tarvelo::setSoilPalettePreference(QStringLiteral("CB_SAFE"));
    tarvelo::setSoilPalettePreference(key);
    QCOMPARE(tarvelo::soilPalettePreference(), key); // stored as given
    // Compares addresses: the active palette must be the table's own entry, not a copy with equal
    // contents.
    QCOMPARE(&tarvelo::activeSoilPalette(), &tarvelo::soilPalettes()[static_cast<std::size_t>(slot)]);
}

void TestPreferences::paletteTable() {
    const auto &palettes = tarvelo::soilPalettes();
    QCOMPARE(QLatin1String(palettes[3].key), QLatin1String("CB_SAFE"));
    QCOMPARE(QLatin1String(palettes[3].displayName), QLatin1String("Color-blind safe"));
    QCOMPARE(palettes[1].fill(0).name(), QStringLiteral("#9cc3a0"));
    QCOMPARE(palettes[1].fill(11).name(), QStringLiteral("#e6b3c9"));
    // The fill index wraps after twelve colours, so 12 gives the same colour as 0.
    QCOMPARE(palettes[1].fill(12).name(), QStringLiteral("#9cc3a0"));
    QVERIFY(palettes[6].dark);
    QCOMPARE(QColor(palettes[6].labelColor).name(), QStringLiteral("#ffffff"));
    QCOMPARE(QColor(palettes[6].waterColor).name(), QStringLiteral("#7cc0ff"));
    // Slot 6 is the dark one; the six before it must not be marked dark.
    for (int slot = 0; slot < 6; ++slot)
        QVERIFY(!palettes[slot].dark);
}

void TestPreferences::materialFill_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("colour");
    // Material ids count from 1 and fill indexes from 0: id 12 takes index 11, and id 13 takes
    // index 12, which wraps to 0.
    QTest::newRow("first material") << 1 << "#d9c08c";
    QTest::newRow("twelfth") << 12 << "#c9b88f";
    QTest::newRow("thirteenth repeats") << 13 << "#d9c08c";
    QTest::newRow("id 0") << 0 << "#d9c08c";
    // Ids below 1 do not wrap backwards; 0 and -4 both get the first colour.
    QTest::newRow("negative id") << -4 << "#d9c08c";
}

void TestPreferences::materialFill() {
    QFETCH(int, id);
    QFETCH(QString, colour);
    // Chosen explicitly because init has cleared the store, and without an entry PASTEL would
    // supply other colours.
    tarvelo::setSoilPalettePreference(QStringLiteral("EARTH"));
    QCOMPARE(tarvelo::soilFillForMaterial(id).name(), colour);
}

// No GUI application is created: QColor is a plain value type and these tests open no window.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
