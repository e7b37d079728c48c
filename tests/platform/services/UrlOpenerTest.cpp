// Opening addresses: what is refused, and that an accepted one reaches the opener as one argument.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/services/UrlOpener.h"
#include "tests/support/WorldFixture.h"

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
        EXPECT_NE(UrlOpener::Check(c.url).find(c.reason), std::string::npos) << c.url << ": " << UrlOpener::Check(c.url);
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

}  // namespace
