// Every command that reads, writes or undoes the project first finishes the edit in progress: a
// number still being typed is taken, or refused by its box's guard (which keeps the old value and
// says why), a table cell's open editor is committed and a text field's typing is taken, before
// the command reads anything. Each command is reached as the user reaches it: its key, its tool
// bar button, its menu entry or the cases card's button, with the focus still in the field.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"

#include "document/ProjectDocument.h"
#include "document/ProjectState.h"
#include "gsz/GszExportCommand.h"
#include "import/DxfImport.h"
#include "report/PictureExport.h"
#include "report/ReportExport.h"
#include "results/CasesPanel.h"
#include "tests/support/homogeneous_slope.h"
#include "widgets/TypedNumberGuard.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using json = nlohmann::json;

namespace {

// What is being typed when the command comes, and what it must have become by the time the
// command reads the project.
enum class Typing {
    TakenNumber,   // the crack angle 60 typed over with 45
    RefusedNumber, // the crack angle 60 typed over with 95, beyond its largest value 89: it keeps 60
    CellEditor,    // the crest point's x 15 typed over with 16 in the points table's open editor
    TextField,     // the material "Soil" renamed "Clay" in the Materials page's name field
};

QString finishedValue(Typing typing) {
    switch (typing) {
    case Typing::TakenNumber:
        return QStringLiteral("45");
    case Typing::RefusedNumber:
        return QStringLiteral("60");
    case Typing::CellEditor:
        return QStringLiteral("16");
    case Typing::TextField:
        return QStringLiteral("Clay");
    }
    return {};
}

// The typed value as a project JSON (of a case, or a whole document: its open case) holds it. The
// crest point is found by its place, as a renumbering may give it another id: of the points at
// y 15 it is the one furthest right.
QString valueIn(const json &project, Typing typing) {
    switch (typing) {
    case Typing::TakenNumber:
    case Typing::RefusedNumber:
        return QString::number(project.at("tension_crack").at("angle_deg").get<double>());
    case Typing::CellEditor: {
        double x = -std::numeric_limits<double>::infinity();
        for (const json &point : project.at("geometry").at("points")) {
            if (point.at("y").get<double>() == 15.0)
                x = std::max(x, point.at("x").get<double>());
        }
        return QString::number(x);
    }
    case Typing::TextField:
        return QString::fromStdString(project.at("materials").at(0).at("name").get<std::string>());
    }
    return {};
}

json fileJson(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return json();
    return json::parse(file.readAll().toStdString(), nullptr, false);
}

// Answers the next modal dialog of its kind once it shows (it opens inside the command). One that
// never shows is given up after 20 s, closing whatever modal dialog is open then, so that a test
// fails instead of waiting for ever.
// The polls still waiting: a command stopped before its dialog leaves one, which must not answer a
// dialog of a later command or row.
std::vector<QPointer<QTimer>> &pendingAnswers() {
    static std::vector<QPointer<QTimer>> polls;
    return polls;
}

void dropPendingAnswers() {
    for (const QPointer<QTimer> &poll : pendingAnswers()) {
        if (poll) {
            poll->stop();
            poll->deleteLater();
        }
    }
    pendingAnswers().clear();
}

template <typename Dialog> void answerNext(const std::function<void(Dialog *)> &answer) {
    auto *poll = new QTimer;
    pendingAnswers().emplace_back(poll);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (dialog) {
            answer(dialog);
        } else if (++*ticks < 2000) {
            return;
        } else if (QWidget *stray = QApplication::activeModalWidget()) {
            stray->close();
        }
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
}

void answerBox(QMessageBox::StandardButton button) {
    answerNext<QMessageBox>([button](QMessageBox *box) {
        // A box without that button is not the one this answer was meant for.
        if (QAbstractButton *answer = box->button(button))
            answer->click();
        else
            box->reject();
    });
}

void answerFileDialog(const QString &path) {
    answerNext<QFileDialog>([path](QFileDialog *dialog) {
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::Reinforcement |
    tarvelo::ProjectDocument::AnalysisSettings;

} // namespace

Q_DECLARE_METATYPE(Typing)

class TestEditInProgress : public WindowTestCase {
    Q_OBJECT

public:
    enum Command {
        Save,
        SaveAs,
        Run,
        ExportGsz,
        ExportPicture,
        CopyPicture,
        Report,
        CloneCase,
        PreviousCase,
        MoveCaseUp,
        RenameCase,
        DeleteCase,
        CompareCases,
        NewProject,
        OpenProject,
        Exit,
        SaveLibrary,
        Preferences,
        Renumber,
        AddPoint,
        GridSearch,
        ImportDxf,
        PasteCoordinates,
        SliceForces,
        ComputationTable,
    };
    Q_ENUM(Command)

private Q_SLOTS:
    void commandsReadTheFinishedTyping_data();
    void commandsReadTheFinishedTyping();
    void undoAndRedoFromTheToolBarTakeTheTypingAsAStep_data();
    void undoAndRedoFromTheToolBarTakeTheTypingAsAStep();

    // A row that failed may leave its typing in a field: finished while the window still stands.
    void cleanup() {
        dropPendingAnswers();
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        WindowTestCase::cleanup();
    }

private:
    void setUpProject(bool twoCases);
    // Starts the typing and leaves the focus in the field, as a user who has not pressed Tab.
    QWidget *startTyping(Typing typing);
    // Runs the command as the user does and gives what it read or wrote: the project JSON of a
    // file, of a case, or of the records at the moment the command asked for its file.
    std::vector<json> runCommand(Command command, Typing typing);
    QAction *menuAction(const QString &text) const;
    void clickToolButton(QAction *action);
    json recordsNow() const { return json::parse(window_->document()->projectToJsonString()); }

    std::unique_ptr<QTemporaryDir> folder_; // each row's own: no file of an earlier row is asked about
    QString filePath(const QString &name) const { return folder_->filePath(name); }
};

void TestEditInProgress::setUpProject(bool twoCases) {
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState &state = document->edit();
    fixture::drawHomogeneousSlope(state);
    fixture::specifyCircleThroughFace(state);
    state.analysis.sliceCount = 30;
    // The angle rule on: the crack angle is an input of the run.
    state.tensionCrack.angleEnabled = true;
    state.tensionCrack.angleDeg = 60.0;
    tarvelo::Material soil;
    soil.id = 1;
    soil.name = QStringLiteral("Soil");
    soil.unitWeight = 18.0;
    soil.c = 10.0;
    soil.phi = 30.0;
    state.materials = {soil};
    document->notifyChanged(kEveryPart);
    document->pushSnapshotIfChanged(QStringLiteral("Draw Section")); // a step to undo past
    if (twoCases)
        window_->parts().casesPanel->onCloneCase(); // "Case 1 (copy 1)", open
}

QWidget *TestEditInProgress::startTyping(Typing typing) {
    switch (typing) {
    case Typing::TakenNumber:
    case Typing::RefusedNumber: {
        window_->goToPage(MainWindow::Water);
        auto *spin = window_->findChild<QDoubleSpinBox *>(QStringLiteral("crackAngleSpin"));
        if (!spin || spin->value() != 60.0)
            return nullptr;
        spin->setFocus(Qt::TabFocusReason);
        spin->selectAll();
        QTest::keyClicks(spin, typing == Typing::TakenNumber ? QStringLiteral("45") : QStringLiteral("95"));
        return spin;
    }
    case Typing::CellEditor: {
        window_->goToPage(MainWindow::Geometry);
        auto *table = window_->findChild<QTableView *>(QStringLiteral("pointsTable"));
        if (!table)
            return nullptr;
        const QModelIndex crestX = table->model()->index(4, 1); // point 5, (15, 15)
        if (table->model()->index(4, 0).data().toInt() != 5)
            return nullptr;
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(crestX);
        QTest::keyClick(table, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        if (!editor || editor == table)
            return nullptr;
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
            spin->selectAll();
        QTest::keyClicks(editor, QStringLiteral("16"));
        return editor;
    }
    case Typing::TextField: {
        window_->goToPage(MainWindow::Materials);
        auto *list = window_->findChild<QTableView *>(QStringLiteral("materialsList"));
        auto *name = window_->findChild<QLineEdit *>(QStringLiteral("materialName"));
        if (!list || !name)
            return nullptr;
        list->selectRow(0);
        if (name->text() != QLatin1String("Soil"))
            return nullptr;
        name->setFocus(Qt::TabFocusReason);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Clay"));
        return name;
    }
    }
    return nullptr;
}

QAction *TestEditInProgress::menuAction(const QString &text) const {
    for (QAction *action : window_->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void TestEditInProgress::clickToolButton(QAction *action) {
    auto *bar = window_->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QWidget *button = bar && action ? bar->widgetForAction(action) : nullptr;
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

std::vector<json> TestEditInProgress::runCommand(Command command, Typing typing) {
    QWidget *focused = QApplication::focusWidget();
    const auto keys = [focused](const QKeySequence &sequence) { QTest::keySequence(focused, sequence); };
    const auto caseButton = [this](const char *name) {
        auto *button = window_->findChild<QToolButton *>(QString::fromLatin1(name));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    tarvelo::ProjectDocument *document = window_->document();
    // The records at the moment a command asks for its file: what it is about to write.
    auto read = std::make_shared<std::vector<json>>();
    const auto recordAndCancel = [this, read](QWidget *, const QString &, const QString &, const QString &) {
        read->push_back(recordsNow());
        return QString();
    };

    switch (command) {
    case Save: {
        const QString path = filePath(QStringLiteral("saved.tvlp"));
        keys(QKeySequence::Save);
        return {fileJson(path)};
    }
    case SaveAs: {
        const QString path = filePath(QStringLiteral("saved as.tvlp"));
        answerFileDialog(path);
        // The menu entry: not every desktop binds a key to Save As.
        window_->findChild<QAction *>(QStringLiteral("saveProjectAsAction"))->trigger();
        return {fileJson(path)};
    }
    case Run: {
        keys(QKeySequence(Qt::Key_F5));
        // A run that read what a later finished typing changed would have lost its result to it.
        QCoreApplication::processEvents();
        if (!document->cases()[std::size_t(document->openCaseIndex())].hasResult())
            return {};
        return {recordsNow()};
    }
    case ExportGsz:
        window_->parts().gszExport->setFileChooser(recordAndCancel);
        window_->findChild<QAction *>(QStringLiteral("exportGszAction"))->trigger();
        return *read;
    case ExportPicture:
        window_->parts().pictureExport->setFileChooser(recordAndCancel);
        answerNext<QDialog>([](QDialog *dialog) { dialog->accept(); });
        window_->findChild<QAction *>(QStringLiteral("exportPictureAction"))->trigger();
        return *read;
    case CopyPicture:
        clickToolButton(window_->findChild<QAction *>(QStringLiteral("copyPictureAction")));
        return {recordsNow()};
    case Report:
        window_->parts().reportExport->setFileChooser(recordAndCancel);
        answerNext<QDialog>([](QDialog *dialog) { dialog->accept(); }); // the report's contents
        keys(QKeySequence::Print);
        return *read;
    case CloneCase:
        caseButton("casesClone");
        if (document->cases().size() != 2)
            return {};
        // The source as stored at the clone, and the copy made of it.
        return {json::parse(document->cases()[0].state), json::parse(document->cases()[1].state)};
    case PreviousCase:
        keys(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
        if (document->openCaseIndex() != 0)
            return {};
        // The case left, as stored at the switch; the shared parts reach the case opened.
        if (typing == Typing::CellEditor || typing == Typing::TextField)
            return {json::parse(document->cases()[1].state), recordsNow()};
        return {json::parse(document->cases()[1].state)};
    case MoveCaseUp:
        caseButton("casesUp");
        if (document->openCaseIndex() != 0)
            return {};
        return {json::parse(document->cases()[0].state)};
    case RenameCase:
        answerNext<QDialog>([](QDialog *dialog) { dialog->reject(); });
        caseButton("casesRename");
        return {recordsNow()};
    case DeleteCase:
        answerBox(QMessageBox::Yes);
        caseButton("casesDelete");
        if (document->cases().size() != 1)
            return {};
        return {recordsNow()}; // the case that took the place, with the screen's shared parts
    case CompareCases:
        answerBox(QMessageBox::Ok); // no results yet
        window_->findChild<QAction *>(QStringLiteral("compareCasesAction"))->trigger();
        return {recordsNow()};
    case NewProject:
        answerBox(QMessageBox::Cancel);
        keys(QKeySequence::New);
        return {recordsNow()};
    case OpenProject:
        answerBox(QMessageBox::Cancel);
        keys(QKeySequence::Open);
        return {recordsNow()};
    case Exit:
        answerBox(QMessageBox::Cancel);
        menuAction(QStringLiteral("E&xit"))->trigger();
        if (!window_->isVisible())
            return {};
        return {recordsNow()};
    case SaveLibrary: {
        const QString path = filePath(QStringLiteral("library.tvlib"));
        answerFileDialog(path);
        window_->findChild<QAction *>(QStringLiteral("saveMaterialLibrary"))->trigger();
        // The library file holds the materials only.
        if (typing == Typing::TextField)
            return {fileJson(path)};
        return {recordsNow()};
    }
    case Preferences:
        answerNext<QDialog>([](QDialog *dialog) { dialog->reject(); });
        window_->findChild<QAction *>(QStringLiteral("preferencesAction"))->trigger();
        return {recordsNow()};
    case Renumber:
        menuAction(QStringLiteral("Re&number points and regions"))->trigger();
        return {recordsNow()};
    case AddPoint:
        drawMenuAction(QStringLiteral("&Point"))->trigger();
        return {recordsNow()};
    case GridSearch:
        menuAction(QStringLiteral("&Grid search"))->trigger();
        return {recordsNow()};
    case ImportDxf:
        window_->parts().dxfImport->setFileNameSource([] { return QString(); }); // the file dialog cancelled
        window_->findChild<QAction *>(QStringLiteral("importDxfAction"))->trigger();
        return {recordsNow()};
    case PasteCoordinates:
        QApplication::clipboard()->setText(QStringLiteral("30\t2\n"));
        answerNext<QDialog>([](QDialog *preview) {
            if (auto *append = preview->findChild<QRadioButton *>(QStringLiteral("append")))
                append->setChecked(true);
            preview->accept();
        });
        menuAction(QStringLiteral("&Paste coordinates"))->trigger();
        if (document->state().points.size() != 7)
            return {};
        return {recordsNow()};
    case SliceForces:
        answerNext<QDialog>([](QDialog *dialog) { dialog->reject(); });
        menuAction(QStringLiteral("&Slice forces..."))->trigger();
        return {recordsNow()};
    case ComputationTable:
        window_->findChild<QAction *>(QStringLiteral("computationTableAction"))->trigger();
        return {recordsNow()};
    }
    return {};
}

void TestEditInProgress::commandsReadTheFinishedTyping_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<Typing>("typing");
    const std::vector<std::pair<Typing, const char *>> typings = {{Typing::TakenNumber, "number taken"},
                                                                  {Typing::RefusedNumber, "number refused"},
                                                                  {Typing::CellEditor, "cell editor"},
                                                                  {Typing::TextField, "text field"}};
    const QMetaEnum commands = QMetaEnum::fromType<Command>();
    for (int k = 0; k < commands.keyCount(); ++k) {
        const auto command = Command(commands.value(k));
        for (const auto &[typing, name] : typings) {
            // Deleting the open case drops its own values; what it hands on are the shared parts.
            if (command == DeleteCase && (typing == Typing::TakenNumber || typing == Typing::RefusedNumber))
                continue;
            // Pasted into the table whose cell is being edited.
            if (command == PasteCoordinates && typing != Typing::CellEditor)
                continue;
            QTest::addRow("%s, %s", commands.key(k), name) << int(command) << typing;
        }
    }
}

void TestEditInProgress::commandsReadTheFinishedTyping() {
    QFETCH(int, command);
    QFETCH(Typing, typing);
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    window_->resize(1400, 900);
    setUpProject(command == PreviousCase || command == MoveCaseUp || command == DeleteCase);
    if (command == Save)
        QVERIFY(window_->projectFiles()->writeProjectToPath(filePath(QStringLiteral("saved.tvlp"))));
    QVERIFY(showForKeys());

    QWidget *field = startTyping(typing);
    QVERIFY(field);
    QVERIFY(field->hasFocus()); // the typing is not finished: no Tab, no Enter

    std::vector<json> read = runCommand(Command(command), typing);
    if (typing == Typing::RefusedNumber) {
        // Refused where it was typed, and said.
        QLabel *note = tarvelo::typedNumberNote(window_.get());
        QVERIFY(note);
        QVERIFY2(note->text().contains(QStringLiteral("95")) && note->text().contains(QStringLiteral("keeps 60")),
                 qPrintable(note->text()));
        QCOMPARE(valueIn(recordsNow(), typing), finishedValue(typing));
        if (read.empty()) {
            // The key or click that ended the refused typing went no further, so that the refusal
            // is seen before anything runs; the same command again runs on the value kept.
            dropPendingAnswers();
            read = runCommand(Command(command), typing);
        }
    }
    QVERIFY(!read.empty());
    const QString expected = finishedValue(typing);
    for (const json &project : read) {
        QVERIFY(project.is_object());
        QCOMPARE(valueIn(project, typing), expected);
    }
}

void TestEditInProgress::undoAndRedoFromTheToolBarTakeTheTypingAsAStep_data() {
    QTest::addColumn<Typing>("typing");
    QTest::addColumn<QString>("before");
    QTest::newRow("number taken") << Typing::TakenNumber << QStringLiteral("60");
    QTest::newRow("number refused") << Typing::RefusedNumber << QStringLiteral("60");
    QTest::newRow("cell editor") << Typing::CellEditor << QStringLiteral("15");
    QTest::newRow("text field") << Typing::TextField << QStringLiteral("Soil");
}

void TestEditInProgress::undoAndRedoFromTheToolBarTakeTheTypingAsAStep() {
    QFETCH(Typing, typing);
    QFETCH(QString, before);
    window_->resize(1400, 900);
    setUpProject(false);
    QVERIFY(showForKeys());
    QVERIFY(startTyping(typing));
    QUndoStack *stack = window_->undoStack();
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    for (QAction *action : window_->findChildren<QAction *>()) {
        if (action->text().startsWith(QStringLiteral("&Undo")))
            undo = action;
        else if (action->text().startsWith(QStringLiteral("&Redo")))
            redo = action;
    }
    QVERIFY(undo && redo);

    clickToolButton(undo);
    const tarvelo::ProjectDocument *document = window_->document();
    if (typing == Typing::RefusedNumber) {
        // The click that ended the refused typing went no further: nothing undone, the value kept.
        QCOMPARE(int(document->state().points.size()), 6);
        QCOMPARE(document->state().tensionCrack.angleDeg, 60.0);
        clickToolButton(undo);
        // Nothing was typed that the box took: the step before it is the one undone.
        QVERIFY(document->state().points.empty());
        QCOMPARE(document->state().tensionCrack.angleDeg, 60.0);
        QCOMPARE(stack->redoText(), QStringLiteral("Draw Section"));
    } else {
        // The typing was the last step, and the one undone: the section stays, the value goes back.
        QCOMPARE(int(document->state().points.size()), 6);
        QCOMPARE(valueIn(recordsNow(), typing), before);
    }

    clickToolButton(redo);
    QCOMPARE(int(document->state().points.size()), 6);
    QCOMPARE(valueIn(recordsNow(), typing), finishedValue(typing));
    QVERIFY(!stack->canRedo());
}

QTEST_MAIN(TestEditInProgress)
#include "moc_WindowTestCase.cpp"
#include "tst_editinprogress.moc"
