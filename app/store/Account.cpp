#include "app/store/Account.h"

#include <QDir>
#include <QFileInfo>

namespace holdfolio {

Account::Account(std::unique_ptr<Database> db, const QString& path, QObject* parent)
    : QObject(parent), db_(std::move(db)), path_(QDir::cleanPath(path)),
      name_(QFileInfo(path_).fileName()) {}

Account::~Account() = default;

} // namespace holdfolio
