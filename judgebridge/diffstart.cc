#include "diffstart.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostio.h"
#include "progsearch.h"
#include "privatedir.h"

// The note's variables: the pipe's descriptor, and the judge's PATH as it
// would have been (absent: PATH was unset).
static const char noteVariable[] = "JUDGEBRIDGE_DIFF";
static const char pathVariable[] = "JUDGEBRIDGE_PATH";
// The stand-in's folder in the private directory, named relative to it,
// which is the judge's current directory: its absolute path may hold ":".
static const char standInFolder[] = "judgebridge-diff";

bool
isDiffStandIn(const char *argv0)
{
	if (argv0 == nullptr || getenv(noteVariable) == nullptr)
		return false;
	const char *slash = strrchr(argv0, '/');
	return strcmp(slash != nullptr ? slash + 1 : argv0, "diff") == 0;
}

// "S" says the stand-in ran; "E" and a number after it, that the exec of
// diff failed with that errno.
static void
note(int fd, const char *text)
{
	while (write(fd, text, strlen(text)) < 0 && errno == EINTR) {
	}
}

int
runDiffStandIn(char *argv[])
{
	int fd = atoi(getenv(noteVariable));
	const char *path = getenv(pathVariable);
	if (path != nullptr)
		setenv("PATH", path, 1);
	else
		unsetenv("PATH");
	unsetenv(pathVariable);
	unsetenv(noteVariable);
	note(fd, "S");
	fcntl(fd, F_SETFD, FD_CLOEXEC);
	const char *program = findProgram("diff");
	int err = ENOENT;
	if (program != nullptr) {
		execv(program, argv);
		err = errno;
	}
	std::string failed = "E" + std::to_string(err);
	note(fd, failed.c_str());
	return 127;
}

static bool
ownProgram(std::string &path)
{
	char self[4096];
	ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
	if (n <= 0)
		return false;
	path.assign(self, (size_t)n);
	return true;
}

bool
prepareDiffStandIn(std::vector<std::string> &env, int &watchFd, int &readFd, std::string &error)
{
	std::string self;
	if (!ownProgram(self)) {
		error = std::string("cannot find judgebridge itself for diff's stand-in: ") + strerror(errno);
		return false;
	}
	std::string folder = inPrivateDirectory(standInFolder);
	if (mkdir(folder.c_str(), 0700) != 0 || symlink(self.c_str(), (folder + "/diff").c_str()) != 0) {
		error = std::string("cannot make diff's stand-in: ") + strerror(errno);
		return false;
	}
	// The judge's end is inherited; the bridge's is not.
	int ends[2];
	if (pipe(ends) != 0) {
		error = std::string("cannot make a pipe: ") + strerror(errno);
		return false;
	}
	fcntl(ends[0], F_SETFD, FD_CLOEXEC);
	fcntl(ends[0], F_SETFL, O_NONBLOCK);
	readFd = ends[0];
	watchFd = ends[1];
	std::vector<std::string> with;
	bool hadPath = false;
	for (const std::string &entry : env) {
		if (entry.rfind(std::string(noteVariable) + "=", 0) == 0 || entry.rfind(std::string(pathVariable) + "=", 0) == 0)
			continue;
		if (entry.rfind("PATH=", 0) == 0 && !hadPath) {
			hadPath = true;
			with.push_back(std::string(pathVariable) + "=" + entry.substr(5));
			with.push_back(std::string("PATH=") + standInFolder + ":" + entry.substr(5));
			continue;
		}
		with.push_back(entry);
	}
	if (!hadPath)
		with.push_back(std::string("PATH=") + standInFolder);
	with.push_back(std::string(noteVariable) + "=" + std::to_string(watchFd));
	env = with;
	return true;
}

std::string
readDiffNote(int readFd)
{
	std::string text = readToEnd(readFd, 1024);
	close(readFd);
	return text;
}

Outcome
checkDiffStarted(const Outcome &o, const std::string &note)
{
	if (o.Kind != Result::WrongAnswer || note == "S")
		return o;
	std::string why = "plainjudge could not start diff: ";
	if (note.rfind("SE", 0) == 0)
		why += strerror(atoi(note.c_str() + 2));
	else
		why += "no process could be made for it, or it could not be loaded";
	return Outcome{ Result::JudgeFailure, why, o.Notes };
}
