// File > Import > Tarvelo 2.0 on the window: a version-2.0 file becomes an untitled project of
// one case with its notes shown, one Undo brings the previous project back, and a refused file
// changes nothing and asks nothing.
#include "WindowTestCase.h"

#include "../import/tvd_builder.h"
#include "app/ProjectImports.h"
#include "document/ProjectDocument.h"
#include "widgets/StatusLine.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <fstream>
#include <functional>
#include <memory>

using tvdtest::TvdBuilder;

namespace {

// Answers each message box that shows while the call under test runs, keeping its text.
class BoxAnswers {
public:
    // A modal box blocks the call under test in its own event loop, where this timer still fires.
    // Polling can therefore answer the box and let the call go on.
    BoxAnswers() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // The active modal widget may be absent or another dialog, such as the file dialog;
            // both are left alone until a later tick.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text is kept before the answer, since answering closes the box.
            texts << box->text();
            // A box with a Discard button is the save question and is answered "Don't Save"; a box
            // without one is simply accepted.
            if (QAbstractButton *discard = box->button(QMessageBox::Discard))
                discard->click();
            else
                box->accept();
        });
        poll_.start(10);
    }
    QStringList texts;

private:
    // Being a member, the timer stops with the object, so its lambda cannot run on a destroyed
    // BoxAnswers.
    QTimer poll_;
};

// Three soils with a lens in the middle one, a water line, a strip load and seismic coefficients.
TvdBuilder bank() {
    TvdBuilder b;
    // Each row is number, c, phi, gamma, colour and name. The tests rely on the numbers 1, 3 and
    // 4: soil 3 gets its own ru value, and 7 and 9 are free to stand for soils that do not exist.
    b.soils = {"1 3.0 35 2.0 255 Lens", "3 2.0 30 1.8 65280 Clay", "4 0.5 25 1.7 16711680 Sand"};
    // The first number groups the points. Groups 1, 3 and 4 match soils; group 5 has no soil row,
    // so four groups give three regions.
    b.points = {"3 1 0 0",  "3 2 20 0", "3 3 12 5",  "3 4 10 6", "3 5 8 5",  "1 1 8 5",
                "1 2 12 5", "4 1 0 10", "4 2 20 10", "5 1 0 14", "5 2 20 12"};
    // "1" arrives in the project as the water table mode; the ru test sets "2" instead.
    b.poreWaterMode = "1";
    b.waterLine = {"1 0 9", "2 20 8"};
    b.stripLoads = {"1 1.5 2 6 13.8 13.4"};
    b.seismicOn = "1";
    b.seismic = "0.15 0";
    return b;
}

// topLevelWidgets() lists hidden windows too, so a notes window that was closed but not yet
// deleted is left out by isVisible().
int visibleNotesWindows() {
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        count += top->objectName() == QLatin1String("importNotesWindow") && top->isVisible();
    return count;
}

} // namespace

class TestImportTvd : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void importGivesOneUntitledCaseNamedAfterTheFile();
    void undoBringsBackThePreviousProjectWithItsCases();
    void refusalsAskNothingAndChangeNothing_data();
    void refusalsAskNothingAndChangeNothing();
    void ruByLayerReachesTheProject();
    void numbersNotTakenWholeAreRefusedThroughTheMenu_data();
    void numbersNotTakenWholeAreRefusedThroughTheMenu();

private:
    // The temporary stream is closed at the end of its statement, so the file is complete before
    // the path is returned. Binary mode keeps the builder's line ends as they are, and a name used
    // again overwrites the earlier file.
    QString write(const QString &name, const TvdBuilder &builder) {
        const QString path = dir_.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << builder.bytes();
        return path;
    }
    QTemporaryDir dir_;
};

void TestImportTvd::importGivesOneUntitledCaseNamedAfterTheFile() {
    auto *action = window_->findChild<QAction *>(QStringLiteral("importTvdAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("&Tarvelo 2.0 (.tvd)..."));
    BoxAnswers boxes;
    // The name has two dots to show that only the last suffix is dropped: "bank.old.tvd" gives the
    // case "bank.old". No box may come, as the fresh project has nothing to save.
    window_->parts().imports->importTvdFile(write("bank.old.tvd", bank()));
    QVERIFY(boxes.texts.isEmpty());
    const tarvelo::ProjectDocument *document = window_->document();
    QCOMPARE(document->cases().size(), std::size_t(1));
    QCOMPARE(document->cases()[0].name, QStringLiteral("bank.old"));
    QVERIFY(document->cases()[0].checked);
    QVERIFY(!document->cases()[0].hasResult());
    QCOMPARE(document->state().regions.size(), std::size_t(3)); // clay, sand and the lens
    QCOMPARE(document->state().materials.size(), std::size_t(3));
    QCOMPARE(document->state().regionMaterialIds.size(), std::size_t(3));
    QCOMPARE(document->state().water.mode, tarvelo::PorePressureMode::WaterTable);
    QCOMPARE(document->state().liveLoads.size(), std::size_t(1));
    QVERIFY(document->projectPath().isEmpty());
    QVERIFY(window_->windowTitle().contains(QStringLiteral("untitled")));
    QVERIFY(window_->statusLine()->styleSheet().contains(QStringLiteral("#a60")));
    QVERIFY(window_->statusLine()->text().startsWith(
        QStringLiteral("Imported 3 region(s) and 3 material(s) from bank.old.tvd; ")));
    QCOMPARE(visibleNotesWindows(), 1);
    // The whole import is one undo step, so a single Undo can take it back.
    QCOMPARE(window_->undoStack()->count(), 1);
    QCOMPARE(window_->undoStack()->text(0), QStringLiteral("Import Tarvelo 2.0"));
    QVERIFY(document->isModified());
}

void TestImportTvd::undoBringsBackThePreviousProjectWithItsCases() {
    BoxAnswers boxes;
    // The default builder gives one region and bank() gives three, so the region count tells the
    // two projects apart after the Undo.
    window_->parts().imports->importTvdFile(write("first.tvd", TvdBuilder()));
    QCOMPARE(window_->document()->state().regions.size(), std::size_t(1));
    window_->parts().imports->importTvdFile(write("second.tvd", bank()));
    // The first import is not saved: the second asks, and "Don't Save" goes on.
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Save the changes to \"untitled\" before importing "
                                                     "\"second.tvd\"?")});
    QCOMPARE(window_->document()->cases()[0].name, QStringLiteral("second"));
    // The fresh project closed the first notes window.
    QCOMPARE(visibleNotesWindows(), 1);
    // The stack holds only the second import, so its one step has to bring back the whole first
    // project, cases included.
    QCOMPARE(window_->undoStack()->count(), 1);
    window_->undoStack()->undo();
    QCOMPARE(window_->document()->cases().size(), std::size_t(1));
    QCOMPARE(window_->document()->cases()[0].name, QStringLiteral("first"));
    QCOMPARE(window_->document()->state().regions.size(), std::size_t(1));
}

void TestImportTvd::refusalsAskNothingAndChangeNothing_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("first line") << "first line"
                                << "Could not read this file:\nNot a Tarvelo 2.0 data file: its first line is not "
                                   "\"=====Tarvelo_2.0_Data=====\".";
    // This message has no "Could not read this file" heading: the file is read, but nothing in it
    // makes a layer.
    QTest::newRow("no soil") << "no soil"
                             << "No soil layer could be made from the file's lines; nothing imported.";
}

void TestImportTvd::refusalsAskNothingAndChangeNothing() {
    QFETCH(QString, what);
    QFETCH(QString, message);
    BoxAnswers boxes;
    window_->parts().imports->importTvdFile(write("kept.tvd", bank()));
    // The project as JSON text is compared before and after, so a change in any saved value shows
    // up.
    const std::string before = window_->document()->projectToJsonString();
    // Each row spoils one thing in a good file. For "no soil" the only soil left is number 7, and
    // the points belong to groups 1, 3, 4 and 5, so no layer finds its soil.
    TvdBuilder bad = bank();
    if (what == QLatin1String("first line"))
        bad.set("first", "Tarvelo 2.0 data");
    else
        bad.soils = {"7 1 30 1.8 0 Elsewhere"};
    window_->parts().imports->importTvdFile(write("bad.tvd", bad));
    // The window is modified, yet no save question came: the refusal comes first.
    QCOMPARE(boxes.texts, QStringList{message});
    QCOMPARE(window_->document()->projectToJsonString(), before);
    QCOMPARE(window_->document()->cases()[0].name, QStringLiteral("kept"));
    QCOMPARE(window_->undoStack()->count(), 1);
}

void TestImportTvd::ruByLayerReachesTheProject() {
    TvdBuilder ru = bank();
    ru.poreWaterMode = "2";
    ru.ruMode = "1";
    ru.ruAverage = "0.3";
    // Soil 3 exists and keeps its 0.2; there is no soil 9, so its 0.5 must not reach the map.
    ru.ruValues = {"3 0.2", "9 0.5"};
    BoxAnswers boxes;
    window_->parts().imports->importTvdFile(write("ru.tvd", ru));
    const tarvelo::WaterInputs &water = window_->document()->state().water;
    QCOMPARE(water.mode, tarvelo::PorePressureMode::Ru);
    QCOMPARE(water.ru, 0.3);
    QVERIFY(water.ruByLayer);
    QCOMPARE(water.ruByMaterial, (std::map<int, double>{{3, 0.2}}));
}

// File > Import > Tarvelo 2.0: a number of the file that is not one number, whole, or one too
// large to convert, refuses the import with the line or the value, and the open project stays.
void TestImportTvd::numbersNotTakenWholeAreRefusedThroughTheMenu_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // after "Could not read this file:\n"
    // The line number is asked of the builder, so the expected message follows the file's layout.
    // n is how many numbers that line should hold.
    const auto numbers = [](const QString &line, int n) {
        return QStringLiteral("Line %1 of the file is not what Tarvelo 2.0 writes there (%2 number(s) expected).")
            .arg(bank().lineOf(line.toStdString()))
            .arg(n);
    };
    // Rows count from 1, so "soils:2" is the clay. Reading only the start of "18abc" would quietly
    // give 18.
    QTest::newRow("a unit weight read in part")
        << "soils:2"
        << "3 2.0 30 18abc 65280 Clay"
        << "A soil line of the file is not \"No c phi gamma colour name\": \"3 2.0 30 18abc 65280 Clay\".";
    // Stopping at the comma would turn 1.5 into 1, so the line is refused whole.
    QTest::newRow("a strip load with a decimal comma")
        << "stripLoads:1"
        << "1 1,5 2 6 13.8 13.4" << numbers(QStringLiteral("stripLoads:1"), 6);
    // Number parsers commonly accept "nan", so it needs a refusal of its own.
    QTest::newRow("a water unit weight that is nan") << "waterUnitWeight"
                                                     << "nan" << numbers("waterUnitWeight", 1);
    QTest::newRow("a kh beyond a double") << "seismic"
                                          << "1e400 0" << numbers("seismic", 2);
    // 1e308 still fits a double, whose limit is about 1.8e308, but turning tonnes into kN
    // multiplies it by about 9.8 and overflows. The message therefore names the soil and value,
    // not a line.
    QTest::newRow("a unit weight too large to convert")
        << "soils:2"
        << "3 2.0 30 1e308 65280 Clay"
        << "The file gives soil 3's unit weight as 1e+308 t/m3, too large a number to convert into kN; correct it "
           "in Tarvelo 2.0 and import again.";
}

void TestImportTvd::numbersNotTakenWholeAreRefusedThroughTheMenu() {
    QFETCH(QString, line);
    QFETCH(QString, text);
    QFETCH(QString, message);
    BoxAnswers boxes;
    window_->parts().imports->importTvdFile(write("kept.tvd", bank()));
    // Only boxes from the second import are to be compared below.
    boxes.texts.clear();
    const std::string before = window_->document()->projectToJsonString();
    TvdBuilder bad = bank();
    bad.set(line.toStdString(), text.toStdString());
    const QString path = write("bad.tvd", bad);
    // The file is chosen in the file dialog the menu entry opens.
    QTimer chooser;
    // trigger() blocks while the file dialog is open, so the file is picked from this timer, which
    // must be started before the action. BoxAnswers ignores the dialog because it is not a message
    // box.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped first, so that the dialog is accepted once only.
        chooser.stop();
        // Qt's own file dialog has a name field that takes the full path directly; selectFile()
        // serves where that field is not found.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    chooser.start(10);
    QAction *action = window_->findChild<QAction *>(QStringLiteral("importTvdAction"));
    QVERIFY(action);
    action->trigger();
    // Exactly one box: the kept import is unsaved, yet the refusal comes without a save question.
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Could not read this file:\n") + message});
    QCOMPARE(window_->document()->projectToJsonString(), before);
    QCOMPARE(window_->document()->cases()[0].name, QStringLiteral("kept"));
    QCOMPARE(window_->undoStack()->count(), 1);
}

QTEST_MAIN(TestImportTvd)
#include "moc_WindowTestCase.cpp"
#include "tst_importtvd.moc"
