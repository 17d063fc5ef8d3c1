/*
 * Holds the GLSL bodies for lit, flat and sky drawing and turns a vertex and a fragment body into
 * a linked GL program. buildProgram runs both bodies through compile, which has shaderSource put
 * the dialect header in front, then links them and hands the program to the caller. A failed
 * compile or link frees the objects made so far and comes back as 0 with the log in `error`.
 * buildProgram needs a current GL context, while shaderSource and shaderStages work without one.
 */
#include "platform/backend/gl/gl_shaders.h"

#include <vector>

namespace rs::gl {

// The model matrix arrives as its four columns in locations 3 to 6. Normals go through the inverse
// transpose, so they stay perpendicular to the surface under uneven scaling; the fragment stage
// normalizes them. iFx.w multiplies the texture coordinates.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iFx;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmission;
out vec4 vFx;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vUv = aUv * iFx.w;
    vColor = iColor;
    vEmission = iEmission;
    vFx = iFx;
    gl_Position = uViewProj * w;
}
)";

// The loops stop at uDirCount and uPointCount, and at the array sizes 4 and 8 whatever the counts
// say. uPointPos.w is the reach of a point light: at distance 5 with reach 10 the falloff is 0.5,
// squared to 0.25. Normals facing away from the eye are flipped, so back faces are lit too. The
// flash is mixed in last and so covers lighting and emission.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
in vec4 vFx;
uniform sampler2D uTex;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[4];
uniform vec3 uDirColor[4];
uniform vec3 uEye;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec3 albedo = base.rgb;
    // Frozen bodies turn icy blue, burning ones char; the damage flash goes towards white.
    albedo = mix(albedo, vec3(0.55, 0.8, 1.0), clamp(vFx.y, 0.0, 1.0) * 0.7);
    albedo = mix(albedo, vec3(0.12, 0.08, 0.06), clamp(vFx.z, 0.0, 1.0) * 0.6);
    vec3 col = albedo;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uEye - vWorld);
        if (dot(n, v) < 0.0) n = -n;
        vec3 light = uAmbient;
        vec3 specular = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            if (i >= uDirCount) break;
            vec3 l = -uDirDir[i];
            light += uDirColor[i] * max(dot(n, l), 0.0);
            specular += uDirColor[i] * pow(max(dot(n, normalize(l + v)), 0.0), 32.0) * 0.15;
        }
        for (int i = 0; i < 8; ++i) {
            if (i >= uPointCount) break;
            vec3 d = uPointPos[i].xyz - vWorld;
            float dist = length(d);
            float fall = clamp(1.0 - dist / max(uPointPos[i].w, 0.001), 0.0, 1.0);
            light += uPointColor[i] * fall * fall * max(dot(n, d / max(dist, 0.0001)), 0.0);
        }
        col = albedo * light + specular;
    }
    col += vEmission.rgb + vec3(1.0, 0.35, 0.08) * clamp(vFx.z, 0.0, 1.0) * 0.4;
    col = mix(col, vec3(1.0), clamp(vFx.x, 0.0, 1.0) * 0.8);
    fragColor = vec4(col, base.a);
}
)";

const char* const kFlatVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// With uAlphaOnly at 1 the texture's red channel becomes the alpha of a white texel, so the colour
// comes from the vertex alone.
const char* const kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaOnly == 1) t = vec4(1.0, 1.0, 1.0, t.r);
    fragColor = vColor * t;
}
)";

// Reads no vertex attributes: vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3), one triangle
// that covers the viewport. Depth 0.9999 lies just in front of the far plane.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// The view ray runs from the pixel's unprojected near point to its far point. Below the horizon
// the ground colour is reached in full at d.y = -0.25, and step() drops the sun where d.y is under
// -0.02.
const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColor;
uniform vec3 uSunDir;
uniform float uExposure;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    float h = d.y;
    vec3 sky = h >= 0.0 ? mix(uHorizon, uTop, pow(h, 0.6)) : mix(uHorizon, uGround, pow(min(-h * 4.0, 1.0), 0.5));
    float s = max(dot(d, uSunDir), 0.0);
    sky += uSunColor * (pow(s, 800.0) * 4.0 + pow(s, 12.0) * 0.25) * step(0.0, h + 0.02);
    fragColor = vec4(sky * uExposure, 1.0);
}
)";

std::string shaderSource(bool es, const char* body) {
    // The version line must come before everything else, and the bodies begin with a line break,
    // so they cannot carry it themselves.
    std::string src = es ? "#version 300 es\n" : "#version 330 core\n";
    src += "precision highp float;\nprecision highp int;\n";
    return src + body;
}

const std::vector<ShaderStage>& shaderStages() {
    static const std::vector<ShaderStage> stages{
        {"lit", true, kLitVertex},      {"lit", false, kLitFragment}, {"flat", true, kFlatVertex},
        {"flat", false, kFlatFragment}, {"sky", true, kSkyVertex},    {"sky", false, kSkyFragment},
    };
    return stages;
}

namespace {
GLuint compile(bool es, GLenum type, const char* body, std::string* error) {
    const std::string src = shaderSource(es, body);
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length can be 0; one zeroed byte still makes log.data() a valid empty
        // string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error)
            *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint buildProgram(bool es, const char* vertex, const char* fragment, std::string* error) {
    GLuint vs = compile(es, GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(es, GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; they go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace rs::gl
