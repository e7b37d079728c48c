/*
 * Draws a Dear ImGui window through the engine's own renderer instead of an ImGui render backend.
 * Construction creates a private ImGui context, uploads the font atlas as a renderer texture and,
 * with a window, hooks its events into that context. Each draw then records the frame time, builds
 * the widgets and replays ImGui's triangles as clipped screen triangles, flipping y on the way.
 * The context is shared by all of this, so it has to be made current before any ImGui call.
 */
#include "platform/render/DebugOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace platform {

namespace {
constexpr int kFrameHistory = 120;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}  // namespace

// Frame times sit in a ring buffer, and the vertex list is kept between draws so its memory is
// reused.
struct DebugOverlay::State {
    Renderer& renderer;
    Window* window = nullptr;
    ImGuiContext* context = nullptr;
    TextureId fontTexture;
    // True only when a window was given and the SDL backend started. It decides who supplies the
    // display size in Draw and whether the backend is shut down.
    bool sdlBackend = false;
    float frames[kFrameHistory] = {};
    int frameCursor = 0;
    int framesSeen = 0;
    std::vector<ScreenVertex> vertices;

    State(Renderer& r, Window* w) : renderer(r), window(w) {}
};

DebugOverlay::DebugOverlay(Renderer& renderer, Window* window) : state_(std::make_unique<State>(renderer, window)) {
    State& s = *state_;
    // Remembered so that creating the overlay leaves the caller's current context as it was.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    s.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no settings file dropped into the working folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // Without this font file the atlas is built from ImGui's built-in font.
    if (std::filesystem::exists(kFontPath)) io.Fonts->AddFontFromFileTTF(kFontPath, 15.0f);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    RgbaImage atlas(w, h);
    std::copy(pixels, pixels + static_cast<std::size_t>(w) * h * 4, atlas.pixels.begin());
    s.fontTexture = renderer.CreateTexture(atlas, true);
    // The renderer's texture id travels inside ImGui's opaque texture handle. Draw casts it back
    // from each command, so the two casts must stay matched.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(s.fontTexture.value)));
    if (window) {
        s.sdlBackend =
            ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window->NativeWindow()), window->NativeGlContext());
        ImGuiContext* ctx = s.context;
        // Events can arrive while another context is current, so the hook switches to the
        // overlay's own and back. It captures the context pointer, which makes it valid only until
        // that context is destroyed.
        window->SetOverlayHook([ctx](const void* event) {
            ImGuiContext* before = ImGui::GetCurrentContext();
            ImGui::SetCurrentContext(ctx);
            ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event));
            ImGui::SetCurrentContext(before);
        });
    }
    ImGui::SetCurrentContext(previous);
}

DebugOverlay::~DebugOverlay() {
    State& s = *state_;
    ImGui::SetCurrentContext(s.context);
    // The hook goes first because it uses the context, and the backend shuts down while its
    // context still exists and is current.
    if (s.window) s.window->SetOverlayHook({});
    if (s.sdlBackend) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(s.context);
    s.renderer.DestroyTexture(s.fontTexture);
}

// While hidden the overlay claims no input, whatever ImGui's flags last said. When visible, the
// flag is the one ImGui worked out at its latest new frame.
bool DebugOverlay::WantsMouse() const {
    if (!visible_) return false;
    ImGui::SetCurrentContext(state_->context);
    return ImGui::GetIO().WantCaptureMouse;
}

bool DebugOverlay::WantsKeyboard() const {
    if (!visible_) return false;
    ImGui::SetCurrentContext(state_->context);
    return ImGui::GetIO().WantCaptureKeyboard;
}

void DebugOverlay::Draw(const DebugStats& stats) {
    if (!visible_) return;
    State& s = *state_;
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    const RenderContext& target = s.renderer.Context();
    // Zero, negative, NaN or very long times become 1/60 s, which keeps the time step positive and
    // the fps division finite.
    const float frame = stats.frameSeconds > 0.0f && stats.frameSeconds < 10.0f ? stats.frameSeconds : 1.0f / 60.0f;
    if (s.sdlBackend) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        // With no backend to report a size, the target's pixels serve as window points at scale 1.
        io.DisplaySize = ImVec2(static_cast<float>(target.Width()), static_cast<float>(target.Height()));
        io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    }
    // Set after the backend's new frame, which writes its own time step, so the caller's time is
    // the one that counts.
    io.DeltaTime = frame;
    s.frames[s.frameCursor] = frame * 1000.0f;
    // After slot 119 the cursor returns to 0 and the oldest sample is overwritten.
    s.frameCursor = (s.frameCursor + 1) % kFrameHistory;
    s.framesSeen = std::min(s.framesSeen + 1, kFrameHistory);

    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Debug", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    float mean = 0.0f, worst = 0.0f;
    // Until the ring is full only the slots written so far count, so the unused zeros don't pull
    // the mean down. At least one sample was stored above, so the divisor is never zero.
    for (int i = 0; i < s.framesSeen; ++i) {
        mean += s.frames[i];
        worst = std::max(worst, s.frames[i]);
    }
    mean /= static_cast<float>(s.framesSeen);
    // The switches come first: the lines below them come and go with what is switched on (the ray count
    // shows only while rays are recorded), and a switch that moved under the pointer would take the next
    // click meant for its neighbour.
    const float targetHeight = static_cast<float>(target.Height());
    const ImVec2 scale = io.DisplayFramebufferScale;
    switchRects_.clear();
    // Rectangles are appended in call order, so the order of the calls below is the order
    // SwitchRects reports. ImGui measures y downwards: on a 720 pixel high target at scale 1, a
    // checkbox spanning y 30 to 50 is stored with its lower edge at 670 and a height of 20.
    auto toggle = [&](const char* label, bool* value) {
        ImGui::Checkbox(label, value);
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        switchRects_.push_back(ScreenRect{lo.x * scale.x, targetHeight - hi.y * scale.y, (hi.x - lo.x) * scale.x,
                                          (hi.y - lo.y) * scale.y});
    };
    toggle("Colliders", &toggles_.colliders);
    toggle("Rays", &toggles_.rays);
    toggle("Navigation mesh", &toggles_.navigationMesh);
    ImGui::Separator();
    ImGui::Text("Frame %.2f ms (%.0f fps)", frame * 1000.0f, 1.0f / frame);
    ImGui::Text("Mean %.2f ms, worst %.2f ms", mean, worst);
    // The cursor points at the oldest slot, so the plot runs from oldest to newest. The upper
    // limit never drops below 1 ms.
    ImGui::PlotLines("##frames", s.frames, kFrameHistory, s.frameCursor, nullptr, 0.0f, std::max(worst, 1.0f),
                     ImVec2(220, 40));
    ImGui::Separator();
    for (const auto& [name, value] : stats.counts) ImGui::Text("%s: %lld", name.c_str(), static_cast<long long>(value));
    const RenderStats& rs = s.renderer.Stats();
    ImGui::Text("draw calls %d, solids %d, lines %d", rs.drawCalls, rs.solids, rs.lineSegments);
    ImGui::End();
    ImGui::Render();

    // ImGui's draw data: pixels from the top-left, in window points; the screen layer: pixels from the
    // lower-left of the drawable.
    const ImDrawData* data = ImGui::GetDrawData();
    const float sx = data->FramebufferScale.x, sy = data->FramebufferScale.y;
    const float height = static_cast<float>(target.Height());
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Such a command carries a function to call rather than triangles to draw.
            if (cmd.UserCallback) continue;
            const ImVec4 c = cmd.ClipRect;
            const float x0 = (c.x - data->DisplayPos.x) * sx, y0 = (c.y - data->DisplayPos.y) * sy;
            const float x1 = (c.z - data->DisplayPos.x) * sx, y1 = (c.w - data->DisplayPos.y) * sy;
            // An empty clip rectangle would show nothing, so its triangles are not converted.
            if (x1 <= x0 || y1 <= y0) continue;
            s.vertices.clear();
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                // Indices are relative to the command's vertex offset. Looking each one up unrolls
                // the indexed mesh into a plain list, three vertices per triangle.
                const ImDrawVert& v = list->VtxBuffer[static_cast<int>(
                    cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)])];
                // ImGui packs red in the lowest byte and alpha in the highest: 0x80FF0000 becomes
                // red 0, green 0, blue 255, alpha 128.
                const ImU32 col = v.col;
                s.vertices.push_back(ScreenVertex{
                    Vec2((v.pos.x - data->DisplayPos.x) * sx, height - (v.pos.y - data->DisplayPos.y) * sy),
                    Vec2(v.uv.x, v.uv.y),
                    Color32(static_cast<std::uint8_t>(col & 0xFF), static_cast<std::uint8_t>((col >> 8) & 0xFF),
                            static_cast<std::uint8_t>((col >> 16) & 0xFF), static_cast<std::uint8_t>(col >> 24))});
            }
            // The lower edge of the flipped rectangle comes from y1: at height 720, a clip from y
            // 100 to 300 starts at 420 and is 200 high. Each push is paired with the pop below, so
            // one command's clip doesn't affect the next.
            s.renderer.PushClip(ScreenRect{x0, height - y1, x1 - x0, y1 - y0});
            s.renderer.DrawScreenTriangles(
                s.vertices, TextureId{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cmd.TextureId))});
            s.renderer.PopClip();
        }
    }
}

}  // namespace platform
