// Number boxes take what is typed, whole, or keep their earlier value and say why: never a number
// that nobody typed (a stock box swallows the keystroke that would leave its range, so "95" into a
// box that ends at 89.999 becomes 9, and strips what it takes for group separators, so "3,5"
// becomes 35). The reading rule itself, shared by boxes, table cells and the settings store, is
// held here too.
#include "TestSettings.h"

#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/TypedNumber.h"
#include "widgets/TypedNumberGuard.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

enum class Kind { Real, Whole, Precise };

// A dialog with OK as its default button and one labelled box, made the way the program makes
// each kind of box: by its field maker, which guards it.
struct BoxDialog {
    BoxDialog(Kind kind, double min, double max, double start, int decimals) {
        auto *form = new QFormLayout(&dialog);
        if (kind == Kind::Whole) {
            box = tarvelo::makeWholeSpin(int(min), int(max), int(start));
        } else if (kind == Kind::Real) {
            box = tarvelo::makeSpin(min, max, start, decimals, 1.0);
        } else {
            box = tarvelo::makePreciseSpin(min, max, start, decimals, 1.0);
        }
        form->addRow(QStringLiteral("Friction angle phi' (deg)"), box);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        ok = buttons->button(QDialogButtonBox::Ok);
        ok->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        form->addRow(buttons);
        // A key of the window's own that accepts it, as a button's mnemonic or a command's key does:
        // both reach what they trigger as a shortcut.
        auto *keep = new QAction(&dialog);
        keep->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
        dialog.addAction(keep);
        QObject::connect(keep, &QAction::triggered, &dialog, &QDialog::accept);
        // A button that takes no focus when clicked, as tool bar buttons do: the box keeps the focus.
        use = new QToolButton;
        use->setText(QStringLiteral("Use"));
        use->setFocusPolicy(Qt::NoFocus);
        QObject::connect(use, &QToolButton::clicked, &dialog, &QDialog::accept);
        form->addRow(use);
        dialog.resize(420, 160);
        dialog.show();
        box->setFocus();
    }

    double value() const {
        if (const auto *whole = qobject_cast<QSpinBox *>(box))
            return whole->value();
        return qobject_cast<QDoubleSpinBox *>(box)->value();
    }

    void type(const QString &text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    QDialog dialog;
    QAbstractSpinBox *box = nullptr;
    QPushButton *ok = nullptr;
    QToolButton *use = nullptr;
};

// The ways a user ends typing in a dialog's box.
enum class Road {
    Return,
    Enter,
    Tab,
    ClickOk,
    ClickOkOnTheWindow,
    ClickNoFocusButton,
    ClickNoFocusButtonOnTheWindow,
    Shortcut,
    ShortcutOnTheWindow
};

void endTyping(BoxDialog &d, Road road) {
    switch (road) {
    case Road::Return:
        QTest::keyClick(d.box, Qt::Key_Return);
        break;
    case Road::Enter:
        QTest::keyClick(d.box, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Road::Tab:
        QTest::keyClick(d.box, Qt::Key_Tab);
        break;
    case Road::ClickOk:
        QTest::mouseClick(d.ok, Qt::LeftButton);
        break;
    case Road::ClickOkOnTheWindow:
        // As the window system delivers a click: to the window first, before the focus moves.
        QTest::mouseClick(d.dialog.windowHandle(), Qt::LeftButton, {}, d.ok->mapTo(&d.dialog, d.ok->rect().center()));
        break;
    case Road::ClickNoFocusButton:
        QTest::mouseClick(d.use, Qt::LeftButton);
        break;
    case Road::ClickNoFocusButtonOnTheWindow:
        QTest::mouseClick(d.dialog.windowHandle(), Qt::LeftButton, {}, d.use->mapTo(&d.dialog, d.use->rect().center()));
        break;
    case Road::Shortcut:
        QTest::keyClick(d.box, Qt::Key_Return, Qt::ControlModifier);
        break;
    case Road::ShortcutOnTheWindow:
        // As the window system delivers a key: to the window, which hands it to the focus.
        QTest::keyClick(d.dialog.windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        break;
    }
}

QLocale programLocale() {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

class TypedNumbersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(settings.isValid());
        // As the program starts: the C locale, group separators refused.
        QLocale::setDefault(programLocale());
    }

    void keepsTheEarlierValueAndSaysWhy_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("kept");
        QTest::addColumn<QString>("why");
        const auto real = int(Kind::Real);
        const auto whole = int(Kind::Whole);
        const auto precise = int(Kind::Precise);
        QTest::newRow("above, real") << real << 0.0 << 89.999 << 30.0 << 3 << "95" << 30.0
                                     << "95 is above the largest value allowed here, 89.999, so it keeps 30.000.";
        QTest::newRow("above, whole") << whole << 1.0 << 50.0 << 20.0 << 0 << "100" << 20.0
                                      << "100 is above the largest value allowed here, 50, so it keeps 20.";
        QTest::newRow("above, precise") << precise << 0.0 << 100.0 << 18.0 << 3 << "120" << 18.0
                                        << "120 is above the largest value allowed here, 100, so it keeps 18.000.";
        QTest::newRow("below") << real << 0.1 << 100.0 << 5.0 << 2 << "0.05" << 5.0
                               << "0.05 is below the smallest value allowed here, 0.1, so it keeps 5.00.";
        QTest::newRow("negative into a field from 0") << real << 0.0 << 100.0 << 5.0 << 2 << "-3" << 5.0
                                                      << "-3 is below the smallest value allowed here, 0, so it "
                                                         "keeps 5.00.";
        QTest::newRow("letters") << whole << 0.0 << 99.0 << 10.0 << 0 << "1x" << 10.0
                                 << "\"1x\" is not a number, so it keeps 10.";
        QTest::newRow("fraction into whole")
            << whole << 0.0 << 99.0 << 10.0 << 0 << "2.5" << 10.0 << "2.5 is not a whole number, so it keeps 10.";
        QTest::newRow("more decimals than kept")
            << real << 0.0 << 100.0 << 5.0 << 2 << "1.234" << 5.0
            << "1.234 has more decimals than the 2 this field keeps, so it keeps 5.00.";
        QTest::newRow("emptied") << real << 0.0 << 100.0 << 5.0 << 2 << "" << 5.0
                                 << "an empty field is no value, so it keeps 5.00.";
        // A separator is never removed: the box's own fixup made 35 of "3,5", 1.0 of "0,1".
        const QString comma = QStringLiteral("is not a number here, where the decimal separator is \".\"");
        QTest::newRow("decimal comma, phi")
            << precise << 0.0 << 89.999 << 30.0 << 3 << "3,5" << 30.0 << "\"3,5\" " + comma + ", so it keeps 30.000.";
        QTest::newRow("decimal comma, kh")
            << real << -1.0 << 10.0 << 0.0 << 3 << "0,1" << 0.0 << "\"0,1\" " + comma + ", so it keeps 0.000.";
        // A box reaching 1000 read "3,5" as 35 even without the fixup.
        QTest::newRow("decimal comma, wide box")
            << real << 0.0 << 1000000.0 << 10.0 << 3 << "3,5" << 10.0 << "\"3,5\" " + comma + ", so it keeps 10.000.";
        QTest::newRow("group separator, whole")
            << whole << 0.0 << 100000.0 << 20.0 << 0 << "1,000" << 20.0 << "\"1,000\" " + comma + ", so it keeps 20.";
        QTest::newRow("group separator, precise")
            << precise << -1e7 << 1e7 << 5.0 << 3 << "3,500" << 5.0 << "\"3,500\" " + comma + ", so it keeps 5.000.";
        // Never the part that reads.
        QTest::newRow("letters after digits")
            << real << 0.0 << 100.0 << 5.0 << 2 << "20abc" << 5.0 << "\"20abc\" is not a number, so it keeps 5.00.";
        QTest::newRow("letters after digits, whole")
            << whole << 0.0 << 99.0 << 10.0 << 0 << "12abc" << 10.0 << "\"12abc\" is not a number, so it keeps 10.";
        QTest::newRow("two signs, whole")
            << whole << -99.0 << 99.0 << 10.0 << 0 << "+-5" << 10.0 << "\"+-5\" is not a number, so it keeps 10.";
        QTest::newRow("exponent into whole")
            << whole << 0.0 << 5000.0 << 20.0 << 0 << "1e3" << 20.0 << "1e3 is not a whole number, so it keeps 20.";
        QTest::newRow("too large") << precise << -1e9 << 1e9 << 5.0 << 3 << "1e400" << 5.0
                                   << "\"1e400\" is too large a number, so it keeps 5.000.";
        QTest::newRow("nan") << real << 0.0 << 100.0 << 5.0 << 2 << "nan" << 5.0
                             << "\"nan\" is not a number, so it keeps 5.00.";
        QTest::newRow("inf") << precise << -1e9 << 1e9 << 5.0 << 3 << "inf" << 5.0
                             << "\"inf\" is not a number, so it keeps 5.000.";
    }
    void keepsTheEarlierValueAndSaysWhy() {
        QFETCH(int, kind);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, start);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(double, kept);
        QFETCH(QString, why);
        BoxDialog d(Kind(kind), min, max, start, decimals);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        d.type(typed);
        // Every character stays in the field while it is typed.
        QCOMPARE(d.box->text(), typed);
        QTest::keyClick(d.box, Qt::Key_Return);

        QCOMPARE(d.value(), kept);
        auto *note = d.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Friction angle phi' (deg): ") + why);
        // The Return that ended the typing did not accept the dialog with the kept value.
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.dialog.result(), int(QDialog::Rejected));

        // The next key puts the note away, and a value in range is taken.
        d.type(QStringLiteral("7"));
        QVERIFY(!note->isVisible());
        QTest::keyClick(d.box, Qt::Key_Return);
        QCOMPARE(d.value(), 7.0);
        QVERIFY(!note->isVisible());
        QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    }

    // Leaving the field (Tab, or a click elsewhere) keeps the earlier value as well, not the
    // value its first keystrokes made on the way.
    void leavingTheFieldKeepsTheEarlierValue() {
        BoxDialog d(Kind::Real, 0.0, 89.999, 30.0, 3);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        auto *box = qobject_cast<QDoubleSpinBox *>(d.box);
        QSignalSpy changed(box, &QDoubleSpinBox::valueChanged);
        d.type(QStringLiteral("95"));
        QTest::keyClick(d.box, Qt::Key_Tab);
        QCOMPARE(box->value(), 30.0);
        QCOMPARE(changed.last().first().toDouble(), 30.0);
        auto *note = d.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        QVERIFY(note && note->isVisible());
        QVERIFY2(note->text().endsWith(QStringLiteral("so it keeps 30.000.")), qPrintable(note->text()));
    }

    // The note is shown whole the first time, with the frame and padding of its style sheet, in a
    // window styled by a sheet of its own as the program's windows are.
    void theNoteShowsTheWholeSentenceTheFirstTime() {
        BoxDialog d(Kind::Real, 0.0, 89.999, 30.0, 3);
        d.dialog.setStyleSheet(QStringLiteral("QDialog { background: white; }"));
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        d.type(QStringLiteral("95"));
        QTest::keyClick(d.box, Qt::Key_Tab);
        auto *note = d.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        QVERIFY(note && note->isVisible());
        QVERIFY2(note->height() >= note->heightForWidth(note->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(note->height()).arg(note->heightForWidth(note->width()))));
    }

    // The owner that takes the value when the editing ends (to record it, to redraw) takes the
    // kept value, not the one the first keys of the typing made.
    void anOwnerTakesTheKeptValueWhenTheEditingEnds() {
        QDialog dialog;
        auto *form = new QFormLayout(&dialog);
        QSpinBox *box = tarvelo::makeWholeSpin(1, 50, 20);
        QList<int> finishedWith;
        QObject::connect(box, &QSpinBox::editingFinished, box, [&] { finishedWith << box->value(); });
        // A label broken over two lines, as a narrow panel's are.
        form->addRow(QStringLiteral("Grid increments,\nX"), box);
        form->addRow(QStringLiteral("Grid increments, Y"), tarvelo::makeWholeSpin(0, 99, 0));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("100"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->value(), 20);
        QCOMPARE(finishedWith, QList<int>{20});
        auto *note = dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(
            note->text(),
            QStringLiteral("Grid increments, X: 100 is above the largest value allowed here, 50, so it keeps 20."));
    }

    // The program reads numbers in the C locale and refuses group separators: a decimal comma
    // is no number there, and the sentence says which separator is, not that 32,5 is above 89.999.
    void aDecimalCommaIsNoNumber() {
        const QLocale before;
        QLocale programs = QLocale::c();
        programs.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        QLocale::setDefault(programs);
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        BoxDialog d(Kind::Real, 0.0, 89.999, 30.0, 3);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        d.type(QStringLiteral("32,5"));
        QTest::keyClick(d.box, Qt::Key_Tab);
        QCOMPARE(d.value(), 30.0);
        auto *note = d.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Friction angle phi' (deg): \"32,5\" is not a number here, where the "
                                              "decimal separator is \".\", so it keeps 30.000."));
    }

    // A whole number is taken as it stands, whatever the box's own reading would make of it.
    void takesTheNumberTyped_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("taken");
        const auto real = int(Kind::Real);
        const auto whole = int(Kind::Whole);
        const auto precise = int(Kind::Precise);
        QTest::newRow("blanks around") << real << 100.0 << 2 << " 12 " << 12.0;
        QTest::newRow("blanks around, whole") << whole << 100.0 << 0 << " 12 " << 12.0;
        QTest::newRow("exponent") << real << 5000.0 << 2 << "1e3" << 1000.0;
        QTest::newRow("exponent, precise") << precise << 5000.0 << 3 << "1.5e3" << 1500.0;
        QTest::newRow("trailing zeros within the decimals") << real << 100.0 << 2 << "2.50" << 2.5;
        QTest::newRow("more decimals than shown, precise") << precise << 100.0 << 3 << "18.0004" << 18.0004;
        QTest::newRow("a plus sign, whole") << whole << 100.0 << 0 << "+7" << 7.0;
    }
    void takesTheNumberTyped() {
        QFETCH(int, kind);
        QFETCH(double, max);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(double, taken);
        BoxDialog d(Kind(kind), 0.0, max, 5.0, decimals);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        d.type(typed);
        QTest::keyClick(d.box, Qt::Key_Tab);
        QCOMPARE(d.value(), taken);
        const auto *note = d.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        QVERIFY(!note || note->isHidden());
    }

    // Every way of ending the typing keeps a refused value and shows why, and the key or click that
    // ended it does not also accept the dialog; a value the box takes is taken by each of them.
    void everyRoadOutOfTheBoxJudgesTheTyping_data() {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        const QList<std::pair<const char *, Road>> roads = {
            {"Return", Road::Return},
            {"keypad Enter", Road::Enter},
            {"Tab", Road::Tab},
            {"click on OK", Road::ClickOk},
            {"click on OK through the window", Road::ClickOkOnTheWindow},
            {"click on a button that takes no focus", Road::ClickNoFocusButton},
            {"click on a button that takes no focus through the window", Road::ClickNoFocusButtonOnTheWindow},
            {"a shortcut of the window", Road::Shortcut},
            {"a shortcut of the window through the window", Road::ShortcutOnTheWindow},
        };
        for (const auto &[name, road] : roads) {
            QTest::addRow("%s, out of range", name) << int(road) << "95" << 30.0 << false;
            QTest::addRow("%s, decimal comma", name) << int(road) << "3,5" << 30.0 << false;
            QTest::addRow("%s, taken", name) << int(road) << "25" << 25.0 << (road != Road::Tab);
        }
    }
    void everyRoadOutOfTheBoxJudgesTheTyping() {
        QFETCH(int, road);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(bool, accepted);
        BoxDialog d(Kind::Precise, 0.0, 89.999, 30.0, 3);
        QApplication::setActiveWindow(&d.dialog);
        QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
        d.box->setFocus();
        d.type(typed);
        endTyping(d, Road(road));

        QCOMPARE(d.value(), value);
        QCOMPARE(d.dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(d.dialog.isVisible(), !accepted);
        const auto *note = d.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        const bool refused = value == 30.0;
        QCOMPARE(note && note->isVisible(), refused);
        if (!refused)
            return;
        QVERIFY2(note->text().endsWith(QStringLiteral(", so it keeps 30.000.")), qPrintable(note->text()));
        // What ended the typing went no further: a second click or key does what it says.
        if (Road(road) != Road::Tab) {
            endTyping(d, Road(road));
            QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
            QCOMPARE(d.value(), 30.0);
        }
    }

    // Keys the box takes itself, with Ctrl as a window's commands have, are part of the typing: they
    // neither end it nor say anything, and the number typed after them is the one taken.
    void theBoxsOwnKeysKeepTheTyping_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("select all") << int(Qt::Key_A);
        QTest::newRow("copy") << int(Qt::Key_C);
        QTest::newRow("undo in the field") << int(Qt::Key_Z);
    }
    void theBoxsOwnKeysKeepTheTyping() {
        QFETCH(int, key);
        BoxDialog d(Kind::Real, 0.0, 89.999, 30.0, 3);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        tarvelo::TypedNumberGuard *guard = tarvelo::TypedNumberGuard::of(d.box);
        QSignalSpy refused(guard, &tarvelo::TypedNumberGuard::refused);
        d.type(QStringLiteral("3,5"));
        QTest::keyClick(d.box, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(guard->isTyping());
        QCOMPARE(refused.count(), 0);
        d.type(QStringLiteral("25"));
        QTest::keyClick(d.box, Qt::Key_Return);
        QCOMPARE(d.value(), 25.0);
        QCOMPARE(refused.count(), 0);
    }

    // A step of the arrows starts from the number typed, not from what the first keys of the
    // typing made of it ("9" of "95"); from a refused number it does not start at all.
    void anArrowAfterTypingStepsFromTheNumberTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stepped");
        QTest::newRow("refused") << "95" << 30.0;
        QTest::newRow("decimal comma") << "3,5" << 30.0;
        QTest::newRow("taken") << "25" << 26.0;
    }
    void anArrowAfterTypingStepsFromTheNumberTyped() {
        QFETCH(QString, typed);
        QFETCH(double, stepped);
        BoxDialog d(Kind::Real, 0.0, 89.999, 30.0, 3);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        d.type(typed);
        QTest::keyClick(d.box, Qt::Key_Up);
        QCOMPARE(d.value(), stepped);
        const auto *note = d.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        QCOMPARE(note && note->isVisible(), stepped == 30.0);
        QTest::keyClick(d.box, Qt::Key_Tab);
        QCOMPARE(d.value(), stepped);
    }

    // The one reading of a number typed or stored: the whole text, or nothing, with the reason.
    void readingRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QVariant>("value"); // invalid: no number
        QTest::addColumn<QString>("problem");
        const QString comma = QStringLiteral("is not a number here, where the decimal separator is \".\"");
        QTest::newRow("decimal comma") << "3,5" << false << QVariant() << "\"3,5\" " + comma;
        QTest::newRow("decimal comma below 1") << "0,1" << false << QVariant() << "\"0,1\" " + comma;
        QTest::newRow("group of three") << "3,500" << false << QVariant() << "\"3,500\" " + comma;
        QTest::newRow("thousands, whole") << "1,000" << true << QVariant() << "\"1,000\" " + comma;
        QTest::newRow("letters after digits") << "20abc" << false << QVariant() << "\"20abc\" is not a number";
        QTest::newRow("letters after digits, whole") << "12abc" << true << QVariant() << "\"12abc\" is not a number";
        QTest::newRow("two signs") << "+-5" << false << QVariant() << "\"+-5\" is not a number";
        QTest::newRow("space inside") << "1 000" << false << QVariant() << "\"1 000\" is not a number";
        QTest::newRow("nan") << "nan" << false << QVariant() << "\"nan\" is not a number";
        QTest::newRow("inf") << "-inf" << false << QVariant() << "\"-inf\" is not a number";
        QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << false << QVariant()
                                      << QStringLiteral("\"\u0661\u0662\" is not a number");
        QTest::newRow("a point alone") << "." << false << QVariant() << "\".\" is not a number";
        QTest::newRow("too large") << "1e400" << false << QVariant() << "\"1e400\" is too large a number";
        QTest::newRow("too small") << "1e-400" << false << QVariant()
                                   << "\"1e-400\" is too small a number to hold; 0 is written 0";
        QTest::newRow("too large, whole")
            << "3000000000" << true << QVariant() << "\"3000000000\" is too large a number";
        QTest::newRow("fraction, whole") << "2.5" << true << QVariant() << "2.5 is not a whole number";
        QTest::newRow("exponent, whole") << "1e3" << true << QVariant() << "1e3 is not a whole number";
        QTest::newRow("empty") << "  " << false << QVariant() << "an empty field is no value";
        QTest::newRow("blanks around") << " 12 " << false << QVariant(12.0) << QString();
        QTest::newRow("blanks around, whole") << " 12 " << true << QVariant(12) << QString();
        QTest::newRow("exponent") << "1e3" << false << QVariant(1000.0) << QString();
        QTest::newRow("point last") << "1." << false << QVariant(1.0) << QString();
        QTest::newRow("point first") << ".5" << false << QVariant(0.5) << QString();
        QTest::newRow("negative zero") << "-0" << false << QVariant(0.0) << QString();
        QTest::newRow("sign, whole") << "-7" << true << QVariant(-7) << QString();
    }
    void readingRule() {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QVariant, value);
        QFETCH(QString, problem);
        QCOMPARE(tarvelo::typedNumberProblem(text, whole), problem);
        if (whole) {
            const std::optional<int> read = tarvelo::parseTypedWholeNumber(text);
            QCOMPARE(read.has_value(), value.isValid());
            if (read)
                QCOMPARE(*read, value.toInt());
            return;
        }
        const std::optional<double> read = tarvelo::parseTypedNumber(text);
        QCOMPARE(read.has_value(), value.isValid());
        if (read) {
            QCOMPARE(*read, value.toDouble());
            QVERIFY(!std::signbit(*read));
        }
        // Cells say their own sentence, with the reason where it alone would puzzle.
        const QString sentence = tarvelo::refusalWithReason(QStringLiteral("X must be a number."), text);
        const bool puzzling = problem.contains(QLatin1String("separator")) || problem.contains(QLatin1String("too "));
        QCOMPARE(sentence, puzzling ? QStringLiteral("X must be a number. ") + problem + QLatin1Char('.')
                                    : QStringLiteral("X must be a number."));
    }

    // A number the settings store holds, as a number or as text: never 0 for a damaged entry.
    void storedNumbers_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("number"); // invalid: none
        QTest::addColumn<QVariant>("wholeNumber");
        QTest::newRow("int") << QVariant(4) << QVariant(4.0) << QVariant(4);
        QTest::newRow("text of an int") << QVariant(QStringLiteral("4")) << QVariant(4.0) << QVariant(4);
        QTest::newRow("double") << QVariant(2.5) << QVariant(2.5) << QVariant();
        QTest::newRow("whole double") << QVariant(3.0) << QVariant(3.0) << QVariant(3);
        QTest::newRow("text of a fraction") << QVariant(QStringLiteral("2.5")) << QVariant(2.5) << QVariant();
        QTest::newRow("no number") << QVariant(QStringLiteral("many")) << QVariant() << QVariant();
        QTest::newRow("digits then letters") << QVariant(QStringLiteral("12px")) << QVariant() << QVariant();
        QTest::newRow("decimal comma") << QVariant(QStringLiteral("1,5")) << QVariant() << QVariant();
        QTest::newRow("empty text") << QVariant(QString()) << QVariant() << QVariant();
        QTest::newRow("nan") << QVariant(qQNaN()) << QVariant() << QVariant();
        QTest::newRow("bool") << QVariant(true) << QVariant() << QVariant();
        QTest::newRow("beyond int") << QVariant(1e10) << QVariant(1e10) << QVariant();
    }
    void storedNumbers() {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, number);
        QFETCH(QVariant, wholeNumber);
        const std::optional<double> read = tarvelo::storedNumber(stored);
        QCOMPARE(read.has_value(), number.isValid());
        if (read)
            QCOMPARE(*read, number.toDouble());
        const std::optional<int> readWhole = tarvelo::storedWholeNumber(stored);
        QCOMPARE(readWhole.has_value(), wholeNumber.isValid());
        if (readWhole)
            QCOMPARE(*readWhole, wholeNumber.toInt());
    }

    void anOwnerCanShowTheSentenceItself() {
        BoxDialog d(Kind::Whole, 0.0, 50.0, 20.0, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        tarvelo::TypedNumberGuard *guard = tarvelo::TypedNumberGuard::of(d.box);
        QVERIFY(guard);
        guard->setNoteShown(false);
        guard->setFieldName(QStringLiteral("Piles"));
        QSignalSpy refused(guard, &tarvelo::TypedNumberGuard::refused);
        QSignalSpy taken(guard, &tarvelo::TypedNumberGuard::taken);
        d.type(QStringLiteral("60"));
        QTest::keyClick(d.box, Qt::Key_Return);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(),
                 QStringLiteral("Piles: 60 is above the largest value allowed here, 50, so it keeps 20."));
        const auto *note = d.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        QVERIFY(!note || note->isHidden());
        d.type(QStringLiteral("40"));
        QTest::keyClick(d.box, Qt::Key_Return);
        QCOMPARE(taken.count(), 1);
    }

private:
    PrivateSettings settings;
};

QTEST_MAIN(TypedNumbersTest)
#include "tst_typednumbers.moc"
