#pragma once
// The renderer's private state, shared by its source files. Platform-internal.

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/FontCache.h"
#include "platform/render/GlFunctions.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace detail {
template <class T>
GLsizeiptr Bytes(const std::vector<T>& v) {
    return static_cast<GLsizeiptr>(v.size() * sizeof(T));
}
inline const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }
}  // namespace detail

struct Renderer::Impl {
    using TexVertex = detail::TexVertex;
    using LitVertex = detail::LitVertex;
    using LineVertex = detail::LineVertex;

    enum Shape { kCube, kSphere, kCylinder, kShapeCount };

    struct Instance {
        float model[16];
        float color[4];
    };
    struct TranslucentSolid {
        Shape shape;
        Instance instance;
        float depth;
    };
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct MeshDraw {
        std::uint32_t mesh;
        Mat4 model;
        Color color;
        float depth;
    };
    struct TextureRecord {
        GLuint name = 0;
        int width = 0, height = 0;
        bool smooth = true;
        GLuint framebuffer = 0, depthBuffer = 0;  ///< a render target's
    };
    struct SpriteDraw {
        GLuint texture;
        TexVertex corners[4];
        float depth;
    };
    struct Clip {
        bool on = false;
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Clip&) const = default;
    };
    struct ScreenBatch {
        GLuint texture;
        Clip clip;
        std::size_t first, count;
    };
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, model = -1, tint = -1, lightDir = -1, lightColor = -1, ambient = -1, eye = -1,
              texture = -1;
    };
    explicit Impl(RenderContext& c) : context(c), gl(c.Gl()) {}

    RenderContext& context;
    const detail::GlFunctions& gl;
    bool ready = false;

    // GL objects
    Program instanced, meshLit, lines, textured;
    GpuMesh shapes[kShapeCount];
    GLuint instanceBuffer = 0;
    GLuint streamVao = 0, streamVbo = 0;  // immediate meshes (LitVertex)
    GLuint lineVao = 0, lineVbo = 0;      // LineVertex
    GLuint texVao = 0, texVbo = 0;        // TexVertex
    GLuint whiteTexture = 0;

    // Resources
    std::unordered_map<std::uint32_t, TextureRecord> textures;
    std::unordered_map<std::uint32_t, GpuMesh> meshes;
    std::vector<GLuint> texturesToFree, framebuffersToFree, renderbuffersToFree;
    std::uint32_t nextTexture = 1, nextMesh = 1;
    detail::FontCache fonts;
    std::unordered_map<std::uint32_t, int> fontIndex;  // FontId -> cache index
    std::uint32_t nextFont = 1;
    FontId defaultFont;
    bool defaultFontTried = false;
    // Atlas pages: (sized font, page) -> texture
    std::unordered_map<const detail::SizedFont*, std::vector<GLuint>> atlasTextures;

    // Frame
    RenderCamera camera;
    Mat4 viewProj{1.0f};
    Vec4 eye{0.0f, 0.0f, 0.0f, 1.0f};  // camera position (w 1) or view direction toward the eye (w 0)
    Vec3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    Color clearColor = Color::Black();
    FrameTarget target;
    LightSettings light;
    std::vector<Instance> solids[kShapeCount];
    std::vector<TranslucentSolid> translucentSolids;
    std::vector<LitVertex> meshVertices, translucentMeshVertices;
    std::vector<MeshDraw> meshDraws;
    std::vector<LineVertex> lineVertices;
    std::vector<SpriteDraw> sprites;
    std::vector<TexVertex> screenVertices;
    std::vector<ScreenBatch> screenBatches;
    std::vector<Clip> clipStack;
    std::vector<ScreenVertex> scratchScreen;
    std::vector<TexVertex> scratchTex;
    RenderStats building, stats;
    std::set<std::string> reported;

    // Setup (Renderer.cpp)
    bool Build();
    void Release();
    /// Builds the sphere and cylinder with this many segments around, replacing the ones in use.
    void BuildCurves(int segments);
    int curveSegments = 24;
    bool MakeProgram(Program& p, const char* vs, const char* fs, const char* what);
    GLuint MakeTexture(int w, int h, const std::uint8_t* rgba, bool smooth);
    GpuMesh Upload(const std::vector<LitVertex>& v, const std::vector<std::uint32_t>& i);
    void SetupInstanceAttributes();

    // Helpers
    /// Logs a rejected draw once per kind and counts it.
    void Reject(const std::string& kind, const std::string& detail);
    /// Logs a fault once per kind without counting a rejection (the draw goes on with a default).
    void ReportOnce(const std::string& kind, const std::string& detail);
    /// Empties the draw list and the counts being built.
    void ClearFrame();
    /// Frees the names queued for freeing (textures, framebuffers, renderbuffers).
    void FreeQueued();
    GLuint TextureName(TextureId id, const char* who);
    float Depth(const Vec3& world) const;
    void AddSolid(Shape shape, const Mat4& model, const Color& color);
    void AddScreen(const TexVertex* v, std::size_t count, GLuint texture);
    GLuint AtlasTexture(detail::SizedFont& font, int page);
    void UploadDirtyAtlases();

    // Issue (Renderer.cpp)
    void Flush();
    void UseLit(const Program& p);
    void DrawShape(Shape s, const Instance* instances, std::size_t count);
    void DrawTexVertices(const std::vector<TexVertex>& v, GLenum mode);
};

}  // namespace platform
