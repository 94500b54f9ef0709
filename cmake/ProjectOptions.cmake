# Every target links this: one place for the language level, warnings,
# strict Qt defines and the sanitizer switch.
add_library(veskar_options INTERFACE)
target_compile_features(veskar_options INTERFACE cxx_std_20)
target_compile_options(veskar_options INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast)
# CI builds turn every warning into an error; a developer's build only warns.
option(VESKAR_WERROR "Treat warnings as errors" OFF)
if(VESKAR_WERROR)
  target_compile_options(veskar_options INTERFACE -Werror)
endif()
target_compile_definitions(veskar_options INTERFACE
  QT_NO_KEYWORDS
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  VESKAR_VERSION="${VESKAR_DISPLAY_VERSION}")
if(VESKAR_SANITIZE)
  target_compile_options(veskar_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(veskar_options INTERFACE -fsanitize=address,undefined)
endif()
if(VESKAR_FUZZ)
  # clang 14 cannot emit a coroutine with both the fuzzer's coverage and the
  # function-type check ("Cannot represent a difference across sections").
  target_compile_options(veskar_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer)
  target_link_options(veskar_options INTERFACE -fsanitize=address,undefined)
endif()

# Every test program links the libraries it drives. Linked statically, each
# carries its own copy of them: about 50 MB a program in the sanitizer build,
# gigabytes in all. Shared, they are on disk once. The plain build, which the
# package is made from, keeps them static.
option(VESKAR_SHARED_LIBS "Build the project's own libraries shared" OFF)
function(veskar_add_library name)
  if(VESKAR_SHARED_LIBS)
    add_library(${name} SHARED ${ARGN})
    # No export define: the objects compile as they would for a static
    # library, so a compiler cache serves both.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  else()
    add_library(${name} STATIC ${ARGN})
  endif()
endfunction()

# lld links the tests' many executables in a fraction of the time the default
# linker takes; where it is not installed, the default linker does.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VESKAR_HAVE_LLD)
if(VESKAR_HAVE_LLD)
  target_link_options(veskar_options INTERFACE -fuse-ld=lld)
endif()

# Debug information is most of a test program's size: compressed, the plain
# build takes half the disk. Debuggers and the sanitizers' symbolizer read it.
check_linker_flag(CXX -Wl,--compress-debug-sections=zlib VESKAR_HAVE_ZLIB_DEBUG)
if(VESKAR_HAVE_ZLIB_DEBUG)
  target_compile_options(veskar_options INTERFACE -gz)
  target_link_options(veskar_options INTERFACE -Wl,--compress-debug-sections=zlib)
endif()

# The tests' own files: the libraries they drive keep the build's flags, but
# test code needs no optimiser (so no fortify either) and only line tables
# for a backtrace, which halves its compile. The benchmarks' Release build
# keeps its flags for the fixture it shares with the tests.
add_library(veskar_test_options INTERFACE)
target_compile_options(veskar_test_options INTERFACE
  $<$<CONFIG:RelWithDebInfo>:-O0 -U_FORTIFY_SOURCE>
  $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)

# Most of a widget file's compile is reading Qt's headers, the same ones for
# every file: the window's library and the window tests read them once.
option(VESKAR_PCH "Precompile the Qt headers of the window and its tests" ON)

# The hardening Debian builds its own packages with: checked string and memory
# calls where the compiler can size them, and a read-only relocation table.
# Fortify needs the optimiser, so a Debug build leaves it out.
if(NOT VESKAR_SANITIZE AND NOT VESKAR_FUZZ)
  target_compile_definitions(veskar_options INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  target_compile_options(veskar_options INTERFACE -fstack-protector-strong)
  target_link_options(veskar_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
