#pragma once
// New from dimensions: the dialog in which the user types what a drawing that is not to scale says
// in its dimensions (ground runs, soil layers from the top down, surcharges, water levels). After
// every edit it reads its tables into a sketch model, builds the section, lists the assumptions to
// confirm and says what still blocks the import. A model description with a ground surface and
// layers is put through the same dialog without showing it.
#include "engine/sketch_geometry.h"
#include "import/SketchSection.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QTableWidget;
class QTableWidgetItem;

class SketchImportDialog : public QDialog {
    Q_OBJECT

public:
    // One row of the assumption table.
    struct ShownAssumption {
        std::string id;
        std::string text;
        bool needsConfirmation = false;
        bool confirmed = false;
    };

    explicit SketchImportDialog(QWidget *parent);

    void setSourceName(const QString &name);
    // The tables as they stand, read into a model; nothing is range-checked here.
    slope_stability::SketchModel model() const;
    // One sentence per table cell whose text is not a number (an empty cell is not one of them), in
    // table and row order ("Soil layers, row 2, Unit weight (kN/m3): \"1,8\" is not a number here,
    // ..."): such a text is never read as a part of it, nor as an empty cell.
    QStringList unreadableCells() const;
    // "Fill the table": the horizontal dimensions and the crest-to-toe height into ground runs.
    void fillFromDimensions();

    // The last built geometry's assumptions with whether each is confirmed.
    std::vector<ShownAssumption> assumptions() const;
    bool importEnabled() const { return blockingMessage_.isEmpty(); }
    const QString &blockingMessage() const { return blockingMessage_; }
    void refreshAssumptionTable();
    void addAssumption();
    void setConfirmed(const QString &id, bool confirmed);
    // Model, geometry, section, assumption table, preview and blocking message, all made anew.
    void rebuild();

    // A model description whose geometry is a ground surface with layers. Its type belongs to the
    // descriptions' folder, which sits beside this one, so only the members read are named here:
    // title, sourceFile, sketch and assumptions.
    template <typename Description> void fillFromDescription(const Description &description, const QStringList &cases) {
        const std::string &source = description.sourceFile.empty() ? description.title : description.sourceFile;
        fillFromSketch(QString::fromStdString(source), description.sketch, description.assumptions, cases);
    }
    // What fillFromDescription does with the members it reads.
    void fillFromSketch(const QString &sourceName, const slope_stability::SketchModel &sketch,
                        const std::vector<slope_stability::SketchAssumption> &assumptions,
                        const QStringList &caseLines);

    // The section of the last rebuild, or why there is none.
    const tarvelo::SketchSectionResult &sectionResult() const { return result_; }
    const slope_stability::SketchGeometry &geometry() const { return geometry_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The first layer soil value beyond the limits of every soil value, as a sentence; empty when none.
    QString layerSoilProblem() const;
    void onAssumptionItemChanged(QTableWidgetItem *item);
    void onImport();
    void connectInputTable(QTableWidget *table);

    QLineEdit *sourceName_ = nullptr;
    QLineEdit *horizontalDims_ = nullptr;
    QDoubleSpinBox *height_ = nullptr;
    QPushButton *fillButton_ = nullptr;
    QTableWidget *surfaceTable_ = nullptr;
    QTableWidget *layerTable_ = nullptr;
    QTableWidget *surchargeTable_ = nullptr;
    QTableWidget *waterTable_ = nullptr;
    QDoubleSpinBox *datum_ = nullptr;
    QTableWidget *assumptionTable_ = nullptr;
    QPlainTextEdit *preview_ = nullptr;
    QLabel *blocker_ = nullptr;
    QPlainTextEdit *casesBox_ = nullptr;
    bool fromDescription_ = false;
    QPushButton *importButton_ = nullptr;
    // The user's own, those of the last surface fill and those of a description.
    std::vector<slope_stability::SketchAssumption> ownAssumptions_;
    // Keyed by id and exact wording, so that a changed text needs a new tick; never emptied.
    std::map<std::string, bool> confirmations_;
    slope_stability::SketchGeometry geometry_;
    tarvelo::SketchSectionResult result_;
    QString blockingMessage_;
    QString dimensionsProblem_; // why the last "Fill the table" filled nothing
    // Set while the dialog writes into its own tables, whose change signals then start no rebuild.
    bool filling_ = false;
};
