#!/usr/bin/env python3
"""Counts the public surface of a C++ class from its header.

Usage: scripts/public_surface.py HEADER CLASS

Walks the class body at its top level with comments and preprocessor lines removed, follows the
access labels (public:, protected:, private:, Q_SIGNALS:, signals:, public Q_SLOTS:) and sorts each
declaration:
  method  a declaration whose name is followed by a parameter list (constructors, destructor,
          overloads and static functions each count once; inline bodies are skipped)
  field   a data member; "double a = 0, b = 1;" counts two
  type    a nested struct/class/enum/using/typedef (not counted as a member)
Signals are counted on their own. Template arguments are removed before a declaration is sorted, so
std::function<void(int)> f; is a field.
"""
import re
import sys


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    return "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("#"))


def class_body(text, name):
    m = re.search(r"\b(class|struct)\s+" + re.escape(name) + r"\b[^;{]*\{", text)
    if not m:
        sys.exit(f"class {name} not found")
    start = m.end()
    depth = 1
    i = start
    while depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[start : i - 1], m.group(1) == "struct"


def drop_template_args(s):
    out, depth = [], 0
    for i, c in enumerate(s):
        if c == "<" and (depth or re.search(r"[\w:]\s*$", "".join(out))):
            depth += 1
            continue
        if c == ">" and depth:
            depth -= 1
            continue
        if not depth:
            out.append(c)
    return "".join(out)


def top_level_commas(s):
    depth, n = 0, 0
    for c in s:
        if c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
        elif c == "," and depth == 0:
            n += 1
    return n


LABEL = re.compile(r"^\s*(public|protected|private)?\s*(Q_SLOTS|slots)?\s*:(?!:)|^\s*(Q_SIGNALS|signals)\s*:")


def survey(body, is_struct):
    access = "public" if is_struct else "private"
    counts = {}
    names = {}
    i, stmt = 0, ""

    def add(kind, text):
        key = (access, kind)
        text = " ".join(text.split())
        n = 1
        if kind == "field":
            n = top_level_commas(re.sub(r"\{[^{}]*\}", "", drop_template_args(text))) + 1
        counts[key] = counts.get(key, 0) + n
        names.setdefault(key, []).append(text)

    def classify(text):
        t = text.strip()
        if not t or t in ("Q_OBJECT", "Q_GADGET"):
            return None
        if re.match(r"(struct|class|enum|union|using|typedef|friend)\b", t):
            return "type"
        head = drop_template_args(t).split("=")[0]
        return "method" if "(" in head else "field"

    while i < len(body):
        c = body[i]
        if not stmt.strip():
            m = LABEL.match(body[i:])
            if m:
                word = m.group(0)
                if "SIGNALS" in word or "signals" in word:
                    access = "signal"
                else:
                    access = m.group(1) or access
                i += m.end()
                stmt = ""
                continue
        if c == "{":
            kind = classify(stmt)
            depth, j = 1, i + 1
            while depth:
                depth += {"{": 1, "}": -1}.get(body[j], 0)
                j += 1
            if kind == "method":
                add("method", stmt)
                stmt = ""
                i = j
                # an inline body may be followed by a stray ';'
                while i < len(body) and body[i] in " \t\n;":
                    i += 1
                continue
            stmt += body[i:j]
            i = j
            continue
        if c == ";":
            kind = classify(stmt)
            if kind:
                add(kind, stmt)
            stmt = ""
            i += 1
            continue
        stmt += c
        i += 1
    return counts, names


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    text = strip_comments(open(sys.argv[1], encoding="utf-8").read())
    body, is_struct = class_body(text, sys.argv[2])
    body = re.sub(r"\bQ_(OBJECT|GADGET)\b", ";", body)
    counts, names = survey(body, is_struct)
    for access in ("public", "signal", "protected", "private"):
        row = [f"{kind} {counts.get((access, kind), 0)}" for kind in ("method", "field", "type")]
        print(f"{access:9}: " + ", ".join(row))
    if "-v" in sys.argv:
        for (access, kind), items in sorted(names.items()):
            for item in items:
                print(f"  {access} {kind}: {item[:110]}")


if __name__ == "__main__":
    main()
