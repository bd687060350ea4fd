#include "app/Startup.h"

#include "document/FileNames.h"
#include "widgets/Branding.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSplashScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

namespace tarvelo::startup {

void setNumberLocale() {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(locale);
}

void setStyleAndScheme(QApplication &app) {
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
#else
    // Before Qt 6.8 the scheme cannot be chosen; Fusion's standard palette is its light one.
    app.setPalette(app.style()->standardPalette());
#endif
}

void setIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelo2026"));
    QCoreApplication::setApplicationVersion(tarvelo::version());
}

bool isLanguageCode(const QString &language) {
    // Anchored on the whole text: "$" alone would accept a trailing line break.
    static const QRegularExpression code(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z]{2,3}(_([A-Za-z]{2}|[0-9]{3}))?")));
    return code.match(language).hasMatch();
}

QTranslator *installTranslator(QApplication &app, const QString &language, const QString &folder) {
    if (language.isEmpty() || !isLanguageCode(language))
        return nullptr;
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("tarvelo_") + language, folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

QString styleSheetBeside(const QString &executableDir) {
    QFile file(executableDir + QStringLiteral("/style/tarvelo.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return theme::applyTokens(QString::fromUtf8(file.readAll()));
}

QString openCommandLineProject(const QStringList &args,
                               const std::function<bool(const QString &path, QString *error)> &open) {
    if (args.size() < 2 || args.at(1).isEmpty())
        return {};
    const QString path = QFileInfo(args.at(1)).absoluteFilePath();
    if (path.endsWith(kOldProjectExtension, Qt::CaseInsensitive)) {
        return QStringLiteral("\"") + path + QStringLiteral("\"") +
               QCoreApplication::translate(
                   "Startup", " is a project saved by an earlier version (.ssproj). Tarvelo opens .tvlp projects: "
                              "rename the file to .tvlp (its contents are the same) and open it.");
    }
    QString error;
    if (open(path, &error))
        return {};
    return QCoreApplication::translate("Startup", "Could not open project:\n%1\n\n%2")
        .arg(path, error.isEmpty() ? QCoreApplication::translate("Startup", "unknown error") : error);
}

void openCommandLineProjectInto(QWidget &window, const QStringList &args,
                                const std::function<bool(const QString &path, QString *error)> &open) {
    if (!window.isVisible())
        window.show();
    const QString pendingError = openCommandLineProject(args, open);
    if (pendingError.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("Startup", "Open Project Failed"), pendingError,
                    QMessageBox::Ok, &window);
    box.setObjectName(QStringLiteral("openProjectFailedBox"));
    box.setTextFormat(Qt::PlainText); // it names the file
    box.exec();
}

void holdSplash(QSplashScreen &splash, const QElapsedTimer &clock, int minimumMs) {
    const qint64 remaining = minimumMs - clock.elapsed();
    if (remaining <= 0 || !splash.isVisible())
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(remaining), &loop, &QEventLoop::quit);
    // A click on a splash screen hides it; the window should then come at once.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!splash.isVisible())
            loop.quit();
    });
    poll.start(30);
    loop.exec();
}

QRect fitFramedWindow(const QRect &inside, const QMargins &frame, const QRect &available, const QSize &minimum) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const QSize size = inside.size().boundedTo(room).expandedTo(minimum);
    QRect outer(inside.topLeft() - QPoint(frame.left(), frame.top()),
                QSize(size.width() + frame.left() + frame.right(), size.height() + frame.top() + frame.bottom()));
    // Right and bottom edges first, then left and top: a window larger than the area keeps its
    // title bar, by which it is moved, on screen.
    if (outer.right() > available.right())
        outer.moveRight(available.right());
    if (outer.bottom() > available.bottom())
        outer.moveBottom(available.bottom());
    if (outer.left() < available.left())
        outer.moveLeft(available.left());
    if (outer.top() < available.top())
        outer.moveTop(available.top());
    return QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size);
}

namespace {

// Asks a shown window for its frame until the window manager has given it one, then fits it once.
// Asked on a timer: a window that the manager frames where it stands gets no move or resize event.
class FrameWatcher : public QObject {
public:
    FrameWatcher(QWidget &window, std::function<void()> fit) : QObject(&window), window_(window), fit_(std::move(fit)) {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, &FrameWatcher::look);
        timer_.start();
    }

private:
    void look() {
        const QWindow *handle = window_.windowHandle();
        const bool framed = handle && !handle->frameMargins().isNull();
        // Without a window manager no frame ever comes: after a while there is nothing to wait for.
        if (!framed && ++looks_ < 50)
            return;
        timer_.stop();
        if (framed)
            fit_();
        deleteLater();
    }

    QWidget &window_;
    std::function<void()> fit_;
    QTimer timer_;
    int looks_ = 0;
};

} // namespace

void fitWhenFramed(QWidget &window, const std::function<void()> &fit) {
    new FrameWatcher(window, fit);
}

} // namespace tarvelo::startup
