// The cases panel with a project document and no window: the list follows the cases, ticks and
// drags reach the document, the card folds into the chip, and the chip names the open case.
#include "../widgets/TestSettings.h"

#include "document/ProjectDocument.h"
#include "results/CasesPanel.h"
#include "widgets/CasesChip.h"
#include "widgets/StepPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

using tarvelo::CasesPanel;
using tarvelo::ProjectDocument;

namespace {

std::vector<tarvelo::AnalysisCase> namedCases(const QStringList &names) {
    std::vector<tarvelo::AnalysisCase> cases;
    for (const QString &name : names) {
        tarvelo::AnalysisCase entry;
        entry.name = name;
        cases.push_back(entry);
    }
    return cases;
}

// The case names the rows show (each row's text is the name, a tab and the F.S.).
QStringList listRows(const QListWidget *list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text().section(QLatin1Char('\t'), 0, 0);
    return rows;
}

// A document with its undo stack, a panel on it, and, for the chip, a view of two tabs (the
// first a stand-in for the canvas) with the card beside it.
struct Fixture {
    Fixture() {
        document.setUndoStack(&undo);
        host.resize(900, 600);
        auto *layout = new QVBoxLayout(&host);
        tabs = new QTabWidget(&host);
        canvas = new QWidget;
        canvas->setFocusPolicy(Qt::StrongFocus);
        tabs->addTab(canvas, QStringLiteral("Cross Section"));
        tabs->addTab(new QWidget, QStringLiteral("F.S. vs Lambda"));
        layout->addWidget(tabs);
        panel = std::make_unique<CasesPanel>(&document, QIcon());
        panel->card()->setParent(&host);
        panel->attachToView(tabs, canvas);
    }
    bool showView() {
        host.show();
        host.activateWindow();
        return QTest::qWaitForWindowActive(&host);
    }

    ProjectDocument document;
    QUndoStack undo;
    QWidget host;
    QTabWidget *tabs = nullptr;
    QWidget *canvas = nullptr;
    std::unique_ptr<CasesPanel> panel;
};

} // namespace

class TestCasesPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void startsOpenAndEmpty();
    void listFollowsTheCases();
    void tickReachesTheDocumentAndKeepsTheItem();
    void caseMovedByDrag_data();
    void caseMovedByDrag();
    void stepStaysWithinTheList();
    void foldingFollowsTheToggle();
    void widthIsKeptInRange_data();
    void widthIsKeptInRange();
    void chipNamesTheOpenCase_data();
    void chipNamesTheOpenCase();
    void chipSitsAtTheTopRightOfThePages();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestCasesPanel::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestCasesPanel::startsOpenAndEmpty() {
    ProjectDocument document;
    CasesPanel panel(&document, QIcon());
    QVERIFY(!panel.casesFolded());
    QCOMPARE(panel.casesCardWidth(), 272);
    QVERIFY(panel.casesToggleAction()->isChecked());
    QVERIFY(!panel.chip()); // made with the view
    QCOMPARE(panel.caseList()->count(), 0);
    QVERIFY(panel.casesChipText().isEmpty());
    QCOMPARE(panel.card()->objectName(), QStringLiteral("casesCard"));
    QVERIFY(panel.card()->gripOnLeft());
    // Hidden or clear until there are results to show.
    auto *warning = panel.card()->findChild<QLabel *>(QStringLiteral("caseCardWarning"));
    QVERIFY(warning && warning->isHidden());
    auto *ticked = panel.card()->findChild<QCheckBox *>(QStringLiteral("showTickedCasesCheck"));
    QVERIFY(ticked && !ticked->isChecked());
}

void TestCasesPanel::listFollowsTheCases() {
    ProjectDocument document;
    CasesPanel panel(&document, QIcon());
    std::vector<tarvelo::AnalysisCase> cases = namedCases({"Dry", "<b>Wet</b>", "Seismic"});
    cases[1].checked = false;
    document.setCases(cases, 2);
    QCOMPARE(listRows(panel.caseList()), (QStringList{"Dry", "<b>Wet</b>", "Seismic"}));
    QCOMPARE(panel.caseList()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(panel.caseList()->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(panel.caseList()->currentRow(), 2);

    // A change of the list made elsewhere shows; an open index beyond the list selects nothing.
    document.editCases().pop_back();
    document.notifyChanged(ProjectDocument::Cases);
    QCOMPARE(listRows(panel.caseList()), (QStringList{"Dry", "<b>Wet</b>"}));
    QCOMPARE(panel.caseList()->currentRow(), -1);
}

void TestCasesPanel::tickReachesTheDocumentAndKeepsTheItem() {
    ProjectDocument document;
    CasesPanel panel(&document, QIcon());
    document.setCases(namedCases({"A", "B"}), 0);
    QSignalSpy changed(&document, &ProjectDocument::casesChanged);
    QSignalSpy rebuilt(panel.caseList()->model(), &QAbstractItemModel::modelReset);
    QListWidgetItem *item = panel.caseList()->item(1);
    item->setCheckState(Qt::Unchecked);
    QVERIFY(!document.cases()[1].checked);
    QCOMPARE(changed.count(), 1);
    // The list was not rebuilt under the click.
    QCOMPARE(rebuilt.count(), 0);
    item->setCheckState(Qt::Checked);
    QVERIFY(document.cases()[1].checked);
}

void TestCasesPanel::caseMovedByDrag_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("row"); // where the list says the row was dropped
    QTest::addColumn<QStringList>("order");
    QTest::newRow("second below the fourth") << 1 << 4 << QStringList{"A", "C", "D", "B"};
    QTest::newRow("fourth above the first") << 3 << 0 << QStringList{"D", "A", "B", "C"};
}

void TestCasesPanel::caseMovedByDrag() {
    QFETCH(int, start);
    QFETCH(int, row);
    QFETCH(QStringList, order);
    const QStringList names = {"A", "B", "C", "D"};
    ProjectDocument document;
    QUndoStack undo;
    document.setUndoStack(&undo);
    CasesPanel panel(&document, QIcon());
    document.setCases(namedCases(names), start); // the list follows
    document.takeSnapshotBaseline();
    const auto caseNames = [&document] {
        QStringList result;
        for (const tarvelo::AnalysisCase &analysisCase : document.cases())
            result << analysisCase.name;
        return result;
    };
    QVERIFY(panel.caseList()->model()->moveRow(QModelIndex(), start, QModelIndex(), row));
    QTRY_COMPARE(caseNames(), order);
    // The open case moved with its row, the list shows the new order, and the move is one undo step.
    QCOMPARE(document.cases()[static_cast<std::size_t>(document.openCaseIndex())].name, names.at(start));
    QCOMPARE(listRows(panel.caseList()), order);
    QCOMPARE(panel.caseList()->currentRow(), document.openCaseIndex());
    QCOMPARE(undo.count(), 1);
    QCOMPARE(undo.text(0), QStringLiteral("Reorder Analysis Cases"));
    undo.undo();
    QCOMPARE(caseNames(), names);
    QCOMPARE(listRows(panel.caseList()), names);
}

void TestCasesPanel::stepStaysWithinTheList() {
    Fixture fixture;
    CasesPanel &panel = *fixture.panel;
    fixture.document.setCases(namedCases({"A", "B", "C"}), 1);
    panel.nextCaseAction()->trigger();
    QCOMPARE(panel.caseList()->currentRow(), 2);
    panel.previousCaseAction()->trigger();
    QCOMPARE(panel.caseList()->currentRow(), 0);

    // Steps are counted from the open case; beyond either end the list stays where it is.
    fixture.document.setCases(namedCases({"A", "B", "C"}), 2);
    panel.stepCase(1);
    QCOMPARE(panel.caseList()->currentRow(), 2);
    Q_EMIT panel.chip()->stepRequested(-1); // the wheel over the chip
    QCOMPARE(panel.caseList()->currentRow(), 1);
    fixture.document.setCases(namedCases({"A", "B", "C"}), 0);
    panel.stepCase(-1);
    QCOMPARE(panel.caseList()->currentRow(), 0);
}

void TestCasesPanel::foldingFollowsTheToggle() {
    Fixture fixture;
    CasesPanel &panel = *fixture.panel;
    QVERIFY(fixture.showView());
    QSignalSpy folded(&panel, &CasesPanel::casesFoldedChanged);

    // The card's fold button, the toggle action and the chip's button each fold or open it once.
    auto *foldButton = panel.card()->findChild<QToolButton *>(QStringLiteral("casesFold"));
    QVERIFY(foldButton);
    foldButton->click();
    QVERIFY(panel.casesFolded());
    QVERIFY(!panel.casesToggleAction()->isChecked());
    QCOMPARE(folded.count(), 1);
    QCOMPARE(folded.last().at(0).toBool(), true);

    panel.caseList()->setFocus();
    panel.chip()->openButton()->click();
    QVERIFY(!panel.casesFolded());
    QVERIFY(panel.casesToggleAction()->isChecked());
    QCOMPARE(folded.count(), 2);
    // Opening the card hands the focus to the canvas, never to a field of the card.
    QCOMPARE(QApplication::focusWidget(), fixture.canvas);

    panel.casesToggleAction()->setChecked(false);
    QVERIFY(panel.casesFolded());
    panel.setCasesFolded(true); // already folded: nothing happens
    QCOMPARE(folded.count(), 3);
    panel.setCasesFolded(false);
    QVERIFY(panel.casesToggleAction()->isChecked());
    QCOMPARE(folded.count(), 4);

    // Managing the cases opens a folded card once, with the focus on the canvas.
    panel.setCasesFolded(true);
    panel.caseList()->setFocus();
    panel.showManageCases();
    QVERIFY(!panel.casesFolded());
    QVERIFY(panel.casesToggleAction()->isChecked());
    QCOMPARE(folded.count(), 6);
    QCOMPARE(QApplication::focusWidget(), fixture.canvas);
    panel.showManageCases(); // already open: nothing happens
    QCOMPARE(folded.count(), 6);
}

void TestCasesPanel::widthIsKeptInRange_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("kept");
    QTest::newRow("too narrow") << 100 << 272;
    QTest::newRow("narrowest") << 272 << 272;
    QTest::newRow("between") << 401 << 401;
    QTest::newRow("widest") << 600 << 600;
    QTest::newRow("too wide") << 5000 << 600;
}

void TestCasesPanel::widthIsKeptInRange() {
    QFETCH(int, asked);
    QFETCH(int, kept);
    ProjectDocument document;
    CasesPanel panel(&document, QIcon());
    QSignalSpy changed(&panel, &CasesPanel::casesCardWidthChanged);
    Q_EMIT panel.card()->widthDragged(asked); // the card's grip
    QCOMPARE(panel.casesCardWidth(), kept);
    QCOMPARE(changed.count(), kept == 272 ? 0 : 1); // 272 is the width it starts with
    panel.setCasesWidth(kept);
    QCOMPARE(changed.count(), kept == 272 ? 0 : 1);
}

void TestCasesPanel::chipNamesTheOpenCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<double>>("fs");
    QTest::addColumn<QString>("text");
    QTest::newRow("not run") << "Dry" << std::optional<double>() << QString::fromUtf8("2/3 · Dry · not run");
    // The F.S. in the colour of its band (1.0 to 1.3 by default).
    QTest::newRow("rounded F.S.") << "Dry" << std::optional<double>(1.23456)
                                  << QString::fromUtf8("2/3 · Dry · <span style=\"color:#c2410c\">1.235</span>");
    // The name is the user's text: escaped in the chip's rich text, and its tool tip reads as typed.
    QTest::newRow("markup in the name") << "<b>D</b>&amp;" << std::optional<double>()
                                        << QString::fromUtf8("2/3 · &lt;b&gt;D&lt;/b&gt;&amp;amp; · not run");
}

void TestCasesPanel::chipNamesTheOpenCase() {
    QFETCH(QString, name);
    QFETCH(std::optional<double>, fs);
    QFETCH(QString, text);
    Fixture fixture;
    CasesPanel &panel = *fixture.panel;
    std::vector<tarvelo::AnalysisCase> cases = namedCases({"First", name, "Third"});
    cases[1].criticalFs = fs;
    fixture.document.setCases(cases, 1);
    QVERIFY(fixture.showView());
    QVERIFY(panel.chip()->isHidden()); // while the card is open
    panel.setCasesFolded(true);
    QVERIFY(panel.chip()->isVisible());
    QCOMPARE(panel.casesChipText(), text);
    QCOMPARE(panel.chip()->text(), text);
    QVERIFY(!panel.chip()->text().contains(QStringLiteral("<b>")));
    const QString tip = panel.chip()->toolTip();
    QCOMPARE(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip, name);
}

void TestCasesPanel::chipSitsAtTheTopRightOfThePages() {
    Fixture fixture;
    CasesPanel &panel = *fixture.panel;
    fixture.document.setCases(namedCases({"A"}), 0);
    QVERIFY(fixture.showView());
    QSignalSpy placed(&panel, &CasesPanel::casesFoldedLabelPlaced);
    panel.setCasesFolded(true);
    QVERIFY(placed.count() >= 1);
    const auto *pages = fixture.tabs->findChild<QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"));
    QVERIFY(pages);
    const auto expected = [&] {
        return QPoint(pages->geometry().right() - 9 - panel.chip()->width(), pages->geometry().top() + 10);
    };
    QCOMPARE(panel.chip()->pos(), expected());
    const QRect onCanvas = panel.casesFoldedLabelOnCanvas();
    QCOMPARE(onCanvas,
             QRect(fixture.canvas->mapFromGlobal(panel.chip()->mapToGlobal(QPoint(0, 0))), panel.chip()->size())
                 .intersected(fixture.canvas->rect()));
    QVERIFY(onCanvas.isValid());

    // The view narrows: the chip follows the pages' right edge.
    placed.clear();
    fixture.host.resize(600, 600);
    QTRY_COMPARE(panel.chip()->pos(), expected());
    QVERIFY(placed.count() >= 1);

    placed.clear();
    panel.setCasesFolded(false);
    QVERIFY(panel.chip()->isHidden());
    QCOMPARE(placed.count(), 1);
    QVERIFY(!panel.casesFoldedLabelOnCanvas().isValid());
}

QTEST_MAIN(TestCasesPanel)
#include "tst_casespanel.moc"
