// The window's library commands: the file asked for, the name it is written under, the question
// before a file is replaced, and what the status line says.
#include "WindowTestCase.h"

#include "document/MaterialLibraryFile.h"
#include "inputs/MaterialsPage.h"
#include "tests/support/file_size_limit.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

// Runs answer on the modal dialog of the given type once it is shown by the next command.
template <typename Dialog> void whenShown(std::function<void(Dialog *)> answer) {
    // The zero timer fires in the event loop that the modal dialog runs for itself. Call this
    // before the command is triggered, because the trigger does not return until the dialog has
    // closed.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
    });
}

void chooseFile(const QString &path) {
    whenShown<QFileDialog>([path](QFileDialog *dialog) {
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class; being virtual, it still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
    });
}

// The file dialog answers with path, then the replace question with button.
void chooseFileThenAnswer(const QString &path, QMessageBox::StandardButton button) {
    whenShown<QFileDialog>([path, button](QFileDialog *dialog) {
        // Queued from inside the first answer so that the question box is the active dialog when
        // it runs. Queued side by side with the first, it could fire while the file dialog was
        // still open.
        whenShown<QMessageBox>([button](QMessageBox *box) {
            QCOMPARE(box->objectName(), QStringLiteral("replaceFileBox"));
            // The expected text holds a fixed name, so this helper only suits paths that end in
            // soils.tvlib.
            QCOMPARE(box->text(), QStringLiteral("\"soils.tvlib\" already exists. Replace it?"));
            // The cast gives both sides the same pointer type, as QCOMPARE requires. No has to be
            // the default, so that a stray Enter keeps the existing file.
            QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::No));
            box->button(button)->click();
        });
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

// Gives an empty array both for an empty file and for one that cannot be opened, so callers
// compare with content that is not empty.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMaterialLibrary : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void savedUnderTheLibraryNameAfterAsking();
    void loadAddsTheFilesMaterials();
    void fullDiskSaveSaysWhyAndKeepsTheOldFile();
};

void TestMaterialLibrary::savedUnderTheLibraryNameAfterAsking() {
    QTemporaryDir folder;
    window_->document()->edit().materials = {{3, QStringLiteral("Clay"), 18, 10, 25, true, {}}};
    const QString written = folder.filePath(QStringLiteral("soils.tvlib"));

    // A name of the older extension is written as a .tvlib, in a folder remembered for libraries.
    chooseFile(folder.filePath(QStringLiteral("soils.sslib")));
    window_->parts().materialsPage->saveLibraryAction()->trigger();
    // The file must match, byte for byte, what the serializer gives for the materials now in the
    // document.
    QCOMPARE(contentOf(written),
             QByteArray::fromStdString(tarvelo::materialLibraryToJsonString(window_->document()->state().materials)));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("soils.sslib"))));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Material library saved to ") + written);
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #060;"));
    QCOMPARE(QSettings().value(QStringLiteral("recentFolders/library")).toString(), QDir(folder.path()).absolutePath());
    // Neither the direct edit() above nor the save puts a step on the undo stack.
    QCOMPARE(window_->undoStack()->count(), 0);

    // Over an existing file only when the user says so.
    window_->document()->edit().materials.clear();
    // Cleared so that the message of the first save cannot be mistaken for one from the refused
    // save.
    window_->statusLine()->clear();
    chooseFileThenAnswer(written, QMessageBox::No);
    window_->parts().materialsPage->saveLibraryAction()->trigger();
    // The document has no materials by now, so finding Clay shows that the old content was left
    // alone.
    QVERIFY(contentOf(written).contains("Clay"));
    QCOMPARE(window_->statusLine()->text(), QString());
    chooseFileThenAnswer(written, QMessageBox::Yes);
    window_->parts().materialsPage->saveLibraryAction()->trigger();
    // An empty library is still written as a complete JSON object with an empty list, and that
    // replaces the Clay entry.
    QCOMPARE(contentOf(written), QByteArray("{\n  \"materials\": []\n}"));
}

void TestMaterialLibrary::loadAddsTheFilesMaterials() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("soils.tvlib"));
    // Written straight to disk, not through the window, so the document is still without this
    // material when the load begins.
    QVERIFY(tarvelo::saveMaterialLibrary({{1, QStringLiteral("Sand"), 19, 0, 33, false, {}}}, path).ok);
    const int stepsBefore = window_->undoStack()->count();

    chooseFile(path);
    window_->parts().materialsPage->loadLibraryAction()->trigger();
    QCOMPARE(window_->document()->state().materials.size(), std::size_t(1));
    QCOMPARE(window_->document()->state().materials[0].name, QStringLiteral("Sand"));
    // The load is one undo step, compared with the count taken before it.
    QCOMPARE(window_->undoStack()->count(), stepsBefore + 1);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Load Material Library"));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Added 1 material(s) from ") + path);

    QFile broken(folder.filePath(QStringLiteral("broken.sslib")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Well-formed JSON, but the material has only a name. The load is refused as a parse failure
    // and adds nothing, so the count stays at 1 from the load before.
    broken.write("{\"materials\": [{\"name\": \"x\"}]}");
    broken.close();
    chooseFile(broken.fileName());
    window_->parts().materialsPage->loadLibraryAction()->trigger();
    QCOMPARE(window_->document()->state().materials.size(), std::size_t(1));
    QVERIFY(window_->statusLine()->text().startsWith(QStringLiteral("Could not parse ") + broken.fileName()));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
}

void TestMaterialLibrary::fullDiskSaveSaysWhyAndKeepsTheOldFile() {
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("soils.tvlib"));
    window_->document()->edit().materials = {{1, QStringLiteral("Clay"), 18, 10, 25, true, {}},
                                             {2, QStringLiteral("Sand"), 19, 0, 33, false, {}}};
    // Puts the two-material library on disk first, so the failing save has an earlier file to
    // lose.
    QVERIFY(tarvelo::saveMaterialLibrary(window_->document()->state().materials, path).ok);
    const QByteArray old = contentOf(path);
    // The third material makes the new content longer than the old. With the limit at half the old
    // size, say 150 bytes for a file of 300, the write is sure to be cut short.
    window_->document()->edit().materials.push_back({3, QStringLiteral("Gravel"), 20, 0, 38, true, {}});

    // Save library... on a device that fills up halfway through the file.
    chooseFileThenAnswer(path, QMessageBox::Yes);
    {
        // The inner block confines the limit to this one save; it is gone before the checks read
        // the file back. The answers queued above run inside the trigger, so they fall under it
        // too.
        const test_support::FileSizeLimit limit(rlim_t(old.size() / 2));
        window_->findChild<QAction *>(QStringLiteral("saveMaterialLibrary"))->trigger();
    }
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Could not write to %1: %2").arg(path, test_support::FileSizeLimit::reason()));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
    QCOMPARE(contentOf(path), old);
    // Hidden files are listed as well, so a partly written temporary file left in the folder would
    // fail the test.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("soils.tvlib")});
#else
    QSKIP("The file size limit that stands for a full device is a POSIX one.");
#endif
}

QTEST_MAIN(TestMaterialLibrary)
#include "moc_WindowTestCase.cpp"
#include "tst_materiallibrary.moc"
