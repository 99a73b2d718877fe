#!/usr/bin/env python3
"""Finds names that a unity build may mix up.

    unity_check.py --units FILE [--source DIR]

A library built as a unity build compiles several of its sources in one
translation unit. A name a source keeps to itself (in an anonymous namespace,
declared static, or a namespace-scope constant) is then seen by the sources
after it in the same unit: where one of them means another entity of that
name (its own, or one of a header that a using-directive or an enclosing
namespace brings in), lookup may find the wrong one without any diagnostic,
or overload resolution may pick it. Which sources share a unit changes as
sources come and go, so every such name must be unique within the library.

What a using-directive or using-declaration at namespace scope brings in
stays for the sources after it in the same way. So each one of a source (or
of a header the library includes, for the sources that do not include it) is
checked against the other files of the library and the headers they include:
where a name it brings in is used unqualified in another file, in reach of
it and with no declaration that lookup meets first, while the name is also
declared at namespace scope outside what it brings in, lookup there depends
on which sources share a unit.

FILE is the z5_unity.tsv that CMake writes into the build folder: one line
"<target>\\t<source>" for each source a unity library compiles in its units.
The headers beside a library's sources count as its files too (their
namespace-scope names are what the sources mean). Prints one line per name
declared file-locally in one file and declared again in another file of the
same library, with the files, and one per name that a using-directive or
using-declaration can capture, with where it is, what it brings in and what
else the name means; exits with 1 if there is any.
"""

import argparse
import collections
import functools
import os
import re
import sys

TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|<<=?|>>=?|[-+*/%&|^!=<>]=|&&|\|\||\d[\w.']*|\S")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*$")
QUALIFIERS = ("::", ".", "->", "namespace")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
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
        # Keep the line breaks, so that tokens keep their lines.
        return (" 0 " if m.group("literal") else " ") + "\n" * m.group(0).count("\n")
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


class Scan:
    """What a file declares, brings in and uses.

    names: (name, kind, namespace) for each name declared at namespace scope,
        kind "local", "constant", "extern" or "shared".
    imports: (line, text, namespace, nominated, name) for each using-directive
        (name None) and using-declaration at namespace scope: nominated is the
        namespace as written, name the one name a using-declaration brings in.
    uses: name -> [(line, namespace, called?)] for each name met unqualified
        (but for the name a member or an enumerator declares).
    declared: name -> the lines of its namespace-scope declarations.
    aliases: (name, namespace) -> the name an alias declaration "using name =
        a::b;" gives another name to, as written.
    includes: the files named by its #include "..." lines.
    A namespace is the tuple of the names of the namespaces around, "" for an
    unnamed or inline one (whose names lookup finds in its parent)."""

    def __init__(self):
        self.names, self.imports, self.uses, self.includes = [], [], collections.defaultdict(list), []
        self.aliases, self.declared = {}, collections.defaultdict(set)


def bare(namespace):
    """The namespace as lookup names it (no unnamed or inline ones)."""
    return tuple(n for n in namespace if n)


def initialises(statement):
    """Whether a declaration has an initializer: "=" outside its template
    header, parentheses and brackets, and not of an operator=."""
    while statement[:2] == ["template", "<"]:
        angle, k = 0, 1
        for k in range(1, len(statement)):
            angle += {"<": 1, ">": -1, ">>": -2}.get(statement[k], 0)
            if angle <= 0:
                break
        statement = statement[k + 1:]
    depth = 0
    for k, t in enumerate(statement):
        if t in ("(", "["):
            depth += 1
        elif t in (")", "]"):
            depth -= 1
        elif t == "=" and depth == 0 and statement[k - 1:k] != ["operator"]:
            return True
    return False


@functools.lru_cache(maxsize=None)
def scan(path):
    """The Scan of a file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    text = strip(raw)
    tokens, lines = [], []
    line, last = 1, 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", last, m.start())
        last = m.start()
        tokens.append(m.group(0))
        lines.append(line)
    found = Scan()
    found.includes = INCLUDE.findall(raw)
    # Scopes: ("ns", anonymous?, name, opened with the one before?), ("enum", local?, scoped?), ("class",),
    # ("other",)
    scopes = []
    statement = []
    i = 0

    here = [()]  # the namespace, kept as the namespaces open and close

    def namespace():
        return here[0]

    def moved():
        here[0] = tuple(s[2] for s in scopes if s[0] == "ns")

    def use(k):
        t = tokens[k]
        if not (t[0].isalpha() or t[0] == "_") or t in KEYWORDS or (k and tokens[k - 1] in QUALIFIERS):
            return
        if scopes and k and k + 1 < len(tokens):
            before, after = tokens[k - 1], tokens[k + 1]
            if scopes[-1][0] == "class" and after in ("(", ";", "=", "[", "{", ",", ":") and \
                    (IDENTIFIER.match(before) or before in (">", "*", "&", "&&", "~")):
                return  # a member declared
            if scopes[-1][0] == "enum" and before in ("{", ","):
                return  # an enumerator declared
        found.uses[t].append((lines[k], here[0], k + 1 < len(tokens) and tokens[k + 1] == "("))

    def anonymous():
        return any(s[0] == "ns" and s[1] for s in scopes)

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
            found.names.append((name, kind, namespace()))
            found.declared[name].add(tokens_line)
        text = ""
        for k, t in enumerate(tokens_):
            if k and tokens_[k - 1] != "::" and (t != "::" or tokens_[k - 1] in KEYWORDS):
                text += " "
            text += t
        text += ";"
        if tokens_[:2] == ["using", "namespace"]:
            nominated = tuple(t for t in tokens_[2:] if t != "::")
            found.imports.append((tokens_line, text, namespace(), nominated, None))
        elif tokens_[:1] == ["using"] and tokens_[2:3] == ["="]:
            target = tokens_[3:]
            if target and all(t == "::" or IDENTIFIER.match(t) for t in target) and target[-1] != "::":
                found.aliases[(tokens_[1], bare(namespace()))] = tuple(t for t in target if t != "::")
        elif tokens_[:1] == ["using"] and "=" not in tokens_ and "::" in tokens_:
            # using a::b::X; (or several, comma-separated)
            for part in " ".join(t for t in tokens_[1:] if t != "typename").split(","):
                qualified = [t for t in part.split() if t != "::"]
                if len(qualified) > 1:
                    found.imports.append((tokens_line, text, namespace(), tuple(qualified[:-1]), qualified[-1]))

    while i < len(tokens):
        t = tokens[i]
        if t[0].isalpha() or t[0] == "_":
            use(i)
        if not statement:
            tokens_line = lines[i]
        if scopes and scopes[-1][0] != "ns":  # (namespaces hold bodies, never the other way round)
            # Inside a body: only braces matter (and an unscoped enum's names).
            top = scopes[-1]
            if t == "{":
                scopes.append(("other",))
            elif t == "}":
                scopes.pop()
            elif top[0] == "enum" and not top[2] and re.match(r"[A-Za-z_]\w*$", t) and \
                    (tokens[i - 1] in ("{", ",")):
                found.names.append((t, "local" if top[1] else "shared", namespace()))
                found.declared[t].add(lines[i])
            i += 1
            continue
        if t == ";":
            if statement:
                record(statement, False)
            statement = []
        elif t == "}":
            while scopes and scopes[-1][0] == "ns" and scopes[-1][3]:
                scopes.pop()
            if scopes:
                scopes.pop()
            moved()
            statement = []
        elif t == "{":
            if statement[:1] == ["namespace"] or statement[:2] == ["inline", "namespace"]:
                named = [s for s in statement if s not in ("inline", "namespace", "::")]
                for k, name in enumerate(named or [""]):
                    # "namespace a::b {" opens two; the "}" closes both.
                    scopes.append(("ns", not named, "" if statement[0] == "inline" else name, k > 0))
                moved()
                statement = []
            elif statement == ["extern", "0"]:
                scopes.append(("ns", False, "", False))
                moved()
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
                        scopes.append(("class",))
                    # "struct X {...} name;" declares no more names worth a look.
                    statement = ["<record>"]
                elif initialises(statement) or (statement and "(" not in statement and
                                                statement[-1] not in (")", "const", "noexcept", "override", "final")):
                    # A braced initializer: the statement goes on after it.
                    depth = 1
                    i += 1
                    while i < len(tokens) and depth:
                        depth += {"{": 1, "}": -1}.get(tokens[i], 0)
                        use(i)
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
                        use(i)
                        i += 1
                    statement = []
                    continue
            statement.append(t)
        i += 1
    return found


def qualified(namespace, name):
    return "::".join(namespace + (name,)) if namespace else "::" + name


def within(namespace, outer):
    return namespace[:len(outer)] == outer


@functools.lru_cache(maxsize=None)
def reachable(sources, root):
    """The project's headers that the sources (a tuple) include, directly or
    not."""
    found, pending = {}, list(sources)
    while pending:
        path = pending.pop()
        for name in scan(path).includes:
            for candidate in (os.path.join(os.path.dirname(path), name), os.path.join(root, name)):
                candidate = os.path.normpath(candidate)
                if os.path.isfile(candidate):
                    if candidate not in found:
                        found[candidate] = True
                        pending.append(candidate)
                    break
    return tuple(sorted(found))


def name_clashes(target, files, root):
    """Prints each file-local name of a source declared again in another of
    the files; returns how many."""
    local = collections.defaultdict(set)  # name -> files that keep it to themselves
    declared = collections.defaultdict(set)  # name -> files that declare it at all
    constants = collections.defaultdict(set)  # name -> files with a constant of that name
    external = set()  # names declared extern somewhere
    for path in files:
        for name, kind, _ in scan(path).names:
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
    offences = 0
    for name in sorted(local):
        others = declared[name] - local[name]
        if len(local[name]) > 1 or others:
            offences += 1
            where = sorted(os.path.relpath(p, root) for p in local[name] | others)
            print("%s: %s is file-local in %s" % (target, name, ", ".join(where)))
    return offences


def import_captures(target, sources, files, root):
    """Prints each name that a namespace-scope using-directive or
    using-declaration of a source, or of a header the sources include, can
    capture in another of the files (or of those headers); returns how many.

    In a unity unit what a file brings into a namespace stays there for the
    sources after it. A name it brings in is a capture where another file
    (that does not include it) uses that name unqualified in that namespace
    or one inside it, lookup meets no declaration of the name before it gets
    there, and the name is declared at namespace scope outside what was
    brought in too: lookup may then find the other entity, turn ambiguous,
    or pick another overload, depending on which sources share a unit. A
    file that brings the same in around the use means those names itself."""
    visible = list(dict.fromkeys(sources + list(reachable(tuple(sources), root))))
    members = collections.defaultdict(set)  # namespace -> its names
    nominates = collections.defaultdict(set)  # namespace -> (namespace, nominated) of its using-directives
    homes = collections.defaultdict(set)  # name -> (namespace, file) of its declarations
    aliases = {}
    for path in visible:
        found = scan(path)
        aliases.update(found.aliases)
        for name, _, namespace in found.names:
            members[bare(namespace)].add(name)
            homes[name].add((bare(namespace), path))
        for _, _, namespace, nominated, name in found.imports:
            if name is None:
                nominates[bare(namespace)].add((bare(namespace), nominated))
            else:
                members[bare(namespace)].add(name)
    known = {namespace[:k] for namespace in members for k in range(len(namespace) + 1)}

    def resolve(where, nominated):
        for k in range(len(where), -1, -1):
            if where[:k] + nominated in known:
                return where[:k] + nominated
        return nominated

    def entity(name, namespace):
        """What a name declared in a namespace is: an alias is what it names."""
        for _ in range(8):
            target = aliases.get((name, namespace))
            if not target:
                break
            for k in range(len(namespace), -1, -1):
                if target[-1] in members.get(namespace[:k] + target[:-1], ()):
                    name, namespace = target[-1], namespace[:k] + target[:-1]
                    break
            else:
                return target
        return namespace + (name,)

    def closure(namespace):
        """The namespaces a directive for namespace brings in."""
        spaces, pending = set(), [namespace]
        while pending:
            space = pending.pop()
            if space not in spaces:
                spaces.add(space)
                pending.extend(resolve(w, n) for w, n in nominates.get(space, ()))
        return spaces

    def captures(where, brought, name):
        """(file, name, line, what it meant) for each name that bringing
        brought (or just its name) into where can capture in the files."""
        spaces = closure(brought)
        # Lookup meets the names brought in as members of this namespace: a
        # using-declaration's own, a using-directive's nearest one that
        # encloses it and the namespace it nominates.
        depth = len(where) if name else 0
        while depth < min(len(where), len(brought)) and where[depth] == brought[depth]:
            depth += 1
        meets = where[:depth]
        names = {name} if name else set().union(*(members.get(space, set()) for space in spaces))
        result = []
        for other in dict.fromkeys(files + visible):
            found = scan(other)
            imported = set()  # the namespaces the file brings in itself
            brings = collections.defaultdict(set)  # name -> what its using-declarations bring in
            mine = set()  # where the file brings in the same itself (and means those names)
            for _, _, ns, nom, nm in found.imports:
                if nm is None:
                    imported.add(resolve(bare(ns), nom))
                else:
                    brings[nm].add(resolve(bare(ns), nom) + (nm,))
                if resolve(bare(ns), nom) == brought and nm in (None, name):
                    mine.add(bare(ns))
            for captured in sorted(names & found.uses.keys()):
                # Met where the names brought in are seen, and where lookup
                # finds no declaration of its own before them.
                nearer = {ns for ns, _ in homes.get(captured, ()) if len(ns) > len(meets)}
                uses = [(ln, call) for ln, ns, call in found.uses[captured] if within(bare(ns), where) and
                        not any(within(bare(ns), space) for space in spaces | nearer | mine) and
                        ln not in found.declared[captured]]
                if not uses:
                    continue
                called = any(call for _, call in uses)
                meant = {entity(captured, ns) for ns, _ in homes.get(captured, ()) if ns in spaces}
                # What else the name may mean there: a declaration in a
                # namespace that lookup reaches no sooner, or one the file
                # brings in itself, or for a call any function that
                # argument-dependent lookup may find.
                other_meanings = sorted(
                    [(qualified(ns, captured), os.path.relpath(p, root)) for ns, p in homes.get(captured, ())
                     if ns not in spaces and (within(meets, ns) or ns in imported or called) and
                     entity(captured, ns) not in meant] +
                    [(qualified(e[:-1], e[-1]), None) for e in brings[captured] if entity(e[-1], e[:-1]) not in meant])
                if other_meanings:
                    result.append((other, captured, uses[0][0], other_meanings[0]))
        return result

    offences = 0
    memo = {}
    for origin in visible:
        for line, text, namespace, nominated, name in scan(origin).imports:
            where = bare(namespace)
            brought = resolve(where, nominated)
            key = (where, brought, name)
            if key not in memo:
                memo[key] = captures(where, brought, name)
            for other, captured, at, (meaning, home) in memo[key]:
                # A file that includes a header sees what it brings in anyway.
                if other == origin or origin in reachable((other,), root):
                    continue
                offences += 1
                home_of = sorted((ns, p) for ns, p in homes[captured] if ns in closure(brought))
                print("%s: %s:%d: \"%s\" can capture %s at %s:%d (%s; also %s%s)" % (
                    target, os.path.relpath(origin, root), line, text, captured, os.path.relpath(other, root), at,
                    "%s of %s" % (qualified(home_of[0][0], captured), os.path.relpath(home_of[0][1], root))
                    if home_of else qualified(brought, captured), meaning, " of " + home if home else ""))
    return offences


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--units", required=True, help="z5_unity.tsv of a build folder")
    parser.add_argument("--source", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.source)

    libraries = collections.OrderedDict()
    with open(args.units, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 2:
                libraries.setdefault(parts[0], []).append(os.path.normpath(parts[1]))

    clashes = captures = 0
    for target, sources in libraries.items():
        sources = list(dict.fromkeys(sources))
        files = list(sources)
        for folder in dict.fromkeys(os.path.dirname(s) for s in sources):
            for name in sorted(os.listdir(folder)):
                if name.endswith(".h"):
                    files.append(os.path.join(folder, name))
        clashes += name_clashes(target, files, root)
        captures += import_captures(target, sources, files, root)
    if clashes:
        print("%d name(s) of a unity library declared in more than one of its files: rename them or keep "
              "them in a namespace of their own" % clashes)
    if captures:
        print("%d name(s) that a using-directive or using-declaration can capture in another file of a unity "
              "library: qualify the names, bring them in within the functions that use them, or rename the other "
              "entity" % captures)
    return 1 if clashes or captures else 0


if __name__ == "__main__":
    sys.exit(main())
