/*
 * Builds the dialog that turns three water levels, a kind of line and a depth into a water line.
 * Each change of a field or radio button runs refresh(), which makes the line anew, stores it in
 * preview, shows the notes or the reason for a failure, and emits previewChanged. Generate and
 * Cancel only close the dialog, so the caller reads preview, levels() and kind() afterwards.
 */
#include "inputs/WaterLineDialog.h"

#include "document/QuantityLimits.h"
#include "widgets/DialogFit.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const char *const kHintStyle = "color: #666; font-size: 10px;";

// A level is an elevation like any other; the field keeps the whole of a level it is given (one the
// project stored, or a template's), so that generating the line with it untouched keeps it.
QDoubleSpinBox *levelField(const char *objectName, double value, QWidget *parent) {
    QDoubleSpinBox *field =
        tarvelo::makePreciseSpin(tarvelo::limits::coordinate.min, tarvelo::limits::coordinate.max, 0.0, 3, 0.1);
    field->setParent(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    tarvelo::showValue(field, value);
    return field;
}

} // namespace

WaterLineDialog::WaterLineDialog(const tarvelo::WaterLineSection &section, const tarvelo::WaterLevels &levels,
                                 QWidget *parent)
    : QDialog(parent), section_(section) {
    setObjectName(QStringLiteral("waterLineDialog"));
    setWindowTitle(tr("Generate water line"));
    auto *column = new QVBoxLayout(this);

    auto *levelsGroup = new QGroupBox(tr("Water levels"), this);
    auto *form = new QFormLayout(levelsGroup);
    hwl_ = levelField("waterHWL", levels.hwl, levelsGroup);
    nwl_ = levelField("waterNWL", levels.nwl, levelsGroup);
    lwl_ = levelField("waterLWL", levels.lwl, levelsGroup);
    form->addRow(tr("HWL, high water (m)"), hwl_);
    form->addRow(tr("NWL, normal water (m)"), nwl_);
    form->addRow(tr("LWL, low water (m)"), lwl_);
    column->addWidget(levelsGroup);

    auto *lineGroup = new QGroupBox(tr("The line"), this);
    auto *lineColumn = new QVBoxLayout(lineGroup);
    kinds_ = new QButtonGroup(this);
    // Exclusive, so choosing one kind clears the one before it.
    kinds_->setExclusive(true);
    const std::pair<const char *, QString> radios[] = {
        {"waterLineHWL", tr("HWL: flat at the high water level")},
        {"waterLineNWL", tr("NWL: flat at the normal water level")},
        {"waterLineLWL", tr("LWL: flat at the low water level")},
        {"waterLineRDD", tr("RDD, rapid drawdown: HWL in the bank, down the slope face, LWL at the river")},
    };
    // The ids run from 0 in the order of the list, and kind() casts the checked id straight to
    // WaterLineKind. A radio button added or moved here must keep the order of that enum.
    int id = 0;
    for (const auto &[name, text] : radios) {
        auto *radio = new QRadioButton(text, lineGroup);
        radio->setObjectName(QString::fromLatin1(name));
        kinds_->addButton(radio, id++);
        lineColumn->addWidget(radio);
    }
    // Checked before idToggled is connected, so this starts no refresh.
    kinds_->button(0)->setChecked(true);

    auto *depthRow = new QHBoxLayout;
    depthRow->setContentsMargins(22, 0, 0, 0);
    depthRow->addWidget(new QLabel(tr("Depth below the slope face (m)"), lineGroup));
    depth_ = tarvelo::makeSpin(tarvelo::limits::depthBelowSlopeFace.min, tarvelo::limits::depthBelowSlopeFace.max, 0, 3,
                               0.1);
    depth_->setParent(lineGroup);
    depth_->setObjectName(QStringLiteral("waterDepth"));
    depth_->setToolTip(tr("Measured vertically. 0: the line runs down the slope face itself"));
    depthRow->addWidget(depth_);
    depthRow->addStretch();
    lineColumn->addLayout(depthRow);

    auto *depthHint = new QLabel(tr("Measured vertically; 0 = the line on the slope face. The levels in the bank and "
                                    "at the river stay as they are."),
                                 lineGroup);
    depthHint->setWordWrap(true);
    depthHint->setStyleSheet(QString::fromLatin1(kHintStyle));
    depthHint->setContentsMargins(22, 0, 0, 0);
    lineColumn->addWidget(depthHint);
    auto *direction =
        new QLabel(section_.rightToLeft ? tr("The river is on the left: the analysis runs Right to Left.")
                                        : tr("The river is on the right: the analysis runs Left to Right."),
                   lineGroup);
    direction->setStyleSheet(QString::fromLatin1(kHintStyle));
    lineColumn->addWidget(direction);
    column->addWidget(lineGroup);

    why_ = new QLabel(this);
    why_->setObjectName(QStringLiteral("waterLineWhy"));
    why_->setWordWrap(true);
    why_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Room for two lines is kept from the start, so a change between a one-line and a two-line
    // message moves nothing below it.
    why_->setMinimumHeight(2 * QFontMetrics(why_->font()).lineSpacing());
    column->addWidget(why_);

    auto *note = new QLabel(tr("Generate replaces the open case's water table points with the line (shown dashed on "
                               "the section); one Ctrl+Z puts them back."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QString::fromLatin1(kHintStyle));
    column->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    generate_ = new QPushButton(tr("Generate"), this);
    generate_->setObjectName(QStringLiteral("waterLineGenerate"));
    generate_->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    // An auto-default button becomes the default when it gets the focus; without that, Enter stays
    // with Generate.
    cancel->setAutoDefault(false);
    buttons->addWidget(generate_);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(generate_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Connected after the fields have their values, so filling them in does not generate a line
    // each time.
    for (QDoubleSpinBox *field : {hwl_, nwl_, lwl_, depth_})
        connect(field, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
    // A change of kind toggles two buttons, the old one off and the new one on. Taking only the
    // checked one gives a single refresh.
    connect(kinds_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            refresh();
    });
    // This first previewChanged is emitted before a caller can connect to it, so the caller has to
    // read preview itself once the dialog is built.
    refresh();
}

WaterLineDialog::~WaterLineDialog() = default;

tarvelo::WaterLineKind WaterLineDialog::kind() const {
    // checkedId() is -1 when no button is checked; the kind then falls back to HWL.
    const int id = kinds_ ? kinds_->checkedId() : -1;
    return id < 0 ? tarvelo::WaterLineKind::HWL : static_cast<tarvelo::WaterLineKind>(id);
}

tarvelo::WaterLevels WaterLineDialog::levels() const {
    return {hwl_->value(), nwl_->value(), lwl_->value()};
}

void WaterLineDialog::refresh() {
    // Of the widgets used below, generate_ is the last to be made, so once it exists the others do
    // too.
    if (!generate_)
        return;
    const bool rapidDrawdown = kind() == tarvelo::WaterLineKind::RDD;
    depth_->setEnabled(rapidDrawdown);
    QString notes;
    // The depth counts for rapid drawdown alone. The other kinds get 0, while the greyed field
    // keeps its number for a return to RDD.
    const std::optional<tarvelo::GeneratedLine> line = tarvelo::generatedWaterLine(
        kind(), levels(), rapidDrawdown ? depth_->value() : 0.0, section_, &errorText, &notes);
    // A failure empties preview, and the signal below passes the empty line on, so the listener
    // does not keep showing the line before it.
    preview = line ? *line : std::vector<std::pair<double, double>>();
    if (line) {
        why_->setStyleSheet(QStringLiteral("color: #666;"));
        why_->setText(notes);
    } else {
        why_->setStyleSheet(QStringLiteral("color: #a00;"));
        why_->setText(errorText);
    }
    fitToMessage();
    generate_->setEnabled(line.has_value());
    Q_EMIT previewChanged(preview);
}

void WaterLineDialog::fitToMessage() {
    // The refresh in the constructor comes through here while the dialog is still hidden, and
    // leaves its size alone.
    if (!isVisible())
        return;
    // The layout must take in the new message text before its height is asked for.
    layout()->activate();
    QScrollArea *scroll = tarvelo::fittedScrollArea(this);
    if (!scroll) {
        const int height = layout()->totalHeightForWidth(width());
        // The minimum height follows the message, both up and down, because it is set anew each
        // time.
        setMinimumHeight(height);
        resize(width(), height);
        tarvelo::fitDialog(this);
        return;
    }
    // Drops the minimum an earlier call may have set for the unscrolled dialog, which would
    // otherwise stop it from shrinking.
    setMinimumHeight(0);
    const QWidget *content = scroll->widget();
    const int contentHeight = content && content->layout()
                                  ? content->layout()->totalHeightForWidth(scroll->viewport()->width())
                                  : scroll->height();
    // The title bar and borders, which resize() does not count but the screen has to hold.
    const int frameExtra = tarvelo::frameRectFor(this).height() - height();
    // The content's full height plus whatever of the dialog lies outside the scroll area. With
    // content of 700, a dialog of 500 and a scroll area of 480 this gives 720. If the screen
    // offers 700 and the frame takes 30, the dialog becomes 670 and the rest is scrolled.
    const int wanted = contentHeight + height() - scroll->height();
    resize(width(), std::min(wanted, tarvelo::availableAreaFor(this).height() - frameExtra));
}
