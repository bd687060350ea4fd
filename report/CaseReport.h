#pragma once
// The PDF report of one analysis case, drawn on pages of a document that is already open: what it
// prints (gathered beforehand into a plain record, so the drawing needs no window) and the page
// writer that lays it out, with its margins, fonts, page breaks and tables continued across pages.
#include "document/ProjectState.h"
#include "document/ReportContents.h"
#include "results/CaseCard.h"
#include "results/ComputationTables.h"
#include "results/SliceForces.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tarvelo {

// One results row the case kept, as the report reads it; a missing cell is an empty text.
struct ReportResultRow {
    QString caseCell;
    QString method;
    QString fs;
    QString fsMark; // the F.S. cell's user-role data when it is a text ("notapplicable", "refused")
    QString notes;
};

// Whether a results row belongs to the case named name: an empty "Case" cell or name, the name
// itself, or the name followed by " [" (a tagged row, such as a moved circle's).
bool resultRowBelongsTo(const ReportResultRow &row, const QString &name);
// A case is analysed when one of its kept results rows belongs to it.
bool caseAnalysed(const std::vector<ReportResultRow> &rows, const QString &name);

// Everything the report of the open case prints, gathered before drawing.
struct CaseReportInput {
    ReportContents contents;
    QString caseName;
    int fsDecimals = 3;

    // The lines of the text blocks, made by the report's line functions.
    QStringList headerLines;
    QStringList settingsLines;
    QStringList poreWaterLines;
    QStringList crackLines;
    QStringList reinforcementLines;
    QStringList importNotes;
    QString criticalFsLine;

    // The section picture (null: left out) and the line of the labels that found no place in it.
    QImage picture;
    QString notLabelledLine;
    // The canvas's contours, for the note on the picture's contour section.
    bool hasContourGrid = false;
    bool contourShown = false;

    // The soils, the loads and the surface, as the open case holds them.
    std::vector<slope_stability::Region> regions;
    std::vector<int> regionMaterialIds; // by region position; missing: Custom
    std::vector<Material> materials;
    std::vector<slope_stability::LiveLoad> liveLoads;
    double kh = 0.0;
    double kv = 0.0;
    bool polylineSurface = false;
    TrialCircle trialCircle;
    double axisX = 0.0;
    double axisY = 0.0;
    std::vector<XYPoint> polylinePoints;

    // The results rows the case kept (F.S. texts with the decimals of now) and the case's card.
    std::vector<ReportResultRow> resultRows;
    CaseCardData card;

    // The tables, made only for an analysed case whose section is printed: the Bishop table when
    // bishopChoice holds, else the GLE table; an empty slice-force list when its solve failed.
    bool bishopChoice = true;
    // The method the section's critical F.S. label names; empty when it shows none.
    QString criticalFsMethod;
    std::optional<BishopTable> bishopTable;
    std::optional<GleTable> gleTable;
    std::vector<SliceForceData> sliceForces;
};

// The notes of the "Sections printed" line for this input, one per section.
std::array<QString, ReportContents::kSectionCount> sectionNotes(const CaseReportInput &input);

// The Bishop table's title: a verification of the critical surface when one is shown, pointing
// "above" only when the report prints the critical F.S. there.
QString reportBishopTitle(const CaseReportInput &input);

// The lines of the soil block: one per region, and a NOTE after a region whose values differ from
// the library material it names.
QStringList soilLines(const CaseReportInput &input);

// The page writer of one case: a cursor down the page and the primitives every block shares. The
// fonts are copies of the painter's font at construction, so the report takes the family the
// painter was given. Positions are device units of the writer.
class CaseReportWriter {
public:
    static constexpr int kMargin = 60;

    CaseReportWriter(QPagedPaintDevice &writer, QPainter &painter);

    // The whole report of one case, from the top of the current page.
    void write(const CaseReportInput &input);

    // ---- Primitives ----
    // A new page when y + need passes the bottom margin (a block ending exactly on it stays).
    void ensureSpace(int need);
    void drawHeading(const QString &title);
    // The text broken to the text width, continuation lines indented; a page test per line.
    void drawParagraph(const QString &text);
    // The heading kept with at least two lines, the lines, then a gap.
    void drawTitledBlock(const QString &title, const QStringList &lines);
    void drawTableRow(const QStringList &cells, bool bold);
    // A fitted table: heading, explanatory lines, bold head row with its rule, rows continued on
    // new pages under "<title> (continued)", then the closing (a rule, or the rule and the SUM row).
    struct Table {
        QString title;
        QString continuedTitle;
        QStringList explanation;
        QStringList heads;
        std::vector<QStringList> rows;
        QStringList sumRow; // the Bishop table's; empty for the others
    };
    void drawTable(const Table &table);
    // The picture centred on the page width, scaled to fit (never enlarged); the rectangle drawn
    // (empty for a null image).
    QRect placePicture(const QImage &picture);

    int y() const { return y_; }
    void setY(int y) { y_ = y; }
    void setSkip(bool skip) { skip_ = skip; }
    int lineHeight() const { return lineH_; }
    int headingHeight() const { return headH_; }
    int pageWidth() const { return width_; }
    int pageHeight() const;

private:
    void newPage();
    void drawHeadRow(const QStringList &heads);
    void drawOpening(const CaseReportInput &input);
    void drawPictureBlock(const CaseReportInput &input);
    void drawInputBlocks(const CaseReportInput &input);
    void drawResults(const CaseReportInput &input, bool analysed);
    void drawBishopTable(const CaseReportInput &input);
    void drawGleTable(const GleTable &table);
    void drawSliceForceTable(const CaseReportInput &input);

    QPagedPaintDevice &writer_;
    QPainter &painter_;
    int width_ = 0;
    int y_ = kMargin;
    bool skip_ = false;
    QFont baseFont_;
    QFont titleFont_;
    QFont bodyFont_;
    QFont headingFont_;
    QFont tableFont_;
    std::vector<int> columnWidths_;
    int lineH_ = 0;
    int headH_ = 0;
};

// The report of the open case on the writer's current page onward.
void writeCaseReport(QPagedPaintDevice &writer, QPainter &painter, const CaseReportInput &input);

} // namespace tarvelo
