/*
 * A tool window that shows one security's price chart, either as a downloaded picture or drawn by
 * PriceChartView from fetched price history; the chart source is reread from the settings for each
 * chart. The user's choices go to state_, which answers with a SecurityChartRequest. request
 * mirrors the state into the controls through showState, sizes the stacked area through
 * showLayout, and fetches, switching the area between the processing label, the picture and the
 * drawn chart. A request arriving while a fetch is under way is parked in pending_, the transfer
 * is cancelled, and the running loop in request fetches the newest request next. Closing while
 * busy only hides the window until that loop finishes; the window deletes itself when it finally
 * closes.
 */
#include "app/ui/ChartWindow.h"

#include "app/market/PriceChart.h"
#include "app/session/QuoteSettings.h"
#include "app/settings/Settings.h"
#include "app/ui/PriceChartView.h"
#include "app/ui/ScreenFit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace holdfolio {

ChartWindow::ChartWindow(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Tool), services_(services),
      state_(loadQuoteServiceSettings(services.dataFolder)) {
    setObjectName(QStringLiteral("TfrmChart"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Stock Chart"));

    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("Label5"));
    QFont headingFont = heading_->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading_->setFont(headingFont);

    symbol_ = new QLineEdit(this);
    symbol_->setObjectName(QStringLiteral("txtStock"));
    symbol_->setMaximumWidth(110);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("cboChartType"));
    type_->addItems(chartTypes());
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("cboPeriod"));
    period_->addItems(chartPeriods());
    auto* symbolLabel = new QLabel(QStringLiteral("&Symbol:"), this);
    symbolLabel->setBuddy(symbol_);
    typeLabel_ = new QLabel(QStringLiteral("&Type:"), this);
    typeLabel_->setBuddy(type_);
    periodLabel_ = new QLabel(QStringLiteral("&Period:"), this);
    periodLabel_->setBuddy(period_);
    auto* choices = new QHBoxLayout;
    choices->addWidget(symbolLabel);
    choices->addWidget(symbol_);
    choices->addSpacing(8);
    choices->addWidget(typeLabel_);
    choices->addWidget(type_);
    choices->addWidget(periodLabel_);
    choices->addWidget(period_);
    choices->addStretch(1);

    area_ = new QStackedWidget(this);
    area_->setObjectName(QStringLiteral("pnlChart"));
    area_->setFrameShape(QFrame::StyledPanel);
    processing_ = new QLabel(QLatin1StringView(kChartRequestLabel), area_);
    processing_->setObjectName(QStringLiteral("lblProcessing"));
    processing_->setAlignment(Qt::AlignCenter);
    picture_ = new QLabel(area_);
    picture_->setObjectName(QStringLiteral("imgChart"));
    picture_->setAlignment(Qt::AlignCenter);
    // Word wrap is for the error text that takes the picture's place when a fetch fails.
    picture_->setWordWrap(true);
    drawn_ = new PriceChartView(area_);
    area_->addWidget(processing_);
    area_->addWidget(picture_);
    area_->addWidget(drawn_);

    smallButtons_ = new QWidget(this);
    smallButtons_->setObjectName(QStringLiteral("pnlSmallPeriods"));
    auto* smallRow = new QHBoxLayout(smallButtons_);
    smallRow->setContentsMargins(0, 0, 0, 0);
    smallGroup_ = new QButtonGroup(this);
    static const char* const names[] = {"optOneDay", "optFiveDay", "optOneYear"};
    // Each button's id in the group is its index in kSmallPeriodButtons, the id that
    // chooseSmallButton receives and checkedSmallButton returns.
    for (int i = 0; i < int(std::size(kSmallPeriodButtons)); ++i) {
        auto* b =
            new QRadioButton(QLatin1StringView(kSmallPeriodButtons[i].caption), smallButtons_);
        b->setObjectName(QLatin1StringView(names[i]));
        smallGroup_->addButton(b, i);
        smallRow->addWidget(b);
    }
    smallRow->addStretch(1);

    // Alone in its own parent, so that it is not exclusive with the period buttons.
    auto* sourceBox = new QWidget(this);
    auto* sourceRow = new QHBoxLayout(sourceBox);
    sourceRow->setContentsMargins(0, 0, 0, 0);
    source_ = new QRadioButton(sourceBox);
    source_->setObjectName(QStringLiteral("optYahoo"));
    source_->setChecked(true);
    sourceRow->addWidget(source_);

    layoutLink_ = new QPushButton(this);
    layoutLink_->setObjectName(QStringLiteral("lnkLayout"));
    layoutLink_->setFlat(true);
    layoutLink_->setCursor(Qt::PointingHandCursor);
    layoutLink_->setStyleSheet(QStringLiteral(
        "QPushButton { color: palette(link); text-decoration: underline; border: none; }"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("butClose"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("butCancel"));
    cancel_->hide();
    for (QPushButton* b : {layoutLink_, close_, cancel_})
        b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(sourceBox);
    bottom->addStretch(1);
    bottom->addWidget(layoutLink_);
    bottom->addWidget(close_);
    bottom->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    // The window's size is fixed by its contents, so resizing the chart area in showLayout resizes
    // the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(heading_);
    layout->addLayout(choices);
    layout->addWidget(area_);
    layout->addWidget(smallButtons_);
    layout->addLayout(bottom);

    setTabOrder(symbol_, type_);
    setTabOrder(type_, period_);
    setTabOrder(period_, smallGroup_->button(0));
    setTabOrder(smallGroup_->button(2), source_);
    setTabOrder(source_, layoutLink_);
    setTabOrder(layoutLink_, close_);
    setTabOrder(close_, cancel_);

    // textEdited fires only for the user's typing, not for setText in showState; typing only
    // updates the heading, and a chart is requested on Return.
    connect(symbol_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.symbolTyped(text);
        heading_->setText(state_.heading());
    });
    connect(symbol_, &QLineEdit::returnPressed, this, [this] { request(state_.requestChart()); });
    // activated is emitted only for a user's choice, so showState setting the index never starts a
    // request.
    connect(type_, &QComboBox::activated, this,
            [this](int index) { request(state_.chooseType(index)); });
    connect(period_, &QComboBox::activated, this,
            [this](int index) { request(state_.choosePeriod(index)); });
    connect(smallGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { request(state_.chooseSmallButton(id)); });
    connect(source_, &QRadioButton::clicked, this, [this] {
        // The lone button is kept checked, so clicking it re-requests the current chart.
        source_->setChecked(true);
        request(state_.requestChart());
    });
    connect(layoutLink_, &QPushButton::clicked, this, [this] { request(state_.toggleLayout()); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(cancel_, &QPushButton::clicked, this, &ChartWindow::cancel);

    showLayout(
        chartSourceFromName(services_.settings ? services_.settings->chartSource() : QString()));
    showState();
}

ChartWindow::~ChartWindow() {
    client_.cancel();
}

void ChartWindow::openChart(const QString& gridSymbol) {
    const QList<SecurityChartRequest> made = state_.openChart(gridSymbol);
    showState();
    // The size is settled before placing, so the offset from the owner's right edge uses the real
    // width. An owner spanning x 100 to 1299 and a 500-wide window put the left edge at 1299 − 500
    // − 40 = 759, 90 pixels below the owner's top.
    adjustSize();
    // Beside the Update page's live panel, inside the main window's right edge.
    if (const QWidget* owner = parentWidget()) {
        const QRect room = owner->geometry();
        move(room.right() - width() - 40, room.top() + 90);
    }
    show();
    fitIntoScreen(*this);
    raise();
    symbol_->setFocus();
    // The first request is replaced by the second before it could show.
    request(made.last());
}

void ChartWindow::followGridSymbol(const QString& gridSymbol) {
    request(state_.followGridSymbol(gridSymbol));
}

void ChartWindow::showState() {
    heading_->setText(state_.heading());
    // The text is set only when it differs, so the box's cursor and undo history are left alone
    // when they already agree.
    if (symbol_->text() != state_.symbol())
        symbol_->setText(state_.symbol());
    {
        // The blockers keep the combos from signalling while the window mirrors the state.
        const QSignalBlocker a(type_), b(period_);
        type_->setCurrentIndex(state_.type());
        period_->setCurrentIndex(state_.period());
    }
    // An id with no button, such as -1, leaves the check as it was.
    if (QAbstractButton* b = smallGroup_->button(state_.checkedSmallButton()))
        b->setChecked(true);
    layoutLink_->setText(state_.layoutLink());
    const bool large = state_.layout() == ChartLayout::Large;
    // The large layout shows the type and period combos; the small layout shows the small period
    // buttons instead.
    for (QWidget* w : {static_cast<QWidget*>(typeLabel_), static_cast<QWidget*>(type_),
                       static_cast<QWidget*>(periodLabel_), static_cast<QWidget*>(period_)})
        w->setVisible(large);
    smallButtons_->setVisible(!large);
    close_->setVisible(state_.closeVisible());
    cancel_->setVisible(!state_.closeVisible());
}

void ChartWindow::showLayout(ChartSource source) {
    const bool large = state_.layout() == ChartLayout::Large;
    QSize size;
    if (source == ChartSource::Picture)
        size = large ? kLargePicture : kSmallPicture;
    else
        size = large ? kLargeDrawn : kSmallDrawn;
    const int frame = 2 * area_->frameWidth();
    area_->setFixedSize(size + QSize(frame, frame));
    if (source == ChartSource::Drawn) {
        // A drawn chart gives up room on a small or scaled screen; a picture has its own size.
        if (const QScreen* screen = this->screen()) {
            adjustSize();
            // over is how far the whole window would exceed the screen's free area. A
            // 1000-pixel-tall window on a 900-pixel free area gives 100, so a 500-pixel drawing
            // shrinks to 400, but never below kSmallPicture.
            const QSize over = frameGeometry().size() - screen->availableGeometry().size();
            const QSize fitted(size.width() - std::max(0, over.width()),
                               size.height() - std::max(0, over.height()));
            if (fitted != size)
                area_->setFixedSize(fitted.expandedTo(kSmallPicture) + QSize(frame, frame));
        }
    }
    drawn_->setCompact(!large);
    QuoteSourceKind kind = QuoteSourceKind::Stooq;
    if (services_.settings)
        kind = readQuoteSourceKind(services_.settings->store());
    source_->setText(chartSourceCaption(source, kind));
    // Before the window is first shown, openChart sizes and places it instead.
    if (isVisible()) {
        adjustSize();
        fitIntoScreen(*this);
    }
}

void ChartWindow::request(const SecurityChartRequest& r) {
    showState();
    // A call made while an earlier call is still inside fetch only stores its request in pending_,
    // replacing any older one, and cancels the transfer. The earlier call's loop picks the request
    // up once fetch returns.
    if (state_.busy()) {
        // The chart under way is no longer wanted: the newer one follows once it has returned.
        pending_ = r;
        superseded_ = true;
        client_.cancel();
        return;
    }
    setBusy(true);
    std::optional<SecurityChartRequest> next = r;
    // Each pass rereads the chart source setting, so a change made while waiting applies to the
    // next chart. A close request ends the loop even when a request is pending.
    while (next && !closeWhenDone_) {
        const SecurityChartRequest now = *std::exchange(next, std::nullopt);
        superseded_ = false;
        const ChartSource source =
            chartSourceFromName(services_.settings ? services_.settings->chartSource() : QString());
        showLayout(source);
        fetch(now, source);
        next = std::exchange(pending_, std::nullopt);
    }
    // Each setBusy(true) here is matched by this setBusy(false), which keeps the override cursor
    // calls paired.
    setBusy(false);
    // closeEvent now finds the window idle and accepts, and WA_DeleteOnClose then deletes the
    // window.
    if (closeWhenDone_)
        close();
}

void ChartWindow::fetch(const SecurityChartRequest& r, ChartSource source) {
    // The page shown before the fetch is kept so that a cancelled fetch can return to it.
    QWidget* before = area_->currentWidget();
    if (source == ChartSource::Drawn && !r.periodSelected)
        return; // nothing new to draw: the chart shown stays
    area_->setCurrentWidget(processing_);
    if (services_.proxyFrom) {
        client_.setProxyHost(services_.proxyFrom->proxyHost());
        client_.setProxyPort(services_.proxyFrom->proxyPort());
    }
    try {
        if (source == ChartSource::Picture)
            fetchPicture(r.url);
        else
            fetchDrawn(r);
    } catch (const Error& e) {
        // A newer chart takes the area anyway; Cancel keeps what showed before, if anything did.
        if (e.kind() == Error::Kind::Cancelled && superseded_)
            return;
        // Cancel restores whatever was shown before. When the processing label was already
        // showing, the cancellation falls through and its text is shown like any error.
        if (e.kind() == Error::Kind::Cancelled && before != processing_) {
            area_->setCurrentWidget(before);
            return;
        }
        if (source == ChartSource::Picture) {
            picture_->setText(e.text());
            area_->setCurrentWidget(picture_);
        } else {
            drawn_->showMessage(e.text());
            area_->setCurrentWidget(drawn_);
        }
    } catch (const std::exception& e) {
        // Any other exception is shown in the drawn view, whichever source was asked for.
        drawn_->showMessage(QString::fromLocal8Bit(e.what()));
        area_->setCurrentWidget(drawn_);
    }
}

void ChartWindow::fetchPicture(const QString& url) {
    const QByteArray bytes = client_.getBytes(url);
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes)) {
        picture_->setText(QLatin1StringView(kChartNoPicture));
    } else {
        const QSize room = area_->contentsRect().size();
        // Only a larger picture is scaled, keeping its aspect: 900 × 500 into a 600 × 400 area
        // becomes 600 × 333. A smaller picture is shown at its own size, centred.
        if (pixmap.width() > room.width() || pixmap.height() > room.height())
            pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture_->setPixmap(pixmap);
    }
    area_->setCurrentWidget(picture_);
}

void ChartWindow::fetchDrawn(const SecurityChartRequest& r) {
    QuoteSourceConfig config;
    // Without settings, only the quote service part of the configuration is filled in, from the
    // data folder.
    if (services_.settings)
        config = quoteSourceConfig(*services_.settings, services_.dataFolder);
    else
        config.service = loadQuoteServiceSettings(services_.dataFolder);
    // Price history is cached under the data folder, and today's date is passed along with the
    // symbol, type and period.
    PriceHistoryCache cache(priceHistoryFolder(services_.dataFolder));
    const PriceChartData data =
        requestPriceChart(client_, config, cache, r.symbol, r.type, r.period, QDate::currentDate());
    drawn_->showChart(data);
    area_->setCurrentWidget(drawn_);
}

void ChartWindow::setBusy(bool busy) {
    state_.setBusy(busy);
    close_->setVisible(state_.closeVisible());
    cancel_->setVisible(!state_.closeVisible());
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        emit busyChanged(true);
        emit applicationStatus(QLatin1StringView(kChartProcessingStatus));
        return;
    }
    // Focus returns to the symbol box only when the window is shown, not while it is hidden for
    // closing.
    if (isVisible())
        symbol_->setFocus();
    QApplication::restoreOverrideCursor();
    emit busyChanged(false);
    emit applicationStatus(QLatin1StringView(kChartCompleteStatus));
}

void ChartWindow::cancel() {
    // Clearing superseded_ makes the cancelled fetch count as a plain cancel, so fetch returns to
    // the earlier page instead of waiting for a newer chart.
    pending_.reset();
    superseded_ = false;
    client_.cancel();
}

void ChartWindow::closeEvent(QCloseEvent* event) {
    // closing is sent once only, although a busy window gets a second closeEvent when request
    // closes it after the transfer.
    if (!std::exchange(closingSent_, true))
        emit closing();
    if (state_.busy()) {
        // The transfer returns first; the window goes once it has.
        closeWhenDone_ = true;
        // cancel also drops any pending request, so request's loop ends after the current fetch
        // and then closes the window.
        cancel();
        hide();
        event->ignore();
        return;
    }
    event->accept();
}

// The window is dragged by its background, wherever no control takes the press.
void ChartWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Where the platform can move the window itself, that move is used; otherwise the press offset
    // within the window is kept for mouseMoveEvent.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void ChartWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        // The offset keeps the grab point under the cursor. A press at (500, 300) on a frame
        // starting at (450, 280) stores (50, 20), and the cursor at (600, 350) puts the frame at
        // (550, 330).
        move(event->globalPosition().toPoint() - dragFrom_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ChartWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace holdfolio
