# Sanitizer builds, each in its own build folder (see scripts/sanitize.sh):
# TRIMWELL_SANITIZE=address,undefined or TRIMWELL_SANITIZE=thread. Every
# target, libraries included, is built with the sanitizer, so a fault in the
# core shows when a test or trimwell-cli runs it. Undefined behaviour stops the
# program instead of printing and going on, so a test run fails on it.
set(TRIMWELL_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
if(TRIMWELL_SANITIZE)
  add_compile_options(-fsanitize=${TRIMWELL_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TRIMWELL_SANITIZE})
  if(TRIMWELL_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
