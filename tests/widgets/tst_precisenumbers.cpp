/*
 * Drives a spin box and an item delegate with keystrokes and editor text, and checks when a number
 * is changed and when it is left alone. The spin box rows compare the value held, the text shown
 * and the reading of that text, as rounding for display makes them differ. The delegate rows hand
 * an editor straight to setModelData and count the writes that reach the model. The default locale
 * is set once before the tests run.
 */
#include "widgets/PreciseSpinBox.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>

using tarvelo::PreciseSpinBox;

namespace {

// As the window's maker builds them: full precision inside, a few decimals shown.
std::unique_ptr<PreciseSpinBox> makeBox(int shown, double value) {
    // The value goes in last: a Qt double spin box clamps to its range and rounds to its decimals,
    // so 1e6 or -12.34567 set earlier could be altered.
    auto box = std::make_unique<PreciseSpinBox>();
    box->setDecimals(17);
    box->setShownDecimals(shown);
    box->setRange(-1e9, 1e9);
    box->setValue(value);
    return box;
}

void typeAndReturn(PreciseSpinBox *box, const QString &text) {
    // Selecting everything first makes the keys replace the shown text instead of being inserted
    // into it.
    box->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Counts writes, including writes of an equal value (which raise no dataChanged).
class CountingModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    int writes = 0;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
        // Counted before the base class call, so a write counts whether or not the base accepts
        // it.
        ++writes;
        return QStandardItemModel::setData(index, value, role);
    }
};

} // namespace

class TestPreciseNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void spinBoxKeepsUnchangedValue_data();
    void spinBoxKeepsUnchangedValue();
    void noGroupSeparators_data();
    void noGroupSeparators();
    void delegate_data();
    void delegate();
    void delegateWritesOtherEditors();
};

void TestPreciseNumbers::initTestCase() {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(locale);
}

void TestPreciseNumbers::spinBoxKeepsUnchangedValue_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("typed"); // empty: only focus and Return
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("display");
    // This row and the next end with the same text, 2.7. Left untouched it stands for 2.71; typed
    // in, it becomes the new value 2.7.
    QTest::newRow("focus and return keeps 2.71") << 1 << 2.71 << "" << 2.71 << "2.7";
    QTest::newRow("typing 2.7 sets 2.7") << 1 << 2.71 << "2.7" << 2.7 << "2.7";
    // Typed decimals beyond the shown ones are kept in the value and rounded only in the text.
    QTest::newRow("typing 2.71 sets 2.71") << 1 << 5.0 << "2.71" << 2.71 << "2.7";
    QTest::newRow("many hidden decimals kept") << 2 << 1.0 / 3.0 << "" << 1.0 / 3.0 << "0.33";
    QTest::newRow("negative") << 3 << -12.34567 << "" << -12.34567 << "-12.346";
}

void TestPreciseNumbers::spinBoxKeepsUnchangedValue() {
    QFETCH(int, shown);
    QFETCH(double, value);
    QFETCH(QString, typed);
    QFETCH(double, expected);
    QFETCH(QString, display);
    QWidget window;
    // Declared after the window, so the box is destroyed first and leaves the window's children
    // even if a failed check returns early.
    auto box = makeBox(shown, value);
    box->setParent(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    if (typed.isEmpty())
        QTest::keyClick(box.get(), Qt::Key_Return);
    else
        typeAndReturn(box.get(), typed);
    box->clearFocus(); // stepping the focus out interprets the text once more
    QCOMPARE(box->value(), expected);
    QCOMPARE(box->findChild<QLineEdit *>()->text(), display);
    // Reading the rounded text back must give the full value: with 2.71 held, "2.7" reads as 2.71.
    QCOMPARE(box->valueFromText(display), expected);
    box->setParent(nullptr);
}

void TestPreciseNumbers::noGroupSeparators_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("C") << QLocale::c() << "1000000.00";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "1000000,00";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "1000000.00";
}

void TestPreciseNumbers::noGroupSeparators() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    auto box = makeBox(2, 1e6);
    box->setLocale(locale);
    QCOMPARE(box->textFromValue(1e6), text);
    box->setGroupSeparatorShown(true);
    // With separators the text must grow, as in 1,000,000.00 against 1000000.00. The C locale is
    // exempt from that.
    QVERIFY(box->textFromValue(1e6).size() > text.size() || locale == QLocale::c());
}

void TestPreciseNumbers::delegate_data() {
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("written");
    QTest::newRow("same number more zeros") << "1.5"
                                            << "1.50" << false;
    QTest::newRow("same number with spaces") << "1.5"
                                             << "  1.5 " << false;
    // The comparison is by number, not by spelling: 1.5e3 equals 1500, so nothing is written.
    QTest::newRow("exponent form") << "1500"
                                   << "1.5e3" << false;
    QTest::newRow("another number") << "1.5"
                                    << "1.6" << true;
    QTest::newRow("a word") << "1.5"
                            << "soft" << true;
    // Even identical text is written when it is no number; the skip needs a number on both sides.
    QTest::newRow("old text no number") << "n/a"
                                        << "n/a" << true;
    QTest::newRow("empty to number") << ""
                                     << "0" << true;
    // Were the comma read as a decimal point, this would equal 2.5 and be skipped.
    QTest::newRow("decimal comma is no number") << "2.5"
                                                << "2,5" << true;
}

void TestPreciseNumbers::delegate() {
    QFETCH(QString, old);
    QFETCH(QString, typed);
    QFETCH(bool, written);
    CountingModel model(1, 1);
    model.setData(model.index(0, 0), old, Qt::EditRole);
    // Filling the cell counted as a write too, so the count starts again here.
    model.writes = 0;
    tarvelo::UnchangedNumberDelegate delegate;
    QLineEdit editor;
    editor.setText(typed);
    delegate.setModelData(&editor, &model, model.index(0, 0));
    QCOMPARE(model.writes, written ? 1 : 0);
    // A skipped edit leaves the old spelling in place: "1.5" stays, not "1.50".
    QCOMPARE(model.data(model.index(0, 0)).toString(), written ? typed : old);
}

void TestPreciseNumbers::delegateWritesOtherEditors() {
    CountingModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("1"), Qt::EditRole);
    model.writes = 0;
    tarvelo::UnchangedNumberDelegate delegate;
    QComboBox editor;
    editor.addItem(QStringLiteral("1"));
    editor.setCurrentIndex(0);
    // The cell already holds 1, yet the write must happen: the skip for equal numbers does not
    // reach a combo box.
    delegate.setModelData(&editor, &model, model.index(0, 0));
    QCOMPARE(model.writes, 1);
}

QTEST_MAIN(TestPreciseNumbers)
#include "tst_precisenumbers.moc"
