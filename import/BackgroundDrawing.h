#pragma once
// The project's background drawing in the window: the drawing loaded from the record the document
// keeps, shown on the canvas with its placement, the PDF page's line ends offered for snapping, and
// the tool window linked to the project so that every change is an undo step.
#include "document/ViewPreferences.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <vector>

class SlopeCanvas;
class QWidget;

namespace tarvelo {

class BackgroundImageDialog;
class ProjectDocument;

class BackgroundDrawing : public QObject {
    Q_OBJECT

public:
    // window: the parent of the tool window and of the questions asked.
    BackgroundDrawing(ProjectDocument &document, SlopeCanvas &canvas, QWidget *window);
    ~BackgroundDrawing() override;

    // Opens the tool window (made once, then reused).
    void onBackgroundImage();
    // Asks for a drawing file and places it in view, as a new drawing.
    void openBackgroundFile();
    // The tool window's state becomes the project's, as the undo step stepName when it changed.
    void applyBackgroundFromDialog(const QString &stepName);
    // Brings the canvas, the loaded drawing, the PDF data and the tool window in line with the
    // project's record: after every load, undo, redo and case switch.
    void refreshBackground();
    // A pixel picked on the canvas goes to the tool window.
    void passBackgroundPick(double u, double v);

    const BackgroundImageState &backgroundState() const;
    const QImage &backgroundImage() const { return backgroundImage_; }
    const QString &backgroundLoadError() const { return backgroundLoadError_; }
    int backgroundPageCount() const { return backgroundPageCount_; }
    const std::vector<QPointF> &backgroundSnapPoints() const { return backgroundSnapPoints_; }
    const QString &backgroundSnapText() const { return backgroundSnapText_; }
    // How many times a drawing was read from its file: a picture of millions of pixels takes
    // seconds to decode, so each file, page or resolution chosen is read once.
    int backgroundReads() const { return backgroundReads_; }
    BackgroundImageDialog *backgroundDialog() const;

private:
    void onImageSourceEdited();
    void onPickingChanged(bool on);
    void onRemoveRequested();
    // A drawing on another computer is read only when the user agrees, asked once per path.
    bool networkPathAllowed(const QString &path);
    // Takes a freshly loaded drawing (or its failure) as the one shown for `state`: its page count,
    // the PDF page's lines for snapping, and the key that spares the next refresh a second load.
    void adoptLoadedImage(const BackgroundImageState &state, const QImage &image, const QString &error);
    void showInDialog();

    ProjectDocument &document;
    SlopeCanvas &canvas;
    QWidget *window;
    QImage backgroundImage_;
    QString backgroundImageKey; // "file|page|dpi" of backgroundImage_; empty when nothing is loaded
    QString backgroundLoadError_;
    int backgroundPageCount_ = 0;
    int backgroundReads_ = 0;
    std::vector<QPointF> backgroundSnapPoints_; // image pixels, two per line
    QString backgroundSnapText_;
    QPointer<BackgroundImageDialog> backgroundDialog_;
    bool applyingBackgroundDialog = false; // the refresh leaves the tool window that made the edit alone
};

} // namespace tarvelo
