/*
 * Shows the update wizard. A hidden label holds the wizard's state as the text "1", "2" or "4":
 * nextStep, reached from Next and from each activation of the window, moves from "1" to a timed
 * checklist on the welcome panel, and from "2" to the download panel, where download runs the
 * job's three steps and ticks off one line per stage. busy_ blocks a second step while one is
 * running, and closing_, set when the window closes, cancels the transfer and silences the error
 * that cancelling raises. stepFinished is emitted whenever a step ends.
 */
#include "updater/UpdateWindow.h"

#include "common/http/HttpClient.h"
#include "updater/UpdateError.h"
#include "updater/UpdateJob.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace holdfolio {

namespace {

const QString kPendingMark = QStringLiteral("\u25B8");
const QString kDoneMark = QStringLiteral("\u2714");

// Plain-text labels show server names and error texts literally, never as rich text.
QLabel* label(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

UpdateWindow::UpdateWindow(UpdateJob& job, QWidget* parent)
    : QMainWindow(parent), job_(job), lblStep_(new QLabel(QStringLiteral("1"), this)),
      pnlWelcome_(new QWidget(this)), pnlDownload_(new QWidget(this)), lblReady_(nullptr),
      btnNext_(new QPushButton(QStringLiteral("Next  >"), this)),
      btnCancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      lblBytes_(new QLabel(QStringLiteral("Bytes"), this)), progressBar_(new QProgressBar(this)),
      txtDestination_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("TFTPForm"));
    setWindowTitle(QStringLiteral("Holdfolio Live Update Center"));
    lblStep_->setObjectName(QStringLiteral("lblStep"));
    // Never shown: the label only stores the wizard's state.
    lblStep_->hide();
    txtDestination_->setObjectName(QStringLiteral("txtDestination"));
    // Never shown; download writes the data folder into it.
    txtDestination_->hide();
    btnNext_->setObjectName(QStringLiteral("btnNext"));
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    lblBytes_->setObjectName(QStringLiteral("lblBytes"));
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* about = help->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("About1"));
    connect(about, &QAction::triggered, this, &UpdateWindow::showAbout);

    auto* title = label(this, QStringLiteral("Holdfolio Live Update"));
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);

    pnlWelcome_->setObjectName(QStringLiteral("pnlWelcome"));
    auto* welcome = new QVBoxLayout(pnlWelcome_);
    welcome->setContentsMargins(0, 0, 0, 0);
    welcome->addWidget(label(pnlWelcome_, QStringLiteral("Welcome to Holdfolio's live update "
                                                         "server.")));
    welcome->addWidget(
        label(pnlWelcome_, QStringLiteral("You will need the following items below:")));
    const QStringList items = {
        QStringLiteral("Make sure you are online to the Internet"),
        QStringLiteral("Holdfolio Program must be shutdown"),
        QStringLiteral("Download time will be between 1 to 20 mintues depending on your "
                       "connection speed.")};
    auto* checklist = new QWidget(pnlWelcome_);
    auto* checklistLayout = new QVBoxLayout(checklist);
    checklistLayout->setContentsMargins(12, 4, 0, 4);
    for (int i = 0; i < items.size(); ++i) {
        const Line line = addLine(checklist, QStringLiteral("item%1").arg(i + 1), items[i]);
        // The checklist texts stay hidden until the checklist step marks them.
        line.text->hide();
        line.text->setWordWrap(true);
        checklist_.append(line);
    }
    welcome->addWidget(checklist);
    lblReady_ = label(pnlWelcome_, QStringLiteral("When Ready click NEXT..."));
    lblReady_->setObjectName(QStringLiteral("lblReady"));
    lblReady_->hide();
    welcome->addWidget(lblReady_);
    welcome->addStretch();

    pnlDownload_->setObjectName(QStringLiteral("pnlDownload"));
    auto* downloadLayout = new QVBoxLayout(pnlDownload_);
    downloadLayout->setContentsMargins(0, 0, 0, 0);
    for (const char* text :
         {"Live Update will download the latest updates from",
          "Holdfolio's update server and then update the", "programs on your computer."}) {
        downloadLayout->addWidget(label(pnlDownload_, QLatin1StringView(text)));
    }
    auto* lines = new QWidget(pnlDownload_);
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(12, 4, 0, 4);
    lineConnect_ = addLine(lines, QStringLiteral("lineConnect"),
                           QStringLiteral("Connecting to ") + job_.serverName());
    lineRetrieve_ = addLine(lines, QStringLiteral("lineRetrieve"),
                            QStringLiteral("Retrieving update(s) from Server"));
    lineDisconnect_ = addLine(lines, QStringLiteral("lineDisconnect"),
                              QStringLiteral("Disconnecting from Server"));
    lineDecompress_ = addLine(lines, QStringLiteral("lineDecompress"),
                              QStringLiteral("Decompressing update program(s)"));
    lineInstall_ = addLine(lines, QStringLiteral("lineInstall"),
                           QStringLiteral("Installing program update(s)"));
    downloadLayout->addWidget(lines);
    downloadLayout->addStretch();
    pnlDownload_->hide();

    btnNext_->setEnabled(false);
    // Wide enough for a ten-digit count, so the label does not resize as bytes arrive.
    lblBytes_->setMinimumWidth(
        lblBytes_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000 bytes")));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(title);
    layout->addWidget(pnlWelcome_, 1);
    layout->addWidget(pnlDownload_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblBytes_);
    buttons->addStretch();
    buttons->addWidget(btnNext_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons);
    layout->addWidget(progressBar_);
    setCentralWidget(central);

    connect(btnNext_, &QPushButton::clicked, this, &UpdateWindow::nextStep);
    // Cancel only closes the window; closeEvent is what stops a running transfer.
    connect(btnCancel_, &QPushButton::clicked, this, &QWidget::close);
    connect(&job_, &UpdateJob::progress, this, [this](qint64 received, int percent) {
        lblBytes_->setText(QString::number(received) + QStringLiteral(" bytes"));
        progressBar_->setValue(percent);
    });

    // Room for the longest checklist line; the size then stays.
    central->setMinimumWidth(440);
    // The window is fixed at its natural size, but never smaller than 460 by 340.
    setFixedSize(sizeHint().expandedTo(QSize(460, 340)));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window on the primary screen's usable area.
        move(screen->availableGeometry().center() - rect().center());
    }
}

UpdateWindow::~UpdateWindow() = default;

// tick is the pause between checklist items; beforeDownload is the pause between leaving the
// welcome panel and starting the download.
void UpdateWindow::setPauses(std::chrono::milliseconds tick,
                             std::chrono::milliseconds beforeDownload) {
    tick_ = tick;
    beforeDownload_ = beforeDownload;
}

// When set, the display receives each error in place of the message box.
void UpdateWindow::setErrorDisplay(std::function<void(const QString&)> display) {
    errorDisplay_ = std::move(display);
}

QString UpdateWindow::stepCounter() const {
    return lblStep_->text();
}

// Builds a row with a fixed-width column holding both marks (both hidden) and the text, and
// appends it to the panel's existing layout. The returned pointers belong to the row's widgets.
UpdateWindow::Line UpdateWindow::addLine(QWidget* panel, const QString& name, const QString& text) {
    auto* row = new QWidget(panel);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    Line line{label(row, kPendingMark), label(row, kDoneMark), label(row, text)};
    line.pending->setObjectName(name + QStringLiteral("Pending"));
    line.done->setObjectName(name + QStringLiteral("Done"));
    line.text->setObjectName(name + QStringLiteral("Text"));
    QPalette done = line.done->palette();
    done.setColor(QPalette::WindowText, QColor(0, 128, 0));
    line.done->setPalette(done);
    // Each mark is one line height plus 4 pixels wide, so it stays square with the text's font.
    const int markWidth = line.text->fontMetrics().height() + 4;
    line.pending->setFixedWidth(markWidth);
    line.done->setFixedWidth(markWidth);
    line.pending->hide();
    line.done->hide();
    // The mark column keeps its place while neither mark shows.
    auto* marks = new QWidget(row);
    marks->setFixedWidth(markWidth);
    auto* markLayout = new QHBoxLayout(marks);
    markLayout->setContentsMargins(0, 0, 0, 0);
    line.pending->setParent(marks);
    line.done->setParent(marks);
    markLayout->addWidget(line.pending);
    markLayout->addWidget(line.done);
    layout->addWidget(marks);
    layout->addWidget(line.text, 1);
    panel->layout()->addWidget(row);
    return line;
}

// repaint paints at once instead of waiting for the event loop, so each mark shows before the next
// blocking call.
void UpdateWindow::markPending(const Line& line) {
    line.done->hide();
    line.pending->show();
    line.text->show();
    repaint();
}

void UpdateWindow::markDone(const Line& line, bool bold) {
    line.pending->hide();
    line.done->show();
    line.text->show();
    if (bold) {
        QFont f = line.text->font();
        f.setBold(true);
        line.text->setFont(f);
    }
    repaint();
}

void UpdateWindow::nextStep() {
    // Ignores clicks and activations while a step runs or after the window has started closing.
    if (busy_ || closing_) {
        return;
    }
    const QString step = lblStep_->text();
    if (step == u"1") {
        lblStep_->setText(QStringLiteral("2"));
        busy_ = true;
        for (const Line& line : checklist_) {
            markPending(line);
        }
        // The first tick runs after the current event has been handled.
        QTimer::singleShot(0, this, [this] { tickChecklist(0); });
    } else if (step == u"2") {
        // The state jumps from "2" to "4"; nextStep has no branch for "4", so later calls do
        // nothing.
        lblStep_->setText(QStringLiteral("4"));
        busy_ = true;
        btnNext_->setEnabled(false);
        pnlWelcome_->hide();
        pnlDownload_->show();
        repaint();
        // The download starts only after the beforeDownload_ pause.
        QTimer::singleShot(beforeDownload_, this, &UpdateWindow::download);
    }
}

// Marks one item done, in bold, and schedules the next after tick_. With three items, calls 0, 1
// and 2 mark them and call 3 ends the step.
void UpdateWindow::tickChecklist(int item) {
    if (item >= checklist_.size()) {
        lblReady_->show();
        btnNext_->setEnabled(true);
        btnNext_->setFocus();
        busy_ = false;
        emit stepFinished();
        return;
    }
    markDone(checklist_[item], true);
    QTimer::singleShot(tick_, this, [this, item] { tickChecklist(item + 1); });
}

void UpdateWindow::download() {
    // The window may have closed during the pause before the download.
    if (closing_) {
        return;
    }
    // Connecting has no separate step, so its line goes straight from pending to done.
    markPending(lineConnect_);
    markDone(lineConnect_);
    markPending(lineRetrieve_);
    txtDestination_->setText(job_.source().dataFolder);
    try {
        job_.download();
        markDone(lineRetrieve_);
        markPending(lineDisconnect_);
        markDone(lineDisconnect_);
        statusBar()->showMessage(QStringLiteral("Unzipping information into Holdfolio Directory."));
        markPending(lineDecompress_);
        const QStringList files = job_.unpack();
        markDone(lineDecompress_);
        markPending(lineInstall_);
        job_.install(files);
        markDone(lineInstall_);
        // On success, Next goes away and Cancel becomes Close.
        btnNext_->setEnabled(true);
        statusBar()->showMessage(QStringLiteral("Congradulations, your update is completed!"));
        btnNext_->hide();
        btnCancel_->setText(QStringLiteral("Close"));
        btnCancel_->setFocus();
    } catch (const HttpError& e) {
        // After a close, the HttpError is the cancellation itself, so no error is shown.
        if (!closing_) {
            showError(e.text());
        }
    } catch (const UpdateError& e) {
        showError(e.text());
    }
    // Reached on success and on each handled error; the state stays "4", so no step runs again.
    busy_ = false;
    emit stepFinished();
}

void UpdateWindow::showError(const QString& text) {
    statusBar()->showMessage(text);
    if (errorDisplay_) {
        errorDisplay_(text);
    } else {
        QMessageBox::critical(this, QStringLiteral("Error"), text);
    }
}

void UpdateWindow::showAbout() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("About"),
                    QStringLiteral("Holdfolio Update Center\nVersion 2.1"), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.exec();
}

void UpdateWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Each activation moves the wizard on from its current step, as Next does, so the first
    // activation starts the checklist.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // After the activation has been handled, so a step's repaints do not run inside it.
        QTimer::singleShot(0, this, &UpdateWindow::nextStep);
    }
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    // Set before cancelling, so download's handler sees it and shows no error for the cancelled
    // transfer.
    closing_ = true;
    job_.cancel();
    QMainWindow::closeEvent(event);
}

} // namespace holdfolio
