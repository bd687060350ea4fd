// GeoStudio's reinforced example through the window, as a user meets it: File > Import > GeoStudio,
// then F5. The anchored cases' own searches keep the anchors on every surface they try, find the
// lowest factor of safety among GeoStudio's own trial slips, and the run says which anchor drives the
// mass on the surface it reports. The file lives outside the project
// (TARVELO_REAL_GSZ_DIR, else the shared data folder beside the source tree); the test skips
// without it.
#include "WindowTestCase.h"

#include "../gsz/RealTrialSlips.h"

#include "document/ProjectDocument.h"
#include "gsz/GszArchive.h"
#include "import/ImportNotesWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

QString examplePath() {
    const QByteArray env = qgetenv("TARVELO_REAL_GSZ_DIR");
    const QString folder =
        env.isEmpty() ? QStringLiteral(TARVELO_TEST_DATA "/../../../shared/data/gsz") : QString::fromLocal8Bit(env);
    return QDir(folder).filePath(QStringLiteral("Reinforcement with Anchors.gsz"));
}

// GeoStudio's converged Spencer F.S. of a slip: the last row's F.S. by moment in its lambdafos_N.csv.
double storedSpencer(const QString &path, const std::string &member) {
    std::istringstream in(tarvelo::gszReadArchiveMember(path.toStdString(), member));
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    std::istringstream row(last);
    std::string cell;
    for (int column = 0; column <= 3; ++column)
        std::getline(row, cell, ',');
    return std::stod(cell);
}

} // namespace

class TestAnchoredExample : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void searchKeepsTheAnchorsAndNamesTheOneThatDrives();
};

void TestAnchoredExample::searchKeepsTheAnchorsAndNamesTheOneThatDrives() {
    const QString path = examplePath();
    if (!QFileInfo::exists(path))
        QSKIP("the reinforced example is not in the shared data folder");

    // File > Import > GeoStudio, the file chosen in its dialog.
    QAction *import = window_->findChild<QAction *>(QStringLiteral("importGszAction"));
    QVERIFY(import);
    QTimer::singleShot(0, [path] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(files);
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
    });
    import->trigger();
    const tarvelo::ProjectDocument *document = window_->document();
    QCOMPARE(document->cases().size(), std::size_t(3));

    // Every imported case is ticked: F5 searches them all. The import's notes come up over the
    // window once it is shown; the user reads them and closes them, back to the window.
    QVERIFY(showForKeys());
    QTRY_VERIFY(qobject_cast<tarvelo::ImportNotesWindow *>(QApplication::activeWindow()));
    QTest::mouseClick(QApplication::activeWindow()->findChild<QPushButton *>(QStringLiteral("importNotesClose")),
                      Qt::LeftButton);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_F5);

    struct Anchored {
        QString name;
        const char *stored; // GeoStudio's critical slip of the analysis
    };
    const Anchored anchored[] = {{QStringLiteral("1 - Distributed load"), "1 - Distributed load/001/lambdafos_82.csv"},
                                 {QStringLiteral("4 - With shear"), "4 - With shear/001/lambdafos_82.csv"}};
    for (const Anchored &a : anchored) {
        const auto found = std::find_if(document->cases().begin(), document->cases().end(),
                                        [&a](const tarvelo::AnalysisCase &c) { return c.name == a.name; });
        QVERIFY(found != document->cases().end());
        QVERIFY2(found->criticalFs, qPrintable(a.name + ": no F.S.\n" + found->fullLog));
        const double fs = *found->criticalFs;
        const double stored = storedSpencer(path, a.stored);
        const QString what = QStringLiteral("%1: F.S. %2 (%3), GeoStudio %4\n%5")
                                 .arg(a.name)
                                 .arg(fs, 0, 'f', 4)
                                 .arg(found->criticalFsMethod)
                                 .arg(stored, 0, 'f', 4)
                                 .arg(found->fullLog);
        // Anchors dropped wherever a surface crosses them near a right angle let the search report
        // 0.714 and 0.252 here.
        QVERIFY2(fs >= 0.85 * stored, qPrintable(what));

        // GeoStudio's critical value is the lowest of the slips its Spencer solved; nearer the wall its
        // Spencer found no root, and neither does Spencer here, while Morgenstern-Price, Bishop and the
        // Ordinary method all put those slips about 10 % lower. The search reports one of them: within
        // 5 % of the lowest Morgenstern-Price F.S. of GeoStudio's own trial slips, and below its value.
        double lowest = 1e9;
        for (const auto &slip : gsz_test::geoStudioTrialSlips(path.toStdString(), a.name.toStdString())) {
            const auto mp = slip.solved.find(slope_stability::Method::morgenstern_price);
            if (mp != slip.solved.end())
                lowest = std::min(lowest, mp->second);
        }
        const QString lowestText =
            QStringLiteral("lowest Morgenstern-Price of GeoStudio's slips %1; ").arg(lowest, 0, 'f', 4);
        QVERIFY2(std::abs(fs - lowest) <= 0.05 * lowest, qPrintable(lowestText + what));
        QVERIFY2(fs < stored, qPrintable(lowestText + what));

        // On that sliver the upper anchor's line passes on the driving side of the circle's centre.
        const QString note = QStringLiteral(
            "anchor 1 pulls along the sliding on the critical surface: its force adds to the driving side.");
        QVERIFY2(found->fullLog.contains(note), qPrintable(what));
        QVERIFY2(found->warnings.contains(note), qPrintable(found->warnings.join('\n')));
        QVERIFY2(!found->fullLog.contains(QStringLiteral("anchor 2 pulls")), qPrintable(what));
    }
}

QTEST_MAIN(TestAnchoredExample)
#include "moc_WindowTestCase.cpp"
#include "tst_anchoredexample.moc"
