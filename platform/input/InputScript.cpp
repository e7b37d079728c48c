/*
 * Stores input events by frame, writes them as JSON, reads them back and hands them out at each
 * poll. Reading picks a record type by the entry's type name, fills it through its field
 * descriptions and copies it into an InputEvent; entries with faults are dropped and the rest
 * kept. Step times and screen sizes are kept beside the events, under frame numbers that count
 * from 1. ScriptedInputSource walks the events with a cursor that only moves forward, so they have
 * to be sorted before the first poll.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Content.h"

namespace platform {

namespace {

// The index is the button's event code: ReadEntry stores the position found here and WriteEntry
// looks the name up by code. There must be at least kMouseButtonCount names, in the order of the
// codes.
constexpr std::string_view kMouseButtonNames[] = {"Left", "Right", "Middle", "Back", "Forward"};
constexpr std::size_t kMaxReportBytes = 4096;
// Stands in for frames that were never noted and for step times that cannot be read.
constexpr float kDefaultDeltaTime = 1.0f / 60.0f;
constexpr double kMaxDeltaTime = 1.0;
constexpr long long kMaxScreenSide = 16384;
/// A frame's time, in seconds; a bad one counts as the default step.
constexpr NumberRange kFrameTimes{0.0, kMaxDeltaTime, false};

// Below 2^53 (about 9.007e15), so each whole frame number up to the limit is exact even as a
// double.
constexpr double kMaxFrame = 1e15;

Json Pair(Vec2 v) { return Json::array({v.x, v.y}); }

// ---- Entries, read through their field descriptions like every other content ----

/// What every entry has.
struct EntryHead {
    long long frame = 1;  ///< from 1, the first sampling. [Limit: 1-1e15]
    std::string type;
    int device = 0;  ///< [Limit: >= 1]

    // The records below call this first, so the limits on frame and device hold for each event
    // type. Above excludes its bound, which makes 1 the smallest whole number allowed.
    static void Describe(auto& f) {
        f.Field("frame", &EntryHead::frame)
            .Above(0, kMaxFrame)
            .Field("type", &EntryHead::type)
            .Field("device", &EntryHead::device)
            .Above(0);
    }
};

// Besides the head, only kind is required. WriteEntry omits the other fields when they are empty
// or 0, which are the defaults here, so leaving them out loses nothing.
struct AddedEntry : EntryHead {
    static constexpr std::string_view kTypeName = "DeviceAdded event";
    std::string kind, interfaceName, manufacturer, product;
    int vendorId = 0, productId = 0;
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        f.Field("kind", &AddedEntry::kind)
            .Field("interface", &AddedEntry::interfaceName)
            .Field("manufacturer", &AddedEntry::manufacturer)
            .Field("product", &AddedEntry::product)
            .Field("vendorId", &AddedEntry::vendorId)
            .Field("productId", &AddedEntry::productId);
    }
};

// Needs nothing beyond the head: the device number says which device goes.
struct RemovedEntry : EntryHead {
    static constexpr std::string_view kTypeName = "DeviceRemoved event";
    static void Describe(auto& f) { EntryHead::Describe(f); }
};

// Holds the key by name; ReadEntry turns the name into a code and reports one it doesn't know.
struct KeyEntry : EntryHead {
    static constexpr std::string_view kTypeName = "Key event";
    std::string key;
    bool down = false;
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        f.Field("key", &KeyEntry::key).Field("down", &KeyEntry::down);
    }
};

// movement may be missing and then stays zero; it is not worked out from successive positions.
struct MouseMoveEntry : EntryHead {
    static constexpr std::string_view kTypeName = "MouseMove event";
    Vec2 position{0.0f}, movement{0.0f};  ///< [Units: pixels]
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        f.Field("position", &MouseMoveEntry::position).Field("movement", &MouseMoveEntry::movement);
    }
};

// The name must equal one of kMouseButtonNames exactly, so "left" in lower case is a fault.
struct MouseButtonEntry : EntryHead {
    static constexpr std::string_view kTypeName = "MouseButton event";
    std::string button;
    bool down = false;
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        f.Field("button", &MouseButtonEntry::button).Field("down", &MouseButtonEntry::down);
    }
};

struct ScrollEntry : EntryHead {
    static constexpr std::string_view kTypeName = "MouseScroll event";
    Vec2 scroll{0.0f};  ///< [Units: notches]
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        f.Field("scroll", &ScrollEntry::scroll);
    }
};

// touch is the finger's id, which ties the later phases to the Began entry with the same number.
struct TouchEntry : EntryHead {
    static constexpr std::string_view kTypeName = "Touch event";
    int touch = 0;
    std::string phase;
    Vec2 position{0.0f};  ///< [Units: pixels]
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        f.Field("touch", &TouchEntry::touch)
            .Field("phase", &TouchEntry::phase)
            .Field("position", &TouchEntry::position);
    }
};

struct PadButtonEntry : EntryHead {
    static constexpr std::string_view kTypeName = "GamepadButton event";
    int button = 0;  ///< the raw button number. [Limit: 0-19]
    bool down = false;
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        // The upper bound is the last valid index into the gamepad's raw buttons, hence the minus
        // one.
        f.Field("button", &PadButtonEntry::button)
            .Range(0, kGamepadRawButtons - 1)
            .Field("down", &PadButtonEntry::down);
    }
};

// value has no limit here; Gamepad::SetAxis clamps it to the range of its axis.
struct PadAxisEntry : EntryHead {
    static constexpr std::string_view kTypeName = "GamepadAxis event";
    std::string axis;
    float value = 0.0f;
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        f.Field("axis", &PadAxisEntry::axis).Field("value", &PadAxisEntry::value);
    }
};

struct ReportEntry : EntryHead {
    static constexpr std::string_view kTypeName = "DeviceReport event";
    std::vector<std::uint8_t> report;  ///< [Limit: at most 4096 bytes]
    static void Describe(auto& f) {
        EntryHead::Describe(f);
        // 4096 bytes pass and 4097 are a fault. The scope places the error at the field rather
        // than at the whole entry.
        f.Field("report", &ReportEntry::report).Check([](ReportEntry& e, ReadContext& ctx) {
            if (e.report.size() <= kMaxReportBytes) return;
            ReadScope scope(ctx, "report");
            ctx.Error("a report has at most " + std::to_string(kMaxReportBytes) + " bytes");
        });
    }
};

// Not built on EntryHead, because a screen size belongs to no device.
struct ScreenEntry {
    static constexpr std::string_view kTypeName = "screen";
    long long frame = 1;    ///< [Limit: 1-1e15]
    std::vector<int> size;  ///< width and height. [Limit: 1-16384] [Units: pixels]
    static void Describe(auto& f) {
        f.Field("frame", &ScreenEntry::frame)
            .Above(0, kMaxFrame)
            .Field("size", &ScreenEntry::size)
            .Range(1, kMaxScreenSide)
            .Check([](ScreenEntry& e, ReadContext& ctx) {
                // The range above bounds the numbers, not how many there are. A missing size
                // leaves the list empty and is caught here too.
                if (e.size.size() == 2) return;
                ReadScope scope(ctx, "size");
                ctx.Error("expected [width, height]");
            });
    }
};

/// Reads the entry's record, each field through its description; missing ones of required are faults.
template <class R>
R ReadRecord(const Json& j, ReadContext& ctx, std::initializer_list<const char*> required) {
    // Absent fields keep their defaults, so without the checks below a missing frame would pass
    // for frame 1.
    R record{};
    for (const char* key : {"frame", "device"})
        if (!j.contains(key)) ctx.Error(std::string("missing \"") + key + "\"");
    for (const char* key : required)
        if (!j.contains(key)) ctx.Error(std::string("missing \"") + key + "\"");
    // Runs even when keys are missing, so one pass reports the faults of the other fields as well.
    TypeOf<R>().ReadFields(&record, j, ctx);
    return record;
}

/// A fault of a name field: the name is not one of its kind.
void NameFault(ReadContext& ctx, const char* field, const std::string& what) {
    ReadScope scope(ctx, field);
    ctx.Error(what);
}

// Has to come after ReadEntry resets the event, or the device number would be wiped.
void TakeHead(const EntryHead& head, ScriptedEvent& out) {
    out.frame = head.frame;
    out.event.device = head.device;
}

/// Reads one entry into out; faults are reported through ctx (the caller keeps only entries without any).
void ReadEntry(const Json& j, ReadContext& ctx, ScriptedEvent& out) {
    if (!ExpectObject(j, ctx)) return;
    const auto typeField = j.find("type");
    // Without a type there is no telling which record to read, so this ends the entry, as an
    // unknown type does below.
    if (typeField == j.end()) {
        ctx.Error("missing \"type\"");
        return;
    }
    std::string type;
    {
        ReadScope scope(ctx, "type");
        if (!ReadString(type, *typeField, ctx)) return;
    }
    InputEvent& e = out.event;
    e = InputEvent{};
    bool known = false;
    // The loop stops at DeviceReport; a type placed after it in the enum would not be found by
    // name.
    for (int t = 0; t <= static_cast<int>(InputEventType::DeviceReport); ++t) {
        if (InputEventTypeName(static_cast<InputEventType>(t)) == type) {
            e.type = static_cast<InputEventType>(t);
            known = true;
        }
    }
    if (!known) {
        NameFault(ctx, "type", "unknown event type \"" + type + "\"");
        return;
    }

    switch (e.type) {
        case InputEventType::DeviceAdded: {
            const auto r = ReadRecord<AddedEntry>(j, ctx, {"kind"});
            TakeHead(r, out);
            const auto k = DeviceKindFromName(r.kind);
            // None is refused like an unknown name, since an added device must be of some kind.
            if (!k || *k == DeviceKind::None) NameFault(ctx, "kind", "unknown device kind \"" + r.kind + "\"");
            e.description = {
                k.value_or(DeviceKind::None), r.interfaceName, r.manufacturer, r.product, r.vendorId, r.productId};
            break;
        }
        case InputEventType::DeviceRemoved: TakeHead(ReadRecord<RemovedEntry>(j, ctx, {}), out); break;
        case InputEventType::Key: {
            const auto r = ReadRecord<KeyEntry>(j, ctx, {"key", "down"});
            TakeHead(r, out);
            const auto k = KeyFromName(r.key);
            // As with device kinds, None is a fault here, so an entry that is kept names a real
            // key.
            if (!k || *k == Key::None) NameFault(ctx, "key", "unknown key \"" + r.key + "\"");
            e.code = static_cast<int>(k.value_or(Key::None));
            e.down = r.down;
            break;
        }
        case InputEventType::MouseMove: {
            const auto r = ReadRecord<MouseMoveEntry>(j, ctx, {"position"});
            TakeHead(r, out);
            e.value = r.position;
            e.value2 = r.movement;
            break;
        }
        case InputEventType::MouseButton: {
            const auto r = ReadRecord<MouseButtonEntry>(j, ctx, {"button", "down"});
            TakeHead(r, out);
            const auto* it = std::find(std::begin(kMouseButtonNames), std::end(kMouseButtonNames), r.button);
            if (it == std::end(kMouseButtonNames))
                NameFault(ctx, "button", "unknown mouse button \"" + r.button + "\"");
            // "Middle" gives 2. An unknown name gives 5, one past the last button, but the fault
            // just reported keeps that event out of the script.
            e.code = static_cast<int>(it - std::begin(kMouseButtonNames));
            e.down = r.down;
            break;
        }
        case InputEventType::MouseScroll: {
            const auto r = ReadRecord<ScrollEntry>(j, ctx, {"scroll"});
            TakeHead(r, out);
            e.value = r.scroll;
            break;
        }
        case InputEventType::Touch: {
            const auto r = ReadRecord<TouchEntry>(j, ctx, {"touch", "phase", "position"});
            TakeHead(r, out);
            e.touchId = r.touch;
            e.value = r.position;
            bool found = false;
            // Goes through the phases up to Cancelled, comparing with the same names that
            // WriteEntry writes.
            for (int p = 0; p <= static_cast<int>(TouchPhase::Cancelled); ++p)
                if (TouchPhaseName(static_cast<TouchPhase>(p)) == r.phase) {
                    e.phase = static_cast<TouchPhase>(p);
                    found = true;
                }
            if (!found) NameFault(ctx, "phase", "unknown touch phase \"" + r.phase + "\"");
            break;
        }
        case InputEventType::GamepadButton: {
            const auto r = ReadRecord<PadButtonEntry>(j, ctx, {"button", "down"});
            TakeHead(r, out);
            e.code = r.button;
            e.down = r.down;
            break;
        }
        case InputEventType::GamepadAxis: {
            const auto r = ReadRecord<PadAxisEntry>(j, ctx, {"axis", "value"});
            TakeHead(r, out);
            const auto a = GamepadAxisFromName(r.axis);
            if (!a) NameFault(ctx, "axis", "unknown axis \"" + r.axis + "\"");
            // An unknown axis falls back to the enum's zero value only to fill the field; the
            // entry is dropped.
            e.code = static_cast<int>(a.value_or(GamepadAxis{}));
            e.axis = r.value;
            break;
        }
        case InputEventType::DeviceReport: {
            // Not const like the other records, so that the bytes can be moved out instead of
            // copied.
            auto r = ReadRecord<ReportEntry>(j, ctx, {"report"});
            TakeHead(r, out);
            e.report = std::move(r.report);
            break;
        }
    }
}

// The keys must stay the same as those in the records' Describe methods. A key renamed on one side
// only would make written scripts unreadable.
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
            // A code outside the list is written as "?", which ReadEntry refuses as an unknown
            // button when the script is read back.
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
    // Frames below 1 become 1, because reading accepts nothing lower. Events are appended as they
    // come; their order by frame is restored only by Sort.
    events_.push_back(ScriptedEvent{frame < 1 ? 1 : frame, std::move(event)});
}

void InputScript::AddStandardDevices(long long frame) {
    // Add these before other events of the same frame: sorting keeps the order of adding, so the
    // devices then appear before the input that refers to them.
    Add(frame, InputEvent::Added(kKeyboard, {DeviceKind::Keyboard, "Scripted", "", "Keyboard", 0, 0}));
    Add(frame, InputEvent::Added(kMouse, {DeviceKind::Mouse, "Scripted", "", "Mouse", 0, 0}));
    Add(frame, InputEvent::Added(kTouchscreen, {DeviceKind::Touchscreen, "Scripted", "", "Touchscreen", 0, 0}));
}

void InputScript::Sort() {
    // Must be stable: events of one frame replay in the order they were added, and swapping a
    // press with its release would change the input. Frames 3, 1, 3 become 1, 3, 3 with the two 3s
    // in their old order.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
}

void InputScript::NoteFrame(long long frame, float deltaTime, int width, int height) {
    // Frame n has its time at index n - 1. If frames 1 and 2 are noted and frame 5 comes next, 3
    // and 4 are filled with the default step and frame 5 is appended at index 4. Noting a frame
    // again overwrites its time.
    if (frame < 1) return;
    // Frames missed in between (there are none when recording) count as the default step.
    while (static_cast<long long>(deltaTimes_.size()) < frame - 1) deltaTimes_.push_back(kDefaultDeltaTime);
    if (static_cast<long long>(deltaTimes_.size()) == frame - 1)
        deltaTimes_.push_back(deltaTime);
    else
        deltaTimes_[static_cast<std::size_t>(frame - 1)] = deltaTime;
    // A size that is not positive is not recorded, though the frame's time already has been.
    if (width <= 0 || height <= 0) return;
    const std::optional<ScriptedScreen> now = ScreenAt(frame);
    // Only changes are stored; a size holds until the next entry, so a window that never changes
    // takes one entry.
    if (now && now->width == width && now->height == height) return;
    // Kept in frame order (a frame noted again goes after its earlier entries), so lookups can halve.
    screens_.insert(AfterFrame(frame), {frame, width, height});
}

std::vector<ScriptedScreen>::const_iterator InputScript::AfterFrame(long long frame) const {
    // Gives the first entry later than frame and needs screens_ in frame order. With entries at
    // frames 1, 10 and 10, frame 9 gives the second entry and frame 10 the end.
    return std::upper_bound(screens_.begin(), screens_.end(), frame,
                            [](long long f, const ScriptedScreen& s) { return f < s.frame; });
}

std::optional<ScriptedScreen> InputScript::ScreenAt(long long frame) const {
    const auto after = AfterFrame(frame);
    // The frame lies before the first known size, or no size is known.
    if (after == screens_.begin()) return std::nullopt;
    // The last entry at or before the frame. With entries at 1 and 10, frame 9 gets the size from
    // frame 1; of two entries for one frame, the later one counts.
    return *std::prev(after);
}

Json InputScript::ToJson() const {
    Json list = Json::array();
    for (const ScriptedEvent& s : events_) list.push_back(WriteEntry(s));
    // events is written even when empty, because FromJson refuses a document without it; the other
    // two lists are optional.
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
    // Text that cannot be parsed gives no script at all, whereas faulty entries in a readable
    // document only cost themselves.
    if (doc.is_discarded()) return std::nullopt;
    return FromJson(doc, file);
}

std::optional<InputScript> InputScript::FromJson(const Json& doc, std::string_view file) {
    // Faults are reported as every content file reports them: once, at their place, a flood as a count.
    ReadContext ctx{std::string(file), nullptr};
    // The order of the tests matters: on a const document, the [] lookup is valid only once the
    // key is known to exist.
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        ctx.Error("expected {\"events\": [...]}");
        return std::nullopt;
    }
    InputScript script;
    const Json& list = doc["events"];
    {
        // An entry with any fault is left out: half an event would replay as another input.
        ReadScope events(ctx, "events");
        for (std::size_t i = 0; i < list.size(); ++i) {
            ReadScope entry(ctx, i);
            // Errors counts over the whole document, so an entry is judged by whether the count
            // rose while it was read.
            const int before = ctx.Errors();
            ScriptedEvent s;
            ReadEntry(list[i], ctx, s);
            if (ctx.Errors() == before) script.events_.push_back(std::move(s));
        }
    }
    // The file may list its events in any order; those of one frame keep the order of the file.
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
                ReadScope inList(ctx, "deltaTimes");
                ReadScope entry(ctx, i);
                // These numbers are read without a field description, so the limits are set
                // through this scope instead.
                RangeScope range(ctx, &kFrameTimes);
                const int before = ctx.Errors();
                float seconds = kDefaultDeltaTime;
                FieldTraits<float>::Read(seconds, times[i], ctx);
                // A value is added even after a fault, because the position in the list is the
                // frame. If the second of three times is bad, it becomes 1/60 and the third still
                // belongs to frame 3.
                script.deltaTimes_.push_back(ctx.Errors() == before ? seconds : kDefaultDeltaTime);
            }
        }
    }
    if (doc.contains("screens")) {
        const Json& screens = doc["screens"];
        // Does not run when screens is not a list; that fault is reported once after the loop.
        for (std::size_t i = 0; screens.is_array() && i < screens.size(); ++i) {
            ReadScope inList(ctx, "screens");
            ReadScope entry(ctx, i);
            const int before = ctx.Errors();
            ScreenEntry e;
            if (!ExpectObject(screens[i], ctx)) continue;
            // The record's default frame is 1, so a missing frame has to be reported here or it
            // would go unnoticed.
            if (!screens[i].contains("frame")) ctx.Error("missing \"frame\"");
            TypeOf<ScreenEntry>().ReadFields(&e, screens[i], ctx);  // a missing size is its check's fault
            // Both numbers are indexed next, so the count is tested again rather than left to the
            // error count alone.
            if (ctx.Errors() == before && e.size.size() == 2)
                script.screens_.push_back({e.frame, e.size[0], e.size[1]});
        }
        if (!screens.is_array()) fault("screens", "expected a list");
        // ScreenAt searches by halving and needs frame order. The stable sort lets the later of
        // two entries for one frame win, as it does in NoteFrame.
        std::stable_sort(script.screens_.begin(), script.screens_.end(),
                         [](const ScriptedScreen& a, const ScriptedScreen& b) { return a.frame < b.frame; });
    }
    // Returned even if parts were faulty; the caller then gets whatever could be read.
    return script;
}

// Sorted here because Poll stops at the first event that is not yet due; an earlier frame behind
// it would be held up.
ScriptedInputSource::ScriptedInputSource(InputScript script) : script_(std::move(script)) { script_.Sort(); }

void ScriptedInputSource::PushStandardDevices() {
    InputScript devices;
    devices.AddStandardDevices();
    // Only the event is passed on, so the frame it was given in the temporary script has no
    // effect.
    for (const ScriptedEvent& s : devices.Events()) Push(s.event);
}

void ScriptedInputSource::Poll(long long frame, std::vector<InputEvent>& out) {
    // Events of skipped frames are delivered late rather than lost. With events at 1, 2 and 4,
    // Poll(3) after Poll(1) gives the one for frame 2. They are copied, so the script stays whole,
    // and next_ keeps them from being given twice.
    const auto& events = script_.Events();
    while (next_ < events.size() && events[next_].frame <= frame) out.push_back(events[next_++].event);
    // Pushed events follow the scripted ones that are due, whatever the frame, and are cleared so
    // that they arrive once. out is only added to.
    for (InputEvent& e : pushed_) out.push_back(std::move(e));
    pushed_.clear();
}

}  // namespace platform
