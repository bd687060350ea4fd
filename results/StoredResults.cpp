#include "results/StoredResults.h"

#include "results/CaseServices.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "widgets/StatusLine.h"

#include <QTableWidget>
#include <QTableWidgetItem>

namespace tarvelo {

StoredResults::StoredResults(ProjectDocument &document, QObject *parent) : QObject(parent), document_(document) {
    setObjectName(QStringLiteral("storedResults"));
    connect(&document_, &ProjectDocument::caseResultsDropped, this, &StoredResults::onCaseResultsDropped);
}

StoredResults::~StoredResults() = default;

void StoredResults::setResultsTable(QTableWidget *table) {
    table_ = table;
}

void StoredResults::setCanvas(SlopeCanvas *canvas) {
    canvas_ = canvas;
}

void StoredResults::setStatusLine(StatusLine *statusLine) {
    statusLine_ = statusLine;
}

QString StoredResults::movedCircleLabel(const QString &name) {
    return name + QStringLiteral(" [moved circle]");
}

bool StoredResults::stampCaseResult(int index, const std::string &runStartPrint) {
    if (document_.stampCaseResult(index, runStartPrint))
        return true;
    // Within the list, a refusal means the inputs on screen are no longer those the run used.
    if (index >= 0 && index < int(document_.cases().size()) && statusLine_) {
        statusLine_->setStyleSheet(QStringLiteral("color: #a00;"));
        statusLine_->setText(tr("The inputs changed while the analysis ran; its result is not kept. Run it again."));
    }
    return false;
}

void StoredResults::invalidateCachedResults(const QString &message) {
    // Emptying the table also forgets the run's warnings (the table's own hook).
    if (table_)
        table_->setRowCount(0);
    clearResultLayers();
    document_.invalidateCachedResults();
    if (services_) {
        services_->refreshResultsSummary();
        services_->refreshCaseCard();
    }
    if (statusLine_ && !message.isEmpty()) {
        statusLine_->setStyleSheet(QStringLiteral("color: #666;"));
        statusLine_->setText(message);
    }
}

void StoredResults::onCaseResultsDropped(int index, const QString &name) {
    const bool open = index == document_.openCaseIndex();
    removeCaseRows(name, open);
    if (open)
        clearResultLayers();
}

void StoredResults::dropRowsWithoutResult() {
    // Only rows: the layers on the section follow the open case's result when it is shown again.
    int removed = 0;
    const std::vector<AnalysisCase> &cases = document_.cases();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (!cases[k].hasResult())
            removed += removeCaseRows(cases[k].name, int(k) == document_.openCaseIndex());
    }
    if (removed > 0 && services_)
        services_->refreshResultsSummary();
}

int StoredResults::removeCaseRows(const QString &name, bool open) {
    if (!table_)
        return 0;
    int removed = 0;
    // The rows a dragged circle left are the case's too: they were stored on it.
    const QString moved = movedCircleLabel(name);
    for (int row = table_->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem *item = table_->item(row, 0);
        const QString label = item ? item->text() : QString();
        if (label == name || label == moved || (open && label.isEmpty())) {
            table_->removeRow(row);
            ++removed;
        }
    }
    return removed;
}

void StoredResults::clearResultLayers() {
    if (!canvas_)
        return;
    canvas_->clearSliceDiagram();
    canvas_->clearContourOverlay();
    canvas_->clearGridFsLabels();
    canvas_->clearCriticalFsLabel();
}

} // namespace tarvelo
