// A number box shown a stored value beyond its limits (a file of another program or an older
// version) holds it as it is, so that showing it never changes it; what the user types still keeps
// to the limits, and a value within them puts the range back to the limits.
#include "TestSettings.h"

#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/TypedNumberGuard.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

enum Kind { Plain, Precise, Whole };

// A box of each kind with the limits 0 to 100 (precise: 0.01 to 100, whole: 4 to 100).
std::unique_ptr<QAbstractSpinBox> makeBox(int kind) {
    switch (kind) {
    case Plain:
        return std::unique_ptr<QAbstractSpinBox>(tarvelo::makeSpin(0.0, 100.0, 5.0, 2, 1.0));
    case Precise:
        return std::unique_ptr<QAbstractSpinBox>(tarvelo::makePreciseSpin(0.01, 100.0, 5.0, 3, 0.5));
    default: {
        auto box = std::make_unique<QSpinBox>();
        box->setRange(4, 100);
        box->setValue(30);
        tarvelo::TypedNumberGuard::of(box.get());
        return box;
    }
    }
}

void show(QAbstractSpinBox *box, double value) {
    if (auto *whole = qobject_cast<QSpinBox *>(box))
        tarvelo::showValue(whole, int(value));
    else
        tarvelo::showValue(static_cast<QDoubleSpinBox *>(box), value);
}

double valueOf(const QAbstractSpinBox *box) {
    if (const auto *whole = qobject_cast<const QSpinBox *>(box))
        return whole->value();
    return static_cast<const QDoubleSpinBox *>(box)->value();
}

std::pair<double, double> rangeOf(const QAbstractSpinBox *box) {
    if (const auto *whole = qobject_cast<const QSpinBox *>(box))
        return {whole->minimum(), whole->maximum()};
    const auto *real = static_cast<const QDoubleSpinBox *>(box);
    return {real->minimum(), real->maximum()};
}

// Types text over what the box shows and ends the edit with Return, as a user does.
void typeInto(QAbstractSpinBox *box, const QString &text) {
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestShownValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void heldValueStaysAndTypingKeepsToTheLimits_data();
    void heldValueStaysAndTypingKeepsToTheLimits();
    void blankShowsTheLimitNearestZero();

private:
    PrivateSettings settings_;
};

void TestShownValues::heldValueStaysAndTypingKeepsToTheLimits_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("beyond");   // typed: between the limits and the stored value
    QTest::addColumn<QString>("sentence"); // what the refusal of it says
    QTest::addColumn<QString>("within");   // typed: within the limits
    QTest::newRow("plain box, above its largest") << int(Plain) << 120.0 << "110"
                                                  << "110 is above the largest value allowed here, 100, so it keeps "
                                                     "120.00."
                                                  << "50";
    QTest::newRow("plain box, below its smallest") << int(Plain) << -3.0 << "-1"
                                                   << "-1 is below the smallest value allowed here, 0, so it keeps "
                                                      "-3.00."
                                                   << "0";
    QTest::newRow("precise box, below its smallest, more digits than shown")
        << int(Precise) << 0.0012345 << "0.005"
        << "0.005 is below the smallest value allowed here, 0.01, so it keeps 0.001."
        << "0.01";
    QTest::newRow("precise box, far above") << int(Precise) << 2e7 << "1000"
                                            << "1000 is above the largest value allowed here, 100, so it keeps "
                                               "20000000.000."
                                            << "100";
    QTest::newRow("whole box, above its largest") << int(Whole) << 500.0 << "300"
                                                  << "300 is above the largest value allowed here, 100, so it keeps "
                                                     "500."
                                                  << "4";
}

void TestShownValues::heldValueStaysAndTypingKeepsToTheLimits() {
    QFETCH(int, kind);
    QFETCH(double, stored);
    QFETCH(QString, beyond);
    QFETCH(QString, sentence);
    QFETCH(QString, within);
    std::unique_ptr<QAbstractSpinBox> box = makeBox(kind);
    const std::pair<double, double> limits = rangeOf(box.get());
    tarvelo::TypedNumberGuard *guard = tarvelo::TypedNumberGuard::of(box.get());
    guard->setNoteShown(false);
    QSignalSpy refused(guard, &tarvelo::TypedNumberGuard::refused);

    // Shown as it is: the box gives back exactly the stored number.
    show(box.get(), stored);
    QCOMPARE(valueOf(box.get()), stored);
    QVERIFY(tarvelo::holdsValueOutsideLimits(box.get()));
    QCOMPARE(tarvelo::typedLimits(box.get()), limits);

    // A number typed beyond the limits is refused, though the widened range would hold it, and
    // the stored value comes back.
    typeInto(box.get(), beyond);
    QCOMPARE(valueOf(box.get()), stored);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().toString(), sentence);

    // A number within them is taken.
    typeInto(box.get(), within);
    QCOMPARE(valueOf(box.get()), within.toDouble());
    QCOMPARE(refused.count(), 1);

    // Shown a value within the limits, the box is back to them.
    show(box.get(), limits.first);
    QCOMPARE(rangeOf(box.get()), limits);
    QVERIFY(!tarvelo::holdsValueOutsideLimits(box.get()));
}

// A blank shows as 0 where the limits hold it, else as the limit nearest 0, never as the largest
// value (what a box makes of NaN).
void TestShownValues::blankShowsTheLimitNearestZero() {
    const double blank = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<QDoubleSpinBox> around(tarvelo::makeSpin(-5.0, 5.0, 3.0, 2, 1.0));
    tarvelo::showValue(around.get(), blank);
    QCOMPARE(around->value(), 0.0);
    std::unique_ptr<QDoubleSpinBox> above(tarvelo::makeSpin(1.0, 20.0, 9.807, 3, 0.01));
    tarvelo::showValue(above.get(), blank);
    QCOMPARE(above->value(), 1.0);
    QCOMPARE(above->maximum(), 20.0);
}

QTEST_MAIN(TestShownValues)
#include "tst_shownvalues.moc"
