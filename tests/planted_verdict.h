// The things a contestant's program that ran in the judging directory can
// leave there under the name "res.out", shared by both judges' end-to-end
// tests. A judge must refuse every planted one without emptying or creating
// another file and without blocking, and still create or cut a res.out of
// its own when the name is free or holds a plain earlier verdict.
#ifndef TESTS_PLANTED_VERDICT_H
#define TESTS_PLANTED_VERDICT_H

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/harness.h"

namespace planted {

// A jury's file beside the judging directory's own files.
inline const std::string JuryFile = "jury/secret.ans";
inline const std::string JuryBytes = "1234\r\nthe jury's own answer\r\n";

enum class Kind {
	Absent,
	EarlierVerdict,
	EmptyEarlierFile,
	SymlinkToJuryFile,
	DanglingSymlink,
	FifoWithoutReader,
	FifoWithReader,
	SecondHardLink,
	Directory,
	SymlinkToDirectory,
};

struct Case {
	const char *name;
	Kind kind;
	// The words plainjudge puts after "cannot create res.out: "; nullptr
	// when the judge must record its verdict.
	const char *refusal;
};

// Names the case in a failing test's report.
inline void
PrintTo(const Case &c, std::ostream *os)
{
	*os << c.name;
}

inline const std::vector<Case> &
cases()
{
	static const std::vector<Case> all = {
		{ "absent", Kind::Absent, nullptr },
		{ "earlier_verdict", Kind::EarlierVerdict, nullptr },
		{ "empty_earlier_file", Kind::EmptyEarlierFile, nullptr },
		{ "symlink_to_jury_file", Kind::SymlinkToJuryFile, "Is a symbolic link" },
		{ "dangling_symlink", Kind::DanglingSymlink, "Is a symbolic link" },
		{ "fifo_without_reader", Kind::FifoWithoutReader, "Is not a regular file" },
		{ "fifo_with_reader", Kind::FifoWithReader, "Is not a regular file" },
		{ "second_hard_link", Kind::SecondHardLink, "Has more than one link" },
		{ "directory", Kind::Directory, "Is a directory" },
		{ "symlink_to_directory", Kind::SymlinkToDirectory, "Is a symbolic link" },
	};
	return all;
}

// Plants one case in a judging directory and, after the judge's run, tells
// what the judge did to the planted thing and to the files around it.
class Planted {
public:
	Planted(const TempDir &dir, Kind kind) : dir_(dir), kind_(kind)
	{
		mkdir(dir.file("jury").c_str(), 0755);
		dir.write(JuryFile, JuryBytes);
		std::string res = dir.file("res.out");
		switch (kind) {
		case Kind::Absent:
			break;
		case Kind::EarlierVerdict:
			dir.write("res.out", "2\r\nWrong answer\r\nand older bytes beyond any verdict\r\n");
			break;
		case Kind::EmptyEarlierFile:
			// Left uncut, as it is empty already: the verdict goes into
			// this very file.
			dir.write("res.out", "");
			break;
		case Kind::SymlinkToJuryFile:
			symlink(JuryFile.c_str(), res.c_str());
			break;
		case Kind::DanglingSymlink:
			symlink("jury/created", res.c_str());
			break;
		case Kind::FifoWithoutReader:
			mkfifo(res.c_str(), 0666);
			break;
		case Kind::FifoWithReader:
			mkfifo(res.c_str(), 0666);
			reader_ = open(res.c_str(), O_RDONLY | O_NONBLOCK);
			break;
		case Kind::SecondHardLink:
			link(dir.file(JuryFile).c_str(), res.c_str());
			break;
		case Kind::Directory:
			mkdir(res.c_str(), 0755);
			break;
		case Kind::SymlinkToDirectory:
			symlink("jury", res.c_str());
			break;
		}
		lstat(res.c_str(), &before_);
	}
	~Planted()
	{
		if (reader_ >= 0)
			close(reader_);
	}
	Planted(const Planted &) = delete;
	Planted &operator=(const Planted &) = delete;

	// Empty when the judge left everything but a res.out of its own alone;
	// otherwise what it did.
	std::string harm() const
	{
		std::string h;
		if (readFile(dir_.file(JuryFile)) != JuryBytes)
			h += "the jury's file was changed: " + shown(readFile(dir_.file(JuryFile))) + "; ";
		if (fileExists(dir_.file("jury/created")))
			h += "the dangling link's target was created; ";
		if (reader_ >= 0) {
			char buf[64];
			ssize_t n = read(reader_, buf, sizeof buf);
			if (n > 0)
				h += "the FIFO received " + shown(std::string(buf, (size_t)n)) + "; ";
		}
		bool planted = kind_ != Kind::Absent && kind_ != Kind::EarlierVerdict;
		struct stat now;
		if (kind_ == Kind::EmptyEarlierFile && (lstat(dir_.file("res.out").c_str(), &now) != 0 || now.st_ino != before_.st_ino))
			h += "the empty res.out was replaced by another file; ";
		struct stat after;
		if (planted && (lstat(dir_.file("res.out").c_str(), &after) != 0 ||
				   (after.st_mode & S_IFMT) != (before_.st_mode & S_IFMT) || after.st_ino != before_.st_ino))
			h += "the planted res.out was replaced; ";
		return h;
	}

private:
	const TempDir &dir_;
	Kind kind_;
	int reader_ = -1;
	struct stat before_ {};
};

}

#endif
