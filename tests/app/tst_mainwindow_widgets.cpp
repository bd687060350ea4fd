/*
 * Drives a real main window through two widget behaviours: a button that stays grey until a table
 * row is selected, and a typed spin box value that is taken when pending edits are committed. Each
 * test builds its own window, while the settings object is made once before them and shared.
 */
#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"
#include "app/TableButtons.h"
#include "canvas/SlopeCanvas.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

class TestMainWindowWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void deleteButtonGreyUntilSelected();
    void commitPendingEditsTakesTheTypedValue();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestMainWindowWidgets::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestMainWindowWidgets::deleteButtonGreyUntilSelected() {
    MainWindow window;
    auto *table = new QTableWidget(3, 2, &window);
    auto *button = new QPushButton(QStringLiteral("Delete"), &window);
    tarvelo::greyUntilSelected(table, button);
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("Select a row in the table first"));
    table->selectRow(1);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("Delete the selected row(s)"));
    table->clearSelection();
    QVERIFY(!button->isEnabled());
}

void TestMainWindowWidgets::commitPendingEditsTakesTheTypedValue() {
    MainWindow window;
    auto *spin = new QDoubleSpinBox(window.findChild<QWidget *>(QStringLiteral("settingsPanel")));
    // With keyboard tracking off, typed text does not reach value() until the edit is finished, so
    // the 0.0 check below can hold.
    spin->setKeyboardTracking(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    spin->setFocus();
    // Focus arrives through the event loop, so this polls; the keystrokes and the later focus
    // change depend on it.
    QTRY_VERIFY(spin->hasFocus());
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("7.5"));
    QCOMPARE(spin->value(), 0.0); // still being edited
    window.commitPendingEdits();
    QCOMPARE(spin->value(), 7.5);
    QVERIFY(window.canvas()->hasFocus());
}

QTEST_MAIN(TestMainWindowWidgets)
#include "tst_mainwindow_widgets.moc"
