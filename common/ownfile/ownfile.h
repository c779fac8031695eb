// Creating a file of the caller's own in a directory that others may have
// written, such as the verdict file "res.out" in a judging directory where a
// contestant's program ran. plainjudge and tripjudge share no judging code;
// this host routine is the one thing they share, so that the rule that no
// planted file makes a judge destroy another is written and tested once.
// Each judge reports a refusal in its own terms.
#ifndef COMMON_OWNFILE_OWNFILE_H
#define COMMON_OWNFILE_OWNFILE_H

// The refusals the routine makes itself. They are negative, so that they
// never equal a host error number.
constexpr int OwnFileSymbolicLink = -1;	// the name itself is a symbolic link
constexpr int OwnFileNotRegular = -2;	// a FIFO, socket or device
constexpr int OwnFileOtherLinks = -3;	// a regular file with another name

// Opens name for writing as a file of the caller's own: a new regular file,
// or an existing regular file with no other link, cut to length 0 only once
// that is known (and only when it is not empty already). The name is never followed as a symbolic link and never
// waited on (a FIFO with no reader), and the descriptor is close-on-exec, so
// no program the caller starts inherits it.
//
// Returns the descriptor, or -1 with *reason set to one of the refusals
// above or to the host's error number (errno): EISDIR for a directory, ELOOP
// for a loop on the path before the name, and every other failure of the
// open, the check or the cut. After a refusal nothing under the name, and
// nothing it points at, has been changed.
int createOwnFile(const char *name, int *reason);

#endif
