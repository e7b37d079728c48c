// The minimap: the map picture kept under the map frame so that the current character stays at the frame's
// centre (turning with the camera when asked), and the blips placed on it each frame.
//
// The map is tied to the world by the designer's flat picture (the game manager's mapExample): its centre,
// lower-left corner and the middle of its top edge say where the map's centre, scale and up lie in the
// world. Without a picture of its own the map shows one made from the level's colliders seen from above.

#include "ui/UIMinimap.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/HelperViews.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/MapPicture.h"
#include "platform/ui/UICanvas.h"
#include "ui/UIManager.h"

using namespace platform;

namespace {

// Side of a blip at a blipsScale of 1. CreateNewBlip starts with it and SetBlip multiplies it anew
// on each call, so a size set elsewhere doesn't last.
constexpr float kBlipSize = 30.0f;
// Side of the square map image at a map scale of 1. PlaceAndRotateMinimap sizes the image from
// this constant each time, so scales don't pile up from frame to frame.
constexpr float kPlaceholderSize = 512.0f;
/// Below this the map's world size counts as zero (no map picture placed there).
constexpr float kMinMapSpan = 1e-4f;

// Drops height, so that distances and directions on the map are purely horizontal.
Vec3 Ground(Vec3 v) { return {v.x, 0.0f, v.z}; }

void SetSize(UIRawImage* image, float size) {
    if (image == nullptr) return;
    if (UIRect* r = UIRect::Of(image->Owner())) r->SetSizeDelta({size, size});
}

// Calls SetActive only on a real change, because blips pass through here every frame.
void Show(UIRawImage* image, bool visible) {
    if (image != nullptr && image->Owner().ActiveSelf() != visible) image->Owner().SetActive(visible);
}

/// Layers that make up the level's floor and walls on the map (everything but characters, soldiers and UI).
LayerMask MapLayers(World& world) {
    // The mask lists what to leave out and is then inverted, so a newly added layer appears on the
    // drawn map until its name is put here.
    const LayerMask moving = world.GetLayers().GetMask(
        {"Character", "Enemy", "Head", "UI", "Noise Collider", "Smoke", "MultiplayerCharacter"});
    return LayerMask{~moving.value};
}

}  // namespace

namespace UIHelper {

// The arrow is a child of the blip, so it moves and turns with it. The size given here is only a
// start: SetBlip resizes both arrows to half the blip's size.
UIRawImage* CreateAdditionalArrows(std::shared_ptr<const Texture> arrowTexture, Transform& parent,
                                   const std::string& name) {
    if (!arrowTexture) return nullptr;
    SceneObject* o = Helper::NewUIElement(name, parent, {15.0f, 0.0f}, {10.0f, 10.0f}, Vec3(1.0f));
    auto* raw = o->AddComponent<UIRawImage>();
    raw->texture = std::move(arrowTexture);
    raw->raycastTarget = false;
    return raw;
}

// Makes the image inside the map frame and hands back a record with no controller. The record
// isn't added to allMinimapImages here; that list is what DisableAllBlips, EnableAllBlips and
// PruneMinimapImages work on. On an early return blipRawImage keeps its old value.
MinimapImage CreateNewBlip(UIManager& uiManager, Handle<UIRawImage>& blipRawImage,
                           std::shared_ptr<const Texture> blipTexture, Color color, const std::string& name,
                           bool createHeightDetection) {
    MinimapImage record;
    UIRawImage* frame = uiManager.CharacterUI.mapMask.Get();
    if (!blipTexture || frame == nullptr) return record;
    SceneObject* o = Helper::NewUIElement(name, frame->GetTransform(), Vec2(0.0f), Vec2(0.0f), Vec3(1.0f));
    auto* raw = o->AddComponent<UIRawImage>();
    SetSize(raw, kBlipSize);
    raw->texture = std::move(blipTexture);
    raw->color = Color{color.r, color.g, color.b, 1.0f};
    raw->raycastTarget = false;
    blipRawImage = Handle<UIRawImage>(raw);
    record.image = blipRawImage;
    // Marks the record so that ResetMinimap keeps it; without the mark its missing controller
    // would get the image destroyed there.
    record.isBlipComponent = true;
    if (createHeightDetection) {
        Assets& assets = uiManager.GetWorld().GetAssets();
        record.upArrow = Handle<UIRawImage>(
            CreateAdditionalArrows(Texture::LoadAsset(assets, "sprites/UpBlipArrow"), o->GetTransform(), "upArrow"));
        record.downArrow = Handle<UIRawImage>(CreateAdditionalArrows(
            Texture::LoadAsset(assets, "sprites/DownBlipArrow"), o->GetTransform(), "downArrow"));
    }
    return record;
}

}  // namespace UIHelper

// Builds the masked map image, then reads the map's place in the world from mapExample, and last
// makes the direction object. PlaceAndRotateMinimap, GetUIPosition and SetBlip all need that
// object. Each call creates a new map image and a new direction object.
void UIManager::SetUpMinimap() {
    UIRawImage* frame = CharacterUI.mapMask.Get();
    if (frame == nullptr) return;
    World& world = GetWorld();
    // Invisible, still masking.
    frame->color = Color{1.0f, 1.0f, 1.0f, 1.0f / 255.0f};
    if (frame->Owner().GetComponent<UIMask>() == nullptr) frame->Owner().AddComponent<UIMask>();

    UICanvas* canvas = Helper::NewCanvas("Map Placeholder", frame->GetTransform());
    SceneObject& placeholder = canvas->Owner();
    placeholder.SetLayer(frame->Owner().Layer());
    auto* picture = placeholder.AddComponent<UIRawImage>();
    picture->raycastTarget = false;
    if (UIRect* r = UIRect::Of(placeholder)) r->SetSizeDelta({kPlaceholderSize, kPlaceholderSize});
    placeholder.GetTransform().SetLocalScale(Vec3(1.0f));
    CharacterUI.mapPlaceholder = Handle<UIRawImage>(picture);

    // With no game manager there is nothing to tie the map to the world, so the frame is hidden
    // and no direction object is made.
    const GameManager* gm = gameManager.Get();
    if (gm == nullptr) {
        frame->Owner().SetActive(false);
        return;
    }
    const Helper::MinimapParameters& parameters = gm->minimapParameters;
    if (parameters.mapTexture) picture->texture = parameters.mapTexture;
    std::array<Vec3, 4> corners{};  // lower-left, upper-left, upper-right, lower-right
    const UIRawImage* example = parameters.mapExample.Get();
    if (example != nullptr) {
        mapCenterPosition = example->GetTransform().Position();
        corners = example->Rect().WorldCorners();
    }
    // The three reference points are flattened to one height, so a picture hung above or below the
    // level gives the same scale and direction.
    mapCenterPosition.y = 0.0f;
    for (Vec3& c : corners) c.y = 0.0f;
    mapCornerPosition = corners[0];
    // Halfway between the two upper corners is the middle of the top edge; seen from the centre,
    // it gives the map's up.
    if (example != nullptr) mapMiddleCenterPosition = (corners[1] + corners[2]) * 0.5f;
    mapPictureCorners_ = corners;
    // The level is drawn from above at the first placement, when every collider of the scene exists.
    mapPicturePending_ = mapPictureDrawn_ = !picture->texture && example != nullptr;

    // An object whose rotation stands for the map's axes: once it looks from the centre to the top
    // edge, a world direction turned into its local space has x along the map's right and z along
    // the map's up.
    SceneObject* direction = world.CreateObject("correct direction");
    direction->SetHideFlags(kHideInHierarchy);
    direction->GetTransform().SetPosition(mapCenterPosition);
    // Two points that coincide give no direction to look in, so the object then keeps its initial
    // rotation.
    if (Distance(mapMiddleCenterPosition, mapCenterPosition) > kMinMapSpan)
        direction->GetTransform().LookAt(mapMiddleCenterPosition, kVec3Up);
    convertDirectionObject = direction->GetHandle();
}

void UIManager::UpdateMinimap() {
    const GameManager* gm = gameManager.Get();
    if (gm == nullptr || gm->controllers.empty()) return;
    // Owners destroy their images when they die or are taken; their records go with them.
    PruneMinimapImages();
    const Helper::MinimapParameters& parameters = gm->minimapParameters;
    if (!parameters.useMinimap) {
        if (UIRawImage* frame = CharacterUI.mapMask.Get()) Show(frame, false);
        return;
    }
    const Controller* character = gm->CurrentController();
    if (character == nullptr) return;
    // The character's own transform stands in for the view when there is no camera rig or its
    // camera is gone.
    const Transform* view = &character->GetTransform();
    if (const CameraController* rig = gm->CurrentCameraController())
        if (const Camera* camera = rig->Camera.Get()) view = &camera->GetTransform();
    PlaceAndRotateMinimap(*view, character->GetTransform(), parameters.mapScale, parameters.rotateMinimap);
}

// Half the diagonal of the map in the world. PlaceAndRotateMinimap measures the same
// centre-to-corner line on the UI image, so the ratio of the two converts world distance to UI
// distance.
float UIManager::MapSpan() const { return Distance(Ground(mapCenterPosition), Ground(mapCornerPosition)); }

// Turns and sizes the map first, then measures it, then moves it: the scale is read from the
// resized image and the offset uses its new rotation. It also stores deltaAngle, characterHeight
// and mapDistanceScale, which SetBlip and its helpers read, so blips placed before this call use
// the previous values.
void UIManager::PlaceAndRotateMinimap(const Transform& cameraTransform, const Transform& controllerTransform,
                                      float scale, bool rotate) {
    UIRawImage* placeholder = CharacterUI.mapPlaceholder.Get();
    UIRawImage* frame = CharacterUI.mapMask.Get();
    const SceneObject* direction = convertDirectionObject.Get();
    if (placeholder == nullptr || frame == nullptr || direction == nullptr) return;
    if (mapPicturePending_) {
        // Cleared before drawing, so the picture is drawn once per request even if no texture
        // comes back. RefreshMapPicture asks again.
        mapPicturePending_ = false;
        MapPictureSettings settings;
        settings.mask = MapLayers(GetWorld());
        placeholder->texture =
            RenderMapPicture(GetWorld(), mapPictureCorners_[0], mapPictureCorners_[3], mapPictureCorners_[1], settings);
    }
    if (!placeholder->texture) return;
    Transform& t = placeholder->GetTransform();
    const Transform& d = direction->GetTransform();
    if (rotate) {
        deltaAngle = DeltaAngle(cameraTransform.EulerAngles().y, d.EulerAngles().y);
        t.SetLocalEulerAngles({0.0f, 0.0f, -deltaAngle});
    }
    if (UIRect* r = UIRect::Of(placeholder->Owner())) r->SetSizeDelta(Vec2(kPlaceholderSize * scale));
    characterHeight = controllerTransform.Position().y;

    // Without a map rectangle in the world there is no scale: nothing is placed (told once).
    const float span = MapSpan();
    // Guards the division below. The zero scale also makes SetBlip stop before placing blips,
    // except for the own cursor, which needs no scale.
    if (span < kMinMapSpan) {
        mapDistanceScale = 0.0f;
        if (!warnedNoMapSpan_) {
            warnedNoMapSpan_ = true;
            Log::Warning("UIManager",
                         "<color=yellow>The minimap has no size in the world</color> [mapExample]. "
                         "Place the map picture over the level; the map and its blips stay where they are.");
        }
        return;
    }
    const std::array<Vec3, 4> corners = placeholder->Rect().WorldCorners();
    // For example, a 100 x 100 map has a span of about 70.7; an image 512 UI units wide in world
    // space has a half diagonal of about 362, which gives 5.12 UI units per world unit.
    mapDistanceScale = Distance(placeholder->Rect().WorldCenter(), corners[0]) / span;

    // The vector runs from the character to the map's centre, so shifting the image by it brings
    // the character's spot to the frame's centre. With the character 10 units to the map's right,
    // a scale of 5.12 and no turn, the image moves 51.2 to the left.
    const Vec3 o = Ground(mapCenterPosition - controllerTransform.Position());
    const Vec3 local = d.InverseTransformDirection(o);
    const Vec3 onMap = Normalize(t.Rotation() * Vec3{local.x, local.z, 0.0f});
    t.SetPosition(frame->Rect().WorldCenter() + onMap * Length(o) * mapDistanceScale);
}

// Uses the same conversion as PlaceAndRotateMinimap, but starts from the map image where it now
// lies. At a scale of 5.12 with no turn, an object 10 right and 5 up from the map's centre lands
// 51.2 right and 25.6 up from the image's centre. The result isn't limited to the frame;
// SetBlipPosition does that.
Vec3 UIManager::GetUIPosition(const Transform& objectTransform) const {
    const UIRawImage* placeholder = CharacterUI.mapPlaceholder.Get();
    const SceneObject* direction = convertDirectionObject.Get();
    if (placeholder == nullptr || direction == nullptr) return Vec3(0.0f);
    const Transform& t = placeholder->GetTransform();
    const Vec3 v = Ground(objectTransform.Position() - mapCenterPosition);
    const Vec3 local = direction->GetTransform().InverseTransformDirection(v);
    return t.Position() + Normalize(t.Rotation() * Vec3{local.x, local.z, 0.0f}) * Length(v) * mapDistanceScale;
}

// Yaw is subtracted because it runs opposite to the turn about z on the canvas, and mapYaw is
// added back so that facing the map's up gives zero: with both yaws at 90 and deltaAngle 0, the
// blip stands upright. deltaAngle adds the same turn the map image has.
void UIManager::SetBlipRotation(const Transform& mainTransform, UIRawImage& blipImage) const {
    const SceneObject* direction = convertDirectionObject.Get();
    const float mapYaw = direction != nullptr ? direction->GetTransform().EulerAngles().y : 0.0f;
    blipImage.GetTransform().SetEulerAngles({0.0f, 0.0f, -mainTransform.EulerAngles().y - deltaAngle + mapYaw});
}

// Places a blip at a point from GetUIPosition. A blip that needn't stay visible goes under the
// frame, where the mask cuts it off; a pinned one goes to the frame's parent, if there is one. The
// parent is changed before the position is set, so the position has the last word.
void UIManager::SetBlipPosition(UIRawImage& blipImage, Vec3 position, bool blipsAreAlwaysVisible) const {
    UIRawImage* frame = CharacterUI.mapMask.Get();
    if (frame == nullptr) return;
    Transform& blip = blipImage.GetTransform();
    Transform* parent = &frame->GetTransform();
    if (blipsAreAlwaysVisible) {
        // Pinned to the frame's edge, outside the mask.
        const std::array<Vec3, 4> c = frame->Rect().WorldCorners();
        if (CharacterUI.currentMiniMapType == UIHelper::MiniMapType::Rectangle) {
            // Taking min and max of opposite corners keeps the bounds in order, which std::clamp
            // requires, even if the frame is mirrored.
            position.x = std::clamp(position.x, std::min(c[0].x, c[2].x), std::max(c[0].x, c[2].x));
            position.y = std::clamp(position.y, std::min(c[0].y, c[2].y), std::max(c[0].y, c[2].y));
        } else {
            // Half the frame's left edge serves as the radius. For an edge of 200, a blip 150 from
            // the centre is pulled in along the same direction to 100.
            const float r = Distance(c[0], c[1]) * 0.5f;
            const Vec3 centre = frame->Rect().WorldCenter();
            if (Distance(position, centre) > r) position = centre + Normalize(position - centre) * r;
        }
        if (Transform* above = frame->GetTransform().Parent()) parent = above;
    }
    if (blip.Parent() != parent) blip.SetParent(parent, true);
    blip.SetPosition(position);
}

// Updates one blip, taking the image from the record if there is one and otherwise rawImage, which
// has no height arrows. The type "rotationOnly" keeps the image at its parent's origin,
// "positionOnly" places it without turning, and any other text does both.
void UIManager::SetBlip(const Transform& mainTransform, std::string_view type,
                        const UIHelper::MinimapImage* minimapImage, UIRawImage* rawImage) {
    if (convertDirectionObject.Empty()) return;
    UIRawImage* image = minimapImage != nullptr ? minimapImage->image.Get() : rawImage;
    if (image == nullptr) return;
    const GameManager* gm = gameManager.Get();
    if (gm == nullptr || !gm->minimapParameters.useMinimap) {
        Show(image, false);
        return;
    }
    const Helper::MinimapParameters& p = gm->minimapParameters;
    image->GetTransform().SetLocalScale(Vec3(1.0f));

    // Height arrows
    UIRawImage* up = minimapImage != nullptr ? minimapImage->upArrow.Get() : nullptr;
    UIRawImage* down = minimapImage != nullptr ? minimapImage->downArrow.Get() : nullptr;
    // Heights are compared with the character's height saved by PlaceAndRotateMinimap. Within 1
    // unit neither arrow shows: at a difference of 1.5 the up arrow appears, at exactly 1 none
    // does.
    if (up != nullptr && down != nullptr) {
        const float dy = mainTransform.Position().y - characterHeight;
        Show(up, dy > 1.0f);
        Show(down, dy < -1.0f);
    }

    // Turn
    const bool ownCursor = type == "rotationOnly";
    if (type == "positionOnly") {
        image->GetTransform().SetEulerAngles(Vec3(0.0f));
    } else if (!ownCursor) {
        if (p.rotateBlips)
            SetBlipRotation(mainTransform, *image);
        else
            image->GetTransform().SetEulerAngles(Vec3(0.0f));
    }

    // Size and place
    const float a = kBlipSize * p.blipsScale;
    if (ownCursor) {
        SetSize(image, a);
        image->GetTransform().SetLocalPosition(Vec3(0.0f));
        // When the map turns with the camera the cursor stays upright; on a fixed map the cursor
        // itself has to show the heading. rotateBlips has no say here.
        if (!p.rotateMinimap)
            SetBlipRotation(mainTransform, *image);
        else
            image->GetTransform().SetEulerAngles(Vec3(0.0f));
        return;
    }
    if (mapDistanceScale <= 0.0f) return;  // no map scale yet
    const Vec3 position = GetUIPosition(mainTransform);
    float size = a;
    if (p.blipsAreAlwaysVisible && p.scaleBlipsByDistance) {
        const UIRawImage* frame = CharacterUI.mapMask.Get();
        const float d = frame != nullptr ? Distance(frame->Rect().WorldCenter(), position) : 0.0f;
        // blipsVisibleDistance is in world units, so it is converted to compare with d, a UI
        // distance. d comes from the position before pinning, so a blip held at the edge goes on
        // shrinking as its owner moves away.
        const float limit = p.blipsVisibleDistance * mapDistanceScale;
        // With blipsScale 1 and a limit of 100, a blip at 120 gets 30 - 0.5 * 20 = 20, and from
        // 160 on its size is 0.
        if (d > limit) size = std::max(0.0f, a - 0.5f * p.blipsScale * (d - limit));
    }
    SetSize(image, size);
    SetSize(up, size * 0.5f);
    SetSize(down, size * 0.5f);
    SetBlipPosition(*image, position, p.blipsAreAlwaysVisible);
}

void UIManager::PruneMinimapImages() {
    std::erase_if(allMinimapImages, [](const UIHelper::MinimapImage& m) { return m.image.Empty(); });
}

// Only asks for a redraw, which happens at the next PlaceAndRotateMinimap. A picture supplied
// through mapTexture is left alone, because mapPictureDrawn_ is set only when the map had none.
void UIManager::RefreshMapPicture() {
    if (mapPictureDrawn_) mapPicturePending_ = true;
}

void UIManager::DisableAllBlips() {
    PruneMinimapImages();
    for (const UIHelper::MinimapImage& m : allMinimapImages) Show(m.image.Get(), false);
}

// Shows each registered blip whatever useMinimap says; the next SetBlip hides it again if the map
// is off. SetBlip itself never turns a blip's image back on.
void UIManager::EnableAllBlips() {
    PruneMinimapImages();
    for (const UIHelper::MinimapImage& m : allMinimapImages) Show(m.image.Get(), true);
}

// Removes character blips whose controller is gone or has no health left, destroying the image's
// object and dropping the record in the same pass. Records made by CreateNewBlip stay, as do those
// of living characters.
void UIManager::ResetMinimap() {
    World& world = GetWorld();
    std::erase_if(allMinimapImages, [&world](const UIHelper::MinimapImage& m) {
        if (m.isBlipComponent) return false;
        const Controller* c = m.controller.Get();
        UIRawImage* image = m.image.Get();
        if (c == nullptr) {
            if (image != nullptr) world.Destroy(&image->Owner());
            return true;
        }
        if (c->health <= 0.0f && image != nullptr) {
            world.Destroy(&image->Owner());
            return true;
        }
        return false;
    });
}
