#pragma once
// Drawing layers and soils: after a DXF import has named regions after the drawing layer of the
// line they sit on, the user says once per layer which soil it stands for. The answers are
// remembered by layer name in the user's settings for the next drawing.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <map>

class QComboBox;

namespace tarvelo {

class ProjectDocument;
struct Material;

// The settings group of the remembered answers (one key per layer: the material's name) and the
// flag of the one-time copy from the older settings scope.
inline const QString kDxfLayerGroup = QStringLiteral("dxfLayerMaterials");
inline const QString kDxfLayerMovedFlag = QStringLiteral("dxfLayerMaterialsMoved");

// The combo items' data besides material ids.
inline constexpr int kDxfChooseLater = -1;
inline constexpr int kDxfCreateSoil = -2;

// One row per layer: "(choose later)", "Create soil "<layer>"", then the library by name.
class DxfLayerSoilsDialog : public QDialog {
    Q_OBJECT

public:
    // layers sorted, remembered: layer name to the remembered text (absent: nothing remembered).
    DxfLayerSoilsDialog(const QStringList &layers, const std::vector<Material> &materials,
                        const std::map<QString, QString> &remembered, QWidget *parent);

    const QStringList &layers() const { return layers_; }
    QComboBox *combo(const QString &layer) const;
    // The current item's data of the layer's combo (kDxfChooseLater when there is no such layer).
    int choice(const QString &layer) const;

private:
    QStringList layers_;
    std::map<QString, QComboBox *> combos_;
};

// The step of the import: the one-time copy of older answers, the dialog, and on OK the created
// soils, the regions' soils, the remembered answers and the undo step "Import DXF: soils from
// drawing layers". regionLayers: region index to layer name. Notes are appended to notes.
// Returns false when the dialog was cancelled (nothing changed, nothing remembered).
bool assignDxfLayerSoils(ProjectDocument &document, const std::map<int, QString> &regionLayers, QStringList &notes,
                         QWidget *parent);

} // namespace tarvelo
