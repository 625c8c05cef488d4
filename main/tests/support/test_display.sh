# Sourced by the shell tests that open windows: points DISPLAY at the X display ctest reserved for the test
# (cmake/TestDisplays.cmake), which the programs it starts inherit; outside ctest, or given "inherited", DISPLAY
# stays as it is. As in support/test_display.hpp, a display of the test environment's pool is taken by a lock on
# its file, held on a descriptor of this shell until it ends: the reserved one if free, else any free one, else the
# reserved one once its test has ended (another ctest run in the same environment hands out the same displays).
for ((group = 0; group < ${CTEST_RESOURCE_GROUP_COUNT:-0}; group++)); do
  type_variable=CTEST_RESOURCE_GROUP_$group
  [ "${!type_variable}" = displays ] || continue
  reservation_variable=${type_variable}_DISPLAYS
  reservation=${!reservation_variable}  # id:<number>,slots:1
  number=${reservation#id:}
  number=${number%%,*}
  if [ "$number" != inherited ] && [ -n "${PEDALWICK_TEST_DISPLAY_POOL:-}" ]; then
    locks=$(dirname "$PEDALWICK_TEST_DISPLAY_POOL")
    taken=""
    for lock in "$locks/$number.lock" "$locks"/*.lock; do
      exec {display_lock}<"$lock"
      if flock -n "$display_lock"; then taken=$(basename "$lock" .lock); break; fi
      exec {display_lock}<&-
    done
    if [ -z "$taken" ]; then
      exec {display_lock}<"$locks/$number.lock"
      flock "$display_lock" && taken=$number
    fi
    number=$taken
  fi
  [ "$number" = inherited ] || export DISPLAY=":$number"
  break
done
unset group type_variable reservation_variable reservation number locks taken lock
