#!/usr/bin/env python3
"""Writes the "Splash" scene (title card, the ad and service set-up objects), the
"MainMenu" scene (menu, mode selection, both level grids, the loadout shop as a
panel, dialogs and the loading panel). The texture ring's eight finishes are made by
tools/art (finishes.py).
Run from the repository root:
    python3 tools/make_menu_scene.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_look as look  # noqa: E402
import ui_look as skin  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
LEVELS = 20
LOADOUTS = 11
PRICES = [300, 500, 800, 1000, 1200, 1500, 1800, 2200, 2600, 3000]  # loadouts 2..11
NAMES = ["Scout", "Ranger", "Falcon", "Hunter", "Warden", "Marksman", "Viper", "Phantom", "Titan", "Nomad", "Legend"]
CLICK = "clip:uiClick"
DARK = [0.08, 0.1, 0.14, 0.92]
BUTTON = skin.colour("accent")
WHITE = [1, 1, 1, 1]
SPLASH_BACK = [0.05, 0.08, 0.12, 1]
T = skin.TOUCH_MIN
# The stage's own materials: the ring's board unlit so its textures show as they are, a gold cup.
MATERIALS = {
    "RingBoard": {"shader": "Unlit", "colour": [1, 1, 1, 1], "mainTexture": "tex:Ring1"},
    "Gold": {"colour": [1.0, 0.76, 0.22, 1], "floats": {"_Glossiness": 0.85}},
    "TrophyBase": {"colour": [0.16, 0.12, 0.1, 1], "floats": {"_Glossiness": 0.3}},
}
# The ring's finishes (tools/art/finishes.py) as materials: each loadout's stand in the shop wears one.
FINISHES = 8
for _k in range(1, FINISHES + 1):
    MATERIALS["Finish%d" % _k] = {"colour": [1, 1, 1, 1], "mainTexture": "tex:Ring%d" % _k, "floats": {"_Glossiness": 0.4}}


TARGET_TYPES = {"#mainMenuScript": "MainMenu", "#modeScript": "ModeSelection",
                "#challengeScript": "LevelselectionChallenge", "#survivalScript": "LevelselectionSurvival",
                "#shopScript": "VehicleSelection", "#social": "ShareAndRate"}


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


def button(name, target, op, label, at=(0, 0), size=(260, T), anchor=(0.5, 0.5), arg=None, font=30,
           lock=False, style="accent", **extra):
    binding = {"target": target, "op": op}
    # Named, so an audio source's own "Play" beside the menu never takes the press.
    binding["component"] = TARGET_TYPES.get(target, "PanelSwitch")
    if arg is not None:
        binding["arg"] = arg
    children = []
    if lock:  # child 0 is the lock icon
        children.append(obj("Lock", components=[rect((1, 1), (34, 34), (-21, -21)),
                                                dict(skin.plate(1, "lock"), border=17)],
                            children=[text("Mark", "L", size=(34, 34), font=20)]))
    children.append(text("Label", label, size=size, font=font, colour=skin.label_colour(style)))
    return obj(name, components=[rect(anchor, size, at), skin.face(style),
                                 dict({"type": "Button", "bindings": [binding]}, **skin.pressed())],
               children=children, **extra)


def panel(name, ident, children, active=False, colour=DARK, lo=(0, 0), hi=(1, 1), catches=True):
    return obj(name, id=ident, active=active, components=[stretch(lo, hi), {"type": "Image", "colour": colour,
                                                                            "raycastTarget": catches}],
               children=children)


def dialog(name, ident, title, buttons, message=None, message_id=None):
    """Title on top, an optional message under it, the choices along the bottom (y = -120)."""
    inner = [text("Title", title, size=(560, 60), at=(0, 120), font=36, colour=BUTTON)]
    if message is not None:
        extra = {"id": message_id} if message_id else {}
        inner.append(text("Message", message, size=(560, 120), at=(0, 20), font=28, **extra))
    return skin.dim(name, ident, inner + buttons, size=(600, 400), obj=obj)


def switch(ident, off, on):
    return obj("Switch_" + ident, id=ident, components=[
        {"type": "AudioSource"},
        {"type": "PanelSwitch", "off": off, "on": on, "click": CLICK}])


def grid(mode):
    key = mode.lower()
    buttons = []
    # Five columns of 110 units fit a portrait screen's 720; four rows leave the bottom row free.
    for n in range(1, LEVELS + 1):
        col, row = (n - 1) % 5, (n - 1) // 5
        buttons.append(button("Level%d" % n, "#%sScript" % key, "LoadLevel", str(n), arg=str(n),
                              at=(-248 + 124 * col, 158 - 112 * row), size=(110, 100), font=36, lock=True,
                              id="%sLevel%d" % (key, n)))
    extra = [button("Back", "#%sScript" % key, "BackButton", "Back", anchor=(0, 0), at=(95, 70), size=(160, T),
                    style="secondary", id=key + "Back")]
    if mode == "Challenge":
        extra.append(button("Unlock", "#challengeScript", "unlocklevelbutton", "Unlock next", anchor=(1, 0),
                            at=(-120, 70), size=(210, T), font=26))
        extra.append(button("Next", "#challengeScript", "nextButtonFunction", "Play", anchor=(1, 0), at=(-320, 70),
                            size=(160, T)))
    lock = dialog("LockDialog", key + "LockDialog", "This level is locked",
                  [button("Ok", "#%sScript" % key, "OkButtonClick", "OK", at=(0, -120), size=(200, T))],
                  message="Win the level before it first.")
    return panel("Level%sPanel" % mode, key + "Panel",
                 [text("Title", mode + " levels", anchor=(0.5, 1), at=(0, -50), font=44)] + buttons + extra + [lock])


def loadout_model(k):
    mat = "mat:Loadout%dFruit" % k
    finish = "mat:Finish%d" % ((k - 1) % FINISHES + 1)
    # The shop's camera takes the root's rotation and looks along it: the model inside is turned
    # a quarter, so the loadout is seen side-on, barrel to the right.
    return obj("Loadout%d" % k, (4.0 * (k - 1), 0, 0), id="loadout%d" % k, active=(k == 1), children=[
        obj("Model", rotation=[0, 90, 0], children=[
            obj("Rifle", (0, 0, -0.15), scale=[1.4] * 3, model="model:Rifle"),
            # The loadout's colour as a band round the stock.
            obj("Band", (0, -0.02, -0.35), scale=[0.12, 0.2, 0.16], components=[
                {"type": "MeshDrawer", "mesh": "box", "materials": [mat]}])]),
        obj("Stand", (0, -0.6, 0), scale=[1.2, 0.1, 1.2], components=[
            {"type": "MeshDrawer", "mesh": "cylinder", "materials": [mat]}]),
        # The loadout's finish on a framed panel behind it, facing the shop's camera.
        obj("Finish", (0, 0.1, 0.8), scale=[2.6, 1.3, 1], components=[
            {"type": "MeshDrawer", "mesh": "quad", "materials": [finish], "castShadows": False}]),
        obj("FinishFrame", (0, 0.1, 0.86), scale=[2.75, 1.45, 0.1], components=[
            {"type": "MeshDrawer", "mesh": "box", "materials": ["mat:Wood"], "castShadows": False}]),
    ])


def caption(name, label, value, ident, anchor, at, size=(210, 100)):
    """A plate with a small label above its value (price, balance)."""
    return obj(name + "Plate", components=[rect(anchor, size, at), skin.plate()], children=[
        text(name + "Label", label, anchor=(0.5, 1), size=(size[0], 34), at=(0, -24), font=22,
             colour=skin.colour("muted")),
        text(name, value, anchor=(0.5, 0), size=(size[0], 50), at=(0, 32), font=34, id=ident)])


def shop_panel():
    names = [text("Name%d" % k, NAMES[k - 1], anchor=(0.5, 1), at=(0, -65), size=(210, 60), font=36,
                  id="name%d" % k, active=(k == 1)) for k in range(1, LOADOUTS + 1)]
    stats = [text("Stats%d" % k, "Damage %d   Zoom %.1fx   Mag %d" % (100 + 10 * k, 2 + 0.3 * k, 5 + k // 2),
                  anchor=(0.5, 0), at=(0, 175), size=(640, 60), font=26, id="stats%d" % k, active=(k == 1))
             for k in range(1, LOADOUTS + 1)]
    plates = [obj("NamePlate", components=[rect((0.5, 1), (230, 90), (0, -65)), skin.plate()]),
              obj("StatsPlate", components=[rect((0.5, 0), (660, 70), (0, 175)), skin.plate()])]
    return panel("VehicleSelectionPanel", "shopPanel", plates + names + stats + [
        caption("Balance", "Balance", " $ 0", "balance", (1, 1), (-120, -65)),
        caption("Price", "Price", "$0", "price", (0, 1), (120, -65)),
        obj("LockedImage", id="lockedImage", active=False, components=[
            rect((0.5, 0.5), (150, 110), (0, 150)), dict(skin.plate(0.92, "lock"), raycastTarget=False)],
            children=[text("Mark", "LOCKED", size=(150, 110), font=26)]),
        button("Left", "#shopScript", "LeftFun", "<", anchor=(0, 0.5), at=(75, 0), size=(T, 130), font=56, id="left",
               active=False),
        button("Right", "#shopScript", "RightFun", ">", anchor=(1, 0.5), at=(-75, 0), size=(T, 130), font=56,
               id="right"),
        button("Next", "#shopScript", "NextBtnFun", "Select", anchor=(1, 0), at=(-105, 70), size=(180, T),
               id="shopNext"),
        button("Back", "#shopScript", "BackButtonFun", "Back", anchor=(0, 0), at=(95, 70), size=(160, T),
               style="secondary", id="shopBack"),
        button("Buy", "#shopScript", "NextBtnFun", "Buy", at=(0, -95), size=(220, T), id="buy", active=False),
        button("Reward", "#shopScript", "GiveReward", "+500 coins", anchor=(0.5, 0), at=(0, 70), size=(220, T),
               font=28, style="calm", id="reward"),
        dialog("UnlockDialog", "unlockDialog", "Buy this loadout?", [
            button("Yes", "#shopScript", "UnlockYesFun", "Yes", at=(-130, -120), size=(200, T)),
            button("No", "#shopScript", "UnlockNoBtn", "No", at=(130, -120), size=(200, T), style="secondary")],
            message=" ", message_id="unlockPrice"),
        dialog("InsufficientCash", "insufficientCash", "Not enough coins", [
            button("Ok", "#shopScript", "CashOKBtnFun", "OK", at=(0, -120), size=(200, T))],
            message="Win levels or take the reward."),
    ], colour=[0, 0, 0, 0])


def drawn(kind, material, **extra):
    return dict({"type": "MeshDrawer", "mesh": kind, "materials": ["mat:" + material]}, **extra)


def trophy():
    """A gold cup on a dark plinth: base, stem, bowl, rim and two handles."""
    parts = [("Plinth", (0, -0.55, 0), [0.9, 0.3, 0.9], "box", "TrophyBase"),
             ("Foot", (0, -0.36, 0), [0.55, 0.08, 0.55], "cylinder", "Gold"),
             ("Stem", (0, -0.12, 0), [0.14, 0.22, 0.14], "cylinder", "Gold"),
             ("Knot", (0, 0.06, 0), [0.24, 0.24, 0.24], "sphere", "Gold"),
             ("Bowl", (0, 0.42, 0), [0.7, 0.62, 0.7], "sphere", "Gold"),
             ("Cup", (0, 0.62, 0), [0.7, 0.22, 0.7], "cylinder", "Gold"),
             ("HandleLeft", (-0.42, 0.45, 0), [0.12, 0.36, 0.12], "capsule", "Gold"),
             ("HandleRight", (0.42, 0.45, 0), [0.12, 0.36, 0.12], "capsule", "Gold")]
    return [obj(name, at, scale=size, components=[drawn(kind, mat)]) for name, at, size, kind, mat in parts]


def menu_stage():
    """Behind the title: the texture ring's board on two posts, the trophy on its plinth to one
    side, a crate of fruit to the other, on the level's grass under the same sky."""
    return obj("MenuStage", (0, 0, 8), id="menuStage", children=[
        obj("Board", (-4.3, 1.6, 5.98), scale=[3.6, 2.4, 1], components=[
            drawn("quad", "RingBoard", castShadows=False),
            {"type": "TextureManager", "textures": ["tex:Ring%d" % k for k in range(1, 9)]}]),
        obj("BoardFrame", (-4.3, 1.6, 6.05), scale=[3.9, 2.7, 0.1], components=[drawn("box", "Wood")]),
        obj("PostLeft", (-5.9, -0.1, 6.1), scale=[0.2, 1.4, 0.2], components=[drawn("box", "Wood")]),
        obj("PostRight", (-2.7, -0.1, 6.1), scale=[0.2, 1.4, 0.2], components=[drawn("box", "Wood")]),
        obj("Trophy", (3.1, 0.9, 2.5), id="achievements", scale=[0.7, 0.7, 0.7], components=[
            {"type": "FlatBox", "size": [1.2, 1.2]}, {"type": "ShowAchievemnt"}], children=trophy()),
        # The trophy is tapped at eye height; its stand carries it down to the grass.
        obj("TrophyStand", (3.1, -0.15, 2.5), scale=[0.45, 1.12, 0.45], components=[drawn("box", "Wood")]),
        obj("Crate", (-2.6, -0.4, 1.5), scale=[0.9, 0.7, 0.7], components=[drawn("box", "Wood")]),
        obj("FruitA", (-2.8, 0.12, 1.5), scale=[0.32] * 3, components=[drawn("sphere", "Apple")]),
        obj("FruitB", (-2.4, 0.12, 1.6), scale=[0.34] * 3, components=[drawn("sphere", "Orange")]),
        obj("FruitC", (-2.6, 0.16, 1.3), scale=[0.3] * 3, components=[drawn("sphere", "Apple")]),
        obj("Grass", (0, -0.76, 10), scale=[80, 0.1, 60], components=[drawn("box", "Ground")]),
        obj("Sky", (0, 0.6, -3.2), scale=[600] * 3, components=[drawn("sphere", "Sky", castShadows=False)]),
    ])


def loading_panel():
    """Switched on by every scene load; its card shows only once a load has taken 0.2 s."""
    card = obj("Card", id="loadingCard", components=[stretch(), {"type": "Image", "colour": [0.02, 0.03, 0.05, 1]}],
               children=[text("Title", "Loading...", at=(0, 60), font=44),
                         obj("Slider", id="slider", components=[rect((0.5, 0.5), (600, 36), (0, -20)),
                                                                {"type": "Slider", "minValue": 0, "maxValue": 1}])])
    return obj("Loading", id="loading", active=False, components=[
        stretch(), {"type": "DelayedReveal", "content": "#loadingCard", "delay": 0.2}], children=[card])


def make_scene():
    # The title sits on a plate so it reads over the stage; four small buttons along the bottom.
    menu_panel = panel("MainMenuPanel", "mainMenuPanel", [
        obj("TitlePlate", components=[rect((0.5, 1), (680, 190), (0, -120)), skin.plate(0.85)]),
        text("Title", "QUORVEL", anchor=(0.5, 1), size=(660, 120), at=(0, -95), font=96, colour=BUTTON),
        text("Subtitle", "Sharpshooter fruit challenge", anchor=(0.5, 1), size=(660, 50), at=(0, -180), font=30),
        button("Play", "#mainMenuScript", "Play", "Play", at=(0, 10), size=(360, 110), font=44),
        button("Shop", "#openShop", "Switch", "Loadouts", at=(0, -115), size=(360, T), font=36),
        button("Rate", "#mainMenuScript", "RateUsButton", "Rate us", anchor=(0.5, 0), at=(-258, 70),
               size=(160, T), font=26, style="secondary"),
        button("More", "#mainMenuScript", "MoreAppButton", "More games", anchor=(0.5, 0), at=(-86, 70),
               size=(160, T), font=22, style="secondary"),
        button("Share", "#social", "OnAndroidTextSharingClick", "Share", anchor=(0.5, 0), at=(86, 70),
               size=(160, T), font=26, style="secondary"),
        button("Exit", "#mainMenuScript", "Exit", "Exit", anchor=(0.5, 0), at=(258, 70), size=(160, T), font=26,
               style="secondary"),
    ], active=True, colour=[0.05, 0.08, 0.12, 0.35], catches=False)  # taps between the buttons reach the trophy
    mode_panel = panel("ModeSelectionPanel", "modePanel", [
        text("Title", "Choose a mode", anchor=(0.5, 1), at=(0, -90), font=56),
        button("Challenge", "#modeScript", "Mode", "Challenge", arg=1, at=(-165, 0), size=(300, 140), font=40),
        button("Survival", "#modeScript", "Mode", "Survival", arg=2, at=(165, 0), size=(300, 140), font=40),
        button("Back", "#modeBack", "Switch", "Back", anchor=(0, 0), at=(95, 70), size=(160, T), style="secondary"),
    ])
    loading = loading_panel()
    exit_dialog = dialog("ExitDialog", "exitDialog", "Quit the game?", [
        button("Yes", "#mainMenuScript", "ExitDialogYesButton", "Yes", at=(-130, -120), size=(200, T)),
        button("No", "#mainMenuScript", "ExitDialogNoButton", "No", at=(130, -120), size=(200, T),
               style="secondary")])
    rate_dialog = dialog("RateUsDialog", "rateDialog", "Enjoying Quorvel?", [
        button("RateNow", "#mainMenuScript", "RateUsNow", "Rate now", at=(-130, -120), size=(220, T)),
        button("Later", "#rateLater", "Switch", "Later", at=(130, -120), size=(200, T), style="secondary")],
        message="Rate us on the store!")
    canvas = obj("Canvas", components=[skin.canvas()], children=[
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
        # The shop's camera stands a little below the loadout, so the rifle shows above the Buy button.
        obj("VehicleSelectionScript", id="shopScript", active=False, components=[{"type": "AudioSource"}, {
            "type": "VehicleSelection", "click": CLICK, "SettingsClick": "clip:click", "price": "#price/Text",
            "totalEarningTxt": "#balance/Text", "cameraOffset": [0, -0.05, -2.4], "lockedImage": "#lockedImage",
            "activeObjectIdx": 0, "rightButton": "#right", "leftButton": "#left",
            "vehicleList": ["#loadout%d" % k for k in range(1, LOADOUTS + 1)],
            **{"Vehicle%dPrice" % (k + 2): p for k, p in enumerate(PRICES)},
            "unlockDialog": "#unlockDialog", "unlockPriceText": "#unlockPrice/Text",
            "insuficientCash": "#insufficientCash",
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
    # Behind the menu's camera, so the stage in front of it is all the menu shows.
    showroom = obj("Showroom", (0, 0, -20), children=[loadout_model(k) for k in range(1, LOADOUTS + 1)] + [
        obj("Floor", (20, -0.75, 0), scale=[60, 0.1, 12], components=[
            {"type": "MeshDrawer", "mesh": "box", "materials": ["mat:Ground"]}])])
    stage = menu_stage()
    # The angle spans the short side: in portrait the stage and the shop's loadout keep the
    # landscape's width in view instead of being cut at the sides.
    camera = obj("Main Camera", (0, 0.6, 5.2), id="camera", tag="MainCamera", components=[
        {"type": "Camera", "fieldOfView": 60, "fitShortSide": True}, {"type": "AudioListener"}])
    ads = obj("CallingAds", components=[{"type": "CallingAds"}])
    # The same afternoon sun as the levels, so the showroom and the board are lit.
    sun = obj("Sun", (0, 20, 0), rotation=[50, 30, 0], components=[
        {"type": "Light", "lightType": "directional", "colour": [1, 0.96, 0.88, 1], "intensity": 1.1,
         "shadows": True}])
    return {
        "settings": look.settings(),
        "objects": [ads, camera, sun, showroom, stage, canvas, scripts],
    }


def make_splash():
    # The title card is drawn only: nothing on it catches a pointer, so a tap
    # reaches the banner closer beneath.
    def card(name, components, children=()):
        return obj(name, components=components, children=list(children))
    title = text("Title", "QUORVEL", size=(700, 170), at=(0, 70), font=120, colour=BUTTON)
    subtitle = text("Subtitle", "Sharpshooter fruit challenge", size=(700, 60), at=(0, -80), font=34)
    canvas = obj("Canvas", components=[skin.canvas()], children=[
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
    for name, material in MATERIALS.items():
        with open(os.path.join(ROOT, "materials", name + ".json"), "w") as f:
            json.dump(material, f, indent=1)
            f.write("\n")
    for name, scene in (("Splash", make_splash()), ("MainMenu", make_scene())):
        with open(os.path.join(ROOT, "scenes", name + ".json"), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
