// A small stand-in for testlib.h, the header testlib-based systems give a
// checker, written for the tests of the project's check.cpp from testlib's
// documented interface: registerTestlibCmd, the streams inf, ouf and ans
// with the reads check.cpp uses, quitf and the results _ok, _wa, _pe and
// _fail. It is no copy of testlib: it does what a checker may rely on and
// nothing more.
//
//   checker input output answer        exit status 0 ok, 1 wrong answer,
//                                      2 presentation error, 3 failure;
//                                      the result's words on standard error
//   -DCMS: checker input answer output as CMS runs a checker: the outcome
//                                      1.0 or 0.0 on standard output, CMS's
//                                      translated text on standard error,
//                                      exit status 0 (1 for a failure)
//
// As testlib does, an accepted output that holds more than blanks beyond
// what the checker read is a presentation error ("Extra information in the
// output file").
#ifndef TESTLIB_STAND_IN_H
#define TESTLIB_STAND_IN_H

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

enum TResult { _ok = 0, _wa = 1, _pe = 2, _fail = 3 };

[[noreturn]] void quitf(TResult result, const char *format, ...);

class InStream {
public:
	std::string name;

	void open(const char *path)
	{
		name = path;
		file_ = fopen(path, "rb");
		if (file_ == nullptr)
			quitf(_fail, "cannot open %s", path);
	}
	bool eof() { return peek() == EOF; }
	// Skips blanks (space, tab, CR, LF) and tells whether the end follows.
	bool seekEof()
	{
		while (isBlank(peek()))
			take();
		return peek() == EOF;
	}
	char readChar()
	{
		int c = take();
		if (c == EOF)
			quitf(_pe, "unexpected end of file");
		return (char)c;
	}
	void skipChar() { take(); }
	// The next token: blanks skipped, then every byte up to a blank.
	std::string readToken()
	{
		while (isBlank(peek()))
			take();
		std::string t;
		while (peek() != EOF && !isBlank(peek()))
			t += (char)take();
		if (t.empty())
			quitf(_pe, "a token was expected, the file ended");
		return t;
	}
	std::string readWord() { return readToken(); }
	// The rest of the line, its end (LF, CR LF) taken but not returned.
	std::string readLine()
	{
		std::string l;
		while (peek() != EOF && peek() != '\n')
			l += (char)take();
		if (peek() == '\n')
			take();
		if (!l.empty() && l.back() == '\r')
			l.pop_back();
		return l;
	}
	std::string readString() { return readLine(); }

private:
	static bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
	int peek()
	{
		if (file_ == nullptr)
			return EOF;
		int c = getc(file_);
		if (c != EOF)
			ungetc(c, file_);
		return c;
	}
	int take() { return file_ == nullptr ? EOF : getc(file_); }

	FILE *file_ = nullptr;
};

inline InStream inf, ouf, ans;

inline void
registerTestlibCmd(int argc, char *argv[])
{
	if (argc < 4)
		quitf(_fail, "usage: %s input %s", argv[0],
#ifdef CMS
		    "answer output"
#else
		    "output answer"
#endif
		);
	inf.open(argv[1]);
#ifdef CMS
	ans.open(argv[2]);
	ouf.open(argv[3]);
#else
	ouf.open(argv[2]);
	ans.open(argv[3]);
#endif
}

[[noreturn]] inline void
quitf(TResult result, const char *format, ...)
{
	char message[4096];
	va_list args;
	va_start(args, format);
	vsnprintf(message, sizeof message, format, args);
	va_end(args);
	if (result == _ok && !ouf.seekEof()) {
		result = _pe;
		snprintf(message, sizeof message, "Extra information in the output file");
	}
#ifdef CMS
	if (result == _fail) {
		fprintf(stderr, "FAIL %s\n", message);
		exit(1);
	}
	printf("%s\n", result == _ok ? "1.0" : "0.0");
	fprintf(stderr, "%s\n", result == _ok ? "translate:success" : "translate:wrong");
	exit(0);
#else
	static const char *const words[] = { "ok", "wrong answer", "wrong output format", "FAIL" };
	fprintf(stderr, "%s %s\n", words[result], message);
	exit(result);
#endif
}

#endif
