// The security chart window (TfrmChart): a small floating window beside the main window that
// shows the chart of the Update grid's symbol, in a large layout (type and period lists) or a
// small one (three period buttons). The chart is drawn from the quote source's daily history, or
// is the chart service's picture, as [Charts] Source says; the rules are SecurityChartState's.
//
// A chart is fetched with the window's own HTTP client, with the event loop running: the window
// and the main window stay responsive, and a new choice made meanwhile takes the place of the
// chart under way. "Cancel" stops the transfer. While a chart is fetched busyChanged(true) asks
// the main window to disable its menus. The window deletes itself when closed; a close while a
// chart is fetched cancels it and finishes once the transfer has returned.
#pragma once

#include "app/session/SecurityChartState.h"
#include "common/http/HttpClient.h"

#include <QPoint>
#include <QWidget>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace holdfolio {

class PriceChartView;
class Settings;

class ChartWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Settings* settings = nullptr; // the chart and quote sources, the quote source's key
        QString dataFolder;           // quote-service.txt and the price history cache
        const HttpClient* proxyFrom = nullptr; // the client whose proxy this window's one takes
    };

    // The chart areas: the picture service's two sizes; a drawn chart needs more room to be
    // read, most of all in the small layout.
    static constexpr QSize kLargePicture{540, 310};
    static constexpr QSize kSmallPicture{241, 137};
    static constexpr QSize kLargeDrawn{540, 330};
    static constexpr QSize kSmallDrawn{360, 220};

    explicit ChartWindow(const Services& services, QWidget* parent = nullptr);
    ~ChartWindow() override;

    // OpenChart once the window is made: shows the window and the chart of the row's symbol.
    void openChart(const QString& gridSymbol);
    // FollowGridSymbol: the chart of another row's symbol.
    void followGridSymbol(const QString& gridSymbol);

    bool busy() const { return state_.busy(); }
    const SecurityChartState& state() const { return state_; }
    HttpClient& client() { return client_; }
    PriceChartView* chartView() const { return drawn_; }

signals:
    // A chart is fetched (true) or done (false).
    void busyChanged(bool busy);
    // The texts for the main window's application-status panel.
    void applicationStatus(const QString& text);
    // The window closes: the Update page goes back to its first tab.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Shows a request's chart; while one is fetched, the newer request takes its place.
    void request(const SecurityChartRequest& r);
    void fetch(const SecurityChartRequest& r, ChartSource source);
    void fetchPicture(const QString& url);
    void fetchDrawn(const SecurityChartRequest& r);
    void setBusy(bool busy);
    void cancel();
    // The widgets as the state says: heading, symbol field, lists, buttons, layout and size.
    void showState();
    void showLayout(ChartSource source);

    Services services_;
    SecurityChartState state_;
    HttpClient client_;
    std::optional<SecurityChartRequest> pending_;
    bool superseded_ = false;
    bool closeWhenDone_ = false;
    bool closingSent_ = false;
    bool dragging_ = false;
    QPoint dragFrom_;

    QLabel* heading_;
    QLineEdit* symbol_;
    QComboBox* type_;
    QComboBox* period_;
    QLabel* typeLabel_;
    QLabel* periodLabel_;
    QWidget* smallButtons_;
    QButtonGroup* smallGroup_;
    QRadioButton* source_;
    QPushButton* layoutLink_;
    QPushButton* close_;
    QPushButton* cancel_;
    QStackedWidget* area_;
    QLabel* processing_;
    QLabel* picture_;
    PriceChartView* drawn_;
};

} // namespace holdfolio
