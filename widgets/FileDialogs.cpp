#include "widgets/FileDialogs.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QObject>

namespace tarvelo {

namespace {

// Icons and types from the name and kind of an entry alone, as the dialog's listing thread found
// them: nothing here opens, reads or stats a file.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider() {
        setOptions(DontUseCustomDirectoryIcons);
        drive_ = QFileIconProvider::icon(Drive);
        folder_ = QFileIconProvider::icon(Folder);
        file_ = QFileIconProvider::icon(File);
    }

    QIcon icon(const QFileInfo &info) const override {
        if (info.isRoot())
            return drive_;
        if (info.isDir())
            return folder_;
        return file_;
    }
    using QFileIconProvider::icon;

    QString type(const QFileInfo &info) const override {
        // Drives, folders, links and devices are named from the listing's own answers.
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QString suffix = info.suffix();
        if (suffix.isEmpty())
            return QCoreApplication::translate("FileDialogs", "File");
        return QCoreApplication::translate("FileDialogs", "%1 File").arg(suffix.toUpper());
    }

private:
    QIcon drive_;
    QIcon folder_;
    QIcon file_;
};

// Owns a dialog's provider as the dialog's child: made after the dialog's model, it is deleted after
// the model, whose file-information thread uses it until then.
class ProviderHolder : public QObject {
public:
    explicit ProviderHolder(QObject *dialog) : QObject(dialog) {}
    NameOnlyIconProvider provider;
};

QString chosenFile(QFileDialog &dialog) {
    auto *holder = new ProviderHolder(&dialog);
    dialog.setIconProvider(&holder->provider);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QFileDialog::Options options) {
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QFileDialog::Options options, const QString &defaultSuffix) {
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    return chosenFile(dialog);
}

} // namespace tarvelo
