# The core libraries must stay headless: QtCore and QtNetwork only.
function(holdfolio_assert_headless target)
    get_target_property(libs ${target} LINK_LIBRARIES)
    foreach(lib IN LISTS libs)
        if(lib MATCHES "Qt6?::(Gui|Widgets|PrintSupport|Charts|OpenGL)")
            message(FATAL_ERROR "${target} is a core library and must not link ${lib}")
        endif()
    endforeach()
endfunction()
