// The shipped HTML help pages: where they are, and the window that shows them.
#pragma once

#include <QString>
#include <QUrl>

namespace holdfolio {

// The folder beside the executable that holds the help pages.
QString helpFolder();
// The address of one page ("index.html", "accounts.html", "mainwindow.html").
QUrl helpPage(const QString& page);

} // namespace holdfolio
