#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;
class QSplashScreen;
class QElapsedTimer;
class QTranslator;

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

// Keeps the splash up until minimumMs have passed on clock, or until it is clicked away.
void holdSplash(QSplashScreen &splash, const QElapsedTimer &clock, int minimumMs);

} // namespace tarvelo::startup
