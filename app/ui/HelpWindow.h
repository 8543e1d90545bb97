// The help window: the shipped HTML pages in a browser of our own, so help works where no web
// browser is installed. Links between the pages are followed here; links to the web and the
// "Open in Browser" button go to the desktop's browser.
#pragma once

#include <QDialog>
#include <QUrl>

class QPushButton;
class QTextBrowser;

namespace holdfolio {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows a page, without making the window modal; a missing page says where it was looked
    // for.
    void showPage(const QUrl& page);
    QUrl currentPage() const;
    QTextBrowser* browser() const { return browser_; }

private:
    void openInBrowser();

    QTextBrowser* browser_;
    QPushButton* butBack_;
    QPushButton* butContents_;
    QPushButton* butBrowser_;
    QPushButton* butClose_;
};

} // namespace holdfolio
