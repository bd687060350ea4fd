/*
 * Turns one material into a JSON object and reads its colour back. The two directions are uneven:
 * any non-empty colour is written unchecked, but one is accepted on reading only when isHexColour
 * passes it.
 */
#include "document/MaterialJson.h"

#include "document/ProjectJsonFields.h"
#include "document/ProjectState.h"

namespace tarvelo {

using json = nlohmann::json;

json materialToJson(int id, const QString &name, double unitWeight, double c, double phi, bool poreWater,
                    const QString &colour) {
    json object = {{"id", id},
                   {"name", json_fields::toUtf8(name)},
                   {"unit_weight", json_fields::number(unitWeight)},
                   {"c", json_fields::number(c)},
                   {"phi_deg", json_fields::number(phi)},
                   {"pore_water_acts", poreWater}};
    // A material without a colour gets no key, so reading it back gives an empty string again.
    if (!colour.isEmpty())
        object["color"] = json_fields::toUtf8(colour);
    return object;
}

QString materialColorFromJson(const json &value) {
    if (!value.is_object())
        return {};
    const auto found = value.find("color");
    if (found == value.end() || !found->is_string())
        return {};
    const QString text = json_fields::fromUtf8(found->get<std::string>());
    return isHexColour(text) ? text : QString();
}

} // namespace tarvelo
