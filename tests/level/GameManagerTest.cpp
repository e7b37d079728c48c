// The game manager: spawning into zones, control of the first character, pause and its menus, the
// game-over menu and the fast restart. Worlds read the shipped content (the "Input" settings, the stored
// "UI Manager") and start from the home scene, so a reload has a scene to go back to.

#include <gtest/gtest.h>

#include "camera/CameraController.h"
#include "character/CharacterHelper.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/GameManager.h"
#include "level/LevelTypes.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/SoundListener.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ui/UIEventTrigger.h"
#include "platform/ui/UIEvents.h"
#include "tests/support/WorldFixture.h"
#include "ui/UIButtons.h"
#include "ui/UIManager.h"

using namespace platform;

namespace {

class GameManagerTest : public testing_support::WorldFixture {
protected:
    GameManagerTest() {
        platform::RegisterPhysicsTypes();
        platform::RegisterAudioTypes();
        platform::RegisterUITypes();
        platform::RegisterDisplayTypes();
        ::RegisterUITypes();
        RegisterLevelTypes();
        WorldSettings s;
        s.seed = 99;
        s.contentRoot = testing_support::ContentDir();
        ResetWorld(s);
        EXPECT_TRUE(W().LoadSceneNow(0));
        W().GetSystem<InputSystem>().Scripted().PushStandardDevices();
        Frames(1);
    }
    ~GameManagerTest() override { W().GetSystem<AudioSystem>().SetPaused(false); }

    /// A flat floor whose top is at height 0.
    void Floor() {
        auto* box = W().CreateObject("Floor")->AddComponent<BoxCollider>();
        box->size = Vec3(60.0f, 1.0f, 60.0f);
        box->Owner().GetTransform().SetPosition(Vec3(0.0f, -0.5f, 0.0f));
    }
    BoxCollider* Box(const Vec3& centre, const Vec3& size, bool trigger = false) {
        auto* box = W().CreateObject("Box")->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        box->Owner().GetTransform().SetPosition(centre);
        return box;
    }
    SpawnZone* Zone(const Vec3& centre, const Vec3& scale, float yaw = 0.0f) {
        SceneObject* o = W().CreateObject("Spawn Zone");
        o->GetTransform().SetPosition(centre);
        o->GetTransform().SetLocalScale(scale);
        o->GetTransform().SetEulerAngles(Vec3(0.0f, yaw, 0.0f));
        return o->AddComponent<SpawnZone>();
    }
    /// A player-character template: controller, inventory, and a camera child with a listener.
    SceneObject* CharacterTemplate(const std::string& name) {
        SceneObject* t = W().CreateTemplate(name);
        auto* c = t->AddComponent<Controller>();
        t->AddComponent<InventoryManager>();
        SceneObject* cam = W().CreateObject("Camera", &t->GetTransform());
        cam->AddComponent<Camera>();
        cam->AddComponent<SoundListener>();
        c->thisCamera = Handle<SceneObject>(cam);
        c->CameraController = Handle<::CameraController>(cam->AddComponent<::CameraController>());
        c->SetEnabled(false);
        return t;
    }
    /// The game manager with its records; created (and its creation run) once configured.
    GameManager* Manager(std::vector<Helper::CharacterInGameManager> records) {
        SceneObject* o = W().CreateObject("Game Manager");
        o->SetActive(false);
        auto* gm = o->AddComponent<GameManager>();
        gm->Characters = std::move(records);
        o->SetActive(true);
        return gm;
    }
    /// One character spawned in a zone, the game manager's first frame run.
    GameManager* OneCharacter() {
        Floor();
        GameManager* gm = Manager({{Handle<SceneObject>(CharacterTemplate("Hero")),
                                    Handle<SpawnZone>(Zone(Vec3(0.0f), Vec3(2, 1, 2), 90.0f))}});
        Frames(1);
        return gm;
    }
    void PressPause() {
        auto& script = W().GetSystem<InputSystem>().Scripted();
        script.Push(InputEvent::KeyChange(InputScript::kKeyboard, Key::Escape, true));
        Frames(1);
        script.Push(InputEvent::KeyChange(InputScript::kKeyboard, Key::Escape, false));
        Frames(1);
    }
    static bool Shown(const Handle<SceneObject>& o) { return o && o.Get()->ActiveInHierarchy(); }
};

TEST_F(GameManagerTest, SpawnPointsStayInTheRectangleAndLandOnWhatIsBelow) {
    Floor();
    // A 0.8 m box inside the zone (below the ray's 1 m start height) and a trigger volume, which nothing stands on.
    Box(Vec3(3.0f, 0.4f, 0.0f), Vec3(2.0f, 0.8f, 4.0f));
    Box(Vec3(-3.0f, 0.5f, 0.0f), Vec3(2.0f, 1.0f, 4.0f), /*trigger=*/true);
    // A zone raised above a 2 m box puts the spawn on the box's top.
    Box(Vec3(20.0f, 1.0f, 0.0f), Vec3(4.0f, 2.0f, 4.0f));
    struct Case {
        Vec3 centre, scale;
        float yaw;
    };
    for (const Case& c : {Case{Vec3(0.0f), Vec3(10, 1, 4), 0.0f}, Case{Vec3(0.0f), Vec3(10, 1, 4), 45.0f},
                          Case{Vec3(20.0f, 3.0f, 0.0f), Vec3(2, 1, 2), 0.0f}}) {
        SpawnZone* zone = Zone(c.centre, c.scale, c.yaw);
        Frames(1);
        Vec3 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 400; ++i) {
            const Vec3 p = CharacterHelper::GetRandomPointInRectangleZone(*zone);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            // The rectangle stays aligned with the world's axes, whatever the zone's yaw.
            ASSERT_LE(std::abs(p.x - c.centre.x), c.scale.x / 2 + 1e-4f);
            ASSERT_LE(std::abs(p.z - c.centre.z), c.scale.z / 2 + 1e-4f);
            const float expected = c.centre.x > 10.0f ? 2.0f : (p.x >= 2.0f && p.x <= 4.0f ? 0.8f : 0.0f);
            ASSERT_NEAR(p.y, expected, 1e-4f) << "at x " << p.x;
        }
        // The whole rectangle is reached.
        EXPECT_LT(lo.x, c.centre.x - c.scale.x / 2 + 0.2f);
        EXPECT_GT(hi.x, c.centre.x + c.scale.x / 2 - 0.2f);
        EXPECT_LT(lo.z, c.centre.z - c.scale.z / 2 + 0.2f);
        EXPECT_GT(hi.z, c.centre.z + c.scale.z / 2 - 0.2f);
        W().Destroy(&zone->Owner());
    }
    // Nothing below: the zone's own height.
    SpawnZone* air = Zone(Vec3(100.0f, 5.0f, 0.0f), Vec3(2, 1, 2));
    EXPECT_FLOAT_EQ(CharacterHelper::GetRandomPointInRectangleZone(*air).y, 5.0f);
}

TEST_F(GameManagerTest, CreationSetsUpTheStoredUIAndASpareCamera) {
    Floor();
    SceneObject* editing = W().CreateObject("Editing Camera");
    auto* editCam = editing->AddComponent<Camera>();
    SceneObject* o = W().CreateObject("Game Manager");
    o->SetActive(false);
    auto* gm = o->AddComponent<GameManager>();
    gm->defaultCamera = Handle<Camera>(editCam);
    gm->minimapParameters.useMinimap = true;
    o->SetActive(true);

    UIManager* ui = gm->currentUIManager.Get();
    ASSERT_NE(ui, nullptr) << "made from the stored \"UI Manager\"";
    EXPECT_EQ(ui->Owner().Name(), "UI Manager");
    EXPECT_TRUE(ui->useMinimap);
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_FALSE(Shown(ui->SinglePlayerGame.SinglePlayerGamePause.MainObject));
    EXPECT_FALSE(Shown(ui->SinglePlayerGame.SinglePlayerGameGameOver.MainObject));
    EXPECT_FALSE(Shown(ui->gameOptions.MainObject));
    EXPECT_TRUE(Shown(ui->CharacterUI.MainObject));
    EXPECT_FALSE(Shown(ui->CharacterUI.Inventory.MainObject)) << "the wheel starts closed";
    ASSERT_NE(gm->CameraForSwitching(), nullptr);
    EXPECT_EQ(gm->CameraForSwitching()->Owner().Name(), "Camera for switching");
    EXPECT_EQ(gm->CameraForSwitching()->Owner().GetTransform().Parent(), &o->GetTransform());
    EXPECT_FALSE(gm->CameraForSwitching()->Owner().ActiveSelf());
    EXPECT_FALSE(editing->ActiveSelf());

    // No records: the error, nothing spawned, and the frame update stays idle.
    LogCapture log;
    Frames(2);
    EXPECT_TRUE(log.Contains("Game Manager hasn't any character.")) << log.Dump();
    EXPECT_TRUE(gm->controllers.empty());
}

TEST_F(GameManagerTest, TwoRecordsSpawnBothAndControlGoesToTheFirstSpawned) {
    Floor();
    // Mobile test mode shows the touch buttons.
    auto settings = std::make_shared<ProjectSettings>(*ProjectSettings::LoadAsset(W().GetAssets(), "Input"));
    settings->mobileDebug = true;
    SceneObject* heroT = CharacterTemplate("Hero");
    SceneObject* buddyT = CharacterTemplate("Buddy");
    SpawnZone* zoneA = Zone(Vec3(0.0f), Vec3(2, 1, 2), 90.0f);
    SpawnZone* zoneB = Zone(Vec3(10.0f, 0.0f, 0.0f), Vec3(2, 1, 2), 180.0f);
    SceneObject* o = W().CreateObject("Game Manager");
    o->SetActive(false);
    auto* gm = o->AddComponent<GameManager>();
    // Record 0 has no template: skipped; control, the listener and the facing go to the first one spawned.
    gm->Characters = {{Handle<SceneObject>(), Handle<SpawnZone>(zoneB)},
                      {Handle<SceneObject>(heroT), Handle<SpawnZone>(zoneA)},
                      {Handle<SceneObject>(buddyT), Handle<SpawnZone>(zoneB)}};
    o->SetActive(true);
    gm->projectSettings = settings;
    Frames(1);

    ASSERT_EQ(gm->controllers.size(), 2u);
    ASSERT_EQ(gm->inventoryManager.size(), 2u);
    ASSERT_EQ(gm->cameraController.size(), 2u);
    Controller* hero = gm->controllers[0].Get();
    Controller* buddy = gm->controllers[1].Get();
    ASSERT_TRUE(hero && buddy);
    EXPECT_EQ(hero->Owner().Name(), "Hero") << "named exactly like the template";
    EXPECT_EQ(buddy->Owner().Name(), "Buddy");
    EXPECT_TRUE(hero->Enabled());
    EXPECT_TRUE(buddy->Enabled());
    EXPECT_TRUE(gm->inventoryManager[0].Get()->Enabled());
    EXPECT_TRUE(hero->ActiveCharacter);
    EXPECT_FALSE(buddy->ActiveCharacter);
    EXPECT_TRUE(hero->thisCamera.Get()->GetComponent<SoundListener>()->Enabled());
    EXPECT_FALSE(buddy->thisCamera.Get()->GetComponent<SoundListener>()->Enabled());
    EXPECT_LT(glm::distance(hero->Owner().GetTransform().Position(), Vec3(0.0f)), 1.5f);
    EXPECT_GT(buddy->Owner().GetTransform().Position().x, 8.5f);
    EXPECT_NEAR(hero->Owner().GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(buddy->Owner().GetTransform().EulerAngles().y, 180.0f, 1e-3f);
    EXPECT_EQ(gm->CurrentCharacter, 0);

    // After 0.1 s the first character faces its zone and its rig's look angles follow.
    hero->Owner().GetTransform().SetEulerAngles(Vec3(0.0f, 10.0f, 0.0f));
    Step(0.15f);
    EXPECT_NEAR(hero->Owner().GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(hero->CameraController.Get()->_mouseAbsolute, Vec2(90.0f, 0.0f));
}

// A template may leave the camera to the character's own set-up: the listeners follow once it is found.
TEST_F(GameManagerTest, ListenersAreSettledWhenTheCamerasBecomeKnown) {
    Floor();
    SceneObject* heroT = CharacterTemplate("Hero");
    SceneObject* buddyT = CharacterTemplate("Buddy");
    for (SceneObject* t : {heroT, buddyT}) {
        auto* c = t->GetComponent<Controller>();
        c->thisCamera = {};
        c->CameraController = {};
    }
    SpawnZone* zone = Zone(Vec3(0.0f), Vec3(2, 1, 2));
    GameManager* gm = Manager({{Handle<SceneObject>(heroT), Handle<SpawnZone>(zone)},
                               {Handle<SceneObject>(buddyT), Handle<SpawnZone>(zone)}});
    Frames(1);
    ASSERT_EQ(gm->controllers.size(), 2u);
    Controller* hero = gm->controllers[0].Get();
    Controller* buddy = gm->controllers[1].Get();
    // What the character's set-up finds later: the rig for the hero, the camera object for the buddy. After
    // the set-up each rig sits under its own pivot.
    auto rigOf = [this](const Controller* c) -> Transform* {
        for (::CameraController* rig : W().FindAll<::CameraController>())
            if (rig->Controller.Get() == c) return &rig->GetTransform();
        return nullptr;
    };
    Transform* heroRig = rigOf(hero);
    Transform* buddyRig = rigOf(buddy);
    ASSERT_TRUE(heroRig && buddyRig);
    SceneObject* heroCam = &heroRig->Owner();
    SceneObject* buddyCam = &buddyRig->Owner();
    hero->CameraController = heroCam->GetComponent<::CameraController>()->HandleOf<::CameraController>();
    buddy->thisCamera = buddyCam->GetHandle();
    Frames(1);
    EXPECT_TRUE(heroCam->GetComponent<SoundListener>()->Enabled());
    EXPECT_FALSE(buddyCam->GetComponent<SoundListener>()->Enabled());
    // Settled once: what other code does with the listeners afterwards is left alone.
    buddyCam->GetComponent<SoundListener>()->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(buddyCam->GetComponent<SoundListener>()->Enabled());
}

TEST_F(GameManagerTest, TouchButtonsShowOnlyInMobileTestMode) {
    for (bool mobile : {false, true}) {
        Floor();
        SceneObject* o = W().CreateObject("Game Manager");
        o->SetActive(false);
        auto* gm = o->AddComponent<GameManager>();
        gm->Characters = {{Handle<SceneObject>(CharacterTemplate(mobile ? "M" : "D")), Handle<SpawnZone>()}};
        o->SetActive(true);
        UIManager* ui = gm->currentUIManager.Get();
        SceneObject* buttons = W().CreateObject("Buttons", &ui->Owner().GetTransform());
        buttons->SetActive(false);
        ui->UIButtonsMainObject = Handle<SceneObject>(buttons);
        auto settings = std::make_shared<ProjectSettings>();
        settings->mobileDebug = mobile;
        gm->projectSettings = settings;
        Frames(1);
        EXPECT_EQ(buttons->ActiveSelf(), mobile);
        // Without a zone: the world origin.
        EXPECT_LT(Distance(gm->controllers[0].Get()->Owner().GetTransform().Position(), Vec3(0.0f)), 1e-4f);
        W().LoadSceneNow(0);
    }
}

TEST_F(GameManagerTest, OnScreenPauseHasOneListenerAndHeldCrouchFollowsThePress) {
    GameManager* gm = OneCharacter();
    UIManager* ui = gm->currentUIManager.Get();
    Controller* hero = gm->CurrentController();
    ASSERT_TRUE(ui && hero);
    auto settings = std::make_shared<ProjectSettings>();
    settings->mobileDebug = true;
    settings->holdCrouchButton = true;
    ui->projectSettings = settings;
    for (int i = 0; i < UIHelper::kButtonCount; ++i) {
        SceneObject* b = W().CreateObject("Button " + std::to_string(i), &ui->Owner().GetTransform());
        ui->uiButtons[static_cast<std::size_t>(i)] = Handle<UIButton>(b->AddComponent<UIButton>());
    }
    // Set up twice (a second character, a re-enabling): still one pause per tap.
    UIHelper::SetMobileButtons(*hero, gm);
    UIHelper::SetMobileButtons(*hero, gm);
    UIButton* pause = ui->uiButtons[9].Get();
    EXPECT_EQ(pause->OnClick().ListenerCount(), 1);
    EXPECT_TRUE(pause->Owner().ActiveSelf());
    pause->Click();
    EXPECT_TRUE(gm->isPause);
    EXPECT_FALSE(ui->uiButtons[8].Get()->Owner().ActiveSelf());  // paused: no jump button
    gm->Pause(true);
    Frames(10);

    auto* crouch = ui->uiButtons[7].Get()->Owner().GetComponent<UIEventTrigger>();
    ASSERT_NE(crouch, nullptr);
    ASSERT_EQ(crouch->Entries().size(), 2u);
    PointerEventData data;
    crouch->OnUIEvent(UIEventKind::PointerDown, data);
    Frames(30);
    EXPECT_TRUE(hero->isCrouch);
    crouch->OnUIEvent(UIEventKind::PointerUp, data);
    Frames(60);
    EXPECT_FALSE(hero->isCrouch);
}

TEST_F(GameManagerTest, PauseTogglesTimeAudioMenusAndReleasesTheCharacterAfterADelay) {
    GameManager* gm = OneCharacter();
    UIManager* ui = gm->currentUIManager.Get();
    Controller* hero = gm->CurrentController();
    ASSERT_TRUE(ui && hero);
    const auto& pause = ui->SinglePlayerGame.SinglePlayerGamePause;

    PressPause();
    EXPECT_TRUE(gm->isPause);
    EXPECT_TRUE(hero->isPause);
    EXPECT_EQ(W().TimeScale(), 0.0f);
    EXPECT_TRUE(W().GetSystem<AudioSystem>().Paused());
    EXPECT_TRUE(Shown(pause.MainObject));
    EXPECT_TRUE(hero->CameraController.Get()->canUseCursorInPause);

    // Options and back again, inside the pause.
    pause.Options.Get()->Click();
    EXPECT_TRUE(Shown(ui->gameOptions.MainObject));
    EXPECT_FALSE(Shown(pause.MainObject));
    ui->gameOptions.back.Get()->Click();
    EXPECT_TRUE(Shown(pause.MainObject));
    EXPECT_FALSE(Shown(ui->gameOptions.MainObject));

    // Resume: time and audio at once, the character 0.1 s later.
    pause.Resume.Get()->Click();
    EXPECT_FALSE(gm->isPause);
    EXPECT_EQ(W().TimeScale(), 1.0f);
    EXPECT_FALSE(W().GetSystem<AudioSystem>().Paused());
    EXPECT_FALSE(Shown(pause.MainObject));
    EXPECT_FALSE(gm->IsOptions());
    EXPECT_TRUE(hero->isPause);
    Step(0.05f);
    EXPECT_TRUE(hero->isPause) << "input in the first 0.1 s does not reach the character";
    Step(0.07f);
    EXPECT_FALSE(hero->isPause);

    // A pause without its menu (the mobile button's kind of call with showUI off).
    gm->Pause(false);
    EXPECT_TRUE(gm->isPause);
    EXPECT_FALSE(Shown(pause.MainObject));
    // Pausing again before a pending release must not let that release unpause the character.
    gm->Pause(true);
    gm->Pause(true);
    EXPECT_TRUE(gm->isPause);
    Step(0.3f);  // time is stopped: the release from the resume above waits
    EXPECT_TRUE(hero->isPause);
    PressPause();
    EXPECT_FALSE(gm->isPause);
    Step(0.12f);
    EXPECT_FALSE(hero->isPause);
}

TEST_F(GameManagerTest, PauseIsRefusedWhileTheWheelIsOpenOrTheCharacterIsDead) {
    GameManager* gm = OneCharacter();
    UIManager* ui = gm->currentUIManager.Get();
    SceneObject* wheel = ui->CharacterUI.Inventory.MainObject.Get();
    ASSERT_NE(wheel, nullptr);
    wheel->SetActive(true);
    PressPause();
    EXPECT_FALSE(gm->isPause);
    wheel->SetActive(false);

    Controller* hero = gm->CurrentController();
    hero->health = 0.0f;
    PressPause();
    EXPECT_FALSE(gm->isPause);
    EXPECT_EQ(W().TimeScale(), 1.0f);
    // The dead character gets the game-over menu instead, and its buttons work.
    const auto& over = ui->SinglePlayerGame.SinglePlayerGameGameOver;
    EXPECT_TRUE(Shown(over.MainObject));
    EXPECT_FALSE(gm->FastRestartPending());
    over.Exit.Get()->Click();
    EXPECT_TRUE(W().QuitRequested());
}

TEST_F(GameManagerTest, DeathWithoutAGameOverMenuReloadsTheSceneOnceAfterOneSecond) {
    Floor();
    // The scene's own UI root, without a game-over menu.
    SceneObject* root = W().CreateObject("UI");
    root->AddComponent<UIManager>();
    GameManager* gm = Manager({{Handle<SceneObject>(CharacterTemplate("Hero")), Handle<SpawnZone>()}});
    EXPECT_EQ(gm->currentUIManager.Get(), root->GetComponent<UIManager>());
    Step(0.2f);  // past the facing routine
    Handle<SceneObject> manager(&gm->Owner());
    gm->CurrentController()->health = 0.0f;
    Frames(1);
    EXPECT_TRUE(gm->FastRestartPending());
    const std::size_t routines = W().RunningRoutines();
    Step(0.5f);
    EXPECT_EQ(W().RunningRoutines(), routines) << "one restart, not one per frame";
    EXPECT_TRUE(manager);
    Step(0.55f);
    EXPECT_FALSE(manager) << "the scene was reloaded";
    EXPECT_EQ(W().ActiveSceneIndex(), 0);
}

}  // namespace
