#!/usr/bin/env python3
"""Writes the program's short sounds into resources/sounds/ (16-bit mono WAV).

beat.wav: a soft 60 ms click-tone at 1000 Hz with a quick decay, one per heart beat.
electrode_off.wav: two 150 ms tones falling from 880 Hz to 660 Hz, the electrode warning.
Run it again only to change the sounds; the files are kept in the repository.
"""
import math
import os
import struct
import wave

RATE = 22050


def tone(freq, ms, volume, decay):
    n = RATE * ms // 1000
    out = []
    for i in range(n):
        t = i / RATE
        envelope = math.exp(-decay * t) * min(1.0, i / (RATE * 0.002)) * min(1.0, (n - i) / (RATE * 0.004))
        out.append(int(volume * 32767 * envelope * math.sin(2 * math.pi * freq * t)))
    return out


def write(name, samples):
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds")
    os.makedirs(folder, exist_ok=True)
    with wave.open(os.path.join(folder, name), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", s) for s in samples))


write("beat.wav", tone(1000, 60, 0.5, 40.0))
write("electrode_off.wav", tone(880, 150, 0.6, 3.0) + [0] * (RATE // 20) + tone(660, 150, 0.6, 3.0))
