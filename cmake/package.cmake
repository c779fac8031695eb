# `cpack -G DEB` in the build directory makes a Debian package of the nine
# programs and their manual pages, for judging hosts.
set(JUDGE_PACKAGE_MAINTAINER "Contest judges maintainers <judges@maintainers.invalid>"
  CACHE STRING "The Maintainer field of the Debian package: \"Name <address>\"")

set(CPACK_PACKAGE_NAME judges)
set(CPACK_PACKAGE_VENDOR "Contest judges maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "judges for programming contests, with a bridge to the contest systems")
# The long description as dpkg shows it: lines of at most 79 columns, an
# empty line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION [[
plainjudge accepts an output that matches the jury's answer once white
space and blank lines are ignored (it runs diff -bBwq); tripjudge is the
special judge of the trip problem. Both record the verdict in res.out and
in their exit status.

tripexplain shows the jury why tripjudge gave its verdict, leg by leg.
judgebridge runs either judge under the checker conventions of DOMjudge
and Kattis problem packages, CMS, ejudge and testlib-based systems.

For the jury of the trip problem: tripcheck validates a test, tripsolve
finds its optimal cost and an itinerary of that cost, and tripgen writes
random well-formed tests. tripstress runs a candidate solution on many
generated tests and stops at the first it fails, with the test shrunk;
tripjudgeall judges every submission of a problem package on every test
case, as a contest system would.]])
set(CPACK_PACKAGE_CONTACT "${JUDGE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${JUDGE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# plainjudge runs diff. The C library and whatever else a dynamically linked
# program needs are found by dpkg-shlibdeps; a static program needs nothing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS diffutils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# As Debian ships programs: without their symbol tables.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
# The package holds what `cmake --install` installs; no sources.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
