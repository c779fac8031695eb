// Test support: temporary directories, files as byte strings, and running a
// built program with its own arguments, environment and standard streams.
#ifndef TESTS_SUPPORT_HARNESS_H
#define TESTS_SUPPORT_HARNESS_H

#include <map>
#include <optional>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
	TempDir();
	~TempDir();
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;

	const std::string &path() const { return path_; }
	std::string file(const std::string &name) const { return path_ + "/" + name; }
	// Writes bytes to a file under the directory and returns its path.
	std::string write(const std::string &name, const std::string &bytes) const;
	// Writes an executable shell script.
	std::string script(const std::string &name, const std::string &body) const;

private:
	std::string path_;
};

bool fileExists(const std::string &path);
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &bytes);
void removeTree(const std::string &path);

// The names in a directory besides . and .., sorted; none when it cannot
// be read.
std::vector<std::string> namesIn(const std::string &dir);

struct RunOptions {
	std::string cwd;			// empty: the test's own
	std::optional<std::string> stdinFile;	// default: /dev/null
	std::map<std::string, std::optional<std::string>> env;	// nullopt unsets
	bool argv0Absent = false;		// start with argc 0
	// As root, run as nobody (uid 65534); a program nobody cannot reach
	// (a build tree under a closed home directory) is run from a copy of
	// its directory that nobody can reach. Tests that use it skip first
	// where unprivilegedUnavailable() gives a reason.
	bool unprivileged = false;
	// A guard against a program that would block for ever: SIGALRM ends
	// it after so many seconds (0: never), so the test fails and ends.
	unsigned hangGuardSeconds = 0;
	// Standard output on a terminal (a pseudo-terminal passing bytes
	// unchanged), read into RunResult::out as for a file.
	bool stdoutTerminal = false;
};

struct RunResult {
	int exitStatus = -1;	// the exit status, or -1 when a signal ended it
	int signal = 0;
	std::string out;
	std::string err;
};

RunResult runProgram(const std::vector<std::string> &argv, const RunOptions &options = {});

// Why a run with RunOptions::unprivileged cannot be made here, or empty
// when it can: as root, nobody must be a user this process can become and
// must reach the temporary directory; as any other user the run is the
// user's own and always can.
std::string unprivilegedUnavailable();

// Shows bytes with control bytes escaped, for readable failure messages.
std::string shown(const std::string &bytes);

#endif
