#pragma once
// Opens web addresses in the desktop's browser.
//
// Only http and https addresses are opened. The address is handed to the desktop's opener (xdg-open) as
// one argument of a spawned process, with no shell in between, so nothing in it is ever interpreted as
// a command. Addresses that are not plain web addresses are refused with a log line naming the reason:
// other schemes (file:, javascript:, data:, ...), a leading "-" (which the opener would read as an
// option), control characters or spaces, characters that may not appear in an address (quotes, angle
// brackets, backslash, ...), a missing host, credentials before the host, or a length over 2048.
// Opening never waits for the browser. The opener's own output goes nowhere (without a browser it lists
// every program it tried); when it gives up, one line says that no browser could open the address.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace platform {

class UrlOpener final : public WorldSystem {
public:
    static constexpr std::size_t kMaxLength = 2048;
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    explicit UrlOpener(World& world);
    ~UrlOpener() override;

    /// Notes openers that have finished; one that failed is reported here.
    void OnFrameEnd() override;

    /// Empty when url may be opened, else why not.
    static std::string Check(std::string_view url);
    /// Opens url (see above); false when it was refused or the opener could not be started.
    bool Open(std::string_view url);

    /// Replaces process spawning (tests): the launcher gets the argument list that would be spawned.
    /// Null restores spawning.
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    /// The program given the address; "xdg-open" by default.
    void SetOpenerProgram(std::string program) { program_ = std::move(program); }

    /// Spawns argv[0] (looked up on PATH) with the arguments, no shell, stdin from /dev/null and its
    /// output to /dev/null; the child is reaped in the background. False when it could not be started.
    static bool Spawn(const std::vector<std::string>& argv);
    /// Openers started and not yet finished.
    std::size_t Pending() const { return children_.size(); }

private:
    struct Child {
        int pid = 0;
        std::string url;
    };
    Launcher launcher_;
    std::string program_ = "xdg-open";
    std::vector<Child> children_;
};

}  // namespace platform
