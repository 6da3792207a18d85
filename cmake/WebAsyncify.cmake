# Asyncify for the web build's program, only where the program waits.
#
# The message loop blocks at the platform's waits, which in a browser yield
# to it (platform/sdl/web/WebPage.cpp: each EM_ASYNC_JS function is one) and
# resume where they were. Asyncify makes that possible by instrumenting every
# function that can be on the stack while a wait yields, and only those need
# it. Left to itself, Asyncify cannot see where the loop's virtual calls and
# std::function handlers go, nor through exceptions' invoke_ calls, and so it
# instruments nearly everything (in Emscripten 3.1.6 with binaryen 108 an
# add-list does not reach the callers of what it adds). So the functions are
# named here, by class or namespace, and nothing else is instrumented:
# SDL, FreeType, SDL_ttf, the C and C++ libraries, the pictures, the motion,
# the input and the scaler never wait, and run as compiled.
#
# A wait reached through a function not named here does not freeze the
# page: the checked twin of the page (Project1Checked, built with the
# tests) has Asyncify's assertions, which trap as soon as a wait unwinds
# through a function that is not instrumented, and tests/web drives every
# one of the page's waits in it (web_page_waits).
#
# SDL itself never waits (SdlPlatform sets SDL_HINT_EMSCRIPTEN_ASYNCIFY to
# 0): its own sleeps (emscripten_sleep) are not on any path named here.
set(PROJECT1_ASYNCIFY_ONLY
    # The program's entry and its course: main, the units, the form made
    # and the loop run, the failures written or shown.
    "main"
    "RunProgram*"
    # The calls through the function table that the exceptions' invoke_
    # calls make (a call in a try block, or one that may throw past a
    # destructor).
    "dynCall_*"
    "ProgramCourse::*"
    # The message loop: events, the idle pass, the waits for events; the
    # exception display's box.
    "TApplication::*"
    # The form: messages to its watchers (the display's repaint shows), its
    # handlers (the tick presents).
    "TForm::*"
    "TForm1::*"
    # The frame clock: the idle handler that ticks and waits for its tick.
    "TDXTimer::*"
    # The display component: repaint and present, the pacer's sleep and its
    # wait for the refresh.
    "TDXDraw::*"
    "display::*"
    # std::function's calls into the handlers above (idle, watchers, hooks,
    # timer events).
    "std::__2::__function::*"
    # The SDL binding's waits: the window's waits for events, the clock's
    # sleep, the display's show, the message box, the start failure's box;
    # what the page's target does for them (platform/sdl/web/Target.cpp) and
    # the page's side of them. (The CPU presenter and its canvas sink never
    # wait: the ticks follow the animation frames, and a show returns at once.)
    "platform::sdl::SdlPlatform::*"
    "platform::sdl::ReportStartFailure*"
    "platform::sdl::SdlWindow::*"
    "platform::sdl::SdlClock::*"
    "platform::sdl::SdlDisplay::*"
    "platform::sdl::SdlMessageBox::*"
    "platform::sdl::target::*"
    "platform::sdl::web::*")
set(PROJECT1_ASYNCIFY_ONLY_FILE ${CMAKE_BINARY_DIR}/asyncify-only.txt)
list(JOIN PROJECT1_ASYNCIFY_ONLY "\n" lines)
file(CONFIGURE OUTPUT ${PROJECT1_ASYNCIFY_ONLY_FILE} CONTENT "${lines}\n")

# project1_asyncify(<target>): links <target> with Asyncify on the functions
# above, with room for the loop's whole stack while it waits.
function(project1_asyncify target)
  target_link_options(${target} PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
                      "SHELL:-sASYNCIFY_ONLY=@${PROJECT1_ASYNCIFY_ONLY_FILE}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT1_ASYNCIFY_ONLY_FILE}
                                                             ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
endfunction()
