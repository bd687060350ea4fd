#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QAbstractSpinBox;
class QKeyEvent;
class QLabel;
class QMouseEvent;

namespace tarvelo {

// Makes a number box take what is typed into it, whole, or say why not. A stock spin box swallows
// the keystroke that would take its text out of range, so "95" typed into a field that ends at
// 89.999 quietly becomes 9, and it strips what it takes for group separators, so "3,5" becomes 35:
// numbers nobody typed. Guarded, the box lets any text be typed and reads it as every typed number
// is read (parseTypedNumber); when editing ends, it takes the number the text says, or goes back to
// the value it had before the typing and says why in one sentence ("Friction angle: 95 is above
// the largest value allowed here, 89.999, so it keeps 30.000."), shown under the field until the
// next key or click. The key, click or shortcut that ends such typing goes no further, so a
// dialog's default button, a button's mnemonic or a click on OK does not take the kept value unseen.
//
// A box whose range showValue widened to hold a stored value beyond its limits still takes only
// typing within the limits (typedLimits), so the sentence names the limits, not the widened range.
//
// Every number box of the program is made by a field maker (Fields.h), which guards it. While a
// number is typed, the guard also watches the box's window, for the click or key elsewhere that
// ends the typing.
class TypedNumberGuard : public QObject {
    Q_OBJECT

public:
    // The guard of spin (a QSpinBox or QDoubleSpinBox), made on first use; null for other boxes.
    static TypedNumberGuard *of(QAbstractSpinBox *spin);

    // The field's name at the head of the sentence; by default the text of the label whose buddy
    // the box is.
    void setFieldName(const QString &name) { fieldName_ = name; }
    // False when the box's owner shows the sentence itself (from `refused`).
    void setNoteShown(bool shown) { noteShown_ = shown; }

    // Why text (as typed, without prefix or suffix) is no value of the box; empty when it is one.
    QString refusal(const QString &text) const;

    // The box, and whether text typed into it waits for the editing to end.
    QAbstractSpinBox *box() const;
    bool isTyping() const { return typed_.has_value(); }
    // Ends the typing in progress as leaving the field does: the box takes the number typed, or
    // goes back to its earlier value and says why. False when the typing was refused.
    bool endTyping();

Q_SIGNALS:
    // Editing ended on a text the box could not take; it went back to its earlier value.
    void refused(const QString &sentence);
    // Editing ended on a text the box took.
    void taken();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Verdict {
        std::optional<double> value; // the value the text says, when the box can take it
        QString why;                 // why not, otherwise
    };

    explicit TypedNumberGuard(QAbstractSpinBox *spin);
    void fitValidator();
    Verdict judge(const QString &text) const;
    QString typedNumberText() const;
    QString nameOfField() const;
    void showNote(const QString &sentence);
    void hideNote() const;

    bool boxEvent(QEvent *event);
    bool swallowStoppedKey(QEvent *event);
    bool windowEvent(QObject *watched, QEvent *event);
    bool pressEndsRefusedTyping(QObject *watched, const QMouseEvent *event);
    bool shortcutEndsRefusedTyping(QKeyEvent *event);
    bool boxTakesKey(const QKeyEvent *event) const;
    void watchWindow();
    void unwatchWindowLater();
    void unwatchWindow();

    QPointer<QAbstractSpinBox> spin_;
    std::optional<QString> typed_; // the text as last typed, until editing ends
    double settled_ = 0.0;         // the value before the typing began
    QString fieldName_;
    bool noteShown_ = true;

    // The widgets of the box's window and its window-system window, watched while a number is
    // typed and until the click or key that ended it has gone by.
    QList<QPointer<QObject>> watched_;
    bool unwatchPending_ = false;
    // A press gave the focus away and the typing was refused: the press goes no further when it
    // reaches the widget it landed on.
    bool pressRefused_ = false;
    Qt::MouseButton releaseToSwallow_ = Qt::NoButton;
    // The key whose shortcut a refused typing stopped: its key press goes no further either.
    int keyToSwallow_ = 0;
};

// The note under a field that says why a typed value was not taken; one per window, hidden
// until a refusal, and again at the next key or click.
QLabel *typedNumberNote(QWidget *window);

} // namespace tarvelo
