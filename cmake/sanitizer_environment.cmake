# Every ctest run of a sanitized build gets these settings, whether through
# a preset or ctest --test-dir: stop at the first report, with a stack, and
# skip only the library noise named in the suppression files (each entry
# says why). Options already in the environment come after these, so they
# win.
set(supp ${PROJECT_SOURCE_DIR}/tests/sanitizers)
set(asan_options "detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=${supp}/asan.supp")
set(lsan_options "suppressions=${supp}/lsan.supp:print_suppressions=0")
set(ubsan_options "halt_on_error=1:print_stacktrace=1:suppressions=${supp}/ubsan.supp")

# Mesa unloads its GL driver when a program closes its display. Whatever
# the driver's own globals still pointed to then looks leaked at exit, in a
# module LeakSanitizer can no longer name, so no suppression can single it
# out. Preloading the driver keeps it mapped; it defines no allocator, and
# the sanitizer runtime still comes before every library that does.
set(preload "")
if(DOTLOOM_BUILD_TESTS)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_get_variable(dri_dir dri dridriverdir)
  endif()
  find_library(DOTLOOM_GL_DRIVER swrast_dri.so
    HINTS ${dri_dir} PATH_SUFFIXES dri
    DOC "Mesa's software GL driver, preloaded in sanitized test runs")
  if(DOTLOOM_GL_DRIVER)
    set(preload ${DOTLOOM_GL_DRIVER})
    string(APPEND asan_options ":verify_asan_link_order=0")
  else()
    message(WARNING "no Mesa swrast_dri.so found (Debian: libgl1-mesa-dri): "
      "GL driver allocations may show as leaks")
  endif()
endif()

set(file ${PROJECT_BINARY_DIR}/dotloom_sanitizer_environment.cmake)
file(WRITE ${file} "# Written by cmake/sanitizer_environment.cmake.\n")
foreach(pair ASAN_OPTIONS:asan_options LSAN_OPTIONS:lsan_options
    UBSAN_OPTIONS:ubsan_options)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 value)
  file(APPEND ${file} "if(\"\$ENV{${name}}\" STREQUAL \"\")
  set(ENV{${name}} \"${${value}}\")
else()
  set(ENV{${name}} \"${${value}}:\$ENV{${name}}\")
endif()
")
endforeach()
if(preload)
  file(APPEND ${file} "if(\"\$ENV{LD_PRELOAD}\" STREQUAL \"\")
  set(ENV{LD_PRELOAD} \"${preload}\")
else()
  set(ENV{LD_PRELOAD} \"${preload}:\$ENV{LD_PRELOAD}\")
endif()
")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
  TEST_INCLUDE_FILES ${file})
