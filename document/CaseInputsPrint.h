#pragma once
// Stands in for the inputs print until the real one joins this tree: a digest of the whole case
// (so every edit counts as a change of the inputs), with the same signature.
#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <string>

namespace tarvelo {

inline std::string caseInputsPrint(const std::string &projectJson, bool) {
    const nlohmann::json parsed = nlohmann::json::parse(projectJson, nullptr, false);
    if (parsed.is_discarded())
        return {};
    const std::string text = parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace tarvelo
