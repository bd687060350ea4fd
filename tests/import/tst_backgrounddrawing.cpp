// The background drawing in the window, built without one: the project's record shown on the
// canvas, the tool window's edits as undo steps, the PDF page's line ends, removing, picking and
// the outside paths a project may name.
#include "import/BackgroundDrawing.h"

#include "PdfSamples.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "import/BackgroundImage.h"
#include "import/BackgroundImageDialog.h"

#include "../widgets/TestSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

using tarvelo::BackgroundDrawing;
using tarvelo::BackgroundImageState;

namespace {

// Runs answer on the modal dialog of the given type once the next command shows it.
template <typename Dialog> void whenShown(std::function<void(Dialog *)> answer) {
    // The commands under test block inside a modal dialog's own event loop, and this timer fires
    // there. It must therefore be queued before the command, as nothing after the command runs
    // until the dialog is closed.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // On failure this returns from the lambda alone, so answer is never called with a null
        // dialog.
        QVERIFY(dialog);
        answer(dialog);
    });
}

void chooseFile(const QString &path) {
    whenShown<QFileDialog>([path](QFileDialog *dialog) {
        dialog->selectFile(path);
        // accept is protected in QFileDialog but public in QDialog. The cast only changes the
        // access: the call is virtual and still runs the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    });
}

QCheckBox *checkBox(QWidget *parent, const QString &text) {
    for (QCheckBox *box : parent->findChildren<QCheckBox *>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// The tests mostly use this to ask whether a text is on show, with nullptr as the answer no.
QLabel *labelWithText(QWidget *parent, const QString &text) {
    for (QLabel *label : parent->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// A page of 200 x 100 points holding the given straight lines.
QByteArray pageContent(int lines) {
    // Line i is vertical at x = 10 + 15 i, from y = 10 to y = 90, so three lines stand at 10, 25
    // and 40. PDF counts y from the bottom: at 72 dpi the start (10, 10) of the first line is
    // image pixel (10, 100 - 10) = (10, 90).
    QByteArray content = "1 w ";
    for (int i = 0; i < lines; ++i)
        content += QByteArray::number(10 + 15 * i) + " 10 m " + QByteArray::number(10 + 15 * i) + " 90 l S ";
    return content;
}

// Two pages: two lines on the first, three on the second.
QByteArray twoPagePdf() {
    // The references rely on the order of this list, counted from 1: 3 and 5 are the pages, 4 and
    // 6 their contents. Inserting an object means renumbering them. Both pages inherit the
    // MediaBox from object 2.
    return pdf_test::buildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 200 100] >>",
         "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << >> >>", pdf_test::stream({}, pageContent(2)),
         "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << >> >>", pdf_test::stream({}, pageContent(3))});
}

// The window's parts the drawing works with, wired as the window wires them.
struct Window {
    // The document gets its undo stack, case and baseline before the drawing is attached. The
    // connection at the end carries changes of the record to the canvas, which is why the tests
    // see an image right after load without asking for a refresh.
    Window() {
        document.setUndoStack(&stack);
        document.startSingleCase(QStringLiteral("Case 1"));
        document.takeSnapshotBaseline();
        frame.resize(800, 600);
        canvas = new SlopeCanvas(&frame);
        canvas->resize(800, 600);
        drawing = std::make_unique<BackgroundDrawing>(document, *canvas, &frame);
        QObject::connect(&document, &tarvelo::ProjectDocument::viewPrefsChanged, drawing.get(),
                         &BackgroundDrawing::refreshBackground);
    }

    // The project's record replaced as opening a project replaces it.
    void load(const BackgroundImageState &background) {
        // Goes through the JSON text, so the background has to survive being written and read.
        // Loading adds no undo step of its own: the tests count only the steps made afterwards.
        tarvelo::ProjectState state = document.state();
        state.background = background;
        document.loadProjectFromJsonString(tarvelo::projectToJsonString(state));
    }

    // Lists the step texts from the oldest on. Comparing the whole list also catches a step too
    // many, such as one edit recorded twice.
    QStringList steps() const {
        QStringList names;
        for (int i = 0; i < stack.count(); ++i)
            names << stack.text(i);
        return names;
    }

    // The order of the members matters, as they are destroyed from the last to the first: the
    // drawing goes before the frame, which owns the canvas, and before the document it refers to,
    // while the stack outlives the document.
    QUndoStack stack;
    tarvelo::ProjectDocument document;
    QWidget frame;
    SlopeCanvas *canvas = nullptr;
    std::unique_ptr<BackgroundDrawing> drawing;
};

} // namespace

class TestBackgroundDrawing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before each test, so a folder remembered by one does not carry over into the next.
    void init() { PrivateSettings::clear(); }
    void openingReplacesThePlacedDrawing();
    void opacityAloneDoesNotReload();
    void pageChangeReplacesTheLineEnds();
    void pictureHasNoLineEnds();
    void removingLeavesTheDialogWithNoImage();
    void pickingOnlyWhileTheDialogPicks();
    void undoAndRedoShowTheDrawingAgain();
    void drawingThatCannotBeOpenedChangesNothing();
    void pictureOfTooManyPixelsIsRefusedBeforeItIsDecoded();
    void movedDrawingIsReportedAndReturns();
    void networkPathAskedOncePerPath();

private:
    PrivateSettings settings;
    // Shared by the tests and deleted with its contents when the test object goes. Tests that
    // overwrite or move a drawing work in a temporary directory of their own, so the two files
    // named below stay as they were made.
    QTemporaryDir dir;
    QString pngPath;
    QString pdfPath;
};

void TestBackgroundDrawing::initTestCase() {
    QVERIFY(settings.isValid());
    QVERIFY(dir.isValid());
    pngPath = dir.filePath(QStringLiteral("section.png"));
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(pngPath));
    pdfPath = dir.filePath(QStringLiteral("plans.pdf"));
    QVERIFY(pdf_test::writeFile(pdfPath, twoPagePdf()));
}

void TestBackgroundDrawing::openingReplacesThePlacedDrawing() {
    Window w;
    // The old record has points, a fit and a placement of its own. They belong to the PDF's pixels
    // and would mean nothing on another image, so opening a file has to drop them.
    BackgroundImageState placed;
    placed.file = pdfPath;
    placed.points = {{1, 2, 3.0, 4.0}, {5, 6, 7.0, 8.0}};
    placed.placement = {0.2, 0, 0, -0.2, 9, 9};
    placed.calibrated = true;
    w.load(placed);
    QVERIFY(!w.drawing->backgroundImage().isNull());

    // Taken before opening, since the new drawing is to be fitted into what the canvas shows at
    // that moment.
    const QRectF view = w.canvas->visibleWorldRect();
    chooseFile(pngPath);
    w.drawing->openBackgroundFile();
    const BackgroundImageState &now = w.drawing->backgroundState();
    QCOMPARE(now.file, pngPath);
    QVERIFY(now.points.empty());
    QVERIFY(!now.calibrated);
    // The whole picture in view, centred.
    const auto [left, top] = now.placement.to_world(0, 0);
    // Pixel (0, 0) is the upper left corner and (300, 150) the lower right one.
    const auto [right, bottom] = now.placement.to_world(300, 150);
    QVERIFY(left >= view.left() - 1e-9 && right <= view.right() + 1e-9);
    // World y grows upward while QRectF calls its smaller y top, so the lower edge of the picture
    // is compared with view.top() and the upper edge with view.bottom().
    QVERIFY(bottom >= view.top() - 1e-9 && top <= view.bottom() + 1e-9);
    QVERIFY(qAbs((left + right) / 2 - view.center().x()) < 1e-9);
    QCOMPARE(w.drawing->backgroundImage().size(), QSize(300, 150));
    QCOMPARE(w.canvas->backgroundDrawing().image.size(), QSize(300, 150));
    QCOMPARE(w.steps(), QStringList{QStringLiteral("Background image")});
    // The folder of the chosen file is remembered for the next time, read here through a plain
    // QSettings as the program would see it.
    QCOMPARE(QSettings().value(QStringLiteral("recentFolders/background")).toString(), dir.path());
    // The PDF of the project, then the picture chosen: each read once.
    QCOMPARE(w.drawing->backgroundReads(), 2);
}

void TestBackgroundDrawing::opacityAloneDoesNotReload() {
    QTemporaryDir own;
    const QString path = own.filePath(QStringLiteral("scan.png"));
    QImage first(40, 20, QImage::Format_RGB32);
    first.fill(Qt::gray);
    QVERIFY(first.save(path));
    Window w;
    BackgroundImageState state;
    state.file = path;
    w.load(state);
    // Taken after the load, so the steps counted at the end start from the loaded record.
    w.document.takeSnapshotBaseline();
    w.drawing->onBackgroundImage();
    // Changed on disk behind the window's back: a reload would show the new size.
    QImage second(80, 20, QImage::Format_RGB32);
    second.fill(Qt::gray);
    QVERIFY(second.save(path));
    // The slider's 80 percent becomes 0.8 in the record and on the canvas. The image must still be
    // 40 pixels wide, because the file, page and dpi that decide what is read have not changed.
    w.drawing->backgroundDialog()->findChild<QSlider *>()->setValue(80);
    QCOMPARE(w.document.state().background.opacity, 0.8);
    QCOMPARE(w.canvas->backgroundDrawing().opacity, 0.8);
    QCOMPARE(w.drawing->backgroundImage().size(), QSize(40, 20));
    QCOMPARE(w.steps(), QStringList{QStringLiteral("Background image")});
}

void TestBackgroundDrawing::pageChangeReplacesTheLineEnds() {
    Window w;
    BackgroundImageState state;
    state.file = pdfPath;
    // At 72 dpi one PDF point is one pixel, so the line ends can be checked against the page's own
    // numbers.
    state.dpi = 72;
    w.load(state);
    w.document.takeSnapshotBaseline();
    QCOMPARE(w.drawing->backgroundPageCount(), 2);
    // Two ends for each line: 2 lines give 4 points here, and the 3 lines of the second page give
    // 6 below.
    QCOMPARE(w.drawing->backgroundSnapPoints().size(), std::size_t(4));
    QCOMPARE(w.drawing->backgroundSnapText(), QStringLiteral("2 lines (0 letter strokes left out)"));
    QCOMPARE(w.canvas->backgroundDrawing().snapPoints.size(), std::size_t(4));
    QVERIFY(w.canvas->backgroundDrawing().snapEnabled);
    // A line end in image pixels: x 10 points from the left, y 10 points from the top at 72 dpi.
    QCOMPARE(w.drawing->backgroundSnapPoints().front(), QPointF(10, 90));

    w.drawing->onBackgroundImage();
    tarvelo::BackgroundImageDialog *dialog = w.drawing->backgroundDialog();
    auto *page = dialog->findChild<QSpinBox *>();
    QVERIFY(page->isEnabled());
    QCOMPARE(page->maximum(), 2);
    // The field counts from 1 and the record from 0, so 2 is stored as 1. The change has to
    // replace the line ends of the first page, not add to them, and bring the dialog's text up to
    // date.
    page->setValue(2);
    QCOMPARE(w.document.state().background.page, 1);
    QCOMPARE(w.drawing->backgroundSnapPoints().size(), std::size_t(6));
    QCOMPARE(w.drawing->backgroundSnapText(), QStringLiteral("3 lines (0 letter strokes left out)"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("backgroundSnapInfo"))->text(),
             QStringLiteral("3 lines (0 letter strokes left out)"));
    // A change of page has a step text of its own, apart from the general "Background image".
    QCOMPARE(w.steps(), QStringList{QStringLiteral("Background image page")});
    // The snapping switch reaches the canvas.
    dialog->findChild<QCheckBox *>(QStringLiteral("backgroundSnapLines"))->click();
    // Switching off snapping is passed on through the record like any other edit of the dialog.
    QVERIFY(!w.canvas->backgroundDrawing().snapEnabled);
}

void TestBackgroundDrawing::pictureHasNoLineEnds() {
    Window w;
    BackgroundImageState state;
    state.file = pngPath;
    w.load(state);
    w.drawing->onBackgroundImage();
    QVERIFY(w.drawing->backgroundSnapPoints().empty());
    QVERIFY(w.drawing->backgroundSnapText().isEmpty());
    // A picture reports 0 pages and an empty line text, and it is the empty text that leaves the
    // snapping box disabled.
    QCOMPARE(w.drawing->backgroundPageCount(), 0);
    QVERIFY(!w.drawing->backgroundDialog()->findChild<QCheckBox *>(QStringLiteral("backgroundSnapLines"))->isEnabled());
}

void TestBackgroundDrawing::removingLeavesTheDialogWithNoImage() {
    Window w;
    BackgroundImageState state;
    state.file = pdfPath;
    // Page, lock and points are all set away from their defaults, so the checks after removal show
    // that the whole record is reset and not just the file name. The lock does not stand in the
    // way of removing.
    state.page = 1;
    state.locked = true;
    state.points = {{1, 2, 3.0, 4.0}};
    w.load(state);
    w.document.takeSnapshotBaseline();
    w.drawing->onBackgroundImage();
    tarvelo::BackgroundImageDialog *dialog = w.drawing->backgroundDialog();
    QVERIFY(labelWithText(dialog, QStringLiteral("plans.pdf")));
    // Sent directly in place of a click, so this test covers what the drawing does with the
    // request, not the button.
    Q_EMIT dialog->removeRequested();
    const BackgroundImageState &now = w.drawing->backgroundState();
    QVERIFY(now.file.isEmpty());
    QCOMPARE(now.page, 0);
    QVERIFY(!now.locked);
    QVERIFY(now.points.empty());
    QVERIFY(labelWithText(dialog, QStringLiteral("No image")));
    QVERIFY(w.canvas->backgroundDrawing().image.isNull());
    QVERIFY(w.canvas->backgroundDrawing().snapPoints.empty());
    QCOMPARE(w.steps(), QStringList{QStringLiteral("Remove background image")});
}

void TestBackgroundDrawing::pickingOnlyWhileTheDialogPicks() {
    Window w;
    BackgroundImageState state;
    state.file = pngPath;
    state.placement = {0.1, 0, 0, -0.1, 0, 15};
    w.load(state);
    w.document.takeSnapshotBaseline();
    w.drawing->onBackgroundImage();
    tarvelo::BackgroundImageDialog *dialog = w.drawing->backgroundDialog();
    // The dialog owns the picking state. Its pickingChanged signal is what turns the canvas's pick
    // mode on and off.
    dialog->setPicking(true);
    QVERIFY(w.canvas->backgroundDrawing().pickMode);
    // A pick on the canvas becomes a reference row, and a "Background image" step.
    Q_EMIT w.canvas->backgroundPointPicked(120.0, 30.0);
    // The canvas reports a pick in image pixels, so 120 is stored as u as it stands, without going
    // through the placement.
    QCOMPARE(w.document.state().background.points.size(), std::size_t(1));
    QCOMPARE(w.document.state().background.points[0].u, 120.0);
    QCOMPARE(w.steps(), QStringList{QStringLiteral("Background image")});

    // An ordinary edit keeps picking on; locking ends it.
    checkBox(dialog, QStringLiteral("Show"))->click();
    QVERIFY(w.canvas->backgroundDrawing().pickMode);
    checkBox(dialog, QStringLiteral("Lock"))->click();
    QVERIFY(!w.canvas->backgroundDrawing().pickMode);
    // Unlocking does not resume the pick that locking ended, so it is asked for again.
    checkBox(dialog, QStringLiteral("Lock"))->click();
    dialog->setPicking(true);
    QVERIFY(w.canvas->backgroundDrawing().pickMode);
    // Closed: picking ends, and a press on the canvas picks nothing.
    dialog->close();
    QVERIFY(!w.canvas->backgroundDrawing().pickMode);
    // The signal was sent by hand above. Here a real mouse press has to find its way through a
    // shown window, at the middle of the 800 x 600 canvas, and must not add a second point.
    w.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    QTest::mouseClick(w.canvas, Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(w.document.state().background.points.size(), std::size_t(1));
}

void TestBackgroundDrawing::undoAndRedoShowTheDrawingAgain() {
    Window w;
    chooseFile(pngPath);
    w.drawing->openBackgroundFile();
    w.drawing->onBackgroundImage();
    QVERIFY(!w.canvas->backgroundDrawing().image.isNull());
    // Going back to the empty record has to clear the canvas and the open dialog too, and redo has
    // to bring the image back from the file name the record holds.
    w.stack.undo();
    QVERIFY(w.drawing->backgroundState().file.isEmpty());
    QVERIFY(w.canvas->backgroundDrawing().image.isNull());
    QVERIFY(labelWithText(w.drawing->backgroundDialog(), QStringLiteral("No image")));
    w.stack.redo();
    QCOMPARE(w.drawing->backgroundState().file, pngPath);
    QCOMPARE(w.canvas->backgroundDrawing().image.size(), QSize(300, 150));
    QVERIFY(labelWithText(w.drawing->backgroundDialog(), QStringLiteral("section.png")));
}

void TestBackgroundDrawing::drawingThatCannotBeOpenedChangesNothing() {
    Window w;
    BackgroundImageState state;
    state.file = pngPath;
    w.load(state);
    w.document.takeSnapshotBaseline();
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QVERIFY(pdf_test::writeFile(broken, "not a picture"));
    QString shown;
    whenShown<QFileDialog>([&shown, broken](QFileDialog *dialog) {
        // One openBackgroundFile call opens both windows in turn. The answer to the message box is
        // therefore queued before the file dialog is accepted, and its timer fires once the box
        // has its own event loop.
        whenShown<QMessageBox>([&shown](QMessageBox *box) {
            QCOMPARE(box->objectName(), QStringLiteral("backgroundOpenFailedBox"));
            QCOMPARE(box->windowTitle(), QStringLiteral("Background image"));
            shown = box->text();
            box->accept();
        });
        dialog->selectFile(broken);
        static_cast<QDialog *>(dialog)->accept();
    });
    w.drawing->openBackgroundFile();
    // Only the start is compared, since the reason that follows is worded elsewhere. On failure
    // the whole text is printed.
    QVERIFY2(shown.startsWith(QStringLiteral("Cannot read %1: ").arg(broken)), qPrintable(shown));
    // The new file is read before the record is touched: the earlier drawing stays and there is no
    // step to undo.
    QCOMPARE(w.drawing->backgroundState().file, pngPath);
    QVERIFY(w.steps().isEmpty());
}

void TestBackgroundDrawing::pictureOfTooManyPixelsIsRefusedBeforeItIsDecoded() {
    // 35 bytes of GIF declaring 9728 x 14080 pixels: decoded, over a gigabyte.
    const QString huge = QStringLiteral(TARVELO_TEST_DATA "/import/huge.gif");
    Window w;
    QString shown;
    whenShown<QFileDialog>([&shown, huge](QFileDialog *dialog) {
        whenShown<QMessageBox>([&shown](QMessageBox *box) {
            QCOMPARE(box->objectName(), QStringLiteral("backgroundOpenFailedBox"));
            shown = box->text();
            box->accept();
        });
        dialog->selectFile(huge);
        static_cast<QDialog *>(dialog)->accept();
    });
    w.drawing->openBackgroundFile();
    // 9728 x 14080 is about 137 million pixels, over the limit of 80 million. The size is known
    // from the file's header, so the refusal need not wait for the pixels.
    QCOMPARE(shown, QStringLiteral("Cannot read %1: the picture is 9728 x 14080 pixels, more than the 80 million a "
                                   "background drawing may have. Save it at a lower resolution and open that.")
                        .arg(huge));
    QVERIFY(w.drawing->backgroundState().file.isEmpty());
    QVERIFY(w.steps().isEmpty());

    // A project naming it opens without the drawing, and says why.
    BackgroundImageState state;
    state.file = huge;
    w.load(state);
    QVERIFY(w.drawing->backgroundImage().isNull());
    // Choosing the file and opening a project that names it must give the same sentence, and here
    // there is no message box, only the stored load error.
    QCOMPARE(w.drawing->backgroundLoadError(), shown);
}

void TestBackgroundDrawing::movedDrawingIsReportedAndReturns() {
    QTemporaryDir own;
    const QString path = own.filePath(QStringLiteral("a.png"));
    const QString away = own.filePath(QStringLiteral("away.png"));
    // Copied and then renamed, so that path names a file which is missing while its contents wait
    // under another name.
    QVERIFY(QFile::copy(pngPath, path));
    QVERIFY(QFile::rename(path, away));
    Window w;
    BackgroundImageState state;
    state.file = path;
    w.load(state);
    w.drawing->onBackgroundImage();
    const QString reason = QStringLiteral("The background image is not where the project says: %1").arg(path);
    QCOMPARE(w.drawing->backgroundLoadError(), reason);
    QVERIFY(labelWithText(w.drawing->backgroundDialog(), reason));
    // The report gives the bare file name and adds two separate remarks: the file was not found,
    // and without a fit the position has no meaning.
    QCOMPARE(tarvelo::backgroundReportLine(w.drawing->backgroundState(), w.drawing->backgroundLoadError()),
             QStringLiteral("Background drawing (not printed): a.png (not found when this report was made); not placed "
                            "(no fit): its position means nothing"));
    // The record stayed: once the file is back, the next refresh shows it.
    QVERIFY(QFile::rename(away, path));
    // A failed read is not remembered as final. The path in the record is the same as before, yet
    // this refresh tries it again and clears the error, also in the open dialog.
    w.drawing->refreshBackground();
    QCOMPARE(w.drawing->backgroundImage().size(), QSize(300, 150));
    QVERIFY(w.drawing->backgroundLoadError().isEmpty());
    QVERIFY(!labelWithText(w.drawing->backgroundDialog(), reason));
}

void TestBackgroundDrawing::networkPathAskedOncePerPath() {
    Window w;
    BackgroundImageState state;
    state.file = QStringLiteral("//fileserver/drawings/section.png");
    int asked = 0;
    // Queued before the load, because load reaches refreshBackground through the document's signal
    // and the question comes up inside that call.
    whenShown<QMessageBox>([&asked](QMessageBox *box) {
        ++asked;
        QCOMPARE(box->objectName(), QStringLiteral("backgroundNetworkBox"));
        QCOMPARE(box->text(), QStringLiteral("The background drawing is on another computer: "
                                             "//fileserver/drawings/section.png. Load it?"));
        box->button(QMessageBox::No)->click();
    });
    w.load(state);
    QCOMPARE(asked, 1);
    // Answering No keeps the path in the record. Only the image is left out, so saving the project
    // would not lose the drawing.
    QCOMPARE(w.drawing->backgroundState().file, state.file);
    QVERIFY(w.drawing->backgroundImage().isNull());
    QCOMPARE(w.drawing->backgroundLoadError(),
             QStringLiteral("The background drawing is on another computer and was not loaded: "
                            "//fileserver/drawings/section.png"));
    // Loaded again (a case switch, an undo), the answer stands: a question now would be answered
    // here, and counted.
    QTimer::singleShot(0, [&asked] {
        // whenShown cannot be used here, as it fails when no dialog is up, and that is the
        // expected case. Should a box appear all the same, it is answered so the test does not
        // hang, and the count gives it away.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++asked;
            box->button(QMessageBox::No)->click();
        }
    });
    // A different opacity makes this a changed record with the same path, and the answer is tied
    // to the path.
    state.opacity = 0.9;
    w.load(state);
    w.drawing->refreshBackground();
    // Lets the event loop run, so the queued check above has had its turn before the count is
    // compared.
    QTest::qWait(20);
    QCOMPARE(asked, 1);
    QVERIFY(w.drawing->backgroundImage().isNull());
}

QTEST_MAIN(TestBackgroundDrawing)
#include "tst_backgrounddrawing.moc"
