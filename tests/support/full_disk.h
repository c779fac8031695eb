// Running a judge where its verdict file cannot be written out: under a
// file-size limit with SIGXFSZ ignored, as a sandbox may run it (a write
// past the limit fails with EFBIG or comes back short), or in a full file
// system of its own (ENOSPC), a tiny tmpfs in a mount namespace.
#ifndef TESTS_SUPPORT_FULL_DISK_H
#define TESTS_SUPPORT_FULL_DISK_H

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace fulldisk {

inline std::string
drain(int fd)
{
	std::string s;
	char buf[4096];
	ssize_t n;
	while ((n = read(fd, buf, sizeof buf)) != 0) {
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			break;
		s.append(buf, (size_t)n);
	}
	close(fd);
	return s;
}

// Runs argv in cwd with every file it writes limited to limit bytes and
// SIGXFSZ ignored; env is set on top of the test's environment. Standard
// output and error come back through pipes, which the limit does not cut.
inline RunResult
runWithFileSizeLimit(const std::vector<std::string> &argv, const std::string &cwd, rlim_t limit,
    const std::vector<std::pair<std::string, std::string>> &env = {})
{
	int out[2], err[2];
	if (pipe(out) != 0 || pipe(err) != 0)
		return RunResult{};
	pid_t pid = fork();
	if (pid == 0) {
		int in = open("/dev/null", O_RDONLY);
		if (in < 0 || dup2(in, 0) != 0 || dup2(out[1], 1) != 1 || dup2(err[1], 2) != 2 || chdir(cwd.c_str()) != 0)
			_exit(120);
		close(out[0]);
		close(err[0]);
		for (const auto &[name, value] : env)
			setenv(name.c_str(), value.c_str(), 1);
		signal(SIGXFSZ, SIG_IGN);
		struct rlimit lim = { limit, limit };
		if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
			_exit(121);
		std::vector<char *> args;
		for (const std::string &a : argv)
			args.push_back(const_cast<char *>(a.c_str()));
		args.push_back(nullptr);
		execv(args[0], args.data());
		_exit(122);
	}
	close(out[1]);
	close(err[1]);
	RunResult r;
	r.out = drain(out[0]);
	r.err = drain(err[0]);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	if (WIFEXITED(status))
		r.exitStatus = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		r.signal = WTERMSIG(status);
	return r;
}

// What a judge did in a full file system.
struct FullDiskRun {
	std::string Skipped;			// why it could not be run; empty when it ran
	RunResult Result;
	std::optional<std::string> Verdict;	// res.out's bytes there, if it exists
};

// Runs argv in dir/disk, a tmpfs of one page filled up before the judge
// starts, mounted in a mount namespace of the run's own (so it needs root
// and unshare). The judge names its input files in dir as ../NAME and gets
// options' environment as it stands. The res.out it leaves is copied out
// beside them before the namespace goes.
inline FullDiskRun
runOnFullFileSystem(const TempDir &dir, const std::vector<std::string> &argv, RunOptions options = {})
{
	FullDiskRun run;
	if (geteuid() != 0 || !fileExists("/usr/bin/unshare")) {
		run.Skipped = "needs root and unshare";
		return run;
	}
	std::string disk = dir.file("disk");
	mkdir(disk.c_str(), 0755);
	std::vector<std::string> args = { "/usr/bin/unshare", "-m", "/bin/sh", "-c",
		"tools=/usr/sbin:/usr/bin:/sbin:/bin\n"
		"PATH=$tools mount -t tmpfs -o size=4k tmpfs \"$0\" && cd \"$0\" || exit 125\n"
		"PATH=$tools cat /dev/zero >fill 2>/dev/null\n"
		"\"$@\"\n"
		"status=$?\n"
		"if [ -e res.out ]; then PATH=$tools cp res.out ../res.out.seen; fi\n"
		"exit $status\n",
		disk };
	args.insert(args.end(), argv.begin(), argv.end());
	options.cwd = dir.path();
	run.Result = runProgram(args, options);
	if (run.Result.exitStatus == 125 || run.Result.err.find("unshare:") != std::string::npos) {
		run.Skipped = "no tmpfs in a mount namespace here: " + run.Result.err;
		return run;
	}
	if (fileExists(dir.file("res.out.seen")))
		run.Verdict = readFile(dir.file("res.out.seen"));
	return run;
}

}

#endif
