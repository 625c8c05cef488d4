# Every test that opens a window (or starts the application) asks ctest for an X display of its own: the resource
# "displays", one per test (PEDALWICK_TEST_DISPLAY_RESOURCE in its RESOURCE_GROUPS). Whoever runs ctest says which
# displays there are:
# - scripts/test-env starts a pool of virtual displays and names their resource specification in
#   PEDALWICK_TEST_DISPLAY_POOL, so that window tests run side by side, each on a display no other test uses;
# - otherwise the one display the run was started on ($DISPLAY), given to one window test at a time.
# The test reads what it was given from CTEST_RESOURCE_GROUP_<n>_DISPLAYS ("id:<number>,slots:1": the display
# ":<number>", or "id:inherited": $DISPLAY as it is). `ctest --resource-spec-file` overrides both.
set(PEDALWICK_TEST_DISPLAY_RESOURCE displays:1)

set(PEDALWICK_INHERITED_DISPLAY_SPEC ${CMAKE_BINARY_DIR}/test-displays/inherited.json)
file(WRITE ${PEDALWICK_INHERITED_DISPLAY_SPEC}
  "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"displays\": [{\"id\": \"inherited\", \"slots\": 1}]}]}\n")
# ctest runs this file as it reads the tests, with the environment of its own run.
set(PEDALWICK_TEST_DISPLAY_CHOICE ${CMAKE_BINARY_DIR}/test-displays/choose.cmake)
file(WRITE ${PEDALWICK_TEST_DISPLAY_CHOICE} "\
if(DEFINED ENV{PEDALWICK_TEST_DISPLAY_POOL})
  set(CTEST_RESOURCE_SPEC_FILE \"\$ENV{PEDALWICK_TEST_DISPLAY_POOL}\")
else()
  set(CTEST_RESOURCE_SPEC_FILE \"${PEDALWICK_INHERITED_DISPLAY_SPEC}\")
endif()
")

# Makes ctest started in `directory` (the top of the build tree, or a folder of tests below it) choose the displays.
function(pedalwick_choose_test_displays directory)
  set_property(DIRECTORY ${directory} APPEND PROPERTY TEST_INCLUDE_FILES ${PEDALWICK_TEST_DISPLAY_CHOICE})
endfunction()
pedalwick_choose_test_displays(${CMAKE_SOURCE_DIR})
