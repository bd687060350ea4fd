// The help of the window, built without one: topics from labels, their "(?)" links, the help
// window they open, and the hint labels switched together.
#include "app/HelpTopics.h"

#include <QLabel>
#include <QtTest>

#include <memory>

// Runs HelpTopics on a bare QWidget, with no main window. Qt Test calls init() before and
// cleanup() after each test function and each data row, so a row starts with a new window and one
// topic, "cases", and nothing carries over between rows. The tests then add labels as children of
// window_, hand them to help_, and read back its topics, help window and hint list. The expected
// lists therefore begin with "cases", and the labels die with the window.
class TestHelpTopics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void helpLinksOpenTheirTopic_data();
    void helpLinksOpenTheirTopic();
    void hintsKeepOnlyLiveLabels();
    void panelTopicsTakeTheirPlace_data();
    void panelTopicsTakeTheirPlace();

private:
    std::unique_ptr<QWidget> window_;
    HelpTopics *help_ = nullptr;
};

void TestHelpTopics::init() {
    window_ = std::make_unique<QWidget>();
    help_ = new HelpTopics(window_.get());
    // This topic is also the one the link rows expect when a link names no known topic.
    help_->addHelpTopic(QStringLiteral("cases"), QStringLiteral("Analysis cases"),
                        QStringLiteral("Shared and per case."));
}

void TestHelpTopics::cleanup() {
    window_.reset();
}

void TestHelpTopics::helpLinksOpenTheirTopic_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown");
    QTest::newRow("prefixed") << "help:grid-box"
                              << "grid-box";
    QTest::newRow("bare id") << "grid-box"
                             << "grid-box";
    QTest::newRow("unknown id") << "help:no-such-topic"
                                << "cases";
    // The upper-case prefix must end at "cases", as an unknown id does, and not at "grid-box".
    QTest::newRow("prefix is case-sensitive") << "HELP:grid-box"
                                              << "cases";
}

void TestHelpTopics::helpLinksOpenTheirTopic() {
    QFETCH(QString, link);
    QFETCH(QString, shown);
    // The label's text becomes the topic's body, and the label itself is then left with only the
    // "(?)" link.
    auto *label = new QLabel(QStringLiteral("The grid box holds the circle centres."), window_.get());
    help_->helpTopic(label, QStringLiteral("grid-box"), QStringLiteral("The grid box"));
    // back() is the new topic because "grid-box" goes after "cases". The reference is read before
    // another topic is added, which could move the entries.
    const tarvelo::HelpTopic &added = help_->topics().back();
    QCOMPARE(added.id, QStringLiteral("grid-box"));
    QCOMPARE(added.body, QStringLiteral("The grid box holds the circle centres."));
    QVERIFY(help_->hasTopic(QStringLiteral("grid-box")));
    QCOMPARE(label->objectName(), QStringLiteral("helpLink"));
    QCOMPARE(label->property("helpTopic").toString(), QStringLiteral("grid-box"));
    QCOMPARE(label->text(), QStringLiteral("<a href=\"help:grid-box\">(?)</a>"));
    QCOMPARE(label->toolTip(), QStringLiteral("Help: The grid box"));

    QVERIFY(!help_->helpWindow());
    // Emitting the signal by hand lets a row send a link other than the label's own href, such as
    // the unknown id.
    Q_EMIT label->linkActivated(link);
    QVERIFY(help_->helpWindow());
    QCOMPARE(help_->helpWindow()->parent(), window_.get());
    QCOMPARE(help_->helpWindow()->currentTopicId(), shown);
}

void TestHelpTopics::hintsKeepOnlyLiveLabels() {
    auto *first = new QLabel(window_.get());
    auto *second = new QLabel(window_.get());
    help_->registerHint(first);
    help_->registerHint(second);
    QCOMPARE(help_->hintLabels().size(), std::size_t(2));
    // The deleted label's entry goes by the next registration: two entries, one deleted, one
    // added, and the size is still 2.
    delete first;
    auto *third = new QLabel(window_.get());
    help_->registerHint(third);
    QCOMPARE(help_->hintLabels().size(), std::size_t(2));
    QCOMPARE(help_->hintLabels().back().data(), third);
    for (const auto &hint : help_->hintLabels())
        QVERIFY(!hint.isNull());
    // A new child widget counts as hidden until show() is called, so without this line the last
    // check would pass even if nothing had been switched.
    second->show();
    help_->applyHelpTextVisibility();
    // isHidden() looks at the label's own state; isVisible() would be false anyway, since the
    // window is never shown.
    QVERIFY(second->isHidden());
}

void TestHelpTopics::panelTopicsTakeTheirPlace_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("listed");
    // "cases" is registered by init(), before any page.
    QTest::newRow("pages in rail order, the search panel's topic after")
        << QStringList{"regions",       "materials",     "split-region", "water-table",
                       "tension-crack", "crack-angle",   "live-loads",   "seismic",
                       "reinforcement", "direction",     "block-search", "polyline-surface",
                       "after-a-run",   "slice-diagram", "contours",     "axes"}
        << QStringList{"cases",       "regions",   "materials",        "split-region", "live-loads",    "reinforcement",
                       "water-table", "seismic",   "tension-crack",    "crack-angle",  "slice-diagram", "contours",
                       "axes",        "direction", "polyline-surface", "after-a-run",  "block-search"};
    // "regions" and "materials" come after "grid-box" in the input but move ahead of "axes", while
    // "grid-box" and "grid-search" stay behind in the order they were added.
    QTest::newRow("a page's topic added after other topics joins the panel's")
        << QStringList{"axes", "grid-box", "regions", "grid-search", "materials"}
        << QStringList{"cases", "regions", "materials", "axes", "grid-box", "grid-search"};
    QTest::newRow("the last of the table first") << QStringList{"after-a-run", "regions", "direction"}
                                                 << QStringList{"cases", "regions", "direction", "after-a-run"};
    QTest::newRow("other topics keep the order added")
        << QStringList{"grid-search", "block-search"} << QStringList{"cases", "grid-search", "block-search"};
}

void TestHelpTopics::panelTopicsTakeTheirPlace() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, listed);
    for (const QString &id : added) {
        // The body is built from the id, so a body that landed on the wrong topic would show.
        auto *label = new QLabel(QStringLiteral("About ") + id, window_.get());
        help_->helpTopic(label, id, id);
    }
    QStringList ids;
    for (const tarvelo::HelpTopic &topic : help_->topics())
        ids << topic.id;
    // Comparing whole lists also catches a missing or doubled topic.
    QCOMPARE(ids, listed);
    // Each topic keeps its own body wherever it landed.
    for (const tarvelo::HelpTopic &topic : help_->topics()) {
        if (topic.id != QLatin1String("cases"))
            QCOMPARE(topic.body, QStringLiteral("About ") + topic.id);
    }
}

QTEST_MAIN(TestHelpTopics)
#include "tst_helptopics.moc"
