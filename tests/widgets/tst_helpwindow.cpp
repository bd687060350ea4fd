/*
 * Checks the help window, which joins a topic list, a search field and a page with the text of the
 * current topic. Apart from the layout test, each test fills a new window from the topics()
 * fixture, then types a filter or calls showTopic and compares the visible ids, the current row
 * and the page. Two fixture topics share the id "water" on purpose, because the list keeps a row
 * for each while a lookup by id finds only one of them.
 */
#include "widgets/HelpWindow.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QtTest>

using tarvelo::HelpTopic;
using tarvelo::HelpWindow;

namespace {

// Each entry is id, title and body. The order counts, since showTopic_data names row numbers, and
// so does the number of entries, which other tests expect to be five. The "ru" body has both
// search words in reverse order and in capitals, and the "markup" entry has characters that HTML
// would swallow.
std::vector<HelpTopic> topics() {
    return {
        {QStringLiteral("start"), QStringLiteral("Getting started"), QStringLiteral("Draw the section first.")},
        {QStringLiteral("water"), QStringLiteral("Water table"), QStringLiteral("Click the points of the line.")},
        {QStringLiteral("ru"), QStringLiteral("Pore pressure ratio"),
         QStringLiteral("Use ru where no TABLE of WATER is known.")},
        {QStringLiteral("markup"), QStringLiteral("Angle <brackets> & more"),
         QStringLiteral("Type <b>x</b> here.\n\nNew paragraph.")},
        {QStringLiteral("water"), QStringLiteral("Water again"), QStringLiteral("A second topic with the same id.")},
    };
}

QTextBrowser *pageOf(HelpWindow &w) {
    return w.findChild<QTextBrowser *>(QStringLiteral("helpPage"));
}
QListWidget *listOf(HelpWindow &w) {
    return w.findChild<QListWidget *>(QStringLiteral("helpTopicList"));
}
// The search field is found by its type alone, which works as long as it is the first QLineEdit in
// the window.
QLineEdit *filterOf(HelpWindow &w) {
    return w.findChild<QLineEdit *>();
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void showTopic_data();
    void showTopic();
    void filter_data();
    void filter();
    void filterMovesHiddenCurrentRow();
    void showTopicClearsFilter();
    void markupShowsAsText();
    void setTopicsReappliesFilter();
};

void TestHelpWindow::layout() {
    HelpWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Tarvelo2026 help"));
    QCOMPARE(w.objectName(), QStringLiteral("helpWindow"));
    QVERIFY(!w.isModal());
    QCOMPARE(w.size(), QSize(820, 560));
    QCOMPARE(filterOf(w)->placeholderText(), QStringLiteral("Search help topics"));
    QVERIFY(!pageOf(w)->openExternalLinks());
    // Without topics there is no current row, and the id is empty.
    QCOMPARE(w.currentTopicId(), QString());
}

void TestHelpWindow::showTopic_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("heading");
    QTest::newRow("known id") << "ru" << 2 << "Pore pressure ratio";
    QTest::newRow("unknown id shows first") << "nowhere" << 0 << "Getting started";
    QTest::newRow("empty id shows first") << "" << 0 << "Getting started";
    // The last row with the id is chosen; the page shows the first topic with that id.
    QTest::newRow("shared id") << "water" << 4 << "Water table";
}

void TestHelpWindow::showTopic() {
    QFETCH(QString, id);
    QFETCH(int, row);
    QFETCH(QString, heading);
    HelpWindow w;
    w.setTopics(topics());
    w.showTopic(id);
    // showTopic also opens the window; the test never calls show().
    QVERIFY(w.isVisible());
    QCOMPARE(listOf(w)->currentRow(), row);
    QVERIFY(pageOf(w)->toPlainText().startsWith(heading));
}

// A row stays visible when every word of the text is found in its topic, in any order and any
// case. "water table" finds "ru" through "no TABLE of WATER". The topic titled "Water table" is
// missed, because its row is searched in "Water again", which has no "table".
void TestHelpWindow::filter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("visible");
    // Rows sharing an id are searched in the last topic with that id ("Water again").
    QTest::newRow("both words anywhere, any case") << "water table" << QStringList{"ru"};
    QTest::newRow("several spaces") << "  TABLE   water " << QStringList{"ru"};
    // "second" occurs only in the body of the last topic, yet both rows with the id "water" show,
    // as both are looked up there.
    QTest::newRow("shared id searched in its last topic") << "second" << QStringList{"water", "water"};
    // Blanks alone give no words to look for, so no row is hidden.
    QTest::newRow("blank shows all") << "   " << QStringList{"start", "water", "ru", "markup", "water"};
    QTest::newRow("body word") << "paragraph" << QStringList{"markup"};
    QTest::newRow("nothing") << "gravel" << QStringList{};
}

void TestHelpWindow::filter() {
    QFETCH(QString, text);
    QFETCH(QStringList, visible);
    HelpWindow w;
    w.setTopics(topics());
    filterOf(w)->setText(text);
    QCOMPARE(w.visibleTopicIds(), visible);
    // With every row hidden the page must be cleared; otherwise the current row must be one that
    // can be seen.
    if (visible.isEmpty())
        QVERIFY(pageOf(w)->toPlainText().isEmpty());
    else
        QVERIFY(!listOf(w)->currentItem()->isHidden());
}

void TestHelpWindow::filterMovesHiddenCurrentRow() {
    HelpWindow w;
    w.setTopics(topics());
    w.showTopic(QStringLiteral("start"));
    // Hides the current row "start", so the window has to move on to "ru", the one row left, and
    // show its page.
    filterOf(w)->setText(QStringLiteral("ratio"));
    QCOMPARE(w.currentTopicId(), QStringLiteral("ru"));
    QVERIFY(pageOf(w)->toPlainText().startsWith(QLatin1String("Pore pressure ratio")));
    // A current row that stays visible stays current.
    filterOf(w)->setText(QStringLiteral("r"));
    // "r" brings back "start" above "ru", so a filter that jumped to the first visible row every
    // time would fail here.
    QCOMPARE(w.currentTopicId(), QStringLiteral("ru"));
}

void TestHelpWindow::showTopicClearsFilter() {
    HelpWindow w;
    w.setTopics(topics());
    // Hides all five rows; unless showTopic cleared the filter, the wanted row would be chosen but
    // not seen.
    filterOf(w)->setText(QStringLiteral("gravel"));
    QVERIFY(w.visibleTopicIds().isEmpty());
    w.showTopic(QStringLiteral("markup"));
    QCOMPARE(filterOf(w)->text(), QString());
    QCOMPARE(w.visibleTopicIds().size(), 5);
    QCOMPARE(w.currentTopicId(), QStringLiteral("markup"));
}

void TestHelpWindow::markupShowsAsText() {
    HelpWindow w;
    w.setTopics(topics());
    w.showTopic(QStringLiteral("markup"));
    // The plain text holds the brackets and tags only if title and body were escaped before they
    // reached the page; read as HTML, <b> would vanish.
    const QString shown = pageOf(w)->toPlainText();
    QVERIFY2(shown.contains(QLatin1String("Angle <brackets> & more")), qPrintable(shown));
    QVERIFY2(shown.contains(QLatin1String("Type <b>x</b> here.")), qPrintable(shown));
    QVERIFY(shown.contains(QLatin1String("New paragraph.")));
}

void TestHelpWindow::setTopicsReappliesFilter() {
    HelpWindow w;
    w.setTopics(topics());
    filterOf(w)->setText(QStringLiteral("water"));
    std::vector<HelpTopic> more = topics();
    more.push_back({QStringLiteral("ponds"), QStringLiteral("Ponded water"), QStringLiteral("Water above ground.")});
    w.setTopics(more);
    // The list counts hidden rows too: five topics and the new one.
    QCOMPARE(listOf(w)->count(), 6);
    // The filter typed before the second setTopics still holds, so "start" and "markup" stay
    // hidden and the added topic shows because it matches.
    QCOMPARE(w.visibleTopicIds(), (QStringList{"water", "ru", "water", "ponds"}));
    QCOMPARE(w.currentTopicId(), QStringLiteral("water"));
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
