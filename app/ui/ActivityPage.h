// The Activity page: the transaction list of the open account with its summary figures. Not built
// yet: the page says what it will show.
#pragma once

#include "app/ui/Page.h"

namespace holdfolio {

class ActivityPage : public Page {
    Q_OBJECT
public:
    explicit ActivityPage(QWidget* parent = nullptr);
};

} // namespace holdfolio
