#!/usr/bin/env python3
"""Converts the freely licensed models hauler ships into content/models/*.glb.

The sources are OBJ models (with MTL materials and textures) inside Sweet
Home 3D's furniture catalogues (Debian's sweethome3d-furniture, zip files
ending .sh3f). Each model is read straight from its catalogue, sized as the
catalogue says (centimetres there, metres here), set on the ground with its
origin at its centre, cut down to a small number of triangles
(vertex clustering) and written as binary glTF holding only positions,
normals and vertex colours: the textures are baked into the colours, one
colour per triangle, so a model is a few tens of kilobytes and draws in the
static batch like any built-in one.

The body of a vehicle can be marked as paint (vertex alpha 0): the game
colours it with the object's material, so the parked cars differ. Materials
marked as lamps carry the glow surface kind in the `_KIND` attribute.

Usage: convert.py OUTDIR [NAME...]   (every model of the table without names)
"""

import io
import json
import math
import re
import struct
import sys
import zipfile
from collections import defaultdict

from PIL import Image

CATALOGUES = "/usr/share/sweethome3d/furniture"

# Each catalogue's licence and holder (from the package's copyright file);
# no holder: the catalogue's creator field names the model's author.
LICENCES = {
    "BlendSwap-CC-0": ("CC0 1.0", None),
    "BlendSwap-CC-BY": ("CC-BY 3.0", None),
    "KatorLegaz": ("CC-BY 3.0 US", "Andrew Kator & Jennifer Legaz"),
    "Reallusion": ("CC-BY 3.0 US", "Reallusion"),
    "Scopia": ("CC-BY 3.0", "Scopia Visual Interfaces Systems, s.l."),
}

SMOOTH_DEGREES = 50  # faces meeting at a sharper angle keep their edge
GLOW = 7  # the renderer's Surface::Glow (plain, grass, dirt, asphalt, road, pavement, facade, glow)

# name: catalogue, model path in it, triangle budget, paint materials, lamp
# materials, materials left out (a car's inside, unseen behind its dark
# glass), materials given another colour, yaw turn (degrees) so that the
# model faces +Z.
MODELS = {
    "sedan": dict(catalogue="KatorLegaz", model="/katorlegaz/concept-sedan-01v1/concept-sedan-01v1.obj",
                  triangles=450, paint=["Car"], lamps=["Headlights"], drop=["Interior"],
                  recolour={"Chrome": (0.62, 0.63, 0.66), "Mirror": (0.62, 0.63, 0.66)}, yaw=0),
    "hatchback": dict(catalogue="KatorLegaz", model="/katorlegaz/concept-sedan-02/concept-sedan-02.obj",
                      triangles=450, paint=["PAINT_lt_blue"], lamps=["GLASS_headlights"],
                      drop=["CAR_interior_beige"], yaw=0),
    "van": dict(catalogue="Scopia", model="/scopia/van/van.obj", triangles=450, paint=["firstcolor"], lamps=[],
                drop=["interior"], yaw=0),
    # The lamp's glass lit warm white, so that the head reads as a lamp.
    "street_light": dict(catalogue="Scopia", model="/scopia/candelabre/candelabre.obj", triangles=240, paint=[],
                         lamps=["glass"], recolour={"glass": (1.0, 0.95, 0.8)}, yaw=0),
    # The cone in the game's safety orange, which reads from afar.
    "traffic_cone": dict(catalogue="Scopia", model="/scopia/cone/cone.obj", triangles=200, paint=[], lamps=[],
                         recolour={"redplastic": (0.93, 0.42, 0.1)}, yaw=0),
    # A passer-by, and the same figure in a worker's high-visibility vest.
    "person": dict(catalogue="Scopia", model="/scopia/mannequinMale/mannequinMale.obj", triangles=360, paint=[],
                   lamps=[], yaw=0),
    "worker": dict(catalogue="Scopia", model="/scopia/mannequinMale/mannequinMale.obj", triangles=360, paint=[],
                   lamps=[], recolour={"Shirt": (0.95, 0.85, 0.1), "ShirtSleeve": (0.95, 0.85, 0.1),
                                       "ShirtBottom": (0.95, 0.85, 0.1), "Pants": (0.15, 0.16, 0.22),
                                       "PantsShorts": (0.15, 0.16, 0.22)}, yaw=0),
    # The animal that strays onto the road: a horse.
    "horse": dict(catalogue="BlendSwap-CC-0", model="/blendswap-cc-0/horse2/horse2.obj", triangles=320, paint=[],
                  lamps=[], yaw=0),
    "bench": dict(catalogue="KatorLegaz", model="/katorlegaz/painted-bench/painted-bench.obj", triangles=160,
                  paint=[], lamps=[], yaw=0),
    "litter_bin": dict(catalogue="KatorLegaz", model="/katorlegaz/park-trashcan/park-trashcan.obj", triangles=160,
                       paint=[], lamps=[], yaw=0),
}


def catalogue_entries(zf):
    """The catalogue's furniture, by model path."""
    text = zf.read("PluginFurnitureCatalog.properties").decode("latin-1")
    entries = defaultdict(dict)
    for line in text.splitlines():
        m = re.match(r"([A-Za-z]+)#(\d+)=(.*)", line)
        if m:
            entries[int(m[2])][m[1]] = m[3]
    return {e["model"]: e for e in entries.values() if "model" in e}


def read_mtl(text):
    materials, current = {}, None
    for line in text.splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "newmtl":
            current = materials.setdefault(" ".join(parts[1:]), {"kd": (0.8, 0.8, 0.8), "d": 1.0, "map": None})
        elif current is None:
            continue
        elif parts[0] == "Kd":
            current["kd"] = tuple(float(x) for x in parts[1:4])
        elif parts[0] == "d":
            current["d"] = float(parts[1])
        elif parts[0] == "Tr":
            current["d"] = 1 - float(parts[1])
        elif parts[0] == "map_Kd":
            current["map"] = parts[-1]
    return materials


def read_obj(text):
    """Positions, texture coordinates, normals and faces (vertex index
    triples with their material)."""
    v, vt, vn, faces, material = [], [], [], [], None
    for line in text.splitlines():
        parts = line.split()
        if not parts:
            continue
        tag = parts[0]
        if tag == "v":
            v.append(tuple(float(x) for x in parts[1:4]))
        elif tag == "vt":
            vt.append(tuple(float(x) for x in parts[1:3]))
        elif tag == "vn":
            vn.append(tuple(float(x) for x in parts[1:4]))
        elif tag == "usemtl":
            material = " ".join(parts[1:])
        elif tag == "f":
            corners = []
            for c in parts[1:]:
                idx = (c.split("/") + ["", ""])[:3]
                ref = [int(i) if i else 0 for i in idx]
                sizes = (len(v), len(vt), len(vn))
                corners.append(tuple(r - 1 if r > 0 else (s + r if r < 0 else -1) for r, s in zip(ref, sizes)))
            for k in range(1, len(corners) - 1):
                faces.append((corners[0], corners[k], corners[k + 1], material))
    return v, vt, vn, faces


class Texture:
    """A texture shrunk to a few dozen pixels, sampled at a point."""

    def __init__(self, data):
        image = Image.open(io.BytesIO(data)).convert("RGB")
        image.thumbnail((64, 64))
        self.w, self.h = image.size
        self.pixels = image.load()

    def sample(self, u, v):
        x = int((u % 1.0) * self.w) % self.w
        y = int((1 - (v % 1.0)) * self.h) % self.h
        return tuple(c / 255 for c in self.pixels[x, y])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def length(a):
    return math.sqrt(dot(a, a))


def area(a, b, c):
    return length(cross(sub(b, a), sub(c, a))) / 2


def cluster(positions, triangles, cell):
    """Vertex clustering: vertices in one grid cell merge at their mean;
    triangles that collapse go. Triangles that land on the same three cells
    facing the same way become one, coloured by the material that covered
    most of them: a paint panel keeps its paint rather than showing the trim
    and the inside that were folded into it as dark blotches."""
    cells, members = {}, defaultdict(list)
    for i, p in enumerate(positions):
        key = (math.floor(p[0] / cell), math.floor(p[1] / cell), math.floor(p[2] / cell))
        cells[i] = key
        members[key].append(p)
    centre = {k: tuple(sum(c[a] for c in ps) / len(ps) for a in range(3)) for k, ps in members.items()}
    merged, order = {}, []
    for tri, colour, kind, facing in triangles:
        keys = [cells[i] for i in tri]
        if len(set(keys)) < 3:
            continue
        corners = [centre[k] for k in keys]
        n = cross(sub(corners[1], corners[0]), sub(corners[2], corners[0]))
        if length(n) < 1e-12:
            continue
        out = facing if facing is not None else cross(sub(positions[tri[1]], positions[tri[0]]),
                                                      sub(positions[tri[2]], positions[tri[0]]))
        if dot(n, out) < 0:
            keys = [keys[0], keys[2], keys[1]]
        # The same triangle whichever corner it starts from.
        first = keys.index(min(keys))
        ident = tuple(keys[first:] + keys[:first])
        if ident not in merged:
            merged[ident] = defaultdict(float)
            order.append(ident)
        merged[ident][(colour, kind)] += area(*(positions[i] for i in tri))
    kept = []
    for ident in order:
        votes = merged[ident]
        colour, kind = max(votes, key=lambda ck: (votes[ck], ck))
        corners = [centre[k] for k in ident]
        normal = cross(sub(corners[1], corners[0]), sub(corners[2], corners[0]))
        kept.append((corners, colour, kind, normal))
    return kept


def convert(name, recipe):
    path = f"{CATALOGUES}/{recipe['catalogue']}.sh3f"
    zf = zipfile.ZipFile(path)
    entry = catalogue_entries(zf)[recipe["model"]]
    folder = recipe["model"].lstrip("/").rsplit("/", 1)[0]
    obj_text = zf.read(recipe["model"].lstrip("/")).decode("latin-1")
    mtl_name = re.search(r"^mtllib\s+(.+)$", obj_text, re.M)
    materials = read_mtl(zf.read(f"{folder}/{mtl_name[1].strip()}").decode("latin-1")) if mtl_name else {}
    textures = {}
    for m in materials.values():
        if m["map"] and m["map"] not in textures:
            textures[m["map"]] = Texture(zf.read(f"{folder}/{m['map']}"))
    v, vt, vn, faces = read_obj(obj_text)

    # The catalogue's rotation, then its size (cm) over the model's box.
    rot = [float(x) for x in entry.get("modelRotation", "1 0 0 0 1 0 0 0 1").split()]
    def turn(p):
        return (rot[0] * p[0] + rot[1] * p[1] + rot[2] * p[2], rot[3] * p[0] + rot[4] * p[1] + rot[5] * p[2],
                rot[6] * p[0] + rot[7] * p[1] + rot[8] * p[2])
    v = [turn(p) for p in v]
    vn = [turn(n) for n in vn]
    yaw = math.radians(recipe["yaw"])
    cy, sy = math.cos(yaw), math.sin(yaw)
    v = [(cy * p[0] + sy * p[2], p[1], -sy * p[0] + cy * p[2]) for p in v]
    vn = [(cy * n[0] + sy * n[2], n[1], -sy * n[0] + cy * n[2]) for n in vn]
    lo = [min(p[a] for p in v) for a in range(3)]
    hi = [max(p[a] for p in v) for a in range(3)]
    width, height, depth = (float(entry[k]) / 100 for k in ("width", "height", "depth"))
    if recipe["yaw"] % 180:
        width, depth = depth, width
    scale = [s / max(h - l, 1e-9) for s, h, l in zip((width, height, depth), hi, lo)]
    v = [((p[0] - (lo[0] + hi[0]) / 2) * scale[0], (p[1] - lo[1]) * scale[1], (p[2] - (lo[2] + hi[2]) / 2) * scale[2])
         for p in v]
    vn = [(n[0] / scale[0], n[1] / scale[1], n[2] / scale[2]) for n in vn]

    # One colour per material: its own, times the mean of its texture over
    # the triangles it covers (a texture sampled per triangle gave a
    # camouflage of blotches once the triangles were cut down); see-through
    # glass becomes dark opaque glass, lamp glass stays its own colour.
    def corners_uv(a, b, c):
        return a[1] >= 0 and b[1] >= 0 and c[1] >= 0
    texture_mean = {}
    for material in sorted({f[3] for f in faces if f[3] in materials and materials[f[3]]["map"]}):
        total, weight = [0.0, 0.0, 0.0], 0.0
        for a, b, c, m in faces:
            if m != material or not corners_uv(a, b, c):
                continue
            u = (vt[a[1]][0] + vt[b[1]][0] + vt[c[1]][0]) / 3
            w = (vt[a[1]][1] + vt[b[1]][1] + vt[c[1]][1]) / 3
            share = area(v[a[0]], v[b[0]], v[c[0]])
            total = [t + share * k for t, k in zip(total, textures[materials[material]["map"]].sample(u, w))]
            weight += share
        if weight > 0:
            texture_mean[material] = [t / weight for t in total]
    triangles = []
    for a, b, c, material in faces:
        if material in recipe.get("drop", []):
            continue
        m = materials.get(material, {"kd": (0.8, 0.8, 0.8), "d": 1.0, "map": None})
        colour = list(recipe.get("recolour", {}).get(material, m["kd"]))
        if material in texture_mean:
            colour = [k * t for k, t in zip(colour, texture_mean[material])]
        if m["d"] < 0.7 and material not in recipe["lamps"]:
            colour = [0.15 + 0.3 * k for k in colour]
            colour[2] += 0.06
        paint = material in recipe["paint"]
        rgba = (255, 255, 255, 0) if paint else tuple(min(255, int(round(k * 255))) for k in colour) + (255,)
        kind = GLOW if material in recipe["lamps"] else 0
        # Which side faces out: the file's normals where it has them.
        facing = None
        if a[2] >= 0 and b[2] >= 0 and c[2] >= 0:
            facing = tuple(vn[a[2]][k] + vn[b[2]][k] + vn[c[2]][k] for k in range(3))
        triangles.append(((a[0], b[0], c[0]), rgba, kind, facing))

    # The coarsest grid that still keeps the model: shrink the cell until the
    # triangle budget is met.
    size = max(width, height, depth)
    if len(triangles) <= recipe["triangles"]:
        kept = [([v[i] for i in tri], colour, kind, facing) for tri, colour, kind, facing in triangles]
    else:
        lo_cell, hi_cell = size / 400, size / 4
        kept = None
        for _ in range(18):
            cell = math.sqrt(lo_cell * hi_cell)
            trial = cluster(v, triangles, cell)
            if len(trial) > recipe["triangles"]:
                lo_cell = cell
            else:
                hi_cell, kept = cell, trial
        if kept is None:
            kept = cluster(v, triangles, hi_cell)

    # Clustering pulls the outermost vertices in: stretch the result back to
    # the catalogue's size, on the ground at its centre.
    used = [p for corners, _, _, _ in kept for p in corners]
    lo = [min(p[a] for p in used) for a in range(3)]
    hi = [max(p[a] for p in used) for a in range(3)]
    stretch = [s / max(h - l, 1e-9) for s, h, l in zip((width, height, depth), hi, lo)]
    def settle(p):
        return ((p[0] - (lo[0] + hi[0]) / 2) * stretch[0], (p[1] - lo[1]) * stretch[1],
                (p[2] - (lo[2] + hi[2]) / 2) * stretch[2])
    kept = [([settle(p) for p in corners], colour, kind, facing) for corners, colour, kind, facing in kept]

    faces_out = []
    for corners, colour, kind, facing in kept:
        n = cross(sub(corners[1], corners[0]), sub(corners[2], corners[0]))
        if length(n) < 1e-12:
            continue
        if facing is not None and dot(n, facing) < 0:
            corners = [corners[0], corners[2], corners[1]]
            n = (-n[0], -n[1], -n[2])
        faces_out.append((corners, colour, kind, n))

    # Smooth normals across the faces of one colour that meet at a corner at
    # less than SMOOTH_DEGREES: a cut-down body then shades as one surface
    # instead of a patchwork of facets.
    def corner_key(p):
        return tuple(round(k, 5) for k in p)
    around = defaultdict(list)
    for corners, colour, _, n in faces_out:
        for p in corners:
            around[(corner_key(p), colour)].append(n)
    threshold = math.cos(math.radians(SMOOTH_DEGREES))
    positions, normals, colours, kinds = [], [], [], []
    for corners, colour, kind, n in faces_out:
        unit = tuple(k / length(n) for k in n)
        for p in corners:
            total = [0.0, 0.0, 0.0]
            for other in around[(corner_key(p), colour)]:
                if dot(unit, other) >= threshold * length(other):
                    total = [t + k for t, k in zip(total, other)]
            positions.append(p)
            normals.append(tuple(k / length(total) for k in total))
            colours.append(colour)
            kinds.append(float(kind))
    licence, holder = LICENCES[recipe["catalogue"]]
    credit = f"\"{entry.get('name')}\" by {holder or entry.get('creator')}, {licence}, " \
             f"sweethome3d-furniture {recipe['catalogue']}.sh3f {recipe['model']}, converted by hauler"
    return write_glb(positions, normals, colours, kinds, credit), len(positions) // 3, credit


def write_glb(positions, normals, colours, kinds, credit):
    count = len(positions)
    blobs = [b"".join(struct.pack("<3f", *p) for p in positions), b"".join(struct.pack("<3f", *n) for n in normals),
             b"".join(struct.pack("<4B", *c) for c in colours)]
    attributes = {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2}
    accessors = [
        {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3",
         "min": [min(p[a] for p in positions) for a in range(3)],
         "max": [max(p[a] for p in positions) for a in range(3)]},
        {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
        {"bufferView": 2, "componentType": 5121, "normalized": True, "count": count, "type": "VEC4"},
    ]
    if any(kinds):
        blobs.append(b"".join(struct.pack("<f", k) for k in kinds))
        attributes["_KIND"] = 3
        accessors.append({"bufferView": 3, "componentType": 5126, "count": count, "type": "SCALAR"})
    views, binary = [], b""
    for blob in blobs:
        views.append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(blob)})
        binary += blob + b"\0" * (-len(blob) % 4)
    doc = {
        "asset": {"version": "2.0", "generator": "hauler tools/models/convert.py", "copyright": credit},
        "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": attributes, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0}}],
        "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(binary)}],
    }
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") + text +
            struct.pack("<I4s", len(binary), b"BIN\0") + binary)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out, names = sys.argv[1], sys.argv[2:] or list(MODELS)
    for name in names:
        data, triangles, credit = convert(name, MODELS[name])
        with open(f"{out}/{name}.glb", "wb") as f:
            f.write(data)
        print(f"{name}.glb: {triangles} triangles, {len(data)} bytes; {credit}")


if __name__ == "__main__":
    main()
