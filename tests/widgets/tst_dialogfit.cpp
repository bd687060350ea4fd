/*
 * Checks how dialogs are made to fit the screen and how the mouse wheel is kept from changing
 * values in widgets without focus. The fitting tests measure against area_, the free area of the
 * primary screen, and expect a dialog to be left alone, moved, shrunk or, when its minimum height
 * is too large, given a scroll area with the buttons kept outside it. The wheel tests send wheel
 * events straight to a widget and look at its value and at whether the event was accepted. The
 * dialog fitter and the wheel guard are installed on the application and no test takes them off,
 * so later tests run with them in place.
 */
#include "widgets/DialogFit.h"
#include "widgets/WheelGuard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

using tarvelo::WheelGuard;

namespace {

// A dialog with one content widget of the given minimum height and, when asked, a button box.
QDialog *makeDialog(int contentMinHeight, bool buttonBox) {
    // The dialog has no parent, so the caller owns it; the label, layout and button box go with
    // it.
    auto *dialog = new QDialog;
    auto *layout = new QVBoxLayout(dialog);
    auto *content = new QLabel(QStringLiteral("content"), dialog);
    content->setObjectName(QStringLiteral("content"));
    content->setMinimumSize(200, contentMinHeight);
    layout->addWidget(content);
    if (buttonBox)
        layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog));
    return dialog;
}

// One notch of the wheel upwards over the middle of the widget: angle deltas count eighths of a
// degree, so 120 is 15 degrees.
QWheelEvent wheelAt(QWidget *w) {
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    return QWheelEvent(local, w->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

} // namespace

class TestDialogFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void placement_data();
    void placement();
    void scrollAreaWhenMinimumDoesNotFit();
    void buttonRowStaysOutside();
    void isButtonRow_data();
    void isButtonRow();
    void fitterSkipsMessageBoxes();
    void frameRectHasMinimumMargins();

    void guards_data();
    void guards();
    void wheelFocusBecomesStrong();
    void wheelNeedsFocus_data();
    void wheelNeedsFocus();
    void installsOnce();

private:
    // Set once by initTestCase. It need not start at (0, 0), for instance with a panel at the top
    // of the screen, so the placement rows are given relative to its corner.
    QRect area_;
};

void TestDialogFit::initTestCase() {
    area_ = QGuiApplication::primaryScreen()->availableGeometry();
    // The placement rows put a 300 x 200 dialog at (100, 100), which a smaller area could not
    // hold.
    QVERIFY(area_.width() >= 400 && area_.height() >= 300);
}

void TestDialogFit::placement_data() {
    QTest::addColumn<QRect>("start"); // dialog geometry before fitting, relative to the area
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QSize>("size");          // expected size; invalid means unchanged
    QTest::addColumn<QPoint>("frameTopLeft"); // expected frame corner relative to the area when moved
    // The largest size a dialog may have inside its frame. The frame takes at least 8 left, right
    // and below and 31 above, so 16 in width and 39 in height: an area of 800 x 600 leaves 784 x
    // 561.
    const QSize room(area_.width() - 16, area_.height() - 39);
    QTest::newRow("fits: untouched") << QRect(100, 100, 300, 200) << false << QSize() << QPoint();
    // The frame, not the dialog, is centred: 300 x 200 becomes 316 x 239 with the margins. In an
    // area of 800 x 600 the middle is (399, 299), so the frame corner is at (399 - 158, 299 - 119)
    // = (241, 180). The "- 1" follows QRect::center(), which takes the last pixel as width - 1.
    QTest::newRow("hangs off the edge: moved, not resized")
        << QRect(area_.width() - 100, area_.height() - 50, 300, 200) << true << QSize(300, 200)
        << QPoint((area_.width() - 1) / 2 - 316 / 2, (area_.height() - 1) / 2 - 239 / 2);
    // Only the height is cut. The frame then fills the area from top to bottom, so its top offset
    // is 0 while the width is still centred.
    QTest::newRow("too tall: resized to the room height, centred")
        << QRect(50, 50, 300, area_.height() + 300) << true << QSize(300, room.height())
        << QPoint((area_.width() - 1) / 2 - 316 / 2, 0);
    QTest::newRow("too large both ways: top left corner")
        << QRect(50, 50, area_.width() * 2, area_.height() * 2) << true << room << QPoint(0, 0);
}

void TestDialogFit::placement() {
    QFETCH(QRect, start);
    QFETCH(bool, moved);
    QFETCH(QSize, size);
    QFETCH(QPoint, frameTopLeft);
    std::unique_ptr<QDialog> dialog(makeDialog(50, true));
    dialog->setGeometry(start.translated(area_.topLeft()));
    // Read back from the dialog instead of taken from start, as setGeometry keeps to the widget's
    // minimum size.
    const QRect before = dialog->geometry();
    // The result tells whether a scroll area was put in, so it is false even for the rows that
    // move or shrink the dialog.
    QVERIFY(!tarvelo::fitDialog(dialog.get()));
    QVERIFY(!tarvelo::fittedScrollArea(dialog.get()));
    if (!moved) {
        QCOMPARE(dialog->geometry(), before);
        return;
    }
    QCOMPARE(dialog->size(), size);
    // The expected corner is that of the frame; the dialog's own corner lies 8 to the right of it
    // and 31 below.
    QCOMPARE(dialog->geometry().topLeft(), area_.topLeft() + frameTopLeft + QPoint(8, 31));
    QVERIFY(area_.contains(tarvelo::frameRectFor(dialog.get())));
}

void TestDialogFit::scrollAreaWhenMinimumDoesNotFit() {
    // The content alone is 200 taller than the screen area, so neither moving nor shrinking can
    // help.
    std::unique_ptr<QDialog> dialog(makeDialog(area_.height() + 200, true));
    // Fetched before the fit, so that the checks below follow this same box into its new parent
    // and would notice if another took its place.
    auto *box = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(tarvelo::fitDialog(dialog.get()));
    QScrollArea *scroll = tarvelo::fittedScrollArea(dialog.get());
    QVERIFY(scroll);
    QCOMPARE(scroll->objectName(), QStringLiteral("tarveloFitScroll"));
    QCOMPARE(scroll->widget()->objectName(), QStringLiteral("tarveloFitPage"));
    QVERIFY(scroll->widget()->isAncestorOf(dialog->findChild<QLabel *>(QStringLiteral("content"))));
    // The buttons sit below the scroll area, visible without scrolling.
    QCOMPARE(box->parentWidget()->objectName(), QStringLiteral("tarveloFitButtons"));
    QVERIFY(!scroll->isAncestorOf(box));
    // The same limit as in placement_data: the area less 39 for the top and bottom of the frame.
    QVERIFY(dialog->height() <= area_.height() - 39);

    dialog->show();
    QVERIFY(box->isVisible());
    QVERIFY(box->geometry().bottom() < dialog->height());
    // A second fit adds no second scroll area.
    QVERIFY(!tarvelo::fitDialog(dialog.get()));
    QCOMPARE(dialog->findChildren<QScrollArea *>().size(), 1);
    // The first scroll area is still the one in use, not a replacement.
    QCOMPARE(tarvelo::fittedScrollArea(dialog.get()), scroll);
}

// Covers a dialog without a QDialogButtonBox, whose buttons sit in a plain horizontal layout. The
// fit has to recognise that layout as a button row and move it out of the scrolled part.
void TestDialogFit::buttonRowStaysOutside() {
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *content = new QLabel(QStringLiteral("tall"), &dialog);
    content->setMinimumHeight(area_.height() * 2);
    layout->addWidget(content);
    auto *row = new QHBoxLayout;
    auto *apply = new QPushButton(QStringLiteral("Apply"), &dialog);
    auto *close = new QPushButton(QStringLiteral("Close"), &dialog);
    row->addWidget(apply);
    row->addWidget(close);
    layout->addLayout(row);
    // Puts an item after the row, so the row is not the last item of the layout and must be found
    // all the same.
    layout->addStretch();
    QVERIFY(tarvelo::fitDialog(&dialog));
    QWidget *area = dialog.findChild<QWidget *>(QStringLiteral("tarveloFitButtons"));
    QVERIFY(area);
    // A layout moved to another widget needs its widgets to change parent as well, so both buttons
    // must now belong to the button area.
    QCOMPARE(apply->parentWidget(), area);
    QCOMPARE(close->parentWidget(), area);
    QCOMPARE(area->layout()->count(), 2); // the row and the stretch after it
    QVERIFY(area->layout()->itemAt(1)->spacerItem());
    QVERIFY(tarvelo::fittedScrollArea(&dialog)->widget()->isAncestorOf(content));
}

// A row needs at least one button or button box. Labels and stretches do not spoil it, an input
// field does, and a nested layout is judged by the same rule.
void TestDialogFit::isButtonRow_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("expected");
    QTest::newRow("two buttons") << QStringList{"button", "button"} << true;
    QTest::newRow("label and button") << QStringList{"label", "stretch", "button"} << true;
    QTest::newRow("button and line edit") << QStringList{"button", "edit"} << false;
    QTest::newRow("labels only") << QStringList{"label"} << false;
    QTest::newRow("button box") << QStringList{"box"} << true;
    QTest::newRow("nested row") << QStringList{"row", "button"} << true;
    QTest::newRow("nested row that is no row") << QStringList{"badrow", "button"} << false;
    QTest::newRow("empty") << QStringList{} << false;
}

void TestDialogFit::isButtonRow() {
    QFETCH(QStringList, items);
    QFETCH(bool, expected);
    QWidget owner;
    auto *layout = new QHBoxLayout(&owner);
    for (const QString &item : items) {
        if (item == QLatin1String("button"))
            layout->addWidget(new QPushButton(&owner));
        else if (item == QLatin1String("label"))
            layout->addWidget(new QLabel(&owner));
        else if (item == QLatin1String("edit"))
            layout->addWidget(new QLineEdit(&owner));
        else if (item == QLatin1String("box"))
            layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok, &owner));
        else if (item == QLatin1String("stretch"))
            layout->addStretch();
        else {
            // Reached by "row" and "badrow". The nested layout holds one button, which makes it a
            // button row; "badrow" adds a line edit, which spoils it and with it the outer row.
            auto *sub = new QHBoxLayout;
            layout->addLayout(sub);
            sub->addWidget(new QPushButton(&owner));
            if (item == QLatin1String("badrow"))
                sub->addWidget(new QLineEdit(&owner));
        }
    }
    QCOMPARE(tarvelo::isButtonRow(layout), expected);
    // A null layout is accepted and is no button row.
    QVERIFY(!tarvelo::isButtonRow(nullptr));
}

void TestDialogFit::fitterSkipsMessageBoxes() {
    tarvelo::installDialogFitter();
    tarvelo::installDialogFitter();
    // The fitter has no meta-object of its own, so findChildren cannot tell it apart.
    int fitters = 0;
    // Installing twice must leave one fitter, or each dialog would be handled twice when shown.
    for (QObject *child : qApp->children())
        fitters += dynamic_cast<tarvelo::DialogFitter *>(child) != nullptr;
    QCOMPARE(fitters, 1);
    // Only 60 x 40 pixels remain to the right and below, so a dialog placed here hangs off the
    // area.
    const QPoint offScreen = area_.topLeft() + QPoint(area_.width() - 60, area_.height() - 40);

    QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("text"));
    box.move(offScreen);
    box.show();
    // The position is unchanged after show(), so the fitter left the message box alone.
    QCOMPARE(box.pos(), offScreen);

    std::unique_ptr<QDialog> dialog(makeDialog(50, true));
    dialog->move(offScreen);
    dialog->show();
    // fitDialog is not called here: showing the dialog is enough for the installed fitter to move
    // it.
    QVERIFY(dialog->pos() != offScreen);
    QVERIFY(area_.contains(dialog->geometry()));
}

void TestDialogFit::frameRectHasMinimumMargins() {
    QWidget w;
    w.setGeometry(100, 100, 50, 40);
    // The widget was never shown, so the smallest margins apply: 100 - 8 = 92, 100 - 31 = 69, 50 +
    // 16 = 66 and 40 + 39 = 79.
    QCOMPARE(tarvelo::frameRectFor(&w), QRect(92, 69, 66, 79));
}

void TestDialogFit::guards_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("spin box") << "spin" << true;
    QTest::newRow("double spin box") << "double" << true;
    QTest::newRow("combo box") << "combo" << true;
    QTest::newRow("slider") << "slider" << true;
    // A scroll bar shares the base class QAbstractSlider with the guarded slider but must be left
    // out, since turning the wheel over it is an ordinary way to scroll.
    QTest::newRow("scroll bar") << "scrollbar" << false;
    QTest::newRow("line edit") << "edit" << false;
    QTest::newRow("null") << "null" << false;
}

void TestDialogFit::guards() {
    QFETCH(QString, kind);
    QFETCH(bool, guarded);
    // Stays null for the "null" row, which matches none of the branches.
    std::unique_ptr<QWidget> w;
    if (kind == QLatin1String("spin"))
        w = std::make_unique<QSpinBox>();
    else if (kind == QLatin1String("double"))
        w = std::make_unique<QDoubleSpinBox>();
    else if (kind == QLatin1String("combo"))
        w = std::make_unique<QComboBox>();
    else if (kind == QLatin1String("slider"))
        w = std::make_unique<QSlider>();
    else if (kind == QLatin1String("scrollbar"))
        w = std::make_unique<QScrollBar>();
    else if (kind == QLatin1String("edit"))
        w = std::make_unique<QLineEdit>();
    QCOMPARE(WheelGuard::guards(w.get()), guarded);
}

void TestDialogFit::wheelFocusBecomesStrong() {
    tarvelo::installWheelGuard(qApp);
    QWidget page;
    auto *spin = new QSpinBox(&page);
    // With WheelFocus the wheel itself gives the widget focus, so a check for focus would no
    // longer stop the first turn. StrongFocus keeps click and Tab but drops the wheel.
    spin->setFocusPolicy(Qt::WheelFocus);
    auto *edit = new QLineEdit(&page);
    edit->setFocusPolicy(Qt::WheelFocus);
    page.show();
    QCOMPARE(spin->focusPolicy(), Qt::StrongFocus);
    // The line edit is not guarded, so its policy stays as it was set.
    QCOMPARE(edit->focusPolicy(), Qt::WheelFocus);
}

void TestDialogFit::wheelNeedsFocus_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("changesUnfocused");
    QTest::newRow("spin box") << "spin" << false;
    QTest::newRow("slider") << "slider" << false;
    QTest::newRow("scroll bar") << "scrollbar" << true;
}

void TestDialogFit::wheelNeedsFocus() {
    QFETCH(QString, kind);
    QFETCH(bool, changesUnfocused);
    tarvelo::installWheelGuard(qApp);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Holds the focus during the first wheel event, so that the target is sure not to have it.
    auto *other = new QLineEdit(&window);
    layout->addWidget(other);
    QWidget *target = nullptr;
    // Reads the value whichever widget the row builds, as spin box and slider have no common base
    // with value().
    std::function<int()> value;
    if (kind == QLatin1String("spin")) {
        auto *spin = new QSpinBox(&window);
        spin->setRange(0, 100);
        spin->setValue(50);
        target = spin;
        value = [spin] { return spin->value(); };
    } else {
        // QSlider and QScrollBar pointers do not convert to each other, so one branch is cast to
        // the base class to give the conditional a type.
        QAbstractSlider *slider = kind == QLatin1String("slider")
                                      ? static_cast<QAbstractSlider *>(new QSlider(Qt::Horizontal, &window))
                                      : new QScrollBar(Qt::Horizontal, &window);
        slider->setRange(0, 100);
        // Away from both ends of the range, so a step in either direction would show.
        slider->setValue(50);
        target = slider;
        value = [slider] { return slider->value(); };
    }
    layout->addWidget(target);
    window.show();
    QApplication::setActiveWindow(&window);
    // focusWidget() reports a widget only in the active window, so the focus checks have to wait
    // for activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QCOMPARE(QApplication::focusWidget(), other);

    QWheelEvent unfocused = wheelAt(target);
    QApplication::sendEvent(target, &unfocused);
    QCOMPARE(value() != 50, changesUnfocused);
    if (!changesUnfocused)
        QVERIFY(!unfocused.isAccepted()); // ignored, so it goes on to the page

    target->setFocus();
    // Read again instead of assuming 50, as the scroll bar has already moved with the first event.
    const int before = value();
    // A new event, as the first one still carries the accepted flag left by its delivery.
    QWheelEvent focused = wheelAt(target);
    QApplication::sendEvent(target, &focused);
    QVERIFY(value() != before);
}

void TestDialogFit::installsOnce() {
    // A null application is accepted and adds no guard.
    tarvelo::installWheelGuard(nullptr);
    tarvelo::installWheelGuard(qApp);
    tarvelo::installWheelGuard(qApp);
    // Earlier tests may have installed the guard already; the count has to be one either way.
    QCOMPARE(qApp->findChildren<WheelGuard *>().size(), 1);
    QVERIFY(qApp->property("tarveloWheelGuard").toBool());
}

QTEST_MAIN(TestDialogFit)
#include "tst_dialogfit.moc"
