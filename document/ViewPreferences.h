#pragma once
// How the section is shown (snapping, axes, region labels, contours, the computation table chosen
// and the visible view groups), shared by every case of a project, and the background drawing
// placed under the section.
#include "engine/image_calibration.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvelo {

// The section's layer groups: bit i is set when group i is shown. Groups added later were split
// off older ones: 16 from 6; 13, 14 and 15 from 3; 9 and 10 from 0; 11 and 12 from 5.
constexpr unsigned kAllViewGroups = 0x1ffffu;

// The set folded to the widths older versions knew (16, 13 and 9 groups).
unsigned viewGroupsSixteenMask(unsigned set);
unsigned viewGroupsThirteenMask(unsigned set);
unsigned viewGroupsNineMask(unsigned set);
// An older form unfolded: every folded group stands for all of its later groups.
unsigned viewGroupsFromSixteen(unsigned mask);
unsigned viewGroupsFromThirteen(unsigned mask);
unsigned viewGroupsFromNine(unsigned mask);

// The range an axis of the section was last drawn with (m).
struct AxisRange {
    double min = 0.0;
    double max = 20.0;
    double step = 5.0;
};

struct ViewPreferences {
    bool snapEnabled = true;
    double snapGridSize = 0.5; // snap and grid-dot spacing (m)

    bool axisVisible = true;
    int axisFontSize = 8;
    bool showOriginMarker = true;
    bool axisXAuto = true;
    bool axisYAuto = true;
    AxisRange axisX;
    AxisRange axisY;
    QString xAxisLabel = QStringLiteral("Distance (m)");
    QString yAxisLabel = QStringLiteral("Elevation (m)");

    bool showRegionLabels = true;
    int regionLabelMode = 0; // 0 region id, 1 material name, 2 both
    bool showSameMaterialEdges = true;

    int computationTable = 0; // 0 Simplified Bishop, 1 Spencer / Morgenstern-Price

    bool contourAutoScale = true;
    bool contourBands = true;
    bool contourIsolines = true;
    bool contourGridLines = false;
    double contourFsMin = 1.0;
    double contourFsMax = 2.5;
    double contourInterval = 0.1;

    bool searchAreaShown = true;
    unsigned viewGroups = kAllViewGroups;
};

// One reference row of the background's calibration: an image pixel and the section coordinates
// typed for it. A coordinate the user gave none for is missing, never 0.
struct BackgroundRefPoint {
    double u = 0.0; // pixel column
    double v = 0.0; // pixel row, downward
    std::optional<double> x;
    std::optional<double> y;
};

enum class BackgroundMethod {
    similarity = 0,     // one scale, a rotation and an x direction
    separate_scales = 1 // an x scale and a y scale
};

// The project's background drawing: a picture or a PDF page under the section. Only the path is
// kept, never the image.
struct BackgroundImageState {
    QString file; // absolute path; empty: no background drawing
    int page = 0; // PDF page, from 0
    double dpi = 200.0;
    double opacity = 0.5;
    bool visible = true;
    bool locked = false;
    bool snapLines = true; // clicks snap to the line ends of a PDF page
    BackgroundMethod method = BackgroundMethod::similarity;
    slope_stability::XDirection xDirection = slope_stability::XDirection::right;
    std::vector<BackgroundRefPoint> points;
    slope_stability::ImageCalibration placement;
    bool calibrated = false;
    QString fileBesideProject; // where the relative name pointed when no file was there
};

// Files larger than this are not opened as a background drawing on their own.
constexpr std::int64_t kMaxBackgroundFileBytes = std::int64_t(256) * 1024 * 1024;

// The background drawing a project names is outside data. Opening it without asking is for an
// existing regular local file only: a relative name is taken from the project's folder, and device
// files, network paths and files over the size cap are left for the user to choose.
struct BackgroundFileCheck {
    QString path;    // the file to open; empty when it is not to be opened
    QString refusal; // why not, as the user reads it; empty when there is nothing to open
};
BackgroundFileCheck backgroundFileToOpen(const BackgroundImageState &state, const QString &projectPath);

} // namespace tarvelo
