// UI elements: rectangles, canvases and the graphics drawn in them.
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace rs {

UiSystem* uiSystem(Engine& engine) {
    return engine.module<UiSystem>();
}

float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    if (w <= 0 || h <= 0) return 1;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

void Canvas::onEnable() {
    if (UiSystem* ui = uiSystem(engine())) ui->add(this);
}
void Canvas::onDisable() {
    if (UiSystem* ui = uiSystem(engine())) ui->remove(this);
}

void FieldCodec<ImageType>::read(const Json& j, ImageType& v, ReadContext&) {
    if (j == "Simple" || j == 0)
        v = ImageType::Simple;
    else if (j == "Filled" || j == 1)
        v = ImageType::Filled;
    else
        throw DataError("expected an image type (Simple, Filled), got " + j.dump());
}

void FieldCodec<FillMethod>::read(const Json& j, FillMethod& v, ReadContext&) {
    if (j == "Horizontal" || j == 0)
        v = FillMethod::Horizontal;
    else if (j == "Vertical" || j == 1)
        v = FillMethod::Vertical;
    else if (j == "Radial360" || j == 2)
        v = FillMethod::Radial360;
    else
        throw DataError("expected a fill method (Horizontal, Vertical, Radial360), got " + j.dump());
}
Json FieldCodec<FillMethod>::write(FillMethod v, WriteContext&) {
    return v == FillMethod::Horizontal ? "Horizontal" : v == FillMethod::Vertical ? "Vertical" : "Radial360";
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
    t.field("imageType", &Image::type);
    t.field("fillAmount", &Image::fillAmount);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillOrigin", &Image::fillOrigin);
    t.field("fillClockwise", &Image::fillClockwise);
}

}  // namespace rs
