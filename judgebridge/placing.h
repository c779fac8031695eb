// Placing the judge's files: the words that name them on its command line,
// each file's own path where the judge can take it, else a short name in
// the private directory (a link, or with the conversion a copy).
#ifndef JUDGEBRIDGE_PLACING_H
#define JUDGEBRIDGE_PLACING_H

#include <cstddef>
#include <string>
#include <sys/types.h>

struct Placement {
	bool Utf8;		// the files are converted from UTF-8 on their way in
	size_t Longest;		// the longest path the judge takes as it stands
	bool CrIgnored;		// the judge takes CR for white space (plainjudge)
	bool StreamsAnswer;	// the answer may be streamed too (plainjudge)
	std::string Error;	// why a file could not be placed
	// With the conversion, the regular files converted while the judge
	// reads them, through pipes (StreamedOutputWord, StreamedAnswerWord);
	// -1 where none is.
	int StreamFrom = -1;
	int StreamAnswerFrom = -1;
};

// The words that name a streamed output and answer on the judge's command
// line: the pipes the judge gets as its descriptors 3 and 4.
extern const char StreamedOutputWord[];
extern const char StreamedAnswerWord[];
constexpr int StreamedOutputFd = 3;
constexpr int StreamedAnswerFd = 4;

// Starts the conversion of from (a Placement's StreamFrom) into a pipe, in a child of its
// own; gives its id (-1 and a reason when it cannot start) and the pipe's
// end to read (close-on-exec). The child ends with status 0 once all is
// written, 1 when the reader went away first, 2 when the output could not
// be read.
pid_t startStreamedOutput(int from, int &readEnd, std::string &error);

// After the judging, a streamed file (from) read again, for a reason or a
// picture: its whole conversion as name in the private directory, and word
// set to that name. False when it cannot be made.
bool convertStreamedFile(int from, const char *name, std::string &word);

// A file of the jury's must open for reading as a regular file; its
// descriptor is kept for a conversion. -1 and a reason when it does not.
int openJuryFile(const char *path, const char *what, std::string &error);

// A file of the jury's, opened by openJuryFile (fd is closed here, unless
// it is streamed): its path, or with the conversion a converted copy named
// name, or plainjudge's answer streamed (at.StreamAnswerFrom). With the
// conversion, a file of ASCII alone (no NUL) goes by its path too when the
// judge ignores CR: converting it would only add CRs.
bool placeJuryFile(Placement &at, int fd, const char *path, const char *name, const char *what, std::string &word);

// The contestant's output named by a path: its path, or with the
// conversion a converted copy, or for a judge that reads only the head of a
// regular file, the file to stream (at.StreamFrom). An output that cannot be read reaches the
// judge as a missing one, its verdict the contestant's; only a failure to
// hold the copy is the host's. A directory reaches the judge by its path
// with the conversion too, as it does without it, and so does a regular
// file of ASCII alone when the judge ignores CR.
bool placeOutputFile(Placement &at, const char *path, std::string &word);

// The contestant's output on standard input: a regular file is read by the
// judge where it stands (stdinToJudge then says the judge gets the
// bridge's standard input); anything else is copied, and so is such a file
// with the conversion unless it is ASCII alone and the judge ignores CR.
bool placeStandardInput(Placement &at, bool closed, bool &stdinToJudge, std::string &word);

#endif
