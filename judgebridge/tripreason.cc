// tripjudge's reason: its judging replayed by the judge's own steps in a
// child, which sends the verdict, both reasons and the picture back.

#include "reasons.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hostio.h"
#include "privatedir.h"
#include "reason.h"
#include "replayrun.h"
#include "signals.h"
#include "tripsvg.h"

// Only what can be read again as the judge read it: a regular file or a
// directory (which the judge meets as an empty file).
static bool
readableAgain(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// In the child: the replay, its words and its picture down the pipe. Its
// standard output and error go nowhere, so that a run-time error message
// of the replay never reaches the contest system (CMS reads the score on
// standard output).
[[noreturn]] static void
replayInChild(const std::vector<std::string> &words, bool withReason, bool withImage, int out)
{
	defaultEndingSignals();
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (null < 0 || dup2(null, 1) != 1 || dup2(null, 2) != 2 || chdir(privateDirectory()) != 0)
		_exit(1);
	const char *problem = words.size() > 3 ? words[3].c_str() : "";
	Replay r = replayFiles(words[1].c_str(), words[2].c_str(), problem, false);
	std::string text = verdictMessage(r.Verdict.V);
	text += '\0';
	if (withReason)
		text += juryReason(r);
	text += '\0';
	if (withReason)
		text += contestantReason(r);
	text += '\0';
	if (withImage)
		text += drawReplaySvg(r);
	_exit(writeAll(out, text.data(), text.size()) ? 0 : 1);
}

Explained
explainTrip(const std::vector<std::string> &words, const std::string &verdict, bool withReason, bool withImage)
{
	Explained e;
	if (words.size() < 4 || !readableAgain(judgePath(words[2])))
		return e;
	int pipeFds[2];
	if (pipe2(pipeFds, O_CLOEXEC) != 0)
		return e;
	pid_t pid = fork();
	if (pid == 0) {
		close(pipeFds[0]);
		replayInChild(words, withReason, withImage, pipeFds[1]);
	}
	close(pipeFds[1]);
	if (pid < 0) {
		close(pipeFds[0]);
		return e;
	}
	// All the child writes, up to a bound far above any picture of a test.
	std::string text = readToEnd(pipeFds[0], 16u << 20);
	close(pipeFds[0]);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	size_t zero = text.find('\0');
	size_t first = zero == std::string::npos ? zero : text.find('\0', zero + 1);
	size_t second = first == std::string::npos ? first : text.find('\0', first + 1);
	// A replay that did not end well (the problem file changed under it)
	// or came to another verdict tells nothing.
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || second == std::string::npos || text.compare(0, zero, verdict) != 0)
		return e;
	e.Jury = text.substr(zero + 1, first - zero - 1);
	e.Team = text.substr(first + 1, second - first - 1);
	e.Image = text.substr(second + 1);
	return e;
}

