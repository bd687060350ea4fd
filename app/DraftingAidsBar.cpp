/*
 * Makes the controls for grid, snapping and ortho and ties them to the canvas. A click or a key
 * toggles a button, whose slot sets the canvas; refreshDraftingAidIndicators() then sets the
 * buttons from the canvas's state with their signals blocked, which ends the circle. The snap
 * distance is different: it is held here in snapSize_ and sent out together with the snap flag.
 * Typed and chosen distances pass a range check, stored ones need only be positive and finite.
 * With a null canvas the controls exist but drive nothing.
 */
#include "app/DraftingAidsBar.h"

#include "canvas/SlopeCanvas.h"
#include "document/QuantityLimits.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/SelectedOnEntryEdit.h"
#include "widgets/SvgIconEngine.h"
#include "widgets/Theme.h"
#include "widgets/TypedNumber.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolTip>

#include <cmath>

namespace {

constexpr double kMinSnapSize = tarvelo::limits::snapSpacing.min;
constexpr double kMaxSnapSize = tarvelo::limits::snapSpacing.max;
// Beyond this no section point can lie, so the read-out gives the size, not every digit.
constexpr double kLargestReadoutNumber = 1e7;

QString menuNumber(double value) {
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

// 12.3456 is shown as "12.346" and 25000000 as "2.5e+07". A NaN fails the comparison and takes the
// second form.
QString readoutNumber(double value) {
    if (std::abs(value) < kLargestReadoutNumber)
        return QString::number(value, 'f', 3);
    return QString::number(value, 'g', 3);
}

} // namespace

DraftingAidsBar::DraftingAidsBar(SlopeCanvas *canvas, QWidget *window) : QObject(window), canvas_(canvas) {
    gridToggle_ = makeToggle(tr("GRID"), QStringLiteral("grid"), tr("Show grid dots (F7)"),
                             &DraftingAidsBar::onGridVisibleToggled);
    snapToggle_ =
        makeToggle(tr("SNAP"), QStringLiteral("snap"), tr("Snap to grid (F9)"), &DraftingAidsBar::onSnapGridToggled);

    auto *snapBox = new QFrame;
    snapBox->setObjectName(QStringLiteral("snapSizeBox"));
    snapBox->setFixedHeight(20);
    snapBox_ = snapBox;
    auto *snapLayout = new QHBoxLayout(snapBox);
    snapLayout->setContentsMargins(1, 1, 1, 1);
    snapLayout->setSpacing(0);
    snapSizeEdit_ = new tarvelo::SelectedOnEntryEdit(snapBox);
    snapSizeEdit_->setObjectName(QStringLiteral("snapSize"));
    snapSizeEdit_->setFrame(false);
    snapSizeEdit_->setFocusPolicy(Qt::ClickFocus);
    snapSizeEdit_->setToolTip(tr("Snap distance: the grid SNAP snaps to. Pick one or type one, then press Enter"));
    snapSizeEdit_->setMaximumHeight(20);
    // Sized from the field's own font for the longest preset text, plus 8 pixels of room.
    snapSizeEdit_->setFixedWidth(snapSizeEdit_->fontMetrics().horizontalAdvance(QStringLiteral("0.25 m")) + 8);
    snapSizeEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    snapSizeArrow_ = new QPushButton(QString(QChar(0x25BE)), snapBox);
    snapSizeArrow_->setObjectName(QStringLiteral("snapSizeArrow"));
    snapSizeArrow_->setFlat(true);
    snapSizeArrow_->setFocusPolicy(Qt::NoFocus);
    snapSizeArrow_->setToolTip(tr("Snap distances"));
    snapSizeArrow_->setMaximumHeight(18);
    snapSizeArrow_->setFixedWidth(14);
    snapSizeMenu_ = new QMenu(snapSizeArrow_);
    snapSizeMenu_->setObjectName(QStringLiteral("snapSizeMenu"));
    snapSizeGroup_ = new QActionGroup(snapSizeMenu_);
    // The ticks are set by showStoredSnapSize(), not by the group, and a typed distance such as 3
    // m leaves no entry ticked.
    snapSizeGroup_->setExclusive(false);
    for (double preset : {0.25, 0.5, 1.0, 2.0, 2.5, 5.0, 10.0}) {
        QAction *entry = snapSizeMenu_->addAction(tr("%1 m").arg(menuNumber(preset)));
        entry->setCheckable(true);
        // The number travels with the entry, so choosing it never has to read the translated
        // label.
        entry->setData(preset);
        snapSizeGroup_->addAction(entry);
    }
    snapLayout->addWidget(snapSizeEdit_);
    snapLayout->addWidget(snapSizeArrow_);
    // Needs the field and the menu entries to exist already. Nothing can be connected to
    // snapSizeChanged yet, so this starting value is announced to nobody.
    showSnapSize(1.0);
    // This signal comes from choosing an entry, not from setChecked(), so ticking entries in code
    // does not count as a choice.
    connect(snapSizeGroup_, &QActionGroup::triggered, this, &DraftingAidsBar::onSnapSizeChosen);
    connect(snapSizeEdit_, &QLineEdit::editingFinished, this, &DraftingAidsBar::onSnapSizeTyped);
    connect(snapSizeEdit_, &QLineEdit::returnPressed, this, [this] {
        if (canvas_)
            canvas_->setFocus(Qt::OtherFocusReason);
    });
    connect(snapSizeArrow_, &QPushButton::clicked, this, &DraftingAidsBar::openSnapSizeMenu);

    osnapToggle_ = makeToggle(tr("OSNAP"), QStringLiteral("osnap"), tr("Snap to existing points (F3)"),
                              &DraftingAidsBar::onObjectSnapToggled);
    orthoToggle_ = makeToggle(tr("ORTHO"), QStringLiteral("ortho"), tr("Constrain drawing to horizontal/vertical (F8)"),
                              &DraftingAidsBar::onOrthoToggled);
    cursorCoordinates_ = new tarvelo::ReadoutLabel(QStringLiteral("x = \u2013, y = \u2013"));
    cursorCoordinates_->setObjectName(QStringLiteral("cursorCoordinates"));

    // The aids answer their keys wherever the focus is, spin boxes and tables included.
    const auto aidKey = [window](Qt::Key key, QPushButton *toggle) {
        auto *shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::ApplicationShortcut);
        // The key toggles the button instead of calling the slot, so keys and clicks take one path
        // and the button cannot miss a change.
        connect(shortcut, &QShortcut::activated, toggle, &QPushButton::toggle);
    };
    aidKey(Qt::Key_F7, gridToggle_);
    aidKey(Qt::Key_F9, snapToggle_);
    aidKey(Qt::Key_F3, osnapToggle_);
    aidKey(Qt::Key_F8, orthoToggle_);

    if (canvas_) {
        connect(canvas_, &SlopeCanvas::draftingAidsChanged, this, [this] { refreshDraftingAidIndicators(); });
        connect(canvas_, &SlopeCanvas::mouseWorldPositionChanged, this,
                &DraftingAidsBar::onCanvasMouseWorldPositionChanged);
        connect(canvas_, &SlopeCanvas::mouseLeftWidget, this, &DraftingAidsBar::onCanvasMouseLeftWidget);
    }
}

// The icon name also makes the object name: "grid" gives "gridToggle". Without a focus policy a
// click would take the keyboard focus from where the user is working.
QPushButton *DraftingAidsBar::makeToggle(const QString &text, const QString &icon, const QString &tip,
                                         void (DraftingAidsBar::*slot)(bool)) {
    auto *button = new QPushButton(tarvelo::icons::get(icon), text);
    button->setObjectName(icon + QStringLiteral("Toggle"));
    button->setIconSize(QSize(14, 14));
    button->setCheckable(true);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(tip);
    button->setMaximumHeight(20);
    // toggled also fires when code changes the state, which the shortcuts rely on and which
    // refreshDraftingAidIndicators() has to block.
    connect(button, &QPushButton::toggled, this, slot);
    return button;
}

// The widgets are made with no parent passed; placing them in a window's layout gives them their
// owner.
QList<QWidget *> DraftingAidsBar::widgets() const {
    return {gridToggle_, snapToggle_, snapBox_, osnapToggle_, orthoToggle_, cursorCoordinates_};
}

QString DraftingAidsBar::snapSizeProblem(double x) {
    // Written as a negation so that a NaN fails the test.
    if (!(x >= kMinSnapSize && x <= kMaxSnapSize))
        return tr("The snap distance must be from %1 m to %2 m.")
            .arg(menuNumber(kMinSnapSize), menuNumber(kMaxSnapSize));
    return QString();
}

bool DraftingAidsBar::showSnapSize(double x) {
    if (!snapSizeProblem(x).isEmpty())
        return false;
    // Only the range check separates the two methods; storing, ticking and showing are shared.
    return showStoredSnapSize(x);
}

bool DraftingAidsBar::showStoredSnapSize(double x) {
    // Written as a negation so that a NaN fails the test.
    if (!(x > 0.0) || !std::isfinite(x))
        return false;
    snapSize_ = x;
    for (QAction *preset : snapSizeGroup_->actions()) {
        // Compared with a tolerance, so a distance off by a rounding error still finds its preset:
        // 0.5000000001 ticks 0.5, while 0.501 ticks nothing.
        const bool match = std::abs(preset->data().toDouble() - x) < 1e-9;
        // Only the matching entry stays checkable, so a click cannot tick another one by itself.
        // Choosing the ticked entry again unticks it, and this loop then ticks it once more.
        preset->setCheckable(match);
        preset->setChecked(match);
    }
    snapSizeEdit_->setText(tr("%1 m").arg(QString::number(x, 'g', QLocale::FloatingPointShortest)));
    // Sent on each accepted call, also when x equals the former distance.
    Q_EMIT snapSizeChanged(x);
    return true;
}

namespace {

// The typed distance without its unit.
QString withoutMetres(const QString &text) {
    // Traced for " 2.5 M ": trimmed to "2.5 M", cut to "2.5 ", trimmed again to "2.5". One letter
    // is cut at most, so "5 mm" is handed on as "5 m".
    QString number = text.trimmed();
    if (number.endsWith(QLatin1Char('m')) || number.endsWith(QLatin1Char('M')))
        number.chop(1);
    return number.trimmed();
}

} // namespace

std::optional<double> DraftingAidsBar::parseSnapDistance(const QString &text) {
    return tarvelo::parseTypedNumber(withoutMetres(text));
}

QString DraftingAidsBar::pointerText(double x, double y) {
    return tr("x = %1 m, y = %2 m").arg(readoutNumber(x), readoutNumber(y));
}

void DraftingAidsBar::onSnapSizeChosen(QAction *entry) {
    if (!entry)
        return;
    showSnapSize(entry->data().toDouble());
    // The canvas takes the distance before the signal goes out, so listeners find it already in
    // use.
    onSnapSettingsChanged();
    Q_EMIT snapSettingsEdited();
}

void DraftingAidsBar::onSnapSizeTyped() {
    const std::optional<double> value = parseSnapDistance(snapSizeEdit_->text());
    // The value is tested first, so showSnapSize() never reads an empty optional. Text that is no
    // number and a number out of range both fall through to the message below.
    if (value && showSnapSize(*value)) {
        onSnapSettingsChanged();
        Q_EMIT snapSettingsEdited();
        return;
    }
    // Told in the field's own words, a number out of range or a text that is no number.
    const QString problem = value ? snapSizeProblem(*value)
                                  : tr("The snap distance must be a number: %1.")
                                        .arg(tarvelo::typedNumberProblem(withoutMetres(snapSizeEdit_->text())));
    QToolTip::showText(snapSizeEdit_->mapToGlobal(QPoint(0, 0)), problem, snapSizeEdit_);
    showSnapSize(snapSize_);
}

void DraftingAidsBar::openSnapSizeMenu() {
    const QPoint corner = snapSizeArrow_->mapToGlobal(QPoint(0, 0));
    // Opens upwards: with the arrow at y = 900 and a hint of 200 the menu appears at 700. If it
    // turns out 210 high, the move below puts it at 690.
    snapSizeMenu_->popup(corner - QPoint(0, snapSizeMenu_->sizeHint().height()));
    // Its bottom edge on the arrow's top edge, whatever height the menu took.
    snapSizeMenu_->move(corner.x(), corner.y() - snapSizeMenu_->height());
}

void DraftingAidsBar::onSnapSettingsChanged() {
    // The canvas takes flag and distance together, so its own flag is read and handed back
    // unchanged.
    if (canvas_)
        canvas_->setSnapEnabled(canvas_->draftingAids().gridSnap, snapSize_);
    refreshDraftingAidIndicators();
}

// There is no refresh here; the constructor ties that to the canvas's draftingAidsChanged signal.
void DraftingAidsBar::onGridVisibleToggled(bool on) {
    if (canvas_)
        canvas_->setGridVisible(on);
}

void DraftingAidsBar::onSnapGridToggled(bool on) {
    if (canvas_)
        canvas_->setSnapEnabled(on, snapSize_);
    // The canvas does not announce snapping changes.
    refreshDraftingAidIndicators();
    Q_EMIT snapSettingsEdited();
}

void DraftingAidsBar::onObjectSnapToggled(bool on) {
    if (canvas_)
        canvas_->setObjectSnapEnabled(on);
}

void DraftingAidsBar::onOrthoToggled(bool on) {
    if (canvas_)
        canvas_->setOrthoEnabled(on);
}

void DraftingAidsBar::refreshDraftingAidIndicators() {
    if (!canvas_)
        return;
    const SlopeCanvas::DraftingAids aids = canvas_->draftingAids();
    const std::pair<QPushButton *, bool> toggles[] = {
        {gridToggle_, aids.gridVisible},
        {snapToggle_, aids.gridSnap},
        {osnapToggle_, aids.objectSnap},
        {orthoToggle_, aids.ortho},
    };
    for (const auto &[toggle, on] : toggles) {
        {
            // Unblocked, setChecked() would run the toggle's slot, push the state back to the
            // canvas and, for SNAP, report an edit the user never made. The inner scope lifts the
            // block before the styling.
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(on);
        }
        tarvelo::theme::setSheet(toggle, on ? QStringLiteral("font-weight: bold; color: #0a5;")
                                            : QStringLiteral("color: #999;"));
    }
    // The distance can be changed only while SNAP is on; switching it off leaves snapSize_ as it
    // is.
    snapSizeArrow_->setEnabled(aids.gridSnap);
    snapSizeEdit_->setEnabled(aids.gridSnap);
}

void DraftingAidsBar::onCanvasMouseWorldPositionChanged(double x, double y) {
    cursorCoordinates_->setText(pointerText(x, y));
}

void DraftingAidsBar::onCanvasMouseLeftWidget() {
    // The same dashes as at the start, so no old position stays on show once the pointer has left.
    cursorCoordinates_->setText(tr("x = \u2013, y = \u2013"));
}
