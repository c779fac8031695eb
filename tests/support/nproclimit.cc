// A stand-in plainjudge for judgebridge's tests: lowers its limit of
// processes to one, which its user already has, and becomes the real
// plainjudge, plainjudge.real beside it, which then cannot start diff: the
// kernel makes no process for it (EAGAIN). Only a user without the
// privilege to pass the limit (not root) meets it. The real one is looked
// for beside the stand-in, where the test puts both, so that an
// unprivileged user reaches it wherever the build tree is.

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

int
main(int argc, char **argv)
{
	(void)argc;
	char self[PATH_MAX];
	ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
	if (n <= 0)
		return 122;
	std::string real(self, (size_t)n);
	real = real.substr(0, real.rfind('/') + 1) + "plainjudge.real";
	// A sanitizer build's leak check at the end needs a process of its
	// own, which the limit denies.
	const char *asan = getenv("ASAN_OPTIONS");
	std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
	setenv("ASAN_OPTIONS", options.c_str(), 1);
	rlimit one = { 1, 1 };
	if (setrlimit(RLIMIT_NPROC, &one) != 0)
		return 120;
	argv[0] = real.data();
	execv(real.c_str(), argv);
	return 121;
}
