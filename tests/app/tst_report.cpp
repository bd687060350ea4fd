// The report command through the whole window: a report per chosen case, each from the top of a
// page, with the open case, the case list, the view and the results left as they were; the question when
// results are hidden; the file name and its folder; stale results dropped before printing; a
// file that cannot be written reported as such; and the results rows, card and critical method
// taken from the case, whatever the results table shows.
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/ResultRows.h"
#include "report/ReportExport.h"
#include "results/CasesPanel.h"
#include "tests/support/file_size_limit.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <cerrno>
#include <cstring>

#include <functional>
#include <set>
#include <stdexcept>

namespace {

const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::Reinforcement |
    tarvelo::ProjectDocument::AnalysisSettings;

// A homogeneous slope falling to the right, analysed on one given circle.
void drawSlope(tarvelo::ProjectState &state, double radius) {
    state.points = {{1, 0.0, 0.0}, {2, 50.0, 0.0}, {3, 50.0, 5.0}, {4, 30.0, 5.0}, {5, 15.0, 15.0}, {6, 0.0, 15.0}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 18.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
    state.analysis.sliceCount = 30;
    state.analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    state.analysis.trialCircle = {true, 25.0, 25.0, radius};
}

QStringList pageTexts(const QString &path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Each report's text, its pages joined: a report begins with the title at the top of a page.
QStringList reportTexts(const QStringList &pages) {
    QStringList reports;
    for (const QString &page : pages) {
        if (page.trimmed().startsWith(QStringLiteral("Zeziz Erevodeza Analysis Report")) || reports.isEmpty())
            reports << page;
        else
            reports.last() += page;
    }
    return reports;
}

// The cases printed, in page order, by the "Analysis case" line under each title.
QStringList reportsIn(const QStringList &pages) {
    QStringList cases;
    for (const QString &report : reportTexts(pages)) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Analysis case: ([^\\n]+)")).match(report);
        cases << (match.hasMatch() ? match.captured(1).trimmed() : QString());
    }
    return cases;
}

// Runs action once the next modal window is up.
void whenModal(const std::function<void(QWidget *)> &action) {
    QTimer::singleShot(0, qApp, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(action);
            return;
        }
        action(modal);
    });
}

} // namespace

class TestReportWindow : public WindowTestCase {
    Q_OBJECT

public:
    TestReportWindow() {
        // The report takes the application's font; a fixed family keeps the PDF's text known.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(9);
        QApplication::setFont(font);
    }

private Q_SLOTS:
    void everyCaseOnPagesOfItsOwn_data();
    void everyCaseOnPagesOfItsOwn();
    void failurePartWayLeavesTheWindowAsItWas();
    void hiddenResultsQuestion();
    void fileNameAndFolder();
    void staleResultPrintsUnanalysed();
    void unwritableFileIsNoSuccess();
    void fullDeviceKeepsTheOldReport();
    void unreadableCaseIsLeftOut();
    void openCasePrintsItsStoredRows();
    void openCaseAloneLeavesTheTableAsItWas();
    void caseRecordsNotTheTable_data();
    void caseRecordsNotTheTable();
    void movedCircleRowsPrintOnceAfterSwitchingBack();

private:
    // Three cases "Case 1" to "Case 3" (or count of them) on circles of different radii, all run.
    void threeRunCases(int count = 3) {
        tarvelo::ProjectDocument *document = window_->document();
        std::vector<tarvelo::AnalysisCase> cases = document->cases();
        for (int k = 2; k <= count; ++k) {
            tarvelo::ProjectState other;
            drawSlope(other, 20.0 + k);
            tarvelo::AnalysisCase entry;
            entry.name = QStringLiteral("Case %1").arg(k);
            entry.state = tarvelo::projectToJsonString(other);
            cases.push_back(entry);
        }
        drawSlope(document->edit(), 21.2);
        document->notifyChanged(kEveryPart);
        document->setCases(cases, 0);
        window_->findChild<QAction *>(QStringLiteral("searchAction"))->trigger();
        for (const tarvelo::AnalysisCase &entry : document->cases())
            QVERIFY(entry.criticalFs);
    }
    void setContents(tarvelo::ReportContents::Cases cases) {
        window_->document()->edit().settings.reportContents.cases = cases;
    }
    QTableWidget *table() const { return window_->findChild<QTableWidget *>(QStringLiteral("resultsTable")); }
    int visibleRows() const {
        int shown = 0;
        for (int row = 0; row < table()->rowCount(); ++row)
            shown += table()->isRowHidden(row) ? 0 : 1;
        return shown;
    }
    QTemporaryDir dir_;
};

void TestReportWindow::everyCaseOnPagesOfItsOwn_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("open");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("all") << int(tarvelo::ReportContents::All) << QList<int>{0, 1, 2} << 0
                         << QStringList{"Case 1", "Case 2", "Case 3"};
    QTest::newRow("ticked 0 and 2, case 1 open")
        << int(tarvelo::ReportContents::Ticked) << QList<int>{0, 2} << 1 << QStringList{"Case 1", "Case 3"};
    QTest::newRow("ticked none: the open case")
        << int(tarvelo::ReportContents::Ticked) << QList<int>{} << 2 << QStringList{"Case 3"};
}

void TestReportWindow::everyCaseOnPagesOfItsOwn() {
    QFETCH(int, choice);
    QFETCH(QList<int>, ticked);
    QFETCH(int, open);
    QFETCH(QStringList, printed);
    threeRunCases();
    tarvelo::ProjectDocument *document = window_->document();
    window_->parts().casesPanel->caseList()->setCurrentRow(open);
    QCOMPARE(document->openCaseIndex(), open);
    for (int k = 0; k < 3; ++k)
        document->setCaseTicked(k, ticked.contains(k));
    setContents(tarvelo::ReportContents::Cases(choice));
    const int undoSteps = window_->undoStack()->count();
    const int shownBefore = visibleRows();
    QVERIFY(shownBefore > 0);
    std::vector<bool> hiddenBefore;
    for (int row = 0; row < table()->rowCount(); ++row)
        hiddenBefore.push_back(table()->isRowHidden(row));

    const QString path = dir_.filePath(QStringLiteral("cases.pdf"));
    QVERIFY(QMetaObject::invokeMethod(window_->parts().reportExport, "exportReportToPdf", Q_ARG(QString, path)));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Report exported to %1").arg(path));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #060;"));

    const QStringList pages = pageTexts(path);
    QCOMPARE(reportsIn(pages), printed);
    // Each case's report is analysed, with its own results; no page is left blank.
    for (const QString &page : pages)
        QVERIFY(!page.trimmed().isEmpty());
    for (const QString &report : reportTexts(pages))
        QVERIFY2(report.contains(QStringLiteral("Critical circle: Xc = 25.0000 m")), qPrintable(report));

    // The window is as it was: the open case, its rows as shown, its F.S., no undo step.
    QCOMPARE(document->openCaseIndex(), open);
    QCOMPARE(window_->parts().casesPanel->caseList()->currentRow(), open);
    QCOMPARE(int(hiddenBefore.size()), table()->rowCount());
    for (int row = 0; row < table()->rowCount(); ++row)
        QCOMPARE(table()->isRowHidden(row), hiddenBefore[std::size_t(row)]);
    QCOMPARE(window_->canvas()->resultsShown().criticalFs, *document->cases()[std::size_t(open)].criticalFs);
    QCOMPARE(window_->undoStack()->count(), undoSteps);
    QVERIFY(!document->isModified() || undoSteps > 0);
}

void TestReportWindow::failurePartWayLeavesTheWindowAsItWas() {
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    threeRunCases(5);
    if (QTest::currentTestFailed())
        return;
    // The first case open, the results table showing every case's rows as the run left them.
    tarvelo::ProjectDocument *document = window_->document();
    QCOMPARE(document->openCaseIndex(), 0);
    setContents(tarvelo::ReportContents::All);
    SlopeCanvas *canvas = window_->canvas();
    // The user's own view of the section, zoomed in off the fit, with a corner picked.
    canvas->zoomIn();
    canvas->zoomIn();
    const std::set<SlopeCanvas::ObjectKey> selected{SlopeCanvas::keyOf(tarvelo::ObjectKind::Region, 4)};
    canvas->setSelectedObjects(selected);
    QApplication::processEvents();

    const SlopeCanvas::ViewState view = canvas->captureViewState();
    const QSize canvasSize = canvas->size();
    const QImage shown = canvas->grab().toImage();
    const int undoIndex = window_->undoStack()->index();
    const int undoCount = window_->undoStack()->count();
    const bool modified = document->isModified();
    const std::string openState = document->projectToJsonString();
    std::vector<bool> hiddenRows;
    for (int row = 0; row < table()->rowCount(); ++row)
        hiddenRows.push_back(table()->isRowHidden(row));
    QCOMPARE(visibleRows(), table()->rowCount());

    // The third printed case fails while it is drawn.
    int drawn = 0;
    window_->parts().reportExport->source().setLineSource([&drawn](tarvelo::CaseReportInput &input, const auto &...) {
        if (++drawn == 3)
            throw std::runtime_error("injected failure in " + input.caseName.toStdString());
    });
    QString warning;
    whenModal([&warning](QWidget *box) {
        warning = static_cast<QMessageBox *>(box)->text();
        static_cast<QMessageBox *>(box)->accept();
    });
    const QString path = dir_.filePath(QStringLiteral("failed.pdf"));
    QVERIFY(!window_->parts().reportExport->exportReportToPdf(path));
    QCOMPARE(drawn, 3);
    QCOMPARE(warning, QStringLiteral("The report could not be written to %1: injected failure in Case 3")
                          .arg(QDir::toNativeSeparators(path)));
    QVERIFY(!QFile::exists(path));
    QApplication::processEvents();

    QCOMPARE(document->openCaseIndex(), 0);
    QCOMPARE(window_->parts().casesPanel->caseList()->currentRow(), 0);
    QVERIFY(document->projectToJsonString() == openState);
    QVERIFY(canvas->selectedObjects() == selected);
    const SlopeCanvas::ViewState after = canvas->captureViewState();
    QVERIFY(after.worldXMin == view.worldXMin && after.worldXMax == view.worldXMax &&
            after.worldYMin == view.worldYMin && after.worldYMax == view.worldYMax && after.autoFit == view.autoFit);
    QCOMPARE(canvas->size(), canvasSize);
    QCOMPARE(canvas->grab().toImage(), shown);
    QCOMPARE(window_->undoStack()->index(), undoIndex);
    QCOMPARE(window_->undoStack()->count(), undoCount);
    QCOMPARE(document->isModified(), modified);
    QCOMPARE(int(hiddenRows.size()), table()->rowCount());
    for (int row = 0; row < table()->rowCount(); ++row)
        QCOMPARE(table()->isRowHidden(row), hiddenRows[std::size_t(row)]);
}

void TestReportWindow::hiddenResultsQuestion() {
    tarvelo::ReportExport *report = window_->parts().reportExport;
    SlopeCanvas *canvas = window_->canvas();
    // Not hidden: no question.
    QVERIFY(report->askAboutHiddenResults());

    canvas->setResultsHidden(true);
    QString shownText;
    whenModal([&shownText](QWidget *box) {
        QCOMPARE(box->objectName(), QStringLiteral("hiddenResultsBox"));
        shownText = static_cast<QMessageBox *>(box)->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QVERIFY(!report->askAboutHiddenResults());
    QCOMPARE(shownText, QStringLiteral("Results are hidden on the section; the report will not show the slip "
                                       "surface. Create the report anyway?"));
    QVERIFY(canvas->resultsShown().resultsHidden);

    whenModal([](QWidget *box) { box->findChild<QPushButton *>(QStringLiteral("hiddenResultsWithout"))->click(); });
    QVERIFY(report->askAboutHiddenResults());
    QVERIFY(canvas->resultsShown().resultsHidden);

    whenModal([](QWidget *box) { box->findChild<QPushButton *>(QStringLiteral("hiddenResultsShow"))->click(); });
    QVERIFY(report->askAboutHiddenResults());
    QVERIFY(!canvas->resultsShown().resultsHidden);
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Results shown again."));

    // Cancelled at the question: no contents dialog, no file.
    canvas->setResultsHidden(true);
    bool asked = false;
    report->setFileChooser([&asked](QWidget *, const QString &, const QString &, const QString &) {
        asked = true;
        return QString();
    });
    whenModal([](QWidget *box) {
        QCOMPARE(box->objectName(), QStringLiteral("hiddenResultsBox"));
        box->findChild<QPushButton *>(QStringLiteral("hiddenResultsCancel"))->click();
    });
    report->onPrintExportReport();
    QVERIFY(!asked);
}

void TestReportWindow::fileNameAndFolder() {
    tarvelo::ReportExport *report = window_->parts().reportExport;
    QDir(dir_.path()).mkpath(QStringLiteral("first"));
    QDir(dir_.path()).mkpath(QStringLiteral("second"));
    QString answer;
    QString suggested;
    QString caption;
    QString filter;
    report->setFileChooser([&](QWidget *, const QString &c, const QString &s, const QString &f) {
        caption = c;
        suggested = s;
        filter = f;
        return answer;
    });
    bool allCases = false;
    const auto command = [&] {
        whenModal([&allCases](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("reportContentsDialog"));
            if (allCases)
                dialog->findChild<QRadioButton *>(QStringLiteral("reportCasesAll"))->setChecked(true);
            static_cast<QDialog *>(dialog)->accept();
        });
        report->onPrintExportReport();
    };

    answer = dir_.filePath(QStringLiteral("first/report"));
    command();
    QCOMPARE(caption, QStringLiteral("Export Report"));
    QCOMPARE(filter, QStringLiteral("PDF Files (*.pdf)"));
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("slope_stability_report.pdf"));
    QVERIFY(QFile::exists(answer + QStringLiteral(".pdf")));
    QVERIFY(!QFile::exists(answer));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Report exported to %1.pdf").arg(answer));
    // The contents unchanged: no undo step; changed: the one step "Report Contents".
    const int steps = window_->undoStack()->count();
    QCOMPARE(window_->undoStack()->text(steps - 1) == QStringLiteral("Report Contents"), false);

    // The folder is offered again; a name ending in the suffix in capitals is taken as it is.
    answer = dir_.filePath(QStringLiteral("first/Upper.PDF"));
    command();
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(dir_.filePath(QStringLiteral("first/x"))).absolutePath());
    QVERIFY(QFile::exists(answer));
    QVERIFY(!QFile::exists(answer + QStringLiteral(".pdf")));

    // A folder the report could not be written to is not offered next time.
    answer = dir_.filePath(QStringLiteral("missing/report"));
    QString failure;
    whenModal([&failure](QWidget *dialog) {
        static_cast<QDialog *>(dialog)->accept();
        whenModal([&failure](QWidget *box) {
            failure = box->objectName();
            static_cast<QDialog *>(box)->accept();
        });
    });
    report->onPrintExportReport();
    QCOMPARE(failure, QStringLiteral("exportReportFailedBox"));
    answer.clear();
    command();
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(dir_.filePath(QStringLiteral("first/x"))).absolutePath());

    answer = dir_.filePath(QStringLiteral("second/other.pdf"));
    allCases = true;
    command();
    QCOMPARE(window_->undoStack()->count(), steps + 1);
    QCOMPARE(window_->undoStack()->text(steps), QStringLiteral("Report Contents"));
    QCOMPARE(window_->document()->state().settings.reportContents.cases, tarvelo::ReportContents::All);
    allCases = false;
    answer.clear(); // cancelled: nothing written, no status
    window_->statusLine()->setText(QString());
    command();
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(dir_.filePath(QStringLiteral("second/x"))).absolutePath());
    QVERIFY(window_->statusLine()->text().isEmpty());
}

void TestReportWindow::staleResultPrintsUnanalysed() {
    threeRunCases();
    tarvelo::ProjectDocument *document = window_->document();
    // Case 3 edited after its run (its stored circle changed): its result is stale.
    {
        tarvelo::ProjectState edited;
        drawSlope(edited, 26.0);
        document->editCases()[2].state = tarvelo::projectToJsonString(edited);
    }
    setContents(tarvelo::ReportContents::All);
    const QString path = dir_.filePath(QStringLiteral("stale.pdf"));
    QVERIFY(window_->parts().reportExport->exportReportToPdf(path));
    const QStringList pages = pageTexts(path);
    QCOMPARE(reportsIn(pages), QStringList({"Case 1", "Case 2", "Case 3"}));
    const QString flat = reportTexts(pages).last().simplified();
    QVERIFY2(flat.contains(QStringLiteral("Trial circle: Xc = 25.000 m, Yc = 25.000 m, R = 26.000 m (not analysed)")),
             qPrintable(flat));
    QVERIFY(flat.contains(QStringLiteral("No results for this case yet; it has not been analysed.")));
    QVERIFY(flat.contains(QStringLiteral("Analysis results (not analysed)")));
    QVERIFY(!flat.contains(QStringLiteral("Slice forces:")));
    QVERIFY(!document->cases()[2].criticalFs);
}

void TestReportWindow::unwritableFileIsNoSuccess() {
    threeRunCases();
    window_->parts().casesPanel->caseList()->setCurrentRow(1);
    setContents(tarvelo::ReportContents::All);
    window_->statusLine()->setText(QStringLiteral("before"));
    QString warning;
    whenModal([&warning](QWidget *box) {
        QCOMPARE(box->objectName(), QStringLiteral("exportReportFailedBox"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Export Report"));
        warning = static_cast<QMessageBox *>(box)->text();
        static_cast<QMessageBox *>(box)->accept();
    });
    const QString path = dir_.filePath(QStringLiteral("missing/folder/report.pdf"));
    QVERIFY(!window_->parts().reportExport->exportReportToPdf(path));
    QCOMPARE(warning, QStringLiteral("The report could not be written to %1: %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(ENOENT))));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("before"));
    // A path that names a folder: the folder and why.
    const QString folder = dir_.filePath(QStringLiteral("a folder.pdf"));
    QVERIFY(QDir().mkpath(folder));
    whenModal([&warning](QWidget *box) {
        warning = static_cast<QMessageBox *>(box)->text();
        static_cast<QMessageBox *>(box)->accept();
    });
    QVERIFY(!window_->parts().reportExport->exportReportToPdf(folder));
    QCOMPARE(
        warning,
        QStringLiteral("The report could not be written to %1: it is a folder").arg(QDir::toNativeSeparators(folder)));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(window_->document()->openCaseIndex(), 1);

    // An old report is left whole when the new one cannot be finished.
    const QString old = dir_.filePath(QStringLiteral("old.pdf"));
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old report");
    file.close();
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir_.path()).isWritable()) {
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("the folder cannot be made read-only here (running as root)");
    }
    whenModal([](QWidget *box) { static_cast<QMessageBox *>(box)->accept(); });
    QVERIFY(!window_->parts().reportExport->exportReportToPdf(old));
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old report"));
    QCOMPARE(window_->document()->openCaseIndex(), 1);
}

void TestReportWindow::fullDeviceKeepsTheOldReport() {
#ifdef Q_OS_UNIX
    threeRunCases();
    setContents(tarvelo::ReportContents::All);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.pdf"));
    QVERIFY(window_->parts().reportExport->exportReportToPdf(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    window_->statusLine()->setText(QStringLiteral("before"));

    // The same report again, on a device that fills up just before its end.
    QString warning;
    whenModal([&warning](QWidget *box) {
        QCOMPARE(box->objectName(), QStringLiteral("exportReportFailedBox"));
        warning = static_cast<QMessageBox *>(box)->text();
        static_cast<QMessageBox *>(box)->accept();
    });
    {
        const test_support::FileSizeLimit limit(rlim_t(old.size() - 100));
        QVERIFY(!window_->parts().reportExport->exportReportToPdf(path));
    }
    QCOMPARE(warning, QStringLiteral("The report could not be written to %1: ").arg(QDir::toNativeSeparators(path)) +
                          test_support::FileSizeLimit::reason());
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("before"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.pdf")});
#else
    QSKIP("The file size limit that stands for a full device is a POSIX one.");
#endif
}

void TestReportWindow::unreadableCaseIsLeftOut() {
    threeRunCases();
    window_->document()->editCases()[1].state = "{not a project";
    setContents(tarvelo::ReportContents::All);
    const QString path = dir_.filePath(QStringLiteral("unreadable.pdf"));
    QVERIFY(window_->parts().reportExport->exportReportToPdf(path));
    // Not the open case printed twice under another's place: the case is missing, no page blank.
    QCOMPARE(reportsIn(pageTexts(path)), QStringList({"Case 1", "Case 3"}));
    QCOMPARE(window_->document()->openCaseIndex(), 0);
}

void TestReportWindow::openCasePrintsItsStoredRows() {
    threeRunCases();
    // A run of the other cases only: the table was emptied for it, and the open case's rows come
    // back from what the case stored.
    tarvelo::ProjectDocument *document = window_->document();
    document->setCaseTicked(0, false);
    window_->findChild<QAction *>(QStringLiteral("searchAction"))->trigger();
    QCOMPARE(document->openCaseIndex(), 0);
    setContents(tarvelo::ReportContents::Current);
    // The picture without contours; the canvas shows them again afterwards.
    window_->document()->edit().settings.reportContents.sections[tarvelo::ReportContents::Contour] = false;
    window_->canvas()->setViewGroupShown(SlopeCanvas::Contour, true);
    const QString path = dir_.filePath(QStringLiteral("open.pdf"));
    QVERIFY(window_->parts().reportExport->exportReportToPdf(path));
    const QString flat = pageTexts(path).join(QString()).simplified();
    QVERIFY2(flat.contains(QStringLiteral("Critical circle: Xc = 25.0000 m, Yc = 25.0000 m, R = 21.2000 m")),
             qPrintable(flat));
    QCOMPARE(flat.count(QStringLiteral("Morgenstern-Price: FS = ")), 1);
    QVERIFY(!flat.contains(QStringLiteral("not analysed")));
    QVERIFY(flat.contains(QStringLiteral("not printed: F.S. contour in the picture")));
    QVERIFY((window_->canvas()->viewChoices().viewGroups >> unsigned(SlopeCanvas::Contour)) & 1u);
}

void TestReportWindow::openCaseAloneLeavesTheTableAsItWas() {
    // A searched case whose circle was then moved by hand: the table shows the moved circle's
    // rows, which the case also stores. The report prints them once and the table stays as it was.
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit(), 21.2);
    tarvelo::SearchSettings &search = document->edit().analysis.search;
    search.method = tarvelo::SearchSettings::GridSearch;
    search.gridXInc = 3;
    search.gridYInc = 3;
    search.radii = 4;
    document->notifyChanged(kEveryPart);
    window_->findChild<QAction *>(QStringLiteral("searchAction"))->trigger();
    QVERIFY(document->cases()[0].criticalFs);
    Q_EMIT window_->canvas()->circleExploreFinished(25.0, 25.0, 21.2);
    QVERIFY(document->cases()[0].criticalFs);
    QCOMPARE(table()->item(0, 0)->text(), QStringLiteral("Case 1 [moved circle]"));
    const int rows = table()->rowCount();
    QCOMPARE(visibleRows(), rows);

    setContents(tarvelo::ReportContents::Current);
    const QString path = dir_.filePath(QStringLiteral("moved.pdf"));
    QVERIFY(window_->parts().reportExport->exportReportToPdf(path));
    const QString flat = pageTexts(path).join(QString()).simplified();
    QCOMPARE(flat.count(QStringLiteral("Morgenstern-Price: FS = ")), 1);
    QCOMPARE(table()->rowCount(), rows);
    QCOMPARE(visibleRows(), rows);
}

void TestReportWindow::caseRecordsNotTheTable_data() {
    QTest::addColumn<bool>("otherRows"); // false: the table emptied by hand
    QTest::newRow("table emptied") << false;
    QTest::newRow("table holding other rows") << true;
}

void TestReportWindow::caseRecordsNotTheTable() {
    QFETCH(bool, otherRows);
    threeRunCases();
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::AnalysisCase &open = document->editCases()[0];
    QVERIFY(!open.resultRows.empty());
    // Card details the run did not give, so that the card printed can only be the case's.
    open.slidingMass = 123.4;
    open.deepestSlice = 5.67;
    // Decimals changed since the run: the kept rows still read 3 decimals.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 5);

    table()->setRowCount(0);
    if (otherRows) {
        table()->setRowCount(1);
        table()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Case 1")));
        table()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Stray method")));
        auto *fs = new QTableWidgetItem(QStringLiteral("9.876"));
        fs->setData(Qt::UserRole, 9.876);
        table()->setItem(0, 2, fs);
        table()->setItem(0, 3, new QTableWidgetItem(QStringLiteral("stray note")));
    }

    // What the command prints for the open case: the case's rows, their numbers with the decimals
    // of now, its card and its critical method.
    const tarvelo::CaseReportInput input = window_->parts().reportExport->source().gather();
    QCOMPARE(input.resultRows.size(), open.resultRows.size());
    for (std::size_t k = 0; k < open.resultRows.size(); ++k) {
        const tarvelo::ResultRow &kept = open.resultRows[k];
        QCOMPARE(input.resultRows[k].caseCell, kept[0]->text);
        QCOMPARE(input.resultRows[k].method, kept[1]->text);
        QCOMPARE(input.resultRows[k].notes, kept[3]->text);
        if (const std::optional<double> fs = tarvelo::fsNumberOf(kept[2].get()))
            QCOMPARE(input.resultRows[k].fs, QString::number(*fs, 'f', 5));
        else
            QCOMPARE(input.resultRows[k].fs, kept[2]->text);
    }
    QVERIFY(input.card.hasFs);
    QCOMPARE(input.card.fs, *open.criticalFs);
    QVERIFY(input.card.slidingArea);
    QCOMPARE(*input.card.slidingArea, 123.4);
    QCOMPARE(input.criticalFsMethod, open.criticalFsMethod);
    QVERIFY(!input.criticalFsMethod.isEmpty());

    setContents(tarvelo::ReportContents::Current);
    const QString path = dir_.filePath(QStringLiteral("records.pdf"));
    QVERIFY(window_->parts().reportExport->exportReportToPdf(path));
    const QString flat = pageTexts(path).join(QString()).simplified();
    QVERIFY2(!flat.contains(QStringLiteral("not analysed")), qPrintable(flat));
    QVERIFY(!flat.contains(QStringLiteral("Stray method")));
    QVERIFY(flat.contains(QStringLiteral("Sliding mass 123.4 m2")));
    QVERIFY(flat.contains(QStringLiteral("Deepest slice 5.67 m")));
    const QRegularExpression fiveDecimals(QStringLiteral("Morgenstern-Price: FS = \\d+\\.\\d{5}\\b"));
    QCOMPARE(flat.count(fiveDecimals), 1);
    // The table is the window's; the report left it alone.
    QCOMPARE(table()->rowCount(), otherRows ? 1 : 0);
}

void TestReportWindow::movedCircleRowsPrintOnceAfterSwitchingBack() {
    // A moved circle's rows carry a tag after the case's name. A switch away and back does not
    // find them by the name, so the case's kept copies are shown again beside the hidden first
    // ones: the table then holds them twice, the case once.
    threeRunCases();
    tarvelo::ProjectDocument *document = window_->document();
    Q_EMIT window_->canvas()->circleExploreFinished(25.0, 25.0, 21.2);
    QVERIFY(document->cases()[0].criticalFs);
    const std::size_t kept = document->cases()[0].resultRows.size();
    QListWidget *list = window_->parts().casesPanel->caseList();
    list->setCurrentRow(1);
    list->setCurrentRow(0);
    QCOMPARE(document->openCaseIndex(), 0);
    int tagged = 0;
    for (int row = 0; row < table()->rowCount(); ++row)
        tagged += table()->item(row, 0)->text() == QStringLiteral("Case 1 [moved circle]") ? 1 : 0;
    QCOMPARE(tagged, int(2 * kept));

    setContents(tarvelo::ReportContents::Current);
    const QString path = dir_.filePath(QStringLiteral("switched.pdf"));
    QVERIFY(window_->parts().reportExport->exportReportToPdf(path));
    const QString flat = pageTexts(path).join(QString()).simplified();
    QCOMPARE(flat.count(QStringLiteral("[moved circle] Morgenstern-Price: FS = ")), 1);
}

QTEST_MAIN(TestReportWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_report.moc"
