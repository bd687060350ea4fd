// Numbers typed in the window are taken whole or refused with a sentence: never a separator
// removed ("3,5" is not 35, "3,500" not 3500), never the part of the text that reads ("20abc" is
// not 20), never 0 in its place. Driven as a user does it: the project opened, a cell edited with
// F2 and the keyboard, the soil dialog's OK clicked, F5 pressed while a number is being typed.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"
#include "document/ProjectDocument.h"
#include "inputs/GeometryPage.h"
#include "inputs/LoadsPage.h"
#include "inputs/SearchPage.h"
#include "widgets/StatusLine.h"
#include "widgets/TypedNumber.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using tarvelo::ProjectState;

QString fixture(const char *name) {
    return QStringLiteral(TARVELO_TEST_DATA "/app/") + QLatin1String(name);
}

// Brings a table into view as a user does before typing in it.
using Prepare = std::function<void(MainWindow &)>;

void chooseIn(MainWindow &window, const char *combo, int index) {
    window.findChild<QComboBox *>(QLatin1String(combo))->setCurrentIndex(index);
}

void openAnnotationsTable(MainWindow &window) {
    window.findChild<QAction *>(QStringLiteral("annotationsTableAction"))->trigger();
    QWidget *dialog = window.parts().searchPage->annotationsDialog();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
}

// One typed number of the window: where it is typed, and the record it sets.
struct NumberCell {
    const char *name;
    MainWindow::Page page;
    Prepare prepare;
    std::function<QAbstractItemView *(const MainWindow &)> view; // null: the field `field`
    const char *field;
    int row;
    int column;
    std::function<double(const ProjectState &)> value;
    const char *takes; // a text it takes
    double taken;
};

QAbstractItemView *byName(const MainWindow &window, const char *name) {
    return window.findChild<QAbstractItemView *>(QLatin1String(name));
}

const std::vector<NumberCell> &numberCells() {
    static const std::vector<NumberCell> cells = {
        {"point x",
         MainWindow::Geometry,
         {},
         [](const MainWindow &w) { return byName(w, "pointsTable"); },
         nullptr,
         0,
         1,
         [](const ProjectState &s) { return s.points[0].x; },
         " 12 ",
         12.0},
        {"point id",
         MainWindow::Geometry,
         {},
         [](const MainWindow &w) { return byName(w, "pointsTable"); },
         nullptr,
         0,
         0,
         [](const ProjectState &s) { return double(s.points[0].id); },
         " 12 ",
         12.0},
        {"region id",
         MainWindow::Geometry,
         {},
         nullptr,
         "regionId",
         0,
         0,
         [](const ProjectState &s) { return double(s.regions[0].id); },
         " 12 ",
         12.0},
        {"material unit weight",
         MainWindow::Materials,
         {},
         nullptr,
         "materialUnitWeight",
         0,
         0,
         [](const ProjectState &s) { return s.materials[0].unitWeight; },
         " 12 ",
         12.0},
        {"water table x", MainWindow::Water, [](MainWindow &w) { chooseIn(w, "porePressureModeCombo", 1); },
         [](const MainWindow &w) { return byName(w, "waterTableTable"); }, nullptr, 0, 0,
         [](const ProjectState &s) { return s.water.waterTablePoints[0].first; }, " 12 ", 12.0},
        {"ru of a material",
         MainWindow::Water,
         {},
         [](const MainWindow &w) { return byName(w, "ruTable"); },
         nullptr,
         0,
         1,
         [](const ProjectState &s) { return s.water.ruByMaterial.at(1); },
         " 0.5 ",
         0.5},
        {"live load q",
         MainWindow::Loads,
         {},
         [](const MainWindow &w) { return byName(w, "liveLoadsTable"); },
         nullptr,
         0,
         2,
         [](const ProjectState &s) { return s.liveLoads[0].q; },
         " 12 ",
         12.0},
        {"reinforcement length",
         MainWindow::Reinforce,
         {},
         [](const MainWindow &w) { return byName(w, "reinforcementsTable"); },
         nullptr,
         0,
         1,
         [](const ProjectState &s) {
             const auto &e = s.reinforcements[0];
             return std::hypot(e.x2 - e.x1, e.y2 - e.y1);
         },
         " 12 ",
         12.0},
        {"slip surface x",
         MainWindow::SlipSurface,
         {},
         [](const MainWindow &w) { return byName(w, "slipPolylineTable"); },
         nullptr,
         0,
         0,
         [](const ProjectState &s) { return s.analysis.slipSurface.points[0].x; },
         " 12 ",
         12.0},
        {"grid shape x",
         MainWindow::SlipSurface,
         {},
         [](const MainWindow &w) { return byName(w, "gridPolygonTable"); },
         nullptr,
         0,
         0,
         [](const ProjectState &s) { return s.analysis.search.gridPolygonPoints[0].x; },
         " 12 ",
         12.0},
        {"block grid corner", MainWindow::SlipSurface, [](MainWindow &w) { chooseIn(w, "searchMethodCombo", 2); },
         [](const MainWindow &w) { return byName(w, "blockGridView"); }, nullptr, 0, 0,
         [](const ProjectState &s) { return s.analysis.search.blockLeft.ul_x; }, " 12 ", 12.0},
        {"block grid increments", MainWindow::SlipSurface, [](MainWindow &w) { chooseIn(w, "searchMethodCombo", 2); },
         [](const MainWindow &w) { return byName(w, "blockGridView"); }, nullptr, 6, 0,
         [](const ProjectState &s) { return double(s.analysis.search.blockLeft.nx); }, " 12 ", 12.0},
        {"text label x", MainWindow::SlipSurface, openAnnotationsTable,
         [](const MainWindow &w) {
             return static_cast<QAbstractItemView *>(w.parts().searchPage->textAnnotationTable());
         },
         nullptr, 0, 0, [](const ProjectState &s) { return s.textAnnotations[0].x; }, " 12 ", 12.0},
        {"arrow x1", MainWindow::SlipSurface, openAnnotationsTable,
         [](const MainWindow &w) {
             return static_cast<QAbstractItemView *>(w.parts().searchPage->arrowAnnotationTable());
         },
         nullptr, 0, 0, [](const ProjectState &s) { return s.arrowAnnotations[0].x1; }, " 12 ", 12.0},
    };
    return cells;
}

// Runs work on the modal dialog that the next call opens, once its event loop runs.
void onNextDialog(QObject *context, std::function<void(QDialog &)> work) {
    QTimer::singleShot(0, context, [work] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            work(*dialog);
    });
}

QLabel *shownNote(QWidget *window) {
    auto *note = window->findChild<QLabel *>(QStringLiteral("typedNumberNote"));
    return note && note->isVisible() ? note : nullptr;
}

// Types over what a number box shows, as a user does.
void typeOver(QAbstractSpinBox *box, const QString &text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

} // namespace

class TestTypedNumbersWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void everyNumberCellTakesTheWholeTextOrNone_data();
    void everyNumberCellTakesTheWholeTextOrNone();
    void blockGridCountsAreWholeNumbers_data();
    void blockGridCountsAreWholeNumbers();
    void soilDialogNeverTakesADecimalComma_data();
    void soilDialogNeverTakesADecimalComma();
    void runWhileADecimalCommaIsTypedStops();

private:
    void open(const char *name);
    // Shows the cell's page and table.
    void show(const NumberCell &cell);
    // Edits the cell as a user does (F2, select all, type, Return), or types into the field.
    void type(const NumberCell &cell, const QString &text);
};

void TestTypedNumbersWindow::open(const char *name) {
    QString error;
    QVERIFY2(window_->projectFiles()->openProjectFile(fixture(name), &error), qPrintable(error));
}

void TestTypedNumbersWindow::show(const NumberCell &cell) {
    window_->goToPage(cell.page);
    if (cell.prepare)
        cell.prepare(*window_);
}

void TestTypedNumbersWindow::type(const NumberCell &cell, const QString &text) {
    if (!cell.view) {
        // The form of the region or material chosen in its list.
        if (auto *list = byName(*window_, cell.page == MainWindow::Geometry ? "regionsList" : "materialsList"))
            list->setCurrentIndex(list->model()->index(cell.row, 0));
        auto *field = window_->findChild<QLineEdit *>(QLatin1String(cell.field));
        QVERIFY(field && field->isVisible());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        return;
    }
    QAbstractItemView *view = cell.view(*window_);
    QVERIFY2(view && view->isVisible(), cell.name);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(cell.row, cell.column));
    QTest::keyClick(view, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY2(editor && editor != view && view->isAncestorOf(editor), cell.name);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor once the event loop turns.
    QTRY_VERIFY2(!view->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == view, cell.name);
}

void TestTypedNumbersWindow::everyNumberCellTakesTheWholeTextOrNone_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    // "3,500" and "1,000" were read as 3500 and 1000 by every cell but the search page's.
    const QStringList refused = {QStringLiteral("3,5"),   QStringLiteral("3,500"), QStringLiteral("1,000"),
                                 QStringLiteral("20abc"), QStringLiteral("1e400"), QStringLiteral("nan")};
    for (std::size_t k = 0; k < numberCells().size(); ++k) {
        const NumberCell &cell = numberCells()[k];
        for (const QString &text : refused)
            QTest::addRow("%s, %s", cell.name, qPrintable(text)) << int(k) << text << false;
        QTest::addRow("%s, %s", cell.name, cell.takes) << int(k) << QString::fromLatin1(cell.takes) << true;
    }
}

void TestTypedNumbersWindow::everyNumberCellTakesTheWholeTextOrNone() {
    QFETCH(int, cell);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    const NumberCell &c = numberCells()[std::size_t(cell)];
    open("typed-cells.tvlp");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(showForKeys());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    show(c);
    const double before = c.value(window_->document()->state());
    window_->statusLine()->clear();
    type(c, typed);
    if (QTest::currentTestFailed())
        return;
    const QString status = window_->statusLine()->text();
    if (taken) {
        QCOMPARE(c.value(window_->document()->state()), c.taken);
        return;
    }
    QCOMPARE(c.value(window_->document()->state()), before);
    QVERIFY2(!status.isEmpty(), "a refusal is said");
    // Where the table's own sentence alone would puzzle, the reason follows it.
    const QString reason = tarvelo::typedNumberProblem(typed);
    if (typed.contains(QLatin1Char(',')) || typed == QLatin1String("1e400"))
        QVERIFY2(status.endsWith(QLatin1Char(' ') + reason + QLatin1Char('.')), qPrintable(status));
}

// The increments and angle divisions of a block grid are counts: 2.5 is not rounded to 3, nor -1
// brought to none.
void TestTypedNumbersWindow::blockGridCountsAreWholeNumbers_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::newRow("X inc 2.5") << 6 << "2.5" << -1;
    QTest::newRow("Y inc 1e1") << 7 << "1e1" << -1;
    QTest::newRow("Ang div -1") << 10 << "-1" << -1;
    QTest::newRow("Ang div 0") << 10 << "0" << 0;
    QTest::newRow("Y inc 4") << 7 << "4" << 4;
}

void TestTypedNumbersWindow::blockGridCountsAreWholeNumbers() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, count);
    open("typed-cells.tvlp");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(showForKeys());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const auto counts = [this] {
        const auto &g = window_->document()->state().analysis.search.blockLeft;
        return QList<int>{g.nx, g.ny, g.n_angle_div};
    };
    const QList<int> before = counts();
    NumberCell cell = numberCells()[11]; // block grid increments
    cell.row = row;
    show(cell);
    type(cell, typed);
    if (count < 0) {
        QCOMPARE(counts(), before);
        QCOMPARE(window_->statusLine()->text(),
                 QStringLiteral("X inc, Y inc and Ang div must be whole numbers, 0 or more."));
        return;
    }
    QCOMPARE(counts()[row == 6 ? 0 : row == 7 ? 1 : 2], count);
}

// The section of the report that showed it: Soil properties, phi' "3,5" became 35 on Tab and on
// OK; "95" clicked away with OK closed the dialog unseen. Now the dialog stays open with the field's
// note, and what OK takes at last is what was typed.
void TestTypedNumbersWindow::soilDialogNeverTakesADecimalComma_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("clickOk"); // else Tab
    QTest::addColumn<QString>("note");
    const QString comma = QStringLiteral("Friction angle phi' (deg): \"3,5\" is not a number here, where the decimal "
                                         "separator is \".\", so it keeps 30.000.");
    const QString above = QStringLiteral("Friction angle phi' (deg): 95 is above the largest value allowed here, "
                                         "89.999, so it keeps 30.000.");
    QTest::newRow("decimal comma, Tab") << "3,5" << false << comma;
    QTest::newRow("decimal comma, click on OK") << "3,5" << true << comma;
    QTest::newRow("out of range, Tab") << "95" << false << above;
    QTest::newRow("out of range, click on OK") << "95" << true << above;
}

void TestTypedNumbersWindow::soilDialogNeverTakesADecimalComma() {
    QFETCH(QString, typed);
    QFETCH(bool, clickOk);
    QFETCH(QString, note);
    open("decimal-comma.tvlp");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(showForKeys());
    window_->goToPage(MainWindow::Geometry);
    window_->parts().geometryPage->regionsTable()->selectRow(0);
    auto *soilButton = window_->findChild<QPushButton *>(QStringLiteral("regionSoilProperties"));
    QVERIFY(soilButton && soilButton->isEnabled());

    double keptInTheField = -1.0;
    QString shown;
    bool stayedOpen = false;
    onNextDialog(this, [&](QDialog &dialog) {
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *phi = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("phi"));
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        typeOver(phi, typed);
        if (clickOk)
            QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, ok->mapTo(&dialog, ok->rect().center()));
        else
            QTest::keyClick(phi, Qt::Key_Tab);
        keptInTheField = phi->value();
        stayedOpen = dialog.isVisible();
        if (QLabel *label = shownNote(&dialog))
            shown = label->text();
        typeOver(phi, QStringLiteral("3.5"));
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, ok->mapTo(&dialog, ok->rect().center()));
    });
    soilButton->click();
    QCOMPARE(keptInTheField, 30.0);
    QVERIFY(stayedOpen);
    QCOMPARE(shown, note);
    QCOMPARE(window_->document()->state().regions[0].phi_deg, 3.5);
}

// Loads, kh "0,1", F5: the run took kh 1.0. Now the typing is refused where it was typed, and the
// key that ended it starts no run with a value nobody typed.
void TestTypedNumbersWindow::runWhileADecimalCommaIsTypedStops() {
    open("decimal-comma.tvlp");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(showForKeys());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->goToPage(MainWindow::Loads);
    QDoubleSpinBox *kh = window_->parts().loadsPage->khSpin();
    QSignalSpy runs(window_->findChild<QAction *>(QStringLiteral("searchAction")), &QAction::triggered);
    typeOver(kh, QStringLiteral("0,1"));
    QTest::keyClick(kh, Qt::Key_F5);
    QCOMPARE(runs.count(), 0);
    QCOMPARE(kh->value(), 0.0);
    QCOMPARE(window_->document()->state().seismic.kh, 0.0);
    QLabel *label = shownNote(window_.get());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("kh (horizontal): \"0,1\" is not a number here, where the decimal separator "
                                           "is \".\", so it keeps 0.000."));
    // Typed with the decimal point, it is taken, and F5 runs with it.
    typeOver(kh, QStringLiteral("0.1"));
    QTest::keyClick(kh, Qt::Key_Return);
    QCOMPARE(window_->document()->state().seismic.kh, 0.1);
}

QTEST_MAIN(TestTypedNumbersWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_typednumberswindow.moc"
