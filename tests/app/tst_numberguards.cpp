// Every number box of the window and of the dialogs its commands open has its number guard, given
// by the field maker that made it: a box made bare would take "95" as 9 and "3,5" as 35 again.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"
#include "import/DxfImport.h"
#include "inputs/GeometryPage.h"
#include "inputs/ReinforcePage.h"
#include "inputs/SectionEditor.h"
#include "inputs/WaterPage.h"
#include "templates/TemplateDialog.h"
#include "templates/TemplateJobs.h"
#include "widgets/TypedNumberGuard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// TARVELO_TEST_DATA must expand to a string literal, because the "/" is joined to it at compile
// time. fixture("app", "typed-cells.tvlp") gives the data folder followed by
// /app/typed-cells.tvlp.
QString fixture(const char *folder, const char *name) {
    return QStringLiteral(TARVELO_TEST_DATA "/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(name);
}

// The boxes under root that have no guard, by object name (and the dialog they are in), and the
// count of those that have one.
struct Scan {
    QStringList unguarded;
    // Kept so that a place where no box was found can be told from one where all boxes passed; the
    // test requires it to be above zero.
    int guarded = 0;
};

// Adds to what is already in the result, so one Scan can collect several pages. Hidden boxes are
// found too, and a box met in two scans is counted twice, which does no harm as the count is just
// compared with zero.
void scan(const QWidget *root, Scan &into) {
    for (QAbstractSpinBox *box : root->findChildren<QAbstractSpinBox *>()) {
        // A spin box of another kind, such as a date field, fails this test and is listed as
        // unguarded whatever children it has.
        const bool number = qobject_cast<QSpinBox *>(box) || qobject_cast<QDoubleSpinBox *>(box);
        // Direct children alone are searched, and the guard must name this very box, so a guard
        // that sits elsewhere or watches another box does not count.
        const auto *guard = box->findChild<tarvelo::TypedNumberGuard *>(QString(), Qt::FindDirectChildrenOnly);
        if (number && guard && guard->box() == box)
            ++into.guarded;
        else
            into.unguarded << root->objectName() + QLatin1Char('/') + box->objectName();
    }
}

// Scans the next modal dialog the call opens once it shows, then closes it.
void scanNextDialog(Scan &into, const std::function<void(QDialog &)> &before = {}) {
    // A modal dialog keeps the triggering call from returning, so the scan has to run from a timer
    // inside the dialog's own event loop. The result is held by reference and must outlive the
    // polling.
    auto *poll = new QTimer;
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, polls, &into, before] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog) {
            // Stopped before the work starts, so that events handled during it cannot bring a
            // second tick. The timer is in the middle of its own signal, hence deleteLater and not
            // delete.
            poll->stop();
            poll->deleteLater();
            if (before)
                before(*dialog);
            scan(dialog, into);
            // Closing the dialog is what lets the call that opened it return to the test.
            dialog->reject();
        } else if (++*polls > 1500) {
            // At 10 ms a poll, 1500 polls are about 15 seconds. When it gives up the result stays
            // empty, and the test's check for at least one guarded box then fails.
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

} // namespace

class TestNumberGuards : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void everyNumberBoxHasItsGuard_data();
    void everyNumberBoxHasItsGuard();

private:
    void open(const char *name) {
        QString error;
        QVERIFY2(window_->projectFiles()->openProjectFile(fixture("app", name), &error), qPrintable(error));
    }
};

// Each value picks one branch of the test. A row added without its branch scans nothing and fails
// on the count of guarded boxes.
void TestNumberGuards::everyNumberBoxHasItsGuard_data() {
    QTest::addColumn<QString>("place");
    QTest::newRow("the window, every page") << QStringLiteral("window");
    QTest::newRow("move / offset") << QStringLiteral("move");
    QTest::newRow("preferences") << QStringLiteral("preferences");
    QTest::newRow("export picture") << QStringLiteral("export picture");
    QTest::newRow("background image") << QStringLiteral("background");
    QTest::newRow("new from template, every job") << QStringLiteral("template");
    QTest::newRow("new from dimensions") << QStringLiteral("dimensions");
    QTest::newRow("water line") << QStringLiteral("water line");
    QTest::newRow("soil properties") << QStringLiteral("soil");
    QTest::newRow("reinforcement") << QStringLiteral("reinforcement");
    QTest::newRow("DXF import") << QStringLiteral("dxf");
    // Qt makes the colour dialog's boxes; the program guards them when it opens it.
    QTest::newRow("colour of a material") << QStringLiteral("colour");
}

void TestNumberGuards::everyNumberBoxHasItsGuard() {
    QFETCH(QString, place);
    open("typed-cells.tvlp");
    // A failed QVERIFY2 in open() returns from open() alone, so the failure is asked for here
    // before the test goes on with the wrong project.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(showForKeys());
    MainWindow &window = *window_;
    Scan found;
    if (place == QLatin1String("window")) {
        // Relies on the page values running without a gap from Geometry to Results. The window is
        // scanned after each change of page, so boxes that a page makes when it is first shown are
        // caught as well.
        for (int page = MainWindow::Geometry; page <= MainWindow::Results; ++page) {
            window.goToPage(MainWindow::Page(page));
            scan(&window, found);
        }
    } else if (place == QLatin1String("move")) {
        // This dialog does not hold up the call that opens it, so it is fetched and scanned
        // directly, with no polling.
        window.parts().sectionEditor->onMoveOffset();
        QDialog *dialog = window.parts().sectionEditor->moveOffsetDialog();
        QVERIFY(dialog);
        scan(dialog, found);
    } else if (place == QLatin1String("preferences")) {
        // Must be set up before the trigger, which does not return until the dialog has closed.
        // The same order holds for the other modal dialogs below.
        scanNextDialog(found);
        window.findChild<QAction *>(QStringLiteral("preferencesAction"))->trigger();
    } else if (place == QLatin1String("export picture")) {
        scanNextDialog(found);
        window.findChild<QAction *>(QStringLiteral("exportPictureAction"))->trigger();
    } else if (place == QLatin1String("background")) {
        window.findChild<QAction *>(QStringLiteral("backgroundImageAction"))->trigger();
        auto *dialog = window.findChild<QDialog *>(QStringLiteral("backgroundImageDialog"));
        QVERIFY(dialog);
        scan(dialog, found);
    } else if (place == QLatin1String("template")) {
        // Each job builds its own fields when it is first chosen.
        scanNextDialog(found, [](QDialog &dialog) {
            auto *templates = qobject_cast<tarvelo::TemplateDialog *>(&dialog);
            QVERIFY(templates);
            // The bound comes from the job list itself, so a job added there is opened and scanned
            // without a change here.
            for (int job = 0; job < int(tarvelo::jobs().size()); ++job)
                templates->openJob(job);
        });
        window.findChild<QAction *>(QStringLiteral("newFromTemplateAction"))->trigger();
    } else if (place == QLatin1String("dimensions")) {
        scanNextDialog(found);
        window.findChild<QAction *>(QStringLiteral("newFromDimensionsAction"))->trigger();
    } else if (place == QLatin1String("water line")) {
        window.goToPage(MainWindow::Water);
        window.findChild<QComboBox *>(QStringLiteral("porePressureModeCombo"))->setCurrentIndex(1);
        scanNextDialog(found);
        window.parts().waterPage->findChild<QPushButton *>(QStringLiteral("generateWaterLineButton"))->click();
    } else if (place == QLatin1String("soil")) {
        window.goToPage(MainWindow::Geometry);
        // The button works on the selected region, so a row is picked before it is clicked. The
        // reinforcement branch does the same with its table.
        window.parts().geometryPage->regionsTable()->selectRow(0);
        scanNextDialog(found);
        window.findChild<QPushButton *>(QStringLiteral("regionSoilProperties"))->click();
    } else if (place == QLatin1String("reinforcement")) {
        window.goToPage(MainWindow::Reinforce);
        window.parts().reinforcePage->reinforcementsTable()->selectRow(0);
        scanNextDialog(found);
        window.parts().reinforcePage->findChild<QPushButton *>(QStringLiteral("reinforcementEdit"))->click();
    } else if (place == QLatin1String("dxf")) {
        // Supplies the path from a function in place of a file chooser, so the modal dialog that
        // the poll meets is the import's own.
        window.parts().dxfImport->setFileNameSource([] { return fixture("import", "ground_every_metre.dxf"); });
        scanNextDialog(found);
        window.findChild<QAction *>(QStringLiteral("importDxfAction"))->trigger();
    } else if (place == QLatin1String("colour")) {
        window.goToPage(MainWindow::Materials);
        auto *list = window.findChild<QAbstractItemView *>(QStringLiteral("materialsList"));
        QVERIFY(list);
        list->setCurrentIndex(list->model()->index(0, 0));
        scanNextDialog(found);
        window.findChild<QPushButton *>(QStringLiteral("materialColour"))->click();
    }
    // Without this check a dialog that never opened would pass, since the list of unguarded boxes
    // would be empty too.
    QVERIFY2(found.guarded > 0, "a place with number boxes");
    QVERIFY2(found.unguarded.isEmpty(), qPrintable(found.unguarded.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestNumberGuards)
#include "moc_WindowTestCase.cpp"
#include "tst_numberguards.moc"
