/*
 * Builds the account page: a tab strip whose tabs act as command buttons, a centred button shown
 * while no account is open, a label with the open account's name and path, and a checkable drawer
 * button pinned near the panel's lower-right corner. The page opens nothing itself; its buttons
 * and tabs 1 to 4 only emit request signals. The drawer is left out of the layout, so an event
 * filter on the panel moves it after every resize. showNoAccount and showOpenAccount switch
 * between the two states, and firstFocus follows whichever button is in view.
 */
#include "app/ui/AccountsPage.h"

#include "app/ui/Icons.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace holdfolio {

// sPanelcab_ is declared first among the members, so it is built before the other widgets that
// take it as their parent in this list.
AccountsPage::AccountsPage(QWidget* parent)
    : Page(parent), sPanelcab_(new QWidget(this)), tbTransaction_(new QTabBar(sPanelcab_)),
      btnNoAccount_(new QToolButton(sPanelcab_)), lblAccountShown_(new QLabel(sPanelcab_)),
      btnAccDrawer_(new QToolButton(sPanelcab_)) {
    setObjectName(QStringLiteral("sTabSheet1"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(sPanelcab_);
    sPanelcab_->setObjectName(QStringLiteral("sPanelcab"));
    auto* cab = new QVBoxLayout(sPanelcab_);

    tbTransaction_->setObjectName(QStringLiteral("tbTransaction"));
    // The tab order matters: accountTabChosen maps index 1 to the Accounts dialog, 2 to backup, 3
    // to restore and 4 to import/export, while index 0 starts nothing.
    for (const char* t : {"Portfolio Center", "Open Portfolio", "Backup Portfolio",
                          "Restore Portfolio", "Import/Export"})
        tbTransaction_->addTab(QLatin1StringView(t));
    tbTransaction_->setExpanding(false);
    tbTransaction_->setDrawBase(false);
    // Its arrow keys would fire a command at every step; each of its tabs is also a menu
    // command, which is the keyboard's way to them.
    tbTransaction_->setFocusPolicy(Qt::NoFocus);
    connect(tbTransaction_, &QTabBar::currentChanged, this, &AccountsPage::accountTabChosen);
    cab->addWidget(tbTransaction_);
    // The stretches share the spare height 1 to 2, so the button and label sit above the middle of
    // the panel.
    cab->addStretch(1);

    btnNoAccount_->setObjectName(QStringLiteral("imgNoAccount"));
    btnNoAccount_->setAutoRaise(true);
    btnNoAccount_->setFocusPolicy(Qt::StrongFocus);
    btnNoAccount_->setIcon(icons::application());
    btnNoAccount_->setIconSize(QSize(64, 64));
    btnNoAccount_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnNoAccount_->setText(QStringLiteral("No account is open.\nClick here to choose one."));
    connect(btnNoAccount_, &QToolButton::clicked, this, &AccountsPage::accountsRequested);
    cab->addWidget(btnNoAccount_, 0, Qt::AlignHCenter);
    lblAccountShown_->setObjectName(QStringLiteral("lblAccountShown"));
    lblAccountShown_->setAlignment(Qt::AlignCenter);
    lblAccountShown_->setWordWrap(true);
    cab->addWidget(lblAccountShown_);
    cab->addStretch(2);

    // The drawer is never added to the layout; its fixed 128 by 104 size leaves a small margin
    // round the 120 by 96 icon, and placeDrawer positions it.
    btnAccDrawer_->setObjectName(QStringLiteral("btnAccDrawer"));
    btnAccDrawer_->setCheckable(true);
    btnAccDrawer_->setAutoRaise(true);
    btnAccDrawer_->setFocusPolicy(Qt::StrongFocus);
    btnAccDrawer_->setToolTip(QStringLiteral("Accounts"));
    QIcon drawer;
    // Unpressed it shows the normal look, or the hover look under the mouse; checked it shows the
    // pressed look in both modes.
    drawer.addPixmap(icons::drawer(icons::DrawerLook::Normal), QIcon::Normal, QIcon::Off);
    drawer.addPixmap(icons::drawer(icons::DrawerLook::Hover), QIcon::Active, QIcon::Off);
    drawer.addPixmap(icons::drawer(icons::DrawerLook::Pressed), QIcon::Normal, QIcon::On);
    drawer.addPixmap(icons::drawer(icons::DrawerLook::Pressed), QIcon::Active, QIcon::On);
    btnAccDrawer_->setIcon(drawer);
    btnAccDrawer_->setIconSize(QSize(120, 96));
    btnAccDrawer_->resize(128, 104);
    // Every click opens the dialog: the drawer is released whenever the dialog closes, so a
    // click never finds it pressed.
    connect(btnAccDrawer_, &QToolButton::clicked, this, &AccountsPage::accountsRequested);
    // The panel's resizes arrive in eventFilter, which keeps the floating drawer in its corner.
    sPanelcab_->installEventFilter(this);
    // The drawer is outside the layout, so the focus order from the no-account button to it is set
    // here.
    setTabOrder(btnNoAccount_, btnAccDrawer_);
}

void AccountsPage::showNoAccount() {
    btnNoAccount_->setVisible(true);
    lblAccountShown_->clear();
}

void AccountsPage::showOpenAccount(const QString& name, const QString& path) {
    btnNoAccount_->setVisible(false);
    lblAccountShown_->setText(
        QStringLiteral("Account: %1\n%2").arg(name, QDir::toNativeSeparators(path)));
}

void AccountsPage::setDrawerPressed(bool pressed) {
    btnAccDrawer_->setChecked(pressed);
}

bool AccountsPage::drawerPressed() const {
    return btnAccDrawer_->isChecked();
}

// isVisibleTo asks about the button's own visibility relative to the page, so the answer holds
// even while the page itself is hidden.
QWidget* AccountsPage::firstFocus() const {
    return btnNoAccount_->isVisibleTo(this) ? static_cast<QWidget*>(btnNoAccount_)
                                            : static_cast<QWidget*>(btnAccDrawer_);
}

void AccountsPage::accountTabChosen(int index) {
    switch (index) {
    case 1:
        emit accountsRequested();
        break;
    case 2:
        emit backupRequested();
        break;
    case 3:
        emit restoreRequested();
        break;
    case 4:
        emit importExportRequested();
        break;
    default:
        // Index 0 is already the resting tab, and -1 comes only from an empty strip, so neither
        // needs resetting.
        return;
    }
    // The strip acts as a row of buttons: it always returns to its first tab.
    const QSignalBlocker quiet(tbTransaction_);
    tbTransaction_->setCurrentIndex(0);
}

bool AccountsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sPanelcab_ && event->type() == QEvent::Resize)
        placeDrawer();
    return Page::eventFilter(watched, event);
}

void AccountsPage::placeDrawer() {
    // Flush right and 30 pixels above the bottom: a panel of 800 by 600 puts the 128 by 104 drawer
    // at (672, 466).
    btnAccDrawer_->move(sPanelcab_->width() - btnAccDrawer_->width(),
                        sPanelcab_->height() - btnAccDrawer_->height() - 30);
}

} // namespace holdfolio
