// The slice-forces command opens the slice detail dialog on the rows of the surface on screen.
#include "WindowTestCase.h"
#include "tests/support/homogeneous_slope.h"

#include "app/MainWindow.h"
#include "document/ProjectDocument.h"
#include "results/SliceDetailDialog.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <utility>

// Sets up a slope with a specified circle, triggers the slice-forces command from the Results menu
// and checks the dialog that opens. The dialog is modal, so a queued timer reads its title and
// bold label and closes it, and the checks run on those copies afterwards.
class TestSliceDetailsWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void sliceForcesCommandOpensTheDialog();
};

void TestSliceDetailsWindow::sliceForcesCommandOpensTheDialog() {
    tarvelo::ProjectDocument *document = window_->document();
    fixture::drawHomogeneousSlope(document->edit());
    document->edit().analysis.sliceCount = 12;
    fixture::specifyCircleThroughFace(document->edit());
    // The edits above go straight into the state, so the parts they touch are announced together
    // before the command uses them.
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                            tarvelo::ProjectDocument::AnalysisSettings);

    QAction *command = nullptr;
    for (QAction *menu : window_->menuBar()->actions())
        if (menu->text() == QLatin1String("&Results") && menu->menu())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == QLatin1String("&Slice forces..."))
                    command = action;
    QVERIFY(command);

    // What the modal dialog showed, read while it runs (kept alive should it never open).
    auto seen = std::make_shared<std::pair<QString, QString>>();
    // Must be queued before the trigger: trigger() does not return while the dialog runs, and the
    // timer fires inside the dialog's event loop.
    QTimer::singleShot(0, this, [seen] {
        auto *dialog = qobject_cast<tarvelo::SliceDetailDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen->first = dialog->windowTitle();
        // The slice heading is picked out by its bold font; with several bold labels the last one
        // found would win.
        for (QLabel *l : dialog->findChildren<QLabel *>())
            if (l->font().bold())
                seen->second = l->text();
        // Closing the dialog here lets trigger() return.
        dialog->accept();
    });
    command->trigger();
    const QString title = seen->first, label = seen->second;
    QCOMPARE(title, QStringLiteral("Free Body Diagram and Force Polygon"));
    QVERIFY2(label.startsWith(QStringLiteral("Slice 1 of ")) && label.endsWith(QStringLiteral(" Method")),
             qPrintable(label));
    QVERIFY(!window_->findChild<tarvelo::SliceDetailDialog *>()); // destroyed after its run
}

QTEST_MAIN(TestSliceDetailsWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_slicedetails.moc"
