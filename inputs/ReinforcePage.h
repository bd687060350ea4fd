#pragma once
// The Reinforce step page: the open case's reinforcement elements (anchors and nails, sheets,
// piles) as a table with the buttons that add, edit, clone and delete them. An element is edited
// in the element dialog and its ends are picked on the section by the section editor; the page's
// edits go into the document and are recorded through its services.
#include "inputs/ReinforcePageServices.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace tarvelo {

class CoordinateTables;
class ProjectDocument;
class ReinforcementDialog;

class ReinforcePage : public QWidget {
    Q_OBJECT

public:
    // Runs the element dialog and returns its result code.
    using DialogRunner = std::function<int(ReinforcementDialog &)>;

    // Builds the page's widgets and registers the table as a coordinate table (rows of x1, y1, x2, y2).
    ReinforcePage(ProjectDocument &document, ReinforcePageServices &services, CoordinateTables &coordinateTables,
                  QWidget *parent = nullptr);
    ~ReinforcePage() override;

    QTableWidget *reinforcementsTable() const { return reinforcementsTable_; }
    QPushButton *cloneReinforcementButton() const { return cloneReinforcementButton_; }
    QPushButton *cancelReinforcementButton() const { return cancelReinforcementButton_; }
    // The picked rows that name an element, ascending.
    std::vector<int> selectedRows() const;
    // The dialog runs modally unless something else answers it (a test does, in place).
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }

    // The table from the document, without recording anything.
    void refreshReinforcementsTable();
    // Room for five rows however few there are, growing to ten before the table scrolls.
    void fitReinforcementsTableHeight();
    // While an element's ends are picked on the section, "Cancel drawing" shows.
    void showReinforcementDrawing(bool drawing);

public Q_SLOTS:
    void onAddReinforcement();
    // Edits element row; with it among several picked rows, gives them all the dialog's values
    // while each keeps its own ends.
    void editReinforcementAt(int row);
    void onCloneReinforcement();
    // Deletes every picked row in one step.
    void onDeleteReinforcement();
    // A length typed into the "L (m)" column: the first end stays, the second moves along the element.
    void onReinforcementLengthEdited(int row, const QString &text);

private:
    void buildReinforcePage();
    void registerTable(CoordinateTables &coordinateTables);
    // The picked rows in the order they were picked, out-of-list rows left out.
    std::vector<int> selectedRowsInOrder() const;

    ProjectDocument &document_;
    ReinforcePageServices &services_;
    DialogRunner dialogRunner_;

    QTableWidget *reinforcementsTable_ = nullptr;
    QPushButton *cloneReinforcementButton_ = nullptr;
    QPushButton *cancelReinforcementButton_ = nullptr;
    bool tableRefreshGuard_ = false;
};

} // namespace tarvelo
