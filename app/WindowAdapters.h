#pragma once
// The window's answers to what each subsystem asks of it, one adapter per subsystem, defined
// beside the code that makes that subsystem (mainwindow_<subsystem>.cpp). Nested in the window,
// they reach its parts without widening its public face.
#include "app/MainWindow.h"

struct MainWindow::Adapters {
    template <typename Services> class PageServicesBase; // what every input page asks (PageServicesBase.h)
    class PageServices;                                  // the Geometry page
    class MaterialsServices;
    class WaterServices;
    class ReinforceServices;
    class LoadsServices;
    class AnalysisServices;
    class SlipSurfaceServices;
    class ResultsServices;
    class SearchServices;
    class SectionServices;  // the section editor's draw bar, commands and tables
    class RunServicesImpl;  // the runs: results, case list, frame steps
    class CaseServicesImpl; // the cases panel
    class ImportServices;   // the .gsz and .tvd imports (WindowImportServices.h)
};
