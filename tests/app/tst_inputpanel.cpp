// The input panel in the whole window: its frame (pages, stretches), the help topics of its
// pages in the order of the help window, the status line's summary label, the Axes group on the
// Show page, and the Analysis, Slip surface and Results pages among the window's other parts.
#include "../inputs/PageFields.h"
#include "../inputs/PageWalk.h"
#include "WindowTestCase.h"

#include "app/AxesSettingsBox.h"
#include "app/HelpTopics.h"
#include "app/ShowPage.h"
#include "inputs/AnalysisPage.h"
#include "inputs/GeometryPage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SearchPage.h"
#include "inputs/SlipSurfacePage.h"
#include "widgets/HelpWindow.h"
#include "widgets/StatusLine.h"

#include <QBoxLayout>
#include <QStackedWidget>

using pagefields::field;

namespace {

// The panel's help topics, in the order the help window lists them.
const QStringList kPanelTopics = {"regions",     "materials", "split-region",  "live-loads",       "reinforcement",
                                  "water-table", "seismic",   "tension-crack", "crack-angle",      "slice-diagram",
                                  "contours",    "axes",      "direction",     "polyline-surface", "after-a-run"};

// The group boxes of a step page, in order, inside the page classes that fill it.
QStringList groupTitles(const QWidget *page) {
    // Walks each widget on the page in layout order, collects the lines of all of them into one
    // list, and then keeps just the group lines. Only the layouts inside those widgets are walked,
    // so a box sitting directly on the page adds its contents but not its own title.
    QStringList lines;
    const QLayout *layout = page->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // A stretch has no widget, so widget() is null for it and the page's closing spacer is
        // passed over.
        if (const QWidget *content = layout->itemAt(i)->widget())
            pagewalk::walk(content->layout(), lines);
    }
    QStringList titles;
    for (const QString &line : lines) {
        // The prefix is six characters long. The line group "Moment axis" (hidden) therefore
        // becomes "Moment axis" (hidden), with its quotes and its hidden mark, which is the form
        // the expected rows use.
        if (line.startsWith(QLatin1String("group ")))
            titles << line.mid(6);
    }
    return titles;
}

} // namespace

// These tests share one pattern: act on window_ or its parts, then read the widgets, layouts and
// help topics that should have followed. QVERIFY and QCOMPARE return from the test function on
// failure, so a null check or list comparison also guards the lines below it.
class TestInputPanel : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void helpListsThePanelTopicsInTableOrder();
    void everyPageEndsInAStretch();
    void pagesHoldTheirGroups_data();
    void pagesHoldTheirGroups();
    void statusLineWritesItsSummaryAside();
    void resetBringsTheFacesBack();
    void slipPointDeleteWaitsForARow();
    void axesGroupOnTheShowPage();
};

void TestInputPanel::helpListsThePanelTopicsInTableOrder() {
    HelpTopics *help = window_->parts().help;
    // The help window's list is read on the next line, so help is opened first, here without
    // naming a topic.
    help->showHelp(QString());
    const QStringList listed = help->helpWindow()->visibleTopicIds();
    QStringList ids;
    for (const tarvelo::HelpTopic &topic : help->topics())
        ids << topic.id;
    QCOMPARE(listed, ids);

    // The panel's fifteen topics, one after another, in the table's order.
    QStringList present;
    // Positions in the whole list, kept to show that the panel's topics form one unbroken block.
    QList<int> places;
    for (int i = 0; i < listed.size(); ++i) {
        if (kPanelTopics.contains(listed[i])) {
            present << listed[i];
            places << i;
        }
    }
    QCOMPARE(present, kPanelTopics);
    // With fifteen topics at positions 1 to 15, the span is 15 - 1 + 1 = 15. A foreign topic among
    // them would stretch it to 16. The comparison above has already ruled out an empty list, so
    // first() and last() have something to return.
    QCOMPARE(places.last() - places.first() + 1, places.size());
    QCOMPARE(listed.first(), QStringLiteral("cases"));
}

// The step number serves both as the Page value and as the index in the stack, so each layout is
// also checked to belong to the stack's widget at that index.
void TestInputPanel::everyPageEndsInAStretch() {
    QStackedWidget *pages = window_->parts().stepPages;
    for (int i = 0; i < MainWindow::kStepCount; ++i) {
        QVBoxLayout *layout = window_->pageLayout(static_cast<MainWindow::Page>(i));
        QVERIFY(layout);
        QCOMPARE(layout->parentWidget(), pages->widget(i));
        const int last = layout->count() - 1;
        QVERIFY2(layout->itemAt(last)->spacerItem(), qPrintable(QString::number(i)));
        // A spacer with factor 0 takes spare height only while no other item in the layout has a
        // positive factor. That lets the regions list, with factor 1, fill the Geometry page while
        // the same closing stretch stays in place.
        QCOMPARE(layout->stretch(last), 0);
    }
    // The Geometry page's regions list takes the spare height; the stack takes the panel's.
    QBoxLayout *geometry = window_->pageLayout(MainWindow::Geometry);
    QCOMPARE(geometry->stretch(geometry->indexOf(window_->parts().geometryPage)), 1);
    auto *panel = window_->findChild<QWidget *>(QStringLiteral("inputPanel"));
    // indexOf and stretch are wanted from QBoxLayout, so the panel's layout has to be a box layout
    // for this cast to hold.
    auto *panelLayout = static_cast<QBoxLayout *>(panel->layout());
    QCOMPARE(panelLayout->stretch(panelLayout->indexOf(pages)), 1);
}

void TestInputPanel::pagesHoldTheirGroups_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("groups");
    // The page goes in as an int because the column was declared as int, and Qt Test requires the
    // streamed type to match its column.
    QTest::newRow("Geometry") << int(MainWindow::Geometry) << QStringList{"\"Points\"", "\"Regions\""};
    QTest::newRow("Analysis") << int(MainWindow::Analysis) << QStringList{"\"Analysis direction\"", "\"Slices\""};
    // The moment axis group is listed although it is hidden, so its place in the order is checked
    // as well as its state at the start.
    QTest::newRow("Slip surface") << int(MainWindow::SlipSurface)
                                  << QStringList{"\"Slip surface shape\"", "\"Critical surface search\"",
                                                 "\"Trial circle\"", "\"Moment axis\" (hidden)"};
    QTest::newRow("Results") << int(MainWindow::Results) << QStringList{"\"Inspect results\""};
}

void TestInputPanel::pagesHoldTheirGroups() {
    QFETCH(int, page);
    QFETCH(QStringList, groups);
    QWidget *pageWidget = window_->parts().stepPages->widget(page);
    QCOMPARE(groupTitles(pageWidget), groups);
    // The trial circle is the search panel's, shown with the specified circle; the End angles box
    // is the Analysis step's last group.
    if (page == MainWindow::Analysis) {
        // The group is reached through the Analysis page but sits in a container of the search
        // page. That is why "Trial circle" appears in the Slip surface row and is absent from the
        // Analysis row.
        QCOMPARE(window_->parts().analysisPage->trialCircleGroup()->parentWidget(),
                 field<QWidget>(window_->parts().searchPage, "specifiedCircleContainer"));
        QBoxLayout *analysis = window_->pageLayout(MainWindow::Analysis);
        // The last slot holds the stretch, so the last group is at count - 2: with four items that
        // is index 2. The box sits directly on the page, so groupTitles doesn't list it.
        QCOMPARE(analysis->indexOf(window_->parts().searchPage->endAngleBox()), analysis->count() - 2);
    }
}

void TestInputPanel::statusLineWritesItsSummaryAside() {
    tarvelo::StatusLine *line = window_->statusLine();
    QVERIFY(line->wordWrap());
    auto *summary = window_->findChild<QLabel *>(QStringLiteral("statusSummary"));
    QVERIFY(summary);
    QCOMPARE(summary->parentWidget(), window_.get());
    QCOMPARE(summary->textFormat(), Qt::RichText);
    QVERIFY(summary->wordWrap());
    // The line's own colour must stay out of the summary: the text expected below carries no
    // colour markup.
    line->setStyleSheet(QStringLiteral("color: #069;"));
    line->setText(QStringLiteral("First <line>\nsecond"));
    // The summary is rich text, so angle brackets are escaped before they reach it, and a line
    // break becomes a br tag. Without the escape, <line> would be read as a tag and vanish.
    QCOMPARE(summary->text(), QStringLiteral("First &lt;line&gt;<br>second"));
    QVERIFY(summary->isHidden()); // written, never shown by the line itself
    // A run log is read as one: its headline, its warning in the caution colour, and on the bar
    // the first line that is not part of the run's result.
    line->setText(QStringLiteral("Critical surface found (Grid Search). Screening FS (Bishop) = 1.234\n"
                                 "Circle centre (1.0000, 2.0000), radius 3.0000 m\n"
                                 "Pore water does NOT act on: Clay."));
    // The first two log lines are folded into one headline: search name, method, factor 1.234,
    // then centre and radius. The br shows that the remaining line follows separately.
    QVERIFY2(summary->text().startsWith(
                 QStringLiteral("Grid Search: Bishop (screening) 1.234, centre (1.0000, 2.0000), R 3.0000 m<br>")),
             qPrintable(summary->text()));
    QVERIFY2(
        summary->text().endsWith(QStringLiteral("<span style='color:#a60;'>Pore water does NOT act on: Clay.</span>")),
        qPrintable(summary->text()));
    QVERIFY(line->bar());
    // The first two lines belong to the result and are skipped, which leaves the third, without
    // the colour markup that the summary puts round it.
    QCOMPARE(line->bar()->fullText(), QStringLiteral("Pore water does NOT act on: Clay."));
}

void TestInputPanel::resetBringsTheFacesBack() {
    tarvelo::AnalysisPage *analysis = window_->parts().analysisPage;
    analysis->directionCombo()->setCurrentIndex(1);
    // Only the combo was changed, so this shows that the segments follow it. The reset is then
    // checked on both, since they are two faces of one choice.
    QCOMPARE(analysis->directionSegments()->currentIndex(), 1);
    window_->parts().resultsPage->contourCheckBox()->setChecked(true);
    window_->resetToDefaults();
    QCOMPARE(analysis->directionCombo()->currentIndex(), 0);
    QCOMPARE(analysis->directionSegments()->currentIndex(), 0);
    QVERIFY(!window_->parts().resultsPage->contourCheckBox()->isChecked());
}

void TestInputPanel::slipPointDeleteWaitsForARow() {
    tarvelo::SlipSurfacePage *slip = window_->parts().slipSurfacePage;
    QPushButton *remove = slip->deleteSlipPointButton();
    QVERIFY(!remove->isEnabled());
    QCOMPARE(remove->toolTip(), QStringLiteral("Select a row in the table first"));
    // Two empty rows are enough: the button depends on the selection, and row 1 has to exist
    // before it can be selected.
    slip->slipPolylineTable()->setRowCount(2);
    slip->slipPolylineTable()->selectRow(1);
    QVERIFY(remove->isEnabled());
    QCOMPARE(remove->toolTip(), QStringLiteral("Delete the selected row(s)"));
    // The search panel goes between the shape group and the moment axis.
    QCOMPARE(slip->layout()->indexOf(window_->parts().searchPage), 1);
    QCOMPARE(slip->layout()->indexOf(slip->momentAxisGroup()), 2);
}

void TestInputPanel::axesGroupOnTheShowPage() {
    auto *showPage = window_->findChild<ShowPage *>();
    AxesSettingsBox *axes = showPage->axes();
    QCOMPARE(showPage->layout()->indexOf(axes), 1);
    QCOMPARE(axes->objectName(), QStringLiteral("axesBox"));
    QCOMPARE(axes->title(), QStringLiteral("Axes"));
    QStringList axisLines;
    // Both axes must yield the same thirteen lines, differing only in the prefix, such as axisXMin
    // and axisYMin. The Problem label is expected hidden because nothing is wrong with the default
    // ranges.
    for (const char *axis : {"X", "Y"}) {
        const QString p = QStringLiteral("axis") + QLatin1String(axis);
        axisLines << "holder " + p + "Box"
                  << "label subHeading"
                  << "label Title"
                  << "edit " + p + "Title"
                  << "check " + p + "Auto \"Auto\""
                  << "label Min"
                  << "spin " + p + "Min"
                  << "label Max"
                  << "spin " + p + "Max"
                  << "label Interval"
                  << "spin " + p + "Interval"
                  << "label " + p + "Problem (hidden)"
                  << "end";
    }
    // Six lines for the frame and font, twice thirteen for the axes and two for the foot make 34,
    // compared in order, so a control that is added, moved or renamed shows up here.
    const QStringList expected = QStringList{"check showAxisFrame \"Show axis frame\"",
                                             "check showOriginMarker \"Show origin marker at (0, 0)\"",
                                             "label Font size:",
                                             "spin axisFontSize",
                                             "stretch",
                                             "spacing 4"} +
                                 axisLines +
                                 QStringList{"button resetAxisPosition \"Reset axis position\"", "link axes"};
    QCOMPARE(pagewalk::lines(axes), expected);
    QVERIFY(!axes->resetPositionButton()->icon().isNull());
    // That the topic exists is checked by helpListsThePanelTopicsInTableOrder; here it is just the
    // wording.
    for (const tarvelo::HelpTopic &topic : window_->parts().help->topics()) {
        if (topic.id == QLatin1String("axes")) {
            QCOMPARE(topic.title, QStringLiteral("Axes and labels"));
            QVERIFY(topic.body.contains("puts it back at the bottom-left of the axis range"));
        }
    }
    QCOMPARE(pagewalk::toolTipOf(axes, "axisXAuto"),
             QStringLiteral("Auto: from the section's low end to 10% past its high end, round intervals"));
}

QTEST_MAIN(TestInputPanel)
#include "moc_WindowTestCase.cpp"
#include "tst_inputpanel.moc"
