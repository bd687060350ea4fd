#pragma once
// The window's subsystems, for code that drives one of them: each concern is reached on the
// class that owns it (window.parts().searchPage, window.parts().analysisRuns, ...), not through
// the frame. Every pointer is owned by the window, which outlives the struct's use.
class HelpTopics;
class LambdaTab;
class QStackedWidget;

namespace tarvelo {
class AnalysisPage;
class AnalysisRuns;
class BackgroundDrawing;
class CasesPanel;
class CoordinateTables;
class DxfImport;
class GeometryPage;
class GszExportCommand;
class LoadsPage;
class MaterialLibraryCommands;
class MaterialsPage;
class PictureExport;
class ProjectImports;
class ReinforcePage;
class ReportContentsEditor;
class ReportExport;
class ResultTabsFeed;
class ResultsPage;
class ResultsSummary;
class SearchPage;
class SectionEditor;
class SlipSurfacePage;
class WaterPage;

struct WindowParts {
    QStackedWidget *stepPages = nullptr; // the step pages, by the window's Page index
    HelpTopics *help = nullptr;          // the topics, their links, the help window and the hint labels
    // Drawing, splitting, moving, deleting and annotations on the canvas.
    SectionEditor *sectionEditor = nullptr;
    CasesPanel *casesPanel = nullptr; // the cases card, its chip and its actions
    GeometryPage *geometryPage = nullptr;
    CoordinateTables *coordinateTables = nullptr;
    MaterialsPage *materialsPage = nullptr;
    WaterPage *waterPage = nullptr;
    ReinforcePage *reinforcePage = nullptr;
    LoadsPage *loadsPage = nullptr;
    AnalysisPage *analysisPage = nullptr;
    SlipSurfacePage *slipSurfacePage = nullptr;
    ResultsPage *resultsPage = nullptr;
    SearchPage *searchPage = nullptr;
    // Calculate, the Run command and the case run, the trial circle and the direction line.
    AnalysisRuns *analysisRuns = nullptr;
    ResultsSummary *resultsSummary = nullptr;
    ResultTabsFeed *resultTabsFeed = nullptr;
    LambdaTab *lambdaTab = nullptr;
    // The drawing under the section, its tool window and File > Import > Background image.
    BackgroundDrawing *backgroundDrawing = nullptr;
    DxfImport *dxfImport = nullptr;                     // File > Import > DXF and Draw > Split region by DXF line
    ProjectImports *imports = nullptr;                  // File > Import > GeoStudio and Tarvelo 2.0
    MaterialLibraryCommands *materialLibrary = nullptr; // the material library's own file
    PictureExport *pictureExport = nullptr;             // Export picture, Copy picture and the report's pictures
    GszExportCommand *gszExport = nullptr;              // File > Export > GeoStudio 2012
    ReportExport *reportExport = nullptr;               // File > Print / export report
    ReportContentsEditor *reportContentsEditor = nullptr;
};

} // namespace tarvelo
