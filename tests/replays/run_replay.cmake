# Plays one replay through the real program and checks its trace:
#   cmake -DGAME=... -DCHECKER=... -DSCRIPT=... -DEXPECT=... -DASSETS=... -DWORK=... -P run_replay.cmake
# Each run starts from an empty data directory. The runner must exit 0.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
execute_process(
  COMMAND "${GAME}" --headless --script "${SCRIPT}" --trace "${WORK}/trace.jsonl"
          --assets "${ASSETS}" --data "${WORK}/data" --seed 1
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the runner exited with ${status}; trace: ${WORK}/trace.jsonl")
endif()
execute_process(COMMAND "${CHECKER}" "${WORK}/trace.jsonl" "${EXPECT}" RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the trace does not meet ${EXPECT}; trace: ${WORK}/trace.jsonl")
endif()
