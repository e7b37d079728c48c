#!/usr/bin/env python3
"""Generates the shipped scenes and templates into content/ from a seeded maze.

The shipped files are committed; run this again only to change them. Deterministic: same output every run.
    python3 tools/make_level.py
The player's animation graph and clips come from tools/make_animation.py.
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# The game's privacy-policy page, opened by the home screen's button. A setting of the home screen's content:
# publishing the game means putting the real address here and regenerating.
PRIVACY_POLICY_URL = "https://example.com/privacy"


def screen_canvas(reference, sort_order=0):
    """A screen canvas laid out for a screen of the reference size that scales with the real one, texts
    included, halfway between matching its width and its height."""
    return {"type": "UICanvas", "renderMode": "ScreenOverlay", "scaleMode": "ScaleWithScreenSize",
            "referenceResolution": list(reference), "matchWidthOrHeight": 0.5, "sortOrder": sort_order}


LAYERS = {"5": "UI", "8": "Character", "9": "Enemy", "10": "Head", "11": "Grass", "12": "Noise Collider",
          "13": "Smoke", "14": "MultiplayerCharacter", "15": "Open Floor", "16": "Zone Floor"}

# The build list: a scene's place in it is its build index.
SCENES = ["scenes/home", "scenes/level1", "scenes/level2", "scenes/level3", "scenes/level4"]

WALL_HEIGHT = 2.5
WALL_THICKNESS = 0.3


def write(name, data):
    path = os.path.join(ROOT, name + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def maze(cols, rows, seed):
    """Walls of a perfect maze (depth-first carving), then a few extra openings so there are loops."""
    rng = random.Random(seed)
    # walls[(c, r, 'E')] is the wall east of cell (c, r); 'N' north.
    east = [[True] * rows for _ in range(cols)]
    north = [[True] * rows for _ in range(cols)]
    seen = [[False] * rows for _ in range(cols)]
    stack = [(0, 0)]
    seen[0][0] = True
    while stack:
        c, r = stack[-1]
        options = [(dc, dr) for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1))
                   if 0 <= c + dc < cols and 0 <= r + dr < rows and not seen[c + dc][r + dr]]
        if not options:
            stack.pop()
            continue
        dc, dr = rng.choice(options)
        nc, nr = c + dc, r + dr
        if dc == 1:
            east[c][r] = False
        elif dc == -1:
            east[nc][nr] = False
        elif dr == 1:
            north[c][r] = False
        else:
            north[nc][nr] = False
        seen[nc][nr] = True
        stack.append((nc, nr))
    for _ in range(cols * rows // 6):
        c, r = rng.randrange(cols - 1), rng.randrange(rows - 1)
        if rng.random() < 0.5:
            east[c][r] = False
        else:
            north[c][r] = False
    return east, north


def wall_objects(cols, rows, cell, east, north):
    """Merges runs of walls into long boxes."""
    objs = []
    width, depth = cols * cell, rows * cell
    x0, z0 = -width / 2, -depth / 2

    def box(name, cx, cz, sx, sz):
        objs.append({"name": name, "position": [round(cx, 3), WALL_HEIGHT / 2, round(cz, 3)],
                     "components": [{"type": "BoxCollider", "size": [round(sx, 3), WALL_HEIGHT, round(sz, 3)]},
                                    {"type": "Surface", "Material": {"asset": "templates/surfaces/wall"}}]})

    # Outer walls
    box("Wall North", 0, z0 + depth, width + WALL_THICKNESS, WALL_THICKNESS)
    box("Wall South", 0, z0, width + WALL_THICKNESS, WALL_THICKNESS)
    box("Wall East", x0 + width, 0, WALL_THICKNESS, depth + WALL_THICKNESS)
    box("Wall West", x0, 0, WALL_THICKNESS, depth + WALL_THICKNESS)
    n = 0
    # Inner east walls, merged along z
    for c in range(cols - 1):
        r = 0
        while r < rows:
            if east[c][r]:
                start = r
                while r < rows and east[c][r]:
                    r += 1
                x = x0 + (c + 1) * cell
                za, zb = z0 + start * cell, z0 + r * cell
                box("Wall %d" % n, x, (za + zb) / 2, WALL_THICKNESS, zb - za + WALL_THICKNESS)
                n += 1
            else:
                r += 1
    # Inner north walls, merged along x
    for r in range(rows - 1):
        c = 0
        while c < cols:
            if north[c][r]:
                start = c
                while c < cols and north[c][r]:
                    c += 1
                z = z0 + (r + 1) * cell
                xa, xb = x0 + start * cell, x0 + c * cell
                box("Wall %d" % n, (xa + xb) / 2, z, xb - xa + WALL_THICKNESS, WALL_THICKNESS)
                n += 1
            else:
                c += 1
    return objs


def open_cells(east, north, cols, rows, c, r, dc, dr):
    """How many cells a straight walk from (c, r) in direction (dc, dr) passes before a wall."""
    count = 0
    while True:
        nc, nr = c + dc, r + dr
        if not (0 <= nc < cols and 0 <= nr < rows):
            return count
        if dc == 1 and east[c][r] or dc == -1 and east[nc][nr] or dr == 1 and north[c][r] or dr == -1 and north[nc][nr]:
            return count
        c, r, count = nc, nr, count + 1


def walk_steps(east, north, cols, rows, c, r):
    """{cell: the number of cells a walk through the maze from (c, r) passes to reach it}."""
    steps = {(c, r): 0}
    queue = [(c, r)]
    for c, r in queue:
        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            nc, nr = c + dc, r + dr
            if (nc, nr) in steps or open_cells(east, north, cols, rows, c, r, dc, dr) == 0:
                continue
            steps[(nc, nr)] = steps[(c, r)] + 1
            queue.append((nc, nr))
    return steps


def longest_view(east, north, cols, rows, c, r):
    """(cells, yaw) of the longest straight corridor from a cell; yaw 0 north, 90 east, 180 south, 270 west;
    the first direction in that order on ties."""
    runs = [(open_cells(east, north, cols, rows, c, r, dc, dr), -yaw, yaw)
            for yaw, dc, dr in ((0, 0, 1), (90, 1, 0), (180, 0, -1), (270, -1, 0))]
    best = max(runs)
    return best[0], best[2]


def cell_centre(cols, rows, cell, c, r):
    return [round(-cols * cell / 2 + (c + 0.5) * cell, 3), 0.0, round(-rows * cell / 2 + (r + 0.5) * cell, 3)]


def chaser_template():
    return {"object": {
        "name": "Chaser", "layer": "Enemy",
        "components": [
            {"type": "myenemctr", "screem": "sounds/scream", "ps": {"ref": "hit"}, "diedef": {"ref": "death"},
             "VisionConeResolution": 120, "VisionRange": 11.0, "VisionAngle": 1.6,
             "VisionObstructingLayer": ["Character"], "follospeed": 5.0},
            # The origin sits at mid-body, 0.9 m above the mesh, so the sight fan is cast at chest height.
            {"type": "NavAgent", "radius": 0.35, "height": 1.8, "baseOffset": 0.9, "speed": 3.5,
             "acceleration": 8.0, "angularSpeed": 360.0, "stoppingDistance": 0.1},
            {"type": "SoundSource", "spatialBlend": 1.0},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.6},
        ],
        "children": [
            {"name": "Body"},
            {"name": "Hit", "id": "hit", "position": [0, 0.3, 0],
             "components": [{"type": "ParticleEmitter", "duration": 0.3, "loop": False, "playOnEnable": False}]},
            {"name": "Death", "id": "death", "active": False, "position": [0, -0.4, 0],
             "components": [{"type": "ParticleEmitter", "duration": 2.0, "loop": False, "playOnEnable": True}]},
            {"name": "Face", "position": [0, 0.7, 0.3], "components": [{"type": "WorldSprite", "size": [0.6, 0.6]}]},
        ]}}


# The player's humanoid skeleton: bones named by the humanoid bone map after a "swat:" rig prefix (the
# chasers and the bullet trails know the player's colliders by "swat"). The animation state machine finds
# the bones by these names; the clips (tools/make_animation.py) move them from this rest pose.
# name, parent, local position, collider (None, or (kind, radius, length, centre))
BONES = [
    ("Hips", None, [0, 0.95, 0], ("capsule", 0.15, 0.1, [0, 0.05, 0])),
    ("Spine", "Hips", [0, 0.1, 0], ("capsule", 0.16, 0.4, [0, 0.2, 0])),
    ("Chest", "Spine", [0, 0.2, 0], None),
    ("Neck", "Chest", [0, 0.2, 0], None),
    ("Head", "Neck", [0, 0.08, 0], ("sphere", 0.12, 0.0, [0, 0.1, 0])),
    ("LeftShoulder", "Chest", [-0.07, 0.15, 0], None),
    ("LeftUpperArm", "LeftShoulder", [-0.11, 0, 0], ("capsule", 0.05, 0.28, [0, -0.14, 0])),
    ("LeftLowerArm", "LeftUpperArm", [0, -0.28, 0], ("capsule", 0.045, 0.25, [0, -0.125, 0])),
    ("LeftHand", "LeftLowerArm", [0, -0.25, 0], None),
    ("RightShoulder", "Chest", [0.07, 0.15, 0], None),
    ("RightUpperArm", "RightShoulder", [0.11, 0, 0], ("capsule", 0.05, 0.28, [0, -0.14, 0])),
    ("RightLowerArm", "RightUpperArm", [0, -0.28, 0], ("capsule", 0.045, 0.25, [0, -0.125, 0])),
    ("RightHand", "RightLowerArm", [0, -0.25, 0], None),
    ("LeftUpperLeg", "Hips", [-0.1, -0.05, 0], ("capsule", 0.08, 0.42, [0, -0.21, 0])),
    ("LeftLowerLeg", "LeftUpperLeg", [0, -0.42, 0], ("capsule", 0.06, 0.4, [0, -0.2, 0])),
    ("LeftFoot", "LeftLowerLeg", [0, -0.4, 0], None),
    ("LeftToes", "LeftFoot", [0, -0.06, 0.12], None),
    ("RightUpperLeg", "Hips", [0.1, -0.05, 0], ("capsule", 0.08, 0.42, [0, -0.21, 0])),
    ("RightLowerLeg", "RightUpperLeg", [0, -0.42, 0], ("capsule", 0.06, 0.4, [0, -0.2, 0])),
    ("RightFoot", "RightLowerLeg", [0, -0.4, 0], None),
    ("RightToes", "RightFoot", [0, -0.06, 0.12], None),
]
# The body parts in the order the Controller lists them: body (hips, spine), head, legs, arms.
BODY_PARTS = ["Hips", "Spine", "Head", "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg",
              "LeftUpperArm", "LeftLowerArm", "RightUpperArm", "RightLowerArm"]


FINGERS = ("Thumb", "Index", "Middle", "Ring", "Little")


def finger_bones(prefix, layer, side):
    """The finger bones of one hand, three joints each, without colliders: the four fingers in a row across
    the palm below the hand, the thumb in front of them."""
    out = []
    for k, finger in enumerate(FINGERS):
        if finger == "Thumb":
            start = [0.0, -0.03, 0.03]
        else:
            start = [0.0, -0.08, round(0.02 - 0.013 * (k - 1), 3)]
        joint = None
        for part, pos in (("Proximal", start), ("Intermediate", [0, -0.03, 0]), ("Distal", [0, -0.025, 0])):
            node = {"name": prefix + side + finger + part, "layer": layer, "position": pos, "children": []}
            if joint is None:
                out.append(node)
            else:
                joint["children"].append(node)
            joint = node
    return out


def skeleton(prefix, layer, fingers=False):
    """The humanoid skeleton's bone objects with their hit colliders, bodies and ragdoll joints, named
    prefix + bone (ids "bone_" + bone), with finger bones on the hands when asked; returns the root bones."""
    nodes = {}
    parents = {}
    root_children = []
    for name, parent, pos, collider in BONES:
        parents[name] = parent
        comps = []
        if collider is not None:
            kind, radius, length, centre = collider
            if kind == "sphere":
                comps.append({"type": "SphereCollider", "radius": radius, "center": centre})
            else:
                comps.append({"type": "CapsuleCollider", "radius": radius, "height": round(length + 2 * radius, 3),
                              "direction": 1, "center": centre})
            comps.append({"type": "RigidBody", "mass": 5.0, "isKinematic": True})
            # The ragdoll joint holds the part to the nearest ancestor that has a body.
            holder = parent
            while holder is not None and next(b for b in BONES if b[0] == holder)[3] is None:
                holder = parents[holder]
            if holder is not None:
                comps.append({"type": "RagdollJoint", "connectedBody": {"ref": "bone_" + holder},
                              "lowTwistLimit": -20, "highTwistLimit": 20, "swing1Limit": 30, "swing2Limit": 30})
        node = {"name": prefix + name, "id": "bone_" + name, "layer": layer, "position": pos,
                "components": comps, "children": []}
        nodes[name] = node
        if parent is None:
            root_children.append(node)
        else:
            nodes[parent]["children"].append(node)
    if fingers:
        for side in ("Left", "Right"):
            nodes[side + "Hand"]["children"] += finger_bones(prefix, layer, side)
    return root_children


def player_slot(s):
    if s == 0:
        return [{"weapon": {"asset": "templates/weapons/pistol"}}]
    return [{"fistAttack": True}] if s in (2, 7) else []


def player_template():
    root_children = skeleton("swat:", "Character", fingers=True)
    body_parts = [{"ref": "bone_" + b} for b in BODY_PARTS]
    # The camera rig: the character's main camera, placed each frame by its CameraController under a pivot
    # of its own; the eye point goes under the head when the rig is set up.
    root_children.append({
        "name": "Player Camera", "tag": "MainCamera", "position": [0, 0, 0],
        "components": [
            {"type": "Camera", "fieldOfView": 60.0, "nearClipPlane": 0.1, "depth": 1.0},
            {"type": "CameraController", "Controller": {"ref": "player"}, "CameraPosition": {"ref": "eye"},
             "CameraOffset": {"normCameraOffsetX": 0.5, "normCameraOffsetY": 0.3, "normDistance": 1.5,
                              "aimCameraOffsetX": 0.6, "aimCameraOffsetY": 0.2, "aimDistance": 3.2,
                              "tdCameraOffsetY": 0.0, "TD_Distance": -4.0, "TDLockCameraDistance": 0.0,
                              "cameraObjPos": [0.0, 0.08, 0.12]}},
        ],
        "children": [{"name": "CameraPosition", "id": "eye", "position": [0, 0, 0], "children": []}]})
    return {"object": {
        "name": "Player", "id": "player", "tag": "Player", "layer": "Character",
        "components": [
            {"type": "Controller", "health": 100.0, "blipMainTexture": "sprites/cursor", "damageSounds": ["sounds/hurt1", "sounds/hurt2"],
             "playDamageSoundsDelay": 0, "BodyParts": body_parts, "FeetAudioSource": {"ref": "feet"},
             # The hands hold the weapon by IK on the upper body (the spine).
             "BodyObjects": {"RightHand": {"ref": "bone_RightHand"}, "LeftHand": {"ref": "bone_LeftHand"},
                             "TopBody": {"ref": "bone_Spine"}}},
            {"type": "SoundSource"},
            # The pistol in slot 0 is taken at the start; bare hands in slots 2 and 7 (the wheel's up-right and
            # left points).
            {"type": "InventoryManager", "slots": [{"weaponSlotInInspector": player_slot(s)} for s in range(8)],
             "FistIcon": "sprites/fist"},
            {"type": "CapsuleMover", "center": [0, 0.9, 0], "height": 1.8, "radius": 0.35},
            {"type": "AnimationStateMachine", "graph": "animation/character"},
        ],
        # The footsteps play from the feet, apart from the damage sounds.
        "children": root_children + [{"name": "Feet", "id": "feet", "layer": "Character", "position": [0, 0, 0],
                                      "components": [{"type": "SoundSource", "volume": 0.6}], "children": []}]}}


# Items lying in the levels: (template, name, item fields).
PICKUPS = [
    ("health", "Health Kit", {"fields": {"type": "Health"}, "healthAmount": 25}),
    ("ammo", "Ammunition Kit", {"fields": {"type": "Ammo"}, "ammoAmount": 24}),
    ("grenade", "Grenade", {"fields": {"type": "Ammo"}, "ammoAmount": 1, "ammoName": "grenade"}),
]


def pickup_template(name, fields):
    """A small box that lies on the floor (a dynamic body) with a trigger area to walk into; looking at it
    and pressing the pick-up key takes it too."""
    item = dict({"type": "PickupItem", "method": "Both", "distance": 4, "colliderSize": [1.2, 1.2, 1.2],
                 "blipTexture": "sprites/dot"}, **fields)
    return {"object": {
        "name": name, "components": [
            {"type": "BoxCollider", "size": [0.35, 0.25, 0.35]},
            {"type": "RigidBody", "mass": 1.0},
            item]}}


# Weapons lying in the levels as pick-up items: (template, weapon, inventory slot counted from 1).
WEAPON_PICKUPS = [
    ("rifle", "Rifle", 2),
    ("rifle_flying", "Rifle", 2),
    ("shotgun", "Shotgun", 4),
    ("hand_grenade", "Hand Grenade", 6),
    ("rocket_launcher", "Rocket Launcher", 5),
]


def weapon_pickup_template(weapon, name, slot):
    """A copy of the weapon lying on the floor: its own box and body, a trigger area to walk into, the weapon
    itself switched off until it is taken."""
    return {"object": {
        "template": "templates/weapons/" + weapon, "name": name,
        "overrides": [{"type": "WeaponController", "enabled": False, "PickUpWeapon": True}],
        "components": [
            {"type": "PickupItem", "method": "Both", "distance": 4, "colliderSize": [1.2, 1.2, 1.2],
             "fields": {"type": "Weapon"}, "inventorySlot": slot, "blipTexture": "sprites/dot"}]}}


def bullet_template():
    return {"object": {
        "name": "bul", "tag": "bul",
        "components": [
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.05},
            {"type": "RigidBody", "isKinematic": True, "useGravity": False},
            {"type": "shootbul"},
        ]}}


def level_scene(seed, cols, rows, cell, chasers, limit, adstim, open_cell=None, carve=None, weapons=()):
    """A maze level with chasers. open_cell(c, r), when given, keeps the player's start, the chasers and their
    patrol points to the cells it accepts; carve(east, north), when given, changes the maze's walls first.
    weapons names weapon pick-ups (of WEAPON_PICKUPS) lying in the maze, each in its own cell some way from the
    start (the first such cell of the shuffled order), with an ammunition kit beside it."""
    rng = random.Random(seed * 7919 + 1)
    east, north = maze(cols, rows, seed)
    if carve is not None:
        carve(east, north)
    width, depth = cols * cell, rows * cell
    objects = [
        {"name": "Floor", "position": [0, -0.1, 0],
         "components": [{"type": "BoxCollider", "size": [width + 1, 0.2, depth + 1]},
                        {"type": "Surface", "Material": {"asset": "templates/surfaces/floor"},
                         "CharacterFootstepsSounds": [{"FootstepsAudios": ["sounds/step"]}]}]},
        {"name": "Walls", "children": wall_objects(cols, rows, cell, east, north)},
        {"name": "Navigation", "components": [
            {"type": "NavSurface", "layers": ["Default"], "agentRadius": 0.35, "agentHeight": 1.8,
             "stepHeight": 0.4, "maxSlope": 45.0, "cellSize": 0.15, "cellHeight": 0.1, "tileSize": 64}]},
    ]
    cells = [(c, r) for c in range(cols) for r in range(rows)]
    rng.shuffle(cells)
    # The player starts in the cell with the longest straight corridor ahead (the first such in the shuffled
    # order), facing down it: the first steps forward go somewhere and show the maze. (The draw that once
    # picked the facing is kept, so the chasers stay where they were.)
    allowed = [pc for pc in cells if open_cell is None or open_cell(*pc)]
    player_cell = max(allowed, key=lambda pc: longest_view(east, north, cols, rows, *pc)[0])
    cells.remove(player_cell)
    rng.randrange(0, 360, 90)
    objects.append({"name": "Spawn Zone", "id": "spawn", "position": cell_centre(cols, rows, cell, *player_cell),
                    "rotation": [0, longest_view(east, north, cols, rows, *player_cell)[1], 0],
                    "scale": [cell * 0.4, 1, cell * 0.4],
                    "components": [{"type": "SpawnZone"}]})
    start = cell_centre(cols, rows, cell, *player_cell)
    ahead = longest_view(east, north, cols, rows, *player_cell)[1]
    fx, fz = math.sin(math.radians(ahead)), math.cos(math.radians(ahead))
    items = []
    for i, (kind, _, _) in enumerate(PICKUPS):
        d = 2.5 + i * 1.5
        items.append({"template": "templates/pickups/" + kind, "name": PICKUPS[i][1],
                      "position": [round(start[0] + fx * d, 3), 0.3, round(start[2] + fz * d, 3)]})
    # Further in: a walk of 3 to 5 cells from the start (no draw from the level's generator, so the chasers
    # stay where they were).
    steps = walk_steps(east, north, cols, rows, *player_cell)
    spots = [pc for pc in cells if 3 <= steps.get(pc, 0) <= 5 and (open_cell is None or open_cell(*pc))]
    for i, weapon in enumerate(weapons):
        name = next(n for kind, n, _ in WEAPON_PICKUPS if kind == weapon)
        at = cell_centre(cols, rows, cell, *spots[i % len(spots)])
        items.append({"template": "templates/pickups/" + weapon, "name": name, "position": [at[0], 0.3, at[2]]})
        items.append({"template": "templates/pickups/ammo", "name": PICKUPS[1][1] + " (" + name + ")",
                      "position": [at[0] + 0.6, 0.3, at[2] + 0.6]})
    items += projectile_pickups(start, fx, fz)
    objects.append({"name": "Pick-up Items", "children": items})
    objects.append({"name": "Game Manager", "components": [
        {"type": "GameManager",
         "Characters": [{"characterPrefab": {"asset": "templates/player"}, "spawnZone": {"ref": "spawn"}}]}]})
    # Patrol points: every cell far enough from the player's start.
    far = [c for c in cells if abs(c[0] - player_cell[0]) + abs(c[1] - player_cell[1]) >= 3 and
           (open_cell is None or open_cell(*c))]
    points = []
    for i, (c, r) in enumerate(far[: chasers * 3]):
        points.append({"name": "Patrol %d" % i, "id": "patrol%d" % i, "position": cell_centre(cols, rows, cell, c, r)})
    objects.append({"name": "Patrol Points", "children": points})
    for i in range(chasers):
        own = [{"ref": "patrol%d" % ((i * 3 + k) % len(points))} for k in range(3)]
        start = points[(i * 3) % len(points)]["position"]
        start = [start[0], 0.9, start[2]]
        objects.append({"template": "templates/chaser", "name": "Chaser %d" % i, "position": start,
                        "rotation": [0, rng.randrange(0, 360, 45), 0],
                        "overrides": [{"type": "myenemctr", "pos": own}]})
    objects.append({"name": "myscreen", "components": [{"type": "AnimationStateMachine", "graph": "animation/screen"}]})
    objects.append({"name": "Level Canvas", "components": [screen_canvas((1280, 720))], "children": [
        {"name": "Time", "id": "timetxt", "components": [
            {"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
             "anchoredPosition": [0, -20], "sizeDelta": [240, 60]},
            {"type": "UIText", "text": "00:00", "fontSize": 48, "color": [1, 1, 1, 1], "alignment": "MiddleCenter"}]},
        {"name": "Kills", "id": "enemtxt", "components": [
            {"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
             "anchoredPosition": [-20, -20], "sizeDelta": [200, 50]},
            {"type": "UIText", "text": "0/0", "fontSize": 36, "color": [1, 1, 1, 1], "alignment": "MiddleRight"}]},
        {"name": "Win Panel", "id": "winpnl", "active": False, "components": [
            {"type": "UIRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [600, 200]},
            {"type": "UIImage", "color": [0, 0.4, 0, 0.8]}], "children": [
            {"name": "Win Text", "components": [
                {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                {"type": "UIText", "text": "Level cleared!", "fontSize": 56, "color": [1, 1, 1, 1],
                 "alignment": "MiddleCenter", "raycastTarget": False}]},
            # Back to the home screen; it asks for an interstitial as the panel appears.
            {"name": "Home Button", "id": "homebtn", "components": [
                rect((0.5, 0), (0.5, 0), (0, -60), (300, 70)),
                {"type": "UIImage", "color": [0.3, 0.4, 0.62, 1]},
                {"type": "UIButton", "onClick": [{"target": {"ref": "homebtn"}, "method": "myhome"}]},
                {"type": "myhomebtn"}], "children": [
                {"name": "Label", "components": [
                    rect((0, 0), (1, 1)),
                    {"type": "UIText", "text": "Home", "fontSize": 34, "color": [1, 1, 1, 1],
                     "alignment": "MiddleCenter", "raycastTarget": False}]}]}]},
    ]})
    objects.append({"name": "Level Rules", "components": [
        {"type": "ingamemanage", "sp": ["sprites/face0", "sprites/face1", "sprites/face2", "sprites/face3"],
         "pant": "sounds/pant", "grunt": "sounds/grunt", "mtime": float(limit), "adstim": float(adstim),
         "timetxt": {"ref": "timetxt"}, "enemtxt": {"ref": "enemtxt"}, "winpnl": {"ref": "winpnl"}}]})
    objects.append({"name": "Main Camera", "tag": "MainCamera", "position": [0, max(width, depth) * 1.1, -depth * 0.35],
                    "rotation": [70, 0, 0], "components": [{"type": "Camera", "fieldOfView": 60.0}]})
    return {"objects": objects}


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UIRect", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def text_object(name, text, size, anchor=(0.5, 0.5), pos=(0, 0), box=(400, 80), align="MiddleCenter", oid=None,
                color=(1, 1, 1, 1)):
    o = {"name": name, "layer": "UI", "components": [
        rect(anchor, anchor, pos, box),
        {"type": "UIText", "text": text, "fontSize": size, "color": list(color), "alignment": align,
         "raycastTarget": False}]}
    if oid:
        o["id"] = oid
    return o


def button_object(name, label, pos, oid):
    return {"name": name, "id": oid, "layer": "UI", "components": [
        rect((0.5, 0.5), (0.5, 0.5), pos, (360, 84)),
        {"type": "UIImage", "color": [0.18, 0.2, 0.26, 1]},
        {"type": "UIButton"}], "children": [
        {"name": "Label", "layer": "UI", "components": [
            rect((0, 0), (1, 1)),
            {"type": "UIText", "text": label, "fontSize": 40, "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
             "raycastTarget": False}]}]}


def menu_object(name, oid, title, buttons, extra=()):
    """A centred panel with a title and a column of buttons; inactive until the game manager shows it."""
    children = [text_object("Title", title, 64, pos=(0, 170), box=(600, 90))]
    for i, (bname, label, bid) in enumerate(buttons):
        children.append(button_object(bname, label, (0, 50 - i * 110), bid))
    children.extend(extra)
    return {"name": name, "id": oid, "layer": "UI", "active": False, "components": [
        rect((0, 0), (1, 1)),
        {"type": "UIImage", "color": [0, 0, 0, 0.6]}], "children": [
        {"name": "Panel", "layer": "UI", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (0, 0), (620, 520)),
            {"type": "UIImage", "color": [0.08, 0.09, 0.12, 0.92]}], "children": children}]}


def choice_button(name, label, pos, oid, size=(230, 64), **fields):
    """An option of the options menu: its chosen state shows as its selected colour."""
    o = {"name": name, "id": oid, "layer": "UI", "components": [
        rect((0.5, 0.5), (0.5, 0.5), pos, size),
        {"type": "UIImage", "color": [1, 1, 1, 1]},
        {"type": "UIButton", "colors": {"normalColor": [0.2, 0.22, 0.3, 1], "highlightedColor": [0.32, 0.36, 0.5, 1],
                                        "pressedColor": [0.14, 0.15, 0.2, 1], "selectedColor": [0.2, 0.45, 0.75, 1]}}],
        "children": [
        {"name": "Label", "layer": "UI", "components": [
            rect((0, 0), (1, 1)),
            {"type": "UIText", "text": label, "fontSize": 32, "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
             "raycastTarget": False}]}]}
    record = {"button": {"ref": oid}}
    record.update(fields)
    return o, record


def options_menu():
    """The options menu: quality, the display's resolutions (a scrolling list built at start from a
    template row), window mode and frame rate, the frame-rate counter and Back."""
    children = [text_object("Title", "Options", 64, pos=(0, 380), box=(600, 90))]
    def label(text, y):
        children.append(text_object(text, text, 34, pos=(-390, y), box=(260, 60), align="MiddleLeft"))
    quality = []
    label("Quality", 270)
    for i, (name, level) in enumerate([("Low", 1), ("Medium", 3), ("High", 5)]):
        o, r = choice_button("Quality " + name, name, (-150 + i * 250, 270), "quality%d" % i, qualitySettings=level)
        children.append(o)
        quality.append(r)
    label("Resolution", 160)
    row, row_record = choice_button("Resolution", "", (0, 0), "resolutionrow", size=(460, 56))
    row["components"][0] = {"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "sizeDelta": [460, 56]}
    row["active"] = False
    children.append({"name": "Resolutions", "id": "resolutions", "layer": "UI", "components": [
        {"type": "UIRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0, 1],
         "anchoredPosition": [-140, 200], "sizeDelta": [480, 250]},
        {"type": "UIImage", "color": [0, 0, 0, 0.35]},
        {"type": "UIMask", "showMaskGraphic": True},
        {"type": "UIScrollView", "content": {"ref": "resolutionlist"}, "horizontal": False, "vertical": True}],
        "children": [
        {"name": "Content", "id": "resolutionlist", "layer": "UI", "components": [
            {"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 250]},
            {"type": "UIVerticalLayout", "spacing": 6, "padding": {"left": 10, "right": 10, "top": 8, "bottom": 8},
             "childForceExpandWidth": False, "childForceExpandHeight": False}],
         "children": [row]}]})
    label("Window", -110)
    fullscreen, fullscreen_record = choice_button("Full Screen", "Full screen", (-60, -110), "fullscreen",
                                                  size=(300, 64))
    windowed, windowed_record = choice_button("Windowed", "Windowed", (260, -110), "windowed", size=(300, 64))
    children += [fullscreen, windowed]
    label("Frame rate", -210)
    rates = []
    for i, (name, fps) in enumerate([("30", 30), ("60", 60), ("120", 120), ("Max", 0)]):
        o, r = choice_button("Frame Rate " + name, name, (-155 + i * 170, -210), "rate%d" % i, size=(150, 64),
                             frameRate=fps)
        children.append(o)
        rates.append(r)
    children.append(button_object("Back", "Back", (100, -330), "back"))
    children.append(text_object("Frame Rate", "", 32, pos=(-400, -330), box=(240, 50), align="MiddleLeft",
                                oid="fps"))
    menu = {"name": "Options Menu", "id": "optionsmenu", "layer": "UI", "active": False, "components": [
        rect((0, 0), (1, 1)),
        {"type": "UIImage", "color": [0, 0, 0, 0.6]}], "children": [
        {"name": "Panel", "layer": "UI", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (0, 0), (1160, 900)),
            {"type": "UIImage", "color": [0.08, 0.09, 0.12, 0.95]}], "children": children}]}
    record = {"MainObject": {"ref": "optionsmenu"}, "back": {"ref": "back"}, "frameRate": {"ref": "fps"},
              "fullscreenMode": fullscreen_record, "windowedMode": windowed_record,
              "resolutionButtonPlaceholder": row_record, "resolutionsScrollRect": {"ref": "resolutions"},
              "graphicsButtons": quality, "frameRateButtons": rates}
    return menu, record


def hud_image(name, oid, anchor, pos, size, kind="UIRawImage", active=True, **fields):
    o = {"name": name, "id": oid, "layer": "UI", "components": [
        rect(anchor, anchor, pos, size), dict({"type": kind, "raycastTarget": False}, **fields)]}
    if not active:
        o["active"] = False
    return o


# The wheel's slot buttons at the compass points a stick picks them by: slot 1 up, then clockwise, slot 0 up-left.
WHEEL_COMPASS = {1: (0, 1), 2: (0.707, 0.707), 3: (1, 0), 4: (0.707, -0.707), 5: (0, -1), 6: (-0.707, -0.707),
                 7: (-1, 0), 0: (-0.707, 0.707)}


def wheel_slots(centre=(0, 110), radius=170):
    """The wheel's eight slot buttons (tinted: white normally, yellow when chosen), each with its number, the
    weapon's picture and its ammunition, and the entry count with its arrows in the middle. Returns the objects
    and the wheel record's fields for them."""
    objects, buttons, texts, pictures = [], [], [], []
    for slot in range(8):
        dx, dy = WHEEL_COMPASS[slot]
        oid = "slot%d" % slot
        objects.append({"name": "Slot %d" % (slot + 1), "id": oid, "layer": "UI", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (centre[0] + dx * radius, centre[1] + dy * radius), (120, 110)),
            {"type": "UIImage", "color": [0.18, 0.2, 0.26, 0.95]},
            {"type": "UIButton", "colors": {"normalColor": [1, 1, 1, 1], "highlightedColor": [1, 0.85, 0.3, 1],
                                            "pressedColor": [0.7, 0.6, 0.2, 1], "selectedColor": [1, 0.85, 0.3, 1]}}],
            "children": [
                text_object("Number", str(slot + 1), 30, anchor=(0, 1), pos=(18, -18), box=(30, 30)),
                hud_image("Weapon Picture", oid + "image", (0.5, 0.5), (0, 8), (90, 50), color=[1, 1, 1, 0]),
                text_object("Ammo", "", 24, pos=(0, -38), box=(110, 30), oid=oid + "ammo")]})
        buttons.append({"ref": oid})
        texts.append({"ref": oid + "ammo"})
        pictures.append({"ref": oid + "image"})
    objects.append(text_object("Weapons Count", "", 30, pos=centre, box=(100, 40), oid="weaponscount"))
    for name, oid, x in (("Previous Weapon", "upweapon", -75), ("Next Weapon", "downweapon", 75)):
        b = button_object(name, "<" if x < 0 else ">", (centre[0] + x, centre[1]), oid)
        b["components"][0]["sizeDelta"] = [40, 40]
        b["children"][0]["components"][1]["fontSize"] = 30
        objects.append(b)
    fields = {"WeaponsButtons": buttons, "WeaponAmmoText": texts, "WeaponImagePlaceholder": pictures,
              "WeaponsCount": {"ref": "weaponscount"}, "UpWeaponButton": {"ref": "upweapon"},
              "DownWeaponButton": {"ref": "downweapon"}}
    return objects, fields


# The on-screen buttons of the touch controls, by index: (label, anchor, position from it, size).
TOUCH_BUTTONS = [
    ("Aim", (1, 0), (-420, 330), 110), ("Reload", (1, 0), (-560, 110), 100), ("View", (1, 1), (-230, -80), 90),
    ("Mode", (1, 0), (-560, 230), 90), ("Drop", (1, 1), (-350, -80), 90), ("Fire", (1, 0), (-200, 200), 190),
    ("Sprint", (1, 0), (-420, 90), 110), ("Crouch", (1, 0), (-200, 420), 100), ("Jump", (1, 0), (-420, 210), 110),
    ("II", (1, 1), (-80, -170), 90), ("Bag", (0.5, 0), (0, 80), 100), ("Take", (0.5, 0.5), (0, -160), 110),
    ("", (0, 0), (0, 0), 10), ("<", (0.5, 0), (-130, 80), 90), (">", (0.5, 0), (130, 80), 90),
    ("Car", (0, 1), (80, -80), 90), ("Move", (1, 1), (-470, -80), 90),
]


def touch_controls():
    """The touch controls' group (its 17 buttons, hidden until the character's set-up shows them on a phone) and
    the "Joysticks" object with the move stick and its outline (children 0 and 1), which the character reads."""
    buttons = []
    for i, (label, anchor, pos, size) in enumerate(TOUCH_BUTTONS):
        # The pick-up button waits for something to pick up; 12 and the car's button are never used here.
        hidden = i in (11, 12, 15)
        buttons.append({"name": "Touch %d %s" % (i, label), "id": "touch%d" % i, "layer": "UI", "active": not hidden,
                        "components": [
            rect(anchor, anchor, pos, (size, size)),
            {"type": "UIImage", "color": [1, 1, 1, 0.28]},
            {"type": "UIButton"}], "children": [
            {"name": "Label", "layer": "UI", "components": [
                rect((0, 0), (1, 1)),
                {"type": "UIText", "text": label, "fontSize": 30, "color": [1, 1, 1, 0.9], "alignment": "MiddleCenter",
                 "raycastTarget": False}]}]})
    group = {"name": "Touch Buttons", "id": "touchbuttons", "layer": "UI", "active": False,
             "components": [rect((0, 0), (1, 1))], "children": buttons}
    stick = {"name": "Joysticks", "layer": "UI", "components": [rect((0, 0), (1, 1))], "children": [
        {"name": "Move Stick", "id": "movestick", "layer": "UI", "active": False, "components": [
            rect((0, 0), (0, 0), (300, 260), (130, 130)),
            {"type": "UIImage", "color": [1, 1, 1, 0.55], "raycastTarget": False}]},
        {"name": "Move Stick Outline", "id": "movestickoutline", "layer": "UI", "active": False, "components": [
            rect((0, 0), (0, 0), (300, 260), (330, 330)),
            {"type": "UIImage", "color": [1, 1, 1, 0.18], "raycastTarget": False}]}]}
    return group, stick, [{"ref": "touch%d" % i} for i in range(len(TOUCH_BUTTONS))]


# The networked game's screens by container and field: they are content of the UI root so that a level can hide
# them, and are never shown in this game.
NETWORKED_SCREENS = {
    "advancedMultiplayerGameLobby": ["MainMenu", "Profile", "GameModes", "Maps", "Loadout", "Avatars", "Characters",
                                     "AllRooms", "CreateRoom"],
    "basicMultiplayerGameLobby": ["MainMenu", "Maps", "Avatars", "Characters", "AllRooms", "CreateRoom"],
    "advancedMultiplayerGameRoom": ["Spectate", "Stats", "GameOver", "Pause", "Start", "TimerBeforeMatch",
                                    "TimerAfterDeath", "PreMatch"],
    "basicMultiplayerGameRoom": ["Pause", "Stats", "GameOver"],
}


def networked_screens():
    """One hidden root per networked screen (the podium places of the match results under theirs), and the UI
    root's records pointing at them."""
    children, records = [], {}
    for container, screens in NETWORKED_SCREENS.items():
        record = {}
        for screen in screens:
            oid = (container + screen).lower()
            o = {"name": "%s %s" % (container, screen), "id": oid, "layer": "UI", "active": False,
                 "components": [rect((0, 0), (1, 1))]}
            record[screen] = {"MainObject": {"ref": oid}}
            if screen == "GameOver":
                o["children"] = []
                for place in ("FirstPlace", "SecondPlace", "ThirdPlace"):
                    o["children"].append({"name": place, "id": oid + place.lower(), "layer": "UI",
                                          "components": [rect((0, 0), (1, 1))]})
                    record[screen][place] = {"mainObject": {"ref": oid + place.lower()}}
            children.append(o)
        records[container] = record
    return {"name": "Networked Game", "layer": "UI", "components": [rect((0, 0), (1, 1))],
            "children": children}, records


def ui_manager_template():
    """The level's UI root: the HUD (health, ammunition, crosshair, scope, damage markers, pick-up tooltip,
    flash, weapon wheel with its kit selectors) and the pause, options and game-over menus with the
    keyboard's and gamepad's highlight frame. The game manager creates it when a level has none."""
    crosshair = {"name": "Crosshair", "id": "crosshair", "layer": "UI", "components": [
        rect((0.5, 0.5), (0.5, 0.5), (0, 0), (120, 120))], "children": [
        hud_image("Crosshair Middle", "xmiddle", (0.5, 0.5), (0, 0), (6, 6), kind="UIImage", sprite="sprites/white",
                  color=[1, 1, 1, 0.9]),
        hud_image("Crosshair Top", "xtop", (0.5, 0.5), (0, 22), (4, 16), kind="UIImage", sprite="sprites/crosshair"),
        hud_image("Crosshair Bottom", "xbottom", (0.5, 0.5), (0, -22), (4, 16), kind="UIImage",
                  sprite="sprites/crosshair"),
        hud_image("Crosshair Right", "xright", (0.5, 0.5), (22, 0), (16, 4), kind="UIImage", color=[1, 1, 1, 1]),
        hud_image("Crosshair Left", "xleft", (0.5, 0.5), (-22, 0), (16, 4), kind="UIImage", color=[1, 1, 1, 1])]}
    scope = {"name": "Scope", "layer": "UI", "components": [rect((0, 0), (1, 1))], "children": [
        hud_image("Scope Picture", "scope", (0.5, 0.5), (0, 0), (1080, 1080), active=False, color=[0, 0, 0, 0.85])]}
    markers = {"name": "Hit Markers", "layer": "UI", "components": [rect((0, 0), (1, 1))], "children": [
        {"name": "Hit Marker", "id": "marker0", "layer": "UI", "active": False, "components": [
            {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [48, 64]},
            {"type": "UIRawImage", "texture": "sprites/hitmarker", "color": [1, 1, 1, 0], "raycastTarget": False}]}]}
    slot_objects, slot_fields = wheel_slots()
    kits = []
    for kind, x in (("Health", -150), ("Ammo", 150)):
        low = kind.lower()
        kits += [
            button_object(kind + " Kit", "Use", (x, -300), low + "use"),
            hud_image(kind + " Kit Image", low + "image", (0.5, 0.5), (x, -200), (90, 90), color=[1, 1, 1, 0]),
            text_object(kind + " Kits Count", "0", 30, pos=(x, -140), box=(160, 40), oid=low + "count"),
            text_object(kind + " Kit Value", " ", 30, pos=(x, -250), box=(160, 40), oid=low + "value"),
        ]
    for k in kits:
        if k["name"].endswith("Kit"):
            k["components"][0]["sizeDelta"] = [160, 60]
    hud = {"name": "HUD", "id": "hud", "layer": "UI", "components": [rect((0, 0), (1, 1))], "children": [
        # The minimap's frame (shown in levels that use the minimap): it masks the map picture placed under it.
        {"name": "Map Frame", "id": "mapmask", "layer": "UI", "active": False, "components": [
            rect((0, 1), (0, 1), (170, -250), (260, 260)),
            {"type": "UIRawImage", "color": [1, 1, 1, 1], "raycastTarget": False},
            {"type": "UIMask", "showMaskGraphic": False}]},
        {"name": "Blood Splatter", "id": "splatter", "layer": "UI", "active": False, "components": [
            rect((0, 0), (1, 1)),
            {"type": "UIRawImage", "texture": "sprites/splatter", "color": [1, 1, 1, 0], "raycastTarget": False}]},
        scope, crosshair, markers,
        text_object("Health", "100", 40, anchor=(0, 0), pos=(150, 90), box=(200, 60), align="MiddleLeft",
                    oid="health"),
        {"name": "Health Bar Back", "layer": "UI", "components": [
            rect((0, 0), (0, 0), (250, 45), (400, 26)),
            {"type": "UIImage", "color": [0, 0, 0, 0.5], "raycastTarget": False}], "children": [
            {"name": "Health Bar", "id": "healthbar", "layer": "UI", "components": [
                rect((0, 0), (1, 1)),
                {"type": "UIImage", "fields": {"type": "Filled"}, "fillMethod": "Horizontal", "fillAmount": 1.0,
                 "color": [0, 1, 0, 1], "raycastTarget": False}]}]},
        text_object("Weapon Ammo", "", 40, anchor=(1, 0), pos=(-150, 60), box=(260, 60), align="MiddleRight",
                    oid="ammo"),
        hud_image("Weapon Picture", "weaponimage", (1, 0), (-150, 130), (160, 70), color=[1, 1, 1, 1]),
        hud_image("Attack Picture", "attackimage", (1, 0), (-330, 60), (50, 50), active=False, color=[1, 1, 1, 0]),
        hud_image("Pick-up Picture", "pickupimage", (0.5, 0.5), (0, -150), (90, 90), active=False),
        text_object("Pick-up Tooltip", "", 34, pos=(0, -220), box=(900, 60), oid="tooltip"),
        {"name": "Weapon Wheel", "id": "wheel", "layer": "UI", "active": False, "components": [
            rect((0.5, 0.5), (0.5, 0.5), (0, 0), (520, 720)),
            {"type": "UIImage", "color": [0, 0, 0, 0.5]}], "children": kits + slot_objects},
        hud_image("Flash", "flash", (0.5, 0.5), (0, 0), (4000, 4000), kind="UIImage", active=False,
                  color=[1, 1, 1, 0]),
    ]}
    hud["children"][-3]["active"] = False
    pause = menu_object("Pause Menu", "pause", "Paused", [("Resume", "Resume", "resume"),
                                                         ("Options", "Options", "options"),
                                                         ("Exit", "Exit", "pauseexit")])
    options, options_record = options_menu()
    over = menu_object("Game Over Menu", "gameover", "Game over", [("Restart", "Restart", "restart"),
                                                                  ("Exit", "Exit", "overexit")])
    cursor = {"name": "Gamepad Cursor", "id": "cursor", "layer": "UI", "active": False, "components": [
        {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [380, 100]},
        {"type": "UIRawImage", "texture": "sprites/highlight", "raycastTarget": False}]}
    wheel = {"MainObject": {"ref": "wheel"}, "HealthButton": {"ref": "healthuse"}, "AmmoButton": {"ref": "ammouse"},
             "HealthKitsCount": {"ref": "healthcount"}, "AmmoKitsCount": {"ref": "ammocount"},
             "CurrentHealthValue": {"ref": "healthvalue"}, "CurrentAmmoValue": {"ref": "ammovalue"},
             "HealthImage": {"ref": "healthimage"}, "AmmoImage": {"ref": "ammoimage"}}
    wheel.update(slot_fields)
    touch_group, joysticks, touch_refs = touch_controls()
    networked, networked_records = networked_screens()
    return {"object": {
        "name": "UI Manager", "layer": "UI",
        "components": [
            screen_canvas((1920, 1080), 10),
            {"type": "UIManager",
             "gameOptions": options_record,
             "SinglePlayerGame": {
                 "SinglePlayerGamePause": {"MainObject": {"ref": "pause"}, "Resume": {"ref": "resume"},
                                           "Options": {"ref": "options"}, "Exit": {"ref": "pauseexit"}},
                 "SinglePlayerGameGameOver": {"MainObject": {"ref": "gameover"}, "Restart": {"ref": "restart"},
                                              "Exit": {"ref": "overexit"}}},
             "CharacterUI": {"MainObject": {"ref": "hud"}, "mapMask": {"ref": "mapmask"}, "Health": {"ref": "health"},
                             "HealthBar": {"ref": "healthbar"}, "bloodSplatter": {"ref": "splatter"},
                             "WeaponAmmo": {"ref": "ammo"}, "infoTooltip": {"ref": "tooltip"},
                             "hitMarkers": [{"ref": "marker0"}], "WeaponAmmoImagePlaceholder": {"ref": "weaponimage"},
                             "PickupImage": {"ref": "pickupimage"}, "aimPlaceholder": {"ref": "scope"},
                             "crosshairMainObject": {"ref": "crosshair"}, "flashPlaceholder": {"ref": "flash"},
                             "topCrosshairPart": {"ref": "xtop"}, "bottomCrosshairPart": {"ref": "xbottom"},
                             "leftCrosshairPart": {"ref": "xleft"}, "rightCrosshairPart": {"ref": "xright"},
                             "middleCrosshairPart": {"ref": "xmiddle"}, "attackImage": {"ref": "attackimage"},
                             "Inventory": wheel},
             "gamepadCursor": {"ref": "cursor"},
             "uiButtons": touch_refs, "UIButtonsMainObject": {"ref": "touchbuttons"},
             "moveStick": {"ref": "movestick"}, "moveStickOutline": {"ref": "movestickoutline"},
             **networked_records},
        ],
        "children": [hud, touch_group, joysticks, pause, options, over, cursor, networked]}}


def sign(name, text, position):
    """A sign over a prop that keeps facing the player's camera: a world-space canvas with a plate and a text."""
    return {"name": name, "position": list(position), "components": [
        {"type": "UICanvas", "renderMode": "WorldSpace"},
        {"type": "UIRect", "sizeDelta": [2.4, 0.7]},
        {"type": "LookAtCamera"}], "children": [
        {"name": "Plate", "components": [rect((0, 0), (1, 1)), {"type": "UIImage", "color": [0.1, 0.12, 0.16, 0.85]}]},
        {"name": "Text", "components": [
            rect((0, 0), (1, 1)),
            {"type": "UIText", "text": text, "fontSize": 1, "color": [1, 0.9, 0.4, 1], "alignment": "MiddleCenter",
             "raycastTarget": False}]}]}


def level_props(door_at, portal_a, portal_b, fire_at, grass_at, door_walls=True, door_yaw=0):
    """The level props: a sliding door (in a short wall of its own, or in a gap of the level's walls), two
    portals into each other, a burning patch, a grass patch that hides a crouching player, each with its sign.
    door_yaw 90 turns the door to close a gap in a wall that runs along z."""
    dx, dz = door_at
    objects = []
    if door_walls:
        objects += [
            {"name": "Door Wall Left", "position": [dx - 3.0, WALL_HEIGHT / 2, dz],
             "components": [{"type": "BoxCollider", "size": [3.0, WALL_HEIGHT, WALL_THICKNESS]}]},
            {"name": "Door Wall Right", "position": [dx + 3.0, WALL_HEIGHT / 2, dz],
             "components": [{"type": "BoxCollider", "size": [3.0, WALL_HEIGHT, WALL_THICKNESS]}]}]
    objects += [
        {"name": "Cellar Door", "position": [dx, WALL_HEIGHT / 2, dz], "rotation": [0, door_yaw, 0], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [2.9, WALL_HEIGHT, 4.0]},
            {"type": "Door", "door": {"ref": "doorleaf"}, "openedPosition": [0, WALL_HEIGHT + 0.1, 0],
             "closedPosition": [0, 0, 0], "saveStatus": True, "automaticallyClose": True, "speed": 2.5}],
         "children": [{"name": "Door Leaf", "id": "doorleaf", "components": [
             {"type": "BoxCollider", "size": [2.9, WALL_HEIGHT, WALL_THICKNESS]}]}]},
        sign("Door Sign", "Door", (dx, WALL_HEIGHT + 1.0, dz)),
    ]
    for name, at, to in (("Portal A", portal_a, portal_b), ("Portal B", portal_b, portal_a)):
        objects.append({"name": name, "position": [at[0], 1.0, at[1]], "components": [
            {"type": "BoxCollider", "size": [2.0, 2.0, 2.0]},
            {"type": "Portal", "destination": {"ref": name.replace(" ", "").lower() + "exit"}}]})
        objects.append({"name": name + " Exit", "id": name.replace(" ", "").lower() + "exit",
                        "position": [to[0], 0.05, to[1]]})
        objects.append(sign(name + " Sign", "Portal", (at[0], 2.8, at[1])))
    objects += [
        {"name": "Fire", "position": [fire_at[0], 0.5, fire_at[1]], "components": [
            {"type": "BoxCollider", "size": [3.0, 1.0, 3.0]}, {"type": "DamageZone", "DamagePerSecond": 5}]},
        {"name": "Embers", "position": [fire_at[0], 0.01, fire_at[1]],
         "components": [{"type": "BoxCollider", "size": [3.0, 0.02, 3.0]}]},
        sign("Fire Sign", "Fire!", (fire_at[0], 2.2, fire_at[1])),
        {"name": "Grass", "position": [grass_at[0], 0.0, grass_at[1]], "scale": [5.0, 1.0, 5.0], "components": [
            {"type": "StealthZone", "hideOnlyWhenSquatting": True},
            {"type": "BoxCollider", "center": [0, 0.02, 0], "size": [1.0, 0.04, 1.0]}]},
        sign("Grass Sign", "Grass: crouch to hide", (grass_at[0], 2.2, grass_at[1])),
    ]
    return objects


def map_picture(centre, size):
    """The flat picture that ties the minimap to the level: lying on the ground, its top towards +z."""
    return {"name": "Map Example", "position": [centre[0], 0.05, centre[1]], "rotation": [90, 0, 0], "components": [
        {"type": "UICanvas", "renderMode": "WorldSpace"},
        {"type": "UIRect", "sizeDelta": [size, size]}], "children": [
        {"name": "Map Picture", "id": "mapexample", "components": [rect((0, 0), (1, 1)), {"type": "UIRawImage"}]}]}


def on_the_map(soldier):
    """The soldier template with its minimap blip: a dot in the opponents' colour."""
    soldier["object"]["components"][0]["blipMainTexture"] = "sprites/dot"
    return soldier


def growing_floor_scene():
    """Level 4: a floor that grows under the player with walls scattered on every new tile, the level props
    near the start, and the minimap."""
    objects = [
        {"name": "Floor Tile", "id": "tile", "scale": [30, 1, 30], "components": [
            {"type": "BoxCollider", "center": [0, -0.5, 0]},
            {"type": "Surface", "CharacterFootstepsSounds": [{"FootstepsAudios": ["sounds/step"]}]}]},
        {"name": "Wall Templates", "position": [0, -50, 0], "children": [
            {"name": "Wall Long", "id": "wall0", "scale": [6, WALL_HEIGHT, WALL_THICKNESS],
             "components": [{"type": "BoxCollider"}]},
            {"name": "Wall Deep", "id": "wall1", "scale": [WALL_THICKNESS, WALL_HEIGHT, 6],
             "components": [{"type": "BoxCollider"}]},
            {"name": "Pillar", "id": "wall2", "scale": [1.2, WALL_HEIGHT, 1.2], "components": [{"type": "BoxCollider"}]}]},
        {"name": "Floor Zone", "components": [
            {"type": "AIArea", "layers": ["Default"], "agentRadius": 0.35, "agentHeight": 1.8, "stepHeight": 0.4,
             "maxSlope": 45.0, "cellSize": 0.15, "cellHeight": 0.1, "tileSize": 64},
            {"type": "GenerateFloor", "floor": {"ref": "tile"},
             "walls": [{"ref": "wall0"}, {"ref": "wall1"}, {"ref": "wall2"}], "wallsDistance": 6,
             "wallsFrequency": 85.0}]},
        {"name": "Spawn Zone", "id": "spawn", "position": [-2, 0, -6], "scale": [1, 1, 1],
         "components": [{"type": "SpawnZone"}]},
        {"name": "Game Manager", "components": [
            {"type": "GameManager",
             "Characters": [{"characterPrefab": {"asset": "templates/player"}, "spawnZone": {"ref": "spawn"}}],
             "minimapParameters": {"useMinimap": True, "mapExample": {"ref": "mapexample"}, "mapScale": 1.0,
                                   "rotateMinimap": True, "blipsAreAlwaysVisible": True}}]},
        # The map covers the tiles the floor grows to around the start, not only the first one.
        map_picture((0, 0), 90),
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 30, -25], "rotation": [50, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 60.0}]},
    ]
    objects += level_props(door_at=(-2, -2), portal_a=(-2, 4), portal_b=(9, 9), fire_at=(9, -9), grass_at=(-9, 8))
    return {"objects": objects}


def home_button(name, ident, y, method, argument=None):
    """A menu button of the home screen that calls homecontrol's method with the argument when clicked."""
    call = {"target": {"ref": "home"}, "method": method}
    if argument is not None:
        call["argument"] = argument
    return {"name": name, "id": ident, "components": [
        {"type": "UIRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [0, y],
         "sizeDelta": [360, 64]},
        {"type": "UIImage", "color": [0.3, 0.4, 0.62, 1]},
        {"type": "UIButton", "navigation": {"mode": "Vertical"},
         "colors": {"normalColor": [0.75, 0.75, 0.75, 1], "highlightedColor": [1, 1, 1, 1],
                    "pressedColor": [0.55, 0.55, 0.55, 1], "selectedColor": [1, 1, 1, 1]},
         "onClick": [call]}],
        "children": [{"name": "Label", "components": [
            {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1]},
            {"type": "UIText", "text": name, "fontSize": 34, "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
             "raycastTarget": False}]}]}


def home_scene():
    """The home screen: a title and the buttons that start a level by build index or open the privacy page."""
    return {"objects": [
        {"name": "Home", "id": "home",
         "components": [{"type": "homecontrol", "privacyPolicyUrl": PRIVACY_POLICY_URL}]},
        {"name": "Singleton", "components": [{"type": "mysingelton"}]},
        {"name": "Home Canvas", "components": [
            screen_canvas((1280, 720))], "children": [
            {"name": "Background", "components": [
                {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                {"type": "UIImage", "color": [0.07, 0.09, 0.14, 1], "raycastTarget": False}]},
            {"name": "Title", "components": [
                {"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -50], "sizeDelta": [900, 120]},
                {"type": "UIText", "text": "Shooter", "fontSize": 96, "color": [1, 0.85, 0.3, 1],
                 "alignment": "MiddleCenter", "raycastTarget": False}]},
            # Five buttons 80 apart fit below the title on a 720-high screen with room at the bottom.
            home_button("Level 1", "level1", 90, "mygohom", 1),
            home_button("Level 2", "level2", 10, "mygohom", 2),
            home_button("Level 3", "level3", -70, "mygohom", 3),
            home_button("Growing floor", "level4", -150, "mygohom", SCENES.index("scenes/level4")),
            home_button("Privacy policy", "privacy", -250, "openmypriv"),
        ]},
        {"name": "EventSystem", "components": [{"type": "UIEvents", "firstSelected": {"ref": "level1"}}]},
    ]}


def screen_graph():
    """The hit flash over the screen: idle, and a short "myhitanim" that returns to idle."""
    return {
        "clips": {"Idle": {"length": 1.0, "loop": True}, "Flash": {"length": 0.3, "loop": False}},
        "layers": [{"name": "Base", "defaultState": "Idle", "states": [
            {"name": "Idle", "clip": "Idle"}, {"name": "myhitanim", "clip": "Flash"}],
            "transitions": [{"from": "myhitanim", "to": "Idle", "exitTime": 1.0}]}]}


# ---- Level 3: AI soldiers in a zone over the maze's east half ----

SOLDIER_SLOTS = ["_EnemyIdle", "_EnemyWalk", "_EnemyRun", "_EnemyAttackIdle", "_EnemyCrouchIdle", "_LeftRotation",
                 "_RightRotation", "_SpotRun", "_SpotWalk", "_EnemyDeath", "_EnemyGrenadeReaction", "_EnemyFind",
                 "_EnemyDamage", "_EnemyAttack", "_EnemyHandsIdle", "_EnemyHandsAttack", "_EnemyHandsReload"]
# The strafe slots in the order of AIController::allSidesMovementOverrideAnimations, with their (x, z) axes.
SOLDIER_MOVES = [("_EnemyMoveForward", "Forward", 0, 1), ("_EnemyMoveForwardLeft", "ForwardLeft", -0.75, 0.75),
                 ("_EnemyMoveForwardRight", "ForwardRight", 0.75, 0.75), ("_EnemyMoveLeft", "Left", -1, 0),
                 ("_EnemyMoveRight", "Right", 1, 0), ("_EnemyMoveBackwardLeft", "BackwardLeft", -0.75, -0.75),
                 ("_EnemyMoveBackwardRight", "BackwardRight", 0.75, -0.75), ("_EnemyMoveBackward", "Backward", 0, -1)]
SOLDIER_BODY = ["Spine", "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "LeftUpperArm", "LeftLowerArm",
                "LeftHand", "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand"]


def soldier_graph():
    """The soldier's state machine: layer 0 the whole body, layer 1 the arms holding the weapon. Every state
    plays a clip slot that the soldier's own clips fill."""
    def cond(*items):
        out = []
        for c in items:
            if c.startswith("!"):
                out.append({"parameter": c[1:], "mode": "false"})
            else:
                out.append({"parameter": c, "mode": "true"})
        return out

    def t(frm, to, conditions=(), seconds=0.2, exit_time=None):
        j = {"from": frm, "to": to, "duration": seconds, "fixed": True}
        if conditions:
            j["conditions"] = conditions
        if exit_time is not None:
            j["exitTime"] = exit_time
        return j

    bools = ["Move", "Run", "Attack", "Aim", "Find", "Covers State", "AllSidesMovement", "Reload", "Melee",
             "Grenade Reaction"]
    floats = ["Angle", "AngleToTarget", "DistanceToTarget", "Horizontal", "Vertical", "AttentionValue", "SpeedOffset"]
    params = [{"name": b, "type": "bool"} for b in bools]
    params += [dict({"name": f, "type": "float"}, **({"default": 1.0} if f == "SpeedOffset" else {})) for f in floats]
    params.append({"name": "Taking Damage", "type": "trigger"})
    clips = {s: {"length": 1.0, "loop": s not in ("_EnemyDeath", "_EnemyDamage", "_EnemyAttack")}
             for s in SOLDIER_SLOTS + [m[0] for m in SOLDIER_MOVES]}
    strafe = [{"clip": "_EnemyIdle", "position": [0, 0]}] + [{"clip": m[0], "position": [m[2], m[3]]} for m in SOLDIER_MOVES]
    states = [{"name": "Idle", "clip": "_EnemyIdle"}, {"name": "Walk", "clip": "_EnemyWalk"},
              {"name": "Run", "clip": "_EnemyRun"}, {"name": "Covers Movement", "clip": "_EnemyRun"},
              {"name": "All-Sides Movement", "blend": {"type": "2d", "parameter": "Horizontal", "parameterY": "Vertical",
                                                       "children": strafe}},
              {"name": "Covers Idle State", "clip": "_EnemyCrouchIdle"},
              {"name": "Covers Left Rotate", "clip": "_LeftRotation"},
              {"name": "Covers Right Rotate", "clip": "_RightRotation"},
              {"name": "Attack", "clip": "_EnemyAttack"}, {"name": "Attack Idle", "clip": "_EnemyAttackIdle"},
              {"name": "Find", "clip": "_EnemyFind"}, {"name": "Damage Reaction", "clip": "_EnemyDamage"},
              {"name": "Grenades Reaction", "clip": "_EnemyGrenadeReaction"},
              {"name": "Start Jump", "clip": "_EnemyIdle"}, {"name": "Jump End", "clip": "_EnemyIdle"},
              {"name": "Death Animation", "clip": "_EnemyDeath"}]
    moving = ("Walk", "Run", "Covers Movement", "All-Sides Movement")
    tr = [t("Idle", "Covers Movement", cond("Move", "Covers State")),
          t("Idle", "All-Sides Movement", cond("Move", "AllSidesMovement")),
          t("Idle", "Run", cond("Move", "Run")), t("Idle", "Walk", cond("Move")),
          t("Walk", "Run", cond("Run")), t("Run", "Walk", cond("!Run", "!Covers State", "!AllSidesMovement")),
          t("Walk", "All-Sides Movement", cond("AllSidesMovement")),
          t("Run", "All-Sides Movement", cond("AllSidesMovement")),
          t("All-Sides Movement", "Walk", cond("!AllSidesMovement", "Move")),
          t("Covers Movement", "Walk", cond("!Covers State", "Move")),
          t("Covers Movement", "Covers Idle State", cond("!Move")),
          t("Covers Idle State", "Covers Movement", cond("Move", "Covers State")),
          t("Covers Idle State", "Idle", cond("!Covers State")),
          t("Idle", "Find", cond("Find")), t("Find", "Idle", cond("!Find")),
          t("Attack Idle", "Idle", cond("!Aim")), t("Idle", "Attack Idle", cond("Aim", "!Move")),
          t("Start Jump", "Jump End", exit_time=0.9), t("Jump End", "Idle", exit_time=0.9),
          t("Damage Reaction", "Idle", exit_time=0.9), t("Attack", "Idle", cond("!Attack"), exit_time=0.9),
          t("Grenades Reaction", "Idle", cond("!Grenade Reaction")),
          {"from": "any", "to": "Damage Reaction", "duration": 0.1, "fixed": True,
           "conditions": [{"parameter": "Taking Damage", "mode": "trigger"}]}]
    for s in moving:
        tr.append(t(s, "Idle", cond("!Move")))
        tr.append(t(s, "Find", cond("Find")))
    for s in ("Idle", "Attack Idle") + moving:
        tr.append(t(s, "Grenades Reaction", cond("Grenade Reaction")))
        tr.append(t(s, "Attack", cond("Attack", "Melee")))
    upper = {"name": "Upper Body", "weight": 1.0, "mask": SOLDIER_BODY, "defaultState": "Idle",
             "states": [{"name": "Idle", "clip": "_EnemyHandsIdle"}, {"name": "Attack", "clip": "_EnemyHandsAttack"},
                        {"name": "Reload", "clip": "_EnemyHandsReload"}],
             "transitions": [t("Idle", "Attack", cond("Attack"), 0.1), t("Attack", "Idle", cond("!Attack"), 0.1),
                             t("Idle", "Reload", cond("Reload"), 0.1), t("Attack", "Reload", cond("Reload"), 0.1),
                             t("Reload", "Idle", cond("!Reload"), 0.2)]}
    return {"parameters": params, "clips": clips,
            "layers": [{"name": "Base", "defaultState": "Idle", "states": states, "transitions": tr}, upper]}


def find_node(nodes, ident):
    """The object with the given id among the nodes and their children, or None."""
    for node in nodes:
        if node.get("id") == ident:
            return node
        found = find_node(node.get("children", []), ident)
        if found is not None:
            return found
    return None


def soldier_rifle():
    """The soldier's rifle: the weapons' rifle held where the player's hand holds it. Its own weapon component
    stays off (the soldier's attack fires it), its body is kinematic and its box off until the soldier drops
    it at death; a spawn point at its muzzle for the soldier's shots."""
    pose = weapon_templates()["templates/weapons/rifle"]["object"]["components"][0]["WeaponInfos"][0]
    muzzle = find_node(weapon_templates()["templates/weapons/rifle"]["object"]["children"], "muzzle")
    return {"template": "templates/weapons/rifle", "name": "Rifle", "id": "rifle", "layer": "Enemy",
            "position": pose["WeaponPosition"], "rotation": pose["WeaponRotation"],
            "overrides": [{"type": "WeaponController", "enabled": False},
                          {"type": "RigidBody", "isKinematic": True},
                          {"type": "BoxCollider", "enabled": False}],
            "children": [{"name": "Attack Spawn Point", "id": "rifle_muzzle", "layer": "Enemy",
                          "position": muzzle["position"]}]}


def soldier_stats_canvas():
    """The soldier's health bar: a small world-space canvas over its head (kept there and turned toward the
    player's camera by the soldier), a dark plate and the bar filled by the soldier's share of health."""
    return {"name": "Stats Canvas", "id": "stats", "layer": "UI", "position": [0, 2.05, 0], "components": [
        {"type": "UICanvas", "renderMode": "WorldSpace"},
        {"type": "UIRect", "sizeDelta": [0.7, 0.09]}], "children": [
        {"name": "Health Bar", "id": "soldierbar", "layer": "UI", "components": [
            rect((0, 0), (1, 1)), {"type": "UIImage", "color": [0, 0, 0, 0.6], "raycastTarget": False}], "children": [
            {"name": "Health", "id": "soldierhealth", "layer": "UI", "components": [
                rect((0, 0), (1, 1), size=(-0.02, -0.02)),
                {"type": "UIImage", "fields": {"type": "Filled"}, "fillMethod": "Horizontal", "fillAmount": 1.0,
                 "color": [1, 0, 0, 1], "raycastTarget": False}]}]}]}


def soldier_template():
    """A soldier on the humanoid skeleton (bones "soldier:<bone>"), walking by its agent; the clips are the
    player's, played in place."""
    clip = "animation/player/"
    root_children = skeleton("soldier:", "Enemy")
    root_children.append({"name": "Eyes", "id": "eyes", "position": [0, 1.65, 0.1]})
    hand = find_node(root_children, "bone_RightHand")
    hand["children"].append(soldier_rifle())
    root_children.append(soldier_stats_canvas())
    root_children.append({"name": "Feet", "id": "soldierfeet", "position": [0, 0, 0],
                          "components": [{"type": "SoundSource", "volume": 0.5, "spatialBlend": 1.0}]})
    return {"object": {
        "name": "Soldier", "layer": "Enemy",
        "components": [
            {"type": "AIController", "directionObject": {"ref": "eyes"},
             "BodyParts": [{"ref": "bone_" + b} for b in BODY_PARTS],
             "navMeshAgentParameters": {"radius": 0.35, "height": 1.8, "agentType": 0},
             "rootMotionMovement": False, "walkForwardSpeed": 1.6, "runForwardSpeed": 3.2,
             "distanceToSee": 18.0, "peripheralHorizontalAngle": 100.0, "centralHorizontalAngle": 30.0,
             "detectionDistance": 2.5, "health": 100.0, "nickname": "Soldier",
             "headMultiplier": 2.0, "handsMultiplier": 0.75, "legsMultiplier": 0.75,
             "damageSounds": ["sounds/hurt1", "sounds/hurt2"],
             "weapon": {"ref": "rifle"},
             "FeetAudioSource": {"ref": "soldierfeet"}, "statsCanvas": {"ref": "stats"}, "healthBarMainObject": {"ref": "soldierbar"},
             "healthBarValue": {"ref": "soldierhealth"},
             "Attacks": [{"AttackType": "Bullets", "Damage": 5, "Scatter": 0.6, "RateOfAttack": 0.4,
                          "InventoryAmmo": 30, "CurrentAmmo": 30, "UseReload": True,
                          "AttackSpawnPoints": [{"ref": "rifle_muzzle"}], "AttackAudio": "sounds/shot",
                          "muzzleFlash": {"asset": "templates/effects/muzzle_flash"},
                          "bulletTrail": {"asset": "templates/effects/tracer"},
                          "HandsAttackAnimation": "animation/weapons/shot",
                          "HandsReloadAnimation": "animation/weapons/rifle_reload"}],
             "IdleAnimation": clip + "Idle", "WalkAnimation": clip + "Walk_Forward", "RunAnimation": clip + "Run_Forward",
             "CrouchIdleAnimation": clip + "Crouch_Idle", "GrenadeReaction": clip + "Crouch_Idle",
             "AttackIdleAnimation": clip + "Crouch_Aim_Idle",
             "FindAnimations": [clip + "Crouch_Aim_Turn_90_L", clip + "Crouch_Aim_Turn_90_R", clip + "Crouch_Aim_Idle"],
             "DamageAnimations": [clip + "Hit_Reaction_Front", clip + "Hit_Reaction_Left", clip + "Hit_Reaction_Right"],
             "damageAnimationTimeout": 0.3,
             "AllSidesMovementAnimations": [clip + "Walk_" + m[1] for m in SOLDIER_MOVES]},
            {"type": "AnimationStateMachine", "graph": "animation/soldier", "applyRootMotion": False},
            {"type": "SoundSource", "spatialBlend": 1.0},
            {"type": "NavAgent", "radius": 0.35, "height": 1.8, "acceleration": 8.0},
        ],
        "children": root_children}}


def connect(east, north, cells):
    """Opens walls inside the set of cells until every cell of it is reachable from the first without leaving
    it (walls opened in a fixed order, so the result is the same every run)."""
    cells = sorted(cells)
    inside = set(cells)

    def neighbours(c, r):
        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            nc, nr = c + dc, r + dr
            if (nc, nr) not in inside:
                continue
            shut = (dc == 1 and east[c][r]) or (dc == -1 and east[nc][nr]) or (dr == 1 and north[c][r]) or \
                   (dr == -1 and north[nc][nr])
            yield nc, nr, shut, dc, dr

    while True:
        seen, todo = {cells[0]}, [cells[0]]
        while todo:
            c, r = todo.pop()
            for nc, nr, shut, _, _ in neighbours(c, r):
                if not shut and (nc, nr) not in seen:
                    seen.add((nc, nr))
                    todo.append((nc, nr))
        if len(seen) == len(cells):
            return
        c, r, dc, dr = next((c, r, dc, dr) for c, r in sorted(seen) for nc, nr, shut, dc, dr in neighbours(c, r)
                            if (nc, nr) not in seen)
        if dc == 1:
            east[c][r] = False
        elif dc == -1:
            east[c - 1][r] = False
        elif dr == 1:
            north[c][r] = False
        else:
            north[c][r - 1] = False


def ai_level_scene(seed, cols, rows, cell, chasers, limit, adstim):
    """Level 3: the maze's west half holds the player's start and the chasers; the east half is an AI zone
    (its own navigation mesh over its own floor, area 3) with four soldiers, their routes and two covers. The
    halves meet through two doors."""
    half = cols // 2
    doors = (1, rows - 3)

    def carve(east, north):
        for r in range(rows):
            east[half - 1][r] = r not in doors
        connect(east, north, [(c, r) for c in range(half) for r in range(rows)])
        connect(east, north, [(c, r) for c in range(half, cols) for r in range(rows)])

    scene = level_scene(seed, cols, rows, cell, chasers, limit, adstim, open_cell=lambda c, r: c < half, carve=carve)
    objects = scene["objects"]
    width, depth = cols * cell, rows * cell
    floor = objects[0]
    surface = [c for c in floor["components"] if c["type"] == "Surface"][0]
    floor.update({"name": "Open Floor", "layer": "Open Floor", "position": [round(-(width + 1) / 4, 3), -0.1, 0],
                  "components": [{"type": "BoxCollider", "size": [(width + 1) / 2, 0.2, depth + 1]}, surface]})
    objects.insert(1, {"name": "Zone Floor", "layer": "Zone Floor", "position": [round((width + 1) / 4, 3), -0.1, 0],
                       "components": [{"type": "BoxCollider", "size": [(width + 1) / 2, 0.2, depth + 1]}, surface]})
    nav = [o for o in objects if o["name"] == "Navigation"][0]
    nav["components"][0]["layers"] = ["Default", "Open Floor"]
    mesh = dict(nav["components"][0], type="AIArea", layers=["Default", "Zone Floor"], defaultArea=3,
                disableAttackStateTime=15.0)
    objects.insert(3, {"name": "AI Zone", "components": [mesh]})

    def at(c, r):
        return cell_centre(cols, rows, cell, c, r)

    # Covers: crates against a cell's side, a place behind each on both faces.
    covers = []
    for i, (c, r) in enumerate(((half + 1, 2), (half + 2, rows - 3))):
        x, _, z = at(c, r)
        points = []
        for k, dz in enumerate((-0.8, 0.8)):
            points.append({"name": "Cover Point %d" % k, "id": "cover%d_%d" % (i, k), "position": [0, 0, dz]})
        covers.append({"name": "Crate %d" % i, "position": [round(x + 0.7, 3), 0, z], "children": [
            {"name": "Box", "position": [0, 0.55, 0], "components": [{"type": "BoxCollider", "size": [1.0, 1.1, 0.5]}]}]
            + points, "components": [{"type": "Cover", "points": [{"pointTransform": {"ref": "cover%d_%d" % (i, k)}}
                                                                    for k in range(2)]}]})
    objects.append({"name": "Covers", "children": covers})

    # Routes and soldiers: three patrols of different ways of choosing the next point, and an observer
    # watching the north door.
    patrols = [((half, 0), (half + 3, 0), (half + 3, 3), "NextPoint", 2.0),
               ((cols - 1, rows - 1), (half, rows - 1), (half + 1, 4), "RandomPoint", 0.0),
               ((half + 2, 5), (half + 1, 1), (cols - 1, 2), "ClosestPoint", 1.0)]
    routes = []
    for i, (a, b, c, action, wait) in enumerate(patrols):
        points = []
        for k, p in enumerate((a, b, c)):
            points.append({"name": "Waypoint %d" % k, "id": "route%d_%d" % (i, k), "position": at(*p)})
        routes.append({"name": "Route %d" % i, "id": "route%d" % i, "children": points, "components": [
            {"type": "MovementBehavior", "points": [
                {"point": {"ref": "route%d_%d" % (i, k)}, "action": action, "waitTime": wait if k == 1 else 0.0}
                for k in range(3)]}]})
    objects.append({"name": "Routes", "children": routes})
    for i, (a, _, _, _, _) in enumerate(patrols):
        objects.append({"template": "templates/soldier", "name": "Soldier %d" % i, "position": at(*a),
                        "overrides": [{"type": "AIController", "MovementBehaviour": {"ref": "route%d" % i}}]})
    door = at(half, doors[1])
    objects.append({"template": "templates/soldier", "name": "Soldier 3", "position": [door[0] + 1.5, 0, door[2]],
                    "rotation": [0, 270, 0], "overrides": [{"type": "AIController", "observer": True}]})

    # Props: a sliding door in the south gap between the halves; a portal down the start's corridor, past the
    # items, into the cell before the door (its pair stands there and sends back); a burning cell, grass in the
    # soldiers' half, and the minimap over the whole maze.
    gap = at(half, doors[0])
    objects += level_props(door_at=(round(gap[0] - cell / 2, 3), gap[2]), portal_a=at(0, rows - 4)[::2],
                           portal_b=at(half - 1, doors[0])[::2], fire_at=at(1, 0)[::2],
                           grass_at=at(half + 1, rows - 2)[::2], door_walls=False, door_yaw=90)
    objects.append(map_picture((0, 0), max(width, depth) + 1))
    manager = [o for o in objects if o["name"] == "Game Manager"][0]["components"][0]
    manager["minimapParameters"] = {"useMinimap": True, "mapExample": {"ref": "mapexample"}, "rotateMinimap": True,
                                    "mapScale": 1.0}
    return scene


# ---- Weapons: effects, materials and the weapon templates ----

def effect_templates():
    """Muzzle flash, tracer, sparks, bullet hole and flame: short effects the weapons take from their pool."""
    burst = {"type": "ParticleEmitter", "loop": False, "playOnEnable": True, "stopAction": "Disable"}
    return {
        "templates/effects/muzzle_flash": {"object": {"name": "Muzzle Flash", "components": [
            dict(burst, duration=0.05, emissionRate=0, burstCount=6, startLifetime=0.05, startSpeed=2.0,
                 coneAngle=30, startSize=0.08, startColor=[1.0, 0.85, 0.4, 1.0])]}},
        "templates/effects/tracer": {"object": {"name": "Tracer", "components": [
            {"type": "LineStrip", "positions": [[0, 0, 0], [0, 0, 0]], "startWidth": 0.02, "endWidth": 0.01,
             "startColor": [1.0, 0.9, 0.6, 0.9], "endColor": [1.0, 0.9, 0.6, 0.2]},
            {"type": "DestroyObject", "destroyTime": 0.06}]}},
        "templates/effects/sparks": {"object": {"name": "Sparks", "components": [
            dict(burst, duration=0.1, emissionRate=0, burstCount=8, startLifetime=0.25, startSpeed=3.0,
                 coneAngle=40, startSize=0.03, gravity=1.0, startColor=[1.0, 0.7, 0.3, 1.0])]}},
        "templates/effects/bullet_hole": {"object": {"name": "Bullet Hole", "components": [
            {"type": "Decal", "size": [0.08, 0.08, 0.05], "material": {"color": [0.1, 0.1, 0.1, 1.0]}}]}},
        "templates/effects/flame": {"object": {"name": "Flame", "components": [
            dict(burst, duration=0.05, emissionRate=0, burstCount=3, startLifetime=0.6, startSpeed=7.0,
                 coneAngle=8, startSize=0.25, gravity=-0.2, startColor=[1.0, 0.45, 0.1, 0.9])]}},
        "templates/effects/shell": {"object": {"name": "Shell", "components": [
            {"type": "BoxCollider", "size": [0.012, 0.012, 0.03]}]}},
    }


def surface_templates():
    """The maze's two materials: the concrete floor and the block walls."""
    def material(name, ricochet, width, steps):
        return {"object": {"name": name, "components": [
            {"type": "SurfaceParameters", "Sparks": {"asset": "templates/effects/sparks"},
             "Hit": {"asset": "templates/effects/bullet_hole"}, "HitAudio": "sounds/impact",
             "ShellDropSounds": ["sounds/shell1", "sounds/shell2"],
             "CharacterFootstepsSounds": [{"FootstepsAudios": steps}],
             "EnemyFootstepsSounds": [{"FootstepsAudios": steps}],
             "ricochetChance": ricochet, "penetrationWidth": width}]}}
    return {
        "templates/surfaces/floor": material("Floor Material", 30, 0.0, ["sounds/step"]),
        "templates/surfaces/wall": material("Wall Material", 60, 0.3, ["sounds/step"]),
    }


def weapon_clip(name, length, events=()):
    """An upper-body clip of a weapon: its length times the attack or the reload; events as (time, method, arg)."""
    clip = {"length": length, "loop": False, "events": []}
    for time, method, arg in events:
        e = {"method": method, "time": time}
        if arg is not None:
            e["string"] = arg
        clip["events"].append(e)
    return clip


def weapon_clips():
    mag = [(0.3, "ChangeMagazineVisibility", "hideAndCreate"), (0.5, "DropMagazine", None),
           (0.9, "ChangeMagazineVisibility", "show")]
    return {
        "animation/weapons/pistol_reload": weapon_clip("pistol_reload", 1.4, mag),
        "animation/weapons/rifle_reload": weapon_clip("rifle_reload", 2.0, mag),
        "animation/weapons/shotgun_reload": weapon_clip(
            "shotgun_reload", 2.4, [(0.5, "AddBullet", None), (0.9, "AddBullet", None), (1.3, "AddBullet", None)]),
        "animation/weapons/minigun_reload": weapon_clip("minigun_reload", 3.0, mag),
        "animation/weapons/flamethrower_reload": weapon_clip("flamethrower_reload", 2.5),
        "animation/weapons/shot": weapon_clip("shot", 0.2),
        "animation/weapons/knife_slash": weapon_clip("knife_slash", 0.6),
        "animation/weapons/knife_stab": weapon_clip("knife_stab", 0.5),
    }


# Hand poses of a weapon in the right hand: the weapon's place in the hand, and the hand targets of the
# normal, crouch, aim and wall poses, local to the upper body (the spine; the shoulders stand 0.35 m above it,
# 0.18 m to each side, and an arm reaches 0.53 m). The hands keep the spine's rotation, so the weapon points
# along the body's facing; aiming raises both hands 0.1 m towards the eyes, the wall pose draws them 0.2 m
# back with the muzzle up. Fingers and thumbs curl round the grip.
def hand_pose(position, rotation, right, left):
    def moved(p, d):
        return [round(p[i] + d[i], 3) for i in range(3)]
    still = [0, 0, 0]
    return {"WeaponPosition": position, "WeaponRotation": rotation,
            "RightHandPosition": right, "RightHandRotation": still,
            "LeftHandPosition": left, "LeftHandRotation": still,
            "RightCrouchHandPosition": right, "RightCrouchHandRotation": still,
            "LeftCrouchHandPosition": left, "LeftCrouchHandRotation": still,
            "RightAimPosition": moved(right, [-0.04, 0.1, 0.04]), "RightAimRotation": still,
            "LeftAimPosition": moved(left, [-0.04, 0.1, 0.04]), "LeftAimRotation": still,
            "RightHandWallPosition": moved(right, [0, 0.05, -0.2]), "RightHandWallRotation": [-50, 0, 0],
            "LeftHandWallPosition": moved(left, [0, 0.05, -0.2]), "LeftHandWallRotation": [-50, 0, 0],
            "FingersRightX": 40, "FingersLeftX": 35, "ThumbRightZ": 25, "ThumbLeftZ": 20}


# The crosshair of the guns: a dot with four bars that spread apart while moving and firing.
GUN_SIGHT = {"sightType": "FourParts", "MiddlePart": "sprites/crosshair_dot", "UpPart": "sprites/crosshair_upright",
             "DownPart": "sprites/crosshair_upright", "LeftPart": "sprites/crosshair_lying",
             "RightPart": "sprites/crosshair_lying"}


def gun_attack(damage, rate, scatter, ammo, reserve, reload, auto=None, **extra):
    """A Bullets attack: its single fire mode and, when given (damage, rate, scatter), an automatic one."""
    single = {"Active": True, "weapon_damage": damage, "RateOfShoot": rate, "bulletsScatterX": scatter,
              "bulletsScatterY": scatter}
    if auto is None:
        automatic = dict(single, Active=False)
    else:
        automatic = {"Active": True, "weapon_damage": auto[0], "RateOfShoot": auto[1], "bulletsScatterX": auto[2],
                     "bulletsScatterY": auto[2]}
    attack = {"AttackType": "Bullets", "BulletsSettings": [single, automatic], "weapon_damage": damage,
              "RateOfAttack": rate, "bulletsScatterX": scatter, "bulletsScatterY": scatter,
              "curAmmo": ammo, "maxAmmo": ammo, "inventoryAmmo": reserve,
              "reloadAnimation": "animation/weapons/%s_reload" % reload,
              "fpAttacks": ["animation/weapons/shot", None], "tpAttacks": ["animation/weapons/shot", None],
              "tdAttacks": ["animation/weapons/shot", None],
              "AttackSpawnPoint": {"ref": "muzzle"}, "ShellPoint": {"ref": "shells"}, "magazine": {"ref": "mag"},
              "MuzzleFlash": {"asset": "templates/effects/muzzle_flash"}, "Shell": {"asset": "templates/effects/shell"},
              "bulletTrail": {"asset": "templates/effects/tracer"},
              "AttackAudio": "sounds/shot", "ReloadAudio": "sounds/reload", "NoAmmoShotAudio": "sounds/click"}
    attack.update(GUN_SIGHT)
    attack.update(extra)
    return attack


def weapon_body(size, center):
    """The weapon's own box and body: in the hand the weapon enables them as a kinematic sensor; dropped, it
    falls, lies on the floor and is a pick-up item again."""
    return [{"type": "BoxCollider", "size": size, "center": center}, {"type": "RigidBody", "mass": 1.0}]


def magazine_object(length):
    """The gun's magazine: its box is off while it sits in the weapon; a dropped copy turns it on and lands."""
    return {"name": "Magazine", "id": "mag", "position": [0, -0.06, length * 0.2], "components": [
        {"type": "BoxCollider", "enabled": False, "size": [0.03, 0.1, 0.05], "center": [0, -0.04, 0]}]}


def gun_template(name, length, attacks, weight, pose, **fields):
    """A gun: its muzzle at the front, the ejection port on the right, a magazine below."""
    controller = {"type": "WeaponController", "Attacks": attacks, "weaponWeight": weight,
                  "WeaponInfos": [pose], "attacksNames": [a.get("AttackType", "Bullets") for a in attacks],
                  "weaponImage": "sprites/weapon_" + name.lower()}
    controller.update(fields)
    return {"object": {"name": name, "components": [controller, {"type": "SoundSource", "spatialBlend": 1.0}] +
                       weapon_body([0.06, 0.14, length], [0, 0, length * 0.5]),
                       "children": [
                           {"name": "Muzzle", "id": "muzzle", "position": [0, 0.03, length]},
                           {"name": "Shell Point", "id": "shells", "position": [0.03, 0.04, length * 0.3],
                            "rotation": [0, 90, 0]},
                           magazine_object(length),
                       ]}}


def weapon_templates():
    pistol = gun_template(
        "Pistol", 0.2,
        [gun_attack(34, 0.25, 0.01, 12, 48, "pistol", shootingMethod="InstantiateBullet",
                    bulletPrefab={"asset": "templates/bullet"}, flightSpeed=40)],
        2, hand_pose([0.02, -0.02, 0.06], [0, 0, -90], [0.14, 0.32, 0.38], [0.1, 0.3, 0.36]))
    rifle = gun_template(
        "Rifle", 0.6,
        [gun_attack(25, 0.3, 0.015, 30, 90, "rifle", auto=(18, 0.1, 0.04))],
        5, hand_pose([0.02, -0.02, 0.1], [0, 0, -90], [0.16, 0.28, 0.22], [0.06, 0.3, 0.46]))
    # The maze levels' rifle: the same gun, its rounds flying as bullets the way the pistol's do (the chasers
    # feel only bullets that reach them, not a ray's hit).
    rifle_flying = gun_template(
        "Rifle", 0.6,
        [gun_attack(25, 0.3, 0.015, 30, 90, "rifle", auto=(18, 0.1, 0.04), shootingMethod="InstantiateBullet",
                    bulletPrefab={"asset": "templates/bullet"}, flightSpeed=40)],
        5, hand_pose([0.02, -0.02, 0.1], [0, 0, -90], [0.16, 0.28, 0.22], [0.06, 0.3, 0.46]))
    shotgun = gun_template(
        "Shotgun", 0.7,
        [gun_attack(12, 0.9, 0.06, 6, 24, "shotgun")],
        6, hand_pose([0.02, -0.02, 0.1], [0, 0, -90], [0.16, 0.28, 0.22], [0.06, 0.3, 0.46]), isShotgun=True)
    minigun_attack = gun_attack(8, 0.05, 0.05, 200, 400, "minigun", auto=(8, 0.05, 0.05),
                                AttackType="Minigun", Barrel={"ref": "barrel"}, barrelRotationAxes="Z")
    minigun_attack["BulletsSettings"][0]["Active"] = False
    minigun = gun_template("Minigun", 0.8, [minigun_attack], 10,
                           hand_pose([0.05, -0.1, 0.1], [0, 0, -90], [0.18, 0.18, 0.2], [0.05, 0.22, 0.42]))
    minigun["object"]["children"].append({"name": "Barrel", "id": "barrel", "position": [0, 0.03, 0.5]})

    knife = {"object": {"name": "Knife", "components": [
        {"type": "WeaponController", "weaponWeight": 1, "activeAimMode": False, "aimForAttack": False,
         "weaponImage": "sprites/weapon_knife", "numberOfUsedHands": 1,
         "attacksNames": ["Melee"],
         "WeaponInfos": [hand_pose([0.02, -0.02, 0.04], [0, 0, -90], [0.2, 0.2, 0.3], [-0.2, 0.05, 0.15])],
         "Attacks": [{"AttackType": "Melee", "weapon_damage": 50, "RateOfAttack": 0.6, "curAmmo": 1, "maxAmmo": 1,
                      "inventoryAmmo": 0, "AttackCollider": {"ref": "blade"},
                      "fpAttacks": ["animation/weapons/knife_slash", "animation/weapons/knife_stab"],
                      "tpAttacks": ["animation/weapons/knife_slash", "animation/weapons/knife_stab"],
                      "tpCrouchAttacks": ["animation/weapons/knife_stab"],
                      "tdAttacks": ["animation/weapons/knife_slash", "animation/weapons/knife_stab"],
                      "AttackAudio": "sounds/knife"}]},
        {"type": "SoundSource", "spatialBlend": 1.0}] + weapon_body([0.04, 0.04, 0.3], [0, 0, 0.1]),
        "children": [{"name": "Blade", "id": "blade", "tag": "Melee Collider", "position": [0, 0, 0.15],
                      "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.05, 0.05, 0.25]}]}]}}

    flamethrower = {"object": {"name": "Flamethrower", "components": [
        {"type": "WeaponController", "weaponWeight": 7, "attacksNames": ["Flame"],
         "weaponImage": "sprites/weapon_flamethrower",
         "WeaponInfos": [hand_pose([0.02, -0.05, 0.1], [0, 0, -90], [0.16, 0.2, 0.2], [0.05, 0.24, 0.45])],
         "Attacks": [{"AttackType": "Flame", "weapon_damage": 30, "curAmmo": 8, "maxAmmo": 8, "inventoryAmmo": 16,
                      "reloadAnimation": "animation/weapons/flamethrower_reload",
                      "AttackSpawnPoint": {"ref": "muzzle"}, "AttackCollider": {"ref": "fire"},
                      "attackEffects": [{"asset": "templates/effects/flame"}],
                      "AttackAudio": "sounds/flame", "ReloadAudio": "sounds/reload", "NoAmmoShotAudio": "sounds/click",
                      "fpAttacks": ["animation/weapons/shot", None], "tpAttacks": ["animation/weapons/shot", None]}]},
        {"type": "SoundSource", "spatialBlend": 1.0}] + weapon_body([0.08, 0.16, 0.7], [0, 0, 0.35]),
        "children": [
            {"name": "Nozzle", "id": "muzzle", "position": [0, 0.03, 0.7]},
            {"name": "Flame Volume", "id": "fire", "tag": "Fire", "position": [0, 0.03, 2.2],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.6, 0.6, 3.0]}]}]}}
    return {
        "templates/weapons/pistol": pistol, "templates/weapons/rifle": rifle, "templates/weapons/shotgun": shotgun,
        "templates/weapons/rifle_flying": rifle_flying,
        "templates/weapons/minigun": minigun, "templates/weapons/knife": knife,
        "templates/weapons/flamethrower": flamethrower,
    }


def weapon_sounds():
    """Short generated sounds of the weapons and surfaces (16-bit mono, 22050 Hz), deterministic."""
    import struct
    import wave

    def noise(seconds, decay, seed, tone=0.0, level=0.6):
        rng = random.Random(seed)
        n = int(22050 * seconds)
        out = []
        for i in range(n):
            t = i / 22050.0
            env = math.exp(-t / decay)
            s = rng.uniform(-1, 1) * (1.0 - tone) + math.sin(2 * math.pi * 180 * t) * tone
            out.append(int(max(-1.0, min(1.0, s * env * level)) * 32767))
        return out

    sounds = {
        "impact": noise(0.12, 0.03, 1), "shell1": noise(0.08, 0.015, 2, tone=0.5, level=0.3),
        "shell2": noise(0.08, 0.02, 3, tone=0.6, level=0.3), "click": noise(0.04, 0.006, 4, level=0.4),
        "reload": noise(0.3, 0.08, 5, tone=0.3, level=0.3), "knife": noise(0.15, 0.05, 6, level=0.3),
        "flame": noise(1.0, 10.0, 7, level=0.25),
    }
    for name, samples in sounds.items():
        path = os.path.join(ROOT, "sounds", name + ".wav")
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(22050)
            w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def write_weapons():
    for name, data in list(effect_templates().items()) + list(surface_templates().items()) + \
            list(weapon_clips().items()) + list(weapon_templates().items()):
        write(name, data)
    weapon_sounds()


def projectile_templates():
    """The blast of rockets and grenades (a fireball that removes itself, smoke and a scorch mark under it) and
    the rocket a launcher fires."""
    return {
        "templates/effects/explosion": {"object": {"name": "Explosion", "components": [
            {"type": "ParticleEmitter", "loop": False, "playOnEnable": True, "stopAction": "Destroy",
             "duration": 0.2, "emissionRate": 0, "burstCount": 40, "startLifetime": 0.7, "startSpeed": 6.0,
             "coneAngle": 180, "startSize": 0.5, "gravity": -0.3, "startColor": [1.0, 0.55, 0.15, 1.0]},
            {"type": "SoundSource", "clip": "sounds/impact", "playOnEnable": True, "spatialBlend": 1.0,
             "maxDistance": 60.0}],
            "children": [
                {"name": "Smoke", "components": [
                    {"type": "ParticleEmitter", "loop": False, "playOnEnable": True, "duration": 0.3,
                     "emissionRate": 0, "burstCount": 16, "startLifetime": 1.6, "startSpeed": 1.5,
                     "coneAngle": 60, "startSize": 0.9, "gravity": -0.1, "startColor": [0.25, 0.25, 0.25, 0.8]}]},
                {"name": "Scorch", "rotation": [90, 0, 0], "components": [
                    {"type": "Decal", "size": [1.6, 1.6, 0.5], "material": {"color": [0.08, 0.07, 0.06, 0.9]}}]}]}},
        "templates/effects/rocket": {"object": {"name": "Rocket", "components": [
            {"type": "TrailStrip", "time": 0.4, "startColor": [1.0, 0.8, 0.5, 0.9], "endColor": [0.6, 0.6, 0.6, 0.0]}]}},
    }


def throw_clip():
    """The throw of a grenade: the grenade leaves the hand at the event, the next is taken at the end."""
    return weapon_clip("grenade_throw", 0.8, [(0.35, "LaunchGrenade", None)])


def grenade_template(name, flash):
    """A hand grenade (or a flash grenade that blinds instead of hurting): held, thrown with its arc shown
    while aiming, going off by its fuse."""
    attack = {"AttackType": "Grenade", "weapon_damage": 0 if flash else 60, "RateOfAttack": 0.9,
              "curAmmo": 3, "maxAmmo": 3, "inventoryAmmo": 3, "flightSpeed": 14, "GrenadeExplosionTime": 2.5,
              "ExplodeWhenTouchGround": False, "applyGravity": True, "applyForce": not flash,
              "flashExplosion": flash, "showTrajectory": True, "ammoName": "flash" if flash else "grenade",
              "fpAttacks": ["animation/weapons/grenade_throw", None],
              "tpAttacks": ["animation/weapons/grenade_throw", None],
              "tdAttacks": ["animation/weapons/grenade_throw", None], "AttackAudio": "sounds/knife"}
    if not flash:
        attack["Explosion"] = {"asset": "templates/effects/explosion"}
    return {"object": {"name": name, "components": [
        {"type": "WeaponController", "weaponWeight": 1, "attacksNames": ["Grenade"], "numberOfUsedHands": 1,
         "WeaponInfos": [hand_pose([0.03, -0.02, 0.04], [0, 0, 0], [0.2, 0.25, 0.25], [-0.2, 0.05, 0.2])],
         "Attacks": [attack]},
        {"type": "SoundSource", "spatialBlend": 1.0}] + weapon_body([0.07, 0.1, 0.07], [0, 0, 0])}}


def launcher_template():
    """A rocket launcher: one rocket loaded, flying to what the crosshair covers and bursting there."""
    attack = {"AttackType": "Rockets", "weapon_damage": 80, "RateOfAttack": 1.2, "flightSpeed": 30,
              "curAmmo": 1, "maxAmmo": 1, "inventoryAmmo": 4, "ammoName": "rocket",
              "reloadAnimation": "animation/weapons/rifle_reload",
              "fpAttacks": ["animation/weapons/shot", None], "tpAttacks": ["animation/weapons/shot", None],
              "tdAttacks": ["animation/weapons/shot", None],
              "AttackSpawnPoint": {"ref": "muzzle"}, "magazine": {"asset": "templates/effects/rocket"},
              "Explosion": {"asset": "templates/effects/explosion"},
              "AttackAudio": "sounds/shot", "ReloadAudio": "sounds/reload", "NoAmmoShotAudio": "sounds/click"}
    return {"object": {"name": "Rocket Launcher", "components": [
        {"type": "WeaponController", "weaponWeight": 8, "attacksNames": ["Rockets"],
         "WeaponInfos": [hand_pose([0.02, -0.02, 0.1], [0, 0, -90], [0.16, 0.35, 0.15], [0.05, 0.35, 0.4])],
         "Attacks": [attack]},
        {"type": "SoundSource", "spatialBlend": 1.0}] + weapon_body([0.12, 0.12, 1.0], [0, 0, 0.4]),
        "children": [{"name": "Muzzle", "id": "muzzle", "position": [0, 0.03, 0.95]}]}}


def projectile_pickups(start, fx, fz):
    """A hand grenade and a rocket launcher lying beside the kits down the corridor, off its middle line."""
    side_x, side_z = fz * 0.7, -fx * 0.7
    out = []
    for d, kind, name in ((3.25, "hand_grenade", "Hand Grenade"), (4.75, "rocket_launcher", "Rocket Launcher")):
        out.append({"template": "templates/pickups/" + kind, "name": name,
                    "position": [round(start[0] + fx * d + side_x, 3), 0.3, round(start[2] + fz * d + side_z, 3)]})
    return out


def write_projectiles():
    for name, data in projectile_templates().items():
        write(name, data)
    write("animation/weapons/grenade_throw", throw_clip())
    write("templates/weapons/hand_grenade", grenade_template("Hand Grenade", False))
    write("templates/weapons/flash_grenade", grenade_template("Flash Grenade", True))
    write("templates/weapons/rocket_launcher", launcher_template())


def main():
    write("project", {"scenes": SCENES, "layers": LAYERS})
    write("animation/screen", screen_graph())
    write("scenes/home", home_scene())
    write("UI Manager", ui_manager_template())
    write("templates/chaser", chaser_template())
    write("templates/player", player_template())
    write("templates/bullet", bullet_template())
    write_weapons()
    write_projectiles()
    for kind, name, fields in PICKUPS:
        write("templates/pickups/" + kind, pickup_template(name, fields))
    for kind, name, slot in WEAPON_PICKUPS:
        write("templates/pickups/" + kind, weapon_pickup_template(kind, name, slot))
    write("scenes/level1", level_scene(seed=11, cols=8, rows=8, cell=3.0, chasers=12, limit=75, adstim=30,
                                       weapons=("rifle_flying",)))
    write("scenes/level2", level_scene(seed=23, cols=10, rows=10, cell=3.0, chasers=12, limit=75, adstim=30,
                                       weapons=("rifle_flying",)))
    write("animation/soldier", soldier_graph())
    write("templates/soldier", on_the_map(soldier_template()))
    write("scenes/level3", ai_level_scene(seed=31, cols=8, rows=8, cell=3.0, chasers=4, limit=120, adstim=30))
    write("scenes/level4", growing_floor_scene())


if __name__ == "__main__":
    main()
