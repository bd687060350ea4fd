#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QApplication;
class QSplashScreen;
class QElapsedTimer;
class QTranslator;
class QWidget;

// The steps of start-up that do not need the main window, kept apart from main() so that they
// can be run and checked on their own.
namespace tarvelo::startup {

// Default locale: C, without group separators when formatting, rejecting them when parsing.
void setNumberLocale();

// "Fusion" when the style factory has it, in its light colour scheme whatever the system's.
void setStyleAndScheme(QApplication &app);

// Organisation, application name and version that scope the settings store.
void setIdentity();

// True for a language code such as "de" or "de_CH". The code becomes part of a file name, so
// anything else (paths, dots, separators) is refused.
bool isLanguageCode(const QString &language);

// Loads "tarvelo_<language>" from folder into a translator owned by app and installs it; returns
// it, or null (and owns nothing) when the language is empty, not a code, or has no loadable file.
QTranslator *installTranslator(QApplication &app, const QString &language, const QString &folder);

// The style sheet file "<executableDir>/style/tarvelo.qss" with its theme tokens replaced;
// empty when the file cannot be read.
QString styleSheetBeside(const QString &executableDir);

// Opens the project named by the first argument (args[1]) with open; returns the text that the
// "Open Project Failed" box shows, or empty when there is nothing to report. An ".ssproj" file is
// not opened but explained.
QString openCommandLineProject(const QStringList &args,
                               const std::function<bool(const QString &path, QString *error)> &open);

// Shows window, then opens the project named by the first argument into it with open and, when it
// was not opened, says why in the "Open Project Failed" box over it. The window comes first: the
// questions, notes and refusals of the opening come up over it, never behind it or under the splash.
void openCommandLineProjectInto(QWidget &window, const QStringList &args,
                                const std::function<bool(const QString &path, QString *error)> &open);

// Keeps the splash up until minimumMs have passed on clock, or until it is clicked away.
void holdSplash(QSplashScreen &splash, const QElapsedTimer &clock, int minimumMs);

// The geometry of a window's inside (inside, without its frame) that puts the whole window, its
// frame of the given margins included, within the available area: shrunk when too large (never
// below minimum), then moved in, keeping the title bar on screen when even the minimum is taller.
QRect fitFramedWindow(const QRect &inside, const QMargins &frame, const QRect &available, const QSize &minimum);

// Calls fit once, as soon as the window manager has given the shown window its frame: before that
// the frame's size is not known, and a window sized to the screen ends with its bottom, the status
// bar, below it.
void fitWhenFramed(QWidget &window, const std::function<void()> &fit);

} // namespace tarvelo::startup
