# rangedraw_target_row(NAME COLUMN...): sets RANGEDRAW_<COLUMN> to that cell
# of row NAME of packaging/targets, the table of the release's targets.
function(rangedraw_target_row name)
  execute_process(COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/targets
                          --row ${name} ${ARGN}
                  OUTPUT_VARIABLE row ERROR_VARIABLE error RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  string(REPLACE " " ";" row "${row}")
  foreach(column IN LISTS ARGN)
    list(POP_FRONT row cell)
    if(cell STREQUAL "-")
      set(cell "")
    endif()
    set(RANGEDRAW_${column} "${cell}" PARENT_SCOPE)
  endforeach()
endfunction()
