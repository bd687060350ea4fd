// The window's side of the GeoStudio and Tarvelo 2.0 imports and of the search page's note on the
// GeoStudio file's settings: tarvelo::ProjectImports, served the window's whole-window steps.
#include "app/MainWindow.h"
#include "app/ProjectImports.h"
#include "app/WindowImportServices.h"

void MainWindow::addProjectImports() {
    if (!parts_.imports)
        parts_.imports = new tarvelo::ProjectImports(std::make_unique<Adapters::ImportServices>(this), *document_,
                                                     parts_.searchPage, this);
}
