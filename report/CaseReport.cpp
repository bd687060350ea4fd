/*
 * Writes the report of one case page by page and decides which sections and notes it holds. Free
 * functions judge the input: whether the case has results, why a section is empty, how soil lines
 * read. CaseReportWriter then draws from top to bottom, with y_ as the shared position that the
 * blocks move on and newPage() puts back to the top margin. write() fixes the order: opening,
 * picture, inputs, results, and then the tables when they are wanted and ready. Two more pieces of
 * state link the methods: skip_ silences paragraphs and page tests of a section that is off, and
 * the painter's current font decides how a paragraph is measured and drawn.
 */
#include "report/CaseReport.h"

#include "report/PdfLayout.h"

#include <QFontMetrics>
#include <QLine>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

const QString kTitle = QStringLiteral("Zeziz Erevodeza Analysis Report");
const QString kNoneHere = QStringLiteral("none in this case");
const QString kNotAnalysed = QStringLiteral("not analysed");
const QString kNoTable = QStringLiteral("no table for this surface");

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// Small values print as zero, so that no "-0.00" appears.
QString fixedNoNegativeZero(double value, int decimals, double below) {
    // With 2 decimals and a limit of 0.005, -0.004 prints as 0.00 instead of -0.00. The limit
    // should be half of the last printed digit, so that no visible value is lost.
    return fixed(std::abs(value) < below ? 0.0 : value, decimals);
}

// b is printed with two significant digits where two decimals would show a thin slice as 0.00.
QString widthText(double b) {
    // 0.0034 prints as 0.0034 and 0.25 as 0.25. A width of exactly zero stays 0.00.
    if (b != 0.0 && std::abs(b) < 0.005)
        return QString::number(b, 'g', 2);
    return fixed(b, 2);
}

// Two soil values are the same within a relative 1e-9 (absolute for values of 1 or less); a value
// that is no number never counts as a difference.
bool sameValue(double region, double material) {
    if (std::isnan(region) || std::isnan(material))
        return true;
    // For a unit weight of 18 the tolerance is 1.8e-8, for a cohesion of 0.5 it is 1e-9. The floor
    // keeps a material value of 0 from demanding exact equality.
    const double tolerance = std::abs(material) <= 1.0 ? 1e-9 : 1e-9 * std::abs(material);
    return std::abs(region - material) <= tolerance;
}

QString poreWaterWord(bool acts) {
    return acts ? QStringLiteral("acts") : QStringLiteral("does NOT act");
}

// Tests the pointer, the valid flag and the rows in that order. Drawing relies on it, since
// drawBishopTable dereferences the table without a check of its own.
bool bishopTableReady(const CaseReportInput &input) {
    return input.bishopTable && input.bishopTable->valid && !input.bishopTable->rows.empty();
}

bool gleTableReady(const CaseReportInput &input) {
    return input.gleTable && input.gleTable->valid && !input.gleTable->rows.empty();
}

// Only the table of the chosen method counts: a ready GLE table does not help when Bishop is
// chosen.
bool computationTableReady(const CaseReportInput &input) {
    return input.bishopChoice ? bishopTableReady(input) : gleTableReady(input);
}

bool on(const CaseReportInput &input, ReportContents::Section section) {
    return input.contents.sections[std::size_t(section)];
}

} // namespace

// A row without a case cell belongs to every case, and without a case name every row belongs.
// Otherwise the cell is the name itself or the name followed by " [" and a tag. The bracket keeps
// case "A1" from taking the rows of "A10".
bool resultRowBelongsTo(const ReportResultRow &row, const QString &name) {
    return row.caseCell.isEmpty() || name.isEmpty() || row.caseCell == name ||
           row.caseCell.startsWith(name + QStringLiteral(" ["));
}

// One row that belongs to the case is enough, even one marked as not applicable. No rows at all
// means not analysed.
bool caseAnalysed(const std::vector<ReportResultRow> &rows, const QString &name) {
    return std::any_of(rows.begin(), rows.end(),
                       [&name](const ReportResultRow &row) { return resultRowBelongsTo(row, name); });
}

// Gives a short reason for each section that would come out empty; an empty string means there is
// nothing to say. The conditions have to match those under which the writer leaves blocks out, or
// the opening would announce something else than what is printed.
std::array<QString, ReportContents::kSectionCount> sectionNotes(const CaseReportInput &input) {
    std::array<QString, ReportContents::kSectionCount> notes;
    const bool analysed = caseAnalysed(input.resultRows, input.caseName);
    if (input.settingsLines.isEmpty())
        notes[ReportContents::Settings] = kNoneHere;
    if (input.poreWaterLines.isEmpty() && input.crackLines.isEmpty())
        notes[ReportContents::Water] = kNoneHere;
    // Loads covers both surcharges and the seismic coefficients, so one of them is enough to avoid
    // the note.
    if (input.liveLoads.empty() && input.kh == 0.0 && input.kv == 0.0)
        notes[ReportContents::Loads] = kNoneHere;
    if (input.reinforcementLines.isEmpty())
        notes[ReportContents::Reinforcement] = kNoneHere;
    // Without results the three result sections share one reason, and the state of their tables is
    // not looked at.
    if (!analysed) {
        notes[ReportContents::Results] = kNotAnalysed;
        notes[ReportContents::Computation] = kNotAnalysed;
        notes[ReportContents::SliceForces] = kNotAnalysed;
    } else {
        if (!computationTableReady(input))
            notes[ReportContents::Computation] = kNoTable;
        // The slice list is judged only when its section is on; otherwise an empty list says
        // nothing worth a note.
        if (on(input, ReportContents::SliceForces) && input.sliceForces.empty())
            notes[ReportContents::SliceForces] = kNoTable;
    }
    // The contour is part of the picture, so a missing picture is named first, then a missing
    // grid, and only then the view setting that hides it.
    if (!on(input, ReportContents::Picture))
        notes[ReportContents::Contour] = QStringLiteral("no picture");
    else if (!input.hasContourGrid)
        notes[ReportContents::Contour] = kNoneHere;
    else if (!input.contourShown)
        notes[ReportContents::Contour] = QStringLiteral("hidden by View > Show");
    return notes;
}

// Without a method for the critical F.S. the table gets its plain title. With one it is called a
// verification table, and the title says "above" only when the results block really prints the
// critical F.S. line before it.
QString reportBishopTitle(const CaseReportInput &input) {
    if (input.criticalFsMethod.isEmpty())
        return QStringLiteral("Simplified Bishop: Computation Table");
    if (on(input, ReportContents::Results) && !input.criticalFsLine.isEmpty())
        return QStringLiteral("Simplified Bishop: verification table (critical F.S. above is from %1)")
            .arg(input.criticalFsMethod);
    return QStringLiteral("Simplified Bishop: verification table (critical F.S. from %1)").arg(input.criticalFsMethod);
}

QStringList soilLines(const CaseReportInput &input) {
    QStringList lines;
    for (std::size_t i = 0; i < input.regions.size(); ++i) {
        const slope_stability::Region &region = input.regions[i];
        // A region beyond the end of the list of material ids is treated like one with no
        // material, -1.
        const int reference = i < input.regionMaterialIds.size() ? input.regionMaterialIds[i] : -1;
        const QString id = QString::number(region.id);
        // A reference of -2 excludes the region from the soil, so its stored values are not
        // printed.
        if (reference == -2) {
            lines << QStringLiteral("Region %1: No soil (excluded)").arg(id);
            continue;
        }
        // Stays null both for a region without a material and for an id that no longer names one.
        // Both print as "Custom" and get no note about differences.
        const Material *material = nullptr;
        if (reference >= 0) {
            const auto found = std::find_if(input.materials.begin(), input.materials.end(),
                                            [reference](const Material &m) { return m.id == reference; });
            if (found != input.materials.end())
                material = &*found;
        }
        lines << QStringLiteral("Region %1 (%2): unit weight = %3 kN/m3, cohesion c' = %4 kPa, friction angle phi' = "
                                "%5 deg, pore water %6")
                     .arg(id, material ? material->name : QStringLiteral("Custom"), fixed(region.unit_weight, 2),
                          fixed(region.c, 2), fixed(region.phi_deg, 2), poreWaterWord(region.pore_pressure_acts));
        // The region's own values go into the line above, and the material only supplies the name.
        // When they differ the note says so, because a reader would otherwise take the material's
        // values as those analysed.
        if (material &&
            !(sameValue(region.unit_weight, material->unitWeight) && sameValue(region.c, material->c) &&
              sameValue(region.phi_deg, material->phi) && region.pore_pressure_acts == material->poreWater)) {
            lines << QStringLiteral(
                         "  NOTE: region %1's values differ from material \"%2\" (unit weight = %3 kN/m3, "
                         "c' = %4 kPa, phi' = %5 deg, pore water %6); the analysis used the region's, above.")
                         .arg(id, material->name, fixed(material->unitWeight, 2), fixed(material->c, 2),
                              fixed(material->phi, 2), poreWaterWord(material->poreWater));
        }
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// The page writer

CaseReportWriter::CaseReportWriter(QPagedPaintDevice &writer, QPainter &painter)
    : writer_(writer), painter_(painter), width_(writer.width()), baseFont_(painter.font()) {
    // All fonts start from the font set on the painter when the writer is built, so its family
    // must be chosen before. Only size and weight are changed here.
    titleFont_ = baseFont_;
    titleFont_.setPointSize(16);
    titleFont_.setWeight(QFont::Bold);
    bodyFont_ = baseFont_;
    bodyFont_.setPointSize(9);
    bodyFont_.setWeight(QFont::Normal);
    headingFont_ = bodyFont_;
    headingFont_.setPointSize(11);
    headingFont_.setWeight(QFont::Bold);
    tableFont_ = bodyFont_;
    // Metrics are taken for the output device, because the same point size covers a different
    // number of units at another resolution. The extra 4 and 6 units are the space between lines.
    lineH_ = QFontMetrics(bodyFont_, &writer_).height() + 4;
    headH_ = QFontMetrics(headingFont_, &writer_).height() + 6;
}

int CaseReportWriter::pageHeight() const {
    return writer_.height();
}

// Only the position is reset: the painter keeps its font across the break, so a paragraph can go
// on without setting it again.
void CaseReportWriter::newPage() {
    writer_.newPage();
    y_ = kMargin;
}

// Starts a new page when the space asked for would reach into the bottom margin; a need that ends
// exactly on the margin still fits. A skipped section draws nothing, so it must not cause a page
// break either.
void CaseReportWriter::ensureSpace(int need) {
    if (skip_)
        return;
    if (y_ + need > pageHeight() - kMargin)
        newPage();
}

// Tests neither skip_ nor the space left, so callers do both first. It leaves the body font on the
// painter, and the paragraphs that follow depend on that.
void CaseReportWriter::drawHeading(const QString &title) {
    painter_.setFont(headingFont_);
    painter_.drawText(QRect(kMargin, y_, width_ - 2 * kMargin, headH_), Qt::AlignLeft | Qt::AlignVCenter, title);
    y_ += headH_ + 4;
    painter_.setFont(bodyFont_);
}

void CaseReportWriter::drawParagraph(const QString &text) {
    if (skip_)
        return;
    // Measured in whatever font is on the painter, so the caller's font decides where lines break.
    // The step from line to line stays lineH_, the height of the body font.
    const QFontMetrics metrics = painter_.fontMetrics();
    const int indent = metrics.horizontalAdvance(QStringLiteral("    "));
    const QStringList lines = reportLineBreaks(text, metrics, width_ - 2 * kMargin, indent);
    for (int i = 0; i < lines.size(); ++i) {
        // Tested for each line, so a long paragraph can run across a page break.
        ensureSpace(lineH_);
        // The first line starts at the margin and the following ones are set in by four spaces,
        // with the box narrowed by the same amount to keep the right edge.
        const int shift = i == 0 ? 0 : indent;
        painter_.drawText(QRect(kMargin + shift, y_, width_ - 2 * kMargin - shift, lineH_),
                          Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        y_ += lineH_;
    }
}

void CaseReportWriter::drawTitledBlock(const QString &title, const QStringList &lines) {
    // Room for the heading and two lines keeps a heading from standing alone at the bottom of a
    // page. The rest of the block breaks line by line.
    ensureSpace(headH_ + 2 * lineH_);
    drawHeading(title);
    for (const QString &line : lines)
        drawParagraph(line);
    y_ += 12;
}

// Needs columnWidths_ and tableFont_ from drawTable, and a page test made by the caller. Cells are
// aligned right so that decimals line up. Cells beyond the last column are not drawn, and a short
// row leaves its last columns blank.
void CaseReportWriter::drawTableRow(const QStringList &cells, bool bold) {
    QFont font = tableFont_;
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    painter_.setFont(font);
    int x = kMargin;
    for (int i = 0; i < cells.size() && i < int(columnWidths_.size()); ++i) {
        const int width = columnWidths_[std::size_t(i)];
        painter_.drawText(QRect(x, y_, width, lineH_), Qt::AlignRight | Qt::AlignVCenter, cells[i]);
        x += width;
    }
    y_ += lineH_;
}

// The rule goes under the text and y_ moves on 3 units, so the first row does not touch it.
void CaseReportWriter::drawHeadRow(const QStringList &heads) {
    drawTableRow(heads, true);
    painter_.drawLine(QLine(kMargin, y_, width_ - kMargin, y_));
    y_ += 3;
}

void CaseReportWriter::drawTable(const Table &table) {
    // The sum row takes part in the fitting, because totals are often the widest numbers of their
    // column.
    std::vector<QStringList> measured = table.rows;
    if (!table.sumRow.isEmpty())
        measured.push_back(table.sumRow);
    const PdfColumns columns = fitPdfColumns(table.heads, measured, bodyFont_, width_ - 2 * kMargin, &writer_);
    // Both are kept as members because the row methods read them. The fitted font also stays on
    // the painter after the table, so callers that want body text have to set it again.
    columnWidths_ = columns.widths;
    tableFont_ = columns.font;

    // The sum row decides the form of the table: with one it ends in a rule and bold totals,
    // without one in a plain closing rule.
    const bool bishop = !table.sumRow.isEmpty();
    ensureSpace(headH_ + (bishop ? 3 : 4) * lineH_);
    drawHeading(table.title);
    painter_.setFont(bodyFont_);
    for (const QString &line : table.explanation)
        drawParagraph(line);
    y_ += 4;

    // The explanation may have used up the page, so room for the head row and a first data row is
    // tested again.
    ensureSpace(2 * lineH_);
    drawHeadRow(table.heads);
    for (const QStringList &row : table.rows) {
        // Tested whatever the skip flag says: a table row never runs off the page.
        if (y_ + lineH_ > pageHeight() - kMargin) {
            // The new page repeats the title, marked as continued, and the column heads, so that
            // its numbers can be read without turning back.
            newPage();
            painter_.setFont(headingFont_);
            painter_.drawText(QRect(kMargin, y_, width_ - 2 * kMargin, headH_), Qt::AlignLeft | Qt::AlignVCenter,
                              table.continuedTitle);
            y_ += headH_ + 4;
            drawHeadRow(table.heads);
        }
        drawTableRow(row, false);
    }
    if (bishop) {
        // Keeps the rule and the totals together: without the test the rule could end one page and
        // the sum row start the next.
        ensureSpace(2 * lineH_ + 6);
        painter_.drawLine(QLine(kMargin, y_, width_ - kMargin, y_));
        y_ += 3;
        drawTableRow(table.sumRow, true);
        y_ += 4;
    } else {
        painter_.drawLine(QLine(kMargin, y_, width_ - kMargin, y_));
        y_ += 6;
    }
}

// Returns the rectangle drawn, or a null one when there is no picture; drawPictureBlock uses that
// to tell whether anything was placed. No page test is made, as the picture follows the opening.
QRect CaseReportWriter::placePicture(const QImage &picture) {
    if (picture.isNull())
        return {};
    const double r = writer_.logicalDpiX();
    // Takes the picture as 300 pixels to the inch: 3000 pixels are 10 inches, which is 12000 units
    // on a device with 1200 units to the inch.
    const double w = picture.width() * r / 300.0;
    const double h = picture.height() * r / 300.0;
    // Leaves an inch free at each side and never enlarges. On a page 9600 units wide at 1200 to
    // the inch, 7200 remain, so a picture of 12000 units gets the factor 0.6.
    const double widthScale = std::min(1.0, (width_ - 2.0 * r) / w);
    // Limits the height to 55 percent of the page less 120 units. This factor may exceed 1, but
    // the smaller of the two is used for both directions, which keeps the proportions and the cap
    // at full size.
    const double heightScale = ((pageHeight() - 120) * 0.55) / h;
    const double scale = std::min(widthScale, heightScale);
    const int drawnWidth = int(std::lround(w * scale));
    const int drawnHeight = int(std::lround(h * scale));
    const QRect target((width_ - drawnWidth) / 2, y_, drawnWidth, drawnHeight);
    painter_.drawImage(target, picture);
    y_ += drawnHeight + 24;
    return target;
}

// ---------------------------------------------------------------------------------------------
// The blocks, in report order

void CaseReportWriter::drawOpening(const CaseReportInput &input) {
    // Starts at the top of the current page without asking for a new one. Whoever writes a second
    // report to the same device has to start its page first.
    y_ = kMargin;
    painter_.setFont(titleFont_);
    const int titleHeight = QFontMetrics(titleFont_, &writer_).height();
    painter_.drawText(QRect(kMargin, y_, width_ - 2 * kMargin, titleHeight + 6), Qt::AlignLeft | Qt::AlignVCenter,
                      kTitle);
    y_ += titleHeight + 14;

    painter_.setFont(bodyFont_);
    QStringList header = input.headerLines;
    // The line about the printed sections comes last in the header and carries the reasons from
    // sectionNotes for those with nothing to show.
    header << input.contents.sectionsPrintedLine(sectionNotes(input));
    const QFontMetrics metrics = painter_.fontMetrics();
    const int indent = metrics.horizontalAdvance(QStringLiteral("    "));
    // The header opens a fresh page: it needs no page test.
    for (const QString &text : header) {
        const QStringList lines = reportLineBreaks(text, metrics, width_ - 2 * kMargin, indent);
        for (int i = 0; i < lines.size(); ++i) {
            const int shift = i == 0 ? 0 : indent;
            painter_.drawText(QRect(kMargin + shift, y_, width_ - 2 * kMargin - shift, lineH_),
                              Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
            y_ += lineH_;
        }
    }
    y_ += 12;
}

void CaseReportWriter::drawPictureBlock(const CaseReportInput &input) {
    // The picture is placed inside this condition, and only when its section is on. When nothing
    // was drawn, the line about unlabelled items is left out too, since it refers to the picture.
    if (!on(input, ReportContents::Picture) || placePicture(input.picture).isNull())
        return;
    if (input.notLabelledLine.isEmpty())
        return;
    painter_.setFont(bodyFont_);
    const QStringList lines = reportLineBreaks(input.notLabelledLine, painter_.fontMetrics(), width_ - 2 * kMargin, 0);
    for (const QString &line : lines) {
        // A long list of crowded labels continues on the next page rather than below its bottom.
        ensureSpace(lineH_);
        painter_.drawText(QRect(kMargin, y_, width_ - 2 * kMargin, lineH_), Qt::AlignLeft | Qt::AlignVCenter, line);
        y_ += lineH_;
    }
    y_ += 8;
}

void CaseReportWriter::drawInputBlocks(const CaseReportInput &input) {
    painter_.setFont(bodyFont_);

    const bool soil = on(input, ReportContents::Soil);
    // The soil block is not wrapped in a condition; skip_ silences its paragraphs and page test.
    // The heading and the gap do not look at skip_, so they have tests of their own.
    skip_ = !soil;
    // Counts one line for each region. Notes about differing values and wrapped lines come on top,
    // and drawParagraph finds room for those itself.
    ensureSpace(headH_ + int(input.regions.size()) * lineH_);
    if (!skip_)
        drawHeading(QStringLiteral("Soil Properties (by Region)"));
    for (const QString &line : soilLines(input))
        drawParagraph(line);
    if (soil)
        y_ += 12;
    // Has to be reset before the next block, or the settings and all that follows would print
    // headings without text.
    skip_ = false;

    if (on(input, ReportContents::Settings) && !input.settingsLines.isEmpty())
        drawTitledBlock(QStringLiteral("Analysis Settings"), input.settingsLines);

    // One section with two independent blocks: a case with a crack but no pore water prints only
    // the second.
    if (on(input, ReportContents::Water)) {
        if (!input.poreWaterLines.isEmpty())
            drawTitledBlock(QStringLiteral("Pore Water"), input.poreWaterLines);
        if (!input.crackLines.isEmpty())
            drawTitledBlock(QStringLiteral("Tension Crack"), input.crackLines);
    }

    if (on(input, ReportContents::Loads)) {
        if (!input.liveLoads.empty()) {
            ensureSpace(headH_ + int(input.liveLoads.size()) * lineH_);
            drawHeading(QStringLiteral("Live Loads (Surcharge)"));
            for (const slope_stability::LiveLoad &load : input.liveLoads) {
                drawParagraph(QStringLiteral("X = %1 to %2 m, q = %3 kPa")
                                  .arg(fixed(load.x_start, 3), fixed(load.x_end, 3), fixed(load.q, 3)));
            }
            y_ += 12;
        }
        // One coefficient other than zero prints both, so kh = 0.15 with kv = 0 reads "kh = 0.150,
        // kv = 0.000".
        if (input.kh != 0.0 || input.kv != 0.0) {
            ensureSpace(lineH_ + headH_);
            drawHeading(QStringLiteral("Seismic Load (Pseudo-static)"));
            drawParagraph(QStringLiteral("kh = %1, kv = %2").arg(fixed(input.kh, 3), fixed(input.kv, 3)));
            y_ += 12;
        }
    }

    if (on(input, ReportContents::Reinforcement) && !input.reinforcementLines.isEmpty()) {
        drawTitledBlock(QStringLiteral("Reinforcement (%1)").arg(input.reinforcementLines.size()),
                        input.reinforcementLines);
    }

    // The notes qualify what is printed; a report with every section off prints only its header.
    bool anyPrinted = false;
    // A section counts only when it is both available and on, so one that is ticked but cannot be
    // offered does not bring out the notes.
    for (int section = 0; section < ReportContents::kSectionCount; ++section)
        anyPrinted = anyPrinted || (ReportContents::available(ReportContents::Section(section)) &&
                                    on(input, ReportContents::Section(section)));
    if (anyPrinted && !input.importNotes.isEmpty())
        drawTitledBlock(QStringLiteral("Import Notes"), input.importNotes);
}

// Runs through all its steps even when the section is off, with skip_ turning the paragraphs and
// page tests into no-ops. A step added here that draws or moves y_ directly needs its own test.
void CaseReportWriter::drawResults(const CaseReportInput &input, bool analysed) {
    skip_ = !on(input, ReportContents::Results);
    // Asks for the heading, the result rows and two more lines, so that a short block stays on one
    // page.
    ensureSpace((int(input.resultRows.size()) + 2) * lineH_ + headH_);
    if (!skip_)
        drawHeading(QStringLiteral("Analysis Results"));
    if (!input.criticalFsLine.isEmpty())
        drawParagraph(input.criticalFsLine);

    const QString notRun = analysed ? QString() : QStringLiteral(" (not analysed)");
    const TrialCircle &circle = input.trialCircle;
    if (!input.polylineSurface) {
        // The circle is called critical only when the case has results and a critical F.S. line;
        // it then has 4 decimals. Otherwise it is the trial circle with 3, and says so if the case
        // was not analysed.
        if (analysed && !input.criticalFsLine.isEmpty()) {
            drawParagraph(QStringLiteral("Critical circle: Xc = %1 m, Yc = %2 m, R = %3 m")
                              .arg(fixed(circle.xc, 4), fixed(circle.yc, 4), fixed(circle.r, 4)));
        } else {
            drawParagraph(QStringLiteral("Trial circle: Xc = %1 m, Yc = %2 m, R = %3 m%4")
                              .arg(fixed(circle.xc, 3), fixed(circle.yc, 3), fixed(circle.r, 3), notRun));
        }
    } else {
        drawParagraph(QStringLiteral("Polyline slip surface, moments about (%1, %2) m%3:")
                          .arg(fixed(input.axisX, 3), fixed(input.axisY, 3), notRun));
        // Four points go on a line, so 10 points give lines of 4, 4 and 2. The inner limit stops
        // at the end of the list for the last, shorter line.
        for (std::size_t first = 0; first < input.polylinePoints.size(); first += 4) {
            QStringList points;
            for (std::size_t k = first; k < std::min(first + 4, input.polylinePoints.size()); ++k) {
                const XYPoint &point = input.polylinePoints[k];
                points << QStringLiteral("(%1, %2)").arg(fixed(point.x, 3), fixed(point.y, 3));
            }
            ensureSpace(lineH_);
            drawParagraph(QStringLiteral("    ") + points.join(QStringLiteral("   ")));
        }
    }

    // The figures on the card describe the solved surface, so they need an F.S. Each is optional
    // and is left out on its own when it has no value.
    if (analysed && input.card.hasFs) {
        const CaseCardData &card = input.card;
        if (card.surfaceByEnds && card.entry && card.exit) {
            ensureSpace(lineH_);
            drawParagraph(QStringLiteral("Entry %1, exit %2").arg(cardPoint(*card.entry), cardPoint(*card.exit)));
        }
        if (card.slidingArea) {
            ensureSpace(lineH_);
            drawParagraph(QStringLiteral("Sliding mass %1 m2").arg(fixed(*card.slidingArea, 1)));
        }
        if (card.deepestSlice) {
            ensureSpace(lineH_);
            drawParagraph(QStringLiteral("Deepest slice %1 m").arg(fixed(*card.deepestSlice, 2)));
        }
    }
    if (!skip_)
        y_ += 6;

    bool any = false;
    for (const ReportResultRow &row : input.resultRows) {
        if (!resultRowBelongsTo(row, input.caseName))
            continue;
        any = true;
        QString line;
        // A method that cannot handle this surface has no F.S. to print, so the row gives the
        // reason instead and its notes are not added.
        if (row.fsMark == QLatin1String("notapplicable")) {
            line = QStringLiteral("%1: not applicable (circular surfaces only)").arg(row.method);
        } else {
            line = QStringLiteral("%1:  FS = %2").arg(row.method, row.fs);
            if (!row.notes.isEmpty())
                line += QStringLiteral("   (%1)").arg(row.notes);
        }
        const QString tagged = input.caseName + QStringLiteral(" [");
        // Puts the tag of the row in front of its method. For the case "Case A" and the cell "Case
        // A [left]", 7 characters are cut, the name and the space, and "[left] " opens the line.
        if (!input.caseName.isEmpty() && row.caseCell.startsWith(tagged))
            line = row.caseCell.mid(input.caseName.size() + 1) + QLatin1Char(' ') + line;
        ensureSpace(lineH_);
        drawParagraph(line);
    }
    // Uses the same row test as caseAnalysed, so this sentence appears exactly when the circle or
    // polyline line is marked as not analysed.
    if (!any) {
        ensureSpace(lineH_);
        drawParagraph(QStringLiteral("No results for this case yet; it has not been analysed."));
    }
    // The tables that follow draw their explanations through drawParagraph and would lose them if
    // the flag stayed set.
    skip_ = false;
}

// Call it only when bishopTableReady holds, as write() makes sure: the table is dereferenced at
// once.
void CaseReportWriter::drawBishopTable(const CaseReportInput &input) {
    const BishopTable &bishop = *input.bishopTable;
    Table table;
    table.title = reportBishopTitle(input);
    table.continuedTitle = table.title + QStringLiteral(" (continued)");
    // The title names the method of the critical F.S.; without the results block the value itself
    // would be printed nowhere else.
    if (!input.criticalFsMethod.isEmpty() && !on(input, ReportContents::Results) && !input.criticalFsLine.isEmpty())
        table.explanation << input.criticalFsLine;
    table.explanation << QStringLiteral(
                             "FS = [ SUM( (c'b + (W' - u b) tan phi') R / m_a ) + SUM( T arm ) ] / SUM( M_drive ),  "
                             "m_a = cos a + sin a tan phi' / F")
                      << QStringLiteral(
                             "W' = W + kv W + D sin(omega) - T sin(theta);  M_drive = (W + kv W) x + kh W e + D d + "
                             "M_water + H_crack arm - T arm  (moments about the centre, kN m/m)")
                      << QStringLiteral("Final trial of the iteration: F = %1").arg(fixed(bishop.fs, input.fsDecimals));
    table.heads = {QStringLiteral("Slice"),  QStringLiteral("b"),     QStringLiteral("W"),
                   QStringLiteral("W'"),     QStringLiteral("alpha"), QStringLiteral("c'"),
                   QStringLiteral("phi'"),   QStringLiteral("u"),     QStringLiteral("c'b+(W'-ub)tan"),
                   QStringLiteral("m_a"),    QStringLiteral("R"),     QStringLiteral("x R/m_a"),
                   QStringLiteral("M_drive")};
    // The cells follow the order of the heads above, 13 in each row. A column added to one has to
    // be added to the other and to the sum row.
    for (const BishopRow &row : bishop.rows) {
        table.rows.push_back({QString::number(row.slice), widthText(row.width), fixed(row.weight, 2),
                              fixed(row.verticalForce, 2), fixed(row.alphaDeg, 2), fixed(row.c, 2),
                              fixed(row.phiDeg, 2), fixed(row.u, 2), fixed(row.numerator, 2), fixed(row.mAlpha, 3),
                              fixed(row.arm, 3), fixed(row.resisting, 2), fixed(row.driving, 2)});
    }
    // The label, ten blank cells and two totals make 13 cells, which puts the totals under the
    // last two columns, x R/m_a and M_drive.
    table.sumRow << QStringLiteral("SUM");
    for (int k = 0; k < 10; ++k)
        table.sumRow << QString();
    table.sumRow << fixed(bishop.sumResisting, 2) << fixed(bishop.sumDriving, 2);
    drawTable(table);

    const QStringList summary = bishopTableSummary(bishop);
    for (int i = 0; i < summary.size(); ++i) {
        QFont font = bodyFont_;
        // The last line of the summary is bold. The font is set before drawParagraph, so a bold
        // line is also measured as bold and breaks where it should.
        font.setWeight(i == summary.size() - 1 ? QFont::Bold : QFont::Normal);
        ensureSpace(lineH_);
        painter_.setFont(font);
        drawParagraph(summary[i]);
    }
    // Leaves the painter in normal weight for the next block instead of the bold of the last line.
    painter_.setFont(bodyFont_);
}

void CaseReportWriter::drawGleTable(const GleTable &gle) {
    Table table;
    table.title = QStringLiteral("%1: Computation Table").arg(gle.method);
    table.continuedTitle = QStringLiteral("%1: Computation Table (continued)").arg(gle.method);
    table.explanation = gleTableHeadLines(gle);
    table.heads = {QStringLiteral("Slice"), QStringLiteral("b"),   QStringLiteral("W"),        QStringLiteral("alpha"),
                   QStringLiteral("dL"),    QStringLiteral("c'"),  QStringLiteral("phi'"),     QStringLiteral("u"),
                   QStringLiteral("E_L"),   QStringLiteral("E_R"), QStringLiteral("X_L"),      QStringLiteral("X_R"),
                   QStringLiteral("m_a"),   QStringLiteral("N"),   QStringLiteral("mob.shear")};
    // Interslice forces that are round-off against the largest of their kind print as zero.
    const InterslicesScale scale = interslicesScale(gle.rows);
    const auto interslice = [](double value, double largest) {
        // With a largest force of 500 the limit is 5e-7, so -2e-7 prints as 0.00. When the largest
        // is 0 nothing is below the limit, and the zeros print as they are.
        return fixed(std::abs(value) < 1e-9 * largest ? 0.0 : value, 2);
    };
    for (const GleRow &row : gle.rows) {
        table.rows.push_back({QString::number(row.slice), widthText(row.width), fixed(row.weight, 2),
                              fixed(row.alphaDeg, 2), fixed(row.baseLength, 2), fixed(row.c, 2), fixed(row.phiDeg, 2),
                              fixed(row.u, 2), interslice(row.EL, scale.first), interslice(row.ER, scale.first),
                              interslice(row.XL, scale.second), interslice(row.XR, scale.second), fixed(row.mAlpha, 2),
                              fixed(row.N, 2), fixed(row.shearMobilised, 2)});
    }
    // No sum row was set, so drawTable closes this table with a plain rule.
    drawTable(table);
    ensureSpace(3 * lineH_);
    // In the font the table's last row left on the painter.
    for (const QString &line : gleBoundaryLines(gle))
        drawParagraph(line);
}

void CaseReportWriter::drawSliceForceTable(const CaseReportInput &input) {
    const std::vector<SliceForceData> &slices = input.sliceForces;
    // Needs at least one slice, which write() tests before the call. Method, F.S. and lambda are
    // read from the first slice and stand for the whole table.
    const SliceForceData &first = slices.front();
    Table table;
    table.title = QStringLiteral("Slice forces: %1").arg(first.method);
    table.continuedTitle = table.title + QStringLiteral(" (continued)");
    QString summary = QStringLiteral("F.S. = %1 (%2)").arg(fixed(first.fs, input.fsDecimals), first.method);
    // A lambda that is not a finite number is left out of the summary instead of being printed as
    // nan or inf.
    if (std::isfinite(first.lambda))
        summary += QStringLiteral(", lambda = %1").arg(fixed(first.lambda, 4));
    summary += QStringLiteral(", %1 slices. Forces in kN per metre run; x in m, alpha in degrees.").arg(slices.size());
    table.explanation << summary
                      << QStringLiteral("U = u x base length; S res = c' L + (N - U) tan phi'; S mob = S res / F.S.; "
                                        "E, X = interslice normal and shear on the slice's left (L) and right (R); "
                                        "D = surcharge; W = W (1 + kv) + D sin(omega) holds D's vertical part "
                                        "already. The same values as Results > Slice forces and its Copy all "
                                        "slices.");
    table.heads = {QStringLiteral("Slice"), QStringLiteral("x L"), QStringLiteral("x R"), QStringLiteral("W"),
                   QStringLiteral("alpha"), QStringLiteral("U"),   QStringLiteral("N"),   QStringLiteral("S res"),
                   QStringLiteral("S mob"), QStringLiteral("E_L"), QStringLiteral("X_L"), QStringLiteral("E_R"),
                   QStringLiteral("X_R"),   QStringLiteral("D")};
    // The limits are half of the last printed digit: 0.0005 for 3 decimals and 0.005 for 2. A
    // force of -0.003 therefore prints as 0.00.
    const auto x = [](double value) { return fixedNoNegativeZero(value, 3, 0.0005); };
    const auto force = [](double value) { return fixedNoNegativeZero(value, 2, 0.005); };
    for (const SliceForceData &slice : slices) {
        table.rows.push_back({QString::number(slice.slice), x(slice.baseLeftX), x(slice.baseRightX),
                              force(slice.weight), force(slice.baseAngleDeg), force(slice.U), force(slice.N),
                              force(slice.shearResistance), force(slice.shearMobilised), force(slice.EL),
                              force(slice.XL), force(slice.ER), force(slice.XR), force(slice.surcharge)});
    }
    drawTable(table);
    // drawTable left its fitted table font on the painter, and the closing sentence is body text.
    painter_.setFont(bodyFont_);
    const SliceForceData &last = slices.back();
    // Printed with 3 decimals, one more than in the table, so a small remainder that the last row
    // shows as 0.00 can still be seen.
    drawParagraph(QStringLiteral("At the last slice's right side E_R = %1, X_R = %2 kN: the interslice forces run out "
                                 "across the mass (its force equilibrium).")
                      .arg(x(last.ER), x(last.XR)));
}

// The blocks share y_, so their order here is their order on paper. The opening has to come first
// because it sets y_ to the top margin.
void CaseReportWriter::write(const CaseReportInput &input) {
    skip_ = false;
    const bool analysed = caseAnalysed(input.resultRows, input.caseName);
    drawOpening(input);
    drawPictureBlock(input);
    drawInputBlocks(input);
    drawResults(input, analysed);
    // All three conditions are needed: results for this case, the section switched on, and a
    // filled table of the chosen method. The drawing methods below rely on this and do not test
    // again.
    if (analysed && on(input, ReportContents::Computation) && computationTableReady(input)) {
        if (input.bishopChoice)
            drawBishopTable(input);
        else
            drawGleTable(*input.gleTable);
    }
    if (analysed && on(input, ReportContents::SliceForces) && !input.sliceForces.empty())
        drawSliceForceTable(input);
}

// The writer object lives for one report only. The painter must already be active on the same
// device, as the font sizes are measured against the one and drawn with the other.
void writeCaseReport(QPagedPaintDevice &writer, QPainter &painter, const CaseReportInput &input) {
    CaseReportWriter(writer, painter).write(input);
}

} // namespace tarvelo
