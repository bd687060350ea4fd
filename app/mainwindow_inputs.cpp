// Soil, water, load and reinforcement inputs: the input panel and its pages.
//
// Until this subsystem is built, the input panel holds the empty step pages and the status line
// with the least summariser (every line kept, nothing passed over).
#include "app/MainWindow.h"

#include "widgets/StatusLine.h"

#include <QStackedWidget>
#include <QVBoxLayout>

QWidget *MainWindow::buildInputPanel() {
    buildStepPages();
    statusLine = new tarvelo::StatusLine;
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setSummariser([](const QString &plain) {
        tarvelo::StatusLineSummary summary;
        summary.lines = plain.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList escaped;
        for (const QString &line : summary.lines)
            escaped << line.toHtmlEscaped();
        summary.html = escaped.join(QStringLiteral("<br>"));
        return summary;
    });
    for (QVBoxLayout *layout : pageLayouts) {
        if (layout)
            layout->addStretch();
    }
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("inputPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stepPages, 1);
    return panel;
}

bool MainWindow::materialDragFilter(QObject *, QEvent *) {
    return false;
}
void MainWindow::onFinishTensionCrack() {}
void MainWindow::onFinishDrawWaterTable() {}
void MainWindow::onDrawWaterTableClicked() {}
void MainWindow::onDrawTensionCrackClicked() {}
void MainWindow::onDrawLiveLoadClicked() {}
void MainWindow::onAddReinforcement() {}
void MainWindow::refreshMaterialsTable() {}
void MainWindow::refreshLoadsTable() {}
void MainWindow::refreshReinforcementsTable() {}
void MainWindow::refreshWaterTableTable() {}
void MainWindow::refreshTensionCrackUi() {}

void MainWindow::onPorePressureModeChanged(int) {}
void MainWindow::onAddMaterial() {}
void MainWindow::onDeleteMaterial() {}
void MainWindow::onMaterialsTableCellChanged(int, int) {}
void MainWindow::onAddPresetMaterial() {}
void MainWindow::onRegionMaterialComboChanged(int) {}
void MainWindow::onAddLoad() {}
void MainWindow::onDeleteLoad() {}
void MainWindow::onLoadsTableCellChanged(int, int) {}
void MainWindow::onAddWaterPoint() {}
void MainWindow::onDeleteWaterPoint() {}
void MainWindow::onWaterTableCellChanged(int, int) {}
