// A file written beside its target under a scratch name and moved onto the target only when
// complete, so a failed or cancelled write never leaves a half-written file under the name the
// user chose, and an existing file is replaced only by a whole new one.
#pragma once

#include <QString>

namespace holdfolio::reports {

class ScratchFile {
public:
    // Picks an unused scratch name in the target's folder; nothing is created yet.
    explicit ScratchFile(const QString& target);
    // Removes the scratch file unless committed.
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const QString& path() const { return scratch_; }
    // Moves the scratch file onto the target in one step. Throws OutputError.
    void commit();

private:
    QString target_;
    QString scratch_;
    bool committed_ = false;
};

} // namespace holdfolio::reports
