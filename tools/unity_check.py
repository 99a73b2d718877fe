#!/usr/bin/env python3
"""Finds file-local names that a unity build may mix up.

    unity_check.py --units FILE [--source DIR]

A library built as a unity build compiles several of its sources in one
translation unit. A name a source keeps to itself (in an anonymous namespace,
declared static, or a namespace-scope constant) is then seen by the sources
after it in the same unit: where one of them means another entity of that
name (its own, or one of a header that a using-directive or an enclosing
namespace brings in), lookup may find the wrong one without any diagnostic,
or overload resolution may pick it. Which sources share a unit changes as
sources come and go, so every such name must be unique within the library.

FILE is the z5_unity.tsv that CMake writes into the build folder: one line
"<target>\\t<source>" for each source a unity library compiles in its units.
The headers beside a library's sources count as its files too (their
namespace-scope names are what the sources mean). Prints one line per name
declared file-locally in one file and declared again in another file of the
same library, with the files, and exits with 1 if there is any.
"""

import argparse
import collections
import os
import re
import sys

TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|<<=?|>>=?|[-+*/%&|^!=<>]=|&&|\|\||\d[\w.']*|\S")
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "constinit", "consteval", "decltype",
    "double", "enum", "explicit", "extern", "float", "friend", "inline", "int", "long", "mutable",
    "namespace", "noexcept", "operator", "override", "final", "short", "signed", "static", "struct",
    "template", "thread_local", "typedef", "typename", "union", "unsigned", "using", "void", "volatile",
    "return", "sizeof", "new", "delete", "requires", "concept", "static_assert", "nullptr", "true",
    "false", "this", "default",
}


LEXEMES = re.compile(r"""
    (?P<number>\b\d[\w']*)                             # digit separators are no character literals
  | //[^\n]*                                             # comments
  | /\*.*?\*/
  | ^[ \t]*\#(?:\\\n|[^\n])*                          # preprocessor lines, continued or not
  | (?P<literal>(?:u8|[uUL])?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"   # raw strings
               | (?:u8|[uUL])?"(?:\\.|[^"\\\n])*"     # strings
               | (?:u8|[uUL])?'(?:\\.|[^'\\\n])*')    # characters
""", re.S | re.M | re.X)


def strip(text):
    """The code without comments, literals and preprocessor lines."""
    def replace(m):
        if m.group("number"):
            return m.group(0)
        return " 0 " if m.group("literal") else " "
    return LEXEMES.sub(replace, text)


def declared_name(tokens):
    """The names a namespace-scope declaration declares, and whether it is a
    function."""
    while tokens and tokens[0] == "template":
        # template <...>
        depth, k = 0, 1
        while k < len(tokens):
            if tokens[k] == "<":
                depth += 1
            elif tokens[k] == ">":
                depth -= 1
            elif tokens[k] == ">>":
                depth -= 2
            k += 1
            if depth <= 0:
                break
        tokens = tokens[k:]
    if not tokens:
        return [], False
    if tokens[0] == "using":
        if len(tokens) > 2 and tokens[2] == "=":
            return [tokens[1]], False
        return [], False
    if tokens[0] in ("static_assert", "friend", "namespace"):
        return [], False
    if tokens[0] == "typedef":
        names = [t for t in tokens if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS]
        return names[-1:], False
    head = [t for t in tokens if t not in ("static", "inline", "constexpr", "const", "extern", "thread_local",
                                          "constinit", "consteval", "[[", "]]")]
    if head and head[0] in ("class", "struct", "union", "enum"):
        k = 1
        if k < len(head) and head[k] in ("class", "struct"):
            k += 1
        while k < len(head) and head[k] in ("alignas",):
            k += 1
        if k < len(head) and re.match(r"[A-Za-z_]\w*$", head[k]) and head[k] not in KEYWORDS:
            rest = head[k + 1:]
            # "struct X {" or "struct X;" declares X; "struct X name;" declares name.
            if not rest or rest[0] in (":", "final", "{"):
                return [head[k]], False
            tokens = head[k + 1:]
        else:
            return [], False
    # The declarators, up to the first initializer.
    names, is_function = [], False
    depth = angle = 0
    last_ident = None
    pending = None
    skip = False
    prev = None
    for t in tokens:
        if t in ("(", "["):
            if t == "(" and depth == 0 and angle == 0 and not skip:
                if prev == "operator" or not prev or not re.match(r"[A-Za-z_]\w*$", prev):
                    pass
                else:
                    # name( : a function (a qualified one declares no new name)
                    is_function = True
                    if prev == last_ident:
                        pending = last_ident
            depth += 1
        elif t in (")", "]"):
            depth -= 1
        elif t == "<" and depth == 0 and prev and re.match(r"[A-Za-z_]\w*$", prev):
            angle += 1
        elif t == ">" and angle > 0:
            angle -= 1
        elif t == ">>" and angle > 0:
            angle = max(0, angle - 2)
        elif t == "=" and depth == 0 and angle == 0:
            skip = True
        elif t == ":" and depth == 0 and angle == 0 and is_function:
            break  # the initializers of a constructor
        elif t == "," and depth == 0 and angle == 0:
            if last_ident and not is_function and not skip:
                names.append(last_ident)
            elif pending:
                names.append(pending)
            pending, last_ident, skip = None, None, False
        elif re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS and not skip and angle == 0:
            if depth == 0 or (depth == 1 and prev == "*"):
                last_ident = t
                if prev == "::":
                    last_ident = None  # a member defined out of its class: not a new name
        prev = t
    if pending:
        names.append(pending)
    elif last_ident and not is_function:
        names.append(last_ident)
    return [n for n in names if n], is_function


def scan(path):
    """The names a file declares at namespace scope: (name, file-local)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        tokens = TOKEN.findall(strip(f.read()))
    found = []
    # Scopes: ("ns", anonymous?), ("enum", local?, scoped?), ("other",)
    scopes = []
    statement = []
    i = 0

    def anonymous():
        return any(s[0] == "ns" and s[1] for s in scopes)

    def at_namespace_scope():
        return all(s[0] == "ns" for s in scopes)

    def record(tokens_, function):
        names, is_function = declared_name(tokens_)
        is_function = is_function or function
        if anonymous() or "static" in tokens_[:4]:
            kind = "local"
        elif "extern" in tokens_:
            kind = "extern"
        elif not is_function and ("constexpr" in tokens_ or "const" in tokens_[:3]) and "inline" not in tokens_:
            kind = "constant"  # file-local unless declared extern elsewhere
        else:
            kind = "shared"
        for name in names:
            found.append((name, kind))

    while i < len(tokens):
        t = tokens[i]
        if not at_namespace_scope():
            # Inside a body: only braces matter (and an unscoped enum's names).
            top = scopes[-1]
            if t == "{":
                scopes.append(("other",))
            elif t == "}":
                scopes.pop()
            elif top[0] == "enum" and not top[2] and re.match(r"[A-Za-z_]\w*$", t) and \
                    (tokens[i - 1] in ("{", ",")):
                found.append((t, "local" if top[1] else "shared"))
            i += 1
            continue
        if t == ";":
            if statement:
                record(statement, False)
            statement = []
        elif t == "}":
            if scopes:
                scopes.pop()
            statement = []
        elif t == "{":
            if statement[:1] == ["namespace"] or statement[:2] == ["inline", "namespace"]:
                scopes.append(("ns", len([s for s in statement if s not in ("inline", "namespace")]) == 0))
                statement = []
            elif statement == ["extern", "0"]:
                scopes.append(("ns", False))
                statement = []
            else:
                kinds = [s for s in statement if s not in ("static", "inline", "constexpr", "const")]
                is_record = kinds[:1] in (["class"], ["struct"], ["union"], ["enum"]) and "(" not in statement \
                    and "=" not in statement
                if is_record:
                    record(statement, False)
                    if kinds[0] == "enum":
                        scopes.append(("enum", anonymous(), len(kinds) > 1 and kinds[1] in ("class", "struct")))
                    else:
                        scopes.append(("other",))
                    # "struct X {...} name;" declares no more names worth a look.
                    statement = ["<record>"]
                elif "=" in statement or (statement and statement[-1] not in (")", "const", "noexcept", "override",
                                                                              "final") and "(" not in statement):
                    # A braced initializer: the statement goes on after it.
                    depth = 1
                    i += 1
                    while i < len(tokens) and depth:
                        depth += {"{": 1, "}": -1}.get(tokens[i], 0)
                        i += 1
                    statement.append("{}")
                    continue
                else:
                    # A function body.
                    record(statement, True)
                    scopes.append(("other",))
                    statement = []
        else:
            if statement == ["<record>"]:
                statement = []
                if t != ";":
                    # A name declared with the record's type: not followed here.
                    statement = ["<record>", t]
                    i += 1
                    while i < len(tokens) and tokens[i] != ";":
                        i += 1
                    statement = []
                    continue
            statement.append(t)
        i += 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--units", required=True, help="z5_unity.tsv of a build folder")
    parser.add_argument("--source", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()

    libraries = collections.OrderedDict()
    with open(args.units, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 2:
                libraries.setdefault(parts[0], []).append(parts[1])

    offences = 0
    for target, sources in libraries.items():
        files = list(dict.fromkeys(sources))
        for folder in dict.fromkeys(os.path.dirname(s) for s in sources):
            for name in sorted(os.listdir(folder)):
                if name.endswith(".h"):
                    files.append(os.path.join(folder, name))
        local = collections.defaultdict(set)  # name -> files that keep it to themselves
        declared = collections.defaultdict(set)  # name -> files that declare it at all
        constants = collections.defaultdict(set)  # name -> files with a constant of that name
        external = set()  # names declared extern somewhere
        for path in files:
            for name, kind in scan(path):
                declared[name].add(path)
                if kind == "extern":
                    external.add(name)
                elif kind == "constant":
                    constants[name].add(path)
                elif kind == "local" and path.endswith((".cpp", ".c")):
                    local[name].add(path)
        # A constant of a source is its own unless a header declares it extern.
        for name, paths in constants.items():
            sources = {p for p in paths if p.endswith((".cpp", ".c"))}
            if name not in external and sources:
                local[name].update(sources)
        root = os.path.abspath(args.source)
        for name in sorted(local):
            others = declared[name] - local[name]
            if len(local[name]) > 1 or others:
                offences += 1
                where = sorted(os.path.relpath(p, root) for p in local[name] | others)
                print("%s: %s is file-local in %s" % (target, name, ", ".join(where)))
    if offences:
        print("%d name(s) of a unity library declared in more than one of its files: rename them or keep "
              "them in a namespace of their own" % offences)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
