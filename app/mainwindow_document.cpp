// Project document and files: project and document JSON, undo snapshots, the modified flag,
// opening, saving and closing.
//
// So far the document holds what geometry editing owns (points, regions with their soil values,
// material references and label offsets, the material library the regions name, texts, arrows
// and the axis origin) and every case's state; saving and opening files come later, so a
// project named on the command line is refused with a reason rather than silently ignored.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"

#include <QCloseEvent>
#include <QUndoCommand>
#include <QUndoStack>

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::json;

namespace {

// One undo step: the whole document before and after an edit.
class ProjectSnapshotCommand : public QUndoCommand {
public:
    ProjectSnapshotCommand(MainWindow *window, std::string before, std::string after, const QString &name)
        : QUndoCommand(name), window_(window), before_(std::move(before)), after_(std::move(after)) {}

    void undo() override { window_->applySnapshotForUndo(before_); }
    void redo() override {
        // The window already shows the new text when the step is pushed; reloading it then would
        // only refill the tables under the cell being edited.
        if (firstRedo_) {
            firstRedo_ = false;
            return;
        }
        window_->applySnapshotForUndo(after_);
    }

private:
    MainWindow *window_;
    std::string before_;
    std::string after_;
    bool firstRedo_ = true;
};

std::string toUtf8(const QString &text) {
    return text.toUtf8().toStdString();
}

QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A blank (NaN) number is written as null.
json number(double value) {
    return std::isfinite(value) ? json(value) : json(nullptr);
}

template <typename Values, typename Pad>
void applyToList(Values &values, const MainWindow::RegionPositionChange &change, const Pad &pad) {
    using Change = MainWindow::RegionPositionChange;
    switch (change.kind) {
    case Change::Erase:
        if (change.index >= 0 && change.index < int(values.size()))
            values.erase(values.begin() + change.index);
        break;
    case Change::ReplaceByPieces:
        if (change.index >= 0 && change.index < int(values.size())) {
            const auto value = values[std::size_t(change.index)];
            values.erase(values.begin() + change.index);
            for (int k = 0; k < change.pieces; ++k)
                values.insert(values.begin() + change.index, value);
        }
        break;
    case Change::Reorder: {
        Values reordered = Values::array();
        for (int old : change.newOrder)
            reordered.push_back(old >= 0 && old < int(values.size()) ? values[std::size_t(old)] : pad);
        values = std::move(reordered);
        break;
    }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Project JSON of the open case

std::string MainWindow::projectToJsonString() const {
    json project = json::object();
    project["format"] = "slope_stability_project";
    project["version"] = 2;
    json geometry = json::object();
    geometry["points"] = json::array();
    for (const slope_stability::RegionPoint &p : points)
        geometry["points"].push_back({{"id", p.id}, {"x", number(p.x)}, {"y", number(p.y)}});
    geometry["regions"] = json::array();
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const slope_stability::Region &region = regions[k];
        json object = {{"id", region.id},
                       {"point_ids", region.point_ids},
                       {"unit_weight", number(region.unit_weight)},
                       {"c", number(region.c)},
                       {"phi_deg", number(region.phi_deg)},
                       {"material_id", k < regionMaterialIds.size() ? regionMaterialIds[k] : -1},
                       {"pore_pressure_acts", region.pore_pressure_acts}};
        if (k < labelOffsets.size() && labelOffsets[k])
            object["label_offset"] = {number(labelOffsets[k]->first), number(labelOffsets[k]->second)};
        geometry["regions"].push_back(object);
    }
    project["geometry"] = geometry;
    project["materials"] = json::array();
    for (const Material &material : materials) {
        json object = {
            {"id", material.id},       {"name", toUtf8(material.name)},   {"unit_weight", number(material.unitWeight)},
            {"c", number(material.c)}, {"phi_deg", number(material.phi)}, {"pore_water_acts", material.poreWater}};
        if (!material.colour.isEmpty())
            object["color"] = toUtf8(material.colour);
        project["materials"].push_back(object);
    }
    project["text_annotations"] = json::array();
    for (const TextAnnotation &text : textAnnotations)
        project["text_annotations"].push_back(
            {{"x", number(text.x)}, {"y", number(text.y)}, {"text", toUtf8(text.text)}});
    project["arrow_annotations"] = json::array();
    for (const ArrowAnnotation &arrow : arrowAnnotations)
        project["arrow_annotations"].push_back(
            {{"x1", number(arrow.x1)}, {"y1", number(arrow.y1)}, {"x2", number(arrow.x2)}, {"y2", number(arrow.y2)}});
    json prefs = json::object();
    if (axisOriginX && axisOriginY)
        prefs["axis_position"] = {{"x", number(*axisOriginX)}, {"y", number(*axisOriginY)}};
    project["ui_prefs"] = prefs;
    return project.dump(2, ' ', false, json::error_handler_t::strict);
}

void MainWindow::loadProjectFromJsonString(const std::string &text) {
    const json project = json::parse(text);
    if (!project.is_object() || project.value("format", std::string()) != "slope_stability_project")
        throw std::invalid_argument("This is not a Tarvelo project.");
    const auto numberOr = [](const json &object, const char *key, double fallback) {
        const auto found = object.find(key);
        if (found == object.end())
            return fallback;
        return found->is_null() ? std::nan("") : found->get<double>();
    };

    points.clear();
    regions.clear();
    regionMaterialIds.clear();
    labelOffsets.clear();
    materials.clear();
    const json &geometry = project.at("geometry");
    for (const json &p : geometry.value("points", json::array()))
        points.push_back({p.at("id").get<int>(), numberOr(p, "x", 0.0), numberOr(p, "y", 0.0)});
    for (const json &r : geometry.value("regions", json::array())) {
        slope_stability::Region region;
        region.id = r.at("id").get<int>();
        region.point_ids = r.value("point_ids", std::vector<int>{});
        region.unit_weight = numberOr(r, "unit_weight", 18.0);
        region.c = numberOr(r, "c", 0.0);
        region.phi_deg = numberOr(r, "phi_deg", 0.0);
        region.pore_pressure_acts = r.value("pore_pressure_acts", true);
        regions.push_back(region);
        regionMaterialIds.push_back(r.value("material_id", -1));
        std::optional<std::pair<double, double>> offset;
        const auto found = r.find("label_offset");
        if (found != r.end() && found->is_array() && found->size() == 2)
            offset = std::make_pair((*found)[0].get<double>(), (*found)[1].get<double>());
        labelOffsets.push_back(offset);
    }
    for (const json &m : project.value("materials", json::array())) {
        Material material;
        material.id = m.at("id").get<int>();
        material.name = fromUtf8(m.value("name", std::string()));
        material.unitWeight = numberOr(m, "unit_weight", 18.0);
        material.c = numberOr(m, "c", 0.0);
        material.phi = numberOr(m, "phi_deg", 0.0);
        material.poreWater = m.value("pore_water_acts", true);
        material.colour = fromUtf8(m.value("color", std::string()));
        materials.push_back(material);
    }
    textAnnotations.clear();
    for (const json &t : project.value("text_annotations", json::array()))
        textAnnotations.push_back(
            {numberOr(t, "x", 0.0), numberOr(t, "y", 0.0), fromUtf8(t.value("text", std::string()))});
    arrowAnnotations.clear();
    for (const json &a : project.value("arrow_annotations", json::array()))
        arrowAnnotations.push_back(
            {numberOr(a, "x1", 0.0), numberOr(a, "y1", 0.0), numberOr(a, "x2", 0.0), numberOr(a, "y2", 0.0)});
    refreshTextAnnotationTable();
    refreshArrowAnnotationTable();
    axisOriginX.reset();
    axisOriginY.reset();
    const json prefs = project.value("ui_prefs", json::object());
    const auto axis = prefs.find("axis_position");
    if (axis != prefs.end() && axis->is_object()) {
        axisOriginX = axis->at("x").get<double>();
        axisOriginY = axis->at("y").get<double>();
    } else if (canvas) {
        canvas->resetAxisPosition();
    }

    refreshPointsTable();
    refreshRegionsTable();
    updateCanvasFromInputs();
}

// ---------------------------------------------------------------------------------------------
// Document JSON: the open case's project JSON with every case

std::string MainWindow::documentToJsonString(bool withResults) {
    if (openCaseIndex >= 0 && openCaseIndex < int(cases.size()))
        cases[std::size_t(openCaseIndex)].projectJson = projectToJsonString();
    json document = json::parse(projectToJsonString());
    document["cases"] = json::array();
    for (const AnalysisCase &entry : cases) {
        json object = {{"name", toUtf8(entry.name)}, {"checked", entry.ticked}};
        json state = json::object();
        try {
            if (!entry.projectJson.empty())
                state = json::parse(entry.projectJson);
        } catch (const std::exception &) {
        }
        object["state"] = state;
        const bool hasResult = withResults && entry.criticalFs.has_value();
        object["critical_fs"] = hasResult ? json(*entry.criticalFs) : json(nullptr);
        object["critical_fs_method"] = hasResult ? toUtf8(entry.criticalMethod) : std::string();
        object["inputs_print"] = withResults ? entry.inputsPrint : std::string();
        document["cases"].push_back(object);
    }
    document["current_case"] = openCaseIndex;
    return document.dump(-1, ' ', false, json::error_handler_t::strict);
}

void MainWindow::loadDocumentFromJsonString(const std::string &text) {
    const json document = json::parse(text);
    const auto found = document.find("cases");
    if (found != document.end() && found->is_array()) {
        std::vector<AnalysisCase> loaded;
        for (const json &object : *found) {
            AnalysisCase entry;
            entry.name = fromUtf8(object.value("name", std::string("Case")));
            entry.ticked = object.value("checked", true);
            const auto state = object.find("state");
            if (state != object.end() && state->is_object())
                entry.projectJson = state->dump(2);
            const auto fs = object.find("critical_fs");
            const std::string print = object.value("inputs_print", std::string());
            if (fs != object.end() && fs->is_number() && !print.empty()) {
                entry.criticalFs = fs->get<double>();
                entry.inputsPrint = print;
            }
            entry.criticalMethod = fromUtf8(object.value("critical_fs_method", std::string()));
            loaded.push_back(entry);
        }
        // Results that only live in memory stay with the cases of the same name.
        for (AnalysisCase &entry : loaded) {
            for (const AnalysisCase &old : cases) {
                if (old.name == entry.name && entry.criticalFs == old.criticalFs)
                    entry.resultRows = old.resultRows;
            }
        }
        cases = std::move(loaded);
        const int current = document.value("current_case", 0);
        openCaseIndex = current >= 0 && current < int(cases.size()) ? current : 0;
    }
    loadingCase = true;
    try {
        loadProjectFromJsonString(text);
    } catch (...) {
        loadingCase = false;
        throw;
    }
    loadingCase = false;
    refreshCaseList();
}

// ---------------------------------------------------------------------------------------------
// Undo snapshots

void MainWindow::pushSnapshotIfChanged(const QString &stepName) {
    if (applyingSnapshot || loadingCase)
        return;
    std::string document = documentToJsonString(true);
    if (document == lastSnapshot)
        return;
    if (undoStack)
        undoStack->push(new ProjectSnapshotCommand(this, lastSnapshot, document, stepName));
    lastSnapshot = std::move(document);
    refreshModified();
}

void MainWindow::applySnapshotForUndo(const std::string &text) {
    applyingSnapshot = true;
    try {
        loadDocumentFromJsonString(text);
    } catch (const std::exception &) {
        // The window keeps what the load reached.
    }
    applyingSnapshot = false;
    lastSnapshot = text;
    refreshModified();
}

// Keeps every other case's stored region values in step with the regions of the section: the
// cases hold them by position, so an erased, split or reordered region must move in each.
void MainWindow::applyRegionPositionChange(const RegionPositionChange &change) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (int(k) == openCaseIndex || cases[k].projectJson.empty())
            continue;
        try {
            json state = json::parse(cases[k].projectJson);
            auto geometry = state.find("geometry");
            if (geometry == state.end() || !geometry->is_object())
                continue;
            auto regionsJson = geometry->find("regions");
            if (regionsJson == geometry->end() || !regionsJson->is_array())
                continue;
            applyToList(*regionsJson, change, json::object());
            cases[k].projectJson = state.dump(2, ' ', false, json::error_handler_t::strict);
        } catch (const std::exception &) {
            // A malformed state is left as it was.
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Files (to come)

// A project named on the command line is refused with a reason rather than silently ignored.
bool MainWindow::openProjectFile(const QString &, QString *error) {
    if (error)
        *error = tr("This build of the window cannot open projects yet.");
    return false;
}

bool MainWindow::maybeSaveChanges(const QString &) {
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!maybeSaveChanges(tr("closing"))) {
        event->ignore();
        return;
    }
    saveWindowState();
    QMainWindow::closeEvent(event);
}

void MainWindow::connectUndoTriggers() {}

std::string MainWindow::savedContentKey(const std::string &document) {
    return document;
}

MainWindow::WindowState MainWindow::captureWindowState() {
    WindowState state;
    state.document = documentToJsonString(true);
    return state;
}

void MainWindow::refreshModified() {
    const bool modified = savedContentKey(lastSnapshot) != savedContentKeyText;
    if (modified != projectModified) {
        projectModified = modified;
        updateWindowTitle();
    }
}

void MainWindow::showUndoStepOnBar(bool) {}

void MainWindow::onSaveProject() {}
void MainWindow::onSaveProjectQuick() {}
void MainWindow::onOpenProject() {}
void MainWindow::onNewProject() {}
void MainWindow::onSaveMaterialLibrary() {}
void MainWindow::onLoadMaterialLibrary() {}
