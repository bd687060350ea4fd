/*
 * Writes template parameters into the editors of a page and lists, as lines of text, what stands
 * in the way of using the description. A helper recognises each editor by its widget class, checks
 * the JSON type, sets the value and, for spin boxes, reads it back, so that the widget's own range
 * and rounding decide whether the number fits. A problem does not end the run: the remaining
 * values are still set and the remaining checks still made.
 */
#include "descriptions/TmdTemplateFill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvelo {

namespace {

// Gives the fewest digits that read back as the same double, so 0.1 appears as 0.1 in a message.
QString shortest(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The problem with `value` in `editor`, or an empty text when the editor now holds it.
QString fillOne(QWidget *editor, const nlohmann::json &value) {
    if (!editor)
        return QStringLiteral(": this window has no field for it");
    if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        if (!value.is_boolean())
            return QStringLiteral(": must be true or false");
        box->setChecked(value.get<bool>());
        return {};
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (!value.is_boolean())
            return QStringLiteral(": must be true or false");
        // The answer is chosen by position, so the combo box must hold its "false" entry at index
        // 0 and its "true" entry at index 1.
        combo->setCurrentIndex(value.get<bool>() ? 1 : 0);
        return {};
    }
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
        if (!value.is_number())
            return QStringLiteral(": must be a number");
        const double number = value.get<double>();
        spin->setValue(number);
        // The box clamps to its range and rounds to its decimals: with two decimals 1.234 reads
        // back as 1.23 and is reported. A NaN makes the first comparison false, hence the separate
        // finite test.
        if (std::abs(spin->value() - number) > 1e-9 || !std::isfinite(number))
            return QStringLiteral(": %1 does not fit the window's field (%2 to %3, %4 decimals)")
                .arg(shortest(number), shortest(spin->minimum()), shortest(spin->maximum()))
                .arg(spin->decimals());
        return {};
    }
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        if (!value.is_number_integer())
            return QStringLiteral(": must be a whole number");
        // Beyond int, the box clamps it: the same "does not fit" as any value outside its range.
        QString text;
        int wanted = 0;
        bool representable = true;
        // Signed and unsigned values are narrowed separately, because a very large unsigned number
        // would turn negative if read as signed.
        if (value.is_number_unsigned()) {
            const std::uint64_t n = value.get<std::uint64_t>();
            text = QString::number(n);
            representable = n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
            wanted = representable ? static_cast<int>(n) : std::numeric_limits<int>::max();
        } else {
            const std::int64_t n = value.get<std::int64_t>();
            text = QString::number(n);
            const std::int64_t clamped =
                std::clamp<std::int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            representable = clamped == n;
            wanted = static_cast<int>(clamped);
        }
        spin->setValue(wanted);
        // 3000000000 is set as 2147483647, which a box with that maximum would read back
        // unchanged; representable still reports it.
        if (!representable || spin->value() != wanted)
            return QStringLiteral(": %1 does not fit the window's field (%2 to %3)")
                .arg(text)
                .arg(spin->minimum())
                .arg(spin->maximum());
        return {};
    }
    return QStringLiteral(": this window has no field for it");
}

} // namespace

QStringList fillTemplateFields(const TmdDescription &description,
                               const std::function<QWidget *(const std::string &)> &field) {
    QStringList problems;
    for (const auto &[key, value] : description.params) {
        // An empty function counts as a page without the field, since fillOne reports a null
        // editor.
        const QString problem = fillOne(field ? field(key) : nullptr, value);
        if (!problem.isEmpty())
            problems << QStringLiteral("geometry.params.") + QString::fromStdString(key) + problem;
    }
    return problems;
}

QStringList tmdTemplateProblems(const TmdDescription &description, const slope_stability::GeneratedSection &section,
                                const TmdPlan &plan) {
    QStringList problems;
    QStringList regionNames;
    for (const std::string &name : section.region_names)
        regionNames << QString::fromStdString(name);
    for (std::size_t i = 0; i < description.materials.size(); ++i) {
        const std::string &name = description.materials[i].name;
        // The comparison is exact, case included.
        if (std::find(section.region_names.begin(), section.region_names.end(), name) == section.region_names.end())
            problems << QStringLiteral("materials[%1].name: \"%2\" is not a region of this template (%3)")
                            .arg(i)
                            .arg(QString::fromStdString(name), regionNames.join(QStringLiteral(", ")));
    }
    for (const TmdIssue &issue : plan.issues)
        problems << QString::fromStdString(issue.path) + QStringLiteral(": ") + QString::fromStdString(issue.message);
    return problems;
}

} // namespace tarvelo
