#pragma once
#include "platform/core/detail/internal.h"
// Shader sources in the common subset of GLSL 3.30 and GLSL ES 3.00: the version line is chosen
// at run time, precision is declared, and nothing desktop-only is used.
#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace rs::gl {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

// The text handed to the driver: the version line of the context's dialect, the precision
// lines, then the body.
std::string shaderSource(bool es, const char* body);

// Every shader the backend builds, by name, for checks of the sources outside a GL context.
struct ShaderStage {
    const char* name;
    bool vertex;
    const char* body;
};
const std::vector<ShaderStage>& shaderStages();

// Compiles and links a program; 0 with the compiler's log in `error`.
GLuint buildProgram(bool es, const char* vertex, const char* fragment, std::string* error);

}  // namespace rs::gl
