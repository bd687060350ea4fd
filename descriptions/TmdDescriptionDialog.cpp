/*
 * Gathers a description's text in one box, from a file or the clipboard, and accepts the dialog
 * once readTmd finds no issues in it. Opening and pasting only fill the box; read() parses what
 * the box holds at that moment, so edits made by hand count. All of them report through
 * showErrors, which also clears the previous message on success. The last parse stays in result_
 * until the next Read, even if the text has changed since.
 */
#include "descriptions/TmdDescriptionDialog.h"

#include "engine/file_read.h"

#include "widgets/FileDialogs.h"
#include "widgets/RecentFolders.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelo {

namespace {
constexpr int kShownIssues = 100;
}

TmdDescriptionDialog::TmdDescriptionDialog(QWidget *parent, const QString &projectPath)
    : QDialog(parent), projectPath_(projectPath) {
    setWindowTitle(tr("New from AI description"));
    setObjectName(QStringLiteral("tmdDialog"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("A model description (.tmd.json) written by your own AI from a drawing or a brief, "
                                "with the Tarvelo skill. Open the file, or paste its text. Nothing is built until "
                                "you have checked it in the window that opens next."),
                             this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("tmdText"));
    text_->setPlaceholderText(
        QStringLiteral("{ \"format\": \"tarvelo-model-description\", \"schema_version\": \"0.1\", ... }"));
    layout->addWidget(text_, 1);
    // The issues quote the file's own keys and texts: never read as markup.
    errors_ = new QLabel(this);
    errors_->setObjectName(QStringLiteral("tmdErrors"));
    errors_->setTextFormat(Qt::PlainText);
    errors_->setWordWrap(true);
    errors_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errors_->setStyleSheet(QStringLiteral("color: #b00020;"));
    errors_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A hundred issues scroll here: grown to fit them, the dialog would run off the screen and take
    // Read and Cancel with it.
    errorsArea_ = new QScrollArea(this);
    errorsArea_->setObjectName(QStringLiteral("tmdErrorsArea"));
    errorsArea_->setWidget(errors_);
    // The area keeps the label as wide as itself, so long issues wrap, which is what lets the
    // horizontal scroll bar be switched off.
    errorsArea_->setWidgetResizable(true);
    errorsArea_->setFrameShape(QFrame::NoFrame);
    errorsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    errorsArea_->setMaximumHeight(10 * fontMetrics().lineSpacing());
    errorsArea_->hide(); // until there is something to say
    layout->addWidget(errorsArea_);

    auto *row = new QHBoxLayout;
    auto *open = new QPushButton(tr("Open file..."), this);
    open->setObjectName(QStringLiteral("tmdOpen"));
    // Qt makes a dialog's push buttons auto-default, so Enter would press whichever of them has
    // the focus. With this off on the other buttons, Enter goes to Read; inside the text box it
    // still starts a new line.
    open->setAutoDefault(false);
    auto *pasteButton = new QPushButton(tr("Paste"), this);
    pasteButton->setObjectName(QStringLiteral("tmdPaste"));
    pasteButton->setAutoDefault(false);
    auto *readButton = new QPushButton(tr("Read"), this);
    readButton->setObjectName(QStringLiteral("tmdRead"));
    readButton->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("tmdCancel"));
    cancel->setAutoDefault(false);
    row->addWidget(open);
    row->addWidget(pasteButton);
    row->addStretch(1);
    row->addWidget(readButton);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(open, &QPushButton::clicked, this, &TmdDescriptionDialog::openFile);
    connect(pasteButton, &QPushButton::clicked, this, &TmdDescriptionDialog::paste);
    connect(readButton, &QPushButton::clicked, this, &TmdDescriptionDialog::read);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TmdDescriptionDialog::~TmdDescriptionDialog() = default;

void TmdDescriptionDialog::openFile() {
    const QString path =
        openFileName(this, tr("Open a model description"), startFolder(QStringLiteral("tmd"), projectPath_),
                     tr("Model descriptions (*.tmd.json *.json)"));
    // With no path chosen, the text, the errors and the remembered folder all stay as they were.
    if (path.isEmpty())
        return;
    // Only a folder whose file was read is offered again.
    if (openPath(path))
        rememberFolder(QStringLiteral("tmd"), path);
}

// Each refusal returns before the text box or the file name is touched, so a failed opening keeps
// the earlier text and only shows the reason. The content is not parsed here; that waits for
// read().
bool TmdDescriptionDialog::openPath(const QString &path) {
    // Read with the reader's own limit checked while reading: a device has no size to trust.
    const slope_stability::WholeFile file =
        slope_stability::read_regular_file(QFile::encodeName(path).toStdString(), kTmdMaxTextBytes);
    switch (file.failure) {
    case slope_stability::FileReadFailure::none:
        break;
    case slope_stability::FileReadFailure::too_large:
        showErrors(tr("Could not open %1: it is larger than %2 bytes, more than a model description can be.")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(qulonglong(kTmdMaxTextBytes)));
        return false;
    case slope_stability::FileReadFailure::not_regular:
        showErrors(tr("Could not open %1: it is not a regular file.").arg(QDir::toNativeSeparators(path)));
        return false;
    default:
        showErrors(tr("Could not open %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // Shown in the box, a damaged file's zeros would be invisible and the reader's refusal baffling.
    const std::string zeros = slope_stability::zero_tail_damage(file.bytes);
    // An empty result means no such damage was found; otherwise the returned words complete the
    // sentence "the file ...".
    if (!zeros.empty()) {
        showErrors(
            tr("Could not open %1: the file %2.").arg(QDir::toNativeSeparators(path), QString::fromStdString(zeros)));
        return false;
    }
    text_->setPlainText(QString::fromStdString(file.bytes));
    openedFileName_ = QFileInfo(path).fileName();
    showErrors(QString());
    return true;
}

// Empty text means there is nothing to report: the area is hidden and its minimum height goes back
// to 0, which returns the room to the text box.
void TmdDescriptionDialog::showErrors(const QString &text) {
    errors_->setText(text);
    errorsArea_->setVisible(!text.isEmpty());
    // Room for the first lines at least, taken from the text box; the rest scroll.
    const int lines = std::min(int(text.count(QLatin1Char('\n'))) + 1, 8);
    // Lines are counted by line breaks, not by wrapping. A heading with three issues asks for 4
    // lines; one with twelve would be 13 and is held to 8. The limit of 8 has to stay below the 10
    // lines the constructor sets as the maximum height.
    errorsArea_->setMinimumHeight(text.isEmpty() ? 0 : lines * fontMetrics().lineSpacing() + 4);
}

void TmdDescriptionDialog::paste() {
    text_->setPlainText(QApplication::clipboard()->text());
    // The text no longer comes from the opened file, so keeping the name would credit the pasted
    // text to it.
    openedFileName_.clear();
    showErrors(QString());
}

// Gives one line per issue in the given order, as path and message, or the message alone when the
// path is empty. For 130 issues there are 100 lines and a last one counting 30 more; for exactly
// 100 the last line is left out.
QString TmdDescriptionDialog::issueLines(const std::vector<TmdIssue> &issues) {
    QStringList lines;
    const int shown = std::min<int>(kShownIssues, int(issues.size()));
    for (int i = 0; i < shown; ++i) {
        const TmdIssue &issue = issues[size_t(i)];
        // Escaped again here so that no issue can ever take two lines.
        const QString message = QString::fromStdString(tmdEscaped(issue.message));
        lines << (issue.path.empty() ? message
                                     : QString::fromStdString(tmdEscaped(issue.path)) + QStringLiteral(": ") + message);
    }
    if (int(issues.size()) > shown)
        lines << tr("\u2026 and %1 more.").arg(int(issues.size()) - shown);
    return lines.join(QLatin1Char('\n'));
}

void TmdDescriptionDialog::read() {
    // toStdString gives UTF-8, the same encoding openPath decodes the file from. The result is
    // stored before it is judged, so readResult() holds the issues after a refusal and the usable
    // description after acceptance.
    result_ = readTmd(text_->toPlainText().toStdString());
    if (result_.issues.empty()) {
        showErrors(QString());
        accept();
        return;
    }
    showErrors(tr("This description cannot be used:\n%1").arg(issueLines(result_.issues)));
}

} // namespace tarvelo
