// Keeping a window on the screen: a dialog that grows, or opens near the edge of a small or
// scaled screen, is moved (and if need be shrunk) into the screen's available area.
#pragma once

class QWidget;

namespace holdfolio {

// Moves the top-level window into the available area of the screen it is on, shrinking it down
// to that area (not below its minimum size) when it is larger.
void fitIntoScreen(QWidget& window);

} // namespace holdfolio
