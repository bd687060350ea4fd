// The Analysis page without a window: its groups and widgets in order, its defaults, the ranges
// of its fields and the trial circle's group that waits for the search panel.
#include "PageWalk.h"
#include "StepPageFakeServices.h"

#include "document/ProjectDocument.h"
#include "inputs/AnalysisPage.h"
#include "widgets/PreciseSpinBox.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace pagetest;

namespace {

// What the window does around the page: an edit is signalled with the views standing aside and
// recorded for real; loading and undo show the document again.
class WindowServices : public StepPageFakeServices {
public:
    explicit WindowServices(tarvelo::ProjectDocument &document) : document_(document) {}

    // The base class logs the request first, so a test can check the events list and the real undo
    // stack side by side.
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        StepPageFakeServices::commitEdit(parts, stepName);
        {
            // While this is true, Fixture's handler for analysisSettingsChanged returns without
            // calling refreshFromDocument, so the page is not written to from the document in the
            // middle of its own edit. The inner block ends the guard before the snapshot is
            // pushed.
            const QScopedValueRollback guard(notifyingOwnEdit, true);
            document_.notifyChanged(parts);
        }
        document_.pushSnapshotIfChanged(stepName);
    }
    // Pushes the step directly, with no notifyChanged and no commitEdit, which is why a direction
    // change leaves a single entry in the events list.
    void onAnalysisDirectionChanged() override {
        StepPageFakeServices::onAnalysisDirectionChanged();
        document_.pushSnapshotIfChanged(QStringLiteral("Change Analysis Direction"));
    }

    bool notifyingOwnEdit = false;

private:
    tarvelo::ProjectDocument &document_;
};

struct Fixture {
    Fixture() : services(document), page(document, services) {
        document.setUndoStack(&undoStack);
        QObject::connect(&document, &tarvelo::ProjectDocument::analysisSettingsChanged, &page, [this] {
            if (!services.notifyingOwnEdit)
                page.refreshFromDocument();
        });
        // The case is started before the baseline is taken, so setting it up is not part of the
        // first step a test records. The tests rely on this when they read the step at index 0.
        document.startSingleCase(QStringLiteral("Case 1"));
        document.takeSnapshotBaseline();
    }

    // The order of these members matters: services is built from the document, and page from both.
    // They are destroyed in reverse, so the page goes before what it refers to.
    tarvelo::ProjectDocument document;
    QUndoStack undoStack;
    WindowServices services;
    tarvelo::AnalysisPage page;
};

} // namespace

// Qt Test takes the rows for a test from the slot of the same name with _data added, so the two
// names must be changed together.
class TestAnalysisPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widgetsInOrder();
    void fieldsKeepTheirRanges_data();
    void fieldsKeepTheirRanges();
    void trialCircleKeepsTheWholeValue_data();
    void trialCircleKeepsTheWholeValue();
    void fieldsWriteTheDocument_data();
    void fieldsWriteTheDocument();
    void directionIsRecordedAtOnce();
    void gleToleranceNote_data();
    void gleToleranceNote();
};

// The page is compared with a full list, so a widget added, dropped or moved anywhere in it needs
// a change here as well.
void TestAnalysisPage::widgetsInOrder() {
    tarvelo::ProjectDocument document;
    StepPageFakeServices services;
    tarvelo::AnalysisPage page(document, services);
    const QStringList expected = {
        "group \"Analysis direction\"",
        "combo directionCombo \"Left -> Right (default: crest on the left)|Right -> Left (crest on the right)\" "
        "(hidden)",
        "segments directionSegments \"Left \u2192 Right|Right \u2192 Left\"",
        "label analysisDirectionNote",
        "link direction",
        "end",
        "group \"Slices\"",
        "label Target number of slices",
        "spin sliceCountSpin",
        "label Lambda convergence\n|Fm - Ff|",
        "spin gleLambdaTol",
        "label gleLambdaTolNote (hidden)",
        "end",
    };
    QCOMPARE(pagewalk::lines(&page), expected);

    QCOMPARE(pagewalk::toolTipOf(&page, "directionSegments", 0),
             QStringLiteral("Crest on the left, the mass slides right"));
    QCOMPARE(pagewalk::toolTipOf(&page, "directionSegments", 1),
             QStringLiteral("Crest on the right, the mass slides left"));
    QVERIFY(pagewalk::toolTipOf(&page, "sliceCountSpin").startsWith("The slice count aimed at. Slice boundaries go"));
    QVERIFY(pagewalk::toolTipOf(&page, "gleLambdaTol").endsWith("SLOPE/W's own default is 0.001."));
    // The fake keeps the title and the label's text as they were when helpTopic was called. at()
    // throws if the page never registered this id.
    QCOMPARE(services.topics.at("direction").first, QStringLiteral("Analysis direction"));
    QVERIFY(
        services.topics.at("direction").second.contains("Left -> Right (the default) expects the crest on the left"));
    QVERIFY(page.analysisDirectionNote()->wordWrap());
    QCOMPARE(page.gleLambdaTolNote()->styleSheet(), QStringLiteral("color: #a00;"));
    // The form's fields stay at their size: the narrow panel does not stretch them.
    auto *slices = page.findChild<QGroupBox *>(QStringLiteral("slicesGroup"));
    QCOMPARE(slices->findChild<QFormLayout *>()->fieldGrowthPolicy(), QFormLayout::FieldsStayAtSizeHint);

    // The defaults of a new page.
    QCOMPARE(page.directionCombo()->currentIndex(), 0);
    QCOMPARE(page.directionSegments()->currentIndex(), 0);
    QCOMPARE(page.sliceCountSpin()->value(), 30);
    // This value needs the six decimals checked next: a spin box rounds to its decimals, so with
    // four it would round to 0.
    QCOMPARE(page.gleLambdaTol()->value(), 0.00001);
    QCOMPARE(page.gleLambdaTol()->decimals(), 6);
    QCOMPARE(page.gleLambdaTol()->singleStep(), 0.00001);

    // The trial circle is built here, hidden and in no layout, for the search panel to place.
    QGroupBox *circle = page.trialCircleGroup();
    // With the page as parent, the group is deleted with the page unless it is given another
    // parent.
    QCOMPARE(circle->parentWidget(), &page);
    QVERIFY(pagewalk::hiddenWhenBuilt(circle));
    QCOMPARE(page.layout()->indexOf(circle), -1);
    QCOMPARE(circle->title(), QStringLiteral("Trial circle"));
    QStringList circleLines;
    pagewalk::walk(circle->layout(), circleLines);
    QCOMPARE(circleLines, (QStringList{"label Center X (m)", "spin circleCenterX", "label Center Y (m)",
                                       "spin circleCenterY", "label Radius (m)", "spin circleRadius"}));
    const double defaults[3] = {-8.5, 21.5, 23.612};
    const tarvelo::PreciseSpinBox *fields[3] = {page.circleCenterX(), page.circleCenterY(), page.circleRadius()};
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(fields[k]->value(), defaults[k]);
        QCOMPARE(fields[k]->shownDecimals(), 4);
        QCOMPARE(fields[k]->singleStep(), 0.5);
        QVERIFY(fields[k]->toolTip().startsWith("Shown to 4 decimals; the field keeps the whole value"));
    }
}

// Each row sets a value past a limit and names the limit the field must stop at, so 500 slices
// become 200. Slice counts are doubles here too, so that the same columns serve both kinds of spin
// box.
void TestAnalysisPage::fieldsKeepTheirRanges_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("kept");
    QTest::newRow("slices below 4") << "sliceCountSpin" << 1.0 << 4.0;
    QTest::newRow("slices above 200") << "sliceCountSpin" << 500.0 << 200.0;
    QTest::newRow("tolerance below 0.000001") << "gleLambdaTol" << 0.0 << 0.000001;
    QTest::newRow("tolerance above 0.01") << "gleLambdaTol" << 0.5 << 0.01;
    QTest::newRow("radius below 0.01") << "circleRadius" << 0.0 << 0.01;
    QTest::newRow("centre beyond the coordinate limit") << "circleCenterX" << -2e7 << -1e7;
}

void TestAnalysisPage::fieldsKeepTheirRanges() {
    QFETCH(QString, field);
    QFETCH(double, typed);
    QFETCH(double, kept);
    tarvelo::ProjectDocument document;
    StepPageFakeServices services;
    tarvelo::AnalysisPage page(document, services);
    // The lookup goes by type as well as by name. A QDoubleSpinBox is not a QSpinBox, so for the
    // tolerance and circle fields this gives null and the other branch runs.
    if (auto *whole = page.findChild<QSpinBox *>(field)) {
        whole->setValue(static_cast<int>(typed));
        QCOMPARE(double(whole->value()), kept);
    } else {
        auto *spin = page.findChild<QDoubleSpinBox *>(field);
        QVERIFY(spin);
        spin->setValue(typed);
        QCOMPARE(spin->value(), kept);
    }
}

void TestAnalysisPage::trialCircleKeepsTheWholeValue_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("kept");
    // 6.6431 is just what the field already shows for 6.643098765, so the whole value stays. With
    // a 0 added, the text differs from the shown one and is taken as a new number, 0.000001235
    // larger than the old.
    QTest::newRow("the digits shown") << "6.6431" << 6.643098765;
    QTest::newRow("a trailing 0") << "6.64310" << 6.6431;
    QTest::newRow("another number") << "7" << 7.0;
}

void TestAnalysisPage::trialCircleKeepsTheWholeValue() {
    QFETCH(QString, typed);
    QFETCH(double, kept);
    tarvelo::ProjectDocument document;
    StepPageFakeServices services;
    tarvelo::AnalysisPage page(document, services);
    tarvelo::PreciseSpinBox *radius = page.circleRadius();
    radius->setValue(6.643098765); // as a search puts it in
    QCOMPARE(radius->text(), QStringLiteral("6.6431"));
    // The text goes into the inner line edit because setValue would bypass the reading of typed
    // text, which is what is tested. interpretText then makes the field read it at once, with no
    // Enter or loss of focus.
    radius->findChild<QLineEdit *>()->setText(typed);
    radius->interpretText();
    QCOMPARE(radius->value(), kept);
}

void TestAnalysisPage::fieldsWriteTheDocument_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("typed");
    QTest::addColumn<bool>("circle"); // a field of the trial circle
    QTest::newRow("slices") << "sliceCountSpin" << 45.0 << false;
    QTest::newRow("lambda tolerance") << "gleLambdaTol" << 0.0001 << false;
    QTest::newRow("centre x") << "circleCenterX" << 3.25 << true;
    QTest::newRow("centre y") << "circleCenterY" << -2.5 << true;
    QTest::newRow("radius") << "circleRadius" << 12.0 << true;
}

void TestAnalysisPage::fieldsWriteTheDocument() {
    QFETCH(QString, field);
    QFETCH(double, typed);
    QFETCH(bool, circle);
    Fixture f;
    // The circle starts out not shown, and the baseline is taken again so that this is not counted
    // in the edit's step. Each row can then tell whether its own edit turned the circle on.
    f.document.edit().analysis.trialCircle.shown = false;
    f.document.takeSnapshotBaseline();
    const std::function<double()> record = [&f, field]() -> double {
        const tarvelo::ProjectState &project = f.document.state();
        if (field == QLatin1String("sliceCountSpin"))
            return project.analysis.sliceCount;
        if (field == QLatin1String("gleLambdaTol"))
            return project.settings.gleLambdaTol;
        const tarvelo::TrialCircle &c = project.analysis.trialCircle;
        // A name not matched so far reads the radius, so a row for another field needs its own
        // branch here.
        return field == QLatin1String("circleCenterX") ? c.xc : field == QLatin1String("circleCenterY") ? c.yc : c.r;
    };
    auto *spin = f.page.findChild<QAbstractSpinBox *>(field);
    // The field was found through the common base class, which has no setValue. The static_cast
    // holds as long as a field that is not a QSpinBox is a QDoubleSpinBox.
    const auto set = [spin](double value) {
        if (auto *whole = qobject_cast<QSpinBox *>(spin))
            whole->setValue(int(value));
        else
            static_cast<QDoubleSpinBox *>(spin)->setValue(value);
    };
    const double before = record();

    // The record follows the field as it changes; the edit is recorded when it is finished.
    set(typed);
    QCOMPARE(record(), typed);
    QCOMPARE(f.undoStack.count(), 0);
    // Sent by hand, since the page is not shown and no Enter or focus change causes it.
    Q_EMIT spin->editingFinished();
    QCOMPARE(f.services.events, (QStringList{"redraw", "commit Edit parameters"}));
    QCOMPARE(f.undoStack.text(0), QStringLiteral("Edit parameters"));
    // A circle typed in is a circle to show.
    QCOMPARE(f.document.state().analysis.trialCircle.shown, circle);

    // Finished again without a change: no redraw (it would drop the results), no step.
    Q_EMIT spin->editingFinished();
    QCOMPARE(f.services.events.size(), 2);

    // Undo shows the old value, and the field records nothing of it.
    f.undoStack.undo();
    QCOMPARE(record(), before);
    if (auto *whole = qobject_cast<QSpinBox *>(spin))
        QCOMPARE(double(whole->value()), before);
    else
        QCOMPARE(static_cast<QDoubleSpinBox *>(spin)->value(), before);
    // count() includes undone commands, so 1 means the step is still there for redo. A newly
    // pushed step would replace it and leave 1 too; the unchanged events size is what shows that
    // refreshing the field asked for no commit.
    QCOMPARE(f.undoStack.count(), 1);
    QCOMPARE(f.services.events.size(), 2);
}

void TestAnalysisPage::directionIsRecordedAtOnce() {
    Fixture f;
    pagewalk::clickSegment(f.page.directionSegments(), 1);
    QVERIFY(f.document.state().analysis.reversed);
    QCOMPARE(f.services.events, QStringList{"direction changed"});
    QCOMPARE(f.undoStack.text(0), QStringLiteral("Change Analysis Direction"));
    f.undoStack.undo();
    QVERIFY(!f.document.state().analysis.reversed);
    QCOMPARE(f.page.directionCombo()->currentIndex(), 0);
    QCOMPARE(f.page.directionSegments()->currentIndex(), 0);
    // Still the one event from the click: putting the combo and the segments back on undo must not
    // count as a new choice.
    QCOMPARE(f.services.events.size(), 1);

    // Chosen elsewhere (the grid area's menu on the section): as if chosen here.
    f.page.setAnalysisDirection(true);
    QVERIFY(f.document.state().analysis.reversed);
    QCOMPARE(f.page.directionSegments()->currentIndex(), 1);
    QCOMPARE(f.services.events, (QStringList{"direction changed", "direction changed"}));
    // Index 0 again, because a push after an undo drops the undone step and takes its place.
    QCOMPARE(f.undoStack.text(0), QStringLiteral("Change Analysis Direction"));
}

void TestAnalysisPage::gleToleranceNote_data() {
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QString>("note");
    QTest::newRow("default") << 1e-5 << QString();
    // 0.000011 here and 0.000009 in the last row are the nearest values to the default that six
    // decimals can hold, so the note has to appear at the smallest change the field allows.
    QTest::newRow("looser") << 1.1e-5
                            << "Looser than the default 0.000010 that this program was checked with against SLOPE/W.";
    QTest::newRow("tighter") << 9e-6
                             << "Tighter than the default 0.000010 that this program was checked with against SLOPE/W.";
}

void TestAnalysisPage::gleToleranceNote() {
    QFETCH(double, tolerance);
    QFETCH(QString, note);
    Fixture f;
    QLabel *shown = f.page.gleLambdaTolNote();
    // Typed into the field.
    f.page.gleLambdaTol()->setValue(tolerance);
    QCOMPARE(shown->text(), note);
    // isVisibleTo asks whether the label would show if the page did. isVisible would be false in
    // each row, as the page itself is never shown.
    QCOMPARE(shown->isVisibleTo(&f.page), !note.isEmpty());
    // Loaded with a project (or brought back by undo) after another tolerance was shown.
    f.page.gleLambdaTol()->setValue(0.002);
    // The 0.002 just set put up the "looser" note, so the default row now checks that a note is
    // taken away, and the tighter row that its text is replaced.
    f.document.edit().settings.gleLambdaTol = tolerance;
    // Sent outside commitEdit, so notifyingOwnEdit is false and the page refreshes itself from the
    // document.
    f.document.notifyChanged(tarvelo::ProjectDocument::AnalysisSettings);
    QCOMPARE(shown->text(), note);
    QCOMPARE(shown->isVisibleTo(&f.page), !note.isEmpty());
}

// Makes a main function with a QApplication, which widgets need. The .moc include has to stay
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestAnalysisPage)
#include "tst_analysispage.moc"
