/*
 * Gives a target path a hidden scratch name in the same folder and, on commit, moves the scratch
 * file onto the target with one rename. The destructor deletes the scratch file whenever commit
 * has not succeeded.
 */
#include "app/reports/ScratchFile.h"

#include "app/reports/OutputError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace holdfolio::reports {

ScratchFile::ScratchFile(const QString& target) : target_(target) {
    const QFileInfo info(target);
    // The name is "." plus the target's file name plus eight hex digits and ".part"; a new random
    // number is drawn while that name already exists.
    do {
        scratch_ = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                   QStringLiteral(".%1.part")
                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (QFileInfo::exists(scratch_));
}

ScratchFile::~ScratchFile() {
    if (!committed_)
        QFile::remove(scratch_);
}

void ScratchFile::commit() {
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(scratch_).constData(),
                    QFile::encodeName(target_).constData()) != 0)
        throw OutputError(target_, QString::fromLocal8Bit(std::strerror(errno)));
    // Set only after the rename succeeds, so after a failed commit the destructor still removes
    // the scratch file.
    committed_ = true;
}

} // namespace holdfolio::reports
