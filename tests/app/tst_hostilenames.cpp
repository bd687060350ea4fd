// Names and paths read from a file are shown as the text they are. A name that looks like markup
// (an <img> that Qt's rich text would load from the disk while a tool tip is shown) reaches every
// tool tip, label and message box escaped or as plain text, and still reads as typed.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "import/BackgroundImageDialog.h"
#include "widgets/Preferences.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

// Unquoted, so that it can also be a file name the file dialogs take as it stands.
const QString kName = QStringLiteral("<img src=tarvelo-probe.png> & Co");

bool rendersAsMarkup(const QString &text, Qt::TextFormat format) {
    return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

// What a user reads where Qt shows that text in that format.
QString readText(const QString &text, Qt::TextFormat format) {
    if (!rendersAsMarkup(text, format))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Every tool tip, label and item tool tip of the open widgets that Qt would render as markup with
// the raw tag of the name in it: the places where the name's <img> would load its file.
QStringList placesRenderingTheTag() {
    const QString tag = kName.left(kName.indexOf(QLatin1Char(' ')));
    QStringList places;
    const auto check = [&](const QString &where, const QString &text, Qt::TextFormat format) {
        if (text.contains(tag) && rendersAsMarkup(text, format))
            places << where + QStringLiteral(": ") + text;
    };
    for (QWidget *widget : QApplication::allWidgets()) {
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        check(name + QStringLiteral(" tool tip"), widget->toolTip(), Qt::AutoText);
        if (auto *label = qobject_cast<QLabel *>(widget))
            check(name, label->text(), label->textFormat());
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    check(name + QStringLiteral(" item tool tip"),
                          model->data(model->index(row, column), Qt::ToolTipRole).toString(), Qt::AutoText);
        }
        for (QAction *action : widget->actions())
            check(action->objectName() + QStringLiteral(" action tool tip"), action->toolTip(), Qt::AutoText);
    }
    return places;
}

} // namespace

class TestHostileNames : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void namesReadAsTyped_data();
    void namesReadAsTyped();

private:
    // A section, its material, its case, its project file and its background drawing, all of that
    // name, saved and opened again as a user would open it.
    // With a stored result, whose refused method's note carries the name too.
    void openHostileProject(const QTemporaryDir &dir, bool storedResult);
};

void TestHostileNames::openHostileProject(const QTemporaryDir &dir, bool storedResult) {
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState &state = document->edit();
    // A wide region whose label fits, and a sliver beside it whose label cannot be placed.
    state.points = {{1, 0, 0}, {2, 100, 0}, {3, 100, 20}, {4, 0, 20}, {5, 100.5, 20}};
    slope_stability::Region wide;
    wide.id = 1;
    wide.point_ids = {1, 2, 3, 4};
    wide.unit_weight = 18;
    wide.c = 10;
    wide.phi_deg = 30;
    slope_stability::Region sliver = wide;
    sliver.id = 2;
    sliver.point_ids = {2, 5, 3};
    state.regions = {wide, sliver};
    state.regionMaterialIds = {1, 1};
    state.materials = {{1, kName, 18, 10, 30, true, QString()}};
    const QString picture = dir.filePath(kName + QStringLiteral(".png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    QVERIFY(image.save(picture, "PNG"));
    state.background.file = picture;
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials);
    QVERIFY(!document->cases().empty());
    tarvelo::AnalysisCase &entry = document->editCases()[0];
    entry.name = kName;
    if (storedResult) {
        tarvelo::preferencesStore().setValue(QStringLiteral("results/saveComputedFs"), true);
        entry.criticalFs = 1.5;
        entry.criticalFsMethod = QStringLiteral("Bishop");
        const auto cell = [](const QString &text, const QVariant &data, const QString &tip) {
            return std::make_shared<const tarvelo::ResultItem>(tarvelo::ResultItem{text, data, tip, QColor()});
        };
        entry.resultRows = {{cell(kName, {}, {}), cell(QStringLiteral("Spencer"), {}, {}),
                             cell(QStringLiteral("refused"), QStringLiteral("refused"), kName),
                             cell(QString(), {}, {})}};
        QVERIFY(document->stampCaseResult(0, std::string()));
    }

    const QString project = dir.filePath(kName + QStringLiteral(".tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(project));
    window_->resetToFreshProject();
    QString error;
    QVERIFY2(window_->projectFiles()->openProjectFile(project, &error), qPrintable(error));
    QCOMPARE(document->cases().at(0).name, kName);
    QCOMPARE(document->state().materials.at(0).name, kName);
}

void TestHostileNames::namesReadAsTyped_data() {
    QTest::addColumn<QString>("place");
    QTest::newRow("folded cases chip") << "casesFolded";
    QTest::newRow("case list") << "caseListWidget";
    QTest::newRow("materials list") << "materialsList";
    QTest::newRow("region label on the section") << "canvas";
    QTest::newRow("project file in the status bar") << "statusFileName";
    QTest::newRow("status message") << "statusBarMessage";
    QTest::newRow("background drawing's file") << "backgroundFile";
    QTest::newRow("nothing-to-analyse box") << "nothingToAnalyseBox";
    QTest::newRow("stored result's refusal") << "resultsTable";
}

void TestHostileNames::namesReadAsTyped() {
    QFETCH(QString, place);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A narrow status bar, so that its message is cut and told whole in its tool tip.
    auto *statusMessage = window_->findChild<QLabel *>(QStringLiteral("statusBarMessage"));
    QVERIFY(statusMessage);
    statusMessage->resize(80, statusMessage->height());
    openHostileProject(dir, place == QLatin1String("resultsTable"));
    if (QTest::currentTestFailed())
        return;

    // The text the place shows the name in, and its format.
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    if (place == QLatin1String("casesFolded")) {
        QAction *toggle = window_->findChild<QAction *>(QStringLiteral("casesToggle"));
        QVERIFY(toggle);
        toggle->trigger();
        auto *chip = window_->findChild<QWidget *>(place);
        QVERIFY(chip);
        shown = chip->toolTip();
    } else if (place == QLatin1String("caseListWidget")) {
        auto *list = window_->findChild<QListWidget *>(place);
        QVERIFY(list && list->count() > 0);
        shown = list->item(0)->toolTip();
    } else if (place == QLatin1String("statusFileName") || place == QLatin1String("statusBarMessage")) {
        auto *label = window_->findChild<QLabel *>(place);
        QVERIFY(label);
        shown = label->toolTip();
    } else if (place == QLatin1String("materialsList")) {
        auto *list = window_->findChild<QTableView *>(place);
        QVERIFY(list && list->model()->rowCount() > 0);
        shown = list->model()->index(0, 2).data(Qt::ToolTipRole).toString();
    } else if (place == QLatin1String("canvas")) {
        auto *mode = window_->findChild<QComboBox *>(QStringLiteral("regionLabelMode"));
        QVERIFY(mode);
        mode->setCurrentIndex(1); // material names
        SlopeCanvas *canvas = window_->canvas();
        canvas->resize(800, 500);
        canvas->zoomToExtent();
        canvas->grab();
        QPointF anchor(-1, -1);
        for (const auto &label : canvas->lastPaint().unplacedLabels)
            if (label.text == kName)
                anchor = label.anchor;
        QVERIFY2(anchor.x() >= 0, "the sliver's label was placed");
        QHelpEvent help(QEvent::ToolTip, anchor.toPoint(), canvas->mapToGlobal(anchor.toPoint()));
        QCoreApplication::sendEvent(canvas, &help);
        shown = QToolTip::text();
        QToolTip::hideText();
    } else if (place == QLatin1String("backgroundFile")) {
        QAction *open = window_->findChild<QAction *>(QStringLiteral("backgroundImageAction"));
        QVERIFY(open);
        open->trigger();
        auto *dialog = window_->findChild<tarvelo::BackgroundImageDialog *>(QStringLiteral("backgroundImageDialog"));
        QVERIFY(dialog);
        auto *label = dialog->findChild<QLabel *>(place);
        QVERIFY(label);
        QCOMPARE(readText(label->text(), label->textFormat()), kName + QStringLiteral(".png"));
        shown = label->toolTip();
    } else if (place == QLatin1String("resultsTable")) {
        QTableWidget *results = table();
        QVERIFY(results && results->rowCount() > 0);
        shown = results->item(0, 2)->toolTip();
    } else if (place == QLatin1String("nothingToAnalyseBox")) {
        // Every region without soil: the run says so, naming the case.
        window_->document()->edit().regionMaterialIds = {-2, -2};
        window_->document()->notifyChanged(tarvelo::ProjectDocument::Section);
        QTimer::singleShot(0, [&shown, &format, place] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != place)
                return;
            shown = box->text();
            format = box->textFormat();
            box->close();
        });
        run();
    }
    QVERIFY2(readText(shown, format).contains(kName), qPrintable(shown));
    const QStringList rendering = placesRenderingTheTag();
    QVERIFY2(rendering.isEmpty(), qPrintable(rendering.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestHostileNames)
#include "moc_WindowTestCase.cpp"
#include "tst_hostilenames.moc"
