/*
 * Drives the preferences dialog through its named child widgets and compares the settings store
 * and the palette in force before and after Apply, Cancel, OK and the two Restore buttons. A test
 * that needs stored values writes them before it builds the dialog, because the fields take their
 * values at construction. The helpers in the unnamed namespace make the edits and read back what
 * is stored. The rule checked throughout is that editing and restoring change only the fields, and
 * that the store changes on Apply, on OK and on a Cancel that follows an Apply.
 */
#include "TestSettings.h"

#include "widgets/Preferences.h"
#include "widgets/PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

using tarvelo::PreferencesDialog;

namespace {

using Snapshot = QMap<QString, QString>;

// The key of the palette in force.
QLatin1String activePalette() {
    // QLatin1String only points at the key's characters, and applyThenCancelRestoresExactly()
    // keeps the result across palette changes, so the key must live in memory that outlasts them.
    return QLatin1String(tarvelo::activeSoilPalette().key);
}

// Flattens each entry to its text, so comparing two snapshots finds added, removed and changed
// keys, but not a change of type that leaves the text alone: a stored 3.0 reads as "3".
Snapshot snapshot() {
    Snapshot all;
    // QSettings cannot be copied, so this is the returned object itself, and const holds it to
    // reading.
    const QSettings store = tarvelo::preferencesStore();
    for (const QString &key : store.allKeys())
        all.insert(key, store.value(key).toString());
    return all;
}

// Looks through the whole child tree for this object name and this widget class. A miss ends the
// program instead of returning null, so callers use the result unchecked; renaming a widget in the
// dialog or changing its class stops the run here.
template <typename T> T *child(QDialog &d, const char *name) {
    T *found = d.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The fields change one after the other, so the dialog passes through mixed limits. Going from
// 1.50, 1.30, 1.00 to 1.0, 1.3, 1.5 it first holds 1.0, 1.3, 1.0. The fields must take such
// values; their order is judged only by Apply and OK.
void setLimits(QDialog &d, double a, double b, double c) {
    child<QDoubleSpinBox>(d, "fsLimit1")->setValue(a);
    child<QDoubleSpinBox>(d, "fsLimit2")->setValue(b);
    child<QDoubleSpinBox>(d, "fsLimit3")->setValue(c);
}

// The item is found by its data, the palette key, not by the text shown. An unknown key gives
// index -1, which empties the choice without any failure here.
void choosePalette(QDialog &d, const char *key) {
    auto *combo = child<QComboBox>(d, "soilPaletteCombo");
    combo->setCurrentIndex(combo->findData(QLatin1String(key)));
}

// Edits every kind of field, as a user would before Apply.
void editEverything(PreferencesDialog &d) {
    // okWritesAndCloses() reads these same values back, so a change here needs the same change
    // there. The numbers differ from what an empty store shows, e.g. label size 30 against 18 and
    // opacity 70 against 43, so an edit that did not arrive is noticed.
    child<QCheckBox>(d, "saveComputedFsCheck")->setChecked(true);
    child<QSpinBox>(d, "fsDecimalsSpin")->setValue(5);
    child<QSpinBox>(d, "fsLabelSizeSpin")->setValue(30);
    child<QSpinBox>(d, "fsPictureLabelSizeSpin")->setValue(9);
    d.setFsLabelColor(QColor(0x11, 0x22, 0x33));
    child<QCheckBox>(d, "fsLabelMethodCheck")->setChecked(false);
    child<QCheckBox>(d, "fsLabelBackgroundCheck")->setChecked(false);
    setLimits(d, 2.0, 1.6, 1.2);
    // Bands count from 0 here but from 1 in the object names, so this is the colour of the third
    // band, the one read back as colours[2].
    d.setFsLevelColour(2, QColor(0x44, 0x55, 0x66));
    child<QCheckBox>(d, "fsAllBlackCheck")->setChecked(true);
    d.setSlipLineColor(QColor(0x00, 0x80, 0x00));
    child<QCheckBox>(d, "slipHaloCheck")->setChecked(false);
    d.setSlipHatchColor(QColor(0x00, 0x00, 0xff));
    child<QComboBox>(d, "slipPatternCombo")->setCurrentIndex(4);
    child<QSpinBox>(d, "slipOpacitySpin")->setValue(70);
    // Choosing a palette after a slip line colour was set must leave that colour alone: the tests
    // still expect #008000 with DEEP_EARTH.
    choosePalette(d, "DEEP_EARTH");
}

} // namespace

// QtTest calls initTestCase() once and init() before each test and each data row, so no row sees
// the settings another one left. A slot ending in _data supplies the rows for the slot named
// without that ending.
class TestPreferencesDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void layoutAndInitialValues();
    void cancelWithoutApplyWritesNothing();
    void applyThenCancelRestoresExactly_data();
    void applyThenCancelRestoresExactly();
    void okWritesAndCloses();
    void fallingLimitsRequired_data();
    void fallingLimitsRequired();
    void paletteComboDrawsStripOnly();
    void opacitySpinAndSliderFollow();
    void slipRestoreUsesPaletteInForce_data();
    void slipRestoreUsesPaletteInForce();
    void criteriaRestoreWritesNothing();
    void untouchedNumbersKeepTheirEntries_data();
    void untouchedNumbersKeepTheirEntries();
    void storedLimitsBeyondTheFieldsAreKept();

private:
    PrivateSettings settings_;
};

void TestPreferencesDialog::initTestCase() {
    // A failure here makes QtTest skip the test functions, so none of them runs on settings that
    // could not be set up.
    QVERIFY(settings_.isValid());
}

void TestPreferencesDialog::init() {
    PrivateSettings::clear();
}

// Opens the dialog on three stored entries. 9 decimals are more than the field allows and show as
// 6, an unknown palette name shows as Soft Pastel, and an opacity of 12 is within range and shows
// as it is. All the other fields show their defaults.
void TestPreferencesDialog::layoutAndInitialValues() {
    {
        // The inner block destroys this QSettings, which writes out its entries, before the dialog
        // is built and reads them.
        QSettings store = tarvelo::preferencesStore();
        store.setValue(QStringLiteral("display/fsDecimals"), 9);
        store.setValue(QStringLiteral("display/soilPalette"), QStringLiteral("nonsense"));
        store.setValue(QStringLiteral("display/slipHatchOpacity"), 12);
    }
    PreferencesDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(d.objectName(), QStringLiteral("preferencesDialog"));
    QCOMPARE(d.size(), QSize(980, 600));
    QVERIFY(child<QPushButton>(d, "preferencesOk")->isDefault());
    // In a dialog a push button is auto-default unless told otherwise, and would then take over as
    // the default when focused. With this off, Return goes on meaning OK.
    QVERIFY(!child<QPushButton>(d, "preferencesApply")->autoDefault());
    QVERIFY(!child<QPushButton>(d, "preferencesCancel")->autoDefault());
    QCOMPARE(child<QSpinBox>(d, "fsDecimalsSpin")->value(), 6);
    QCOMPARE(child<QSpinBox>(d, "fsLabelSizeSpin")->value(), 18);
    QCOMPARE(child<QComboBox>(d, "soilPaletteCombo")->currentText(), QStringLiteral("Soft Pastel"));
    QCOMPARE(child<QComboBox>(d, "soilPaletteCombo")->count(), 7);
    QCOMPARE(child<QSlider>(d, "slipOpacitySlider")->value(), 12);
    auto *lineButton = child<QPushButton>(d, "slipLineColorButton");
    QCOMPARE(lineButton->text(), QStringLiteral("#d0021b"));
    QCOMPARE(lineButton->styleSheet(), QStringLiteral("QPushButton { color: #d0021b; font-weight: bold; }"));
    // No limits are stored, so these texts come from 1.50, 1.30 and 1.00. A band includes its
    // lower limit and excludes its upper one: 1.50 belongs to the first band and 1.30 to the
    // second.
    QCOMPARE(child<QLabel>(d, "fsLevelLabel1")->text(), QStringLiteral("F.S. ≥ 1.50"));
    QCOMPARE(child<QLabel>(d, "fsLevelLabel2")->text(), QStringLiteral("1.30 ≤ F.S. < 1.50"));
    QCOMPARE(child<QLabel>(d, "fsLevelLabel4")->text(), QStringLiteral("F.S. < 1.00"));
    QCOMPARE(child<QComboBox>(d, "slipPatternCombo")->itemText(5), QStringLiteral("Solid"));
    QCOMPARE(child<QLabel>(d, "soilPaletteStrip")->pixmap().size(), QSize(264, 16));
}

void TestPreferencesDialog::cancelWithoutApplyWritesNothing() {
    PreferencesDialog d;
    // The spy is in place before the edits, so a signal sent while editing would count too.
    QSignalSpy applied(&d, &PreferencesDialog::applied);
    editEverything(d);
    child<QPushButton>(d, "preferencesCancel")->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    // The store started empty, so this covers the constructor as well: opening the dialog must not
    // write defaults.
    QVERIFY(snapshot().isEmpty());
    QCOMPARE(applied.size(), 0);
    QCOMPARE(activePalette(), QLatin1String("PASTEL"));
}

void TestPreferencesDialog::applyThenCancelRestoresExactly_data() {
    QTest::addColumn<QVariantMap>("stored");
    // Apply creates keys that were not there, and Cancel must remove them again, not leave them
    // holding defaults.
    QTest::newRow("empty store") << QVariantMap{};
    // With no slip line colour stored, the line takes the palette's. Apply stores a colour of its
    // own, and Cancel must take that key away; writing back the colour shown at opening would end
    // the following.
    QTest::newRow("slip line following the palette")
        << QVariantMap{{"display/soilPalette", "EARTH"}, {"display/slipHalo", false}, {"display/fsLimit1", 1.8}};
    // Cancel must put back the raw entries, not what the fields made of them: 9 decimals although
    // the field shows 6, and "blue" as a name. The window/geometry entry belongs to no field
    // edited here and must come through untouched.
    QTest::newRow("values as stored, also unclamped") << QVariantMap{
        {"display/soilPalette", "VIVID"}, {"display/slipLineColor", "#c81e1e"}, {"display/fsDecimals", 9},
        {"display/fsColour2", "blue"},    {"display/fsLabelColor", "#123456"},  {"results/saveComputedFs", true},
        {"window/geometry", "kept"}};
}

void TestPreferencesDialog::applyThenCancelRestoresExactly() {
    QFETCH(QVariantMap, stored);
    {
        QSettings store = tarvelo::preferencesStore();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            store.setValue(it.key(), it.value());
    }
    const QLatin1String paletteAtOpening = activePalette();
    // Taken after the row is stored and before the dialog exists, so it is the state Cancel has to
    // reproduce key for key.
    const Snapshot before = snapshot();

    PreferencesDialog d;
    QSignalSpy applied(&d, &PreferencesDialog::applied);
    editEverything(d);
    QVERIFY(d.apply());
    QCOMPARE(applied.size(), 1);
    QCOMPARE(activePalette(), QLatin1String("DEEP_EARTH"));
    QCOMPARE(tarvelo::fsDecimalsPreference(), 5);
    QCOMPARE(tarvelo::slipStylePreference().lineColor.name(), QStringLiteral("#008000"));
    // 0 is both the starting result and QDialog::Rejected, so this says that Apply did not accept
    // the dialog.
    QCOMPARE(d.result(), 0);

    // A second Apply; Cancel still goes back to the values at opening.
    child<QSpinBox>(d, "fsDecimalsSpin")->setValue(4);
    QVERIFY(d.apply());
    QCOMPARE(applied.size(), 2);

    d.reject();
    // Cancel after an Apply changes the store once more, so it sends applied() again, and a
    // listener can take up the restored values. Without an Apply before it, Cancel sends nothing.
    QCOMPARE(applied.size(), 3);
    QCOMPARE(snapshot(), before);
    QCOMPARE(activePalette(), paletteAtOpening);
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestPreferencesDialog::okWritesAndCloses() {
    PreferencesDialog d;
    // Shown first, so that being hidden afterwards proves that OK closed it.
    d.show();
    QSignalSpy applied(&d, &PreferencesDialog::applied);
    editEverything(d);
    child<QPushButton>(d, "preferencesOk")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!d.isVisible());
    // OK reports through the dialog's result alone. Code that listens only to applied() does not
    // hear of it.
    QCOMPARE(applied.size(), 0);

    const QSettings store = tarvelo::preferencesStore();
    QCOMPARE(store.value(QStringLiteral("results/saveComputedFs")).toBool(), true);
    QCOMPARE(store.value(QStringLiteral("display/fsLabelSize")).toInt(), 30);
    QCOMPARE(store.value(QStringLiteral("display/fsPictureLabelSize")).toInt(), 9);
    QCOMPARE(store.value(QStringLiteral("display/fsLabelColor")).toString(), QStringLiteral("#112233"));
    QCOMPARE(store.value(QStringLiteral("display/fsLabelMethod")).toBool(), false);
    QCOMPARE(store.value(QStringLiteral("display/fsLabelBackground")).toBool(), false);
    QCOMPARE(store.value(QStringLiteral("display/soilPalette")).toString(), QStringLiteral("DEEP_EARTH"));
    const tarvelo::FsCriteria criteria = tarvelo::fsCriteriaPreference();
    // Index 1 is the second limit, from fsLimit2. QCOMPARE allows doubles a tiny relative
    // difference, so a number that went through the store need not match to the last bit.
    QCOMPARE(criteria.limits[1], 1.6);
    QCOMPARE(criteria.colours[2].name(), QStringLiteral("#445566"));
    QVERIFY(criteria.allBlack);
    const tarvelo::SlipStyle style = tarvelo::slipStylePreference();
    QCOMPARE(style.lineColor.name(), QStringLiteral("#008000"));
    QVERIFY(!style.halo);
    QCOMPARE(style.hatchColor.name(), QStringLiteral("#0000ff"));
    QCOMPARE(style.hatchPattern, 4);
    QCOMPARE(style.hatchOpacity, 70);
    QCOMPARE(activePalette(), QLatin1String("DEEP_EARTH"));
}

void TestPreferencesDialog::fallingLimitsRequired_data() {
    QTest::addColumn<QList<double>>("limits");
    QTest::addColumn<QStringList>("labels");
    // The limits must fall strictly. With 1.3 twice, the second band would be 1.30 ≤ F.S. < 1.30,
    // which no number can meet.
    QTest::newRow("equal first two") << QList<double>{1.3, 1.3, 1.0}
                                     << QStringList{"F.S. ≥ 1.30", "1.30 ≤ F.S. < 1.30", "1.00 ≤ F.S. < 1.30",
                                                    "F.S. < 1.00"};
    QTest::newRow("rising") << QList<double>{1.0, 1.3, 1.5}
                            << QStringList{"F.S. ≥ 1.00", "1.30 ≤ F.S. < 1.00", "1.50 ≤ F.S. < 1.30", "F.S. < 1.50"};
}

// The labels follow the limits even while these are out of order; the refusal comes only when
// Apply or OK is asked for, and then nothing is written and the dialog stays open.
void TestPreferencesDialog::fallingLimitsRequired() {
    QFETCH(QList<double>, limits);
    QFETCH(QStringList, labels);
    PreferencesDialog d;
    // A child of a hidden window never counts as visible, so without this the check on the error
    // label would fail.
    d.show();
    QSignalSpy applied(&d, &PreferencesDialog::applied);
    setLimits(d, limits[0], limits[1], limits[2]);
    // Three limits make four bands, named fsLevelLabel1 to fsLevelLabel4. The temporary QByteArray
    // lives to the end of the full expression, so its characters are still there while child()
    // looks for the name.
    for (int band = 0; band < 4; ++band)
        QCOMPARE(child<QLabel>(d, QByteArray("fsLevelLabel" + QByteArray::number(band + 1)).constData())->text(),
                 labels[band]);
    auto *error = child<QLabel>(d, "fsCriteriaError");
    QVERIFY(!d.apply());
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(),
             QStringLiteral("The limits must fall from the first to the third, e.g. 1.50, 1.30, 1.00. Nothing was "
                            "changed."));
    child<QPushButton>(d, "preferencesOk")->click();
    QVERIFY(d.isVisible());
    QVERIFY(snapshot().isEmpty());
    QCOMPARE(applied.size(), 0);
    // Any change of a limit hides the error again.
    child<QDoubleSpinBox>(d, "fsLimit3")->setValue(0.5);
    QVERIFY(!error->isVisible());
}

// Limits stored beyond the fields' 10 (by another version) show as they are, and OK writes them
// back unchanged, not as 10, 10, 10 (which no longer fall and are refused).
void TestPreferencesDialog::storedLimitsBeyondTheFieldsAreKept() {
    tarvelo::FsCriteria stored;
    stored.limits = {15.0, 12.5, 11.0};
    tarvelo::setFsCriteriaPreference(stored);
    PreferencesDialog d;
    d.show();
    // A QDoubleSpinBox clamps its value to its range, so reading 15.0 means that this field's
    // range was widened to hold the stored number.
    QCOMPARE(child<QDoubleSpinBox>(d, "fsLimit1")->value(), 15.0);
    QCOMPARE(child<QDoubleSpinBox>(d, "fsLimit2")->value(), 12.5);
    child<QPushButton>(d, "preferencesOk")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(tarvelo::fsCriteriaPreference().limits, stored.limits);
}

// Choosing a palette repaints the strip as a preview. The palette in force stays PASTEL and
// nothing is stored.
void TestPreferencesDialog::paletteComboDrawsStripOnly() {
    PreferencesDialog d;
    auto *strip = child<QLabel>(d, "soilPaletteStrip");
    const QImage pastel = strip->pixmap().toImage();
    QCOMPARE(pastel.pixelColor(5, 8).name(), QStringLiteral("#9cc3a0"));
    choosePalette(d, "DEEP_EARTH");
    const QImage deep = strip->pixmap().toImage();
    QCOMPARE(deep.pixelColor(5, 8).name(), QStringLiteral("#5e4b35"));
    // The swatches are 22 pixels apart, so x = 22 * 11 + 5 = 247 falls in the twelfth and last one
    // of the 264 pixel strip; y = 8 is half its height.
    QCOMPARE(deep.pixelColor(22 * 11 + 5, 8).name(), QStringLiteral("#4c4237"));
    QCOMPARE(activePalette(), QLatin1String("PASTEL"));
    QVERIFY(snapshot().isEmpty());
}

// Starts from the 43 shown with an empty store and moves each control once: the slider to 80, then
// the spin box to 5. The other one must follow both times.
void TestPreferencesDialog::opacitySpinAndSliderFollow() {
    PreferencesDialog d;
    auto *spin = child<QSpinBox>(d, "slipOpacitySpin");
    auto *slider = child<QSlider>(d, "slipOpacitySlider");
    QCOMPARE(spin->value(), 43);
    slider->setValue(80);
    QCOMPARE(spin->value(), 80);
    spin->setValue(5);
    QCOMPARE(slider->value(), 5);
    QCOMPARE(spin->suffix(), QStringLiteral(" %"));
}

void TestPreferencesDialog::slipRestoreUsesPaletteInForce_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QVariant>("storedLine");
    // Restore puts #d0021b in the field. DEEP_EARTH has another slip colour, so that one has to be
    // stored to be kept. EARTH has the same, so no entry is expected, which the invalid QVariant
    // stands for.
    QTest::newRow("other slip colour: stored as chosen") << "DEEP_EARTH" << QVariant(QStringLiteral("#d0021b"));
    QTest::newRow("same slip colour: follows the palette") << "EARTH" << QVariant();
}

// The store names no palette, so PASTEL is in force, and Restore must take its slip colour, not
// that of the palette merely chosen in the combo box.
void TestPreferencesDialog::slipRestoreUsesPaletteInForce() {
    QFETCH(QString, chosen);
    QFETCH(QVariant, storedLine);
    tarvelo::preferencesStore().setValue(QStringLiteral("display/slipLineColor"), QStringLiteral("#00ff00"));
    PreferencesDialog d;
    choosePalette(d, chosen.toLatin1().constData());
    child<QComboBox>(d, "slipPatternCombo")->setCurrentIndex(3);
    child<QPushButton>(d, "slipRestoreButton")->click();
    QCOMPARE(child<QPushButton>(d, "slipLineColorButton")->text(), QStringLiteral("#d0021b"));
    QCOMPARE(child<QComboBox>(d, "slipPatternCombo")->currentIndex(), 0);
    QCOMPARE(child<QSpinBox>(d, "slipOpacitySpin")->value(), 43);
    QCOMPARE(child<QPushButton>(d, "slipHatchColorButton")->text(), QStringLiteral("#aa2828"));
    QVERIFY(child<QCheckBox>(d, "slipHaloCheck")->isChecked());
    QCOMPARE(tarvelo::preferencesStore().value(QStringLiteral("display/slipLineColor")).toString(),
             QStringLiteral("#00ff00")); // nothing written by Restore
    d.accept();
    const QSettings store = tarvelo::preferencesStore();
    // In the EARTH row the old #00ff00 entry must be gone altogether, so that the line follows the
    // palette from then on.
    QCOMPARE(store.value(QStringLiteral("display/slipLineColor")), storedLine);
}

// Restore brings the limits, colours and the all-black check back to their defaults in the fields
// only. The stored 3.0 stays as it was, and no second key appears.
void TestPreferencesDialog::criteriaRestoreWritesNothing() {
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsLimit1"), 3.0);
    PreferencesDialog d;
    QCOMPARE(child<QDoubleSpinBox>(d, "fsLimit1")->value(), 3.0);
    d.setFsLevelColour(0, QColor(0x99, 0x99, 0x99));
    d.setFsLevelColour(7, QColor(0x99, 0x99, 0x99)); // no such band: nothing happens
    child<QCheckBox>(d, "fsAllBlackCheck")->setChecked(true);
    child<QPushButton>(d, "fsCriteriaRestoreButton")->click();
    QCOMPARE(child<QDoubleSpinBox>(d, "fsLimit1")->value(), 1.5);
    QCOMPARE(child<QLabel>(d, "fsLevelLabel1")->text(), QStringLiteral("F.S. ≥ 1.50"));
    QCOMPARE(child<QPushButton>(d, "fsLevelColour1")->text(), QStringLiteral("#000000"));
    QCOMPARE(child<QPushButton>(d, "fsLevelColour4")->text(), QStringLiteral("#c00000"));
    QVERIFY(!child<QCheckBox>(d, "fsAllBlackCheck")->isChecked());
    QCOMPARE(snapshot().value(QStringLiteral("display/fsLimit1")), QStringLiteral("3"));
    QCOMPARE(snapshot().size(), 1);
}

// OK writes what the user set, and leaves alone a number the user did not touch: a damaged entry
// is not written back as the default its field showed, one beyond the field's range not as the
// field's limit, a limit with more decimals than its field shows not as the rounding.
void TestPreferencesDialog::untouchedNumbersKeepTheirEntries_data() {
    // The last column is the box's whole text, suffix included, e.g. "18 pt" and not "18".
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    // A number too large shows as the field's maximum, here 6, while text that is no number shows
    // the default, 3. "30pt" counts as no number either, so its field shows 18 and not 30.
    QTest::newRow("decimals beyond the field") << "display/fsDecimals" << QVariant(9) << "fsDecimalsSpin" << "6";
    QTest::newRow("damaged decimals") << "display/fsDecimals" << QVariant("many") << "fsDecimalsSpin" << "3";
    QTest::newRow("label size with a unit") << "display/fsLabelSize" << QVariant("30pt") << "fsLabelSizeSpin"
                                            << "18 pt";
    QTest::newRow("damaged opacity") << "display/slipHatchOpacity" << QVariant("x") << "slipOpacitySpin" << "43 %";
    // With two decimals 1.5549 shows as 1.55, and OK must leave 1.5549 in the store.
    QTest::newRow("limit finer than the field") << "display/fsLimit1" << QVariant(1.5549) << "fsLimit1" << "1.55";
    QTest::newRow("damaged limit") << "display/fsLimit3" << QVariant("low") << "fsLimit3" << "1.00";
}

void TestPreferencesDialog::untouchedNumbersKeepTheirEntries() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    tarvelo::preferencesStore().setValue(key, stored);
    PreferencesDialog d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The rows name both whole and decimal boxes, so the search goes by their common base class.
    auto *box = d.findChild<QAbstractSpinBox *>(field);
    QVERIFY(box);
    QCOMPARE(box->text(), shown);
    // Two other fields are changed, so OK has something to write and must tell the touched fields
    // from the untouched one.
    choosePalette(d, "VIVID");
    child<QCheckBox>(d, "fsLabelMethodCheck")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(d, "preferencesOk"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    const QSettings store = tarvelo::preferencesStore();
    // Compared as text, since a settings file may give a number back as a string.
    QCOMPARE(store.value(key).toString(), stored.toString());
    // What the user changed is written.
    QCOMPARE(store.value(QStringLiteral("display/soilPalette")).toString(), QStringLiteral("VIVID"));
    QCOMPARE(store.value(QStringLiteral("display/fsLabelMethod")).toBool(), false);
}

QTEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
