#!/usr/bin/env python3
"""Lists the game's own texts, as the translation tables key them, from the
committed scenes and from the texts the game's code writes.

    python3 tools/lang_texts.py            # one key a line
    python3 tools/lang_texts.py --update   # adds missing keys to content/lang/en.json

English (en.json) maps every key to itself; tests check that every text in
the scenes has its key there."""
import glob, json, os, re, sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NUMBER = re.compile(r"\d+(?:[.:,]\d+)*")

# Texts the code writes into labels (HUD, panels, menu).
CODE_TEXTS = [
    "{} km/h", "Hits {}/{}", "Cash {}", "Checkpoint", "Gate open", "Fuel stop", "Hitching area",
    "Trailer hitched", "Tanker hitched", "The cargo fell off", "Time's up", "Too many hits",
    "You hit someone", "Needs ${} more", "Sound: on", "Sound: off", "New best time: {}",
    "Time {}  best {}", "HAND", "BRAKE", "GAS", "Chase", "Cab", "Top-down", "{} %",
    "Buttons", "Wheel", "Tilt", "Default keys restored", "That key cannot be bound",
]


def key_of(line):
    return NUMBER.sub("{}", line)


def scene_texts():
    texts = set()

    def walk(o):
        if isinstance(o, dict):
            fields = o.get("fields", {})
            if o.get("type") in ("TextLabel", "ButtonWidget"):
                for k in ("text", "label"):
                    if isinstance(fields.get(k), str) and fields[k]:
                        texts.add(fields[k])
            for k in ("Instruction", "names", "figures"):
                if isinstance(fields.get(k), list):
                    texts.update(t for t in fields[k] if isinstance(t, str) and t)
            for v in o.values():
                walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)

    for p in glob.glob(os.path.join(ROOT, "content", "scenes", "*.json")):
        with open(p) as f:
            walk(json.load(f))
    return texts


def keys():
    out = set(CODE_TEXTS)
    for t in scene_texts():
        for line in t.split("\n"):
            k = key_of(line)
            # Numbers, prices and arrows alone need no translation.
            if re.search(r"[A-Za-z]", k):
                out.add(k)
    return sorted(out)


if __name__ == "__main__":
    if "--update" in sys.argv:
        path = os.path.join(ROOT, "content", "lang", "en.json")
        table = {}
        if os.path.exists(path):
            with open(path) as f:
                table = json.load(f)
        for k in keys():
            table.setdefault(k, k)
        with open(path, "w") as f:
            json.dump(dict(sorted(table.items())), f, indent=1, ensure_ascii=False)
            f.write("\n")
    else:
        print("\n".join(keys()))
