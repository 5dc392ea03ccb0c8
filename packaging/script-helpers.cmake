# Helpers for the scripts that cpack runs on a package (archive.cmake,
# post-build.cmake). Messages name the script that included this file.
get_filename_component(rangedraw_script "${CMAKE_PARENT_LIST_FILE}" NAME)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${rangedraw_script}: ${text}")
endfunction()

# Sets <var> to the first of the programs named, or stops.
function(find_tool var)
  find_program(${var} NAMES ${ARGN} NO_CACHE)
  if(NOT ${var})
    fail("${ARGV1} not found (Debian: apt-get install ${ARGV1})")
  endif()
  set(${var} "${${var}}" PARENT_SCOPE)
endfunction()

# Runs a command in <dir>, stopping on failure.
function(run dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    fail("${ARGN} failed (${status}): ${errors}")
  endif()
endfunction()

# Packs <names> under <dir> into the gzipped tarball <out>, the same byte for
# byte wherever and whenever: GNU tar's own format, SOURCE_DATE_EPOCH as
# every time, modes 0755 and 0644 only, no ACLs or extended attributes, and
# no name or time in the gzip header. OWNER takes tar's options for whose
# the members are and in what order they go, NAMES what goes in.
function(tar_gz dir out)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "OWNER;NAMES")
  find_tool(tar gtar tar)
  find_tool(gzip gzip)
  execute_process(COMMAND "${tar}" --version OUTPUT_VARIABLE version)
  if(NOT version MATCHES "GNU tar")
    fail("${tar} is not GNU tar, which the options below need")
  endif()
  execute_process(
    COMMAND "${tar}" --create --file=- --format=gnu "--mtime=@$ENV{SOURCE_DATE_EPOCH}"
            --mode=u=rwX,go=rX --no-acls --no-xattrs ${arg_OWNER} ${arg_NAMES}
    COMMAND "${gzip}" -9n
    WORKING_DIRECTORY "${dir}" OUTPUT_FILE "${out}" RESULTS_VARIABLE statuses
    ERROR_VARIABLE errors)
  if(NOT statuses STREQUAL "0;0")
    fail("tar | gzip failed on ${out} (${statuses}): ${errors}")
  endif()
endfunction()
