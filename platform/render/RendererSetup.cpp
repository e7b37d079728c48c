// GL set-up of the renderer: shaders, the unit shapes, streaming buffers and their release.
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/render/RendererImpl.h"

#include <algorithm>

namespace platform {

using detail::Bytes;
using detail::Offset;

namespace {

constexpr const char* kSource = "Renderer";

// Shader bodies; the version line is chosen for desktop GL or GLES at build time.
const char* kInstancedVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 m = mat4(aM0, aM1, aM2, aM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

// For meshes placed by one uniform matrix instead of per-instance attributes. The inverse
// transpose keeps normals perpendicular to the surface under uneven scaling. Colour sits at
// location 2, which the instanced shader uses for its matrix, so the two need different vertex
// array layouts.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec4 uTint;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(uModel))) * aNormal;
    vColor = aColor * uTint;
    gl_Position = uViewProj * w;
}
)";

// One directional light plus ambient. The normal is turned toward the viewer, so open meshes of either
// winding (navigation polygons, level pieces) light the same from both sides.
const char* kLitFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uEye;
out vec4 oColor;
void main() {
    vec3 n = vNormal;
    float len = length(n);
    n = len > 1e-8 ? n / len : vec3(0.0, 1.0, 0.0);
    vec3 toEye = uEye.w > 0.5 ? uEye.xyz - vWorld : uEye.xyz;
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 c = vColor.rgb * (uAmbient + uLightColor * diffuse);
    oColor = vec4(clamp(c, 0.0, 1.0), clamp(vColor.a, 0.0, 1.0));
}
)";

// There is no model matrix, so line positions must already be in world space.
const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kLineFs = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// Positions go through uViewProj alone, so whoever draws chooses the space: vertices in screen
// pixels need a matrix that maps pixels to clip space.
const char* kTexVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Texel times vertex colour. With the 1x1 white texture the product is the plain vertex colour, so
// untextured shapes need no shader of their own.
const char* kTexFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace

// ---- Setup ----

bool Renderer::Impl::MakeProgram(Program& p, const char* vs, const char* fs, const char* what) {
    // GLSL wants the version line before any other code, so it is put in front of each body. GLES
    // fragment shaders have no default float precision, hence the extra line there.
    const std::string header = context.IsGles() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    // Returns 0 after logging the driver's message, so a failed stage can be told from a real
    // shader name.
    auto compile = [&](GLenum type, const char* body) -> GLuint {
        const std::string src = header + body;
        const char* text = src.c_str();
        GLuint s = gl.CreateShader(type);
        gl.ShaderSource(s, 1, &text, nullptr);
        gl.CompileShader(s);
        GLint ok = 0;
        gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {0};
            gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
            Log::Error(kSource, std::string("<color=red>Shader does not compile</color> [") + what + "] " + log);
            gl.DeleteShader(s);
            return 0;
        }
        return s;
    };
    const GLuint v = compile(GL_VERTEX_SHADER, vs);
    const GLuint f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return false;
    p.id = gl.CreateProgram();
    gl.AttachShader(p.id, v);
    gl.AttachShader(p.id, f);
    gl.LinkProgram(p.id);
    // GL only marks an attached shader for deletion, so the program keeps working and the shaders
    // go away with it.
    gl.DeleteShader(v);
    gl.DeleteShader(f);
    GLint ok = 0;
    gl.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    // The id stays in p after a failed link, where Release can find it and delete it.
    if (!ok) {
        char log[1024] = {0};
        gl.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        Log::Error(kSource, std::string("<color=red>Shader does not link</color> [") + what + "] " + log);
        return false;
    }
    // A uniform the program doesn't have gets location -1, which GL ignores when a value is set.
    // That lets one struct serve four programs: the line program, for example, has only viewProj.
    p.viewProj = gl.GetUniformLocation(p.id, "uViewProj");
    p.model = gl.GetUniformLocation(p.id, "uModel");
    p.tint = gl.GetUniformLocation(p.id, "uTint");
    p.lightDir = gl.GetUniformLocation(p.id, "uLightDir");
    p.lightColor = gl.GetUniformLocation(p.id, "uLightColor");
    p.ambient = gl.GetUniformLocation(p.id, "uAmbient");
    p.eye = gl.GetUniformLocation(p.id, "uEye");
    p.texture = gl.GetUniformLocation(p.id, "uTexture");
    return true;
}

// Creates an RGBA8 texture with a single level and leaves it bound. A null rgba reserves the
// storage without filling it.
GLuint Renderer::Impl::MakeTexture(int w, int h, const std::uint8_t* rgba, bool smooth) {
    GLuint t = 0;
    gl.GenTextures(1, &t);
    gl.BindTexture(GL_TEXTURE_2D, t);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete, so a plain filter must be set.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    // Clamping stops linear filtering at a border from blending in texels of the opposite edge.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Describes position and normal for the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER at this moment; both must be bound first. Colour is left to the caller, since
// location 2 differs between layouts.
static void LitAttributes(const detail::GlFunctions& gl) {
    using detail::LitVertex;
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), Offset(offsetof(LitVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), Offset(offsetof(LitVertex, normal)));
}

// Puts a mesh into static buffers and returns with its vertex array still bound. Callers rely on
// that to add further attributes, as BuildCurves and Build do with SetupInstanceAttributes.
Renderer::Impl::GpuMesh Renderer::Impl::Upload(const std::vector<LitVertex>& v, const std::vector<std::uint32_t>& i) {
    GpuMesh m;
    gl.GenVertexArrays(1, &m.vao);
    gl.BindVertexArray(m.vao);
    gl.GenBuffers(1, &m.vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, Bytes(v), v.data(), GL_STATIC_DRAW);
    LitAttributes(gl);
    gl.GenBuffers(1, &m.ibo);
    // The index buffer binding is stored in the vertex array, so it has to be made while m.vao is
    // bound.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, Bytes(i), i.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(i.size());
    return m;
}

// Adds the per-instance matrix and colour to the bound vertex array. The shapes all read the one
// instanceBuffer, which must exist before this runs.
void Renderer::Impl::SetupInstanceAttributes() {
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint col = 0; col < 4; ++col) {
        gl.EnableVertexAttribArray(2 + col);
        // A mat4 attribute takes four locations, one per column of 16 bytes: column 2 is location
        // 4 at offset 32 within model.
        gl.VertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                               Offset(offsetof(Instance, model) + col * 4 * sizeof(float)));
        // Divisor 1 moves to the next Instance once per drawn instance; with 0 it would advance
        // per vertex.
        gl.VertexAttribDivisor(2 + col, 1);
    }
    gl.EnableVertexAttribArray(6);
    gl.VertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), Offset(offsetof(Instance, color)));
    gl.VertexAttribDivisor(6, 1);
}

// Frees the old curves and builds new ones; on the first call the names are 0 and nothing is
// deleted. It needs a current context and a generated instanceBuffer. The cube has no segments and
// stays as it is.
void Renderer::Impl::BuildCurves(int segments) {
    for (const Shape s : {kSphere, kCylinder}) {
        GpuMesh& m = shapes[s];
        if (m.vao) gl.DeleteVertexArrays(1, &m.vao);
        if (m.vbo) gl.DeleteBuffers(1, &m.vbo);
        if (m.ibo) gl.DeleteBuffers(1, &m.ibo);
        const detail::ShapeMesh built =
            s == kSphere ? detail::MakeSphere(segments, std::max(4, segments * 2 / 3)) : detail::MakeCylinder(segments);
        m = Upload(built.vertices, built.indices);
        SetupInstanceAttributes();
    }
    curveSegments = segments;
}

// Creates the GL objects in order of dependence and stops at the first failure. What was made
// until then stays in the members for Release to free.
bool Renderer::Impl::Build() {
    if (!context.MakeCurrent()) return false;
    if (!MakeProgram(instanced, kInstancedVs, kLitFs, "instanced") || !MakeProgram(meshLit, kMeshVs, kLitFs, "mesh") ||
        !MakeProgram(lines, kLineVs, kLineFs, "lines") || !MakeProgram(textured, kTexVs, kTexFs, "textured")) {
        return false;
    }
    // This comes before the shapes because their vertex arrays record the buffer's name when the
    // instance attributes are set.
    gl.GenBuffers(1, &instanceBuffer);
    const detail::ShapeMesh cube = detail::MakeCube();
    shapes[kCube] = Upload(cube.vertices, cube.indices);
    SetupInstanceAttributes();
    BuildCurves(curveSegments);

    // Streaming buffers, refilled each frame
    gl.GenVertexArrays(1, &streamVao);
    // No data is loaded yet. The attribute pointers remember the buffer and its layout, not its
    // size, so each frame can refill it without describing it again.
    gl.BindVertexArray(streamVao);
    gl.GenBuffers(1, &streamVbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, streamVbo);
    LitAttributes(gl);
    gl.EnableVertexAttribArray(2);
    // Colours are four bytes, normalized on reading so that 255 reaches the shader as 1.0.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LitVertex), Offset(offsetof(LitVertex, color)));

    gl.GenVertexArrays(1, &lineVao);
    gl.BindVertexArray(lineVao);
    gl.GenBuffers(1, &lineVbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, lineVbo);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(offsetof(LineVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex), Offset(offsetof(LineVertex, color)));

    gl.GenVertexArrays(1, &texVao);
    gl.BindVertexArray(texVao);
    gl.GenBuffers(1, &texVbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, texVbo);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TexVertex), Offset(offsetof(TexVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TexVertex), Offset(offsetof(TexVertex, uv)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TexVertex), Offset(offsetof(TexVertex, color)));
    // Unbinding keeps later attribute or index buffer calls from changing texVao by accident.
    gl.BindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture = MakeTexture(1, 1, white, false);
    // GL keeps an error until it is read, so this one check covers the calls above, and also an
    // earlier error that nobody has read.
    const GLenum err = gl.GetError();
    if (err != GL_NO_ERROR) {
        Log::Error(kSource, "<color=red>OpenGL error while building</color> [" + std::to_string(err) + "]");
        return false;
    }
    return true;
}

// Frees the GL objects, which needs the context: if it can't be made current, nothing is freed or
// cleared.
void Renderer::Impl::Release() {
    if (!context.MakeCurrent()) return;
    for (Program* p : {&instanced, &meshLit, &lines, &textured})
        if (p->id) gl.DeleteProgram(p->id);
    // Resetting the struct to zero names keeps the mesh from being deleted a second time.
    auto freeMesh = [&](GpuMesh& m) {
        if (m.vao) gl.DeleteVertexArrays(1, &m.vao);
        if (m.vbo) gl.DeleteBuffers(1, &m.vbo);
        if (m.ibo) gl.DeleteBuffers(1, &m.ibo);
        m = GpuMesh{};
    };
    for (GpuMesh& m : shapes) freeMesh(m);
    for (auto& [id, m] : meshes) freeMesh(m);
    meshes.clear();
    for (GLuint* vao : {&streamVao, &lineVao, &texVao})
        if (*vao) gl.DeleteVertexArrays(1, vao);
    for (GLuint* b : {&instanceBuffer, &streamVbo, &lineVbo, &texVbo})
        if (*b) gl.DeleteBuffers(1, b);
    // Textures and render target buffers join the queues instead of being deleted here, so the
    // final FreeQueued also takes names that were queued earlier.
    for (auto& [id, t] : textures) {
        texturesToFree.push_back(t.name);
        if (t.framebuffer != 0) framebuffersToFree.push_back(t.framebuffer);
        if (t.depthBuffer != 0) renderbuffersToFree.push_back(t.depthBuffer);
    }
    textures.clear();
    for (auto& [font, pages] : atlasTextures) texturesToFree.insert(texturesToFree.end(), pages.begin(), pages.end());
    atlasTextures.clear();
    if (whiteTexture) texturesToFree.push_back(whiteTexture);
    FreeQueued();
}

}  // namespace platform
