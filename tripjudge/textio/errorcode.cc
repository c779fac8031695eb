// The one table from host error numbers to the layer's codes, for every
// host. A host without one of the numbers never reports it.

#include "errorcode.h"

#include <cerrno>

#include "host.h"

uint16_t
hostErrorCode(int err, const char *path)
{
	switch (err) {
	case ENOENT:
		if (path != nullptr && !hostDirectoryExists(path))
			return CodePathNotFound;
		return CodeFileNotFound;
	case ENOTDIR:
	case ENAMETOOLONG:
#ifdef ELOOP
	case ELOOP:
#endif
		return CodePathNotFound;
	case EMFILE:
	case ENFILE:
		return CodeTooManyFiles;
	case EACCES:
	case EPERM:
	case EISDIR:
#ifdef ETXTBSY
	case ETXTBSY:
#endif
		return CodeAccessDenied;
	case EBADF:
		return CodeBadHandle;
	case ENOSPC:
	case EFBIG:
#ifdef EDQUOT
	case EDQUOT:
#endif
		return CodeDiskFull;
	case EROFS:
		return CodeWriteProtected;
	default:
		return CodeGeneralFailure;	// EIO and whatever has no nearer meaning
	}
}
