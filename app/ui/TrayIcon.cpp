/*
 * Builds the tray icon with a pop-up menu whose items only re-emit as signals, and a one-second
 * timer that swaps between two pictures while the animation runs. The hidden checkable "Animate"
 * item is the only store of the on/off state; setAnimated writes it and isAnimated reads it. Of
 * the system's activation reasons, only a double click is passed on.
 */
#include "app/ui/TrayIcon.h"

#include "app/ui/Icons.h"

#include <QMenu>
#include <QTimer>

namespace holdfolio {

// QMenu takes only a widget parent, so the window owns the menu, while the timer is a child of the
// icon itself.
TrayIcon::TrayIcon(QWidget* window)
    : QSystemTrayIcon(icons::trayFrame(0), window), popTrayMenu_(new QMenu(window)),
      animationTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("trayIcon"));
    setToolTip(QStringLiteral("Restore Holdfolio Program"));
    popTrayMenu_->setObjectName(QStringLiteral("PopTrayMenu"));
    about_ = popTrayMenu_->addAction(QStringLiteral("&About"), this, &TrayIcon::aboutRequested);
    about_->setObjectName(QStringLiteral("MenuItem8"));
    restore_ = popTrayMenu_->addAction(QStringLiteral("&Restore Holdfolio Program"), this,
                                       &TrayIcon::restoreRequested);
    restore_->setObjectName(QStringLiteral("Restore1"));
    popTrayMenu_->addSeparator()->setObjectName(QStringLiteral("MenuItem9"));
    shutdown_ = popTrayMenu_->addAction(QStringLiteral("&Shutdown Holdfolio"), this,
                                        &TrayIcon::shutdownRequested);
    shutdown_->setObjectName(QStringLiteral("Close1"));
    animate_ = popTrayMenu_->addAction(QStringLiteral("Animate"));
    animate_->setObjectName(QStringLiteral("AnimateIcon1"));
    animate_->setCheckable(true);
    // Never shown to the user; it only carries the check mark that isAnimated reads.
    animate_->setVisible(false);
    setContextMenu(popTrayMenu_);

    animationTimer_->setObjectName(QStringLiteral("Timer3"));
    animationTimer_->setInterval(1000);
    connect(animationTimer_, &QTimer::timeout, this, &TrayIcon::nextFrame);
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == DoubleClick)
            emit doubleClicked();
    });
}

// Gone from the notification area with the window, even when the program ends without
// closing it.
TrayIcon::~TrayIcon() {
    hide();
}

void TrayIcon::setAnimated(bool on) {
    animate_->setChecked(on);
    if (on) {
        // Each start begins from picture 0, so the first tick, one second later, shows picture 1.
        frame_ = 0;
        animationTimer_->start();
    } else {
        animationTimer_->stop();
        // Stopping always puts back picture 0, whichever picture the last tick left.
        setIcon(icons::trayFrame(0));
    }
}

bool TrayIcon::isAnimated() const {
    return animate_->isChecked();
}

void TrayIcon::nextFrame() {
    // Alternates 0 → 1 → 0 on each tick.
    frame_ = frame_ == 1 ? 0 : 1;
    setIcon(icons::trayFrame(frame_));
}

} // namespace holdfolio
