/*
 * Makes temporary directories, reads and writes whole files, and runs a program in a forked child,
 * handing back its status and output. runProgram builds the environment and argument arrays before
 * the fork, captures the streams in files of a TempDir or through a Terminal, waits, then reads
 * the captures back. For an unprivileged run as root, a forked probe first tells whether uid 65534
 * may execute the program; if not, a copy from one process-wide object is run. The child reports
 * what stops it before the program starts by exit statuses 120 to 123.
 */
#include "harness.h"

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <grp.h>
#include <poll.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::string
temporaryBase()
{
	const char *base = getenv("TMPDIR");
	return base != nullptr && *base ? base : "/tmp";
}

} // namespace

TempDir::TempDir()
{
	std::string tmpl = temporaryBase() + "/judgetest.XXXXXX";
	// mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
	// null byte.
	std::vector<char> buf(tmpl.begin(), tmpl.end());
	buf.push_back('\0');
	if (mkdtemp(buf.data()) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	path_ = buf.data();
}

TempDir::~TempDir()
{
	removeTree(path_);
}

std::string
TempDir::write(const std::string &name, const std::string &bytes) const
{
	std::string p = file(name);
	writeFile(p, bytes);
	return p;
}

std::string
TempDir::script(const std::string &name, const std::string &body) const
{
	std::string p = write(name, "#!/bin/sh\n" + body);
	chmod(p.c_str(), 0755);
	return p;
}

bool
fileExists(const std::string &path)
{
	struct stat st;
	// lstat does not follow links, so a symbolic link exists here even when its target does not.
	return lstat(path.c_str(), &st) == 0;
}

// A file that cannot be opened reads as empty; fileExists tells the two cases apart.
std::string
readFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return std::string();
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

void
writeFile(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	// Writing to a stream that failed to open leaves it failed, so the one test below covers both
	// the open and the write.
	out.write(bytes.data(), (std::streamsize)bytes.size());
	if (!out)
		throw std::runtime_error("cannot write " + path);
}

std::vector<std::string>
namesIn(const std::string &dir)
{
	std::vector<std::string> names;
	if (DIR *d = opendir(dir.c_str())) {
		while (dirent *e = readdir(d))
			if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
				names.push_back(e->d_name);
		closedir(d);
	}
	// readdir promises no order; sorting lets a test compare the list directly.
	std::sort(names.begin(), names.end());
	return names;
}

void
removeTree(const std::string &path)
{
	struct stat st;
	// With lstat a link to a directory goes to unlink below, so the tree it points to is left
	// alone.
	if (lstat(path.c_str(), &st) != 0)
		return;
	if (S_ISDIR(st.st_mode)) {
		// A test may have closed the directory; its owner needs read, write and search permission
		// to list and empty it.
		chmod(path.c_str(), 0700);
		if (DIR *d = opendir(path.c_str())) {
			while (dirent *e = readdir(d)) {
				std::string n = e->d_name;
				if (n != "." && n != "..")
					removeTree(path + "/" + n);
			}
			closedir(d);
		}
		// rmdir takes only an empty directory, so it comes after the entries.
		rmdir(path.c_str());
	} else {
		unlink(path.c_str());
	}
}

namespace {

const uid_t Nobody = 65534;

bool
becomeNobody()
{
	// The order matters: setgroups and setgid need the privilege that setuid gives up. As root,
	// setuid changes the saved uid too, so there is no way back, and only forked children call
	// this.
	return setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0;
}

// What a child that became nobody makes of path under access(2): 0 when it
// may, 1 when it may not, 2 when the child could not become nobody.
int
nobodyAccess(const std::string &path, int mode)
{
	pid_t pid = fork();
	if (pid < 0)
		throw std::runtime_error("fork failed");
	if (pid == 0) {
		if (!becomeNobody())
			_exit(2);
		// access judges by the real ids, which setuid and setgid change when called as root. _exit
		// skips static destructors, so the child does not run ~ReachableCopies on the parent's
		// copies.
		_exit(access(path.c_str(), mode) == 0 ? 0 : 1);
	}
	int status;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	// A child ended by a signal gave no answer and counts as 2.
	return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// Copies of the build's program directories that nobody can reach: a
// clone under root's home (mode 0700) holds programs that nobody cannot
// even look up. A whole directory is copied, since judgebridge runs the
// judges beside it; a hard link stands in for the copy where it can.
class ReachableCopies {
public:
	~ReachableCopies()
	{
		if (!root_.empty())
			removeTree(root_);
	}
	// Swaps the directory part of the path for its copy, made at first use. For /root/b/judge, the
	// first directory asked for, from is /root/b and the result is root_ + "/0" + "/judge". A name
	// without a slash comes back unchanged.
	std::string of(const std::string &program)
	{
		size_t slash = program.rfind('/');
		if (slash == std::string::npos)
			return program;
		std::string from = program.substr(0, slash);
		auto known = dirs_.find(from);
		if (known == dirs_.end())
			known = dirs_.emplace(from, copyDirectory(from)).first;
		return known->second + program.substr(slash);
	}

private:
	std::string copyDirectory(const std::string &from)
	{
		if (root_.empty()) {
			std::string tmpl = temporaryBase() + "/judgetest-programs.XXXXXX";
			std::vector<char> buf(tmpl.begin(), tmpl.end());
			buf.push_back('\0');
			if (mkdtemp(buf.data()) == nullptr)
				throw std::runtime_error("mkdtemp failed");
			root_ = buf.data();
			// mkdtemp makes the directory with mode 0700, which would shut nobody out again.
			chmod(root_.c_str(), 0755);
		}
		// The number is the count of directories copied before: this runs before emplace inserts
		// the entry, so the first is 0.
		std::string to = root_ + "/" + std::to_string(dirs_.size());
		mkdir(to.c_str(), 0755);
		DIR *d = opendir(from.c_str());
		if (d == nullptr)
			throw std::runtime_error("cannot read " + from);
		while (dirent *e = readdir(d)) {
			std::string source = from + "/" + e->d_name, target = to + "/" + e->d_name;
			struct stat st;
			if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
				continue;
			if (link(source.c_str(), target.c_str()) != 0) {
				writeFile(target, readFile(source));
				// writeFile creates files without execute permission, so a copied program needs
				// its source's mode; a hard link shares it already.
				chmod(target.c_str(), st.st_mode & 07777);
			}
		}
		closedir(d);
		return to;
	}

	std::string root_;
	std::map<std::string, std::string> dirs_;
};

// Static, so copies are shared by all runs of the process and removed when it exits normally.
ReachableCopies reachableCopies;

// A pseudo-terminal in raw mode, its bytes read by the test as the program
// writes them (a full terminal would stop the program).
struct Terminal {
	// -1 marks a handle not opened, so a Terminal that was never opened closes nothing.
	int Master = -1, Slave = -1;

	void open()
	{
		Master = posix_openpt(O_RDWR | O_NOCTTY);
		if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0)
			throw std::runtime_error("no pseudo-terminal");
		Slave = ::open(ptsname(Master), O_RDWR | O_NOCTTY);
		termios t;
		if (Slave < 0 || tcgetattr(Slave, &t) != 0)
			throw std::runtime_error("no pseudo-terminal");
		// Without raw mode the terminal would turn each LF written into CR LF.
		cfmakeraw(&t);
		tcsetattr(Slave, TCSANOW, &t);
		// The program should hold only the duplicate on its standard output; dup2 does not copy
		// this flag to it.
		fcntl(Master, F_SETFD, FD_CLOEXEC);
		fcntl(Slave, F_SETFD, FD_CLOEXEC);
	}
	~Terminal()
	{
		if (Master >= 0)
			close(Master);
		if (Slave >= 0)
			close(Slave);
	}
	// The test keeps the slave open, so the master never reads a hang-up:
	// after the program's end, what it wrote is read until the terminal
	// has had nothing more for a while.
	int readUntilExit(pid_t pid, std::string &out)
	{
		int status = 0;
		bool ended = false;
		for (;;) {
			pollfd p{ Master, POLLIN, 0 };
			int ready = poll(&p, 1, ended ? 200 : 20);
			if (ready > 0) {
				char buffer[4096];
				ssize_t n = read(Master, buffer, sizeof buffer);
				if (n > 0) {
					out.append(buffer, (size_t)n);
					continue;
				}
			}
			if (ended)
				return status;
			// WNOHANG gives 0 while the program runs. Once it has ended the loop goes on, with the
			// longer wait, to collect bytes still in the terminal.
			ended = waitpid(pid, &status, WNOHANG) == pid;
		}
	}
};

} // namespace

RunResult
runProgram(const std::vector<std::string> &argv, const RunOptions &options)
{
	// Removed on return, so both files are read into the result before that.
	TempDir capture;
	std::string outPath = capture.file("stdout");
	std::string errPath = capture.file("stderr");

	std::vector<std::string> envStrings;
	std::map<std::string, std::optional<std::string>> env;
	for (char **e = environ; *e != nullptr; e++) {
		std::string s = *e;
		size_t eq = s.find('=');
		if (eq != std::string::npos)
			env[s.substr(0, eq)] = s.substr(eq + 1);
	}
	// Overrides come after the inherited values and replace them. A nullopt stays in the map but
	// is passed over below, which unsets the variable.
	for (const auto &[k, v] : options.env)
		env[k] = v;
	for (const auto &[k, v] : env)
		if (v)
			envStrings.push_back(k + "=" + *v);

	std::vector<char *> args;
	for (const std::string &a : argv)
		args.push_back(const_cast<char *>(a.c_str()));
	args.push_back(nullptr);
	std::vector<char *> envp;
	// Pointers are taken only now that envStrings is complete, since its growth could move the
	// strings.
	for (std::string &s : envStrings)
		envp.push_back(s.data());
	envp.push_back(nullptr);

	// An empty argv throws std::out_of_range here, before any fork.
	std::string program = argv.at(0);
	bool asNobody = options.unprivileged && geteuid() == 0;
	// Only the answer 1 calls for a copy. On 2 the program is kept, and the child's own
	// becomeNobody decides.
	if (asNobody && nobodyAccess(program, X_OK) == 1)
		program = reachableCopies.of(program);
	Terminal terminal;
	if (options.stdoutTerminal)
		terminal.open();
	pid_t pid = fork();
	if (pid < 0)
		throw std::runtime_error("fork failed");
	if (pid == 0) {
		std::string in = options.stdinFile.value_or("/dev/null");
		int fd0 = open(in.c_str(), O_RDONLY);
		// Opened before the child becomes nobody, who could not enter the 0700 capture directory;
		// open handles stay usable after the change of user.
		int fd1 = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		int fd2 = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if (fd0 < 0 || fd1 < 0 || fd2 < 0)
			_exit(120);
		dup2(fd0, 0);
		dup2(options.stdoutTerminal ? terminal.Slave : fd1, 1);
		dup2(fd2, 2);
		if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
			_exit(121);
		// What stops the start is said on the program's standard
		// error, so that a test's failure shows it beside the status.
		auto stop = [](const char *what, int status) {
			std::string line = std::string("harness: ") + what + ": " + strerror(errno) + "\n";
			if (write(2, line.data(), line.size()) < 0) {
			}
			_exit(status);
		};
		if (asNobody && !becomeNobody())
			stop("cannot become uid 65534", 123);
		if (options.hangGuardSeconds > 0)
			alarm(options.hangGuardSeconds);	// kept across execve
		// Pointing at the closing nullptr gives the program an empty argument list. The program's
		// path is passed separately, so it is still found.
		char **a = options.argv0Absent ? args.data() + args.size() - 1 : args.data();
		execve(program.c_str(), a, envp.data());
		// Reached only when execve failed, with errno still telling why.
		stop(("cannot run " + program).c_str(), 122);
	}
	int status;
	std::string onTerminal;
	if (options.stdoutTerminal)
		status = terminal.readUntilExit(pid, onTerminal);
	else
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
	RunResult r;
	// When a signal ended the program, exitStatus keeps its -1.
	if (WIFEXITED(status))
		r.exitStatus = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		r.signal = WTERMSIG(status);
	r.out = options.stdoutTerminal ? onTerminal : readFile(outPath);
	r.err = readFile(errPath);
	return r;
}

std::string
unprivilegedUnavailable()
{
	if (geteuid() != 0)
		return std::string();
	std::string base = temporaryBase();
	// On a directory X_OK asks for search permission, which is what opening files below it takes.
	switch (nobodyAccess(base, X_OK)) {
	case 0:
		return std::string();
	case 1:
		return "uid 65534 (nobody) cannot reach the temporary directory " + base +
		    ": set TMPDIR to a directory it can reach";
	default:
		return "this process, though root, cannot become uid 65534 (nobody)";
	}
}

std::string
shown(const std::string &bytes)
{
	std::string s;
	static const char hex[] = "0123456789ABCDEF";
	// Unsigned, so that bytes from 128 up give a valid index into hex.
	for (unsigned char c : bytes) {
		if (c == '\r')
			s += "\\r";
		else if (c == '\n')
			s += "\\n";
		else if (c < 32 || c >= 127) {
			s += "\\x";
			// The byte 31 gives 31 >> 4 = 1 and 31 & 15 = 15, shown as \x1F.
			s += hex[c >> 4];
			s += hex[c & 15];
		} else
			s += (char)c;
	}
	return s;
}
