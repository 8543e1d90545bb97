/*
 * Builds the account chooser: a tree of folders under the session's root, buttons to create, open
 * and delete accounts, a choice of start window, a status box of facts about the selection and a
 * hidden panel for a new account. Every decision goes through AccountSession: the dialog passes it
 * a folder path or form text, then calls showSessionState to copy the session's facts and enabled
 * states back into the widgets. Each session call runs inside runGuarded, and any message it
 * returns is shown afterwards. Showing the dialog resets the form, makes sure the root exists and
 * rebuilds the tree with nothing selected.
 */
#include "app/ui/TfrmAccount.h"

#include "app/session/AccountSession.h"
#include "app/ui/MessageBox.h"
#include "app/ui/ShownAmount.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace holdfolio {

namespace {

// Each tree item stores its full folder path under this role; sysTreeChange and itemOf read it
// back.
constexpr int kPathRole = Qt::UserRole;
// Accounts sit directly under the root; deeper folders are shown a few levels down only.
constexpr int kTreeDepth = 3;

// The same text serves as tooltip and status-bar tip.
void setHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// Value labels for the status box: selectable so a figure can be copied, with a minimum width so
// the form does not shrink as values change.
QLabel* valueLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(140);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

TfrmAccount::TfrmAccount(AccountSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("TfrmAccount"));
    setWindowTitle(QStringLiteral("Holdfolio Portfolio Manager"));

    sysTree_ = new QTreeWidget(this);
    sysTree_->setObjectName(QStringLiteral("sysTree"));
    sysTree_->setHeaderHidden(true);
    sysTree_->setMinimumSize(260, 220);
    sysTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    butNew_ = new QPushButton(QStringLiteral("New"), this);
    butNew_->setObjectName(QStringLiteral("butNew"));
    setHint(butNew_, QStringLiteral("Create a new account"));
    butSelect_ = new QPushButton(QStringLiteral("Open"), this);
    butSelect_->setObjectName(QStringLiteral("butSelect"));
    setHint(butSelect_, QStringLiteral("Open an existing account"));
    butSelect_->setDefault(true);
    butDelete_ = new QPushButton(QStringLiteral("Delete"), this);
    butDelete_->setObjectName(QStringLiteral("butDelete"));
    setHint(butDelete_, QStringLiteral("Remove an account"));
    butCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    butCancel_->setObjectName(QStringLiteral("butCancel"));
    // Only Open keeps auto-default, so Enter opens the selection rather than pressing whichever of
    // these buttons has focus.
    for (QPushButton* b : {butNew_, butDelete_, butCancel_})
        b->setAutoDefault(false);

    optTrans_ = new QRadioButton(QStringLiteral("Account"), this);
    optTrans_->setObjectName(QStringLiteral("optTrans"));
    setHint(optTrans_, QStringLiteral("Open in transaction window"));
    optUpdate_ = new QRadioButton(QStringLiteral("Update"), this);
    optUpdate_->setObjectName(QStringLiteral("optUpdate"));
    setHint(optUpdate_, QStringLiteral("Open in update window"));
    // The group only makes the two radio buttons exclusive; their clicked connections below are
    // what update the session.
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

    auto* top = new QHBoxLayout;
    top->addWidget(sysTree_, 1);
    top->addLayout(buttons);

    auto* status = new QGroupBox(QStringLiteral("Account Status:"), this);
    status->setObjectName(QStringLiteral("grpStatus"));
    auto* facts = new QFormLayout(status);
    lblFiledate_ = valueLabel(QStringLiteral("lblFiledate"), status);
    setHint(lblFiledate_, QStringLiteral("Date account was last modified"));
    lblTypeAccD_ = valueLabel(QStringLiteral("lblTypeAccD"), status);
    lblMethodD_ = valueLabel(QStringLiteral("lblMethodD"), status);
    lblCashAmtD_ = valueLabel(QStringLiteral("lblCashAmtD"), status);
    lblCurrentD_ = valueLabel(QStringLiteral("lblCurrentD"), status);
    facts->addRow(lblFiledate_);
    facts->addRow(QStringLiteral("Account Type"), lblTypeAccD_);
    facts->addRow(QStringLiteral("Accounting Method"), lblMethodD_);
    facts->addRow(QStringLiteral("Cash Balance"), lblCashAmtD_);
    facts->addRow(QStringLiteral("Current Value"), lblCurrentD_);

    grpNewAccountBox_ = new QGroupBox(this);
    grpNewAccountBox_->setObjectName(QStringLiteral("grpNewAccountBox"));
    auto* form = new QFormLayout(grpNewAccountBox_);
    txtNewAcct_ = new QLineEdit(grpNewAccountBox_);
    txtNewAcct_->setObjectName(QStringLiteral("txtNewAcct"));
    txtNewAcct_->setMaxLength(kAccountNameWidth);
    cboType_ = new QComboBox(grpNewAccountBox_);
    cboType_->setObjectName(QStringLiteral("cboType"));
    cboType_->addItems(accountTypes());
    cboMethod_ = new QComboBox(grpNewAccountBox_);
    cboMethod_->setObjectName(QStringLiteral("cboMethod"));
    cboMethod_->addItems(accountMethods());
    // setCurrentText on this non-editable box selects only an exact match, trailing space
    // included; with no match the first method stays selected.
    cboMethod_->setCurrentText(QStringLiteral("FIFO "));
    meStartBal_ = new QLineEdit(QStringLiteral("0.00"), grpNewAccountBox_);
    meStartBal_->setObjectName(QStringLiteral("meStartBal"));
    meStartBal_->setAlignment(Qt::AlignRight);
    // Accepts up to 13 digits or commas, then optionally a point and up to two digits: "1,234.56"
    // passes, while a third decimal or a minus sign is refused as typed.
    meStartBal_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9,]{0,13}(\\.[0-9]{0,2})?")), meStartBal_));
    form->addRow(QStringLiteral("Enter Account Name"), txtNewAcct_);
    form->addRow(QStringLiteral("Account Type"), cboType_);
    form->addRow(QStringLiteral("Accounting Method"), cboMethod_);
    form->addRow(QStringLiteral("Starting Cash Balance"), meStartBal_);
    butCreate_ = new QPushButton(QStringLiteral("Create"), grpNewAccountBox_);
    butCreate_->setObjectName(QStringLiteral("butCreate"));
    // Create starts disabled; the textChanged connection below enables it only while the name box
    // has text.
    butCreate_->setEnabled(false);
    butCancelNewAccount_ = new QPushButton(QStringLiteral("Cancel"), grpNewAccountBox_);
    butCancelNewAccount_->setObjectName(QStringLiteral("butCancelNewAccount"));
    butCancelNewAccount_->setAutoDefault(false);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(butCreate_);
    panelButtons->addWidget(butCancelNewAccount_);
    form->addRow(panelButtons);
    // The panel starts hidden; showSessionState checks this hidden state before it touches the
    // Open and Delete buttons.
    grpNewAccountBox_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(status);
    layout->addWidget(grpNewAccountBox_);

    // refreshTree blocks the tree's signals, so rebuilding it never reaches sysTreeChange; only
    // user or selectFolder changes do.
    connect(sysTree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { sysTreeChange(current); });
    // A double-click goes through butSelectClick, which returns at once while Open is disabled.
    connect(sysTree_, &QTreeWidget::itemDoubleClicked, this, [this] { butSelectClick(); });
    connect(butNew_, &QPushButton::clicked, this, &TfrmAccount::butNewClick);
    connect(butSelect_, &QPushButton::clicked, this, &TfrmAccount::butSelectClick);
    connect(butDelete_, &QPushButton::clicked, this, &TfrmAccount::butDeleteClick);
    connect(butCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(butCreate_, &QPushButton::clicked, this, &TfrmAccount::butCreateClick);
    connect(butCancelNewAccount_, &QPushButton::clicked, this,
            &TfrmAccount::butCancelNewAccountClick);
    connect(txtNewAcct_, &QLineEdit::textChanged, this,
            [this](const QString& t) { butCreate_->setEnabled(!t.isEmpty()); });
    // Clicks write the start choice straight into the session; showEvent reads it back to check
    // the matching button.
    connect(optTrans_, &QRadioButton::clicked, this, [this] { session_.setStartOnUpdate(false); });
    connect(optUpdate_, &QRadioButton::clicked, this, [this] { session_.setStartOnUpdate(true); });
    // Cancel and Esc both end in rejected, so the session hears of a cancel either way.
    connect(this, &QDialog::rejected, this, [this] { session_.cancelDialog(); });

    showSessionState();
}

// dialogShown runs first, so the start choice, root and facts read below come from the session
// after it has been told of the showing.
void TfrmAccount::showEvent(QShowEvent* event) {
    session_.dialogShown();
    // Only the balance is reset here; the name box is cleared by butNewClick.
    meStartBal_->setText(QStringLiteral("0.00"));
    (session_.startOnUpdate() ? optUpdate_ : optTrans_)->setChecked(true);
    // What the dialog does on activation: the root exists and the tree shows it afresh.
    session_.ensureRoot();
    // The rebuilt tree has nothing selected, so the user must pick a folder again after each
    // showing.
    refreshTree();
    showSessionState();
    // started is emitted once the tree and status are in place, before the base class shows the
    // window.
    emit started();
    QDialog::showEvent(event);
}

// Adds one item per subfolder, sorted by name ignoring case, with "." and ".." left out.
void TfrmAccount::addFolders(QTreeWidgetItem* parent, const QString& folder, int depth) {
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QTreeWidgetItem(parent, {name});
        item->setData(0, kPathRole, dir.filePath(name));
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        // refreshTree starts at depth 1, so levels 1 and 2 recurse and level 3 does not: at most
        // three levels of folders appear under the root item.
        if (depth < kTreeDepth)
            addFolders(item, dir.filePath(name), depth + 1);
    }
}

void TfrmAccount::refreshTree() {
    // The blocker silences currentItemChanged through the clear, the rebuild and the reset to no
    // current item, and lifts when the function returns.
    const QSignalBlocker quiet(sysTree_);
    sysTree_->clear();
    auto* root = new QTreeWidgetItem(sysTree_, {QStringLiteral("Holdfolio Portfolio")});
    root->setData(0, kPathRole, session_.root());
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    addFolders(root, session_.root(), 1);
    root->setExpanded(true);
    sysTree_->setCurrentItem(nullptr);
    sysTree_->clearSelection();
}

// Breadth-first search from the root item comparing cleaned paths, so "a/b/" matches "a/b";
// returns null when the folder is not in the tree, for example deeper than three levels.
QTreeWidgetItem* TfrmAccount::itemOf(const QString& folder) const {
    const QString wanted = QDir::cleanPath(folder);
    QList<QTreeWidgetItem*> open{sysTree_->topLevelItem(0)};
    while (!open.isEmpty()) {
        QTreeWidgetItem* item = open.takeFirst();
        // topLevelItem(0) is null when the tree is empty.
        if (!item)
            continue;
        if (QDir::cleanPath(item->data(0, kPathRole).toString()) == wanted)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            open << item->child(i);
    }
    return nullptr;
}

void TfrmAccount::selectFolder(const QString& folder) {
    // The tree's signals are live here, so this selection reaches the session through
    // sysTreeChange like a click.
    if (QTreeWidgetItem* item = itemOf(folder))
        sysTree_->setCurrentItem(item);
}

void TfrmAccount::sysTreeChange(QTreeWidgetItem* current) {
    // A null current item means nothing is selected, and the session is left as it is.
    if (!current)
        return;
    const QString folder = current->data(0, kPathRole).toString();
    SessionMessage message;
    // The state is redrawn after the guarded call whatever it did, and the message is shown only
    // if the session returned one.
    runGuarded(this, [&] { message = session_.selectFolder(folder); });
    showSessionState();
    if (!message.isEmpty())
        showMessage(this, message.text, MessageKind::Information);
}

void TfrmAccount::showSessionState() {
    const ShownFacts& f = session_.facts();
    lblFiledate_->setText(f.fileDate);
    lblTypeAccD_->setText(f.type);
    lblMethodD_->setText(f.method);
    showAmount(lblCashAmtD_, f.cashBalance);
    showAmount(lblCurrentD_, f.currentValue);
    // While the new-account panel is open, Open and Delete stay disabled as setNewPanelShown left
    // them; the session's states return when the panel closes.
    if (grpNewAccountBox_->isHidden()) {
        butSelect_->setEnabled(session_.openEnabled());
        butDelete_->setEnabled(session_.deleteEnabled());
    }
}

void TfrmAccount::butSelectClick() {
    // The double-click connection reaches here even while Open is disabled.
    if (!butSelect_->isEnabled())
        return;
    // The wait cursor covers only the session call and is gone before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AccountSession::OpenResult result;
    runGuarded(this, [&] { result = session_.openSelected(); });
    QApplication::restoreOverrideCursor();
    showSessionState();
    // A successful open closes the dialog with accept; otherwise it stays open and warns with the
    // session's message, if any.
    if (result.opened) {
        accept();
        return;
    }
    if (!result.message.isEmpty())
        showMessage(this, result.message.text, MessageKind::Warning);
}

void TfrmAccount::setNewPanelShown(bool shown) {
    grpNewAccountBox_->setVisible(shown);
    butNew_->setEnabled(!shown);
    // While the panel is open the other buttons and the start choice leave the tab order.
    for (QWidget* w : {static_cast<QWidget*>(butNew_), static_cast<QWidget*>(butSelect_),
                       static_cast<QWidget*>(butDelete_), static_cast<QWidget*>(optTrans_),
                       static_cast<QWidget*>(optUpdate_)})
        w->setFocusPolicy(shown ? Qt::NoFocus : Qt::StrongFocus);
    // Opening the panel disables Open and Delete and moves the default to Create, so Enter
    // creates; closing restores Open as default and takes both buttons' states from the session.
    if (shown) {
        butSelect_->setEnabled(false);
        butDelete_->setEnabled(false);
        butSelect_->setDefault(false);
        butCreate_->setDefault(true);
        txtNewAcct_->setFocus();
    } else {
        butCreate_->setDefault(false);
        butSelect_->setDefault(true);
        butSelect_->setEnabled(session_.openEnabled());
        butDelete_->setEnabled(session_.deleteEnabled());
    }
    // The dialog grows or shrinks to fit the panel.
    adjustSize();
}

void TfrmAccount::butNewClick() {
    // Clearing the name also disables Create through textChanged; type, method and balance keep
    // their last values.
    txtNewAcct_->clear();
    setNewPanelShown(true);
}

void TfrmAccount::butCancelNewAccountClick() {
    setNewPanelShown(false);
}

// The texts go to the session as typed, commas in the balance included; the tree is rebuilt and
// the panel closed whether or not the account was made.
void TfrmAccount::butCreateClick() {
    SessionMessage message;
    runGuarded(this, [&] {
        message = session_.create(txtNewAcct_->text(), cboType_->currentText(),
                                  cboMethod_->currentText(), meStartBal_->text());
    });
    refreshTree();
    setNewPanelShown(false);
    showSessionState();
    if (!message.isEmpty())
        showMessage(this, message.text, MessageKind::Warning);
}

void TfrmAccount::butDeleteClick() {
    SessionMessage message;
    runGuarded(this, [&] {
        // Asking inside the guarded block keeps the question and the delete in one call; with no
        // question, yes is false and deleteSelected still runs, so the session decides what to
        // report.
        const std::optional<QString> question = session_.deleteQuestion();
        showSessionState();
        const bool yes = question && showMessage(this, *question, MessageKind::Confirmation,
                                                 MessageButtons::YesNo) == MessageResult::Yes;
        message = session_.deleteSelected(yes);
    });
    // The tree is rebuilt so a removed folder disappears, leaving nothing selected.
    refreshTree();
    showSessionState();
    if (!message.isEmpty())
        showMessage(this, message.text, MessageKind::Warning);
}

} // namespace holdfolio
