// The frame at rest and on small screens: an idle window does no work, and it fits its screen.
#include "WindowTestCase.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QtTest>

namespace {

// Counts the layout requests and paints anywhere in the program while installed.
class WorkCounter : public QObject {
public:
    int layoutRequests = 0;
    int paints = 0;
    QStringList where;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Paint) {
            ++(event->type() == QEvent::Paint ? paints : layoutRequests);
            if (where.size() < 10)
                where << watched->objectName() + QLatin1Char('/') +
                             QString::fromLatin1(watched->metaObject()->className());
        }
        return false;
    }
};

} // namespace

class TestFrameFit : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void idleWindowDoesNoWork();
    void minimumWidthFitsASmallScreen();
    void startSizeIsClampedToTheScreen();
};

void TestFrameFit::idleWindowDoesNoWork() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTest::qWait(500); // the first layouts, the rail fit and the paints settle
    WorkCounter counter;
    qApp->installEventFilter(&counter);
    QTest::qWait(1000);
    qApp->removeEventFilter(&counter);
    QVERIFY2(counter.layoutRequests == 0 && counter.paints == 0,
             qPrintable(QStringLiteral("%1 layout requests, %2 paints: %3")
                            .arg(counter.layoutRequests)
                            .arg(counter.paints)
                            .arg(counter.where.join(QStringLiteral(", ")))));
}

void TestFrameFit::minimumWidthFitsASmallScreen() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // A 1,024 px screen leaves room for a window frame of up to 12 px a side.
    QVERIFY2(window_->minimumSizeHint().width() <= 1000,
             qPrintable(QString::number(window_->minimumSizeHint().width())));
}

void TestFrameFit::startSizeIsClampedToTheScreen() {
    const QRect available = window_->screen()->availableGeometry();
    QVERIFY(window_->width() <= std::max(available.width(), window_->minimumSizeHint().width()));
    QVERIFY(window_->height() <= std::max(available.height(), window_->minimumSizeHint().height()));
}

QTEST_MAIN(TestFrameFit)
#include "moc_WindowTestCase.cpp"
#include "tst_frame_fit.moc"
