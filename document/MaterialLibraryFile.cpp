/*
 * Writes materials to a library file and appends the materials of such a file to an open project.
 * Loading goes through a size-limited read, a check for zero damage, a depth-limited parse and the
 * conversion of each entry; the document is edited only after all of these succeed. Faults in the
 * text travel as exceptions up to loadMaterialLibrary, which turns them into a status message.
 */
#include "document/MaterialLibraryFile.h"

#include "document/FileNames.h"
#include "document/JsonDepth.h"
#include "document/JsonNumberOverflow.h"
#include "document/MaterialJson.h"
#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJsonFields.h"
#include "document/SafeFileWrite.h"
#include "engine/file_read.h"

#include <QFile>

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace tarvelo {

using json = nlohmann::json;

namespace {

// position: the entry's place in the file, counted from 0.
Material materialFrom(const json &entry, int id, std::size_t position) {
    Material material;
    material.id = id;
    // A soil value that the entry must hold: null is a blank, and anything but a number (true, a
    // text) is refused with the entry and the key, never read as 1 or as a blank.
    const json_fields::Reader values(entry, json_fields::nth("Material", position) + " of the library");
    material.unitWeight = values.requiredNumberOrBlank("unit_weight", "unit weight");
    material.c = values.requiredNumberOrBlank("c", "cohesion");
    material.phi = values.requiredNumberOrBlank("phi_deg", "friction angle");
    // The name and the pore-water flag may be missing and then take these defaults, but one of the
    // wrong type still throws and refuses the library.
    material.name = QString::fromStdString(entry.value("name", std::string("Material")));
    material.poreWater = entry.value("pore_water_acts", true);
    // A malformed colour is dropped without refusing the entry, since materialColorFromJson
    // returns an empty string for it.
    material.colour = materialColorFromJson(entry);
    return material;
}

} // namespace

std::string materialLibraryToJsonString(const std::vector<Material> &materials) {
    json list = json::array();
    for (const Material &material : materials)
        list.push_back(materialToJson(material.id, material.name, material.unitWeight, material.c, material.phi,
                                      material.poreWater, material.colour));
    const json library = {{"materials", list}};
    return library.dump(2, ' ', false, json::error_handler_t::strict);
}

std::vector<Material> materialsFromLibraryJsonString(const std::string &text, const std::vector<Material> &existing) {
    // A zero-filled file or zero tail is damage, told as such before the parser's first-character error.
    const std::string zeros = slope_stability::zero_tail_damage(text);
    if (!zeros.empty())
        throw std::invalid_argument("The material library " + zeros + ".");
    json library;
    try {
        library = json_depth::parseLimited(text);
    } catch (const json::out_of_range &) {
        // The second pass over the text is made only after a failure. With 1e999 as the cohesion
        // of the third entry, the path comes out as materials[2].c.
        const std::optional<json_text::NumberOverflow> where = json_text::numberOverflow(text);
        // Without an overflow to name, the bare throw passes the library's own exception on
        // unchanged.
        if (!where)
            throw;
        throw ProjectFormatError("The library holds a number too large to read: " + where->path + " is " +
                                 where->number + ", beyond the largest number a double holds (about 1.8e308).");
    }
    const json &list = library.at("materials");
    const int firstId = nextMaterialId(existing);
    std::vector<Material> added;
    const auto take = [&](const json &entry) {
        // The count so far serves as both the offset of the id and the position used in messages:
        // with 7 as the largest existing id, the entries get 8, 9 and 10.
        added.push_back(materialFrom(entry, firstId + int(added.size()), added.size()));
    };
    if (list.is_array() || list.is_object()) {
        // The members of an object are taken in key order.
        for (const json &entry : list)
            take(entry);
    } else if (!list.is_null()) {
        // A lone number, text or boolean is passed on as an entry so that materialFrom throws on
        // it; skipping it would make a faulty file look like an empty library. Null adds nothing.
        take(list);
    }
    return added;
}

QString libraryPathForSaving(const QString &chosen) {
    if (chosen.endsWith(kLibraryExtension, Qt::CaseInsensitive))
        return chosen;
    if (chosen.endsWith(kOldLibraryExtension, Qt::CaseInsensitive))
        return chosen.left(chosen.size() - kOldLibraryExtension.size()) + kLibraryExtension;
    return chosen + kLibraryExtension;
}

LibraryFileStatus saveMaterialLibrary(const std::vector<Material> &materials, const QString &path) {
    const QByteArray text = QByteArray::fromStdString(materialLibraryToJsonString(materials));
    // Text mode: the lines end in the platform's way.
    const FileWriteOutcome outcome = writeFileReplacing(path, text, FileWriteMode::Text);
    if (!outcome.written)
        return {false, QStringLiteral("Could not write to %1: %2").arg(path, outcome.reason)};
    return {true, QStringLiteral("Material library saved to %1").arg(path)};
}

LibraryFileStatus loadMaterialLibrary(ProjectDocument &document, const QString &path) {
    using slope_stability::FileReadFailure;
    const slope_stability::WholeFile file =
        slope_stability::read_regular_file(QFile::encodeName(path).toStdString(), std::uint64_t(kMaxLibraryFileBytes));
    if (file.failure == FileReadFailure::too_large)
        return {false, QStringLiteral("Could not open %1: the file is larger than %2 MB, too large for a material "
                                      "library.")
                           .arg(path)
                           .arg(kMaxLibraryFileBytes / (1024 * 1024))};
    if (file.failure == FileReadFailure::cannot_open)
        return {false, QStringLiteral("Could not open %1").arg(path)};
    // The two failures above have wordings of their own; the remaining ones share this message and
    // differ in the reason the reader gives.
    if (file.failure != FileReadFailure::none)
        return {false, QStringLiteral("Could not open %1: %2.").arg(path, QString::fromStdString(file.reason))};
    const std::string &bytes = file.bytes;

    std::vector<Material> added;
    try {
        // The new ids are counted from the library as it is now, so no material may be added
        // between this call and the insertion below, or ids could repeat.
        added = materialsFromLibraryJsonString(bytes, document.state().materials);
    } catch (const std::exception &error) {
        return {false, QStringLiteral("Could not parse %1: %2").arg(path, QString::fromUtf8(error.what()))};
    }
    std::vector<Material> &materials = document.edit().materials;
    materials.insert(materials.end(), added.begin(), added.end());
    document.notifyChanged(ProjectDocument::Materials);
    // The snapshot comes after the insertion because it compares the document's text with the last
    // recorded one to find a step. Inside an open StepGroup it records nothing, and the group's
    // end makes the step under its own name.
    document.pushSnapshotIfChanged(QStringLiteral("Load Material Library"));
    return {true, QStringLiteral("Added %1 material(s) from %2").arg(added.size()).arg(path)};
}

} // namespace tarvelo
