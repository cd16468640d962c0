# Runs every generator of shipped content into a fresh temporary folder and fails when anything it
# writes differs from content/, or when content/ holds a file in a generated folder that no
# generator writes any more. Fix a failure by running the generator named in the message (see
# content/scenes/README.md) and committing what it wrote.
#
#   cmake -DSOURCE=<source tree> -DSOUNDGEN=... -DMODELGEN=... -DAVATARS=... -DICONS=...
#         -DSPRITES=... -DPROMO=... -DAPPICON=... -DTEXTURES=... -DPYTHON=python3 -P regenerate.cmake

cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)

string(RANDOM LENGTH 12 suffix)
if(DEFINED ENV{TMPDIR})
  set(tmp "$ENV{TMPDIR}")
else()
  set(tmp "/tmp")
endif()
set(out "${tmp}/md_regenerate_${suffix}")
file(MAKE_DIRECTORY "${out}/audio" "${out}/models" "${out}/sprites" "${out}/textures")

set(failed "")
function(generate what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT rc EQUAL 0)
    set(failed "${failed}${what} failed (${rc}): ${stderr}\n" PARENT_SCOPE)
  endif()
endfunction()
generate("md_soundgen" "${SOUNDGEN}" "${out}/audio")
generate("md_modelgen" "${MODELGEN}" "${out}/models")
generate("md_gen_avatars" "${AVATARS}" "${out}/sprites")
generate("md_gen_icons" "${ICONS}" "${out}/sprites")
generate("md_spritegen" "${SPRITES}" "${out}/sprites")
generate("md_texgen" "${TEXTURES}" "${out}/textures")
generate("md_promo_server --write-builtin" "${PROMO}" --write-builtin "${out}/sprites")
# The application icon ships with the package, in dist/icons/.
generate("md_gen_app_icon" "${APPICON}" "${out}/dist/icons")
generate("tools/levels/build_game_play.py" "${PYTHON}" "${SOURCE}/tools/levels/build_game_play.py" "${out}")
# The showcase measures the models: it reads the ones just made.
generate("tools/levels/build_showcase.py" "${PYTHON}" "${SOURCE}/tools/levels/build_showcase.py" "${out}")

set(content "${SOURCE}/content")
file(GLOB_RECURSE written RELATIVE "${out}" "${out}/*")
list(SORT written)
set(differ "")
foreach(f IN LISTS written)
  if(f MATCHES "^dist/")
    set(shipped_file "${SOURCE}/${f}")
  else()
    set(shipped_file "${content}/${f}")
  endif()
  if(NOT EXISTS "${shipped_file}")
    string(APPEND differ "  ${f}: new, not shipped\n")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${out}/${f}" "${shipped_file}"
                    RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      string(APPEND differ "  ${f}: differs\n")
    endif()
  endif()
endforeach()
# These folders hold generated files only.
foreach(folder audio models sprites textures levels)
  file(GLOB shipped RELATIVE "${content}" "${content}/${folder}/*")
  foreach(f IN LISTS shipped)
    if(NOT f IN_LIST written)
      string(APPEND differ "  ${f}: no generator writes it any more\n")
    endif()
  endforeach()
endforeach()
list(LENGTH written count)
file(REMOVE_RECURSE "${out}")

if(failed OR differ)
  message(FATAL_ERROR "${failed}Generated content is out of date (regenerate and commit):\n${differ}")
endif()
message(STATUS "regenerate: ${count} generated files, all as shipped")
