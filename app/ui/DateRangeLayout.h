// The start and stop date boxes with their preset box under them, as the Reports page and the
// export window lay them out.
#pragma once

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace holdfolio {

inline QGridLayout* dateRangeLayout(QWidget* owner, QDateEdit* start, QDateEdit* stop,
                                    QWidget* presets) {
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("Start Date"), owner), 0, 0);
    dates->addWidget(start, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("Stop Date"), owner), 1, 0);
    dates->addWidget(stop, 1, 1);
    dates->addWidget(presets, 2, 1);
    return dates;
}

} // namespace holdfolio
