// File > New from AI description end to end: Read, the review's ticks and soil edits, Import as one
// undo step with the described cases, and Cancel in the review leaving the project and the
// settings as they were.
#include "WindowTestCase.h"

#include "descriptions/TmdReviewDialog.h"
#include "document/ProjectDocument.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>

#include <functional>

namespace {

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
    std::map<QString, std::function<void(QWidget *)>> answers;
    QStringList seen;

    void start() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || (!seen.isEmpty() && seen.back() == modal->objectName() && modal == last_))
                return;
            last_ = modal;
            seen << modal->objectName();
            const auto it = answers.find(modal->objectName());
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
    QTimer timer_;
    QPointer<QWidget> last_;
};

void readDescription(QWidget *dialog) {
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("tmdText"))->setPlainText(QString::fromUtf8(kDescription));
    dialog->findChild<QPushButton *>(QStringLiteral("tmdRead"))->click();
}

QMap<QString, QVariant> settingsNow() {
    QSettings settings;
    QMap<QString, QVariant> all;
    for (const QString &key : settings.allKeys())
        all.insert(key, settings.value(key));
    return all;
}

} // namespace

class TmdCommandTest : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(document.openCaseIndex(), 0);
        QCOMPARE(window_->undoStack()->count(), stepsBefore + 1);
        QVERIFY2(window_->statusLine()->text().endsWith(
                     QStringLiteral(" 3 analysis case(s) from the description; search grid back to Auto.")),
                 qPrintable(window_->statusLine()->text()));
        const tarvelo::ProjectState &state = document.state();
        QCOMPARE(state.importSource.file, QStringLiteral("Road bank"));
        QCOMPARE(state.importSource.notes.value(0), QStringLiteral("From a model description (.tmd.json): Road bank"));
        QVERIFY(state.importSource.notes.contains(
            QStringLiteral("Assumption A1 (made by the AI): The <b>fill</b> is compacted.")));
        bool renamed = false;
        for (const tarvelo::Material &material : state.materials) {
            QVERIFY(material.name != QStringLiteral("Foundation 1"));
            if (material.name == QStringLiteral("Stiff clay")) {
                renamed = true;
                QCOMPARE(material.phi, 27.5);
            }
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

    void cancelInTheReviewChangesNothing() {
        const std::string before = window_->document()->projectToJsonString();
        const int stepsBefore = window_->undoStack()->count();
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
