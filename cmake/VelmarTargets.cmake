# Helpers shared by the subsystem folders.

include(GoogleTest)

# velmar_library(<name> SOURCES ... [LIBS ...]) — one library per source folder; the folder's
# parent on the include path so that headers are included as "<subsystem>/<file>.h".
function(velmar_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# velmar_test(<name> SOURCES ... [LIBS ...] [GUI]) — the tests of one file. The files of one
# subsystem folder (its sub-folders included) build into one program, <subsystem>_tests, so that
# the suite links a dozen programs rather than one per file; CTest lists each test case of it as
# "<subsystem>.<Suite>.<Case>" and runs it in a process of its own. <name> stays a target (an
# object library) for compile definitions and dependencies of that file alone. A program with
# any GUI file gets a QApplication on the offscreen platform, the others a QCoreApplication.
function(velmar_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" subsystem "${folder}")
    set(program ${subsystem}_tests)
    if(NOT TARGET ${program})
        _velmar_test_program(${program} ${subsystem})
    endif()

    # A header that several files of one program list is moc'ed (and so defined) once, with the
    # first of them.
    get_target_property(program_headers ${program} VELMAR_TEST_HEADERS)
    set(sources)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path ${source} ABSOLUTE)
        if(path MATCHES "\\.h$")
            if(path IN_LIST program_headers)
                continue()
            endif()
            list(APPEND program_headers ${path})
        endif()
        list(APPEND sources ${path})
    endforeach()
    set_property(TARGET ${program} PROPERTY VELMAR_TEST_HEADERS ${program_headers})

    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} velmar_test_support GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        VELMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VELMAR_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
    _velmar_automoc_when_needed(${name} ${sources})

    target_link_libraries(${program} PRIVATE ${name})
    if(ARG_GUI)
        set_property(TARGET ${program} PROPERTY VELMAR_GUI_TESTS ON)
    endif()
endfunction()

function(_velmar_test_program program subsystem)
    set(gui "$<BOOL:$<TARGET_PROPERTY:VELMAR_GUI_TESTS>>")
    add_executable(${program} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
    set_target_properties(${program} PROPERTIES
        VELMAR_GUI_TESTS OFF VELMAR_TEST_HEADERS "" AUTOMOC OFF)
    target_compile_definitions(${program} PRIVATE "VELMAR_TEST_GUI=$<IF:${gui},1,0>")
    target_link_libraries(${program} PRIVATE GTest::gtest Qt6::Core "$<${gui}:Qt6::Widgets>")
    gtest_discover_tests(${program}
        TEST_PREFIX "${subsystem}."
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# Each test file's object library would get an autogen step of its own; it gets one only where
# its files declare Qt meta-objects.
function(_velmar_automoc_when_needed target)
    set(needs_moc OFF)
    foreach(source IN LISTS ARGN)
        get_filename_component(path ${source} ABSOLUTE)
        if(EXISTS ${path})
            file(STRINGS ${path} meta_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            if(meta_objects)
                set(needs_moc ON)
            endif()
        endif()
        # Moc also reads the header of the same name beside a source.
        string(REGEX REPLACE "\\.cpp$" ".h" header ${path})
        if(NOT header STREQUAL path AND EXISTS ${header})
            file(STRINGS ${header} meta_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            if(meta_objects)
                set(needs_moc ON)
            endif()
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES AUTOMOC ${needs_moc})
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
