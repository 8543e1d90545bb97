#include "app/ui/GraphsPage.h"

namespace holdfolio {

GraphsPage::GraphsPage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("sTabSheet4"));
    addComingText(QStringLiteral(
        "Not available yet: the allocation charts of the open account will be shown here."));
}

} // namespace holdfolio
