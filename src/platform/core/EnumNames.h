#pragma once
// Enumerations print and load by their symbolic names. A type opts in with
//   template <> struct quorvel::EnumTraits<State> {
//       static constexpr std::array entries{std::pair{State::Idle, "Idle"}, ...};
//   };
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorvel {

template <class E>
struct EnumTraits;  // no entries: printed as the number

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumTraits<E>::entries; };

template <class E>
std::string enumName(E value) {
    if constexpr (NamedEnum<E>) {
        for (const auto& [v, name] : EnumTraits<E>::entries)
            if (v == value) return name;
    }
    return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
}

template <class E>
std::optional<E> enumFromName(std::string_view name) {
    if constexpr (NamedEnum<E>) {
        for (const auto& [v, n] : EnumTraits<E>::entries)
            if (name == n) return v;
    }
    return std::nullopt;
}

// "Calm (0), Angry (1)": the values a named enumeration takes, for error lines.
template <NamedEnum E>
std::string enumChoices() {
    std::string out;
    for (const auto& [v, name] : EnumTraits<E>::entries) {
        if (!out.empty()) out += ", ";
        out += std::string(name) + " (" +
               std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(v))) + ")";
    }
    return out;
}

}  // namespace quorvel
