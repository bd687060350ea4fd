// File > New from Template: the save question, the dialog, and the generated project in one undo
// step.
#include "WindowTestCase.h"

#include "document/ProjectDocument.h"
#include "inputs/GeometryPage.h"
#include "inputs/ReinforcePage.h"
#include "runs/AnalysisRuns.h"
#include "templates/TemplateDialog.h"
#include "templates/TemplateJobs.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Answers the next modal dialog of its kind once it shows (polled: it opens inside the call under
// test); one that never shows is given up after 20 s, closing whatever modal dialog is open.
template <typename Dialog> void answerNext(const std::function<void(Dialog *)> &answer) {
    // The timer has no parent and outlives this function, because the dialog opens after
    // answerNext() has returned; the handler deletes it once its work is done.
    auto *poll = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, answer] {
        // qobject_cast gives null both for no modal widget and for a modal of another kind, so
        // either one counts as "not yet" and the poll goes on.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (dialog) {
            answer(dialog);
        } else if (++*ticks < 2000) {
            // Misses 1 to 1999 return here; at 10 ms a tick, the 2000th comes after about 20 s and
            // falls through to the giving up.
            return;
        } else if (QWidget *stray = QApplication::activeModalWidget()) {
            // Closing the stray dialog lets the blocked call under test return, so the test goes
            // on to its checks instead of hanging.
            stray->close();
        }
        // Stopped at once, since deleteLater() waits for the event loop and another tick could
        // come first. A plain delete would destroy the timer inside its own signal.
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
}

// Looked up by object name, not by menu text, so that name must stay in step with the window; the
// tests trigger the result directly.
QAction *newFromTemplate(MainWindow &window) {
    return window.findChild<QAction *>(QStringLiteral("newFromTemplateAction"));
}

} // namespace

// trigger() blocks while a modal dialog is open, so each test that uses it queues its answers
// first and checks the document, undo stack and status line after it returns. The tests count on
// window_ starting empty: one onAddPoint() gives exactly one point.
class TestTemplateCommand : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void cancellingTheSaveQuestionShowsNoDialog() {
        // The unsaved point is what brings up the save question; the document is not marked
        // unmodified here, unlike in the tests below.
        window_->parts().geometryPage->onAddPoint();
        const int steps = window_->undoStack()->count();
        auto sawDialog = std::make_shared<bool>(false);
        answerNext<QMessageBox>([](QMessageBox *box) {
            QCOMPARE(box->objectName(), QStringLiteral("saveChangesBox"));
            box->button(QMessageBox::Cancel)->click();
        });
        // Any template dialog that opened anyway is noted and closed.
        QTimer watch;
        // This watch runs beside the poll that answers the question. It lives on the stack, so it
        // stops when the test returns.
        connect(&watch, &QTimer::timeout, [sawDialog] {
            if (auto *dialog = qobject_cast<tarvelo::TemplateDialog *>(QApplication::activeModalWidget())) {
                *sawDialog = true;
                dialog->reject();
            }
        });
        watch.start(5);
        newFromTemplate(*window_)->trigger();
        QVERIFY(!*sawDialog);
        QCOMPARE(window_->undoStack()->count(), steps);
        QCOMPARE(window_->document()->state().points.size(), std::size_t(1));
    }

    void cancellingTheDialogChangesNothing() {
        window_->parts().geometryPage->onAddPoint();
        // With nothing to save, the template dialog is the first modal to open; the save question
        // would keep answerNext() waiting for the wrong kind. It also gives the isModified() check
        // below its baseline.
        window_->document()->markUnmodified();
        const int steps = window_->undoStack()->count();
        const std::string before = window_->document()->projectToJsonString();
        answerNext<tarvelo::TemplateDialog>([](tarvelo::TemplateDialog *dialog) {
            // Opening a job before Cancel shows that choosing a template in the dialog does not
            // touch the project.
            dialog->openJob(tarvelo::kJobRiverBankPiles);
            dialog->findChild<QPushButton *>(QStringLiteral("templateCancel"))->click();
        });
        newFromTemplate(*window_)->trigger();
        QCOMPARE(window_->undoStack()->count(), steps);
        QCOMPARE(window_->document()->projectToJsonString(), before);
        QVERIFY(!window_->document()->isModified());
    }

    void generateReplacesTheProjectInOneStep() {
        window_->parts().geometryPage->onAddPoint();
        window_->document()->markUnmodified();
        const std::string before = window_->document()->projectToJsonString();
        answerNext<tarvelo::TemplateDialog>([](tarvelo::TemplateDialog *dialog) {
            dialog->openJob(tarvelo::kJobRiverBankPiles);
            dialog->findChild<QPushButton *>(QStringLiteral("templateGenerate"))->click();
        });
        newFromTemplate(*window_)->trigger();

        // The expected section is generated afresh from the job's defaults, so this test follows
        // the generator when a default changes.
        const auto &job = tarvelo::jobs()[tarvelo::kJobRiverBankPiles];
        const slope_stability::GeneratedSection expected = job.generate(job.defaults);
        const tarvelo::ProjectState &project = window_->document()->state();
        QCOMPARE(project.points.size(), expected.points.size());
        QCOMPARE(project.regions.size(), expected.regions.size());
        // Without this, a job that made no reinforcement would pass the row count below as 0 equal
        // to 0.
        QVERIFY(!expected.reinforcements.empty());
        QCOMPARE(window_->parts().reinforcePage->reinforcementsTable()->rowCount(),
                 int(expected.reinforcements.size()));
        QVERIFY2(window_->statusLine()->text().startsWith(QStringLiteral("Generated %1 point(s) and %2 region(s).")
                                                              .arg(expected.points.size())
                                                              .arg(expected.regions.size())),
                 qPrintable(window_->statusLine()->text()));
        // The count is absolute: no earlier step is left under the generated one, yet undoing it
        // brings back the project with its added point.
        QCOMPARE(window_->undoStack()->count(), 1);
        QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("New from Template"));

        window_->undoStack()->undo();
        QCOMPARE(window_->document()->projectToJsonString(), before);
        QCOMPARE(window_->document()->state().points.size(), std::size_t(1));
    }

    // New from Template, piling wall, 0 typed as the shear capacity per pile: without Ito-Matsui
    // the section is refused with the generator's sentence and Generate builds nothing; beside
    // Ito-Matsui it is "not checked", as the label says, and the piles take the soil's force alone.
    void zeroShearCapacityIsWhatItsLabelSays_data() {
        QTest::addColumn<bool>("itoMatsui");
        QTest::newRow("section shear") << false;
        QTest::newRow("Ito-Matsui") << true;
    }
    // Both rows share the steps in the dialog; the row without Ito-Matsui ends at the early
    // return, the other goes on to check the piles.
    void zeroShearCapacityIsWhatItsLabelSays() {
        QFETCH(bool, itoMatsui);
        const std::string before = window_->document()->projectToJsonString();
        auto refusal = std::make_shared<QString>();
        auto label = std::make_shared<QString>();
        answerNext<tarvelo::TemplateDialog>([itoMatsui, refusal, label](tarvelo::TemplateDialog *dialog) {
            dialog->openJob(tarvelo::kJobPilingWall);
            // Index 1 is the entry that switches Ito-Matsui on; the capacity mode of the generated
            // piles is checked against it below.
            if (itoMatsui)
                qobject_cast<QComboBox *>(dialog->field("pile_use_ito_matsui"))->setCurrentIndex(1);
            auto *shear = qobject_cast<QDoubleSpinBox *>(dialog->field("pile_shear_capacity"));
            // The label is found through its buddy, so the text checked is that of this very
            // field, wherever it stands in the form.
            for (const QLabel *candidate : dialog->findChildren<QLabel *>())
                if (candidate->buddy() == shear)
                    *label = candidate->text();
            // The value goes in through key events as a user types it: selectAll() makes the 0
            // replace the old number, and Tab leaves the field so that the edit is finished.
            shear->setFocus();
            shear->selectAll();
            QTest::keyClicks(shear, QStringLiteral("0"));
            QTest::keyClick(shear, Qt::Key_Tab);
            const auto *refused = dialog->findChild<QLabel *>(QStringLiteral("templateRefusal"));
            *refusal = refused->isHidden() ? QString() : refused->text();
            dialog->findChild<QPushButton *>(QStringLiteral("templateGenerate"))->click();
            // A refused section leaves the dialog open after Generate, and trigger() would not
            // return until it is cancelled.
            if (dialog->isVisible())
                dialog->findChild<QPushButton *>(QStringLiteral("templateCancel"))->click();
        });
        newFromTemplate(*window_)->trigger();
        QCOMPARE(*label, QStringLiteral("Shear capacity per pile (kN; with Ito-Matsui, 0 = not checked)"));
        if (!itoMatsui) {
            QCOMPARE(*refusal,
                     QStringLiteral("This section cannot be built: Piling wall: no shear capacity was given and "
                                    "Ito-Matsui is off, which generates piles that resist nothing at all. On this "
                                    "template that leaves an unsupported vertical cut, and the factor of safety "
                                    "reported would be of the bare face rather than of the wall. Give a capacity per "
                                    "pile, or switch to Ito-Matsui."));
            QCOMPARE(window_->document()->projectToJsonString(), before);
            QCOMPARE(window_->undoStack()->count(), 0);
            return;
        }
        QCOMPARE(*refusal, QString());
        const std::vector<slope_stability::Reinforcement> &piles = window_->document()->state().reinforcements;
        QVERIFY(!piles.empty());
        // The typed 0 has to arrive in every pile as 0, not be replaced by the job's default
        // capacity.
        for (const slope_stability::Reinforcement &pile : piles) {
            QCOMPARE(pile.capacity_mode, int(slope_stability::capacity_ito_matsui));
            QCOMPARE(pile.pile_shear_capacity, 0.0);
        }
        QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("New from Template"));
    }

    void everyDefaultSectionGetsAFiniteFs_data() {
        QTest::addColumn<int>("jobIndex");
        for (int i = 0; i < tarvelo::kJobCount; ++i)
            QTest::newRow(qPrintable(tarvelo::jobs()[static_cast<std::size_t>(i)].name)) << i;
    }
    void everyDefaultSectionGetsAFiniteFs() {
        QFETCH(int, jobIndex);
        const auto &job = tarvelo::jobs()[static_cast<std::size_t>(jobIndex)];
        // Applied without the dialog; the empty title gives the undo step its default name.
        window_->applyGeneratedSection(job.generate(job.defaults), QString(), {}, true);
        const std::optional<double> fs =
            window_->parts().analysisRuns->runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY2(fs.has_value(), qPrintable(window_->statusLine()->text()));
        // Checked apart from the sign, because infinity would pass the test for being above 0.
        QVERIFY(std::isfinite(*fs));
        QVERIFY(*fs > 0);
    }

    void focusMovesAfterTheDialogAreHarmless() {
        // Keyboard focus needs an active window, so the window is shown and waited for here, and
        // activated again after the dialog has closed.
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        answerNext<tarvelo::TemplateDialog>([](tarvelo::TemplateDialog *dialog) {
            dialog->openJob(tarvelo::kJobRoadEmbankment);
            dialog->reject();
        });
        newFromTemplate(*window_)->trigger();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        const auto edits = window_->findChildren<QLineEdit *>();
        // Two edits make front() and back() different widgets, so focus really moves from one to
        // the other.
        QVERIFY(edits.size() >= 2);
        for (QLineEdit *edit : {edits.front(), edits.back()}) {
            edit->setFocus();
            QCoreApplication::processEvents();
        }
        QVERIFY(window_->document()->state().points.empty());
    }
};

// The test class is declared in this .cpp, so the output of moc has to be included after it for
// its meta-object to be defined.
QTEST_MAIN(TestTemplateCommand)
#include "moc_WindowTestCase.cpp"
#include "tst_templatecommand.moc"
