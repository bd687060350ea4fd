/*
 * Edits the display preferences as a two-column form and writes changed values back to the
 * preferences store. The constructor first takes a snapshot of the stored preferences in opened_,
 * and the build methods fill their widgets from it. Apply and OK share one path:
 * criteriaFromFields checks the limits, then storeFromFields compares each field with the snapshot
 * and writes the differences. Cancel after an Apply replays the raw stored values through
 * restoreOpened and emits applied() again. Colours live in members beside their buttons, because a
 * button only displays its colour.
 */
#include "widgets/PreferencesDialog.h"

#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/PreferenceKeys.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using namespace tarvelo::preference_keys;

// Every key the dialog writes, in the order Cancel puts them back: the palette comes before the
// slip style, whose line colour is stored only when it differs from the palette's.
QStringList restoredKeys() {
    QStringList keys = {
        kSaveComputedFs, kFsDecimals,        kFsLabelSize,      kFsPictureLabelSize, kFsLabelColor,
        kFsLabelMethod,  kFsLabelBackground, kSoilPalette,      kSlipLineColor,      kSlipHalo,
        kSlipHatchColor, kSlipHatchPattern,  kSlipHatchOpacity,
    };
    // limitKey and colourKey are numbered from 1, while the limit and colour arrays start at 0, so
    // storeFromFields passes i + 1 and band + 1 for the same entries. A key written there but left
    // out of this list would survive a Cancel.
    for (int i = 1; i <= 3; ++i)
        keys << limitKey(i);
    for (int i = 1; i <= 4; ++i)
        keys << colourKey(i);
    keys << kFsAllBlack;
    return keys;
}

// The button shows its colour twice, as its text and as the colour of that text. QColor::name()
// gives the #rrggbb form, so an alpha value would not appear here.
void styleColourButton(QPushButton *button, const QColor &colour) {
    button->setText(colour.name());
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; }").arg(colour.name()));
}

// Fixed notation keeps trailing zeros: 1.3 becomes "1.30", in line with the two decimals of the
// limit fields.
QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

} // namespace

namespace tarvelo {

// Works in a fixed order: the snapshot is filled first, since the build methods read opened_ and
// would otherwise show the bare defaults of the struct. The buttons are connected last, when the
// fields they read already exist.
PreferencesDialog::PreferencesDialog(QWidget *parent) : QDialog(parent), opened_(std::make_shared<Opened>()) {
    setWindowTitle(tr("Preferences"));
    setObjectName(QStringLiteral("preferencesDialog"));

    {
        const QSettings store = preferencesStore();
        Opened &o = *opened_;
        o.saveComputedFs = store.value(kSaveComputedFs, false).toBool();
        // The last two numbers repeat the range of the matching spin box in buildFsGroup, and so
        // do the 8 and 48 below. Change them together: a spin box with a narrower range would
        // clamp the opened value, and storeFromFields would take the clamped number for a change
        // by the user.
        o.fsDecimals = wholeNumberSetting(store, kFsDecimals, 3, 2, 6);
        o.fsLabelSize = wholeNumberSetting(store, kFsLabelSize, 18, 8, 48);
        o.fsPictureLabelSize = wholeNumberSetting(store, kFsPictureLabelSize, 12, 8, 48);
        o.fsLabelColor = fsLabelColorPreference();
        o.fsLabelMethod = store.value(kFsLabelMethod, true).toBool();
        o.fsLabelBackground = store.value(kFsLabelBackground, true).toBool();
        o.slipStyle = slipStylePreference();
        o.criteria = fsCriteriaPreference();
        o.soilPaletteKey = soilPalettePreference();
        // Besides the interpreted values above, the raw entries are kept in the order of
        // restoredKeys. An absent key gets an invalid QVariant, which restoreOpened reads as an
        // order to remove it; storing the default here instead would lose that difference.
        for (const QString &key : restoredKeys())
            o.stored.emplace_back(key, store.contains(key) ? store.value(key) : QVariant());
    }

    auto *outer = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    outer->addLayout(columns, 1);

    // The order of these calls is the order of the sections from top to bottom in each column; the
    // stretch after them takes up the spare height.
    buildSaveComputed(left);
    buildFsGroup(left);
    buildPaletteGroup(left);
    left->addStretch();
    buildCriteriaGroup(right);
    buildSlipGroup(right);
    right->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    applyButton_ = new QPushButton(tr("Apply"), this);
    applyButton_->setObjectName(QStringLiteral("preferencesApply"));
    // A push button in a dialog is auto-default unless told otherwise and takes over the Enter key
    // when focused. Turning that off for Apply and Cancel leaves Enter with OK among these three
    // buttons.
    applyButton_->setAutoDefault(false);
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("preferencesOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("preferencesCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(applyButton_);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    // The result of apply() can be dropped here, because a refusal already shows its message in
    // the dialog and leaves it open.
    connect(applyButton_, &QPushButton::clicked, this, [this] { apply(); });
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &PreferencesDialog::reject);

    resize(980, 600);
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::buildSaveComputed(QVBoxLayout *column) {
    saveComputedCheck_ =
        new QCheckBox(tr("Save computed F.S. in project file and show it when the file is reopened"), this);
    saveComputedCheck_->setObjectName(QStringLiteral("saveComputedFsCheck"));
    saveComputedCheck_->setChecked(opened_->saveComputedFs);
    auto *note = new QLabel(
        tr("Off: a saved project keeps no results, and every case of a file opened is \"not run\" until it is run "
           "again.\n"
           "On: a case's F.S. is saved with the inputs it was computed from and the build that computed it. When the "
           "file is opened it is shown only if both still match (otherwise that case is \"not run\"), and the screen "
           "says it came from the file until the case is run again.\n"
           "Applies to the next Save or Open; the results on screen are not changed."),
        this);
    note->setObjectName(QStringLiteral("saveComputedFsNote"));
    note->setWordWrap(true);
    column->addWidget(saveComputedCheck_);
    column->addWidget(note);
}

void PreferencesDialog::buildFsGroup(QVBoxLayout *column) {
    auto *group = new QGroupBox(tr("Factor of safety on screen and in the report"), this);
    auto *form = new QFormLayout(group);

    // The spin box is given to the dialog at once so that it has an owner; adding it to the form
    // later moves it under the group box. The name is a plain Latin-1 literal, used as the object
    // name.
    auto makeSpin = [this](const char *name, int lo, int hi, int value, const QString &suffix) {
        QSpinBox *spin = makeWholeSpin(lo, hi, value);
        spin->setParent(this);
        spin->setObjectName(QLatin1String(name));
        spin->setSuffix(suffix);
        return spin;
    };
    decimalsSpin_ = makeSpin("fsDecimalsSpin", 2, 6, opened_->fsDecimals, QString());
    labelSizeSpin_ = makeSpin("fsLabelSizeSpin", 8, 48, opened_->fsLabelSize, tr(" pt"));
    pictureLabelSizeSpin_ = makeSpin("fsPictureLabelSizeSpin", 8, 48, opened_->fsPictureLabelSize, tr(" pt"));
    pictureLabelSizeSpin_->setToolTip(
        tr("Edit > Copy picture and File > Export picture; the PDF report keeps the size on the section"));

    fsLabelColorButton_ = new QPushButton(this);
    fsLabelColorButton_->setObjectName(QStringLiteral("fsLabelColorButton"));
    // The setter styles the button as well as storing the colour, so the button has to exist
    // before this call. The same holds for the slip line and hatch colours in buildSlipGroup.
    setFsLabelColor(opened_->fsLabelColor);
    connect(fsLabelColorButton_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(fsLabelColor_, this, tr("F.S. label colour"));
        // getColor returns an invalid colour when the user cancels the picker; the check then
        // keeps the current colour. A valid one changes the member and the button, and reaches the
        // store with the next Apply or OK.
        if (chosen.isValid())
            setFsLabelColor(chosen);
    });

    methodCheck_ = new QCheckBox(tr("Write the method under F.S. (M-P, Spencer, Bishop...)"), this);
    methodCheck_->setObjectName(QStringLiteral("fsLabelMethodCheck"));
    methodCheck_->setChecked(opened_->fsLabelMethod);
    backgroundCheck_ = new QCheckBox(tr("White background behind the F.S. label"), this);
    backgroundCheck_->setObjectName(QStringLiteral("fsLabelBackgroundCheck"));
    backgroundCheck_->setChecked(opened_->fsLabelBackground);
    auto *note = new QLabel(tr("Display only: the project file, the computation and every comparison keep the full "
                               "number. Applies at once to the label, the case list and the results table; the status "
                               "line at the next run."),
                            this);
    note->setWordWrap(true);

    form->addRow(tr("Decimals"), decimalsSpin_);
    form->addRow(tr("Label size on the section"), labelSizeSpin_);
    form->addRow(tr("Label size in copied / exported pictures"), pictureLabelSizeSpin_);
    form->addRow(tr("Label colour"), fsLabelColorButton_);
    form->addRow(methodCheck_);
    form->addRow(backgroundCheck_);
    form->addRow(note);
    column->addWidget(group);
}

// The order inside matters. refreshFsLevelLabels reads the three spin boxes, writes the four
// labels and hides the error label, so it may run only after these have been created, and the spin
// boxes are connected to it after that.
void PreferencesDialog::buildCriteriaGroup(QVBoxLayout *column) {
    auto *group = new QGroupBox(tr("F.S. colours on screen"), this);
    group->setObjectName(QStringLiteral("fsCriteriaBox"));
    auto *box = new QVBoxLayout(group);
    auto *grid = new QGridLayout;
    box->addLayout(grid);

    const FsCriteria &criteria = opened_->criteria;
    grid->addWidget(new QLabel(tr("Limits"), this), 0, 0);
    auto *limits = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        // Two decimals shown, the stored limit held whole; one beyond the field's (written by
        // another version) is shown as it is. OK does not write back another number.
        PreciseSpinBox *spin = makePreciseSpin(kFsLimitMin, kFsLimitMax, kFsLimitMin, 2, 0.05);
        spin->setParent(this);
        spin->setObjectName(QStringLiteral("fsLimit%1").arg(i + 1));
        showValue(spin, criteria.limits[i]);
        limits->addWidget(spin);
        limitSpins_[i] = spin;
    }
    limits->addStretch();
    grid->addLayout(limits, 0, 1);

    for (int band = 0; band < 4; ++band) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("fsLevelLabel%1").arg(band + 1));
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("fsLevelColour%1").arg(band + 1));
        // Both pointers are entered before setFsLevelColour is called, as that method styles the
        // button it finds in levelColourButtons_[band].
        levelLabels_[band] = label;
        levelColourButtons_[band] = button;
        setFsLevelColour(band, criteria.colours[band]);
        // Row 0 holds the limits, so band 0 sits in row 1 and band 3 in row 4; the check box and
        // the restore button below use row 5.
        grid->addWidget(label, band + 1, 0);
        grid->addWidget(button, band + 1, 1);
        connect(button, &QPushButton::clicked, this, [this, band] {
            // The label text is read at the click, so the picker's title carries the limits as
            // they stand then, for example "1.30 ≤ F.S. < 1.50". The band is captured by value
            // because the loop variable is gone by that time.
            const QColor chosen = QColorDialog::getColor(levelColours_[band], this, levelLabels_[band]->text());
            if (chosen.isValid())
                setFsLevelColour(band, chosen);
        });
    }

    allBlackCheck_ = new QCheckBox(tr("All black"), this);
    allBlackCheck_->setObjectName(QStringLiteral("fsAllBlackCheck"));
    allBlackCheck_->setToolTip(tr("Every factor of safety in black; the limits stay on Compare cases' graph, in grey"));
    allBlackCheck_->setChecked(criteria.allBlack);
    criteriaRestoreButton_ = new QPushButton(tr("Restore defaults"), this);
    criteriaRestoreButton_->setObjectName(QStringLiteral("fsCriteriaRestoreButton"));
    grid->addWidget(allBlackCheck_, 5, 0);
    grid->addWidget(criteriaRestoreButton_, 5, 1);
    connect(criteriaRestoreButton_, &QPushButton::clicked, this, &PreferencesDialog::restoreCriteriaDefaults);

    criteriaError_ = new QLabel(this);
    criteriaError_->setObjectName(QStringLiteral("fsCriteriaError"));
    criteriaError_->setWordWrap(true);
    criteriaError_->setStyleSheet(QStringLiteral("color: #a00;"));
    criteriaError_->hide();
    box->addWidget(criteriaError_);
    auto *note = new QLabel(tr("The case list, the results table and the line under the section; Compare cases draws "
                               "the limits. The PDF report and the project file do not change."),
                            this);
    note->setWordWrap(true);
    box->addWidget(note);

    // One explicit call fills the labels for the opened limits. From then on a change of value in
    // any limit field triggers it, including those made by restoreCriteriaDefaults.
    refreshFsLevelLabels();
    for (QDoubleSpinBox *spin : limitSpins_)
        connect(spin, &QDoubleSpinBox::valueChanged, this, &PreferencesDialog::refreshFsLevelLabels);
    column->addWidget(group);
}

void PreferencesDialog::buildSlipGroup(QVBoxLayout *column) {
    auto *group = new QGroupBox(tr("Slip surface on the section and in the report"), this);
    auto *form = new QFormLayout(group);
    const SlipStyle &style = opened_->slipStyle;

    slipLineColorButton_ = new QPushButton(this);
    slipLineColorButton_->setObjectName(QStringLiteral("slipLineColorButton"));
    setSlipLineColor(style.lineColor);
    connect(slipLineColorButton_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(slipLineColor_, this, tr("Slip surface colour"));
        if (chosen.isValid())
            setSlipLineColor(chosen);
    });

    haloCheck_ = new QCheckBox(tr("White halo behind the line"), this);
    haloCheck_->setObjectName(QStringLiteral("slipHaloCheck"));
    haloCheck_->setChecked(style.halo);

    slipHatchColorButton_ = new QPushButton(this);
    slipHatchColorButton_->setObjectName(QStringLiteral("slipHatchColorButton"));
    setSlipHatchColor(style.hatchColor);
    connect(slipHatchColorButton_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(slipHatchColor_, this, tr("Sliding mass colour"));
        if (chosen.isValid())
            setSlipHatchColor(chosen);
    });

    patternCombo_ = new QComboBox(this);
    patternCombo_->setObjectName(QStringLiteral("slipPatternCombo"));
    // Items are added in pattern order, so the combo index is the pattern number itself.
    // setCurrentIndex below and the write in storeFromFields rely on this; inserting or sorting
    // items would change the meaning of the stored number.
    for (int pattern = 0; pattern <= 5; ++pattern)
        patternCombo_->addItem(slipPatternName(pattern));
    patternCombo_->setCurrentIndex(style.hatchPattern);

    opacitySpin_ = makeWholeSpin(0, 100, style.hatchOpacity);
    opacitySpin_->setParent(this);
    opacitySpin_->setObjectName(QStringLiteral("slipOpacitySpin"));
    opacitySpin_->setSuffix(tr(" %"));
    opacitySlider_ = new QSlider(Qt::Horizontal, this);
    opacitySlider_->setObjectName(QStringLiteral("slipOpacitySlider"));
    opacitySlider_->setRange(0, 100);
    opacitySlider_->setValue(style.hatchOpacity);
    // The two connections do not run in circles, since setValue emits nothing when the value stays
    // the same. Going from 43 to 50 in the spin box sets the slider to 50, which sets the spin box
    // to the 50 it already has, and there it ends.
    connect(opacitySpin_, &QSpinBox::valueChanged, opacitySlider_, &QSlider::setValue);
    connect(opacitySlider_, &QSlider::valueChanged, opacitySpin_, &QSpinBox::setValue);
    auto *opacityRow = new QHBoxLayout;
    opacityRow->addWidget(opacitySpin_);
    opacityRow->addWidget(opacitySlider_, 1);

    slipRestoreButton_ = new QPushButton(tr("Restore defaults"), this);
    slipRestoreButton_->setObjectName(QStringLiteral("slipRestoreButton"));
    connect(slipRestoreButton_, &QPushButton::clicked, this, &PreferencesDialog::restoreSlipDefaults);

    form->addRow(tr("Line colour"), slipLineColorButton_);
    form->addRow(haloCheck_);
    form->addRow(tr("Sliding mass colour"), slipHatchColorButton_);
    form->addRow(tr("Sliding mass pattern"), patternCombo_);
    form->addRow(tr("Sliding mass opacity"), opacityRow);
    form->addRow(slipRestoreButton_);
    column->addWidget(group);
}

void PreferencesDialog::buildPaletteGroup(QVBoxLayout *column) {
    auto *group = new QGroupBox(tr("Soil colours"), this);
    group->setObjectName(QStringLiteral("soilPaletteBox"));
    auto *box = new QVBoxLayout(group);

    paletteCombo_ = new QComboBox(this);
    paletteCombo_->setObjectName(QStringLiteral("soilPaletteCombo"));
    // Stays in force when the stored key matches none of the palettes, so the combo still has a
    // selection to show.
    int current = kDefaultSoilPaletteSlot;
    const auto &palettes = soilPalettes();
    for (int slot = 0; slot < kSoilPaletteCount; ++slot) {
        const SoilPalette &palette = palettes[static_cast<std::size_t>(slot)];
        // The palette key travels as item data; storeFromFields reads it back with currentData, so
        // the visible name can change without touching what is stored.
        paletteCombo_->addItem(QLatin1String(palette.displayName), QLatin1String(palette.key));
        if (opened_->soilPaletteKey == QLatin1String(palette.key))
            current = slot;
    }
    paletteCombo_->setCurrentIndex(current);
    // The slot is remembered beside the key because the two can disagree: an unknown key is shown
    // as the default slot. storeFromFields compares slots, so such a key is not replaced just
    // because the dialog was opened and confirmed.
    opened_->paletteIndexShown = current;

    paletteStrip_ = new QLabel(this);
    paletteStrip_->setObjectName(QStringLiteral("soilPaletteStrip"));
    auto *note = new QLabel(tr("For materials without a colour of their own; after the twelfth the colours repeat. "
                               "Region lines, labels, the slip surface and the water table follow, on the section and "
                               "in the report."),
                            this);
    note->setWordWrap(true);
    box->addWidget(paletteCombo_);
    box->addWidget(paletteStrip_);
    box->addWidget(note);

    // The strip is drawn once by hand and the signal connected afterwards, because the
    // setCurrentIndex above ran before paletteStrip_ existed.
    refreshSoilPaletteStrip();
    connect(paletteCombo_, &QComboBox::currentIndexChanged, this, &PreferencesDialog::refreshSoilPaletteStrip);
    column->addWidget(group);
}

// A band outside 0 to 3 is ignored, which keeps both array accesses in range. The colour in
// levelColours_ is what criteriaFromFields later hands on; the button is its display.
void PreferencesDialog::setFsLevelColour(int band, const QColor &colour) {
    if (band < 0 || band > 3)
        return;
    levelColours_[band] = colour;
    styleColourButton(levelColourButtons_[band], colour);
}

void PreferencesDialog::setFsLabelColor(const QColor &colour) {
    fsLabelColor_ = colour;
    styleColourButton(fsLabelColorButton_, colour);
}

void PreferencesDialog::setSlipLineColor(const QColor &colour) {
    slipLineColor_ = colour;
    styleColourButton(slipLineColorButton_, colour);
}

void PreferencesDialog::setSlipHatchColor(const QColor &colour) {
    slipHatchColor_ = colour;
    styleColourButton(slipHatchColorButton_, colour);
}

// With limits 1.50, 1.30 and 1.00 the labels read "F.S. ≥ 1.50", "1.30 ≤ F.S. < 1.50", "1.00 ≤
// F.S. < 1.30" and "F.S. < 1.00". A limit therefore belongs to the band above it.
void PreferencesDialog::refreshFsLevelLabels() {
    const QString a = twoDecimals(limitSpins_[0]->value());
    const QString b = twoDecimals(limitSpins_[1]->value());
    const QString c = twoDecimals(limitSpins_[2]->value());
    levelLabels_[0]->setText(tr("F.S. ≥ %1").arg(a));
    levelLabels_[1]->setText(tr("%1 ≤ F.S. < %2").arg(b, a));
    levelLabels_[2]->setText(tr("%1 ≤ F.S. < %2").arg(c, b));
    levelLabels_[3]->setText(tr("F.S. < %1").arg(c));
    // A message about the limits refers to the numbers at the time of the check, so it goes away
    // as soon as one of them changes.
    criteriaError_->hide();
}

void PreferencesDialog::refreshSoilPaletteStrip() {
    // A combo without a selection reports index -1; clamping turns that into slot 0 and keeps the
    // array access valid.
    const int slot = std::clamp(paletteCombo_->currentIndex(), 0, kSoilPaletteCount - 1);
    const SoilPalette &palette = soilPalettes()[static_cast<std::size_t>(slot)];
    // The width is 12 swatches of 22 pixels: the last one, k = 11, starts at 242 and ends at 264.
    // Changing the number or width of the swatches means changing all three figures.
    QPixmap strip(264, 16);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int k = 0; k < 12; ++k)
        painter.fillRect(22 * k, 0, 22, 16, palette.fill(k));
    // Painting is finished before the pixmap is handed to the label, since a pixmap should not be
    // copied while a painter is still active on it.
    painter.end();
    paletteStrip_->setPixmap(strip);
}

// Takes the limits and colours from a default-constructed FsCriteria and puts them in the fields.
// The store is left alone, so Cancel still drops the reset, and Apply or OK is needed to keep it.
void PreferencesDialog::restoreCriteriaDefaults() {
    const FsCriteria defaults;
    for (int i = 0; i < 3; ++i)
        limitSpins_[i]->setValue(defaults.limits[i]);
    for (int band = 0; band < 4; ++band)
        setFsLevelColour(band, defaults.colours[band]);
    allBlackCheck_->setChecked(false);
}

void PreferencesDialog::restoreSlipDefaults() {
    // The palette in force, not the one chosen in the combo: the combo is not applied yet.
    setSlipLineColor(QColor(activeSoilPalette().slipColor));
    haloCheck_->setChecked(true);
    setSlipHatchColor(QColor(0xaa, 0x28, 0x28));
    patternCombo_->setCurrentIndex(0);
    // Setting the spin box is enough: its connection moves the slider to the same value. Like the
    // lines above, this changes fields and not the store.
    opacitySpin_->setValue(43);
}

// Gathers limits, band colours and the all-black flag, and accepts them only if the limits fall
// strictly. On failure it shows the error and leaves *out untouched; out may be null when just the
// check is wanted.
bool PreferencesDialog::criteriaFromFields(FsCriteria *out) {
    FsCriteria criteria;
    for (int i = 0; i < 3; ++i)
        criteria.limits[i] = limitSpins_[i]->value();
    criteria.colours = levelColours_;
    criteria.allBlack = allBlackCheck_->isChecked();
    // Both comparisons are strict, so equal limits are refused: 1.50, 1.30, 1.00 passes, while
    // 1.50, 1.50, 1.00 fails because 1.50 < 1.50 is false. Equal limits would leave a band with no
    // values in it.
    if (criteria.limits[1] < criteria.limits[0] && criteria.limits[1] > criteria.limits[2]) {
        if (out)
            *out = criteria;
        return true;
    }
    // The promise that nothing was changed holds because apply() and accept() both run this check
    // before they call storeFromFields.
    criteriaError_->setText(
        tr("The limits must fall from the first to the third, e.g. 1.50, 1.30, 1.00. Nothing was changed."));
    criteriaError_->show();
    return false;
}

void PreferencesDialog::storeFromFields(const FsCriteria &criteria) {
    // Only what the user changed is written, key by key: a field left as it opened keeps its key as
    // stored (absent, damaged and shown as its default, beyond the field's range, or finer than it
    // shows), and Cancel after an Apply still puts back every key.
    const Opened &o = *opened_;
    QSettings store = preferencesStore();
    // Both sides must reach the comparison as the same kind of value, which is why colours are
    // passed as name() strings on both sides. With 3 decimals opened and 3 in the field nothing is
    // written; with 4 the key is set to 4.
    const auto write = [&store](const QString &key, const QVariant &now, const QVariant &opened) {
        if (now != opened)
            store.setValue(key, now);
    };
    // The palette first: a slip line that follows the palette follows the one chosen here.
    if (paletteCombo_->currentIndex() != o.paletteIndexShown)
        setSoilPalettePreference(paletteCombo_->currentData().toString());

    write(kSaveComputedFs, saveComputedCheck_->isChecked(), o.saveComputedFs);
    write(kFsDecimals, decimalsSpin_->value(), o.fsDecimals);
    write(kFsLabelSize, labelSizeSpin_->value(), o.fsLabelSize);
    write(kFsPictureLabelSize, pictureLabelSizeSpin_->value(), o.fsPictureLabelSize);
    write(kFsLabelColor, fsLabelColor_.name(), o.fsLabelColor.name());
    write(kFsLabelMethod, methodCheck_->isChecked(), o.fsLabelMethod);
    write(kFsLabelBackground, backgroundCheck_->isChecked(), o.fsLabelBackground);

    // The three limits are one choice (one damaged entry leaves all three at their defaults), so a
    // change of one writes all three.
    if (criteria.limits != o.criteria.limits) {
        for (int i = 0; i < 3; ++i)
            store.setValue(limitKey(i + 1), criteria.limits[std::size_t(i)]);
    }
    for (int band = 0; band < 4; ++band)
        write(colourKey(band + 1), criteria.colours[std::size_t(band)].name(),
              o.criteria.colours[std::size_t(band)].name());
    write(kFsAllBlack, criteria.allBlack, o.criteria.allBlack);

    const SlipStyle &was = o.slipStyle;
    // The line colour goes through its own preference function and not through write(), because
    // what is stored for it depends on the palette. Equal names mean the user left it as it
    // opened, and then the key is not touched.
    if (slipLineColor_.name() != was.lineColor.name())
        setSlipLineColorPreference(slipLineColor_);
    write(kSlipHalo, haloCheck_->isChecked(), was.halo);
    write(kSlipHatchColor, slipHatchColor_.name(), was.hatchColor.name());
    write(kSlipHatchPattern, patternCombo_->currentIndex(), was.hatchPattern);
    write(kSlipHatchOpacity, opacitySpin_->value(), was.hatchOpacity);
}

// Stores the fields and keeps the dialog open; returns false, with nothing written and no signal,
// when the limits are refused. The signal comes after the writing so that a listener which rereads
// the store finds the new values. applied_ tells reject() that there is something to undo.
bool PreferencesDialog::apply() {
    FsCriteria criteria;
    if (!criteriaFromFields(&criteria))
        return false;
    storeFromFields(criteria);
    applied_ = true;
    Q_EMIT applied();
    return true;
}

// Returning early on bad limits skips QDialog::accept, so the dialog stays open with the error
// visible. On success the values are stored before the dialog finishes with an accepted result;
// applied() is not emitted on this path.
void PreferencesDialog::accept() {
    FsCriteria criteria;
    if (!criteriaFromFields(&criteria))
        return;
    storeFromFields(criteria);
    QDialog::accept();
}

void PreferencesDialog::restoreOpened() {
    // Put every key back as it was stored, absent keys removed: writing the typed values back
    // would turn a slip line that followed the palette into a fixed colour, and absent keys into
    // stored defaults.
    QSettings store = preferencesStore();
    // The list keeps the order of restoredKeys, so the palette is back in place before the slip
    // line colour. An invalid value marks a key that was absent at opening.
    for (const auto &[key, value] : opened_->stored) {
        if (value.isValid())
            store.setValue(key, value);
        else
            store.remove(key);
    }
}

// Escape and closing the window also end up here through QDialog. Without an earlier Apply the
// store was not written and there is nothing to undo. After one, the old entries are put back
// first and applied() is emitted again, so listeners can pick up the restored values.
void PreferencesDialog::reject() {
    if (applied_) {
        restoreOpened();
        applied_ = false;
        Q_EMIT applied();
    }
    QDialog::reject();
}

} // namespace tarvelo
