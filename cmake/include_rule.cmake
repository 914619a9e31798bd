# The include rule, checked before anything is compiled: a file names a header
# by its folder (or, for a header of its own folder, by its bare name), never
# with "." or ".." in the path, and only from a folder whose library its own
# library links directly; a header that is reachable only through another
# library's public link does not count.
#
#   cmake -DRULES=<file> -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P include_rule.cmake
#
# RULES has one line per library and file it compiles or exposes:
#   <library>|<file>|<include paths it may use, separated by ;>
# An include path is a folder under src/ ("play") or one header ("platform/platform.h").
# On any breach the script names each one and fails.

if(NOT RULES OR NOT SOURCE_DIR)
  message(FATAL_ERROR "include_rule.cmake needs RULES and SOURCE_DIR")
endif()

set(breaches 0)

function(kqm_breach file number text why)
  message("${file}:${number}: ${text}: ${why}")
  math(EXPR n "${breaches} + 1")
  set(breaches ${n} PARENT_SCOPE)
endfunction()

# The line number of the first line holding text, for the message.
function(kqm_line_of file text out)
  file(READ ${file} content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks n)
  math(EXPR n "${n} + 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(kqm_check_include file text library allowed)
  if(NOT text MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
    kqm_line_of(${file} "${text}" number)
    kqm_breach(${file} ${number} "${text}" "an include the rule cannot read")
    set(breaches ${breaches} PARENT_SCOPE)
    return()
  endif()
  set(quoted 0)
  if(CMAKE_MATCH_1 STREQUAL "\"")
    set(quoted 1)
  endif()
  set(path "${CMAKE_MATCH_2}")
  if(path MATCHES "(^|/)\\.\\.?(/|$)" OR path MATCHES "^/" OR path MATCHES "//" OR path MATCHES "\\\\")
    kqm_line_of(${file} "${text}" number)
    kqm_breach(${file} ${number} "${text}" "a path with . or .. or an absolute path gets round the folders")
    set(breaches ${breaches} PARENT_SCOPE)
    return()
  endif()
  if(NOT path MATCHES "/")
    get_filename_component(dir ${file} DIRECTORY)
    if(quoted AND NOT EXISTS ${dir}/${path})
      kqm_line_of(${file} "${text}" number)
      kqm_breach(${file} ${number} "${text}" "a bare name is for a header of the file's own folder")
      set(breaches ${breaches} PARENT_SCOPE)
    endif()
    return()
  endif()
  string(REGEX REPLACE "/.*" "" first "${path}")
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${first})
    return()                         # a library outside src/ (SDL, zlib)
  endif()
  foreach(entry ${allowed})
    if(path STREQUAL entry)
      return()
    endif()
    if(IS_DIRECTORY ${SOURCE_DIR}/${entry})
      string(LENGTH "${entry}/" length)
      string(SUBSTRING "${path}" 0 ${length} start)
      if(start STREQUAL "${entry}/")
        return()
      endif()
    endif()
  endforeach()
  kqm_line_of(${file} "${text}" number)
  kqm_breach(${file} ${number} "${text}" "${library} does not link the library of ${path}")
  set(breaches ${breaches} PARENT_SCOPE)
endfunction()

file(STRINGS ${RULES} rules)
foreach(rule ${rules})
  string(REPLACE "|" ";" fields "${rule}")
  list(GET fields 0 library)
  list(GET fields 1 file)
  list(SUBLIST fields 2 -1 allowed)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    kqm_check_include(${file} "${line}" ${library} "${allowed}")
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "${breaches} include(s) break the include rule")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
