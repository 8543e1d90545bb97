#include "app/ui/ReportsPage.h"

namespace holdfolio {

ReportsPage::ReportsPage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("sTabSheet5"));
    addComingText(QStringLiteral("Not available yet: the list of reports with their date ranges "
                                 "and choices will be shown here."));
}

} // namespace holdfolio
