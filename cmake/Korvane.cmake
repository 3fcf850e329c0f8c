# korvane_library(<folder> [EXCLUDE <regex>] [DEPS <targets>...])
# One static library per source folder, named kv_<folder>, built from every .cpp/.h/.ui in it.
# A folder without sources yet gives an interface library, so dependants still link.
function(korvane_library folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/*.ui)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    add_library(kv_${folder} STATIC ${sources})
    target_include_directories(kv_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(kv_${folder} PUBLIC ${ARG_DEPS})
    korvane_rerun_moc_on_new_files(kv_${folder} "${sources}")
  else()
    add_library(kv_${folder} INTERFACE)
    target_include_directories(kv_${folder} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(kv_${folder} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Ninja's moc step does not notice a file added to an existing build folder (CMake 3.25 knows
# only the files it parsed last time). When the globbed list changes, drop moc's time stamp so
# that the next build scans again.
function(korvane_rerun_moc_on_new_files target sources)
  set(list_file ${CMAKE_BINARY_DIR}/autogen-lists/${target}.txt)
  string(REPLACE ";" "\n" content "${sources}")
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${content}\n")
    file(WRITE ${list_file} "${content}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# korvane_test(<folder> [DEPS <targets>...])
# One GoogleTest program per library: tests/<folder>/*.cpp with the shared test main.
function(korvane_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp
       ${CMAKE_SOURCE_DIR}/tests/${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE kv_testsupport ${ARG_DEPS})
  korvane_rerun_moc_on_new_files(test_${folder} "${sources}")
  set_target_properties(test_${folder} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(test_${folder}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
               TIMEOUT 300)
endfunction()

# korvane_add_sanitizer_options(<folder>)
# Links the sanitizers' run-time options into every program defined in <folder> and below, so a
# sanitized program behaves the same however it is started (by ctest, by a test, or by hand).
function(korvane_add_sanitizer_options folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/SanitizerOptions.cpp)
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    korvane_add_sanitizer_options(${subfolder})
  endforeach()
endfunction()
