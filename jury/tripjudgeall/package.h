// What tripjudgeall reads of a problem package: its limits and validator
// flags from problem.yaml (and .timelimit), its test cases under data/, its
// output validators and its submissions, by the folder each stands in.
#ifndef TRIPJUDGEALL_PACKAGE_H
#define TRIPJUDGEALL_PACKAGE_H

#include <cstdint>
#include <string>
#include <vector>

struct PackageConfig {
	std::string Validation = "default";	// "custom" when the package brings its validator
	std::string ValidatorFlags;
	double TimeLimit = 0;			// a fixed limit in seconds; 0: none given
	std::string TimeLimitFrom;		// where the fixed limit was read
	double TimeMultiplier = 5;		// problemtools' defaults
	double SafetyMargin = 2;
	uint64_t MemoryMb = 1024;
	uint64_t OutputMb = 8;
};

struct TestCase {
	std::string Name;	// relative to data/, without .in: "sample/1", "secret/07"
	std::string Input, Answer;	// absolute paths
};

struct Submission {
	std::string Folder;	// accepted, wrong_answer, ...
	std::string Name;	// the file's or folder's name under it
	std::string Path;	// absolute
	std::string label() const { return Folder + "/" + Name; }
};

// problem.yaml's keys that matter here; false and a reason when the file
// cannot be read or a value is malformed.
bool readConfig(const std::string &package, PackageConfig &config, std::string &error);
// Every .in with its .ans under data/, folders and files in sorted order,
// as problemtools runs them (data/sample before data/secret).
std::vector<TestCase> findTestCases(const std::string &package);
// The output validators: each folder under output_validators/, or the one
// output_validator/ folder.
std::vector<std::string> findValidators(const std::string &package);
// Every submission under submissions/FOLDER/, by problemtools' naming rule;
// the names the rule leaves out ("FOLDER/NAME") in leftOut.
std::vector<Submission> findSubmissions(const std::string &package, std::vector<std::string> &leftOut);
// The verdict a folder demands of a pass-fail problem, empty for a folder
// whose verdict is not one (partially_accepted) or not known.
std::string expectedVerdict(const std::string &folder);

#endif
