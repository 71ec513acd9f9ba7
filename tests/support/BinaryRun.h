#pragma once
// Runs the real binary headless with a fresh store, the frame-stamped log and
// both dumps, and gives the test what to read: exit code, preferences,
// state dump, log lines and standard error. QUORVEL_BIN names the binary.
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TestWorld.h"

namespace quorvel::test {

using Json = nlohmann::json;

struct LevelRun {
    int code = -1;
    std::map<std::string, std::string> prefs;
    Json state;
    std::vector<std::pair<long, std::string>> log;    // frame, line
    std::vector<std::pair<long, std::string>> trace;  // frame, event (the --trace file)
    std::string errors;                               // standard error

    // Index in the trace of the first event starting with `prefix`, from index `from` on; trace.size() if none.
    std::size_t traceIndex(const std::string& prefix, std::size_t from = 0) const {
        for (std::size_t i = from; i < trace.size(); ++i)
            if (trace[i].second.rfind(prefix, 0) == 0) return i;
        return trace.size();
    }
    std::size_t traceCount(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& e : trace) n += e.second.rfind(prefix, 0) == 0;
        return n;
    }

    long frameOf(const std::string& line, std::size_t nth = 0) const {
        for (const auto& [f, l] : log)
            if (l == line && nth-- == 0) return f;
        return -1;
    }
    std::size_t count(const std::string& line) const {
        std::size_t n = 0;
        for (const auto& e : log) n += e.second == line;
        return n;
    }
    std::size_t countPrefix(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& e : log) n += e.second.rfind(prefix, 0) == 0;
        return n;
    }
    std::size_t indexOf(const std::string& line) const {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].second == line) return i;
        return log.size();
    }
    const Json* object(const std::string& path) const {
        for (const Json& o : state["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    bool has(const std::string& path, const std::string& type) const {
        const Json* o = object(path);
        if (!o) return false;
        for (const Json& c : (*o)["components"])
            if (c["type"] == type) return true;
        return false;
    }
    bool active(const std::string& path) const {
        const Json* o = object(path);
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    // The middle of a UI element's laid-out rectangle, in screen pixels (origin top-left).
    std::pair<double, double> centre(const std::string& path) const {
        const Json rect = field(path, "UiFrame", "rect");
        if (!rect.is_array() || rect.size() != 4) return {-1, -1};
        return {rect[0].get<double>() + rect[2].get<double>() / 2, rect[1].get<double>() + rect[3].get<double>() / 2};
    }
    Json field(const std::string& path, const std::string& type, const std::string& name) const {
        const Json* o = object(path);
        if (!o) return nullptr;
        for (const Json& c : (*o)["components"])
            if (c["type"] == type) return c["fields"].value(name, Json());
        return nullptr;
    }
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the binary with `args` plus a fresh store, the log file and both dumps.
inline LevelRun play(const std::string& args, const Json& input = nullptr) {
    TempDir dir;
    std::string extra = args;
    if (!input.is_null()) {
        std::ofstream(dir.file("input.json")) << input.dump();
        extra += " --input " + dir.file("input.json");
    }
    const std::string cmd = std::string(QUORVEL_BIN) + " --headless --dump-prefs --dump-state --seed 7 --prefs " +
                            dir.file("prefs.db") + " --log " + dir.file("log.txt") + " --trace " + dir.file("trace.txt") + " " + extra + " >" +
                            dir.file("out.txt") + " 2>" + dir.file("err.txt");
    LevelRun r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string out = slurp(dir.file("out.txt"));
    // The state dump is one JSON document; the preference lines follow it.
    const std::size_t end = out.rfind("\n}\n");
    if (end != std::string::npos) {
        r.state = Json::parse(out.substr(0, end + 3), nullptr, false);
        std::istringstream lines(out.substr(end + 3));
        for (std::string l; std::getline(lines, l);)
            if (auto eq = l.find('='); eq != std::string::npos) r.prefs[l.substr(0, eq)] = l.substr(eq + 1);
    }
    std::istringstream log(slurp(dir.file("log.txt")));
    for (std::string l; std::getline(log, l);) {
        const std::size_t sp = l.find(' ');
        r.log.emplace_back(std::stol(l.substr(0, sp)), sp == std::string::npos ? "" : l.substr(sp + 1));
    }
    std::istringstream trace(slurp(dir.file("trace.txt")));
    for (std::string l; std::getline(trace, l);) {
        const std::size_t sp = l.find(' ');
        if (sp == std::string::npos) continue;
        r.trace.emplace_back(std::stol(l.substr(0, sp)), l.substr(sp + 1));
    }
    r.errors = slurp(dir.file("err.txt"));
    return r;
}

// A tap of the primary pointer at `at`: down in `frame`, up in the next.
inline Json tapAt(int frame, std::pair<double, double> at) {
    return Json::array({{{"frame", frame}, {"pointer", "down"}, {"x", at.first}, {"y", at.second}},
                        {{"frame", frame + 1}, {"pointer", "up"}, {"x", at.first}, {"y", at.second}}});
}

// `events` followed by `more`.
inline Json concat(Json events, const Json& more) {
    for (const Json& e : more) events.push_back(e);
    return events;
}

}  // namespace quorvel::test
