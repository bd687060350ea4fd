/*
 * Turns rows that describe menu entries into Qt actions and submenus. A row's setters only store
 * what they are given and return the same row, so calls chain; no action is touched until
 * MenuBuilder reads the row. The builder's add walks a table and calls itself for nested rows,
 * while make produces an action outside a menu; both finish the action in configure. Rows keep the
 * text pointers without copying the characters, so the strings must live until the row is built.
 */
#include "app/MenuTables.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <utility>

namespace tarvelo {

MenuRow MenuRow::submenu(const char *icon, const char *text, std::vector<MenuRow> rows) {
    MenuRow row(icon, text);
    row.rows_ = std::move(rows);
    return row;
}

// The flag is kept apart from the pointer because a null action with null text would otherwise
// read as a separator.
MenuRow MenuRow::placed(QAction *action, const char *icon) {
    MenuRow row(icon, nullptr);
    row.placed_ = action;
    row.isPlaced_ = true;
    return row;
}

MenuRow &MenuRow::named(const char *objectName) {
    objectName_ = objectName;
    return *this;
}

MenuRow &MenuRow::key(const QKeySequence &shortcut) {
    shortcut_ = shortcut;
    return *this;
}

// The raw text is kept beside the parsed sequence: configure takes it as the sign to narrow the
// shortcut's context and prints it in a tool's tip.
MenuRow &MenuRow::keyWhereShown(const char *shortcut) {
    shortcut_ = QKeySequence(QString::fromLatin1(shortcut));
    keyWhereShown_ = shortcut;
    return *this;
}

MenuRow &MenuRow::tip(const char *toolTip) {
    toolTip_ = toolTip;
    return *this;
}

MenuRow &MenuRow::status(const char *statusTip) {
    statusTip_ = statusTip;
    return *this;
}

MenuRow &MenuRow::checkable(bool checked) {
    checkable_ = true;
    checked_ = checked;
    return *this;
}

MenuRow &MenuRow::verbatim() {
    verbatim_ = true;
    return *this;
}

MenuRow &MenuRow::withIcon(const QIcon &icon) {
    ownIcon_ = icon;
    return *this;
}

MenuRow &MenuRow::tool() {
    tool_ = true;
    return *this;
}

MenuRow &MenuRow::triggers(std::function<void()> handler) {
    triggered_ = std::move(handler);
    return *this;
}

MenuRow &MenuRow::toggles(std::function<void(bool)> handler) {
    toggled_ = std::move(handler);
    return *this;
}

MenuRow &MenuRow::keep(QAction **where) {
    kept_ = where;
    return *this;
}

MenuRow &MenuRow::keepMenu(QMenu **where) {
    keptMenu_ = where;
    return *this;
}

namespace {

QString translated(const char *text) {
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

QString MenuBuilder::text(const MenuRow &row) const {
    return row.verbatim_ ? QString::fromLatin1(row.text_) : translated(row.text_);
}

void MenuBuilder::add(QMenu *menu, const std::vector<MenuRow> &rows) const {
    for (const MenuRow &row : rows) {
        // Tested before the text, since a placed row has none and would otherwise become a
        // separator.
        if (row.isPlaced_) {
            if (row.placed_) {
                configure(row.placed_, row);
                menu->addAction(row.placed_);
            }
        } else if (!row.text_) {
            menu->addSeparator();
        } else if (!row.rows_.empty() || row.keptMenu_) {
            // A row with keepMenu becomes a submenu even without entries, so it can be filled
            // later. Of the row's settings, only icon, text, object name and keepMenu count here.
            QMenu *submenu =
                row.icon_ ? menu->addMenu(icon_(QString::fromLatin1(row.icon_)), text(row)) : menu->addMenu(text(row));
            if (row.objectName_)
                submenu->setObjectName(QString::fromLatin1(row.objectName_));
            if (row.keptMenu_)
                *row.keptMenu_ = submenu;
            add(submenu, row.rows_);
        } else {
            // Made by the menu, so the menu owns it as it owns the entries it makes itself.
            QAction *action = menu->addAction(text(row));
            configure(action, row);
        }
    }
}

QAction *MenuBuilder::make(const MenuRow &row, QObject *parent) const {
    auto *action = new QAction(text(row), parent);
    configure(action, row);
    return action;
}

// Applies only what the row sets, so a placed action keeps its own shortcut or icon where the row
// gives none.
void MenuBuilder::configure(QAction *action, const MenuRow &row) const {
    if (!row.ownIcon_.isNull())
        action->setIcon(row.ownIcon_);
    else if (row.icon_)
        action->setIcon(icon_(QString::fromLatin1(row.icon_)));
    if (row.objectName_)
        action->setObjectName(QString::fromLatin1(row.objectName_));
    if (!row.shortcut_.isEmpty())
        action->setShortcut(row.shortcut_);
    if (row.keyWhereShown_)
        action->setShortcutContext(Qt::WidgetShortcut);
    if (row.tool_) {
        // With text "&Draw Line..." and key "L" the tip reads "Draw Line  (L)". A tool row's own
        // tip text is not used.
        QString plainName = text(row);
        plainName.remove(QLatin1Char('&'));
        plainName.remove(QStringLiteral("..."));
        action->setToolTip(row.keyWhereShown_ ? QCoreApplication::translate("MainWindow", "%1  (%2)")
                                                    .arg(plainName, QString::fromLatin1(row.keyWhereShown_))
                                              : plainName);
    } else if (row.toolTip_) {
        action->setToolTip(translated(row.toolTip_));
    }
    if (row.statusTip_)
        action->setStatusTip(translated(row.statusTip_));
    if (row.checkable_) {
        action->setCheckable(true);
        // Set before the toggled handler is connected, so the starting state does not call it.
        action->setChecked(row.checked_);
    }
    // Queued: the overlay must describe the tool after its own handler has started it.
    if (row.tool_ && toolStarted_)
        QObject::connect(action, &QAction::triggered, receiver_, toolStarted_, Qt::QueuedConnection);
    if (row.triggered_)
        QObject::connect(action, &QAction::triggered, receiver_, row.triggered_);
    if (row.toggled_)
        QObject::connect(action, &QAction::toggled, receiver_, row.toggled_);
    if (row.kept_)
        *row.kept_ = action;
}

} // namespace tarvelo
