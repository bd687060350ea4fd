/*
 * Asks, in a table of one row per material difference, whether to take the library's (or
 * material's) values or to keep the row's own as a new material. The constructor makes one combo
 * box per row and stores them in choiceBoxes in row order; the answer lives solely in the current
 * entry's data. The Apply button, the bulk buttons and the final list are all worked out from
 * those boxes. The two functions at the end pass a callback to the reconciling code; the dialog is
 * built and run when that callback is called, and anything but acceptance comes back as no answer.
 */
#include "inputs/CaseMaterialsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using tarvelo::MaterialChoice;
using tarvelo::MaterialDifference;

namespace {

// The combo entries' data.
constexpr int kNotChosen = -1;
// Must match the place of the Difference title in the header labels, counted from 0: the stretched
// column and the cell that holds the text both go by it.
constexpr int kDifferenceColumn = 2;

// A row without region indices speaks for a whole case, one with indices for regions. This test
// picks the intro paragraphs, the arrow text and the wording of the first choice.
bool isCaseRow(const MaterialDifference &row) {
    return row.regionIndices.empty();
}

} // namespace

// Inside the body, rows is the parameter, which hides the member copy of the same name.
CaseMaterialsDialog::CaseMaterialsDialog(const std::vector<MaterialDifference> &rows, QWidget *parent)
    : QDialog(parent), rows(rows) {
    setWindowTitle(tr("Materials that differ between cases"));
    setObjectName(QStringLiteral("caseMaterialsDialog"));
    auto *layout = new QVBoxLayout(this);

    // With an empty list any_of gives false and all_of true, so neither flag is set and just the
    // Cancel paragraph shows. A mixed list sets both flags and shows both explanations.
    const bool anyCaseRow = std::any_of(rows.begin(), rows.end(), isCaseRow);
    const bool anyRegionRow = !std::all_of(rows.begin(), rows.end(), isCaseRow);
    QStringList paragraphs;
    if (anyCaseRow)
        paragraphs << tr("This file gives some cases material values of their own. They come from a file written by "
                         "another program (for example Brenmark): Tarvelo uses ONE set of materials for the whole "
                         "project, and opening such a case would replace its values with the library's. Choose for "
                         "each: the library's values, or the case's kept as a new material that only that case's "
                         "regions use.");
    if (anyRegionRow)
        paragraphs << tr("A REGION row is a region whose own unit weight, c or phi differ from the material it uses. "
                         "The region's values are the ones the analysis has been using; the material's are the ones "
                         "the Materials table shows. Choose: the material's values, or the region's kept as a new "
                         "material.");
    paragraphs << tr("Cancel leaves this file unopened.");
    auto *intro = new QLabel(paragraphs.join(QStringLiteral("\n\n")), this);
    intro->setObjectName(QStringLiteral("caseMaterialsIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *table = new QTableWidget(int(rows.size()), 4, this);
    table->setObjectName(QStringLiteral("caseMaterialsTable"));
    table->setHorizontalHeaderLabels({tr("Case"), tr("Material"), tr("Difference"), tr("Use")});
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(kDifferenceColumn, QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideNone);

    const auto readOnlyItem = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return item;
    };
    // Table row r, rows[k] and choiceBoxes[k] stay in step because each pass adds exactly one box.
    // Skipping a row here would shift the answers that choices() returns.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const MaterialDifference &row = rows[k];
        const int r = int(k);
        table->setItem(r, 0, readOnlyItem(row.caseName));

        QString material = row.materialName;
        if (!isCaseRow(row)) {
            QStringList ids;
            for (int id : row.regionIds)
                ids << QString::number(id);
            // The two-argument arg fills both places in one pass, so a material name that itself
            // contains %2 is left as it is. Material Clay with regions 3 and 7 reads "Clay (region
            // 3, 7)".
            material = tr("%1 (region %2)").arg(row.materialName, ids.join(QStringLiteral(", ")));
        }
        table->setItem(r, 1, readOnlyItem(material));

        // The details stand alone for a material found only in the case, since there is no library
        // side to compare with; the other two kinds get a heading that says which side of the
        // arrow is which.
        QString difference = row.details;
        if (!isCaseRow(row))
            difference = tr("region (what the analysis uses now) -> material:\n") + row.details;
        else if (!row.onlyInCase)
            difference = tr("library -> this case:\n") + row.details;
        QTableWidgetItem *differenceItem = readOnlyItem(difference);
        differenceItem->setToolTip(difference);
        table->setItem(r, kDifferenceColumn, differenceItem);

        auto *choice = new QComboBox(table);
        choice->setObjectName(QStringLiteral("caseMaterialsChoice"));
        // The width hint comes from the 24 characters set below and not from the longest entry, so
        // a long material name does not widen the column.
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(24);
        const QString keep = tr("Keep as a new material: ") + tarvelo::newMaterialName(row);
        // A material found only in the case has a single entry and counts as answered from the
        // start. Other rows start on "(choose)", which keeps Apply disabled until the user
        // decides.
        if (row.onlyInCase) {
            choice->addItem(keep, int(MaterialChoice::KeepAsNewMaterial));
        } else {
            choice->addItem(tr("(choose)"), kNotChosen);
            choice->addItem(isCaseRow(row) ? tr("Use the library's") : tr("Use the material's"),
                            int(MaterialChoice::UseLibraryValues));
            choice->addItem(keep, int(MaterialChoice::KeepAsNewMaterial));
        }
        choice->setCurrentIndex(0);
        // Connected after the box is filled and set: those steps can emit the signal, and
        // refresh() would then use applyButton while it is still null.
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
        table->setCellWidget(r, 3, choice);
        choiceBoxes.push_back(choice);
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setSectionResizeMode(kDifferenceColumn, QHeaderView::Stretch);
    layout->addWidget(table, 1);

    auto *allRow = new QHBoxLayout;
    auto *allLibrary = new QPushButton(tr("Use the library's / material's for all"), this);
    allLibrary->setObjectName(QStringLiteral("caseMaterialsAllLibrary"));
    connect(allLibrary, &QPushButton::clicked, this, [this] { chooseAll(int(MaterialChoice::UseLibraryValues)); });
    auto *allNew = new QPushButton(tr("Keep all as new materials"), this);
    allNew->setObjectName(QStringLiteral("caseMaterialsAllNew"));
    connect(allNew, &QPushButton::clicked, this, [this] { chooseAll(int(MaterialChoice::KeepAsNewMaterial)); });
    allRow->addWidget(allLibrary);
    allRow->addWidget(allNew);
    allRow->addStretch();
    layout->addLayout(allRow);

    auto *buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("caseMaterialsButtons"));
    applyButton = buttons->addButton(tr("Apply and open"), QDialogButtonBox::AcceptRole);
    applyButton->setObjectName(QStringLiteral("caseMaterialsApply"));
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CaseMaterialsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CaseMaterialsDialog::reject);
    layout->addWidget(buttons);

    resize(820, 420);
    // Sets the first state of Apply: enabled at once if no row starts on "(choose)".
    refresh();
}

// True for an empty list too. It relies on no MaterialChoice value being equal to kNotChosen.
bool CaseMaterialsDialog::complete() const {
    return std::none_of(choiceBoxes.begin(), choiceBoxes.end(),
                        [](const QComboBox *box) { return box->currentData().toInt() == kNotChosen; });
}

void CaseMaterialsDialog::refresh() {
    applyButton->setEnabled(complete());
}

// findData gives -1 for a box without that entry, so "use the library's" leaves a row that can
// only be kept as it is.
void CaseMaterialsDialog::chooseAll(int choice) {
    for (QComboBox *box : choiceBoxes) {
        const int index = box->findData(choice);
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    refresh();
}

// A box still on "(choose)" would come out as UseLibraryValues, so the result is meaningful only
// for a complete dialog; accept() sees to that before askingOver reads it.
std::vector<MaterialChoice> CaseMaterialsDialog::choices() const {
    std::vector<MaterialChoice> chosen;
    for (const QComboBox *box : choiceBoxes)
        chosen.push_back(box->currentData().toInt() == int(MaterialChoice::KeepAsNewMaterial)
                             ? MaterialChoice::KeepAsNewMaterial
                             : MaterialChoice::UseLibraryValues);
    return chosen;
}

// An incomplete dialog ignores the call and stays open.
void CaseMaterialsDialog::accept() {
    if (complete())
        QDialog::accept();
}

namespace tarvelo {

namespace {

// The callback holds the bare parent pointer, so parent must outlive it. The answers are read
// before the local dialog goes out of scope.
MaterialChooser askingOver(QWidget *parent) {
    return [parent](const std::vector<MaterialDifference> &rows) -> std::optional<std::vector<MaterialChoice>> {
        CaseMaterialsDialog dialog(rows, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.choices();
    };
}

} // namespace

CaseMaterialsAtOpen reconcileCaseMaterialsAtOpen(const std::string &documentText, QWidget *parent) {
    return reconcileCaseMaterials(documentText, askingOver(parent));
}

CaseMaterialsAtOpen reconcileCaseMaterialsAtOpen(nlohmann::json &document, QWidget *parent) {
    return reconcileCaseMaterialsInDocument(document, askingOver(parent));
}

} // namespace tarvelo
