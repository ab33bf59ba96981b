#include "app/console.h"

#include "engine/core/field_access.h"
#include "engine/core/json_depth.h"
#include "engine/core/operations.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

namespace app {

using eng::Json;

namespace {

// Thrown only inside this file, to turn any fault in a command into an {"ok":false} answer.
struct CommandError {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw CommandError{std::move(message)}; }

// Input quoted back in a reason, cut so a megabyte name does not come back as a megabyte answer.
std::string_view shown(std::string_view s) { return s.substr(0, 80); }

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Reads a JSON string literal at the start of `s`; returns its length in bytes.
size_t jsonStringLength(std::string_view s) {
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] == '"') return i + 1;
    }
    fail("unterminated string");
}

// One word, or one JSON string (an object name with spaces or dots), plus any suffix glued to it
// (`"Mr. X".Controll.curHp`). Returns the raw token.
std::string_view nextToken(std::string_view& rest) {
    rest = trimLeft(rest);
    size_t end = 0;
    if (!rest.empty() && rest[0] == '"') end = jsonStringLength(rest);
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    std::string_view tok = rest.substr(0, end);
    rest.remove_prefix(end);
    return tok;
}

std::string unquote(std::string_view tok) {
    if (!tok.empty() && tok[0] == '"') {
        const Json j = Json::parse(tok, nullptr, false);
        if (j.is_discarded() || !j.is_string()) fail("malformed quoted name");
        return j.get<std::string>();
    }
    return std::string(tok);
}

// Fixed-arity commands refuse trailing words rather than silently ignoring them (`exists Mr X`).
void expectEnd(std::string_view rest) {
    rest = trim(rest);
    if (!rest.empty()) fail(fmt::format("unexpected '{}' at the end of the command", shown(rest)));
}

// Free text (a typed name, a stored string): everything after the one space that separates it from
// the previous word, inner and trailing spaces kept.
std::string_view restOfLine(std::string_view rest) {
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    return rest;
}

std::string requireToken(std::string_view& rest, const char* what) {
    std::string_view tok = nextToken(rest);
    if (tok.empty()) fail(fmt::format("missing {}", what));
    return unquote(tok);
}

int64_t parseInt(std::string_view s, const char* what, int64_t lo, int64_t hi) {
    int64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) fail(fmt::format("{} must be a whole number", what));
    if (v < lo || v > hi) fail(fmt::format("{} must be from {} to {}", what, lo, hi));
    return v;
}

float parseFloat(std::string_view s, const char* what, float lo, float hi) {
    const Json j = Json::parse(s, nullptr, false);
    if (j.is_discarded() || !j.is_number()) fail(fmt::format("{} must be a number", what));
    const double d = j.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) fail(fmt::format("{} must be from {} to {}", what, lo, hi));
    return static_cast<float>(d);
}

// Deepest [ ] / { } nesting accepted in a value. Values are copied recursively further on (the field
// checks), so a 100 000-deep array would exhaust the stack; nothing the game stores nests this deep.
constexpr int kMaxValueDepth = 64;

Json parseJsonValue(std::string_view s) {
    s = trim(s);
    if (s.empty()) fail("missing value");
    if (eng::jsonNestingDepth(s) > kMaxValueDepth) fail(fmt::format("value nested deeper than {} levels", kMaxValueDepth));
    Json j = Json::parse(s, nullptr, false);
    if (j.is_discarded()) fail("value is not JSON");
    return j;
}

struct Path {
    std::string object;               // object name
    std::vector<std::string> members; // component and field, or one object property
};

// OBJECT.Component.field or OBJECT.property; OBJECT may be a JSON string.
Path parsePath(std::string_view tok) {
    Path p;
    std::string_view rest;
    if (!tok.empty() && tok[0] == '"') {
        const size_t n = jsonStringLength(tok);
        p.object = unquote(tok.substr(0, n));
        rest = tok.substr(n);
    } else {
        const size_t dot = tok.find('.');
        p.object = std::string(tok.substr(0, dot));
        rest = dot == std::string_view::npos ? std::string_view() : tok.substr(dot);
    }
    while (!rest.empty()) {
        if (rest[0] != '.') fail("path parts are separated by '.'");
        rest.remove_prefix(1);
        const size_t dot = rest.find('.');
        p.members.emplace_back(rest.substr(0, dot));
        if (p.members.back().empty()) fail("empty path part");
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
    }
    if (p.object.empty()) fail("missing object name");
    return p;
}

// Adding 0 turns -0 into 0, so a turned object reads [0, 90, 0] rather than [-0.0, 90, 0].
Json vec(glm::vec3 v) { return Json::array({v.x + 0.f, v.y + 0.f, v.z + 0.f}); }

glm::vec3 toVec3(const Json& v) {
    if (!v.is_array() || v.size() != 3) fail("expected [x, y, z]");
    glm::vec3 out{0.f};
    for (int i = 0; i < 3; ++i) {
        if (!v[static_cast<size_t>(i)].is_number()) fail("expected [x, y, z]");
        const double d = v[static_cast<size_t>(i)].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e9) fail("coordinate out of range");
        out[i] = static_cast<float>(d);
    }
    return out;
}

Json names(const std::vector<eng::ObjectRef>& refs) {
    Json a = Json::array();
    for (const auto& r : refs)
        if (eng::GameObject* g = r.get()) a.push_back(g->name());
    return a;
}

} // namespace

// The first `log` also returns what was logged before the console started (a profile moved aside at
// start-up is news the driver must be able to see).
Console::Console(eng::World& world) : world_(world) {}

namespace {

// The answer line with "ok" first, as drivers that match the line's start expect. Invalid UTF-8 (a
// hostile nickname) is replaced rather than breaking the JSON line.
std::string answerLine(bool ok, const Json& payload) {
    return std::string(ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":") +
           payload.dump(-1, ' ', false, Json::error_handler_t::replace) + "}";
}

} // namespace

std::string Console::execute(std::string_view line) {
    try {
        // Only the line end is cut: free text at the end of a line (`text`, `kv sets`) keeps its spaces.
        std::string_view rest = line;
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
        std::string_view cmd = nextToken(rest);
        if (cmd.empty()) fail("empty command");
        world_.layOut(); // answers report the interface as it would be drawn now
        return answerLine(true, dispatch(cmd, rest));
    } catch (const CommandError& e) {
        return answerLine(false, e.message);
    } catch (const std::exception& e) {
        return answerLine(false, std::string("internal: ") + e.what());
    }
}

namespace {

// Longest command line read whole; a longer one is skipped to its end and answered with an error,
// so a stream without newlines cannot grow memory without bound.
constexpr size_t kMaxLineBytes = 4u * 1024u * 1024u;

enum class LineRead { Line, TooLong, End };

LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    bool any = false;     // a byte was read: the last line may lack its newline
    bool tooLong = false; // bytes past kMaxLineBytes were dropped
    for (;;) {
        const int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            if (!any) return LineRead::End;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line.size() < kMaxLineBytes) line.push_back(static_cast<char>(c));
        else tooLong = true;
    }
    return tooLong ? LineRead::TooLong : LineRead::Line;
}

} // namespace

void Console::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_) {
        const LineRead r = readLine(in, line);
        if (r == LineRead::End) break;
        if (r == LineRead::TooLong) {
            out << answerLine(false, fmt::format("line longer than {} bytes", kMaxLineBytes)) << '\n';
        } else {
            if (trim(line).empty()) continue;
            out << execute(line) << '\n';
        }
        out.flush();
    }
}

namespace {

// The lookups the handlers share; each fails with the answer's reason.
eng::GameObject* findObject(eng::World& w, const std::string& name, bool activeOnly) {
    if (eng::GameObject* g = w.find(name).get()) return g;
    if (!activeOnly)
        for (const auto& r : w.allObjectsIncludingInactive())
            if (r->name() == name) return r.get();
    fail(fmt::format("no object named '{}'", shown(name)));
}

eng::Component* componentOf(eng::GameObject* g, const std::string& type) {
    eng::Component* c = g->getComponent(type);
    if (!c || !c->type()) fail(fmt::format("'{}' has no component '{}'", shown(g->name()), shown(type)));
    return c;
}

const eng::FieldInfo& fieldOf(eng::Component* c, const std::string& field) {
    const eng::FieldInfo* f = c->type()->field(field);
    if (!f) fail(fmt::format("'{}' has no field '{}'", c->type()->name, shown(field)));
    return *f;
}

// An optional DT word: 1/60 s when absent.
float frameLength(std::string_view dtTok) { return dtTok.empty() ? 1.f / 60.f : parseFloat(dtTok, "DT", 0.f, 1.f); }

// OBJECT.property of `get` and `set`: the object's own name, tag, layer, active flag and transform.
Json objectProperty(eng::GameObject* g, const std::string& m, const Json* value) {
    eng::Transform& t = g->transform();
    if (m == "name") {
        if (value) {
            if (!value->is_string()) fail("name must be a string");
            g->setName(value->get<std::string>());
        }
        return g->name();
    }
    if (m == "tag") {
        if (value) {
            if (!value->is_string()) fail("tag must be a string");
            g->setTag(value->get<std::string>());
        }
        return g->tag();
    }
    if (m == "layer") {
        if (value) {
            const bool small = value->is_number_integer() &&
                               (value->is_number_unsigned() ? value->get<uint64_t>() <= 31
                                                            : value->get<int64_t>() >= 0 && value->get<int64_t>() <= 31);
            if (!small) fail("layer must be a whole number from 0 to 31");
            g->setLayer(static_cast<int>(value->get<int64_t>()));
        }
        return g->layer();
    }
    if (m == "active") {
        if (value) {
            if (!value->is_boolean()) fail("active must be true or false");
            g->setActive(value->get<bool>());
        }
        return g->activeSelf();
    }
    if (m == "position") {
        if (value) t.setPosition(toVec3(*value));
        return vec(t.position());
    }
    if (m == "localPosition") {
        if (value) t.setLocalPosition(toVec3(*value));
        return vec(t.localPosition());
    }
    if (m == "rotation") {
        if (value) t.setEulerAngles(toVec3(*value));
        return vec(t.eulerAngles());
    }
    if (m == "scale") {
        if (value) t.setLocalScale(toVec3(*value));
        return vec(t.localScale());
    }
    fail(fmt::format("unknown object property '{}'", shown(m)));
}

// `get PATH` and `set PATH VALUE`; `isSet` says which.
Json getOrSet(eng::World& w, std::string_view rest, bool isSet) {
    const Path p = parsePath(nextToken(rest));
    eng::GameObject* g = findObject(w, p.object, false);
    if (!isSet) expectEnd(rest);
    const Json value = isSet ? parseJsonValue(rest) : Json();
    if (p.members.size() == 1) return objectProperty(g, p.members[0], isSet ? &value : nullptr);
    if (p.members.size() != 2) fail("a path is OBJECT.Component.field or OBJECT.property");
    eng::Component* c = componentOf(g, p.members[0]);
    const eng::FieldInfo& f = fieldOf(c, p.members[1]);
    if (isSet) {
        const eng::RefResolver byName = [&](const Json& v, eng::ObjectRef* out, std::string* err) {
            if (!v.is_string()) {
                *err = "a reference is given as an object name or null";
                return false;
            }
            *out = w.find(v.get<std::string>());
            if (!*out) {
                *err = fmt::format("no object named '{}'", shown(v.get<std::string>()));
                return false;
            }
            return true;
        };
        std::string e;
        if (!eng::writeField(*c, f, value, byName, &e)) fail(fmt::format("{}: {}", f.name, e));
    }
    return eng::readField(*c, f);
}

} // namespace

// One handler per command: each reads its words from `rest` (the line after the command word) and
// returns the answer's value, or fails with its reason.
struct ConsoleCommands {
    using Handler = Json (*)(Console& c, std::string_view rest);
    struct Command {
        std::string_view name;  // the first word of the line
        std::string_view usage; // as `help` shows it
        Handler run;            // the command itself
    };

    static Json seed(Console& c, std::string_view rest) {
        const std::string n = requireToken(rest, "seed");
        expectEnd(rest);
        c.world_.random().seed(static_cast<uint64_t>(parseInt(n, "seed", 0, INT64_MAX)));
        return nullptr;
    }

    static Json load(Console& c, std::string_view rest) {
        eng::World& w = c.world_;
        const std::string name = requireToken(rest, "scene name");
        expectEnd(rest);
        if (!w.loadScene(name)) fail(fmt::format("no scene named '{}'", shown(name)));
        // The change happens at the end of the next frame; a rejected scene leaves the count unchanged
        // (and reloading the current scene keeps its name, so the name alone proves nothing).
        const uint64_t before = w.scenesLoaded();
        for (int i = 0; i < 4 && w.sceneChangePending(); ++i) w.frame(1.f / 60.f);
        if (w.scenesLoaded() == before) fail(fmt::format("scene '{}' was rejected; see log", shown(name)));
        // The game may ask for a scene of its own in that frame (the start-up scene asks for the
        // hangar); the last request wins, and then SCENE was never loaded.
        if (w.sceneName() != name)
            fail(fmt::format("scene '{}' was not loaded: '{}', asked for by the game in the same frame, is current",
                             shown(name), shown(w.sceneName())));
        return w.sceneName();
    }

    static Json scene(Console& c, std::string_view rest) {
        expectEnd(rest);
        return c.world_.sceneName();
    }

    static Json frames(Console& c, std::string_view rest) {
        const int64_t n = parseInt(requireToken(rest, "frame count"), "frame count", 0, c.maxFramesPerCommand_);
        const std::string_view dtTok = nextToken(rest);
        expectEnd(rest);
        const float dt = frameLength(dtTok);
        for (int64_t i = 0; i < n; ++i) c.world_.frame(dt);
        return n;
    }

    static Json axis(Console& c, std::string_view rest) {
        const std::string name = requireToken(rest, "axis name");
        c.world_.input().setAxis(name, parseFloat(trim(rest), "axis value", -1e9f, 1e9f));
        return nullptr;
    }

    static Json pointer(Console& c, std::string_view rest) {
        const std::string s = requireToken(rest, "down or up");
        expectEnd(rest);
        if (s == "down") c.world_.input().setPointerHeld(true);
        else if (s == "up") c.world_.input().setPointerHeld(false);
        else fail("pointer takes down or up");
        return nullptr;
    }

    static Json key(Console& c, std::string_view rest) {
        const std::string key = requireToken(rest, "key name");
        expectEnd(rest);
        c.world_.input().pressKey(key);
        return nullptr;
    }

    static Json press(Console& c, std::string_view rest) {
        const std::string name = requireToken(rest, "object name");
        expectEnd(rest);
        eng::GameObject* g = findObject(c.world_, name, true);
        auto* b = g->getComponent<eng::Button>();
        if (!b) fail(fmt::format("'{}' has no Button", shown(g->name())));
        std::string e;
        if (!b->press(&e)) fail(e);
        return nullptr;
    }

    static Json text(Console& c, std::string_view rest) {
        eng::GameObject* g = findObject(c.world_, requireToken(rest, "object name"), true);
        auto* f = g->getComponent<eng::InputField>();
        if (!f) fail(fmt::format("'{}' has no InputField", shown(g->name())));
        // Typed as a player would: a field that takes no typing refuses, and the character limit holds.
        if (!f->interactable) fail(fmt::format("'{}' is not interactable", shown(g->name())));
        f->text.clear();
        f->type(restOfLine(rest));
        std::string e;
        if (!f->commit(&e)) fail(e);
        return f->text;
    }

    static Json wait(Console& c, std::string_view rest) {
        eng::World& w = c.world_;
        const std::string scene = requireToken(rest, "scene name");
        const int64_t max = parseInt(requireToken(rest, "frame cap"), "frame cap", 0, c.maxFramesPerCommand_);
        const std::string_view dtTok = nextToken(rest);
        expectEnd(rest);
        const float dt = frameLength(dtTok);
        int64_t n = 0;
        while (w.sceneName() != scene && n < max) {
            w.frame(dt);
            ++n;
        }
        if (w.sceneName() != scene) fail(fmt::format("scene is still '{}' after {} frames", shown(w.sceneName()), n));
        return n;
    }

    static Json get(Console& c, std::string_view rest) { return getOrSet(c.world_, rest, false); }
    static Json set(Console& c, std::string_view rest) { return getOrSet(c.world_, rest, true); }

    static Json call(Console& c, std::string_view rest) {
        const Path p = parsePath(nextToken(rest));
        if (p.members.size() != 2) fail("call takes OBJECT.Component.operation");
        eng::GameObject* g = findObject(c.world_, p.object, false);
        const std::string_view argText = trim(rest);
        const Json arg = argText.empty() ? Json() : parseJsonValue(argText);
        const eng::Component* comp = componentOf(g, p.members[0]);
        const eng::OpInfo* op = comp->type()->op(p.members[1]);
        if (!op) fail(fmt::format("'{}' has no callable operation '{}'", shown(p.members[0]), shown(p.members[1])));
        if (op->arg != eng::ArgKind::None && argText.empty()) fail(fmt::format("{} needs an argument", op->name));
        if (op->arg == eng::ArgKind::None && !argText.empty()) fail(fmt::format("{} takes no argument", op->name));
        Json result;
        std::string e;
        if (!eng::callOperation(g->ref(), p.members[0], p.members[1], arg, &result, &e)) fail(e);
        return result;
    }

    // Copies a template; the answer is the copy's name, as find and get use it.
    static Json spawn(Console& c, std::string_view rest) {
        eng::World& w = c.world_;
        const std::string templ = requireToken(rest, "template name");
        const std::string_view at = trim(rest);
        eng::ObjectRef copy;
        std::string e;
        if (!w.templates().findTemplate(templ, &e)) fail(fmt::format("no template '{}': {}", shown(templ), e));
        if (at.empty()) copy = w.instantiate(eng::TemplateRef{templ});
        else copy = w.instantiate(eng::TemplateRef{templ}, toVec3(parseJsonValue(at)));
        if (!copy) fail(fmt::format("template '{}' could not be copied; see log", shown(templ)));
        return copy->name();
    }

    static Json destroy(Console& c, std::string_view rest) {
        eng::GameObject* g = findObject(c.world_, requireToken(rest, "object name"), false);
        expectEnd(rest);
        c.world_.destroy(g->ref());
        return nullptr;
    }

    static Json exists(Console& c, std::string_view rest) {
        const std::string name = requireToken(rest, "object name");
        expectEnd(rest);
        return static_cast<bool>(c.world_.find(name));
    }

    static Json count(Console& c, std::string_view rest) {
        const std::string tag = requireToken(rest, "tag");
        expectEnd(rest);
        return c.world_.countWithTag(tag);
    }

    static Json list(Console& c, std::string_view rest) {
        const std::string_view tag = nextToken(rest);
        expectEnd(rest);
        return tag.empty() ? names(c.world_.allObjects()) : names(c.world_.findAllWithTag(unquote(tag)));
    }

    static Json children(Console& c, std::string_view rest) {
        const std::string name = requireToken(rest, "object name");
        expectEnd(rest);
        eng::GameObject* g = findObject(c.world_, name, false);
        Json a = Json::array();
        for (const auto& child : g->transform().children()) a.push_back(child->name());
        return a;
    }

    static Json with(Console& c, std::string_view rest) {
        const std::string type = requireToken(rest, "component type");
        expectEnd(rest);
        if (!c.world_.types().find(type)) fail(fmt::format("unknown component type '{}'", shown(type)));
        Json a = Json::array();
        for (const auto& r : c.world_.allObjects())
            if (r->getComponent(type)) a.push_back(r->name());
        return a;
    }

    static Json kv(Console& c, std::string_view rest) {
        const std::string sub = requireToken(rest, "get, gets, set or sets");
        const std::string key = requireToken(rest, "key");
        eng::KeyValueStore& kv = c.world_.store();
        if (sub == "get" || sub == "gets") {
            expectEnd(rest);
            if (sub == "get") return kv.getInt(key);
            return kv.getString(key);
        }
        if (sub == "set") {
            const int64_t v = parseInt(trim(rest), "value", INT32_MIN, INT32_MAX);
            if (!kv.setInt(key, static_cast<int32_t>(v))) fail("the store refused the write; see log");
            return v;
        }
        if (sub == "sets") {
            const std::string_view text = restOfLine(rest);
            if (!kv.setString(key, text)) fail("the store refused the write; see log");
            return std::string(text);
        }
        fail("kv takes get, gets, set or sets");
    }

    static Json log(Console& c, std::string_view rest) {
        expectEnd(rest);
        Json a = Json::array();
        for (auto& l : c.world_.log().since(c.logCursor_, &c.logCursor_)) a.push_back(l);
        return a;
    }

    static Json events(Console& c, std::string_view rest) {
        expectEnd(rest);
        return c.eventsSince ? c.eventsSince() : Json::array();
    }

    static Json quit(Console& c, std::string_view rest) {
        expectEnd(rest);
        c.quit_ = true;
        return nullptr;
    }

    // Lists every other command; any words after `help` are ignored.
    static Json help(Console&, std::string_view) {
        std::string s;
        for (const Command& cmd : kTable) {
            if (cmd.name == "help") continue;
            if (!s.empty()) s += " | ";
            s += cmd.usage;
        }
        return s;
    }

    // Every command, in the order `help` lists them. Drivers outside the repository rely on these
    // words and usages; the README's console table is checked against this one.
    static constexpr Command kTable[] = {
        {"seed", "seed N", &seed},
        {"load", "load SCENE", &load},
        {"scene", "scene", &scene},
        {"frames", "frames N [DT]", &frames},
        {"axis", "axis NAME VALUE", &axis},
        {"pointer", "pointer down|up", &pointer},
        {"key", "key NAME", &key},
        {"press", "press OBJECT", &press},
        {"text", "text OBJECT VALUE", &text},
        {"wait", "wait SCENE MAXFRAMES [DT]", &wait},
        {"get", "get PATH", &get},
        {"set", "set PATH VALUE", &set},
        {"call", "call PATH [ARG]", &call},
        {"spawn", "spawn TEMPLATE [[X,Y,Z]]", &spawn},
        {"destroy", "destroy OBJECT", &destroy},
        {"exists", "exists OBJECT", &exists},
        {"count", "count TAG", &count},
        {"list", "list [TAG]", &list},
        {"children", "children OBJECT", &children},
        {"with", "with COMPONENT", &with},
        {"kv", "kv get|gets|set|sets KEY [VALUE]", &kv},
        {"log", "log", &log},
        {"events", "events", &events},
        {"quit", "quit", &quit},
        {"help", "help", &help},
    };
};

std::vector<Console::CommandInfo> Console::commands() {
    std::vector<CommandInfo> out;
    for (const ConsoleCommands::Command& c : ConsoleCommands::kTable) out.push_back({c.name, c.usage});
    return out;
}

Json Console::dispatch(std::string_view cmd, std::string_view rest) {
    for (const ConsoleCommands::Command& c : ConsoleCommands::kTable)
        if (c.name == cmd) return c.run(*this, rest);
    fail(fmt::format("unknown command '{}'; try help", shown(cmd)));
}

} // namespace app
