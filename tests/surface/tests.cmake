# The engine's surface is enforced by the build: outside platform/, an internal header (a module's
# detail/ or a library backend) refuses to compile. Each probe is compiled the way a game source
# is (same include path, no internals defined) and must fail for that reason, while the same
# probe compiles for the engine's own code.
set(RS_SURFACE_PROBES
  "platform/core/detail/internal.h"
  "platform/backend/bullet/bullet_backend.h"
  "platform/backend/sdl/debug_overlay.h")
get_target_property(_rs_surface_defs rs_engine_headers INTERFACE_COMPILE_DEFINITIONS)
set(_rs_surface_flags -std=c++20 -fsyntax-only -I${CMAKE_SOURCE_DIR})
foreach(def ${_rs_surface_defs})
  list(APPEND _rs_surface_flags "-D${def}")
endforeach()
foreach(probe ${RS_SURFACE_PROBES})
  string(MAKE_C_IDENTIFIER ${probe} id)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/surface_probes/${id}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${probe}\"\n")
  add_test(NAME EngineSurface.GameCodeCannotInclude_${id}
           COMMAND ${CMAKE_CXX_COMPILER} ${_rs_surface_flags} ${src})
  set_tests_properties(EngineSurface.GameCodeCannotInclude_${id} PROPERTIES
    PASS_REGULAR_EXPRESSION "engine internal header" TIMEOUT 60)
endforeach()
# The control: the first probe compiles once the engine's internals are allowed, so the probes
# above fail for the guard and not for a broken command line.
list(GET RS_SURFACE_PROBES 0 _rs_first_probe)
string(MAKE_C_IDENTIFIER ${_rs_first_probe} _rs_first_id)
add_test(NAME EngineSurface.EngineCodeMayIncludeInternals
         COMMAND ${CMAKE_CXX_COMPILER} ${_rs_surface_flags} -DRS_ENGINE_INTERNAL
                 ${CMAKE_CURRENT_BINARY_DIR}/surface_probes/${_rs_first_id}.cpp)
set_tests_properties(EngineSurface.EngineCodeMayIncludeInternals PROPERTIES TIMEOUT 60)

# Message names: a receiver or a send written with a bare string does not compile; the same
# probe with the game's name constants does (the control).
# (gcc says "could not convert", clang "no viable conversion".)
set(_rs_names_probe ${CMAKE_CURRENT_LIST_DIR}/message_names_probe.cpp)
add_test(NAME EngineSurface.MessageNamesCompileAsConstants
         COMMAND ${CMAKE_CXX_COMPILER} ${_rs_surface_flags} ${_rs_names_probe})
foreach(side SEND RECEIVE)
  add_test(NAME EngineSurface.MessageNameAsStringDoesNotCompile_${side}
           COMMAND ${CMAKE_CXX_COMPILER} ${_rs_surface_flags} -DRS_PROBE_${side}_LITERAL ${_rs_names_probe})
  set_tests_properties(EngineSurface.MessageNameAsStringDoesNotCompile_${side} PROPERTIES
    PASS_REGULAR_EXPRESSION "message_names_probe.cpp:[0-9]+:[0-9]+: error: (no matching|could not convert|cannot convert|no viable conversion)"
    TIMEOUT 60)
endforeach()
set_tests_properties(EngineSurface.MessageNamesCompileAsConstants PROPERTIES TIMEOUT 60)
