#include "widgets/FileDialogs.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QObject>

namespace tarvelo {

namespace {

// Icons and types from the name and kind of an entry alone.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(const QFileInfo &info) const override {
        if (info.isRoot())
            return QFileIconProvider::icon(Drive);
        if (info.isDir())
            return QFileIconProvider::icon(Folder);
        return QFileIconProvider::icon(File);
    }
    using QFileIconProvider::icon;

    QString type(const QFileInfo &info) const override {
        if (info.isRoot() || info.isDir() || !info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = mimeTypes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase mimeTypes_;
};

// Owns a dialog's provider as the dialog's child: made after the dialog's model, it is deleted after
// the model, whose file-information thread uses it until then.
class ProviderHolder : public QObject {
public:
    explicit ProviderHolder(QObject *dialog) : QObject(dialog) {}
    NameOnlyIconProvider provider;
};

QString chosenFile(QFileDialog &dialog) {
    listWithoutReading(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

void listWithoutReading(QFileDialog &dialog) {
    auto *holder = new ProviderHolder(&dialog);
    dialog.setIconProvider(&holder->provider);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QFileDialog::Options options) {
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QFileDialog::Options options) {
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosenFile(dialog);
}

} // namespace tarvelo
