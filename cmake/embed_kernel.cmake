# cmake -DSOURCE=<kernel.cl> -DHEADER=<kernel.cl.h> -P embed_kernel.cmake
#
# Turns an OpenCL C file into a C++ string constant. A device has no files to include, so each #include "file" is
# replaced by that file, found beside the source, the first time it is named, and dropped after that.
cmake_minimum_required(VERSION 3.21)

cmake_path(GET SOURCE PARENT_PATH folder)
cmake_path(GET SOURCE STEM name)
file(READ ${SOURCE} text)
set(included ${SOURCE})

while(text MATCHES "#include \"([^\"]+)\"")
    set(directive "${CMAKE_MATCH_0}")
    set(path ${folder}/${CMAKE_MATCH_1})
    set(contents "")
    if(NOT path IN_LIST included)
        list(APPEND included ${path})
        file(READ ${path} contents)
        string(REPLACE "#pragma once" "" contents "${contents}")
    endif()
    string(FIND "${text}" "${directive}" begin)
    string(LENGTH "${directive}" length)
    math(EXPR end "${begin} + ${length}")
    string(SUBSTRING "${text}" 0 ${begin} before)
    string(SUBSTRING "${text}" ${end} -1 after)
    set(text "${before}${contents}${after}")
endwhile()

file(WRITE ${HEADER} "// Generated from ${name}.cl.\n#pragma once\n\nnamespace talvo_plexa::kernels {\n"
    "constexpr char ${name}[] = R\"opencl(${text})opencl\";\n}\n")
list(JOIN included " " dependencies)
file(WRITE ${HEADER}.d "${HEADER}: ${dependencies}\n")
