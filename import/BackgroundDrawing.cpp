/*
 * Keeps the canvas and the tool window in step with the background record in the document, which
 * is the one source of truth. A change is written into the document, refreshBackground brings the
 * picture, the snap points and the window in line with it, and a snapshot then makes it an undo
 * step. The picture is decoded again only when file, page or resolution differ from those of the
 * loaded one, or when none is loaded. Drawings on other computers are read only after a yes,
 * remembered by path until the program ends.
 */
#include "import/BackgroundDrawing.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "import/BackgroundImage.h"
#include "import/BackgroundImageDialog.h"
#include "import/PdfPage.h"
#include "widgets/FileDialogs.h"
#include "widgets/RecentFolders.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QScopedValueRollback>

namespace tarvelo {

namespace {

const QString kBackgroundKind = QStringLiteral("background");

// The answers given while the program runs, by path: true to read the drawing.
QHash<QString, bool> &networkAnswers() {
    // Static, so the answers are shared by all objects of this class and outlast the project that
    // raised the question.
    static QHash<QString, bool> answers;
    return answers;
}

// Holds just what changes the decoded pixels; placement, opacity and visibility are left out, so
// editing those reads no file. Seventeen digits keep two different resolutions from giving the
// same text.
QString imageKey(const BackgroundImageState &state) {
    return QStringLiteral("%1|%2|%3").arg(state.file, QString::number(state.page), QString::number(state.dpi, 'g', 17));
}

} // namespace

// The window becomes the QObject parent and deletes this object with itself. The document and the
// canvas are held by reference and must outlive it.
BackgroundDrawing::BackgroundDrawing(ProjectDocument &document, SlopeCanvas &canvas, QWidget *window)
    : QObject(window), document(document), canvas(canvas), window(window) {
    connect(&canvas, &SlopeCanvas::backgroundPointPicked, this, &BackgroundDrawing::passBackgroundPick);
}

BackgroundDrawing::~BackgroundDrawing() = default;

BackgroundImageDialog *BackgroundDrawing::backgroundDialog() const {
    return backgroundDialog_;
}

const BackgroundImageState &BackgroundDrawing::backgroundState() const {
    return document.state().background;
}

void BackgroundDrawing::onBackgroundImage() {
    // The pointer is a QPointer, so it turns null if the window is destroyed, and the next call
    // builds and connects a new one.
    if (!backgroundDialog_) {
        backgroundDialog_ = new BackgroundImageDialog(window);
        BackgroundImageDialog *dialog = backgroundDialog_;
        connect(dialog, &BackgroundImageDialog::openRequested, this, &BackgroundDrawing::openBackgroundFile);
        connect(dialog, &BackgroundImageDialog::stateEdited, this,
                [this] { applyBackgroundFromDialog(QStringLiteral("Background image")); });
        connect(dialog, &BackgroundImageDialog::imageSourceEdited, this, &BackgroundDrawing::onImageSourceEdited);
        connect(dialog, &BackgroundImageDialog::pickingChanged, this, &BackgroundDrawing::onPickingChanged);
        connect(dialog, &BackgroundImageDialog::removeRequested, this, &BackgroundDrawing::onRemoveRequested);
        // Sent however the window is closed, so the canvas does not stay in pick mode with no
        // window to receive the points.
        connect(dialog, &QDialog::finished, this, [this] { canvas.setBackgroundPickMode(false); });
    }
    showInDialog();
    backgroundDialog_->show();
    backgroundDialog_->raise();
    backgroundDialog_->activateWindow();
}

// Passes the record together with what loading found out about it. Does nothing until the tool
// window has been made.
void BackgroundDrawing::showInDialog() {
    if (backgroundDialog_)
        backgroundDialog_->setState(backgroundState(), backgroundPageCount_, backgroundLoadError_, backgroundSnapText_);
}

void BackgroundDrawing::openBackgroundFile() {
    QString filter = QStringLiteral("Drawings (*.pdf *.png *.jpg *.jpeg *.bmp *.tif *.tiff);;PDF (*.pdf);;");
    const QString images = QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)");
    // Without PDF support only the image filter is offered, so a PDF is not suggested that could
    // not be drawn.
    filter = pdfSupportAvailable() ? filter + images : images;
    const QString chosen = openFileName(window, QStringLiteral("Background image"),
                                        startFolder(kBackgroundKind, document.projectPath()), filter);
    if (chosen.isEmpty())
        return;

    // Starts from an empty record, so the reference points, page and fit of the previous drawing
    // are not carried over to the new one.
    BackgroundImageState record;
    record.file = QFileInfo(chosen).absoluteFilePath();
    // The user chose it: a drawing on another computer is not asked about again.
    networkAnswers().insert(record.file, true);
    QString error;
    // Counted before the attempt, so a failed read counts too.
    ++backgroundReads_;
    const QImage image = loadBackgroundImage(record, &error);
    // The document has not been touched yet: a file that cannot be read leaves the present drawing
    // and the undo history as they were.
    if (image.isNull()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Background image"), error, QMessageBox::Ok, window);
        box.setObjectName(QStringLiteral("backgroundOpenFailedBox"));
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    // Only a folder whose drawing was read is offered again.
    rememberFolder(kBackgroundKind, chosen);
    // The first placement puts the whole drawing in view; only a fit calibrates it.
    record.placement = provisionalPlacement(image.size(), canvas.visibleWorldRect());
    record.calibrated = false;
    document.edit().background = record;
    // Decoded once: the refresh finds it loaded under its key.
    adoptLoadedImage(record, image, QString());
    // Has to follow adoptLoadedImage. The key then matches and the picture is present, so the
    // refresh goes straight to the canvas without a second decoding.
    refreshBackground();
    document.pushSnapshotIfChanged(QStringLiteral("Background image"));
}

void BackgroundDrawing::applyBackgroundFromDialog(const QString &stepName) {
    if (!backgroundDialog_)
        return;
    // While this is set the refresh does not write the state back into the tool window, which
    // would disturb the field being edited. The rollback restores the flag on every way out.
    const QScopedValueRollback applying(applyingBackgroundDialog, true);
    document.edit().background = backgroundDialog_->state();
    refreshBackground();
    document.pushSnapshotIfChanged(stepName);
}

// The flag set by applyBackgroundFromDialog is back to its old value when that returns, so the
// window can be filled here once the new page is loaded.
void BackgroundDrawing::onImageSourceEdited() {
    applyBackgroundFromDialog(QStringLiteral("Background image page"));
    // The page count, the load error and the snapping lines may have changed.
    showInDialog();
}

// A request to pick is granted only for a drawing that exists and is not locked.
void BackgroundDrawing::onPickingChanged(bool on) {
    const BackgroundImageState &state = backgroundState();
    canvas.setBackgroundPickMode(on && !state.file.isEmpty() && !state.locked);
}

void BackgroundDrawing::onRemoveRequested() {
    // An empty file name is what sends refreshBackground into its clearing branch, and undo brings
    // the former record back.
    document.edit().background = BackgroundImageState();
    refreshBackground();
    document.pushSnapshotIfChanged(QStringLiteral("Remove background image"));
}

void BackgroundDrawing::passBackgroundPick(double u, double v) {
    if (backgroundDialog_)
        backgroundDialog_->addPickedPoint(u, v);
}

// Blocks in a message box the first time a path is met. A no is remembered like a yes, so undo,
// redo and case switches do not ask again; choosing the file in openBackgroundFile overrides it.
bool BackgroundDrawing::networkPathAllowed(const QString &path) {
    const auto known = networkAnswers().constFind(path);
    if (known != networkAnswers().constEnd())
        return *known;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Background image"),
                    QStringLiteral("The background drawing is on another computer: %1. Load it?").arg(path),
                    QMessageBox::Yes | QMessageBox::No, window);
    box.setObjectName(QStringLiteral("backgroundNetworkBox"));
    // The path comes from the project and could contain markup, which an automatic text format
    // might render instead of showing.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // Closing the box without an answer counts as a refusal, since only Yes allows the read.
    const bool allowed = box.exec() == QMessageBox::Yes;
    networkAnswers().insert(path, allowed);
    return allowed;
}

void BackgroundDrawing::adoptLoadedImage(const BackgroundImageState &state, const QImage &image, const QString &error) {
    backgroundImage_ = image;
    // A message is kept only for a failed load, so a non-empty error means there is no picture.
    backgroundLoadError_ = image.isNull() ? error : QString();
    const bool pdf = isPdfFile(state.file);
    // The pages are counted whenever the file may be read, so that a page that is gone can be
    // chosen again; a pipe or a device is never read, nor a refused computer's file.
    const QFileInfo info(state.file);
    const bool readable = info.isFile() && info.size() <= kMaxBackgroundBytes &&
                          (!isNetworkPath(state.file) || networkAnswers().value(state.file, false));
    backgroundPageCount_ = pdf && readable ? pdfPageCount(state.file) : 0;
    // Cleared before the test, so that a failed load or a plain image does not keep the lines of
    // the PDF shown before.
    backgroundSnapPoints_.clear();
    backgroundSnapText_.clear();
    if (!image.isNull() && pdf) {
        // Read at the same page and resolution as the picture, so that the line ends fall on its
        // pixels. Three lines give six snap points.
        const PdfPageLines lines = pdfPageLines(state.file, state.page, state.dpi);
        backgroundSnapPoints_.reserve(std::size_t(lines.lines.size()) * 2);
        for (const QLineF &line : lines.lines) {
            backgroundSnapPoints_.push_back(line.p1());
            backgroundSnapPoints_.push_back(line.p2());
        }
        if (!lines.lines.isEmpty())
            backgroundSnapText_ = QStringLiteral("%1 lines (%2 letter strokes left out)")
                                      .arg(lines.lines.size())
                                      .arg(lines.letterStrokes);
    }
    // Stored for a failed load as well; refreshBackground therefore also tests for a null picture,
    // and tries a failed file again at each refresh.
    backgroundImageKey = imageKey(state);
}

void BackgroundDrawing::refreshBackground() {
    const BackgroundImageState &state = backgroundState();
    if (state.file.isEmpty()) {
        // Everything derived from the old file goes, the key included, so choosing that file again
        // later loads it anew.
        backgroundImage_ = QImage();
        backgroundImageKey.clear();
        backgroundLoadError_.clear();
        backgroundSnapPoints_.clear();
        backgroundSnapText_.clear();
        backgroundPageCount_ = 0;
        canvas.setBackgroundSnapPoints({}, false);
        canvas.clearBackgroundImage();
    } else {
        const QString key = imageKey(state);
        if (key != backgroundImageKey || backgroundImage_.isNull()) {
            QString error;
            if (isNetworkPath(state.file) && !networkPathAllowed(state.file)) {
                // A refusal is handled as a failed load: the old picture is dropped and the reason
                // goes through adoptLoadedImage to the tool window.
                backgroundImage_ = QImage();
                error = QStringLiteral("The background drawing is on another computer and was not loaded: %1")
                            .arg(state.file);
            } else {
                ++backgroundReads_;
                backgroundImage_ = loadBackgroundImage(state, &error);
            }
            adoptLoadedImage(state, backgroundImage_, error);
        }
        // Called even when nothing was reloaded, because placement, opacity and visibility are not
        // part of the key.
        canvas.setBackgroundImage(backgroundImage_, placementTransform(state.placement), state.opacity, state.visible);
        // The lock can arrive by undo or a case switch while picking is on, so it is enforced here
        // as well as in onPickingChanged.
        if (state.locked)
            canvas.setBackgroundPickMode(false);
        canvas.setBackgroundSnapPoints(backgroundSnapPoints_, state.snapLines);
    }
    if (backgroundDialog_ && !applyingBackgroundDialog)
        showInDialog();
}

} // namespace tarvelo
