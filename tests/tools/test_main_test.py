#!/usr/bin/env python3
"""Runs test executables by hand, as a developer would, and checks that the shared test entry
starts each selected test in a process of its own.

  test_main_test.py <test_engine_gui> <test_engine_core>

Two widget tests cannot share a process (the engine lives as long as its process), so they
pass together only when each has its own; a disabled test that fails outside its crash test
shows how a failure is reported.
"""

import os
import subprocess
import sys
import tempfile
import unittest

GUI_EXE = ""
CORE_EXE = ""
TWO_ENGINE_TESTS = "ButtonTest.ScriptedFrames:ButtonTest.APressIsForgottenWhenTheWidgetMissesTheInput"


def run(exe, *args, one_process=False):
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ)
        env.pop("BRINDLEMARCH_TEST_ONE_PROCESS", None)
        if one_process:
            env["BRINDLEMARCH_TEST_ONE_PROCESS"] = "1"
        env["XDG_DATA_HOME"] = os.path.join(work, "data")
        env["XDG_RUNTIME_DIR"] = os.path.join(work, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        result = subprocess.run([exe, *args], cwd=work, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, errors="replace", timeout=600)
        return result.returncode, result.stdout


class EachTestInItsOwnProcess(unittest.TestCase):
    def test_engine_tests_that_cannot_share_a_process_pass_together(self):
        code, out = run(GUI_EXE, "--gtest_filter=" + TWO_ENGINE_TESTS)
        self.assertEqual(code, 0, out)
        self.assertIn("Running 2 tests, each in a process of its own.", out)
        for name in TWO_ENGINE_TESTS.split(":"):
            self.assertRegex(out, r"\[       OK \] " + name.replace(".", r"\.") + r" \(\d+ ms\)")
        self.assertIn("[  PASSED  ] 2 tests.", out)

    def test_a_failure_shows_the_tests_own_output_and_fails_the_run(self):
        code, out = run(CORE_EXE, "--gtest_also_run_disabled_tests",
                        "--gtest_filter=CrashReporterChild.*:Thread.DoesNotRunUntilResumed")
        self.assertEqual(code, 1, out)
        self.assertIn("[       OK ] Thread.DoesNotRunUntilResumed", out)
        # The child's own report comes before the runner's line for the test.
        failure = out.index("Failure")
        self.assertLess(failure, out.index("[  FAILED  ] CrashReporterChild.DISABLED_Run ("))
        self.assertIn("[  PASSED  ] 1 tests.", out)
        self.assertIn("[  FAILED  ] 1 tests, listed below:\n[  FAILED  ] CrashReporterChild.DISABLED_Run\n", out)

    def test_one_test_or_the_switch_runs_in_this_process(self):
        for args, one_process in (
            (["--gtest_filter=Thread.DoesNotRunUntilResumed"], False),
            (["--gtest_filter=Thread.DoesNotRunUntilResumed:Thread.NeverResumedThreadNeverRuns"], True),
        ):
            with self.subTest(args=args, one_process=one_process):
                code, out = run(CORE_EXE, *args, one_process=one_process)
                self.assertEqual(code, 0, out)
                self.assertNotIn("each in a process of its own", out)
                self.assertIn("from 1 test suite ran.", out)

    def test_listing_is_left_to_the_framework(self):
        code, out = run(GUI_EXE, "--gtest_list_tests", "--gtest_filter=ButtonTest.*")
        self.assertEqual(code, 0, out)
        self.assertTrue(out.startswith("ButtonTest.\n  ScriptedFrames\n"), out)


if __name__ == "__main__":
    GUI_EXE, CORE_EXE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
