#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

#include <vector>

class QDialog;
class QLayout;
class QLayoutItem;
class QScrollArea;
class QWidget;

namespace tarvelo {

// Fits every dialog to its screen when it is shown (message, file, colour, font, input and
// progress dialogs, error messages and wizards excepted).
class DialogFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Installs the application-wide fitter once per process (needs an application object).
void installDialogFitter();

// Shrinks dialog to the screen's available area less the window frame, moves its content into a
// scroll area when even its minimum size does not fit (its button row stays outside), and
// places it centred on its parent's window but wholly on the screen. True exactly when this call
// added the scroll area.
bool fitDialog(QDialog *dialog);

// The scroll area that fitDialog added to dialog, or null.
QScrollArea *fittedScrollArea(const QDialog *dialog);

// The available geometry of the screen of w's parent's window (of w when it has no parent); the
// primary screen when that has none; 1024 x 768 at (0, 0) when there is no screen at all.
QRect availableAreaFor(const QWidget *w);

// w's geometry grown by its window frame, each side at least 8 left, 31 top, 8 right, 8 bottom.
QRect frameRectFor(const QWidget *w);

// The frame margins used by frameRectFor.
QMargins frameMarginsFor(const QWidget *w);

// True when every item of layout (spacers skipped, labels allowed) is a button, a button box or
// a sub-layout that is itself a button row, and at least one counts.
bool isButtonRow(QLayout *layout);

// Adds the widgets inside item that are not explicitly hidden.
void collectShown(QLayoutItem *item, std::vector<QWidget *> &widgets);

} // namespace tarvelo
