/*
 * Checks a foldable section from the outside: the child widgets it builds, its expandedChanged
 * signal and the value it leaves in QSettings. The tests find the children by object name, fold
 * and unfold the section by setter, toggle, button or mouse click, then compare what is visible.
 * The fold state is stored under "ui/sections/" plus the section's key, so the test object first
 * redirects the settings paths and init empties the store before each test function and each data
 * row. Every test builds its own section, which leaves the store as the one thing that could carry
 * over.
 */
#include "TestSettings.h"

#include "widgets/CollapsibleSection.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using tarvelo::CollapsibleSection;

namespace {

// Borrowed pointers: the widgets belong to the section, so a Parts must not be used after its
// section is gone.
struct Parts {
    QWidget *header;
    QToolButton *toggle;
    QLabel *summary;
    QWidget *body;
};

// The search is by type and object name through all levels below the section, so these four names
// are part of what the tests hold fixed.
Parts partsOf(CollapsibleSection &s) {
    return {s.findChild<QWidget *>(QStringLiteral("sectionHeader")),
            s.findChild<QToolButton *>(QStringLiteral("sectionToggle")),
            s.findChild<QLabel *>(QStringLiteral("sectionSummary")),
            s.findChild<QWidget *>(QStringLiteral("sectionBody"))};
}

} // namespace

class TestCollapsibleSection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void startsFolded();
    void summaryOnlyWhileFolded();
    void expandedChangesOnce();
    void toggleInverts();
    void settingsKey_data();
    void settingsKey();
    void emptyKeyForgets();
    void headerClicks_data();
    void headerClicks();

private:
    // Built with the test object, before any test runs, and its directory is removed only when the
    // test object goes.
    PrivateSettings settings_;
};

void TestCollapsibleSection::initTestCase() {
    // A failure in initTestCase skips the test functions, so none of them runs without a directory
    // of its own.
    QVERIFY(settings_.isValid());
}

void TestCollapsibleSection::init() {
    // Runs before each data row too: the true stored by the first row of settingsKey is gone when
    // "nothing stored" is tried.
    PrivateSettings::clear();
}

void TestCollapsibleSection::startsFolded() {
    CollapsibleSection section(QStringLiteral("Water"));
    // Children of a window that was never shown report isVisible() as false, so without show() the
    // checks below would pass whatever the section did.
    section.show();
    const Parts p = partsOf(section);
    QVERIFY(!section.isExpanded());
    QCOMPARE(p.toggle->arrowType(), Qt::RightArrow);
    QCOMPARE(p.toggle->text(), QStringLiteral("Water"));
    QVERIFY(!p.toggle->isChecked());
    QVERIFY(!p.body->isVisible());
    // Folded, yet no summary is seen, because no text has been set.
    QVERIFY(!p.summary->isVisible());
    QCOMPARE(p.header->property("expanded").toBool(), false);
    QCOMPARE(section.body(), p.body);
    // QCOMPARE wants one type on both sides, hence the cast to the base class.
    QCOMPARE(static_cast<QLayout *>(section.bodyLayout()), p.body->layout());
}

void TestCollapsibleSection::summaryOnlyWhileFolded() {
    CollapsibleSection section(QStringLiteral("Loads"));
    section.show();
    const Parts p = partsOf(section);
    section.setSummary(QStringLiteral("2 loads"));
    QVERIFY(p.summary->isVisible());
    section.setExpanded(true);
    QVERIFY(!p.summary->isVisible());
    QVERIFY(p.body->isVisible());
    QCOMPARE(p.toggle->arrowType(), Qt::DownArrow);
    QVERIFY(p.toggle->isChecked());
    QCOMPARE(p.header->property("expanded").toBool(), true);
    // Folding alone would bring "2 loads" back; it is the empty text that keeps the label hidden
    // here.
    section.setExpanded(false);
    section.setSummary(QString());
    QVERIFY(!p.summary->isVisible());
}

void TestCollapsibleSection::expandedChangesOnce() {
    CollapsibleSection section(QStringLiteral("Crack"));
    section.setSettingsKey(QStringLiteral("crack"));
    QSignalSpy changed(&section, &CollapsibleSection::expandedChanged);
    section.setExpanded(true);
    // Overwrites the value stored by the first setExpanded. A second write would replace the
    // marker with a boolean, so finding it intact proves that nothing was written.
    QSettings().setValue(QStringLiteral("ui/sections/crack"), QStringLiteral("marker"));
    section.setExpanded(true); // no change: nothing emitted, nothing written
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QCOMPARE(QSettings().value(QStringLiteral("ui/sections/crack")).toString(), QStringLiteral("marker"));
    QCOMPARE(section.property("expanded").toBool(), true);
}

void TestCollapsibleSection::toggleInverts() {
    CollapsibleSection section(QStringLiteral("Seismic"));
    section.setSettingsKey(QStringLiteral("seismic"));
    QSignalSpy changed(&section, &CollapsibleSection::expandedChanged);
    section.toggle();
    QVERIFY(section.isExpanded());
    // The store follows each change at once, with no need to destroy the section first.
    QCOMPARE(QSettings().value(QStringLiteral("ui/sections/seismic")).toBool(), true);
    section.toggle();
    QVERIFY(!section.isExpanded());
    QCOMPARE(QSettings().value(QStringLiteral("ui/sections/seismic")).toBool(), false);
    QCOMPARE(changed.size(), 2);
    // The toggle button itself drives the section through its toggled signal.
    partsOf(section).toggle->click();
    QVERIFY(section.isExpanded());
    QCOMPARE(changed.size(), 3);
}

void TestCollapsibleSection::settingsKey_data() {
    // A QVariant column lets a row hold no value at all: the invalid QVariant() of the last row.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("signals");
    // A section starts folded, so restoring true is a change and emits once, while restoring false
    // changes nothing and emits nothing.
    QTest::newRow("stored true opens") << QVariant(true) << true << 1;
    QTest::newRow("stored false stays folded") << QVariant(false) << false << 0;
    QTest::newRow("nothing stored") << QVariant() << false << 0;
}

void TestCollapsibleSection::settingsKey() {
    QFETCH(QVariant, stored);
    QFETCH(bool, expanded);
    QFETCH(int, signals);
    // The value has to be in the store before setSettingsKey, which is the call that reads it.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("ui/sections/water"), stored);
    CollapsibleSection section(QStringLiteral("Water"));
    // The spy is attached before the key is set, or it would miss the signal sent while the state
    // is restored.
    QSignalSpy changed(&section, &CollapsibleSection::expandedChanged);
    section.setSettingsKey(QStringLiteral("water"));
    QCOMPARE(section.settingsKey(), QStringLiteral("ui/sections/water"));
    QCOMPARE(section.isExpanded(), expanded);
    QCOMPARE(changed.size(), signals);
}

void TestCollapsibleSection::emptyKeyForgets() {
    CollapsibleSection section(QStringLiteral("Water"));
    section.setSettingsKey(QStringLiteral("water"));
    section.setSettingsKey(QString());
    QCOMPARE(section.settingsKey(), QString());
    section.setExpanded(true);
    // The whole store must be empty, so this also shows that setting the key "water" wrote nothing
    // by itself.
    QVERIFY(QSettings().allKeys().isEmpty());
}

void TestCollapsibleSection::headerClicks_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("left on header") << "header" << int(Qt::LeftButton) << true;
    QTest::newRow("left on summary") << "summary" << int(Qt::LeftButton) << true;
    QTest::newRow("right on header") << "header" << int(Qt::RightButton) << false;
}

void TestCollapsibleSection::headerClicks() {
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(bool, expanded);
    CollapsibleSection section(QStringLiteral("Materials"));
    // The text is needed for the summary row: an empty summary stays hidden and could not be
    // clicked.
    section.setSummary(QStringLiteral("3 soils"));
    section.resize(400, 200);
    section.show();
    // Taken after resize and show, as the click points below are worked out from the laid out
    // sizes.
    const Parts p = partsOf(section);
    QWidget *target = where == QLatin1String("header") ? p.header : p.summary;
    const QPoint point = where == QLatin1String("header") ? QPoint(p.header->width() / 2, p.header->height() / 2)
                                                          : QPoint(2, p.summary->height() / 2);
    QTest::mouseClick(target, Qt::MouseButton(button), Qt::NoModifier, point);
    QCOMPARE(section.isExpanded(), expanded);
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class.
QTEST_MAIN(TestCollapsibleSection)
#include "tst_collapsiblesection.moc"
