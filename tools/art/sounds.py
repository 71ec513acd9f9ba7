"""The game's sounds, synthesised: each function returns float samples at 22050 Hz mono and
build() writes assets/audio/<name>.wav as 16-bit PCM. Names the scenes already use keep their
names (rifleShot, shot, gunShot, crack, scream, levelup, failed, ambience, music, click,
uiClick, reload, hit, pickup); music is the levels' loop, musicMenu the menu's."""
import os

import numpy as np

from artlib.synth import (RATE, band, echo, env_adsr, env_exp, fade, formants, mix, noise, normalise, t_axis,
                          tone, wav_bytes)


# --- weapons ---------------------------------------------------------------------------------

def _shot(seconds, seed, thump_hz, crack_decay, report):
    crack = band(noise(0.25, seed), lo=900) * env_exp(0.25, crack_decay, 0.0005)
    t = t_axis(0.35)
    thump = tone(thump_hz * (1 + 1.5 * np.exp(-t / 0.02)), 0.35) * env_exp(0.35, 0.07, 0.001)
    body = band(noise(0.6, seed + 1), hi=1800) * env_exp(0.6, 0.12, 0.001)
    x = mix(seconds, (0, 1.0 * crack), (0, 0.9 * thump), (0, 0.6 * body))
    # The report: the shot coming back off the hills, duller each time, and a rumble under it.
    x = echo(x, report)
    rumble = band(noise(seconds, seed + 2), hi=300) * env_exp(seconds, seconds * 0.3, 0.02)
    return fade(normalise(x + 0.35 * normalise(rumble)), 0.0, 0.1)


def rifle_shot():
    return _shot(1.6, 10, 70, 0.03, [(0.13, 0.55, 1500), (0.31, 0.38, 900), (0.55, 0.24, 600), (0.85, 0.12, 400)])


def shot():
    return _shot(1.0, 20, 80, 0.025, [(0.11, 0.45, 1500), (0.27, 0.25, 800)])


def gun_shot():
    return _shot(0.6, 30, 110, 0.018, [(0.09, 0.22, 2000), (0.2, 0.1, 1000)])


def _metal_click(seed, freq=2400, decay=0.015):
    t = 0.12
    partials = sum(tone(freq * r, t) * g for r, g in ((1, 1), (1.63, 0.6), (2.71, 0.4), (3.9, 0.25)))
    tick = band(noise(t, seed), lo=2000) * env_exp(t, 0.003, 0.0003)
    return (0.5 * partials * env_exp(t, decay, 0.0005) + tick)


def reload():
    """Bolt up, back, a round in, forward, down."""
    return normalise(mix(1.2, (0.0, _metal_click(41, 1800)), (0.18, 0.7 * band(noise(0.2, 42), 500, 3000) * env_exp(0.2, 0.05)),
                         (0.45, _metal_click(43, 3000, 0.01)), (0.75, 0.6 * band(noise(0.15, 44), 500, 3000) * env_exp(0.15, 0.04)),
                         (0.9, _metal_click(45, 2100)), (1.02, 0.8 * _metal_click(46, 1500, 0.02))))


def click():
    return normalise(_metal_click(50, 2600, 0.008)[: int(0.06 * RATE)])


def ui_click():
    t = t_axis(0.05)
    return normalise(tone(1500 * (1 - 0.3 * t / 0.05), 0.05) * env_exp(0.05, 0.012, 0.001) + 0.3 * band(noise(0.05, 51), lo=3000) * env_exp(0.05, 0.003))


# --- impacts -----------------------------------------------------------------------------------

def splat():
    """A fruit bursting: a wet slap, then drips of juice."""
    t = t_axis(0.5)
    slap = band(noise(0.5, 60), 200, 2500) * env_exp(0.5, 0.05, 0.001)
    squelch = tone(320 * np.exp(-t * 5), 0.5, "saw") * env_exp(0.5, 0.08)
    squelch = band(squelch, hi=900)
    drops = []
    rng = np.random.default_rng(61)
    for k in range(6):
        f0 = rng.uniform(700, 1400)
        d = tone(f0 * (1 + 0.8 * t_axis(0.06) / 0.06), 0.06) * env_exp(0.06, 0.015)
        drops.append((0.12 + k * rng.uniform(0.03, 0.07), 0.25 * d))
    return fade(normalise(mix(0.7, (0, slap), (0.005, 0.6 * squelch), *drops)))


def wood_break():
    """A plank splitting: a sharp crack, splinters crackling, pieces knocking down."""
    crack = band(noise(0.3, 70), lo=600) * env_exp(0.3, 0.02, 0.0005)
    knock = lambda f, s: band(noise(0.2, s), f * 0.7, f * 1.4) * env_exp(0.2, 0.03) + 0.4 * tone(f, 0.2) * env_exp(0.2, 0.04)  # noqa: E731
    rng = np.random.default_rng(71)
    crackle = [(0.02 + rng.uniform(0, 0.18), 0.3 * band(noise(0.02, 72 + k), lo=1500) * env_exp(0.02, 0.004)) for k in range(14)]
    return fade(normalise(mix(1.0, (0, crack), (0.0, 0.6 * knock(220, 73)), (0.35, 0.5 * knock(330, 74)),
                              (0.52, 0.35 * knock(260, 75)), (0.66, 0.25 * knock(400, 76)), *crackle)))


def crack():
    return wood_break()[: int(0.5 * RATE)] * np.linspace(1, 0, int(0.5 * RATE)) ** 0.5


def hit():
    t = t_axis(0.3)
    return normalise(tone(150 * np.exp(-t * 3), 0.3) * env_exp(0.3, 0.06) + 0.5 * band(noise(0.3, 80), hi=1500) * env_exp(0.3, 0.025))


# --- voices ------------------------------------------------------------------------------------

# Formant centre, width and gain; widths are generous so a high voice, whose harmonics lie far
# apart, still lands on them as its pitch moves.
VOWELS = {"a": [(800, 220, 1.0), (1200, 240, 0.6), (2500, 300, 0.25)],
          "e": [(500, 200, 1.0), (1800, 260, 0.5), (2500, 300, 0.3)],
          "i": [(300, 160, 1.0), (2300, 280, 0.5), (3000, 320, 0.3)],
          "o": [(500, 200, 1.0), (850, 220, 0.6), (2500, 300, 0.15)],
          "u": [(320, 160, 1.0), (750, 200, 0.4), (2400, 300, 0.1)]}


def voice(seconds, pitch, vowel, seed, breath=0.08, vibrato=(5.5, 0.02)):
    """A sung or shouted vowel: a sawtooth at the pitch curve through the vowel's formants."""
    t = t_axis(seconds)
    rate, depth = vibrato
    f = np.asarray(pitch, float) * (1 + depth * np.sin(2 * np.pi * rate * t))
    src = tone(f, seconds, "saw") + breath * noise(seconds, seed)
    return normalise(formants(src, VOWELS[vowel]))


def scream():
    """A frightened scream: high, wavering, falling at the end."""
    t = t_axis(1.0)
    pitch = 700 + 300 * np.minimum(t / 0.15, 1) - 250 * np.maximum(t - 0.6, 0) / 0.4
    v = voice(1.0, pitch, "a", 90, breath=0.25, vibrato=(9, 0.04))
    return fade(normalise(v * env_adsr(1.0, 0.04, 0.2, 0.8, 0.3)), 0.005, 0.1)


def cheer():
    """The person's cheer: "yay!" rising, with hand claps."""
    t = t_axis(0.9)
    pitch = 380 + 260 * np.minimum(t / 0.35, 1) - 60 * np.maximum(t - 0.5, 0)
    v = voice(0.9, pitch, "e", 100, breath=0.15) * 0.6 + voice(0.9, pitch, "i", 101, breath=0.1) * 0.4
    v = v * env_adsr(0.9, 0.05, 0.2, 0.75, 0.35)
    clap = lambda s: band(noise(0.08, s), 800, 4000) * env_exp(0.08, 0.012, 0.0005)  # noqa: E731
    claps = [(0.95 + 0.22 * k, 1.5 * clap(110 + k)) for k in range(4)]
    return fade(normalise(mix(1.9, (0, v), *claps)))


def dog_bark():
    def bark(seed):
        t = t_axis(0.22)
        pitch = 520 * np.exp(-t * 2.5)
        return voice(0.22, pitch, "a", seed, breath=0.4, vibrato=(0, 0)) * env_adsr(0.22, 0.01, 0.06, 0.5, 0.1)
    return fade(normalise(mix(0.8, (0, bark(120)), (0.32, 0.85 * bark(121)))))


def cow_moo():
    t = t_axis(1.6)
    pitch = 110 + 30 * np.sin(np.pi * np.minimum(t / 1.2, 1)) - 20 * np.maximum(t - 1.2, 0)
    m = voice(1.6, pitch, "u", 130, breath=0.1, vibrato=(4, 0.01)) * 0.6 + voice(1.6, pitch, "o", 131) * 0.4
    return fade(normalise(band(m, hi=1500) * env_adsr(1.6, 0.2, 0.3, 0.8, 0.4)))


def sheep_bleat():
    t = t_axis(0.9)
    pitch = 330 + 40 * np.minimum(t / 0.2, 1)
    v = voice(0.9, pitch, "e", 140, breath=0.2, vibrato=(8, 0.06)) * (0.75 + 0.25 * np.sin(2 * np.pi * 8 * t))
    return fade(normalise(v * env_adsr(0.9, 0.04, 0.15, 0.7, 0.3)))


def crow_caw():
    def caw(seed):
        t = t_axis(0.3)
        pitch = 600 - 150 * t / 0.3
        v = voice(0.3, pitch, "a", seed, breath=0.6, vibrato=(30, 0.05))
        return band(v, 400, 3500) * env_adsr(0.3, 0.02, 0.05, 0.7, 0.12)
    return fade(normalise(mix(1.1, (0, caw(150)), (0.4, 0.9 * caw(151)), (0.75, 0.7 * caw(152)))))


def creature_growl():
    t = t_axis(1.6)
    pitch = 75 + 15 * np.sin(2 * np.pi * 0.7 * t)
    rough = 0.6 + 0.4 * band(noise(1.6, 160), hi=30) * 3
    v = voice(1.6, pitch, "o", 161, breath=0.5, vibrato=(12, 0.05)) * rough
    return fade(normalise(band(v, hi=1200) * env_adsr(1.6, 0.15, 0.3, 0.85, 0.4)))


# --- village -----------------------------------------------------------------------------------

def step_grass(seed=170, bright=5000):
    """One footstep on grass: a soft crunch of stalks. Variants differ so steps do not repeat."""
    crunch = band(noise(0.18, seed), 900, bright) * env_exp(0.18, 0.035, 0.008)
    thud = band(noise(0.18, seed + 1), hi=250) * env_exp(0.18, 0.03, 0.004)
    return fade(normalise(0.7 * crunch + thud) * 0.8)


def hoof_step(seed=180, pitch=1.0):
    """A hoof on packed earth: two knocks (the hoof rolls)."""
    knock = lambda f, s: 0.6 * tone(f, 0.12) * env_exp(0.12, 0.025) + band(noise(0.12, s), f * 0.5, f * 3) * env_exp(0.12, 0.01)  # noqa: E731
    return fade(normalise(mix(0.25, (0, knock(280 * pitch, seed)), (0.05, 0.7 * knock(350 * pitch, seed + 1)))))


def splash():
    """Something going into water: a plop, then a spray of bubbles."""
    t = t_axis(0.8)
    plop = tone(500 * np.exp(-t * 6) + 150, 0.8) * env_exp(0.8, 0.06)
    spray = band(noise(0.8, 220), 800, 6000) * env_exp(0.8, 0.18, 0.01)
    rng = np.random.default_rng(221)
    bubbles = []
    for k in range(10):
        f0 = rng.uniform(600, 1600)
        d = rng.uniform(0.03, 0.06)
        bubbles.append((0.05 + rng.uniform(0, 0.5), 0.2 * tone(f0 * (1 + 2 * t_axis(d) / d), d) * env_exp(d, d / 3)))
    return fade(normalise(mix(0.9, (0, 0.7 * plop), (0.0, 0.6 * spray), *bubbles)))


def neigh():
    """A horse's whinny: a high wavering call falling into snorts."""
    t = t_axis(1.3)
    pitch = 900 - 500 * (t / 1.3) ** 0.7
    v = voice(1.3, pitch, "i", 230, breath=0.35, vibrato=(11, 0.08)) * env_adsr(1.3, 0.05, 0.3, 0.7, 0.5)
    snort = band(noise(0.25, 231), 200, 2000) * env_exp(0.25, 0.06, 0.01)
    return fade(normalise(mix(1.7, (0, v), (1.35, 0.6 * snort))))


def door():
    """A door: a creak as it swings, a soft knock at the end."""
    t = t_axis(0.9)
    rate = 35 + 25 * np.sin(np.pi * t / 0.9) + 5 * np.sin(2 * np.pi * 3 * t)
    pulses = tone(rate, 0.9, "saw")
    creak = formants(pulses, [(700, 120, 1.0), (1500, 200, 0.6), (2600, 300, 0.3)]) * env_adsr(0.9, 0.05, 0.1, 0.8, 0.2)
    knock = band(noise(0.15, 190), hi=600) * env_exp(0.15, 0.03)
    return fade(normalise(mix(1.1, (0, normalise(creak) * 0.6), (0.9, knock))))


def chest_open():
    """The latch clicks, the lid creaks up."""
    t = t_axis(0.7)
    rate = 50 + 30 * t / 0.7
    creak = formants(tone(rate, 0.7, "saw"), [(900, 140, 1.0), (1900, 220, 0.5)]) * env_adsr(0.7, 0.05, 0.1, 0.8, 0.2)
    return fade(normalise(mix(0.95, (0, _metal_click(200, 1700)), (0.15, normalise(creak) * 0.7))))


def grind_stone():
    """Steel on a turning stone, a 2 s loop: a hiss rising and falling with each turn, a rumble."""
    t = t_axis(2.0)
    hiss = band(noise(2.0, 210), 2500, 7000) * (0.55 + 0.45 * np.sin(2 * np.pi * t / 1.0) ** 2)
    rumble = band(noise(2.0, 211), hi=200) * 0.5 + 0.2 * tone(45, 2.0) * (1 + 0.3 * np.sin(2 * np.pi * t))
    x = normalise(0.6 * hiss + rumble) * 0.8
    # Cross-fade the end into the start so the loop has no click.
    n = int(0.05 * RATE)
    x[:n] = x[:n] * np.linspace(0, 1, n) + x[-n:] * np.linspace(1, 0, n)
    return x[:-n]


# --- jingles and loops --------------------------------------------------------------------------

def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def pluck(freq, seconds, bright=0.5, seed=0):
    """A plucked string: harmonics that die faster the higher they are."""
    t = t_axis(seconds)
    x = np.zeros_like(t)
    for k in range(1, 9):
        x += (bright ** (k - 1)) / k * np.sin(2 * np.pi * freq * k * t) * np.exp(-t * (2.5 + 1.5 * k))
    return x * np.clip(t / 0.003, 0, 1)


def levelup():
    notes = [72, 76, 79, 84]
    parts = [(0.11 * k, 0.6 * pluck(midi(n), 0.9, 0.6)) for k, n in enumerate(notes)]
    parts.append((0.44, 0.4 * (pluck(midi(79), 1.2, 0.5) + pluck(midi(88), 1.2, 0.5))))
    return fade(normalise(mix(1.6, *parts)))


def failed():
    notes = [67, 66, 65, 62]
    parts = [(0.28 * k, 0.7 * pluck(midi(n), 1.0, 0.4)) for k, n in enumerate(notes)]
    return fade(normalise(mix(1.9, *parts)))


def pickup():
    t = t_axis(0.3)
    return normalise(tone(700 + 1500 * t, 0.3, "triangle") * env_exp(0.3, 0.1, 0.005))


def _kick():
    t = t_axis(0.25)
    return tone(50 + 90 * np.exp(-t * 30), 0.25) * env_exp(0.25, 0.08, 0.001)


def _hat(seed):
    return band(noise(0.06, seed), lo=6000) * env_exp(0.06, 0.012, 0.0005)


def _loop(seconds, events):
    """Mixes (time, samples) into a loop of exactly `seconds`; tails wrap to the start."""
    n = int(round(seconds * RATE))
    out = np.zeros(n)
    for start, x in events:
        i = int(round(start * RATE)) % n
        end = i + len(x)
        if end <= n:
            out[i:end] += x
        else:
            out[i:] += x[:n - i]
            rest = x[n - i:]
            out[:len(rest)] += rest[:n]
    return out


def _song(seconds, bpm, chords, melody, bass_oct, seed, drums=True, pad=True):
    beat = 60.0 / bpm
    bar = 4 * beat
    ev = []
    for b, chord in enumerate(chords):
        t0 = b * bar
        root = chord[0]
        for k in range(4):  # bass on the beats, root and fifth
            n = root + (7 if k % 2 else 0) - 12 * bass_oct
            ev.append((t0 + k * beat, 0.5 * band(tone(midi(n), beat * 0.95, "triangle") * env_exp(beat * 0.95, beat * 0.6, 0.005), hi=800)))
        if pad:
            p = sum(tone(midi(n) * d, bar, "saw") for n in chord for d in (0.997, 1.003))
            ev.append((t0, 0.05 * band(p, hi=1400) * env_adsr(bar, 0.3, 0.5, 0.7, 0.6)))
        for k in range(8):  # arpeggio in eighths
            n = chord[k % len(chord)] + 12 * (k // len(chord) % 2)
            ev.append((t0 + k * beat / 2, 0.16 * pluck(midi(n), beat * 1.5, 0.45)))
        if drums:
            for k in range(4):
                if k in (0, 2):
                    ev.append((t0 + k * beat, 0.55 * _kick()))
                ev.append((t0 + k * beat + beat / 2, 0.12 * _hat(seed + b * 4 + k)))
                if k in (1, 3):
                    ev.append((t0 + k * beat, 0.18 * band(noise(0.15, seed + 100 + b * 4 + k), 800, 5000) * env_exp(0.15, 0.04)))
    for start_beats, n, length_beats in melody:
        ev.append((start_beats * beat, 0.3 * pluck(midi(n), length_beats * beat + 0.4, 0.6)))
    x = _loop(seconds, ev)
    return normalise(echo(x, [(beat * 0.75, 0.25, 2500), (beat * 1.5, 0.12, 1800)], loop=True), 0.8)


def music_menu():
    """The menu: 16 s, 120 bpm, eight bars in C major, calm (no snare)."""
    C, Am, F, G = [60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]
    chords = [C, Am, F, G, C, Am, F, G]
    tune = [(0, 76, 2), (2, 74, 1), (3, 72, 1), (4, 72, 3), (8, 69, 2), (10, 71, 2), (12, 74, 4),
            (16, 76, 2), (18, 79, 2), (20, 77, 2), (22, 76, 2), (24, 74, 3), (28, 72, 4)]
    return _song(16.0, 120, chords, tune, 1, 300, drums=False)


def music_level():
    """The levels: 16 s, 120 bpm, eight bars in A minor with drums, a little tense."""
    Am, F, C, G, E = [57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62], [52, 56, 59]
    chords = [Am, Am, F, G, Am, C, G, E]
    tune = [(0, 69, 1), (1, 72, 1), (2, 76, 2), (4, 74, 1), (5, 72, 1), (6, 71, 2), (8, 69, 2), (10, 72, 2),
            (12, 74, 3), (16, 76, 1), (17, 74, 1), (18, 72, 2), (20, 71, 2), (22, 72, 2), (24, 71, 2), (26, 68, 2), (28, 64, 4)]
    return _song(16.0, 120, chords, tune, 1, 400)


def ambience():
    """8 s loop: wind in the grass and a few birds."""
    s = 8.0
    t = t_axis(s)
    wind = band(noise(s, 500), 150, 1200) * (0.5 + 0.3 * np.sin(2 * np.pi * t / s) + 0.2 * np.sin(2 * np.pi * 3 * t / s))
    rng = np.random.default_rng(501)
    birds = []
    for k in range(6):
        f0 = rng.uniform(2500, 4200)
        d = rng.uniform(0.06, 0.12)
        tt = t_axis(d)
        chirp = tone(f0 * (1 + 0.25 * np.sin(np.pi * tt / d)), d) * np.sin(np.pi * tt / d) ** 2
        start = rng.uniform(0.2, s - 0.5)
        for r in range(int(rng.integers(2, 4))):
            birds.append((start + r * d * 1.4, 0.25 * chirp))
    return normalise(_loop(s, [(0, 0.6 * normalise(wind))] + birds), 0.5)


SOUNDS = {
    "rifleShot": rifle_shot, "shot": shot, "gunShot": gun_shot, "reload": reload, "click": click, "uiClick": ui_click,
    "splat": splat, "woodBreak": wood_break, "crack": crack, "hit": hit, "scream": scream, "cheer": cheer,
    "levelup": levelup, "failed": failed, "pickup": pickup, "ambience": ambience, "music": music_level,
    "musicMenu": music_menu, "stepGrass": step_grass, "stepGrass2": lambda: step_grass(172, 4200),
    "stepGrass3": lambda: step_grass(174, 6000), "hoofStep": hoof_step, "hoofStep2": lambda: hoof_step(182, 0.9), "dogBark": dog_bark, "cowMoo": cow_moo,
    "sheepBleat": sheep_bleat, "crowCaw": crow_caw, "creatureGrowl": creature_growl, "door": door,
    "chestOpen": chest_open, "grindStone": grind_stone, "splash": splash, "neigh": neigh,
}


def build(out):
    written = []
    for name, fn in SOUNDS.items():
        x = fn()
        if not np.all(np.isfinite(x)) or len(x) == 0:
            raise ValueError("sound %s came out empty or non-finite" % name)
        path = os.path.join(out, name + ".wav")
        with open(path, "wb") as f:
            f.write(wav_bytes(x))
        written.append(path)
    return written
