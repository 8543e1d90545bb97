// What the Graphs page keeps: the chosen chart kind and the pie's rotation ("Animate"), which
// turns the pie 5 degrees every 100 ms. Only the pie of kind 0 rotates: choosing another kind
// stops the rotation and clears "Animate", and so does leaving the page.
#pragma once

#include <QObject>
#include <QTimer>

namespace holdfolio {

class GraphsPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepDegrees = 5;
    static constexpr int kIntervalMs = 100;

    explicit GraphsPageState(QObject* parent = nullptr);

    int kind() const { return kind_; }
    // A click in the list of kinds (also the show step's kind 0).
    void selectKind(int kind);

    // "Animate" can be checked only while the pie is chosen.
    bool animateAllowed() const { return kind_ == 0; }
    bool animating() const { return timer_.isActive(); }
    // "Animate" toggled; ignored while not allowed.
    void setAnimate(bool on);
    // The user leaves the page.
    void leave();

    // Degrees the pie is turned by, 0 to 355.
    int angle() const { return angle_; }
    // One beat of the rotation timer.
    void tick();

signals:
    void animateChanged(bool on);
    void angleChanged(int angle);

private:
    QTimer timer_;
    int kind_ = 0;
    int angle_ = 0;
};

} // namespace holdfolio
