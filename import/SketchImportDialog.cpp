/*
 * Takes a section's dimensions from tables the user types into and turns them into a preview and a
 * section to import. Table edits lead to rebuild(), which reads the widgets into a sketch model,
 * has the engine build the geometry, converts that to a section, then refreshes the assumption
 * table, the preview and the message that blocks Import. The widgets and ownAssumptions_ hold the
 * input; geometry_, result_ and blockingMessage_ are derived and overwritten by each rebuild. The
 * two fill methods raise filling_ while they write cells, so that the change handlers stay quiet,
 * and rebuild once at the end. Confirmations live apart from the table, which is refilled each
 * time.
 */
#include "import/SketchImportDialog.h"

#include "inputs/SoilValues.h"
#include "widgets/Fields.h"
#include "widgets/TypedNumber.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The dialog's texts are fixed English, like the engine's sentences it shows beside them.
QString s(const char *text) {
    return QString::fromUtf8(text);
}

// A number is typed as in every other field: the whole text, with a decimal point whatever the
// user's locale, never grouped ("2,500" is no number, never 2500 or 2.5) and never "20abc" as 20.
std::optional<double> parseNumber(const QString &text) {
    return tarvelo::parseTypedNumber(text);
}

// A cell without an item and a cell whose text does not parse both give nullopt, so a caller
// cannot tell them apart; unreadableCells() reports the second kind.
std::optional<double> number(const QTableWidget *table, int row, int column) {
    const QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return std::nullopt;
    return parseNumber(item->text());
}

// A cell that was never given an item has a null pointer here, for example after setRowCount()
// adds rows, and reads as empty text.
QString text(const QTableWidget *table, int row, int column) {
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// The key under which a confirmation is stored. The wording is part of it, so a tick holds for the
// text that was confirmed: if S1 comes back from a new fill with other words, the lookup misses
// and S1 must be confirmed again.
std::string key(const slope_stability::SketchAssumption &assumption) {
    return assumption.id + '\n' + assumption.text;
}

// The shortest decimal text that reads back to the same value.
QString shortest(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// An absent value becomes an empty cell, not "0", so that a soil value left open does not look
// like one that was given.
QString optionalText(const std::optional<double> &value) {
    return value ? shortest(*value) : QString();
}

// rowsShown: how many rows stay in view however tight the dialog gets.
QTableWidget *inputTable(QWidget *parent, const char *objectName, const QStringList &columns, int rowsShown) {
    auto *table = new QTableWidget(0, int(columns.size()), parent);
    table->setObjectName(QString::fromLatin1(objectName));
    table->setHorizontalHeaderLabels(columns);
    // The minimum height below counts with this same 22: three rows in view take 66 pixels besides
    // the header, the frame and the margin. Change both together.
    table->verticalHeader()->setDefaultSectionSize(22);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A few pixels over the sum, for the grid line under the last row.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() + rowsShown * 22 + 2 * table->frameWidth() +
                            4);
    return table;
}

// Makes the two buttons that add and remove rows of `table`. The layout is returned without an
// owner, so the caller has to add it to a layout of its own. The connections use the table as
// context and end with it.
QHBoxLayout *rowButtons(QWidget *parent, QTableWidget *table) {
    auto *row = new QHBoxLayout;
    auto *add = new QPushButton(s("Add row"), parent);
    auto *remove = new QPushButton(s("Remove row"), parent);
    QObject::connect(add, &QPushButton::clicked, table, [table] {
        const int at = table->rowCount();
        table->insertRow(at);
        // insertRow() leaves the cells without items, so each gets an empty one. The row counts
        // for nothing until the number model() looks for in it is typed.
        for (int column = 0; column < table->columnCount(); ++column)
            table->setItem(at, column, new QTableWidgetItem);
    });
    QObject::connect(remove, &QPushButton::clicked, table, [table] {
        if (table->rowCount() == 0)
            return;
        // With no current cell currentRow() is -1, and the last row goes instead: of four rows,
        // the one at index 3.
        const int current = table->currentRow();
        table->removeRow(current >= 0 ? current : table->rowCount() - 1);
    });
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch(1);
    return row;
}

// The table owns the new item and deletes the one it replaces, so no pointer to a cell's item may
// be kept across a fill.
void setCell(QTableWidget *table, int row, int column, const QString &value) {
    table->setItem(row, column, new QTableWidgetItem(value));
}

} // namespace

// Creates all widgets first and connects the change handlers after them. The closing rebuild()
// reads and writes nearly every member, so a widget it uses has to be created above that call.
SketchImportDialog::SketchImportDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sketchImportDialog"));
    setWindowTitle(s("New from dimensions"));
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(s("For a drawing that is not to scale: type what its DIMENSIONS say. The section is built "
                               "from them, not from the picture. Anything that had to be chosen is listed under "
                               "Assumptions and must be confirmed before Import."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    sourceName_ = new QLineEdit(this);
    sourceName_->setPlaceholderText(s("the drawing these dimensions come from"));
    form->addRow(s("Drawing"), sourceName_);
    layout->addLayout(form);

    auto *groundBox = new QGroupBox(s("Ground surface, left to right"), this);
    auto *ground = new QVBoxLayout(groundBox);
    auto *dims = new QHBoxLayout;
    horizontalDims_ = new QLineEdit(groundBox);
    horizontalDims_->setObjectName(QStringLiteral("sketchHorizontalDims"));
    horizontalDims_->setPlaceholderText(s("horizontal dimensions, e.g. 15, 5, 20"));
    dims->addWidget(horizontalDims_, 1);
    dims->addWidget(new QLabel(s("crest to toe"), groundBox));
    // The height takes effect with the next fill: fillFromDimensions() reads it, and no change
    // handler is connected to it here.
    height_ = tarvelo::makeSpin(-1000.0, 1000.0, 0.0, 3, 1.0);
    // makeSpin() was given no parent, so the group box takes ownership at once.
    height_->setParent(groundBox);
    height_->setObjectName(QStringLiteral("sketchHeight"));
    height_->setSuffix(s(" m"));
    dims->addWidget(height_);
    fillButton_ = new QPushButton(s("Fill the table"), groundBox);
    fillButton_->setObjectName(QStringLiteral("sketchFillSurface"));
    fillButton_->setToolTip(s("Three dimensions and a crest-to-toe height read as flat, slope, flat. Any other count "
                              "is filled the same way and listed as an assumption."));
    dims->addWidget(fillButton_);
    ground->addLayout(dims);
    // Columns are addressed by number in model(), unreadableCells() and both fill methods, here 0
    // for the length and 1 for the drop. A change of order has to be made in all of them; the same
    // goes for the other input tables.
    surfaceTable_ =
        inputTable(groundBox, "sketchSurfaceTable", {s("Length (m)"), s("Drop to the right (m, rise < 0)")}, 3);
    ground->addWidget(surfaceTable_);
    ground->addLayout(rowButtons(groundBox, surfaceTable_));
    layout->addWidget(groundBox);

    auto *layerBox = new QGroupBox(s("Soil layers, top first"), this);
    auto *layers = new QVBoxLayout(layerBox);
    auto *layerNote = new QLabel(s("The top layer's thickness is measured from the TOE down (as the reference sketch "
                                   "dimensions it); the slope above the toe belongs to it."),
                                 layerBox);
    layerNote->setWordWrap(true);
    layers->addWidget(layerNote);
    // Columns 2 to 4 must stay in the order of the soil values from SoilUnitWeight to
    // SoilFrictionAngle, because layerSoilProblem() finds a value's cell as 2 + which.
    layerTable_ =
        inputTable(layerBox, "sketchLayerTable",
                   {s("Name"), s("Thickness (m)"), s("Unit weight (kN/m3)"), s("c (kPa)"), s("phi (deg)")}, 2);
    layers->addWidget(layerTable_);
    layers->addLayout(rowButtons(layerBox, layerTable_));
    layout->addWidget(layerBox);

    auto *loadBox = new QGroupBox(s("Surcharges and water"), this);
    auto *loads = new QVBoxLayout(loadBox);
    // The empty ends these headers allow are passed on by model() as absent values, not as 0, so
    // the engine can put the edge or the crest in their place.
    surchargeTable_ = inputTable(loadBox, "sketchSurchargeTable",
                                 {s("q (kPa)"), s("From x (empty = left edge)"), s("To x (empty = crest)")}, 1);
    loads->addWidget(surchargeTable_);
    loads->addLayout(rowButtons(loadBox, surchargeTable_));
    waterTable_ = inputTable(loadBox, "sketchWaterTable", {s("Water level"), s("Elevation")}, 1);
    loads->addWidget(waterTable_);
    QHBoxLayout *waterButtons = rowButtons(loadBox, waterTable_);
    waterButtons->addWidget(new QLabel(s("Elevation of the base"), loadBox));
    // The datum has the same range as any coordinate. It goes into the sketch beside the water
    // levels, whose elevations model() passes on as typed.
    datum_ = tarvelo::makeSpin(tarvelo::limits::coordinate.min, tarvelo::limits::coordinate.max, 0.0, 3, 1.0);
    datum_->setParent(loadBox);
    datum_->setObjectName(QStringLiteral("sketchDatum"));
    datum_->setToolTip(s("The drawing's elevation of the section's base (y = 0), so its water levels can be given as "
                         "the drawing gives them. 0 = levels are measured from the base."));
    waterButtons->addWidget(datum_);
    loads->addLayout(waterButtons);
    layout->addWidget(loadBox);

    auto *assumptionBox = new QGroupBox(s("Assumptions: confirm each before Import"), this);
    auto *assumptionLayout = new QVBoxLayout(assumptionBox);
    assumptionTable_ = new QTableWidget(0, 3, assumptionBox);
    assumptionTable_->setObjectName(QStringLiteral("sketchAssumptionTable"));
    assumptionTable_->setHorizontalHeaderLabels({s("Id"), s("Assumption"), s("Confirmed")});
    // This sets the mode of all columns, so it has to come before the line that makes column 1
    // stretch; the other way round it would undo it.
    assumptionTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    assumptionTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    assumptionTable_->verticalHeader()->hide();
    assumptionTable_->setWordWrap(true);
    // Wordings are shown whole, wrapped and never cut with an ellipsis, which is why the row
    // heights are fitted again whenever the width may have changed.
    assumptionTable_->setTextElideMode(Qt::ElideNone);
    assumptionTable_->setMinimumHeight(110);
    assumptionLayout->addWidget(assumptionTable_);
    auto *addOwn = new QPushButton(s("Add an assumption of your own"), assumptionBox);
    addOwn->setToolTip(s("Something the drawing leaves open that you settled, e.g. layer boundaries drawn sloping but "
                         "dimensioned as constant thickness."));
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(addOwn);
    addRow->addStretch(1);
    assumptionLayout->addLayout(addRow);
    layout->addWidget(assumptionBox);

    auto *previewRow = new QHBoxLayout;
    casesBox_ = new QPlainTextEdit(this);
    casesBox_->setObjectName(QStringLiteral("tmdCases"));
    casesBox_->setReadOnly(true);
    casesBox_->setMaximumHeight(130);
    // Stays hidden while dimensions are typed by hand; fillFromSketch() gives it its text and
    // shows it.
    casesBox_->hide();
    previewRow->addWidget(casesBox_, 1);
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("sketchPreview"));
    preview_->setReadOnly(true);
    preview_->setMaximumHeight(130);
    previewRow->addWidget(preview_, 1);
    layout->addLayout(previewRow);

    auto *lastRow = new QHBoxLayout;
    blocker_ = new QLabel(this);
    blocker_->setObjectName(QStringLiteral("sketchBlocker"));
    blocker_->setWordWrap(true);
    // Layer names are the user's or a description's: never read as markup.
    blocker_->setTextFormat(Qt::PlainText);
    blocker_->setStyleSheet(QStringLiteral("color: #b00020;"));
    lastRow->addWidget(blocker_, 1);
    auto *buttons = new QDialogButtonBox(this);
    importButton_ = buttons->addButton(s("Import"), QDialogButtonBox::AcceptRole);
    importButton_->setObjectName(QStringLiteral("sketchImport"));
    buttons->addButton(QDialogButtonBox::Cancel);
    lastRow->addWidget(buttons, 0, Qt::AlignBottom);
    layout->addLayout(lastRow);

    for (QTableWidget *table : {surfaceTable_, layerTable_, surchargeTable_, waterTable_})
        connectInputTable(table);
    // The datum is no table cell, so it needs its own way to rebuild(). The new value is not
    // passed on, since model() reads it from the box.
    connect(datum_, &QDoubleSpinBox::valueChanged, this, [this] { rebuild(); });
    connect(fillButton_, &QPushButton::clicked, this, &SketchImportDialog::fillFromDimensions);
    // A refused dimension stands until the text it refused changes.
    connect(horizontalDims_, &QLineEdit::textEdited, this, [this] {
        // With no refusal standing, typing here changes nothing: the dimensions count only once
        // they are filled into the table.
        if (dimensionsProblem_.isEmpty())
            return;
        dimensionsProblem_.clear();
        rebuild();
    });
    connect(addOwn, &QPushButton::clicked, this, &SketchImportDialog::addAssumption);
    // Ticks and rewordings arrive through this one signal, and so do the items the dialog sets
    // itself; the handler tells them apart by filling_.
    connect(assumptionTable_, &QTableWidget::itemChanged, this, &SketchImportDialog::onAssumptionItemChanged);
    // Wordings wrap to the column's width, so a new width calls for new row heights.
    connect(assumptionTable_->horizontalHeader(), &QHeaderView::sectionResized, assumptionTable_,
            &QTableWidget::resizeRowsToContents);
    connect(buttons, &QDialogButtonBox::accepted, this, &SketchImportDialog::onImport);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    resize(760, 880);
    // The tables are still empty, so this first pass disables Import and asks for the ground
    // surface.
    rebuild();
}

// Ties a table's edits to rebuild(). Removing a row changes no item, so it is caught at the model
// instead. Without the filling_ check a fill of three rows by two columns would rebuild for each
// of its six cells, from a table half old and half new.
void SketchImportDialog::connectInputTable(QTableWidget *table) {
    connect(table, &QTableWidget::itemChanged, this, [this] {
        if (!filling_)
            rebuild();
    });
    connect(table->model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!filling_)
            rebuild();
    });
}

// Does not rebuild; model() picks up the name the next time it runs.
void SketchImportDialog::setSourceName(const QString &name) {
    sourceName_->setText(name);
}

// Gives one sentence for each filled cell that should hold a number and does not, from the ground
// surface down to the water levels, with rows counted from 1. Empty cells pass. The layer names
// and water labels in column 0 are free text and are not scanned. It is needed because model()
// passes over such cells without a word.
QStringList SketchImportDialog::unreadableCells() const {
    QStringList sentences;
    const auto scan = [&](const QTableWidget *table, const QString &name, std::initializer_list<int> columns) {
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column : columns) {
                const QString typed = text(table, row, column);
                if (typed.isEmpty() || parseNumber(typed))
                    continue;
                const QTableWidgetItem *header = table->horizontalHeaderItem(column);
                sentences << s("%1, row %2, %3: %4.")
                                 .arg(name)
                                 .arg(row + 1)
                                 .arg(header ? header->text() : QString::number(column + 1),
                                      tarvelo::typedNumberProblem(typed));
            }
        }
    };
    scan(surfaceTable_, s("Ground surface"), {0, 1});
    scan(layerTable_, s("Soil layers"), {1, 2, 3, 4});
    scan(surchargeTable_, s("Surcharges"), {0, 1, 2});
    scan(waterTable_, s("Water levels"), {1});
    return sentences;
}

// Reads the tables into a sketch. Each table has one number that decides whether a row counts: the
// length, the thickness, q or the elevation. A row without it is skipped, whatever its other cells
// say, so half-typed rows do no harm. A deciding cell that does not parse skips its row too, which
// is why rebuild() checks unreadableCells() before it trusts the result.
slope_stability::SketchModel SketchImportDialog::model() const {
    slope_stability::SketchModel model;
    model.source_name = sourceName_->text().trimmed().toStdString();
    model.origin = "manual";
    for (int row = 0; row < surfaceTable_->rowCount(); ++row) {
        const std::optional<double> length = number(surfaceTable_, row, 0);
        if (!length)
            continue;
        slope_stability::SketchSurfaceSegment run;
        run.length = *length;
        // An empty drop means level ground: a row with length 15 and nothing beside it is a flat
        // run of 15 m.
        run.fall = number(surfaceTable_, row, 1).value_or(0.0);
        model.surface.push_back(run);
    }
    for (int row = 0; row < layerTable_->rowCount(); ++row) {
        const std::optional<double> thickness = number(layerTable_, row, 1);
        if (!thickness)
            continue;
        slope_stability::SketchLayer layer;
        // Layers are numbered by what was taken, not by table row: if the second of three rows has
        // no thickness, the first and third become layers 1 and 2.
        layer.id = int(model.layers.size()) + 1;
        layer.name = text(layerTable_, row, 0).toStdString();
        layer.thickness = *thickness;
        // True for the first layer taken, even if skipped rows stand above it.
        layer.top = model.layers.empty();
        // Soil values that are not typed stay absent rather than becoming 0.
        layer.unit_weight = number(layerTable_, row, 2);
        layer.c = number(layerTable_, row, 3);
        layer.phi = number(layerTable_, row, 4);
        model.layers.push_back(layer);
    }
    for (int row = 0; row < surchargeTable_->rowCount(); ++row) {
        const std::optional<double> q = number(surchargeTable_, row, 0);
        if (!q)
            continue;
        slope_stability::SketchSurcharge surcharge;
        surcharge.q = *q;
        surcharge.x_from = number(surchargeTable_, row, 1);
        surcharge.x_to = number(surchargeTable_, row, 2);
        model.surcharges.push_back(surcharge);
    }
    for (int row = 0; row < waterTable_->rowCount(); ++row) {
        const std::optional<double> elevation = number(waterTable_, row, 1);
        if (!elevation)
            continue;
        slope_stability::SketchWaterLevel level;
        level.label = text(waterTable_, row, 0).toStdString();
        level.elevation = *elevation;
        model.water_levels.push_back(level);
    }
    model.datum = datum_->value();
    // These go in with the sketch; the table shows the list that comes back in
    // geometry_.assumptions.
    model.assumptions = ownAssumptions_;
    return model;
}

// Turns the typed dimensions and the height into rows of the surface table. All parts are parsed
// before anything is changed, so a refusal leaves the table and the assumptions as they were and
// only sets dimensionsProblem_, which blocks Import until the text is edited or a later fill gets
// through.
void SketchImportDialog::fillFromDimensions() {
    std::vector<double> lengths;
    // A run of separators counts as one, so "15, 5, 20" gives three parts. A comma always
    // separates: "2,5" is the two lengths 2 and 5.
    const QStringList parts =
        horizontalDims_->text().split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    // A part that is no length fills nothing: dropped, it would shift every later dimension to
    // the place of the one before.
    for (const QString &part : parts) {
        // Every dimension is taken, or none: a table filled from some of them is not the drawing.
        const std::optional<double> value = parseNumber(part);
        // Written as a negation so that a value that is not a number is refused along with 0 and
        // negatives; a test for <= 0 would let it pass.
        if (!value || !(*value > 0.0)) {
            const QString why = value ? s("%1 is no length: a dimension is more than 0").arg(part.trimmed())
                                      : tarvelo::typedNumberProblem(part);
            dimensionsProblem_ = s("Horizontal dimensions: %1; the table was not filled.").arg(why);
            rebuild();
            return;
        }
        lengths.push_back(*value);
    }
    dimensionsProblem_.clear();
    // Nothing typed is no error: the table keeps its rows, and the rebuild takes down a refusal
    // that may still be showing.
    if (lengths.empty()) {
        rebuild();
        return;
    }

    std::vector<slope_stability::SketchAssumption> made;
    const std::vector<slope_stability::SketchSurfaceSegment> runs =
        slope_stability::surface_from_dimensions(lengths, height_->value(), &made);

    // A new fill replaces what the last one assumed; the user's own assumptions stay.
    std::vector<slope_stability::SketchAssumption> kept;
    // A search from position 0 matches at the very start or not at all, so this keeps the
    // assumptions whose id does not begin with 'S', the prefix given to a fill's own below.
    for (const slope_stability::SketchAssumption &assumption : ownAssumptions_) {
        if (assumption.id.rfind('S', 0) != 0)
            kept.push_back(assumption);
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        slope_stability::SketchAssumption assumption = made[i];
        // The engine's ids are replaced by S1, S2 and so on, so that the next fill can find and
        // drop them by the prefix.
        assumption.id = "S" + std::to_string(i + 1);
        kept.push_back(assumption);
    }
    ownAssumptions_ = kept;

    // Covers setRowCount() as well as the cells: a shorter fill removes rows, which would
    // otherwise start a rebuild of its own.
    filling_ = true;
    surfaceTable_->setRowCount(int(runs.size()));
    for (int row = 0; row < int(runs.size()); ++row) {
        // model() reads these cells back, so the section is built from the rounded text: a length
        // of 12.3456 counts as 12.346.
        setCell(surfaceTable_, row, 0, QString::number(runs[std::size_t(row)].length, 'f', 3));
        setCell(surfaceTable_, row, 1, QString::number(runs[std::size_t(row)].fall, 'f', 3));
    }
    filling_ = false;
    rebuild();
}

// Joins the assumptions of the last build with the stored ticks. One that has no entry counts as
// unconfirmed, and so does one whose tick was taken back.
std::vector<SketchImportDialog::ShownAssumption> SketchImportDialog::assumptions() const {
    std::vector<ShownAssumption> shown;
    for (const slope_stability::SketchAssumption &assumption : geometry_.assumptions) {
        const auto found = confirmations_.find(key(assumption));
        shown.push_back({assumption.id, assumption.text, assumption.needs_confirmation,
                         found != confirmations_.end() && found->second});
    }
    return shown;
}

// Replaces every item of the table with a new one made from the last build. It leaves filling_
// false at the end, so it must not run in the middle of another fill; the fill methods therefore
// lower the flag before they call rebuild().
void SketchImportDialog::refreshAssumptionTable() {
    filling_ = true;
    const std::vector<ShownAssumption> shown = assumptions();
    assumptionTable_->setRowCount(int(shown.size()));
    for (int row = 0; row < int(shown.size()); ++row) {
        const ShownAssumption &assumption = shown[std::size_t(row)];
        const QString id = QString::fromStdString(assumption.id);
        const QString wording = QString::fromStdString(assumption.text);

        // The id cannot be edited, since onAssumptionItemChanged() reads it back from here to find
        // the assumption a tick or a rewording belongs to.
        auto *idItem = new QTableWidgetItem(id);
        idItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        assumptionTable_->setItem(row, 0, idItem);

        auto *textItem = new QTableWidgetItem(wording);
        // Tool tips render markup; the wording may come from a description file.
        textItem->setToolTip(QStringLiteral("<p>%1</p>").arg(wording.toHtmlEscaped()));
        Qt::ItemFlags textFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // 'A' is the prefix addAssumption() gives. Other wordings, such as those of a fill, can be
        // read but not changed.
        if (id.startsWith(QLatin1Char('A')))
            textFlags |= Qt::ItemIsEditable;
        textItem->setFlags(textFlags);
        assumptionTable_->setItem(row, 1, textItem);

        auto *box = new QTableWidgetItem;
        if (assumption.needsConfirmation) {
            box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            box->setCheckState(assumption.confirmed ? Qt::Checked : Qt::Unchecked);
        } else {
            // Without the enabled flag the box shows its tick greyed and cannot be cleared: there
            // is nothing for the user to decide.
            box->setFlags(Qt::ItemIsUserCheckable);
            box->setCheckState(Qt::Checked);
        }
        assumptionTable_->setItem(row, 2, box);
    }
    assumptionTable_->resizeRowsToContents();
    filling_ = false;
}

// Handles a tick in column 2 and a new wording in column 1. Changes made while filling_ is up come
// from refreshAssumptionTable() itself; answering them would start a rebuild that refills the
// table again, and so on without end.
void SketchImportDialog::onAssumptionItemChanged(QTableWidgetItem *item) {
    if (filling_ || !item)
        return;
    const int row = item->row();
    const QString id = text(assumptionTable_, row, 0);
    // Acted on after the change notification returns: a rebuild refills the table, and with it
    // deletes the item being reported.
    if (item->column() == 2) {
        // The state is copied now and travels with the id in the queued call, because `item` may
        // no longer exist when that runs. With `this` as context the call is dropped if the dialog
        // is gone by then.
        const bool checked = item->checkState() == Qt::Checked;
        QMetaObject::invokeMethod(
            this, [this, id, checked] { setConfirmed(id, checked); }, Qt::QueuedConnection);
    } else if (item->column() == 1) {
        const std::string wording = item->text().toStdString();
        const std::string wanted = id.toStdString();
        // The wording is stored at once and only the rebuild waits, so the refilled table is made
        // from the new text.
        for (slope_stability::SketchAssumption &assumption : ownAssumptions_) {
            if (assumption.id == wanted)
                assumption.text = wording;
        }
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    }
}

// Looks the id up in the last build, because the key also needs the wording. An id that is no
// longer there changes nothing. Entries are not removed with their assumption, so one that returns
// with the same id and wording is still confirmed.
void SketchImportDialog::setConfirmed(const QString &id, bool confirmed) {
    const std::string wanted = id.toStdString();
    for (const slope_stability::SketchAssumption &assumption : geometry_.assumptions) {
        if (assumption.id == wanted)
            confirmations_[key(assumption)] = confirmed;
    }
    rebuild();
}

// Adds an assumption under the next free number: one more than the highest after an 'A', so gaps
// are not filled and A1 and A4 lead to A5. Of an id such as A2b only the leading 2 counts, and one
// without a number after the 'A' is passed over.
void SketchImportDialog::addAssumption() {
    static const QRegularExpression leadingInteger(QStringLiteral("^[+-]?\\d+"));
    qint64 next = 1;
    for (const slope_stability::SketchAssumption &assumption : ownAssumptions_) {
        if (assumption.id.rfind('A', 0) != 0)
            continue;
        const QRegularExpressionMatch match = leadingInteger.match(QString::fromStdString(assumption.id.substr(1)));
        bool ok = false;
        const qint64 value = match.hasMatch() ? match.captured().toLongLong(&ok) : 0;
        // A number too long to read counts as none rather than wrapping around.
        if (ok && value < std::numeric_limits<qint64>::max() && value + 1 > next)
            next = value + 1;
    }
    const std::string id = "A" + std::to_string(next);
    ownAssumptions_.push_back({id, "(describe what you settled)", true});
    // The new row exists in the table only after this, so the search for it and the opening of its
    // wording for editing have to follow.
    rebuild();

    const QString shownId = QString::fromStdString(id);
    for (int row = 0; row < assumptionTable_->rowCount(); ++row) {
        QTableWidgetItem *idItem = assumptionTable_->item(row, 0);
        if (!idItem || idItem->text() != shownId)
            continue;
        assumptionTable_->setCurrentCell(row, 1);
        assumptionTable_->editItem(assumptionTable_->item(row, 1));
    }
}

// Gives the first refusal of a soil value, or an empty string. Rows without a thickness are
// skipped as in model(), since they make no layer. Empty values are not refused here, and ones
// that do not parse have already been reported by unreadableCells(). A layer without a name is
// called by its table row.
QString SketchImportDialog::layerSoilProblem() const {
    // A layer's soil is a soil like any other: the values every editor of a soil takes.
    for (int row = 0; row < layerTable_->rowCount(); ++row) {
        if (!number(layerTable_, row, 1))
            continue;
        for (int which = tarvelo::SoilUnitWeight; which <= tarvelo::SoilFrictionAngle; ++which) {
            const std::optional<double> value = number(layerTable_, row, 2 + which);
            QString refusal;
            if (value && !tarvelo::typedSoilValue(which, text(layerTable_, row, 2 + which), &refusal)) {
                const QString name = text(layerTable_, row, 0);
                return s("%1: %2").arg(name.isEmpty() ? s("Layer %1").arg(row + 1) : name, refusal);
            }
        }
    }
    return {};
}

// Recomputes everything shown from the widgets. The order matters: the assumption table and the
// preview read geometry_, and the checks at the end read both geometry_ and result_, so the build
// and the conversion come first.
void SketchImportDialog::rebuild() {
    const slope_stability::SketchModel sketch = model();
    geometry_ = slope_stability::build_sketch_geometry(sketch);
    // Runs even after a failed build; the checks below look at geometry_.ok first, so the engine's
    // own error is shown before this one's message.
    result_ = tarvelo::sketchToSection(geometry_);

    // A description gives its levels with the toe at 0; the section is moved so that it keeps them.
    double shift = 0.0;
    if (fromDescription_ && geometry_.ok) {
        // With the toe at 4 and the crest at 9 the shift is -4, and they are shown at 0 and 5.
        // Only the section in result_ is moved; geometry_ keeps its own frame, so each y taken
        // from it for the preview has the shift added.
        shift = -geometry_.toe_y;
        if (geometry_.toe_y != 0.0 && result_.ok)
            tarvelo::shiftSectionY(result_.section, shift);
    }

    refreshAssumptionTable();

    QStringList lines;
    if (geometry_.ok) {
        const QString header =
            fromDescription_ ? s("%1 m wide; crest at y = %2, toe at y = %3 (the description's frame: the toe at 0)")
                             : s("%1 m wide; crest at y = %2, toe at y = %3");
        lines << header.arg(geometry_.width, 0, 'f', 3)
                     .arg(geometry_.crest_y + shift, 0, 'f', 3)
                     .arg(geometry_.toe_y + shift, 0, 'f', 3);
        for (const slope_stability::SketchRegion &region : geometry_.regions) {
            const QString name =
                region.name.empty() ? s("Layer %1").arg(region.id) : QString::fromStdString(region.name);
            QStringList corners;
            for (const slope_stability::SketchPoint &point : region.points)
                corners << QStringLiteral("(%1, %2)").arg(point.x, 0, 'g', 6).arg(point.y + shift, 0, 'g', 6);
            // Both texts go in with a single arg() call, so a "%2" inside a layer's name is not
            // taken for a place to fill.
            lines << QStringLiteral("%1: %2").arg(name, corners.join(QLatin1Char(' ')));
        }
        for (const slope_stability::SketchSurchargeOut &surcharge : geometry_.surcharges)
            lines << s("Surcharge %1 kPa from x = %2 to %3")
                         .arg(surcharge.q, 0, 'g', 6)
                         .arg(surcharge.x_from, 0, 'f', 3)
                         .arg(surcharge.x_to, 0, 'f', 3);
    }
    // Notes and errors are listed even when the build failed and the lines above are missing, so
    // the preview then says why.
    for (const std::string &note : geometry_.notes)
        lines << s("Note: ") + QString::fromStdString(note);
    for (const std::string &error : geometry_.errors)
        lines << s("Cannot build: ") + QString::fromStdString(error);
    preview_->setPlainText(lines.join(QLatin1Char('\n')));

    blockingMessage_.clear();
    // A cell that is no number is not read as empty: what it says must be typed again.
    const QStringList unreadable = unreadableCells();
    // The first problem found is the one shown, from typing errors to missing input, the build,
    // the conversion, the soils and last the confirmations. Unreadable input has to come first:
    // model() leaves it out, so the later checks would judge a sketch that is not what was typed.
    if (!dimensionsProblem_.isEmpty()) {
        blockingMessage_ = dimensionsProblem_;
    } else if (!unreadable.isEmpty()) {
        blockingMessage_ = unreadable.front();
    } else if (sketch.surface.empty()) {
        blockingMessage_ = s("Enter the ground surface (or its dimensions and Fill the table).");
    } else if (sketch.layers.empty()) {
        blockingMessage_ = s("Enter at least one soil layer with its thickness.");
    } else if (!geometry_.ok) {
        blockingMessage_ = geometry_.errors.empty() ? s("These dimensions do not build a section.")
                                                    : QString::fromStdString(geometry_.errors.front());
    } else if (!result_.ok) {
        blockingMessage_ = result_.message;
    } else if (const QString soil = layerSoilProblem(); !soil.isEmpty()) {
        blockingMessage_ = soil;
    } else {
        // Reached only when everything else is in order, and names one assumption at a time: after
        // each tick the rebuild moves on to the next.
        for (const ShownAssumption &assumption : assumptions()) {
            if (assumption.needsConfirmation && !assumption.confirmed) {
                blockingMessage_ =
                    s("Confirm assumption %1 (or change what it is about).").arg(QString::fromStdString(assumption.id));
                break;
            }
        }
    }
    blocker_->setText(blockingMessage_);
    // An empty message is the sole sign that the section may be imported; label, button and
    // onImport() all go by it.
    importButton_->setEnabled(blockingMessage_.isEmpty());
}

// Fills the dialog from a sketch that was read elsewhere and switches it to the description's
// frame for good. Call it once, on a new dialog: the tables are overwritten, but the assumptions
// are added to those already there.
void SketchImportDialog::fillFromSketch(const QString &sourceName, const slope_stability::SketchModel &sketch,
                                        const std::vector<slope_stability::SketchAssumption> &assumptions,
                                        const QStringList &caseLines) {
    setWindowTitle(s("New from AI description"));
    fromDescription_ = true;
    filling_ = true;
    sourceName_->setText(sourceName);
    surfaceTable_->setRowCount(int(sketch.surface.size()));
    for (int row = 0; row < int(sketch.surface.size()); ++row) {
        const slope_stability::SketchSurfaceSegment &run = sketch.surface[std::size_t(row)];
        // Written in full, unlike the three decimals of fillFromDimensions(), so that reading the
        // cells back gives the sketch's own values.
        setCell(surfaceTable_, row, 0, shortest(run.length));
        setCell(surfaceTable_, row, 1, shortest(run.fall));
    }
    layerTable_->setRowCount(int(sketch.layers.size()));
    for (int row = 0; row < int(sketch.layers.size()); ++row) {
        const slope_stability::SketchLayer &layer = sketch.layers[std::size_t(row)];
        setCell(layerTable_, row, 0, QString::fromStdString(layer.name));
        setCell(layerTable_, row, 1, shortest(layer.thickness));
        setCell(layerTable_, row, 2, optionalText(layer.unit_weight));
        setCell(layerTable_, row, 3, optionalText(layer.c));
        setCell(layerTable_, row, 4, optionalText(layer.phi));
    }
    // The description's loads and water become analysis cases of their own.
    surchargeTable_->setRowCount(0);
    waterTable_->setRowCount(0);
    ownAssumptions_.insert(ownAssumptions_.end(), assumptions.begin(), assumptions.end());
    filling_ = false;

    casesBox_->setPlainText(s("Cases to be created:\n") + caseLines.join(QLatin1Char('\n')));
    casesBox_->show();
    rebuild();
}

// Checks the message itself, so that accepting the dialog does not rest on the button's state
// alone.
void SketchImportDialog::onImport() {
    if (blockingMessage_.isEmpty())
        accept();
}

// The wording column stretches with the dialog, so a resize changes where its lines wrap and how
// tall the rows must be.
void SketchImportDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    assumptionTable_->resizeRowsToContents();
}

// The heights set by a rebuild before the dialog was shown may rest on column widths that were not
// yet final, so they are fitted again here.
void SketchImportDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    assumptionTable_->resizeRowsToContents();
}
