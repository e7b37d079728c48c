// The minimap: the map's tie to the world, blips placed, turned, pinned and shrunk, height arrows, a map
// without size, blips whose images are gone, and the level's picture made from its colliders.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ai/AIController.h"
#include "app/GameTypes.h"
#include "character/Controller.h"
#include "inventory/PickupItem.h"
#include "level/GameManager.h"
#include "level/GenerateFloor.h"
#include "platform/display/Display.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MapPicture.h"
#include "platform/ui/UICanvas.h"
#include "tests/support/WorldFixture.h"
#include "ui/Blip.h"
#include "ui/UIManager.h"

using namespace platform;

namespace {

class MinimapTest : public testing_support::WorldFixture {
protected:
    MinimapTest() {
        RegisterGameTypes();
        WorldSettings s;
        s.contentRoot = testing_support::ContentDir();
        ResetWorld(s);
        Log::SetConsoleEnabled(false);
        W().GetSystem<Display>().SetScreenSize(800, 600);
    }
    ~MinimapTest() override { Log::SetConsoleEnabled(true); }

    /// The UI root with a 200 x 200 map frame in the screen's middle, a game manager whose map picture
    /// covers 100 x 100 m around the origin (up = +z), the map scaled to 2 UI units per metre, the map set up.
    void Build(bool withExample = true, UIHelper::MiniMapType shape = UIHelper::MiniMapType::Circle) {
        SceneObject* root = W().CreateObject("UI Manager");
        root->AddComponent<UICanvas>();
        ui_ = root->AddComponent<UIManager>();
        SceneObject* frame = W().CreateObject("Map Mask", &root->GetTransform());
        frame->AddComponent<UIRect>()->SetSizeDelta({200.0f, 200.0f});
        ui_->CharacterUI.mapMask = Handle<UIRawImage>(frame->AddComponent<UIRawImage>());
        ui_->CharacterUI.currentMiniMapType = shape;

        SceneObject* gmObject = W().CreateObject("Game Manager");
        gmObject->SetActive(false);
        gm_ = gmObject->AddComponent<GameManager>();
        Helper::MinimapParameters& p = gm_->minimapParameters;
        p.useMinimap = true;
        p.rotateMinimap = false;
        p.mapTexture = std::make_shared<Texture>("map", 4, 4);
        p.mapScale = 2.0f * 50.0f / 256.0f;  // the placeholder's half diagonal over the map's: 2 units per metre
        if (withExample) {
            SceneObject* canvas = W().CreateObject("Map Example");
            canvas->GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});  // lying flat, its top towards +z
            canvas->AddComponent<UICanvas>()->renderMode = CanvasRenderMode::WorldSpace;
            UIRect::Of(*canvas)->SetSizeDelta({100.0f, 100.0f});
            p.mapExample = Handle<UIRawImage>(canvas->AddComponent<UIRawImage>());
        }
        gmObject->SetActive(true);
        ui_->gameManager = Handle<GameManager>(gm_);
        ui_->SetUpMinimap();

        player_ = W().CreateObject("Player");
        player_->GetTransform().SetPosition({10.0f, 0.0f, 10.0f});
        camera_ = W().CreateObject("Camera");
        Place();
    }
    void Place() {
        const auto& p = gm_->minimapParameters;
        ui_->PlaceAndRotateMinimap(camera_->GetTransform(), player_->GetTransform(), p.mapScale, p.rotateMinimap);
    }
    /// An item blip at the player plus offset, placed once; its offset from the frame centre in UI units.
    Vec2 BlipAt(const Vec3& offset, UIHelper::MinimapImage* record = nullptr, float* size = nullptr) {
        SceneObject* owner = W().CreateObject("Item");
        owner->GetTransform().SetPosition(player_->GetTransform().Position() + offset);
        Handle<UIRawImage> raw;
        UIHelper::MinimapImage m = UIHelper::CreateNewBlip(*ui_, raw, std::make_shared<Texture>("dot", 2, 2),
                                                           Color::White(), "Item Blip", true);
        EXPECT_FALSE(m.image.Empty());
        ui_->SetBlip(owner->GetTransform(), "positionOnly", &m, nullptr);
        if (record != nullptr) *record = m;
        UIRawImage* image = m.image.Get();
        if (size != nullptr) *size = UIRect::Of(image->Owner())->SizeDelta().x;
        return Vec2(image->GetTransform().Position()) - Vec2(Centre());
    }
    Vec3 Centre() const { return ui_->CharacterUI.mapMask.Get()->Rect().WorldCenter(); }

    UIManager* ui_ = nullptr;
    GameManager* gm_ = nullptr;
    SceneObject* player_ = nullptr;
    SceneObject* camera_ = nullptr;
};

TEST_F(MinimapTest, TheMapKeepsThePlayerAtTheCentreAndABlipNorthIsDrawnAboveIt) {
    Build();
    // The designer's picture is the map's, and a change of the level does not replace it.
    const std::shared_ptr<const Texture> designers = ui_->CharacterUI.mapPlaceholder.Get()->texture;
    EXPECT_EQ(designers, gm_->minimapParameters.mapTexture);
    ui_->RefreshMapPicture();
    Place();
    EXPECT_EQ(ui_->CharacterUI.mapPlaceholder.Get()->texture, designers);
    EXPECT_NEAR(ui_->mapDistanceScale, 2.0f, 1e-3f);
    // The player's own spot on the map is the frame centre.
    const Vec3 self = ui_->GetUIPosition(player_->GetTransform());
    EXPECT_NEAR(Distance(self, Centre()), 0.0f, 1e-2f);
    const Vec2 north = BlipAt({0.0f, 0.0f, 25.0f});
    EXPECT_NEAR(north.x, 0.0f, 1e-2f);
    EXPECT_NEAR(north.y, 50.0f, 1e-2f);
    const Vec2 east = BlipAt({10.0f, 0.0f, 0.0f});
    EXPECT_NEAR(east.x, 20.0f, 1e-2f);
    EXPECT_NEAR(east.y, 0.0f, 1e-2f);
}

TEST_F(MinimapTest, ATurnedCameraTurnsTheMapAndWhatIsAheadIsDrawnUp) {
    Build();
    gm_->minimapParameters.rotateMinimap = true;
    camera_->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // clockwise from above: facing +x
    Place();
    const float turn = ui_->CharacterUI.mapPlaceholder.Get()->GetTransform().LocalEulerAngles().z;
    EXPECT_NEAR(turn, 90.0f, 1e-3f);  // counter-clockwise on screen
    const Vec2 ahead = BlipAt({25.0f, 0.0f, 0.0f});
    EXPECT_NEAR(ahead.x, 0.0f, 1e-2f);
    EXPECT_NEAR(ahead.y, 50.0f, 1e-2f);
}

TEST_F(MinimapTest, AlwaysVisibleBlipsArePinnedToTheFramesEdge) {
    for (auto shape : {UIHelper::MiniMapType::Circle, UIHelper::MiniMapType::Rectangle}) {
        ResetWorld([] {
            WorldSettings s;
            s.contentRoot = testing_support::ContentDir();
            return s;
        }());
        W().GetSystem<Display>().SetScreenSize(800, 600);
        Build(true, shape);
        gm_->minimapParameters.blipsAreAlwaysVisible = true;
        const Vec2 far = BlipAt({30.0f, 0.0f, 40.0f});  // 60, 80 units: 100 from the centre, outside
        if (shape == UIHelper::MiniMapType::Circle) {
            EXPECT_NEAR(Length(far), 100.0f, 1e-2f);
            EXPECT_NEAR(far.x / far.y, 0.75f, 1e-3f);
        } else {
            EXPECT_NEAR(far.x, 60.0f, 1e-2f);
            EXPECT_NEAR(far.y, 80.0f, 1e-2f);
            const Vec2 farther = BlipAt({80.0f, 0.0f, 45.0f});
            EXPECT_NEAR(farther.x, 100.0f, 1e-2f);
            EXPECT_NEAR(farther.y, 90.0f, 1e-2f);
        }
    }
}

TEST_F(MinimapTest, PinnedBlipsShrinkBeyondTheVisibleDistance) {
    Build(true, UIHelper::MiniMapType::Rectangle);
    auto& p = gm_->minimapParameters;
    p.blipsAreAlwaysVisible = p.scaleBlipsByDistance = true;
    p.blipsVisibleDistance = 70.0f;  // L = 140 units
    struct Case {
        float metres, size;
    } cases[] = {{50.0f, 30.0f}, {90.0f, 10.0f}, {110.0f, 0.0f}};
    for (const Case& c : cases) {
        float size = -1.0f;
        BlipAt({0.0f, 0.0f, c.metres}, nullptr, &size);
        EXPECT_NEAR(size, c.size, 1e-2f) << c.metres;
    }
}

TEST_F(MinimapTest, HeightArrowsShowMoreThanAMetreAboveOrBelow) {
    Build();
    struct Case {
        float dy;
        bool up, down;
    } cases[] = {{1.5f, true, false}, {0.5f, false, false}, {-1.5f, false, true}};
    for (const Case& c : cases) {
        UIHelper::MinimapImage m;
        BlipAt({5.0f, c.dy, 0.0f}, &m);
        ASSERT_FALSE(m.upArrow.Empty());
        EXPECT_EQ(m.upArrow.Get()->Owner().ActiveSelf(), c.up) << c.dy;
        EXPECT_EQ(m.downArrow.Get()->Owner().ActiveSelf(), c.down) << c.dy;
    }
}

TEST_F(MinimapTest, AMapWithoutSizeInTheWorldPlacesNothingAndSaysSoOnce) {
    std::string out;
    const int sink = Log::AddSink([&out](const LogRecord& r) { out += r.Line() + "\n"; });
    Build(/*withExample=*/false);
    Place();
    Log::RemoveSink(sink);
    const Vec3 at = ui_->CharacterUI.mapPlaceholder.Get()->GetTransform().Position();
    EXPECT_TRUE(IsFinite(at));
    const Vec2 blip = BlipAt({0.0f, 0.0f, 25.0f});
    EXPECT_TRUE(IsFinite(blip));
    std::size_t n = 0;
    for (std::size_t i = out.find("no size in the world"); i != std::string::npos;
         i = out.find("no size in the world", i + 1))
        ++n;
    EXPECT_EQ(n, 1u) << out;
}

TEST_F(MinimapTest, BlipsWhoseImagesAreGoneAreDroppedAndCharacterBlipsOfTheDeadReset) {
    Build();
    UIHelper::MinimapImage kept, gone;
    BlipAt({1.0f, 0.0f, 0.0f}, &kept);
    BlipAt({2.0f, 0.0f, 0.0f}, &gone);
    ui_->allMinimapImages = {kept, gone};
    W().Destroy(&gone.image.Get()->Owner());
    ui_->DisableAllBlips();
    ASSERT_EQ(ui_->allMinimapImages.size(), 1u);
    EXPECT_FALSE(kept.image.Get()->Owner().ActiveSelf());
    ui_->EnableAllBlips();
    EXPECT_TRUE(kept.image.Get()->Owner().ActiveSelf());

    // A character blip whose character has gone.
    UIHelper::MinimapImage orphan = kept;
    orphan.isBlipComponent = false;
    ui_->allMinimapImages = {orphan};
    ui_->ResetMinimap();
    EXPECT_TRUE(ui_->allMinimapImages.empty());
    EXPECT_TRUE(kept.image.Empty());
}

TEST_F(MinimapTest, BlipComponentFollowsItsObject) {
    Build();
    SceneObject* crate = W().CreateObject("Crate");
    crate->GetTransform().SetPosition({10.0f, 0.0f, 20.0f});
    auto* blip = crate->AddComponent<Blip>();
    blip->icon = std::make_shared<Texture>("icon", 2, 2);
    Frames(1);
    ASSERT_FALSE(blip->blipImage.image.Empty());
    EXPECT_EQ(ui_->allMinimapImages.size(), 1u);
    const Vec2 at = Vec2(blip->blipImage.image.Get()->GetTransform().Position()) - Vec2(Centre());
    EXPECT_NEAR(at.y, 20.0f, 0.5f);  // 10 m north of the player
}

TEST_F(MinimapTest, LevelPictureShowsWhatStandsOnTheFloorAndNotTriggers) {
    auto box = [this](Vec3 c, Vec3 size, bool trigger) {
        SceneObject* o = W().CreateObject("Box");
        o->GetTransform().SetPosition(c);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
    };
    box({0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}, false);  // floor, top at 0
    box({5.0f, 1.0f, 5.0f}, {4.0f, 2.0f, 4.0f}, false);     // a block in the upper-right quarter
    box({-5.0f, 1.0f, 5.0f}, {4.0f, 2.0f, 4.0f}, true);     // a trigger in the upper-left quarter
    Frames(1);
    MapPictureSettings s;
    s.width = s.height = 20;
    auto picture = RenderMapPicture(W(), {-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, s);
    ASSERT_NE(picture, nullptr);
    const Color32 floor = picture->Pixel(10, 3), block = picture->Pixel(15, 15), trigger = picture->Pixel(5, 15);
    EXPECT_GT(block.r, floor.r + 60);
    EXPECT_EQ(trigger.r, floor.r);
    EXPECT_EQ(RenderMapPicture(W(), {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, s), nullptr);
}

/// A shipped level at its build index, seed 7, three frames in; null when it does not load.
std::unique_ptr<World> LoadedLevel(int buildIndex) {
    RegisterGameTypes();
    WorldSettings s;
    s.seed = 7;
    s.contentRoot = testing_support::ContentDir();
    auto world = std::make_unique<World>(s);
    Log::SetConsoleEnabled(false);
    if (!world->LoadSceneNow(buildIndex)) return nullptr;
    for (int i = 0; i < 3; ++i) world->Tick(1.0f / 60.0f);
    return world;
}

// The shipped level with soldiers and items: each soldier and each item lying about is on the map where the
// map puts its owner, soldiers in their opponents' colour, items with height arrows; a taken item leaves the
// map and the UI root's list.
TEST(MinimapLevel, SoldiersAndItemsAreOnTheMapUntilTaken) {
    auto level = LoadedLevel(3);
    ASSERT_NE(level, nullptr);
    World& world = *level;
    UIManager* ui = world.FindFirst<UIManager>();
    ASSERT_NE(ui, nullptr);
    auto onMap = [&](const UIRawImage& blip, const Transform& owner) {
        return Distance(Vec2(blip.GetTransform().Position()), Vec2(ui->GetUIPosition(owner))) < 0.05f;
    };

    const auto soldiers = world.FindAll<AIController>();
    ASSERT_FALSE(soldiers.empty());
    for (const AIController* soldier : soldiers) {
        const UIRawImage* blip = soldier->blipRawImage.Get();
        ASSERT_NE(blip, nullptr) << soldier->Owner().Name();
        EXPECT_EQ(blip->Owner().Name(), "AI Blip");
        EXPECT_EQ(blip->color, soldier->opponentBlipColor);
        EXPECT_TRUE(onMap(*blip, soldier->GetTransform())) << soldier->Owner().Name();
    }
    std::vector<PickupItem*> items;
    for (PickupItem* item : world.FindAll<PickupItem>())
        if (item->Enabled() && !item->Taken()) items.push_back(item);
    ASSERT_FALSE(items.empty());
    for (const PickupItem* item : items) {
        const UIRawImage* blip = item->minimapImage.image.Get();
        ASSERT_NE(blip, nullptr) << item->Owner().Name();
        EXPECT_EQ(blip->Owner().Name(), "Pick-up Item Blip");
        EXPECT_FALSE(item->minimapImage.upArrow.Empty());
        EXPECT_FALSE(item->minimapImage.downArrow.Empty());
        EXPECT_TRUE(onMap(*blip, item->GetTransform())) << item->Owner().Name();
    }
    // The player's cursor, the soldiers and the items.
    EXPECT_EQ(ui->allMinimapImages.size(), 1 + soldiers.size() + items.size());

    Controller* player = world.FindFirst<Controller>();
    ASSERT_NE(player, nullptr);
    PickupItem* taken = items.front();
    const Handle<UIRawImage> blip = taken->minimapImage.image;
    ASSERT_TRUE(taken->PickUpObject(player->Owner()));
    world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(blip.Empty());
    EXPECT_EQ(ui->allMinimapImages.size(), soldiers.size() + items.size());
}

// On the growing floor the map is drawn from the level; each time the floor grows it is drawn again, so the
// new tiles show.
TEST(MinimapLevel, TheGrowingFloorsMapIsDrawnAgainWhenTheFloorGrows) {
    auto level = LoadedLevel(4);
    ASSERT_NE(level, nullptr);
    World& world = *level;
    UIManager* ui = world.FindFirst<UIManager>();
    ASSERT_NE(ui, nullptr);
    UIRawImage* picture = ui->CharacterUI.mapPlaceholder.Get();
    ASSERT_NE(picture, nullptr);
    const std::shared_ptr<const Texture> first = picture->texture;
    ASSERT_NE(first, nullptr);
    GenerateFloor* floor = world.FindFirst<GenerateFloor>();
    ASSERT_NE(floor, nullptr);

    // Ahead of the first tile's middle (away from the props) the floor grows a row.
    Controller* player = world.FindFirst<Controller>();
    ASSERT_NE(player, nullptr);
    player->GetTransform().SetPosition({-8.0f, 0.0f, 2.0f});
    for (int i = 0; i < 5; ++i) world.Tick(1.0f / 60.0f);
    ASSERT_GT(floor->TileCount(), 0) << "the floor grew";
    EXPECT_NE(picture->texture, first) << "the map is drawn again";
    EXPECT_NE(picture->texture, nullptr);
}

}  // namespace
