// The verdict file "res.out": created or emptied once, written once at close.
#ifndef PLAINJUDGE_VERDICT_H
#define PLAINJUDGE_VERDICT_H

#include <cstdio>

FILE *openVerdictFile(const char *progname);
void recordCodeOnly(FILE *retcode, int code);
void recordVerdict(FILE *retcode, int code, const char *message);
void closeVerdictFile(FILE *retcode);

#endif
