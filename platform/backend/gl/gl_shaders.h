#pragma once
#include "platform/core/detail/internal.h"
// Shader sources in the common subset of GLSL 3.30 and GLSL ES 3.00: the version line is chosen
// at run time, precision is declared, and nothing desktop-only is used.
#include <epoxy/gl.h>

#include <string>

namespace rs::gl {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

// Compiles and links a program; 0 with the compiler's log in `error`.
GLuint buildProgram(bool es, const char* vertex, const char* fragment, std::string* error);

}  // namespace rs::gl
