// The Update page: the watch lists and their price updates (not built yet: the page says what it
// will show), and the bottom panel whose check boxes hold settings: "Show Hotwatch Panel",
// "Show Boarder" and "Show MTime". Clicking one asks for a save.
#pragma once

#include "app/ui/Page.h"

class QAction;
class QCheckBox;

namespace holdfolio {

class UpdatePage : public Page {
    Q_OBJECT
public:
    // updatePrices is the menu command "&Update Stock Prices", which the show step may disable.
    explicit UpdatePage(QAction* updatePrices, QWidget* parent = nullptr);

    bool showHotwatchPanel() const;
    bool showBorder() const;
    bool showMTime() const;
    void setShowHotwatchPanel(bool show);
    void setShowBorder(bool show);
    void setShowMTime(bool show);
    // The "IndicesCountry" setting: "-1" disables "&Update Stock Prices" when the page shows.
    void setIndicesCountry(const QString& value) { indicesCountry_ = value; }

    void showStep() override;

signals:
    // A check box was clicked: the settings are saved.
    void settingClicked();

private:
    QAction* updatePrices_;
    QCheckBox* showHotwatchPanel_;
    QCheckBox* showBorder_;
    QCheckBox* showMTime_;
    QString indicesCountry_ = QStringLiteral("0");
};

} // namespace holdfolio
