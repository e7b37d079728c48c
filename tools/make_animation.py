#!/usr/bin/env python3
"""Generates the player character's animation graph and clips into content/animation/.

    python3 tools/make_animation.py

Deterministic: same output every run. The shipped files are committed; run this again only to change them.

Output:
    content/animation/character.json      the graph: parameters, the four layers, states and transitions
    content/animation/player/<Clip>.json  the clips: root motion, humanoid bone tracks, foot curves, events

Speeds. In third person the clips' root motion moves the character, so the clips move at the speeds of the
character's speed records (CharacterHelper::Speeds, the same defaults in every view):

    walk (the character's normal speed)   forward 4 m/s, backward 3 m/s, sideways 3 m/s
    run (sprinting)                       forward 8 m/s, backward 6 m/s, sideways 6 m/s
    crouch walk                           forward 2 m/s

Diagonals move at the speed of their forward or backward class, as MoveSpeed picks it. The graph does not use
"Speed Devider" as a playback speed: the character scales the root motion by it itself, so the clips keep
these speeds exactly and a divided speed is not divided twice.

Bone keys are rotations (Euler degrees, x pitch, y yaw, z roll) after the bone's rest pose, and the hips'
offsets from theirs, so the clips fit the template's skeleton (tools/make_level.py) whatever its
proportions. The foot curves "RightFoot" and "LeftFoot" are 1 while that foot is planted and 0 while it
swings (the feet IK's rotation weights); every step calls PlayStepSound(volume) as the foot lands.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "animation")
CLIP_DIR = "animation/player/"

WALK = {"forward": 4.0, "backward": 3.0, "lateral": 3.0}
RUN = {"forward": 8.0, "backward": 6.0, "lateral": 6.0}
CROUCH_FORWARD = 2.0

# The eight directions: name, (x, z) of the input (x right, z forward).
DIRECTIONS = [("Forward", (0, 1)), ("ForwardRight", (1, 1)), ("Right", (1, 0)), ("BackwardRight", (1, -1)),
              ("Backward", (0, -1)), ("BackwardLeft", (-1, -1)), ("Left", (-1, 0)), ("ForwardLeft", (-1, 1))]

UPPER_BODY = ["Spine", "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "LeftUpperArm", "LeftLowerArm",
              "LeftHand", "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand"]


def r(v):
    return round(v, 4)


def speed_of(speeds, x, z):
    """The speed MoveSpeed gives the direction class of input (x, z)."""
    if z > 0:
        return speeds["forward"]
    if z < 0:
        return speeds["backward"]
    return speeds["lateral"]


# ---- Clip building ----

class Clip:
    def __init__(self, name, length, loop=True):
        self.name, self.length, self.loop = name, length, loop
        self.bones = {}
        self.root = None
        self.events = []
        self.curves = {}

    def bone(self, bone, f, samples=12, kind="rotation"):
        """Bakes f(phase in 0..1) -> (x, y, z) into keys of a bone."""
        keys = []
        for i in range(samples + 1):
            p = i / samples
            v = f(p)
            keys.append([r(p * self.length)] + [r(c) for c in v])
        self.bones.setdefault(bone, {})[kind] = keys

    def pose(self, bone, v, kind="rotation"):
        """A bone held still."""
        self.bones.setdefault(bone, {})[kind] = [[0, r(v[0]), r(v[1]), r(v[2])]]

    def move(self, f, samples=4):
        """Root displacement from the start, f(phase) -> (x, y, z) metres."""
        self.root = [{"time": r(i / samples * self.length), "position": [r(c) for c in f(i / samples)]}
                     for i in range(samples + 1)]

    def still(self):
        self.root = [{"time": 0, "position": [0, 0, 0]}, {"time": r(self.length), "position": [0, 0, 0]}]

    def event(self, method, phase, **argument):
        e = {"method": method, "time": r(phase * self.length)}
        e.update(argument)
        self.events.append(e)

    def curve(self, name, keys):
        self.curves[name] = [[r(p * self.length), r(v)] for p, v in keys]

    def json(self):
        j = {"length": r(self.length), "loop": self.loop}
        if self.root is not None:
            j["rootMotion"] = self.root
        if self.bones:
            j["bones"] = [dict({"bone": b}, **tracks) for b, tracks in self.bones.items()]
        if self.curves:
            j["curves"] = [{"name": n, "keys": k} for n, k in self.curves.items()]
        if self.events:
            j["events"] = sorted(self.events, key=lambda e: e["time"])
        return j


def sin(p, phase=0.0):
    return math.sin(2 * math.pi * (p + phase))


def feet_curves(clip, planted=1.0):
    """Left foot planted in the middle of the cycle, the right one at its ends."""
    left = [(0, 0), (0.2, 0), (0.3, planted), (0.7, planted), (0.8, 0), (1, 0)]
    right = [(0, planted), (0.2, planted), (0.3, 0), (0.7, 0), (0.8, planted), (1, planted)]
    clip.curve("LeftFoot", left)
    clip.curve("RightFoot", right)


def stride(clip, dx, dz, legs, knees, arms, bob, lean=0.0, base=None):
    """A gait cycle toward (dx, dz): thighs swing along the direction, the knee bends on the forward swing,
    arms swing against the legs, the hips bob twice per cycle. base: a crouch pose to swing about."""
    n = math.hypot(dx, dz) or 1.0
    ux, uz = dx / n, dz / n
    b = base or {}

    def thigh(side):
        s = 1.0 if side == "Left" else -1.0
        t0 = b.get("thigh", 0.0)
        return lambda p: (t0 - legs * uz * s * sin(p), 0.0, legs * ux * s * sin(p))

    def knee(side):
        shift = 0.0 if side == "Left" else 0.5
        k0 = b.get("knee", 5.0)
        return lambda p: (k0 + knees * max(0.0, sin(p, shift)), 0.0, 0.0)

    def arm(side):
        s = 1.0 if side == "Left" else -1.0
        return lambda p: (arms * uz * s * sin(p), 0.0, (-1 if side == "Left" else 1) * 4.0)

    for side in ("Left", "Right"):
        clip.bone(side + "UpperLeg", thigh(side))
        clip.bone(side + "LowerLeg", knee(side))
        clip.bone(side + "Foot", (lambda k: (lambda p: (-0.4 * knee(k)(p)[0] - b.get("thigh", 0.0) * 0.3
                                                        - b.get("knee", 0.0) * 0.45, 0.0, 0.0)))(side))
        clip.bone(side + "UpperArm", arm(side))
        clip.pose(side + "LowerArm", (-15.0 - arms * 0.3, 0.0, 0.0))
    clip.bone("Spine", lambda p: (lean, 6.0 * sin(p), 0.0))
    clip.bone("Hips", lambda p: (0.0, b.get("hips", 0.0) - bob * (1 + math.cos(4 * math.pi * p)) / 2, 0.0),
              kind="position")


def locomotion_clip(name, length, speeds, x, z, legs, knees, arms, bob, volume, lean=0.0, base=None):
    clip = Clip(name, length)
    speed = speed_of(speeds, x, z) if isinstance(speeds, dict) else speeds
    n = math.hypot(x, z) or 1.0
    vx, vz = x / n * speed, z / n * speed
    clip.move(lambda p: (vx * p * length, 0.0, vz * p * length))
    stride(clip, x, z, legs, knees, arms, bob, lean, base)
    feet_curves(clip)
    # Heel strikes: the left leg is furthest forward at a quarter of the cycle, the right at three quarters.
    clip.event("PlayStepSound", 0.25, float=volume)
    clip.event("PlayStepSound", 0.75, float=volume)
    return clip


def start_clip(name, length, top_speed, legs, knees, arms, bob, volume, turn=0.0, base=None, lean=0.0):
    """Speeds up from 0 to top_speed over the clip, turning the root by `turn` degrees of yaw."""
    clip = Clip(name, length, loop=False)
    samples = 8
    # The distance of a linear speed-up (v t^2 / 2T), laid along the turning heading key by key.
    pos = [0.0, 0.0]
    root = [{"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]}]
    for i in range(1, samples + 1):
        p0, p1 = (i - 1) / samples, i / samples
        d = top_speed * length * (p1 * p1 - p0 * p0) / 2
        heading = math.radians(turn * (p0 + p1) / 2)
        pos[0] += d * math.sin(heading)
        pos[1] += d * math.cos(heading)
        root.append({"time": r(p1 * length), "position": [r(pos[0]), 0, r(pos[1])],
                     "rotation": [0, r(turn * p1), 0]})
    clip.root = root
    stride(clip, 0, 1, legs, knees, arms, bob, lean, base)
    feet_curves(clip)
    clip.event("PlayStepSound", 0.5, float=volume)
    return clip


def stop_clip(name, length, from_speed, base, volume):
    clip = Clip(name, length, loop=False)
    clip.move(lambda p: (0.0, 0.0, from_speed * length * (p - p * p / 2)))
    stride(clip, 0, 1, 10.0, 20.0, 5.0, 0.01, base=base)
    clip.curve("LeftFoot", [(0, 0.5), (0.5, 1), (1, 1)])
    clip.curve("RightFoot", [(0, 0.5), (0.5, 1), (1, 1)])
    clip.event("PlayStepSound", 0.6, float=volume)
    return clip


CROUCH = {"thigh": -75.0, "knee": 105.0, "hips": -0.38}


def crouch_pose(clip, lean=15.0):
    for side in ("Left", "Right"):
        clip.pose(side + "UpperLeg", (CROUCH["thigh"], 0, -4 if side == "Left" else 4))
        clip.pose(side + "LowerLeg", (CROUCH["knee"], 0, 0))
        clip.pose(side + "Foot", (-30, 0, 0))
        clip.pose(side + "UpperArm", (-20, 0, -6 if side == "Left" else 6))
        clip.pose(side + "LowerArm", (-40, 0, 0))
    clip.pose("Spine", (lean, 0, 0))
    clip.pose("Hips", (0, CROUCH["hips"], 0), kind="position")
    clip.curve("LeftFoot", [(0, 1), (1, 1)])
    clip.curve("RightFoot", [(0, 1), (1, 1)])


def idle_clip(name, length=2.0, crouched=False):
    clip = Clip(name, length)
    clip.still()
    if crouched:
        crouch_pose(clip)
        clip.bone("Chest", lambda p: (2.0 * sin(p), 0, 0))
    else:
        clip.bone("Spine", lambda p: (1.5 * sin(p), 0, 0))
        clip.bone("Chest", lambda p: (1.0 * sin(p, 0.1), 0, 0))
        for side, s in (("Left", -1), ("Right", 1)):
            clip.bone(side + "UpperArm", (lambda s: lambda p: (2.0 * sin(p), 0, s * (5 + 1.5 * sin(p))))(s))
            clip.pose(side + "LowerArm", (-10, 0, 0))
            clip.pose(side + "UpperLeg", (0, 0, s * 3))
        clip.bone("Hips", lambda p: (0, -0.01 * (1 + sin(p)) / 2, 0), kind="position")
        clip.curve("LeftFoot", [(0, 1), (1, 1)])
        clip.curve("RightFoot", [(0, 1), (1, 1)])
    return clip


def jump_clip(name, length, loop, tuck, arms_up, forward=0.0, hips=0.0):
    """Airborne poses: legs tucked by `tuck` (0..1), arms raised by arms_up degrees."""
    clip = Clip(name, length, loop)
    if forward:
        clip.move(lambda p: (0, 0, forward * p * length))
    else:
        clip.still()
    for side, s in (("Left", 1), ("Right", -1)):
        clip.bone(side + "UpperLeg", (lambda s: lambda p: (-50 * tuck - 10 * s * sin(p) * (1 - tuck), 0,
                                                           -s * 5))(s))
        clip.bone(side + "LowerLeg", lambda p: (80 * tuck + 10, 0, 0))
        clip.pose(side + "Foot", (-20 * tuck, 0, 0))
        clip.bone(side + "UpperArm", (lambda s: lambda p: (-arms_up, 0, -s * (25 + 5 * sin(p))))(s))
        clip.pose(side + "LowerArm", (-30, 0, 0))
    clip.pose("Spine", (10 * tuck, 0, 0))
    clip.bone("Hips", lambda p: (0, hips * math.sin(math.pi * p), 0), kind="position")
    clip.curve("LeftFoot", [(0, 0), (1, 0)])
    clip.curve("RightFoot", [(0, 0), (1, 0)])
    return clip


def land_clip(name, length, forward, depth, volume, loop=False):
    """Touches down, dips by depth metres at the hips and comes back up."""
    clip = Clip(name, length, loop)
    if forward:
        clip.move(lambda p: (0, 0, forward * p * length))
    else:
        clip.still()
    dip = lambda p: math.sin(math.pi * min(1.0, p * 1.6))
    for side in ("Left", "Right"):
        clip.bone(side + "UpperLeg", lambda p: (-60 * depth / 0.3 * dip(p), 0, 0))
        clip.bone(side + "LowerLeg", lambda p: (5 + 90 * depth / 0.3 * dip(p), 0, 0))
        clip.bone(side + "Foot", lambda p: (-30 * depth / 0.3 * dip(p), 0, 0))
        clip.pose(side + "LowerArm", (-25, 0, 0))
    clip.bone("Spine", lambda p: (20 * depth / 0.3 * dip(p), 0, 0))
    clip.bone("Hips", lambda p: (0, -depth * dip(p), 0), kind="position")
    clip.curve("LeftFoot", [(0, 1), (1, 1)])
    clip.curve("RightFoot", [(0, 1), (1, 1)])
    clip.event("PlayStepSound", 0.02, float=volume)
    return clip


def strike_clip(name, length, crouched=False):
    clip = Clip(name, length, loop=False)
    clip.still()
    if crouched:
        crouch_pose(clip)
    clip.bone("RightUpperArm", lambda p: (-80 * math.sin(math.pi * p), 0, 20 * math.sin(math.pi * p)))
    clip.bone("RightLowerArm", lambda p: (-60 * (1 - math.sin(math.pi * p)), 0, 0))
    clip.bone("Chest", lambda p: (0, -25 * math.sin(math.pi * p), 0))
    return clip


def hit_clip(name, length, pitch, yaw, roll):
    """A hit reaction: the upper body thrown back and aside by the blow (pitch back, yaw and roll to the side)
    and recovering, the hips giving a little, the feet planted."""
    clip = Clip(name, length, loop=False)
    clip.still()
    jolt = lambda p: math.sin(math.pi * min(1.0, p * 2.5)) * (1 - p)
    clip.bone("Spine", lambda p: (-pitch * jolt(p), yaw * jolt(p), roll * jolt(p)))
    clip.bone("Chest", lambda p: (-0.6 * pitch * jolt(p), 0.5 * yaw * jolt(p), 0))
    clip.bone("Head", lambda p: (-0.8 * pitch * jolt(p), 0, 0.5 * roll * jolt(p)))
    clip.bone("Hips", lambda p: (0, -0.04 * jolt(p), 0), kind="position")
    for side, s in (("Left", -1), ("Right", 1)):
        clip.bone(side + "UpperArm", (lambda s: lambda p: (-15 * jolt(p), 0, s * (8 + 20 * jolt(p))))(s))
        clip.pose(side + "LowerArm", (-20, 0, 0))
        clip.bone(side + "LowerLeg", lambda p: (15 * jolt(p), 0, 0))
    clip.curve("LeftFoot", [(0, 1), (1, 1)])
    clip.curve("RightFoot", [(0, 1), (1, 1)])
    return clip


def clips():
    out = []
    # Idle
    out.append(idle_clip("Idle"))
    out.append(idle_clip("Crouch_Idle", crouched=True))
    # Walk and run in eight directions (walk 1 s per cycle, run 0.7 s)
    for d, (x, z) in DIRECTIONS:
        out.append(locomotion_clip("Walk_" + d, 1.0, WALK, x, z, legs=28, knees=35, arms=18, bob=0.025,
                                   volume=0.4))
        out.append(locomotion_clip("Run_" + d, 0.7, RUN, x, z, legs=45, knees=75, arms=40, bob=0.05,
                                   volume=0.8, lean=10.0))
    # Starts (speeding up; the 90-degree starts differ only in the stride; the turn comes from the
    # character turning along the input)
    out.append(start_clip("Walk_Start", 0.3, WALK["forward"], 24, 30, 14, 0.02, 0.4))
    out.append(start_clip("Run_Start", 0.4, RUN["forward"], 40, 65, 35, 0.04, 0.8, lean=8.0))
    # Turning back: the character turns along the input only within 135 degrees of its facing, so an input
    # behind it plays a start that turns the root half round.
    for side, turn in (("L", -180), ("R", 180)):
        out.append(start_clip("Walk_Turn_180_" + side, 0.6, WALK["forward"], 24, 30, 14, 0.02, 0.4, turn=turn))
        out.append(start_clip("Run_Turn_180_" + side, 0.6, RUN["forward"], 40, 65, 35, 0.04, 0.8, turn=turn,
                              lean=8.0))
    # Crouch: walk forward, turning starts (the crouched character turns by the clip's root rotation), stops
    out.append(locomotion_clip("Crouch_Walk_Forward", 1.2, CROUCH_FORWARD, 0, 1, legs=18, knees=20, arms=6,
                               bob=0.015, volume=0.2, lean=15.0, base=CROUCH))
    for name, turn in (("Crouch_Start_Forward", 0), ("Crouch_Start_90_L", -90), ("Crouch_Start_90_R", 90),
                       ("Crouch_Start_180_L", -180), ("Crouch_Start_180_R", 180)):
        out.append(start_clip(name, 0.6 if turn else 0.4, CROUCH_FORWARD, 14, 16, 5, 0.01, 0.2, turn=turn,
                              base=CROUCH, lean=15.0))
    out.append(stop_clip("Crouch_Stop_L", 0.4, CROUCH_FORWARD, CROUCH, 0.2))
    out.append(stop_clip("Crouch_Stop_R", 0.4, CROUCH_FORWARD, CROUCH, 0.2))
    aim = idle_clip("Crouch_Aim_Idle", crouched=True)
    aim.pose("RightUpperArm", (-70, 0, 10))
    aim.pose("LeftUpperArm", (-70, 0, -25))
    out.append(aim)
    for name, turn in (("Crouch_Aim_Turn_90_L", -90), ("Crouch_Aim_Turn_90_R", 90)):
        c = Clip(name, 0.6, loop=False)
        crouch_pose(c)
        c.root = [{"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
                  {"time": 0.6, "position": [0, 0, 0], "rotation": [0, turn, 0]}]
        c.bone("Spine", (lambda t: lambda p: (15, t * 0.2 * math.sin(math.pi * p), 0))(turn))
        out.append(c)
    out.append(land_clip("Crouch_To_Idle", 0.4, 0.0, 0.2, 0.1))
    # Jump: rise from standing and on the move, fall, land
    out.append(jump_clip("Jump_Rise", 0.5, False, tuck=0.6, arms_up=30, hips=0.05))
    out.append(jump_clip("Jump_Rise_Moving", 0.5, False, tuck=0.7, arms_up=20, forward=WALK["forward"],
                         hips=0.05))
    out.append(jump_clip("Start_Falling", 0.3, False, tuck=0.2, arms_up=40))
    out.append(jump_clip("Falling_Loop", 0.8, True, tuck=0.3, arms_up=50))
    out.append(land_clip("Jump_Land_Hard", 0.6, 0.0, 0.3, 0.9))
    walk_land = land_clip("Jump_Land_Walk", 1.0, WALK["forward"], 0.12, 0.6, loop=True)
    out.append(walk_land)
    # Whole-body strikes and throws (weapons and kits replace them through their override slots)
    out.append(strike_clip("_FullbodyMeleeAttack", 0.7))
    out.append(strike_clip("_FullbodyCrouchMeleeAttack", 0.7, crouched=True))
    out.append(strike_clip("_GrenadeFullBody", 1.0))
    # Hit reactions (the soldiers' damage reactions): struck from the front, on the left and on the right
    out.append(hit_clip("Hit_Reaction_Front", 0.5, 25, 0, 0))
    out.append(hit_clip("Hit_Reaction_Left", 0.5, 12, 25, 10))
    out.append(hit_clip("Hit_Reaction_Right", 0.5, 12, -25, -10))
    out.append(strike_clip("_GrenadeCrouchFullBody", 1.0, crouched=True))
    return out


# ---- The graph ----

BOOLS = ["Move", "MoveButtonHasPressed", "PressMoveAxis", "Forward", "ForwardRight", "ForwardLeft", "Left",
         "Right", "BackwardLeft", "BackwardRight", "Backward", "Movement in All Directions", "Sprint", "Crouch",
         "Jump", "OnFloor", "OnFloorForward", "TPS", "FPS", "TDS", "HasWeaponTaken", "CanWalkWithWeapon", "Aim",
         "Attack", "Pause", "Reload", "NoWeapons", "TakeWeapon", "LaunchGrenade"]
FLOATS = ["Horizontal", "Vertical", "Angle", "CameraAngle", "Speed Devider", "FallingHeight", "RightFoot",
          "LeftFoot", "RunAnimationMultiplier", "AimAnimationSpeed"]
DEFAULTS = {"OnFloor": True, "OnFloorForward": True, "TPS": True, "Speed Devider": 1.0,
            "RunAnimationMultiplier": 1.0, "AimAnimationSpeed": 1.0}


def cond(text):
    """"Move" -> true, "!Move" -> false, "Angle>60" / "Angle<-60" -> float comparisons."""
    out = []
    for c in text.split():
        if ">" in c or "<" in c:
            op = ">" if ">" in c else "<"
            name, value = c.split(op)
            out.append({"parameter": name, "mode": "greater" if op == ">" else "less", "value": float(value)})
        elif c.startswith("!"):
            out.append({"parameter": c[1:].replace("_", " "), "mode": "false"})
        else:
            out.append({"parameter": c.replace("_", " "), "mode": "true"})
    return out


def t(frm, to, when=None, seconds=0.2, exit_time=None):
    j = {"from": frm, "to": to, "duration": seconds, "fixed": True}
    if when:
        j["conditions"] = cond(when)
    if exit_time is not None:
        j["exitTime"] = exit_time
    return j


MAD = "Movement_in_All_Directions"


def starts(frm, when, back, side, ahead, side_angle):
    """Starts from standing, picked by the input's angle: half round beyond 135 degrees, a quarter beyond
    side_angle, else straight ahead (positive angles are to the right)."""
    return [t(frm, back + "_R", when + " Angle>135", 0.1), t(frm, back + "_L", when + " Angle<-135", 0.1),
            t(frm, side + "_R", when + " Angle>%d" % side_angle, 0.1),
            t(frm, side + "_L", when + " Angle<-%d" % side_angle, 0.1), t(frm, ahead, when, 0.1)]


def base_layer():
    def clip(name):
        return CLIP_DIR + name

    states = [{"name": "Main Idle", "clip": clip("Idle")}]
    for name, c in (("Walk_Forward_Start", "Walk_Start"), ("Walk_Start_90_L", "Walk_Start"),
                    ("Walk_Start_90_R", "Walk_Start"), ("Walk_Forward", "Walk_Forward"),
                    ("Run_Start", "Run_Start"), ("Run_Start_90_L", "Run_Start"), ("Run_Start_90_R", "Run_Start"),
                    ("Run_Forward", "Run_Forward"), ("Walk_Start_180_L", "Walk_Turn_180_L"),
                    ("Walk_Start_180_R", "Walk_Turn_180_R"), ("Run_Start_180_L", "Run_Turn_180_L"),
                    ("Run_Start_180_R", "Run_Turn_180_R")):
        states.append({"name": name, "clip": clip(c)})
    # Walking and running in every direction (first person, and "Movement in All Directions"): the input
    # (Horizontal, Vertical) picks the blend of the eight directions; idle at the centre.
    for name, kind in (("Walk", "Walk_"), ("Run_All_Directions", "Run_")):
        children = [{"clip": clip("Idle"), "position": [0, 0]}]
        children += [{"clip": clip(kind + d), "position": [x, z]} for d, (x, z) in DIRECTIONS]
        states.append({"name": name, "blend": {"type": "2d", "parameter": "Horizontal", "parameterY": "Vertical",
                                               "children": children}})
    for name in ("Crouch_Idle", "Crouch_Walk_Forward", "Crouch_Start_Forward", "Crouch_Start_90_L",
                 "Crouch_Start_90_R", "Crouch_Start_180_L", "Crouch_Start_180_R", "Crouch_Stop_L", "Crouch_Stop_R",
                 "Crouch_Aim_Idle", "Crouch_Aim_Turn_90_L", "Crouch_Aim_Turn_90_R"):
        states.append({"name": name, "clip": clip(name)})
    states.append({"name": "Crouch->Idle", "clip": clip("Crouch_To_Idle")})
    for name, c in (("Jumple_Idle", "Jump_Rise"), ("Jump_Movemement_L", "Jump_Rise_Moving"),
                    ("Start Falling", "Start_Falling"), ("Falling Loop", "Falling_Loop"),
                    ("Jump_Land_Hard", "Jump_Land_Hard"), ("Jump_Land_Walk Loop", "Jump_Land_Walk")):
        states.append({"name": name, "group": "Jump", "clip": clip(c)})
    for name, c in (("Melee", "_FullbodyMeleeAttack"), ("Crouch Melee", "_FullbodyCrouchMeleeAttack"),
                    ("Grenade_Throw", "_GrenadeFullBody"), ("Crouch_Grenade_Throw", "_GrenadeCrouchFullBody")):
        states.append({"name": name, "group": "Actions", "clip": clip(c)})

    tr = []
    grounded = ["Main Idle", "Walk_Forward_Start", "Walk_Start_90_L", "Walk_Start_90_R", "Walk_Forward",
                "Run_Start", "Run_Start_90_L", "Run_Start_90_R", "Run_Forward", "Walk", "Run_All_Directions",
                "Jump_Land_Walk Loop", "Walk_Start_180_L", "Walk_Start_180_R", "Run_Start_180_L",
                "Run_Start_180_R"]
    # Leaving the ground: a jump (standing or moving), or walking off an edge
    for s in grounded:
        tr.append(t(s, "Jump_Movemement_L", "Jump Move", 0.1))
        tr.append(t(s, "Jumple_Idle", "Jump !Move", 0.1))
        tr.append(t(s, "Start Falling", "!OnFloor !Jump !OnFloorForward", 0.15))
    # Standing
    tr += [t("Main Idle", "Crouch_Idle", "Crouch", 0.25),
           t("Main Idle", "Walk", "Move FPS", 0.2),
           t("Main Idle", "Walk", "Move " + MAD, 0.2)]
    tr += starts("Main Idle", "Move Sprint", "Run_Start_180", "Run_Start_90", "Run_Start", 60)
    tr += starts("Main Idle", "Move", "Walk_Start_180", "Walk_Start_90", "Walk_Forward_Start", 60)
    # Turning along the input (third person, standard movement)
    for s in ("Walk_Forward_Start", "Walk_Start_90_L", "Walk_Start_90_R"):
        tr += [t(s, "Main Idle", "!Move", 0.2), t(s, "Run_Forward", "Sprint", 0.2),
               t(s, "Crouch_Walk_Forward", "Crouch", 0.25), t(s, "Walk_Forward", None, 0.1, exit_time=0.95)]
    for walk, run in (("Walk_Start_180_L", "Run_Start_180_L"), ("Walk_Start_180_R", "Run_Start_180_R")):
        tr += [t(walk, "Main Idle", "!Move", 0.2), t(walk, "Walk_Forward", None, 0.15, exit_time=0.95),
               t(run, "Main Idle", "!Move", 0.2), t(run, "Run_Forward", None, 0.15, exit_time=0.95)]
    tr += [t("Walk_Forward", "Main Idle", "!Move", 0.25),
           t("Walk_Forward", "Walk_Start_180_R", "Angle>135 !" + MAD + " !FPS", 0.15),
           t("Walk_Forward", "Walk_Start_180_L", "Angle<-135 !" + MAD + " !FPS", 0.15),
           t("Run_Forward", "Run_Start_180_R", "Angle>135 !" + MAD + " !FPS", 0.15),
           t("Run_Forward", "Run_Start_180_L", "Angle<-135 !" + MAD + " !FPS", 0.15),
           t("Walk_Forward", "Crouch_Walk_Forward", "Crouch", 0.25),
           t("Walk_Forward", "Run_Forward", "Sprint", 0.2),
           t("Walk_Forward", "Walk", MAD, 0.2),
           t("Walk_Forward", "Walk", "FPS", 0.2)]
    for s in ("Run_Start", "Run_Start_90_L", "Run_Start_90_R"):
        tr += [t(s, "Main Idle", "!Move", 0.2), t(s, "Walk_Forward", "!Sprint", 0.2),
               t(s, "Run_Forward", None, 0.1, exit_time=0.95)]
    tr += [t("Run_Forward", "Main Idle", "!Move", 0.25),
           t("Run_Forward", "Walk_Forward", "!Sprint", 0.25),
           t("Run_Forward", "Run_All_Directions", MAD, 0.2),
           t("Run_Forward", "Walk", "FPS", 0.2)]
    # Every direction
    tr += [t("Walk", "Crouch_Idle", "Crouch !Move", 0.25),
           t("Walk", "Crouch_Walk_Forward", "Crouch Move !FPS", 0.25),
           t("Walk", "Run_All_Directions", "Sprint !FPS", 0.2),
           t("Walk", "Main Idle", "!Move !FPS", 0.25),
           t("Walk", "Walk_Forward", "Move !FPS !" + MAD, 0.2),
           t("Run_All_Directions", "Walk", "!Sprint", 0.2),
           t("Run_All_Directions", "Walk", "FPS", 0.2),
           t("Run_All_Directions", "Main Idle", "!Move", 0.25),
           t("Run_All_Directions", "Run_Forward", "Move !" + MAD, 0.2)]
    # Crouching
    tr += [t("Crouch_Idle", "Crouch->Idle", "!Crouch", 0.1),
           t("Crouch_Idle", "Crouch_Aim_Idle", "Aim", 0.2)]
    tr += starts("Crouch_Idle", "Move", "Crouch_Start_180", "Crouch_Start_90", "Crouch_Start_Forward", 45)
    tr += [t("Crouch->Idle", "Crouch_Idle", "Crouch", 0.1),
           t("Crouch->Idle", "Walk_Forward_Start", "Move", 0.15),
           t("Crouch->Idle", "Main Idle", None, 0.15, exit_time=0.9)]
    for s in ("Crouch_Start_Forward", "Crouch_Start_90_L", "Crouch_Start_90_R", "Crouch_Start_180_L",
              "Crouch_Start_180_R"):
        tr += [t(s, "Crouch_Walk_Forward", None, 0.1, exit_time=0.95), t(s, "Crouch_Idle", "!Crouch", 0.2)]
    tr += [t("Crouch_Walk_Forward", "Walk_Forward", "!Crouch Move", 0.25),
           t("Crouch_Walk_Forward", "Crouch_Stop_R", "!Move Angle>0", 0.15),
           t("Crouch_Walk_Forward", "Crouch_Stop_L", "!Move", 0.15),
           t("Crouch_Walk_Forward", "Crouch_Aim_Idle", "Aim", 0.2)]
    for s in ("Crouch_Stop_L", "Crouch_Stop_R"):
        tr += [t(s, "Crouch_Walk_Forward", "Move", 0.15), t(s, "Crouch_Idle", None, 0.1, exit_time=0.9)]
    tr += [t("Crouch_Aim_Idle", "Crouch_Idle", "!Aim", 0.2),
           t("Crouch_Aim_Idle", "Main Idle", "!Crouch", 0.25),
           t("Crouch_Aim_Idle", "Crouch_Walk_Forward", "Move", 0.2),
           t("Crouch_Aim_Idle", "Crouch_Aim_Turn_90_R", "CameraAngle>60", 0.1),
           t("Crouch_Aim_Idle", "Crouch_Aim_Turn_90_L", "CameraAngle<-60", 0.1)]
    for s in ("Crouch_Aim_Turn_90_L", "Crouch_Aim_Turn_90_R"):
        tr += [t(s, "Crouch_Aim_Idle", None, 0.1, exit_time=0.9)]
    # In the air and landing
    for s in ("Jumple_Idle", "Jump_Movemement_L", "Start Falling"):
        tr += [t(s, "Jump_Land_Walk Loop", "OnFloor !Jump Move", 0.1),
               t(s, "Jump_Land_Hard", "OnFloor !Jump", 0.1),
               t(s, "Falling Loop", None, 0.2, exit_time=0.9)]
    tr += [t("Falling Loop", "Jump_Land_Walk Loop", "OnFloor !Jump Move", 0.1),
           t("Falling Loop", "Jump_Land_Hard", "OnFloor !Jump", 0.1),
           t("Jump_Land_Hard", "Walk_Forward_Start", "Move", 0.2),
           t("Jump_Land_Hard", "Main Idle", None, 0.2, exit_time=0.9),
           t("Jump_Land_Walk Loop", "Main Idle", "!Move", 0.2),
           t("Jump_Land_Walk Loop", "Walk_Forward", None, 0.2, exit_time=0.95)]
    # Strikes and throws (started by the weapons) go back to where they came from
    tr += [t("Melee", "Main Idle", None, 0.15, exit_time=0.95),
           t("Crouch Melee", "Crouch_Idle", None, 0.15, exit_time=0.95),
           t("Grenade_Throw", "Main Idle", None, 0.15, exit_time=0.95),
           t("Crouch_Grenade_Throw", "Crouch_Idle", None, 0.15, exit_time=0.95)]
    return {"name": "Base", "ik": True, "defaultState": "Main Idle", "states": states, "transitions": tr}


def upper_layer(name, weight, ik):
    """The arms and chest holding a weapon. The clips are the weapon slots that weapons fill; the shipped
    slots animate no bone, so with bare hands the base layer's arms show through."""
    states = [{"name": "Idle", "clip": "_WeaponIdle"}, {"name": "Walk", "clip": "_WeaponWalk"},
              {"name": "Run", "clip": "_WeaponRun", "speedParameter": "RunAnimationMultiplier"},
              {"name": "Take Weapon", "clip": "_TakeWeapon"}, {"name": "Attack", "clip": "_WeaponAttack"},
              {"name": "Reload", "clip": "_WeaponReload"}]
    tr = [t("Idle", "Walk", "Move !Sprint", 0.2), t("Idle", "Run", "Move Sprint", 0.2),
          t("Walk", "Idle", "!Move", 0.2), t("Walk", "Run", "Sprint", 0.2),
          t("Run", "Walk", "!Sprint Move", 0.2), t("Run", "Idle", "!Move", 0.2),
          t("Take Weapon", "Idle", None, 0.1, exit_time=0.95),
          t("Attack", "Idle", "!Attack", 0.1, exit_time=0.9),
          t("Reload", "Idle", "!Reload", 0.2)]
    for s in ("Idle", "Walk", "Run"):
        tr.append(t(s, "Reload", "Reload", 0.1))
    return {"name": name, "weight": weight, "ik": ik, "mask": UPPER_BODY, "defaultState": "Idle",
            "states": states, "transitions": tr}


def graph():
    params = [dict({"name": b, "type": "bool"}, **({"default": True} if DEFAULTS.get(b) is True else {}))
              for b in BOOLS]
    params += [dict({"name": f, "type": "float"}, **({"default": DEFAULTS[f]} if f in DEFAULTS else {}))
               for f in FLOATS]
    slots = {}
    for s in ("_WeaponIdle", "_WeaponWalk", "_WeaponRun", "_TakeWeapon", "_WeaponAttack", "_WeaponReload"):
        slots[s] = {"length": 1.0, "loop": s in ("_WeaponIdle", "_WeaponWalk", "_WeaponRun")}
    extra = {"name": "Extra", "weight": 0.0, "mask": UPPER_BODY, "defaultState": "Idle",
             "states": [{"name": "Idle", "clip": "_WeaponIdle"}]}
    return {"parameters": params, "clips": slots,
            "layers": [base_layer(), upper_layer("FP Upper Body", 0.0, True), upper_layer("TP Upper Body", 1.0, True),
                       extra]}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    out_dir = os.path.join(ROOT, "player")
    if os.path.isdir(out_dir):
        for old in os.listdir(out_dir):
            if old.endswith(".json"):
                os.remove(os.path.join(out_dir, old))
    for c in clips():
        write(os.path.join(out_dir, c.name + ".json"), c.json())
    write(os.path.join(ROOT, "character.json"), graph())


if __name__ == "__main__":
    main()
