/*
 * Shows the result of a background version check. The constructor builds the status label, the
 * tree, the show-at-start switch, the buttons and the status bar, and connects VersionCheck's
 * signals. checkAtStart and checkNow both reset the window through beginCheck, and showResult
 * fills it in when the check finishes. When an update exists, two single-shot timers start each
 * other so the flat pnlUpdate_ button alternates yellow and white until the window closes or hands
 * over. handOver sets handingOver_, which decides in done whether closed is emitted.
 */
#include "app/ui/VersionDialog.h"

#include "app/ui/MessageBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace holdfolio {

namespace {

// kBlinkOnMs is the wait before the button turns yellow, so white lasts 1000 ms; kBlinkOffMs is
// the wait before it turns white again, so yellow lasts 700 ms.
constexpr int kBlinkOnMs = 1000;
constexpr int kBlinkOffMs = 700;

// Recursively copies a StatusNode and all its children into new tree items; the tree owns the
// returned item once it is added.
QTreeWidgetItem* makeItem(const StatusNode& node) {
    auto* item = new QTreeWidgetItem(QStringList{node.text});
    for (const StatusNode& child : node.children) {
        item->addChild(makeItem(child));
    }
    return item;
}

} // namespace

VersionDialog::VersionDialog(QSettings& store, const QString& dataFolder,
                             const HttpClient& proxyFrom, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), store_(store),
      dataFolder_(dataFolder), proxyFrom_(proxyFrom), check_(new VersionCheck(this)),
      txtStatus_(new QLabel(this)), treeStatus_(new QTreeWidget(this)),
      chkStartup_(new QCheckBox(QLatin1StringView(kShowAtStartCaption), this)),
      butUpdate_(new QPushButton(QLatin1StringView(kUpdateButtonCaption), this)),
      pnlUpdate_(new QPushButton(QLatin1StringView(kUpdateButtonCaption), this)),
      butClose_(new QPushButton(QStringLiteral("&Close"), this)), statusBar_(new QStatusBar(this)),
      blinkOnTimer_(new QTimer(this)), blinkOffTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("TfrmVersion"));
    setWindowTitle(QLatin1StringView(kVersionWindowCaption));
    txtStatus_->setObjectName(QStringLiteral("txtStatus"));
    treeStatus_->setObjectName(QStringLiteral("treeStatus"));
    chkStartup_->setObjectName(QStringLiteral("chkStartup"));
    butUpdate_->setObjectName(QStringLiteral("butUpdate"));
    pnlUpdate_->setObjectName(QStringLiteral("pnlUpdate"));
    butClose_->setObjectName(QStringLiteral("butClose"));
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    blinkOnTimer_->setObjectName(QStringLiteral("Timer1"));
    blinkOffTimer_->setObjectName(QStringLiteral("Timer2"));

    QFont statusFont = txtStatus_->font();
    statusFont.setBold(true);
    txtStatus_->setFont(statusFont);
    txtStatus_->setWordWrap(true);
    // Reserves the height of two lines, so the wrapped, bold status text has room without the
    // layout growing.
    txtStatus_->setMinimumHeight(txtStatus_->fontMetrics().lineSpacing() * 2);
    treeStatus_->setHeaderHidden(true);
    treeStatus_->setColumnCount(1);
    // The tree is still empty here, so this creates the first top-level item, which holds the
    // loading text.
    setFirstNode(QLatin1StringView(kLoadingText));
    // The update button stays disabled until a result reports an update, and pnlUpdate_ stays
    // hidden until the first blink.
    butUpdate_->setEnabled(false);
    pnlUpdate_->setFlat(true);
    pnlUpdate_->setAutoFillBackground(true);
    pnlUpdate_->hide();
    statusBar_->setSizeGripEnabled(false);
    // Both timers are single-shot and each timeout starts the other, so stopping both in
    // stopBlinking ends the cycle.
    blinkOnTimer_->setSingleShot(true);
    blinkOnTimer_->setInterval(kBlinkOnMs);
    blinkOffTimer_->setSingleShot(true);
    blinkOffTimer_->setInterval(kBlinkOffMs);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pnlUpdate_);
    buttons->addWidget(butUpdate_);
    buttons->addStretch();
    buttons->addWidget(butClose_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtStatus_);
    layout->addWidget(treeStatus_, 1);
    layout->addWidget(chkStartup_);
    layout->addLayout(buttons);
    layout->addWidget(statusBar_);
    resize(480, 360);

    connect(check_, &VersionCheck::applicationStatus, this,
            &VersionDialog::applicationStatusChanged);
    connect(check_, &VersionCheck::updateAvailableChanged, this,
            &VersionDialog::updateAvailableChanged);
    connect(check_, &VersionCheck::finished, this, &VersionDialog::showResult);
    // The switch is written to the store on each click, not when the window closes.
    connect(chkStartup_, &QCheckBox::clicked, this,
            [this](bool on) { runGuarded(this, [&] { setShowVersionAtStart(store_, on); }); });
    connect(butUpdate_, &QPushButton::clicked, this, &VersionDialog::handOver);
    connect(pnlUpdate_, &QPushButton::clicked, this, &VersionDialog::handOver);
    // Close goes through reject, which reaches done and its closed signal.
    connect(butClose_, &QPushButton::clicked, this, [this] {
        stopBlinking();
        reject();
    });
    connect(blinkOnTimer_, &QTimer::timeout, this, &VersionDialog::blinkOn);
    connect(blinkOffTimer_, &QTimer::timeout, this, &VersionDialog::blinkOff);
}

VersionDialog::~VersionDialog() = default;

// showWhenDone_ takes the stored switch: when it is on, showResult shows the window even when no
// update exists; when it is off, only an available update shows it.
void VersionDialog::checkAtStart() {
    clearStatusFile(dataFolder_);
    showWhenDone_ = showVersionAtStart(store_);
    beginCheck();
}

// exec blocks until the window closes; if the window is already visible, this only resets its
// display and returns.
void VersionDialog::checkNow() {
    showWhenDone_ = false;
    beginCheck();
    if (!isVisible()) {
        exec();
    }
}

// The display is reset before checking whether a check is running, so a caller joining a running
// check still sees the loading state until that check's finished signal arrives. Close stays
// disabled until showResult enables it again.
void VersionDialog::beginCheck() {
    handingOver_ = false;
    butClose_->setEnabled(false);
    setFirstNode(QLatin1StringView(kLoadingText));
    chkStartup_->setChecked(showVersionAtStart(store_));
    setStatusLine(QLatin1StringView(kCheckingText), false);
    if (check_->isRunning()) {
        return;
    }
    VersionCheckSetup setup;
    setup.siteUrl = versionSiteUrl(store_);
    setup.dataFolder = dataFolder_;
    setup.proxyHost = proxyFrom_.proxyHost();
    setup.proxyPort = proxyFrom_.proxyPort();
    check_->start(setup);
}

void VersionDialog::showResult(const VersionCheckResult& result) {
    // With an update, the window appears first, focus goes to the update button, and the first
    // yellow phase begins after kBlinkOnMs.
    if (result.updateAvailable()) {
        if (!isVisible()) {
            showNow();
        }
        setStatusLine(result.statusLine, result.statusLineRed);
        butUpdate_->setEnabled(true);
        butUpdate_->setFocus();
        blinkOnTimer_->start();
    } else {
        butUpdate_->setEnabled(false);
        setStatusLine(result.statusLine, result.statusLineRed);
    }
    // An empty application status leaves both the status bar and the main window's panel as they
    // were.
    if (!result.applicationStatus.isEmpty()) {
        statusBar_->showMessage(result.applicationStatus);
        emit applicationStatusChanged(result.applicationStatus);
    }
    if (!result.firstNode.isEmpty()) {
        setFirstNode(result.firstNode);
    }
    // Without a status tree the existing items stay; with one, every item is replaced, including
    // the first node set just above.
    if (result.statusTree) {
        treeStatus_->clear();
        for (const StatusNode& node : *result.statusTree) {
            treeStatus_->addTopLevelItem(makeItem(node));
        }
    }
    statusBar_->showMessage(QLatin1StringView(kUpdatingStatusText));
    treeStatus_->expandAll();
    butClose_->setEnabled(true);
    // Close takes focus only when the installed version is the latest; otherwise focus stays
    // wherever the update branch left it.
    if (result.state == VersionState::Latest) {
        butClose_->setFocus();
    }
    if (showWhenDone_ && !isVisible()) {
        showNow();
    }
    // The flag only covers the result that follows checkAtStart.
    showWhenDone_ = false;
}

// Item 0 is the slot for the loading or first-node text; it is created when the tree has no items,
// for example after a clear.
void VersionDialog::setFirstNode(const QString& text) {
    if (treeStatus_->topLevelItemCount() == 0) {
        treeStatus_->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
    } else {
        treeStatus_->topLevelItem(0)->setText(0, text);
    }
}

void VersionDialog::setStatusLine(const QString& text, bool red) {
    txtStatus_->setText(text);
    QPalette palette = txtStatus_->palette();
    palette.setColor(QPalette::WindowText, red ? QColor(Qt::red) : QColor(Qt::black));
    txtStatus_->setPalette(palette);
}

// Each yellow phase also enables the update button again.
void VersionDialog::blinkOn() {
    pnlUpdate_->show();
    butUpdate_->setEnabled(true);
    QPalette palette = pnlUpdate_->palette();
    palette.setColor(QPalette::Button, Qt::yellow);
    pnlUpdate_->setPalette(palette);
    blinkOffTimer_->start();
}

void VersionDialog::blinkOff() {
    QPalette palette = pnlUpdate_->palette();
    palette.setColor(QPalette::Button, Qt::white);
    pnlUpdate_->setPalette(palette);
    blinkOnTimer_->start();
}

void VersionDialog::stopBlinking() {
    blinkOnTimer_->stop();
    blinkOffTimer_->stop();
}

// handingOver_ is set before accept, so done skips closed; handOverRequested follows once the
// window has closed.
void VersionDialog::handOver() {
    stopBlinking();
    showMessage(this, QLatin1StringView(kHandOverText), MessageKind::Information);
    handingOver_ = true;
    accept();
    emit handOverRequested();
}

// Unlike exec, this returns at once, while application modality still blocks input to the other
// windows.
void VersionDialog::showNow() {
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

// QDialog::done closes the window first, and closed follows it.
void VersionDialog::done(int result) {
    stopBlinking();
    QDialog::done(result);
    if (!handingOver_) {
        emit closed();
    }
}

} // namespace holdfolio
