#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
//
// Local values are stored; world values are cached and recomputed on demand after a change anywhere above.
// Rotations follow the conventions of platform/math/Math.h.

#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return *owner_; }

    // ---- Local pose (relative to the parent) ----
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    /// Local Euler angles in degrees, each in [0, 360).
    Vec3 LocalEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Euler(degrees)); }
    void SetLocalScale(const Vec3& s);
    void SetLocalPose(const Vec3& p, const Quat& q);

    // ---- World pose ----
    Vec3 Position() const;
    Quat Rotation() const;
    /// World Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const { return ToEuler(Rotation()); }
    /// World scale as the product of the scales up the hierarchy (ignores skew).
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 Forward() const { return Rotation() * kVec3Forward; }
    Vec3 Right() const { return Rotation() * kVec3Right; }
    Vec3 Up() const { return Rotation() * kVec3Up; }
    /// Turns the object so that its forward is f (world space).
    void SetForward(const Vec3& f) { SetRotation(LookRotation(f, kVec3Up)); }

    // ---- Conversions ----
    /// Local point -> world point (position, rotation and scale applied).
    Vec3 TransformPoint(const Vec3& localPoint) const;
    Vec3 InverseTransformPoint(const Vec3& worldPoint) const;
    /// Local direction -> world direction (rotation only).
    Vec3 TransformDirection(const Vec3& localDirection) const;
    Vec3 InverseTransformDirection(const Vec3& worldDirection) const;
    /// Local vector -> world vector (rotation and scale).
    Vec3 TransformVector(const Vec3& localVector) const;
    Vec3 InverseTransformVector(const Vec3& worldVector) const;
    const Mat4& LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;

    // ---- Motion ----
    void Translate(const Vec3& delta, Space space = Space::Self);
    /// Rotates by Euler angles (degrees), about the object's own axes or the world's.
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float angleDegrees, Space space = Space::Self);
    /// Rotates the object about a world axis through a world point; position and rotation both change.
    void RotateAround(const Vec3& point, const Vec3& axis, float angleDegrees);
    /// Turns the forward toward a world point, with up as close to worldUp as possible.
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = kVec3Up);

    // ---- Hierarchy ----
    Transform* Parent() const { return parent_; }
    /// Reparents; keepWorldPose keeps the world pose (the usual case), otherwise the local pose is kept.
    /// Refuses (with a log line) to parent under itself, a descendant, or another world.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    /// The child at index, or null when out of range.
    Transform* Child(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    /// Index among the parent's children (or among roots: -1).
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform& Root();
    const Transform& Root() const;
    bool IsChildOf(const Transform& ancestor) const;
    /// Direct child by name, or a path "a/b/c" of names below this one; null when missing.
    Transform* Find(std::string_view path) const;

    /// Bumped on every change of this transform's world pose; lets caches test for movement cheaply.
    std::uint32_t ChangeStamp() const;

private:
    friend class SceneObject;
    friend class World;
    friend class ContentLoader;

    void MarkDirty();
    void UpdateWorld() const;

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};

    mutable bool dirty_ = true;
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    mutable std::uint32_t stamp_ = 0;
};

}  // namespace platform
