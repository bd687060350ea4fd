// The Show page and View > Show: the canvas's view-group mask, the submenu checks and the page's
// boxes always agree.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// Checks that one bit mask of view groups reads the same in three places: the canvas's
// viewChoices, the checkable submenu actions and the check boxes on ShowPage. The tests change the
// mask by one route, such as applyViewGroups, the page's two buttons, a page box or a submenu
// action, then read the other places back, often through checksFollowMask. Settings kept beside
// the mask, such as the axis frame, the origin marker and the region labels, are checked on their
// own. The mask has 17 bits, 0 to 16, so a full one is 0x1ffff.
constexpr unsigned kAll = 0x1ffff;

// Every submenu entry and page box agrees with the canvas's mask.
// The View > Show entry of a view group, found by its text.
QAction *viewGroupAction(MainWindow &window, int group) {
    for (const ShowPage::ViewGroupEntry &entry : ShowPage::viewGroupEntries()) {
        if (entry.group != group)
            continue;
        // The match is on the exact menu text, ampersand included, among the window's checkable
        // actions. A group missing from viewGroupEntries skips this search and ends in nullptr.
        for (QAction *action : window.findChildren<QAction *>()) {
            if (action->isCheckable() && action->text() == QString::fromLatin1(entry.menuText))
                return action;
        }
    }
    return nullptr;
}

QCheckBox *box(MainWindow &window, const char *name) {
    return window.findChild<QCheckBox *>(QString::fromLatin1(name));
}

// Compares the controls with the mask passed in, not with the canvas, so a test that also cares
// about the canvas has to compare its viewGroups separately. Stops at the first group that
// disagrees.
bool checksFollowMask(MainWindow &window, unsigned mask) {
    auto *page = window.findChild<ShowPage *>();
    for (int bit = 0; bit < 17; ++bit) {
        // With mask 0x1ffef, bit 4 gives 0x1ffe & 1 = 0, so off, and bit 5 gives 0xfff & 1 = 1, so
        // on.
        const bool on = (mask >> bit) & 1u;
        QAction *action = viewGroupAction(window, bit);
        QAbstractButton *box = page->viewGroupCheck(bit);
        // Groups 8 and 10 must have no control, so finding an entry or a box for either one fails
        // the check. The other fifteen need both.
        if (bit == 8 || bit == 10) {
            if (action || box)
                return false;
            continue;
        }
        if (!action || !box || action->isChecked() != on || box->isChecked() != on)
            return false;
    }
    return true;
}

} // namespace

class TestShowPage : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void pageListsTheFifteenGroupsInMenuOrder();
    void hidingEverythingLeavesAxesAndRegionNames();
    void aFullMaskNeverTicksAnUntickedAxisFrame();
    void hideAllThenShowAllRestoresEverything();
    void pageBoxGoesThroughTheSubmenuEntry();
    void submenuEntryHidesItsLayerAndUnticksItsBox();
    void regionLabelControlsAreMadeOnce();
};

void TestShowPage::pageListsTheFifteenGroupsInMenuOrder() {
    // These are bit numbers in the order the user sees them, not in numeric order; 8 and 10 are
    // absent because they have no entry.
    const std::vector<int> order = {0, 9, 1, 2, 13, 3, 14, 15, 4, 5, 11, 12, 6, 16, 7};
    const auto &entries = ShowPage::viewGroupEntries();
    QCOMPARE(entries.size(), order.size());
    QList<QAction *> expected;
    for (std::size_t i = 0; i < order.size(); ++i) {
        QCOMPARE(entries[i].group, order[i]);
        // The object name carries the group's bit number, not its place in the list: at i = 1 the
        // box is showGroup9.
        auto *box = window_->findChild<QCheckBox *>(QStringLiteral("showGroup%1").arg(order[i]));
        QVERIFY(box);
        QCOMPARE(box->text(), QString::fromLatin1(entries[i].label));
        expected << viewGroupAction(*window_, order[i]);
    }
    QVERIFY(checksFollowMask(*window_, kAll));
    // The submenu holds the same entries in the same order, then Show all and Hide all.
    QMenu *showMenu = nullptr;
    for (QMenu *menu : window_->findChildren<QMenu *>()) {
        if (menu->title() == QStringLiteral("S&how"))
            showMenu = menu;
    }
    QVERIFY(showMenu);
    const QList<QAction *> menuActions = showMenu->actions();
    // Pointers are compared, so the first fifteen menu actions must be the very objects found
    // above. Index 15 is passed over, and the two commands follow at 16 and 17.
    QCOMPARE(menuActions.mid(0, 15), expected);
    QCOMPARE(menuActions.value(16)->objectName(), QStringLiteral("viewGroupsShowAll"));
    QCOMPARE(menuActions.value(17)->objectName(), QStringLiteral("viewGroupsHideAll"));
    QVERIFY(window_->findChild<QCheckBox *>(QStringLiteral("showGroup4"))->toolTip().count(QLatin1Char('\n')) == 2);
}

void TestShowPage::hidingEverythingLeavesAxesAndRegionNames() {
    window_->findChild<ShowPage *>()->applyViewGroups(0);
    // Asking for 0 leaves 0x500, that is bits 8 and 10 (0x100 + 0x400), the two groups without a
    // control.
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, 0x500u);
    QVERIFY(checksFollowMask(*window_, 0x500));
    QVERIFY(!box(*window_, "showAxisFrame")->isChecked());
    QVERIFY(!box(*window_, "showOriginMarker")->isChecked());
    QVERIFY(!box(*window_, "showRegionLabels")->isChecked());
    QVERIFY(!window_->findChild<QComboBox *>(QStringLiteral("regionLabelMode"))->isEnabled());
    QVERIFY(!window_->canvas()->axesShown().visible);
    QVERIFY(!window_->canvas()->viewChoices().originMarkerVisible);
}

void TestShowPage::aFullMaskNeverTicksAnUntickedAxisFrame() {
    window_->findChild<ShowPage *>()->applyViewGroups(0);
    // Going down to 0 unticked the axis frame and the region labels; coming back up restores the
    // group bits alone. The way back is one-sided here, unlike the page's Show all button, which
    // ticks those boxes again.
    window_->findChild<ShowPage *>()->applyViewGroups(kAll);
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, kAll);
    QVERIFY(checksFollowMask(*window_, kAll));
    QVERIFY(!box(*window_, "showAxisFrame")->isChecked());
    QVERIFY(!box(*window_, "showRegionLabels")->isChecked());
}

void TestShowPage::hideAllThenShowAllRestoresEverything() {
    auto *hideAll = window_->findChild<QPushButton *>(QStringLiteral("showPageNone"));
    auto *showAll = window_->findChild<QPushButton *>(QStringLiteral("showPageAll"));
    QVERIFY(hideAll && showAll);
    hideAll->click();
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, 0x500u);
    QVERIFY(!box(*window_, "showSameMaterialEdges")->isChecked());
    QVERIFY(!window_->canvas()->viewChoices().sameMaterialEdgesShown);
    showAll->click();

    QCOMPARE(window_->canvas()->viewChoices().viewGroups, kAll);
    QVERIFY(checksFollowMask(*window_, kAll));
    for (QCheckBox *box : {box(*window_, "showAxisFrame"), box(*window_, "showOriginMarker"),
                           box(*window_, "showRegionLabels"), box(*window_, "showSameMaterialEdges")})
        QVERIFY(box->isChecked());
    QVERIFY(window_->findChild<QComboBox *>(QStringLiteral("regionLabelMode"))->isEnabled());
    QVERIFY(window_->canvas()->axesShown().visible);
    QVERIFY(window_->canvas()->viewChoices().originMarkerVisible);
    QVERIFY(window_->canvas()->viewChoices().sameMaterialEdgesShown);

    // Each click is one undo step, although it changes the mask and several separate settings at
    // once. Index 0 is the older step.
    QCOMPARE(window_->undoStack()->count(), 2);
    QCOMPARE(window_->undoStack()->text(0), QStringLiteral("Hide All"));
    QCOMPARE(window_->undoStack()->text(1), QStringLiteral("Show All"));
}

void TestShowPage::pageBoxGoesThroughTheSubmenuEntry() {
    auto *contour = window_->findChild<QCheckBox *>(QStringLiteral("showGroup4"));
    QVERIFY(contour);
    QAction *entry = viewGroupAction(*window_, 4);
    // Counts the entry's own toggles: exactly one for each change of the box shows that the change
    // passes through the entry and does not bounce back as a second toggle.
    QSignalSpy entrySpy(entry, &QAction::toggled);
    contour->setChecked(false);
    QCOMPARE(entrySpy.count(), 1);
    QVERIFY(!entry->isChecked());
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, kAll & ~(1u << 4));
    contour->setChecked(true);
    QCOMPARE(entrySpy.count(), 2);
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, kAll);
    QVERIFY(checksFollowMask(*window_, kAll));
}

void TestShowPage::submenuEntryHidesItsLayerAndUnticksItsBox() {
    QAction *slices = viewGroupAction(*window_, 15);
    QVERIFY(slices);
    QCOMPARE(slices->text(), QStringLiteral("Sl&ice lines"));
    slices->trigger();
    // Only bit 15 is cleared: 0x1ffff without 0x8000 is 0x17fff. The neighbouring group 14 must
    // keep its tick.
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, kAll & ~(1u << 15));
    QVERIFY(!window_->findChild<ShowPage *>()->viewGroupCheck(15)->isChecked());
    QVERIFY(window_->findChild<ShowPage *>()->viewGroupCheck(14)->isChecked());
}

void TestShowPage::regionLabelControlsAreMadeOnce() {
    // The matches are counted because findChild returns a single object and would not reveal a
    // duplicate with the same name.
    QCOMPARE(window_->findChildren<QCheckBox *>(QStringLiteral("showRegionLabels")).size(), 1);
    QCOMPARE(window_->findChildren<QComboBox *>(QStringLiteral("regionLabelMode")).size(), 1);
    QCheckBox *labels = box(*window_, "showRegionLabels");
    auto *mode = window_->findChild<QComboBox *>(QStringLiteral("regionLabelMode"));
    // Both sit in the page's list, not in the Axes box.
    QVERIFY(window_->findChild<QWidget *>(QStringLiteral("showPageBox"))->isAncestorOf(labels));
    QVERIFY(window_->findChild<QWidget *>(QStringLiteral("showPageBox"))->isAncestorOf(mode));
    QCOMPARE(mode->count(), 3);
    QCOMPARE(mode->itemText(2), QStringLiteral("Both"));
    // Unticking the labels greys the mode, whichever path unticks it.
    labels->setChecked(false);
    QVERIFY(!mode->isEnabled());
    labels->setChecked(true);
    QVERIFY(mode->isEnabled());
}

QTEST_MAIN(TestShowPage)
#include "moc_WindowTestCase.cpp"
#include "tst_showpage.moc"
