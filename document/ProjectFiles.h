#pragma once
// Project files: a .tvlp file holds the document JSON of all cases on one line. Files are read
// whole, with a size cap, and written whole beside the target and then put in its place, so that
// a failed save never loses the file that was there.
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace tarvelo {

class ProjectDocument;

// Far beyond any project (a large one with many cases and their results is a few MB); a file
// larger than this is not one.
inline constexpr qint64 kMaxProjectFileBytes = qint64(64) * 1024 * 1024;

// A file that could not be read or written; what() is the reason the user reads.
class ProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether path ends with extension (kProjectExtension, kOldProjectExtension of
// document/FileNames.h), in any letter case.
bool hasExtension(const QString &path, const QString &extension);
// The file Save As writes for a chosen name: a .tvlp name as it is, an old project name with
// .tvlp in place of .ssproj, any other with .tvlp added.
QString projectSavePath(const QString &chosen);
// What Save As offers: the project's own file (with .tvlp added when it ends otherwise), or
// untitled.tvlp in folder for an untitled project.
QString suggestedProjectPath(const QString &projectPath, const QString &folder);

// UTF-8 bytes as UTF-16, so that a name of any characters reaches the system's wide file names.
// Malformed input gives U+FFFD in place of each bad sequence (over-long forms are not refused);
// input that ends inside a sequence ends with one U+FFFD.
std::u16string utf8ToUtf16(const std::string &utf8);

// The whole file; refused with a reason when it cannot be opened or read, or is larger than maxBytes.
std::string readWholeFile(const QString &path, qint64 maxBytes);
// Writes the bytes in place of path (writeFileReplacing). Any failure throws ProjectFileError
// with the reason, and leaves path as it was unless the new file was already in place.
void writeWholeFile(const QString &path, const std::string &bytes);

// Saves the document to path, carrying the stored results when keepResults is set. Only once the
// file is in place do the project's path, its saved key and the modified flag change; a failure
// throws (ProjectFileError or the document's own) and changes none of them.
void writeProjectToPath(ProjectDocument &document, const QString &path, bool keepResults);

// A project file's text, read whole with the size cap of a project.
std::string readProjectFile(const QString &path);
// The document text as read from a file, its stored results taken back only when keepResults is
// set and they carry this build's identifier. A text that is no JSON is returned as it is, for
// the reader to refuse.
std::string savedResultsFromFileText(const std::string &text, bool keepResults);
// A file's text parsed for the checks an open makes before it loads, so that they share one
// parse; none for a text that is no JSON or nests too deeply (the reader then says why).
std::optional<nlohmann::json> documentForChecks(const std::string &text);
// savedResultsFromFileText on a document parsed by documentForChecks (and changed by the checks),
// in place: ProjectDocument::loadDocumentFromJson then reads it without writing and parsing it again.
void savedResultsFromFileDocument(nlohmann::json &document, bool keepResults);
// Both: the document text to load from a project file. Throws ProjectFileError when the file
// cannot be read.
std::string projectTextFromFile(const QString &path, bool keepResults);

} // namespace tarvelo
