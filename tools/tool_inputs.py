"""The inputs the tests of the tools' writers hand them, made by the tools
themselves in the scratch folder: a model ("model"), the sample drawing,
text document and specification ("zdr", "zdw", "zsp"), a rich text
("text") and a script of the drawing preparation ("script"). An input whose
tool is not given, or fails, is left out."""
import os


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
