#include "sandbox.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <cstddef>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files.h"

static const char KeeperWord[] = "--jury-box-keeper";

// The directories no program under test sees: the runner's scratch
// directory (answers, outputs, other runs' files) and the package.
static std::vector<std::string> &
hiddenDirs()
{
	static std::vector<std::string> dirs;
	return dirs;
}

void
hideFromPrograms(const std::string &dir)
{
	hiddenDirs().push_back(dir);
}

static std::string
bwrapPath()
{
	// Along PATH, else where Debian installs it: a runner started with a
	// PATH of its own still boxes what it runs.
	static std::string path = findTool("bwrap", nullptr);
	for (const char *dir : { "/usr/bin/bwrap", "/usr/local/bin/bwrap" })
		if (path.empty() && access(dir, X_OK) == 0)
			path = dir;
	return path;
}

// The options every bubblewrap box starts with: namespaces of its own but
// the file system's, the whole host read-only, a session of its own so
// that it cannot reach the terminal, ended with its parent.
static std::vector<std::string>
bwrapBase(bool readsAsCaller)
{
	std::vector<std::string> words = { bwrapPath(), "--die-with-parent", "--new-session", "--unshare-pid", "--unshare-ipc",
		"--unshare-net", "--unshare-uts", "--unshare-cgroup-try" };
	if (geteuid() == 0) {
		// As root bubblewrap needs no user namespace; the keeper keeps
		// what it needs to become the run's own user.
		words.insert(words.end(), { "--cap-add", "CAP_SETUID", "--cap-add", "CAP_SETGID" });
		if (readsAsCaller)
			words.insert(words.end(), { "--cap-add", "CAP_DAC_READ_SEARCH" });
	} else {
		words.push_back("--unshare-user");
	}
	words.insert(words.end(), { "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc" });
	return words;
}

// A trial run of bubblewrap as programs will be run: true when it works.
static bool
bwrapWorks(std::string &why)
{
	if (bwrapPath().empty()) {
		why = "no bwrap along PATH";
		return false;
	}
	pid_t pid = fork();
	if (pid < 0) {
		why = strerror(errno);
		return false;
	}
	if (pid == 0) {
		int null = open("/dev/null", O_RDWR);
		dup2(null, 0);
		dup2(null, 1);
		dup2(null, 2);
		std::vector<std::string> words = bwrapBase(false);
		words.insert(words.end(), { "--as-pid-1", "--", "/bin/sh", "-c", "exit 0" });
		std::vector<char *> argv;
		for (std::string &w : words)
			argv.push_back(w.data());
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		_exit(127);
	}
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
		return true;
	why = "a trial run of bwrap failed";
	return false;
}

static std::string &
fallbackReason()
{
	static std::string why;
	return why;
}

// A trial of the namespaces box: true when the kernel lets this user make
// one and its first process ends well.
static bool
namespacesWork(std::string &why)
{
	int report[2];
	if (pipe2(report, O_CLOEXEC) != 0) {
		why = strerror(errno);
		return false;
	}
	pid_t pid = fork();
	if (pid == 0) {
		close(report[0]);
		Confinement none;
		enterNamespaces(none, report[1]);
		_exit(0);
	}
	close(report[1]);
	int status = 0;
	while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	char said[256] = "";
	ssize_t n = read(report[0], said, sizeof said - 1);
	close(report[0]);
	if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
		return true;
	if (n > 1)
		said[n - 1] = '\0';
	why += std::string("; no namespaces of its own either") + (n > 1 ? std::string(" (") + (said + 1) + ")" : std::string());
	return false;
}

BoxKind
boxKind()
{
	static int kind = -1;
	if (kind < 0) {
		const char *asked = getenv("JURY_SANDBOX");
		std::string why;
		std::string wanted = asked != nullptr ? asked : "";
		if (wanted == "none") {
			kind = (int)BoxKind::Plain;
			fallbackReason() = "JURY_SANDBOX=none";
		} else if (wanted != "namespaces" && bwrapWorks(why)) {
			kind = (int)BoxKind::Bubblewrap;
		} else {
			if (wanted == "namespaces")
				why = "JURY_SANDBOX=namespaces";
			kind = namespacesWork(why) ? (int)BoxKind::Namespaces : (int)BoxKind::Plain;
			fallbackReason() = why;
		}
	}
	return (BoxKind)kind;
}

void
announceBox(const char *tool)
{
	if (boxKind() == BoxKind::Bubblewrap)
		return;
	if (boxKind() == BoxKind::Namespaces) {
		fprintf(stderr,
		    "%s: no bubblewrap box (%s): programs under test run in namespaces of %s's own (PID, mount,\n"
		    "%s: network%s): the same box, but with the host's /dev, and its /proc where the kernel refuses a new one\n",
		    tool, fallbackReason().c_str(), tool, tool, geteuid() == 0 ? "" : ", user");
		return;
	}
	fprintf(stderr,
	    "%s: no bubblewrap box (%s): programs under test run in an empty directory of their own, on a private\n"
	    "%s: copy of their input, under limits%s, and all they start ends with them, but they may read what\n"
	    "%s: this user reads and write where %s writes\n",
	    tool, fallbackReason().c_str(), tool, geteuid() == 0 ? ", as a user of their own" : " (no process limit)", tool,
	    geteuid() == 0 ? "any user" : "this user");
}

// Set in bubblewrap's keeper, to the user the runner chose.
static long keptUser = -2;

long
boxUser()
{
	if (keptUser != -2)
		return keptUser;
	if (geteuid() != 0)
		return -1;
	// A user no account has and no other run shares: the runner's own
	// process id is unique while it runs.
	// Taken once, in the runner, so that its children agree.
	static const long user = 0x40000000 + (long)getpid();
	return user;
}

bool
isBoxKeeper(int argc, char **argv)
{
	return argc > 1 && strcmp(argv[1], KeeperWord) == 0;
}

static std::vector<pid_t>
childrenOfSelf()
{
	std::vector<pid_t> kids;
	DIR *tasks = opendir("/proc/self/task");
	if (tasks == nullptr)
		return kids;
	while (dirent *t = readdir(tasks)) {
		if (t->d_name[0] == '.')
			continue;
		std::string list;
		readBytes(std::string("/proc/self/task/") + t->d_name + "/children", list, 1 << 20);
		char *p = list.data();
		while (*p != '\0') {
			char *end;
			long pid = strtol(p, &end, 10);
			if (end == p)
				break;
			kids.push_back((pid_t)pid);
			p = end;
		}
	}
	closedir(tasks);
	return kids;
}

void
adoptOrphans()
{
	prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void
endDescendants()
{
	for (;;) {
		std::vector<pid_t> kids = childrenOfSelf();
		for (pid_t k : kids)
			kill(k, SIGKILL);
		// A killed child ends and is reaped here; its own children then
		// come to this subreaper and are seen on the next round.
		pid_t r = waitpid(-1, nullptr, kids.empty() ? WNOHANG : 0);
		if (r < 0 && errno == ECHILD)
			return;
		if (r == 0 && kids.empty()) {
			// A child not yet listed (reparented a moment ago).
			usleep(1000);
		}
	}
}

static void
setLimit(int resource, rlim_t value, bool hardToo = false)
{
	rlimit r;
	if (getrlimit(resource, &r) != 0)
		return;
	r.rlim_cur = (r.rlim_max == RLIM_INFINITY || value < r.rlim_max) ? value : r.rlim_max;
	if (hardToo)
		r.rlim_max = r.rlim_cur;
	setrlimit(resource, &r);
}

// Set in the plain box, where the runner's own start report hears of a
// failure, in its words, before the program runs.
static bool reportAsStart = false;

[[noreturn]] static void
keeperFails(int statusFd, const char *what)
{
	if (reportAsStart)
		dprintf(statusFd, "%s: %s", what, strerror(errno));
	else
		dprintf(statusFd, "X%s: %s\n", what, strerror(errno));
	_exit(127);
}

// As root: the run's own user, with no other group and no capability but,
// where asked, reading and searching as root does.
static void
becomeBoxUser(long uid, bool readsAsCaller, int statusFd)
{
	if (readsAsCaller && prctl(PR_SET_KEEPCAPS, 1) != 0)
		keeperFails(statusFd, "keeping a capability");
	if (setgroups(0, nullptr) != 0 || setresgid((gid_t)uid, (gid_t)uid, (gid_t)uid) != 0 ||
	    setresuid((uid_t)uid, (uid_t)uid, (uid_t)uid) != 0)
		keeperFails(statusFd, "becoming the run's own user");
	if (!readsAsCaller)
		return;
	__user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
	__user_cap_data_struct data[2] = {};
	data[0].effective = data[0].permitted = data[0].inheritable = 1u << CAP_DAC_READ_SEARCH;
	if (syscall(SYS_capset, &header, data) != 0 ||
	    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_READ_SEARCH, 0, 0) != 0)
		keeperFails(statusFd, "keeping a capability");
}

// The run's user, no new privileges, its box as working directory.
static void
enterBox(const Confinement &box, int statusFd)
{
	long uid = boxUser();
	if (uid >= 0)
		becomeBoxUser(uid, box.ReadsAsCaller, statusFd);
	prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
	if (!box.Box.empty()) {
		if (chdir(box.Box.c_str()) != 0)
			keeperFails(statusFd, box.Box.c_str());
		setenv("TMPDIR", box.Box.c_str(), 1);
	}
}

// A file handle names a file by its inode on a file system, past every
// mount that hides it, and ext4 opens a handle of generation 0 whatever the
// inode's generation: with the capability to read and search as root, one
// call per inode number would reach the package's answers under the tmpfs
// over them. The program and all it starts are refused open_by_handle_at
// (every other call as before), as a kernel without the capability refuses it.
static bool
refuseFileHandles()
{
	const uint32_t x32 = 0x40000000u;
	sock_filter filter[] = {
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
#if defined(__x86_64__)
		// 32-bit programs call it by a number of their own.
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_I386, 3, 0),
#else
		BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0),
#endif
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
		BPF_STMT(BPF_ALU | BPF_AND | BPF_K, ~x32),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open_by_handle_at, 3, 2),
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 342, 1, 0),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
	};
	sock_fprog program = { (unsigned short)(sizeof filter / sizeof filter[0]), filter };
	return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Whatever descriptor the runner was given by its own caller (a jury's
// shell may leave one open on the package) closes when the program starts.
static void
closeInheritedOnExec()
{
#ifdef SYS_close_range
	if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0)
		return;
#endif
	rlimit files = { 1024, 1024 };
	getrlimit(RLIMIT_NOFILE, &files);
	int last = files.rlim_cur == RLIM_INFINITY || files.rlim_cur > 65536 ? 65536 : (int)files.rlim_cur;
	for (int fd = 3; fd < last; fd++)
		fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] static void
startProgram(const BoxLimits &limits, int statusFd, char **argv)
{
	closeInheritedOnExec();
	// No new privileges was set before: the filter needs no capability.
	if (!refuseFileHandles())
		keeperFails(statusFd, "refusing file handles");
	if (limits.CpuSeconds != 0)
		setLimit(RLIMIT_CPU, limits.CpuSeconds);
	if (limits.MemoryBytes != 0)
		setLimit(RLIMIT_AS, limits.MemoryBytes);
	if (limits.FileBytes != 0)
		setLimit(RLIMIT_FSIZE, limits.FileBytes);
	if (limits.UnlimitedStack)
		setLimit(RLIMIT_STACK, RLIM_INFINITY);
	if (limits.Processes != 0)
		setLimit(RLIMIT_NPROC, limits.Processes, true);
	execvp(argv[0], argv);
	keeperFails(statusFd, argv[0]);
}

void
startPlainBoxed(const Confinement &box, const BoxLimits &limits, int reportFd, char **argv)
{
	reportAsStart = true;
	enterBox(box, reportFd);
	startProgram(limits, reportFd, argv);
}

void
keepBox(const Confinement &box, const BoxLimits &limits, int statusFd, char **argv)
{
	prctl(PR_SET_CHILD_SUBREAPER, 1);
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	fcntl(statusFd, F_SETFD, FD_CLOEXEC);
	enterBox(box, statusFd);
	// The child only sets its limits and starts the program: it borrows
	// the keeper's memory instead of copying it.
	pid_t pid = vfork();
	if (pid < 0)
		keeperFails(statusFd, "cannot start a process");
	if (pid == 0)
		startProgram(limits, statusFd, argv);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	// What the program started, in any session or group, ends with it.
	endDescendants();
	dprintf(statusFd, "W%d", status);
	_exit(0);
}

// Writes a one-line file of /proc/self: uid_map, gid_map, setgroups.
static bool
writeProcSelf(const char *name, const std::string &text)
{
	int fd = open((std::string("/proc/self/") + name).c_str(), O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
	close(fd);
	return ok;
}

// Makes every directory of path that is missing (in a fresh tmpfs).
static void
makeParents(const std::string &path)
{
	for (size_t at = 1; at != std::string::npos;) {
		at = path.find('/', at + 1);
		mkdir(path.substr(0, at).c_str(), 0755);
	}
}

static bool
setMountAttributes(const char *path, unsigned flags, uint64_t set, uint64_t clear)
{
#ifdef SYS_mount_setattr
	mount_attr attr = {};
	attr.attr_set = set;
	attr.attr_clr = clear;
	return syscall(SYS_mount_setattr, AT_FDCWD, path, flags, &attr, sizeof attr) == 0;
#else
	(void)path, (void)flags, (void)set, (void)clear;
	errno = ENOSYS;
	return false;
#endif
}

void
enterNamespaces(const Confinement &box, int statusFd)
{
	uid_t uid = getuid();
	gid_t gid = getgid();
	int flags = CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWIPC | CLONE_NEWNET | CLONE_NEWUTS;
	// Unprivileged, a user namespace of its own, where this user is
	// itself (never its root): the program's exec drops every capability.
	if (geteuid() != 0)
		flags |= CLONE_NEWUSER;
	if (unshare(flags) != 0)
		keeperFails(statusFd, "unshare");
	if ((flags & CLONE_NEWUSER) != 0 &&
	    (!writeProcSelf("setgroups", "deny") || !writeProcSelf("uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
		!writeProcSelf("gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")))
		keeperFails(statusFd, "a user namespace's map");
	pid_t first = fork();
	if (first < 0)
		keeperFails(statusFd, "cannot start a process");
	if (first > 0) {
		int status = 0;
		while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
		}
		_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
	}
	// The first process of the PID namespace: when it ends, so does
	// everything in it.
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		keeperFails(statusFd, "a mount namespace of its own");
	// What is shown is held before what hides it is mounted.
	std::vector<std::pair<int, std::string>> shown;
	for (const std::string &s : box.Shown)
		shown.emplace_back(open(s.c_str(), O_PATH | O_CLOEXEC), s);
	if (!box.Box.empty())
		shown.emplace_back(open(box.Box.c_str(), O_PATH | O_CLOEXEC), box.Box);
	std::vector<std::string> hidden = hiddenDirs();
	hidden.insert(hidden.end(), box.Hidden.begin(), box.Hidden.end());
	for (const std::string &h : hidden)
		if (mount("tmpfs", h.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=755,size=1m") != 0)
			keeperFails(statusFd, h.c_str());
	for (const auto &s : shown) {
		makeParents(s.second);
		std::string from = "/proc/self/fd/" + std::to_string(s.first);
		if (s.first < 0 || mount(from.c_str(), s.second.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
			keeperFails(statusFd, s.second.c_str());
		close(s.first);
	}
	if (!setMountAttributes("/", AT_RECURSIVE, MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID, 0))
		keeperFails(statusFd, "a read-only view");
	if (!box.Box.empty() && !setMountAttributes(box.Box.c_str(), 0, 0, MOUNT_ATTR_RDONLY))
		keeperFails(statusFd, box.Box.c_str());
	// Its own /proc, where the kernel allows one.
	mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr);
}

std::vector<std::string>
boxCommand(const Confinement &box, const BoxLimits &limits, int statusFd, const std::vector<std::string> &argv)
{
	if (boxKind() != BoxKind::Bubblewrap)
		return {};
	std::vector<std::string> words = bwrapBase(box.ReadsAsCaller);
	for (const std::string &h : hiddenDirs())
		words.insert(words.end(), { "--tmpfs", h });
	for (const std::string &h : box.Hidden)
		words.insert(words.end(), { "--tmpfs", h });
	for (const std::string &s : box.Shown)
		words.insert(words.end(), { "--ro-bind", s, s });
	if (!box.Box.empty())
		words.insert(words.end(), { "--bind", box.Box, box.Box, "--chdir", box.Box });
	// The keeper is this very program, started by a descriptor, so that
	// no path needs to be reachable for the run's user.
	int self = open("/proc/self/exe", O_RDONLY);
	words.insert(words.end(), { "--as-pid-1", "--", "/proc/self/fd/" + std::to_string(self), KeeperWord, std::to_string(statusFd),
		std::to_string(limits.CpuSeconds), std::to_string(limits.MemoryBytes), std::to_string(limits.FileBytes),
		limits.UnlimitedStack ? "1" : "0", std::to_string(limits.Processes), box.ReadsAsCaller ? "1" : "0",
		std::to_string(self), box.Box.empty() ? "-" : box.Box, std::to_string(boxUser()), "--" });
	words.insert(words.end(), argv.begin(), argv.end());
	return words;
}

void
runBoxKeeper(int argc, char **argv)
{
	if (argc < 14 || strcmp(argv[12], "--") != 0)
		_exit(126);
	int statusFd = atoi(argv[2]);
	BoxLimits limits;
	limits.CpuSeconds = (uint32_t)strtoul(argv[3], nullptr, 10);
	limits.MemoryBytes = strtoull(argv[4], nullptr, 10);
	limits.FileBytes = strtoull(argv[5], nullptr, 10);
	limits.UnlimitedStack = strcmp(argv[6], "1") == 0;
	limits.Processes = (uint32_t)strtoul(argv[7], nullptr, 10);
	Confinement box;
	box.On = true;
	box.ReadsAsCaller = strcmp(argv[8], "1") == 0;
	close(atoi(argv[9]));
	if (strcmp(argv[10], "-") != 0)
		box.Box = argv[10];
	// The user chosen outside: inside, this process's id is 1.
	keptUser = strtol(argv[11], nullptr, 10);
	keepBox(box, limits, statusFd, argv + 13);
}
