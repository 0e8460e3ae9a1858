# talvo_plexa_component(<name>
#     SOURCES <file>...      compiled for the SSE2 baseline
#     SSSE3 | SSSE3_POPCNT | SSE41 | AVX <file>...
#                            compiled for that instruction set, and only to be entered after a run-time check
#     KERNELS <name>...      kernels/<name>.cl, embedded as `kernels::<name>` in "kernels/<name>.cl.h"
#     DEPENDS <component>...)
#
# Makes the static library talvo_plexa_<name>. The shared library and the tests link these.
function(talvo_plexa_component name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;SSSE3;SSSE3_POPCNT;SSE41;AVX;KERNELS;DEPENDS")
    set(target talvo_plexa_${name})

    add_library(${target} STATIC ${arg_SOURCES} ${arg_SSSE3} ${arg_SSSE3_POPCNT} ${arg_SSE41} ${arg_AVX})
    set_property(SOURCE ${arg_SSSE3} PROPERTY COMPILE_OPTIONS -mssse3)
    set_property(SOURCE ${arg_SSSE3_POPCNT} PROPERTY COMPILE_OPTIONS -mssse3 -mpopcnt)
    set_property(SOURCE ${arg_SSE41} PROPERTY COMPILE_OPTIONS -msse4.1)
    set_property(SOURCE ${arg_AVX} PROPERTY COMPILE_OPTIONS -mavx)

    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    list(TRANSFORM arg_DEPENDS PREPEND talvo_plexa_)
    target_link_libraries(${target} PUBLIC ${arg_DEPENDS})

    foreach(kernel IN LISTS arg_KERNELS)
        set(source ${PROJECT_SOURCE_DIR}/kernels/${kernel}.cl)
        set(header ${CMAKE_CURRENT_BINARY_DIR}/embedded/kernels/${kernel}.cl.h)
        set(script ${PROJECT_SOURCE_DIR}/cmake/embed_kernel.cmake)
        add_custom_command(OUTPUT ${header}
            COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DHEADER=${header} -P ${script}
            DEPENDS ${source} ${script}
            DEPFILE ${header}.d
            COMMENT "Embedding ${kernel}.cl")
        target_sources(${target} PRIVATE ${header})
    endforeach()
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/embedded)
endfunction()
