// The window's picture commands: Copy picture and Export picture reach the picture export, and the
// canvas on screen is the same afterwards.
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "report/PictureExport.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMimeData>
#include <QSvgRenderer>
#include <QTimer>

// Triggers two picture actions of the window by object name and checks what they leave behind. The
// copy test records the canvas's view ranges, size and pixels, triggers the action, checks the
// clipboard and the status line, and then compares the canvas with that record. The export test
// only asks whether its dialog appears, and closes it from a timer queued before the trigger.
class TestPictureCommands : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void copyPictureFillsTheClipboardAndLeavesTheCanvas();
    void exportPictureOpensItsDialog();
};

void TestPictureCommands::copyPictureFillsTheClipboardAndLeavesTheCanvas() {
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    SlopeCanvas *canvas = window_->canvas();
    const SlopeCanvas::ViewState view = canvas->captureViewState();
    const QSize size = canvas->size();
    const QImage before = canvas->grab().toImage();

    auto *copy = window_->findChild<QAction *>(QStringLiteral("copyPictureAction"));
    QVERIFY(copy);
    copy->trigger();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasImage());
    // Parsing the SVG catches data that is present under the right type but is no drawing.
    QVERIFY(QSvgRenderer(data->data(QStringLiteral("image/svg+xml"))).isValid());
    QVERIFY(window_->statusLine()->text().startsWith(QStringLiteral("Picture copied (")));

    const SlopeCanvas::ViewState after = canvas->captureViewState();
    QCOMPARE(canvas->size(), size);
    QVERIFY(after.worldXMin == view.worldXMin && after.worldXMax == view.worldXMax &&
            after.worldYMin == view.worldYMin && after.worldYMax == view.worldYMax && after.autoFit == view.autoFit);
    QCOMPARE(canvas->grab().toImage(), before);
}

void TestPictureCommands::exportPictureOpensItsDialog() {
    QString shown;
    // Queued before the trigger, which returns only once the modal dialog has closed: the timer
    // fires in the dialog's own event loop. Without a modal dialog, shown stays empty and the
    // comparison fails.
    QTimer::singleShot(0, this, [&shown] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = dialog->objectName();
            dialog->reject();
        }
    });
    window_->findChild<QAction *>(QStringLiteral("exportPictureAction"))->trigger();
    QCOMPARE(shown, QStringLiteral("exportPictureDialog"));
}

QTEST_MAIN(TestPictureCommands)
#include "moc_WindowTestCase.cpp"
#include "tst_picturecommands.moc"
