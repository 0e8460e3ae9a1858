# Language level, warnings and sanitizers for everything in the project.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
# The sanitizers' build type: fast enough for whole frames, with line numbers and assertions.
set(CMAKE_CXX_FLAGS_CHECKED "-O2 -g1 -D_GLIBCXX_ASSERTIONS")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Pixels must not depend on the compiler's choice to fuse a multiplication with an addition.
add_compile_options(-ffp-contract=off -fno-math-errno -ffunction-sections -fdata-sections)
add_compile_options(-Wall -Wextra -Wshadow -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A vector type loses its may_alias attribute as a template argument, which is harmless here.
    add_compile_options(-Wno-ignored-attributes)
endif()
if(TALVO_PLEXA_WERROR)
    add_compile_options(-Werror)
endif()

if(TALVO_PLEXA_SANITIZE)
    add_compile_options(-fsanitize=${TALVO_PLEXA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${TALVO_PLEXA_SANITIZE})
endif()
