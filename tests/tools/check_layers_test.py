#!/usr/bin/env python3
"""Runs scripts/check_layers on small trees written for each case and checks what it reports."""

import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers")

# Every case starts from this tree, which keeps every rule; a case adds or replaces files.
BASE_TREE = {
    "platform/windows.h": "#pragma once\n#include <SDL.h>\n#include <unistd.h>\n",
    "platform/dsound.cpp": '#include <SDL2/SDL.h>\n#include <sys/mman.h>\n#include "platform/windows.h"\n',
    "platform/testing_sound.h": '#pragma once\n#include "platform/windows.h"\n',
    "platform/testing_sound.cpp": '#include "platform/testing_sound.h"\n',
    "platform/testing/input.h": '#pragma once\n#include "platform/testing/recording.h"\n',
    "platform/testing/recording.h": "#pragma once\n",
    "engine/core/log.h": '#pragma once\n#include <cstdio>\n#include <string>\n#include "platform/windows.h"\n',
    "engine/core/archiver.cpp": '#include <zlib.h>\n#include <signal.h>\n#include <time.h>\n#include "log.h"\n',
    "engine/core/sound/ogg.h": '#pragma once\n#include <vorbis/vorbisfile.h>\n#include "engine/core/log.h"\n',
    "engine/core/crash/dump.cpp": '#include "../log.h"\n#include <csignal>\n',
    "engine/render/jpeg.cpp": '#include <cstdio>\n\n#include <jpeglib.h>\n\n#include "engine/core/log.h"\n',
    "engine/render/d3d7/device.h": '#pragma once\n#include "platform/windows.h"\n#include "engine/render/jpeg.h"\n',
    "engine/render/jpeg.h": "#pragma once\n",
    "engine/gui/window.h": '#pragma once\n#include "engine/render/d3d7/device.h"\n#include "engine/core/log.h"\n',
    "game/framework/menu.h": '#pragma once\n#include "engine/gui/window.h"\n',
    "game/data/profile.h": '#pragma once\n#include "game/framework/menu.h"\n',
    "game/play/time_text.h": '#pragma once\n#include "game/data/profile.h"\n',
    "game/play/flow/game_logic.h": '#pragma once\n#include "game/play/time_text.h"\n',
    "game/play/flow/game_logic.cpp": (
        '#include "game/play/flow/game_logic.h"\n#include "game/play/flow/results.h"\n'
        '#include "game/play/campaign/diary.h"\n#include "game/play/campaign/shop/shop.h"\n'),
    "game/play/flow/results.h": '#pragma once\n#include "game_logic.h"\n#include "../level/panel/game_panel.h"\n',
    "game/play/level/panel/game_panel.h": '#pragma once\n#include "game/play/level/board/chip.h"\n',
    "game/play/level/panel/game_panel.cpp": '#include "game_panel.h"\n#include "game/play/level/board/cells/cell.h"\n',
    "game/play/level/board/chip.h": '#pragma once\n#include "game/play/level/panel/game_panel.h"\n',
    "game/play/level/board/cells/cell.h": '#pragma once\n#include "game/play/level/board/chip.h"\n',
    "game/play/level/level_screen.cpp": '#include "game/play/level/panel/game_panel.h"\n',
    "game/play/campaign/diary.h": '#pragma once\n#include "game/play/time_text.h"\n#include "game/play/flow/game_logic.h"\n',
    "game/play/campaign/shop/shop.h": '#pragma once\n#include "game/play/flow/game_logic.h"\n',
    "game/play/campaign/minigames/memory.cpp": '#include "game/play/flow/game_logic.h"\n#include <algorithm>\n',
    "app/main.cpp": '#include "game/play/flow/game_logic.h"\n#include "platform/windows.h"\n',
    "tests/support/fixture.h": '#pragma once\n#include "platform/testing/input.h"\n#include <SDL.h>\n#include <dlfcn.h>\n',
    "tests/engine_core/log_test.cpp": (
        '#include "tests/support/fixture.h"\n#include "platform/testing_sound.h"\n#include <gtest/gtest.h>\n'
        '#include <sys/wait.h>\n#include "game/play/level/board/chip.h"\n'),
    "bench/pack_bench.cpp": '#include <fcntl.h>\n#include <GL/gl.h>\n#include "engine/core/log.h"\n',
    "fuzz/xml_fuzz.cpp": '#include <unistd.h>\n#include "fuzz_support.h"\n',
    "fuzz/fuzz_support.h": "#pragma once\n",
    "tools/formats/tga.h": '#pragma once\n#include <sys/stat.h>\n#include "engine/render/jpeg.h"\n',
}


def run_check(files, exceptions=None):
    with tempfile.TemporaryDirectory() as root:
        tree = dict(BASE_TREE)
        tree.update(files)
        for path, text in tree.items():
            if text is None:
                continue
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        command = [sys.executable, SCRIPT, "--root", root]
        if exceptions is not None:
            with open(os.path.join(root, "accepted.txt"), "w", encoding="utf-8") as f:
                f.write(exceptions)
            command += ["--exceptions", os.path.join(root, "accepted.txt")]
        result = subprocess.run(command, capture_output=True, text=True, timeout=60)
        return result.returncode, result.stdout, result.stderr


def reported(stderr):
    """(file:line, rule) of every violation in the output."""
    found = []
    for line in stderr.splitlines():
        m = re.match(r"([^:\s]+:\d+): ([a-z ]+): ", line)
        if m:
            found.append((m.group(1), m.group(2)))
    return found


class CleanTree(unittest.TestCase):
    def test_base_tree_passes_with_one_summary_line(self):
        code, out, err = run_check({})
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(len(out.splitlines()), 1)
        self.assertRegex(out, r"^check_layers: \d+ files, \d+ includes, no violations\n$")


class BrokenRules(unittest.TestCase):
    # (why, files added to the base tree, expected (file:line, rule) reports)
    CASES = [
        # A layer includes a higher one, or something outside the layers.
        ("core includes render", {"engine/core/config.cpp": '#include "engine/core/log.h"\n#include "engine/render/jpeg.h"\n'},
         [("engine/core/config.cpp:2", "layer order")]),
        ("platform includes core", {"platform/dinput.cpp": '#include "engine/core/log.h"\n'},
         [("platform/dinput.cpp:1", "layer order")]),
        ("render includes gui", {"engine/render/d3d7/device.h": '#pragma once\n#include "engine/gui/window.h"\n'},
         [("engine/render/d3d7/device.h:2", "layer order")]),
        ("gui includes the game", {"engine/gui/button.h": '#include "game/framework/menu.h"\n'},
         [("engine/gui/button.h:1", "layer order")]),
        ("framework includes data", {"game/framework/hint.h": '#include "game/data/profile.h"\n'},
         [("game/framework/hint.h:1", "layer order")]),
        ("data includes play", {"game/data/config.h": '#include "game/play/time_text.h"\n'},
         [("game/data/config.h:1", "layer order")]),
        ("play includes the program", {"game/play/time_text.cpp": '#include "app/main.cpp"\n'},
         [("game/play/time_text.cpp:1", "layer order")]),
        ("core includes test support", {"engine/core/x.cpp": '#include "tests/support/fixture.h"\n'},
         [("engine/core/x.cpp:1", "layer order")]),
        ("render includes the formats of the tools", {"engine/render/x.cpp": '#include "tools/formats/tga.h"\n'},
         [("engine/render/x.cpp:1", "layer order")]),
        ("a file outside every layer folder", {"engine/misc.h": "#pragma once\n"},
         [("engine/misc.h:1", "layer order")]),
        # Resolved as the compiler does: relative paths, angle brackets into the tree.
        ("relative path up into render", {"engine/core/y.cpp": '#include "../render/jpeg.h"\n'},
         [("engine/core/y.cpp:1", "layer order")]),
        ("angle include of a tree file", {"engine/core/z.cpp": "#include <engine/gui/window.h>\n"},
         [("engine/core/z.cpp:1", "layer order")]),
        ("a name beside the file wins over the root", {
            "engine/core/w.cpp": '#include "engine/gui/window.h"\n',
            "engine/core/engine/gui/window.h": "#pragma once\n"}, []),
        # System headers above the platform.
        ("posix in core", {"engine/core/crash/h.cpp": "#include <fcntl.h>\n#include <cstdio>\n#  include <unistd.h>\n"},
         [("engine/core/crash/h.cpp:1", "system header"), ("engine/core/crash/h.cpp:3", "system header")]),
        ("sdl, gl, egl and x11 in render", {"engine/render/gl.cpp": (
            '#include <SDL.h>\n#include "SDL2/SDL_opengl.h"\n#include <GL/gl.h>\n#include <EGL/egl.h>\n'
            "#include <X11/Xlib.h>\n#include <SDL_events.h>\n")},
         [(f"engine/render/gl.cpp:{n}", "system header") for n in range(1, 7)]),
        ("threads, dl and sys in the game", {
            "game/framework/t.cpp": "#include <pthread.h>\n#include <dlfcn.h>\n#include <sys/stat.h>\n",
            "game/play/flow/u.cpp": "#include <execinfo.h>\n#include <cxxabi.h>\n",
            "app/v.cpp": "#include <link.h>\n#include <poll.h>\n"},
         [("app/v.cpp:1", "system header"), ("app/v.cpp:2", "system header"),
          ("game/framework/t.cpp:1", "system header"), ("game/framework/t.cpp:2", "system header"),
          ("game/framework/t.cpp:3", "system header"),
          ("game/play/flow/u.cpp:1", "system header"), ("game/play/flow/u.cpp:2", "system header")]),
        ("a quoted system name not found in the tree", {"engine/gui/q.cpp": '#include "unistd.h"\n'},
         [("engine/gui/q.cpp:1", "system header")]),
        ("a file of the tree shadows a system name", {
            "engine/gui/q.cpp": '#include "unistd.h"\n', "engine/gui/unistd.h": "#pragma once\n"}, []),
        # The sub-folders of game/play/.
        ("flow reaches a campaign screen", {"game/play/flow/main_menu.cpp": '#include "game/play/campaign/diary.h"\n'},
         [("game/play/flow/main_menu.cpp:1", "play hubs")]),
        ("board reaches a panel label", {
            "game/play/level/board/bomb.cpp": '#include "game/play/level/panel/labels.h"\n',
            "game/play/level/panel/labels.h": "#pragma once\n"},
         [("game/play/level/board/bomb.cpp:1", "play hubs")]),
        ("the level screen reaches into the board", {
            "game/play/level/phases.cpp": '#include "board/chip.h"\n'},
         [("game/play/level/phases.cpp:1", "play hubs")]),
        ("a new sub-folder is a room of its own", {
            "game/play/extras/bonus.cpp": '#include "game/play/flow/results.h"\n',
            "game/play/flow/tips.cpp": '#include "game/play/extras/bonus.h"\n',
            "game/play/extras/bonus.h": "#pragma once\n"},
         [("game/play/extras/bonus.cpp:1", "play hubs"), ("game/play/flow/tips.cpp:1", "play hubs")]),
        ("a root helper reaches a sub-folder", {"game/play/time_text.cpp": '#include "game/play/flow/results.h"\n'},
         [("game/play/time_text.cpp:1", "play hubs")]),
        ("campaign includes the shop", {"game/play/campaign/stage_map.cpp": '#include "shop/shop.h"\n'},
         [("game/play/campaign/stage_map.cpp:1", "campaign folders")]),
        ("shop includes a minigame", {
            "game/play/campaign/shop/shop.cpp": '#include "game/play/campaign/minigames/memory.h"\n',
            "game/play/campaign/minigames/memory.h": "#pragma once\n"},
         [("game/play/campaign/shop/shop.cpp:1", "campaign folders")]),
        ("a minigame includes the diary", {
            "game/play/campaign/minigames/cards.cpp": '#include "../diary.h"\n'},
         [("game/play/campaign/minigames/cards.cpp:1", "campaign folders")]),
        # The testing interface, old place and new.
        ("core includes the testing header", {"engine/core/input.cpp": '#include "platform/testing_sound.h"\n'},
         [("engine/core/input.cpp:1", "testing interface")]),
        ("a production platform file", {"platform/dsound2.cpp": '#include "platform/testing_sound.h"\n'},
         [("platform/dsound2.cpp:1", "testing interface")]),
        ("the program and the fuzzers", {
            "app/main.cpp": '#include "platform/testing/input.h"\n',
            "fuzz/xml_fuzz.cpp": '#include "platform/testing/recording.h"\n'},
         [("app/main.cpp:1", "testing interface"), ("fuzz/xml_fuzz.cpp:1", "testing interface")]),
        # The platform's internals stay inside it; its testing library is part of it.
        ("the engine, a test and a tool reach into the platform", {
            "engine/render/d3d7/device.cpp": '#include "platform/internal/gl_context.h"\n',
            "tests/support/window.h": '#pragma once\n#include "../../platform/internal/sdl_events.h"\n',
            "tools/formats/tga.cpp": '#include <platform/internal/gl_context.h>\n',
            "platform/internal/gl_context.h": "#pragma once\n",
            "platform/internal/sdl_events.h": "#pragma once\n"},
         [("engine/render/d3d7/device.cpp:1", "platform internals"), ("tests/support/window.h:2", "platform internals"),
          ("tools/formats/tga.cpp:1", "platform internals")]),
        ("the platform and its testing library use them", {
            "platform/ddraw_surface.cpp": '#include "internal/gl_context.h"\n',
            "platform/testing/render.cpp": '#include "platform/internal/gl_context.h"\n',
            "platform/internal/gl_draw.cpp": '#include "gl_context.h"\n',
            "platform/internal/gl_context.h": "#pragma once\n",
            "tests/platform/render_test.cpp": '#include "platform/testing/render.h"\n',
            "platform/testing/render.h": "#pragma once\n"}, []),
        # Only real directives count.
        ("commented and quoted directives", {"engine/core/c.cpp": textwrap.dedent('''\
            // #include <unistd.h>
            /* a note
            #include <SDL.h>
            */
            const char* k = "#include <GL/gl.h>";
            const char* r = R"x(
            #include <fcntl.h>
            )x";
            int n = 1'000'000; // '
            #include <sys/stat.h> // really included
            const char* e = "\\"/*";
            #include <dlfcn.h>
            ''')},
         [("engine/core/c.cpp:10", "system header"), ("engine/core/c.cpp:12", "system header")]),
    ]

    def test_each_broken_rule_is_named_with_file_and_line(self):
        for why, files, expected in self.CASES:
            with self.subTest(why):
                code, out, err = run_check(files)
                self.assertEqual(reported(err), expected, err)
                if expected:
                    self.assertEqual(code, 1)
                    self.assertEqual(out, "")
                    self.assertRegex(err.splitlines()[-1], rf"^check_layers: {len(expected)} violation\(s\) in ")
                else:
                    self.assertEqual((code, err), (0, ""))

    def test_report_names_the_include_and_the_layers(self):
        code, _, err = run_check({"engine/core/config.cpp": '#include "engine/render/jpeg.h"\n#include <unistd.h>\n'})
        self.assertEqual(code, 1)
        self.assertIn("engine/core/config.cpp:1: layer order: engine/core/ includes engine/render/jpeg.h "
                      "of the higher layer engine/render/", err)
        self.assertIn("engine/core/config.cpp:2: system header: POSIX/system header <unistd.h>", err)


class AcceptedViolations(unittest.TestCase):
    FILES = {"engine/core/crash/h.cpp": "#include <fcntl.h>\n#include <unistd.h>\n",
             "platform/win32_time.cpp": '#include "platform/testing_sound.h"\n'}

    def test_listed_includes_pass_and_the_rest_still_fail(self):
        accepted = textwrap.dedent('''\
            # accepted until the move
            engine/core/crash/h.cpp:<fcntl.h>
            platform/*.cpp : "platform/testing_*.h"
            ''')
        code, out, err = run_check(self.FILES, accepted)
        self.assertEqual(code, 1)
        self.assertEqual(reported(err), [("engine/core/crash/h.cpp:2", "system header")])

        code, out, err = run_check(self.FILES, accepted + "engine/core/crash/h.cpp:<unistd.h>\n")
        self.assertEqual((code, err), (0, ""))
        self.assertRegex(out, r"no violations, 3 accepted from accepted\.txt\n$")

    def test_a_stale_line_warns_without_failing(self):
        code, out, err = run_check({}, "engine/core/gone.cpp:<unistd.h>\n")
        self.assertEqual(code, 0)
        self.assertIn("accepted.txt:1: engine/core/gone.cpp:<unistd.h> matches no violation any more", err)

    def test_malformed_lines_stop_the_check(self):
        for line in ["engine/core/crash/h.cpp", "engine/core/crash/h.cpp:fcntl.h", ":<fcntl.h>"]:
            with self.subTest(line):
                code, out, err = run_check(self.FILES, line + "\n")
                self.assertEqual(code, 2)
                self.assertIn("accepted.txt:1: expected file:<include>", err)

    def test_default_list_is_read_from_the_checked_tree(self):
        code, out, err = run_check(dict(self.FILES, **{
            "scripts/layer_exceptions.txt": 'engine/core/crash/h.cpp:<*.h>\nplatform/win32_time.cpp:"platform/testing_sound.h"\n'}))
        self.assertEqual((code, err), (0, ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
