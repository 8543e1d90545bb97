/*
 * A non-modal dialog around a QTextBrowser with Back, Contents, Open in Browser and Close buttons.
 * The browser's signals drive the rest: backwardAvailable enables Back, and each change of source
 * retitles the window from the page's title. showPage loads a page, or an HTML notice naming the
 * folder when the file is missing, then shows the window and brings it forward. openInBrowser
 * hands the current source to the desktop and warns when that fails.
 */
#include "app/ui/HelpWindow.h"

#include "app/ui/Help.h"
#include "app/ui/MessageBox.h"
#include "app/ui/ScreenFit.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace holdfolio {

HelpWindow::HelpWindow(QWidget* parent)
    : QDialog(parent), browser_(new QTextBrowser(this)),
      butBack_(new QPushButton(QStringLiteral("&Back"), this)),
      butContents_(new QPushButton(QStringLiteral("&Contents"), this)),
      butBrowser_(new QPushButton(QStringLiteral("Open in &Browser"), this)),
      butClose_(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Holdfolio Help"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    butBack_->setObjectName(QStringLiteral("butBack"));
    butContents_->setObjectName(QStringLiteral("butContents"));
    butBrowser_->setObjectName(QStringLiteral("butOpenInBrowser"));
    butClose_->setObjectName(QStringLiteral("butClose"));
    // Links to outside addresses go to the desktop; links between local pages are followed in this
    // browser.
    browser_->setOpenExternalLinks(true);
    // No button is auto-default, so pressing Enter while reading does not click one.
    for (QPushButton* b : {butBack_, butContents_, butBrowser_, butClose_})
        b->setAutoDefault(false);
    // Back stays disabled until backwardAvailable reports history to go back to.
    butBack_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(butBack_);
    buttons->addWidget(butContents_);
    buttons->addStretch();
    buttons->addWidget(butBrowser_);
    buttons->addWidget(butClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addLayout(buttons);
    resize(640, 520);

    connect(browser_, &QTextBrowser::backwardAvailable, butBack_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        // A page without a title falls back to the window's own title.
        setWindowTitle(title.isEmpty() ? QStringLiteral("Holdfolio Help") : title);
    });
    connect(butBack_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(butContents_, &QPushButton::clicked, this,
            [this] { showPage(helpPage(QStringLiteral("index.html"))); });
    connect(butBrowser_, &QPushButton::clicked, this, &HelpWindow::openInBrowser);
    connect(butClose_, &QPushButton::clicked, this, &QDialog::close);
}

void HelpWindow::showPage(const QUrl& page) {
    // The notice gives the folder part of the address, HTML-escaped; for …/help/index.html it
    // names …/help/.
    if (QFileInfo::exists(page.toLocalFile())) {
        browser_->setSource(page);
    } else {
        browser_->setHtml(
            QStringLiteral("<h1>Help</h1><p>The help pages were not found. They belong in "
                           "<code>%1</code>.</p>")
                .arg(page.adjusted(QUrl::RemoveFilename).toLocalFile().toHtmlEscaped()));
    }
    // Open in Browser is enabled only while the browser has a source address.
    butBrowser_->setEnabled(!browser_->source().isEmpty());
    // The window is fitted to the screen only when it is not yet visible, so a window the user
    // moved keeps its place on later pages.
    if (!isVisible())
        fitIntoScreen(*this);
    show();
    // raise and activateWindow bring an already open window in front of the others.
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const {
    return browser_->source();
}

void HelpWindow::openInBrowser() {
    // When openUrl returns false, the page stays shown here and the message gives its file path.
    if (!QDesktopServices::openUrl(browser_->source()))
        showMessage(this,
                    QStringLiteral("No web browser could be started. The page is shown here, "
                                   "and its file is %1")
                        .arg(browser_->source().toLocalFile()),
                    MessageKind::Warning);
}

} // namespace holdfolio
