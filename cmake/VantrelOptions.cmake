# Compiler settings shared by every target of the project (not by GoogleTest).
add_library(vantrel_options INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(vantrel_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
  if(VANTREL_WERROR)
    target_compile_options(vantrel_options INTERFACE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # g++ 12 reports -Wrestrict from inside its own char_traits.h for some string concatenations
      # (a known false positive of its inliner); keep it visible without failing the build.
      target_compile_options(vantrel_options INTERFACE -Wno-error=restrict)
    endif()
  endif()
endif()
if(WIN32)
  # 8-bit system code page APIs everywhere; wide calls only where Windows needs them.
  target_compile_definitions(vantrel_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()
if(VANTREL_SANITIZE AND NOT WIN32)
  set(_vantrel_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(vantrel_options INTERFACE ${_vantrel_san})
  target_link_options(vantrel_options INTERFACE ${_vantrel_san})
endif()

# Fuzz builds instrument the code under test as well as the fuzz entry points.
if(VANTREL_FUZZ)
  target_compile_options(vantrel_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(vantrel_options INTERFACE -fsanitize=address,undefined)
endif()

# Fuzz builds have no test programs but register short replays of their corpora with ctest.
if(VANTREL_FUZZ)
  enable_testing()
endif()
