#pragma once
// The first step of New from AI description: the description's text, opened from a file or
// pasted, and Read, which accepts only a description without issues and lists them otherwise.
#include "descriptions/TmdReader.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace tarvelo {

class TmdDescriptionDialog : public QDialog {
    Q_OBJECT
public:
    // projectPath: the open project's file, for the folder the file dialog starts in.
    TmdDescriptionDialog(QWidget *parent, const QString &projectPath);
    ~TmdDescriptionDialog() override;

    // The last Read's result.
    const TmdReadResult &readResult() const { return result_; }
    // The opened file's name without its folder; empty after Paste or without a file.
    const QString &openedFileName() const { return openedFileName_; }

    // What Open file does with a chosen path; true when its text was read into the box.
    bool openPath(const QString &path);
    // Paste: the clipboard's text.
    void paste();
    // Read: accepts without issues, else lists them.
    void read();
    // Why a description that was read could not be put on a section, shown where its issues are.
    void showRefusal(const QString &text) { showErrors(text); }

    // The issue lines shown for a result: the first 100, then how many more.
    static QString issueLines(const std::vector<TmdIssue> &issues);

private:
    void openFile();
    // The error line, and the area that scrolls it, shown only when it says something.
    void showErrors(const QString &text);

    QString projectPath_;
    QPlainTextEdit *text_ = nullptr;
    QLabel *errors_ = nullptr;
    QScrollArea *errorsArea_ = nullptr;
    TmdReadResult result_;
    QString openedFileName_;
};

} // namespace tarvelo
