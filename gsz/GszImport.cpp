#include "gsz/GszImport.h"

#include "document/ProjectDocument.h"
#include "gsz/GszImporter.h"
#include "gsz/GszProject.h"
#include "inputs/SearchPage.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/RecentFolders.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>

#include <exception>

namespace tarvelo {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("MainWindow", text);
}

const QString kGszKind = QStringLiteral("gsz-import");

QStringList toQStrings(const std::vector<std::string> &texts) {
    QStringList list;
    for (const std::string &text : texts)
        list << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return list;
}

} // namespace

void GszImport::onImportGsz() {
    const QString path = QFileDialog::getOpenFileName(services_.window(), tr("Import GeoStudio File"),
                                                      startFolder(kGszKind, services_.projectPath()),
                                                      tr("GeoStudio 2012 / 2018 / 2023 Files (*.gsz);;All Files (*)"));
    if (path.isEmpty())
        return;
    rememberFolder(kGszKind, path);
    importGszFile(path);
}

void GszImport::warn(const QString &text) {
    // The file's names are quoted in the messages: shown as typed, never as markup.
    QMessageBox box(QMessageBox::Warning, tr("Import GeoStudio Failed"), text, QMessageBox::Ok, services_.window());
    box.setObjectName(QStringLiteral("importGszFailedBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void GszImport::importGszFile(const QString &path) {
    const QString fileName = QFileInfo(path).fileName();

    GszModel model;
    try {
        model = parseGszFile(path.toUtf8().toStdString());
    } catch (const std::exception &error) {
        warn(tr("Could not read this file:\n%1").arg(QString::fromUtf8(error.what())));
        return;
    }

    std::vector<GszProjectCase> cases;
    try {
        cases = gszToProjectCases(model);
        attachImportSource(cases, fileName.toUtf8().toStdString(), model.notes);
    } catch (const std::exception &error) {
        warn(tr("The file was read, but could not be converted:\n%1").arg(QString::fromUtf8(error.what())));
        return;
    }

    const QStringList modelNotes = toQStrings(model.notes);
    if (cases.empty()) {
        QString text = tr("No analysis of this file was imported. Analyses of other GeoStudio types (SEEP/W, "
                          "SIGMA/W and so on) are not imported.");
        for (const QString &note : modelNotes)
            text += QStringLiteral("\n\n") + note;
        QMessageBox box(QMessageBox::Information, tr("Import GeoStudio"), text, QMessageBox::Ok, services_.window());
        box.setObjectName(QStringLiteral("importGszNothingBox"));
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }

    const int caseCount = static_cast<int>(cases.size());
    const int analysisCount = static_cast<int>(model.analyses.size());
    const QString countText =
        caseCount == analysisCount
            ? QStringLiteral("%1 analysis/analyses").arg(caseCount)
            : QStringLiteral("%1 of the %2 analyses in the file (the rest are not SLOPE/W analyses)")
                  .arg(caseCount)
                  .arg(analysisCount);

    // The file's notes first, then each case's own under its name.
    QStringList notes = modelNotes;
    QStringList names;
    for (const GszProjectCase &c : cases) {
        const QString name = QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size()));
        names << name;
        for (const QString &note : toQStrings(c.notes))
            notes << QStringLiteral("%1: %2").arg(name, note);
    }

    const auto firstProject = [&cases] { return cases.front().projectJson; };
    const auto importedCases = [&cases, &names] {
        std::vector<AnalysisCase> imported;
        imported.reserve(cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            AnalysisCase c;
            c.name = names[static_cast<qsizetype>(i)];
            c.state = cases[i].projectJson;
            c.checked = true;
            imported.push_back(std::move(c));
        }
        return imported;
    };
    const ImportOutcome outcome =
        ImportFileCommand(services_).replaceProject(fileName, firstProject, importedCases, tr("Import GeoStudio"));
    if (!outcome.failure.isEmpty())
        warn(outcome.failure);
    if (!outcome.replaced)
        return;

    const QString checking =
        notes.isEmpty() ? QString() : QStringLiteral("; %1 thing(s) need checking").arg(notes.size());
    services_.setStatus(notes.isEmpty() ? QStringLiteral("color: #060;") : QStringLiteral("color: #a60;"),
                        QStringLiteral("Imported %1 from %2%3").arg(countText, fileName, checking));
    if (!notes.isEmpty()) {
        services_.showImportNotes(QStringLiteral("The file was imported, but %1 thing(s) did not come across exactly. "
                                                 "Until each is dealt with, this model may not give the same factor "
                                                 "of safety GeoStudio does.")
                                      .arg(notes.size()),
                                  notes, names);
    }
}

// ---------------------------------------------------------------------------------------------
// The from-file search note

GszSearchNote::GszSearchNote(ProjectDocument &document, SearchPage *page, QObject *parent)
    : QObject(parent), document_(document), page_(page) {
    // A load, an undo and a case switch replace the records, and the page shows them quietly.
    connect(&document_, &ProjectDocument::analysisSettingsChanged, this, &GszSearchNote::refreshFromGszNote);
    if (!page_)
        return;
    const auto refresh = [this] { refreshFromGszNote(); };
    if (page_->searchMethodCombo())
        connect(page_->searchMethodCombo(), &QComboBox::currentIndexChanged, this, refresh);
    for (QDoubleSpinBox *spin :
         {static_cast<QDoubleSpinBox *>(page_->minAreaSpin()), static_cast<QDoubleSpinBox *>(page_->minDepthSpin()),
          static_cast<QDoubleSpinBox *>(page_->leftLimitSpin()),
          static_cast<QDoubleSpinBox *>(page_->rightLimitSpin())}) {
        if (spin)
            connect(spin, &QDoubleSpinBox::valueChanged, this, refresh);
    }
    for (QCheckBox *box : {page_->slipLimitsCheckBox(), page_->gridPolygonCheckBox()}) {
        if (box)
            connect(box, &QCheckBox::toggled, this, refresh);
    }
    refreshFromGszNote();
}

QStringList GszSearchNote::fromGszSettings() const {
    const std::string &stored = document_.state().importSource.settings;
    if (stored.empty())
        return {};
    const nlohmann::json settings = nlohmann::json::parse(stored, nullptr, false);
    if (!settings.is_object() || settings.empty())
        return {};
    GszShownSearch shown;
    if (page_) {
        if (const QDoubleSpinBox *spin = page_->minAreaSpin())
            shown.minArea = spin->value();
        if (const QDoubleSpinBox *spin = page_->minDepthSpin())
            shown.minDepth = spin->value();
        if (const QCheckBox *box = page_->slipLimitsCheckBox())
            shown.slipLimitsTicked = box->isChecked();
        if (const QDoubleSpinBox *spin = page_->leftLimitSpin())
            shown.leftLimit = spin->value();
        if (const QDoubleSpinBox *spin = page_->rightLimitSpin())
            shown.rightLimit = spin->value();
        if (const QCheckBox *box = page_->gridPolygonCheckBox())
            shown.polygonTicked = box->isChecked();
    }
    return toQStrings(gszFromFileItems(settings, shown));
}

void GszSearchNote::refreshFromGszNote() {
    QLabel *note = page_ ? page_->importedSettingsNote() : nullptr;
    if (!note)
        return;
    const QStringList items = fromGszSettings();
    std::vector<std::string> texts;
    for (const QString &item : items)
        texts.push_back(item.toStdString());
    note->setText(QString::fromStdString(gszFromFileNote(texts)));
    note->setVisible(!items.isEmpty());
}

} // namespace tarvelo
