#pragma once
// The two commands that hand the section picture out: Export picture (a PNG, SVG or EMF file of a
// chosen width and resolution) and Copy picture (the clipboard, as an image and as SVG). Both
// report on the status line and say when the results are hidden on the section.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

#include "canvas/SlopeCanvas.h"

namespace tarvelo {

class CaseCanvas;
class SectionPicture;
class StatusLine;

class PictureExport : public QObject {
    Q_OBJECT

public:
    enum ExportPictureKind { Png = 0, Svg = 1, Emf = 2 };

    // Asks for the file to write: (parent, title, suggested path, filter) to the path, empty when
    // cancelled.
    using FileChooser = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    // projectFilePath gives the project's file (empty while it has none). dialogParent parents the
    // dialogs and message boxes, and owns this.
    PictureExport(SlopeCanvas *canvas, StatusLine *statusLine, std::function<QString()> projectFilePath,
                  QWidget *dialogParent);
    ~PictureExport() override;

    // The canvas each picture is drawn on, made for it: the window's open case on a canvas of its
    // own. Without one (or when it gives none) the pictures are drawn on the canvas given above.
    using CanvasSource = std::function<std::unique_ptr<CaseCanvas>()>;
    void setCanvasSource(CanvasSource source) { canvasSource_ = std::move(source); }
    // Finishes the edit still being typed in the window and records it as a step (the window's
    // commitPendingEdits); called before the command reads the document.
    void setPendingEditsCommit(std::function<void()> commit) { commitPendingEdits_ = std::move(commit); }
    // Where the last picture's paint put its labels and axes, in pixels of the canvas it was drawn
    // on, and that canvas's size.
    const SlopeCanvas::PaintedLayout &lastPictureLayout() const { return lastLayout_; }
    QSize lastPictureCanvasSize() const { return lastCanvasSize_; }

    // The Export picture dialog, set from the settings; owned by the caller.
    QDialog *buildExportPictureDialog();
    // Writes one picture file: widthCm 0 or less is the size of Copy picture and the report, dpi 0
    // or less is 300. On success *sizeText (when given) describes the picture; on failure *error
    // (when given) says why; a failed write leaves any old file at path whole.
    bool exportPicture(const QString &path, ExportPictureKind kind, double widthCm, double dpi,
                       QString *sizeText = nullptr, QString *error = nullptr);
    // The status line after an export.
    QString pictureExportedLine(const QString &sizeText, const QString &path) const;

    // Replaces the file dialog (for tests).
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

public Q_SLOTS:
    void onExportPicture();
    void onCopyPicture();

private:
    // Calls draw with the pictures of a canvas made for them, then keeps that canvas's layout.
    template <typename Draw> auto drawPictures(Draw draw);
    bool exportPictureWith(SectionPicture &pictures, const QString &path, ExportPictureKind kind, double widthCm,
                           double dpi, QString *sizeText, QString *error);

    CanvasSource canvasSource_;
    std::function<void()> commitPendingEdits_;
    SlopeCanvas::PaintedLayout lastLayout_;
    QSize lastCanvasSize_;
    SlopeCanvas *canvas_;
    StatusLine *statusLine_;
    std::function<QString()> projectFilePath_;
    QWidget *dialogParent_;
    FileChooser chooseFile_;
};

} // namespace tarvelo
