// The arrangement window "Arrange Columns": the visible and the hidden column names of one grid
// (the Activity grid or either watch grid), moved between the two lists and up and down, the
// grid's font, and OK, Reset and Cancel. The lists' rules live in GridLayout; arrangeColumns()
// runs the window for a grid from start to end.
#pragma once

#include "app/session/ColumnLayouts.h"
#include "app/settings/FontDescription.h"

#include <QDialog>
#include <functional>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace holdfolio {

class ArrangeColumnsDialog : public QDialog {
    Q_OBJECT
public:
    // start: the lists shown first (GridLayout::arrangementStart); font: the grid's font.
    ArrangeColumnsDialog(const ColumnLists& start, const FontDescription& font,
                         QWidget* parent = nullptr);

    ColumnLists lists() const;
    void setLists(const ColumnLists& lists);
    bool wasReset() const { return reset_; }
    const FontDescription& chosenFont() const { return font_; }
    // What the window ended with; Escape and the frame's close count as Cancel.
    Arrangement arrangement() const;

    // The selected name of the visible list to the end of the hidden one, and back.
    void hideSelected();
    void showSelected();
    // The selected visible name one place up (-1) or down (+1).
    void moveSelected(int step);

signals:
    // Reset was pressed: the caller puts the defaults on the grid and into the lists.
    void resetRequested();

private:
    void chooseFont();
    static void moveCurrent(QListWidget* from, QListWidget* to);

    QListWidget* visible_;
    QListWidget* hidden_;
    QToolButton* up_;
    QToolButton* down_;
    FontDescription font_;
    bool reset_ = false;
};

// What arranging a grid ended with.
struct ArrangeOutcome {
    bool confirmed = false;     // OK was pressed; the grid has the new arrangement
    bool defaultWidths = false; // Reset came first: the grid's columns take the default widths
    std::optional<FontDescription> font; // the font to give the grid and keep in the settings
};

// Shows the window modally for the grid that layout arranges. apply puts an applied layout on
// the grid (called at once on Reset, and again when OK closes the window); the account's tables
// then take the arrangement (db null: kept in memory only). A failed write is shown by the
// general error display after the grid has the arrangement.
ArrangeOutcome arrangeColumns(QWidget* parent, GridLayout& layout, Database* db,
                              const FontDescription& font,
                              const std::function<QStringList()>& shownColumns,
                              const std::function<void(const AppliedLayout&)>& apply);

} // namespace holdfolio
