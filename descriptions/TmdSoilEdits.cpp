/*
 * Works on a copy of the description: changed values go into the copy's materials, while a changed
 * name goes only into a separate map, so the materials keep the names by which layers refer to
 * them.
 */
#include "descriptions/TmdSoilEdits.h"

namespace tarvelo {

TmdSoilEditResult tmdSoilEdits(const TmdDescription &description, const std::vector<TmdSoilRow> &described,
                               const std::vector<TmdSoilRow> &edited) {
    TmdSoilEditResult result{description, {}};
    const size_t n = std::min(described.size(), edited.size());
    for (size_t k = 0; k < n; ++k) {
        const TmdSoilRow &row = edited[k];
        const TmdSoilRow &was = described[k];
        // Written with != so that a NaN counts as changed.
        const bool changed = !(row.unitWeight == was.unitWeight) || !(row.c == was.c) || !(row.phi == was.phi);
        if (changed) {
            // The lookup uses the described name, since row.name may already hold the user's new
            // one.
            const std::string key = was.descriptionName.toStdString();
            TmdMaterial *target = nullptr;
            for (TmdMaterial &m : result.description.materials)
                if (m.name == key) {
                    target = &m;
                    break;
                }
            if (!target) {
                // Growing the vector can move its elements, so the pointer is taken after the
                // push; the zeros are overwritten below.
                result.description.materials.push_back(TmdMaterial{key, 0.0, 0.0, 0.0});
                target = &result.description.materials.back();
            }
            target->unit_weight = row.unitWeight;
            target->c = row.c;
            target->phi = row.phi;
        }
        if (row.name != was.descriptionName)
            result.renaming.insert(was.descriptionName, row.name);
    }
    return result;
}

} // namespace tarvelo
