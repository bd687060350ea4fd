/*
 * Turns file names into project paths, decodes UTF-8, and moves a project between a document
 * object and its file. A save serialises the document, adjusts its stored results, writes one
 * compact line of JSON, and only then updates the document's path and saved state. A load reads
 * the file under a size cap, then parses it with a depth limit and filters the results by build
 * identifier, either text to text or in place on a tree parsed earlier. File failures surface as
 * ProjectFileError, while text that fails to parse is handed on or reported as empty.
 */
#include "document/ProjectFiles.h"

#include "document/DocumentJson.h"
#include "document/DocumentSnapshot.h"
#include "document/FileNames.h"
#include "document/JsonDepth.h"
#include "document/ProjectDocument.h"
#include "document/SafeFileWrite.h"
#include "document/SavedResults.h"
#include "engine/file_read.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace tarvelo {

using json = nlohmann::json;

namespace {

// The bytes are UTF-8 whatever the system locale is, so what() of a ProjectFileError must be
// decoded as UTF-8.
std::string local8(const QString &text) {
    return text.toUtf8().toStdString();
}

[[noreturn]] void fail(const QString &reason) {
    throw ProjectFileError(local8(reason));
}

} // namespace

bool hasExtension(const QString &path, const QString &extension) {
    return path.endsWith(extension, Qt::CaseInsensitive);
}

QString projectSavePath(const QString &chosen) {
    if (hasExtension(chosen, kProjectExtension))
        return chosen;
    // Cut by length rather than by searching for the text, because the match ignores case.
    if (hasExtension(chosen, kOldProjectExtension))
        return chosen.left(chosen.size() - kOldProjectExtension.size()) + kProjectExtension;
    return chosen + kProjectExtension;
}

QString suggestedProjectPath(const QString &projectPath, const QString &folder) {
    if (projectPath.isEmpty())
        return QDir(folder).filePath(QStringLiteral("untitled") + kProjectExtension);
    // Unlike projectSavePath, an old extension is kept here: slope.ssproj is offered as
    // slope.ssproj.tvlp.
    return hasExtension(projectPath, kProjectExtension) ? projectPath : projectPath + kProjectExtension;
}

std::u16string utf8ToUtf16(const std::string &utf8) {
    constexpr char16_t replacement = 0xFFFD;
    std::u16string out;
    // Enough for any input: one to three bytes give at most one unit, four bytes give two, and
    // each replacement uses up at least one byte.
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            out.push_back(char16_t(lead));
            ++at;
            continue;
        }
        int following = 0;
        char32_t code = 0;
        if ((lead & 0xE0) == 0xC0) {
            following = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            following = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            following = 3;
            code = lead & 0x07;
        } else {
            // A continuation byte with no lead (0x80 to 0xBF) or a byte from 0xF8 up: replaced
            // singly, and decoding resumes at the next byte.
            out.push_back(replacement);
            ++at;
            continue;
        }
        bool broken = false;
        for (int k = 1; k <= following; ++k) {
            // Tested before the byte is read, so a cut-off sequence never indexes past the end.
            if (at + std::size_t(k) >= utf8.size()) {
                out.push_back(replacement);
                return out;
            }
            const unsigned char next = static_cast<unsigned char>(utf8[at + std::size_t(k)]);
            if ((next & 0xC0) != 0x80) {
                broken = true;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        if (broken) {
            out.push_back(replacement);
            // Only the lead is skipped, so the byte that broke the sequence is decoded afresh: E2
            // 41 gives U+FFFD and then A.
            ++at;
            continue;
        }
        at += std::size_t(following) + 1;
        // Surrogates and values past U+10FFFF are not characters. Two-byte forms reach only 0x7FF,
        // so they need no test.
        if (following >= 2 && ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) {
            out.push_back(replacement);
        } else if (code > 0xFFFF) {
            // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step:
            // U+1F600 gives 0x7D + 0xD7C0 = D83D, then 0x200 + 0xDC00 = DE00.
            out.push_back(char16_t((code >> 10) + 0xD7C0));
            out.push_back(char16_t((code & 0x3FF) + 0xDC00));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string readWholeFile(const QString &path, qint64 maxBytes) {
    using slope_stability::FileReadFailure;
    // A negative limit becomes 0; cast directly to unsigned it would be a huge one.
    slope_stability::WholeFile file = slope_stability::read_regular_file(QFile::encodeName(path).toStdString(),
                                                                         std::uint64_t(std::max<qint64>(maxBytes, 0)));
    switch (file.failure) {
    case FileReadFailure::none:
        return std::move(file.bytes);
    case FileReadFailure::cannot_open:
        fail(QStringLiteral("could not open file for reading: ") + path);
    case FileReadFailure::too_large:
        fail(QStringLiteral("the file is larger than %1 MB, more than any Tarvelo project holds, so it was not "
                            "read: %2")
                 .arg(maxBytes / (1024 * 1024))
                 .arg(path));
    default:
        // Both texts go into one arg call, so a path that itself contains %2 is not filled in with
        // the reason.
        fail(QStringLiteral("could not read file: %1 (%2)").arg(path, QString::fromStdString(file.reason)));
    }
}

void writeWholeFile(const QString &path, const std::string &bytes) {
    const FileWriteOutcome outcome = writeFileReplacing(path, QByteArray::fromStdString(bytes));
    if (outcome.written)
        return;
    // Tested from the earliest failure on; the last message makes no promise about the old file.
    if (!outcome.created)
        fail(QStringLiteral("could not open file for writing: %1 (%2)").arg(path, outcome.reason));
    if (outcome.oldFileKept)
        fail(QStringLiteral("could not write file: %1 (%2); the file that was there is unchanged")
                 .arg(path, outcome.reason));
    fail(QStringLiteral("could not write file: %1 (%2)").arg(path, outcome.reason));
}

void writeProjectToPath(ProjectDocument &document, const QString &path, bool keepResults) {
    // Set only for the duration of the save: the catch block and the success path both clear it.
    document.setDocumentFilePath(path);
    json parsed;
    try {
        parsed = json::parse(document.documentToJsonString(true));
        savedResultsForFile(parsed, keepResults);
        // The strict handler throws on invalid UTF-8, and dump runs before writeWholeFile is
        // entered, so such a document fails with the target untouched.
        writeWholeFile(path, parsed.dump(-1, ' ', false, json::error_handler_t::strict));
    } catch (...) {
        document.setDocumentFilePath(QString());
        throw;
    }
    document.setDocumentFilePath(QString());
    document.setProjectPath(path);
    // Cut from the tree the file was written from, not from the file's text read back.
    std::string key = savedContentKeyOf(std::move(parsed));
    // The key of a project is about as long as its file. Where the last recorded state is what was saved (as in
    // the window) the saved key is that state's own; otherwise only a digest of it is kept.
    if (document.lastSnapshotHasKey(key)) {
        document.markUnmodified();
        return;
    }
    // The new key goes in before the refresh, so that the modified flag is judged against this
    // save and not the previous one.
    document.setSavedKey(SavedKey{savedKeyDigest(key), nullptr, true, keyPrintOf(key)});
    document.refreshModified();
}

std::string readProjectFile(const QString &path) {
    return readWholeFile(path, kMaxProjectFileBytes);
}

std::string savedResultsFromFileText(const std::string &text, bool keepResults) {
    try {
        // A crafted nest would exhaust the stack when written out again; the reader refuses it.
        json parsed = json_depth::parseLimited(text);
        savedResultsFromFile(parsed, keepResults, kBuildId);
        return parsed.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const std::exception &) {
        // Not JSON, or too deep: the project reader gives the reason.
        return text;
    }
}

std::optional<json> documentForChecks(const std::string &text) {
    try {
        return json_depth::parseLimited(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void savedResultsFromFileDocument(json &document, bool keepResults) {
    savedResultsFromFile(document, keepResults, kBuildId);
}

std::string projectTextFromFile(const QString &path, bool keepResults) {
    // The read happens outside the try block of savedResultsFromFileText, so a file error reaches
    // the caller while a parse error comes back as the raw text.
    return savedResultsFromFileText(readProjectFile(path), keepResults);
}

} // namespace tarvelo
