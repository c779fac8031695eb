// What the fuzz targets that run the judge on files share: a scratch
// directory of the process's own under $TMPDIR (default /tmp), entered and
// removed with its files when the process ends, so that runs do not pile
// directories up; files written whole into it; and standard output, where
// the judge's run-time errors go, kept out of the fuzzer's log.
#ifndef TESTS_SUPPORT_FUZZ_SCRATCH_H
#define TESTS_SUPPORT_FUZZ_SCRATCH_H

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fuzzscratch {

inline char workDir[4096];
inline const char *const *fileNames;

inline void
removeWorkDir()
{
	if (workDir[0] == '\0' || chdir(workDir) != 0)
		return;
	for (const char *const *name = fileNames; *name != nullptr; name++)
		unlink(*name);
	if (chdir("/") == 0)
		rmdir(workDir);
}

}

// Makes and enters the directory STEM.XXXXXX; names (ending with nullptr)
// are the files removed with it.
inline void
enterFuzzScratch(const char *stem, const char *const *names)
{
	using namespace fuzzscratch;
	const char *tmp = getenv("TMPDIR");
	std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + stem + ".XXXXXX";
	if (tmpl.size() >= sizeof workDir)
		abort();
	memcpy(workDir, tmpl.c_str(), tmpl.size() + 1);
	if (mkdtemp(workDir) == nullptr || chdir(workDir) != 0)
		abort();
	fileNames = names;
	atexit(removeWorkDir);
}

inline void
putFuzzFile(const char *name, const void *bytes, size_t n)
{
	int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (fd < 0 || write(fd, bytes, n) != (ssize_t)n)
		abort();
	close(fd);
}

inline void
silenceStandardOutput()
{
	int null = open("/dev/null", O_WRONLY);
	dup2(null, 1);
	close(null);
}

#endif
