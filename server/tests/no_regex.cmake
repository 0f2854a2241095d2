# Fails when a source of the service or the host uses std::regex. libstdc++'s
# matcher recurses once per character, so a long enough input (a pasted link, a
# spreadsheet cell, a downloaded manifest) overflows the stack and kills the
# process. Read outside input with a hand parser; tests may use regular
# expressions on their own, short inputs.
# cmake -DROOT=<repository> -P no_regex.cmake
file(GLOB_RECURSE sources
  ${ROOT}/server/*.cpp ${ROOT}/server/*.h ${ROOT}/server/*.hpp
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/src/*.hpp)
set(found "")
foreach(path IN LISTS sources)
  if(path MATCHES "_test\\.cpp$")
    continue()
  endif()
  file(STRINGS ${path} lines REGEX "std::regex|std::wregex|<regex>|std::basic_regex")
  if(lines)
    file(RELATIVE_PATH name ${ROOT} ${path})
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "std::regex outside tests (read the input by hand instead):\n  ${listed}")
endif()
