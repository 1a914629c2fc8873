# Qt, the standard library and GoogleTest are parsed once per build rather than once per file:
# three precompiled headers (logic, widgets, tests), each built once and reused by every target
# of its kind. Clang refuses a header built with other -D options than the file's, so only GCC
# builds use them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    option(VELMAR_PRECOMPILED_HEADERS "Share precompiled Qt and GoogleTest headers" ON)
else()
    set(VELMAR_PRECOMPILED_HEADERS OFF)
endif()

# GCC takes a precompiled header only into a file that defines every macro the header was built
# with, in the same way: so the header links only what every target of its kind links (QtCore,
# and GoogleTest for tests) and takes just the include folders of the others.
function(_velmar_precompiled_header kind header)
    cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
    set(target velmar_precompiled_${kind})
    add_library(${target} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/precompiled/precompiled.cpp)
    target_link_libraries(${target} PRIVATE Qt6::Core ${ARG_LIBS})
    foreach(library IN LISTS ARG_INCLUDES)
        target_include_directories(${target} SYSTEM PRIVATE
            $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_precompile_headers(${target} PRIVATE
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/precompiled/${header})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

if(VELMAR_PRECOMPILED_HEADERS)
    # A file that does not match the header it is given should fail loudly, not quietly parse
    # everything again.
    add_compile_options(-Werror=invalid-pch)
    _velmar_precompiled_header(logic logic.h)
    _velmar_precompiled_header(widgets widgets.h INCLUDES Qt6::Gui Qt6::Widgets)
    _velmar_precompiled_header(tests tests.h
        INCLUDES Qt6::Gui Qt6::Widgets LIBS GTest::gtest GTest::gmock)
endif()

# velmar_reuse_precompiled(<target> <logic|widgets|tests>)
function(velmar_reuse_precompiled target kind)
    if(VELMAR_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM velmar_precompiled_${kind})
    endif()
endfunction()
