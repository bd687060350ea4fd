#include "app/MainWindow.h"

#include "widgets/DialogFit.h"
#include "widgets/Preferences.h"
#include "widgets/WheelGuard.h"

#include <QApplication>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tarvelo2026 — untitled"));
    tarvelo::applySoilPalettePreference();
    tarvelo::installDialogFitter();
    tarvelo::installWheelGuard(qApp);
    resize(1280, 800);
}

MainWindow::~MainWindow() = default;

// The project document is not part of this window yet; until it is, a project named on the
// command line is refused with a reason rather than silently ignored.
bool MainWindow::openProjectFile(const QString &, QString *error) {
    if (error)
        *error = tr("This build of the window cannot open projects yet.");
    return false;
}
