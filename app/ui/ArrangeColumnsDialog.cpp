/*
 * Lets the user split a grid's columns into an ordered visible list and a hidden list, pick a font
 * and ask for a reset. arrangeColumns builds the dialog from the layout's starting lists and runs
 * it modally. It then passes the final lists to layout.close, and only a returned applied layout
 * reaches the grid, the database and the outcome. Names move by drag, double click, the arrow
 * buttons or Ctrl+Up/Down. A reset refills both lists while the dialog stays open.
 */
#include "app/ui/ArrangeColumnsDialog.h"

#include "app/ui/FontDescriptionQt.h"
#include "app/ui/MessageBox.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace holdfolio {
namespace {

QListWidget* makeList(const char* name, const char* hint) {
    auto* list = new QListWidget;
    list->setObjectName(QLatin1StringView(name));
    list->setToolTip(QLatin1StringView(hint));
    // Names are dragged within a list and from one list to the other; a drop on a name puts
    // the dragged one before it.
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setDropIndicatorShown(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QToolButton* makeArrow(const char* name, Qt::ArrowType arrow, const char* hint) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1StringView(name));
    b->setArrowType(arrow);
    b->setToolTip(QLatin1StringView(hint));
    b->setAutoRaise(false);
    return b;
}

// Item texts in row order, which is the column order the dialog reports.
QStringList namesOf(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// Ctrl+Up and Ctrl+Down move the selected visible name, as the buttons beside the list do.
class VisibleListKeys : public QObject {
public:
    // Parented to the dialog, so the filter is deleted along with it.
    explicit VisibleListKeys(ArrangeColumnsDialog* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    // Takes only Up or Down with Control as the sole modifier; a plain arrow or Ctrl+Shift+Up
    // still reaches the list and moves its current row.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::ControlModifier &&
                (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                dialog_->moveSelected(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ArrangeColumnsDialog* dialog_;
};

} // namespace

ArrangeColumnsDialog::ArrangeColumnsDialog(const ColumnLists& start, const FontDescription& font,
                                           QWidget* parent)
    : QDialog(parent), font_(font) {
    setObjectName(QStringLiteral("TfrmArrange"));
    setWindowTitle(QStringLiteral("Arrange Columns"));

    visible_ = makeList("lbvisible", "You can drag and drop columns");
    hidden_ = makeList("lbOff", "Double Click To Display Columns");
    auto* toHidden = makeArrow("SpeedButton1", Qt::RightArrow, "Hide the selected column");
    auto* toVisible = makeArrow("SpeedButton2", Qt::LeftArrow, "Display the selected column");
    up_ = makeArrow("btnUp", Qt::UpArrow, "Move the selected column up (Ctrl+Up)");
    down_ = makeArrow("btnDown", Qt::DownArrow, "Move the selected column down (Ctrl+Down)");

    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(toHidden);
    arrows->addWidget(toVisible);
    arrows->addSpacing(16);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    arrows->addStretch(1);

    auto* grid = new QGridLayout;
    auto* visibleLabel = new QLabel(QStringLiteral("Display Visible Columns:"));
    visibleLabel->setBuddy(visible_);
    auto* hiddenLabel = new QLabel(QStringLiteral("Available  Fields Columns "));
    hiddenLabel->setBuddy(hidden_);
    grid->addWidget(visibleLabel, 0, 0);
    grid->addWidget(hiddenLabel, 0, 2);
    grid->addWidget(visible_, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(hidden_, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    auto* fontButton = new QPushButton(QStringLiteral("Font"));
    fontButton->setObjectName(QStringLiteral("btnFont"));
    auto* resetButton = new QPushButton(QStringLiteral("Reset "));
    resetButton->setObjectName(QStringLiteral("btnReset"));
    auto* okButton = new QPushButton(QStringLiteral("&OK"));
    okButton->setObjectName(QStringLiteral("btnOK"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
    cancelButton->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fontButton);
    buttons->addStretch(1);
    buttons->addWidget(resetButton);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(338, 248);

    setLists(start);

    connect(toHidden, &QToolButton::clicked, this, &ArrangeColumnsDialog::hideSelected);
    connect(toVisible, &QToolButton::clicked, this, &ArrangeColumnsDialog::showSelected);
    connect(up_, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QToolButton::clicked, this, [this] { moveSelected(1); });
    connect(visible_, &QListWidget::itemDoubleClicked, this, &ArrangeColumnsDialog::hideSelected);
    connect(hidden_, &QListWidget::itemDoubleClicked, this, &ArrangeColumnsDialog::showSelected);
    visible_->installEventFilter(new VisibleListKeys(this));
    connect(fontButton, &QPushButton::clicked, this, &ArrangeColumnsDialog::chooseFont);
    connect(resetButton, &QPushButton::clicked, this, [this] {
        // The flag is never cleared, even if the user later cancels; arrangeColumns turns it into
        // defaultWidths only when the close is applied.
        reset_ = true;
        emit resetRequested();
    });
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ColumnLists ArrangeColumnsDialog::lists() const {
    return {namesOf(visible_), namesOf(hidden_)};
}

// Replaces both lists wholesale and selects each first row, so the arrows and Ctrl keys have a
// name to act on at once; an empty list gets no current row.
void ArrangeColumnsDialog::setLists(const ColumnLists& lists) {
    visible_->clear();
    hidden_->clear();
    visible_->addItems(lists.visible);
    hidden_->addItems(lists.hidden);
    if (visible_->count() > 0)
        visible_->setCurrentRow(0);
    if (hidden_->count() > 0)
        hidden_->setCurrentRow(0);
}

Arrangement ArrangeColumnsDialog::arrangement() const {
    // result() is Accepted only after OK; Cancel, Escape or closing the window leave it rejected,
    // while the lists still hold the user's edits.
    return {lists(), result() == QDialog::Accepted, reset_};
}

// The item goes to the end of the other list and becomes current there. The source keeps a current
// row at the same index, or its last row when the last one left. Example: with a,b,c and c current
// (row 2), c moves and row min(2,1)=1, b, becomes current.
void ArrangeColumnsDialog::moveCurrent(QListWidget* from, QListWidget* to) {
    const int row = from->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = from->takeItem(row);
    to->addItem(item);
    to->setCurrentItem(item);
    if (from->count() > 0)
        from->setCurrentRow(std::min(row, from->count() - 1));
}

void ArrangeColumnsDialog::hideSelected() {
    moveCurrent(visible_, hidden_);
}

void ArrangeColumnsDialog::showSelected() {
    moveCurrent(hidden_, visible_);
}

// Example: with four names and row 3 current, a step of +1 gives 4, which equals the count, so
// nothing moves.
void ArrangeColumnsDialog::moveSelected(int step) {
    const int row = visible_->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= visible_->count())
        return;
    QListWidgetItem* item = visible_->takeItem(row);
    visible_->insertItem(to, item);
    visible_->setCurrentItem(item);
}

// Starts from the stored font when toQtFont yields one, else the dialog's own font; on OK the new
// font keeps the stored colour, or white when none was converted.
void ArrangeColumnsDialog::chooseFont() {
    const std::optional<QtFontDescription> current = toQtFont(font_, palette());
    bool ok = false;
    const QFont chosen =
        QFontDialog::getFont(&ok, current ? current->font : font(), this, QStringLiteral("Font"));
    if (ok)
        font_ = fromQtFont(chosen, current ? current->color : QColor(Qt::white));
}

// A reset is applied to the grid before the dialog closes, whatever button then ends it. When
// layout.close returns nothing, the default outcome comes back and nothing is stored.
ArrangeOutcome arrangeColumns(QWidget* parent, GridLayout& layout, Database* db,
                              const FontDescription& font,
                              const std::function<QStringList()>& shownColumns,
                              const std::function<void(const AppliedLayout&)>& apply) {
    ArrangeColumnsDialog dialog(layout.arrangementStart(), font, parent);
    // Captures by reference; it can fire only inside exec(), while layout, apply and shownColumns
    // are still alive.
    QObject::connect(&dialog, &ArrangeColumnsDialog::resetRequested, &dialog, [&] {
        apply(layout.resetLists(shownColumns()));
        dialog.setLists(layout.arrangementStart());
    });
    dialog.exec();
    const Arrangement end = dialog.arrangement();
    ArrangeOutcome out;
    const std::optional<AppliedLayout> applied = layout.close(end, shownColumns());
    if (!applied)
        return out;
    out.confirmed = true;
    out.defaultWidths = end.reset;
    out.font = dialog.chosenFont();
    apply(*applied);
    if (db)
        runGuarded(parent, [&] { layout.store(*db, end); });
    return out;
}

} // namespace holdfolio
