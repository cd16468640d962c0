# Installs the build into a fresh prefix and plays the installed game from there: content found
# beside the executable, never through the sources; and a game whose content is gone says so.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/missiondrive share/missiondrive/content/scenes/build.json
        share/applications/com.missiondrive.game.desktop share/metainfo/com.missiondrive.game.metainfo.xml
        share/icons/hicolor/256x256/apps/com.missiondrive.game.png share/doc/missiondrive/LICENSE
        share/doc/missiondrive/copyright share/man/man6/missiondrive.6)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()
if(IS_SYMLINK ${WORK}/prefix/share/missiondrive/content)
  message(FATAL_ERROR "the installed content is a link into the build")
endif()

execute_process(COMMAND ${WORK}/prefix/bin/missiondrive --headless --script ${SCRIPT} --data-dir ${WORK}/data
  --config=mission.seed=1
  OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed its scenario (exit ${rc})\n${report}\n${errors}")
endif()
if(NOT EXISTS ${WORK}/data/logs/missiondrive.log)
  message(FATAL_ERROR "the installed game wrote no log file in its data folder")
endif()

file(RENAME ${WORK}/prefix/share/missiondrive ${WORK}/prefix/share/moved)
execute_process(COMMAND ${WORK}/prefix/bin/missiondrive --headless --frames 1 --data-dir ${WORK}/data
  OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 2 OR NOT errors MATCHES "no game content in ${WORK}/prefix/share/missiondrive/content")
  message(FATAL_ERROR "without its content the game exited ${rc}: ${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env MISSIONDRIVE_CONTENT_DIR=${WORK}/prefix/share/moved/content
  ${WORK}/prefix/bin/missiondrive --headless --frames 1 --data-dir ${WORK}/data
  OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "MISSIONDRIVE_CONTENT_DIR was not followed (exit ${rc}): ${errors}")
endif()
file(REMOVE_RECURSE ${WORK})
