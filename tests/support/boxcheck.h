// Checks of what a run left behind, for the runners' hostile programs: a
// tree's files with their bytes (so that a package is compared whole), the
// processes started as a program, the names left in a directory.
#ifndef TESTS_SUPPORT_BOXCHECK_H
#define TESTS_SUPPORT_BOXCHECK_H

#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "harness.h"

// Every file under dir (relative path) with its bytes; directories as "/".
inline void
treeOf(const std::string &dir, const std::string &below, std::map<std::string, std::string> &tree)
{
	for (const std::string &n : namesIn(dir + below)) {
		std::string rel = below + "/" + n;
		struct stat st;
		if (lstat((dir + rel).c_str(), &st) != 0)
			continue;
		if (S_ISDIR(st.st_mode)) {
			tree[rel] = "/";
			treeOf(dir, rel, tree);
		} else {
			tree[rel] = readFile(dir + rel);
		}
	}
}

inline std::map<std::string, std::string>
treeOf(const std::string &dir)
{
	std::map<std::string, std::string> tree;
	treeOf(dir, "", tree);
	return tree;
}

// The processes whose command line is exactly these words.
inline int
processesRunning(const std::vector<std::string> &words)
{
	std::string want;
	for (const std::string &w : words)
		want += w + std::string(1, '\0');
	int found = 0;
	for (const std::string &pid : namesIn("/proc")) {
		if (pid.find_first_not_of("0123456789") != std::string::npos)
			continue;
		found += readFile("/proc/" + pid + "/cmdline") == want;
	}
	return found;
}

#endif
