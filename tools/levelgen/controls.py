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


def label(text, size=40):
    return {"name": "Label", "components": [rect([0.5, 0.5], [0, 0], [0, 0], True),
                                            {"type": "Text", "fields": {"text": text, "fontSize": size,
                                                                        "alignment": "MiddleCenter",
                                                                        "color": [1, 1, 1, 1],
                                                                        "raycastTarget": False}}]}


def group(name, children):
    return {"name": name, "components": [rect(None, None, None, True), image(CLEAR, raycast=False)],
            "children": children}


def drive_button(name, control, anchor, pos, size, color, text):
    return {"name": name,
            "components": [rect(anchor, pos, size), image(color),
                           {"type": "DriveButton", "fields": {"control": control}}],
            "children": [label(text, 36)]}


def wheel(name):
    return {"name": name, "active": False,
            "components": [rect([0, 0], [330, 300], [400, 400]), image([0.15, 0.15, 0.15, 0.85]),
                           {"type": "SteeringWheel", "fields": {"radius": 200, "maximumSteeringAngle": 270}}]}


def button(name, anchor, pos, size, target, op, arg=None, text=""):
    action = {"target": target, "operation": op}
    if arg is not None:
        action["argument"] = arg
    return {"name": name,
            "components": [rect(anchor, pos, size), image([0.2, 0.2, 0.25, 0.9]),
                           {"type": "Button", "fields": {"onClick": [action]}}],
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
        drive_button("Handbrake", "Handbrake", [1, 0], [-150, 420], [150, 150], [0.6, 0.5, 0.1, 0.9], "HB"),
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
                                                  image([0.9, 0.9, 0.9, 1], raycast=False)]},
                 button("P", [0.5, 0.5], [-120, 150], [80, 80], gear, "OnParkPadal", None, "P"),
                 button("R", [0.5, 0.5], [-120, 50], [80, 80], gear, "OnReverse", None, "R"),
                 button("D", [0.5, 0.5], [-120, -150], [80, 80], gear, "OnDrive", None, "D"),
             ]}
    parking = {"name": "ParkingImage", "active": False,
               "components": [rect([0.5, 1], [0, -260], [260, 260]),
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
    return dump({"object": root})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    text = build()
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
