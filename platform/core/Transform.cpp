/*
 * Derives world poses lazily from stored local ones. Setters write the local fields and call
 * MarkDirty, which flags the subtree; world getters call UpdateWorld, which refreshes the parent
 * chain first and then the cached matrix, rotation and scale. World-space setters convert their
 * argument into the parent's space and go through the local setters. Hierarchy edits keep the
 * parent pointer and the parent's child list in step.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// Builds translation * rotation * scale: scaling the columns of the rotation matrix applies the
// scale first. With s = (2, 1, 1), no rotation and p = (5, 0, 0), the point (1, 0, 0) lands at (7,
// 0, 0).
Mat4 Compose(const Vec3& p, const Quat& q, const Vec3& s) {
    Mat4 m = glm::mat4_cast(q);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}
}  // namespace

void Transform::MarkDirty() {
    ++stamp_;
    if (owner_->notifyMoves_) owner_->GetWorld().NoteMoved(*owner_);
    // Stamps and move notices go down the whole subtree, even below transforms that are dirty already.
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

// The early return relies on MarkDirty reaching every descendant: a clean transform has no changed
// ancestor. The cache fields are mutable, so const getters can refresh them.
void Transform::UpdateWorld() const {
    if (!dirty_) return;
    Mat4 local = Compose(localPosition_, localRotation_, localScale_);
    if (parent_ != nullptr) {
        parent_->UpdateWorld();
        world_ = parent_->world_ * local;
        // Kept apart from the matrix, where scale is mixed into the axes; normalising stops
        // rounding from building up along deep chains.
        worldRotation_ = NormalizeQuat(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

// Compare stamps for equality only: the unsigned counter wraps around.
std::uint32_t Transform::ChangeStamp() const { return stamp_; }

void Transform::SetLocalPosition(const Vec3& p) {
    // A NaN stored here would spread into the world matrix of every descendant.
    if (!IsFinite(p)) {
        Log::Error("Transform", "refused a non-finite position on [" + owner_->Name() + "]");
        return;
    }
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    if (!IsFinite(q)) {
        Log::Error("Transform", "refused a non-finite rotation on [" + owner_->Name() + "]");
        return;
    }
    localRotation_ = NormalizeQuat(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    if (!IsFinite(s)) {
        Log::Error("Transform", "refused a non-finite scale on [" + owner_->Name() + "]");
        return;
    }
    // Zero is accepted; InverseTransformPoint copes with it.
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPose(const Vec3& p, const Quat& q) {
    // Both values are checked before either is written, so a refused pose changes nothing, and the
    // pair costs a single MarkDirty.
    if (!IsFinite(p) || !IsFinite(q)) {
        Log::Error("Transform", "refused a non-finite pose on [" + owner_->Name() + "]");
        return;
    }
    localPosition_ = p;
    localRotation_ = NormalizeQuat(q);
    MarkDirty();
}

Vec3 Transform::Position() const {
    UpdateWorld();
    return Vec3(world_[3]);
}

Quat Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vec3 Transform::LossyScale() const {
    UpdateWorld();
    return worldScale_;
}

// The reference points at the cache, so a later change and read overwrite what it shows; copy the
// matrix to keep an old pose.
const Mat4& Transform::LocalToWorldMatrix() const {
    UpdateWorld();
    return world_;
}

// Needs a non-zero scale on every axis up the chain; otherwise the matrix has no inverse.
Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

void Transform::SetPosition(const Vec3& p) {
    if (parent_ == nullptr) {
        SetLocalPosition(p);
        return;
    }
    // Checked before the conversion, because InverseTransformPoint returns 0 on an axis of zero
    // scale and could hide a NaN there.
    if (!IsFinite(p)) {
        Log::Error("Transform", "refused a non-finite position on [" + owner_->Name() + "]");
        return;
    }
    // With an unrotated parent at (10, 0, 0) and scale 2, the world position (14, 0, 0) is stored
    // as (2, 0, 0).
    SetLocalPosition(parent_->InverseTransformPoint(p));
}

void Transform::SetRotation(const Quat& q) {
    if (parent_ == nullptr) {
        SetLocalRotation(q);
        return;
    }
    if (!IsFinite(q)) {
        Log::Error("Transform", "refused a non-finite rotation on [" + owner_->Name() + "]");
        return;
    }
    // World rotation is parent * local, so the local one is the parent's inverse times the world
    // one.
    SetLocalRotation(Inverse(parent_->Rotation()) * NormalizeQuat(q));
}

// Each half is checked on its own: a refused rotation still leaves the new position in place.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& localPoint) const {
    UpdateWorld();
    return Vec3(world_ * Vec4(localPoint, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& worldPoint) const {
    UpdateWorld();
    // Inverse of T * R * S applied to a point: S^-1 * R^-1 * (p - t), per level.
    Vec3 p = worldPoint;
    // The parent goes first, so p is already in the parent's space when this level undoes its own
    // pose.
    if (parent_ != nullptr) p = parent_->InverseTransformPoint(p);
    p = Inverse(localRotation_) * (p - localPosition_);
    // A zero scale flattens its axis and the original coordinate is lost; 0 keeps the result
    // finite.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::TransformDirection(const Vec3& localDirection) const { return Rotation() * localDirection; }

Vec3 Transform::InverseTransformDirection(const Vec3& worldDirection) const {
    return Inverse(Rotation()) * worldDirection;
}

Vec3 Transform::TransformVector(const Vec3& localVector) const {
    UpdateWorld();
    // A w of 0 leaves the translation column out.
    return Vec3(world_ * Vec4(localVector, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& worldVector) const {
    // Subtracting the image of the origin cancels the translation. At (10, 0, 0) with scale 2, the
    // vector (4, 0, 0) gives -3 - (-5) = 2 on x.
    return InverseTransformPoint(worldVector) - InverseTransformPoint(kVec3Zero);
}

// Self space turns delta but does not scale it: an object of scale 2 still moves one world unit
// for a delta of length 1.
void Transform::Translate(const Vec3& delta, Space space) {
    if (space == Space::Self)
        SetPosition(Position() + TransformDirection(delta));
    else
        SetPosition(Position() + delta);
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    Quat e = Euler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * e);
    else
        SetRotation(e * Rotation());
}

void Transform::Rotate(const Vec3& axis, float angleDegrees, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * AngleAxis(angleDegrees, axis));
    else
        SetRotation(AngleAxis(angleDegrees, axis) * Rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float angleDegrees) {
    Quat q = AngleAxis(angleDegrees, axis);
    Vec3 p = Position();
    SetPosition(point + q * (p - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 d = worldPoint - Position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (Length(d) < kNormaliseEpsilon) return;
    SetRotation(LookRotation(d, worldUp));
}

// Every refusal comes before the first change, so a refused call leaves both parents as they were.
void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    World& world = owner_->GetWorld();
    if (owner_->Doomed() || world.TearingDown()) {
        world.ReportMisuse("Transform", "refused to reparent [" + owner_->Name() + "]: " +
                                            (world.TearingDown() ? "the world is torn down" : "it is destroyed"));
        return;
    }
    if (parent != nullptr) {
        // A cycle would make UpdateWorld, MarkDirty and Root run without end.
        if (parent == this || parent->IsChildOf(*this)) {
            Log::Error("Transform", "refused to parent [" + owner_->Name() + "] under itself");
            return;
        }
        if (!world.AcceptParent(parent, "parent", owner_->Name())) return;
        if (parent->owner_->IsTemplate() != owner_->IsTemplate()) {
            Log::Error("Transform", "refused to parent [" + owner_->Name() + "] across templates and live objects");
            return;
        }
    }
    // Taken while the old parent is still linked, since the new chain can no longer yield this
    // pose.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();

    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);

    if (keepWorldPose) {
        if (parent_ == nullptr) {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        } else {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            localRotation_ = NormalizeQuat(Inverse(parent_->Rotation()) * worldRot);
            Vec3 ps = parent_->LossyScale();
            auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        }
    }
    // Needed even when the local pose is kept, because the world pose now follows another parent.
    MarkDirty();
    // The new parent may differ in activity. This comes last, so callbacks see the finished
    // hierarchy.
    owner_->GetWorld().ActivationChanged(*owner_);
}

Transform* Transform::Child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (parent_ == nullptr) return -1;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The size is taken after the removal, so the largest index means last: moving A to 5 in [A,
    // B, C] clamps to 2 and gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

const Transform& Transform::Root() const {
    const Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// Takes one name per round and the first living child that matches it. An empty path returns this
// transform, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : current->children_) {
            if (!c->owner_->IsDestroyed() && c->owner_->Name() == part) {
                next = c;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

}  // namespace platform
