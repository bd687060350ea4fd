/*
 * Lets the user edit one background drawing record: its PDF page and resolution, how it is
 * displayed, and the reference points that place it in the section. setState copies a record into
 * state_ and from there into the widgets; after that a user's edit goes from the widget into
 * state_, and a signal announces it: imageSourceEdited for page and resolution, stateEdited for
 * the rest. While the flag updating is set, the handlers ignore changes the code itself makes to
 * the widgets. Table edits run through readTable into refreshFit, which recomputes residuals and
 * the summary but moves nothing; applyFit is the step that turns a fit into the placement.
 */
#include "import/BackgroundImageDialog.h"

#include "import/BackgroundImage.h"
#include "widgets/Fields.h"
#include "widgets/PlainToolTip.h"
#include "widgets/TypedNumber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tarvelo {

namespace {

// The order must match the header labels given to pointsTable in the constructor. ColumnCount has
// to stay last, since its value is the number of columns.
enum Column { NumberColumn = 0, UColumn, VColumn, XColumn, YColumn, ResidualColumn, ColumnCount };

// Clears just the editable flag, so the cell can still be selected. It serves the row number and
// the residual, which readTable does not read back.
QTableWidgetItem *fixedItem(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// An unknown coordinate becomes an empty cell, which keeps it apart from a real zero, shown as
// 0.000. readTable compares cells with this same text to find the untouched ones, so the format
// must be the same for writing and comparing.
QString coordinateText(const std::optional<double> &value) {
    return value ? QString::number(*value, 'f', 3) : QString();
}

// The locale-independent form: a decimal point, no group separators, and only finite numbers.
std::optional<double> numberIn(const QTableWidgetItem *item) {
    // A table widget returns null for a cell that was never filled; that counts as no number.
    if (!item)
        return std::nullopt;
    return tarvelo::parseTypedNumber(item->text());
}

} // namespace

// Builds the widgets, lays them out, connects them, and ends with setState on an empty record so
// that texts, ranges and enabled states start out consistent.
BackgroundImageDialog::BackgroundImageDialog(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Background image"));
    setObjectName(QStringLiteral("backgroundImageDialog"));
    // The canvas must stay clickable while the dialog is open, because reference points are picked
    // there.
    setModal(false);
    setWindowFlag(Qt::Tool, true);

    fileLabel = new QLabel(QStringLiteral("No image"), this);
    fileLabel->setObjectName(QStringLiteral("backgroundFile"));
    // Plain text, so that a file name containing something like markup is shown literally instead
    // of being interpreted as rich text.
    fileLabel->setTextFormat(Qt::PlainText);
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileLabel->setWordWrap(true);
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("backgroundMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
    messageLabel->setWordWrap(true);
    messageLabel->hide();
    openButton = new QPushButton(QStringLiteral("Open..."), this);
    openButton->setToolTip(
        QStringLiteral("A PNG, JPG or PDF of the cross section. The project keeps the file's path, not the image."));
    removeButton = new QPushButton(QStringLiteral("Remove"), this);
    pageSpin = makeWholeSpin(1, 1, 1);
    pageSpin->setParent(this);
    dpiSpin = makeSpin(50, 600, 50, 0, 50);
    dpiSpin->setParent(this);
    dpiSpin->setObjectName(QStringLiteral("backgroundDpi"));
    dpiSpin->setSuffix(QStringLiteral(" dpi"));
    showCheck = new QCheckBox(QStringLiteral("Show"), this);
    opacitySlider = new QSlider(Qt::Horizontal, this);
    opacitySlider->setRange(10, 100);
    opacitySlider->setToolTip(QStringLiteral("Opacity of the drawing"));
    lockCheck = new QCheckBox(QStringLiteral("Lock"), this);
    lockCheck->setToolTip(QStringLiteral("No picking and no fitting: the placement stays as it is."));
    snapCheck = new QCheckBox(QStringLiteral("Snap to the drawing's line ends"), this);
    snapCheck->setObjectName(QStringLiteral("backgroundSnapLines"));
    snapCheck->setToolTip(QStringLiteral(
        "A click near the end of one of the PDF's lines takes that end exactly: when drawing, after the section's own "
        "points, and when picking reference points. Shown on the canvas as an orange diamond, \"line end "
        "(drawing)\"."));
    snapInfoLabel = new QLabel(this);
    snapInfoLabel->setObjectName(QStringLiteral("backgroundSnapInfo"));
    snapInfoLabel->setTextFormat(Qt::PlainText);
    // The item order carries meaning: index 1 stands for separate scales, both in the handler
    // below and in setState.
    methodCombo = new QComboBox(this);
    methodCombo->addItems({QStringLiteral("One scale (x and y from the same points)"),
                           QStringLiteral("Separate x and y scales (exaggerated vertical scale)")});
    // Here too the index is the value: 1 means x increases to the left, 0 to the right.
    directionCombo = new QComboBox(this);
    directionCombo->setObjectName(QStringLiteral("backgroundXDirection"));
    directionCombo->addItems({QStringLiteral("x increases to the right"), QStringLiteral("x increases to the LEFT")});
    directionCombo->setToolTip(QStringLiteral("Say which way the drawing's distances run. Two points fit either way "
                                              "exactly; only a third point shows the wrong one."));
    pointsTable = new QTableWidget(0, ColumnCount, this);
    pointsTable->setObjectName(QStringLiteral("backgroundPointsTable"));
    pointsTable->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("u (px)"), QStringLiteral("v (px)"),
                                            QStringLiteral("x (m)"), QStringLiteral("y (m)"),
                                            QStringLiteral("Residual (m)")});
    pointsTable->verticalHeader()->hide();
    pointsTable->horizontalHeader()->setStretchLastSection(true);
    pointsTable->setMinimumHeight(140);
    pickButton = new QPushButton(QStringLiteral("Pick point on drawing"), this);
    // The checked state of this button is the picking mode itself; picking() and setPicking() read
    // and set it, and no other copy is kept.
    pickButton->setCheckable(true);
    pickButton->setToolTip(
        QStringLiteral("Click a point of known coordinates on the drawing, then type its x and y here."));
    deleteButton = new QPushButton(QStringLiteral("Delete point"), this);
    fitButton = new QPushButton(QStringLiteral("Fit"), this);
    fitButton->setObjectName(QStringLiteral("backgroundFit"));
    fitButton->setToolTip(QStringLiteral("Place the drawing by the points: two fix it, three or more check it."));
    fitSummaryLabel = new QLabel(this);
    fitSummaryLabel->setObjectName(QStringLiteral("backgroundFitSummary"));
    fitSummaryLabel->setTextFormat(Qt::PlainText);
    fitSummaryLabel->setWordWrap(true);
    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(fileLabel, 1);
    top->addWidget(openButton);
    top->addWidget(removeButton);
    layout->addLayout(top);
    layout->addWidget(messageLabel);
    auto *form = new QFormLayout;
    auto *pdfRow = new QHBoxLayout;
    pdfRow->addWidget(new QLabel(QStringLiteral("Page"), this));
    pdfRow->addWidget(pageSpin);
    pdfRow->addSpacing(12);
    pdfRow->addWidget(dpiSpin);
    pdfRow->addStretch();
    form->addRow(QStringLiteral("PDF"), pdfRow);
    auto *displayRow = new QHBoxLayout;
    displayRow->addWidget(showCheck);
    displayRow->addWidget(new QLabel(QStringLiteral("Opacity"), this));
    displayRow->addWidget(opacitySlider, 1);
    displayRow->addWidget(lockCheck);
    form->addRow(QStringLiteral("Display"), displayRow);
    auto *snapRow = new QHBoxLayout;
    snapRow->addWidget(snapCheck);
    snapRow->addWidget(snapInfoLabel, 1);
    form->addRow(QStringLiteral("Snap"), snapRow);
    form->addRow(QStringLiteral("Calibration"), methodCombo);
    form->addRow(QStringLiteral("Direction"), directionCombo);
    layout->addLayout(form);
    layout->addWidget(pointsTable, 1);
    auto *pointButtons = new QHBoxLayout;
    pointButtons->addWidget(pickButton);
    pointButtons->addWidget(deleteButton);
    pointButtons->addStretch();
    pointButtons->addWidget(fitButton);
    layout->addLayout(pointButtons);
    layout->addWidget(fitSummaryLabel);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);
    layout->addLayout(bottom);

    // Opening and removing are only passed on as requests; state_ is not changed here.
    connect(openButton, &QPushButton::clicked, this, &BackgroundImageDialog::openRequested);
    connect(removeButton, &QPushButton::clicked, this, &BackgroundImageDialog::removeRequested);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The record counts pages from 0 and the spin box from 1, so page 3 on screen is stored as 2.
    connect(pageSpin, &QSpinBox::valueChanged, this, [this](int n) {
        if (updating)
            return;
        state_.page = n - 1;
        Q_EMIT imageSourceEdited();
    });
    // Taken when editing finishes, not at each change of value, so that the numbers passed through
    // while typing do not each rescale the placement and points.
    connect(dpiSpin, &QDoubleSpinBox::editingFinished, this, &BackgroundImageDialog::onDpiEdited);
    connect(showCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (updating)
            return;
        state_.visible = on;
        Q_EMIT stateEdited();
    });
    connect(opacitySlider, &QSlider::valueChanged, this, [this](int n) {
        // While the slider is held, only its release counts: one edit per drag.
        if (updating || opacitySlider->isSliderDown())
            return;
        state_.opacity = n / 100.0;
        Q_EMIT stateEdited();
    });
    // Stores the value that the valueChanged handler skipped during the drag. Changes made without
    // holding the handle, such as by keyboard, are stored by that handler instead.
    connect(opacitySlider, &QSlider::sliderReleased, this, [this] {
        if (updating)
            return;
        state_.opacity = opacitySlider->value() / 100.0;
        Q_EMIT stateEdited();
    });
    connect(lockCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (updating)
            return;
        state_.locked = on;
        // Unchecking goes through the button's own toggled handler, so pickingChanged(false) is
        // sent before stateEdited announces the lock.
        if (on && pickButton->isChecked())
            pickButton->setChecked(false);
        updateEnabled();
        Q_EMIT stateEdited();
    });
    connect(snapCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (updating)
            return;
        state_.snapLines = on;
        Q_EMIT stateEdited();
    });
    connect(methodCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating)
            return;
        // The choice of method decides whether a direction applies, hence updateEnabled. The
        // residuals and summary follow the new method at once, but the placement stays that of the
        // last fit until Fit is pressed.
        state_.method = i == 1 ? BackgroundMethod::separate_scales : BackgroundMethod::similarity;
        updateEnabled();
        refreshFit();
        Q_EMIT stateEdited();
    });
    connect(directionCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating)
            return;
        state_.xDirection = i == 1 ? slope_stability::XDirection::left : slope_stability::XDirection::right;
        refreshFit();
        Q_EMIT stateEdited();
    });
    // Reached only by a user's typing: the code's own writes to cells are made with updating set.
    connect(pointsTable, &QTableWidget::itemChanged, this, [this] {
        if (updating)
            return;
        const QString refused = readTable();
        // A refusal covers the load message for the time being; the next accepted edit brings the
        // load message back from loadMessage_.
        messageLabel->setText(refused.isEmpty() ? loadMessage_ : refused);
        messageLabel->setVisible(!messageLabel->text().isEmpty());
        if (!refused.isEmpty())
            return; // nothing changed
        refreshFit();
        Q_EMIT stateEdited();
    });
    connect(pickButton, &QPushButton::toggled, this, [this](bool on) {
        if (updating)
            return;
        Q_EMIT pickingChanged(on);
    });
    connect(deleteButton, &QPushButton::clicked, this, &BackgroundImageDialog::onDeletePoint);
    // applyFit emits nothing itself, so the edit is announced here, and only when a placement was
    // really taken.
    connect(fitButton, &QPushButton::clicked, this, [this] {
        if (applyFit())
            Q_EMIT stateEdited();
    });

    setState(BackgroundImageState(), 0, QString(), QString());
}

BackgroundImageDialog::~BackgroundImageDialog() = default;

// Replaces the whole record and shows it without emitting an edit signal, so an owner can call it
// in answer to one without starting a loop. An empty snapInfo means that there are no line ends to
// snap to and disables the check box, while its stored setting is kept.
void BackgroundImageDialog::setState(const BackgroundImageState &state, int pageCount, const QString &message,
                                     const QString &snapInfo) {
    {
        // Setting the widgets below fires their change signals. Without the guard the handlers
        // would write half-loaded values back into state_ and report them as edits.
        const QScopedValueRollback guard(updating, true);
        state_ = state;
        snapCheck->setChecked(state_.snapLines);
        snapCheck->setEnabled(!snapInfo.isEmpty());
        snapInfoLabel->setText(snapInfo.isEmpty() ? QStringLiteral("(no lines: not a PDF, or none on the page)")
                                                  : snapInfo);
        fileLabel->setText(state_.file.isEmpty() ? QStringLiteral("No image") : QFileInfo(state_.file).fileName());
        fileLabel->setToolTip(plainToolTip(state_.file));
        loadMessage_ = message;
        messageLabel->setText(message);
        messageLabel->setVisible(!message.isEmpty());
        const bool pdf = !state_.file.isEmpty() && isPdfFile(state_.file);
        // The range comes before the value because a spin box clamps: with the range still 1 to 1,
        // page 5 would be shown as 1. A page count of 0 still gives the valid range 1 to 1.
        pageSpin->setRange(1, std::max(1, pageCount));
        pageSpin->setValue(state_.page + 1);
        pageSpin->setEnabled(pdf && pageCount > 1);
        showValue(dpiSpin, state_.dpi); // a resolution the file gives is shown as it is, not at a limit
        dpiSpin->setEnabled(pdf);
        showCheck->setChecked(state_.visible);
        // Rounded, not truncated: 0.29 * 100.0 comes out just under 29 in floating point, and a
        // plain cast would show 28. An opacity below the slider's minimum of 10 is shown as 10,
        // but state_ keeps its own value until the slider is used.
        opacitySlider->setValue(int(std::lround(state_.opacity * 100.0)));
        lockCheck->setChecked(state_.locked);
        methodCombo->setCurrentIndex(state_.method == BackgroundMethod::separate_scales ? 1 : 0);
        directionCombo->setCurrentIndex(state_.xDirection == slope_stability::XDirection::left ? 1 : 0);
    }
    rebuildTable();
    updateEnabled();
    refreshFit();
}

// Locking disables what could change the placement through the points, while display settings and
// removal remain available. The page, resolution and snap controls depend on the file's content
// and are enabled in setState instead.
void BackgroundImageDialog::updateEnabled() {
    const bool hasFile = !state_.file.isEmpty();
    const bool editable = hasFile && !state_.locked;
    removeButton->setEnabled(hasFile);
    showCheck->setEnabled(hasFile);
    opacitySlider->setEnabled(hasFile);
    lockCheck->setEnabled(hasFile);
    methodCombo->setEnabled(editable);
    pointsTable->setEnabled(editable);
    pickButton->setEnabled(editable);
    deleteButton->setEnabled(editable);
    fitButton->setEnabled(editable);
    // Only the one-scale fit takes a direction.
    directionCombo->setEnabled(editable && state_.method == BackgroundMethod::similarity);
}

// Writes the cells anew from state_, so text not yet read into state_ is lost; call readTable
// first where that matters. The residual column is left blank for refreshFit to fill.
void BackgroundImageDialog::rebuildTable() {
    // Filling a cell fires itemChanged. Unguarded, the first cell of a new row would start
    // readTable while the x and y cells are still missing, and it would take them as unknown and
    // clear the point's coordinates.
    const QScopedValueRollback guard(updating, true);
    pointsTable->setRowCount(int(state_.points.size()));
    for (int row = 0; row < int(state_.points.size()); ++row) {
        const BackgroundRefPoint &p = state_.points[std::size_t(row)];
        pointsTable->setItem(row, NumberColumn, fixedItem(QString::number(row + 1)));
        pointsTable->setItem(row, UColumn, new QTableWidgetItem(QString::number(p.u, 'f', 1)));
        pointsTable->setItem(row, VColumn, new QTableWidgetItem(QString::number(p.v, 'f', 1)));
        pointsTable->setItem(row, XColumn, new QTableWidgetItem(coordinateText(p.x)));
        pointsTable->setItem(row, YColumn, new QTableWidgetItem(coordinateText(p.y)));
        pointsTable->setItem(row, ResidualColumn, fixedItem(QString()));
    }
}

// Takes the edited cells into state_.points and returns the message for the first refused one, or
// an empty string. It neither refits nor emits; that is left to the caller.
QString BackgroundImageDialog::readTable() {
    // A cell that still shows its value as the table wrote it keeps the value: read back, the
    // rounded text would move a picked line end by up to half a shown decimal at every read.
    const auto shows = [this](int row, int column, const QString &written) {
        const QTableWidgetItem *item = pointsTable->item(row, column);
        return item && item->text() == written;
    };
    QString refused;
    // A text that is no number is not the value it stood for, nor a missing one: the point keeps
    // its value, and the cell shows it again (an empty x or y is a coordinate not known).
    const auto read = [&](int row, int column, const QString &written, bool mayBeEmpty) -> std::optional<double> {
        QTableWidgetItem *item = pointsTable->item(row, column);
        const QString typed = item ? item->text() : QString();
        if (mayBeEmpty && typed.trimmed().isEmpty())
            return std::nullopt;
        if (const std::optional<double> value = numberIn(item))
            return value;
        // Several cells can be refused in one pass. Only the first is reported, but each of them
        // gets its old text back.
        if (refused.isEmpty()) {
            const QTableWidgetItem *header = pointsTable->horizontalHeaderItem(column);
            refused = QStringLiteral("Point %1, %2: %3; the cell shows the point's value again.")
                          .arg(row + 1)
                          .arg(header ? header->text() : QString(), tarvelo::typedNumberProblem(typed));
        }
        if (item) {
            // Restoring the text would otherwise fire itemChanged and enter readTable again from
            // within itself.
            const QScopedValueRollback guard(updating, true);
            item->setText(written);
        }
        return std::nullopt;
    };
    const int rows = std::min(pointsTable->rowCount(), int(state_.points.size()));
    for (int row = 0; row < rows; ++row) {
        BackgroundRefPoint &p = state_.points[std::size_t(row)];
        const QString uText = QString::number(p.u, 'f', 1);
        // For example, u = 812.3456 is shown as 812.3. While the cell still says 812.3 the full
        // value stays; typing 812.4 replaces it with exactly 812.4.
        if (!shows(row, UColumn, uText)) {
            if (const auto u = read(row, UColumn, uText, false))
                p.u = *u;
        }
        const QString vText = QString::number(p.v, 'f', 1);
        if (!shows(row, VColumn, vText)) {
            if (const auto v = read(row, VColumn, vText, false))
                p.v = *v;
        }
        // x and y follow the same rules, so the loop takes each column with a pointer to its
        // coordinate; writing through the pointer changes the point in state_.
        for (auto [column, coordinate] : {std::pair{int(XColumn), &p.x}, std::pair{int(YColumn), &p.y}}) {
            const QString written = coordinateText(*coordinate);
            if (*coordinate && shows(row, column, written))
                continue;
            // An empty cell clears the coordinate and a number replaces it. Other text, such as
            // "abc", goes to read, which records the refusal and restores the cell; its result is
            // ignored because the coordinate must keep its value.
            const QTableWidgetItem *item = pointsTable->item(row, column);
            if (!item || item->text().trimmed().isEmpty() || numberIn(item))
                *coordinate = numberIn(item);
            else
                read(row, column, written, true);
        }
    }
    return refused;
}

// Fits the current points and shows the outcome, leaving placement and calibrated alone. Editing a
// point after a fit therefore updates the residuals while the drawing stays where it was.
BackgroundFit BackgroundImageDialog::refreshFit() {
    const BackgroundFit fit = fitBackground(state_);
    {
        // The residuals are written into the same table the user edits, so without the guard they
        // would fire itemChanged and be handled as typing.
        const QScopedValueRollback guard(updating, true);
        for (int row = 0; row < pointsTable->rowCount(); ++row) {
            // Rows for which the fit gives no text get an empty cell, which also wipes a residual
            // left from an earlier fit.
            const QString text = row < fit.rowResiduals.size() ? fit.rowResiduals.at(row) : QString();
            if (QTableWidgetItem *item = pointsTable->item(row, ResidualColumn))
                item->setText(text);
            else
                pointsTable->setItem(row, ResidualColumn, fixedItem(text));
        }
    }
    QString summary;
    if (state_.file.isEmpty())
        summary = QStringLiteral("Open an image of the section to trace over.");
    else if (state_.points.empty())
        summary = QStringLiteral("Not placed yet: pick points of known coordinates on the drawing (two at least, three "
                                 "to check), type their x and y, then Fit.");
    else
        summary = fitSummary(fit);
    // The figures above describe the points as they are now, whereas the drawing may still be
    // placed by an earlier fit or by none, so the summary says which.
    if (!state_.file.isEmpty() && !state_.points.empty())
        summary += state_.calibrated ? QStringLiteral("\nThe drawing is placed by its last fit.")
                                     : QStringLiteral("\nThe drawing is not placed yet. Press Fit.");
    fitSummaryLabel->setText(summary);
    return fit;
}

// Makes the fit of the current points the drawing's placement. When the record is locked or the
// fit fails it returns false, and the previous placement and calibrated flag remain.
bool BackgroundImageDialog::applyFit() {
    if (state_.locked)
        return false;
    readTable();
    const BackgroundFit fit = refreshFit();
    if (!fit.ok)
        return false;
    state_.placement = fit.calibration;
    state_.calibrated = true;
    // Run again because the summary's last sentence depends on calibrated, which has only now been
    // set.
    refreshFit();
    return true;
}

// Adds a point at image position u, v with x and y still unknown, then opens the x cell so the
// coordinate can be typed straight away. A locked record ignores the pick.
void BackgroundImageDialog::addPickedPoint(double u, double v) {
    if (state_.locked)
        return;
    // Must come before rebuildTable, which overwrites the cells from state_.
    readTable();
    state_.points.push_back({u, v, std::nullopt, std::nullopt});
    rebuildTable();
    refreshFit();
    const int row = pointsTable->rowCount() - 1;
    pointsTable->setCurrentCell(row, XColumn);
    pointsTable->editItem(pointsTable->item(row, XColumn));
    Q_EMIT stateEdited();
}

bool BackgroundImageDialog::picking() const {
    return pickButton->isChecked();
}

// A checkable button emits toggled only when its state changes, so a real change sends
// pickingChanged and a repeated call with the same value is silent.
void BackgroundImageDialog::setPicking(bool on) {
    pickButton->setChecked(on);
}

QString BackgroundImageDialog::summaryText() const {
    return fitSummaryLabel->text();
}

// Changes the resolution and rescales the placement and the points' pixel positions to match, so
// that both still refer to the same spots of the drawing. This works on a locked record too, since
// the drawing does not move.
void BackgroundImageDialog::onDpiEdited() {
    if (updating)
        return;
    const double oldDpi = state_.dpi;
    const double newDpi = dpiSpin->value();
    // The signal also comes when the field merely loses focus, so a difference below 0.5 counts as
    // no edit.
    if (std::fabs(oldDpi - newDpi) < 0.5)
        return;
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // infinity needs the separate test.
    if (!(oldDpi > 0.0) || !std::isfinite(oldDpi)) {
        // A resolution read from a file that no page can have: nothing was drawn at it, so there is
        // no size to keep, and a ratio to it would wipe out the placement and the points.
        state_.dpi = newDpi;
        Q_EMIT imageSourceEdited();
        return;
    }
    // The drawing stays where it is in the section while its pixels change size.
    const double ratio = oldDpi / newDpi;
    // From 150 to 300 dpi the ratio is 0.5: a factor of 0.02 m per pixel becomes 0.01, and a point
    // at u = 400 moves to 800. The product is 8 m both times.
    state_.placement.a11 *= ratio;
    state_.placement.a12 *= ratio;
    state_.placement.a21 *= ratio;
    state_.placement.a22 *= ratio;
    for (BackgroundRefPoint &p : state_.points) {
        p.u /= ratio;
        p.v /= ratio;
    }
    state_.dpi = newDpi;
    rebuildTable();
    Q_EMIT imageSourceEdited();
}

void BackgroundImageDialog::onDeletePoint() {
    const int row = pointsTable->currentRow();
    // The current row is -1 when no cell is current, for example in an empty table.
    if (row < 0 || row >= int(state_.points.size()))
        return;
    state_.points.erase(state_.points.begin() + row);
    // Rebuilding renumbers the rows that follow. The placement is not touched: the drawing stays
    // as last fitted, even if too few points remain for a new fit.
    rebuildTable();
    refreshFit();
    Q_EMIT stateEdited();
}

} // namespace tarvelo
