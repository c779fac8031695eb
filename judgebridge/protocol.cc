#include "protocol.h"

bool
protocolNamed(const std::string &word, Protocol &p)
{
	static const struct {
		const char *Name;
		Protocol Value;
	} names[] = { { "package", Protocol::Package }, { "testlib", Protocol::Testlib }, { "ejudge", Protocol::Ejudge }, { "cms", Protocol::Cms } };
	for (const auto &n : names) {
		if (word == n.Name) {
			p = n.Value;
			return true;
		}
	}
	return false;
}

bool
tooFewWords(Protocol p, const std::vector<std::string> &words)
{
	size_t paths = 0;
	for (size_t i = 0; i < words.size(); i++) {
		if (p == Protocol::Testlib && (words[i] == "--testset" || words[i] == "--group"))
			i++;
		else
			paths++;
	}
	return paths < 3;
}

bool
readProtocolWords(Protocol p, const std::vector<std::string> &words, Files &f, Destination &to, std::string &error)
{
	switch (p) {
	case Protocol::Package:
		return readPackageWords(words, f, to, error);
	case Protocol::Testlib:
		return readTestlibWords(words, f, to, error);
	case Protocol::Ejudge:
		return readEjudgeWords(words, f, error);
	case Protocol::Cms:
		return readCmsWords(words, f, error);
	}
	return false;
}

// testlib and ejudge have one message, which their systems show the jury
// and, where a contest is set up so, the team. Asked for a team message, the
// message carries the reason safe for the team in place of the jury's: the
// option says that teams may read it.
static Outcome
oneChannel(const Outcome &o, const Destination &to)
{
	Outcome shown = o;
	if (to.TeamMessage)
		shown.Reason = o.TeamReason;
	return shown;
}

int
report(Protocol p, const Outcome &o, const std::string &judgeName, const Destination &to)
{
	switch (p) {
	case Protocol::Package:
		return reportPackage(o, judgeName, to);
	case Protocol::Testlib:
		return reportTestlib(oneChannel(o, to), judgeName, to);
	case Protocol::Ejudge:
		return reportEjudge(oneChannel(o, to), judgeName);
	case Protocol::Cms:
		return reportCms(o, judgeName, to);
	}
	return 1;
}

// The lines of the judge's standard error that hold anything.
static std::vector<std::string>
noteLines(const std::string &notes)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < notes.size()) {
		size_t end = notes.find_first_of("\r\n", start);
		if (end == std::string::npos)
			end = notes.size();
		if (end > start)
			lines.push_back(notes.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

std::string
noteText(const std::string &judgeName, const std::string &notes)
{
	std::string s;
	for (const std::string &line : noteLines(notes))
		s += judgeName + "'s standard error: " + line + "\n";
	return s;
}

std::string
noteSuffix(const std::string &judgeName, const std::string &notes)
{
	std::string s;
	for (const std::string &line : noteLines(notes))
		s += (s.empty() ? " (" + judgeName + "'s standard error: " : std::string("; ")) + line;
	return s.empty() ? s : s + ")";
}
