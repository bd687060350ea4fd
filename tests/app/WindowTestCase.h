#pragma once
// The frame of a window test: the test case owns a private settings store, and each test function
// gets a fresh window over an emptied store. A test file deriving from it includes
// "moc_WindowTestCase.cpp" once, so that its slots are found by QtTest.
#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QTableWidget>
#include <QtTest>

#include <memory>

class WindowTestCase : public QObject {
    Q_OBJECT

protected Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void init() {
        PrivateSettings::clear();
        window_ = std::make_unique<MainWindow>();
    }
    void cleanup() { window_.reset(); }

protected:
    // The command of that text in the window's Draw menu; null when the menu has none.
    QAction *drawMenuAction(const QString &text) const {
        for (QAction *menu : window_->menuBar()->actions()) {
            if (menu->text() != QLatin1String("&Draw") || !menu->menu())
                continue;
            for (QAction *action : menu->menu()->actions()) {
                if (action->text() == text)
                    return action;
            }
        }
        return nullptr;
    }

    // The window shown and active, as keys pressed on it need it; false when it never showed.
    bool showForKeys() {
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get()))
            return false;
        window_->activateWindow();
        return true;
    }

    // The Run command, as the toolbar and F5 reach it.
    void run() {
        QAction *action = window_->findChild<QAction *>(QStringLiteral("searchAction"));
        QVERIFY(action);
        action->trigger();
    }
    QTableWidget *table() const { return window_->findChild<QTableWidget *>(QStringLiteral("resultsTable")); }

    PrivateSettings settings_;
    std::unique_ptr<MainWindow> window_;
};
