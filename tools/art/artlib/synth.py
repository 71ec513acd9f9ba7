"""Sound synthesis helpers on numpy arrays of float samples at RATE (mono), and the 16-bit
PCM WAV writer. Randomness comes from seeded generators only."""
import io
import wave

import numpy as np

RATE = 22050


def t_axis(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def noise(seconds, seed):
    return np.random.default_rng(seed).uniform(-1, 1, int(round(seconds * RATE)))


def env_exp(seconds, decay, attack=0.002):
    t = t_axis(seconds)
    a = np.clip(t / max(attack, 1e-6), 0, 1)
    return a * np.exp(-t / decay)


def env_adsr(seconds, attack, decay, sustain, release):
    t = t_axis(seconds)
    e = np.interp(t, [0, attack, attack + decay, max(seconds - release, attack + decay + 1e-4), seconds],
                  [0, 1, sustain, sustain, 0])
    return e


def tone(freq, seconds, shape="sine", phase=0.0):
    """freq: a number or an array of per-sample frequencies (Hz)."""
    n = int(round(seconds * RATE))
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    ph = phase + np.cumsum(f) / RATE
    if shape == "sine":
        return np.sin(2 * np.pi * ph)
    if shape == "saw":
        return 2 * (ph % 1.0) - 1
    if shape == "square":
        return np.sign(np.sin(2 * np.pi * ph))
    if shape == "triangle":
        return 2 * np.abs(2 * (ph % 1.0) - 1) - 1
    raise ValueError(shape)


def band(x, lo=None, hi=None, soft=1.3):
    """Band-limits x in the frequency domain with soft edges (lo/hi in Hz, None for open)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    h = np.ones_like(f)
    if lo:
        h *= 1 / (1 + (lo / np.maximum(f, 1e-3)) ** (2 * soft))
    if hi:
        h *= 1 / (1 + (f / hi) ** (2 * soft))
    return np.fft.irfft(spectrum * h, len(x))


def formants(x, peaks):
    """Shapes x with resonances [(centre Hz, width Hz, gain), ...] (vowels, bodies)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    h = np.zeros_like(f)
    for c, w, g in peaks:
        h += g * np.exp(-((f - c) / w) ** 2)
    return np.fft.irfft(spectrum * h, len(x))


def at(total, offset, x):
    """x placed at offset seconds in a silent buffer of total seconds."""
    out = np.zeros(int(round(total * RATE)))
    i = int(round(offset * RATE))
    n = min(len(x), len(out) - i)
    if n > 0:
        out[i:i + n] += x[:n]
    return out


def mix(total, *placed):
    out = np.zeros(int(round(total * RATE)))
    for offset, x in placed:
        out += at(total, offset, x)
    return out


def echo(x, delays, loop=False):
    """Adds delayed copies [(seconds, gain, lowpass Hz), ...]; wraps around when looping."""
    out = x.copy()
    for d, g, hi in delays:
        y = band(x, hi=hi) * g if hi else x * g
        k = int(round(d * RATE))
        if loop:
            out += np.roll(y, k)
        else:
            out[k:] += y[:len(out) - k]
    return out


def normalise(x, peak=0.89):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def fade(x, seconds_in=0.003, seconds_out=0.02):
    n_in, n_out = int(seconds_in * RATE), int(seconds_out * RATE)
    y = x.copy()
    if n_in:
        y[:n_in] *= np.linspace(0, 1, n_in)
    if n_out:
        y[-n_out:] *= np.linspace(1, 0, n_out)
    return y


def wav_bytes(x):
    pcm = np.round(np.clip(x, -1, 1) * 32767).astype("<i2")
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    return buf.getvalue()
