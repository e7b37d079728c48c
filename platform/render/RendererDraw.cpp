// The 3D half of the draw list: the camera, solids, lines, meshes and sprites.
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererImpl.h"

namespace platform {

namespace {

// Draw calls run this before anything is recorded, because a single NaN or infinity among the 16
// elements would spread to every point the matrix transforms and to the depth kept for sorting.
bool Finite(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Only rejects NaN and infinity. Values outside 0 to 1 pass, which is why callers clamp alpha
// themselves.
bool Finite(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

Color32 ToColor32(const Color& c) { return Color32::FromColor(c); }

}  // namespace

// ---- Camera ----

namespace {
// A lens the driver cannot use (NaN, zero or negative sizes, far not beyond near) is replaced by a
// default one, with a line naming the values, so the frame still shows something sensible.
bool LensUsable(const char* what, float angleOrSize, float maxAngleOrSize, float& aspect, float& nearPlane,
                float& farPlane) {
    // This only tests; the callers put in the defaults. A NaN fails every comparison, so
    // angleOrSize and nearPlane need no isfinite. An infinite aspect would pass "> 0", hence its
    // own check, and an infinite nearPlane cannot lie below a finite farPlane.
    const bool ok = angleOrSize > 0.0f && angleOrSize < maxAngleOrSize && aspect > 0.0f && std::isfinite(aspect) &&
                    nearPlane > 0.0f && farPlane > nearPlane && std::isfinite(farPlane);
    if (!ok) {
        Log::Error("Renderer", std::string("<color=red>Bad projection</color> [") + what + "] " +
                                   std::to_string(angleOrSize) + ", aspect " + std::to_string(aspect) + ", near " +
                                   std::to_string(nearPlane) + ", far " + std::to_string(farPlane));
    }
    return ok;
}
}  // namespace

Mat4 RenderCamera::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // The limit of 180 degrees is exclusive, since the tangent of half the angle has no finite
    // value there.
    if (!LensUsable("perspective", fovYDegrees, 180.0f, aspect, nearPlane, farPlane)) {
        // One bad value resets the angle and both planes together, but a usable aspect is kept so
        // the picture is not stretched. For example (200, 1.5, 0.5, 50) becomes (60, 1.5, 0.1,
        // 1000).
        fovYDegrees = 60.0f;
        aspect = std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
        nearPlane = 0.1f;
        farPlane = 1000.0f;
    }
    // Left-handed: camera +z maps into the screen, depth -1 at near and +1 at far.
    return glm::perspectiveLH_NO(fovYDegrees * kDeg2Rad, aspect, nearPlane, farPlane);
}

Mat4 RenderCamera::Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
    // INFINITY as the exclusive limit lets any finite positive half height through and still
    // refuses an infinite one.
    if (!LensUsable("orthographic", halfHeight, INFINITY, aspect, nearPlane, farPlane)) {
        // A good half height survives a fault in the other values, so a bad near plane does not
        // also change the zoom.
        halfHeight = std::isfinite(halfHeight) && halfHeight > 0.0f ? halfHeight : 5.0f;
        aspect = std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
        nearPlane = 0.1f;
        farPlane = 1000.0f;
    }
    // A half height of 5 with aspect 1.6 gives hw = 8, a view 16 wide and 10 high.
    const float hw = halfHeight * aspect;
    return glm::orthoLH_NO(-hw, hw, -halfHeight, halfHeight, nearPlane, farPlane);
}

Mat4 RenderCamera::ViewFrom(const Vec3& position, const Quat& rotation) {
    // The inverse of the camera's placement: world to camera space, axes kept (x right, y up, z forward).
    const Mat4 rotationInv = glm::mat4_cast(glm::conjugate(rotation));
    // glm::translate multiplies on the right, so a point is first moved by -position and then
    // rotated. With the camera at (0, 0, -10) and no rotation, the world origin lands at z = 10,
    // in front of the lens. The conjugate equals the inverse only for a unit quaternion, so
    // rotation must be normalised.
    return glm::translate(rotationInv, -position);
}

RenderCamera RenderCamera::LookAt(const Vec3& eye, const Vec3& target, float fovYDegrees, float aspect, float nearPlane,
                                  float farPlane) {
    RenderCamera cam;
    // eye is not checked here. A NaN in it reaches the view matrix, and BeginFrame then refuses
    // that camera and keeps the one before.
    cam.view = ViewFrom(eye, LookRotation(target - eye, kVec3Up));
    cam.projection = Perspective(fovYDegrees, aspect, nearPlane, farPlane);
    return cam;
}

// ---- Helpers ----

void Renderer::Impl::Reject(const std::string& kind, const std::string& detail) {
    // The count goes up for every rejected draw, while the log line depends on kind being new.
    // Draws that share a kind, such as both DrawMesh overloads with "mesh", therefore share one
    // line, and only the first detail is seen.
    ++building.rejected;
    // One line per kind of fault: a bad value usually repeats every frame.
    if (reported.insert(kind).second)
        Log::Error("Renderer", "<color=red>Draw rejected</color> [" + kind + "] " + detail);
}

void Renderer::Impl::ReportOnce(const std::string& kind, const std::string& detail) {
    // Uses the same set of kinds as Reject but leaves the rejected count alone, because the draw
    // still goes ahead with a substitute.
    if (reported.insert(kind).second) Log::Error("Renderer", "<color=red>" + kind + "</color> " + detail);
}

GLuint Renderer::Impl::TextureName(TextureId id, const char* who) {
    // An invalid id is the normal way to ask for no texture, so it is not reported.
    if (!id.Valid()) return whiteTexture;
    auto it = textures.find(id.value);
    // The kind is the same for every caller, so only the first unknown id is logged, with the who
    // of that call.
    if (it == textures.end()) {
        ReportOnce("Unknown texture",
                   std::string("[") + who + "] texture " + std::to_string(id.value) + " drawn untextured");
        return whiteTexture;
    }
    return it->second.name;
}

float Renderer::Impl::Depth(const Vec3& world) const {
    // The view matrix maps forward to +z, so a larger result is farther away. It is the distance
    // along the view axis, not the straight-line distance to the eye, and it depends on the camera
    // set by BeginFrame.
    const Vec4 v = camera.view * Vec4(world, 1.0f);
    return v.z;
}

void Renderer::Impl::AddSolid(Shape shape, const Mat4& model, const Color& color) {
    Instance inst;
    std::memcpy(inst.model, glm::value_ptr(model), sizeof inst.model);
    inst.color[0] = color.r;
    inst.color[1] = color.g;
    inst.color[2] = color.b;
    // Clamping before the test below decides the list: an alpha of 1.5 becomes 1 and counts as
    // opaque, -0.5 becomes 0 and counts as translucent. Red, green and blue are passed on
    // unclamped.
    inst.color[3] = Clamp01(color.a);
    ++building.solids;
    // Translucent solids must be drawn far to near, so each keeps the depth of its model origin
    // (column 3 of the matrix). Opaque ones need no order and are grouped by shape.
    if (inst.color[3] < 1.0f) {
        translucentSolids.push_back({shape, inst, Depth(Vec3(model[3]))});
    } else {
        solids[shape].push_back(inst);
    }
}

// ---- Frame ----

void Renderer::BeginFrame(const RenderCamera& camera, const Color& clearColor, const FrameTarget& target) {
    Impl& s = *impl_;
    s.ClearFrame();  // a frame begun but never ended is dropped
    s.target = target;
    const ScreenRect& v = target.viewport;
    // A viewport with any non-finite value is replaced by a default ScreenRect, and the frame goes
    // on.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.width) || !std::isfinite(v.height)) {
        s.Reject("viewport", "not finite; the whole target is used");
        s.target.viewport = ScreenRect{};
    }
    // Both matrices are taken or neither, so a good view is never paired with a projection from
    // another camera.
    if (!Finite(camera.view) || !Finite(camera.projection)) {
        s.Reject("camera", "view or projection not finite; previous camera kept");
    } else {
        s.camera = camera;
    }
    s.clearColor = Finite(clearColor) ? clearColor : Color::Black();
    // Everything from here on is derived from s.camera, not from the argument, so that it also
    // holds when the previous camera was kept.
    s.viewProj = s.camera.projection * s.camera.view;
    // The inverse view is the camera's placement in the world: columns 0 to 2 are its right, up
    // and forward axes, column 3 its position.
    const Mat4 inv = glm::inverse(s.camera.view);
    // DrawSprite scales these axes by a size in metres, so they must have length 1 even if the
    // view matrix contains a scale.
    s.cameraRight = Normalize(Vec3(inv[0]));
    s.cameraUp = Normalize(Vec3(inv[1]));
    // glm indexes by column first. An orthographic matrix has [3][3] = 1 and [2][3] = 0, leaving w
    // at 1; the left-handed perspective one has 0 and 1 there, which copies z into w. The w of
    // s.eye records the result: 0 for a direction, 1 for a point.
    const bool ortho = std::fabs(s.camera.projection[3][3] - 1.0f) < 1e-6f && s.camera.projection[2][3] == 0.0f;
    // With an orthographic lens every view ray is parallel: shade toward the camera's back direction.
    s.eye = ortho ? Vec4(-Normalize(Vec3(inv[2])), 0.0f) : Vec4(Vec3(inv[3]), 1.0f);
}

// ---- Solids ----

void Renderer::DrawBox(const Mat4& model, const Color& color) {
    if (!Finite(model) || !Finite(color)) return impl_->Reject("box", "model matrix or colour not finite");
    impl_->AddSolid(Impl::kCube, model, color);
}

void Renderer::DrawSphere(const Mat4& model, const Color& color) {
    if (!Finite(model) || !Finite(color)) return impl_->Reject("sphere", "model matrix or colour not finite");
    impl_->AddSolid(Impl::kSphere, model, color);
}

void Renderer::DrawCylinder(const Mat4& model, float radius, float height, const Color& color) {
    // NaN has to be caught here, because the "<= 0" test below is false for it.
    if (!Finite(model) || !Finite(color) || !std::isfinite(radius) || !std::isfinite(height))
        return impl_->Reject("cylinder", "model matrix, size or colour not finite");
    // A zero or negative size is an empty shape, not a fault: nothing is drawn, logged or counted.
    if (radius <= 0.0f || height <= 0.0f) return;
    // The scale acts first, in the model's own axes, on a cylinder of diameter 1 and height 1.
    // Radius 0.5 and height 2 give the factors (1, 2, 1).
    impl_->AddSolid(Impl::kCylinder, model * glm::scale(Mat4(1.0f), Vec3(2 * radius, height, 2 * radius)), color);
}

void Renderer::DrawCapsule(const Mat4& model, float radius, float height, const Color& color) {
    if (!Finite(model) || !Finite(color) || !std::isfinite(radius) || !std::isfinite(height))
        return impl_->Reject("capsule", "model matrix, size or colour not finite");
    // Only the radius can make a capsule empty; a zero or negative height still leaves a sphere.
    if (radius <= 0.0f) return;
    // A capsule shorter than its diameter is a sphere, as colliders treat it.
    const float body = std::max(height - 2.0f * radius, 0.0f);
    const Mat4 ball = glm::scale(Mat4(1.0f), Vec3(2.0f * radius));
    // The ball is scaled before it is moved, so the offset stays in model units. With radius 0.5
    // and height 2, body is 1, the centres sit at y = +0.5 and -0.5, and the ends reach +1 and -1.
    // Each part goes through AddSolid, so one capsule adds two or three to the solids count.
    impl_->AddSolid(Impl::kSphere, model * glm::translate(Mat4(1.0f), Vec3(0, body * 0.5f, 0)) * ball, color);
    impl_->AddSolid(Impl::kSphere, model * glm::translate(Mat4(1.0f), Vec3(0, -body * 0.5f, 0)) * ball, color);
    if (body > 0.0f)
        impl_->AddSolid(Impl::kCylinder, model * glm::scale(Mat4(1.0f), Vec3(2 * radius, body, 2 * radius)), color);
}

// ---- Lines ----

void Renderer::DrawLine(const Vec3& from, const Vec3& to, const Color& color) {
    if (!IsFinite(from) || !IsFinite(to) || !Finite(color))
        return impl_->Reject("line", "end point or colour not finite");
    const Color32 c = ToColor32(color);
    // Each segment adds its own two vertices, so segments are independent and strips need no
    // separators.
    impl_->lineVertices.push_back({from, c});
    impl_->lineVertices.push_back({to, c});
    ++impl_->building.lineSegments;
}

void Renderer::DrawLineStrip(std::span<const Vec3> points, const Color& color, bool closed) {
    // All points are checked before the first DrawLine, so a bad strip is dropped whole and
    // counted once instead of being drawn in part.
    for (const Vec3& p : points)
        if (!IsFinite(p)) return impl_->Reject("line strip", "point not finite");
    if (!Finite(color)) return impl_->Reject("line strip", "colour not finite");
    if (points.size() < 2) return;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) DrawLine(points[i], points[i + 1], color);
    // With two points the closing segment would only repeat the first one. Four points give three
    // segments open and four closed.
    if (closed && points.size() > 2) DrawLine(points.back(), points.front(), color);
}

void Renderer::DrawWireBox(const Mat4& model, const Color& color) {
    if (!Finite(model) || !Finite(color)) return impl_->Reject("wire box", "model matrix or colour not finite");
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the sign of x, y and z: corner 5 (binary 101) is (+0.5,
        // -0.5, +0.5).
        const Vec3 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        c[i] = Vec3(model * Vec4(local, 1.0f));
    }
    // Each edge joins two corners whose numbers differ in one bit: by 1 along x in the first four,
    // by 2 along y in the next four, by 4 along z in the last four.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) DrawLine(c[e[0]], c[e[1]], color);
}

void Renderer::DrawWireSphere(const Mat4& model, const Color& color) {
    if (!Finite(model) || !Finite(color)) return impl_->Reject("wire sphere", "model matrix or colour not finite");
    const Vec3 axes[3] = {kVec3Right, kVec3Up, kVec3Forward};
    for (int i = 0; i < 3; ++i) {
        // Successive i give the planes right-up, up-forward and forward-right. The strip below is
        // drawn open, so the ring relies on its last point meeting the first.
        std::vector<Vec3> pts = detail::CirclePoints(Vec3(0.0f), axes[i], axes[(i + 1) % 3], 0.5f, 32);
        // Transforming the finished points lets a non-uniform scale turn the circles into
        // ellipses.
        for (Vec3& p : pts) p = Vec3(model * Vec4(p, 1.0f));
        DrawLineStrip(pts, color);
    }
}

void Renderer::DrawWireCapsule(const Mat4& model, float radius, float height, const Color& color) {
    if (!Finite(model) || !Finite(color) || !std::isfinite(radius) || !std::isfinite(height))
        return impl_->Reject("wire capsule", "model matrix, size or colour not finite");
    if (radius <= 0.0f) return;
    // This is half of the straight part, not of the whole height: radius 0.5 and height 2 give
    // 0.5.
    const float half = std::max(height - 2.0f * radius, 0.0f) * 0.5f;
    // The points come in by value, so the lambda can move its own copy into world space; callers
    // work in model space.
    auto strip = [&](std::vector<Vec3> pts) {
        for (Vec3& p : pts) p = Vec3(model * Vec4(p, 1.0f));
        DrawLineStrip(pts, color);
    };
    const Vec3 top(0, half, 0), bottom(0, -half, 0);
    // Rings where the caps meet the body, and the outline in two planes
    strip(detail::CirclePoints(top, kVec3Right, kVec3Forward, radius, 32));
    strip(detail::CirclePoints(bottom, kVec3Right, kVec3Forward, radius, 32));
    for (const Vec3& side : {kVec3Right, kVec3Forward}) {
        strip(detail::CirclePoints(top, side, kVec3Up, radius, 16, 0.0f, 180.0f));
        strip(detail::CirclePoints(bottom, side, kVec3Up, radius, 16, 180.0f, 360.0f));
        // The straight sides between the two caps. When half is 0 both ends coincide and the
        // segments have no length.
        strip({top + side * radius, bottom + side * radius});
        strip({top - side * radius, bottom - side * radius});
    }
}

// ---- Meshes ----

void Renderer::DrawMesh(std::span<const Vec3> positions, std::span<const std::uint32_t> indices, const Mat4& model,
                        const Color& color) {
    Impl& s = *impl_;
    if (!Finite(model) || !Finite(color)) return s.Reject("mesh", "model matrix or colour not finite");
    // All checks come before the first push_back, so a rejected mesh leaves no stray triangles in
    // the list. Every position is checked, even one that no index uses.
    if (indices.size() % 3 != 0) return s.Reject("mesh indices", "index count not a multiple of 3");
    for (std::uint32_t i : indices)
        if (i >= positions.size()) return s.Reject("mesh indices", "index past the position array");
    for (const Vec3& p : positions)
        if (!IsFinite(p)) return s.Reject("mesh", "position not finite");
    Color clamped = color;
    clamped.a = Clamp01(clamped.a);
    const Color32 c = ToColor32(clamped);
    // One alpha holds for the whole mesh, so all its triangles go to the same list. The choice
    // uses the clamped value, as in AddSolid.
    std::vector<detail::LitVertex>& out = clamped.a < 1.0f ? s.translucentMeshVertices : s.meshVertices;
    // Vertices are not shared: every triangle writes three of its own, so each can carry its face
    // normal. A quad of 4 positions and 6 indices becomes 6 vertices.
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const Vec3 a(model * Vec4(positions[indices[t]], 1.0f));
        const Vec3 b(model * Vec4(positions[indices[t + 1]], 1.0f));
        const Vec3 d(model * Vec4(positions[indices[t + 2]], 1.0f));
        // The normal comes from the already transformed corners, so it stays right under
        // non-uniform scale without a separate normal matrix.
        const Vec3 n = detail::TriangleNormal(a, b, d);
        out.push_back({a, n, c});
        out.push_back({b, n, c});
        out.push_back({d, n, c});
    }
    s.building.meshTriangles += static_cast<int>(indices.size() / 3);
}

void Renderer::DrawMesh(MeshId mesh, const Mat4& model, const Color& color) {
    Impl& s = *impl_;
    if (!Finite(model) || !Finite(color)) return s.Reject("mesh", "model matrix or colour not finite");
    // Unlike an unknown texture, an unknown mesh has nothing to stand in for it, so the draw is
    // rejected and counted.
    if (s.meshes.find(mesh.value) == s.meshes.end())
        return s.Reject("unknown mesh", "mesh " + std::to_string(mesh.value) + " not drawn");
    // Only the id, matrix and colour are recorded, with no vertex copied. The depth of the model
    // origin is stored whatever the alpha.
    s.meshDraws.push_back({mesh.value, model, color, s.Depth(Vec3(model[3]))});
}

// ---- Sprites ----

void Renderer::DrawSprite(const Vec3& center, const Vec2& size, TextureId texture, const Color& tint) {
    Impl& s = *impl_;
    if (!IsFinite(center) || !IsFinite(size) || !Finite(tint))
        return s.Reject("sprite", "centre, size or tint not finite");
    // The camera axes were fixed by BeginFrame, so the corners belong to that camera. A size of
    // (2, 1) reaches 1 metre to each side and 0.5 up and down.
    const Vec3 r = s.cameraRight * (size.x * 0.5f);
    const Vec3 u = s.cameraUp * (size.y * 0.5f);
    Color clamped = tint;
    clamped.a = Clamp01(clamped.a);
    const Color32 c = ToColor32(clamped);
    // The texture is looked up now, not at EndFrame; a destroyed texture is freed only at the end
    // of the frame, so the stored name lasts until then. Pictures have their top row first, so v
    // is 0 at the upper corners and 1 at the lower ones.
    Impl::SpriteDraw d{s.TextureName(texture, "sprite"),
                       {{center - r - u, Vec2(0, 1), c},
                        {center + r - u, Vec2(1, 1), c},
                        {center + r + u, Vec2(1, 0), c},
                        {center - r + u, Vec2(0, 0), c}},
                       s.Depth(center)};
    s.sprites.push_back(d);
    ++s.building.sprites;
}

void Renderer::DrawQuad(const Mat4& model, TextureId texture, const Color& tint) {
    Impl& s = *impl_;
    if (!Finite(model) || !Finite(tint)) return s.Reject("quad", "model matrix or tint not finite");
    Color clamped = tint;
    clamped.a = Clamp01(clamped.a);
    const Color32 c = ToColor32(clamped);
    auto at = [&](float x, float y) { return Vec3(model * Vec4(x, y, 0.0f, 1.0f)); };
    // Corners and texture coordinates follow the same order as in DrawSprite, from lower left
    // round to upper left, because both kinds share the sprites list and its count. The sort depth
    // is that of the quad's centre, the model origin.
    Impl::SpriteDraw d{s.TextureName(texture, "quad"),
                       {{at(-0.5f, -0.5f), Vec2(0, 1), c},
                        {at(0.5f, -0.5f), Vec2(1, 1), c},
                        {at(0.5f, 0.5f), Vec2(1, 0), c},
                        {at(-0.5f, 0.5f), Vec2(0, 0), c}},
                       s.Depth(Vec3(model[3]))};
    s.sprites.push_back(d);
    ++s.building.sprites;
}

}  // namespace platform
