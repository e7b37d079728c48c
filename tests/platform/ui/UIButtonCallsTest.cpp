// Calls that the content wires to a button's click: read from a scene, made after the code listeners,
// faults logged without stopping the rest, and references remapped in copies.

#include <gtest/gtest.h>

#include "platform/core/Content.h"
#include "tests/platform/ui/UIFixture.h"

using namespace platform;

namespace {

/// Notes every described call it receives, with its argument; "ping" takes none and notes -1.
class CallLog final : public Component {
    PLATFORM_COMPONENT(CallLog)

    static void Describe(auto& f) { f.Method("note", &CallLog::Note).Method("ping", &CallLog::Ping); }

    std::vector<float> got;

private:
    void Note(float a) { got.push_back(a); }
    void Ping() { got.push_back(-1.0f); }
};

class UIButtonCallsTest : public testing_support::UIFixture {
protected:
    UIButtonCallsTest() {
        RegisterUITypes();
        TypeOf<CallLog>();
    }
};

TEST_F(UIButtonCallsTest, ContentCallsRunAfterTheCodeListenersAndSurviveFaults) {
    const char* scene = R"({ "objects": [
        { "name": "Receiver", "id": "receiver", "components": [ { "type": "CallLog" } ] },
        { "name": "Mute", "id": "mute" },
        { "name": "Menu", "components": [ { "type": "UICanvas" } ], "children": [
          { "name": "Go", "components": [
              { "type": "UIRect", "sizeDelta": [300, 80] }, { "type": "UIImage" },
              { "type": "UIButton", "onClick": [
                  { "target": { "ref": "receiver" }, "method": "note", "argument": 2 },
                  { "target": { "ref": "mute" }, "method": "note", "argument": 3 },
                  { "target": { "ref": "receiver" }, "method": "nosuch" },
                  { "method": "note", "argument": 4 },
                  { "target": { "ref": "receiver" }, "method": "ping" } ] } ] } ] } ] })";
    LogCapture log;
    ASSERT_TRUE(ContentLoader::LoadSceneText(W(), scene, "menu.json")) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
    auto* receiver = W().FindByName("Receiver")->GetComponent<CallLog>();
    auto* button = W().FindByName("Go")->GetComponent<UIButton>();
    ASSERT_EQ(button->onClickCalls.size(), 5u);

    // A code listener hears the click first: it sees no content call made yet.
    std::size_t seenByCode = 99;
    button->OnClick().AddListener([&] { seenByCode = receiver->got.size(); });
    Click(Centre(&button->Owner()));
    EXPECT_EQ(seenByCode, 0u);
    EXPECT_EQ(receiver->got, (std::vector<float>{2.0f, -1.0f}));
    EXPECT_EQ(log.Count("No such method"), 2) << log.Dump();  // "Mute" has no "note", "Receiver" no "nosuch"
    EXPECT_TRUE(log.Contains("[Go: onClick 2 nosuch on Receiver]")) << log.Dump();
    EXPECT_EQ(log.Count("Missing target"), 1) << log.Dump();

    // Rewiring the code listeners keeps the designer's calls.
    button->OnClick().RemoveAllListeners();
    seenByCode = 99;
    receiver->got.clear();
    button->Click();
    EXPECT_EQ(seenByCode, 99u);
    EXPECT_EQ(receiver->got, (std::vector<float>{2.0f, -1.0f}));

    // A target destroyed later is a missing target, and the click still reaches the others.
    W().Destroy(&receiver->Owner());
    log.Clear();
    button->Click();
    EXPECT_EQ(log.Count("Missing target"), 4) << log.Dump();
    EXPECT_EQ(log.Count("No such method"), 1) << log.Dump();
}

TEST_F(UIButtonCallsTest, ACopyCallsIntoItsOwnTreeAndKeepsOutsideTargets) {
    SceneObject* outside = W().CreateObject("Outside");
    auto* outsideLog = outside->AddComponent<CallLog>();
    SceneObject* panel = Element("Panel", nullptr, {600, 400});
    SceneObject* inside = W().CreateObject("Inside", &panel->GetTransform());
    inside->AddComponent<CallLog>();
    UIButton* button = Button("Go", {200, 80}, {0, 0}, &panel->GetTransform());
    button->onClickCalls = {{inside->GetHandle(), "note", 1.0f}, {outside->GetHandle(), "note", 2.0f}};

    SceneObject* copy = W().Instantiate(*panel);
    auto* copyButton = copy->GetTransform().Find("Go")->Owner().GetComponent<UIButton>();
    SceneObject* copyInside = &copy->GetTransform().Find("Inside")->Owner();
    ASSERT_EQ(copyButton->onClickCalls.size(), 2u);
    EXPECT_EQ(copyButton->onClickCalls[0].target.Get(), copyInside);
    EXPECT_EQ(copyButton->onClickCalls[1].target.Get(), outside);

    copyButton->Click();
    EXPECT_EQ(copyInside->GetComponent<CallLog>()->got, (std::vector<float>{1.0f}));
    EXPECT_TRUE(inside->GetComponent<CallLog>()->got.empty());
    EXPECT_EQ(outsideLog->got, (std::vector<float>{2.0f}));
}

}  // namespace
