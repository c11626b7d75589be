#pragma once

class QWidget;

namespace vek {

// Keeps a window of fixed size out of the maximised and full-screen states: whatever maximises it
// (a work area in maximised mode), it goes back to its own size at once.
void keepNormalState(QWidget* window);

} // namespace vek
