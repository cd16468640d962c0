# Runs one scenario in a fresh data folder; a scenario may carry a sibling .args file with extra
# command-line flags (one per line). The game runs in the scenario's folder, so file paths in an
# .args file are relative to it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(extra_args)
string(REGEX REPLACE "\\.json$" ".args" args_file ${SCRIPT})
if(EXISTS ${args_file})
  file(STRINGS ${args_file} extra_args)
endif()
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
execute_process(
  COMMAND ${GAME} --headless --script ${SCRIPT} --data-dir ${WORK} ${extra_args}
  WORKING_DIRECTORY ${script_dir}
  OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE rc)
file(WRITE ${WORK}/report.json "${report}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario failed (exit ${rc})\n${report}\n${errors}")
endif()
