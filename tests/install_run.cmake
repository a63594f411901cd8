# Installs the build into a fresh prefix and plays a replay with the
# installed program from an unrelated working directory, so it must find its
# assets beside itself:
#   cmake -DBUILD=... -DCHECKER=... -DSCRIPT=... -DEXPECT=... -DWORK=... [-DVALIDATE=desktop-file-validate] -P install_run.cmake
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
file(MAKE_DIRECTORY "${WORK}/elsewhere" "${WORK}/data")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install into ${prefix} failed (${status})")
endif()

set(game "${prefix}/bin/marzipanville")
foreach(file "${game}" "${prefix}/share/marzipanville/assets/exitMenu.csb"
             "${prefix}/share/applications/marzipanville.desktop")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ "${prefix}/share/applications/marzipanville.desktop" entry)
if(NOT entry MATCHES "\nExec=${prefix}/bin/marzipanville\n")
  message(FATAL_ERROR "the desktop entry does not start the installed program:\n${entry}")
endif()
# The icon the entry names is in the theme, at the sizes menus ask for.
if(NOT entry MATCHES "\nIcon=marzipanville\n")
  message(FATAL_ERROR "the desktop entry names no icon:\n${entry}")
endif()
foreach(size 32 48 64 128 256)
  if(NOT EXISTS "${prefix}/share/icons/hicolor/${size}x${size}/apps/marzipanville.png")
    message(FATAL_ERROR "no ${size}x${size} icon installed")
  endif()
endforeach()
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${prefix}/share/applications/marzipanville.desktop"
                  RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${said}")
  endif()
endif()

# The installed tree, not the source tree it was built from.
execute_process(COMMAND "${game}" --help WORKING_DIRECTORY "${WORK}/elsewhere"
                OUTPUT_VARIABLE usage RESULT_VARIABLE status)
string(FIND "${usage}" "(default ${prefix}/share/marzipanville/assets)" at)
if(NOT status EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the installed program does not default to its own assets:\n${usage}")
endif()

execute_process(
  COMMAND "${game}" --headless --script "${SCRIPT}" --trace "${WORK}/trace.jsonl" --data "${WORK}/data" --seed 1
  WORKING_DIRECTORY "${WORK}/elsewhere" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed runner exited with ${status}; trace: ${WORK}/trace.jsonl")
endif()
execute_process(COMMAND "${CHECKER}" "${WORK}/trace.jsonl" "${EXPECT}" RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the trace does not meet ${EXPECT}; trace: ${WORK}/trace.jsonl")
endif()
