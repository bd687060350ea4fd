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
#include <QSignalSpy>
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
    void zoomCommandsScaleTheView_data();
    void zoomCommandsScaleTheView();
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

// The View menu's command of that text; null when it has none.
static QAction *viewMenuAction(QMenuBar *bar, const QString &text) {
    for (QAction *menu : bar->actions()) {
        if (menu->text() != QLatin1String("&View") || !menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

void TestTitle::zoomCommandsScaleTheView_data() {
    QTest::addColumn<QString>("menuText"); // empty: the button
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("factor"); // 0: the fitted window again
    QTest::newRow("View > Zoom in") << "Zoom &in"
                                    << "" << 0.8;
    QTest::newRow("button Zoom in") << ""
                                    << "zoomIn" << 0.8;
    QTest::newRow("View > Zoom out") << "Zoom &out"
                                     << "" << 1.25;
    QTest::newRow("button Zoom out") << ""
                                     << "zoomOut" << 1.25;
    QTest::newRow("View > Zoom extent") << "Zoom &extent"
                                        << "" << 0.0;
    QTest::newRow("button Zoom extent") << ""
                                        << "zoomExtent" << 0.0;
}

void TestTitle::zoomCommandsScaleTheView() {
    QFETCH(QString, menuText);
    QFETCH(QString, button);
    QFETCH(double, factor);
    SlopeCanvas *canvas = window_->canvas();
    canvas->resize(800, 600);
    auto *autoButton = window_->findChild<QToolButton *>(QStringLiteral("zoomAuto"));
    QVERIFY(autoButton);

    // Auto from its button fits the section and keeps it fitted.
    canvas->zoomAtPoint(QPointF(10, 10), 0.5);
    QVERIFY(!canvas->captureViewState().autoFit);
    autoButton->click();
    QVERIFY(autoButton->isChecked());
    const SlopeCanvas::ViewState fitted = canvas->captureViewState();
    QVERIFY(fitted.autoFit);
    if (factor == 0.0)
        canvas->zoomAtPoint(QPointF(10, 10), 0.5); // away from the fit, and auto off

    const QPointF centre = canvas->screenToWorld(QPointF(canvas->width() / 2.0, canvas->height() / 2.0));
    QSignalSpy autoFit(canvas, &SlopeCanvas::autoFitChanged);
    if (menuText.isEmpty()) {
        auto *zoom = window_->findChild<QToolButton *>(button);
        QVERIFY(zoom);
        zoom->click();
    } else {
        QAction *action = viewMenuAction(window_->menuBar(), menuText);
        QVERIFY(action);
        action->trigger();
    }

    const SlopeCanvas::ViewState view = canvas->captureViewState();
    if (factor == 0.0) {
        // The fitted window again; the fit command leaves auto as it was (off).
        QCOMPARE(view.worldXMin, fitted.worldXMin);
        QCOMPARE(view.worldXMax, fitted.worldXMax);
        QCOMPARE(view.worldYMin, fitted.worldYMin);
        QCOMPARE(view.worldYMax, fitted.worldYMax);
        QVERIFY(!view.autoFit);
        QCOMPARE(autoFit.count(), 0);
        return;
    }
    // Both spans scaled about the widget's centre, which keeps its world point.
    QVERIFY(qAbs((view.worldXMax - view.worldXMin) - factor * (fitted.worldXMax - fitted.worldXMin)) < 1e-9);
    QVERIFY(qAbs((view.worldYMax - view.worldYMin) - factor * (fitted.worldYMax - fitted.worldYMin)) < 1e-9);
    const QPointF after = canvas->screenToWorld(QPointF(canvas->width() / 2.0, canvas->height() / 2.0));
    QVERIFY(qAbs(after.x() - centre.x()) < 1e-9 && qAbs(after.y() - centre.y()) < 1e-9);
    // A zoom ends auto, once, and the Auto button follows.
    QVERIFY(!view.autoFit);
    QCOMPARE(autoFit.count(), 1);
    QCOMPARE(autoFit.at(0).at(0).toBool(), false);
    QVERIFY(!autoButton->isChecked());
}

QTEST_MAIN(TestTitle)
#include "moc_WindowTestCase.cpp"
#include "tst_title.moc"
