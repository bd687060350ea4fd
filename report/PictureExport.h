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
class SlopeCanvas;

namespace tarvelo {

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

    // The section's pictures, which the report and the previews draw as well.
    SectionPicture &pictures() const { return *pictures_; }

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
    std::unique_ptr<SectionPicture> pictures_;
    SlopeCanvas *canvas_;
    StatusLine *statusLine_;
    std::function<QString()> projectFilePath_;
    QWidget *dialogParent_;
    FileChooser chooseFile_;
};

} // namespace tarvelo
