// Texts, images, scroll views, layout groups, pictures and UI built from content files.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>

#include "platform/core/Content.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIScrollView.h"
#include "tests/platform/ui/UIFixture.h"

using namespace platform;

namespace {

class UIWidgetsTest : public testing_support::UIFixture {};

TEST_F(UIWidgetsTest, UnchangedTextCostsNothing) {
    auto* text = Element("Timer", nullptr, {200, 40})->AddComponent<UIText>();
    text->SetText("01:00");
    // The version counts changes of content and not calls: three equal writes leave it at v, and
    // one different string moves it to v + 1.
    std::uint32_t v = text->Version();
    for (int i = 0; i < 3; ++i) text->SetText("01:00");  // the HUD sets it every frame
    EXPECT_EQ(text->Version(), v);
    text->SetText("00:59");
    EXPECT_EQ(text->Version(), v + 1);
    EXPECT_EQ(text->Text(), "00:59");
}

TEST_F(UIWidgetsTest, FillAndAlphaAreClampedWhenDrawn) {
    UIImage* bar = Element("Health", nullptr, {200, 20})->GetComponent<UIImage>();
    bar->type = ImageType::Filled;
    struct Case {
        float written, shown;
    };
    for (Case c : {Case{0.25f, 0.25f}, Case{1.6f, 1.0f}, Case{-0.5f, 0.0f}}) {
        bar->SetFillAmount(c.written);
        EXPECT_FLOAT_EQ(bar->FillAmount(), c.shown) << c.written;
    }
    LogCapture log;
    bar->SetFillAmount(NAN);
    EXPECT_TRUE(log.Contains("Refused non-finite fill amount"));
    // The refused write keeps the last accepted amount. That is 0 because the loop ends with the
    // -0.5 case, so changing the order of the cases changes this expectation.
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);

    bar->color = Color{1, 1, 1, -0.3f};  // HUD formulas go below zero
    // color is a public field that takes values out of range, so the clamping happens when
    // DrawAlpha reads it: -0.3 gives 0 and 1.7 gives 1.
    EXPECT_FLOAT_EQ(bar->DrawAlpha(), 0.0f);
    bar->color.a = 1.7f;
    EXPECT_FLOAT_EQ(bar->DrawAlpha(), 1.0f);
}

class ScrollViewTest : public UIWidgetsTest {
protected:
    // The viewport covers (910, 490) to (1010, 590). Content 400 high in a view 100 high leaves
    // 300 units of travel, the number behind the positions in the tests below.
    ScrollViewTest() {
        SceneObject* view = Element("Scroll View", nullptr, {100, 100});
        scroll = view->AddComponent<UIScrollView>();
        view->AddComponent<UIMask>();
        // Content 100 x 400, anchored to the top of the viewport.
        content = Element("Content", &view->GetTransform(), {100, 400}, {0, 0}, {0, 1}, {0, 1}, {0, 1})
                      ->GetComponent<UIRect>();
        scroll->content = content->HandleOf<UIRect>();
        scroll->horizontal = false;
    }
    float ContentTop() { return content->WorldCorners()[1].y; }
    UIScrollView* scroll = nullptr;
    UIRect* content = nullptr;
};

TEST_F(ScrollViewTest, NormalisedPositionMovesContentWithinRange) {
    const float viewTop = 590, viewBottom = 490;
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);  // top aligned
    scroll->SetVerticalNormalizedPosition(0.0f);
    // Position 0 is the bottom end: the content's lower edge meets the lower edge of the view.
    // Position 1 is the top end.
    EXPECT_NEAR(content->WorldCorners()[0].y, viewBottom, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    // Half of the 300 units of travel lifts the content's top 150 above the top of the view.
    EXPECT_NEAR(ContentTop(), viewTop + 150, 1e-3f);
    // The menu code adds 0.1 per frame past the end: clamped.
    scroll->SetVerticalNormalizedPosition(1.1f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);
    EXPECT_NEAR(ContentTop(), viewTop, 1e-3f);
    scroll->SetVerticalNormalizedPosition(-3.0f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollViewTest, DraggingScrollsAndStopsAtTheEnds) {
    // Makes the content's own image a pointer target, so the press can land on the content itself.
    content->Owner().GetComponent<UIImage>()->raycastTarget = true;
    MouseTo({960, 540});
    MouseButton(true);
    Frames(1);
    // The pointer goes from y 540 to 640, one frame per step. The content rises with it, which
    // lowers the normalised position from 1 by 100 / 300.
    for (int i = 0; i < 10; ++i) {  // drag up 100 px in 10 steps
        MouseTo({960, 550.0f + 10.0f * i});
        Frames(1);
    }
    // The first 10 px step reaches the drag threshold, so the content follows the whole 100 px.
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f - 100.0f / 300.0f, 1e-4f);
    // These steps end at y 1040, 500 px above the press, while there are only 300 units of travel.
    // The position must stop at 0 with the content's lower edge at 490.
    for (int i = 0; i < 40; ++i) {  // much further than the content is long
        MouseTo({960, 650.0f + 10.0f * i});
        Frames(1);
    }
    MouseButton(false);
    Frames(1);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
    EXPECT_NEAR(content->WorldCorners()[0].y, 490, 1e-3f);
}

TEST_F(UIWidgetsTest, LayoutGroupsPlaceActiveChildren) {
    SceneObject* column = Element("Column", nullptr, {300, 400});
    auto* vertical = column->AddComponent<UIVerticalLayout>();
    vertical->padding = {10, 10, 20, 0};
    vertical->spacing = 5;
    // The group now sets the width: 300 less 10 on the left and 10 on the right is 280, whatever
    // width the row asked for. The height stays the row's own 40.
    vertical->controlChildWidth = true;
    std::vector<UIRect*> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(Element("Row", &column->GetTransform(), {50, 40})->GetComponent<UIRect>());
    rows[2]->Owner().SetActive(false);  // hidden rows take no space
    UICanvas::ForceUpdateCanvases(W());
    // Column top is at 540 + 200 = 740; rows start 20 below it, 45 apart, 280 wide.
    const float tops[] = {720, 675, 0, 630};
    for (int i : {0, 1, 3}) {
        auto c = rows[static_cast<std::size_t>(i)]->WorldCorners();
        EXPECT_NEAR(c[1].y, tops[i], 1e-3f) << i;
        EXPECT_NEAR(c[1].x, 810 + 10, 1e-3f) << i;
        EXPECT_NEAR(c[2].x - c[1].x, 280, 1e-3f) << i;
    }

    SceneObject* grid = Element("Grid", nullptr, {330, 400});
    auto* cells = grid->AddComponent<UIGridLayout>();
    // The cell size replaces the items' own 1 x 1 size. The grid is 330 wide and centred, so its
    // left edge is at 960 - 165 = 795.
    cells->cellSize = {100, 50};
    cells->cellSpacing = {10, 10};
    std::vector<UIRect*> items;
    for (int i = 0; i < 5; ++i) items.push_back(Element("Item", &grid->GetTransform(), {1, 1})->GetComponent<UIRect>());
    UICanvas::ForceUpdateCanvases(W());
    // The added 10 makes up for the last column, which needs no gap after it: 340 / 110 rounds
    // down to 3. Three cells and two gaps take 320 of the 330 units.
    EXPECT_EQ(cells->Columns(5), 3);  // (330 + 10) / 110
    auto fifth = items[4]->WorldCorners();
    // Second row, second column: left 795 + 110, top 740 - 60.
    EXPECT_NEAR(fifth[1].x, 795 + 110, 1e-3f);
    EXPECT_NEAR(fifth[1].y, 740 - 60, 1e-3f);
    EXPECT_NEAR(fifth[2].x - fifth[1].x, 100, 1e-3f);
}

// Encodes tightly packed RGBA rows, top row first, in two passes: the first has no buffer and only
// asks for the size, the second writes. The checks are EXPECTs because gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::string EncodePng(int w, int h, const std::vector<std::uint8_t>& topDownRgba) {
    png_image image;
    // libpng's simplified API expects a cleared structure with the version set before the other
    // fields are used.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, topDownRgba.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, topDownRgba.data(), 0, nullptr));
    // The second call stores the number of bytes really written, so any spare room is cut off.
    out.resize(size);
    return out;
}

TEST(PictureTest, PngLoadsBottomRowFirstAndDamagedFilesAreRefused) {
    // Top row red, bottom row blue (as the file stores it: top first).
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
    std::string png = EncodePng(2, 2, rgba);
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("ui_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sprites");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything is loaded.
    std::ofstream(dir / "sprites/blip.png", std::ios::binary) << png;
    std::ofstream(dir / "sprites/broken.png", std::ios::binary) << png.substr(0, png.size() / 2);

    Assets assets(dir);
    auto sprite = assets.Load<Sprite>("sprites/blip");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Size(), (Vec2{2, 2}));
    const Texture& t = *sprite->GetTexture();
    EXPECT_EQ(t.Pixel(0, 0), (Color32{0, 0, 255, 255}));  // lower-left is blue
    EXPECT_EQ(t.Pixel(1, 0).a, 128);
    EXPECT_EQ(t.Pixel(0, 1), (Color32{255, 0, 0, 255}));
    // A pixel outside the 2 x 2 picture reads as transparent black.
    EXPECT_EQ(t.Pixel(5, 5), (Color32{0, 0, 0, 0}));

    LogCapture log;
    EXPECT_EQ(assets.Load<Texture>("sprites/broken"), nullptr);
    EXPECT_TRUE(log.Contains("Unreadable picture")) << log.Dump();
    EXPECT_TRUE(log.Contains("sprites/broken"));
    EXPECT_EQ(assets.Load<Texture>("../outside"), nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(UIWidgetsTest, UILayoutBuiltFromAContentTemplate) {
    // Registers the UI component types before loading, since the text below refers to them by
    // name.
    RegisterUITypes();
    const char* text = R"({ "object": {
        "name": "UI Manager",
        "components": [ { "type": "UICanvas", "scaleMode": "ScaleWithScreenSize",
                          "referenceResolution": [1920, 1080], "sortOrder": 2 } ],
        "children": [
          { "name": "Resume", "id": "resume",
            "components": [ { "type": "UIImage", "color": [0.2, 0.2, 0.2, 1] },
                            { "type": "UIRect", "sizeDelta": [300, 80], "anchoredPosition": [0, 100] },
                            { "type": "UIButton", "transition": "ColorTint",
                              "colors": { "normalColor": [1, 1, 1, 1], "highlightedColor": [1, 0.5, 0.5, 1] } } ],
            "children": [ { "name": "Label", "components": [
                { "type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                { "type": "UIText", "text": "Resume", "fontSize": 32, "alignment": "MiddleCenter",
                  "raycastTarget": false } ] } ] } ] } })";
    SceneObject* t = ContentLoader::LoadTemplateText(W(), text, "UI Manager.json", "UI Manager");
    ASSERT_NE(t, nullptr);
    // The loaded object serves as the template; the checks below run on the instance made from it.
    SceneObject* ui = W().Instantiate(*t);
    SceneObject* resume = ui->GetTransform().Find("Resume") ? &ui->GetTransform().Find("Resume")->Owner() : nullptr;
    ASSERT_NE(resume, nullptr);
    // The image brought a rectangle with it; the file's rectangle fills that one rather than adding another.
    EXPECT_EQ(resume->GetComponents<UIRect>().size(), 1u);
    EXPECT_EQ(resume->GetComponent<UIRect>()->SizeDelta(), (Vec2{300, 80}));
    auto* button = resume->GetComponent<UIButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->colors.highlightedColor, (Color{1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(resume->GetTransform().Find("Label")->Owner().GetComponent<UIText>()->Text(), "Resume");

    // Hittable in the frame it was made, before any UI pass has run.
    EXPECT_TRUE(eventSystem_->IsPointOverUI({960, 640}));
    EXPECT_FALSE(eventSystem_->IsPointOverUI({960, 700}));
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    Click({960, 640});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
