# SPDX-License-Identifier: MIT
# Writes the presets of the Linux cross targets, cmake/presets/linux.json, from the table of
# Linux targets: for each row but the native one, linux-DEBIAN as a configure, build, test,
# package and workflow preset. Presets have no templates, so the five per row are generated and
# committed; the test linux_presets fails when the file and the table disagree.
#   cmake -P cmake/scripts/LinuxPresets.cmake              # after a change of the table
#   cmake -DCHECK=ON -P cmake/scripts/LinuxPresets.cmake   # fails if linux.json is stale

include("${CMAKE_CURRENT_LIST_DIR}/../modules/LinuxTargets.cmake")
set(presets_file "${CMAKE_CURRENT_LIST_DIR}/../presets/linux.json")
cmake_path(NORMAL_PATH presets_file)
# The build machine's architecture, which the default and dynamic presets build natively.
set(native_architecture amd64)

set(configure "")
set(build "")
set(test "")
set(package "")
set(workflow "")
temp_template_linux_targets(debian architectures)
list(REMOVE_ITEM architectures ${native_architecture})
foreach(architecture IN LISTS architectures)
    temp_template_linux_target(debian ${architecture} row)
    # The packages that the preset needs, as the table's comments name them.
    string(REPLACE "_" "-" compiler_package "g++-${row_triplet}")
    set(name "linux-${architecture}")
    string(APPEND configure [[
    {
      "name": "]] "${name}" [[",
      "inherits": "linux-cross",
      "displayName": "Linux ]] "${architecture} (${row_processor}), cross-built with ${compiler_package}, tested under qemu-${row_qemu}-static" [[",
      "cacheVariables": { "TEMP_TEMPLATE_DEBIAN_ARCHITECTURE": "]] "${architecture}" [[" }
    },
]])
    string(APPEND build "    { \"name\": \"${name}\", \"configurePreset\": \"${name}\" },\n")
    string(APPEND test "    { \"name\": \"${name}\", \"inherits\": \"base\", \"configurePreset\": \"${name}\" },\n")
    string(APPEND package "    { \"name\": \"${name}\", \"configurePreset\": \"${name}\" },\n")
    string(APPEND workflow [[
    {
      "name": "]] "${name}" [[",
      "steps": [
        { "type": "configure", "name": "]] "${name}" [[" },
        { "type": "build", "name": "]] "${name}" [[" },
        { "type": "test", "name": "]] "${name}" [[" }
      ]
    },
]])
endforeach()
# JSON has no comments: the vendor field says where the file comes from.
set(presets [[
{
  "version": 6,
  "vendor": {
    "temp-template": {
      "generatedBy": "cmake -P cmake/scripts/LinuxPresets.cmake",
      "from": "cmake/linux-targets.txt"
    }
  },
  "include": ["cross.json"],
]])
foreach(kind IN ITEMS configure build test package workflow)
    string(REGEX REPLACE ",\n$" "\n" ${kind} "${${kind}}")
    string(APPEND presets "  \"${kind}Presets\": [\n${${kind}}  ],\n")
endforeach()
string(REGEX REPLACE ",\n$" "\n}\n" presets "${presets}")

if(CHECK)
    file(READ "${presets_file}" committed)
    if(NOT committed STREQUAL presets)
        message(FATAL_ERROR "cmake/presets/linux.json does not match cmake/linux-targets.txt: "
            "regenerate it with `cmake -P cmake/scripts/LinuxPresets.cmake` and commit it")
    endif()
    message(STATUS "cmake/presets/linux.json matches cmake/linux-targets.txt: "
        "${architectures}")
else()
    file(WRITE "${presets_file}" "${presets}")
    message(STATUS "Wrote ${presets_file}: ${architectures}")
endif()
