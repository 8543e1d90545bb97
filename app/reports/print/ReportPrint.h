// Painting whole reports: to PDF, to a printer, and single pages to images.
#pragma once

#include "app/reports/print/PageLayout.h"

#include <QImage>
#include <functional>

class QPrinter;

namespace holdfolio::reports {

// Pages painted so far and in all; return false to cancel.
using PageProgress = std::function<bool(int done, int total)>;

// Writes every page as a PDF. The file appears under `path` only once complete, replacing a
// file of that name; returns false when cancelled (nothing written). Throws OutputError.
bool savePdf(const PageLayout& layout, const QString& path, const PageProgress& progress = {});

// Prints every page (the printer's own page range applies). False when cancelled.
bool printReport(const PageLayout& layout, QPrinter& printer, const PageProgress& progress = {});

// One page as an image at `dpi`, on white paper.
QImage pageImage(const PageLayout& layout, int index, double dpi);

} // namespace holdfolio::reports
