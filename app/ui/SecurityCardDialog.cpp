/*
 * Edits security cards, the per-security details held in the account database. SecurityCardDialog
 * is a frameless modal form used in three modes. Entry fills the name and symbol from its caller
 * and fixes the name. NewCard starts blank. View loads the card named by its caller and saves as
 * an update keyed on that name. SecurityCardListWindow is a frameless, always-on-top tool window
 * that lists all cards, opens the dialog for New and Edit, and deletes after a confirmation; it
 * reloads whenever the account emits cardsChanged. Both windows have a coloured heading bar that
 * drags them, since neither has a title bar. The database work runs inside runGuarded.
 */
#include "app/ui/SecurityCardDialog.h"

#include "app/ledger/SecurityCards.h"
#include "app/store/Account.h"
#include "app/ui/Icons.h"
#include "app/ui/MessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace holdfolio {
namespace {

// Moves the window of the label it watches while the label is dragged.
class DragHandle : public QObject {
public:
    using QObject::QObject;

protected:
    // A press records the cursor's offset from the window's top-left corner; a move with the left
    // button held keeps that offset. For example, with the window at (100,100), a press at
    // (150,110) gives an offset of (50,10), and moving to (200,130) puts the window at (150,120).
    // The filter returns false, so the label still gets every event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched)->window();
        if (event->type() == QEvent::MouseButtonPress) {
            offset_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - w->pos();
        } else if (event->type() == QEvent::MouseMove &&
                   (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            w->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - offset_);
        }
        return false;
    }

private:
    // The offset is set on each press and used only while the left button is held.
    QPoint offset_;
};

// The picture and the heading across the top of a borderless window; dragging either moves it.
QWidget* heading(const QString& text, QWidget* parent) {
    // Filling the bar's background is needed for its palette window colour to show behind the
    // picture and the heading.
    auto* bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0, 51, 102));
    p.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(p);
    auto* row = new QHBoxLayout(bar);
    auto* picture = new QLabel(bar);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(icons::application().pixmap(32, 32));
    auto* label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("lblHeading"));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    row->addWidget(picture);
    row->addWidget(label, 1);
    // Both the picture and the heading take the drag, so any spot on the bar except its margins
    // moves the window.
    dragWindowBy(picture);
    dragWindowBy(label);
    return bar;
}

void warn(QWidget* parent, const QString& text) {
    showMessage(parent, text, MessageKind::Warning);
}

} // namespace

// In a Qt input mask, 0 is an optional digit and 9 a required one, and _ marks unfilled places.
// The limit of 13 is the length of the mask's template.
void setPhoneMask(QLineEdit* box) {
    // Area code optional, then seven digits.
    box->setInputMask(QStringLiteral("(000)999-9999;_"));
    box->setMaxLength(13);
}

// The display text keeps the mask's brackets and dash and shows unfilled places as _, and these
// become spaces. For example, a number typed without an area code reads "(   )555-1234".
QString phoneBoxText(const QLineEdit* box) {
    QString text = box->displayText();
    return text.replace(u'_', u' ');
}

void dragWindowBy(QWidget* handle) {
    // The filter is parented to the handle, so it is deleted together with the handle.
    handle->installEventFilter(new DragHandle(handle));
}

SecurityCardDialog::SecurityCardDialog(Account& account, Mode mode, const QString& name,
                                       QWidget* parent, const QString& symbol,
                                       const QString& exchange)
    : QDialog(parent), account_(account), mode_(mode), txtSymbol_(new QLineEdit(this)),
      cboSecurity_(new QComboBox(this)), mePhone_(new QLineEdit(this)),
      cboType_(new QComboBox(this)), cboExchange_(new QComboBox(this)),
      cboIndustry_(new QComboBox(this)) {
    setObjectName(QStringLiteral("TfrmSecurityInfo"));
    // The caption tells the modes apart, as the callers set it.
    setWindowTitle(mode == Mode::Entry ? QStringLiteral("Security Information")
                                       : QStringLiteral("Security Information "));
    // Without a frame, the window gets no title bar; the heading bar and the border from the style
    // sheet take its place.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setMinimumSize(253, 272);

    txtSymbol_->setObjectName(QStringLiteral("txtSymbol"));
    txtSymbol_->setMaxLength(10);
    // textEdited fires only for typing, so the setText here does not fire it again. The cursor is
    // restored because setText moves it to the end.
    connect(txtSymbol_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = txtSymbol_->cursorPosition();
        txtSymbol_->setText(symbolText(text));
        txtSymbol_->setCursorPosition(at);
    });
    cboSecurity_->setObjectName(QStringLiteral("cboSecurity"));
    cboSecurity_->setEditable(true);
    cboSecurity_->lineEdit()->setMaxLength(35);
    connect(cboSecurity_, &QComboBox::editTextChanged, this, &SecurityCardDialog::nameEdited);
    mePhone_->setObjectName(QStringLiteral("mePhone"));
    setPhoneMask(mePhone_);
    cboType_->setObjectName(QStringLiteral("cboType"));
    cboType_->addItems(securityTypes());
    cboExchange_->setObjectName(QStringLiteral("cboExchange"));
    cboExchange_->setEditable(true);
    cboExchange_->addItems(exchangeNames());
    cboExchange_->setToolTip(QStringLiteral("Type your own if not listed"));
    // Index -1 leaves the exchange blank until one is chosen or typed.
    cboExchange_->setCurrentIndex(-1);
    cboIndustry_->setObjectName(QStringLiteral("cboIndustry"));
    cboIndustry_->setEditable(true);
    cboIndustry_->addItems(industryNames());
    cboIndustry_->setCurrentIndex(-1);

    auto* lookup = new QToolButton(this);
    lookup->setObjectName(QStringLiteral("butLookup"));
    lookup->setText(QStringLiteral("..."));
    lookup->setToolTip(QStringLiteral("Launch Symbol Lookup"));
    auto* symbolRow = new QHBoxLayout;
    symbolRow->addWidget(txtSymbol_, 1);
    symbolRow->addWidget(lookup);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Security Symbol"), symbolRow);
    form->addRow(QStringLiteral("Security Name"), cboSecurity_);
    form->addRow(QStringLiteral("Company Phone#"), mePhone_);
    form->addRow(QStringLiteral("Type"), cboType_);
    form->addRow(QStringLiteral("Exchange"), cboExchange_);
    form->addRow(QStringLiteral("Industry"), cboIndustry_);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("butok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &SecurityCardDialog::save);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("butCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(9, 6, 9, 9);
    body->addLayout(form);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading(QStringLiteral("Security Information"), this));
    layout->addLayout(body);
    setStyleSheet(QStringLiteral("#TfrmSecurityInfo { border: 1px solid palette(dark); }"));

    // Stock is the starting type; View mode then overwrites it from the loaded card, or clears it
    // when no card is found.
    cboType_->setCurrentText(QStringLiteral("Stock"));
    if (mode == Mode::Entry) {
        cboSecurity_->setEditText(name.trimmed());
        // In Entry mode the name comes from the caller and cannot be edited here.
        cboSecurity_->setEnabled(false);
        txtSymbol_->setText(symbolText(symbol.trimmed()));
        if (!exchange.isEmpty())
            cboExchange_->setEditText(exchange);
    } else if (mode == Mode::View) {
        // The trimmed name is kept apart from the editable field, so a save in View mode updates
        // the card stored under the name it was opened with, even if the user changes the name.
        selected_ = name.trimmed();
        std::optional<SecurityCard> card;
        runGuarded(this, [&] { card = loadCard(account_.db(), selected_); });
        if (card) {
            cboSecurity_->setEditText(card->security);
            txtSymbol_->setText(card->symbol);
            cboType_->setCurrentText(typeEntryFor(card->type));
            mePhone_->setText(card->phone);
            cboExchange_->setEditText(card->exchange);
            cboIndustry_->setEditText(card->industry);
        } else {
            cboType_->setCurrentIndex(-1);
        }
    }
    txtSymbol_->setFocus();
}

// An apostrophe in the name gets a warning, and the text is cut with cutAtApostrophe. Setting that
// text raises editTextChanged again, which returns at once when no apostrophe is left.
void SecurityCardDialog::nameEdited(const QString& text) {
    if (!text.contains(u'\''))
        return;
    warn(this, QString::fromLatin1(kMsgApostrophe));
    cboSecurity_->setEditText(cutAtApostrophe(text));
}

// The card is taken from the fields as they show now. The phone keeps its mask's brackets and
// dash, with unfilled places as spaces.
void SecurityCardDialog::save() {
    const SecurityCard card{cboSecurity_->currentText(), cboType_->currentText(),
                            txtSymbol_->text(),          cboIndustry_->currentText(),
                            cboExchange_->currentText(), phoneBoxText(mePhone_)};
    std::optional<QString> refusal;
    const bool ran = runGuarded(this, [&] {
        Database& db = account_.db();
        switch (mode_) {
        case Mode::Entry:
            // Entry passes true as insertCard's extra argument; NewCard uses the default.
            refusal = insertCard(db, card, true);
            break;
        case Mode::NewCard:
            refusal = insertCard(db, card);
            break;
        case Mode::View:
            refusal = updateSecurityInfo(db, selected_, card);
            break;
        }
    });
    // When the guarded work fails, the dialog stays open with its fields so the user can retry or
    // cancel.
    if (!ran)
        return;
    // A refusal from the card rules is shown as a warning, and the dialog stays open.
    if (refusal) {
        warn(this, *refusal);
        return;
    }
    accept();
}

SecurityCardListWindow::SecurityCardListWindow(Account& account, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      account_(&account), grid_(new QTableWidget(0, 3, this)) {
    setObjectName(QStringLiteral("TfrmPreviewInfo"));
    setWindowTitle(QStringLiteral("All Security Information"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(252, 250);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Security"), QStringLiteral("Type"), QStringLiteral("Symbol")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    // Column widths are measured in widths of 'x' in the grid's font. For example, at 7 pixels per
    // 'x' the columns are 119 and 50 pixels, and the symbol column takes the rest.
    const int ch = grid_->fontMetrics().horizontalAdvance(u'x');
    grid_->setColumnWidth(0, 17 * ch);
    grid_->setColumnWidth(1, 6 * ch + 8);
    grid_->horizontalHeader()->setStretchLastSection(true);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &SecurityCardListWindow::editCard);

    auto* buttons = new QHBoxLayout;
    // Each button gets an object name, a caption and a member slot; all three share the row before
    // Close.
    const auto button = [&](const char* name, const QString& text,
                            void (SecurityCardListWindow::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1StringView(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("butNew", QStringLiteral("New"), &SecurityCardListWindow::newCard);
    button("butEdit", QStringLiteral("Edit"), &SecurityCardListWindow::editCard);
    button("butDelete", QStringLiteral("Delete"), &SecurityCardListWindow::deleteCard);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("butClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(grid_, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading(QStringLiteral("All Security Information"), this));
    layout->addLayout(body);

    // A save anywhere (this list's card windows, the entry form, a rename) shows here at once;
    // a closed account takes the list with it.
    connect(&account, &Account::cardsChanged, this, &SecurityCardListWindow::reload);
    // When the account object is destroyed, the window closes and, with delete-on-close, goes with
    // it.
    connect(&account, &QObject::destroyed, this, &QWidget::close);
    reload();
}

void SecurityCardListWindow::reload() {
    if (!account_)
        return;
    // The selection is kept by security name, not by row, so it survives rows being added or
    // removed. If that name is gone, the first row is selected.
    const QString keep = selectedName();
    std::vector<CardListRow> rows;
    runGuarded(this, [&] { rows = listCards(account_->db()); });
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const CardListRow& row = rows[std::size_t(r)];
        grid_->setItem(r, 0, new QTableWidgetItem(row.security));
        grid_->setItem(r, 1, new QTableWidgetItem(row.type));
        grid_->setItem(r, 2, new QTableWidgetItem(row.symbol));
        if (row.security == keep)
            grid_->selectRow(r);
    }
    if (grid_->currentRow() < 0 && grid_->rowCount() > 0)
        grid_->selectRow(0);
}

QString SecurityCardListWindow::selectedName() const {
    const int row = grid_->currentRow();
    // This returns empty when no row is current or the cell has no item; the edit and delete
    // actions do nothing then.
    return row < 0 || !grid_->item(row, 0) ? QString() : grid_->item(row, 0)->text();
}

void SecurityCardListWindow::newCard() {
    if (!account_)
        return;
    SecurityCardDialog card(*account_, SecurityCardDialog::Mode::NewCard, {}, this);
    // The dialog is modal and lives only for this call. The list refreshes through the
    // cardsChanged connection, not here.
    card.exec();
    grid_->setFocus();
}

void SecurityCardListWindow::editCard() {
    if (!account_ || selectedName().isEmpty())
        return;
    SecurityCardDialog card(*account_, SecurityCardDialog::Mode::View, selectedName(), this);
    card.exec();
    grid_->setFocus();
}

void SecurityCardListWindow::deleteCard() {
    const QString name = selectedName();
    if (!account_ || name.isEmpty())
        return;
    QString question;
    // The confirmation text comes from the database. If reading it fails, nothing is asked and
    // nothing is deleted.
    if (!runGuarded(this, [&] { question = deleteCardQuestion(account_->db(), name); }))
        return;
    if (showMessage(this, question, MessageKind::Confirmation, MessageButtons::OkCancel) !=
        MessageResult::Ok)
        return;
    // The qualified name calls the free deleteCard function, not this member of the same name.
    runGuarded(this, [&] { holdfolio::deleteCard(account_->db(), name); });
}

void SecurityCardListWindow::keyPressEvent(QKeyEvent* event) {
    // With no title bar, Escape is a keyboard way to close the window; every other key goes to the
    // base class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace holdfolio
