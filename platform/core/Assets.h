#pragma once
// Stored assets loaded by name from the content folder.
//
// Names are relative paths below the content root, with '/' separators and no extension ("UI Manager",
// "sounds/scream"). A name that is absolute, empty, holds "..", a backslash, a control character or a drive
// letter is refused, so an asset name can never reach outside the content folder.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace platform {

class Assets {
public:
    explicit Assets(std::filesystem::path root = {});

    const std::filesystem::path& Root() const { return root_; }
    void SetRoot(std::filesystem::path root);

    /// True when name is an acceptable asset name (see above).
    static bool IsSafeName(std::string_view name);
    /// The file for name with the given extension (".json", ".wav", ...), or nothing when the name is unsafe
    /// or resolves outside the root. Does not check that the file exists.
    std::optional<std::filesystem::path> Resolve(std::string_view name, std::string_view extension) const;
    /// Reads a whole file of at most maxBytes below the root; nothing (with a log line naming the asset)
    /// when it is missing, unreadable, too big or the name is unsafe.
    std::optional<std::string> ReadText(std::string_view name, std::string_view extension,
                                        std::size_t maxBytes = 64u << 20) const;

    /// A shared, immutable asset of type A, loaded once through A::LoadAsset(Assets&, name) and cached.
    /// Null when it cannot be loaded (the loader logs why); the failure is cached too.
    template <class A>
    std::shared_ptr<const A> Load(std::string_view name) {
        auto key = std::make_pair(std::type_index(typeid(A)), std::string(name));
        auto it = cache_.find(key);
        if (it != cache_.end()) return std::static_pointer_cast<const A>(it->second);
        std::shared_ptr<const A> loaded = A::LoadAsset(*this, name);
        cache_.emplace(std::move(key), loaded);
        return loaded;
    }
    /// Places an asset in the cache under name, as if it had been loaded (tests, generated assets).
    template <class A>
    void Put(std::string_view name, std::shared_ptr<const A> asset) {
        cache_[std::make_pair(std::type_index(typeid(A)), std::string(name))] = std::move(asset);
    }
    void ClearCache() { cache_.clear(); }

private:
    std::filesystem::path root_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
};

}  // namespace platform
