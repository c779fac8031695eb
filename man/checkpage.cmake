# Checks one manual page: groff formats it for the terminal with every
# warning on (-ww) and says nothing; its title line carries the project's
# version; it has the sections a reader looks for.
# Usage: cmake -DGROFF=groff -DPAGE=page.1 -DVERSION=x.y.z -P checkpage.cmake
execute_process(COMMAND ${GROFF} -ww -man -Tutf8 -z ${PAGE}
  RESULT_VARIABLE status ERROR_VARIABLE warnings OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -ww -man on ${PAGE} (status ${status}):\n${warnings}")
endif()

file(STRINGS ${PAGE} title REGEX "^\\.TH ")
if(NOT title MATCHES "\"judges ${VERSION}\"")
  message(FATAL_ERROR "${PAGE}: the .TH line does not name \"judges ${VERSION}\": ${title}")
endif()

file(STRINGS ${PAGE} sections REGEX "^\\.SH ")
foreach(wanted NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES EXAMPLES "SEE ALSO")
  list(FIND sections ".SH ${wanted}" at)
  if(at LESS 0)
    list(FIND sections ".SH \"${wanted}\"" at)
  endif()
  if(at LESS 0)
    message(FATAL_ERROR "${PAGE}: no section ${wanted}")
  endif()
endforeach()
