#pragma once
// The background drawing's window-layer operations: the fit of its reference rows, its loading
// (a picture, or a PDF page), the transform the canvas draws it with, the first placement of a
// freshly opened drawing and the case report's line. The record is the project document's
// (document/ViewPreferences.h), as is its JSON (document/ProjectJsonView.h): the project reads and
// writes it without this folder.
#include "document/ViewPreferences.h"
#include "engine/image_calibration.h"

#include <QString>
#include <QStringList>

#include <vector>

class QImage;
class QRectF;
class QSize;
class QTransform;

namespace tarvelo {

// A fit of the record's reference rows.
struct BackgroundFit {
    bool ok = false;
    QString message; // why not, when not ok
    slope_stability::ImageCalibration calibration;
    std::vector<double> residuals; // the engine fit's, in its order
    double maxResidual = 0.0;
    double rms = 0.0;
    bool overdetermined = false;
    QString note;
    QStringList rowResiduals; // one per row: its residual, why it is not used, or empty
    bool separateScales = false;
    int pointsUsed = 0;
    int xValues = 0;
    int yValues = 0;
    std::vector<int> bothRows; // separate scales: 1-based rows with both an x and a y
    int worstRow = 0;          // 1-based; 0 when none
    QString worstAxis;         // separate scales: "x" or "y"
};

// Never throws: the engine's refusals become the message.
BackgroundFit fitBackground(const BackgroundImageState &state);
// The message when the fit failed, else one line of figures and advice.
QString fitSummary(const BackgroundFit &fit);
// A residual as shown: four decimals below 0.1 m, else three.
QString formatResidual(double metres);

// By the suffix after the last dot of the file name, in any case.
bool isPdfFile(const QString &path);
// Two leading slashes or backslashes, or a URL scheme: the drawing is on another computer.
bool isNetworkPath(const QString &path);
QTransform placementTransform(const slope_stability::ImageCalibration &calibration);
// The whole image, upright and scaled uniformly, centred in rect. Not a calibration.
slope_stability::ImageCalibration provisionalPlacement(const QSize &imageSize, const QRectF &rect);

// Files larger than this are not read as a background drawing.
constexpr qint64 kMaxBackgroundBytes = qint64(256) * 1024 * 1024;
// Pictures of more pixels than this are refused: a 300-dpi scan of an A1 sheet has 70 million,
// while a file of a few bytes can declare billions, which would take seconds and gigabytes to
// decode.
constexpr qint64 kMaxBackgroundPixels = qint64(80) * 1000 * 1000;

// A picture read from outside, decoded by the toolkit's image reader (any format it knows, the
// picture's stored orientation applied) with at most `maxPixels` pixels. The size the file's
// header declares is checked before decoding, and the decoding itself is bounded: a header can
// declare one size and the data hold another (a GIF's screen larger than its frame, an icon
// holding a larger PNG), so the reader may allocate no more than `maxPixels` pixels take, and the
// decoded picture is checked again. A null image on failure, with the reason (the end of a
// sentence) in *reason. Window thread only: the reader's allocation limit is process-wide.
QImage decodePicture(const QByteArray &bytes, qint64 maxPixels, QString *reason);

// The drawing named by the record, or a null image; *error (when given) receives the reason on
// failure only. Only an existing regular file of at most 256 MB is read, and a picture only through
// decodePicture with kMaxBackgroundPixels.
QImage loadBackgroundImage(const BackgroundImageState &state, QString *error = nullptr);

// The case report's line on the drawing; empty when the record names no file. loadError is why the
// window's last load failed, empty when it loaded.
QString backgroundReportLine(const BackgroundImageState &state, const QString &loadError);

} // namespace tarvelo
