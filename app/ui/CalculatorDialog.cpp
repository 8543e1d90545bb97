/*
 * A four-function engine that turns key names into display text, and a dialog that feeds the
 * engine from its buttons and the keyboard. The engine keeps a running total, the entry being
 * typed and one pending operator. An operator or "=" folds the entry into the total through
 * applyPending; a division by zero or a non-finite result sets an error that only C clears. Each
 * button or mapped key goes through pressKey, which copies the engine's display into the read-only
 * box.
 */
#include "app/ui/CalculatorDialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace holdfolio {

// ---- CalculatorEngine ----

void CalculatorEngine::applyPending() {
    // With no operator pending, the entry simply becomes the total; this is how the first number,
    // or a result after "=", is taken in.
    const double operand = entry_.toDouble();
    if (pending_.isNull())
        accumulator_ = operand;
    else if (pending_ == u'+')
        accumulator_ += operand;
    else if (pending_ == u'-')
        accumulator_ -= operand;
    else if (pending_ == u'*')
        accumulator_ *= operand;
    else if (pending_ == u'/') {
        // On division by zero the total is left unchanged, and the error flag makes display show
        // "Error".
        if (operand == 0)
            error_ = true;
        else
            accumulator_ /= operand;
    }
    if (!std::isfinite(accumulator_))
        error_ = true;
    // The total becomes the new entry, with up to 15 significant digits; for example, 1 / 3 gives
    // 0.333333333333333.
    entry_ = QString::number(accumulator_, 'g', 15);
}

void CalculatorEngine::press(const QString& key) {
    if (key == u"C") {
        *this = CalculatorEngine();
        return;
    }
    if (error_)
        return; // only C leaves the error
    // A digit starts a new entry after an operator, "=" or CE, and replaces a lone "0". The
    // 15-character cap also counts any sign and decimal point.
    if (key.size() == 1 && key.at(0).isDigit()) {
        if (fresh_ || entry_ == u"0")
            entry_.clear();
        if (entry_.size() < 15)
            entry_ += key;
        fresh_ = false;
    } else if (key == u".") {
        if (fresh_) {
            entry_ = QStringLiteral("0");
            fresh_ = false;
        }
        if (!entry_.contains(u'.'))
            entry_ += u'.';
    } else if (key == u"<") {
        if (!fresh_) {
            entry_.chop(1);
            if (entry_.isEmpty() || entry_ == u"-")
                entry_ = QStringLiteral("0");
        }
    } else if (key == u"CE") {
        entry_ = QStringLiteral("0");
        fresh_ = true;
    } else if (key == u"+/-") {
        // The sign flips on any non-zero entry, including a result, because fresh_ is left
        // unchanged.
        if (entry_ != u"0")
            entry_ = entry_.startsWith(u'-') ? entry_.mid(1) : u'-' + entry_;
    } else if (key == u"%") {
        // As on a desk calculator: the entry becomes that percent of the running total.
        entry_ = QString::number(accumulator_ * entry_.toDouble() / 100, 'g', 15);
        // For example, 200 + 10 % turns the entry into 20, and = then gives 220.
        fresh_ = true;
    } else if (key == u"=") {
        applyPending();
        pending_ = QChar();
        fresh_ = true;
    } else if (key.size() == 1 && QStringLiteral("+-*/").contains(key)) {
        // An operator pressed straight after another only replaces it, so 2 + * 3 = gives 6.
        // Otherwise the typed entry is applied first, so 2 + 3 * folds to 5 before the multiply.
        if (!fresh_ || pending_.isNull())
            applyPending();
        pending_ = key.at(0);
        fresh_ = true;
    }
}

QString CalculatorEngine::display() const {
    return error_ ? QStringLiteral("Error") : entry_;
}

// ---- CalculatorDialog ----

CalculatorDialog::CalculatorDialog(QWidget* parent)
    : QDialog(parent), display_(new QLineEdit(QStringLiteral("0"), this)) {
    // One form served both utilities in the old program; its name stays with both dialogs.
    setObjectName(QStringLiteral("TfrmCalculator"));
    setWindowTitle(QStringLiteral("Calculator"));
    auto* layout = new QVBoxLayout(this);
    display_->setObjectName(QStringLiteral("EsCalculator1"));
    display_->setReadOnly(true);
    display_->setAlignment(Qt::AlignRight);
    display_->setFocusPolicy(Qt::NoFocus);
    QFont f = display_->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    display_->setFont(f);
    layout->addWidget(display_);
    auto* grid = new QGridLayout;
    static const char* const keys[5][4] = {{"C", "CE", "<", "/"},
                                           {"7", "8", "9", "*"},
                                           {"4", "5", "6", "-"},
                                           {"1", "2", "3", "+"},
                                           {"+/-", "0", ".", "%"}};
    const auto addKey = [this, grid](const QString& key, int row, int column, int span) {
        auto* b = new QPushButton(key, this);
        // The keys and the display take no focus and no button is auto-default, so Return and
        // Enter always reach keyPressEvent as "=" instead of clicking a button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedHeight(34);
        if (span == 1)
            b->setFixedWidth(56);
        connect(b, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        grid->addWidget(b, row, column, 1, span);
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            addKey(QLatin1StringView(keys[r][c]), r, c, 1);
    // "=" spans all four columns of the sixth row, below the 5 × 4 grid of the other keys.
    addKey(QStringLiteral("="), 5, 0, 4);
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CalculatorDialog::displayText() const {
    return display_->text();
}

void CalculatorDialog::pressKey(const QString& key) {
    engine_.press(key);
    display_->setText(engine_.display());
}

void CalculatorDialog::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pressKey(QStringLiteral("="));
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        pressKey(QStringLiteral("<"));
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        pressKey(QStringLiteral("CE"));
        return;
    }
    if (text.size() == 1 && (text.at(0).isDigit() || QStringLiteral(".,+-*/=%").contains(text))) {
        // A comma typed on the keyboard presses the decimal point.
        pressKey(text == u"," ? QStringLiteral(".") : text);
        return;
    }
    QDialog::keyPressEvent(event); // Escape closes
}

} // namespace holdfolio
