// The export window ("Holdfolio Export Utility"): a date range with its presets, the rows it
// selects in a read-only grid with their count, and the export of those rows to a spreadsheet
// or a new database file with a progress gauge, after which the file is offered to the
// desktop's program for its type.
#pragma once

#include "app/session/ExportRowsModel.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace holdfolio {

class Account;

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    enum class Target { Spreadsheet, DatabaseFile };

    ExportDialog(std::function<Account*()> account, QWidget* parent = nullptr,
                 std::function<QDateTime()> now = &QDateTime::currentDateTime);

    // The menu entries: check a choice, select "This Year" and refresh the selection.
    void prepare(Target target);
    // "&Export": asks for the file, writes it, then opens it. Returns false when nothing was
    // written (no file chosen, cancelled, or a failure, which is shown).
    bool exportRows();

    // Where the file goes, asked of the user by default (empty: cancelled); and what opens it
    // afterwards, the desktop's default program by default. Tests replace both.
    void setFileChooser(std::function<QString(Target)> choose) { chooseFile_ = std::move(choose); }
    void setOpener(std::function<void(const QString&)> open) { open_ = std::move(open); }

    const ExportRowsModel& rows() const { return model_; }

private:
    void refreshSelection();
    void applyPreset(int index);
    Target target() const;

    std::function<Account*()> account_;
    std::function<QDateTime()> now_;
    std::function<QString(Target)> chooseFile_;
    std::function<void(const QString&)> open_;
    ExportRowsModel model_;
    bool exporting_ = false;
    bool cancelled_ = false;

    QDateEdit* startDate_;
    QDateEdit* stopDate_;
    QComboBox* cboYear_;
    QLabel* lblCount_;
    QLabel* label1_;
    QProgressBar* gauge_;
    QCheckBox* chkExcel_;
    QCheckBox* chkAccess_;
    QPushButton* export_;
    QPushButton* cancel_;
};

} // namespace holdfolio
