/*
 * Turns a problem package's folder tree into the settings and lists a judging needs. readConfig
 * walks problem.yaml line by line and hands each key to takeKey, which fills the caller's
 * PackageConfig; .timelimit is consulted only afterwards, if no limit was set. The three find
 * functions depend neither on that nor on each other. Their paths are the package argument with
 * names appended, so they are absolute only when it is.
 */
#include "package.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "files.h"

static std::string
trimmed(const std::string &s)
{
	size_t b = s.find_first_not_of(" \t\r\n");
	if (b == std::string::npos)
		return std::string();
	size_t e = s.find_last_not_of(" \t\r\n");
	return s.substr(b, e - b + 1);
}

// A scalar as YAML writes it on one line: a comment after " #" dropped,
// quotes taken off.
static std::string
scalarOf(std::string value)
{
	value = trimmed(value);
	if (value.size() >= 2 && (value[0] == '\'' || value[0] == '"')) {
		size_t close = value.find(value[0], 1);
		if (close != std::string::npos)
			return value.substr(1, close - 1);
	}
	// Only a # after a blank starts a comment: "8 # MB" gives 8, while "a#b" stays whole.
	size_t comment = value.find(" #");
	if (comment != std::string::npos)
		value = value.substr(0, comment);
	return trimmed(value);
}

// Accepts a finite number above 0 that fills the whole text: "2.5" passes, while "2s", "0", "inf"
// and "1e999" (strtod sets ERANGE) fail and leave value as it was.
static bool
parseNumber(const std::string &text, double &value)
{
	if (text.empty())
		return false;
	char *end;
	errno = 0;
	double v = strtod(text.c_str(), &end);
	if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0)
		return false;
	value = v;
	return true;
}

// takeKey's last branch stores whatever else is listed here as OutputMb, so a name added to this
// list needs a branch of its own there.
static bool
isLimit(const std::string &key)
{
	for (const char *k : { "time_limit", "time_multiplier", "time_safety_margin", "memory", "output" })
		if (key == k)
			return true;
	return false;
}

// One key of problem.yaml, at the top level or under limits:.
static bool
takeKey(const std::string &section, const std::string &key, const std::string &value, PackageConfig &config,
    const std::string &package, std::string &error)
{
	double number = 0;
	bool numeric = parseNumber(value, number);
	if (section.empty() && key == "validation")
		config.Validation = value;
	else if (section.empty() && key == "validator_flags")
		config.ValidatorFlags = value;
	else if (section == "limits" && isLimit(key)) {
		if (!numeric) {
			error = package + "/problem.yaml: limits: " + key + ": not a number above 0: " + value;
			return false;
		}
		if (key == "time_limit") {
			config.TimeLimit = number;
			config.TimeLimitFrom = "problem.yaml";
		} else if (key == "time_multiplier") {
			config.TimeMultiplier = number;
		} else if (key == "time_safety_margin") {
			config.SafetyMargin = number;
		} else if (key == "memory") {
			config.MemoryMb = (uint64_t)number;
		} else {
			config.OutputMb = (uint64_t)number;
		}
	}
	return true;
}

bool
readConfig(const std::string &package, PackageConfig &config, std::string &error)
{
	std::string yaml;
	if (!readBytes(package + "/problem.yaml", yaml, 1 << 20)) {
		error = package + "/problem.yaml: cannot be read";
		return false;
	}
	// The subset problem packages use: "key: value" at the top, and one
	// level of "  key: value" under a "section:" line.
	std::string section;
	size_t from = 0;
	while (from < yaml.size()) {
		size_t end = yaml.find('\n', from);
		std::string line = yaml.substr(from, end == std::string::npos ? std::string::npos : end - from);
		from = end == std::string::npos ? yaml.size() : end + 1;
		std::string text = trimmed(line);
		if (text.empty() || text[0] == '#' || text == "---")
			continue;
		size_t colon = text.find(':');
		if (colon == std::string::npos)
			continue;
		std::string key = trimmed(text.substr(0, colon)), value = scalarOf(text.substr(colon + 1));
		bool indented = line[0] == ' ' || line[0] == '\t';
		// A top-level key without a value opens a section, and one with a value closes it. After
		// "limits:", the line "  time_limit: 2" reaches takeKey as section limits, key time_limit,
		// value 2.
		if (!indented)
			section = value.empty() ? key : std::string();
		else if (section.empty())
			continue;
		if (!takeKey(indented ? section : std::string(), key, value, config, package, error))
			return false;
	}
	// DOMjudge's legacy packages keep the limit in a file of its own.
	std::string fixed;
	// 0 can only mean unset here, as takeKey refuses limits not above 0; a limit in problem.yaml
	// therefore wins, and a missing .timelimit is no error.
	if (config.TimeLimit == 0 && readBytes(package + "/.timelimit", fixed, 256)) {
		if (!parseNumber(trimmed(fixed), config.TimeLimit)) {
			error = package + "/.timelimit: not a number of seconds above 0: " + trimmed(fixed);
			return false;
		}
		config.TimeLimitFrom = ".timelimit";
	}
	return true;
}

// Recurses with name as the path below data/, so data/secret/07.in beside 07.ans becomes
// "secret/07". A folder's cases go in where the folder stands in the listing; a .in without its
// .ans is passed over.
static void
gatherCases(const std::string &dir, const std::string &name, std::vector<TestCase> &cases)
{
	for (const std::string &entry : namesIn(dir)) {
		std::string path = dir + "/" + entry;
		std::string label = name.empty() ? entry : name + "/" + entry;
		if (isDirectory(path)) {
			gatherCases(path, label, cases);
			continue;
		}
		if (entry.size() > 3 && entry.compare(entry.size() - 3, 3, ".in") == 0) {
			std::string stem = path.substr(0, path.size() - 3);
			if (isFile(stem + ".ans"))
				cases.push_back({ label.substr(0, label.size() - 3), path, stem + ".ans" });
		}
	}
}

std::vector<TestCase>
findTestCases(const std::string &package)
{
	std::vector<TestCase> cases;
	gatherCases(package + "/data", std::string(), cases);
	return cases;
}

// Both layouts are looked at, the singular folder first, so a package that has both yields the
// validators of both.
std::vector<std::string>
findValidators(const std::string &package)
{
	std::vector<std::string> found;
	if (isDirectory(package + "/output_validator"))
		found.push_back(package + "/output_validator");
	std::string legacy = package + "/output_validators";
	for (const std::string &entry : namesIn(legacy))
		found.push_back(legacy + "/" + entry);
	return found;
}

std::vector<Submission>
findSubmissions(const std::string &package, std::vector<std::string> &leftOut)
{
	// A name needs at least two characters, with a letter or digit at both ends; the optional
	// group admits "sol.c++", whose plus signs the classes refuse. "x" and ".hidden" go to
	// leftOut.
	static const std::regex named("^[a-zA-Z0-9][a-zA-Z0-9_.-]*[a-zA-Z0-9](\\.c\\+\\+)?$");
	std::vector<Submission> found;
	std::string root = package + "/submissions";
	for (const std::string &folder : namesIn(root)) {
		// Loose files directly under submissions/ are skipped without a mention in leftOut.
		if (!isDirectory(root + "/" + folder))
			continue;
		for (const std::string &entry : namesIn(root + "/" + folder)) {
			if (std::regex_match(entry, named))
				found.push_back({ folder, entry, root + "/" + folder + "/" + entry });
			else
				leftOut.push_back(folder + "/" + entry);
		}
	}
	return found;
}

std::string
expectedVerdict(const std::string &folder)
{
	if (folder == "accepted")
		return "AC";
	if (folder == "wrong_answer")
		return "WA";
	if (folder == "time_limit_exceeded")
		return "TLE";
	if (folder == "run_time_error")
		return "RTE";
	return std::string();
}
