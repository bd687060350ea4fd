// The section editor: text labels and arrows on the section, placed by clicks or typed in their
// tables. They take no part in the analysis, so no change here drops the open case's results.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "document/QuantityLimits.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/TypedNumber.h"

#include <QApplication>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <optional>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace tarvelo {

namespace {

// Three decimals with a point whatever the system's locale, so 2.5 shows as 2.500 and 1.23456 as
// 1.235. Only the cell's text is rounded; the document keeps the full value until that cell itself
// is edited.
QString fixed3(double value) {
    return QString::number(value, 'f', 3);
}

// A typed coordinate: a number in the neutral locale (white space around it allowed) and finite.
std::optional<double> typedCoordinate(const QString &text) {
    return parseTypedNumber(text);
}

int firstSelectedRow(const QTableWidget *table) {
    // Returns -1 for no table, no selection model or no selected row. Qt's selectedRows() counts a
    // row only when all its columns are selected, and with several selected just the first one it
    // reports is used, so a delete removes one row at a time.
    if (!table || !table->selectionModel())
        return -1;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables

QTableWidget *SectionEditor::textAnnotationTable() const {
    return textAnnotationTable_;
}

QTableWidget *SectionEditor::arrowAnnotationTable() const {
    return arrowAnnotationTable_;
}

// Either table may be null, which leaves that kind of annotation without a table. The new tables
// are stored and connected first and filled last, and the refreshing flag keeps that filling from
// being taken for typing.
void SectionEditor::setAnnotationTables(QTableWidget *textTable, QTableWidget *arrowTable) {
    // The old tables let go of this editor first. Otherwise a replaced table could still write
    // into the document, and passing the same table twice would connect it twice and record each
    // edit two times.
    for (QTableWidget *table : {textAnnotationTable_.data(), arrowAnnotationTable_.data()}) {
        if (table)
            disconnect(table, nullptr, this, nullptr);
    }
    textAnnotationTable_ = textTable;
    arrowAnnotationTable_ = arrowTable;
    if (textTable)
        connect(textTable, &QTableWidget::cellChanged, this, &SectionEditor::onTextAnnotationTableCellChanged);
    if (arrowTable)
        connect(arrowTable, &QTableWidget::cellChanged, this, &SectionEditor::onArrowAnnotationTableCellChanged);
    refreshTextAnnotationTable();
    refreshArrowAnnotationTable();
}

void SectionEditor::refreshTextAnnotationTable() {
    const ProjectState &project = document_->state();
    if (!textAnnotationTable_)
        return;
    // Setting an item emits cellChanged, which would record every filled cell as a user's edit.
    // The flag silences both cell handlers, and restoring its former value instead of false keeps
    // an outer refresh protected when refreshes nest.
    const bool wasRefreshing = refreshingAnnotationTables_;
    refreshingAnnotationTables_ = true;
    // Row n of the table is entry n of the document's list, which deleting and typing rely on.
    // Shrinking the count drops the rows left over after a deletion.
    textAnnotationTable_->setRowCount(static_cast<int>(project.textAnnotations.size()));
    for (int row = 0; row < static_cast<int>(project.textAnnotations.size()); ++row) {
        const TextAnnotation &text = project.textAnnotations[static_cast<std::size_t>(row)];
        // The table owns the new item and deletes the one it replaces, so an item pointer taken
        // before a refresh must not be used after it.
        textAnnotationTable_->setItem(row, 0, new QTableWidgetItem(fixed3(text.x)));
        textAnnotationTable_->setItem(row, 1, new QTableWidgetItem(fixed3(text.y)));
        textAnnotationTable_->setItem(row, 2, new QTableWidgetItem(text.text));
    }
    refreshingAnnotationTables_ = wasRefreshing;
}

void SectionEditor::refreshArrowAnnotationTable() {
    const ProjectState &project = document_->state();
    if (!arrowAnnotationTable_)
        return;
    const bool wasRefreshing = refreshingAnnotationTables_;
    refreshingAnnotationTables_ = true;
    arrowAnnotationTable_->setRowCount(static_cast<int>(project.arrowAnnotations.size()));
    for (int row = 0; row < static_cast<int>(project.arrowAnnotations.size()); ++row) {
        const ArrowAnnotation &arrow = project.arrowAnnotations[static_cast<std::size_t>(row)];
        // The column order here, tail x and y and then head x and y, must match the switch in
        // onArrowAnnotationTableCellChanged.
        const double values[] = {arrow.x1, arrow.y1, arrow.x2, arrow.y2};
        for (int column = 0; column < 4; ++column)
            arrowAnnotationTable_->setItem(row, column, new QTableWidgetItem(fixed3(values[column])));
    }
    refreshingAnnotationTables_ = wasRefreshing;
}

// ---------------------------------------------------------------------------------------------
// Placing with clicks

void SectionEditor::onPlaceTextAnnotationClicked() {
    onCancelDrawBlockGrid(); // one tool at a time
    // Escape must reach the canvas, not a field that had the focus.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    canvas_->setFocus(Qt::OtherFocusReason);
    // 1 places a label, 2 draws an arrow and 0 means neither tool is active.
    annotationMode_ = 1;
    annotationClicks_.clear();
    canvas_->setDrawingEnabled(true);
    canvas_->clearDrawingPreview();
    report(statusLine_, kind::kInfo, tr("Click where the label goes. Esc cancels."));
}

// The same preparation as for a label, but the tool stays active for two clicks.
void SectionEditor::onPlaceArrowAnnotationClicked() {
    onCancelDrawBlockGrid(); // one tool at a time
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    canvas_->setFocus(Qt::OtherFocusReason);
    annotationMode_ = 2;
    // A tail left over from an arrow that was never finished would otherwise count as the first
    // click of this one.
    annotationClicks_.clear();
    canvas_->setDrawingEnabled(true);
    canvas_->clearDrawingPreview();
    report(statusLine_, kind::kInfo, tr("Click the arrow's tail, then its head. Esc cancels."));
}

// In mode 1 a single click asks for the label and ends the tool. Any other mode is handled as the
// arrow's, so clicks should arrive here only while one of the two tools is active.
void SectionEditor::onCanvasPointClickedForAnnotation(double x, double y) {
    if (annotationMode_ == 1) {
        bool accepted = false;
        const QString text = QInputDialog::getText(dialogParent(), QStringLiteral("Text label"),
                                                   QStringLiteral("Label:"), QLineEdit::Normal, QString(), &accepted);
        // The tool ends before the answer is looked at, so a cancelled dialog leaves no drawing
        // mode behind.
        annotationMode_ = 0;
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
        // A label of nothing but white space counts as cancelled: nothing is added and no undo
        // step is recorded. An accepted label is stored as typed, outer spaces included.
        if (!accepted || text.trimmed().isEmpty()) {
            geometry_edit::clearReport(statusLine_);
            return;
        }
        document_->edit().textAnnotations.push_back({x, y, text});
        // The list changes first, then the table and the canvas are brought in line, and the undo
        // step is recorded last. The other edits here keep the same order.
        refreshTextAnnotationTable();
        redrawKeepingResults();
        services_->commitEdit(ProjectDocument::Annotations, QStringLiteral("Place Text Label"));
        report(statusLine_, kind::kDone, tr("Label placed. Drag it on the section to move it."));
        return;
    }
    annotationClicks_.emplace_back(x, y);
    // The preview is drawn from the clicks so far, so the tail shows while the head is still
    // awaited.
    canvas_->setDrawingPreview(annotationClicks_, false);
    if (annotationClicks_.size() < 2) {
        if (statusLine_)
            statusLine_->setText(tr("Now click the head."));
        return;
    }
    const auto tail = annotationClicks_[0];
    const auto head = annotationClicks_[1];
    // Clicks at (2, 8) and then (5, 6) store 2, 8, 5, 6: the first click is the tail and the
    // second the head.
    document_->edit().arrowAnnotations.push_back({tail.first, tail.second, head.first, head.second});
    annotationMode_ = 0;
    annotationClicks_.clear();
    canvas_->setDrawingEnabled(false);
    canvas_->clearDrawingPreview();
    refreshArrowAnnotationTable();
    redrawKeepingResults();
    services_->commitEdit(ProjectDocument::Annotations, QStringLiteral("Draw Arrow"));
    report(statusLine_, kind::kDone, tr("Arrow drawn. Drag either end on the section to adjust it."));
}

// ---------------------------------------------------------------------------------------------
// Adding and deleting rows

void SectionEditor::onAddTextAnnotation() {
    ProjectState &project = document_->edit();
    TextAnnotation text{0.0, 0.0, QStringLiteral("Label")};
    if (!project.points.empty()) {
        // The new label goes to the upper left corner of the points' extent: points (0, 0), (10,
        // 0) and (4, 6) put it at (0, 6), which need not be a point itself. Without points it
        // stays at the origin.
        text.x = project.points.front().x;
        text.y = project.points.front().y;
        for (const auto &point : project.points) {
            text.x = std::min(text.x, point.x);
            text.y = std::max(text.y, point.y);
        }
    }
    project.textAnnotations.push_back(text);
    refreshTextAnnotationTable();
    redrawKeepingResults();
    services_->commitEdit(ProjectDocument::Annotations, QStringLiteral("Add Text Annotation"));
}

void SectionEditor::onAddArrowAnnotation() {
    ProjectState &project = document_->edit();
    // Down and to the right, onto the top of the points' extent at the middle of its width.
    ArrowAnnotation arrow{0.0, 5.0, 3.0, 0.0};
    if (!project.points.empty()) {
        double minX = project.points.front().x, maxX = minX, minY = project.points.front().y, maxY = minY;
        for (const auto &point : project.points) {
            minX = std::min(minX, point.x);
            maxX = std::max(maxX, point.x);
            minY = std::min(minY, point.y);
            maxY = std::max(maxY, point.y);
        }
        const double width = maxX - minX;
        const double height = maxY - minY;
        // With x from 0 to 20 and y from 0 to 10 the tail lands at (6, 12) and the head at (10,
        // 10). A width or height below 1 uses the fixed offsets instead, so even a single point
        // gives an arrow with some length.
        const double tailAlong = width < 1.0 ? 0.3 : 0.3 * width;
        const double headAlong = width < 1.0 ? 0.5 : 0.5 * width;
        const double rise = height < 1.0 ? 0.2 : 0.2 * height;
        arrow = {minX + tailAlong, maxY + rise, minX + headAlong, maxY};
    }
    project.arrowAnnotations.push_back(arrow);
    refreshArrowAnnotationTable();
    redrawKeepingResults();
    services_->commitEdit(ProjectDocument::Annotations, QStringLiteral("Add Arrow Annotation"));
}

void SectionEditor::onDeleteTextAnnotation() {
    ProjectState &project = document_->edit();
    const int row = firstSelectedRow(textAnnotationTable_);
    if (row < 0) {
        report(statusLine_, kind::kError, tr("Select a text annotation row to delete first."));
        return;
    }
    // The table may show a row the list doesn't have; then nothing is erased and no undo step is
    // recorded.
    if (row >= static_cast<int>(project.textAnnotations.size()))
        return;
    project.textAnnotations.erase(project.textAnnotations.begin() + row);
    refreshTextAnnotationTable();
    redrawKeepingResults();
    services_->commitEdit(ProjectDocument::Annotations, QStringLiteral("Delete Text Annotation"));
}

// Works as onDeleteTextAnnotation does, on the arrow list and its table.
void SectionEditor::onDeleteArrowAnnotation() {
    ProjectState &project = document_->edit();
    const int row = firstSelectedRow(arrowAnnotationTable_);
    if (row < 0) {
        report(statusLine_, kind::kError, tr("Select an arrow annotation row to delete first."));
        return;
    }
    if (row >= static_cast<int>(project.arrowAnnotations.size()))
        return;
    project.arrowAnnotations.erase(project.arrowAnnotations.begin() + row);
    refreshArrowAnnotationTable();
    redrawKeepingResults();
    services_->commitEdit(ProjectDocument::Annotations, QStringLiteral("Delete Arrow Annotation"));
}

// ---------------------------------------------------------------------------------------------
// Typing in the tables

void SectionEditor::onTextAnnotationTableCellChanged(int row, int column) {
    // Leaves at once while a refresh is filling the table, and for rows without an entry in the
    // list.
    if (refreshingAnnotationTables_ || !textAnnotationTable_ || row < 0 ||
        row >= static_cast<int>(document_->state().textAnnotations.size()))
        return;
    const QTableWidgetItem *item = textAnnotationTable_->item(row, column);
    if (!item)
        return;
    TextAnnotation &text = document_->edit().textAnnotations[static_cast<std::size_t>(row)];
    if (column == 2) {
        text.text = item->text();
    } else {
        const std::optional<double> value = typedCoordinate(item->text());
        if (!value) {
            // The report comes before the refresh because it quotes the typed text from the item,
            // which the refresh replaces. The refresh then puts the stored value back in the cell.
            report(statusLine_, kind::kError, refusalWithReason(tr("X/Y values must be numbers."), item->text()));
            refreshTextAnnotationTable();
            return;
        }
        // A number can be read properly and still lie too far out; it is refused in the same way,
        // with the old value restored.
        if (!limits::coordinate.holds(*value)) {
            report(statusLine_, kind::kError,
                   tr("X/Y values must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0)));
            refreshTextAnnotationTable();
            return;
        }
        if (column == 0)
            text.x = *value;
        else if (column == 1)
            text.y = *value;
    }
    redrawKeepingResults();
    services_->commitEdit(ProjectDocument::Annotations, QStringLiteral("Edit Text Annotation"));
    // Clears a refusal left on the status line by an earlier attempt, now that a value was
    // accepted.
    geometry_edit::clearReport(statusLine_);
}

// All four columns are coordinates, so every cell passes the number and range checks before the
// arrow is touched.
void SectionEditor::onArrowAnnotationTableCellChanged(int row, int column) {
    if (refreshingAnnotationTables_ || !arrowAnnotationTable_ || row < 0 ||
        row >= static_cast<int>(document_->state().arrowAnnotations.size()))
        return;
    const QTableWidgetItem *item = arrowAnnotationTable_->item(row, column);
    if (!item)
        return;
    const std::optional<double> value = typedCoordinate(item->text());
    if (!value) {
        report(statusLine_, kind::kError,
               refusalWithReason(tr("Arrow coordinate values must be numbers."), item->text()));
        refreshArrowAnnotationTable();
        return;
    }
    if (!limits::coordinate.holds(*value)) {
        report(
            statusLine_, kind::kError,
            tr("Arrow coordinate values must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0)));
        refreshArrowAnnotationTable();
        return;
    }
    // Taken only after both checks, so a refused entry leaves the arrow as it was.
    ArrowAnnotation &arrow = document_->edit().arrowAnnotations[static_cast<std::size_t>(row)];
    switch (column) {
    case 0:
        arrow.x1 = *value;
        break;
    case 1:
        arrow.y1 = *value;
        break;
    case 2:
        arrow.x2 = *value;
        break;
    case 3:
        arrow.y2 = *value;
        break;
    default:
        return;
    }
    redrawKeepingResults();
    services_->commitEdit(ProjectDocument::Annotations, QStringLiteral("Edit Arrow Annotation"));
    geometry_edit::clearReport(statusLine_);
}

} // namespace tarvelo
