cmake_policy(SET CMP0057 NEW)
# Fails naming every include in the front ends under SOURCE_DIR (ui, app, cli) of a core folder other
# than the session, the settings and the plain text helpers: the front ends reach the core through
# the session, whose headers hand out the value types they show.
set(allowed session settings text ui)
file(GLOB_RECURSE files ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp
  ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/cli/*.cpp)
set(found "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
  foreach(line ${lines})
    string(REGEX MATCH "\"([a-z_]+)/" unused "${line}")
    if(NOT CMAKE_MATCH_1 IN_LIST allowed)
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      string(APPEND found "\n  ${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "front-end includes below the session:${found}")
endif()
