# The warnings every target is built with. -Wshadow is among them because an
# inner name hiding an outer one (a loop variable, a lambda's parameter) has
# already been the source of a quiet wrong-variable bug. TRIMWELL_WERROR turns
# every warning into an error; test.sh and CI build with it on, so a warning
# cannot slip in unseen, while a user's own build with a newer compiler that
# warns about something new still builds.
option(TRIMWELL_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wshadow)
if(TRIMWELL_WERROR)
  add_compile_options(-Werror)
endif()
