// The tray icon: its tip, its pop-up menu ("&About", "&Restore Holdfolio Program",
// "&Shutdown Holdfolio" and the hidden "Animate" switch) and its two-picture animation. It
// only reports what the user chose; the main window acts on it.
#pragma once

#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QTimer;

namespace holdfolio {

class TrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    // window owns the icon and its menu.
    explicit TrayIcon(QWidget* window);
    ~TrayIcon() override;

    QMenu* menu() const { return popTrayMenu_; }
    // The animation, whose state is the check mark of the hidden "Animate" item.
    void setAnimated(bool on);
    bool isAnimated() const;

signals:
    void aboutRequested();
    void restoreRequested();
    void shutdownRequested();
    void doubleClicked();

private:
    void nextFrame();

    QMenu* popTrayMenu_;
    QAction* about_;
    QAction* restore_;
    QAction* shutdown_;
    QAction* animate_;
    QTimer* animationTimer_;
    int frame_ = 0;
};

} // namespace holdfolio
