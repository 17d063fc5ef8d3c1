// UI elements: rectangles, canvases and the graphics drawn in them.
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace rs {

UiSystem* uiSystem(Engine& engine) {
    return engine.module<UiSystem>();
}

// Blends the width and height ratios by their logarithms, so a doubled width and a halved height
// cancel out at a match of 0.5. With a 1280x720 reference on a 2560x720 screen, lw is 1 and lh is
// 0, so 0.5 gives 2^0.5, about 1.41.
float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    // An empty screen would put log2 at minus infinity, and layout() divides the screen size by
    // this factor.
    if (w <= 0 || h <= 0) return 1;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

void Canvas::onEnable() {
    // Only registered canvases are laid out and drawn, so enabling and disabling the component is
    // what shows and hides the tree below it.
    if (UiSystem* ui = uiSystem(engine())) ui->add(this);
}
void Canvas::onDisable() {
    if (UiSystem* ui = uiSystem(engine())) ui->remove(this);
}

namespace {
// A name from `names`, or its index.
int choiceOf(const DataReader& j, std::initializer_list<const char*> names) {
    int i = 0;
    for (const char* n : names) {
        // A number has to equal the index exactly: 1 picks the second name, while 1.5 matches
        // nothing and ends in -1.
        if ((j.isString() && j.asString() == n) || (j.isNumber() && j.asDouble() == i)) return i;
        ++i;
    }
    return -1;
}
}  // namespace

void FieldCodec<ImageType>::read(const DataReader& j, ImageType& v, ReadContext&) {
    // The index is cast straight to the enum, so the names must stand in the order of its values.
    int i = choiceOf(j, {"Simple", "Filled"});
    if (i < 0) j.fail("expected an image type (Simple, Filled), got " + j.text());
    v = static_cast<ImageType>(i);
}

void FieldCodec<FillMethod>::read(const DataReader& j, FillMethod& v, ReadContext&) {
    int i = choiceOf(j, {"Horizontal", "Vertical", "Radial360"});
    if (i < 0) j.fail("expected a fill method (Horizontal, Vertical, Radial360), got " + j.text());
    v = static_cast<FillMethod>(i);
}
void FieldCodec<FillMethod>::write(FillMethod v, DataWriter& out, WriteContext&) {
    // These spellings must match the ones read() accepts, or written data would not load again.
    out.value(v == FillMethod::Horizontal ? "Horizontal"
              : v == FillMethod::Vertical ? "Vertical"
                                          : "Radial360");
}

RS_COMPONENT(RectTransform, "RectTransform") {
    t.field("anchorMin", &RectTransform::anchorMin);
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("pivot", &RectTransform::pivot);
    t.field("sizeDelta", &RectTransform::sizeDelta);
    t.field("anchoredPosition", &RectTransform::anchoredPosition);
}

RS_COMPONENT(Canvas, "Canvas") {
    t.field("sortingOrder", &Canvas::sortingOrder);
    t.field("referenceResolution", &Canvas::referenceResolution);
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

RS_COMPONENT(Graphic, "Graphic") {
    t.field("color", &Graphic::color);
    t.field("raycastTarget", &Graphic::raycastTarget);
}

RS_COMPONENT(Text, "Text") {
    t.base<Graphic>();
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("alignment", &Text::alignment);
    t.field("lineSpacing", &Text::lineSpacing);
}

RS_COMPONENT(Image, "Image") {
    t.base<Graphic>();
    t.field("sprite", &Image::sprite);
    // The key is "imageType" because "type" already names the component itself in scene data.
    t.field("imageType", &Image::type);
    t.field("fillAmount", &Image::fillAmount);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillOrigin", &Image::fillOrigin);
    t.field("fillClockwise", &Image::fillClockwise);
}

}  // namespace rs
