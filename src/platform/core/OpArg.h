#pragma once
// The one optional argument of a by-name operation: none, an int, a float or a string.
#include <string>
#include <variant>

namespace quorvel {

using OpArg = std::variant<std::monostate, int, float, std::string>;

enum class OpArgKind { None, Int, Float, String };

inline OpArgKind kindOf(const OpArg& arg) { return static_cast<OpArgKind>(arg.index()); }
const char* opArgKindName(OpArgKind kind);
std::string opArgText(const OpArg& arg);

}  // namespace quorvel
