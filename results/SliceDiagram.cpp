/*
 * Ties the canvas, a check box and the document's change signals to the slice calculations.
 * Toggling the box redraws at once, while a document change goes through scheduleUpdate and a zero
 * timer; both end in updateSliceDiagram, which solves afresh and sets or clears the drawing. The
 * canvas, box and status line are weak pointers tested before use, but runs_ is a plain reference
 * and must outlive this object.
 */
#include "results/SliceDiagram.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "runs/AnalysisRuns.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QTimer>

#include <exception>

namespace tarvelo {

SliceDiagram::SliceDiagram(AnalysisRuns &runs, SlopeCanvas *canvas, StatusLine *statusLine, QObject *parent)
    : QObject(parent), runs_(runs), canvas_(canvas), statusLine_(statusLine) {
    if (canvas_) {
        canvas_->setSliceBoundaryProvider([this] { return reportedSliceBoundaries(runs_); });
    }
}

SliceDiagram::~SliceDiagram() {
    if (canvas_) {
        // The installed function captures this, so it must not stay behind in a canvas that lives
        // on.
        canvas_->setSliceBoundaryProvider(nullptr);
    }
}

void SliceDiagram::setCheckBox(QCheckBox *box) {
    // Without this the former box would go on triggering redraws.
    if (checkBox_)
        disconnect(checkBox_, nullptr, this, nullptr);
    checkBox_ = box;
    if (box)
        connect(box, &QCheckBox::toggled, this, &SliceDiagram::onShowSliceDiagramToggled);
}

void SliceDiagram::followDocument(ProjectDocument &document) {
    // The braces deduce a single type, so a signal added to this list must have the same signature
    // as the others.
    for (auto signal : {&ProjectDocument::sectionChanged, &ProjectDocument::materialsChanged,
                        &ProjectDocument::waterChanged, &ProjectDocument::loadsChanged,
                        &ProjectDocument::reinforcementChanged, &ProjectDocument::analysisSettingsChanged})
        connect(&document, signal, this, &SliceDiagram::scheduleUpdate);
    connect(&document, &ProjectDocument::caseSwitched, this, &SliceDiagram::scheduleUpdate);
}

void SliceDiagram::scheduleUpdate() {
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the redraw, so that a change signalled while it runs books another one
        // instead of being dropped.
        updatePending_ = false;
        updateSliceDiagram();
    });
}

void SliceDiagram::updateSliceDiagram() {
    if (!canvas_)
        return;
    if (!checkBox_ || !checkBox_->isChecked()) {
        canvas_->clearSliceDiagram();
        return;
    }
    try {
        const SliceDiagramLists lists = computeSliceDiagramLists(runs_);
        if (lists.boundaryX.empty()) {
            canvas_->clearSliceDiagram();
            return;
        }
        canvas_->setSliceDiagram(lists.boundaryX, lists.normalForces, lists.shearForces);
    } catch (const std::exception &) {
        // A surface that cannot be sliced or solved has no diagram; the run says why.
        canvas_->clearSliceDiagram();
    }
}

void SliceDiagram::onShowSliceDiagramToggled(bool) {
    updateSliceDiagram();
}

void SliceDiagram::onViewSliceDetails() {
    const auto refuse = [this](const QString &text) {
        if (!statusLine_)
            return;
        statusLine_->setStyleSheet(QStringLiteral("color: #a00;"));
        statusLine_->setText(text);
    };
    std::vector<SliceForceData> rows;
    try {
        rows = computeSliceForceData(runs_);
    } catch (const std::exception &error) {
        refuse(tr("Could not compute slice details (tried both Morgenstern-Price and Spencer): %1")
                   .arg(QString::fromUtf8(error.what())));
        return;
    }
    if (rows.empty()) {
        refuse(tr("No slices to show: check the current Trial Circle."));
        return;
    }
    if (viewer_)
        viewer_(std::move(rows));
}

} // namespace tarvelo
