/*
 * Lets the user pick one layer of a DXF file as the split line and say where that line is to go.
 * Loading fills the layer list and the table in the same order, so a table row is also an index
 * into the list, and chosen() relies on this to turn the selection into a layer. A change of
 * selection refills the list of the line's points and the X and Y fields. After that, refresh()
 * works out the enabled controls, the preview and the message from the widgets as they stand. A
 * pointer got from chosen() points into the layer list and lasts only until the next load.
 */
#include "import/SplitDxfDialog.h"

#include "document/QuantityLimits.h"
#include "import/DxfImporter.h"
#include "widgets/Fields.h"
#include "widgets/FileDialogs.h"
#include "widgets/PlainToolTip.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/Preferences.h"
#include "widgets/RecentFolders.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tarvelo {

namespace {

const QColor kLineColour(200, 90, 0);
const QColor kUnusableColour(176, 0, 32);

// QString::number ignores the locale, so the decimal sign is a point everywhere: fixed(2.5, 3)
// gives 2.500.
QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The preview

DxfLinePreview::DxfLinePreview(QWidget *parent) : QWidget(parent) {}

// The background and frame are drawn first, so a line of fewer than two points leaves an empty
// framed box. The bounds are then measured afresh at every paint, and one scale serves both axes
// to keep the line's true proportions.
void DxfLinePreview::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(QPen(palette().mid().color(), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (line.size() < 2)
        return;

    double xMin = line.front().first, xMax = xMin, yMin = line.front().second, yMax = yMin;
    for (const auto &[x, y] : line) {
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
    // 20 pixels less than the widget leaves a margin of 10 on each side, which is the 10 added
    // again in toScreen.
    const double w = width() - 20.0;
    const double h = height() - 20.0;
    // A straight vertical or horizontal line has no extent across: the other axis alone fits it.
    const double scale = std::min(w / std::max(1e-9, xMax - xMin), h / std::max(1e-9, yMax - yMin));
    // The middle of the line's bounds lands in the middle of the widget, and y is subtracted
    // because screen y grows downwards. In a widget of 220 by 120, a line over x 0 to 10 and y 0
    // to 2 gets the scale min(200 / 10, 100 / 2) = 20. Then x = 0 falls at 110 - 100 = 10 and x =
    // 10 at 210, while y = 0 falls at 80 and y = 2 at 40.
    const auto toScreen = [&](const std::pair<double, double> &p) {
        return QPointF(w / 2 + 10 - scale * (xMin + xMax) / 2 + scale * p.first,
                       h / 2 + 10 + scale * (yMin + yMax) / 2 - scale * p.second);
    };

    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(toScreen(line.front()));
    for (std::size_t i = 1; i < line.size(); ++i)
        path.lineTo(toScreen(line[i]));
    painter.setPen(QPen(kLineColour, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // Both fields are public and set separately, so the index is checked against the present line;
    // -1 means no ring.
    if (markedIndex >= 0 && markedIndex < static_cast<int>(line.size())) {
        painter.setPen(QPen(kLineColour, 1.4));
        painter.drawEllipse(toScreen(line[static_cast<std::size_t>(markedIndex)]), 5.0, 5.0);
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

SplitDxfDialog::SplitDxfDialog(QWidget *parent, std::function<QString()> fileNameSource)
    : QDialog(parent), fileNameSource_(std::move(fileNameSource)) {
    setObjectName(QStringLiteral("splitDxfDialog"));
    setWindowTitle(tr("Split region by DXF line"));
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(tr("One drawing layer is the split line: its lines and polylines are joined end to end "
                                "into one open line. Read as Import DXF reads them: a curved (bulge) segment is a "
                                "straight one, and arcs, splines, points and text are left out. The numbers in the "
                                "file are metres."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("File"), this));
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("dxfSplitFile"));
    // The field only mirrors what loadFile() was given. Typed text would not be loaded.
    fileEdit_->setReadOnly(true);
    fileRow->addWidget(fileEdit_, 1);
    auto *open = new QPushButton(tr("Open file..."), this);
    open->setObjectName(QStringLiteral("dxfSplitOpen"));
    fileRow->addWidget(open);
    layout->addLayout(fileRow);

    table_ = new QTableWidget(0, 7, this);
    table_->setObjectName(QStringLiteral("dxfSplitLayers"));
    table_->setHorizontalHeaderLabels(
        {tr("Layer"), tr("Lines"), tr("Points"), tr("Length (m)"), tr("x from, to"), tr("y from, to"), tr("Use")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The first six columns take the width of their contents. The last holds the reason why a
    // layer is refused, which can be long, so it takes the remaining width and wraps.
    for (int column = 0; column < 6; ++column)
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    table_->setWordWrap(true);
    table_->setMinimumHeight(120);
    layout->addWidget(table_, 1);

    preview_ = new DxfLinePreview(this);
    preview_->setObjectName(QStringLiteral("dxfSplitPreview"));
    preview_->setMinimumHeight(120);
    preview_->setAutoFillBackground(true);
    layout->addWidget(preview_);

    auto *where = new QGroupBox(tr("Where the line goes"), this);
    auto *whereLayout = new QVBoxLayout(where);
    placeFile_ = new QRadioButton(tr("As in the file: at its own coordinates"), where);
    placeFile_->setObjectName(QStringLiteral("dxfPlaceFile"));
    placeFile_->setChecked(true);
    placePoint_ = new QRadioButton(tr("With a point of the line at a point I choose"), where);
    placePoint_->setObjectName(QStringLiteral("dxfPlacePoint"));
    // All four radio buttons have the same parent, and Qt makes such buttons exclude one another
    // unless they are in groups. Without the two groups, choosing how the target is given would
    // uncheck the choice of placing by a point.
    auto *placeGroup = new QButtonGroup(this);
    placeGroup->addButton(placeFile_);
    placeGroup->addButton(placePoint_);
    whereLayout->addWidget(placeFile_);
    whereLayout->addWidget(placePoint_);

    auto *referenceRow = new QHBoxLayout;
    referenceRow->addSpacing(20);
    referenceRow->addWidget(new QLabel(tr("Point of the line"), where));
    reference_ = new QComboBox(where);
    reference_->setObjectName(QStringLiteral("dxfPlaceReference"));
    referenceRow->addWidget(reference_, 1);
    whereLayout->addLayout(referenceRow);

    auto *targetRow = new QHBoxLayout;
    targetRow->addSpacing(20);
    placeClick_ = new QRadioButton(tr("Click it on the section"), where);
    placeClick_->setObjectName(QStringLiteral("dxfPlaceClick"));
    placeClick_->setChecked(true);
    placeTyped_ = new QRadioButton(tr("At X, Y"), where);
    placeTyped_->setObjectName(QStringLiteral("dxfPlaceTyped"));
    auto *targetGroup = new QButtonGroup(this);
    targetGroup->addButton(placeClick_);
    targetGroup->addButton(placeTyped_);
    // Precise: they start at the drawing's own point, and placing the line there untouched must not
    // move it by the rounding of the three decimals shown.
    const auto coordinate = [where](const QString &name) {
        PreciseSpinBox *spin = makePreciseSpin(limits::coordinate.min, limits::coordinate.max, 0.0, 3, 1.0);
        spin->setParent(where);
        spin->setObjectName(name);
        spin->setSuffix(tr(" m"));
        return spin;
    };
    placeX_ = coordinate(QStringLiteral("dxfPlaceX"));
    placeY_ = coordinate(QStringLiteral("dxfPlaceY"));
    targetRow->addWidget(placeClick_);
    targetRow->addSpacing(12);
    targetRow->addWidget(placeTyped_);
    targetRow->addWidget(placeX_);
    targetRow->addWidget(placeY_);
    targetRow->addStretch(1);
    whereLayout->addLayout(targetRow);

    auto *hint = new QLabel(tr("On the section the line can still be moved, with the mouse, by dx and dy or with the "
                               "arrow keys, before you confirm the split."),
                            where);
    hint->setWordWrap(true);
    whereLayout->addWidget(hint);
    layout->addWidget(where);

    auto *bottom = new QHBoxLayout;
    why_ = new QLabel(this);
    why_->setObjectName(QStringLiteral("dxfSplitWhy"));
    why_->setWordWrap(true);
    why_->setTextFormat(Qt::PlainText); // it quotes layer names and paths
    why_->setStyleSheet(QStringLiteral("color: #b00020;"));
    bottom->addWidget(why_, 1);
    auto *buttons = new QDialogButtonBox(this);
    placeButton_ = buttons->addButton(tr("Place on the section"), QDialogButtonBox::AcceptRole);
    placeButton_->setObjectName(QStringLiteral("dxfSplitPlace"));
    buttons->addButton(QDialogButtonBox::Cancel);
    bottom->addWidget(buttons, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    // Connected only once every widget exists. The setChecked calls above would otherwise run
    // refresh() while some of the pointers it uses are still null.
    connect(open, &QPushButton::clicked, this, &SplitDxfDialog::openFile);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &SplitDxfDialog::onSelectionChanged);
    connect(reference_, &QComboBox::currentIndexChanged, this, &SplitDxfDialog::onReferenceChanged);
    // One click can toggle two buttons of a group and so run refresh() twice. That does no harm,
    // because it only derives its results from the current state of the widgets.
    for (QRadioButton *radio : {placeFile_, placePoint_, placeClick_, placeTyped_})
        connect(radio, &QRadioButton::toggled, this, &SplitDxfDialog::refresh);
    // The layer is checked again here although the button is disabled without a usable one, so
    // this path closes the dialog as accepted only when chosen() has something to give.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (chosen())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    resize(720, 640);
    // Sets the starting state: with no layer loaded, the point and target controls and the place
    // button are disabled.
    refresh();
}

// What the previous file left is dropped even when the new one cannot be read, so a failed load
// ends with an empty table and the reason shown. A file whose layers are all unusable still counts
// as loaded and returns true.
bool SplitDxfDialog::loadFile(const QString &path) {
    filePath_ = path;
    fileEdit_->setText(QFileInfo(path).fileName());
    layers_.clear();
    QString error;
    try {
        DxfReadReport report;
        std::vector<DxfEntity> entities = parseDxfFile(path.toUtf8().toStdString(), &report);
        // A file can be turned down in two ways, by a refusal in the report or by an exception.
        // Both end in the same message with no layers.
        if (report.refusal.empty())
            layers_ = dxfSplitLayers(entities, 0.001);
        else
            error = tr("Could not read this file: %1").arg(QString::fromUtf8(report.refusal.c_str()));
    } catch (const std::exception &e) {
        error = tr("Could not read this file: %1").arg(QString::fromUtf8(e.what()));
        layers_.clear();
    }

    {
        // The rows are filled before anything is selected, so the selection handling sees them whole.
        const QSignalBlocker quiet(table_);
        const QSignalBlocker quietReference(reference_);
        reference_->clear();
        table_->clearSelection();
        // Going through zero rows deletes the old items. Resizing straight from five rows to three
        // would keep the old cells of the first three until they are overwritten below.
        table_->setRowCount(0);
        table_->setRowCount(static_cast<int>(layers_.size()));
    }
    int firstUsable = -1;
    for (int row = 0; row < static_cast<int>(layers_.size()); ++row) {
        const DxfSplitLayer &layer = layers_[static_cast<std::size_t>(row)];
        // The size is passed along so that a NUL byte inside a name does not cut it short.
        // chooseLayer() converts names in the same way, so the two compare equal.
        const QString name = QString::fromUtf8(layer.name.c_str(), static_cast<int>(layer.name.size()));
        const QString use =
            layer.usable ? tr("usable")
                         : tr("not usable: %1").arg(QString::fromUtf8(layer.reason.c_str(), int(layer.reason.size())));
        // The order must match the header labels set in the constructor. An unusable layer leaves
        // the points and length blank but still shows its number of lines and its extents, which
        // help to recognise it.
        const QStringList cells{
            name.isEmpty() ? tr("(no layer)") : name,
            QString::number(layer.lineCount),
            layer.usable ? QString::number(layer.points.size()) : QString(),
            layer.usable ? fixed(layer.length, 2) : QString(),
            fixed(layer.xMin, 3) + QStringLiteral(", ") + fixed(layer.xMax, 3),
            fixed(layer.yMin, 3) + QStringLiteral(", ") + fixed(layer.yMax, 3),
            use,
        };
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            item->setToolTip(plainToolTip(use));
            if (!layer.usable)
                item->setForeground(kUnusableColour);
            table_->setItem(row, column, item);
        }
        if (layer.usable && firstUsable < 0)
            firstUsable = row;
    }
    table_->resizeRowsToContents();

    // A reading error keeps its own message; this one is for a file that was read but gave no
    // layers.
    if (error.isEmpty() && layers_.empty())
        error = tr("This file has no lines (LINE, LWPOLYLINE or POLYLINE) to split with.");
    // Set before the selection, because selecting a row or calling refresh() replaces the text
    // whenever there are layers. With no layers refresh() returns before it reaches the text, so
    // the error stays. If layers exist but none is usable, nothing is selected and the text asks
    // for a choice.
    why_->setText(error);
    if (firstUsable >= 0)
        table_->selectRow(firstUsable);
    else
        refresh();
    return error.isEmpty() && !layers_.empty();
}

void SplitDxfDialog::openFile() {
    const QString path = fileNameSource_
                             ? fileNameSource_()
                             : openFileName(this, tr("Open a DXF file"), startFolder(QStringLiteral("dxf"), QString()),
                                            tr("DXF files (*.dxf);;All files (*)"));
    // No path, as after a cancelled file dialog, leaves the loaded file and the choices as they
    // are.
    if (path.isEmpty())
        return;
    // Only a folder whose drawing had lines to split with is offered again.
    if (loadFile(path))
        rememberFolder(QStringLiteral("dxf"), path);
}

// The table selects whole rows and one at a time, so all the selected items lie in one row and the
// first of them tells which.
int SplitDxfDialog::selectedRow() const {
    const QList<QTableWidgetItem *> items = table_->selectedItems();
    return items.isEmpty() ? -1 : items.front()->row();
}

// Null stands both for no selection and for a selected layer that is refused. refresh() asks
// selectedRow() as well to tell the two apart.
const DxfSplitLayer *SplitDxfDialog::chosen() const {
    const int row = selectedRow();
    if (row < 0 || row >= static_cast<int>(layers_.size()))
        return nullptr;
    const DxfSplitLayer &layer = layers_[static_cast<std::size_t>(row)];
    return layer.usable ? &layer : nullptr;
}

// The file button must be tested first: one of the two target buttons stays checked even while
// they are disabled, so their state means nothing until placing by a point is chosen.
int SplitDxfDialog::placement() const {
    if (placeFile_->isChecked())
        return 0;
    return placeClick_->isChecked() ? 1 : 2;
}

// The list holds one entry for each point in the line's order, so this is also the index into the
// layer's points. It is -1 when the list is empty.
int SplitDxfDialog::referenceIndex() const {
    return reference_->currentIndex();
}

// The fields can be read at any time, but they are the user's target only when placement() is 2.
// Otherwise they may just hold the coordinates of the line's own point.
std::pair<double, double> SplitDxfDialog::target() const {
    return {placeX_->value(), placeY_->value()};
}

// Compares the raw layer names, so a layer without a name is found by an empty string and not by
// the text the table shows for it. An unusable layer can be selected too, and an unknown name
// leaves the selection as it was.
void SplitDxfDialog::chooseLayer(const QString &name) {
    for (int row = 0; row < static_cast<int>(layers_.size()); ++row) {
        const std::string &layer = layers_[static_cast<std::size_t>(row)].name;
        if (QString::fromUtf8(layer.c_str(), static_cast<int>(layer.size())) == name)
            table_->selectRow(row);
    }
}

QString SplitDxfDialog::fileName() const {
    return QFileInfo(filePath_).fileName();
}

void SplitDxfDialog::onSelectionChanged() {
    {
        // Clearing the list and adding its first entry both change the current index. Blocked,
        // they do not run onReferenceChanged() on a half-filled list, and the work is done once by
        // the lines below.
        const QSignalBlocker quiet(reference_);
        reference_->clear();
        if (const DxfSplitLayer *layer = chosen()) {
            const std::size_t n = layer->points.size();
            for (std::size_t i = 0; i < n; ++i) {
                QString label;
                // A line of three points is listed as left end, point 2 and right end; the numbers
                // count from 1 over the whole line.
                if (i == 0)
                    label = tr("left end");
                else if (i + 1 == n)
                    label = tr("right end");
                else
                    label = tr("point %1").arg(i + 1);
                const auto &[x, y] = layer->points[i];
                reference_->addItem(label + QStringLiteral("  (%1, %2)").arg(fixed(x, 3), fixed(y, 3)));
            }
            // The first entry added to an empty list becomes the current one, so the fields start
            // at the same point that the list shows.
            if (n > 0) {
                showValue(placeX_, layer->points.front().first);
                showValue(placeY_, layer->points.front().second);
            }
        }
    }
    refresh();
}

// Choosing another point overwrites whatever was typed in X and Y, so that the line starts again
// from its place in the file. An index of -1, from an empty list, changes no field.
void SplitDxfDialog::onReferenceChanged(int index) {
    const DxfSplitLayer *layer = chosen();
    if (layer && index >= 0 && index < static_cast<int>(layer->points.size())) {
        showValue(placeX_, layer->points[static_cast<std::size_t>(index)].first);
        showValue(placeY_, layer->points[static_cast<std::size_t>(index)].second);
    }
    refresh();
}

// Keeps no state of its own: everything is worked out again from the selection and the radio
// buttons, so it can be called after any change and as often as needed.
void SplitDxfDialog::refresh() {
    const DxfSplitLayer *layer = chosen();
    const bool active = layer && placePoint_->isChecked();
    reference_->setEnabled(active);
    placeClick_->setEnabled(active);
    placeTyped_->setEnabled(active);
    // The fields need three things: a usable layer, placing by a point, and the typed target.
    placeX_->setEnabled(active && placeTyped_->isChecked());
    placeY_->setEnabled(active && placeTyped_->isChecked());

    // The preview gets its own copy of the points, so it does not depend on the layer list when it
    // paints later. Without a usable layer it gets an empty line, which clears the drawing.
    preview_->line = layer ? layer->points : std::vector<std::pair<double, double>>();
    // The ring shows the point that will be put on the target, so there is none when the line goes
    // to its own coordinates.
    preview_->markedIndex = active ? reference_->currentIndex() : -1;
    preview_->update();
    placeButton_->setEnabled(layer != nullptr);

    if (layers_.empty())
        return; // the load's own message stays
    const int row = selectedRow();
    if (row < 0) {
        why_->setText(tr("Choose a layer."));
    } else if (layer) {
        why_->clear();
    } else {
        // The row needs no check against the list here: loadFile() blocks the table's signals
        // while it resizes the table, so the rows and the layers agree whenever this runs.
        const DxfSplitLayer &refused = layers_[static_cast<std::size_t>(row)];
        why_->setText(tr("Layer %1 cannot be used: %2")
                          .arg(QString::fromUtf8(refused.name.c_str(), static_cast<int>(refused.name.size())),
                               QString::fromUtf8(refused.reason.c_str(), static_cast<int>(refused.reason.size()))));
    }
}

} // namespace tarvelo
