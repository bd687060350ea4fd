#pragma once
// The window's menus as tables: one row per entry, and the one builder that turns rows into
// actions. The texts of a row are marked for translation in the window's context.

#include <QIcon>
#include <QKeySequence>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QObject;

namespace tarvelo {

// One entry of a menu: a command, a separator, a submenu, or an action made elsewhere that the
// menu shows (the undo stack's, the run action).
class MenuRow {
public:
    static MenuRow command(const char *icon, const char *text) { return MenuRow(icon, text); }
    static MenuRow separator() { return MenuRow(nullptr, nullptr); }
    static MenuRow submenu(const char *icon, const char *text, std::vector<MenuRow> rows);
    static MenuRow placed(QAction *action, const char *icon = nullptr);

    MenuRow &named(const char *objectName);
    MenuRow &key(const QKeySequence &shortcut);
    // A bare-letter key that must not fire while a text field has the focus: only where the
    // action is shown (the canvas).
    MenuRow &keyWhereShown(const char *shortcut);
    MenuRow &tip(const char *toolTip);
    MenuRow &status(const char *statusTip);
    MenuRow &checkable(bool checked);
    // The text as it is, in every language.
    MenuRow &verbatim();
    MenuRow &withIcon(const QIcon &icon);
    // A drawing tool: its tool tip is its plain name and its key, and the builder's tool hook runs
    // queued after the tool's own handler.
    MenuRow &tool();
    MenuRow &triggers(std::function<void()> handler);
    MenuRow &toggles(std::function<void(bool)> handler);
    MenuRow &keep(QAction **where);
    MenuRow &keepMenu(QMenu **where);

private:
    friend class MenuBuilder;
    MenuRow(const char *icon, const char *text) : icon_(icon), text_(text) {}

    const char *icon_ = nullptr; // a name for the builder's icon source; null: no icon
    const char *text_ = nullptr; // null (and nothing placed): a separator
    QIcon ownIcon_;
    QAction *placed_ = nullptr;
    bool isPlaced_ = false; // a placed row whose action is null adds nothing
    const char *objectName_ = nullptr;
    QKeySequence shortcut_;
    const char *keyWhereShown_ = nullptr;
    const char *toolTip_ = nullptr;
    const char *statusTip_ = nullptr;
    bool checkable_ = false, checked_ = false, verbatim_ = false, tool_ = false;
    std::function<void()> triggered_; // empty: the subsystem that owns the command wires it
    std::function<void(bool)> toggled_;
    QAction **kept_ = nullptr;
    QMenu **keptMenu_ = nullptr;
    std::vector<MenuRow> rows_; // a submenu's entries
};

// Builds rows into menus with the window's icons; connections are made in the receiver's context.
class MenuBuilder {
public:
    MenuBuilder(QObject *receiver, std::function<QIcon(const QString &)> icon, std::function<void()> toolStarted)
        : receiver_(receiver), icon_(std::move(icon)), toolStarted_(std::move(toolStarted)) {}

    void add(QMenu *menu, const std::vector<MenuRow> &rows) const;
    // The action of a command row that no menu holds yet; parent owns it.
    QAction *make(const MenuRow &row, QObject *parent) const;

private:
    void configure(QAction *action, const MenuRow &row) const;
    QString text(const MenuRow &row) const;

    QObject *receiver_;
    std::function<QIcon(const QString &)> icon_;
    std::function<void()> toolStarted_;
};

} // namespace tarvelo
