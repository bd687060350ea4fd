// The menus, the tool bar and the About box of the main window.
#include "WindowTestCase.h"

#include "app/HelpTopics.h"
#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "import/DxfImport.h"
#include "widgets/Branding.h"
#include "widgets/HelpWindow.h"
#include "widgets/SvgIconEngine.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidgetAction>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The comparison uses the raw action text, mnemonic ampersand included, so callers pass "&Edit"
// and not "Edit". The result is null both when no title matches and when the matching action
// carries no menu.
QMenu *menuTitled(QMainWindow *window, const QString &title) {
    for (QAction *action : window->menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// A null menu is accepted and gives null, so a call can be chained onto menuTitled and the caller
// checks only the final result. The search covers the menu's direct entries, not its submenus, and
// the first exact match wins.
QAction *actionTexted(QMenu *menu, const QString &text) {
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The texts of a menu's entries, "-" for a separator.
QStringList entryTexts(QMenu *menu) {
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Names the icons of the program's own set by their cache keys, so that a listing can say which
// icon an action shows.
class IconNames {
public:
    // Works because icons::get hands out a shared icon per name, whose cache key stays the same;
    // barIconSources checks that for one name. An icon rebuilt on each request, such as a
    // "tabler:" one, has a key of its own and is not found here.
    IconNames() {
        const QDir folder(QStringLiteral(":/icons"));
        for (const QString &file : folder.entryList({QStringLiteral("*.svg")}, QDir::Files))
            names_.insert(tarvelo::icons::get(QFileInfo(file).completeBaseName()).cacheKey(),
                          QFileInfo(file).completeBaseName());
        // Inserted last on purpose or not, the order matters: inserting an existing key replaces
        // its value, so if the application icon shared a key with one of the set, "(application)"
        // would be the name shown.
        names_.insert(tarvelo::appIcon().cacheKey(), QStringLiteral("(application)"));
    }
    QString of(const QIcon &icon) const {
        if (icon.isNull())
            return QStringLiteral("-");
        // "-" means the action has no icon, while "(other)" means it has one that is neither from
        // the icon folder nor the application icon.
        return names_.value(icon.cacheKey(), QStringLiteral("(other)"));
    }

private:
    QHash<qint64, QString> names_;
};

// One line per entry: where it is, text, shortcut, object name (a submenu's own), icon, state, tool tip,
// status tip.
QString entryLine(const QString &place, QAction *action, const IconNames &icons) {
    if (action->isSeparator())
        return place + QStringLiteral(" | -");
    // The words are appended in a fixed order, so the same state gives the same text: a checkable
    // entry that is off and disabled reads "unchecked,disabled". The recorded listing depends on
    // this order.
    QStringList state;
    if (action->menu())
        state << QStringLiteral("submenu");
    if (action->isCheckable())
        state << (action->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    if (!action->isEnabled())
        state << QStringLiteral("disabled");
    // The context is written only where it differs from Qt's default, Qt::WindowShortcut. A key
    // bound with Qt::WidgetShortcut, whose enum value is 0, therefore adds "context 0".
    if (!action->shortcut().isEmpty() && action->shortcutContext() != Qt::WindowShortcut)
        state << QStringLiteral("context %1").arg(int(action->shortcutContext()));
    // PortableText keeps the key names the same on every platform. Line breaks inside a tip are
    // written as a backslash and an n, because the recorded listing is split at line breaks and
    // one entry must stay on one line.
    return QStringList({place, action->text(), action->shortcut().toString(QKeySequence::PortableText),
                        action->menu() ? action->menu()->objectName() : action->objectName(), icons.of(action->icon()),
                        state.join(QLatin1Char(',')), action->toolTip(), action->statusTip()})
        .join(QStringLiteral(" | "))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

// Goes depth first: a submenu's own line comes before the lines of its entries, and the place
// grows with each level, as in "&View > Go to &step". The lines are appended to the caller's list,
// so their order is the order of the menus.
void listMenu(const QString &place, QMenu *menu, const IconNames &icons, QStringList &lines) {
    for (QAction *action : menu->actions()) {
        lines << entryLine(place, action, icons);
        if (action->menu())
            listMenu(place + QStringLiteral(" > ") + action->text(), action->menu(), icons, lines);
    }
}

// The menu bar, the tool bar and the actions that only keys reach, as a user meets them.
QStringList commandListing(MainWindow *window) {
    const IconNames icons;
    QStringList lines;
    for (QAction *title : window->menuBar()->actions()) {
        lines << entryLine(QStringLiteral("menu bar"), title, icons);
        if (title->menu())
            listMenu(title->text(), title->menu(), icons, lines);
    }
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    // Without a tool bar the loop runs over an empty list, so the listing comes out shorter and
    // the comparison reports the difference instead of the helper crashing.
    for (QAction *action : toolBar ? toolBar->actions() : QList<QAction *>()) {
        // A widget placed in the bar is identified by its class and object name, since what the
        // user sees there is the widget and not the action's text or icon.
        if (qobject_cast<QWidgetAction *>(action)) {
            QWidget *widget = toolBar->widgetForAction(action);
            lines << QStringLiteral("tool bar | widget %1 %2")
                         .arg(QString::fromLatin1(widget ? widget->metaObject()->className() : "-"),
                              widget ? widget->objectName() : QString());
        } else {
            lines << entryLine(QStringLiteral("tool bar"), action, icons);
        }
    }
    // These are the actions added directly to the window and to the canvas. One that also sits in
    // a menu is listed again here, so the listing shows where its key is attached as well as where
    // it is displayed.
    for (QAction *action : window->actions())
        lines << entryLine(QStringLiteral("window"), action, icons);
    for (QAction *action : window->canvas()->actions())
        lines << entryLine(QStringLiteral("canvas"), action, icons);
    return lines;
}

} // namespace

// Receives the URLs that the desktop's URL handler is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival and compared as a whole list, so an unexpected extra URL fails the
    // test just as a missing one does.
    QList<QUrl> urls;
public Q_SLOTS:
    // Has to be a slot, because QDesktopServices calls the handler by its name through the
    // meta-object system.
    void open(const QUrl &url) { urls << url; }
};

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself; it supplies the rows for the slot of the same name, which then runs once for each
// row.
class TestMenus : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void menuBarHoldsEightMenusInOrder();
    void menusAndToolBarMatchTheirListing();
    void editMenuPlacesTheModesBeforeCopyPicture();
    void drawMenuToolTipsNameTheKey_data();
    void drawMenuToolTipsNameTheKey();
    void drawToolActionsAreTheWholeDrawMenu();
    void goToStepEntriesOpenTheirStep_data();
    void goToStepEntriesOpenTheirStep();
    void showPageEntryFoldsOnTheSecondChoice();
    void keysReachTheirCommands();
    void runButtonCentresNameAndKey();
    void textsNameControlsThatExist();
    void deleteObjectModeClearsSelect();
    void splitButtonOffersTheVariantUsedLast();
    void barIconSources();
    void aboutBoxIsFixedAndOpensLinksOnlyByUrl();
};

// The titles are compared with their ampersands, so a changed mnemonic fails here as well as a
// changed name or order. Other tests find their menus by these same texts.
void TestMenus::menuBarHoldsEightMenusInOrder() {
    QStringList titles;
    for (QAction *action : window_->menuBar()->actions())
        titles << action->text();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "&Draw", "&Materials", "&Analysis", "&Results", "&Help"}));
}

// Every entry of a fresh window, in order, against a listing recorded from the window: a rebuilt
// menu that loses a separator, a key, a tip, an icon or a check shows up here.
void TestMenus::menusAndToolBarMatchTheirListing() {
    QFile file(QStringLiteral(TARVELO_TEST_DATA "/app/command_listing.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    // Skipping empty parts keeps the line break at the end of the file from counting as one more
    // expected entry.
    const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList listed = commandListing(window_.get());
    // The common part is compared line by line before the sizes, so a failure shows the first
    // entry that differs rather than two counts. If an entry is lost in the middle, the one after
    // it is reported in its place; an entry lost or added at the very end is caught by the size
    // check.
    for (int k = 0; k < std::min(listed.size(), expected.size()); ++k)
        QCOMPARE(listed[k], expected[k]);
    QCOMPARE(listed.size(), expected.size());
}

void TestMenus::editMenuPlacesTheModesBeforeCopyPicture() {
    QMenu *edit = menuTitled(window_.get(), QStringLiteral("&Edit"));
    QVERIFY(edit);
    const QStringList texts = entryTexts(edit);
    // The undo entries carry the next step's name; with an empty stack only the prefix.
    QCOMPARE(texts, QStringList({"&Undo", "&Redo", "-", "Select", "Move Object", "Delete Object", "-", "&Copy picture",
                                 "&Paste coordinates", "Move / &Offset...", "Re&number points and regions"}));
    // Nothing has been done in the fresh window, so there is no step to undo.
    QVERIFY(!actionTexted(edit, QStringLiteral("&Undo"))->isEnabled());
    QAction *moveOffset = actionTexted(edit, QStringLiteral("Move / &Offset..."));
    QCOMPARE(moveOffset->toolTip(), QStringLiteral("Move / Offset  (M)"));
    // The key is a bare letter, so it must not be a window-wide shortcut; otherwise typing an M in
    // an input field could start the command.
    QCOMPARE(moveOffset->shortcutContext(), Qt::WidgetShortcut);
}

// Each row pairs the menu text with its tool tip and key. A command with a key shows it in
// brackets after two spaces; one without has the plain name and an empty key column. The
// ampersand, and the dots of "R&einforcement...", do not appear in the tip.
void TestMenus::drawMenuToolTipsNameTheKey_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("key");
    QTest::newRow("region") << "&Region"
                            << "Region  (R)"
                            << "R";
    QTest::newRow("split line") << "&Split region by line"
                                << "Split region by line"
                                << "";
    QTest::newRow("water table") << "&Water table"
                                 << "Water table  (W)"
                                 << "W";
    QTest::newRow("crack line") << "Tension &crack line"
                                << "Tension crack line  (K)"
                                << "K";
    QTest::newRow("live load") << "&Live load"
                               << "Live load  (L)"
                               << "L";
    QTest::newRow("reinforcement") << "R&einforcement..."
                                   << "Reinforcement  (A)"
                                   << "A";
    QTest::newRow("text") << "&Text"
                          << "Text  (T)"
                          << "T";
    QTest::newRow("arrow") << "&Arrow"
                           << "Arrow"
                           << "";
}

void TestMenus::drawMenuToolTipsNameTheKey() {
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, key);
    QAction *action = actionTexted(menuTitled(window_.get(), QStringLiteral("&Draw")), text);
    QVERIFY(action);
    QCOMPARE(action->toolTip(), toolTip);
    // For a row with an empty key this compares against an empty key sequence, so it also proves
    // that the command has no shortcut at all.
    QCOMPARE(action->shortcut(), QKeySequence(key));
    if (!key.isEmpty()) {
        // A bare letter fires only where the action is shown (the canvas), never in a text field.
        QCOMPARE(action->shortcutContext(), Qt::WidgetShortcut);
    }
    QVERIFY(!action->statusTip().isEmpty());
}

void TestMenus::drawToolActionsAreTheWholeDrawMenu() {
    QMenu *draw = menuTitled(window_.get(), QStringLiteral("&Draw"));
    QVERIFY(draw);
    int separators = 0;
    // Separators are actions too, so they are counted apart: 11 commands and 2 separators make 13
    // actions in the menu. Adding a drawing command means changing the 11.
    for (QAction *action : draw->actions())
        separators += action->isSeparator() ? 1 : 0;
    QCOMPARE(draw->actions().size() - separators, 11);
    QCOMPARE(separators, 2);
    QCOMPARE(actionTexted(draw, QStringLiteral("Split region by &DXF line..."))->objectName(),
             QStringLiteral("splitDxfAction"));
}

void TestMenus::goToStepEntriesOpenTheirStep_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    // The position in this array is the step number that the test compares with the rail row and
    // the page index, so the order must stay that of the steps.
    const char *const texts[] = {"&Geometry",      "&Materials", "&Water and crack", "&Loads and seismic",
                                 "&Reinforcement", "&Analysis",  "&Slip surface",    "R&esults"};
    // Steps count from 0 and keys from 1: k = 5 gives the row "Ctrl+6" with the text "&Analysis".
    for (int k = 0; k < 8; ++k)
        QTest::addRow("Ctrl+%d", k + 1) << k << QString::fromLatin1(texts[k]);
}

void TestMenus::goToStepEntriesOpenTheirStep() {
    QFETCH(int, step);
    QFETCH(QString, text);
    QMenu *view = menuTitled(window_.get(), QStringLiteral("&View"));
    QVERIFY(view);
    QMenu *steps = nullptr;
    for (QAction *action : view->actions()) {
        if (action->text() == QStringLiteral("Go to &step"))
            steps = action->menu();
    }
    QVERIFY(steps);
    // QList::value returns null for a position past the end, where indexing would assert, so a
    // submenu with too few entries is reported by the next check.
    QAction *entry = steps->actions().value(step);
    QVERIFY(entry);
    QCOMPARE(entry->text(), text);
    QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(step + 1)));

    // From a folded panel the entry unfolds it on its step.
    window_->setPanelCollapsed(true);
    entry->trigger();
    // Rail row, page index and step are one and the same number. Checking both widgets shows that
    // the rail selection and the visible page move together.
    QCOMPARE(window_->findChild<QListWidget *>(QStringLiteral("stepRail"))->currentRow(), step);
    QCOMPARE(window_->parts().stepPages->currentIndex(), step);
    QVERIFY(!window_->panelCollapsed());
}

// Triggers the entry three times: the first opens the page, the second folds the panel because the
// page is already showing, and the third unfolds it on the same page.
void TestMenus::showPageEntryFoldsOnTheSecondChoice() {
    QAction *showPage = actionTexted(menuTitled(window_.get(), QStringLiteral("&View")), QStringLiteral("Show &page"));
    QVERIFY(showPage);
    QCOMPARE(showPage->toolTip(), QStringLiteral("What is drawn on the section (the Show page)"));
    showPage->trigger();
    QCOMPARE(window_->parts().stepPages->currentWidget(),
             window_->findChild<QWidget *>(QStringLiteral("showPageHost")));
    QVERIFY(!window_->panelCollapsed());
    QVERIFY(window_->findChild<QToolButton *>(QStringLiteral("showRailButton"))->isChecked());
    showPage->trigger();
    QVERIFY(window_->panelCollapsed());
    // Folding hides the panel but does not leave the page, so its rail button stays checked, and
    // the next trigger can bring the same page back.
    QVERIFY(window_->findChild<QToolButton *>(QStringLiteral("showRailButton"))->isChecked());
    showPage->trigger();
    QVERIFY(!window_->panelCollapsed());
    QCOMPARE(window_->parts().stepPages->currentWidget(),
             window_->findChild<QWidget *>(QStringLiteral("showPageHost")));
}

void TestMenus::keysReachTheirCommands() {
    window_->show();
    window_->activateWindow();
    // Shortcuts are matched only for the active window, so the keys below would go nowhere if they
    // were sent before the window system had activated it.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->setPanelCollapsed(true);
    // Ctrl+6 is the sixth step, which is row 5 counted from 0. The panel was folded first to show
    // that the key unfolds it just as the menu entry does.
    QTest::keyClick(window_.get(), Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(window_->findChild<QListWidget *>(QStringLiteral("stepRail"))->currentRow(), 5);
    QVERIFY(!window_->panelCollapsed());

    QTest::keyClick(window_.get(), Qt::Key_F1);
    // Checked before the lines below use the pointer, so a help window that was not made ends the
    // test with a clear failure.
    QVERIFY(window_->parts().help->helpWindow());
    QVERIFY(window_->parts().help->helpWindow()->isVisible());
    QCOMPARE(window_->parts().help->helpWindow()->currentTopicId(), window_->parts().help->topics().front().id);
}

// Every help text, tool tip and status tip the window holds names only
// menus, pages and buttons that exist under that name: "Edit > Paste coordinates" is an entry of
// the Edit menu, "the Slip surface page" a step of the rail, "F.S. on the tool bar" the run button.
void TestMenus::textsNameControlsThatExist() {
    QStringList texts;
    for (const QWidget *widget : window_->findChildren<QWidget *>()) {
        texts << widget->toolTip() << widget->statusTip();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
    }
    for (const QAction *action : window_->findChildren<QAction *>())
        texts << action->toolTip() << action->statusTip();
    texts.removeAll(QString());

    // The text is taken by value, so removing the ampersands changes a copy. Help texts write
    // "Paste coordinates" where the menu has "&Paste coordinates".
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    QHash<QString, QStringList> entries; // menu title: the texts of its entries, submenus included
    for (QAction *top : window_->menuBar()->actions()) {
        if (!top->menu())
            continue;
        // A work list flattens the menu: each submenu found is queued and its entries are filed
        // under the top title too. Appending inside the inner loop is harmless, because that loop
        // walks the list returned by actions() and not this one.
        QList<QMenu *> menus = {top->menu()};
        while (!menus.isEmpty()) {
            for (QAction *entry : menus.takeFirst()->actions()) {
                entries[plain(top->text())] << plain(entry->text());
                if (entry->menu())
                    menus << entry->menu();
            }
        }
    }
    QStringList steps;
    const auto *rail = window_->findChild<QListWidget *>(QStringLiteral("stepRail"));
    QVERIFY(rail);
    // The step's name is read from the item's user data, not its displayed text, and simplified()
    // turns line breaks and repeated blanks into single spaces so that it matches running text.
    for (int i = 0; i < rail->count(); ++i)
        steps << rail->item(i)->data(Qt::UserRole).toString().simplified();
    // Pages opened from a menu entry ("Show page") rather than the rail.
    for (const QStringList &inMenu : std::as_const(entries))
        for (const QString &entry : inMenu)
            if (entry.endsWith(QLatin1String(" page")))
                steps << entry.chopped(5);

    // Captures the one capitalised word before the arrow: "Edit > Paste coordinates" gives "Edit",
    // which is then looked up as a menu title.
    const QRegularExpression menuPath(QStringLiteral("\\b([A-Z][a-z]+) > "));
    // Captures a capitalised word and at most one lower-case word after it: "the Slip surface
    // page" gives "Slip surface".
    const QRegularExpression page(QStringLiteral("the ([A-Z][a-z]+(?: [a-z]+)?) page"));
    int named = 0;
    for (const QString &text : std::as_const(texts)) {
        for (auto it = menuPath.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString rest = text.mid(match.capturedEnd());
            // A title that is not in the menu bar gives an empty list, so nothing is found and the
            // check below fails for it as well.
            const QStringList &inMenu = entries.value(match.captured(1));
            // The sentence usually runs on after the entry's name, so the name only has to be a
            // prefix of the rest: "Move / Offset..." loses its dots and matches "Move / Offset
            // shifts the points". Anything after a tab in the entry is cut off. Empty texts are
            // left out because an empty string is a prefix of everything.
            const bool found = std::any_of(inMenu.begin(), inMenu.end(), [&rest](const QString &entry) {
                return !entry.isEmpty() &&
                       rest.startsWith(entry.section(QLatin1Char('\t'), 0, 0).remove(QStringLiteral("...")));
            });
            QVERIFY2(
                found,
                qPrintable(
                    QStringLiteral("no such menu entry: %1 in \"%2\"").arg(match.captured(0) + rest.left(30), text)));
            ++named;
        }
        for (auto it = page.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            QVERIFY2(steps.contains(name), qPrintable(QStringLiteral("no page %1 in \"%2\"").arg(name, text)));
            ++named;
        }
        if (text.contains(QLatin1String("F.S. on the tool"))) {
            const auto *run = window_->findChild<QToolButton *>(QStringLiteral("runToolButton"));
            QVERIFY(run && run->defaultAction()->iconText() == QStringLiteral("F.S."));
            QCOMPARE(run->defaultAction()->shortcut(), QKeySequence(Qt::Key_F5));
            ++named;
        }
    }
    // Without this the test would pass when no text matched any pattern, since the loops would
    // then check nothing. It counts mentions, not different names.
    QVERIFY(named >= 3); // the scan found the names it is for
}

void TestMenus::runButtonCentresNameAndKey() {
    auto *run = window_->findChild<QToolButton *>(QStringLiteral("runToolButton"));
    QVERIFY(run);
    QAction *action = run->defaultAction();
    QVERIFY(action);
    // The button, the named action and the Analysis menu entry must be one object, so that its
    // text, key and enabled state cannot drift apart between the places that show it.
    QCOMPARE(action, window_->findChild<QAction *>(QStringLiteral("searchAction")));
    QCOMPARE(action,
             actionTexted(menuTitled(window_.get(), QStringLiteral("&Analysis")), QStringLiteral("&Run (F.S.)")));
    QCOMPARE(run->accessibleName(), QStringLiteral("F.S.  F5"));

    // The name is measured in bold and the key in normal weight, both from the button's own font,
    // so the expected widths follow whatever font the platform supplies.
    QFont bold = run->font();
    bold.setWeight(QFont::Bold);
    QFont normal = run->font();
    normal.setWeight(QFont::Normal);
    const int nameWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("F.S."));
    const int keyWidth = QFontMetrics(normal).horizontalAdvance(QStringLiteral("F5"));
    // Of the 26 pixels beyond the two texts, 6 are the gap between them, as checked below, which
    // leaves 20 for the sides. With texts of 24 and 14 pixels the hint is 64.
    QCOMPARE(run->sizeHint().width(), nameWidth + keyWidth + 26);
    QCOMPARE(run->minimumSizeHint(), run->sizeHint());

    // The extra 40 pixels give the texts room to sit off-centre; at the exact hint width a
    // left-aligned layout could look centred.
    run->resize(run->sizeHint().width() + 40, run->sizeHint().height());
    // Paints the button at its new size, without the window being shown, before the two rectangles
    // are read.
    run->grab();
    const QRect nameRect = run->property("nameRect").toRect();
    const QRect keyRect = run->property("keyRect").toRect();
    QCOMPARE(nameRect.width(), nameWidth);
    // QRect::right() is the last pixel inside, hence the 1 taken off. With texts of 24 and 14 in a
    // width of 104, the name covers 30 to 53 and the key 60 to 73: the gap is 60 - 53 - 1 = 6, and
    // the right margin 104 - 73 - 1 = 30 equals the left one.
    QCOMPARE(keyRect.left() - nameRect.right() - 1, 6);
    // Centred: the margins on both sides differ by at most the rounding of one pixel.
    QVERIFY(qAbs(nameRect.left() - (run->width() - keyRect.right() - 1)) <= 1);
}

void TestMenus::deleteObjectModeClearsSelect() {
    QMenu *edit = menuTitled(window_.get(), QStringLiteral("&Edit"));
    QAction *select = actionTexted(edit, QStringLiteral("Select"));
    QAction *deleteObject = actionTexted(edit, QStringLiteral("Delete Object"));
    QVERIFY(select && deleteObject);
    QCOMPARE(select, window_->findChild<QAction *>(QStringLiteral("selectAction")));
    QVERIFY(select->isChecked());
    // setChecked emits toggled but not triggered, so the change of mode has to follow the checked
    // state and not the click. Switching the mode off again must bring Select back.
    deleteObject->setChecked(true);
    QVERIFY(!select->isChecked());
    deleteObject->setChecked(false);
    QVERIFY(select->isChecked());
}

void TestMenus::splitButtonOffersTheVariantUsedLast() {
    auto *toolBar = window_->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(toolBar);
    QMenu *draw = menuTitled(window_.get(), QStringLiteral("&Draw"));
    QAction *splitLine = actionTexted(draw, QStringLiteral("&Split region by line"));
    auto *splitDxf = window_->findChild<QAction *>(QStringLiteral("splitDxfAction"));
    QVERIFY(splitLine && splitDxf);
    // The split button is found through the line variant's action, so that action has to be the
    // one the tool bar placed, while the DXF variant is reached through the button's menu.
    auto *split = qobject_cast<QToolButton *>(toolBar->widgetForAction(splitLine));
    QVERIFY(split);
    QCOMPARE(split->popupMode(), QToolButton::MenuButtonPopup);
    QVERIFY(split->menu());
    QCOMPARE(split->menu()->actions(), QList<QAction *>({splitLine, splitDxf}));

    window_->parts().dxfImport->setFileNameSource([] { return QString(); }); // no file chosen: nothing more
    splitDxf->trigger();
    // The choice alone makes the variant the button's default, even though no file was picked and
    // nothing was split.
    QCOMPARE(split->defaultAction(), splitDxf);
    splitLine->trigger();
    QCOMPARE(split->defaultAction(), splitLine);
}

void TestMenus::barIconSources() {
    // A plain name comes from the shared cache, whatever window asks.
    QCOMPARE(window_->barIcon(QStringLiteral("eye")).cacheKey(), tarvelo::icons::get(QStringLiteral("eye")).cacheKey());
    // A Tabler name is recoloured: a new icon each time, drawn from the Tabler folder.
    const QIcon dots = window_->barIcon(QStringLiteral("tabler:dots"));
    QVERIFY(!dots.isNull());
    // The first icon is still held in dots, so its key cannot have been reused by the second one;
    // different keys mean two separate icons.
    QVERIFY(dots.cacheKey() != window_->barIcon(QStringLiteral("tabler:dots")).cacheKey());
    // An icon that is not null can still fail to draw, so a pixmap is rendered to show that its
    // source was found.
    QVERIFY(!dots.pixmap(16, 16).isNull());
}

void TestMenus::aboutBoxIsFixedAndOpensLinksOnlyByUrl() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // Registered so that a file link passed on by the box would be recorded here and fail the
    // final comparison, instead of reaching the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

    QString text;
    bool fixedSize = false;
    bool textSeen = false;
    // Armed before the box opens, because trigger() below does not return while the modal box is
    // up. The timer fires in the box's own event loop, and the captured locals are still alive
    // then.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // If another window or none is on top, the flags stay false and the checks after the box
        // report it.
        if (!box || box->objectName() != QStringLiteral("aboutBox"))
            return;
        fixedSize = box->layout()->sizeConstraint() == QLayout::SetFixedSize;
        auto *label = box->findChild<QLabel *>(QStringLiteral("aboutText"));
        if (label) {
            textSeen = true;
            text = label->text();
            // A web link reaches the URL handler; anything else is not opened at all.
            Q_EMIT label->linkActivated(QStringLiteral("https://www.tarvelo.example"));
            Q_EMIT label->linkActivated(QStringLiteral("file:///bin/sh"));
            Q_EMIT label->linkActivated(QStringLiteral("calc.exe"));
            QVERIFY(label->minimumWidth() > 8);
        }
        // Closes the box, which ends its event loop and lets trigger() return.
        box->accept();
    });
    QAction *about = window_->findChild<QAction *>(QStringLiteral("aboutAction"));
    QVERIFY(about);
    about->trigger();

    // Done before the checks, since a failed check returns from the function at once and would
    // skip any clean-up placed after it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Comes first because text is empty unless the label was found; the content checks mean
    // something only after this one has passed.
    QVERIFY(textSeen);
    QVERIFY(fixedSize);
    QVERIFY(text.contains(QStringLiteral("version 4.0.0-beta9 (build 057430a)")));
    QVERIFY(text.contains(QStringLiteral("<b>Developed by</b>")));
    QVERIFY(text.contains(QStringLiteral("<b>Software Tester (QC)</b>")));
    // Three links were activated and exactly one URL may arrive, which shows both that the web
    // link was opened once and that the file link was not passed on.
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl(QStringLiteral("https://www.tarvelo.example"))}));
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestMenus)
#include "moc_WindowTestCase.cpp"
#include "tst_menus.moc"
