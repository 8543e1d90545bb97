// The security card window and the card list window. The card window makes or edits one card
// in one of three modes; the list shows every card with New, Edit and Delete. Both call the
// ledger for every decision and message; the account announces what a save changed.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace holdfolio {

class Account;

// The phone box of the card and firm windows: an optional area code in parentheses, three
// digits, a hyphen and four digits; its text keeps the punctuation and blanks where nothing
// was typed.
void setPhoneMask(QLineEdit* box);
QString phoneBoxText(const QLineEdit* box);

// Lets a borderless window be moved by dragging one of its labels.
void dragWindowBy(QWidget* handle);

class SecurityCardDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        Entry,   // a card for the security being entered: the name is given and locked
        View,    // view and edit the card of the given name
        NewCard, // a new card from the list, nothing filled in
    };
    // name: the security of Entry and View; symbol and exchange: what the entry hands over.
    SecurityCardDialog(Account& account, Mode mode, const QString& name = {},
                       QWidget* parent = nullptr, const QString& symbol = {},
                       const QString& exchange = {});

    Mode mode() const { return mode_; }

private:
    void nameEdited(const QString& text);
    void save();

    Account& account_;
    Mode mode_;
    QString selected_; // the card loaded, as lblSelect holds it
    QLineEdit* txtSymbol_;
    QComboBox* cboSecurity_;
    QLineEdit* mePhone_;
    QComboBox* cboType_;
    QComboBox* cboExchange_;
    QComboBox* cboIndustry_;
};

class SecurityCardListWindow : public QWidget {
    Q_OBJECT
public:
    explicit SecurityCardListWindow(Account& account, QWidget* parent = nullptr);

    void reload();
    // The name of the selected row as stored; empty when none is selected.
    QString selectedName() const;
    void newCard();
    void editCard();
    void deleteCard();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<Account> account_;
    QTableWidget* grid_;
};

} // namespace holdfolio
