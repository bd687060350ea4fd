/*
 * Checks how a start folder is picked for a kind of file from the stored folders and the open
 * file, and how the folder of a used file is remembered. initTestCase() makes real folders in a
 * temporary directory, because a stored folder that no longer exists is passed over. Their paths
 * are known only at run time, so the rows of startFolder_data() use placeholders that
 * startFolder() expands before storing and comparing.
 */
#include "TestSettings.h"

#include "widgets/RecentFolders.h"

#include <QDir>
#include <QtTest>

class TestRecentFolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void startFolder_data();
    void startFolder();
    void rememberStoresContainingFolder_data();
    void rememberStoresContainingFolder();
    void rememberEmptyPathDoesNothing();

private:
    PrivateSettings settings_;
    // Removes its directory when the test object goes, so the folders last through all the rows.
    QTemporaryDir files_;
};

void TestRecentFolders::initTestCase() {
    QVERIFY(settings_.isValid());
    QVERIFY(files_.isValid());
    // No folder called "gone" is made here; the rows rely on its absence.
    QDir root(files_.path());
    for (const char *name : {"dxf", "project", "open", "pictures"})
        QVERIFY(root.mkpath(QLatin1String(name)));
}

void TestRecentFolders::init() {
    PrivateSettings::clear();
}

// Stored values and the expected folder name a placeholder folder under files_: "<dxf>" for
// files_/dxf, "<gone>" for one that does not exist, "<docs>" for the documents folder.
void TestRecentFolders::startFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("currentFile");
    QTest::addColumn<QString>("expected");

    // The kind's own folder wins over that of the open project when both exist.
    QTest::newRow("own folder") << "dxf" << QVariantMap{{"recentFolders/dxf", "<dxf>"}} << "<open>/a.tvlp"
                                << "<dxf>";
    // With its own folder gone, the kind goes next to the folder of the open file, ahead of the
    // remembered project folder.
    QTest::newRow("deleted folder falls to open project")
        << "dxf" << QVariantMap{{"recentFolders/dxf", "<gone>"}, {"recentFolders/project", "<project>"}}
        << "<open>/a.tvlp"
        << "<open>";
    QTest::newRow("no project file falls to project folder")
        << "dxf" << QVariantMap{{"recentFolders/dxf", "<gone>"}, {"recentFolders/project", "<project>"}} << ""
        << "<project>";
    QTest::newRow("nothing usable gives documents")
        << "dxf" << QVariantMap{{"recentFolders/dxf", "<gone>"}, {"recentFolders/project", "<gone>"}} << ""
        << "<docs>";
    // The project kind does not use the open file's folder, although that exists, and goes
    // straight to documents.
    QTest::newRow("project skips the open file") << "project" << QVariantMap{} << "<open>/a.tvlp"
                                                 << "<docs>";
    QTest::newRow("project uses its own key")
        << "project" << QVariantMap{{"recentFolders/project", "<project>"}} << "<open>/a.tvlp"
        << "<project>";
    // Pictures have their folder under another key, so an entry in recentFolders/picture counts
    // for nothing, with or without the right one.
    QTest::newRow("picture reads exportPicture/folder")
        << "picture" << QVariantMap{{"exportPicture/folder", "<pictures>"}, {"recentFolders/picture", "<dxf>"}} << ""
        << "<pictures>";
    QTest::newRow("picture ignores recentFolders/picture")
        << "picture" << QVariantMap{{"recentFolders/picture", "<dxf>"}} << ""
        << "<docs>";
    // "Picture" is not the picture kind, so it reads recentFolders/Picture like any ordinary kind.
    QTest::newRow("kind compared with case") << "Picture" << QVariantMap{{"recentFolders/Picture", "<dxf>"}} << ""
                                             << "<dxf>";
}

void TestRecentFolders::startFolder() {
    QFETCH(QString, kind);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, currentFile);
    QFETCH(QString, expected);
    const QString root = files_.path();
    // Takes its text by value, since replace() works in place. "<open>/a.tvlp" becomes the path of
    // a.tvlp in the open folder; an empty text stays empty.
    auto expand = [&](QString text) {
        text.replace(QStringLiteral("<gone>"), root + QStringLiteral("/gone"));
        text.replace(QStringLiteral("<docs>"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        for (const char *name : {"dxf", "project", "open", "pictures"})
            text.replace(QStringLiteral("<%1>").arg(QLatin1String(name)),
                         root + QLatin1Char('/') + QLatin1String(name));
        return text;
    };
    {
        // Closed by the inner block before startFolder() reads the settings.
        QSettings settings;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), expand(it.value().toString()));
    }
    QCOMPARE(tarvelo::startFolder(kind, expand(currentFile)), expand(expected));
}

void TestRecentFolders::rememberStoresContainingFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::newRow("project") << "project"
                             << "recentFolders/project";
    QTest::newRow("dxf") << "dxf"
                         << "recentFolders/dxf";
    // Matches the key that startFolder() reads for pictures; the two must stay the same.
    QTest::newRow("picture") << "picture"
                             << "exportPicture/folder";
}

void TestRecentFolders::rememberStoresContainingFolder() {
    QFETCH(QString, kind);
    QFETCH(QString, key);
    // The folder need not exist.
    const QString file = files_.path() + QStringLiteral("/later/section.tvlp");
    tarvelo::rememberFolder(kind, file);
    QSettings settings;
    QCOMPARE(settings.value(key).toString(), files_.path() + QStringLiteral("/later"));
    // One key in all, so a picture's folder is not stored under recentFolders as well.
    QCOMPARE(settings.allKeys().size(), 1);
}

// QFileDialog returns an empty path when cancelled, and that must leave no entry behind.
void TestRecentFolders::rememberEmptyPathDoesNothing() {
    tarvelo::rememberFolder(QStringLiteral("dxf"), QString());
    QVERIFY(QSettings().allKeys().isEmpty());
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestRecentFolders)
#include "tst_recentfolders.moc"
