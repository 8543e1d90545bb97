// The update wizard ("Holdfolio Live Update Center"): a welcome checklist, then a download panel
// whose progress lines follow the UpdateJob's steps. The window only shows; the job decides.
//
// A hidden step counter holds "1" at start. The window's first activation, any later activation
// and "Next  >" perform the step it names when no step is running: "1" ticks the checklist and
// becomes "2"; "2" downloads, checks, unpacks and installs and becomes "4"; "4" does nothing.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace holdfolio {

class UpdateJob;

class UpdateWindow : public QMainWindow {
    Q_OBJECT
public:
    // The job stays the caller's.
    explicit UpdateWindow(UpdateJob& job, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    // The pause after each ticked checklist item and before the download begins.
    void setPauses(std::chrono::milliseconds tick, std::chrono::milliseconds beforeDownload);
    // Failures are shown in an error box; tests take the texts here instead.
    void setErrorDisplay(std::function<void(const QString&)> display);

    QString stepCounter() const;
    bool isBusy() const { return busy_; }
    // Performs the step the counter names, unless one is running.
    void nextStep();
    void showAbout();

signals:
    // A step has run to its end (also when it failed).
    void stepFinished();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Line {
        QLabel* pending;
        QLabel* done;
        QLabel* text;
    };

    Line addLine(QWidget* panel, const QString& name, const QString& text);
    void markPending(const Line& line);
    void markDone(const Line& line, bool bold = false);
    void tickChecklist(int item);
    void download();
    void showError(const QString& text);

    UpdateJob& job_;
    QLabel* lblStep_;
    QWidget* pnlWelcome_;
    QWidget* pnlDownload_;
    QList<Line> checklist_;
    QLabel* lblReady_;
    Line lineConnect_{};
    Line lineRetrieve_{};
    Line lineDisconnect_{};
    Line lineDecompress_{};
    Line lineInstall_{};
    QPushButton* btnNext_;
    QPushButton* btnCancel_;
    QLabel* lblBytes_;
    QProgressBar* progressBar_;
    QLineEdit* txtDestination_;
    std::chrono::milliseconds tick_{2000};
    std::chrono::milliseconds beforeDownload_{1000};
    std::function<void(const QString&)> errorDisplay_;
    bool busy_ = false;
    bool closing_ = false;
};

} // namespace holdfolio
