#include "widgets/TypedNumberGuard.h"

#include "widgets/Fields.h"
#include "widgets/TypedNumber.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QValidator>
#include <QWindow>

#include <cmath>
#include <utility>

namespace tarvelo {

namespace {

const char *const kNoteName = "typedNumberNote";

QString prefixOf(const QAbstractSpinBox *spin) {
    if (const auto *whole = qobject_cast<const QSpinBox *>(spin))
        return whole->prefix();
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(spin))
        return real->prefix();
    return {};
}

QString suffixOf(const QAbstractSpinBox *spin) {
    if (const auto *whole = qobject_cast<const QSpinBox *>(spin))
        return whole->suffix();
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(spin))
        return real->suffix();
    return {};
}

double valueOf(const QAbstractSpinBox *spin) {
    if (const auto *whole = qobject_cast<const QSpinBox *>(spin))
        return whole->value();
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(spin))
        return real->value();
    return 0.0;
}

void setValueOf(QAbstractSpinBox *spin, double value) {
    if (auto *whole = qobject_cast<QSpinBox *>(spin))
        whole->setValue(int(std::lround(value)));
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(spin))
        real->setValue(value);
}

// A limit as people write it: no trailing zeros, no group separators.
QString limitText(double value) {
    return QString::number(value, 'g', 15);
}

// The text of a box without its prefix and suffix, as the number was typed.
QString bareText(const QAbstractSpinBox *spin, QString text) {
    const QString prefix = prefixOf(spin);
    const QString suffix = suffixOf(spin);
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text.trimmed();
}

// Lets any text stay in the field while it is typed: it is judged when editing ends. It calls the
// text acceptable only when the box and the program's reading agree, and never fixes a text up
// (the box's own fixup strips what it takes for group separators: "3,5" would become 35).
class TypedTextValidator : public QValidator {
public:
    TypedTextValidator(QAbstractSpinBox *spin, QObject *parent) : QValidator(parent), spin_(spin) {}

    State validate(QString &input, int &pos) const override {
        if (!spin_)
            return Acceptable;
        const QString special = spin_->specialValueText();
        if (!special.isEmpty() && input == special)
            return Acceptable;
        const QString prefix = prefixOf(spin_);
        const QString suffix = suffixOf(spin_);
        if (!prefix.isEmpty() && !input.startsWith(prefix)) {
            input.prepend(prefix);
            pos += int(prefix.size());
        }
        if (!suffix.isEmpty() && !input.endsWith(suffix))
            input.append(suffix);
        const State state = spin_->validate(input, pos);
        const QString bare = bareText(spin_, input);
        const bool reads = qobject_cast<const QSpinBox *>(spin_) ? parseTypedWholeNumber(bare).has_value()
                                                                 : parseTypedNumber(bare, spin_->locale()).has_value();
        return state == Acceptable && reads ? Acceptable : Intermediate;
    }

    void fixup(QString &) const override {}

private:
    QPointer<QAbstractSpinBox> spin_;
};

// The widget a press on a window-system window lands on.
QWidget *widgetAt(QWindow *window, QPoint position) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window)
            continue;
        QWidget *child = top->childAt(position);
        return child ? child : top;
    }
    return nullptr;
}

// Keys that may be a mnemonic, a default button's or a window command's: with Ctrl, Alt or Meta,
// or a function key. Asking the shortcuts themselves is not possible from here; a key of these
// that turns out to be no shortcut only ends the typing a moment early, as Tab would. Escape is
// not one: it abandons, it takes no number.
bool mayBeShortcut(const QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown:
        return false;
    default:
        break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    return event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35;
}

// Puts the window's note away at the next key or click that comes from the window system. Armed
// a turn of the event loop after the note is shown, so that the key or click that ended the
// typing (and is on its way still) does not put it away at once.
class NoteHider : public QObject {
public:
    explicit NoteHider(QLabel *note) : QObject(note), note_(note) {}

    void arm() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QWindow *window = note_->window()->windowHandle(); window && note_->isVisible())
                    window->installEventFilter(this);
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            note_->hide();
            watched->removeEventFilter(this);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLabel *note_;
};

} // namespace

TypedNumberGuard *TypedNumberGuard::of(QAbstractSpinBox *spin) {
    if (!qobject_cast<QSpinBox *>(spin) && !qobject_cast<QDoubleSpinBox *>(spin))
        return nullptr;
    auto *guard = spin->findChild<TypedNumberGuard *>(QString(), Qt::FindDirectChildrenOnly);
    if (!guard)
        return new TypedNumberGuard(spin);
    guard->fitValidator();
    return guard;
}

TypedNumberGuard::TypedNumberGuard(QAbstractSpinBox *spin) : QObject(spin), spin_(spin) {
    setObjectName(QStringLiteral("typedNumberGuard"));
    settled_ = valueOf(spin);
    fitValidator();
    spin->installEventFilter(this);
    connect(spin, &QAbstractSpinBox::editingFinished, this, [this] { endTyping(); });
    // A value set while nothing is being typed (by code, the arrows or the wheel) is the one a
    // refused typing goes back to. With keyboard tracking the box takes "9" on the way to "95",
    // so the value at the end of the typing is not it.
    const auto settle = [this] {
        if (!typed_)
            settled_ = valueOf(spin_);
    };
    if (auto *whole = qobject_cast<QSpinBox *>(spin))
        connect(whole, &QSpinBox::valueChanged, this, settle);
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(spin))
        connect(real, &QDoubleSpinBox::valueChanged, this, settle);
}

QAbstractSpinBox *TypedNumberGuard::box() const {
    return spin_;
}

void TypedNumberGuard::fitValidator() {
    auto *edit = spin_ ? spin_->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!edit || dynamic_cast<const TypedTextValidator *>(edit->validator()))
        return;
    edit->setValidator(new TypedTextValidator(spin_, edit));
    // The edit reports a typed change before the box reads it, so the value is still the earlier one.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!typed_) {
            settled_ = valueOf(spin_);
            watchWindow();
        }
        typed_ = text;
    });
}

bool TypedNumberGuard::eventFilter(QObject *watched, QEvent *event) {
    if (watched == spin_ ? boxEvent(event) : windowEvent(watched, event))
        return true;
    return QObject::eventFilter(watched, event);
}

// The key press of a shortcut a refused typing stopped: it goes no further, once.
bool TypedNumberGuard::swallowStoppedKey(QEvent *event) {
    if (keyToSwallow_ == 0 || static_cast<QKeyEvent *>(event)->key() != keyToSwallow_)
        return false;
    keyToSwallow_ = 0;
    event->accept();
    return true;
}

bool TypedNumberGuard::boxEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // First among the box's filters again, so that the typing ends before an item delegate
        // (which filters its editor once it has made it) commits the editor's value on Tab.
        spin_->installEventFilter(this);
        return false;
    case QEvent::ShortcutOverride:
        return typed_ && shortcutEndsRefusedTyping(static_cast<QKeyEvent *>(event));
    case QEvent::KeyPress:
        if (swallowStoppedKey(event))
            return true;
        hideNote();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        hideNote();
        break;
    default:
        break;
    }
    if (!typed_)
        return false;
    // Leaving the field ends the editing: the box takes the typed number, or the earlier value
    // goes back, before the box reads its text itself (it would strip a "group separator") and
    // reports the end, so that whoever takes the value then (to record it, to redraw) takes that
    // one and not what the first keys made of the typing.
    if (event->type() == QEvent::FocusOut) {
        const bool taken = endTyping();
        // A press that moves the focus here was sent to its widget directly (one from the window
        // system reaches the window first, where the typing ended already): it goes no further.
        if (!taken && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            pressRefused_ = true;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!endTyping()) {
                spin_->selectAll();
                event->accept();
                return true;
            }
        } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // An item delegate commits its editor on Tab before the focus moves.
            endTyping();
        } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // A step starts from the number typed, not from what the first keys made of it ("9"
            // of "95"); from a refused one it does not start at all.
            if (!endTyping()) {
                event->accept();
                return true;
            }
        }
    } else if (event->type() == QEvent::Wheel || event->type() == QEvent::MouseButtonPress) {
        // The wheel, and the box's own arrow buttons (a press on its text goes to its line edit).
        if (!endTyping()) {
            event->accept();
            return true;
        }
    }
    return false;
}

bool TypedNumberGuard::windowEvent(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (pressEndsRefusedTyping(watched, press)) {
            releaseToSwallow_ = press->button();
            event->accept();
            return true;
        }
        hideNote();
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (releaseToSwallow_ != Qt::NoButton && static_cast<QMouseEvent *>(event)->button() == releaseToSwallow_) {
            releaseToSwallow_ = Qt::NoButton;
            // The window-system window kept for it alone.
            if (watched_.isEmpty())
                watched->removeEventFilter(this);
            event->accept();
            return true;
        }
        return false;
    case QEvent::ShortcutOverride:
        // A mnemonic (Alt+O), a default button's or a window command's key: the typing ends
        // first, and a refused one stops the key.
        return typed_ && shortcutEndsRefusedTyping(static_cast<QKeyEvent *>(event));
    case QEvent::KeyPress:
        return swallowStoppedKey(event);
    default:
        return false;
    }
}

// The press lands outside the box, in its window, and the typing it ends is refused.
bool TypedNumberGuard::pressEndsRefusedTyping(QObject *watched, const QMouseEvent *event) {
    if (pressRefused_ && watched->isWidgetType()) {
        pressRefused_ = false;
        return true;
    }
    if (!typed_ || !spin_)
        return false;
    QWidget *target =
        watched->isWidgetType()
            ? static_cast<QWidget *>(watched)
            : (watched->isWindowType() ? widgetAt(static_cast<QWindow *>(watched), event->position().toPoint())
                                       : nullptr);
    if (!target || target == spin_ || spin_->isAncestorOf(target) || target->window() != spin_->window())
        return false;
    return !endTyping();
}

bool TypedNumberGuard::shortcutEndsRefusedTyping(QKeyEvent *event) {
    if (boxTakesKey(event) || !mayBeShortcut(event) || endTyping())
        return false;
    // Taken by the box, so no shortcut fires; its key press goes no further.
    event->accept();
    keyToSwallow_ = event->key();
    return true;
}

// Whether the box takes the key itself (a digit, an editing key such as Ctrl+Z in its text).
bool TypedNumberGuard::boxTakesKey(const QKeyEvent *event) const {
    QKeyEvent probe(QEvent::ShortcutOverride, event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                    event->count());
    probe.ignore();
    static_cast<QObject *>(spin_.data())->event(&probe);
    return probe.isAccepted();
}

void TypedNumberGuard::watchWindow() {
    unwatchPending_ = false;
    if (!watched_.isEmpty() || !spin_)
        return;
    QWidget *window = spin_->window();
    QList<QObject *> objects;
    // The window-system window first sees a click from the user, before the focus moves.
    if (QWindow *handle = window->windowHandle())
        objects << handle;
    objects << window;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget != spin_ && !spin_->isAncestorOf(widget) && widget->window() == window)
            objects << widget;
    }
    for (QObject *object : objects) {
        object->installEventFilter(this);
        watched_ << object;
    }
}

// Once the click or key that ended the typing has gone by.
void TypedNumberGuard::unwatchWindowLater() {
    if (unwatchPending_ || watched_.isEmpty())
        return;
    unwatchPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!unwatchPending_)
                return;
            unwatchPending_ = false;
            pressRefused_ = false;
            keyToSwallow_ = 0;
            if (!typed_)
                unwatchWindow();
        },
        Qt::QueuedConnection);
}

void TypedNumberGuard::unwatchWindow() {
    // A press from the window system that was stopped still has its release to come.
    for (const QPointer<QObject> &object : std::as_const(watched_)) {
        if (object && !(releaseToSwallow_ != Qt::NoButton && object->isWindowType()))
            object->removeEventFilter(this);
    }
    watched_.clear();
}

QString TypedNumberGuard::typedNumberText() const {
    return typed_ ? bareText(spin_, *typed_) : QString();
}

QString TypedNumberGuard::refusal(const QString &text) const {
    return judge(text).why;
}

TypedNumberGuard::Verdict TypedNumberGuard::judge(const QString &typed) const {
    if (!spin_)
        return {};
    const QString text = typed.trimmed();
    const auto [min, max] = typedLimits(spin_);
    if (!spin_->specialValueText().isEmpty() && text == spin_->specialValueText())
        return {min, {}};
    const bool whole = qobject_cast<const QSpinBox *>(spin_) != nullptr;
    const QLocale locale = spin_->locale();
    const std::optional<double> value = parseTypedNumber(text, locale);
    if (!value)
        return {std::nullopt, typedNumberProblem(text, whole, locale)};
    if (*value < min)
        return {std::nullopt, tr("%1 is below the smallest value allowed here, %2").arg(text, limitText(min))};
    if (*value > max)
        return {std::nullopt, tr("%1 is above the largest value allowed here, %2").arg(text, limitText(max))};
    if (whole) {
        if (!parseTypedWholeNumber(text))
            return {std::nullopt, typedNumberProblem(text, true, locale)};
    } else if (const auto *real = qobject_cast<const QDoubleSpinBox *>(spin_)) {
        // The box keeps `decimals` of them: a number it would round is not the one typed.
        if (QLocale::c().toString(*value, 'f', real->decimals()).toDouble() != *value)
            return {std::nullopt,
                    tr("%1 has more decimals than the %2 this field keeps").arg(text).arg(real->decimals())};
    }
    return {value, {}};
}

QString TypedNumberGuard::nameOfField() const {
    if (!fieldName_.isEmpty() || !spin_)
        return fieldName_;
    for (const QLabel *label : spin_->window()->findChildren<QLabel *>()) {
        if (label->buddy() != spin_)
            continue;
        QString name = label->text();
        name.remove(QLatin1Char('&'));
        // A label broken over two lines is one name in a sentence.
        name = name.simplified();
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        return name;
    }
    return {};
}

bool TypedNumberGuard::endTyping() {
    if (!typed_ || !spin_)
        return true;
    const Verdict verdict = judge(typedNumberText());
    typed_.reset();
    unwatchWindowLater();
    if (verdict.value) {
        // The box reads the text itself afterwards; given the value, it finds its own text of it.
        setValueOf(spin_, *verdict.value);
        Q_EMIT taken();
        return true;
    }
    // Setting the value also writes its text back over what was typed.
    setValueOf(spin_, settled_);
    const QString name = nameOfField();
    const QString &why = verdict.why;
    const QString reason = name.isEmpty() ? why.left(1).toUpper() + why.mid(1) : name + QStringLiteral(": ") + why;
    const QString sentence = tr("%1, so it keeps %2.").arg(reason, spin_->text());
    if (noteShown_)
        showNote(sentence);
    Q_EMIT refused(sentence);
    return false;
}

QLabel *typedNumberNote(QWidget *window) {
    if (!window)
        return nullptr;
    auto *note = window->findChild<QLabel *>(QLatin1String(kNoteName), Qt::FindDirectChildrenOnly);
    if (note)
        return note;
    note = new QLabel(window);
    note->setObjectName(QLatin1String(kNoteName));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText); // carries what was typed
    note->setStyleSheet(QStringLiteral("QLabel { background: #fdecea; border: 1px solid #b00020; border-radius: 3px; "
                                       "padding: 4px; color: #7a0014; }"));
    // Clicks go to what lies beneath; the click itself puts the note away.
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    note->hide();
    new NoteHider(note);
    return note;
}

void TypedNumberGuard::showNote(const QString &sentence) {
    QWidget *window = spin_->window();
    QLabel *note = typedNumberNote(window);
    note->setText(sentence);
    // Measured with its frame and padding, which its style sheet brings only once it is polished.
    note->ensurePolished();
    const int width = qMax(60, qMin(window->width() - 8, qMax(spin_->width(), 300)));
    const int height = note->heightForWidth(width) > 0 ? note->heightForWidth(width) : note->sizeHint().height();
    const QPoint top = spin_->mapTo(window, QPoint(0, 0));
    int y = top.y() + spin_->height() + 2;
    if (y + height > window->height())
        y = qMax(0, top.y() - height - 2);
    const int x = qMax(4, qMin(top.x(), window->width() - width - 4));
    note->setGeometry(x, y, width, height);
    note->raise();
    note->show();
    if (auto *hider = note->findChild<NoteHider *>(QString(), Qt::FindDirectChildrenOnly))
        hider->arm();
}

void TypedNumberGuard::hideNote() const {
    if (!spin_)
        return;
    if (QLabel *note = spin_->window()->findChild<QLabel *>(QLatin1String(kNoteName), Qt::FindDirectChildrenOnly))
        note->hide();
}

} // namespace tarvelo
