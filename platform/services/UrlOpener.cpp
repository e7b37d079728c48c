/*
 * Checks a web address, hands it to a spawned opener program as one argument, and collects the
 * finished process later. Open records each child it spawns in children_, and OnFrameEnd polls
 * that list without blocking, so a failed opener is logged only while frames keep ending. Spawn
 * and the destructor have no later poll to rely on and leave the wait to a detached thread.
 */
#include "platform/services/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/Log.h"

// POSIX has the program declare environ itself. Start passes it on so that the child inherits this
// process's environment.
extern char** environ;

namespace platform {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// Characters RFC 3986 allows in an address (unreserved, reserved, and '%' for escapes).
bool AllowedInAddress(unsigned char c) {
    if (std::isalnum(c)) return true;
    // strchr also finds the zero that ends its string, so without the second test a zero byte
    // would count as allowed.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

/// Printable form of an address for a log line: control characters shown as \xNN, cut to 200 bytes.
std::string Printable(std::string_view url) {
    std::string out;
    for (unsigned char c : url.substr(0, 200)) {
        // Bytes from 0x7f up are escaped too. A newline becomes \x0A and cannot split the log
        // line.
        if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (url.size() > 200) out += "...";
    return out;
}

/// Starts argv without a shell: stdin from /dev/null, stdout and stderr to it. The pid, or -1.
pid_t Start(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    // The pointers alias the strings in argv, which must stay alive and unchanged until the spawn
    // call returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The result is an error number, not -1 with errno. Zero means only that the child started;
    // whether it succeeded shows in its exit status.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

/// Waits for a child off the game thread, so it never lingers as a zombie.
void ReapInBackground(pid_t pid) {
    // The pid is captured by value because the thread outlives this call. The wait is repeated
    // when a signal interrupts it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

}  // namespace

UrlOpener::UrlOpener(World& world) : WorldSystem(world) {}

UrlOpener::~UrlOpener() {
    // Openers still running are left to finish; only the waiting moves elsewhere, and their exit
    // status is no longer reported.
    for (const Child& c : children_) ReapInBackground(c.pid);
}

void UrlOpener::OnFrameEnd() {
    std::erase_if(children_, [](const Child& c) {
        int status = 0;
        // WNOHANG returns at once: 0 while the child runs, its pid once it has ended, -1 on error.
        // The last two remove the entry, so a collected pid, which the system may reuse, is not
        // waited for again.
        const pid_t done = waitpid(c.pid, &status, WNOHANG);
        if (done == 0) return false;  // still running
        // xdg-open exits 0 once a browser took the address; anything else means none could.
        if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Log::Warning("UrlOpener", "<color=yellow>No browser could open the address</color> [" + c.url + "]");
        return true;
    });
}

std::string UrlOpener::Check(std::string_view url) {
    if (url.empty()) return "empty address";
    if (url.size() > kMaxLength) return "address longer than " + std::to_string(kMaxLength) + " characters";
    if (url.front() == '-') return "address starts with '-'";
    // After this loop the address is printable ASCII without spaces, which the parsing below
    // builds on.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return "control character in address";
        if (c == ' ') return "space in address";
        if (c >= 0x80) return "non-ASCII character in address (percent-encode it)";
        if (!AllowedInAddress(c))
            return std::string("character '") + static_cast<char>(c) + "' not allowed in an address";
    }
    std::string lower = Lower(url.substr(0, 8));
    std::size_t rest;
    if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else
        return "only http and https addresses are opened";
    std::string_view authority = url.substr(rest);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.empty()) return "address has no host";
    if (authority.find('@') != std::string_view::npos) return "address carries credentials before the host";
    std::string_view host = authority;
    // A bracketed host such as [::1] contains colons itself, so it is handled before the port is
    // split off at the first colon.
    if (host.front() == '[') {
        auto close = host.find(']');
        if (close == std::string_view::npos || close == 1) return "malformed host";
        std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':') return "malformed host";
        host = host.substr(1, close - 1);
        for (unsigned char c : host)
            if (!std::isxdigit(c) && c != ':' && c != '.') return "malformed host";
        return {};
    }
    auto colon = host.find(':');
    if (colon != std::string_view::npos) {
        std::string_view port = host.substr(colon + 1);
        if (port.size() > 5) return "malformed port";
        for (unsigned char c : port)
            if (!std::isdigit(c)) return "malformed port";
        host = host.substr(0, colon);
    }
    if (host.empty()) return "address has no host";
    if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string_view::npos)
        return "malformed host";
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '-' && c != '.' && c != '%') return "malformed host";
    return {};
}

bool UrlOpener::Open(std::string_view url) {
    std::string why = Check(url);
    if (!why.empty()) {
        Log::Warning("UrlOpener",
                     "<color=yellow>Refused to open address</color> [" + Printable(url) + ": " + why + "]");
        return false;
    }
    std::vector<std::string> argv{program_, std::string(url)};
    bool ok = false;
    // With a launcher set no child is recorded, so Pending() does not change.
    if (launcher_) {
        ok = launcher_(argv);
    } else if (const pid_t pid = Start(argv); pid > 0) {
        // The address has passed Check and holds no control characters, so OnFrameEnd can log it
        // without Printable.
        children_.push_back({static_cast<int>(pid), std::string(url)});
        ok = true;
    }
    if (!ok) Log::Error("UrlOpener", "<color=red>Could not start the browser</color> [" + program_ + "]");
    return ok;
}

bool UrlOpener::Spawn(const std::vector<std::string>& argv) {
    const pid_t pid = Start(argv);
    if (pid < 0) return false;
    ReapInBackground(pid);
    return true;
}

}  // namespace platform
