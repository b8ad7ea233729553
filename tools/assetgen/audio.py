"""Sounds under music/: the looping menu tune and the effects, synthesised with sox, encoded by lame."""

import os
import shutil
import subprocess
import tempfile

RATE = 44100
# -R: sox's repeatable random numbers (pluck and noise are seeded the same each run);
# -D: no dither, so the output samples depend on the score alone.
SOX = ["sox", "-R", "-D"]
FORMAT = ["-r", str(RATE), "-c", "1", "-b", "16"]
MUSIC_KBPS = 64
EFFECT_KBPS = 56

NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8,
              "A": 9, "A#": 10, "B": 11}


def freq(name):
    """Frequency of a note name like "A4" or "C#5" (equal temperament, A4 = 440 Hz)."""
    pitch, octave = name[:-1], int(name[-1])
    semis = NOTE_INDEX[pitch] + 12 * (octave + 1) - 69
    return 440.0 * 2 ** (semis / 12.0)


class Work:
    """A scratch folder for the intermediate WAV files of one run."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def path(self, stem):
        self.count += 1
        return os.path.join(self.folder, "%s_%04d.wav" % (stem, self.count))

    def sox(self, args):
        subprocess.run(SOX + args, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)

    def synth(self, seconds, *voice, effects=()):
        """One synthesised clip: `voice` are the synth effect's arguments after the length."""
        out = self.path("clip")
        self.sox(["-n"] + FORMAT + [out, "synth", "%.6f" % seconds]
                 + [str(s) for s in voice] + list(effects))
        return out

    def silence(self, seconds):
        out = self.path("rest")
        self.sox(["-n"] + FORMAT + [out, "trim", "0", "%.6f" % seconds])
        return out

    def concat(self, parts):
        out = self.path("seq")
        self.sox(parts + [out])
        return out

    def mix(self, parts, effects=()):
        """Mix (path, volume) pairs of equal length into one clip."""
        out = self.path("mix")
        args = ["-m"]
        for p, vol in parts:
            args += ["-v", "%.3f" % vol, p]
        self.sox(args + [out] + list(effects))
        return out

    def effect(self, src, effects):
        out = self.path("fx")
        self.sox([src, out] + list(effects))
        return out


def encode(wav, mp3, kbps):
    os.makedirs(os.path.dirname(mp3), exist_ok=True)
    tmp = mp3 + ".tmp"
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", str(kbps), "--cbr", "-q", "2",
                    "--noreplaygain", wav, tmp], check=True)
    os.replace(tmp, mp3)
    return mp3


# ---------------------------------------------------------------------------------------------
# The menu tune: 8 bars at 150 beats per minute (12.8 s), I-vi-IV-V twice, so it loops
# seamlessly; a plucked lead over a round sine bass and a soft off-beat tick.

EIGHTH = 0.2
# Each bar: eight eighth-note slots of the lead; a name starts a note that lasts until the next
# name or rest ("-" holds the previous note, "." is a rest).
LEAD = [
    "E5 - G5 - C6 - G5 E5",
    "A5 - . E5 C5 - E5 -",
    "F5 - A5 - C6 - A5 F5",
    "G5 - B5 - D6 - B5 G5",
    "E5 - G5 C6 E6 - D6 C6",
    "A5 - E5 - A5 C6 B5 A5",
    "F5 - A5 C6 D6 - B5 G5",
    "C6 - G5 - E5 - D5 -",
]
BASS = ["C3", "A2", "F2", "G2", "C3", "A2", "F2", "G2"]


def parse_bar(bar):
    """[(note or None, eighths)] of one bar of the lead."""
    events = []
    for slot in bar.split():
        if slot == "-":
            note, length = events[-1]
            events[-1] = (note, length + 1)
        elif slot == ".":
            events.append((None, 1))
        else:
            events.append((slot, 1))
    assert sum(n for _, n in events) == 8, bar
    return events


def tune(w):
    lead_parts = []
    for bar in LEAD:
        for note, n in parse_bar(bar):
            d = n * EIGHTH
            if note is None:
                lead_parts.append(w.silence(d))
            else:
                lead_parts.append(w.synth(d, "pluck", "%.3f" % freq(note),
                                          effects=["fade", "0", "%.6f" % d, "0.04"]))
    lead = w.effect(w.concat(lead_parts), ["lowpass", "3500"])  # soften the bright pluck
    bass_parts = []
    for root in BASS:
        for _ in range(2):  # two half notes per bar: root, then the root again, softer
            d = 4 * EIGHTH
            bass_parts.append(w.synth(d, "sine", "%.3f" % freq(root), "sine",
                                      "%.3f" % (2 * freq(root)),
                                      effects=["gain", "-6", "fade", "0.01", "%.6f" % d, "0.3"]))
    bass = w.concat(bass_parts)
    tick = w.synth(0.03, "whitenoise", effects=["highpass", "6000", "fade", "0", "0.03", "0.028"])
    beat = [w.silence(EIGHTH), tick, w.silence(EIGHTH - 0.03)]  # a tick on every off-beat
    ticks = w.concat(beat * (len(LEAD) * 4))
    total = len(LEAD) * 8 * EIGHTH
    return w.mix([(lead, 0.55), (bass, 0.6), (ticks, 0.18)],
                 effects=["reverb", "20", "50", "60", "trim", "0", "%.6f" % total, "norm", "-3"])


# ---------------------------------------------------------------------------------------------
# Effects: all short, mono, normalised a little below full scale.


def button(w):
    return w.synth(0.09, "sine", "520-1150",
                   effects=["fade", "q", "0.003", "0.09", "0.06", "norm", "-4"])


def brick_hit(w):
    return w.synth(0.05, "triangle", "1050-620",
                   effects=["fade", "q", "0.001", "0.05", "0.04", "norm", "-5"])


def item(w):
    a = w.synth(0.06, "sine", "700-900", effects=["fade", "q", "0.002", "0.06", "0.02"])
    b = w.synth(0.1, "sine", "1050-1400", effects=["fade", "q", "0.002", "0.1", "0.08"])
    return w.effect(w.concat([a, b]), ["norm", "-4"])


def laser(w):
    return w.synth(0.32, "square", "2200-180", "sine", "2300-200",
                   effects=["lowpass", "5000", "tremolo", "40", "60",
                            "fade", "q", "0.003", "0.32", "0.18", "norm", "-6"])


def coin(w):
    a = w.synth(0.07, "square", "%.3f" % freq("B5"), effects=["lowpass", "6000", "gain", "-8"])
    b = w.synth(0.3, "square", "%.3f" % freq("E6"),
                effects=["lowpass", "6000", "gain", "-8", "fade", "q", "0", "0.3", "0.26"])
    return w.effect(w.concat([a, b]), ["norm", "-5"])


def kick(w):
    body = w.synth(0.28, "sine", "160-42", effects=["fade", "q", "0.001", "0.28", "0.22"])
    click = w.synth(0.28, "whitenoise",
                    effects=["lowpass", "3000", "fade", "q", "0", "0.28", "0.27", "gain", "-14"])
    return w.mix([(body, 1.0), (click, 1.0)], effects=["norm", "-3"])


def system(w):
    a = w.synth(0.45, "pluck", "%.3f" % freq("A5"), effects=["fade", "q", "0", "0.45", "0.3"])
    b = w.synth(0.45, "pluck", "%.3f" % freq("E6"), effects=["fade", "q", "0", "0.45", "0.3"])
    b = w.effect(b, ["pad", "0.09", "0", "trim", "0", "0.45"])
    return w.mix([(a, 0.6), (b, 0.6)], effects=["reverb", "30", "norm", "-5"])


def wow(w):
    notes = ["C5", "E5", "G5", "C6", "E6", "G6"]
    step = 0.08
    parts = []
    length = step * len(notes) + 0.9
    for i, n in enumerate(notes):
        clip = w.synth(length - i * step, "pluck", "%.3f" % freq(n),
                       effects=["fade", "q", "0", "%.6f" % (length - i * step), "0.5"])
        parts.append((w.effect(clip, ["pad", "%.6f" % (i * step), "0"]), 0.5))
    shimmer = w.synth(length, "sine", "%.3f" % freq("C7"), "sine", "%.3f" % freq("G7"),
                      effects=["tremolo", "12", "80", "gain", "-18",
                               "fade", "q", "0.3", "%.6f" % length, "0.6"])
    parts.append((shimmer, 1.0))
    return w.mix(parts, effects=["reverb", "40", "trim", "0", "%.6f" % length, "norm", "-3"])


SOUNDS = [
    ("music/01intro.mp3", tune, MUSIC_KBPS),
    ("music/02pop3.mp3", button, EFFECT_KBPS),
    ("music/04pop.mp3", brick_hit, EFFECT_KBPS),
    ("music/06pop3.mp3", item, EFFECT_KBPS),
    ("music/07lazer.mp3", laser, EFFECT_KBPS),
    ("music/08coin.mp3", coin, EFFECT_KBPS),
    ("music/11kick.mp3", kick, EFFECT_KBPS),
    ("music/12system.mp3", system, EFFECT_KBPS),
    ("music/13wow.mp3", wow, EFFECT_KBPS),
]


def generate(out_dir):
    for tool in ("sox", "lame"):
        if shutil.which(tool) is None:
            raise RuntimeError("audio: %s is not installed (apt-get install sox lame)" % tool)
    written = []
    with tempfile.TemporaryDirectory(prefix="quobo-audio-") as folder:
        w = Work(folder)
        for name, make, kbps in SOUNDS:
            wav = make(w)
            written.append(encode(wav, os.path.join(out_dir, name), kbps))
    return written
