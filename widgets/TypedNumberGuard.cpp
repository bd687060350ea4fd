#include "widgets/TypedNumberGuard.h"

#include "widgets/Fields.h"
#include "widgets/TypedNumber.h"

#include <QApplication>
#include <QCoreApplication>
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

// The guard of the box that has the keyboard focus, while text typed into it waits; else null.
TypedNumberGuard *typingGuardInFocus() {
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    auto *spin = qobject_cast<QAbstractSpinBox *>(focus);
    if (!spin)
        spin = qobject_cast<QAbstractSpinBox *>(focus->parentWidget()); // its line edit
    if (!spin)
        return nullptr;
    auto *guard = spin->findChild<TypedNumberGuard *>(QString(), Qt::FindDirectChildrenOnly);
    return guard && guard->isTyping() ? guard : nullptr;
}

// The widget a press on a window lands on.
QWidget *widgetAt(QWindow *window, QPoint position) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window)
            continue;
        QWidget *child = top->childAt(position);
        return child ? child : top;
    }
    return nullptr;
}

// A press that gave the focus away from a box whose typing was then refused; it is swallowed
// when it reaches the widget, the same turn of the event loop.
bool refusedByThisPress = false;

// Guards each number box as it is first polished, focused or typed into, puts the window's note
// away at the next key or click, and stops the click or shortcut that ends a refused typing.
class GuardEveryNumberBox : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (pressEndsRefusedTyping(watched, static_cast<QMouseEvent *>(event))) {
                releaseToSwallow_ = static_cast<QMouseEvent *>(event)->button();
                return true;
            }
            hideNote(watched);
            guard(watched);
            break;
        case QEvent::MouseButtonRelease:
            if (releaseToSwallow_ != Qt::NoButton && static_cast<QMouseEvent *>(event)->button() == releaseToSwallow_) {
                releaseToSwallow_ = Qt::NoButton;
                return true;
            }
            break;
        case QEvent::Shortcut:
            // A mnemonic (Alt+O), a default button's or a window command's key, pressed while a
            // number is being typed: the typing ends first, and a refused one stops the key.
            if (TypedNumberGuard *typing = typingGuardInFocus(); typing && watched != typing->box()) {
                if (!typing->endTyping())
                    return true;
            }
            break;
        case QEvent::KeyPress:
            hideNote(watched);
            guard(watched);
            break;
        case QEvent::FocusIn:
            // First among the box's filters, so that the typing ends before an item delegate
            // commits the editor's value on Tab or focus out.
            if (TypedNumberGuard *g = guard(watched))
                watched->installEventFilter(g);
            break;
        case QEvent::Polish:
            guard(watched);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static TypedNumberGuard *guard(QObject *watched) {
        auto *spin = qobject_cast<QAbstractSpinBox *>(watched);
        return spin ? TypedNumberGuard::of(spin) : nullptr;
    }

    static void hideNote(QObject *watched) {
        if (!watched->isWidgetType())
            return;
        if (QLabel *note = static_cast<QWidget *>(watched)->window()->findChild<QLabel *>(QLatin1String(kNoteName),
                                                                                          Qt::FindDirectChildrenOnly))
            note->hide();
    }

    // The press lands outside the box being typed into, in its window, and the typing it ends is
    // refused. A press reaches the window first, before the focus moves; a press sent to a
    // widget directly has moved the focus already, and the box has said no on the way.
    static bool pressEndsRefusedTyping(QObject *watched, const QMouseEvent *event) {
        if (refusedByThisPress && watched->isWidgetType()) {
            refusedByThisPress = false;
            return true;
        }
        TypedNumberGuard *typing = typingGuardInFocus();
        if (!typing)
            return false;
        QWidget *target =
            watched->isWidgetType()
                ? static_cast<QWidget *>(watched)
                : (watched->isWindowType() ? widgetAt(static_cast<QWindow *>(watched), event->position().toPoint())
                                           : nullptr);
        QAbstractSpinBox *spin = typing->box();
        if (!target || target == spin || spin->isAncestorOf(target) || target->window() != spin->window())
            return false;
        return !typing->endTyping();
    }

    Qt::MouseButton releaseToSwallow_ = Qt::NoButton;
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
        if (!typed_)
            settled_ = valueOf(spin_);
        typed_ = text;
    });
}

bool TypedNumberGuard::eventFilter(QObject *watched, QEvent *event) {
    if (watched != spin_ || !typed_)
        return QObject::eventFilter(watched, event);
    // Leaving the field ends the editing: the box takes the typed number, or the earlier value
    // goes back, before the box reads its text itself (it would strip a "group separator") and
    // reports the end, so that whoever takes the value then (to record it, to redraw) takes that
    // one and not what the first keys made of the typing. The box may have been guarded after its
    // owner connected to it, so the order of the connections cannot be relied on.
    if (event->type() == QEvent::FocusOut) {
        const bool taken = endTyping();
        if (!taken && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
            // The press that moved the focus is on its way to what it landed on: it goes no further.
            refusedByThisPress = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { refusedByThisPress = false; }, Qt::QueuedConnection);
        }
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
    return QObject::eventFilter(watched, event);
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
}

void installTypedNumberGuard(QCoreApplication *app) {
    if (!app || app->property("tarveloTypedNumberGuard").toBool())
        return;
    app->installEventFilter(new GuardEveryNumberBox(app));
    app->setProperty("tarveloTypedNumberGuard", true);
}

} // namespace tarvelo

// Every program that has number boxes guards them from its first moment, tests included, without
// each window having to remember to.
static void guardTypedNumbersOnStart() {
    tarvelo::installTypedNumberGuard(QCoreApplication::instance());
}
Q_COREAPP_STARTUP_FUNCTION(guardTypedNumbersOnStart)
