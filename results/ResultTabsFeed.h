#pragma once
// What the three result tabs beside the section show of the open case's reported surface: the
// lambda curves, the base stresses with the line of thrust, and the slice forces along the surface.
// Each feed slices and solves the surface again, so only the tab in front is computed; the others
// are marked stale and fed when they come to the front. A tab is fed through its receivers: the
// data, or the sentence that says why there is none.
#include "engine/core.h"
#include "results/SliceForces.h"

#include <QObject>
#include <QPointer>
#include <QPolygonF>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class QTabWidget;
class QWidget;

namespace tarvelo {

class AnalysisRuns;
class ProjectDocument;
struct ProjectState;

// One point of the line of thrust, on one slice boundary (window coordinates).
struct ThrustPoint {
    double x = 0.0;
    double y = 0.0;         // where E acts; 0 when hasY is false
    double groundY = 0.0;   // +infinity where the ground cannot be taken
    double baseY = 0.0;     // the slip surface
    double relativeE = 0.0; // |E| over the surface's largest |E|; 0 when that is 0
    bool hasY = false;      // E is large enough here for its point of action to mean something
};

// Every region of the section as a polygon of its corners, in region order; a region with fewer
// than three corners found is left out.
QVector<QPolygonF> sectionPolygons(const ProjectState &state);

class ResultTabsFeed : public QObject {
    Q_OBJECT

public:
    // The per-slice rows the base-stress and along-surface tabs read, in the order of the analysis.
    using SliceRows = std::vector<SliceForceData>;
    using NotRun = std::function<void(const QString &text)>;

    // The lambda tab takes the reported surface's slices with the options they are solved with.
    struct LambdaReceiver {
        std::function<void(std::vector<slope_stability::Slice> slices, slope_stability::AnalyzeOptions options)>
            setSurface;
        NotRun setNotRun;
    };
    struct BaseStressReceiver {
        std::function<void(QVector<QPolygonF> polygons, SliceRows rows, std::vector<ThrustPoint> thrust)> setData;
        NotRun setNotRun;
    };
    struct AlongSurfaceReceiver {
        std::function<void(SliceRows rows, QVector<QPolygonF> polygons)> setSlices;
        NotRun setNotRun;
    };

    ResultTabsFeed(const ProjectDocument &document, const AnalysisRuns &runs, QObject *parent = nullptr);

    // The view tabs and the page of each result tab; without all four nothing is fed.
    void setTabs(QTabWidget *tabs, QWidget *lambdaTab, QWidget *baseStressTab, QWidget *alongSurfaceTab);
    void setLambdaReceiver(LambdaReceiver receiver) { lambda_ = std::move(receiver); }
    void setBaseStressReceiver(BaseStressReceiver receiver) { baseStress_ = std::move(receiver); }
    void setAlongSurfaceReceiver(AlongSurfaceReceiver receiver) { alongSurface_ = std::move(receiver); }
    // Where the rows come from; unset, the surface on screen is sliced and solved here. The source
    // returns no rows for a surface without slices and throws when neither method solves it.
    void setSliceRowsSource(std::function<SliceRows()> source) { rowsSource_ = std::move(source); }

    // Feeds the tab in front and marks the other two stale. Never throws.
    void refreshResultTabs();
    // The tab that has become current owes a feed: refresh when any tab is stale.
    void onTabShown(QWidget *page);

    bool lambdaTabStale() const { return lambdaTabStale_; }
    bool baseStressTabStale() const { return baseStressTabStale_; }
    bool alongSurfaceTabStale() const { return alongSurfaceTabStale_; }
    bool anyTabStale() const { return lambdaTabStale_ || baseStressTabStale_ || alongSurfaceTabStale_; }

    // The line of thrust of the surface on screen, one point per slice boundary; empty when it
    // cannot be computed.
    std::vector<ThrustPoint> thrustPoints() const;

private:
    bool openCaseHasResult() const;
    SliceRows sliceRows() const;
    void feedLambda();
    void feedBaseStress();
    void feedAlongSurface();

    const ProjectDocument &document_;
    const AnalysisRuns &runs_;
    QPointer<QTabWidget> tabs_;
    QPointer<QWidget> lambdaTab_;
    QPointer<QWidget> baseStressTab_;
    QPointer<QWidget> alongSurfaceTab_;
    LambdaReceiver lambda_;
    BaseStressReceiver baseStress_;
    AlongSurfaceReceiver alongSurface_;
    std::function<SliceRows()> rowsSource_;
    // A tab never fed owes its first feed.
    bool lambdaTabStale_ = true;
    bool baseStressTabStale_ = true;
    bool alongSurfaceTabStale_ = true;
};

} // namespace tarvelo
