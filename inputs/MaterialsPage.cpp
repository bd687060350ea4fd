/*
 * Builds the page where a project's soil materials are listed, edited and given to regions. List
 * and form both read from one library model, and field edits go back through that model to
 * editMaterial, which writes the document, copies the values to linked regions and other cases,
 * refreshes the views and then commits. Combos in the regions table and drags onto the canvas both
 * end in setRegionMaterial. Regions refer to materials by id, while the list, the form and the
 * drag work with rows of the library, so a row is checked against the library before it is used.
 */
#include "inputs/MaterialsPage.h"

#include "canvas/SlopeCanvas.h"
#include "document/CaseMaterials.h"
#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "inputs/MaterialLibraryModel.h"
#include "inputs/PastedRows.h"
#include "inputs/SoilValues.h"
#include "widgets/PlainToolTip.h"
#include "widgets/Preferences.h"
#include "widgets/StretchList.h"
#include "widgets/TypedNumber.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace tarvelo {

namespace {

// Read once while the page is built and written on each toggle of the box, so the choice lasts
// between sessions.
const QString kApplyToAllCasesKey = QStringLiteral("materials/apply_to_all_cases");

// editMaterial treats the columns from UnitWeightColumn to PhiColumn as one range and passes the
// distance from UnitWeightColumn to typedSoilValue, so the order of these columns matters beyond
// how the list looks.
constexpr int IdColumn = MaterialLibraryModel::IdColumn;
constexpr int NameColumn = MaterialLibraryModel::NameColumn;
constexpr int UnitWeightColumn = MaterialLibraryModel::UnitWeightColumn;
constexpr int CohesionColumn = MaterialLibraryModel::CohesionColumn;
constexpr int PhiColumn = MaterialLibraryModel::PhiColumn;
constexpr int PoreWaterColumn = MaterialLibraryModel::PoreWaterColumn;

} // namespace

// The canvas may be null: the drag code tests it before each use, and without it a drag simply
// finds no region to drop on.
MaterialsPage::MaterialsPage(ProjectDocument &document, SlopeCanvas *canvas, MaterialsPageServices &services,
                             QWidget *parent)
    : QWidget(parent), document_(document), canvas_(canvas), services_(services) {
    buildMaterialsPage();
}

MaterialsPage::~MaterialsPage() {
    // A drag cut short by closing must not leave the application's cursor overridden.
    if (materialDragging_)
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// The page's widgets

void MaterialsPage::buildMaterialsPage() {
    setObjectName(QStringLiteral("materialsPage"));
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(tr("Soil property library (materials)"), this);
    group->setObjectName(QStringLiteral("materialsGroup"));
    pageLayout->addWidget(group, 1);
    auto *column = new QVBoxLayout(group);

    // 1. The model every view and edit of the library passes through.
    materialsModel_ = new MaterialLibraryModel(document_, this);
    // The model hands edits to this callback instead of changing the library itself. The returned
    // bool tells whether the value was accepted.
    materialsModel_->setEditor(
        [this](int row, int column, const QVariant &value) { return editMaterial(row, column, value); });

    // 2. Add, Clone, Delete and the library menu.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    materialsAdd_ = new QPushButton(services_.barIcon(QStringLiteral("add")), tr("Add"), group);
    materialsAdd_->setObjectName(QStringLiteral("materialsAdd"));
    materialsAdd_->setToolTip(tr("Add a material"));
    materialsCopy_ = new QPushButton(services_.barIcon(QStringLiteral("clone")), tr("Clone"), group);
    materialsCopy_->setObjectName(QStringLiteral("materialsCopy"));
    materialsCopy_->setToolTip(tr("Copy the selected material: a new ID, the same values"));
    materialsDelete_ = new QPushButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), group);
    materialsDelete_->setObjectName(QStringLiteral("materialsDelete"));
    materialsMenu_ = new QToolButton(group);
    materialsMenu_->setObjectName(QStringLiteral("materialsMenu"));
    materialsMenu_->setIcon(services_.barIcon(QStringLiteral("tabler:dots")));
    materialsMenu_->setIconSize(QSize(16, 16));
    materialsMenu_->setAutoRaise(true);
    materialsMenu_->setPopupMode(QToolButton::InstantPopup);
    materialsMenu_->setToolTip(tr("The material library: load or save this list as a file of its own"));
    auto *libraryMenu = new QMenu(materialsMenu_);
    libraryMenu->setObjectName(QStringLiteral("materialsLibraryMenu"));
    loadLibraryAction_ = libraryMenu->addAction(tr("Load library..."));
    loadLibraryAction_->setObjectName(QStringLiteral("loadMaterialLibrary"));
    saveLibraryAction_ = libraryMenu->addAction(tr("Save library..."));
    saveLibraryAction_->setObjectName(QStringLiteral("saveMaterialLibrary"));
    materialsMenu_->setMenu(libraryMenu);
    buttons->addWidget(materialsAdd_);
    buttons->addWidget(materialsCopy_);
    buttons->addWidget(materialsDelete_);
    buttons->addStretch();
    buttons->addWidget(materialsMenu_);
    column->addLayout(buttons);

    // 3. The list.
    materialsList_ = new StretchList<QTableView>(group);
    materialsList_->setObjectName(QStringLiteral("materialsList"));
    // The model goes in before the column is hidden and the header is set up, because those calls
    // act on sections that exist only once the view has a model.
    materialsList_->setModel(materialsModel_);
    // The form shows and edits pore water.
    materialsList_->setColumnHidden(PoreWaterColumn, true);
    materialsList_->setToolTip(tr("Drag a material onto a region on the section to use it there"));
    materialsList_->verticalHeader()->hide();
    materialsList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    materialsList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    materialsList_->setSelectionMode(QAbstractItemView::SingleSelection);
    materialsList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    materialsList_->setShowGrid(false);
    QHeaderView *listHeader = materialsList_->horizontalHeader();
    listHeader->setMinimumSectionSize(20);
    // The mode for all sections comes first, since it would overwrite the modes of single
    // sections. Then section 1 is held at 24 pixels and section 2 takes the width left over, which
    // matters because the horizontal scroll bar is off.
    listHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
    listHeader->setSectionResizeMode(1, QHeaderView::Fixed);
    listHeader->resizeSection(1, 24);
    listHeader->setSectionResizeMode(2, QHeaderView::Stretch);
    materialsList_->setMinimumHeight(100);
    materialsList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(materialsList_, 1);
    // A material is dragged onto the section through the list's own mouse events.
    materialsList_->installEventFilter(this);
    // Key presses arrive at the list and mouse events at its viewport, so the filter has to sit on
    // both for Escape to cancel a drag.
    materialsList_->viewport()->installEventFilter(this);

    // 4, 5. The hint, and the form of the selected material.
    materialFormHint_ = new QLabel(tr("Select a material in the list to edit it."), group);
    materialFormHint_->setObjectName(QStringLiteral("materialFormHint"));
    materialFormHint_->setWordWrap(true);
    column->addWidget(materialFormHint_);
    materialForm_ = new QWidget(group);
    materialForm_->setObjectName(QStringLiteral("materialForm"));
    auto *form = new QFormLayout(materialForm_);
    form->setContentsMargins(0, 2, 0, 2);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    materialId_ = new QLabel(materialForm_);
    materialId_->setObjectName(QStringLiteral("materialId"));
    materialId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    materialName_ = new QLineEdit(materialForm_);
    materialName_->setObjectName(QStringLiteral("materialName"));
    materialColour_ = new QPushButton(tr("Colour..."), materialForm_);
    materialColour_->setObjectName(QStringLiteral("materialColour"));
    materialUnitWeight_ = new QLineEdit(materialForm_);
    materialUnitWeight_->setObjectName(QStringLiteral("materialUnitWeight"));
    materialCohesion_ = new QLineEdit(materialForm_);
    materialCohesion_->setObjectName(QStringLiteral("materialCohesion"));
    materialPhi_ = new QLineEdit(materialForm_);
    materialPhi_->setObjectName(QStringLiteral("materialPhi"));
    materialPoreWater_ = new QCheckBox(tr("Pore water acts"), materialForm_);
    materialPoreWater_->setObjectName(QStringLiteral("materialPoreWater"));
    form->addRow(tr("ID"), materialId_);
    form->addRow(tr("Name"), materialName_);
    form->addRow(tr("Colour"), materialColour_);
    form->addRow(tr("Unit weight (kN/m3)"), materialUnitWeight_);
    form->addRow(tr("Cohesion c (kPa)"), materialCohesion_);
    form->addRow(tr("Phi (deg)"), materialPhi_);
    form->addRow(materialPoreWater_);
    // Tab runs through the typed values first and reaches the colour button last, although the
    // form shows it third. The Return key follows the same chain as far as the pore water box.
    QWidget::setTabOrder(materialName_, materialUnitWeight_);
    QWidget::setTabOrder(materialUnitWeight_, materialCohesion_);
    QWidget::setTabOrder(materialCohesion_, materialPhi_);
    QWidget::setTabOrder(materialPhi_, materialPoreWater_);
    QWidget::setTabOrder(materialPoreWater_, materialColour_);
    column->addWidget(materialForm_);
    column->addSpacing(4);

    // 7 to 9. Presets.
    auto *presetRow = new QHBoxLayout;
    auto *presetLabel = new QLabel(tr("Preset:"), group);
    presetLabel->setObjectName(QStringLiteral("presetLabel"));
    presetRow->addWidget(presetLabel, 1);
    auto *presetAdd = new QPushButton(services_.barIcon(QStringLiteral("add")), tr("Add"), group);
    presetAdd->setObjectName(QStringLiteral("materialsPresetAdd"));
    presetRow->addWidget(presetAdd);
    column->addLayout(presetRow);
    presetCombo_ = new QComboBox(group);
    presetCombo_->setObjectName(QStringLiteral("presetCombo"));
    // Four significant digits in the C locale, without trailing zeros: 18.0 gives "18" and 19.256
    // gives "19.26", with a point as decimal sign whatever the user's locale.
    const auto shortNumber = [](double value) { return QLocale::c().toString(value, 'g', 4); };
    for (const StartingMaterial &preset : kStartingLibrary) {
        // Items are added in the order of kStartingLibrary, and onAddPresetMaterial uses the
        // combo's index directly as an index into it. Sorting the combo or putting a prompt item
        // first would add the wrong preset. An undrained preset with unit weight 18, c 25 and phi
        // 0 reads "name: 18, Su 25, 0".
        presetCombo_->addItem(QStringLiteral("%1: %2, %3%4, %5")
                                  .arg(QCoreApplication::translate("Materials", preset.name),
                                       shortNumber(preset.unitWeight), preset.undrained ? tr("Su ") : QString(),
                                       shortNumber(preset.c), shortNumber(preset.phi)));
        if (preset.note[0] != '\0')
            presetCombo_->setItemData(presetCombo_->count() - 1, QCoreApplication::translate("Materials", preset.note),
                                      Qt::ToolTipRole);
    }
    // The width follows a minimum of five characters rather than the longest preset, so long texts
    // do not force the page wider. The tooltip then carries the full text.
    presetCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    presetCombo_->setMinimumContentsLength(5);
    // Set by hand for the first item, because the connection that keeps the tooltip in step is
    // made later, in connectMaterialsPage.
    presetCombo_->setToolTip(presetCombo_->currentText());
    column->addWidget(presetCombo_);
    auto *caution = new QLabel(tr("Typical values for preliminary checks. Replace with site data."), group);
    caution->setObjectName(QStringLiteral("libraryCaution"));
    caution->setWordWrap(true);
    caution->setStyleSheet(QStringLiteral("color: #666;"));
    column->addWidget(caution);
    column->addSpacing(6);

    // 11, 12. Apply to all cases, and the help link.
    applyAllCases_ = new QCheckBox(tr("Apply to all cases"), group);
    applyAllCases_->setObjectName(QStringLiteral("applyAllCases"));
    applyAllCases_->setToolTip(tr("A material dragged onto a region, or chosen for it, is used there in every case; "
                                  "unticked, in the open case only"));
    // The stored choice is restored before the toggled signal is connected, so loading it does not
    // write it back.
    applyAllCases_->setChecked(preferencesStore().value(kApplyToAllCasesKey, false).toBool());
    column->addWidget(applyAllCases_);
    auto *help = new QLabel(tr("Each region picks a material under the Regions list on the Geometry page. Editing a "
                               "material here updates every region using it at once, in every case. Load and Save "
                               "library on the \"...\" menu export just this list to and from a file of its own "
                               "(.tvlib), separate from the project (.tvlp) file, for reusing the same soil set "
                               "across projects."),
                            group);
    help->setObjectName(QStringLiteral("hint"));
    help->setWordWrap(true);
    help->setMinimumHeight(48);
    column->addWidget(help);
    services_.helpTopic(help, QStringLiteral("materials"), tr("Materials and the library"));

    materialForm_->hide();
    // Connections wait until all the widgets exist, and the first refresh follows them. With no
    // row selected, that refresh leaves the hint showing, the form hidden and Clone disabled.
    connectMaterialsPage(presetAdd);
    refreshMaterialsTable();
}

void MaterialsPage::connectMaterialsPage(QPushButton *presetAdd) {
    // The selection model belongs to the model set on the view. Calling setModel on the list again
    // would create a new one, and this connection would no longer follow the selection.
    connect(materialsList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MaterialsPage::refreshMaterialForm);
    // Clone is switched on and off by refreshMaterialForm, whereas Delete is left to the service
    // called next.
    materialsCopy_->setEnabled(false);
    services_.greyUntilSelected(materialsList_, materialsDelete_);
    // onAddMaterial ends by selecting the new row, which shows its form. The name then takes the
    // focus with its text selected, so typing replaces it at once. When the page is not on screen
    // the field is not visible and the focus stays where it is.
    connect(materialsAdd_, &QPushButton::clicked, this, [this] {
        onAddMaterial();
        if (materialName_->isVisible()) {
            materialName_->setFocus(Qt::OtherFocusReason);
            materialName_->selectAll();
        }
    });
    connect(materialsCopy_, &QPushButton::clicked, this, &MaterialsPage::onCopyMaterial);
    connect(materialsDelete_, &QPushButton::clicked, this, &MaterialsPage::onDeleteMaterial);

    // The form's fields commit when their editing finishes; Return moves on to the next field.
    const struct {
        QLineEdit *field;
        int column;
        QWidget *next;
    } fields[] = {{materialName_, NameColumn, materialUnitWeight_},
                  {materialUnitWeight_, UnitWeightColumn, materialCohesion_},
                  {materialCohesion_, CohesionColumn, materialPhi_},
                  {materialPhi_, PhiColumn, materialPoreWater_}};
    // The field, column and next widget are copied out of the entry because the lambdas run long
    // after this local table is gone.
    for (const auto &entry : fields) {
        QLineEdit *field = entry.field;
        const int column = entry.column;
        // This can fire both for Return and for loss of focus. A repeat does no harm, since
        // editMaterial treats a value that is already shown as no edit. Filling the field with
        // setText does not emit it, so refreshing the form never starts an edit.
        connect(field, &QLineEdit::editingFinished, this, [this, field, column] {
            const int row = selectedMaterialRow();
            if (row < 0)
                return;
            // A name keeps its spaces as typed, while numbers are trimmed before they are compared
            // and parsed.
            materialsModel_->setData(materialsModel_->index(row, column),
                                     column == NameColumn ? field->text() : field->text().trimmed());
        });
        QWidget *next = entry.next;
        connect(field, &QLineEdit::returnPressed, this, [next] {
            next->setFocus(Qt::TabFocusReason);
            if (auto *edit = qobject_cast<QLineEdit *>(next))
                edit->selectAll();
        });
    }
    // Connected to clicked and not to toggled: refreshMaterialForm calls setChecked, which emits
    // toggled, and selecting another material would then count as an edit.
    connect(materialPoreWater_, &QCheckBox::clicked, this, [this](bool checked) {
        const int row = selectedMaterialRow();
        if (row < 0)
            return;
        materialsModel_->setData(materialsModel_->index(row, PoreWaterColumn), checked ? Qt::Checked : Qt::Unchecked,
                                 Qt::CheckStateRole);
    });
    connect(materialColour_, &QPushButton::clicked, this, &MaterialsPage::onMaterialColourClicked);
    connect(presetCombo_, &QComboBox::currentTextChanged, presetCombo_, &QComboBox::setToolTip);
    connect(presetAdd, &QPushButton::clicked, this, &MaterialsPage::onAddPresetMaterial);
    // Runs for a click here and for a change that arrives from the regions box. The blocker stops
    // the second box from signalling back while it is brought into step.
    connect(applyAllCases_, &QCheckBox::toggled, this, [this](bool on) {
        QSettings settings = preferencesStore();
        settings.setValue(kApplyToAllCasesKey, on);
        if (applyAllCasesRegions_) {
            const QSignalBlocker blocker(applyAllCasesRegions_);
            applyAllCasesRegions_->setChecked(on);
        }
    });
}

// Ties a second box to this page's box, which owns the stored choice. The second box first takes
// the present state silently. Later changes to it go through applyAllCases_, whose toggled handler
// saves the choice and updates the pair. Null, or the box already tied, is ignored, so the same
// box is not connected twice in a row.
void MaterialsPage::mirrorApplyAllCases(QCheckBox *regionsBox) {
    if (!regionsBox || regionsBox == applyAllCasesRegions_)
        return;
    applyAllCasesRegions_ = regionsBox;
    {
        const QSignalBlocker blocker(regionsBox);
        regionsBox->setChecked(applyAllCases_->isChecked());
    }
    connect(regionsBox, &QCheckBox::toggled, applyAllCases_, &QCheckBox::setChecked);
}

bool MaterialsPage::applyMaterialToAllCases() const {
    return applyAllCases_ && applyAllCases_->isChecked();
}

// ---------------------------------------------------------------------------------------------
// The views

int MaterialsPage::nextMaterialId() const {
    // The qualified name is needed: inside the class, the plain name finds this member first and
    // would call itself without end.
    return tarvelo::nextMaterialId(document_.state().materials);
}

// Returns the selected row as an index into the library, or -1 when nothing is selected or the row
// lies past the library's end. Callers index the materials vector with it after testing only for a
// negative value.
int MaterialsPage::selectedMaterialRow() const {
    const QItemSelectionModel *selection = materialsList_->selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return -1;
    const int row = rows.first().row();
    return row >= 0 && row < int(document_.state().materials.size()) ? row : -1;
}

// A material without a valid hex colour of its own falls back to the default fill for its id, so a
// cleared colour still draws.
QColor MaterialsPage::shownColour(const Material &material) const {
    return isHexColour(material.colour) ? QColor(material.colour) : soilFillForMaterial(material.id);
}

QAbstractItemModel *MaterialsPage::materialsModel() const {
    return materialsModel_;
}

// The model refreshes first because the form, updated at the end of refreshMaterialsList, takes
// its texts from the model's cells.
void MaterialsPage::refreshMaterialsTable() {
    materialsModel_->refresh();
    refreshMaterialsList();
}

void MaterialsPage::refreshMaterialsList() {
    const int rowHeight = materialsList_->verticalHeader()->defaultSectionSize();
    // Room for the header and three rows, but at least 100 pixels. With a header of 24, rows of 30
    // and a frame of 1 this is 24 + 90 + 2 = 116; with rows of 22 it would be 92, so 100 holds.
    materialsList_->setMinimumHeight(std::max(100, materialsList_->horizontalHeader()->sizeHint().height() +
                                                       3 * rowHeight + 2 * materialsList_->frameWidth()));
    refreshMaterialForm();
}

// Signals are blocked so that returning to the defaults does not overwrite the user's stored
// preference.
void MaterialsPage::showDefaultChoices() {
    const QSignalBlocker presetQuiet(presetCombo_);
    presetCombo_->setCurrentIndex(0);
    const QSignalBlocker applyQuiet(applyAllCases_);
    applyAllCases_->setChecked(false);
}

// Runs on each change of selection and after each refresh of the list, so it must leave a field
// alone when nothing about it changed. It also decides between form and hint and whether Clone is
// enabled.
void MaterialsPage::refreshMaterialForm() {
    const int row = selectedMaterialRow();
    materialForm_->setVisible(row >= 0);
    materialFormHint_->setVisible(row < 0);
    materialsCopy_->setEnabled(row >= 0);
    if (row < 0)
        return;
    // Texts come from the model's edit role, the same source editMaterial compares against. A
    // field left untouched therefore matches exactly and is recognised as no edit.
    const auto cellText = [this, row](int column) {
        return materialsModel_->index(row, column).data(Qt::EditRole).toString();
    };
    materialId_->setText(cellText(IdColumn));
    // A field that already shows its text keeps it untouched, with the selection Return gave it.
    const auto show = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    show(materialName_, cellText(NameColumn));
    show(materialUnitWeight_, cellText(UnitWeightColumn));
    show(materialCohesion_, cellText(CohesionColumn));
    show(materialPhi_, cellText(PhiColumn));
    const Material &material = document_.state().materials[std::size_t(row)];
    materialPoreWater_->setChecked(material.poreWater);
    materialColour_->setIcon(materialSwatch(material, 14));
}

// ---------------------------------------------------------------------------------------------
// Add, copy, delete, presets

void MaterialsPage::onAddMaterial() {
    // Only the id is set; the rest keeps the defaults of Material.
    Material material;
    material.id = nextMaterialId();
    document_.edit().materials.push_back(material);
    refreshMaterialsTable();
    services_.refreshRegionsTable();
    services_.commitEdit(ProjectDocument::Materials, QStringLiteral("Add Material"));
    // The row can be selected only after the model has been refreshed with the new material.
    // Materials are appended, so it is the last row.
    materialsList_->selectRow(materialsModel_->rowCount() - 1);
}

void MaterialsPage::onCopyMaterial() {
    const int row = selectedMaterialRow();
    if (row < 0)
        return;
    std::vector<Material> &materials = document_.edit().materials;
    // Copied by value, since push_back may reallocate the vector and a reference into it would
    // then dangle. No region follows the copy, because regions refer to the id of the material
    // they were given.
    Material copy = materials[std::size_t(row)];
    copy.id = nextMaterialId();
    copy.name = tr("%1 copy").arg(copy.name);
    copy.colour.clear(); // the copy shows the default colour of its own id
    materials.push_back(copy);
    refreshMaterialsTable();
    services_.refreshRegionsTable();
    services_.commitEdit(ProjectDocument::Materials, QStringLiteral("Copy Material"));
    materialsList_->selectRow(materialsModel_->rowCount() - 1);
}

void MaterialsPage::onDeleteMaterial() {
    // The selection is read here rather than through selectedMaterialRow, so that an empty
    // selection gets a message while a row past the library's end just returns.
    const QModelIndexList selected =
        materialsList_->selectionModel() ? materialsList_->selectionModel()->selectedRows() : QModelIndexList{};
    if (selected.isEmpty()) {
        services_.reportStatus(StatusKind::Error, tr("Select a material row to delete first."));
        return;
    }
    ProjectState &project = document_.edit();
    const int row = selected.first().row();
    if (row < 0 || row >= int(project.materials.size()))
        return;
    // The id is taken before the erase, because regions and other cases refer to the material by
    // id and need it after the row is gone.
    const int id = project.materials[std::size_t(row)].id;
    // Its regions become Custom: they keep the soil values they have, which were the material's.
    for (int &entry : project.regionMaterialIds) {
        if (entry == id)
            entry = kCustomMaterial;
    }
    project.materials.erase(project.materials.begin() + row);
    // The other cases' regions of the material become Custom too.
    const OtherCasesEdit others = relinkMaterialInOtherCases(document_, id, kCustomMaterial);
    refreshMaterialsTable();
    services_.refreshRegionsTable();
    // Only names and colours changed on the section: the regions' soil values did not.
    services_.redrawKeepingResults();
    // Section is included because region references changed. Cases is added only when at least one
    // other case was reached, so the commit names just the parts that were touched.
    services_.commitEdit(ProjectDocument::Materials | ProjectDocument::Section |
                             (others.reached > 0 ? ProjectDocument::Cases : ProjectDocument::Parts()),
                         QStringLiteral("Delete Material"));
    if (const QString missed = others.statusText(); !missed.isEmpty())
        services_.reportStatus(StatusKind::Warning, missed);
}

// Copies the preset's values into a new material with an id of its own. Later edits change that
// material and leave the preset as it is.
void MaterialsPage::onAddPresetMaterial() {
    const int index = presetCombo_->currentIndex();
    if (index < 0 || index >= int(kStartingLibrary.size()))
        return;
    const StartingMaterial &preset = kStartingLibrary[std::size_t(index)];
    Material material;
    material.id = nextMaterialId();
    // Translated in the same context as the combo's text, so the name stored is the one the user
    // picked from the list.
    material.name = QCoreApplication::translate("Materials", preset.name);
    material.unitWeight = preset.unitWeight;
    material.c = preset.c;
    material.phi = preset.phi;
    // Pore water acts on an added preset whatever its undrained flag says; on this page that flag
    // only shapes the combo's text.
    material.poreWater = true;
    document_.edit().materials.push_back(material);
    refreshMaterialsTable();
    services_.refreshRegionsTable();
    services_.commitEdit(ProjectDocument::Materials, QStringLiteral("Add Preset Material"));
    services_.reportStatus(
        StatusKind::Info,
        tr("Added \"%1\". %2")
            .arg(material.name, tr("Typical values for preliminary checks. Replace with site data.")));
}

// ---------------------------------------------------------------------------------------------
// Editing a material: every edit passes through the library's model

bool MaterialsPage::editMaterial(int row, int column, const QVariant &value) {
    // Returns true when the value was taken or was already there, and false for a row outside the
    // library, a column that cannot be edited or a number that was refused. Pore water has a
    // branch of its own because its value is a check state and it reports its effect on the factor
    // of safety.
    ProjectState &project = document_.edit();
    if (row < 0 || row >= int(project.materials.size()))
        return false;
    Material &material = project.materials[std::size_t(row)];
    if (column == PoreWaterColumn) {
        // The value must be a Qt::CheckState. Qt::Checked is 2, while a plain true converts to 1
        // and would be read as unticked.
        const bool acts = value.toInt() == Qt::Checked;
        if (acts == material.poreWater)
            return true;
        material.poreWater = acts;
        // Each region of the open case that refers to this material is given it again, so that the
        // region's own copy of the soil values takes the new flag.
        for (int k = 0; k < int(project.regions.size()); ++k) {
            if (regionMaterialId(project, k) == material.id)
                applyMaterialToRegion(k, material.id);
        }
        const OtherCasesEdit others = propagateMaterialToOtherCases(document_, material);
        QString reason =
            material.poreWater
                ? tr("Pore water now acts on \"%1\"; recalculate.").arg(material.name)
                : tr("Pore water switched OFF for \"%1\". This can only RAISE the factor of safety. Recalculate.")
                      .arg(material.name);
        refreshMaterialsTable();
        services_.updateCanvasFromInputs(); // drops the open case's results: they no longer hold
        services_.commitEdit(ProjectDocument::Materials | ProjectDocument::Section |
                                 (others.reached > 0 ? ProjectDocument::Cases : ProjectDocument::Parts()),
                             QStringLiteral("Material Pore Water Flag"));
        // Cases that could not be updated are added to the same message, so the advice to
        // recalculate stays beside them.
        if (const QString missed = others.statusText(); !missed.isEmpty())
            reason += QLatin1Char(' ') + missed;
        services_.reportStatus(StatusKind::Neutral, reason);
        return true;
    }
    const QString text = value.toString();
    // The text shown already, or the same number in another form, is no edit.
    const QString shown = materialsModel_->index(row, column).data(Qt::EditRole).toString();
    // With "18" shown, typing "18.0" ends here: the form puts "18" back, nothing is committed and
    // the results stay. Without this test, merely leaving a field would drop the results through
    // updateCanvasFromInputs.
    if (text == shown || (column != NameColumn && sameNumber(shown, text))) {
        refreshMaterialForm();
        return true;
    }
    if (column == NameColumn) {
        // Any text is accepted as a name, an empty one included.
        material.name = text;
    } else if (column >= UnitWeightColumn && column <= PhiColumn) {
        double number = std::numeric_limits<double>::quiet_NaN(); // an empty field unsets the value
        if (!text.trimmed().isEmpty()) {
            QString problem;
            // The first argument is the distance from the unit weight column, 0 for unit weight
            // itself, and tells typedSoilValue which quantity to check.
            const std::optional<double> typed = typedSoilValue(column - UnitWeightColumn, text, &problem);
            // The material has not been written at this point, so a refused text leaves the
            // document's value as it was.
            if (!typed) {
                services_.reportStatus(StatusKind::Error, problem);
                refreshMaterialsTable(); // the old value shows again
                return false;
            }
            number = *typed;
        }
        (column == UnitWeightColumn ? material.unitWeight
         : column == CohesionColumn ? material.c
                                    : material.phi) = number;
    } else {
        // Columns such as the ID have no editor here. Nothing has been changed when this is
        // reached.
        return false;
    }
    // The material must already hold its new value, because both this copy and the one to the
    // other cases read from it. Views are refreshed only after the data agree everywhere, and the
    // commit comes last.
    propagateMaterialToLinkedRegions(material);
    const OtherCasesEdit others = propagateMaterialToOtherCases(document_, material);
    refreshMaterialsTable();
    services_.refreshRegionsTable();
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Materials | ProjectDocument::Section |
                             (others.reached > 0 ? ProjectDocument::Cases : ProjectDocument::Parts()),
                         QStringLiteral("Edit Material"));
    if (const QString missed = others.statusText(); !missed.isEmpty())
        services_.reportStatus(StatusKind::Warning, missed);
    else
        services_.clearStatus();
    return true;
}

void MaterialsPage::propagateMaterialToLinkedRegions(const Material &material) {
    copyMaterialToLinkedRegions(document_.edit(), material);
}

void MaterialsPage::applyMaterialToRegion(int regionIndex, int reference) {
    // Qualified for the same reason as in nextMaterialId: the member has the same name as the free
    // function. The reference may be a material's id, kCustomMaterial or kNoSoil.
    tarvelo::applyMaterialToRegion(document_.edit(), regionIndex, reference);
}

void MaterialsPage::onMaterialColourClicked() {
    const int row = selectedMaterialRow();
    if (row < 0)
        return;
    const Material &material = document_.state().materials[std::size_t(row)];
    const QColor chosen = services_.chooseColour(shownColour(material), tr("Colour of \"%1\"").arg(material.name));
    // An invalid colour means that none was chosen, and the material keeps what it has.
    // setMaterialColor checks the row again, since the chooser ran in between.
    if (chosen.isValid())
        setMaterialColor(row, chosen);
}

void MaterialsPage::setMaterialColor(int row, const QColor &colour) {
    std::vector<Material> &materials = document_.edit().materials;
    if (row < 0 || row >= int(materials.size()))
        return;
    // Stored as upper-case #RRGGBB without alpha, so red 200, green 160, blue 90 becomes
    // "#C8A05A". The fixed form lets the plain text comparison below recognise an unchanged colour
    // and skip the commit.
    const QString text = colour.name(QColor::HexRgb).toUpper();
    if (text == materials[std::size_t(row)].colour)
        return;
    materials[std::size_t(row)].colour = text;
    refreshMaterialsTable();
    services_.refreshRegionsList();
    // A colour affects only the drawing, so the calculated results remain valid and are kept.
    services_.redrawKeepingResults();
    services_.commitEdit(ProjectDocument::Materials, QStringLiteral("Material Color"));
}

// ---------------------------------------------------------------------------------------------
// Giving a material to a region

void MaterialsPage::refreshRegionMaterialCombos() {
    // Builds a new combo for each row of the regions table. Row k of the table stands for region k
    // of the project, and each combo's handler captures its row number, so the combos must be
    // rebuilt whenever rows are added, removed or reordered.
    QTableWidget *regions = services_.regionsTable();
    if (!regions)
        return;
    const ProjectState &project = document_.state();
    // While this is set, onRegionMaterialComboChanged ignores its calls, so replacing the combos
    // cannot be taken for a choice by the user.
    tableRefreshGuard_ = true;
    for (int row = 0; row < regions->rowCount(); ++row) {
        // Created without a parent; setCellWidget below gives it to the table, which then owns it.
        auto *combo = new QComboBox;
        combo->addItem(tr("Custom"), kCustomMaterial);
        combo->addItem(tr("(No soil, excluded)"), kNoSoil);
        // The id travels as item data and is what gets looked up and assigned, so two materials
        // with the same name stay distinct.
        for (const Material &material : project.materials)
            combo->addItem(materialShownName(material.name, material.id), material.id);
        // A reference to no material of the library shows as Custom; the reference itself stays.
        const int current = combo->findData(regionMaterialId(project, row));
        combo->setCurrentIndex(current >= 0 ? current : 0);
        // Connected after the current index is set, so that showing the present material does not
        // assign it again.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, row] { onRegionMaterialComboChanged(row); });
        regions->setCellWidget(row, 2, combo);
    }
    tableRefreshGuard_ = false;
}

void MaterialsPage::onRegionMaterialComboChanged(int row) {
    QTableWidget *regions = services_.regionsTable();
    if (tableRefreshGuard_ || !regions || row < 0 || row >= regions->rowCount())
        return;
    const auto *combo = qobject_cast<QComboBox *>(regions->cellWidget(row, 2));
    if (!combo || combo->currentIndex() < 0)
        return;
    // The reference is read out of the combo before the call, because setRegionMaterial refreshes
    // the regions table that holds the combo.
    setRegionMaterial(row, combo->currentData().toInt(), applyMaterialToAllCases());
}

// Assigns by way of the region's combo, so that a change made from elsewhere takes the same path
// as one made by hand. A reference the combo does not offer is ignored.
void MaterialsPage::assignRegionMaterial(int row, int reference) {
    QTableWidget *regions = services_.regionsTable();
    if (!regions || row < 0 || row >= regions->rowCount())
        return;
    auto *combo = qobject_cast<QComboBox *>(regions->cellWidget(row, 2));
    if (!combo)
        return;
    const int item = combo->findData(reference);
    if (item < 0)
        return;
    if (item != combo->currentIndex()) {
        combo->setCurrentIndex(item); // its change handler assigns
        return;
    }
    // Choosing the region's present material again spreads it to every case.
    if (applyMaterialToAllCases() && document_.cases().size() >= 2)
        setRegionMaterial(row, reference, true);
}

// The one place where a region gets another material, whether from a combo or from a drag. The
// open case is changed first, then the other cases are copied from it if asked, and the whole
// assignment is committed once with a message that says where it took effect.
void MaterialsPage::setRegionMaterial(int regionIndex, int reference, bool allCases) {
    ProjectState &project = document_.edit();
    if (regionIndex < 0 || regionIndex >= int(project.regions.size()))
        return;
    const QString label = QStringLiteral("R%1").arg(project.regions[std::size_t(regionIndex)].id);
    // Read before the assignment overwrites it. It is compared later with what the other cases
    // had, so that only differing ones are mentioned.
    const int old = regionMaterialId(project, regionIndex);
    // Must come before copyRegionSoilToOtherCases, which is handed this project state with the
    // region's new soil in it.
    applyMaterialToRegion(regionIndex, reference);
    services_.refreshRegionsTable();
    services_.updateCanvasFromInputs();

    const std::vector<AnalysisCase> &cases = document_.cases();
    const QString shown = referenceShownName(project.materials, reference);
    // Section always changes. Cases is added below only once a region in another case has really
    // been written.
    ProjectDocument::Parts parts = ProjectDocument::Section;
    QString text;
    // With a single case there is nothing to tell apart, so the message leaves cases out.
    if (cases.size() < 2) {
        text = tr("%1 \u2192 %2").arg(label, shown);
    } else if (!allCases) {
        const int open = document_.openCaseIndex();
        const QString openName = open >= 0 && open < int(cases.size()) ? cases[std::size_t(open)].name : QString();
        text = tr("%1 \u2192 %2 in %3 only").arg(label, shown, openName);
    } else {
        // The result is read in step with the case list: outcomes[k] describes cases[k], the open
        // case included.
        const std::vector<CaseRegionSoil> outcomes =
            copyRegionSoilToOtherCases(document_.editCases(), document_.openCaseIndex(), project, regionIndex);
        // With four cases A to D and A open, where B and C are copied and D is not laid out,
        // reached becomes 3. If B alone had a different material before, the text ends up as "R2 →
        // Clay in 3 of 4 cases (B had Sand); could not change D."
        int reached = 0;
        QStringList notes;
        QStringList missed;
        for (std::size_t k = 0; k < outcomes.size(); ++k) {
            switch (outcomes[k].outcome) {
            case CaseRegionSoil::Open:
                ++reached;
                break;
            case CaseRegionSoil::Copied:
                ++reached;
                parts |= ProjectDocument::Cases;
                // The user may not know that this case differed from the open one, so the material
                // it loses is named in the message.
                if (outcomes[k].previousMaterialId != old)
                    notes << tr("%1 had %2")
                                 .arg(cases[k].name,
                                      referenceShownName(project.materials, outcomes[k].previousMaterialId));
                break;
            case CaseRegionSoil::NotLaidOut:
            case CaseRegionSoil::Unreadable:
                missed << cases[k].name;
                break;
            }
        }
        // Only the cases that now use the material are counted; the others are named.
        text = missed.isEmpty() ? tr("%1 \u2192 %2 in all %3 cases").arg(label, shown, QString::number(reached))
                                : tr("%1 \u2192 %2 in %3 of %4 cases")
                                      .arg(label, shown, QString::number(reached), QString::number(cases.size()));
        if (!notes.isEmpty())
            text += QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + QLatin1Char(')');
        if (!missed.isEmpty())
            text += tr("; could not change %1").arg(missed.join(QStringLiteral(", ")));
    }
    text += QLatin1Char('.');
    services_.commitEdit(parts, QStringLiteral("Assign Material to Region"));
    services_.reportStatus(StatusKind::Done, text);
}

// ---------------------------------------------------------------------------------------------
// Dragging a material onto the section

bool MaterialsPage::eventFilter(QObject *watched, QEvent *event) {
    // Returning true keeps the event from the list. Whatever the drag does not use goes on, so
    // selecting and scrolling work as usual.
    if ((watched == materialsList_ || watched == materialsList_->viewport()) && materialDragFilter(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Moves between three states: idle, with materialDragRow_ at -1; pressed on a row, with the row
// kept but no drag yet; and dragging, with materialDragging_ set and the cursor overridden. Mouse
// events are swallowed only while dragging.
bool MaterialsPage::materialDragFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        if (materialDragging_ && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            endMaterialDrag(false);
            return true;
        }
        return false;
    }
    // Positions are read in viewport coordinates, which is what indexAt expects, so mouse events
    // from the list itself are left alone.
    if (watched != materialsList_->viewport())
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so both have to be able to start a
    // drag.
    case QEvent::MouseButtonDblClick: {
        // A press during a drag means its release never arrived. The old drag ends without a drop,
        // which also restores the cursor.
        if (materialDragging_)
            endMaterialDrag(false);
        materialDragRow_ = -1;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = materialsList_->indexAt(mouse->position().toPoint());
            if (index.isValid() && index.row() < int(document_.state().materials.size())) {
                materialDragRow_ = index.row();
                materialDragPressPos_ = mouse->position().toPoint();
            }
        }
        return false; // the list still selects the row
    }
    case QEvent::MouseButtonRelease:
        // The release that ends a drag is swallowed, so the list does not take it for the end of a
        // click on a row.
        if (materialDragging_) {
            endMaterialDrag(true);
            return true;
        }
        materialDragRow_ = -1;
        return false;
    case QEvent::MouseMove: {
        if (materialDragRow_ < 0)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The button was let go where this filter did not see it. The drag is dropped without
        // assigning anything, as the place of release is unknown.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            if (materialDragging_)
                endMaterialDrag(false);
            materialDragRow_ = -1;
            return false;
        }
        if (!materialDragging_) {
            // A small movement during a click must not start a drag. With a start distance of 10,
            // moving from (40, 30) to (45, 33) counts 8 and is left to the list, while (47, 34)
            // counts 11 and begins the drag.
            if ((mouse->position().toPoint() - materialDragPressPos_).manhattanLength() <
                QApplication::startDragDistance())
                return false;
            materialDragging_ = true;
            // Pushes exactly one override cursor per drag. endMaterialDrag takes it off again, or
            // the destructor if the page closes first.
            QApplication::setOverrideCursor(Qt::ForbiddenCursor);
        }
        // Global coordinates are used because the target is another widget. The viewport keeps
        // receiving the moves outside its own area for as long as the button is held.
        updateMaterialDrag(mouse->globalPosition().toPoint());
        return true;
    }
    default:
        return false;
    }
}

// Finds the region under the pointer and keeps it in materialDropRegion_, which endMaterialDrag
// uses on release. It stays -1 when the canvas is absent or hidden, or when the pointer is not
// over a region.
void MaterialsPage::updateMaterialDrag(const QPoint &globalPoint) {
    const ProjectState &project = document_.state();
    int target = -1;
    if (canvas_ && canvas_->isVisible()) {
        const QPoint local = canvas_->mapFromGlobal(globalPoint);
        if (canvas_->rect().contains(local)) {
            const std::optional<int> region = canvas_->regionAt(local);
            // The index is checked against the project's regions because it is used below, and
            // again at the drop, to index them.
            if (region && *region >= 0 && *region < int(project.regions.size()))
                target = *region;
        }
    }
    materialDropRegion_ = target;
    if (canvas_)
        canvas_->setDropTargetRegion(target);
    const QString name = materialDragRow_ >= 0 && materialDragRow_ < int(project.materials.size())
                             ? project.materials[std::size_t(materialDragRow_)].name
                             : QString();
    // The tip shows the region's id, not its index: the first region, index 0, with id 3 reads
    // "R3".
    materialDragTip_ = target < 0
                           ? tr("%1: drop it on a region").arg(name)
                           : tr("%1 \u2192 R%2").arg(name, QString::number(project.regions[std::size_t(target)].id));
    // Offset from the pointer so that the tip does not cover the region being aimed at.
    QToolTip::showText(globalPoint + QPoint(14, 18), plainToolTip(materialDragTip_));
    // Replaces the cursor pushed at the start of the drag. Calling setOverrideCursor here would
    // stack one more on each move, and the single restore at the end would not clear them.
    QApplication::changeOverrideCursor(target < 0 ? Qt::ForbiddenCursor : Qt::DragCopyCursor);
}

// Also called for drags that are cancelled, with drop false. The drag's state is copied and
// cleared before anything else happens, so the refreshes set off by an assignment find no drag in
// progress.
void MaterialsPage::endMaterialDrag(bool drop) {
    const bool wasDragging = materialDragging_;
    const int row = materialDragRow_;
    const int target = materialDropRegion_;
    materialDragRow_ = -1;
    materialDragging_ = false;
    materialDropRegion_ = -1;
    materialDragTip_.clear();
    if (canvas_)
        canvas_->setDropTargetRegion(-1);
    QToolTip::hideText();
    // No drag means no override cursor was pushed, so there must be no restore either.
    if (!wasDragging)
        return;
    QApplication::restoreOverrideCursor();
    if (!drop)
        return;
    const std::vector<Material> &materials = document_.state().materials;
    // The row is checked again because it was noted at the press, before the drag. A release away
    // from any region changes nothing and falls through to the message.
    if (row >= 0 && row < int(materials.size()) && target >= 0) {
        setRegionMaterial(target, materials[std::size_t(row)].id, applyMaterialToAllCases());
        return;
    }
    services_.reportPlainStatus(tr("Nothing changed: drop a material on a region to use it there."));
}

} // namespace tarvelo
