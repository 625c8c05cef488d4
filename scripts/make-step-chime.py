#!/usr/bin/env python3
"""Writes the plan step chime (main/resources/step-chime.wav): two bell-like partials that fade out in 0.6 s,
16-bit mono at 44.1 kHz. Run it again only to change the sound; the WAV is kept in the repository."""
import math
import struct
import sys
import wave

RATE = 44100
SECONDS = 0.6
PARTIALS = [(1318.5, 0.55), (1975.5, 0.25), (2637.0, 0.12)]  # E6, B6, E7


def sample(i: int) -> int:
    t = i / RATE
    attack = min(1.0, t / 0.004)
    value = sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t * (5 + 3 * k)) for k, (f, a) in enumerate(PARTIALS))
    return int(max(-1.0, min(1.0, value * attack)) * 0.7 * 32767)


def main(path: str) -> None:
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", sample(i)) for i in range(int(RATE * SECONDS))))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "main/resources/step-chime.wav")
