// The window's menus and tool bar: every command as a QAction, wired to the handler of the
// subsystem that owns it, and the About box.
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"

#include "app/MenuTables.h"
#include "app/ProjectImports.h"

#include "app/HelpTopics.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/CoordinateTables.h"
#include "inputs/GeometryPage.h"
#include "inputs/ReinforcePage.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"
#include "results/CasesPanel.h"
#include "results/ComputationTableWindows.h"
#include "results/SliceDiagram.h"
#include "widgets/Branding.h"
#include "widgets/BuildInfo.h"
#include "widgets/SvgIconEngine.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// The wide text button of the tool bar that runs the analysis: the action's icon text in bold
// and its key beside it, centred, instead of an icon.
class RunToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    // The hint is the two text widths plus 26 pixels, of which paintEvent uses 6 for the gap
    // between name and key and leaves 20, so 10 on each side. With a name of 40 and a key of 20
    // the hint is 86 wide; the name then starts at 10, the key at 56, and the key ends at 76. The
    // height stays QToolButton's own. Change the 26 and the 6 together with paintEvent.
    QSize sizeHint() const override {
        const QSize base = QToolButton::sizeHint();
        return {nameWidth() + keyWidth() + 26, base.height()};
    }
    // The same as the hint, so that a layout which respects minimum sizes does not squeeze the
    // button until the centred text runs out at both ends.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Draws the button in two passes: the style paints the empty button in its current state, then
    // the name and the key are painted over it as two texts in two fonts, which a plain
    // QToolButton label cannot hold.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

        QStyleOptionToolButton option;
        // Fills the option with the button's real state (enabled, hovered, pressed) and also with
        // its text and icon. Both are cleared below before the style draws; otherwise the style's
        // own label would show under the two texts painted here.
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);

        // The colour is taken for the current colour group, so the hand-painted texts turn grey
        // with the rest of the button when the action is disabled.
        const QColor colour = option.palette.color(option.palette.currentColorGroup(), QPalette::ButtonText);
        const int nw = nameWidth();
        const int kw = keyWidth();
        // Centres name, gap and key as one block. In a button 106 wide with a name of 40 and a key
        // of 20 the block is 66 wide and starts at 20. Without a shortcut the key's width is 0,
        // but the 6 of the gap still counts.
        const int x0 = static_cast<int>((width() - nw - 6 - kw) / 2.0);

        painter.setPen(colour);
        const QRect nameRect(x0, 0, nw, height());
        painter.setFont(nameFont());
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, nameText());
        // The rectangle just painted is left on the button as a dynamic property, in the button's
        // own coordinates, and can be read from outside with property(). It is renewed at each
        // paint and does not exist before the first one. The key's rectangle below is kept in the
        // same way.
        setProperty("nameRect", nameRect);

        const QRect keyRect(x0 + nw + 6, 0, kw, height());
        painter.setFont(keyFont());
        painter.drawText(keyRect, Qt::AlignLeft | Qt::AlignVCenter, keyText());
        setProperty("keyRect", keyRect);
    }

private:
    // Read from the action each time, so a changed text or shortcut shows at the next paint
    // without a copy to keep in step. Before setDefaultAction has run there is no action, and both
    // texts are empty and measure 0.
    QString nameText() const { return defaultAction() ? defaultAction()->iconText() : QString(); }
    QString keyText() const {
        return defaultAction() ? defaultAction()->shortcut().toString(QKeySequence::NativeText) : QString();
    }
    // Both fonts start from the button's own font and differ in weight alone, so a change of the
    // application's font or size carries over to both.
    QFont nameFont() const {
        QFont f = font();
        f.setWeight(QFont::Bold);
        return f;
    }
    QFont keyFont() const {
        QFont f = font();
        f.setWeight(QFont::Normal);
        return f;
    }
    // The widths are measured with the very fonts paintEvent paints with. Measuring the name in
    // the normal weight would give too narrow a rectangle for the bold text.
    int nameWidth() const { return QFontMetrics(nameFont()).horizontalAdvance(nameText()); }
    int keyWidth() const { return QFontMetrics(keyFont()).horizontalAdvance(keyText()); }
};

// A token's colour by exact name, first match in list order; magenta when it is missing.
QColor tokenColour(const QString &name) {
    // A plain walk through the token list, which is short enough for that. The name is compared
    // whole, with its leading @ and in the same case.
    for (const auto &token : tarvelo::theme::tokens()) {
        if (token.first == name)
            return QColor::fromString(token.second);
    }
    return QColor(Qt::magenta);
}

// The credits of the About box: role, then that role's lines.
struct CreditRow {
    // The untranslated source text, marked with QT_TR_NOOP where the rows are written and passed
    // through tr() when the table is built. Keep it a literal: the pointer is stored, not the
    // characters.
    const char *role;
    // Each entry goes into the table as HTML, so it may carry markup such as a link, and a literal
    // ampersand or angle bracket in it has to be escaped by whoever adds it.
    QStringList entries;
};

} // namespace

// Turns an icon name from the menu rows into an icon. A name with the prefix is loaded from the
// bundled SVG files: "tabler:eye" loses its first 7 characters and becomes :/icons/tabler/eye.svg.
// Any other name is looked up in the program's own icon set, which is the way the names in the
// menus below take.
QIcon MainWindow::barIcon(const QString &name) const {
    static const QString tablerPrefix = QStringLiteral("tabler:");
    if (name.startsWith(tablerPrefix)) {
        // Runs before the resource path is handed to the icon engine, since a path under :/ can be
        // opened only after its resources are registered.
        tarvelo::initResources();
        const QString file = QStringLiteral(":/icons/tabler/%1.svg").arg(name.mid(tablerPrefix.size()));
        // The struct is filled by position, so the order of the four tokens matters. They are
        // looked up at each call, and a token missing from the theme shows up as magenta in the
        // icon instead of failing.
        tarvelo::SvgIconEngine::Colors colours{
            tokenColour(QStringLiteral("@textSecondary")), tokenColour(QStringLiteral("@text")),
            tokenColour(QStringLiteral("@accentText")), tokenColour(QStringLiteral("@disabled"))};
        return tarvelo::SvgIconEngine::icon(file, colours);
    }
    return tarvelo::icons::get(name);
}

// Fills the menu bar from tables of rows and stores many of the created actions in window members
// through keep(). The order inside counts: an action placed in a menu as an existing one must be
// made first, and the tool bar, built at the end, reads those members. projectFiles_ and
// undoStack_ must exist before the call; most other parts are reached through the window when a
// command is chosen.
void MainWindow::buildMenuBar() {
    QMenuBar *bar = menuBar();
    using Row = tarvelo::MenuRow;
    // Icon names in the rows are resolved through barIcon. The last callback reads
    // parts_.sectionEditor when it runs, so the editor has to exist by the time a drawing tool is
    // started, not when the menus are built.
    const tarvelo::MenuBuilder build(
        this, [this](const QString &name) { return barIcon(name); },
        [this] { parts_.sectionEditor->refreshDrawOverlay(); });

    // One tool of the Draw menu: its tool tip is its plain name and its key (the key only where the
    // section is shown), and the overlay is refreshed after the tool's own handler has started it.
    const auto addDrawAction = [](const char *icon, const char *text, const char *statusTip, const char *shortcut) {
        // The row is returned by value, so each caller goes on chaining its own triggers() and
        // keep() to it. The texts are marked with QT_TR_NOOP at the call, where the translation
        // tools can see the literals.
        Row row = Row::command(icon, text).tool().status(statusTip);
        // Null means a tool without a key, as for the split line and the arrow.
        if (shortcut)
            row.keyWhereShown(shortcut);
        return row;
    };

    // A copy of the pointer is captured by the project commands below, so it is fixed at this
    // moment: projectFiles_ must already be set, and replacing it later would not reach these
    // handlers.
    tarvelo::ProjectFiles *files = projectFiles_;
    // Project commands go to ProjectFiles, new sections to the window's own handlers and the two
    // file imports to parts_.imports, which must be set before the user can choose them. Rows
    // without triggers() get their handler elsewhere, through the member filled by keep() or
    // through the object name, so renaming either breaks that wiring.
    build.add(
        bar->addMenu(tr("&File")),
        {
            Row::command("file-plus", QT_TR_NOOP("&New project"))
                .key(QKeySequence::New)
                .triggers([files] { files->onNewProject(); })
                .keep(&newProjectAction),
            Row::command("folder-open", QT_TR_NOOP("&Open project..."))
                .named("openProjectAction")
                .key(QKeySequence::Open)
                .triggers([files] { files->onOpenProject(); })
                .keep(&openProjectAction),
            Row::command("device-floppy", QT_TR_NOOP("&Save project"))
                .named("saveProjectAction")
                .key(QKeySequence::Save)
                .triggers([files] { files->onSaveProjectQuick(); })
                .keep(&saveProjectAction),
            Row::command("save-as", QT_TR_NOOP("Save project &as..."))
                .named("saveProjectAsAction")
                .key(QKeySequence::SaveAs)
                .triggers([files] { files->onSaveProject(); }),
            Row::separator(),
            Row::command("new-from-dimensions", QT_TR_NOOP("New from &dimensions (a sketch)..."))
                .named("newFromDimensionsAction")
                .triggers([this] { onNewFromDimensions(); }),
            Row::command("template", QT_TR_NOOP("New from &Template..."))
                .named("newFromTemplateAction")
                .tip(QT_TR_NOOP("New from Template: a whole section from a few dimensions"))
                .triggers([this] { onNewFromTemplate(nullptr, nullptr); })
                .keep(&newFromTemplateAction),
            Row::command("new-from-ai", QT_TR_NOOP("New from &AI description (.tmd.json)..."))
                .named("newFromAiAction")
                .tip(QT_TR_NOOP("A section and its cases from a model description your own AI wrote"))
                .triggers([this] { onNewFromAiDescription(); })
                .keep(&newFromAiAction),
            Row::separator(),
            Row::submenu(
                "import", QT_TR_NOOP("&Import"),
                {
                    Row::command("import-gsz", QT_TR_NOOP("&GeoStudio 2012 / 2018 / 2023 (.gsz)..."))
                        .named("importGszAction")
                        .triggers([this] { parts_.imports->onImportGsz(); }),
                    Row::command("import-tvd", QT_TR_NOOP("&Tarvelo 2.0 (.tvd)..."))
                        .named("importTvdAction")
                        .triggers([this] { parts_.imports->onImportTvd(); }),
                    // The DXF import and the background drawing wire these once they exist.
                    Row::command("import-dxf", QT_TR_NOOP("&DXF...")).named("importDxfAction").keep(&importDxfAction),
                    Row::command("import-background", QT_TR_NOOP("&Background image (trace a drawing)..."))
                        .named("backgroundImageAction")
                        .keep(&backgroundImageAction),
                }),
            // The export command finds its entry by name once it exists.
            Row::submenu(
                "export", QT_TR_NOOP("&Export"),
                {Row::command("export-gsz", QT_TR_NOOP("&GeoStudio 2012 (*.gsz)...")).named("exportGszAction")})
                .named("exportMenu"),
            Row::separator(),
            // The report and picture commands wire these once they exist.
            Row::command("file-type-pdf", QT_TR_NOOP("&Print / export report (PDF)..."))
                .key(QKeySequence::Print)
                .keep(&printReportAction),
            Row::command("export-picture", QT_TR_NOOP("Export pi&cture..."))
                .named("exportPictureAction")
                .keep(&exportPictureAction),
            Row::separator(),
            Row::command("preferences", QT_TR_NOOP("&Preferences...")).named("preferencesAction").triggers([this] {
                onPreferences();
            }),
            Row::separator(),
            Row::command("exit", QT_TR_NOOP("E&xit")).triggers([this] { close(); }),
        });

    // The editing modes, on the tool bar and in the Edit menu.
    selectAction =
        build.make(Row::command("pointer", QT_TR_NOOP("Select"))
                       .named("selectAction")
                       .checkable(true)
                       .tip(QT_TR_NOOP("Select (Esc)"))
                       .status(QT_TR_NOOP("Select: end the drawing or Move / Delete Object in progress and go back to "
                                          "ordinary editing; Esc does the same"))
                       .triggers([this] { parts_.sectionEditor->onSelectMode(); }),
                   this);
    // The mode's state is the check mark itself, and each change of it is passed on to the section
    // editor. This action is placed in the Edit menu; the tool bar carries Move / Offset and
    // Delete Object.
    moveObjectAction = build.make(
        Row::command("arrows-move-horizontal", QT_TR_NOOP("Move Object"))
            .checkable(false)
            .tip(QT_TR_NOOP("Move Object: one click takes a whole object; drag it"))
            .status(QT_TR_NOOP("Move Object: click any object (a region, the grid search area, the water table, a "
                               "pile/anchor, the tension crack line) to select ALL of it at once and drag it. "
                               "Ctrl+Click adds another whole object; Shift while dragging locks to one axis. Turn "
                               "off to go back to moving individual points."))
            .toggles([this](bool on) { parts_.sectionEditor->onMoveObjectModeToggled(on); }),
        this);
    deleteObjectAction = build.make(
        Row::command("eraser", QT_TR_NOOP("Delete Object"))
            .checkable(false)
            .tip(QT_TR_NOOP("Delete Object: one click removes a whole object (Ctrl+Z undoes)"))
            .status(QT_TR_NOOP("Delete Object: click any object (a region, the water table, a pile/anchor, the "
                               "tension crack line, an annotation, a loose point) to remove all of it at once. "
                               "Ctrl+Z undoes. Turn off to go back to normal editing."))
            .toggles([this](bool on) { parts_.sectionEditor->onDeleteObjectModeToggled(on); }),
        this);
    // Select shows "nothing else is running": connected after the modes' own handlers.
    auto keepSelectCheck = [this] {
        if (!selectAction)
            return;
        // Select is checked when neither mode is on and the section editor has no tool running.
        // Turning Delete Object on makes modeOn true and unchecks Select; turning it off again
        // checks Select, unless a drawing tool is active.
        const bool modeOn = (moveObjectAction && moveObjectAction->isChecked()) ||
                            (deleteObjectAction && deleteObjectAction->isChecked());
        // setChecked emits toggled but not triggered, so correcting the check mark here does not
        // run onSelectMode, which would end the mode the user has just started.
        selectAction->setChecked(!modeOn && !parts_.sectionEditor->anySectionToolActive());
    };
    // Qt calls slots in the order they were connected. The modes' own handlers were connected
    // inside make(), so by the time this one asks the section editor about its tools, the editor
    // has already reacted to the toggle.
    connect(moveObjectAction, &QAction::toggled, this, keepSelectCheck);
    connect(deleteObjectAction, &QAction::toggled, this, keepSelectCheck);

    // These actions belong to the undo stack's pattern: the stack keeps their text and enabled
    // state in step with the next step to undo or redo. That part stays; just the connection that
    // carries out the step is replaced below.
    undoAction = undoStack_->createUndoAction(this, QStringLiteral("&Undo"));
    redoAction = undoStack_->createRedoAction(this, QStringLiteral("&Redo"));
    // From the menu or the tool bar a field may still be being typed in (in the field itself the
    // keys are its own undo): the typing is finished first, a step of its own when it changed
    // something, so that Undo takes it back and Redo never reloads a state from under it. A typing
    // just recorded is a new edit, which leaves nothing to redo.
    disconnect(undoAction, &QAction::triggered, undoStack_, nullptr);
    // createUndoAction and createRedoAction connect triggered straight to the stack. Left in place
    // beside the handlers below, one click would take two steps. The connections that update text
    // and enabled state run from the stack to the action and are not touched.
    disconnect(redoAction, &QAction::triggered, undoStack_, nullptr);
    connect(undoAction, &QAction::triggered, this, [this] {
        commitPendingEdits();
        // Asked after the commit, because finishing a typing may have changed the stack since the
        // action was last enabled. With three steps recorded and a changed field, the commit makes
        // a fourth, and this undo takes back that one alone.
        if (!undoStack_->canUndo())
            return;
        undoStack_->undo();
        showUndoStepOnBar(true);
    });
    connect(redoAction, &QAction::triggered, this, [this] {
        commitPendingEdits();
        // The action was enabled before the commit, so this has to be asked again. With three
        // steps of which one is undone, a typing recorded now replaces the undone step: the stack
        // stands at 3 of 3, canRedo() is false and the handler stops here.
        if (!undoStack_->canRedo())
            return;
        undoStack_->redo();
        showUndoStepOnBar(false);
    });
    // The placed rows take actions made above instead of creating new ones, so the menu and the
    // tool bar share one enabled and checked state for each of them.
    build.add(
        bar->addMenu(tr("&Edit")),
        {
            Row::placed(undoAction, "arrow-back-up").key(QKeySequence::Undo),
            Row::placed(redoAction, "arrow-forward-up").key(QKeySequence::Redo),
            Row::separator(),
            Row::placed(selectAction),
            Row::placed(moveObjectAction),
            Row::placed(deleteObjectAction),
            Row::separator(),
            Row::command("clipboard-copy", QT_TR_NOOP("&Copy picture"))
                .key(QKeySequence::Copy)
                .named("copyPictureAction")
                .tip(QT_TR_NOOP("The section as the report draws it, for Word, Excel or PowerPoint"))
                .keep(&copyPictureAction),
            Row::command("paste-coordinates", QT_TR_NOOP("&Paste coordinates"))
                .tip(QT_TR_NOOP("Paste x, y rows from Excel, a CSV file or Notepad into the table that has the focus"))
                .triggers([this] { parts_.coordinateTables->onPasteCoordinates(); }),
            Row::command("arrows-move", QT_TR_NOOP("Move / &Offset..."))
                .keyWhereShown("M")
                .tip(QT_TR_NOOP("Move / Offset  (M)"))
                .status(QT_TR_NOOP("Move what is picked on the section by dx, dy or to x, y"))
                .triggers([this] { parts_.sectionEditor->onMoveOffset(); })
                .keep(&moveOffsetAction),
            Row::command(nullptr, QT_TR_NOOP("Re&number points and regions"))
                .tip(QT_TR_NOOP("Regions 1..N in table order; points 1..N region by region, loose points last"))
                .triggers([this] {
                    // A coordinate still in its cell's editor belongs to the point it was typed for.
                    commitPendingEdits();
                    parts_.geometryPage->onRenumberPointsAndRegions();
                })
                .keep(&renumberAction),
        });
    // Every key the platform gives undo and redo (Ctrl+Y and Ctrl+Shift+Z both redo), not only its first.
    undoAction->setShortcuts(QKeySequence::Undo);
    // Stands after the Edit menu is built because setShortcuts replaces the action's whole list: a
    // single key set by a menu row afterwards would narrow it again.
    redoAction->setShortcuts(QKeySequence::Redo);

    // The step names as the rail shows them, in every language.
    static const char *const stepTexts[] = {"&Geometry",      "&Materials", "&Water and crack", "&Loads and seismic",
                                            "&Reinforcement", "&Analysis",  "&Slip surface",    "R&esults"};
    // Runs parallel to stepTexts, and both follow the order of the Page values, because the loop
    // uses one index for text, icon, key and page. Index 2 gives "Water and crack", the icon
    // water-crack, Ctrl+3 and the page with value 2. A new step needs an entry in both arrays at
    // the same place, and kStepCount may not exceed their length of 8.
    static const char *const stepIcons[] = {
        "geometry", "materials",    "water-crack", "loads-seismic", "reinforcement-loads",
        "analysis", "slip-surface", "results"};
    std::vector<Row> steps;
    for (int k = 0; k < kStepCount; ++k) {
        // k is captured by value: the handler runs long after the loop has ended. The key counts
        // from 1 while the page counts from 0.
        steps.push_back(Row::command(stepIcons[k], stepTexts[k])
                            .verbatim()
                            .key(QKeySequence(QStringLiteral("Ctrl+%1").arg(k + 1)))
                            .triggers([this, k] { goToPage(static_cast<Page>(k)); }));
    }
    // The vector gets its full size before the loop, since keep() receives the addresses of its
    // elements and they are filled when the menu is built further down. Growing it in between
    // could move the elements and leave those addresses dangling. Each group number must lie
    // between 0 and 16.
    viewGroupActions.assign(17, nullptr);
    std::vector<Row> shown;
    for (const ShowPage::ViewGroupEntry &entry : ShowPage::viewGroupEntries()) {
        const int group = entry.group;
        shown.push_back(Row::command(nullptr, entry.menuText)
                            .checkable(true)
                            .toggles([this, group](bool checked) {
                                // The canvas changes first, then the Show page's check boxes
                                // follow, and the snapshot comes last so that it is taken with the
                                // new visibility in place. The canvas and the page are tested
                                // because a toggle can arrive while either is still null.
                                if (canvas_)
                                    canvas_->setViewGroupShown(static_cast<SlopeCanvas::ViewGroup>(group), checked);
                                if (showPage_)
                                    showPage_->syncViewGroupChecks();
                                document_->pushSnapshotIfChanged(QStringLiteral("Show / Hide"));
                            })
                            .keep(&viewGroupActions[static_cast<std::size_t>(group)]));
    }
    shown.push_back(Row::separator());
    shown.push_back(Row::command(nullptr, QT_TR_NOOP("Show &all")).named("viewGroupsShowAll").triggers([this] {
        showPage_->showAllOrNone(true);
    }));
    shown.push_back(Row::command(nullptr, QT_TR_NOOP("&Hide all")).named("viewGroupsHideAll").triggers([this] {
        showPage_->showAllOrNone(false);
    }));
    // Both submenus are given as finished lists, so their rows have to be complete before this
    // call. The addresses in the Show / Hide rows are filled here, which makes viewGroupActions
    // usable from this point on.
    build.add(
        bar->addMenu(tr("&View")),
        {
            Row::submenu(nullptr, QT_TR_NOOP("Go to &step"), steps),
            Row::separator(),
            Row::command("arrows-maximize", QT_TR_NOOP("Zoom &extent")).triggers([this] { canvas_->onZoomExtent(); }),
            Row::command("zoom-in", QT_TR_NOOP("Zoom &in")).key(QKeySequence::ZoomIn).triggers([this] {
                canvas_->onZoomIn();
            }),
            Row::command("zoom-out", QT_TR_NOOP("Zoom &out")).key(QKeySequence::ZoomOut).triggers([this] {
                canvas_->onZoomOut();
            }),
            Row::separator(),
            Row::submenu(nullptr, QT_TR_NOOP("S&how"), shown).keepMenu(&showMenu),
            Row::separator(),
            Row::command("eye", QT_TR_NOOP("Show &page"))
                .tip(QT_TR_NOOP("What is drawn on the section (the Show page)"))
                .triggers([this] { openShowPage(); })
                .keep(&showPageAction),
            Row::command("axes", QT_TR_NOOP("&Axes and labels...")).triggers([this] {
                openAxesSettings(std::nullopt);
            }),
        });

    QMenu *drawMenu = bar->addMenu(tr("&Draw"));
    build.add(
        drawMenu,
        {
            Row::command("point", QT_TR_NOOP("&Point")).triggers([this] {
                // The new point follows the last one as typed, and refilling the table would drop
                // a cell's editor with its typing.
                commitPendingEdits();
                // The page is brought up before the point is added, so the user sees the Geometry
                // page's table receive it.
                goToPage(Page::Geometry);
                parts_.geometryPage->onAddPoint();
            }),
            addDrawAction(
                "polygon", QT_TR_NOOP("&Region"),
                QT_TR_NOOP("Draw a region (R): click its corners on the section; double click or Enter finishes"), "R")
                .triggers([this] { parts_.sectionEditor->onDrawNewRegionClicked(); })
                .keep(&drawRegionAction),
            addDrawAction("slice", QT_TR_NOOP("&Split region by line"),
                          QT_TR_NOOP("Split a region by a line drawn across it"), nullptr)
                .triggers([this] { parts_.sectionEditor->onDrawSplitLineClicked(); })
                .keep(&splitLineAction),
            // The DXF import wires it once it exists.
            Row::command("slice-dxf", QT_TR_NOOP("Split region by &DXF line..."))
                .named("splitDxfAction")
                .tip(QT_TR_NOOP("Split regions by a line from a DXF file: one drawing layer, put on the section, "
                                "moved if need be, then confirmed"))
                .keep(&splitDxfAction),
            Row::separator(),
            addDrawAction(
                "water-table", QT_TR_NOOP("&Water table"),
                QT_TR_NOOP("Draw the water table (W): click its points; double click, Enter or right click ends it"),
                "W")
                .triggers([this] {
                    // The page with the matching inputs is opened first and the tool is started
                    // second. The live load does the same with the Loads page, while the region,
                    // split, crack, text and arrow tools start without changing the page.
                    goToPage(Page::Water);
                    parts_.sectionEditor->onDrawWaterTableClicked();
                })
                .keep(&drawWaterTableAction),
            addDrawAction("tension-crack", QT_TR_NOOP("Tension &crack line"),
                          QT_TR_NOOP("Draw the tension crack line (K): click along it; double click or Enter ends it"),
                          "K")
                .triggers([this] { parts_.sectionEditor->onDrawTensionCrackClicked(); })
                .keep(&drawCrackLineAction),
            addDrawAction("live-load", QT_TR_NOOP("&Live load"),
                          QT_TR_NOOP("Draw a live load (L): click where it starts and where it ends"), "L")
                .triggers([this] {
                    goToPage(Page::Loads);
                    parts_.sectionEditor->onDrawLiveLoadClicked();
                })
                .keep(&drawLiveLoadAction),
            addDrawAction("reinforcement", QT_TR_NOOP("R&einforcement..."),
                          QT_TR_NOOP("Add a reinforcement: an anchor, a sheet or a pile (A)"), "A")
                .triggers([this] { parts_.reinforcePage->onAddReinforcement(); })
                .keep(&addReinforcementAction),
            Row::separator(),
            addDrawAction("typography", QT_TR_NOOP("&Text"), QT_TR_NOOP("Place a text label (T): click where it goes"),
                          "T")
                .triggers([this] { parts_.sectionEditor->onPlaceTextAnnotationClicked(); })
                .keep(&placeTextAction),
            addDrawAction("arrow-narrow-right", QT_TR_NOOP("&Arrow"),
                          QT_TR_NOOP("Draw an arrow: click its tail, then its head"), nullptr)
                .triggers([this] { parts_.sectionEditor->onPlaceArrowAnnotationClicked(); })
                .keep(&placeArrowAction),
            Row::command("text-table", QT_TR_NOOP("Text and arrows &table..."))
                .named("annotationsTableAction")
                .triggers([this] {
                    if (!parts_.searchPage)
                        return;
                    QDialog *dialog = parts_.searchPage->annotationsDialog();
                    // show() opens the dialog without blocking the window. When it is already
                    // open, show() alone changes nothing, so raise() and activateWindow() bring it
                    // to the front.
                    dialog->show();
                    dialog->raise();
                    dialog->activateWindow();
                }),
        });
    // Taken once the menu is filled, as a copy of the list: an entry added to the menu later is
    // not in it. It holds the whole menu, so code that walks it also meets the separators and
    // entries that are not drawing tools, such as the point and the annotations table.
    drawToolActions = drawMenu->actions();

    build.add(
        bar->addMenu(tr("&Materials")),
        {
            Row::command("materials", QT_TR_NOOP("Material &library")).triggers([this] { goToPage(Page::Materials); }),
            Row::command("assign-material", QT_TR_NOOP("&Assign to regions"))
                .tip(QT_TR_NOOP("Each region's material, in the Regions table on the Geometry page"))
                .triggers([this] { goToPage(Page::Geometry); }),
        });

    QMenu *analysisMenu = bar->addMenu(tr("&Analysis"));
    // Must come before the rows below, which place searchAction in the menu, and before the tool
    // bar, which leaves out the run button when there is no such action.
    createSearchAction();
    build.add(analysisMenu,
              {
                  // Triggers the Run command of the analysis runs (mainwindow_runs.cpp).
                  Row::placed(searchAction),
                  Row::command("grid-search", QT_TR_NOOP("&Grid search"))
                      .tip(QT_TR_NOOP("Search with a grid of centres and radii, and show its area on the section"))
                      .triggers([this] {
                          // Its one step must not carry a typing that is not finished.
                          commitPendingEdits();
                          if (parts_.searchPage)
                              parts_.searchPage->onGridSearchAsked();
                      }),
                  Row::separator(),
                  Row::command("slip-surface", QT_TR_NOOP("&Settings, search method, limits and filters"))
                      .tip(QT_TR_NOOP("The search method, its limits and filters, on the Slip surface page "
                                      "(direction and slices are on the Analysis page)"))
                      .triggers([this] { goToPage(Page::SlipSurface); }),
              });

    // The slice diagram's and the computation tables' owners are made after the menus.
    build.add(
        bar->addMenu(tr("&Results")),
        {
            Row::command("full-log", QT_TR_NOOP("&Full log...")).named("fullLogAction").triggers([this] {
                // The pointer is read through the window when the entry is chosen, not when the
                // menu is built. That lets the menu exist before its owners do; an entry chosen
                // while its owner is null does nothing.
                if (parts_.casesPanel)
                    parts_.casesPanel->showFullLog();
            }),
            // Both are computed from the inputs of the surface shown, a typing finished first.
            Row::command("slice-forces", QT_TR_NOOP("&Slice forces...")).triggers([this] {
                commitPendingEdits();
                if (sliceDiagram_)
                    sliceDiagram_->onViewSliceDetails();
            }),
            Row::command("computation-table", QT_TR_NOOP("Computation &table..."))
                .named("computationTableAction")
                .triggers([this] {
                    commitPendingEdits();
                    if (computationTables_)
                        computationTables_->onShowComputationTable();
                }),
            Row::command("results", QT_TR_NOOP("&Contour..."))
                .tip(QT_TR_NOOP("The F.S. contour and its scale, on the Results page"))
                .triggers([this] { goToPage(Page::Results); }),
            // The window's construction wires it to the Results page's contour box.
            Row::command("contour", QT_TR_NOOP("Show F.S. c&ontour"))
                .checkable(false)
                .tip(QT_TR_NOOP("Show the F.S. contour of the grid search on the section"))
                .keep(&showContourAction),
            Row::separator(),
            Row::command("compare-cases", QT_TR_NOOP("&Compare cases...")).named("compareCasesAction").triggers([this] {
                if (parts_.casesPanel)
                    parts_.casesPanel->onCompareCases();
            }),
        });

    build.add(bar->addMenu(tr("&Help")),
              {
                  Row::command("user-guide", QT_TR_NOOP("&User guide")).key(Qt::Key_F1).triggers([this] {
                      parts_.help->showHelp(QString());
                  }),
                  Row::separator(),
                  Row::command(nullptr, QT_TR_NOOP("&About Tarvelo2026"))
                      .withIcon(tarvelo::appIcon())
                      .named("aboutAction")
                      .triggers([this] { showAboutBox(); }),
              });

    // Last, because the bar is put together from the actions that the menus above stored in the
    // window's members. Called earlier, it would find null actions and skip them.
    buildToolBar();
}

// Describes the bar as a list of items and then turns each into an action, a separator or a
// widget. The actions are the same objects the menus use, so text, enabled state and check mark
// agree in both places. To move a button, move its line in the list.
void MainWindow::buildToolBar() {
    QToolBar *toolBar = addToolBar(QStringLiteral("Analysis"));
    // QMainWindow's saveState and restoreState recognise a tool bar by its object name, so
    // changing it makes a stored layout lose track of this bar.
    toolBar->setObjectName(QStringLiteral("mainToolBar"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setIconSize(QSize(20, 20));

    // Left to right; a null action is skipped.
    struct BarItem {
        // Command and RunButton read the action; Separator and Spacer do not, and leave it at its
        // default of null.
        enum Kind { Command, Separator, RunButton, Spacer };
        Kind kind;
        QAction *action = nullptr;
    };
    const BarItem separator{BarItem::Separator};
    const std::vector<BarItem> items = {
        {BarItem::Command, newProjectAction},
        {BarItem::Command, openProjectAction},
        {BarItem::Command, saveProjectAction},
        separator,
        {BarItem::Command, undoAction},
        {BarItem::Command, redoAction},
        separator,
        {BarItem::Command, selectAction},
        {BarItem::Command, moveOffsetAction},
        {BarItem::Command, deleteObjectAction},
        separator,
        {BarItem::Command, newFromTemplateAction},
        {BarItem::Command, drawRegionAction},
        {BarItem::Command, splitLineAction},
        {BarItem::Command, drawWaterTableAction},
        {BarItem::Command, drawCrackLineAction},
        {BarItem::Command, drawLiveLoadAction},
        {BarItem::Command, addReinforcementAction},
        {BarItem::Command, placeTextAction},
        {BarItem::Command, placeArrowAction},
        // With the run action only: a separator, the run button and the contour toggle.
        {BarItem::RunButton, searchAction},
        separator,
        {BarItem::Command, printReportAction},
        {BarItem::Command, copyPictureAction},
        // Pushes what follows to the right end.
        {BarItem::Spacer},
        {BarItem::Command, showPageAction},
    };
    // A missing action is passed over in silence, but the separators around it stay, since they
    // are items of their own.
    for (const BarItem &item : items) {
        switch (item.kind) {
        case BarItem::Command:
            if (item.action)
                toolBar->addAction(item.action);
            break;
        case BarItem::Separator:
            toolBar->addSeparator();
            break;
        case BarItem::RunButton:
            if (item.action) {
                toolBar->addSeparator();
                // A widget of its own instead of addAction, which would create an ordinary icon
                // button. The default action supplies the click, the tool tip and the enabled
                // state, and RunToolButton paints the action's text and key.
                auto *runButton = new RunToolButton(toolBar);
                runButton->setObjectName(QStringLiteral("runToolButton"));
                runButton->setDefaultAction(item.action);
                runButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
                // The key is painted beside the name and is not part of the button's text, so a
                // screen reader would not learn of it. The accessible name therefore joins both,
                // with two spaces between them, as they stand when the bar is built.
                runButton->setAccessibleName(item.action->iconText() + QStringLiteral("  ") +
                                             item.action->shortcut().toString(QKeySequence::NativeText));
                toolBar->addWidget(runButton);
                // Added right behind the run button and inside its case, so the contour toggle is
                // left out together with it.
                if (showContourAction)
                    toolBar->addAction(showContourAction);
            }
            break;
        case BarItem::Spacer: {
            auto *spacer = new QWidget(toolBar);
            // The expanding horizontal policy makes this empty widget take up the spare width of
            // the bar, while the tool buttons keep their own size.
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            toolBar->addWidget(spacer);
            break;
        }
        }
    }

    // The split button offers the variant used last; the arrow opens both.
    if (auto *splitButton = qobject_cast<QToolButton *>(toolBar->widgetForAction(splitLineAction));
        splitButton && splitDxfAction) {
        // The menu is a child of the button and goes with it, but addAction does not make it the
        // owner of the two actions: they remain the ones shown in the Draw menu.
        auto *splitMenu = new QMenu(splitButton);
        splitMenu->addAction(splitLineAction);
        splitMenu->addAction(splitDxfAction);
        splitButton->setMenu(splitMenu);
        // With this mode the main part of the button triggers the default action and just the
        // arrow opens the menu. The default is at first splitLineAction, set when the tool bar
        // made the button for it.
        splitButton->setPopupMode(QToolButton::MenuButtonPopup);
        // The connections below have the window as their context, so they can outlive the button.
        // The QPointer becomes null when the button is destroyed, and the handler then does
        // nothing.
        QPointer<QToolButton> guarded(splitButton);
        for (QAction *variant : {splitLineAction, splitDxfAction}) {
            // Listening to the actions, not to the popup menu, means that a choice in the Draw
            // menu counts too. After the DXF variant is chosen there, the button shows it and the
            // next click on its main part triggers it again.
            connect(variant, &QAction::triggered, this, [guarded, variant] {
                if (guarded)
                    guarded->setDefaultAction(variant);
            });
        }
    }
}

void MainWindow::showAboutBox() {
    // The dialog lives on the stack and exec() blocks until it is closed. The labels and buttons
    // are its children, so they are destroyed with it on return and need no deleting.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("aboutBox"));
    dialog.setWindowTitle(tr("About Tarvelo2026"));

    const std::vector<CreditRow> credits = {
        {QT_TR_NOOP("Developed by"),
         {QStringLiteral("Tarvelo Engineering"), QStringLiteral("Slope analysis team"),
          QStringLiteral("Window and reports team"), QStringLiteral("GeoStudio exchange team")}},
        {QT_TR_NOOP("Software Tester (QC)"), {QStringLiteral("Verification group"), QStringLiteral("Field engineers")}},
        {QT_TR_NOOP("Rights holder"),
         {QStringLiteral("Tarvelo Engineering Ltd."), QStringLiteral("All rights reserved."),
          QStringLiteral("<a href=\"https://www.tarvelo.example\">www.tarvelo.example</a>")}},
    };
    QString table = QStringLiteral("<table cellspacing='0' cellpadding='1'>");
    for (const CreditRow &row : credits) {
        // Each row becomes a bold role, a colon and its entries one below the other: four entries
        // are joined by three line breaks in a single cell. Both texts go in through one arg()
        // call, so a percent sign with a digit in the role would not be mistaken for the place of
        // the entries. The nowrap style matters for the width measured further down.
        table += QStringLiteral("<tr><td style='white-space:nowrap; padding-right:4px' valign='top'><b>%1</b></td>"
                                "<td valign='top' style='padding-right:6px'>:</td>"
                                "<td style='white-space:nowrap'>%2</td></tr>")
                     .arg(tr(row.role), row.entries.join(QStringLiteral("<br>")));
    }
    table += QStringLiteral("</table>");

    // The whole text is shown as rich text, so the build id is escaped: a less-than sign in it
    // would otherwise be read as the start of a tag. The credits table is appended as it is,
    // because it is HTML already.
    const QString text =
        tr("<b>Tarvelo2026</b> version ") + tarvelo::version() +
        tr(" (build %1)").arg(QString::fromLatin1(tarvelo::kBuildId).toHtmlEscaped()) + QStringLiteral("<br><br>") +
        tr("Limit-equilibrium slope stability analysis: Ordinary (Fellenius), Bishop simplified, Janbu simplified, "
           "Spencer and Morgenstern-Price, on circular and non-circular surfaces, with grid, entry-exit and block "
           "searches and Greco optimisation.") +
        QStringLiteral("<br><br>") +
        tr("Icons: the program's own set, and the open Tabler Icons set (version 3.31.0, MIT licence) for the cases "
           "button and the material library's menu.") +
        QStringLiteral("<br>") + table;

    auto *iconLabel = new QLabel(&dialog);
    iconLabel->setPixmap(windowIcon().pixmap(64, 64));
    iconLabel->setAlignment(Qt::AlignTop);

    auto *textLabel = new QLabel(&dialog);
    textLabel->setObjectName(QStringLiteral("aboutText"));
    textLabel->setTextFormat(Qt::RichText);
    textLabel->setWordWrap(true);
    // This call replaces the label's whole set of flags, so the link flags must be listed along
    // with text selection; with selection alone the link could no longer be clicked.
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
    // Links go to the desktop's URL handler as URLs, never through anything that runs a command.
    textLabel->setOpenExternalLinks(false);
    // QLabel emits linkActivated when it does not open links itself, which is why
    // openExternalLinks is off above. Turning that on would bypass this handler and its test of
    // the scheme.
    connect(textLabel, &QLabel::linkActivated, &dialog, [](const QString &link) {
        const QUrl url(link, QUrl::StrictMode);
        // Strict parsing makes a malformed link invalid, and links with a scheme other than http
        // or https, such as file or mailto, are ignored without a message. QUrl lowers the case of
        // the scheme, so the comparison needs to handle small letters only.
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            QDesktopServices::openUrl(url);
    });
    textLabel->setText(text);

    // Finds the narrowest width at which the credits table still fits. The label wraps its words
    // and could otherwise be laid out narrower than the table's unbroken lines. Just the table is
    // measured, since the paragraphs above it can wrap to whatever width results.
    QTextDocument measure;
    measure.setDefaultFont(textLabel->font());
    measure.setHtml(table);
    // A width of 1 forces the layout as narrow as it can go. The cells that must not wrap resist
    // that, so idealWidth() then reports the room they really take; with a generous width the
    // result would say nothing about the minimum.
    measure.setTextWidth(1);
    // Rounded up because the ideal width is a fraction, with 8 pixels to spare: 300.2 becomes 301
    // and then 309. The measuring document uses the label's font, so set the label's font before
    // this point if it ever changes.
    textLabel->setMinimumWidth(static_cast<int>(std::ceil(measure.idealWidth())) + 8);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(textLabel, 1);
    // Giving the dialog to the constructor installs this layout on it, and addLayout then takes
    // over the row, so neither layout has to be deleted by hand.
    auto *column = new QVBoxLayout(&dialog);
    column->addLayout(row);
    column->addWidget(buttons);
    // Fixes the dialog at the size its contents ask for, so the user cannot resize it. The text
    // label's minimum width set above therefore has a direct say in the width of the box.
    column->setSizeConstraint(QLayout::SetFixedSize);

    dialog.exec();
}
