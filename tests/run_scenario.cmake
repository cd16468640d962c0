# Runs one scenario in a fresh data folder; a scenario may carry a sibling .args file with extra
# command-line flags (one per line). The game runs in the scenario's folder, so file paths in an
# .args file are relative to it.
# A window_*.json scenario plays in the real window on a virtual X display (xvfb-run); without
# one the test says SKIPPED (ctest reports it as skipped).
# Unless the .args file sets "mission.seed", the mission's random choices use seed 1.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(extra_args)
string(REGEX REPLACE "\\.json$" ".args" args_file ${SCRIPT})
if(EXISTS ${args_file})
  file(STRINGS ${args_file} extra_args)
endif()
# The mission's random choices (traffic, props) are fixed so a scenario plays the same each time;
# an .args file may pick another seed.
if(NOT extra_args MATCHES "mission\\.seed=")
  list(APPEND extra_args "--config=mission.seed=1")
endif()
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
get_filename_component(script_name ${SCRIPT} NAME)
if(script_name MATCHES "^window_")
  find_program(XVFB_RUN xvfb-run)
  find_program(XVFB Xvfb)
  if(NOT XVFB_RUN OR NOT XVFB)
    message("SKIPPED: ${script_name} needs Xvfb and xvfb-run (scripts/setup.sh installs them)")
    return()
  endif()
  # Parallel tests start their search for a free display at different numbers, so two of them
  # do not both find the same one free and race to take it.
  string(MD5 name_hash ${script_name})
  string(SUBSTRING ${name_hash} 0 3 name_hex)
  math(EXPR first_display "100 + (0x${name_hex} % 800)")
  # WINDOW_ENV: variables for the game in a window (a sanitized build keeps the GL driver loaded).
  set(game ${GAME})
  if(WINDOW_ENV)
    set(game env ${WINDOW_ENV} ${GAME})
  endif()
  set(command ${XVFB_RUN} -a -n ${first_display} -s "-screen 0 1280x720x24" ${game} --script ${SCRIPT})
else()
  set(command ${GAME} --headless --script ${SCRIPT})
endif()
execute_process(
  COMMAND ${command} --data-dir ${WORK} ${extra_args}
  WORKING_DIRECTORY ${script_dir}
  OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE rc)
file(WRITE ${WORK}/report.json "${report}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario failed (exit ${rc})\n${report}\n${errors}")
endif()
