/*
 * Runs a program whose standard error is a raw pseudo-terminal, while its standard output goes to
 * a file in a TempDir. The parent sets up the terminal, forks, and then alternates between reading
 * the master and asking whether the child has ended. Exit statuses 120 to 122 come from the child
 * when it fails before or at execv.
 */
#include "onterminal.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "harness.h"

TerminalRun
runWithStderrOnTerminal(const std::vector<std::string> &argv, const std::string &cwd, unsigned columns, unsigned hangGuardSeconds)
{
	int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
		throw std::runtime_error("no pseudo-terminal");
	int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
	termios t;
	if (slave < 0 || tcgetattr(slave, &t) != 0)
		throw std::runtime_error("no pseudo-terminal");
	cfmakeraw(&t);
	tcsetattr(slave, TCSANOW, &t);
	winsize size{};
	// Set before the fork, so that the program finds the width at its first query.
	size.ws_row = 40;
	size.ws_col = (unsigned short)columns;
	ioctl(slave, TIOCSWINSZ, &size);

	TempDir capture;
	std::string outPath = capture.file("stdout");
	std::vector<char *> args;
	for (const std::string &a : argv)
		args.push_back(const_cast<char *>(a.c_str()));
	args.push_back(nullptr);
	pid_t pid = fork();
	if (pid < 0)
		throw std::runtime_error("fork failed");
	if (pid == 0) {
		int in = open("/dev/null", O_RDONLY);
		int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		// dup2 leaves close-on-exec off on the new handle, so handle 2 survives execv while master
		// and slave do not.
		if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(slave, 2) < 0)
			_exit(120);
		if (!cwd.empty() && chdir(cwd.c_str()) != 0)
			_exit(121);
		alarm(hangGuardSeconds);
		// execv does not search PATH, and a relative args[0] is resolved after the chdir, from
		// cwd.
		execv(args[0], args.data());
		_exit(122);
	}
	// The slave stays open here, so the master never reads a hang-up: the
	// terminal is drained while the program runs (a full one would stop
	// it), and after its end until it has had nothing for a while.
	TerminalRun r;
	int status = 0;
	bool ended = false;
	for (;;) {
		pollfd p{ master, POLLIN, 0 };
		if (poll(&p, 1, ended ? 200 : 20) > 0) {
			char buffer[4096];
			ssize_t n = read(master, buffer, sizeof buffer);
			if (n > 0) {
				r.terminal.append(buffer, (size_t)n);
				continue;
			}
		}
		if (ended)
			break;
		ended = waitpid(pid, &status, WNOHANG) == pid;
	}
	close(master);
	close(slave);
	if (WIFEXITED(status))
		r.exitStatus = WEXITSTATUS(status);
	r.out = readFile(outPath);
	return r;
}
