# The tests that attack the programs with POSIX calls (signals, file size
# limits, FIFOs, devices, fork and exec, other users): built where those
# exist, not on Windows, where the rest of the tests are built and every
# window test runs. The windows preset compiles every other test source
# for Windows as a check (cmake/windows_syntax.cmake), and the tests
# outside tests/platform include no system header.
set(DOTLOOM_POSIX_ONLY_TESTS
  tests/file_write_test.cpp
  tests/image_load_faults_test.cpp
  tests/platform/child_process_posix_test.cpp
  tests/render_test.cpp
  tools/check/check_test.cpp
  tools/check/formats_test.cpp
  tools/check/process_test.cpp
  tools/grade/grade_test.cpp
  tests/shell_output.h
)
# And those that talk to an X server: two tests (libxcb) and the window
# drivers' client (Xlib).
set(DOTLOOM_X_ONLY_TESTS tests/app_test.cpp tests/image_widget_test.cpp
  tests/x_client.h)
