#pragma once
// One material of the library as a JSON object: the same object in the project JSON and in a
// material-library file, made and read back by these two functions only.
#include <QString>

#include <nlohmann/json.hpp>

namespace tarvelo {

// {"c", "color" (only when colour is not empty), "id", "name", "phi_deg", "pore_water_acts",
// "unit_weight"}; a blank (NaN) soil value is null. The colour text is written as it is.
nlohmann::json materialToJson(int id, const QString &name, double unitWeight, double c, double phi, bool poreWater,
                              const QString &colour);
// The material's own colour, "#" and six hexadecimal digits as written; empty when the value
// carries none that counts.
QString materialColorFromJson(const nlohmann::json &value);

} // namespace tarvelo
