#!/usr/bin/env python3
"""Writes assets/templates/InGameControls.json: the play-time controls of the in-game scene on the
1920x1080 canvas, as UI children of one root that carries `MobileDriveButtons`:

  Pedals/Gas, Pedals/Brake, Pedals/Boost, Pedals/Handbrake     the vehicle package's buttons
  Steer/Left, Steer/Right, Steer/CarSteering, Steer/BikeSteering  arrows and the two steering wheels
  Schemes/ArrowBtn, Schemes/AccelBtn, Schemes/SteeringBtn        steering scheme selectors (0, 1, 2)
  Schemes/CameraBtn                                             next camera mode
  GearLever (GearManager) with Knob, PointP/R/Btw/D and the P, R, D buttons
  ParkingImage (filled image of the parking count), DirectionImage (the direction sign)

The group objects (Pedals, Steer, Schemes, GearLever) carry a see-through image each, so the level
controller can hide and show them as its play-time content without touching the scheme state of
their children.

The level controller lives outside the template, so the pedals' press and release actions (the
engine and brake sounds) are given by the scene that includes it: InGame.json fills the `onPress`
/ `onRelease` lists of Pedals/Gas and Pedals/Brake over the template's DriveButtons.

Before writing, the layout is checked: no two elements that can be on screen together overlap,
under each steering scheme (the arrows and the wheels are never shown together; under tilt the
brake moves to the bottom left and the handbrake to where the left arrow is). The gear lever
counts with its P, R and D buttons.

Usage: python3 tools/levelgen/controls.py [--check]
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jsonfmt import dump  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "templates", "InGameControls.json")
R = "InGameControls"
CLEAR = [1, 1, 1, 0]


def rect(anchor, pos, size, stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
                                                    "anchoredPosition": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": anchor, "anchorMax": anchor, "sizeDelta": size,
                                                "anchoredPosition": pos}}


def image(color, raycast=True, **extra):
    f = {"color": color}
    if not raycast:
        f["raycastTarget"] = False
    f.update(extra)
    return {"type": "Image", "fields": f}


# A round knob or wheel: the desktop draws an image without a picture by its RenderHint.
ROUND = {"type": "RenderHint", "fields": {"look": "Round"}}


def label(text, size=40):
    return {"name": "Label", "components": [rect([0.5, 0.5], [0, 0], [0, 0], True),
                                            {"type": "Text", "fields": {"text": text, "fontSize": size,
                                                                        "alignment": "MiddleCenter",
                                                                        "color": [1, 1, 1, 1],
                                                                        "raycastTarget": False}}]}


def group(name, children):
    return {"name": name, "components": [rect(None, None, None, True), image(CLEAR, raycast=False)],
            "children": children}


# Seconds a pressed button takes to reach its full input, and a released one to fall back: the keys
# and the arrows are all-or-nothing, so the ramp is what makes a tap gentle and a hold firm.
RAMPS = {"Gas": (0.2, 0.2), "Brake": (0.25, 0.15), "Left": (0.3, 0.15), "Right": (0.3, 0.15)}


def drive_button(name, control, anchor, pos, size, color, text):
    fields = {"control": control}
    if control in RAMPS:
        rise, fall = RAMPS[control]
        fields["sensitivity"] = round(1.0 / rise, 3)
        fields["gravity"] = round(1.0 / fall, 3)
    return {"name": name,
            "components": [rect(anchor, pos, size), image(color),
                           {"type": "DriveButton", "fields": fields}],
            "children": [label(text, 36)]}


def wheel(name):
    return {"name": name, "active": False,
            "components": [rect([0, 0], [330, 300], [400, 400]), image([0.15, 0.15, 0.15, 0.85]),
                           {"type": "SteeringWheel", "fields": {"radius": 200, "maximumSteeringAngle": 270}}, ROUND]}


def button(name, anchor, pos, size, target, op, arg=None, text="", keys=None):
    action = {"target": target, "operation": op}
    if arg is not None:
        action["argument"] = arg
    fields = {"onClick": [action]}
    if keys:
        fields["keys"] = keys  # keyboard keys that press it too
    return {"name": name,
            "components": [rect(anchor, pos, size), image([0.2, 0.2, 0.25, 0.9]),
                           {"type": "Button", "fields": fields}],
            "children": [label(text, 30)] if text else []}


def marker(name, pos):
    return {"name": name, "components": [rect([0.5, 0.5], pos, [10, 10])]}


def build():
    mdb = "@%s#MobileDriveButtons" % R
    gear = "@%s/GearLever#GearManager" % R
    pedals = group("Pedals", [
        drive_button("Gas", "Gas", [1, 0], [-150, 170], [200, 260], [0.2, 0.7, 0.2, 0.9], "GAS"),
        drive_button("Brake", "Brake", [1, 0], [-373, 117], [180, 180], [0.75, 0.2, 0.2, 0.9], "BRAKE"),
        drive_button("Boost", "Boost", [1, 0], [-373, 330], [150, 150], [0.2, 0.4, 0.8, 0.9], "NOS"),
        drive_button("Handbrake", "Handbrake", [1, 0], [-570, 117], [150, 150], [0.6, 0.5, 0.1, 0.9], "HB"),
    ])
    steer = group("Steer", [
        drive_button("Left", "Left", [0, 0], [400, 150], [200, 200], [0.3, 0.3, 0.3, 0.9], "<"),
        drive_button("Right", "Right", [0, 0], [640, 150], [200, 200], [0.3, 0.3, 0.3, 0.9], ">"),
        wheel("CarSteering"),
        wheel("BikeSteering"),
    ])
    schemes = group("Schemes", [
        button("ArrowBtn", [0, 1], [90, -90], [120, 120], mdb, "ChangeController", 0, "<>"),
        button("AccelBtn", [0, 1], [230, -90], [120, 120], mdb, "ChangeController", 1, "TILT"),
        button("SteeringBtn", [0, 1], [370, -90], [120, 120], mdb, "ChangeController", 2, "WHEEL"),
        button("CameraBtn", [0, 1], [510, -90], [120, 120], mdb, "ChangeCamera", None, "CAM"),
    ])
    lever = {"name": "GearLever",
             "components": [rect([1, 0.5], [-110, 60], [160, 440]), image([0.1, 0.1, 0.1, 0.6]),
                            {"type": "GearManager", "fields": {
                                "gearObj": "@%s/GearLever/Knob" % R, "pointP": "@%s/GearLever/PointP" % R,
                                "pointR": "@%s/GearLever/PointR" % R, "pointD": "@%s/GearLever/PointD" % R,
                                "pointBtw": "@%s/GearLever/PointBtw" % R}}],
             "children": [
                 marker("PointP", [0, 150]), marker("PointR", [0, 50]), marker("PointBtw", [0, -25]),
                 marker("PointD", [0, -150]),
                 {"name": "Knob", "components": [rect([0.5, 0.5], [0, -150], [110, 110]),
                                                  image([0.9, 0.9, 0.9, 1], raycast=False), ROUND]},
                 # D is a steering key (WASD): drive is 3, in lever order after 1 and 2.
                 button("P", [0.5, 0.5], [-120, 150], [80, 80], gear, "OnParkPadal", None, "P", "1 p"),
                 button("R", [0.5, 0.5], [-120, 50], [80, 80], gear, "OnReverse", None, "R", "2 r"),
                 button("D", [0.5, 0.5], [-120, -150], [80, 80], gear, "OnDrive", None, "D", "3"),
             ]}
    parking = {"name": "ParkingImage", "active": False,
               "components": [rect([0.5, 1], [0, -340], [260, 260]),
                              image([0.2, 0.8, 0.3, 0.9], raycast=False, type="Filled", fillMethod="Radial360",
                                    fillAmount=0.0)]}
    direction = {"name": "DirectionImage",
                 "components": [rect([0.5, 1], [0, -110], [160, 160]),
                                {"type": "RawImage", "enabled": False, "fields": {"raycastTarget": False}}]}
    root = {"name": R,
            "components": [rect(None, None, None, True), {"type": "Canvas", "fields": {"sortingOrder": 1}},
                           {"type": "MobileDriveButtons", "fields": {
                               "gasButton": "@%s/Pedals/Gas" % R, "brakeButton": "@%s/Pedals/Brake" % R,
                               "handbrakeButton": "@%s/Pedals/Handbrake" % R, "NOSButton": "@%s/Pedals/Boost" % R,
                               "leftButton": "@%s/Steer/Left" % R, "rightButton": "@%s/Steer/Right" % R,
                               "steeringWheel": "@%s/Steer/CarSteering" % R,
                               "bikeSteering": "@%s/Steer/BikeSteering" % R,
                               "gearButton": "@%s/GearLever" % R}}],
            "children": [pedals, steer, schemes, lever, parking, direction]}
    return {"object": root}


# ---- layout check ----------------------------------------------------------------------------

CANVAS = (0.0, 0.0, 1920.0, 1080.0)  # x, y (bottom left), width, height


def rect_of(entry, parent):
    """The canvas rect of an entry laid out in its parent's rect, as the engine's RectTransform
    does it (pivot 0.5 unless given)."""
    f = next(c["fields"] for c in entry["components"] if c["type"] == "RectTransform")
    px, py, pw, ph = parent
    amin, amax = f.get("anchorMin", [0.5, 0.5]), f.get("anchorMax", [0.5, 0.5])
    pivot, size = f.get("pivot", [0.5, 0.5]), f.get("sizeDelta", [100, 100])
    pos = f.get("anchoredPosition", [0, 0])
    w = (amax[0] - amin[0]) * pw + size[0]
    h = (amax[1] - amin[1]) * ph + size[1]
    ax = px + pw * (amin[0] + (amax[0] - amin[0]) * pivot[0])
    ay = py + ph * (amin[1] + (amax[1] - amin[1]) * pivot[1])
    return (ax + pos[0] - pivot[0] * w, ay + pos[1] - pivot[1] * h, w, h)


def with_position(entry, anchor, pos):
    """A copy of an entry moved the way a steering scheme moves it."""
    e = json.loads(json.dumps(entry))
    for c in e["components"]:
        if c["type"] == "RectTransform":
            c["fields"].update({"anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": pos})
    return e


def union(a, b):
    x0, y0 = min(a[0], b[0]), min(a[1], b[1])
    x1, y1 = max(a[0] + a[2], b[0] + b[2]), max(a[1] + a[3], b[1] + b[3])
    return (x0, y0, x1 - x0, y1 - y0)


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def layout_problems(template):
    root = template["object"]
    kids = {c["name"]: c for c in root["children"]}
    whole = rect_of(root, CANVAS)

    def group(name):
        g = kids[name]
        return g, rect_of(g, whole), {c["name"]: c for c in g["children"]}

    pedals, pedals_rect, pedal = group("Pedals")
    steer, steer_rect, steers = group("Steer")
    schemes, schemes_rect, scheme = group("Schemes")
    lever = kids["GearLever"]
    lever_rect = rect_of(lever, whole)
    lever_all = lever_rect
    for c in lever["children"]:
        lever_all = union(lever_all, rect_of(c, lever_rect))

    always = {"GearLever": lever_all}
    for n in ("ParkingImage", "DirectionImage"):
        always[n] = rect_of(kids[n], whole)
    for n, e in scheme.items():
        always["Schemes/" + n] = rect_of(e, schemes_rect)
    for n in ("Gas", "Boost"):
        always["Pedals/" + n] = rect_of(pedal[n], pedals_rect)

    left_rect = rect_of(steers["Left"], steer_rect)
    arrows_brake = rect_of(pedal["Brake"], pedals_rect)
    tilt_brake = rect_of(with_position(pedal["Brake"], [0, 0], [173, 117]), pedals_rect)
    handbrake = rect_of(pedal["Handbrake"], pedals_rect)
    # Under tilt the handbrake takes the left arrow's place (same centre, its own size).
    hw, hh = handbrake[2], handbrake[3]
    tilt_handbrake = (left_rect[0] + left_rect[2] / 2 - hw / 2, left_rect[1] + left_rect[3] / 2 - hh / 2, hw, hh)
    schemes_shown = {
        "arrows": {"Pedals/Brake": arrows_brake, "Pedals/Handbrake": handbrake, "Steer/Left": left_rect,
                   "Steer/Right": rect_of(steers["Right"], steer_rect)},
        "tilt": {"Pedals/Brake": tilt_brake, "Pedals/Handbrake": tilt_handbrake},
        "wheel": {"Pedals/Brake": arrows_brake, "Pedals/Handbrake": handbrake,
                  "Steer/CarSteering": rect_of(steers["CarSteering"], steer_rect)},
    }
    problems = []
    for scheme_name, shown in schemes_shown.items():
        items = sorted({**always, **shown}.items())
        for i, (na, ra) in enumerate(items):
            if not (ra[0] >= 0 and ra[1] >= 0 and ra[0] + ra[2] <= 1920 and ra[1] + ra[3] <= 1080):
                problems.append("%s: %s reaches off the screen" % (scheme_name, na))
            for nb, rb in items[i + 1:]:
                if overlap(ra, rb):
                    problems.append("%s: %s overlaps %s" % (scheme_name, na, nb))
    return sorted(set(problems))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    template = build()
    problems = layout_problems(template)
    if problems:
        for p in problems:
            print("controls: layout: " + p)
        return 1
    text = dump(template)
    old = open(OUT).read() if os.path.exists(OUT) else None
    if args.check:
        if old != text:
            print("controls: out of date: assets/templates/InGameControls.json")
            return 1
        return 0
    if old != text:
        with open(OUT, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
