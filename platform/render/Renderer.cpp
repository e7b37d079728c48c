/*
 * Records a frame's draws as plain data and turns them into OpenGL calls at EndFrame, and owns the
 * textures, render targets, fonts and meshes those draws use. Callers hold numeric ids, which are
 * looked up in maps inside Impl. Flush draws opaque geometry, then lines, then blended geometry,
 * then the screen layer; afterwards the counts are published, the lists emptied and the queued GL
 * objects deleted. GL calls need the context current, so methods that touch the GPU call
 * MakeCurrent first.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/RendererImpl.h"

namespace platform {

namespace {
constexpr const char* kSource = "Renderer";
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}  // namespace

using detail::Bytes;
using detail::Offset;

// Impl keeps a reference to the context, so the context must outlive the renderer. A failed Build
// does not throw; the object stays usable, but resource creation returns id 0 and EndFrame draws
// nothing.
Renderer::Renderer(RenderContext& context) : impl_(std::make_unique<Impl>(context)) {
    impl_->ready = impl_->Build();
    if (!impl_->ready) Log::Error(kSource, "<color=red>Renderer not ready</color> [" + context.Description() + "]");
}

Renderer::~Renderer() { impl_->Release(); }

bool Renderer::Ready() const { return impl_->ready; }

void Renderer::SetCurveDetail(int segments) {
    // A request for 100 becomes 64 and one for 2 becomes 6. Clamping before the comparison below
    // means that repeated out-of-range requests do not rebuild the shapes each time.
    segments = std::clamp(segments, 6, 64);
    if (!impl_->ready || segments == impl_->curveSegments || !impl_->context.MakeCurrent()) return;
    impl_->BuildCurves(segments);
}

int Renderer::CurveDetail() const { return impl_->curveSegments; }

RenderContext& Renderer::Context() const { return impl_->context; }

const RenderStats& Renderer::Stats() const { return impl_->stats; }

// ---- Resources ----

TextureId Renderer::CreateTexture(const RgbaImage& image, bool smooth) {
    if (!impl_->ready) return {};
    if (!image.Valid() || image.Empty()) {
        Log::Error(kSource, "<color=red>Bad picture for a texture</color> [" + std::to_string(image.width) + "x" +
                                std::to_string(image.height) + ", " + std::to_string(image.pixels.size()) + " bytes]");
        return {};
    }
    impl_->context.MakeCurrent();
    const GLuint name = impl_->MakeTexture(image.width, image.height, image.pixels.data(), smooth);
    const std::uint32_t id = impl_->nextTexture++;
    // The framebuffer and depth buffer are left at 0, which marks a plain texture for
    // ReadRenderTarget, DestroyTexture and Flush.
    impl_->textures[id] = Impl::TextureRecord{name, image.width, image.height, smooth};
    return TextureId{id};
}

bool Renderer::UpdateTexture(TextureId id, const RgbaImage& image) {
    auto it = impl_->textures.find(id.value);
    if (it == impl_->textures.end()) {
        Log::Error(kSource, "<color=red>Unknown texture</color> [" + std::to_string(id.value) + "]");
        return false;
    }
    if (!image.Valid() || image.Empty()) {
        Log::Error(kSource, "<color=red>Bad picture for a texture</color> [" + std::to_string(id.value) + "]");
        return false;
    }
    const auto& gl = impl_->gl;
    impl_->context.MakeCurrent();
    gl.BindTexture(GL_TEXTURE_2D, it->second.name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An equal size overwrites the existing storage; another size allocates new storage under the
    // same GL name. Either way the id and draws already recorded stay valid, and those draws show
    // the new picture, because they run only in Flush.
    if (image.width == it->second.width && image.height == it->second.height) {
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.pixels.data());
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      image.pixels.data());
        it->second.width = image.width;
        it->second.height = image.height;
    }
    return true;
}

void Renderer::DestroyTexture(TextureId id) {
    auto it = impl_->textures.find(id.value);
    if (it == impl_->textures.end()) return;
    // Draws already recorded this frame may still use it.
    impl_->texturesToFree.push_back(it->second.name);
    if (it->second.framebuffer != 0) impl_->framebuffersToFree.push_back(it->second.framebuffer);
    if (it->second.depthBuffer != 0) impl_->renderbuffersToFree.push_back(it->second.depthBuffer);
    // The id is gone at once, while the GL objects live until FreeQueued. If this texture is the
    // frame's render target, Flush no longer finds it and draws to the context's framebuffer.
    impl_->textures.erase(it);
}

// Makes a colour texture that can be sampled like any other, and attaches it with a depth-stencil
// buffer to a new framebuffer. The record is stored only once the driver accepts the combination.
TextureId Renderer::CreateRenderTarget(int width, int height) {
    constexpr int kMaxSide = 8192;
    if (!impl_->ready) return {};
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Log::Error(kSource, "<color=red>Render target size out of range</color> [" + std::to_string(width) + "x" +
                                std::to_string(height) + "]");
        return {};
    }
    Impl& s = *impl_;
    const auto& gl = s.gl;
    s.context.MakeCurrent();
    const GLuint name = s.MakeTexture(width, height, nullptr, true);
    GLuint fbo = 0, depth = 0;
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // The status is read before this line because the check applies to the bound framebuffer.
    // Rebinding here covers both the success and the failure path.
    gl.BindFramebuffer(GL_FRAMEBUFFER, s.context.TargetFramebuffer());
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        gl.DeleteFramebuffers(1, &fbo);
        gl.DeleteRenderbuffers(1, &depth);
        gl.DeleteTextures(1, &name);
        Log::Error(kSource, "<color=red>Render target incomplete</color> [" + std::to_string(width) + "x" +
                                std::to_string(height) + "]");
        return {};
    }
    const std::uint32_t id = s.nextTexture++;
    s.textures[id] = Impl::TextureRecord{name, width, height, true, fbo, depth};
    return TextureId{id};
}

RgbaImage Renderer::ReadRenderTarget(TextureId id) {
    auto it = impl_->textures.find(id.value);
    // A plain texture has framebuffer 0 and gives an empty image, just like an unknown id.
    if (it == impl_->textures.end() || it->second.framebuffer == 0 || !impl_->context.MakeCurrent()) return {};
    const Impl::TextureRecord& t = it->second;
    const auto& gl = impl_->gl;
    RgbaImage image(t.width, t.height);
    std::vector<std::uint8_t> bottomUp(image.pixels.size());
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Puts the context's own target back, so that later GL work does not land in the render
    // target.
    gl.BindFramebuffer(GL_FRAMEBUFFER, impl_->context.TargetFramebuffer());
    // GL rows run bottom to top; pictures run top to bottom.
    const std::size_t row = static_cast<std::size_t>(t.width) * 4u;
    for (int y = 0; y < t.height; ++y)
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(t.height - 1 - y) * row, row,
                    image.pixels.data() + static_cast<std::size_t>(y) * row);
    return image;
}

Vec2 Renderer::TextureSize(TextureId id) const {
    auto it = impl_->textures.find(id.value);
    if (it == impl_->textures.end()) return Vec2(0.0f);
    return Vec2(static_cast<float>(it->second.width), static_cast<float>(it->second.height));
}

FontId Renderer::LoadFont(const std::string& path) {
    std::string why;
    const int index = impl_->fonts.Load(path, why);
    if (index < 0) {
        Log::Error(kSource, "<color=red>Cannot load font</color> [" + path + "] " + why);
        return {};
    }
    // Each successful load hands out a new id, even for a path loaded before.
    const std::uint32_t id = impl_->nextFont++;
    impl_->fontIndex[id] = index;
    return FontId{id};
}

FontId Renderer::DefaultFont() {
    if (!impl_->defaultFontTried) {
        // Set before the attempt so that a missing font file is tried and logged once. Later calls
        // return the stored id, which is 0 after a failure.
        impl_->defaultFontTried = true;
        impl_->defaultFont = LoadFont(kDefaultFontPath);
    }
    return impl_->defaultFont;
}

// Checks the arrays, builds lit vertices and uploads them as a mesh that stays on the GPU. Nothing
// is uploaded when a check fails. A mesh without indices passes the checks and still gets an id.
MeshId Renderer::CreateMesh(const MeshData& mesh) {
    if (!impl_->ready) return {};
    const std::size_t n = mesh.positions.size();
    std::string fault;
    // Later checks overwrite fault, so the log names the last one that failed.
    if (mesh.indices.size() % 3 != 0) fault = "index count not a multiple of 3";
    if (!mesh.colors.empty() && mesh.colors.size() != n) fault = "colour count differs from position count";
    // The loops below and colorAt index without bounds checks and rely on this. With 3 positions,
    // index 2 passes and index 3 is refused.
    for (std::uint32_t i : mesh.indices)
        if (i >= n) {
            fault = "index " + std::to_string(i) + " past " + std::to_string(n) + " positions";
            break;
        }
    for (const Vec3& p : mesh.positions)
        if (!IsFinite(p)) {
            fault = "position not finite";
            break;
        }
    if (!fault.empty()) {
        Log::Error(kSource, "<color=red>Bad mesh</color> [" + fault + "]");
        return {};
    }
    // Flat meshes get their own corners per triangle so that each keeps its face normal.
    std::vector<detail::LitVertex> verts;
    std::vector<std::uint32_t> indices;
    auto colorAt = [&](std::uint32_t i) {
        return mesh.colors.empty() ? Color32(255, 255, 255, 255) : Color32::FromColor(mesh.colors[i]);
    };
    if (mesh.smooth) {
        verts.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            verts[i] = {mesh.positions[i], Vec3(0.0f), colorAt(static_cast<std::uint32_t>(i))};
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
            // The cross product is left unnormalised so that larger triangles weigh more at shared
            // vertices. A right triangle with legs 2 and 1 adds a vector of length 2, one with
            // legs 1 and 1 adds length 1.
            const Vec3 fn = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            verts[a].normal += fn;
            verts[b].normal += fn;
            verts[c].normal += fn;
        }
        indices = mesh.indices;
    } else {
        // One vertex is made per index, so a box of 8 positions and 36 indices becomes 36
        // vertices.
        verts.reserve(mesh.indices.size());
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const std::uint32_t ids[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
            const Vec3 fn =
                detail::TriangleNormal(mesh.positions[ids[0]], mesh.positions[ids[1]], mesh.positions[ids[2]]);
            for (std::uint32_t id : ids) {
                indices.push_back(static_cast<std::uint32_t>(verts.size()));
                verts.push_back({mesh.positions[id], fn, colorAt(id)});
            }
        }
    }
    impl_->context.MakeCurrent();
    Impl::GpuMesh gpu = impl_->Upload(verts, indices);
    const auto& gl = impl_->gl;
    // Adds the colour attribute to the vertex array and buffer that Upload leaves bound, so no
    // other bind may come between. GL_TRUE scales bytes to 0..1, making 255 arrive as 1.0.
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(detail::LitVertex),
                           Offset(offsetof(detail::LitVertex, color)));
    // Unbound so that later attribute or index buffer changes cannot alter this mesh's vertex
    // array.
    gl.BindVertexArray(0);
    const std::uint32_t id = impl_->nextMesh++;
    impl_->meshes[id] = gpu;
    return MeshId{id};
}

// Meshes are deleted at once, whereas DestroyTexture queues: a recorded mesh draw holds the id,
// which Flush looks up, while sprites and screen batches hold the GL name itself.
void Renderer::DestroyMesh(MeshId id) {
    auto it = impl_->meshes.find(id.value);
    if (it == impl_->meshes.end()) return;
    // Draws of it recorded this frame are dropped at EndFrame, as the id is gone.
    impl_->context.MakeCurrent();
    const auto& gl = impl_->gl;
    gl.DeleteVertexArrays(1, &it->second.vao);
    gl.DeleteBuffers(1, &it->second.vbo);
    gl.DeleteBuffers(1, &it->second.ibo);
    impl_->meshes.erase(it);
}

// ---- Frame ----

void Renderer::SetLight(const LightSettings& light) {
    // A zero direction cannot be normalised in UseLit. After a refusal the previous light stays in
    // force.
    if (!IsFinite(light.direction) || !std::isfinite(light.intensity) || Length(light.direction) == 0.0f) {
        impl_->Reject("light", "direction or intensity not usable");
        return;
    }
    impl_->light = light;
}

void Renderer::EndFrame() {
    if (impl_->ready && impl_->context.MakeCurrent()) impl_->Flush();
    Impl& s = *impl_;
    // Copied after Flush, which still adds draw calls and mesh triangles, and before ClearFrame
    // resets the counters.
    s.stats = s.building;
    s.ClearFrame();
    // Comes last because the draws just flushed may have used the queued objects.
    if (s.ready) s.FreeQueued();
}

void Renderer::Impl::FreeQueued() {
    if (!texturesToFree.empty()) gl.DeleteTextures(static_cast<GLsizei>(texturesToFree.size()), texturesToFree.data());
    if (!framebuffersToFree.empty())
        gl.DeleteFramebuffers(static_cast<GLsizei>(framebuffersToFree.size()), framebuffersToFree.data());
    if (!renderbuffersToFree.empty())
        gl.DeleteRenderbuffers(static_cast<GLsizei>(renderbuffersToFree.size()), renderbuffersToFree.data());
    // GL may hand a deleted name out again, so a name left in the list could destroy a newer
    // object next frame.
    texturesToFree.clear();
    framebuffersToFree.clear();
    renderbuffersToFree.clear();
}

// Empties the recorded lists whether or not they were drawn, so a frame that could not be flushed
// does not leak into the next. The light, target and clear colour are not touched. Clearing the
// clip stack drops clips that were pushed but not popped.
void Renderer::Impl::ClearFrame() {
    Impl& s = *this;
    s.building = RenderStats{};
    for (auto& v : s.solids) v.clear();
    s.translucentSolids.clear();
    s.meshVertices.clear();
    s.translucentMeshVertices.clear();
    s.meshDraws.clear();
    s.lineVertices.clear();
    s.sprites.clear();
    s.screenVertices.clear();
    s.screenBatches.clear();
    s.clipStack.clear();
}

// Uniform calls act on the program in use, so UseProgram has to come first. The per-draw model and
// tint are left to the caller.
void Renderer::Impl::UseLit(const Program& p) {
    gl.UseProgram(p.id);
    gl.UniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    const Vec3 dir = Normalize(light.direction);
    // A negative intensity passes SetLight and counts as 0 here. An intensity of 0.8 turns a
    // channel of 0.5 into 0.4.
    const float k = std::max(light.intensity, 0.0f);
    const Vec3 lightColor(light.color.r * k, light.color.g * k, light.color.b * k);
    const Vec3 ambient(light.ambient.r, light.ambient.g, light.ambient.b);
    gl.Uniform3fv(p.lightDir, 1, glm::value_ptr(dir));
    gl.Uniform3fv(p.lightColor, 1, glm::value_ptr(lightColor));
    gl.Uniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    gl.Uniform4fv(p.eye, 1, glm::value_ptr(eye));
}

// Draws count copies of one shape in a single call, so 500 boxes cost one draw call. The instance
// buffer is refilled each time, and its new storage does not disturb draws issued earlier.
void Renderer::Impl::DrawShape(Shape s, const Instance* instances, std::size_t count) {
    if (count == 0) return;
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Instance)), instances, GL_STREAM_DRAW);
    gl.BindVertexArray(shapes[s].vao);
    gl.DrawElementsInstanced(GL_TRIANGLES, shapes[s].indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++building.drawCalls;
}

void Renderer::Impl::DrawTexVertices(const std::vector<TexVertex>& v, GLenum mode) {
    gl.BindVertexArray(texVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, texVbo);
    gl.BufferData(GL_ARRAY_BUFFER, Bytes(v), v.data(), GL_STREAM_DRAW);
    gl.DrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
    ++building.drawCalls;
}

// Turns the recorded lists into GL calls for one frame. The order matters: opaque geometry fills
// the depth buffer first, so that the blended draws after it are hidden where they lie behind, and
// the screen layer goes on top without a depth test. Expects the context to be current.
void Renderer::Impl::Flush() {
    // The target: a render target's framebuffer, else the context's; the viewport's part of it.
    int w = context.Width(), h = context.Height();
    GLuint framebuffer = context.TargetFramebuffer();
    if (target.renderTarget.Valid()) {
        auto it = textures.find(target.renderTarget.value);
        if (it != textures.end() && it->second.framebuffer != 0) {
            framebuffer = it->second.framebuffer;
            w = it->second.width;
            h = it->second.height;
        } else {
            Reject("target", "not a render target; drawn to the screen instead");
        }
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const ScreenRect& v = target.viewport;
    // Written as a negated test so that a zero, negative or NaN side all select the whole target;
    // 640 by 0 does too.
    const bool whole = !(v.width > 0.0f && v.height > 0.0f);
    const GLint vx = whole ? 0 : static_cast<GLint>(std::lround(v.x));
    const GLint vy = whole ? 0 : static_cast<GLint>(std::lround(v.y));
    const GLsizei vw = whole ? w : static_cast<GLsizei>(std::lround(v.width));
    const GLsizei vh = whole ? h : static_cast<GLsizei>(std::lround(v.height));
    gl.Viewport(vx, vy, vw, vh);
    // Culling has to be off because MakeCube winds opposite faces the same way round, so one of
    // each pair would vanish.
    gl.Disable(GL_CULL_FACE);
    // glClear obeys the depth mask; with writes disabled the old depth values would survive.
    gl.DepthMask(GL_TRUE);
    // Clearing keeps to the viewport.
    if (whole) {
        gl.Disable(GL_SCISSOR_TEST);
    } else {
        // glClear ignores the viewport, so only the scissor box keeps one view from wiping another
        // on the same target.
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(vx, vy, vw, vh);
    }
    gl.ClearColor(clearColor.r, clearColor.g, clearColor.b, Clamp01(clearColor.a));
    if (target.clear == ClearMode::ColorAndDepth)
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    else if (target.clear == ClearMode::DepthOnly)
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Enable(GL_DEPTH_TEST);
    // Less-or-equal lets a line drawn later show on a surface at exactly the same depth.
    gl.DepthFunc(GL_LEQUAL);
    gl.Disable(GL_BLEND);
    gl.ActiveTexture(GL_TEXTURE0);

    // Runs once for the opaque pass and once for the translucent one. Each run draws the vertices
    // streamed this frame in one call, then the matching stored meshes one by one.
    auto drawMeshes = [&](bool translucent) {
        const std::vector<LitVertex>& stream = translucent ? translucentMeshVertices : meshVertices;
        if (!stream.empty()) {
            UseLit(meshLit);
            // Identity and white leave the streamed vertices as recorded, as they have no
            // transform or tint of their own.
            const Mat4 identity(1.0f);
            const Vec4 white(1.0f);
            gl.UniformMatrix4fv(meshLit.model, 1, GL_FALSE, glm::value_ptr(identity));
            gl.Uniform4fv(meshLit.tint, 1, glm::value_ptr(white));
            gl.BindVertexArray(streamVao);
            gl.BindBuffer(GL_ARRAY_BUFFER, streamVbo);
            gl.BufferData(GL_ARRAY_BUFFER, Bytes(stream), stream.data(), GL_STREAM_DRAW);
            gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(stream.size()));
            ++building.drawCalls;
        }
        bool programSet = false;
        for (const MeshDraw& d : meshDraws) {
            // The draw colour's alpha alone picks the pass: 1.0 goes to the opaque one, 0.5 to the
            // translucent one.
            if ((d.color.a < 1.0f) != translucent) continue;
            auto it = meshes.find(d.mesh);
            // The mesh was destroyed after this draw was recorded.
            if (it == meshes.end()) continue;
            if (!programSet) {
                UseLit(meshLit);
                programSet = true;
            }
            const Vec4 tint(d.color.r, d.color.g, d.color.b, Clamp01(d.color.a));
            gl.UniformMatrix4fv(meshLit.model, 1, GL_FALSE, glm::value_ptr(d.model));
            gl.Uniform4fv(meshLit.tint, 1, glm::value_ptr(tint));
            gl.BindVertexArray(it->second.vao);
            gl.DrawElements(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr);
            building.meshTriangles += it->second.indexCount / 3;
            ++building.drawCalls;
        }
    };

    // Opaque solids and meshes
    UseLit(instanced);
    for (int s = 0; s < kShapeCount; ++s) DrawShape(static_cast<Shape>(s), solids[s].data(), solids[s].size());
    drawMeshes(false);

    // Lines
    if (!lineVertices.empty()) {
        gl.UseProgram(lines.id);
        gl.UniformMatrix4fv(lines.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        gl.BindVertexArray(lineVao);
        gl.BindBuffer(GL_ARRAY_BUFFER, lineVbo);
        gl.BufferData(GL_ARRAY_BUFFER, Bytes(lineVertices), lineVertices.data(), GL_STREAM_DRAW);
        gl.DrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineVertices.size()));
        ++building.drawCalls;
    }

    // Blended world draws read depth but do not write it.
    gl.Enable(GL_BLEND);
    gl.BlendEquation(GL_FUNC_ADD);
    // Alpha uses GL_ONE as its source factor so that an opaque target stays opaque. Blending alpha
    // 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75. This
    // matters when the target is read back or used as a texture.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);

    // Sprites, far to near, one batch per run of the same texture
    if (!sprites.empty()) {
        // Stable, so that sprites at equal depth keep the order in which they were recorded.
        std::stable_sort(sprites.begin(), sprites.end(),
                         [](const SpriteDraw& a, const SpriteDraw& b) { return a.depth > b.depth; });
        gl.UseProgram(textured.id);
        gl.UniformMatrix4fv(textured.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        gl.Uniform1i(textured.texture, 0);
        std::vector<TexVertex> run;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const SpriteDraw& sp = sprites[i];
            const TexVertex* c = sp.corners;
            run.insert(run.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
            // Only neighbours are merged, because regrouping would break the depth order. Sorted
            // textures 5 5 7 5 therefore make three draws.
            if (i + 1 == sprites.size() || sprites[i + 1].texture != sp.texture) {
                gl.BindTexture(GL_TEXTURE_2D, sp.texture);
                DrawTexVertices(run, GL_TRIANGLES);
                run.clear();
            }
        }
    }

    // Translucent solids, far to near
    if (!translucentSolids.empty()) {
        std::stable_sort(translucentSolids.begin(), translucentSolids.end(),
                         [](const TranslucentSolid& a, const TranslucentSolid& b) { return a.depth > b.depth; });
        UseLit(instanced);
        // One call per solid, as grouping by shape would lose the far-to-near order.
        for (const TranslucentSolid& t : translucentSolids) DrawShape(t.shape, &t.instance, 1);
    }
    // Stored translucent meshes are not sorted; they blend in the order they were recorded.
    drawMeshes(true);
    // Depth writes are enabled again so that the next clear of the depth buffer takes effect.
    gl.DepthMask(GL_TRUE);

    // Screen layer, over the whole target
    UploadDirtyAtlases();
    if (!screenBatches.empty()) {
        // The world may have used only part of the target; w and h are those of the render target
        // when one is set.
        gl.Viewport(0, 0, w, h);
        gl.Disable(GL_DEPTH_TEST);
        // Maps pixels to clip space with the origin at the lower left. For a width of 800, x = 0
        // lands at -1, 400 at 0 and 800 at 1.
        const Mat4 ortho = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);
        gl.UseProgram(textured.id);
        gl.UniformMatrix4fv(textured.viewProj, 1, GL_FALSE, glm::value_ptr(ortho));
        gl.Uniform1i(textured.texture, 0);
        gl.BindVertexArray(texVao);
        gl.BindBuffer(GL_ARRAY_BUFFER, texVbo);
        // All batches share this one upload, and each draws its own range of it. They run in
        // recorded order, so later ones cover earlier ones.
        gl.BufferData(GL_ARRAY_BUFFER, Bytes(screenVertices), screenVertices.data(), GL_STREAM_DRAW);
        for (const ScreenBatch& b : screenBatches) {
            if (b.clip.on) {
                // An empty clip hides the whole batch. Skipping it also keeps negative sizes away
                // from glScissor, which rejects them.
                if (b.clip.width <= 0 || b.clip.height <= 0) continue;
                gl.Enable(GL_SCISSOR_TEST);
                gl.Scissor(b.clip.x, b.clip.y, b.clip.width, b.clip.height);
            } else {
                gl.Disable(GL_SCISSOR_TEST);
            }
            gl.BindTexture(GL_TEXTURE_2D, b.texture);
            gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++building.drawCalls;
        }
        // The last batch may have left its clip on, which would cut off whatever is drawn or
        // cleared next.
        gl.Disable(GL_SCISSOR_TEST);
        gl.Enable(GL_DEPTH_TEST);
    }
    gl.Disable(GL_BLEND);
    gl.BindVertexArray(0);
    // GL keeps an error until it is read, so this can also report one raised by a call before
    // Flush.
    const GLenum err = gl.GetError();
    if (err != GL_NO_ERROR) Reject("gl-error", "OpenGL error " + std::to_string(err) + " while drawing");
}

}  // namespace platform
