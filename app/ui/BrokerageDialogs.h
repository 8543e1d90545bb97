// The brokerage information window (every firm record, with an edit row that updates or
// renames the current one) and the firm card the entry form opens for one firm.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace holdfolio {

class Database;

class BrokerageDialog : public QDialog {
    Q_OBJECT
public:
    explicit BrokerageDialog(Database& db, QWidget* parent = nullptr);

    void reload();
    void update();

private:
    void rowChosen();

    Database& db_;
    QTableWidget* grid_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QLineEdit* edit3_;
    QLineEdit* edit4_;
    QPlainTextEdit* memo1_;
};

// The firm card: shows the record of `firm` (every box empty when there is none); OK writes the
// name into `target`, the entry form's firm box, and saves the record's details.
class FirmCardDialog : public QDialog {
    Q_OBJECT
public:
    FirmCardDialog(Database& db, const QString& firm, QComboBox* target, QWidget* parent = nullptr);

private:
    void save();

    Database& db_;
    QComboBox* target_;
    QLineEdit* dbeFirm_;
    QLineEdit* dbeAccount_;
    QLineEdit* dbeContact_;
    QLineEdit* dbePhone_;
    QLineEdit* dbeNotes_;
};

} // namespace holdfolio
