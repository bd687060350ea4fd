// File > Import > GeoStudio on the window: every SLOPE/W analysis of a .gsz file becomes a ticked
// case of an untitled project in one undo step, the status line counts analyses and notes, the
// notes window lists them, refusals change nothing, and the search page's from-file note follows
// its widgets. Runs under a comma-decimal locale too.
#include "../inputs/PageFields.h"
#include "WindowTestCase.h"

#include "app/ProjectImports.h"
#include "document/ProjectDocument.h"
#include "gsz/GszExport.h"
#include "gsz/GszImport.h"
#include "gsz/GszImporter.h"
#include "gsz/GszProject.h"
#include "inputs/SearchPage.h"
#include "tests/gsz/gsztestsupport.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/StatusLine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <fstream>
#include <iterator>

using pagefields::field;

namespace {

// Answers each message box that shows while the call under test runs, keeping its text: with
// "Don't Save" at a save question unless told to cancel it.
class BoxAnswers {
public:
    // The answers come from a timer because a message box runs its own event loop: the test's call
    // is blocked until the box closes, but the timer still fires inside that loop. Create the
    // object before the call that may open a box, and keep it alive until that call has returned.
    explicit BoxAnswers(bool cancelSaveQuestion = false) {
        // The lambda uses this object through a plain pointer. The connection ends with poll_,
        // which is a member, so no tick can arrive after the object is gone.
        QObject::connect(&poll_, &QTimer::timeout, [this, cancelSaveQuestion] {
            // Only message boxes are answered. Another modal widget, such as the file dialog of
            // numbersThatAreNoneAreNamed, makes the cast give null and is left to whoever drives
            // it.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Text and format are taken down before a button is clicked, since the click closes
            // the box.
            texts << box->text();
            formats << box->textFormat();
            // button() gives null when the box lacks that standard button, so a Discard button is
            // what marks a save question. A plain message has none and falls through to accept().
            QAbstractButton *discard = box->button(QMessageBox::Discard);
            QAbstractButton *cancel = box->button(QMessageBox::Cancel);
            // A save question is cancelled only on request. Otherwise it is discarded, so an
            // import over a modified window goes on without writing the old project anywhere.
            if (discard && cancel && cancelSaveQuestion)
                cancel->click();
            else if (discard)
                discard->click();
            else
                box->accept();
        });
        // Ticks every 10 ms, and only while events are processed. A call that opens no box leaves
        // both lists empty, which is how the tests prove that nothing was asked.
        poll_.start(10);
    }
    // Filled in the order the boxes showed, across all calls made during this object's life. Entry
    // i here and entry i of formats belong to the same box.
    QStringList texts;
    QList<Qt::TextFormat> formats;

private:
    QTimer poll_;
};

// A 2012 model of five analyses, two of them SLOPE/W: layers, water, a pressure line 2 above the
// ground, an anchor, a grid and radius, slip limits and a minimum depth.
const char *kTwoOfFive = R"(<GSIData Version="8.15">
  <GeometryItems>
    <Points Len="5"><Point ID="1" X="0" Y="0"/><Point ID="2" X="40" Y="0"/><Point ID="3" X="40" Y="10"/><Point ID="4" X="0" Y="10"/>
      <Point ID="5" X="40" Y="5"/><Point ID="6" X="0" Y="5"/></Points>
    <Regions><Region><ID>1</ID><PointIDs>6,5,3,4</PointIDs></Region><Region><ID>2</ID><PointIDs>1,2,5,6</PointIDs></Region></Regions>
  </GeometryItems>
  <Materials>
    <Material><ID>1</ID><Name>Clay &lt;upper&gt;</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>19</UnitWeight><CohesionPrime>5</CohesionPrime><PhiPrime>30</PhiPrime></StressStrain></Material>
    <Material><ID>2</ID><Name>Sand</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>20</UnitWeight><CohesionPrime>0</CohesionPrime><PhiPrime>35</PhiPrime></StressStrain></Material>
  </Materials>
  <Analyses>
    <Analysis><ID>1</ID><Name>Main</Name><Kind>SLOPE/W</Kind><Method>MorgensternPrice</Method>
      <SlipSurfaceOption>GridAndRadius</SlipSurfaceOption><SlopePWPCondSource>PiezometricLine</SlopePWPCondSource>
      <Convergence><MinSlipSurfaceDepth>0.5</MinSlipSurfaceDepth></Convergence></Analysis>
    <Analysis><ID>2</ID><Name>Seep</Name><Kind>SEEP/W</Kind></Analysis>
    <Analysis><ID>3</ID><Name>Dry</Name><Kind>SLOPE/W</Kind><Method>Bishop</Method><SlipSurfaceOption>GridAndRadius</SlipSurfaceOption></Analysis>
    <Analysis><ID>4</ID><Name>Sigma</Name><Kind>SIGMA/W</Kind></Analysis>
    <Analysis><ID>5</ID><Name>Quake</Name><Kind>QUAKE/W</Kind></Analysis>
  </Analyses>
  <Contexts>
    <Context><AnalysisID>1</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/><RegionUsesMaterial ID="2" UsesID="2"/></RegionUsesMaterials></Context>
    <Context><AnalysisID>3</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/><RegionUsesMaterial ID="2" UsesID="2"/></RegionUsesMaterials></Context>
  </Contexts>
  <SlopeItems>
    <SlopeItem><AnalysisID>1</AnalysisID><Entry>
      <DataPoints><DataPoint Number="1" X="0" Y="0"/><DataPoint Number="2" X="40" Y="0"/><DataPoint Number="3" X="40" Y="10"/><DataPoint Number="4" X="0" Y="10"/>
        <DataPoint Number="5" X="10" Y="20"/><DataPoint Number="6" X="30" Y="20"/><DataPoint Number="7" X="10" Y="40"/>
        <DataPoint Number="8" X="0" Y="12"/><DataPoint Number="9" X="20" Y="12"/><DataPoint Number="10" X="0" Y="8"/><DataPoint Number="11" X="40" Y="7"/>
        <DataPoint Number="12" X="5" Y="10"/><DataPoint Number="13" X="12" Y="4"/></DataPoints>
      <SlipSurfaceGrid PointUL="7" PointLL="5" PointLR="6" NumXInc="4" NumYInc="8"/>
      <SlipSurfaceRadius PointUL="4" PointUR="3" PointLL="1" PointLR="2" NumInc="5"/>
      <SlipSurfaceLimit XLeft="5" XRight="35"/>
      <PressureLines><PressureLine><ID>1</ID><Pressure>10</Pressure><DataPoints><DataPoint>8</DataPoint><DataPoint>9</DataPoint></DataPoints></PressureLine></PressureLines>
      <Reinforcements><Reinforcement ID="1" Type="Anchor" PointNum1="12" PointNum2="13" ReinfCapacity="100" BondSkinFriction="50" BondLength="4" BondDiameter="0.1" Spacing="2" InterfaceFactor="1"/></Reinforcements>
      <PiezometricLines><PiezometricLine><ID>1</ID><DataPoints><DataPoint>10</DataPoint><DataPoint>11</DataPoint></DataPoints></PiezometricLine></PiezometricLines>
    </Entry></SlopeItem>
    <SlopeItem><AnalysisID>3</AnalysisID><Entry>
      <DataPoints><DataPoint Number="1" X="0" Y="0"/><DataPoint Number="2" X="40" Y="0"/><DataPoint Number="3" X="40" Y="10"/><DataPoint Number="4" X="0" Y="10"/>
        <DataPoint Number="5" X="10" Y="20"/><DataPoint Number="6" X="30" Y="20"/><DataPoint Number="7" X="10" Y="40"/></DataPoints>
      <SlipSurfaceGrid PointUL="7" PointLL="5" PointLR="6" NumXInc="4" NumYInc="8"/>
      <SlipSurfaceRadius PointUL="4" PointUR="3" PointLL="1" PointLR="2" NumInc="5"/>
    </Entry></SlopeItem>
  </SlopeItems>
</GSIData>)";

// The same section with only the kind of analyses that are not imported.
const char *kSeepOnly = R"(<GSIData Version="8.15">
  <GeometryItems>
    <Points Len="4"><Point ID="1" X="0" Y="0"/><Point ID="2" X="40" Y="0"/><Point ID="3" X="40" Y="10"/><Point ID="4" X="0" Y="10"/></Points>
    <Regions><Region><ID>1</ID><PointIDs>1,2,3,4</PointIDs></Region></Regions>
  </GeometryItems>
  <Materials><Material><ID>1</ID><Name>Clay</Name><SlopeModel>MohrCoulomb</SlopeModel></Material></Materials>
  <Analyses><Analysis><ID>2</ID><Name>Seep</Name><Kind>SEEP/W</Kind></Analysis><Analysis><ID>4</ID><Name>Sigma</Name><Kind>SIGMA/W</Kind></Analysis></Analyses>
</GSIData>)";

using gsz_test::replaced;

// Hidden windows are left out, because a closed notes window may still be among the top-level
// widgets until it is deleted. Each match adds 1, the bool turning into an int.
int visibleNotesWindows() {
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        count += top->objectName() == QLatin1String("importNotesWindow") && top->isVisible();
    return count;
}

// Gives the first visible match, or null when there is none. The callers dereference the result at
// once, so they first compare visibleNotesWindows() with 1, which ends the test if no window is
// there.
QWidget *notesWindow() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("importNotesWindow") && top->isVisible())
            return top;
    }
    return nullptr;
}

} // namespace

// Most tests write a .gsz into a temporary folder and call importGszFile on the window's own
// import object, then look at the document, the undo stack, the status line and the boxes. Two
// differ: numbersThatAreNoneAreNamed goes through the menu action and its file dialog, and
// aFirstCaseThatWillNotLoadRestoresTheWindow gives the importer services of its own.
class TestGszImport : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    // Every test file is written below dir_. When this check fails, Qt Test runs none of the test
    // functions, so none of them writes to a bad path.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void twoOfFiveAnalysesBecomeTickedUntitledCases();
    void aFileWithoutNotesIsGreen();
    void undoAndRedoTheImport();
    void refusalsAskNothingAndChangeNothing_data();
    void refusalsAskNothingAndChangeNothing();
    void cancelAtTheSaveQuestionChangesNothing();
    void aFirstCaseThatWillNotLoadRestoresTheWindow_data();
    void aFirstCaseThatWillNotLoadRestoresTheWindow();
    void fromFileItemsLeaveAndReturn();
    void numbersThatAreNoneAreNamed_data();
    void numbersThatAreNoneAreNamed();

private:
    // Packs the XML into an archive under the entry name m.xml and gives back the full path. The
    // stream is a temporary, so it is flushed and closed at the end of its statement and the file
    // is complete before anyone reads it. The same name used twice overwrites the earlier file.
    QString write(const QString &name, const std::string &xml) {
        const QString path = dir_.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << tarvelo::gszExportArchive("m.xml", xml);
        return path;
    }
    // Some earlier work, so that an import has something to ask about and to keep.
    void editSomething() {
        // Changes one setting and records it as a step. The check after it makes sure that the
        // change counted, since the tests about the save question mean nothing on an unmodified
        // window. A failure there leaves only this helper: the test is marked as failed but runs
        // on.
        window_->document()->edit().settings.gammaW = 9.81;
        window_->document()->pushSnapshotIfChanged(QStringLiteral("Rename"));
        QVERIFY(window_->document()->isModified());
    }
    // Lives as long as the test object and removes its files when destroyed, so tests share the
    // folder and must pick names that do not clash.
    QTemporaryDir dir_;
};

// Follows one import through everything the user can see: cases, open state, title, undo stack,
// status line, notes window and clipboard, then a second import on top of the first.
void TestGszImport::twoOfFiveAnalysesBecomeTickedUntitledCases() {
    auto *action = window_->findChild<QAction *>(QStringLiteral("importGszAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("&GeoStudio 2012 / 2018 / 2023 (.gsz)..."));
    // The spaces in the name are deliberate input: the name has to come back unchanged in the
    // import record, the status line and the save question.
    const QString path = write(QStringLiteral("two of five.gsz"), kTwoOfFive);

    // What the command is to show: the file's notes, then each case's under its name.
    const tarvelo::GszModel model = tarvelo::parseGszFile(path.toStdString());
    // The expected notes come from the same parser and conversion that the import uses. So this
    // test checks how notes are gathered, ordered, counted and shown, not how they are worded.
    QStringList expected;
    for (const std::string &n : model.notes)
        expected << QString::fromStdString(n);
    // A note of a case is prefixed with the case's name, as in "Main: ...", while a note of the
    // file stands bare. The order matters, because the clipboard is later compared as one text.
    for (const tarvelo::GszProjectCase &c : tarvelo::gszToProjectCases(model)) {
        for (const std::string &n : c.notes)
            expected << QString::fromStdString(c.name + ": " + n);
    }
    // Without this, a model that gave no notes would turn the later checks into a test of the
    // wrong branch, the one that aFileWithoutNotesIsGreen covers.
    QVERIFY2(!expected.isEmpty(), "the model is to give notes");

    // The window has not been edited yet, so the import has nothing to ask and the list must stay
    // empty. The same object answers the question that the second import below does ask.
    BoxAnswers boxes;
    window_->parts().imports->importGszFile(path);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
    const tarvelo::ProjectDocument *document = window_->document();
    // The size is compared before the cases are indexed. QCOMPARE leaves the test on a mismatch,
    // so a short list cannot be read past its end.
    QCOMPARE(document->cases().size(), std::size_t(2));
    QCOMPARE(document->cases()[0].name, QStringLiteral("Main"));
    QCOMPARE(document->cases()[1].name, QStringLiteral("Dry"));
    // Imported cases are ready to be computed but have not been: each is ticked and none carries a
    // result.
    for (const tarvelo::AnalysisCase &c : document->cases()) {
        QVERIFY(c.checked);
        QVERIFY(!c.hasResult());
    }
    QCOMPARE(document->openCaseIndex(), 0);
    // The first case is open: two layers, water, the pressure line's load, the anchor.
    QCOMPARE(document->state().regions.size(), std::size_t(2));
    // Analysis 1 names PiezometricLine as its pore pressure source and has such a line from (0, 8)
    // to (40, 7), which becomes the water table of the open case.
    QCOMPARE(document->state().water.mode, tarvelo::PorePressureMode::WaterTable);
    // The load comes from the pressure line through points 8 and 9, at y = 12 over ground at y =
    // 10. The one reinforcement is the anchor from point 12 at the surface to point 13 inside the
    // section.
    QCOMPARE(document->state().liveLoads.size(), std::size_t(1));
    QCOMPARE(document->state().reinforcements.size(), std::size_t(1));
    QCOMPARE(document->state().importSource.file, QStringLiteral("two of five.gsz"));
    QCOMPARE(document->state().importSource.analysis, QStringLiteral("Main"));

    // An import has no project file behind it. It therefore counts as unsaved work without a path,
    // and the title says untitled although the .gsz has a name.
    QVERIFY(document->projectPath().isEmpty());
    QVERIFY(document->isModified());
    QVERIFY(window_->windowTitle().contains(QStringLiteral("untitled")));
    // Two cases came in, yet the stack holds a single step, so one undo takes back the whole
    // import.
    QCOMPARE(window_->undoStack()->count(), 1);
    QCOMPARE(window_->undoStack()->text(0), QStringLiteral("Import GeoStudio"));

    // This colour goes with an import that left notes. The import without notes gets #060 instead.
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a60;"));
    // The 2 are Main and Dry, and the other three of the 5 are the SEEP/W, SIGMA/W and QUAKE/W
    // analyses. The number of things to check has to equal the number of notes worked out above.
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Imported 2 of the 5 analyses in the file (the rest are not SLOPE/W analyses) from two of "
                            "five.gsz; %1 thing(s) need checking")
                 .arg(expected.size()));
    QCOMPARE(visibleNotesWindows(), 1);
    auto *header = notesWindow()->findChild<QLabel *>(QStringLiteral("importNotesHeader"));
    // Only the opening of the header is fixed here, so text after the line break may change
    // without failing this test.
    QVERIFY(header->text().startsWith(
        QStringLiteral("The file was imported, but %1 thing(s) did not come across exactly. Until each is dealt "
                       "with, this model may not give the same factor of safety GeoStudio does.\n")
            .arg(expected.size())));
    // The Copy button puts all notes on the clipboard, one per line. Comparing the joined text
    // checks their content, their number and their order at once.
    notesWindow()->findChild<QPushButton *>(QStringLiteral("importNotesCopy"))->click();
    QCOMPARE(QApplication::clipboard()->text(), expected.join('\n'));

    // A second import closes the first one's notes window: one is left, the new one.
    QWidget *first = notesWindow();
    // The first window may be deleted or merely hidden by the next import. QPointer turns null on
    // deletion, where the raw pointer would dangle, so the check below can accept either outcome.
    QPointer<QWidget> firstAlive(first);
    // The first import left the document modified, so this one asks before it replaces it. The box
    // is answered with Discard and the import goes on; the list was empty until now and must hold
    // exactly this question.
    window_->parts().imports->importGszFile(path);
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Save the changes to \"untitled\" before importing \"two of "
                                                     "five.gsz\"?")});
    QCOMPARE(visibleNotesWindows(), 1);
    QVERIFY(!firstAlive || !firstAlive->isVisible());
}

// Takes out of the model whatever would leave a note. The seepage analysis becomes a SLOPE/W one
// named Also, the SIGMA/W and QUAKE/W ones are removed, and the notes are then checked to be empty
// before the window is asked to import.
void TestGszImport::aFileWithoutNotesIsGreen() {
    // Three plain SLOPE/W analyses of the same section; nothing that does not come across.
    std::string xml = replaced(kTwoOfFive, R"(<Analysis><ID>2</ID><Name>Seep</Name><Kind>SEEP/W</Kind></Analysis>)",
                               R"(<Analysis><ID>2</ID><Name>Also</Name><Kind>SLOPE/W</Kind></Analysis>)");
    xml = replaced(xml, R"(<Analysis><ID>4</ID><Name>Sigma</Name><Kind>SIGMA/W</Kind></Analysis>)", "");
    // Analysis 2 had no context as a seepage analysis. It needs one now, because the context is
    // what gives regions 1 and 2 their materials for that analysis.
    xml = replaced(
        xml, "<Context><AnalysisID>3</AnalysisID>",
        R"(<Context><AnalysisID>2</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/>)"
        R"(<RegionUsesMaterial ID="2" UsesID="2"/></RegionUsesMaterials></Context><Context><AnalysisID>3</AnalysisID>)");
    xml = replaced(xml, R"(<Analysis><ID>5</ID><Name>Quake</Name><Kind>QUAKE/W</Kind></Analysis>)", "");
    const QString path = write(QStringLiteral("three.gsz"), xml);
    const tarvelo::GszModel model = tarvelo::parseGszFile(path.toStdString());
    // The notes are collected into one string so that a failing check prints them, which shows at
    // once what the conversion has begun to report.
    std::string notes;
    for (const std::string &n : model.notes)
        notes += n + "\n";
    for (const tarvelo::GszProjectCase &c : tarvelo::gszToProjectCases(model)) {
        for (const std::string &n : c.notes)
            notes += c.name + ": " + n + "\n";
    }
    QVERIFY2(notes.empty(), notes.c_str());

    BoxAnswers boxes;
    window_->parts().imports->importGszFile(path);
    QCOMPARE(window_->document()->cases().size(), std::size_t(3));
    // With no notes the line is green, and with nothing left out it gives a plain count instead of
    // "3 of the 3". The three cases are Main, Also and Dry.
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #060;"));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Imported 3 analysis/analyses from three.gsz"));
    QCOMPARE(visibleNotesWindows(), 0);
}

// Starts from a named, edited project so that the state before the import is easy to tell from a
// fresh one, then goes one step back and one step forward.
void TestGszImport::undoAndRedoTheImport() {
    BoxAnswers boxes;
    window_->document()->startSingleCase(QStringLiteral("Before A"));
    editSomething();
    // The whole project is kept as text, so the comparison after the undo covers every saved field
    // and not only the case names.
    const std::string before = window_->document()->projectToJsonString();
    window_->parts().imports->importGszFile(write(QStringLiteral("m.gsz"), kTwoOfFive));
    QCOMPARE(window_->document()->cases().size(), std::size_t(2));
    // The import's step is the only one on the stack, although the project was edited before. That
    // one step must therefore carry everything needed to bring the edited project back.
    QCOMPARE(window_->undoStack()->count(), 1);

    // One undo has to restore the case list, the project text and the absence of an import record.
    // A leftover record would keep the search page naming settings of a file that is no longer
    // there.
    window_->undoStack()->undo();
    QCOMPARE(window_->document()->cases().size(), std::size_t(1));
    QCOMPARE(window_->document()->cases()[0].name, QStringLiteral("Before A"));
    QCOMPARE(window_->document()->projectToJsonString(), before);
    QVERIFY(window_->document()->state().importSource.file.isEmpty());

    // Redo has to bring back more than the open case: the second case, its tick and the import
    // record are checked as well.
    window_->undoStack()->redo();
    QCOMPARE(window_->document()->cases().size(), std::size_t(2));
    QCOMPARE(window_->document()->cases()[1].name, QStringLiteral("Dry"));
    QVERIFY(window_->document()->cases()[1].checked);
    QCOMPARE(window_->document()->state().importSource.analysis, QStringLiteral("Main"));
}

// Each row holds the raw bytes of a file and the text its box must show. When plain is true the
// message is the whole text; when false it is only the opening, and a reason must follow.
void TestGszImport::refusalsAskNothingAndChangeNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("plain");
    // These bytes are bare XML without the archive around them, so reading fails before there is
    // any model to look at.
    QTest::newRow("not an archive") << QByteArray("<GSIData/>") << "Could not read this file:\n" << false;
    // The file reads well but gives no case, so its notes become the message: first the material
    // without a StressStrain block, then the two skipped analyses in file order, with a blank line
    // between notes.
    QTest::newRow("only SEEP/W and SIGMA/W")
        << QByteArray::fromStdString(tarvelo::gszExportArchive("m.xml", kSeepOnly))
        << "No analysis of this file was imported. Analyses of other GeoStudio types (SEEP/W, SIGMA/W and so on) "
           "are not imported.\n\nmaterial \"Clay\" has no strength parameters\n\nanalysis \"Seep\" is a SEEP/W "
           "analysis, not SLOPE/W; skipped\n\nanalysis \"Sigma\" is a SIGMA/W analysis, not SLOPE/W; skipped"
        << true;
    // GeoStudio 2023's seepage-only file, its meshed geometry included: the same message.
    std::ifstream seep(TARVELO_TEST_DATA "/gsz/newer_seep_only.xml", std::ios::binary);
    // Stream iterators copy the file byte for byte. The formatted >> operator would drop white
    // space and stop at the first gap.
    const std::string seepXml((std::istreambuf_iterator<char>(seep)), std::istreambuf_iterator<char>());
    QTest::newRow("2023 SEEP/W only") << QByteArray::fromStdString(tarvelo::gszExportArchive("m.xml", seepXml))
                                      << "No analysis of this file was imported. Analyses of other GeoStudio types "
                                         "(SEEP/W, SIGMA/W and so on) are not imported.\n\nanalysis \"Seepage\" is "
                                         "a SEEP/W analysis, not SLOPE/W; skipped"
                                      << true;
    // A newer model with content the conversion has not seen is refused as a whole.
    QTest::newRow("unseen 2023 content") << QByteArray::fromStdString(tarvelo::gszExportArchive(
                                                "m.xml", R"(<GSIData Version="11.0"><Mystery/></GSIData>)"))
                                         << "Could not read this file:\n"
                                         << false;
}

// Runs one refused file against a window with unsaved work and checks that the project text, the
// undo stack and the modified flag all stay as they were.
void TestGszImport::refusalsAskNothingAndChangeNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, plain);
    // The edit is what gives this test its force: on a modified window an import that asked too
    // early would show a save question, and the box count would be 2.
    editSomething();
    const std::string before = window_->document()->projectToJsonString();
    const int steps = window_->undoStack()->count();
    const QString path = dir_.filePath(QStringLiteral("refused.gsz"));
    // Written directly and not through write(), which would wrap the bytes in an archive and spoil
    // the row that is meant not to be one.
    std::ofstream(path.toStdString(), std::ios::binary) << bytes.toStdString();
    BoxAnswers boxes;
    window_->parts().imports->importGszFile(path);
    // The window is modified, yet no save question came: the refusal comes first.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(message), qPrintable(boxes.texts[0]));
    // For a row that is not plain, the opening "Could not read this file:" with its line break is
    // 26 characters long, so the box must hold more than 36. That shows a reason was added without
    // fixing its wording.
    QVERIFY2(plain ? boxes.texts[0] == message : boxes.texts[0].size() > message.size() + 10,
             qPrintable(boxes.texts[0]));
    // The message can quote names from the file, and a name may hold characters such as < and >,
    // like "Clay <upper>" in the larger model. As plain text they are shown and not taken for
    // markup.
    QCOMPARE(boxes.formats[0], Qt::PlainText);
    QCOMPARE(window_->document()->projectToJsonString(), before);
    QCOMPARE(window_->undoStack()->count(), steps);
    QVERIFY(window_->document()->isModified());
}

// The file itself is good here, so the import gets as far as the save question. Cancel must then
// leave everything alone: project text, number of cases, undo steps and notes window.
void TestGszImport::cancelAtTheSaveQuestionChangesNothing() {
    editSomething();
    const std::string before = window_->document()->projectToJsonString();
    const int steps = window_->undoStack()->count();
    BoxAnswers boxes(true);
    window_->parts().imports->importGszFile(write(QStringLiteral("cancelled.gsz"), kTwoOfFive));
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Save the changes to \"untitled\" before importing "
                                                     "\"cancelled.gsz\"?")});
    QCOMPARE(window_->document()->projectToJsonString(), before);
    QCOMPARE(window_->document()->cases().size(), std::size_t(1));
    QCOMPARE(window_->undoStack()->count(), steps);
    QCOMPARE(visibleNotesWindows(), 0);
}

// The window's reader takes every case the conversion writes, so the failure of the last stage is
// played by services whose load refuses, and whose restore may refuse too.
class RefusingServices : public tarvelo::ImportFileServices {
public:
    explicit RefusingServices(bool restoreFails) : restoreFails_(restoreFails) {}
    // The log of calls in the order they came. Each method writes its own word, so comparing the
    // whole list proves both what was done and what was not.
    QStringList calls;

    QWidget *window() override { return nullptr; }
    QString projectPath() override { return {}; }
    // Answers yes, so the import goes on past the question. The action text is logged too, which
    // pins the wording handed to the save question.
    bool maybeSaveChanges(const QString &action) override {
        calls << "ask " + action;
        return true;
    }
    void captureStateBefore() override { calls << "capture"; }
    // The word is logged before the throw, so the list of calls is the same whether the restore
    // works or fails.
    void restoreStateBefore() override {
        calls << "restore";
        if (restoreFails_)
            throw std::runtime_error("The project text is empty.");
    }
    void resetToFreshProject() override { calls << "reset"; }
    std::string projectToJsonString() override { return {}; }
    // Refuses whatever text it is given. The exception's message is the reason that the box has to
    // repeat.
    void loadProjectFromJsonString(const std::string &) override {
        calls << "load";
        throw std::runtime_error("The project's geometry has no regions.");
    }
    // One method logs two different words, so the list shows whether the flag that was raised is
    // also lowered after the load has thrown.
    void setLoading(bool loading) override { calls << (loading ? "loading" : "loaded"); }
    // This and the methods from the case list to the notes, apart from the canvas update, belong
    // to an import that succeeds. They log as well, so that any of them being called after the
    // failed load breaks the comparison.
    void replaceCases(std::vector<tarvelo::AnalysisCase>) override { calls << "cases"; }
    void refreshCaseList() override { calls << "list"; }
    void updateCanvasFromInputs() override { calls << "canvas"; }
    void zoomToExtent() override { calls << "zoom"; }
    void clearProjectPath() override { calls << "untitled"; }
    void pushWholeWindowStep(const QString &) override { calls << "step"; }
    void setStatus(const QString &, const QString &) override { calls << "status"; }
    void showImportNotes(const QString &, const QStringList &, const QStringList &) override { calls << "notes"; }

private:
    bool restoreFails_;
};

// The tail is what follows the shared opening of the message. If the restore fails too, it must
// carry that second reason in brackets and warn against saving.
void TestGszImport::aFirstCaseThatWillNotLoadRestoresTheWindow_data() {
    QTest::addColumn<bool>("restoreFails");
    QTest::addColumn<QString>("tail");
    QTest::newRow("restored") << false << "\n\nYour previous model has been restored.";
    QTest::newRow("not restored") << true
                                  << "\n\nThe document could NOT be restored either (The project text is empty.). "
                                     "Save nothing from this window; reopen your file.";
}

// Plays the failure after the window was already reset. The state is captured before the reset,
// the load throws, the loading flag is lowered, and only then is the state restored and the canvas
// redrawn. Restoring comes after the flag is down, and the expected list holds that order.
void TestGszImport::aFirstCaseThatWillNotLoadRestoresTheWindow() {
    QFETCH(bool, restoreFails);
    QFETCH(QString, tail);
    const QString path = write(QStringLiteral("load.gsz"), kTwoOfFive);
    RefusingServices services(restoreFails);
    BoxAnswers boxes;
    // The importer is built on the refusing services and not on the window's, so window_ takes no
    // part in this import.
    tarvelo::GszImport(services).importGszFile(path);
    QCOMPARE(boxes.texts,
             QStringList{"The converted model would not load:\nThe project's geometry has no regions." + tail});
    QCOMPARE(boxes.formats.value(0), Qt::PlainText);
    // Nothing replaced, no step: the loading flag is down again and the section drawn from what is back.
    QCOMPARE(services.calls, (QStringList{"ask importing \"load.gsz\"", "capture", "reset", "loading", "load", "loaded",
                                          "restore", "canvas"}));
}

// An item of the note stays while the page still holds the value the file gave. The test moves
// values away and back, then checks another case, an undo to the start and a reload of the saved
// project.
void TestGszImport::fromFileItemsLeaveAndReturn() {
    // A skewed grid is searched through the search polygon.
    const std::string xml =
        replaced(kTwoOfFive, R"(<DataPoint Number="7" X="10" Y="40"/>)", R"(<DataPoint Number="7" X="14" Y="40"/>)");
    // Answers any box that should come up, so that an unexpected one cannot block the test.
    BoxAnswers boxes;
    window_->parts().imports->importGszFile(write(QStringLiteral("limits.gsz"), xml));
    tarvelo::SearchPage *page = window_->parts().searchPage;
    QVERIFY(page);
    QLabel *note = field<QLabel>(page, "importedSettingsNote");
    const QString opening = QStringLiteral("From the .gsz file, not this program's defaults: ");
    // The expected texts use a decimal point, and comparing them exactly also holds under a locale
    // that writes decimals with a comma. The depth of 0.50 comes from MinSlipSurfaceDepth of Main,
    // and the limits 5.00 to 35.00 from its SlipSurfaceLimit.
    const QString area = QStringLiteral("min sliding area 0.00 m2 (a drawn section: 1.00; SLOPE/W has none)");
    const QString depth = QStringLiteral("min sliding depth 0.50 m (a drawn section: 0.10)");
    const QString limits = QStringLiteral("slip limits x 5.00 to 35.00 (a drawn section: off)");
    const QString polygon = QStringLiteral("the search polygon (a drawn section: off)");
    // The list has a fixed order: area, depth, limits, polygon. The note joins the same list with
    // semicolons, so both are checked from the same four texts.
    QCOMPARE(window_->parts().imports->fromGszSettings(), (QStringList{area, depth, limits, polygon}));
    QCOMPARE(note->text(), opening + (QStringList{area, depth, limits, polygon}).join("; ") + ".");
    QVERIFY(!note->isHidden());
    // Saved before any widget is touched, so it holds all four settings as imported. The last part
    // of the test loads it again.
    const std::string saved = window_->document()->documentToJsonString(true);

    // A number counts once its edit is finished, as the page records it.
    const auto enter = [](QDoubleSpinBox *spin, double value) {
        // setValue() alone does not emit editingFinished(), which a user's Enter or loss of focus
        // would, so the signal is sent by hand.
        spin->setValue(value);
        Q_EMIT spin->editingFinished();
    };
    enter(field<QDoubleSpinBox>(page, "minSlidingAreaSpin"), 1.0);
    QCOMPARE(note->text(), opening + (QStringList{depth, limits, polygon}).join("; ") + ".");
    // Going back to the file's value brings the item back in its old place, so the item depends on
    // the present value and not on whether it was ever edited.
    enter(field<QDoubleSpinBox>(page, "minSlidingAreaSpin"), 0.0);
    QCOMPARE(window_->parts().imports->fromGszSettings(), (QStringList{area, depth, limits, polygon}));
    // The two limits form one item. Moving only the right one from 35 to 36 makes the whole item
    // leave, although the left is still 5.
    enter(field<tarvelo::PreciseSpinBox>(page, "rightLimitSpin"), 36.0);
    QCOMPARE(window_->parts().imports->fromGszSettings(), (QStringList{area, depth, polygon}));
    enter(field<tarvelo::PreciseSpinBox>(page, "rightLimitSpin"), 35.0);
    // The right limit is back at 35, so here the limits item leaves because of its check box
    // alone. The polygon has only its check box to go by.
    field<QCheckBox>(page, "slipLimitsCheckBox")->setChecked(false);
    field<QCheckBox>(page, "gridPolygonCheckBox")->setChecked(false);
    // 0.3 is neither the file's 0.50 nor the 0.10 of a drawn section. The item still leaves, so
    // what counts is being different from the file, not being equal to the default.
    enter(field<QDoubleSpinBox>(page, "minDepthSpin"), 0.3);
    QCOMPARE(window_->parts().imports->fromGszSettings(), (QStringList{area}));
    // With the last item gone the label is both emptied and hidden, so no opening words are left
    // standing without a list.
    enter(field<QDoubleSpinBox>(page, "minSlidingAreaSpin"), 2.0);
    QVERIFY(note->text().isEmpty());
    QVERIFY(note->isHidden());

    // The second case has the file's defaults but the depth; a project without a record none.
    window_->document()->applyCaseState(1);
    QCOMPARE(window_->parts().imports->fromGszSettings(), (QStringList{area}));
    QVERIFY(!note->isHidden());
    // Index 0 undoes every step at once, the import and the edits after it, and so returns to a
    // project that has no import record.
    window_->undoStack()->setIndex(0);
    QVERIFY(window_->document()->state().importSource.file.isEmpty());
    QVERIFY(window_->parts().imports->fromGszSettings().isEmpty());
    QVERIFY(note->isHidden());
    // The record lives on in the saved project: opening it names the settings again.
    window_->document()->loadDocumentFromJsonString(saved);
    // All four items are back, because the text was saved before the edits above and the record of
    // the file's values was saved with it.
    QCOMPARE(window_->parts().imports->fromGszSettings(), (QStringList{area, depth, limits, polygon}));
    QVERIFY(!note->isHidden());
}

// File > Import of a file with a number that is no number: the analyses that use it are not
// imported and the notes say why, quoting the text; one the whole file depends on refuses the file.
// The two files GeoStudio 2023 wrote with "NaN" for a unit weight and "20abc" for a coordinate are
// stood in for by the hand-made anchored wall of the same layout.
void TestGszImport::numbersThatAreNoneAreNamed_data() {
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("box");       // the one message box, or empty when the import goes through
    QTest::addColumn<QStringList>("cases"); // the cases imported
    QTest::addColumn<QString>("note");      // a note the box or the notes window holds
    QTest::addColumn<QString>("status");    // how the status line opens after an import
    std::ifstream file(TARVELO_TEST_DATA "/gsz/newer_reinforced.xml", std::ios::binary);
    // The wall model is read whole, since each row of this file is the same text with a single
    // value replaced.
    const std::string wall((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Every analysis refused: the box says so, and blames no other kind of analysis the file has none of.
    QTest::newRow("2023 unit weight NaN")
        << QString::fromStdString(replaced(wall, "<UnitWeight>19<", "<UnitWeight>NaN<"))
        << "No analysis of this file was imported: its 4 SLOPE/W analysis/analyses could not be, for the reasons "
           "below.\n\n"
        << QStringList{}
        << "analysis \"Reduced\" is NOT imported: its region 1 is of material \"Fill\" (ID 1), whose UnitWeight is "
           "\"NaN\", not a finite number"
        << "";
    // A coordinate is shared geometry and no single analysis owns it, so the whole file is refused
    // and the box begins like that of an unreadable file. The note column is empty, as the box
    // column already holds the reason.
    QTest::newRow("2023 coordinate 20abc")
        << QString::fromStdString(replaced(wall, "<Point ID=\"2\" X=\"16\"", "<Point ID=\"2\" X=\"20abc\""))
        << "Could not read this file:\nThis file is not imported: point 2 has X = \"20abc\", and a coordinate must be "
           "a number within ±10000000 m, so the point cannot be placed where the file puts it."
        << QStringList{} << ""
        << "";
    // The count is of the whole file: one imported, one refused by name, three of other kinds.
    QTest::newRow("2012 pressure 1,5 in one of two analyses")
        << QString::fromStdString(replaced(kTwoOfFive, "<Pressure>10<", "<Pressure>1,5<")) << "" << QStringList{"Dry"}
        << "analysis \"Main\" is NOT imported: its PressureLine 1 Pressure is \"1,5\", not a finite number"
        << "Imported 1 of the 5 analyses in the file (1 refused: \"Main\"; 3 not SLOPE/W) from numbers.gsz; ";
    // Sand is the material of region 2 in the contexts of both Main and Dry, so one bad angle
    // refuses both. The file also has analyses of other kinds, which is why this message adds the
    // sentence about them and the one for the wall does not.
    QTest::newRow("2012 material of both analyses")
        << QString::fromStdString(replaced(kTwoOfFive, "<PhiPrime>35<", "<PhiPrime>35abc<"))
        << "No analysis of this file was imported: its 2 SLOPE/W analysis/analyses could not be, for the reasons "
           "below. Analyses of other GeoStudio types (SEEP/W, SIGMA/W and so on) are not imported.\n\n"
        << QStringList{} << "material \"Sand\" (ID 2) is NOT imported: its PhiPrime is \"35abc\", not a finite number"
        << "";
}

// Opens the file the way a user does, through the menu action and its dialog. A row with a box
// text must leave the project as it was; a row without one must import the named cases and show
// the note.
void TestGszImport::numbersThatAreNoneAreNamed() {
    QFETCH(QString, xml);
    QFETCH(QString, box);
    QFETCH(QStringList, cases);
    QFETCH(QString, note);
    QFETCH(QString, status);
    // Gives the refused rows unsaved work to keep. In the row that imports, the save question is
    // answered with Discard by the box answers.
    editSomething();
    const std::string before = window_->document()->projectToJsonString();
    const QString path = write(QStringLiteral("numbers.gsz"), xml.toStdString());

    BoxAnswers boxes;
    // Queued before the action is triggered, because trigger() does not return while the file
    // dialog is open. The shot then fires inside the dialog's own event loop. A failing QVERIFY in
    // here leaves only the lambda, not the test.
    QTimer::singleShot(0, [path] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(files);
        files->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class. It is virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(files)->accept();
    });
    window_->findChild<QAction *>(QStringLiteral("importGszAction"))->trigger();

    if (!box.isEmpty()) {
        // Refused before anything is asked: the window keeps the project it had.
        QCOMPARE(boxes.texts.size(), 1);
        // The box must begin with the expected text and hold the note somewhere after it. An empty
        // note is contained in any text, so for the coordinate row only the first check bites.
        QVERIFY2(boxes.texts[0].startsWith(box), qPrintable(boxes.texts[0]));
        QVERIFY2(boxes.texts[0].contains(note), qPrintable(boxes.texts[0]));
        QCOMPARE(window_->document()->projectToJsonString(), before);
        return;
    }
    QStringList names;
    for (const tarvelo::AnalysisCase &c : window_->document()->cases())
        names << c.name;
    // Compares names and order together, so a refused analysis that slipped in as a case would
    // show up here.
    QCOMPARE(names, cases);
    QCOMPARE(visibleNotesWindows(), 1);
    notesWindow()->findChild<QPushButton *>(QStringLiteral("importNotesCopy"))->click();
    // The copied text is split into lines, so the note has to be one complete line. A note with
    // anything before or after it would not match.
    QVERIFY2(QApplication::clipboard()->text().split('\n').contains(note),
             qPrintable(QApplication::clipboard()->text()));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a60;"));
    // Only the opening is compared, up to the semicolon before the number of notes. The counts in
    // it add up to the file: 1 imported, 1 refused and 3 of other kinds make 5.
    QVERIFY2(window_->statusLine()->text().startsWith(status), qPrintable(window_->statusLine()->text()));
}

// Supplies main() with an application object and runs the private slots. The class is declared in
// a .cpp file, so its generated meta-object code has to be included below.
QTEST_MAIN(TestGszImport)
#include "moc_WindowTestCase.cpp"
#include "tst_gsz_import.moc"
