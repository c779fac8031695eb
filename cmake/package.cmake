# `cpack -G DEB` in the build directory makes a Debian package of the nine
# programs and their manual pages, for judging hosts.
set(JUDGE_PACKAGE_MAINTAINER "Contest judges maintainers <judges@maintainers.invalid>"
  CACHE STRING "The Maintainer field of the Debian package: \"Name <address>\"")

# The package's copyright file, in Debian's machine-readable format, at
# share/doc/judges/copyright. The project is MIT-licensed (LICENSE; "Expat" is
# the format's name for that licence); a distributor who ships it under
# other terms names them with the three variables below.
set(JUDGE_PACKAGE_COPYRIGHT "2027 the contest judges' authors"
  CACHE STRING "The Copyright field of the Debian package's copyright file")
set(JUDGE_PACKAGE_LICENSE "Expat"
  CACHE STRING "The licence's short name in the Debian package's copyright file")
set(JUDGE_PACKAGE_LICENSE_FILE ""
  CACHE FILEPATH "A file with the licence's text for the Debian package's copyright file (default: LICENSE's terms)")
if(JUDGE_PACKAGE_LICENSE_FILE)
  file(STRINGS ${JUDGE_PACKAGE_LICENSE_FILE} licence_lines)
else()
  # LICENSE's terms, from "Permission" on: its title and copyright line
  # are the Copyright field's.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
  list(FIND licence_lines "Permission is hereby granted, free of charge, to any person obtaining a copy" first)
  list(SUBLIST licence_lines ${first} -1 licence_lines)
endif()
# The format's continuation lines: a blank first, "." for an empty line.
set(JUDGE_PACKAGE_LICENSE_TEXT "")
foreach(line IN LISTS licence_lines)
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND JUDGE_PACKAGE_LICENSE_TEXT " ${line}\n")
endforeach()
# configure_file ends the last line itself.
string(REGEX REPLACE "\n+$" "" JUDGE_PACKAGE_LICENSE_TEXT "${JUDGE_PACKAGE_LICENSE_TEXT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog, in Debian's format and gzipped as Debian keeps it; the
# package is native (the project packages itself), so it is changelog.gz.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/package-changelog @ONLY)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_BINARY_DIR}/package-changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/package-changelog
    COMMENT "Compressing the changelog")
  add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The programs are linked statically on purpose (a judge starts once for
# every test case, and a static start costs next to nothing), which lintian
# reports for each; the override says so, as Debian's packages do.
if(JUDGE_LINK_STATIC)
  set(JUDGE_LINTIAN_OVERRIDES "# A judge is started once for every test case: linked statically, a start\n# costs next to nothing. The static link is intended.\n")
  foreach(program plainjudge tripjudge tripexplain judgebridge tripcheck tripsolve tripgen tripstress tripjudgeall)
    string(APPEND JUDGE_LINTIAN_OVERRIDES "judges: statically-linked-binary [usr/bin/${program}]\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/lintian-overrides "${JUDGE_LINTIAN_OVERRIDES}")
  install(FILES ${CMAKE_BINARY_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME judges)
endif()

set(CPACK_PACKAGE_NAME judges)
set(CPACK_PACKAGE_VENDOR "Contest judges maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programming contest judges, with a bridge to the contest systems")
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
