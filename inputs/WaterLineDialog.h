#pragma once
// The dialog of the "Generate water line..." command: three river levels, the kind of line and
// the depth of a rapid-drawdown line under the slope face, with the reason in red when no line
// can be made. Every change regenerates the line and reports it as a preview.
#include "document/ProjectSettings.h"
#include "inputs/GeneratedWaterLine.h"

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

class WaterLineDialog : public QDialog {
    Q_OBJECT

public:
    WaterLineDialog(const tarvelo::WaterLineSection &section, const tarvelo::WaterLevels &levels,
                    QWidget *parent = nullptr);
    ~WaterLineDialog() override;

    tarvelo::WaterLineKind kind() const;
    tarvelo::WaterLevels levels() const;

    // Regenerates the line from the fields; does nothing until the dialog is built.
    void refresh();
    // Grows or shrinks the dialog's height to its message, while it is shown.
    void fitToMessage();

    std::vector<std::pair<double, double>> preview; // the last line made; empty after a failure
    QString errorText;                              // why the last line could not be made

Q_SIGNALS:
    void previewChanged(const std::vector<std::pair<double, double>> &line);

private:
    tarvelo::WaterLineSection section_;
    QDoubleSpinBox *hwl_ = nullptr;
    QDoubleSpinBox *nwl_ = nullptr;
    QDoubleSpinBox *lwl_ = nullptr;
    QButtonGroup *kinds_ = nullptr;
    QDoubleSpinBox *depth_ = nullptr;
    QLabel *why_ = nullptr;
    QPushButton *generate_ = nullptr;
};
