# project1_built_libraries(<variable> <kind>): when <variable> is empty, sets
# it to the libraries tools/bootstrap.sh built for <kind> (windows or web) in
# its cache, ${XDG_CACHE_HOME:-~/.cache}/project1/<kind>/<versions>/, which
# holds one finished set (marked by .complete) at a time. So the presets
# find them when run by hand; the script names the folder itself.
function(project1_built_libraries variable kind)
  if(${variable})
    return()
  endif()
  set(cache $ENV{XDG_CACHE_HOME})
  if(NOT cache)
    set(cache $ENV{HOME}/.cache)
  endif()
  file(GLOB complete ${cache}/project1/${kind}/*/.complete)
  list(LENGTH complete count)
  if(count EQUAL 1)
    cmake_path(GET complete PARENT_PATH prefix)
    set(${variable} ${prefix} PARENT_SCOPE)
  endif()
endfunction()
