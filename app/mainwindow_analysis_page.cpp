// The window's side of the Analysis page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "inputs/AnalysisPage.h"
#include "inputs/AnalysisPageServices.h"

#include <QVBoxLayout>

class MainWindow::AnalysisServices : public QObject, public tarvelo::AnalysisPageServices {
public:
    explicit AnalysisServices(MainWindow *window) : QObject(window), w(window) {}

    void helpTopic(QLabel *label, const QString &id, const QString &title) override { w->helpTopic(label, id, title); }

private:
    MainWindow *w;
};

void MainWindow::addAnalysisPage() {
    analysisServices_ = new AnalysisServices(this);
    analysisPage_ = new tarvelo::AnalysisPage(*analysisServices_);
    if (QVBoxLayout *layout = pageLayout(Analysis))
        layout->insertWidget(0, analysisPage_);
}
