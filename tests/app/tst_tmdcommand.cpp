// File > New from AI description end to end: Read, the review's ticks and soil edits, Import as one
// undo step with the described cases, and Cancel in the review leaving the project and the
// settings as they were.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"

#include "descriptions/TmdReviewDialog.h"
#include "document/ProjectDocument.h"
#include "inputs/GeometryPage.h"
#include "results/CasesPanel.h"
#include "runs/AnalysisRuns.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// Three cases on a road embankment. The materials name the embankment alone, so the review's
// "Foundation 1" comes from the template's one layer. The markup in the assumption is there to
// show that it reaches the notes as plain text.
const char *kDescription = R"({"format": "tarvelo-model-description", "schema_version": "0.1",
    "title": "Road bank",
    "geometry": {"template": "Road embankment", "params": {"height": 5, "n_layers": 1, "traffic_load": 0}},
    "materials": [{"name": "Embankment", "unit_weight": 19, "c": 2, "phi": 32}],
    "water": [{"name": "Dry", "type": "none"}, {"name": "High", "type": "levels", "bank_level": 2}],
    "loads": [{"name": "Traffic", "type": "surcharge", "q": 10, "from_x": -2, "to_x": 2}],
    "cases": [{"name": "Dry", "water": "Dry"}, {"name": "Traffic", "water": "Dry", "loads": ["Traffic"]},
              {"name": "High water", "water": "High"}],
    "assumptions": [{"id": "A1", "text": "The <b>fill</b> is compacted."}]})";

// Answers the modal dialogs of the command as they come up, by object name; any other modal
// dialog (or one answered too often) is rejected so that a fault ends the test instead of hanging it.
class ModalDriver {
public:
    // Keyed by the dialog's object name; the function is handed the open dialog and runs inside
    // its event loop.
    std::map<QString, std::function<void(QWidget *)>> answers;
    // Object names in the order the dialogs came up. Tests compare the whole list, so a dialog too
    // many or too few fails them.
    QStringList seen;
    QStringList boxTexts; // the text of every message box seen

    // Call this before the command, which blocks while its dialogs are open; the timer then fires
    // inside their event loops.
    void start() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // True when nothing is modal or when the dialog was already answered. The name is
            // compared with the last one seen, so tmdDialog, tmdRefusal, tmdDialog counts as three
            // dialogs even if the first and third are the same widget.
            if (!modal || (!seen.isEmpty() && seen.back() == modal->objectName() && modal == last_)) {
                // A dialog left open after its answer (a description it refused) is closed after
                // a few seconds, so that the test fails instead of hanging.
                if (modal && ++stillOpen_ > 250) {
                    // Reached after more than 250 ticks of 20 ms, about 5 s. The marker makes the
                    // comparison of seen fail, and because it is now the last entry, a dialog that
                    // survives the reject is taken up as new on the next tick.
                    seen << QStringLiteral("(still open)");
                    stillOpen_ = 0;
                    if (auto *dialog = qobject_cast<QDialog *>(modal))
                        dialog->reject();
                }
                return;
            }
            stillOpen_ = 0;
            // The dialog is recorded before its answer runs, because the answer may close it;
            // nothing touches modal after the answer.
            last_ = modal;
            seen << modal->objectName();
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                boxTexts << box->text();
            const auto it = answers.find(modal->objectName());
            // The name is already in seen, so the fifth dialog is rejected even when it has an
            // answer; this stops a command that keeps reopening one. The longest sequence expected
            // here is three.
            if (it == answers.end() || seen.size() > 4) {
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                return;
            }
            it->second(modal);
        });
        timer_.start();
    }

private:
    // A member, so it stops when the driver goes out of scope and its handler cannot run on a dead
    // driver.
    QTimer timer_;
    // A QPointer turns null when the dialog is deleted, so a new dialog that happens to get the
    // old address is not taken for the one already answered.
    QPointer<QWidget> last_;
    // Ticks since the current dialog was answered; set back to 0 for each new one.
    int stillOpen_ = 0;
};

// A river bank built through its template job: two cases, the drawdown one with a quake, three
// assumptions of the file's own.
const char *kRiverBank = R"json({"format": "tarvelo-model-description", "schema_version": "0.1",
    "title": "River bank",
    "geometry": {"template": "River bank (riprap facing)",
                 "params": {"bank_height": 6, "river_level": 2, "bank_water_level": 5}},
    "materials": [{"name": "Compacted sand", "unit_weight": 19, "c": 5, "phi": 30},
                  {"name": "Foundation 1", "unit_weight": 18, "c": 10, "phi": 25}],
    "water": [{"name": "Normal", "type": "levels", "bank_level": 5, "river_level": 5},
              {"name": "Drawdown", "type": "levels", "bank_level": 5, "river_level": 2}],
    "seismic": [{"name": "Quake", "kh": 0.1, "kv": -0.05}],
    "cases": [{"name": "Normal", "water": "Normal"},
              {"name": "Rapid drawdown", "water": "Drawdown", "seismic": "Quake"}],
    "assumptions": [{"id": "A1", "text": "Bed level read from the drawing"}, {"id": "A2", "text": "Rock toe as drawn"},
                    {"id": "A3", "text": "No scour"}]})json";

// A cut slope given by its ground surface and three layers (one soil used twice), no template job;
// its second case is wet and shaken, its third a drawdown whose water line is drawn on the ground.
const char *kLayers = R"({"format": "tarvelo-model-description", "schema_version": "0.1",
    "title": "Cut slope",
    "surface": {"segments": [{"length": 5, "drop": 0}, {"length": 10, "drop": 4}, {"length": 6, "drop": 0},
                             {"length": 8, "drop": 3}]},
    "layers": [{"material": "Sand", "thickness": 3}, {"material": "Clay", "thickness": 6},
               {"material": "Sand", "thickness": 2}],
    "materials": [{"name": "Sand", "unit_weight": 18, "c": 2, "phi": 33},
                  {"name": "Clay", "unit_weight": 17.5, "c": 12, "phi": 22}],
    "water": [{"name": "Dry", "type": "none"}, {"name": "Wet", "type": "ru", "ru": 0.3},
              {"name": "Drawdown", "type": "levels", "bank_level": 4, "river_level": 1}],
    "seismic": [{"name": "Quake", "kh": 0.15, "kv": 0}],
    "cases": [{"name": "Dry", "water": "Dry"}, {"name": "Wet, quake", "water": "Wet", "seismic": "Quake"},
              {"name": "Drawdown", "water": "Drawdown"}],
    "assumptions": [{"id": "A1", "text": "Layer boundaries read as horizontal"}]})";

// Builds an answer that pastes text into the description dialog and clicks Read. The pointer alone
// is captured, so the text must live until the command has returned.
std::function<void(QWidget *)> reading(const char *text) {
    return [text](QWidget *dialog) {
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("tmdText"))->setPlainText(QString::fromUtf8(text));
        dialog->findChild<QPushButton *>(QStringLiteral("tmdRead"))->click();
    };
}

// The same answer for kDescription, as a plain function that can be assigned to the driver
// directly.
void readDescription(QWidget *dialog) {
    reading(kDescription)(dialog);
}

// The review keeps Import disabled until every assumption is ticked, so this has to run before
// Import is clicked.
void tickAll(QWidget *review) {
    auto *assumptions = review->findChild<QListWidget *>(QStringLiteral("tmdReviewAssumptions"));
    for (int i = 0; i < assumptions->count(); ++i)
        assumptions->item(i)->setCheckState(Qt::Checked);
}

QStringList assumptionLines(QWidget *review) {
    QStringList lines;
    auto *assumptions = review->findChild<QListWidget *>(QStringLiteral("tmdReviewAssumptions"));
    for (int i = 0; i < assumptions->count(); ++i)
        lines << assumptions->item(i)->text();
    return lines;
}

// Every file under dir, with its size and time: what the command must not create or change.
QStringList filesUnder(const QString &dir) {
    QStringList files;
    // Hidden and System are included so that dot files count too; QDir::Files alone would pass
    // over them.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The time in milliseconds is part of the line, so a file rewritten with the same content
        // and size can still show as a change.
        files << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size()) + QLatin1Char(' ') +
                     QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    // QDirIterator promises no order, and two listings are compared as whole lists.
    files.sort();
    return files;
}

// Gives the first top-level MainWindow that is not window, or null when there is none; the tests
// use it to see whether the review made a window of its own.
MainWindow *otherMainWindow(const MainWindow *window) {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *other = qobject_cast<MainWindow *>(widget); other && other != window)
            return other;
    return nullptr;
}

// The pixels of image within 3 of colour in each channel.
int pixelsOfColour(const QImage &image, const QColor &colour) {
    // In RGB32 each pixel is one 32-bit QRgb, which is what allows the scan line to be read
    // through the cast below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        // The comparison adds 1 or 0 for each pixel. All three channels must agree: a wanted value
        // of 200 accepts 197 to 203.
        for (int x = 0; x < rgb.width(); ++x)
            count += std::abs(qRed(line[x]) - colour.red()) <= 3 && std::abs(qGreen(line[x]) - colour.green()) <= 3 &&
                     std::abs(qBlue(line[x]) - colour.blue()) <= 3;
    }
    return count;
}

QSet<QWidget *> topLevels() {
    // Widgets closed with deleteLater() stay in the top-level list until their deletion is
    // delivered. Delivering it first keeps dialogs already on their way out from counting as left
    // behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Kept in a variable because begin() and end() must come from the same list.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return QSet<QWidget *>(widgets.begin(), widgets.end());
}

// Takes a copy of every key and value in the application's settings, so that two moments can be
// compared by content.
QMap<QString, QVariant> settingsNow() {
    QSettings settings;
    QMap<QString, QVariant> all;
    for (const QString &key : settings.allKeys())
        all.insert(key, settings.value(key));
    return all;
}

} // namespace

// Most tests follow one path: set the ModalDriver's answers, start it, run the blocking command,
// then compare the document, undo stack, files or windows. The answers may capture locals by
// reference, because the dialogs are over before the command returns.
class TmdCommandTest : public WindowTestCase {
    Q_OBJECT

    // The user's home and the desktop's folders for this test, so that a file the command writes
    // anywhere there is found.
    QTemporaryDir home_;

    // Asks QSettings for the path of its own store, so that a test can write and read that file
    // byte for byte.
    QString settingsFile() const { return QSettings().fileName(); }

    // The command read, built, reviewed with every assumption ticked and imported; the dialogs
    // seen, and the text of any message box after them.
    QStringList importThroughTheCommand(const char *text) {
        ModalDriver driver;
        driver.answers[QStringLiteral("tmdDialog")] = reading(text);
        driver.answers[QStringLiteral("tmdReview")] = [](QWidget *review) {
            // Lets the event loop run so that the review can draw and settle before it is used;
            // the other tests wait for the same reason.
            QTest::qWait(50);
            tickAll(review);
            review->findChild<QPushButton *>(QStringLiteral("tmdReviewImport"))->click();
        };
        driver.start();
        window_->onNewFromAiDescription();
        // A clean run gives just the two dialog names; the text of any message box is added so
        // that a failing comparison shows the reason.
        return driver.seen + driver.boxTexts;
    }

private Q_SLOTS:
    void initTestCase() {
        // This slot hides the fixture's own initTestCase(), so the fixture's set-up has to be
        // called by hand.
        WindowTestCase::initTestCase();
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
        // Each variable gets a folder of its own name under home_, for example XDG_DATA_HOME
        // inside it, so one listing of home_ covers them all.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qputenv(name, QFile::encodeName(home_.filePath(QString::fromLatin1(name))));
    }

    // The review's pictures are drawn without a second window, and the review writes nothing: no
    // settings, no files, no clipboard, and no window is left behind.
    void theReviewTouchesNothing_data() {
        QTest::addColumn<bool>("import");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Import") << true;
    }
    void theReviewTouchesNothing() {
        QFETCH(bool, import);
        // Written by hand, so that any rewrite of the store shows (it would drop the comment).
        const QByteArray known = "; kept as written\n[window]\ncases_shown=false\npage=3\npanel_collapsed=true\n"
                                 "panel_width=420\n\n[recentFolders]\nproject=/nowhere/projects\n"
                                 "tmd=/nowhere/descriptions\n";
        {
            QFile file(settingsFile());
            // QFile::open() does not create folders, and the settings folder may not exist yet.
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(known), known.size());
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard before"));
        // Listed after the settings file is written, so that its size and time belong to the
        // baseline.
        const QStringList filesBefore = filesUnder(home_.path()) + filesUnder(settings_.path());
        const QSet<QWidget *> windowsBefore = topLevels();

        ModalDriver driver;
        // Starts as true, so the check below also fails when the review's answer never ran.
        bool secondWindow = true;
        driver.answers[QStringLiteral("tmdDialog")] = readDescription;
        driver.answers[QStringLiteral("tmdReview")] = [&](QWidget *review) {
            QTest::qWait(50);
            // A soil edit is drawn in the next picture.
            auto *soils = review->findChild<QTableWidget *>(QStringLiteral("tmdReviewSoils"));
            // Column 3 is the friction angle; the surface and layers test below follows an edit in
            // this column into the material's phi.
            soils->item(0, 3)->setData(Qt::EditRole, 29.0);
            QTest::qWait(50);
            // Looked for while the review is still open and has drawn twice: a window made just
            // for drawing could be gone by the time the command returns.
            secondWindow = otherMainWindow(window_.get()) != nullptr;
            if (import) {
                tickAll(review);
                review->findChild<QPushButton *>(QStringLiteral("tmdReviewImport"))->click();
            } else {
                static_cast<QDialog *>(review)->reject();
            }
        };
        driver.start();
        window_->onNewFromAiDescription();

        QCOMPARE(driver.seen, QStringList({QStringLiteral("tmdDialog"), QStringLiteral("tmdReview")}));
        QVERIFY(!secondWindow);
        // Import brings the description's three cases; Cancel leaves the one the project had.
        QCOMPARE(window_->document()->cases().size(), std::size_t(import ? 3 : 1));
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), known);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("on the clipboard before"));
        QCOMPARE(filesUnder(home_.path()) + filesUnder(settings_.path()), filesBefore);
        // Both sets are taken after pending deletions are delivered, so a closed dialog still
        // waiting for its deletion does not count as a window left behind.
        QVERIFY(topLevels() == windowsBefore);
    }

    // The review's picture of each case is the described section: every region the import makes
    // is there in its soil's colour (a template's own colours, or the palette's for a section
    // built from its ground line), and a case with other water shows another picture.
    void theReviewPictureShowsTheDescribedRegions_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::newRow("template") << QByteArray(kDescription);
        QTest::newRow("ground line and layers") << QByteArray(kLayers);
    }
    void theReviewPictureShowsTheDescribedRegions() {
        QFETCH(QByteArray, description);
        ModalDriver driver;
        QImage first;
        QImage last;
        bool secondWindow = true;
        driver.answers[QStringLiteral("tmdDialog")] = reading(description.constData());
        driver.answers[QStringLiteral("tmdReview")] = [&](QWidget *review) {
            QTest::qWait(50);
            auto *pictureLabel = review->findChild<QLabel *>(QStringLiteral("tmdReviewPicture"));
            // The picture of the case selected when the review opens.
            first = pictureLabel->pixmap().toImage();
            auto *cases = review->findChild<QListWidget *>(QStringLiteral("tmdReviewCases"));
            // The last case differs from the first in its water: "High water" against "Dry" in the
            // template row, "Drawdown" against "Dry" in the layers row.
            cases->setCurrentRow(cases->count() - 1);
            QTest::qWait(50);
            last = pictureLabel->pixmap().toImage();
            secondWindow = otherMainWindow(window_.get()) != nullptr;
            // The description is imported as well, because the regions and materials of the
            // resulting project tell which colours the first picture must hold.
            tickAll(review);
            review->findChild<QPushButton *>(QStringLiteral("tmdReviewImport"))->click();
        };
        driver.start();
        window_->onNewFromAiDescription();
        QCOMPARE(driver.seen, QStringList({QStringLiteral("tmdDialog"), QStringLiteral("tmdReview")}));
        QVERIFY(!secondWindow);
        QVERIFY(!first.isNull());

        const tarvelo::ProjectState &state = window_->document()->state();
        QVERIFY(!state.regions.empty());
        for (std::size_t k = 0; k < state.regions.size(); ++k) {
            // regionMaterialIds runs parallel to regions, so entry k is the material of region k;
            // at() would throw if it were shorter.
            const int id = state.regionMaterialIds.at(k);
            // Material ids start at 1 and palette entries at 0, hence id - 1. The palette's colour
            // is the fallback and stays unless the material names a valid colour of its own.
            QColor colour = window_->canvas()->soilPalette().fill(id - 1);
            for (const tarvelo::Material &material : state.materials)
                if (material.id == id && QColor::isValidColorName(material.colour))
                    colour = QColor(material.colour);
            const int pixels = pixelsOfColour(first, colour);
            // More than 200 pixels asks for a filled area; a few matching pixels along an edge or
            // in a line of text do not make a region.
            QVERIFY2(pixels > 200, qPrintable(QStringLiteral("region %1 in %2: %3 pixel(s)")
                                                  .arg(state.regions[k].id)
                                                  .arg(colour.name())
                                                  .arg(pixels)));
        }
        QVERIFY(!last.isNull());
        QVERIFY(last != first);
    }

    // A description with a ground surface and layers goes through the sketch builder unseen: the
    // review lists the file's and the reader's assumptions once each, and Import makes the whole
    // project in one step that undo takes back.
    void surfaceAndLayersRoad() {
        window_->parts().geometryPage->onAddPoint();
        // Without unsaved changes the command asks no save question, so the list of dialogs seen
        // starts with tmdDialog. The added point stays in the project and is part of what undo
        // must restore.
        window_->document()->markUnmodified();
        const std::string before = window_->document()->projectToJsonString();

        ModalDriver driver;
        QStringList assumptions;
        bool importWaited = false;
        bool importAfterTicks = false;
        QStringList soilRows;
        driver.answers[QStringLiteral("tmdDialog")] = reading(kLayers);
        driver.answers[QStringLiteral("tmdReview")] = [&](QWidget *review) {
            QTest::qWait(50);
            // Read before the ticks and the soil edits, so the lines are those the review opened
            // with.
            assumptions = assumptionLines(review);
            auto *import = review->findChild<QPushButton *>(QStringLiteral("tmdReviewImport"));
            // Import has to wait for the ticks; the two flags record it before and after them and
            // are checked once the command is over.
            importWaited = !import->isEnabled();
            tickAll(review);
            importAfterTicks = import->isEnabled();
            auto *soils = review->findChild<QTableWidget *>(QStringLiteral("tmdReviewSoils"));
            // The names are noted before the edits below, so they are the description's own.
            for (int r = 0; r < soils->rowCount(); ++r)
                soilRows << soils->item(r, 0)->text();
            // The name and friction angle of row 0 change and nothing else, so sand should end as
            // 18, 2 and 35 instead of 18, 2 and 33, with clay as described.
            soils->item(0, 0)->setText(QStringLiteral("Dense sand"));
            soils->item(0, 3)->setData(Qt::EditRole, 35.0);
            QTest::qWait(50);
            import->click();
        };
        driver.start();
        window_->onNewFromAiDescription();

        QCOMPARE(driver.seen, QStringList({QStringLiteral("tmdDialog"), QStringLiteral("tmdReview")}));
        // One assumption from the file, A1, and three added by the reader, R1 to R3. The
        // elevations in R3 follow from the description: the drops 0 + 4 + 0 + 3 put the crest at y
        // = 7, and the thicknesses 3 + 6 + 2 put the base at y = -11.
        QCOMPARE(assumptions.size(), 4);
        QCOMPARE(assumptions[0], QStringLiteral("A1  Layer boundaries read as horizontal"));
        // The frame of the levels, to be confirmed like the rest: a level from the base shows here.
        QVERIFY2(assumptions[3].startsWith(QStringLiteral("R3  Water levels (bank_level, river_level) are elevations y "
                                                          "with the toe of the ground surface at y = 0: the crest is "
                                                          "at y = 7 and the base of the lowest layer at y = -11.")),
                 qPrintable(assumptions[3]));
        QVERIFY2(assumptions[1].startsWith(QStringLiteral("R1  Case \"Drawdown\": the bank at 4 above the river at 1")),
                 qPrintable(assumptions[1]));
        QVERIFY2(assumptions[2].startsWith(QStringLiteral("R2  kh is positive out of the slope")),
                 qPrintable(assumptions[2]));
        QVERIFY(importWaited);
        QVERIFY(importAfterTicks);

        // Sand is one soil in two layers: one row, whose edit reaches both of its materials.
        QCOMPARE(soilRows, QStringList({QStringLiteral("Sand"), QStringLiteral("Clay")}));
        const tarvelo::ProjectState &state = window_->document()->state();
        // One region for each layer, although two of the layers share a soil.
        QCOMPARE(state.regions.size(), std::size_t(3));
        QStringList names;
        for (const tarvelo::Material &material : state.materials) {
            names << material.name;
            const QVector<double> values{material.unitWeight, material.c, material.phi};
            // Whatever is not Clay must carry the edited sand values, so an edit that reached just
            // one of the two sand layers fails here.
            QCOMPARE(values, material.name == QStringLiteral("Clay") ? QVector<double>({17.5, 12, 22})
                                                                     : QVector<double>({18, 2, 35}));
        }
        QCOMPARE(names,
                 QStringList({QStringLiteral("Dense sand"), QStringLiteral("Clay"), QStringLiteral("Dense sand")}));
        QCOMPARE(window_->document()->cases().size(), std::size_t(3));
        QCOMPARE(window_->document()->cases()[1].name, QStringLiteral("Wet, quake"));
        // The source is named by the description's title, as the text was pasted and has no file
        // name.
        QCOMPARE(state.importSource.file, QStringLiteral("Cut slope"));
        QVERIFY(state.importSource.notes.contains(
            QStringLiteral("Assumption A1 (made by the AI): Layer boundaries read as horizontal")));
        // The history is the one step of the import.
        QCOMPARE(window_->undoStack()->count(), 1);
        QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("New from AI description"));

        window_->undoStack()->undo();
        QCOMPARE(window_->document()->projectToJsonString(), before);
        QCOMPARE(window_->document()->cases().size(), std::size_t(1));
    }

    // A description's number that is no number, a page with a fraction or a number too large for a
    // double is an issue at its key when the description is read: the description goes no further.
    void numbersNotTakenWholeStopTheReading_data() {
        // from must occur in kLayers as written; to takes its place, and issue is the text the
        // dialog must show for it.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("issue");
        QTest::newRow("a cohesion as text") << R"("c": 2,)"
                                            << R"("c": "2",)"
                                            << "materials[0].c: must be a number";
        QTest::newRow("a cohesion null") << R"("c": 2,)"
                                         << R"("c": null,)"
                                         << "materials[0].c: must be a number";
        QTest::newRow("a friction angle too large for a double")
            << R"("phi": 33})"
            << R"("phi": 1e400})"
            << "materials[0].phi: 1e400 is too large a number: it lies beyond the largest a double holds (about "
               "1.8e308)";
        QTest::newRow("a length as a switch") << R"({"length": 10, "drop": 4})"
                                              << R"({"length": true, "drop": 4})"
                                              << "surface.segments[1].length: must be a number";
    }
    void numbersNotTakenWholeStopTheReading() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, issue);
        QString text = QString::fromUtf8(kLayers);
        QVERIFY(text.contains(from));
        // Replaces the first occurrence alone, which is why the expected keys point where they do:
        // the first "c": 2, and the first "phi": 33 both belong to materials[0], and the length of
        // 10 is the second segment, index 1.
        text.replace(text.indexOf(from), from.size(), to);
        const std::string before = window_->document()->projectToJsonString();
        ModalDriver driver;
        QString shown;
        // A failed reading leaves the dialog open with its errors, so the label is read right
        // after the click and the dialog is then rejected to let the command return.
        driver.answers[QStringLiteral("tmdDialog")] = [&](QWidget *dialog) {
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("tmdText"))->setPlainText(text);
            dialog->findChild<QPushButton *>(QStringLiteral("tmdRead"))->click();
            shown = dialog->findChild<QLabel *>(QStringLiteral("tmdErrors"))->text();
            static_cast<QDialog *>(dialog)->reject();
        };
        driver.start();
        // This test goes through the menu's action, where the others call the window's slot.
        QAction *command = window_->findChild<QAction *>(QStringLiteral("newFromAiAction"));
        QVERIFY(command);
        command->trigger();
        // One dialog and no review: the description stopped at the reading.
        QCOMPARE(driver.seen, QStringList{QStringLiteral("tmdDialog")});
        QVERIFY2(shown.startsWith(QStringLiteral("This description cannot be used:\n")) && shown.contains(issue),
                 qPrintable(shown));
        QCOMPARE(window_->document()->projectToJsonString(), before);
    }

    // A description that cannot be put on its section is refused in one warning, whichever road
    // it takes, and the project stays as it was.
    void misfitsAreRefusedInOneWarning_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("reason");
        // The reason ends after the first region's name, so the rest of the template's region list
        // may change without touching this row.
        QTest::newRow("template: a material that is no region")
            << QByteArray(R"json({"format": "tarvelo-model-description", "schema_version": "0.1",
                "geometry": {"template": "River bank (riprap facing)", "params": {"bank_height": 6}},
                "materials": [{"name": "Fill", "unit_weight": 19, "c": 5, "phi": 30}],
                "water": [{"name": "Dry", "type": "none"}], "cases": [{"name": "Dry", "water": "Dry"}]})json")
            << QStringLiteral("materials[0].name: \"Fill\" is not a region of this template (Rock facing, ");
        // The text reads without an issue and fails when the section is built, so the reason
        // carries the generator's own sentence.
        QTest::newRow("template: wall piles with no shear capacity")
            << QByteArray(R"json({"format": "tarvelo-model-description", "schema_version": "0.1",
                "geometry": {"template": "Retaining wall (cantilever)",
                             "params": {"n_piles": 2, "pile_shear_capacity": 0}},
                "water": [{"name": "Dry", "type": "none"}], "cases": [{"name": "Dry", "water": "Dry"}]})json")
            << QStringLiteral("Could not build that section: Retaining wall: piles were asked for with no shear "
                              "capacity and without Ito-Matsui.");
        // The numbers in the reason come from the description: the drops 0 + 4 + 0 put the top at
        // y = 4, the thicknesses 3 + 6 put the base at y = -9, and a bank level of 20 lies above
        // that top.
        QTest::newRow("surface: water over the top")
            << QByteArray(R"({"format": "tarvelo-model-description", "schema_version": "0.1",
                "surface": {"segments": [{"length": 5, "drop": 0}, {"length": 10, "drop": 4}, {"length": 6, "drop": 0}]},
                "layers": [{"material": "Sand", "thickness": 3}, {"material": "Clay", "thickness": 6}],
                "materials": [{"name": "Sand", "unit_weight": 18, "c": 2, "phi": 33},
                              {"name": "Clay", "unit_weight": 17.5, "c": 12, "phi": 22}],
                "water": [{"name": "Flood", "type": "levels", "bank_level": 20}],
                "cases": [{"name": "Flood", "water": "Flood"}]})")
            << QStringLiteral("cases[0].water: water \"Flood\": the level in the bank (20) is above the top of the "
                              "section (4). Levels are elevations y in the section's frame, where the ground runs "
                              "from y = 0 to y = 4 above a base at y = -9, not heights above the base");
    }
    void misfitsAreRefusedInOneWarning() {
        QFETCH(QByteArray, description);
        QFETCH(QString, reason);
        const std::string before = window_->document()->projectToJsonString();
        const QSet<QWidget *> windowsBefore = topLevels();
        ModalDriver driver;
        // OK on the refusal goes back to the description with its text and the reasons, to be
        // corrected there; the second visit cancels.
        int visits = 0;
        QString textKept;
        QString reasonsShown;
        driver.answers[QStringLiteral("tmdDialog")] = [&](QWidget *dialog) {
            // The first visit pastes and reads; the second notes what the dialog still shows and
            // cancels, which ends the command.
            if (++visits == 1) {
                reading(description.constData())(dialog);
                return;
            }
            textKept = dialog->findChild<QPlainTextEdit *>(QStringLiteral("tmdText"))->toPlainText();
            reasonsShown = dialog->findChild<QLabel *>(QStringLiteral("tmdErrors"))->text();
            static_cast<QDialog *>(dialog)->reject();
        };
        driver.answers[QStringLiteral("tmdRefusal")] = [](QWidget *box) {
            static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        };
        driver.start();
        window_->onNewFromAiDescription();
        // The driver takes the second tmdDialog as a new dialog because the refusal came up in
        // between.
        QCOMPARE(driver.seen,
                 QStringList({QStringLiteral("tmdDialog"), QStringLiteral("tmdRefusal"), QStringLiteral("tmdDialog")}));
        QCOMPARE(textKept, QString::fromUtf8(description));
        QVERIFY2(reasonsShown.startsWith(QStringLiteral("The description cannot be put on a section:\n")) &&
                     reasonsShown.contains(reason),
                 qPrintable(reasonsShown));
        // value(0) gives an empty string when no box came up, so the check fails with a message;
        // an index would be out of range.
        QVERIFY2(driver.boxTexts.value(0).contains(reason), qPrintable(driver.boxTexts.value(0)));
        QCOMPARE(window_->document()->projectToJsonString(), before);
        QVERIFY(topLevels() == windowsBefore);
    }

    // Both roads, imported, give every described case a finite F.S. from the window's own run;
    // the second case of each, the harder one (a drawdown, or water with or without a quake), stands
    // lower than the first, so each case runs on its own inputs.
    void everyImportedCaseHasAFiniteFs_data() {
        // The names are listed in the order of the description's cases, and each is checked at its
        // own index.
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QStringList>("caseNames");
        QTest::newRow("river bank template")
            << QByteArray(kRiverBank) << QStringList({QStringLiteral("Normal"), QStringLiteral("Rapid drawdown")});
        QTest::newRow("surface and layers")
            << QByteArray(kLayers)
            << QStringList({QStringLiteral("Dry"), QStringLiteral("Wet, quake"), QStringLiteral("Drawdown")});
        // The sample descriptions a new user is shown.
        const auto sample = [](const char *name) {
            // TARVELO_TEST_DATA has to be a string literal, since it is joined to the rest of the
            // path at compile time.
            QFile file(QStringLiteral(TARVELO_TEST_DATA "/tmd/") + QLatin1String(name));
            // A sample that cannot be opened becomes an empty description, so it troubles its own
            // row and not the others.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTest::newRow("river-bank sample")
            << sample("tryout_riverbank.tmd.json")
            << QStringList({QStringLiteral("Normal water"), QStringLiteral("Rapid drawdown")});
        QTest::newRow("layers sample") << sample("tryout_layers.tmd.json")
                                       << QStringList(
                                              {QStringLiteral("Dry with traffic"), QStringLiteral("Wet winter")});
    }
    void everyImportedCaseHasAFiniteFs() {
        QFETCH(QByteArray, description);
        QFETCH(QStringList, caseNames);
        const QStringList seen = importThroughTheCommand(description.constData());
        QVERIFY2(seen == QStringList({QStringLiteral("tmdDialog"), QStringLiteral("tmdReview")}),
                 qPrintable(seen.join(QLatin1Char('\n'))));
        const std::vector<tarvelo::AnalysisCase> &cases = window_->document()->cases();
        QCOMPARE(int(cases.size()), caseNames.size());
        std::vector<double> factors;
        for (int i = 0; i < caseNames.size(); ++i) {
            QCOMPARE(window_->document()->cases()[std::size_t(i)].name, caseNames[i]);
            // The case is applied before the run because the search works on the active case;
            // without it each pass would run on the same inputs.
            QVERIFY(window_->parts().casesPanel->applyCaseState(i));
            const std::optional<double> fs =
                window_->parts().analysisRuns->runSearchForActiveCaseBody(caseNames[i], false);
            QVERIFY2(fs.has_value(), qPrintable(window_->statusLine()->text()));
            QVERIFY2(std::isfinite(*fs) && *fs > 0, qPrintable(QString::number(*fs)));
            factors.push_back(*fs);
        }
        // The comparison is strict, so two cases run on the same inputs would give equal factors
        // and fail. It needs at least two cases in each row; a third is checked for a finite value
        // alone.
        QVERIFY2(factors[1] < factors[0], qPrintable(QStringLiteral("%1 vs %2").arg(factors[1]).arg(factors[0])));
    }
    // Takes the template road through Import with one soil edited, then checks that cases, notes,
    // materials and undo history all come from that one command.
    void importMakesTheProjectInOneStep() {
        const int stepsBefore = window_->undoStack()->count();
        ModalDriver driver;
        bool importWaited = false;
        bool pictureShown = false;
        driver.answers[QStringLiteral("tmdDialog")] = readDescription;
        driver.answers[QStringLiteral("tmdReview")] = [&](QWidget *review) {
            QTest::qWait(50);
            auto *pictureLabel = review->findChild<QLabel *>(QStringLiteral("tmdReviewPicture"));
            pictureShown = !pictureLabel->pixmap().isNull();
            auto *import = review->findChild<QPushButton *>(QStringLiteral("tmdReviewImport"));
            importWaited = !import->isEnabled();
            auto *assumptions = review->findChild<QListWidget *>(QStringLiteral("tmdReviewAssumptions"));
            for (int i = 0; i < assumptions->count(); ++i)
                assumptions->item(i)->setCheckState(Qt::Checked);
            auto *soils = review->findChild<QTableWidget *>(QStringLiteral("tmdReviewSoils"));
            // The soil is found by name, so the test does not depend on the order of the rows.
            // "Foundation 1" is not in the description, so this edits a soil that the template
            // brought.
            for (int r = 0; r < soils->rowCount(); ++r)
                if (soils->item(r, 0)->text() == QStringLiteral("Foundation 1")) {
                    soils->item(r, 0)->setText(QStringLiteral("Stiff clay"));
                    soils->item(r, 3)->setData(Qt::EditRole, 27.5);
                }
            QTest::qWait(50);
            import->click();
        };
        driver.start();
        window_->onNewFromAiDescription();

        QCOMPARE(driver.seen, QStringList({QStringLiteral("tmdDialog"), QStringLiteral("tmdReview")}));
        QVERIFY(importWaited);
        QVERIFY(pictureShown);
        const tarvelo::ProjectDocument &document = *window_->document();
        QCOMPARE(document.cases().size(), std::size_t(3));
        QCOMPARE(document.cases()[0].name, QStringLiteral("Dry"));
        QCOMPARE(document.cases()[2].name, QStringLiteral("High water"));
        // The project opens on the first described case.
        QCOMPARE(document.openCaseIndex(), 0);
        QCOMPARE(window_->undoStack()->count(), stepsBefore + 1);
        // Only the end of the line is compared, which leaves the counts of points and regions
        // before it free to change with the template.
        QVERIFY2(window_->statusLine()->text().endsWith(
                     QStringLiteral(" 3 analysis case(s) from the description; search grid back to Auto.")),
                 qPrintable(window_->statusLine()->text()));
        const tarvelo::ProjectState &state = document.state();
        QCOMPARE(state.importSource.file, QStringLiteral("Road bank"));
        QCOMPARE(state.importSource.notes.value(0), QStringLiteral("From a model description (.tmd.json): Road bank"));
        // The tags must still stand in the note letter for letter, neither dropped nor escaped.
        QVERIFY(state.importSource.notes.contains(
            QStringLiteral("Assumption A1 (made by the AI): The <b>fill</b> is compacted.")));
        // Without the flag, a project with no "Stiff clay" at all would go through the loop
        // unnoticed.
        bool renamed = false;
        for (const tarvelo::Material &material : state.materials) {
            QVERIFY(material.name != QStringLiteral("Foundation 1"));
            if (material.name == QStringLiteral("Stiff clay")) {
                renamed = true;
                QCOMPARE(material.phi, 27.5);
            }
            // 19 is the unit weight the description gives; it must win over the template's own
            // value.
            if (material.name == QStringLiteral("Embankment"))
                QCOMPARE(material.unitWeight, 19.0);
        }
        QVERIFY(renamed);
        // The preview window is gone.
        int windows = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            windows += qobject_cast<MainWindow *>(widget) ? 1 : 0;
        QCOMPARE(windows, 1);
    }

    // The review is reached with a description that could be imported, so whatever changed would
    // come from reading or previewing it.
    void cancelInTheReviewChangesNothing() {
        const std::string before = window_->document()->projectToJsonString();
        const int stepsBefore = window_->undoStack()->count();
        // Compared by key and value; the byte-for-byte check of the settings file is in
        // theReviewTouchesNothing().
        const auto settingsBefore = settingsNow();
        ModalDriver driver;
        driver.answers[QStringLiteral("tmdDialog")] = readDescription;
        driver.answers[QStringLiteral("tmdReview")] = [](QWidget *review) {
            QTest::qWait(50);
            static_cast<QDialog *>(review)->reject();
        };
        driver.start();
        window_->onNewFromAiDescription();
        QCOMPARE(driver.seen, QStringList({QStringLiteral("tmdDialog"), QStringLiteral("tmdReview")}));
        QCOMPARE(window_->document()->projectToJsonString(), before);
        QCOMPARE(window_->undoStack()->count(), stepsBefore);
        QCOMPARE(settingsNow(), settingsBefore);
    }
};

QTEST_MAIN(TmdCommandTest)
#include "moc_WindowTestCase.cpp"
#include "tst_tmdcommand.moc"
