# Build step (cmake -P): makes the player module, the bundle that becomes the resource PlayerCode.
#
#   cmake -DNPM=<npm> -DWORK=<folder> -DOUTPUT=<bundle.tar> -P FetchPlayer.cmake
#
# 1. Fetches the pinned package tarball with npm into WORK (kept there, so a rebuild fetches
#    nothing while the tarball still matches).
# 2. Checks the tarball's SHA-512 against the recorded one: downloaded code is never used
#    unchecked. A mismatch removes the tarball and stops the build.
# 3. Packs the player's files into one uncompressed tar: package.json (its version is the
#    module's version), the loader ruffle.js, its core chunks, the one WebAssembly build the
#    loader picks here, and the licence texts. Nothing of the package is run by this step.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/PlayerPackage.cmake")

foreach(var NPM WORK OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "FetchPlayer.cmake needs -D${var}=...")
  endif()
endforeach()

set(tarball "${WORK}/player-${QUILLON_PLAYER_VERSION}.tgz")

function(checksum_matches file result)
  file(SHA512 "${file}" actual)
  if(actual STREQUAL QUILLON_PLAYER_SHA512)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(ok FALSE)
if(EXISTS "${tarball}")
  checksum_matches("${tarball}" ok)
endif()

if(NOT ok)
  file(REMOVE "${tarball}")
  set(download "${WORK}/download")
  file(REMOVE_RECURSE "${download}")
  file(MAKE_DIRECTORY "${download}")
  message(STATUS "Fetching ${QUILLON_PLAYER_PACKAGE}@${QUILLON_PLAYER_VERSION} with npm")
  execute_process(
    COMMAND "${NPM}" pack "${QUILLON_PLAYER_PACKAGE}@${QUILLON_PLAYER_VERSION}"
            --pack-destination "${download}" --ignore-scripts --silent
            --no-audit --no-fund --no-update-notifier
    WORKING_DIRECTORY "${download}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 600)
  file(GLOB fetched "${download}/*.tgz")
  list(LENGTH fetched count)
  if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "npm could not fetch ${QUILLON_PLAYER_PACKAGE}@${QUILLON_PLAYER_VERSION} "
                        "(exit ${rc}):\n${out}\n${err}")
  endif()
  checksum_matches("${fetched}" ok)
  if(NOT ok)
    file(REMOVE_RECURSE "${download}")
    message(FATAL_ERROR "The fetched ${QUILLON_PLAYER_PACKAGE}@${QUILLON_PLAYER_VERSION} does not "
                        "match its recorded SHA-512; it was removed and not used.")
  endif()
  file(RENAME "${fetched}" "${tarball}")
  file(REMOVE_RECURSE "${download}")
endif()

# Unpack the checked tarball afresh and take the player's files from it.
set(unpacked "${WORK}/unpacked")
file(REMOVE_RECURSE "${unpacked}")
file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${unpacked}")
set(package "${unpacked}/package")

file(GLOB chunks RELATIVE "${package}" "${package}/core.ruffle.*.js")
set(files package.json ruffle.js ${chunks} "${QUILLON_PLAYER_WASM}" LICENSE_MIT LICENSE_APACHE)
foreach(f IN LISTS files)
  if(NOT EXISTS "${package}/${f}")
    message(FATAL_ERROR "The player package has no ${f}")
  endif()
endforeach()
if(NOT chunks)
  message(FATAL_ERROR "The player package has no core chunks")
endif()
file(READ "${package}/ruffle.js" loader)
string(FIND "${loader}" "\"${QUILLON_PLAYER_WASM}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The player's loader does not name ${QUILLON_PLAYER_WASM}")
endif()

# Fixed times and a fixed order make the bundle the same on every machine.
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}.part" --format=gnutar "--mtime=2000-01-01 00:00:00 UTC"
          ${files}
  WORKING_DIRECTORY "${package}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Could not pack the player bundle")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
file(REMOVE_RECURSE "${unpacked}")
