#!/usr/bin/env python3
"""Writes scenes/default.json, the shipped restaurant. Positions in scene units (x right, y up,
z forward); the player walks at 5 units a second, so a 14-unit room takes under 3 seconds.

Run: python3 tools/make_default_scene.py [OUT] (default scenes/default.json). It writes the raw
scene and has `restaurant --prepare-scene` store it prepared, with its baked navigation mesh
(default.navmesh beside OUT); the executable is $RESTAURANT or build/app/restaurant, built first
when it is not there."""
import json
import math
import os
import subprocess
import sys
import tempfile

def obj(name, pos=(0, 0, 0), rot=None, scale=None, comps=None, children=None, id=None, tag=None,
        layer=None, active=None):
    o = {"name": name}
    if id: o["id"] = id
    if tag: o["tag"] = tag
    if layer: o["layer"] = layer
    if active is not None: o["active"] = active
    o["position"] = list(pos)
    if rot: o["rotation"] = list(rot)
    if scale: o["scale"] = list(scale)
    o["components"] = comps or []
    if children: o["children"] = children
    return o

def ref(i, comp=None):
    r = {"ref": i}
    if comp: r["component"] = comp
    return r

def mesh(kind, material, color=None):
    r = {"type": "MeshRenderer", "material": material}
    if color: r["color"] = color
    return [{"type": "MeshFilter", "mesh": kind}, r]

def box(name, pos, size, material, solid=True, nav="obstacle", tiled=False, layer="Static", id=None):
    comps = mesh("Cube", material)
    if solid: comps.append({"type": "BoxCollider", "size": [1, 1, 1]})
    if nav == "obstacle": comps.append({"type": "NavObstacle", "size": [1, 1, 1]})
    if nav == "walkable": comps.append({"type": "NavWalkable", "size": [1, 1, 1]})
    if tiled: comps.append({"type": "TextureManager"})
    return obj(name, pos, scale=size, comps=comps, layer=layer, id=id)

def trigger(size, center=(0, 0, 0), enabled=True):
    c = {"type": "BoxCollider", "size": list(size), "isTrigger": True}
    if center != (0, 0, 0): c["center"] = list(center)
    if not enabled: c["enabled"] = False
    return c

# ---------------------------------------------------------------- look: people, furniture, dishes
# Everything drawn is built here from the engine's primitives (cube, cylinder, sphere, capsule,
# dome, cone). Characters: a Root part that sinks onto chairs and bobs in stride, hips and
# shoulders as joints (BodyPart) with their meshes hanging below, so turning a joint swings the
# limb. Which animator flag drives which motion is the character's own data (Animator motions).

LOW_POLY = {"Sphere": "Ball", "Capsule": "Pill", "Cylinder": "Disc"}

def m(name, kind, material, pos=(0, 0, 0), scale=(1, 1, 1), rot=None, color=None, variants=None, key=0, extra=None):
    """One mesh part; round parts use the faceted built-ins, cheap on software GL."""
    comps = mesh(LOW_POLY.get(kind, kind), material, color)
    if variants: comps.append({"type": "LookVariant", "colors": variants, "key": key})
    return obj(name, pos, rot=rot, scale=scale, comps=comps + (extra or []))

SHIRTS = [[0.86, 0.33, 0.3, 1], [0.3, 0.62, 0.86, 1], [0.95, 0.76, 0.3, 1], [0.45, 0.74, 0.42, 1],
          [0.7, 0.45, 0.8, 1], [0.95, 0.55, 0.65, 1]]
PANTS = [[0.25, 0.3, 0.45, 1], [0.35, 0.28, 0.22, 1], [0.2, 0.2, 0.24, 1], [0.5, 0.45, 0.38, 1]]
HAIR = [[0.22, 0.14, 0.08, 1], [0.08, 0.06, 0.05, 1], [0.85, 0.65, 0.3, 1], [0.55, 0.25, 0.12, 1], [0.6, 0.6, 0.62, 1]]
SKINS_TONE = [[1, 0.82, 0.68, 1], [0.93, 0.7, 0.52, 1], [0.72, 0.5, 0.34, 1], [0.5, 0.34, 0.24, 1]]
HIDDEN = [0, 0, 0, 0]

def person(kind, shirt_renderer=None, id_prefix=None):
    """A low-poly person, feet at the origin, facing +z. kind: "customer" (varied looks), "waiter"
    (white shirt, black apron and cap) or "player" (shirt from the skin, a cap). shirt_renderer
    replaces the shirt's MeshRenderer (the player's skinned body that skins recolour)."""
    varied = kind == "customer"
    skin = dict(variants=SKINS_TONE, key=4) if varied else {}
    shirt_mat = {"customer": "Shirt", "waiter": "WaiterShirt", "player": "PlayerSkin"}[kind]
    shirt = dict(variants=SHIRTS, key=1) if varied else {}
    pants = dict(variants=PANTS, key=2) if varied else {}
    hair = dict(variants=HAIR, key=3) if varied else {}
    pants_mat = "WaiterPants" if kind == "waiter" else "Pants"

    def leg(side, x):
        return obj("Leg" + side, (x, 0.8, 0), comps=[{"type": "BodyPart", "part": "Leg" + side}], children=[
            m("Thigh", "Stick", pants_mat, (0, -0.36, 0), (0.22, 0.4, 0.24), **pants),
            m("Shoe", "Cube", "Shoe", (0, -0.74, 0.05), (0.2, 0.12, 0.32)),
        ])

    def arm(side, x):
        return obj("Arm" + side, (x, 0.62, 0), comps=[{"type": "BodyPart", "part": "Arm" + side}], children=[
            m("Sleeve", "Stick", shirt_mat, (0, -0.12, 0), (0.19, 0.17, 0.19), **shirt),
            m("Arm", "Stick", "Skin", (0, -0.32, 0), (0.13, 0.28, 0.13), **skin),
            m("Hand", "Speck", "Skin", (0, -0.58, 0), (0.15, 0.15, 0.15), **skin),
        ])

    body = obj("Shirt", (0, 0.36, 0), scale=(0.6, 0.44, 0.42), id=id_prefix and id_prefix + "-body",
               comps=[{"type": "MeshFilter", "mesh": "Pill"}] + (
                   [dict(shirt_renderer, mesh="Pill")] if shirt_renderer else [{"type": "MeshRenderer", "material": shirt_mat}] +
                   ([{"type": "LookVariant", "colors": SHIRTS, "key": 1}] if varied else [])))
    torso_parts = [body, arm("Left", -0.37), arm("Right", 0.37)]
    if kind == "waiter":
        torso_parts += [
            m("Apron", "Cube", "Apron", (0, 0.12, 0.2), (0.5, 0.5, 0.04)),
            m("ApronTie", "Cube", "Apron", (0, 0.34, 0.0), (0.62, 0.05, 0.44)),
            m("Bow", "Cube", "Bow", (0, 0.7, 0.2), (0.18, 0.07, 0.05)),
        ]
    head = [
        m("Face", "Sphere", "Skin", (0, 0.26, 0), (0.52, 0.5, 0.48), **skin),
        m("EyeLeft", "Speck", "Eye", (-0.1, 0.3, 0.215), (0.07, 0.095, 0.05)),
        m("EyeRight", "Speck", "Eye", (0.1, 0.3, 0.215), (0.07, 0.095, 0.05)),
        m("Mouth", "Cube", "Mouth", (0, 0.17, 0.225), (0.12, 0.03, 0.03)),
        m("CheekLeft", "Speck", "Cheek", (-0.16, 0.2, 0.18), (0.08, 0.05, 0.04)),
        m("CheekRight", "Speck", "Cheek", (0.16, 0.2, 0.18), (0.08, 0.05, 0.04)),
    ]
    if kind == "customer":
        head += [
            m("Hair", "Dome", "Hair", (0, 0.29, -0.02), (0.56, 0.52, 0.54), **hair),
            m("Fringe", "Cube", "Hair", (0, 0.45, 0.14), (0.4, 0.1, 0.14), **hair),
            # Some wear a bun, some a ponytail: the hidden entries leave them out.
            m("Bun", "Sphere", "Hair", (0, 0.52, -0.1), (0.2, 0.2, 0.2), variants=HAIR[:2] + [HIDDEN] * 3, key=3),
            m("Ponytail", "Stick", "Hair", (0, 0.22, -0.27), (0.13, 0.2, 0.13), variants=[HIDDEN] * 2 + HAIR[2:], key=3),
        ]
    elif kind == "waiter":
        head += [
            m("Hair", "Dome", "Hair", (0, 0.29, -0.02), (0.55, 0.46, 0.53)),
            m("Cap", "Cylinder", "WaiterCap", (0, 0.52, -0.02), (0.46, 0.06, 0.46)),
            m("CapBand", "Cylinder", "Bow", (0, 0.46, -0.02), (0.5, 0.02, 0.5)),
        ]
    else:
        head += [
            m("Hair", "Dome", "Hair", (0, 0.29, -0.02), (0.55, 0.48, 0.53)),
            m("Cap", "Dome", "Cap", (0, 0.38, -0.01), (0.56, 0.4, 0.55)),
            m("Brim", "Cylinder", "Cap", (0, 0.4, 0.2), (0.34, 0.015, 0.3)),
        ]
    torso_parts.append(obj("Head", (0, 0.74, 0), comps=[{"type": "BodyPart", "part": "Head"}], children=head))
    return obj("Model", comps=[{"type": "BodyPart", "part": "Root"}, {"type": "BlobShadow", "radius": 0.55, "opacity": 0.35}],
               children=[leg("Left", -0.14), leg("Right", 0.14),
                         obj("Torso", (0, 0.8, 0), comps=[{"type": "BodyPart", "part": "Torso"}], children=torso_parts)])

def dish_model(food):
    """The dish as its order picture shows it, standing on the plate (plate top at y 0.1)."""
    if food == "Burger":
        parts = [m("BunBottom", "Cylinder", "Bun", (0, 0.15, 0), (0.5, 0.05, 0.5)),
                 m("Patty", "Cylinder", "Patty", (0, 0.23, 0), (0.54, 0.04, 0.54)),
                 m("Cheese", "Cube", "Cheese", (0, 0.28, 0), (0.42, 0.02, 0.42), rot=(0, 45, 0)),
                 m("Lettuce", "Cylinder", "Lettuce", (0, 0.31, 0), (0.56, 0.015, 0.56)),
                 m("BunTop", "Dome", "Bun", (0, 0.32, 0), (0.52, 0.42, 0.52))]
    elif food == "Fries":
        parts = [m("Carton", "Cube", "FriesBox", (0, 0.32, 0), (0.36, 0.44, 0.24)),
                 m("Band", "Cube", "FriesBand", (0, 0.34, 0.0), (0.37, 0.1, 0.25))]
        for i, (x, z, tilt) in enumerate([(-0.11, 0, -10), (-0.04, 0.05, 6), (0.03, -0.04, -4), (0.1, 0.02, 12),
                                          (0.0, 0.0, 0), (-0.08, -0.05, 8), (0.07, 0.06, -8)]):
            parts.append(m("Fry%d" % i, "Cube", "Fry", (x, 0.58 + 0.03 * (i % 3), z), (0.05, 0.3, 0.05), rot=(0, 0, tilt)))
    elif food == "Pizza":
        parts = [m("Crust", "Cylinder", "Crust", (0, 0.13, 0), (0.74, 0.03, 0.74)),
                 m("Sauce", "Cylinder", "Sauce", (0, 0.16, 0), (0.64, 0.01, 0.64)),
                 m("Cheese", "Cylinder", "PizzaCheese", (0, 0.17, 0), (0.58, 0.01, 0.58))]
        for i, (x, z) in enumerate([(0.15, 0.1), (-0.14, 0.12), (0.0, -0.17), (-0.12, -0.08), (0.16, -0.1)]):
            parts.append(m("Pepperoni%d" % i, "Cylinder", "Pepperoni", (x, 0.185, z), (0.13, 0.01, 0.13)))
        parts.append(m("Basil", "Speck", "Lettuce", (0.02, 0.19, 0.03), (0.09, 0.02, 0.06)))
    elif food == "Cake":
        parts = [m("Sponge", "Cylinder", "Sponge", (0, 0.24, 0), (0.5, 0.13, 0.5)),
                 m("Cream", "Cylinder", "Cream", (0, 0.38, 0), (0.53, 0.025, 0.53)),
                 m("Drip", "Cylinder", "Cream", (0, 0.33, 0), (0.515, 0.03, 0.515)),
                 m("Cherry", "Bead", "Cherry", (0, 0.45, 0), (0.11, 0.11, 0.11)),
                 m("Stem", "Cube", "Stem", (0.02, 0.52, 0), (0.015, 0.07, 0.015), rot=(0, 0, -20))]
    else:
        parts = [m("Meal", "Sphere", "Food", (0, 0.25, 0), (0.5, 0.3, 0.5))]
    return obj("Model", children=[
        m("Plate", "Cylinder", "Plate", (0, 0.05, 0), (0.8, 0.04, 0.8)),
        m("PlateRim", "Cylinder", "PlateRim", (0, 0.085, 0), (0.62, 0.005, 0.62)),
    ] + parts, comps=[{"type": "BlobShadow", "radius": 0.45, "opacity": 0.25}])

def table_model():
    legs = [m("Leg%d" % i, "Cube", "TableLeg", (x, 0.42, z), (0.1, 0.84, 0.1))
            for i, (x, z) in enumerate([(-0.6, -0.6), (0.6, -0.6), (-0.6, 0.6), (0.6, 0.6)])]
    return obj("Model", children=[
        m("Board", "Cube", "Table", (0, 0.86, 0), (1.55, 0.08, 1.55)),
        m("Cloth", "Cube", "TableCloth", (0, 0.905, 0), (1.1, 0.012, 1.1), rot=(0, 45, 0)),
    ] + legs)

def chair_model():
    legs = [m("Leg%d" % i, "Cube", "ChairLeg", (x, 0.22, z), (0.07, 0.44, 0.07))
            for i, (x, z) in enumerate([(-0.24, -0.24), (0.24, -0.24), (-0.24, 0.24), (0.24, 0.24)])]
    return legs + [
        m("Seat", "Cube", "Chair", (0, 0.47, 0), (0.6, 0.07, 0.6)),
        m("Cushion", "Cube", "Cushion", (0, 0.515, -0.02), (0.5, 0.03, 0.48)),
        m("Back", "Cube", "Chair", (0, 0.85, 0.27), (0.6, 0.5, 0.07)),
        m("BackRail", "Cube", "ChairLeg", (0, 1.12, 0.27), (0.66, 0.07, 0.09)),
    ]

def counter_model(accent):
    """A counter 4.5 wide: a body, a lighter top and a coloured front facing the room (-z)."""
    return obj("Model", children=[
        m("Top", "Cube", "CounterTop", (0, 1.02, 0), (4.7, 0.04, 1.35)),
        m("Front", "Cube", accent, (0, 0.5, -0.61), (4.5, 0.8, 0.02)),
        m("Stripe", "Cube", "CounterStripe", (0, 0.82, -0.625), (4.5, 0.1, 0.02)),
        m("Kick", "Cube", "ChairLeg", (0, 0.05, -0.62), (4.5, 0.1, 0.03)),
    ])

def plant(name, pos, size=1.0):
    s = size
    return obj(name, pos, comps=[{"type": "BlobShadow", "radius": 0.45 * s, "opacity": 0.3}], children=[
        m("Pot", "Cylinder", "Pot", (0, 0.3 * s, 0), (0.55 * s, 0.3 * s, 0.55 * s)),
        m("Soil", "Cylinder", "Soil", (0, 0.6 * s, 0), (0.48 * s, 0.01, 0.48 * s)),
        m("Leaves", "Sphere", "Leaves", (0, 1.05 * s, 0), (0.85 * s, 0.8 * s, 0.85 * s)),
        m("Leaves2", "Sphere", "Leaves2", (0.18 * s, 1.45 * s, 0.05 * s), (0.55 * s, 0.55 * s, 0.55 * s)),
        m("Leaves3", "Sphere", "Leaves2", (-0.2 * s, 1.3 * s, -0.1 * s), (0.5 * s, 0.5 * s, 0.5 * s)),
    ])

def bush(name, pos, size=1.0):
    """Two leafy mounds on the lawn: not solid, not walked on."""
    s = size
    return obj(name, pos, comps=[{"type": "BlobShadow", "radius": 0.7 * s, "opacity": 0.3}], children=[
        m("Leaves", "Sphere", "Leaves", (0, 0.45 * s, 0), (1.3 * s, 0.9 * s, 1.2 * s)),
        m("Leaves2", "Sphere", "Leaves2", (0.35 * s, 0.75 * s, -0.15 * s), (0.8 * s, 0.7 * s, 0.8 * s)),
    ])

def sign(name, pos, text, board, text_color):
    """A board on the north wall leaning towards the camera, with the room's name."""
    return obj(name, pos, rot=(55, 0, 0), children=[
        m("Board", "Cube", board, (0, 0, 0), (5.2, 1.1, 0.12)),
        m("Frame", "Cube", "SignFrame", (0, 0, 0.02), (5.45, 1.3, 0.1)),
        obj("Text", (0, -0.02, -0.08), comps=[{"type": "WorldText", "text": text, "fontSize": 0.75, "color": text_color}]),
    ])

# The ground's layers (floors and pavements, then rugs) are drawn first, in that order, without a
# depth test: software GL skips the depth work of most of the screen. Their pieces are thin and
# lie above the layer below, so that no side shows that the lower layer should hide.
FLOORS, RUGS = 1, 2

def on_ground(o, layer):
    next(c for c in o["components"] if c["type"] == "MeshRenderer")["groundLayer"] = layer
    return o

def rug(name, pos, size, material):
    return on_ground(m(name, "Cube", material, pos, (size[0], 0.01, size[1])), RUGS)

def walkable(name, pos, size):
    """A solid, walkable slab that is not drawn: what is drawn of it are thin pieces on its top."""
    return obj(name, pos, scale=size, layer="Static", comps=[
        {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "NavWalkable", "size": [1, 1, 1]}])

def floor_piece(name, pos, size, material, id=None):
    """A thin tiled piece of floor or pavement: drawn, neither solid nor walked on itself."""
    return on_ground(box(name, pos, size, material, solid=False, nav="none", tiled=True, id=id), FLOORS)

def walkable_slab(name, pos, size, look_material, look_depth=0.05, id=None):
    """A walkable slab and its look: one thin tiled piece on its top, `id` for the camera's
    bounds. The piece's front side is the slab's edge the camera sees."""
    top = pos[1] + size[1] / 2
    return [walkable(name, pos, size),
            floor_piece(name + "Look", (pos[0], top - look_depth / 2, pos[2]), (size[0], look_depth, size[2]),
                        look_material, id=id)]

def floor(material, hole, id_prefix):
    """A room's floor, x -7..7 and z -8..8 in the room. The slab the room stands on is solid and
    walkable but not drawn; what is drawn are four tiled pieces around `hole` (x0, x1, z0, z1,
    on whole units so the tiles run on across the pieces, inside the rug's edges): software GL
    would otherwise shade the floor under the rug too. The front piece's side is the slab's
    edge the camera sees; the others' sides lie under the walls and the rug, so they are
    thinner still."""
    x0, x1, z0, z1 = hole
    slab = walkable("Floor", (0, -0.5, 0), (14, 1, 16))
    def piece(name, cx0, cx1, cz0, cz1, depth, id=None):
        return floor_piece(name, ((cx0 + cx1) / 2, -depth / 2, (cz0 + cz1) / 2), (cx1 - cx0, depth, cz1 - cz0),
                           material, id=id)
    return [slab,
            piece("FloorFront", -7, 7, -8, z0, 0.05, id=id_prefix + "-floor-front"),
            piece("FloorBack", -7, 7, z1, 8, 0.002, id=id_prefix + "-floor-back"),
            piece("FloorLeft", -7, x0, z0, z1, 0.002), piece("FloorRight", x1, 7, z0, z1, 0.002)]

LOOK_MATERIALS = {
    "Shirt": {"color": [0.6, 0.6, 0.7, 1]}, "Pants": {"color": [0.25, 0.3, 0.45, 1]},
    "Shoe": {"color": [0.22, 0.16, 0.12, 1]}, "Eye": {"color": [0.08, 0.06, 0.06, 1]},
    "Mouth": {"color": [0.55, 0.2, 0.18, 1]}, "Cheek": {"color": [1, 0.62, 0.58, 1]},
    "Hair": {"color": [0.3, 0.18, 0.1, 1]},
    "WaiterShirt": {"color": [0.97, 0.97, 0.95, 1]}, "WaiterPants": {"color": [0.12, 0.12, 0.14, 1]},
    "Apron": {"color": [0.16, 0.16, 0.18, 1]}, "Bow": {"color": [0.85, 0.15, 0.2, 1]},
    "WaiterCap": {"color": [0.97, 0.97, 0.95, 1]},
    "Bun": {"color": [0.9, 0.6, 0.28, 1]}, "Patty": {"color": [0.4, 0.22, 0.12, 1]},
    "Cheese": {"color": [1, 0.8, 0.2, 1]}, "Lettuce": {"color": [0.4, 0.78, 0.3, 1]},
    "FriesBox": {"color": [0.88, 0.15, 0.15, 1]}, "FriesBand": {"color": [1, 0.85, 0.25, 1]},
    "Fry": {"color": [1, 0.84, 0.32, 1]},
    "Crust": {"color": [0.9, 0.66, 0.35, 1]}, "Sauce": {"color": [0.85, 0.22, 0.12, 1]},
    "PizzaCheese": {"color": [1, 0.86, 0.45, 1]}, "Pepperoni": {"color": [0.7, 0.13, 0.1, 1]},
    "Sponge": {"color": [0.98, 0.62, 0.72, 1]}, "Cream": {"color": [1, 0.97, 0.93, 1]},
    "Cherry": {"color": [0.85, 0.08, 0.15, 1]}, "Stem": {"color": [0.3, 0.5, 0.2, 1]},
    "PlateRim": {"color": [0.85, 0.9, 0.95, 1]},
    "TableLeg": {"color": [0.45, 0.28, 0.16, 1]}, "TableCloth": {"color": [0.98, 0.95, 0.88, 1]},
    "ChairLeg": {"color": [0.36, 0.22, 0.13, 1]}, "Cushion": {"color": [0.85, 0.3, 0.3, 1]},
    "CounterTop": {"color": [0.95, 0.93, 0.9, 1]}, "CounterFront": {"color": [0.9, 0.35, 0.3, 1]},
    "CounterFront2": {"color": [0.3, 0.6, 0.55, 1]}, "CounterStripe": {"color": [1, 0.85, 0.35, 1]},
    "Pot": {"color": [0.8, 0.45, 0.3, 1]}, "Soil": {"color": [0.3, 0.2, 0.12, 1]},
    "Leaves": {"color": [0.3, 0.62, 0.3, 1]}, "Leaves2": {"color": [0.4, 0.72, 0.35, 1]},
    "SignBoard": {"color": [0.2, 0.35, 0.3, 1]}, "SignBoard2": {"color": [0.45, 0.2, 0.3, 1]},
    "SignFrame": {"color": [0.55, 0.36, 0.2, 1]},
    "Rug": {"color": [0.75, 0.3, 0.28, 1], "texture": "@carpet"}, "Rug2": {"color": [0.35, 0.5, 0.75, 1], "texture": "@carpet"},
    "Grass": {"color": [0.55, 0.78, 0.42, 1], "texture": "@grass"},
    "NotePrint": {"color": [0.62, 0.88, 0.6, 1]}, "NoteSeal": {"color": [0.2, 0.5, 0.25, 1]},
}

# Which animator flag drives which motion, per kind of character (the flags the game sets).
CUSTOMER_MOTIONS = {"Walk": "Walk", "!Walk": "Sit", "Eat": "Eat", "DoneEating": "Nod"}
WAITER_MOTIONS = {"Walk": "Walk"}
PLAYER_MOTIONS = {"PlayerWalk": "Walk"}

# ---------------------------------------------------------------- templates

def dish(name, food, color, index):
    return obj(name, (0, 0, 0), tag="ServeTrigger", layer="Dish", comps=[
        {"type": "Food", "foodName": food, "foodIndex": index, "paySpeed": 0.3, "jumpPower": 1.6},
        # Wide enough that the player standing at the middle of the counter reaches a dish.
        trigger((1.8, 1.2, 1.6), (0, 0.3, -0.3)),
    ], children=[dish_model(food)])

def character(body_material, skinned=False):
    body = {"type": "SkinnedMeshRenderer" if skinned else "MeshRenderer", "material": body_material}
    return [
        obj("Body", (0, 0.85, 0), scale=(0.8, 0.85, 0.8), comps=[{"type": "MeshFilter", "mesh": "Capsule"}, body]),
        obj("Head", (0, 1.95, 0), scale=(0.55, 0.55, 0.55), comps=mesh("Sphere", "Skin")),
    ]

templates = {
    "Customer": obj("Customer", id="c-self", tag="Door", layer="Customer", comps=[
        {"type": "Customer", "anim": ref("c-self", "Animator"), "eatingTime": 3.5,
         "orderedFoodSprite": ref("c-order", "SpriteRenderer"), "moneyPrefab": {"template": "Money"}},
        {"type": "NavMeshAgent", "speed": 3.5, "acceleration": 20, "angularSpeed": 540, "radius": 0.4,
         "stoppingDistance": 0.15},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0], "isTrigger": True},
        {"type": "Animator", "parameters": {"Walk": True}, "motions": CUSTOMER_MOTIONS},
    ], children=[person("customer")] + [
        # look: the order in a speech bubble whose ring runs down while the customer waits
        obj("Order", (0, 3.4, 0), id="c-order", comps=[{"type": "SpriteRenderer", "size": [1.0, 1.0],
            "bubble": [1, 1, 1, 0.96], "patienceSeconds": 40, "fadeOverTag": "Player"}]),
    ]),
    "Waiter": obj("Waiter", tag="Carrier", layer="Waiter", comps=[
        {"type": "Waiter", "animator": ref("w-self", "Animator")},
        {"type": "NavMeshAgent", "speed": 4, "acceleration": 20, "angularSpeed": 540, "radius": 0.4,
         "stoppingDistance": 0.1},
        {"type": "CapsuleCollider", "radius": 0.45, "height": 1.8, "center": [0, 0.9, 0], "isTrigger": True},
        {"type": "Animator", "motions": WAITER_MOTIONS, "carryTag": "ServeTrigger"},
    ], id="w-self", children=[
        person("waiter"),
        obj("StackAnchor", (0, 1.3, 0.6)),
    ]),
    "Money": obj("Money", (0, 0.5, 0), comps=[
        {"type": "CashBatch", "money": [ref("m-%d" % i) for i in range(4)], "val": 0.35, "mergeAtTable": True},
    ], children=[
        obj("Note%d" % i, (0, 0, 0), id="m-%d" % i, tag="Money", layer="Money", scale=(0.5, 0.06, 0.3), comps=
            mesh("Cube", "Money") + [{"type": "BoxCollider", "size": [1.6, 12, 2.4], "isTrigger": True, "enabled": False},
                # look: a burst of coins where the note is picked up
                {"type": "ParticleEffect", "color": [1, 0.82, 0.15, 1], "count": 10, "duration": 0.6, "burstOnTag": "CollectedMoney"}],
            children=[m("Print", "Cube", "NotePrint", (0, 0.3, 0), (0.8, 0.5, 0.72)),
                      m("Seal", "Cylinder", "NoteSeal", (0, 0.55, 0), (0.36, 0.06, 0.6))])
        for i in range(4)
    ]),
    "MoneyIcon": obj("MoneyIcon", comps=[
        {"type": "RectElement", "size": [56, 40]}, {"type": "UiImage", "sprite": "@money", "raycastTarget": False},
    ]),
    "Burger": dish("Burger", "Burger", [0.85, 0.55, 0.25, 1], 0),
    "Fries": dish("Fries", "Fries", [0.98, 0.85, 0.2, 1], 1),
    "Pizza": dish("Pizza", "Pizza", [0.95, 0.4, 0.2, 1], 0),
    "Cake": dish("Cake", "Cake", [0.95, 0.6, 0.8, 1], 1),
}

# ---------------------------------------------------------------- rooms

def table(prefix, pos, chair_side, active=True):
    """A table with its chair on one side; the chair's yaw points away from the table, so the
    seated customer turns round to face it."""
    x, z = pos
    offsets = {"north": ((0, 1.3), 0), "south": ((0, -1.3), 180), "west": ((-1.3, 0), 270), "east": ((1.3, 0), 90)}
    (dx, dz), yaw = offsets[chair_side]
    return obj(prefix, (x, 0, z), id=prefix, tag="Table", layer="Zone", active=active, comps=[
        {"type": "Table", "chairTransform": ref(prefix + "-chair"), "tableTopTramsform": ref(prefix + "-top")},
        trigger((3.4, 2, 3.4), (0, 1, 0)),
    ], children=[
        # The collider and obstacle of the table; what is seen of it is its Model.
        obj("Top", (0, 0.45, 0), scale=(1.4, 0.9, 1.4), layer="Static", comps=[
            {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "NavObstacle", "size": [1, 1, 1]}]),
        table_model(),
        obj("TableTop", (0, 0.95, 0), id=prefix + "-top"),
        obj("Chair", (dx, 0, dz), rot=(0, yaw, 0), id=prefix + "-chair", children=chair_model()),
        obj("Sparkle", (0, 1, 0), comps=[{"type": "ParticleEffect", "color": [1, 0.85, 0.2, 1], "count": 30, "duration": 1.2, "onScreen": True, "shower": True}]),
    ])

PAD_RING, PLAYER_RADIUS = 1.25, 0.45

def buy_point(id, name, pos, amount, guards, kind, children=None):
    comp = {"type": "BuyPoint", "srNo": 0, "purchaseAmount": amount, "objectToUnlock": ref(guards), "pricePrefix": "$",
            "tableBuyPoint": kind == "table", "areaBuyPoint": kind == "area", "waiterSpawnerBuyPoint": kind == "waiter"}
    # The player is on the pad while its feet are inside the ring (radius PAD_RING): the
    # trigger is that circle less the player's radius.
    zone = {"type": "CapsuleCollider", "radius": PAD_RING - PLAYER_RADIUS, "height": 1.8, "center": [0, 0.9, 0], "isTrigger": True}
    return obj(name, pos, id=id, tag="BuyPoint", layer="Zone", active=False, comps=[comp, zone],
               children=[
                   obj("Pad", (0, 0.03, 0), scale=(1.8, 0.06, 1.8), comps=mesh("Cube", "BuyPad")),
                   obj("Price", (0, 0.2, 0), rot=(90, 0, 0), comps=[{"type": "WorldText", "text": str(amount), "fontSize": 0.7}]),
               ] + (children or []))

def counter(prefix, pos, dishes, accent="CounterFront"):
    x, z = pos
    return obj(prefix, (x, 0, z), id=prefix, comps=[
        {"type": "FoodSpawner", "food": [{"template": d} for d in dishes],
         "foodSpawnPoint": [ref(prefix + "-spawn0"), ref(prefix + "-spawn1")],
         "foodTakingPoint": [ref(prefix + "-take0"), ref(prefix + "-take1")]},
    ], children=[
        obj("Desk", (0, 0.5, 0), scale=(4.5, 1, 1.2), layer="Static", comps=mesh("Cube", "Counter") + [
            {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "NavObstacle", "size": [1, 1, 1]}]),
        counter_model(accent),
        obj("Spawn0", (-1.2, 1.0, -0.2), id=prefix + "-spawn0"),
        obj("Spawn1", (1.2, 1.0, -0.2), id=prefix + "-spawn1"),
        obj("Take0", (-1.2, 0, -1.2), id=prefix + "-take0"),
        obj("Take1", (1.2, 0, -1.2), id=prefix + "-take1"),
    ])

def walls(prefix, x0, x1, z0, z1, door_x, gap_right=None, gap_left=None, material="Wall"):
    """Walls around a room with a doorway in the south wall at door_x and optional gaps (z
    ranges) in the east or west walls."""
    h, t = 2.2, 0.4
    out = []
    def seg(name, cx, cz, sx, sz):
        if sx > 0.01 and sz > 0.01:
            out.append(box(prefix + name, (cx, h / 2, cz), (sx, h, sz), material, tiled=True))
    # north
    seg("North", (x0 + x1) / 2, z1, x1 - x0 + t, t)
    # south with a 2-unit doorway
    seg("SouthA", (x0 + door_x - 1) / 2, z0, door_x - 1 - x0, t)
    seg("SouthB", (door_x + 1 + x1) / 2, z0, x1 - door_x - 1, t)
    for side, x, gap in (("East", x1, gap_right), ("West", x0, gap_left)):
        if gap is None:
            seg(side, x, (z0 + z1) / 2, t, z1 - z0)
        else:
            g0, g1 = gap
            seg(side + "A", x, (z0 + g0) / 2, t, g0 - z0)
            seg(side + "B", x, (g1 + z1) / 2, t, z1 - g1)
    return out

def entrance(prefix, door_x, z0):
    """Outside the south door: a strip of pavement, the spawn point, the exit and the door. The
    doorway is the customers' way: a solid pane on the Static layer, which agents and their
    triggers ignore, keeps the player inside."""
    return [
        obj(prefix + "DoorBlocker", (door_x, 1.1, z0), scale=(2.2, 2.2, 0.4), layer="Static",
            comps=[{"type": "BoxCollider", "size": [1, 1, 1]}]),
        *walkable_slab(prefix + "Pavement", (door_x, -0.5, z0 - 2.5), (6, 1, 5), "Pavement",
                       id=prefix.lower() + "-pavement"),
        obj(prefix + "Spawn", (door_x - 2, 0, z0 - 3.5), id=prefix.lower() + "spawn"),
        obj(prefix + "ExitPoint", (door_x + 2.2, 0, z0 - 4.2), id=prefix.lower() + "exit-point"),
        obj(prefix + "Exit", (door_x + 2.2, 0, z0 - 3.4), tag="Exit", layer="Zone", comps=[trigger((1.6, 2, 1.2), (0, 1, 0))]),
        obj(prefix + "Door", (door_x, 0, z0), layer="Zone", comps=[
            {"type": "Door", "door": ref(prefix.lower() + "door-leaf"), "start": [0, 100, 0], "end": [0, 0, 0]},
            trigger((2.2, 2, 2.4), (0, 1, 0))], children=[
            obj("Hinge", (-1, 0, 0), id=prefix.lower() + "door-leaf", children=[
                obj("Leaf", (1, 1, 0), scale=(2, 2, 0.12), comps=mesh("Cube", "DoorLeaf"))]),
        ]),
    ]

def hire_menu(prefix, spot_id):
    return obj(prefix + "HireMenu", id=prefix.lower() + "hire-menu", active=False, comps=[
        {"type": "RectElement", "anchor": "Bottom", "position": [0, 330], "size": [420, 200]},
        {"type": "UiImage", "sprite": "@panel", "color": [1, 1, 1, 0.95]},
    ], children=[
        obj("Title", comps=[{"type": "RectElement", "anchor": "Bottom", "position": [0, 390], "size": [400, 50]},
                            {"type": "UiText", "text": "Hire a waiter", "fontSize": 34, "color": [0.2, 0.15, 0.1, 1]}]),
        obj("Button", id=prefix.lower() + "hire-button", comps=[
            {"type": "RectElement", "anchor": "Bottom", "position": [0, 300], "size": [260, 90]},
            # Without the money it greys out, and a tap says why.
            {"type": "UiButton", "onClick": {"target": ref(spot_id), "component": "WaiterSpawner", "method": "SpawnWaiter"},
             "onRefusedClick": {"target": ref(spot_id), "component": "WaiterSpawner", "method": "NotEnoughMoney"},
             "sprite": "@button", "color": [0.3, 0.75, 0.35, 1], "disabledColor": [0.62, 0.62, 0.62, 1]}], children=[
            obj("Price", id=prefix.lower() + "hire-price", comps=[
                {"type": "RectElement", "anchor": "Bottom", "position": [0, 300], "size": [240, 80]},
                {"type": "UiText", "text": "50", "fontSize": 40}]),
        ]),
    ])

def waiter_spot(prefix, pos, srno, counter_id, spawn_pos):
    spot_id = prefix.lower() + "waiter-spot"
    return obj(prefix + "WaiterSpot", pos, id=spot_id, tag="WaiterSpot", layer="Zone", active=False, comps=[
        {"type": "WaiterSpawner", "waiterPrefab": {"template": "Waiter"}, "spawnPos": ref(prefix.lower() + "waiter-spawn"),
         "_FoodSpawner": ref(counter_id, "FoodSpawner"), "srNo": srno, "buyWaiterMenu": ref(prefix.lower() + "hire-menu"),
         "buyWaiterAmount": ref(prefix.lower() + "hire-price", "UiText"), "buyButton": ref(prefix.lower() + "hire-button", "UiButton"),
         "maxWaiters": 3, "pricePrefix": "$ "},
        trigger((1.8, 1, 1.8), (0, 0.5, 0)),
    ], children=[
        obj("Pad", (0, 0.03, 0), scale=(1.8, 0.06, 1.8), comps=mesh("Cube", "WaiterPad")),
        obj("Spawn", spawn_pos, id=prefix.lower() + "waiter-spawn"),
        obj("Sparkle", (0, 1, 0), comps=[{"type": "ParticleEffect", "color": [0.4, 0.8, 1, 1], "count": 30, "duration": 1.2, "onScreen": True, "shower": True}]),
    ])

# Room 1: x -7..7, z -8..8. Counter north, three tables, two tables to buy, a waiter spot.
room1 = obj("Room1", id="room1", children=[
    *floor("Floor", (-5, 5, -4, 2), "room1"),
    obj("CustomerSource", id="room1-source", comps=[{"type": "CustomerSpawner", "customerPrefab": {"template": "Customer"},
        "spawnPos": ref("room1spawn"), "exitTransform": ref("room1exit-point"),
        "orderedFoodSprites": ["@burger", "@fries"], "foodNames": ["Burger", "Fries"]}]),
    counter("room1-counter", (0, 6.6), ["Burger", "Fries"]),
    table("Table1", (-3.5, 1.5), "west"),
    table("Table2", (3.5, 1.5), "north"),  # east would drop its notes by the room's 600 pad
    table("Table3", (-3.5, -3.5), "south"),
    table("Table4", (3.5, -3.5), "east", active=False),
    # South of the rug, off the ways between the counter and the tables.
    table("Table5", (0, -5.6), "west", active=False),
    buy_point("bp-table4", "BuyTable4", (3.5, 0, -3.5), 60, "Table4", "table"),
    buy_point("bp-table5", "BuyTable5", (0, 0, -5.6), 120, "Table5", "table"),
    buy_point("bp-waiter1", "BuyWaiter1", (-5.2, 0, 5.8), 200, "room1waiter-spot", "waiter"),
    waiter_spot("Room1", (-5.2, 0, 5.8), 1, "room1-counter", (1.2, 0, -1.2)),
    # In the corner east of the counter, off the ways to the tables; the rope it takes away
    # closes the doorway to room 2 (x 7, z -1.5..1.5) until then.
    buy_point("bp-area2", "BuyRoom2", (5.5, 0, 5.5), 600, "room2", "area", children=[
        box("Rope", (1.5, 1, -5.5), (0.3, 2, 3), "Rope", nav="none")]),
] + walls("Wall", -7, 7, -8, 8, -3, gap_right=(-1.5, 1.5)) + entrance("Room1", -3, -8) + [
    # look: decorations of the burger bar
    sign("Sign", (0, 2.9, 8.1), "BURGER BAR", "SignBoard", [1, 0.92, 0.5, 1]),
    plant("PlantNE", (6.1, 0, 7.1), 1.1), plant("PlantNW", (-6.1, 0, 7.1), 1.0), plant("PlantSW", (-6.1, 0, -7.1), 0.9),
    rug("Rug", (0, 0.005, -1), (10, 7.5), "Rug"),
])

# Room 2: x 7..21, z -8..8, opened by the area buy point; its own customers, menu and counter.
room2 = obj("Room2", (14, 0, 0), id="room2", active=False, children=[
    *floor("Floor2", (-4, 4, -4, 2), "room2"),
    obj("CustomerSource", id="room2-source", comps=[{"type": "CustomerSpawner", "customerPrefab": {"template": "Customer"},
        "spawnPos": ref("room2spawn"), "exitTransform": ref("room2exit-point"),
        "orderedFoodSprites": ["@pizza", "@cake"], "foodNames": ["Pizza", "Cake"]}]),
    counter("room2-counter", (0, 6.6), ["Pizza", "Cake"], accent="CounterFront2"),
    table("Table6", (-3, 1.5), "north"),
    table("Table7", (3.5, 1.5), "east"),
    table("Table8", (3.5, -3.5), "east"),
    table("Table9", (-3, -3.5), "west", active=False),
    buy_point("bp-table9", "BuyTable9", (-3, 0, -3.5), 400, "Table9", "table"),
    buy_point("bp-waiter2", "BuyWaiter2", (5.2, 0, 5.8), 500, "room2waiter-spot", "waiter"),
    waiter_spot("Room2", (5.2, 0, 5.8), 2, "room2-counter", (-1.2, 0, -1.2)),
    obj("Sparkle", (0, 1, 0), comps=[{"type": "ParticleEffect", "color": [1, 0.6, 0.2, 1], "count": 60, "duration": 1.6, "onScreen": True, "shower": True}]),
] + walls("Wall", -7, 7, -8, 8, 3, gap_left=(-1.5, 1.5), material="Wall2") + entrance("Room2", 3, -8) + [
    # look: decorations of the pizzeria
    sign("Sign", (0, 2.9, 8.1), "PIZZA & CAKE", "SignBoard2", [1, 0.9, 0.6, 1]),
    plant("PlantNE", (6.1, 0, 7.1), 1.1), plant("PlantSW", (-6.1, 0, -7.1), 0.9), plant("PlantSE", (6.1, 0, -7.1), 0.9),
    rug("Rug", (0, 0.005, -1), (9, 7.5), "Rug2"),
])

player = obj("Player", (0, 0, 2.5), id="player", tag="Carrier", layer="Player", comps=[
    {"type": "CharacterController", "radius": PLAYER_RADIUS, "height": 1.8, "center": [0, 0.9, 0], "stepOffset": 0.3},
    {"type": "PlayerController", "joystick": ref("hud", "Joystick"), "controller": ref("player", "CharacterController"),
     "anim": ref("player", "Animator"), "speed": 5.5, "gravity": 20, "fallResetDepth": 3},
    {"type": "PlayerManager", "moneySprite": {"template": "MoneyIcon"}, "moneyUiPos": ref("money-ui-pos"), "stackCapacity": 5},
    {"type": "Animator", "motions": PLAYER_MOTIONS, "carryTag": "ServeTrigger"},
], children=[
    person("player", {"type": "SkinnedMeshRenderer", "material": "PlayerSkin"}, id_prefix="player"),
    obj("StackAnchor", (0, 1.3, 0.65)),
    # what the order bubbles fade over (waiters carry too, so the carrier tag will not do)
    obj("Body", (0, 0, 0), tag="Player"),
])

# look: a narrow perspective looking down 55 degrees from far enough that a room's whole width
# (14 units and its walls) fits a phone held upright.
CAMERA_PITCH, CAMERA_FOV, CAMERA_RANGE = 55, 30, 48.5
CAMERA_HEIGHT = round(CAMERA_RANGE * math.sin(math.radians(CAMERA_PITCH)), 2)
CAMERA_BACK = round(CAMERA_RANGE * math.cos(math.radians(CAMERA_PITCH)), 2)
# The lawn around the rooms is the colour the frame is cleared with: a lit grass green. A lawn of
# drawn pieces cost software GL about a sixth of a frame, most of it in reading their picture.
LAWN = [0.259, 0.622, 0.168, 1]
camera = obj("MainCamera", (0, CAMERA_HEIGHT, 2.5 - CAMERA_BACK), rot=(CAMERA_PITCH, 0, 0), id="camera", comps=[
    {"type": "Camera", "orthographic": False, "fieldOfView": CAMERA_FOV, "nearClip": 5, "farClip": 200,
     "orthographicSize": 11, "isMain": True, "backgroundColor": LAWN},
    {"type": "CameraFollow", "distance": CAMERA_BACK, "height": CAMERA_HEIGHT, "smoothness": 0.25, "camTarget": ref("player")},
    {"type": "CameraScript", "rink": ref("rink", "SpriteRenderer")},
], children=[
    obj("ShopPreview", (0, -1.0, 6), rot=(0, 180, 0), scale=(0.43, 0.43, 0.43), id="shop-preview", active=False, children=[
        person("player", {"type": "SkinnedMeshRenderer", "material": "PlayerSkin"}, id_prefix="shop-preview"),
    ]),
])

def ui(name, anchor, pos, size, comps=None, children=None, id=None, active=None):
    return obj(name, id=id, active=active, comps=[{"type": "RectElement", "anchor": anchor, "position": list(pos), "size": list(size)}] + (comps or []),
               children=children)

def round_button(name, anchor, pos, color, icon, on_click, id=None, icon_id=None):
    """A coloured button with a white symbol on it; the symbol lets presses through."""
    return ui(name, anchor, pos, (100, 100), [{"type": "UiButton", "sprite": "@button", "color": color, "onClick": on_click}],
              id=id, children=[ui("Icon", anchor, pos, (76, 76), [{"type": "UiImage", "sprite": icon, "raycastTarget": False}], id=icon_id)])

skins = ["PlayerSkin", "SkinRed", "SkinGreen", "SkinPurple"]
# The shop: a panel across the top half with one swatch per skin; the preview character stands
# in front of the camera below it.
shop = ui("ShopScreen", "Center", (0, 200), (660, 400), id="shop-screen", active=False, comps=[{"type": "UiImage", "sprite": "@panel"}], children=[
    ui("Title", "Center", (0, 340), (600, 60), [{"type": "UiText", "text": "Choose your look", "fontSize": 40, "color": [0.2, 0.15, 0.1, 1]}]),
    ui("Close", "Center", (280, 350), (70, 70), [{"type": "UiButton", "sprite": "@button", "color": [0.85, 0.3, 0.3, 1],
        "onClick": {"target": ref("shop"), "component": "ShopManager", "method": "CloseShop"}}],
       children=[ui("X", "Center", (280, 350), (60, 60), [{"type": "UiImage", "sprite": "@cross", "raycastTarget": False}])]),
] + [
    ui("Skin%d" % i, "Center", (-234 + 156 * i, 160), (132, 132), [
        {"type": "UiButton", "sprite": "@button", "color": c,
         "onClick": {"target": ref("shop"), "component": "ShopManager", "method": "Buy", "argument": i}}],
       children=[ui("Tick", "Center", (-234 + 156 * i + 44, 160 + 44), (56, 56),
                    [{"type": "UiImage", "sprite": "@check", "raycastTarget": False}], id="tick%d" % i, active=False)])
    for i, c in enumerate([[0.25, 0.5, 0.95, 1], [0.9, 0.25, 0.25, 1], [0.3, 0.8, 0.35, 1], [0.6, 0.35, 0.85, 1]])
])

hud = obj("HUD", id="hud", comps=[
    {"type": "CanvasUiManager", "collectedMoney": ref("money-label", "UiText"), "dragToMoveWindow": ref("hint"), "shopBtn": ref("shop-button")},
    {"type": "Joystick", "center": ref("joy-base", "RectElement"), "knob": ref("joy-knob", "RectElement"), "range": 0.5, "fixedJoystick": False},
    {"type": "SaveStatus", "label": ref("save-status-text", "UiText"), "line": ref("save-status")},
], children=[
    # One quiet line under the money while progress is not reaching the save file.
    ui("SaveStatus", "Top", (0, -140), (460, 40), [{"type": "UiImage", "sprite": "@panel", "color": [0.1, 0.1, 0.12, 0.7], "raycastTarget": False}],
       id="save-status", active=False, children=[
        ui("Text", "Top", (0, -140), (450, 36), [{"type": "UiText", "text": "", "fontSize": 22, "color": [1, 0.82, 0.76, 1]}], id="save-status-text")]),
    ui("MoneyPanel", "Top", (0, -70), (300, 84), [{"type": "UiImage", "sprite": "@panel", "color": [0.15, 0.15, 0.2, 0.85], "raycastTarget": False}]),
    ui("MoneyIconSpot", "Top", (-105, -70), (56, 40), [{"type": "UiImage", "sprite": "@money", "raycastTarget": False}], id="money-ui-pos"),
    ui("MoneyLabel", "Top", (20, -70), (220, 70), [{"type": "UiText", "text": "$ 0", "fontSize": 44, "color": [1, 0.9, 0.4, 1]}], id="money-label"),
    round_button("ShopButton", "TopLeft", (75, -75), [1, 0.72, 0.25, 1], "@shop",
                 {"target": ref("shop"), "component": "ShopManager", "method": "OpenShop"}, id="shop-button"),
    round_button("SoundButton", "TopRight", (-75, -75), [0.3, 0.6, 0.95, 1], "@speaker",
                 {"target": ref("audio"), "component": "AudioManager", "method": "SoundToggle"}, icon_id="sound-icon"),
    round_button("ReloadButton", "TopRight", (-75, -190), [0.55, 0.55, 0.62, 1], "@reload",
                 {"target": ref("hud"), "component": "CanvasUiManager", "method": "Reload"}),
    ui("Hint", "Center", (0, -260), (460, 120), [{"type": "UiImage", "sprite": "@panel", "color": [0, 0, 0, 0.55], "raycastTarget": False}], id="hint", children=[
        ui("Text", "Center", (0, -260), (440, 100), [{"type": "UiText", "text": "Drag to move", "fontSize": 46}])]),
    hire_menu("Room1", "room1waiter-spot"),
    hire_menu("Room2", "room2waiter-spot"),
    ui("Notice", "Center", (0, 200), (520, 120), [{"type": "UiImage", "sprite": "@panel", "color": [0.1, 0.1, 0.1, 0.8], "raycastTarget": False}], id="notice-panel", active=False,
       children=[ui("Text", "Center", (0, 200), (500, 100), [{"type": "UiText", "text": "", "fontSize": 40}], id="notice-text")]),
    shop,
    ui("JoystickBase", "BottomLeft", (0, 0), (220, 220), [{"type": "UiImage", "sprite": "@joystick", "color": [1, 1, 1, 0.5], "raycastTarget": False}], id="joy-base"),
    ui("JoystickKnob", "BottomLeft", (0, 0), (100, 100), [{"type": "UiImage", "sprite": "@knob", "color": [1, 1, 1, 0.85], "raycastTarget": False}], id="joy-knob"),
])

services = obj("Services", children=[
    obj("GameManager", comps=[{"type": "GameManager", "wipeClearsTotal": True}]),
    obj("GameEvents", comps=[{"type": "GameEvents"}]),
    obj("Audio", id="audio", comps=[{"type": "AudioManager",
        "audioClips": ["BuyPoint", "Unlock", "Pickup", "Serve", "Cash", "Hire", "Click"], "clickCue": "Click",
        "audioSource": ref("sfx", "AudioSource"), "bgAudioSource": ref("music", "AudioSource"),
        "audioOn": "@speaker", "audioOff": "@muted", "audioBtnImage": ref("sound-icon", "UiImage"),
        # Clicks have a voice of their own: the hire's bell, played by its button, is heard whole.
        "clickSource": ref("clicks", "AudioSource")}], children=[
        obj("Effects", id="sfx", comps=[{"type": "AudioSource", "volume": 0.8}]),
        obj("Clicks", id="clicks", comps=[{"type": "AudioSource", "volume": 0.8, "playOnAwake": False}]),
        obj("Music", id="music", comps=[{"type": "AudioSource", "clip": "Music", "loop": True, "playOnAwake": True, "volume": 0.35}]),
    ]),
    obj("Shop", id="shop", comps=[{"type": "ShopManager", "playerMaterials": skins,
        "tickImages": [ref("tick%d" % i) for i in range(4)], "player": ref("player-body", "SkinnedMeshRenderer"),
        "shopPlayer": ref("shop-preview-body", "SkinnedMeshRenderer"), "shopScreen": ref("shop-screen"),
        "shopPreview": ref("shop-preview")}]),
    obj("Notices", comps=[{"type": "NoticePopUp", "popUp": ref("notice-panel"), "messageTxt": ref("notice-text", "UiText"),
        "ease": "OutBack", "loopType": "Yoyo"}]),
    obj("BuyPointSetup", comps=[{"type": "NavMeshBakeEditor",
        "buyPoints": [ref(i, "BuyPoint") for i in ["bp-table4", "bp-table5", "bp-waiter1", "bp-area2", "bp-table9", "bp-waiter2"]]}]),
    obj("Rink", (0, 0, 0), id="rink", comps=[{"type": "SpriteRenderer", "size": [11, 10], "color": [1, 1, 1, 0]}]),
    obj("Sun", (0, 10, 0), rot=(50, 30, 0)),
])

scene = {
    "layers": ["Default", "Player", "Waiter", "Customer", "Dish", "Zone", "Money", "Static"],
    "physics": {"ignore": [
        ["Static", "Static"], ["Static", "Zone"], ["Static", "Dish"], ["Static", "Customer"], ["Static", "Money"], ["Static", "Waiter"],
        ["Customer", "Customer"], ["Customer", "Dish"], ["Customer", "Money"], ["Customer", "Waiter"], ["Customer", "Player"],
        ["Waiter", "Waiter"], ["Waiter", "Money"], ["Waiter", "Player"], ["Dish", "Dish"], ["Dish", "Money"],
        ["Zone", "Zone"], ["Zone", "Money"], ["Money", "Money"], ["Default", "Zone"]]},
    "settings": {
        # The crowd at half the frame rate (objects placed between its updates): half of Detour's
        # work. The floors are flat: no height detail to sample, the same mesh a tenth sooner.
        # The mesh ships baked beside the scene (--prepare-scene writes it, below): a load reads
        # it instead of baking while the markup is the same, and bakes when it is not.
        "navigation": {"crowdRate": 15, "detailSampleDistance": 0, "bakedMesh": "default.navmesh"},
        "materials": {
            "Floor": {"color": [0.93, 0.84, 0.68, 1], "texture": "@tiles"},
            "Floor2": {"color": [0.78, 0.88, 0.95, 1], "texture": "@tiles"},
            "Pavement": {"color": [0.7, 0.7, 0.72, 1], "texture": "@tiles"},
            "Wall": {"color": [0.95, 0.65, 0.45, 1], "texture": "@bricks"},
            "Table": {"color": [0.6, 0.38, 0.22, 1]}, "Chair": {"color": [0.45, 0.28, 0.16, 1]},
            "Counter": {"color": [0.35, 0.55, 0.75, 1]}, "Plate": {"color": [0.97, 0.97, 0.97, 1]},
            "Food": {"color": [1, 1, 1, 1]}, "Money": {"color": [0.35, 0.75, 0.35, 1]},
            "BuyPad": {"color": [0.25, 0.65, 0.95, 1]}, "WaiterPad": {"color": [0.95, 0.8, 0.2, 1]},
            "DoorLeaf": {"color": [0.5, 0.32, 0.18, 1]}, "Rope": {"color": [0.8, 0.15, 0.15, 1]},
            "Customer": {"color": [0.55, 0.55, 0.65, 1]}, "Waiter": {"color": [0.15, 0.15, 0.15, 1]},
            "Skin": {"color": [1, 0.82, 0.68, 1]}, "Cap": {"color": [0.95, 0.95, 0.95, 1]},
            "PlayerSkin": {"color": [0.25, 0.5, 0.95, 1]}, "SkinRed": {"color": [0.9, 0.25, 0.25, 1]},
            "SkinGreen": {"color": [0.3, 0.8, 0.35, 1]}, "SkinPurple": {"color": [0.6, 0.35, 0.85, 1]},
        },
        "textures": {"@tiles": {"wrapMode": "Clamp"}, "@bricks": {"wrapMode": "Clamp"}},
    },
    "templates": templates,
    "objects": [
        obj("Restaurant", id="restaurant", children=[room1, room2]),
        player, camera, hud, services,
    ],
}

# look: the materials of people, dishes, furniture and decorations; the two rooms differ in
# floor, walls and counter.
scene["settings"]["materials"].update(LOOK_MATERIALS)
scene["settings"]["materials"].update({
    "Floor": {"color": [0.98, 0.9, 0.76, 1], "texture": "@checker"},
    "Floor2": {"color": [0.86, 0.66, 0.46, 1], "texture": "@wood"},
    "Wall": {"color": [0.96, 0.62, 0.45, 1], "texture": "@bricks"},
    "Wall2": {"color": [0.55, 0.78, 0.76, 1], "texture": "@plaster"},
    "Table": {"color": [0.72, 0.48, 0.28, 1]}, "Chair": {"color": [0.58, 0.37, 0.2, 1]},
    "Counter": {"color": [0.62, 0.42, 0.26, 1]}, "Money": {"color": [0.32, 0.7, 0.36, 1]},
    "Skin": {"color": [1, 0.82, 0.68, 1]}, "Cap": {"color": [0.95, 0.3, 0.25, 1]},
})

# ---------------------------------------------------------------- guidance, camera bounds, feel
# Kept apart from the layout above: everything here is optional scene data added by id.

def by_id(o, ids):
    if "id" in o: ids[o["id"]] = o
    for c in o.get("children", []): by_id(c, ids)
feel_ids = {}
for o in scene["objects"]: by_id(o, feel_ids)
def component(o, kind):
    return next(c for c in o["components"] if c["type"] == kind)

# Pacing: the first table is paid from two customers' notes, well within the first minute.
FEEL_PRICES = {"bp-table4": 16}
for pad_id, price in FEEL_PRICES.items():
    component(feel_ids[pad_id], "BuyPoint")["purchaseAmount"] = price
    for ch in feel_ids[pad_id].get("children", []):
        for c in ch["components"]:
            if c["type"] == "WorldText": c["text"] = str(price)

# The follow camera keeps its view on the floors of the open rooms.
follow = component(feel_ids["camera"], "CameraFollow")
# The view is as wide as a room (the rink), so every pad of the room is on the first screen; the
# lawn (the background colour) fills what lies beyond the rooms; the view's top edge leaves
# the HUD's band out, so the counter and the carried stack stay below the buttons.
follow["boundsObjects"] = [ref(room + "-floor-" + part) for room in ("room1", "room2") for part in ("front", "back")] + [
    ref("room1-pavement"), ref("room2-pavement")]
follow["screenInsetTop"] = 300
# On screens narrower than the designed 720 x 1280 the view widens until the room (and its
# walls) fits across it again.
follow["minViewWidth"] = 14.6
# The HUD is laid out for 720 x 1280 and scaled to fit any screen, so panels stay inside it.
scene["settings"]["hud"] = {"referenceSize": [720, 1280]}
# A few bushes on the lawn, off the paths.
next(o for o in scene["objects"] if o["name"] == "Services")["children"].extend([
    bush("BushW1", (-9.2, 0, -3.5), 1.1), bush("BushW2", (-8.8, 0, 4.5), 0.9), bush("BushS1", (3.5, 0, -11.2), 1.0),
    bush("BushS2", (10.5, 0, -11.6), 0.9), bush("BushS3", (-8.6, 0, -11.0), 1.0), bush("BushE1", (23.0, 0, -2.5), 1.1),
    bush("BushE2", (22.6, 0, 5.0), 0.9)])
# The surfaces' pictures are read texel by texel: under the game's camera a texel is about a
# pixel, so they look the same, and software GL spends about a tenth less on a frame.
for surface in ("@checker", "@wood", "@bricks", "@plaster", "@tiles", "@carpet"):
    scene["settings"]["textures"].setdefault(surface, {})["filter"] = "Nearest"
rink = next(c for c in next(ch for ch in next(o for o in scene["objects"] if o["name"] == "Services")["children"]
                            if ch.get("id") == "rink")["components"] if c["type"] == "SpriteRenderer")
rink["size"] = [14.6, 10]

# Prices read on a phone: upright toward the camera, dark on the light pad and floor.
for pad_id in ("bp-table4", "bp-table5", "bp-waiter1", "bp-area2", "bp-table9", "bp-waiter2"):
    label = next(ch for ch in feel_ids[pad_id]["children"] if ch["name"] == "Price")
    label["position"] = [0, 0.55, -0.2]
    label["rotation"] = [55, 0, 0]
    component(label, "WorldText").update({"fontSize": 1.3, "color": [0.06, 0.08, 0.18, 1]})

# Each pad shows what it opens (a small model over it) and a ring that fills as it is paid.
import math
def pad_icon(kind):
    # m() picks the faceted built-ins: an icon is a few pixels tall, and software GL pays for
    # every triangle.
    if kind == "table":
        parts = [m("Top", "Cylinder", "Table", (0, 0.1, 0), (0.75, 0.1, 0.75)),
                 m("Leg", "Cylinder", "Table", (0, -0.15, 0), (0.16, 0.4, 0.16))]
    elif kind == "area":
        parts = [m("House", "Cube", "Cap", (0, -0.15, 0), (0.8, 0.55, 0.6)),
                 m("Roof", "Cube", "Rope", (0, 0.12, 0.08), (0.6, 0.6, 0.48), rot=(0, 0, 45)),
                 m("Door", "Cube", "DoorLeaf", (0, -0.24, -0.31), (0.22, 0.36, 0.04))]
    else:
        parts = [m("Body", "Capsule", "Waiter", (0, -0.1, 0), (0.36, 0.32, 0.36)),
                 m("Head", "Sphere", "Skin", (0, 0.3, 0), (0.3, 0.3, 0.3))]
    return obj("Icon", (0, 2.15, 0.25), scale=(1.5, 1.5, 1.5), children=parts)
RING = 20
for pad_id in ("bp-table4", "bp-table5", "bp-waiter1", "bp-area2", "bp-table9", "bp-waiter2"):
    pad = feel_ids[pad_id]
    bp = component(pad, "BuyPoint")
    kind = "table" if bp["tableBuyPoint"] else "area" if bp["areaBuyPoint"] else "waiter"
    pad["children"].append(pad_icon(kind))
    segs = []
    for i in range(RING):
        a = 2 * math.pi * i / RING  # from north, clockwise seen from above
        seg_id = "%s-ring%d" % (pad_id, i)
        segs.append(obj("Ring%d" % i, (round(PAD_RING * math.sin(a), 4), 0.05, round(PAD_RING * math.cos(a), 4)),
                        rot=(0, round(math.degrees(a), 3), 0), scale=(0.3, 0.06, 0.14), id=seg_id, comps=mesh("Cube", "PadRing")))
    pad["children"].append(obj("Ring", children=segs))
    # The ring lights up under the player and pulses through the wait before the first payment.
    pad["components"].append({"type": "PadProgress", "pad": ref(pad_id, "BuyPoint"), "price": bp["purchaseAmount"],
                              "standingColor": [1, 0.85, 0.3, 1], "pulseSeconds": 0.5,
                              "segments": [ref("%s-ring%d" % (pad_id, i), "MeshRenderer") for i in range(RING)]})
scene["settings"]["materials"]["PadRing"] = {"color": [0.2, 0.24, 0.32, 1]}

# Pick-ups and notes in quick succession climb in pitch.
audio = component(feel_ids["audio"], "AudioManager")
audio["risingCues"] = ["Pickup", "Cash"]

# Money feels good: notes fly to the label, which punches; revealed tables grow in.
templates["MoneyIcon"]["components"].append({"type": "MoneyFly", "flightSeconds": 0.2, "arcHeight": 160})
component(feel_ids["hud"], "CanvasUiManager").update({"punchScale": 1.3, "punchSeconds": 0.25})
def tables_in(o, out):
    if any(c["type"] == "Table" for c in o["components"]): out.append(o)
    for ch in o.get("children", []): tables_in(ch, out)
feel_tables = []
for o in scene["objects"]: tables_in(o, feel_tables)
for t in feel_tables:
    for part in t["children"]:
        if part["name"] in ("Top", "Chair"):
            part["components"].append({"type": "GrowIn", "seconds": 0.45, "ease": "OutBack"})

# The shop: the game dims behind it, and the preview character stands in a window of its
# panel (a backdrop in front of the game, fitted to the window by ShopPreviewFrame).
shop_screen = feel_ids["shop-screen"]
shop_screen["components"] = [{"type": "RectElement", "anchor": "Center", "position": [0, 0], "size": [720, 1280]}]
def shop_rect(name, x0, x1, y0, y1, color, catches=True):
    return ui(name, "Center", ((x0 + x1) / 2, (y0 + y1) / 2), (x1 - x0, y1 - y0),
              [{"type": "UiImage", "color": color, "raycastTarget": catches}])
DIM, PANEL = [0, 0, 0, 0.55], [0.98, 0.96, 0.92, 1]
shop_screen["children"] = [
    shop_rect("DimTop", -3000, 3000, 430, 3000, DIM), shop_rect("DimBottom", -3000, 3000, -3000, -380, DIM),
    shop_rect("DimLeft", -3000, -330, -380, 430, DIM), shop_rect("DimRight", 330, 3000, -380, 430, DIM),
    shop_rect("PanelTop", -330, 330, 50, 430, PANEL), shop_rect("PanelBottom", -330, 330, -380, -330, PANEL),
    shop_rect("PanelLeft", -330, -280, -330, 50, PANEL), shop_rect("PanelRight", 280, 330, -330, 50, PANEL),
    ui("PreviewWindow", "Center", (0, -140), (560, 380), id="shop-window"),
] + shop_screen["children"]
preview = feel_ids["shop-preview"]
preview["position"] = [0, 0, 0]
preview["rotation"] = [0, 0, 0]
preview["scale"] = [1, 1, 1]
# ShopPreviewFrame sizes the character; the person inside is scaled to the 4.65 units it expects.
character = obj("Character", rot=(0, 180, 0), id="shop-character", children=[
    obj("Figure", scale=(2.2, 2.2, 2.2), children=[
        person("player", {"type": "SkinnedMeshRenderer", "material": "PlayerSkin"}, id_prefix="shop-preview")]),
])
preview["children"] = [character, obj("Backdrop", id="shop-backdrop", comps=mesh("Cube", "ShopBackdrop"))]
preview["components"] = [{"type": "ShopPreviewFrame", "window": ref("shop-window", "RectElement"),
                          "character": ref("shop-character"), "backdrop": ref("shop-backdrop")}]
scene["settings"]["materials"]["ShopBackdrop"] = {"color": [0.78, 0.86, 0.95, 1]}

# A bought pad pushes the player off in a short glide.
component(feel_ids["player"], "PlayerController")["sidePushSeconds"] = 0.3

# "MAX" over the carried stack when it is full.
scene["objects"].append(obj("StackMaxLabel", id="stack-max", active=False, comps=[
    {"type": "WorldText", "text": "MAX", "fontSize": 0.9, "color": [1, 0.25, 0.2, 1]}]))
next(o for o in scene["objects"] if o["name"] == "Services")["children"].append(obj("StackLabel", comps=[{
    "type": "StackLabel", "player": ref("player", "PlayerManager"), "label": ref("stack-max", "WorldText")}]))

# The drag hint sits low, over the pavement, covering no table or pad.
hint = feel_ids["hint"]
hint["components"][0]["position"] = [0, -540]
hint["children"][0]["components"][0]["position"] = [0, -540]

# The guide: a bouncing arrow, a goal line under the money panel, the notices.
guide_arrow = obj("GuideArrow", (0, 3, 0), id="guide-arrow", active=False, children=[
    obj("Shaft", (0, 1.1, 0), scale=(0.45, 1.3, 0.45), comps=mesh("Cube", "GuideArrow")),
    obj("Head", (0, 0.1, 0), rot=(0, 0, 45), scale=(0.9, 0.9, 0.45), comps=mesh("Cube", "GuideArrow")),
])
scene["objects"].append(guide_arrow)
scene["settings"]["materials"]["GuideArrow"] = {"color": [1, 0.55, 0.1, 1]}
feel_ids["hud"]["children"].insert(1, ui("GoalWindow", "Top", (0, -290), (600, 76), [
    {"type": "UiImage", "sprite": "@panel", "color": [0.1, 0.1, 0.14, 0.85], "raycastTarget": False}], id="goal-window",
    children=[ui("Text", "Top", (0, -290), (580, 64), [{"type": "UiText", "text": "", "fontSize": 36, "color": [1, 1, 1, 1]}], id="goal-text")]))
next(o for o in scene["objects"] if o["name"] == "Services")["children"].append(obj("Guide", comps=[{
    "type": "Guide", "arrow": ref("guide-arrow"), "goalWindow": ref("goal-window"), "goalText": ref("goal-text", "UiText"),
    "arrowHeight": 2.2, "counter": ref("room1-counter"), "firstPad": ref("bp-table4", "BuyPoint"), "cameraFollow": ref("camera", "CameraFollow")}]))

# Nothing a new player carries can lock the game: a bin beside each counter takes the whole
# stack, and a customer left waiting too long walks out unpaid, freeing the table; the order
# bubble's ring shows the patience left.
def food_bin(prefix, pos):
    return obj("Bin", pos, id=prefix + "-bin", layer="Zone", comps=[
        {"type": "FoodBin", "mouth": ref(prefix + "-bin-mouth"), "flySeconds": 0.35, "flyHeight": 1.4, "stagger": 0.06},
        trigger((0.9, 1.2, 0.9), (0, 0.6, 0))], children=[
        m("Pad", "Cube", "BinPad", (0, 0.03, 0), (1.0, 0.06, 1.0)),
        obj("Can", (0, 0, 0.45), children=[
            m("Body", "Cylinder", "Bin", (0, 0.45, 0), (0.7, 0.45, 0.7)),
            m("Rim", "Cylinder", "BinRim", (0, 0.92, 0), (0.78, 0.04, 0.78)),
            m("Hole", "Cylinder", "BinHole", (0, 0.965, 0), (0.6, 0.01, 0.6)),
            obj("Mouth", (0, 1.0, 0), id=prefix + "-bin-mouth")]),
    ])
# Against the wall beside the end of each counter away from its hiring spot, a player's width
# clear of the slots' zones and of every pad.
feel_ids["room1"]["children"].append(food_bin("room1", (3.5, 0, 7.15)))
feel_ids["room2"]["children"].append(food_bin("room2", (-3.5, 0, 7.15)))
scene["settings"]["materials"].update({
    "Bin": {"color": [0.36, 0.5, 0.46, 1]}, "BinRim": {"color": [0.24, 0.34, 0.31, 1]},
    "BinHole": {"color": [0.08, 0.09, 0.1, 1]}, "BinPad": {"color": [0.62, 0.66, 0.68, 1]}})
component(feel_ids["audio"], "AudioManager")["audioClips"].append("Bin")
component(templates["Customer"], "Customer").update({"patienceSeconds": 45, "sadSprite": "@sad", "sadSeconds": 1.5})
order = next(ch for ch in templates["Customer"]["children"] if ch.get("id") == "c-order")
component(order, "SpriteRenderer").pop("patienceSeconds")

# A full hiring spot says so instead of showing an empty menu.
for prefix in ("Room1", "Room2"):
    menu = feel_ids[prefix.lower() + "hire-menu"]
    menu["children"].append(obj("Full", id=prefix.lower() + "hire-full", active=False, comps=[
        {"type": "RectElement", "anchor": "Bottom", "position": [0, 300], "size": [400, 80]},
        {"type": "UiText", "text": "Team full", "fontSize": 40, "color": [0.75, 0.2, 0.15, 1]}]))
    component(feel_ids[prefix.lower() + "waiter-spot"], "WaiterSpawner")["fullLabel"] = ref(prefix.lower() + "hire-full")

# The reload button asks before it throws away the day's notes and the carried dishes.
def hud_button(name, pos, color, text, method, id=None):
    return ui(name, "Center", pos, (200, 90), id=id, comps=[{"type": "UiButton", "sprite": "@button", "color": color,
        "onClick": {"target": ref("hud"), "component": "CanvasUiManager", "method": method}}], children=[
        ui("Text", "Center", pos, (180, 70), [{"type": "UiText", "text": text, "fontSize": 40}])])
feel_ids["hud"]["children"].append(ui("ReloadConfirm", "Center", (0, 0), (720, 1280), id="reload-confirm", active=False, children=[
    ui("Dim", "Center", (0, 0), (6000, 6000), [{"type": "UiImage", "color": [0, 0, 0, 0.55], "raycastTarget": True}]),
    ui("Panel", "Center", (0, 60), (520, 280), [{"type": "UiImage", "sprite": "@panel", "color": [0.98, 0.96, 0.92, 1]}]),
    ui("Question", "Center", (0, 130), (480, 70), [{"type": "UiText", "text": "Restart the day?", "fontSize": 44,
                                                    "color": [0.2, 0.15, 0.1, 1]}]),
    hud_button("Yes", (-120, 10), [0.3, 0.75, 0.35, 1], "Yes", "Reload", id="reload-yes"),
    hud_button("No", (120, 10), [0.85, 0.3, 0.3, 1], "No", "CancelReload", id="reload-no"),
]))
component(feel_ids["hud"], "CanvasUiManager")["reloadConfirm"] = ref("reload-confirm")
reload_button = next(ch for ch in feel_ids["hud"]["children"] if ch["name"] == "ReloadButton")
reload_button["id"] = "reload-button"
component(reload_button, "UiButton")["onClick"]["method"] = "AskReload"

# The buy points are stored as the set-up leaves them (hidden, numbered from 1 in list order,
# named, their guarded objects hidden, a guarded table's serving zone off): the executable's
# --prepare-scene runs the set-up on this raw scene and writes the shipped file.
def find_restaurant(root):
    """The built executable: $RESTAURANT, else build/app/restaurant (built when missing)."""
    exe = os.environ.get("RESTAURANT") or os.path.join(root, "build", "app", "restaurant")
    if os.environ.get("RESTAURANT") is None:
        if not os.path.isfile(os.path.join(root, "build", "CMakeCache.txt")):
            subprocess.run(["cmake", "-S", root, "-B", os.path.join(root, "build"), "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                           check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(root, "build"), "--target", "restaurant"], check=True,
                       stdout=subprocess.DEVNULL)
    if not os.access(exe, os.X_OK):
        sys.exit("make_default_scene: no executable at " + exe)
    return exe

root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "scenes", "default.json")
with tempfile.TemporaryDirectory() as tmp:
    raw = os.path.join(tmp, "default.raw.json")
    with open(raw, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    done = subprocess.run([find_restaurant(root), "--prepare-scene", raw, "--out", out], stdout=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit(done.returncode)
print("wrote " + (sys.argv[1] if len(sys.argv) > 1 else "scenes/default.json"))
