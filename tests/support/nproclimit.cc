// A stand-in plainjudge for judgebridge's tests: lowers its limit of
// processes to one, which its user already has, and becomes the real
// plainjudge, which then cannot start diff: the kernel makes no process
// for it (EAGAIN). Only a user without the privilege to pass the limit
// (not root) meets it.

#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

int
main(int argc, char **argv)
{
	(void)argc;
	// A sanitizer build's leak check at the end needs a process of its
	// own, which the limit denies.
	const char *asan = getenv("ASAN_OPTIONS");
	std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
	setenv("ASAN_OPTIONS", options.c_str(), 1);
	rlimit one = { 1, 1 };
	if (setrlimit(RLIMIT_NPROC, &one) != 0)
		return 120;
	argv[0] = const_cast<char *>(PLAINJUDGE_PATH);
	execv(PLAINJUDGE_PATH, argv);
	return 121;
}
