#include "app/ui/ActivityPage.h"

namespace holdfolio {

ActivityPage::ActivityPage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("sTabSheet2"));
    addComingText(QStringLiteral("Not available yet: the transaction list of the open account, "
                                 "with its summary figures, will be shown here."));
}

} // namespace holdfolio
