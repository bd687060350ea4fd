/*
 * Reads background drawings within fixed limits and works out where they lie in the section.
 * loadBackgroundImage checks the file, then sends a PDF to the page renderer and any other picture
 * through decodePicture, which bounds pixels and memory. fitBackground turns the reference points
 * of a record into a calibration with residuals per row, and fitSummary and backgroundReportLine
 * put the result into words. Failures come back as a null image or an unset ok flag, with a
 * sentence for the user.
 */
#include "import/BackgroundImage.h"

#include "import/PdfPage.h"

#include "engine/coordinate_limit.h"
#include "engine/file_read.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRectF>
#include <QRegularExpression>
#include <QSize>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace tarvelo {

namespace {

const QString kNoXOrY = QStringLiteral("not used: no x or y");

// The reader's allocation limit for one decoding, put back afterwards; and whether the reader
// refused an allocation under it (it says so only in a warning, which is kept from the log).
class DecodingLimit {
public:
    // The message handler is a plain function pointer without an object, so the flag and the
    // former handler are static. Two of these must therefore not be alive at once: the second
    // would reset the flag and take message itself as the former handler.
    explicit DecodingLimit(int megabytes) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
        refused_ = false;
        previousHandler_ = qInstallMessageHandler(&DecodingLimit::message);
    }
    // Both settings belong to the whole process, so they are put back even when decoding leaves by
    // an exception.
    ~DecodingLimit() {
        qInstallMessageHandler(previousHandler_);
        QImageReader::setAllocationLimit(previous_);
    }
    DecodingLimit(const DecodingLimit &) = delete;
    DecodingLimit &operator=(const DecodingLimit &) = delete;
    bool refused() const { return refused_; }

private:
    static void message(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        // Both the category and the wording have to match. Other messages go on to the former
        // handler, or to stderr when there is none.
        if (context.category && qstrcmp(context.category, "qt.gui.imageio") == 0 &&
            text.contains(QLatin1String("allocation limit"))) {
            refused_ = true;
            return;
        }
        if (previousHandler_)
            previousHandler_(type, context, text);
        else
            std::fputs(qPrintable(qFormatLogMessage(type, context, text) + QLatin1Char('\n')), stderr);
    }
    int previous_;
    static inline bool refused_ = false;
    static inline QtMessageHandler previousHandler_ = nullptr;
};

// "80 million", "4400000": a pixel cap as the sentences name it.
QString capText(qint64 pixels) {
    return pixels % 1000000 == 0 ? QStringLiteral("%1 million").arg(pixels / 1000000) : QString::number(pixels);
}

QString tooManyPixels(qint64 width, qint64 height, qint64 maxPixels) {
    return QStringLiteral("the picture is %1 x %2 pixels, more than the %3 a background drawing may have. Save it "
                          "at a lower resolution and open that.")
        .arg(width)
        .arg(height)
        .arg(capText(maxPixels));
}

QString joined(const std::vector<int> &rows) {
    QStringList texts;
    for (int row : rows)
        texts << QString::number(row);
    return texts.join(QStringLiteral(", "));
}

} // namespace

// Gives small residuals one more decimal: 0.0523 stays "0.0523" and 0.25 becomes "0.250".
QString formatResidual(double metres) {
    return QString::number(metres, 'f', metres < 0.1 ? 4 : 3);
}

// Fits the section's coordinates to the drawing's pixels by the method the record names. ok is set
// last, so each early return and each caught exception leaves it false with message saying why.
// rowResiduals has one entry per row from the start, used or not, so a table can show it beside
// the points.
BackgroundFit fitBackground(const BackgroundImageState &state) {
    BackgroundFit fit;
    const int rowCount = int(state.points.size());
    for (int i = 0; i < rowCount; ++i)
        fit.rowResiduals << QString();
    // The section's coordinates the drawing is fitted to are held to the limit typed ones have: a
    // drawing placed by a row at 1e308 would hand such numbers to every point snapped onto it.
    for (int i = 0; i < rowCount; ++i) {
        // Runs ahead of both methods and covers rows that a similarity would leave out for want of
        // a second coordinate. The negated comparison also rejects a value that is not a number,
        // which would pass a plain "greater than".
        const BackgroundRefPoint &p = state.points[std::size_t(i)];
        for (const auto &[axis, value] : {std::pair{"x", p.x}, std::pair{"y", p.y}})
            if (value && !(std::fabs(*value) <= slope_stability::kCoordinateLimit)) {
                fit.message = QStringLiteral("Row %1's %2 of %3 m is not within \u00b1%4 m: no section is that "
                                             "large. Type the coordinate in metres.")
                                  .arg(i + 1)
                                  .arg(QLatin1String(axis))
                                  .arg(QString::number(*value, 'g', 10))
                                  .arg(slope_stability::kCoordinateLimit, 0, 'f', 0);
                return fit;
            }
    }
    try {
        if (state.method == BackgroundMethod::similarity) {
            // One scale for both axes: only rows with both x and y take part, and the others get a
            // text saying why they do not.
            std::vector<slope_stability::CalibrationPoint> points;
            std::vector<int> rows;
            for (int i = 0; i < rowCount; ++i) {
                const BackgroundRefPoint &p = state.points[std::size_t(i)];
                if (p.x && p.y) {
                    points.push_back({p.u, p.v, *p.x, *p.y});
                    // Remembers which table row each point came from, as the engine numbers only
                    // the points it was given. If rows 1 and 3 are complete, rows holds 0 and 2,
                    // and the second residual is written to row 3.
                    rows.push_back(i);
                } else if (p.x || p.y) {
                    fit.rowResiduals[i] = QStringLiteral("not used: one scale needs both x and y (only one known: "
                                                         "choose separate x and y scales)");
                } else {
                    fit.rowResiduals[i] = kNoXOrY;
                }
            }
            if (points.size() < 2) {
                fit.message =
                    QStringLiteral("A similarity needs two points with both x and y (%1 given).").arg(points.size());
                return fit;
            }
            const slope_stability::CalibrationFit engine = slope_stability::fit_similarity(points, state.xDirection);
            fit.calibration = engine.calibration;
            fit.residuals = engine.residuals;
            fit.maxResidual = engine.max_residual;
            fit.rms = engine.rms;
            fit.overdetermined = engine.overdetermined;
            fit.note = QString::fromStdString(engine.note);
            fit.pointsUsed = int(points.size());
            // Below any residual, so the first row is taken even at 0. The strict comparison keeps
            // the earlier row on a tie. worstRow counts from 1, as the table shows it.
            double worst = -1.0;
            for (std::size_t k = 0; k < rows.size(); ++k) {
                fit.rowResiduals[rows[k]] = formatResidual(engine.residuals[k]);
                if (engine.residuals[k] > worst) {
                    worst = engine.residuals[k];
                    fit.worstRow = rows[k] + 1;
                }
            }
            fit.ok = true;
            return fit;
        }

        // Each axis has its own list here, so a row with only an x still helps to set the x scale.
        // A row with both goes into both lists.
        std::vector<slope_stability::CalibrationPoint> xPoints;
        std::vector<slope_stability::CalibrationPoint> yPoints;
        std::vector<int> xRows;
        std::vector<int> yRows;
        for (int i = 0; i < rowCount; ++i) {
            const BackgroundRefPoint &p = state.points[std::size_t(i)];
            if (p.x) {
                // The 0.0 fills the slot of the coordinate this list does not supply; it is not a
                // y read from the row.
                xPoints.push_back({p.u, p.v, *p.x, 0.0});
                xRows.push_back(i);
            }
            if (p.y) {
                yPoints.push_back({p.u, p.v, 0.0, *p.y});
                yRows.push_back(i);
            }
            if (!p.x && !p.y)
                fit.rowResiduals[i] = kNoXOrY;
        }
        // Counted per axis, not per row: two complete rows are enough, and so are two rows with
        // only an x plus two others with only a y.
        if (xPoints.size() < 2 || yPoints.size() < 2) {
            fit.message = QStringLiteral("Separate scales need two points with an x and two with a y (%1 with x, %2 "
                                         "with y).")
                              .arg(xPoints.size())
                              .arg(yPoints.size());
            return fit;
        }
        const slope_stability::CalibrationFit engine = slope_stability::fit_axis_aligned(xPoints, yPoints);
        fit.calibration = engine.calibration;
        fit.residuals = engine.residuals;
        fit.maxResidual = engine.max_residual;
        fit.rms = engine.rms;
        fit.overdetermined = engine.overdetermined;
        fit.note = QString::fromStdString(engine.note);
        fit.separateScales = true;
        fit.xValues = int(xPoints.size());
        fit.yValues = int(yPoints.size());
        std::vector<QString> xText(static_cast<std::size_t>(rowCount));
        std::vector<QString> yText(static_cast<std::size_t>(rowCount));
        double worst = -1.0;
        for (std::size_t k = 0; k < engine.residuals.size(); ++k) {
            // The residuals come as one list, the x values first and the y values after them. With
            // three x values and two y values, index 2 is the last x and index 3 is the first
            // entry of yRows.
            const bool onX = k < xRows.size();
            const int row = onX ? xRows[k] : yRows[k - xRows.size()];
            (onX ? xText : yText)[std::size_t(row)] = formatResidual(engine.residuals[k]);
            // On a tie the earlier entry stays, so an x residual is named ahead of an equal y
            // residual.
            if (engine.residuals[k] > worst) {
                worst = engine.residuals[k];
                fit.worstRow = row + 1;
                fit.worstAxis = onX ? QStringLiteral("x") : QStringLiteral("y");
            }
        }
        for (int i = 0; i < rowCount; ++i) {
            const BackgroundRefPoint &p = state.points[std::size_t(i)];
            // Counts rows, while xValues and yValues count coordinates: two complete rows and one
            // with only an x give 3 rows, 3 x values and 2 y values.
            if (p.x || p.y)
                ++fit.pointsUsed;
            if (p.x && p.y) {
                // Kept so that fitSummary can point out rows that act on both axes, where a 0
                // typed for an unknown coordinate would pull the fit.
                fit.bothRows.push_back(i + 1);
                fit.rowResiduals[i] = QStringLiteral("x %1 / y %2").arg(xText[std::size_t(i)], yText[std::size_t(i)]);
            } else if (p.x) {
                fit.rowResiduals[i] = QStringLiteral("x %1").arg(xText[std::size_t(i)]);
            } else if (p.y) {
                fit.rowResiduals[i] = QStringLiteral("y %1").arg(yText[std::size_t(i)]);
            }
        }
        fit.ok = true;
    } catch (const std::invalid_argument &error) {
        // Points the engine rejects as unfit arrive here, and its own words become the message.
        // Other kinds of exception are not caught.
        fit.message = QString::fromUtf8(error.what());
    }
    return fit;
}

// Gives the failure message alone, or one line built up in order: the rows used, the largest
// residual and its row, the rms, the engine's note and the hint about rows used on both axes.
QString fitSummary(const BackgroundFit &fit) {
    if (!fit.ok)
        return fit.message;
    QString text = fit.separateScales ? QStringLiteral("%1 row(s): %2 x-value(s), %3 y-value(s)")
                                            .arg(fit.pointsUsed)
                                            .arg(fit.xValues)
                                            .arg(fit.yValues)
                                      : QStringLiteral("%1 point(s)").arg(fit.pointsUsed);
    text += QStringLiteral(", max residual %1 m").arg(formatResidual(fit.maxResidual));
    // Below the last decimal shown, naming a worst row would point at noise.
    if (fit.worstRow > 0 && fit.maxResidual >= 5e-5) {
        // Only separate scales fill worstAxis, so a similarity names the row alone, as in "(row
        // 2)" against "(row 2, x)".
        text += fit.worstAxis.isEmpty() ? QStringLiteral(" (row %1)").arg(fit.worstRow)
                                        : QStringLiteral(" (row %1, %2)").arg(fit.worstRow).arg(fit.worstAxis);
    }
    text += QStringLiteral(", rms %1 m").arg(formatResidual(fit.rms));
    if (!fit.note.isEmpty())
        text += QStringLiteral(". ") + fit.note;
    if (fit.separateScales && !fit.bothRows.empty())
        text += QStringLiteral(". Row(s) %1 have both an x and a y, and each is used on BOTH axes. Leave a cell empty "
                               "where that point's coordinate is not known (0.000 is a coordinate)")
                    .arg(joined(fit.bothRows));
    return text;
}

// Judged by the ending of the name and not by the content: "Plan.PDF" is one, "plan.pdf.png" is
// not. Only the part after the last folder is looked at, so a dot in a folder name plays no part.
bool isPdfFile(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot + 1).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// Looks at the text alone and does not touch the file, so it can be asked before the user has
// agreed to a read. Two leading slashes of either kind count, and so does a scheme such as "http:"
// or "file:".
bool isNetworkPath(const QString &path) {
    if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\")))
        return true;
    // A scheme has two letters at least, so a drive letter ("C:") is none.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(path).hasMatch();
}

QTransform placementTransform(const slope_stability::ImageCalibration &m) {
    // QTransform multiplies row vectors, so its second argument is the share of the pixel's x in
    // the section's y. The off-diagonal terms are therefore passed swapped, giving x = a11 u + a12
    // v + tx and y = a21 u + a22 v + ty.
    return QTransform(m.a11, m.a21, m.a12, m.a22, m.tx, m.ty);
}

// Scales the picture evenly to fit inside the rectangle and centres it. The scale for v is
// negative because pixel rows run downwards and elevations upwards. For 200 x 100 pixels in a view
// from 0 to 10 both ways, s is 0.05, tx is 0 and ty is 7.5: the top edge lies at y = 7.5 and the
// bottom at 2.5.
slope_stability::ImageCalibration provisionalPlacement(const QSize &imageSize, const QRectF &rect) {
    // An empty picture counts as one pixel wide and high, which keeps the divisions below from
    // dividing by zero.
    const double w0 = imageSize.width() > 0 ? imageSize.width() : 1.0;
    const double h0 = imageSize.height() > 0 ? imageSize.height() : 1.0;
    // A view whose height is stored as negative would fail the test for a positive size, so it is
    // turned round first.
    const QRectF r = rect.normalized();
    const double s = r.width() > 0.0 && r.height() > 0.0 ? std::min(r.width() / w0, r.height() / h0) : 1.0;
    return {s, 0.0, 0.0, -s, r.x() + r.width() / 2.0 - s * w0 / 2.0, r.y() + r.height() / 2.0 + s * h0 / 2.0};
}

// Returns a null image on failure and writes the reason to error, which may be null. The checks
// run from cheap to costly: a name, an existing regular file, its size, and only then the content.
QImage loadBackgroundImage(const BackgroundImageState &state, QString *error) {
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QImage();
    };
    if (state.file.isEmpty())
        return fail(QStringLiteral("No background image."));
    const QFileInfo info(state.file);
    // The message also names the place beside the project when the record has one, so that the
    // user sees both paths.
    if (!info.exists()) {
        QString reason = QStringLiteral("The background image is not where the project says: %1").arg(state.file);
        if (!state.fileBesideProject.isEmpty())
            reason += QStringLiteral(" (nor beside the project: %1)").arg(state.fileBesideProject);
        return fail(reason);
    }
    // Checked before anything reads it: a pipe would block the reader and a device never end.
    // isFile() follows links and is true only for a regular file.
    if (!info.isFile())
        return fail(QStringLiteral("Cannot read %1: it is not a regular file").arg(state.file));
    if (info.size() > kMaxBackgroundBytes)
        return fail(QStringLiteral("Cannot read %1: it is larger than 256 MB").arg(state.file));
    // The renderer receives the caller's error pointer as it is, so its reason arrives without the
    // "Cannot read" prefix used here.
    if (isPdfFile(state.file))
        return renderPdfPage(state.file, state.page, state.dpi, error);
    // Read through the one reader of outside files, so that a file swapped for a pipe after the
    // checks above cannot block the window; the decoder then reads from memory.
    slope_stability::WholeFile file = slope_stability::read_regular_file(QFile::encodeName(state.file).toStdString(),
                                                                         std::uint64_t(kMaxBackgroundBytes));
    if (file.failure != slope_stability::FileReadFailure::none)
        return fail(QStringLiteral("Cannot read %1: %2").arg(state.file, QString::fromStdString(file.reason)));
    QString reason;
    // fromRawData does not copy, so file has to stay alive until the decoder returns. The decoded
    // image holds its own pixels and does not depend on those bytes.
    QImage image = decodePicture(QByteArray::fromRawData(file.bytes.data(), qsizetype(file.bytes.size())),
                                 kMaxBackgroundPixels, &reason);
    if (image.isNull())
        return fail(QStringLiteral("Cannot read %1: %2").arg(state.file, reason));
    return image;
}

// Holds a picture to maxPixels in three steps: the size the header declares, the memory the
// decoder may take, and the size that came out. Returns a null image with the reason set when one
// of them fails. A caller that does not want the reason may pass null.
QImage decodePicture(const QByteArray &bytes, qint64 maxPixels, QString *reason) {
    QString ignored;
    if (!reason)
        reason = &ignored;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture. A quarter turn swaps width and height, which
    // leaves the pixel count tested below unchanged.
    reader.setAutoTransform(true);
    // The size the header declares, read before anything is decoded.
    const QSize declared = reader.size();
    // Multiplied in 64 bits: 50000 x 50000 is 2.5 thousand million and would overflow an int. A
    // header without a valid size is not refused here but left to the two later checks.
    if (declared.isValid() && qint64(declared.width()) * qint64(declared.height()) > maxPixels) {
        *reason = tooManyPixels(declared.width(), declared.height(), maxPixels);
        return QImage();
    }
    // What the decoder may allocate: maxPixels at four bytes a pixel, or at the depth the header
    // declares when that is deeper (a 16-bit scan; a damaged header may name no format, or one
    // beyond those the toolkit has). A picture larger than its header says is refused when its
    // pixels are allocated, before they are decoded.
    const QImage::Format format = reader.imageFormat();
    // The value may lie outside the enumeration, so it is tested against both ends before
    // toPixelFormat is asked about it.
    const bool known = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    // Never below four bytes, since a decoder may expand a shallow picture to 32 bits. A format of
    // 64 bits a pixel raises it to eight.
    const qint64 bytesPerPixel = std::max(4, known ? QImage::toPixelFormat(format).bitsPerPixel() / 8 : 0);
    const qint64 mebibyte = 1024 * 1024;
    // Rounded up to whole mebibytes: 80 million pixels at four bytes are 305.2, so the limit is
    // 306. The upper bound keeps the value within an int whatever maxPixels is.
    const int limit = int(std::min<qint64>((maxPixels * bytesPerPixel + mebibyte - 1) / mebibyte, 1 << 20));
    QImage image;
    bool refusedAllocation = false;
    {
        // At least 1, because QImageReader takes a limit of 0 as no limit at all. The block ends
        // the changed settings as soon as the picture is read.
        const DecodingLimit scoped(std::max(limit, 1));
        image = reader.read();
        refusedAllocation = scoped.refused();
    }
    if (image.isNull()) {
        // When the allocation was refused the reader's own error text does not tell the user that
        // size was the cause, so a sentence with the declared size and the cap is written instead.
        if (!refusedAllocation) {
            *reason = reader.errorString();
        } else {
            const QString said = declared.isValid()
                                     ? QStringLiteral("%1 x %2 pixels").arg(declared.width()).arg(declared.height())
                                     : QStringLiteral("no size");
            *reason = QStringLiteral("it holds a larger picture than its header says (%1): decoding it would take "
                                     "more memory than the %2 pixels a background drawing may have. Save it at a "
                                     "lower resolution and open that.")
                          .arg(said, capText(maxPixels));
        }
        return QImage();
    }
    // The pixels decoded, whatever the header said: a limit in bytes lets a picture of fewer bytes
    // a pixel through with more pixels.
    if (qint64(image.width()) * qint64(image.height()) > maxPixels) {
        *reason = tooManyPixels(image.width(), image.height(), maxPixels);
        return QImage();
    }
    return image;
}

// Describes the drawing for a report; empty when the project has none. It is built from the record
// and the load error alone, so it also works for a drawing that could not be read.
QString backgroundReportLine(const BackgroundImageState &state, const QString &loadError) {
    if (state.file.isEmpty())
        return QString();
    QString line = QStringLiteral("Background drawing (not printed): %1").arg(QFileInfo(state.file).fileName());
    // Pages are stored from 0 and shown from 1.
    if (isPdfFile(state.file))
        line += QStringLiteral(", page %1 at %2 dpi").arg(state.page + 1).arg(QString::number(state.dpi, 'f', 0));
    if (!loadError.isEmpty())
        line += QStringLiteral(" (not found when this report was made)");
    // Without a fit the drawing lies where provisionalPlacement put it, so no scale or residual is
    // reported for it.
    if (!state.calibrated)
        return line + QStringLiteral("; not placed (no fit): its position means nothing");
    if (state.method == BackgroundMethod::separate_scales)
        line += QStringLiteral("; placed by separate x and y scales");
    else
        line += QStringLiteral("; placed by one scale, x increasing to the %1")
                    .arg(state.xDirection == slope_stability::XDirection::left ? QStringLiteral("left")
                                                                               : QStringLiteral("right"));
    // The points are fitted again here, so the residuals printed are those of the points as they
    // are in the record now. If they no longer give a fit, the line says why and ends.
    const BackgroundFit fit = fitBackground(state);
    if (!fit.ok)
        return line + QStringLiteral(" (its points no longer fit: %1)").arg(fit.message);
    if (fit.separateScales)
        line += QStringLiteral(" from %1 row(s) (%2 x, %3 y)").arg(fit.pointsUsed).arg(fit.xValues).arg(fit.yValues);
    else
        line += QStringLiteral(" from %1 point(s)").arg(fit.pointsUsed);
    line +=
        QStringLiteral(", max residual %1 m, rms %2 m").arg(formatResidual(fit.maxResidual), formatResidual(fit.rms));
    // With no more points than the method needs, the fit passes through them and the residuals are
    // near zero however wrong a point is. The reader is told, so that a small residual is not
    // taken as proof.
    if (!fit.overdetermined)
        line += QStringLiteral(" (the minimum number of points: nothing checks it)");
    return line;
}

} // namespace tarvelo
