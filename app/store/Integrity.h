// Damage that the engine does not notice by itself: a flipped bit in a page can leave a file that
// opens and answers with wrong figures. The quick check runs on every account open; the full one
// is the `check` command's.
#pragma once

#include <QStringList>

namespace holdfolio {

class Database;

// The engine's structural check (PRAGMA quick_check) plus a comparison of every index with its
// table, one pass over each (quick_check does not look inside index keys). Returns the problems
// found, empty when the file is sound.
QStringList quickCheckProblems(Database& db);

// The engine's full PRAGMA integrity_check: structure, every index entry against its row, and
// unique constraints. Returns the problems found, empty when the file is sound.
QStringList integrityProblems(Database& db);

// The message for a damaged account file, pointing at the way back.
QString damagedFileMessage(const QString& file, const QString& firstProblem);

} // namespace holdfolio
