// The one writer every save goes through: a write that fails, at its start or halfway through,
// leaves whatever stood at the path untouched and nothing beside it, and names the reason.
#include "document/SafeFileWrite.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using tarvelo::FileWriteOutcome;
using tarvelo::writeFileReplacing;

namespace {

// Writes files into a fresh temporary folder and checks three things after each write: the
// reported outcome, the content at the path, and the list of files beside it. These values say
// what stands at the path before a failing write; the test sets that up, takes a listing, writes,
// and compares with the listing. Lack of space is imitated by a limit on file size, which must be
// in force only during the write. The values travel through the data columns as int.
enum class Before { Nothing, OldFile, Folder, Pipe, NoFolder };

// A file that cannot be opened gives the same empty result as an empty file, so the existence of
// the file has to be checked separately.
QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the system's own text for an error number at run time, since its wording differs between
// platforms.
QString systemWords(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

class TestSafeFileWrite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesWholeAndReplaces_data();
    void writesWholeAndReplaces();
    void failureLeavesThePathAsItWas_data();
    void failureLeavesThePathAsItWas();
};

void TestSafeFileWrite::writesWholeAndReplaces_data() {
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<int>("mode");
    QTest::newRow("new file") << false << int(tarvelo::FileWriteMode::Binary);
    QTest::newRow("over a longer old file") << true << int(tarvelo::FileWriteMode::Binary);
    QTest::newRow("text") << true << int(tarvelo::FileWriteMode::Text);
}

void TestSafeFileWrite::writesWholeAndReplaces() {
    QFETCH(bool, oldFile);
    QFETCH(int, mode);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.txt"));
    if (oldFile) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new content of 50004 bytes, so a tail of old bytes would show if the
        // file were written over in place.
        old.write(QByteArray(70000, 'o'));
    }
    // More than one buffer of Qt's files, and an empty one.
    for (const QByteArray &bytes : {QByteArray(50000, 'n') + "\nend", QByteArray()}) {
        const FileWriteOutcome outcome = writeFileReplacing(path, bytes, tarvelo::FileWriteMode(mode));
        QVERIFY2(outcome.written, qPrintable(outcome.reason));
        QVERIFY(outcome.reason.isEmpty());
        QCOMPARE(contentsOf(path), bytes);
    }
    // Hidden files are listed too, so a leftover temporary file would show. The listing also
    // proves that the file exists after the empty write.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.txt")});
}

void TestSafeFileWrite::failureLeavesThePathAsItWas_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("room"); // bytes the device still takes; -1 all it needs
    // True where the write got as far as making a file and failed later, false where the path
    // itself ruled it out.
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("reason");
#ifdef Q_OS_UNIX
    const QString full = test_support::FileSizeLimit::reason();
    // Files smaller than Qt's buffer: the failed write hid in the buffer until the end.
    QTest::newRow("device full, new file") << int(Before::Nothing) << 10000 << 100 << true << full;
    QTest::newRow("device full, old file") << int(Before::OldFile) << 10000 << 100 << true << full;
    QTest::newRow("device full at once") << int(Before::OldFile) << 10000 << 0 << true << full;
    // 40000 bytes with room for 20000: part of the data reaches the disk before the failure,
    // unlike in the rows with smaller files.
    QTest::newRow("device full after a buffer") << int(Before::OldFile) << 40000 << 20000 << true << full;
    QTest::newRow("a pipe at the path") << int(Before::Pipe) << 10 << -1 << false << "it is not a regular file";
#endif
    QTest::newRow("a folder at the path") << int(Before::Folder) << 10 << -1 << false << "it is a folder";
    QTest::newRow("no folder") << int(Before::NoFolder) << 10 << -1 << false << systemWords(ENOENT);
}

void TestSafeFileWrite::failureLeavesThePathAsItWas() {
    QFETCH(int, before);
    QFETCH(int, size);
    QFETCH(int, room);
    QFETCH(bool, created);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("out.txt"));
    const QByteArray old = "the file that was there";
    switch (Before(before)) {
    case Before::OldFile: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        break;
    }
    case Before::Folder:
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("out.txt")));
        break;
    // Opening a pipe for writing normally waits for a reader, and there is none here, so the
    // writer has to recognise the pipe before it opens it.
    case Before::Pipe:
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        break;
    case Before::NoFolder:
        // The folder "missing" is never made, and the writer must not make it either.
        path = folder.filePath(QStringLiteral("missing/out.txt"));
        break;
    case Before::Nothing:
        break;
    }
    // Taken after the set-up and before the write, so any difference later comes from the writer.
    const QStringList beside = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QByteArray bytes(size, 'n');
    FileWriteOutcome outcome;
    {
#ifdef Q_OS_UNIX
        // Held by a pointer because rows with a room of -1 run without a limit. The block ends its
        // life right after the write, so the checks below run without it.
        std::unique_ptr<test_support::FileSizeLimit> limit;
        if (room >= 0)
            limit = std::make_unique<test_support::FileSizeLimit>(rlim_t(room));
#endif
        outcome = writeFileReplacing(path, bytes);
    }
    QVERIFY(!outcome.written);
    QCOMPARE(outcome.created, created);
    QCOMPARE(outcome.reason, reason);
    // Only a regular old file counts as kept; a folder or a pipe at the path does not.
    QCOMPARE(outcome.oldFileKept, Before(before) == Before::OldFile);
    // Nothing new beside the path, and what stood there stands.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
    switch (Before(before)) {
    case Before::OldFile:
        QCOMPARE(contentsOf(path), old);
        break;
    case Before::Folder:
        QVERIFY(QFileInfo(path).isDir());
        break;
    // The listings leave pipes out, since their filter does not ask for system entries, so the
    // pipe has to be looked for here.
    case Before::Pipe:
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
        break;
    // Nothing stood at the path before, so not even a partly written file may be left there.
    case Before::Nothing:
    case Before::NoFolder:
        QVERIFY(!QFileInfo::exists(path));
        break;
    }
}

QTEST_GUILESS_MAIN(TestSafeFileWrite)
#include "tst_safefilewrite.moc"
