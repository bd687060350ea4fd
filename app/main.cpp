#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "app/Startup.h"

#include "widgets/Branding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>

#include <memory>

int qMain(int argc, char **argv) {
    QApplication app(argc, argv);
    tarvelo::initResources();
    tarvelo::startup::setNumberLocale();
    tarvelo::startup::setStyleAndScheme(app);
    tarvelo::startup::setIdentity();

    const QString exeDir = QCoreApplication::applicationDirPath();
    tarvelo::startup::installTranslator(app, QSettings().value(QStringLiteral("ui/language")).toString(),
                                        exeDir + QStringLiteral("/translations"));

    QApplication::setWindowIcon(tarvelo::appIcon());

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap splashPicture = tarvelo::splashPixmap(screen ? screen->devicePixelRatio() : 1.0);
    std::unique_ptr<QSplashScreen> splash;
    QElapsedTimer splashClock;
    if (!splashPicture.isNull()) {
        splash = std::make_unique<QSplashScreen>(splashPicture);
        splash->show();
        QCoreApplication::processEvents();
        splashClock.start();
    }

    const QString sheet = tarvelo::startup::styleSheetBeside(exeDir);
    if (!sheet.isEmpty())
        app.setStyleSheet(sheet);

    MainWindow window;
    if (splash)
        tarvelo::startup::holdSplash(*splash, splashClock, 1000);

    window.show();
    tarvelo::startup::fitWhenFramed(window, [&window] { window.fitToScreen(); });
    if (splash)
        splash->finish(&window);

    // Opened into the shown window, the splash gone: a question the opening asks, the notes of
    // values it changed, or the reason it failed would otherwise come up under the splash or
    // behind the window, and the user would see only the status line.
    tarvelo::startup::openCommandLineProjectInto(
        window, QCoreApplication::arguments(),
        [&window](const QString &path, QString *error) { return window.projectFiles()->openProjectFile(path, error); });

    return app.exec();
}

int main(int argc, char **argv) {
    return qMain(argc, argv);
}
