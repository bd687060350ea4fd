// GeoStudio files that GeoStudio itself wrote, read where they lie (TARVELO_REAL_GSZ_DIR, else the
// shared data folder beside the source tree); every test skips when there are none. Every file
// must import without a whole-file refusal; the reinforced-slope example must give its cases, name
// what it leaves out, and give GeoStudio's own Spencer factor of safety on GeoStudio's critical
// circle.
#include "../runs/InputTestSupport.h"
#include "RealTrialSlips.h"

#include "engine/analysis_slices.h"
#include "engine/core.h"
#include "gsz/GszArchive.h"
#include "gsz/GszProject.h"

#include <QDir>
#include <nlohmann/json.hpp>

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <sstream>

using Strings = std::vector<std::string>;

namespace {

QString realFolder() {
    const QByteArray env = qgetenv("TARVELO_REAL_GSZ_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(TARVELO_TEST_DATA "/../../../shared/data/gsz");
}

QStringList realFiles() {
    const QDir dir(realFolder());
    QStringList files;
    for (const QString &name : dir.entryList({"*.gsz"}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

const char *kExample = "Reinforcement with Anchors.gsz";

std::string examplePath() {
    return QDir(realFolder()).filePath(kExample).toStdString();
}

bool contains(const Strings &notes, const std::string &piece) {
    return std::any_of(notes.begin(), notes.end(),
                       [&piece](const std::string &n) { return n.find(piece) != std::string::npos; });
}

QByteArray joined(const Strings &notes) {
    std::string all;
    for (const std::string &n : notes)
        all += n + "\n";
    return QByteArray::fromStdString(all);
}

struct Circle {
    double xc = 0, yc = 0, r = 0;
};

// The circle through the base points of GeoStudio's columns (each column's lower left and right
// corners, from its column_N.csv), fitted by least squares.
Circle circleOfColumns(const std::string &csv) {
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    std::vector<std::string> header;
    {
        std::istringstream h(line);
        std::string cell;
        while (std::getline(h, cell, ','))
            header.push_back(cell);
    }
    const auto column = [&header](const char *name) {
        return int(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const int xl = column("XLeft"), xr = column("XRight"), yl = column("YBackBotLeft"), yr = column("YBackBotRight");
    std::vector<std::pair<double, double>> pts;
    while (std::getline(in, line)) {
        std::vector<double> v;
        std::istringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ','))
            v.push_back(std::stod(cell));
        if (int(v.size()) <= std::max({xl, xr, yl, yr}))
            continue;
        pts.push_back({v[xl], v[yl]});
        pts.push_back({v[xr], v[yr]});
    }
    // x² + y² + D x + E y + F = 0 by the normal equations.
    double a[3][4] = {};
    for (const auto &[x, y] : pts) {
        const double row[3] = {x, y, 1.0};
        const double rhs = -(x * x + y * y);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                a[i][j] += row[i] * row[j];
            a[i][3] += row[i] * rhs;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int k = i + 1; k < 3; ++k) {
            const double f = a[k][i] / a[i][i];
            for (int j = i; j < 4; ++j)
                a[k][j] -= f * a[i][j];
        }
    }
    double s[3];
    for (int i = 2; i >= 0; --i) {
        double sum = a[i][3];
        for (int j = i + 1; j < 3; ++j)
            sum -= a[i][j] * s[j];
        s[i] = sum / a[i][i];
    }
    Circle c;
    c.xc = -s[0] / 2;
    c.yc = -s[1] / 2;
    c.r = std::sqrt(c.xc * c.xc + c.yc * c.yc - s[2]);
    return c;
}

// GeoStudio's converged Spencer F.S.: the last row's F.S. by moment of its lambdafos_N.csv.
double storedSpencer(const std::string &csv) {
    std::istringstream in(csv);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    std::vector<std::string> cells;
    std::istringstream row(last);
    std::string cell;
    while (std::getline(row, cell, ','))
        cells.push_back(cell);
    return std::stod(cells.at(3));
}

} // namespace

class TestGszRealFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // No whole-file refusal: every file gives cases or the notes of why none is imported.
    void everyFileImports() {
        const QStringList files = realFiles();
        if (files.isEmpty())
            QSKIP("no GeoStudio files in the shared data folder");
        for (const QString &file : files) {
            try {
                const tarvelo::GszModel model = tarvelo::parseGszFile(file.toStdString());
                const auto cases = tarvelo::gszToProjectCases(model);
                qInfo("%s: %d case(s), %d note(s)", qPrintable(QFileInfo(file).fileName()), int(cases.size()),
                      int(model.notes.size()));
            } catch (const std::exception &e) {
                QFAIL(qPrintable(QFileInfo(file).fileName() + ": " + QString::fromUtf8(e.what())));
            }
        }
    }

    // A file of SEEP/W analyses alone gives no case and says why, never a refusal of its geometry.
    void seepOnlyFileGivesNoCase() {
        const QString path = QDir(realFolder()).filePath("test.gsz");
        if (!QFileInfo::exists(path))
            QSKIP("test.gsz is not in the shared data folder");
        const tarvelo::GszModel model = tarvelo::parseGszFile(path.toStdString());
        QVERIFY(tarvelo::gszToProjectCases(model).empty());
        QVERIFY2(contains(model.notes, "is a SEEP/W analysis, not SLOPE/W; skipped"), joined(model.notes));
    }

    void reinforcedExampleGivesItsCasesAndNamesItsLosses() {
        if (!QFileInfo::exists(QString::fromStdString(examplePath())))
            QSKIP("the reinforced example is not in the shared data folder");
        const tarvelo::GszModel model = tarvelo::parseGszFile(examplePath());
        const auto cases = tarvelo::gszToProjectCases(model);
        Strings names;
        for (const auto &c : cases)
            names.push_back(c.name);
        QCOMPARE(names, (Strings{"1 - Distributed load", "3 - FofS dependent", "4 - With shear"}));
        const Strings &notes = model.notes;
        QVERIFY2(contains(notes, "analysis \"2 - Concentrated load\" is NOT imported: analysis \"2 - Concentrated "
                                 "load\" reinforcement line 1 (an anchor) applies its force with <ForceDistribution> "
                                 "Concentrated"),
                 joined(notes));
        QVERIFY2(contains(notes, "analysis \"1 - Distributed load\" reinforcement line 1 (an anchor): its reduction "
                                 "factors divide its capacities, as SLOPE/W does for an anchor that is not F-of-S "
                                 "dependent; imported: tensile capacity 2000 / 2 = 1000 kN, pullout resistance "
                                 "300 / 1.5 = 200 kPa"),
                 joined(notes));
        // GeoStudio's F.S. of this analysis rests on a treatment of F-of-S dependent anchors that is not
        // carried; the note must say so.
        QVERIFY2(contains(notes, "analysis \"3 - FofS dependent\" reinforcement line 1 (an anchor): it is F-of-S "
                                 "dependent; SLOPE/W applies its force divided by the factor of safety to the slices"),
                 joined(notes));
        QVERIFY2(contains(notes, "analysis \"4 - With shear\": its entry-and-exit search exits at one point"),
                 joined(notes));
        // The entry range is divided as the file divides it (10), the point exit not at all.
        QVERIFY2(!contains(notes, "<LeftInc>"), joined(notes));
        // Named in one note, each place once: the file's analyses are read back to their water and
        // on to their convergence, and the note does not name the analysis again after the water.
        const std::string notRead = "Not read, as they do not bear on a limit-equilibrium factor of safety here: ";
        const auto leftOut =
            std::find_if(notes.begin(), notes.end(), [&](const std::string &n) { return n.rfind(notRead, 0) == 0; });
        QVERIFY2(leftOut != notes.end(), joined(notes));
        QCOMPARE(
            std::count_if(notes.begin(), notes.end(), [&](const std::string &n) { return contains({n}, notRead); }), 1);
        for (const std::string place : {"material <", "analysis <", "water <"}) {
            std::size_t times = 0;
            for (std::size_t at = leftOut->find(place); at != std::string::npos; at = leftOut->find(place, at + 1))
                ++times;
            QVERIFY2(times == 1, qPrintable(QString::fromStdString(place + " in " + *leftOut)));
        }
        for (const auto &c : cases) {
            const auto entryExit = nlohmann::json::parse(c.projectJson)["search"]["entry_exit"];
            QCOMPARE(entryExit["left_inc"].get<int>(), 10);
            QCOMPARE(entryExit["right_inc"].get<int>(), 0);
            QVERIFY2(contains(c.notes, "the moment axis of the file"), joined(c.notes));
            QVERIFY2(!contains(c.notes, "the radius block refers to points"), joined(c.notes));
        }
    }

    // Spencer on GeoStudio's own critical circle gives GeoStudio's stored F.S. within 0.1 %.
    void spencerOnGeoStudiosCriticalCircle_data() {
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("slip");
        QTest::newRow("distributed") << "1 - Distributed load"
                                     << "82";
        QTest::newRow("with shear") << "4 - With shear"
                                    << "82";
        QTest::newRow("F-of-S dependent") << "3 - FofS dependent"
                                          << "115";
    }
    void spencerOnGeoStudiosCriticalCircle() {
        QFETCH(QString, analysis);
        QFETCH(QString, slip);
        const std::string path = examplePath();
        if (!QFileInfo::exists(QString::fromStdString(path)))
            QSKIP("the reinforced example is not in the shared data folder");
        const std::string folder = analysis.toStdString() + "/001/";
        const Circle circle =
            circleOfColumns(tarvelo::gszReadArchiveMember(path, folder + "column_" + slip.toStdString() + ".csv"));
        const double stored =
            storedSpencer(tarvelo::gszReadArchiveMember(path, folder + "lambdafos_" + slip.toStdString() + ".csv"));

        const tarvelo::GszModel model = tarvelo::parseGszFile(path);
        const auto cases = tarvelo::gszToProjectCases(model);
        const auto found = std::find_if(cases.begin(), cases.end(),
                                        [&analysis](const auto &c) { return c.analysis == analysis.toStdString(); });
        QVERIFY(found != cases.end());

        inputtest::Runs r;
        r.document.loadProjectFromJsonString(found->projectJson);
        r.state().analysis.trialCircle = {true, circle.xc, circle.yc, circle.r};
        r.state().analysis.slipSurface.points.clear();
        const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
        const auto geometry = r.runs.buildGeometry(inputs);
        const auto surface = r.runs.currentSurfaceSlices(*geometry, inputs);
        const auto results = slope_stability::analyze_all_methods(surface.slices, r.runs.methodOptions());
        const auto spencer = std::find_if(results.begin(), results.end(),
                                          [](const auto &m) { return m.first == slope_stability::Method::spencer; });
        QVERIFY(spencer != results.end());
        const double fs = spencer->second.fs;
        // Every input of this analysis comes across, but GeoStudio's circle crosses both anchors near a
        // right angle, their lines passing just on the driving side of its centre. SLOPE/W applies them,
        // divided by the F.S., as slice forces that also press on the base (its columns carry 450 / 1.2349
        // kN/m per anchor); an F-of-S dependent force here counts only through its moment and its
        // horizontal part, and on this cohesionless slope their two small driving moments leave Bishop no
        // positive resisting sum and Spencer no root. The import note says so.
        QEXPECT_FAIL("F-of-S dependent",
                     "SLOPE/W's F-of-S dependent anchors press on the slip surface; here they count only through "
                     "their moment and horizontal part",
                     Continue);
        QVERIFY2(std::abs(fs - stored) <= 0.001 * stored,
                 qPrintable(QString("F.S. %1, GeoStudio %2 (circle %3, %4, %5)")
                                .arg(fs, 0, 'f', 4)
                                .arg(stored, 0, 'f', 4)
                                .arg(circle.xc)
                                .arg(circle.yc)
                                .arg(circle.r)));
    }
    // All of GeoStudio's trial slips of the anchored analyses, solved again. Spencer gives GeoStudio's
    // F.S. on every slip GeoStudio solved; on the slips it left without one, nearest the wall, Spencer
    // has no root here either, and the methods that do answer there put the slope well below
    // GeoStudio's critical value. A search that reports such a slip is right to.
    void everyTrialSlipOfTheAnchoredAnalyses_data() {
        QTest::addColumn<QString>("analysis");
        QTest::newRow("distributed") << "1 - Distributed load";
        QTest::newRow("with shear") << "4 - With shear";
    }
    void everyTrialSlipOfTheAnchoredAnalyses() {
        QFETCH(QString, analysis);
        const std::string path = examplePath();
        if (!QFileInfo::exists(QString::fromStdString(path)))
            QSKIP("the reinforced example is not in the shared data folder");
        const auto slips = gsz_test::geoStudioTrialSlips(path, analysis.toStdString());
        QCOMPARE(slips.size(), std::size_t(121));

        using slope_stability::Method;
        double critical = 1e9, lowestMp = 1e9;
        const gsz_test::TrialSlip *lowest = nullptr;
        int unsolved = 0, unsolvedHereToo = 0;
        for (const auto &slip : slips) {
            const auto spencer = slip.solved.find(Method::spencer);
            const QString where = QStringLiteral("slip %1 (%2, %3, R %4)")
                                      .arg(slip.number)
                                      .arg(slip.xc, 0, 'f', 3)
                                      .arg(slip.yc, 0, 'f', 3)
                                      .arg(slip.r, 0, 'f', 3);
            if (slip.stored) {
                critical = std::min(critical, *slip.stored);
                QVERIFY2(spencer != slip.solved.end(), qPrintable(where + ": no Spencer F.S."));
                QVERIFY2(std::abs(spencer->second - *slip.stored) <= 0.001 * *slip.stored,
                         qPrintable(where + QStringLiteral(": Spencer %1, GeoStudio %2")
                                                .arg(spencer->second, 0, 'f', 4)
                                                .arg(*slip.stored, 0, 'f', 4)));
            } else {
                ++unsolved;
                if (spencer == slip.solved.end())
                    ++unsolvedHereToo;
            }
            const auto mp = slip.solved.find(Method::morgenstern_price);
            if (mp != slip.solved.end() && mp->second < lowestMp) {
                lowestMp = mp->second;
                lowest = &slip;
            }
        }
        QVERIFY(unsolved > 0);
        QVERIFY2(unsolvedHereToo >= 0.9 * unsolved,
                 qPrintable(QStringLiteral("Spencer solves %1 of the %2 slips GeoStudio did not")
                                .arg(unsolved - unsolvedHereToo)
                                .arg(unsolved)));
        QVERIFY(lowest);
        QVERIFY2(!lowest->stored && lowestMp < 0.92 * critical,
                 qPrintable(QStringLiteral("lowest Morgenstern-Price %1 on slip %2, GeoStudio's critical %3")
                                .arg(lowestMp, 0, 'f', 4)
                                .arg(lowest->number)
                                .arg(critical, 0, 'f', 4)));
        // Every method that answers on that slip agrees that it lies below GeoStudio's critical value.
        for (const auto &[method, fs] : lowest->solved)
            if (method != Method::janbu)
                QVERIFY2(fs < critical, qPrintable(QStringLiteral("method %1: %2").arg(int(method)).arg(fs)));
    }
};

QTEST_MAIN(TestGszRealFiles)
#include "tst_gszrealfiles.moc"
