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

// An integer that fits an int, written as an integer or as a whole number (3.0); nothing for a
// number with a fraction (3.7 is no count and no id), for one beyond an int and for anything else.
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
        const double n = value.get<double>();
        if (!std::isfinite(n) || n != std::trunc(n) || n < std::numeric_limits<int>::min() ||
            n > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(n);
    }
    return std::nullopt;
}

// A finite number of the file; nothing for null, a boolean, a text, a list or an object.
inline std::optional<double> finiteOf(const json &value) {
    if (!value.is_number())
        return std::nullopt;
    const double n = value.get<double>();
    return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

// What a refusal quotes of a member: its key and its value as the file writes it (cut short), or
// that it is missing.
inline std::string quotedMember(const json &object, const char *key) {
    const std::string name = '"' + std::string(key) + '"';
    const auto found = object.is_object() ? object.find(key) : object.end();
    if (!object.is_object() || found == object.end())
        return name + " is missing";
    std::string value = found->dump(-1, ' ', true, json::error_handler_t::replace);
    if (value.size() > 40)
        value = value.substr(0, 37) + "...";
    return name + ": " + value;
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
            fault(key, what);
        return *value;
    }

    int intOr(const char *key, int fallback, const char *what) const {
        return has(key) ? requiredInt(key, what) : fallback;
    }

    // Missing gives the fallback. Present, it must be a finite number: null, a text or a boolean is
    // refused, never read as the fallback or as a blank.
    double numberOr(const char *key, double fallback, const char *what) const {
        return has(key) ? requiredNumber(key, what) : fallback;
    }

    // Missing gives the fallback, null a blank (NaN), as the writer writes a blank; anything else
    // must be a finite number.
    double numberOrBlank(const char *key, double fallback, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end())
            return fallback;
        return found->is_null() ? std::nan("") : requiredNumber(key, what);
    }

    double requiredNumber(const char *key, const char *what) const {
        const auto found = object_.find(key);
        const std::optional<double> value = found == object_.end() ? std::nullopt : finiteOf(*found);
        if (!value)
            fault(key, what);
        return *value;
    }

    // A number that must be present; null is a blank (NaN), as the writer writes one.
    double requiredNumberOrBlank(const char *key, const char *what) const {
        const auto found = object_.find(key);
        if (found != object_.end() && found->is_null())
            return std::nan("");
        return requiredNumber(key, what);
    }

    std::string requiredString(const char *key, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end() || !found->is_string())
            fault(key, what);
        return found->get<std::string>();
    }

    bool boolOr(const char *key, bool fallback, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end())
            return fallback;
        if (!found->is_boolean())
            fault(key, what);
        return found->get<bool>();
    }

    std::string stringOr(const char *key, const std::string &fallback, const char *what) const {
        const auto found = object_.find(key);
        if (found == object_.end())
            return fallback;
        if (!found->is_string())
            fault(key, what);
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
    // The same, quoting the member of the file that is at fault.
    [[noreturn]] void fault(const char *key, const char *what) const {
        refuse(owner_ + " has no valid " + what + " (" + quotedMember(object_, key) + ").");
    }

private:
    const json &object_;
    std::string owner_;
};

} // namespace tarvelo::json_fields
