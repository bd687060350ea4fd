// A window the user must read comes up over the window it belongs to and is the active one, whether
// that window was shown before it or is shown after it.
#include "widgets/ShowOnTop.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QtTest>

class TestShowOnTop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comesOverItsWindow_data();
    void comesOverItsWindow();
};

void TestShowOnTop::comesOverItsWindow_data() {
    QTest::addColumn<bool>("ownerShownFirst");
    QTest::newRow("window already shown") << true;
    // A project named on the command line is opened into a window not shown yet.
    QTest::newRow("window shown after") << false;
}

void TestShowOnTop::comesOverItsWindow() {
    QFETCH(bool, ownerShownFirst);
    QMainWindow owner;
    if (ownerShownFirst) {
        owner.show();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
    }
    QPointer<QDialog> notes = new QDialog(&owner);
    tarvelo::showOnTop(notes);
    QVERIFY(notes->isVisible());
    if (!ownerShownFirst)
        owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == notes; }));
}

QTEST_MAIN(TestShowOnTop)
#include "tst_showontop.moc"
