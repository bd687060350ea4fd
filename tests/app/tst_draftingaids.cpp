// The drafting aids of the status bar, built over a canvas without a window: the toggles and the
// canvas agree, the snap distance field and its menu, and the pointer read-out.
#include "app/DraftingAidsBar.h"
#include "canvas/SlopeCanvas.h"
#include "widgets/ReadoutLabel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

#include <limits>
#include <memory>

// Checks both directions between the canvas and the bar: canvas setters must move the buttons,
// while clicks, menu entries and typed text must change the canvas. Each test function, and each
// row of a data-driven one, gets a newly built canvas and bar from init(), with snapping on at the
// bar's starting distance of 1. Widgets are found by object name under a common host. Refused
// distances are expected to leave the last accepted value in force, in the field as well as on the
// canvas.
class TestDraftingAids : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void snapPresetsFollowTheDistance_data();
    void snapPresetsFollowTheDistance();
    void snapFieldParsing_data();
    void snapFieldParsing();
    void snapFieldSaysWhyANumberIsRefused_data();
    void snapFieldSaysWhyANumberIsRefused();
    void togglesFollowTheCanvas();
    void togglesSwitchTheCanvas();
    void pointerReadout_data();
    void pointerReadout();

private:
    // Gives null when no child of that type bears the name, and the callers use the result
    // unchecked; the object names are therefore part of what these tests rely on.
    template <typename T> T *child(const char *name) const { return host_->findChild<T *>(QString::fromLatin1(name)); }
    QList<QAction *> presets() const { return child<QMenu>("snapSizeMenu")->actions(); }

    // Both raw pointers below are built with this host, and cleanup() resets only the host. They
    // must not be used between cleanup() and the next init().
    std::unique_ptr<QWidget> host_;
    SlopeCanvas *canvas_ = nullptr;
    DraftingAidsBar *aids_ = nullptr;
};

void TestDraftingAids::init() {
    host_ = std::make_unique<QWidget>();
    canvas_ = new SlopeCanvas(host_.get());
    aids_ = new DraftingAidsBar(canvas_, host_.get());
    // The widgets are the status bar's to place; here a plain parent holds them.
    for (QWidget *widget : aids_->widgets())
        widget->setParent(host_.get());
    // The canvas takes its spacing from the bar, and the indicators are refreshed afterwards.
    // togglesFollowTheCanvas relies on this start when it expects the snap button to be down.
    canvas_->setSnapEnabled(true, aids_->snapSize());
    aids_->refreshDraftingAidIndicators();
}

void TestDraftingAids::cleanup() {
    host_.reset();
}

void TestDraftingAids::snapPresetsFollowTheDistance_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("checkedPreset"); // 0: none
    QTest::newRow("2.5 preset") << 2.5 << true << "2.5 m" << 2.5;
    QTest::newRow("0.25 preset") << 0.25 << true << "0.25 m" << 0.25;
    QTest::newRow("0.3 no preset") << 0.3 << true << "0.3 m" << 0.0;
    // Both limits are themselves accepted: 0.001 and 1000 pass, while 1e-4 and 1000.5 further down
    // are refused.
    QTest::newRow("a millimetre") << 0.001 << true << "0.001 m" << 0.0;
    QTest::newRow("a kilometre") << 1000.0 << true << "1000 m" << 0.0;
    // Refused rows expect the starting distance of 1 m, with its preset still checked.
    QTest::newRow("zero refused") << 0.0 << false << "1 m" << 1.0;
    QTest::newRow("negative refused") << -1.0 << false << "1 m" << 1.0;
    QTest::newRow("NaN refused") << std::numeric_limits<double>::quiet_NaN() << false << "1 m" << 1.0;
    QTest::newRow("infinity refused") << std::numeric_limits<double>::infinity() << false << "1 m" << 1.0;
    QTest::newRow("1e308 refused") << 1e308 << false << "1 m" << 1.0;
    QTest::newRow("past a kilometre refused") << 1000.5 << false << "1 m" << 1.0;
    QTest::newRow("below a millimetre refused") << 1e-4 << false << "1 m" << 1.0;
}

void TestDraftingAids::snapPresetsFollowTheDistance() {
    QFETCH(double, distance);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    QFETCH(double, checkedPreset);
    // Has to exist before the call, since a spy records only signals sent after it is made. An
    // accepted distance must signal once, a refused one not at all.
    QSignalSpy changed(aids_, &DraftingAidsBar::snapSizeChanged);
    QCOMPARE(aids_->showSnapSize(distance), accepted);
    QCOMPARE(child<QLineEdit>("snapSize")->text(), shown);
    QCOMPARE(aids_->snapSize(), accepted ? distance : 1.0);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    QCOMPARE(DraftingAidsBar::snapSizeProblem(distance).isEmpty(), accepted);
    int checked = 0;
    for (QAction *preset : presets()) {
        if (preset->isChecked()) {
            ++checked;
            QCOMPARE(preset->data().toDouble(), checkedPreset);
        }
        // Only the matching entry shows a mark at all.
        QCOMPARE(preset->isCheckable(), preset->isChecked());
    }
    // The loop alone would pass if no entry were checked; the count demands exactly one for 2.5
    // and none for 0.3.
    QCOMPARE(checked, checkedPreset > 0 ? 1 : 0);
}

void TestDraftingAids::snapFieldParsing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected");
    QTest::newRow("metres glued") << "2.5m" << 2.5;
    QTest::newRow("capital M") << "2.5M" << 2.5;
    QTest::newRow("blanks around") << " 2.5 m " << 2.5;
    QTest::newRow("bare number") << "0.25" << 0.25;
    QTest::newRow("not a preset") << "3" << 3.0;
    // Refused texts expect 5 because the test picks the 5 m entry first. As that differs from the
    // starting 1, falling back to the last accepted distance can be told from a reset to the
    // default.
    QTest::newRow("zero refused") << "0" << 5.0;
    QTest::newRow("negative refused") << "-1" << 5.0;
    QTest::newRow("letters refused") << "abc" << 5.0;
    QTest::newRow("decimal comma refused") << "2,5" << 5.0;
    QTest::newRow("infinity refused") << "inf" << 5.0;
    QTest::newRow("1e308 refused") << "1e308" << 5.0;
}

void TestDraftingAids::snapFieldParsing() {
    QFETCH(QString, typed);
    QFETCH(double, expected);
    // The entry is found by the number it carries, not by its label.
    QAction *five = nullptr;
    for (QAction *entry : presets()) {
        if (entry->data().toDouble() == 5.0)
            five = entry;
    }
    QVERIFY(five);
    five->trigger(); // a menu entry sets the distance first
    QCOMPARE(aids_->snapSize(), 5.0);
    QCOMPARE(canvas_->draftingAids().snapSpacing, 5.0);

    auto *field = child<QLineEdit>("snapSize");
    field->setText(typed);
    // Setting the text from code does not send this signal, so it is sent by hand to act as the
    // end of typing.
    Q_EMIT field->editingFinished();
    QCOMPARE(aids_->snapSize(), expected);
    QCOMPARE(canvas_->draftingAids().snapSpacing, expected);
    // The field's text must parse back to the distance in force, even after a refusal. The -1
    // stands for a text that does not parse and equals no expected value.
    QCOMPARE(DraftingAidsBar::parseSnapDistance(field->text()).value_or(-1.0), expected);
    for (QAction *entry : presets())
        QCOMPARE(entry->isChecked(), entry->data().toDouble() == expected);
}

// A refused snap distance is said, whether it is a number out of range or a text that is none.
void TestDraftingAids::snapFieldSaysWhyANumberIsRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tip");
    QTest::newRow("out of range") << "1e308"
                                  << "The snap distance must be from 0.001 m to 1000 m.";
    // The unit is taken off before the text is quoted: "2,5 m" is reported as "2,5".
    QTest::newRow("decimal comma") << "2,5 m"
                                   << "The snap distance must be a number: \"2,5\" is not a number here, where the "
                                      "decimal separator is \".\".";
    QTest::newRow("letters") << "fine"
                             << "The snap distance must be a number: \"fine\" is not a number.";
    QTest::newRow("emptied") << ""
                             << "The snap distance must be a number: an empty field is no value.";
}

void TestDraftingAids::snapFieldSaysWhyANumberIsRefused() {
    QFETCH(QString, typed);
    QFETCH(QString, tip);
    host_->show();
    // QToolTip::text() gives a text only while a tip is visible, so the host is put on screen
    // before the refusal is provoked.
    QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
    auto *field = child<QLineEdit>("snapSize");
    field->setText(typed);
    Q_EMIT field->editingFinished();
    QCOMPARE(field->text(), QStringLiteral("1 m"));
    QCOMPARE(QToolTip::text(), tip);
    QCOMPARE(canvas_->draftingAids().snapSpacing, 1.0);
    // Keeps this row's tip from being read by the next one.
    QToolTip::hideText();
}

// Only canvas setters are called here; the buttons must follow without a click.
void TestDraftingAids::togglesFollowTheCanvas() {
    auto *grid = child<QPushButton>("gridToggle");
    auto *osnap = child<QPushButton>("osnapToggle");
    canvas_->setGridVisible(true);
    QVERIFY(grid->isChecked());
    QCOMPARE(grid->styleSheet(), QStringLiteral("font-weight: bold; color: #0a5;"));
    canvas_->setOrthoEnabled(true);
    QVERIFY(child<QPushButton>("orthoToggle")->isChecked());
    canvas_->setObjectSnapEnabled(false);
    QVERIFY(!osnap->isChecked());
    QCOMPARE(osnap->styleSheet(), QStringLiteral("color: #999;"));
    // Snapping on, with its distance field live.
    QVERIFY(child<QPushButton>("snapToggle")->isChecked());
    QVERIFY(child<QPushButton>("snapSizeArrow")->isEnabled());
}

void TestDraftingAids::togglesSwitchTheCanvas() {
    auto *snap = child<QPushButton>("snapToggle");
    snap->click();
    QVERIFY(!canvas_->draftingAids().gridSnap);
    QVERIFY(!child<QPushButton>("snapSizeArrow")->isEnabled());
    QVERIFY(!child<QLineEdit>("snapSize")->isEnabled());
    // The distance changes while snapping is off and its field is disabled. Switching snapping on
    // again must hand the canvas the new 2.5, not the spacing it had before.
    aids_->showSnapSize(2.5);
    snap->click();
    QVERIFY(canvas_->draftingAids().gridSnap);
    QCOMPARE(canvas_->draftingAids().snapSpacing, 2.5);
    child<QPushButton>("gridToggle")->click();
    QVERIFY(canvas_->draftingAids().gridVisible);
    child<QPushButton>("orthoToggle")->click();
    QVERIFY(canvas_->draftingAids().ortho);
    // Read first, so the check holds whichever way object snap starts out.
    const bool osnap = canvas_->draftingAids().objectSnap;
    child<QPushButton>("osnapToggle")->click();
    QCOMPARE(canvas_->draftingAids().objectSnap, !osnap);
}

void TestDraftingAids::pointerReadout_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("shown");
    QTest::newRow("metres") << 12.3456 << -4.0 << "x = 12.346 m, y = -4.000 m";
    // Marks the upper end of the fixed form with three decimals; the next row, at 1e308, expects
    // exponent form instead.
    QTest::newRow("just inside 1e7") << 9999999.5 << 0.0 << "x = 9999999.500 m, y = 0.000 m";
    QTest::newRow("huge") << 1e308 << -1e308 << "x = 1e+308 m, y = -1e+308 m";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << "x = nan m, y = 0.000 m";
}

void TestDraftingAids::pointerReadout() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, shown);
    auto *readout = child<tarvelo::ReadoutLabel>("cursorCoordinates");
    // Measured before the pointer moves, as the width that the long texts must not change.
    const int usualWidth = readout->sizeHint().width();
    Q_EMIT canvas_->mouseWorldPositionChanged(x, y);
    QCOMPARE(readout->text(), shown);
    // However far the pointer is, the read-out keeps to the width it has for ordinary numbers.
    QCOMPARE(readout->sizeHint().width(), usualWidth);
    // Leaving the canvas must replace the last position by dashes, so no stale coordinates stay on
    // show.
    Q_EMIT canvas_->mouseLeftWidget();
    QCOMPARE(readout->text(), QString::fromUtf8("x = \u2013, y = \u2013"));
}

QTEST_MAIN(TestDraftingAids)
#include "tst_draftingaids.moc"
