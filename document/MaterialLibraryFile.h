#pragma once
// The material library as a file of its own (.tvlib; libraries of the older .sslib extension are
// read too), so that materials can be carried from one project to another.
#include "document/ProjectState.h"

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace tarvelo {

class ProjectDocument;

// Larger than any library of hand-made materials by far; a file past it is not read at all.
constexpr qint64 kMaxLibraryFileBytes = 16 * 1024 * 1024;

// The text of a library file: {"materials": [...]} with one object per material in order, keys
// sorted, indented by two spaces, no line end after the last brace.
std::string materialLibraryToJsonString(const std::vector<Material> &materials);

// The materials of a library text in file order, numbered on after the largest id of existing
// (from 1 when it has none above 0): the ids in the file are never used. Throws the JSON
// library's exception, whose what() names the fault, when the text is not JSON, has no
// "materials", or an entry is not an object or lacks or mistypes a member; nothing is returned
// then, so a load takes every entry or none.
std::vector<Material> materialsFromLibraryJsonString(const std::string &text, const std::vector<Material> &existing);

// The path a library chosen for saving is written to: kept when it ends in .tvlib (in any letter
// case), .sslib replaced by .tvlib, else .tvlib added.
QString libraryPathForSaving(const QString &chosen);

// What a library command leaves on the status line: done when ok, else an error.
struct LibraryFileStatus {
    bool ok = false;
    QString message;
};

// Writes the library to path whole (writeFileReplacing); a failure leaves the old file as it was
// and its message names the reason.
LibraryFileStatus saveMaterialLibrary(const std::vector<Material> &materials, const QString &path);

// Appends every material of the library file at path to the document's library as the one undo
// step "Load Material Library", or none when the file cannot be read or any entry is faulty.
// The materials are not given to any region.
LibraryFileStatus loadMaterialLibrary(ProjectDocument &document, const QString &path);

} // namespace tarvelo
