/*
 * Checks the program's start step by step: number locale, style and identity, translation, style
 * sheet, a project named on the command line, the splash wait, the first window and the fitting of
 * a framed window into the screen area. Many tests are tables: a _data function fills the rows and
 * the function of the same name runs once per row. Command line handling is tested twice, first
 * with a lambda that records the path it is given, then with a real MainWindow whose modal boxes a
 * timer answers. The tests share one settings object and one temporary folder, and the locale set
 * before the first test stays in force for the later ones.
 */
#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "app/Startup.h"
#include "canvas/SlopeCanvas.h"

#include "widgets/Branding.h"
#include "widgets/Preferences.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSplashScreen>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

// The smallest file QTranslator accepts: the .qm magic number.
const unsigned char kQmMagic[] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                  0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};

// Returns false when the file can't be opened or takes fewer bytes than given. The result of
// mkpath is not looked at, because a folder that could not be made shows up as a failed open. An
// existing file is replaced, and the destructor closes the file on return, so callers can read it
// at once.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// QtTest runs initTestCase first and then the slots in the order declared here, so state left on
// the application by one test reaches the next.
class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void numberLocale_data();
    void numberLocale();
    void styleAndIdentity();
    void languageCode_data();
    void languageCode();
    void translator_data();
    void translator();
    void styleSheet();
    void commandLine_data();
    void commandLine();
    void commandLineProjectComesOverTheWindow_data();
    void commandLineProjectComesOverTheWindow();
    void splashHold_data();
    void splashHold();
    void mainWindowOpensAndCloses();
    void framedWindowFitsTheArea_data();
    void framedWindowFitsTheArea();

private:
    PrivateSettings settings_;
    // Shared by the tests that need files and deleted with the object. They keep apart by name:
    // "translations", "exe", and project files directly in the folder.
    QTemporaryDir dir_;
};

void TestStartup::initTestCase() {
    QVERIFY(settings_.isValid());
    QVERIFY(dir_.isValid());
    // QLocale() copies the default locale when it is constructed, so this has to run before the
    // numberLocale rows build theirs.
    tarvelo::startup::setNumberLocale();
}

void TestStartup::numberLocale_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "2.5" << true << 2.5;
    QTest::newRow("decimal comma") << "2,5" << false << 0.0;
    // Must fail rather than be read as 1234 or as 1.234: text that could mean either number is
    // refused.
    QTest::newRow("group separator") << "1,234" << false << 0.0;
    QTest::newRow("plain thousands") << "1234.75" << true << 1234.75;
}

void TestStartup::numberLocale() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // A failed conversion returns 0.0, which is also a valid number, so the flag is compared first
    // and the value only when success is expected.
    bool parsed = false;
    const double got = QLocale().toDouble(text, &parsed);
    QCOMPARE(parsed, ok);
    if (ok)
        QCOMPARE(got, value);
    // The way out is checked too: seven digits would show group separators as "1,234,567.25" if
    // the locale still wrote them.
    QCOMPARE(QLocale().toString(1234567.25, 'f', 2), QStringLiteral("1234567.25"));
}

void TestStartup::styleAndIdentity() {
    tarvelo::startup::setStyleAndScheme(*qApp);
    // QSettings() finds its file by the organization and application names, so the comparison at
    // the end depends on this call.
    tarvelo::startup::setIdentity();
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    // Equality with the style's own palette shows that no desktop colours have been mixed into the
    // window background.
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             QApplication::style()->standardPalette().color(QPalette::Window));
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 200); // light scheme
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tarvelo"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tarvelo2026"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("4.0.0-beta9"));
    // The settings store of the program and of QSettings() are one.
    QCOMPARE(QSettings().fileName(), tarvelo::preferencesStore().fileName());
}

void TestStartup::languageCode_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("de") << "de" << true;
    QTest::newRow("de_CH") << "de_CH" << true;
    QTest::newRow("fil") << "fil" << true;
    // A region may be three digits as well as two capital letters.
    QTest::newRow("es_419") << "es_419" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one letter") << "d" << false;
    QTest::newRow("word") << "deutsch" << false;
    QTest::newRow("dash") << "de-CH" << false;
    QTest::newRow("parent folder") << "../de" << false;
    QTest::newRow("slash") << "de/CH" << false;
    QTest::newRow("absolute") << "/tmp/x" << false;
    QTest::newRow("dot") << "de.qm" << false;
    // A regular expression ending in $ also matches before a final newline, so this row fails for
    // a check that does not match the whole string.
    QTest::newRow("trailing newline") << "de\n" << false;
    QTest::newRow("two regions") << "de_CH_x" << false;
}

void TestStartup::languageCode() {
    QFETCH(QString, language);
    QFETCH(bool, accepted);
    QCOMPARE(tarvelo::startup::isLanguageCode(language), accepted);
}

void TestStartup::translator_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("installed");
    QTest::newRow("file present") << "de" << true;
    QTest::newRow("no file") << "fr" << false;
    QTest::newRow("empty") << "" << false;
    // Would reach translations/escaped.qm through "tarvelo_/../escaped" without the code check.
    QTest::newRow("path in the language") << "/../escaped" << false;
}

void TestStartup::translator() {
    QFETCH(QString, language);
    QFETCH(bool, installed);
    const QString folder = dir_.filePath(QStringLiteral("translations"));
    // The size is passed because the array has no terminating zero; without it QByteArray would
    // read on past the end in search of one.
    const QByteArray qm(reinterpret_cast<const char *>(kQmMagic), sizeof kQmMagic);
    QVERIFY(writeFile(folder + QStringLiteral("/tarvelo_de.qm"), qm));
    QVERIFY(writeFile(folder + QStringLiteral("/escaped.qm"), qm));
    // The unchecked path would be tarvelo_/../escaped.qm. A file system that walks each part of a
    // path resolves it only if the folder tarvelo_ exists, and without the folder the last row
    // would pass for the wrong reason.
    QVERIFY(QDir(folder).mkpath(QStringLiteral("tarvelo_")));
    QTranslator probe;
    QVERIFY(probe.load(folder + QStringLiteral("/tarvelo_/../escaped.qm"))); // the trap is real

    // Counting children of the application before and after shows that an installed translator is
    // owned by it and that a refused or failed load leaves no object behind. Only the difference
    // counts, so translators already there do no harm.
    const int before = qApp->findChildren<QTranslator *>().size();
    QTranslator *translator = tarvelo::startup::installTranslator(*qApp, language, folder);
    QCOMPARE(translator != nullptr, installed);
    QCOMPARE(qApp->findChildren<QTranslator *>().size(), before + (installed ? 1 : 0));
    if (translator) {
        // Each row has to start without the translator of the row before.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void TestStartup::styleSheet() {
    const QString exeDir = dir_.filePath(QStringLiteral("exe"));
    // Runs before the file is written: a missing style sheet gives an empty string.
    QCOMPARE(tarvelo::startup::styleSheetBeside(exeDir), QString());
    // @text is the beginning of @textSecondary, so replacing the shorter name first would leave
    // "#1F1F1DSecondary". The two bytes in the comment are one é in UTF-8 and would come back as
    // two characters if read as Latin-1.
    QVERIFY(writeFile(exeDir + QStringLiteral("/style/tarvelo.qss"),
                      QByteArray("QLabel { color: @textSecondary; background: @text; } /* \xc3\xa9 */")));
    QCOMPARE(tarvelo::startup::styleSheetBeside(exeDir),
             QStringLiteral("QLabel { color: #5F5E5A; background: #1F1F1D; } /* \u00e9 */"));
}

void TestStartup::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("opens");     // what the window's open returns
    QTest::addColumn<QString>("error");  // the error text the window gives
    QTest::addColumn<QString>("opened"); // the path handed to the window, empty when none
    QTest::addColumn<QString>("message");
    const QString cwd = QDir::currentPath();
    QTest::newRow("no argument") << QStringList{"tarvelo"} << true << ""
                                 << ""
                                 << "";
    QTest::newRow("empty argument") << QStringList{"tarvelo", ""} << true << ""
                                    << ""
                                    << "";
    // Only the first argument after the program name is opened; the second is passed over.
    QTest::newRow("opened") << QStringList{"tarvelo", "/data/a.tvlp", "/ignored.tvlp"} << true << ""
                            << "/data/a.tvlp"
                            << "";
    // The window would accept the file, yet the path column is empty: the refusal comes from the
    // extension, compared without regard to case, before the window is asked.
    QTest::newRow("old project in capitals")
        << QStringList{"tarvelo", "/data/OLD.SSPROJ"} << true << ""
        << ""
        << "\"/data/OLD.SSPROJ\" is a project saved by an earlier version (.ssproj). Tarvelo opens .tvlp projects: "
           "rename the file to .tvlp (its contents are the same) and open it.";
    // The absolute path goes both to the window and into the message, joined to the current folder
    // read when the rows were built.
    QTest::newRow("relative path made absolute")
        << QStringList{"tarvelo", "sub/b.tvlp"} << false << "broken file" << cwd + "/sub/b.tvlp"
        << "Could not open project:\n" + cwd + "/sub/b.tvlp\n\nbroken file";
    QTest::newRow("no reason given") << QStringList{"tarvelo", "/data/c.tvlp"} << false << ""
                                     << "/data/c.tvlp"
                                     << "Could not open project:\n/data/c.tvlp\n\nunknown error";
}

void TestStartup::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(bool, opens);
    QFETCH(QString, error);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    QStringList calls;
    // Takes the place of the window's open. It writes the error text even when it returns true, so
    // the result must follow the return value and not the text.
    const QString result = tarvelo::startup::openCommandLineProject(args, [&](const QString &path, QString *out) {
        calls << path;
        *out = error;
        return opens;
    });
    QCOMPARE(result, message);
    // Comparing the whole list also catches a second call, or a call where none is expected.
    QCOMPARE(calls, opened.isEmpty() ? QStringList{} : QStringList{opened});
}

void TestStartup::commandLineProjectComesOverTheWindow_data() {
    QTest::addColumn<QString>("fixture"); // from the document tests' data, or a made file when empty
    QTest::addColumn<QString>("name");    // the file's name on the command line
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("notes");
    QTest::newRow("values brought into range, named in notes") << "gamma-w-62.tvlp"
                                                               << "gamma.tvlp" << QStringList() << true;
    // The name has no extension and the content is no project, so the failure has to come from
    // reading the file.
    QTest::newRow("not a project") << ""
                                   << "hostname" << QStringList{"openProjectFailedBox"} << false;
    QTest::newRow("old project") << ""
                                 << "old.ssproj" << QStringList{"openProjectFailedBox"} << false;
    // The question is answered with Cancel below, which counts as not opened, so the failure box
    // follows it. The order of the names matters.
    QTest::newRow("a question before it opens")
        << "two-sections.tvlp"
        << "two.tvlp" << QStringList{"caseSectionsDifferBox", "openProjectFailedBox"} << false;
}

void TestStartup::commandLineProjectComesOverTheWindow() {
    // A project opened from a file manager: the values its notes name, a question it asks, the reason
    // it was not opened come up over the shown window, the window they belong to, never behind it.
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QStringList, boxes);
    QFETCH(bool, notes);
    const QString path = dir_.filePath(name);
    // QFile::copy does not overwrite, so a file left under this name would make it fail.
    QFile::remove(path);
    if (fixture.isEmpty())
        QVERIFY(writeFile(path, QByteArray("vm\n")));
    else
        QVERIFY(QFile::copy(QStringLiteral(TARVELO_TEST_DATA "/document/") + fixture, path));

    MainWindow window;
    struct Box {
        QString name;
        bool windowShown;
        bool over;
    };
    QList<Box> seen;
    QTimer poll;
    // A modal box runs its own event loop inside the call under test, which does not return until
    // the box is closed. The timer fires in that inner loop and closes it. With no box open,
    // activeModalWidget gives null, the cast passes null on and the tick does nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Recorded before the click, while the box is still open and the window is in the state
        // the user would see.
        seen << Box{box->objectName(), window.isVisible(), box->parentWidget() == &window};
        if (QAbstractButton *cancel = box->button(QMessageBox::Cancel))
            cancel->click();
        else
            box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    // The window has not been shown up to here, so its visibility in the boxes and after the call
    // is the work of this call.
    tarvelo::startup::openCommandLineProjectInto(
        window, {QStringLiteral("tarvelo"), path},
        [&window](const QString &file, QString *error) { return window.projectFiles()->openProjectFile(file, error); });
    poll.stop();

    QVERIFY(window.isVisible());
    QStringList names;
    for (const Box &box : seen) {
        names << box.name;
        QVERIFY2(box.windowShown, qPrintable(box.name));
        QVERIFY2(box.over, qPrintable(box.name));
    }
    QCOMPARE(names, boxes);
    // findChild searches the window's children, so finding the notes also proves that they belong
    // to this window.
    QDialog *shownNotes = window.findChild<QDialog *>(QStringLiteral("importNotesWindow"));
    QCOMPARE(shownNotes != nullptr, notes);
    if (shownNotes) {
        QVERIFY(shownNotes->isVisible());
        // The window system activates a window some time after it is shown, so the test waits
        // instead of checking once.
        QVERIFY(QTest::qWaitFor([shownNotes] { return QApplication::activeWindow() == shownNotes; }));
    }
}

void TestStartup::splashHold_data() {
    // No upper bound on the clock: a loaded machine may run the event loop late by any amount. A
    // wait that does not end is what the test command's hang guard is for.
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("clickAfter"); // hide the splash after this many ms; -1 never
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<bool>("visibleAfter"); // the wait ended by its time, not by the click
    // The bound is 390 for a wait of 400, leaving 10 ms for a timer that fires slightly early. The
    // splash is still visible, as holdSplash waits but does not hide it.
    QTest::newRow("waits out the minimum") << 400 << -1 << 390 << true;
    // Ten minutes: only the click can end this wait within the test.
    QTest::newRow("click ends the wait") << 600000 << 100 << 90 << false;
    QTest::newRow("time already spent") << 0 << -1 << 0 << true;
}

void TestStartup::splashHold() {
    QFETCH(int, minimum);
    QFETCH(int, clickAfter);
    QFETCH(int, atLeast);
    QFETCH(bool, visibleAfter);
    const QPixmap picture = tarvelo::splashPixmap(1.0);
    QVERIFY(!picture.isNull());
    QSplashScreen splash(picture);
    splash.show();
    QElapsedTimer clock;
    // Started right after show(), because holdSplash measures the minimum from this clock and not
    // from its own call.
    clock.start();
    if (clickAfter >= 0) {
        QTimer::singleShot(clickAfter, &splash, [&splash] {
            QTest::mouseClick(&splash, Qt::LeftButton); // a click on a splash screen hides it
        });
    }
    // A wait with nothing left of its minimum returns before the event loop runs even once.
    bool eventLoopRan = false;
    // A zero timer fires on the first turn of the event loop, so the flag stays false for a
    // minimum of 0 and turns true for 400. With the splash as context, a timer still pending at
    // the end goes away with it.
    QTimer::singleShot(0, &splash, [&eventLoopRan] { eventLoopRan = true; });
    tarvelo::startup::holdSplash(splash, clock, minimum);
    const qint64 spent = clock.elapsed();
    QVERIFY2(spent >= atLeast, qPrintable(QString::number(spent)));
    QCOMPARE(splash.isVisible(), visibleAfter);
    QCOMPARE(eventLoopRan, minimum > 0);
}

void TestStartup::mainWindowOpensAndCloses() {
    // Stored before the window is built, since the palette is checked without any later call that
    // would apply it.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/soilPalette"), QStringLiteral("DEEP_EARTH"));
    auto *window = new MainWindow;
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarvelo2026 — untitled"));
    QCOMPARE(QLatin1String(window->canvas()->soilPalette().key), QLatin1String("DEEP_EARTH"));
    QVERIFY(qApp->property("tarveloWheelGuard").toBool());
    QVERIFY(!window->isVisible());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QString error;
    // Relies on no project being at this path. A failed open has to give a reason, and must not
    // leave the window in a state that stops close() from returning true.
    QVERIFY(!window->projectFiles()->openProjectFile(QStringLiteral("/data/a.tvlp"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    // Closing only hides the window: it is still read after close(), so it has to be deleted by
    // hand.
    delete window;
}

void TestStartup::framedWindowFitsTheArea_data() {
    // The first and last rectangles leave the frame out; available is the area that window and
    // frame together must fit.
    QTest::addColumn<QRect>("inside");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("fitted");
    // QMargins takes left, top, right, bottom, so this frame adds 2 pixels to the width and 28 to
    // the height.
    const QMargins openbox(1, 23, 1, 5);
    // A laptop's 1366 x 768 less a 24-pixel panel at the bottom.
    const QRect laptop(0, 0, 1366, 744);
    // Width 1366 - 1 - 1 = 1364 and height 744 - 23 - 5 = 716, placed at (1, 23) so that the frame
    // starts at the corner of the area.
    QTest::newRow("first start on a laptop")
        << QRect(0, 0, 1400, 900) << openbox << laptop << QSize(900, 600) << QRect(1, 23, 1364, 716);
    QTest::newRow("inside alone fitted, the frame not")
        << QRect(0, 0, 1366, 744) << openbox << laptop << QSize(900, 600) << QRect(1, 23, 1364, 716);
    // Moved, not shrunk: the lowest top edge is 744 - 5 - 600 = 139, while the right edge with
    // frame, 300 + 1000 + 1 = 1301, already fits.
    QTest::newRow("restored below the bottom")
        << QRect(300, 400, 1000, 600) << openbox << laptop << QSize(900, 600) << QRect(300, 139, 1000, 600);
    QTest::newRow("fits as it is") << QRect(101, 123, 1000, 600) << openbox << laptop << QSize(900, 600)
                                   << QRect(101, 123, 1000, 600);
    // The offsets are added to the area's own corner, 1920 + 1 and 30 + 23; the size is small
    // enough to stay.
    QTest::newRow("area not at the origin") << QRect(-50, 0, 800, 600) << openbox << QRect(1920, 30, 1920, 1050)
                                            << QSize(600, 400) << QRect(1921, 53, 800, 600);
    QTest::newRow("no frame known yet") << QRect(0, 0, 1400, 900) << QMargins() << laptop << QSize(900, 600)
                                        << QRect(0, 0, 1366, 744);
    // Only 716 pixels are free, but the height stops at the minimum of 800. The top stays at 23
    // and the bottom runs over: 23 + 800 + 5 = 828 against 744.
    QTest::newRow("minimum taller than the area: the title bar stays")
        << QRect(0, 0, 1000, 900) << openbox << laptop << QSize(900, 800) << QRect(1, 23, 1000, 800);
}

void TestStartup::framedWindowFitsTheArea() {
    QFETCH(QRect, inside);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QSize, minimum);
    QFETCH(QRect, fitted);
    const QRect got = tarvelo::startup::fitFramedWindow(inside, frame, available, minimum);
    QCOMPARE(got, fitted);
    const QRect outer = got.marginsAdded(frame);
    // Containment can be asked for only where the minimum height plus frame fits: 600 + 28 = 628
    // passes, 800 + 28 = 828 does not. Width needs no such test, as the minimum width fits in each
    // row.
    if (minimum.height() + frame.top() + frame.bottom() <= available.height())
        QVERIFY(available.contains(outer));
}

// Makes the QApplication before the test object, which the widgets need. The .moc include after it
// supplies the meta-object code, because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
