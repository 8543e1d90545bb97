/*
 * Builds the start-up and about form in code: an icon, the name, title, version and purpose text,
 * then a "do not show" box and one start button that accepts the dialog. The button's caption
 * depends on aboutMode_, which can change after construction, so it is set both at construction
 * and again on every show. The check box stores the inverse of the show-at-start setting.
 */
#include "app/ui/AboutDialog.h"

#include "app/session/AccountSession.h"
#include "app/ui/Icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace holdfolio {

// HOLDFOLIO_VERSION_TEXT comes from outside this file and must expand to a string literal, since
// QStringLiteral needs one.
QString programVersion() {
    return QStringLiteral(HOLDFOLIO_VERSION_TEXT);
}

// Every widget and layout is parented to the dialog, so Qt deletes them with it.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent), butStart_(new QPushButton(this)),
      chkDoNotShow_(new QCheckBox(QStringLiteral("&Do not show this window at start-up"), this)) {
    setObjectName(QStringLiteral("TfrmAbout"));
    setWindowTitle(QStringLiteral("Holdfolio"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(24, 20, 24, 16);

    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(icons::application().pixmap(64, 64));
    top->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("Holdfolio"), this);
    name->setObjectName(QStringLiteral("lblProgramName"));
    QFont big = name->font();
    // The program name is 1.8 times the default point size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    texts->addWidget(name);
    auto* title = new QLabel(QLatin1StringView(kApplicationTitle), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    texts->addWidget(title);
    auto* version = new QLabel(QStringLiteral("Version: ") + programVersion(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    texts->addWidget(version);
    auto* purpose = new QLabel(
        QStringLiteral("Transaction history, holdings and returns of your investment accounts."),
        this);
    purpose->setWordWrap(true);
    texts->addWidget(purpose);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    butStart_->setObjectName(QStringLiteral("butStart"));
    // As the default button it takes Enter, which accepts the dialog.
    butStart_->setDefault(true);
    connect(butStart_, &QPushButton::clicked, this, &QDialog::accept);
    chkDoNotShow_->setObjectName(QStringLiteral("chkDoNotShow"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkDoNotShow_);
    buttons->addStretch();
    buttons->addWidget(butStart_);
    layout->addLayout(buttons);
    // The first caption; showEvent sets it again in case setAboutMode was called in between.
    butStart_->setText(startButtonText());
    setMinimumWidth(380);
}

// The "&" makes Alt+S press the start button; in about mode the plain "Close" has no mnemonic.
QString AboutDialog::startButtonText() const {
    return aboutMode_ ? QStringLiteral("Close")
                      : QStringLiteral("&Start ") + QLatin1StringView(kApplicationTitle);
}

// The box means "do not show", so it is checked when show is false.
void AboutDialog::setShowAtStart(bool show) {
    chkDoNotShow_->setChecked(!show);
}

bool AboutDialog::showAtStart() const {
    return !chkDoNotShow_->isChecked();
}

void AboutDialog::showEvent(QShowEvent* event) {
    butStart_->setText(startButtonText());
    // The start button holds the focus, so Enter starts; Escape closes the form as well.
    butStart_->setFocus();
    QDialog::showEvent(event);
}

} // namespace holdfolio
