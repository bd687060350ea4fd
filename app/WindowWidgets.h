#pragma once
// Small widgets and field factories of the main window and its input pages. Each small widget
// fixes one sizing or focus habit of a stock widget; none declares signals or slots.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTableWidget>

#include <functional>

class QDoubleSpinBox;
class QStackedWidget;
class QToolButton;
class PreciseSpinBox;

// A page of a stack that asks for no room unless it is the page on show, so the stack (and
// the scroll area above it) is exactly as large as the current page.
class StepPage : public QWidget {
public:
    explicit StepPage(QStackedWidget *stack, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    bool hidden() const;
    QStackedWidget *stack_ = nullptr;
};

// A scroll area as tall as its content, which can still shrink to nothing and scroll, but is
// never narrower than its content and a scroll bar.
class FitScroll : public QScrollArea {
public:
    explicit FitScroll(QWidget *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A list or table that asks only for its minimum height: the layout's stretch, not the number
// of rows, decides how tall it grows.
template <typename Base> class StretchList : public Base {
public:
    using Base::Base;
    QSize sizeHint() const override {
        const QSize base = Base::sizeHint();
        return {base.width(), qMax(Base::minimumHeight(), Base::minimumSizeHint().height())};
    }
};

// The pointer readout: never narrower than the widest readout, so the status bar does not
// jump as the numbers change length.
class ReadoutLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// The label in the corner of a tab widget: fills the room right of the tabs and never forces
// the tab widget wider.
class TabCornerLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// A line edit that selects its whole text when it takes the focus, even by a click.
class SelectedOnEntryEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

// Keeps a word-wrapped table's rows as tall as their text when the table is shown or resized.
class RowsFitText : public QObject {
public:
    explicit RowsFitText(QTableWidget *table);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableWidget *table_ = nullptr;
};

// The folded cases card: a chip over the view that names the open case and opens the list.
class CasesChip : public QFrame {
public:
    explicit CasesChip(QWidget *parent = nullptr);
    std::function<void()> openList;
    std::function<void(int)> stepBy;
    QToolButton *openButton = nullptr;
    QLabel *text = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

// Number fields and headings of the input pages. Each returns a new widget without a parent.
QDoubleSpinBox *makeSpin(double min, double max, double value, int decimals, double step);
// Keeps 17 decimals (set before range and value, so all three stay exact) and shows `shown`.
PreciseSpinBox *makePreciseSpin(double min, double max, double value, int shown, double step);
// The trial circle's centre and radius: 4 decimals shown, step 0.5.
PreciseSpinBox *makePreciseSpin(double min, double max, double value);
QLabel *makeSubHeading(const QString &text);
