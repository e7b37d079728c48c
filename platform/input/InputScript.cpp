#include "platform/input/InputScript.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Content.h"

namespace platform {

namespace {

constexpr std::string_view kMouseButtonNames[] = {"Left", "Right", "Middle", "Back", "Forward"};
constexpr std::size_t kMaxReportBytes = 4096;
constexpr float kDefaultDeltaTime = 1.0f / 60.0f;
constexpr double kMaxDeltaTime = 1.0;
constexpr long long kMaxScreenSide = 16384;

Json Pair(Vec2 v) { return Json::array({v.x, v.y}); }

/// Reads one entry; an empty string on success, else what is wrong.
std::string ReadEntry(const Json& j, ScriptedEvent& out) {
    if (!j.is_object()) return "expected an object";
    auto num = [&](const char* key, auto& v, bool required = true) -> std::string {
        if (!j.contains(key)) return required ? std::string("missing \"") + key + "\"" : std::string();
        if (!j[key].is_number()) return std::string("\"") + key + "\" must be a number";
        double d = j[key].get<double>();
        if (!std::isfinite(d)) return std::string("\"") + key + "\" must be finite";
        using V = std::remove_reference_t<decltype(v)>;
        if constexpr (std::is_integral_v<V>) {
            if (d != std::floor(d) || std::fabs(d) > 1e15) return std::string("\"") + key + "\" must be a whole number";
        }
        v = static_cast<V>(d);
        return {};
    };
    auto vec = [&](const char* key, Vec2& v) -> std::string {
        if (!j.contains(key)) return std::string("missing \"") + key + "\"";
        const Json& a = j[key];
        if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number())
            return std::string("\"") + key + "\" must be [x, y]";
        v = {a[0].get<float>(), a[1].get<float>()};
        if (!IsFinite(v)) return std::string("\"") + key + "\" must be finite";
        return {};
    };
    auto str = [&](const char* key, std::string& s, bool required = true) -> std::string {
        if (!j.contains(key)) return required ? std::string("missing \"") + key + "\"" : std::string();
        if (!j[key].is_string()) return std::string("\"") + key + "\" must be a string";
        s = j[key].get<std::string>();
        return {};
    };
    auto flag = [&](const char* key, bool& b) -> std::string {
        if (!j.contains(key) || !j[key].is_boolean()) return std::string("\"") + key + "\" must be true or false";
        b = j[key].get<bool>();
        return {};
    };
#define TRY(x)                                            \
    do {                                                  \
        if (std::string e_ = (x); !e_.empty()) return e_; \
    } while (0)

    TRY(num("frame", out.frame));
    if (out.frame < 1) return "\"frame\" must be 1 or more";
    std::string type;
    TRY(str("type", type));
    InputEvent& e = out.event;
    e = InputEvent{};
    bool known = false;
    for (int t = 0; t <= static_cast<int>(InputEventType::DeviceReport); ++t) {
        if (InputEventTypeName(static_cast<InputEventType>(t)) == type) {
            e.type = static_cast<InputEventType>(t);
            known = true;
        }
    }
    if (!known) return "unknown event type \"" + type + "\"";
    TRY(num("device", e.device));
    if (e.device <= 0) return "\"device\" must be 1 or more";

    switch (e.type) {
        case InputEventType::DeviceAdded: {
            std::string kind;
            TRY(str("kind", kind));
            auto k = DeviceKindFromName(kind);
            if (!k || *k == DeviceKind::None) return "unknown device kind \"" + kind + "\"";
            e.description.kind = *k;
            TRY(str("interface", e.description.interfaceName, false));
            TRY(str("manufacturer", e.description.manufacturer, false));
            TRY(str("product", e.description.product, false));
            TRY(num("vendorId", e.description.vendorId, false));
            TRY(num("productId", e.description.productId, false));
            break;
        }
        case InputEventType::DeviceRemoved: break;
        case InputEventType::Key: {
            std::string name;
            TRY(str("key", name));
            auto k = KeyFromName(name);
            if (!k || *k == Key::None) return "unknown key \"" + name + "\"";
            e.code = static_cast<int>(*k);
            TRY(flag("down", e.down));
            break;
        }
        case InputEventType::MouseMove:
            TRY(vec("position", e.value));
            if (j.contains("movement")) TRY(vec("movement", e.value2));
            break;
        case InputEventType::MouseButton: {
            std::string name;
            TRY(str("button", name));
            auto it = std::find(std::begin(kMouseButtonNames), std::end(kMouseButtonNames), name);
            if (it == std::end(kMouseButtonNames)) return "unknown mouse button \"" + name + "\"";
            e.code = static_cast<int>(it - std::begin(kMouseButtonNames));
            TRY(flag("down", e.down));
            break;
        }
        case InputEventType::MouseScroll: TRY(vec("scroll", e.value)); break;
        case InputEventType::Touch: {
            TRY(num("touch", e.touchId));
            std::string phase;
            TRY(str("phase", phase));
            bool found = false;
            for (int p = 0; p <= static_cast<int>(TouchPhase::Cancelled); ++p)
                if (TouchPhaseName(static_cast<TouchPhase>(p)) == phase) {
                    e.phase = static_cast<TouchPhase>(p);
                    found = true;
                }
            if (!found) return "unknown touch phase \"" + phase + "\"";
            TRY(vec("position", e.value));
            break;
        }
        case InputEventType::GamepadButton:
            TRY(num("button", e.code));
            if (e.code < 0 || e.code >= kGamepadRawButtons) return "\"button\" must be 0-19";
            TRY(flag("down", e.down));
            break;
        case InputEventType::GamepadAxis: {
            std::string name;
            TRY(str("axis", name));
            auto a = GamepadAxisFromName(name);
            if (!a) return "unknown axis \"" + name + "\"";
            e.code = static_cast<int>(*a);
            TRY(num("value", e.axis));
            break;
        }
        case InputEventType::DeviceReport: {
            if (!j.contains("report") || !j["report"].is_array()) return "\"report\" must be a list of bytes";
            const Json& r = j["report"];
            if (r.size() > kMaxReportBytes) return "\"report\" is too long";
            for (const Json& b : r) {
                if (!b.is_number_integer() || b.get<long long>() < 0 || b.get<long long>() > 255)
                    return "\"report\" entries must be bytes 0-255";
                e.report.push_back(static_cast<std::uint8_t>(b.get<int>()));
            }
            break;
        }
    }
#undef TRY
    return {};
}

Json WriteEntry(const ScriptedEvent& s) {
    const InputEvent& e = s.event;
    Json j = {{"frame", s.frame}, {"type", std::string(InputEventTypeName(e.type))}, {"device", e.device}};
    switch (e.type) {
        case InputEventType::DeviceAdded:
            j["kind"] = std::string(DeviceKindName(e.description.kind));
            if (!e.description.interfaceName.empty()) j["interface"] = e.description.interfaceName;
            if (!e.description.manufacturer.empty()) j["manufacturer"] = e.description.manufacturer;
            if (!e.description.product.empty()) j["product"] = e.description.product;
            if (e.description.vendorId != 0) j["vendorId"] = e.description.vendorId;
            if (e.description.productId != 0) j["productId"] = e.description.productId;
            break;
        case InputEventType::DeviceRemoved: break;
        case InputEventType::Key:
            j["key"] = std::string(KeyName(static_cast<Key>(e.code)));
            j["down"] = e.down;
            break;
        case InputEventType::MouseMove:
            j["position"] = Pair(e.value);
            j["movement"] = Pair(e.value2);
            break;
        case InputEventType::MouseButton:
            j["button"] = e.code >= 0 && e.code < kMouseButtonCount ? std::string(kMouseButtonNames[e.code]) : "?";
            j["down"] = e.down;
            break;
        case InputEventType::MouseScroll: j["scroll"] = Pair(e.value); break;
        case InputEventType::Touch:
            j["touch"] = e.touchId;
            j["phase"] = std::string(TouchPhaseName(e.phase));
            j["position"] = Pair(e.value);
            break;
        case InputEventType::GamepadButton:
            j["button"] = e.code;
            j["down"] = e.down;
            break;
        case InputEventType::GamepadAxis:
            j["axis"] = std::string(GamepadAxisName(static_cast<GamepadAxis>(e.code)));
            j["value"] = e.axis;
            break;
        case InputEventType::DeviceReport: j["report"] = e.report; break;
    }
    return j;
}

}  // namespace

void InputScript::Add(long long frame, InputEvent event) {
    events_.push_back(ScriptedEvent{frame < 1 ? 1 : frame, std::move(event)});
}

void InputScript::AddStandardDevices(long long frame) {
    Add(frame, InputEvent::Added(kKeyboard, {DeviceKind::Keyboard, "Scripted", "", "Keyboard", 0, 0}));
    Add(frame, InputEvent::Added(kMouse, {DeviceKind::Mouse, "Scripted", "", "Mouse", 0, 0}));
    Add(frame, InputEvent::Added(kTouchscreen, {DeviceKind::Touchscreen, "Scripted", "", "Touchscreen", 0, 0}));
}

void InputScript::Sort() {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
}

void InputScript::NoteFrame(long long frame, float deltaTime, int width, int height) {
    if (frame < 1) return;
    // Frames missed in between (there are none when recording) count as the default step.
    while (static_cast<long long>(deltaTimes_.size()) < frame - 1) deltaTimes_.push_back(kDefaultDeltaTime);
    if (static_cast<long long>(deltaTimes_.size()) == frame - 1)
        deltaTimes_.push_back(deltaTime);
    else
        deltaTimes_[static_cast<std::size_t>(frame - 1)] = deltaTime;
    if (width <= 0 || height <= 0) return;
    const std::optional<ScriptedScreen> now = ScreenAt(frame);
    if (now && now->width == width && now->height == height) return;
    // Kept in frame order (a frame noted again goes after its earlier entries), so lookups can halve.
    screens_.insert(AfterFrame(frame), {frame, width, height});
}

std::vector<ScriptedScreen>::const_iterator InputScript::AfterFrame(long long frame) const {
    return std::upper_bound(screens_.begin(), screens_.end(), frame,
                            [](long long f, const ScriptedScreen& s) { return f < s.frame; });
}

std::optional<ScriptedScreen> InputScript::ScreenAt(long long frame) const {
    const auto after = AfterFrame(frame);
    if (after == screens_.begin()) return std::nullopt;
    return *std::prev(after);
}

Json InputScript::ToJson() const {
    Json list = Json::array();
    for (const ScriptedEvent& s : events_) list.push_back(WriteEntry(s));
    Json doc = {{"events", std::move(list)}};
    if (!deltaTimes_.empty()) doc["deltaTimes"] = deltaTimes_;
    if (!screens_.empty()) {
        Json screens = Json::array();
        for (const ScriptedScreen& s : screens_)
            screens.push_back({{"frame", s.frame}, {"size", Json::array({s.width, s.height})}});
        doc["screens"] = std::move(screens);
    }
    return doc;
}

std::string InputScript::ToJsonText() const { return ToJson().dump(1); }

std::optional<InputScript> InputScript::FromJsonText(std::string_view text, std::string_view file) {
    Json doc = ContentLoader::Parse(text, file);
    if (doc.is_discarded()) return std::nullopt;
    return FromJson(doc, file);
}

std::optional<InputScript> InputScript::FromJson(const Json& doc, std::string_view file) {
    // Faults are reported as every content file reports them: once, at their place, a flood as a count.
    ReadContext ctx{std::string(file), nullptr};
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        ctx.Error("expected {\"events\": [...]}");
        return std::nullopt;
    }
    InputScript script;
    const Json& list = doc["events"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        ScriptedEvent s;
        std::string why = ReadEntry(list[i], s);
        if (!why.empty()) {
            ReadScope events(ctx, "events");
            ReadScope entry(ctx, i);
            ctx.Error(why);
            continue;
        }
        script.events_.push_back(std::move(s));
    }
    script.Sort();

    auto fault = [&](const std::string& where, const std::string& why) {
        ReadScope scope(ctx, where);
        ctx.Error(why);
    };
    if (doc.contains("deltaTimes")) {
        const Json& times = doc["deltaTimes"];
        if (!times.is_array()) {
            fault("deltaTimes", "expected a list of seconds");
        } else {
            for (std::size_t i = 0; i < times.size(); ++i) {
                const bool ok = times[i].is_number() && std::isfinite(times[i].get<double>()) &&
                                times[i].get<double>() >= 0.0 && times[i].get<double>() <= kMaxDeltaTime;
                if (!ok) fault("deltaTimes/" + std::to_string(i), "expected seconds from 0 to 1");
                script.deltaTimes_.push_back(ok ? times[i].get<float>() : kDefaultDeltaTime);
            }
        }
    }
    if (doc.contains("screens")) {
        const Json& screens = doc["screens"];
        for (std::size_t i = 0; screens.is_array() && i < screens.size(); ++i) {
            const Json& e = screens[i];
            ScriptedScreen screen;
            const bool ok = e.is_object() && e.contains("frame") && e["frame"].is_number_integer() &&
                            e["frame"].get<long long>() >= 1 && e.contains("size") && e["size"].is_array() &&
                            e["size"].size() == 2 && e["size"][0].is_number_integer() &&
                            e["size"][1].is_number_integer() && e["size"][0].get<long long>() >= 1 &&
                            e["size"][1].get<long long>() >= 1 && e["size"][0].get<long long>() <= kMaxScreenSide &&
                            e["size"][1].get<long long>() <= kMaxScreenSide;
            if (!ok) {
                fault("screens/" + std::to_string(i), "expected {\"frame\": n, \"size\": [width, height]}");
                continue;
            }
            screen.frame = e["frame"].get<long long>();
            screen.width = e["size"][0].get<int>();
            screen.height = e["size"][1].get<int>();
            script.screens_.push_back(screen);
        }
        if (!screens.is_array()) fault("screens", "expected a list");
        std::stable_sort(script.screens_.begin(), script.screens_.end(),
                         [](const ScriptedScreen& a, const ScriptedScreen& b) { return a.frame < b.frame; });
    }
    return script;
}

ScriptedInputSource::ScriptedInputSource(InputScript script) : script_(std::move(script)) { script_.Sort(); }

void ScriptedInputSource::PushStandardDevices() {
    InputScript devices;
    devices.AddStandardDevices();
    for (const ScriptedEvent& s : devices.Events()) Push(s.event);
}

void ScriptedInputSource::Poll(long long frame, std::vector<InputEvent>& out) {
    const auto& events = script_.Events();
    while (next_ < events.size() && events[next_].frame <= frame) out.push_back(events[next_++].event);
    for (InputEvent& e : pushed_) out.push_back(std::move(e));
    pushed_.clear();
}

}  // namespace platform
