// The import window: a CSV file's first rows as they will be read, with the number of rows, and
// "&Import", which records the whole file (all or nothing) while a progress bar follows it. A
// refusal names the row and leaves the account as it was; a success says how many transactions
// were stored and closes. The pages refresh from the account's own change signals.
#pragma once

#include "app/session/ImportPreview.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace holdfolio {

class Account;

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(Account& account, valuation::TotalsState& totals, QWidget* parent = nullptr);

    // Reads the file into the preview. A file that cannot be read is said so; false then.
    bool load(const QString& path);
    // "&Import": returns true when the file was imported (the window then closes).
    bool importFile();

    const ImportPreview& preview() const { return preview_; }

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    Account& account_;
    valuation::TotalsState& totals_;
    ImportPreview preview_;
    bool importing_ = false;

    QLabel* lblFile_;
    QTableView* grdPreview_;
    QLabel* lblCount_;
    QProgressBar* progress_;
    QPushButton* butImport_;
    QPushButton* butCancel_;
};

} // namespace holdfolio
