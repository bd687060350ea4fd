/*
 * Turns a DXF drawing into points and regions of the open section, or hands one of its lines to
 * the section editor as a splitting line. The import command reads the file, asks for options, and
 * computes the new geometry on copies. Only then does it write to the document, so a refused or
 * cancelled import changes nothing beyond the pending edit it committed first. Status text, layer
 * soils and the notes window follow that write and rely on the region order it made. Both commands
 * get their path through the same helper and remember folders under one key.
 */
#include "import/DxfImport.h"

#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "import/DxfImporter.h"
#include "import/DxfLayerSoils.h"
#include "import/DxfNotesWindow.h"
#include "import/SplitDxfDialog.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/SectionEditor.h"
#include "widgets/Fields.h"
#include "widgets/FileDialogs.h"
#include "widgets/RecentFolders.h"
#include "widgets/ShowOnTop.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <set>

namespace tarvelo {

namespace {

const QString kDxfKind = QStringLiteral("dxf");

// The length is passed explicitly, so a zero byte inside a layer name or reader's message does not
// end the text early.
QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A message box whose text is shown as typed: a path or a reader's message never renders as markup.
void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &objectName, const QString &title,
             const QString &text) {
    // The box is modal and lives on the stack: the call returns once the user has closed it, and
    // the callers then leave the command.
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(objectName);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// What the options dialog asked for; empty when it was cancelled.
struct ImportChoice {
    DxfImportOptions options;
    // Read this only together with filtered: an empty set means every layer was unticked when
    // filtered is true, but merely that no list was shown when it is false.
    std::set<std::string> layers; // the ticked layers, when the list was shown
    bool filtered = false;
};

// Runs the modal dialog and copies its answers out before returning, because every widget is
// destroyed with the dialog at the end of this function.
std::optional<ImportChoice> askImportOptions(const std::vector<DxfEntity> &entities, QWidget *parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Import DXF"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *mergeLabel = new QLabel(QObject::tr("Merge points closer than this distance into one\n(CAD corners are often "
                                              "a few mm apart; 0 imports every point verbatim):"),
                                  &dialog);
    mergeLabel->setWordWrap(true);
    layout->addWidget(mergeLabel);
    // A distance of 0 turns merging off: dxfImportGeometry looks for a nearby point only when the
    // distance is above 0. Working out regions still uses a tolerance of at least 1e-9.
    QDoubleSpinBox *merge = makeSpin(0.0, 1000.0, 0.05, 3, 1.0);
    merge->setParent(&dialog);
    merge->setObjectName(QStringLiteral("dxfMergeDistance"));
    merge->setMinimumHeight(26);
    layout->addWidget(merge);

    // Entities without a layer count under the empty name, so a drawing with lines on one named
    // layer and others on none has two names and gets the list.
    const std::vector<std::string> names = dxfLayerNames(entities);
    QListWidget *list = nullptr;
    if (names.size() >= 2) {
        auto *listLabel = new QLabel(QObject::tr("Drawing layers to import (untick dimensions, text, title blocks, "
                                                 "anything that is not the section itself):"),
                                     &dialog);
        listLabel->setWordWrap(true);
        layout->addWidget(listLabel);
        list = new QListWidget(&dialog);
        list->setObjectName(QStringLiteral("dxfLayerList"));
        list->setMaximumHeight(140);
        for (const std::string &name : names) {
            auto *item = new QListWidgetItem(name.empty() ? QObject::tr("(no layer)") : fromUtf8(name), list);
            // The exact bytes of the name travel with the item, since the label may read "(no
            // layer)" or show replacement characters for invalid UTF-8. The ticked names are later
            // compared byte for byte with each entity's layer.
            item->setData(Qt::UserRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Everything starts ticked, so accepting the dialog untouched imports the whole
            // drawing.
            item->setCheckState(Qt::Checked);
        }
        layout->addWidget(list);
    }

    auto *pointsOnly = new QCheckBox(QObject::tr("Import points only: I will draw the regions myself"), &dialog);
    pointsOnly->setObjectName(QStringLiteral("dxfPointsOnly"));
    pointsOnly->setToolTip(QObject::tr("Closed shapes in the drawing still become regions. This only turns off "
                                       "working out regions from loose lines, which is the part that can be wrong "
                                       "without saying so."));
    layout->addWidget(pointsOnly);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;

    ImportChoice choice;
    choice.options.mergeDistance = merge->value();
    choice.options.pointsOnly = pointsOnly->isChecked();
    if (list) {
        // This is set even when every layer is still ticked; the caller then filters with the full
        // set and keeps all entities.
        choice.filtered = true;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem *item = list->item(i);
            if (item->checkState() == Qt::Checked)
                choice.layers.insert(item->data(Qt::UserRole).toByteArray().toStdString());
        }
    }
    return choice;
}

// "Imported soil" as the import made it, or a new one: the id the new regions take.
int importedSoilId(ProjectState &project, bool *created) {
    // A soil is reused only while its name, colour, unit weight, c and phi are all as the import
    // made them. If the user changes c from 10 to 12, the next import finds no match and adds a
    // fresh soil, leaving the edited one alone.
    const QString name = QObject::tr("Imported soil");
    // QColor::name() gives lower case, and the comparison below is case-sensitive: 220, 180, 120
    // becomes "#dcb478" and is stored and compared as "#DCB478".
    const QString colour = QColor(220, 180, 120).name().toUpper();
    int id = -1;
    for (const Material &material : project.materials) {
        if (material.name == name && material.colour == colour && material.unitWeight == 18.0 && material.c == 10.0 &&
            material.phi == 25.0)
            id = material.id; // the last of several
    }
    *created = id < 0;
    if (id >= 0)
        return id;
    // These values must stay equal to those tested in the loop above, or each import would add
    // another soil. They also match the strengths and unit weight that importedRegion gives new
    // regions.
    Material soil;
    soil.id = nextMaterialId(project.materials);
    soil.name = name;
    soil.unitWeight = 18.0;
    soil.c = 10.0;
    soil.phi = 25.0;
    soil.poreWater = true;
    soil.colour = colour;
    project.materials.push_back(soil);
    return soil.id;
}

// The ending that completes "entit" in the status texts: 1 gives "entity", while 0 and 2 give
// "entities".
QString entities(std::size_t count) {
    return count == 1 ? QStringLiteral("y") : QStringLiteral("ies");
}

} // namespace

// The window is the QObject parent, so this object is deleted with it. The document, editor and
// status line are borrowed, never deleted here, and must outlive the commands that use them.
DxfImport::DxfImport(ProjectDocument *document, SectionEditor *editor, StatusLine *statusLine, QWidget *window)
    : QObject(window), document_(document), editor_(editor), statusLine_(statusLine), window_(window) {}

// An empty result means that no file was chosen, and both commands then stop.
QString DxfImport::askFile(const QString &title, const QString &filter) {
    if (fileNameSource_)
        return fileNameSource_();
    return openFileName(window_, title, startFolder(kDxfKind, document_->projectPath()), filter);
}

void DxfImport::onImportDxf() {
    // The drawing is merged with the points as they are: a coordinate still in its cell's editor
    // is finished first, so that it lands on the point it was typed for.
    if (commitPendingEdits_)
        commitPendingEdits_();
    const QString path = askFile(tr("Import DXF"), tr("DXF Files (*.dxf);;All Files (*)"));
    if (path.isEmpty())
        return;

    std::vector<DxfEntity> read;
    DxfReadReport readReport;
    try {
        // An exception here means the file could not be opened or read. Damage found inside the
        // drawing is reported through readReport instead.
        read = parseDxfFile(path.toUtf8().toStdString(), &readReport);
    } catch (const std::exception &error) {
        showBox(window_, QMessageBox::Warning, QStringLiteral("importDxfFailedBox"), tr("Import DXF Failed"),
                tr("Could not read this DXF file:\n%1").arg(QString::fromUtf8(error.what())));
        return;
    }
    // This must come before the entities are looked at: the parser keeps reading after its first
    // refusal, so a damaged file can still return a list that looks usable.
    if (!readReport.refusal.empty()) {
        showBox(window_, QMessageBox::Information, QStringLiteral("importDxfBox"), tr("Import DXF"),
                fromUtf8(readReport.refusal));
        return;
    }
    // A binary file ends up here too, because the parser stops at its first line and returns no
    // entities.
    if (read.empty()) {
        QString text;
        if (readReport.binary) {
            text = tr("This is a binary DXF file, which this importer does not read. Save the drawing as an ASCII "
                      "DXF file in the CAD program and import that.");
        } else {
            text = tr("No LINE, LWPOLYLINE, or POLYLINE entities were found in this file (other entity types such as "
                      "CIRCLE, TEXT, or curves with bulge/arc segments are not read by this importer).");
            const std::string kinds = dxfOtherKindsText(readReport);
            if (!kinds.empty())
                text += tr(" Found in it: %1.").arg(fromUtf8(kinds));
            if (readReport.cutShort)
                text += tr(" The file ends part way through its drawing, so it may have been cut short: save it "
                           "again from the CAD program and import that.");
        }
        showBox(window_, QMessageBox::Information, QStringLiteral("importDxfBox"), tr("Import DXF"), text);
        return;
    }

    // A line out of reach of every section refuses the drawing only where the user keeps its layer: a
    // title block drawn far off is left out with its layer. With one layer nothing can be left out.
    const std::vector<std::string> layerNames = dxfLayerNames(read);
    // This condition has to stay the same as the one that shows the list in askImportOptions;
    // otherwise a refusal could tell the user to untick a layer that was never offered.
    const bool layersOffered = layerNames.size() >= 2;
    if (!layersOffered) {
        const std::string far = dxfFarRefusal(read, false);
        if (!far.empty()) {
            showBox(window_, QMessageBox::Information, QStringLiteral("importDxfBox"), tr("Import DXF"), fromUtf8(far));
            return;
        }
    }
    const std::optional<ImportChoice> choice = askImportOptions(read, window_);
    if (!choice)
        return;
    // Holds only layers that carry lines the importer reads. A layer with nothing but ARC entities
    // is never offered, so it is never in this set and its arcs are still counted in the notes.
    std::set<std::string> leftOut;
    if (choice->filtered)
        for (const std::string &name : layerNames)
            if (!choice->layers.count(name))
                leftOut.insert(name);
    // The whole drawing stays for the notes; a copy is made only of what is kept, once it is small.
    std::vector<DxfEntity> filtered;
    if (choice->filtered)
        filtered = dxfKeepLayers(read, choice->layers);
    // Both choices are existing vectors, so this is a reference and copies nothing; read and
    // filtered must therefore stay unchanged while kept is in use.
    const std::vector<DxfEntity> &kept = choice->filtered ? filtered : read;
    // The drawing was not empty, and each listed name comes from at least one entity, so this
    // happens only when all layers were unticked.
    if (kept.empty()) {
        showBox(window_, QMessageBox::Information, QStringLiteral("importDxfBox"), tr("Import DXF"),
                tr("No drawing layers were selected, so there is nothing to import."));
        return;
    }
    if (const std::string far = dxfFarRefusal(kept, layersOffered); !far.empty()) {
        showBox(window_, QMessageBox::Information, QStringLiteral("importDxfBox"), tr("Import DXF"), fromUtf8(far));
        return;
    }
    // The merge compares every vertex with every point: a drawing far beyond a section's size
    // would hold the window for minutes.
    const std::size_t vertices = dxfVertexCount(kept);
    // The count is taken before merging, so vertices that would fall together still count. Exactly
    // kDxfMaxPoints is accepted.
    if (vertices > kDxfMaxPoints) {
        // With one layer left there is nothing to untick: the lines themselves must lose vertices.
        const QString text =
            dxfLayerNames(kept).size() >= 2
                ? tr("The chosen layers hold %1 points; at most %2 are imported at once. Untick the layers that are "
                     "not the section.")
                : tr("The lines to import hold %1 points; at most %2 are imported at once. Thin them in the CAD "
                     "program (fewer vertices along each line) and import again.");
        showBox(window_, QMessageBox::Information, QStringLiteral("importDxfBox"), tr("Import DXF"),
                text.arg(vertices).arg(kDxfMaxPoints));
        return;
    }

    // The geometry is worked out from copies of the section's points and regions, which is why the
    // refusal below can return without undoing anything.
    DxfImportInput input;
    input.points = document_->state().points;
    input.regions = document_->state().regions;
    input.entities = kept;
    input.options = choice->options;
    const DxfImportResult result = dxfImportGeometry(input);
    if (!result.refusal.empty()) {
        showBox(window_, QMessageBox::Information, QStringLiteral("importDxfBox"), tr("Import DXF"),
                fromUtf8(result.refusal));
        return;
    }
    const std::size_t keptCount = input.entities.size();
    // The import and the soils its layers give are one step: an undo takes both or neither.
    ProjectDocument::StepGroup step(*document_, QStringLiteral("Import DXF"));
    ProjectState &project = document_->edit();
    // The result holds the complete point list, the section's own points first, so it replaces the
    // old one. Its regions are only the new ones and are appended below.
    project.points = result.points;
    const std::size_t regionsBefore = project.regions.size();
    // Brings the material ids level with the regions before both lists grow together. With 3
    // regions and 1 id, two custom entries are added, so the first new region and its id both land
    // at index 3.
    project.regionMaterialIds.resize(regionsBefore, kCustomMaterial);
    for (const slope_stability::Region &region : result.regions) {
        project.regions.push_back(region);
        project.regionMaterialIds.push_back(kCustomMaterial);
    }
    // What the reader passed over comes first: it concerns the whole file.
    QStringList notes;
    for (const std::string &note : dxfReadNotes(readReport, read, leftOut))
        notes << fromUtf8(note);
    for (const std::string &note : result.notes)
        notes << fromUtf8(note);

    ProjectDocument::Parts changed = ProjectDocument::Section;
    // An import that made points only leaves the material library alone. The loop starts at
    // regionsBefore, so existing regions keep their soils.
    if (project.regions.size() > regionsBefore) {
        bool created = false;
        const int soil = importedSoilId(project, &created);
        if (created)
            changed |= ProjectDocument::Materials;
        for (std::size_t i = regionsBefore; i < project.regions.size(); ++i)
            applyMaterialToRegion(project, static_cast<int>(i), soil);
    }
    document_->notifyChanged(changed);
    document_->pushSnapshotIfChanged(QStringLiteral("Import DXF"));
    // Only a folder whose drawing was imported is offered again.
    rememberFolder(kDxfKind, path);

    // Counted by ids not present before: if one of a square's 4 vertices merges onto a section
    // point and the rest stay apart, 3 are added. Points made where lines cross are included.
    const std::size_t pointsAdded = result.newPointCount(input);
    const int regionsCreated = result.regionsCreated();
    // Only the notes gathered so far decide between done and warning; those added after the status
    // is shown do not alter it. Creating no region overrides both with an error.
    const char *style = notes.isEmpty() ? geometry_edit::kDone : geometry_edit::kWarning;
    QString status;
    if (regionsCreated < 1) {
        style = geometry_edit::kError;
        status = QStringLiteral("Imported %1 point(s) from %2 entit%3, but no CLOSED shape was found, so no region "
                                "was created. Build regions from the imported points using the Regions table's "
                                "Point IDs column.")
                     .arg(pointsAdded)
                     .arg(keptCount)
                     .arg(entities(keptCount));
    } else {
        QString how;
        if (result.closedCount >= 1 && result.faceCount >= 1)
            how = QStringLiteral(" %1 from closed shapes in the drawing, %2 worked out from loose lines; check those.")
                      .arg(result.closedCount)
                      .arg(result.faceCount);
        else if (result.faceCount >= 1)
            how = QStringLiteral(" All %1 were worked out from loose lines, not drawn as closed shapes; check them.")
                      .arg(result.faceCount);
        else
            how = QStringLiteral(" All were drawn as closed shapes.");
        // One closed polyline of 4 separate new vertices, merged at 0.05, reads "Imported 1 entity
        // as 4 point(s) and 1 region(s) (points closer than 0.050 m merged)."
        status = QStringLiteral("Imported %1 entit%2 as %3 point(s) and %4 region(s) (points closer than %5 m merged).")
                     .arg(keptCount)
                     .arg(entities(keptCount))
                     .arg(pointsAdded)
                     .arg(regionsCreated)
                     .arg(QString::number(choice->options.mergeDistance, 'f', 3)) +
                 how;
    }
    geometry_edit::report(statusLine_, style, status);

    // The keys are indexes into the project's whole region list: with 3 regions before, the first
    // new one is 3. They hold because the regions were appended in result order. Only regions
    // worked out from loose lines have an entry; closed shapes do not.
    if (!result.regionLayers.empty()) {
        std::map<int, QString> regionLayers;
        for (const auto &[index, layer] : result.regionLayers)
            regionLayers[index] = fromUtf8(layer);
        assignDxfLayerSoils(*document_, regionLayers, notes, window_);
    }
    // These notes need the unfiltered drawing, since the entities they describe are no longer in
    // kept.
    for (const std::string &note : dxfLeftOutNotes(read, leftOut))
        notes << fromUtf8(note);
    if (!notes.isEmpty())
        showDxfImportNotes(notes);
}

DxfNotesWindow *DxfImport::showDxfImportNotes(const QStringList &notes) {
    auto *window = new DxfNotesWindow(notes, window_);
    showOnTop(window);
    return window;
}

void DxfImport::onSplitByDxfLine() {
    if (commitPendingEdits_)
        commitPendingEdits_();
    // Any drawing mode ends before the file is asked for, so it stays ended even if the user then
    // cancels.
    editor_->cancelAllDrawingModes();
    const QString path = askFile(tr("Split region by DXF line"), tr("DXF files (*.dxf);;All files (*)"));
    if (path.isEmpty())
        return;
    SplitDxfDialog dialog(window_, fileNameSource_);
    // Only a folder whose drawing had lines to split with is offered again.
    if (dialog.loadFile(path))
        rememberFolder(kDxfKind, path);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The layer and the placement settings are read while the dialog is still alive on the stack;
    // with no layer chosen, nothing is started.
    const DxfSplitLayer *layer = dialog.chosen();
    if (!layer)
        return;
    // The document is not changed here: the editor receives the line's points and takes over the
    // placement.
    editor_->startDxfLinePlacement(layer->points, fromUtf8(layer->name), dialog.placement(), dialog.referenceIndex(),
                                   dialog.target());
}

} // namespace tarvelo
