/*
 * Drives the account chooser: a folder tree under the session root beside a stacked panel that
 * shows either the selected account's facts or a new-account form, with New, Open, Delete, Cancel
 * and a start-window choice. The dialog holds no account state of its own: each action calls
 * AccountSession inside runGuarded, then showSessionState rereads facts and enable flags from the
 * session. Tree items carry their folder path in kPathRole; refreshTree rebuilds them and itemOf
 * finds one by cleaned path. setNewPanelShown switches between the two modes.
 */
#include "app/ui/AccountsDialog.h"

#include "app/session/AccountSession.h"
#include "app/ui/MessageBox.h"
#include "app/ui/ScreenFit.h"
#include "app/ui/ShownAmount.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace holdfolio {

namespace {

// Each tree item stores its full folder path under this role, and every path lookup reads it back
// from here.
constexpr int kPathRole = Qt::UserRole;
// Accounts sit directly under the root; deeper folders are shown a few levels down only.
constexpr int kTreeDepth = 3;

// The same text goes to the tool tip and to the status bar tip.
void setHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// Selectable so figures can be copied; the minimum width keeps the column from collapsing while it
// is empty.
QLabel* valueLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(120);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Auto-default off, so only a button given setDefault reacts to Enter; butSelect_ turns it back
// on.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds widgets, tab order and connections, then ends with showSessionState so Open and Delete
// match the session even before the first show.
AccountsDialog::AccountsDialog(AccountSession& session, QWidget* parent)
    : QDialog(parent), session_(session), sysTree_(new QTreeWidget(this)),
      butNew_(button(QStringLiteral("butNew"), QStringLiteral("&New"), this)),
      butSelect_(button(QStringLiteral("butSelect"), QStringLiteral("&Open"), this)),
      butDelete_(button(QStringLiteral("butDelete"), QStringLiteral("&Delete"), this)),
      butCancel_(button(QStringLiteral("butCancel"), QStringLiteral("C&ancel"), this)),
      optTrans_(new QRadioButton(QStringLiteral("A&ccount"), this)),
      optUpdate_(new QRadioButton(QStringLiteral("&Update"), this)),
      details_(new QStackedWidget(this)),
      grpStatus_(new QGroupBox(QStringLiteral("Account Status:"), details_)),
      grpNewAccountBox_(new QGroupBox(details_)) {
    setObjectName(QStringLiteral("TfrmAccount"));
    setWindowTitle(QStringLiteral("Holdfolio Portfolio Manager"));

    sysTree_->setObjectName(QStringLiteral("sysTree"));
    sysTree_->setHeaderHidden(true);
    sysTree_->setMinimumSize(200, 180);
    sysTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    sysTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    setHint(butNew_, QStringLiteral("Create a new account"));
    setHint(butSelect_, QStringLiteral("Open an existing account"));
    butSelect_->setAutoDefault(true);
    butSelect_->setDefault(true);
    setHint(butDelete_, QStringLiteral("Remove an account"));

    optTrans_->setObjectName(QStringLiteral("optTrans"));
    setHint(optTrans_, QStringLiteral("Open in transaction window"));
    optUpdate_->setObjectName(QStringLiteral("optUpdate"));
    setHint(optUpdate_, QStringLiteral("Open in update window"));
    auto* startGroup = new QButtonGroup(this);
    startGroup->addButton(optTrans_);
    startGroup->addButton(optUpdate_);

    auto* buttons = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(butNew_), static_cast<QWidget*>(butSelect_),
                       static_cast<QWidget*>(butDelete_), static_cast<QWidget*>(butCancel_)})
        buttons->addWidget(w);
    buttons->addSpacing(12);
    buttons->addWidget(optTrans_);
    buttons->addWidget(optUpdate_);
    buttons->addStretch();

    grpStatus_->setObjectName(QStringLiteral("grpStatus"));
    auto* facts = new QFormLayout(grpStatus_);
    lblFiledate_ = valueLabel(QStringLiteral("lblFiledate"), grpStatus_);
    setHint(lblFiledate_, QStringLiteral("Date account was last modified"));
    lblTypeAccD_ = valueLabel(QStringLiteral("lblTypeAccD"), grpStatus_);
    lblMethodD_ = valueLabel(QStringLiteral("lblMethodD"), grpStatus_);
    lblCashAmtD_ = valueLabel(QStringLiteral("lblCashAmtD"), grpStatus_);
    lblCurrentD_ = valueLabel(QStringLiteral("lblCurrentD"), grpStatus_);
    facts->addRow(lblFiledate_);
    facts->addRow(QStringLiteral("Account Type"), lblTypeAccD_);
    facts->addRow(QStringLiteral("Accounting Method"), lblMethodD_);
    facts->addRow(QStringLiteral("Cash Balance"), lblCashAmtD_);
    facts->addRow(QStringLiteral("Current Value"), lblCurrentD_);

    grpNewAccountBox_->setObjectName(QStringLiteral("grpNewAccountBox"));
    auto* form = new QFormLayout(grpNewAccountBox_);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    txtNewAcct_ = new QLineEdit(grpNewAccountBox_);
    txtNewAcct_->setObjectName(QStringLiteral("txtNewAcct"));
    txtNewAcct_->setMaxLength(kAccountNameWidth);
    cboType_ = new QComboBox(grpNewAccountBox_);
    cboType_->setObjectName(QStringLiteral("cboType"));
    cboType_->addItems(accountTypes());
    cboMethod_ = new QComboBox(grpNewAccountBox_);
    cboMethod_->setObjectName(QStringLiteral("cboMethod"));
    cboMethod_->addItems(accountMethods());
    // The trailing space must match the entry from accountMethods exactly; with no match,
    // setCurrentText leaves the first item selected.
    cboMethod_->setCurrentText(QStringLiteral("FIFO "));
    meStartBal_ = new QLineEdit(QStringLiteral("0.00"), grpNewAccountBox_);
    meStartBal_->setObjectName(QStringLiteral("meStartBal"));
    meStartBal_->setAlignment(Qt::AlignRight);
    // Up to 13 digits or commas, then an optional point with at most two decimals: "1,234.56" is
    // accepted, and typing "12.345" stops at "12.34". An empty field also matches.
    meStartBal_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9,]{0,13}(\\.[0-9]{0,2})?")), meStartBal_));
    form->addRow(QStringLiteral("Enter Account Name"), txtNewAcct_);
    form->addRow(QStringLiteral("Account Type"), cboType_);
    form->addRow(QStringLiteral("Accounting Method"), cboMethod_);
    form->addRow(QStringLiteral("Starting Cash Balance"), meStartBal_);
    butCreate_ = button(QStringLiteral("butCreate"), QStringLiteral("C&reate"), grpNewAccountBox_);
    // Enabled by the textChanged handler once the name is not empty.
    butCreate_->setEnabled(false);
    butCancelNewAccount_ =
        button(QStringLiteral("butCancelNewAccount"), QStringLiteral("Cance&l"), grpNewAccountBox_);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(butCreate_);
    panelButtons->addWidget(butCancelNewAccount_);
    form->addRow(panelButtons);

    details_->addWidget(grpStatus_);
    details_->addWidget(grpNewAccountBox_);
    details_->setCurrentWidget(grpStatus_);
    // Only the page shown counts: a hidden panel must not be reached by its Alt keys.
    grpNewAccountBox_->setEnabled(false);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(sysTree_, 1);
    layout->addWidget(details_, 0, Qt::AlignTop);
    layout->addLayout(buttons);

    // Tab runs tree, form fields, panel buttons, main buttons, start choice; the form fields are
    // disabled while the panel is hidden, so Tab skips them then.
    setTabOrder(sysTree_, txtNewAcct_);
    setTabOrder(txtNewAcct_, cboType_);
    setTabOrder(cboType_, cboMethod_);
    setTabOrder(cboMethod_, meStartBal_);
    setTabOrder(meStartBal_, butCreate_);
    setTabOrder(butCreate_, butCancelNewAccount_);
    setTabOrder(butCancelNewAccount_, butNew_);
    setTabOrder(butNew_, butSelect_);
    setTabOrder(butSelect_, butDelete_);
    setTabOrder(butDelete_, butCancel_);
    setTabOrder(butCancel_, optTrans_);
    setTabOrder(optTrans_, optUpdate_);

    connect(sysTree_, &QTreeWidget::itemSelectionChanged, this,
            &AccountsDialog::treeSelectionChanged);
    connect(sysTree_, &QTreeWidget::itemDoubleClicked, this, &AccountsDialog::openClicked);
    connect(butNew_, &QPushButton::clicked, this, &AccountsDialog::newClicked);
    connect(butSelect_, &QPushButton::clicked, this, &AccountsDialog::openClicked);
    connect(butDelete_, &QPushButton::clicked, this, &AccountsDialog::deleteClicked);
    connect(butCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(butCreate_, &QPushButton::clicked, this, &AccountsDialog::createClicked);
    connect(butCancelNewAccount_, &QPushButton::clicked, this,
            &AccountsDialog::cancelNewAccountClicked);
    // Any non-empty text enables Create, including text of only blanks.
    connect(txtNewAcct_, &QLineEdit::textChanged, this,
            [this](const QString& t) { butCreate_->setEnabled(!t.isEmpty()); });
    // clicked, not toggled, so the setChecked in showEvent does not write back to the session.
    connect(optTrans_, &QRadioButton::clicked, this, [this] { session_.setStartOnUpdate(false); });
    connect(optUpdate_, &QRadioButton::clicked, this, [this] { session_.setStartOnUpdate(true); });
    // rejected fires for Cancel, Escape and closing the window alike, so the session hears of
    // each.
    connect(this, &QDialog::rejected, this, [this] { session_.cancelDialog(); });

    showSessionState();
}

// The session learns of the show first; the root is ensured before the tree is built from it.
// fitIntoScreen runs last, after the base show has sized the dialog.
void AccountsDialog::showEvent(QShowEvent* event) {
    session_.dialogShown();
    setNewPanelShown(false);
    meStartBal_->setText(QStringLiteral("0.00"));
    (session_.startOnUpdate() ? optUpdate_ : optTrans_)->setChecked(true);
    // What the dialog does on activation: the root exists and the tree shows it afresh.
    session_.ensureRoot();
    refreshTree();
    showSessionState();
    sysTree_->setFocus();
    emit started();
    QDialog::showEvent(event);
    fitIntoScreen(*this);
}

// Called with depth 1 for the root's children; with kTreeDepth 3, levels 1 and 2 recurse and level
// 3 does not, so folders appear up to three levels below the root, sorted by name ignoring case.
void AccountsDialog::addFolders(QTreeWidgetItem* parent, const QString& folder, int depth) {
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QTreeWidgetItem(parent, {name});
        item->setData(0, kPathRole, dir.filePath(name));
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        if (depth < kTreeDepth)
            addFolders(item, dir.filePath(name), depth + 1);
    }
}

void AccountsDialog::refreshTree() {
    // Signals are blocked so clearing the tree does not fire itemSelectionChanged, which would
    // clear the session's selection.
    const QSignalBlocker quiet(sysTree_);
    sysTree_->clear();
    auto* root = new QTreeWidgetItem(sysTree_, {QStringLiteral("Holdfolio Portfolio")});
    root->setData(0, kPathRole, session_.root());
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    addFolders(root, session_.root(), 1);
    root->setExpanded(true);
    // The root is current, so the arrow keys start there, but nothing is selected.
    sysTree_->setCurrentItem(root, 0, QItemSelectionModel::NoUpdate);
    sysTree_->clearSelection();
}

// Breadth-first search from the top item, comparing cleaned paths so "a/b/" matches "a/b". It
// returns nullptr for a folder deeper than the tree goes or for an empty tree, since the null top
// item is skipped.
QTreeWidgetItem* AccountsDialog::itemOf(const QString& folder) const {
    const QString wanted = QDir::cleanPath(folder);
    QList<QTreeWidgetItem*> open{sysTree_->topLevelItem(0)};
    while (!open.isEmpty()) {
        QTreeWidgetItem* item = open.takeFirst();
        if (!item)
            continue;
        if (QDir::cleanPath(item->data(0, kPathRole).toString()) == wanted)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            open << item->child(i);
    }
    return nullptr;
}

// Unlike showSessionSelection this leaves signals on, so the selection reaches
// treeSelectionChanged and the session selects the folder.
void AccountsDialog::selectFolder(const QString& folder) {
    if (QTreeWidgetItem* item = itemOf(folder))
        sysTree_->setCurrentItem(item);
}

// Selects the session's account only while deleteEnabled() is true. Signals are blocked because
// the session already holds this selection and must not be sent it again.
void AccountsDialog::showSessionSelection() {
    QTreeWidgetItem* item = session_.deleteEnabled() ? itemOf(session_.accountPath()) : nullptr;
    const QSignalBlocker quiet(sysTree_);
    if (item) {
        sysTree_->setCurrentItem(item);
        sysTree_->scrollToItem(item);
    } else {
        sysTree_->clearSelection();
    }
}

// An empty selection clears the session's choice; otherwise the first item's path goes to the
// session, and any message is shown after the facts are updated.
void AccountsDialog::treeSelectionChanged() {
    const QList<QTreeWidgetItem*> picked = sysTree_->selectedItems();
    if (picked.isEmpty()) {
        session_.clearSelection();
        showSessionState();
        return;
    }
    const QString folder = picked.first()->data(0, kPathRole).toString();
    SessionMessage message;
    runGuarded(this, [&] { message = session_.selectFolder(folder); });
    showSessionState();
    if (!message.isEmpty())
        showMessage(this, message.text, MessageKind::Information);
}

// Open and Delete stay disabled while the new-account panel is up, whatever the session allows.
void AccountsDialog::showSessionState() {
    const ShownFacts& f = session_.facts();
    lblFiledate_->setText(f.fileDate);
    lblTypeAccD_->setText(f.type);
    lblMethodD_->setText(f.method);
    showAmount(lblCashAmtD_, f.cashBalance);
    showAmount(lblCurrentD_, f.currentValue);
    const bool panelShown = details_->currentWidget() == grpNewAccountBox_;
    butSelect_->setEnabled(!panelShown && session_.openEnabled());
    butDelete_->setEnabled(!panelShown && session_.deleteEnabled());
}

// Double-clicking the tree also comes here, so the check on butSelect_ keeps a double-click from
// opening what the button would not.
void AccountsDialog::openClicked() {
    if (!butSelect_->isEnabled())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AccountSession::OpenResult result;
    runGuarded(this, [&] { result = session_.openSelected(); });
    QApplication::restoreOverrideCursor();
    showSessionState();
    if (result.opened) {
        accept();
        return;
    }
    if (!result.message.isEmpty())
        showMessage(this, result.message.text, MessageKind::Warning);
}

// The disabled page cannot be reached by its Alt keys, and NoFocus takes the other buttons out of
// the tab order. The default button moves, so Enter creates while the panel is up and opens
// otherwise.
void AccountsDialog::setNewPanelShown(bool shown) {
    details_->setCurrentWidget(shown ? grpNewAccountBox_ : grpStatus_);
    grpNewAccountBox_->setEnabled(shown);
    butNew_->setEnabled(!shown);
    // While the panel is open the other buttons and the start choice leave the tab order.
    for (QWidget* w : {static_cast<QWidget*>(butNew_), static_cast<QWidget*>(butSelect_),
                       static_cast<QWidget*>(butDelete_), static_cast<QWidget*>(optTrans_),
                       static_cast<QWidget*>(optUpdate_)})
        w->setFocusPolicy(shown ? Qt::NoFocus : Qt::StrongFocus);
    butSelect_->setDefault(!shown);
    butCreate_->setDefault(shown);
    showSessionState();
    if (shown)
        txtNewAcct_->setFocus();
    else if (isVisible())
        sysTree_->setFocus();
}

// Only the name is cleared; type and method keep their last choice, and the balance is reset only
// when the dialog is shown.
void AccountsDialog::newClicked() {
    txtNewAcct_->clear();
    setNewPanelShown(true);
}

void AccountsDialog::cancelNewAccountClicked() {
    setNewPanelShown(false);
}

// The tree is rebuilt and the panel closed whatever create returned, then the session's account is
// selected if there is one. A Warning message shows as a warning and any other kind as
// information.
void AccountsDialog::createClicked() {
    SessionMessage message;
    runGuarded(this, [&] {
        message = session_.create(txtNewAcct_->text(), cboType_->currentText(),
                                  cboMethod_->currentText(), meStartBal_->text());
    });
    refreshTree();
    showSessionSelection();
    setNewPanelShown(false);
    if (!message.isEmpty())
        showMessage(this, message.text,
                    message.kind == SessionMessage::Kind::Warning ? MessageKind::Warning
                                                                  : MessageKind::Information);
}

// With no question yes stays false, yet deleteSelected(false) is still called so the session can
// answer. The tree is rebuilt only after a Yes.
void AccountsDialog::deleteClicked() {
    const std::optional<QString> question = session_.deleteQuestion();
    // A destructive question: Enter answers No.
    const bool yes =
        question && showMessage(this, *question, MessageKind::Confirmation, MessageButtons::YesNo,
                                MessageResult::No) == MessageResult::Yes;
    SessionMessage message;
    runGuarded(this, [&] { message = session_.deleteSelected(yes); });
    if (yes) {
        refreshTree();
        showSessionSelection();
    }
    showSessionState();
    if (!message.isEmpty())
        showMessage(this, message.text, MessageKind::Warning);
}

} // namespace holdfolio
