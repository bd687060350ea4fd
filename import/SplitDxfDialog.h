#pragma once
// Split region by DXF line: the dialog in which one drawing layer of a DXF file is chosen as the
// split line, with every layer's verdict, a preview of the chosen line and where it is to go.
// It changes nothing in the project; the window reads the choice after "Place on the section".
#include "import/DxfSplitLine.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tarvelo {

// The chosen layer's line, fitted into the widget with a margin, y upwards; one point ringed.
class DxfLinePreview : public QWidget {
    Q_OBJECT

public:
    explicit DxfLinePreview(QWidget *parent = nullptr);

    std::vector<std::pair<double, double>> line;
    int markedIndex = -1;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class SplitDxfDialog : public QDialog {
    Q_OBJECT

public:
    // fileNameSource, when set, answers "Open file..." in place of the file dialog.
    SplitDxfDialog(QWidget *parent, std::function<QString()> fileNameSource);

    // Reads the file's layers into the table; true when it was read and holds a layer.
    bool loadFile(const QString &path);
    void openFile();
    void refresh();

    // The selected layer when it is usable, else null.
    const DxfSplitLayer *chosen() const;
    // 0 at the file's own coordinates, 1 clicked on the section, 2 at the typed X, Y.
    int placement() const;
    int referenceIndex() const;
    std::pair<double, double> target() const;
    void chooseLayer(const QString &name);
    QString fileName() const;

    const std::vector<DxfSplitLayer> &layers() const { return layers_; }

private:
    void onSelectionChanged();
    void onReferenceChanged(int index);
    // The selected row, or -1.
    int selectedRow() const;

    std::vector<DxfSplitLayer> layers_;
    QString filePath_;
    std::function<QString()> fileNameSource_;

    QLineEdit *fileEdit_ = nullptr;
    QTableWidget *table_ = nullptr;
    DxfLinePreview *preview_ = nullptr;
    QRadioButton *placeFile_ = nullptr;
    QRadioButton *placePoint_ = nullptr;
    QComboBox *reference_ = nullptr;
    QRadioButton *placeClick_ = nullptr;
    QRadioButton *placeTyped_ = nullptr;
    QDoubleSpinBox *placeX_ = nullptr;
    QDoubleSpinBox *placeY_ = nullptr;
    QLabel *why_ = nullptr;
    QPushButton *placeButton_ = nullptr;
};

} // namespace tarvelo
