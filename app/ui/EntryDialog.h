// The entry form: one transaction entered or corrected on the panel of its kind (trades,
// dividends, split, interest, cash). It shows the figures the ledger computes as the boxes
// change, runs the ledger's checks when a box is left, and hands the entry to the ledger on OK;
// every decision and message comes from there. A stored entry is announced by the account.
#pragma once

#include "app/session/EntryStart.h"
#include "app/valuation/Holdings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace holdfolio {

class Account;

class EntryDialog : public QDialog {
    Q_OBJECT
public:
    // totals: the main window's firm view and last cash balance, which a stored entry updates.
    EntryDialog(Account& account, valuation::TotalsState& totals, const EntrySetup& setup,
                QWidget* parent = nullptr);

    // A sequence check or the Cancel button discarded the entry.
    bool cancelled() const { return cancelled_; }
    // The ROWID of the row OK stored, 0 until then.
    qint64 storedRow() const { return storedRow_; }
    // The entry as the boxes hold it now.
    ledger::EntryDraft draft() const;
    ledger::CashDraft cashDraft() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Panel { Trade, Dividends, Split, Interest, Cash };

    void build();
    QGroupBox* buildTradePanel();
    QGroupBox* buildDividendPanel();
    QGroupBox* buildSplitPanel();
    QGroupBox* buildInterestPanel();
    QGroupBox* buildCashPanel();
    QWidget* firmRow(QComboBox*& box, const char* name);
    void fillLists();
    void applySetup();
    void showPanel(Panel panel);
    void setKind(ledger::EntryKind kind);
    void chooseDividendKind(ledger::EntryKind kind);
    void chooseCashKind(int row);
    void showPreviousBalance();
    void setTabChain();

    void computeTrade();
    void computeDividend();
    void computeSplit();

    // The checks of the box being left; false when the focus goes back to it or the entry was
    // cancelled.
    bool leaveBox(QWidget* box);
    bool leavePrice();
    bool leaveShares();
    bool leaveDate();
    void leaveDividendBox(QWidget* box);
    bool sequenceCheck(const std::optional<QString>& warning);
    void keepFocus(QWidget* box);
    void cancelEntry();

    void record();
    void recordCash();
    void warn(const QString& text);

    Account& account_;
    valuation::TotalsState& totals_;
    EntrySetup setup_;
    ledger::EntryKind kind_ = ledger::EntryKind::Buy;
    ledger::CashKind cashKind_ = ledger::CashKind::Deposit;
    Panel panel_ = Panel::Trade;
    QDate openedDate_;
    bool cancelled_ = false;
    bool closing_ = false;
    bool tradePaused_ = false;
    bool checking_ = false;
    qint64 storedRow_ = 0;

    QLabel* lblSecurity_;
    QComboBox* cboSecurity_;
    QLabel* lblDate_;
    QDateEdit* dpBuy_;
    QFrame* figures_;
    QLabel* lblGrossc_;
    QLabel* lblComc_;
    QLabel* lblNetc_;
    QLabel* lblDiscountTitle_;
    QLabel* lblDiscountc_;

    QGroupBox* grpBuy_;
    QLineEdit* dbeShares_;
    QLineEdit* txtfracPrice_;
    QLineEdit* dbeCommission_;
    QLineEdit* dbeOther_;
    QLineEdit* dbeMem_;
    QComboBox* cboFirm_;
    QFrame* panPosition_;
    QLabel* lblTotShares_;
    QLabel* lblTotCost_;
    QLabel* lblAvgPrice_;
    QLabel* lblValue_;

    QGroupBox* grpDividends_;
    QRadioButton* optReinvested_;
    QRadioButton* optCash_;
    QRadioButton* optPaidInShares_;
    QWidget* panReinvested_;
    QLineEdit* dbeSharesR_;
    QLineEdit* dbePriceR_;
    QLineEdit* dbeCommissionR_;
    QLineEdit* dbeDiscount_;
    QComboBox* cboTaxRe_;
    QLineEdit* dbeMemoRdiv_;
    QComboBox* cboRDiv_;
    QWidget* panCash_;
    QLineEdit* dbeAmountPaid_;
    QComboBox* cboTaxCash_;
    QLineEdit* dbeMemoCash_;
    QComboBox* cboFirmCashDiv_;

    QGroupBox* grpSplit_;
    QLineEdit* dbeSplitFrac1_;
    QLineEdit* dbeSplitFrac2_;
    QLineEdit* dbeSplitMemo_;
    QComboBox* cboFirmSplit_;
    QLabel* lblAdjShares_;
    QLabel* lblSplitAvg_;
    QLabel* lblSplitCost_;
    QLabel* lblExtraShares_;

    QGroupBox* grpInterest_;
    QLineEdit* dbeAmtInt_;
    QComboBox* cboTaxStatusInt_;
    QLineEdit* dbeMemoInt_;
    QComboBox* cboFirmInt_;

    QGroupBox* grpCashTrans_;
    QListWidget* optTransType_;
    QLabel* lblCashKind_;
    QLabel* lblAmount_;
    QLineEdit* dbeAmount_;
    QLineEdit* dbeCashMemo_;
    QCheckBox* cboCashAdjFirm_;
    QFrame* panPrevBalance_;
    QLabel* lblPrevBalance_;
    QComboBox* cboFirmCash_;
    QPushButton* butCashTrans_;
    QPushButton* butCashCancel_;

    QPushButton* butRecord_;
    QPushButton* butCancel_;
};

} // namespace holdfolio
