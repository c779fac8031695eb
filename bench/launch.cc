// The cheapest honest floor of a judge: a static program that starts,
// runs another program with vfork and waits for it, or reads a file
// through, and, as every judge must, creates a fresh verdict file.
// Usage: launch [--verdict FILE] COMMAND [ARG...]   run COMMAND (a path)
//        launch [--verdict FILE] --read INPUT       read INPUT to its end
//        launch [--verdict FILE] --none [ARG...]    do nothing more
// With --verdict, FILE is created (it must not exist) and a verdict line is
// written to it at the end. --read reads in blocks of 128 KiB, as cat
// does, with no process start or library loading of cat's. --none takes
// the place of a judge that runs no other program: the ARGs are only passed
// in and ignored.

#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

static int
writeVerdict(const char *path)
{
	int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
	if (fd < 0)
		return 1;
	static const char line[] = "0\r\n";
	bool written = write(fd, line, sizeof line - 1) == (ssize_t)(sizeof line - 1);
	return close(fd) == 0 && written ? 0 : 1;
}

int
main(int argc, char **argv)
{
	int i = 1;
	const char *verdict = nullptr;
	if (i + 1 < argc && strcmp(argv[i], "--verdict") == 0) {
		verdict = argv[i + 1];
		i += 2;
	}
	if (i >= argc)
		return 2;
	if (strcmp(argv[i], "--read") == 0) {
		if (i + 1 >= argc)
			return 2;
		int fd = open(argv[i + 1], O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			return 1;
		static char block[128 * 1024];
		ssize_t n;
		while ((n = read(fd, block, sizeof block)) > 0) {
		}
		close(fd);
		if (n < 0)
			return 1;
	} else if (strcmp(argv[i], "--none") != 0) {
		pid_t pid = vfork();
		if (pid < 0)
			return 1;
		if (pid == 0) {
			execv(argv[i], argv + i);
			_exit(127);
		}
		int status;
		if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
			return 1;
	}
	return verdict != nullptr ? writeVerdict(verdict) : 0;
}
