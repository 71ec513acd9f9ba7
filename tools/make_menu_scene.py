#!/usr/bin/env python3
"""Writes the "Splash" scene (title card, the ad and service set-up objects), the
"MainMenu" scene (menu, mode selection, both level grids, the loadout shop as a
panel, dialogs and the loading panel) and the texture ring's eight textures.
Run from the repository root:
    python3 tools/make_menu_scene.py
"""
import json
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
LEVELS = 20
LOADOUTS = 11
PRICES = [300, 500, 800, 1000, 1200, 1500, 1800, 2200, 2600, 3000]  # loadouts 2..11
NAMES = ["Scout", "Ranger", "Falcon", "Hunter", "Warden", "Marksman", "Viper", "Phantom", "Titan", "Nomad", "Legend"]
CLICK = "clip:uiClick"
DARK = [0.08, 0.1, 0.14, 0.92]
BUTTON = [0.95, 0.62, 0.12, 1]
WHITE = [1, 1, 1, 1]
SPLASH_BACK = [0.05, 0.08, 0.12, 1]
RING = [(200, 60, 60), (230, 140, 40), (220, 210, 60), (80, 180, 80),
        (60, 160, 200), (70, 90, 210), (150, 80, 200), (220, 90, 160)]


TARGET_TYPES = {"#mainMenuScript": "MainMenu", "#modeScript": "ModeSelection",
                "#challengeScript": "LevelselectionChallenge", "#survivalScript": "LevelselectionSurvival",
                "#shopScript": "VehicleSelection", "#social": "ShareAndRate"}


def png(path, rgb, size=16):
    rows = []
    for y in range(size):
        row = b"\x00"
        for x in range(size):
            c = rgb if (x // 4 + y // 4) % 2 else tuple(v // 2 for v in rgb)
            row += bytes(c)
        rows.append(row)
    data = zlib.compress(b"".join(rows))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def obj(name, position=(0, 0, 0), **extra):
    o = {"name": name, "position": list(position)}
    o.update(extra)
    return o


def rect(anchor, size, at=(0, 0)):
    return {"type": "UiFrame", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "anchoredPosition": list(at), "sizeDelta": list(size)}


def stretch(lo=(0, 0), hi=(1, 1)):
    return {"type": "UiFrame", "anchorMin": list(lo), "anchorMax": list(hi), "sizeDelta": [0, 0]}


def text(name, value, anchor=(0.5, 0.5), size=(600, 60), at=(0, 0), font=30, colour=WHITE, **extra):
    return obj(name, components=[rect(anchor, size, at), {"type": "Text", "text": value, "fontSize": font, "alignment": "MiddleCenter",
                                                          "colour": colour, "raycastTarget": False}], **extra)


def button(name, target, op, label, at=(0, 0), size=(260, 84), anchor=(0.5, 0.5), arg=None, font=30,
           lock=False, **extra):
    binding = {"target": target, "op": op}
    # Named, so an audio source's own "Play" beside the menu never takes the press.
    binding["component"] = TARGET_TYPES.get(target, "PanelSwitch")
    if arg is not None:
        binding["arg"] = arg
    children = []
    if lock:  # child 0 is the lock icon
        children.append(obj("Lock", components=[rect((1, 1), (34, 34), (-14, -14)),
                                                {"type": "Image", "colour": [0.7, 0.1, 0.1, 1], "raycastTarget": False}],
                            children=[text("Mark", "L", size=(34, 34), font=20)]))
    children.append(text("Label", label, size=size, font=font, colour=[0.1, 0.08, 0.05, 1]))
    return obj(name, components=[rect(anchor, size, at), {"type": "Image", "colour": BUTTON},
                                 {"type": "Button", "bindings": [binding]}], children=children, **extra)


def panel(name, ident, children, active=False, colour=DARK, lo=(0, 0), hi=(1, 1), catches=True):
    return obj(name, id=ident, active=active, components=[stretch(lo, hi), {"type": "Image", "colour": colour,
                                                                            "raycastTarget": catches}],
               children=children)


def modal_blocker():
    # Child 0 of every dialog: covers the whole screen, so while the dialog is up the controls
    # under it take no taps, and dims what lies under it.
    return obj("Blocker", components=[
        {"type": "UiFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [6000, 6000]},
        {"type": "Image", "colour": [0, 0, 0, 0.45], "raycastTarget": True}])


def dialog(name, ident, title, buttons):
    return panel(name, ident, [modal_blocker(), text("Title", title, at=(0, 90))] + buttons,
                 colour=[0.15, 0.17, 0.24, 0.97], lo=(0.25, 0.3), hi=(0.75, 0.7))


def switch(ident, off, on):
    return obj("Switch_" + ident, id=ident, components=[
        {"type": "AudioSource"},
        {"type": "PanelSwitch", "off": off, "on": on, "click": CLICK}])


def grid(mode):
    key = mode.lower()
    buttons = []
    for n in range(1, LEVELS + 1):
        col, row = (n - 1) % 5, (n - 1) // 5
        buttons.append(button("Level%d" % n, "#%sScript" % key, "LoadLevel", str(n), arg=str(n),
                              at=(-360 + 180 * col, 170 - 110 * row), size=(150, 90), font=36, lock=True,
                              id="%sLevel%d" % (key, n)))
    extra = [button("Back", "#%sScript" % key, "BackButton", "Back", at=(-480, -290), size=(200, 80), id=key + "Back")]
    if mode == "Challenge":
        extra.append(button("Unlock", "#challengeScript", "unlocklevelbutton", "Unlock next", at=(420, -290),
                            size=(260, 80)))
        extra.append(button("Next", "#challengeScript", "nextButtonFunction", "Play", at=(140, -290), size=(200, 80)))
    lock = dialog("LockDialog", key + "LockDialog", "This level is locked",
                  [button("Ok", "#%sScript" % key, "OkButtonClick", "OK", at=(0, -70))])
    return panel("Level%sPanel" % mode, key + "Panel",
                 [text("Title", mode + " levels", anchor=(0.5, 1), at=(0, -50), font=44)] + buttons + extra + [lock])


def loadout_model(k):
    mat = "mat:Loadout%dFruit" % k
    # The shop's camera takes the root's rotation and looks along it: the model inside is turned
    # a quarter, so the loadout is seen side-on, barrel to the right.
    return obj("Loadout%d" % k, (4.0 * (k - 1), 0, 0), id="loadout%d" % k, active=(k == 1), children=[
        obj("Model", rotation=[0, 90, 0], children=[
            obj("Stock", (0, 0, -0.35), scale=[0.16, 0.22, 0.7], components=[
                {"type": "MeshDrawer", "mesh": "box", "materials": ["mat:Wood"]}]),
            obj("Body", (0, 0.05, 0.2), scale=[0.14, 0.18, 0.6], components=[
                {"type": "MeshDrawer", "mesh": "box", "materials": [mat]}]),
            obj("Barrel", (0, 0.08, 0.85), rotation=[90, 0, 0], scale=[0.06, 0.45, 0.06], components=[
                {"type": "MeshDrawer", "mesh": "cylinder", "materials": ["mat:Metal"]}]),
            obj("Scope", (0, 0.22, 0.2), rotation=[90, 0, 0], scale=[0.09, 0.22, 0.09], components=[
                {"type": "MeshDrawer", "mesh": "cylinder", "materials": ["mat:Metal"]}])]),
        obj("Stand", (0, -0.6, 0), scale=[1.2, 0.1, 1.2], components=[
            {"type": "MeshDrawer", "mesh": "cylinder", "materials": [mat]}]),
    ])


def shop_panel():
    names = [text("Name%d" % k, NAMES[k - 1], anchor=(0.5, 1), at=(0, -60), font=44, id="name%d" % k,
                  active=(k == 1)) for k in range(1, LOADOUTS + 1)]
    stats = [text("Stats%d" % k, "Damage %d   Zoom %.1fx   Mag %d" % (100 + 10 * k, 2 + 0.3 * k, 5 + k // 2),
                  anchor=(0.5, 0), at=(0, 150), font=26, id="stats%d" % k, active=(k == 1))
             for k in range(1, LOADOUTS + 1)]
    return panel("VehicleSelectionPanel", "shopPanel", names + stats + [
        text("Balance", " $ 0", anchor=(1, 1), size=(300, 60), at=(-170, -50), font=34, id="balance"),
        text("Price", "$0", anchor=(0, 1), size=(300, 60), at=(170, -50), font=34, id="price"),
        obj("LockedImage", id="lockedImage", active=False, components=[
            rect((0.5, 0.5), (120, 120), (0, 40)), {"type": "Image", "colour": [0.7, 0.1, 0.1, 0.9],
                                                     "raycastTarget": False}],
            children=[text("Mark", "LOCKED", size=(120, 120), font=24)]),
        button("Left", "#shopScript", "LeftFun", "<", at=(-540, 0), size=(110, 130), font=56, id="left",
               active=False),
        button("Right", "#shopScript", "RightFun", ">", at=(540, 0), size=(110, 130), font=56, id="right"),
        button("Next", "#shopScript", "NextBtnFun", "Select", at=(440, -290), size=(240, 84), id="shopNext"),
        button("Back", "#shopScript", "BackButtonFun", "Back", at=(-480, -290), size=(200, 84), id="shopBack"),
        button("Buy", "#shopScript", "NextBtnFun", "Buy", at=(0, -110), size=(220, 84), id="buy", active=False),
        button("Reward", "#shopScript", "GiveReward", "+500 coins", at=(140, -290), size=(260, 84), id="reward"),
        dialog("UnlockDialog", "unlockDialog", "Buy this loadout?", [
            button("Yes", "#shopScript", "UnlockYesFun", "Yes", at=(-140, -70), size=(200, 80)),
            button("No", "#shopScript", "UnlockNoBtn", "No", at=(140, -70), size=(200, 80))]),
        dialog("InsufficientCash", "insufficientCash", "Not enough coins", [
            button("Ok", "#shopScript", "CashOKBtnFun", "OK", at=(0, -70))]),
    ], colour=[0, 0, 0, 0])


def make_scene():
    menu_panel = panel("MainMenuPanel", "mainMenuPanel", [
        text("Title", "QUORVEL", anchor=(0.5, 1), size=(900, 140), at=(0, -120), font=96, colour=BUTTON),
        text("Subtitle", "Sharpshooter fruit challenge", anchor=(0.5, 1), at=(0, -215), font=30),
        button("Play", "#mainMenuScript", "Play", "Play", at=(0, 40), size=(340, 100), font=44),
        button("Shop", "#openShop", "Switch", "Loadouts", at=(0, -80), size=(340, 90), font=36),
        button("Rate", "#mainMenuScript", "RateUsButton", "Rate us", at=(-440, -270), size=(220, 80)),
        button("More", "#mainMenuScript", "MoreAppButton", "More games", at=(-170, -270), size=(240, 80)),
        button("Share", "#social", "OnAndroidTextSharingClick", "Share", at=(110, -270), size=(200, 80)),
        button("Exit", "#mainMenuScript", "Exit", "Exit", at=(440, -270), size=(200, 80)),
    ], active=True, colour=[0.05, 0.08, 0.12, 0.55], catches=False)  # taps between the buttons reach the trophy
    mode_panel = panel("ModeSelectionPanel", "modePanel", [
        text("Title", "Choose a mode", anchor=(0.5, 1), at=(0, -90), font=56),
        button("Challenge", "#modeScript", "Mode", "Challenge", arg=1, at=(-220, 0), size=(360, 140), font=40),
        button("Survival", "#modeScript", "Mode", "Survival", arg=2, at=(220, 0), size=(360, 140), font=40),
        button("Back", "#modeBack", "Switch", "Back", at=(-480, -290), size=(200, 80)),
    ])
    loading = panel("Loading", "loading", [
        text("Title", "Loading...", at=(0, 60), font=44),
        obj("Slider", id="slider", components=[rect((0.5, 0.5), (700, 36), (0, -20)),
                                               {"type": "Slider", "minValue": 0, "maxValue": 1}])],
        colour=[0.02, 0.03, 0.05, 1])
    exit_dialog = dialog("ExitDialog", "exitDialog", "Quit the game?", [
        button("Yes", "#mainMenuScript", "ExitDialogYesButton", "Yes", at=(-140, -70), size=(200, 80)),
        button("No", "#mainMenuScript", "ExitDialogNoButton", "No", at=(140, -70), size=(200, 80))])
    rate_dialog = dialog("RateUsDialog", "rateDialog", "Enjoying Quorvel? Rate us!", [
        button("RateNow", "#mainMenuScript", "RateUsNow", "Rate now", at=(-150, -70), size=(240, 80)),
        button("Later", "#rateLater", "Switch", "Later", at=(150, -70), size=(200, 80))])
    canvas = obj("Canvas", components=[{"type": "Canvas", "referenceResolution": [1280, 720],
                                        "matchWidthOrHeight": 0}], children=[
        menu_panel, mode_panel, grid("Challenge"), grid("Survival"), shop_panel(), rate_dialog, exit_dialog,
        loading])

    def levels_of(mode):
        return ["#%sLevel%d/Button" % (mode, n) for n in range(1, LEVELS + 1)]
    common_grid = {"click": CLICK, "loading": "#loading", "slide": "#slider/Slider",
                   "mainMenuScript": "#mainMenuScript", "mainMenuPanel": "#mainMenuPanel",
                   "levelSurviavalPanel": "#survivalPanel", "levelSurvivalScript": "#survivalScript"}
    scripts = obj("Scripts", children=[
        obj("MainMenuScript", id="mainMenuScript", components=[{"type": "AudioSource"}, {
            "type": "MainMenu", "exitDialog": "#exitDialog", "Loading": "#loading", "MainMenupanel": "#mainMenuPanel",
            "LevelSelectionPanel": "#modePanel", "mainmenuscript": "#mainMenuScript",
            "LevelSelectionScript": "#modeScript", "RateUsDialog": "#rateDialog", "click": CLICK,
            "slide": "#slider/Slider"}]),
        obj("ModeSelectionScript", id="modeScript", active=False, components=[{"type": "AudioSource"}, {
            "type": "ModeSelection", "MainMenupanel": "#mainMenuPanel", "LevelChallengePanel": "#challengePanel",
            "LevelSurvivalPanel": "#survivalPanel", "mainmenuscript": "#mainMenuScript",
            "LevelChallenegeScript": "#challengeScript", "LevelSurvivalScript": "#survivalScript",
            "ModeSelectionPanel": "#modePanel", "ModeSelectionScript": "#modeScript", "click": CLICK}]),
        obj("LevelChallengeScript", id="challengeScript", active=False, components=[{"type": "AudioSource"}, dict(
            common_grid, type="LevelselectionChallenge", levelButton=levels_of("challenge"),
            backButton="#challengeBack", lockDialog="#challengeLockDialog", levelChallengePanel="#challengePanel",
            levelChallengeScript="#challengeScript", ModeSelectionPanel="#modePanel",
            ModeSelectionScript="#modeScript")]),
        obj("LevelSurvivalScript", id="survivalScript", active=False, components=[{"type": "AudioSource"}, dict(
            common_grid, type="LevelselectionSurvival", levelButton=levels_of("survival"),
            backButton="#survivalBack", lockDialog="#survivalLockDialog")]),
        obj("VehicleSelectionScript", id="shopScript", active=False, components=[{"type": "AudioSource"}, {
            "type": "VehicleSelection", "click": CLICK, "SettingsClick": "clip:click", "price": "#price/Text",
            "totalEarningTxt": "#balance/Text", "cameraOffset": [0, 0.45, -2.6], "lockedImage": "#lockedImage",
            "activeObjectIdx": 0, "rightButton": "#right", "leftButton": "#left",
            "vehicleList": ["#loadout%d" % k for k in range(1, LOADOUTS + 1)],
            **{"Vehicle%dPrice" % (k + 2): p for k, p in enumerate(PRICES)},
            "unlockDialog": "#unlockDialog", "insuficientCash": "#insufficientCash",
            "Car_Specs": ["#stats%d" % k for k in range(1, LOADOUTS + 1)],
            "vehiclepricetext": [0] + PRICES,
            "Car_Names": ["#name%d" % k for k in range(1, LOADOUTS + 1)],
            "vehcicleselectionPanel": "#shopPanel", "loading": "#loading", "vehicleSelectionScript": "#shopScript",
            "buyBtn": "#buy", "slide": "#slider/Slider"}]),
        obj("Social", id="social", components=[{"type": "ShareAndRate"}, {"type": "PSActivate"}]),
        switch("openShop", ["#mainMenuScript", "#mainMenuPanel", "#menuStage"], ["#shopPanel", "#shopScript"]),
        switch("modeBack", ["#modePanel", "#modeScript"], ["#mainMenuScript", "#mainMenuPanel"]),
        switch("rateLater", ["#rateDialog"], []),
    ])
    # The showroom: loadouts in a row, the camera glides along them while the shop is open.
    showroom = obj("Showroom", (0, 0, 8), children=[loadout_model(k) for k in range(1, LOADOUTS + 1)] + [
        obj("Floor", (20, -0.75, 0), scale=[60, 0.1, 12], components=[
            {"type": "MeshDrawer", "mesh": "box", "materials": ["mat:Ground"]}])])
    stage = obj("MenuStage", (0, 0, 8), id="menuStage", children=[
        obj("Board", (0, 1.4, 6), scale=[7, 3.2, 1], components=[
            {"type": "MeshDrawer", "mesh": "quad", "materials": ["mat:Ui"]},
            {"type": "TextureManager", "textures": ["tex:Ring%d" % k for k in range(1, 9)]}]),
        obj("Trophy", (3.2, 2.2, 2), id="achievements", scale=[0.5, 0.5, 0.5], components=[
            {"type": "MeshDrawer", "mesh": "sphere", "materials": ["mat:Casing"]},
            {"type": "FlatBox", "size": [1.2, 1.2]}, {"type": "ShowAchievemnt"}])])
    camera = obj("Main Camera", (0, 0.6, 5.2), id="camera", tag="MainCamera", components=[
        {"type": "Camera", "fieldOfView": 60}, {"type": "AudioListener"}])
    ads = obj("CallingAds", components=[{"type": "CallingAds"}])
    # The same afternoon sun as the levels, so the showroom and the board are lit.
    sun = obj("Sun", (0, 20, 0), rotation=[50, 30, 0], components=[
        {"type": "Light", "lightType": "directional", "colour": [1, 0.96, 0.88, 1], "intensity": 1.1,
         "shadows": True}])
    return {
        "settings": {"ambientIntensity": 1, "reflectionIntensity": 1,
                     "fog": {"on": False, "start": 40, "end": 180, "colour": [0.7, 0.8, 0.9, 1]}},
        "objects": [ads, camera, sun, showroom, stage, canvas, scripts],
    }


def make_splash():
    # The title card is drawn only: nothing on it catches a pointer, so a tap
    # reaches the banner closer beneath.
    def card(name, components, children=()):
        return obj(name, components=components, children=list(children))
    title = text("Title", "QUORVEL", size=(1000, 170), at=(0, 70), font=120, colour=BUTTON)
    subtitle = text("Subtitle", "Sharpshooter fruit challenge", size=(800, 60), at=(0, -80), font=34)
    canvas = obj("Canvas", components=[{"type": "Canvas", "referenceResolution": [1280, 720],
                                        "matchWidthOrHeight": 0}], children=[
        card("Background", [stretch(), {"type": "Image", "colour": SPLASH_BACK, "raycastTarget": False}], [
            title,
            card("Bar", [rect((0.5, 0.5), (480, 10), (0, -30)),
                         {"type": "Image", "colour": BUTTON, "raycastTarget": False}]),
            subtitle])])
    services = [
        obj("BannerAds", id="bannerAds", components=[{
            "type": "BannerNetController", "banner_ID": "quorvel-banner-test-1",
            "inter_ID": "quorvel-interstitial-test-1", "Reward_Video_ID": "quorvel-rewarded-test-1",
            "bannerIOS_ID": "quorvel-banner-test-2", "interIOS_ID": "quorvel-interstitial-test-2"}]),
        obj("InterstitialListeners", id="interstitialListeners", components=[{"type": "InterstitialListeners"}]),
        obj("VideoAds", id="videoAds", components=[{"type": "Video", "VideoNetGameId": "quorvel-video-test-1",
                                                     "TestMode": True}]),
        obj("InterstitialCache", id="interstitialCache", components=[{"type": "chacheCalls"}]),
        # Over the top-right corner, where the menu's banner shows; it survives into the menu, whose
        # camera stands elsewhere, so there it lies off screen and takes no tap meant for a button.
        obj("BannerCloser", (9.2, 4.7, 10), id="bannerCloser", components=[
            {"type": "FlatBox", "size": [2, 2]}, {"type": "BannerCloser"}]),
    ]
    return {
        "settings": {"ambientIntensity": 1, "reflectionIntensity": 1,
                     "fog": {"on": False, "start": 40, "end": 180, "colour": [0.7, 0.8, 0.9, 1]}},
        "objects": [obj("Splash", id="splash", components=[{"type": "Splash"}]),
                    obj("Main Camera", id="mainCamera", tag="MainCamera", components=[
                        {"type": "Camera", "fieldOfView": 60}])] + services + [canvas],
    }


def main():
    os.makedirs(os.path.join(ROOT, "textures"), exist_ok=True)
    for k, rgb in enumerate(RING, 1):
        png(os.path.join(ROOT, "textures", "Ring%d.png" % k), rgb)
    for name, scene in (("Splash", make_splash()), ("MainMenu", make_scene())):
        with open(os.path.join(ROOT, "scenes", name + ".json"), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
