# Warnings are errors in the presets and CI only: a plain `cmake -B build` must build even where a compiler
# version warns falsely inside the standard library.
option(SHOOTER_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)

# Floating-point results must not depend on whether the compiler fuses multiply-adds: replays and state
# hashes compare across machines.
add_compile_options(-ffp-contract=off)

# Rebuilds and CI reuse unchanged objects when ccache is installed.
find_program(SHOOTER_CCACHE ccache)
if(SHOOTER_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${SHOOTER_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${SHOOTER_CCACHE})
endif()

# Options applied to the project's own targets only (never to third-party code).
function(shooter_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(SHOOTER_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

if(SHOOTER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SHOOTER_FUZZ needs clang (the asan preset sets it)")
  endif()
  # The sanitizers, and coverage for libFuzzer, in every object: one build serves the sanitizer tests and the
  # fuzz targets. Only the fuzz executables link the fuzzer's main; in the others the coverage hooks are
  # inert.
  # clang 14 cannot assemble the function-type check in coroutine frames, so that one check is left out.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SHOOTER_SANITIZE AND NOT SHOOTER_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Folders are listed one by one. A folder with a CMakeLists.txt under dir that is not in the list fails the
# configure step, so new code or tests are never skipped silently.
function(shooter_check_listed dir)
  file(GLOB lists RELATIVE ${dir} ${dir}/*/CMakeLists.txt)
  foreach(list ${lists})
    get_filename_component(folder ${list} DIRECTORY)
    if(NOT folder IN_LIST ARGN)
      message(FATAL_ERROR "${dir}/${folder} has a CMakeLists.txt but is not listed in its parent CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# A gameplay layer: a static library named after its folder.
function(shooter_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  if(L_SOURCES)
    add_library(${name} STATIC ${L_SOURCES})
  else()
    add_library(${name} INTERFACE)
  endif()
  if(L_SOURCES)
    shooter_target_options(${name})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# A folder of the gameplay layer (input, camera, weapons, inventory, ai, character, props, ui, level). These folders
# call each other (a character writes its HUD, a soldier damages a character, ...), so each is an object
# library of its own and together they form the `gameplay` library.
function(shooter_gameplay_folder name)
  cmake_parse_arguments(L "" "" "SOURCES" ${ARGN})
  add_library(${name} OBJECT ${L_SOURCES})
  shooter_target_options(${name})
  target_link_libraries(${name} PUBLIC common)
  set_property(GLOBAL APPEND PROPERTY SHOOTER_GAMEPLAY_FOLDERS ${name})
endfunction()
