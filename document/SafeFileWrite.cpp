#include "document/SafeFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace tarvelo {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file's bytes on the device before it takes the target's place. Qt's commit syncs too but
// ignores a failure, and some file systems (network ones above all) report a full disk only here.
bool syncFile(int handle, QString *reason) {
    if (handle < 0)
        return true;
#if defined(Q_OS_UNIX)
    if (::fsync(handle) == 0 || errno == EINVAL || errno == EROFS)
        return true;
    *reason = systemReason(errno);
    return false;
#elif defined(Q_OS_WIN)
    if (::_commit(handle) == 0)
        return true;
    *reason = systemReason(errno);
    return false;
#else
    Q_UNUSED(reason);
    return true;
#endif
}

// The rename itself reaches the device only with its folder; without this a power cut just after
// the save can bring back the old file, or none.
bool syncFolder(const QString &folder, QString *reason) {
#ifdef Q_OS_UNIX
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return true; // a folder that cannot be opened for reading still took the file
    bool synced = true;
    // EINVAL: the file system has no sync for folders.
    if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS) {
        *reason = systemReason(errno);
        synced = false;
    }
    ::close(handle);
    return synced;
#else
    Q_UNUSED(folder);
    Q_UNUSED(reason);
    return true;
#endif
}

QString writeReason(const QSaveFile &file) {
    // A write that took no byte and set no error still did not write.
    return file.error() == QFileDevice::NoError ? QStringLiteral("the device took no more bytes") : file.errorString();
}

} // namespace

FileWriteOutcome writeFileReplacing(const QString &path, const QByteArray &bytes, FileWriteMode mode) {
    FileWriteOutcome outcome;
    const QFileInfo target(path);
    // The new file would take the place of a device or a pipe (whose name a superuser may replace),
    // and a folder cannot be written as a file.
    if (target.isDir()) {
        outcome.reason = QStringLiteral("it is a folder");
        return outcome;
    }
    if (target.exists() && !target.isFile()) {
        outcome.reason = QStringLiteral("it is not a regular file");
        return outcome;
    }
    outcome.oldFileKept = target.exists();

    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once and reports its own failure. Through
    // Qt's buffer, a write that failed for a full disk was only seen by the flush inside commit(),
    // which then put the cut-short file in place all the same.
    QIODevice::OpenMode openMode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (mode == FileWriteMode::Text)
        openMode |= QIODevice::Text;
    if (!file.open(openMode)) {
        outcome.reason = file.errorString();
        return outcome;
    }
    outcome.created = true;

    const qint64 size = bytes.size();
    qint64 written = 0;
    while (written < size) {
        const qint64 step = file.write(bytes.constData() + written, size - written);
        if (step <= 0) {
            outcome.reason = writeReason(file);
            file.cancelWriting(); // the new file is removed; the old one was never touched
            return outcome;
        }
        written += step;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        outcome.reason = writeReason(file);
        file.cancelWriting();
        return outcome;
    }
    if (!syncFile(file.handle(), &outcome.reason)) {
        file.cancelWriting();
        return outcome;
    }
    if (!file.commit()) {
        outcome.reason = file.errorString();
        return outcome;
    }

    // In place now: a failure from here on has replaced the old file.
    outcome.oldFileKept = false;
    const QString placed = QFileInfo(path).canonicalFilePath();
    if (!syncFolder(QFileInfo(placed.isEmpty() ? path : placed).absolutePath(), &outcome.reason))
        return outcome;
    outcome.written = true;
    return outcome;
}

} // namespace tarvelo
