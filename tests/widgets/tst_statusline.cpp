/*
 * Checks how one message feeds three places: the status line itself, an elided label meant for the
 * window's status bar, and an optional summary label. A message set on the status line is turned
 * into plain text, offered to the summariser if there is one, and reduced to a single line for the
 * bar. A style sheet set on the status line decides whether the message is an alert, which colours
 * the bar. The bar is created by the status line but owned elsewhere, so either may be destroyed
 * first, and both orders occur here.
 */
#include "widgets/StatusLine.h"

#include <QtTest>

#include <memory>

using tarvelo::ElidedLabel;
using tarvelo::StatusLine;
using tarvelo::StatusLineSummary;

namespace {

// A small summariser in the manner of the run log's: "F.S." lines are kept, "Warning:" and
// "Error:" lines are alerts, and lines starting "Search" are passed over by the bar.
StatusLineSummary summarise(const QString &plain) {
    StatusLineSummary summary;
    for (const QString &line : plain.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Alerts are kept apart from the ordinary lines, so the bar can fall back on them when the
        // lines offer nothing.
        if (line.startsWith(QLatin1String("Warning:")) || line.startsWith(QLatin1String("Error:")))
            summary.alerts << line;
        else if (line.startsWith(QLatin1String("F.S.")) || line.startsWith(QLatin1String("Search")))
            summary.lines << line;
        // A passed-over line stays in the summary's lines as well: the label still shows it and
        // just the bar skips it. "Search finished" therefore ends up in both lists.
        if (line.startsWith(QLatin1String("Search")))
            summary.passOver << line;
    }
    QStringList html;
    // The result is shown as HTML, so the text of the message is escaped before any tags are put
    // round it.
    for (const QString &line : summary.lines)
        html << line.toHtmlEscaped();
    for (const QString &alert : summary.alerts)
        html << QStringLiteral("<span style='color:#a60;'>%1</span>").arg(alert.toHtmlEscaped());
    summary.html = html.join(QStringLiteral("<br>"));
    return summary;
}

// The order of the members matters. The status line must exist before its bar can be asked for,
// and since members are destroyed in reverse, the bar goes first and the window then deletes the
// status line and the summary label as its children.
struct Fixture {
    QWidget window;
    StatusLine *status = new StatusLine(&window);
    std::unique_ptr<ElidedLabel> bar{status->bar()}; // no status bar takes the bar here
    QLabel *summary = new QLabel(&window);
};

} // namespace

class TestStatusLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barOfPlainMessages_data();
    void barOfPlainMessages();
    void outsideTextNeverActsAsMarkup();
    void barTextUntilNextMessage();
    void styleSheets_data();
    void styleSheets();
    void clearKeepsAlert();
    void summaryChoosesBarLine_data();
    void summaryChoosesBarLine();
    void summaryHiddenWhenTurnedOff();
    void elidedBarAndToolTip();
    void survivesItsBarGoingFirst();
};

void TestStatusLine::barOfPlainMessages_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("bar");
    // Blanks at both ends are cut and each line break inside becomes three spaces.
    QTest::newRow("three lines") << "  First line\nSecond line\nThird line \n"
                                 << "First line   Second line   Third line";
    QTest::newRow("one line") << "Point 4 added."
                              << "Point 4 added.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStatusLine::barOfPlainMessages() {
    QFETCH(QString, message);
    QFETCH(QString, bar);
    StatusLine status;
    // The bar has no parent yet, so without an owner here it would leak.
    std::unique_ptr<ElidedLabel> owned(status.bar());
    status.setText(message);
    QCOMPARE(status.bar()->fullText(), bar);
    // Joining and trimming are for the bar alone; the message keeps its line breaks and blanks.
    QCOMPARE(status.text(), message);
    QCOMPARE(status.bar()->objectName(), QStringLiteral("statusBarMessage"));
    QVERIFY(status.bar()->parent() == nullptr);
}

void TestStatusLine::outsideTextNeverActsAsMarkup() {
    Fixture f;
    // A file name that looks like markup stays text in the message and on the bar.
    const QString message = QStringLiteral("<b>Opened</b> <img src='x'>slope.tvlp");
    f.status->setText(message);
    // A QLabel starts with Qt::AutoText, which would take this message for markup, so the plain
    // format has to be set by the status line itself.
    QCOMPARE(f.status->textFormat(), Qt::PlainText);
    QCOMPARE(f.status->bar()->fullText(), message);

    // A caller that builds escaped markup asks for rich text; the bar then shows the plain text.
    f.status->setTextFormat(Qt::RichText);
    // The escaped name arrives as "a&lt;b&gt;.tvlp" and is read back as "a<b>.tvlp", while the
    // <br> is a line break and so becomes three spaces on the bar.
    f.status->setText(QStringLiteral("<b>Done:</b> %1<br>next").arg(QStringLiteral("a<b>.tvlp").toHtmlEscaped()));
    QCOMPARE(f.status->bar()->fullText(), QStringLiteral("Done: a<b>.tvlp   next"));
}

void TestStatusLine::barTextUntilNextMessage() {
    Fixture f;
    f.status->setText(QStringLiteral("Region 2 deleted."));
    // Replaces what the bar shows without touching the message, until the next setText or clear.
    f.status->setBarText(QStringLiteral("Undone: Delete region"));
    QCOMPARE(f.status->bar()->fullText(), QStringLiteral("Undone: Delete region"));
    QCOMPARE(f.status->text(), QStringLiteral("Region 2 deleted."));
    f.status->setText(QStringLiteral("Point 3 moved."));
    QCOMPARE(f.status->bar()->fullText(), QStringLiteral("Point 3 moved."));
    f.status->setBarText(QStringLiteral("Redone: Move point"));
    f.status->clear();
    QCOMPARE(f.status->bar()->fullText(), QString());
}

void TestStatusLine::styleSheets_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("summarySheet");
    QTest::newRow("done") << "color: #060;" << false << "color: #060;";
    QTest::newRow("information") << "color: #069;" << false << "color: #069;";
    // A warning is an alert like an error, but its colour is not handed on to the summary label.
    QTest::newRow("warning") << "color: #a60;" << true << "";
    QTest::newRow("error") << "color: #a00;" << true << "color: #a00;";
    // The colour is recognised whatever the case of its letters, and the sheet is passed on as
    // written.
    QTest::newRow("error in capitals") << "color: #A00;" << true << "color: #A00;";
    QTest::newRow("neutral") << "color: #666;" << false << "color: #666;";
    QTest::newRow("plain") << "" << false << "";
}

void TestStatusLine::styleSheets() {
    QFETCH(QString, sheet);
    QFETCH(bool, alert);
    QFETCH(QString, summarySheet);
    Fixture f;
    f.status->setSummaryLabel(f.summary);
    f.status->setStyleSheet(sheet);
    QCOMPARE(f.status->styleSheet(), sheet);
    QCOMPARE(f.status->isAlert(), alert);
    // Warnings and errors share one dark red on the bar, whatever the colour in the sheet; other
    // messages leave the bar unstyled.
    QCOMPARE(f.status->bar()->styleSheet(), alert ? QStringLiteral("color: #8b0000;") : QString());
    QCOMPARE(f.summary->styleSheet(), summarySheet);
}

void TestStatusLine::clearKeepsAlert() {
    Fixture f;
    f.status->setStyleSheet(QStringLiteral("color: #a00;"));
    f.status->setText(QStringLiteral("Nothing drawn."));
    // Clearing empties the text and leaves the style, so the alert lasts until another style sheet
    // is set.
    f.status->clear();
    QCOMPARE(f.status->bar()->fullText(), QString());
    QCOMPARE(f.status->bar()->styleSheet(), QStringLiteral("color: #8b0000;"));
    QCOMPARE(f.status->styleSheet(), QStringLiteral("color: #a00;"));
}

void TestStatusLine::summaryChoosesBarLine_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<bool>("summaryVisible");
    QTest::newRow("first line not passed over")
        << "Search finished in 2 s\nF.S. = 1.234 (Bishop)\nF.S. = 1.250 (Spencer)"
        << "F.S. = 1.234 (Bishop)" << true;
    QTest::newRow("all passed over, alert") << "Search finished\nWarning: grid at its edge"
                                            << "Warning: grid at its edge" << true;
    // The bar stays empty rather than show a line that is to be passed over, while the summary
    // label still has lines to show.
    QTest::newRow("all passed over, no alert") << "Search finished\nSearch took 3 s"
                                               << "" << true;
    // With an empty summary the bar falls back to the joined message and the label is hidden.
    QTest::newRow("nothing recognised") << "Point 4 added.\nsecond"
                                        << "Point 4 added.   second" << false;
    // The summariser is given plain text: the two paragraphs reach it as two lines, of which the
    // second is chosen.
    QTest::newRow("rich text summarised as plain") << "<p>Search done</p><p>F.S. = 1.5</p>"
                                                   << "F.S. = 1.5" << true;
}

void TestStatusLine::summaryChoosesBarLine() {
    QFETCH(QString, message);
    QFETCH(QString, bar);
    QFETCH(bool, summaryVisible);
    Fixture f;
    // Needed for the rich text row, which the plain format would show with its tags.
    f.status->setTextFormat(Qt::AutoText);
    f.status->setSummariser(summarise);
    f.status->setSummaryLabel(f.summary);
    // A child counts as visible only when its window is shown, so this must come before isVisible
    // is asked.
    f.window.show();
    f.status->setText(message);
    QCOMPARE(f.status->bar()->fullText(), bar);
    QCOMPARE(f.summary->isVisible(), summaryVisible);
}

void TestStatusLine::summaryHiddenWhenTurnedOff() {
    Fixture f;
    f.status->setSummariser(summarise);
    f.status->setSummaryLabel(f.summary);
    f.status->setSummaryShown(false);
    f.window.show();
    f.status->setText(QStringLiteral("Search finished\nF.S. = 1.1"));
    // The window is shown, so the label can be invisible here only because it was itself hidden.
    QVERIFY(!f.summary->isVisible());
    // The summary still chooses the bar's line.
    QCOMPARE(f.status->bar()->fullText(), QStringLiteral("F.S. = 1.1"));
    QVERIFY(f.summary->text().contains(QLatin1String("F.S. = 1.1")));
}

void TestStatusLine::elidedBarAndToolTip() {
    ElidedLabel bar;
    // With this policy the layout disregards the label's hint, so a long message cannot widen the
    // window.
    QCOMPARE(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    const QString text = QStringLiteral("Critical F.S. = 1.234 by Morgenstern-Price on case Long name of a case");
    bar.setFullText(text);
    QCOMPARE(bar.sizeHint().width(), bar.fontMetrics().horizontalAdvance(text) + 8);
    QCOMPARE(bar.minimumSizeHint().width(), 40);

    bar.resize(bar.sizeHint().width() + 20, 20);
    // A hidden widget gets its resize event only when shown; from here on each resize reaches the
    // label at once.
    bar.show();
    QCOMPARE(bar.shownText(), text);
    QCOMPARE(bar.toolTip(), QString());

    bar.resize(80, 20);
    QVERIFY(bar.shownText() != text);
    QVERIFY(bar.shownText().endsWith(QChar(0x2026)));
    // The tool tip carries the full text just while the label cuts it, and goes again when the
    // label is wide enough.
    QCOMPARE(bar.toolTip(), text);

    bar.resize(bar.sizeHint().width() + 20, 20);
    QCOMPARE(bar.toolTip(), QString());

    // The text is painted, elided, in the style sheet's colour.
    bar.setStyleSheet(QStringLiteral("color: #8b0000;"));
    bar.resize(80, 20);
    const QImage image = bar.grab().toImage();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The colour #8b0000 is 139, 0, 0. Smoothed letter edges blend into the background, so
            // one pixel near the full colour is enough.
            red = c.red() > 100 && c.green() < 60 && c.blue() < 60;
        }
    QVERIFY(red);
}

void TestStatusLine::survivesItsBarGoingFirst() {
    // The window's status bar owns the bar and may be destroyed before the status line.
    StatusLine status;
    {
        QWidget statusBar;
        status.bar()->setParent(&statusBar);
    }
    // The status line must notice that its bar is gone; a plain pointer would be left dangling and
    // the calls below would write through it.
    QCOMPARE(status.bar(), nullptr);
    status.setStyleSheet(QStringLiteral("color: #a00;"));
    status.setText(QStringLiteral("Run failed."));
    status.setBarText(QStringLiteral("Undone: Run"));
    QCOMPARE(status.text(), QStringLiteral("Run failed."));
}

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
