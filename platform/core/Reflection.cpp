/*
 * Moves JSON values into described fields and back, and reports content faults with their place in
 * the file. TypeInfo::ReadFields looks up each member, puts its key and range into the ReadContext
 * and hands the value to the field, whose traits call the Read functions here. Those return false
 * after logging a fault and then leave their output untouched; a clamped number is logged too but
 * still counts as read. The Write functions are the way back, and a registry maps names to
 * component types.
 */
#include "platform/core/Reflection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/core/Json.h"

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {
// The function-local static is built on first use, so types can register during static
// initialisation whatever the order of the source files. The transparent comparator lets Find
// search with a string_view.
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> registry;
    return registry;
}

const char* KindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a number";
        default: return "an unknown value";
    }
}

/// A number for a fault message: whole numbers in full, others to six significant digits.
std::string NumberText(double d) {
    char buf[32];
    // The 1e15 limit keeps the full digits well inside the 32-byte buffer. 30 prints as "30", 2.5
    // as "2.5" and 1e20 as "1e+20".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", d);
    else
        std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}

/// Applies the context's range to d: true with d clamped into it, false when it is refused.
bool ApplyRange(double& d, ReadContext& ctx) {
    const NumberRange* r = ctx.Range();
    if (r == nullptr) return true;
    // An open bound has no nearest accepted value to clamp to, so "above 0" refuses both 0 and -1,
    // while a closed bound of 0 accepts 0 and turns -1 into 0. NaN would pass every comparison
    // here, so callers must refuse it first.
    if (r->loOpen ? d <= r->lo : d < r->lo) {
        if (r->loOpen) {
            ctx.Error(NumberText(d) + " is not " + r->Text() + "; the value is not used");
            return false;
        }
        ctx.Error(NumberText(d) + " is not " + r->Text() + "; clamped to " + NumberText(r->lo));
        d = r->lo;
    } else if (d > r->hi) {
        ctx.Error(NumberText(d) + " is not " + r->Text() + "; clamped to " + NumberText(r->hi));
        d = r->hi;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string NumberRange::Text() const {
    const bool hasLo = std::isfinite(lo), hasHi = std::isfinite(hi);
    // The wording has to follow "is not " in ApplyRange: bounds 0 and 10 give "from 0 to 10", or
    // "above 0 up to 10" when the lower one is open.
    if (hasLo && hasHi)
        return (loOpen ? "above " + NumberText(lo) + " up to " : "from " + NumberText(lo) + " to ") + NumberText(hi);
    if (hasLo) return (loOpen ? "above " : "at least ") + NumberText(lo);
    if (hasHi) return "at most " + NumberText(hi);
    return "any number";
}

// ---- ReadContext ----

ReadContext::~ReadContext() {
    // In a fixed order, so the log does not depend on the hash map.
    std::map<std::string, const Repeats*> hidden;
    // Ten faults with the same text give three full lines during the read and one line here that
    // says 7 more.
    for (const auto& [what, r] : repeats_)
        if (r.count > kSameFaultsShown) hidden.emplace(what, &r);
    for (const auto& [what, r] : hidden)
        Log::Error("Content", file_ + ": " + std::to_string(r->count - kSameFaultsShown) + " more like \"" + what +
                                  "\" (the last at " + r->lastPlace + ")");
}

void ReadContext::Error(std::string_view what) const {
    // Counts the repeats that are not shown as well. Grouping goes by the text without the place,
    // so messages that quote different values are counted apart.
    ++errors_;
    Repeats& r = repeats_[std::string(what)];
    if (++r.count > kSameFaultsShown) {
        r.lastPlace = Place();
        return;
    }
    Log::Error("Content", file_ + ":" + Place() + ": " + std::string(what));
}

std::string ReadContext::Place() const {
    if (path_.empty()) return "/";
    std::string s;
    for (const auto& p : path_) {
        s += '/';
        s += p;
    }
    return s;
}

const Layers& ReadContext::GetLayers() const { return Layers::Defaults(); }

// A plain context knows no objects. ResolveComponent goes through this virtual call, so overriding
// it is enough to make component references resolve too.
SceneObject* ReadContext::ResolveObject(const Json&) {
    Error("references cannot be resolved in this file");
    return nullptr;
}

// Resolves the object first, then counts its components of the given type or derived from it.
// Index 1 picks the second match, and a reference without an index picks the first.
Component* ReadContext::ResolveComponent(const Json& value, const TypeInfo& type) {
    SceneObject* o = ResolveObject(value);
    if (o == nullptr) return nullptr;
    long long index = 0;
    if (value.is_object() && value.contains("index")) {
        ReadScope scope(*this, "index");
        // The range in force belongs to the field that holds the reference and must not clamp the
        // index, so it is lifted until this block ends.
        RangeScope unranged(*this, nullptr);
        if (!ReadInt(index, 0, 1000, value["index"], *this)) return nullptr;
    }
    long long seen = 0;
    for (const auto& c : o->Components()) {
        // Destroyed components are passed over before seen is raised, so they take up no index.
        if (c->IsDestroyed() || !type.isInstance(c.get())) continue;
        if (seen++ == index) return c.get();
    }
    Error("object [" + o->Name() + "] has no component " + type.name +
          (index > 0 ? " at index " + std::to_string(index) : ""));
    return nullptr;
}

// An object that is neither a SceneObject nor a Component gets only its "ref". A component is
// shown under its owner's name, with "type" telling it from the object itself.
void DescribeReference(const Object* o, Json& out) {
    if (o == nullptr) {
        out = nullptr;
        return;
    }
    out = Json::object();
    out["ref"] = o->InstanceId();
    if (auto* so = dynamic_cast<const SceneObject*>(o)) out["name"] = so->Name();
    if (auto* c = dynamic_cast<const Component*>(o)) {
        out["name"] = c->Owner().Name();
        out["type"] = c->Type().name;
    }
}

Json DescribeReference(const Object* o) {
    Json j;
    DescribeReference(o, j);
    return j;
}

// ---- Value readers ----

bool ReadBool(bool& out, const Json& j, ReadContext& ctx) {
    if (!j.is_boolean()) {
        ctx.Error(std::string("expected true or false, found ") + KindName(j));
        return false;
    }
    out = j.get<bool>();
    return true;
}

// Carries the number twice: v holds it exactly, while d is the double used for the range and the
// messages. The range is applied first, and whatever comes out must still lie in [lo, hi].
bool ReadInt(long long& out, long long lo, long long hi, const Json& j, ReadContext& ctx) {
    constexpr double kWhole = 9.2e18;  // whole numbers a long long holds
    long long v = 0;
    double d = 0.0;
    bool exact = true;  // v holds the file's value
    if (j.is_number_unsigned()) {
        const unsigned long long u = j.get<unsigned long long>();
        d = static_cast<double>(u);
        // A number too big for a long long is not refused yet, because the range may still clamp
        // it: 10000000000000000000 in a field limited to 0 to 10 becomes 10.
        exact = u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        if (exact) v = static_cast<long long>(u);
    } else if (j.is_number_integer()) {
        v = j.get<long long>();
        d = static_cast<double>(v);
    } else if (j.is_number_float()) {
        d = j.get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) {
            ctx.Error("expected a whole number, found " + NumberText(d));
            return false;
        }
        // Casting a double that a long long cannot hold is undefined, so v is set only below
        // kWhole, which lies just under 2^63.
        exact = std::fabs(d) < kWhole;
        if (exact) v = static_cast<long long>(d);
    } else {
        ctx.Error(std::string("expected a whole number, found ") + KindName(j));
        return false;
    }
    if (ctx.Range() != nullptr) {
        double clamped = d;
        if (!ApplyRange(clamped, ctx)) return false;
        // Without a clamp v stays as read, since going through the double would lose digits above
        // 2^53.
        if (clamped != d) {
            clamped = std::clamp(clamped, -kWhole, kWhole);
            // Rounds towards the inside of the range, so a fractional bound is not crossed: an
            // upper bound of 2.5 turns 7 into 2, and a lower bound of 1.5 turns 0 into 2.
            v = static_cast<long long>(clamped <= d ? std::floor(clamped) : std::ceil(clamped));
            exact = true;
        }
    }
    if (!exact || v < lo || v > hi) {
        ctx.Error("number out of range: " + NumberText(d) + " (" + std::to_string(lo) + " to " + std::to_string(hi) +
                  ")");
        return false;
    }
    out = v;
    return true;
}

bool ReadDouble(double& out, double limit, const Json& j, ReadContext& ctx) {
    if (!j.is_number()) {
        ctx.Error(std::string("expected a number, found ") + KindName(j));
        return false;
    }
    double d = j.get<double>();
    // Checked before the range, so a number beyond the limit is refused even where the range could
    // have clamped it.
    if (!std::isfinite(d) || std::fabs(d) > limit) {
        ctx.Error("number out of range: " + NumberText(d) + " (magnitude at most " + NumberText(limit) + ")");
        return false;
    }
    if (!ApplyRange(d, ctx)) return false;
    out = d;
    return true;
}

bool ReadString(std::string& out, const Json& j, ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.Error(std::string("expected a string, found ") + KindName(j));
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool ReadFloats(float* out, int n, const Json& j, ReadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error("expected a list of " + std::to_string(n) + " numbers");
        return false;
    }
    // n must not exceed 16. Collecting the numbers here first means that a bad last entry leaves
    // out unchanged instead of half written.
    float tmp[16];
    for (int i = 0; i < n; ++i) {
        double d;
        ReadScope scope(ctx, static_cast<std::size_t>(i));
        if (!ReadDouble(d, kMaxVectorComponent, j[static_cast<std::size_t>(i)], ctx)) return false;
        tmp[i] = static_cast<float>(d);
    }
    std::copy(tmp, tmp + n, out);
    return true;
}

bool ReadColor(Color& out, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return false;
        }
        // Starting from ones makes a colour without alpha opaque.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < s.size() / 2; ++i) {
            int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                ctx.Error("bad hex digit in colour");
                return false;
            }
            // "FF" gives 15 * 16 + 15 = 255 and so 1.0; "80" gives 128 and so about 0.502.
            c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        if (!ReadFloats(c, static_cast<int>(j.size()), j, ctx)) return false;
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    ctx.Error("expected a colour: [r, g, b(, a)] or \"#RRGGBB(AA)\"");
    return false;
}

bool ReadColor32(Color32& out, const Json& j, ReadContext& ctx) {
    Color c;
    // Lists are taken here before ReadColor sees them, because their numbers run to 255 and not to
    // 1: [255, 128, 0] becomes about (1, 0.502, 0, 1).
    if (j.is_array()) {
        float f[4] = {255, 255, 255, 255};
        // A list of any other length also goes to the four-number read, which reports it.
        if (!(j.size() == 3 ? ReadFloats(f, 3, j, ctx) : ReadFloats(f, 4, j, ctx))) return false;
        c = Color{f[0] / 255.0f, f[1] / 255.0f, f[2] / 255.0f, f[3] / 255.0f};
    } else if (!ReadColor(c, j, ctx)) {
        return false;
    }
    out = Color32::FromColor(c);
    return true;
}

bool ReadLayerMask(LayerMask& out, const Json& j, ReadContext& ctx) {
    if (j.is_number()) {
        long long v;
        if (!ReadInt(v, 0, 0xFFFFFFFFll, j, ctx)) return false;
        out = LayerMask(static_cast<std::uint32_t>(v));
        return true;
    }
    if (j.is_array()) {
        std::uint32_t m = 0;
        // An entry that is no string or no known layer is reported and left out, and the others
        // still count. The result replaces the old mask, so an empty list clears it.
        for (std::size_t i = 0; i < j.size(); ++i) {
            ReadScope scope(ctx, i);
            std::string name;
            if (!ReadString(name, j[i], ctx)) continue;
            int layer = ctx.GetLayers().NameToLayer(name);
            if (layer < 0) {
                ctx.Error("unknown layer \"" + name + "\"");
                continue;
            }
            // The shift needs a layer below 32.
            m |= 1u << layer;
        }
        out = LayerMask(m);
        return true;
    }
    ctx.Error("expected a layer mask: a number or a list of layer names");
    return false;
}

bool ReadEnum(int& out, const std::string_view* names, int count, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The position in names is the enum's value, so names must follow the enum's order from 0.
        // The match is case-sensitive.
        for (int i = 0; i < count; ++i) {
            if (names[i] == s) {
                out = i;
                return true;
            }
        }
        ctx.Error("unknown value \"" + s + "\"");
        return false;
    }
    long long v;
    if (!ReadInt(v, 0, count - 1, j, ctx)) return false;
    out = static_cast<int>(v);
    return true;
}

bool IsNull(const Json& j) { return j.is_null(); }

bool ReadListSize(std::size_t& size, std::size_t maxEntries, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) {
        ctx.Error(std::string("expected a list, found ") + KindName(j));
        return false;
    }
    // Refused before the caller reserves memory for the entries.
    if (j.size() > maxEntries) {
        ctx.Error("list too long: " + std::to_string(j.size()) + " entries (at most " + std::to_string(maxEntries) +
                  ")");
        return false;
    }
    size = j.size();
    return true;
}

const Json& ListEntry(const Json& list, std::size_t index) { return list[index]; }

bool ExpectObject(const Json& j, ReadContext& ctx) {
    if (j.is_object()) return true;
    ctx.Error(std::string("expected an object, found ") + KindName(j));
    return false;
}

// ---- Writers ----

void WriteNull(Json& out) { out = nullptr; }
void WriteBool(Json& out, bool v) { out = v; }
void WriteInt(Json& out, long long v) { out = v; }
void WriteUnsigned(Json& out, unsigned long long v) { out = v; }
void WriteDouble(Json& out, double v) { out = v; }
void WriteString(Json& out, std::string_view v) { out = std::string(v); }
void WriteFloats(Json& out, const float* v, int n) {
    out = Json::array();
    for (int i = 0; i < n; ++i) out.push_back(v[i]);
}
void WriteEmptyList(Json& out) { out = Json::array(); }
// The returned reference holds only until the next append, which may move the entries. Fill an
// entry before adding another.
Json& AppendEntry(Json& out) {
    if (!out.is_array()) out = Json::array();
    out.push_back(nullptr);
    return out.back();
}

void FieldTraits<std::vector<bool>>::Read(std::vector<bool>& v, const Json& j, ReadContext& ctx) {
    std::size_t size = 0;
    if (!ReadListSize(size, kMaxListEntries, j, ctx)) return;
    std::vector<bool> out(size, false);
    for (std::size_t i = 0; i < size; ++i) {
        ReadScope scope(ctx, i);
        // A std::vector<bool> cannot lend a bool&, so each entry passes through b, which starts
        // with the old value; v must therefore stay intact until the loop ends. With v {true,
        // true}, the list ["x", false, true] gives true, false, true.
        bool b = i < v.size() ? static_cast<bool>(v[i]) : false;
        ReadBool(b, j[i], ctx);
        out[i] = b;
    }
    v = std::move(out);
}

void FieldTraits<std::vector<bool>>::Write(const std::vector<bool>& v, Json& out) {
    out = Json::array();
    for (bool b : v) out.push_back(b);
}

std::string detail::ReadableTypeName(const char* mangled) {
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable != nullptr ? readable : mangled;
    // The demangler allocates its result with malloc, so it is freed here once name holds a copy.
    // On failure the mangled name is used, and freeing null does nothing.
    std::free(readable);
    return name;
}

// ---- TypeInfo ----

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // Where two fields share a name, the one described first is found.
    for (const auto& f : fields)
        if (f->Name() == fieldName) return f.get();
    return nullptr;
}

void TypeInfo::ReadFields(void* owner, const Json& j, ReadContext& ctx,
                          std::initializer_list<std::string_view> skip) const {
    if (!j.is_object()) {
        ctx.Error("expected an object for " + name);
        return;
    }
    // Walks the file's members and not the type's fields, so a field that the file leaves out
    // keeps its value, and a misspelt name is reported. Owner must point to the described type
    // itself, because the fields cast it back from void*.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        ReadScope scope(ctx, key);
        const FieldInfo* f = FindField(key);
        if (f == nullptr) {
            ctx.Error("unknown field \"" + key + "\" of " + name);
            continue;
        }
        // Set even when the field has no range: the null keeps the range of an enclosing record or
        // list field from reaching this one.
        RangeScope range(ctx, f->Range());
        f->Read(owner, it.value(), ctx);
    }
    // Runs after the member scopes have closed, so a fault carries the entry's place. The checks
    // also run when some fields did not read, and then see the values those fields kept.
    for (const auto& check : checks) check(owner, ctx);
}

void TypeInfo::WriteFields(const void* owner, Json& out) const {
    out = Json::object();
    // Indexing by name creates the member as null, and the field then fills it in place.
    for (const auto& f : fields) f->Write(owner, out[f->Name()]);
}

Json TypeInfo::WriteFields(const void* owner) const {
    Json j;
    WriteFields(owner, j);
    return j;
}

void TypeInfo::CopyFields(const void* src, void* dst, CopyContext& ctx) const {
    // Handles are redirected through ctx.remap, so it must already list the copied objects; a
    // handle to an object not in it keeps pointing to the original.
    for (const auto& f : fields) f->Copy(src, dst, ctx);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = Registry();
    // A component type is found only once TypeOf has run for it, since building its description is
    // what registers it.
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

void TypeRegistry::Register(const TypeInfo& type) {
    auto& r = Registry();
    // On a name clash the first type stays and the second cannot be found by name. Registering the
    // same description again is silent. Only the pointer is stored, so the description must
    // outlive the registry's use.
    auto [it, inserted] = r.emplace(type.name, &type);
    if (!inserted && it->second != &type) Log::Error("Types", "two component types named [" + type.name + "]");
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    // The map is sorted, so the types come out in name order and not in the order they were
    // registered.
    for (auto& [name, t] : Registry()) out.push_back(t);
    return out;
}

void WarnSingleInstance(const TypeInfo& type) {
    Log::Warning("SceneObject", "an object holds one [" + type.name + "]; returned the existing one");
}

}  // namespace platform
