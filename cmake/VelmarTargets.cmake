# Helpers shared by the subsystem folders.

# velmar_library(<name> SOURCES ... [LIBS ...]) — one library per source folder; the folder's
# parent on the include path so that headers are included as "<subsystem>/<file>.h".
function(velmar_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# velmar_test(<name> SOURCES ... [LIBS ...] [GUI]) — one GoogleTest executable registered with
# CTest. GUI tests get a QApplication on the offscreen platform, the others a QCoreApplication.
function(velmar_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE velmar_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE velmar_test_main_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmar_test_support GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        VELMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VELMAR_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# velmar_benchmark(<name> SOURCES ... [LIBS ...] [CORE_APP]) — built with everything, run by
# `make bench`. CORE_APP benchmarks run with a QCoreApplication.
function(velmar_benchmark name)
    cmake_parse_arguments(ARG "CORE_APP" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_CORE_APP)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmar_bench_main_core)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
    endif()
    target_compile_definitions(${name} PRIVATE
        VELMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VELMAR_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt, so that a new
# subsystem only needs its own folder.
function(velmar_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
