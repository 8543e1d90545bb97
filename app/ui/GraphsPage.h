// The Graphs page: the allocation charts of the open account. Not built
// yet: the page says what it will show.
#pragma once

#include "app/ui/Page.h"

namespace holdfolio {

class GraphsPage : public Page {
    Q_OBJECT
public:
    explicit GraphsPage(QWidget* parent = nullptr);
};

} // namespace holdfolio
