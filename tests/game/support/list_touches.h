// Touching items of scrolling lists the way a child does: drag the list by hand until the item is
// in view, then tap it.
#pragma once

#include "eng/geometry.h"
#include "eng/headless.h"
#include "eng/node.h"
#include "eng/widgets.h"

namespace list_touches {

// The middle of a node's content, on the screen.
eng::Vec2 screenCentre(const eng::Node* n);
// The list's view on the screen.
eng::Rect screenView(const eng::ScrollList* list);
// True when the whole of the item lies inside the list's view.
bool inView(const eng::ScrollList* list, const eng::Node* item);
// Drags the list in slow strokes (each ending in a pause, so it never glides) until the item is
// in view. False if it never gets there.
bool scrollIntoView(eng::HeadlessDriver& driver, eng::ScrollList* list, const eng::Node* item);
// scrollIntoView, then a tap on the item's middle.
bool tapItem(eng::HeadlessDriver& driver, eng::ScrollList* list, const eng::Node* item);

}  // namespace list_touches
