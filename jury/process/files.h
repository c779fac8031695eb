// Files and places the jury's runners need: the directory of the running
// program (the tools it starts stand beside it), a scratch directory that
// goes with everything in it, and whole files as byte strings.
#ifndef JURY_FILES_H
#define JURY_FILES_H

#include <string>
#include <vector>

// The path of the tool `name`: the file of that name in the directory of the
// running program when it is executable there (as the programs are
// installed side by side), else the first executable one along PATH; empty
// when there is none.
std::string findTool(const std::string &name, const char *argv0);

// A fresh directory under $TMPDIR (else /tmp) named after the program;
// empty and a reason in error when none can be made.
std::string makeScratch(const char *program, std::string &error);
// Removes a directory and everything under it, links not followed.
void removeTree(const std::string &path);

// A file's bytes, at most `limit` of them; false when it cannot be read.
bool readBytes(const std::string &path, std::string &bytes, size_t limit = (size_t)-1);
// The first line of a file, without its line end (LF or CR LF), at most
// 200 bytes of it; empty when there is none.
std::string firstLineOf(const std::string &path);
bool writeBytes(const std::string &path, const std::string &bytes);
bool isDirectory(const std::string &path);
// Makes the directory unless it is one already.
bool makeDirectory(const std::string &path);
bool isFile(const std::string &path);
// The names in a directory but "." and "..", sorted byte for byte.
std::vector<std::string> namesIn(const std::string &dir);
// The path made absolute against the current directory, lexically.
std::string absolute(const std::string &path);

#endif
