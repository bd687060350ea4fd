// The window's file commands as a user meets them: every file dialog takes a large folder in without
// the window thread asking the file system about the files it lists; a command remembers its folder
// only once it has taken the file (opened, imported or written it); the notes of a file that was taken
// come up over the window.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"
#include "document/MaterialLibraryFile.h"
#include "gsz/GszExport.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "tests/support/cpu_time.h"
#include "tests/support/file_queries.h"
#include "tests/support/file_size_limit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The file commands, each with the dialog it opens and the key its folder is remembered under.
enum CommandId {
    OpenProject,
    SaveProjectAs,
    LoadLibrary,
    SaveLibrary,
    ExportPicture,
    ExportReport,
    ExportGsz,
    ImportGsz,
    ImportTvd,
    ImportDxf,
    SplitByDxfLine,
    SplitDialogOpenFile,
    BackgroundDrawing,
    ModelDescription,
};

struct Command {
    CommandId id;
    const char *name;
    const char *folderKey;
    // A command that writes its file is refused by a full device; one that reads it, by the file's contents.
    bool writes;
    const char *fileName; // the file chosen in the dialog
};

const Command kCommands[] = {
    {OpenProject, "open project", "recentFolders/project", false, "hostname"},
    {SaveProjectAs, "save project as", "recentFolders/project", true, "slope.tvlp"},
    {LoadLibrary, "load material library", "recentFolders/library", false, "soils.tvlib"},
    {SaveLibrary, "save material library", "recentFolders/library", true, "soils.tvlib"},
    {ExportPicture, "export picture", "exportPicture/folder", true, "section.png"},
    {ExportReport, "export report", "recentFolders/report", true, "report.pdf"},
    {ExportGsz, "export gsz", "recentFolders/gsz-export", true, "slope.gsz"},
    {ImportGsz, "import gsz", "recentFolders/gsz-import", false, "model.gsz"},
    {ImportTvd, "import tvd", "recentFolders/tvd", false, "bank.tvd"},
    {ImportDxf, "import dxf", "recentFolders/dxf", false, "drawing.dxf"},
    {SplitByDxfLine, "split by dxf line", "recentFolders/dxf", false, "line.dxf"},
    {SplitDialogOpenFile, "split dialog's open file", "recentFolders/dxf", false, "line.dxf"},
    {BackgroundDrawing, "background drawing", "recentFolders/background", false, "scan.png"},
    {ModelDescription, "model description", "recentFolders/tmd", false, "bank.tmd.json"},
};

QString dataFile(const QString &relative) {
    return QStringLiteral(TARVELO_TEST_DATA "/") + relative;
}

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QAction *actionWithText(QWidget *window, const QString &text) {
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the modal dialogs of a command as they come up: each file dialog with the next of the
// given answers (cancelled when none is left), a save question with "Don't Save", any other box with
// its one button, and the dialogs that stand before or after a file dialog as a user who goes on.
// A dialog left open is closed after a while, so that a fault ends the test instead of hanging it.
class Modals {
public:
    using FileAnswer = std::function<void(QFileDialog *)>;

    Modals() {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(10);
    }

    std::deque<FileAnswer> files;
    bool openFileInSplitDialog = false;
    QStringList boxes;              // object names of the message boxes seen
    std::function<void()> boxShown; // called as a message box comes up
    std::function<void()> fileDialogGone;

private:
    void answer() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == last_) {
            if (modal && ++stillOpen_ > 1500) {
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            }
            return;
        }
        last_ = modal;
        stillOpen_ = 0;
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (fileDialogGone)
                QObject::connect(dialog, &QObject::destroyed, fileDialogGone);
            if (files.empty()) {
                dialog->reject();
                return;
            }
            const FileAnswer next = files.front();
            files.pop_front();
            next(dialog);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->objectName();
            if (boxShown)
                boxShown();
            if (QAbstractButton *discard = box->button(QMessageBox::Discard))
                discard->click();
            else if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        } else if (modal->objectName() == QLatin1String("tmdDialog")) {
            // Open file..., then leave with what it read.
            QPointer<QWidget> dialog = modal;
            QTimer::singleShot(0, modal, [dialog] {
                dialog->findChild<QPushButton *>(QStringLiteral("tmdOpen"))->click();
                if (dialog)
                    qobject_cast<QDialog *>(dialog)->reject();
            });
        } else if (modal->objectName() == QLatin1String("splitDxfDialog")) {
            QPointer<QWidget> dialog = modal;
            const bool openAgain = openFileInSplitDialog;
            QTimer::singleShot(0, modal, [dialog, openAgain] {
                if (openAgain)
                    dialog->findChild<QPushButton *>(QStringLiteral("dxfSplitOpen"))->click();
                if (dialog)
                    qobject_cast<QDialog *>(dialog)->reject();
            });
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            // The picture's size, the report's contents, the DXF import's options: taken as offered.
            dialog->accept();
        }
    }

    QTimer poll_;
    QPointer<QWidget> last_;
    int stillOpen_ = 0;
};

// Chooses path in a file dialog, typed as a whole path as a user may.
Modals::FileAnswer choose(const QString &path) {
    return [path](QFileDialog *dialog) {
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            view->clearSelection();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

// Notes the folder a file dialog offers, and cancels it.
Modals::FileAnswer offered(QString *folder) {
    return [folder](QFileDialog *dialog) {
        *folder = dialog->directory().absolutePath();
        dialog->reject();
    };
}

// The name patterns of a dialog's chosen filter: "*.tvlp" of "Tarvelo project (*.tvlp)".
QStringList patternsOf(const QString &filter) {
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = inParentheses.match(filter);
    return (match.hasMatch() ? match.captured(1) : filter).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Lets events run until done, or until the process has spent a minute of CPU time at it: the CPU
// time a listing needs does not grow on a loaded machine as the clock does, and a wait that stalls
// without working is ended by the test command's own timeout.
void waitWhileWorking(const std::function<bool()> &done) {
    const test_support::CpuDuration start = test_support::processCpuTime();
    while (!done() && test_support::processCpuTime() - start < std::chrono::minutes(1))
        QTest::qWait(5);
}

} // namespace

class TestFileCommands : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyFileDialogTakesALargeFolderInOffTheWindowThread_data();
    void everyFileDialogTakesALargeFolderInOffTheWindowThread();
    void aFolderIsRememberedOnceTheFileWasTaken_data();
    void aFolderIsRememberedOnceTheFileWasTaken();
    void notesOfATakenFileComeOverTheWindow_data();
    void notesOfATakenFileComeOverTheWindow();

private:
    // A section to write: the export commands refuse an empty one. It is not saved, so that every
    // dialog opens in the folder remembered for its kind.
    void prepareSection();
    // Starts the command as a user does; its dialogs are answered by modals.
    void run(const Command &command, Modals &modals, const QString &firstDxf);
    // A file of the command's kind that the command takes, or one it refuses for its contents.
    QString readableFile(const Command &command, const QString &folder, bool taken);
    // A drawing with lines to split with, for the split command's own dialog.
    QString splitDrawing(const QString &folder) {
        const QString path = folder + QStringLiteral("/first.dxf");
        return writeFile(path, contentsOf(dataFile(QStringLiteral("import/split_layers.dxf")))) ? path : QString();
    }

    QTemporaryDir folder_;
    QString largeFolder_;
    QStringList largeFolderFiles_;
};

void TestFileCommands::initTestCase() {
    WindowTestCase::initTestCase();
    QVERIFY(folder_.isValid());
    // Enough files that a per-file question on the window thread cannot pass unseen, of the kinds
    // of every dialog's filter so that each lists some.
    largeFolder_ = folder_.filePath(QStringLiteral("large"));
    QVERIFY(QDir().mkpath(largeFolder_));
    const char *const suffixes[] = {"tvlp", "tvlib", "gsz", "tvd", "dxf", "png", "pdf", "tmd.json", "txt"};
    for (int i = 0; i < 3000; ++i) {
        const QString name = QStringLiteral("slope-%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(suffixes[i % 9]);
        QVERIFY(writeFile(largeFolder_ + QLatin1Char('/') + name, QByteArray()));
        largeFolderFiles_ << name;
    }
    // The split command's own dialog takes a drawing of the large folder, which stays its folder.
    QVERIFY(!splitDrawing(largeFolder_).isEmpty());
    largeFolderFiles_ << QStringLiteral("first.dxf");
}

void TestFileCommands::prepareSection() {
    window_->parts().geometryPage->onAddPoint();
    window_->parts().geometryPage->onAddPoint();
}

void TestFileCommands::run(const Command &command, Modals &modals, const QString &firstDxf) {
    const auto trigger = [this](const QString &name) {
        QAction *action = window_->findChild<QAction *>(name);
        QVERIFY2(action, qPrintable(name));
        action->trigger();
    };
    switch (command.id) {
    case OpenProject:
        return trigger(QStringLiteral("openProjectAction"));
    case SaveProjectAs:
        return trigger(QStringLiteral("saveProjectAsAction"));
    case LoadLibrary:
        return window_->parts().materialsPage->loadLibraryAction()->trigger();
    case SaveLibrary:
        return window_->parts().materialsPage->saveLibraryAction()->trigger();
    case ExportPicture:
        return trigger(QStringLiteral("exportPictureAction"));
    case ExportReport: {
        QAction *action = actionWithText(window_.get(), QStringLiteral("&Print / export report (PDF)..."));
        QVERIFY(action);
        return action->trigger();
    }
    case ExportGsz:
        return trigger(QStringLiteral("exportGszAction"));
    case ImportGsz:
        return trigger(QStringLiteral("importGszAction"));
    case ImportTvd:
        return trigger(QStringLiteral("importTvdAction"));
    case ImportDxf:
        return trigger(QStringLiteral("importDxfAction"));
    case SplitByDxfLine:
        return trigger(QStringLiteral("splitDxfAction"));
    case SplitDialogOpenFile:
        // The command's own dialog takes a drawing first; the split dialog's Open file... is the one looked at.
        modals.files.push_front(choose(firstDxf));
        modals.openFileInSplitDialog = true;
        return trigger(QStringLiteral("splitDxfAction"));
    case BackgroundDrawing: {
        trigger(QStringLiteral("backgroundImageAction"));
        QDialog *tool = window_->findChild<QDialog *>(QStringLiteral("backgroundImageDialog"));
        QVERIFY(tool);
        for (QPushButton *button : tool->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Open..."))
                return button->click();
        }
        QFAIL("the background tool has no Open...");
    }
    case ModelDescription:
        return trigger(QStringLiteral("newFromAiAction"));
    }
}

QString TestFileCommands::readableFile(const Command &command, const QString &folder, bool taken) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(command.fileName);
    // Refused for what it holds: a line of text where a project, a library, an archive, a drawing, a
    // picture is looked for; a model description too large to be one.
    QByteArray bytes = "vm\n";
    if (command.id == ModelDescription && !taken) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(2) * 1024 * 1024))
            return QString();
        return path;
    }
    if (taken) {
        switch (command.id) {
        case OpenProject:
            bytes = contentsOf(dataFile(QStringLiteral("document/gamma-w-62.tvlp")));
            break;
        case LoadLibrary:
            bytes = QByteArray::fromStdString(tarvelo::materialLibraryToJsonString(
                {{3, QStringLiteral("Clay"), 18, 10, 25, true, QStringLiteral("#A0522D")}}));
            break;
        case ImportGsz:
            bytes = QByteArray::fromStdString(tarvelo::gszExportArchive(
                "m.xml", contentsOf(dataFile(QStringLiteral("gsz/model2012.xml"))).toStdString()));
            break;
        case ImportTvd:
            bytes = contentsOf(dataFile(QStringLiteral("import/bank.tvd")));
            break;
        case ImportDxf:
            bytes = contentsOf(dataFile(QStringLiteral("import/losses.dxf")));
            break;
        case SplitByDxfLine:
        case SplitDialogOpenFile:
            bytes = contentsOf(dataFile(QStringLiteral("import/split_layers.dxf")));
            break;
        case BackgroundDrawing: {
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            return picture.save(path, "PNG") ? path : QString();
        }
        case ModelDescription:
            bytes = contentsOf(dataFile(QStringLiteral("tmd/seed_road.tmd.json")));
            break;
        default:
            return QString();
        }
        if (bytes.isEmpty())
            return QString();
    }
    return writeFile(path, bytes) ? path : QString();
}

void TestFileCommands::everyFileDialogTakesALargeFolderInOffTheWindowThread_data() {
    QTest::addColumn<int>("command");
    for (const Command &command : kCommands)
        QTest::newRow(command.name) << int(&command - kCommands);
}

void TestFileCommands::everyFileDialogTakesALargeFolderInOffTheWindowThread() {
    // A question about each listed file on the window thread held every dialog 1-2 s on a folder of
    // 20,000 files, and a question to a stalled network share holds it for good. The dialog opens on
    // the large folder as the one last used for its kind; its files are listed, and the window thread
    // asked about none of them.
    QFETCH(int, command);
    const Command &row = kCommands[command];
    prepareSection();
    const QString firstDxf = largeFolder_ + QStringLiteral("/first.dxf");
    QSettings().setValue(QLatin1String(row.folderKey), largeFolder_);

    struct Seen {
        bool shown = false;
        int expected = -1;
        int listed = -1;
    };
    const auto seen = std::make_shared<Seen>();
    const QString folder = largeFolder_;
    const QStringList files = largeFolderFiles_;
    Modals modals;
    modals.files.push_back([seen, folder, files](QFileDialog *dialog) {
        seen->shown = true;
        auto *model = dialog->findChild<QFileSystemModel *>();
        if (model && dialog->directory().absolutePath() == folder) {
            const QStringList patterns = patternsOf(dialog->selectedNameFilter());
            int matching = 0;
            for (const QString &name : files)
                matching += QDir::match(patterns, name);
            seen->expected = matching;
            const QModelIndex listing = model->index(folder);
            waitWhileWorking([&] { return model->rowCount(listing) >= matching; });
            seen->listed = model->rowCount(listing);
        }
        dialog->reject();
    });
    // Counted from before the dialog is made: it starts listing as it is built.
    std::vector<std::string> asked;
    {
        const test_support::FileQueries queries(QFile::encodeName(folder).toStdString());
        run(row, modals, firstDxf);
        for (const std::string &path : queries.paths()) {
            // The names the dialogs suggest for saving are not listed files, and a drawing chosen is
            // read.
            const QString name = QFileInfo(QFile::decodeName(path.c_str())).fileName();
            if (files.contains(name) && name != QFileInfo(firstDxf).fileName())
                asked.push_back(path);
        }
    }

    QVERIFY(seen->shown);
    QVERIFY2(seen->expected > 0, "the dialog opened on the large folder and lists some of its files");
    QCOMPARE(seen->listed, seen->expected);
    QStringList first;
    for (std::size_t i = 0; i < asked.size() && i < 5; ++i)
        first << QString::fromStdString(asked[i]);
    QVERIFY2(asked.empty(), qPrintable(QStringLiteral("%1 question(s) about listed files on the window thread: %2")
                                           .arg(asked.size())
                                           .arg(first.join(QStringLiteral(", ")))));
}

void TestFileCommands::aFolderIsRememberedOnceTheFileWasTaken_data() {
    QTest::addColumn<int>("command");
    for (const Command &command : kCommands)
        QTest::newRow(command.name) << int(&command - kCommands);
}

void TestFileCommands::aFolderIsRememberedOnceTheFileWasTaken() {
    // A refused file (one that is not a project, a full device) leaves the remembered folder, and so the
    // folder the next dialog offers, as it was; a file taken makes its folder the one offered next.
    QFETCH(int, command);
    const Command &row = kCommands[command];
    prepareSection();
    const QString first = folder_.filePath(QStringLiteral("first-%1").arg(command));
    const QString refusing = folder_.filePath(QStringLiteral("refusing-%1").arg(command));
    const QString taking = folder_.filePath(QStringLiteral("taking-%1").arg(command));
    for (const QString &folder : {first, refusing, taking})
        QVERIFY(QDir().mkpath(folder));
    const QString firstDxf = splitDrawing(first);
    const auto remembered = [&row] { return QSettings().value(QLatin1String(row.folderKey)).toString(); };
    // The split dialog's own Open file... comes after the command's dialog has taken a drawing and
    // remembered its folder: what it remembers is looked at in the settings alone.
    const bool offeredNext = row.id != SplitDialogOpenFile;
    const auto startFolderOffered = [&] {
        QString folder;
        Modals modals;
        modals.files.push_back(offered(&folder));
        run(row, modals, firstDxf);
        return folder;
    };
    const QString before = offeredNext ? startFolderOffered() : QString();
    QVERIFY(!offeredNext || !before.isEmpty());

    {
        Modals modals;
        QString path;
        auto limit = std::make_shared<std::optional<test_support::FileSizeLimit>>();
        if (row.writes) {
            path = refusing + QLatin1Char('/') + QLatin1String(row.fileName);
            // The device is full from the moment the dialog has gone (it writes its own settings as it
            // goes) until the failure is shown.
            modals.fileDialogGone = [limit] { limit->emplace(0); };
            modals.boxShown = [limit] { limit->reset(); };
        } else {
            path = readableFile(row, refusing, false);
            QVERIFY(!path.isEmpty());
        }
        modals.files.push_back(choose(path));
        run(row, modals, firstDxf);
        limit->reset();
        if (row.writes)
            QVERIFY2(!QFile::exists(path) || QFileInfo(path).size() == 0, "the full device took no file");
    }
    QVERIFY2(remembered() != QDir(refusing).absolutePath(), qPrintable(remembered()));
    if (offeredNext)
        QCOMPARE(startFolderOffered(), before);
    else
        QCOMPARE(remembered(), QDir(first).absolutePath());

    {
        Modals modals;
        const QString path =
            row.writes ? taking + QLatin1Char('/') + QLatin1String(row.fileName) : readableFile(row, taking, true);
        QVERIFY(!path.isEmpty());
        modals.files.push_back(choose(path));
        run(row, modals, firstDxf);
        if (row.writes)
            QVERIFY2(QFileInfo(path).size() > 0, qPrintable(modals.boxes.join(QLatin1Char(' '))));
        QCOMPARE(remembered(), QDir(taking).absolutePath());
    }
    if (offeredNext)
        QCOMPARE(startFolderOffered(), QDir(taking).absolutePath());
}

void TestFileCommands::notesOfATakenFileComeOverTheWindow_data() {
    QTest::addColumn<int>("command");
    for (CommandId id : {OpenProject, ImportGsz, ImportTvd, ImportDxf})
        QTest::newRow(kCommands[id].name) << int(id);
}

void TestFileCommands::notesOfATakenFileComeOverTheWindow() {
    // The file's notes (values brought into range, what did not come across) are read in a window that
    // is the active one, over the main window, whichever command took the file.
    QFETCH(int, command);
    const Command &row = kCommands[command];
    QVERIFY(showForKeys());
    Modals modals;
    const QString path = readableFile(row, folder_.path(), true);
    QVERIFY(!path.isEmpty());
    modals.files.push_back(choose(path));
    run(row, modals, QString());
    QDialog *notes = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("importNotesWindow") && top->isVisible())
            notes = qobject_cast<QDialog *>(top);
    }
    QVERIFY2(notes, "the file's notes are shown");
    QCOMPARE(notes->parentWidget(), window_.get());
    QVERIFY(QTest::qWaitFor([notes] { return QApplication::activeWindow() == notes; }));
    notes->close();
}

QTEST_MAIN(TestFileCommands)
#include "moc_WindowTestCase.cpp"
#include "tst_filecommands.moc"
