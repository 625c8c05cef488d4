# Sourced by the shell tests that open windows: points DISPLAY at the X display ctest reserved for the test
# (cmake/TestDisplays.cmake), which the programs it starts inherit; outside ctest, or given "inherited", DISPLAY
# stays as it is.
for ((group = 0; group < ${CTEST_RESOURCE_GROUP_COUNT:-0}; group++)); do
  type_variable=CTEST_RESOURCE_GROUP_$group
  [ "${!type_variable}" = displays ] || continue
  reservation_variable=${type_variable}_DISPLAYS
  reservation=${!reservation_variable}  # id:<number>,slots:1
  id=${reservation#id:}
  id=${id%%,*}
  [ "$id" = inherited ] || export DISPLAY=":$id"
  break
done
unset group type_variable reservation_variable reservation id
