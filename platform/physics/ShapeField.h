#pragma once
// A collider field that shapes it (a centre, size, radius, height, axis or the trigger flag). It reads as its
// value and is written only as a whole, and every write is counted: physics compares the colliders' fields
// with what it last applied only after a write, instead of at every query.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/core/Reflection.h"

namespace platform {

namespace detail {
inline std::atomic<std::uint64_t> shapeFieldWrites{0};
}  // namespace detail

/// How many shape fields have been written in this process (any world): a changed count means some collider's
/// fields may differ from what physics applied.
inline std::uint64_t ShapeFieldWrites() { return detail::shapeFieldWrites.load(std::memory_order_relaxed); }

template <class T>
class ShapeField {
    static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T> || std::is_same_v<T, Vec3>,
                  "compared bit for bit");

public:
    constexpr ShapeField() = default;
    // Implicit both ways: it stands for its value wherever one is read or written.
    constexpr ShapeField(const T& v) : value_(v) {}  // NOLINT(google-explicit-constructor)
    constexpr ShapeField(const ShapeField&) = default;
    ShapeField& operator=(const ShapeField& other) { return *this = other.value_; }
    /// Writing the value it holds (bit for bit) is no change.
    ShapeField& operator=(const T& v) {
        if (std::memcmp(&value_, &v, sizeof(T)) == 0) return *this;
        value_ = v;
        detail::shapeFieldWrites.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    template <class U>
    ShapeField& operator+=(const U& d) {
        return *this = static_cast<T>(value_ + d);
    }
    template <class U>
    ShapeField& operator-=(const U& d) {
        return *this = static_cast<T>(value_ - d);
    }
    template <class U>
    ShapeField& operator*=(const U& d) {
        return *this = static_cast<T>(value_ * d);
    }

    constexpr operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor)
    constexpr const T& Get() const { return value_; }
    /// Reads a part (centre->y); parts are written by writing the whole field.
    constexpr const T* operator->() const { return &value_; }

private:
    T value_{};
};

template <class T>
struct FieldTraits<ShapeField<T>> {
    static void Read(ShapeField<T>& v, const Json& j, ReadContext& ctx) {
        T value = v.Get();
        FieldTraits<T>::Read(value, j, ctx);
        v = value;
    }
    static void Write(const ShapeField<T>& v, Json& out) { WriteValue(v.Get(), out); }
    static void Copy(const ShapeField<T>& s, ShapeField<T>& d, CopyContext&) { d = s.Get(); }
};

}  // namespace platform
