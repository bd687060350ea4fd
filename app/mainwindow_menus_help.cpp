// Help topics and hint labels, the window title, the zoom commands and the Preferences command.
#include "app/MainWindow.h"

#include "app/DisplayPreferences.h"
#include "canvas/SlopeCanvas.h"
#include "widgets/HelpWindow.h"
#include "widgets/PreferencesDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>

void MainWindow::addHelpTopic(const QString &id, const QString &title, const QString &body) {
    helpTopics.push_back(tarvelo::HelpTopic{id, title, body});
}

void MainWindow::helpTopic(QLabel *label, const QString &id, const QString &title) {
    addHelpTopic(id, title, label->text());
    label->setObjectName(QStringLiteral("helpLink"));
    label->setProperty("helpTopic", id);
    label->setWordWrap(false);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"help:%1\">(?)</a>").arg(id.toHtmlEscaped()));
    label->setToolTip(tr("Help: ") + title);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(label, &QLabel::linkActivated, this, [this](const QString &link) {
        static const QString prefix = QStringLiteral("help:");
        showHelp(link.startsWith(prefix) ? link.mid(prefix.size()) : link);
    });
}

void MainWindow::showHelp(const QString &id) {
    if (!helpWindow)
        helpWindow = new tarvelo::HelpWindow(this);
    helpWindow->setTopics(helpTopics);
    helpWindow->showTopic(id);
}

void MainWindow::registerHint(QLabel *label) {
    hintLabels.erase(std::remove_if(hintLabels.begin(), hintLabels.end(),
                                    [](const QPointer<QLabel> &hint) { return hint.isNull(); }),
                     hintLabels.end());
    hintLabels.emplace_back(label);
}

void MainWindow::applyHelpTextVisibility() {
    for (const QPointer<QLabel> &hint : hintLabels) {
        if (hint)
            hint->setVisible(showHelpTexts);
    }
}

void MainWindow::updateWindowTitle() {
    const QString projectPath = document_->projectPath();
    const QString name = projectPath.isEmpty() ? QStringLiteral("untitled") : QFileInfo(projectPath).fileName();
    const QString shown = document_->isModified() ? name + QLatin1Char('*') : name;
    setWindowTitle(QStringLiteral("Tarvelo2026 \u2014 %1").arg(shown));
    if (statusFileName) {
        // A file name is text, never markup.
        statusFileName->setTextFormat(Qt::PlainText);
        statusFileName->setText(shown);
        statusFileName->setToolTip(projectPath.isEmpty() ? QString() : QDir::toNativeSeparators(projectPath));
    }
}

void MainWindow::onZoomExtent() {
    if (canvas)
        canvas->zoomToExtent();
}

void MainWindow::onZoomIn() {
    if (canvas)
        canvas->zoomIn();
}

void MainWindow::onZoomOut() {
    if (canvas)
        canvas->zoomOut();
}

void MainWindow::onAutoZoomToggled(bool on) {
    if (canvas)
        canvas->setAutoFitEnabled(on);
}

void MainWindow::onPreferences() {
    tarvelo::PreferencesDialog dialog(this);
    // Apply, and Cancel after an Apply, announce a changed store.
    const auto applied = [this] {
        if (canvas)
            tarvelo::applyDisplayPreferences(*canvas);
        refreshFsDisplay();
    };
    connect(&dialog, &tarvelo::PreferencesDialog::applied, this, applied);
    if (dialog.exec() == QDialog::Accepted)
        applied();
}
