# Warnings apply to our own code only; as errors when QUORVEL_WERROR is on (CI).
set(QUORVEL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports these inside libstdc++ once inlining is deep (-O2 and -O3): false positives.
  list(APPEND QUORVEL_WARNINGS -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
endif()
if(QUORVEL_WERROR)
  list(APPEND QUORVEL_WARNINGS -Werror)
endif()

if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# quorvel_library(NAME folder SOURCES ... DEPS ...)
# One static library per source folder, so the layering shows in the link graph.
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  quorvel_use_shared_pch(${name})
endfunction()

# One precompiled header for the whole build (quorvel_pch), reused by every
# library, test and benchmark: a header per target cost 120 MB each. It only
# speeds the build up; no source relies on what it holds.
function(quorvel_use_shared_pch target)
  if(QUORVEL_PCH AND NOT target STREQUAL "quorvel_pch")
    target_precompile_headers(${target} REUSE_FROM quorvel_pch)
  endif()
endfunction()

# Component types register themselves from static initialisers, so component
# libraries are linked whole into programs; otherwise the linker drops them.
function(quorvel_link_components target)
  foreach(lib ${ARGN})
    add_dependencies(${target} ${lib})
    target_link_libraries(${target} PRIVATE -Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive ${lib})
  endforeach()
endfunction()

# The component libraries of the game binary. Programs that run the game's scenes (the binary,
# window_bench, the soak) link this one list, so a library added to the game reaches them all.
set(QUORVEL_GAME_COMPONENTS quorvel_core quorvel_gfx quorvel_anim quorvel_media quorvel_ui quorvel_touch quorvel_gl
    quorvel_physics quorvel_nav quorvel_play quorvel_ads quorvel_social quorvel_menus quorvel_render quorvel_world)
# The Village headless: the village's characters, its rendering utilities and the engine parts
# they stand on, without the renderer or the levels (village_bench, char_bench).
set(QUORVEL_VILLAGE_COMPONENTS quorvel_world quorvel_scene quorvel_model quorvel_nav quorvel_physics quorvel_anim
    quorvel_gfx quorvel_ui quorvel_touch quorvel_media quorvel_store quorvel_input quorvel_render quorvel_core)
