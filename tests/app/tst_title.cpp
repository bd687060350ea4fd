// The window title and the help of the frame: the title names the file and its modified mark, F1
// and each step's "?" open the help window on their topic.
#include "WindowTestCase.h"

#include "app/HelpTopics.h"
#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"
#include "widgets/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestTitle : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void titleSequence();
    void userGuideOpensTheFirstTopic();
    void stepHelpOpensTheStepsTopic_data();
    void stepHelpOpensTheStepsTopic();
    void zoomCommandsReachTheCanvas();
};

void TestTitle::titleSequence() {
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Tarvelo2026 \u2014 untitled"));
    QCOMPARE(window_->findChild<QLabel *>(QStringLiteral("statusFileName"))->text(), QStringLiteral("untitled"));

    // The title follows the document: an edit marks it, a saved state and a path name it.
    window_->parts().geometryPage->onAddPoint();
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Tarvelo2026 \u2014 untitled*"));

    window_->document()->setProjectPath(QStringLiteral("D:/work/slope.tvlp"));
    window_->document()->markUnmodified();
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Tarvelo2026 \u2014 slope.tvlp"));
    QCOMPARE(window_->findChild<QLabel *>(QStringLiteral("statusFileName"))->text(), QStringLiteral("slope.tvlp"));
    QCOMPARE(window_->findChild<QLabel *>(QStringLiteral("statusFileName"))->toolTip(),
             QDir::toNativeSeparators(QStringLiteral("D:/work/slope.tvlp")));

    // A file name is shown as text, never as markup.
    window_->document()->setProjectPath(QStringLiteral("/tmp/<b>bold</b>.tvlp"));
    QCOMPARE(window_->findChild<QLabel *>(QStringLiteral("statusFileName"))->textFormat(), Qt::PlainText);
}

void TestTitle::userGuideOpensTheFirstTopic() {
    QVERIFY(!window_->parts().help->topics().empty());
    QCOMPARE(window_->parts().help->topics().front().id, QStringLiteral("cases"));
    QCOMPARE(window_->parts().help->topics().front().title, QStringLiteral("Analysis cases: shared and per case"));
    QAction *userGuide = nullptr;
    for (QAction *menu : window_->menuBar()->actions()) {
        if (menu->text() == QStringLiteral("&Help") && menu->menu())
            userGuide = menu->menu()->actions().value(0);
    }
    QVERIFY(userGuide);
    QCOMPARE(userGuide->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(!window_->parts().help->helpWindow());
    userGuide->trigger();
    QVERIFY(window_->parts().help->helpWindow());
    QVERIFY(window_->parts().help->helpWindow()->isVisible());
    QCOMPARE(window_->parts().help->helpWindow()->parent(), window_.get());
    QCOMPARE(window_->parts().help->helpWindow()->currentTopicId(), QStringLiteral("cases"));
    // The window is made once and reused.
    tarvelo::HelpWindow *first = window_->parts().help->helpWindow();
    userGuide->trigger();
    QCOMPARE(window_->parts().help->helpWindow(), first);
}

void TestTitle::stepHelpOpensTheStepsTopic_data() {
    QTest::addColumn<bool>("showPage");
    QTest::addColumn<QString>("topic");
    QTest::newRow("Geometry") << false << "regions";
    QTest::newRow("Show") << true << "axes";
}

void TestTitle::stepHelpOpensTheStepsTopic() {
    QFETCH(bool, showPage);
    QFETCH(QString, topic);
    if (showPage)
        window_->openShowPage();
    else
        window_->goToPage(MainWindow::Geometry);
    window_->findChild<QToolButton *>(QStringLiteral("stepPanelHelp"))->click();
    QVERIFY(window_->parts().help->helpWindow());
    QCOMPARE(window_->parts().help->helpWindow()->currentTopicId(), topic);
}

void TestTitle::zoomCommandsReachTheCanvas() {
    SlopeCanvas *canvas = window_->canvas();
    canvas->resize(800, 600);
    canvas->zoomToExtent();
    const double span = canvas->captureViewState().worldXMax - canvas->captureViewState().worldXMin;
    // The buttons over the canvas.
    const auto click = [this](const char *name) {
        auto *button = window_->findChild<QToolButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        button->click();
    };
    click("zoomIn");
    QVERIFY(canvas->captureViewState().worldXMax - canvas->captureViewState().worldXMin < span);
    click("zoomOut");
    click("zoomOut");
    QVERIFY(canvas->captureViewState().worldXMax - canvas->captureViewState().worldXMin > span);
    click("zoomAuto");
    QVERIFY(canvas->captureViewState().autoFit);
}

QTEST_MAIN(TestTitle)
#include "moc_WindowTestCase.cpp"
#include "tst_title.moc"
