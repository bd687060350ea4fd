// The window's side of the Results page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "inputs/ResultsPage.h"
#include "inputs/ResultsPageServices.h"

#include <QVBoxLayout>

class MainWindow::ResultsServices : public QObject, public tarvelo::ResultsPageServices {
public:
    explicit ResultsServices(MainWindow *window) : QObject(window), w(window) {}

    QIcon barIcon(const QString &name) const override { return w->barIcon(name); }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override { w->helpTopic(label, id, title); }
    void registerHint(QLabel *label) override { w->help_->registerHint(label); }
    void pushSnapshotIfChanged(const QString &stepName) override { w->document_->pushSnapshotIfChanged(stepName); }

private:
    MainWindow *w;
};

void MainWindow::addResultsPage() {
    resultsServices_ = new ResultsServices(this);
    resultsPage_ = new tarvelo::ResultsPage(*resultsServices_);
    if (QVBoxLayout *layout = pageLayout(Results))
        layout->insertWidget(0, resultsPage_);
}
