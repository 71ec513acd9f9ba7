#pragma once
// Asset kinds referenced from scene data as "kind:name" ("clip:shot",
// "mat:Wood", "template:PersonHit", ...). Each kind registers a loader once;
// loaded assets are cached by kind and name and shared.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace quorvel {

class Assets {
public:
    // Loads `name` of its kind from the assets folder; on failure returns nullptr
    // and sets `error` to one line (file and reason).
    using Loader = std::function<std::shared_ptr<const void>(std::string_view name, std::string& error)>;

    static Assets& get();
    void registerKind(std::string kind, Loader loader);
    bool hasKind(std::string_view kind) const;
    std::shared_ptr<const void> load(std::string_view kind, std::string_view name, std::string& error);
    void clearCache() { cache_.clear(); }

    // The assets folder (the built-in one unless --assets says otherwise).
    void setRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }
    // A path inside the assets folder for `relative`; empty (and `error` set) when
    // it would leave the folder.
    std::string resolvePath(std::string_view relative, std::string& error) const;

private:
    std::map<std::string, Loader, std::less<>> loaders_;
    std::map<std::string, std::shared_ptr<const void>, std::less<>> cache_;
    std::string root_;
};

// A field that holds a shared asset of type T, named in files as "kind:name".
template <class T>
struct AssetRef {
    std::shared_ptr<const T> asset;
    std::string name;  // as written, without the kind
    const T* get() const { return asset.get(); }
    const T* operator->() const { return asset.get(); }
    explicit operator bool() const { return static_cast<bool>(asset); }
};

// T names its kind: static constexpr const char* kAssetKind = "clip";
template <class T>
struct FieldCodec<AssetRef<T>> {
    static bool read(AssetRef<T>& v, const Json& j, FieldContext& ctx) {
        if (j.is_null()) return v = {}, true;
        const std::string prefix = std::string(T::kAssetKind) + ":";
        if (!j.is_string() || j.get<std::string>().rfind(prefix, 0) != 0)
            return ctx.error("expected \"" + prefix + "<name>\", got " + j.dump()), false;
        const std::string name = j.get<std::string>().substr(prefix.size());
        auto any = ctx.resolveAsset(T::kAssetKind, name);
        if (!any) return false;
        v.asset = std::static_pointer_cast<const T>(any);
        v.name = name;
        return true;
    }
    static Json write(const AssetRef<T>& v) {
        if (!v.asset) return nullptr;
        return std::string(T::kAssetKind) + ":" + v.name;
    }
};

}  // namespace quorvel
