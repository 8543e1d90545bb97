/*
 * Records one entry (a trade, dividend, split, interest or cash transaction) in an account's
 * database. The constructor builds all five panels, fills the security and firm lists, then
 * applies the EntrySetup, which picks one panel through showPanel; panel_ then decides which boxes
 * draft() reads and which live-figure function may run. Typing in a panel recomputes its figures
 * through the ledger compute functions, and an event filter on chosen boxes runs ledger checks
 * when focus leaves a box; a failed sequence check cancels the whole entry. record() and
 * recordCash() store through the ledger and accept, or show the ledger's messages and keep the
 * dialog open. The closing_ and checking_ flags keep those focus-out checks from running while the
 * dialog closes or while a check is already under way.
 */
#include "app/ui/EntryDialog.h"

#include "app/ledger/Recording.h"
#include "app/session/ActivityListState.h"
#include "app/store/Account.h"
#include "app/ui/BrokerageDialogs.h"
#include "app/ui/MessageBox.h"
#include "app/ui/SecurityCardDialog.h"
#include "common/DateText.h"
#include "common/FormatFloat.h"
#include "common/PriceText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

namespace holdfolio {

using ledger::CashKind;
using ledger::EntryKind;

namespace {

// A line edit with the given object name, parented to the panel it sits on.
QLineEdit* box(QWidget* parent, const char* name) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1StringView(name));
    return b;
}

// Starts with no item chosen (index -1), so the box is empty until the setup or the user fills it;
// NoInsert keeps text typed into an editable box from being added to its list.
QComboBox* listBox(QWidget* parent, const char* name, const QStringList& items, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1StringView(name));
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

// A framed, right-aligned label for a computed figure, with a minimum width that fits a value as
// wide as 9,999,999.99, so the layout does not jump as figures change.
QLabel* figure(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1StringView(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("9,999,999.99")));
    return l;
}

// Adds "caption  widget" as a row of a two-column grid.
void addRow(QGridLayout* grid, const QString& caption, QWidget* w) {
    // Takes the grid's current row count as the new row, so rows appear in the order of the calls.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(w, row, 1);
}

// The price box takes digits, the decimal point, the fraction separators and the blank; other
// typed characters are dropped. Keys without text (Tab, arrows, Enter) pass.
bool priceKeyAccepted(const QKeyEvent* key) {
    // Backspace and keys with no text (Tab, arrows) always pass; for other keys only the first
    // character of the text is judged.
    if (key->key() == Qt::Key_Backspace || key->text().isEmpty())
        return true;
    const QChar c = key->text().at(0);
    // Non-printing characters, such as the text of Enter, pass on to the box.
    if (!c.isPrint())
        return true;
    // For "2 13/16" typed key by key, the digits, the blank and the slash all pass; a letter or a
    // comma is dropped. The backslash is accepted too.
    return c.isDigit() || c == u'.' || c == u'/' || c == u'\\' || c == u' ';
}

// Keys that pause the live trade figures: a fraction is being typed.
bool pausesFigures(const QKeyEvent* key) {
    // Backspace, the blank and the slash mark a mixed fraction in progress, such as "2 1/", whose
    // partial text is not yet the price meant; the price box's textChanged handler skips
    // computeTrade while tradePaused_ is set.
    return key->key() == Qt::Key_Backspace || key->text() == QLatin1StringView(" ") ||
           key->text() == QLatin1StringView("/");
}

} // namespace

// The order matters: applySetup writes into widgets that build creates, and fillLists must run
// first so that applySetup's choices find their list items.
EntryDialog::EntryDialog(Account& account, valuation::TotalsState& totals, const EntrySetup& setup,
                         QWidget* parent)
    : QDialog(parent), account_(account), totals_(totals), setup_(setup) {
    setObjectName(QStringLiteral("TfrmAction"));
    build();
    fillLists();
    applySetup();
}

// Every panel is built up front and added to the one layout; showPanel later shows just one of
// them, and the fixed size constraint makes the dialog resize to fit whichever panel is visible.
void EntryDialog::build() {
    auto* top = new QGridLayout;
    dpBuy_ = new QDateEdit(this);
    dpBuy_->setObjectName(QStringLiteral("dpBuy"));
    dpBuy_->setCalendarPopup(true);
    dpBuy_->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    lblDate_ = new QLabel(QStringLiteral("Date"), this);
    lblDate_->setObjectName(QStringLiteral("lblDate"));
    lblDate_->setBuddy(dpBuy_);
    // Editable, so a security not yet in the list can be typed.
    cboSecurity_ = listBox(this, "cboSecurity", {}, true);
    cboSecurity_->setMinimumContentsLength(22);
    lblSecurity_ = new QLabel(QStringLiteral("Security Name"), this);
    lblSecurity_->setObjectName(QStringLiteral("lblSecurity"));
    lblSecurity_->setBuddy(cboSecurity_);
    top->addWidget(lblSecurity_, 0, 0);
    top->addWidget(cboSecurity_, 0, 1);
    top->addWidget(lblDate_, 1, 0);
    top->addWidget(dpBuy_, 1, 1, Qt::AlignLeft);

    // One figures frame serves both the trade and dividend panels; computeTrade and
    // computeDividend write into the same gross, commission and net labels.
    figures_ = new QFrame(this);
    figures_->setObjectName(QStringLiteral("panFigures"));
    auto* fig = new QGridLayout(figures_);
    fig->setContentsMargins(0, 0, 0, 0);
    lblGrossc_ = figure(figures_, "lblGrossc");
    lblComc_ = figure(figures_, "lblComc");
    lblNetc_ = figure(figures_, "lblNetc");
    lblDiscountc_ = figure(figures_, "lblDiscountc");
    lblDiscountTitle_ = new QLabel(QStringLiteral("Total W Discount"), figures_);
    fig->addWidget(new QLabel(QStringLiteral("Gross Amt")), 0, 0);
    fig->addWidget(lblGrossc_, 1, 0);
    fig->addWidget(new QLabel(QStringLiteral("Commission")), 0, 1);
    fig->addWidget(lblComc_, 1, 1);
    fig->addWidget(new QLabel(QStringLiteral("Net Amount")), 0, 2);
    fig->addWidget(lblNetc_, 1, 2);
    // The discount title spans the first two columns; showPanel shows it and its figure only for
    // dividends.
    fig->addWidget(lblDiscountTitle_, 2, 0, 1, 2, Qt::AlignRight);
    fig->addWidget(lblDiscountc_, 2, 2);

    grpBuy_ = buildTradePanel();
    grpDividends_ = buildDividendPanel();
    grpSplit_ = buildSplitPanel();
    grpInterest_ = buildInterestPanel();
    grpCashTrans_ = buildCashPanel();

    butRecord_ = new QPushButton(QStringLiteral("OK"), this);
    butRecord_->setObjectName(QStringLiteral("butRecord"));
    butCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    butCancel_->setObjectName(QStringLiteral("butCancel"));
    connect(butRecord_, &QPushButton::clicked, this, &EntryDialog::record);
    connect(butCancel_, &QPushButton::clicked, this, &EntryDialog::cancelEntry);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(butRecord_);
    buttons->addWidget(butCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(figures_);
    for (QGroupBox* g : {grpBuy_, grpDividends_, grpSplit_, grpInterest_, grpCashTrans_})
        layout->addWidget(g);
    layout->addLayout(buttons);
    // SetFixedSize ties the dialog size to the layout's size hint, so hiding and showing panels
    // shrinks or grows the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // These boxes get the key and focus-out handling of eventFilter; the list names widgets from
    // every panel, so it must come after the panel builders have run.
    for (QWidget* w : {static_cast<QWidget*>(dpBuy_), static_cast<QWidget*>(cboSecurity_),
                       static_cast<QWidget*>(txtfracPrice_), static_cast<QWidget*>(dbeShares_),
                       static_cast<QWidget*>(dbeCommission_), static_cast<QWidget*>(dbeOther_),
                       static_cast<QWidget*>(dbeSharesR_), static_cast<QWidget*>(dbePriceR_),
                       static_cast<QWidget*>(dbeCommissionR_), static_cast<QWidget*>(dbeDiscount_),
                       static_cast<QWidget*>(cboTaxRe_), static_cast<QWidget*>(dbeMemoRdiv_),
                       static_cast<QWidget*>(dbeAmountPaid_)})
        w->installEventFilter(this);

    // checkApostrophe may change the name as well as warn; writing it back with setEditText fires
    // editTextChanged again, this time with the changed text.
    connect(cboSecurity_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        QString name = text;
        if (auto w = ledger::checkApostrophe(name)) {
            warn(w->text);
            cboSecurity_->setEditText(name);
        }
    });
    // Runs last, since the chain names widgets from every panel.
    setTabChain();
}

// Returns a row holding an editable firm box and a "..." button; firmBox is a reference so the
// caller's member receives the new box.
QWidget* EntryDialog::firmRow(QComboBox*& firmBox, const char* name) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    firmBox = listBox(row, name, {}, true);
    firmBox->setMinimumContentsLength(16);
    auto* card = new QToolButton(row);
    card->setObjectName(QLatin1StringView(name) + QStringLiteral("Card"));
    card->setText(QStringLiteral("..."));
    card->setToolTip(QStringLiteral("Brokerage Information"));
    // The lambda captures the box pointer by value; the reference parameter only hands the box
    // back to the caller.
    QComboBox* target = firmBox;
    connect(card, &QToolButton::clicked, this, [this, target] {
        // The card dialog gets the box's trimmed firm text and the box itself.
        FirmCardDialog dialog(account_.db(), target->currentText().trimmed(), target, this);
        dialog.exec();
    });
    h->addWidget(firmBox, 1);
    h->addWidget(card);
    return row;
}

QGroupBox* EntryDialog::buildTradePanel() {
    auto* g = new QGroupBox(this);
    g->setObjectName(QStringLiteral("grpBuy"));
    auto* grid = new QGridLayout(g);
    dbeShares_ = box(g, "dbeShares");
    txtfracPrice_ = box(g, "txtfracPrice");
    txtfracPrice_->setToolTip(
        QStringLiteral("Type in price in decimal or fraction  (ex: 2.8125 or 2 13/16)"));
    dbeCommission_ = box(g, "dbeCommission");
    dbeOther_ = box(g, "dbeOther");
    dbeMem_ = box(g, "dbeMem");
    addRow(grid, QStringLiteral("Shares"), dbeShares_);
    addRow(grid, QStringLiteral("Price"), txtfracPrice_);
    // The example line takes a row of its own under the Price row, in the box column.
    grid->addWidget(new QLabel(QStringLiteral("(ex: 2.5 or 2 1/2)")), grid->rowCount(), 1);
    addRow(grid, QStringLiteral("Commission"), dbeCommission_);
    addRow(grid, QStringLiteral("Other"), dbeOther_);
    addRow(grid, QStringLiteral("Memo"), dbeMem_);
    addRow(grid, QStringLiteral("Firm"), firmRow(cboFirm_, "cboFirm"));

    panPosition_ = new QFrame(g);
    panPosition_->setObjectName(QStringLiteral("panPosition"));
    panPosition_->setFrameShape(QFrame::StyledPanel);
    auto* pos = new QGridLayout(panPosition_);
    lblTotShares_ = figure(panPosition_, "lblTotShares");
    lblTotCost_ = figure(panPosition_, "lblTotCost");
    lblAvgPrice_ = figure(panPosition_, "lblAvgPrice");
    lblValue_ = figure(panPosition_, "lblValue");
    addRow(pos, QStringLiteral("Total Shares"), lblTotShares_);
    addRow(pos, QStringLiteral("Total Cost"), lblTotCost_);
    addRow(pos, QStringLiteral("Avg Price"), lblAvgPrice_);
    addRow(pos, QStringLiteral("Value"), lblValue_);
    // The position panel spans both columns; its visibility is set by showPanel and then by
    // computeTrade's showPosition.
    grid->addWidget(panPosition_, grid->rowCount(), 0, 1, 2);

    // Every change in these four boxes recomputes the trade, except a price change while
    // tradePaused_ is set; leavePrice clears the pause and recomputes once the price is complete.
    for (QLineEdit* b : {dbeShares_, txtfracPrice_, dbeCommission_, dbeOther_})
        connect(b, &QLineEdit::textChanged, this, [this, b] {
            if (b != txtfracPrice_ || !tradePaused_)
                computeTrade();
        });
    return g;
}

QGroupBox* EntryDialog::buildDividendPanel() {
    auto* g = new QGroupBox(this);
    g->setObjectName(QStringLiteral("grpDividends"));
    auto* v = new QVBoxLayout(g);
    auto* options = new QHBoxLayout;
    optReinvested_ = new QRadioButton(QStringLiteral("Reinvested "), g);
    optReinvested_->setObjectName(QStringLiteral("optReinvested"));
    optCash_ = new QRadioButton(QStringLiteral("Cash "), g);
    optCash_->setObjectName(QStringLiteral("optCash"));
    optPaidInShares_ = new QRadioButton(QStringLiteral("Paid In Shares "), g);
    optPaidInShares_->setObjectName(QStringLiteral("optPaidInShares"));
    for (QRadioButton* o : {optReinvested_, optCash_, optPaidInShares_})
        options->addWidget(o);
    v->addLayout(options);
    // A click goes through chooseDividendKind, which also sets the title, the other buttons'
    // checks and the visible sub-panel.
    connect(optReinvested_, &QRadioButton::clicked, this,
            [this] { chooseDividendKind(EntryKind::ReinvestedDividend); });
    connect(optCash_, &QRadioButton::clicked, this,
            [this] { chooseDividendKind(EntryKind::CashDividend); });
    connect(optPaidInShares_, &QRadioButton::clicked, this,
            [this] { chooseDividendKind(EntryKind::PaidInShares); });

    panReinvested_ = new QWidget(g);
    panReinvested_->setObjectName(QStringLiteral("panReinvested"));
    auto* r = new QGridLayout(panReinvested_);
    r->setContentsMargins(0, 0, 0, 0);
    dbeSharesR_ = box(panReinvested_, "dbeSharesR");
    dbePriceR_ = box(panReinvested_, "dbePriceR");
    dbeCommissionR_ = box(panReinvested_, "dbeCommissionR");
    dbeDiscount_ = box(panReinvested_, "dbeDiscount");
    // Tax status lists are not editable, so only a listed status can be picked.
    cboTaxRe_ = listBox(panReinvested_, "cboTaxRe", taxStatuses(), false);
    dbeMemoRdiv_ = box(panReinvested_, "dbeMemoRdiv");
    addRow(r, QStringLiteral("Shares"), dbeSharesR_);
    addRow(r, QStringLiteral("Price"), dbePriceR_);
    addRow(r, QStringLiteral("Commission"), dbeCommissionR_);
    addRow(r, QStringLiteral("Discount per/Share"), dbeDiscount_);
    addRow(r, QStringLiteral("Tax Status"), cboTaxRe_);
    addRow(r, QStringLiteral("Memo"), dbeMemoRdiv_);
    addRow(r, QStringLiteral("Firm"), firmRow(cboRDiv_, "cboRDiv"));
    v->addWidget(panReinvested_);
    // Connected straight to computeDividend, which returns at once unless the dividend panel is
    // showing.
    for (QLineEdit* b : {dbeSharesR_, dbePriceR_, dbeCommissionR_, dbeDiscount_})
        connect(b, &QLineEdit::textChanged, this, &EntryDialog::computeDividend);

    panCash_ = new QWidget(g);
    panCash_->setObjectName(QStringLiteral("panCash"));
    auto* c = new QGridLayout(panCash_);
    c->setContentsMargins(0, 0, 0, 0);
    dbeAmountPaid_ = box(panCash_, "dbeAmountPaid");
    cboTaxCash_ = listBox(panCash_, "cboTaxCash", taxStatuses(), false);
    dbeMemoCash_ = box(panCash_, "dbeMemoCash");
    addRow(c, QStringLiteral("Amount"), dbeAmountPaid_);
    addRow(c, QStringLiteral("Tax Status"), cboTaxCash_);
    addRow(c, QStringLiteral("Memo"), dbeMemoCash_);
    addRow(c, QStringLiteral("Firm"), firmRow(cboFirmCashDiv_, "cboFirmCashDiv"));
    v->addWidget(panCash_);
    return g;
}

QGroupBox* EntryDialog::buildSplitPanel() {
    auto* g = new QGroupBox(this);
    g->setObjectName(QStringLiteral("grpSplit"));
    auto* grid = new QGridLayout(g);
    dbeSplitFrac1_ = box(g, "dbeSplitFrac1");
    dbeSplitFrac2_ = box(g, "dbeSplitFrac2");
    auto* ratio = new QWidget(g);
    auto* h = new QHBoxLayout(ratio);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(dbeSplitFrac1_);
    h->addWidget(new QLabel(QStringLiteral("FOR ")));
    h->addWidget(dbeSplitFrac2_);
    addRow(grid, QStringLiteral("Split"), ratio);
    dbeSplitMemo_ = box(g, "dbeSplitMemo");
    addRow(grid, QStringLiteral("Memo"), dbeSplitMemo_);
    addRow(grid, QStringLiteral("Firm"), firmRow(cboFirmSplit_, "cboFirmSplit"));
    lblAdjShares_ = figure(g, "lblAdjShares");
    lblSplitAvg_ = figure(g, "lblSplitAvg");
    lblSplitCost_ = figure(g, "lblSplitCost");
    lblExtraShares_ = figure(g, "lblExtraShares");
    // Hidden, yet computeSplit still fills it from the split figures.
    lblExtraShares_->hide();
    addRow(grid, QStringLiteral("Adjusted Shares"), lblAdjShares_);
    addRow(grid, QStringLiteral("Average Price"), lblSplitAvg_);
    addRow(grid, QStringLiteral("Total Cost"), lblSplitCost_);
    // Text that is not a whole number is replaced by wholeNumberText's result; setText fires this
    // handler again with the new text, and computeSplit runs only for text already equal to its
    // whole-number form.
    for (QLineEdit* b : {dbeSplitFrac1_, dbeSplitFrac2_})
        connect(b, &QLineEdit::textChanged, this, [this, b](const QString& text) {
            const QString whole = ledger::wholeNumberText(text);
            if (whole != text) {
                b->setText(whole);
                return;
            }
            computeSplit();
        });
    return g;
}

QGroupBox* EntryDialog::buildInterestPanel() {
    auto* g = new QGroupBox(this);
    g->setObjectName(QStringLiteral("grpInterest"));
    auto* grid = new QGridLayout(g);
    dbeAmtInt_ = box(g, "dbeAmtInt");
    cboTaxStatusInt_ = listBox(g, "cboTaxStatusInt", taxStatuses(), false);
    dbeMemoInt_ = box(g, "dbeMemoInt");
    addRow(grid, QStringLiteral("Amount"), dbeAmtInt_);
    addRow(grid, QStringLiteral("Tax Status"), cboTaxStatusInt_);
    addRow(grid, QStringLiteral("Memo"), dbeMemoInt_);
    addRow(grid, QStringLiteral("Firm"), firmRow(cboFirmInt_, "cboFirmInt"));
    return g;
}

QGroupBox* EntryDialog::buildCashPanel() {
    auto* g = new QGroupBox(this);
    g->setObjectName(QStringLiteral("grpCashTrans"));
    auto* grid = new QGridLayout(g);
    optTransType_ = new QListWidget(g);
    optTransType_->setObjectName(QStringLiteral("optTransType"));
    optTransType_->addItems(cashTypeItems());
    // Tall enough for six rows plus the top and bottom frame.
    optTransType_->setFixedHeight(optTransType_->sizeHintForRow(0) * 6 +
                                  2 * optTransType_->frameWidth());
    // As wide as "Margin Interest" plus 24 pixels of room.
    optTransType_->setMinimumWidth(
        optTransType_->fontMetrics().horizontalAdvance(QStringLiteral("Margin Interest")) + 24);
    lblCashKind_ = new QLabel(g);
    lblCashKind_->setObjectName(QStringLiteral("lblCashKind"));
    QFont bold = lblCashKind_->font();
    bold.setBold(true);
    lblCashKind_->setFont(bold);
    // The kind list spans rows 0 and 1 of the first column; the kind name and the balance panel
    // stack beside it.
    grid->addWidget(optTransType_, 0, 0, 2, 1);
    grid->addWidget(lblCashKind_, 0, 1, Qt::AlignTop);
    panPrevBalance_ = new QFrame(g);
    panPrevBalance_->setObjectName(QStringLiteral("panPrevBalance"));
    auto* prev = new QVBoxLayout(panPrevBalance_);
    prev->setContentsMargins(0, 0, 0, 0);
    prev->addWidget(new QLabel(QStringLiteral("Cash Balance")));
    lblPrevBalance_ = figure(panPrevBalance_, "lblPrevBalance");
    prev->addWidget(lblPrevBalance_);
    grid->addWidget(panPrevBalance_, 1, 1, Qt::AlignTop);

    auto* fields = new QGridLayout;
    dbeAmount_ = box(g, "dbeAmount");
    lblAmount_ = new QLabel(QStringLiteral("Amount"), g);
    lblAmount_->setObjectName(QStringLiteral("lblAmount"));
    // Wide enough for "New Cash Balance", so switching the caption for a cash adjustment does not
    // resize the row.
    lblAmount_->setMinimumWidth(
        lblAmount_->fontMetrics().horizontalAdvance(QStringLiteral("New Cash Balance")));
    fields->addWidget(lblAmount_, 0, 0);
    fields->addWidget(dbeAmount_, 0, 1);
    dbeCashMemo_ = box(g, "dbeCashMemo");
    addRow(fields, QStringLiteral("Memo"), dbeCashMemo_);
    addRow(fields, QStringLiteral("Firm"), firmRow(cboFirmCash_, "cboFirmCash"));
    cboCashAdjFirm_ = new QCheckBox(QStringLiteral("Cash Adjust Selected Firm Only"), g);
    cboCashAdjFirm_->setObjectName(QStringLiteral("cboCashAdjFirm"));
    fields->addWidget(cboCashAdjFirm_, fields->rowCount(), 0, 1, 2);
    grid->addLayout(fields, 2, 0, 1, 2);

    butCashTrans_ = new QPushButton(QStringLiteral("OK"), g);
    butCashTrans_->setObjectName(QStringLiteral("butCashTrans"));
    butCashCancel_ = new QPushButton(QStringLiteral("Cancel"), g);
    butCashCancel_->setObjectName(QStringLiteral("butCashCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(butCashTrans_);
    buttons->addWidget(butCashCancel_);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Choosing a row goes to chooseCashKind. Toggling the checkbox always refreshes the previous
    // balance, while a firm change refreshes it only when the balance is for the selected firm
    // alone.
    connect(optTransType_, &QListWidget::currentRowChanged, this, &EntryDialog::chooseCashKind);
    connect(cboCashAdjFirm_, &QCheckBox::toggled, this, &EntryDialog::showPreviousBalance);
    connect(cboFirmCash_, &QComboBox::currentTextChanged, this, [this] {
        if (cboCashAdjFirm_->isChecked())
            showPreviousBalance();
    });
    // The cash panel has its own OK and Cancel, because showPanel hides the main buttons for cash;
    // its Cancel cancels the entry like the main one.
    connect(butCashTrans_, &QPushButton::clicked, this, &EntryDialog::recordCash);
    connect(butCashCancel_, &QPushButton::clicked, this, &EntryDialog::cancelEntry);
    return g;
}

// One chain covers the widgets of every panel; Tab only stops on widgets that are visible, so each
// panel gets its own part of the chain.
void EntryDialog::setTabChain() {
    const QList<QWidget*> chain = {
        dpBuy_,           cboSecurity_,    dbeShares_,       txtfracPrice_,   dbeCommission_,
        dbeOther_,        dbeMem_,         cboFirm_,         optReinvested_,  optCash_,
        optPaidInShares_, dbeSharesR_,     dbePriceR_,       dbeCommissionR_, dbeDiscount_,
        cboTaxRe_,        dbeMemoRdiv_,    cboRDiv_,         dbeAmountPaid_,  cboTaxCash_,
        dbeMemoCash_,     cboFirmCashDiv_, dbeSplitFrac1_,   dbeSplitFrac2_,  dbeSplitMemo_,
        cboFirmSplit_,    dbeAmtInt_,      cboTaxStatusInt_, dbeMemoInt_,     cboFirmInt_,
        optTransType_,    dbeAmount_,      dbeCashMemo_,     cboFirmCash_,    cboCashAdjFirm_,
        butCashTrans_,    butCashCancel_,  butRecord_,       butCancel_};
    // Links each widget to the next one in the list.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// Fills the security list and each of the six firm boxes from the database's pick lists.
void EntryDialog::fillLists() {
    Database& db = account_.db();
    cboSecurity_->addItems(pickList(db, ActivityListState::View::Stocks));
    const QStringList firms = pickList(db, ActivityListState::View::Firm);
    for (QComboBox* f :
         {cboFirm_, cboRDiv_, cboFirmCashDiv_, cboFirmSplit_, cboFirmInt_, cboFirmCash_}) {
        f->addItems(firms);
        // addItems on an empty combo box makes the first item current, so the choice is cleared
        // again to leave the box empty.
        f->setCurrentIndex(-1);
    }
    cboSecurity_->setCurrentIndex(-1);
}

// Copies the setup into the boxes of the panel for its kind; a cash setup fills the cash panel and
// returns before the security, which that panel does not use.
void EntryDialog::applySetup() {
    const ledger::EntryDraft& d = setup_.draft;
    setWindowTitle(setup_.caption);
    lblDate_->setText(setup_.dateLabel);
    if (setup_.cash) {
        const ledger::CashDraft& c = setup_.cashDraft;
        dpBuy_->setDate(c.date);
        cboFirmCash_->setEditText(c.firm);
        dbeAmount_->setText(c.amount);
        dbeCashMemo_->setText(c.memo);
        showPanel(Panel::Cash);
        // The row is the cash kind's integer value, and chooseCashKind maps rows back through its
        // kinds table, so the two orders must agree; the row change fires currentRowChanged, and
        // thus chooseCashKind.
        optTransType_->setCurrentRow(int(c.kind));
        return;
    }
    dpBuy_->setDate(d.date);
    cboSecurity_->setEditText(d.security);
    cboSecurity_->setEnabled(setup_.securityEnabled);
    // Set before showPanel, which reads kind_ to decide whether the position panel shows.
    kind_ = d.kind;
    switch (d.kind) {
    case EntryKind::Buy:
    case EntryKind::Sell:
    case EntryKind::Short:
    case EntryKind::Cover:
        dbeShares_->setText(d.shares);
        txtfracPrice_->setText(d.price);
        dbeCommission_->setText(d.commission);
        dbeOther_->setText(d.other);
        dbeMem_->setText(d.memo);
        cboFirm_->setEditText(d.firm);
        showPanel(Panel::Trade);
        // Runs after showPanel, because computeTrade returns unless panel_ is Trade.
        computeTrade();
        break;
    case EntryKind::ReinvestedDividend:
    case EntryKind::PaidInShares:
    case EntryKind::CashDividend:
        dbeSharesR_->setText(d.shares);
        dbePriceR_->setText(d.price);
        dbeCommissionR_->setText(d.commission);
        dbeDiscount_->setText(d.discount);
        dbeMemoRdiv_->setText(d.memo);
        // Both the reinvested and the cash boxes get the draft's values, so switching between the
        // dividend kinds keeps them.
        dbeMemoCash_->setText(d.memo);
        dbeAmountPaid_->setText(d.amount);
        cboRDiv_->setEditText(d.firm);
        cboFirmCashDiv_->setEditText(d.firm);
        cboTaxRe_->setCurrentText(d.taxStatus);
        cboTaxCash_->setCurrentText(d.taxStatus);
        showPanel(Panel::Dividends);
        // After showPanel, so that its computeDividend call sees the dividend panel.
        chooseDividendKind(d.kind);
        // A correction keeps the entry's kind: only the button of the original kind stays enabled.
        if (setup_.correction) {
            optReinvested_->setEnabled(d.kind == EntryKind::ReinvestedDividend);
            optCash_->setEnabled(d.kind == EntryKind::CashDividend);
            optPaidInShares_->setEnabled(d.kind == EntryKind::PaidInShares);
        }
        break;
    case EntryKind::Split:
        dbeSplitFrac1_->setText(d.splitNew);
        dbeSplitFrac2_->setText(d.splitOld);
        dbeSplitMemo_->setText(d.memo);
        cboFirmSplit_->setEditText(d.firm);
        showPanel(Panel::Split);
        computeSplit();
        break;
    case EntryKind::Interest:
        dbeAmtInt_->setText(d.amount);
        cboTaxStatusInt_->setCurrentText(d.taxStatus);
        dbeMemoInt_->setText(d.memo);
        cboFirmInt_->setEditText(d.firm);
        showPanel(Panel::Interest);
        break;
    }
}

// panel_ is what draft() and the three compute functions check, so it is set before any widget
// changes.
void EntryDialog::showPanel(Panel panel) {
    panel_ = panel;
    grpBuy_->setVisible(panel == Panel::Trade);
    grpDividends_->setVisible(panel == Panel::Dividends);
    grpSplit_->setVisible(panel == Panel::Split);
    grpInterest_->setVisible(panel == Panel::Interest);
    grpCashTrans_->setVisible(panel == Panel::Cash);
    figures_->setVisible(panel == Panel::Trade || panel == Panel::Dividends);
    lblDiscountTitle_->setVisible(panel == Panel::Dividends);
    lblDiscountc_->setVisible(panel == Panel::Dividends);
    // The cash panel has buttons of its own and no security.
    const bool cash = panel == Panel::Cash;
    for (QWidget* w : {static_cast<QWidget*>(cboSecurity_), static_cast<QWidget*>(lblSecurity_),
                       static_cast<QWidget*>(butRecord_), static_cast<QWidget*>(butCancel_)})
        w->setVisible(!cash);
    butRecord_->setDefault(!cash);
    butCashTrans_->setDefault(cash);
    panPosition_->setVisible(ledger::isSale(kind_));
}

// The title follows the kind, replacing the setup caption.
void EntryDialog::setKind(EntryKind kind) {
    kind_ = kind;
    setWindowTitle(ledger::caption(kind));
}

// Paid in shares has no price: the price, discount and commission boxes are disabled and emptied,
// each clear firing computeDividend, and the final call covers the kinds that clear nothing.
void EntryDialog::chooseDividendKind(EntryKind kind) {
    setKind(kind);
    optReinvested_->setChecked(kind == EntryKind::ReinvestedDividend);
    optCash_->setChecked(kind == EntryKind::CashDividend);
    optPaidInShares_->setChecked(kind == EntryKind::PaidInShares);
    panReinvested_->setVisible(kind != EntryKind::CashDividend);
    panCash_->setVisible(kind == EntryKind::CashDividend);
    const bool priced = kind != EntryKind::PaidInShares;
    for (QLineEdit* b : {dbePriceR_, dbeDiscount_, dbeCommissionR_}) {
        b->setEnabled(priced);
        if (!priced)
            b->clear();
    }
    computeDividend();
}

// Rows 0 to 4 pick a cash kind from the table; a row of -1 (no current row) is ignored, and any
// row past the table turns the entry into interest.
void EntryDialog::chooseCashKind(int row) {
    static const CashKind kinds[] = {CashKind::Deposit, CashKind::Withdrawal,
                                     CashKind::MarginInterest, CashKind::Fees,
                                     CashKind::CashAdjust};
    if (row < 0)
        return;
    if (row >= int(std::size(kinds))) {
        // Interest turns the cash entry into an interest entry of the cash account, for good.
        setup_.cash = false;
        setup_.draft = {};
        setup_.draft.kind = EntryKind::Interest;
        setup_.draft.date = QDate::currentDate();
        setup_.draft.security = QString::fromLatin1(ledger::kCashTrans);
        setup_.draft.firm = cboFirmCash_->currentText();
        setup_.securityEnabled = false;
        kind_ = EntryKind::Interest;
        setWindowTitle(ledger::caption(kind_));
        dpBuy_->setDate(setup_.draft.date);
        cboSecurity_->setEditText(setup_.draft.security);
        cboSecurity_->setEnabled(false);
        cboFirmInt_->setEditText(setup_.draft.firm);
        showPanel(Panel::Interest);
        dbeAmtInt_->setFocus();
        return;
    }
    cashKind_ = kinds[row];
    // A cash adjustment asks for the new balance rather than an amount: the caption changes, the
    // kind label hides, and the previous balance and the firm-only checkbox show.
    const bool adjust = cashKind_ == CashKind::CashAdjust;
    lblCashKind_->setText(ledger::cashKindName(cashKind_));
    lblCashKind_->setVisible(!adjust);
    lblAmount_->setText(adjust ? QStringLiteral("New Cash Balance") : QStringLiteral("Amount"));
    panPrevBalance_->setVisible(adjust);
    cboCashAdjFirm_->setVisible(adjust);
    if (adjust)
        showPreviousBalance();
}

// Does nothing unless the kind is a cash adjustment, so the checkbox and firm signals are harmless
// for other kinds; the balance comes from the database for the current cash draft, formatted with
// the money picture.
void EntryDialog::showPreviousBalance() {
    if (cashKind_ != CashKind::CashAdjust)
        return;
    runGuarded(this, [&] {
        lblPrevBalance_->setText(
            formatFloat(pictures::kMoney, ledger::previousCashBalance(account_.db(), cashDraft())));
    });
}

// Starts from the setup's draft, so fields no panel edits (the correction flag among them) carry
// over. Kind, security and date come from the shared boxes, and the rest only from the visible
// panel; the cash panel adds nothing, as cash entries go through cashDraft.
ledger::EntryDraft EntryDialog::draft() const {
    ledger::EntryDraft d = setup_.draft;
    d.kind = kind_;
    d.security = cboSecurity_->currentText();
    d.date = dpBuy_->date();
    switch (panel_) {
    case Panel::Trade:
        d.shares = dbeShares_->text();
        d.price = txtfracPrice_->text();
        d.commission = dbeCommission_->text();
        d.other = dbeOther_->text();
        d.memo = dbeMem_->text();
        d.firm = cboFirm_->currentText();
        break;
    case Panel::Dividends:
        if (kind_ == EntryKind::CashDividend) {
            d.amount = dbeAmountPaid_->text();
            d.taxStatus = cboTaxCash_->currentText();
            d.memo = dbeMemoCash_->text();
            d.firm = cboFirmCashDiv_->currentText();
        } else {
            d.shares = dbeSharesR_->text();
            d.price = dbePriceR_->text();
            d.commission = dbeCommissionR_->text();
            d.discount = dbeDiscount_->text();
            d.taxStatus = cboTaxRe_->currentText();
            d.memo = dbeMemoRdiv_->text();
            d.firm = cboRDiv_->currentText();
        }
        break;
    case Panel::Split:
        d.splitNew = dbeSplitFrac1_->text();
        d.splitOld = dbeSplitFrac2_->text();
        d.memo = dbeSplitMemo_->text();
        d.firm = cboFirmSplit_->currentText();
        break;
    case Panel::Interest:
        d.amount = dbeAmtInt_->text();
        d.taxStatus = cboTaxStatusInt_->currentText();
        d.memo = dbeMemoInt_->text();
        d.firm = cboFirmInt_->currentText();
        break;
    case Panel::Cash:
        break;
    }
    // Stamped anew on each call, so every check and the record itself get the time of that call.
    d.now = nowToSecond();
    return d;
}

// Builds the cash draft from the setup's one and the cash panel's boxes, with the firm-only choice
// from the checkbox.
ledger::CashDraft EntryDialog::cashDraft() const {
    ledger::CashDraft c = setup_.cashDraft;
    c.kind = cashKind_;
    c.date = dpBuy_->date();
    c.amount = dbeAmount_->text();
    c.memo = dbeCashMemo_->text();
    c.firm = cboFirmCash_->currentText();
    c.selectedFirmOnly = cboCashAdjFirm_->isChecked();
    c.now = nowToSecond();
    return c;
}

// Fills the shared figures and the position panel from the ledger's trade amounts for the current
// draft.
void EntryDialog::computeTrade() {
    if (panel_ != Panel::Trade)
        return;
    const ledger::TradeFigures f = ledger::computeTradeAmounts(draft());
    lblGrossc_->setText(f.gross);
    lblComc_->setText(f.tradingCost);
    lblNetc_->setText(f.net);
    // The box is disabled before "0" is written; that setText fires computeTrade again, and the
    // nested call skips this branch because the box is no longer enabled.
    if (f.otherGreyed && dbeOther_->isEnabled()) {
        dbeOther_->setEnabled(false);
        dbeOther_->setText(QStringLiteral("0"));
    }
    // The ledger's result decides the position panel, replacing the choice showPanel made from the
    // kind.
    panPosition_->setVisible(f.showPosition);
    lblTotShares_->setText(f.totalShares);
    lblTotCost_->setText(f.totalCost);
    lblAvgPrice_->setText(f.averagePrice);
    lblValue_->setText(f.value);
}

// Fills the shared figures and the total with discount from the ledger's dividend amounts.
void EntryDialog::computeDividend() {
    if (panel_ != Panel::Dividends)
        return;
    const ledger::DividendFigures f = ledger::computeDividendAmounts(draft());
    lblGrossc_->setText(f.gross);
    lblComc_->setText(f.commission);
    lblNetc_->setText(f.net);
    lblDiscountc_->setText(f.totalWithDiscount);
}

// Fills the split figures from the ledger's split amounts for the two ratio boxes.
void EntryDialog::computeSplit() {
    if (panel_ != Panel::Split)
        return;
    const ledger::SplitFigures f = ledger::computeSplitAmounts(draft());
    lblAdjShares_->setText(f.adjustedShares);
    lblSplitAvg_->setText(f.averagePrice);
    lblSplitCost_->setText(f.totalCost);
    lblExtraShares_->setText(f.extraShares);
}

// Each showing records the starting date, which leaveDate restores after a failed purchase-date
// check, and clears the cancel and pause flags.
void EntryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    openedDate_ = dpBuy_->date();
    cancelled_ = false;
    tradePaused_ = false;
    dpBuy_->setFocus();
}

// Key presses filter the price box and set or clear the figure pause; a focus-out runs the checks
// of the box being left.
bool EntryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab leaves the date box at once instead of stepping through its sections; the
        // sections fill one after the other as digits are typed, and the arrows move between
        // them.
        if (watched == dpBuy_ && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & ~Qt::ShiftModifier)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab);
            return true;
        }
        if (watched == txtfracPrice_) {
            // Returning true consumes a rejected key, so it never reaches the box.
            if (!priceKeyAccepted(key))
                return true;
            if (pausesFigures(key))
                tradePaused_ = true;
        } else if (watched == dbeShares_ || watched == dbeCommission_ || watched == dbeOther_) {
            // A key in another trade box ends any fraction pause.
            tradePaused_ = false;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or a drop-down taking the keyboard is no leaving; neither is Cancel.
        const QWidget* next = QApplication::focusWidget();
        // The focus-out is ignored when a message box or popup takes focus, when a Cancel button
        // gets it (so cancelling is not blocked by a check), while closing, and while a check is
        // running.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            next != butCancel_ && next != butCashCancel_ && !closing_ && !checking_) {
            QWidget* w = qobject_cast<QWidget*>(watched);
            // The date box's inner editor reports for the date box.
            if (w && w != dpBuy_ && dpBuy_->isAncestorOf(w))
                w = dpBuy_;
            // Focus moving to the widget itself or into one of its children is not leaving the
            // box.
            if (w && !(w->isAncestorOf(next) || w == next))
                leaveBox(w);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the check for the box being left; returns true when the box passes or has no check.
// checking_ stays set meanwhile, so focus-outs caused by the check's own messages do not start
// further checks.
bool EntryDialog::leaveBox(QWidget* w) {
    if (!w || closing_)
        return true;
    checking_ = true;
    bool stay = true;
    if (w == txtfracPrice_) {
        stay = leavePrice();
    } else if (w == dbeShares_) {
        stay = leaveShares();
    } else if (w == dpBuy_) {
        stay = leaveDate();
    } else if (w == cboSecurity_) {
        const ledger::EntryDraft d = draft();
        // Trades check the security against closed trades, except for the correction of a cover; a
        // failure cancels the entry.
        if (ledger::isTrade(kind_) && !(kind_ == EntryKind::Cover && d.correction))
            stay = sequenceCheck(ledger::closedTradeCheck(account_.db(), d));
    } else if (w->parentWidget() == panReinvested_ || w->parentWidget() == panCash_) {
        // Boxes of the two dividend sub-panels only lock the dividend kind; they never hold the
        // focus.
        leaveDividendBox(w);
    }
    checking_ = false;
    return stay;
}

// A decimals warning still lets the price be normalized and the figures computed, but keeps the
// focus; text that does not parse keeps the focus and leaves the figures as they are.
bool EntryDialog::leavePrice() {
    const QString text = txtfracPrice_->text().trimmed();
    bool ok = true;
    if (auto w = ledger::checkDecimals(text)) {
        warn(w->text);
        ok = false;
    }
    if (!text.isEmpty()) {
        const std::optional<double> price = parsePrice(text);
        if (!price) {
            keepFocus(txtfracPrice_);
            return false;
        }
        // A parsed price is written back as plain number text, so "2 13/16" becomes the decimal
        // text of 2.8125.
        txtfracPrice_->setText(plainNumberText(*price));
    }
    // The rewrite above may have come while paused, when textChanged skips computeTrade, so the
    // pause is cleared and the trade recomputed here.
    tradePaused_ = false;
    computeTrade();
    if (!ok)
        keepFocus(txtfracPrice_);
    return ok;
}

// The decimals check runs first; the shares-owned check runs only when it passes and the trade
// panel is showing. Either warning keeps the focus.
bool EntryDialog::leaveShares() {
    const QString text = dbeShares_->text();
    std::optional<ledger::EntryMessage> w = ledger::checkDecimals(text);
    if (!w && panel_ == Panel::Trade)
        w = ledger::checkSharesOwned(draft());
    if (!w)
        return true;
    warn(w->text);
    keepFocus(dbeShares_);
    return false;
}

// Only trades check the date: a correction against the entry it corrects, a new trade against
// closed trades; a failure cancels the entry.
bool EntryDialog::leaveDate() {
    if (!ledger::isTrade(kind_))
        return true;
    const ledger::EntryDraft d = draft();
    Database& db = account_.db();
    if (!sequenceCheck(d.correction ? ledger::correctionCheck(db, d)
                                    : ledger::closedTradeCheck(db, d)))
        return false;
    if (ledger::isSale(kind_)) {
        // For a sale, a failed purchase-date check restores the date the dialog was shown with and
        // keeps the focus on the date box.
        if (auto w = ledger::purchaseDateCheck(db, d)) {
            butRecord_->setDefault(false);
            warn(*w);
            dpBuy_->setDate(openedDate_);
            keepFocus(dpBuy_);
            return false;
        }
    }
    return true;
}

// Once boxes of one dividend kind hold values, the buttons of the other kinds are disabled, so
// switching kinds cannot lose them. For the cash amount box this happens only for a cash dividend.
void EntryDialog::leaveDividendBox(QWidget* w) {
    const auto filled = [](const QLineEdit* b) { return !b->text().trimmed().isEmpty(); };
    if (w == dbeAmountPaid_) {
        if (kind_ == EntryKind::CashDividend && filled(dbeAmountPaid_)) {
            optReinvested_->setEnabled(false);
            optPaidInShares_->setEnabled(false);
        }
        return;
    }
    if (kind_ == EntryKind::ReinvestedDividend &&
        (filled(dbeSharesR_) || filled(dbePriceR_) || filled(dbeDiscount_) ||
         filled(dbeCommissionR_))) {
        optCash_->setEnabled(false);
        optPaidInShares_->setEnabled(false);
    } else if (kind_ == EntryKind::PaidInShares && filled(dbeSharesR_)) {
        optReinvested_->setEnabled(false);
        optCash_->setEnabled(false);
    }
}

// No warning lets the focus move on; a warning is shown and cancels the whole entry, which record
// sees through cancelled_.
bool EntryDialog::sequenceCheck(const std::optional<QString>& warning) {
    if (!warning)
        return true;
    warn(*warning);
    cancelEntry();
    return false;
}

// A zero-time timer runs after the current focus change; with the box as the timer's context, the
// call is dropped if the box is gone by then.
void EntryDialog::keepFocus(QWidget* box) {
    // After the focus change under way has finished.
    QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
}

// The flag is set before reject, so record can tell that a check has cancelled the entry.
void EntryDialog::cancelEntry() {
    cancelled_ = true;
    reject();
}

// accept and reject both end here, so closing_ is set before the dialog hides and its focus-outs
// are ignored.
void EntryDialog::done(int result) {
    closing_ = true;
    QDialog::done(result);
}

void EntryDialog::warn(const QString& text) {
    showMessage(this, text, MessageKind::Warning);
}

// Does nothing while the dialog is hidden. The flag is cleared first, so that only a cancel from
// the check below stops the recording.
void EntryDialog::record() {
    if (!isVisible())
        return;
    cancelled_ = false;
    // The checks of the box being edited run first, as if it were left; a sequence check may
    // cancel the entry there.
    if (QWidget* focused = QApplication::focusWidget()) {
        leaveBox(focused);
        if (cancelled_)
            return;
    }
    // The draft is taken once; the retry after a new security card records the same draft.
    ledger::EntryDraft d = draft();
    runGuarded(this, [&] {
        ledger::EntryResult r = ledger::recordEntry(account_.db(), d, totals_);
        // A security without a card opens the card dialog for the trimmed name with the setup's
        // symbol and exchange; if it is not accepted, the dialog stays open, and if it is, the
        // entry is recorded once more.
        if (r.status == ledger::EntryResult::Status::NeedsCard) {
            SecurityCardDialog card(account_, SecurityCardDialog::Mode::Entry, d.security.trimmed(),
                                    this, setup_.cardSymbol, setup_.cardExchange);
            QApplication::beep();
            // Without a card the entry stays open for another try.
            if (card.exec() != QDialog::Accepted)
                return;
            r = ledger::recordEntry(account_.db(), d, totals_);
        }
        // The stored row id is kept for the caller before the dialog is accepted.
        if (r.stored()) {
            storedRow_ = r.rowid;
            accept();
            return;
        }
        // Messages marked Information show as information and all others as warnings; a second
        // NeedsCard result also ends here.
        for (const ledger::EntryMessage& m : r.messages)
            showMessage(this, m.text,
                        m.kind == ledger::EntryMessage::Kind::Information ? MessageKind::Information
                                                                          : MessageKind::Warning);
    });
}

// Records the cash draft in the database with the account totals; there is no card step, and every
// message shows as a warning.
void EntryDialog::recordCash() {
    if (!isVisible())
        return;
    runGuarded(this, [&] {
        const ledger::EntryResult r =
            ledger::recordCashTransaction(account_.db(), cashDraft(), totals_);
        if (r.stored()) {
            storedRow_ = r.rowid;
            accept();
            return;
        }
        for (const ledger::EntryMessage& m : r.messages)
            warn(m.text);
    });
}

} // namespace holdfolio
