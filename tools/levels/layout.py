"""Writes generated layout files (levels, templates) in the form content/scenes/README.md states:
one object per line with its components, its children on the lines after it, one space of
indent per level; keys in a fixed order, defaults left out by the generators, whole numbers
without a ".0". A file changes only where its objects do, so a diff shows what moved.
"""

import json
import math
import os

OBJECT_KEYS = ("template", "name", "tag", "active", "position", "rotation", "scale", "overrides",
               "components")


def _number(v):
    # 2.0 -> 2: the same float once read. A -0.0 stays as it is (its sign can reach the physics).
    if isinstance(v, float) and v.is_integer() and math.copysign(1.0, v) > 0:
        return int(v)
    return v


def _clean(v):
    if isinstance(v, bool) or v is None or isinstance(v, str):
        return v
    if isinstance(v, (int, float)):
        return _number(v)
    if isinstance(v, (list, tuple)):
        return [_clean(x) for x in v]
    if isinstance(v, dict):
        return {k: _clean(x) for k, x in v.items()}
    raise TypeError("not layout data: %r" % (v,))


def _flat(v):
    return json.dumps(_clean(v), ensure_ascii=False, separators=(", ", ": "))


def _object_lines(o, depth, out, last_suffix):
    unknown = set(o) - set(OBJECT_KEYS) - {"children"}
    if unknown:
        raise ValueError("object %r: unknown keys %s" % (o.get("name"), sorted(unknown)))
    # An instance's overrides go one to a line, as its children do.
    listed = [k for k in OBJECT_KEYS if k in o and k != "overrides"]
    head = ", ".join("%s: %s" % (json.dumps(k), _flat(o[k])) for k in listed)
    pad = " " * depth
    tails = [(k, o[k]) for k in ("overrides", "children") if o.get(k)]
    if not tails:
        out.append(pad + "{" + head + "}" + last_suffix)
        return
    line = pad + "{" + head
    for n, (key, items) in enumerate(tails):
        out.append(line + (", " if line.strip() != "{" else "") + json.dumps(key) + ": [")
        end = "]}" + last_suffix if n == len(tails) - 1 else "]"
        for i, item in enumerate(items):
            last = i == len(items) - 1
            if key == "children":
                _object_lines(item, depth + 1, out, end if last else ",")
            elif last:
                line = pad + " " + _flat(item) + end
                if n < len(tails) - 1:
                    continue  # the children's key goes on this line
                out.append(line)
            else:
                out.append(pad + " " + _flat(item) + ",")


def dumps(o):
    """One layout object (a template or a level) as text."""
    out = []
    _object_lines(o, 0, out, "")
    return "\n".join(out) + "\n"


def write(path, o):
    """Writes `o` to `path` if its text differs (through a temporary file, never half-written)."""
    text = dumps(o)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def overrides(base, variant, _path=""):
    """The overrides that turn a copy of `base` into `variant`, two trees of the same shape (the
    same names and components in the same order): what differs in tags, activity, transforms and
    component fields. Only the first component of each class can be overridden."""
    out = []
    if [c.get("name") for c in base.get("children", [])] != [c.get("name") for c in variant.get("children", [])]:
        raise ValueError("%s: the children differ" % (_path or "the root"))
    here = {}
    for key in ("tag", "active", "position", "rotation", "scale"):
        if _clean(base.get(key)) != _clean(variant.get(key)):
            if key not in variant:
                raise ValueError("%s: %s cannot be taken back to its default" % (_path or "the root", key))
            here[key] = variant[key]
    if here:
        out.append(dict(({"path": _path} if _path else {}), **here))
    comps_a, comps_b = base.get("components", []), variant.get("components", [])
    if [c["type"] for c in comps_a] != [c["type"] for c in comps_b]:
        raise ValueError("%s: the components differ" % (_path or "the root"))
    seen = set()
    for a, b in zip(comps_a, comps_b):
        fields = {k: v for k, v in b.items() if k != "type" and _clean(a.get(k)) != _clean(v)}
        if set(a) - set(b):
            raise ValueError("%s: %s loses fields" % (_path or "the root", a["type"]))
        if fields:
            if a["type"] in seen:
                raise ValueError("%s: only the first %s can be overridden" % (_path, a["type"]))
            out.append(dict(({"path": _path} if _path else {}), type=a["type"], **fields))
        seen.add(a["type"])
    for ca, cb in zip(base.get("children", []), variant.get("children", [])):
        out += overrides(ca, cb, (_path + "/" if _path else "") + ca["name"])
    return out
