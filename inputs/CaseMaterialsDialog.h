#pragma once
// The question asked while a project file opens whose cases carry material values of their own:
// one choice per difference, the library's (material's) values or the case's (region's) kept as
// a new material.
#include "document/CaseMaterials.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class QWidget;

class CaseMaterialsDialog : public QDialog {
    Q_OBJECT

public:
    CaseMaterialsDialog(const std::vector<tarvelo::MaterialDifference> &rows, QWidget *parent = nullptr);

    // True when every row has a choice.
    bool complete() const;
    // The Apply button is enabled exactly while the dialog is complete.
    void refresh();
    // Every row that offers choice takes it; then the Apply button follows.
    void chooseAll(int choice);
    // One choice per row, in row order.
    std::vector<tarvelo::MaterialChoice> choices() const;

    // Accepts only a complete dialog, whatever path the acceptance comes by.
    void accept() override;

private:
    std::vector<tarvelo::MaterialDifference> rows;
    std::vector<QComboBox *> choiceBoxes; // one per row, owned by the table
    QPushButton *applyButton = nullptr;   // owned by the button box
};

namespace tarvelo {

// What the project opener calls with the file's text before loading it: when the cases' material
// values differ from the library's, the dialog asks (modally, over parent) and the answers are
// applied; see reconcileCaseMaterials for the outcomes.
CaseMaterialsAtOpen reconcileCaseMaterialsAtOpen(const std::string &documentText, QWidget *parent);
// The same on a document already parsed (see reconcileCaseMaterialsInDocument).
CaseMaterialsAtOpen reconcileCaseMaterialsAtOpen(nlohmann::json &document, QWidget *parent);

} // namespace tarvelo
