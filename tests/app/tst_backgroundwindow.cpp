// The background drawing in the main window: File > Import opens its tool window, and a project
// opened, an undo and a case switch all show the project's drawing.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectFiles.h"
#include "import/BackgroundDrawing.h"
#include "import/BackgroundImageDialog.h"
#include "results/CasesPanel.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

namespace {

// Drives the drawing through the real menu, tool window and file dialog, then checks that the
// stored file path, the image on the canvas and the undo texts agree. importAction() walks the
// menu bar by the entries' exact texts, ampersands included, and returns null when one is renamed,
// which its caller checks. The longer test is a single sequence, place, save, reset, reopen,
// clone, remove and undo, in which each step starts from the state the last one left.
QAction *importAction(MainWindow &window, const QString &text) {
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&File") || !menu->menu())
            continue;
        for (QAction *sub : menu->menu()->actions()) {
            if (sub->text() != QLatin1String("&Import") || !sub->menu())
                continue;
            for (QAction *action : sub->menu()->actions())
                if (action->text() == text)
                    return action;
        }
    }
    return nullptr;
}

} // namespace

class TestBackgroundWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void menuEntryOpensTheToolWindowOnce();
    void openedProjectUndoAndCaseSwitchShowTheDrawing();
};

void TestBackgroundWindow::menuEntryOpensTheToolWindowOnce() {
    QAction *action = importAction(*window_, QStringLiteral("&Background image (trace a drawing)..."));
    QVERIFY(action);
    action->trigger();
    auto *dialog = window_->findChild<tarvelo::BackgroundImageDialog *>(QStringLiteral("backgroundImageDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), window_.get());
    // Closing must only hide the dialog: the second trigger has to bring back this same object,
    // and the pointer is used again below.
    dialog->close();
    action->trigger();
    QCOMPARE(window_->findChildren<tarvelo::BackgroundImageDialog *>().size(), 1);
    QVERIFY(dialog->isVisible());
}

void TestBackgroundWindow::openedProjectUndoAndCaseSwitchShowTheDrawing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("scans/section.png"));
    // QImage::save() does not create folders, so the subfolder has to exist first.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("scans"))));
    // The uneven size identifies the picture: later checks recognise it on the canvas by its 120 x
    // 60 alone.
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    QVERIFY(image.save(picture));

    // Placed through the tool window's Open..., then saved and opened again.
    window_->parts().backgroundDrawing->onBackgroundImage();
    // Queued before the request below, because the file dialog blocks in its own event loop; the
    // timer fires inside that loop and answers it. accept() is protected in QFileDialog, hence the
    // cast to QDialog.
    QTimer::singleShot(0, [picture] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(files);
        files->selectFile(picture);
        static_cast<QDialog *>(files)->accept();
    });
    Q_EMIT window_->parts().backgroundDrawing->backgroundDialog()->openRequested();
    QCOMPARE(window_->canvas()->backgroundDrawing().image.size(), QSize(120, 60));
    QCOMPARE(window_->undoStack()->text(window_->undoStack()->count() - 1), QStringLiteral("Background image"));

    const QString project = dir.filePath(QStringLiteral("dam.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(project));
    // Empties the canvas, so the picture seen after reopening can only have come from the project
    // file.
    window_->resetToFreshProject();
    QVERIFY(window_->canvas()->backgroundDrawing().image.isNull());
    QString error;
    QVERIFY2(window_->projectFiles()->openProjectFile(project, &error), qPrintable(error));
    QCOMPARE(window_->parts().backgroundDrawing->backgroundState().file, picture);
    QCOMPARE(window_->canvas()->backgroundDrawing().image.size(), QSize(120, 60));

    // Every case shows the one drawing of the project.
    window_->parts().casesPanel->onCloneCase();
    // Cloning also opens the copy, so going back to case 0 below is a real switch.
    QCOMPARE(window_->document()->openCaseIndex(), 1);
    QCOMPARE(window_->canvas()->backgroundDrawing().image.size(), QSize(120, 60));
    QVERIFY(window_->parts().casesPanel->applyCaseState(0));
    QCOMPARE(window_->canvas()->backgroundDrawing().image.size(), QSize(120, 60));

    // Removed, then the removal undone.
    Q_EMIT window_->parts().backgroundDrawing->backgroundDialog()->removeRequested();
    QVERIFY(window_->canvas()->backgroundDrawing().image.isNull());
    // index() - 1 is the command last done. It is read before undo(), which moves the index back
    // by one.
    QCOMPARE(window_->undoStack()->text(window_->undoStack()->index() - 1), QStringLiteral("Remove background image"));
    window_->undoStack()->undo();
    QCOMPARE(window_->parts().backgroundDrawing->backgroundState().file, picture);
    QCOMPARE(window_->canvas()->backgroundDrawing().image.size(), QSize(120, 60));
}

QTEST_MAIN(TestBackgroundWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_backgroundwindow.moc"
