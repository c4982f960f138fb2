# SPDX-License-Identifier: MIT
# Writes the presets of the cross targets from their tables: cmake/presets/cross.json, for each
# row of cmake/windows-targets.txt, and cmake/presets/linux.json, for each row of
# cmake/linux-targets.txt but the native one; each target a configure, build, test, package and
# workflow preset. Presets have no templates, so the five per row are generated and committed;
# the test target_presets fails when the files and the tables disagree.
#   cmake -P cmake/scripts/TargetPresets.cmake              # after a change of a table
#   cmake -DCHECK=ON -P cmake/scripts/TargetPresets.cmake   # fails if a file is stale

include("${CMAKE_CURRENT_LIST_DIR}/../modules/Tables.cmake")
# The build machine's architecture, which the default and dynamic presets build natively.
set(native_architecture amd64)

# presets_of(NAME BASE DISPLAY-NAME FIELD): the five presets of one target, appended to the
# lists configure, build, test, package and workflow; FIELD the configure preset's own.
function(presets_of name base display field)
    string(APPEND configure [[
    {
      "name": "]] "${name}" [[",
      "inherits": "]] "${base}" [[",
      "displayName": "]] "${display}" [[",
      ]] "${field}" [[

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
    foreach(kind IN ITEMS configure build test package workflow)
        set(${kind} "${${kind}}" PARENT_SCOPE)
    endforeach()
endfunction()

# write_presets(FILE TABLE INCLUDE [HEAD]): the presets gathered, after HEAD's configure presets,
# as FILE (or, with CHECK, compared with it).
function(write_presets file table include head)
    string(CONCAT presets [[
{
  "version": 6,
  "vendor": {
    "temp-template": {
      "generatedBy": "cmake -P cmake/scripts/TargetPresets.cmake",
      "from": "]] "cmake/${table}.txt" [["
    }
  },
  "include": ["]] "${include}" [["],
]])
    string(PREPEND configure "${head}")
    foreach(kind IN ITEMS configure build test package workflow)
        string(REGEX REPLACE ",\n$" "\n" ${kind} "${${kind}}")
        string(APPEND presets "  \"${kind}Presets\": [\n${${kind}}  ],\n")
    endforeach()
    string(REGEX REPLACE ",\n$" "\n}\n" presets "${presets}")
    set(path "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../presets/${file}")
    cmake_path(NORMAL_PATH path)
    if(CHECK)
        file(READ "${path}" committed)
        if(NOT committed STREQUAL presets)
            message(FATAL_ERROR "cmake/presets/${file} does not match cmake/${table}.txt: "
                "regenerate it with `cmake -P cmake/scripts/TargetPresets.cmake` and commit it")
        endif()
        message(STATUS "cmake/presets/${file} matches cmake/${table}.txt")
    else()
        file(WRITE "${path}" "${presets}")
        message(STATUS "Wrote ${path}")
    endif()
endfunction()

# The Windows targets, and the hidden base of the Linux ones, which linux.json includes.
foreach(kind IN ITEMS configure build test package workflow)
    set(${kind} "")
endforeach()
temp_template_table(windows-targets windows)
foreach(name toolchain processor compiler wine IN ZIP_LISTS windows_name windows_toolchain
        windows_processor windows_compiler windows_wine)
    if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/../toolchains/${toolchain}")
        message(FATAL_ERROR "cmake/windows-targets.txt: the row of ${name} names the toolchain "
            "file ${toolchain}, and there is no cmake/toolchains/${toolchain}")
    endif()
    presets_of("windows-${name}" base
        "Windows ${name} (${processor}), cross-built with ${compiler}, tested under ${wine}"
        "\"toolchainFile\": \"\${sourceDir}/cmake/toolchains/${toolchain}\"")
endforeach()
write_presets(cross.json windows-targets base.json [[
    {
      "name": "linux-cross",
      "hidden": true,
      "inherits": "base",
      "toolchainFile": "${sourceDir}/cmake/toolchains/linux.cmake"
    },
]])

# The Linux targets but this machine's.
foreach(kind IN ITEMS configure build test package workflow)
    set(${kind} "")
endforeach()
temp_template_table(linux-targets linux)
foreach(architecture triplet processor qemu IN ZIP_LISTS linux_debian linux_triplet linux_processor
        linux_qemu)
    if(architecture STREQUAL native_architecture)
        continue()
    endif()
    # The packages that the preset needs, as the table's comments name them.
    string(REPLACE "_" "-" compiler_package "g++-${triplet}")
    presets_of("linux-${architecture}" linux-cross
        "Linux ${architecture} (${processor}), cross-built with ${compiler_package}, tested under qemu-${qemu}-static"
        "\"cacheVariables\": { \"TEMP_TEMPLATE_DEBIAN_ARCHITECTURE\": \"${architecture}\" }")
endforeach()
write_presets(linux.json linux-targets cross.json "")
