#pragma once
// The game playing itself: a bot that works a virtual gamepad, the way a person holds one, to drive the player
// character through the input system. Each frame, before the input is sampled, it looks at the level as it
// stands after the previous frame: it plays from the eyes' view, walks the maze along navigation paths towards
// the nearest chaser still alive (waiting for one it hears coming), looks for opponents with line-of-sight
// tests, turns the view to the nearest one it sees and, with the view on it, fires whatever the player holds at
// the weapon's rate, backing away along a clear way out from one that comes close.
//
// The bot only presses the pad, so a recording of its run (the pad's events) replays to the same state with no
// bot at all. Its own choices draw from a generator seeded from the world's, without drawing from the world's.

#include <cstdint>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/InputTypes.h"
#include "platform/navigation/NavTypes.h"

namespace platform {
class VirtualGamepad;
}
class Controller;
class AIController;
class InventoryManager;
class PickupItem;
class WeaponController;
class myenemctr;

class Autoplay final : public platform::WorldSystem {
public:
    explicit Autoplay(platform::World& world) : WorldSystem(world) {}

    /// Makes a virtual gamepad the world's input source and drives it from the next sampling on.
    void Start();
    bool Started() const { return pad_ != nullptr; }

    /// What the bot is doing, for the status line.
    enum class Activity { Waiting, Hunting, Engaging, Fleeing, Fetching };
    Activity CurrentActivity() const { return activity_; }
    static const char* ActivityName(Activity a);

    // ---- Tuning ----
    /// Eye height of the player above its feet, from which it looks for chasers. [Units: m]
    static constexpr float kEyeHeight = 1.5f;
    /// Chasers farther than this are not looked for. [Units: m]
    static constexpr float kSightRange = 30.0f;
    /// A path corner closer than this counts as reached. [Units: m]
    static constexpr float kCornerReached = 0.6f;
    /// Moved less than this for this long while pushing the stick, the bot steps aside for a moment.
    static constexpr float kStuckDistance = 0.25f;  ///< [Units: m]
    static constexpr double kStuckSeconds = 0.6;
    static constexpr double kSidestepSeconds = 0.3;
    /// Seconds between path searches while hunting.
    static constexpr float kRepathSeconds = 0.5f;
    /// A chaser in sight closer than this is backed away from. [Units: m]
    static constexpr float kBackOff = 6.0f;
    /// How far the ways out that the bot weighs when it runs reach, and how many it weighs. [Units: m]
    static constexpr float kFleeDistance = 10.0f;
    static constexpr int kFleeDirections = 12;
    /// The target's distance counts this much when the nearest in sight is chosen: it stays the target until
    /// another is clearly nearer.
    static constexpr float kKeepTargetFactor = 0.6f;
    /// The longest wait for one heard coming: past it the bot goes for it. [Units: s]
    static constexpr double kAmbushSeconds = 6.0;
    /// Items lying in sight nearer than this are walked to (when nobody is in sight or heard). [Units: m]
    static constexpr float kItemRange = 12.0f;
    /// A chaser heard coming (it screams while it chases) nearer than this is waited for. [Units: m]
    static constexpr float kAmbushDistance = 12.0f;
    /// Opponents this near are all kept away from when the bot backs off. [Units: m]
    static constexpr float kCrowdDistance = 10.0f;
    /// The view's pitch while walking: a little down the way (positive looks down). [Units: degrees]
    static constexpr float kWalkPitch = 10.0f;
    /// The view's error under which the bot fires: what half the target's body covers from where it stands,
    /// within these bounds. [Units: degrees]
    static constexpr float kFireCone = 4.0f;
    static constexpr float kFireConeMin = 1.0f;
    /// How far off a target's middle a shot still hits it: a chaser is struck anywhere in its 0.6 m ball.
    /// [Units: m]
    static constexpr float kBodyHalfWidth = 0.4f;
    /// Health under which a health kit is used.
    static constexpr float kHealAt = 50.0f;
    /// Seconds between two button presses of the bot's housekeeping.
    static constexpr double kButtonPause = 0.5;
    /// Seconds between two presses of the view change.
    static constexpr double kViewPause = 1.1;

private:
    void Drive(platform::VirtualGamepad& pad, long long frame);
    /// The character under control (kept from frame to frame).
    Controller* Player();
    void RefreshFoes();
    /// An opponent: a chaser or a soldier.
    struct Foe {
        platform::Handle<platform::SceneObject> object;
        platform::Handle<myenemctr> chaser;
        platform::Handle<AIController> soldier;
    };
    static bool Alive(const Foe& foe);
    /// Where the bot looks and fires at: a chaser's middle, a soldier's chest.
    static platform::Vec3 AimPoint(const Foe& foe);
    /// The nearest living opponent in sight of eye; null when none is.
    const Foe* VisibleFoe(const platform::Vec3& eye);
    /// The nearest living opponent by straight distance; null when none is left.
    const Foe* NearestFoe(const platform::Vec3& from) const;
    /// The nearest item lying in sight of eye within reach; null when none is.
    const PickupItem* VisibleItem(const platform::Vec3& eye) const;
    /// How well a weapon serves: the shots a second of its quickest fire mode while it has ammunition, 0
    /// without (and for bare hands).
    static float WeaponWorth(const WeaponController* weapon);
    /// True when the weapon in the hand is pulled back from a wall in front of it (it then neither fires nor
    /// reloads).
    static bool WeaponLowered(const Controller& me);
    /// True when the inventory carries a weapon clearly better than the one in the hand.
    static bool BetterWeaponCarried(const InventoryManager& inventory);
    /// The next point to walk to on the way to goal (a path corner), or goal itself without a path.
    platform::Vec3 NextWaypoint(const platform::Vec3& from, const platform::Vec3& goal);
    /// A way from one navigation mesh to another that touches it (a gap or door in the wall between two
    /// areas): a point on each side, a step apart.
    struct Crossing {
        platform::Vec3 near{0.0f};  ///< on the mesh the search started from
        platform::Vec3 far{0.0f};   ///< on the other one
    };
    /// True when a and b lie on the same area of navigation (a chaser walks only the area it stands on).
    bool SameArea(const platform::Vec3& a, const platform::Vec3& b);
    /// Finds the crossings from the mesh under from to the others (once a level; the meshes do not move).
    void FindCrossings(const platform::Vec3& from);
    /// A path into path_ from from to goal on another mesh: to the crossing that makes the way shortest, and
    /// over it (either way: a crossing found from one mesh leads back from the other). False when no crossing
    /// leads there.
    bool PathOverCrossing(const platform::Vec3& from, const platform::Vec3& goal);
    /// The next corner of the path kept, past those within reach of from; fallback when none is left.
    platform::Vec3 FollowPath(const platform::Vec3& from, const platform::Vec3& fallback);
    /// The next point of a way out from threat (chosen again every repath interval).
    platform::Vec3 FleeWaypoint(const platform::Vec3& from, const platform::Vec3& threat);
    /// Walks (or sprints) towards next: the view turns down the way, the left stick pushes along it.
    void Walk(platform::VirtualGamepad& pad, const Controller& me, const platform::Vec3& feet,
              const platform::Vec3& next, float viewYaw, float viewPitch, bool sprint);
    /// Steps towards next without turning the view (the left stick in the view's frame), sprinting or not.
    void Step(platform::VirtualGamepad& pad, const Controller& me, const platform::Vec3& feet,
              const platform::Vec3& next, float viewYaw, bool sprint);
    /// Pushes the left stick at radians in the view's frame (0 ahead, positive to the right), and steps aside
    /// when that has not moved the character for a while.
    void Push(platform::VirtualGamepad& pad, const Controller& me, const platform::Vec3& feet, float radians,
              bool sprint);
    /// Reloads an empty weapon (or a half-empty one with nobody in sight), switches from one with no
    /// ammunition left, uses a health kit when hurt and an ammunition kit when dry, and picks up what is
    /// offered: one button at a time, through the bindings a person would press.
    void Housekeeping(platform::VirtualGamepad& pad, const Controller& me, bool engaging);
    /// Fires what the player holds: a weapon that fires once per press gets a press at its rate (a person's
    /// finger, a little slower than the weapon allows), one that fires while held is held.
    void PullTrigger(platform::VirtualGamepad& pad, const Controller& me, double now);
    /// Turns the view by the right stick to close the given errors (degrees; positive: right, down).
    void Look(platform::VirtualGamepad& pad, float yawError, float pitchError);

    platform::VirtualGamepad* pad_ = nullptr;
    platform::Handle<Controller> player_;
    platform::Random random_;
    Activity activity_ = Activity::Waiting;
    std::vector<Foe> foes_;
    std::vector<platform::Handle<PickupItem>> items_;
    double nextFoeScan_ = 0.0;
    platform::NavPath path_;
    platform::NavPath scratch_;
    std::vector<Crossing> crossings_;
    bool crossingsFound_ = false;
    std::vector<platform::Vec3> near_;  ///< the opponents weighed by a way out (kept to spare allocations)
    bool fleeing_ = false;
    std::size_t corner_ = 0;
    platform::Vec3 pathGoal_{0.0f};
    double nextRepath_ = 0.0;
    platform::Handle<platform::SceneObject> target_;
    double targetSince_ = 0.0;
    float reaction_ = 0.0f;  ///< seconds from first sight of a target to the first shot
    double nextPress_ = 0.0;
    double waitingSince_ = 0.0;  ///< when the wait for one heard coming began
    double nextViewPress_ = 0.0;
    platform::Vec3 stuckFrom_{0.0f};  ///< where the character stood when the stuck watch began
    double stuckSince_ = 0.0;
    double sidestepUntil_ = -1.0;
    float sidestep_ = 0.0f;              ///< radians the stick turns while stepping aside
    float turnX_ = 1.0f, turnY_ = 1.0f;  ///< degrees a full stick turns the view in a frame, this frame  ///< the
                                         ///< trigger's next press of a weapon that fires once per press
    double nextButton_ = 0.0;
    int kitStep_ = 0;                      ///< presses left of a kit's use from the wheel
    platform::GamepadButton kitButton_{};  ///< the wheel's button of the kit being used
};
