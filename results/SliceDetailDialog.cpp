/*
 * Shows a given set of solved slices one at a time and exports them all as text. The constructor
 * takes the rows, builds the widgets and calls refreshCurrentSlice, which writes the row at
 * currentIndex_ into the title, the drawing and the table. onPrevious and onNext only move that
 * index within its bounds and refresh again. The copy command ignores the index and hands the
 * whole list to allSlicesText, which is static and can be called without a dialog. Nothing is
 * solved again here, so the rows stay as they were when the dialog was created.
 */
#include "results/SliceDetailDialog.h"

#include "results/SliceFreeBodyWidget.h"
#include "widgets/Preferences.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>
#include <vector>

namespace tarvelo {

namespace {

// Fixed with 6 decimals; a magnitude that would print as a signed zero prints as zero, and a
// value that is no number leaves its cell empty.
QString tableNumber(double value) {
    // Checked first, because QString::number would otherwise write the words nan or inf into a
    // spreadsheet cell.
    if (!std::isfinite(value))
        return QString();
    // The limit is half of the last printed digit: -0.0000003 would come out as -0.000000 and is
    // set to 0.0, while -0.0000006 still prints as -0.000001.
    if (std::abs(value) < 5e-7)
        value = 0.0;
    // QString::number writes a decimal point and no thousands separators, whatever the user's
    // locale.
    return QString::number(value, 'f', 6);
}

// For the cells on screen; unlike tableNumber it neither blanks a value that is not finite nor
// folds a small negative one into zero.
QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// The row of "Weight (kN)" in the quantity table.
constexpr int kWeightRow = 9;

QString corner(double x, double y) {
    return QStringLiteral("%1, %2 m").arg(fixed(x, 3), fixed(y, 3));
}

} // namespace

// The rows come in by value and are moved into slices_, so the dialog does not depend on the
// caller's list while it is open.
SliceDetailDialog::SliceDetailDialog(std::vector<SliceForceData> slices, QWidget *parent)
    : QDialog(parent), slices_(std::move(slices)) {
    setWindowTitle(tr("Free Body Diagram and Force Polygon"));
    // The present flags are kept and two hints added; passing the hints alone would drop the
    // dialog window type.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(1360, 620);
    auto *layout = new QVBoxLayout(this);

    titleLabel_ = new QLabel(this);
    QFont bold = titleLabel_->font();
    bold.setWeight(QFont::Bold);
    titleLabel_->setFont(bold);
    layout->addWidget(titleLabel_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("sliceForcesSplitter"));
    // Keeps a drag of the handle from shrinking either pane to nothing.
    splitter_->setChildrenCollapsible(false);
    freeBody_ = new SliceFreeBodyWidget(splitter_);
    freeBody_->setObjectName(QStringLiteral("sliceFreeBody"));
    table_ = new QTableWidget(0, 2, splitter_);
    table_->setObjectName(QStringLiteral("sliceForcesTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Quantity"), QStringLiteral("Value")});
    table_->horizontalHeader()->setStretchLastSection(true);
    // The table is a read-out: an edit would not reach slices_ and would be lost at the next
    // refresh.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setMinimumWidth(260);
    // Both widgets already have the splitter as parent; adding them in this order fixes the
    // drawing at index 0 and the table at index 1, which the stretch factors refer to.
    splitter_->addWidget(freeBody_);
    splitter_->addWidget(table_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    layout->addWidget(splitter_, 1);

    auto *buttons = new QHBoxLayout;
    previousButton_ = new QPushButton(tr("<< Previous Slice"), this);
    connect(previousButton_, &QPushButton::clicked, this, &SliceDetailDialog::onPrevious);
    buttons->addWidget(previousButton_);
    buttons->addStretch();
    copyButton_ = new QPushButton(tr("Copy all slices"), this);
    copyButton_->setObjectName(QStringLiteral("copyAllSlicesButton"));
    copyButton_->setToolTip(tr("Copy every slice's forces as one table (tab-separated, a header row with units). "
                               "Paste it into a spreadsheet.") +
                            QLatin1Char('\n') + sliceWeightToolTip());
    connect(copyButton_, &QPushButton::clicked, this, &SliceDetailDialog::onCopyAllSlices);
    buttons->addWidget(copyButton_);
    auto *close = new QPushButton(tr("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    buttons->addStretch();
    nextButton_ = new QPushButton(tr("Next Slice >>"), this);
    connect(nextButton_, &QPushButton::clicked, this, &SliceDetailDialog::onNext);
    buttons->addWidget(nextButton_);
    layout->addLayout(buttons);

    // Has to come after the widgets are built, since it writes to the label, the drawing, the
    // table and both step buttons.
    refreshCurrentSlice();
}

// Rewrites everything that depends on the current slice from one row, so that title, drawing,
// table and buttons agree. Each change of currentIndex_ must be followed by this call.
void SliceDetailDialog::refreshCurrentSlice() {
    // With no rows there is nothing to index; the title stays blank and the table keeps its zero
    // rows.
    if (slices_.empty())
        return;
    const SliceForceData &row = slices_[static_cast<std::size_t>(currentIndex_)];
    const int count = static_cast<int>(slices_.size());
    // Uses the number the row carries rather than currentIndex_ + 1, so the title matches the
    // Slice column of the copied table.
    titleLabel_->setText(QStringLiteral("Slice %1 of %2: %3 Method").arg(row.slice).arg(count).arg(row.method));
    freeBody_->setSliceData(row);
    // With 5 slices the index runs from 0 to 4: at 0 the previous button is off, and at 4 the test
    // 4 + 1 < 5 fails and the next button is off.
    previousButton_->setEnabled(currentIndex_ > 0);
    nextButton_->setEnabled(currentIndex_ + 1 < count);

    // The order here is the order of the table rows, and kWeightRow counts into it from 0: adding,
    // removing or moving an entry above the weight means changing that constant too. The decimals
    // preference is read again at each refresh.
    const std::pair<const char *, QString> quantities[] = {
        {"Factor of Safety", fixed(row.fs, fsDecimalsPreference())},
        {"Phi Angle (deg)", fixed(row.phiDeg, 2)},
        {"C (Strength, kPa)", fixed(row.c, 2)},
        {"Pore Water Pressure (kPa)", fixed(row.u, 2)},
        {"Pore Water Force (kN)", fixed(row.U, 3)},
        {"Slice Width (m)", fixed(row.width, 3)},
        {"Mid-Height (m)", fixed(row.midHeight, 3)},
        {"Base Length (m)", fixed(row.baseLength, 3)},
        {"Base Angle (deg)", fixed(row.baseAngleDeg, 3)},
        {"Weight (kN)", fixed(row.weight, 3)},
        {"Base Normal Force, N (kN)", fixed(row.N, 3)},
        {"Base Normal Stress (kPa)", fixed(row.normalStress, 2)},
        {"Base Shear Res. Force (kN)", fixed(row.shearResistance, 3)},
        {"Base Shear Res. Stress (kPa)", fixed(row.shearResistanceStress, 2)},
        {"Base Shear Mob. Force (kN)", fixed(row.shearMobilised, 3)},
        {"Base Shear Mob. Stress (kPa)", fixed(row.shearMobilisedStress, 2)},
        {"Left Side Normal Force, E_L (kN)", fixed(row.EL, 3)},
        {"Left Side Shear Force, X_L (kN)", fixed(row.XL, 3)},
        {"Right Side Normal Force, E_R (kN)", fixed(row.ER, 3)},
        {"Right Side Shear Force, X_R (kN)", fixed(row.XR, 3)},
        {"Horizontal Seismic Force (kN)", fixed(row.khW, 3)},
        {"Surcharge / Free-Water Load (kN)", fixed(row.surcharge, 3)},
        {"Top Left (X, Y)", corner(row.topLeftX, row.topLeftY)},
        {"Top Right (X, Y)", corner(row.topRightX, row.topRightY)},
        {"Bottom Left (X, Y)", corner(row.baseLeftX, row.baseLeftY)},
        {"Bottom Right (X, Y)", corner(row.baseRightX, row.baseRightY)},
    };
    // The slice's other loads, listed only where it carries them, so that the rows hold every force
    // the free-body diagram draws.
    std::vector<std::pair<const char *, QString>> loads;
    // The tolerance keeps rounding residue from adding a row, and the absolute value lets loads of
    // either sign through: -12.5 is listed, 1e-9 and NaN are not.
    const auto carries = [](double value) { return std::isfinite(value) && std::abs(value) > 1e-6; };
    if (carries(row.surchargeHorizontal))
        loads.emplace_back("Surcharge Horizontal Part (kN)", fixed(row.surchargeHorizontal, 3));
    if (carries(row.crackWaterThrust))
        loads.emplace_back("Crack Water Thrust, A (kN)", fixed(row.crackWaterThrust, 3));
    if (carries(row.pondedThrust))
        loads.emplace_back("Ponded Water Thrust, P (kN)", fixed(row.pondedThrust, 3));
    if (carries(row.reinforcement))
        loads.emplace_back(
            "Reinforcement Force, T (kN)",
            QStringLiteral("%1 at %2 deg").arg(fixed(row.reinforcement, 3), fixed(row.reinforcementAngleDeg, 1)));

    // Set before any item, since the table takes no item for a row it does not have. The count can
    // also shrink: a slice with crack water and reinforcement has 28 rows and a next one without
    // them 26, so no row of the former slice is left over.
    table_->setRowCount(static_cast<int>(std::size(quantities) + loads.size()));
    int r = 0;
    // The table owns its items and deletes the one it replaces, so stepping needs no clearing
    // first. The row counter is captured by reference and runs on from the first loop into the
    // second.
    const auto addRow = [this, &r](const char *label, const QString &value) {
        table_->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(label)));
        table_->setItem(r, 1, new QTableWidgetItem(value));
        ++r;
    };
    for (const auto &[label, value] : quantities)
        addRow(label, value);
    for (const auto &[label, value] : loads)
        addRow(label, value);
    // Each refresh makes new items, so the tool tip has to be set again each time. The row exists
    // for any slice because the fixed quantities fill it.
    table_->item(kWeightRow, 0)->setToolTip(sliceWeightToolTip());
}

// The check holds even though the button is disabled at the first slice, because the slot is
// public and can be called directly.
void SliceDetailDialog::onPrevious() {
    if (currentIndex_ <= 0)
        return;
    --currentIndex_;
    refreshCurrentSlice();
}

void SliceDetailDialog::onNext() {
    // Adding to the index instead of subtracting from the size keeps the test right for an empty
    // list: 0 + 1 >= 0 returns, where an unsigned size() - 1 would wrap around.
    if (currentIndex_ + 1 >= static_cast<int>(slices_.size()))
        return;
    ++currentIndex_;
    refreshCurrentSlice();
}

void SliceDetailDialog::onCopyAllSlices() {
    QApplication::clipboard()->setText(allSlicesText(slices_), QClipboard::Clipboard);
    // The button's own label is the confirmation. It keeps the count while the user steps on,
    // which stays true because slices_ does not change.
    copyButton_->setText(tr("Copied %1 slices").arg(slices_.size()));
}

QString SliceDetailDialog::allSlicesText(const std::vector<SliceForceData> &slices) {
    if (slices.empty())
        return QString();
    // The method, F and lambda belong to the whole solution and are repeated on each row, so the
    // first row can supply them for the title.
    const SliceForceData &first = slices.front();
    QString title = QStringLiteral("Slice forces: %1, F.S. = %2").arg(first.method, tableNumber(first.fs));
    // A solution without a lambda carries NaN, and the title then leaves the term out instead of
    // showing an empty value.
    if (std::isfinite(first.lambda))
        title += QStringLiteral(", lambda = %1").arg(tableNumber(first.lambda));
    title += QStringLiteral(", %1 slices").arg(slices.size());

    QStringList lines{title};
    // These names pair with the values below by position alone: Slice and 27 more here, the slice
    // number and 27 values there. A column added, removed or moved on one side needs the same on
    // the other, or later figures land under the wrong names.
    lines << QStringList({
                             "Slice",
                             "X left (m)",
                             "X right (m)",
                             "Width (m)",
                             "Mid-height (m)",
                             "Base length (m)",
                             "Base angle (deg)",
                             "c (kPa)",
                             "Phi (deg)",
                             "Pore water pressure u (kPa)",
                             "Pore water force U (kN)",
                             // As the slice forces' W: the soil's weight, its vertical seismic part and
                             // the surcharge's vertical part, never to be added to D again.
                             "Weight W incl. kv W and D vertical (kN)",
                             "Base normal N (kN)",
                             "Base normal stress (kPa)",
                             "Shear resistance (kN)",
                             "Shear resistance stress (kPa)",
                             "Shear mobilised (kN)",
                             "Shear mobilised stress (kPa)",
                             "E left (kN)",
                             "X left (kN)",
                             "E right (kN)",
                             "X right (kN)",
                             "Seismic kh*W (kN)",
                             "Surcharge D (kN)",
                             "Top left Y (m)",
                             "Top right Y (m)",
                             "Base left Y (m)",
                             "Base right Y (m)",
                         })
                 .join(QLatin1Char('\t'));
    for (const SliceForceData &row : slices) {
        QStringList cells{QString::number(row.slice)};
        // Only the top corners' x values are written, since computeSliceForceData gives the base
        // corners the same ones. A value that is not finite leaves an empty cell but keeps its
        // tab, so the columns after it stay in place.
        for (double value : {row.topLeftX,
                             row.topRightX,
                             row.width,
                             row.midHeight,
                             row.baseLength,
                             row.baseAngleDeg,
                             row.c,
                             row.phiDeg,
                             row.u,
                             row.U,
                             row.weight,
                             row.N,
                             row.normalStress,
                             row.shearResistance,
                             row.shearResistanceStress,
                             row.shearMobilised,
                             row.shearMobilisedStress,
                             row.EL,
                             row.XL,
                             row.ER,
                             row.XR,
                             row.khW,
                             row.surcharge,
                             row.topLeftY,
                             row.topRightY,
                             row.baseLeftY,
                             row.baseRightY})
            cells << tableNumber(value);
        lines << cells.join(QLatin1Char('\t'));
    }
    // The join puts line feeds only between lines, so the last one is added here: three slices
    // give five lines and five line feeds.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tarvelo
