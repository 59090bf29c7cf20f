
/*
 * Draws a push button as a single sprite whose image and scale follow the enabled and pressed
 * flags. The touch handlers update pressed_, call refreshImage to bring the sprite into line, and
 * only then notify the listener, so a handler sees the button as it now looks. Opacity and colour
 * bypass that path and are passed straight on to the sprite.
 */
#include "eng/widgets.h"

namespace eng {

Ref<Button> Button::create(std::string_view normal, std::string_view pressed, std::string_view disabled) {
    Ref<Button> b = make<Button>();
    b->normal_ = std::string(normal);
    b->pressedImg_ = std::string(pressed);
    b->disabled_ = std::string(disabled);
    b->image_ = Sprite::create(normal);  // a missing file logs and gives an empty image
    // Must come before refreshImage, which centres the sprite by the content size. The same size
    // is the touch area in hitTest, so a larger pressed image does not widen it.
    b->setContentSize(b->image_->getContentSize());
    b->refreshImage();
    return b;
}

Button::Button() {
    setAnchorPoint({0.5f, 0.5f});
    // An empty sprite keeps image_ usable from the start, since the setters and refreshImage
    // dereference it without a check.
    image_ = Sprite::createEmpty();
}

void Button::setPressedZoom(bool on) {
    zoomOnPress_ = on;
    refreshImage();
}

void Button::setEnabled(bool e) {
    Widget::setEnabled(e);
    refreshImage();
}

Sprite* Button::getImage() const { return image_.get(); }

std::string_view Button::imageFileName() const { return image_->getImageFile(); }

void Button::setOpacity(uint8_t o) {
    Widget::setOpacity(o);
    image_->setOpacity(o);
}

void Button::setColor(Color3B c) {
    Widget::setColor(c);
    image_->setColor(c);
}

void Button::refreshImage() {
    const std::string* file = &normal_;
    // Disabled wins over pressed, and a state without an image of its own falls back to the normal
    // one.
    if (!enabled_ && !disabled_.empty()) {
        file = &disabled_;
    } else if (pressed_ && !pressedImg_.empty()) {
        file = &pressedImg_;
    }
    // The name comparison avoids setting the same image again on each finger move.
    if (!file->empty() && image_->getImageFile() != *file) image_->setImage(*file);
    // The other images are drawn at the normal image's centre, whatever their own size.
    const Size s = getContentSize();
    image_->setPosition(s.width * 0.5f, s.height * 0.5f);
    image_->setScale(pressed_ && zoomOnPress_ ? kPressedZoom : 1.f);
}

void Button::draw(Renderer& r, const Affine& world) { image_->visit(r, world); }

bool Button::touchBegan(const Touch&) {
    pressed_ = true;
    refreshImage();
    notify(WidgetTouch::Began);
    return true;
}

void Button::touchMoved(const Touch& t) {
    // Shown pressed only while the finger is over it.
    pressed_ = hitTest(t.location);
    refreshImage();
    notify(WidgetTouch::Moved);
}

void Button::touchEnded(const Touch& t) {
    pressed_ = false;
    refreshImage();
    notify(hitTest(t.location) ? WidgetTouch::Ended : WidgetTouch::Cancelled);
}

void Button::touchCancelled(const Touch&) {
    pressed_ = false;
    refreshImage();
    notify(WidgetTouch::Cancelled);
}

void Button::cancelTouch() {
    if (!isHoldingTouch()) return;
    pressed_ = false;
    // The look is restored before the base method sends Cancelled.
    refreshImage();
    Widget::cancelTouch();
}

}  // namespace eng
