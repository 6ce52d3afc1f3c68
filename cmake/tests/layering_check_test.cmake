# Configures the fixture tree once per case, in one build folder so the
# compiler is looked at once: the sound tree configures; each way of reaching
# the shell's libraries from a subsystem stops with the chain of links named. Run with -DQV_SOURCE=<source root> -DQV_WORK=<scratch folder>
# -DQV_GENERATOR=<generator>.
cmake_minimum_required(VERSION 3.25)
set(cases
  "sound|"
  "direct|chart/ must not link the shell's program libraries: qv_chart_ui -> qv_shell_ui"
  "through_private_link|chart_ui_tests -> qv_go_between -> qv_shell"
  "through_alias|chart_ui_tests -> qv_go_between -> qv_shell")
set(failures)
set(build ${QV_WORK}/tree)
file(REMOVE_RECURSE ${QV_WORK})
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${QV_SOURCE}/cmake/tests/layering_fixture -B ${build} -G ${QV_GENERATOR}
            -DQV_SOURCE=${QV_SOURCE} -DQV_FIXTURE_CASE=${name}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${out} ${err}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: the sound tree was refused: ${text}")
    endif()
  else()
    string(FIND "${text}" "${expected}" at)
    if(result EQUAL 0)
      list(APPEND failures "${name}: configured although a subsystem reaches the shell")
    elseif(at EQUAL -1)
      list(APPEND failures "${name}: refused without naming '${expected}': ${text}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${QV_WORK})
if(failures)
  string(JOIN "\n" report ${failures})
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "layering check: every case as expected")
