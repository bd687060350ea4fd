// The case list without a window: what each row says and how it is coloured, the case buttons
// that follow the open case, the rows' layout with a shortened name, and the folded chip's click
// and wheel.
#include "../widgets/TestSettings.h"

#include "document/ProjectDocument.h"
#include "results/CaseListDelegate.h"
#include "results/CaseServices.h"
#include "results/CasesPanel.h"
#include "widgets/CasesChip.h"
#include "widgets/Preferences.h"
#include "widgets/Theme.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <optional>

using tarvelo::AnalysisCase;
using tarvelo::CaseListDelegate;
using tarvelo::CasesPanel;
using tarvelo::ProjectDocument;

namespace {

// Drives a CasesPanel bound to a new ProjectDocument in each test, then reads the outcome from the
// list's items, the buttons and signal spies. Filling or reordering the document is expected to
// reach the list by itself; refreshCaseList is called by hand only after a preference changed or a
// batch ended. The expected decimals and colours rest on default preferences, so these are private
// to the run and cleared before each test. The elision, row layout and chip tests use
// CaseListDelegate and CasesChip directly, with no document behind them.
std::vector<AnalysisCase> namedCases(const QStringList &names) {
    std::vector<AnalysisCase> cases;
    for (const QString &name : names) {
        AnalysisCase entry;
        entry.name = name;
        cases.push_back(entry);
    }
    return cases;
}

// Searches the card's descendants by object name. A name that matches nothing gives null, and the
// callers dereference the result at once, so the name must be one the panel really sets.
QToolButton *button(const CasesPanel &panel, const char *name) {
    return panel.card()->findChild<QToolButton *>(QLatin1String(name));
}

// An item with no brush of its own also reads as black here, because a default QBrush is black.
QColor foregroundOf(const QListWidgetItem *item) {
    return item->data(Qt::ForegroundRole).value<QBrush>().color();
}

// Counts what the list asks of the window.
struct CountingServices : tarvelo::CaseServices {
    void commitPendingEdits() override {}
    void leaveOpenCase() override {}
    void refreshCaseOverlays() override {}
    void updateContourOverlay() override {}
    void refreshResultsSummary() override { ++summaries; }
    void refreshCaseCard() override { ++cards; }
    bool batchRunning() const override { return batch; }
    // Both counters run from the moment the services are attached, so a test sets them to zero
    // before the step it measures.
    int summaries = 0;
    int cards = 0;
    // Handed to the panel through batchRunning(); setting it makes the panel believe that a batch
    // is under way.
    bool batch = false;
};

// The delta is the vertical angle in eighths of a degree, positive away from the user; 120 is one
// notch of an ordinary wheel. sendEvent delivers at once, so any signal has been emitted by the
// time this returns.
void sendWheel(QWidget *widget, int delta) {
    const QPointF at(5, 5);
    QWheelEvent wheel(at, widget->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Renaming one of a pair without the other leaves the test
// without its rows.
class TestCaseList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void rowSaysTheCaseAndItsFs_data();
    void rowSaysTheCaseAndItsFs();
    void newDecimalsShowAtTheNextRebuild();
    void buttonsFollowTheOpenCase_data();
    void buttonsFollowTheOpenCase();
    void rebuildingNeverSwitchesAndWaitsForABatchToEnd();
    void nameIsShortenedKeepingTheCopyTail_data();
    void nameIsShortenedKeepingTheCopyTail();
    void rowLayoutKeepsTheFsAtTheRight();
    void chipClickAndWheel();

private:
    // Held as a member so that it outlives the last test, not just initTestCase.
    std::unique_ptr<PrivateSettings> settings_;
};

// Runs once. If the check fails here, Qt Test runs none of the tests, so they cannot go on with
// settings that are not valid.
void TestCaseList::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

// Runs before each test and also before each data row. Without it the five decimals and the
// all-black criteria stored by newDecimalsShowAtTheNextRebuild could reach later tests.
void TestCaseList::init() {
    PrivateSettings::clear();
}

void TestCaseList::rowSaysTheCaseAndItsFs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<double>>("fs");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QColor>("colour");
    // Taken from the theme, so that these rows follow a change of palette, while the band colours
    // below are fixed values.
    const QColor secondary = tarvelo::theme::color(QStringLiteral("@textSecondary"));
    // A typed variable, because a value streamed into a row must have exactly the column's type;
    // std::nullopt or a bare 1.2 would not match std::optional<double>.
    const std::optional<double> none;
    QTest::newRow("not run") << "Dry" << none << false << false << "Dry\tnot run"
                             << "Dry" << secondary;
    // Default criteria 1.5, 1.3, 1.0: 1.2 is in the third band.
    QTest::newRow("band 3") << "Dry" << std::optional<double>(1.2) << false << false << "Dry\t1.200"
                            << "Dry\nCritical FS 1.200, Spencer" << QColor(0xc2, 0x41, 0x0c);
    // A limit belongs to the band it opens: 1.5 exactly is still black.
    QTest::newRow("band 1 at its limit") << "Dry" << std::optional<double>(1.5) << false << false << "Dry\t1.500"
                                         << "Dry\nCritical FS 1.500, Spencer" << QColor(Qt::black);
    QTest::newRow("below 1") << "Dry" << std::optional<double>(0.95) << false << false << "Dry\t0.950"
                             << "Dry\nCritical FS 0.950, Spencer" << QColor(0xc0, 0x00, 0x00);
    // The mark shows in three places: "(file)" after the number, a second line in the tool tip and
    // a colour of its own.
    QTest::newRow("from the file")
        << "Dry" << std::optional<double>(1.31) << false << true << "Dry\t1.310 (file)"
        << "Dry\nCritical FS 1.310, Spencer\nLoaded from the file: computed 2024-05-01T10:00:00, build abc1234. "
           "Run the case again to see its rows."
        << QColor(0x1d, 0x4e, 0xd8);
    // A run that every method refused has rows but no F.S.: it reads as run, not as "not run".
    QTest::newRow("run, no F.S.") << "Dry" << none << true << false << "Dry\tno F.S."
                                  << "Dry" << secondary;
    // The name is the user's text: a tool tip never renders it as markup.
    QTest::newRow("markup in the name") << "<b>Dam</b>" << none << false << false << "<b>Dam</b>\tnot run"
                                        << "<p style='white-space:pre'>&lt;b&gt;Dam&lt;/b&gt;</p>" << secondary;
}

void TestCaseList::rowSaysTheCaseAndItsFs() {
    QFETCH(QString, name);
    QFETCH(std::optional<double>, fs);
    QFETCH(bool, refused);
    QFETCH(bool, fromFile);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QColor, colour);
    ProjectDocument document;
    CasesPanel panel(&document, QIcon());
    // The case under test is the second one and stays closed, since the document opens index 0.
    std::vector<AnalysisCase> cases = namedCases({QStringLiteral("First"), name});
    cases[1].criticalFs = fs;
    // Set in every row, even without an F.S.; the "not run" tool tip shows that the method alone
    // adds nothing. The same holds for the time and build below, which appear only when fromFile
    // is set.
    cases[1].criticalFsMethod = QStringLiteral("Spencer");
    // One empty row is enough: having rows but no criticalFs is what turns "not run" into "no
    // F.S.".
    if (refused)
        cases[1].resultRows.push_back(tarvelo::ResultRow{});
    cases[1].fromFile = fromFile;
    cases[1].computedAt = QStringLiteral("2024-05-01T10:00:00");
    cases[1].computedBuild = QStringLiteral("abc1234");
    cases[1].checked = false;
    // The panel rebuilds its list in answer to this call; the checks below make no refresh of
    // their own.
    document.setCases(cases, 0);

    const QListWidgetItem *item = panel.caseList()->item(1);
    QCOMPARE(item->text(), text);
    QCOMPARE(item->toolTip(), toolTip);
    QCOMPARE(foregroundOf(item), colour);
    QCOMPARE(item->checkState(), Qt::Unchecked);
    QVERIFY(item->flags().testFlag(Qt::ItemIsUserCheckable));
    // The first case was never given a tick, so this also pins that a new AnalysisCase starts out
    // ticked.
    QCOMPARE(panel.caseList()->item(0)->checkState(), Qt::Checked);
}

void TestCaseList::newDecimalsShowAtTheNextRebuild() {
    ProjectDocument document;
    CasesPanel panel(&document, QIcon());
    std::vector<AnalysisCase> cases = namedCases({QStringLiteral("A")});
    // Chosen to round differently at each setting: 1.235 with three decimals, 1.23457 with five.
    cases[0].criticalFs = 1.234567;
    document.setCases(cases, 0);
    QCOMPARE(panel.caseList()->item(0)->text(), QStringLiteral("A\t1.235"));
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 5);
    panel.refreshCaseList();
    QCOMPARE(panel.caseList()->item(0)->text(), QStringLiteral("A\t1.23457"));
    // By the default criteria 1.234567 falls in the third band, which is not black, so the black
    // found below must come from this preference.
    tarvelo::setFsCriteriaPreference([] {
        tarvelo::FsCriteria allBlack;
        allBlack.allBlack = true;
        return allBlack;
    }());
    panel.refreshCaseList();
    QCOMPARE(foregroundOf(panel.caseList()->item(0)), QColor(Qt::black));
}

// Delete depends on how many cases there are, Up and Down on where the open case stands.
void TestCaseList::buttonsFollowTheOpenCase_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<bool>("canGoUp");
    QTest::addColumn<bool>("canGoDown");
    QTest::newRow("one case") << 1 << 0 << false << false << false;
    QTest::newRow("first of three") << 3 << 0 << true << false << true;
    QTest::newRow("middle") << 3 << 1 << true << true << true;
    QTest::newRow("last of three") << 3 << 2 << true << true << false;
    // With no case open there is nothing to move, yet Delete stays enabled because three cases
    // remain.
    QTest::newRow("none open") << 3 << -1 << true << false << false;
}

void TestCaseList::buttonsFollowTheOpenCase() {
    QFETCH(int, count);
    QFETCH(int, open);
    QFETCH(bool, canDelete);
    QFETCH(bool, canGoUp);
    QFETCH(bool, canGoDown);
    ProjectDocument document;
    CasesPanel panel(&document, QIcon());
    // Takes the first names only: a count of 1 gives just "A". An open index of -1 must come back
    // as the list's current row, which is Qt's value for no current row.
    document.setCases(namedCases(QStringList{"A", "B", "C"}.mid(0, count)), open);
    QCOMPARE(button(panel, "casesDelete")->isEnabled(), canDelete);
    QCOMPARE(button(panel, "casesUp")->isEnabled(), canGoUp);
    QCOMPARE(button(panel, "casesDown")->isEnabled(), canGoDown);
    QCOMPARE(panel.caseList()->currentRow(), open);
}

void TestCaseList::rebuildingNeverSwitchesAndWaitsForABatchToEnd() {
    ProjectDocument document;
    CasesPanel panel(&document, QIcon());
    CountingServices services;
    panel.setCaseServices(&services);
    document.setCases(namedCases({"A", "B", "C"}), 0);
    // Both spies start after the cases are set, so that filling the list is not counted.
    QSignalSpy switched(&document, &ProjectDocument::caseSwitched);
    QSignalSpy rowChanged(panel.caseList(), &QListWidget::currentRowChanged);

    // The open case moves elsewhere in the document: the list follows without opening anything.
    services.summaries = services.cards = 0;
    // A, B, C becomes B, C, A, and the open case A goes from row 0 to row 2.
    document.moveCase(0, 2);
    QCOMPARE(panel.caseList()->currentRow(), 2);
    QCOMPARE(panel.caseList()->item(2)->text(), QStringLiteral("A\tnot run"));
    QCOMPARE(switched.count(), 0);
    // The current row did change, from 0 to 2, but silently. A currentRowChanged signal during a
    // rebuild would look like the user choosing another case.
    QCOMPARE(rowChanged.count(), 0);
    QCOMPARE(document.openCaseIndex(), 2);
    QCOMPARE(services.summaries, 1);
    QCOMPARE(services.cards, 1);

    // A batch run opens its cases in turn: the list, the card and the summary wait for its end.
    services.batch = true;
    // The document is back to A, B, C with A open, while the list must go on showing B, C, A with
    // row 2 current.
    document.moveCase(2, 0);
    QCOMPARE(panel.caseList()->currentRow(), 2);
    QCOMPARE(panel.caseList()->item(0)->text(), QStringLiteral("B\tnot run"));
    QCOMPARE(services.summaries, 1);
    QCOMPARE(services.cards, 1);
    // The rebuild the batch asks for as it ends catches up with everything.
    services.batch = false;
    // One rebuild makes up for the move held back, and asks for the summary and the card once
    // each, so both counters go from 1 to 2.
    panel.refreshCaseList();
    QCOMPARE(panel.caseList()->currentRow(), 0);
    QCOMPARE(panel.caseList()->item(0)->text(), QStringLiteral("A\tnot run"));
    QCOMPARE(switched.count(), 0);
    QCOMPARE(rowChanged.count(), 0);
    QCOMPARE(services.summaries, 2);
    QCOMPARE(services.cards, 2);

    // Five rows always stay in view.
    const int row = panel.caseList()->sizeHintForRow(0);
    // sizeHintForRow gives -1 when there is no such row, so this makes sure a real height enters
    // the sum. A row of 20 with a frame of 1 would give 5 * 20 + 2 * 1 = 102.
    QVERIFY(row >= 1);
    QCOMPARE(panel.caseList()->minimumHeight(), 5 * row + 2 * panel.caseList()->frameWidth());
}

void TestCaseList::nameIsShortenedKeepingTheCopyTail_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fitting"); // a text whose width is the room given
    QTest::addColumn<QString>("elision"); // "none", "head", "middle", "end"
    const QString longHead = QStringLiteral("Rapid drawdown with the full seismic load");
    QTest::newRow("fits") << "Dry"
                          << "Dry"
                          << "none";
    // The room is that of ten letters and the tail, so the head must give up some letters to the
    // ellipsis.
    QTest::newRow("copy tail kept") << longHead + " (copy 12)"
                                    << "Rapid draw (copy 12)"
                                    << "head";
    // The room is just the tail's own width. With nothing left for the head, the tail is not kept
    // whole and the cut falls inside the text.
    QTest::newRow("no room before the tail") << longHead + " (copy 12)"
                                             << " (copy 12)"
                                             << "middle";
    QTest::newRow("plain long name") << longHead << "Rapid drawdown"
                                     << "end";
    // "(copy)" without a number is no tail the list keeps.
    QTest::newRow("unnumbered copy") << longHead + " (copy)"
                                     << "Rapid drawdown"
                                     << "end";
}

void TestCaseList::nameIsShortenedKeepingTheCopyTail() {
    QFETCH(QString, name);
    QFETCH(QString, fitting);
    QFETCH(QString, elision);
    const QFontMetrics metrics(QApplication::font());
    // The room is measured from a sample text instead of being given in pixels, so the rows hold
    // for whatever font the machine has.
    const int width = metrics.horizontalAdvance(fitting);
    const QString shown = CaseListDelegate::elideName(name, metrics, width);
    // Holds for every row: the shortened name is never wider than the room, ellipsis included.
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
    const QChar ellipsis(0x2026);
    if (elision == QLatin1String("none")) {
        QCOMPARE(shown, name);
    } else if (elision == QLatin1String("head")) {
        QVERIFY2(shown.endsWith(QStringLiteral("\u2026 (copy 12)")), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("Rap")));
    } else if (elision == QLatin1String("middle")) {
        QVERIFY2(shown.contains(ellipsis) && !shown.endsWith(ellipsis) && !shown.startsWith(ellipsis),
                 qPrintable(shown));
        QVERIFY(!shown.endsWith(QStringLiteral(" (copy 12)")));
    } else {
        QVERIFY2(shown.endsWith(ellipsis) && shown.startsWith(QStringLiteral("Rapid")), qPrintable(shown));
    }
}

void TestCaseList::rowLayoutKeepsTheFsAtTheRight() {
    QListWidget list;
    list.resize(260, 200);
    // setItemDelegate does not take ownership, so the list is made the parent and deletes the
    // delegate.
    auto *delegate = new CaseListDelegate(&list);
    list.setItemDelegate(delegate);
    const QString name = QStringLiteral("A very long case name that cannot fit beside its F.S. (copy 3)");
    // The tab parts the name from the F.S. text, in the same form as the rows the panel writes.
    auto *item = new QListWidgetItem(name + QStringLiteral("\t1.234"), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    auto *bare = new QListWidgetItem(QStringLiteral("No tab here"), &list);
    list.show();
    // The list must be laid out before visualItemRect is asked for the real place of a row.
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QStyleOptionViewItem option;
    // Fills in the font, palette and state that a view would pass when painting; the row's
    // rectangle has to be set separately.
    option.initFrom(list.viewport());
    option.widget = &list;
    option.rect = list.visualItemRect(item);
    const tarvelo::CaseRowLayout layout = delegate->layoutFor(option, list.indexFromItem(item));
    const QFontMetrics metrics(option.font);
    QCOMPARE(layout.fsText, QStringLiteral("1.234"));
    // QRect::right() is the last column inside the rectangle, so the viewport ends at width - 1,
    // and one space is kept free before that edge.
    QVERIFY(layout.fsRect.right() <= list.viewport()->width() - 1 - metrics.horizontalAdvance(QLatin1Char(' ')));
    QCOMPARE(layout.fsRect.width(), metrics.horizontalAdvance(QStringLiteral("1.234")));
    // Two spaces between the name and the F.S.; the name keeps its copy tail.
    QCOMPARE(layout.fsRect.left() - layout.nameRect.right() - 1, metrics.horizontalAdvance(QStringLiteral("  ")));
    QVERIFY(layout.nameText.endsWith(QStringLiteral("\u2026 (copy 3)")));
    QVERIFY(metrics.horizontalAdvance(layout.nameText) <= layout.nameRect.width());

    option.rect = list.visualItemRect(bare);
    // Without a tab the whole text is the name and the F.S. is empty, so no gap is set aside for
    // it.
    const tarvelo::CaseRowLayout plain = delegate->layoutFor(option, list.indexFromItem(bare));
    QVERIFY(plain.fsText.isEmpty());
    QCOMPARE(plain.nameText, QStringLiteral("No tab here"));
    QCOMPARE(plain.nameRect.right(), plain.fsRect.right()); // the whole width is the name's
}

void TestCaseList::chipClickAndWheel() {
    tarvelo::CasesChip chip;
    chip.resize(200, 30);
    chip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chip));
    QSignalSpy list(&chip, &tarvelo::CasesChip::listRequested);
    QSignalSpy step(&chip, &tarvelo::CasesChip::stepRequested);

    // The click is the release over the chip: a press dragged off it asks for nothing.
    QTest::mousePress(&chip, Qt::LeftButton, {}, QPoint(190, 15));
    QCOMPARE(list.count(), 0);
    // The chip is 200 wide, so x = 250 lies outside it although the chip still receives the
    // release.
    QTest::mouseRelease(&chip, Qt::LeftButton, {}, QPoint(250, 15));
    QCOMPARE(list.count(), 0);
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(190, 15));
    QCOMPARE(list.count(), 1);

    // Empties the spy after reading it, so each check sees only the steps taken since the one
    // before.
    const auto steps = [&step] {
        QList<int> taken;
        for (const QList<QVariant> &call : std::as_const(step))
            taken << call.at(0).toInt();
        step.clear();
        return taken;
    };
    // Three notches of 40 make one step towards the user: the next case.
    for (int k = 0; k < 3; ++k)
        sendWheel(&chip, -40);
    // Three times -40 is -120, one full step; the sign turns round, as a negative delta means a
    // later case.
    QCOMPARE(steps(), QList<int>{1});
    // One turn of 240 away from the user: two cases back.
    sendWheel(&chip, 240);
    // 240 holds two steps of 120, sent as two signals of -1 and not as one of -2.
    QCOMPARE(steps(), (QList<int>{-1, -1}));
    // 80 one way, then back: the 80 are dropped and the count starts again.
    sendWheel(&chip, 80);
    sendWheel(&chip, -80);
    QCOMPARE(steps(), QList<int>{});
    sendWheel(&chip, -40);
    // The turn back left -80, and -40 more makes -120, one step. Had the first 80 still counted,
    // the sum would be -40 and no step would follow.
    QCOMPARE(steps(), QList<int>{1});
}

// Supplies main() with the QApplication that the widgets and font metrics need. The moc include
// after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestCaseList)
#include "tst_caselist.moc"
