/*
 * Writes the section as a PNG, SVG or EMF file, or puts it on the clipboard. Both commands finish
 * pending typing first, then go through drawPictures, which picks the canvas, lends a
 * SectionPicture to the drawing step and keeps the painted layout and canvas size for later
 * queries. For a file, onExportPicture runs the dialog, saves its choices, asks for a path and
 * calls exportPicture; exportPictureWith then lowers the resolution if it must, encodes, writes
 * and describes the result. The dialog's widgets are found again by object name, so the names set
 * while building it and those looked up afterwards have to match.
 */
#include "report/PictureExport.h"

#include "canvas/SlopeCanvas.h"
#include "document/SafeFileWrite.h"
#include "report/CaseCanvas.h"
#include "report/RasterEmf.h"
#include "report/SectionPicture.h"
#include "widgets/Fields.h"
#include "widgets/FileDialogs.h"
#include "widgets/Preferences.h"
#include "widgets/RecentFolders.h"
#include "widgets/StatusLine.h"
#include "widgets/TypedNumber.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelo {

namespace {

// The dialog reads these keys and onExportPicture writes them; a renamed key makes the user's
// stored choice fall back to the default.
const QString kKindKey = QStringLiteral("exportPicture/kind");
const QString kAsCopyKey = QStringLiteral("exportPicture/asCopy");
const QString kWidthKey = QStringLiteral("exportPicture/widthCm");
const QString kDpiKey = QStringLiteral("exportPicture/dpi");
// startFolder and rememberFolder are both given this kind, so the folder that took the last
// picture can be found again for the next one.
const QString kFolderKind = QStringLiteral("picture");

// Used for the status text of Copy picture, not for drawing: sectionPicture is handed 0 dpi there.
// The centimetres shown are right as long as that 0 means this same resolution.
constexpr double kCopyDpi = 300.0;
// Text keeps its size in points while the section scales with the width: narrower than this, a
// section's labels (a crack's caption, the F.S. label) come out wider than the section itself.
constexpr double kNarrowestWidthCm = 8.0;

// One decimal and a point whatever the locale, so 16.002 reads "16.0" and 9.96 reads "10.0".
QString centimetres(double value) {
    return QString::number(value, 'f', 1);
}

// A failure leaves no partial file and any old file whole (writeFileReplacing).
bool writeFile(const QString &path, const QByteArray &bytes, QString *error) {
    // error is filled on success too and must not be null, unlike the optional error of
    // exportPicture; callers look at it after a false.
    const FileWriteOutcome outcome = writeFileReplacing(path, bytes);
    *error = outcome.reason;
    return outcome.written;
}

// The picture is encoded whole before the file is touched, then written as any other file.
bool encodePng(const QImage &picture, QByteArray *bytes) {
    if (picture.isNull())
        return false;
    // The buffer writes straight into *bytes, which must outlive it. After a false the bytes may
    // be incomplete and are not to be written.
    QBuffer buffer(bytes);
    return buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG");
}

} // namespace

PictureExport::PictureExport(SlopeCanvas *canvas, StatusLine *statusLine, std::function<QString()> projectFilePath,
                             QWidget *dialogParent)
    : QObject(dialogParent), canvas_(canvas), statusLine_(statusLine), projectFilePath_(std::move(projectFilePath)),
      dialogParent_(dialogParent),
      chooseFile_([](QWidget *parent, const QString &title, const QString &suggested, const QString &filter) {
          // The default chooser is the ordinary save dialog; setFileChooser puts another in its
          // place, so onExportPicture calls chooseFile_ and never saveFileName itself.
          return saveFileName(parent, title, suggested, filter);
      }) {}

PictureExport::~PictureExport() = default;

// The return type is deduced, so this definition has to stand above its callers in this file.
template <typename Draw> auto PictureExport::drawPictures(Draw draw) {
    // Declared first so that it is destroyed last: pictures draws on this canvas, and the guard
    // below still asks pictures for its layout.
    const std::unique_ptr<CaseCanvas> own = canvasSource_ ? canvasSource_() : nullptr;
    SlopeCanvas *canvas = own ? &own->canvas() : canvas_;
    SectionPicture pictures(canvas);
    // Runs after draw has produced its result and before pictures and the canvas go. The layout is
    // thus kept when an export fails as well, not just when it succeeds.
    const auto kept = qScopeGuard([this, &pictures] {
        lastLayout_ = pictures.pictureLayout();
        lastCanvasSize_ = pictures.pictureCanvasSize();
    });
    // The result must stand on its own: a pointer into pictures or its canvas would dangle once
    // this returns.
    return draw(pictures);
}

// Builds the dialog, fills it from the settings and ties the fields together, but neither shows it
// nor saves anything; onExportPicture does both.
QDialog *PictureExport::buildExportPictureDialog() {
    auto *dialog = new QDialog(dialogParent_);
    dialog->setObjectName(QStringLiteral("exportPictureDialog"));
    dialog->setWindowTitle(tr("Export picture"));
    auto *layout = new QVBoxLayout(dialog);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    auto *kind = new QComboBox(dialog);
    kind->setObjectName(QStringLiteral("exportPictureKind"));
    // The item data, not the position in the list, is what gets stored and looked up again, so the
    // enum's numbers are part of the saved settings.
    kind->addItem(tr("PNG picture"), int(Png));
    kind->addItem(tr("SVG drawing (vector)"), int(Svg));
    if (rasterEmfAvailable())
        kind->addItem(tr("EMF picture (Windows metafile)"), int(Emf));
    form->addRow(tr("Type:"), kind);

    // When this is ticked the width is passed on as 0.0, whatever the width field holds.
    auto *asCopy = new QCheckBox(tr("The size of Copy picture and the report"), dialog);
    asCopy->setObjectName(QStringLiteral("exportPictureAsCopy"));
    form->addRow(tr("Size:"), asCopy);

    QDoubleSpinBox *width = makeSpin(kNarrowestWidthCm, 60.0, kNarrowestWidthCm, 1, 0.5);
    width->setParent(dialog);
    width->setObjectName(QStringLiteral("exportPictureWidth"));
    width->setSuffix(tr(" cm"));
    form->addRow(tr("Width:"), width);

    QSpinBox *dpi = makeWholeSpin(72, 1200, 72);
    dpi->setParent(dialog);
    dpi->setObjectName(QStringLiteral("exportPictureDpi"));
    dpi->setSingleStep(50);
    dpi->setSuffix(tr(" dpi"));
    form->addRow(tr("Resolution:"), dpi);

    // What the user will get, before OK: the resolution a picture of this width can have.
    auto *sizeNote = new QLabel(dialog);
    sizeNote->setObjectName(QStringLiteral("exportPictureSizeNote"));
    sizeNote->setWordWrap(true);
    form->addRow(QString(), sizeNote);

    auto *note = new QLabel(
        tr("Text keeps its size in points: a wider picture shows the section larger and the labels the same."), dialog);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The button leads to the file dialog, hence its text; accepting this dialog writes no picture
    // yet.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Export..."));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // A stored value that is no number of its kind (a damaged entry) gives the default, not the
    // least the field allows.
    const QSettings settings;
    // Without a stored kind, or with one not in the list (EMF where it is not offered), the index
    // is -1 and the first entry, PNG, is selected.
    const std::optional<int> storedKind = storedWholeNumber(settings.value(kKindKey));
    const int kindIndex = storedKind ? kind->findData(*storedKind) : -1;
    kind->setCurrentIndex(kindIndex < 0 ? 0 : kindIndex);
    asCopy->setChecked(settings.value(kAsCopyKey, true).toBool());
    // The bounds come from the field itself, so a changed range of the field needs no second
    // change here; the same holds for the resolution.
    width->setValue(numberSetting(settings, kWidthKey, 16.0, width->minimum(), width->maximum()));
    dpi->setValue(wholeNumberSetting(settings, kDpiKey, 300, dpi->minimum(), dpi->maximum()));

    // The pointers are captured by value because the rules outlive this function; the connections
    // below have the dialog as context and end with it.
    const auto applyRules = [kind, asCopy, width, dpi, sizeNote] {
        width->setEnabled(!asCopy->isChecked());
        // EMF counts as raster: it wraps the same drawn image as PNG, so the resolution matters to
        // both.
        const bool raster = kind->currentData().toInt() != int(Svg);
        dpi->setEnabled(raster);
        // The resolution field is left as typed even above this limit; the note announces the
        // lowering, and exportPictureWith carries it out with the same function.
        const int largest = largestPictureDpi(asCopy->isChecked() ? 0.0 : width->value());
        const QString limit = QString::number(kMaxPicturePixels / 2 / 1000000);
        if (!raster)
            sizeNote->setText(tr("A vector drawing: it has no resolution."));
        else if (dpi->value() > largest)
            sizeNote->setText(tr("A picture of this size can have at most %1 dpi (some %2 million pixels): it "
                                 "will be exported at %1 dpi, not %3 dpi.")
                                  .arg(largest)
                                  .arg(limit)
                                  .arg(dpi->value()));
        else
            sizeNote->setText(
                tr("A picture of this size can have up to %1 dpi (some %2 million pixels).").arg(largest).arg(limit));
    };
    QObject::connect(asCopy, &QCheckBox::toggled, dialog, applyRules);
    QObject::connect(kind, &QComboBox::currentIndexChanged, dialog, applyRules);
    QObject::connect(width, &QDoubleSpinBox::valueChanged, dialog, applyRules);
    QObject::connect(dpi, &QSpinBox::valueChanged, dialog, applyRules);
    // The values were set before the signals were connected, so the first state has to be applied
    // by hand.
    applyRules();
    return dialog;
}

bool PictureExport::exportPicture(const QString &path, ExportPictureKind kind, double widthCm, double dpi,
                                  QString *sizeText, QString *error) {
    // Capturing by reference is sound because drawPictures calls the lambda before it returns.
    return drawPictures([&](SectionPicture &pictures) {
        return exportPictureWith(pictures, path, kind, widthCm, dpi, sizeText, error);
    });
}

// SVG is written and reported in its own branch; PNG and EMF share the drawing and the size text.
// *sizeText is set on success and *error on failure, the other being left as it was.
bool PictureExport::exportPictureWith(SectionPicture &pictures, const QString &path, ExportPictureKind kind,
                                      double widthCm, double dpi, QString *sizeText, QString *error) {
    // The size (-1, -1) stands for the size of Copy picture, which onCopyPicture passes too. A NaN
    // width also ends up here, as it fails the comparison.
    const QSizeF box = widthCm > 0.0 ? pictures.exportPictureBox(widthCm) : QSizeF(-1.0, -1.0);
    // Written as a negation so that NaN gets the default too; dpi <= 0.0 would let it through.
    if (!(dpi > 0.0))
        dpi = 300.0;
    const QString narrowNote = tr("; the narrowest this section allows, its text keeping its size");
    // A margin of 2 percent, so that rounding to whole pixels is not taken for a wider picture:
    // for 16 cm asked, 16.3 cm passes and 16.4 cm gets the note. For a width of 0 the limit means
    // nothing, so the tests below check widthCm first.
    const double widthLimit = 1.02 * widthCm;
    QString failure;

    if (kind == Svg) {
        const QByteArray svg = pictures.sectionSvg(box, true);
        if (!writeFile(path, svg, &failure)) {
            if (error)
                *error = failure;
            return false;
        }
        // The size is read back from the drawing's own svg tag, since the section may come out
        // wider than asked. width="160mm" and height="90mm" give "16.0 x 9.0 cm, vector". The
        // pattern needs width before height, both in millimetres and within the first 600 bytes;
        // otherwise the text is just "vector".
        if (sizeText) {
            static const QRegularExpression head(
                QStringLiteral("<svg[^>]*width=\"([0-9.]+)mm\"[^>]*height=\"([0-9.]+)mm\""));
            const QRegularExpressionMatch match = head.match(QString::fromUtf8(svg.left(600)));
            if (!match.hasMatch()) {
                *sizeText = tr("vector");
            } else {
                const double widthOfPicture = match.captured(1).toDouble() / 10.0;
                *sizeText = tr("%1 x %2 cm, vector")
                                .arg(centimetres(widthOfPicture), centimetres(match.captured(2).toDouble() / 10.0));
                if (widthCm > 0.0 && widthOfPicture > widthLimit)
                    *sizeText += narrowNote;
            }
        }
        return true;
    }

    // Beyond the pixel limit the picture is drawn at the most it can have, and the size text says so
    // (the dialog said it before OK).
    const double asked = dpi;
    // The least of three: what was asked, the limit the dialog showed for this width, and the
    // limit for the box really drawn. Asked 600 with limits of 450 and 400 gives 400, and the size
    // text then names the 600 from asked.
    dpi = std::min({dpi, double(largestPictureDpi(widthCm)), double(pictures.largestDpi(box))});
    const QImage picture = pictures.sectionPicture(nullptr, dpi, box, true);
    // A null image is reported as a lack of memory, with the resolution after lowering, as that is
    // the one that failed.
    if (picture.isNull()) {
        if (error)
            *error = tr("there was not enough memory to draw it at %1 dpi; a lower resolution may do")
                         .arg(QString::number(dpi, 'f', 0));
        return false;
    }
    // SVG has returned above, so whatever is not PNG here is EMF. writeRasterEmf encodes and
    // writes the file itself, while PNG is encoded first and then goes through writeFile.
    if (kind == Png) {
        QByteArray png;
        if (!encodePng(picture, &png)) {
            if (error)
                *error = tr("it could not be encoded as PNG");
            return false;
        }
        if (!writeFile(path, png, &failure)) {
            if (error)
                *error = tr("the file could not be written: %1").arg(failure);
            return false;
        }
    } else if (!writeRasterEmf(path, picture, &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    if (sizeText) {
        // Pixels to inches to centimetres, with the lowered dpi: 1890 pixels at 300 dpi are 6.3
        // inches, shown as 16.0 cm. Using the asked dpi here would understate the size of a
        // lowered picture.
        const double widthOfPicture = picture.width() / dpi * 2.54;
        *sizeText = tr("%1 x %2 cm at %3 dpi")
                        .arg(centimetres(widthOfPicture), centimetres(picture.height() / dpi * 2.54),
                             QString::number(dpi, 'f', 0));
        if (widthCm > 0.0 && widthOfPicture > widthLimit)
            *sizeText += narrowNote;
        if (dpi < asked)
            *sizeText += tr("; lowered from %1 dpi, more than a picture of this size can have")
                             .arg(QString::number(asked, 'f', 0));
    }
    return true;
}

QString PictureExport::pictureExportedLine(const QString &sizeText, const QString &path) const {
    const QString shown = QDir::toNativeSeparators(path);
    // Asked of the window's canvas, even when the picture was drawn on a canvas of its own. The
    // warning takes the place of the size text.
    if (canvas_->resultsAreHidden())
        return tr("Exported without results: they are hidden on the section. %1").arg(shown);
    return tr("Picture exported (%1): %2").arg(sizeText, shown);
}

void PictureExport::onExportPicture() {
    // The picture is drawn from the records: a point or a value still being typed is finished first.
    if (commitPendingEdits_)
        commitPendingEdits_();
    QDialog *dialog = buildExportPictureDialog();
    // The fields are read whatever the answer, because they go with the dialog, which is deleted
    // before a cancel returns.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const int kind = dialog->findChild<QComboBox *>(QStringLiteral("exportPictureKind"))->currentData().toInt();
    const bool asCopy = dialog->findChild<QCheckBox *>(QStringLiteral("exportPictureAsCopy"))->isChecked();
    const double width = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("exportPictureWidth"))->value();
    const int dpi = dialog->findChild<QSpinBox *>(QStringLiteral("exportPictureDpi"))->value();
    delete dialog;
    if (!accepted)
        return;

    // Saved as soon as the dialog is accepted, so the choices are kept even when the file dialog
    // is then cancelled or the export fails.
    QSettings settings;
    settings.setValue(kKindKey, kind);
    settings.setValue(kAsCopyKey, asCopy);
    settings.setValue(kWidthKey, width);
    settings.setValue(kDpiKey, dpi);

    // EMF is the starting value and the other two kinds replace it, in line with the choice of
    // exportKind below.
    QString suffix = QStringLiteral("emf");
    QString filter = tr("EMF picture (*.emf)");
    if (kind == int(Png)) {
        suffix = QStringLiteral("png");
        filter = tr("PNG picture (*.png)");
    } else if (kind == int(Svg)) {
        suffix = QStringLiteral("svg");
        filter = tr("SVG drawing (*.svg)");
    }
    const QString projectFile = projectFilePath_ ? projectFilePath_() : QString();
    // A project not saved yet gives "section"; otherwise just the last extension is dropped, so
    // "slope.v2.json" suggests "slope.v2".
    const QString baseName =
        projectFile.isEmpty() ? QStringLiteral("section") : QFileInfo(projectFile).completeBaseName();
    const QString folder = startFolder(kFolderKind, projectFile);
    QString path = chooseFile_(dialogParent_, tr("Export picture"),
                               QDir(folder).filePath(baseName + QLatin1Char('.') + suffix), filter);
    if (path.isEmpty())
        return;
    // "slope" becomes "slope.png" for a PNG. A suffix already there is kept, and the format
    // follows the kind chosen in the dialog, not the suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;

    QString sizeText;
    QString error;
    const auto exportKind = kind == int(Png) ? Png : kind == int(Svg) ? Svg : Emf;
    if (exportPicture(path, exportKind, asCopy ? 0.0 : width, dpi, &sizeText, &error)) {
        // Only a folder that took the file is offered again: a failed one may not even be readable.
        rememberFolder(kFolderKind, path);
        // Amber warns that the results are hidden on the section, green reports a plain success;
        // onCopyPicture uses the same two colours.
        statusLine_->setStyleSheet(canvas_->resultsAreHidden() ? QStringLiteral("color: #a60;")
                                                               : QStringLiteral("color: #060;"));
        statusLine_->setText(pictureExportedLine(sizeText, path));
        return;
    }
    // The reason may quote a path: shown as plain text.
    QMessageBox box(QMessageBox::Warning, tr("Export picture"),
                    tr("The picture could not be exported to %1: %2").arg(QDir::toNativeSeparators(path), error),
                    QMessageBox::Ok, dialogParent_);
    box.setObjectName(QStringLiteral("exportPictureFailedBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void PictureExport::onCopyPicture() {
    if (commitPendingEdits_)
        commitPendingEdits_();
    // Image and SVG are drawn in one call, so both come from the same canvas. They are returned by
    // value because that canvas may be gone afterwards.
    const auto [picture, svg] = drawPictures([](SectionPicture &pictures) {
        QImage image = pictures.sectionPicture(nullptr, 0.0, QSizeF(-1.0, -1.0), true);
        return std::make_pair(image, pictures.sectionSvg(QSizeF(-1.0, -1.0), true));
    });
    // The clipboard takes ownership of the data, so it is not deleted here. Both forms are offered
    // together and the program that pastes takes the one it can use.
    auto *data = new QMimeData;
    data->setImageData(picture);
    data->setData(QStringLiteral("image/svg+xml"), svg);
    QApplication::clipboard()->setMimeData(data);

    if (canvas_->resultsAreHidden()) {
        statusLine_->setStyleSheet(QStringLiteral("color: #a60;"));
        statusLine_->setText(tr("Copied without results: they are hidden on the section."));
        return;
    }
    statusLine_->setStyleSheet(QStringLiteral("color: #060;"));
    statusLine_->setText(
        tr("Picture copied (%1 x %2 cm at %3 dpi, and as SVG); paste it into Word, Excel or PowerPoint.")
            .arg(centimetres(picture.width() / kCopyDpi * 2.54), centimetres(picture.height() / kCopyDpi * 2.54),
                 QString::number(kCopyDpi, 'f', 0)));
}

} // namespace tarvelo
