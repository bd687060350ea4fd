#pragma once
// Every file the program saves is written through here. The bytes go to a new file beside the
// target; each write, the flush and the sync to the device are checked, and only then does the new
// file take the target's place. A full disk, a lost device or a refused folder so leave the old file
// as it was, and the caller learns why in the system's words.
#include <QByteArray>
#include <QString>

namespace tarvelo {

struct FileWriteOutcome {
    bool written = false;
    // False when no new file could be made beside the target (a missing or read-only folder, a
    // target that is a folder or a device): nothing was written at all.
    bool created = false;
    // A file stood at the target and is still there, untouched: the write failed before the new
    // file took its place.
    bool oldFileKept = false;
    // The system's words for what went wrong ("No space left on device"); empty when written.
    QString reason;
};

// Text: line ends in the platform's way.
enum class FileWriteMode { Binary, Text };

FileWriteOutcome writeFileReplacing(const QString &path, const QByteArray &bytes,
                                    FileWriteMode mode = FileWriteMode::Binary);

} // namespace tarvelo
