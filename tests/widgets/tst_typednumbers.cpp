// Number boxes take what is typed, or keep their earlier value and say why: never a number that
// nobody typed (a stock box swallows the keystroke that would leave its range, so "95" into a
// box that ends at 89.999 becomes 9).
#include "TestSettings.h"

#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/TypedNumberGuard.h"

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
#include <QtTest>

#include <memory>

namespace {

enum class Kind { Real, Whole, Precise };

// A dialog with OK as its default button and one labelled box, made the way the program makes
// each kind of box (a stock QSpinBox gets no guard from its maker, only from the application).
struct BoxDialog {
    BoxDialog(Kind kind, double min, double max, double start, int decimals) {
        auto *form = new QFormLayout(&dialog);
        if (kind == Kind::Whole) {
            auto *whole = new QSpinBox;
            whole->setRange(int(min), int(max));
            whole->setValue(int(start));
            box = whole;
        } else if (kind == Kind::Real) {
            box = tarvelo::makeSpin(min, max, start, decimals, 1.0);
        } else {
            box = tarvelo::makePreciseSpin(min, max, start, decimals, 1.0);
        }
        form->addRow(QStringLiteral("Friction angle phi' (deg)"), box);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        form->addRow(buttons);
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
};

} // namespace

class TypedNumbersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings.isValid()); }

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

    // A box is guarded when it is first polished, after its owner may have connected to it: the
    // owner that takes the value when the editing ends (to record it, to redraw) takes the kept
    // value, not the one the first keys of the typing made.
    void anOwnerConnectedFirstTakesTheKeptValue() {
        QDialog dialog;
        auto *form = new QFormLayout(&dialog);
        auto *box = new QSpinBox;
        box->setRange(1, 50);
        box->setValue(20);
        QList<int> finishedWith;
        QObject::connect(box, &QSpinBox::editingFinished, box, [&] { finishedWith << box->value(); });
        // A label broken over two lines, as a narrow panel's are.
        form->addRow(QStringLiteral("Grid increments,\nX"), box);
        form->addRow(QStringLiteral("Grid increments, Y"), new QSpinBox);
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
