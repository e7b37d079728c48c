// Opening addresses: what is refused, and that an accepted one reaches the opener as one argument.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/services/UrlOpener.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/WorldFixture.h"

#include <chrono>
#include <thread>

using namespace platform;

namespace {

class UrlOpenerTest : public testing_support::WorldFixture {
protected:
    UrlOpenerTest() {
        opener = &W().GetSystem<UrlOpener>();
        opener->SetLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    UrlOpener* opener = nullptr;
    std::vector<std::vector<std::string>> launched;
};

TEST_F(UrlOpenerTest, RefusalTable) {
    struct Case {
        std::string url;
        const char* reason;
    };
    const Case refused[] = {
        {"file:///etc/passwd", "only http and https"},
        {"javascript:alert(1)", "only http and https"},
        {"data:text/html,<b>hi</b>", "not allowed"},
        {"data:text/html;base64,PGI+", "only http and https"},
        {"ftp://example.com/", "only http and https"},
        {"-https://example.com", "starts with '-'"},
        {"--help", "starts with '-'"},
        {"https://example.com/`reboot`", "'`' not allowed"},
        {"https://example.com/\"; rm -rf ~", "'\"' not allowed"},
        {"https://example.com/a b", "space"},
        {std::string("https://example.com/\nX-Injected: 1"), "control character"},
        {std::string("https://example.com/\x7f"), "control character"},
        {"https://exa\xc3\xa9mple.com", "non-ASCII"},
        {"https://", "no host"},
        {"https:///path", "no host"},
        {"https://user:pass@example.com/", "credentials"},
        {"https://exa_mple.com/", "malformed host"},
        {"https://example.com:80a/", "malformed port"},
        {"https://" + std::string(2100, 'a') + ".com", "longer than"},
        {"", "empty"},
    };
    for (const Case& c : refused) {
        LogCapture log;
        EXPECT_FALSE(opener->Open(c.url)) << c.url;
        EXPECT_NE(UrlOpener::Check(c.url).find(c.reason), std::string::npos)
            << c.url << ": " << UrlOpener::Check(c.url);
        EXPECT_EQ(log.Count("Refused to open address"), 1) << c.url;
    }
    EXPECT_TRUE(launched.empty());
}

TEST_F(UrlOpenerTest, WebAddressesGoToTheOpenerAsOneArgument) {
    const char* accepted[] = {
        "https://example.com/privacy-policy",
        "HTTP://Example.COM",
        "https://example.com:8443/a/b?x=1&y=$(id);z#frag",  // shell characters are harmless without a shell
        "http://[2001:db8::1]:8080/",
        "https://sub.example.co.uk/%7Euser/",
    };
    for (const char* url : accepted) {
        EXPECT_EQ(UrlOpener::Check(url), "") << url;
        EXPECT_TRUE(opener->Open(url)) << url;
        ASSERT_FALSE(launched.empty());
        EXPECT_EQ(launched.back(), (std::vector<std::string>{"xdg-open", url}));
    }
}

TEST_F(UrlOpenerTest, SpawningRunsTheProgramWithoutAShell) {
    EXPECT_TRUE(UrlOpener::Spawn({"true"}));
    EXPECT_FALSE(UrlOpener::Spawn({"/nonexistent/opener", "https://example.com"}));
    EXPECT_FALSE(UrlOpener::Spawn({}));

    opener->SetLauncher(nullptr);
    opener->SetOpenerProgram("/nonexistent/opener");
    LogCapture log;
    EXPECT_FALSE(opener->Open("https://example.com"));
    EXPECT_TRUE(log.Contains("Could not start the browser"));
}

// Without a browser the desktop's opener lists every program it tried; the player sees one line instead.
TEST_F(UrlOpenerTest, WithoutABrowserOneLineSaysSoAndTheOpenersOwnOutputIsHidden) {
    opener->SetLauncher(nullptr);
    struct Case {
        const char* program;  // stands in for the opener; ls complains on stderr and fails, true succeeds
        int complaints;
    };
    for (const Case c : {Case{"ls", 1}, Case{"true", 0}}) {
        opener->SetOpenerProgram(c.program);
        LogCapture log;
        testing_support::StderrCapture stderrText;
        ASSERT_TRUE(opener->Open("https://example.invalid/privacy"));
        for (int i = 0; i < 500 && opener->Pending() > 0; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(opener->Pending(), 0u) << c.program;
        EXPECT_EQ(stderrText.Text(), "") << c.program;
        EXPECT_EQ(log.Count("No browser could open the address</color> [https://example.invalid/privacy]"),
                  c.complaints)
            << c.program << "\n"
            << log.Dump();
    }
}

}  // namespace
