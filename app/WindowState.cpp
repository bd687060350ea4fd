/*
 * Records the input widgets below a root as plain values, puts such a record back, and wraps two
 * window states in one undo command. Recording and restoring test the same widget types, so a type
 * added to one needs its branch in the other. The command knows nothing of widgets: it hands the
 * state before or after to the function it was given.
 */
#include "app/WindowState.h"

#include "widgets/Fields.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace tarvelo {

std::vector<WindowField> recordWindowFields(QWidget *root) {
    std::vector<WindowField> fields;
    if (!root)
        return fields;
    // findChildren walks the tree depth first, each widget before its children: the child order.
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        WindowField field;
        field.widget = widget;
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget)) {
            field.number = spin->value();
        } else if (auto *integer = qobject_cast<QSpinBox *>(widget)) {
            field.number = integer->value();
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            field.number = check->isChecked() ? 1.0 : 0.0;
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // With nothing chosen the index is -1, which passes the bound check on restoring and
            // clears the choice again.
            field.number = combo->currentIndex();
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            QObject *owner = edit->parent();
            // The inner edit of a spin box or combo box is a child widget too, so findChildren
            // lists it beside its owner.
            if (qobject_cast<QAbstractSpinBox *>(owner) || qobject_cast<QComboBox *>(owner))
                continue;
            field.text = edit->text();
        } else {
            // Labels, buttons and containers are left out, but their children are still visited,
            // as the list is already flat.
            continue;
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

void restoreWindowFields(const std::vector<WindowField> &fields) {
    for (const WindowField &field : fields) {
        QWidget *widget = field.widget.data();
        // The QPointer turns null when its widget is deleted, so a record may outlive the widgets
        // it names.
        if (!widget)
            continue;
        const QSignalBlocker blocker(widget);
        // A number box gets back exactly what it held, even a value shown beyond its limits.
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget)) {
            showValue(spin, field.number);
        } else if (auto *integer = qobject_cast<QSpinBox *>(widget)) {
            showValue(integer, int(field.number));
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            check->setChecked(field.number != 0.0);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // The items may have been rebuilt with fewer entries since.
            if (int(field.number) < combo->count())
                combo->setCurrentIndex(int(field.number));
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            edit->setText(field.text);
        }
    }
}

WindowStateCommand::WindowStateCommand(Apply apply, WindowState before, WindowState after, const QString &name)
    : QUndoCommand(name), apply_(std::move(apply)), before_(std::move(before)), after_(std::move(after)) {}

void WindowStateCommand::undo() {
    apply_(before_);
}

void WindowStateCommand::redo() {
    // QUndoStack::push() calls redo() at once, when the window already shows the state after; that
    // first call is swallowed, and later ones apply it.
    if (skipRedo_) {
        skipRedo_ = false;
        return;
    }
    apply_(after_);
}

} // namespace tarvelo
