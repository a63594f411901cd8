# Plays one replay through the real program and checks its trace:
#   cmake -DGAME=... -DCHECKER=... -DSCRIPT=... -DEXPECT=... -DASSETS=... -DWORK=... -P run_replay.cmake
# Each run starts from an empty data directory. The runner must exit 0.
# A NAME.args file beside the script adds options (e.g. --scene NAME).
# -DREMINDERS=ON plays it with reminders on: a player who plays it through
# is never reminded (EXPECT may then be empty: no trace check).
string(REGEX REPLACE "\\.txt$" ".args" ARGS_FILE "${SCRIPT}")
set(EXTRA_ARGS)
if(EXISTS "${ARGS_FILE}")
  file(STRINGS "${ARGS_FILE}" lines)
  foreach(line ${lines})
    if(NOT line MATCHES "^#")
      separate_arguments(parts UNIX_COMMAND "${line}")
      list(APPEND EXTRA_ARGS ${parts})
    endif()
  endforeach()
endif()
if(REMINDERS)
  list(APPEND EXTRA_ARGS --reminders on)
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
execute_process(
  COMMAND "${GAME}" --headless --script "${SCRIPT}" --trace "${WORK}/trace.jsonl"
          --assets "${ASSETS}" --data "${WORK}/data" --seed 1 ${EXTRA_ARGS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the runner exited with ${status}; trace: ${WORK}/trace.jsonl")
endif()
if(REMINDERS)
  file(STRINGS "${WORK}/trace.jsonl" reminded REGEX "\"type\":\"reminder\"")
  if(reminded)
    message(FATAL_ERROR "reminded while played through: ${reminded}; trace: ${WORK}/trace.jsonl")
  endif()
endif()
if(EXPECT)
  execute_process(COMMAND "${CHECKER}" "${WORK}/trace.jsonl" "${EXPECT}" RESULT_VARIABLE checked)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the trace does not meet ${EXPECT}; trace: ${WORK}/trace.jsonl")
  endif()
endif()
