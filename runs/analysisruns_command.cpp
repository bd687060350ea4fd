// The Run command: the checks before anything runs, the water-table question, one case or every
// ticked case in turn, and the closing status, with the results view put back after a cancelled
// single run.
#include "runs/AnalysisRuns.h"

#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "runs/RunServices.h"
#include "widgets/Preferences.h"

#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTableWidget>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace tarvelo {

namespace {

using json = nlohmann::json;

// What the results view showed before a run, so that a cancelled single run can put it back.
struct ResultsViewSnapshot {
    QString statusText;
    std::vector<std::vector<std::unique_ptr<QTableWidgetItem>>> rows; // null: an empty cell
    std::vector<bool> hidden;
    QStringList warningLines;
    QString blockWarning;
    bool trialCircleShown = false;
};

ResultsViewSnapshot takeSnapshot(const StatusLine *statusLine, RunServices &services, const ProjectDocument &document) {
    ResultsViewSnapshot snapshot;
    if (statusLine)
        snapshot.statusText = statusLine->text();
    if (const QTableWidget *table = services.resultsTable()) {
        for (int row = 0; row < table->rowCount(); ++row) {
            std::vector<std::unique_ptr<QTableWidgetItem>> cells;
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem *item = table->item(row, column);
                cells.emplace_back(item ? item->clone() : nullptr);
            }
            snapshot.rows.push_back(std::move(cells));
            snapshot.hidden.push_back(table->isRowHidden(row));
        }
    }
    snapshot.warningLines = services.analysisWarningLines();
    snapshot.blockWarning = services.blockSearchWarning();
    snapshot.trialCircleShown = document.state().analysis.trialCircle.shown;
    return snapshot;
}

void putSnapshotBack(const ResultsViewSnapshot &snapshot, RunServices &services, ProjectDocument &document) {
    if (QTableWidget *table = services.resultsTable()) {
        // Emptied first, so that no cell of the cancelled run stays where the snapshot had none.
        table->setRowCount(0);
        table->setRowCount(int(snapshot.rows.size()));
        for (std::size_t row = 0; row < snapshot.rows.size(); ++row) {
            for (std::size_t column = 0; column < snapshot.rows[row].size(); ++column) {
                if (const auto &item = snapshot.rows[row][column])
                    table->setItem(int(row), int(column), item->clone());
            }
            table->setRowHidden(int(row), snapshot.hidden[row]);
        }
    }
    services.setAnalysisWarningLines(snapshot.warningLines);
    services.setBlockSearchWarning(snapshot.blockWarning);
    document.edit().analysis.trialCircle.shown = snapshot.trialCircleShown;
}

// The first line of a single run whose Cancel came after it had applied a surface.
QString cancelledResultKeptText() {
    return QStringLiteral("Search cancelled after its result was applied: that result is kept and shown (best so "
                          "far).");
}

bool cancelPressed(const QProgressDialog *dialog, bool cancelled) {
    return dialog && (cancelled || dialog->wasCanceled());
}

// The regions array of a case's state; throws a JSON error when the state is not of that shape.
const json &regionsOf(const json &state) {
    return state.at("geometry").at("regions");
}

// True when some region of the state takes part in the analysis (is not "No soil").
bool hasSoil(const json &state) {
    const json &regions = regionsOf(state);
    if (regions.is_null())
        return false;
    for (const json &region : regions) {
        if (!region.is_object() || !region.contains("material_id") || region.at("material_id").get<int>() != -2)
            return true;
    }
    return false;
}

QString jsonText(const json &value) {
    const std::string text = value.get<std::string>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::vector<int> AnalysisRuns::runList() const {
    std::vector<int> list;
    const std::vector<AnalysisCase> &cases = document_.cases();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (cases[k].checked)
            list.push_back(int(k));
    }
    if (list.empty())
        list.push_back(document_.openCaseIndex());
    return list;
}

namespace {

// The open case is read from its records; another case from its state as it would load now, which only the
// document's text of it gives. The two say the same of the open case: a blank number is written as null,
// a region without a material entry as Custom.
struct CaseReading {
    std::vector<std::string> states; // by place in the list; empty for the open case
    int open = 0;
};

CaseReading readCases(const ProjectDocument &document, const std::vector<int> &cases) {
    CaseReading reading;
    // An open index that names no case reads as any other that does not: its text is empty and read as no state.
    const int open = document.openCaseIndex();
    reading.open = open >= 0 && open < int(document.cases().size()) ? open : std::numeric_limits<int>::min();
    std::vector<int> others;
    for (const int index : cases)
        if (index != reading.open)
            others.push_back(index);
    // The whole project is written as text only when a case other than the open one is in the list.
    const std::vector<std::string> written =
        others.empty() ? std::vector<std::string>() : document.caseStatesNow(others);
    std::size_t next = 0;
    reading.states.resize(cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k)
        if (cases[k] != reading.open)
            reading.states[k] = written[next++];
    return reading;
}

bool hasSoil(const ProjectState &state) {
    for (std::size_t i = 0; i < state.regions.size(); ++i)
        if (regionMaterialId(state, int(i)) != kNoSoil)
            return true;
    return false;
}

// "material 4 \"Clay\": cohesion, phi empty", or empty when the material has every value.
QString blankMaterialLine(int id, const QString &name, bool noUnitWeight, bool noCohesion, bool noPhi) {
    QStringList missing;
    if (noUnitWeight)
        missing << AnalysisRuns::tr("unit weight");
    if (noCohesion)
        missing << AnalysisRuns::tr("cohesion");
    if (noPhi)
        missing << AnalysisRuns::tr("phi");
    if (missing.isEmpty())
        return {};
    const QString named = name.trimmed().isEmpty() ? QString() : QStringLiteral(" \"") + name + QLatin1Char('"');
    return AnalysisRuns::tr("material %1%2: %3 empty")
        .arg(QString::number(id), named, missing.join(QStringLiteral(", ")));
}

void addBlankMaterialLines(const ProjectState &state, QStringList &lines) {
    std::set<int> used;
    for (std::size_t i = 0; i < state.regions.size(); ++i)
        used.insert(regionMaterialId(state, int(i)));
    for (const Material &material : state.materials) {
        if (!used.count(material.id))
            continue;
        const QString line = blankMaterialLine(material.id, material.name, !std::isfinite(material.unitWeight),
                                               !std::isfinite(material.c), !std::isfinite(material.phi));
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
}

void addBlankMaterialLines(const json &state, QStringList &lines) {
    std::set<int> used;
    const json &regions = regionsOf(state);
    if (!regions.is_null()) {
        for (const json &region : regions)
            used.insert(region.value("material_id", -1));
    }
    const json materials = state.value("materials", json::array());
    for (const json &material : materials) {
        const int id = material.value("id", -1);
        if (!used.count(id))
            continue;
        const auto blank = [&material](const char *key) {
            return !material.contains(key) || material.at(key).is_null();
        };
        const QString name = material.contains("name") ? jsonText(material.at("name")) : QString();
        const QString line = blankMaterialLine(id, name, blank("unit_weight"), blank("c"), blank("phi_deg"));
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
}

// The points of the water table when it is in use.
std::optional<int> waterTableInUse(const ProjectState &state) {
    if (state.water.mode != PorePressureMode::WaterTable)
        return std::nullopt;
    return int(state.water.waterTablePoints.size());
}

std::optional<int> waterTableInUse(const json &state) {
    const auto pore = state.find("pore_pressure");
    if (pore == state.end() || !pore->contains("mode"))
        return std::nullopt;
    if (pore->at("mode").get<int>() != int(PorePressureMode::WaterTable))
        return std::nullopt;
    int count = 0;
    const auto points = state.find("water_table_points");
    if (points != state.end() && !points->is_null())
        count = points->is_array() || points->is_object() ? int(points->size()) : 1;
    return count;
}

} // namespace

QString AnalysisRuns::runProblem() const {
    if (document_.state().regions.empty())
        return tr("There is nothing to analyse yet: draw the cross section (or open a file) first.");

    const std::vector<int> cases = runList();
    const CaseReading reading = readCases(document_, cases);
    const auto stateOf = [&reading](std::size_t k) { return json::parse(reading.states[k]); };

    QStringList withoutSoil;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const int index = cases[k];
        try {
            if (!(index == reading.open ? hasSoil(document_.state()) : hasSoil(stateOf(k))))
                withoutSoil << document_.cases()[std::size_t(index)].name;
        } catch (const json::exception &) {
            // A state that cannot be read is left to the run itself.
        }
    }
    if (!withoutSoil.isEmpty())
        return tr("Every region is \"No soil\" in %1: there is nothing to analyse. Give a region a material first.")
            .arg(withoutSoil.join(QStringLiteral(", ")));

    QStringList lines;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        try {
            if (cases[k] == reading.open)
                addBlankMaterialLines(document_.state(), lines);
            else
                addBlankMaterialLines(stateOf(k), lines);
        } catch (const json::exception &) {
        }
    }
    if (!lines.isEmpty())
        return tr("A region uses a material with a value not filled in: %1. Fill it in (Materials page) first.")
            .arg(lines.join(QStringLiteral("; ")));
    return {};
}

QStringList AnalysisRuns::casesWithUnusableWaterTable(const std::vector<int> &cases) const {
    QStringList listed;
    const CaseReading reading = readCases(document_, cases);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const int index = cases[k];
        if (index < 0 || index >= int(document_.cases().size()))
            continue;
        try {
            const std::optional<int> count = index == reading.open ? waterTableInUse(document_.state())
                                                                   : waterTableInUse(json::parse(reading.states[k]));
            if (count && *count < 2)
                listed << QStringLiteral("%1 (%2 point%3)")
                              .arg(document_.cases()[std::size_t(index)].name, QString::number(*count),
                                   *count == 1 ? QString() : QStringLiteral("s"));
        } catch (const json::exception &) {
        }
    }
    return listed;
}

void AnalysisRuns::onSearchClicked() {
    // A second F5 that reaches the window while a run waits for its search (events are processed
    // then) must not start a run inside the run.
    if (runInProgress_ || searchProgressDialog_)
        return;
    runInProgress_ = true;
    Q_EMIT runStarted();
    const auto runEnds = qScopeGuard([this] {
        runInProgress_ = false;
        Q_EMIT runEnded();
    });

    services_.commitPendingEdits();

    if (const QString problem = runProblem(); !problem.isEmpty()) {
        QMessageBox box(QMessageBox::Information, tr("Search critical surface"), problem, QMessageBox::Ok,
                        dialogParent_);
        box.setObjectName(QStringLiteral("nothingToAnalyseBox"));
        box.setTextFormat(Qt::PlainText); // it names cases
        box.exec();
        if (statusLine_) {
            statusLine_->setStyleSheet(QStringLiteral("color: #a60;"));
            statusLine_->setText(tr("Not run: %1").arg(problem));
        }
        return;
    }

    if (const QStringList unusable = casesWithUnusableWaterTable(runList()); !unusable.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Water table not usable"),
                        QStringLiteral("The water table cannot be used. A water table needs at least 2 points:\n\n%1"
                                       "\n\nRun with NO pore water?")
                            .arg(unusable.join(QLatin1Char('\n'))),
                        QMessageBox::Yes | QMessageBox::No, dialogParent_);
        box.setObjectName(QStringLiteral("waterTableNotUsableBox"));
        box.setTextFormat(Qt::PlainText); // it names cases
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            if (statusLine_) {
                statusLine_->setStyleSheet(QStringLiteral("color: #a60;"));
                statusLine_->setText(tr("Not run: the water table has fewer than 2 points."));
            }
            return;
        }
    }

    const ResultsViewSnapshot snapshot = takeSnapshot(statusLine_, services_, document_);
    if (statusLine_)
        statusLine_->clear();
    endExploring();

    const std::vector<int> cases = runList();
    const int openIndex = document_.openCaseIndex();
    const bool openIndexValid = openIndex >= 0 && openIndex < int(document_.cases().size());
    const QString openName = openIndexValid ? document_.cases()[std::size_t(openIndex)].name : QString();

    if (cases != std::vector<int>{openIndex}) {
        beginSearchProgress();
        const int total = int(cases.size());
        runCaseBatch(cases, openIndex, [this, total, &openName](int succeeded) {
            const bool cancelled = cancelPressed(searchProgressDialog_, searchCancelled_);
            if (!statusLine_)
                return;
            if (cancelled) {
                statusLine_->setStyleSheet(QStringLiteral("color: #a00;"));
                statusLine_->setText(QStringLiteral("Search cancelled. %1 of %2 case(s) had finished; the rest are "
                                                    "unchanged. A cancelled search reports nothing rather than a "
                                                    "partial minimum, which would not be a minimum at all.")
                                         .arg(QString::number(succeeded), QString::number(total)));
            } else {
                statusLine_->setStyleSheet(succeeded == total ? QStringLiteral("color: #060;")
                                                              : QStringLiteral("color: #a00;"));
                statusLine_->setText(QStringLiteral("Searched %1 case(s); %2 succeeded; the view shows \"%3\".")
                                         .arg(QString::number(total), QString::number(succeeded), openName));
            }
        });
        endSearchProgress();
        // The summary over the tabs follows the case left open, whose rows the batch refilled.
        services_.refreshResultsSummary();
        return;
    }

    if (QTableWidget *table = services_.resultsTable())
        table->setRowCount(0);
    // Whether the case run applied a surface is read from what it left (its F.S., or an undo step
    // it recorded), not from the dialog: a Cancel pressed as the search ended stops nothing.
    const std::shared_ptr<const std::string> recordedBefore = document_.sharedLastSnapshot();
    beginSearchProgress();
    const std::optional<double> fs = runSearchForActiveCaseBody(openName, false);
    if (fs)
        services_.recordCaseResultDetails();
    const bool cancelled = endSearchProgress();
    const bool applied = fs || document_.sharedLastSnapshot() != recordedBefore;

    if (cancelled && applied) {
        // The case, its stored result and the undo stack hold the new surface: the view keeps it
        // too, and says the run was cancelled.
        if (statusLine_) {
            const QString runText = statusLine_->text();
            statusLine_->setStyleSheet(QStringLiteral("color: #a60;"));
            statusLine_->setText(cancelledResultKeptText() +
                                 (runText.isEmpty() ? QString() : QLatin1Char('\n') + runText));
        }
        services_.refreshResultsSummary();
        return;
    }
    if (!cancelled) {
        if (fs && statusLine_) {
            const int openNow = document_.openCaseIndex();
            const int warnings = openNow >= 0 && openNow < int(document_.cases().size())
                                     ? int(document_.cases()[std::size_t(openNow)].warnings.size())
                                     : 0;
            statusLine_->setBarText(warnings == 0
                                        ? tr("Searched 1 case; 1 succeeded.")
                                        : tr("Searched 1 case; 1 succeeded; %1 warning(s) on the card.").arg(warnings));
        }
        return;
    }

    putSnapshotBack(snapshot, services_, document_);
    QString text = QStringLiteral("Search cancelled; nothing changed. A cancelled search reports nothing rather than "
                                  "a partial minimum, which would not be a minimum at all");
    if (snapshot.rows.empty()) {
        if (canvas_)
            canvas_->clearCriticalFsLabel();
        const int openNow = document_.openCaseIndex();
        if (openNow >= 0 && openNow < int(document_.cases().size())) {
            AnalysisCase &entry = document_.editCases()[std::size_t(openNow)];
            entry.criticalFs.reset();
            entry.resultRows.clear();
            entry.gleChoiceLine.clear();
            entry.clearResultDetails();
            document_.notifyChanged(ProjectDocument::Cases);
        }
        text += QStringLiteral(". There are no results.");
    } else {
        text += QStringLiteral("; the results shown are the previous run's and still hold.");
        if (!snapshot.statusText.isEmpty())
            text += QLatin1Char('\n') + snapshot.statusText;
    }
    services_.refreshResultsSummary();
    if (statusLine_) {
        statusLine_->setStyleSheet(QStringLiteral("color: #a60;"));
        statusLine_->setText(text);
    }
}

void AnalysisRuns::paintBatchFrameAgain() {
    const QPointer<QWidget> frame = std::exchange(unpaintedFrame_, nullptr);
    if (!frame)
        return;
    frame->setUpdatesEnabled(true);
    // What was asked for while the frame was not painted (a dialog closed over it, say) may never
    // be painted otherwise.
    frame->repaint();
}

void AnalysisRuns::runCaseBatch(const std::vector<int> &cases, int restoreIndex,
                                const std::function<void(int succeeded)> &closing) {
    // Every case writes its F.S. values several times; the preferences they follow are read once.
    const FsPreferencesHold fsPreferences;
    document_.captureCurrentCaseState();
    if (QTableWidget *table = services_.resultsTable())
        table->setRowCount(0);
    batchRunning_ = true;
    // The window behind the dialog is not painted case by case: every case but the last is left
    // at once, and the batch ends on the case it began with, which is then painted once.
    const QPointer<QWidget> frame = dialogParent_ ? dialogParent_->window() : nullptr;
    if (frame && frame->updatesEnabled()) {
        frame->setUpdatesEnabled(false);
        unpaintedFrame_ = frame;
    }
    // Nor is each case's run log laid out on the status line: every case still writes its own
    // (its card keeps it), and the batch's closing line replaces the last.
    const QPointer<QWidget> statusView = statusLine_.data();
    const bool statusShown = statusView && !statusView->isHidden();
    if (statusShown)
        statusView->hide();
    const auto paintFrameAgain = qScopeGuard([this, statusView, statusShown] {
        if (statusShown && statusView)
            statusView->show();
        paintBatchFrameAgain();
    });
    // One dialog for the whole batch, shown by the batch's own clock: the dialog's timed showing
    // would come up whatever the cases did.
    if (searchProgressDialog_ && !searchProgressDialog_->isVisible() && !searchProgressDialog_->wasCanceled())
        searchProgressDialog_->reset();
    batchClock_.start();
    batchCaseCount_ = int(cases.size());
    batchProgressSeen_ = false;
    const auto clearBatchProgress = [this] {
        batchCaseNumber_ = 0;
        batchCaseCount_ = 0;
        batchCaseName_.clear();
        batchProgressSeen_ = false;
    };
    // Whatever a case run lets through, the batch state must not outlive the batch.
    // Each case's result and details set the undo baseline, which the next case's undo step reads
    // once: it is written then, not at every setting.
    document_.setDeferredBaselines(true);
    // Nor are the input pages filled case by case: they are filled once, from the case the batch
    // ends on.
    document_.holdViewRefreshes(true);
    // Each case's records are read as text several times over (their stored state, the prints of the
    // inputs, the states recorded, the check of the stored results): they are written once for each
    // state they are in. Nothing here keeps a reference from edit() across such a read.
    document_.holdOpenRecordsText(true);
    const auto textLetGo = qScopeGuard([this] { document_.holdOpenRecordsText(false); });
    auto batchEnds = qScopeGuard([this, clearBatchProgress] {
        document_.holdViewRefreshes(false);
        document_.setDeferredBaselines(false);
        batchRunning_ = false;
        clearBatchProgress();
        // The list waited for the batch's end.
        services_.refreshCaseList();
    });

    // The table is filled once a case; its columns are fitted once, when the last case is in.
    services_.holdResultsColumnFit(true);
    auto columnsFitted = qScopeGuard([this] { services_.holdResultsColumnFit(false); });

    int succeeded = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const int index = cases[k];
        document_.captureCurrentCaseState();
        services_.applyCaseState(index);
        const QString name = index >= 0 && index < int(document_.cases().size())
                                 ? document_.cases()[std::size_t(index)].name
                                 : QString();
        batchCaseNumber_ = int(k) + 1;
        batchCaseName_ = name;
        // A Cancel pressed between two cases stops the batch before the next one begins.
        if (!batchCaseStarts())
            break;
        if (runSearchForActiveCaseBody(name, true)) {
            services_.recordCaseResultDetails();
            ++succeeded;
            batchProgressSeen_ = true;
        }
        if (cancelPressed(searchProgressDialog_, searchCancelled_))
            break;
    }

    columnsFitted.dismiss();
    services_.holdResultsColumnFit(false);
    batchEnds.dismiss();
    document_.setDeferredBaselines(false);
    batchRunning_ = false;
    clearBatchProgress();
    document_.captureCurrentCaseState();
    services_.applyCaseState(restoreIndex);
    document_.holdViewRefreshes(false);
    document_.undoBaselineOnOpenCase();
    services_.refreshCaseList();
    // The case left open may not have been run (it was not ticked): the table, emptied for the
    // run, gets its stored rows back, so that it shows the result the case still holds.
    services_.showCaseResults(restoreIndex);

    QTableWidget *table = services_.resultsTable();
    if (table && restoreIndex >= 0 && restoreIndex < int(document_.cases().size())) {
        const QString restoredName = document_.cases()[std::size_t(restoreIndex)].name;
        std::vector<std::vector<QTableWidgetItem *>> first;
        std::vector<std::vector<QTableWidgetItem *>> rest;
        for (int row = 0; row < table->rowCount(); ++row) {
            std::vector<QTableWidgetItem *> items;
            for (int column = 0; column < table->columnCount(); ++column)
                items.push_back(table->takeItem(row, column));
            const bool restored = !items.empty() && items.front() && items.front()->text() == restoredName;
            (restored ? first : rest).push_back(std::move(items));
        }
        first.insert(first.end(), rest.begin(), rest.end());
        for (std::size_t row = 0; row < first.size(); ++row) {
            for (std::size_t column = 0; column < first[row].size(); ++column) {
                if (first[row][column])
                    table->setItem(int(row), int(column), first[row][column]);
            }
            table->setRowHidden(int(row), false);
        }
        table->scrollToTop();
    }
    closing(succeeded);
}

} // namespace tarvelo
