#!/usr/bin/env python3
"""Runs scripts/check_format on small trees with the repository's own .clang-format."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(REPO, "scripts", "check_format")

IN_STYLE = (
    '#include "engine/core/a.h"\n'
    "\n"
    "#include <string>\n"
    "\n"
    "int Twice(int x) { return 2 * x; }\n"
    "\n"
    "const char* Name(int kind) {\n"
    "  switch (kind) {\n"
    '    case 0: return "zero";\n'
    '    default: return "other";\n'
    "  }\n"
    "}\n")
# Three lines out of the style: a brace on its own line, a pointer on the name, and an
# indent of four.
OUT_OF_STYLE = (
    "int Twice(int x)\n"
    "{\n"
    "    return 2 * x;\n"
    "}\n"
    "const char *Name();\n")


@unittest.skipUnless(shutil.which("clang-format-14"), "clang-format-14 is not installed")
class CheckFormat(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        shutil.copy(os.path.join(REPO, ".clang-format"), self.root)

    def write(self, path, data):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data.encode("utf-8") if isinstance(data, str) else data)

    def run_check(self, *args):
        result = subprocess.run([sys.executable, SCRIPT, "--root", self.root, *args],
                                capture_output=True, text=True, timeout=120, cwd=self.root)
        return result.returncode, result.stdout, result.stderr

    def test_a_tree_in_the_house_style_passes(self):
        self.write("engine/core/a.cpp", IN_STYLE)
        self.write("scripts/tool", "#!/bin/sh\nexit 0\n")
        self.write("tests/golden/x.tga", b"\0\x01 \t\r\n ")
        code, out, err = self.run_check()
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out, "check_format: 4 files, 1 C/C++ sources, all in the house style\n")

    def test_sources_out_of_style_are_named_with_their_lines_and_fixed(self):
        self.write("engine/core/a.cpp", IN_STYLE)
        self.write("engine/core/b.cpp", OUT_OF_STYLE)
        code, out, err = self.run_check("--diff")
        self.assertEqual(code, 1)
        self.assertIn("engine/core/b.cpp: 5 line(s) not in the house style", err)
        self.assertNotIn("a.cpp", err)
        self.assertIn("+int Twice(int x) { return 2 * x; }\n", err)
        self.assertIn("+const char* Name();\n", err)

        code, out, err = self.run_check("--fix")
        self.assertEqual(code, 0, err)
        with open(os.path.join(self.root, "engine/core/b.cpp"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "int Twice(int x) { return 2 * x; }\nconst char* Name();\n")
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "engine/core"))), ["a.cpp", "b.cpp"])
        self.assertEqual(self.run_check()[0], 0)

    def test_whitespace_rules_of_every_text_file(self):
        cases = [
            ("trailing blank", "CMakeLists.txt", "project(x) \n", "CMakeLists.txt:1: trailing whitespace"),
            ("carriage return", "README.md", "one\r\ntwo\n", "README.md:1: carriage return"),
            ("no final newline", "scripts/run", "#!/bin/sh\nexit 0", "scripts/run: no newline at the end"),
            ("tab indent", "scripts/run", "#!/bin/sh\n\texit 0\n", "scripts/run:2: tab in the indentation"),
            ("not utf-8", "content/texts.xml", b"<a>\xff</a>\n", "content/texts.xml: not UTF-8 (byte 3)"),
            ("tab in a source", "engine/core/c.cpp", "int Twice(int x) {\n\treturn 2 * x;\n}\n",
             "engine/core/c.cpp:2: tab in the indentation"),
        ]
        for why, path, data, expected in cases:
            with self.subTest(why):
                self.write(path, data)
                code, out, err = self.run_check(path)
                self.assertEqual(code, 1)
                self.assertIn(expected, err)
                os.unlink(os.path.join(self.root, path))

    def test_only_the_named_files_are_checked(self):
        self.write("engine/core/a.cpp", IN_STYLE)
        self.write("engine/core/b.cpp", OUT_OF_STYLE)
        self.assertEqual(self.run_check(os.path.join(self.root, "engine/core/a.cpp"))[0], 0)
        self.assertEqual(self.run_check("engine/core/b.cpp")[0], 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
