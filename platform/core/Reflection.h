#pragma once
// Field descriptions of components and records.
//
// One description per type drives copying (instantiate), loading from content files and debug inspection:
//
//   struct ReloadSettings {
//       float reloadTime = 2.0f;  ///< [Limit: 0 to 10]
//       int clipSize = 30;        ///< [Limit: 1 to 1000]
//       static void Describe(auto& f) { f.Field("reloadTime", &ReloadSettings::reloadTime).Range(0, 10)
//                                         .Field("clipSize", &ReloadSettings::clipSize).Range(1, 1000); }
//   };
//
// Components also declare PLATFORM_COMPONENT(Name) in their body; Describe may add animation-event methods,
// a start priority, single-instance and required components. A derived component calls its base's Describe
// first. Supported field types: bool, int, unsigned, float, double, std::string, Vec2/3/4, Quat (Euler
// degrees in files), Color, Color32, LayerMask, enums (by name with EnumNames, or by number), described
// records, Handle<SceneObject> (a reference inside the file or a template asset), Handle<component type>,
// shared assets (std::shared_ptr<const A> with A::LoadAsset), and std::vector of any of these.
// A range after a field (Range, AtLeast, Above) bounds its numbers: the loader clamps or refuses a number
// outside it with one fault, in one place for every format that reads through these traits.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace platform {

/// A parsed JSON value. Only its name is known here: files that build or inspect documents themselves
/// include "platform/core/Json.h"; field traits go through the readers and writers below.
using Json = nlohmann::json;
class SceneObject;
class Component;
class Layers;

/// A 32-bit layer mask. In files: a number, or a list of layer names.
struct LayerMask {
    std::uint32_t value = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t v) : value(v) {}
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

/// Names of an enumeration's values, in order from 0. Specialise with PLATFORM_ENUM_NAMES.
template <class E>
struct EnumNames;

#define PLATFORM_ENUM_NAMES(E, ...)                                \
    template <>                                                    \
    struct platform::EnumNames<E> {                                \
        static constexpr std::string_view names[] = {__VA_ARGS__}; \
    };

/// The accepted values of a designer number (given in Describe after the field, see Fields::Range). A
/// number outside a closed bound is clamped to it; one at or beyond an open bound keeps the field's value.
/// Either way the fault is logged once.
struct NumberRange {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool loOpen = false;  ///< lo itself is refused ("above 0")
    /// "0 to 100", "above 0", "at least 1", "at most 5".
    std::string Text() const;
};

/// Where a value is being read from, and how references and assets resolve.
class ReadContext {
public:
    /// Faults with the same text logged in full per file; further ones are counted and summed up at the end.
    static constexpr int kSameFaultsShown = 3;

    ReadContext(std::string file, Assets* assets) : file_(std::move(file)), assets_(assets) {}
    /// Logs the count of the repeats that were not shown.
    virtual ~ReadContext();
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    /// Logs one content fault at the current place: "(Content) file:/path/in/file: what". A fault whose text
    /// was already logged kSameFaultsShown times in this file is only counted.
    void Error(std::string_view what) const;
    int Errors() const { return errors_; }
    const std::string& File() const { return file_; }
    /// The current place as a JSON pointer ("/objects/2/components/0/speed").
    std::string Place() const;
    void Push(std::string token) { path_.push_back(std::move(token)); }
    void Push(std::size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() { path_.pop_back(); }
    Assets* GetAssets() const { return assets_; }
    /// The layer names that layer fields are read against: the world's, or the built-in table outside one.
    virtual const Layers& GetLayers() const;

    /// The range of the field being read (null outside a ranged field); numbers read through ReadInt,
    /// ReadDouble and ReadFloats obey it.
    const NumberRange* Range() const { return range_; }
    void SetRange(const NumberRange* range) { range_ = range; }

    /// Resolves a reference to an object ({"ref": id} or {"asset": template}); null when it does not
    /// resolve (already reported).
    virtual SceneObject* ResolveObject(const Json& value);
    /// Resolves a reference to a component of the given type ({"ref": id, "index": n}).
    Component* ResolveComponent(const Json& value, const TypeInfo& type);

private:
    std::string file_;
    Assets* assets_;
    std::vector<std::string> path_;
    const NumberRange* range_ = nullptr;
    mutable int errors_ = 0;
    struct Repeats {
        int count = 0;
        std::string lastPlace;
    };
    mutable std::unordered_map<std::string, Repeats> repeats_;
};

/// RAII for ReadContext::Push / Pop.
class ReadScope {
public:
    template <class K>
    ReadScope(ReadContext& ctx, K key) : ctx_(ctx) {
        ctx_.Push(key);
    }
    ~ReadScope() { ctx_.Pop(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    ReadContext& ctx_;
};

/// RAII for ReadContext::SetRange: the range in force while a value is read.
class RangeScope {
public:
    RangeScope(ReadContext& ctx, const NumberRange* range) : ctx_(ctx), saved_(ctx.Range()) { ctx_.SetRange(range); }
    ~RangeScope() { ctx_.SetRange(saved_); }
    RangeScope(const RangeScope&) = delete;
    RangeScope& operator=(const RangeScope&) = delete;

private:
    ReadContext& ctx_;
    const NumberRange* saved_;
};

/// Object mapping used while copying a tree: references to objects inside the copied tree go to the copy.
struct CopyContext {
    std::unordered_map<const Object*, Object*> remap;
    Object* Map(Object* o) const {
        if (o == nullptr) return nullptr;
        auto it = remap.find(o);
        return it == remap.end() ? o : it->second;
    }
};

/// Writes a reference as {"ref": instance id, "name": ...} for inspection.
void DescribeReference(const Object* o, Json& out);
Json DescribeReference(const Object* o);

/// Field traits: static void Read(T&, const Json&, ReadContext&), static void Write(const T&, Json& out) and
/// static void Copy(const T& src, T& dst, CopyContext&). Read reports every fault through the context and
/// leaves the value as it was where the file's value is not usable. (A Write that returns the Json instead
/// is accepted too; it needs the whole JSON library where the type is described.)
template <class T, class Enable = void>
struct FieldTraits;

// ---- Readers: one fault per unusable value, reported at the context's place ----

bool ReadBool(bool& out, const Json& j, ReadContext& ctx);
/// A whole number in [lo, hi]; the context's range clamps it further.
bool ReadInt(long long& out, long long lo, long long hi, const Json& j, ReadContext& ctx);
/// A finite number of magnitude at most limit; the context's range clamps it further.
bool ReadDouble(double& out, double limit, const Json& j, ReadContext& ctx);
bool ReadString(std::string& out, const Json& j, ReadContext& ctx);
/// n numbers from an array of exactly n entries, each of magnitude at most kMaxVectorComponent.
bool ReadFloats(float* out, int n, const Json& j, ReadContext& ctx);
bool ReadColor(Color& out, const Json& j, ReadContext& ctx);
/// [r, g, b(, a)] in 0-255, or a colour as ReadColor takes it.
bool ReadColor32(Color32& out, const Json& j, ReadContext& ctx);
bool ReadLayerMask(LayerMask& out, const Json& j, ReadContext& ctx);
/// An enum value by name (names given) or by number in [0, count).
bool ReadEnum(int& out, const std::string_view* names, int count, const Json& j, ReadContext& ctx);
bool IsNull(const Json& j);
/// The size of a list of at most maxEntries entries; anything else is a fault.
bool ReadListSize(std::size_t& size, std::size_t maxEntries, const Json& j, ReadContext& ctx);
const Json& ListEntry(const Json& list, std::size_t index);
/// True for an object; otherwise logs "expected an object".
bool ExpectObject(const Json& j, ReadContext& ctx);

/// Largest magnitude of a vector component (positions, sizes, offsets, angles) in a content file: the game's
/// one coordinate limit.
inline constexpr double kMaxVectorComponent = kCoordinateLimit;
/// Longest list a field reads.
inline constexpr std::size_t kMaxListEntries = 1u << 20;

// ---- Writers, for inspection and the state hash ----

void WriteNull(Json& out);
void WriteBool(Json& out, bool v);
void WriteInt(Json& out, long long v);
void WriteUnsigned(Json& out, unsigned long long v);
void WriteDouble(Json& out, double v);
void WriteString(Json& out, std::string_view v);
void WriteFloats(Json& out, const float* v, int n);
/// Makes out an empty list.
void WriteEmptyList(Json& out);
/// Appends a null entry to the list out and returns it.
Json& AppendEntry(Json& out);

template <class V>
void WriteValue(const V& v, Json& out) {
    if constexpr (requires { FieldTraits<V>::Write(v, out); })
        FieldTraits<V>::Write(v, out);
    else
        out = FieldTraits<V>::Write(v);
}

template <>
struct FieldTraits<bool> {
    static void Read(bool& v, const Json& j, ReadContext& ctx) { ReadBool(v, j, ctx); }
    static void Write(const bool& v, Json& out) { WriteBool(out, v); }
    static void Copy(const bool& s, bool& d, CopyContext&) { d = s; }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct FieldTraits<I> {
    static constexpr long long kLo = static_cast<long long>(std::numeric_limits<I>::min());
    static constexpr long long kHi = static_cast<unsigned long long>(std::numeric_limits<I>::max()) >
                                             static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                                         ? std::numeric_limits<long long>::max()
                                         : static_cast<long long>(std::numeric_limits<I>::max());
    static void Read(I& v, const Json& j, ReadContext& ctx) {
        long long x;
        if (ReadInt(x, kLo, kHi, j, ctx)) v = static_cast<I>(x);
    }
    static void Write(const I& v, Json& out) {
        if constexpr (std::is_signed_v<I>)
            WriteInt(out, static_cast<long long>(v));
        else
            WriteUnsigned(out, static_cast<unsigned long long>(v));
    }
    static void Copy(const I& s, I& d, CopyContext&) { d = s; }
};

template <class F>
requires std::is_floating_point_v<F>
struct FieldTraits<F> {
    static void Read(F& v, const Json& j, ReadContext& ctx) {
        double x;
        if (ReadDouble(x, static_cast<double>(std::numeric_limits<F>::max()), j, ctx)) v = static_cast<F>(x);
    }
    static void Write(const F& v, Json& out) { WriteDouble(out, static_cast<double>(v)); }
    static void Copy(const F& s, F& d, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static void Read(std::string& v, const Json& j, ReadContext& ctx) { ReadString(v, j, ctx); }
    static void Write(const std::string& v, Json& out) { WriteString(out, v); }
    static void Copy(const std::string& s, std::string& d, CopyContext&) { d = s; }
};

template <int N, class V>
struct VectorFieldTraits {
    static void Read(V& v, const Json& j, ReadContext& ctx) {
        float f[N];
        if (ReadFloats(f, N, j, ctx))
            for (int i = 0; i < N; ++i) v[i] = f[i];
    }
    static void Write(const V& v, Json& out) {
        float f[N];
        for (int i = 0; i < N; ++i) f[i] = v[i];
        WriteFloats(out, f, N);
    }
    static void Copy(const V& s, V& d, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<Vec2> : VectorFieldTraits<2, Vec2> {};
template <>
struct FieldTraits<Vec3> : VectorFieldTraits<3, Vec3> {};
template <>
struct FieldTraits<Vec4> : VectorFieldTraits<4, Vec4> {};

template <>
struct FieldTraits<Quat> {
    static void Read(Quat& v, const Json& j, ReadContext& ctx) {
        float f[3];
        if (ReadFloats(f, 3, j, ctx)) v = Euler(f[0], f[1], f[2]);
    }
    static void Write(const Quat& v, Json& out) {
        Vec3 e = ToEuler(v);
        const float f[3] = {e.x, e.y, e.z};
        WriteFloats(out, f, 3);
    }
    static void Copy(const Quat& s, Quat& d, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Color> {
    static void Read(Color& v, const Json& j, ReadContext& ctx) { ReadColor(v, j, ctx); }
    static void Write(const Color& v, Json& out) {
        const float f[4] = {v.r, v.g, v.b, v.a};
        WriteFloats(out, f, 4);
    }
    static void Copy(const Color& s, Color& d, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Color32> {
    static void Read(Color32& v, const Json& j, ReadContext& ctx) { ReadColor32(v, j, ctx); }
    static void Write(const Color32& v, Json& out) {
        WriteEmptyList(out);
        for (unsigned c : {v.r, v.g, v.b, v.a}) WriteUnsigned(AppendEntry(out), c);
    }
    static void Copy(const Color32& s, Color32& d, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<LayerMask> {
    static void Read(LayerMask& v, const Json& j, ReadContext& ctx) { ReadLayerMask(v, j, ctx); }
    static void Write(const LayerMask& v, Json& out) { WriteUnsigned(out, v.value); }
    static void Copy(const LayerMask& s, LayerMask& d, CopyContext&) { d = s; }
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::names;
};

template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static void Read(E& v, const Json& j, ReadContext& ctx) {
        int x;
        if constexpr (NamedEnum<E>) {
            constexpr int count = static_cast<int>(std::size(EnumNames<E>::names));
            if (ReadEnum(x, EnumNames<E>::names, count, j, ctx)) v = static_cast<E>(x);
        } else {
            long long y;
            if (ReadInt(y, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), j, ctx))
                v = static_cast<E>(y);
        }
    }
    static void Write(const E& v, Json& out) {
        if constexpr (NamedEnum<E>) {
            auto i = static_cast<std::size_t>(v);
            if (i < std::size(EnumNames<E>::names)) {
                WriteString(out, EnumNames<E>::names[i]);
                return;
            }
        }
        WriteInt(out, static_cast<long long>(v));
    }
    static void Copy(const E& s, E& d, CopyContext&) { d = s; }
};

/// Lists of switches (std::vector<bool> packs its bits). An entry that does not read keeps the value it
/// had at that index, false beyond the old length.
template <>
struct FieldTraits<std::vector<bool>> {
    static void Read(std::vector<bool>& v, const Json& j, ReadContext& ctx);
    static void Write(const std::vector<bool>& v, Json& out);
    static void Copy(const std::vector<bool>& s, std::vector<bool>& d, CopyContext&) { d = s; }
};

// ---- Type descriptions ----

class FieldInfo {
public:
    explicit FieldInfo(std::string name) : name_(std::move(name)) {}
    virtual ~FieldInfo() = default;
    const std::string& Name() const { return name_; }
    virtual void Read(void* owner, const Json& j, ReadContext& ctx) const = 0;
    virtual void Write(const void* owner, Json& out) const = 0;
    virtual void Copy(const void* src, void* dst, CopyContext& ctx) const = 0;
    /// The accepted range of the field's numbers; null when only the type limits them.
    const NumberRange* Range() const { return hasRange_ ? &range_ : nullptr; }
    void SetRange(const NumberRange& range) {
        range_ = range;
        hasRange_ = true;
    }

private:
    std::string name_;
    NumberRange range_;
    bool hasRange_ = false;
};

enum CallbackBits : std::uint32_t {
    kCallbackUpdate = 1u << 0,
    kCallbackLateUpdate = 1u << 1,
    kCallbackPhysicsUpdate = 1u << 2,
    kCallbackRootMotion = 1u << 3,
    kCallbackIK = 1u << 4,
    kCallbackTriggerEnter = 1u << 5,
    kCallbackCollision = 1u << 6,
    kCallbackTriggerStay = 1u << 7,
    kCallbackTriggerExit = 1u << 8,
    kCallbackTrigger = kCallbackTriggerEnter | kCallbackTriggerStay | kCallbackTriggerExit,
};

/// The arguments an animation event (or a UI call) carries. A method receives the one of its parameter's type.
struct MethodArguments {
    float floatValue = 0.0f;
    int intValue = 0;
    std::string_view stringValue;
    SceneObject* objectValue = nullptr;  ///< a template asset, or null

    template <class A>
    decltype(auto) As() const {
        if constexpr (std::is_same_v<A, float>) {
            return floatValue;
        } else if constexpr (std::is_same_v<A, int>) {
            return intValue;
        } else if constexpr (std::is_same_v<A, std::string_view>) {
            return stringValue;
        } else if constexpr (std::is_same_v<A, std::string>) {
            return std::string(stringValue);
        } else if constexpr (std::is_same_v<A, SceneObject*>) {
            return objectValue;
        } else if constexpr (std::is_same_v<A, MethodArguments>) {
            return (*this);
        } else {
            static_assert(sizeof(A) == 0, "event methods take float, int, a string, SceneObject* or MethodArguments");
        }
    }
};

struct TypeInfo {
    std::string name;
    /// Makes a default-constructed instance; null for abstract types and records.
    std::function<Component*()> create;
    /// True when the object is of this type (or derived from it).
    std::function<bool(const Object*)> isInstance;
    std::vector<std::unique_ptr<FieldInfo>> fields;
    /// Animation-event (and UI call) methods by name; each takes the argument its signature asks for.
    std::vector<std::pair<std::string, std::function<void(Component&, const MethodArguments&)>>> methods;
    std::vector<const TypeInfo*> required;
    /// Limits between fields (a far plane beyond the near one), run after the fields were read from content: each
    /// reports a broken limit as a fault at the entry and mends the field it names.
    std::vector<std::function<void(void*, ReadContext&)>> checks;
    std::uint32_t callbacks = 0;
    int startPriority = 0;
    bool singleInstance = false;
    bool isRecord = false;

    const FieldInfo* FindField(std::string_view fieldName) const;
    /// Reads every member of a JSON object into the fields of owner; unknown members are faults.
    /// skip lists members that the caller handles itself ("type", "enabled").
    void ReadFields(void* owner, const Json& j, ReadContext& ctx,
                    std::initializer_list<std::string_view> skip = {}) const;
    Json WriteFields(const void* owner) const;
    void WriteFields(const void* owner, Json& out) const;
    void CopyFields(const void* src, void* dst, CopyContext& ctx) const;
};

/// Registered component types by name.
class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static void Register(const TypeInfo& type);
    static std::vector<const TypeInfo*> All();
};

void WarnSingleInstance(const TypeInfo& type);

template <class T>
class Fields {
public:
    explicit Fields(TypeInfo& info) : info_(info) {}

    template <class C, class V>
    requires(std::is_base_of_v<C, T> && !std::is_function_v<V>) Fields& Field(std::string_view name, V C::*member) {
        info_.fields.push_back(std::make_unique<Impl<V>>(std::string(name), static_cast<V T::*>(member)));
        return *this;
    }
    /// The field added last accepts numbers from lo to hi (each number of a vector or list): a number
    /// outside is clamped, with one fault.
    Fields& Range(double lo, double hi) { return Limit(NumberRange{lo, hi, false}); }
    /// ... numbers from lo up.
    Fields& AtLeast(double lo) { return Limit(NumberRange{lo, std::numeric_limits<double>::infinity(), false}); }
    /// ... numbers above lo only: lo or less keeps the field's value, with one fault.
    Fields& Above(double lo) { return Limit(NumberRange{lo, std::numeric_limits<double>::infinity(), true}); }
    /// ... numbers above lo up to hi (clamped at hi).
    Fields& Above(double lo, double hi) { return Limit(NumberRange{lo, hi, true}); }
    /// A method that events call by name; the event's argument of the method's parameter type is passed
    /// (float, int, string, object), or none.
    template <class C, class A>
    requires std::is_base_of_v<C, T> Fields& Method(std::string_view name, void (C::*method)(A)) {
        info_.methods.emplace_back(std::string(name), [method](Component& c, const MethodArguments& a) {
            (static_cast<T&>(c).*method)(a.template As<std::remove_cvref_t<A>>());
        });
        return *this;
    }
    template <class C>
    requires std::is_base_of_v<C, T> Fields& Method(std::string_view name, void (C::*method)()) {
        info_.methods.emplace_back(std::string(name),
                                   [method](Component& c, const MethodArguments&) { (static_cast<T&>(c).*method)(); });
        return *this;
    }
    /// A limit between fields, checked once the content's fields are read: check(owner, ctx) reports a broken one
    /// with ctx.Error and mends it, so the rest of the entry keeps what the file says.
    template <class F>
    requires std::is_invocable_v<F, T&, ReadContext&> Fields& Check(F check) {
        info_.checks.emplace_back([check](void* owner, ReadContext& ctx) { check(*static_cast<T*>(owner), ctx); });
        return *this;
    }
    /// Lower priorities start first (zones before soldiers).
    Fields& StartPriority(int priority) {
        info_.startPriority = priority;
        return *this;
    }
    Fields& SingleInstance() {
        info_.singleInstance = true;
        return *this;
    }
    /// Adding this component also adds an R when the object has none.
    template <class R>
    Fields& Requires() {
        info_.required.push_back(&TypeOf<R>());
        return *this;
    }

private:
    Fields& Limit(const NumberRange& range) {
        if (!info_.fields.empty()) info_.fields.back()->SetRange(range);
        return *this;
    }

    template <class V>
    class Impl final : public FieldInfo {
    public:
        Impl(std::string name, V T::*member) : FieldInfo(std::move(name)), member_(member) {}
        void Read(void* owner, const Json& j, ReadContext& ctx) const override {
            FieldTraits<V>::Read(static_cast<T*>(owner)->*member_, j, ctx);
        }
        void Write(const void* owner, Json& out) const override {
            WriteValue(static_cast<const T*>(owner)->*member_, out);
        }
        void Copy(const void* src, void* dst, CopyContext& ctx) const override {
            FieldTraits<V>::Copy(static_cast<const T*>(src)->*member_, static_cast<T*>(dst)->*member_, ctx);
        }

    private:
        V T::*member_;
    };

    TypeInfo& info_;
};

template <class T>
concept Described = requires(Fields<T>& f) {
    T::Describe(f);
};

namespace detail {

template <class T>
std::uint32_t CallbackMask() {
    std::uint32_t m = 0;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) m |= kCallbackUpdate;
        if (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) m |= kCallbackLateUpdate;
        if (!std::is_same_v<decltype(&T::OnPhysicsUpdate), void (Component::*)()>) m |= kCallbackPhysicsUpdate;
        if (!std::is_same_v<decltype(&T::OnRootMotion), void (Component::*)()>) m |= kCallbackRootMotion;
        if (!std::is_same_v<decltype(&T::OnIK), void (Component::*)(int)>) m |= kCallbackIK;
        if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) m |= kCallbackTriggerEnter;
        if (!std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>) m |= kCallbackTriggerStay;
        if (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>) m |= kCallbackTriggerExit;
        if (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
            m |= kCallbackCollision;
    }
    return m;
}

/// The C++ name of a type as the compiler spells it (CharacterHelper::Kit), from its typeid name.
std::string ReadableTypeName(const char* mangled);

template <class T>
const TypeInfo& BuildTypeInfo() {
    auto* info = new TypeInfo();  // lives for the program, like the type itself
    if constexpr (requires { T::kTypeName; }) {
        info->name = std::string(T::kTypeName);
    } else {
        info->name = ReadableTypeName(typeid(T).name());
    }
    info->isRecord = !std::is_base_of_v<Component, T>;
    if constexpr (std::is_base_of_v<Component, T>) {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info->create = [] { return static_cast<Component*>(new T()); };
        }
        info->isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    }
    info->callbacks = CallbackMask<T>();
    if constexpr (Described<T>) {
        Fields<T> builder(*info);
        T::Describe(builder);
    }
    if constexpr (std::is_base_of_v<Component, T>) TypeRegistry::Register(*info);
    return *info;
}

}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo& info = detail::BuildTypeInfo<T>();
    return info;
}

// ---- Records, handles, assets, lists ----

template <class R>
requires(Described<R> && !std::is_base_of_v<Component, R>) struct FieldTraits<R> {
    static void Read(R& v, const Json& j, ReadContext& ctx) {
        if (ExpectObject(j, ctx)) TypeOf<R>().ReadFields(&v, j, ctx);
    }
    static void Write(const R& v, Json& out) { TypeOf<R>().WriteFields(&v, out); }
    static void Copy(const R& s, R& d, CopyContext& ctx) {
        d = s;
        TypeOf<R>().CopyFields(&s, &d, ctx);
    }
};

template <class U>
struct FieldTraits<Handle<U>> {
    static void Read(Handle<U>& v, const Json& j, ReadContext& ctx) {
        if (IsNull(j)) {
            v.Reset();
            return;
        }
        if constexpr (std::is_same_v<U, SceneObject>) {
            v = Handle<U>(ctx.ResolveObject(j));
        } else {
            static_assert(std::is_base_of_v<Component, U>, "handles in fields name objects or components");
            v = Handle<U>(static_cast<U*>(ctx.ResolveComponent(j, TypeOf<U>())));
        }
    }
    static void Write(const Handle<U>& v, Json& out) { DescribeReference(v.Get(), out); }
    static void Copy(const Handle<U>& s, Handle<U>& d, CopyContext& ctx) {
        d = Handle<U>(static_cast<U*>(ctx.Map(s.Get())));
    }
};

template <class A>
concept LoadableAsset = requires(Assets& assets, std::string_view name) {
    { A::LoadAsset(assets, name) } -> std::convertible_to<std::shared_ptr<const A>>;
};

/// A shared asset referenced by name; the name is kept for inspection and copying.
template <class A>
requires LoadableAsset<A>
struct FieldTraits<std::shared_ptr<const A>> {
    static void Read(std::shared_ptr<const A>& v, const Json& j, ReadContext& ctx) {
        if (IsNull(j)) {
            v.reset();
            return;
        }
        std::string name;
        if (!ReadString(name, j, ctx)) return;
        if (ctx.GetAssets() == nullptr) {
            ctx.Error("no content folder to load the asset from");
            return;
        }
        v = ctx.GetAssets()->Load<A>(name);
        if (!v) ctx.Error("asset not found: " + name);
    }
    static void Write(const std::shared_ptr<const A>& v, Json& out) {
        if (!v) {
            WriteNull(out);
            return;
        }
        if constexpr (requires(const A& a) { a.Name(); })
            WriteString(out, v->Name());
        else
            WriteString(out, "<asset>");
    }
    static void Copy(const std::shared_ptr<const A>& s, std::shared_ptr<const A>& d, CopyContext&) { d = s; }
};

template <class U>
struct FieldTraits<std::vector<U>> {
    /// At most kMaxListEntries entries, and at most 64 MiB of them.
    static constexpr std::size_t kMaxElements =
        kMaxListEntries < (std::size_t{64} << 20) / sizeof(U) ? kMaxListEntries : (std::size_t{64} << 20) / sizeof(U);
    static void Read(std::vector<U>& v, const Json& j, ReadContext& ctx) {
        std::size_t size = 0;
        if (!ReadListSize(size, kMaxElements, j, ctx)) return;
        v.clear();
        v.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
            ReadScope scope(ctx, i);
            U element{};
            FieldTraits<U>::Read(element, ListEntry(j, i), ctx);
            v.push_back(std::move(element));
        }
    }
    static void Write(const std::vector<U>& v, Json& out) {
        WriteEmptyList(out);
        for (const U& e : v) WriteValue(e, AppendEntry(out));
    }
    static void Copy(const std::vector<U>& s, std::vector<U>& d, CopyContext& ctx) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<U>::Copy(s[i], d[i], ctx);
    }
};

}  // namespace platform
