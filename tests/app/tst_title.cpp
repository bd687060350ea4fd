// The window title and the help topics: the title names the file and its modified mark, F1 and
// the "(?)" links open the help window on their topic.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"
#include "widgets/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

class TestTitle : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void titleSequence();
    void userGuideOpensTheFirstTopic();
    void helpLinksOpenTheirTopic_data();
    void helpLinksOpenTheirTopic();
    void hintsKeepOnlyLiveLabels();
    void zoomCommandsReachTheCanvas();
};

void TestTitle::titleSequence() {
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Tarvelo2026 \u2014 untitled"));
    QCOMPARE(window_->statusFileName->text(), QStringLiteral("untitled"));

    // The title follows the document: an edit marks it, a saved state and a path name it.
    window_->geometryPage()->onAddPoint();
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Tarvelo2026 \u2014 untitled*"));

    window_->document()->setProjectPath(QStringLiteral("D:/work/slope.tvlp"));
    window_->document()->markUnmodified();
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Tarvelo2026 \u2014 slope.tvlp"));
    QCOMPARE(window_->statusFileName->text(), QStringLiteral("slope.tvlp"));
    QCOMPARE(window_->statusFileName->toolTip(), QDir::toNativeSeparators(QStringLiteral("D:/work/slope.tvlp")));

    // A file name is shown as text, never as markup.
    window_->document()->setProjectPath(QStringLiteral("/tmp/<b>bold</b>.tvlp"));
    QCOMPARE(window_->statusFileName->textFormat(), Qt::PlainText);
}

void TestTitle::userGuideOpensTheFirstTopic() {
    QVERIFY(!window_->helpTopics.empty());
    QCOMPARE(window_->helpTopics.front().id, QStringLiteral("cases"));
    QCOMPARE(window_->helpTopics.front().title, QStringLiteral("Analysis cases: shared and per case"));
    QAction *userGuide = nullptr;
    for (QAction *menu : window_->menuBar()->actions()) {
        if (menu->text() == QStringLiteral("&Help") && menu->menu())
            userGuide = menu->menu()->actions().value(0);
    }
    QVERIFY(userGuide);
    QCOMPARE(userGuide->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(!window_->helpWindow);
    userGuide->trigger();
    QVERIFY(window_->helpWindow);
    QVERIFY(window_->helpWindow->isVisible());
    QCOMPARE(window_->helpWindow->parent(), window_.get());
    QCOMPARE(window_->helpWindow->currentTopicId(), QStringLiteral("cases"));
    // The window is made once and reused.
    tarvelo::HelpWindow *first = window_->helpWindow;
    userGuide->trigger();
    QCOMPARE(window_->helpWindow, first);
}

void TestTitle::helpLinksOpenTheirTopic_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown");
    QTest::newRow("prefixed") << "help:grid-box"
                              << "grid-box";
    QTest::newRow("bare id") << "grid-box"
                             << "grid-box";
    QTest::newRow("unknown id") << "help:no-such-topic"
                                << "cases";
    QTest::newRow("prefix is case-sensitive") << "HELP:grid-box"
                                              << "cases";
}

void TestTitle::helpLinksOpenTheirTopic() {
    QFETCH(QString, link);
    QFETCH(QString, shown);
    auto *label = new QLabel(QStringLiteral("The grid box holds the circle centres."), window_.get());
    window_->helpTopic(label, QStringLiteral("grid-box"), QStringLiteral("The grid box"));
    const tarvelo::HelpTopic &added = window_->helpTopics.back();
    QCOMPARE(added.id, QStringLiteral("grid-box"));
    QCOMPARE(added.body, QStringLiteral("The grid box holds the circle centres."));
    QCOMPARE(label->objectName(), QStringLiteral("helpLink"));
    QCOMPARE(label->property("helpTopic").toString(), QStringLiteral("grid-box"));
    QCOMPARE(label->text(), QStringLiteral("<a href=\"help:grid-box\">(?)</a>"));
    QCOMPARE(label->toolTip(), QStringLiteral("Help: The grid box"));

    Q_EMIT label->linkActivated(link);
    QVERIFY(window_->helpWindow);
    QCOMPARE(window_->helpWindow->currentTopicId(), shown);
}

void TestTitle::hintsKeepOnlyLiveLabels() {
    const std::size_t before = window_->hintLabels.size();
    auto *first = new QLabel(window_.get());
    auto *second = new QLabel(window_.get());
    window_->registerHint(first);
    window_->registerHint(second);
    QCOMPARE(window_->hintLabels.size(), before + 2);
    delete first;
    auto *third = new QLabel(window_.get());
    window_->registerHint(third);
    QCOMPARE(window_->hintLabels.size(), before + 2);
    QCOMPARE(window_->hintLabels.back().data(), third);
    for (const auto &hint : window_->hintLabels)
        QVERIFY(!hint.isNull());
    second->show();
    window_->applyHelpTextVisibility();
    QVERIFY(second->isHidden());
}

void TestTitle::zoomCommandsReachTheCanvas() {
    SlopeCanvas *canvas = window_->canvas;
    canvas->resize(800, 600);
    canvas->zoomToExtent();
    const double span = canvas->worldXMax - canvas->worldXMin;
    window_->onZoomIn();
    QVERIFY(canvas->worldXMax - canvas->worldXMin < span);
    window_->onZoomOut();
    window_->onZoomOut();
    QVERIFY(canvas->worldXMax - canvas->worldXMin > span);
    window_->onAutoZoomToggled(true);
    QVERIFY(canvas->autoFit);
}

QTEST_MAIN(TestTitle)
#include "moc_WindowTestCase.cpp"
#include "tst_title.moc"
