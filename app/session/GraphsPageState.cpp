/*
 * Drives the pie rotation with a QTimer whose ticks advance the angle; its active state is the
 * "Animate" state.
 */
#include "app/session/GraphsPageState.h"

namespace holdfolio {

GraphsPageState::GraphsPageState(QObject* parent) : QObject(parent) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &GraphsPageState::tick);
}

void GraphsPageState::selectKind(int kind) {
    kind_ = kind;
    if (!animateAllowed())
        setAnimate(false);
}

void GraphsPageState::setAnimate(bool on) {
    // A request to turn on is masked when it is not allowed, and nothing is emitted when the state
    // does not change.
    on = on && animateAllowed();
    if (on == animating())
        return;
    if (on)
        timer_.start();
    else
        timer_.stop();
    emit animateChanged(on);
}

void GraphsPageState::leave() {
    setAnimate(false);
}

void GraphsPageState::tick() {
    // The modulo keeps the angle between 0 and 355: 355 + 5 wraps to 0.
    angle_ = (angle_ + kStepDegrees) % 360;
    emit angleChanged(angle_);
}

} // namespace holdfolio
