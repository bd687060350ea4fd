#pragma once
// The pieces every part of the project JSON is written and read with: text in UTF-8, blank
// numbers as null, and a reader of one object whose refusals name what is wrong in the user's
// words. Private to the document folder; each family of records writes and reads its own members.
#include "document/ProjectJson.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace tarvelo::json_fields {

using json = nlohmann::json;

inline std::string toUtf8(const QString &text) {
    return text.toUtf8().toStdString();
}

inline QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A blank (NaN) number is written as null.
inline json number(double value) {
    return std::isfinite(value) ? json(value) : json(nullptr);
}

// value within [low, high]; a value that had to change is noted in changes as "what from -> to".
inline double intoRange(double value, double low, double high, const char *what, QStringList &changes) {
    const double within = std::clamp(value, low, high);
    if (within != value && !std::isnan(value))
        changes.push_back(
            QStringLiteral("%1 %2 -> %3").arg(QLatin1String(what)).arg(value, 0, 'g', 6).arg(within, 0, 'g', 6));
    return within;
}

[[noreturn]] inline void refuse(const std::string &sentence) {
    throw ProjectFormatError(sentence);
}

// "Point 3": the position in the file, counted from 1.
inline std::string nth(const char *what, std::size_t index) {
    return std::string(what) + ' ' + std::to_string(index + 1);
}

// An integer that fits an int; a number with a fraction keeps its integer part (3.7 reads as 3).
inline std::optional<int> intOf(const json &value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            if (n > std::uint64_t(std::numeric_limits<int>::max()))
                return std::nullopt;
            return int(n);
        }
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(n);
    }
    if (value.is_number_float()) {
        const double n = std::trunc(value.get<double>());
        if (!std::isfinite(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(n);
    }
    return std::nullopt;
}

// The members of one object of the file, read with the name the user knows it by.
class Reader {
public:
    // notObject: the sentence for a value that is not an object, when "<owner> is not ..." would not read.
    Reader(const json &object, std::string owner, const char *notObject = nullptr)
        : object_(object), owner_(std::move(owner)) {
        if (!object_.is_object())
            refuse(notObject ? std::string(notObject) : owner_ + " is not a JSON object.");
    }

    bool has(const char *key) const { return object_.contains(key); }

    int requiredInt(const char *key, const char *what) const {
        const auto found = object_.find(key);
        std::optional<int> value;
        if (found != object_.end())
            value = intOf(*found);
        if (!value)
            fault(what);
        return *value;
    }

    int intOr(const char *key, int fallback, const char *what) const {
        return has(key) ? requiredInt(key, what) : fallback;
    }

    // Missing gives the fallback, null a blank (NaN).
    double numberOr(const char *key, double fallback, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end())
            return fallback;
        if (found->is_null())
            return std::nan("");
        if (!found->is_number())
            fault(what);
        return found->get<double>();
    }

    double requiredNumber(const char *key, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end() || !found->is_number())
            fault(what);
        return found->get<double>();
    }

    // A number that must be present; null is a blank (NaN), as the writer writes one.
    double requiredNumberOrBlank(const char *key, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end())
            fault(what);
        if (found->is_null())
            return std::nan("");
        if (!found->is_number())
            fault(what);
        return found->get<double>();
    }

    std::string requiredString(const char *key, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end() || !found->is_string())
            fault(what);
        return found->get<std::string>();
    }

    bool boolOr(const char *key, bool fallback, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end())
            return fallback;
        if (!found->is_boolean())
            fault(what);
        return found->get<bool>();
    }

    std::string stringOr(const char *key, const std::string &fallback, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end())
            return fallback;
        if (!found->is_string())
            fault(what);
        return found->get<std::string>();
    }

    // The elements of a list member; an absent list is empty.
    const json &list(const char *key, const std::string &sentence) const {
        static const json empty = json::array();
        const auto found = object_.find(key);
        if (found == object_.end())
            return empty;
        if (!found->is_array())
            refuse(sentence);
        return *found;
    }

    const json &object() const { return object_; }

    [[noreturn]] void fault(const char *what) const { refuse(owner_ + " has no valid " + what + "."); }

private:
    const json &object_;
    std::string owner_;
};

} // namespace tarvelo::json_fields
