#!/usr/bin/python3
"""The rendering utilities through the binary, on the fixture scenes (copied over the game's
assets into a temporary folder). Headless: `--dt 0.02 --dump-state --log`. With --window
(under a virtual X server): screenshots, curved against flat and combined against uncombined.

usage: render_scenes.py BIN [--window] [--shots DIR]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


class Run:
    def __init__(self, code, state, log, err):
        self.code, self.state, self.log, self.err = code, state, log, err

    def obj(self, path):
        for o in self.state["objects"]:
            if o["path"] == path:
                return o
        return None

    def comp(self, path, kind):
        o = self.obj(path)
        for c in (o or {}).get("components", []):
            if c["type"] == kind:
                return c
        return None

    def field(self, path, kind, name):
        c = self.comp(path, kind)
        return None if c is None else c["fields"].get(name)

    def param(self, path, name):
        d = self.comp(path, "MeshDrawer")
        return d["fields"]["materialState"][0]["vectors"].get(name) if d else None


def make_assets(tmp):
    assets = os.path.join(tmp, "assets")
    shutil.copytree(os.path.join(ROOT, "assets"), assets)
    shutil.copytree(os.path.join(HERE, "fixtures"), assets, dirs_exist_ok=True)
    return assets


def run(bin_, assets, tmp, scene, frames, extra=(), window=False):
    log = os.path.join(tmp, "log.txt")
    cmd = [bin_, "--assets", assets, "--scene", scene, "--frames", str(frames), "--seed", "5",
           "--prefs", os.path.join(tmp, "p.sqlite"), "--log", log] + list(extra)
    if not window:
        cmd[1:1] = ["--headless", "--dt", "0.02", "--dump-state"]
    else:
        cmd = [os.path.join(ROOT, "tests", "window", "run_under_xvfb.sh")] + cmd
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    p = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=120)
    state = json.loads(p.stdout) if (not window and p.returncode == 0) else {"objects": []}
    lines = []
    if os.path.exists(log):
        for l in open(log):
            f, _, text = l.rstrip("\n").partition(" ")
            lines.append((int(f), text))
    return Run(p.returncode, state, lines, p.stderr)


def headless(bin_, assets, tmp):
    presets = os.path.join(HERE, "input", "curved_presets.json")
    # The five offsets per frame: the scrolled two from frame 1, wrapping to exactly 1; the
    # static three only through the presets (pressed at 5, 6, 10 and 12, before that frame's update).
    want = {1: ((0, 0), 1.0, 0.02), 2: ((0, 0), 0.995, 0.04), 4: ((0, 0), 0.985, 0.08), 5: ((0, -1), 0.98, 0.1),
            6: ((0, -1), 0.975, 0.12), 9: ((0, -1), 0.96, 0.18), 11: ((0, 0), 0.95, 0.22),
            13: ((0, -1), 0.94, 0.26)}
    for frames, (cp, a2, l2) in sorted(want.items()):
        r = run(bin_, assets, tmp, "CurvedVillage", frames, ["--input", presets])
        check(r.code == 0, "CurvedVillage %d frames: exit %d %s" % (frames, r.code, r.err[-400:]))
        f = lambda n: r.field("CurvedWorld", "CurvedControls", n)
        check(f("Offset_cp") == list(cp) and f("Offset_a1") == list(cp) and f("Offset_l1") == list(cp),
              "frame %d: static offsets %s %s %s, wanted %s" % (frames, f("Offset_cp"), f("Offset_a1"), f("Offset_l1"), cp))
        check(abs(f("Offset_a2")[1] - a2) < 1e-5 and abs(f("Offset_l2")[1] - l2) < 1e-5,
              "frame %d: scrolled offsets %s %s" % (frames, f("Offset_a2"), f("Offset_l2")))
        # Materials hold what was written last, as (x, y, 0, 0).
        check(r.param("Ground/Tile3_2", "_QOffset_cp") == [0, cp[1], 0, 0], "frame %d: ground's _QOffset_cp %s" % (frames, r.param("Ground/Tile3_2", "_QOffset_cp")))
        check(r.param("Houses/House1", "_QOffset_a2") == [0, f("Offset_a2")[1], 0, 0], "frame %d: house's _QOffset_a2" % frames)
        check(f("shaderZero") == (frames >= 5), "frame %d: shaderZero %s" % (frames, f("shaderZero")))
        # One LOD model on from frame 1 (the tree is 40 m away: the middle band).
        on = [m for m in ("Tree/Near", "Tree/Mid", "Tree/Far") if r.obj(m)["active"]]
        check(on == ["Tree/Mid"], "frame %d: LOD models on %s" % (frames, on))
        # Spin: 30 degrees per second about its own x.
        check(abs(r.obj("Mill/Blades")["rotation"][0] - 0.6 * frames) < 1e-3, "frame %d: spin %s" % (frames, r.obj("Mill/Blades")["rotation"]))
        if frames == 1:
            report = [t for f_, t in r.log if f_ == 1 and not t.startswith(("error: ", "warning: "))]
            check(len(report) == 5 and report[0] == str(os.cpu_count()) and report[1].isdigit() and report[2] != ""
                  and report[3] == "0" and report[4] == "none", "CpuMain's five lines on frame 1: %s" % report)
            check(not any(t.startswith("error: ") for _, t in r.log), "no error lines: %s" % r.log)
        check(r.field("Canvas/Minimap/PlayerMarker", "UiFrame", "anchoredPosition") == [0, -10], "player marker at (x, z)")
        check(r.field("Canvas/Minimap/QuestMarker", "UiFrame", "anchoredPosition") == [30, 60], "quest marker at (x, z)")
        check(r.comp("Canvas/Minimap/QuestMarker", "Image")["enabled"] is True, "quest marker shown for an active target")
    # A long run: the scrolled offsets never leave 0..1, and the wrap sets exactly 1 (frame 201).
    r = run(bin_, assets, tmp, "CurvedVillage", 201)
    a2 = r.field("CurvedWorld", "CurvedControls", "Offset_a2")[1]
    check(a2 == 1.0 or abs(a2 - 0.995) < 1e-4 or a2 < 0.006, "frame 201: Offset_a2 %s" % a2)
    intensities = []
    for frames in (1, 2, 3):
        r = run(bin_, assets, tmp, "CurvedVillage", frames)
        intensities.append(r.field("Torch", "Light", "intensity"))
    check(len(set(intensities)) == 3 and all(0 <= i <= 7 for i in intensities), "flicker %s" % intensities)

    # An inactive quest target: its marker hidden, its position still followed.
    scene = json.load(open(os.path.join(assets, "scenes", "CurvedVillage.json")))
    for o in scene["objects"]:
        if o["name"] == "Well":
            o["active"] = False
            o["position"] = [-20, 0, 44]
    json.dump(scene, open(os.path.join(assets, "scenes", "HiddenQuest.json"), "w"))
    r = run(bin_, assets, tmp, "HiddenQuest", 2)
    check(r.comp("Canvas/Minimap/QuestMarker", "Image")["enabled"] is False, "quest marker hidden for an inactive target")
    check(r.field("Canvas/Minimap/QuestMarker", "UiFrame", "anchoredPosition") == [-20, 44], "hidden marker still follows")

    # The combiner: children in the order the materials first appear, sources off, colliders kept.
    r = run(bin_, assets, tmp, "CombineCheck", 2)
    check(r.code == 0, "CombineCheck: exit %d %s" % (r.code, r.err[-400:]))
    order, combined = [], []
    for o in r.state["objects"]:
        path = o["path"]
        if not path.startswith("Market/"):
            continue
        d = next((c for c in o["components"] if c["type"] == "MeshDrawer"), None)
        if d is None:
            continue
        if path.startswith("Market/Combined mesh"):
            combined.append(d["fields"]["materials"][0])
            continue
        check(d["enabled"] is False, "source renderer %s still on" % path)
        top = path.split("/")[1].rstrip("0123456789")
        for m in d["fields"]["materials"]:
            key = (top if not top.startswith("Post") else "", m)
            if key not in order:
                order.append(key)
    check(combined == [m for _, m in order], "combined children %s, wanted %s" % (combined, [m for _, m in order]))
    check(r.comp("Market/Post0", "BoxShape") is not None and r.comp("Market/Post0", "BoxShape")["enabled"], "collider kept")

    # --check refuses broken data, each with its own line.
    broken = json.load(open(os.path.join(assets, "scenes", "CurvedVillage.json")))
    for o in broken["objects"]:
        if o["name"] == "Tree":
            o["components"][0]["lodModels"] = ["#tree", "#treeMid"]   # itself, and one model too few
            o["components"][0]["playerCam"] = None
            o["id"] = "tree"
            o["components"].append({"type": "CombineMeshes"})  # over a LOD group
        if o["name"] == "CurvedWorld":
            o["components"][0]["Mats"].insert(1, None)
        if o["name"] == "Canvas":
            for c in o["children"]:
                if c["name"] == "Minimap":
                    c["components"][2]["QuestTargetSprite"] = None
        if o["name"] == "Mill":
            o["components"] = [{"type": "CombineMeshes"}]
            o["children"][0]["components"].append({"type": "Animation"})
    json.dump(broken, open(os.path.join(assets, "scenes", "Broken.json"), "w"))
    p = subprocess.run([bin_, "--check", "--assets", assets], capture_output=True, text=True, timeout=120)
    check(p.returncode == 1, "--check on broken data: exit %d" % p.returncode)
    for want in ("LODcontrol.lodModels holds 2 models for 2 thresholds", "LODcontrol.playerCam is not set",
                 "lodModels[0] is the LOD object or holds it", "CurvedControls.Mats[1] is empty",
                 "'Tree' holds a LODcontrol", "'Mill/Blades' is animated", "PlayerMap.QuestTargetSprite is not set"):
        check(any(want in l and "Broken.json" in l for l in p.stderr.splitlines()), "--check line: " + want + "\n" + p.stderr[-1500:])
    check(not any("CurvedVillage.json" in l for l in p.stderr.splitlines()), "the clean fixture passes --check")


def village_headless(bin_, assets, tmp):
    """The real Village: every drawn material bent by the preset, one LOD model per tree in the
    band of its distance, flicker, spin, markers, the device report and the combined fences."""
    bend = os.path.join(tmp, "bend.json")
    json.dump({"events": [{"frame": 2, "press": {"op": "CurvedStart"}}]}, open(bend, "w"))
    runs = {n: run(bin_, assets, tmp, "Village", n, ["--input", bend]) for n in (2, 3)}
    r = runs[3]
    check(r.code == 0, "Village: exit %d %s" % (r.code, r.err[-400:]))
    check(not any(t.startswith("error: ") for _, t in r.log), "Village: error lines %s" % [t for _, t in r.log if t.startswith("error: ")][:5])
    check(r.field("CurvedWorld", "CurvedControls", "Offset_cp") == [0, -1], "Village: the bend preset from its button")
    # Everything the world draws receives the offsets: no material is left flat.
    flat = []
    for o in r.state["objects"]:
        if not o["activeInHierarchy"] or o["path"].startswith(("Hud", "TouchControls")):
            continue
        for c in o["components"]:
            if c["type"] == "MeshDrawer" and c["enabled"]:
                for i, m in enumerate(c["fields"]["materialState"]):
                    if m["vectors"].get("_QOffset_cp") != [0, -1, 0, 0] or m["shader"] != "Curved":
                        flat.append("%s[%d]" % (o["path"], i))
    check(not flat, "Village: drawn materials not bent: %s" % flat[:8])
    # One model per tree, in the band of its distance from the camera (thresholds 30, 60).
    cam = r.obj("Main Camera")["position"]
    bands = set()
    trees = [o for o in r.state["objects"] if "/" not in o["path"] and r.comp(o["path"], "LODcontrol")]
    check(len(trees) >= 10, "Village: trees with a LODcontrol: %d" % len(trees))
    for t in trees:
        ranges = r.field(t["path"], "LODcontrol", "distRanges")
        d = sum((a - b) ** 2 for a, b in zip(cam, t["position"])) ** 0.5
        want = next((i for i, limit in enumerate(ranges) if d < limit), len(ranges))
        on = [i for i, m in enumerate(("Near", "Mid", "Far")) if r.obj(t["path"] + "/" + m)["active"]]
        check(on == [want], "%s at %.1f m: models on %s, wanted [%d]" % (t["path"], d, on, want))
        bands.add(want)
    check(len(bands) == 3, "Village: the start view holds all three bands, has %s" % sorted(bands))
    # Flicker: a new intensity every frame, within 0..7; the wheel turns 30 degrees a second.
    glow = [runs[n].field("Torch1/Glow", "Light", "intensity") for n in (2, 3)]
    check(glow[0] != glow[1] and all(0 <= g <= 7 for g in glow), "Village: torch flicker %s" % glow)
    check(abs(r.obj("WaterWheel/Wheel")["rotation"][0] - 1.8) < 1e-3, "Village: wheel turned %s" % r.obj("WaterWheel/Wheel")["rotation"])
    # The minimap's markers at the world (x, z) of the player and the smithy.
    player, smithy = r.obj("Player")["position"], r.obj("Smithy")["position"]
    mini = "Hud/MapFrame/Minimap/"
    got = r.field(mini + "PlayerMarker", "UiFrame", "anchoredPosition")
    check(got is not None and abs(got[0] - player[0]) < 1e-3 and abs(got[1] - player[2]) < 1e-3, "Village: player marker %s, player %s" % (got, player))
    got = r.field(mini + "QuestMarker", "UiFrame", "anchoredPosition")
    check(got == [smithy[0], smithy[2]] and r.comp(mini + "QuestMarker", "Image")["enabled"], "Village: quest marker %s" % got)
    report = [t for f_, t in runs[2].log if f_ == 1 and not t.startswith(("error: ", "warning: "))]
    check(len(report) == 5 and report[0] == str(os.cpu_count()), "Village: CpuMain's five lines %s" % report)
    # The paddock's fences: one child per material of the fence, sources off, colliders on.
    combined = [o["path"] for o in r.state["objects"] if o["path"].startswith("Paddock/Combined mesh")]
    check(len(combined) == 2, "Village: paddock combined into %s" % combined)
    for k in range(1, 7):
        fence = "Paddock/Wall%d/Fence" % k
        check(r.comp(fence, "MeshDrawer")["enabled"] is False and r.comp("Paddock/Wall%d" % k, "BoxShape")["enabled"],
              "Village: %s drawn by the combined mesh, its collider kept" % fence)


def png(path):
    from PIL import Image
    import numpy
    return numpy.asarray(Image.open(path).convert("RGB")).astype(int)


def village_window(bin_, assets, tmp, shots):
    """The real Village at frame 60, flat and with the bend preset pressed at frame 2: the
    curved ground falls away before the hills, so sky shows where the flat ground ran to the
    far edge; near the camera the two agree; the minimap shows its picture and both markers."""
    import numpy
    bend = os.path.join(tmp, "bend.json")
    json.dump({"events": [{"frame": 2, "press": {"op": "CurvedStart"}}]}, open(bend, "w"))
    flat_png, curved_png = os.path.join(shots, "village_flat.png"), os.path.join(shots, "village_curved.png")
    r = run(bin_, assets, tmp, "Village", 62, ["--screenshot", flat_png, "--at-frame", "60"], window=True)
    check(r.code == 0 and "error: " not in r.err, "Village flat screenshot: %s" % r.err[-400:])
    r = run(bin_, assets, tmp, "Village", 62, ["--screenshot", curved_png, "--at-frame", "60", "--input", bend], window=True)
    check(r.code == 0 and "error: " not in r.err, "Village curved screenshot: %s" % r.err[-400:])
    # In a window the report names the driver's renderer and its memory where the driver says.
    report = [t for f_, t in r.log if f_ == 1 and not t.startswith(("error: ", "warning: "))]
    check(len(report) == 5 and report[3].isdigit() and report[4] not in ("", "none"), "CpuMain in a window: %s" % report)
    flat, curved = png(flat_png), png(curved_png)
    h, w, _ = flat.shape
    # The Village's sky is its clear colour (the fog's); anything else is the world.
    sky = (flat[2, w // 2] == curved[2, w // 2]).all() and flat[2, w // 2]
    check(sky is not False and abs(int(sky[2]) - 224) < 4, "sky colour at the top %s" % (sky,))
    is_sky = lambda px: numpy.abs(px - numpy.array(sky)).sum(axis=-1) < 12
    view = slice(0, int(w * 0.8))  # left of the minimap and the presets

    def horizon(img):
        """Per column, the first row from the top that is not sky (the far edge of the ground)."""
        ground = ~is_sky(img[:int(h * 0.6), view])
        ground[:int(h * 0.1)] = False  # crows
        return numpy.where(ground.any(axis=0), ground.argmax(axis=0), int(h * 0.6))
    hf, hc = horizon(flat), horizon(curved)
    check(numpy.median(hc) - numpy.median(hf) > h * 0.05,
          "the curved horizon drops: rows %d flat, %d curved" % (numpy.median(hf), numpy.median(hc)))
    # Flat: from its horizon down, the ground is unbroken to the far edge of the terrain (no sky
    # under it); curved: that band is sky in most columns.
    band = slice(int(numpy.median(hf)) + 2, int(numpy.median(hf)) + int(h * 0.04))
    check((~is_sky(flat[band, view])).mean() > 0.97, "flat: ground under its horizon %.2f" % (~is_sky(flat[band, view])).mean())
    check(is_sky(curved[band, view]).mean() > 0.6, "curved: sky where the flat ground was %.2f" % is_sky(curved[band, view]).mean())
    # Near the camera the two hardly differ: the bend grows with the squared distance.
    rows, mid = slice(int(h * 0.85), int(h * 0.88)), slice(int(w * 0.3), int(w * 0.7))
    near = numpy.abs(flat[rows, mid] - curved[rows, mid]).sum(axis=-1) > 60
    check(near.mean() < 0.05, "near ground differs in %.3f of pixels" % near.mean())
    # The minimap (top right, 150 units at a 720-unit short side): the valley's grass, the lake
    # and both markers on it.
    k = h / 720.0
    mini = flat[int(26 * k):int(176 * k), w - int(176 * k):w - int(26 * k)]
    near_colour = lambda rgb, tol: (numpy.abs(mini - numpy.array(rgb)).sum(axis=-1) < tol)
    check(near_colour([86, 128, 60], 40).mean() > 0.4, "minimap picture: grass %.2f" % near_colour([86, 128, 60], 40).mean())
    check(near_colour([52, 104, 150], 30).sum() > 300, "minimap picture: the lake")
    check(near_colour([38, 128, 255], 60).sum() > 15, "player marker on the map")
    check(near_colour([255, 217, 26], 60).sum() > 15, "quest marker on the map")
    print("shots: " + ", ".join((flat_png, curved_png)))


def window(bin_, assets, tmp, shots):
    import numpy
    village_window(bin_, assets, tmp, shots)
    grass = lambda px: (px[..., 1] > px[..., 2] + 10) & (px[..., 1] > px[..., 0])
    sky = numpy.array([135, 178, 224])
    # The plain sky blue, or the level's sky: bright and blue over red, paler towards the horizon.
    skyish = lambda px: (numpy.abs(px - sky).sum(axis=-1) < 60) | ((px[..., 2] > 170) & (px[..., 2] > px[..., 0] + 15))

    # Combined against uncombined: within 0.2% of the pixels.
    scene = json.load(open(os.path.join(assets, "scenes", "CombineCheck.json")))
    for o in scene["objects"]:
        if o["name"] == "Market":
            o.pop("components")
    json.dump(scene, open(os.path.join(assets, "scenes", "CombineOff.json"), "w"))
    on_png, off_png = os.path.join(shots, "market_combined.png"), os.path.join(shots, "market_separate.png")
    r1 = run(bin_, assets, tmp, "CombineCheck", 10, ["--screenshot", on_png, "--at-frame", "5"], window=True)
    r2 = run(bin_, assets, tmp, "CombineOff", 10, ["--screenshot", off_png, "--at-frame", "5"], window=True)
    check(r1.code == 0 and r2.code == 0, "market screenshots: %s %s" % (r1.err[-300:], r2.err[-300:]))
    a, b = png(on_png), png(off_png)
    differ = (numpy.abs(a - b).max(axis=-1) > 24).mean()
    check(differ <= 0.002, "combined differs from uncombined in %.4f of pixels" % differ)
    check(len(numpy.unique(a.reshape(-1, 3)[::97], axis=0)) > 20, "the market shows its props")
    print("shots: " + ", ".join((on_png, off_png)))

    # The level scenes on the curved world (the level generator's curved copy), flat and bent.
    levels = os.path.join(tmp, "level-assets")
    shutil.copytree(os.path.join(ROOT, "assets"), levels)
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools", "make_level_scenes.py"), "--curved-copy", levels], check=True)
    bend = os.path.join(tmp, "bend.json")
    json.dump({"events": [{"frame": 2, "press": {"op": "CurvedStart"}}]}, open(bend, "w"))
    for scene, level in (("GamePlaySurvival", 1), ("GamePlayChallenge", 20)):
        shots_of = {}
        for mode in ("flat", "curved"):
            out = os.path.join(shots, "%s_%d_%s.png" % (scene, level, mode))
            extra = ["--set-pref", "LevelSurvival=%d" % level, "--set-pref", "LevelChallenge=%d" % level,
                     "--screenshot", out, "--at-frame", "60"] + (["--input", bend] if mode == "curved" else [])
            r = run(bin_, levels, tmp, scene, 70, extra, window=True)
            check(r.code == 0 and "error: " not in r.err, "%s level %d %s: %s" % (scene, level, mode, r.err[-300:]))
            shots_of[mode] = png(out)
            print("shots: " + out)
        flat, curved = shots_of["flat"], shots_of["curved"]
        h, w, _ = flat.shape
        band = (slice(int(h * 0.53), int(h * 0.58)), slice(int(w * 0.05), int(w * 0.4)))
        check(grass(flat[band]).mean() > 0.8, "%s flat: ground under the horizon %.2f" % (scene, grass(flat[band]).mean()))
        check(skyish(curved[band]).mean() > 0.8, "%s curved: sky there %.2f" % (scene, skyish(curved[band]).mean()))


def main():
    args = sys.argv[1:]
    bin_ = args[0]
    shots = None
    if "--shots" in args:
        shots = args[args.index("--shots") + 1]
    with tempfile.TemporaryDirectory() as tmp:
        assets = make_assets(tmp)
        if "--window" in args:
            shots = shots or os.environ.get("QUORVEL_TEST_SHOTS") or os.path.join(tmp, "shots")
            os.makedirs(shots, exist_ok=True)
            window(bin_, assets, tmp, shots)
        else:
            headless(bin_, assets, tmp)
            village_headless(bin_, assets, tmp)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
