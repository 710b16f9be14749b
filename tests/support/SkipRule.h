#pragma once

// Every test program runs its tests through this instead of RUN_ALL_TESTS. A test that skips fails the
// run, unless it skipped because a tool the README lists as optional is missing and its message starts
// with optionalToolMissing ("optional tool missing: Xvfb"); a run whose only skips are of that kind ends
// with ctest's skip status, 77. Disabled tests fail the run too: they are skips that nobody sees.
inline constexpr const char* optionalToolMissing = "optional tool missing:";
inline constexpr int skippedForAnOptionalTool = 77;

int runAllTestsWithSkipRule();
