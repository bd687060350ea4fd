#include "widgets/TypedNumberGuard.h"

#include "widgets/Fields.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QValidator>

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

// The box's own check, with its prefix and suffix put back as its stock validator does, except
// that a text it would refuse outright stays in the field: it is judged when editing ends.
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
        return state == Invalid ? Intermediate : state;
    }

    void fixup(QString &input) const override {
        if (spin_)
            spin_->fixup(input);
    }

private:
    QPointer<QAbstractSpinBox> spin_;
};

// Guards each number box as it is first polished, focused or typed into, and puts the window's
// note away at the next key or click.
class GuardEveryNumberBox : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            if (watched->isWidgetType()) {
                if (QLabel *note = static_cast<QWidget *>(watched)->window()->findChild<QLabel *>(
                        QLatin1String(kNoteName), Qt::FindDirectChildrenOnly))
                    note->hide();
            }
            [[fallthrough]];
        case QEvent::Polish:
        case QEvent::FocusIn:
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
                TypedNumberGuard::of(spin);
            break;
        default:
            break;
        }
        return false;
    }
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
    connect(spin, &QAbstractSpinBox::editingFinished, this, &TypedNumberGuard::finishTyping);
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
    // Leaving the field ends the editing: the earlier value goes back before the box reports the
    // end, so that whoever takes the value then (to record it, to redraw) takes the kept one and
    // not what the first keys made of the typing. The box may have been guarded after its owner
    // connected to it, so the order of the connections cannot be relied on.
    if (watched == spin_ && event->type() == QEvent::FocusOut && typed_ && !refusal(typedNumberText()).isEmpty())
        finishTyping();
    if (watched == spin_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && typed_ && !refusal(typedNumberText()).isEmpty()) {
            finishTyping();
            spin_->selectAll();
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString TypedNumberGuard::typedNumberText() const {
    if (!typed_)
        return {};
    QString text = *typed_;
    const QString prefix = prefixOf(spin_);
    const QString suffix = suffixOf(spin_);
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text.trimmed();
}

QString TypedNumberGuard::refusal(const QString &text) const {
    if (!spin_)
        return {};
    if (text.isEmpty())
        return tr("an empty field is no value");
    if (!spin_->specialValueText().isEmpty() && text == spin_->specialValueText())
        return {};
    // A box widened to hold a value shown outside its limits takes only typing within them: its
    // own check, which knows only the range, is asked once the limits are kept.
    const bool held = holdsValueOutsideLimits(spin_);
    QString whole = prefixOf(spin_) + text + suffixOf(spin_);
    int pos = int(whole.size());
    if (!held && spin_->validate(whole, pos) == QValidator::Acceptable)
        return {};
    if (!held)
        spin_->fixup(whole);
    if (!held && spin_->validate(whole, pos) == QValidator::Acceptable)
        return {};

    const QLocale locale = spin_->locale();
    bool number = false;
    double value = locale.toDouble(text, &number);
    // Group separators are read only where the locale takes them: where it refuses them, "32,5"
    // is no number, not 325.
    if (!number && !(locale.numberOptions() & QLocale::RejectGroupSeparator)) {
        QString plain = text;
        plain.remove(locale.groupSeparator());
        value = locale.toDouble(plain, &number);
    }
    if (!number || !std::isfinite(value)) {
        const QString point = locale.decimalPoint();
        const QString other = point == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
        if (text.contains(other) && !text.contains(point))
            return tr("\"%1\" is not a number here, where the decimal separator is \"%2\"").arg(text, point);
        return tr("\"%1\" is not a number").arg(text);
    }
    const auto [min, max] = typedLimits(spin_);
    if (value < min)
        return tr("%1 is below the smallest value allowed here, %2").arg(text, limitText(min));
    if (value > max)
        return tr("%1 is above the largest value allowed here, %2").arg(text, limitText(max));
    if (held) {
        QString within = prefixOf(spin_) + text + suffixOf(spin_);
        int at = int(within.size());
        if (spin_->validate(within, at) == QValidator::Acceptable)
            return {};
    }
    if (qobject_cast<const QSpinBox *>(spin_) && value != std::floor(value))
        return tr("%1 is not a whole number").arg(text);
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(spin_)) {
        const qsizetype point = text.indexOf(locale.decimalPoint());
        if (point >= 0 && text.size() - point - 1 > real->decimals())
            return tr("%1 has more decimals than the %2 this field keeps").arg(text).arg(real->decimals());
    }
    return tr("%1 is not a value this field takes").arg(text);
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

void TypedNumberGuard::finishTyping() {
    if (!typed_ || !spin_)
        return;
    const QString why = refusal(typedNumberText());
    typed_.reset();
    if (why.isEmpty()) {
        Q_EMIT taken();
        return;
    }
    // Setting the value also writes its text back over what was typed.
    setValueOf(spin_, settled_);
    const QString name = nameOfField();
    const QString reason = name.isEmpty() ? why.left(1).toUpper() + why.mid(1) : name + QStringLiteral(": ") + why;
    const QString sentence = tr("%1, so it keeps %2.").arg(reason, spin_->text());
    if (noteShown_)
        showNote(sentence);
    Q_EMIT refused(sentence);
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
