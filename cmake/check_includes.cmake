# The platform's public line, checked at every build: outside platform/ (and the tests,
# which look inside on purpose), a platform header is included only if it is public.
# The classic program sees the PC's own headers; the other layers see the machine's
# interface. A file that reaches across fails the build, naming the file and the header.
#   cmake -DSOURCE_DIR=... -P check_includes.cmake
set(program_headers console.h keyboard.h speaker.h graphics.h printer.h runtime.h)
set(public_headers display.h frontend.h machine.h settings.h pc_keys.h fonts.h cp437.h palette.h
                   printer_jobs.h ${program_headers})
set(failures "")
foreach(layer program pictures printing analysis frontends)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"platform/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"platform/([^\"]+)\".*" "\\1" header "${line}")
      if(layer STREQUAL "program")
        list(FIND program_headers "${header}" found)
      else()
        list(FIND public_headers "${header}" found)
      endif()
      if(found EQUAL -1)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND failures "\n  ${name} includes platform/${header}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "headers inside the platform, included from outside it (platform/README.md lists the public ones):${failures}")
endif()
