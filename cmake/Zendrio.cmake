# Helpers that keep each folder's CMakeLists short: a folder is one library made of
# every .cpp beside it, a test folder is one executable per test_*.cpp file.

include_guard(GLOBAL)

# zendrio_library(<name> [QT <Qt modules>] [DEPS <targets>] [EXCLUDE <files>])
function(zendrio_library name)
    cmake_parse_arguments(ARG "" "" "QT;DEPS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    set(qtlibs)
    foreach(m IN LISTS ARG_QT)
        list(APPEND qtlibs Qt6::${m})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${qtlibs} ${ARG_DEPS})
        zendrio_warnings(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${qtlibs} ${ARG_DEPS})
    endif()
endfunction()

function(zendrio_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    # GCC 12 at -O2 reports false array-bounds / stringop warnings inside std::vector
    # insert and copy (GCC bugs 105651, 107852). The sanitizer build checks real bounds.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                                                 -Wno-stringop-overread -Wno-restrict)
    endif()
    if(ZENDRIO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# zendrio_tests(DEPS <targets> [ENV <NAME=value>...]): one test executable per test_*.cpp in
# this folder; ENV adds variables to the tests' environment.
function(zendrio_tests)
    cmake_parse_arguments(ARG "" "" "DEPS;ENV" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
    set(env "QT_QPA_PLATFORM=offscreen" "ZENDRIO_SIM=$<TARGET_FILE:zendrio-sim>" ${ARG_ENV})
    foreach(src IN LISTS tests)
        get_filename_component(stem ${src} NAME_WE)
        add_executable(${stem} ${src})
        target_link_libraries(${stem} PRIVATE Qt6::Test ${ARG_DEPS} zendrio_testsupport)
        zendrio_warnings(${stem})
        add_test(NAME ${stem} COMMAND ${stem})
        set_tests_properties(${stem} PROPERTIES
            ENVIRONMENT "${env}"
            TIMEOUT 600)
    endforeach()
endfunction()
