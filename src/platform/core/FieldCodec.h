/*
 * Converts between JSON values and typed C++ fields, with one FieldCodec specialisation chosen at
 * compile time per field type. A read checks the JSON first and assigns its target only when the
 * whole value is good, so a false return leaves the field as it was, with the reason reported
 * through the FieldContext. Lists hand each entry to the codec of their element type, while
 * references are looked up through the context. Writes take no context and report no errors; a
 * reference to nothing and a non-finite scalar become null.
 */
#pragma once
// How each field type reads from and writes to scene/state JSON. Specialise
// FieldCodec<T> for new field types (asset handles, engine structs).

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/core/FieldContext.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel {

std::string jsonTypeName(const Json& j);
std::string objectPathOf(const SceneObject& object);
std::string pathOfComponentOwner(const Component& component);
const TypeInfo& typeInfoOf(const Component& component);

// A float as the double with the same shortest decimal form (0.7f writes as 0.7).
double shortestDouble(float v);
// Lets the floating-point and vector writers call one name for either width; a double needs no
// shortening, while 0.7f merely widened would print as 0.699999988079071.
inline double shortestDouble(double v) { return v; }

// Declared but not defined, so a field type without a codec fails to compile instead of loading
// wrongly. The Enable parameter lets one specialisation cover a whole family, as the
// floating-point and enumeration codecs do.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static bool read(bool& v, const Json& j, FieldContext& ctx) {
        if (!j.is_boolean()) return ctx.error("expected a boolean, got " + jsonTypeName(j)), false;
        v = j.get<bool>();
        return true;
    }
    static Json write(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
    static bool read(int& v, const Json& j, FieldContext& ctx) {
        if (j.is_number_integer()) {
            const auto n = j.get<long long>();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                return ctx.error("integer out of range: " + j.dump()), false;
            v = static_cast<int>(n);
            return true;
        }
        if (j.is_number_float()) {
            const double d = j.get<double>();
            // A whole number written as a float is accepted, so 3.0 reads as 3 and 2.5 is refused.
            // The magnitude test comes before the cast because converting an out-of-range double
            // to int is undefined.
            if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 2147483647.0) {
                v = static_cast<int>(d);
                return true;
            }
        }
        return ctx.error("expected an integer, got " + jsonTypeName(j) + " " + j.dump()), false;
    }
    static Json write(int v) { return v; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static bool read(F& v, const Json& j, FieldContext& ctx) {
        // Integers count as numbers too, so 5 reads as 5.0; null does not, so what write emits for
        // NaN or infinity is refused here.
        if (!j.is_number()) return ctx.error("expected a number, got " + jsonTypeName(j)), false;
        const double d = j.get<double>();
        if (!std::isfinite(d)) return ctx.error("number is not finite"), false;
        v = static_cast<F>(d);
        return true;
    }
    static Json write(F v) {
        if (!std::isfinite(v)) return nullptr;
        return Json(shortestDouble(v));
    }
};

// "text of 20000 bytes, over the limit of 16384", or empty when within it.
std::string textLimitError(std::size_t bytes);

template <>
struct FieldCodec<std::string> {
    static bool read(std::string& v, const Json& j, FieldContext& ctx) {
        if (!j.is_string()) return ctx.error("expected a string, got " + jsonTypeName(j)), false;
        // Takes a reference to the text inside the JSON, so an over-long string is refused before
        // it is copied.
        const auto& text = j.get_ref<const std::string&>();
        if (std::string why = textLimitError(text.size()); !why.empty()) return ctx.error(std::move(why)), false;
        v = text;
        return true;
    }
    static Json write(const std::string& v) { return v; }
};

// Shared by the vector types and by Quat's Euler angles. N is the exact length: [1, 2] is refused
// for a Vec3, with no filling in of the missing number.
template <int N>
struct VecCodec {
    template <class V>
    static bool read(V& v, const Json& j, FieldContext& ctx) {
        if (!j.is_array() || j.size() != N)
            return ctx.error("expected an array of " + std::to_string(N) + " numbers, got " + j.dump()), false;
        // Components gather in a local, so a bad third entry cannot leave v with two new numbers
        // and one old one.
        V out{};
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number() || !std::isfinite(j[i].get<double>()))
                return ctx.error("expected an array of " + std::to_string(N) + " numbers, got " + j.dump()), false;
            out[i] = j[i].get<float>();
        }
        v = out;
        return true;
    }
    template <class V>
    static Json write(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(shortestDouble(v[i]));
        return a;
    }
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {};

// Rotations are Euler degrees in files.
template <>
struct FieldCodec<Quat> {
    static bool read(Quat& q, const Json& j, FieldContext& ctx) {
        Vec3 e;
        if (!VecCodec<3>::read(e, j, ctx)) return false;
        q = quatFromEuler(e);
        return true;
    }
    // One rotation has several Euler forms, so the angles written may differ from those once read.
    static Json write(const Quat& q) { return VecCodec<3>::write(eulerFromQuat(q)); }
};

// Enumerations read by name, or by the number of one of their values: any other number
// would load, then dump as something no loader takes back.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(NamedEnum<E>, "an enumeration field needs EnumTraits: its names are its range");
    static bool read(E& v, const Json& j, FieldContext& ctx) {
        if (j.is_string()) {
            if (auto e = enumFromName<E>(j.get<std::string>())) return v = *e, true;
            return ctx.error("unknown value " + j.dump() + "; expected one of " + enumChoices<E>()), false;
        }
        if (j.is_number_integer()) {
            // An unsigned number above LLONG_MAX would wrap when read as long long:
            // 18446744073709551615 would become -1 and could match an entry with that value. The
            // flag keeps such numbers from matching anything.
            const bool huge = j.is_number_unsigned() &&
                              j.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX);
            const long long n = huge ? 0 : j.get<long long>();
            for (const auto& [value, name] : EnumTraits<E>::entries)
                if (!huge && static_cast<long long>(value) == n) return v = value, true;
            return ctx.error(j.dump() + " is not a value of the enumeration; expected one of " + enumChoices<E>()),
                   false;
        }
        return ctx.error("expected an enumeration name, got " + jsonTypeName(j)), false;
    }
    // A value without a name (set by code) writes as its number, which the loader refuses.
    static Json write(E v) {
        // The first matching entry wins, so if two names share a value, the one listed earlier is
        // written.
        for (const auto& [value, name] : EnumTraits<E>::entries)
            if (value == v) return name;
        return static_cast<long long>(v);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool read(std::vector<T>& v, const Json& j, FieldContext& ctx) {
        if (!j.is_array()) return ctx.error("expected an array, got " + jsonTypeName(j)), false;
        // Checked before the vector is sized, so an oversized list costs no allocation here.
        if (j.size() > ctx.maxEntries)
            return ctx.error("list of " + std::to_string(j.size()) + " entries, over the limit of " +
                             std::to_string(ctx.maxEntries)),
                   false;
        // Entries are default-constructed and then filled in place, so T needs a default
        // constructor. The finished list replaces v only after the last entry has been read.
        std::vector<T> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::read(out[i], j[i], ctx)) {
                // Each level of nesting puts its index in front as the failure travels outwards,
                // so a bad first entry inside the third list reads "[2]: [0]: " and then the
                // reason.
                ctx.lastError = "[" + std::to_string(i) + "]: " + ctx.lastError;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::write(e));
        return a;
    }
};

// References: "#id" for an object; "#id" or "#id/Type" for a component; null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool read(Ref<T>& v, const Json& j, FieldContext& ctx) {
        // Null is a valid value that clears the reference; a string that resolves to nothing is a
        // failure and keeps the old one.
        if (j.is_null()) return v = Ref<T>(), true;
        if (!j.is_string()) return ctx.error("expected a reference string, got " + jsonTypeName(j)), false;
        const std::string s = j.get<std::string>();
        if constexpr (std::is_same_v<T, SceneObject>) {
            SceneObject* o = ctx.resolveObject(s);
            if (!o) return false;
            v = Ref<T>(o);
        } else {
            // T's type record goes along with the text, and the static_cast below relies on the
            // resolver returning only a component of that type, as it makes no check of its own.
            Component* c = ctx.resolveComponent(s, T::staticTypeInfo());
            if (!c) return false;
            v = Ref<T>(static_cast<T*>(c));
        }
        return true;
    }
    static Json write(const Ref<T>& v) {
        T* p = v.get();
        // A reference whose target is gone writes the same null as one that was never set, so the
        // two cannot be told apart after a reload.
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>)
            return objectPathOf(*p);
        else
            return pathOfComponentOwner(*p);
    }
};

}  // namespace quorvel
