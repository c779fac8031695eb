// The box a program under test runs in (a contestant's submission, its
// compile, a stress candidate, the generator and the jury's solution on a
// stress test): bubblewrap where it runs, else a weaker box of this
// process's own. In bubblewrap's and the namespaces box, a keeper inside
// starts the program under its limits, ends everything the program started
// when the program ends, and reports how the program ended; in the plain
// box the runner itself does.
#ifndef JURY_SANDBOX_H
#define JURY_SANDBOX_H

#include <cstdint>
#include <string>
#include <vector>

struct Confinement {
	bool On = false;
	std::string Box;		// its working directory, the one place it writes; made afresh
	bool KeepBox = false;		// the box holds its sources (a compile): not emptied first
	std::vector<std::string> Hidden;	// directories it must not see (the answers, the package)
	std::vector<std::string> Shown;		// directories below a hidden one it reads (its program)
	uint32_t Processes = 64;	// RLIMIT_NPROC inside the box
	// As root the program runs as an unprivileged user of its own; with
	// this it still reads (never writes) what root reads, for a jury's
	// command whose files stand in root's own places.
	bool ReadsAsCaller = false;
};

// The limits the keeper sets on the program before it starts it.
struct BoxLimits {
	uint32_t CpuSeconds = 0;
	uint64_t MemoryBytes = 0, FileBytes = 0;
	bool UnlimitedStack = false;
	uint32_t Processes = 0;
};

enum class BoxKind { Bubblewrap, Namespaces, Plain };

// A directory no program under test sees (bubblewrap's box mounts an
// empty one over it): the runner's scratch directory, the package.
void hideFromPrograms(const std::string &dir);

// Which box runs here: JURY_SANDBOX=bwrap, namespaces or none chooses;
// else bubblewrap when a trial run of it works, else namespaces of this
// process's own making when the kernel allows them, else the plain box.
// Decided once.
BoxKind boxKind();
// Says on standard error, once, what a run gives up when bubblewrap does
// not run here; nothing when it does.
void announceBox(const char *tool);

// The user a program under test runs as when this process is root (one
// of its own, that no other run shares), or -1 when it runs as this user.
long boxUser();

// tripjudgeall's and tripstress's main hand their run to the keeper when
// started as one inside bubblewrap: true when argv says so.
bool isBoxKeeper(int argc, char **argv);
[[noreturn]] void runBoxKeeper(int argc, char **argv);

// In a forked child that is to become the program: the words of the
// command that starts it in bubblewrap's box, with the keeper; empty for
// the other boxes.
std::vector<std::string> boxCommand(const Confinement &box, const BoxLimits &limits, int statusFd,
    const std::vector<std::string> &argv);
// The keeper of the namespaces box (the child itself, after
// enterNamespaces) and of bubblewrap's (runBoxKeeper): starts the program,
// ends everything below it when it ends, reports its wait status.
[[noreturn]] void keepBox(const Confinement &box, const BoxLimits &limits, int statusFd, char **argv);
// The plain box needs no keeper: the child becomes the run's user and the
// program itself, a failure said on the runner's start report, and the
// runner, a subreaper, ends what the program leaves.
[[noreturn]] void startPlainBoxed(const Confinement &box, const BoxLimits &limits, int reportFd, char **argv);
// In that child, for the namespaces box: enters namespaces of its own,
// hides and shows what the box says, makes the rest read-only, and returns
// as the first process of its own PID namespace, to become the keeper.
// The process that called it waits for that one and ends as it ends.
void enterNamespaces(const Confinement &box, int statusFd);

// Ends every process below this one and reaps it: children are killed, and
// what they leave comes to this process (a subreaper) and is killed in turn.
void endDescendants();
// This process becomes a subreaper, so nothing a child leaves escapes it.
void adoptOrphans();

#endif
