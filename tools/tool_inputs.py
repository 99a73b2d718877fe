"""The inputs the tests of the tools' writers hand them, made by the tools
themselves in the scratch folder: a model ("model"), the sample drawing,
text document and specification ("zdr", "zdw", "zsp"), a rich text
("text") and a script of the drawing preparation ("script"). An input whose
tool is not given, or fails, is left out."""
import os

# What each writer writes, with the target as {}; the inputs it needs. The
# viewer prints the document it is given, which lies beside its PDF ({doc}:
# a copy of the input beside the PDF), to that PDF. Relative names are of
# the folder the writer runs in.
WRITERS = [
    ("layouts", ["{}"], "l.lyt", []),
    ("z5tolmake", ["{}"], "f.tol", []),
    ("stepmake", ["{}", "grid:2,2"], "a.step", []),
    ("richtext", ["sample", "{}"], "q.zdw", []),
    ("richtext", ["programs", "{}"], "p.bin", []),
    ("richtext", ["render", "{text}", "{}"], "r.png", ["text"]),
    ("richtext", ["render", "{text}", "r-beside.png", "--pdf", "{}"], "r.pdf", ["text"]),
    ("flatproject", ["{model}", "1", "0", "{}"], "f.png", ["model"]),
    ("z5sample", ["{}"], "s.zdr", []),
    ("z5sample", ["{}"], "s.zdw", []),
    ("z5sample", ["{}"], "s.zsp", []),
    ("zdwprint", ["{zdw}", "{}"], "p.pdf", ["zdw"]),
    ("zdwprint", ["{zsp}", "{}"], "q.pdf", ["zsp"]),
    ("predraft-host", ["{model}", "--script", "{script}", "-o", "{}"], "m.zdr", ["model"]),
    ("z5view", ["-p", "{doc}"], "d.pdf", ["zdr"]),
    ("z5view", ["-p", "{doc}"], "t.pdf", ["zdw"]),
    ("z5view", ["-p", "{doc}"], "c.pdf", ["zsp"]),
]


def make_inputs(run, tools, scratch):
    """`run(name, *arguments)` runs a tool in the scratch folder."""
    inputs = {}
    if "stepmake" in tools and run("stepmake", "model.step", "box:10,10,10").returncode == 0:
        inputs["model"] = os.path.join(scratch, "model.step")
    for kind in ("zdr", "zdw", "zsp"):
        if "z5sample" in tools and run("z5sample", "doc." + kind).returncode == 0:
            inputs[kind] = os.path.join(scratch, "doc." + kind)
    if "richtext" in tools and run("richtext", "sample", "text.zdw").returncode == 0:
        inputs["text"] = os.path.join(scratch, "text.zdw")
    with open(os.path.join(scratch, "script.txt"), "w") as f:
        f.write("view front\ncreate\n")
    inputs["script"] = os.path.join(scratch, "script.txt")
    return inputs
