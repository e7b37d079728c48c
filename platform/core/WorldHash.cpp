/*
 * Folds a world into one 64-bit number through a single running Fnv value. The clock and the
 * random state go in first, then each live object followed by its components. Each step starts
 * from the value the last one left, so the order of objects and components counts as well as their
 * content.
 */
#include "platform/core/WorldHash.h"

#include <cstdio>
#include <cstring>

#include "platform/core/Json.h"
#include "platform/core/World.h"

namespace platform {

namespace {
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void Str(const std::string& s) {
        Bytes(s.data(), s.size());
        // The closing zero byte keeps neighbouring strings apart: without it "ab", "c" and "a",
        // "bc" would feed the same bytes.
        Bytes("\0", 1);
    }
    template <class T>
    void Pod(const T& v) {
        Bytes(&v, sizeof v);
    }
};
// Instance ids depend on everything created earlier in the process; keep names and types only.
void StripIds(Json& j) {
    if (j.is_object()) {
        j.erase("ref");
        for (auto& [key, value] : j.items()) StripIds(value);
    } else if (j.is_array()) {
        for (auto& e : j) StripIds(e);
    }
}
}  // namespace

std::uint64_t HashWorld(const World& world) {
    Fnv f;
    const Time& t = const_cast<World&>(world).GetTime();
    f.Pod(t.frameCount);
    f.Pod(t.time);
    // Worlds with equal objects still differ here if their generators have advanced differently.
    f.Pod(const_cast<World&>(world).Rand().State());
    for (SceneObject* o : world.LiveObjects()) {
        f.Str(o->Name());
        f.Str(o->Tag());
        f.Pod(o->Layer());
        f.Pod(o->ActiveSelf());
        const Transform& tr = o->GetTransform();
        f.Pod(tr.LocalPosition());
        f.Pod(tr.LocalRotation());
        f.Pod(tr.LocalScale());
        for (const auto& c : o->Components()) {
            if (c->IsDestroyed()) continue;
            const TypeInfo& type = c->Type();
            f.Str(type.name);
            f.Pod(c->Enabled());
            Json fields = type.WriteFields(c.get());
            StripIds(fields);
            f.Str(fields.dump());
        }
    }
    return f.h;
}

std::string HashWorldHex(const World& world) {
    // Sixteen digits plus the terminator; small values get leading zeros, so the length is fixed.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(HashWorld(world)));
    return buf;
}

}  // namespace platform
