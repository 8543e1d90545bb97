/*
 * Two dialogs over the brokerage firm records. BrokerageDialog lists every record from listFirms
 * in a read-only grid; moving the current row copies its trimmed cells into the edit boxes below.
 * Update confirms with the user, sends the boxes' values with the row's old name to updateFirm,
 * and then rebuilds the grid. FirmCardDialog is a frameless card for one firm: it loads the record
 * by its trimmed name, and OK writes the name into the caller's combo box before saving with
 * saveFirmCard. Both dialogs run their store calls through runGuarded.
 */
#include "app/ui/BrokerageDialogs.h"

#include "app/ledger/BrokerageFirms.h"
#include "app/store/Database.h"
#include "app/ui/MessageBox.h"
#include "app/ui/SecurityCardDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace holdfolio {
namespace {

// The same limit caps the card's notes box and truncates the larger window's memo, so both hold at
// most 100 characters.
constexpr int kNotesLength = 100;
const QString kUpdateHint = QStringLiteral("Hint modify Information to update.");

// Each box gets the object name and character limit given; the 13-character phone boxes are masked
// by setPhoneMask afterwards.
QLineEdit* box(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

BrokerageDialog::BrokerageDialog(Database& db, QWidget* parent)
    : QDialog(parent), db_(db), grid_(new QTableWidget(0, 5, this)), edit1_(box(this, "Edit1", 20)),
      edit2_(box(this, "Edit2", 20)), edit3_(box(this, "Edit3", 13)),
      edit4_(box(this, "Edit4", 20)), memo1_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("TFrmUpdateFirm"));
    setWindowTitle(QStringLiteral("Brokerage Information"));
    resize(644, 355);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Brokerage Firm"), QStringLiteral("Account"),
                                      QStringLiteral("Phone"), QStringLiteral("Contact"),
                                      QStringLiteral("Notes")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    const int ch = grid_->fontMetrics().horizontalAdvance(u'x');
    const QFontMetrics header = grid_->horizontalHeader()->fontMetrics();
    // Each of the first four columns gets the wider of fourteen 'x' widths and its header text
    // plus four 'x' widths. With 7-pixel characters and an 80-pixel header that is max(98, 108) =
    // 108. The notes column is left to the header's stretch.
    for (int c = 0; c < 4; ++c)
        grid_->setColumnWidth(
            c, std::max(14 * ch,
                        header.horizontalAdvance(grid_->horizontalHeaderItem(c)->text()) + 4 * ch));
    connect(grid_, &QTableWidget::currentCellChanged, this, &BrokerageDialog::rowChosen);

    setPhoneMask(edit3_);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo1_->setMaximumHeight(memo1_->fontMetrics().height() * 3 + 24);
    // setPlainText inside this handler fires textChanged again, but the second pass sees at most
    // 100 characters and stops. A paste of 130 characters keeps the first 100.
    connect(memo1_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = memo1_->toPlainText();
        if (text.size() > kNotesLength)
            memo1_->setPlainText(text.left(kNotesLength));
    });

    auto* heading = new QLabel(QStringLiteral("Update TO:"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* hint = new QLabel(QStringLiteral("Hint modify Information to update"), this);
    auto* edits = new QGridLayout;
    edits->addWidget(heading, 0, 0);
    edits->addWidget(hint, 0, 1, 1, 3);
    edits->addWidget(new QLabel(QStringLiteral("Brokerage Firm:"), this), 1, 0);
    edits->addWidget(edit1_, 1, 1);
    edits->addWidget(new QLabel(QStringLiteral("Account:"), this), 1, 2);
    edits->addWidget(edit2_, 1, 3);
    edits->addWidget(new QLabel(QStringLiteral("Phone:"), this), 2, 0);
    edits->addWidget(edit3_, 2, 1);
    edits->addWidget(new QLabel(QStringLiteral("Contact:"), this), 2, 2);
    edits->addWidget(edit4_, 2, 3);
    edits->addWidget(new QLabel(QStringLiteral("Notes:"), this), 3, 0, Qt::AlignTop);
    edits->addWidget(memo1_, 3, 1, 1, 3);

    auto* update = new QPushButton(QStringLiteral("Update"), this);
    update->setObjectName(QStringLiteral("butUpdate"));
    update->setToolTip(kUpdateHint);
    connect(update, &QPushButton::clicked, this, &BrokerageDialog::update);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("butClose"));
    close->setToolTip(kUpdateHint);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(edits);
    layout->addLayout(buttons);
    // This runs last, after every edit box exists, because it ends in rowChosen, which writes into
    // all of them.
    reload();
}

void BrokerageDialog::reload() {
    std::vector<FirmRecord> firms;
    // If listing fails, firms stays empty and the grid is cleared to no rows.
    runGuarded(this, [&] { firms = listFirms(db_); });
    grid_->setRowCount(int(firms.size()));
    for (int r = 0; r < int(firms.size()); ++r) {
        const FirmRecord& f = firms[std::size_t(r)];
        int c = 0;
        for (const QString& text : {f.firm, f.account, f.phone, f.contact, f.notes})
            grid_->setItem(r, c++, new QTableWidgetItem(text));
    }
    // rowChosen is also called directly because setCurrentCell emits nothing when (0, 0) is
    // already current; with no rows, that direct call empties the boxes.
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 0);
    rowChosen();
}

void BrokerageDialog::rowChosen() {
    const int row = grid_->currentRow();
    const auto cell = [&](int c) {
        // No current row (-1) or a missing cell gives an empty string, so the boxes are cleared
        // rather than left holding the previous row's text.
        return row < 0 || !grid_->item(row, c) ? QString() : grid_->item(row, c)->text().trimmed();
    };
    edit1_->setText(cell(0));
    edit2_->setText(cell(1));
    edit3_->setText(cell(2));
    edit4_->setText(cell(3));
    memo1_->setPlainText(cell(4));
}

void BrokerageDialog::update() {
    const int row = grid_->currentRow();
    if (row < 0)
        return;
    // The grid's untrimmed name goes to the store as the old name alongside the new record, so a
    // changed firm box renames the firm.
    const QString oldName = grid_->item(row, 0)->text();
    // phoneBoxText reads the masked phone box; the field order firm, account, phone, contact,
    // notes matches the grid's columns.
    const FirmRecord record{edit1_->text(), edit2_->text(), phoneBoxText(edit3_), edit4_->text(),
                            memo1_->toPlainText()};
    // A name made only of blanks counts as empty and is refused before any question is asked.
    if (record.firm.trimmed().isEmpty()) {
        showMessage(this, QString::fromLatin1(kMsgFirmBlank), MessageKind::Warning);
        return;
    }
    QString question;
    // The confirmation text comes from the store; if building it fails, nothing is asked and
    // nothing is written.
    if (!runGuarded(this, [&] { question = updateFirmQuestion(db_, oldName, record); }))
        return;
    if (showMessage(this, question, MessageKind::Confirmation, MessageButtons::YesNo) !=
        MessageResult::Yes)
        return;
    std::optional<QString> refusal;
    // A refusal is a reason the store returns instead of writing; it is shown as a warning.
    runGuarded(this, [&] { refusal = updateFirm(db_, oldName, record); });
    if (refusal)
        showMessage(this, *refusal, MessageKind::Warning);
    // The grid is rebuilt even after a refusal or a failed write, so it shows what is stored, and
    // the current row goes back to the first one.
    reload();
}

FirmCardDialog::FirmCardDialog(Database& db, const QString& firm, QComboBox* target,
                               QWidget* parent)
    : QDialog(parent), db_(db), target_(target), dbeFirm_(box(this, "dbeFirm", 20)),
      dbeAccount_(box(this, "dbeAccount", 20)), dbeContact_(box(this, "dbeContact", 20)),
      dbePhone_(box(this, "dbePhone", 13)), dbeNotes_(box(this, "dbeNotes", kNotesLength)) {
    setObjectName(QStringLiteral("TfrmFirm"));
    setWindowTitle(QStringLiteral("Brokerage Firm"));
    // With no window frame, the heading bar is handed to dragWindowBy, and the style sheet set
    // below draws the card's only border.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setPhoneMask(dbePhone_);

    auto* bar = new QLabel(QStringLiteral("Brokerage Information"), this);
    bar->setObjectName(QStringLiteral("lblHeading"));
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(
        QStringLiteral("background: #003366; color: white; font-weight: bold; padding: 8px;"));
    dragWindowBy(bar);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Brokerage Firm"), dbeFirm_);
    form->addRow(QStringLiteral("Account Number"), dbeAccount_);
    form->addRow(QStringLiteral("Contact "), dbeContact_);
    form->addRow(QStringLiteral("Phone Number"), dbePhone_);
    form->addRow(QStringLiteral("Notes"), dbeNotes_);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("butOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &FirmCardDialog::save);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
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
    layout->addWidget(bar);
    layout->addLayout(body);
    setStyleSheet(QStringLiteral("#TfrmFirm { border: 1px solid palette(dark); }"));

    // Every box stays empty, the name included, when the firm has no record.
    std::optional<FirmRecord> record;
    // A failed load also leaves record empty, so the boxes stay blank just as they do for an
    // unknown firm.
    runGuarded(this, [&] { record = loadFirm(db_, firm.trimmed()); });
    if (record) {
        dbeFirm_->setText(record->firm);
        dbeAccount_->setText(record->account);
        dbeContact_->setText(record->contact);
        dbePhone_->setText(record->phone);
        dbeNotes_->setText(record->notes);
    }
}

void FirmCardDialog::save() {
    // The name goes into the entry form's box before the save, so it stays there even if the save
    // fails.
    if (target_)
        target_->setCurrentText(dbeFirm_->text());
    const FirmRecord record{dbeFirm_->text(), dbeAccount_->text(), phoneBoxText(dbePhone_),
                            dbeContact_->text(), dbeNotes_->text()};
    // Only a successful save closes the card; after a failure the card stays open with the typed
    // values.
    if (runGuarded(this, [&] { saveFirmCard(db_, record); }))
        accept();
}

} // namespace holdfolio
