# Warning and sanitizer flags shared by every target of the project.
add_library(velmar_compiler_settings INTERFACE)
target_compile_options(velmar_compiler_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-align -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(VELMAR_WERROR)
  target_compile_options(velmar_compiler_settings INTERFACE -Werror)
endif()
if(VELMAR_SANITIZE)
  target_compile_options(velmar_compiler_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(velmar_compiler_settings INTERFACE -fsanitize=address,undefined)
endif()

# Collects the sources of one folder. Each folder owns its files; new files are
# picked up on the next build without editing a list shared by everyone.
function(velmar_sources out_var)
  file(GLOB found CONFIGURE_DEPENDS ${ARGN})
  list(SORT found)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()
