// Running the jury's tools and a contestant's program as child processes:
// the host seam (POSIX) that tripstress and tripjudgeall share. A child runs
// in a process group of its own, with its standard streams bound to files,
// under a wall-clock limit and, where asked, CPU, memory and stack limits;
// a program under test runs confined in a box (sandbox.h). This process is
// a subreaper and ends everything below it when a child ends or the limit
// passes, so no grandchild outlives its run, whatever session it made.
#ifndef JURY_PROCESS_H
#define JURY_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "sandbox.h"

struct RunRequest {
	std::vector<std::string> Argv;	// Argv[0] is looked up along PATH when it holds no '/'
	std::string StdinPath = "/dev/null";
	std::string StdoutPath = "/dev/null";
	std::string StderrPath = "/dev/null";
	std::string Cwd;		// empty: this process's own
	double WallSeconds = 0;		// 0: no wall-clock limit
	uint32_t CpuSeconds = 0;	// RLIMIT_CPU, 0: as inherited
	uint64_t MemoryBytes = 0;	// RLIMIT_AS, 0: as inherited
	uint64_t FileBytes = 0;		// RLIMIT_FSIZE, the largest file it may write, 0: as inherited
	bool UnlimitedStack = false;	// RLIMIT_STACK raised to its hard limit
	Confinement Confine;		// a program under test: its box
};

struct RunEnd {
	bool Started = false;	// false: Error tells why (no such program, a file)
	std::string Error;
	bool Exited = false;	// ended by exit (ExitStatus), else by Signal
	int ExitStatus = -1;
	int Signal = 0;
	bool WallExpired = false;	// ended by the wall-clock limit
	bool Interrupted = false;	// ended because this process got SIGINT/SIGTERM/SIGHUP
	double CpuSeconds = 0;		// user + system time of the child and what it waited for
	double WallSeconds = 0;
};

RunEnd runCommand(const RunRequest &request);

// After this, SIGINT, SIGTERM and SIGHUP no longer end this process at once:
// they end the running child's group, its RunEnd says Interrupted, and
// interrupted() says so from then on, so that the caller stops and cleans up.
void catchInterrupts();
bool interrupted();

// How a child ended, in words: "exit status 3", "signal 11 (Segmentation
// fault)", "no end within 2 s".
std::string describeEnd(const RunEnd &end, double wallSeconds);

#endif
