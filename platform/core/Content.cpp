/*
 * Turns JSON text into scene objects, templates and project settings. Parse comes first: a scan
 * finds numbers too large for a double, then an event handler assembles the document, logging bad
 * entries with their place and leaving them out. A Builder then goes over the document in two
 * passes: the first creates objects, records ids and queues component entries, the second fills
 * the queued components, so a reference may name an object further down the file. Scene roots come
 * to life after both passes. Layer names are looked up during the first pass, so the project's
 * layer table must be applied before scenes that use it.
 */
#include "platform/core/Content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {

// A limit for one Builder, so for one file: the 200000th entry is still built and the 200001st is
// refused. An instance of a template counts as one entry, however many objects its copy brings.
constexpr std::size_t kMaxObjects = 200000;

// Both numbers start at 1 and the column counts bytes, not characters. For the text "a\nbc" and
// byte 3 the loop passes 'a', the line break and 'b', giving "2:2", the place of 'c'. An offset
// past the end gives the end of the text.
std::string LineColumn(std::string_view text, std::size_t byte) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

}  // namespace

/// Builds objects from a file into the world, resolving references by the file's ids.
class ContentLoader::Builder final : public ReadContext {
public:
    Builder(World& world, std::string file, bool asTemplate)
        : ReadContext(std::move(file), &world.GetAssets()), world_(world), asTemplate_(asTemplate) {}

    const Layers& GetLayers() const override { return world_.GetLayers(); }

    // Needs ids_ to be complete, which holds once Build has run over the whole file; during the
    // first pass an id further down would be reported as unknown. A "ref" gives an object of this
    // file, an "asset" gives the template itself rather than a copy. Each failure is logged here,
    // so null needs no second report.
    SceneObject* ResolveObject(const Json& value) override {
        if (value.is_object() && value.contains("ref") && value["ref"].is_string()) {
            auto it = ids_.find(value["ref"].get<std::string>());
            if (it == ids_.end()) {
                Error("no object with id \"" + value["ref"].get<std::string>() + "\" in this file");
                return nullptr;
            }
            return it->second;
        }
        if (value.is_object() && value.contains("asset") && value["asset"].is_string()) {
            std::string name = value["asset"].get<std::string>();
            // Asked before world_.Template, so that a template that is still being built is
            // refused here rather than requested again.
            if (!CanLoadTemplate(name)) return nullptr;
            SceneObject* t = world_.Template(name);
            if (t == nullptr) Error("template not found: " + name);
            return t;
        }
        Error("expected a reference {\"ref\": id} or {\"asset\": name}");
        return nullptr;
    }

    /// Pass 1: the object, its properties, components and children.
    SceneObject* Build(const Json& j, Transform* parent, int depth) {
        if (!j.is_object()) {
            Error("expected an object description");
            return nullptr;
        }
        // Roots come in at depth 0 and each child one deeper, so 64 is accepted and 65 refused.
        // The null result is ignored in the children loop, which goes on with the next sibling.
        if (depth > ContentLoader::kMaxDepth) {
            Error("objects nested too deeply");
            return nullptr;
        }
        if (++count_ > kMaxObjects) {
            Error("too many objects");
            return nullptr;
        }
        SceneObject* o = nullptr;
        if (j.contains("template")) {
            ReadScope scope(*this, "template");
            std::string name;
            if (ReadString(name, j["template"], *this) && CanLoadTemplate(name)) {
                SceneObject* t = world_.Template(name);
                if (t == nullptr) {
                    Error("template not found: " + name);
                } else {
                    // Each instance gets a fresh copy context, so two instances of one template
                    // share no copy state through it.
                    CopyContext copy;
                    o = world_.CopyTree(*t, copy, asTemplate_);
                    // Starts the instance off with the template's name; a "name" key in the loop
                    // below replaces it.
                    o->SetName(t->Name());
                }
            }
        }
        // Also reached when the template was missing or refused: a plain object stands in, so the
        // entry's id, position and children still have something to attach to.
        if (o == nullptr) o = world_.NewObject("Object", asTemplate_);
        if (parent != nullptr) {
            // The link is kept on both sides, parent_ here and the parent's children_ on the next
            // line, and the two must agree. Children are appended in the order of the file's list.
            o->transform_.parent_ = parent;
            parent->children_.push_back(&o->transform_);
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            ReadScope scope(*this, key);
            if (key == "name") {
                std::string s;
                if (ReadString(s, v, *this)) o->SetName(std::move(s));
            } else if (key == "id") {
                std::string s;
                if (ReadString(s, v, *this)) {
                    // emplace leaves an existing entry alone, so with a duplicate the first object
                    // keeps the id and references go on finding that one.
                    if (!ids_.emplace(s, o).second) Error("duplicate id \"" + s + "\"");
                }
            } else if (key == "tag") {
                std::string s;
                if (ReadString(s, v, *this)) o->SetTag(std::move(s));
            } else if (key == "layer") {
                if (v.is_string()) {
                    int layer = world_.GetLayers().NameToLayer(v.get<std::string>());
                    // A negative result means the name is not in the table; the object then keeps
                    // the layer it had, for an instance the one from its template.
                    if (layer < 0)
                        Error("unknown layer \"" + v.get<std::string>() + "\"");
                    else
                        o->layer_ = layer;
                } else {
                    long long layer;
                    if (ReadInt(layer, 0, 31, v, *this)) o->layer_ = static_cast<int>(layer);
                }
            } else if (key == "active") {
                bool b;
                if (ReadBool(b, v, *this)) o->activeSelf_ = b;
            } else if (key == "hide") {
                long long h;
                // Two forms are accepted: true and false stand for kHideInHierarchy and kHideNone,
                // while a number from 0 to 65535 is stored as the flag bits themselves.
                if (v.is_boolean())
                    o->hideFlags_ = v.get<bool>() ? kHideInHierarchy : kHideNone;
                else if (ReadInt(h, 0, 0xFFFF, v, *this))
                    o->hideFlags_ = static_cast<std::uint32_t>(h);
            } else if (key == "position") {
                float f[3];
                if (ReadFloats(f, 3, v, *this)) o->transform_.localPosition_ = Vec3(f[0], f[1], f[2]);
            } else if (key == "rotation") {
                float f[3];
                if (ReadFloats(f, 3, v, *this)) o->transform_.localRotation_ = Euler(f[0], f[1], f[2]);
            } else if (key == "scale") {
                float f[3];
                if (ReadFloats(f, 3, v, *this)) o->transform_.localScale_ = Vec3(f[0], f[1], f[2]);
            } else if (key == "components") {
                BuildComponents(*o, v);
            } else if (key == "overrides") {
                QueueOverrides(*o, v);
            } else if (key == "children") {
                if (!v.is_array()) {
                    Error("expected a list of objects");
                    continue;
                }
                for (std::size_t i = 0; i < v.size(); ++i) {
                    ReadScope child(*this, i);
                    Build(v[i], &o->transform_, depth + 1);
                }
            } else if (key == "template") {
                // handled above
            } else {
                Error("unknown property \"" + key + "\"");
            }
        }
        // The loop writes localPosition_, localRotation_ and localScale_ directly, so the
        // transform is marked once here, after the last of them.
        o->transform_.MarkDirty();
        return o;
    }

    /// Pass 2: every component's fields, now that every id is known.
    void ReadAllFields() {
        for (auto& p : pending_) {
            savedPath_ = p.path;
            // Puts the entry's place back on the path, so faults in its fields are logged under
            // the component and not at the root of the file.
            ApplyPath();
            // The braces list the keys that belong to the entry itself; without them "type" and
            // the others would be treated as fields of the component.
            p.component->Type().ReadFields(p.component, *p.json, *this, {"type", "enabled", "index", "fields"});
            // Fields named like the entry's own keys ("type", "enabled", "index") are given in "fields".
            if (p.json->contains("fields")) {
                ReadScope scope(*this, "fields");
                const Json& nested = (*p.json)["fields"];
                if (nested.is_object())
                    p.component->Type().ReadFields(p.component, nested, *this, {});
                else
                    Error("expected an object of fields");
            }
            if (p.json->contains("enabled")) {
                ReadScope scope(*this, "enabled");
                bool b;
                if (ReadBool(b, (*p.json)["enabled"], *this)) p.component->enabled_ = b;
            }
            UnapplyPath();
        }
    }

private:
    /// False, with the fault logged, when name is one of the templates being built (a cycle) or the chain
    /// of templates placing templates is already too long.
    bool CanLoadTemplate(const std::string& name) {
        const auto& chain = world_.templatesLoading_;
        // The chain lists the templates now being built, outermost first. With x, a, b in it and a
        // asked for again, the search stops at a, and the message reads "a -> b -> a" without x.
        auto it = std::find(chain.begin(), chain.end(), name);
        if (it != chain.end()) {
            std::string cycle;
            for (; it != chain.end(); ++it) cycle += *it + " -> ";
            Error("template cycle: " + cycle + name + "; left out");
            return false;
        }
        // Measured before the new template joins the chain, so with 32 already loading the next
        // one is refused.
        if (chain.size() >= static_cast<std::size_t>(ContentLoader::kMaxTemplateDepth)) {
            Error("templates placing templates nested deeper than " + std::to_string(ContentLoader::kMaxTemplateDepth) +
                  "; \"" + name + "\" left out");
            return false;
        }
        return true;
    }

    // A component entry waiting for the second pass. Neither pointer owns: the component belongs
    // to its object and the JSON to the caller's document. The path is stored because the scopes
    // that made it are gone by then.
    struct Pending {
        Component* component;
        const Json* json;
        std::vector<std::string> path;
    };

    void BuildComponents(SceneObject& o, const Json& list) {
        if (!list.is_array()) {
            Error("expected a list of components");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            ReadScope scope(*this, i);
            const Json& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                Error("a component needs a \"type\"");
                continue;
            }
            std::string type = cj["type"].get<std::string>();
            const TypeInfo* info = TypeRegistry::Find(type);
            // A type registered without a create function cannot be made from a file and is
            // reported just like an unregistered one. The remaining entries of the list are still
            // handled.
            if (info == nullptr || !info->create) {
                Error("unknown component type \"" + type + "\"");
                continue;
            }
            // A single-instance kind that is already there (added as required by an earlier component)
            // takes the file's values instead of getting a second copy.
            Component* c = nullptr;
            if (info->singleInstance)
                for (const auto& existing : o.Components())
                    if (!existing->IsDestroyed() && info->isInstance(existing.get())) c = existing.get();
            if (c == nullptr) c = o.Attach(std::unique_ptr<Component>(info->create()));
            // Nothing but the type has been used so far; field values wait, since they may refer
            // to objects that do not exist yet.
            pending_.push_back({c, &cj, CurrentPath()});
        }
    }

    // Targets are looked up at once, among the components the object has at this moment: those
    // copied from the template and any already attached from this entry. The values themselves go
    // through the same queue as ordinary components.
    void QueueOverrides(SceneObject& o, const Json& list) {
        if (!list.is_array()) {
            Error("expected a list of overrides");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            ReadScope scope(*this, i);
            const Json& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                Error("an override needs a \"type\"");
                continue;
            }
            const TypeInfo* info = TypeRegistry::Find(cj["type"].get<std::string>());
            // Without an "index" the first matching component is meant. An index that cannot be
            // read skips the override, so its values do not land on the wrong component.
            long long index = 0;
            if (cj.contains("index")) {
                ReadScope is(*this, "index");
                if (!ReadInt(index, 0, 1000, cj["index"], *this)) continue;
            }
            Component* target = nullptr;
            long long seen = 0;
            if (info != nullptr) {
                // The counter advances only for components of the wanted type, because && stops
                // before seen++ for the others. With components A, B, A and index 1, the first A
                // raises seen to 1, B is passed over and the second A is chosen.
                for (const auto& c : o.Components())
                    if (info->isInstance(c.get()) && seen++ == index) {
                        target = c.get();
                        break;
                    }
            }
            if (target == nullptr) {
                Error("no component \"" + cj["type"].get<std::string>() + "\" to override on [" + o.Name() + "]");
                continue;
            }
            pending_.push_back({target, &cj, CurrentPath()});
        }
    }

    // Splits Place() at the slashes, skipping its first character and empty parts:
    // "/objects/0/components/1" becomes objects, 0, components, 1. The result is the full path
    // from the root, so ApplyPath has to start from an empty path.
    std::vector<std::string> CurrentPath() const {
        std::string place = Place();
        std::vector<std::string> parts;
        std::size_t start = 1;
        while (start <= place.size()) {
            std::size_t end = place.find('/', start);
            if (end == std::string::npos) end = place.size();
            if (end > start) parts.push_back(place.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    }
    void ApplyPath() {
        for (const auto& p : savedPath_) Push(p);
    }
    // Pops as many parts as ApplyPath pushed, so savedPath_ must not change between the two calls.
    void UnapplyPath() {
        for (std::size_t i = 0; i < savedPath_.size(); ++i) Pop();
    }

    World& world_;
    bool asTemplate_;
    // Ids hold within one file: each Builder starts with an empty map, and objects that come from
    // a template copy are not entered under the template's ids.
    std::unordered_map<std::string, SceneObject*> ids_;
    std::vector<Pending> pending_;
    std::vector<std::string> savedPath_;
    std::size_t count_ = 0;
};

namespace {

/// A char iterator that records how far the JSON lexer has read, so faults found while building can name
/// their line and column.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    // Copies of the iterator share the same reached pointer, so the position stays current
    // whichever copy the parser advances.
    CountingIterator(const char* p, const char** reached) : p_(p), reached_(reached) {}
    reference operator*() const { return *p_; }
    // After a step, reached points one past the character just read. This is why the fault code
    // subtracts one to get back to a bracket or quote.
    CountingIterator& operator++() {
        *reached_ = ++p_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p_ == o.p_; }

private:
    const char* p_;
    const char** reached_;
};

/// Length of the number literal at offset at.
std::size_t NumberLength(std::string_view text, std::size_t at) {
    // Takes the whole run of number characters without checking the grammar; a malformed literal
    // such as "1-2" is left to the parser.
    std::size_t end = at;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || std::strchr("+-.eE", text[end]) != nullptr))
        ++end;
    return end - at;
}

/// Offsets of the number literals (outside strings) that no double holds, like 1e999.
std::vector<std::size_t> OverflowingNumbers(std::string_view text) {
    std::vector<std::size_t> found;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and digits behind it are not taken for a number.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) continue;
        const std::size_t length = NumberLength(text, i);
        const std::string_view literal = text.substr(i, length);
        // Only a long literal or one with an exponent can leave a double's range.
        if (length >= 5 && (literal.find_first_of("eE") != std::string_view::npos || length > 300)) {
            // strtod needs a terminated string, which a view into the text does not give. It
            // returns infinity for a literal that is too large.
            const std::string token(literal);
            if (!std::isfinite(std::strtod(token.c_str(), nullptr))) found.push_back(i);
        }
        // Moves to the literal's last character; the loop's own step then goes past it, so no
        // literal is examined twice from its middle.
        i += length - 1;
    }
    return found;
}

/// Builds the document from parse events. A container nested deeper than the limit and a number beyond a
/// double's range are reported with their line, column and place, and only the entry that holds them is
/// left out: the member of an object, the entry of a list of containers, or the list of numbers that holds
/// the number.
class DocumentBuilder {
public:
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The views are not copied, so text, file and the reached pointer must outlive the builder.
    // The offsets have to be in ascending order, since null() uses them up one by one.
    DocumentBuilder(std::string_view text, std::string_view file, const char** reached,
                    std::vector<std::size_t> overflows)
        : text_(text), file_(file), reached_(reached), overflows_(std::move(overflows)) {}

    // Handles both a null written in the file and one that Parse put in place of an oversized
    // number. It is the latter when the next recorded offset already lies behind the read
    // position; a real null that comes earlier in the text ends before that offset.
    bool null() {
        const bool overflow = next_ < overflows_.size() && text_.data() + overflows_[next_] < *reached_;
        const std::size_t at = overflow ? overflows_[next_++] : 0;
        // Comes after next_ has moved on: an oversized number inside a skipped container must
        // still use up its offset, or the following ones would be matched to the wrong null.
        if (skip_ > 0) return true;
        if (overflow) {
            // Read from the original text, as the parsed copy holds "null" at this offset. Over 24
            // characters, the first 20 and "..." are shown.
            std::string token(original_.substr(at, NumberLength(original_, at)));
            if (token.size() > 24) token = token.substr(0, 20) + "...";
            Fault(at, "number beyond the range of a double (" + token + "); left out");
            DropValue(true);
            return true;
        }
        return Put(Json(nullptr));
    }
    bool boolean(bool v) { return skip_ > 0 || Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return skip_ > 0 || Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return skip_ > 0 || Put(Json(v)); }
    bool number_float(Json::number_float_t v, const string_t&) { return skip_ > 0 || Put(Json(v)); }
    bool string(string_t& v) { return skip_ > 0 || Put(Json(std::move(v))); }
    bool binary(binary_t&) { return skip_ > 0 || Put(Json(nullptr)); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool key(string_t& k) {
        if (skip_ > 0) return true;
        Frame& f = stack_.back();
        const bool twice = f.value.contains(k);
        // Set before the fault is raised, so that the logged place ends in the repeated key.
        f.key = std::move(k);
        if (twice) {
            // The later value is kept, as a reader of the file would see last. A component entry's own keys are
            // the usual case: a field named like one of them goes in "fields".
            const bool entryKey = f.key == "type" || f.key == "enabled" || f.key == "index";
            const std::size_t at = static_cast<std::size_t>(*reached_ - text_.data());
            Fault(at > 0 ? at - 1 : 0,
                  "\"" + f.key + "\" given twice in one object; the first value is left out" +
                      (entryKey ? " (a field named like an entry's own key goes in \"fields\")" : ""));
        }
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // byte counts the characters read, so the offending one is at byte - 1. The patched copy keeps
    // offsets and line breaks, so the line and column also fit the file. Returning false ends the
    // parse.
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) {
        Log::Error("Content", std::string(file_) + ":" + LineColumn(text_, byte > 0 ? byte - 1 : 0) +
                                  ": syntax error: " + e.what());
        failed_ = true;
        return false;
    }

    // Has to be called before parsing starts, because null() takes the literal for its message
    // from here.
    void SetOriginal(std::string_view original) { original_ = original; }
    // dropRoot_ covers a document whose outermost value was itself left out, for example a file
    // holding just a list of numbers with 1e999 among them.
    bool Failed() const { return failed_ || dropRoot_; }
    Json Take() { return std::move(root_); }

private:
    // One open container. It carries its own key or index, so after a nested container closes, the
    // parent still knows where to store it.
    struct Frame {
        Json value;
        bool isObject = false;
        std::string key;
        std::size_t index = 0;  // entries of a list seen, left-out ones included
        bool broken = false;    // a list of numbers that held an unreadable number
    };

    // Joins the key or index of each open container, for instance "/objects/3/position/1". Indexes
    // start at 0.
    std::string Pointer() const {
        std::string s;
        for (const auto& f : stack_) {
            s += '/';
            s += f.isObject ? f.key : std::to_string(f.index);
        }
        return s.empty() ? "/" : s;
    }
    void Fault(std::size_t byte, const std::string& what) const {
        Log::Error("Content", std::string(file_) + ":" + LineColumn(text_, byte) + ": " + Pointer() + ": " + what);
    }

    bool Put(Json v) {
        // Containers count too, at the moment they close, while values in skipped parts do not.
        // Exactly 2000000 values pass; the next one stops the parse.
        if (++values_ > ContentLoader::kMaxValues) {
            // The document would take more memory than any content needs: stop here.
            Log::Error("Content", std::string(file_) + ":" +
                                      LineColumn(text_, static_cast<std::size_t>(*reached_ - text_.data())) + ": " +
                                      Pointer() + ": more than " + std::to_string(ContentLoader::kMaxValues) +
                                      " values; the file is not loaded");
            failed_ = true;
            return false;
        }
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& f = stack_.back();
        if (f.isObject) {
            f.value[f.key] = std::move(v);
        } else {
            f.value.push_back(std::move(v));
            ++f.index;
        }
        return true;
    }
    /// Leaves the current value out of its container; a number out of a list takes the whole list with it
    /// (its other numbers would not make sense shifted).
    void DropValue(bool number) {
        if (stack_.empty()) {
            dropRoot_ = true;
            return;
        }
        Frame& f = stack_.back();
        // Values get into an object through Put alone, so returning here stores nothing for this
        // key.
        if (f.isObject) return;
        // Counted although nothing is stored, so the places logged for later entries match their
        // position in the file and not in the shortened list.
        ++f.index;
        if (number) f.broken = true;
    }
    // skip_ is the number of open containers inside the part being left out, the first refused one
    // included. If the 65th level is a list holding one more list, it goes 1, 2 and back to 1 and
    // 0, and at 0 normal building resumes.
    bool Open(bool isObject) {
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        if (stack_.size() >= static_cast<std::size_t>(ContentLoader::kMaxDepth)) {
            const std::size_t at = static_cast<std::size_t>(*reached_ - text_.data());
            Fault(at > 0 ? at - 1 : 0,
                  "nested deeper than " + std::to_string(ContentLoader::kMaxDepth) + " levels; left out");
            skip_ = 1;
            return true;
        }
        Frame f;
        f.isObject = isObject;
        f.value = isObject ? Json::object() : Json::array();
        stack_.push_back(std::move(f));
        return true;
    }
    bool Close() {
        if (skip_ > 0) {
            if (--skip_ == 0) DropValue(false);
            return true;
        }
        // Taken off the stack before Put or the broken check, so that back() is the parent the
        // finished container belongs to.
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        if (f.broken) {
            // Reported at the number; the list goes as one value.
            if (stack_.empty())
                dropRoot_ = true;
            else if (!stack_.back().isObject) {
                // A list within a list passes the damage on: [[1, 1e999], [2, 3]] goes as a whole.
                // An object ends it, so "position": [1, 1e999, 3] costs that one member and its
                // siblings stay.
                ++stack_.back().index;
                stack_.back().broken = true;
            }
            return true;
        }
        return Put(std::move(f.value));
    }

    std::string_view text_;
    std::string_view original_;
    std::string_view file_;
    const char** reached_;
    std::vector<std::size_t> overflows_;
    std::size_t next_ = 0;
    std::vector<Frame> stack_;
    Json root_;
    std::size_t values_ = 0;
    int skip_ = 0;
    bool failed_ = false;
    bool dropRoot_ = false;
};

}  // namespace

// Either the whole document, less the entries reported as left out, or a discarded value. Callers
// must test is_discarded() before using the result.
Json ContentLoader::Parse(std::string_view text, std::string_view file) {
    // Numbers no double holds read as null in a copy of the text, with the same offsets, so the parse goes
    // on and the builder reports them at their place.
    std::vector<std::size_t> overflows = OverflowingNumbers(text);
    std::string patched;
    // Points at the caller's text, or at patched when something was replaced; patched is not
    // changed after that, so the view stays valid through the parse.
    std::string_view source = text;
    if (!overflows.empty()) {
        patched.assign(text);
        for (std::size_t at : overflows) {
            const std::size_t end = at + NumberLength(text, at);
            // Four letters always fit, as recorded literals have at least five characters. The
            // rest is blanked: "[1e999, 2]" becomes "[null , 2]", with nothing shifted.
            patched.replace(at, 4, "null");
            for (std::size_t k = at + 4; k < end; ++k) patched[k] = ' ';
        }
        source = patched;
    }
    const char* reached = source.data();
    // Gets source and not text, because the builder compares its offsets with the reached pointer,
    // and both must lie in the same buffer.
    DocumentBuilder builder(source, file, &reached, std::move(overflows));
    builder.SetOriginal(text);
    try {
        // The last two arguments make anything after the document's end an error and do not allow
        // comments.
        Json::sax_parse(CountingIterator(source.data(), &reached),
                        CountingIterator(source.data() + source.size(), &reached), &builder,
                        nlohmann::detail::input_format_t::json, true, false);
    } catch (const std::exception& e) {
        Log::Error("Content", std::string(file) + ": " + e.what());
        return Json(Json::value_t::discarded);
    }
    if (builder.Failed()) return Json(Json::value_t::discarded);
    return builder.Take();
}

// The project file is optional: when it is absent, an empty list comes back with no fault logged
// here. A bad "layers" section is reported and "scenes" is still read.
std::vector<std::string> ContentLoader::LoadBuildList(Assets& assets, Layers& layerTable) {
    std::vector<std::string> scenes;
    if (!assets.Resolve("project", ".json")) return scenes;
    std::error_code ec;
    // The overload with an error code yields false on a file system error instead of throwing.
    if (!std::filesystem::exists(*assets.Resolve("project", ".json"), ec)) return scenes;
    auto text = assets.ReadText("project", ".json");
    if (!text) return scenes;
    Json j = Parse(*text, "project.json");
    if (j.is_discarded()) return scenes;
    ReadContext ctx("project.json", &assets);
    if (!j.is_object()) {
        ctx.Error("expected an object");
        return scenes;
    }
    if (j.contains("layers")) {
        ReadScope scope(ctx, "layers");
        const Json& layers = j["layers"];
        if (!layers.is_object()) {
            ctx.Error("expected an object of layer index to name");
        } else {
            for (auto it = layers.begin(); it != layers.end(); ++it) {
                ReadScope entry(ctx, it.key());
                char* end = nullptr;
                // The end pointer shows how much was read: an empty key leaves it at the start and
                // "8x" leaves it at the x, and both are refused below. A number too large for long
                // comes back as the largest long and fails the range check.
                long index = std::strtol(it.key().c_str(), &end, 10);
                std::string name;
                if (end == it.key().c_str() || *end != '\0' || index < 0 || index > 31) {
                    ctx.Error("layer index must be 0-31");
                    continue;
                }
                if (ReadString(name, it.value(), ctx)) layerTable.SetName(static_cast<int>(index), name);
            }
        }
    }
    if (j.contains("scenes")) {
        ReadScope scope(ctx, "scenes");
        FieldTraits<std::vector<std::string>>::Read(scenes, j["scenes"], ctx);
    }
    return scenes;
}

bool ContentLoader::LoadScene(World& world, std::string_view name) {
    auto text = world.GetAssets().ReadText(name, ".json");
    if (!text) return false;
    return LoadSceneText(world, *text, std::string(name) + ".json");
}

// Returns true once the text parses and has an "objects" list; faults in single objects are logged
// but do not change the result. Unknown top-level keys are reported and passed over.
bool ContentLoader::LoadSceneText(World& world, std::string_view text, std::string_view file) {
    Json j = Parse(text, file);
    if (j.is_discarded()) return false;
    Builder b(world, std::string(file), false);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        b.Error("a scene needs \"objects\": [ ... ]");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects") {
            ReadScope scope(b, it.key());
            b.Error("unknown property \"" + it.key() + "\"");
        }
    std::vector<SceneObject*> roots;
    // Raised for both passes and lowered before any root is brought to life. The early returns all
    // come before this line, which keeps the count balanced.
    ++world.buildDepth_;
    {
        // The inner block closes this scope before ReadAllFields, which pushes full paths of its
        // own; left open, "objects" would appear twice in the logged place.
        ReadScope scope(b, "objects");
        const Json& objects = j["objects"];
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ReadScope item(b, i);
            if (SceneObject* o = b.Build(objects[i], nullptr, 0)) roots.push_back(o);
        }
    }
    b.ReadAllFields();
    --world.buildDepth_;
    // Runs after every field is filled, so callbacks see finished components and resolved
    // references. IsDestroyed is tested right before each call, as a callback of an earlier root
    // may have destroyed a later one.
    for (SceneObject* r : roots)
        if (!r->IsDestroyed()) world.BringToLife(*r);
    return true;
}

SceneObject* ContentLoader::LoadTemplate(World& world, std::string_view name) {
    auto text = world.GetAssets().ReadText(name, ".json");
    if (!text) return nullptr;
    return LoadTemplateText(world, *text, std::string(name) + ".json", std::string(name));
}

// Works like LoadSceneText, but with a single root, built as a template and returned without being
// brought to life.
SceneObject* ContentLoader::LoadTemplateText(World& world, std::string_view text, std::string_view file,
                                             std::string name) {
    Json j = Parse(text, file);
    if (j.is_discarded()) return nullptr;
    Builder b(world, std::string(file), true);
    if (!j.is_object() || !j.contains("object")) {
        b.Error("a template needs \"object\": { ... }");
        return nullptr;
    }
    ++world.buildDepth_;
    SceneObject* root = nullptr;
    {
        ReadScope scope(b, "object");
        root = b.Build(j["object"], nullptr, 0);
    }
    b.ReadAllFields();
    --world.buildDepth_;
    // An unnamed template takes the last part of its path: "enemies/chaser" gives "chaser".
    // Without a slash, rfind returns npos, npos + 1 wraps to 0 and the whole name is used. This
    // also replaces a name taken over from a template the root was copied from.
    if (root != nullptr && !j["object"].contains("name")) root->SetName(name.substr(name.rfind('/') + 1));
    return root;
}

}  // namespace platform
