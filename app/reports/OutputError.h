// A report or export file that could not be written: the target is left as it was (no
// half-written file replaces it) and the text says which file and why.
#pragma once

#include "app/store/StoreError.h"

namespace holdfolio::reports {

inline constexpr const char* kMsgCouldNotWrite = "Could not write %1: %2";

class OutputError : public StoreError {
public:
    OutputError(const QString& path, const QString& reason)
        : StoreError(Kind::Engine, QString::fromLatin1(kMsgCouldNotWrite).arg(path, reason)) {}
};

} // namespace holdfolio::reports
