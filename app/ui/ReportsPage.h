// The Reports page: the report list, date range and choices, and the preview button. Not built
// yet: the page says what it will show.
#pragma once

#include "app/ui/Page.h"

namespace holdfolio {

class ReportsPage : public Page {
    Q_OBJECT
public:
    explicit ReportsPage(QWidget* parent = nullptr);
};

} // namespace holdfolio
