// The judging matrix as one page: the submissions as rows, the test cases
// as columns, each cell a run's verdict in its colour with its CPU time, as
// a contest system's jury pages show a judging; a rejected cell links to
// that judging's reason, the validator's message and its picture. The page
// is self-contained (its style inline, every picture inline, nothing loaded
// from anywhere) and needs no script: a rejected judging's section shows
// when its cell's link is followed (CSS :target). It is written as
// well-formed XHTML-compatible markup, so that a program can read it back.
#ifndef TRIPJUDGEALL_MATRIXPAGE_H
#define TRIPJUDGEALL_MATRIXPAGE_H

#include <string>
#include <vector>

struct MatrixCell {
	std::string Verdict;	// AC, WA, TLE, RTE or JE at the time limit
	std::string Margin;	// the verdict within the safety margin, when it differs
	double Seconds = 0;	// CPU time
	std::string Reason;	// the reason the table shows
	std::string Message;	// the validator's whole message, for a rejection
	std::string Picture;	// the judging's picture (SVG), where there is one
	std::string NoPicture;	// why a rejection has none, where that is known
};

struct MatrixRow {
	std::string Submission;	// FOLDER/NAME
	bool Compiled = true;
	std::string CompileError;
	std::vector<MatrixCell> Cells;	// one per test case, in order
	std::string Result;	// the submission's verdict: the first that is not AC
	std::string Summary;	// the summary line's words after the result
	bool Disagrees = false;	// with its folder
};

struct MatrixPage {
	std::string Package;
	std::vector<std::string> Tests;
	double Limit = 0, Margin = 0;
	std::string LimitFrom;
	std::vector<MatrixRow> Rows;
	std::string Version;	// tripjudgeall's
};

// The whole document, UTF-8. Every text from a run (names, messages, the
// validator's words, which may hold a contestant's bytes) is escaped; bytes
// that are not UTF-8 are shown as U+FFFD and control bytes as \xNN.
std::string matrixPage(const MatrixPage &page);

// A picture made fit to stand inline in the page: the SVG without its XML
// declaration when it is one well-formed svg element of drawing elements
// only (no script, no links or resources outside itself, no event
// attributes); else, so that any picture is still seen and still inert, an
// <img> of it as a data: URI (an image runs no script and loads nothing).
std::string inlinePicture(const std::string &svg);

#endif
