# Holds every subsystem to the ones it stands on: a file includes only its own subsystem's headers and those of
# the subsystems below it. Run as: cmake -DROOT=<source folder> -P tests/native/layers.cmake
# Each rule: folder, the first path parts its includes may start with, and whether it may include the
# configuration's headers (config/, included by bare name).
cmake_minimum_required(VERSION 3.25)
set(rules
  "src/base|base|no"
  "config|base|yes"
  "src/os|base,os|no"
  "src/mouse_hook|base,mouse_hook|no"
  "src/shell|base,os,shell|yes"
  "src/native_share|base,os,shell,native_share|no"
)
set(broken "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  list(GET parts 2 bare)
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
      if(included MATCHES "/")
        string(REGEX REPLACE "/.*" "" first "${included}")
        if(NOT first IN_LIST allowed)
          list(APPEND broken "${source}: ${included}")
        endif()
      elseif(NOT bare STREQUAL "yes")
        list(APPEND broken "${source}: ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes across the layers:\n  ${text}")
endif()
message(STATUS "every subsystem includes only its own headers and those below it")
