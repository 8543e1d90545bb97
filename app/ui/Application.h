// The application object: it carries the application title, and any error that escapes a
// window's handler reaches the general error display while the program keeps running.
#pragma once

#include <QApplication>

namespace holdfolio {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace holdfolio
