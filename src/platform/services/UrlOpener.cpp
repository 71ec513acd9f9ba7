/*
 * Decides whether an address may go to the desktop opener and, if so, starts that program without
 * waiting for it. open() gets its decision from check(), stores the accepted argument list, then
 * asks spawns() whether to start a process or only log. Each started pid goes into children_, and
 * reap() drops it once the process has ended. Without regular reap() calls, finished openers stay
 * behind as zombies.
 */
#include "platform/services/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/services/Services.h"

extern char** environ;

namespace quorvel {
namespace {

constexpr const char* kUrl = "url";
constexpr std::size_t kMaxLength = 4096;

// tolower() is undefined for negative values other than EOF, hence the detour through unsigned
// char.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// One last pass that does not block: an opener still running is neither waited for nor killed.
UrlOpener::~UrlOpener() { reap(); }

UrlOpener::Decision UrlOpener::check(std::string_view url) const {
    Decision d;
    if (url.empty()) return d.reason = "empty address", d;
    if (url.size() > kMaxLength) return d.reason = "address longer than 4096 bytes", d;
    // Blanks, control characters and raw non-ASCII are not part of a URL.
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f) return d.reason = "address contains a blank, control or non-ASCII character", d;
    const auto colon = url.find(':');
    const std::string scheme = colon == std::string_view::npos ? std::string() : lower(url.substr(0, colon));
    const bool schemeChars =
        !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0])) &&
        std::all_of(scheme.begin(), scheme.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
    if (!schemeChars) return d.reason = "no scheme", d;
    const std::string_view rest = url.substr(colon + 1);
    const std::string store = lower(services_.config().storeScheme);
    if (scheme == "http" || scheme == "https") {
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/')
            return d.reason = "no host after " + scheme + "://", d;
    } else if (!store.empty() && scheme == store) {
        if (rest.empty()) return d.reason = "nothing after " + scheme + ":", d;
    } else {
        return d.reason = "scheme '" + scheme + "' is not allowed", d;
    }
    d.accepted = true;
    d.argv = {services_.config().opener, std::string(url)};
    return d;
}

bool UrlOpener::spawns() const {
    const char* off = std::getenv("QUORVEL_NO_OPEN");
    return services_.interactive() && !(off && std::string_view(off) == "1");
}

bool UrlOpener::open(std::string_view url) {
    const Decision d = check(url);
    if (!d.accepted) {
        Trace::get().write(kUrl, "refused " + traceValue(url) + " reason=" + traceValue(d.reason));
        logError("openURL: refused ", traceValue(url), ": ", d.reason);
        return false;
    }
    lastArgv_ = d.argv;
    if (!spawns()) {
        Trace::get().write(kUrl, "logged " + traceValue(url));
        logWarning("openURL: not opening in this mode: ", outsideText(url));
        return true;
    }
    // The pointers borrow from d.argv, which outlives the call; the null entry marks the end of
    // the list.
    std::vector<char*> argv;
    for (const auto& a : d.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The opener gets the standard streams only, none of our files.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp() returns the error number itself, so strerror() gets rc and not errno.
    if (rc != 0) {
        Trace::get().write(kUrl, "failed " + traceValue(url) + " reason=" + traceValue(std::strerror(rc)));
        logError("openURL: cannot run ", d.argv[0], ": ", std::strerror(rc));
        return true;
    }
    children_.push_back(pid);
    Trace::get().write(kUrl, "opened " + traceValue(url) + " pid=" + std::to_string(pid));
    return true;
}

void UrlOpener::reap() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       // waitpid() gives 0 while the child runs, and the pid is
                                       // kept. ECHILD means there is no such child to wait for, so
                                       // keeping the pid would leave it in the list for good.
                                       const pid_t r = waitpid(pid, &status, WNOHANG);
                                       return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    children_.end());
}

}  // namespace quorvel
