# What each fuzz target links besides the core libraries, and the fixture builders it
# uses: shared by the fuzz build and the tests' replay of the seed corpora
# (fuzz/seeds/<target>/).
function(orvanta_fuzz_target target name)
  set(_links orvanta_core orvanta_platform orvanta_script)
  if(name STREQUAL "fuzz_mesh_text" OR name STREQUAL "fuzz_mesh_load" OR name STREQUAL "fuzz_mesh_binary")
    list(APPEND _links orvanta_mesh)
  elseif(name STREQUAL "fuzz_saved_game" OR name STREQUAL "fuzz_object_lines"
         OR name STREQUAL "fuzz_level_files")
    list(APPEND _links orvanta_session_fixture orvanta_app)
  elseif(name STREQUAL "fuzz_parameter_file")
    list(APPEND _links orvanta_gamedata)
  elseif(name STREQUAL "fuzz_sound_packs")
    list(APPEND _links orvanta_audio)
  elseif(name STREQUAL "fuzz_texture_file")
    list(APPEND _links orvanta_render)
  endif()
  if(name STREQUAL "fuzz_object_lines")
    list(APPEND _links orvanta_data_writers)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${_links})
endfunction()
