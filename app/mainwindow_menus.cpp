// The window's menus and tool bar: every command as a QAction, wired to the handler of the
// subsystem that owns it, and the About box.
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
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
#include <QCoreApplication>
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
#include <functional>
#include <vector>

namespace {

// The wide text button of the tool bar that runs the analysis: the action's icon text in bold
// and its key beside it, centred, instead of an icon.
class RunToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override {
        const QSize base = QToolButton::sizeHint();
        return {nameWidth() + keyWidth() + 26, base.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);

        const QColor colour = option.palette.color(option.palette.currentColorGroup(), QPalette::ButtonText);
        const int nw = nameWidth();
        const int kw = keyWidth();
        const int x0 = static_cast<int>((width() - nw - 6 - kw) / 2.0);

        painter.setPen(colour);
        const QRect nameRect(x0, 0, nw, height());
        painter.setFont(nameFont());
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, nameText());
        setProperty("nameRect", nameRect);

        const QRect keyRect(x0 + nw + 6, 0, kw, height());
        painter.setFont(keyFont());
        painter.drawText(keyRect, Qt::AlignLeft | Qt::AlignVCenter, keyText());
        setProperty("keyRect", keyRect);
    }

private:
    QString nameText() const { return defaultAction() ? defaultAction()->iconText() : QString(); }
    QString keyText() const {
        return defaultAction() ? defaultAction()->shortcut().toString(QKeySequence::NativeText) : QString();
    }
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
    int nameWidth() const { return QFontMetrics(nameFont()).horizontalAdvance(nameText()); }
    int keyWidth() const { return QFontMetrics(keyFont()).horizontalAdvance(keyText()); }
};

// A token's colour by exact name, first match in list order; magenta when it is missing.
QColor tokenColour(const QString &name) {
    for (const auto &token : tarvelo::theme::tokens()) {
        if (token.first == name)
            return QColor::fromString(token.second);
    }
    return QColor(Qt::magenta);
}

// One command of a menu's table; an entry without text is a separator.
struct MenuCommand {
    const char *icon = nullptr; // a name for MainWindow::barIcon
    const char *text = nullptr; // marked for translation in the window's context
    const char *objectName = nullptr;
    QKeySequence shortcut;
    const char *toolTip = nullptr;
    std::function<void()> run; // empty: the subsystem that owns the command wires it
    QAction **kept = nullptr;  // where the window keeps the action
};

void addMenuCommands(MainWindow *window, QMenu *menu, const std::vector<MenuCommand> &commands) {
    for (const MenuCommand &command : commands) {
        if (!command.text) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(window->barIcon(QString::fromLatin1(command.icon)),
                                          QCoreApplication::translate("MainWindow", command.text));
        if (!command.shortcut.isEmpty())
            action->setShortcut(command.shortcut);
        if (command.objectName)
            action->setObjectName(QString::fromLatin1(command.objectName));
        if (command.toolTip)
            action->setToolTip(QCoreApplication::translate("MainWindow", command.toolTip));
        if (command.run)
            QObject::connect(action, &QAction::triggered, window, command.run);
        if (command.kept)
            *command.kept = action;
    }
}

// The credits of the About box: role, then that role's lines.
struct CreditRow {
    const char *role;
    QStringList entries;
};

} // namespace

QIcon MainWindow::barIcon(const QString &name) const {
    static const QString tablerPrefix = QStringLiteral("tabler:");
    if (name.startsWith(tablerPrefix)) {
        tarvelo::initResources();
        const QString file = QStringLiteral(":/icons/tabler/%1.svg").arg(name.mid(tablerPrefix.size()));
        tarvelo::SvgIconEngine::Colors colours{
            tokenColour(QStringLiteral("@textSecondary")), tokenColour(QStringLiteral("@text")),
            tokenColour(QStringLiteral("@accentText")), tokenColour(QStringLiteral("@disabled"))};
        return tarvelo::SvgIconEngine::icon(file, colours);
    }
    return tarvelo::icons::get(name);
}

void MainWindow::buildMenuBar() {
    QMenuBar *bar = menuBar();

    // File
    QMenu *fileMenu = bar->addMenu(tr("&File"));
    tarvelo::ProjectFiles *files = projectFiles_;
    addMenuCommands(
        this, fileMenu,
        {
            {"file-plus", QT_TRANSLATE_NOOP("MainWindow", "&New project"), nullptr, QKeySequence::New, nullptr,
             [files] { files->onNewProject(); }, &newProjectAction},
            {"folder-open", QT_TRANSLATE_NOOP("MainWindow", "&Open project..."), "openProjectAction",
             QKeySequence::Open, nullptr, [files] { files->onOpenProject(); }, &openProjectAction},
            {"device-floppy", QT_TRANSLATE_NOOP("MainWindow", "&Save project"), "saveProjectAction", QKeySequence::Save,
             nullptr, [files] { files->onSaveProjectQuick(); }, &saveProjectAction},
            {"save-as", QT_TRANSLATE_NOOP("MainWindow", "Save project &as..."), "saveProjectAsAction",
             QKeySequence::SaveAs, nullptr, [files] { files->onSaveProject(); }},
            {},
            {"new-from-dimensions",
             QT_TRANSLATE_NOOP("MainWindow", "New from &dimensions (a sketch)..."),
             "newFromDimensionsAction",
             {},
             nullptr,
             [this] { onNewFromDimensions(); }},
            {"template",
             QT_TRANSLATE_NOOP("MainWindow", "New from &Template..."),
             "newFromTemplateAction",
             {},
             QT_TRANSLATE_NOOP("MainWindow", "New from Template: a whole section from a few dimensions"),
             [this] { onNewFromTemplate(nullptr, nullptr); },
             &newFromTemplateAction},
            {"new-from-ai",
             QT_TRANSLATE_NOOP("MainWindow", "New from &AI description (.tmd.json)..."),
             "newFromAiAction",
             {},
             QT_TRANSLATE_NOOP("MainWindow", "A section and its cases from a model description your own AI wrote"),
             [this] { onNewFromAiDescription(); },
             &newFromAiAction},
            {},
        });

    QMenu *importMenu = fileMenu->addMenu(barIcon(QStringLiteral("import")), tr("&Import"));
    QAction *importGsz =
        importMenu->addAction(barIcon(QStringLiteral("import-gsz")), tr("&GeoStudio 2012 / 2018 / 2023 (.gsz)..."));
    importGsz->setObjectName(QStringLiteral("importGszAction"));
    connect(importGsz, &QAction::triggered, this, [this] { parts_.imports->onImportGsz(); });
    QAction *importTvd = importMenu->addAction(barIcon(QStringLiteral("import-tvd")), tr("&Tarvelo 2.0 (.tvd)..."));
    importTvd->setObjectName(QStringLiteral("importTvdAction"));
    connect(importTvd, &QAction::triggered, this, [this] { parts_.imports->onImportTvd(); });
    importDxfAction = importMenu->addAction(barIcon(QStringLiteral("import-dxf")), tr("&DXF..."));
    importDxfAction->setObjectName(QStringLiteral("importDxfAction"));
    backgroundImageAction = importMenu->addAction(barIcon(QStringLiteral("import-background")),
                                                  tr("&Background image (trace a drawing)..."));
    backgroundImageAction->setObjectName(QStringLiteral("backgroundImageAction"));
    QMenu *exportMenu = fileMenu->addMenu(barIcon(QStringLiteral("export")), tr("&Export"));
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    QAction *exportGsz = exportMenu->addAction(barIcon(QStringLiteral("export-gsz")), tr("&GeoStudio 2012 (*.gsz)..."));
    exportGsz->setObjectName(QStringLiteral("exportGszAction"));
    addMenuCommands(this, fileMenu,
                    {
                        {},
                        {"file-type-pdf",
                         QT_TRANSLATE_NOOP("MainWindow", "&Print / export report (PDF)..."),
                         nullptr,
                         QKeySequence::Print,
                         nullptr,
                         {},
                         &printReportAction},
                        {"export-picture",
                         QT_TRANSLATE_NOOP("MainWindow", "Export pi&cture..."),
                         "exportPictureAction",
                         {},
                         nullptr,
                         {},
                         &exportPictureAction},
                        {},
                        {"preferences",
                         QT_TRANSLATE_NOOP("MainWindow", "&Preferences..."),
                         "preferencesAction",
                         {},
                         nullptr,
                         [this] { onPreferences(); }},
                        {},
                        {"exit", QT_TRANSLATE_NOOP("MainWindow", "E&xit"), nullptr, {}, nullptr, [this] { close(); }},
                    });

    // Edit
    QMenu *editMenu = bar->addMenu(tr("&Edit"));
    undoAction = undoStack_->createUndoAction(this, QStringLiteral("&Undo"));
    undoAction->setIcon(barIcon(QStringLiteral("arrow-back-up")));
    undoAction->setShortcut(QKeySequence::Undo);
    editMenu->addAction(undoAction);
    redoAction = undoStack_->createRedoAction(this, QStringLiteral("&Redo"));
    redoAction->setIcon(barIcon(QStringLiteral("arrow-forward-up")));
    redoAction->setShortcut(QKeySequence::Redo);
    editMenu->addAction(redoAction);
    // After the stack's own connections, so that the step has been undone or redone.
    connect(undoAction, &QAction::triggered, this, [this] { showUndoStepOnBar(true); });
    connect(redoAction, &QAction::triggered, this, [this] { showUndoStepOnBar(false); });
    editMenu->addSeparator();
    copyPictureAction = editMenu->addAction(barIcon(QStringLiteral("clipboard-copy")), tr("&Copy picture"));
    copyPictureAction->setShortcut(QKeySequence::Copy);
    copyPictureAction->setObjectName(QStringLiteral("copyPictureAction"));
    copyPictureAction->setToolTip(tr("The section as the report draws it, for Word, Excel or PowerPoint"));
    QAction *pasteCoordinates =
        editMenu->addAction(barIcon(QStringLiteral("paste-coordinates")), tr("&Paste coordinates"));
    pasteCoordinates->setToolTip(
        tr("Paste x, y rows from Excel, a CSV file or Notepad into the table that has the focus"));
    connect(pasteCoordinates, &QAction::triggered, this, [this] { parts_.coordinateTables->onPasteCoordinates(); });
    moveOffsetAction = editMenu->addAction(barIcon(QStringLiteral("arrows-move")), tr("Move / &Offset..."));
    moveOffsetAction->setShortcut(QKeySequence(QStringLiteral("M")));
    // A bare letter must not fire while a text field has the focus.
    moveOffsetAction->setShortcutContext(Qt::WidgetShortcut);
    moveOffsetAction->setToolTip(tr("Move / Offset  (M)"));
    moveOffsetAction->setStatusTip(tr("Move what is picked on the section by dx, dy or to x, y"));
    connect(moveOffsetAction, &QAction::triggered, this, [this] { parts_.sectionEditor->onMoveOffset(); });
    renumberAction = editMenu->addAction(tr("Re&number points and regions"));
    renumberAction->setToolTip(tr("Regions 1..N in table order; points 1..N region by region, loose points last"));
    connect(renumberAction, &QAction::triggered, this, [this] { parts_.geometryPage->onRenumberPointsAndRegions(); });

    // View
    QMenu *viewMenu = bar->addMenu(tr("&View"));
    QMenu *stepMenu = viewMenu->addMenu(tr("Go to &step"));
    static const char *const stepTexts[] = {"&Geometry",      "&Materials", "&Water and crack", "&Loads and seismic",
                                            "&Reinforcement", "&Analysis",  "&Slip surface",    "R&esults"};
    static const char *const stepIcons[] = {
        "geometry", "materials",    "water-crack", "loads-seismic", "reinforcement-loads",
        "analysis", "slip-surface", "results"};
    for (int k = 0; k < 8; ++k) {
        QAction *step =
            stepMenu->addAction(barIcon(QString::fromLatin1(stepIcons[k])), QString::fromLatin1(stepTexts[k]));
        step->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(k + 1)));
        connect(step, &QAction::triggered, this, [this, k] { goToPage(static_cast<Page>(k)); });
    }
    viewMenu->addSeparator();
    connect(viewMenu->addAction(barIcon(QStringLiteral("arrows-maximize")), tr("Zoom &extent")), &QAction::triggered,
            this, [this] { canvas_->zoomToExtent(); });
    QAction *zoomInAction = viewMenu->addAction(barIcon(QStringLiteral("zoom-in")), tr("Zoom &in"));
    zoomInAction->setShortcut(QKeySequence::ZoomIn);
    connect(zoomInAction, &QAction::triggered, this, [this] { canvas_->zoomIn(); });
    QAction *zoomOutAction = viewMenu->addAction(barIcon(QStringLiteral("zoom-out")), tr("Zoom &out"));
    zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOutAction, &QAction::triggered, this, [this] { canvas_->zoomOut(); });
    viewMenu->addSeparator();

    showMenu = viewMenu->addMenu(tr("S&how"));
    viewGroupActions.assign(17, nullptr);
    for (const ShowPage::ViewGroupEntry &entry : ShowPage::viewGroupEntries()) {
        QAction *groupAction = showMenu->addAction(tr(entry.menuText));
        groupAction->setCheckable(true);
        groupAction->setChecked(true);
        viewGroupActions[static_cast<std::size_t>(entry.group)] = groupAction;
        const int group = entry.group;
        connect(groupAction, &QAction::toggled, this, [this, group](bool checked) {
            if (canvas_)
                canvas_->setViewGroupShown(static_cast<SlopeCanvas::ViewGroup>(group), checked);
            if (showPage_)
                showPage_->syncViewGroupChecks();
            document_->pushSnapshotIfChanged(QStringLiteral("Show / Hide"));
        });
    }
    showMenu->addSeparator();
    QAction *showAll = showMenu->addAction(tr("Show &all"));
    showAll->setObjectName(QStringLiteral("viewGroupsShowAll"));
    connect(showAll, &QAction::triggered, this, [this] { showPage_->showAllOrNone(true); });
    QAction *hideAll = showMenu->addAction(tr("&Hide all"));
    hideAll->setObjectName(QStringLiteral("viewGroupsHideAll"));
    connect(hideAll, &QAction::triggered, this, [this] { showPage_->showAllOrNone(false); });
    viewMenu->addSeparator();
    showPageAction = viewMenu->addAction(barIcon(QStringLiteral("eye")), tr("Show &page"));
    showPageAction->setToolTip(tr("What is drawn on the section (the Show page)"));
    connect(showPageAction, &QAction::triggered, this, [this] { openShowPage(); });
    connect(viewMenu->addAction(barIcon(QStringLiteral("axes")), tr("&Axes and labels...")), &QAction::triggered, this,
            [this] { openAxesSettings(std::nullopt); });

    // Draw
    QMenu *drawMenu = bar->addMenu(tr("&Draw"));
    auto addDrawAction = [this, drawMenu](const char *iconName, const QString &text, const QString &statusTip,
                                          const char *shortcut) {
        QAction *action = drawMenu->addAction(barIcon(QString::fromLatin1(iconName)), text);
        QString plainName = text;
        plainName.remove(QLatin1Char('&'));
        plainName.remove(QStringLiteral("..."));
        if (shortcut) {
            const QString key = QString::fromLatin1(shortcut);
            action->setToolTip(tr("%1  (%2)").arg(plainName, key));
            action->setStatusTip(statusTip);
            action->setShortcut(QKeySequence(key));
            action->setShortcutContext(Qt::WidgetShortcut);
        } else {
            action->setToolTip(plainName);
            action->setStatusTip(statusTip);
        }
        // Queued: the overlay must describe the tool after its own handler has started it.
        connect(
            action, &QAction::triggered, this, [this] { parts_.sectionEditor->refreshDrawOverlay(); },
            Qt::QueuedConnection);
        return action;
    };
    QAction *pointAction = drawMenu->addAction(barIcon(QStringLiteral("point")), tr("&Point"));
    connect(pointAction, &QAction::triggered, this, [this] {
        goToPage(Page::Geometry);
        parts_.geometryPage->onAddPoint();
    });
    drawRegionAction =
        addDrawAction("polygon", tr("&Region"),
                      tr("Draw a region (R): click its corners on the section; double click or Enter finishes"), "R");
    connect(drawRegionAction, &QAction::triggered, this, [this] { parts_.sectionEditor->onDrawNewRegionClicked(); });
    splitLineAction =
        addDrawAction("slice", tr("&Split region by line"), tr("Split a region by a line drawn across it"), nullptr);
    connect(splitLineAction, &QAction::triggered, this, [this] { parts_.sectionEditor->onDrawSplitLineClicked(); });
    splitDxfAction = drawMenu->addAction(barIcon(QStringLiteral("slice-dxf")), tr("Split region by &DXF line..."));
    splitDxfAction->setObjectName(QStringLiteral("splitDxfAction"));
    splitDxfAction->setToolTip(tr("Split regions by a line from a DXF file: one drawing layer, put on the section, "
                                  "moved if need be, then confirmed"));
    drawMenu->addSeparator();
    drawWaterTableAction = addDrawAction(
        "water-table", tr("&Water table"),
        tr("Draw the water table (W): click its points; double click, Enter or right click ends it"), "W");
    connect(drawWaterTableAction, &QAction::triggered, this, [this] {
        goToPage(Page::Water);
        parts_.sectionEditor->onDrawWaterTableClicked();
    });
    drawCrackLineAction =
        addDrawAction("tension-crack", tr("Tension &crack line"),
                      tr("Draw the tension crack line (K): click along it; double click or Enter ends it"), "K");
    connect(drawCrackLineAction, &QAction::triggered, this,
            [this] { parts_.sectionEditor->onDrawTensionCrackClicked(); });
    drawLiveLoadAction = addDrawAction("live-load", tr("&Live load"),
                                       tr("Draw a live load (L): click where it starts and where it ends"), "L");
    connect(drawLiveLoadAction, &QAction::triggered, this, [this] {
        goToPage(Page::Loads);
        parts_.sectionEditor->onDrawLiveLoadClicked();
    });
    addReinforcementAction = addDrawAction("reinforcement", tr("R&einforcement..."),
                                           tr("Add a reinforcement: an anchor, a sheet or a pile (A)"), "A");
    connect(addReinforcementAction, &QAction::triggered, this, [this] { parts_.reinforcePage->onAddReinforcement(); });
    drawMenu->addSeparator();
    placeTextAction = addDrawAction("typography", tr("&Text"), tr("Place a text label (T): click where it goes"), "T");
    connect(placeTextAction, &QAction::triggered, this,
            [this] { parts_.sectionEditor->onPlaceTextAnnotationClicked(); });
    placeArrowAction =
        addDrawAction("arrow-narrow-right", tr("&Arrow"), tr("Draw an arrow: click its tail, then its head"), nullptr);
    connect(placeArrowAction, &QAction::triggered, this,
            [this] { parts_.sectionEditor->onPlaceArrowAnnotationClicked(); });
    QAction *annotationsAction =
        drawMenu->addAction(barIcon(QStringLiteral("text-table")), tr("Text and arrows &table..."));
    annotationsAction->setObjectName(QStringLiteral("annotationsTableAction"));
    connect(annotationsAction, &QAction::triggered, this, [this] {
        if (!parts_.searchPage)
            return;
        QDialog *dialog = parts_.searchPage->annotationsDialog();
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
    drawToolActions = drawMenu->actions();

    // Materials
    QMenu *materialsMenu = bar->addMenu(tr("&Materials"));
    connect(materialsMenu->addAction(barIcon(QStringLiteral("materials")), tr("Material &library")),
            &QAction::triggered, this, [this] { goToPage(Page::Materials); });
    QAction *assign = materialsMenu->addAction(barIcon(QStringLiteral("assign-material")), tr("&Assign to regions"));
    assign->setToolTip(tr("Each region's material, in the Regions table on the Geometry page"));
    connect(assign, &QAction::triggered, this, [this] { goToPage(Page::Geometry); });

    // Analysis
    QMenu *analysisMenu = bar->addMenu(tr("&Analysis"));
    createSearchAction();
    // Triggers the Run command of the analysis runs (mainwindow_runs.cpp).
    analysisMenu->addAction(searchAction);
    QAction *gridSearch = analysisMenu->addAction(barIcon(QStringLiteral("grid-search")), tr("&Grid search"));
    gridSearch->setToolTip(tr("Search with a grid of centres and radii, and show its area on the section"));
    connect(gridSearch, &QAction::triggered, this, [this] {
        if (parts_.searchPage)
            parts_.searchPage->onGridSearchAsked();
    });
    analysisMenu->addSeparator();
    QAction *searchSettings = analysisMenu->addAction(barIcon(QStringLiteral("slip-surface")),
                                                      tr("&Settings, search method, limits and filters"));
    searchSettings->setToolTip(tr("The search method, its limits and filters, on the Slip surface page (direction "
                                  "and slices are on the Analysis page)"));
    connect(searchSettings, &QAction::triggered, this, [this] { goToPage(Page::SlipSurface); });

    // Results
    QMenu *resultsMenu = bar->addMenu(tr("&Results"));
    QAction *fullLog = resultsMenu->addAction(barIcon(QStringLiteral("full-log")), tr("&Full log..."));
    fullLog->setObjectName(QStringLiteral("fullLogAction"));
    connect(fullLog, &QAction::triggered, this, [this] {
        if (parts_.casesPanel)
            parts_.casesPanel->showFullLog();
    });
    QAction *sliceForces = resultsMenu->addAction(barIcon(QStringLiteral("slice-forces")), tr("&Slice forces..."));
    // The slice diagram's owner is made after the menus.
    connect(sliceForces, &QAction::triggered, this, [this] {
        if (sliceDiagram_)
            sliceDiagram_->onViewSliceDetails();
    });
    QAction *computationTable =
        resultsMenu->addAction(barIcon(QStringLiteral("computation-table")), tr("Computation &table..."));
    computationTable->setObjectName(QStringLiteral("computationTableAction"));
    // The tables' owner is made after the menus.
    connect(computationTable, &QAction::triggered, this, [this] {
        if (computationTables_)
            computationTables_->onShowComputationTable();
    });
    QAction *contourPage = resultsMenu->addAction(barIcon(QStringLiteral("results")), tr("&Contour..."));
    contourPage->setToolTip(tr("The F.S. contour and its scale, on the Results page"));
    connect(contourPage, &QAction::triggered, this, [this] { goToPage(Page::Results); });
    showContourAction = resultsMenu->addAction(barIcon(QStringLiteral("contour")), tr("Show F.S. c&ontour"));
    showContourAction->setCheckable(true);
    showContourAction->setToolTip(tr("Show the F.S. contour of the grid search on the section"));
    resultsMenu->addSeparator();
    QAction *compareCases = resultsMenu->addAction(barIcon(QStringLiteral("compare-cases")), tr("&Compare cases..."));
    compareCases->setObjectName(QStringLiteral("compareCasesAction"));
    connect(compareCases, &QAction::triggered, this, [this] {
        if (parts_.casesPanel)
            parts_.casesPanel->onCompareCases();
    });

    // Help
    QMenu *helpMenu = bar->addMenu(tr("&Help"));
    QAction *userGuide = helpMenu->addAction(barIcon(QStringLiteral("user-guide")), tr("&User guide"));
    userGuide->setShortcut(QKeySequence(Qt::Key_F1));
    connect(userGuide, &QAction::triggered, this, [this] { parts_.help->showHelp(QString()); });
    helpMenu->addSeparator();
    QAction *about = helpMenu->addAction(tarvelo::appIcon(), tr("&About Tarvelo2026"));
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, [this] { showAboutBox(); });

    buildToolBar();

    // The tool bar made the three editing modes; they also belong in the Edit menu, before
    // Copy picture.
    if (selectAction && moveObjectAction && deleteObjectAction) {
        editMenu->insertAction(copyPictureAction, selectAction);
        editMenu->insertAction(copyPictureAction, moveObjectAction);
        editMenu->insertAction(copyPictureAction, deleteObjectAction);
        editMenu->insertSeparator(copyPictureAction);
    }
}

void MainWindow::buildToolBar() {
    QToolBar *toolBar = addToolBar(QStringLiteral("Analysis"));
    toolBar->setObjectName(QStringLiteral("mainToolBar"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setIconSize(QSize(20, 20));

    selectAction = new QAction(barIcon(QStringLiteral("pointer")), tr("Select"), this);
    selectAction->setObjectName(QStringLiteral("selectAction"));
    selectAction->setCheckable(true);
    selectAction->setChecked(true);
    selectAction->setToolTip(tr("Select (Esc)"));
    selectAction->setStatusTip(tr("Select: end the drawing or Move / Delete Object in progress and go back to "
                                  "ordinary editing; Esc does the same"));
    connect(selectAction, &QAction::triggered, this, [this] { parts_.sectionEditor->onSelectMode(); });

    moveObjectAction = new QAction(barIcon(QStringLiteral("arrows-move-horizontal")), tr("Move Object"), this);
    moveObjectAction->setCheckable(true);
    moveObjectAction->setToolTip(tr("Move Object: one click takes a whole object; drag it"));
    moveObjectAction->setStatusTip(
        tr("Move Object: click any object (a region, the grid search area, the water table, a pile/anchor, the "
           "tension crack line) to select ALL of it at once and drag it. Ctrl+Click adds another whole object; "
           "Shift while dragging locks to one axis. Turn off to go back to moving individual points."));
    connect(moveObjectAction, &QAction::toggled, this,
            [this](bool on) { parts_.sectionEditor->onMoveObjectModeToggled(on); });

    deleteObjectAction = new QAction(barIcon(QStringLiteral("eraser")), tr("Delete Object"), this);
    deleteObjectAction->setCheckable(true);
    deleteObjectAction->setToolTip(tr("Delete Object: one click removes a whole object (Ctrl+Z undoes)"));
    deleteObjectAction->setStatusTip(
        tr("Delete Object: click any object (a region, the water table, a pile/anchor, the tension crack line, an "
           "annotation, a loose point) to remove all of it at once. Ctrl+Z undoes. Turn off to go back to normal "
           "editing."));
    connect(deleteObjectAction, &QAction::toggled, this,
            [this](bool on) { parts_.sectionEditor->onDeleteObjectModeToggled(on); });

    // Select shows "nothing else is running": connected after the modes' own handlers.
    auto keepSelectCheck = [this] {
        if (!selectAction)
            return;
        const bool modeOn = (moveObjectAction && moveObjectAction->isChecked()) ||
                            (deleteObjectAction && deleteObjectAction->isChecked());
        selectAction->setChecked(!modeOn && !parts_.sectionEditor->anySectionToolActive());
    };
    connect(moveObjectAction, &QAction::toggled, this, keepSelectCheck);
    connect(deleteObjectAction, &QAction::toggled, this, keepSelectCheck);

    auto addGroup = [toolBar](std::initializer_list<QAction *> actions) {
        bool any = false;
        for (QAction *action : actions) {
            if (action) {
                toolBar->addAction(action);
                any = true;
            }
        }
        return any;
    };
    addGroup({newProjectAction, openProjectAction, saveProjectAction});
    toolBar->addSeparator();
    addGroup({undoAction, redoAction});
    toolBar->addSeparator();
    addGroup({selectAction, moveOffsetAction, deleteObjectAction});
    toolBar->addSeparator();
    addGroup({newFromTemplateAction, drawRegionAction, splitLineAction, drawWaterTableAction, drawCrackLineAction,
              drawLiveLoadAction, addReinforcementAction, placeTextAction, placeArrowAction});

    // The split button offers the variant used last; the arrow opens both.
    if (auto *splitButton = qobject_cast<QToolButton *>(toolBar->widgetForAction(splitLineAction));
        splitButton && splitDxfAction) {
        auto *splitMenu = new QMenu(splitButton);
        splitMenu->addAction(splitLineAction);
        splitMenu->addAction(splitDxfAction);
        splitButton->setMenu(splitMenu);
        splitButton->setPopupMode(QToolButton::MenuButtonPopup);
        QPointer<QToolButton> guarded(splitButton);
        for (QAction *variant : {splitLineAction, splitDxfAction}) {
            connect(variant, &QAction::triggered, this, [guarded, variant] {
                if (guarded)
                    guarded->setDefaultAction(variant);
            });
        }
    }

    if (searchAction) {
        toolBar->addSeparator();
        auto *runButton = new RunToolButton(toolBar);
        runButton->setObjectName(QStringLiteral("runToolButton"));
        runButton->setDefaultAction(searchAction);
        runButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        runButton->setAccessibleName(searchAction->iconText() + QStringLiteral("  ") +
                                     searchAction->shortcut().toString(QKeySequence::NativeText));
        toolBar->addWidget(runButton);
        if (showContourAction)
            toolBar->addAction(showContourAction);
    }
    toolBar->addSeparator();
    addGroup({printReportAction, copyPictureAction});

    auto *spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    if (showPageAction)
        toolBar->addAction(showPageAction);
}

void MainWindow::showAboutBox() {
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
        table += QStringLiteral("<tr><td style='white-space:nowrap; padding-right:4px' valign='top'><b>%1</b></td>"
                                "<td valign='top' style='padding-right:6px'>:</td>"
                                "<td style='white-space:nowrap'>%2</td></tr>")
                     .arg(tr(row.role), row.entries.join(QStringLiteral("<br>")));
    }
    table += QStringLiteral("</table>");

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
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
    // Links go to the desktop's URL handler as URLs, never through anything that runs a command.
    textLabel->setOpenExternalLinks(false);
    connect(textLabel, &QLabel::linkActivated, &dialog, [](const QString &link) {
        const QUrl url(link, QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            QDesktopServices::openUrl(url);
    });
    textLabel->setText(text);

    QTextDocument measure;
    measure.setDefaultFont(textLabel->font());
    measure.setHtml(table);
    measure.setTextWidth(1);
    textLabel->setMinimumWidth(static_cast<int>(std::ceil(measure.idealWidth())) + 8);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(textLabel, 1);
    auto *column = new QVBoxLayout(&dialog);
    column->addLayout(row);
    column->addWidget(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    dialog.exec();
}
