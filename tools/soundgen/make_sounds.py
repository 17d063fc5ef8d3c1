#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loop into content/sounds/*.wav.

Everything is made from noise, sine waves and envelopes, seeded, so a run gives the same bytes
every time. 22050 Hz mono 16-bit keeps the whole set small enough to live in the repository.

    python3 tools/soundgen/make_sounds.py [output-folder]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def write(folder, name, samples):
    path = os.path.join(folder, name + ".wav")
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.89 / peak if peak > 0.89 else 1.0
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def n(seconds):
    return int(seconds * RATE)


def noise(rng, count):
    return [rng.uniform(-1, 1) for _ in range(count)]


def lowpass(samples, amount):
    """One-pole low pass; amount in (0, 1], smaller is darker."""
    out, y = [], 0.0
    for s in samples:
        y += amount * (s - y)
        out.append(y)
    return out


def env_exp(count, decay):
    return [math.exp(-decay * i / RATE) for i in range(count)]


def mix(*tracks):
    length = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(length)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def gain(a, g):
    return [x * g for x in a]


def sine(freq, count, sweep=0.0, phase=0.0):
    out = []
    for i in range(count):
        t = i / RATE
        f = freq + sweep * t
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase))
    return out


def shot(rng, length, brightness, body_freq, decay):
    count = n(length)
    crack = mul(lowpass(noise(rng, count), brightness), env_exp(count, decay))
    thump = mul(sine(body_freq, count, sweep=-body_freq * 1.5), env_exp(count, decay * 0.6))
    return mix(crack, gain(thump, 0.8))


def click(rng, length, freq, decay):
    count = n(length)
    tone = mul(sine(freq, count), env_exp(count, decay))
    tick = mul(noise(rng, count), env_exp(count, decay * 3))
    return mix(gain(tone, 0.6), gain(tick, 0.5))


def metal(rng, freqs, length, decay):
    count = n(length)
    ring = mix(*[gain(sine(f, count), 1.0 / (k + 1)) for k, f in enumerate(freqs)])
    return mix(mul(ring, env_exp(count, decay)), gain(mul(noise(rng, count), env_exp(count, decay * 6)), 0.4))


def footstep(rng, pitch):
    count = n(0.16)
    thud = mul(lowpass(noise(rng, count), 0.08 * pitch), env_exp(count, 30))
    grit = mul(lowpass(noise(rng, count), 0.5), env_exp(count, 60))
    return mix(gain(thud, 1.5), gain(grit, 0.3))


def silence(seconds):
    return [0.0] * n(seconds)


def then(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def steps_loop(rng, interval, count, pitch):
    out = []
    for _ in range(count):
        s = footstep(rng, pitch * rng.uniform(0.9, 1.1))
        out.extend(s + silence(max(0.0, interval - len(s) / RATE)))
    return out


def explosion(rng, length):
    count = n(length)
    rumble = mul(lowpass(noise(rng, count), 0.03), env_exp(count, 3.5))
    blast = mul(lowpass(noise(rng, count), 0.4), env_exp(count, 12))
    boom = mul(sine(55, count, sweep=-30), env_exp(count, 4))
    return mix(gain(rumble, 2.0), blast, gain(boom, 0.8))


def music_loop(seconds):
    """A calm four-chord loop with a bass line; its length is a whole number of bars."""
    count = n(seconds)
    chords = [(220.0, 261.63, 329.63), (196.0, 246.94, 293.66), (174.61, 220.0, 261.63), (196.0, 246.94, 329.63)]
    bar = count // len(chords)
    out = [0.0] * count
    for c, notes in enumerate(chords):
        start = c * bar
        for i in range(bar):
            t = i / RATE
            pad = sum(math.sin(2 * math.pi * f * (start + i) / RATE) for f in notes) / 3
            swell = min(1.0, t * 4) * min(1.0, (bar - i) / (0.05 * RATE))
            beat = (i % (bar // 4)) / RATE
            bass = math.sin(2 * math.pi * notes[0] / 2 * (start + i) / RATE) * math.exp(-beat * 6)
            out[start + i] = 0.35 * pad * swell + 0.4 * bass
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content", "sounds")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20240601)
    sounds = {
        "shot_rifle": shot(rng, 0.35, 0.6, 140, 18),
        "shot_pistol": shot(rng, 0.25, 0.7, 180, 24),
        "shot_shotgun": shot(rng, 0.5, 0.45, 90, 10),
        "shot_sniper": shot(rng, 0.6, 0.55, 110, 8),
        "shot_silenced": gain(shot(rng, 0.18, 0.2, 300, 35), 0.5),
        "shot_launcher": mix(shot(rng, 0.4, 0.3, 80, 9), gain(mul(lowpass(noise(rng, n(0.4)), 0.1), env_exp(n(0.4), 5)), 0.6)),
        "casing_1": metal(rng, [3100, 4700, 6900], 0.25, 22),
        "casing_2": metal(rng, [2900, 4400, 7300], 0.22, 26),
        "casing_3": metal(rng, [3300, 5100, 6600], 0.28, 20),
        "footstep_1": footstep(rng, 1.0),
        "footstep_2": footstep(rng, 0.9),
        "footstep_3": footstep(rng, 1.1),
        "footstep_4": footstep(rng, 0.95),
        "walk_loop": steps_loop(rng, 0.5, 4, 1.0),
        "run_loop": steps_loop(rng, 0.3, 4, 1.15),
        "reload_ammo_left": then(click(rng, 0.12, 900, 40), silence(0.45), click(rng, 0.1, 700, 45), silence(0.35), click(rng, 0.12, 1100, 35)),
        "reload_out_of_ammo": then(click(rng, 0.12, 900, 40), silence(0.45), click(rng, 0.1, 700, 45), silence(0.5), metal(rng, [1500, 2300], 0.2, 25), silence(0.2), click(rng, 0.12, 1200, 30)),
        "reload_shell": then(click(rng, 0.08, 600, 50), silence(0.05), metal(rng, [1800, 2600], 0.12, 35)),
        "aim": gain(mul(lowpass(noise(rng, n(0.18)), 0.15), env_exp(n(0.18), 18)), 0.6),
        "holster": then(gain(mul(lowpass(noise(rng, n(0.3)), 0.2), env_exp(n(0.3), 9)), 0.7), click(rng, 0.08, 800, 45)),
        "take_out": then(click(rng, 0.08, 1000, 45), gain(mul(lowpass(noise(rng, n(0.25)), 0.25), env_exp(n(0.25), 12)), 0.7)),
        "dry_click": click(rng, 0.1, 1400, 60),
        "button_click": click(rng, 0.07, 1800, 70),
        "ui_tick": click(rng, 0.04, 2400, 110),
        "explosion_1": explosion(rng, 1.6),
        "explosion_2": explosion(rng, 1.3),
        "impact_concrete": mul(lowpass(noise(rng, n(0.2)), 0.35), env_exp(n(0.2), 30)),
        "impact_metal": metal(rng, [1200, 1900, 3100], 0.35, 14),
        "target_down": then(metal(rng, [400, 650], 0.3, 12), gain(footstep(rng, 0.7), 0.8)),
        "target_up": metal(rng, [500, 800], 0.3, 14),
        "gas_hiss": gain(mul(lowpass(noise(rng, n(1.0)), 0.7), [min(1.0, i / (0.05 * RATE)) for i in range(n(1.0))]), 0.4),
        "thunder": gain(explosion(rng, 2.0), 0.8),
        "music_loop": music_loop(8.0),
    }
    for name, samples in sounds.items():
        write(folder, name, samples)
    print(f"wrote {len(sounds)} sounds to {os.path.normpath(folder)}")


if __name__ == "__main__":
    main()
