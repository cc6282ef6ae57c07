# What every Casefile target shares: the warnings, -Werror when CASEFILE_WERROR is on (CI turns
# it on), and the sanitizer flags when CASEFILE_SANITIZE is on.
function(casefile_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CASEFILE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CASEFILE_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    # GCC's flow analysis sees through the sanitizers' checks badly and reports library code
    # (std::regex's std::function members) as maybe uninitialised; ASan itself checks for real.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
  endif()
endfunction()

# The SDL headers a library must never see. Their names resolve, for that library only, to a
# header that stops the build with a message saying where SDL belongs.
set(CASEFILE_SDL_HEADERS SDL.h SDL_image.h SDL_ttf.h SDL_mixer.h SDL_events.h SDL_render.h
    SDL_video.h SDL_audio.h SDL_surface.h SDL_keycode.h SDL_rect.h SDL_stdinc.h)
set(CASEFILE_NO_SDL_DIR ${CMAKE_BINARY_DIR}/no-sdl-include)
foreach(header IN LISTS CASEFILE_SDL_HEADERS)
  foreach(path ${header} SDL2/${header})
    file(WRITE ${CASEFILE_NO_SDL_DIR}/${path}
      "#error \"SDL is not for this library: only engine/sdl/, desktop/, web/ and tools/ include SDL headers\"\n")
  endforeach()
endforeach()
# The SDL back end's own headers likewise: the engine, the game and the automation know the
# back end only through the engine's interfaces (a program hands them what the back end made).
file(GLOB CASEFILE_BACK_END_HEADERS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine/sdl/*.h)
foreach(path IN LISTS CASEFILE_BACK_END_HEADERS)
  file(WRITE ${CASEFILE_NO_SDL_DIR}/${path}
    "#error \"the SDL back end is not for this library: it uses the engine's interfaces, and a program hands it the back end's renderer\"\n")
endforeach()

function(casefile_forbid_sdl target)
  target_include_directories(${target} BEFORE PRIVATE ${CASEFILE_NO_SDL_DIR})
endfunction()
