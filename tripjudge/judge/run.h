// tripjudge's run, from the program's start to its verdict.
#ifndef TRIPJUDGE_JUDGE_RUN_H
#define TRIPJUDGE_JUDGE_RUN_H

// Judges the files named by the command tail and records the verdict in
// "res.out"; ends the program.
[[noreturn]] void runTripJudge();

#endif
