#!/usr/bin/env python3
"""Writes the seed corpora of the script-core fuzz targets (run from this folder)."""

import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode("latin-1"))


def payload(commands):
    """commands: (name, [parameters], disabled)."""
    names, ids, params, flags = [], [], [], []
    for i, (name, parameters, disabled) in enumerate(commands):
        cid = "{%08X-0000-0000-0000-000000000000}" % i
        names.append(name)
        ids.append(cid)
        flags.append("C" if disabled else "")
        params.append(cid)
        params.extend(parameters)
    out = []
    for section in (names, ids, params, flags):
        out.extend(section)
        out.append("$")
    out += ["{PRODUCT}", "Title", "$", "Company", "", "", "", "", "1.0", "$", "$", "0", "$", "{REV}", "$",
            "FALSE", "English", "$", "SINGLEINSTANCE", "TRUE", "$", "1252", "$", "0", "$"]
    return "\r\n".join(out) + "\r\n"


def c(name, *parameters, disabled=False):
    return (name, list(parameters), disabled)


COND = ("TARGETDIR", "0", "$SUPPORTDIR$", "")

write("compile_pass_fuzzer", "empty", payload([]))
write("compile_pass_fuzzer", "blocks", payload([
    c("If", *COND), c("While", *COND), c("Repeat"), c("For Each", "ITEM", ",", "a,b"), c("Break"),
    c("Continue"), c("Convert Path", "ITEM"), c("Next"), c("Until", *COND), c("Wend"),
    c("Else If", "ITEM", "5", "", ""), c("Else"), c("End")]))
write("compile_pass_fuzzer", "labels", payload([
    c("GoTo Label", "done"), c("Label", "start"), c("Label", "Done", disabled=True),
    c("Set Variable", "KEEP$ZEPH$ZEPH$TRUE", "1")]))
write("compile_pass_fuzzer", "wizard", payload([
    c("Wizard Loop"), c("Display Dialog", "Welcome", "BUTTON", "", "$TARGETDIR$"), c("Comment", "x"),
    c("Ignore"), c("End"), c("Convert Case", "BUTTON")]))
write("compile_pass_fuzzer", "commands", payload([
    c("Read Registry", "$VALUE$", "HKLM", "key", "name"), c("Evaluate Expression", "$A$ = $B$ and ($C$ < \"5\")", "R"),
    c("Mathematics", "1", "2", "0", "$SUM$"), c("Mathematics", "7", "", "14", ""),
    c("Parse String", "a,b", ",", "LEFT", ""), c("System Restore", "TRUE", "Install", "RP"),
    c("Web Media Block", "disk1", "http://example/disk1.7zip"), c("Delete Files", "*.tmp", "$TARGETDIR$", "TRUE", ""),
    c("Install Files", "a.txt", "src", "$TARGETDIR$"), c("Write Registry"), c("Run Program As", "", "", "", "", "", "", "", "RC"),
    c("Extract Path", "VALUE")]))
write("compile_pass_fuzzer", "rejected", payload([
    c("If", *COND), c("Wend"), c("End")]))

write("expand_fuzzer", "plain", "no references at all")
write("expand_fuzzer", "references", "a$A$b$B$c $UNDEFINED$ $$ $HALF$$ $SELF$ $C1$ $NEST$ $")
write("expand_fuzzer", "markers", "$NEWLINE$x\r\n#A# #N# $ZEPHNX$ $TAIL$X$ $LOOP$$$ $X$")

write("expression_fuzzer", "comparisons", '"5" < "10" and ("a" = "b" or "x""y" <> "x")')
write("expression_fuzzer", "errors", '"1"="1" xor "2" == 2')
write("expression_fuzzer", "open", '(("1"="1") and')
write("expression_fuzzer", "references", "$A$ >= $B$ or $C$ <= \"-12345678901234567890\"")
write("expression_fuzzer", "condition", "Program Files\n3\nfiles\nTRUE")
write("expression_fuzzer", "version", "1.10.0.0\n6\n1.9.5.1\n")

write("mathematics_fuzzer", "arith", "9223372036854775807\n-1\n0\n1\n2\n3\n4\n5")
write("mathematics_fuzzer", "bits", "-1\n60\n8\n9\n10\n11\n12\n7")
write("mathematics_fuzzer", "random", "1103515245\n12345\n13\n14\n15\n15\n15\n15")
write("mathematics_fuzzer", "divide", "-9223372036854775808\n-1\n3\n4\n0\n2\n1\n15")
