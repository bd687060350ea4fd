/*
 * Asks which soil each drawing layer stands for and writes the answers into the regions.
 * assignDxfLayerSoils drives the run: it opens the settings, reduces the region map to a sorted
 * set of layers, loads the remembered names and shows the dialog, whose rows it later reads back
 * by layer name. After OK the order matters: new soils are added first so that regions can take
 * their ids, then the answers are saved, and the notification and snapshot come last. The dialog
 * itself only collects choices and changes neither the document nor the settings.
 */
#include "import/DxfLayerSoils.h"

#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "widgets/Preferences.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace tarvelo {

namespace {

// Earlier releases kept the remembered layers under this organisation and application name.
const QString kOlderScope = QStringLiteral("Zeziz Erevodeza");

// Once per user, and only into an empty group: the answers remembered under the older scope.
void copyOlderAnswersOnce(QSettings &settings) {
    if (settings.value(kDxfLayerMovedFlag, false).toBool())
        return;
    // Set before the group is looked at, so both ways out below leave it set. A later run then
    // returns early even if the user has emptied the group since, and forgotten answers do not
    // come back.
    settings.setValue(kDxfLayerMovedFlag, true);
    settings.beginGroup(kDxfLayerGroup);
    const QStringList current = settings.childKeys();
    settings.endGroup();
    // One key is enough to skip the copy, which could otherwise replace a newer answer for the
    // same layer with the older one.
    if (!current.isEmpty()) {
        settings.sync();
        return;
    }
    QSettings older(QSettings::defaultFormat(), QSettings::UserScope, kOlderScope, kOlderScope);
    older.beginGroup(kDxfLayerGroup);
    settings.beginGroup(kDxfLayerGroup);
    // The same group is open on both sides, so the bare keys line up. The older store is only read
    // and keeps its entries.
    for (const QString &key : older.childKeys())
        settings.setValue(key, older.value(key));
    settings.endGroup();
    older.endGroup();
    settings.sync();
}

} // namespace

DxfLayerSoilsDialog::DxfLayerSoilsDialog(const QStringList &layers, const std::vector<Material> &materials,
                                         const std::map<QString, QString> &remembered, QWidget *parent)
    : QDialog(parent), layers_(layers) {
    setWindowTitle(tr("Drawing layers and soils"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(
        QStringLiteral("%1 drawing layer(s) name the regions that were worked out from lines. Each region was matched "
                       "to the layer of the line it SITS ON. If your drawing names a line for the soil ABOVE it "
                       "instead, these will all be one layer out, so check them. Say what each one is and it will be "
                       "remembered for the next drawing; leave a row as \"(choose later)\" to set it in the Regions "
                       "table instead.")
            .arg(layers.size()),
        this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto *form = new QFormLayout;
    for (const QString &layer : layers) {
        auto *combo = new QComboBox(this);
        combo->setMinimumHeight(26);
        // These two rows hold positions 0 and 1, which the starting index below relies on; the
        // library follows from 2. Their data is negative, so one int can carry either a material
        // id or one of these two answers.
        combo->addItem(tr("(choose later)"), kDxfChooseLater);
        combo->addItem(QStringLiteral("Create soil \"%1\"").arg(layer), kDxfCreateSoil);
        for (const Material &material : materials)
            combo->addItem(material.name, material.id);
        const auto found = remembered.find(layer);
        const QString text = found == remembered.end() ? QString() : found->second;
        // With nothing remembered, an empty library starts on the create row, as there is nothing
        // to pick; otherwise the row waits at "(choose later)".
        int initial = materials.empty() ? 1 : 0;
        if (!text.isEmpty()) {
            // A remembered name that matches no row falls back to creating the soil. With a
            // library of Clay and Sand, "Sand" gives row 3 and "Gravel" stays at 1. Of two
            // materials with the same name, the first is taken.
            initial = 1;
            for (int i = 0; i < combo->count(); ++i) {
                if (combo->itemText(i) == text) {
                    initial = i;
                    break;
                }
            }
        }
        combo->setCurrentIndex(initial);
        // A layer name comes from the drawing: never read as markup.
        auto *label = new QLabel(layer, this);
        label->setTextFormat(Qt::PlainText);
        form->addRow(label, combo);
        combos_[layer] = combo;
    }
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Null for a layer without a row, so the result needs a check unless the name comes from the
// dialog's own list.
QComboBox *DxfLayerSoilsDialog::combo(const QString &layer) const {
    const auto found = combos_.find(layer);
    return found == combos_.end() ? nullptr : found->second;
}

int DxfLayerSoilsDialog::choice(const QString &layer) const {
    const QComboBox *box = combo(layer);
    return box ? box->currentData().toInt() : kDxfChooseLater;
}

bool assignDxfLayerSoils(ProjectDocument &document, const std::map<int, QString> &regionLayers, QStringList &notes,
                         QWidget *parent) {
    QSettings settings = preferencesStore();
    copyOlderAnswersOnce(settings);

    // The layers in byte order of their names (QString compares by UTF-16 code unit, which keeps
    // that order for every name outside the surrogate planes).
    std::set<QString> layerSet;
    // Several regions may share a layer; the set merges them, so each layer is asked about once.
    for (const auto &entry : regionLayers)
        layerSet.insert(entry.second);
    const QStringList layers(layerSet.begin(), layerSet.end());

    // The group stays open across the dialog until the answers are saved, which lets the keys
    // below be bare layer names. A return in between has to close it first.
    settings.beginGroup(kDxfLayerGroup);
    std::map<QString, QString> remembered;
    for (const QString &layer : layers) {
        const QString text = settings.value(layer).toString();
        if (!text.isEmpty())
            remembered[layer] = text;
    }

    DxfLayerSoilsDialog dialog(layers, document.state().materials, remembered, parent);
    if (dialog.exec() != QDialog::Accepted) {
        settings.endGroup();
        return false;
    }

    // Asked for only after OK, so a cancel leaves the document unedited.
    ProjectState &project = document.edit();
    std::map<QString, int> created;
    // A separate pass by layer, not by region: three regions on one layer share one new soil. Each
    // soil is appended before the next id is requested, so nextMaterialId works from a list that
    // already holds it.
    for (const QString &layer : layers) {
        if (dialog.choice(layer) != kDxfCreateSoil)
            continue;
        Material soil;
        soil.id = nextMaterialId(project.materials);
        soil.name = layer;
        soil.unitWeight = 18.0;
        soil.c = 0.0;
        soil.phi = 25.0;
        soil.poreWater = true;
        project.materials.push_back(soil);
        created[layer] = soil.id;
    }
    if (!created.empty()) {
        notes << QStringLiteral("%1 soil(s) were created from drawing layer names, with PLACEHOLDER strengths (18 "
                                "kN/m3, c = 0, phi = 25). The layer name says which soil it is, never how strong; "
                                "set the real values in the Materials table.")
                     .arg(created.size());
    }

    int assigned = 0;
    for (const auto &[index, layer] : regionLayers) {
        int id = dialog.choice(layer);
        // The pass above made an entry for each layer with this choice, so operator[] finds an id
        // here and does not insert a 0.
        if (id == kDxfCreateSoil)
            id = created[layer];
        // A row left at "(choose later)" is still -1 here and drops out, so its region stays as it
        // was. The index must also fit the current list: with 4 regions, 0 to 3 pass and 4 is
        // skipped.
        if (id < 0 || index < 0 || index >= static_cast<int>(project.regions.size()))
            continue;
        // The id list runs parallel to the regions but may be shorter. With 6 regions and 2 ids it
        // grows to 6, the new entries marked kCustomMaterial, before index 5 is written.
        if (project.regionMaterialIds.size() < project.regions.size())
            project.regionMaterialIds.resize(project.regions.size(), kCustomMaterial);
        project.regionMaterialIds[static_cast<std::size_t>(index)] = id;
        // The strengths only: the region keeps whether pore water acts in it.
        if (const Material *material = findMaterial(project.materials, id)) {
            slope_stability::Region &region = project.regions[static_cast<std::size_t>(index)];
            // Each property is judged by itself: one that is not finite leaves the region's own
            // number in place.
            if (std::isfinite(material->unitWeight))
                region.unit_weight = material->unitWeight;
            if (std::isfinite(material->c))
                region.c = material->c;
            if (std::isfinite(material->phi))
                region.phi_deg = material->phi;
        }
        ++assigned;
    }

    // A created soil bears its layer's name, so that name is what gets stored: layer "Clay" saves
    // Clay = Clay, and the next import selects that material if the library has it, or the create
    // row if not. Choosing later deletes the key, so an earlier answer is forgotten.
    for (const QString &layer : layers) {
        const int data = dialog.choice(layer);
        if (data == kDxfCreateSoil)
            settings.setValue(layer, layer);
        else if (data == kDxfChooseLater)
            settings.remove(layer);
        else
            settings.setValue(layer, dialog.combo(layer)->currentText());
    }
    settings.endGroup();

    // Gathered as flags so that one notification covers both kinds of change. With no soil created
    // and no region assigned it stays empty, and neither a notification nor an undo step follows,
    // although the answers above were saved.
    ProjectDocument::Parts changed;
    if (!created.empty())
        changed |= ProjectDocument::Materials;
    if (assigned > 0) {
        notes << QStringLiteral("%1 region(s) were given a soil from the drawing layer of the line they SIT ON. That "
                                "is a convention, not a fact about DXF; check them against the drawing.")
                     .arg(assigned);
        changed |= ProjectDocument::Section;
    }
    if (changed) {
        document.notifyChanged(changed);
        // Soils created but given to no region still change the library: one step all the same.
        document.pushSnapshotIfChanged(QStringLiteral("Import DXF: soils from drawing layers"));
    }
    return true;
}

} // namespace tarvelo
