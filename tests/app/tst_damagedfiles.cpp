// Damaged and misleading files reached as the user reaches them, through the menus and the file
// dialog: a file a crash left as zeros, in whole or at its end, is called damaged by every reader of
// text; a .gsz cut short says so; a picture larger than its header says is refused. Nothing of the
// window changes.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "document/ProjectDocument.h"
#include "gsz/GszExport.h"
#include "import/BackgroundDrawing.h"
#include "import/BackgroundImageDialog.h"
#include "inputs/MaterialsPage.h"
#include "tests/import/PictureBytes.h"
#include "widgets/StatusLine.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <map>
#include <memory>

namespace {

// Answers the next file dialog with path, then notes and closes every message box until stopped.
class Answers {
public:
    // Make the object just before the command that opens the dialogs. Its timer runs inside their
    // modal event loops, so it can answer while the command has not yet returned. It stops polling
    // when it goes out of scope.
    explicit Answers(const QString &path) {
        QObject::connect(&poll_, &QTimer::timeout, [this, path] {
            // Null while nothing modal is open; both casts below then give null and the tick does
            // nothing.
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                // Typed as a whole path: selecting it would wait for the dialog's view of the folder.
                if (auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    edit->setText(path);
                else
                    files->selectFile(path);
                // QFileDialog's own accept() is protected, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(files, "accept");
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                names << box->objectName();
                // Noted before the box is closed, one entry for each box in the order they appear.
                texts << box->text();
                // A question about unsaved changes is answered with Discard, so that the command
                // goes on to the file; a box without that button is simply accepted.
                if (QAbstractButton *discard = box->button(QMessageBox::Discard))
                    discard->click();
                else
                    box->accept();
            }
        });
        poll_.start(10);
    }
    QStringList names;
    QStringList texts;

private:
    QTimer poll_;
};

// Begins with a comma because it is joined straight onto the count or description of the zero
// bytes.
const QString kCrash = QStringLiteral(", as a crash or a full disk leaves a file that was being written");

} // namespace

class TestDamagedFiles : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    // Each data row writes its file into this folder, so nothing can be tested without it.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void damagedFilesAreCalledDamaged_data();
    void damagedFilesAreCalledDamaged();

private:
    QTemporaryDir dir_;
};

// Each row fills just one of the last two columns: box when the command answers with a message
// box, status when it writes to the status line. The test picks its checks by whether box is
// empty.
void TestDamagedFiles::damagedFilesAreCalledDamaged_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("box");    // the message box's text; %1 the path
    QTest::addColumn<QString>("status"); // or the status line's, when no box shows
    const QByteArray zeros(4096, '\0');
    // Starts at the verb, so that each row can put its own subject before it, such as "The project
    // file" or "The drawing file".
    const QString allZeros = QStringLiteral("is damaged: it holds nothing but zero bytes (4096 of them)") + kCrash;

    QTest::newRow("File > Open, a project of zeros") << "open"
                                                     << "zeros.tvlp" << zeros
                                                     << "Could not open project:\n%1\n\nThe project file " + allZeros +
                                                            ". Open a copy saved before the damage, if there is one."
                                                     << QString();
    // The text before the zeros is 48 characters long, so the first zero is byte 49 counted from
    // one, the number the message must give.
    QTest::newRow("File > Open, a project with a zero tail")
        << "open"
        << "tail.tvlp" << QByteArray(R"({"format":"slope_stability_project","version":2,)") + zeros
        << "Could not open project:\n%1\n\nThe project file is damaged: its last 4096 bytes, from byte 49 on, are "
           "zero bytes where its text should be" +
               kCrash + ". Open a copy saved before the damage, if there is one."
        << QString();

    // A whole archive is built first and only its first half is written. A ZIP file keeps its
    // end-of-central-directory record at the end, so the cut takes that record away.
    const std::string archive = tarvelo::gszExportArchive("m.xml", "<GSIData Version=\"8.15\"/>");
    QTest::newRow("File > Import GeoStudio, an archive cut short")
        << "gsz"
        << "cut.gsz" << QByteArray::fromStdString(archive.substr(0, archive.size() / 2))
        << QStringLiteral("Could not read this file:\ngsz: the file is damaged or cut short, or is no GeoStudio file: "
                          "the end of its list of contents is missing (no ZIP end-of-central-directory record)")
        << QString();

    QTest::newRow("File > Import Tarvelo 2.0, a file of zeros")
        << "tvd"
        << "zeros.tvd" << zeros
        << "Could not read this file:\nThe file " + allZeros +
               ". Save it again from Tarvelo 2.0, or import a copy saved before the damage."
        << QString();
    QTest::newRow("File > Import DXF, a file of zeros")
        << "dxf"
        << "zeros.dxf" << zeros
        << "The drawing file " + allZeros +
               ", so the drawing is not used. Save it again from the CAD program and import that."
        << QString();
    // The one row with an empty box text: a library that cannot be read is reported in the status
    // line.
    QTest::newRow("Load library, a file of zeros")
        << "library"
        << "zeros.tvlib" << zeros << QString() << "Could not parse %1: The material library " + allZeros + ".";

    // The message speaks of a header of 1 x 1 pixels, while 12000 x 12000 is 144 million pixels,
    // well over the 80 million allowed. The refusal therefore cannot rest on the header's size
    // alone.
    QTest::newRow("Background image, a GIF larger than its header says")
        << "background"
        << "screen.gif" << picture_bytes::gif(12000, 12000, 1, 1)
        << QStringLiteral("Cannot read %1: it holds a larger picture than its header says (1 x 1 pixels): decoding it "
                          "would take more memory than the 80 million pixels a background drawing may have. Save it "
                          "at a lower resolution and open that.")
        << QString();
}

void TestDamagedFiles::damagedFilesAreCalledDamaged() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, box);
    QFETCH(QString, status);
    const QString path = dir_.filePath(name);
    {
        // The inner block closes the file at its end, so all bytes are on disk before the window
        // opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // The document's text and the number of undo steps are both kept, since a change could show in
    // one and not in the other.
    const std::string before = window_->document()->documentToJsonString(true);
    const int steps = window_->undoStack()->count();

    // Keyed by the data's command column; at() throws on a key that is not listed here, so a new
    // command needs an entry.
    const std::map<QString, std::function<void()>> commands{
        {"open", [this] { window_->findChild<QAction *>(QStringLiteral("openProjectAction"))->trigger(); }},
        {"gsz", [this] { window_->findChild<QAction *>(QStringLiteral("importGszAction"))->trigger(); }},
        {"tvd", [this] { window_->findChild<QAction *>(QStringLiteral("importTvdAction"))->trigger(); }},
        {"dxf", [this] { window_->findChild<QAction *>(QStringLiteral("importDxfAction"))->trigger(); }},
        {"library", [this] { window_->parts().materialsPage->loadLibraryAction()->trigger(); }},
        {"background",
         [this] {
             // The dialog has to be opened first; its signal is then sent by hand in place of a
             // click on its open button.
             window_->parts().backgroundDrawing->onBackgroundImage();
             Q_EMIT window_->parts().backgroundDrawing->backgroundDialog()->openRequested();
         }},
    };
    Answers answers(path);
    // The file dialog and the message boxes run inside this call, so answers is complete when it
    // returns.
    commands.at(command)();

    if (box.isEmpty()) {
        // A box that was not expected fails here with its words printed.
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('\n')));
        QCOMPARE(window_->statusLine()->text(), status.arg(path));
        // The style is compared as well, so the right words in another colour would not pass.
        QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
    } else {
        // Comparing whole lists also demands that exactly one box came up. The path is filled in
        // only where the text has a place for it, because arg() warns when there is none.
        QCOMPARE(answers.texts, QStringList{box.contains(QLatin1String("%1")) ? box.arg(path) : box});
    }
    QCOMPARE(window_->document()->documentToJsonString(true), before);
    QCOMPARE(window_->undoStack()->count(), steps);
}

QTEST_MAIN(TestDamagedFiles)
#include "moc_WindowTestCase.cpp"
#include "tst_damagedfiles.moc"
