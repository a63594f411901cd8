#pragma once
// Ends a run: tears down everything the game and the engine keep for the
// whole process, in the one order that is safe, so the next run in the same
// process (a test, a second replay) starts as a fresh process does. The
// desktop program, the headless runner, the game tests and the benchmarks
// all end with it; the program's own hosts are uninstalled first.
void resetGame();
