# The compiler warnings of every target of the project, in one place: the
# libraries, the programs, the generator, the tests and the benchmarks.
#
# -Wall -Wextra: the common faults (unused values, sign comparisons, missing
#   returns, fall-through, uninitialised members).
# -Wpedantic: nothing outside ISO C++20 (no compiler extensions by accident).
# -Wshadow: a local that hides a member or an outer variable is a classic
#   source of wrong results in long functions.
# -Wno-missing-field-initializers: tables are written with designated
#   initializers that leave members with defaults out ({.name = ..., .run = ...});
#   GCC 12 takes each left-out member for a mistake in C++.
# Qt's, GoogleTest's and Google Benchmark's headers come in as system headers
# (imported targets), so their own warnings stay silent.
set(FARQ_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)

option(FARQ_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(FARQ_WARNINGS_AS_ERRORS)
  list(APPEND FARQ_WARNING_FLAGS -Werror)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${FARQ_WARNING_FLAGS}>")
endif()
