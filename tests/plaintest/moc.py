#!/usr/bin/python3
"""Lists a Qt Test file's test functions for the browser's plain runner, in
place of Qt's moc (see plaintest.h): writes the file that the test includes
as NAME.moc, with plaintest_run(), which runs each function of the class's
"private slots:" in order (with its _data table where it has one), and counts
the functions named in a Qt Test BLACKLIST file as blacklisted.

Usage: moc.py TEST.cpp OUT.moc [BLACKLIST]"""
import re
import sys


def main():
    source, out = sys.argv[1], sys.argv[2]
    text = open(source, encoding="utf-8").read()
    test_class = re.search(r"class\s+(\w+)\s*:\s*public\s+QObject", text).group(1)
    slots = text[text.index("private slots:"):]
    names = re.findall(r"^\s*void\s+(\w+)\(\)\s*{", slots, re.M)
    functions = [n for n in names if not n.endswith("_data")]
    blacklisted = []
    if len(sys.argv) > 3:
        blacklisted = re.findall(r"^\[(\w+)\]", open(sys.argv[3]).read(), re.M)
    lines = ["// Written by tests/plaintest/moc.py: the test functions of " + test_class + ".",
             "int plaintest_run() {",
             "    plaintest::Runner& runner = plaintest::Runner::Current();",
             f"    {test_class} test;",
             "    runner.SetBlacklisted({" + ", ".join(f'"{n}"' for n in blacklisted) + "});",
             f'    runner.Start("{test_class}");']
    for name in functions:
        data = f"[&test] {{ test.{name}_data(); }}" if name + "_data" in names else "nullptr"
        lines.append(f'    runner.Function("{name}", {data}, [&test] {{ test.{name}(); }});')
    lines += ["    return runner.Finish();", "}", ""]
    open(out, "w", encoding="utf-8").write("\n".join(lines))


if __name__ == "__main__":
    main()
