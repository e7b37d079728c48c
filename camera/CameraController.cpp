// The camera rig: set-up, look input, the views' placement, occlusion and the travel between views.

#include "camera/CameraController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "ai/AIController.h"
#include "character/Controller.h"
#include "common/Helper.h"
#include "input/InputHelper.h"
#include "input/ProjectSettings.h"
#include "inventory/InventoryManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "ui/UIButtons.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;

// Steers the character's camera in first-person, third-person and top-down views and travels it
// between them. Each late update turns look input into yaw and pitch, finds a wanted place from
// those angles and the measured ground, then smooths a pivot towards it with the camera as its
// child at a local offset. In third person an occlusion probe runs first, and its pull-in becomes
// that offset. The flag setCameraType splits every view's update: true means the camera rides on
// the pivot, false means it is detached and still flying to the new view. InitializeParameters
// must have run before the frame update does anything.
template const platform::TypeInfo& platform::TypeOf<CameraController>();

// The returned type info is dropped on purpose; calling TypeOf is the whole effect.
void RegisterCameraTypes() { platform::TypeOf<CameraController>(); }

namespace {

constexpr std::string_view kSource = "CameraController";

constexpr int kCameraAxis = 1;  // the gamepad's look stick slot
// Compared with each stick axis on its own, so one axis past the threshold lets both through.
constexpr float kStickDeadZone = 0.1f;
constexpr float kFloorRay = 100.0f;           // the ground under the hips. [Units: m]
constexpr float kPivotHeight = 2.0f;          // the pivot's base above the ground. [Units: m]
constexpr float kBodyLookAtDistance = 5.0f;   // third person: the look-at point's distance. [Units: m]
constexpr float kTopDownDistance = 10.0f;     // free top-down: the pivot's distance. [Units: m]
constexpr float kFixedTopDownHeight = 10.0f;  // fixed top-down: the pivot above the ground. [Units: m]
constexpr float kArrival = 0.1f;              // the travel between views ends this close. [Units: m]

// Occlusion of the third-person view.
constexpr float kPullIn = 0.2f;          // the camera moves in this much per blocked frame. [Units: m]
// The pivot stands behind the character and looks at it, so a larger local distance puts the
// camera nearer to the character. Pulling in therefore raises the value up to this cap.
constexpr float kPullInLimit = 4.5f;     // ... up to this local distance
constexpr float kSlide = 0.1f;           // the side offset moves this much per frame
constexpr float kSlideLimit = 0.3f;      // ... and slides in no further than this
// A twentieth of the pull-in step: an obstacle that pushed the camera in by 1 m in 5 frames is
// undone over 100 clear frames, which keeps the view from pumping in and out beside a wall.
constexpr float kLetOut = 0.01f;         // the way back out, per clear frame
constexpr float kSettled = 0.2f;         // distance and offset this close to their values clear occlusion
constexpr float kSpotRadius = 0.5f;      // the sphere tested at the unobstructed spot. [Units: m]
// Begins 2 m left of the camera and is 5 m long, so it covers up to 3 m on the right.
constexpr float kBlockedSideRay = 5.0f;  // from 2 m left of the camera along its right. [Units: m]
constexpr float kClearSideRay = 6.0f;    // from 3 m either side, towards the other. [Units: m]
constexpr float kBodyLookAtTurn = 185.0f;
constexpr int kStartOcclusionSteps = 25;  // (kPullInLimit / kPullIn, and a margin)
constexpr float kCameraRadius = 0.15f;    // the ball the camera keeps clear of walls: its near plane's corners

// The bound is strict: a difference of exactly the given tolerance does not count as the same.
bool Same(float a, float b, float within) { return std::fabs(a - b) < within; }

// Gives null both when there is no inventory and when the inventory has no active weapon, so
// callers need one test only.
const WeaponController* WeaponInHand(const Controller& c) {
    const InventoryManager* inventory = c.inventoryManager.Get();
    return inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
}

}  // namespace

// ---- CharacterHelper placement and probe ----

namespace CharacterHelper {

// Orbits a point 2 m above the ground at the character's x and z: the offset straight back by the
// distance is turned by pitch and yaw. With both angles 0, the ground at 0, the character at (1,
// 0, 3) and a distance of 5, the result is (1, 2, -2).
Vec3 CalculatePosition(const Controller& controller, const Vec3& headPosition, float floorHeight, float mouseX,
                       float mouseY, float distance) {
    const Vec3 p = controller.GetTransform().Position();
    // In a jump the base follows the head, because the ground under the character no longer says
    // how high the character is.
    const Vec3 base{p.x, controller.isJump ? headPosition.y : floorHeight + kPivotHeight, p.z};
    return base + Euler(mouseY, mouseX, 0.0f) * Vec3{0.0f, 0.0f, -distance};
}

// The top-down orbit at a fixed 10 m. Only the type "camera" uses the ground and the angle; any
// other type gives a point at world height 0 turned by the yaw alone.
Vec3 CalculatePosition_2(const Controller& controller, std::string_view type, float floorHeight, float mouseX,
                         float topDownAngle) {
    const Vec3 p = controller.GetTransform().Position();
    const bool camera = type == "camera";
    const Vec3 base{p.x, camera ? floorHeight + kPivotHeight : 0.0f, p.z};
    // The pitch is 10 degrees less than the configured angle. An angle of 90 gives a pitch of 80,
    // which puts the result about 9.8 m above the base and 1.7 m behind it.
    return base + Euler(camera ? topDownAngle - 10.0f : 0.0f, mouseX, 0.0f) * Vec3{0.0f, 0.0f, -kTopDownDistance};
}

// Builds the probe from one point to the camera's near plane as it would be at another point: four
// lines to the corners and one to a spot slightly behind the centre. Testing the corners catches a
// wall that cuts into the edge of the picture while the centre line is still free.
void CameraPointLines(const Vec3& from, const Vec3& point, const platform::Camera& camera,
                      std::span<RayQuery, kCameraPointLines> lines) {
    const Helper::ClipPlanePoints corners = Helper::NearPoints(point, camera);
    const Vec3 targets[] = {corners.LowerLeft, corners.LowerRight, corners.UpperLeft, corners.UpperRight,
                            point - camera.GetTransform().Forward() * camera.nearClipPlane};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Vec3 d = targets[i] - from;
        // The length is that of the unnormalised direction, so each line stops at its target and
        // ignores walls beyond it.
        lines[i] = RayQuery{from, d, Length(d)};
    }
}

// Returns -1 when no line hit, since 0 is a possible hit distance. Misses beside hits at 2.4 and
// 1.9 give 1.9.
float NearestCameraPointHit(std::span<const RaycastHit, kCameraPointLines> hits) {
    float nearest = -1.0f;
    for (const RaycastHit& hit : hits)
        if (hit.Hit() && (nearest < 0.0f || hit.distance < nearest)) nearest = hit.distance;
    return nearest;
}

// The self-contained form of the probe, with its own batch. The per-frame occlusion test uses the
// two functions above directly, so that its lines can share a batch with others.
float CheckCameraPoints(const Vec3& from, const Vec3& point, const platform::Camera& camera, LayerMask mask) {
    PhysicsWorld& physics = camera.GetWorld().GetSystem<PhysicsWorld>();
    // The five lines in one batch; each hit is the one its own line test would give.
    std::array<RayQuery, kCameraPointLines> lines;
    std::array<RaycastHit, kCameraPointLines> hits;
    CameraPointLines(from, point, camera, lines);
    // With no hit in the whole batch there is nothing to search, and the result is the same -1
    // that the search would give.
    if (physics.RaycastBatch(lines, hits, mask, QueryTriggers::Ignore) == 0) return -1.0f;
    return NearestCameraPointHit(hits);
}

}  // namespace CharacterHelper

// ---- Helpers ----

::Controller* CameraController::Character() {
    // The type is written with a leading :: because the member Controller hides it inside this
    // class.
    if (::Controller* c = Controller.Get()) return c;
    // Reported once, and only for a rig that was never set up. A character that disappears after
    // set-up is an ordinary end and is not logged.
    if (!connected_ && !disconnectReported_) {
        Log::Error(kSource, "Disconnect between camera and controller");
        disconnectReported_ = true;
    }
    // Disabling the rig ends its frame updates, so the missing character is not looked up again
    // every frame.
    SetEnabled(false);
    // A character that has gone takes its pivot (and this rig under it) with it.
    if (connected_ && ownsPivot_)
        if (SceneObject* pivot = MainCamera.Get()) GetWorld().Destroy(pivot);
    return nullptr;
}

// True for a third-person character that is played with the top-down placement. Code that picks a
// placement must ask this as well as TypeOfCamera, which still says third person.
bool CameraController::ThirdPersonPlaysTopDown() const {
    const ::Controller* c = Controller.Get();
    return c != nullptr && c->TypeOfCamera == CameraType::ThirdPerson && c->emulateTDModeLikeTP;
}

// A missing or inactive character counts as paused, so input code can rely on this one test and
// then use the character.
bool CameraController::Paused() const {
    const ::Controller* c = Controller.Get();
    return cameraPause || c == nullptr || c->isPause || !c->ActiveCharacter;
}

// Falls back to the rig's own transform when no camera is set, so the result is never null, unlike
// that of Pivot().
Transform* CameraController::CameraTransform() const {
    const platform::Camera* camera = Camera.Get();
    return camera != nullptr ? &camera->GetTransform() : &GetTransform();
}

Transform* CameraController::Pivot() const {
    SceneObject* pivot = MainCamera.Get();
    return pivot != nullptr ? &pivot->GetTransform() : nullptr;
}

// An object assigned by the designer wins over the skeleton. The skeleton is asked only if it is
// human, and the result can be null, so every caller has its own fallback.
Transform* CameraController::Bone(const Handle<SceneObject>& designer, HumanBone bone) const {
    if (SceneObject* o = designer.Get()) return &o->GetTransform();
    const ::Controller* c = Controller.Get();
    if (const AnimationStateMachine* machine = c != nullptr ? c->anim.Get() : nullptr;
        machine != nullptr && machine->IsHuman())
        return machine->GetBone(bone);
    return nullptr;
}

Vec3 CameraController::HeadPosition() const {
    const ::Controller* c = Controller.Get();
    if (c == nullptr) return Vec3{0.0f};
    if (const Transform* head = Bone(c->BodyObjects.Head, HumanBone::Head)) return head->Position();
    // Without a head bone the head is estimated above the character's position. A height of zero
    // or less means it is not known, and 1.7 m is used.
    const float h = c->headHeight > 0.0f ? c->headHeight : 1.7f;
    return c->GetTransform().Position() + Vec3{0.0f, h, 0.0f};
}

// The ray must begin above the feet, or it could start in or under the ground. Without hips it
// begins one unit above the character's position.
Vec3 CameraController::FloorRayOrigin() const {
    const ::Controller* c = Controller.Get();
    if (c == nullptr) return Vec3{0.0f};
    const Transform* hips = Bone(c->BodyObjects.Hips, HumanBone::Hips);
    return hips != nullptr ? hips->Position() : c->GetTransform().Position() + kVec3Up;
}

float CameraController::FloorHeight() const {
    const ::Controller* c = Controller.Get();
    if (c == nullptr) return 0.0f;
    const Vec3 from = FloorRayOrigin();
    RaycastHit hit;
    World& world = GetWorld();
    if (world.GetSystem<PhysicsWorld>().Raycast(from, kVec3Down, hit, kFloorRay, layerMask_, QueryTriggers::Ignore))
        return hit.point.y;
    // With no ground within 100 m the character's own height stands in for it.
    // TPCheckIfCameraOccluded uses the same fallback for its batched floor line, and the two must
    // stay alike.
    return c->GetTransform().Position().y;
}

void CameraController::CullLayer(std::string_view layer, bool show) {
    // The main, aim and extra cameras are switched together so that they agree on what is drawn.
    // Cameras that are not set are skipped.
    for (const Handle<platform::Camera>* h : {&Camera, &AimCamera, &layerCamera}) {
        if (platform::Camera* camera = h->Get()) {
            if (show)
                CameraExtensions::LayerCullingShow(*camera, layer);
            else
                CameraExtensions::LayerCullingHide(*camera, layer);
        }
    }
}

// ---- Creation and set-up ----

void CameraController::OnCreate() {
    // References set beforehand are kept; each block here fills in only what is empty. The
    // character must be found before the pivot is made, because the pivot takes its name from the
    // character.
    if (!Camera)
        if (platform::Camera* camera = GetComponent<platform::Camera>()) Camera = Handle<platform::Camera>(camera);
    // A rig placed under its character finds it by itself.
    if (!Controller)
        for (Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent())
            if (::Controller* c = t->Owner().GetComponent<::Controller>()) {
                Controller = Handle<::Controller>(c);
                break;
            }
    if (!MainCamera) {
        const ::Controller* c = Controller.Get();
        const std::string name = "Camera <-> " + Helper::CorrectName(c != nullptr ? c->Owner().Name() : Owner().Name());
        if (SceneObject* pivot = GetWorld().CreateObject(name)) {
            MainCamera = pivot->GetHandle();
            // Marks the pivot as made by this rig. Character() destroys only such a pivot when the
            // character is gone, and leaves one that was assigned from outside.
            ownsPivot_ = true;
        }
    }
}

// Called for its side effects: a rig with no character is reported and disabled at the start.
void CameraController::OnStart() { Character(); }

// Sets the rig up for its character. The order matters: masks come before any ray, the pivot
// before the starting angles, and Reset() before the first placement, which needs the distances it
// writes. Objects made here are created only if their handle is empty, so another call does not
// duplicate them.
void CameraController::InitializeParameters() {
    ::Controller* c = Character();
    if (c == nullptr) return;
    // From here on a missing character is treated as one that has gone, not as one that was never
    // connected.
    connected_ = true;
    // Drops a camera place remembered from earlier, so the first occlusion probe starts from where
    // the camera really is.
    cameraPlaced_ = false;
    World& world = GetWorld();
    // The rays' masks, looked up by layer name once.
    layerMask_ = Helper::LayerMask(world.GetLayers());
    // The named layers are inverted: the sphere at the unobstructed spot reacts to everything
    // except grass, characters, enemies, heads, noise colliders and smoke.
    spotSphereMask_ =
        LayerMask{~world.GetLayers().GetMask({"Grass", "Character", "Enemy", "Head", "Noise Collider", "Smoke"}).value};
    const CharacterHelper::CameraParameters& p = c->CameraParameters;

    // 1. The extra camera, drawing only its layer over the main view.
    if (!layerCamera) {
        if (platform::Camera* extra = Helper::NewCamera("LayerCamera", GetTransform(), "CameraController")) {
            layerCamera = Handle<platform::Camera>(extra);
            extra->Owner().SetActive(false);
        }
    }
    // 2. The normal field of view. The HUD's aim placeholder and scope fills are hidden by the aiming view.
    if (const platform::Camera* camera = Camera.Get()) normDepth = camera->fieldOfView;
    if (::UIManager* ui = c->UIManager.Get())
        if (UIRawImage* placeholder = ui->CharacterUI.aimPlaceholder.Get()) placeholder->Owner().SetActive(false);

    // 3. The pivot hierarchy and the look-at point.
    if (Transform* pivot = Pivot()) {
        // Marks where the camera would stand with nothing in the way. It is a child of the pivot,
        // so it turns and moves with the view while the camera itself is pulled in.
        if (!preOcclededCamera)
            if (Transform* spot = Helper::NewObject(*pivot, "preOclCamera"))
                preOcclededCamera = spot->Owner().GetHandle();
        // The rig moves under the pivot and is set to its origin, so later local offsets are
        // measured from the pivot alone.
        GetTransform().SetParent(pivot, false);
        GetTransform().SetLocalPose(Vec3{0.0f}, kQuatIdentity);
    }
    if (Transform* top = Bone(c->BodyObjects.TopBody, HumanBone::Spine)) body = top->Owner().GetHandle();
    if (!BodyLookAt)
        if (SceneObject* look = world.CreateObject("BodyLookAt")) BodyLookAt = look->GetHandle();

    // 4. The starting directions.
    const Vec3 forward = c->GetTransform().Forward();
    // Until the stick is moved, the fixed top-down view aims where the character faces. The second
    // component holds the world's z, not its y.
    LastGamepadAxis = Vec2{forward.x, forward.z};
    if (const Transform* pivot = Pivot()) {
        const Vec3 a = pivot->LocalEulerAngles();
        // The pivot's starting pitch and yaw become the base rotation to which first-person look
        // angles are added.
        targetDirection = Vec2{a.x, a.y};
    }

    // 5. The third-person offsets.
    CharacterHelper::CameraOffset& o = CameraOffset;
    // The aim offsets overwrite the normal ones in CameraOffset itself, so everything that later
    // reads the normal values sees the aim values.
    if (p.alwaysTPAimMode) {
        o.normCameraOffsetX = o.aimCameraOffsetX;
        o.normCameraOffsetY = o.aimCameraOffsetY;
        o.normDistance = o.aimDistance;
    }
    o.tpCameraOffsetX = o.normCameraOffsetX;
    o.tpCameraOffsetY = o.normCameraOffsetY;
    o.Distance = o.normDistance;

    // 6. The first-person eye point under the head.
    Transform* head = Bone(c->BodyObjects.Head, HumanBone::Head);
    if (SceneObject* eye = CameraPosition.Get(); eye != nullptr && head != nullptr) {
        // Once under the head bone, the eye point follows the animation and the turning of the
        // upper body. FPCameraUpdate depends on this when it places the pivot.
        eye->GetTransform().SetParent(head, false);
        eye->GetTransform().SetLocalPose(o.cameraObjPos, Euler(o.cameraObjRot));
    } else if (eye == nullptr) {
        Log::Error(kSource, "<color=red>Missing component</color>: [Camera position]");
    }

    // 7. Layers: first person hides the head; the aim camera never draws the character.
    if (c->TypeOfCamera == CameraType::FirstPerson) CullLayer("Head", false);
    if (platform::Camera* aim = AimCamera.Get()) {
        CameraExtensions::LayerCullingHide(*aim, "Character");
        aim->Owner().SetActive(false);
    }

    // 8-9. The view's animation flags and the look angles.
    SetAnimVariables();
    // The view starts as settled, with no travel from another view.
    setCameraType = true;
    if (c->TypeOfCamera == CameraType::FirstPerson) {
        // First person keeps its look angles in _mouseAbsolute, so the orbit angles start at zero.
        // The other views start from the character's own facing.
        mouseX = mouseY = 0.0f;
    } else {
        const Vec3 a = c->GetTransform().LocalEulerAngles();
        mouseX = a.y;
        mouseY = FoldAngle(a.x);
        // Puts the look-at point on the character, so that top-down aiming does not begin from
        // wherever the new object was created.
        if (c->TypeOfCamera == CameraType::TopDown)
            if (SceneObject* look = BodyLookAt.Get()) look->GetTransform().SetPosition(c->GetTransform().Position());
    }

    // 10. The aim placeholder starts clear.
    if (::UIManager* ui = c->UIManager.Get())
        if (UIRawImage* placeholder = ui->CharacterUI.aimPlaceholder.Get())
            placeholder->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
    Reset();

    // The camera starts where the third-person view puts it, instead of sweeping in from the origin.
    floorHeight = FloorHeight();
    // The same choice between the two placements is made in OnLateUpdate; both must agree, or the
    // camera would glide to another place in the first frames.
    if (c->TypeOfCamera == CameraType::TopDown || ThirdPersonPlaysTopDown())
        desiredCameraPosition = CharacterHelper::CalculatePosition_2(*c, "camera", floorHeight, mouseX, o.TopDownAngle);
    else
        desiredCameraPosition =
            CharacterHelper::CalculatePosition(*c, HeadPosition(), floorHeight, mouseX, mouseY, cameraMovementDistance);
    _position = desiredCameraPosition;
    // The smoothing speeds go to zero together with the jump of the position, otherwise speed left
    // from before would carry the camera past its target.
    velX = velY = velZ = 0.0f;
    initialized_ = true;
    // Placed at once, so that the first picture (or a paused start) shows the view.
    if (c->TypeOfCamera == CameraType::ThirdPerson && !c->emulateTDModeLikeTP)
        if (Transform* pivot = Pivot()) {
            // The pivot is placed and turned before the loop, because the probe works with world
            // positions that follow from the pivot.
            pivot->SetPosition(_position);
            pivot->LookAt(HeadPosition());
            // A wall between the character and its camera is cleared before the first picture, not over the
            // first frames.
            for (int i = 0; i < kStartOcclusionSteps; ++i) {
                // The camera is moved for real on each pass, since the next probe starts from
                // where it stands.
                CameraTransform()->SetLocalPose(Vec3{currentOffsetX, currentOffsetY, currentDistance},
                                                Euler(-1.0f, 0.0f, 0.0f));
                // The distance grows only while the view is blocked. A pass that leaves it
                // unchanged or smaller found a clear view or reached the cap, so the loop ends.
                const float before = desiredDistance;
                TPCheckIfCameraOccluded();
                // Takes the wanted values over at once; the easing of ChangeCurrentPosition would
                // need several frames to arrive.
                currentDistance = desiredDistance;
                currentOffsetX = desiredOffsetX;
                if (desiredDistance <= before) break;
            }
            CameraTransform()->SetLocalPose(Vec3{currentOffsetX, currentOffsetY, currentDistance},
                                            Euler(-1.0f, 0.0f, 0.0f));
        }
}

// Raises the animator flag of the current view and sets layer weights. The flags of the other
// views are not lowered here.
void CameraController::SetAnimVariables() {
    ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    AnimationStateMachine* machine = c->anim.Get();
    const ::InventoryManager* inventory = c->inventoryManager.Get();
    const bool weapon = inventory != nullptr && inventory->hasAnyWeapon;
    auto weight = [machine](int layer, float w) {
        // An animator with fewer layers than expected is left alone; layer 2 needs a count of at
        // least 3.
        if (machine != nullptr && machine->LayerCount() > layer) machine->SetLayerWeight(layer, w);
    };
    if (c->TypeOfCamera == CameraType::FirstPerson) {
        if (machine != nullptr) machine->SetBool("FPS", true);
        weight(2, 0.0f);
        weight(3, 0.0f);
        weight(1, 1.0f);
        c->currentAnimatorLayer = 1;
    } else {
        if (machine != nullptr) machine->SetBool(c->TypeOfCamera == CameraType::TopDown ? "TDS" : "TPS", true);
        // Outside first person the weights change only if the character has a weapon. Without one
        // the layers and currentAnimatorLayer stay as they were.
        if (weapon) {
            weight(2, 1.0f);
            weight(1, 0.0f);
            c->currentAnimatorLayer = 2;
        }
    }
}

// Brings the camera values back to the configured ones of the current view. In third person this
// also throws away any pull-in, which is why cameraDebug, calling it each frame, shows changed
// offsets immediately.
void CameraController::Reset() {
    ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    const CharacterHelper::CameraParameters& p = c->CameraParameters;
    const CharacterHelper::CameraOffset& o = CameraOffset;
    switch (c->TypeOfCamera) {
        case CameraType::ThirdPerson:
            SetSensitivity();
            CullLayer("Head", true);
            // A third-person character with the top-down placement does not use these distances,
            // so they are left untouched.
            if (!c->emulateTDModeLikeTP) {
                currentDistance = desiredDistance = o.Distance;
                currentOffsetX = desiredOffsetX = o.tpCameraOffsetX;
                currentOffsetY = o.tpCameraOffsetY;
                if (SceneObject* spot = preOcclededCamera.Get())
                    spot->GetTransform().SetLocalPosition(Vec3{o.tpCameraOffsetX, o.tpCameraOffsetY, o.Distance});
            }
            break;
        case CameraType::FirstPerson: SetSensitivity(); break;
        case CameraType::TopDown:
            CullLayer("Head", true);
            // Top-down turns only by yaw, so one sensitivity serves both axes.
            currentSensitivityX = currentSensitivityY = p.tdXMouseSensitivity;
            break;
    }
}

// Has no branch for top-down, whose sensitivity is set by Reset().
void CameraController::SetSensitivity() {
    const ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    const CharacterHelper::CameraParameters& p = c->CameraParameters;
    if (c->TypeOfCamera == CameraType::ThirdPerson) {
        const bool aiming = isCameraAimEnabled || c->isAlwaysTpAimEnabled;
        currentSensitivityX = aiming ? p.tpAimXMouseSensitivity : p.tpXMouseSensitivity;
        currentSensitivityY = aiming ? p.tpAimYMouseSensitivity : p.tpYMouseSensitivity;
    } else if (c->TypeOfCamera == CameraType::FirstPerson) {
        if (isCameraAimEnabled) {
            // Aiming through a full-screen aim texture (a sniper's zoom) turns the view ten times slower.
            const ::InventoryManager* inventory = c->inventoryManager.Get();
            const ::WeaponController* weapon = inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
            const float divider = weapon != nullptr && weapon->useAimTexture ? 10.0f : 1.0f;
            currentSensitivityX = p.fpAimXMouseSensitivity / divider;
            currentSensitivityY = p.fpAimYMouseSensitivity / divider;
        } else {
            currentSensitivityX = p.fpXMouseSensitivity;
            currentSensitivityY = p.fpYMouseSensitivity;
        }
    }
}

// Applies the settings again without changing the view. Look angles are taken anew from the
// character, so its facing, not the old camera direction, decides where the view points
// afterwards.
void CameraController::ReloadParameters() {
    ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    if (isCameraAimEnabled) Aim();
    if (c->TypeOfCamera == CameraType::FirstPerson) {
        mouseX = mouseY = 0.0f;
        if (SceneObject* top = body.Get()) top->GetTransform().SetLocalEulerAngles(Vec3{0.0f});
    } else {
        const Vec3 a = c->GetTransform().LocalEulerAngles();
        mouseX = a.y;
        mouseY = FoldAngle(a.x);
    }
    // The view is applied again as it stands.
    CharacterHelper::ResetCameraParameters(c->TypeOfCamera, c->TypeOfCamera, *c);
    SetAnimVariables();
    Reset();
}

// Sets canViewTarget after a hundredth of a second. It does not clear the flag, so whoever starts
// the routine has to do that.
platform::Routine CameraController::CameraTimeout() {
    co_await Seconds(0.01f);
    canViewTarget = true;
}

// ---- Frame ----

void CameraController::OnLateUpdate() {
    ::Controller* c = Character();
    if (c == nullptr) return;
    if (!initialized_) return;  // the character's first frame sets the rig up
    const CharacterHelper::CameraParameters& p = c->CameraParameters;
    AdvanceBobbing(*c);
    if (c->TypeOfCamera != CameraType::FirstPerson) {
        // Look input is ignored during a travel, so the target does not swing away from the flying
        // camera. The locked top-down view reads its stick in FixedTopDownLookAt instead.
        if (setCameraType && !(c->TypeOfCamera == CameraType::TopDown && p.lockCamera)) GetMouseAxis();
        if (c->TypeOfCamera == CameraType::TopDown || ThirdPersonPlaysTopDown()) {
            TDCalculateDesiredPosition();
        } else {
            if (cameraDebug) Reset();
            // These three calls depend on their order: the occlusion test sets the wanted offset
            // and measures the ground, the easing uses that offset, and the placement uses that
            // ground.
            TPCheckIfCameraOccluded();
            ChangeCurrentPosition();
            TPCalculateDesiredPosition();
        }
        // With time stopped the wanted places are still worked out, but pivot, camera and
        // character stay as they are.
        if (GetWorld().TimeScale() > 0.0f) UpdateCameraPosition();
    } else if (CameraPosition) {
        FPCameraUpdate();
    }
}

// The view's update moves the look-at point first; only then is it handed to the character, whose
// body would otherwise aim at last frame's point.
void CameraController::UpdateCameraPosition() {
    ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    if (c->TypeOfCamera == CameraType::TopDown || ThirdPersonPlaysTopDown())
        TDCameraUpdate();
    else
        TPCameraUpdate();
    if (const SceneObject* look = BodyLookAt.Get()) c->BodyLookAt(look->GetTransform().Position());
    c->CharacterRotation();
}

// Reads touch, gamepad or mouse into the shared yaw and pitch. When paused it returns before
// touching anything, so the angles hold their values.
void CameraController::GetMouseAxis() {
    ::Controller* c = Controller.Get();
    if (c == nullptr || Paused()) return;
    World& world = GetWorld();
    InputSystem& input = world.GetSystem<InputSystem>();
    const ProjectSettings* settings = c->projectSettings.get();
    const bool topDown = c->TypeOfCamera == CameraType::TopDown;
    ::UIManager* ui = c->UIManager.Get();
    SceneObject* stick = ui != nullptr ? ui->cameraStick.Get() : nullptr;
    SceneObject* outline = ui != nullptr ? ui->cameraStickOutline.Get() : nullptr;
    auto inverted = [settings](int axis) { return settings != nullptr && settings->InvertAxis(axis); };

    // Cleared each time because only the touch branch fills it, while the sum at the end adds it
    // for every device.
    TPmouseDelta = Vec2{0.0f};
    if (UIHelper::IsMobile(settings, world)) {
        if (topDown && c->CameraParameters.lockCamera) {
            if (ui != nullptr)
                InputHelper::CheckMobileJoystick(stick, outline, touchId, *ui, MobileTouchjPointA, MobileTouchjPointB,
                                                 mobileCameraStickDirection, useCameraJoystick, *c);
            GamePadAxis = mobileCameraStickDirection;
        } else {
            InputHelper::CheckTouchCamera(input, touchId, TPmouseDelta, *c, stick, outline);
            TPmouseDelta *= 2.0f * Vec2{currentSensitivityX, currentSensitivityY};
        }
    } else {
        // Refreshes useGamepad, which FixedTopDownLookAt uses to choose between stick and cursor
        // aiming.
        if (settings != nullptr) InputHelper::CheckGamepad(input, useGamepad, *settings);
        const Vec2 pad = settings != nullptr ? InputHelper::ReadAxis(input, *settings, kCameraAxis) : Vec2{0.0f};
        if (std::fabs(pad.x) > kStickDeadZone || std::fabs(pad.y) > kStickDeadZone) {
            GamePadAxis = Vec2{pad.x * currentSensitivityX * (inverted(2) ? -1.0f : 1.0f),
                               pad.y * currentSensitivityY * (inverted(3) ? -1.0f : 1.0f)};
            // Counted per frame, not per second: a full stick with a sensitivity of 10 turns the
            // yaw by 5 degrees in each frame.
            mouseX += 0.5f * GamePadAxis.x;
            if (!topDown) mouseY -= 0.5f * GamePadAxis.y;
        } else if (const Mouse* mouse = input.GetMouse()) {
            const Vec2 d = mouse->Delta();
            // The mouse is read only while the stick is inside its dead zone. A move of 4 with a
            // sensitivity of 10 turns the yaw by 4 * 10 / 20 = 2 degrees.
            mouseX += d.x * (inverted(2) ? -1.0f : 1.0f) * currentSensitivityX / 20.0f;
            if (!topDown) mouseY -= d.y * (inverted(3) ? -1.0f : 1.0f) * currentSensitivityY / 20.0f;
        }
        // The on-screen stick belongs to touch play, so it is hidden on every other platform.
        if (stick != nullptr) stick->SetActive(false);
        if (outline != nullptr) outline->SetActive(false);
    }
    mouseX += TPmouseDelta.x;
    if (!topDown) mouseY -= TPmouseDelta.y;
    // Whole turns of the yaw are dropped so that it stays a small number however long the player turns.
    mouseX = std::fmod(mouseX, 360.0f);
    // Limits the stored pitch itself, so pushing on against the limit builds up nothing that would
    // have to be undone first.
    mouseY = Helper::ClampAngle(mouseY, c->CameraParameters.tpXLimitMin, c->CameraParameters.tpXLimitMax);
}

// ---- Third person ----

void CameraController::TPCalculateDesiredPosition() {
    ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    // The occlusion probe has just measured the ground in its batch.
    if (!floorMeasured_) floorHeight = FloorHeight();
    // The measured ground is good for one use. If the next probe returns early, for want of a
    // camera or spot, the floor is measured by its own ray again.
    floorMeasured_ = false;
    const Vec3 head = HeadPosition();
    desiredCameraPosition =
        CharacterHelper::CalculatePosition(*c, head, floorHeight, mouseX, mouseY, cameraMovementDistance);
    // The same orbit angles at 5 m, so body aiming does not depend on how far away the camera
    // stands.
    desiredBodyLookAtPosition =
        CharacterHelper::CalculatePosition(*c, head, floorHeight, mouseX, mouseY, kBodyLookAtDistance);
}

// Decides how far the camera should be pulled in and slid sideways. It writes only wanted values,
// never the camera itself: a blocked view moves in quickly, a clear one goes back slowly, and if
// the spot is only partly free the camera waits.
void CameraController::TPCheckIfCameraOccluded() {
    const platform::Camera* camera = Camera.Get();
    const SceneObject* spot = preOcclededCamera.Get();
    if (camera == nullptr || spot == nullptr) return;
    World& world = GetWorld();
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    const Transform& t = camera->GetTransform();
    const Vec3 head = HeadPosition();
    // Where the rig placed the camera last frame, before it was held in front of a wall.
    const Vec3 at = cameraPlaced_ ? placedCamera_ : t.Position();
    cameraPlaced_ = false;
    const Vec3 right = t.Right();
    const Vec3 spotPosition = spot->GetTransform().Position();
    const CharacterHelper::CameraOffset& o = CameraOffset;

    // Every line of the frame's tests goes to the physics service in one batch (the probes towards the camera
    // and towards the unobstructed spot, and the side rays); each hit is what its own line test would give,
    // and only the ones the rules below look at count.
    constexpr std::size_t kProbe = CharacterHelper::kCameraPointLines;
    // Offsets into the shared arrays: two probes of kProbe lines each, then three side rays and
    // the floor ray. A new line needs its own index here and a larger kLines.
    constexpr std::size_t kToCamera = 0, kToSpot = kProbe, kBlockedSide = 2 * kProbe, kLeftSide = kBlockedSide + 1,
                          kRightSide = kBlockedSide + 2, kFloor = kBlockedSide + 3, kLines = kBlockedSide + 4;
    std::array<RayQuery, kLines> lines;
    std::array<RaycastHit, kLines> hits;
    CharacterHelper::CameraPointLines(head, at, *camera, std::span<RayQuery, kProbe>(&lines[kToCamera], kProbe));
    CharacterHelper::CameraPointLines(head, spotPosition, *camera,
                                      std::span<RayQuery, kProbe>(&lines[kToSpot], kProbe));
    lines[kBlockedSide] = RayQuery{at - right * 2.0f, right, kBlockedSideRay};
    lines[kLeftSide] = RayQuery{at - right * 3.0f, right, kClearSideRay};
    lines[kRightSide] = RayQuery{at + right * 3.0f, -right, kClearSideRay};
    // The ground under the hips, for the pivot's placement that follows.
    lines[kFloor] = RayQuery{FloorRayOrigin(), kVec3Down, kFloorRay};
    physics.RaycastBatch(lines, hits, layerMask_, QueryTriggers::Ignore);
    if (const ::Controller* c = Controller.Get()) {
        // Must match what FloorHeight() would return, including the fallback, because the
        // placement takes this value in its stead.
        floorHeight = hits[kFloor].Hit() ? hits[kFloor].point.y : c->GetTransform().Position().y;
        floorMeasured_ = true;
    }
    auto probe = [&hits](std::size_t first) {
        return CharacterHelper::NearestCameraPointHit(std::span<const RaycastHit, kProbe>(&hits[first], kProbe));
    };

    if (probe(kToCamera) > -1.0f) {
        // From a wanted distance of 4.4 the step gives 4.5, not 4.6. Repeated blocked frames stop
        // at the cap.
        desiredDistance = std::min(desiredDistance + kPullIn, kPullInLimit);
        // The side offset moves in only if something stands beside the camera as well, and only
        // while it is above 0.3.
        if (desiredOffsetX > kSlideLimit && hits[kBlockedSide].Hit())
            desiredOffsetX = std::max(desiredOffsetX - kSlide, kSlideLimit);
        return;
    }

    const bool spotClear = probe(kToSpot) <= -1.0f;
    // The lines may pass a narrow gap in which the camera would not fit, so a sphere of half a
    // metre around the spot is tested too. Any overlap stops the return in both distance and
    // offset.
    const int overlaps = physics.OverlapSphereNonAlloc(spotPosition, kSpotRadius, occlusionCollisers, spotSphereMask_,
                                                       QueryTriggers::Ignore);
    if (overlaps > 0) cameraOcclusion = true;
    if (overlaps == 0) {
        const bool side = hits[kLeftSide].Hit() || hits[kRightSide].Hit();
        // The two returns have separate conditions: the offset waits for free sides, the distance
        // for a free line to the spot.
        if (!side) desiredOffsetX = MoveTowards(desiredOffsetX, o.tpCameraOffsetX, kSlide);
        if (spotClear) desiredDistance = MoveTowards(desiredDistance, o.Distance, kLetOut);
    }
    // Both values have to be near their settings; one still pulled in keeps the occlusion state as
    // it is.
    if (Same(desiredOffsetX, o.tpCameraOffsetX, kSettled) && Same(desiredDistance, o.Distance, kSettled))
        cameraOcclusion = false;
}

// Covers 60 percent of the remaining way in each frame: from 0 towards 1 it gives 0.6, 0.84,
// 0.936. The steps of the occlusion test thus look smooth, and the frame rate affects the speed.
void CameraController::ChangeCurrentPosition() {
    currentDistance = Lerp(currentDistance, desiredDistance, 0.6f);
    currentOffsetX = Lerp(currentOffsetX, desiredOffsetX, 0.6f);
}

void CameraController::TPCameraUpdate() {
    ::Controller* c = Controller.Get();
    Transform* pivot = Pivot();
    Transform* camera = CameraTransform();
    if (c == nullptr || pivot == nullptr) return;
    World& world = GetWorld();
    const float dt = world.DeltaTime();
    const CharacterHelper::CameraParameters& p = c->CameraParameters;

    _position.x = SmoothDamp(_position.x, desiredCameraPosition.x, velX, p.tpSmoothX, dt);
    _position.y = SmoothDamp(_position.y, desiredCameraPosition.y, velY, p.tpSmoothY, dt);
    // Uses the x smoothing time so that the horizontal motion lags equally in every direction;
    // height has its own time.
    _position.z = SmoothDamp(_position.z, desiredCameraPosition.z, velZ, p.tpSmoothX, dt);

    const Vec3 head = HeadPosition();
    const Vec3 local{currentOffsetX, currentOffsetY, currentDistance};
    // The settled view. Pivot place, camera offset and pivot turn come first, since each of them
    // moves the camera in the world; only then can it be checked against walls.
    if (setCameraType) {
        if (world.TimeScale() > 0.0f) pivot->SetPosition(_position);
        camera->SetLocalEulerAngles(Vec3{-1.0f, 0.0f, 0.0f});
        camera->SetLocalPosition(local);
        const Vec3 at = c->GetTransform().Position();
        // Otherwise the pivot looks at a fixed height above the ground, so the head's animation
        // does not shake the picture. In a jump or crouch that height would be wrong, and the real
        // head is followed.
        const bool followHead = CameraFollowCharacter || c->headHeight < 0.0f || c->isJump || c->isCrouch;
        pivot->LookAt(followHead ? head : Vec3{at.x, floorHeight + c->headHeight, at.z});
        KeepCameraOnTheCharactersSide(*camera, head);
    } else {
        const bool fromTopDown = c->PreviousTypeOfCamera == CameraType::TopDown;
        // The pitch of the top-down view means nothing here, so third person starts level.
        if (fromTopDown) mouseY = 0.0f;
        // Detached during the travel, or the pivot's own movement would drag the camera along on
        // top of its steps.
        camera->SetParent(nullptr, true);
        pivot->SetPosition(_position);
        // The target is taken with the pivot's turn of the previous frame, as LookAt comes
        // afterwards. This call may also end the travel and put the camera back under the pivot.
        MoveCameraToTargetPosition(pivot->TransformPoint(local), kQuatIdentity, false);
        pivot->LookAt(head);
        camera->LookAt(head);
        // The one degree taken off matches the local pitch of -1 in the settled view, so the
        // picture does not tilt on arrival.
        const float pitch = (fromTopDown ? camera->EulerAngles().x : pivot->EulerAngles().x) - 1.0f;
        const Vec3 a = pivot->EulerAngles();
        camera->SetEulerAngles(Vec3{pitch, a.y, a.z});
    }

    // The upper body aims at the point in front of the character, mirrored from the camera's side.
    if (SceneObject* look = BodyLookAt.Get()) {
        const Vec3 d = desiredBodyLookAtPosition - head;
        // The look-at offset points back to the camera's side. For an offset of (0, 1, -5) the
        // turn by 185 degrees gives a point almost 5 m in front and about 0.44 m to the side, and
        // the flip puts it 1 m below the head instead of above.
        const Vec3 turned = head + AngleAxis(kBodyLookAtTurn, kVec3Up) * d;
        const Vec3 flipped = head + AngleAxis(180.0f, kVec3Right) * d;
        look->GetTransform().SetPosition(Vec3{turned.x, flipped.y, turned.z});
    }
}

// Runs only in the settled view and corrects just the camera's world position. The eased offsets
// stay untouched, so the camera returns to its ordinary place as soon as the wall is gone.
void CameraController::KeepCameraOnTheCharactersSide(Transform& camera, const Vec3& head) {
    // The pull-in above moves the camera in by steps, and a turn of the view swings it faster than that: a
    // wall between the head and the camera's place would be seen from inside or behind. The camera stands
    // where a ball of its near plane's size, sent from the head, first touches the wall. The place the rig
    // gave it is kept for the next frame's occlusion probe, so that the pull-in still sees the wall and
    // brings the camera in by its own steps.
    placedCamera_ = camera.Position();
    cameraPlaced_ = true;
    const Vec3 to = placedCamera_ - head;
    const float length = Length(to);
    // With the camera practically in the head there is no direction to cast along, and the
    // division below would be by almost zero.
    if (length < 1e-4f) return;
    RaycastHit hit;
    // The cast is as long as the way to the camera, so walls behind it do not count. With the
    // camera 3 m away and a hit at 1.8, the camera stands 1.8 m from the head on the same line.
    if (GetWorld().GetSystem<PhysicsWorld>().SphereCast(head, kCameraRadius, to / length, hit, length, layerMask_,
                                                        QueryTriggers::Ignore))
        camera.SetPosition(head + to / length * std::max(hit.distance, 0.0f));
}

// ---- Top-down ----

void CameraController::TDCalculateDesiredPosition() {
    ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    // The top-down path runs no occlusion batch, so the ground is measured here each frame.
    floorHeight = FloorHeight();
    desiredCameraPosition =
        CharacterHelper::CalculatePosition_2(*c, "camera", floorHeight, mouseX, CameraOffset.TopDownAngle);
}

// Has two modes. The free one smooths the pivot around the character and looks at it; the locked
// one keeps an unturned pivot straight above the character and aims the body by stick or cursor.
void CameraController::TDCameraUpdate() {
    ::Controller* c = Controller.Get();
    Transform* pivot = Pivot();
    Transform* camera = CameraTransform();
    if (c == nullptr || pivot == nullptr) return;
    const float dt = GetWorld().DeltaTime();
    const CharacterHelper::CameraParameters& p = c->CameraParameters;
    const CharacterHelper::CameraOffset& o = CameraOffset;
    const Vec3 at = c->GetTransform().Position();

    if (p.lockCamera) {
        camera->SetLocalEulerAngles(Vec3{o.tdLockCameraAngle, 0.0f, 0.0f});
        pivot->SetEulerAngles(Vec3{0.0f});
    } else {
        camera->SetLocalEulerAngles(Vec3{0.0f});
    }
    // The smoothing also runs in locked mode, which does not use the result, so _position stays
    // near the free view's place.
    _position.x = SmoothDamp(_position.x, desiredCameraPosition.x, velX, p.tdSmoothX, dt);
    _position.y = SmoothDamp(_position.y, desiredCameraPosition.y, velY, p.tdSmoothX, dt);
    _position.z = SmoothDamp(_position.z, desiredCameraPosition.z, velZ, p.tdSmoothX, dt);

    const Vec3 lookPoint{at.x, floorHeight + c->headHeight, at.z};
    if (!p.lockCamera) {
        const Vec3 local{o.tdCameraOffsetX, o.tdCameraOffsetY, o.TD_Distance};
        pivot->SetPosition(_position);
        if (setCameraType) {
            camera->SetLocalPosition(local);
            pivot->LookAt(lookPoint);
        } else {
            // As in third person, the camera is detached while it travels and gets the pivot's
            // rotation directly, because it cannot inherit it.
            camera->SetParent(nullptr, true);
            MoveCameraToTargetPosition(pivot->TransformPoint(local), kQuatIdentity, false);
            pivot->LookAt(lookPoint);
            camera->SetRotation(pivot->Rotation());
        }
        const Transform* hips = Bone(c->BodyObjects.Hips, HumanBone::Hips);
        if (SceneObject* look = BodyLookAt.Get()) {
            const Vec3 head = HeadPosition();
            const Vec3 point{pivot->Position().x, hips != nullptr ? hips->Position().y : head.y, pivot->Position().z};
            // The half turn about the vertical mirrors the pivot's place to the other side of the
            // head and keeps the hips' height. A pivot 6 m behind gives a point 6 m in front.
            look->GetTransform().SetPosition(head + AngleAxis(180.0f, kVec3Up) * (point - head));
        }
        bodyLookAtPosition = _position;
        return;
    }

    // Follows the character without smoothing, so the character keeps its place in the picture.
    pivot->SetPosition(Vec3{at.x, floorHeight + kFixedTopDownHeight, at.z});
    // The pivot is not turned here, so its local y is the world's up: the distance goes into y and
    // the second offset into z.
    const Vec3 local{o.tdLockCameraOffsetX, o.TDLockCameraDistance, o.tdLockCameraOffsetY};
    if (setCameraType) {
        camera->SetLocalPosition(local);
    } else {
        camera->SetParent(nullptr, true);
        MoveCameraToTargetPosition(pivot->TransformPoint(local), kQuatIdentity, false);
        camera->SetEulerAngles(Vec3{o.tdLockCameraAngle, 0.0f, 0.0f});
        pivot->SetEulerAngles(Vec3{0.0f});
    }
    // While paused the look-at point stays put, so the character does not turn after the cursor in
    // a menu.
    if (!Paused()) FixedTopDownLookAt(*c, floorHeight);
}

// Places the look-at point for the locked top-down view: on a ring around the character for stick
// or touch, under the cursor for a mouse.
void CameraController::FixedTopDownLookAt(::Controller& c, float floor) {
    SceneObject* look = BodyLookAt.Get();
    const platform::Camera* camera = Camera.Get();
    if (look == nullptr || camera == nullptr) return;
    World& world = GetWorld();
    const Transform* hips = Bone(c.BodyObjects.Hips, HumanBone::Hips);
    const Vec3 at = c.GetTransform().Position();
    // The aiming height above the ground: the default height if set, else the hips' present height
    // above the character's position, else 1 m.
    const float h = c.defaultHeight > 0.0f ? c.defaultHeight : (hips != nullptr ? hips->Position().y - at.y : 1.0f);
    const ProjectSettings* settings = c.projectSettings.get();

    if (useGamepad || UIHelper::IsMobile(settings, world)) {
        // OnLateUpdate leaves out this call for a locked top-down character, so the stick is read
        // here.
        GetMouseAxis();
        const Vec2 v = Normalize(GamePadAxis * 100.0f);
        // A centred stick has no direction and keeps the last one, so the character goes on facing
        // where it was aimed.
        if (Length(v) > 0.9f) LastGamepadAxis = v;
        look->GetTransform().SetPosition(
            Vec3{at.x + 5.0f * LastGamepadAxis.x, floor + h, at.z + 5.0f * LastGamepadAxis.y});
        return;
    }

    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    const LayerMask mask = layerMask_;
    const Transform& t = camera->GetTransform();
    RaycastHit hit;
    // Finds the depth at which the cursor is projected into the world: the distance to what the
    // camera looks at, less the aiming height. If nothing is hit, the distance to the hips or the
    // character is used.
    if (physics.Raycast(t.Position(), t.Forward(), hit, kFloorRay, mask, QueryTriggers::Ignore))
        cameraDistanse = hit.distance - h;
    else
        cameraDistanse = Distance(hips != nullptr ? hips->Position() : at, t.Position());

    const Mouse* mouse = world.GetSystem<InputSystem>().GetMouse();
    Vec2 cursor = mouse != nullptr ? mouse->Position() : Vec2{0.0f};
    // The cursor picture's hot spot is its centre: half its width to the right and half its height down.
    if (const auto& image = c.CameraParameters.CursorImage; image && image->GetTexture()) {
        // Screen y grows upwards, hence the minus. A picture of 32 by 32 moves the point by 16 to
        // the right and 16 down.
        cursor.x += 0.5f * static_cast<float>(image->GetTexture()->Width());
        cursor.y -= 0.5f * static_cast<float>(image->GetTexture()->Height());
    }
    LastMousePosition = camera->ScreenToWorldPoint(Vec3{cursor.x, cursor.y, cameraDistanse});
    Vec3 target = LastMousePosition;
    if (c.CameraParameters.lookAtCursor) {
        const ::InventoryManager* inventory = c.inventoryManager.Get();
        const ::WeaponController* weapon = inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
        const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
        const bool bareHands = inventory == nullptr || !inventory->hasAnyWeapon;
        const bool melee = attack != nullptr && attack->AttackType == WeaponsHelper::TypeOfAttack::Melee;
        const Ray ray = camera->ScreenPointToRay(cursor);
        // Only a ranged weapon aims at the exact thing under the cursor. Bare hands and melee
        // attacks keep the point at the plain cursor depth.
        if (!bareHands && !melee &&
            physics.Raycast(ray.origin, ray.direction, hit, 1000.0f, mask, QueryTriggers::Ignore)) {
            target = hit.point;
            if (hit.object != nullptr) {
                const Transform& root = hit.object->GetTransform().Root();
                // On a character or an AI the point takes the height of its root, so the aim does
                // not jump up and down with the part of the body under the cursor.
                if (root.Owner().GetComponent<::Controller>() != nullptr ||
                    root.Owner().GetComponent<AIController>() != nullptr)
                    target.y = root.Position().y;
            }
        }
    }
    const Vec3 from = look->GetTransform().Position();
    // A target more than 1 m higher or lower is approached twenty times slower, so crossing the
    // edge of a roof or ledge does not snap the body up or down.
    const float speed = (std::fabs(target.y - from.y) > 1.0f ? 5.0f : 100.0f) * c.CameraParameters.tdXMouseSensitivity;
    look->GetTransform().SetPosition(MoveTowards(from, target, speed * world.DeltaTime()));
}

// ---- First person ----

void CameraController::FPCameraUpdate() {
    ::Controller* c = Controller.Get();
    Transform* pivot = Pivot();
    const SceneObject* eye = CameraPosition.Get();
    if (c == nullptr || pivot == nullptr || eye == nullptr) return;
    World& world = GetWorld();
    const CharacterHelper::CameraParameters& p = c->CameraParameters;
    const ProjectSettings* settings = c->projectSettings.get();

    mouseY = p.alwaysTPAimMode ? c->BodyLocalEulerAngles.x : 0.0f;
    // Keeps the orbit yaw equal to the direction the pivot faces in first person.
    mouseX = pivot->EulerAngles().y;
    const Quat base = Euler(targetDirection.x, targetDirection.y, 0.0f);

    // A pause stops only the input. The code below still places the view from the stored angles,
    // so it stays attached to the animated head.
    if (!Paused()) {
        InputSystem& input = world.GetSystem<InputSystem>();
        // Cleared so that a frame without any device adds no movement; the smoothing then runs out
        // by itself.
        mouseDelta = Vec2{0.0f};
        const Vec2 pad = settings != nullptr ? InputHelper::ReadAxis(input, *settings, kCameraAxis) : Vec2{0.0f};
        if (UIHelper::IsMobile(settings, world)) {
            ::UIManager* ui = c->UIManager.Get();
            InputHelper::CheckTouchCamera(input, touchId, mouseDelta, *c,
                                          ui != nullptr ? ui->cameraStick.Get() : nullptr,
                                          ui != nullptr ? ui->cameraStickOutline.Get() : nullptr);
            mouseDelta *= 5.0f;
        } else if (std::fabs(pad.x) > kStickDeadZone || std::fabs(pad.y) > kStickDeadZone) {
            GamePadAxis = pad / (AimCamera ? 4.0f : 2.0f);
            // The two steps together halve the stick when an aim camera is set and pass it on
            // unchanged otherwise: 0.8 becomes 0.4 or 0.8.
            mouseDelta = 2.0f * GamePadAxis;
        } else if (const Mouse* mouse = input.GetMouse()) {
            mouseDelta = mouse->Delta() / 10.0f;
        }
        const bool invertX = settings != nullptr && settings->InvertAxis(2);
        const bool invertY = settings != nullptr && settings->InvertAxis(3);
        // The smoothing value scales the input up here and divides the Lerp step below, so it must
        // not be zero. With sensitivity 10 and smoothing 2, an input of 1 becomes 2 and is paid
        // out as 1, 0.5, 0.25 and so on: the start is as quick as unsmoothed, with a tail added.
        mouseDelta.x *= currentSensitivityX / 10.0f * p.fpXSmooth * (invertX ? -1.0f : 1.0f);
        mouseDelta.y *= currentSensitivityY / 10.0f * p.fpYSmooth * (invertY ? -1.0f : 1.0f);
        _smoothMouse.x = Lerp(_smoothMouse.x, mouseDelta.x, 1.0f / p.fpXSmooth);
        _smoothMouse.y = Lerp(_smoothMouse.y, mouseDelta.y, 1.0f / p.fpYSmooth);
        _mouseAbsolute += _smoothMouse;
    }
    // Clamps the sum, not the step, so looking up against the limit stores nothing extra. The yaw
    // is left free.
    _mouseAbsolute.y = Clamp(_mouseAbsolute.y, minMouseAbsolute, maxMouseAbsolute);

    // Read from the right: the base rotation, then pitch about the base's right axis, then yaw
    // about the world's up. Yaw comes last so that turning while looking up or down does not roll
    // the horizon.
    const Quat rotation = AngleAxis(_mouseAbsolute.x, kVec3Up) * AngleAxis(-_mouseAbsolute.y, base * kVec3Right) * base;
    SceneObject* top = body.Get();
    if (setCameraType) {
        pivot->SetRotation(rotation);
        // The upper body takes the view's rotation before TopBodyOffset and CharacterRotation,
        // which work on the body after it.
        if (top != nullptr) top->GetTransform().SetRotation(pivot->Rotation());
        c->TopBodyOffset();
        c->CharacterRotation();
        // An adjustment scene with no weapon in hand gets no bobbing, and the camera's own
        // rotation is left alone.
        if (!(c->AdjustmentScene && WeaponInHand(*c) == nullptr)) {
            UpdateBobbing(*c);
            // The eye point's bone may carry a rest rotation of its own: the view's angles are the pivot's, which
            // the eye follows.
            CameraTransform()->SetRotation(BobbedRotation(*pivot));
        }
        // Comes last because the eye hangs under the head: turning the body has just moved it, and
        // an earlier reading would lag behind.
        pivot->SetPosition(eye->GetTransform().Position());
    } else {
        // During the travel the stored look angles are set to fixed values, so input from before
        // is forgotten and the view settles in a known pose. The rotation above still used the
        // values from before this line.
        _mouseAbsolute = isDeepAimEnabled ? Vec2{-3.5f, -6.0f} : Vec2{0.0f};
        if (c->isCrouch) _mouseAbsolute.x = -17.0f;
        if (top != nullptr) top->GetTransform().SetRotation(rotation);
        c->TopBodyOffset();
        c->CharacterRotation();
        // Only pitch and yaw of the eye are taken, so the head's sideways tilt does not roll the
        // view.
        const Vec3 a = eye->GetTransform().EulerAngles();
        MoveCameraToTargetPosition(eye->GetTransform().Position(), Euler(a.x, a.y, 0.0f) * rotation, true);
    }
}

// ---- The travel between views ----

void CameraController::MoveCameraToTargetPosition(const Vec3& position, const Quat& rotation, bool includeRotation) {
    ::Controller* c = Controller.Get();
    Transform* pivot = Pivot();
    Transform* camera = CameraTransform();
    if (c == nullptr || pivot == nullptr) return;
    const float dt = GetWorld().DeltaTime();
    const CharacterHelper::CameraParameters& p = c->CameraParameters;

    // The goal moves with the character, so a faster character needs a faster camera: 1 when
    // standing, 2 when moving, 4 in a sprint or jump. Travels to or from top-down use 2
    // throughout.
    float factor = 2.0f;
    if (!(c->TypeOfCamera == CameraType::TopDown || ThirdPersonPlaysTopDown() ||
          c->PreviousTypeOfCamera == CameraType::TopDown)) {
        if (!c->IsMoving())
            factor = 1.0f;
        else if (c->isSprint || c->isJump)
            factor = 4.0f;
    }
    // With a switch speed of 5, a sprint and a frame of 0.02 s, the step is 4 * 5 * 0.02 = 0.4 m.
    // The turn below does not get the factor.
    camera->SetPosition(MoveTowards(camera->Position(), position, factor * p.switchCameraSpeed * dt));
    if (includeRotation) camera->SetRotation(RotateTowards(camera->Rotation(), rotation, p.switchCameraSpeed * dt));

    // Two positions are compared, so arrival depends on distance alone and the rotation may still
    // be on its way.
    if (!Helper::ReachedPositionAndRotation(camera->Position(), position, kArrival)) return;
    camera->SetPosition(position);
    // From the next frame the callers take their settled branch, which sets the camera's pose
    // relative to the pivot.
    setCameraType = true;
    if (includeRotation) {
        // The pivot jumps to the goal while the camera is detached, so it does not push the camera
        // away; the camera is attached again afterwards.
        camera->SetParent(nullptr, true);
        pivot->SetPositionAndRotation(position, rotation);
    }
    camera->SetParent(pivot, true);
    // The head is hidden only on arrival. On the way in the camera still sees the character from
    // outside, where a missing head would show.
    if (c->TypeOfCamera == CameraType::FirstPerson) CullLayer("Head", false);
}
