#pragma once
// A window benchmark's settings and files: the window reads and writes settings, so a benchmark of it
// keeps them in a folder of its own, away from the user's. Made before the QApplication.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

namespace bench_window {

class PrivateHome {
public:
    PrivateHome() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }

private:
    QTemporaryDir home_;
};

} // namespace bench_window
